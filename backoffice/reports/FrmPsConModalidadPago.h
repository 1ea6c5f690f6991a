#pragma once
// TFrmPsConModalidadPago ("Resumen de movimiento", option 231): the sales of
// a date range for the marked stores, by payment line (tvConDetalle), by
// invoice summary (tvConResumen) and by invoice (tvConGlobal), with seven
// analyses below, each a grid and a chart: by payment mode, entity type,
// operator, card type, till, shift and customer type. The tree
// "Predefinidos" picks one of fifteen predefined views (view, columns,
// filter, grouping). The data is TConsultaModalidadPago's
// (backoffice/reports/ConsultaModalidadPago.h).
#include "backoffice/reports/ConsultaModalidadPago.h"
#include "backoffice/reports/FrmConsultaBase.h"
#include "backoffice/reports/GraficaConsulta.h"

#include <array>
#include <memory>

class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class TQVChComboBox;

namespace Ui {
class TFrmPsConModalidadPago;
}

class TFrmPsConModalidadPago : public TFrmConsultaBase {
    Q_OBJECT
public:
    // The tabs of the analyses, in the page control's order.
    enum Analisis { Modalidad, TipoEntidad, Operador, TipoTarjeta, Caja, Turno, Cliente, kAnalisis };

    TFrmPsConModalidadPago();
    ~TFrmPsConModalidadPago() override;

    TConsultaModalidadPago& Consulta() { return consulta_; }
    TQVChComboBox* CbAlmacen() const;
    QTreeWidget* DxTvConsultas() const;
    QStackedWidget* CxGridConsulta() const;
    TGrillaConsulta* TvConDetalle() const;
    TGrillaConsulta* TvConResumen() const;
    TGrillaConsulta* TvConGlobal() const;
    TModeloConsulta& ModeloDetalle() { return detalle_; }
    TModeloConsulta& ModeloResumen() { return resumen_; }
    TModeloConsulta& ModeloGlobal() { return global_; }
    TModeloConsulta& ModeloAnalisis(int analisis) { return analisis_.at(size_t(analisis)); }
    QTabWidget* PgcAnalisis() const;
    TGrillaConsulta* GrillaAnalisis(int analisis) const;
    TGraficaConsulta* Grafica(int analisis) const;
    QLabel* EtiquetaResumen(const QString& nombre) const;
    QAction* MnuVistaPreliminarColor() const { return mnuColor_; }
    QAction* MnuExpandirGrupos() const { return mnuExpandir_; }
    QAction* MnuVistaConGrafica() const { return mnuConGrafica_; }
    // The tree node of a predefined view's number (1 to 15); null when none.
    QTreeWidgetItem* Nodo(int numero) const;
    // The number of the view last applied (0 before any).
    int VistaActual() const { return vista_; }

    // Applies the predefined view of the node (its number in the item's data).
    void dxTvConsultasDblClick(QTreeWidgetItem* nodo);
    void AplicarVista(int numero);
    // The chart button of an analysis tab (its tag): the properties dialog.
    void SpeedButton7Click(int tag);
    void MnuVistaPreliminarColorClick();
    void MnuExpandirGruposClick();
    void MnuVistaConGraficaClick();

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override;
    QStringList VistasGuardadas() const override { return {QStringLiteral("tvConDetalle")}; }
    void showEvent(QShowEvent* evento) override;

private:
    void FormCreate();
    void PrepararVistas();
    void ConstruirArbol();
    void MostrarResumenModalidad();
    void AjustarVistas();

    std::unique_ptr<Ui::TFrmPsConModalidadPago> ui_;
    QWidget* partes_ = nullptr;
    TConsultaModalidadPago consulta_;
    TModeloConsulta detalle_, resumen_, global_;
    std::array<TModeloConsulta, kAnalisis> analisis_;
    QAction *mnuColor_ = nullptr, *mnuExpandir_ = nullptr, *mnuConGrafica_ = nullptr;
    bool conEntidades_ = false;
    int vista_ = 0;
};

extern TFrmPsConModalidadPago* FrmPsConModalidadPago;
