/*
 * Keeps a read-only table view and a data set on the same current row, and turns typed characters
 * into searches on the column shown first. A cursor move in the data set reaches Sincronizar
 * through the model's signals, while a selection in the view reaches the data set through
 * currentChanged. Both set sincronizando_ so that neither answers the other. Every search goes
 * through localizar_, which Enlazar binds together with ds_, so the search always runs on the data
 * set being shown.
 */
#include "common/DBLista.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace datos {

namespace {

// The tick column: a check box centred in the cell.
class TDelegadoMarca : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, pintor, o.widget);
        QStyleOptionButton b;
        // The box is 14 by 14 pixels and starts 7 up and 7 left of the cell's centre, which
        // centres it. The text was cleared above so that the letter is not drawn under the box.
        b.rect = QRect(o.rect.center() - QPoint(7, 7), QSize(14, 14));
        b.state = QStyle::State_Enabled |
                  (indice.data(Qt::UserRole).toString().trimmed() == u"S" ? QStyle::State_On : QStyle::State_Off);
        estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, pintor, o.widget);
    }
};

}  // namespace

const QString TDBLista::kSinInformacion = QStringLiteral("No hay información disponible");

TDBLista::TDBLista(QWidget* padre) : QTableView(padre), modelo_(new TModeloDataSet(this)) {
    setModel(modelo_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(modelo_, &TModeloDataSet::filaActualCambiada, this, [this] { Sincronizar(); });
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] { Sincronizar(); });
}

TDBLista::~TDBLista() = default;

// The search function keeps the plain pointer ds, so a data set that goes away must first be
// replaced here. With null the function stays empty, and Buscar tests ds_ before it would call it.
void TDBLista::SetDataSet(TClientDataSet* ds) {
    cliente_ = ds;
    Enlazar(ds, ds ? std::function<bool(const QString&, const QString&)>(
                         [ds](const QString& c, const QString& t) { return ds->LocalizarInicio(c, t); })
                   : nullptr);
}

void TDBLista::SetDataSet(TDataSetCompacto* ds) {
    cliente_ = nullptr;
    Enlazar(ds, ds ? std::function<bool(const QString&, const QString&)>(
                         [ds](const QString& c, const QString& t) { return ds->LocalizarInicio(c, t); })
                   : nullptr);
}

void TDBLista::Enlazar(TDataSet* ds, std::function<bool(const QString&, const QString&)> localizar) {
    // ds_ is set before the model gets the data set, because a reset the model raises runs
    // Sincronizar, which reads ds_.
    ds_ = ds;
    localizar_ = std::move(localizar);
    modelo_->SetDataSet(ds);
    Sincronizar();
}

void TDBLista::SetColumnas(const std::vector<TColumna>& columnas) {
    modelo_->SetColumnas(columnas);
    for (int i = 0; i < int(columnas.size()); ++i) {
        // Width and visibility go by the model's column index, so they stay with their column
        // after the user or MoverColumnaPrimera moves it.
        setColumnWidth(i, columnas[size_t(i)].Ancho);
        setColumnHidden(i, !columnas[size_t(i)].Visible);
    }
}

void TDBLista::MoverColumnaPrimera(const QString& campo) {
    const int c = modelo_->ColumnaDeCampo(campo);
    if (c < 0)
        return;
    QHeaderView* h = horizontalHeader();
    // The first place among the shown columns.
    int destino = 0;
    // Hidden columns at the left are stepped over: with the order hidden, A, B, C, moving C gives
    // destino 1 and the order hidden, C, A, B. If all are hidden, destino reaches count() and qMin
    // brings it back to the last place.
    while (destino < h->count() && h->isSectionHidden(h->logicalIndex(destino)))
        ++destino;
    h->moveSection(h->visualIndex(c), qMin(destino, h->count() - 1));
}

QString TDBLista::CampoPrimeraColumna() const {
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            return modelo_->Columna(c).FieldName;
    }
    return {};
}

void TDBLista::MarcarOrden(const QString& campo, bool descendente) {
    const int c = modelo_->ColumnaDeCampo(campo);
    horizontalHeader()->setSortIndicatorShown(c >= 0);
    if (c >= 0)
        horizontalHeader()->setSortIndicator(c, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDBLista::MostrarOrden(const QString& campo, bool descendente) {
    CancelarBusqueda();
    MoverColumnaPrimera(campo);
    MarcarOrden(campo, descendente);
}

bool TDBLista::Buscar(const QString& texto) {
    const QString campo = CampoPrimeraColumna();
    if (!ds_ || !ds_->Active() || campo.isEmpty() || sinBusqueda_.contains(campo))
        return false;
    return localizar_(campo, texto);
}

void TDBLista::SetColumnaMarca(const QString& campo) {
    const int c = modelo_->ColumnaDeCampo(campo);
    if (c < 0)
        return;
    // One click handler, whichever column is set last.
    if (campoMarca_.isEmpty())
        connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            // The field is read at the time of the click, so this one connection follows a later
            // change of campoMarca_. The press before the click has already made the clicked row
            // current, so InvertirMarca acts on that row.
            if (i.column() == modelo_->ColumnaDeCampo(campoMarca_))
                InvertirMarca();
        });
    campoMarca_ = campo;
    setItemDelegateForColumn(c, new TDelegadoMarca(this));
}

void TDBLista::InvertirMarca() {
    // The test for no records matters because Edit on an empty data set inserts a row. A null mark
    // reads as empty text and therefore becomes "S".
    if (!ds_ || !ds_->Active() || ds_->RecordCount() == 0 || campoMarca_.isEmpty())
        return;
    TField& marca = ds_->FieldByName(campoMarca_);
    ds_->Edit();
    marca.SetAsString(marca.AsString().trimmed() == u"S" ? QStringLiteral("N") : QStringLiteral("S"));
    ds_->Post();
}

void TDBLista::keyPressEvent(QKeyEvent* evento) {
    if (OnTecla && OnTecla(evento))
        return;
    // This comes before the typing branch, so in a list with a tick column a plain space turns the
    // mark and does not enter the search text.
    if (!campoMarca_.isEmpty() && evento->key() == Qt::Key_Space && evento->modifiers() == Qt::NoModifier) {
        InvertirMarca();
        return;
    }
    // Shift and the keypad flag are ignored so that capitals and keypad digits count as typing,
    // while combinations with Ctrl or Alt go on to the base class.
    const Qt::KeyboardModifiers mods = evento->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (evento->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        // Taking the last character back searches the shorter text again. When nothing is left the
        // cursor stays where it is, and the key is used up in either case.
        if (!busqueda_.isEmpty()) {
            busqueda_.chop(1);
            if (!busqueda_.isEmpty())
                Buscar(busqueda_);
        }
        return;
    }
    const QString texto = evento->text();
    if (mods == Qt::NoModifier && !texto.isEmpty() && texto.at(0).isPrint()) {
        // With "CA" typed, an X is searched as "CAX"; if no row is found, busqueda_ stays "CA" and
        // the next key is tried after that.
        if (Buscar(busqueda_ + texto))
            busqueda_ += texto;
        return;
    }
    // Moving by hand ends the search, so the next character typed starts a new text.
    if (evento->key() == Qt::Key_Up || evento->key() == Qt::Key_Down || evento->key() == Qt::Key_PageUp ||
        evento->key() == Qt::Key_PageDown || evento->key() == Qt::Key_Home || evento->key() == Qt::Key_End)
        busqueda_.clear();
    QTableView::keyPressEvent(evento);
}

void TDBLista::paintEvent(QPaintEvent* evento) {
    QTableView::paintEvent(evento);
    PintarTextoVacio(*this, textoVacio_);
}

void PintarTextoVacio(QAbstractItemView& vista, const QString& texto) {
    // The painter works on the viewport, so this must run inside the view's paint event, after the
    // base class has painted.
    if (texto.isEmpty() || !vista.model() || vista.model()->rowCount(vista.rootIndex()) > 0)
        return;
    QPainter p(vista.viewport());
    p.setPen(vista.palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(vista.viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, texto);
}

void TDBLista::showEvent(QShowEvent* evento) {
    QTableView::showEvent(evento);
    if (sincronizarAlMostrar_)
        Sincronizar();
}

void TDBLista::currentChanged(const QModelIndex& actual, const QModelIndex& anterior) {
    QTableView::currentChanged(actual, anterior);
    if (sincronizando_ || !ds_ || !ds_->Active() || !actual.isValid() || actual.row() == ds_->FilaActual())
        return;
    // The data set's move comes back as filaActualCambiada; the flag makes Sincronizar leave that
    // echo alone.
    sincronizando_ = true;
    ds_->IrAFila(actual.row());
    sincronizando_ = false;
}

// The view's current row follows the data set's. A hidden list (the
// product list behind the capture, whose cursor every scanned code moves)
// takes the data set's row when it is shown, not at every move.
void TDBLista::Sincronizar() {
    if (sincronizando_ || !ds_ || !ds_->Active())
        return;
    if (!isVisible()) {
        sincronizarAlMostrar_ = true;
        return;
    }
    sincronizarAlMostrar_ = false;
    const int fila = ds_->FilaActual();
    if (fila < 0 || fila >= modelo_->rowCount())
        return;
    QModelIndex i = currentIndex();
    // The current column is kept so that following the data set does not shift the selection
    // sideways. Without a current cell it takes the column shown first; an empty header answers
    // -1, which qMax raises to 0 below.
    const int columna = i.isValid() ? i.column() : horizontalHeader()->logicalIndex(0);
    sincronizando_ = true;
    setCurrentIndex(modelo_->index(fila, qMax(0, columna)));
    scrollTo(currentIndex());
    sincronizando_ = false;
}

}  // namespace datos
