#pragma once
// The receipt numbers of the payment screens: the LISTA_DOCUMENTOS counters
// of cash receipts ("RC": instalment collections, layaway advances, customer
// notebook payments) and supplier vouchers ("CE"). The counter holds the
// next number to use, zero-padded to eight digits, for every screen that
// shares it. A number is taken and the counter advanced in the transaction
// that writes the receipt, so a receipt that is not written leaves the
// counter as it was, and two screens taking a number at the same moment
// never get the same one. Database errors reach the caller.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QList>

#include <QString>
#include <QtGlobal>

#include <functional>

inline const QString kTipoReciboCaja = QStringLiteral("RC");
inline const QString kTipoComprobanteEgreso = QStringLiteral("CE");

// A receipt number: the type left-justified and padded with blanks to four
// characters, then the number zero-padded to eight digits ("RC  00000012").
QString NumeroRecibo(const QString& tipo, qint64 numero);

// The numbering row of a document kind (TIPO_DOCUMENTO): the first by TIPO.
struct TConsecutivoDocumento {
    bool Existe = false;
    QString Tipo;         // TIPO as stored (may be blank)
    QString Consecutivo;  // CONSECUTIVO as stored
    qint32 Formato = 0;   // FORMATO_IMPRESION, 0 when empty
    // The number the counter stands at: CONSECUTIVO read as a number, 1 when
    // it is empty or 0.
    qint64 Siguiente() const;
};
TConsecutivoDocumento LeerConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr);

// Inserts the missing "RC" ("RECIBO DE CAJA") or "CE" ("COMPROBANTE DE
// EGRESO") row, TIPO the document kind, counter 1, automatic; returns it.
TConsecutivoDocumento CrearConsecutivoRecibo(const QString& tipoDocumento, fb::Transaction& tr);

// Whether a receipt number is already recorded somewhere.
using TReciboUsado = std::function<bool(const QString& recibo)>;

// Locks the document kind's counter row in tr (a conflict with another
// transaction is retried) and returns it as it stands then; Existe false,
// and nothing locked, when the kind has no row. Saves that number receipts
// by hand hold it so that they and the counter's takers go one at a time.
TConsecutivoDocumento BloquearConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr);

// Takes the next number of the document kind's counter in tr: the counter
// row is locked by an update (a conflict with another transaction is
// retried), numbers that usado says are taken are skipped, and the counter
// is left at the number after the one returned, on every row of the kind.
// Returns the whole receipt number with the row's TIPO (blank TIPO: the
// kind); empty, with nothing changed, when the kind has no row.
QString TomarConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr, const TReciboUsado& usado = {});
// The same for the receipts numbered by the counter alone (layaway
// advances): the number zero-padded to eight digits, without the type;
// empty when the kind has no row.
QString TomarNumeroDocumento(const QString& tipoDocumento, fb::Transaction& tr);

// After a receipt numbered by hand was written with number usado: the
// counter of the rows of that TIPO goes to usado + 1, never backwards.
void AvanzarConsecutivoDocumento(const QString& tipo, qint64 usado, fb::Transaction& tr);

// Receipt already recorded in CARTERAP (collections) or CUADERNO_CLIENTES
// (notebook payments) of the transaction's database db.
bool ReciboClienteUsado(fb::Database& db, fb::Transaction& tr, const QString& recibo);

// One transaction over primera and, when given and another database,
// segunda: grabar writes in it; committed (in both, with the two phases)
// when it returns true, rolled back when false or when it raises.
void GrabarEnTransaccion(fb::Database& primera, fb::Database* segunda,
                         const std::function<bool(fb::Transaction&)>& grabar);

// ---- Printing a receipt ---------------------------------------------------------
// The print sets of a receipt from the variables of layout formato
// (FORMAS.VALOR11, highest first): a text field named by its number for
// each variable of maestro in dsMaestro and of detalle in dsDetalle (when
// given), as wide as VARIABLES.TAM (40 without a row). Each set with fields
// is opened. False when the layout has none of them (or formato is 0).
bool PrepararImpresionRecibo(qint32 formato, const QList<qint32>& maestro, datos::TClientDataSet& dsMaestro,
                             const QList<qint32>& detalle, datos::TClientDataSet* dsDetalle, fb::Transaction& tr);
// The field of the variable takes valor (nothing when the set lacks it).
void PonerVariable(datos::TDataSet& ds, qint32 variable, const QString& valor);
// The store's and the party's variables every receipt prints: 7 store
// name, 8 NIT, 9 city, 10 phones, 11 address, 14 identification, 15 name.
void PonerEncabezadoRecibo(datos::TDataSet& ds, const QString& almacen, const QString& nit, const QString& ciudad,
                           const QString& telefonos, const QString& direccion, const QString& identificacion,
                           const QString& nombre);
// An amount as the receipts print it: plain text of the number.
QString TextoImporteRecibo(Moneda valor);
