#pragma once
// TFrmPsVeConsultaTransacciones ("Transacciones movimiento de ventas",
// option 232): the sale lines of a period, one row per line with its
// invoice, store, till, shift, cashier, seller, customer, product and
// classification, its rates and values and its NETO; the footer sums the
// quantity, every rate and value and the units per package. No grouping is
// offered. The data is TConsultaTransacciones's
// (backoffice/reports/ConsultasDocumentos.h).
#include "backoffice/reports/ConsultasDocumentos.h"
#include "backoffice/reports/FrmConsultaDocumentos.h"

#include <memory>

namespace Ui {
class TFrmPsVeConsultaTransacciones;
}

class TFrmPsVeConsultaTransacciones : public TFrmConsultaDocumentos {
    Q_OBJECT
public:
    TFrmPsVeConsultaTransacciones();
    ~TFrmPsVeConsultaTransacciones() override;

    TConsultaTransacciones& Consulta() { return consulta_; }
    TGrillaConsulta* VstTransacciones() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;

private:
    std::unique_ptr<Ui::TFrmPsVeConsultaTransacciones> ui_;
    QWidget* partes_ = nullptr;
    TConsultaTransacciones consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsVeConsultaTransacciones* FrmPsVeConsultaTransacciones;
