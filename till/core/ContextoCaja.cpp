/*
 * Holds the shift record and binds the program's global records, by reference, into the context
 * that the till's logic receives.
 */
#include "till/core/ContextoCaja.h"

#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

TTurno DatosTurno;

TContextoCaja ContextoDelPrograma() {
    Q_ASSERT(DMPrincipal != nullptr);
    return TContextoCaja{*DMPrincipal, DatosAlmacen,  DatosVenta, DatosCaja,     DatosCajero,
                         DatosTurno,   DatosRedondeo, RegRutas,   TipoNumeracion};
}
