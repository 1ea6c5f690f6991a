#pragma once
// TFrmPsEInvoicingProductModifyData, "Modificar datos de facturación
// electrónica": the products list's bulk change of the e-invoicing data.
// The user ticks products in the read-only, fully expanded tree
// "Todos los articulos" > classifications > products, picks one code of the
// standard's list (none for the taxpayer's own adoption), and "  Aceptar  "
// writes it to every ticked product in one transaction of the form's own.
#include "backoffice/catalogs/FacturacionProductos.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class TQvcxDBTreeList;

namespace Ui {
class TFrmPsEInvoicingProductModifyData;
}

class TFrmPsEInvoicingProductModifyData : public QDialog {
    Q_OBJECT
public:
    // codigos: the code list (code in the first field, text in CODE_DESC);
    // null for the adoption, which hides it. Raises fb::Error when the tree
    // cannot be read.
    TFrmPsEInvoicingProductModifyData(facturacion::TCambioFel cambio, datos::TDataSet* codigos,
                                      QWidget* padre = nullptr);
    ~TFrmPsEInvoicingProductModifyData() override;

    TQvcxDBTreeList* Arbol() const;
    QComboBox* CbCodigo() const;
    QLabel* LblTitulo() const;
    QLabel* LblCodigo() const;
    // The ticked products (CODIGO, SUBCODIGO), in tree order.
    QList<std::pair<int, int>> ProductosMarcados() const;

    void cxLblOkClick();
    void cxLblCancelClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEInvoicingProductModifyData> ui_;
    facturacion::TCambioFel cambio_;
    std::unique_ptr<fb::Transaction> tr_;
    datos::TClientDataSet arbol_;
};
