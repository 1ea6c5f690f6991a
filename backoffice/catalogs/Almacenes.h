#pragma once
// The store's settings screen without its widgets (TFrmPsDetalleCartillaAlmacenes,
// backoffice/catalogs/UntPsCartillaAlmacenes.h): the accounts of each payment
// means (ALMACENXMODALIDAD_PAGO), the negative-stock test behind the stock
// control, its log row, and the self-withholding rate kept in IMPUESTOS.
// The invoice counters' rules are backoffice/catalogs/Consecutivos.h.
//
// Everything runs in the caller's transaction (the screen's), so "Cancelar"
// rolls it back with the row; errors are raised as fb::Error.
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline const QString kExistenciasNegativasControl = QStringLiteral(
    "Existen productos que presentan existencias en negativo a la fecha. Si activa este parámetro debe tener en "
    "cuenta: \r Al momento de realizar una factura el sistema no le permitira vender estos productos.");
inline const QString kMotivoControlExistencias =
    QStringLiteral("Activa control de existencias en la cartilla de almacen");
inline const QString kMaximoDecimalesCantidad = QStringLiteral("El número maximo de decimales para la cantidad es 6.");
inline const QString kMaximoDecimalesValores = QStringLiteral("El número maximo de decimales para valores es 4");
inline const QString kCampoSoloNumericos = QStringLiteral("En campo solo permite valores numericos");
inline const QString kCampoAceptaNumericos = QStringLiteral("El campo solo acepta valores numericos");

// The rounding choices of PARAMETROS_GENERALES' REDONDEO_ columns.
enum : int { kNoRedondear = 1, kRedondearAlPeso = 2, kRedondearALaDecena = 3 };

// The account rows the store lacks, one per MODALIDAD_PAGO code, with the
// accounts '0' and '0'; gives how many were inserted.
int InsertarCuentasMediosPago(fb::Transaction& tr, int almacen);
// The two accounts of one payment means of the store; a null account is
// written as an empty text, so that BorrarCuentasMediosPagoVacias drops it.
void ActualizarCuentasMedioPago(fb::Transaction& tr, int almacen, int modalidad, const QString& cuenta,
                                const QString& cuentaNiif);
// The store's rows whose CUENTA_CONTABLE is empty (a row with account 0
// stays).
void BorrarCuentasMediosPagoVacias(fb::Transaction& tr, int almacen);

// PRODUCTO_EXISTENCIAS' ENNEGATIVO: how many products end fecha below zero.
int ProductosEnNegativo(fb::Transaction& tr, const QDate& fecha);
// The BITACORA_EXISTENCIAS row of the stock control switched on: the next
// BIE_CODIGO (an empty table counts as 0), operation "A" and
// kMotivoControlExistencias.
void RegistrarControlExistencias(fb::Transaction& tr, int usuario, const QDateTime& momento);
// Moves the rate of the self-withholding tax (IMPUESTOS of IMP_TIPOIMP 4) that
// held anterior to nueva; false when no such tax exists.
bool ActualizarTarifaAutorretencion(fb::Transaction& tr, double anterior, double nueva);
