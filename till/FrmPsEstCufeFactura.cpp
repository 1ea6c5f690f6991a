/*
 * Asks for a CUFE in a dialog where two styled labels act as the accept and cancel buttons;
 * accepting goes through a check that the box is not empty, and Cufe() reads the text straight
 * from the box.
 */
#include "till/FrmPsEstCufeFactura.h"

#include "common/FncQuorvi.h"
#include "common/forms/EstilosEtiqueta.h"
#include "till/UntPsEstFunciones.h"
#include "ui_FrmPsEstCufeFactura.h"

TFrmPsEstCufeFactura::TFrmPsEstCufeFactura(QWidget* propietario)
    : QDialog(propietario), ui_(std::make_unique<Ui::TFrmPsEstCufeFactura>()) {
    ui_->setupUi(this);
    datos::EstiloEtiquetaAceptar(this, ui_->LblAceptar);
    datos::EstiloEtiqueta(this, ui_->LblCancelar);
    ui_->LblAceptar->OnMouseDown = [this](datos::TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        LblAceptarClick();
    };
    ui_->LblCancelar->OnMouseDown = [this](datos::TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        reject();
    };
}

TFrmPsEstCufeFactura::~TFrmPsEstCufeFactura() = default;

QString TFrmPsEstCufeFactura::Cufe() const { return ui_->cxEdtCufe->text(); }

void TFrmPsEstCufeFactura::LblAceptarClick() {
    // With an empty box the message is shown, the focus goes back to the box and the dialog stays
    // open.
    if (ui_->cxEdtCufe->text().isEmpty()) {
        MensajeOpciones(kCufeRequerido, {}, mtInformation, mbOK);
        ui_->cxEdtCufe->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
