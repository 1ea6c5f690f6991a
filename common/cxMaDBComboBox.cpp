/*
 * Keeps a combo box and a dataset field in step through positions in the list of values. The data
 * link answers dataset notifications with MostrarCampo, which finds the field's value in items_
 * and selects its index. A user's choice travels the other way, through Elegido, which writes the
 * value at the chosen index. The property setters rebuild the entries with Llenar when their
 * content changes, and a delegate draws the drop-down rows.
 */
#include "common/cxMaDBComboBox.h"

#include "common/FncQuorvi.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace datos {

namespace {

// Items of the drop-down list: the rectangle narrowed by 2 pixels on each
// side, its background, and the ItemsLista text on one line.
class DibujoLista : public QStyledItemDelegate {
public:
    DibujoLista(const TcxMaComboBoxProperties& p, QObject* padre) : QStyledItemDelegate(padre), p_(p) {}
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        const QRect r = opcion.rect.adjusted(2, 0, -2, 0);
        const bool elegido = opcion.state & QStyle::State_Selected;
        pintor->fillRect(opcion.rect, opcion.palette.color(elegido ? QPalette::Highlight : QPalette::Base));
        pintor->setPen(opcion.palette.color(elegido ? QPalette::HighlightedText : QPalette::Text));
        pintor->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, p_.TextoLista(indice.row()));
    }

private:
    const TcxMaComboBoxProperties& p_;
};

}  // namespace

class TcxMaDBComboBox::Enlace : public TDataLink {
public:
    explicit Enlace(TcxMaDBComboBox& c) : c_(c) {}

protected:
    void ActiveChanged() override { c_.MostrarCampo(); }
    void LayoutChanged() override { c_.MostrarCampo(); }
    void DataSetChanged() override { c_.MostrarCampo(); }
    void RecordChanged(int fila, const TField*) override {
        // The combo shows the current row, so a change in another row needs no refresh.
        if (DataSet() && fila == DataSet()->FilaActual())
            c_.MostrarCampo();
    }
    void DataSetScrolled(int, int) override { c_.MostrarCampo(); }
    void EditingChanged() override { c_.MostrarCampo(); }

private:
    TcxMaDBComboBox& c_;
};

void TcxMaComboBoxProperties::SetItems(const QStringList& items) {
    items_ = items;
    if (combo_)
        combo_->Llenar();
}

void TcxMaComboBoxProperties::SetItemsLista(const QStringList& lista) {
    itemsLista_ = lista;
    // The texts are the entries themselves only when mostrarTexto_ is on; otherwise the delegate
    // reads them at paint time and a repaint is enough.
    if (combo_ && mostrarTexto_)
        combo_->Llenar();
    else if (combo_)
        combo_->update();
}

void TcxMaComboBoxProperties::SetMostrarTextoLista(bool v) {
    if (mostrarTexto_ == v)
        return;
    mostrarTexto_ = v;
    if (combo_)
        combo_->Llenar();
}

QString TcxMaComboBoxProperties::TextoLista(int indice) const {
    return indice >= 0 && indice < itemsLista_.size() ? itemsLista_[indice] : QString();
}

TcxMaDBComboBox::TcxMaDBComboBox(QWidget* padre) : QComboBox(padre), enlace_(std::make_unique<Enlace>(*this)) {
    propiedades_.combo_ = this;
    setEditable(false);
    setItemDelegate(new DibujoLista(propiedades_, this));
    // Qt emits activated for a user's choice but not for setCurrentIndex, so showing a record does
    // not write to the field.
    connect(this, &QComboBox::activated, this, &TcxMaDBComboBox::Elegido);
}

// Defined here because unique_ptr needs the complete Enlace type to delete it.
TcxMaDBComboBox::~TcxMaDBComboBox() = default;

// Entries keep the order of items_, so an index in the combo is also an index in items_. Refilling
// loses the selection, hence the closing MostrarCampo.
void TcxMaDBComboBox::Llenar() {
    mostrando_ = true;
    clear();
    if (propiedades_.mostrarTexto_)
        // A value without a text of its own shows itself rather than a blank.
        for (int i = 0; i < propiedades_.items_.size(); ++i)
            addItem(i < propiedades_.itemsLista_.size() ? propiedades_.itemsLista_[i] : propiedades_.items_[i]);
    else
        addItems(propiedades_.items_);
    mostrando_ = false;
    MostrarCampo();
}

void TcxMaDBComboBox::SetDataBinding(TDataSet* ds, const QString& campo) {
    // Set before the link attaches, so a notification raised meanwhile would already look up the
    // new field.
    campo_ = campo;
    enlace_->SetDataSet(ds);
    MostrarCampo();
}

TField* TcxMaDBComboBox::Campo() const {
    TDataSet* ds = enlace_->DataSet();
    return ds ? ds->FindField(campo_) : nullptr;
}

QString TcxMaDBComboBox::Valor() const {
    const int i = currentIndex();
    return i >= 0 && i < propiedades_.items_.size() ? propiedades_.items_[i] : QString();
}

void TcxMaDBComboBox::MostrarCampo() {
    const TField* f = Campo();
    mostrando_ = true;
    if (!f || !f->DataSet().Active() || f->DataSet().FilaActual() < 0)
        setCurrentIndex(-1);
    else
        setCurrentIndex(int(propiedades_.items_.indexOf(f->AsString().trimmed())));
    mostrando_ = false;
}

void TcxMaDBComboBox::Elegido(int indice) {
    TField* f = Campo();
    if (mostrando_ || !f || indice < 0 || indice >= propiedades_.items_.size())
        return;
    try {
        f->DataSet().Edit();
        f->SetAsString(propiedades_.items_[indice]);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // The combo already shows the rejected choice, so it goes back to what the field holds.
        MostrarCampo();
    }
}

}  // namespace datos
