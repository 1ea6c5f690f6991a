/*
 * Converts amounts between text, doubles, scaled integers and variants, and calculates on their
 * count of ten-thousandths. Products, quotients and changes of scale are widened to 128 bits,
 * rounded by Dividir and narrowed by Resultado, which raises an error instead of wrapping; sums
 * and differences use checked 64-bit operations. Double operands first pass through DecimalDe,
 * while DesdeDouble scales in long double. The variant converters are registered during static
 * initialization and again on demand by AVariant.
 */
#include "platform/Moneda.h"

#include <QVariant>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Products of two amounts need 128 bits before they are scaled back.
__extension__ typedef __int128 Entero128;

// The lowest 64-bit integer has a magnitude one greater than the highest, so each sign has its own
// limit.
constexpr quint64 kLimitePositivo = quint64(std::numeric_limits<qint64>::max());
constexpr quint64 kLimiteNegativo = kLimitePositivo + 1;

[[noreturn]] void NoEsMoneda(const QString& texto) {
    throw ErrorConversion(QStringLiteral("'%1' no es un valor monetario válido").arg(texto));
}

bool EsDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// Magnitude of digitos × 10^potencia, rounded half away from zero at the
// units; false when it does not fit in 64 bits. Nineteen digits and the
// rounding step stay below 2^64.
bool Escalar(const QByteArray& digitos, qint64 potencia, quint64& magnitud) {
    // The number of digits left of the units after the shift. "1.23456" read with four decimals
    // arrives as 123456 and power -1, so five digits stay (12345) and the dropped 6 rounds them to
    // 12346.
    const qint64 conservados = digitos.size() + potencia;
    if (conservados > 19)
        return false;
    quint64 m = 0;
    for (qint64 k = 0; k < qMin<qint64>(conservados, digitos.size()); ++k)
        m = m * 10 + unsigned(digitos[k] - '0');
    for (qint64 k = digitos.size(); k < conservados; ++k)
        m *= 10;
    // The first dropped digit alone settles a tie away from zero. With conservados at 0 the value
    // can still round up to 1; below 0 it is under a tenth and stays 0.
    if (conservados >= 0 && conservados < digitos.size() && digitos[conservados] >= '5')
        ++m;
    if (m > kLimiteNegativo)
        return false;
    magnitud = m;
    return true;
}

// 10^38 is the largest power that fits in 128 bits, so callers check n before they get here.
constexpr Entero128 Potencia10(int n) {
    Entero128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / d rounded to an integer by the mode (d not zero).
Entero128 Dividir(Entero128 n, Entero128 d, ModoRedondeo modo) {
    // With the sign moved to the dividend, d is positive and both distances below can be compared
    // as magnitudes. Under MitadPar, 25 / 10 leaves 5 on each side and keeps the even 2, while 35
    // / 10 moves from 3 to 4.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Entero128 q = n / d;
    const Entero128 r = n % d;
    if (r == 0 || modo == ModoRedondeo::Truncar)
        return q;
    // Compared with what is left to the next multiple, so nothing overflows.
    const Entero128 resto = r < 0 ? -r : r;
    const Entero128 falta = d - resto;
    const bool alejar = resto > falta || (resto == falta && (modo == ModoRedondeo::MitadArriba || (q & 1) != 0));
    // The direction comes from n because q may be 0 and carry no sign: -7 / 10 truncates to 0 and
    // must become -1.
    if (alejar)
        q += n < 0 ? -1 : 1;
    return q;
}

[[noreturn]] void Desborde(const char* operacion) {
    throw ErrorMoneda(QStringLiteral("Desbordamiento en %1 de valores monetarios").arg(QString::fromUtf8(operacion)));
}

// The range is tested before the cast, which would otherwise silently drop the high bits.
// operacion only names the calculation in the error text.
Moneda Resultado(Entero128 escalado, const char* operacion) {
    if (escalado > std::numeric_limits<qint64>::max() || escalado < std::numeric_limits<qint64>::min())
        Desborde(operacion);
    return Moneda::DesdeEscalado(static_cast<qint64>(escalado));
}

// A double as mantissa × 10^exponente from its 15 significant digits, so
// binary noise such as 0.30000000000000004 never reaches the arithmetic.
struct Decimal {
    Entero128 mantisa = 0;
    int exponente = 0;
};

Decimal DecimalDe(double valor) {
    if (!std::isfinite(valor))
        throw ErrorConversion(QStringLiteral("%1 no es un número finito").arg(valor));
    const QString texto = QString::number(valor, 'e', 14);  // "-1.23450000000000e+02"
    const qsizetype e = texto.indexOf(u'e');
    Decimal d;
    for (qsizetype i = 0; i < e; ++i)
        if (EsDigito(texto[i]))
            d.mantisa = d.mantisa * 10 + (texto[i].unicode() - u'0');
    d.exponente = texto.mid(e + 1).toInt() - 14;
    // Dropping trailing zeros keeps later powers of ten small: 0.1 is read as 10^14 with exponent
    // -15 and ends as 1 with exponent -1. The test for zero keeps the loop from running forever.
    while (d.mantisa != 0 && d.mantisa % 10 == 0) {
        d.mantisa /= 10;
        ++d.exponente;
    }
    if (texto.startsWith(u'-'))
        d.mantisa = -d.mantisa;
    return d;
}

// x × 10^n, false when it leaves 128 bits.
bool MultiplicarPotencia(Entero128 x, int n, Entero128& resultado) {
    // Zero is settled first, so a zero amount with a huge power is not reported as an overflow.
    if (x == 0) {
        resultado = 0;
        return true;
    }
    if (n > 38)
        return false;
    return !__builtin_mul_overflow(x, Potencia10(n), &resultado);
}

[[noreturn]] void DivisionPorCero() { throw ErrorMoneda(QStringLiteral("División por cero de un valor monetario")); }

}  // namespace

LecturaDecimal LeerDecimal(const QString& texto, int decimales, qint64& valor) {
    const QString t = texto.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negativo = t[i++] == u'-';

    // Digits from both sides of the point form one run, and potencia remembers where the point
    // was: "-12.5" gives 125 and -1.
    QByteArray digitos;
    qint64 potencia = 0;
    bool hayDigito = false;
    for (; i < n && EsDigito(t[i]); ++i, hayDigito = true)
        digitos.append(char(t[i].unicode()));
    if (i < n && t[i] == u'.') {
        for (++i; i < n && EsDigito(t[i]); ++i, hayDigito = true) {
            digitos.append(char(t[i].unicode()));
            --potencia;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (!hayDigito)
        return LecturaDecimal::NoEsNumero;

    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            expNegativo = t[i++] == u'-';
        if (i >= n || !EsDigito(t[i]))
            return LecturaDecimal::NoEsNumero;
        qint64 exponente = 0;
        // Capped: any exponent this large already over- or underflows.
        for (; i < n && EsDigito(t[i]); ++i)
            exponente = qMin<qint64>(exponente * 10 + (t[i].unicode() - u'0'), 100000);
        potencia += expNegativo ? -exponente : exponente;
    }
    // Anything left over makes the whole text invalid, such as the comma in "1,5".
    if (i != n)
        return LecturaDecimal::NoEsNumero;

    // Leading zeros would count towards the 19 digits Escalar accepts. A text of zeros alone ends
    // up empty here and reads as 0 whatever its exponent.
    qsizetype ceros = 0;
    while (ceros < digitos.size() && digitos[ceros] == '0')
        ++ceros;
    digitos.remove(0, ceros);

    quint64 magnitud = 0;
    if (!digitos.isEmpty() && !Escalar(digitos, potencia + decimales, magnitud))
        return LecturaDecimal::FueraDeRango;
    // Escalar lets 2^63 through, a magnitude that only a negative number can have.
    if (!negativo && magnitud > kLimitePositivo)
        return LecturaDecimal::FueraDeRango;
    // The subtraction is unsigned, so a magnitude of 2^63 becomes the lowest qint64 without signed
    // overflow.
    valor = negativo ? qint64(0 - magnitud) : qint64(magnitud);
    return LecturaDecimal::Valida;
}

Moneda::Moneda(const QString& texto) {
    if (LeerDecimal(texto, Decimales, valor_) != LecturaDecimal::Valida)
        NoEsMoneda(texto);
}

Moneda Moneda::DesdeEscalado(qint64 valor, int decimales) {
    // Up to four decimals the count is multiplied exactly; beyond that it is divided and rounded.
    // 12345 with five decimals is a tie at 1234.5 and gives 1234, that is 0.1234.
    if (decimales <= Decimales) {
        Entero128 r;
        if (!MultiplicarPotencia(valor, Decimales - decimales, r))
            Desborde("la conversión");
        return Resultado(r, "la conversión");
    }
    // Past 10^38 any 64-bit count is below half a ten-thousandth.
    if (decimales - Decimales > 38)
        return Moneda();
    return Resultado(Dividir(valor, Potencia10(decimales - Decimales), ModoRedondeo::MitadPar), "la conversión");
}

qint64 Moneda::AEscalado(int decimales) const {
    if (decimales >= Decimales) {
        Entero128 r;
        if (!MultiplicarPotencia(valor_, decimales - Decimales, r))
            Desborde("la conversión");
        // Resultado serves here as the 64-bit range check; the Moneda it returns merely carries a
        // count in the other scale.
        return Resultado(r, "la conversión").valor_;
    }
    if (Decimales - decimales > 38)
        return 0;
    const Entero128 cuenta = Dividir(valor_, Potencia10(Decimales - decimales), ModoRedondeo::MitadPar);
    return Resultado(cuenta, "la conversión").valor_;
}

Moneda Moneda::DesdeDouble(double valor) {
    const long double escalado = std::nearbyintl(static_cast<long double>(valor) * Escala);
    // 2^63 is exact in long double, so the range test is exact too.
    constexpr long double limite = 9223372036854775808.0L;
    // The upper test includes the limit because 2^63 does not fit in qint64, while -2^63 does.
    if (!std::isfinite(escalado) || escalado >= limite || escalado < -limite)
        throw ErrorConversion(QStringLiteral("%1 está fuera del rango monetario").arg(QString::number(valor, 'g', 17)));
    return DesdeEscalado(static_cast<qint64>(escalado));
}

double Moneda::ADouble() const { return static_cast<double>(static_cast<long double>(valor_) / Escala); }

QString Moneda::ATexto() const {
    // Unsigned negation also works for the lowest amount, which has no positive counterpart.
    const quint64 magnitud = valor_ < 0 ? 0 - quint64(valor_) : quint64(valor_);
    QString texto = QString::number(magnitud / Escala);
    if (const quint64 fraccion = magnitud % Escala) {
        // Padding to four places keeps the zeros after the point: for 1.05 the fraction 500
        // becomes "0500" and is then trimmed to "05".
        QString decimales = QStringLiteral("%1").arg(fraccion, 4, 10, QLatin1Char('0'));
        while (decimales.endsWith(u'0'))
            decimales.chop(1);
        texto += u'.' + decimales;
    }
    return valor_ < 0 ? u'-' + texto : texto;
}

Moneda operator+(Moneda a, Moneda b) {
    qint64 r;
    if (__builtin_add_overflow(a.valor_, b.valor_, &r))
        Desborde("la suma");
    return Moneda::DesdeEscalado(r);
}

Moneda operator-(Moneda a, Moneda b) {
    qint64 r;
    if (__builtin_sub_overflow(a.valor_, b.valor_, &r))
        Desborde("la resta");
    return Moneda::DesdeEscalado(r);
}

// Going through the checked subtraction makes negating the lowest amount raise an error.
Moneda Moneda::operator-() const { return Moneda() - *this; }

Moneda operator*(Moneda a, Moneda b) {
    // The raw product carries the scale twice, so one is divided out: 1.5 × 2.25 is 15000 × 22500
    // / 10000 = 33750, or 3.375.
    return Resultado(Dividir(Entero128(a.valor_) * b.valor_, Moneda::Escala, ModoRedondeo::MitadPar), "el producto");
}

Moneda operator*(Moneda a, double cantidad) {
    const Decimal d = DecimalDe(cantidad);
    const Entero128 producto = Entero128(a.valor_) * d.mantisa;  // below 10^34
    // The quantity has no scale of its own, so only its power of ten remains to be applied: 10 ×
    // 0.1 is 100000 × 1 with exponent -1, giving 10000, or 1.
    if (d.exponente >= 0) {
        Entero128 r;
        if (!MultiplicarPotencia(producto, d.exponente, r))
            Desborde("el producto");
        return Resultado(r, "el producto");
    }
    // Past 10^38 the product is below a ten-thousandth's half.
    if (-d.exponente > 38)
        return Moneda();
    return Resultado(Dividir(producto, Potencia10(-d.exponente), ModoRedondeo::MitadPar), "el producto");
}

Moneda operator/(Moneda a, Moneda b) {
    if (b.valor_ == 0)
        DivisionPorCero();
    // The two scales would cancel out, so the dividend is scaled once more beforehand to keep four
    // decimals: 10 / 3 gives 33333, or 3.3333.
    return Resultado(Dividir(Entero128(a.valor_) * Moneda::Escala, b.valor_, ModoRedondeo::MitadPar), "el cociente");
}

Moneda operator/(Moneda a, double divisor) {
    const Decimal d = DecimalDe(divisor);
    if (d.mantisa == 0)
        DivisionPorCero();
    // A negative exponent moves to the dividend as a multiplication, so rounding happens only in
    // the one division: 1 / 0.25 is 10000 × 100 / 25 = 40000, or 4.
    if (d.exponente <= 0) {
        Entero128 dividendo;
        if (!MultiplicarPotencia(a.valor_, -d.exponente, dividendo))
            Desborde("el cociente");
        return Resultado(Dividir(dividendo, d.mantisa, ModoRedondeo::MitadPar), "el cociente");
    }
    Entero128 divisorEscalado;
    // A divisor beyond 10^38 leaves less than half a ten-thousandth.
    if (!MultiplicarPotencia(d.mantisa, d.exponente, divisorEscalado))
        return Moneda();
    return Resultado(Dividir(a.valor_, divisorEscalado, ModoRedondeo::MitadPar), "el cociente");
}

Moneda Moneda::Redondear(int decimales, ModoRedondeo modo) const {
    if (decimales >= Decimales)
        return *this;
    const int cifras = Decimales - decimales;
    // 10^20 ten-thousandths exceed any amount: everything rounds to zero.
    if (cifras > 19)
        return Moneda();
    const Entero128 paso = Potencia10(cifras);
    // The amount is counted in whole steps and scaled back: 2.345 to two decimals is 234 steps
    // with a tie, giving 23400. With 19 digits a large amount can still round up to 10^19, and
    // Resultado then raises the error.
    return Resultado(Dividir(valor_, paso, modo) * paso, "el redondeo");
}

QString Moneda::ATexto(int decimales) const {
    decimales = qBound(0, decimales, Decimales);
    // Rounding comes before formatting, so the cut to decimales below removes only zeros. The sign
    // is taken from the rounded count, so -0.001 with two decimals prints "0.00" without a minus.
    const qint64 redondeado = Redondear(decimales).valor_;
    const quint64 magnitud = redondeado < 0 ? 0 - quint64(redondeado) : quint64(redondeado);
    QString texto = QString::number(magnitud / Escala);
    if (decimales > 0)
        texto += u'.' + QStringLiteral("%1").arg(magnitud % Escala, Decimales, 10, QLatin1Char('0')).left(decimales);
    return redondeado < 0 ? u'-' + texto : texto;
}

namespace {
int RegistrarTipo() {
    static const int id = [] {
        const int registrado = qRegisterMetaType<Moneda>();
        // Once per process: a shared library of the suite may carry this
        // code beside the program's own copy.
        if (!QMetaType::hasRegisteredConverterFunction<Moneda, QString>())
            QMetaType::registerConverter<Moneda, QString>([](const Moneda& m) { return m.ATexto(); });
        if (!QMetaType::hasRegisteredConverterFunction<Moneda, double>())
            QMetaType::registerConverter<Moneda, double>(&Moneda::ADouble);
        return registrado;
    }();
    return id;
}
// Registered when the program starts, so a variant made with fromValue
// converts too.
const int kTipoMoneda = RegistrarTipo();
}  // namespace

QVariant Moneda::AVariant() const {
    Q_UNUSED(kTipoMoneda);
    // Static initialization elsewhere may call this before kTipoMoneda is set. The call ensures
    // the converters exist, and once they do it just returns the stored id.
    RegistrarTipo();
    return QVariant::fromValue(*this);
}

Moneda Moneda::DesdeVariant(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull())
        return {};
    if (valor.metaType() == QMetaType::fromType<Moneda>())
        return valor.value<Moneda>();
    // The largest number of whole units, 922337203685477. Testing against it first keeps the
    // multiplication by Escala within 64 bits.
    constexpr qint64 limite = std::numeric_limits<qint64>::max() / Escala;
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qint64 n = valor.toLongLong();
        if (n > limite || n < -limite)
            throw ErrorConversion(QStringLiteral("%1 está fuera del rango monetario").arg(n));
        return DesdeEscalado(n * Escala);
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Unsigned types are read as unsigned, so values above the signed maximum reach the range
        // test intact.
        const quint64 n = valor.toULongLong();
        if (n > quint64(limite))
            throw ErrorConversion(QStringLiteral("%1 está fuera del rango monetario").arg(n));
        return DesdeEscalado(qint64(n) * Escala);
    }
    case QMetaType::Double:
    case QMetaType::Float: return DesdeDouble(valor.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray: return Moneda(valor.toString());
    default:
        throw ErrorConversion(
            QStringLiteral("Un valor de tipo %1 no es un valor monetario").arg(QString::fromLatin1(valor.typeName())));
    }
}
