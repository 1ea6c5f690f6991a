#pragma once
// TFrmPsConsultaCotizaciones ("Cotizaciones", option 240): the quotation
// lines of a period with their customer, product, unit and classification,
// quantities and values and their NETO; the footer and the groups (the
// header's popup groups by a column) sum the quantity, the unit price, the
// total, the VAT and NETO. The data is TConsultaCotizaciones's
// (backoffice/reports/ConsultasDocumentos.h).
#include "backoffice/reports/ConsultasDocumentos.h"
#include "backoffice/reports/FrmConsultaDocumentos.h"

#include <memory>

namespace Ui {
class TFrmPsConsultaCotizaciones;
}

class TFrmPsConsultaCotizaciones : public TFrmConsultaDocumentos {
    Q_OBJECT
public:
    TFrmPsConsultaCotizaciones();
    ~TFrmPsConsultaCotizaciones() override;

    TConsultaCotizaciones& Consulta() { return consulta_; }
    TGrillaConsulta* VstCotizaciones() const;
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;

private:
    std::unique_ptr<Ui::TFrmPsConsultaCotizaciones> ui_;
    QWidget* partes_ = nullptr;
    TConsultaCotizaciones consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsConsultaCotizaciones* FrmPsConsultaCotizaciones;
