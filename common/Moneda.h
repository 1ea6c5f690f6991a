#pragma once
// Exact fixed-point currency: a 64-bit count of ten-thousandths, so amounts
// read from text keep every one of their four decimals and sums never drift.
#include <QString>
#include <QtGlobal>

#include <compare>

class Moneda {
public:
    static constexpr qint64 Escala = 10000;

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

    // Nearest amount to the double, ties to even (as the FPU stores it).
    // Raises ErrorConversion for a value that is not finite or out of range.
    static Moneda DesdeDouble(double valor);

    constexpr qint64 Escalado() const { return valor_; }
    double ADouble() const;

    // Shortest decimal text: no trailing zeros and no separator for whole
    // amounts ("1234.5", "1500", "-0.25", "0").
    QString ATexto() const;

    friend constexpr bool operator==(Moneda, Moneda) = default;
    friend constexpr auto operator<=>(Moneda, Moneda) = default;

    // Raise std::overflow_error instead of wrapping around.
    friend Moneda operator+(Moneda a, Moneda b);
    friend Moneda operator-(Moneda a, Moneda b);
    Moneda operator-() const;
    Moneda& operator+=(Moneda otra) { return *this = *this + otra; }
    Moneda& operator-=(Moneda otra) { return *this = *this - otra; }

private:
    qint64 valor_ = 0;
};
