/*
 * Keeps an amount in two forms: valor_, the rounded amount last set or left, and the text, which
 * counts while the edit has focus. Gaining focus puts the plain number in the text, losing it
 * reads the text back into valor_ and shows the masked form.
 */
#include "common/EdicionNumerica.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"

#include <QKeyEvent>

namespace datos {

TEdicionNumerica::TEdicionNumerica(QWidget* padre) : QLineEdit(padre) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mostrar();
}

void TEdicionNumerica::SetDecimales(int v) {
    decimales_ = std::clamp(v, 0, Moneda::Decimales);
    Mostrar();
}

void TEdicionNumerica::SetMascara(const QString& m) {
    mascara_ = m;
    Mostrar();
}

Moneda TEdicionNumerica::Leer(const QString& texto) const {
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == u"-")
        return {};
    try {
        return Moneda(t);
    } catch (const std::exception&) {
        // Text that does not parse counts as the last amount kept, so a half-typed number never
        // raises.
        return valor_;
    }
}

Moneda TEdicionNumerica::Valor() const { return hasFocus() ? Leer(text()) : valor_; }

void TEdicionNumerica::SetValor(Moneda valor) {
    valor_ = valor.Redondear(decimales_);
    vacio_ = false;
    Mostrar();
}

bool TEdicionNumerica::Vacio() const { return hasFocus() ? text().trimmed().isEmpty() : vacio_; }

void TEdicionNumerica::Vaciar() {
    valor_ = Moneda();
    vacio_ = permitirVacio_;
    Mostrar();
}

QString TEdicionNumerica::TextoPlano() const {
    if (vacio_)
        return {};
    if (valor_ == Moneda())
        return QStringLiteral("0");
    return valor_.ATexto();
}

void TEdicionNumerica::Mostrar() {
    setText(hasFocus() || vacio_ ? TextoPlano() : FormatFloat(mascara_, valor_.ADouble()));
}

void TEdicionNumerica::keyPressEvent(QKeyEvent* e) {
    const QString texto = e->text();
    if (texto.isEmpty() || (!texto[0].isPrint() && texto[0] != QChar(8) && texto[0] != QChar(13))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Both Enter keys reach the validator as character 13, whatever text the event carries.
    QChar tecla = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QChar(13) : texto[0];
    const qint16 inicio = qint16(hasSelectedText() ? selectionStart() : cursorPosition());
    const qint16 largo = qint16(selectedText().size());
    const QString antes = ValidarTeclaNumerica(text(), tecla, inicio, largo, qint16(enteros_), qint16(decimales_));
    // A null key back from the validator means it was refused: the event ends here and the text
    // stays.
    if (tecla.isNull()) {
        e->accept();
        return;
    }
    if (antes != text())
        setText(antes);
    QLineEdit::keyPressEvent(e);
}

void TEdicionNumerica::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    setText(TextoPlano());
    selectAll();
}

void TEdicionNumerica::focusOutEvent(QFocusEvent* e) {
    // The text is read before Mostrar replaces it with the masked form, which need not parse as a
    // number.
    valor_ = Leer(text()).Redondear(decimales_);
    vacio_ = permitirVacio_ && text().trimmed().isEmpty();
    QLineEdit::focusOutEvent(e);
    Mostrar();
}

}  // namespace datos
