/*
 * Imports the product catalog with a choice of the key that matches file rows to stored products.
 * The constructor gives the base class the importer and the update boxes; the importer learns the
 * key through Opciones. The barcode cannot be both the key and an updated column, so the two click
 * handlers each undo the other's choice when they clash.
 */
#include "backoffice/interchange/UntPsImportacionProductos.h"

#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "ui_UntPsImportacionProductos.h"

#include <QCheckBox>
#include <QRadioButton>

TFrmPsImportacionProductos* FrmPsImportacionProductos = nullptr;

TFrmPsImportacionProductos::TFrmPsImportacionProductos()
    : opciones_(std::make_unique<Ui::TFrmPsImportacionProductos>()) {
    FrmPsImportacionProductos = this;
    setWindowTitle(QStringLiteral("Importación de cartilla de productos"));
    ArchivoOmision = QStringLiteral("ImportaCartillaProductos.txt");
    auto* panel = new QWidget(this);
    opciones_->setupUi(panel);
    // The panel belongs to this screen as its Qt parent, while opciones_ holds just pointers to
    // the widgets on it.
    IniciarImportacion(std::make_unique<TImportacionProductos>(Transaccion().Transaccion()), panel,
                       opciones_->ChkUpdate, opciones_->GrpUpdate, 14);
    // Found by object name, so renaming the box makes this null and the click handlers dereference
    // it.
    casillaBarras_ = opciones_->GrpUpdate->findChild<QCheckBox*>(QStringLiteral("EdtCODIGO_BARRAS"));
    // clicked fires for the user, not for setChecked, so the two handlers cannot set each other
    // off.
    for (QRadioButton* r : {opciones_->RdbCodigoSubcodigo, opciones_->RdbReferencia, opciones_->RdbCodigoBarras})
        connect(r, &QRadioButton::clicked, this, &TFrmPsImportacionProductos::RdGrpImportarClick);
    connect(casillaBarras_, &QCheckBox::clicked, this, &TFrmPsImportacionProductos::EdtCodigo_barrasClick);
}

TFrmPsImportacionProductos::~TFrmPsImportacionProductos() {
    // If a newer screen has taken over the global pointer, closing this one must not clear it.
    if (FrmPsImportacionProductos == this)
        FrmPsImportacionProductos = nullptr;
}

void TFrmPsImportacionProductos::FormClose() {
    TFrmImportacionConActualizacion::FormClose();
    if (FrmPsPrincipal)
        FrmPsPrincipal->FiltrarMenuModulo(kModuloProductos);
}

// Code and subcode is the fallback, also when no button is checked.
TLlaveProducto TFrmPsImportacionProductos::Llave() const {
    if (opciones_->RdbReferencia->isChecked())
        return TLlaveProducto::Referencia;
    if (opciones_->RdbCodigoBarras->isChecked())
        return TLlaveProducto::CodigoBarras;
    return TLlaveProducto::CodigoSubcodigo;
}

void TFrmPsImportacionProductos::SetLlave(TLlaveProducto llave) {
    QRadioButton* r = llave == TLlaveProducto::Referencia     ? opciones_->RdbReferencia
                      : llave == TLlaveProducto::CodigoBarras ? opciones_->RdbCodigoBarras
                                                              : opciones_->RdbCodigoSubcodigo;
    r->setChecked(true);
    // setChecked emits no clicked signal, so the handler that frees the barcode box is called by
    // hand.
    RdGrpImportarClick();
}

// The barcode that tells an existing product is not one of the columns it updates.
void TFrmPsImportacionProductos::RdGrpImportarClick() {
    if (Llave() == TLlaveProducto::CodigoBarras)
        casillaBarras_->setChecked(false);
}

void TFrmPsImportacionProductos::EdtCodigo_barrasClick() {
    if (Llave() == TLlaveProducto::CodigoBarras)
        opciones_->RdbCodigoSubcodigo->setChecked(true);
}

TOpcionesImportacion TFrmPsImportacionProductos::Opciones() const {
    TOpcionesImportacion o = TFrmImportacionConActualizacion::Opciones();
    // The key travels as the integer value of the enum.
    o.Llave = int(Llave());
    return o;
}

// Code "A1" with subcode "02" gives "A1 02".
QString TFrmPsImportacionProductos::ClaveFila() {
    return CdsImportacion.FieldByName(QStringLiteral("CODIGO")).AsString() + u' ' +
           CdsImportacion.FieldByName(QStringLiteral("SUBCODIGO")).AsString();
}
