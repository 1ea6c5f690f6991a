#pragma once
// TFrmEInvoicingCopyContactData: fills one billing column of the customers
// (TDestinoContacto) from another of their columns, for the selected
// customer ("Solo para el cliente seleccionado", the default) or for all of
// them ("Para todos los clientes"), with one UPDATE in the caller's
// transaction ("  Aceptar  "; the dialog then closes accepted). "  Cancelar  "
// closes it without a statement.
#include "backoffice/einvoicing/ContactosFacturacion.h"

#include <QDialog>

#include <memory>

class QRadioButton;

namespace Ui {
class TFrmEInvoicingCopyContactData;
}

class TFrmEInvoicingCopyContactData : public QDialog {
    Q_OBJECT
public:
    TFrmEInvoicingCopyContactData(TDestinoContacto destino, const QString& identificacion, fb::Transaction& tr,
                                  QWidget* padre = nullptr);
    ~TFrmEInvoicingCopyContactData() override;

    Ui::TFrmEInvoicingCopyContactData& Controles() { return *ui_; }
    // The source choices in their order.
    const QList<QRadioButton*>& Fuentes() const { return fuentes_; }

    void BtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmEInvoicingCopyContactData> ui_;
    TDestinoContacto destino_;
    QString identificacion_;
    fb::Transaction& tr_;
    QList<QRadioButton*> fuentes_;
};
