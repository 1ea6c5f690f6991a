#pragma once
// The documents of a chosen day at the till, without widgets: the station
// file of that day opened on a connection of the screen's own (TBaseFecha),
// brought up to date before it is read, and a saved document of it loaded
// back into the sale-capture sets in the form the capture screen prints and
// files it. The reprint of a date (TFrmPsEstImpresion), the PDF filing
// (TFrmPsEstRadicarPdf), the unsent e-documents and the e-invoicing repair
// utilities each own one TBaseFecha with the options of their screen.
//
// Opening a day's file as the administrator account: the file is granted to
// the account (before its change level is read: the account needs the
// rights to read and update it) and given the e-invoicing tables only when
// its own system tables show it lacks them, and a failure of either is
// shown, never hidden. Database errors of the connection, the change levels and the
// update reach the caller (the platform's error box shows them).
#include "common/ClientDataSet.h"
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"
#include "till/core/CapturaVenta.h"

#include <QDate>
#include <QString>

#include <functional>

// ---- Names and texts of a day file ---------------------------------------------------------------

// <caja><dd><mm><yy>.PJQ, the station file of that day ("01070324.PJQ" for
// till 01 on 7 March 2024). Raises plataforma::Error for a till code that is
// not digits.
QString NombreArchivoDia(const QString& caja, const QDate& fecha);
// The e-invoicing test file every till works on in test mode.
inline const QString kArchivoPruebasFE = QStringLiteral("PRUEBASFE.PJQ");
// "dd/mmm/yyyy" with the suite's fixed Spanish month names in lower case
// ("07/mar/2024"), whatever the machine's locale.
QString TextoFechaArchivo(const QDate& fecha);
// The status-bar text of a day without its file.
QString MensajeArchivoFaltante(const QDate& fecha, const QString& archivo);
// A date after today is refused with this error, and the box goes back to
// today.
inline const QString kMensajeFechaMayor = QStringLiteral("La fecha no puede ser mayor al dia actual");
// The date the box keeps: fecha, or hoy when fecha is after hoy (mensaje
// then holds kMensajeFechaMayor).
QDate ValidarFechaElegida(const QDate& fecha, const QDate& hoy, QString& mensaje);

// A note's e-document name: outside test mode the FDO_PREFIJO of the active
// FEL_DOCUMENTOS definition of tipoDocumento, modulo and invoice class 0,
// followed by the note's number from its eighth character on without its
// leading zeros ("DEV-01-00000005" of a definition "NC" is "NC5"); in test
// mode the number itself. Read through tr (the file the definitions are in).
QString NombreDocumentoNota(const QString& numero, const QString& tipoDocumento, qint16 modulo, bool pruebas,
                            fb::Transaction& tr);

// The kind of a saved document by its number: 2 for a return or credit note
// ("DEV") or an adjustment note ("NAE"), 1 for any other (an invoice); the
// reprint and filing screens' Tag.
int TagDocumento(const QString& numero);
// TIPO_NOTA of a note by its number: 1 "DEV", 2 "NAE", 0 otherwise.
int TipoNotaDocumento(const QString& numero);
// The DIAN standard a document is filed under: the definition's own
// (ObtenerEstandarDian), else "02" for "DEV", "94" for "NAE" and "01" for an
// invoice.
QString EstandarDianDocumento(const QString& numero, const QString& definicion);
// TIPO_FACTURA as the lists show it: "1" "Factura Electrónica POS", "2"
// "Factura Electrónica de Venta", "3" "Contingencia Factura de Venta", "4"
// "Contingencia Factura POS" by the first character; any other as stored.
QString TextoTipoFactura(const QString& tipo);

// ---- The day file of a screen ----------------------------------------------------------------

// What differs between the screens that open a day file.
struct TOpcionesBaseFecha {
    bool ArchivoPruebas = true;      // in test mode the test file, whatever the date
    bool ActualizarCambios = true;   // a file behind today's change level is updated first
    bool MarcarDiaAnterior = true;   // a past day's file name goes to ArchivoDiaAnterior
    bool Preparar = true;            // grants, e-invoicing tables, the list and the missing-file text
    bool ConfirmarAlCerrar = false;  // the file's transaction committed, not rolled back, on closing
    // The loaders' variant.
    enum class Carga { Radicacion, Reimpresion, SinEnviar } Variante = Carga::Radicacion;
    // Which documents the list holds: all of the day, or those a return
    // (invoices of standard "01", "03", "04" or without e-invoicing) or an
    // adjustment note (equivalent documents "20", "07", "08") can still take:
    // not a note, not returned whole, a line not fully returned; or the
    // e-documents sent and not approved (a control row of class 2 with
    // approval 0), each once, with the columns the resend reads, oldest first.
    enum class Lista { Documentos, Devolucion, NotaAjuste, SinEnviar } Listado = Lista::Documentos;
    // The return screens: a past day's file name goes to ArchivoDiaOrigen
    // (the save marks the returned invoice there) instead of
    // ArchivoDiaAnterior, and active definitions without a DIAN standard
    // get the one of the XML sent for their first document (older files).
    bool MarcarDiaOrigen = false;
    bool CompletarEstandares = false;

    static TOpcionesBaseFecha Radicacion();             // PDF filing
    static TOpcionesBaseFecha SinEnviar();              // unsent e-documents
    static TOpcionesBaseFecha Reimpresion();            // reprint of a date
    static TOpcionesBaseFecha Utilitarios();            // e-invoicing repair utilities
    static TOpcionesBaseFecha NotaDebito();             // debit notes to e-invoices
    static TOpcionesBaseFecha Devolucion(Lista lista);  // return or adjustment note
};

// What the last opening did (tests and the unsent screen read it).
struct TAperturaFecha {
    bool Existe = false;       // the file was there (or the test file was used)
    bool Actualizado = false;  // the change update ran
    bool PermisosOtorgados = false;
    bool TablasCreadas = false;
    bool DiaAnterior = false;       // a past day's file: ArchivoDiaAnterior (or ArchivoDiaOrigen) names it
    int EstandaresCompletados = 0;  // definitions given their DIAN standard
    QString Archivo;                // the file's name, without folder
};

// The columns of the documents list over MOVIMIENTOM of a day file, with the
// customer, shift, cashier and till; soloElectronicos keeps the documents
// with an e-invoice prefix. clienteConSaldoBono: the file's CLIENTE has
// SALDO_BONO (a station file's has not; it reads 0 then). lista narrows it
// to what a return or an adjustment note can take; condicion, when given, is
// one more condition on M (the rows every alias names).
QString ConsultaDocumentosDia(bool soloElectronicos, bool clienteConSaldoBono,
                              TOpcionesBaseFecha::Lista lista = TOpcionesBaseFecha::Lista::Documentos,
                              const QString& condicion = {});

class TBaseFecha {
public:
    explicit TBaseFecha(const TOpcionesBaseFecha& opciones);
    ~TBaseFecha();
    TBaseFecha(const TBaseFecha&) = delete;
    TBaseFecha& operator=(const TBaseFecha&) = delete;

    const TOpcionesBaseFecha& Opciones() const { return opciones_; }

    fb::Database IBDatabase;
    fb::Transaction IBTransaction{IBDatabase};
    // The screen's documents of the day (the list query), with the tick
    // MARCA ("S", "N" or empty) and the calculated names nombrecompleto and
    // CAJERO; closed while no file is open.
    datos::TClientDataSet CdsFacturas;
    // Keeps only the documents with an e-invoice prefix (the filing screen).
    bool SoloElectronicos = false;
    // One more condition of the list (ConsultaDocumentosDia), empty for none.
    QString CondicionLista;

    // The settings of the till the opening needs (the data module's by
    // default: RegRutas, the test switches, today's station file).
    QString Caja, CarpetaBases, Servidor, ArchivoHoy;
    bool ModoPruebas = false;
    // The database update of a file behind today's (ActualizarBaseDatos of
    // the screen, kind 'C'); tests replace it. Unset: nothing is updated.
    std::function<void(fb::Database&)> Actualizar;
    // Today's change level (the data module's station file by default).
    std::function<double()> CambioHoy;

    // Opens the file of fecha (or the test file), updates and prepares it and
    // reloads the list; captura receives ArchivoDiaAnterior when the options
    // say so. A missing file closes the list and leaves MensajeEstado set
    // (empty otherwise). Grant and table failures are shown with MensajeDlg.
    void AbrirBaseFecha(const QDate& fecha, TCapturaVenta* captura = nullptr);
    const QString& MensajeEstado() const { return mensajeEstado_; }
    const TAperturaFecha& UltimaApertura() const { return apertura_; }
    // Ends the transaction (the screen closes, or another file is opened):
    // rolled back, or committed with ConfirmarAlCerrar.
    void Cerrar();

    // ---- The reload of the current list row into the capture sets --------------
    // Tag of the calling screen (1 invoice, 2 note), the date of its date
    // box, the issuer identification the QR texts carry.
    int Tag = 0;
    QDate FechaCaja;
    QString Emisor;
    void CargarDetalle(TCapturaVenta& captura);
    void CargarMaestro(TCapturaVenta& captura);
    void CargarBases(TCapturaVenta& captura);
    // The three in their order.
    void CargarDocumento(TCapturaVenta& captura);
    // The unsent variant's own steps of CargarMaestro: PrepararReenvio in
    // place of the stamp identifiers (false stops the load, the header left
    // in edit state), CompletarReenvio after the copied e-invoicing columns.
    std::function<bool(TCapturaVenta&)> PrepararReenvio;
    std::function<void(TCapturaVenta&)> CompletarReenvio;
    // The DIAN standard the current row is filed under (its definition's in
    // the open file, EstandarDianDocumento) into the capture header's
    // ESTANDARDIAN, with TIPO_NOTA 1 for "02" and 2 for "94"; returns it.
    QString EstandarDianFila(TCapturaVenta& captura);
    // " Select <columna> from <tabla> where codigo = :codigo" on the open file,
    // as text; empty without a row. Names other than plain identifiers are
    // refused (plataforma::Error).
    QString ConsultarCampo(const QVariant& codigo, const QString& columna, const QString& tabla);

    // The XML document the stamp readers load into.
    plataforma::DocumentoXml XMLSend;

private:
    void Conectar(const QString& ruta);
    void AsegurarPermisos(const QString& ruta);
    void AsegurarTablasFE(const QString& ruta);
    void AbrirLista();
    void CompletarEstandaresDian();
    QString Fila(const char* campo) const;
    // The steps of CargarMaestro.
    void CopiarEncabezado(datos::TClientDataSet& m, const QString& numero);
    void NombrarVendedor(datos::TClientDataSet& m);
    void SumarMediosPago(datos::TClientDataSet& m, const QString& numero, qint32 tipo);
    void AjustarDevolucionYCambio(datos::TClientDataSet& m, bool nota);
    void CopiarFilasPago(TCapturaVenta& captura, const QString& numero, qint32 tipo);
    void LeerResolucion(datos::TClientDataSet& m, qint32 tipo);
    void LeerIdentificadoresFactura(datos::TClientDataSet& m, const QString& numero, const QString& cufeOrigen);
    void LeerIdentificadoresNota(datos::TClientDataSet& m, const QString& numero, qint32 tipo);
    void CopiarDatosElectronicos(datos::TClientDataSet& m, const QString& cufeOrigen);

    TOpcionesBaseFecha opciones_;
    QString mensajeEstado_;
    TAperturaFecha apertura_;
};

// ConsultarCampo on any connection (the return screens' load uses it too).
QString ConsultarCampo(fb::Database& base, const QVariant& codigo, const QString& columna, const QString& tabla);
