#pragma once
// TFrmConsultaPivote: the query screens that show one pivot (the sales
// statistics): the in-memory table CdsConsulta made anew by each query, one
// row per criterion and one column per field (",0.00", centred headings,
// columns fitted to their contents), in the read-only grid of the query
// screens. Its popup offers "Ver como" (Ctrl+G, the grid export) and
// "Imprimir" (Ctrl+I); the preview and saved-layout items are hidden. The
// screen maximises itself when shown.
#include "backoffice/reports/EstadisticasVentas.h"
#include "backoffice/reports/FrmConsultaBase.h"

class TFrmConsultaPivote : public TFrmConsultaBase {
    Q_OBJECT
public:
    ~TFrmConsultaPivote() override;

    datos::TClientDataSet CdsConsulta;
    TGrillaConsulta* CxGridConsulta() const { return grilla_; }
    TModeloConsulta& Modelo() { return modelo_; }

protected:
    // verComo: the caption of the export item.
    TFrmConsultaPivote(const QString& titulo, const QString& verComo);

    // CdsConsulta made anew (ArmarPivote) and shown, its columns fitted.
    void MostrarPivote(const QStringList& criterios, const std::vector<TColumnaPivote>& columnas, TOrdenTotales orden);
    TGrillaConsulta* GrillaActiva() const override { return grilla_; }
    void showEvent(QShowEvent* evento) override;

private:
    TModeloConsulta modelo_;
    TGrillaConsulta* grilla_;
};
