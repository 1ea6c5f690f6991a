/*
 * Fills the about box once, in the constructor, from the version data held by the global data
 * module.
 */
#include "backoffice/forms/UntPsAcercaDe.h"

#include "backoffice/UntPsDmglobal.h"

#include "ui_UntPsAcercaDe.h"

TFrmPsAcercaDe::TFrmPsAcercaDe(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TFrmPsAcercaDe>()) {
    ui_->setupUi(this);
    const TDatosVersion& v = DMGlobal().DatosVersion();
    ui_->LbVersionExe->setText(QStringLiteral("Versión ") + v.VersionPrograma);
    ui_->LbCambio->setText(QStringLiteral("Cambio ") + QString::number(v.Cambio));
    ui_->LbAlmacen->setText(v.Empresa + QStringLiteral(" Nit: ") + v.Nit);
    // Fixed after the labels have their texts, since the size hint depends on them; a long store
    // name widens the box.
    setFixedSize(sizeHint());
}

TFrmPsAcercaDe::~TFrmPsAcercaDe() = default;
