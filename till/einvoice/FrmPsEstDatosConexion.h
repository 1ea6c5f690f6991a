#pragma once
// TFrmPsEstDatosConexion ("Datos de conexión"): the company, user and
// password with which the till reaches the e-invoicing provider, written
// into the day file the utilities screen has open
// (TUtilitariosFE::GrabarDatosConexion). The boxes start empty; the stored
// values are never shown.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstDatosConexion;
}
class TUtilitariosFE;

class TFrmPsEstDatosConexion : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstDatosConexion(TUtilitariosFE& utilitarios, QWidget* padre = nullptr);
    ~TFrmPsEstDatosConexion() override;

    // "Aceptar": refused while a box is empty, otherwise written and closed.
    void Aceptar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstDatosConexion> ui_;
    TUtilitariosFE& utilitarios_;
};
