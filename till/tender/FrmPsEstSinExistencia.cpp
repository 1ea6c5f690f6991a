/*
 * Shows the capture's CdsNoExistencias in a two-column grid; every show event runs FormShow, which
 * formats the quantity each time but attaches the model only once.
 */
#include "till/tender/FrmPsEstSinExistencia.h"

#include "common/ModeloDataSet.h"
#include "till/core/CapturaVenta.h"
#include "ui_FrmPsEstSinExistencia.h"

#include <QHeaderView>

TFrmPsEstSinExistencia* FrmPsEstSinExistencia = nullptr;

// The window hints leave a title bar without a close button. The model is a child of the dialog,
// so Qt deletes it and the destructor does not.
TFrmPsEstSinExistencia::TFrmPsEstSinExistencia(TCapturaVenta& captura, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstSinExistencia>()),
      captura_(captura),
      modelo_(new datos::TModeloDataSet(this)) {
    ui_->setupUi(this);
    ui_->BtnAceptar->setDefault(true);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmPsEstSinExistencia::~TFrmPsEstSinExistencia() {
    // Destroying some other instance must not clear a global that still points to a live dialog.
    if (FrmPsEstSinExistencia == this)
        FrmPsEstSinExistencia = nullptr;
}

void TFrmPsEstSinExistencia::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstSinExistencia::FormShow() {
    // Only the article and its quantity: the keys of the line stay out of the list.
    captura_.CdsNoExistencias.FieldByName(QStringLiteral("CANTIDAD")).SetDisplayFormat(QStringLiteral(",0.00"));
    datos::TColumna articulo;
    articulo.FieldName = QStringLiteral("TEXTO");
    articulo.Titulo = QStringLiteral("ARTICULO");
    articulo.Ancho = 330;
    articulo.ReadOnly = true;
    // Copied from articulo to stay read-only too; name, title and width are then replaced.
    datos::TColumna cantidad = articulo;
    cantidad.FieldName = QStringLiteral("CANTIDAD");
    cantidad.Titulo = QStringLiteral("CANTIDAD");
    cantidad.Ancho = 90;
    // The grid has no model until the first show; later shows skip this block, so a column width
    // changed by hand is kept.
    if (!ui_->GrdNoExistencias->model()) {
        modelo_->SetDataSet(&captura_.CdsNoExistencias);
        modelo_->SetColumnas({articulo, cantidad});
        ui_->GrdNoExistencias->setModel(modelo_);
        ui_->GrdNoExistencias->setColumnWidth(0, articulo.Ancho);
    }
    ui_->GrdNoExistencias->setFocus(Qt::OtherFocusReason);
}
