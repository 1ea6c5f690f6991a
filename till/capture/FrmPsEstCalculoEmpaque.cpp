/*
 * Asks for a count of units, checks it against the current line's CANTIDAD_EMPAQUE and applies the
 * accepted result to that line. Accepting runs in stages: the field's confirmation,
 * CalcularEmpaque, AplicarEmpaque with the handed-in recomputation, then the grid. A stage that
 * refuses returns with the dialog still open, so the count can be corrected or cancelled.
 */
#include "till/capture/FrmPsEstCalculoEmpaque.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "till/capture/DialogosLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "ui_FrmPsEstCalculoEmpaque.h"

#include <QKeyEvent>

TFrmPsEstCalculoEmpaque::TFrmPsEstCalculoEmpaque(TCapturaVenta& captura, TRecalcularLinea recalcular,
                                                 datos::TDBCaptura* grilla, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstCalculoEmpaque>()),
      captura_(captura),
      recalcular_(std::move(recalcular)),
      grilla_(grilla) {
    ui_->setupUi(this);
    ui_->EdtCantidad->SetMascara(QStringLiteral(",0.00"));
    ui_->EdtCantidad->SetDecimales(4);
    ui_->EdtCantidad->SetPermitirVacio(true);
    ui_->EdtCantidad->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstCalculoEmpaque::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstCalculoEmpaque::~TFrmPsEstCalculoEmpaque() = default;

void TFrmPsEstCalculoEmpaque::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstCalculoEmpaque::FormShow() {
    ui_->EdtCantidad->Vaciar();
    ui_->EdtCantidad->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstCalculoEmpaque::eventFilter(QObject* objeto, QEvent* evento) {
    // The prompt's key handling goes first; an event it takes must not reach the field a second
    // time.
    if (objeto == ui_->EdtCantidad && EventoCampoPrompt(ui_->EdtCantidad, TCampoPrompt::Cantidad, evento))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstCalculoEmpaque::BtnAceptarClick() {
    datos::TEdicionNumerica* campo = ui_->EdtCantidad;
    if (!ConfirmarCampoPrompt(campo, TCampoPrompt::Cantidad))
        return;
    // An empty field stays nullopt instead of becoming 0, so CalcularEmpaque can tell nothing
    // typed from a typed zero.
    std::optional<double> unidades;
    if (!campo->Vacio())
        unidades = campo->Valor().ADouble();
    const TCalculoEmpaque calculo =
        CalcularEmpaque(unidades, captura_.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD_EMPAQUE")).AsFloat());
    if (calculo.Estado != TEstadoEmpaque::Aceptada) {
        MensajeDlg(calculo.Mensaje, {}, calculo.Tipo, mbOK);
        campo->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        AplicarEmpaque(captura_, calculo, recalcular_);
    } catch (const datos::Abortado&) {
        // The line refused its values: the recomputation cancelled them and said so.
        campo->setFocus(Qt::OtherFocusReason);
        return;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        campo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Columns count from 0, so the second one exists only when there are more than one. It is
    // taken as a copy, unlocked and handed back through CambiarColumna; changing the copy alone
    // would leave the grid locked.
    if (grilla_ && grilla_->Modelo() && grilla_->Modelo()->Columnas().size() > 1) {
        datos::TColumna segunda = grilla_->Modelo()->Columna(1);
        segunda.ReadOnly = false;
        grilla_->Modelo()->CambiarColumna(1, segunda);
        grilla_->AvanzarCelda(1);
    }
    accept();
}
