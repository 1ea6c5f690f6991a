// The save of a sale killed with SIGKILL at random moments, and two tills
// saving from one store counter at once, through the loopback server (the
// station file and the store both there). A till process
// (quorvi_grabacion_hijo) saves generated sales of store-numbered POS
// invoices; after each kill every sale is whole in both databases or in
// neither (in the station files only, without stock control), no number is
// used twice across the days, the stock follows the stored sales, and the
// next start, also on the next day, takes up the open sale from its
// crash-safe copy when it was not stored (and drops the copy when it was). The stamped sale's
// version adds the receivable and the electronic stamping after the commit
// against the loopback fake provider: killed anywhere, a sale is whole or
// absent with its receivable, and stamped once. Every test here has a
// Firebird server of its own: its engine has crashed while it cleaned a
// killed till's attachments up, and is then started again, one more crash
// the sales must survive.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Registro.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/ServidorPropio.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/TimbradoPrueba.h"
#include "tests/till/core/VentasGeneradas.h"
#include "till/capture/CopiaCaptura.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/GrabacionDocumento.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <csignal>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString kClave = QStringLiteral("clave-grabacion-45");

class GrabacionMatada : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        servidor_ = std::make_unique<prueba::ServidorPropio>(
            QStringLiteral("fbroot-grabacion-") + qEnvironmentVariable("QUORVI_TEST_PARTE", QStringLiteral("muerte")));
        ASSERT_GT(servidor_->Pid(), 0);
        servidor_->Apuntar();
        servidor_->AdmitirMuertes();
        if (!prueba::HayServidor())
            return;
        instalacion_ = prueba::InstalacionPorServidor(carpeta_, kClave);
        {
            TDMPrincipal dm;
            ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
            if (dm.IBTranAdmin.InTransaction())
                dm.IBTranAdmin.Commit();
            estacion_ = dm.ConexionEstacion();
            estaciones_ = {estacion_};
            tienda_ = dm.ConexionAdmin();
            comun_ = dm.ConexionXX();
            Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '100', CONTROL_EXISTENCIA = 'S'"));
            if (Leer(tienda_, QStringLiteral("SELECT COUNT(*) FROM ESTRUCTURA_CLASIFICACION")) == QLatin1String("0"))
                Tienda(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
            if (Leer(tienda_, QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION WHERE CODIGO = '01'")) ==
                QLatin1String("0"))
                Tienda(QStringLiteral(
                    "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)"));
            for (const char* p : {"(10, 1, 'ARROZ', '01', 'N', 2500, 19)", "(13, 1, 'DULCE', '01', 'N', 500, 19)"})
                Tienda(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, "
                                      "PRECIO_UNITARIO, TARIFA_IVA) VALUES ") +
                       QString::fromLatin1(p));
            prueba::CopiarCatalogo(dm);
        }
    }
    void TearDown() override {
        abiertas_.clear();
        servidor_.reset();
        qunsetenv("QUORVI_SERVIDOR_LOCAL");
        PruebaConMensajes::TearDown();
    }

    void Tienda(const QString& sql) { prueba::EjecutarEn(tienda_, sql); }
    // A read made again on the engine started again when its engine died.
    // Inside a check (Revisar) the reads of one database share one
    // attachment, made at its first read: a check makes dozens of reads,
    // and every attachment is a login through the server.
    QStringList Filas(const fb::Conexion& c, const QString& sql) {
        QStringList filas;
        servidor_->ConMotorVivo([&] {
            if (!revisando_) {
                filas = prueba::FilasDe(c, sql);
                return;
            }
            auto& db = abiertas_[c.ruta];
            if (db) {
                try {
                    filas = prueba::Filas(*db, sql);
                    return;
                } catch (const plataforma::Error&) {
                    // Read again on an attachment of its own, as outside a check.
                    abiertas_.clear();
                }
            }
            auto nueva = std::make_unique<fb::Database>();
            nueva->Open(c);
            filas = prueba::Filas(*nueva, sql);
            abiertas_[c.ruta] = std::move(nueva);
        });
        return filas;
    }
    QString Leer(const fb::Conexion& c, const QString& sql) { return Filas(c, sql).join(u'\n'); }

    // Runs the till; kills it espera ms after its start (a negative wait
    // lets it end). Its output lines; muerto tells whether it was killed,
    // caido_ whether the engine died meanwhile (it was started again).
    QStringList Caja(int ventas, int lineas, int espera, bool& muerto, const QString& copia = {}) {
        const int reinicios = servidor_->Reinicios();
        QProcess hijo;
        QProcessEnvironment entorno = prueba::EntornoAislado(carpeta_ + QStringLiteral("/raiz"),
                                                             carpeta_ + QStringLiteral("/bloqueo%1").arg(++vez_));
        if (reloj_.isValid())
            entorno.insert(QStringLiteral("QUORVI_RELOJ"), reloj_.toString(Qt::ISODateWithMs));
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList argumentos{copia.isEmpty() ? carpeta_ : copia, QString::number(ventas), QString::number(lineas),
                               QString::number(vez_)};
        if (!modo_.isEmpty())
            argumentos << modo_;
        hijo.start(QStringLiteral(GRABACION_HIJO), argumentos);
        EXPECT_TRUE(hijo.waitForStarted(prueba::kEsperaMaxima));
        const qint64 pid = hijo.processId();
        muerto = false;
        if (espera >= 0) {
            hijo.waitForFinished(espera);
            if (hijo.state() == QProcess::Running) {
                ::kill(pid_t(hijo.processId()), SIGKILL);
                muerto = true;
            }
        }
        if (hijo.state() != QProcess::NotRunning) {
            EXPECT_TRUE(hijo.waitForFinished(120000));
        }
        // The server notices a killed till's end by itself: until it has
        // dropped the till's attachments, a sale left between the two phases
        // still has an owner and is not settled. Under load an attachment
        // sometimes outlives the wait: that is said, not failed, since what
        // the test checks is the data the kill leaves. A till that failed
        // may have lost its engine.
        if (muerto) {
            const QString quedan = servidor_->EsperarFinDeCliente(pid, {estacion_, tienda_, comun_});
            if (!quedan.isEmpty())
                std::printf("aviso: %s\n", qPrintable(quedan));
        } else if (hijo.exitCode() != 0) {
            servidor_->ReanudarSiMurio(5000);
        }
        caido_ = servidor_->Reinicios() != reinicios;
        if (!muerto && !caido_) {
            EXPECT_EQ(hijo.exitCode(), 0);
        }
        return QString::fromUtf8(hijo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The station file of dia, made as a till's first start that day makes
    // it (from the template, with the store's catalog), and kept for the
    // checks.
    void NuevoDia(const QDate& dia) {
        servidor_->ConMotorVivo([&] {
            plataforma::RelojFijo reloj(QDateTime(dia, QTime(7, 0)));
            TDMPrincipal dm;
            ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
            dm.TmrFechas.stop();
            if (dm.IBTranAdmin.InTransaction())
                dm.IBTranAdmin.Commit();
            prueba::CopiarCatalogo(dm);
            estaciones_.push_back(dm.ConexionEstacion());
        });
    }

    // The rows of sql in every station file, one after the other. Only the
    // last two files are written to (today's, and the next day's made
    // before a run across midnight): the older ones are read once.
    bool Cerrada(size_t estacion) const { return estacion + 2 < estaciones_.size(); }
    QStringList FilasEstaciones(const QString& sql) {
        QStringList filas;
        for (size_t i = 0; i < estaciones_.size(); ++i) {
            const auto clave = std::pair{i, sql};
            if (!Cerrada(i) || !cerradas_.count(clave)) {
                const QStringList leidas = Filas(estaciones_[i], sql);
                if (!Cerrada(i)) {
                    filas += leidas;
                    continue;
                }
                cerradas_[clave] = leidas;
            }
            filas += cerradas_[clave];
        }
        return filas;
    }

    // What the databases hold, checked: the sales (whole in the station
    // files, and in the store as well when it controls its stock; each
    // number once in all of them) and the stock they moved. The stored
    // numbers.
    QSet<QString> Revisar(const QString& cuando) {
        revisando_ = true;
        const auto soltar = qScopeGuard([this] {
            abiertas_.clear();
            revisando_ = false;
        });
        servidor_->ConMotorVivo([&] {
            fb::ResolverTransaccionesEnLimbo(tienda_, estaciones_);
            for (size_t i = 0; i < estaciones_.size(); ++i)
                if (!Cerrada(i))
                    fb::ResolverTransaccionesEnLimbo(estaciones_[i], {tienda_});
        });
        QSet<QString> numeros;
        const QStringList estacion = FilasEstaciones(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM"));
        for (const QString& n : estacion) {
            EXPECT_FALSE(numeros.contains(n)) << cuando.toStdString() << ": " << n.toStdString() << " usado dos veces";
            numeros.insert(n);
        }
        EXPECT_EQ(Leer(tienda_, QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM GROUP BY NUMERO_FACTURA "
                                               "HAVING COUNT(*) > 1")),
                  QString())
            << cuando.toStdString() << ": un número usado dos veces";
        // Whole: every header has its lines and payments, no line is without
        // its header.
        for (const char* t : {"MOVIMIENTOD", "MOVIMIENTO_MODPAGOS", "RESUMEND"}) {
            const QStringList con =
                FilasEstaciones(QStringLiteral("SELECT DISTINCT NUMERO_FACTURA FROM %1").arg(QString::fromLatin1(t)));
            EXPECT_EQ(QSet<QString>(con.cbegin(), con.cend()), numeros) << cuando.toStdString() << ": " << t;
        }
        // Every stored number was reserved in the store by this till.
        QSet<QString> reservados;
        for (const QString& r : Filas(tienda_, QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO WHERE CAJA = 1")))
            reservados.insert(r.section(u'-', 0, 0));
        EXPECT_TRUE(reservados.contains(numeros)) << cuando.toStdString() << ": un número guardado sin reserva";
        if (!controlExistencia_) {
            // Nothing reaches the store before the shift closing.
            EXPECT_EQ(Leer(tienda_, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QStringLiteral("0"))
                << cuando.toStdString();
            return numeros;
        }
        for (const char* t : {"MOVIMIENTOM", "MOVIMIENTOD", "MOVIMIENTO_MODPAGOS", "MOVIMIENTO_BASES", "RESUMEND"}) {
            const QString sql =
                QStringLiteral("SELECT NUMERO_FACTURA, COUNT(*) FROM %1 GROUP BY NUMERO_FACTURA ORDER BY 1")
                    .arg(QString::fromLatin1(t));
            QStringList enEstaciones = FilasEstaciones(sql);
            enEstaciones.sort();
            QStringList enTienda = Filas(tienda_, sql);
            enTienda.sort();
            EXPECT_EQ(enEstaciones.join(u'\n'), enTienda.join(u'\n')) << cuando.toStdString() << ": " << t;
        }
        // The receivables go with their sales.
        for (const char* sql : {"SELECT CAM_NUMERO_FACTURA, COUNT(*) FROM CARTERAM GROUP BY 1 ORDER BY 1",
                                "SELECT CAD_NUMERO_FACTURA, COUNT(*) FROM CARTERAD GROUP BY 1 ORDER BY 1"}) {
            QStringList enEstaciones = FilasEstaciones(QLatin1String(sql));
            enEstaciones.sort();
            QStringList enTienda = Filas(tienda_, QLatin1String(sql));
            enTienda.sort();
            EXPECT_EQ(enEstaciones.join(u'\n'), enTienda.join(u'\n')) << cuando.toStdString();
        }
        EXPECT_EQ(FilasEstaciones(QStringLiteral("SELECT COUNT(*) FROM CARTERAM C WHERE NOT EXISTS (SELECT 1 FROM "
                                                 "MOVIMIENTOM M WHERE M.NUMERO_FACTURA = C.CAM_NUMERO_FACTURA)"))
                      .filter(QRegularExpression(QStringLiteral("^[1-9]"))),
                  QStringList())
            << cuando.toStdString();
        // Every product line of the store moved its stock once.
        EXPECT_EQ(Leer(tienda_, QStringLiteral("SELECT COALESCE(SUM(CANTIDAD), 0) FROM RESUMEND")),
                  Leer(tienda_, QStringLiteral("SELECT COALESCE(-SUM(CANTIDAD), 0) FROM TRANSACCIONES_INVENTARIO "
                                               "WHERE CODIGO IN (10, 13)")))
            << cuando.toStdString();
        return numeros;
    }

    // The number of the crash-safe copy left in the folder, empty when none.
    QString NumeroCopia(const QString& carpeta) {
        TCapturaVenta c;
        c.Crear();
        if (RecuperarTemporal(c, carpeta, 2) != TRecuperacion::Recuperada)
            return {};
        return c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    }

    std::unique_ptr<prueba::ServidorPropio> servidor_;
    // Tills 01 to 0<cajas> of one store, each a process of its own with its
    // own install, saving ventas sales of four lines at once from the
    // store's counter: every sale stored (no till gives up), each number
    // once.
    void Carrera(int cajas, int ventas) {
        const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
        QStringList registros{carpeta_ + QStringLiteral("/registro.ini")};
        std::vector<prueba::Instalacion> otras;
        for (int i = 1; i < cajas; ++i) {
            otras.push_back(prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/caja%1").arg(i + 1)));
            registros << qEnvironmentVariable("QUORVI_REGISTRY");
        }
        const fb::Conexion tienda = prueba::ConexionServidor(instalacion_.BaseTienda());
        for (int i = 0; i < cajas; ++i) {
            qputenv("QUORVI_REGISTRY", registros[i].toUtf8());
            plataforma::Registro r;
            ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
            r.EscribirCadena(QStringLiteral("Servidor"), servidor);
            r.EscribirCadena(QStringLiteral("BaseDatosServidor"), instalacion_.administrador);
            r.EscribirCadena(QStringLiteral("Caja"), Encriptar(RellenarCeros(i + 1, 2)));
            basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
            if (i > 0)
                prueba::EjecutarEn(
                    tienda, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (%1, 'CAJA %1')").arg(i + 1));
        }
        qunsetenv("QUORVI_SERVIDOR_LOCAL");
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (int i = 0; i < cajas; ++i) {
            auto& caja = procesos.emplace_back(std::make_unique<QProcess>());
            QProcessEnvironment entorno = prueba::EntornoAislado(carpeta_ + QStringLiteral("/raiz-caja%1").arg(i),
                                                                 carpeta_ + QStringLiteral("/bloqueo-caja%1").arg(i));
            entorno.insert(QStringLiteral("QUORVI_REGISTRY"), registros[i]);
            entorno.remove(QStringLiteral("QUORVI_SERVIDOR_LOCAL"));
            caja->setProcessEnvironment(entorno);
            caja->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            caja->start(QStringLiteral(GRABACION_HIJO),
                        {carpeta_ + QStringLiteral("/copia%1").arg(i), QString::number(ventas), QStringLiteral("4"),
                         QString::number(i + 1), QStringLiteral("CATALOGO")});
        }
        QSet<QString> numeros;
        int avisos = 0;
        for (auto& caja : procesos) {
            ASSERT_TRUE(caja->waitForFinished(300000));
            EXPECT_EQ(caja->exitCode(), 0);
            for (const QString& l : QString::fromUtf8(caja->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
                if (l.startsWith(QLatin1String("GUARDADA "))) {
                    EXPECT_FALSE(numeros.contains(l.mid(9))) << "guardado por dos cajas: " << l.toStdString();
                    numeros.insert(l.mid(9));
                } else if (l.startsWith(QLatin1String("AVISO "))) {
                    ++avisos;
                    EXPECT_TRUE(l.contains(QStringLiteral(" ya fue utilizado. Este documento fue guardado con el n° ")))
                        << l.toStdString();
                }
            }
        }
        const int total = cajas * ventas;
        EXPECT_EQ(numeros.size(), total);
        EXPECT_EQ(Leer(tienda, QStringLiteral("SELECT COUNT(DISTINCT NUMERO_FACTURA) FROM MOVIMIENTOM")),
                  QString::number(total));
        EXPECT_EQ(Leer(tienda, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QString::number(total));
        EXPECT_EQ(Leer(tienda, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOD")), QString::number(total * 4));
        std::printf("%d cajas, %d avisos de número tomado por otra caja\n", cajas, avisos);
    }

    // The store without stock control, in the store and the station file.
    void SinControlDeExistencias() {
        controlExistencia_ = false;
        for (const fb::Conexion* c : {&tienda_, &estacion_})
            prueba::EjecutarEn(*c, QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'N'"));
    }
    void Matar(quint32 semilla);

    prueba::Instalacion instalacion_;
    fb::Conexion estacion_, tienda_, comun_;
    std::vector<fb::Conexion> estaciones_;  // the station files of every day, the first one estacion_
    std::map<std::pair<size_t, QString>, QStringList> cerradas_;  // rows read from the closed days' files
    bool revisando_ = false;                                      // in Revisar: reads keep their attachments
    std::map<QString, std::unique_ptr<fb::Database>> abiertas_;   // by path, while revisando_
    bool controlExistencia_ = true;
    QDateTime reloj_;  // the children's clock (QUORVI_RELOJ); the machine's when invalid
    int vez_ = 0;
    QString modo_;  // the child's mode (TIMBRADO)
    bool caido_ = false;
};

// ---- Killed at random moments ------------------------------------------------------------

// A hundred kills of a till saving five sales, each followed by the checks
// of Revisar and, when the kill left a crash-safe copy, by the next start's
// verdict on it (dropped when its sale is stored, saved otherwise). Three
// runs of four stay within a day; the fourth is started a random part of a
// run before midnight, and the runs after it (the next start's among them)
// on the next day, whose station file is a new one: a stored sale's copy
// left behind on the earlier day was put back on screen and stored a second
// time, and a sale open across midnight was refused for its registration
// time.
void GrabacionMatada::Matar(quint32 semilla) {
    QDate dia = QDate::currentDate();
    int vuelta = 0;
    // The clock of a till started in the run: the morning of dia, a minute
    // more at each start.
    const auto manana = [&] { return QDateTime(dia, QTime(8, 0)).addSecs(60 * ++vuelta); };
    reloj_ = manana();
    bool muerto = false;
    QElapsedTimer reloj;
    reloj.start();
    const QStringList primera = Caja(5, 3, -1, muerto).filter(QStringLiteral("GUARDADA "));
    qint64 duracion = reloj.elapsed();
    ASSERT_EQ(primera.size(), 5) << primera.join(u'\n').toStdString();
    QSet<QString> guardadas = Revisar(QStringLiteral("sin muerte"));
    ASSERT_EQ(guardadas.size(), 5);
    QRandomGenerator azar(semilla);
    int muertes = 0, recuperadas = 0, descartadas = 0, dias = 0;
    for (int i = 0; i < 400 && muertes < 100; ++i) {
        const QString cuando = QStringLiteral("vuelta %1 (%2)").arg(i).arg(dia.toString(Qt::ISODate));
        const bool medianoche = i % 4 == 3;
        // The next day's file is there before the run: a till that starts
        // after midnight opens it as a start on that day finds it.
        if (medianoche) {
            NuevoDia(dia.addDays(1));
            if (HasFatalFailure())
                return;
        }
        reloj_ = medianoche ? QDateTime(dia.addDays(1), QTime(0, 0)).addMSecs(-azar.bounded(duracion + 1)) : manana();
        reloj.restart();
        const QStringList lineas = Caja(5, 3, int(azar.bounded(duracion + 1)), muerto);
        muertes += muerto;
        // A till that ended before its kill narrows the window to the time it
        // took (the machine's load changes while the test runs).
        if (!muerto && !caido_)
            duracion = std::min(duracion, reloj.elapsed());
        if (medianoche) {
            dia = dia.addDays(1);
            ++dias;
        }
        const QSet<QString> ahora = Revisar(cuando);
        // What the till said it stored is there, and nothing was lost.
        for (const QString& l : lineas)
            if (l.startsWith(QLatin1String("GUARDADA "))) {
                EXPECT_TRUE(ahora.contains(l.mid(9))) << cuando.toStdString() << ": " << l.toStdString();
            }
        EXPECT_TRUE(ahora.contains(guardadas)) << cuando.toStdString();
        guardadas = ahora;
        // The copy left behind: the next start drops it when its sale is
        // stored and saves it otherwise.
        const QString copia = NumeroCopia(carpeta_);
        if (!copia.isEmpty()) {
            const bool guardada = ahora.contains(copia);
            reloj_ = manana();
            // Started again while its engine died under it before it said.
            QStringList siguiente;
            for (int vez = 0; vez < 5 && siguiente.isEmpty() && (vez == 0 || caido_); ++vez)
                siguiente =
                    Caja(0, 3, -1, muerto).filter(QRegularExpression(QStringLiteral("^(DESCARTADA|RECUPERADA) ")));
            ASSERT_FALSE(siguiente.isEmpty()) << cuando.toStdString();
            EXPECT_EQ(siguiente.first(),
                      (guardada ? QStringLiteral("DESCARTADA ") : QStringLiteral("RECUPERADA ")) + copia)
                << cuando.toStdString();
            (guardada ? descartadas : recuperadas) += 1;
            guardadas = Revisar(cuando + QStringLiteral(", después de recuperar"));
            EXPECT_TRUE(NumeroCopia(carpeta_).isEmpty());
        }
    }
    EXPECT_EQ(muertes, 100);
    EXPECT_GT(recuperadas, 0);
    EXPECT_GE(dias, 20);
    std::printf(
        "%d muertes, %d copias recuperadas, %d descartadas, %lld ventas guardadas, %d días, %lld ms por 5 ventas, "
        "%d reinicios del motor\n",
        muertes, recuperadas, descartadas, qint64(guardadas.size()), dias, duracion, servidor_->Reinicios());
}

TEST_F(GrabacionMatada, CadaVentaQuedaEnteraONadaEnLasDosBases) {
    QUORVI_REQUIERE_SERVIDOR();
    Matar(45);
}

// Without stock control a sale stays in the station file: killed anywhere,
// whole there or absent, its number reserved in the store, stored once
// across the days.
TEST_F(GrabacionMatada, SinControlCadaVentaQuedaEnteraONada) {
    QUORVI_REQUIERE_SERVIDOR();
    SinControlDeExistencias();
    Matar(48);
}

// ---- A stamped credit sale killed ----------------------------------------------------------

// Killed between its commit, the provider's approval and the writing of the
// stamp's results: the sale and its receivable are whole or absent in both
// databases, a stored sale is never left without its control row (so it is
// listed as unsent), the next start sends the unapproved ones again, and an
// approved one is never sent again.
TEST_F(GrabacionMatada, TimbradaMatadaQuedaEnteraYSeTimbraUnaVez) {
    QUORVI_REQUIERE_SERVIDOR();
    for (const fb::Conexion* c : {&estacion_, &tienda_})
        prueba::EjecutarEn(*c, QStringLiteral("UPDATE ALMACEN SET CONSECUTIVOXPARTES = 'S', PREFIJO_FACTURA = 'PF'"));
    prueba::PrepararTimbrado(estacion_, comun_, {QStringLiteral("('PF', 1, 1, 1, 1, 'SETP', 1, '01', 0)")});
    const QString accion = kEspacioNombresFE + QStringLiteral("GeneraCFD");
    prueba::ProveedorFalso falso(carpeta_ + QStringLiteral("/falso"), QMap<QString, std::vector<prueba::RespuestaSoap>>{
                                                                          {accion, {prueba::AprobacionSoap()}}});
    prueba::ApuntarProveedor(estacion_, falso.Base(QStringLiteral("cofidi4_ws_co.asmx")));
    modo_ = QStringLiteral("TIMBRADO");
    // GeneraCFD requests per document.
    const auto envios = [&falso] {
        QMap<QString, int> n;
        for (const prueba::PeticionRecibida& p : falso.Peticiones())
            if (p.operacion == u"GeneraCFD")
                ++n[p.parametros.value(QStringLiteral("Referencia"))];
        return n;
    };
    const auto aprobadas = [this] {
        return Filas(estacion_, QStringLiteral("SELECT FCD_DOCUMENTO FROM FEL_CONTROL_DOCS WHERE FCD_APROBADO = 1"));
    };
    bool muerto = false;
    QElapsedTimer reloj;
    reloj.start();
    const QStringList primera = Caja(3, 2, -1, muerto).filter(QStringLiteral("GUARDADA "));
    qint64 duracion = reloj.elapsed();
    ASSERT_EQ(primera.size(), 3) << primera.join(u'\n').toStdString();
    ASSERT_EQ(aprobadas().size(), 3);
    QRandomGenerator azar(46);
    int muertes = 0;
    for (int i = 0; i < 100 && muertes < 25; ++i) {
        const QString cuando = QStringLiteral("vuelta %1").arg(i);
        const QStringList antes = aprobadas();
        const QMap<QString, int> enviosAntes = envios();
        reloj.restart();
        Caja(3, 2, int(azar.bounded(duracion + 1)), muerto);
        muertes += muerto;
        if (!muerto && !caido_)
            duracion = std::min(duracion, reloj.elapsed());
        const QSet<QString> guardadas = Revisar(cuando);
        // Every stored sale has its control row: approved or waiting.
        EXPECT_EQ(Leer(estacion_, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM M WHERE NOT EXISTS (SELECT 1 FROM "
                                                 "FEL_CONTROL_DOCS C WHERE C.FCD_DOCUMENTO = M.NUMERO_FACTURA)")),
                  QStringLiteral("0"))
            << cuando.toStdString();
        // What was approved before this run was not sent again.
        const QMap<QString, int> enviosAhora = envios();
        for (const QString& d : antes)
            EXPECT_EQ(enviosAhora.value(d), enviosAntes.value(d)) << cuando.toStdString() << ": " << d.toStdString();
        Q_UNUSED(guardadas);
    }
    EXPECT_EQ(muertes, 25);
    // The last start sends what is left unapproved, once approved for good
    // (started again while its engine died under it).
    Caja(0, 2, -1, muerto);
    for (int vez = 0; vez < 5 && caido_; ++vez)
        Caja(0, 2, -1, muerto);
    Revisar(QStringLiteral("al final"));
    EXPECT_EQ(Leer(estacion_, QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS WHERE FCD_APROBADO <> 1")),
              QStringLiteral("0"));
    for (const QString& d : aprobadas())
        EXPECT_EQ(falso.Aprobaciones(d), 1) << d.toStdString();
    // The approved ones carry their codes (those a kill cut before the
    // writing got them at the resend, from the provider's same approval).
    EXPECT_EQ(Leer(estacion_, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE CUFE_ORIGEN IS NULL OR "
                                             "CUFE_ORIGEN = ''")),
              QStringLiteral("0"));
    std::printf("%d muertes, %lld ventas, %lld ms por 3 ventas, %d reinicios del motor\n", muertes,
                qint64(aprobadas().size()), duracion, servidor_->Reinicios());
}

// ---- Two tills at once ------------------------------------------------------------------

// Two till processes saving store-numbered invoices from one counter of the
// store at the same time: every number is stored once, by one till, whole;
// a till whose shown number the other took says so.
TEST_F(GrabacionMatada, DosCajasAlMismoTiempoNoRepitenNumero) {
    QUORVI_REQUIERE_SERVIDOR();
    Carrera(2, 15);
}

// Three tills saving without pause gave up after five quick tries in a row
// ("No fue posible reservar un consecutivo..."), so the cashier rang again.
TEST_F(GrabacionMatada, TresCajasSinPausaNingunaSeRinde) {
    QUORVI_REQUIERE_SERVIDOR();
    Carrera(3, 40);
}

// ---- The network lost in the middle of a save ----------------------------------------

// The store reached through a socat relay that the test stops while the
// save copies the sale (the station file is this machine's).
TEST_F(GrabacionMatada, RedPerdidaCierraLasBasesSinGuardarNiImprimir) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    const QString host = servidor.section(u'/', 0, 0);
    const QString puertoServidor = servidor.section(u'/', 1, 1);
    const int puerto = prueba::PuertoLibre();
    QProcess relevo;
    // Its own process group, so the relays of the open connections stop with it.
    relevo.start(
        QStringLiteral("setsid"),
        {QStringLiteral("socat"), QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(puerto),
         QStringLiteral("TCP:%1:%2").arg(host, puertoServidor.isEmpty() ? QStringLiteral("3050") : puertoServidor)});
    ASSERT_TRUE(relevo.waitForStarted(prueba::kEsperaMaxima));
    const QDeadlineTimer plazo(prueba::kEsperaMaxima);
    while (!prueba::AceptaConexiones("127.0.0.1", puerto) && !plazo.hasExpired())
        QThread::msleep(50);
    auto parar = [&relevo] {
        if (relevo.state() != QProcess::NotRunning) {
            ::kill(-pid_t(relevo.processId()), SIGKILL);
            relevo.waitForFinished(5000);
        }
    };
    {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1/%1").arg(puerto));
        r.EscribirCadena(QStringLiteral("BaseDatosServidor"), instalacion_.administrador);
    }
    qunsetenv("QUORVI_SERVIDOR_LOCAL");
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    prueba::RegistrosCaja registros;
    registros.Preparar(u'C');
    TCapturaVenta captura;
    captura.Crear();
    captura.AgregarEncabezado();
    QRandomGenerator azar(7);
    prueba::GenerarVenta(captura, registros.Venta, QStringLiteral("R1"), 3, azar);
    TGrabacionDocumento grabacion(captura, registros.Contexto(dm));
    bool terminado = false, impreso = false;
    grabacion.TerminarPrograma = [&] { terminado = true; };
    grabacion.Avisos.Imprimir = [&](QChar, int, bool) { return impreso = true; };
    grabacion.Avisos.Avisar = MostrarAviso;
    grabacion.DespuesDeEscribir = [&](const TBasesDocumento&) { parar(); };
    EXPECT_FALSE(grabacion.Grabar(u'S'));
    parar();
    EXPECT_TRUE(terminado);
    EXPECT_FALSE(impreso);
    EXPECT_TRUE(mensajes_.join(u'\n').contains(kMensajeConexionPerdida)) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(dm.IBDtbAdmin.Connected());
    EXPECT_FALSE(dm.IBDtbEstacion.Connected());
    // Nothing of the sale in either database (the store straight on the server).
    fb::ResolverTransaccionesEnLimbo(dm.ConexionEstacion(), {});
    EXPECT_EQ(Leer(dm.ConexionEstacion(), QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QStringLiteral("0"));
    EXPECT_EQ(Leer(dm.ConexionEstacion(), QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOD")), QStringLiteral("0"));
    const fb::Conexion tienda = prueba::ConexionServidor(instalacion_.BaseTienda());
    EXPECT_EQ(Leer(tienda, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QStringLiteral("0"));
}

}  // namespace
