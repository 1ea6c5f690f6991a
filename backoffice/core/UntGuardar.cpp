/*
 * Asks for a layout name and hands it to the dialog in FrmConfiguracion, which does the saving. An
 * accepted name goes through GuardarComo and then the cancel path, so TerminarGuardar follows on
 * either route. Without FrmConfiguracion the prompt just closes.
 */
#include "backoffice/core/UntGuardar.h"

#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/core/VistasGuardadas.h"
#include "common/FncQuorvi.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui_UntGuardar.h"

TFrmGuardar* FrmGuardar = nullptr;

TFrmGuardar::TFrmGuardar(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TFrmGuardar>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->EdtNomConf, &QLineEdit::textChanged, this,
            [this](const QString& texto) { ui_->BtnAceptar->setEnabled(!texto.isEmpty()); });
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmGuardar::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmGuardar::BtnCancelarClick);
}

TFrmGuardar::~TFrmGuardar() {
    // A newer prompt may already be registered here, so only its own pointer is cleared.
    if (FrmGuardar == this)
        FrmGuardar = nullptr;
}

QLineEdit* TFrmGuardar::EdtNomConf() const { return ui_->EdtNomConf; }
QPushButton* TFrmGuardar::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmGuardar::BtnCancelar() const { return ui_->BtnCancelar; }

void TFrmGuardar::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ui_->EdtNomConf->setFocus();
}

void TFrmGuardar::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    // ActivationChange also arrives when the window loses activation, hence the second test.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow())
        ui_->EdtNomConf->setFocus();
}

void TFrmGuardar::BtnAceptarClick() {
    const QString nombre = ui_->EdtNomConf->text();
    if (nombre.isEmpty())
        return;
    // The name becomes part of a file's path: one that could leave the
    // layouts' folder or that no file can carry is refused here.
    if (!vistas::NombreConfiguracionValido(nombre)) {
        MensajeDlg(vistas::kNombreConfiguracionInvalido, {}, mtWarning, mbOK);
        ui_->EdtNomConf->setFocus();
        return;
    }
    if (FrmConfiguracion)
        FrmConfiguracion->GuardarComo(nombre);
    // Closes with Rejected even after a save, so the result code does not tell the two outcomes
    // apart.
    BtnCancelarClick();
}

void TFrmGuardar::BtnCancelarClick() {
    if (FrmConfiguracion)
        FrmConfiguracion->TerminarGuardar();
    // done() does not pass through reject(), so TerminarGuardar runs once here.
    done(QDialog::Rejected);
}

// Escape and the title bar's close button arrive here, not at BtnCancelarClick, so TerminarGuardar
// must be called here too.
void TFrmGuardar::reject() {
    if (FrmConfiguracion)
        FrmConfiguracion->TerminarGuardar();
    QDialog::reject();
}
