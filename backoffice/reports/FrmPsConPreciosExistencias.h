#pragma once
// TFrmPsConPreciosExistencias ("Consulta Precios de Venta y Existencias",
// option 238): today's stock of every product with its previous and current
// sale price, read as the screen opens; no date panel, and its popup offers
// only "Exportar" and "Imprimir". The data is TConsultaPreciosExistencias's
// (backoffice/reports/ConsultasInventario.h).
#include "backoffice/reports/FrmConsultaInventario.h"

#include <memory>

namespace Ui {
class TFrmPsConPreciosExistencias;
}

class TFrmPsConPreciosExistencias : public TFrmConsultaInventario {
    Q_OBJECT
public:
    TFrmPsConPreciosExistencias();
    ~TFrmPsConPreciosExistencias() override;

    TConsultaPreciosExistencias& Consulta() { return consulta_; }
    TGrillaConsulta* ViewMaestro() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    QStringList VistasGuardadas() const override { return {QStringLiteral("ViewMaestro")}; }

private:
    std::unique_ptr<Ui::TFrmPsConPreciosExistencias> ui_;
    QWidget* partes_ = nullptr;
    TConsultaPreciosExistencias consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsConPreciosExistencias* FrmPsConPreciosExistencias;
