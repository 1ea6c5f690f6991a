#pragma once
// TFrmGuardar ("Guardar configuración como..."): the name prompt of the
// saved grid views' dialog (FrmConfiguracion). "Aceptar" is enabled while
// the name is not empty; a name that cannot be a file name (a path
// separator, "..", a character a file name cannot hold) is refused with a
// message and the prompt stays open. Frees itself when it closes.
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class TFrmGuardar;
}

class TFrmGuardar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGuardar(QWidget* propietario = nullptr);
    ~TFrmGuardar() override;

    QLineEdit* EdtNomConf() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;

    void BtnAceptarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TFrmGuardar> ui_;
};

extern TFrmGuardar* FrmGuardar;
