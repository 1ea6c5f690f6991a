#pragma once
// TFrmPsInConsultaTopes ("Consulta Stock de Inventario", option 1239): the
// stock of every product on one date against its minimum, maximum and
// reorder point, with its status ("ESTADO", coloured) and the rows ordered
// by it. The data is TConsultaTopes's (backoffice/reports/ConsultasInventario.h).
#include "backoffice/reports/FrmConsultaInventario.h"

#include <memory>

namespace Ui {
class TFrmPsInConsultaTopes;
}

class TFrmPsInConsultaTopes : public TFrmConsultaInventario {
    Q_OBJECT
public:
    TFrmPsInConsultaTopes();
    ~TFrmPsInConsultaTopes() override;

    TConsultaTopes& Consulta() { return consulta_; }
    TGrillaConsulta* ViewMaestro() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    QStringList VistasGuardadas() const override { return {QStringLiteral("ViewMaestro")}; }

private:
    std::unique_ptr<Ui::TFrmPsInConsultaTopes> ui_;
    QWidget* partes_ = nullptr;
    TConsultaTopes consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsInConsultaTopes* FrmPsInConsultaTopes;
