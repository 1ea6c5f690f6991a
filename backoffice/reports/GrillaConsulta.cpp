/*
 * Shows a TModeloConsulta as a tree with a two-level header, bold footers and group captions that
 * cross the whole row. Column visibility belongs to the model: AplicarModelo copies it to the
 * header on every reset or column change, and SeccionCambiada carries a section hidden or shown in
 * the header back to the model. The header menu changes visibility and grouping through the model
 * too. TEncabezadoBandas paints the bands above the titles, and the delegate styles the rows that
 * are not data.
 */
#include "backoffice/reports/GrillaConsulta.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Footers and group rows drawn apart from the data rows.
class TDelegadoConsulta : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A group's caption crosses the row (TGrillaConsulta::drawRow): it
    // widens no column.
    QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
        if (TTipoFilaConsulta(indice.data(RolTipoFila).toInt()) == TTipoFilaConsulta::Grupo)
            s.setWidth(0);
        return s;
    }

    // A text column takes no more characters than its field holds.
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(padre, opcion, indice);
        const int largo = indice.data(RolLongitud).toInt();
        // Editors other than a line edit are left alone, and a length of 0 or less means no limit.
        if (auto* linea = qobject_cast<QLineEdit*>(editor); linea && largo > 0)
            linea->setMaxLength(largo);
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        const auto tipo = TTipoFilaConsulta(indice.data(RolTipoFila).toInt());
        // Data rows keep their normal look. The size hint also goes through here, so the bold font
        // counts in the width of footer cells. The group colour is repeated in drawRow and must
        // match it.
        if (tipo == TTipoFilaConsulta::Dato)
            return;
        opcion->font.setBold(true);
        opcion->backgroundBrush = QColor(tipo == TTipoFilaConsulta::Grupo      ? 0xE4ECF7
                                         : tipo == TTipoFilaConsulta::PieGrupo ? 0xF1F1F1
                                                                               : 0xDCDCDC);
    }
};

}  // namespace

TEncabezadoBandas::TEncabezadoBandas(QWidget* padre) : QHeaderView(Qt::Horizontal, padre) {
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// One column with a band name is enough, hidden ones included. It asks the model on each call, so
// a change of columns needs no notice here.
bool TEncabezadoBandas::ConBandas() const {
    if (!model())
        return false;
    for (int c = 0; c < count(); ++c)
        if (!model()->headerData(c, Qt::Horizontal, RolBanda).toString().isEmpty())
            return true;
    return false;
}

QSize TEncabezadoBandas::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (ConBandas())
        s.setHeight(2 * s.height());
    return s;
}

void TEncabezadoBandas::paintSection(QPainter* pintor, const QRect& rect, int seccion) const {
    if (!ConBandas()) {
        QHeaderView::paintSection(pintor, rect, seccion);
        return;
    }
    // The title in the lower half; the bands are painted over the upper half afterwards.
    QRect abajo = rect;
    // Only the title's half is given to the base class; the upper half is left for paintEvent.
    abajo.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(pintor, abajo, seccion);
}

void TEncabezadoBandas::paintEvent(QPaintEvent* evento) {
    // The titles must be painted first, because the bands are then drawn over the upper half.
    QHeaderView::paintEvent(evento);
    if (!ConBandas())
        return;
    QPainter p(viewport());
    const int alto = viewport()->height() / 2;
    // Neighbouring visible sections of one band share one cell.
    int inicio = -1;
    QString banda;
    // Paints the cell of the run from inicio to fin, from the left edge of its first section to
    // the right edge of its last. Both are visual positions, converted because the section
    // functions take logical indexes. With no run open it does nothing.
    const auto pintar = [&](int fin) {
        if (inicio < 0)
            return;
        const int x0 = sectionViewportPosition(logicalIndex(inicio));
        const int x1 = sectionViewportPosition(logicalIndex(fin)) + sectionSize(logicalIndex(fin));
        const QRect r(x0, 0, x1 - x0, alto);
        QStyleOptionHeader o;
        initStyleOption(&o);
        o.rect = r;
        o.text = banda;
        o.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &o, &p, this);
    };
    int ultimo = -1;
    // Walks in visual order, so moved columns form bands as they are seen. With bands X, X, Y, the
    // first section opens a run, the second extends it, and the third paints the cell over both
    // and opens its own.
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        // A hidden section does not break a band: equal neighbours on either side still share a
        // cell.
        if (isSectionHidden(l))
            continue;
        const QString b = model()->headerData(l, Qt::Horizontal, RolBanda).toString();
        if (inicio >= 0 && b == banda) {
            ultimo = v;
            continue;
        }
        pintar(ultimo);
        inicio = v;
        ultimo = v;
        banda = b;
    }
    // The last run has no following section to close it. If every section was hidden, no run is
    // open and nothing is painted.
    pintar(ultimo);
}

TGrillaConsulta::TGrillaConsulta(QWidget* padre) : QTreeView(padre), bandas_(new TEncabezadoBandas(this)) {
    setHeader(bandas_);
    setItemDelegate(new TDelegadoConsulta(this));
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Lets the view measure one row for all, which holds only while every kind of row has the same
    // height.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
        QMenu* menu = MenuPersonalizacion(header()->logicalIndexAt(punto));
        // Each request builds a new menu and popup returns at once, so the menu must free itself
        // on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(header()->mapToGlobal(punto));
    });
    // Showing or hiding a section resizes it from or to nothing.
    connect(header(), &QHeaderView::sectionResized, this, [this](int columna, int anterior, int nuevo) {
        // Only a change from or to zero width counts: 80 to 120 is an ordinary resize, 80 to 0 is
        // a hidden column.
        if ((anterior == 0) != (nuevo == 0))
            SeccionCambiada(columna, nuevo == 0);
    });
}

void TGrillaConsulta::SeccionCambiada(int columna, bool oculta) {
    if (!modelo_ || columna < 0 || columna >= modelo_->columnCount())
        return;
    // A blocked column that is shown gets hidden again at once. That emits the resize signal anew
    // with oculta true, which passes this test and ends in the comparison below.
    if (!oculta && modelo_->ColumnaBloqueada(columna)) {
        setColumnHidden(columna, true);
        return;
    }
    // Equal values here mean that header and model disagree. Writing only then stops the loop when
    // AplicarModelo itself hides or shows a section.
    if (oculta == modelo_->ColumnaVisible(columna))
        modelo_->SetColumnaVisible(modelo_->Columnas().at(size_t(columna)).Campo, !oculta);
}

// Builds the menu for the header position that was clicked; columna may be -1 when no section lies
// there, and the entry to group by it is then left out.
QMenu* TGrillaConsulta::MenuPersonalizacion(int columna) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MnuPersonalizacion"));
    if (!modelo_)
        return menu;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const TColumnaConsulta& col = modelo_->Columnas().at(size_t(c));
        if (!col.Personalizable)
            continue;
        QAction* a = menu->addAction(modelo_->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        // The action runs later, so it keeps a copy of the field name instead of the reference or
        // index, which a change of columns could make stale.
        const QString campo = col.Campo;
        connect(a, &QAction::toggled, this, [this, campo](bool visible) {
            modelo_->SetColumnaVisible(campo, visible);
            AjustarColumnas();
        });
    }
    if (!agrupable_)
        return menu;
    menu->addSeparator();
    if (columna >= 0 && columna < modelo_->columnCount()) {
        const QString campo = modelo_->Columnas().at(size_t(columna)).Campo;
        menu->addAction(QStringLiteral("Agrupar por esta columna"), this, [this, campo] {
            modelo_->SetAgrupacion(campo);
            AjustarColumnas();
        });
    }
    QAction* quitar = menu->addAction(QStringLiteral("Quitar agrupación"), this, [this] {
        modelo_->SetAgrupacion({});
        AjustarColumnas();
    });
    // Disabled when no grouping is active; the menu is built anew for each click, so this state is
    // current.
    quitar->setEnabled(!modelo_->Agrupacion().isEmpty());
    return menu;
}

void TGrillaConsulta::SetModelo(TModeloConsulta* modelo) {
    // Without this, the grid would still react to the old model, and setting the same model twice
    // would run AplicarModelo twice per signal.
    if (modelo_)
        disconnect(modelo_, nullptr, this, nullptr);
    modelo_ = modelo;
    setModel(modelo);
    if (!modelo)
        return;
    connect(modelo, &TModeloConsulta::modelReset, this, &TGrillaConsulta::AplicarModelo);
    connect(modelo, &TModeloConsulta::columnasCambiadas, this, &TGrillaConsulta::AplicarModelo);
    // The model may have been filled before it was attached, and no signal will come for that, so
    // its state is applied now.
    AplicarModelo();
}

void TGrillaConsulta::AplicarModelo() {
    if (!modelo_)
        return;
    for (int c = 0; c < modelo_->columnCount(); ++c)
        setColumnHidden(c, !modelo_->ColumnaVisible(c));
    setRootIsDecorated(modelo_->Grupos() > 0);
    // The header's height depends on whether any column has a band, which may just have changed.
    bandas_->updateGeometry();
    bandas_->viewport()->update();
}

void TGrillaConsulta::drawRow(QPainter* pintor, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
    if (!modelo_ || modelo_->TipoFila(indice) != TTipoFilaConsulta::Grupo) {
        QTreeView::drawRow(pintor, opcion, indice);
        return;
    }
    // The base class is not called for a group, so background, selection, expand arrow and caption
    // are all drawn here.
    const QRect fila = opcion.rect;
    const bool seleccionada = selectionModel() && selectionModel()->isRowSelected(indice.row(), indice.parent());
    pintor->fillRect(fila, seleccionada ? opcion.palette.highlight() : QBrush(QColor(0xE4ECF7)));
    // The branch area is one indentation wide, and the caption starts 4 pixels after it.
    const QRect rama(fila.left(), fila.top(), indentation(), fila.height());
    drawBranches(pintor, rama, indice);
    QFont negrilla = opcion.font;
    negrilla.setBold(true);
    pintor->save();
    pintor->setFont(negrilla);
    pintor->setPen(seleccionada ? opcion.palette.highlightedText().color() : opcion.palette.text().color());
    pintor->drawText(fila.adjusted(rama.width() + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     modelo_->TextoDeGrupo(indice.row()));
    pintor->restore();
}

void TGrillaConsulta::ExpandirGrupos(bool expandir) {
    if (expandir)
        expandAll();
    else
        collapseAll();
}

void TGrillaConsulta::AjustarColumnas() {
    if (!modelo_)
        return;
    // Widths come from the delegate, where a group row asks for 0, so a long caption does not
    // stretch the first column.
    for (int c = 0; c < modelo_->columnCount(); ++c)
        if (!isColumnHidden(c))
            resizeColumnToContents(c);
}
