#pragma once
// TFrmPsEstNotaDebitoFacturaDetalle, "Nota Débito a Factura Electrónica
// Detalle": the invoice lines of the debit-note screen with their
// "SELECCIONADO" ticks; "  Aceptar  " closes with OK, "  Cancelar  " with
// Cancel.
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstNotaDebitoFacturaDetalle;
}
namespace datos {
class TModeloDataSet;
}
class QTableView;

class TFrmPsEstNotaDebitoFacturaDetalle : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstNotaDebitoFacturaDetalle(datos::TClientDataSet& lineas, QWidget* propietario = nullptr);
    ~TFrmPsEstNotaDebitoFacturaDetalle() override;

    QTableView* Grilla() const;
    // The tick of row fila (0 on) turned.
    void MarcarFila(int fila);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstNotaDebitoFacturaDetalle> ui_;
    datos::TClientDataSet& lineas_;
    datos::TModeloDataSet* modelo_ = nullptr;
};
