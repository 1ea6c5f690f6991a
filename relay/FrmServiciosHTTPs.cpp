/*
 * Runs a single relay request behind a small status window. Showing or activating the window
 * queues FormActivate, which runs the request synchronously through EjecutarSolicitud, turns an
 * exception into the exit code and then closes the window. While it runs, the request reports back
 * through setEstadoProceso and setErrorApp, so events are still handled in the middle of the call.
 * FEjecutar is what limits all this to one run.
 */
#include "relay/FrmServiciosHTTPs.h"

#include "common/FncQuorvi.h"
#include "platform/Senales.h"
#include "relay/ModosRelay.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFont Tahoma(int pixeles) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixeles);
    return f;
}

}  // namespace

TFrmServiciosHTTPs::TFrmServiciosHTTPs(const QStringList& argumentos, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      FArgumentos(argumentos) {
    setWindowTitle(QStringLiteral("Transmisión de documentos electrónicos"));
    setFont(Tahoma(11));
    setAutoFillBackground(true);
    QPalette borde = palette();
    borde.setColor(QPalette::Window, Qt::black);
    setPalette(borde);

    PnlDocElectronico = new QLabel(QStringLiteral("... Transmitiendo documento ..."), this);
    PnlDocElectronico->setAlignment(Qt::AlignCenter);
    PnlDocElectronico->setFont(Tahoma(13));
    PnlDocElectronico->setAutoFillBackground(true);
    QPalette panel = PnlDocElectronico->palette();
    panel.setColor(QPalette::Window, Qt::white);
    panel.setColor(QPalette::WindowText, Qt::black);
    PnlDocElectronico->setPalette(panel);

    auto* marco = new QVBoxLayout(this);
    marco->setContentsMargins(3, 3, 3, 3);
    marco->setSpacing(0);
    marco->addWidget(PnlDocElectronico);
    // The label gets 394 by 44 pixels and the window 400 by 50: the 3-pixel margins leave the
    // black background visible as a frame. The size must be set before the centring below, which
    // uses rect().
    setFixedSize(394 + 2 * 3, 44 + 2 * 3);
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    FormCreate();
}

void TFrmServiciosHTTPs::FormCreate() { FEjecutar = true; }

void TFrmServiciosHTTPs::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // After the window is on screen, so the first status text is seen.
    QTimer::singleShot(0, this, &TFrmServiciosHTTPs::FormActivate);
}

void TFrmServiciosHTTPs::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &TFrmServiciosHTTPs::FormActivate);
}

void TFrmServiciosHTTPs::FormActivate() {
    if (!FEjecutar)
        return;
    // Cleared before the request starts, because status updates and modal boxes process events: a
    // second FormActivate queued by changeEvent can arrive during the run and must return at the
    // check above.
    FEjecutar = false;
    try {
        EjecutarSolicitud(FArgumentos, *this);
    } catch (const ErrorSinAviso&) {
        // ErrorSinAviso derives from ErrorRelay, so its handler has to stay ahead of that one or
        // the box would appear.
        FCodigoSalida = kSalidaFallo;
    } catch (const ErrorRelay& e) {
        FCodigoSalida = kSalidaFallo;
        // A program asked to end shows nothing more.
        if (!plataforma::TerminacionPedida())
            MensajeDlg(e.Mensaje(), windowTitle(), mtError, mbOK);
    } catch (const std::exception& e) {
        FCodigoSalida = kSalidaFallo;
        if (!plataforma::TerminacionPedida())
            MensajeDlg(QString::fromLocal8Bit(e.what()), windowTitle(), mtError, mbOK);
    }
    close();
}

void TFrmServiciosHTTPs::setEstadoProceso(const QString& pEstado) {
    PnlDocElectronico->setText(pEstado);
    // The request blocks the event loop, so the new text is painted here at once instead of
    // waiting for a later paint event.
    PnlDocElectronico->repaint();
    QCoreApplication::processEvents();
}

void TFrmServiciosHTTPs::setErrorApp(const QString& pMensaje) {
    MensajeDlg(pMensaje, windowTitle(), mtInformation, mbOK);
}
