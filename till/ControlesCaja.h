#pragma once
// Enabling the entry controls of a till panel at once.
#include "common/DataSet.h"

#include <QWidget>

// Enables or disables the edits, memos, push buttons and capture grids
// (TDBCaptura) placed directly on contenedor. When enabling, the header set
// maestro (the capture screen's CdsMaestro; may be null) stops calculating
// its fields on every change, and with enfocarGrilla the last capture grid
// of the panel takes the focus and re-enters its current cell.
void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro);

class QKeyEvent;
class QEvent;
class QLineEdit;

// ---- The administrator's name and password of the till's prompts ---------------

// The capture function code of a key in the station file's bindings; 0 when
// none (a lookup error is shown).
qint16 FuncionTeclaCaja(QKeyEvent* evento);
// A key on the name: Ctrl+A writes "ADMINISTRADOR" and moves to the
// password, code 12 moves there. True when the key was used.
bool TeclaNombreAdministrador(QKeyEvent* evento, QLineEdit* nombre, QLineEdit* clave);
// Leaving the name: false, with "Usuario Administrador no existe" shown and
// the focus given back to the name, when it is no administrator's.
bool SalidaNombreAdministrador(QLineEdit* nombre);
// A focus-out the user made (Tab, Shift+Tab or the mouse), not one a message
// box or another window caused: the prompts check the name only then.
bool SalidaPorUsuario(const QEvent* evento);
