#pragma once
// TFrmPsInConsultaGlobal ("Consulta General de Inventario", option 1237):
// the stock of every product over a period (initial balance and cost,
// entries and exits with their costs, unit and total cost, stock of the
// period and accumulated) in the grid ViewMaestro, and below it, in
// ViewDetalle, the movements of the product the master's cursor is on with
// the running stock and average cost. The data is TConsultaInventarioGlobal's
// (backoffice/reports/ConsultasInventario.h).
#include "backoffice/reports/FrmConsultaInventario.h"

#include <memory>

namespace Ui {
class TFrmPsInConsultaGlobal;
}

class TFrmPsInConsultaGlobal : public TFrmConsultaInventario {
    Q_OBJECT
public:
    TFrmPsInConsultaGlobal();
    ~TFrmPsInConsultaGlobal() override;

    TConsultaInventarioGlobal& Consulta() { return consulta_; }
    TGrillaConsulta* ViewMaestro() const;
    TGrillaConsulta* ViewDetalle() const;
    TModeloConsulta& ModeloMaestro() { return maestro_; }
    TModeloConsulta& ModeloDetalle() { return detalle_; }

    // The master's cursor moved to the product of that index: its movements.
    void MaestroCambiado(const QModelIndex& actual);

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    QStringList VistasGuardadas() const override {
        return {QStringLiteral("ViewMaestro"), QStringLiteral("ViewDetalle")};
    }

private:
    void PrepararVistas();

    std::unique_ptr<Ui::TFrmPsInConsultaGlobal> ui_;
    QWidget* partes_ = nullptr;
    TConsultaInventarioGlobal consulta_;
    TModeloConsulta maestro_, detalle_;
};

extern TFrmPsInConsultaGlobal* FrmPsInConsultaGlobal;
