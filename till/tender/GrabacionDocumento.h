#pragma once
// The save of the open document (a sale, a return or note, a debit note) of
// the sale-capture screen: its number fixed, the payment summaries in the
// header, the header, lines, kit components, payments and VAT bases written
// into the station file (EscritorDocumento.h) with the day's summary rows,
// the copy into the store database when the store controls its stock
// (TransferenciaVenta.h), the counters advanced, a return's number
// registered, the card commissions, then the pole display's thanks and the
// print.
//
// All of it, from the first row to the counters, is one transaction over
// the station file and the store database, committed in two phases: a save
// that fails anywhere stores nothing in either database, prints nothing and
// leaves the document on screen for another try; its number is neither
// lost to another document nor used twice (the reservation is part of the
// same transaction). A till killed in the middle leaves the transaction in
// limbo, which the data module settles at the next start before anything
// else (ResolverTransaccionesEnLimbo); just before the commit the
// crash-safe copy is rewritten with the final number, so the restart drops
// a copy whose document was stored (CopiaYaGuardada) and restores any other.
//
// Store-wide numbers (POS invoices numbered by the store, sales invoices,
// the store's contingency forms) are reserved as "<number>-<kind>" in the
// store's CONSECUTIVO. A number another till holds is refused: the counter
// is moved past it and the save runs again after a short wait that grows
// with each try (EsperaReintento), at most kIntentosGrabacion times; a save
// that contends with another till for the same counter row runs again too. Past the bound it ends in the failure path with
// kMensajeSinConsecutivo.
//
// A debit note on a networked till is numbered in the save's transaction:
// its store's counter row read under a lock (LeerConsecutivoNotaDebito),
// the note stored under the number it gives then (the header and the
// tender's notice follow when it is not the one shown) and the counter
// advanced past it, so two tills never store one number; a till that
// cannot get the row within EsperaBloqueo runs again, within the same bound.
#include "till/core/CapturaVenta.h"
#include "till/core/ContextoCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/tender/NumeracionCaja.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class TDiaOrigen;
class TSentenciasPreparadas;

// The tries of a save that meets other tills at its number, and the wait
// before each new one: twice the one before, from kEsperaReintentoInicial
// ms up to kEsperaReintentoTope, taken at random between half of it and
// all of it. The waits of all the tries add up to three to six seconds.
inline constexpr int kIntentosGrabacion = 20;
inline constexpr int kEsperaReintentoInicial = 20;
inline constexpr int kEsperaReintentoTope = 400;
// The milliseconds to wait before the given new try (1 the first).
unsigned long EsperaReintento(int reintento);

inline const QString kMensajeConsecutivoUsado =
    QStringLiteral(" Consecutivo %1 ya fue utilizado. Este documento fue guardado con el n° %2");
inline const QString kMensajeErrorImpresion =
    QStringLiteral("Error al intentar imprimir la factura. Por favor verifique.");
inline const QString kMensajeSinConsecutivo =
    QStringLiteral("No fue posible reservar un consecutivo para el documento. Por favor intente de nuevo.");
// A save the database refused (%1 the engine's text); the document stays
// on screen.
inline const QString kMensajeBaseRechazo = QStringLiteral(
    "La base de datos rechazó el documento y no se guardó; sigue en pantalla para corregirlo.\r\rMotivo: %1");
inline const QString kMensajeConexionPerdida = QStringLiteral(
    "Problemas con la conexión de red.\r\rNo es posible establecer conexión con el equipo servidor.\r\rEl programa se "
    "cerrara. Por favor verifique su conexion de red.");
// The network to the server is gone (an engine error whose status holds a
// lost-connection code, fb::EsConexionPerdida): the till cannot go on.
bool ConexionPerdida(const std::exception& e);
// What the till does then: kMensajeConexionPerdida told through avisar,
// both databases closed, terminar (the end of the program) run.
void TerminarSinConexion(fb::Database& tienda, fb::Database& estacion, const TAvisar& avisar,
                         const std::function<void()>& terminar);

// The header's payment summaries: CADENA_MODALIDAD (one line a means 1 to 8
// whose amount, rounded to units, is above 0: the store's name of the means
// and ": ", or the fixed label, then the amount as ",0.00"; a carriage
// return before every line but the cash's; a reprint stops at means
// ultimoMedio) and CADENA_MODALIDAD_TARJETA
// (every credit-card row of pagos: its entity's name, ":", the amount and a
// carriage return). Each at most 250 characters.
QString CadenaModalidad(const datos::TDataSet& maestro, const TAlmacen& almacen, int ultimoMedio = 8);
QString CadenaModalidadTarjeta(const datos::TDataSet& pagos);

// One COMISION_TARJETA row for each card payment (means 2 and 3, above 0)
// of pagos whose entity has MANEJA_COMISION "S", in tr on the station file:
// the share of the sale it paid (P, percent) and the VAT it carries (I), the
// commission and the withholdings the entity keeps, the amount that reaches
// the store; every amount rounded to units. A card payment above the net
// total counts as the whole sale. Database errors are raised. sentencias:
// statements kept across sales (used when they run in tr).
void GrabarComisionTarjeta(const datos::TDataSet& maestro, const datos::TDataSet& pagos, fb::Database& estacion,
                           fb::Transaction& tr, TSentenciasPreparadas* sentencias = nullptr);

// The crash-safe copy of a document that is already stored in the station
// file (the till died after the commit, before the copy was deleted).
bool CopiaYaGuardada(TContextoCaja& contexto, const TCapturaVenta& captura);

// ---- The document's own steps (GrabacionDocumentoPasos.cpp) ------------------------------
// Each runs in the save's transaction (bases) and raises on a database error,
// which ends the save with nothing stored.

// The receivable of a credit sale: one CARTERAM row and one CARTERAD row per
// instalment of CdsCredito ("P"), in the store and the station file alike.
void GrabarCarteraCredito(const TContextoCaja& contexto, const TCapturaVenta& captura, const TBasesDocumento& bases,
                          const QString& numero);
// SERIALES of the store, one row a serial of seriales (state "F"), each
// numbered after the largest SER_CONSECUTIVO; a number another till stored
// first is refused by the key and the row takes the next one.
inline constexpr int kIntentosSerial = 50;
void GrabarSeriales(const datos::TDataSet& seriales, fb::Database& tienda, fb::Transaction& tr);
// Networked till: the quantities invoiced of the quote lines and the invoice
// of the layaway lines the document took (COTIZACIOND, SEPARACIOND).
void MarcarCotizacionesSeparaciones(const TContextoCaja& contexto, const TCapturaVenta& captura,
                                    const TBasesDocumento& bases, const QString& numero);
// Networked till, a return of a credit invoice (DEV_CARTERA 1 or 2): its
// CARTERAP rows (the second, instalment -1, for what was paid), the plan
// cancelled ("A") and for DEV_CARTERA 2 the invoice's receipts other than
// those of returns and adjustment notes ("DEV", "NAE") cancelled too.
void RevertirCarteraDevolucion(const TCapturaVenta& captura, const TBasesDocumento& bases, const QString& numero);
// A store without stock control that refunds credit payments: the
// "Devolucion Abonos Cartera" row of MOVIMIENTO_MODPAGOS in the store.
void GrabarReembolsoAbonos(const TContextoCaja& contexto, const TCapturaVenta& captura, const TBasesDocumento& bases,
                           const QString& numero);

class TDocumentoElectronico;

// What a save tells the user, installed by the window that runs it; each
// may be empty (a save without a window shows nothing). They are called in
// the order the user meets them: the notices of the steps after the commit,
// the number notice, the thanks, then the print.
struct TAvisosGrabacion {
    // "GRACIAS POR SU " "COMPRA" on the pole display.
    std::function<void()> Agradecer;
    // The tender screen's LbConsecutivo, shown with the text.
    std::function<void(const QString& texto)> AvisoConsecutivo;
    // The stamping's steps while it runs after the commit (the document's
    // own Progreso when empty).
    std::function<void(const QString& texto)> Progreso;
    // ImprimirDesdePantalla (clase, electronic flag, PDF only) of the screen:
    // the output choice, then the print; false when the print failed.
    std::function<bool(QChar clase, int electronico, bool soloPdf)> Imprimir;
    // A notice in a box (MostrarAviso on screen).
    TAvisar Avisar;
};

// The save's document steps: in the transaction the receivable, the
// electronic document's pending control row (so a document whose stamping
// never ends stays listed as unsent), serials, quotes and layaways, a
// returned credit invoice and the refund row; after the commit the stamping
// with its results written back (MOVIMIENTOM and the header), the earlier
// day's link of a return, and the notices. They run once a document does
// the stamping (Usar); until then the save stores the rows alone.
class TPasosDocumento {
public:
    TPasosDocumento(TCapturaVenta& captura, TContextoCaja& contexto);
    ~TPasosDocumento();
    void Usar(TDocumentoElectronico& documento);
    bool Activos() const { return documento_ != nullptr; }
    // In the save's transaction, after the rows and the copy to the store
    // (raising aborts the save). aCredito: the sale goes on credit.
    void EnLaTransaccion(QChar clase, bool aCredito, const TBasesDocumento& bases, const QString& numero);
    // After the commit: the stamping and what waits for it, its progress and
    // notices told through avisos. The electronic flag of the print (1
    // stamped); the document stays stored whatever they do.
    int DespuesDeGuardar(QChar clase, const QString& numero, const TAvisosGrabacion& avisos);

private:
    struct Estado;
    TCapturaVenta& captura_;
    TContextoCaja& contexto_;
    TDocumentoElectronico* documento_ = nullptr;
    std::unique_ptr<Estado> estado_;
};

// The document steps of the save on grabacion, with documento doing the
// stamping (the capture screen's, or a test's).
class TGrabacionDocumento;
void InstalarPasosDocumento(TGrabacionDocumento& grabacion, TDocumentoElectronico& documento);

// The stored invoice of the capture header stamped as the save does after
// its commit, with its results written back and its notice told through
// avisar: the unsent-documents screen's way to send one again. The
// electronic flag (1 when stamped).
int TimbrarFacturaGuardada(TContextoCaja& contexto, TCapturaVenta& captura, TDocumentoElectronico& documento,
                           const TAvisar& avisar);

// The notices of a stamping without code.
inline const QString kMensajeFacturaSinCufe = QStringLiteral(
    "La factura se registró correctamente en las bases de datos. Se continuará con la impresión pero no se mostrará "
    "CUFE ni QR.");
inline const QString kMensajeNotaSinCude = QStringLiteral(
    "La nota crédito se registró correctamente en las bases de datos. Se continuará con la impresión pero no se "
    "mostrará CUDE ni QR.");
inline const QString kMensajeNotaDebitoSinCude = QStringLiteral(
    "Se presento un error al generar o enviar la nota débito electrónica. Por favor intente enviarla de nuevo.\r"
    "Se guardo el documento correctamente en la bases de datos y se continuara con la impresión pero no mostrara "
    "CUDE.");
// The earlier day's file of a return could not be reached.
inline const QString kMensajeDiaOrigen = QStringLiteral(
    "No fue posible consultar el archivo del día de la factura devuelta (%1): %2\rLa nota queda pendiente en "
    "\"Documentos electrónicos sin enviar\".");

// What a save ended with: Guardado when the document was stored (then
// printed; Mensaje kMensajeErrorImpresion when the print failed); otherwise
// Mensaje says why nothing was stored (empty when the failure was told
// already: a lost network, or the copy to the store, which tells its own).
struct [[nodiscard]] TResultadoGrabacion {
    bool Guardado = false;
    QString Mensaje;
    explicit operator bool() const { return Guardado; }
};
// What the window says after a save: the result's message in the till's
// error box (nothing when it has none).
void AvisarResultado(const TResultadoGrabacion& resultado);

// What a save does, with the screen's parts it calls. The capture screen
// keeps one; the tender (sales, debit notes), the returns dispatcher and the
// held documents set its inputs and call Grabar.
class TGrabacionDocumento {
public:
    // The save of captura's document with the till's records and databases
    // of contexto (its references must outlive the save).
    TGrabacionDocumento(TCapturaVenta& captura, const TContextoCaja& contexto);
    ~TGrabacionDocumento();
    TGrabacionDocumento(const TGrabacionDocumento&) = delete;
    TGrabacionDocumento& operator=(const TGrabacionDocumento&) = delete;
    TCapturaVenta& Captura() { return captura_; }
    TContextoCaja& Contexto() { return contexto_; }
    // The document's own steps (receivables, stamping, links...).
    TPasosDocumento& Pasos() { return pasos_; }

    // Stores the open document of kind clase: 'S' a sale (any invoice), 'D'
    // a return, credit or adjustment note, 'N' a debit note. Stored (then
    // printed), or nothing stored and the message why (Error(),
    // kMensajeBaseRechazo around the engine's text, or
    // kMensajeSinConsecutivo), for the caller to tell (AvisarResultado).
    // Works on the context's station and store databases with a transaction
    // of its own over both, its statements kept prepared from one sale to
    // the next.
    [[nodiscard]] TResultadoGrabacion Grabar(QChar clase);

    // ---- Inputs ----------------------------------------------------------------
    // A credit sale (the credit dialog): the header takes the plan's dates
    // and totals from CdsCredito; DiasEntreCuotas goes to TOTAL_VOVIRI.
    // Cleared when the save ends, stored or not (the credit dialog sets it
    // again for another try).
    bool VentaACredito = false;
    qint32 DiasEntreCuotas = 0;
    // The number last reserved from a store counter; an offline till's
    // store-numbered invoice takes it as it is.
    QString NumeroReservado;
    // Seconds a statement of the save waits for a row another till holds
    // (a counter row) before the try is lost to the contention.
    int EsperaBloqueo = fb::Transaction::kEsperaPredeterminada;

    // ---- The screen's hooks (each may be empty) ----------------------------------
    // What the user is told, shown or printed.
    TAvisosGrabacion Avisos;
    // Rewrites the crash-safe copy (the header holds the final number).
    std::function<void()> GuardarCopia;
    // Ends the program after the network was lost (both databases closed).
    std::function<void()> TerminarPrograma;
    // Tests: runs inside the transaction after the rows were written, before
    // the copy to the store.
    std::function<void(const TBasesDocumento& bases)> DespuesDeEscribir;

    // ---- Results -----------------------------------------------------------------
    const QString& NumeroFinal() const { return numeroFinal_; }
    const QString& NumeroMostrado() const { return numeroMostrado_; }
    int Intentos() const { return intentos_; }
    // Why the last save stored nothing (empty after a stored document).
    const QString& Error() const { return error_; }

private:
    enum class Resultado { Guardado, Reintentar, Fallo, SinConexion };
    struct Intento;
    struct Sesion;
    void QuitarLineasVacias();
    Resultado Intentar(QChar clase);
    void DespuesDelCommit(QChar clase, bool pruebas, TDiaOrigen& diaOrigen);
    Resultado TrasElFallo(const std::exception& e, Intento& intento);
    Sesion& SesionAbierta();
    bool ModoPruebas() const;
    bool NumeradoPorAlmacen() const;
    bool PorPartes() const;

    TCapturaVenta& captura_;
    TContextoCaja contexto_;
    TPasosDocumento pasos_;
    std::unique_ptr<Sesion> sesion_;
    QString numeroMostrado_, numeroFinal_;
    QString contadorLeido_;  // the store counter of the reservation
    QString contadorCaja_;   // the till counter of a by-parts or contingency number
    int intentos_ = 0;
    bool guardado_ = false;
    QString error_;
};
