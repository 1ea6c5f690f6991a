#pragma once
// TFrmPsEstRetiroParcial ("Retiro Parcial de Valores"): a partial cash
// withdrawal authorised by an administrator (TRetiroParcial,
// till/shift/RetiroParcial.h). The capture screen (function 2, which then prints
// the voucher) and the tender (without voucher) create it, set the inputs
// on Retiro() and the logged-in user, show it modally and free it; the
// result is Accepted once the withdrawal is saved, and Retiro() then holds
// NombreConcepto, Nit, Beneficiario, the total and the concept text.
//
// An administrator logged in withdraws without typing a name or password.
// Anyone else types an administrator's name and password: the password is
// checked by ComprobarClaveUsuario and the fifth wrong one closes the
// dialog. Keys through the station's bindings: function 12 moves on (and on
// the grid's last row confirms), function 14 closes.
#include "till/core/UntPsEstFunciones.h"
#include "till/shift/RetiroParcial.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstRetiroParcial;
}
namespace datos {
class TModeloDataSet;
}

class TFrmPsEstRetiroParcial : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstRetiroParcial(QWidget* propietario = nullptr);
    ~TFrmPsEstRetiroParcial() override;

    TRetiroParcial& Retiro() { return retiro_; }
    // The logged-in user (the login's code, USUARIO.CARGO and user name; the
    // name gives a logged-in administrator's display name for the voucher).
    qint32 UsuarioActual = 0;
    QString CargoUsuario;
    QString NombreUsuario;

    // The steps the keys and focus changes run.
    bool EdtNombreExit();
    void ValidarClave();
    void HabilitarRetiro(bool habilitado);
    bool Autorizado() const { return autorizado_; }
    // Function 12 on the grid's last row.
    void Confirmar();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    void MostrarTotal();
    void EnfocarGrilla();
    // Entering the concepts with no user typed sends the focus to the name.
    bool SinUsuario();

    std::unique_ptr<Ui::TFrmPsEstRetiroParcial> ui_;
    TRetiroParcial retiro_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    TIntentosClave intentos_;
    bool administrador_ = false;
    bool autorizado_ = false;
};
