/*
 * Lists customers with a mark and runs a portfolio review over the marked ones, showing its
 * progress. The constructor reads the list once into clientes_, which feeds the grid; Space or a
 * click in the mark column toggles a row through Marcar. Two labels act as buttons through
 * eventFilter: one asks for confirmation and hands clientes_ and the transaction to the review,
 * the other closes. The review runs on the interface thread, so its callback has to keep the
 * window painted.
 */
#include "backoffice/reports/FrmPsRevisarAjustarCartera.h"

#include "backoffice/reports/CarteraClientes.h"
#include "common/DBLista.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyledItemDelegate>

#include "ui_FrmPsRevisarAjustarCartera.h"

TFrmPsRevisarAjustarCartera* FrmPsRevisarAjustarCartera = nullptr;

namespace {

// The position of MARCA in the SetColumnas call of the constructor (IDENTIDAD 0, NOMBRE 1, MARCA
// 2); both must change together.
constexpr int kColumnaMarca = 2;

// The mark drawn as a check box ("S" ticked).
class TDelegadoMarca : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override {
        // The base fills in the option from the model first; doing it later would put back the
        // text cleared below. The delegate only draws the box, and the value changes in Marcar.
        QStyledItemDelegate::initStyleOption(opcion, indice);
        if (indice.column() != kColumnaMarca)
            return;
        opcion->features |= QStyleOptionViewItem::HasCheckIndicator;
        opcion->checkState = indice.data().toString().trimmed() == u"S" ? Qt::Checked : Qt::Unchecked;
        opcion->text.clear();
        opcion->displayAlignment = Qt::AlignCenter;
    }
};

}  // namespace

TFrmPsRevisarAjustarCartera::TFrmPsRevisarAjustarCartera()
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsRevisarAjustarCartera>()) {
    ui_->setupUi(this);
    FrmPsRevisarAjustarCartera = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Revisar y Ajustar Cartera"));
    setObjectName(QStringLiteral("TFrmPsRevisarAjustarCartera"));
    clientes_.Name = QStringLiteral("CdsCliCartera");
    datos::EstiloEtiquetaAceptar(this, ui_->cxLblOk);
    datos::EstiloEtiquetaCancelar(this, ui_->cxLblCancel);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    ui_->cxLblOk->installEventFilter(this);
    ui_->cxLblCancel->installEventFilter(this);
    datos::TDBLista* g = ui_->VstCliCartera;
    g->SetTextoVacio(QStringLiteral("No hay datos"));
    // The view does not take ownership of a delegate; having the grid as parent is what frees it.
    g->setItemDelegateForColumn(kColumnaMarca, new TDelegadoMarca(g));
    g->SetSinBusqueda(QStringLiteral("MARCA"));
    // Returns true for the keys it has dealt with. Space counts as handled even without a current
    // row.
    g->OnTecla = [this, g](QKeyEvent* e) {
        if (e->key() == Qt::Key_Space) {
            if (g->currentIndex().isValid())
                Marcar(g->currentIndex().row());
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        return false;
    };
    connect(g, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == kColumnaMarca)
            Marcar(i.row());
    });
    // Override cursors stack, so each one set needs its own restore; on an error that happens
    // before the dialog, which would otherwise show the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        LeerClientesRevision(datos_->Transaccion(), clientes_);
        // The list is read once; the review reads afresh what it changes.
        datos_->Transaccion().Commit();
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
    g->SetDataSet(&clientes_);
    g->SetColumnas({datos::ColumnaDe(QStringLiteral("IDENTIDAD"), QStringLiteral("IDENTIDAD"), 130, true),
                    datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 360, true),
                    datos::ColumnaDe(QStringLiteral("MARCA"), QStringLiteral("MARCA"), 60, true)});
    // Section 1 (NOMBRE) exists only after SetColumnas, so the stretch has to come last.
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

TFrmPsRevisarAjustarCartera::~TFrmPsRevisarAjustarCartera() {
    // The grid is a child widget and outlives clientes_, so it is detached before the data set
    // closes.
    ui_->VstCliCartera->SetDataSet(nullptr);
    clientes_.Close();
    if (FrmPsRevisarAjustarCartera == this)
        FrmPsRevisarAjustarCartera = nullptr;
}

datos::TDBLista* TFrmPsRevisarAjustarCartera::VstCliCartera() const { return ui_->VstCliCartera; }
QLabel* TFrmPsRevisarAjustarCartera::CxLblOk() const { return ui_->cxLblOk; }
QLabel* TFrmPsRevisarAjustarCartera::CxLblCancel() const { return ui_->cxLblCancel; }
QProgressBar* TFrmPsRevisarAjustarCartera::PrbRevision() const { return ui_->PrbRevision; }

void TFrmPsRevisarAjustarCartera::Marcar(int fila) {
    // Rows are counted as shown, so the index from the grid is checked against FilasVisibles and
    // not against the whole data set.
    if (!clientes_.Active() || fila < 0 || fila >= clientes_.FilasVisibles())
        return;
    clientes_.IrAFila(fila);
    datos::TField& marca = clientes_.FieldByName(QStringLiteral("MARCA"));
    clientes_.Edit();
    // "S" becomes "N"; any other value, an empty one included, becomes "S".
    marca.SetAsString(marca.AsString() == u"S" ? QStringLiteral("N") : QStringLiteral("S"));
    clientes_.Post();
}

void TFrmPsRevisarAjustarCartera::cxLblOkClick() {
    // Nothing to review if the transaction could not be opened or the list was not read.
    if (!datos_ || !clientes_.Active())
        return;
    if (MensajeDlg(kPreguntaRevisarCartera, {}, mtWarning, mbYes | mbNo) != mrYes)
        return;
    QProgressBar* barra = ui_->PrbRevision;
    barra->setValue(0);
    barra->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RevisarCarteraMarcados(
        datos_->Transaccion(), clientes_, [barra](int hecho, int total, const QString& cliente, const QString& error) {
            // The maximum goes first because QProgressBar ignores a value above it: with a maximum
            // of 100, step 120 of 250 would not show.
            barra->setMaximum(total);
            barra->setValue(hecho);
            if (!error.isEmpty()) {
                // The wait cursor is lifted for the dialog and set again afterwards, so the single
                // restore after the review still balances.
                QApplication::restoreOverrideCursor();
                MensajeDlg(MensajeErrorRevision(cliente), QStringLiteral("QUORVI POS"), mtInformation, mbOK);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            // Lets the bar repaint during the review. User input is held back, or a click could
            // start a second review or close the screen while this one is using clientes_.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    QApplication::restoreOverrideCursor();
    barra->hide();
}

void TFrmPsRevisarAjustarCartera::Cerrar() {
    // Inside the MDI area the surrounding window must close, or its empty frame would remain.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsRevisarAjustarCartera::eventFilter(QObject* objeto, QEvent* evento) {
    // Acts on the left button's release; returning true stops the label from processing the event
    // as well.
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            Cerrar();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TFrmPsRevisarAjustarCartera::keyPressEvent(QKeyEvent* evento) {
    // Escape from the list is taken by OnTecla; this serves the rest of the screen.
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}
