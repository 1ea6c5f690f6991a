/*
 * Edits the discount rule in the general parameters row and shows the staggered discounts in a
 * list whose items swap on a drop. The constructor opens the row, puts it in edit and fills the
 * controls, and only then connects the radio button, so that loading the value does not count as a
 * change. Accepting posts and commits, cancelling rolls back; both then close the table and the
 * window.
 */
#include "backoffice/catalogs/UntPsReglasDescuento.h"

#include "backoffice/catalogs/ConfiguracionCaja.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsReglasDescuento.h"

#include <QDropEvent>
#include <QMdiSubWindow>

TListaEscalonado::TListaEscalonado(QWidget* padre) : QListWidget(padre) {
    setDragDropMode(QAbstractItemView::InternalMove);
}

// Swaps the text and the check mark and leaves the item objects in their rows. Dropping row 0 on
// row 2 of A, B, C gives C, B, A, where a move would give B, C, A. Equal or out-of-range rows
// change nothing.
void TListaEscalonado::IntercambiarItems(int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= count() || b >= count())
        return;
    const QString texto = item(a)->text();
    const Qt::CheckState marca = item(a)->checkState();
    item(a)->setText(item(b)->text());
    item(a)->setCheckState(item(b)->checkState());
    item(b)->setText(texto);
    item(b)->setCheckState(marca);
}

void TListaEscalonado::dropEvent(QDropEvent* evento) {
    const QListWidgetItem* destino = itemAt(evento->position().toPoint());
    if (destino && currentItem())
        IntercambiarItems(row(currentItem()), row(destino));
    // Left ignored so that the view does not take the drag for a finished move and remove the
    // source row after the swap.
    evento->ignore();
}

TFrmPsReglasDescuento::TFrmPsReglasDescuento(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsReglasDescuento>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    auto& u = *ui_;
    u.GbEscalonado->setEnabled(false);
    u.GbEscalonado->hide();
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsReglasDescuento::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsReglasDescuento::cxBtnCancelarClick);
    try {
        TTablaBD& t = Tabla();
        t.Open();
        t.Edit();
        u.RbPorPromocion->setChecked(t.FieldByName(QStringLiteral("REGLA_DESCUENTO")).AsInteger() ==
                                     configuracioncaja::kReglaPorPromocion);
        for (const QString& tipo :
             configuracioncaja::OrdenEscalonado(t.FieldByName(QStringLiteral("ESCALONADO")).AsString())) {
            auto* item = new QListWidgetItem(tipo, u.ChkEscalonado);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    connect(u.RbPorPromocion, &QRadioButton::toggled, this, [this](bool marcado) {
        TTablaBD& t = Tabla();
        // The field is written only while the row is in edit or insert state, and unchecking the
        // button writes nothing.
        if (marcado && (t.State() == datos::dsEdit || t.State() == datos::dsInsert))
            t.FieldByName(QStringLiteral("REGLA_DESCUENTO")).SetAsInteger(configuracioncaja::kReglaPorPromocion);
    });
}

TFrmPsReglasDescuento::~TFrmPsReglasDescuento() = default;

TTablaBD& TFrmPsReglasDescuento::Tabla() { return datos_.Tabla(TTablaGlobal::ParametrosGenerales); }

void TFrmPsReglasDescuento::cxBtnAceptarClick() {
    TTablaBD& t = Tabla();
    try {
        // When Grabar returns false the screen stays open and nothing is committed.
        if ((t.State() == datos::dsEdit || t.State() == datos::dsInsert) && !t.Grabar())
            return;
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    t.Close();
    Cerrar();
}

void TFrmPsReglasDescuento::cxBtnCancelarClick() {
    datos_.Deshacer();
    Tabla().Close();
    Cerrar();
}

void TFrmPsReglasDescuento::Cerrar() {
    // Inside the MDI area the frame is what must close; closing only this widget would leave the
    // frame behind.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}
