#pragma once
// The start-up update's progress window, which ActualizarBaseDatos
// (setup/ActualizacionInicio.h) shows over the back office's and the till's
// windows at login (and over the screens that reopen a till's day file).
#include <QChar>
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

namespace fb {
class Database;
}
namespace actualizacion {
class ActualizacionInicio;
}

// "Actualizando Base de Datos": a message and a progress bar; half a second
// after it shows it runs the update and closes itself.
class TFrmPsActualizacion : public QDialog {
    Q_OBJECT
public:
    TFrmPsActualizacion(QWidget* propietario, actualizacion::ActualizacionInicio& actualizacion);

    QLabel* LblMensaje;
    QProgressBar* PrgAvance;
    QTimer* TmrInicio;

    // The run stopped on an error (shown in the error box).
    bool Fallo() const { return fallo_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void TmrInicioTimer();

    actualizacion::ActualizacionInicio& actualizacion_;
    bool fallo_ = false;
};
