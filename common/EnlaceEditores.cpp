/*
 * Binds widgets to data set fields in both directions. Data set events reach the inner Enlace
 * link, which has the editors show their fields again; widget signals lead to Escribir, which
 * writes to the field only in edit or insert state. The entry in escribiendo_ marks the write in
 * progress and breaks the loop between the two directions: that editor is not redrawn and no
 * second write starts. Time editors also get an event filter that handles typing digit by digit.
 */
#include "common/EnlaceEditores.h"

#include "common/FncQuorvi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace datos {

namespace {

// A time editor typed as a mask is: each digit takes the place of the one
// under the cursor (the separators skipped) and the cursor moves on; the
// letter of "a.m." or "p.m." turns the half of the day. A spin box alone
// inserts, so a full section refused every digit typed into it.
class TecleoHora : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Entering the field restarts the typing at its first digit.
        if (evento->type() == QEvent::FocusIn)
            posicionVacio_ = 0;
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto* hora = qobject_cast<QTimeEdit*>(objeto);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        QLineEdit* linea = hora ? hora->findChild<QLineEdit*>() : nullptr;
        const QString texto = tecla->text();
        // Keys without one printable character (arrows, Tab, Backspace) and Ctrl or Alt shortcuts
        // go on to the time editor as usual; so does everything when it is read-only.
        if (!linea || texto.size() != 1 || !texto[0].isPrint() || hora->isReadOnly() ||
            (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QChar c = texto[0];
        const QLocale local = hora->locale();
        // The special value (an empty field) types over the minimum.
        const bool vacio = !hora->specialValueText().isEmpty() && hora->time() == hora->minimumTime();
        // A blank field has no digits to replace, so the text is built from the minimum time.
        QString actual = vacio ? local.toString(hora->minimumTime(), hora->displayFormat()) : linea->text();
        if (c.isDigit()) {
            // On the blank of an empty field the cursor is where the typing got to.
            int p =
                vacio ? posicionVacio_ : (linea->hasSelectedText() ? linea->selectionStart() : linea->cursorPosition());
            while (p < actual.size() && !actual[p].isDigit())
                ++p;
            if (p < actual.size()) {
                actual[p] = c;
                // With hh:mm, "2" typed over the first digit of 08:15 gives 28:15, which is no
                // time; the next digit then becomes 0 and the result is 20:15.
                QTime nueva = local.toTime(actual, hora->displayFormat());
                // "1" over the "8" of "08" is no hour: it starts "10".
                if (!nueva.isValid() && p + 1 < actual.size() && actual[p + 1].isDigit()) {
                    actual[p + 1] = u'0';
                    nueva = local.toTime(actual, hora->displayFormat());
                }
                // A time that is still invalid or out of range is dropped: the text and the cursor
                // stay, and the key is consumed all the same.
                if (nueva.isValid() && nueva >= hora->minimumTime() && nueva <= hora->maximumTime()) {
                    // Emits timeChanged when the time differs, which writes the field. The cursor
                    // is placed afterwards because the text is rewritten here.
                    hora->setTime(nueva);
                    int siguiente = p + 1;
                    while (siguiente < actual.size() && !actual[siguiente].isDigit())
                        ++siguiente;
                    posicionVacio_ = siguiente < actual.size() ? siguiente : 0;
                    linea->deselect();
                    linea->setCursorPosition(siguiente);
                }
            }
            return true;
        }
        // Only a format with an AP marker takes letters. "p" turns 03:30 into 15:30 and "a" turns
        // it back; the letter of the current half changes nothing.
        if (c.isLetter() && hora->displayFormat().contains(QLatin1String("AP"), Qt::CaseInsensitive)) {
            const QTime t = hora->time();
            const QChar letra = c.toUpper();
            if (letra == local.amText().front().toUpper() && t.hour() >= 12)
                hora->setTime(t.addSecs(-12 * 3600));
            else if (letra == local.pmText().front().toUpper() && t.hour() < 12)
                hora->setTime(t.addSecs(12 * 3600));
            linea->deselect();
            linea->setCursorPosition(int(linea->text().size()));
            return true;
        }
        // Nothing else has a place in the mask.
        return true;
    }

private:
    // Needed because a leading 0 leaves the time at the minimum and the field still blank. With
    // hh:mm and a minimum of 00:00, typing 0 then 9 stores position 1 after the 0, so the 9 lands
    // there and gives 09:00.
    int posicionVacio_ = 0;
};

}  // namespace

// Turns the data set's notifications into calls on the owner. Changes to rows other than the
// current one are ignored, and UpdateData writes every editor, which also catches a date typed in
// a line edit that has not been left yet.
class TEnlaceEditores::Enlace : public TDataLink {
public:
    explicit Enlace(TEnlaceEditores& e) : e_(e) {}

protected:
    void ActiveChanged() override { e_.Mostrar(); }
    void LayoutChanged() override { e_.Mostrar(); }
    void DataSetChanged() override { e_.Mostrar(); }
    void RecordChanged(int fila, const TField*) override {
        if (DataSet() && fila == DataSet()->FilaActual())
            e_.Mostrar();
    }
    void DataSetScrolled(int, int) override { e_.Mostrar(); }
    void EditingChanged() override { e_.Mostrar(); }
    void UpdateData() override {
        for (Editor& ed : e_.editores_)
            e_.Escribir(ed);
    }

private:
    TEnlaceEditores& e_;
};

TEnlaceEditores::TEnlaceEditores(TDataSet* ds, QObject* padre)
    : QObject(padre),
      enlace_(std::make_unique<Enlace>(*this)) {
    enlace_->SetDataSet(ds);
}

TEnlaceEditores::~TEnlaceEditores() = default;

TDataSet* TEnlaceEditores::DataSet() const { return enlace_->DataSet(); }

void TEnlaceEditores::Edicion(QLineEdit* editor, const QString& campo) {
    // The connections here and in the other binding methods capture the widget, not its entry: a
    // later push_back can move the entries, so Escribir looks the entry up again.
    editores_.push_back({editor, campo, {}, {}});
    // A date typed halfway is no date: a date field takes the text when the
    // editor is left (and before a post), the others as it is typed.
    const auto deFecha = [this, editor] {
        const TField* f = CampoDe(editor);
        return f && (f->DataType() == ftDate || f->DataType() == ftDateTime);
    };
    // textEdited fires only for the user's typing, not for the setText in Mostrar.
    connect(editor, &QLineEdit::textEdited, this, [this, editor, deFecha] {
        if (!deFecha())
            Escribir(editor);
    });
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, deFecha] {
        if (deFecha())
            Escribir(editor);
    });
    Mostrar(editores_.back());
}

void TEnlaceEditores::Casilla(QCheckBox* casilla, const QString& campo, const QString& si, const QString& no) {
    editores_.push_back({casilla, campo, si, no});
    // clicked, unlike toggled, is not emitted by setChecked, so showing a row writes nothing back.
    connect(casilla, &QCheckBox::clicked, this, [this, casilla] { Escribir(casilla); });
    Mostrar(editores_.back());
}

void TEnlaceEditores::Hora(QTimeEdit* editor, const QString& campo, bool vacio) {
    // A blank rather than an empty string, since Qt takes an empty special value text as none;
    // TecleoHora also knows an empty field by it.
    if (vacio)
        editor->setSpecialValueText(QStringLiteral(" "));
    editores_.push_back({editor, campo, {}, {}, vacio});
    editor->installEventFilter(new TecleoHora(editor));
    // timeChanged also fires when Mostrar sets the time, so Escribir compares with the field
    // before it writes.
    connect(editor, &QTimeEdit::timeChanged, this, [this, editor] { Escribir(editor); });
    Mostrar(editores_.back());
}

void TEnlaceEditores::Fecha(QDateEdit* editor, const QString& campo) {
    editor->setSpecialValueText(QStringLiteral(" "));
    editores_.push_back({editor, campo, {}, {}});
    connect(editor, &QDateEdit::dateChanged, this, [this, editor] { Escribir(editor); });
    Mostrar(editores_.back());
}

void TEnlaceEditores::Memo(QPlainTextEdit* editor, const QString& campo) {
    editores_.push_back({editor, campo, {}, {}});
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { Escribir(editor); });
    Mostrar(editores_.back());
}

TEnlaceEditores::Editor* TEnlaceEditores::Buscar(const QWidget* w) {
    for (Editor& e : editores_)
        if (e.widget == w)
            return &e;
    return nullptr;
}

TField* TEnlaceEditores::CampoDe(const QWidget* editor) const {
    for (const Editor& e : editores_)
        if (e.widget == editor)
            return DataSet() ? DataSet()->FindField(e.campo) : nullptr;
    return nullptr;
}

void TEnlaceEditores::Escribir(QWidget* editor) {
    if (Editor* e = Buscar(editor))
        Escribir(*e);
}

bool TEnlaceEditores::Editando() const {
    const TDataSet* ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

void TEnlaceEditores::Escribir(Editor& e) {
    TField* f = DataSet() ? DataSet()->FindField(e.campo) : nullptr;
    // One mark serves all editors: a field write may redraw other editors, and the change signals
    // they then emit are dropped here instead of writing back.
    if (!e.widget || !f || !Editando() || escribiendo_)
        return;
    escribiendo_ = &e;
    try {
        if (auto* edicion = qobject_cast<QLineEdit*>(e.widget.data())) {
            // Unchanged text is not written, so the pass before a post leaves untouched fields
            // alone.
            if (edicion->text() != f->Text()) {
                if (edicion->text().isEmpty())
                    f->Clear();
                else
                    f->SetText(edicion->text());
            }
        } else if (auto* casilla = qobject_cast<QCheckBox*>(e.widget.data())) {
            f->SetAsString(casilla->isChecked() ? e.si : e.no);
        } else if (auto* hora = qobject_cast<QTimeEdit*>(e.widget.data())) {
            // A time is stored on this fixed day, so 09:30 becomes 1899-12-30 09:30; Mostrar reads
            // back only the time part.
            const QDateTime valor(QDate(1899, 12, 30), hora->time());
            if (e.vacio && hora->time() == hora->minimumTime()) {
                if (!f->IsNull())
                    f->Clear();
            } else if (f->IsNull() || f->AsDateTime() != valor) {
                f->SetAsDateTime(valor);
            }
        } else if (auto* fecha = qobject_cast<QDateEdit*>(e.widget.data())) {
            if (fecha->date() == fecha->minimumDate())
                f->Clear();
            else if (f->IsNull() || f->AsDate() != fecha->date())
                f->SetValue(fecha->date());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(e.widget.data())) {
            if (memo->toPlainText() != f->AsString())
                f->SetAsString(memo->toPlainText());
        }
        escribiendo_ = nullptr;
    } catch (const plataforma::Error& error) {
        // Cleared before the field is shown again and the message opens, so that events handled
        // meanwhile can write and redraw as usual.
        escribiendo_ = nullptr;
        Mostrar(e);
        MensajeDlg(error.Mensaje(), {}, mtError, mbOK);
    }
}

void TEnlaceEditores::Mostrar() {
    // The editor being written keeps its text as typed; redrawing it could change the text and
    // move the cursor under the user's hands.
    for (Editor& e : editores_)
        if (&e != escribiendo_)
            Mostrar(e);
}

void TEnlaceEditores::Mostrar(Editor& e) {
    const TDataSet* ds = DataSet();
    const TField* f = ds ? ds->FindField(e.campo) : nullptr;
    // Without an open data set, a current row and a known field, editors show their empty state.
    const bool hay = f && ds->Active() && ds->FilaActual() >= 0;
    // The widget pointer turns null when the widget is destroyed; every cast then gives null and
    // the entry is passed over.
    if (auto* edicion = qobject_cast<QLineEdit*>(e.widget.data())) {
        const QString texto = hay ? f->Text() : QString();
        // Set only when different, because setText moves the cursor to the end and drops the
        // selection.
        if (edicion->text() != texto)
            edicion->setText(texto);
    } else if (auto* casilla = qobject_cast<QCheckBox*>(e.widget.data())) {
        // Trailing blanks of a fixed-width text do not count: "S " checks a box whose yes value is
        // "S". Any other value, null included, leaves it unchecked unless the yes value is itself
        // empty.
        casilla->setChecked(hay && f->AsString().trimmed() == e.si);
    } else if (auto* hora = qobject_cast<QTimeEdit*>(e.widget.data())) {
        const QTime vacia = e.vacio ? hora->minimumTime() : QTime(0, 0);
        const QTime valor = hay && !f->IsNull() ? f->AsDateTime().time() : vacia;
        if (hora->time() != valor)
            hora->setTime(valor);
    } else if (auto* fecha = qobject_cast<QDateEdit*>(e.widget.data())) {
        const QDate valor = hay && !f->IsNull() ? f->AsDate() : fecha->minimumDate();
        if (fecha->date() != valor)
            fecha->setDate(valor);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(e.widget.data())) {
        const QString texto = hay ? f->AsString() : QString();
        // setPlainText clears the undo history and resets the cursor, so equal text is left alone.
        if (memo->toPlainText() != texto)
            memo->setPlainText(texto);
    }
}

}  // namespace datos
