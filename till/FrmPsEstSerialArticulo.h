#pragma once
// TFrmPsEstSerialArticulo (global FrmPsEstSerialArticulo), "Serial
// Artículo": the serial number of a product that handles serials, sold on
// a networked till outside quotes and layaways. Created once by the capture
// screen and shown modally for its current line: "Aceptar" refuses a serial
// already sold in the store (SERIALES of the store database, any till) or
// already on a line of this sale, asks for confirmation, then appends the
// serial to CdsSeriales, sets the line's SERIAL and closes. There is no
// other way out: a serial must be accepted.
#include <QDialog>

#include <memory>

class TCapturaVenta;
namespace Ui {
class TFrmPsEstSerialArticulo;
}

class TFrmPsEstSerialArticulo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstSerialArticulo(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstSerialArticulo() override;

    void FormShow();
    void BtnAceptarClick();
    // Esc and closing the window do nothing.
    void reject() override {}

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstSerialArticulo> ui_;
    TCapturaVenta& captura_;
};

extern TFrmPsEstSerialArticulo* FrmPsEstSerialArticulo;
