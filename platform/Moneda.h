#pragma once
// Exact fixed-point currency: a 64-bit count of ten-thousandths, so amounts
// read from text or from scaled database columns keep every one of their four
// decimals and sums never drift. Arithmetic is done on the integers; a double
// only comes in where the value is a double (a quantity, a column of double
// precision), and then with its 15 significant digits.
#include "platform/Error.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <compare>

class QVariant;

// A text that is not the number a routine needs, or a number outside the
// range of the type that must hold it.
class ErrorConversion : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// An amount's arithmetic that leaves the range of Moneda (a sum, a product,
// a rounding, a scaled count past 64 bits) or divides by zero.
class ErrorMoneda : public ErrorConversion {
public:
    using ErrorConversion::ErrorConversion;
};

// How a decimal text read as a scaled integer came out.
enum class LecturaDecimal { Valida, NoEsNumero, FueraDeRango };

// The decimal text (optional sign, digits with '.', optional exponent,
// blanks around) as a 64-bit count of 10^-decimales, rounded half away from
// zero beyond them as the engine rounds a text put into a scaled column.
// valor is left alone unless the reading is Valida.
LecturaDecimal LeerDecimal(const QString& texto, int decimales, qint64& valor);

// How Redondear treats the digits it drops.
enum class ModoRedondeo {
    Truncar,      // drops them: towards zero (2.349 gives 2.34, -2.349 gives -2.34)
    MitadArriba,  // nearest; a tie away from zero (2.345 gives 2.35, -2.345 gives -2.35)
    MitadPar,     // nearest; a tie to the even digit (2.345 gives 2.34, 2.355 gives 2.36),
                  // the rule of RedondearA applied to the exact decimal value
};

class Moneda {
public:
    static constexpr qint64 Escala = 10000;
    static constexpr int Decimales = 4;

    constexpr Moneda() = default;

    // The amount written as decimal text with '.' as separator, optional
    // sign, blanks around and exponent; beyond four decimals it is rounded
    // half away from zero. Raises ErrorConversion for any other text or an
    // amount out of range.
    explicit Moneda(const QString& texto);

    static constexpr Moneda DesdeEscalado(qint64 diezMilesimas) {
        Moneda m;
        m.valor_ = diezMilesimas;
        return m;
    }

    // The amount valor × 10^-decimales (the integer of a scaled column with
    // that many decimals), rounded half to even beyond four decimals. Raises
    // ErrorMoneda when it is out of range.
    static Moneda DesdeEscalado(qint64 valor, int decimales);

    // Nearest amount to the double, ties to even (as the FPU stores it).
    // Raises ErrorConversion for a value that is not finite or out of range.
    static Moneda DesdeDouble(double valor);

    // A Moneda variant as it is; whole numbers exactly; double and float
    // through DesdeDouble; text as the constructor reads it; null or invalid
    // gives 0. Raises ErrorConversion for anything else.
    static Moneda DesdeVariant(const QVariant& valor);
    // A variant of the registered type Moneda; toString() and toDouble() on
    // it give ATexto() and ADouble().
    QVariant AVariant() const;

    constexpr qint64 Escalado() const { return valor_; }
    // The amount as a count of 10^-decimales, rounded half to even when
    // decimales is below four. Raises ErrorMoneda when the count
    // leaves 64 bits.
    qint64 AEscalado(int decimales) const;
    double ADouble() const;

    // Shortest decimal text: no trailing zeros and no separator for whole
    // amounts ("1234.5", "1500", "-0.25", "0").
    QString ATexto() const;
    // Fixed text with '.' and exactly decimales digits (0 to 4), rounded half
    // to even, no thousands separator, never the machine's locale
    // ("1234.50", "-0.25", "3").
    QString ATexto(int decimales) const;

    // The amount rounded to a multiple of 10^-decimales: 2 to cents, 0 to
    // units, -3 to thousands; four or more decimals leave it as it is.
    // Raises ErrorMoneda when the rounded amount leaves the range.
    Moneda Redondear(int decimales, ModoRedondeo modo = ModoRedondeo::MitadPar) const;

    friend constexpr bool operator==(Moneda, Moneda) = default;
    friend constexpr auto operator<=>(Moneda, Moneda) = default;

    // Sums, products and quotients raise ErrorMoneda instead of
    // wrapping around; a quotient by zero raises it too. Products
    // and quotients are rounded to four decimals, ties to even. A double
    // operand counts with its 15 significant digits (0.1 is one tenth), and
    // one that is not finite raises ErrorConversion.
    friend Moneda operator+(Moneda a, Moneda b);
    friend Moneda operator-(Moneda a, Moneda b);
    Moneda operator-() const;
    friend Moneda operator*(Moneda a, Moneda b);
    friend Moneda operator*(Moneda a, double cantidad);
    friend Moneda operator*(double cantidad, Moneda a) { return a * cantidad; }
    friend Moneda operator/(Moneda a, Moneda b);
    friend Moneda operator/(Moneda a, double divisor);
    Moneda& operator+=(Moneda otra) { return *this = *this + otra; }
    Moneda& operator-=(Moneda otra) { return *this = *this - otra; }
    Moneda& operator*=(Moneda otra) { return *this = *this * otra; }
    Moneda& operator*=(double cantidad) { return *this = *this * cantidad; }
    Moneda& operator/=(Moneda otra) { return *this = *this / otra; }
    Moneda& operator/=(double divisor) { return *this = *this / divisor; }

private:
    qint64 valor_ = 0;
};

Q_DECLARE_METATYPE(Moneda)
