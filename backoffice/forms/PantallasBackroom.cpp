// The back office's screens the dispatcher can make. Each screen's own issue
// adds its line here, e.g.
//     RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
#include "backoffice/forms/DespachoPantallas.h"
#include "backoffice/forms/UntPsInicio.h"
#include "printing/UntEditorFormas.h"
#include "backoffice/forms/UntPsCartillaServicios.h"
#include "backoffice/forms/UntPsCartillaUnidades.h"
#include "backoffice/forms/UntPsCartillaClasificacion.h"
#include "backoffice/forms/UntPsEstructuraClasificacion.h"
#include "backoffice/forms/UntPsCartillaTurnos.h"
#include "backoffice/forms/UntPsProgramacionTurnos.h"
#include "backoffice/forms/UntPsEntradaArqueoCaja.h"
#include "backoffice/forms/UntPsCartillaUsuarios.h"
#include "backoffice/forms/UntPsCartillaAlmacenes.h"
#include "backoffice/forms/UntPsCartillaClientes.h"
#include "backoffice/forms/UntPsCartillaProveedores.h"
#include "backoffice/forms/UntPsCartillaEntidades.h"
#include "backoffice/forms/UntPsCartillaProductos.h"
#include "backoffice/forms/UntPsConfiguraTeclas.h"
#include "backoffice/forms/UntPsReglasDescuento.h"
#include "backoffice/forms/UntCreaFormatoVariables.h"
#include "backoffice/forms/UntPsConfiguracionPantalla.h"
#include "backoffice/forms/UntPsCartillaCajas.h"
#include "backoffice/forms/UntPsCartillaDocumentos.h"
#include "backoffice/forms/UntPsCartillaDirectorio.h"
#include "backoffice/forms/UntPsMantenimientoPrecios.h"
#include "backoffice/forms/UntPsCartillaPromociones.h"
#include "backoffice/reports/UntPsReportes.h"

// Pairs each screen's class name with a factory that makes it. No screen is built here: a lambda
// runs its constructor when it is called, so registering costs little and needs no screen's data
// to be ready. The name is plain text that the compiler does not check against the class, so
// renaming a class means changing its string too.
void RegistrarPantallasBackroom() {
    // The flag lives as long as the program, so a second call returns without registering the
    // names again. It is a plain bool with no lock, which expects the calls to come from one
    // thread.
    static bool registradas = false;
    if (registradas)
        return;
    // Set before the registrations, so a call that arrives while they are still running also
    // returns at once.
    registradas = true;
    // The menu maximised the main window for the layout designer; it goes
    // back to its normal size when the designer closes.
    RegistrarPantalla(QStringLiteral("TFrmEditorFormas"), [] {
        // This factory needs a named pointer, unlike the one-line ones below, because the signal
        // has to be connected before the designer is handed over.
        auto* f = new TFrmEditorFormas;
        // The connection belongs to the designer and goes when the designer is destroyed. The
        // frame is not captured: the global is read when Cerrado arrives, and a null one is
        // skipped.
        QObject::connect(f, &TFrmEditorFormas::Cerrado, [] {
            if (FrmPsInicio)
                FrmPsInicio->showNormal();
        });
        return f;
    });
    // From here on, each factory returns a new object by raw pointer and keeps no copy of it. Two
    // calls give two separate screens, and their lifetime is not managed here.
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaServicios"), [] { return new TFrmPsCartillaServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUnidades"), [] { return new TFrmPsCartillaUnidades; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaClasificacion"), [] { return new TFrmPsCartillaClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsEstructuraClasificacion"), [] { return new TFrmPsEstructuraClasificacion; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaTurnos"), [] { return new TFrmPsCartillaTurnos; });
    RegistrarPantalla(QStringLiteral("TFrmPsProgramacionTurnos"), [] { return new TFrmPsProgramacionTurnos; });
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaArqueoCaja"), [] { return new TFrmPsEntradaArqueoCaja; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUsuarios"), [] { return new TFrmPsCartillaUsuarios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaAlmacenes"), [] { return new TFrmPsCartillaAlmacenes; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaClientes"), [] { return new TFrmPsCartillaClientes; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaProveedores"), [] { return new TFrmPsCartillaProveedores; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaEntidades"), [] { return new TFrmPsCartillaEntidades; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaProductos"), [] { return new TFrmPsCartillaProductos; });
    RegistrarPantalla(QStringLiteral("TFrmPsConfiguraTeclas"), [] { return new TFrmPsConfiguraTeclas; });
    RegistrarPantalla(QStringLiteral("TFrmPsReglasDescuento"), [] { return new TFrmPsReglasDescuento; });
    RegistrarPantalla(QStringLiteral("TFrmCreaFormatoVariables"), [] { return new TFrmCreaFormatoVariables; });
    // The registered name carries "Entrada", as the class does, while the header it comes from is
    // named without it.
    RegistrarPantalla(QStringLiteral("TFrmPsEntradaConfiguracionPantalla"),
                      [] { return new TFrmPsEntradaConfiguracionPantalla; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaCajas"), [] { return new TFrmPsCartillaCajas; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaDocumentos"), [] { return new TFrmPsCartillaDocumentos; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaDirectorio"), [] { return new TFrmPsCartillaDirectorio; });
    // Prices have two entries, one class for articles and one for services, so each can be asked
    // for by its own name.
    RegistrarPantalla(QStringLiteral("TFrmPsMantenimientoPrecioArticulos"),
                      [] { return new TFrmPsMantenimientoPrecioArticulos; });
    RegistrarPantalla(QStringLiteral("TFrmPsMantenimientoPrecioServicios"),
                      [] { return new TFrmPsMantenimientoPrecioServicios; });
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaPromociones"), [] { return new TFrmPsCartillaPromociones; });
    RegistrarPantalla(QStringLiteral("TFrmPsReportes"), [] { return new TFrmPsReportes; });
}
