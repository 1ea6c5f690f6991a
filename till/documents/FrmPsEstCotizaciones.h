#pragma once
// TFrmPsEstCotizaciones, "Cotizaciones": the quotes of the sale's customer
// the quote filter matched, with their open lines (DISPONIBLE) and the
// quantity to invoice typed per line (FACTURAR); "Aceptar" brings the
// chosen quantities into the sale (TCotizacionesFacturar, Cotizaciones.h)
// and closes. Created once by the capture screen; the filter
// (TFrmFiltroConsulta) sets the filter fields and shows it modally.
#include "till/documents/Cotizaciones.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstCotizaciones;
}
namespace datos {
class TModeloDataSet;
}
class TCapturaVenta;
class TPantallaCaptura;

class TFrmPsEstCotizaciones : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstCotizaciones(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre);
    ~TFrmPsEstCotizaciones() override;

    Ui::TFrmPsEstCotizaciones& Controles() { return *ui_; }
    TCotizacionesFacturar& Datos() { return datos_; }

    // Set by the filter before showing.
    int TipoFiltro = 0;
    QString NumeroCotizacion;
    QDate FechaInicial, FechaFinal;

    // Both grids from the filter fields and EdtBuscar (the customer).
    void CargarCotizaciones();
    // "Aceptar": the chosen lines into the sale, then closed.
    void Aceptar();

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CotizacionElegida();
    void EnlazarGrillas();

    std::unique_ptr<Ui::TFrmPsEstCotizaciones> ui_;
    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;
    TCotizacionesFacturar datos_;
    datos::TModeloDataSet* modeloMaestro_;
    datos::TModeloDataSet* modeloDetalle_;
};
