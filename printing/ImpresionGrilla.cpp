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
    // A recorded document gives each page a canvas of its own.
    QPainter* p = &impresora.IniciarTrabajo();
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
    const QFontMetrics fm(normal, p->device());
    const QFontMetrics fmN(negrilla, p->device());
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
        p->setFont(negrilla);
        int x = margen;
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
        if (y + altoFila > alto) {
            impresora.NuevaPagina();
            p = impresora.Lienzo();
            y = margen;
            titulos();
        }
        int x = margen;
        for (size_t i = 0; i < anchos.size() && x < margen + ancho; ++i) {
            const QModelIndex indice = m.index(f, columnas[int(i)], origen.raiz);
            const int alineacion = indice.data(Qt::TextAlignmentRole).isValid()
                                       ? indice.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask
                                       : int(Qt::AlignLeft);
            p->drawText(QRect(x, y, anchos[i] - separacion, altoFila), alineacion | Qt::AlignVCenter,
                        indice.data().toString());
            x += anchos[i];
        }
        y += altoFila;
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
    QPainter& IniciarTrabajo() override {
        pagina_ = 1;
        return *doc_.LienzoPagina(pagina_);
    }
    QPainter* Lienzo() override { return doc_.LienzoPagina(pagina_); }
    void NuevaPagina() override { pagina_ = doc_.NuevaPagina(); }
    void TerminarTrabajo() override { doc_.TerminarDocumento(); }
    void AbortarTrabajo() override {}
    bool Imprimiendo() const override { return !doc_.Terminado(); }

private:
    TDocumentoPaginas& doc_;
    int pagina_ = 1;
};

}  // namespace

std::shared_ptr<TDocumentoPaginas> PaginasDeModelo(const OrigenExportacion& origen, const QString& titulo) {
    auto documento = std::make_shared<TDocumentoPaginas>();
    TImpresoraDocumento impresora(*documento);
    ImprimirModelo(impresora, origen, titulo);
    return documento;
}

}  // namespace impresion
