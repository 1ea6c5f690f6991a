// The back office's screens the dispatcher can make. Each screen's own issue
// adds its line here, e.g.
//     RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
#include "backoffice/forms/DespachoPantallas.h"
#include "backoffice/forms/UntPsEntradaArqueoCaja.h"

void RegistrarPantallasBackroom() {
    static bool registradas = false;
    if (registradas)
        return;
    registradas = true;
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaArqueoCaja"), [] { return new TFrmPsEntradaArqueoCaja; });
}
