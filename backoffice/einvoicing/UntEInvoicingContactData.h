#pragma once
// TFrmEInvoicingContactData (option 6204, " Datos de contacto de clientes"):
// every customer with its billing contact, the person responsible for
// invoicing, the billing phones and the billing e-mail, typed in the list
// (one UPDATE per edited row, posted as the cursor leaves the row, the list
// loses the focus or the screen closes) or filled in bulk through
// "Copiar..." (TFrmEInvoicingCopyContactData). Everything runs in the
// screen's own transaction, committed after each accepted copy and as the
// screen closes. Escape in the list closes it; it frees itself when closed.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/einvoicing/ContactosFacturacion.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QMenu;
class QPushButton;
class TGrillaCartilla;

namespace Ui {
class TFrmEInvoicingContactData;
}

class TFrmEInvoicingContactData : public QWidget {
    Q_OBJECT
public:
    TFrmEInvoicingContactData();
    ~TFrmEInvoicingContactData() override;

    TGrillaCartilla* GrdClientes() const;
    QPushButton* BtnCopiar() const;
    QMenu* PumCopiar() const { return pumCopiar_; }
    QMenu* PumClientes() const { return pumClientes_; }
    datos::TClientDataSet& Clientes() { return clientes_; }
    datos::TModeloDataSet& Modelo() { return modelo_; }

    // The copy dialog for the target (0, 1, 2) on the selected customer;
    // after an accepted copy the work is committed and the list read again.
    void Copiar(TDestinoContacto destino);
    // Posts the row being edited; false (the message shown) when the
    // database refused it.
    bool PostarEdicion();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Leer(const QString& identificacion);
    QString IdentificacionActual() const;

    std::unique_ptr<Ui::TFrmEInvoicingContactData> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    datos::TClientDataSet clientes_;
    datos::TModeloDataSet modelo_;
    QMenu* pumCopiar_ = nullptr;
    QMenu* pumClientes_ = nullptr;
    bool cerrada_ = false;
};
