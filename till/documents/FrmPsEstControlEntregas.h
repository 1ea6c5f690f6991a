#pragma once
// TFrmPsEstControlEntregas, "Control de entrega de mercancia": what is
// delivered now of an invoice under delivery control (TControlEntregas,
// ControlEntregas.h). Mode 0 right after a sale with the sale's lines; mode
// 1 a customer's invoices (Enter in EdtBuscar), one opened with its owed
// quantities (double click or Enter). "Aceptar" stores the delivery, offers
// the receipt (the capture screen's print kind 'E') and closes. Created
// once by the capture screen when the store has CONTROL_ENTREGAS "S".
#include "till/documents/ControlEntregas.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstControlEntregas;
}
namespace datos {
class TModeloDataSet;
}
class TCapturaVenta;
class TPantallaCaptura;

class TFrmPsEstControlEntregas : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstControlEntregas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre);
    ~TFrmPsEstControlEntregas() override;

    Ui::TFrmPsEstControlEntregas& Controles() { return *ui_; }
    TControlEntregas& Datos() { return datos_; }
    int& ModoEntrega() { return datos_.ModoEntrega; }

    // Mode 0 with the capture's sale (its lines as they stand), shown modally.
    void MostrarEntregaVenta();
    // Mode 1, shown modally.
    void MostrarEntregasPosteriores();

    void BuscarEntregas();
    void VstFacturasDblClick();
    void Aceptar();

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarLineas();
    void EnlazarLineas();

    std::unique_ptr<Ui::TFrmPsEstControlEntregas> ui_;
    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;
    TControlEntregas datos_;
    datos::TModeloDataSet* modelo_;
};
