#pragma once
// TFrmPsClienteCartera ("Recaudo cartera", option 2231): the customers with
// credit instalments and their balance. A double click (or Enter) on a row
// opens the till's instalment collection (TFrmPsEstRecaudoCartera,
// till/receivables/FrmPsEstRecaudoCartera.h) for that customer in the back
// office's mode, its instalments with the late interest due today; the list
// is read again afterwards. The list and the collection's reads go through
// this screen's own transaction, and the collection saves in one of its own.
// Escape closes the screen.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsClienteCartera;
}
namespace datos {
class TDBLista;
}

class TFrmPsClienteCartera : public QWidget {
    Q_OBJECT
public:
    TFrmPsClienteCartera();
    ~TFrmPsClienteCartera() override;

    datos::TClientDataSet& Clientes() { return clientes_; }
    datos::TDBLista* Grid() const;
    TTransaccionPantalla* Datos() const { return datos_.get(); }

    // The collection of the current row; "No existen clientes con saldo."
    // on an empty list.
    void Recaudar();
    void Refrescar();
    void Cerrar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsClienteCartera> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    datos::TClientDataSet clientes_;
};

extern TFrmPsClienteCartera* FrmPsClienteCartera;
