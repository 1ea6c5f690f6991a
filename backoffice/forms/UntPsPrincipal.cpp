/*
 * Ties the main menu window to its frame: showing or closing it drives the frame's login and
 * tools, and a global pointer gives access to the current window.
 */
#include "backoffice/forms/UntPsPrincipal.h"

#include "backoffice/forms/UntPsInicio.h"

#include "ui_UntPsPrincipal.h"

TFrmPsPrincipal* FrmPsPrincipal = nullptr;

TFrmPsPrincipal::TFrmPsPrincipal(TFrmPsInicio* marco)
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsPrincipal>()),
      marco_(marco) {
    ui_->setupUi(this);
    FrmPsPrincipal = this;
}

TFrmPsPrincipal::~TFrmPsPrincipal() {
    // If a newer window has already taken the global, destroying this one must not clear it.
    if (FrmPsPrincipal == this)
        FrmPsPrincipal = nullptr;
}

bool TFrmPsPrincipal::ArbolVisible() const { return !ui_->MenuModulo->isHidden(); }

void TFrmPsPrincipal::OcultarArbol() { ui_->MenuModulo->hide(); }

void TFrmPsPrincipal::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    marco_->OcultarLogin();
    marco_->HabilitarHerramientas();
}

void TFrmPsPrincipal::closeEvent(QCloseEvent* evento) {
    marco_->ClaveEnModoMarcador();
    QWidget::closeEvent(evento);
}
