#pragma once
// TFrmPsEstCambiaUsuario ("  Cambio de Usuario"): a logged-in administrator
// hands the till to a cashier without a new login (capture function 24).
// The list shows the station file's users whose CARGO is 'Cajero'
// (TListaCajeros), sorted by user name, searched by typing. Function 12
// takes the current row: Tag 1, and the login form given (when any) holds
// the cashier's code, CARGO and extra-shift permission; function 14 closes
// with Tag 0. Created for one use and freed by its caller.
#include "till/lists/FrmListaCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <memory>

class TFrmPsEstInicio;
namespace Ui {
class TFrmPsEstCambiaUsuario;
}

class TFrmPsEstCambiaUsuario : public TFrmListaCaja {
    Q_OBJECT
public:
    TFrmPsEstCambiaUsuario(QWidget* padre, TFrmPsEstInicio* inicio);
    ~TFrmPsEstCambiaUsuario() override;

    TListaCajeros& Lista() { return lista_; }
    int Tag = 0;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstCambiaUsuario> ui_;
    TListaCajeros lista_;
    TFrmPsEstInicio* inicio_;
};
