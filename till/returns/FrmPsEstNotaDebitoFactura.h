#pragma once
// TFrmPsEstNotaDebitoFactura, "Nota Débito a Factura Electrónica": the
// cashier picks a date (its day file, TNotaDebito), an e-invoice of it, the
// reason and the invoice lines (TFrmPsEstNotaDebitoFacturaDetalle); the
// note is loaded into the capture screen's sets. Created by the capture
// screen on function code 39 and shown modally; Tag tells how it ended:
// 1 a note loaded, 2 Esc in the invoice list, 0 otherwise.
#include "till/returns/NotaDebito.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstNotaDebitoFactura;
}
namespace datos {
class TDBLista;
class TQvFecha;
}  // namespace datos
class QComboBox;
class QStatusBar;
class TCapturaVenta;

class TFrmPsEstNotaDebitoFactura : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstNotaDebitoFactura(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstNotaDebitoFactura() override;

    int Tag = 0;
    TNotaDebito& Nota() { return nota_; }
    // The store database LeerCufe reads the control log from (the data
    // module's by default).
    fb::Database* Tienda = nullptr;
    // The CUFE dialog (TFrmPsEstCufeFactura) and the line picker; tests
    // answer them. PedirCufe: empty when not accepted; ElegirLineas: true
    // for OK.
    std::function<QString()> PedirCufe;
    std::function<bool(datos::TClientDataSet&)> ElegirLineas;

    datos::TQvFecha& QvFecha() const;
    QComboBox& CmbBxDiscrepancy() const;
    datos::TDBLista& VstFactura() const;
    QStatusBar& StatusBar() const;

    void AbrirFecha(const QDate& fecha);
    // The spin button's arrows: one day back (-1) or on (1).
    void CambiarFecha(int dias);
    void VstFacturaDblClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    QDate Fecha() const;
    QString LeerCufeFactura();

    std::unique_ptr<Ui::TFrmPsEstNotaDebitoFactura> ui_;
    TCapturaVenta& captura_;
    TNotaDebito nota_;
    bool mostrando_ = false;
};
