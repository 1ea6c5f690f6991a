#pragma once
// TFrmPsConsultaControlEntregas ("Consulta Control de Entregas - Existencias
// Pendientes por Entregar", option 239): every invoice line with a quantity
// still to deliver (CONSULTA_CONTROLE), read when the screen opens; no date
// panel. "Agrupar por :" groups the lines by invoice ("Factura"), by product
// and unit ("Producto/Servicio") or not at all ("Ninguno"); the groups' footers
// sum the invoiced quantity and what is still to deliver. The data is
// TConsultaControlEntregas's (backoffice/reports/ConsultasDocumentos.h).
#include "backoffice/reports/ConsultasDocumentos.h"
#include "backoffice/reports/FrmConsultaDocumentos.h"

#include <memory>

class QRadioButton;

namespace Ui {
class TFrmPsConsultaControlEntregas;
}

class TFrmPsConsultaControlEntregas : public TFrmConsultaDocumentos {
    Q_OBJECT
public:
    TFrmPsConsultaControlEntregas();
    ~TFrmPsConsultaControlEntregas() override;

    TConsultaControlEntregas& Consulta() { return consulta_; }
    TGrillaConsulta* VstControlE() const;
    TModeloConsulta& Modelo() { return modelo_; }
    QRadioButton* RbFactura() const;
    QRadioButton* RbProducto() const;
    QRadioButton* RbNinguno() const;

    // A click on "Agrupar por :": the grouping cleared, then the one chosen.
    void RgrAgruparClick();

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;

private:
    std::unique_ptr<Ui::TFrmPsConsultaControlEntregas> ui_;
    QWidget* partes_ = nullptr;
    TConsultaControlEntregas consulta_;
    TModeloConsulta modelo_;
};

extern TFrmPsConsultaControlEntregas* FrmPsConsultaControlEntregas;
