/*
 * Builds the login window and, when it is destroyed, clears the global pointer only if it still
 * points to this window.
 */
#include "till/FrmPsEstInicio.h"

#include "ui_FrmPsEstInicio.h"

TFrmPsEstInicio* FrmPsEstInicio = nullptr;

TFrmPsEstInicio::TFrmPsEstInicio(QWidget* propietario)
    : QWidget(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstInicio>()) {
    ui_->setupUi(this);
}

TFrmPsEstInicio::~TFrmPsEstInicio() {
    if (FrmPsEstInicio == this)
        FrmPsEstInicio = nullptr;
}
