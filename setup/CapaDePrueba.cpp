// Deliberately wrong: a logic source of the setup library that includes a
// widget header. tst_capas must fail on it.
#include <QtWidgets/QWidget>

namespace actualizacion {

int TamanoDeUnaVentana() { return int(sizeof(QWidget)); }

}  // namespace actualizacion
