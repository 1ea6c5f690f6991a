#pragma once
// TFrmPsInConsultaMovimiento ("Consulta Movimiento de Inventario", option
// 1238): the inventory lines of a period with their product, class
// ("Entradas"/"Salidas"), quantities, prices and costs, summed in the footer
// and in the groups. The data is TConsultaMovimiento's
// (backoffice/reports/ConsultasInventario.h).
#include "backoffice/reports/FrmConsultaInventario.h"

#include <memory>

namespace Ui {
class TFrmPsInConsultaMovimiento;
}

class TFrmPsInConsultaMovimiento : public TFrmConsultaInventario {
    Q_OBJECT
public:
    TFrmPsInConsultaMovimiento();
    ~TFrmPsInConsultaMovimiento() override;

    TConsultaMovimiento& Consulta() { return consulta_; }
    TGrillaConsulta* ViewMaestro() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    QStringList VistasGuardadas() const override { return {QStringLiteral("ViewMaestro")}; }

private:
    std::unique_ptr<Ui::TFrmPsInConsultaMovimiento> ui_;
    QWidget* partes_ = nullptr;
    TConsultaMovimiento consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsInConsultaMovimiento* FrmPsInConsultaMovimiento;
