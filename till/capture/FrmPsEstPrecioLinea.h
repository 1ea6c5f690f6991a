#pragma once
// The price prompts of a sale line ("Precio de venta", two decimals), each
// created for one use, shown modally and released after the caller read
// Valor():
//   TFrmPsEstPrecioServicio  "Precio del servicio": the price of a service
//                            line; Accepted on "Aceptar" (0 included),
//                            Rejected on "Cancelar".
//   TFrmPsEstPrecioVentaFE   "Precio de venta para facturación electrónica":
//                            a line of price 0 on an electronic sale;
//                            Accepted only with a price above 0, Rejected on
//                            "Cancelar" (the capture then cancels the line).
#include "common/Moneda.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstPrecioLinea;
}

class TFrmPsEstPrecioLinea : public QDialog {
    Q_OBJECT
public:
    ~TFrmPsEstPrecioLinea() override;

    // The price typed (0 when nothing was).
    Moneda Valor() const;
    void SetValor(Moneda valor);

    void FormShow();
    void BtnAceptarClick();

protected:
    TFrmPsEstPrecioLinea(const QString& titulo, bool sinCero, QWidget* propietario);
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstPrecioLinea> ui_;
    bool sinCero_;
};

class TFrmPsEstPrecioServicio : public TFrmPsEstPrecioLinea {
    Q_OBJECT
public:
    explicit TFrmPsEstPrecioServicio(QWidget* propietario = nullptr);
};

class TFrmPsEstPrecioVentaFE : public TFrmPsEstPrecioLinea {
    Q_OBJECT
public:
    explicit TFrmPsEstPrecioVentaFE(QWidget* propietario = nullptr);
};
