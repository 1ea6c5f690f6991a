/*
 * Lets the user edit one UVT limit per product classification and store them all together. The
 * constructor opens the screen's transaction and loads the rows into an in-memory data set, which
 * the grid shows and edits through a model. Two labels act as buttons through the event filter:
 * accepting pushes the open cell into the data set, saves it, commits and closes, while cancelling
 * just closes. A failed save is rolled back and leaves the screen open.
 */
#include "backoffice/interchange/UntPsClasificacionTopeUVT.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/interchange/TopesUVT.h"
#include "common/DelegadoEdicion.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsClasificacionTopeUVT.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

namespace {

// Position of TOPE in the list given to SetColumnas; the delegate, the focus rule and the starting
// cell depend on it, so it must follow any reordering of the columns.
constexpr int kColumnaTope = 2;

// The limit's cell: a whole number of at most three characters.
class TDelegadoTope : public TDelegadoEdicionPago {
public:
    using TDelegadoEdicionPago::TDelegadoEdicionPago;
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        // The base builds the editor, and one that is not a line edit is returned as it comes. The
        // sign counts toward the three characters, so 999 and -99 fit but -100 does not.
        QWidget* w = TDelegadoEdicionPago::createEditor(padre, opcion, indice);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(3);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
        }
        return w;
    }
};

}  // namespace

TFrmPsClasificacionTopeUVT::TFrmPsClasificacionTopeUVT(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsClasificacionTopeUVT>()) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(QStringLiteral("Clasificaciones y topes "));
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    u.cxLblOk->installEventFilter(this);
    u.cxLblCancel->installEventFilter(this);

    TGrillaCartilla* g = u.VstClasifiTopes;
    g->TextoVacio = QStringLiteral("No existen clasificaciones creadas");
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    // The view does not own a column delegate, so the grid is made its parent to free it.
    g->setItemDelegateForColumn(kColumnaTope, new TDelegadoTope(g));
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        CargarTopesUVT(datos_->Transaccion(), cds_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    modelo_.SetDataSet(&cds_);
    modelo_.SetColumnas({datos::ColumnaDe(QStringLiteral("CODIGO"), QStringLiteral("CODIGO CLASIFICACIÓN"), 170, true),
                         datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 320, true),
                         datos::ColumnaDe(QStringLiteral("TOPE"), QStringLiteral("TOPE UVT"), 90)});
    connect(&modelo_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    g->setModel(&modelo_);
    for (int c = 0; c < int(modelo_.Columnas().size()); ++c)
        g->setColumnWidth(c, modelo_.Columna(c).Ancho);
    // Only the limit takes the focus.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this, [g](const QModelIndex& actual) {
        // The jump raises currentChanged again, now on the limit's column, so the condition fails
        // and the calls stop there. The selection model belongs to the model just set, which is
        // why the connection comes after setModel.
        if (actual.isValid() && actual.column() != kColumnaTope)
            g->setCurrentIndex(actual.sibling(actual.row(), kColumnaTope));
    });
    if (modelo_.rowCount() > 0)
        g->setCurrentIndex(modelo_.index(0, kColumnaTope));
}

TFrmPsClasificacionTopeUVT::~TFrmPsClasificacionTopeUVT() {
    // The model and the data set are members, destroyed before the grid, which is a child widget;
    // the links are cut first so that the grid is not left with a destroyed model.
    ui_->VstClasifiTopes->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

TGrillaCartilla* TFrmPsClasificacionTopeUVT::VstClasifiTopes() const { return ui_->VstClasifiTopes; }

void TFrmPsClasificacionTopeUVT::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Override cursors stack, so the loop removes each one still pending, not just the last.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TFrmPsClasificacionTopeUVT::PostarEdicion() {
    TGrillaCartilla* g = ui_->VstClasifiTopes;
    QWidget* editor = QApplication::focusWidget();
    // An open cell editor is the focused widget inside the grid's viewport.
    if (editor && g->viewport()->isAncestorOf(editor)) {
        // The delegate's signals make the view write the text into the model and close the editor;
        // without them a value still being typed would be missing from the save.
        QAbstractItemDelegate* d = g->itemDelegateForIndex(g->currentIndex());
        emit d->commitData(editor);
        emit d->closeEditor(editor);
    }
    if (cds_.State() == datos::dsEdit || cds_.State() == datos::dsInsert)
        cds_.Post();
}

void TFrmPsClasificacionTopeUVT::cxLblOkClick() {
    // datos_ stays null when the constructor could not open the transaction, and then there is
    // nothing to save into.
    if (!datos_)
        return;
    try {
        PostarEdicion();
        GuardarTopesUVT(datos_->Transaccion(), cds_);
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        try {
            datos_->Deshacer();
        } catch (const plataforma::Error&) {
            // The message below says what went wrong first.
        }
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    Cerrar();
}

void TFrmPsClasificacionTopeUVT::cxLblCancelClick() { Cerrar(); }

void TFrmPsClasificacionTopeUVT::Cerrar() {
    // Inside an MDI area the parent is the sub-window, and closing that takes the frame away
    // together with the screen.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsClasificacionTopeUVT::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            // Returning true ends the event here, so the label does not handle the release as
            // well.
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            cxLblCancelClick();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
