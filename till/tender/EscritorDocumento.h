#pragma once
// The document writer: one in-memory set of a till document into rows of
// the sale tables. Kind 'M' the header (CdsMaestro) into MOVIMIENTOM, with
// its side rows: the customer-notebook debit of a credit sale ("Llevado a
// credito"), the notebook payment made with the sale (GrabarAbonoCuaderno,
// "Abono en factura de venta " + number, timed a moment after the debit),
// the back-link of a return to its invoice (DOC_RELACION) and, for the
// partial return of an earlier day's invoice, its "DEV-PARCIAL" mark there;
// 'T' the lines (CdsDetalle) into MOVIMIENTOD, with the DEV_PARCIAL marks
// of that earlier day; 'K' the kit components (CdsKit) into MOVIMIENTO_KIT;
// 'R' the payments into MOVIMIENTO_MODPAGOS (the detail rows of
// CdsModalidadPago when the store keeps them, else one row a means of the
// header), the change taken off the cash first; 'B' the VAT bases (CdsBases)
// into MOVIMIENTO_BASES, one row a rate, which returns and reprints read.
// Any other letter writes nothing.
//
// The writer never commits: the rows belong to the caller's transaction, so
// a document is stored whole or not at all (the save holds one transaction
// over the station file and the store for all of it). The earlier day's
// file is a third database: its marks wait in TDiaOrigen, which the caller
// commits after the document and rolls back otherwise.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>

class TCapturaVenta;
struct TContextoCaja;

// Statements kept prepared for as long as the object lives, all run in the
// one transaction it was given (which may be started and ended many
// times): the save keeps one beside the capture, so each of its statements
// is prepared once per connection and only bound again for every sale. A
// database that closes frees them; the next run prepares them again.
class TSentenciasPreparadas {
public:
    explicit TSentenciasPreparadas(fb::Transaction& tr) : tr_(tr) {}
    TSentenciasPreparadas(const TSentenciasPreparadas&) = delete;
    TSentenciasPreparadas& operator=(const TSentenciasPreparadas&) = delete;
    fb::Transaction& Transaccion() const { return tr_; }
    // The statement of sql on db, its cursor closed.
    fb::Query& Sentencia(fb::Database& db, const QString& sql);

private:
    fb::Transaction& tr_;
    std::map<std::pair<const fb::Database*, QString>, std::unique_ptr<fb::Query>> sentencias_;
};

// The statement of sql on db in tr: the kept one of sentencias when they run
// in tr, else a new one held by propia.
fb::Query& SentenciaEn(TSentenciasPreparadas* sentencias, fb::Database& db, fb::Transaction& tr, const QString& sql,
                       std::unique_ptr<fb::Query>& propia);

// The partial return of an invoice that lies in an earlier day's station
// file (set by the return screens): its day as ddmmyy, number and kind.
struct TDevolucionOtroDia {
    bool Activa = false;
    QString Dia;
    QString Factura;
    qint32 TipoFactura = 0;
};
// The capture's return under way as the writer needs it: active for a
// partial return whose invoice's day is not today.
TDevolucionOtroDia DevolucionOtroDia(const TCapturaVenta& captura);

// The earlier day's station file <Caja><ddmmyy>.PJQ of the till's database
// folder, opened by the first kind that marks it, with its own transaction.
class TDiaOrigen {
public:
    explicit TDiaOrigen(TContextoCaja& contexto);
    ~TDiaOrigen();  // rolls back what was not confirmed
    TDiaOrigen(const TDiaOrigen&) = delete;
    TDiaOrigen& operator=(const TDiaOrigen&) = delete;
    // Opens the file (once); raises fb::Error when it cannot be opened.
    void Abrir(const QString& dia);
    bool Abierto() const;
    fb::Database& Base();
    fb::Transaction& Transaccion();
    // Commits the marks (nothing when none was made).
    void Confirmar();

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

// Where the writer writes: the database and the transaction (the held
// documents give the station file or the store with its transaction, the
// save its transaction over both databases and the station file).
// OtroDia/DiaOrigen: the partial return of an earlier day (none when null;
// an active one needs its file). Sentencias: statements kept across
// documents, used when they run in Transaccion.
struct TDestinoMovimiento {
    fb::Database* Base = nullptr;
    fb::Transaction* Transaccion = nullptr;
    const TDevolucionOtroDia* OtroDia = nullptr;
    TDiaOrigen* DiaOrigen = nullptr;
    TSentenciasPreparadas* Sentencias = nullptr;
};

// Writes conjunto as clase says (see above) under the store almacen and
// number numero. pagos: the payment-detail set, for 'R' only. detallado
// ('R'): the store keeps payment details (ALMACEN.DATOS_MODALIDAD_PAGO "S").
// tipoDocumento: the header's TIPO_FACTURA, for 'B'. error is emptied at
// the start and holds the failure's message when the writing stopped; rows
// already written are then left for the caller to roll back. Kind 'R' puts
// the header's MODALIDAD1 back as tendered before it returns.
void GrabarMovimiento(QChar clase, datos::TDataSet& conjunto, datos::TDataSet* pagos, qint32 almacen,
                      const QString& numero, bool detallado, qint16 tipoDocumento, QString& error,
                      const TDestinoMovimiento& destino);

// The station's per-day summary of the document numero just written (it
// travels to the store, whose triggers post the stock): one RESUMEND row a
// product or service line of MOVIMIENTOD and one RESUMEND_KIT row a kit
// component of MOVIMIENTO_KIT, with the header's date, till, shift, user,
// customer and seller. Database errors are raised. sentencias: statements
// kept across documents (used when they run in tr).
void GrabarResumenVenta(fb::Database& estacion, fb::Transaction& tr, const QString& numero,
                        TSentenciasPreparadas* sentencias = nullptr);
