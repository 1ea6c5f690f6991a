#pragma once
// The numbers the till gives its own documents: POS invoices (a counter of
// the till in CAJA.CONSECUTIVO_FACTURA or of the store in
// ALMACEN.CONSECUTIVO_FACTURA, by the numbering kind 'C' or 'A'; a counter holds
// the next number), returns ("DEV-") and adjustment notes ("NAE-"), each the
// till's code in two digits, "-" and eight digits. A number another till
// takes is held by a row of the store's CONSECUTIVO table, whose key decides
// which till keeps it. The routines given a data module run station
// statements on its IBSql and IBTranEstacion, store statements on IBSqlAdm
// and IBTranAdmin (no wait; an offline till's transfer file stands in for the
// store), each started here when not active and ended when started here; the
// till's code, store code and whether it is networked come from the install
// settings rutas they are given. Database errors reach the caller, except in
// ActualizarConsecutivoFactura.
#include "platform/Firebird.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

class TDMPrincipal;
struct TRegRutas;

// The databases and transactions of a document's save: the station file and
// the store database (an offline till's transfer file), in one transaction
// over both (the save) or each in its own (the data module's pair). The
// routines that take it run their statements there and commit nothing.
struct TBasesDocumento {
    fb::Database& Estacion;
    fb::Transaction& TrEstacion;
    fb::Database& Tienda;
    fb::Transaction& TrTienda;
};

// The till's invoice counter in the station file; when empty, the store's
// (of store almacen). Empty when neither has one.
QString LeerConsecutivoFactura(TDMPrincipal& dm, qint32 almacen);

// The first number from numero on that no saved invoice of the station file
// uses and, on a networked till, none of the store's invoices or
// reservations either (the store is never asked on an offline till).
QString NumeroFacturaLibre(TDMPrincipal& dm, const TRegRutas& rutas, const QString& numero);
// The same in the save's transaction.
QString NumeroFacturaLibre(const TBasesDocumento& bases, const TRegRutas& rutas, const QString& numero);

// A station MOVIMIENTOM row has the number, read in estacion (started here
// and ended again when it was not active).
bool ExisteFacturaEstacion(fb::Transaction& estacion, const QString& numero);
// A store MOVIMIENTOM row or CONSECUTIVO reservation has the number, read in
// tienda (started here and ended again when it was not active).
bool ExisteFacturaAlmacen(fb::Transaction& tienda, const QString& numero);

// Reserves numero for till caja, the cashier and the shift in the store's
// CONSECUTIVO and commits retaining the store transaction. A number already
// reserved, also by a till whose reservation is not yet committed, is left
// as it is: one row, no error.
void RegistrarConsecutivo(TDMPrincipal& dm, qint32 caja, const QString& numero, qint32 cajero, qint32 turno);
// The same insert as a reservation that may be refused: true when this call
// reserved numero, false when another reservation holds it (the save then
// moves on to the next number).
bool ReservarConsecutivo(TDMPrincipal& dm, qint32 caja, const QString& numero, qint32 cajero, qint32 turno);
// The insert alone, in tr (not committed), for till caja: a reservation held
// by another transaction refuses it at once or, when tr waits, once that one
// commits.
bool ReservarConsecutivo(fb::Database& tienda, fb::Transaction& tr, qint32 caja, const QString& numero, qint32 cajero,
                         qint32 turno);

// After a POS invoice numbered without parts was saved as numero: the
// counter of its numbering (tipoNumeracion) advanced past it (the till's in both databases,
// or the store's), the number reserved (a networked till, or store-wide
// numbering) or kept as the registry's "Consecutivo" (an offline till).
// Returns the error text, empty when all went well: "Error al actualizar
// consecutivo de factura", after rolling back the transactions it started.
// An empty number changes nothing.
QString ActualizarConsecutivoFactura(TDMPrincipal& dm, QChar tipoNumeracion, const TRegRutas& rutas,
                                     const QString& numero, qint32 turno, qint32 cajero);
// Its statements alone, in the save's transaction (no registry write, which
// the save makes after its commit), by tipoNumeracion ('C' the till's
// counter, 'A' the store's) for the till and store of rutas; database errors
// are raised.
void AvanzarConsecutivoFactura(const TBasesDocumento& bases, QChar tipoNumeracion, const TRegRutas& rutas,
                               const QString& numero, qint32 turno, qint32 cajero);

// "DEV-" / "NAE-" + the till's code in two digits + "-" + n in eight.
QString NumeroNotaCaja(const QString& prefijo, qint32 caja, qint64 n);

// The next return number of till caja: one past the station's
// CONSECUTIVO_DEVOLUCION or the registry's "Devolucion", whichever is
// higher, then past every number saved in the station (and, networked, in
// the store); stored at once in both CAJA rows and the registry. Empty when
// the station has no CAJA row.
QString SiguienteNumeroDevolucion(TDMPrincipal& dm, const TRegRutas& rutas, qint32 caja);
// The same from CONSECUTIVO_NOTA_AJUSTE, without the registry.
QString SiguienteNumeroNotaAjuste(TDMPrincipal& dm, const TRegRutas& rutas, qint32 caja);

// The start of an offline till: the station's CONSECUTIVO_FACTURA raised
// past the registry's "Consecutivo" (the last invoice number saved) and its
// NUMERO_DOCUMENTO up to the registry's "Recibo", when the registry is ahead
// (compared by their numbers, CompararCodigos; each keeps its own prefix);
// the station transaction is committed.
void ReconciliarConsecutivos(TDMPrincipal& dm);
