#pragma once
// TFrmPsEstSerialArticulo (global FrmPsEstSerialArticulo), "Serial
// Artículo": the serial number of a product that handles serials, sold on
// a networked till outside quotes and layaways. Created once by the capture
// screen and shown modally for its current line: "Aceptar" refuses a serial
// already sold in the store (SERIALES of the store database, any till) or
// already on a line of this sale, asks for confirmation, then appends the
// serial to CdsSeriales, sets the line's SERIAL and closes. There is no
// other way out: a serial must be accepted.
#include "till/core/ControlesCaja.h"

#include <memory>

class TCapturaVenta;
namespace Ui {
class TFrmPsEstSerialArticulo;
}

class TFrmPsEstSerialArticulo : public TDialogoObligatorio {
    Q_OBJECT
public:
    explicit TFrmPsEstSerialArticulo(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstSerialArticulo() override;

    void FormShow() override;
    void BtnAceptarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstSerialArticulo> ui_;
    TCapturaVenta& captura_;
};

extern TFrmPsEstSerialArticulo* FrmPsEstSerialArticulo;
