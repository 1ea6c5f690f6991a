#pragma once
// TFrmPsConTotalVentasNueva ("Estadísticas de ventas por caja", option 233):
// the 21 figures of one store's invoices of a date range, one column per
// shift, till or cashier (the node of the tree "Turno", "Caja", "Cajero";
// a click on a node queries), then PROMEDIO and TOTAL. The store is the
// check list's current item. The data is LeerEstadisticasPorCaja's
// (backoffice/reports/EstadisticasVentas.h).
#include "backoffice/reports/FrmConsultaPivote.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFrmPsConTotalVentasNueva;
}

class TFrmPsConTotalVentasNueva : public TFrmConsultaPivote {
    Q_OBJECT
public:
    TFrmPsConTotalVentasNueva();
    ~TFrmPsConTotalVentasNueva() override;

    TQVChComboBox* CbAlmacen() const;
    QTreeWidget* DxTvConsultas() const;
    TCriterioEstadistica Criterio() const { return criterio_; }

    // A node of the tree: its criterion, then "Consultar".
    void dxTvConsultasClick(QTreeWidgetItem* nodo);

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsConTotalVentasNueva> ui_;
    QWidget* partes_ = nullptr;
    TCriterioEstadistica criterio_ = TCriterioEstadistica::Turno;
};

extern TFrmPsConTotalVentasNueva* FrmPsConTotalVentasNueva;
