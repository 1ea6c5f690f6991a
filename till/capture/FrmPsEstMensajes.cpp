/*
 * Puts a notice into the box as plain text, so markup in it shows literally; the text stays after
 * Aceptar until FijarTexto replaces it.
 */
#include "till/capture/FrmPsEstMensajes.h"

#include "ui_FrmPsEstMensajes.h"

TFrmPsEstMensajes::TFrmPsEstMensajes(QWidget* padre) : QDialog(padre), ui_(std::make_unique<Ui::TFrmPsEstMensajes>()) {
    ui_->setupUi(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmPsEstMensajes::~TFrmPsEstMensajes() = default;

void TFrmPsEstMensajes::FijarTexto(const QString& texto) { ui_->RchMensaje->setPlainText(texto); }

QString TFrmPsEstMensajes::Texto() const { return ui_->RchMensaje->toPlainText(); }
