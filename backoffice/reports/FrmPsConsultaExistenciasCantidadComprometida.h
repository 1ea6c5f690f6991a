#pragma once
// TFrmPsConsultaExistenciasCantidadComprometida ("Consulta Existencias y
// Cantidad Comprometida", option 1240): the stock of every product beside
// what was invoiced and delivered in a period, what is still to deliver and
// the stock plus it. The data is TConsultaComprometida's
// (backoffice/reports/ConsultasInventario.h).
#include "backoffice/reports/FrmConsultaInventario.h"

#include <memory>

namespace Ui {
class TFrmPsConsultaExistenciasCantidadComprometida;
}

class TFrmPsConsultaExistenciasCantidadComprometida : public TFrmConsultaInventario {
    Q_OBJECT
public:
    TFrmPsConsultaExistenciasCantidadComprometida();
    ~TFrmPsConsultaExistenciasCantidadComprometida() override;

    TConsultaComprometida& Consulta() { return consulta_; }
    TGrillaConsulta* VstExistencia() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    QStringList VistasGuardadas() const override { return {QStringLiteral("VstExistencia")}; }

private:
    std::unique_ptr<Ui::TFrmPsConsultaExistenciasCantidadComprometida> ui_;
    QWidget* partes_ = nullptr;
    TConsultaComprometida consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsConsultaExistenciasCantidadComprometida* FrmPsConsultaExistenciasCantidadComprometida;
