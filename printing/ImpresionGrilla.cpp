/*
 * Prints a model's rows as pages on the TImpresora it is handed, and records the same pages in a
 * document by dressing that document as a printer. The tree under the root is first flattened into
 * one list of rows, which serves both to measure the columns and to print them. Title, captions,
 * rows and annexes follow in that order down a running height y, with a page change whenever the
 * next row would not fit. The painter is fetched again after each page change, because a recorded
 * document has a canvas per page.
 */
#include "printing/ImpresionGrilla.h"

#include "printing/PaginasImpresas.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace impresion {

namespace {

// An explicit column list wins and keeps its order; an empty one stands for every column under the
// root, 0 to columnCount - 1. The model is read only in the second case and must not be null then.
QList<int> ColumnasDe(const OrigenExportacion& origen) {
    if (!origen.columnas.isEmpty())
        return origen.columnas;
    QList<int> todas;
    for (int c = 0; c < origen.modelo->columnCount(origen.raiz); ++c)
        todas << c;
    return todas;
}

// One printed row: a row of the model under the root, in the order the
// export writes them (a group row, then its rows, then the next group).
struct FilaImpresa {
    // A plain QModelIndex, not a persistent one: the list holds only while the model does not
    // change, that is, for one print run.
    QModelIndex padre;
    int fila = 0;
    int nivel = 0;
    bool grupo = false;
};

// Walks depth first and adds each row before its children, so a group with two rows followed by a
// plain row gives levels 0, 1, 1, 0. A row counts as a group when its first cell has children.
void Aplanar(const QAbstractItemModel& m, const QModelIndex& padre, int nivel, std::vector<FilaImpresa>& filas) {
    for (int f = 0; f < m.rowCount(padre); ++f) {
        const QModelIndex primera = m.index(f, 0, padre);
        const bool grupo = m.hasChildren(primera);
        filas.push_back({padre, f, nivel, grupo});
        if (grupo)
            Aplanar(m, primera, nivel + 1, filas);
    }
}

// A group row's caption: its cells' texts joined, as the export writes it.
QString TituloGrupo(const QAbstractItemModel& m, const FilaImpresa& f, const QList<int>& columnas) {
    QStringList partes;
    for (int c : columnas) {
        // Empty cells are left out, so the joined caption has no double blanks.
        const QString t = m.index(f.fila, c, f.padre).data().toString();
        if (!t.isEmpty())
            partes << t;
    }
    return partes.join(u' ');
}

}  // namespace

// Needs origen.modelo to be set, whereas an annex may come without a model. The columns are
// measured over all the rows before the first is drawn, so every page shares the same widths.
void ImprimirModelo(TImpresora& impresora, const OrigenExportacion& origen, const QString& titulo,
                    const std::vector<TAnexoImpresion>& anexos) {
    const QAbstractItemModel& m = *origen.modelo;
    const QList<int> columnas = ColumnasDe(origen);
    const QStringList lineas = titulo.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    // value(0) gives an empty title when no line is left. It is set before the job starts because
    // the system's printer passes it on as the document name at that moment.
    impresora.SetTitulo(lineas.value(0));
    const TMedidasImpresora medidas = impresora.Medidas();
    // A recorded document gives each page a canvas of its own.
    QPainter* p = &impresora.IniciarTrabajo();
    const double escala = medidas.puntosPorPulgadaY / 72.0;  // points to dots

    QFont normal(QStringLiteral("Arial"));
    // Pixel sizes tie the text to the printer's own resolution: at 300 dots per inch escala is
    // 4.17 and 9 points become 37 dots. The minimum of 1 is there because Qt refuses a pixel size
    // of zero.
    normal.setPixelSize(std::max(1, int(9 * escala)));
    QFont negrilla = normal;
    negrilla.setBold(true);
    QFont grande = negrilla;
    grande.setPixelSize(std::max(1, int(12 * escala)));

    // Half an inch on each side. alto is the lowest y a row may reach, not a height: a page of
    // 2400 by 3000 dots at 300 per inch gives margen 150, ancho 2100 and alto 2850.
    const int margen = int(medidas.puntosPorPulgadaX / 2.0);
    const int ancho = medidas.pagina.width() - 2 * margen;
    const int alto = medidas.pagina.height() - margen;
    const int separacion = int(6 * escala);

    // Each column as wide as its widest text, the whole cut to the page.
    const QFontMetrics fm(normal, p->device());
    // The captions print in bold, so they are measured in bold.
    const QFontMetrics fmN(negrilla, p->device());
    std::vector<int> anchos;
    std::vector<FilaImpresa> todas;
    Aplanar(m, origen.raiz, 0, todas);
    const int filas = int(todas.size());
    for (int c : columnas) {
        int w = fmN.horizontalAdvance(m.headerData(c, Qt::Horizontal).toString());
        // Group rows do not widen a column: their caption runs across the page instead of sitting
        // in the columns.
        for (const FilaImpresa& f : todas)
            if (!f.grupo)
                w = std::max(w, fm.horizontalAdvance(m.index(f.fila, c, f.padre).data().toString()));
        // The gap is part of the column's step, and the cells are drawn that much narrower, so
        // right-aligned text does not touch the next column.
        anchos.push_back(w + separacion);
    }
    const int altoFila = fm.height() + int(2 * escala);

    int y = margen;
    // Works on p and y by reference: after a page change both must be renewed before calling it.
    // It leaves y under the rule and the normal font set for the rows.
    auto titulos = [&] {
        p->setFont(negrilla);
        int x = margen;
        // A column that would start at or beyond the right margin is not drawn; the rows below
        // stop by the same test, so captions and cells stay matched.
        for (size_t i = 0; i < anchos.size() && x < margen + ancho; ++i) {
            p->drawText(QRect(x, y, anchos[i], altoFila), Qt::AlignLeft | Qt::AlignVCenter,
                        m.headerData(columnas[int(i)], Qt::Horizontal).toString());
            x += anchos[i];
        }
        y += altoFila;
        p->drawLine(margen, y, margen + ancho, y);
        y += int(2 * escala);
        p->setFont(normal);
    };

    p->setFont(grande);
    const QFontMetrics fmG(grande, p->device());
    for (const QString& l : lineas) {
        p->drawText(QRect(margen, y, ancho, fmG.height()), Qt::AlignHCenter | Qt::AlignVCenter, l);
        y += fmG.height();
    }
    y += altoFila;
    titulos();
    for (int f = 0; f < filas; ++f) {
        // Tested before drawing: with altoFila 40 and alto 2850, a row at y 2810 still fits and
        // one at 2811 opens a page.
        if (y + altoFila > alto) {
            impresora.NuevaPagina();
            p = impresora.Lienzo();
            y = margen;
            titulos();
        }
        const FilaImpresa& fila = todas[size_t(f)];
        if (fila.grupo) {
            // Twelve points per level, taken off the width too, so the right edge stays at the
            // margin.
            const int sangria = int(12 * escala) * fila.nivel;
            p->setFont(negrilla);
            p->drawText(QRect(margen + sangria, y, ancho - sangria, altoFila), Qt::AlignLeft | Qt::AlignVCenter,
                        TituloGrupo(m, fila, columnas));
            p->setFont(normal);
            y += altoFila;
            continue;
        }
        int x = margen;
        for (size_t i = 0; i < anchos.size() && x < margen + ancho; ++i) {
            const QModelIndex indice = m.index(fila.fila, columnas[int(i)], fila.padre);
            // Only the horizontal part of the model's alignment is kept, as cells are centred
            // vertically; a cell without one goes left.
            const int alineacion = indice.data(Qt::TextAlignmentRole).isValid()
                                       ? indice.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask
                                       : int(Qt::AlignLeft);
            p->drawText(QRect(x, y, anchos[i] - separacion, altoFila), alineacion | Qt::AlignVCenter,
                        indice.data().toString());
            x += anchos[i];
        }
        y += altoFila;
    }
    for (const TAnexoImpresion& anexo : anexos) {
        impresora.NuevaPagina();
        p = impresora.Lienzo();
        y = margen;
        p->setFont(grande);
        p->drawText(QRect(margen, y, ancho, fmG.height()), Qt::AlignLeft | Qt::AlignVCenter, anexo.titulo);
        y += fmG.height() + altoFila;
        if (!anexo.imagen.isNull()) {
            // Fits the picture into the page's width and half the height left, keeping its
            // proportions: in a box of 2100 by 1200 dots, a square picture becomes 1200 by 1200.
            const QSize tamano = anexo.imagen.size().scaled(ancho, (alto - y) / 2, Qt::KeepAspectRatio);
            p->drawImage(QRect(QPoint(margen, y), tamano), anexo.imagen);
            y += tamano.height() + altoFila;
        }
        if (!anexo.origen.modelo)
            continue;
        const QAbstractItemModel& am = *anexo.origen.modelo;
        const QList<int> acols = ColumnasDe(anexo.origen);
        // Annex columns share the width equally, without measuring; the test avoids dividing by
        // zero columns.
        const int anchoColumna = acols.isEmpty() ? ancho : ancho / int(acols.size());
        p->setFont(negrilla);
        for (int i = 0; i < acols.size(); ++i)
            p->drawText(QRect(margen + i * anchoColumna, y, anchoColumna - separacion, altoFila),
                        Qt::AlignLeft | Qt::AlignVCenter, am.headerData(acols[i], Qt::Horizontal).toString());
        y += altoFila;
        p->setFont(normal);
        // Takes only the rows directly under the root and stops at the foot of the page.
        for (int f = 0; f < am.rowCount(anexo.origen.raiz) && y + altoFila <= alto; ++f) {
            for (int i = 0; i < acols.size(); ++i) {
                const QModelIndex indice = am.index(f, acols[i], anexo.origen.raiz);
                const QVariant a = indice.data(Qt::TextAlignmentRole);
                p->drawText(
                    QRect(margen + i * anchoColumna, y, anchoColumna - separacion, altoFila),
                    (a.isValid() ? a.toInt() & Qt::AlignHorizontal_Mask : int(Qt::AlignLeft)) | Qt::AlignVCenter,
                    indice.data().toString());
            }
            y += altoFila;
        }
    }
    impresora.TerminarTrabajo();
}

namespace {

// A print job drawn into a recorded document: the printers are the
// program's, the pages the document's.
class TImpresoraDocumento : public TImpresora {
public:
    explicit TImpresoraDocumento(TDocumentoPaginas& documento) : doc_(documento) { doc_.NuevoDocumento(); }
    QStringList Impresoras() const override { return Impresora().Impresoras(); }
    int IndicePredeterminada() const override { return Impresora().IndicePredeterminada(); }
    int Indice() const override { return Impresora().Indice(); }
    void SeleccionarIndice(int) override {}
    bool LeerAjustes(TAjustesImpresora& ajustes) const override { return Impresora().LeerAjustes(ajustes); }
    bool AsignarAjustes(const TAjustesImpresora&) override { return false; }
    TMedidasImpresora Medidas() const override { return doc_.Medidas(); }
    int Copias() const override { return 1; }
    void SetCopias(int) override {}
    QString Titulo() const override { return doc_.Titulo; }
    void SetTitulo(const QString& titulo) override { doc_.Titulo = titulo; }
    // The constructor has already begun the document, so the first page is asked for by number
    // instead of being added.
    QPainter& IniciarTrabajo() override {
        pagina_ = 1;
        return *doc_.LienzoPagina(pagina_);
    }
    QPainter* Lienzo() override { return doc_.LienzoPagina(pagina_); }
    // Lienzo() looks pages up by this number, so a painter taken earlier still belongs to the page
    // before.
    void NuevaPagina() override { pagina_ = doc_.NuevaPagina(); }
    void TerminarTrabajo() override { doc_.TerminarDocumento(); }
    void AbortarTrabajo() override {}
    bool Imprimiendo() const override { return !doc_.Terminado(); }

private:
    TDocumentoPaginas& doc_;
    int pagina_ = 1;
};

}  // namespace

// The adapter lives only for this call, and the document returned keeps no tie to it through this
// code. Errors from the layout pass to the caller.
std::shared_ptr<TDocumentoPaginas> PaginasDeModelo(const OrigenExportacion& origen, const QString& titulo,
                                                   const std::vector<TAnexoImpresion>& anexos) {
    auto documento = std::make_shared<TDocumentoPaginas>();
    TImpresoraDocumento impresora(*documento);
    ImprimirModelo(impresora, origen, titulo, anexos);
    return documento;
}

}  // namespace impresion
