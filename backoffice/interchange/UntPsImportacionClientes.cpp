/*
 * Sets up the base import screen for customers with its own default file, and turns the main menu
 * to the customers module after the base has closed.
 */
#include "backoffice/interchange/UntPsImportacionClientes.h"

#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "ui_UntPsImportacionClientes.h"

TFrmPsImportacionClientes* FrmPsImportacionClientes = nullptr;

TFrmPsImportacionClientes::TFrmPsImportacionClientes() : opciones_(std::make_unique<Ui::TFrmPsImportacionClientes>()) {
    FrmPsImportacionClientes = this;
    setWindowTitle(QStringLiteral("Importación de clientes"));
    ArchivoOmision = QStringLiteral("CartillaClientes.txt");
    auto* panel = new QWidget(this);
    opciones_->setupUi(panel);
    IniciarImportacion(std::make_unique<TImportacionClientes>(Transaccion().Transaccion()), panel, opciones_->ChkUpdate,
                       opciones_->GrpUpdate, 12);
}

TFrmPsImportacionClientes::~TFrmPsImportacionClientes() {
    // Cleared only while it still points here, so destroying an older screen does not lose a newer
    // one.
    if (FrmPsImportacionClientes == this)
        FrmPsImportacionClientes = nullptr;
}

void TFrmPsImportacionClientes::FormClose() {
    // The base closes first; the menu follows if the main window exists.
    TFrmImportacionConActualizacion::FormClose();
    if (FrmPsPrincipal)
        FrmPsPrincipal->FiltrarMenuModulo(kModuloClientes);
}
