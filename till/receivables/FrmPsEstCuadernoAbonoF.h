#pragma once
// TFrmPsEstCuadernoAbonoF, the payment on account of the tender (function 1,
// "Abonar a Crédito"; TAbonoCuaderno, till/receivables/AbonoCuaderno.h): the customer's
// pending and overdue balances and the amount paid towards the notebook,
// put in the sale header's TOTAL_ABONOS. The tender creates it on each use
// (only with a customer on the sale; kMensajeAbonoSinCliente otherwise),
// sets the inputs (Abono().PrepararDesdeVenta), shows it and frees it;
// Tag is 1 when an amount was accepted. Keys through the station bindings:
// function 12 accepts, 14 closes without change.
#include "till/receivables/AbonoCuaderno.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstCuadernoAbonoF;
}
namespace datos {
class TEdicionNumerica;
}

class TFrmPsEstCuadernoAbonoF : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCuadernoAbonoF(QWidget* propietario = nullptr);
    ~TFrmPsEstCuadernoAbonoF() override;

    TAbonoCuaderno& Abono() { return abono_; }
    int Tag = 0;
    datos::TEdicionNumerica* EdicionAbono() const;
    void AceptarAbono();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    // The function code of a key through the station's bindings (0: none).
    static qint16 Funcion(QKeyEvent* evento);

    std::unique_ptr<Ui::TFrmPsEstCuadernoAbonoF> ui_;
    TAbonoCuaderno abono_;
    bool abierto_ = false;
    bool vacio_ = false;
};
