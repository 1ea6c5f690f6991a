/*
 * Edits the shift programming by dragging: rows from the till, shift and user grids are dropped on
 * a tree, and nodes can be moved or deleted there. The event filter turns mouse moves into drags
 * carrying a short text, and Soltar reads that text and calls the insert or the move. Each
 * successful change is written to the database first, and the tree is then rebuilt from it by
 * CargarArbol, with nodos_ as the lookup from code to node. All changes share the transaction of
 * datos_, confirmed after a delete and when the window closes.
 */
#include "backoffice/shifts/UntPsProgramacionTurnos.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/core/EstilosGridQt.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsProgramacionTurnos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A type of its own, so drops of text or files from elsewhere are not accepted.
const QString kFormatoArrastre = QStringLiteral("application/x-quorvi-programacion-turnos");

// Without an item the result is -1, which cannot be confused with the root's code 0.
qint64 CodigoDe(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toLongLong() : -1; }

datos::TColumna Columna(const char* campo, const QString& titulo, int ancho) {
    datos::TColumna c;
    c.FieldName = QLatin1String(campo);
    c.Titulo = titulo;
    c.Ancho = ancho;
    return c;
}

}  // namespace

TFrmPsProgramacionTurnos::TFrmPsProgramacionTurnos(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsProgramacionTurnos>()) {
    ui_->setupUi(this);
    QTreeWidget* arbol = ui_->dxDbOrgChart1;

    pumOrgChart_ = new QMenu(this);
    mnuBorrarNodo_ =
        pumOrgChart_->addAction(QStringLiteral("Borrar nodo"), this, &TFrmPsProgramacionTurnos::MnuBorrarNodoClick);
    mnu3D_ = pumOrgChart_->addAction(QStringLiteral("3D"));
    mnu3D_->setCheckable(true);
    mnuExpandir_ = pumOrgChart_->addAction(QStringLiteral("Expandir"), arbol, &QTreeWidget::expandAll);
    mnuContraer_ = pumOrgChart_->addAction(QStringLiteral("Contraer"), arbol, &QTreeWidget::collapseAll);
    // The chart's zoom, rotation and animation have no use here.
    for (const char* texto : {"Zomm", "Rotar", "Animar"})
        pumOrgChart_->addAction(QLatin1String(texto))->setVisible(false);
    // Each node in a frame of its own, raised while "3D" is ticked.
    connect(mnu3D_, &QAction::toggled, this, [arbol](bool relieve) {
        arbol->setStyleSheet(
            QStringLiteral("QTreeView::item { margin: 2px; padding: 3px 8px; border: %1; } "
                           "QTreeView::item:selected { background: #3080c8; color: white; }")
                .arg(relieve ? QStringLiteral("2px outset #a0a8b0") : QStringLiteral("1px solid #a0a8b0")));
    });
    // Updates the delete entry each time the menu opens, since the selection may have changed.
    connect(pumOrgChart_, &QMenu::aboutToShow, this, &TFrmPsProgramacionTurnos::PumOrgChartPopup);
    connect(arbol, &QWidget::customContextMenuRequested, this,
            [this, arbol](const QPoint& punto) { pumOrgChart_->popup(arbol->viewport()->mapToGlobal(punto)); });
    connect(ui_->cxSplitter1, &QToolButton::clicked, this, [this] { AbrirPanel(!PanelAbierto()); });

    // The tree itself receives the keys, while mouse and drop events arrive at its viewport, so
    // both need the filter.
    arbol->installEventFilter(this);
    arbol->viewport()->installEventFilter(this);
    arbol->viewport()->setAcceptDrops(true);
    // Goes through the pages by number, so the page constants must stay consecutive.
    for (int p = kPaginaCajas; p <= kPaginaUsuarios; ++p) {
        QTableView* g = Grilla(p);
        g->viewport()->installEventFilter(this);
        AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaMaestro"));
    }
    AbrirPanel(false);
    // Comes last because it ticks "3D", whose handler must already be connected for the frames to
    // be drawn.
    Abrir();
}

// The grids are child widgets and are destroyed after the members, so they are detached from the
// models here.
TFrmPsProgramacionTurnos::~TFrmPsProgramacionTurnos() {
    for (int p = kPaginaCajas; p <= kPaginaUsuarios; ++p)
        Grilla(p)->setModel(nullptr);
}

QTableView* TFrmPsProgramacionTurnos::Grilla(int pagina) const {
    switch (pagina) {
    case kPaginaCajas: return ui_->GrdCajas;
    case kPaginaTurnos: return ui_->GrdTurnos;
    default: return ui_->GrdUsuarios;
    }
}

// Opens the tables, rebuilds the work table, fills the side grids and then loads the tree.
// abierta_ is set only once the database part has succeeded; drops, deletes and the confirmation
// on closing depend on it.
void TFrmPsProgramacionTurnos::Abrir() {
    mnu3D_->setChecked(true);
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        // These pointers refer to tables held by datos_ and are valid only as long as it lives.
        cajas_ = &datos_->Tabla(TTablaGlobal::Caja);
        turnos_ = &datos_->Tabla(TTablaGlobal::Turno);
        usuarios_ = &datos_->Tabla(TTablaGlobal::Usuario);
        // User 1, the built-in administrator, is never programmed.
        usuarios_->SetFilter(QStringLiteral("CODIGO > 1"));
        usuarios_->SetFiltered(true);
        for (TTablaBD* t : {cajas_, turnos_, usuarios_})
            t->Open();
        // Must precede the reading in CargarArbol, and runs in the same transaction so that the
        // new rows are seen there.
        ReconstruirProgramacion(datos_->Transaccion());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        // Posted, because this runs inside the constructor, when the screen has not yet been shown
        // or placed in an MDI window.
        QTimer::singleShot(0, this, &TFrmPsProgramacionTurnos::Cerrar);
        return;
    }
    // Indexed by page number below, so the entries must keep the order of the page constants.
    const struct {
        datos::TModeloDataSet& modelo;
        TTablaBD* tabla;
        std::vector<datos::TColumna> columnas;
    } paginas[] = {
        {modeloCajas_,
         cajas_,
         {Columna("CODIGO", QStringLiteral("CÓDIGO"), 70), Columna("DESCRIPCION", QStringLiteral("DESCRIPCIÓN"), 220)}},
        {modeloTurnos_,
         turnos_,
         {Columna("CODIGO", QStringLiteral("CÓDIGO"), 70), Columna("NOMBRE", QStringLiteral("NOMBRE"), 220)}},
        {modeloUsuarios_,
         usuarios_,
         {Columna("CODIGO", QStringLiteral("CÓDIGO"), 70), Columna("USUARIO", QStringLiteral("USUARIO"), 110),
          Columna("NOMBRES", QStringLiteral("NOMBRES"), 180)}},
    };
    for (int p = kPaginaCajas; p <= kPaginaUsuarios; ++p) {
        const auto& pagina = paginas[p];
        pagina.modelo.SetDataSet(pagina.tabla);
        pagina.modelo.SetColumnas(pagina.columnas);
        QTableView* g = Grilla(p);
        g->setModel(&pagina.modelo);
        for (int c = 0; c < int(pagina.columnas.size()); ++c)
            g->setColumnWidth(c, pagina.columnas[size_t(c)].Ancho);
        if (pagina.modelo.rowCount() > 0)
            g->setCurrentIndex(pagina.modelo.index(0, 0));
    }
    abierta_ = true;
    // Code 0 selects the root.
    CargarArbol(0);
}

void TFrmPsProgramacionTurnos::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsProgramacionTurnos::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The surrounding window is looked up on showing, not at construction; conectada_ keeps a
    // second show from connecting the signal again.
    if (ventana && !conectada_) {
        conectada_ = true;
        connect(ventana, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates antes, Qt::WindowStates ahora) {
                    // Reacts only to the change from inactive to active, not to other changes of
                    // state such as maximizing an active window.
                    if ((ahora & Qt::WindowActive) && !(antes & Qt::WindowActive))
                        Activar();
                });
    }
    // Posted so that the window is maximized after the show event has finished.
    QTimer::singleShot(0, this, &TFrmPsProgramacionTurnos::Activar);
}

void TFrmPsProgramacionTurnos::Activar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()); ventana && !ventana->isMaximized())
        ventana->showMaximized();
    // Branches the user had collapsed open again each time the window becomes active.
    ui_->dxDbOrgChart1->expandAll();
}

void TFrmPsProgramacionTurnos::closeEvent(QCloseEvent* evento) {
    // Confirms once, and only if opening succeeded; a failure is shown and the window closes all
    // the same.
    if (abierta_ && !cerrada_) {
        try {
            datos_->Confirmar();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
        cerrada_ = true;
    }
    QWidget::closeEvent(evento);
}

// Asks whether the panel itself is hidden, because isVisible would also be false while the window
// is not yet shown.
bool TFrmPsProgramacionTurnos::PanelAbierto() const { return !ui_->PagPanel->isHidden(); }

void TFrmPsProgramacionTurnos::AbrirPanel(bool abrir) {
    ui_->PagPanel->setVisible(abrir);
    ui_->cxSplitter1->setArrowType(abrir ? Qt::RightArrow : Qt::LeftArrow);
}

// Walks the whole tree and returns null for a code it does not hold, which includes the -1 of no
// item.
QTreeWidgetItem* TFrmPsProgramacionTurnos::Nodo(qint64 codigo) const {
    for (QTreeWidgetItemIterator it(ui_->dxDbOrgChart1); *it; ++it)
        if (CodigoDe(*it) == codigo)
            return *it;
    return nullptr;
}

// Rebuilds the tree in two passes, first creating an item for each node and then hanging each
// under its parent. Clearing the tree destroys the old items, so callers keep codes across this
// call, not item pointers.
void TFrmPsProgramacionTurnos::CargarArbol(qint64 seleccionar) {
    QTreeWidget* arbol = ui_->dxDbOrgChart1;
    arbol->clear();
    // Cleared along with the tree, so after a failed read neither holds nodes of the earlier
    // chart.
    nodos_.clear();
    std::vector<TNodoTurnos> nodos;
    try {
        nodos = LeerNodosTurnos(datos_->Transaccion());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    // All items must exist before linking, because a move can put a node under a higher code:
    // 2,010,000 placed under 2,020,000 is read before its parent.
    std::map<qint64, QTreeWidgetItem*> items;
    for (const TNodoTurnos& n : nodos) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, TextoNodoTurnos(n));
        item->setData(0, Qt::UserRole, n.Codigo);
        items[n.Codigo] = item;
        nodos_[n.Codigo] = n;
    }
    // A node whose parent is not in the chart is not shown.
    for (const TNodoTurnos& n : nodos) {
        QTreeWidgetItem* item = items[n.Codigo];
        // An unknown parent gives end(), the same as no parent, so the branches below test Padre
        // itself first.
        const auto padre = n.Padre ? items.find(*n.Padre) : items.end();
        if (!n.Padre)
            arbol->addTopLevelItem(item);
        else if (padre != items.end() && padre->second != item)
            padre->second->addChild(item);
    }
    for (auto& [codigo, item] : items)
        if (!item->treeWidget() && !item->parent())
            delete item;
    arbol->expandAll();
    // When the code is no longer in the chart, nothing is selected here.
    if (QTreeWidgetItem* item = Nodo(seleccionar))
        arbol->setCurrentItem(item);
    PumOrgChartPopup();
}

void TFrmPsProgramacionTurnos::PumOrgChartPopup() {
    const qint64 codigo = CodigoDe(ui_->dxDbOrgChart1->currentItem());
    // Leaves out the root, 0, and an empty selection, -1.
    mnuBorrarNodo_->setEnabled(codigo > 0);
}

QMimeData* TFrmPsProgramacionTurnos::DatosArrastre(int pagina) {
    auto* datos = new QMimeData;
    // Page 1, for example, travels as "pagina:1"; Soltar splits it at the colon.
    datos->setData(kFormatoArrastre, "pagina:" + QByteArray::number(pagina));
    return datos;
}

QMimeData* TFrmPsProgramacionTurnos::DatosArrastreNodo(qint64 codigo) {
    auto* datos = new QMimeData;
    // The shift node 2,030,000 travels as "nodo:2030000", in the same form as a page.
    datos->setData(kFormatoArrastre, "nodo:" + QByteArray::number(codigo));
    return datos;
}

// Takes the dragged text apart and passes it on by its first word. Text without a colon, with a
// value that is not a number or with another word is ignored.
void TFrmPsProgramacionTurnos::Soltar(const QMimeData& datos, QTreeWidgetItem* destino) {
    if (!abierta_)
        return;
    const QByteArray texto = datos.data(kFormatoArrastre);
    const int dos = int(texto.indexOf(':'));
    if (dos < 0)
        return;
    const QByteArray clase = texto.left(dos);
    bool numero = false;
    const qint64 valor = texto.mid(dos + 1).toLongLong(&numero);
    if (!numero)
        return;
    if (clase == "pagina")
        InsertarDesdePagina(int(valor), destino);
    else if (clase == "nodo")
        MoverNodo(valor, destino);
}

// Returns the page's table standing on the row selected in its grid, since the insert reads the
// fields from the table.
TTablaBD& TFrmPsProgramacionTurnos::FilaDePagina(int pagina) {
    TTablaBD& t = pagina == kPaginaCajas ? *cajas_ : pagina == kPaginaTurnos ? *turnos_ : *usuarios_;
    const QModelIndex actual = Grilla(pagina)->currentIndex();
    // The row is changed only while the table is browsing, so a record being edited is not left.
    if (actual.isValid() && actual.row() != t.FilaActual() && t.State() == datos::dsBrowse)
        t.IrAFila(actual.row());
    return t;
}

void TFrmPsProgramacionTurnos::InsertarDesdePagina(int pagina, QTreeWidgetItem* destino) {
    // The number comes from the dragged text, so it is checked before it selects a grid and a
    // table.
    if (pagina < kPaginaCajas || pagina > kPaginaUsuarios)
        return;
    TTablaBD& t = FilaDePagina(pagina);
    if (!t.Active() || t.RecordCount() == 0)
        return;
    const auto encontrado = nodos_.find(CodigoDe(destino));
    // Points into nodos_ and must not be used after CargarArbol, which clears the map. Without a
    // target it is null, and the shift and cashier inserts answer with their message.
    const TNodoTurnos* nodo = encontrado == nodos_.end() ? nullptr : &encontrado->second;
    const auto campo = [&t](const char* nombre) -> const datos::TField& {
        return t.FieldByName(QLatin1String(nombre));
    };
    TInsercionNodo r;
    try {
        fb::Transaction& tr = datos_->Transaccion();
        const qint64 codigo = campo("CODIGO").AsLargeInt();
        // A till always goes under the root, so the node it was dropped on is not passed.
        if (pagina == kPaginaCajas)
            r = InsertarNodoCaja(tr, codigo, campo("DESCRIPCION").AsString().trimmed());
        else if (pagina == kPaginaTurnos)
            r = InsertarNodoTurno(tr, nodo, codigo, campo("NOMBRE").AsString().trimmed(),
                                  campo("HORA_INICIAL").AsDateTime(), campo("HORA_FINAL").AsDateTime());
        else
            r = InsertarNodoCajero(tr, nodo, codigo, campo("USUARIO").AsString().trimmed());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    // No node means the target or user was refused and nothing was written, so the tree need not
    // be reloaded.
    if (!r.Nodo) {
        MensajeDlg(r.Mensaje, {}, mtInformation, mbOK);
        return;
    }
    CargarArbol(r.Nodo->Codigo);
}

void TFrmPsProgramacionTurnos::MoverNodo(qint64 codigo, QTreeWidgetItem* destino) {
    QTreeWidgetItem* item = Nodo(codigo);
    // The root cannot be moved, and a node dropped on itself stays where it is.
    if (!item || !destino || codigo == 0 || item == destino)
        return;
    // Never under itself or one of its own nodes.
    for (QTreeWidgetItem* p = destino; p; p = p->parent())
        if (p == item)
            return;
    try {
        MoverNodoTurnos(datos_->Transaccion(), codigo, CodigoDe(destino));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    // The code does not change in a move, so it still finds the node in the new tree.
    CargarArbol(codigo);
}

void TFrmPsProgramacionTurnos::MnuBorrarNodoClick() {
    // The Delete key arrives here without the menu having opened, so the entry's state is brought
    // up to date first.
    PumOrgChartPopup();
    QTreeWidgetItem* item = ui_->dxDbOrgChart1->currentItem();
    const auto nodo = nodos_.find(CodigoDe(item));
    if (!abierta_ || !mnuBorrarNodo_->isEnabled() || nodo == nodos_.end())
        return;
    // Read before the reload destroys the items; the parent is selected afterwards, or the root
    // when there is none.
    const qint64 padre = item->parent() ? CodigoDe(item->parent()) : 0;
    try {
        BorrarNodoTurnos(datos_->Transaccion(), nodo->second);
        // Confirms the screen's whole transaction, so earlier inserts and moves go with the
        // deletion.
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    CargarArbol(padre);
}

// Handles the tree's keys, starts drags from the tree and the three grids, and receives drops on
// the tree. A press is only remembered and passed on, so normal selection keeps working.
bool TFrmPsProgramacionTurnos::eventFilter(QObject* objeto, QEvent* evento) {
    QTreeWidget* arbol = ui_->dxDbOrgChart1;
    const QEvent::Type tipo = evento->type();
    if (objeto == arbol && tipo == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        if (tecla == Qt::Key_Delete) {
            MnuBorrarNodoClick();
            return true;
        }
    }
    // A press on a side grid's row or on a node, then a move, starts dragging it.
    if (tipo == QEvent::MouseButtonPress) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        if (raton->button() == Qt::LeftButton) {
            // Remembers where the press took place, so that only a move over the same widget can
            // become a drag.
            origenArrastre_ = objeto;
            inicioArrastre_ = raton->position().toPoint();
        }
    } else if (tipo == QEvent::MouseMove && objeto == origenArrastre_) {
        auto* raton = static_cast<QMouseEvent*>(evento);
        // The move must reach the platform's drag distance, so a slightly shaky click does not
        // start a drag.
        if ((raton->buttons() & Qt::LeftButton) &&
            (raton->position().toPoint() - inicioArrastre_).manhattanLength() >= QApplication::startDragDistance()) {
            QMimeData* datos = nullptr;
            if (objeto == arbol->viewport()) {
                // Looks under the point of the press, since the pointer may already be over
                // another node.
                const qint64 codigo = CodigoDe(arbol->itemAt(inicioArrastre_));
                // Neither the root nor empty space can be dragged.
                if (codigo > 0)
                    datos = DatosArrastreNodo(codigo);
            } else {
                for (int p = kPaginaCajas; p <= kPaginaUsuarios; ++p)
                    if (objeto == Grilla(p)->viewport()) {
                        const QModelIndex fila = Grilla(p)->indexAt(inicioArrastre_);
                        if (fila.isValid()) {
                            // Makes the pressed row current, because FilaDePagina later takes the
                            // row from the grid and the dragged text carries only the page.
                            Grilla(p)->setCurrentIndex(fila);
                            datos = DatosArrastre(p);
                        }
                    }
            }
            // Cleared before the drag runs, so one press starts at most one drag.
            origenArrastre_ = nullptr;
            if (datos) {
                // The drag takes ownership of the data, which is why it is not deleted here.
                auto* arrastre = new QDrag(objeto);
                arrastre->setMimeData(datos);
                // Does not return until the drag has ended, so a drop on the tree is handled
                // inside this call.
                arrastre->exec(Qt::CopyAction | Qt::MoveAction);
                return true;
            }
        }
    } else if (objeto == arbol->viewport() && (tipo == QEvent::DragEnter || tipo == QEvent::DragMove)) {
        // Drag enter and move events derive from QDropEvent, so one cast serves both.
        auto* arrastre = static_cast<QDropEvent*>(evento);
        if (arrastre->mimeData()->hasFormat(kFormatoArrastre)) {
            arrastre->acceptProposedAction();
            return true;
        }
    } else if (objeto == arbol->viewport() && tipo == QEvent::Drop) {
        auto* soltar = static_cast<QDropEvent*>(evento);
        if (!soltar->mimeData()->hasFormat(kFormatoArrastre))
            return false;
        soltar->acceptProposedAction();
        // The node at the drop point becomes the selection.
        QTreeWidgetItem* destino = arbol->itemAt(soltar->position().toPoint());
        // Dropped on empty space, the row goes to the selected node, so a shift can reach the
        // selected till without an exact aim.
        if (destino)
            arbol->setCurrentItem(destino);
        else
            destino = arbol->currentItem();
        // After the drag's own loop has ended (the drop's data goes with it).
        QTimer::singleShot(0, this,
                           [this, datos = soltar->mimeData()->data(kFormatoArrastre), codigo = CodigoDe(destino)] {
                               // The text was copied when the drop arrived, and the target travels
                               // as a code that is looked up again here, because an item pointer
                               // could be stale by now.
                               QMimeData m;
                               m.setData(kFormatoArrastre, datos);
                               Soltar(m, Nodo(codigo));
                           });
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
