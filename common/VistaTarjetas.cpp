/*
 * Shows a model as cards that wrap to the viewport's width; filas_ describes the model's columns
 * and orden_ gives their display order. No geometry is stored: card height, cards per line and
 * rectangles are worked out from the visible rows and their fonts whenever painting, hit testing
 * or scrolling needs them. DibujarTarjeta, visualRect and indexAt add up the same row heights from
 * the top of a card, so their layouts must change together. Changes of rows, order or model end in
 * Cambio(), which recomputes the scroll range and repaints. The focused row and the view's current
 * index follow each other through EnfocarFila and currentChanged.
 */
#include "common/VistaTarjetas.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kEspacio = 8;  // between cards and around them
constexpr int kRelleno = 4;  // inside a card
// How far the shadow reaches right of and below a card. It must stay under kEspacio, or the shadow
// would run into the next card.
constexpr int kSombra = 3;

}  // namespace

TVistaTarjetas::TVistaTarjetas(QWidget* padre) : QAbstractItemView(padre) {
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
}

// Display order starts as the model's order, and the first row takes the focus if visible, else
// the next visible one (-1 when none is). The focus is set without emitting filaEnfocadaCambiada.
// Several rows may share one style: the unique connection keeps a change of it from calling Cambio
// once per row.
void TVistaTarjetas::SetFilas(const std::vector<TFilaTarjeta>& filas) {
    filas_ = filas;
    orden_.clear();
    for (int c = 0; c < Filas(); ++c) {
        orden_ << c;
        if (TEstiloCampo* e = filas_[size_t(c)].estilo)
            connect(e, &TEstiloCampo::cambiado, this, &TVistaTarjetas::Cambio, Qt::UniqueConnection);
    }
    enfocada_ = FilasVisibles().value(0, -1);
    Cambio();
}

void TVistaTarjetas::CambiarFila(int columna, const TFilaTarjeta& fila) {
    if (columna < 0 || columna >= Filas())
        return;
    filas_[size_t(columna)] = fila;
    // filas_ already holds the new data, so FilasVisibles() no longer lists the row being hidden
    // and the focus goes to the first one left, or to -1.
    if (!fila.visible && enfocada_ == columna)
        EnfocarFila(FilasVisibles().value(0, -1));
    Cambio();
}

// Keeps orden_ a permutation of the columns whatever the list holds: unknown and repeated columns
// are dropped, and the missing ones follow in their present order. With orden_ 0, 1, 2, 3, the
// list 2, 9, 2 gives 2, 0, 1, 3.
void TVistaTarjetas::SetOrden(const QList<int>& orden) {
    QList<int> nuevo;
    for (int c : orden)
        if (c >= 0 && c < Filas() && !nuevo.contains(c))
            nuevo << c;
    for (int c : std::as_const(orden_))
        if (!nuevo.contains(c))
            nuevo << c;
    orden_ = nuevo;
    Cambio();
}

// lugar counts hidden rows too, since it is a place in orden_, and is clamped to the ends of the
// list. A column that is not in orden_ changes nothing.
void TVistaTarjetas::MoverFila(int columna, int lugar) {
    const qsizetype desde = orden_.indexOf(columna);
    if (desde < 0)
        return;
    orden_.move(desde, std::clamp<qsizetype>(lugar, 0, orden_.size() - 1));
    Cambio();
}

QList<int> TVistaTarjetas::FilasVisibles() const {
    QList<int> r;
    for (int c : orden_)
        if (filas_[size_t(c)].visible)
            r << c;
    return r;
}

void TVistaTarjetas::EnfocarFila(int columna) {
    if (columna == enfocada_)
        return;
    // Set before setCurrentIndex: currentChanged then finds the column already focused and does
    // not emit the signal, which is emitted once at the end of this method.
    enfocada_ = columna;
    const QModelIndex actual = currentIndex();
    // The current card is kept and just its row changes; with no current card the first one
    // becomes current.
    if (model() && columna >= 0 && model()->rowCount(rootIndex()) > 0)
        setCurrentIndex(model()->index(actual.isValid() ? actual.row() : 0, columna, rootIndex()));
    viewport()->update();
    emit filaEnfocadaCambiada(columna);
}

// Hiding a row or changing a font alters the card height, so the scroll range is recomputed before
// the repaint.
void TVistaTarjetas::Cambio() {
    updateGeometries();
    viewport()->update();
}

QFont TVistaTarjetas::FuenteDe(int columna) const {
    const TEstiloCampo* e = filas_[size_t(columna)].estilo;
    QFont f = e ? e->Fuente : font();
    // In pixels of a 96-dot inch: the same size on the screen and, scaled,
    // on paper.
    if (f.pointSizeF() > 0)
        f.setPixelSize(qMax(1, qRound(f.pointSizeF() * 96.0 / 72.0)));
    return f;
}

int TVistaTarjetas::AltoFila(int columna) const { return QFontMetrics(FuenteDe(columna)).height() + 4; }

int TVistaTarjetas::AltoTarjeta() const {
    int alto = 2 * kRelleno;
    for (int c : FilasVisibles())
        alto += AltoFila(c);
    return alto;
}

// Width shared by the captions of a card, so that the values beside them line up. The widest
// visible caption decides, up to half a card (145 pixels); hidden captions do not count.
int TVistaTarjetas::AnchoTitulos() const {
    int ancho = 0;
    for (int c : FilasVisibles())
        if (filas_[size_t(c)].mostrarTitulo)
            ancho = qMax(ancho, QFontMetrics(FuenteDe(c)).horizontalAdvance(filas_[size_t(c)].titulo));
    return qMin(ancho, kAnchoTarjeta / 2);
}

// Each card takes 298 pixels with its gap, after a first gap of 8: a viewport 902 wide holds three
// cards, one 901 wide holds two. The minimum of 1 keeps a very narrow view from causing a division
// by zero in RectTarjeta.
int TVistaTarjetas::Columnas() const { return qMax(1, (viewport()->width() - kEspacio) / (kAnchoTarjeta + kEspacio)); }

int TVistaTarjetas::Tarjetas() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// With three cards per line, card 4 is the second of the second line: 4 % 3 = 1 puts its left edge
// at 8 + 298 = 306, and 4 / 3 = 1 puts it one card height and two gaps down.
QRect TVistaTarjetas::RectTarjeta(int fila) const {
    const int n = Columnas();
    return {kEspacio + (fila % n) * (kAnchoTarjeta + kEspacio), kEspacio + (fila / n) * (AltoTarjeta() + kEspacio),
            kAnchoTarjeta, AltoTarjeta()};
}

void TVistaTarjetas::DibujarTarjeta(QPainter& pintor, int fila, const QPoint& origen, bool pantalla) const {
    const QRect tarjeta(origen, QSize(kAnchoTarjeta, AltoTarjeta()));
    // The caller's pen and font come back at the restore below, so cards can be drawn one after
    // another on the same painter.
    pintor.save();
    if (pantalla)
        pintor.fillRect(tarjeta.translated(kSombra, kSombra), palette().color(QPalette::Mid));
    pintor.fillRect(tarjeta, Qt::white);
    pintor.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom lines just outside the rectangle given, so it is
    // shrunk by one to keep the border within the card.
    pintor.drawRect(tarjeta.adjusted(0, 0, -1, -1));
    const int titulos = AnchoTitulos();
    int y = tarjeta.top() + kRelleno;
    for (int c : FilasVisibles()) {
        const TFilaTarjeta& f = filas_[size_t(c)];
        const int alto = AltoFila(c);
        const QRect r(tarjeta.left() + kRelleno, y, kAnchoTarjeta - 2 * kRelleno, alto);
        if (f.estilo && f.estilo->ColorFondo.isValid())
            pintor.fillRect(r, f.estilo->ColorFondo);
        // Painted after the style's background, which it covers, and before the text. It needs the
        // keyboard focus in the view and marks the row in the current card alone, not in the
        // others.
        if (pantalla && c == enfocada_ && currentIndex().row() == fila && hasFocus())
            pintor.fillRect(r, palette().color(QPalette::Highlight).lighter(170));
        pintor.setFont(FuenteDe(c));
        pintor.setPen(f.estilo && f.estilo->ColorTexto.isValid() ? f.estilo->ColorTexto
                                                                 : palette().color(QPalette::Text));
        QRect valor = r;
        if (f.mostrarTitulo) {
            pintor.drawText(QRect(r.left(), y, titulos, alto), int(f.alineacionTitulo | Qt::AlignVCenter), f.titulo);
            // Values start after the common caption width plus a space in this row's font; a row
            // without a caption gives its value the full width.
            valor.setLeft(r.left() + titulos + pintor.fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        }
        const QString texto = model()->index(fila, c, rootIndex()).data().toString();
        pintor.drawText(valor, int(f.alineacion | Qt::AlignVCenter),
                        pintor.fontMetrics().elidedText(texto, Qt::ElideRight, valor.width()));
        y += alto;
    }
    pintor.restore();
}

// ---- QAbstractItemView --------------------------------------------------------------------------------

void TVistaTarjetas::setModel(QAbstractItemModel* modelo) {
    // The base class takes the model first, because the scroll range in Cambio counts the cards of
    // the new one.
    QAbstractItemView::setModel(modelo);
    Cambio();
}

void TVistaTarjetas::reset() {
    QAbstractItemView::reset();
    Cambio();
}

// The whole width of the card row in viewport coordinates, hence the scroll offset subtracted at
// the end. A hidden or unknown column gives an empty rectangle.
QRect TVistaTarjetas::visualRect(const QModelIndex& indice) const {
    if (!indice.isValid() || indice.column() >= Filas() || !filas_[size_t(indice.column())].visible)
        return {};
    const QRect tarjeta = RectTarjeta(indice.row());
    int y = tarjeta.top() + kRelleno;
    for (int c : FilasVisibles()) {
        if (c == indice.column())
            return QRect(tarjeta.left(), y, kAnchoTarjeta, AltoFila(c)).translated(0, -verticalOffset());
        y += AltoFila(c);
    }
    return {};
}

// Brings the whole card into view, not just the row of the index, and ignores the hint. Both sides
// of the comparison are content coordinates; the bar itself limits the value to its range.
void TVistaTarjetas::scrollTo(const QModelIndex& indice, ScrollHint) {
    if (!indice.isValid())
        return;
    const QRect r = RectTarjeta(indice.row());
    QScrollBar* barra = verticalScrollBar();
    if (r.top() < barra->value())
        barra->setValue(r.top() - kEspacio);
    else if (r.bottom() > barra->value() + viewport()->height())
        barra->setValue(r.bottom() + kEspacio - viewport()->height());
}

QModelIndex TVistaTarjetas::indexAt(const QPoint& punto) const {
    // From here on the point is in content coordinates, as RectTarjeta gives them.
    const QPoint p = punto + QPoint(0, verticalOffset());
    const int n = Columnas();
    const int columna = (p.x() - kEspacio) / (kAnchoTarjeta + kEspacio);
    const int renglon = (p.y() - kEspacio) / (AltoTarjeta() + kEspacio);
    if (p.x() < kEspacio || p.y() < kEspacio || columna >= n)
        return {};
    const int fila = renglon * n + columna;
    // The last line may hold fewer cards than n.
    if (fila >= Tarjetas())
        return {};
    const QRect tarjeta = RectTarjeta(fila);
    int y = tarjeta.top() + kRelleno;
    for (int c : FilasVisibles()) {
        // The divisions above assign the gap after a card to that card; contains() is what rejects
        // a point in the gap.
        if (tarjeta.contains(p) && p.y() >= y && p.y() < y + AltoFila(c))
            return model()->index(fila, c, rootIndex());
        y += AltoFila(c);
    }
    return {};
}

// Up and down walk the visible rows within a card, left and right go to the neighbouring card, and
// the page keys move by n cards, that is, one line of cards. Every move stops at the ends instead
// of wrapping round.
QModelIndex TVistaTarjetas::moveCursor(CursorAction accion, Qt::KeyboardModifiers) {
    const QModelIndex actual = currentIndex();
    const QList<int> visibles = FilasVisibles();
    if (!model() || Tarjetas() == 0 || visibles.isEmpty())
        return {};
    int fila = actual.isValid() ? actual.row() : 0;
    // A current column that is hidden is not found (-1) and counts as the first visible row.
    qsizetype lugar = qMax<qsizetype>(0, visibles.indexOf(actual.isValid() ? actual.column() : visibles.front()));
    const int n = Columnas();
    switch (accion) {
    case MoveUp: lugar = qMax<qsizetype>(0, lugar - 1); break;
    case MoveDown: lugar = qMin(visibles.size() - 1, lugar + 1); break;
    case MoveLeft:
    case MovePrevious: fila = qMax(0, fila - 1); break;
    case MoveRight:
    case MoveNext: fila = qMin(Tarjetas() - 1, fila + 1); break;
    case MovePageUp: fila = qMax(0, fila - n); break;
    case MovePageDown: fila = qMin(Tarjetas() - 1, fila + n); break;
    case MoveHome: fila = 0; break;
    case MoveEnd: fila = Tarjetas() - 1; break;
    }
    return model()->index(fila, visibles[lugar], rootIndex());
}

int TVistaTarjetas::horizontalOffset() const { return 0; }
int TVistaTarjetas::verticalOffset() const { return verticalScrollBar()->value(); }

bool TVistaTarjetas::isIndexHidden(const QModelIndex& indice) const {
    return indice.column() >= Filas() || !filas_[size_t(indice.column())].visible;
}

// Uses just the top left point of the rectangle, so a drag does not select a range. A point that
// hits no card row leaves the selection untouched.
void TVistaTarjetas::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags banderas) {
    const QModelIndex i = indexAt(rect.topLeft());
    if (i.isValid())
        selectionModel()->select(i, banderas);
}

QRegion TVistaTarjetas::visualRegionForSelection(const QItemSelection& seleccion) const {
    QRegion r;
    for (const QModelIndex& i : seleccion.indexes())
        r += visualRect(i);
    return r;
}

void TVistaTarjetas::currentChanged(const QModelIndex& actual, const QModelIndex& anterior) {
    QAbstractItemView::currentChanged(actual, anterior);
    // A move to another card in the same column does not announce a new focused row, but the
    // repaint below is still needed to move the highlight.
    if (actual.isValid() && actual.column() != enfocada_) {
        enfocada_ = actual.column();
        emit filaEnfocadaCambiada(enfocada_);
    }
    viewport()->update();
}

void TVistaTarjetas::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    if (Tarjetas() == 0) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect(), Qt::AlignCenter, TextoVacio);
        return;
    }
    const int arriba = verticalOffset();
    for (int fila = 0; fila < Tarjetas(); ++fila) {
        const QRect r = RectTarjeta(fila).translated(0, -arriba);
        // Cards outside the viewport are skipped; one whose shadow still shows at the top edge is
        // drawn.
        if (r.bottom() + kSombra < 0 || r.top() > viewport()->height())
            continue;
        DibujarTarjeta(p, fila, r.topLeft(), true);
    }
}

void TVistaTarjetas::resizeEvent(QResizeEvent* evento) {
    QAbstractItemView::resizeEvent(evento);
    updateGeometries();
}

void TVistaTarjetas::keyPressEvent(QKeyEvent* evento) {
    if ((evento->key() == Qt::Key_Up || evento->key() == Qt::Key_Down) && (evento->modifiers() & Qt::ControlModifier) &&
        enfocada_ >= 0) {
        const QList<int> visibles = FilasVisibles();
        const qsizetype lugar = visibles.indexOf(enfocada_);
        const qsizetype destino = lugar + (evento->key() == Qt::Key_Up ? -1 : 1);
        // The neighbour is sought among the visible rows and its place then looked up in orden_,
        // so the row jumps over hidden ones. With orden_ 0, 1, 2 and 1 hidden, Ctrl+Down on 0
        // moves it to place 2 and gives 1, 2, 0.
        if (lugar >= 0 && destino >= 0 && destino < visibles.size())
            MoverFila(enfocada_, int(orden_.indexOf(visibles[destino])));
        // Accepted even when the row is already at the end, so the key does not also move the
        // cursor through the base class.
        evento->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(evento);
}

void TVistaTarjetas::updateGeometries() {
    // Rounds up, so a partly filled line counts: 7 cards at 3 per line give (7 + 2) / 3 = 3 lines.
    const int renglones = (Tarjetas() + Columnas() - 1) / Columnas();
    const int alto = kEspacio + renglones * (AltoTarjeta() + kEspacio);
    verticalScrollBar()->setRange(0, qMax(0, alto - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // One step scrolls by the height of the first visible row, or of column 0 when all are hidden.
    // With no rows defined there is nothing to measure and 20 pixels are used.
    verticalScrollBar()->setSingleStep(Filas() > 0 ? AltoFila(FilasVisibles().value(0, 0)) : 20);
    QAbstractItemView::updateGeometries();
}
