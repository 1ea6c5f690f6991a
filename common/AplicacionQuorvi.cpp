/*
 * Wraps the delivery of events in a try block, so that what a handler throws is reported instead
 * of travelling on to the event loop. The order of the catches matters: the platform's own error
 * first, for its message, then standard exceptions, then the rest. A static flag shared by the
 * calls of InformarErrorInesperado keeps it to one box.
 */
#include "common/AplicacionQuorvi.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"

#include <QDebug>

#include <exception>

TAplicacionQuorvi::TAplicacionQuorvi(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacionQuorvi::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const plataforma::Error& e) {
        InformarErrorInesperado(e.Mensaje(), receptor);
    } catch (const std::exception& e) {
        InformarErrorInesperado(QString::fromUtf8(e.what()), receptor);
    } catch (...) {
        InformarErrorInesperado(QStringLiteral("Excepción desconocida."), receptor);
    }
    return false;
}

QString TextoErrorInesperado(const QString& detalle) {
    return QStringLiteral("Ocurrió un error inesperado: ") + detalle;
}

void InformarErrorInesperado(const QString& detalle, const QObject* receptor) {
    static bool mostrando = false;
    const QString clase = receptor ? QString::fromLatin1(receptor->metaObject()->className()) : QString();
    qCritical().noquote() << QStringLiteral("Error inesperado (%1): %2").arg(clase, detalle);
    if (mostrando)
        return;
    mostrando = true;
    try {
        MensajeDlg(TextoErrorInesperado(detalle), {}, mtError, mbOK);
    } catch (...) {
        // The box could not be shown: the line above is all there is.
    }
    // Also reached when the box failed; otherwise later errors would only be written.
    mostrando = false;
}
