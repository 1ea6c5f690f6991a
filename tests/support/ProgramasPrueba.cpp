/*
 * Starts and stops the outside processes that tests lean on: a shell script under the name
 * quorvicalc, an Xvfb display and the programs under test. The script and its test talk through
 * files named after llamada_: the script writes its arguments there, ".suelta" lets it go and
 * ".fin" tells that it is over. ServidorX::Iniciar has to succeed before Preparar or Ventanas,
 * which use the display it stores. The waits have time limits, and the destructors release or stop
 * what is still running.
 */
#include "tests/support/ProgramasPrueba.h"

#include "tests/support/ArchivosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>

namespace prueba {

CalculadoraPrueba::CalculadoraPrueba(const QString& carpetaPrograma, const QString& carpetaPrueba)
    : llamada_(carpetaPrueba + QStringLiteral("/calculadora.txt")) {
    const QString calculadora = carpetaPrograma + QStringLiteral("/quorvicalc");
    // The line is written whole (renamed into place); the script then waits
    // for its release, polling, and notes its end. A test folder removed
    // with its release in it (the case ended) ends the wait too: the script
    // would otherwise outlive its test by three minutes, and hold the test's
    // output open for CTest as long.
    EXPECT_TRUE(
        Escribir(calculadora, QStringLiteral("#!/bin/sh\n"
                                             "echo \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n"
                                             "i=0\n"
                                             "while [ ! -e '%1.suelta' ] && [ -d '%2' ] && [ $i -lt 1800 ]; do\n"
                                             "  sleep 0.1; i=$((i + 1))\n"
                                             "done\n"
                                             ": > '%1.fin'\n")
                                  .arg(llamada_, carpetaPrueba)
                                  .toUtf8()))
        << calculadora.toStdString();
    // Without the execute permission the script could not be launched as a program.
    QFile(calculadora).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Releases a script still waiting when the test ends. The result is ignored because the folder may
// already be gone, which ends the script's wait as well.
CalculadoraPrueba::~CalculadoraPrueba() { (void)Escribir(llamada_ + QStringLiteral(".suelta"), {}); }

// Waits for the call to arrive. The file is renamed into place, so once it exists its line is
// complete. Empty means that no call came in time, or one without arguments.
QByteArray CalculadoraPrueba::Argumentos() const {
    const QDeadlineTimer espera(kEsperaMaxima);
    while (!QFile::exists(llamada_) && !espera.hasExpired())
        QThread::msleep(20);
    QFile f(llamada_);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

bool CalculadoraPrueba::Terminada() const { return QFile::exists(llamada_ + QStringLiteral(".fin")); }

ServidorX::~ServidorX() {
    // terminate() instead of kill() gives the X server the chance to remove its lock file and
    // socket.
    if (x_.state() != QProcess::NotRunning) {
        x_.terminate();
        x_.waitForFinished(5000);
    }
}

bool ServidorX::Iniciar(const QString& geometria) {
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so tests running side by side do not collide.
    x_.start(QStringLiteral("Xvfb"),
             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
              geometria, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!x_.waitForStarted(kEsperaMaxima))
        return false;
    QByteArray numero;
    const QDeadlineTimer plazo(kEsperaMaxima);
    // The number may arrive in pieces, and only the newline shows that it is whole: "1" followed
    // by "2\n" is display 12.
    while (!numero.contains('\n') && !plazo.hasExpired())
        if (x_.waitForReadyRead(100))
            numero += x_.readAllStandardOutput();
    if (!numero.contains('\n'))
        return false;
    pantalla_ = u':' + QString::fromLatin1(numero.trimmed());
    return true;
}

void ServidorX::Preparar(QProcessEnvironment& entorno) const {
    entorno.insert(QStringLiteral("DISPLAY"), pantalla_);
    // Replaces a platform such as offscreen in the given environment, under which the program's
    // windows would not reach this display.
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

QStringList ServidorX::Ventanas(const QString& opcion) const {
    QProcess w;
    w.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), pantalla_, QStringLiteral("-root"), opcion});
    w.waitForFinished(kEsperaMaxima);
    // Blank lines are kept, so no output at all gives a list with one empty string.
    return QString::fromUtf8(w.readAllStandardOutput()).split(u'\n');
}

ProcesosPrueba::~ProcesosPrueba() {
    for (auto& p : procesos_)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
}

QProcess& ProcesosPrueba::Iniciar(const QString& programa, const QStringList& argumentos,
                                  const QProcessEnvironment& entorno) {
    // Each QProcess lives in its own allocation, so the reference returned stays good when later
    // programs are added, until this object is destroyed.
    procesos_.push_back(std::make_unique<QProcess>());
    QProcess& p = *procesos_.back();
    p.setProcessEnvironment(entorno);
    // The program's errors appear in the test's own output, while its standard output stays for
    // the test to read.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForStarted(kEsperaMaxima)) << programa.toStdString();
    return p;
}

bool EsperarTerminacionInstalada(qint64 pid) {
    // The main thread's blocked signals, a hexadecimal mask of bit n - 1 for
    // signal n.
    const auto bloqueadas = [pid] {
        for (const QString& linea : LineasArchivo(QStringLiteral("/proc/%1/status").arg(pid)))
            if (linea.startsWith(QLatin1String("SigBlk:")))
                return linea.mid(7).trimmed().toULongLong(nullptr, 16);
        return 0ULL;
    };
    // SIGTERM is 15 and SIGINT 2, so bits 14 and 1 are wanted: mask 0x4002.
    const unsigned long long ambas = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1));
    const QDeadlineTimer plazo(kEsperaMaxima);
    // Signal 0 delivers nothing and only asks whether the process exists, so the wait ends early
    // once it is gone. Its status file then gives a mask of 0, and the result is false.
    while ((bloqueadas() & ambas) != ambas && !plazo.hasExpired() && ::kill(pid_t(pid), 0) == 0)
        QThread::msleep(10);
    return (bloqueadas() & ambas) == ambas;
}

QStringList LineasArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace prueba
