#pragma once
// TFrmPsEstArticulos ("Lista de productos"): the product list of the
// sale-capture screen, created once with it (CrearDialogosCaptura), hidden
// between uses. Its data and rules are TListaArticulos (ListasBusqueda.h):
// the capture screen calls Lista().BuscarArticulo for typed codes and reads
// the product from Lista().CdsArticulos; for the search functions it sorts
// with Ordenar, positions with BuscarTexto, sets Lista().CampoOrdenAnterior,
// runs exec() and reads Lista().ArticuloSeleccionado, TextoSeleccion and
// CampoOrden. Function codes inside: 3, 4, 5 sort by REFERENCIA, NOMBRE,
// CODIGO_BARRAS; 12 accepts (stock and e-invoicing checks); 14 closes.
#include "till/lists/FrmListaCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <memory>

namespace Ui {
class TFrmPsEstArticulos;
}
class TCapturaVenta;

class TFrmPsEstArticulos : public TFrmListaCaja {
    Q_OBJECT
public:
    // Loads the products (raises fb::Error); errors of single rows are shown
    // once the list stands.
    TFrmPsEstArticulos(QWidget* padre, TCapturaVenta& captura);
    ~TFrmPsEstArticulos() override;

    TListaArticulos& Lista() { return lista_; }
    Ui::TFrmPsEstArticulos& Controles() { return *ui_; }
    // Sorted by campo, its column first.
    void Ordenar(const QString& campo);
    // The search by typing with texto (the capture screen's code cell).
    bool BuscarTexto(const QString& texto);
    // The stock display of the current product (menu item and button).
    void MostrarExistencias();

    void done(int resultado) override;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;

private:
    void MostrarProducto();
    void MostrarCaracteristicas();

    std::unique_ptr<Ui::TFrmPsEstArticulos> ui_;
    TListaArticulos lista_;
};
