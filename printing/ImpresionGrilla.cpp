#include "printing/ImpresionGrilla.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace impresion {

namespace {

QList<int> ColumnasDe(const OrigenExportacion& origen) {
    if (!origen.columnas.isEmpty())
        return origen.columnas;
    QList<int> todas;
    for (int c = 0; c < origen.modelo->columnCount(origen.raiz); ++c)
        todas << c;
    return todas;
}

}  // namespace

void ImprimirModelo(TImpresora& impresora, const OrigenExportacion& origen, const QString& titulo) {
    const QAbstractItemModel& m = *origen.modelo;
    const QList<int> columnas = ColumnasDe(origen);
    const QStringList lineas = titulo.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    impresora.SetTitulo(lineas.value(0));
    const TMedidasImpresora medidas = impresora.Medidas();
    QPainter& p = impresora.IniciarTrabajo();
    const double escala = medidas.puntosPorPulgadaY / 72.0;  // points to dots

    QFont normal(QStringLiteral("Arial"));
    normal.setPixelSize(std::max(1, int(9 * escala)));
    QFont negrilla = normal;
    negrilla.setBold(true);
    QFont grande = negrilla;
    grande.setPixelSize(std::max(1, int(12 * escala)));

    const int margen = int(medidas.puntosPorPulgadaX / 2.0);
    const int ancho = medidas.pagina.width() - 2 * margen;
    const int alto = medidas.pagina.height() - margen;
    const int separacion = int(6 * escala);

    // Each column as wide as its widest text, the whole cut to the page.
    const QFontMetrics fm(normal, p.device());
    const QFontMetrics fmN(negrilla, p.device());
    std::vector<int> anchos;
    const int filas = m.rowCount(origen.raiz);
    for (int c : columnas) {
        int w = fmN.horizontalAdvance(m.headerData(c, Qt::Horizontal).toString());
        for (int f = 0; f < filas; ++f)
            w = std::max(w, fm.horizontalAdvance(m.index(f, c, origen.raiz).data().toString()));
        anchos.push_back(w + separacion);
    }
    const int altoFila = fm.height() + int(2 * escala);

    int y = margen;
    auto titulos = [&] {
        p.setFont(negrilla);
        int x = margen;
        for (size_t i = 0; i < anchos.size() && x < margen + ancho; ++i) {
            p.drawText(QRect(x, y, anchos[i], altoFila), Qt::AlignLeft | Qt::AlignVCenter,
                       m.headerData(columnas[int(i)], Qt::Horizontal).toString());
            x += anchos[i];
        }
        y += altoFila;
        p.drawLine(margen, y, margen + ancho, y);
        y += int(2 * escala);
        p.setFont(normal);
    };

    p.setFont(grande);
    const QFontMetrics fmG(grande, p.device());
    for (const QString& l : lineas) {
        p.drawText(QRect(margen, y, ancho, fmG.height()), Qt::AlignHCenter | Qt::AlignVCenter, l);
        y += fmG.height();
    }
    y += altoFila;
    titulos();
    for (int f = 0; f < filas; ++f) {
        if (y + altoFila > alto) {
            impresora.NuevaPagina();
            y = margen;
            titulos();
        }
        int x = margen;
        for (size_t i = 0; i < anchos.size() && x < margen + ancho; ++i) {
            const QModelIndex indice = m.index(f, columnas[int(i)], origen.raiz);
            const int alineacion = indice.data(Qt::TextAlignmentRole).isValid()
                                       ? indice.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask
                                       : int(Qt::AlignLeft);
            p.drawText(QRect(x, y, anchos[i] - separacion, altoFila), alineacion | Qt::AlignVCenter,
                       indice.data().toString());
            x += anchos[i];
        }
        y += altoFila;
    }
    impresora.TerminarTrabajo();
}

}  // namespace impresion
