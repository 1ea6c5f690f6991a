#pragma once
// TFrmPsConVentasPorClasificacion ("Incremento y rentabilidad", option 235):
// the product sales of the marked stores over a date range by
// classification or by product, with cost, gross margin, profitability and
// increase, and their footers. The tree "Clases" picks the view and its
// ordering ("General", "Más vendidos", "Más rentables", "Mayor incremento"
// under "Clasificacion" and under "Articulos"); "Clasificación al Nivel"
// keeps one level's classifications. The query runs once as the screen
// opens; the classification view's layout is the user's default when it
// closes. The data is VentasPorClasificacion.h's.
#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/reports/FrmConsultaBase.h"

#include <memory>

class QComboBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFrmPsConVentasPorClasificacion;
}

class TFrmPsConVentasPorClasificacion : public TFrmConsultaBase {
    Q_OBJECT
public:
    TFrmPsConVentasPorClasificacion();
    ~TFrmPsConVentasPorClasificacion() override;

    datos::TClientDataSet QryConVentas;
    datos::TClientDataSet QryConArticulos;

    TQVChComboBox* CbAlmacen() const;
    QComboBox* CxComboBox() const;
    QTreeWidget* DxTvConsultas() const;
    QStackedWidget* CxGridConsulta() const;
    TGrillaConsulta* CxGridConsDBTbVw() const;
    TGrillaConsulta* CxGridConsDBTbVw1() const;
    TModeloConsulta& ModeloClasificacion() { return clases_; }
    TModeloConsulta& ModeloArticulos() { return articulos_; }
    // "G" classification, "P" product.
    QChar Modo() const { return modo_; }
    // The tree node of a view (1 to 8); null when none.
    QTreeWidgetItem* Nodo(int numero) const;
    // The text of the marked stores the last query passed on.
    const QString& Almacenes() const { return almacenes_; }

    void dxTvConsultasClick(QTreeWidgetItem* nodo);
    // "Clasificación al Nivel" chosen.
    void cxComboBoxChange();

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override { return QStringLiteral("Ventas por Articulo"); }
    QStringList VistasGuardadas() const override { return {QStringLiteral("cxGridConsDBTbVw")}; }
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void PrepararVistas();
    void ConstruirArbol();
    void AplicarOrden();

    std::unique_ptr<Ui::TFrmPsConVentasPorClasificacion> ui_;
    QWidget* partes_ = nullptr;
    TModeloConsulta clases_, articulos_;
    TEstructuraClasificacion estructura_;
    QChar modo_ = u'G';
    int vista_ = 1;
    QString almacenes_;
};

extern TFrmPsConVentasPorClasificacion* FrmPsConVentasPorClasificacion;
