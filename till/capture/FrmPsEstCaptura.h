#pragma once
// TFrmPsEstCaptura (global FrmPsEstCaptura), the sale-capture screen. The
// login creates it owned by itself and shows it modally; closing it (Esc
// included) shows the login form again and closes it, which ends the
// program. The document and the screen's state live in Captura() (a
// TCapturaVenta, CapturaVenta.h); this class holds the widgets, the clock,
// the pole display's greetings and the crash-safe copy's place.
//
// For the screens and the function codes that plug in later:
// - CrearDialogosCaptura() creates the once-created dialogs: add each new
//   dialog there, owned by this form.
// - CerrarTurnoCaptura is the shift closing the clock starts at the shift's
//   end; closing the screen first runs function code 14 (CodigoSalirTurno)
//   unless TurnoTerminado, and stays open when it is cancelled.
// - LimpiarCaptura() clears for the next document; GuardarTemporal() writes
//   the crash-safe copy (the grid calls it after every accepted cell).
#include "till/capture/PantallaCaptura.h"
#include "till/capture/RecalculoLinea.h"
#include "till/capture/TeclasCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"
#include "till/tender/GrabacionDocumento.h"

#include "platform/Moneda.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFrmPsEstCaptura;
}
namespace datos {
class TDBCaptura;
class TModeloDataSet;
class TField;
}  // namespace datos

class QTimer;
class TFrmPsEstActualizaDatos;
class TFrmPsEstArqueoCaja;
class TFrmPsEstDatosAdicionales;
class TFrmPsEstDatosAdicionalesPrincipal;
class TFrmPsEstDevFacturas;
class TFrmPsEstDevolucion;
class TFrmPsEstDocumentosDia;
class TFrmPsEstMensajes;
class TFrmPsEstInicio;
class TFrmPsEstArticulos;
class TFrmPsEstServicios;
class TEntradaLinea;
class TFrmPsEstCotizaciones;
class TFrmPsEstControlEntregas;

// The grid's selected cell is the line's text.
bool EnTexto(const datos::TDBCaptura& grid);

class TFrmPsEstCaptura : public QDialog, public TPantallaCaptura {
    Q_OBJECT
public:
    explicit TFrmPsEstCaptura(TFrmPsEstInicio* inicio);
    ~TFrmPsEstCaptura() override;

    // However it ends (closed, Esc): the closing steps run once, then the
    // login shows again and closes.
    void done(int resultado) override;

    TCapturaVenta& Captura() { return captura_; }
    Ui::TFrmPsEstCaptura& Controles() { return *ui_; }

    // ---- Operations -------------------------------------------------------
    void CrearDialogosCaptura();
    void LimpiarCaptura() override;
    void MostrarModoCaptura();
    void FijarModoCaptura(int modo);
    void TotalizarDocumento();
    void GuardarTemporal();
    void BorrarTemporal();
    // The folder of the crash-safe copy: the till's install folder.
    QString CarpetaCopia() const;
    // One tick of TmQuorvi: time and date labels, the shift-end check and
    // the blinking of the held-documents notice.
    void TmQuorviTimer();
    void VerificarFinTurno();
    // The notice box (created with the screen).
    TFrmPsEstMensajes* Mensajes() const { return FrmPsEstMensajes; }
    // The catalog refresh of the options menu (created with the screen).
    TFrmPsEstActualizaDatos* ActualizaDatos() const { return FrmPsEstActualizaDatos; }
    // The product and service lists (created once, in CrearDialogosCaptura).
    TFrmPsEstArticulos* ListaArticulos() const { return FrmPsEstArticulos; }
    TFrmPsEstServicios* ListaServicios() const { return FrmPsEstServicios; }
    // The payment-details split and details dialogs, created once when the
    // store captures payment details (DATOS_MODALIDAD_PAGO "S" or an entity
    // named like the store); null otherwise.
    TFrmPsEstDatosAdicionalesPrincipal* DatosAdicionalesPrincipal() const { return FrmPsEstDatosAdicionalesPrincipal; }
    TFrmPsEstDatosAdicionales* DatosAdicionales() const { return FrmPsEstDatosAdicionales; }
    // "BIENVENIDO", "HASTA PRONTO"... on the pole display as ComandoPole asks.
    void EscribirVisor(const QString& texto);

    // ---- Shift, cash and cashier function codes (CapturaTurnoCaja.cpp) ---
    // 14 leaves a sub-mode or ends the shift (suspend or close); 1 the
    // collection of a customer's instalments; 2 a cash withdrawal and its
    // slip; 23 a cash income; 20 the seller; 21 the frequent customer; 24 a
    // change of cashier (administrators only); 25 the key list; 26 the
    // calculator.
    void CodigoSalirTurno();
    void CodigoRecaudoCartera();
    void CodigoRetiroParcial();
    void CodigoIngresoValores();
    void CodigoVendedor();
    void CodigoClienteFrecuente();
    void CodigoCambioCajero();
    void CodigoListaTeclas();
    void CodigoCalculadora();
    // The shift closing (marca 1 when the shift's end started it): the cash
    // audit first unless the user is an administrator and when the audit
    // mode is "C", then the closing dialog. A completed closing closes the
    // screen; a cancelled one starts a new document. True when closed.
    bool CerrarTurnoCaptura(int marca);
    // The closing dialog with letra "C" (after an audit, whose rows a
    // cancelled closing deletes) or "P" (without one). True when closed.
    bool MostrarCierreTurno(QChar letra, int marca, TFrmPsEstArqueoCaja* arqueo = nullptr);
    // The logged-in user (the login form's, else the cashier record's) and
    // its role.
    qint32 UsuarioActual() const;
    QString CargoActual() const;

    // ---- Save ---------------------------------------------------------------
    // Stores the open document ('S' sale, 'D' return or note, 'N' debit note;
    // TGrabacionDocumento::Grabar): true when stored and printed; what
    // stored nothing is told here. The screen's save keeps the crash-safe
    // copy, the pole display's thanks, the print, the save's notices in
    // their boxes and the end of the program after a lost network, and
    // stamps with the screen's electronic document; its callers set the rest
    // on Grabacion() (the tender's LbConsecutivo in Avisos.AvisoConsecutivo,
    // the stamping's progress in Avisos.Progreso, the credit plan's inputs).
    bool GrabarDocumento(QChar clase);
    TGrabacionDocumento& Grabacion() { return grabacion_; }

    // ---- Printing (CapturaImpresion.cpp) ------------------------------
    // Prints a document of the till through the store's layout for its class
    // ('S' sale, 'D' return or adjustment note, 'B' voucher, 'R' withdrawal,
    // 'Z' quote, 'E' delivery control, 'P' layaway, 'N' debit note) with
    // ImprimirDocumento of till/printing/ImpresionVenta.h, this screen's
    // document and its filing (GenerarRadicarPdf); electronico 1 has the PDF
    // of an electronic document made and filed, soloPdf skips the paper.
    // True when printed or nothing to print.
    bool ImprimirDesdePantalla(QChar clase, int electronico, bool soloPdf);
    // The PDF of an electronic document rendered into the till's tmp folder
    // and filed with the provider (CapturaFacturaElectronica.cpp): the
    // identifier as filed, the date as a day number, the DIAN standard, PDF
    // only, page width and height, the class (1 POS invoice or debit note,
    // 2 sales invoice, 3 return or adjustment note), the layout code, 0.
    void GenerarRadicarPdf(const QString& documento, int fechaPeriodo, const QString& estandarDian, qint16 soloPdf,
                           int ancho, int alto, qint16 claseDocumento, int formato, int reservado);

    // ---- Electronic documents and the layaway start (CapturaFacturaElectronica.cpp) ----
    // The stored invoice, credit note or debit note of the header handed to
    // the stamping engine through CdsFAMA, CdsFATR, CdsDiscount and CdsFees
    // (TDocumentoElectronico, DocumentoElectronicoCaptura.h): false when the
    // engine reported an error. The save's stamping shows its progress
    // through Grabacion().Avisos.Progreso (the tender's label).
    bool ProcesarFacturaElectronica();
    bool ProcesarNotaCreditoElectronica();
    bool ProcesarNotaDebitoElectronica();
    TDocumentoElectronico& DocumentoElectronico() { return documentoFE_; }
    // The options menu's layaway: an empty document numbered from the
    // store's layaway counter on a networked till.
    void IniciarSeparacion();
    // ---- Print details, quotes and layaways, pole display amount -------------
    // (CapturaImpresion.cpp, CapturaCotizacionSeparacion.cpp)
    // Set by the save's print (Grabacion().Avisos.Imprimir) just before it prints:
    // the sale's print lines and VAT bases are made again from the capture
    // lines; ImprimirDesdePantalla clears it.
    bool RellenarImpresion = false;
    // What the withdrawal code (class 'R') and the delivery-control dialog
    // (class 'E', its CdsControlMaestro) leave for the print.
    Moneda ValorRetiroImpresion;
    datos::TDataSet* MaestroControlEntregas = nullptr;
    void FijarMaestroControlEntregas(datos::TDataSet* maestro) override { MaestroControlEntregas = maestro; }
    // A loaded invoice's captions (the return's dialog): Label1, the seller
    // and the customer box.
    void MostrarDocumentoCargado(const QString& etiqueta, const QString& vendedor, const QString& cliente) override;
    // The open quote or layaway stored in the store database
    // (CotizacionSeparacion.h), numbered from its store counter; true when
    // stored (the header then holds its number). Every other outcome is told
    // here: an empty counter restarts the document; no free number, or a
    // database error ("Error: \r" + text), keeps it on screen for another
    // try; a lost network ends the program (TerminarPrograma). An offline
    // till stores nothing and says nothing. The layaway's ends clear
    // EnSeparacion, except those that keep it on screen.
    bool GrabarCotizacion();
    bool GrabarSeparacion();
    // What code 12 does once the cashier confirmed the save: totals, the
    // save, the print through the store's layout (or its missing-layout
    // message) and, once stored, a fresh document whether the print worked
    // or not. Left on screen when the save stored nothing.
    void GuardarCotizacion();
    void GuardarSeparacion();
    // The amount on the pole display while paying: the tender's title
    // (TituloPago, set by the tender screen) and the amount as "$0,.00"
    // ("0" for 0), as CAJA.COMANDO_POLE asks.
    void MostrarTotalVisor(double monto);
    std::function<QString()> TituloPago;
    // What ActualizarDatosCaja shows (the data-update dialog by default;
    // tests replace it).
    std::function<void()> MostrarActualizaDatos;

    // ---- Capture keys, option groups, function codes and document kinds ----
    // (CapturaTecladoFunciones.cpp)
    //
    // EjecutarFuncion(code) is the one way a function code (1 to 42) runs:
    // the cursor guard (any code but 12 and 19 is refused while the grid
    // stands on CANTIDAD or VR_UNITARIO), codes without an action here end,
    // the active check (FuncionActiva) for the checked codes, then the
    // code's entry of the function table. The grid's keys go through
    // EjecutarFuncionGrilla, which first applies the document-kind filter
    // (FiltrarFuncionCaptura). Every entry starts as FuncionNoDisponible
    // (code 16 does nothing beyond its check); the unit that builds a code
    // puts its action in with InstalarFuncion(code, action), one line in
    // InstalarFuncionesCaptura.
    void EjecutarFuncion(int codigo);
    void EjecutarFuncionGrilla(int codigo);
    void InstalarFuncion(int codigo, std::function<void()> accion);
    // "Función no disponible en esta versión."; changes nothing.
    void FuncionNoDisponible();

    // Document-type switches: each empties the screen (LimpiarCaptura) and
    // starts a document of its kind with the number it will carry.
    // ReiniciarDocumento starts the till's default kind: the sales invoice in
    // e-invoicing test mode or with CAJA.DEFECTO_FACTURA "D", else the POS
    // invoice. A sales invoice refused for want of its store counter falls
    // back to the POS invoice, and later restarts go straight there until a
    // sales invoice is started again.
    void ReiniciarDocumento() override;
    void ModoFacturaPos();
    void ModoFacturaVenta();
    void ModoContingenciaPos();
    void ModoContingenciaFacturaVenta();
    void ModoCotizacion();
    void ConsultarControlEntregas();
    // ConfigurarDocumentoElectronico of DocumentoCaptura.h on this screen's
    // document ('S' sale, 'D' return or note).
    void ConfigurarDocumentoElectronico(QChar clase);

    // The grid: laid out from the cashier's CONFIGURACION rows at creation.
    void ConfigurarGrillaCaptura();
    void AgregarColumnaCaptura(const QString& campo, int ancho);
    void AvanzarFilaCaptura();
    // The grid index of the unit-price column.
    int ColumnaPrecio() const { return columnaPrecio_; }

    // The option groups: an item of the options menu (0 to 17), a price
    // list (0 to 2), a customer search kind (0 identity, 1 name).
    void ElegirOpcion(int item);
    void ElegirPrecio(int lista);
    void ElegirBusquedaCliente(int tipo);

    // Routines of the options menu that other units build; empty ones answer
    // FuncionNoDisponible. AutorizacionAdministrador(mode) asks an
    // administrator (mode 'U' for the e-invoicing utilities).
    std::function<void()> ActualizarDatosCaja;
    std::function<void()> MostrarUtilitariosFE;
    std::function<void()> MostrarControlEntregas;
    std::function<bool(QChar modo)> AutorizacionAdministrador;
    // Ends the program (an e-invoicing test series that is not defined);
    // tests replace it.
    std::function<void()> TerminarPrograma;

    // ---- Line entry (CapturaEntradaLineas.cpp) -----------------------------
    // The grid's cell exit: the description cell resolves the typed code
    // into a priced line (TEntradaLinea, EntradaLinea.h), refused when the
    // code is unknown, abandoned when a check fails.
    TEntradaLinea& Entrada() { return *entrada_; }
    void GrdCapturaCellExit(QPoint celda, bool& aceptar);
    // The grid's cell entry: the pending gift offered on the description
    // cell, sub-modes 6 and 7 on the quantity and unit-price cells, the
    // columns made editable as the line allows, the crash-safe copy.
    void GrdCapturaCellEnter(QPoint celda);
    // The current product of the list into the current line.
    bool AgregarProducto();
    // The recomputation of the current line the prompts are handed
    // (RecalculoLinea.h): line entry's, with their arguments.
    void RecalcularLinea(const TRecalculoLinea& argumentos) override;

    // ---- Line and search function codes (CapturaCodigosLinea.cpp) ---------
    // 3, 4, 5 the product list by REFERENCIA, NOMBRE, CODIGO_BARRAS; 8 the
    // deletion of the current line; 11 the service list; 13 quantity; 17 a
    // comment line; 22 the search among the lines; 28 unit price; 29 the
    // capture style; 35 the line's transaction discount.
    void CodigoBuscarProducto(int codigo);
    void CodigoEliminarLinea();
    void CodigoServicios();
    void CodigoCantidad();
    void CodigoComentario();
    void CodigoBuscarRegistro();
    void CodigoPrecio();
    void CodigoEstiloCaptura();
    void CodigoDescuentoLinea();
    // The administrator's authorisation (mode "M") of quantity and price
    // changes: both permissions granted until the next cell exit the grid
    // processes (PermisoTemporal), which puts them back. False when refused.
    bool AutorizarCambiosValores();
    bool PermisoTemporal() const;
    // A grid column (model index) made editable or read-only (nothing when
    // it already is).
    void FijarColumnaEditable(int columna, bool editable);
    // 34: the scale's weight into CANTIDAD of the current line; a reading
    // of 0 leaves the pending-reading mark (LecturaPesoPendiente) and
    // "Leyendo el peso..." shown, the code column read-only.
    void CodigoPeso();
    // 8 on a line the store does not delete: its return inside the document.
    void DevolverLinea();

    // ---- Customer entry (CapturaClientes.cpp) ------------------------
    // The customer box EdtCliente: a typed character (false: dropped), a key
    // (true: used up; Enter takes the customer, Esc runs code 14, an
    // administrator is refused at every key), the box left for the grid
    // (taken then, once the screen was first activated), and the click on
    // the customer's name (LblNombreCliente) that lets the customer change.
    bool EdtClienteKeyPress(QChar caracter);
    bool EdtClienteKeyDown(int tecla);
    void EdtClienteExit();
    void DBText6Click();
    // Takes the customer of the box's text as the open document asks: the
    // payment on credit, a quote or layaway, or a sale (electronic marking,
    // mandatory customer, discount caps, contingency reference document).
    void TomarCliente();
    // The customer current in the customer list into the header, greeted on
    // the pole display, the capture back in sub-mode 0 (code 21 calls it).
    void CopiarClienteSeleccionado();
    void LimpiarDatosCliente();

    // ---- Documents of a chosen day (CapturaDocumentosGuardados.cpp) ----------------
    // 27 the reprint of a date (TFrmPsEstImpresion), 40 the PDF filing
    // (TFrmPsEstRadicarPdf): the screen loads the chosen document into the
    // capture sets, this code prints or files it and restarts the capture.
    void CodigoReimpresionDia();
    void CodigoRadicarPdf();
    // 41 the unsent e-documents (TFrmPsEstDocumentosSinEnviar), the document
    // chosen filed as PDF on a networked till.
    void CodigoDocumentosSinEnviar();
    // The screen shown with the number on screen kept and the UVT warning
    // given; a document it loaded printed (electronico 1 and soloPdf: filed,
    // on a networked till only), then the capture restarted.
    void MostrarDocumentosDia(TFrmPsEstDocumentosDia& dialogo, int electronico, bool soloPdf);
    // How those screens and codes print a reloaded document (and the quote
    // reprint and the delivery receipt): ImprimirDesdePantalla, or
    // ImprimirRecargado when set (tests record the calls there).
    bool ImprimirDocumentoRecargado(QChar clase, int electronico, bool soloPdf) override;
    std::function<bool(QChar clase, int electronico, bool soloPdf)> ImprimirRecargado;

    // ---- Invoices on hold (CapturaEsperaCancelacion.cpp) ------------------------
    // 6 parks the sale in TFrmPsEstDocEnEspera ("Enviar"; the number on
    // screen kept for the next document, which starts after a park); 7
    // recalls one into the empty document ("Traer"), "No existen documentos
    // en espera" when none is held, then shows its seller.
    void CodigoEnviarEspera();
    void CodigoTraerEspera();
    // ---- Quotes and the delivery control (CapturaDocumentosGuardados.cpp) -----------
    // 10 the quote filter (TFrmFiltroConsulta, then the once-created
    // TFrmPsEstCotizaciones bringing the chosen lines into the sale),
    // refused on a till connected by file and in a quote or layaway; 38 the
    // reprint of quotes (TFrmPsEstReImpresionDocumentos, a loaded quote
    // printed as 'Z', then the capture restarted), refused on a till
    // connected by file.
    void CodigoCotizaciones();
    void CodigoReimpresionCotizaciones();
    // The quote screen and the delivery control, created once (the control
    // only when the store has CONTROL_ENTREGAS "S"); null otherwise.
    TFrmPsEstCotizaciones* Cotizaciones() const override { return FrmPsEstCotizaciones; }
    TFrmPsEstControlEntregas* ControlEntregas() const { return FrmPsEstControlEntregas; }
    // After a saved sale: on a networked till whose store controls
    // deliveries and with a customer on the sale, asks
    // kPreguntaEntregaParcial and, answered OK, shows the control in mode 0
    // with the sale's lines. True when the control was shown.
    bool EntregaDespuesDeVenta();
    // The header's customer shown in place of the customer box (DBText6).
    void MostrarClienteDocumento() override;
    // ---- Layaways and debit notes (CapturaSeparacionesNotaDebito.cpp) -------------
    // 37: the customer's layaways (TFrmPsEstLstSeparacion), refused on a till
    // connected by file. 39: a debit note to an e-invoice
    // (TFrmPsEstNotaDebitoFactura), refused without a debit-note definition;
    // after its Tag 1 the note's header and lines are in the capture sets,
    // numbered from the store's debit-note counter on a networked till (no
    // counter: refused and restarted), an entry line after them in
    // ModoCaptura 10, the title and customer shown; Tag 2 restarts the
    // capture (ReiniciarDocumentoRechazado).
    // MostrarDialogoCodigo shows their screens (exec when empty; tests
    // answer them there).
    void CodigoSeparaciones();
    void CodigoNotaDebito();
    std::function<int(QDialog&)> MostrarDialogoCodigo;
    // ---- Returns and adjustment notes (CapturaDevoluciones.cpp) -------
    // 32 the return of an invoice (TFrmPsEstDevFacturas), 42 the adjustment
    // note to an equivalent document (TFrmPsEstNotaEquivalente): a loaded
    // document becomes a note being completed (ModoCaptura 9, TIPO_NOTA 1 or
    // 2); a declined one restarts the capture (ReiniciarDocumentoRechazado).
    void CodigoDevolucionFactura();
    void CodigoNotaAjuste();
    // The refund split, created once with the screen's dialogs (with the
    // store's captions of the payment means). MostrarDevolucion shows it for
    // the Total of a return or note: true after "Aceptar", with the refunds
    // copied into the header's payment columns (PagosReembolso, posted); the
    // caller then numbers and saves (GrabarDocumento('D')).
    TFrmPsEstDevolucion* Devolucion() const { return FrmPsEstDevolucion; }
    bool MostrarDevolucion();

    // ---- Cancelling a document, the held-documents notice (CapturaEsperaCancelacion.cpp) ----
    // 9 drops the open document once the cashier confirms it.
    void CodigoCancelarDocumento();
    // The capture after a dialog declined its document (codes 9, 32, 39,
    // 42): the customer box back, the sales-invoice and quote print sets
    // emptied, the number on screen kept for the restarted document (not a
    // quote's or layaway's, which come from their own counters), no quote
    // or layaway, the pending gift forgotten, the customer box focused with
    // the prompt of the search kind. reenfocarGrilla (9, 39) first enables
    // the grid and enters its current cell again.
    void ReiniciarDocumentoRechazado(bool reenfocarGrilla);
    // "Hay facturas en espera..." (LbMensaje4) shown while the till has
    // documents on hold; the answer kept in FacturasEnEspera for its blinking.
    void MostrarAvisoEspera();
    // ---- Total and tender, function code 12 (CapturaTotalPagos.cpp) ----------
    // Ends the capture of the document: a sale is totalled and handed to the
    // tender (FrmPsEstResumenFinal), a quote or a layaway is saved on the
    // cashier's word, a document with a negative net total or quantity goes
    // to the refund screen and is saved as a note. With a typed value in the
    // cell it does nothing (the cell's exit takes the value); on an empty
    // cell it keeps the grid's cursor where it is (the entry's RetenerCelda).
    void CodigoTotalizar();
    // A line that may not be sold at price zero (TotalDocumento.h); the
    // pending gift is forgotten first.
    bool HayPrecioCero();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void CargarDatosCaptura();
    void PrepararDocumentoCaptura();
    void MontarGrillaCaptura();
    void PrepararServiciosCaptura();
    void FormShow();
    void PrimeraActivacion();
    void AvisarConsecutivoReiniciado();
    void Cerrar();
    void ActualizarTotales();
    // The totals the labels show (their bits, so -0 stays apart from 0) and
    // the mask they were formatted with: a line tells its totals several
    // times, a label changes only with them.
    std::array<std::optional<quint64>, 8> totalesMostrados_;
    QString mascaraTotales_;
    // Inside a step of the grid (a line's Return posts three times) the
    // labels are shown once at its end, or as soon as a window takes the
    // focus inside it.
    void PasoGrilla(const std::function<void()>& paso);
    void MostrarTotalesPendientes();
    void MostrarTotales();
    int pasosGrilla_ = 0;
    bool totalesPendientes_ = false;
    void MostrarAvisoUvt();
    void MostrarPosicionLinea();

    void InstalarEntradaLinea();
    // Returns and adjustment notes.
    void CrearDialogoDevolucion();
    void AbrirDevolucion(TFrmPsEstDevFacturas& dialogo, int tipoNota);
    TFrmPsEstDevolucion* FrmPsEstDevolucion = nullptr;
    bool ResolverDescripcion();
    // The cell entry moves on (1) or back (-1) without the cell's exit.
    void SaltarCelda(int columnas);
    std::unique_ptr<TEntradaLinea> entrada_;

    // Capture keys (CapturaTecladoFunciones.cpp).
    void InstalarFuncionesCaptura();
    void PrepararTeclasCaptura();
    void DecidirCapturaConValores();
    void IniciarModo(const QString& etiqueta, int tipoFactura, const QString& resolucion);
    void FijarNumeroDocumento(const QString& numero);
    // A contingency document's definition, then its number (prefijo + what
    // leer reads) and resolution; a missing one is refused with its message
    // and the default document restarts.
    void NumerarContingencia(const QString& sinDefinicion, const std::function<QVariant()>& leer,
                             const QString& sinConsecutivo, const QString& prefijo, const QString& resolucion);
    void TeclaAbajoGrilla(int& tecla, Qt::KeyboardModifiers modificadores);
    void TeclaGrilla(QChar& caracter);
    void TeclaArribaGrilla(int& tecla);
    void TextoNumero(datos::TField& campo, const QString& texto);
    void AlternarGrupo(QWidget* grupo);
    void SalidaPrecio();
    void ColocarGrupos();
    std::array<std::function<void()>, kUltimaFuncion + 1> funciones_;
    int columnaPrecio_ = 2;
    bool columnaPrecioPuesta_ = false;
    bool facturaVentaRechazada_ = false;
    QWidget* focoAntesPrecio_ = nullptr;

    // Quotes and layaways, data update.
    bool GrabarReservadoPantalla(int tipo);
    void GuardarReservado(int tipo);
    void EjecutarActualizacionDatos();

    std::unique_ptr<Ui::TFrmPsEstCaptura> ui_;
    TFrmPsEstInicio* inicio_;
    TCapturaVenta captura_;
    TGrabacionDocumento grabacion_{captura_, ContextoDelPrograma()};
    datos::TModeloDataSet* modelo_ = nullptr;
    QTimer* TmQuorvi = nullptr;
    TFrmPsEstMensajes* FrmPsEstMensajes = nullptr;
    TFrmPsEstActualizaDatos* FrmPsEstActualizaDatos = nullptr;
    TFrmPsEstArticulos* FrmPsEstArticulos = nullptr;
    TFrmPsEstServicios* FrmPsEstServicios = nullptr;
    TFrmPsEstDatosAdicionalesPrincipal* FrmPsEstDatosAdicionalesPrincipal = nullptr;
    TFrmPsEstDatosAdicionales* FrmPsEstDatosAdicionales = nullptr;
    // Quotes to invoice and the delivery control (once-created).
    TFrmPsEstCotizaciones* FrmPsEstCotizaciones = nullptr;
    TFrmPsEstControlEntregas* FrmPsEstControlEntregas = nullptr;
    qint32 cajero_ = 0;
    bool recuperada_ = false;
    bool mostrada_ = false;
    bool cerrada_ = false;
    bool parpadeo_ = false;
    // Customer entry: the box's exit acts after the first activation, and
    // not while a customer is being taken.
    bool salidaClienteActiva_ = false;
    bool tomandoCliente_ = false;

    // Electronic documents (CapturaFacturaElectronica.cpp).
    TDocumentoElectronico documentoFE_{captura_, grabacion_.Contexto()};
    // A shift closing is under way: the clearing it runs starts no other.
    bool cerrandoTurno_ = false;

    // Total and tender (CapturaTotalPagos.cpp).
    void TotalizarVenta();
    void TotalizarCotizacion();
    void TotalizarSeparacion();
    void TotalizarReembolso();
    bool NumerarNota();
    void VolverAGrilla();
};

extern TFrmPsEstCaptura* FrmPsEstCaptura;

// What the login runs once it is through (TFrmPsEstInicio::InstalarCaptura,
// installed by the program): this screen, owned by the login and shown
// modally; a screen that fails to start is told as the login tells its
// errors, and the login closes.
void MostrarCapturaDesdeInicio(TFrmPsEstInicio& inicio);

class TFrmPsEstLstClientes;
// The hooks of the customer list on the capture screen (CapturaClientes.cpp):
// the customer box, the way back to the grid, the document kinds and the
// electronic flag of the open document; function 21 runs the screen's
// EjecutarFuncion(21).
void EnlazarClientesCaptura(TFrmPsEstLstClientes& lista, TFrmPsEstCaptura& captura);
