#pragma once
// What the query screens' charts show, without widgets: the points a chart
// takes from a data set (a labels field and a values field), their order,
// their average, and the text of a point's mark in each marks style.
#include "common/DataSet.h"

#include <QString>
#include <QStringList>

#include <vector>

// The types of the "Gráfica" combo, numbered as its items.
enum class TTipoGrafica { Torta = 1, Horizontal = 2, Barras = 3, Linea = 4, Area = 5 };
// "Torta", "Horizontal", "Barras", "Linea", "Area".
QString NombreTipoGrafica(TTipoGrafica tipo);

// "Ordenado por resultado ", "Ordenado de menor a mayor", "Ordenado de mayor a menor".
enum class TOrdenGrafica { Resultado, Ascendente, Descendente };

// The marks styles of the "Etiqueta:" combos, in their order.
enum class TEstiloMarca {
    Etiqueta,
    EtiquetaPorcentaje,
    EtiquetaPorcentajeTotal,
    EtiquetaValor,
    Leyenda,
    Porcentaje,
    PorcentajeTotal,
    Valor,
    ValorX,
};
// The combos' texts, as the dialog lists them.
QStringList NombresEstiloMarca();

struct TPuntoGrafica {
    QString etiqueta;
    double valor = 0;
};

// The data set's rows in its order as points, then ordered. Raises
// ErrorDatos CampoNoExiste for a field it lacks.
std::vector<TPuntoGrafica> PuntosGrafica(datos::TDataSet& ds, const QString& etiquetas, const QString& valores,
                                         TOrdenGrafica orden = TOrdenGrafica::Resultado);
void OrdenarPuntos(std::vector<TPuntoGrafica>& puntos, TOrdenGrafica orden);
double TotalPuntos(const std::vector<TPuntoGrafica>& puntos);
// The average of the values (0 for no points).
double PromedioPuntos(const std::vector<TPuntoGrafica>& puntos);
// The mark of a point: its label, its share of total ("40 %"), total, value
// or X position (indice) as the style asks.
QString TextoMarca(TEstiloMarca estilo, const TPuntoGrafica& punto, double total, int indice);
