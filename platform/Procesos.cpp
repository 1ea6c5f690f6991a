#include "platform/Procesos.h"

#include "platform/Rutas.h"
#include "platform/Senales.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <unistd.h>

namespace plataforma {

namespace {

// Every control character and the blank separate arguments.
bool EsBlanco(QChar ch) { return ch.unicode() <= u' '; }

// Why a program did not start, in the user's words.
QString Motivo(const QString& programa, const QProcess& proceso) {
    const bool conRuta = programa.contains(u'/');
    const QString encontrado = conRuta ? programa : QStandardPaths::findExecutable(programa);
    if (encontrado.isEmpty() || !QFileInfo::exists(encontrado))
        return QStringLiteral("no se encontró el programa");
    const QFileInfo info(encontrado);
    if (info.isDir() || !info.isExecutable())
        return QStringLiteral("el archivo no es un programa ejecutable");
    return proceso.errorString();
}

[[noreturn]] void FalloAlIniciar(const QString& programa, const QProcess& proceso) {
    throw ErrorProceso(QStringLiteral("No se pudo ejecutar %1: %2").arg(programa, Motivo(programa, proceso)));
}

[[noreturn]] void LineaVacia() {
    throw ErrorProceso(QStringLiteral("No se pudo ejecutar el programa: la línea de comando está vacía"));
}

void AgregarEntorno(QProcess& proceso, const VariablesEntorno& entorno) {
    if (entorno.isEmpty())
        return;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto it = entorno.cbegin(); it != entorno.cend(); ++it)
        variables.insert(it.key(), it.value());
    proceso.setProcessEnvironment(variables);
}

// The program and its arguments of a command line; raises ErrorProceso for
// an empty one.
QStringList Linea(const QString& lineaComando) {
    QStringList argumentos = DividirLineaComando(lineaComando);
    if (argumentos.isEmpty() || argumentos.first().isEmpty())
        LineaVacia();
    return argumentos;
}

}  // namespace

QStringList DividirLineaComando(const QString& linea) {
    QStringList argumentos;
    qsizetype i = 0;
    const qsizetype n = linea.size();
    while (true) {
        while (i < n && EsBlanco(linea[i]))
            ++i;
        if (i == n)
            break;
        QString argumento;
        while (i < n && !EsBlanco(linea[i])) {
            if (linea[i] == u'"') {
                // Everything up to the closing quote, blanks included; an
                // unclosed quote runs to the end of the line.
                const qsizetype cierre = linea.indexOf(u'"', i + 1);
                const qsizetype fin = cierre < 0 ? n : cierre;
                argumento += QStringView(linea).mid(i + 1, fin - i - 1);
                i = cierre < 0 ? n : cierre + 1;
            } else {
                argumento += linea[i++];
            }
        }
        argumentos << argumento;
    }
    return argumentos;
}

int EjecutarYEsperar(const QString& lineaComando) {
    QStringList argumentos = Linea(lineaComando);
    const QString programa = argumentos.takeFirst();
    return EjecutarYEsperar(programa, argumentos);
}

int EjecutarYEsperar(const QString& programa, const QStringList& argumentos, const VariablesEntorno& entorno) {
    if (programa.isEmpty())
        LineaVacia();
    QProcess proceso;
    AgregarEntorno(proceso, entorno);
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    // Its own process group, so the terminal's Ctrl+C meant for us does not
    // reach it; nothing to read, and its output goes where ours goes.
    proceso.setChildProcessModifier([] {
        ::setpgid(0, 0);
        plataforma::DesbloquearTerminacion();
    });
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.start();
    if (!proceso.waitForStarted(-1))
        FalloAlIniciar(programa, proceso);
    proceso.waitForFinished(-1);
    return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
}

namespace {

// Runs programa with argumentos, standard output and error merged, and
// returns "empty" followed by everything it printed.
QString CorrerConSalida(const QString& programa, const QStringList& argumentos,
                        const std::function<void(const QString&)>& progreso, const VariablesEntorno& entorno) {
    QProcess proceso;
    AgregarEntorno(proceso, entorno);
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    // The signals our termination thread takes are the child's own again.
    proceso.setChildProcessModifier(&plataforma::DesbloquearTerminacion);
    // Tools that would wait for input see its end at once.
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start();
    if (!proceso.waitForStarted(-1))
        FalloAlIniciar(programa, proceso);

    QString salida = QStringLiteral("empty");
    // Stateful, so a character split between two reads is kept whole.
    QStringDecoder decodificador(QStringDecoder::Utf8);
    const auto leer = [&] {
        const QByteArray bytes = proceso.readAll();
        if (bytes.isEmpty())
            return;
        const QString trozo = decodificador.decode(bytes);
        salida += trozo;
        if (progreso)
            progreso(trozo);
    };
    while (proceso.state() != QProcess::NotRunning) {
        proceso.waitForReadyRead(50);
        leer();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    leer();
    return salida;
}

}  // namespace

QString EjecutarConSalida(const QString& comando, std::function<void(const QString&)> progreso,
                          const VariablesEntorno& entorno) {
    return CorrerConSalida(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando}, progreso, entorno);
}

QString EjecutarConSalida(const QString& programa, const QStringList& argumentos,
                          std::function<void(const QString&)> progreso, const VariablesEntorno& entorno) {
    if (programa.isEmpty())
        LineaVacia();
    return CorrerConSalida(programa, argumentos, progreso, entorno);
}

qint64 IniciarPrograma(const QString& programa, const QStringList& argumentos, const VariablesEntorno& entorno) {
    if (programa.isEmpty())
        LineaVacia();
    QProcess proceso;
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    AgregarEntorno(proceso, entorno);
    proceso.setChildProcessModifier(&plataforma::DesbloquearTerminacion);
    proceso.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!proceso.startDetached(&pid))
        FalloAlIniciar(programa, proceso);
    return pid;
}

qint64 IniciarLineaComando(const QString& lineaComando) {
    QStringList argumentos = Linea(lineaComando);
    const QString programa = argumentos.takeFirst();
    return IniciarPrograma(programa, argumentos);
}

qint64 AbrirCalculadora(const QString& carpetaPrograma) {
    return IniciarPrograma(Ruta({carpetaPrograma, kProgramaCalculadora}), {kArgumentoCalculadora});
}

}  // namespace plataforma
