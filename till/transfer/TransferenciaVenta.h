#pragma once
// The per-sale copy: right after the save writes a document (sale, return or
// debit note) into the station file, the document's rows of the six sale
// tables (TablasVenta) reach the store database, so that the store's stock,
// moved by the insert trigger of RESUMEND, is current.
//
// The copy runs inside the save's transaction over both databases and is
// committed with the document or not at all: a store that lacks a saved sale
// would lack it for good, since shift closing leaves these tables out when
// the store controls its stock. An external data source would open its own
// connection and could not see the rows the save has not committed yet, so
// the rows are read through the station side of that transaction and
// written through the store side (a few rows per sale).
#include "platform/Firebird.h"
#include "till/core/UntPsEstFunciones.h"

#include <QChar>
#include <QString>

class TSentenciasPreparadas;

// Whether the save copies the document now: the store controls its stock
// (ALMACEN.CONTROL_EXISTENCIA "S"), the till is networked (registry Tipo
// 'C') and it is in no e-invoicing test mode (CAJA.PRUEBAS_FE and
// PRUEBAS_FEE not "S"). Otherwise shift closing sends the day.
bool CopiarVentaAlGuardar(const QString& controlExistencia, QChar tipoCaja, const QString& pruebasFE,
                          const QString& pruebasFEE);

// Copies the rows of tabla (one of TablasVenta) whose NUMERO_FACTURA is
// numeroFactura from origen (the station file) into destino (the store
// database), both inside tr. The per-sale column lists
// (ColumnasTransferenciaVenta); every null number becomes 0 (TARIFA_IVA
// included), a null date 17 November 1858 12:00:00, a null text ''. modo "R"
// (RESUMEND) gives the rows of negative CANTIDAD one "EC  " number and those
// of positive CANTIDAD one "SC  " number in DOCUMENTO, from
// RETORNA_CONSECUTIVO of destino; a row of 0 keeps DOCUMENTO empty. Any other
// mode inserts. Raises ErrorTransferencia ("Error transfiriendo datos desde
// la caja:" and the engine's text) when a row fails; tr stays active and the
// caller rolls it back. sentencias: statements kept across sales (used when
// they run in tr).
void TransferirTablaDesdeCaja(fb::Database& origen, fb::Database& destino, const QString& tabla,
                              const QString& numeroFactura, const QString& modo, fb::Transaction& tr,
                              TSentenciasPreparadas* sentencias = nullptr);

// The save's sequence: the six tables in order, RESUMEND in mode "R", the
// others "I". At the first failure the walk ends and the user is told once
// through avisar: a table's failure as its own text (an error), anything
// else as "Error inesperado transfiriendo datos al Administrador.
// Descripción del error: (" + text + ")" (information). True when every
// table was copied; false tells the save to roll back tr, so the station and
// the store keep the document together or not at all.
bool TransferirVentaDesdeCaja(fb::Database& origen, fb::Database& destino, const QString& numeroFactura,
                              fb::Transaction& tr, const TAvisar& avisar, TSentenciasPreparadas* sentencias = nullptr);
