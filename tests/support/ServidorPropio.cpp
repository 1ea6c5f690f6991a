#include "tests/support/ServidorPropio.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace prueba {

namespace {

QString CarpetaDeRaiz(const QString& raiz) { return QStringLiteral(QUORVI_BUILD_DIR) + u'/' + raiz; }

void Decir(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

ServidorPropio::ServidorPropio(const QString& raiz) : raiz_(raiz) {
    Arrancar();
    // The first start makes the root and its password.
    QFile f(CarpetaDeRaiz(raiz_) + QStringLiteral("/sysdba.password"));
    if (f.open(QIODevice::ReadOnly))
        clave_ = QString::fromLatin1(f.readAll()).trimmed();
}

ServidorPropio::~ServidorPropio() {
    Parar();
    if (!apuntado_)
        return;
    const auto devolver = [](const char* variable, bool habia, const QByteArray& valor) {
        if (habia)
            qputenv(variable, valor);
        else
            qunsetenv(variable);
    };
    devolver("QUORVI_TEST_SERVIDOR", habiaServidor_, servidorAntes_);
    devolver("ISC_PASSWORD", habiaClave_, claveAntes_);
}

bool ServidorPropio::Arrancar(int puerto) {
    QString dicho;
    if (puerto == 0) {
        if (IniciarEn(PuertoLibre(), dicho))
            return true;
        ADD_FAILURE() << "el servidor propio no arrancó: " << dicho.toStdString();
        return false;
    }
    const QDeadlineTimer plazo(kEsperaMaxima);
    for (;;) {
        if (IniciarEn(puerto, dicho)) {
            if (Puerto() == puerto)
                return true;
            // Another process took the port meanwhile: fbroot went on to the next free one.
            dicho = QStringLiteral("otro proceso tiene el puerto");
            Detener();
        }
        if (plazo.hasExpired())
            break;
        QThread::msleep(250);
    }
    ADD_FAILURE() << "el servidor propio no arrancó de nuevo en el puerto " << puerto << ": " << dicho.toStdString();
    return false;
}

bool ServidorPropio::IniciarEn(int puerto, QString& dicho) {
    QDir(CarpetaDeRaiz(raiz_) + QStringLiteral("/lock")).removeRecursively();
    QProcess bash;
    Fbroot(bash,
           QStringLiteral("fbroot_start_server \"$4\" >/dev/null && echo \"$FBROOT_SERVER_PID $QUORVI_TEST_SERVIDOR\""),
           QString::number(puerto));
    bash.waitForFinished(2 * kEsperaMaxima);
    const QStringList partes = QString::fromUtf8(bash.readAllStandardOutput()).trimmed().split(u' ');
    pid_ = partes.value(0).toLongLong();
    servidor_ = partes.value(1);
    dicho = QString::fromUtf8(bash.readAllStandardError());
    return pid_ > 0 && !servidor_.isEmpty();
}

int ServidorPropio::Puerto() const { return servidor_.section(u'/', 1, 1).toInt(); }

void ServidorPropio::Matar() {
    if (pid_ > 0) {
        kill(pid_t(pid_), SIGKILL);
        Esperar();
    }
}

void ServidorPropio::Parar() {
    if (pid_ <= 0)
        return;
    const QString servidor = servidor_;
    const auto [codigo, dicho] = Detener();
    // Non-zero: the engine had died before the stop (a hang or a crash in
    // its own shutdown is only a warning of the stop).
    if (codigo != 0 && admitirMuertes_) {
        Decir(QStringLiteral("El motor del servidor propio %1 murió al final de la prueba: %2")
                  .arg(servidor, dicho.section(u'\n', 0, 0)));
        return;
    }
    EXPECT_EQ(codigo, 0) << dicho.toStdString();
}

std::pair<int, QString> ServidorPropio::Detener() {
    QProcess bash;
    Fbroot(bash, QStringLiteral("fbroot_stop_server"));
    // Up to 60 s for the attachments to go and 60 s for the engine to end.
    EXPECT_TRUE(bash.waitForFinished(3 * kEsperaMaxima));
    Esperar();
    return {bash.exitCode(), QString::fromUtf8(bash.readAllStandardError())};
}

bool ServidorPropio::ReanudarSiMurio(int espera) {
    if (pid_ <= 0)
        return false;
    const QDeadlineTimer plazo(espera);
    while (Vivo() && !plazo.hasExpired())
        QThread::msleep(20);
    if (Vivo())
        return false;
    const int puerto = Puerto();
    const QString servidor = servidor_;
    // The stop of a dead engine notes how it ended ("...: señal SIGSEGV.").
    const QString dicho = Detener().second;
    ++reinicios_;
    Decir(QStringLiteral("El motor del servidor propio %1 murió (%2); se arranca de nuevo (reinicio %3).")
              .arg(servidor, dicho.section(u'\n', 0, 0).trimmed())
              .arg(reinicios_));
    if (!Arrancar(puerto))
        throw plataforma::Error(
            QStringLiteral("El servidor propio de la prueba no volvió a arrancar en %1 tras la caída de su motor.")
                .arg(servidor));
    return true;
}

bool ServidorPropio::ReanudarSiInservible(const plataforma::Error& e, int espera) {
    // An engine that met an internal consistency check stays up but lets
    // nobody attach: for the test it has crashed.
    if (e.Mensaje().contains(QLatin1String("bugcheck")) && Vivo()) {
        Decir(QStringLiteral("El motor del servidor propio %1 quedó inservible: %2").arg(servidor_, e.Mensaje()));
        // Killed keeping its process noted, which the restart reads (Matar
        // forgets it).
        kill(pid_t(pid_), SIGKILL);
    }
    return ReanudarSiMurio(espera);
}

void ServidorPropio::ConMotorVivo(const std::function<void()>& accion) {
    for (;;) {
        try {
            accion();
            return;
        } catch (const plataforma::Error& e) {
            // A client sees its connection go a moment before the engine has ended.
            if (!ReanudarSiInservible(e, 5000))
                throw;
        }
    }
}

QString ServidorPropio::EsperarFinDeCliente(qint64 pid, const std::vector<fb::Conexion>& bases) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid);
    const QDeadlineTimer plazo(kEsperaMaxima);
    QString falta;
    // One attachment per database for the whole wait (each question is a
    // transaction of its own, with a fresh snapshot of the monitoring
    // tables): a login through the server costs more than the question.
    std::vector<std::unique_ptr<fb::Database>> abiertas(bases.size());
    for (;;) {
        try {
            QStringList quedan;
            for (size_t i = 0; i < bases.size(); ++i) {
                if (!abiertas[i]) {
                    auto db = std::make_unique<fb::Database>();
                    db->Open(bases[i]);
                    abiertas[i] = std::move(db);
                }
                quedan << Valor(*abiertas[i], sql);
            }
            if (quedan.count(QStringLiteral("0")) == quedan.size())
                break;
            falta = QStringLiteral("quedan conexiones del cliente %1 (%2)").arg(pid).arg(quedan.join(u'|'));
        } catch (const plataforma::Error& e) {
            for (auto& db : abiertas)
                db.reset();
            // A new engine: the client's attachments went with the old one.
            if (ReanudarSiInservible(e, 1000))
                return {};
            falta = QStringLiteral("el servidor propio no responde: ") + e.Mensaje();
        }
        if (plazo.hasExpired()) {
            if (!falta.startsWith(QLatin1String("quedan")) || !Vivo())
                return falta;
            // An engine that still holds a killed client's attachments after
            // the whole wait has stuck in their clean-up, where it otherwise
            // crashes: for the test it has crashed.
            abiertas.clear();
            Decir(QStringLiteral("El motor del servidor propio %1 no soltó las conexiones del cliente %2 muerto: %3")
                      .arg(servidor_)
                      .arg(pid)
                      .arg(falta));
            kill(pid_t(pid_), SIGKILL);
            ReanudarSiMurio(5000);
            return {};
        }
        QThread::msleep(20);
    }
    abiertas.clear();
    // The engine may also end as it drops the last of them.
    ReanudarSiMurio();
    return {};
}

void ServidorPropio::Apuntar() {
    if (!apuntado_) {
        habiaServidor_ = qEnvironmentVariableIsSet("QUORVI_TEST_SERVIDOR");
        servidorAntes_ = qgetenv("QUORVI_TEST_SERVIDOR");
        habiaClave_ = qEnvironmentVariableIsSet("ISC_PASSWORD");
        claveAntes_ = qgetenv("ISC_PASSWORD");
        apuntado_ = true;
    }
    qputenv("QUORVI_TEST_SERVIDOR", servidor_.toUtf8());
    qputenv("ISC_PASSWORD", clave_.toUtf8());
}

fb::Conexion ServidorPropio::Conexion(const QString& ruta) const {
    return basedatos::ConexionCuenta(servidor_, ruta, QStringLiteral("SYSDBA"), clave_);
}

void ServidorPropio::Fbroot(QProcess& bash, const QString& comando, const QString& argumento) const {
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"), QStringLiteral(". \"$1\" \"$2\" \"$3\" >/dev/null && ") + comando,
                           QStringLiteral("fbroot"), QStringLiteral(QUORVI_FBROOT), QStringLiteral(QUORVI_BUILD_DIR),
                           raiz_, argumento});
}

bool ServidorPropio::Vivo() const {
    if (pid_ <= 0 || kill(pid_t(pid_), 0) != 0)
        return false;
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid_));
    if (!estado.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texto = estado.readAll();
    const qsizetype fin = texto.lastIndexOf(')');
    return fin < 0 || texto.mid(fin + 2, 1) != "Z";
}

void ServidorPropio::Esperar() {
    for (int i = 0; i < 400 && Vivo(); ++i)
        QThread::msleep(25);
    if (Vivo())
        kill(pid_t(pid_), SIGKILL);
    pid_ = 0;
}

QProcessEnvironment EntornoAislado(const QString& raiz, const QString& bloqueo, QProcessEnvironment entorno) {
    QDir().mkpath(bloqueo);
    entorno.insert(QStringLiteral("FIREBIRD_LOCK"), bloqueo);
    const QString origen = qEnvironmentVariable("FIREBIRD");
    if (origen.isEmpty())
        return entorno;
    if (!QFile::exists(raiz + QStringLiteral("/security3.fdb"))) {
        QDir().mkpath(raiz + QStringLiteral("/intl"));
        // The configuration as the test command's, with this root's security database.
        for (const char* nombre : {"firebird.conf", "databases.conf"}) {
            QFile de(origen + u'/' + QLatin1String(nombre));
            QFile a(raiz + u'/' + QLatin1String(nombre));
            if (!de.open(QIODevice::ReadOnly) || !a.open(QIODevice::WriteOnly | QIODevice::Truncate))
                continue;
            a.write(QString::fromUtf8(de.readAll())
                        .replace(origen + QStringLiteral("/security3.fdb"), raiz + QStringLiteral("/security3.fdb"))
                        .toUtf8());
        }
        for (const char* nombre : {"plugins.conf", "intl/libfbintl.so", "intl/fbintl.conf"})
            QFile::copy(origen + u'/' + QLatin1String(nombre), raiz + u'/' + QLatin1String(nombre));
        QFile::link(QFileInfo(origen + QStringLiteral("/firebird.msg")).canonicalFilePath(),
                    raiz + QStringLiteral("/firebird.msg"));
        // The copy scripts/fbroot made before any engine opened the original;
        // the original itself in a root made before it kept one.
        const QString copia = origen + QStringLiteral("/security3.copia.fdb");
        const QString tmp = raiz + QStringLiteral("/security3.fdb.tmp");
        QFile::remove(tmp);
        if (QFile::copy(QFile::exists(copia) ? copia : origen + QStringLiteral("/security3.fdb"), tmp)) {
            QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::rename(tmp, raiz + QStringLiteral("/security3.fdb"));
        }
    }
    entorno.insert(QStringLiteral("FIREBIRD"), raiz);
    return entorno;
}

}  // namespace prueba
