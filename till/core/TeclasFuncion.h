#pragma once
// The store's key bindings (FUNCIONXTECLA): a key with its modifier starts a
// till function code. Keys are Windows virtual-key codes, as the table keeps
// them; a form turns its Qt key event into one with
// plataforma::TeclaVirtualDe (platform/TeclasVirtuales.h). The modifier code
// is 0 none, 1 Ctrl, 2 Shift, 3 Alt; only one counts, Alt before Shift
// before Ctrl.
//
// A key is looked up at every keystroke of the capture grid: the bindings
// of each database are read once, at the first look-up, and kept for the
// session (from one showing of the login screen to the next). Whatever rewrites FUNCIONXTECLA in the till calls
// OlvidarTeclasFuncion so that the next look-up reads the table again.
#include "common/ClientDataSet.h"

#include <QChar>
#include <QString>
#include <Qt>
#include <QtGlobal>

// The function code bound to the key pressed with modificadores: fuente
// 'L' reads the station file's bindings, any other letter the store's (the
// login, before the station copy is refreshed). Shift, Ctrl or Alt pressed
// themselves resolve to nothing, without a query. False, and funcion 0,
// when no binding matches; with two bindings the first row wins. The
// bindings not yet read are read in the transaction of that database,
// started and ended here when not active; its errors reach the caller.
bool BuscarFuncionTecla(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& funcion, QChar fuente);

// The key bound to a function code in the station file: its modifier code
// and main key, both 0 when none is bound.
void BuscarTeclaFuncion(qint16 funcion, qint32& combinacion, qint32& tecla);

// The ESTADO of a function code's row in the station file without its
// blanks ("A" active, "I" inactive); empty when the code has no row.
QString EstadoFuncion(qint32 funcion);

// Drops the bindings kept of both databases: called after every write of
// FUNCIONXTECLA in the till (the catalog copy at login and on demand, the
// emptying of the station's catalogs), each time the login screen shows (a
// session starts), and when a data module starts or ends, since the next
// one may open other files.
void OlvidarTeclasFuncion();

// The name the till shows for the key bound to a function code: "Ctrl + A",
// "Alt + Enter", "Enter", "F5" (a function key, Esc, Insert and Supr are
// named without their modifier), the modifier alone for any other key;
// empty when nothing is bound.
QString NombreTeclaFuncion(qint16 funcion);

// The hot-key list of a screen (clase 1 the capture screen, 2 the tender):
// the station file's active bindings (ESTADO 'A') with a description whose
// CLASE is 3 or clase, as Codigo, DESCRIPCION_FUNCION, TECLA_COMBINACION,
// TECLA_PRINCIPAL and the computed DescripcionCompleta (the keys' name),
// ordered by description. The station transaction is started and ended
// here when not active.
void LeerListaFunciones(datos::TClientDataSet& lista, qint16 clase);
// The list window's height for that many rows: 19 pixels a row plus 48.
inline int AltoListaFunciones(int filas) { return 19 * filas + 48; }
