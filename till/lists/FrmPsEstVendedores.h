#pragma once
// TFrmPsEstVendedores ("  Lista de Vendedores"): the sellers, to set the
// seller of the sale; created for one use (capture function 20) and freed
// after it. The caller gives the cashier's code (the grid's layout is kept
// per till and cashier in <Programa>/<till>_<cashier>.INI, restored on every
// show and saved on every close), runs exec() and, when Tag is 1, reads
// Lista().CodigoVendedor and NombreVendedor. Function codes: 3 sort by
// CODIGO, 4 by NOMBRECOMPLETO, 5 by CODIGO_BARRAS, 12 accepts, 14 closes.
#include "till/lists/FrmListaCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <memory>

namespace Ui {
class TFrmPsEstVendedores;
}

class TFrmPsEstVendedores : public TFrmListaCaja {
    Q_OBJECT
public:
    // Reads the sellers (raises fb::Error).
    TFrmPsEstVendedores(QWidget* padre, const QString& codigoCajero);
    ~TFrmPsEstVendedores() override;

    TListaVendedores& Lista() { return lista_; }
    Ui::TFrmPsEstVendedores& Controles() { return *ui_; }
    void OrdenarVendedores(const QString& campo, bool descendente = false);
    void done(int resultado) override;

    int Tag = 0;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;

private:
    void RestaurarDisposicion();
    void GuardarDisposicion();

    std::unique_ptr<Ui::TFrmPsEstVendedores> ui_;
    TListaVendedores lista_;
};
