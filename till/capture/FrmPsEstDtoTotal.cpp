/*
 * Takes one discount for the whole sale and hands its value and percentage to
 * AplicarDescuentoTotal together with the recalculation callback. FormShow reads the base into
 * base_, and the derived value and the value limits use that figure until the next showing.
 * TDialogoDescuento calls the overrides here when a field is left or when Aceptar settles pending
 * entries. The dialog writes nothing to the lines before Aceptar, so cancelling has nothing to
 * undo.
 */
#include "till/capture/FrmPsEstDtoTotal.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "till/capture/Descuentos.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "ui_FrmPsEstDtoTotal.h"

#include <QApplication>
#include <QScopeGuard>

TFrmPsEstDtoTotal* FrmPsEstDtoTotal = nullptr;

TFrmPsEstDtoTotal::TFrmPsEstDtoTotal(TCapturaVenta& captura, TRecalcularLinea recalcular, QWidget* propietario)
    : TDialogoDescuento(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDtoTotal>()),
      captura_(captura),
      recalcular_(std::move(recalcular)) {
    ui_->setupUi(this);
    Preparar(ui_->EdtPorcentaje, ui_->EdtValor);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstDtoTotal::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstDtoTotal::reject);
}

TFrmPsEstDtoTotal::~TFrmPsEstDtoTotal() {
    if (FrmPsEstDtoTotal == this)
        FrmPsEstDtoTotal = nullptr;
}

void TFrmPsEstDtoTotal::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Disabling Cancelar also turns reject() into a no-op, so Habilitar(false) holds the cashier to
// Aceptar.
void TFrmPsEstDtoTotal::Habilitar(bool habilitar) {
    for (QWidget* w :
         {static_cast<QWidget*>(porcentaje_), static_cast<QWidget*>(valor_), static_cast<QWidget*>(ui_->BtnCancelar)})
        w->setEnabled(habilitar);
}

void TFrmPsEstDtoTotal::FormShow() {
    Habilitar(true);
    porcentaje_->SetValor(Moneda());
    valor_->SetValor(Moneda());
    base_ = BaseDescuentoTotal(captura_.CdsDetalle, DatosVenta.DescuentosAdIva);
    ui_->LblValorTotal->setText(FormatearImporte(base_));
    if (DatosCajero.DescuentoTabla.trimmed() != QLatin1String("S")) {
        porcentaje_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stays 0 if the read fails, so a failed read and a table without a percentage for this base
    // both end in manual entry.
    double p = 0;
    try {
        p = PorcentajeTablaDescuento(CadenaAEntero(RegRutas.Caja), base_);
    } catch (const plataforma::Error& e) {
        // The table could not be read: the discount is typed by hand.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (p == 0) {
        porcentaje_->setFocus(Qt::OtherFocusReason);
        return;
    }
    porcentaje_->SetValor(Moneda::DesdeDouble(p));
    SalidaPorcentaje();
    Habilitar(false);
    ui_->BtnAceptar->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstDtoTotal::ConfirmarPorcentaje() {
    // Read before SetValor below fills the field; afterwards a blank entry could not be told from
    // a typed 0.
    const bool vacio = porcentaje_->Vacio();
    double p = Leido(porcentaje_);
    const QString error = ValidarPorcentajeDescuento(p, TopeDescuentoTotal(DatosCajero.TopeMaxDtoTotal));
    if (!error.isEmpty()) {
        Avisar(error);
        p = 0;
    }
    porcentaje_->SetValor(Moneda::DesdeDouble(LimitarPorcentaje(p)));
    return !vacio && error.isEmpty();
}

// Derives the value from the percentage shown: a base of 50000 and 10 percent give 50000 * 10 /
// 100 = 5000. The link runs one way, and a typed value leaves the percentage as it is.
void TFrmPsEstDtoTotal::SalidaPorcentaje() {
    valor_->SetValor(Moneda::DesdeDouble(base_ * porcentaje_->Valor().ADouble() / 100));
}

bool TFrmPsEstDtoTotal::ConfirmarValor() {
    const bool vacio = valor_->Vacio();
    double v = Leido(valor_);
    const QString error = ValidarValorDescuento(v, TopeValorDescuentoTotal(base_, DatosCajero.TopeMaxDtoTotal));
    if (!error.isEmpty()) {
        Avisar(error);
        v = 0;
    }
    // The limit depends on the additional discounts already on the lines as well as on the base,
    // so their sum is read at each confirmation.
    const double adicional = captura_.CdsDetalle.AggregateByName(QStringLiteral("TOTAL_DTO_ADICIONAL")).AsFloat();
    valor_->SetValor(Moneda::DesdeDouble(LimitarValorTotal(v, base_, adicional)));
    return !vacio && error.isEmpty();
}

void TFrmPsEstDtoTotal::BtnAceptarClick() {
    if (!ConfirmarPendiente())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every way out, failures included. Enabling Cancelar again lets a cashier held to the
    // table's percentage leave after a failed attempt.
    auto restaurar = qScopeGuard([this] {
        Habilitar(true);
        QApplication::restoreOverrideCursor();
    });
    try {
        AplicarDescuentoTotal(captura_, valor_->Valor(), porcentaje_->Valor().ADouble(), DatosVenta.DescuentosAdIva,
                              recalcular_);
    } catch (const datos::Abortado&) {
        // A line refused its values and said so; the lines were left without shares.
        return;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}

// Esc arrives here without passing through the button, so the button's state has to be tested here
// too.
void TFrmPsEstDtoTotal::reject() {
    if (ui_->BtnCancelar->isEnabled())
        QDialog::reject();
}
