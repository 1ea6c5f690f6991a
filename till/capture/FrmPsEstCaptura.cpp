/*
 * Runs the sale-capture window from the login to the logout. One captura_ is shared throughout:
 * the grid edits its CdsDetalle, a data link turns line changes into totals and a line counter,
 * the dialogs work on it by reference and grabacion_ stores it. The constructor builds everything
 * in a fixed order, and the first show completes it with formats, warnings and the timer. That
 * timer drives the clock, the shift's end and the notice of held invoices. Leaving goes through
 * done, which asks function code 14 before Cerrar cleans up.
 */
#include "till/capture/FrmPsEstCaptura.h"
#include "till/einvoice/FrmPsEstUtilitariosFE.h"

#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstDtoTotal.h"
#include "till/capture/FrmPsEstDtoTransaccion.h"
#include "till/capture/FrmPsEstSerialArticulo.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/documents/FrmPsEstControlEntregas.h"
#include "till/documents/FrmPsEstCotizaciones.h"
#include "till/documents/FrmPsEstDocEnEspera.h"
#include "till/einvoice/FrmPsEstDocReferencia.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/shift/FrmPsEstCierraTurno.h"
#include "till/tender/FrmPsEstInfoDomicilio.h"
#include "till/tender/FrmPsEstObservaciones.h"
#include "till/tender/FrmPsEstResumenFinal.h"
#include "till/tender/FrmPsEstSinExistencia.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "printing/Impresora.h"
#include "till/capture/CopiaCaptura.h"
#include "till/capture/FrmMensajeInicial.h"
#include "till/capture/FrmPsEstMensajes.h"
#include "till/capture/VisorBascula.h"
#include "till/core/ClientesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/tender/FrmPsEstDatosAdicionales.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"
#include "till/tender/NumeracionCaja.h"
#include "till/transfer/FrmPsEstActualizaDatos.h"
#include "ui_FrmPsEstCaptura.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <bit>

using namespace datos;

// Still null while the constructor runs, since MostrarCapturaDesdeInicio assigns it afterwards;
// the destructor empties it again.
TFrmPsEstCaptura* FrmPsEstCaptura = nullptr;

namespace {

// The totals panel and the line counter follow the lines through this link.
class TEnlaceLineas : public TDataLink {
public:
    // Both must be set before the link is attached to a data set: the overrides call them without
    // a check, and an empty std::function throws.
    std::function<void()> Totales, Posicion;

protected:
    void AggregatesChanged() override { Totales(); }
    // A change of the whole set can alter the sums and the cursor, so both callbacks run.
    // Scrolling and single rows touch the counter only; their sums arrive through
    // AggregatesChanged.
    void DataSetChanged() override {
        Totales();
        Posicion();
    }
    void DataSetScrolled(int, int) override { Posicion(); }
    void RecordInserted(int) override { Posicion(); }
    void RecordRemoved(int) override { Posicion(); }
};

// Zeros for the decimals of a mask: 2 turns "#,##0." into "#,##0.00", while 0 or a negative count
// adds nothing.
QString Ceros(int n) { return QString(qMax(0, n), u'0'); }

}  // namespace

namespace {

// The capture screen as its tender sees it.
class TResumenDeCaptura : public TPantallaResumen {
public:
    // Keeps a reference and no state of its own, so the adapter must not be used once its screen
    // is gone.
    explicit TResumenDeCaptura(TFrmPsEstCaptura& pantalla) : p_(pantalla) {}
    QWidget* Ventana() override { return &p_; }
    void RecalcularLinea(const TRecalculoLinea& argumentos) override { p_.RecalcularLinea(argumentos); }
    TFrmPsEstDatosAdicionalesPrincipal* DatosAdicionalesPrincipal() override { return p_.DatosAdicionalesPrincipal(); }
    TEntradaLinea& Entrada() override { return p_.Entrada(); }
    TGrabacionDocumento& Grabacion() override { return p_.Grabacion(); }
    TDocumentoElectronico& DocumentoElectronico() override { return p_.DocumentoElectronico(); }
    bool GrabarDocumento(QChar clase) override { return p_.GrabarDocumento(clase); }

private:
    TFrmPsEstCaptura& p_;
};

}  // namespace

TFrmPsEstCaptura::TFrmPsEstCaptura(TFrmPsEstInicio* inicio)
    : QDialog(inicio, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TFrmPsEstCaptura>()),
      inicio_(inicio) {
    ui_->setupUi(this);
    grabacion_.Pasos().Usar(documentoFE_);
    // When creation fails the object never comes to exist: its destructor does not run, only its
    // members and base are destroyed, and the global pointer stays unset. Exceptions of other
    // types pass without the prefix.
    try {
        FormCreate();
    } catch (const plataforma::Error& e) {
        // The login shows it and ends the program.
        throw plataforma::Error(QStringLiteral("Error:\n") + e.Mensaje());
    }
}

TFrmPsEstCaptura::~TFrmPsEstCaptura() {
    // Another instance's pointer is left alone.
    if (FrmPsEstCaptura == this)
        FrmPsEstCaptura = nullptr;
}

// Folder of the crash-safe copy: the program's own, or the current directory when none is
// configured. Recovering, writing and deleting the copy all ask here, so they agree on the place.
QString TFrmPsEstCaptura::CarpetaCopia() const {
    return RegRutas.Programa.isEmpty() ? QDir::currentPath() : RegRutas.Programa;
}

// ---- Creation ---------------------------------------------------------------------

void TFrmPsEstCaptura::FormCreate() {
    // The order matters. Preparing the document reads the till and store records, the grid is
    // bound to the lines prepared there, and the services show NUMERO_FACTURA from the header that
    // CrearDialogosCaptura adds.
    CargarDatosCaptura();
    PrepararDocumentoCaptura();
    MontarGrillaCaptura();
    PrepararServiciosCaptura();
}

// The window's size, and the store's, till's and cashier's records the
// sale reads, with the cashier and the shift's end on screen.
void TFrmPsEstCaptura::CargarDatosCaptura() {
    TCapturaVenta& c = captura_;
    // The height is the free screen height less 100, but at least 400: 1040 free pixels give 940,
    // and 450 give 400 instead of 350. Without a screen 668 is used.
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    const int alto = pantalla ? pantalla->availableGeometry().height() - 100 : 668;
    setFixedSize(qMax(553, width()), qMax(400, alto));
    // Starts from a blank record, so no value of an earlier session survives in a field that is
    // not filled below.
    DatosVenta = TDatosVenta{};
    DatosVenta.TextoRetiro = QStringLiteral("Retiro Parcial: ") + FechaACadena(plataforma::Hoy());
    DatosVenta.TipoInstalacion = QString(RegRutas.Tipo);

    const qint32 caja = CadenaAEntero(RegRutas.Caja);
    // The till is loaded before the store because CargarAlmacen takes DatosCaja as an argument.
    CargarCaja(caja, DatosCaja);
    CargarAlmacen(CadenaAEntero(RegRutas.Almacen), DatosVenta.TipoInstalacion, DatosCaja, DatosAlmacen);
    DatosAlmacen.ComandoPole = LeerComandoPole(caja);
    DatosVenta.ClienteObligatorio = DatosAlmacen.ClienteObligatorio;
    DatosVenta.NitAlmacen = DatosAlmacen.Nit;
    DatosVenta.DescuentosAdIva = DatosAlmacen.Texto(QStringLiteral("DESCUENTOS_AD_IVA")).trimmed();
    DatosVenta.ControlExistencia = DatosAlmacen.Texto(QStringLiteral("CONTROL_EXISTENCIA"));
    DatosVenta.ManejaCompuesto = DatosAlmacen.Texto(QStringLiteral("MANEJA_COMPUESTO"));
    DatosVenta.CalcularRetenciones = DatosAlmacen.Texto(QStringLiteral("CALCULAR_RETENCIONES"));
    DatosVenta.ManejaCodeudor = DatosAlmacen.Texto(QStringLiteral("MANEJA_CODEUDOR"));
    DatosVenta.ClienteWeb = DatosAlmacen.Texto(QStringLiteral("CLIENTE_WEB"));
    DatosVenta.EquivalenciaVoviri = DatosAlmacen.Columnas.value(QStringLiteral("EQUIVALENCIA_VOVIRI")).toDouble();
    DatosVenta.DefectoFactura = DatosCaja.DefectoFactura;

    // These two belong together: FormShow warns when today is an exempt day and the value is 0.
    c.ValorUvt = LeerValorUvt();
    c.DiaExencionIva = EsDiaExencionIva(plataforma::Hoy());

    ui_->LbHoraFinal->setText(QStringLiteral("Turno Finaliza: ") +
                              FormatDateTime(QStringLiteral("h:nn am/pm"), DatosTurno.HoraFinal.time()));
    // The login window's code wins; without that window the cashier already in DatosCajero is
    // loaded again. The code also goes with each call on the crash-safe copy, so it has to be set
    // before the recovery in PrepararDocumentoCaptura.
    cajero_ = inicio_ ? inicio_->CodigoUsuario : DatosCajero.Codigo;
    CargarCajero(cajero_, DatosCajero);
    ui_->LbCajero->setText(QStringLiteral("Cajero: ") + DatosCajero.Nombre);
    ui_->LbVendedor->setText(QStringLiteral("Vendedor: "));
    DatosVenta.TopeDescuentoTransaccion = DatosCajero.TopeMaxDtoTran;
    DatosVenta.TopeDescuentoTotal = DatosCajero.TopeMaxDtoTotal;
    DatosVenta.DevolverFactura = DatosCajero.DevolverFactura;
    DatosVenta.DescuentoTabla = DatosCajero.DescuentoTabla;
}

// The document's data sets, the numbering an offline till takes up, the
// dialogs, and the open sale a crash-safe copy holds.
void TFrmPsEstCaptura::PrepararDocumentoCaptura() {
    TCapturaVenta& c = captura_;
    CrearRegistroCaptura();
    CrearRegistroRecibo();
    CrearRegistroDevolucion();
    // Set before the greeting further down, because EscribirVisor writes nothing while this is
    // false.
    c.VisorActivo = DatosCaja.Visor == u'S';
    CargarRedondeo(DatosRedondeo);
    // Held documents make "Hay facturas en espera..." blink.
    c.FacturasEnEspera = HayFacturasEnEsperaCaja(RegRutas.Tipo, RegRutas.Caja);
    // The notice stands 40 pixels right of the transaction counter.
    ui_->LbMensaje4->setContentsMargins(qMax(0, 40 - ui_->LytMensajes->spacing()), 0, 0, 0);
    // An offline till takes up the numbers the registry saw last.
    if (RegRutas.Tipo == u'L')
        ReconciliarConsecutivos(*DMPrincipal);

    // Besides the dialogs this creates the document's data sets with a header and an empty line,
    // so it has to come before the recovery below, which works on them.
    CrearDialogosCaptura();

    c.ColumnaBusquedaDefecto = ColumnaBusquedaCaja(DatosCaja.OrdenCaptura);
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto;
    switch (RecuperarTemporal(c, CarpetaCopia(), cajero_)) {
    case TRecuperacion::Recuperada:
        // The till stopped after the document was stored: nothing to take up.
        if (CopiaYaGuardada(grabacion_.Contexto(), c)) {
            // Removed so that the next start does not find the same sale again.
            BorrarTemporal();
            c.NuevoDocumento();
            break;
        }
        // Tells FormShow to leave the document as recovered instead of restarting it.
        recuperada_ = true;
        LlenarImpDetalleRecuperado(*DMPrincipal, c.CdsDetalle);
        break;
    case TRecuperacion::Danada: MensajeDlg(kMensajeCopiaDanada, kTituloCaja, mtWarning, mbOK); break;
    case TRecuperacion::SinCopia: break;
    }
    EscribirVisor(QStringLiteral("BIENVENIDO"));
    FijarModoCaptura(0);
    // With the flag down VerificarFinTurno can give the five-minute warning in the resumed shift
    // too.
    if (DatosTurno.Reanudado)
        c.AvisoFinTurnoDado = false;
}

void TFrmPsEstCaptura::MontarGrillaCaptura() {
    TCapturaVenta& c = captura_;
    // The grid, laid out from the cashier's CONFIGURACION rows, with its
    // keys, the option groups and the function codes
    // (CapturaTecladoFunciones.cpp).
    modelo_ = new TModeloDataSet(this);
    // The model gets its lines first, then its columns, and is handed to the grid only when both
    // stand.
    modelo_->SetDataSet(&c.CdsDetalle);
    ConfigurarGrillaCaptura();
    DecidirCapturaConValores();
    ui_->GrdCaptura->SetModelo(modelo_);
    PrepararTeclasCaptura();
    // Grid steps run inside PasoGrilla, which gathers the totals changes of one step into a single
    // repaint.
    ui_->GrdCaptura->EnvolverPaso = [this](const std::function<void()>& paso) { PasoGrilla(paso); };
    // Totals held back by a running step are shown as soon as the focus goes to another window;
    // otherwise a dialog opened from a cell would stand over old sums until the step ended.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
        if (totalesPendientes_ && ahora && ahora->window() != window())
            MostrarTotalesPendientes();
    });
    auto* enlace = new TEnlaceLineas;
    enlace->Totales = [this] { ActualizarTotales(); };
    enlace->Posicion = [this] { MostrarPosicionLinea(); };
    enlace->SetDataSet(&c.CdsDetalle);
    connect(this, &QObject::destroyed, [enlace] { delete enlace; });
    c.CdsDetalle.AfterPost = [this](TDataSet&) {
        // Shown once the post is over, never from inside the data set.
        if (captura_.AvisoUvtDado)
            QTimer::singleShot(0, this, &TFrmPsEstCaptura::MostrarAvisoUvt);
    };
}

// The timer, the data update, the electronic-document flags, the messages
// window and the options menu's helpers.
void TFrmPsEstCaptura::PrepararServiciosCaptura() {
    TCapturaVenta& c = captura_;
    // Only prepared here. FormShow makes one tick by hand, so the clock is filled at once, and
    // then starts the timer.
    TmQuorvi = new QTimer(this);
    TmQuorvi->setInterval(10);
    connect(TmQuorvi, &QTimer::timeout, this, &TFrmPsEstCaptura::TmQuorviTimer);
    ui_->EdtCliente->installEventFilter(this);
    ui_->LblNombreCliente->installEventFilter(this);
    ui_->LblNumero->setText(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    ActualizarTotales();
    MostrarPosicionLinea();
    FrmPsEstActualizaDatos =
        new TFrmPsEstActualizaDatos(DMPrincipal->IBDtbAdmin, DMPrincipal->IBDtbEstacion,
                                    CadenaAEntero(RegRutas.Almacen), CadenaAEntero(RegRutas.Caja), this);
    // Test modes start switched off; PrimeraActivacion sets them from the till's record once the
    // screen has been shown.
    DatosVenta.PruebasFE = QStringLiteral("N");
    DatosVenta.PruebasFEE = QStringLiteral("N");
    DatosVenta.ModoPruebas = 0;
    // The options menu enables its contingency items by these.
    c.ContingenciaFepPermitida =
        DatosAlmacen.Si(QStringLiteral("CONTINGENCIA_FEP")) || DatosCaja.ContingenciaFEP == u"S";
    // This one depends on the store alone, while the permission above can come from the store or
    // from the till.
    c.ContingenciaFevPermitida = DatosAlmacen.Si(QStringLiteral("CONTINGENCIA_FEV"));
    c.EsContingencia = false;
    c.TipoContingencia = QStringLiteral("N");
    FrmPsEstMensajes = new TFrmPsEstMensajes(this);
    // The printer the direct prints go back to, the amount on the pole
    // display while paying, the data update of the options menu.
    c.IndiceImpresora = impresion::Impresora().Indice();
    c.OnTotalVisor = [this](double monto) { MostrarTotalVisor(monto); };
    ActualizarDatosCaja = [this] { EjecutarActualizacionDatos(); };

    // Options item 15: the administrator first, then the repair utilities,
    // created for one use; the product and service lists read again after
    // a refill of their catalogs.
    AutorizacionAdministrador = [](QChar modo) {
        // Without the authorisation dialog the answer is no.
        return FrmPsEstAutorizacionAdmin && FrmPsEstAutorizacionAdmin->Autorizar(modo);
    };
    MostrarUtilitariosFE = [this] {
        TFrmPsEstUtilitariosFE utilitarios(this);
        // Utility 2 refreshes the products and 3 reopens the services; another number, or a list
        // that was not created, changes nothing. The hook lives only as long as the dialog, which
        // is destroyed after its exec.
        utilitarios.Utilitarios().RefrescarListas = [this](int utilidad) {
            if (utilidad == 2 && FrmPsEstArticulos)
                FrmPsEstArticulos->Lista().Refrescar();
            else if (utilidad == 3 && FrmPsEstServicios)
                FrmPsEstServicios->Lista().Abrir();
        };
        utilitarios.exec();
    };
}

// Warns only and changes nothing. It is asked before the dialogs are built and again whenever the
// capture is cleared, so a session that stays open for long hears of it too.
void TFrmPsEstCaptura::AvisarConsecutivoReiniciado() {
    if (!captura_.ConsecutivoVigente())
        MensajeOpciones(QStringLiteral("El consecutivo del documento ha sido reiniciado.\nSe recomienda cambiar el "
                                       "consecutivo e ingresar nuevamente."),
                        kTituloCaja, mtWarning, mbOK);
}

void TFrmPsEstCaptura::CrearDialogosCaptura() {
    // The splash follows the eight steps below; closed however they end.
    auto* inicial = new TFrmMensajeInicial(this);
    auto cerrarInicial = qScopeGuard([inicial] {
        inicial->close();
        inicial->deleteLater();
    });
    inicial->Iniciar(8);
    TCapturaVenta& c = captura_;
    AvisarConsecutivoReiniciado();
    // The once-created dialogs go here, owned by this form, as they come.
    // Quotes to invoice and the delivery control.
    FrmPsEstCotizaciones = new TFrmPsEstCotizaciones(captura_, *this, this);
    // Created only for stores with CONTROL_ENTREGAS, so code that uses this pointer has to allow
    // for null.
    if (DatosAlmacen.Si(QStringLiteral("CONTROL_ENTREGAS")))
        FrmPsEstControlEntregas = new TFrmPsEstControlEntregas(captura_, *this, this);
    // The additional line discount and the discount on the invoice total.
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // The callback ends in entrada_->RecalcularLinea without a null check, so the dialogs that
    // receive it must not call it before entrada_ exists.
    FrmPsEstDtoTransaccion = new TFrmPsEstDtoTransaccion(c, recalcular, this);
    FrmPsEstDtoTotal = new TFrmPsEstDtoTotal(c, recalcular, this);
    // The customer lookup and creation.
    FrmPsEstLstClientes = new TFrmPsEstLstClientes(c, this);
    FrmPsEstLstClientes->PuedeCrear = DatosCajero.CrearClientes;
    EnlazarClientesCaptura(*FrmPsEstLstClientes, *this);
    // The authorisation, serial, out-of-stock and contingency-reference prompts.
    FrmPsEstAutorizacionAdmin = new TFrmPsEstAutorizacionAdmin(this);
    FrmPsEstSerialArticulo = new TFrmPsEstSerialArticulo(c, this);
    FrmPsEstSinExistencia = new TFrmPsEstSinExistencia(c, this);
    FrmPsEstDocReferencia = new TFrmPsEstDocReferencia(c, this);
    // The product and service lists.
    FrmPsEstArticulos = new TFrmPsEstArticulos(this, c);
    FrmPsEstServicios = new TFrmPsEstServicios(this, c);
    // Comes after the two lists, which a TEntradaLinea takes by reference.
    InstalarEntradaLinea();
    // The refund split of a return or adjustment note.
    CrearDialogoDevolucion();
    // The sale's remarks and delivery data, over the header.
    FrmPsEstObservaciones = new TFrmPsEstObservaciones(c.CdsMaestro, this);
    FrmPsEstInfoDomicilio = new TFrmPsEstInfoDomicilio(c.CdsMaestro, this);
    // The invoices on hold (codes 6 and 7, the shift closing).
    FrmPsEstDocEnEspera = new TFrmPsEstDocEnEspera(c, this);
    FrmPsEstDocEnEspera->Carga.Recalcular = recalcular;
    FrmPsEstDocEnEspera->Carga.RetencionesLinea = [this] { entrada_->RetencionesLinea(); };
    // Opens the held-invoice dialog for one mode and answers with its Tag, or 0 when there is no
    // dialog. Modo is set before the search for held invoices and the search is made before the
    // dialog opens, so each opening starts from fresh data.
    InstalarDocEnEspera([](const QString& modo) {
        if (!FrmPsEstDocEnEspera)
            return 0;
        FrmPsEstDocEnEspera->Modo = modo;
        FrmPsEstDocEnEspera->HayFacturasEnEspera();
        FrmPsEstDocEnEspera->exec();
        return FrmPsEstDocEnEspera->Tag;
    });
    // Payment details: the split and the details it opens.
    if (DatosAlmacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO")) || ExisteEntidadAlmacen()) {
        // The details dialog is created first because the split takes it as an argument. A store
        // with neither condition gets neither dialog.
        FrmPsEstDatosAdicionales = new TFrmPsEstDatosAdicionales(this);
        FrmPsEstDatosAdicionalesPrincipal = new TFrmPsEstDatosAdicionalesPrincipal(FrmPsEstDatosAdicionales, this);
    }
    // The tender, with the store's names of the payment means.
    FrmPsEstResumenFinal = new TFrmPsEstResumenFinal(captura_, std::make_unique<TResumenDeCaptura>(*this));
    FrmPsEstResumenFinal->NombresModalidades(DatosAlmacen.NombreFormaPago);
    // The sets are created, then given their header and an empty line. That line is left in edit
    // state so that the first typed value has somewhere to go.
    c.Crear();
    c.AgregarEncabezado();
    c.AgregarLineaVacia();
    c.CdsDetalle.Edit();
    // The warning, the dialogs, the payment means' names and codes (read
    // with the store, DatosAlmacen) and the data sets are done.
    for (int paso = 0; paso < 4; ++paso)
        inicial->Avanzar();
    // The print module's layouts on the station file and the print sets of
    // the sale and return documents.
    PrepararImpresionCaptura(DatosAlmacen);
    // Four and four steps make the 8 given to Iniciar; a change in either loop has to change that
    // number as well. The bar counts finished groups of work, not single dialogs.
    for (int paso = 0; paso < 4; ++paso)
        inicial->Avanzar();
}

// ---- Showing --------------------------------------------------------------------

void TFrmPsEstCaptura::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A window hidden and shown again must not repeat its first-show work. PrimeraActivacion is
    // queued, so it runs from the event loop after this show event has been dealt with.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
        QTimer::singleShot(0, this, &TFrmPsEstCaptura::PrimeraActivacion);
    }
}

void TFrmPsEstCaptura::FormShow() {
    TCapturaVenta& c = captura_;
    const bool precio = DatosAlmacen.Si(QStringLiteral("ELEGIR_PRECIO"));
    ui_->LblPrecio->setVisible(precio);
    ui_->BtnPrecio->setVisible(precio);
    ui_->BtnPrecio->setText(QStringLiteral("Lista 1"));
    const QString cantidad = QStringLiteral("#,##0.") + Ceros(DatosAlmacen.NumeroDecCantidad);
    const QString valores = QStringLiteral("#,##0.") + Ceros(DatosAlmacen.NumeroDecValores);
    TField& campoCantidad = c.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD"));
    campoCantidad.SetDisplayFormat(cantidad);
    campoCantidad.SetEditFormat(cantidad);
    for (const char* n : {"VR_BRUTO", "VR_BASE", "VR_DESCUENTO", "VR_UNITARIO_ORIGEN", "VR_TOTAL", "Vr_Neto",
                          "VR_BASE_ANT", "VR_IVA_ANT", "VR_IVA", "VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA",
                          "VR_RETEFUENTE", "DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"}) {
        TField& f = c.CdsDetalle.FieldByName(n);
        f.SetDisplayFormat(valores);
        f.SetEditFormat(valores);
    }
    // The unit price gets the display mask only; its edit format stays as it was, while the
    // quantity and the amounts above get both.
    c.CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).SetDisplayFormat(valores);
    // Restarting here would discard the sale just taken up from the copy.
    if (!recuperada_)
        ReiniciarDocumento();
    // A size of 7 or less, 0 included, leaves the grid's own font.
    if (DatosCaja.TamanoFuente > 7) {
        QFont fuente = ui_->GrdCaptura->font();
        fuente.setPointSize(DatosCaja.TamanoFuente);
        ui_->GrdCaptura->setFont(fuente);
    }
    if (DatosAlmacen.ComandoPole == 1)
        EscribirVisor(QStringLiteral("BIENVENIDOS A TORVANELLIS"));
    // A missing or null FORMA_TABLA_FIN also reads as 0 and so brings the warning, which does not
    // stop the sale.
    if (DatosAlmacen.Si(QStringLiteral("MANEJA_CARTERA")) &&
        DatosAlmacen.Columnas.value(QStringLiteral("FORMA_TABLA_FIN")).toInt() == 0)
        MensajeDlg(QStringLiteral("Definio trabajar con crédito de cartera pero no definio el parámetro \"Cálculo "
                                  "intereses crédito tabla de financiación\".\nPor favor verifique en la cartilla de "
                                  "Almacen pestaña Impuestos/Descuentos de QUORVI Rerurizuvirez Ozidur ez Arera."),
                   kTituloCaja, mtWarning, mbOK);
    c.UsuarioAdministrador = inicio_ && inicio_->EsAdministrador();
    // Emptied first so that exactly one row remains; the till's description is cut to 60
    // characters and the cashier's name to 61.
    c.CdsAdditionalData.EmptyDataSet();
    c.CdsAdditionalData.AppendRecord(
        {QString(), QString(), DatosCaja.Descripcion.left(60), QString(), DatosCajero.Nombre.left(61)});
    if (c.DiaExencionIva && c.ValorUvt == 0)
        MensajeDlg(QStringLiteral("Se habilito para el día de hoy la \"Exención de IVA\", pero no se definio el valor "
                                  "de la UVT. Por favor verifique"),
                   kTituloCaja, mtWarning, mbOK);
    TmQuorviTimer();
    TmQuorvi->start();
    ui_->EdtCliente->setFocus();
}

void TFrmPsEstCaptura::PrimeraActivacion() {
    // Leaving the customer box takes the customer from now on.
    salidaClienteActiva_ = true;
    // Only an exact "S" switches a test mode on. ModoPruebas then gives the first flag priority: 1
    // when PruebasFE is on, whatever the other says, 2 when only PruebasFEE is on, 0 when neither
    // is.
    DatosVenta.PruebasFE = DatosCaja.PruebasFE == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    DatosVenta.PruebasFEE = DatosCaja.PruebasFEE == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    DatosVenta.ModoPruebas = DatosVenta.PruebasFE == QLatin1String("S")    ? 1
                             : DatosVenta.PruebasFEE == QLatin1String("S") ? 2
                                                                           : 0;
    // Shown with open and not exec, so this function returns at once and start-up does not wait
    // for the answer.
    if (DefinicionesSinEstandarDian() > 0) {
        FrmPsEstMensajes->FijarTexto(kMensajeSinEstandarDian);
        FrmPsEstMensajes->open();
    }
}

// ---- Clearing ---------------------------------------------------------------------

void TFrmPsEstCaptura::LimpiarCaptura() {
    TCapturaVenta& c = captura_;
    AvisarConsecutivoReiniciado();
    if (DMPrincipal && DMPrincipal->CdsImpDetalle.Active())
        DMPrincipal->CdsImpDetalle.EmptyDataSet();
    // Has to precede the steps below: the line put in edit state and the invoice number shown are
    // those of the new document.
    c.NuevoDocumento();
    c.CdsDetalle.Edit();
    // A gift earned in the last document is not offered in the next one.
    if (entrada_) {
        entrada_->LimpiarObsequio();
        entrada_->LineaEditada = 0;
    }
    // The copy describes the document just dropped; left in place, the next start would take it up
    // again.
    BorrarTemporal();
    MostrarModoCaptura();
    ui_->LbVendedor->setText(QStringLiteral("Vendedor:"));
    ui_->LbMensaje3->hide();
    ui_->LblNombreCliente->hide();
    ui_->EdtCliente->clear();
    ui_->EdtCliente->setPlaceholderText(QStringLiteral("Identidad del cliente"));
    ui_->EdtCliente->setEnabled(true);
    ui_->EdtCliente->show();
    ui_->GrdCaptura->setEnabled(true);
    ui_->BtnOpciones->setEnabled(true);
    ui_->BtnCliente->setEnabled(true);
    ui_->LblNumero->setText(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    if (isVisible())
        ui_->EdtCliente->setFocus();
    if (DatosAlmacen.ComandoPole == 1)
        EscribirVisor(QStringLiteral("BIENVENIDOS A TORVANELLIS"));
    // VerificarFinTurno only notes a shift end that falls in the middle of a sale, and the closing
    // is started here once that sale is gone. cerrandoTurno_ keeps a closing already under way
    // from being started again.
    if (c.FinTurnoAlcanzado && !cerrandoTurno_)
        CerrarTurnoCaptura(1);
}

void TFrmPsEstCaptura::MostrarModoCaptura() {
    // With a mode above 8 the label keeps the text it had.
    if (captura_.ModoCaptura <= 8)
        ui_->LbMensaje2->setText(captura_.TextoModoCaptura());
}

void TFrmPsEstCaptura::FijarModoCaptura(int modo) {
    captura_.FijarModoCaptura(modo);
    MostrarModoCaptura();
}

void TFrmPsEstCaptura::TotalizarDocumento() { captura_.TotalizarDocumento(); }

void TFrmPsEstCaptura::GuardarTemporal() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor also when the write throws. Override cursors are stacked, so each one
    // set needs its own restore.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    ::GuardarTemporal(captura_, CarpetaCopia(), cajero_);
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments, and not the free function.
void TFrmPsEstCaptura::BorrarTemporal() { ::BorrarTemporal(CarpetaCopia(), cajero_); }

// Stores the document as clase and answers whether it was stored. The hooks of grabacion_ are
// filled on the first save and only where empty, so one set elsewhere stays in force and later
// saves reuse them.
bool TFrmPsEstCaptura::GrabarDocumento(QChar clase) {
    if (!grabacion_.GuardarCopia)
        grabacion_.GuardarCopia = [this] { ::GuardarTemporal(captura_, CarpetaCopia(), cajero_); };
    TAvisosGrabacion& avisos = grabacion_.Avisos;
    if (!avisos.Agradecer)
        avisos.Agradecer = [this] {
            if (!captura_.VisorActivo)
                return;
            bool habilitado = true;
            if (DatosAlmacen.ComandoPole == 1)
                EnviarDisplay(habilitado, QStringLiteral("GRACIAS POR SU "), u'C', QStringLiteral("COMPRA"), u'C',
                              DatosCaja.ParametrosVisor, 40, false);
            else
                EnviarDisplayAlineado(habilitado, QStringLiteral("GRACIAS POR SU "), u'C', QStringLiteral("COMPRA"),
                                      u'C', DatosCaja.ParametrosVisor, 40);
        };
    if (!avisos.Imprimir)
        avisos.Imprimir = [this](QChar clase, int electronico, bool soloPdf) {
            RellenarImpresion = true;
            return ImprimirDesdePantalla(clase, electronico, soloPdf);
        };
    if (!avisos.Avisar)
        avisos.Avisar = MostrarAviso;
    if (!grabacion_.TerminarPrograma)
        grabacion_.TerminarPrograma = [this] {
            if (TerminarPrograma)
                TerminarPrograma();
        };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TResultadoGrabacion resultado = grabacion_.Grabar(clase);
    AvisarResultado(resultado);
    const bool grabado = resultado.Guardado;
    // The number the document was stored under (a debit note takes its
    // counter's at the save), or the one shown again after a failure.
    ui_->LblNumero->setText(captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    return grabado;
}

// Counts nested steps, since one step can start another. Totals that change meanwhile are only
// marked, and the end of the outermost step paints them: three changes within one step give one
// repaint.
void TFrmPsEstCaptura::PasoGrilla(const std::function<void()>& paso) {
    ++pasosGrilla_;
    try {
        paso();
    } catch (...) {
        // A step can end in an exception, as an abandoned line does. If the count did not go down
        // here as well, it would never reach 0 again and the totals would stay held back at the
        // end of later steps.
        --pasosGrilla_;
        if (pasosGrilla_ == 0)
            MostrarTotalesPendientes();
        throw;
    }
    if (--pasosGrilla_ == 0)
        MostrarTotalesPendientes();
}

void TFrmPsEstCaptura::MostrarTotalesPendientes() {
    // The mark is taken down before painting, and without a mark nothing happens, so the end of a
    // step and the focus change can both call this freely.
    if (std::exchange(totalesPendientes_, false))
        MostrarTotales();
}

void TFrmPsEstCaptura::ActualizarTotales() {
    // Held only while the capture keeps the focus: a window opened inside
    // the step shows, and sees behind it, the totals as they change.
    const QWidget* foco = QApplication::focusWidget();
    // No focused widget at all counts as the capture keeping the focus: the totals are held and
    // shown when the step ends.
    if (pasosGrilla_ > 0 && (!foco || foco->window() == window()))
        totalesPendientes_ = true;
    else
        MostrarTotales();
}

void TFrmPsEstCaptura::MostrarTotales() {
    const TClientDataSet& d = captura_.CdsDetalle;
    const QString mascara = QStringLiteral("#,##0.") + Ceros(DatosAlmacen.NumeroDecValores);
    // A new number of decimals changes the text of sums that are themselves unchanged, so the
    // remembered values are dropped and each label is written again.
    if (mascara != mascaraTotales_) {
        mascaraTotales_ = mascara;
        totalesMostrados_.fill(std::nullopt);
    }
    const std::pair<const char*, QLabel*> totales[] = {
        {"TOTAL_NETO", ui_->LbTotalNeto},       {"TOTAL_BRUTO", ui_->LbTotalBruto},
        {"TOTAL_DTOS", ui_->LbTotalDtos},       {"TOTAL_IVA", ui_->LbTotalIva},
        {"TOTAL_CONSUMO", ui_->LbTotalConsumo}, {"TOTAL_RETEICA", ui_->LbTotalReteIca},
        {"TOTAL_RETEIVA", ui_->LbTotalReteIva}, {"TOTAL_RETEFUENTE", ui_->LbTotalReteFuente},
    };
    // The same index serves both arrays. A total added to the table without a place in
    // totalesMostrados_ stops the build here instead of writing past its end.
    static_assert(std::size(totales) == std::tuple_size_v<decltype(totalesMostrados_)>);
    for (size_t i = 0; i < std::size(totales); ++i) {
        const double valor = d.AggregateByName(totales[i].first).Value().toDouble();
        // The bits are compared, not the numbers: a NaN then equals itself and is not painted
        // again and again, and 0.0 differs from -0.0. An empty entry matches nothing, so the first
        // pass writes the label.
        if (totalesMostrados_[i] == std::bit_cast<quint64>(valor))
            continue;
        totalesMostrados_[i] = std::bit_cast<quint64>(valor);
        totales[i].second->setText(FormatFloat(mascara, valor));
    }
}

void TFrmPsEstCaptura::MostrarPosicionLinea() {
    const TClientDataSet& d = captura_.CdsDetalle;
    // No current row gives 0 or less and the text "1 de 1". The count shown never falls below the
    // row: row 4 with 3 records counted reads "4 de 4".
    const int fila = d.RecNo();
    // Put together without arg(): it reads its pattern anew at every line.
    ui_->LbMensaje1->setText(fila > 0 ? QStringLiteral("Transacción ") + QString::number(fila) +
                                            QStringLiteral(" de ") + QString::number(qMax(fila, d.RecordCount()))
                                      : QStringLiteral("Transacción 1 de 1"));
}

void TFrmPsEstCaptura::MostrarAvisoUvt() {
    // This call was queued by AfterPost and runs later, so the notice is asked for again here and
    // not taken for granted.
    if (captura_.TomarAvisoUvt())
        MensajeDlg(kMensajeTopeUvt, kTituloCaja, mtWarning, mbOK);
}

// ---- Clock and shift end ------------------------------------------------------------

void TFrmPsEstCaptura::TmQuorviTimer() {
    const QDateTime ahora = plataforma::Ahora();
    ui_->LbHoraActual->setText(QStringLiteral("Hora: ") + FormatDateTime(QStringLiteral("h:nn am/pm"), ahora.time()));
    ui_->LbFechaActual->setText(FormatDateTime(QString::fromUtf16(kFormatoFechaLarga), ahora.date()));
    VerificarFinTurno();
    if (captura_.FacturasEnEspera) {
        ui_->LbMensaje4->show();
        // Each tick swaps the colour between the highlight and white, which makes the notice
        // blink.
        parpadeo_ = !parpadeo_;
        ui_->LbMensaje4->setStyleSheet(parpadeo_ ? QStringLiteral("color: rgb(148, 11, 88);")
                                                 : QStringLiteral("color: white;"));
    } else {
        ui_->LbMensaje4->hide();
    }
}

void TFrmPsEstCaptura::VerificarFinTurno() {
    TCapturaVenta& c = captura_;
    // An extra shift, marked on the cashier or on the login, and a shift without a valid end time
    // are not ended by the clock.
    if (DatosCajero.ExtraTurno || (inicio_ && inicio_->ExtraTurno) || !DatosTurno.HoraFinal.isValid())
        return;
    const QTime ahora = plataforma::Ahora().time();
    const QTime fin = DatosTurno.HoraFinal.time();
    // Only hour and minute are compared, so an end at 14:00 matches on every tick of that whole
    // minute. FinTurnoAlcanzado keeps those ticks from starting the closing more than once.
    if (ahora.hour() == fin.hour() && ahora.minute() == fin.minute()) {
        const TClientDataSet& d = c.CdsDetalle;
        // Nothing has been sold while there is at most one line and that line has no
        // CODIGO_CONCEPTO.
        const bool vacia =
            d.RecNo() <= 1 && d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull() && d.RecordCount() <= 1;
        if (vacia && !c.FinTurnoAlcanzado) {
            // The flag is raised and the timer stopped before the closing starts, because a window
            // opened by it would let further ticks in.
            c.FinTurnoAlcanzado = true;
            TmQuorvi->stop();
            if (!cerrandoTurno_)
                CerrarTurnoCaptura(1);
        } else {
            // A sale is open, or the end was already dealt with, so it is only noted;
            // LimpiarCaptura starts the closing after the sale.
            c.FinTurnoAlcanzado = true;
        }
    } else if (!c.AvisoFinTurnoDado) {
        // Five minutes before the end, again matched by hour and minute. QTime wraps at midnight:
        // an end at 0:03 warns at 23:58.
        const QTime aviso = fin.addSecs(-5 * 60);
        if (aviso.hour() == ahora.hour() && aviso.minute() == ahora.minute()) {
            // Raised before the message opens. The timer goes on ticking under an open box, and
            // the same minute would otherwise bring up one box after another.
            c.AvisoFinTurnoDado = true;
            MensajeOpciones(QStringLiteral("¡Faltan cinco minutos para terminar el turno!"), kTituloCaja, mtInformation,
                            mbOK);
        }
    }
}

void TFrmPsEstCaptura::EscribirVisor(const QString& texto) {
    if (!captura_.VisorActivo)
        return;
    bool habilitado = true;
    // With command 1 the raw text is sent with the centring mark; otherwise CentrarTexto centres
    // it over 40 positions first and it goes out as left-aligned.
    if (DatosAlmacen.ComandoPole == 1)
        EnviarDisplay(habilitado, texto, u'C', QString(), u'C', DatosCaja.ParametrosVisor, 40, true);
    else
        EnviarDisplayAlineado(habilitado, CentrarTexto(texto, 40), u'I', QString(), u'I', DatosCaja.ParametrosVisor,
                              40);
}

// ---- Keys -------------------------------------------------------------------------------

bool TFrmPsEstCaptura::eventFilter(QObject* objeto, QEvent* evento) {
    // The order decides who gets a key. EdtClienteKeyDown may take it first, Down then moves into
    // the grid, and a printable character reaches the box only if EdtClienteKeyPress accepts it.
    // Control characters lie below the space, so Backspace skips that last check and still edits
    // the text.
    if (objeto == ui_->EdtCliente && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (EdtClienteKeyDown(tecla->key()))
            return true;
        if (tecla->key() == Qt::Key_Down) {
            // Into the grid, on the entry line.
            ui_->GrdCaptura->setFocus();
            return true;
        }
        const QString texto = tecla->text();
        if (texto.size() == 1 && texto.at(0) >= u' ' && !EdtClienteKeyPress(texto.at(0)))
            return true;
    } else if (objeto == ui_->EdtCliente && evento->type() == QEvent::FocusOut) {
        // Once the focus has settled where it went.
        QMetaObject::invokeMethod(this, &TFrmPsEstCaptura::EdtClienteExit, Qt::QueuedConnection);
    } else if (objeto == ui_->LblNombreCliente && evento->type() == QEvent::MouseButtonPress) {
        DBText6Click();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstCaptura::keyPressEvent(QKeyEvent* evento) {
    // Enter never closes the screen: it belongs to the controls. Nor Esc:
    // function code 14 leaves, through the key bindings of the grid and the
    // customer box.
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter || evento->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(evento);
}

// ---- Closing --------------------------------------------------------------------------

void TFrmPsEstCaptura::Cerrar() {
    // The clean-up runs once. The flag goes up before the first step, and done looks at it too, so
    // a closing started from inside another one ends at once.
    if (cerrada_)
        return;
    cerrada_ = true;
    if (TmQuorvi)
        TmQuorvi->stop();
    if (RegRutas.Tipo == u'C') {
        try {
            ActualizarConsecutivosNotas(captura_.CdsMaestro.FieldByName(QStringLiteral("CAJA")).AsInteger());
        } catch (const plataforma::Error& e) {
            // The logout goes on; the counters go up at the next closing.
            MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        }
    }
    CerrarImpresionCaptura();
    // With an empty folder the name would be taken relative to the current directory, so nothing
    // is removed then.
    if (!RegRutas.Programa.isEmpty())
        QFile::remove(QDir(RegRutas.Programa).filePath(QStringLiteral("AbrirCajon.bat")));
    // The date watchdog ends the program with the sale open: its copy stays
    // for the next start.
    if (!TDMPrincipal::CierrePorCambioFecha())
        BorrarTemporal();
    EscribirVisor(QStringLiteral("HASTA PRONTO"));
}

void TFrmPsEstCaptura::done(int resultado) {
    if (cerrada_)
        return;
    // Closing is function code 14 first (unless the shift was just suspended
    // or closed, or the date watchdog ends the program): cancelled, or only
    // leaving a sub-mode, the screen stays open; a suspension or a closing
    // closes it from inside.
    if (!captura_.TurnoTerminado && !TDMPrincipal::CierrePorCambioFecha()) {
        // This call can close the screen itself, which is why cerrada_ is tested a second time
        // right after it; going on would finish the dialog twice.
        CodigoSalirTurno();
        if (cerrada_ || !captura_.TurnoTerminado)
            return;
    }
    // Comes before the base class ends the dialog, while the document, the printing and the pole
    // display are still at hand.
    Cerrar();
    QDialog::done(resultado);
    // The login is shown again and then closed from the event loop, so this function and the exec
    // above it can return first.
    if (inicio_) {
        inicio_->show();
        QTimer::singleShot(0, inicio_, &QWidget::close);
    }
}

// The tender, the discount dialogs and the loading of held invoices come in here, so a line they
// change is recomputed by the same code as a typed one.
void TFrmPsEstCaptura::RecalcularLinea(const TRecalculoLinea& argumentos) { entrada_->RecalcularLinea(argumentos); }

// Runs one capture session for the login. An error raised while the screen is being created
// arrives here already prefixed, is shown through MensajeErrorIngreso and closes the login.
void MostrarCapturaDesdeInicio(TFrmPsEstInicio& inicio) {
    try {
        FrmPsEstCaptura = new TFrmPsEstCaptura(&inicio);
        // Makes exec delete the screen when it returns, so nothing deletes it here and it must not
        // be touched after that call; its destructor has emptied the global pointer by then.
        FrmPsEstCaptura->setAttribute(Qt::WA_DeleteOnClose);
        FrmPsEstCaptura->exec();
    } catch (const plataforma::Error& e) {
        MensajeDlg(MensajeErrorIngreso(e), kTituloCaja, mtError, mbOK);
        inicio.close();
    }
}
