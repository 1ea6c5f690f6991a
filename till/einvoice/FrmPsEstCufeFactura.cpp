/*
 * Turns two labels into the accept and cancel controls of a dialog and uses them for a box that
 * stays open until its text is not empty. A press on the accept label runs alAceptar, here
 * LblAceptarClick, which calls accept(). The text stays in the widget, so Cufe() has to be read
 * while the dialog object still exists.
 */
#include "till/einvoice/FrmPsEstCufeFactura.h"

#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "till/core/UntPsEstFunciones.h"
#include "ui_FrmPsEstCufeFactura.h"

void EnlazarEtiquetasDialogo(QDialog& dialogo, datos::TQvLabel* aceptar, datos::TQvLabel* cancelar,
                             std::function<void()> alAceptar) {
    datos::EstiloEtiquetaAceptar(&dialogo, aceptar);
    datos::EstiloEtiqueta(&dialogo, cancelar);
    aceptar->OnMouseDown = [alAceptar = std::move(alAceptar)](datos::TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers,
                                                              QPoint) { alAceptar(); };
    cancelar->OnMouseDown = [&dialogo](datos::TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        dialogo.reject();
    };
}

TFrmPsEstCufeFactura::TFrmPsEstCufeFactura(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstCufeFactura>()) {
    ui_->setupUi(this);
    EnlazarEtiquetasDialogo(*this, ui_->LblAceptar, ui_->LblCancelar, [this] { LblAceptarClick(); });
}

// Defaulted here, where the Ui class is complete, because unique_ptr has to be able to delete it.
TFrmPsEstCufeFactura::~TFrmPsEstCufeFactura() = default;

QString TFrmPsEstCufeFactura::Cufe() const { return ui_->cxEdtCufe->text(); }

void TFrmPsEstCufeFactura::LblAceptarClick() {
    if (ui_->cxEdtCufe->text().isEmpty()) {
        MensajeOpciones(kCufeRequerido, {}, mtInformation, mbOK);
        ui_->cxEdtCufe->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
