#pragma once
// TFrmPsEstFacSeparacion, "Facturar articulos separados": the customer's
// fully paid layaway lines with their "FACTURAR" ticks (TFacturaSeparacion,
// till/documents/Separacion.h); "Aceptar" loads the ticked ones into the sale under
// capture and closes, "Cancelar" closes without loading.
#include "till/documents/Separacion.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstFacSeparacion;
}
namespace datos {
class TModeloDataSet;
}
class QTableView;

class TFrmPsEstFacSeparacion : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstFacSeparacion(QWidget* propietario = nullptr);
    ~TFrmPsEstFacSeparacion() override;

    TFacturaSeparacion& Factura() { return factura_; }
    fb::Database* Estacion = nullptr;
    TCapturaVenta* Captura = nullptr;
    TRecalcularLinea Recalcular;

    QTableView* VstLineas() const;
    // The tick of row fila (0 on) turned.
    void MarcarFila(int fila);
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstFacSeparacion> ui_;
    TFacturaSeparacion factura_;
    datos::TModeloDataSet* modelo_ = nullptr;
    bool abierto_ = false;
};
