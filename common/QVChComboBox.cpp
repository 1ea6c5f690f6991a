/*
 * Implements a combo box whose open list lets several rows be ticked, with a delegate that paints
 * the boxes and an event filter that turns clicks and the space key into toggles. Both input paths
 * go through ClickFila, which applies the limit, and then MarcarItem, which updates the ticks, the
 * joined text and the sorted index list and calls the callbacks. The ticks live beside the model,
 * matched to rows by index only. The closed control paints the joined text instead of the current
 * row.
 */
#include "common/QVChComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The open list's rows: the tick box 2 pixels from the left, as wide as the
// row is high, and the shown text 2 pixels right of it.
class TDelegadoMarcas : public QStyledItemDelegate {
public:
    // Parented to the combo, which therefore owns the delegate that points back at it.
    explicit TDelegadoMarcas(TQVChComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        if (combo_->itemText(indice.row()).isEmpty() || combo_->ItemsLista().value(indice.row()).isEmpty()) {
            // Not while the view paints: once it is done.
            QMetaObject::invokeMethod(combo_, &TQVChComboBox::QuitarFilasVacias, Qt::QueuedConnection);
            return;
        }
        const bool actual = opcion.state & QStyle::State_Selected;
        p->fillRect(opcion.rect, actual ? opcion.palette.highlight() : opcion.palette.base());
        const QRect caja = combo_->CajaMarca(opcion.rect);
        p->fillRect(caja, opcion.palette.base());
        p->setPen(Qt::gray);
        // drawRect paints one pixel past the rectangle's width, so the -3 leaves the same 2-pixel
        // margin on both sides: a 20-pixel box is outlined from pixel 2 to pixel 17.
        p->drawRect(caja.adjusted(2, 2, -3, -3));
        if (combo_->Marcado(indice.row())) {
            p->setPen(QPen(opcion.palette.text(), 2));
            const QRect r = caja.adjusted(4, 4, -5, -5);
            p->drawLine(r.left(), r.center().y(), r.center().x(), r.bottom());
            p->drawLine(r.center().x(), r.bottom(), r.right(), r.top());
        }
        p->setPen(actual ? opcion.palette.highlightedText().color() : opcion.palette.text().color());
        // QRect::right() is the last pixel inside the box, so + 3 leaves two free pixels.
        const QRect texto(caja.right() + 3, opcion.rect.top(), opcion.rect.right() - caja.right() - 3,
                          opcion.rect.height());
        p->drawText(texto, Qt::AlignVCenter | Qt::AlignLeft, combo_->ItemsLista().value(indice.row()));
    }

private:
    TQVChComboBox* combo_;
};

}  // namespace

TQVChComboBox::TQVChComboBox(QWidget* padre) : QComboBox(padre) {
    setItemDelegate(new TDelegadoMarcas(this));
    // Mouse events arrive at the viewport and key events at the view itself, so eventFilter has to
    // watch both.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // Gives rows added directly through QComboBox a tick entry too, not just those from SetItems.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TQVChComboBox::AjustarMarcas);
}

void TQVChComboBox::SetItems(const QStringList& valores) {
    // Clearing the rows keeps the ticks.
    clear();
    addItems(valores);
    AjustarMarcas();
}

QStringList TQVChComboBox::Items() const {
    QStringList r;
    for (int i = 0; i < count(); ++i)
        r << itemText(i);
    return r;
}

void TQVChComboBox::SetItemsLista(const QStringList& lista) { itemsLista_ = lista; }

void TQVChComboBox::AjustarMarcas() {
    // Grows only: a shorter row list leaves the entries beyond it in place, so their ticks return
    // with the rows.
    if (int(marcas_.size()) < count())
        marcas_.resize(size_t(count()), false);
}

void TQVChComboBox::QuitarFilasVacias() {
    // Runs from the last row down because removeItem shifts the later rows, which would make an
    // upward loop skip one.
    for (int i = count() - 1; i >= 0; --i)
        if (itemText(i).isEmpty() || itemsLista_.value(i).isEmpty())
            removeItem(i);
}

bool TQVChComboBox::Marcado(int indice) const {
    return indice >= 0 && indice < int(marcas_.size()) && marcas_[size_t(indice)];
}

QString TQVChComboBox::TextoFila(int indice) const { return itemsLista_.value(indice); }

void TQVChComboBox::SetText(const QString& texto) {
    // Changes the text alone, no tick, and calls OnChange even when the text is the same.
    texto_ = texto;
    update();
    if (OnChange)
        OnChange(*this);
}

void TQVChComboBox::MarcarItem(int indice, bool marcado) {
    AjustarMarcas();
    // A row already in the wanted state is left alone, so a repeated call cannot add its text
    // twice.
    if (indice >= 0 && indice < int(marcas_.size()) && marcas_[size_t(indice)] != marcado) {
        marcas_[size_t(indice)] = marcado;
        const QString fila = TextoFila(indice);
        if (marcado) {
            // SetText calls OnChange right here, when Marcado already answers with the new state
            // but ItemsMarcados, PrimerMarcado and UltimoMarcado still hold the previous one.
            // OnClickCheck comes after these are updated.
            SetText(texto_.isEmpty() ? fila : texto_ + u';' + fila);
        } else if (fila.size() == texto_.size()) {
            // Equal length is taken to mean that this row's text is all there is, so nothing needs
            // splitting.
            SetText(QString());
        } else {
            // Only the first equal part goes, so when two ticked rows share a shown text, "A;A"
            // becomes "A".
            QStringList partes = texto_.split(u';');
            const auto i = partes.indexOf(fila);
            if (i >= 0)
                partes.removeAt(i);
            SetText(partes.join(u';'));
        }
        setCurrentIndex(indice);
        const QString numero = QString::number(indice);
        if (marcado)
            marcados_ << numero;
        else
            marcados_.removeAll(numero);
        // Compared as numbers, since as text "10" would come before "2"; the first and last ticked
        // rows are read from the ends.
        std::sort(marcados_.begin(), marcados_.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        primero_ = marcados_.isEmpty() ? -1 : marcados_.constFirst().toInt();
        ultimo_ = marcados_.isEmpty() ? -1 : marcados_.constLast().toInt();
    }
    if (OnClickCheck)
        OnClickCheck(*this, indice);
}

void TQVChComboBox::ClickFila(int indice) {
    if (MarcasPermitidas < 0 || indice < 0)
        return;
    if (Marcado(indice)) {
        MarcarItem(indice, false);
        return;
    }
    // At the limit the highest ticked row makes way, not the oldest tick: with 2 allowed and rows
    // 1 and 4 ticked, a click on row 0 leaves 0 and 1. Each of the two MarcarItem calls fires its
    // own callbacks. Direct MarcarItem calls are not limited.
    if (MarcasPermitidas > 0 && NumeroMarcados() >= MarcasPermitidas)
        MarcarItem(ultimo_, false);
    MarcarItem(indice, true);
}

QRect TQVChComboBox::CajaMarca(const QRect& fila) const {
    // Used for both painting and the click test, so the drawn box and the sensitive area stay the
    // same.
    return QRect(fila.left() + 2, fila.top(), fila.height(), fila.height());
}

bool TQVChComboBox::eventFilter(QObject* objeto, QEvent* evento) {
    QAbstractItemView* lista = view();
    if (objeto == lista->viewport() &&
        (evento->type() == QEvent::MouseButtonRelease || evento->type() == QEvent::MouseButtonPress)) {
        // Only a click over the tick box toggles; the list stays open.
        auto* raton = static_cast<QMouseEvent*>(evento);
        const QModelIndex i = lista->indexAt(raton->position().toPoint());
        if (i.isValid() && CajaMarca(lista->visualRect(i)).left() <= raton->position().x() &&
            raton->position().x() <= CajaMarca(lista->visualRect(i)).right()) {
            // The press is consumed as well but only the release toggles, so one click counts once
            // and neither event reaches the list's own handling.
            if (evento->type() == QEvent::MouseButtonRelease)
                ClickFila(i.row());
            return true;
        }
    }
    if (objeto == lista && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space) {
        // With no current row, row() is -1, which ClickFila ignores.
        ClickFila(lista->currentIndex().row());
        // A tick is not model data, so no model signal would repaint the row.
        lista->viewport()->update();
        return true;
    }
    return QComboBox::eventFilter(objeto, evento);
}

void TQVChComboBox::keyPressEvent(QKeyEvent* evento) {
    const int k = evento->key();
    if (((k == Qt::Key_Return || k == Qt::Key_Enter) && (Desplegar & TeclaEnter)) ||
        (k == Qt::Key_Right && (Desplegar & FlechaDerecha)) || (k == Qt::Key_Down && (Desplegar & FlechaAbajo))) {
        showPopup();
        return;
    }
    // The event stays accepted, so Enter does not travel on to a parent such as a dialog with a
    // default button.
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return;  // swallowed
    QComboBox::keyPressEvent(evento);
}

void TQVChComboBox::paintEvent(QPaintEvent*) {
    // The closed control shows Text, 2 pixels from the left.
    QStylePainter p(this);
    QStyleOptionComboBox opcion;
    initStyleOption(&opcion);
    // The option starts with the current row's text; it is blanked because Text() may join several
    // rows and is drawn by hand below.
    opcion.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opcion);
    const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, this);
    if (texto_.isEmpty() && !TextoSinMarcas.isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(campo.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, TextoSinMarcas);
        return;
    }
    p.drawText(campo.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, texto_);
}
