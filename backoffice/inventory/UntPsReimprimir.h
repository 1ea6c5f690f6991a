#pragma once
// TFrmPsReimprimir ("Re-impresión de documentos inventario", option 1244):
// the stored inventory documents of a range of days ("Desde", "Hasta",
// "Consultar"; a "Desde" after "Hasta" lists nothing), one row per number
// and date with the sum of its lines' values; a double-click or Enter on one
// asks and prints it again with its type's layout
// (impresion::ImprimirDocumentoInventario). It stays on top of the other
// screens. Enter moves from "Desde" to "Hasta" and on to "Consultar";
// Escape closes it. A query screen (TFrmConsultaBase) without its popup.
#include "backoffice/reports/FrmConsultaBase.h"
#include "backoffice/reports/ModeloConsulta.h"
#include "common/ClientDataSet.h"

#include <memory>

namespace Ui {
class TFrmPsReimprimir;
}

class TFrmPsReimprimir : public TFrmConsultaBase {
    Q_OBJECT
public:
    TFrmPsReimprimir();
    ~TFrmPsReimprimir() override;

    TGrillaConsulta* GrdDocumentos() const;
    TModeloConsulta& Modelo() { return modelo_; }
    datos::TClientDataSet& CdsDocumentos() { return documentos_; }

    // The current row asked and printed; true when it was sent to print.
    bool Reimprimir();

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsReimprimir> ui_;
    QWidget* partes_ = nullptr;
    datos::TClientDataSet documentos_;
    TModeloConsulta modelo_;
    bool mostrado_ = false;
};
