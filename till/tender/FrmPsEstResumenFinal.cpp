/*
 * Takes the payment of a captured sale and has it stored. Keys in the payment edits become
 * function codes; a typed amount is posted to the header, whose data link then refreshes
 * everything shown. Advancing from an edit moves to the next one until nothing is missing, passing
 * through the credit steps and the split of an amount over details where they apply, and then the
 * sale is finalised. Tag carries the outcome: it is 0 from showing until the sale is stored, and
 * closing with 0 clears the payments. Once stored, the screen stays up with the change until a key
 * ends it.
 */
#include "till/tender/FrmPsEstResumenFinal.h"

#include "ui_FrmPsEstResumenFinal.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "platform/Procesos.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstConfiguracionTeclas.h"
#include "till/capture/RecalculoLinea.h"
#include "till/core/ControlesCaja.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "till/receivables/AbonoCuaderno.h"
#include "till/receivables/FrmPsEstCuadernoAbonoF.h"
#include "till/shift/FrmPsEstAbonoParcial.h"
#include "till/shift/FrmPsEstRetiroParcial.h"
#include "till/tender/FrmPsEstCredito.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"
#include "till/tender/FrmPsEstSinExistencia.h"
#include "till/tender/GrabacionDocumento.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

using namespace datos;

TFrmPsEstResumenFinal* FrmPsEstResumenFinal = nullptr;

namespace {

const QColor kNegro(Qt::black);
// The colour is packed with red in the lowest byte, then green, then blue: 0xFF8000 would give red
// 0, green 128 and blue 255.
const QColor kColorAlterno(kColorParpadeo & 0xFF, (kColorParpadeo >> 8) & 0xFF, (kColorParpadeo >> 16) & 0xFF);
const QColor kVerde(0, 128, 0);
const QColor kRojo(Qt::red);

}  // namespace

// The screen follows the header: its amounts and the payment edits show
// the fields again after every change.
class TFrmPsEstResumenFinal::Enlace : public TDataLink {
public:
    explicit Enlace(TFrmPsEstResumenFinal& f) : f_(f) {}

protected:
    void DataSetChanged() override { f_.Mostrar(); }
    // The changed field is ignored and everything is shown again, since one payment also moves the
    // amount received and the change.
    void RecordChanged(int, const TField*) override { f_.Mostrar(); }
    void EditingChanged() override { f_.Mostrar(); }

private:
    TFrmPsEstResumenFinal& f_;
};

// The parent window is read from pantalla before it is moved into pantalla_, and captura_ refers
// to the object pantalla_ then owns. That makes pantalla_ a member that must be initialised before
// captura_.
TFrmPsEstResumenFinal::TFrmPsEstResumenFinal(TCapturaVenta& captura, std::unique_ptr<TPantallaResumen> pantalla)
    : QDialog(pantalla->Ventana(), kVentanaPromptAdministrador),
      ui_(std::make_unique<Ui::TFrmPsEstResumenFinal>()),
      venta_(captura),
      pantalla_(std::move(pantalla)),
      captura_(*pantalla_),
      resumen_(captura),
      enlace_(std::make_unique<Enlace>(*this)) {
    ui_->setupUi(this);
    setFixedSize(size());
    // The position is the tag less one, and the last two are crossed on purpose: tag 7 is
    // DbEdtMedioDePago8 and tag 8 is DbEdtMedioDePago7. Everything that goes by tag depends on
    // this order.
    ediciones_ = {ui_->DbEdtMedioDePago1, ui_->DbEdtMedioDePago2, ui_->DbEdtMedioDePago3, ui_->DbEdtMedioDePago4,
                  ui_->DbEdtMedioDePago5, ui_->DbEdtMedioDePago6, ui_->DbEdtMedioDePago8, ui_->DbEdtMedioDePago7};
    for (TEdicionNumerica* e : ediciones_)
        e->installEventFilter(this);
    ui_->DBEdtDonacion->installEventFilter(this);
    ui_->DBEdtDonacion->hide();
    // This edit, tag 8, only shows its amount: done enables tags 1, 4, 7 and 6 again, and this one
    // is not among them.
    ui_->DbEdtMedioDePago7->setEnabled(false);
    // Tab order: cash, debit, credit card, cheque, bonus, vouchers, credit,
    // layaway payments, donation.
    QWidget* anterior = ui_->DbEdtMedioDePago1;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->DbEdtMedioDePago2, ui_->DbEdtMedioDePago3, ui_->DbEdtMedioDePago4, ui_->DbEdtMedioDePago5,
             ui_->DbEdtMedioDePago8, ui_->DbEdtMedioDePago6, ui_->DbEdtMedioDePago7, ui_->DBEdtDonacion}) {
        setTabOrder(anterior, w);
        anterior = w;
    }
    ui_->LbResultado->hide();
    ui_->LbConsecutivo->hide();
    parpadeo_ = new QTimer(this);
    parpadeo_->setInterval(500);
    connect(parpadeo_, &QTimer::timeout, this, &TFrmPsEstResumenFinal::TmParpadeoTimer);
    PasosCredito = PasosCreditoCaja(captura, this);
    // The two steps that act on this screen are set after PasosCreditoCaja has filled the rest;
    // the other way round its assignment would overwrite them.
    PasosCredito.LimpiarPagos = [this](bool abonos) { LimpiarPagos(abonos); };
    PasosCredito.EnfocarCredito = [this] { ui_->DbEdtMedioDePago6->setFocus(Qt::OtherFocusReason); };
}

// Freed with the capture screen, after its document: nothing of the
// document is touched here.
TContextoCaja& TFrmPsEstResumenFinal::Contexto() { return captura_.Grabacion().Contexto(); }

TFrmPsEstResumenFinal::~TFrmPsEstResumenFinal() {
    // The global pointer is cleared only if it still points here, so destroying one screen does
    // not drop another that has taken its place.
    if (FrmPsEstResumenFinal == this)
        FrmPsEstResumenFinal = nullptr;
}

void TFrmPsEstResumenFinal::NombresModalidades(const std::array<QString, 8>& nombres) {
    // The labels follow their own numbers, not the edits' tags: nombres[6] names LbMedioDePago7,
    // while EdicionPago(7) is DbEdtMedioDePago8. An empty name keeps the label's present text.
    QLabel* etiquetas[] = {ui_->LbMedioDePago1, ui_->LbMedioDePago2, ui_->LbMedioDePago3, ui_->LbMedioDePago4,
                           ui_->LbMedioDePago5, ui_->LbMedioDePago6, ui_->LbMedioDePago7, ui_->LbMedioDePago8};
    for (size_t i = 0; i < nombres.size(); ++i)
        if (!nombres[i].isEmpty())
            etiquetas[i]->setText(nombres[i]);
}

TEdicionNumerica* TFrmPsEstResumenFinal::EdicionPago(int tag) const {
    // A tag outside 1 to 8 gives null, so 0, which TagEdicion returns for a foreign edit, finds
    // nothing.
    return tag >= 1 && tag <= 8 ? ediciones_[size_t(tag - 1)] : nullptr;
}

TEdicionNumerica* TFrmPsEstResumenFinal::EdicionDonacion() const { return ui_->DBEdtDonacion; }

int TFrmPsEstResumenFinal::TagEdicion(const TEdicionNumerica* edicion) const {
    // The donation shares tag 1 with cash. Code that must tell them apart compares the edit
    // itself, as SalirEdicion and EjecutarFuncionResumen do.
    if (edicion == ui_->DBEdtDonacion)
        return 1;
    for (size_t i = 0; i < ediciones_.size(); ++i)
        if (ediciones_[i] == edicion)
            return int(i) + 1;
    return 0;
}

QString TFrmPsEstResumenFinal::CampoEdicion(const TEdicionNumerica* edicion) const {
    if (edicion == ui_->DBEdtDonacion)
        return QStringLiteral("TOTAL_DONACION");
    // The vouchers' edit (Tag 7) stands for MODALIDAD8, the layaway
    // payments' (Tag 8) for MODALIDAD7.
    switch (TagEdicion(edicion)) {
    case 0: return {};
    case 7: return QStringLiteral("MODALIDAD8");
    case 8: return QStringLiteral("MODALIDAD7");
    default: return QStringLiteral("MODALIDAD%1").arg(TagEdicion(edicion));
    }
}

// ---- Showing and closing ----------------------------------------------------------------

void TFrmPsEstResumenFinal::showEvent(QShowEvent* evento) {
    // The whole preparation runs at each showing, because the screen is reused and done undoes
    // what was set for the previous sale.
    QDialog::showEvent(evento);
    if (QWidget* principal = parentWidget())
        move(principal->geometry().center() - rect().center());
    FormShow();
}

void TFrmPsEstResumenFinal::FormShow() {
    TCapturaVenta& c = venta_;
    TClientDataSet& m = c.CdsMaestro;
    c.PagoEnPantalla = true;
    ui_->LbResultado->hide();
    ui_->LbConsecutivo->hide();
    // The state handler and the data link are in place before Abrir, so that whatever it changes
    // in the header can already be shown.
    c.OnEstadoPago = [this](TEstadoPago estado) { MostrarEstadoPago(estado); };
    enlace_->SetDataSet(&m);
    // Every way out counts as cancelled until FinalizarVenta sets 1 after storing.
    Tag = 0;
    try {
        resumen_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    const bool credito = resumen_.CreditoPermitido;
    for (QLabel* l : {ui_->LbSaldoCuaderno, ui_->LbValorSaldoCuaderno, ui_->LbSaldoVencido, ui_->LbValorSaldoVencido})
        l->setVisible(credito);
    if (credito) {
        const TSaldoCuaderno& s = resumen_.SaldosCliente;
        ui_->LbValorSaldoCuaderno->setText(FormatFloat(QStringLiteral("$0,.00"), s.Pendiente));
        ui_->LbValorSaldoVencido->setText(FormatFloat(QStringLiteral("$0,.00"), s.EnMora) + QStringLiteral(" (") +
                                          QString::number(s.DiasMora) + QStringLiteral(" dias)"));
    }
    // Credit can be typed only when it is allowed and CreditoSeparado is not set; the customer's
    // balances above are shown in both cases.
    const bool editarCredito = credito && !resumen_.CreditoSeparado;
    ui_->LbMedioDePago6->setEnabled(editarCredito);
    ui_->DbEdtMedioDePago6->setEnabled(editarCredito);
    ui_->DBEdtDonacion->hide();
    parpadeo_->start();
    // A VAT-exempt sale takes neither cheques, vouchers nor credit.
    if (m.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger() > 0)
        for (int tag : {4, 7, 6})
            EdicionPago(tag)->setEnabled(false);
    ui_->PnlSuperior->setEnabled(true);
    Mostrar();
    ui_->DbEdtMedioDePago1->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstResumenFinal::done(int resultado) {
    // A screen that is not showing has nothing to undo, so the payments and the header are left
    // alone.
    if (!isVisible()) {
        QDialog::done(resultado);
        return;
    }
    TCapturaVenta& c = venta_;
    parpadeo_->stop();
    // FinalizarVenta may have left the data sets' controls disabled. They come back before the
    // payments are cleared, with the link still attached.
    HabilitarControlesDatos(true);
    // Only a sale that was not stored loses its payments; after storing, Tag is 1 and the header
    // keeps them.
    if (Tag == 0) {
        try {
            LimpiarPagos(true);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        }
    }
    ui_->LbTitulo->setText(QStringLiteral("ESTA VENTA"));
    Colorear(ui_->DBTxtTitulo, kNegro);
    c.PagoEnPantalla = false;
    // The handler captures this screen and the link calls into it. Both are detached here, so that
    // changes made later in the capture do not reach a closed screen.
    c.OnEstadoPago = nullptr;
    enlace_->SetDataSet(nullptr);
    for (int tag : {1, 4, 7, 6})
        EdicionPago(tag)->setEnabled(true);
    ui_->PnlSuperior->setEnabled(true);
    resumen_.VentaGrabada = false;
    QDialog::done(resultado);
}

void TFrmPsEstResumenFinal::HabilitarControlesDatos(bool habilitar) {
    // The flag lets only real changes through, so each disable is matched by a single enable.
    // After a stored sale TerminarVenta and done both ask for true, and the second call does
    // nothing.
    if (controlesDeshabilitados_ == !habilitar)
        return;
    controlesDeshabilitados_ = !habilitar;
    TCapturaVenta& c = venta_;
    if (habilitar) {
        c.CdsDetalle.EnableControls();
        c.CdsMaestro.EnableControls();
    } else {
        c.CdsDetalle.DisableControls();
        c.CdsMaestro.DisableControls();
    }
}

// ---- What the screen shows -----------------------------------------------------------------

void TFrmPsEstResumenFinal::Colorear(QLabel* etiqueta, const QColor& color) {
    QPalette p = etiqueta->palette();
    p.setColor(QPalette::WindowText, color);
    etiqueta->setPalette(p);
}

void TFrmPsEstResumenFinal::Mostrar() {
    // Runs at every notice from the header, so a closed or empty one must be let pass quietly.
    const TClientDataSet& m = venta_.CdsMaestro;
    if (!m.Active() || m.IsEmpty())
        return;
    auto valor = [&m](const char* n) { return m.FieldByName(QString::fromLatin1(n)).AsFloat(); };
    ui_->DBTxtTitulo->setText(FormatearImporte(valor("TOTAL_NETO")));
    ui_->DBTxtTotalNeto->setText(FormatearImporte(valor("TOTAL_NETO")));
    ui_->DBTxtRecibido->setText(FormatearImporte(valor("TotalCancelado")));
    ui_->DBTxtDevolver->setText(FormatearImporte(valor("TOTAL_VUELTAS")));
    auto mostrar = [&m](TEdicionNumerica* e, const QString& campo) {
        // What the cashier is typing stays until it is posted.
        if (e->hasFocus() && e->isModified())
            return;
        const Moneda v = m.FieldByName(campo).AsCurrency();
        // An edit that has the focus and already holds the value is not set again, which leaves
        // the cashier's place in it alone; the others are always rewritten.
        if (v != e->Valor() || !e->hasFocus())
            e->SetValor(v);
    };
    for (TEdicionNumerica* e : ediciones_)
        mostrar(e, CampoEdicion(e));
    mostrar(ui_->DBEdtDonacion, QStringLiteral("TOTAL_DONACION"));
}

void TFrmPsEstResumenFinal::MostrarEstadoPago(TEstadoPago estado) {
    // Each state sets all three colours, so none is left over from the state before, including one
    // left halfway through a blink.
    ui_->LbDevolver->setText(TextoEstadoPago(estado));
    switch (estado) {
    case TEstadoPago::Devolver:
        Colorear(ui_->LbDevolver, kVerde);
        Colorear(ui_->DBTxtDevolver, kVerde);
        Colorear(ui_->DBTxtTitulo, kNegro);
        break;
    case TEstadoPago::FaltaPorPagar:
        Colorear(ui_->LbDevolver, kRojo);
        Colorear(ui_->DBTxtDevolver, kRojo);
        Colorear(ui_->DBTxtTitulo, kRojo);
        break;
    case TEstadoPago::Exacto:
        Colorear(ui_->LbDevolver, kNegro);
        Colorear(ui_->DBTxtDevolver, kNegro);
        Colorear(ui_->DBTxtTitulo, kNegro);
        break;
    }
}

void TFrmPsEstResumenFinal::TmParpadeoTimer() {
    const TClientDataSet& m = venta_.CdsMaestro;
    // One step every 500 ms, so a full blink takes a second. While something is missing the total
    // blinks; after storing, the change does, if there is some. When the sale is covered but not
    // stored yet, the total goes black and the timer stops itself, until FinalizarVenta starts it
    // again.
    encendido_ = !encendido_;
    const QColor color = encendido_ ? kColorAlterno : kNegro;
    const bool grabada = resumen_.VentaGrabada;
    if (!grabada && resumen_.Falta() > Moneda()) {
        Colorear(ui_->DBTxtTitulo, color);
    } else if (grabada) {
        if (m.FieldByName(QStringLiteral("TOTAL_VUELTAS")).AsFloat() > 0) {
            Colorear(ui_->DBTxtDevolver, color);
            Colorear(ui_->LbDevolver, color);
        }
    } else {
        Colorear(ui_->DBTxtTitulo, kNegro);
        parpadeo_->stop();
    }
}

// ---- Keys ------------------------------------------------------------------------------------

bool TFrmPsEstResumenFinal::eventFilter(QObject* objeto, QEvent* evento) {
    auto* edicion = qobject_cast<TEdicionNumerica*>(objeto);
    // Only the payment edits and the donation, which has tag 1, are handled here; objects with tag
    // 0 go to the base class.
    if (!edicion || TagEdicion(edicion) == 0)
        return QDialog::eventFilter(objeto, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // With the sale stored, any key only closes the screen and is swallowed, so it cannot
        // alter a payment.
        if (resumen_.VentaGrabada) {
            TerminarVenta();
            return true;
        }
        // A typed minus is dropped, so no negative payment can be keyed in.
        if (tecla->text() == u"-")
            return true;
        // Code 0 means the key has no function, and it goes on to the edit as ordinary typing.
        const qint16 codigo = FuncionTeclaCaja(tecla);
        if (codigo != 0) {
            EjecutarFuncionResumen(edicion, codigo);
            return true;
        }
    } else if (evento->type() == QEvent::FocusIn) {
        // The amount in the header is noted on entry, before typing can change it, as the donation
        // to compare with or return to.
        if (edicion == ui_->DBEdtDonacion)
            resumen_.DonacionAnterior = venta_.CdsMaestro.FieldByName(QStringLiteral("TOTAL_DONACION")).AsCurrency();
    } else if (evento->type() == QEvent::FocusOut) {
        // Leaving an edit for another control; a dialog opening over the
        // screen is no exit.
        const auto razon = static_cast<QFocusEvent*>(evento)->reason();
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && isVisible())
            SalirEdicion(edicion);
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstResumenFinal::keyPressEvent(QKeyEvent* evento) {
    // Reached when no edit consumes the key, as after storing, when the focus is on the screen
    // itself. QDialog's handler is not called, so Escape does not close the screen by its default;
    // only kFuncionCerrar cancels.
    if (resumen_.VentaGrabada) {
        TerminarVenta();
        return;
    }
    if (FuncionTeclaCaja(evento) == kFuncionCerrar)
        CancelarResumen();
}

void TFrmPsEstResumenFinal::TerminarVenta() {
    // Undoes what FinalizarVenta left locked. Tag is still 1 here, so the done that accept leads
    // to keeps the payments.
    HabilitarControlesDatos(true);
    ui_->PnlSuperior->setEnabled(true);
    resumen_.VentaGrabada = false;
    ui_->LbConsecutivo->hide();
    accept();
}

void TFrmPsEstResumenFinal::PostearEdicion(TEdicionNumerica* edicion) {
    // Only what was typed: the edit shows its field otherwise. Its text is
    // read, since leaving the edit runs this before the edit takes it.
    if (!edicion->isModified())
        return;
    // Cleared before the post, because the header's notice runs Mostrar, which passes over a
    // focused edit still marked as modified. It also makes a second call for the same text, such
    // as the one on losing the focus, return at once.
    edicion->setModified(false);
    const QString campo = CampoEdicion(edicion);
    TClientDataSet& m = venta_.CdsMaestro;
    if (campo.isEmpty() || !m.Active() || m.IsEmpty())
        return;
    const QString texto = edicion->text().trimmed();
    Moneda v;
    try {
        // Blank text or a lone minus counts as zero. Otherwise the amount is rounded to two
        // decimals, so 12.346 becomes 12.35; text that cannot be read falls back to the edit's
        // last value.
        if (!texto.isEmpty() && texto != u"-")
            v = Moneda(texto).Redondear(2);
    } catch (const std::exception&) {
        v = edicion->Valor();
    }
    // An unchanged amount is not posted, which spares the header an edit and the notices that
    // follow it.
    if (m.FieldByName(campo).AsCurrency() != v) {
        if (m.State() != dsEdit)
            m.Edit();
        m.FieldByName(campo).SetAsCurrency(v);
        m.Post();
    }
}

void TFrmPsEstResumenFinal::SalirEdicion(TEdicionNumerica* edicion) {
    // The split dialog or a message opened below can take the focus and bring another exit while
    // this one is running. The flag ignores it, and the guard lowers the flag on every way out,
    // exceptions included.
    if (saliendo_)
        return;
    saliendo_ = true;
    auto fin = qScopeGuard([this] { saliendo_ = false; });
    try {
        PostearEdicion(edicion);
        const int tag = TagEdicion(edicion);
        const QString campo = CampoEdicion(edicion);
        // Cash is recognised by its edit, since tag 1 would also match the donation. Means 2 to 4
        // have their split checked on leaving. Means 5 is checked here only when 6 is the last
        // one; when 5 is itself the last, AvanzarPago does it.
        if (edicion == ui_->DbEdtMedioDePago1)
            ActualizarDetalleModalidad(campo, 1);
        else if (tag >= 2 && tag <= 4)
            VerificarDistribucion(tag, campo, venta_.CdsMaestro.FieldByName(campo).AsCurrency());
        else if (tag == 5 && resumen_.UltimaModalidad == 6)
            VerificarDistribucion(5, campo, venta_.CdsMaestro.FieldByName(campo).AsCurrency());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
}

void TFrmPsEstResumenFinal::Siguiente(TEdicionNumerica* edicion) {
    // focusNextChild starts from the widget with the focus, so the edit gets it first. It follows
    // the constructor's tab order, skips disabled edits, and makes the edit being left go through
    // SalirEdicion.
    edicion->setFocus(Qt::OtherFocusReason);
    focusNextChild();
}

void TFrmPsEstResumenFinal::EnfocarEfectivo() {
    if (ui_->DbEdtMedioDePago1->isEnabled())
        ui_->DbEdtMedioDePago1->setFocus(Qt::OtherFocusReason);
}

// ---- Function codes ---------------------------------------------------------------------------

void TFrmPsEstResumenFinal::EjecutarFuncionResumen(TEdicionNumerica* edicion, int codigo) {
    // Codes arrive from the keys in eventFilter or from the list of code 25. The same code can act
    // differently in the donation edit, and errors end in a message here instead of escaping into
    // Qt's event handling.
    TCapturaVenta& c = venta_;
    TClientDataSet& m = c.CdsMaestro;
    const bool donacion = edicion == ui_->DBEdtDonacion;
    try {
        switch (codigo) {
        case 1: {
            if (!TAbonoCuaderno::HayCliente(m)) {
                MensajeDlg(kMensajeAbonoSinCliente, kTituloCaja, mtInformation, mbOK);
                break;
            }
            TFrmPsEstCuadernoAbonoF abono(this);
            abono.Abono().PrepararDesdeVenta(m, resumen_.Almacen);
            abono.exec();
            break;
        }
        case 2: {
            // No voucher is printed from here.
            TFrmPsEstRetiroParcial retiro(this);
            retiro.Retiro().PrepararDesdeVenta(m);
            // The document's cashier is the default; when the login form exists, its user and post
            // take over.
            retiro.UsuarioActual = Contexto().Cajero.Codigo;
            if (FrmPsEstInicio) {
                retiro.UsuarioActual = FrmPsEstInicio->CodigoUsuario;
                retiro.CargoUsuario = FrmPsEstInicio->CargoUsuario;
            }
            retiro.exec();
            break;
        }
        case 12:
            if (donacion) {
                // The typed donation has to be in the header before AceptarDonacion works on it.
                PostearEdicion(edicion);
                resumen_.AceptarDonacion();
                edicion->hide();
                EnfocarEfectivo();
            } else {
                AvanzarPago(edicion);
            }
            break;
        case 14:
            if (donacion) {
                resumen_.RestaurarDonacion();
                // The typed amount is disowned before hiding: hiding takes the focus away, and
                // SalirEdicion would otherwise post the donation just given up.
                edicion->setModified(false);
                edicion->hide();
                EnfocarEfectivo();
            } else {
                CancelarResumen();
            }
            break;
        case 15:
            // Acts only on an empty or zero payment, so an amount already entered is never
            // replaced. The edit is marked unmodified so that it can show the assigned value and
            // AvanzarPago does not post the old text over it. The sale moves on only if that
            // leaves exactly nothing missing.
            if (!donacion && (edicion->Vacio() || edicion->Valor() == Moneda())) {
                edicion->setModified(false);
                if (resumen_.AsignarValorCompleto(CampoEdicion(edicion)) && resumen_.Falta() == Moneda())
                    AvanzarPago(edicion);
            }
            break;
        case 18: {
            TEdicionNumerica* d = ui_->DBEdtDonacion;
            d->show();
            // A disabled widget refuses the focus, so the edit is shown and enabled first.
            // Receiving the focus then makes eventFilter note the earlier donation.
            d->setEnabled(true);
            d->setFocus(Qt::OtherFocusReason);
            d->selectAll();
            break;
        }
        // Cash income: its dialog comes with the shift codes.
        case 23: MostrarIngresoValores(this, venta_.CdsMaestro, FrmPsEstInicio); break;
        case 25: {
            TFrmPsEstConfiguracionTeclas teclas(this);
            teclas.ClaseFunciones = 2;
            teclas.exec();
            // The chosen function runs on the same edit as if its key had been pressed. Code 25 is
            // left out, as it would open this list again from within itself.
            if (teclas.Tag == 1 && teclas.FuncionElegida != 25)
                EjecutarFuncionResumen(edicion, teclas.FuncionElegida);
            break;
        }
        case 26: plataforma::AbrirCalculadora(Contexto().Rutas.CarpetaPrograma); break;
        case 30: resumen_.EliminarDonacion(); break;
        default: break;
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
}

void TFrmPsEstResumenFinal::CancelarResumen() {
    {
        // The inner block ends the wait cursor before the screen closes, whether or not Cancelar
        // fails.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            resumen_.Cancelar([this](const TRecalculoLinea& a) { captura_.RecalcularLinea(a); });
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        } catch (const Abortado&) {
            // The line's own message was shown.
        }
    }
    // An error above does not keep the screen open. With Tag at 0, reject leads to done, which
    // clears the payments.
    Tag = 0;
    reject();
}

// ---- Payments ----------------------------------------------------------------------------------

void TFrmPsEstResumenFinal::LimpiarPagos(bool abonos) { resumen_.LimpiarPagos(abonos); }

void TFrmPsEstResumenFinal::ActualizarDetalleModalidad(const QString& campo, int medio) {
    resumen_.ActualizarDetalleModalidad(campo, medio);
}

void TFrmPsEstResumenFinal::ReiniciarDetallesModalidad(int medio) { resumen_.ReiniciarDetallesModalidad(medio); }

bool TFrmPsEstResumenFinal::VerificarDistribucion(int medio, const QString& campo, Moneda valor) {
    // True means the payment may go on, which covers a means that takes no split, an amount of
    // zero and a capture without a split dialog. For zero or less the detail rows are reset, so
    // none stay behind for a payment that was withdrawn.
    if (!resumen_.AplicaDistribucion(medio))
        return true;
    if (valor <= Moneda()) {
        ReiniciarDetallesModalidad(medio);
        return true;
    }
    TFrmPsEstDatosAdicionalesPrincipal* split = captura_.DatosAdicionalesPrincipal();
    if (!split)
        return true;
    TCapturaVenta& c = venta_;
    TClientDataSet& m = c.CdsMaestro;
    // The split dialog is reused between payments, so all its inputs are set again before each
    // showing.
    split->Titular = m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
    split->Teclas = TTeclasDialogo::DeEstacion();
    split->Transaccion = &Contexto().Datos.IBTranEstacion;
    split->DetallesPago = &c.CdsModalidadPago;
    split->Modalidad = medio;
    split->ValorModalidad = valor;
    split->NombreAlmacen = resumen_.NombreAlmacen;
    split->exec();
    const bool aceptado = split->Tag == 1;
    // The rows must add up to the header's amount whether the dialog was accepted or not. With 100
    // in the field and rows of 60 and 30, the sum of 90 fails: the payment is set to 0 and posted,
    // and the cashier has to enter it again.
    if (resumen_.SumaDetalles(medio) != m.FieldByName(campo).AsCurrency()) {
        MensajeDlg(MensajeDistribucion(medio), kTituloCaja, mtError, mbOK);
        if (m.State() != dsEdit)
            m.Edit();
        m.FieldByName(campo).SetAsFloat(0);
        m.Post();
        return false;
    }
    // Matching rows are not enough: a dialog closed without accepting keeps the amount but returns
    // false, so AvanzarPago does not finalise from the last means.
    return aceptado;
}

void TFrmPsEstResumenFinal::AvanzarPago(TEdicionNumerica* edicion) {
    TCapturaVenta& c = venta_;
    TClientDataSet& m = c.CdsMaestro;
    // Posted first, so that the missing amount and the fields read below include what was just
    // typed.
    PostearEdicion(edicion);
    const int tag = TagEdicion(edicion);
    const QString campo = CampoEdicion(edicion);
    const Moneda cero;
    const int exencion = m.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger();
    if (exencion != 0) {
        // An exempt sale skips the credit steps and the last-means rules: it goes to the next edit
        // while something is missing and is finalised otherwise.
        if (exencion > 0) {
            if (resumen_.Falta() > cero)
                Siguiente(edicion);
            else
                FinalizarVenta(tag, campo);
        }
        return;
    }
    TResultadoCredito credito = TResultadoCredito::NoAceptado;
    if (tag == kModalidadCredito) {
        // The credit's authorisations ask in mode 'M' (the change caps in 'R').
        if (FrmPsEstAutorizacionAdmin)
            FrmPsEstAutorizacionAdmin->Modo = u'M';
        // The detail rows are passed only when details are captured. An empty installation type
        // counts as 'C', and the test is needed because an empty string has no first character to
        // read.
        credito = ProcedimientoCredito(
            m, resumen_.CapturaDetalles ? &c.CdsModalidadPago : nullptr, resumen_.SaldosCliente,
            Contexto().Venta.TipoInstalacion.isEmpty() ? QChar(u'C') : Contexto().Venta.TipoInstalacion.at(0),
            Contexto().Venta.ManejaCodeudor == u"S", resumen_.CreditoConfirmado, PasosCredito);
        // The credit steps asked to stop, so the focus stays and nothing is finalised.
        if (credito == TResultadoCredito::Detenido)
            return;
    }
    // There is no next edit after the last means. Bonus needs a valid split and credit an accepted
    // result; whether the total is covered is left to FinalizarVenta.
    if (tag == resumen_.UltimaModalidad) {
        if (tag == 5) {
            if (VerificarDistribucion(5, campo, m.FieldByName(campo).AsCurrency()))
                FinalizarVenta(tag, campo);
        } else if (credito == TResultadoCredito::Aceptado) {
            FinalizarVenta(tag, campo);
        }
        return;
    }
    if (resumen_.Falta() > cero) {
        Siguiente(edicion);
        return;
    }
    // Another means may cover the total while a credit amount is still in the header. Until that
    // credit is confirmed the sale is not finalised from here.
    const bool creditoPendiente =
        m.FieldByName(QStringLiteral("MODALIDAD6")).AsFloat() != 0 && !resumen_.CreditoConfirmado;
    if (!creditoPendiente)
        FinalizarVenta(tag, campo);
}

// ---- Acceptance ---------------------------------------------------------------------------------

bool TFrmPsEstResumenFinal::VerificarVueltasModalidad(int medio, double tope) {
    const TClientDataSet& m = venta_.CdsMaestro;
    if (m.FieldByName(QStringLiteral("MODALIDAD%1").arg(medio)).AsFloat() <= 0)
        return true;
    // The cap is compared with this means' part of the change. A cap of 0 or less sets no limit
    // and a part equal to the cap passes: with a cap of 50, a part of 50 goes through and one of
    // 60 needs an authorisation.
    const double parte = ParteVueltas(m, medio);
    if (tope <= 0 || tope >= parte)
        return true;
    // The form is shared with the credit steps, which may have left it in 'M', so the mode is set
    // before each request.
    FrmPsEstAutorizacionAdmin->Modo = u'R';
    return FrmPsEstAutorizacionAdmin->Autorizar(MensajeTopeVueltas(parte, tope));
}

bool TFrmPsEstResumenFinal::VerificarTopesVueltas() {
    const double topes[] = {Contexto().Cajero.MontoDevolucion1, Contexto().Cajero.MontoDevolucion2,
                            Contexto().Cajero.MontoDevolucion3, Contexto().Cajero.MontoDevolucion4};
    // topes[0] belongs to MODALIDAD1 and so on up to MODALIDAD4. The first refusal ends the round,
    // so no further authorisation is asked for.
    for (int n = 1; n <= 4; ++n)
        if (!VerificarVueltasModalidad(n, topes[n - 1]))
            return false;
    return true;
}

// The means and field of the edit that accepted take no part: the whole
// header is checked.
void TFrmPsEstResumenFinal::FinalizarVenta(int medio, const QString& campo) {
    Q_UNUSED(medio)
    Q_UNUSED(campo)
    if (resumen_.VentaGrabada || !VerificarTopesVueltas())
        return;
    TCapturaVenta& c = venta_;
    // Checked again because AvanzarPago comes here from the last means without looking at the
    // missing amount.
    if (resumen_.Falta() > Moneda()) {
        MensajeDlg(kMensajeTotalNoConcuerda, kTituloCaja, mtError, mbOK);
        EnfocarEfectivo();
        return;
    }
    try {
        // The data sets stop notifying their controls and the panel stops taking input while the
        // sale is stored. The processEvents calls below could otherwise deliver keys to the
        // payments halfway through.
        HabilitarControlesDatos(false);
        ui_->PnlSuperior->setEnabled(false);
        resumen_.MarcarModalidades();
        // Stock is checked only when both settings ask for it. A result above 0 shows the shortage
        // screen and returns to the capture with Tag at 0, so done clears the payments and nothing
        // is stored.
        if (Contexto().Venta.ControlExistencia == u"S" && Contexto().Venta.TipoInstalacion == u"C") {
            TEntradaLinea& entrada = captura_.Entrada();
            const int cortos =
                resumen_.VerificarExistencias([&entrada](qint32 codigo, qint32 subcodigo, double comprometida,
                                                         double porKit, QChar tipo, double cantidad) {
                    return entrada.ValidarExistencias(codigo, subcodigo, comprometida, porKit, tipo, cantidad, false);
                });
            if (cortos > 0) {
                // The controls are enabled again before the shortage screen opens, so the data
                // behind it is live while it waits.
                HabilitarControlesDatos(true);
                if (FrmPsEstSinExistencia)
                    FrmPsEstSinExistencia->exec();
                ui_->PnlSuperior->setEnabled(true);
                Tag = 0;
                HabilitarControles(captura_.Ventana(), true, true, &c.CdsMaestro);
                reject();
                return;
            }
        }
        resumen_.LimpiarLineas();
        bool grabado = false;
        TGrabacionDocumento& g = captura_.Grabacion();
        // A credit sale needs both a financing plan and an amount in MODALIDAD6; one without the
        // other is stored as an ordinary sale.
        g.VentaACredito = c.PlanFinanciacion && c.CdsMaestro.FieldByName(QStringLiteral("MODALIDAD6")).AsFloat() != 0;
        g.DiasEntreCuotas = c.DiasEntreCuotas;
        g.Avisos.AvisoConsecutivo = [this](const QString& texto) {
            ui_->LbConsecutivo->setText(texto);
            ui_->LbConsecutivo->show();
        };
        // The stamping's steps show where the closing notice goes, which
        // takes its own text back once the sale is stored.
        const QString finalizada = ui_->LbResultado->text();
        g.Avisos.Progreso = [this](const QString& texto) {
            ui_->LbResultado->setText(texto);
            ui_->LbResultado->show();
            // Storing holds up the event loop, so the pending events are run here or the new text
            // would not be painted until the end.
            QApplication::processEvents();
        };
        // The callbacks capture this screen, while the storing object belongs to the capture and
        // is used again. The guard removes them on every way out, including an exception.
        auto aviso = qScopeGuard([this, &g, finalizada] {
            g.Avisos.AvisoConsecutivo = nullptr;
            g.Avisos.Progreso = nullptr;
            ui_->LbResultado->setText(finalizada);
        });
        // A debit note is stored with 'N' and without composing the payment text; other documents
        // compose it first, so that it is ready when they are stored with 'S'.
        if (c.EtiquetaDocumento == kEtiquetaNotaDebito) {
            grabado = captura_.GrabarDocumento(u'N');
        } else {
            resumen_.ComponerFormaMedioPago();
            QApplication::processEvents();
            grabado = captura_.GrabarDocumento(u'S');
        }
        if (grabado) {
            // From here the screen only waits: Tag 1 makes done keep the payments and VentaGrabada
            // turns the next key into TerminarVenta. The data controls and the panel stay locked
            // until then.
            Tag = 1;
            resumen_.VentaGrabada = true;
            ui_->LbResultado->setText(finalizada);
            ui_->LbResultado->show();
            // The change blinks until the next key.
            parpadeo_->start();
            // The edits sit in a disabled panel, so the screen takes the focus itself and the next
            // key reaches keyPressEvent.
            setFocus(Qt::OtherFocusReason);
            return;
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    // Not stored: the sale goes back to the capture as it was.
    ui_->LbResultado->hide();
    // A refused store and a caught error both end here. The controls are enabled before
    // CancelarResumen, so that its changes to the sale are shown again, and it then closes the
    // screen as cancelled.
    HabilitarControlesDatos(true);
    ui_->PnlSuperior->setEnabled(true);
    Tag = 0;
    CancelarResumen();
}
