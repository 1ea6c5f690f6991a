/*
 * Edits one catalog code directly on the caller's table. The constructor puts that table into
 * insert or edit at once, so a row stays open while the dialog is up. Accepting copies the texts
 * into the row, posts it and commits; cancelling, closing or destroying the dialog cancels the row
 * if it is still open. terminado_ tells reject and the destructor that the row has already been
 * settled.
 */
#include "backoffice/einvoicing/UntPsEInvoicingCatalogInsertModify.h"

#include "backoffice/einvoicing/CatalogosEstandar.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsEInvoicingCatalogInsertModify.h"

#include <QKeyEvent>
#include <QPushButton>

TFrmPsEInvoicingCatalogInsertModify::TFrmPsEInvoicingCatalogInsertModify(int catalogo, int modo, TTablaBD& tabla,
                                                                         TTransaccionPantalla& datos, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEInvoicingCatalogInsertModify>()),
      tabla_(tabla),
      datos_(datos) {
    auto& u = *ui_;
    u.setupUi(this);
    // catalogo counts from 1 and CatalogoEstandar from 0, so catalog 3 reads entry 2.
    const TCatalogoEstandar& c = CatalogoEstandar(catalogo - 1);
    codigo_ = ColumnaEstandar(c.Codigo);
    descripcion_ = ColumnaEstandar(c.Descripcion);
    u.EdtCodigo->setMaxLength(c.Ancho);
    u.EdtDescripcion->setMaxLength(kAnchoDescripcionEstandar);
    u.EdtCodigo->installEventFilter(this);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsEInvoicingCatalogInsertModify::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmPsEInvoicingCatalogInsertModify::BtnCancelarClick);
    if (modo == 1) {
        tabla_.Append();
        // The two flags are written now because the dialog has no control for them;
        // BtnAceptarClick fills in just the code and the description.
        tabla_.FieldByName(ColumnaEstandar(c.Activo)).SetAsString(QStringLiteral("S"));
        tabla_.FieldByName(ColumnaEstandar(c.CreadoUsuario)).SetAsString(QStringLiteral("S"));
    } else {
        tabla_.Edit();
        u.EdtCodigo->setText(tabla_.FieldByName(codigo_).AsString());
        u.EdtDescripcion->setText(tabla_.FieldByName(descripcion_).AsString());
        u.EdtCodigo->setEnabled(false);
    }
}

TFrmPsEInvoicingCatalogInsertModify::~TFrmPsEInvoicingCatalogInsertModify() {
    // A dialog that goes without an answer leaves no row half made.
    if (!terminado_ && tabla_.State() != datos::dsBrowse)
        tabla_.Cancel();
}

void TFrmPsEInvoicingCatalogInsertModify::BtnAceptarClick() {
    const QString codigo = ui_->EdtCodigo->text().trimmed();
    const QString descripcion = ui_->EdtDescripcion->text().trimmed();
    if (codigo.isEmpty() || descripcion.isEmpty()) {
        MensajeDlg(kCamposVaciosEstandar, {}, mtInformation, mbOK);
        return;
    }
    try {
        tabla_.FieldByName(codigo_).SetAsString(codigo);
        tabla_.FieldByName(descripcion_).SetAsString(descripcion);
        // A false from Grabar leaves the dialog open with the texts as typed, and nothing is
        // committed.
        if (!tabla_.Grabar())
            return;
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // Set after both the post and the commit have passed, so a failure in either leaves cancelling
    // available.
    terminado_ = true;
    accept();
}

void TFrmPsEInvoicingCatalogInsertModify::BtnCancelarClick() { reject(); }

// Escape and the window's close button reach QDialog through reject as well, so the row is
// cancelled here and not in the button's handler.
void TFrmPsEInvoicingCatalogInsertModify::reject() {
    if (!terminado_ && tabla_.State() != datos::dsBrowse)
        tabla_.Cancel();
    terminado_ = true;
    QDialog::reject();
}

bool TFrmPsEInvoicingCatalogInsertModify::eventFilter(QObject* objeto, QEvent* evento) {
    // Enter in the code goes on to the description.
    if (objeto == ui_->EdtCodigo && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ui_->EdtDescripcion->setFocus();
            // Returning true consumes the key; otherwise QDialog would take Enter as a press of
            // its default button.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
