#pragma once
// TFrmPsEInvoicingCatalogInsertModify: one code of a standard catalog,
// created (mode 1: a new row, active and created by the user) or modified
// (mode 2: the table's current row, its code fixed). "  Aceptar  " refuses
// an empty field (kCamposVaciosEstandar), else posts the row and commits the
// screen's transaction; "  Cancelar  " (or closing the dialog) cancels the
// row alone: nothing else the screen or another screen holds is undone. The
// caller sets the title.
#include "backoffice/core/TransaccionPantalla.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEInvoicingCatalogInsertModify;
}

class TFrmPsEInvoicingCatalogInsertModify : public QDialog {
    Q_OBJECT
public:
    // catalogo: 1 UNSPSC, 2 GTIN, 3 tariff headings, 4 units; modo 1 create,
    // 2 modify. Raises what putting the table into insert or edit raises.
    TFrmPsEInvoicingCatalogInsertModify(int catalogo, int modo, TTablaBD& tabla, TTransaccionPantalla& datos,
                                        QWidget* padre = nullptr);
    ~TFrmPsEInvoicingCatalogInsertModify() override;

    Ui::TFrmPsEInvoicingCatalogInsertModify& Controles() { return *ui_; }

    void BtnAceptarClick();
    void BtnCancelarClick();
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEInvoicingCatalogInsertModify> ui_;
    TTablaBD& tabla_;
    TTransaccionPantalla& datos_;
    QString codigo_, descripcion_;
    bool terminado_ = false;
};
