/*
 * Collects the data of a mail and returns the answer as the dialog result; nothing is sent here.
 * "Enviar" leaves at once with Accepted and the fields stay readable through the accessors, while
 * "Cancelar" and Esc meet in the same question before the form can close.
 */
#include "backoffice/inventory/UntPsDatosParaCorreo.h"

#include "backoffice/inventory/SalidaTraslado.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDatosParaCorreo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// CustomizeWindowHint with just the title hint leaves the title bar without a close button.
TFrmPsDatosParaCorreo::TFrmPsDatosParaCorreo(const QString& ruta, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsDatosParaCorreo>()) {
    ui_->setupUi(this);
    // Comes after setupUi, which gives the form the designed size that is frozen here.
    setFixedSize(size());
    ui_->EdtAsunto->setText(kAsuntoCorreoTraslado);
    ui_->EdtRuta->setText(ruta);
    ui_->MemMensaje->setPlainText(MensajeCorreoTraslado().join(u'\n'));
    ui_->BtnEnviar->setDefault(true);
    connect(ui_->BtnEnviar, &QPushButton::clicked, this, &TFrmPsDatosParaCorreo::BtnEnviarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsDatosParaCorreo::BtnCancelarClick);
    ui_->EdtPara->setFocus();
}

TFrmPsDatosParaCorreo::~TFrmPsDatosParaCorreo() = default;

QLineEdit* TFrmPsDatosParaCorreo::EdtPara() const { return ui_->EdtPara; }
QLineEdit* TFrmPsDatosParaCorreo::EdtAsunto() const { return ui_->EdtAsunto; }
QLineEdit* TFrmPsDatosParaCorreo::EdtRuta() const { return ui_->EdtRuta; }
QPlainTextEdit* TFrmPsDatosParaCorreo::MemMensaje() const { return ui_->MemMensaje; }
QPushButton* TFrmPsDatosParaCorreo::BtnEnviar() const { return ui_->BtnEnviar; }
QPushButton* TFrmPsDatosParaCorreo::BtnCancelar() const { return ui_->BtnCancelar; }

void TFrmPsDatosParaCorreo::BtnEnviarClick() { accept(); }

void TFrmPsDatosParaCorreo::BtnCancelarClick() {
    if (MensajeDlg(kPreguntaCancelarCorreo, {}, mtInformation, mbOK | mbCancel) == mrOk) {
        // Set before closing, so that a further reject() on this form closes without asking twice;
        // the qualified call below goes straight to the base.
        preguntado_ = true;
        QDialog::reject();
        return;
    }
    ui_->EdtPara->setFocus();
}

void TFrmPsDatosParaCorreo::reject() {
    // Esc asks as "Cancelar" does.
    if (preguntado_)
        QDialog::reject();
    else
        BtnCancelarClick();
}
