/*
 * Draws the points of a data set as one Qt Charts series and builds the chart anew whenever the
 * fields, type, order, mark style or average change. The setters store their choice and call
 * Construir, which discards the old items, reads the points, and adds axes, series and marks.
 * ColocarMarcas then places the marks, and runs again whenever the plot area or the widget changes
 * size. A pie takes another path, with labels on its slices and no axes or separate marks. The
 * first series carries the type and field names that the getters read back.
 */
#include "backoffice/reports/GraficaConsulta.h"

#include "platform/Error.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// Property names shared by the code in Construir that writes them and the getters that read them;
// a mismatch would make the getters return defaults.
const char kCampoEtiquetas[] = "campoEtiquetas";
const char kCampoValores[] = "campoValores";
const char kTipoSerie[] = "tipoGrafica";
const char kPromedio[] = "promedio";

QColor ColorPunto(int i) {
    static const QColor kColores[] = {QColor(0x4F81BD), QColor(0xC0504D), QColor(0x9BBB59), QColor(0x8064A2),
                                      QColor(0x4BACC6), QColor(0xF79646), QColor(0x2C4D75), QColor(0x772C2A),
                                      QColor(0x5F7530), QColor(0x4D3B62), QColor(0x276A7C), QColor(0xB65708)};
    // The twelve colours repeat: point 12 gets the colour of point 0. The index must not be
    // negative.
    return kColores[i % int(std::size(kColores))];
}

}  // namespace

TGraficaConsulta::TGraficaConsulta(QWidget* padre) : QChartView(padre) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setAnimationOptions(QChart::NoAnimation);
    // The marks are separate items on the chart, not part of a series, so nothing moves them when
    // the plot area changes unless they are placed again.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { ColocarMarcas(); });
}

void TGraficaConsulta::Asignar(datos::TDataSet* ds, const QString& etiquetas, const QString& valores, TTipoGrafica tipo,
                               const QString& titulo) {
    // Set before Regenerar, which checks the fields against it. The data set is only referenced,
    // never deleted here, so it must stay alive as long as the chart may rebuild.
    ds_ = ds;
    chart()->setTitle(titulo);
    Regenerar(tipo, etiquetas, valores);
}

// Construir adds the main series before the average line, so the first one is always the main one.
// Null means that nothing has been built.
QAbstractSeries* TGraficaConsulta::Primera() const {
    const auto series = chart()->series();
    return series.isEmpty() ? nullptr : series.first();
}

TTipoGrafica TGraficaConsulta::Tipo() const {
    const QAbstractSeries* s = Primera();
    return s ? TTipoGrafica(s->property(kTipoSerie).toInt()) : TTipoGrafica::Barras;
}
QString TGraficaConsulta::CampoEtiquetas() const {
    const QAbstractSeries* s = Primera();
    return s ? s->property(kCampoEtiquetas).toString() : QString();
}
QString TGraficaConsulta::CampoValores() const {
    const QAbstractSeries* s = Primera();
    return s ? s->property(kCampoValores).toString() : QString();
}

void TGraficaConsulta::Regenerar(TTipoGrafica tipo, const QString& etiquetas, const QString& valores) {
    // Checked before Regenerar changes a member, so an exception leaves the current type and
    // fields in force. Without an open data set the check is skipped and the chart is built
    // without points.
    if (ds_ && ds_->Active() && (!ds_->FindField(etiquetas) || !ds_->FindField(valores)))
        throw plataforma::Error(QStringLiteral("Los campos de la gráfica no existen."));
    tipo_ = tipo;
    etiquetas_ = etiquetas;
    valores_ = valores;
    // The average has to be asked for again after a change of type or fields; the order and both
    // mark styles are kept.
    promedio_ = false;
    Construir();
}

void TGraficaConsulta::Recargar() { Construir(); }

void TGraficaConsulta::SetOrden(TOrdenGrafica orden) {
    orden_ = orden;
    Construir();
}

void TGraficaConsulta::SetEstiloMarcas(TEstiloMarca estilo) {
    estilo_ = estilo;
    Construir();
}

void TGraficaConsulta::SetPromedio(bool mostrar) {
    // A pie has no axes to draw the line on. Storing false keeps TienePromedio in step with what
    // is shown.
    if (tipo_ == TTipoGrafica::Torta)
        mostrar = false;
    promedio_ = mostrar;
    Construir();
}

void TGraficaConsulta::SetEstiloPromedio(TEstiloMarca estilo) {
    estiloPromedio_ = estilo;
    Construir();
}

void TGraficaConsulta::Zoom(double factor) {
    chart()->zoom(factor);
    // Keeps the product of the factors, since each zoom applies to the current view: 1.2 and then
    // 0.5 leaves 0.6.
    zoom_ *= factor;
}

void TGraficaConsulta::Limpiar() {
    chart()->zoomReset();
    zoom_ = 1;
}

int TGraficaConsulta::NumeroSeries() const { return int(chart()->series().size()); }

int TGraficaConsulta::NumeroBarras() const {
    // Counts the sets of the series, which equals the number of points because Construir makes one
    // set for each.
    if (const auto* b = qobject_cast<const QAbstractBarSeries*>(Primera()))
        return int(b->count());
    return 0;
}

QStringList TGraficaConsulta::TextosMarcas() const {
    QStringList textos;
    // A pie has its texts on the slices and leaves marcas_ empty. For the other types the marks
    // come in point order, with the average's last.
    if (const auto* pie = qobject_cast<const QPieSeries*>(Primera())) {
        for (const QPieSlice* s : pie->slices())
            textos << s->label();
        return textos;
    }
    for (const QGraphicsSimpleTextItem* m : marcas_)
        textos << m->text();
    if (marcaPromedio_)
        textos << marcaPromedio_->text();
    return textos;
}

void TGraficaConsulta::Construir() {
    // removeAllSeries does not touch the marks, so they are deleted by hand. The pointers are
    // cleared before the series and axes go, so a ColocarMarcas set off by the new layout finds no
    // deleted item.
    for (QGraphicsSimpleTextItem* m : marcas_)
        delete m;
    marcas_.clear();
    delete marcaPromedio_;
    marcaPromedio_ = nullptr;
    chart()->removeAllSeries();
    // removeAxis gives ownership back to the caller, so each axis must also be deleted.
    for (QAbstractAxis* a : chart()->axes())
        chart()->removeAxis(a), delete a;

    puntos_ =
        ds_ && !etiquetas_.isEmpty() ? PuntosGrafica(*ds_, etiquetas_, valores_, orden_) : std::vector<TPuntoGrafica>{};
    const double total = TotalPuntos(puntos_);
    const int n = int(puntos_.size());
    QStringList categorias;
    for (const TPuntoGrafica& p : puntos_)
        categorias << p.etiqueta;
    // Every main series must pass through here, pie included, or Tipo and the field getters would
    // not describe it.
    const auto marcar = [&](QAbstractSeries* s) {
        s->setProperty(kCampoEtiquetas, etiquetas_);
        s->setProperty(kCampoValores, valores_);
        s->setProperty(kTipoSerie, int(tipo_));
    };

    if (tipo_ == TTipoGrafica::Torta) {
        auto* pie = new QPieSeries;
        for (int i = 0; i < n; ++i) {
            QPieSlice* s = pie->append(puntos_[size_t(i)].etiqueta, puntos_[size_t(i)].valor);
            s->setLabel(TextoMarca(estilo_, puntos_[size_t(i)], total, i));
            s->setLabelVisible(true);
            s->setColor(ColorPunto(i));
        }
        marcar(pie);
        chart()->addSeries(pie);
        // The slices carry their own labels, so a pie needs neither axes nor ColocarMarcas.
        return;
    }

    const bool horizontal = tipo_ == TTipoGrafica::Horizontal;
    auto* categoriasEje = new QBarCategoryAxis;
    // With no points, one blank category keeps the axis from being empty.
    categoriasEje->append(categorias.isEmpty() ? QStringList{QString()} : categorias);
    auto* valoresEje = new QValueAxis;
    // Starting both at 0 keeps the zero line in range. The 15 % margin leaves room for the marks:
    // values from -40 to 200 give an axis from -46 to 230. With nothing above 0 the top is 1, so
    // the range never collapses.
    double minimo = 0, maximo = 0;
    for (const TPuntoGrafica& p : puntos_)
        minimo = std::min(minimo, p.valor), maximo = std::max(maximo, p.valor);
    valoresEje->setRange(minimo * 1.15, maximo > 0 ? maximo * 1.15 : 1);
    valoresEje->setLabelFormat(QStringLiteral("%.0f"));
    chart()->addAxis(categoriasEje, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart()->addAxis(valoresEje, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    QAbstractSeries* serie = nullptr;
    if (tipo_ == TTipoGrafica::Barras || horizontal) {
        // One set per point, its value at its own category: each bar its colour.
        QAbstractBarSeries* barras = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                                : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
        for (int i = 0; i < n; ++i) {
            auto* set = new QBarSet(puntos_[size_t(i)].etiqueta);
            // With three points, the second worth 50, its set is 0, 50, 0. Stacked, the zeros take
            // no room, so each bar stands at full width on its own category.
            for (int j = 0; j < n; ++j)
                *set << (i == j ? puntos_[size_t(i)].valor : 0.0);
            set->setColor(ColorPunto(i));
            barras->append(set);
        }
        barras->setBarWidth(0.7);
        serie = barras;
    } else {
        auto* linea = new QLineSeries;
        // X is the point's index, which is where the category axis centres that category.
        for (int i = 0; i < n; ++i)
            linea->append(i, puntos_[size_t(i)].valor);
        linea->setPointsVisible(true);
        if (tipo_ == TTipoGrafica::Area) {
            auto* area = new QAreaSeries(linea);
            area->setColor(ColorPunto(0));
            area->setOpacity(0.8);
            serie = area;
        } else {
            linea->setColor(ColorPunto(0));
            serie = linea;
        }
    }
    marcar(serie);
    // The series must be in the chart before attachAxis can link it to the chart's axes.
    chart()->addSeries(serie);
    serie->attachAxis(categoriasEje);
    serie->attachAxis(valoresEje);
    for (int i = 0; i < n; ++i)
        marcas_.push_back(new QGraphicsSimpleTextItem(TextoMarca(estilo_, puntos_[size_t(i)], total, i), chart()));

    if (promedio_ && n > 0) {
        const double promedio = PromedioPuntos(puntos_);
        auto* linea = new QLineSeries;
        linea->setName(QStringLiteral("Promedio"));
        linea->setProperty(kPromedio, true);
        // In the horizontal chart the values run along X, so the coordinates are swapped.
        for (int i = 0; i < n; ++i)
            linea->append(horizontal ? QPointF(promedio, i) : QPointF(i, promedio));
        linea->setColor(Qt::black);
        chart()->addSeries(linea);
        linea->attachAxis(categoriasEje);
        linea->attachAxis(valoresEje);
        // Uses the average as a point of its own: with four points its share of the total is 25 %.
        // Its index is n, one past the last point.
        marcaPromedio_ = new QGraphicsSimpleTextItem(
            TextoMarca(estiloPromedio_, {QStringLiteral("Promedio"), promedio}, total, n), chart());
    }
    ColocarMarcas();
}

void TGraficaConsulta::ColocarMarcas() {
    QAbstractSeries* s = Primera();
    if (!s)
        return;
    const bool horizontal = tipo_ == TTipoGrafica::Horizontal;
    // Tests both lengths, so a call arriving while one list is empty does nothing.
    for (size_t i = 0; i < marcas_.size() && i < puntos_.size(); ++i) {
        const double v = puntos_[i].valor;
        // The series is passed so that its own axes convert the values to pixels. Horizontal marks
        // stand 4 pixels right of the bar's end, centred on it; the others stand centred, 2 pixels
        // above their point.
        const QPointF punto = chart()->mapToPosition(horizontal ? QPointF(v, double(i)) : QPointF(double(i), v), s);
        const QRectF r = marcas_[i]->boundingRect();
        marcas_[i]->setPos(horizontal ? QPointF(punto.x() + 4, punto.y() - r.height() / 2)
                                      : QPointF(punto.x() - r.width() / 2, punto.y() - r.height() - 2));
    }
    if (marcaPromedio_ && !puntos_.empty()) {
        const double p = PromedioPuntos(puntos_);
        // The average's mark goes by the last category, at the end of its line.
        const double ultimo = double(puntos_.size() - 1);
        const QPointF punto = chart()->mapToPosition(horizontal ? QPointF(p, ultimo) : QPointF(ultimo, p), s);
        marcaPromedio_->setPos(punto + QPointF(4, -marcaPromedio_->boundingRect().height() - 2));
    }
}

void TGraficaConsulta::resizeEvent(QResizeEvent* evento) {
    // The base class resizes the chart first; the marks are mapped against the new geometry.
    QChartView::resizeEvent(evento);
    ColocarMarcas();
}
