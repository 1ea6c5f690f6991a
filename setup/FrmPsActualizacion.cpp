/*
 * Shows a modal progress dialog while the start-up database update runs. ActualizarBaseDatos opens
 * it only when there is work; showing it starts a one-shot timer, and the timer's handler runs the
 * update, feeds the bar and text through a callback, then closes the window. The failure flag left
 * behind becomes the function's result.
 */
#include "setup/FrmPsActualizacion.h"

#include "common/FncQuorvi.h"
#include "setup/ActualizacionInicio.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TFrmPsActualizacion::TFrmPsActualizacion(QWidget* propietario, actualizacion::ActualizacionInicio& actualizacion)
    : QDialog(propietario),
      actualizacion_(actualizacion) {
    setWindowTitle(QStringLiteral("Actualizando Base de Datos"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    LblMensaje = new QLabel(QStringLiteral("Actualizando base de datos..."), this);
    PrgAvance = new QProgressBar(this);
    PrgAvance->setRange(0, 100);
    PrgAvance->setValue(0);
    layout->addWidget(LblMensaje);
    layout->addWidget(PrgAvance);
    TmrInicio = new QTimer(this);
    TmrInicio->setSingleShot(true);
    // The pause lets exec's event loop paint the window before Ejecutar occupies the same thread.
    TmrInicio->setInterval(500);
    connect(TmrInicio, &QTimer::timeout, this, &TFrmPsActualizacion::TmrInicioTimer);
}

void TFrmPsActualizacion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    TmrInicio->start();
}

void TFrmPsActualizacion::TmrInicioTimer() {
    TmrInicio->stop();
    try {
        actualizacion_.Ejecutar([this](int porcentaje, const QString& texto) {
            PrgAvance->setValue(porcentaje);
            LblMensaje->setText(texto);
        });
    } catch (const plataforma::Error& e) {
        // The run stops; the caller decides whether to go on. A program
        // asked to end says nothing.
        fallo_ = true;
        if (!fb::Cancelado())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // Reached after success and failure alike, so exec returns and ActualizarBaseDatos can read
    // Fallo.
    close();
}

bool ActualizarBaseDatos(QWidget* propietario, fb::Database& base, QChar tipo, const QString& texto) {
    Q_UNUSED(texto);
    actualizacion::ActualizacionInicio actualizacion(base, tipo);
    // Nothing to run counts as success: no window opens and the caller gets true.
    if (!actualizacion.Preparar())
        return true;
    TFrmPsActualizacion ventana(propietario, actualizacion);
    ventana.exec();
    return !ventana.Fallo();
}
