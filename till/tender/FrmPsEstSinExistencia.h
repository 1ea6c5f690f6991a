#pragma once
// TFrmPsEstSinExistencia (global FrmPsEstSinExistencia), "Articulos sin
// existencia": the lines of the sale without enough stock (the capture's
// CdsNoExistencias) that the tender found, as a read-only list of article
// and quantity. Created once by the capture screen and shown modally;
// "Aceptar" closes it.
#include <QDialog>

#include <memory>

class TCapturaVenta;
namespace datos {
class TModeloDataSet;
}
namespace Ui {
class TFrmPsEstSinExistencia;
}

class TFrmPsEstSinExistencia : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstSinExistencia(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstSinExistencia() override;

    void FormShow();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstSinExistencia> ui_;
    TCapturaVenta& captura_;
    datos::TModeloDataSet* modelo_;
};

extern TFrmPsEstSinExistencia* FrmPsEstSinExistencia;
