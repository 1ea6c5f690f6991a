/*
 * Holds the entry logic common to both discount dialogs and the dialog for one line's discount.
 * The base class filters the events of a percentage field and a value field, confirms a changed
 * entry when it is left, and lets the percentage set the value. Derived classes supply the checks
 * and the conversion. The line dialog works on the current record of CdsDetalle and writes each
 * confirmed figure there at once, so the record and not the edit field feeds the next step, and
 * cancelling has to clear what was written.
 */
#include "till/capture/FrmPsEstDtoTransaccion.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/capture/Descuentos.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/returns/CargaDevolucion.h"
#include "ui_FrmPsEstDtoTransaccion.h"

#include <QKeyEvent>

TFrmPsEstDtoTransaccion* FrmPsEstDtoTransaccion = nullptr;

// ---- What both discount dialogs share ----------------------------------------------

TDialogoDescuento::TDialogoDescuento(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

// Needs the fields that setupUi creates, so the constructors call it right after that. Blank is
// permitted so that Leido can tell an empty field from a typed 0.
void TDialogoDescuento::Preparar(datos::TEdicionNumerica* porcentaje, datos::TEdicionNumerica* valor) {
    porcentaje_ = porcentaje;
    valor_ = valor;
    for (datos::TEdicionNumerica* e : {porcentaje, valor}) {
        e->SetMascara(QStringLiteral(",0.00"));
        e->SetPermitirVacio(true);
        e->installEventFilter(this);
    }
}

// A blank field warns and counts as 0. The callers keep their own Vacio() result, because the
// returned 0 looks the same as a typed one.
double TDialogoDescuento::Leido(datos::TEdicionNumerica* campo) {
    if (!campo->Vacio())
        return campo->Valor().ADouble();
    Avisar(kMensajeSoloNumeros);
    return 0;
}

void TDialogoDescuento::Avisar(const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); }

// An untouched field counts as accepted, so passing through it neither validates nor warns.
bool TDialogoDescuento::Confirmar(datos::TEdicionNumerica* campo) {
    if (!campo->isModified())
        return true;
    // Cleared first: the message box of a refusal takes the focus away.
    campo->setModified(false);
    return campo == porcentaje_ ? ConfirmarPorcentaje() : ConfirmarValor();
}

// Settles entries that were typed but not yet confirmed. The percentage goes first because its
// exit step can rewrite the value field. That step runs even after a refusal, so the value follows
// the corrected percentage before false stops Aceptar.
bool TDialogoDescuento::ConfirmarPendiente() {
    for (datos::TEdicionNumerica* e : {porcentaje_, valor_}) {
        if (!e->isModified())
            continue;
        const bool aceptado = Confirmar(e);
        if (e == porcentaje_)
            SalidaPorcentaje();
        if (!aceptado)
            return false;
    }
    return true;
}

bool TDialogoDescuento::eventFilter(QObject* objeto, QEvent* evento) {
    auto* campo = qobject_cast<datos::TEdicionNumerica*>(objeto);
    if (!campo || (campo != porcentaje_ && campo != valor_))
        return QDialog::eventFilter(objeto, evento);
    const bool enter = evento->type() == QEvent::KeyPress && EsTeclaEnter(static_cast<QKeyEvent*>(evento));
    if (enter || SalidaPorUsuario(evento)) {
        Confirmar(campo);
        // Runs whether the percentage was changed, refused or untouched, so leaving that field
        // always works the value out again from it.
        if (campo == porcentaje_)
            SalidaPorcentaje();
        // Returning true consumes Enter, which would otherwise go on to the dialog and could press
        // its default button.
        if (enter) {
            EnfocarSiguiente(campo);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- The line discount --------------------------------------------------------------

TFrmPsEstDtoTransaccion::TFrmPsEstDtoTransaccion(TCapturaVenta& captura, TRecalcularLinea recalcular,
                                                 QWidget* propietario)
    : TDialogoDescuento(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDtoTransaccion>()),
      captura_(captura),
      recalcular_(std::move(recalcular)) {
    ui_->setupUi(this);
    Preparar(ui_->EdtPorcentaje, ui_->EdtValor);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstDtoTransaccion::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstDtoTransaccion::reject);
}

// Clears the global only if it points to this instance, so it is not left dangling and another
// instance's pointer is not lost.
TFrmPsEstDtoTransaccion::~TFrmPsEstDtoTransaccion() {
    if (FrmPsEstDtoTransaccion == this)
        FrmPsEstDtoTransaccion = nullptr;
}

void TFrmPsEstDtoTransaccion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Post stores the figure in the record, and the second Edit keeps the line open for the next
// write. As each write is already posted, cancelling the edit could not take it back; reject()
// overwrites the fields instead.
void TFrmPsEstDtoTransaccion::Escribir(const char* campo, double valor) {
    datos::TClientDataSet& l = captura_.CdsDetalle;
    if (l.State() == datos::dsBrowse)
        l.Edit();
    l.FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    l.Post();
    l.Edit();
}

// Shows the discount the line already carries, unless the article suggests one: a nonzero
// DTOTRAN_SUGERIDO replaces the stored percentage at each showing, and the value is derived from
// it.
void TFrmPsEstDtoTransaccion::FormShow() {
    const datos::TClientDataSet& l = captura_.CdsDetalle;
    ui_->LblTexto->setText(l.FieldByName(QStringLiteral("TEXTO")).AsString().trimmed());
    porcentaje_->SetValor(Moneda::DesdeDouble(l.FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL")).AsFloat()));
    valor_->SetValor(Moneda::DesdeDouble(l.FieldByName(QStringLiteral("DTO_TRAN_ADICIONAL")).AsFloat()));
    const double sugerido = l.FieldByName(QStringLiteral("DTOTRAN_SUGERIDO")).AsFloat();
    if (sugerido == 0) {
        porcentaje_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The article's own percentage, through the percentage to the value.
    const double p = LimitarPorcentaje(sugerido);
    // Has to come before SalidaPorcentaje, which reads the percentage from the line and not from
    // the edit field.
    Escribir("TF_DTO_TRAN_ADICIONAL", p);
    porcentaje_->SetValor(Moneda::DesdeDouble(p));
    SalidaPorcentaje();
    valor_->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstDtoTransaccion::ConfirmarPorcentaje() {
    const datos::TClientDataSet& l = captura_.CdsDetalle;
    const bool vacio = porcentaje_->Vacio();
    double p = Leido(porcentaje_);
    const QString error = ValidarPorcentajeDescuento(
        p, TopeDescuentoLinea(l.FieldByName(QStringLiteral("DTOTRAN_SUGERIDO")).AsFloat(), DatosCajero.TopeMaxDtoTran,
                              l.FieldByName(QStringLiteral("SUPERAR_DTOTRAN")).AsString()));
    if (!error.isEmpty()) {
        Avisar(error);
        p = 0;
    }
    // A refused or blank entry arrives here as 0. The limited figure goes to both the line and the
    // field, so that the two agree.
    p = LimitarPorcentaje(p);
    Escribir("TF_DTO_TRAN_ADICIONAL", p);
    porcentaje_->SetValor(Moneda::DesdeDouble(p));
    return !vacio && error.isEmpty();
}

void TFrmPsEstDtoTransaccion::SalidaPorcentaje() {
    const datos::TClientDataSet& l = captura_.CdsDetalle;
    const std::optional<double> valor = ValorDescuentoLinea(
        l, l.FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL")).AsFloat(), DatosVenta.DescuentosAdIva);
    // Without a computed value, both the line and the field keep the value they had.
    if (!valor)
        return;
    const double v = LimitarValorLinea(*valor, l.FieldByName(QStringLiteral("VR_BASE")).AsFloat());
    Escribir("DTO_TRAN_ADICIONAL", v);
    valor_->SetValor(Moneda::DesdeDouble(v));
}

bool TFrmPsEstDtoTransaccion::ConfirmarValor() {
    const datos::TClientDataSet& l = captura_.CdsDetalle;
    const bool vacio = valor_->Vacio();
    double v = Leido(valor_);
    // The same line limit that governs the percentage, turned below into a limit for the value, so
    // either way of typing the discount is held to one rule.
    const TTopeDescuento tope =
        TopeDescuentoLinea(l.FieldByName(QStringLiteral("DTOTRAN_SUGERIDO")).AsFloat(), DatosCajero.TopeMaxDtoTran,
                           l.FieldByName(QStringLiteral("SUPERAR_DTOTRAN")).AsString());
    const QString error = ValidarValorDescuento(v, TopeValorDescuentoLinea(l, tope, DatosVenta.DescuentosAdIva));
    if (!error.isEmpty()) {
        Avisar(error);
        v = 0;
    }
    // VR_BASE bounds the value here as it does in SalidaPorcentaje, so typed and derived values
    // meet the same limit.
    v = LimitarValorLinea(v, l.FieldByName(QStringLiteral("VR_BASE")).AsFloat());
    Escribir("DTO_TRAN_ADICIONAL", v);
    valor_->SetValor(Moneda::DesdeDouble(v));
    return !vacio && error.isEmpty();
}

// Either failure leaves the dialog open with the focus on the percentage, so the cashier can
// correct the entry or cancel; only a completed AceptarDescuentoLinea accepts.
void TFrmPsEstDtoTransaccion::BtnAceptarClick() {
    if (!ConfirmarPendiente())
        return;
    try {
        AceptarDescuentoLinea(captura_, recalcular_);
    } catch (const datos::Abortado&) {
        // The line refused its values: the recomputation undid them and said so.
        porcentaje_->setFocus(Qt::OtherFocusReason);
        return;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        porcentaje_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

// Writes zeros and does not bring back earlier figures, so a discount the line had on opening is
// cleared too. The line is left in edit, with the zeros not yet posted.
void TFrmPsEstDtoTransaccion::reject() {
    datos::TClientDataSet& l = captura_.CdsDetalle;
    if (l.State() == datos::dsBrowse)
        l.Edit();
    l.FieldByName(QStringLiteral("DTO_TRAN_ADICIONAL")).SetAsFloat(0);
    l.FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL")).SetAsFloat(0);
    QDialog::reject();
}
