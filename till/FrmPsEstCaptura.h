#pragma once
// TFrmPsEstCaptura (global FrmPsEstCaptura), the sale-capture screen. This
// is its frame only, so the till runs from login to capture: the login
// creates it owned by itself and shows it modally; closing it shows the
// login form again and closes it, which ends the program. The capture
// screen proper replaces this class and keeps that contract.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstCaptura;
}

class TFrmPsEstInicio;

class TFrmPsEstCaptura : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCaptura(TFrmPsEstInicio* inicio);
    ~TFrmPsEstCaptura() override;

    // However it ends (closed, Esc): the login shows again and closes.
    void done(int resultado) override;

private:
    std::unique_ptr<Ui::TFrmPsEstCaptura> ui_;
    TFrmPsEstInicio* inicio_;
};

extern TFrmPsEstCaptura* FrmPsEstCaptura;
