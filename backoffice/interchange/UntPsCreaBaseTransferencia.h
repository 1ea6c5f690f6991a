#pragma once
// TFrmPsCreaBaseTransferencia (option 5249, "Para caja sin red"): builds the
// transfer file HT<ddmmyy>.PJQ of today in the folder of the box (default
// the back office's TSer folder) from the store database, for a till
// without network (BaseTransferencia.h). The screen frees itself when it
// closes.
#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsCreaBaseTransferencia;
}

class TFrmPsCreaBaseTransferencia : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsCreaBaseTransferencia(QWidget* padre = nullptr);
    ~TFrmPsCreaBaseTransferencia() override;

    Ui::TFrmPsCreaBaseTransferencia& Controles() { return *ui_; }

    void FormCreate();
    void SpeedButton1Click();
    void BtnAceptarClick();
    void BtnCancelarClick();

private:
    std::unique_ptr<Ui::TFrmPsCreaBaseTransferencia> ui_;
};
