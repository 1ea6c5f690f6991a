/*
 * Imports users from a spreadsheet by giving the base import screen a users importer and a panel
 * of update boxes. The global pointer follows the newest screen and is cleared when that one is
 * destroyed.
 */
#include "backoffice/interchange/UntPsImportacionUsuarios.h"

#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "ui_UntPsImportacionUsuarios.h"

TFrmPsImportacionUsuarios* FrmPsImportacionUsuarios = nullptr;

TFrmPsImportacionUsuarios::TFrmPsImportacionUsuarios() : opciones_(std::make_unique<Ui::TFrmPsImportacionUsuarios>()) {
    FrmPsImportacionUsuarios = this;
    setWindowTitle(QStringLiteral("Importación de usuarios"));
    ArchivoOmision = QStringLiteral("Exportacion de usuarios.XLSX");
    auto* panel = new QWidget(this);
    // setupUi must come first, since the next call takes the box and the group it creates.
    opciones_->setupUi(panel);
    IniciarImportacion(std::make_unique<TImportacionUsuarios>(Transaccion().Transaccion()), panel, opciones_->ChkUpdate,
                       opciones_->GrpUpdate, 11);
}

TFrmPsImportacionUsuarios::~TFrmPsImportacionUsuarios() {
    if (FrmPsImportacionUsuarios == this)
        FrmPsImportacionUsuarios = nullptr;
}

void TFrmPsImportacionUsuarios::FormClose() {
    TFrmImportacionConActualizacion::FormClose();
    if (FrmPsPrincipal)
        FrmPsPrincipal->FiltrarMenuModulo(kModuloHerramientas);
}
