/*
 * Supplies the shared catalog screens with what differs for the withdrawal concepts: the table,
 * its titles, the one visible column and the detail's editors. The list makes the detail in
 * CrearDetalle and hands itself to it. The detail ties each editor to its field by name, and only
 * the description is required.
 */
#include "backoffice/interchange/UntPsCartillaConceptos.h"

#include "ui_UntPsDetalleCartillaConceptos.h"

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaConceptos::TFrmPsCartillaConceptos(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Conceptos, QStringLiteral("Cartilla de conceptos para retiro de efectivo"),
                     QStringLiteral("Cartilla de conceptos para retiro de efectivo"), padre) {
    // Virtual calls reach this class's overrides, such as Columnas, only once the base constructor
    // has ended, as it has here.
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaConceptos::Columnas() {
    // The code stays out of sight.
    return {Columna(QStringLiteral("CRE_DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 420)};
}

TFrmPsDetalleCartilla* TFrmPsCartillaConceptos::CrearDetalle() { return new TFrmPsDetalleCartillaConceptos(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaConceptos::TFrmPsDetalleCartillaConceptos(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaConceptos>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    // The pairs copy the editor pointers, so they can be built only after setupUi has made the
    // widgets.
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.cxDBTextEdit1, "CRE_DESCRIPCION"},  {u.cxDBTextEdit6, "CRE_NIT"},
        {u.cxDBTextEdit2, "CRE_CUENTAD"},      {u.cxDBTextEdit3, "CRE_CUENTAC"},
        {u.cxDBTextEdit4, "CRE_CUENTAD_NIIF"}, {u.cxDBTextEdit5, "CRE_CUENTAC_NIIF"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    // The beneficiary's identification is kept but not shown.
    u.LblNit->hide();
    u.cxDBTextEdit6->hide();
    Requeridos({u.cxDBTextEdit1});
    connect(u.cxDBTextEdit6, &QLineEdit::textChanged, this, &TFrmPsDetalleCartillaConceptos::ComprobarRequeridos);
}

// Defined here because the unique_ptr needs the complete Ui class, which the header only declares.
TFrmPsDetalleCartillaConceptos::~TFrmPsDetalleCartillaConceptos() = default;

QWidget* TFrmPsDetalleCartillaConceptos::PrimerCampo() { return ui_->cxDBTextEdit1; }
