#pragma once
// TFrmPsEstAbonoParcial (unit UntPsEstAbonoParcial), "  Ingreso de
// Valores": money put into the till during a shift, split into cash and
// vouchers, authorised by an administrator (TAbonoParcial,
// till/shift/AbonoParcial.h). The capture screen (function 23) and the tender
// open it through MostrarIngresoValores, with themselves as owner.
//
// An administrator logged in puts money in without a name or password
// (USUARIO_ABONO is their own code). Anyone else types an administrator's
// name and password (ComprobarClaveAdministrador); the fifth wrong one
// closes the form without income. Keys through the station's bindings:
// function 12 moves on and, on the grid's last row, confirms; function 14
// closes without saving.
#include "till/core/UntPsEstFunciones.h"
#include "till/shift/AbonoParcial.h"

#include <QDialog>

#include <memory>

class TFrmPsEstInicio;
namespace Ui {
class TFrmPsEstAbonoParcial;
}
namespace datos {
class TModeloDataSet;
class TDBCaptura;
}  // namespace datos

class TFrmPsEstAbonoParcial : public QDialog {
    Q_OBJECT
public:
    // The rows for the shift of maestro, the sale header (FormCreate).
    TFrmPsEstAbonoParcial(const datos::TDataSet& maestro, QWidget* propietario = nullptr);
    ~TFrmPsEstAbonoParcial() override;

    TAbonoParcial& Abono() { return abono_; }
    // The logged-in user: the login's code and USUARIO.CARGO.
    qint32 UsuarioActual = 0;
    QString CargoUsuario;

    datos::TDBCaptura* Grid() const;
    void AutorizarIngreso();
    void HabilitarIngreso(bool habilitado);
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

    std::unique_ptr<Ui::TFrmPsEstAbonoParcial> ui_;
    TAbonoParcial abono_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    TIntentosClave intentos_;
};

// Creates the form owned by propietario for the capture screen's current
// header, with the user of the login form inicio (the cashier record when
// null), shows it modally and frees it.
void MostrarIngresoValores(QWidget* propietario, const datos::TDataSet& maestro, const TFrmPsEstInicio* inicio);
