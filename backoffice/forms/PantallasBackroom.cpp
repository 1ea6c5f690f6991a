// The back office's screens the dispatcher can make. Each screen's own issue
// adds its line here, e.g.
//     RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
#include "backoffice/forms/DespachoPantallas.h"
#include "backoffice/forms/UntPsCartillaServicios.h"
#include "backoffice/forms/UntPsCartillaUnidades.h"

void RegistrarPantallasBackroom() {
    static bool registradas = false;
    if (registradas)
        return;
    registradas = true;
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaServicios"), [] { return new TFrmPsCartillaServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUnidades"), [] { return new TFrmPsCartillaUnidades; });
}
