/*
 * Turns data set rows into label and value points and computes what a chart prints about them.
 * PuntosGrafica reads the rows and passes them to OrdenarPuntos; TotalPuntos and PromedioPuntos
 * work on the result. TextoMarca receives the total from its caller, so one sum serves all the
 * marks of a chart. The functions keep no state between calls.
 */
#include "backoffice/reports/Grafica.h"

#include "common/Formatos.h"

#include <algorithm>
#include <numeric>

QString NombreTipoGrafica(TTipoGrafica tipo) {
    switch (tipo) {
    case TTipoGrafica::Torta: return QStringLiteral("Torta");
    case TTipoGrafica::Horizontal: return QStringLiteral("Horizontal");
    case TTipoGrafica::Barras: return QStringLiteral("Barras");
    case TTipoGrafica::Linea: return QStringLiteral("Linea");
    case TTipoGrafica::Area: return QStringLiteral("Area");
    }
    // Reached only by a number cast to the enum that matches none of its values; the result is an
    // empty text.
    return {};
}

// The position of a text is the value of its TEstiloMarca, from 0 for "Etiqueta" to 8 for "Valor
// de X", so this list and the enum must change together.
QStringList NombresEstiloMarca() {
    return {QStringLiteral("Etiqueta"),
            QStringLiteral("Etiqueta/porcentage"),
            QStringLiteral("Etiqueta/porcentage/total"),
            QStringLiteral("Etiqueta/valor"),
            QStringLiteral("Leyenda"),
            QStringLiteral("Porcentage"),
            QStringLiteral("Porcentage/total "),
            QStringLiteral("Valor"),
            QStringLiteral("Valor de X")};
}

std::vector<TPuntoGrafica> PuntosGrafica(datos::TDataSet& ds, const QString& etiquetas, const QString& valores,
                                         TOrdenGrafica orden) {
    std::vector<TPuntoGrafica> puntos;
    // A closed data set gives no points, and its field names are not checked.
    if (!ds.Active())
        return puntos;
    const datos::TField& e = ds.FieldByName(etiquetas);
    const datos::TField& v = ds.FieldByName(valores);
    // A value that does not convert counts as 0, and its row still gets a point.
    for (int f = 0; f < ds.FilasVisibles(); ++f)
        puntos.push_back({ds.TextoVisible(f, e.Index(), true).trimmed(), ds.ValorVisible(f, v.Index()).toDouble()});
    OrdenarPuntos(puntos, orden);
    return puntos;
}

void OrdenarPuntos(std::vector<TPuntoGrafica>& puntos, TOrdenGrafica orden) {
    // The stable sort keeps equal values in data set order. Resultado matches neither branch and
    // leaves the points as they were read.
    if (orden == TOrdenGrafica::Ascendente)
        std::stable_sort(puntos.begin(), puntos.end(), [](auto& a, auto& b) { return a.valor < b.valor; });
    else if (orden == TOrdenGrafica::Descendente)
        std::stable_sort(puntos.begin(), puntos.end(), [](auto& a, auto& b) { return a.valor > b.valor; });
}

double TotalPuntos(const std::vector<TPuntoGrafica>& puntos) {
    // The 0.0 makes the running sum a double; an integer 0 would cut the decimals at every step.
    return std::accumulate(puntos.begin(), puntos.end(), 0.0, [](double s, const auto& p) { return s + p.valor; });
}

double PromedioPuntos(const std::vector<TPuntoGrafica>& puntos) {
    return puntos.empty() ? 0 : TotalPuntos(puntos) / double(puntos.size());
}

QString TextoMarca(TEstiloMarca estilo, const TPuntoGrafica& punto, double total, int indice) {
    const QString valor = FormatFloat(QStringLiteral(",0.##"), punto.valor);
    // The share is already multiplied by 100 here: 30 of a total of 75 gives 40. A total of 0
    // gives 0 instead of a division by zero.
    const QString porcentaje = FormatFloat(QStringLiteral("##0.## %"), total == 0 ? 0 : punto.valor * 100.0 / total);
    const QString suma = FormatFloat(QStringLiteral(",0.##"), total);
    switch (estilo) {
    case TEstiloMarca::Etiqueta:
    case TEstiloMarca::Leyenda: return punto.etiqueta;
    case TEstiloMarca::EtiquetaPorcentaje: return punto.etiqueta + u' ' + porcentaje;
    case TEstiloMarca::EtiquetaPorcentajeTotal:
        return punto.etiqueta + u' ' + porcentaje + QStringLiteral(" de ") + suma;
    case TEstiloMarca::EtiquetaValor: return punto.etiqueta + u' ' + valor;
    case TEstiloMarca::Porcentaje: return porcentaje;
    case TEstiloMarca::PorcentajeTotal: return porcentaje + QStringLiteral(" de ") + suma;
    case TEstiloMarca::Valor: return valor;
    // The index is printed as received, so the first point of a chart counted from 0 reads "0".
    case TEstiloMarca::ValorX: return QString::number(indice);
    }
    return {};
}
