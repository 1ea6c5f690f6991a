/*
 * Sets up the base import screen for classifications: the constructor hands it a
 * TImportacionClasificacion working in the screen's transaction, with the update controls, and the
 * overrides add the closing and saved steps.
 */
#include "backoffice/interchange/UntPsImportacionClasificacion.h"

#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsImportacionClasificacion.h"

TFrmPsImportacionClasificacion* FrmPsImportacionClasificacion = nullptr;

TFrmPsImportacionClasificacion::TFrmPsImportacionClasificacion()
    : opciones_(std::make_unique<Ui::TFrmPsImportacionClasificacion>()) {
    FrmPsImportacionClasificacion = this;
    setWindowTitle(QStringLiteral("Importación de clasificación"));

    auto* panel = new QWidget(this);
    opciones_->setupUi(panel);
    IniciarImportacion(std::make_unique<TImportacionClasificacion>(Transaccion().Transaccion()), panel,
                       opciones_->ChkUpdate, opciones_->GrpUpdate, 11);
}

TFrmPsImportacionClasificacion::~TFrmPsImportacionClasificacion() {
    // A newer instance may have taken over the global pointer, so only its current owner clears
    // it.
    if (FrmPsImportacionClasificacion == this)
        FrmPsImportacionClasificacion = nullptr;
}

void TFrmPsImportacionClasificacion::FormClose() {
    TFrmImportacionConActualizacion::FormClose();
    // The main window may be absent, so it is tested first.
    if (FrmPsPrincipal)
        FrmPsPrincipal->FiltrarMenuModulo(kModuloProductos);
}

void TFrmPsImportacionClasificacion::ImportacionGuardada() { MensajeDlg(kProcesoConcluido, {}, mtInformation, mbOK); }
