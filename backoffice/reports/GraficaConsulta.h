#pragma once
// TGraficaConsulta: the chart of a query screen's analysis, drawn with Qt
// Charts from a data set: one series of the chart's type (bars, horizontal
// bars, pie, line, area) whose labels and values are two fields of the
// data set, one colour per point (bars are stacked sets of one point each),
// no legend, and a mark on every point in the chosen style. The average
// line ("Mostrar Promedio") is a second series. The series carry the names
// of their labels and values fields (properties "campoEtiquetas" and
// "campoValores"), which the properties dialog reads back.
//
// Qt Charts draws in two dimensions: the pie is flat, and there is no 3D
// effect or rotation.
#include "backoffice/reports/Grafica.h"

#include <QChartView>

#include <vector>

class QAbstractSeries;
class QGraphicsSimpleTextItem;

class TGraficaConsulta : public QChartView {
    Q_OBJECT
public:
    explicit TGraficaConsulta(QWidget* padre = nullptr);

    // The data set, fields, type and title; the chart is built at once.
    void Asignar(datos::TDataSet* ds, const QString& etiquetas, const QString& valores, TTipoGrafica tipo,
                 const QString& titulo);
    datos::TDataSet* DataSet() const { return ds_; }
    // The type, labels field and values field of the chart's first series
    // (what was built last); Barras and empty fields when it has none.
    TTipoGrafica Tipo() const;
    QString CampoEtiquetas() const;
    QString CampoValores() const;

    // Frees every series and builds one of the type over the same data set
    // and fields, reading it again; the average line goes. Raises
    // plataforma::Error when the fields are missing (the chart keeps what it had).
    void Regenerar(TTipoGrafica tipo, const QString& etiquetas, const QString& valores);
    // Reads the data set again in the current order.
    void Recargar();
    void SetOrden(TOrdenGrafica orden);
    TOrdenGrafica Orden() const { return orden_; }
    void SetEstiloMarcas(TEstiloMarca estilo);
    TEstiloMarca EstiloMarcas() const { return estilo_; }
    // The average line of the first series, and its marks' style.
    void SetPromedio(bool mostrar);
    bool TienePromedio() const { return promedio_; }
    void SetEstiloPromedio(TEstiloMarca estilo);
    double Promedio() const { return PromedioPuntos(puntos_); }
    // 1 is the chart's own size; "+" 1.2, "-" 0.5.
    void Zoom(double factor);
    // Undoes the zoom.
    void Limpiar();
    qreal FactorZoom() const { return zoom_; }

    // What is shown: the points in order, the series count, and the marks' texts.
    const std::vector<TPuntoGrafica>& Puntos() const { return puntos_; }
    int NumeroSeries() const;
    QStringList TextosMarcas() const;
    // The bars of a bar chart (one set of one point each); 0 for other types.
    int NumeroBarras() const;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Construir();
    void ColocarMarcas();
    QAbstractSeries* Primera() const;

    datos::TDataSet* ds_ = nullptr;
    QString etiquetas_;
    QString valores_;
    TTipoGrafica tipo_ = TTipoGrafica::Barras;
    TOrdenGrafica orden_ = TOrdenGrafica::Resultado;
    TEstiloMarca estilo_ = TEstiloMarca::Porcentaje;
    TEstiloMarca estiloPromedio_ = TEstiloMarca::Valor;
    bool promedio_ = false;
    qreal zoom_ = 1;
    std::vector<TPuntoGrafica> puntos_;
    std::vector<QGraphicsSimpleTextItem*> marcas_;
    QGraphicsSimpleTextItem* marcaPromedio_ = nullptr;
};
