#pragma once
// The plain routines of the catalog screens (and of the inventory, query and
// report screens): the start of a row's edit, the store's code, a date
// written into SQL text, the initial period, the next code of a table, the
// open-shift test, the negative-stock test of an inventory exit, the
// inventory columns' number masks and whether a user sees costs. None
// keeps state between calls. The widget side of the catalogs (the docked
// detail, calling a form's method by name) is in
// backoffice/core/UntComponentesQuorvi.h.
#include "common/DataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// ---- Amounts and prices typed into the editors ----------------------------------------

// The largest value a NUMERIC(15,decimales) column holds (decimales 0 to 6).
constexpr double MaximoNumerico(int decimales) {
    constexpr double kMaximos[] = {999999999999999.0, 99999999999999.9, 9999999999999.99, 999999999999.999,
                                   99999999999.9999,  9999999999.99999, 999999999.999999};
    return kMaximos[decimales];
}
// The bounds of an amount editor (%1 the column's largest value).
inline const QString kValorNegativo = QStringLiteral("El valor no puede ser negativo");
inline const QString kValorMayor = QStringLiteral("El valor no puede ser mayor que %1. Por favor revise.");
// The bounds of a price editor.
inline constexpr double kPrecioMaximo = MaximoNumerico(2);
inline const QString kPrecioNegativo = QStringLiteral("El precio no puede ser negativo");
inline const QString kPrecioMayor =
    QStringLiteral("El precio no puede ser mayor que 9,999,999,999,999.99. Por favor revise.");
// kValorMayor with the largest value of a NUMERIC(15,decimales) column.
QString MensajeValorMayor(int decimales);
// The message refusing valor for a NUMERIC(15,decimales) column: negative
// or past the column's largest value (the price's texts for a price of
// NUMERIC(15,2)); empty when it is accepted. "nan" is refused as negative.
QString RechazoImporte(double valor, int decimales, bool precio = false);

// Mode of a catalog's detail form (its Tag).
enum : int { kModoCerrado = 0, kModoCrear = 1, kModoModificar = 2, kModoDetalle = 3 };

// kModoCrear: a new row (the table's new-row rule fills its defaults and
// code); kModoModificar: the current row into edit; any other mode: nothing.
void IniciarEdicion(datos::TDataSet& tabla, int modo);

// ALMACEN.CODIGO of the store database (DMGlobal's store connection). Raises
// fb::Error.
int CodigoAlmacen();

// "'<year>-<month>-<day>'", numbers without leading zeros.
QString FechaSQL(const QDate& fecha);

// PARAMETROS_GENERALES.PERIODO_INICIAL, read in a transaction of its own.
QDate PeriodoInicial(fb::Database& db);

// VALOR(MAX(columna)) + 1 of the table, read in a transaction of its own: 1
// for an empty table. The names go into the statement as written, so they
// must be plain identifiers (plataforma::Error otherwise). The code is not
// reserved: two users may get the same one.
qint64 SiguienteCodigo(fb::Database& db, const QString& tabla, const QString& columna);

// Whether any shift of any store and till is open or suspended (a
// BITACORA_TURNOS row whose ESTADO is not 'C'; null states do not count).
bool HayTurnosAbiertos(fb::Database& db);

// Whether an exit of cantidad on fechaSalida would leave the product's stock
// below zero on that day or on any later movement day up to
// ultimoMovimiento (the highest FECHA of TRANSACCIONES_INVENTARIO), the
// later movements added day by day in date order. Reads
// in tr (the overload: DMGlobal's transaction), with four decimals.
bool PresentaExistenciasNegativas(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad,
                                  const QDate& fechaSalida, const QDate& ultimoMovimiento);
bool PresentaExistenciasNegativas(qint64 codigo, qint64 subcodigo, Moneda cantidad, const QDate& fechaSalida,
                                  const QDate& ultimoMovimiento);

// The display mask of an inventory column with n decimals (0 to 6):
// thousands separators and negatives in parentheses, ",0.00;(,0.00)" for 2,
// ",0;(,0)" for 0. Empty for any other n (the column keeps its own).
QString FormatoDecimales(int decimales);

// Whether the user sees the cost and price columns of the inventory screens:
// always user 1, otherwise unless USUARIO.MOSTRAR_COSTOS_INVENTARIO is 'N'
// (read in tr). Raises fb::Error.
bool MostrarCostosInventario(fb::Transaction& tr, int usuario);
