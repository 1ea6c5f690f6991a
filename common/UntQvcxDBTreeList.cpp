/*
 * Shows the rows of a data set as a tree of nodes that carry a tick mark, and writes changed marks
 * back to the rows when marks are linked to a field. The data link calls Cargar when the row set
 * changes, which rebuilds the nodes and the key index nodos_. A click on the box or the space bar
 * goes through InvertirMostrando to InvertirMarca, which marks the branch downwards first and then
 * recomputes the parents. While marks are being written, escribiendo_ keeps the link from
 * reloading the tree.
 */
#include "common/UntQvcxDBTreeList.h"

#include "common/FncQuorvi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>

#include <array>

namespace {

// The node's data: its key as stored, and its mark.
constexpr int kRolClave = Qt::UserRole;
constexpr int kRolMarca = Qt::UserRole + 1;

}  // namespace

// Rebuilds the tree when the data set's rows change wholesale; the marks the
// tree writes itself come back as row changes (or one change once the
// controls are given back) and are let by.
class TQvcxDBTreeList::Enlace : public datos::TDataLink {
public:
    explicit Enlace(TQvcxDBTreeList& arbol) : arbol_(arbol) {}

protected:
    void ActiveChanged() override { Seguir(); }
    void LayoutChanged() override { Seguir(); }
    void DataSetChanged() override { Seguir(); }
    void RecordInserted(int) override { Seguir(); }
    void RecordRemoved(int) override { Seguir(); }

private:
    // Reloading deletes every node, so it must not happen while a method such as InvertirMarca is
    // still walking them; escribiendo_ guards that. When the data set is closed the index is
    // emptied together with the tree, because it holds pointers to the deleted nodes.
    void Seguir() {
        if (arbol_.escribiendo_)
            return;
        if (Active())
            arbol_.Cargar();
        else
            arbol_.clear(), arbol_.nodos_.clear();
    }
    TQvcxDBTreeList& arbol_;
};

TQvcxDBTreeList::TQvcxDBTreeList(QWidget* padre) : QTreeWidget(padre), enlace_(std::make_unique<Enlace>(*this)) {
    setIconSize(QSize(16, 16));
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Defined here because Enlace is a complete type only in this file, and destroying enlace_ needs
// its full definition.
TQvcxDBTreeList::~TQvcxDBTreeList() = default;

void TQvcxDBTreeList::SetDataSet(datos::TDataSet* ds) { enlace_->SetDataSet(ds); }

datos::TDataSet* TQvcxDBTreeList::DataSet() const { return enlace_->DataSet(); }

// Sets up the headers only; the cell texts come from the next Cargar. One column is kept even for
// an empty list, since the mark and the key are shown in column 0. A width of zero or less leaves
// the column as it is.
void TQvcxDBTreeList::SetColumnas(const std::vector<TColumnaArbol>& columnas) {
    columnas_ = columnas;
    QStringList titulos;
    for (const auto& c : columnas_)
        titulos << c.titulo;
    setColumnCount(int(std::max<size_t>(1, columnas_.size())));
    if (!titulos.isEmpty())
        setHeaderLabels(titulos);
    for (int i = 0; i < int(columnas_.size()); ++i)
        if (columnas_[size_t(i)].ancho > 0)
            setColumnWidth(i, columnas_[size_t(i)].ancho);
}

QString TQvcxDBTreeList::Texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The icons are drawn once, on the first call, because a pixmap needs the running application. The
// mark is the index into the array, so the array order must match the values of the three
// constants. Any unknown mark gets the grey tick.
QIcon TQvcxDBTreeList::ImagenMarca(int marca) {
    // An empty box, a black tick, a grey tick.
    static const std::array<QIcon, 3> imagenes = [] {
        auto dibujar = [](int m) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.fillRect(QRect(2, 2, 12, 12), Qt::white);
            g.setPen(QColor(96, 96, 96));
            // drawRect covers one pixel more than the given size, so 11 puts the outline on the
            // edge of the 12-pixel white square, pixels 2 to 13.
            g.drawRect(QRect(2, 2, 11, 11));
            if (m != kSinMarca) {
                g.setRenderHint(QPainter::Antialiasing);
                g.setPen(QPen(m == kMarcado ? QColor(Qt::black) : QColor(160, 160, 160), 2));
                g.drawLine(QPointF(4.5, 8), QPointF(7, 10.5));
                g.drawLine(QPointF(7, 10.5), QPointF(11.5, 4.5));
            }
            g.end();
            return QIcon(p);
        };
        return std::array<QIcon, 3>{dibujar(kSinMarca), dibujar(kMarcado), dibujar(kParcial)};
    }();
    return imagenes[size_t(marca == kMarcado || marca == kSinMarca ? marca : kParcial)];
}

void TQvcxDBTreeList::MostrarMarca(QTreeWidgetItem* n, int marca) {
    n->setData(0, kRolMarca, marca);
    n->setIcon(0, ImagenMarca(marca));
}

int TQvcxDBTreeList::Marca(const QTreeWidgetItem* n) const { return n ? n->data(0, kRolMarca).toInt() : kSinMarca; }

QVariant TQvcxDBTreeList::Clave(const QTreeWidgetItem* n) const { return n ? n->data(0, kRolClave) : QVariant(); }

QTreeWidgetItem* TQvcxDBTreeList::Nodo(const QVariant& clave) const { return nodos_.value(Texto(clave)); }

QVariant TQvcxDBTreeList::Valor(const QTreeWidgetItem* n, const QString& campo) const {
    datos::TDataSet* ds = DataSet();
    if (!n || !ds || !ds->Active())
        return {};
    return ds->Lookup(KeyField, {Clave(n)}, campo);
}

// Walks the nodes from top to bottom, parents before their children. Partly marked nodes are left
// out, and soloHojas also drops marked nodes that have children. The const_cast is there because
// the iterator takes a non-const tree; nothing is changed.
QList<QTreeWidgetItem*> TQvcxDBTreeList::NodosMarcados(bool soloHojas) const {
    QList<QTreeWidgetItem*> r;
    for (QTreeWidgetItemIterator it(const_cast<TQvcxDBTreeList*>(this)); *it; ++it)
        if (Marca(*it) == kMarcado && (!soloHojas || (*it)->childCount() == 0))
            r << *it;
    return r;
}

// Open nodes and the current node are remembered by key text, not by pointer, because clear()
// deletes the nodes.
void TQvcxDBTreeList::Cargar() {
    datos::TDataSet* ds = DataSet();
    // What the user had open stays open.
    QSet<QString> abiertos;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded())
            abiertos.insert(Texto(Clave(*it)));
    const QString actual = Texto(Clave(currentItem()));
    clear();
    nodos_.clear();
    if (!ds || !ds->Active())
        return;
    const int clave = ds->FieldByName(KeyField).Index();
    const int padre = ds->FieldByName(ParentField).Index();
    // Without a linked mark field the index is -1 and every node starts unmarked, so marks kept
    // only in the tree do not survive a reload.
    const int marca = Enlazado() ? ds->FieldByName(ImageIndexFieldName).Index() : -1;
    std::vector<int> campos;
    for (const auto& c : columnas_)
        campos.push_back(ds->FieldByName(c.campo).Index());
    if (campos.empty())
        campos.push_back(clave);
    // Nodes are created in a first pass and attached in a second, because a child row may come
    // before its parent row.
    std::vector<std::pair<QTreeWidgetItem*, QString>> filas;
    for (int f = 0; f < ds->RecordCount(); ++f) {
        auto* n = new QTreeWidgetItem;
        for (int c = 0; c < int(campos.size()); ++c)
            n->setText(c, ds->TextoVisible(f, campos[size_t(c)], true).trimmed());
        n->setData(0, kRolClave, ds->ValorRegistro(f, clave));
        n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const int m = marca < 0 ? kSinMarca : ds->ValorRegistro(f, marca).toInt();
        MostrarMarca(n, m == kSinMarca || m == kMarcado ? m : kParcial);
        nodos_.insert(Texto(ds->ValorRegistro(f, clave)), n);
        filas.emplace_back(n, Texto(ds->ValorRegistro(f, padre)));
    }
    const QString raiz = Texto(RootValue);
    for (const auto& [n, p] : filas) {
        // A row whose parent key is the root value, is not found or is its own key becomes a
        // top-level node, so it stays visible.
        QTreeWidgetItem* arriba = p == raiz ? nullptr : nodos_.value(p);
        if (arriba && arriba != n)
            arriba->addChild(n);
        else
            addTopLevelItem(n);
    }
    // Expansion is restored only now, since it has no effect on a node that is not yet in the
    // tree.
    for (const QString& k : std::as_const(abiertos))
        if (QTreeWidgetItem* n = nodos_.value(k))
            n->setExpanded(true);
    if (QTreeWidgetItem* n = nodos_.value(actual))
        setCurrentItem(n);
}

// Stores the node's mark in its row, and does nothing when marks are not linked or the data set is
// closed. It leaves the data set on that row; InvertirMarca puts the position back itself.
void TQvcxDBTreeList::GuardarMarca(QTreeWidgetItem* n) {
    datos::TDataSet* ds = DataSet();
    if (!n || !Enlazado() || !ds || !ds->Active())
        return;
    // The former value is restored rather than false, so a call made inside InvertirMarca does not
    // lift the outer guard.
    const bool antes = escribiendo_;
    escribiendo_ = true;
    const auto fin = qScopeGuard([&] { escribiendo_ = antes; });
    if (!ds->Locate(KeyField, {Clave(n)}))
        return;
    const int m = Marca(n);
    try {
        ds->Edit();
        ds->FieldByName(ImageIndexFieldName).SetValue(m == kMarcado || m == kSinMarca ? m : kParcial);
        ds->Post();
    } catch (...) {
        // A failed write must not leave the row in edit state; the error then goes on to the
        // caller.
        if (ds->State() == datos::dsEdit || ds->State() == datos::dsInsert)
            ds->Cancel();
        throw;
    }
}

void TQvcxDBTreeList::FijarMarca(QTreeWidgetItem* n, int marca) {
    if (!n)
        return;
    MostrarMarca(n, marca);
    GuardarMarca(n);
}

// Derives a node's mark from its direct children, and with subir repeats this up to the root. All
// marked gives marked, none marked or partial gives empty, anything else partial: with three
// children, two marked and one empty give partial. The node must have children, as 0 of 0 would
// count as marked.
void TQvcxDBTreeList::CalcularMarcaPadre(QTreeWidgetItem* nodo, QTreeWidgetItem* /*cambiado*/, bool subir) {
    for (QTreeWidgetItem* n = nodo; n; n = subir ? n->parent() : nullptr) {
        int marcados = 0, parciales = 0;
        for (int i = 0; i < n->childCount(); ++i) {
            const int m = Marca(n->child(i));
            marcados += m == kMarcado;
            parciales += m == kParcial;
        }
        const int m = marcados == n->childCount() ? kMarcado : marcados == 0 && parciales == 0 ? kSinMarca : kParcial;
        FijarMarca(n, m);
    }
}

// Recomputes the nodes that have leaves directly below them. ultimo saves repeating the work for
// neighbouring leaves of one parent.
void TQvcxDBTreeList::RecalcularMarcas() {
    const bool antes = escribiendo_;
    escribiendo_ = true;
    const auto fin = qScopeGuard([&] { escribiendo_ = antes; });
    QTreeWidgetItem* ultimo = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* p = (*it)->parent();
        if ((*it)->childCount() == 0 && p && p != ultimo) {
            CalcularMarcaPadre(p, nullptr, false);
            ultimo = p;
        }
    }
}

void TQvcxDBTreeList::InvertirMarca() {
    QTreeWidgetItem* n = currentItem();
    if (!n)
        return;
    datos::TDataSet* ds = Enlazado() ? DataSet() : nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    const bool antes = escribiendo_;
    escribiendo_ = true;
    // The key of the current row is read before the first mark is written, because each write
    // moves the data set.
    const QVariant posicion =
        ds && ds->Active() && ds->RecordCount() > 0 ? ds->FieldByName(KeyField).Value() : QVariant();
    if (ds)
        ds->DisableControls();
    // Runs on errors too, and its order matters: the row is found again while the controls are
    // still disabled, and escribiendo_ is restored only after EnableControls, so the change that
    // call reports does not reload the tree.
    const auto fin = qScopeGuard([&] {
        if (ds) {
            if (posicion.isValid() && ds->State() == datos::dsBrowse)
                ds->Locate(KeyField, {posicion});
            ds->EnableControls();
        }
        escribiendo_ = antes;
        setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    // A partly marked node becomes marked, not empty.
    const int nuevo = Marca(n) == kMarcado ? kSinMarca : kMarcado;
    FijarMarca(n, nuevo);
    for (QTreeWidgetItemIterator it(n); *it; ++it) {
        if (*it == n)
            continue;
        // The iterator runs on past the branch: stop at the first node outside it.
        bool dentro = false;
        for (QTreeWidgetItem* p = (*it)->parent(); p && !dentro; p = p->parent())
            dentro = p == n;
        if (!dentro)
            break;
        FijarMarca(*it, nuevo);
    }
    // The parents come last, since their marks are computed from the children just changed.
    if (n->parent())
        CalcularMarcaPadre(n->parent(), n, true);
}

void TQvcxDBTreeList::InvertirMostrando() {
    try {
        InvertirMarca();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // FijarMarca changes the icon before it saves, so after an error the tree may show a mark
        // that was not stored; reloading brings back what the rows hold.
        Cargar();
    }
}

// Asks the style where it places the icon of column 0, so the clickable area follows the style in
// use. Without HasDecoration the style would reserve no place for it. A null node gives an empty
// rectangle, which contains no point.
QRect TQvcxDBTreeList::RectanguloMarca(const QTreeWidgetItem* nodo) const {
    if (!nodo)
        return {};
    const QModelIndex i = indexFromItem(nodo, 0);
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    opcion.rect = visualRect(i);
    opcion.features |= QStyleOptionViewItem::HasDecoration;
    opcion.decorationSize = iconSize();
    opcion.icon = nodo->icon(0);
    opcion.text = nodo->text(0);
    opcion.features |= QStyleOptionViewItem::HasDisplay;
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opcion, this);
}

void TQvcxDBTreeList::mousePressEvent(QMouseEvent* evento) {
    QTreeWidget::mousePressEvent(evento);
    if (!MarcasHabilitadas || evento->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem* n = itemAt(evento->position().toPoint());
    if (n && RectanguloMarca(n).contains(evento->position().toPoint())) {
        // InvertirMarca works on the current node, so the clicked one must be made current first.
        setCurrentItem(n);
        InvertirMostrando();
    }
}

void TQvcxDBTreeList::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Space && evento->modifiers() == Qt::NoModifier) {
        datos::TDataSet* ds = DataSet();
        // Saving a linked mark moves the data set and starts its own edit, so the space bar
        // changes marks only in browse state. The key is consumed in either case.
        const bool navegando = !Enlazado() || !ds || ds->State() == datos::dsBrowse;
        if (MarcasHabilitadas && navegando)
            InvertirMostrando();
        return;
    }
    QTreeWidget::keyPressEvent(evento);
}
