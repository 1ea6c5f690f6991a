#pragma once
// The tills (CAJA) without their widgets (TFrmPsCartillaCajas,
// backoffice/catalogs/UntPsCartillaCajas.h): the list's prerequisites and delete guards, the
// e-invoicing modes that lock a till's test settings, the default address
// of the provider's test service, the discount ranges over the invoice
// total (DESCUENTO_TOTAL_FACTURA) and the code rule. The invoice counters'
// rules are backoffice/catalogs/Consecutivos.h; the device strings
// common/ParametrosDispositivo.h.
//
// Everything runs in the caller's transaction and raises fb::Error; values
// are bound.
#include "platform/Firebird.h"

#include <QString>

inline const QString kFaltanTurnosYUsuarios = QStringLiteral("Debe definir primero turnos y usuarios.");
inline const QString kFaltanUsuarios = QStringLiteral("Debe definir primero usuarios.");
inline const QString kFaltanTurnos = QStringLiteral("Debe definir primero turnos.");
inline const QString kCajaConMovimiento = QStringLiteral("La caja no se puede borrar ya que presenta movimiento");
inline const QString kCajaConProgramacion =
    QStringLiteral("La caja no se puede borrar por que esta asociada a la programación de turnos");
inline const QString kPruebasExcluyentes = QStringLiteral(
    "No es posible habilitar las pruebas de factura electrónica y documento equivalente al mismo tiempo");
inline const QString kDescuentoRepetido =
    QStringLiteral("Inserto valores duplicados en el campo Valor inicial. Por favor verifique.");
inline const QString kDescuentoCajaNegativo = QStringLiteral("El valor del campo no puede ser negativo");

// The installation setting of the test service's address: value
// "UrlPruebasFE" of the back office's registry key.
inline const QString kValorUrlPruebas = QStringLiteral("UrlPruebasFE");
// Its built-in default, to be set per installation.
inline const QString kUrlPruebasDefecto = QStringLiteral("https://pruebas.proveedor-fe.invalid/servicio.asmx");
QString UrlPruebasDefecto();

// The message of the missing prerequisites of the till screen (shifts and
// users other than the administrator); empty when none is missing.
QString PrerrequisitosCajas(fb::Transaction& tr);

// MOVIMIENTOM rows of the till, and CAJAXUSUARIOXTURNO rows of the till.
int MovimientosCaja(fb::Transaction& tr, int caja);
int ProgramacionesCaja(fb::Transaction& tr, int caja);

// FPA_MODO and FPA_MODO_EQUIVALENTE of the active FEL_PARAMETROS row
// (FPA_ESTADO 1); no row (or a null mode) counts as 0.
struct TModosFel {
    int Factura = 0;
    int Equivalente = 0;
};
TModosFel LeerModosFel(fb::Transaction& tr);

// The till code's editor: at most two characters, no minus sign.
bool CodigoCajaValido(const QString& texto);
