#pragma once
// The two fixed lists of tables a till copies between the store database and
// its station file: the catalog tables, copied from the store into the
// station at login and in the data update, and the movement tables, sent
// from the station to the store when the shift closes. The copying loops
// walk them in order and show each table's caption; the emptying of a
// station's catalog (BorrarTablasTransferencia) walks the catalog list too.
// A third list, the sale tables of one document, has no captions.
// Indexes count from 1, as the loops address them.
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The 37 catalog tables, in order (element i - 1 is index i).
const QStringList& TablasCatalogo();
// The 18 movement tables, in order.
const QStringList& TablasMovimiento();
// The six sale tables of one document, in the order the per-sale copy walks
// them (MOVIMIENTOM first, MOVIMIENTOD last); shift closing leaves out
// exactly these when the store controls its stock.
const QStringList& TablasVenta();

// Sets titulo to the caption of the catalog table at indice; an index
// without a caption (or outside 1 to 37) leaves titulo as it was, so a loop
// keeps showing the last caption it had.
void NombreTablaCatalogo(qint16 indice, QString& titulo);
// The same for the movement list (1 to 18).
void NombreTablaMovimiento(qint16 indice, QString& titulo);
