#include "tests/support/ProgramasPrueba.h"

#include "tests/support/ArchivosPrueba.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace prueba {

CalculadoraPrueba::CalculadoraPrueba(const QString& carpetaPrograma, const QString& carpetaPrueba)
    : llamada_(carpetaPrueba + QStringLiteral("/calculadora.txt")) {
    const QString calculadora = carpetaPrograma + QStringLiteral("/quorvicalc");
    EXPECT_TRUE(
        Escribir(calculadora, QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\nsleep 5\n").arg(llamada_).toUtf8()))
        << calculadora.toStdString();
    QFile(calculadora).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray CalculadoraPrueba::Argumentos() const {
    const QDeadlineTimer espera(5000);
    while (!QFile::exists(llamada_) && !espera.hasExpired())
        QThread::msleep(20);
    // The script may still be writing its line.
    QThread::msleep(100);
    QFile f(llamada_);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

ServidorX::~ServidorX() {
    if (x_.state() != QProcess::NotRunning) {
        x_.terminate();
        x_.waitForFinished(5000);
    }
}

bool ServidorX::Iniciar(const QString& geometria) {
    x_.start(QStringLiteral("Xvfb"),
             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
              geometria, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!x_.waitForStarted(5000))
        return false;
    QByteArray numero;
    const QDeadlineTimer plazo(10000);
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
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
}

QStringList ServidorX::Ventanas(const QString& opcion) const {
    QProcess w;
    w.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), pantalla_, QStringLiteral("-root"), opcion});
    w.waitForFinished(5000);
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
    procesos_.push_back(std::make_unique<QProcess>());
    QProcess& p = *procesos_.back();
    p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForStarted(5000)) << programa.toStdString();
    return p;
}

QStringList LineasArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace prueba
