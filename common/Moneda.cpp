/*
 * Converts money amounts between text, double and a signed 64-bit count of ten-thousandths, and
 * adds and subtracts them in that integer form. Text is parsed into a sign, a string of digits and
 * a power of ten, which Escalar turns into a magnitude without passing through floating point.
 * Unreadable or out-of-range input raises ErrorConversion, while a sum or difference that does not
 * fit raises std::overflow_error.
 */
#include "common/Moneda.h"

#include "common/FncQuorvi.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr quint64 kLimitePositivo = quint64(std::numeric_limits<qint64>::max());
constexpr quint64 kLimiteNegativo = kLimitePositivo + 1;

[[noreturn]] void NoEsMoneda(const QString& texto) {
    throw ErrorConversion(QStringLiteral("'%1' no es un valor monetario válido").arg(texto).toStdString());
}

bool EsDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// Magnitude of digitos × 10^potencia, rounded half away from zero at the
// units; false when it does not fit in 64 bits. Nineteen digits and the
// rounding step stay below 2^64.
bool Escalar(const QByteArray& digitos, qint64 potencia, quint64& magnitud) {
    // Digits left of the units position once scaled: "12.345" arrives as 12345 with power -3 + 4 =
    // 1, so 6 are kept and the amount is 123450. The caller strips leading zeros first, or the
    // 19-digit test would refuse small values.
    const qint64 conservados = digitos.size() + potencia;
    if (conservados > 19) return false;
    quint64 m = 0;
    for (qint64 k = 0; k < qMin<qint64>(conservados, digitos.size()); ++k)
        m = m * 10 + unsigned(digitos[k] - '0');
    for (qint64 k = digitos.size(); k < conservados; ++k) m *= 10;
    // Only the first dropped digit decides the rounding: "0.00005" arrives as 5 with power -1,
    // keeps 0 digits and becomes 1 unit. A negative count means less than a tenth of a unit, which
    // stays 0.
    if (conservados >= 0 && conservados < digitos.size() && digitos[conservados] >= '5') ++m;
    if (m > kLimiteNegativo) return false;
    magnitud = m;
    return true;
}

}  // namespace

Moneda::Moneda(const QString& texto) {
    const QString t = texto.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) negativo = t[i++] == u'-';

    QByteArray digitos;
    qint64 potencia = 0;
    bool hayDigito = false;
    for (; i < n && EsDigito(t[i]); ++i, hayDigito = true) digitos.append(char(t[i].unicode()));
    if (i < n && t[i] == u'.') {
        for (++i; i < n && EsDigito(t[i]); ++i, hayDigito = true) {
            digitos.append(char(t[i].unicode()));
            --potencia;
        }
    }
    if (!hayDigito) NoEsMoneda(texto);

    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) expNegativo = t[i++] == u'-';
        if (i >= n || !EsDigito(t[i])) NoEsMoneda(texto);
        qint64 exponente = 0;
        // Capped: any exponent this large already over- or underflows.
        for (; i < n && EsDigito(t[i]); ++i) exponente = qMin<qint64>(exponente * 10 + (t[i].unicode() - u'0'), 100000);
        potencia += expNegativo ? -exponente : exponente;
    }
    if (i != n) NoEsMoneda(texto);

    qsizetype ceros = 0;
    while (ceros < digitos.size() && digitos[ceros] == '0') ++ceros;
    digitos.remove(0, ceros);

    quint64 magnitud = 0;
    if (!digitos.isEmpty() && !Escalar(digitos, potencia + 4, magnitud)) NoEsMoneda(texto);
    if (!negativo && magnitud > kLimitePositivo) NoEsMoneda(texto);
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become the lowest qint64, which has
    // no positive counterpart.
    valor_ = negativo ? qint64(0 - magnitud) : qint64(magnitud);
}

Moneda Moneda::DesdeDouble(double valor) {
    // Rounds by the current floating-point mode, by default half to even: 0.03125 scales to 312.5
    // and gives 312, where the text "0.03125" gives 313.
    const long double escalado = std::nearbyintl(static_cast<long double>(valor) * Escala);
    // 2^63 is exact in long double, so the range test is exact too.
    constexpr long double limite = 9223372036854775808.0L;
    if (!std::isfinite(escalado) || escalado >= limite || escalado < -limite)
        throw ErrorConversion(QStringLiteral("%1 está fuera del rango monetario")
                                  .arg(QString::number(valor, 'g', 17))
                                  .toStdString());
    return DesdeEscalado(static_cast<qint64>(escalado));
}

double Moneda::ADouble() const {
    return static_cast<double>(static_cast<long double>(valor_) / Escala);
}

QString Moneda::ATexto() const {
    const quint64 magnitud = valor_ < 0 ? 0 - quint64(valor_) : quint64(valor_);
    QString texto = QString::number(magnitud / Escala);
    if (const quint64 fraccion = magnitud % Escala) {
        // Padding to four digits keeps the inner zeros: a remainder of 50 becomes "0050" and then
        // "005".
        QString decimales = QStringLiteral("%1").arg(fraccion, 4, 10, QLatin1Char('0'));
        while (decimales.endsWith(u'0')) decimales.chop(1);
        texto += u'.' + decimales;
    }
    return valor_ < 0 ? u'-' + texto : texto;
}

Moneda operator+(Moneda a, Moneda b) {
    qint64 r;
    if (__builtin_add_overflow(a.valor_, b.valor_, &r)) throw std::overflow_error("Desbordamiento en la suma de valores monetarios");
    return Moneda::DesdeEscalado(r);
}

Moneda operator-(Moneda a, Moneda b) {
    qint64 r;
    if (__builtin_sub_overflow(a.valor_, b.valor_, &r)) throw std::overflow_error("Desbordamiento en la resta de valores monetarios");
    return Moneda::DesdeEscalado(r);
}

// Going through the checked subtraction makes the lowest value throw instead of wrapping.
Moneda Moneda::operator-() const { return Moneda() - *this; }
