/*
 * Keeps the expense concepts in one data set, conceptos_, and shows them as a tree that is rebuilt
 * whole after each change. An accepted name or a deletion follows the same path: write in datos_,
 * commit, close and reopen the data set, then refill the tree. While a new concept is being named,
 * detalle_ is not null; that turns the menu entries off and the tree is disabled, so no second
 * operation can start on the pending record. The monthly values are left to a modal dialog that
 * shares the same transaction.
 */
#include "backoffice/reports/UntPsListaConceptos.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/reports/ConceptosGastos.h"
#include "backoffice/reports/UntPsDetalleListaConceptos.h"
#include "backoffice/reports/UntPsListaConceptosValores.h"
#include "common/FncQuorvi.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <map>
#include <vector>

#include "ui_UntPsListaConceptos.h"

TFrmPsListaConceptos* FrmPsListaConceptos = nullptr;

// FormCreate must come last: it fills the tree and refreshes the menu, which needs the actions
// created above. Because of WA_DeleteOnClose the screen destroys itself when closed, so its
// creator must not delete it again.
TFrmPsListaConceptos::TFrmPsListaConceptos() : ui_(std::make_unique<Ui::TFrmPsListaConceptos>()), datos_(DMGlobal()) {
    FrmPsListaConceptos = this;
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TFrmPsListaConceptos"));

    pumConceptos_ = new QMenu(this);
    pumConceptos_->setObjectName(QStringLiteral("PumConceptos"));
    mnuNuevoPersonal_ = pumConceptos_->addAction(QStringLiteral("Nuevo concepto para gastos de personal"), this,
                                                 [this] { NuevoConcepto(kConceptoGastosPersonal); });
    mnuNuevoGenerales_ = pumConceptos_->addAction(QStringLiteral("Nuevo concepto para gastos generales"), this,
                                                  [this] { NuevoConcepto(kConceptoGastosGenerales); });
    mnuEliminar_ = pumConceptos_->addAction(QStringLiteral("Eliminar concepto"), this,
                                            &TFrmPsListaConceptos::EliminarConceptoClick);
    mnuValores_ = pumConceptos_->addAction(QStringLiteral("Agregar valores a los conceptos"), this,
                                           &TFrmPsListaConceptos::AgregarValoresClick);
    QTreeWidget* arbol = ui_->DbTrLstConceptos;
    arbol->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in the viewport's coordinates, not those of the whole widget, hence
    // the mapping through viewport().
    connect(arbol, &QWidget::customContextMenuRequested, this,
            [this, arbol](const QPoint& p) { pumConceptos_->popup(arbol->viewport()->mapToGlobal(p)); });
    // The menu state also depends on the naming panel and the values dialog, which change without
    // the current node changing, so it is computed again just before the popup shows.
    connect(arbol, &QTreeWidget::currentItemChanged, this, &TFrmPsListaConceptos::ActualizarMenu);
    connect(pumConceptos_, &QMenu::aboutToShow, this, &TFrmPsListaConceptos::ActualizarMenu);
    FormCreate();
}

TFrmPsListaConceptos::~TFrmPsListaConceptos() {
    // Only the registered instance clears the global, so a screen opened later keeps its own
    // registration when an older one goes.
    if (FrmPsListaConceptos == this)
        FrmPsListaConceptos = nullptr;
}

QTreeWidget* TFrmPsListaConceptos::DbTrLstConceptos() const { return ui_->DbTrLstConceptos; }

void TFrmPsListaConceptos::FormCreate() {
    try {
        if (AsegurarConceptosFijos(datos_.Transaccion()))
            datos_.Confirmar();
        conceptos_ = std::make_unique<TTablaBD>(datos_.Transaccion(), QStringLiteral("MAYOR_CONCEPTOS"));
        conceptos_->SetIndexFieldNames(QStringLiteral("MAC_CODIGO"));
        conceptos_->Open();
    } catch (const plataforma::Error& e) {
        datos_.Deshacer();
        MostrarError(e);
        // The constructor is still running, so the window has no MDI parent yet and cannot be
        // closed properly; the zero timer waits for the event loop. The return leaves valores_
        // null, which keeps its menu entry off.
        QTimer::singleShot(0, this, &TFrmPsListaConceptos::Cerrar);
        return;
    }
    // Qt deletes this child in the base class destructor, after datos_ has gone, so the dialog's
    // destructor must not use the transaction it holds by reference.
    valores_ = new TFrmPsListaConceptosValores(datos_, this);
    LlenarArbol();
}

// Works in two passes: the first creates a node for each record, the second hangs them from their
// parents. A record with code 4 and parent 9 is read before its parent, yet finds it in the second
// pass.
void TFrmPsListaConceptos::LlenarArbol() {
    QTreeWidget* arbol = ui_->DbTrLstConceptos;
    // Has to be read before clear(), which destroys the nodes; the selection is then found again
    // by code.
    const int actual = CodigoActual();
    arbol->clear();
    std::map<int, QTreeWidgetItem*> nodos;
    std::vector<std::pair<QTreeWidgetItem*, int>> padres;
    for (int i = 0; i < conceptos_->RecordCount(); ++i) {
        const auto valor = [this, i](const char* campo) {
            return conceptos_->ValorRegistro(i, conceptos_->IndiceCampo(QLatin1String(campo)));
        };
        const int codigo = valor("MAC_CODIGO").toInt();
        const int padre = valor("MAC_PADRE").toInt();
        auto* nodo = new QTreeWidgetItem({valor("MAC_DESCRIPCION").toString().trimmed()});
        nodo->setData(0, Qt::UserRole, codigo);
        // The root in bold, the concepts under it in teal.
        if (padre == -1) {
            QFont f = nodo->font(0);
            f.setBold(true);
            nodo->setFont(0, f);
        } else if (padre == kConceptoGastosOperacionales) {
            nodo->setForeground(0, QColor(Qt::darkCyan));
        }
        nodos[codigo] = nodo;
        padres.emplace_back(nodo, padre);
    }
    for (const auto& [nodo, padre] : padres) {
        const auto p = nodos.find(padre);
        // A parent code without a record, such as the root's -1, puts the node at the top level.
        // The second test keeps a record that names itself as parent from becoming its own child.
        if (p != nodos.end() && p->second != nodo)
            p->second->addChild(nodo);
        else
            arbol->addTopLevelItem(nodo);
    }
    arbol->expandAll();
    // The earlier code can be gone, as after a deletion; the first top-level node is then taken.
    if (QTreeWidgetItem* n = Nodo(actual))
        arbol->setCurrentItem(n);
    else if (arbol->topLevelItemCount() > 0)
        arbol->setCurrentItem(arbol->topLevelItem(0));
    ActualizarMenu();
}

QTreeWidgetItem* TFrmPsListaConceptos::Nodo(int codigo) const {
    for (QTreeWidgetItemIterator it(ui_->DbTrLstConceptos); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == codigo)
            return *it;
    return nullptr;
}

int TFrmPsListaConceptos::CodigoActual() const {
    const QTreeWidgetItem* n = ui_->DbTrLstConceptos->currentItem();
    return n ? n->data(0, Qt::UserRole).toInt() : 0;
}

void TFrmPsListaConceptos::ActualizarMenu() {
    const int codigo = CodigoActual();
    // detalle_ is a QPointer, so it also turns null by itself if the panel is destroyed.
    const bool libre = !detalle_ && conceptos_;
    mnuNuevoPersonal_->setEnabled(libre);
    mnuNuevoGenerales_->setEnabled(libre);
    mnuEliminar_->setEnabled(libre && codigo != 0 && !EsConceptoFijo(codigo));
    mnuValores_->setEnabled(libre && codigo != 0 && !EsConceptoFijo(codigo) && valores_ && !valores_->isVisible());
}

// Leaves a record in insert state, holding only its code and parent, while the panel edits the
// same data set. AceptarNombre posts that record and CancelarNombre drops it.
void TFrmPsListaConceptos::NuevoConcepto(int padre) {
    if (detalle_ || !conceptos_)
        return;
    try {
        const qint64 codigo =
            SiguienteCodigo(datos_.Base(), QStringLiteral("MAYOR_CONCEPTOS"), QStringLiteral("MAC_CODIGO"));
        conceptos_->Append();
        conceptos_->FieldByName(QStringLiteral("MAC_CODIGO")).SetAsInteger(codigo);
        conceptos_->FieldByName(QStringLiteral("MAC_PADRE")).SetAsInteger(padre);
    } catch (const plataforma::Error& e) {
        // The error may come from SiguienteCodigo, before Append, and then there is no insertion
        // to cancel.
        if (conceptos_->State() == datos::dsInsert)
            conceptos_->Cancel();
        MostrarError(e);
        return;
    }
    ui_->DbTrLstConceptos->setEnabled(false);
    detalle_ = new TFrmPsDetalleListaConceptos(*conceptos_, ui_->PnlDetalle);
    detalle_->OnAceptar = [this] { AceptarNombre(); };
    detalle_->OnCancelar = [this] { CancelarNombre(); };
    ui_->LytDetalle->addWidget(detalle_);
    detalle_->show();
    detalle_->EdtNombre()->setFocus();
    ActualizarMenu();
}

void TFrmPsListaConceptos::AceptarNombre() {
    // Read before the data set is closed, since after reopening it no longer stands on the new
    // record.
    const int codigo = conceptos_->FieldByName(QStringLiteral("MAC_CODIGO")).AsInteger();
    try {
        conceptos_->Post();
        datos_.Confirmar();
        conceptos_->Close();
        conceptos_->Open();
    } catch (const plataforma::Error& e) {
        // Returning here keeps the panel open and the tree disabled, so the user can still cancel
        // the insertion.
        MostrarError(e);
        return;
    }
    QTreeWidget* arbol = ui_->DbTrLstConceptos;
    arbol->setEnabled(true);
    CerrarDetalle();
    LlenarArbol();
    if (QTreeWidgetItem* n = Nodo(codigo))
        arbol->setCurrentItem(n);
    arbol->setFocus();
    ActualizarMenu();
}

void TFrmPsListaConceptos::CancelarNombre() {
    if (conceptos_->State() == datos::dsInsert || conceptos_->State() == datos::dsEdit)
        conceptos_->Cancel();
    ui_->DbTrLstConceptos->setEnabled(true);
    ui_->DbTrLstConceptos->setFocus();
    CerrarDetalle();
    ActualizarMenu();
}

void TFrmPsListaConceptos::CerrarDetalle() {
    // It goes later; the screen is free of it now.
    if (TFrmPsDetalleListaConceptos* d = detalle_) {
        // Cleared before close() so that the ActualizarMenu calls that follow already find the
        // screen free, even though the panel is still finishing the callback that led here.
        detalle_ = nullptr;
        d->close();
    }
}

void TFrmPsListaConceptos::EliminarConceptoClick() {
    const int codigo = CodigoActual();
    // Repeats the menu's conditions because this method is public and can be called without going
    // through the menu.
    if (codigo == 0 || EsConceptoFijo(codigo) || detalle_)
        return;
    if (MensajeDlg(kPreguntaEliminarConcepto, {}, mtWarning, mbOK | mbCancel) != mrOk)
        return;
    try {
        EliminarConcepto(datos_.Transaccion(), codigo);
        datos_.Confirmar();
        conceptos_->Close();
        conceptos_->Open();
    } catch (const plataforma::Error& e) {
        datos_.Deshacer();
        MostrarError(e);
        return;
    }
    LlenarArbol();
}

void TFrmPsListaConceptos::AgregarValoresClick() {
    const int codigo = CodigoActual();
    if (!valores_ || valores_->isVisible() || codigo == 0 || EsConceptoFijo(codigo) || detalle_)
        return;
    valores_->exec();
    ActualizarMenu();
}

void TFrmPsListaConceptos::Cerrar() {
    // Inside an MDI area the surrounding subwindow has to be closed, or its empty frame would stay
    // behind.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsListaConceptos::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}
