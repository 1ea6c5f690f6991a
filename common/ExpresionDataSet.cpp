/*
 * Compiles filter and aggregate expressions over the rows of a dataset into a tree and evaluates
 * them with SQL-like null logic. Expresion::Compilar runs an Analizador, which pulls tokens from a
 * Lector and builds typed Nodo objects; a text it cannot parse ends in an ErrorDatos. A filter is
 * then tested row by row through Cumple. An aggregate expression takes more steps:
 * EvaluarArgumento gives what one SUM, COUNT, MIN, MAX or AVG takes from a row, an Acumulador
 * gathers such values, and EvaluarAgregados computes the whole expression from the results. Valor
 * carries the data between these steps.
 */
#include "common/ExpresionDataSet.h"

#include "common/Formatos.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace datos::detalle {

namespace {

constexpr long double kEscalaReal = 1e9L;
constexpr long double kLimiteReal = 1e20L;  // beyond it doubles are summed approximately

// Builds the error but does not throw it; the callers write the throw, so the compiler sees that
// their path ends there. The texto passed in is the whole expression, not the piece that failed.
ErrorDatos Invalida(const QString& texto, const QString& motivo) {
    return ErrorDatos(ErrorDatos::Tipo::ExpresionNoValida,
                      QStringLiteral("La expresión \"%1\" no es válida: %2.").arg(texto, motivo));
}

// Used before texts are compared, so that the padding of fixed-length fields does not count: "AB
// " equals "AB". Leading blanks and other white space stay.
QString SinBlancosFinales(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Tries the formats in order and takes the first that fits, with the day before the month in the
// slashed ones: "03/04/2024" is 3 April. A text without a time gives the start of that day, so
// comparing a 10:30 value for equality with a bare date fails. If nothing fits, the result is an
// invalid QDateTime, which Comparar turns into an unknown result.
QDateTime LeerFechaHora(const QString& texto) {
    const QString t = texto.trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                          "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy", "yyyy/MM/dd"}) {
        const QString formato = QString::fromLatin1(f);
        const QDateTime d =
            formato.contains(u'H') ? QDateTime::fromString(t, formato) : QDate::fromString(t, formato).startOfDay();
        if (d.isValid())
            return d;
    }
    return {};
}

}  // namespace

// ---- Values ---------------------------------------------------------------------

Valor Valor::DeLogico(bool v) {
    Valor r;
    r.tipo = Tipo::Logico;
    r.logico = v;
    return r;
}
Valor Valor::DeEntero(qint64 v) {
    Valor r;
    r.tipo = Tipo::Entero;
    r.entero = v;
    return r;
}
// Takes the amount already multiplied by Moneda::Escala. It shares the field entero with whole
// numbers, so code that reads entero has to look at tipo to know the unit.
Valor Valor::DeMoneda(qint64 escalado) {
    Valor r;
    r.tipo = Tipo::Moneda;
    r.entero = escalado;
    return r;
}
Valor Valor::DeReal(double v) {
    Valor r;
    r.tipo = Tipo::Real;
    r.real = v;
    return r;
}
Valor Valor::DeTexto(const QString& v) {
    Valor r;
    r.tipo = Tipo::Texto;
    r.texto = v;
    return r;
}
// An invalid date becomes null here, so a Valor of type Fecha made this way holds a valid date.
Valor Valor::DeFecha(const QDateTime& v) {
    Valor r;
    r.tipo = v.isValid() ? Tipo::Fecha : Tipo::Nulo;
    r.fecha = v;
    return r;
}

// Turns a raw field value into a Valor according to the declared field type, not the type inside
// the QVariant. A null value loses its field type and becomes a plain null. The types chosen must
// agree with TipoDeCampo, on which the parser bases its checks.
Valor Valor::DeCampo(TFieldType tipo, const QVariant& v) {
    if (v.isNull())
        return {};
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return DeEntero(v.toLongLong());
    case ftFloat: return DeReal(v.toDouble());
    case ftCurrency: return DeMoneda(v.value<Moneda>().Escalado());
    case ftString:
    case ftFixedChar:
    case ftMemo: return DeTexto(v.toString());
    // Latin-1 maps each byte to one character, so bytes of any value come through as text.
    case ftBlob: return DeTexto(QString::fromLatin1(v.toByteArray()));
    case ftDate: return DeFecha(v.toDate().startOfDay());
    case ftDateTime: return DeFecha(v.toDateTime());
    case ftBoolean: return DeLogico(v.toBool());
    case ftUnknown: break;
    }
    return {};
}

// Texts, dates and nulls give 0, which cannot be told from a real zero, so callers that care test
// EsNumero or EsNulo first. Whole numbers beyond 2^53 can lose their last digits in the double.
double Valor::AReal() const {
    switch (tipo) {
    case Tipo::Entero: return double(entero);
    case Tipo::Moneda: return Moneda::DesdeEscalado(entero).ADouble();
    case Tipo::Real: return real;
    case Tipo::Logico: return logico ? 1 : 0;
    default: return 0;
    }
}

// This is the form in which values are joined to texts, matched by LIKE and passed to UPPER, LOWER
// and TRIM. A null gives an empty text, so those callers test for null beforehand.
QString Valor::ATexto() const {
    switch (tipo) {
    case Tipo::Nulo: return {};
    case Tipo::Logico: return logico ? QStringLiteral("True") : QStringLiteral("False");
    case Tipo::Entero: return QString::number(entero);
    case Tipo::Moneda: return Moneda::DesdeEscalado(entero).ATexto();
    case Tipo::Real: return FloatToStr(real);
    case Tipo::Texto: return texto;
    case Tipo::Fecha: return fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

QVariant Valor::AVariant() const {
    switch (tipo) {
    case Tipo::Nulo: return {};
    case Tipo::Logico: return logico;
    case Tipo::Entero: return qlonglong(entero);
    case Tipo::Moneda: return Moneda::DesdeEscalado(entero).AVariant();
    case Tipo::Real: return real;
    case Tipo::Texto: return texto;
    case Tipo::Fecha: return fecha;
    }
    return {};
}

// ---- Tree -----------------------------------------------------------------------

enum class Op : quint8 {
    Constante,
    Campo,
    Agregado,
    Y,
    O,
    No,
    Igual,
    Distinto,
    Menor,
    MenorIgual,
    Mayor,
    MayorIgual,
    EsNulo,
    Como,
    En,
    Suma,
    Resta,
    Producto,
    Cociente,
    Negativo,
    Mayusculas,
    Minusculas,
    Recortar,
};

// One operation of the tree, owning its operands through hijos. Binary operations have two
// children, and the unary ones, EsNulo included, have one. En has the tested value first and the
// list after it. An Agregado has its argument as its only child, or no child for COUNT(*).
struct Nodo {
    Op op = Op::Constante;
    // The type worked out while parsing, used to reject wrong operands early. The value found at
    // run time can still be null, or Real when whole-number arithmetic overflows.
    Valor::Tipo tipo = Valor::Tipo::Nulo;
    Valor constante;
    InfoCampo campo;
    // Position in the expression's agregados_, and so also in the results given to
    // EvaluarAgregados.
    size_t agregado = 0;
    bool negado = false;  // NOT LIKE, NOT IN, IS NOT NULL
    std::vector<std::unique_ptr<Nodo>> hijos;
};

namespace {

// ---- Tokens ---------------------------------------------------------------------

struct Token {
    // Fin is the default, so a token left untouched at the end of the text already means the end.
    enum class Clase { Fin, Nombre, Numero, Texto, Simbolo } clase = Clase::Fin;
    // The content without its quotes or brackets, with doubled quotes already reduced to one.
    QString texto;
    bool entre = false;  // a name written in brackets
};

// Splits the text into tokens and keeps one of them current. The parser decides by looking at
// Actual and calls Avanzar once it has accepted the token; there is no way back.
class Lector {
public:
    explicit Lector(const QString& t) : t_(t) { Avanzar(); }
    const Token& Actual() const { return actual_; }
    // Overwrites the current token, so a caller that still needs the old one must have copied it.
    void Avanzar() { actual_ = Leer(); }

private:
    Token Leer() {
        while (pos_ < t_.size() && t_[pos_].isSpace())
            ++pos_;
        Token k;
        if (pos_ >= t_.size())
            return k;
        const QChar c = t_[pos_];
        // Either quote character opens a text, and only the same one closes it. Doubled, it stands
        // for itself: 'it''s' reads as it's, while "it's" needs no doubling.
        if (c == u'\'' || c == u'"') {
            k.clase = Token::Clase::Texto;
            ++pos_;
            while (true) {
                if (pos_ >= t_.size())
                    throw Invalida(t_, QStringLiteral("falta cerrar un texto"));
                if (t_[pos_] == c) {
                    if (pos_ + 1 < t_.size() && t_[pos_ + 1] == c) {
                        k.texto += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                k.texto += t_[pos_++];
            }
            return k;
        }
        // Brackets allow names with blanks or signs in them, and names equal to reserved words.
        // The name ends at the first closing bracket, so it cannot contain one.
        if (c == u'[') {
            const qsizetype fin = t_.indexOf(u']', pos_);
            if (fin < 0)
                throw Invalida(t_, QStringLiteral("falta cerrar un nombre de campo"));
            k.clase = Token::Clase::Nombre;
            k.entre = true;
            k.texto = t_.mid(pos_ + 1, fin - pos_ - 1).trimmed();
            pos_ = fin + 1;
            return k;
        }
        // Collects digits and points without checking their number. Something like 1.2.3 becomes
        // one token here and is refused in Primaria, where the conversion to a double fails.
        if (c.isDigit() || (c == u'.' && pos_ + 1 < t_.size() && t_[pos_ + 1].isDigit())) {
            k.clase = Token::Clase::Numero;
            while (pos_ < t_.size() && (t_[pos_].isDigit() || t_[pos_] == u'.'))
                k.texto += t_[pos_++];
            if (pos_ < t_.size() && (t_[pos_] == u'e' || t_[pos_] == u'E')) {
                // Looks ahead with p and moves pos_ only if a digit follows, so 2e-3 is one
                // number, whereas in 12e the number ends at 12 and the e starts a name.
                qsizetype p = pos_ + 1;
                if (p < t_.size() && (t_[p] == u'+' || t_[p] == u'-'))
                    ++p;
                if (p < t_.size() && t_[p].isDigit()) {
                    k.texto += t_.mid(pos_, p - pos_);
                    pos_ = p;
                    while (pos_ < t_.size() && t_[pos_].isDigit())
                        k.texto += t_[pos_++];
                }
            }
            return k;
        }
        if (c.isLetter() || c == u'_') {
            k.clase = Token::Clase::Nombre;
            while (pos_ < t_.size() && (t_[pos_].isLetterOrNumber() || t_[pos_] == u'_' || t_[pos_] == u'$'))
                k.texto += t_[pos_++];
            return k;
        }
        k.clase = Token::Clase::Simbolo;
        // The two-character symbols must be tried first; otherwise <= would be read as < followed
        // by =. A lone ! or | matches neither list and is an error.
        for (const char* dos : {"<>", "<=", ">=", "!=", "||"})
            if (t_.mid(pos_, 2) == QLatin1String(dos)) {
                k.texto = QString::fromLatin1(dos);
                pos_ += 2;
                return k;
            }
        if (QStringLiteral("=<>()+-*/,").contains(c)) {
            k.texto = c;
            ++pos_;
            return k;
        }
        throw Invalida(t_, QStringLiteral("el carácter '%1' sobra").arg(c));
    }

    // A reference, not a copy: the text must outlive the lector.
    const QString& t_;
    qsizetype pos_ = 0;
    Token actual_;
};

// Reserved words are recognised in upper or lower case, but not when bracketed: [Null] is a field
// name, Null is the constant.
bool EsPalabra(const Token& k, const char* palabra) {
    return k.clase == Token::Clase::Nombre && !k.entre &&
           k.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}
// The check of clase keeps a quoted text such as '(' from being taken for the symbol.
bool EsSimbolo(const Token& k, const char* s) {
    return k.clase == Token::Clase::Simbolo && k.texto == QLatin1String(s);
}

Valor::Tipo TipoDeCampo(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return Valor::Tipo::Entero;
    case ftFloat: return Valor::Tipo::Real;
    case ftCurrency: return Valor::Tipo::Moneda;
    case ftDate:
    case ftDateTime: return Valor::Tipo::Fecha;
    case ftBoolean: return Valor::Tipo::Logico;
    default: return Valor::Tipo::Texto;
    }
}

// Null counts as numeric, so that NULL + 1 passes the parser; Aritmetica then yields null for it.
bool TipoNumerico(Valor::Tipo t) {
    return t == Valor::Tipo::Entero || t == Valor::Tipo::Moneda || t == Valor::Tipo::Real || t == Valor::Tipo::Nulo;
}

// ---- Parser -----------------------------------------------------------------------

class Analizador {
public:
    Analizador(const QString& texto, const ResolverCampo& campos, bool conAgregados,
               std::vector<Expresion::Agregado>& agregados)
        : texto_(texto),
          lector_(texto),
          campos_(campos),
          conAgregados_(conAgregados),
          agregados_(agregados) {}

    // The whole text has to be used up. Without this check, a leftover such as the second
    // comparison of a < b < c would be dropped silently.
    std::unique_ptr<Nodo> Todo() {
        auto n = O();
        if (lector_.Actual().clase != Token::Clase::Fin)
            throw Invalida(texto_, QStringLiteral("sobra \"%1\"").arg(lector_.Actual().texto));
        return n;
    }

private:
    static std::unique_ptr<Nodo> Nuevo(Op op, Valor::Tipo tipo) {
        auto n = std::make_unique<Nodo>();
        n->op = op;
        n->tipo = tipo;
        return n;
    }
    static std::unique_ptr<Nodo> Binario(Op op, Valor::Tipo tipo, std::unique_ptr<Nodo> a, std::unique_ptr<Nodo> b) {
        auto n = Nuevo(op, tipo);
        n->hijos.push_back(std::move(a));
        n->hijos.push_back(std::move(b));
        return n;
    }
    void Esperar(const char* simbolo) {
        if (!EsSimbolo(lector_.Actual(), simbolo))
            throw Invalida(texto_, QStringLiteral("se esperaba \"%1\"").arg(QLatin1String(simbolo)));
        lector_.Avanzar();
    }

    // The parser goes down one method per level of precedence: O, Y, No, Predicado, Aditiva,
    // Multiplicativa, Unaria, Primaria. What is handled deeper binds tighter, so a = 1 OR b = 2
    // AND c = 3 groups the AND first. The loop makes chains group from the left.
    std::unique_ptr<Nodo> O() {
        auto a = Y();
        while (EsPalabra(lector_.Actual(), "OR")) {
            lector_.Avanzar();
            a = Binario(Op::O, Valor::Tipo::Logico, std::move(a), Y());
        }
        return a;
    }
    std::unique_ptr<Nodo> Y() {
        auto a = No();
        while (EsPalabra(lector_.Actual(), "AND")) {
            lector_.Avanzar();
            a = Binario(Op::Y, Valor::Tipo::Logico, std::move(a), No());
        }
        return a;
    }
    // NOT stands below the comparisons in precedence, so NOT a = 1 negates the whole comparison.
    // It calls itself to accept NOT NOT a.
    std::unique_ptr<Nodo> No() {
        if (EsPalabra(lector_.Actual(), "NOT")) {
            lector_.Avanzar();
            auto n = Nuevo(Op::No, Valor::Tipo::Logico);
            n->hijos.push_back(No());
            return n;
        }
        return Predicado();
    }
    // Takes at most one comparison, IS, LIKE or IN after the first operand, which is why
    // comparisons do not chain. With none of them the operand is returned as it is, so a plain
    // logical field can serve as a condition.
    std::unique_ptr<Nodo> Predicado() {
        auto a = Aditiva();
        const Token k = lector_.Actual();
        static const std::pair<const char*, Op> comparaciones[] = {
            {"=", Op::Igual},       {"<>", Op::Distinto}, {"!=", Op::Distinto},   {"<", Op::Menor},
            {"<=", Op::MenorIgual}, {">", Op::Mayor},     {">=", Op::MayorIgual},
        };
        for (const auto& [s, op] : comparaciones)
            if (EsSimbolo(k, s)) {
                lector_.Avanzar();
                return Binario(op, Valor::Tipo::Logico, std::move(a), Aditiva());
            }
        if (EsPalabra(k, "IS")) {
            lector_.Avanzar();
            auto n = Nuevo(Op::EsNulo, Valor::Tipo::Logico);
            if (EsPalabra(lector_.Actual(), "NOT")) {
                n->negado = true;
                lector_.Avanzar();
            }
            if (!EsPalabra(lector_.Actual(), "NULL"))
                throw Invalida(texto_, QStringLiteral("se esperaba NULL después de IS"));
            lector_.Avanzar();
            n->hijos.push_back(std::move(a));
            return n;
        }
        // Here NOT comes after the operand, as in a NOT IN (1, 2). It is recorded in the node's
        // negado instead of in a separate No node, and has to be followed by LIKE or IN.
        bool negado = false;
        if (EsPalabra(k, "NOT")) {
            negado = true;
            lector_.Avanzar();
        }
        if (EsPalabra(lector_.Actual(), "LIKE")) {
            lector_.Avanzar();
            auto n = Binario(Op::Como, Valor::Tipo::Logico, std::move(a), Aditiva());
            n->negado = negado;
            return n;
        }
        if (EsPalabra(lector_.Actual(), "IN")) {
            lector_.Avanzar();
            Esperar("(");
            auto n = Nuevo(Op::En, Valor::Tipo::Logico);
            n->negado = negado;
            n->hijos.push_back(std::move(a));
            // At least one element is required, so an empty list IN () is an error.
            n->hijos.push_back(Aditiva());
            while (EsSimbolo(lector_.Actual(), ",")) {
                lector_.Avanzar();
                n->hijos.push_back(Aditiva());
            }
            Esperar(")");
            return n;
        }
        if (negado)
            throw Invalida(texto_, QStringLiteral("se esperaba LIKE o IN después de NOT"));
        return a;
    }
    // Amounts stay amounts through Moneda's arithmetic: added to amounts or
    // whole numbers, multiplied by any number, divided by any number.
    static Valor::Tipo TipoAritmetico(Op op, Valor::Tipo a, Valor::Tipo b) {
        using T = Valor::Tipo;
        // Decides the type before any value is known, along the lines that Aritmetica follows with
        // the actual values; a change to one of them has to be made in the other too. A text on
        // either side turns + into joining: 'A' + 5 gives A5.
        if (op == Op::Suma && (a == T::Texto || b == T::Texto))
            return T::Texto;
        const bool moneda = a == T::Moneda || b == T::Moneda;
        switch (op) {
        case Op::Producto: return moneda ? T::Moneda : (a == T::Real || b == T::Real ? T::Real : T::Entero);
        // Only a dividend that is an amount keeps the quotient an amount. Two whole numbers give a
        // Real, so 7 / 2 is 3.5 and not 3.
        case Op::Cociente: return a == T::Moneda ? T::Moneda : T::Real;
        default:
            if (a == T::Real || b == T::Real)
                return T::Real;
            return moneda ? T::Moneda : T::Entero;
        }
    }
    std::unique_ptr<Nodo> Aditiva() {
        auto a = Multiplicativa();
        while (true) {
            const Token& k = lector_.Actual();
            Op op;
            if (EsSimbolo(k, "+"))
                op = Op::Suma;
            else if (EsSimbolo(k, "-"))
                op = Op::Resta;
            else if (EsSimbolo(k, "||"))
                op = Op::Suma;
            else
                return a;
            lector_.Avanzar();
            auto b = Multiplicativa();
            const Valor::Tipo t = EsSimbolo(k, "||") ? Valor::Tipo::Texto : TipoAritmetico(op, a->tipo, b->tipo);
            if (t != Valor::Tipo::Texto && (!TipoNumerico(a->tipo) || !TipoNumerico(b->tipo)))
                throw Invalida(texto_, QStringLiteral("solo se suman y restan números"));
            a = Binario(op, t, std::move(a), std::move(b));
        }
    }
    std::unique_ptr<Nodo> Multiplicativa() {
        auto a = Unaria();
        while (EsSimbolo(lector_.Actual(), "*") || EsSimbolo(lector_.Actual(), "/")) {
            const Op op = EsSimbolo(lector_.Actual(), "*") ? Op::Producto : Op::Cociente;
            lector_.Avanzar();
            auto b = Unaria();
            if (!TipoNumerico(a->tipo) || !TipoNumerico(b->tipo))
                throw Invalida(texto_, QStringLiteral("solo se multiplican y dividen números"));
            // Worked out in a statement of its own because the next one moves a and b away, after
            // which their tipo can no longer be read.
            const Valor::Tipo t = TipoAritmetico(op, a->tipo, b->tipo);
            a = Binario(op, t, std::move(a), std::move(b));
        }
        return a;
    }
    // Signs may be repeated, as in - -3. The sign is not part of the number token but a node
    // around its operand, which keeps the operand's type.
    std::unique_ptr<Nodo> Unaria() {
        if (EsSimbolo(lector_.Actual(), "-")) {
            lector_.Avanzar();
            auto h = Unaria();
            auto n = Nuevo(Op::Negativo, h->tipo);
            n->hijos.push_back(std::move(h));
            return n;
        }
        if (EsSimbolo(lector_.Actual(), "+")) {
            lector_.Avanzar();
            return Unaria();
        }
        return Primaria();
    }
    std::unique_ptr<Nodo> Primaria() {
        // A copy, because k.texto is still needed after Avanzar has replaced the current token.
        const Token k = lector_.Actual();
        switch (k.clase) {
        case Token::Clase::Fin: throw Invalida(texto_, QStringLiteral("termina antes de tiempo"));
        case Token::Clase::Numero: {
            lector_.Avanzar();
            auto n = Nuevo(Op::Constante, Valor::Tipo::Entero);
            bool ok = false;
            // Digits that fit a qint64 give an Entero; everything else goes through a double. So 5
            // is an Entero, while 5.0 and 99999999999999999999 are Real.
            const qint64 e = k.texto.toLongLong(&ok);
            if (ok) {
                n->constante = Valor::DeEntero(e);
            } else {
                const double d = k.texto.toDouble(&ok);
                if (!ok)
                    throw Invalida(texto_, QStringLiteral("el número %1 no se entiende").arg(k.texto));
                n->constante = Valor::DeReal(d);
                n->tipo = Valor::Tipo::Real;
            }
            return n;
        }
        case Token::Clase::Texto: {
            lector_.Avanzar();
            auto n = Nuevo(Op::Constante, Valor::Tipo::Texto);
            n->constante = Valor::DeTexto(k.texto);
            return n;
        }
        case Token::Clase::Simbolo: {
            if (EsSimbolo(k, "(")) {
                lector_.Avanzar();
                // Starts again at the lowest precedence, so a whole condition may stand in
                // parentheses.
                auto n = O();
                Esperar(")");
                return n;
            }
            throw Invalida(texto_, QStringLiteral("\"%1\" no va en ese lugar").arg(k.texto));
        }
        case Token::Clase::Nombre: break;
        }
        lector_.Avanzar();
        // Only unbracketed names can be NULL, TRUE, FALSE or a function. A name is a function only
        // when a parenthesis follows, so a field called Sum can still be used without brackets.
        if (!k.entre) {
            if (EsPalabra(k, "NULL"))
                return Nuevo(Op::Constante, Valor::Tipo::Nulo);
            if (EsPalabra(k, "TRUE") || EsPalabra(k, "FALSE")) {
                auto n = Nuevo(Op::Constante, Valor::Tipo::Logico);
                n->constante = Valor::DeLogico(EsPalabra(k, "TRUE"));
                return n;
            }
            if (EsSimbolo(lector_.Actual(), "("))
                return Funcion(k.texto);
        }
        const std::optional<InfoCampo> info = campos_(k.texto);
        if (!info)
            throw Invalida(texto_, QStringLiteral("no existe el campo %1").arg(k.texto));
        // An aggregate expression has no current row when its final value is computed, so a field
        // outside an aggregate function would have no value there.
        if (conAgregados_ && !dentroDeAgregado_)
            throw Invalida(texto_,
                           QStringLiteral("el campo %1 debe ir dentro de SUM, COUNT, MIN, MAX o AVG").arg(k.texto));
        auto n = Nuevo(Op::Campo, TipoDeCampo(info->tipo));
        n->campo = *info;
        return n;
    }
    // Reads the parentheses and what is in them; the name has already been consumed. Aggregates
    // are registered in agregados_ in the order in which they are completed, and the node
    // remembers its index. UPPER, LOWER and TRIM become ordinary nodes with one child.
    std::unique_ptr<Nodo> Funcion(const QString& nombre) {
        const QString f = nombre.toUpper();
        Esperar("(");
        static const std::pair<const char*, detalle::Funcion> agregadas[] = {
            {"SUM", detalle::Funcion::Suma},   {"COUNT", detalle::Funcion::Cuenta}, {"MIN", detalle::Funcion::Minimo},
            {"MAX", detalle::Funcion::Maximo}, {"AVG", detalle::Funcion::Promedio},
        };
        for (const auto& [n, fun] : agregadas) {
            if (f != QLatin1String(n))
                continue;
            if (!conAgregados_)
                throw Invalida(texto_, QStringLiteral("%1 solo va en un agregado").arg(f));
            if (dentroDeAgregado_)
                throw Invalida(texto_, QStringLiteral("un agregado no puede ir dentro de otro"));
            Expresion::Agregado ag;
            ag.funcion = fun;
            auto nodo = Nuevo(Op::Agregado, Valor::Tipo::Nulo);
            // COUNT(*) leaves ag.argumento unset, which EvaluarArgumento takes as a reason to
            // count the row whatever it holds.
            if (fun == detalle::Funcion::Cuenta && EsSimbolo(lector_.Actual(), "*")) {
                lector_.Avanzar();
            } else {
                // While set, Primaria accepts fields and a nested aggregate is refused. If O
                // throws, the flag stays set, but the error also ends this Analizador's work.
                dentroDeAgregado_ = true;
                nodo->hijos.push_back(O());
                dentroDeAgregado_ = false;
                ag.tipo = nodo->hijos[0]->tipo;
                // A plain pointer into the tree that nodo owns. Nodes are allocated one by one on
                // the heap, so it stays valid when the tree is built up further or the Expresion
                // is moved.
                ag.argumento = nodo->hijos[0].get();
                if ((fun == detalle::Funcion::Suma || fun == detalle::Funcion::Promedio) && !TipoNumerico(ag.tipo))
                    throw Invalida(texto_, QStringLiteral("%1 necesita números").arg(f));
            }
            Esperar(")");
            switch (fun) {
            case detalle::Funcion::Cuenta: nodo->tipo = Valor::Tipo::Entero; break;
            case detalle::Funcion::Promedio: nodo->tipo = Valor::Tipo::Real; break;
            default: nodo->tipo = ag.tipo; break;
            }
            // Must be read before the push_back, when the size is still the index of the new
            // entry.
            nodo->agregado = agregados_.size();
            agregados_.push_back(ag);
            return nodo;
        }
        Op op;
        if (f == u"UPPER")
            op = Op::Mayusculas;
        else if (f == u"LOWER")
            op = Op::Minusculas;
        else if (f == u"TRIM")
            op = Op::Recortar;
        else
            throw Invalida(texto_, QStringLiteral("no existe la función %1").arg(f));
        auto n = Nuevo(op, Valor::Tipo::Texto);
        n->hijos.push_back(O());
        Esperar(")");
        return n;
    }

    const QString& texto_;
    Lector lector_;
    const ResolverCampo& campos_;
    bool conAgregados_;
    bool dentroDeAgregado_ = false;
    std::vector<Expresion::Agregado>& agregados_;
};

// ---- Evaluation ---------------------------------------------------------------------

bool Verdadero(const Valor& v) {
    if (v.tipo == Valor::Tipo::Logico)
        return v.logico;
    if (v.EsNumero())
        return v.AReal() != 0;
    return false;
}

// Three-valued comparison: nothing when either side is null or the two
// cannot be compared.
std::optional<int> Comparar(const Valor& a, const Valor& b, bool sinMayusculas) {
    using T = Valor::Tipo;
    if (a.EsNulo() || b.EsNulo())
        return std::nullopt;
    auto signo = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.EsNumero() && b.EsNumero()) {
        if (a.tipo != T::Real && b.tipo != T::Real) {
            // A whole number is raised to the scale of an amount, so both sides are compared as
            // exact integers. The wide type leaves room for the multiplication, which could
            // overflow a qint64.
            const Entero128 x = Entero128(a.entero) * (a.tipo == T::Moneda ? 1 : Moneda::Escala);
            const Entero128 y = Entero128(b.entero) * (b.tipo == T::Moneda ? 1 : Moneda::Escala);
            return signo(x, y);
        }
        return signo(a.AReal(), b.AReal());
    }
    if (a.tipo == T::Texto && b.tipo == T::Texto) {
        const int c = SinBlancosFinales(a.texto).compare(SinBlancosFinales(b.texto),
                                                         sinMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A text facing a date is read as a date. Anything else, such as a number, yields an invalid
    // date and so an unknown result.
    if (a.tipo == T::Fecha || b.tipo == T::Fecha) {
        const QDateTime x = a.tipo == T::Fecha ? a.fecha : (a.tipo == T::Texto ? LeerFechaHora(a.texto) : QDateTime());
        const QDateTime y = b.tipo == T::Fecha ? b.fecha : (b.tipo == T::Texto ? LeerFechaHora(b.texto) : QDateTime());
        if (!x.isValid() || !y.isValid())
            return std::nullopt;
        return signo(x, y);
    }
    // A number facing a logical value counts only as zero or not zero, so 5 = TRUE holds. False
    // orders before true.
    if (a.tipo == T::Logico || b.tipo == T::Logico) {
        if (a.tipo == T::Texto || b.tipo == T::Texto)
            return std::nullopt;
        return signo(Verdadero(a) ? 1 : 0, Verdadero(b) ? 1 : 0);
    }
    // A number against a text: the text read as a number.
    const Valor& texto = a.tipo == T::Texto ? a : b;
    bool ok = false;
    const double d = texto.texto.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return a.tipo == T::Texto ? signo(d, b.AReal()) : signo(a.AReal(), d);
}

// Translates a LIKE pattern to a regular expression: A_C% becomes A.C.* and must match from the
// first character to the last. The other characters are escaped, so a point in the pattern matches
// just a point. The dot also matches line breaks, so % can span several lines.
bool Como(const QString& valor, const QString& patron, bool sinMayusculas) {
    QString re;
    for (const QChar c : patron) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    QRegularExpression::PatternOptions opciones = QRegularExpression::DotMatchesEverythingOption;
    if (sinMayusculas)
        opciones |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QRegularExpression::anchoredPattern(re), opciones).match(valor).hasMatch();
}

// a + b or a - b of doubles in billionths, as the sums of an aggregate are
// kept, so that totals of totals do not pick up binary noise.
std::optional<double> SumaEnMilmillonesimas(double a, double b, bool restar) {
    // Example: 0.1 + 0.2 becomes 100000000 + 200000000, and 300000000 / 1e9 gives the double
    // nearest to 0.3, which adding the two doubles directly does not.
    const long double x = (long double)a * kEscalaReal, y = (long double)b * kEscalaReal;
    if (std::fabs(x) >= kLimiteReal * kEscalaReal || std::fabs(y) >= kLimiteReal * kEscalaReal)
        return std::nullopt;
    const Entero128 r = Entero128(std::roundl(x)) + (restar ? -1 : 1) * Entero128(std::roundl(y));
    const Entero128 mil = Entero128(1000000000);
    // From 2^53 on a double no longer holds every whole number, so the exact form brings nothing
    // and the caller adds the doubles as they are. Both signs are checked because the remainder
    // and quotient keep the sign of r.
    if (r / mil >= (Entero128(1) << 53) || r / mil <= -(Entero128(1) << 53))
        return std::nullopt;
    return double(qint64(r / mil)) + double(qint64(r % mil)) / 1e9;
}

// Computes by the types of the actual values and tries the more exact forms first: text joining,
// Moneda, whole numbers, billionths, and last plain doubles. A null operand or a division by zero
// gives null instead of an error. The flag agregados is set when the operands belong to an
// expression over aggregate results.
Valor Aritmetica(Op op, const Valor& a, const Valor& b, bool agregados = false) {
    using T = Valor::Tipo;
    if (a.EsNulo() || b.EsNulo())
        return {};
    if (op == Op::Suma && (a.tipo == T::Texto || b.tipo == T::Texto))
        return Valor::DeTexto(a.ATexto() + b.ATexto());
    if (!a.EsNumero() || !b.EsNumero())
        return {};
    auto moneda = [](const Valor& v) {
        return v.tipo == T::Moneda ? Moneda::DesdeEscalado(v.entero) : Moneda::DesdeVariant(v.AVariant());
    };
    // An exception from Moneda's arithmetic is not passed on; the operation is computed again
    // further down in doubles, and the result is a Real.
    try {
        if (op == Op::Producto && (a.tipo == T::Moneda || b.tipo == T::Moneda)) {
            // Either factor may be the amount, so it is picked out first. When both are amounts
            // they are multiplied as such, and any other factor goes in as a double.
            const Valor& m = a.tipo == T::Moneda ? a : b;
            const Valor& otro = a.tipo == T::Moneda ? b : a;
            return Valor::DeMoneda((otro.tipo == T::Moneda ? Moneda::DesdeEscalado(m.entero) * moneda(otro)
                                                           : Moneda::DesdeEscalado(m.entero) * otro.AReal())
                                       .Escalado());
        }
        if (op == Op::Cociente && a.tipo == T::Moneda) {
            if (b.AReal() == 0)
                return {};
            return Valor::DeMoneda((b.tipo == T::Moneda ? Moneda::DesdeEscalado(a.entero) / moneda(b)
                                                        : Moneda::DesdeEscalado(a.entero) / b.AReal())
                                       .Escalado());
        }
        // An amount plus or minus a Real is left out on purpose of this branch and ends as a Real,
        // in line with TipoAritmetico.
        if ((op == Op::Suma || op == Op::Resta) && a.tipo != T::Real && b.tipo != T::Real &&
            (a.tipo == T::Moneda || b.tipo == T::Moneda))
            return Valor::DeMoneda((op == Op::Suma ? moneda(a) + moneda(b) : moneda(a) - moneda(b)).Escalado());
    } catch (const std::exception&) {
        // Beyond Moneda's range: the double below.
    }
    if (a.tipo == T::Entero && b.tipo == T::Entero && op != Op::Cociente) {
        qint64 r = 0;
        // The builtins report whether the result fits in a qint64. If it does not, as for 2^62 +
        // 2^62, the sum is made again below in doubles. Division is excluded, as its result may
        // have decimals.
        const bool desborde = op == Op::Suma    ? __builtin_add_overflow(a.entero, b.entero, &r)
                              : op == Op::Resta ? __builtin_sub_overflow(a.entero, b.entero, &r)
                                                : __builtin_mul_overflow(a.entero, b.entero, &r);
        if (!desborde)
            return Valor::DeEntero(r);
    }
    const double x = a.AReal(), y = b.AReal();
    if (agregados && (op == Op::Suma || op == Op::Resta))
        if (const std::optional<double> r = SumaEnMilmillonesimas(x, y, op == Op::Resta))
            return Valor::DeReal(*r);
    switch (op) {
    case Op::Suma: return Valor::DeReal(x + y);
    case Op::Resta: return Valor::DeReal(x - y);
    case Op::Producto: return Valor::DeReal(x * y);
    default: return y == 0 ? Valor() : Valor::DeReal(x / y);
    }
}

// What an evaluation can draw on. For a row, fila is set and agregados is null; for the final
// value of an aggregate expression it is the other way round. The pointers are borrowed for the
// length of one call.
struct Contexto {
    const std::vector<QVariant>* fila = nullptr;
    const std::vector<Valor>* agregados = nullptr;
    bool sinMayusculas = false;
};

// Walks the tree recursively, children first. Null stands for "unknown" and passes through most
// operations; AND, OR and IN can still reach a definite answer beside it, and IS NULL always gives
// one.
Valor Evaluar(const Nodo& n, const Contexto& c) {
    using T = Valor::Tipo;
    switch (n.op) {
    case Op::Constante: return n.constante;
    case Op::Campo:
        if (!c.fila)
            return {};
        // The index is not checked, so the row needs an entry for each field position that the
        // resolver handed out at compile time.
        return Valor::DeCampo(n.campo.tipo, (*c.fila)[size_t(n.campo.indice)]);
    case Op::Agregado: return c.agregados ? (*c.agregados)[n.agregado] : Valor();
    case Op::Y: {
        // A false side settles AND even if the other is unknown: NULL AND FALSE is false, NULL AND
        // TRUE is null. A false left side also saves evaluating the right one.
        const Valor a = Evaluar(*n.hijos[0], c);
        if (!a.EsNulo() && !Verdadero(a))
            return Valor::DeLogico(false);
        const Valor b = Evaluar(*n.hijos[1], c);
        if (!b.EsNulo() && !Verdadero(b))
            return Valor::DeLogico(false);
        if (a.EsNulo() || b.EsNulo())
            return {};
        return Valor::DeLogico(true);
    }
    case Op::O: {
        // The mirror image of AND: one true side settles it, so NULL OR TRUE is true and NULL OR
        // FALSE is null.
        const Valor a = Evaluar(*n.hijos[0], c);
        if (!a.EsNulo() && Verdadero(a))
            return Valor::DeLogico(true);
        const Valor b = Evaluar(*n.hijos[1], c);
        if (!b.EsNulo() && Verdadero(b))
            return Valor::DeLogico(true);
        if (a.EsNulo() || b.EsNulo())
            return {};
        return Valor::DeLogico(false);
    }
    case Op::No: {
        const Valor a = Evaluar(*n.hijos[0], c);
        return a.EsNulo() ? Valor() : Valor::DeLogico(!Verdadero(a));
    }
    case Op::Igual:
    case Op::Distinto:
    case Op::Menor:
    case Op::MenorIgual:
    case Op::Mayor:
    case Op::MayorIgual: {
        const std::optional<int> r = Comparar(Evaluar(*n.hijos[0], c), Evaluar(*n.hijos[1], c), c.sinMayusculas);
        if (!r)
            return {};
        switch (n.op) {
        case Op::Igual: return Valor::DeLogico(*r == 0);
        case Op::Distinto: return Valor::DeLogico(*r != 0);
        case Op::Menor: return Valor::DeLogico(*r < 0);
        case Op::MenorIgual: return Valor::DeLogico(*r <= 0);
        case Op::Mayor: return Valor::DeLogico(*r > 0);
        default: return Valor::DeLogico(*r >= 0);
        }
    }
    case Op::EsNulo: return Valor::DeLogico(Evaluar(*n.hijos[0], c).EsNulo() != n.negado);
    case Op::Como: {
        const Valor a = Evaluar(*n.hijos[0], c);
        const Valor b = Evaluar(*n.hijos[1], c);
        if (a.EsNulo() || b.EsNulo())
            return {};
        // Trailing blanks are taken off the value but not off the pattern, so a padded "ABC  "
        // matches '%C'.
        return Valor::DeLogico(Como(SinBlancosFinales(a.ATexto()), b.ATexto(), c.sinMayusculas) != n.negado);
    }
    case Op::En: {
        const Valor a = Evaluar(*n.hijos[0], c);
        if (a.EsNulo())
            return {};
        // A match decides at once, but a list element that cannot be compared makes a failed
        // search unknown. So 1 IN (1, NULL) is true, while both 2 IN (1, NULL) and 2 NOT IN (1,
        // NULL) are null, and a filter rejects the row.
        bool desconocido = false;
        for (size_t i = 1; i < n.hijos.size(); ++i) {
            const std::optional<int> r = Comparar(a, Evaluar(*n.hijos[i], c), c.sinMayusculas);
            if (!r)
                desconocido = true;
            else if (*r == 0)
                return Valor::DeLogico(!n.negado);
        }
        return desconocido ? Valor() : Valor::DeLogico(n.negado);
    }
    case Op::Suma:
    case Op::Resta:
    case Op::Producto:
    case Op::Cociente: {
        // Sums and differences of Reals go through billionths only when aggregate results are
        // being combined; row expressions add plain doubles.
        return Aritmetica(n.op, Evaluar(*n.hijos[0], c), Evaluar(*n.hijos[1], c), c.agregados != nullptr);
    }
    case Op::Negativo: {
        Valor a = Evaluar(*n.hijos[0], c);
        switch (a.tipo) {
        case T::Entero:
        case T::Moneda:
            // The lowest qint64 has no positive counterpart, so negating it would overflow; it
            // becomes a Real.
            if (a.entero == std::numeric_limits<qint64>::min())
                return Valor::DeReal(-a.AReal());
            a.entero = -a.entero;
            return a;
        case T::Real: a.real = -a.real; return a;
        default: return {};
        }
    }
    case Op::Mayusculas:
    case Op::Minusculas:
    case Op::Recortar: {
        const Valor a = Evaluar(*n.hijos[0], c);
        if (a.EsNulo())
            return {};
        const QString t = a.ATexto();
        return Valor::DeTexto(n.op == Op::Mayusculas   ? t.toUpper()
                              : n.op == Op::Minusculas ? t.toLower()
                                                       : t.trimmed());
    }
    }
    return {};
}

}  // namespace

// ---- Expresion ---------------------------------------------------------------------------

Expresion::Expresion() = default;
// Defaulted below the full definition of Nodo, which is needed to destroy the tree.
Expresion::~Expresion() = default;
// Moving hands over the tree without moving its nodes, so the argumento pointers in agregados_ go
// on pointing at the right ones.
Expresion::Expresion(Expresion&&) noexcept = default;
Expresion& Expresion::operator=(Expresion&&) noexcept = default;

// With conAgregados the text must use at least one aggregate function, and without it none is
// allowed. The resolver is asked for each field while parsing, and the node keeps a copy of the
// InfoCampo it returns.
Expresion Expresion::Compilar(const QString& texto, const ResolverCampo& campos, bool conAgregados,
                              bool sinDistinguirMayusculas) {
    Expresion e;
    e.sinMayusculas_ = sinDistinguirMayusculas;
    // An empty filter is valid and leaves raiz_ null, which Cumple reads as "accept every row". An
    // empty aggregate expression has nothing to compute and is refused.
    if (texto.trimmed().isEmpty()) {
        if (conAgregados)
            throw Invalida(texto, QStringLiteral("está vacía"));
        return e;
    }
    Analizador a(texto, campos, conAgregados, e.agregados_);
    e.raiz_ = a.Todo();
    if (conAgregados && e.agregados_.empty())
        throw Invalida(texto, QStringLiteral("no tiene ninguna función de agregado"));
    return e;
}

Valor::Tipo Expresion::TipoResultado() const { return raiz_ ? raiz_->tipo : Valor::Tipo::Nulo; }

Valor Expresion::Evaluar(const std::vector<QVariant>& fila) const {
    if (!raiz_)
        return {};
    Contexto c;
    c.fila = &fila;
    c.sinMayusculas = sinMayusculas_;
    return detalle::Evaluar(*raiz_, c);
}

// An unknown result rejects the row, just as false does: with a null Total, neither Total > 5 nor
// NOT Total > 5 lets it through.
bool Expresion::Cumple(const std::vector<QVariant>& fila) const {
    if (!raiz_)
        return true;
    const Valor v = Evaluar(fila);
    return !v.EsNulo() && Verdadero(v);
}

// Gives what the aggregate with this index takes from one row, ready for Acumulador::Agregar or
// Quitar. An index out of range throws, through at().
Valor Expresion::EvaluarArgumento(size_t agregado, const std::vector<QVariant>& fila) const {
    const Agregado& a = agregados_.at(agregado);
    // For COUNT(*) any value that is not null will do, since Agregar only skips nulls.
    if (!a.argumento)
        return Valor::DeEntero(1);
    Contexto c;
    c.fila = &fila;
    c.sinMayusculas = sinMayusculas_;
    return detalle::Evaluar(*a.argumento, c);
}

// The results must come in the order of agregados_, one for each entry, because the nodes pick
// theirs by index.
Valor Expresion::EvaluarAgregados(const std::vector<Valor>& resultados) const {
    if (!raiz_)
        return {};
    Contexto c;
    c.agregados = &resultados;
    c.sinMayusculas = sinMayusculas_;
    return detalle::Evaluar(*raiz_, c);
}

// ---- Acumulador -------------------------------------------------------------------------------

Acumulador::Acumulador(Funcion funcion, Valor::Tipo tipo) : funcion_(funcion), tipo_(tipo) {}

void Acumulador::Vaciar() {
    cuenta_ = 0;
    suma_ = 0;
    sumaAproximada_ = 0;
    fueraDeRango_ = 0;
    sucio_ = false;
    extremo_ = {};
}

// Nulls are skipped altogether, so COUNT(x) counts the rows where x has a value and AVG divides by
// that same number.
void Acumulador::Agregar(const Valor& v) {
    if (v.EsNulo())
        return;
    ++cuenta_;
    switch (funcion_) {
    case Funcion::Cuenta: return;
    case Funcion::Minimo:
    case Funcion::Maximo: {
        // Once a value has been removed, the remembered extreme cannot be relied on, so new values
        // are only counted until Vaciar or Recorrido starts afresh.
        if (sucio_)
            return;
        const std::optional<int> c = Comparar(v, extremo_, false);
        // Comparing with a null extremo_ gives no result, so the first value is accepted by the
        // separate test. On a tie the earlier value stays.
        if (extremo_.EsNulo() || (c && (funcion_ == Funcion::Minimo ? *c < 0 : *c > 0)))
            extremo_ = v;
        return;
    }
    default: break;
    }
    if (v.tipo == Valor::Tipo::Real) {
        const long double x = (long double)v.real;
        // Reals this large are kept in a separate floating-point sum, and fueraDeRango_ counts
        // them, so that suma_ stays an exact integer.
        if (std::fabs(x) >= kLimiteReal) {
            ++fueraDeRango_;
            sumaAproximada_ += x;
        } else {
            suma_ += Entero128(std::roundl(x * kEscalaReal));
        }
    } else {
        // Whole numbers are added as they are and amounts in their scaled form. The unit of suma_
        // therefore depends on the type, and Resultado divides accordingly.
        suma_ += Entero128(v.entero);
    }
}

// Undoes one Agregar, and so must get the value that was added, not the row's new one. Because
// suma_ is an integer, adding and removing the same value leaves it exactly as before, with no
// residue of rounding.
void Acumulador::Quitar(const Valor& v) {
    if (v.EsNulo())
        return;
    --cuenta_;
    switch (funcion_) {
    case Funcion::Cuenta: return;
    case Funcion::Minimo:
    // The value removed may have been the extreme, and the next best one is not stored. Finding it
    // takes a pass over all remaining values, which is what Recorrido does.
    case Funcion::Maximo: sucio_ = true; return;
    default: break;
    }
    if (v.tipo == Valor::Tipo::Real) {
        const long double x = (long double)v.real;
        if (std::fabs(x) >= kLimiteReal) {
            --fueraDeRango_;
            sumaAproximada_ -= x;
        } else {
            suma_ -= Entero128(std::roundl(x * kEscalaReal));
        }
    } else {
        suma_ -= Entero128(v.entero);
    }
    // With no large value left, the approximate sum should be zero; setting it clears what
    // rounding may have left behind.
    if (fueraDeRango_ == 0)
        sumaAproximada_ = 0;
}

// Rebuilds everything from the full list of current values, which also clears the sucio_ mark left
// by Quitar.
void Acumulador::Recorrido(const std::vector<Valor>& valores) {
    Vaciar();
    for (const Valor& v : valores)
        Agregar(v);
}

Valor Acumulador::Resultado() const {
    // With nothing gathered the result is null for every function, COUNT included.
    if (cuenta_ <= 0)
        return {};
    switch (funcion_) {
    case Funcion::Cuenta: return Valor::DeEntero(cuenta_);
    case Funcion::Minimo:
    case Funcion::Maximo: return extremo_;
    default: break;
    }
    long double total;
    switch (tipo_) {
    case Valor::Tipo::Real: {
        // Whole and fractional billionths apart, so that sums of a few
        // decimals come out as the double of their decimal text.
        const Entero128 mil = Entero128(1000000000);
        // Example: a sum of 2500000000 billionths splits into 2 and 500000000 and gives 2.5.
        const double exacta = double(qint64(suma_ / mil)) + double(qint64(suma_ % mil)) / 1e9;
        // The exact form serves only for SUM, with no large values and a whole part that a double
        // holds exactly. The bound also discards an exacta whose whole part did not fit the cast
        // to qint64. Averages and larger sums use total.
        if (fueraDeRango_ == 0 && funcion_ == Funcion::Suma && suma_ / mil < (Entero128(1) << 53) &&
            suma_ / mil > -(Entero128(1) << 53))
            return Valor::DeReal(exacta);
        total = (long double)suma_ / kEscalaReal + sumaAproximada_;
        break;
    }
    case Valor::Tipo::Moneda: total = (long double)suma_ / Moneda::Escala; break;
    default: total = (long double)suma_; break;
    }
    // The average is a Real for every argument type: the whole numbers 1, 2 and 4 give 7 / 3,
    // about 2.33.
    if (funcion_ == Funcion::Promedio)
        return Valor::DeReal(double(total / cuenta_));
    // The running sum is wider than the result. A total that no longer fits a qint64 is returned
    // as an approximate Real instead of being cut off.
    const bool cabe = suma_ >= std::numeric_limits<qint64>::min() && suma_ <= std::numeric_limits<qint64>::max();
    if (tipo_ == Valor::Tipo::Moneda && cabe)
        return Valor::DeMoneda(qint64(suma_));
    if (tipo_ == Valor::Tipo::Entero && cabe)
        return Valor::DeEntero(qint64(suma_));
    return Valor::DeReal(double(total));
}

// Compiles a row filter against the fields of ds, which is used only during this call. An unknown
// name returns nothing, and Primaria reports it; a calculated field gets an error of its own. The
// rows later given to Cumple must be laid out by the fields' Index.
Expresion CompilarFiltro(const TDataSet& ds, const QString& texto) {
    auto resolver = [&ds](const QString& n) -> std::optional<InfoCampo> {
        const TField* f = ds.FindField(n);
        if (!f)
            return std::nullopt;
        if (f->Calculated())
            throw ErrorDatos(ErrorDatos::Tipo::ExpresionNoValida,
                             QStringLiteral("El filtro no puede usar el campo calculado %1.").arg(f->FieldName()));
        return InfoCampo{f->Index(), f->DataType()};
    };
    // The dataset's case option is read now and stored in the expression, so a later change of the
    // option takes effect only after compiling again.
    return Expresion::Compilar(texto, resolver, false, ds.FilterOptions() & foCaseInsensitive);
}

}  // namespace datos::detalle
