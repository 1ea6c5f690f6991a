/*
 * Holds the state of a four-operation calculator and changes it key by key. Digits and the point
 * build the text entrada_; while that is empty the number in force is mostrado_, the last result.
 * Operators work strictly from left to right through acumulado_ and pendiente_, so 2 + 3 × 4 =
 * gives 20. After an error the operations do nothing, while a digit, a point or a deleting key
 * starts afresh.
 */
#include "tools/quorvicalc/Calculadora.h"

#include "common/Formatos.h"

#include <cmath>

namespace plataforma {

namespace {

// Thousands separators in the integer part of a number being typed.
QString Agrupar(const QString& entrada) {
    const bool negativo = entrada.startsWith(u'-');
    const QString sinSigno = negativo ? entrada.mid(1) : entrada;
    const qsizetype punto = sinSigno.indexOf(u'.');
    QString entero = punto < 0 ? sinSigno : sinSigno.left(punto);
    // Works from the right, so positions still to come are not shifted: 1234567 gets commas at 4
    // and then 1. The test i > 0 keeps 123 from becoming ,123.
    for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
        entero.insert(i, u',');
    return (negativo ? QStringLiteral("-") : QString()) + entero + (punto < 0 ? QString() : sinSigno.mid(punto));
}

}  // namespace

QString Calculadora::Texto(double valor) {
    // Ten decimals hide the binary noise of sums such as 0.1 + 0.2.
    return std::fabs(valor) < 1e15 ? FormatFloat(QStringLiteral("#,##0.##########"), valor) : FloatToStr(valor);
}

QString Calculadora::Simbolo(Operacion op) {
    switch (op) {
    case Operacion::Suma: return QStringLiteral("+");
    case Operacion::Resta: return QStringLiteral("−");
    case Operacion::Producto: return QStringLiteral("×");
    case Operacion::Division: return QStringLiteral("÷");
    case Operacion::Ninguna: break;
    }
    return {};
}

double Calculadora::Valor() const { return entrada_.isEmpty() ? mostrado_ : entrada_.toDouble(); }

QString Calculadora::Pantalla() const {
    if (HayError())
        return error_;
    return entrada_.isEmpty() ? Texto(mostrado_) : Agrupar(entrada_);
}

void Calculadora::Digito(int digito) {
    if (HayError())
        BorrarTodo();
    if (digito < 0 || digito > 9)
        return;
    QString cifras = entrada_;
    cifras.remove(u'-').remove(u'.');
    if (cifras.size() >= kDigitosMaximos)
        return;
    if (entrada_ == QLatin1String("0") || entrada_ == QLatin1String("-0"))
        entrada_.chop(1);
    entrada_ += QChar(u'0' + digito);
}

void Calculadora::Punto() {
    if (HayError())
        BorrarTodo();
    if (entrada_.isEmpty())
        entrada_ = QStringLiteral("0");
    if (!entrada_.contains(u'.'))
        entrada_ += u'.';
}

double Calculadora::Aplicar(double a, Operacion op, double b) {
    switch (op) {
    case Operacion::Suma: return a + b;
    case Operacion::Resta: return a - b;
    case Operacion::Producto: return a * b;
    case Operacion::Division:
        if (b == 0) {
            error_ = QStringLiteral("No se puede dividir entre cero");
            return 0;
        }
        return a / b;
    case Operacion::Ninguna: break;
    }
    // With no operator pending the operand itself is the result, which is how the first number of
    // a chain reaches acumulado_.
    return b;
}

void Calculadora::Resultado(double valor) {
    // Emptying the entry makes mostrado_ the number in force and lets the next digit start a new
    // one. An error already set by Aplicar is kept.
    entrada_.clear();
    if (!HayError() && !std::isfinite(valor))
        error_ = QStringLiteral("Desbordamiento");
    mostrado_ = HayError() ? 0 : valor;
}

void Calculadora::Operar(Operacion op) {
    if (HayError())
        return;
    // With an operator waiting and entrada_ empty, the new operator replaces the old one and
    // nothing is computed: 5 + × 3 = gives 15.
    if (entrada_.isEmpty() && pendiente_ != Operacion::Ninguna) {
        pendiente_ = op;
        operacion_ = Texto(acumulado_) + u' ' + Simbolo(op);
        return;
    }
    const double valor = Aplicar(acumulado_, pendiente_, Valor());
    Resultado(valor);
    if (HayError())
        return;
    acumulado_ = mostrado_;
    pendiente_ = op;
    operacion_ = Texto(acumulado_) + u' ' + Simbolo(op);
}

void Calculadora::Igual() {
    if (HayError())
        return;
    if (pendiente_ != Operacion::Ninguna) {
        // Operand and operator are remembered so that a further = repeats them: 5 + 3 = gives 8,
        // the next = gives 11. Valor() is read first because Resultado empties the entry.
        ultimoOperando_ = Valor();
        ultima_ = pendiente_;
        pendiente_ = Operacion::Ninguna;
        operacion_ = Texto(acumulado_) + u' ' + Simbolo(ultima_) + u' ' + Texto(ultimoOperando_) + QStringLiteral(" =");
        Resultado(Aplicar(acumulado_, ultima_, ultimoOperando_));
    } else if (ultima_ != Operacion::Ninguna) {
        const double a = Valor();
        operacion_ = Texto(a) + u' ' + Simbolo(ultima_) + u' ' + Texto(ultimoOperando_) + QStringLiteral(" =");
        Resultado(Aplicar(a, ultima_, ultimoOperando_));
    } else {
        Resultado(Valor());
    }
    acumulado_ = 0;
}

void Calculadora::Porcentaje() {
    if (HayError())
        return;
    const double b = Valor();
    double valor = b / 100;
    // After + or - the percentage is taken of the accumulated number: 200 + 10 % shows 20, and =
    // gives 220. After × or ÷ it is a plain hundredth, and with nothing pending the result is 0.
    if (pendiente_ == Operacion::Suma || pendiente_ == Operacion::Resta)
        valor = acumulado_ * b / 100;
    else if (pendiente_ == Operacion::Ninguna)
        valor = 0;
    Resultado(valor);
}

void Calculadora::CambiarSigno() {
    if (HayError())
        return;
    if (entrada_.isEmpty())
        mostrado_ = -mostrado_;
    else
        entrada_ = entrada_.startsWith(u'-') ? entrada_.mid(1) : u'-' + entrada_;
}

void Calculadora::Retroceso() {
    if (HayError()) {
        BorrarTodo();
        return;
    }
    if (entrada_.isEmpty())
        return;
    entrada_.chop(1);
    // An empty entry would bring mostrado_ back on the display, so the last deletion leaves "0".
    if (entrada_.isEmpty() || entrada_ == QLatin1String("-"))
        entrada_ = QStringLiteral("0");
}

void Calculadora::BorrarEntrada() {
    if (HayError()) {
        BorrarTodo();
        return;
    }
    entrada_ = QStringLiteral("0");
}

void Calculadora::BorrarTodo() { *this = Calculadora(); }

bool Calculadora::Pegar(const QString& texto) {
    QString limpio = texto.trimmed();
    // "1,234.50" carries thousands; "1234,5" a decimal comma.
    if (limpio.contains(u'.'))
        limpio.remove(u',');
    else
        limpio.replace(u',', u'.');
    bool ok = false;
    const double valor = limpio.toDouble(&ok);
    // Rejected text leaves the state as it was, an error on the display included.
    if (!ok || !std::isfinite(valor))
        return false;
    if (HayError())
        BorrarTodo();
    entrada_.clear();
    mostrado_ = valor;
    return true;
}

// False tells the caller that the key means nothing here; a known key returns true even if it had
// no effect.
bool Calculadora::Tecla(QChar c) {
    if (c >= u'0' && c <= u'9')
        Digito(c.unicode() - u'0');
    else if (c == u'.' || c == u',')
        Punto();
    else if (c == u'+')
        Operar(Operacion::Suma);
    else if (c == u'-')
        Operar(Operacion::Resta);
    else if (c == u'*' || c == u'x' || c == u'X')
        Operar(Operacion::Producto);
    else if (c == u'/')
        Operar(Operacion::Division);
    else if (c == u'=' || c == u'\r')
        Igual();
    else if (c == u'%')
        Porcentaje();
    else
        return false;
    return true;
}

}  // namespace plataforma
