/*
 * Imports the service catalog: the constructor hands the base class a services importer with its
 * options panel, and the base class does the rest. There is a single key, so unlike the products
 * import no options are added to those of the base.
 */
#include "backoffice/interchange/UntPsImportacionServicios.h"

#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsImportacionServicios.h"

TFrmPsImportacionServicios* FrmPsImportacionServicios = nullptr;

TFrmPsImportacionServicios::TFrmPsImportacionServicios()
    : opciones_(std::make_unique<Ui::TFrmPsImportacionServicios>()) {
    FrmPsImportacionServicios = this;
    setWindowTitle(QStringLiteral("Importacion de cartilla de servicios"));
    ArchivoOmision = QStringLiteral("ImportaCartillaServicios.txt");
    auto* panel = new QWidget(this);
    opciones_->setupUi(panel);
    IniciarImportacion(std::make_unique<TImportacionServicios>(Transaccion().Transaccion()), panel,
                       opciones_->ChkUpdate, opciones_->GrpUpdate, 7);
}

TFrmPsImportacionServicios::~TFrmPsImportacionServicios() {
    if (FrmPsImportacionServicios == this)
        FrmPsImportacionServicios = nullptr;
}

void TFrmPsImportacionServicios::FormClose() {
    TFrmImportacionConActualizacion::FormClose();
    // The main window may be absent, in which case there is no menu to filter.
    if (FrmPsPrincipal)
        FrmPsPrincipal->FiltrarMenuModulo(kModuloProductos);
}
