#pragma once
// The start-up update's progress window and its entry ActualizarBaseDatos,
// which the back office and the till call at login (and the screens that
// reopen a till's day file) on an open database.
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

// Applies the pending numbered changes of kind 'A' (store database at the
// back-office login), 'C' (a till database) or 'S' (the store database at a
// networked till's shift closing) to the open database, showing the progress
// window modally over propietario; shows nothing when no change is pending.
// texto is not read. A failure of the run itself is shown in an error box and
// gives false (a failing change statement does not: it is recorded and the
// run goes on). Raises fb::Error when the update database cannot be opened.
bool ActualizarBaseDatos(QWidget* propietario, fb::Database& base, QChar tipo, const QString& texto);
