/*
 * Runs a bulk change of the e-invoicing data over the products ticked in a tree. The constructor
 * sets the dialog up from the definition of the requested change, fills the code combo and reads
 * the tree through a transaction that the dialog keeps. Accepting hands that same transaction, the
 * chosen code and the ticked products to AplicarCambioFel. Clicks on the two action labels arrive
 * through the event filter. An error leaves the dialog open after its message, and a successful
 * change closes it as accepted.
 */
#include "backoffice/catalogs/UntPsEInvoicingProductModifyData.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "ui_UntPsEInvoicingProductModifyData.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

using facturacion::DefinicionCambioFel;
using facturacion::TCambioFel;

TFrmPsEInvoicingProductModifyData::TFrmPsEInvoicingProductModifyData(TCambioFel cambio, datos::TDataSet* codigos,
                                                                     QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEInvoicingProductModifyData>()),
      cambio_(cambio) {
    auto& u = *ui_;
    u.setupUi(this);
    const auto& d = DefinicionCambioFel(cambio);
    u.LblTitulo->setText(d.titulo);
    datos::EstiloEtiqueta(this, u.LblTitulo);
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    u.cxLblOk->installEventFilter(this);
    u.cxLblCancel->installEventFilter(this);
    u.LblCodigo->setText(d.etiqueta);
    // The list needs both a label in the change's definition and a dataset from the caller; with
    // either missing, the label and the combo are hidden and the change goes out with an empty
    // code.
    const bool conLista = !d.etiqueta.isEmpty() && codigos;
    u.LblCodigo->setVisible(conLista);
    u.CbCodigo->setVisible(conLista);
    if (conLista && codigos->Active()) {
        const int campoCodigo = 0;
        const int campoTexto = codigos->IndiceCampo(QStringLiteral("CODE_DESC"));
        for (int fila = 0; fila < codigos->RecordCount(); ++fila)
            u.CbCodigo->addItem(codigos->ValorRegistro(fila, campoTexto).toString(),
                                codigos->ValorRegistro(fila, campoCodigo).toString().trimmed());
        // Adding the first item selects it, so the selection is cleared to make the user choose;
        // cxLblOkClick recognises a missing choice by this -1.
        u.CbCodigo->setCurrentIndex(-1);
    }
    // The tree is read once, in a transaction of the form's own, which also
    // writes the change.
    tr_ = DMGlobal().NuevaTransaccion();
    facturacion::LeerArbolProductos(*tr_, arbol_);
    TQvcxDBTreeList* t = u.TlProductos;
    t->KeyField = QStringLiteral("CLAVE");
    t->ParentField = QStringLiteral("PADRE");
    t->RootValue = QString();
    t->SetColumnas({{QStringLiteral("DESCRIPCION"), QStringLiteral("NOMBRE"), 360},
                    {QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 120},
                    {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), 0}});
    t->SetDataSet(&arbol_);
    t->Cargar();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The tree lets go of arbol_ first: members are destroyed before the base class deletes the child
// widgets, so the tree outlives its dataset.
TFrmPsEInvoicingProductModifyData::~TFrmPsEInvoicingProductModifyData() { ui_->TlProductos->SetDataSet(nullptr); }

TQvcxDBTreeList* TFrmPsEInvoicingProductModifyData::Arbol() const { return ui_->TlProductos; }
QComboBox* TFrmPsEInvoicingProductModifyData::CbCodigo() const { return ui_->CbCodigo; }
QLabel* TFrmPsEInvoicingProductModifyData::LblTitulo() const { return ui_->LblTitulo; }
QLabel* TFrmPsEInvoicingProductModifyData::LblCodigo() const { return ui_->LblCodigo; }

void TFrmPsEInvoicingProductModifyData::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ui_->TlProductos->expandAll();
}

QList<std::pair<int, int>> TFrmPsEInvoicingProductModifyData::ProductosMarcados() const {
    QList<std::pair<int, int>> productos;
    const TQvcxDBTreeList* t = ui_->TlProductos;
    for (const QTreeWidgetItem* n : t->NodosMarcados(true)) {
        const int codigo = t->Valor(n, QStringLiteral("CODIGO")).toInt();
        const int subcodigo = t->Valor(n, QStringLiteral("SUBCODIGO")).toInt();
        // toInt gives 0 for a null or non-numeric value, so a node needs both numbers to count as
        // a product: 12 and 3 is appended, 12 and 0 is skipped.
        if (codigo != 0 && subcodigo != 0)
            productos.append({codigo, subcodigo});
    }
    return productos;
}

void TFrmPsEInvoicingProductModifyData::cxLblOkClick() {
    auto& u = *ui_;
    // isVisibleTo ignores whether the dialog itself is on screen, so it gives back the choice made
    // in the constructor.
    const bool conLista = u.CbCodigo->isVisibleTo(this);
    if (conLista && u.CbCodigo->currentIndex() < 0) {
        MensajeDlg(facturacion::kCodigoRequeridoFel, {}, mtInformation, mbOK);
        u.CbCodigo->setFocus();
        return;
    }
    const QString codigo = conLista ? u.CbCodigo->currentData().toString() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    u.TlProductos->setEnabled(false);
    // The error is kept as text so that the tree and the cursor are restored on both paths before
    // a message waits for the user.
    QString error;
    try {
        facturacion::AplicarCambioFel(*tr_, cambio_, codigo, ProductosMarcados());
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    }
    u.TlProductos->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MensajeDlg(error, {}, mtError, mbOK);
        return;
    }
    MensajeDlg(facturacion::kExitoFel, {}, mtInformation, mbOK);
    accept();
}

void TFrmPsEInvoicingProductModifyData::cxLblCancelClick() { reject(); }

bool TFrmPsEInvoicingProductModifyData::eventFilter(QObject* objeto, QEvent* evento) {
    // The type is tested before the cast, which is valid only for mouse events. Returning true
    // ends the handling of the release.
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            cxLblCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
