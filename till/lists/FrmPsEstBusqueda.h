#pragma once
// TFrmPsEstBusqueda ("  Búsqueda de registros"): the lines of the open sale,
// to jump to one of them (capture function 22); created for one use and
// freed after it. exec() fills the list from the capture lines; Tag 1 means
// the capture's CdsDetalle now stands on the chosen line, Tag 0 that the
// caller restores its own state. Function codes: 3 sort by REFERENCIA, 4 by
// NOMBRE, 5 by CODIGO_BARRAS, 12 goes to the line, 14 closes.
#include "till/lists/FrmListaCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <memory>

namespace Ui {
class TFrmPsEstBusqueda;
}

class TFrmPsEstBusqueda : public TFrmListaCaja {
    Q_OBJECT
public:
    TFrmPsEstBusqueda(QWidget* padre, datos::TClientDataSet& detalle);
    ~TFrmPsEstBusqueda() override;

    TListaRegistros& Lista() { return lista_; }
    void OrdenarRegistros(const QString& campo);

    int Tag = 0;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstBusqueda> ui_;
    datos::TClientDataSet& detalle_;
    TListaRegistros lista_;
};
