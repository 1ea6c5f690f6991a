#pragma once
// The electronic document of a stored till document as the stamping engine
// (TimbradoFE.h) reads it: the header set CdsFAMA (one row), the lines
// CdsFATR, the discounts CdsDiscount and the instalments CdsFees, built
// from the rows the save has just written (MOVIMIENTOM, MOVIMIENTOD and
// MOVIMIENTO_MODPAGOS of the station file, CARTERAD of the store), then
// stamped; and the PDF filing's identifier and log line. No widgets: the
// capture screen (CapturaFacturaElectronica.cpp) owns one
// TDocumentoElectronico over its document and shows the progress texts on
// the tender screen.
//
// Each stamping runs in transactions of its own: it reads the document and
// has the engine write its control row through a new station transaction,
// which is committed after the provider's reply (the document itself was
// committed before: a provider that stalls never holds the sale back); the
// common database's transaction is rolled back. The four sets hold data
// only while a stamping runs.
#include "common/ClientDataSet.h"
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ContextoCaja.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct TCaja;

// ---- The sets ------------------------------------------------------------------------
// Field lists (closed sets): CdsFAMA's with its calculated FECHA,
// FECHA_ORIGEN, DOC_ORIGEN, CUFE_ORIGEN, FECHA_VENCIMIENTO, FECHADOCREFER,
// CONSREFER, IDREFER and DIAS_VENCIMIENTO (from its own row and the capture
// header maestro); CdsFATR's on the engine's line fields
// (AgregarCamposLineasFE) with the calculated CUFE_ORIGEN of maestro.
void DefinirCdsFAMA(datos::TClientDataSet& ds, const datos::TDataSet& maestro);
void DefinirCdsFATR(datos::TClientDataSet& ds, const datos::TDataSet& maestro);
void DefinirCdsDiscount(datos::TClientDataSet& ds);
void DefinirCdsFees(datos::TClientDataSet& ds);

// The payment-means code of the header: a credit sale ("2") takes the
// store's code of means 6; a cash sale ("1") the code of its first payment
// row's means when it is 1 to 5, 7 or 8, else the code of means 1.
QString CondicionPago(const QString& modalidadPago, qint32 formaPago, const TAlmacen& almacen);
// The DIAN standard an invoice is sent with: "01" for none, "06" for "03".
QString EstandarDianFactura(const QString& estandar);
// The group of the QR builders: 1 for "01", "06", "04", "02"; 2 for "20",
// "07", "08", "94"; otherwise actual.
qint16 GrupoDocumentoDian(const QString& estandar, qint16 actual);
// The identifier a credit note is sent under: in test mode its number as it
// is; otherwise the definition's prefix and the number from its eighth
// character on without leading zeros ("DEV-03-00000015" gives prefix+"15").
QString IdentificadorNota(const QString& numero, const QString& prefijo, bool pruebas);
// The identifier of the credit note numero as sent: IdentificadorNota with
// the prefix of the active definition (the document type and module of the
// sale record venta, class 0) read through estacion, in the test mode of
// till caja as it is.
QString DocumentoNotaCredito(const QString& numero, const TCaja& caja, const TDatosVenta& venta,
                             fb::Transaction& estacion);
// The identifier a PDF is filed under: the first four characters without
// trailing blanks, then characters 5 to 44.
QString IdentificadorRadicacion(const QString& documento);
// "<documento> yyyy/mm/dd hh:mm:ss Respuesta: <respuesta>".
QString LineaRegistroRadicacion(const QString& documento, const QDateTime& cuando, const QString& respuesta);
// Appends the line to <programa>/tmp/QvSendDocs.log (the folder made when
// missing, an unreadable log taken as empty). Raises plataforma::Error when
// the log cannot be written.
void AgregarRegistroRadicacion(const QString& programa, const QString& linea);
// Files the PDF of a stamped document with the provider (RadicarPdf) under
// IdentificadorRadicacion(documento), the common database's transaction
// comun rolled back after it, then deletes the PDF and appends the log line with
// the answer to <programa>/tmp/QvSendDocs.log. The filing never raises a
// provider's failure (it is the logged answer); database errors and a log
// that cannot be written reach the caller.
void RadicarYRegistrar(const QString& documento, qint32 dia, const QString& estandarDian, const QString& pdf,
                       fb::Transaction& estacion, fb::Transaction& comun, qint32 caja, const QString& programa);
// The store's tax identification as the login shows it: IDENTIFICACION,
// " - " and VERIFICACION, or IDENTIFICACION alone.
QString IdentificacionEmisor(const TAlmacen& almacen);

// The day number (14-period calendar) of a date field; 0 when null.
qint32 DiaDe(const datos::TDataSet& ds, const QString& campo);

// What the resend of a stored document (the unsent e-documents,
// DocumentosSinEnviar.h) takes from the document's own row instead of the
// capture's settings. The related invoice of a note is the capture header's
// DOC_ORIGEN, FECHA_ORIGEN and CUFE_ORIGEN, as for a note being saved.
struct TOrigenReenvio {
    QString TipoDocumento;  // PREFIJO_FE, the definition's document type
    qint16 Modulo = 0;      // MODULO_FE
    qint16 Clase = 0;       // CLASE_FE
    QString NombreNota;     // a note's e-document name (NombreDocumentoNota)
    qint16 Contingencia = 0;
    // The POS data of the document's own till and cashier.
    const datos::TDataSet* DatosCaja = nullptr;
};

class TDocumentoElectronico {
public:
    // The document of captura with the till's records and databases of
    // contexto (its references must outlive the object).
    TDocumentoElectronico(TCapturaVenta& captura, const TContextoCaja& contexto);

    datos::TClientDataSet CdsFAMA, CdsFATR, CdsDiscount, CdsFees;
    plataforma::DocumentoXml XMLSend;

    // The tender screen's LbResultado: shown with the text, hidden and given
    // its caption back with an empty text. May be empty.
    std::function<void(const QString& texto)> Progreso;

    // Builds the four sets of the stored document of the capture header
    // (NUMERO_FACTURA, TIPO_FACTURA), reading the station file through
    // estacion and the store through tienda. The invoice's fill sets the
    // context's Venta.EstandarDian and the header's ESTANDARDIAN; the note's
    // sets Venta.DocumentoElectronico too.
    void LlenarFactura(fb::Transaction& estacion, fb::Transaction& tienda);
    void LlenarNotaCredito(fb::Transaction& estacion, fb::Transaction& tienda);
    void LlenarNotaDebito(fb::Transaction& estacion);

    // Fills, stamps and closes the sets: false when the engine reported an
    // error (shown with MensajeDlg), true otherwise (a notice shown as a
    // warning). Database errors reach the caller, the progress text hidden.
    // escribir, when given, runs after a stamping without error in the
    // station transaction that holds the engine's control row, before it is
    // committed: the stamp's results and the approval are stored together
    // or not at all (then the document stays unapproved and is sent again).
    using TEscritura = std::function<void(fb::Transaction& estacion)>;
    bool ProcesarFactura(const TEscritura& escribir = {});
    bool ProcesarNotaCredito(const TEscritura& escribir = {});
    bool ProcesarNotaDebito(const TEscritura& escribir = {});

    void CerrarConjuntos();

    // A resend's fill of the four sets from the day file dia and the store
    // tienda: the definition of origen; a note's CONDICION_PAGO "10" when
    // its first payment is not on means 1 to 5, 7 or 8; the instalments'
    // days counted whenever there are instalment rows; ESTANDARDIAN of the
    // capture header set for notes too. EstandarDefinicion holds the
    // definition's standard before the defaults.
    void LlenarReenvio(bool nota, const TOrigenReenvio& origen, fb::Transaction& dia, fb::Transaction& tienda);
    QString EstandarDefinicion;
    // One more send of a stored, unapproved document, once: filled
    // (LlenarReenvio), built and finished, sent, the reply read and its
    // returned file kept, and the document's control row in dia updated
    // (never inserted; committed with dia's next commit). True when the
    // provider approved it. Failures are shown with MensajeDlg; database
    // errors outside the build and the call reach the caller. The sets are
    // closed and the common database's transaction rolled back in every case.
    bool Reenviar(bool nota, const TOrigenReenvio& origen, fb::Transaction& dia, fb::Transaction& tienda);

private:
    enum class Clase { Factura, NotaCredito, NotaDebito };
    void Llenar(Clase clase, fb::Transaction& estacion, fb::Transaction* tienda,
                const TOrigenReenvio* origen = nullptr);
    // The steps of Llenar, over what they all read.
    struct TLlenado;
    bool EsCredito(const TLlenado& l);
    void LeerLineasGravadas(const TLlenado& l, qint64& excluido, Moneda& consumo);
    QString FijarEstandarDian(const TLlenado& l);
    void LlenarEncabezado(const TLlenado& l, const QString& estandar, const QString& documento, bool credito,
                          bool conGravado);
    void LlenarLineas(const TLlenado& l);
    void LlenarLinea(const fb::Query& q, Clase clase, bool absoluto);
    void IdentificarConcepto(const fb::Query& q, qint64 claseLinea);
    void LlenarCuotas(const TLlenado& l);
    bool Procesar(Clase clase, const TEscritura& escribir);
    void LlenarDescuentos(fb::Database& db, fb::Transaction& estacion, const QString& numero, qint64 tipo, bool nota);
    void Avisar(const QString& texto) {
        if (Progreso)
            Progreso(texto);
    }
    TCapturaVenta& captura_;
    TContextoCaja contexto_;
};
