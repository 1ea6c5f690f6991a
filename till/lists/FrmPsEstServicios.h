#pragma once
// TFrmPsEstServicios ("Lista de Servicios"): the service list of the
// sale-capture screen, created once with it (CrearDialogosCaptura). Its
// rows, Lista().IBQyServicios, are also where the capture screen looks a
// service's barcode, price and VAT up. Shown with exec(); afterwards
// Lista().ServicioSeleccionado and the current row of IBQyServicios tell the
// choice. Function codes: 3 nothing, 4 sort by NOMBRE, 5 by CODIGO_BARRAS,
// 12 accepts (e-invoicing check on an electronic sale), 14 closes.
#include "till/lists/FrmListaCaja.h"
#include "till/lists/ListasBusqueda.h"

#include <memory>

namespace Ui {
class TFrmPsEstServicios;
}
class TCapturaVenta;

class TFrmPsEstServicios : public TFrmListaCaja {
    Q_OBJECT
public:
    // Opens the service rows (raises fb::Error).
    TFrmPsEstServicios(QWidget* padre, TCapturaVenta& captura);
    ~TFrmPsEstServicios() override;

    TListaServicios& Lista() { return lista_; }
    void OrdenarServicios(const QString& campo);
    void done(int resultado) override;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstServicios> ui_;
    TCapturaVenta& captura_;
    TListaServicios lista_;
};
