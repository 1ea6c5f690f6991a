#pragma once
// The inventory re-posting from a date, without its window
// (TFrmPsReafectacion, backoffice/inventory/UntPsReafectacion.h): the
// selection tree's rows, and the run that repairs the sign of exit lines,
// recomputes the stored balances and the running average cost of the chosen
// products (SALDOS, REAFECTACION) and brings their yearly balances up to
// date (saldos_anual). The whole run is one unit of work in the caller's
// transaction: the caller commits it, or rolls it all back on an error.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

inline const QString kMensajeReafectacionExito = QStringLiteral("El proceso de reafectación termino con exito");

// The warning of a date before the initial period (the date in the short format).
QString MensajeFechaSinInformacion(const QDate& fecha);

// The tree's rows, ordered by CODIGO: "Todos los articulos" (CODIGO "-1"),
// each classification under it, each product unit under its classification
// ("name [unit]"); columns CODIGO (the node's key), CODIGO_ARTICULO,
// SUBCODIGO, DESCRIPCION, PADRE (the parent's key), REFERENCIA,
// CODIGO_BARRAS, UNIDAD. A product's key joins its classification, code and
// subcode with "-" between them, so no two products share one.
void CargarArbolReafectacion(fb::Transaction& tr, datos::TClientDataSet& arbol);

struct TProductoReafectar {
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
};

// progreso hears each re-costed movement's number and their total, and (0,
// 0) between the other steps of a long run (a window repaints then).
using TProgresoReafectacion = std::function<void(int registro, int total)>;

// REAFECTACION from fecha in tr: one product (unProducto) or all of them
// (codigo and subcodigo 0); its rows reported to progreso. Every movement's
// running average cost is rewritten, and a cost adjustment gets its amount,
// once the last row has been read.
void EjecutarReafectacion(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha, bool unProducto,
                          const TProgresoReafectacion& progreso = {});

// The re-posting from fecha in tr, every step raising fb::Error: the "SB"
// lines stored as entries of a positive quantity turned into exits, every
// "SB" line's value recomputed; for every product given, the monthly
// balances of every month from fecha's year to the last kept year
// (ACTUALIZA_PERIODO), its re-costing, and its yearly balances. todos says
// that every product is chosen: the re-costing then walks all movements at
// once.
void Reafectar(fb::Transaction& tr, const QList<TProductoReafectar>& productos, bool todos, const QDate& fecha,
               const TProgresoReafectacion& progreso = {});
