/*
 * Pins the suite's numeric helpers with tables of input and expected result: lenient and strict
 * reading of number text, rounding of doubles, narrowing to 32 bits, and conversion of variants
 * and text to Moneda. Doubles are compared with no tolerance, so a difference in the last bit is a
 * failure. Amounts are often checked through their scaled integer, which counts ten-thousandths:
 * 1.5 is 15000. The tests share no state and can run in any order.
 */
#include "common/FncQuorvi.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

// The lenient reader: text it cannot read gives 0 instead of an error, and so does a value past
// the double range such as 1e999. A percent sign is dropped without dividing, so "12 %" is 12, and
// a matched pair of parentheses negates.
TEST(Numeros, CadenaANumero) {
    const std::pair<QString, double> casos[] = {
        {"$ 1,234.50", 1234.5},
        {"(1,234.50)", -1234.5},
        {"12 %", 12},
        {"1.5E3", 1500},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"1-2", 0},
        {"((5", 0},
        {"(5)", -5},
        {"-0.25", -0.25},
        {"1e999", 0},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(CadenaANumero(texto), esperado) << qPrintable(texto);
}

// A comma-decimal typo was read as thousands ("1,5" became 15) and "inf"
// as an amount.
TEST(Numeros, LeerNumeroTecleado) {
    // A comma counts as a thousands separator when three digits follow it, so "1,50.0" is refused.
    // A refused text also has to return 0, not a partly read number.
    const struct {
        const char* texto;
        bool ok;
        double valor;
    } casos[] = {
        {"1,250.5", true, 1250.5},
        {" 1500 ", true, 1500},
        {"-1,250,000", true, -1250000},
        {"0.75", true, 0.75},
        {"2e3", true, 2000},
        {"1,5", false, 0},
        {"1,2a3", false, 0},
        {",5", false, 0},
        {"1,50.0", false, 0},
        {"", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"1.2.3", false, 0},
        {"$ 5", false, 0},
    };
    for (const auto& c : casos) {
        // Starts as the opposite of the expected flag, so a reader that left ok untouched would
        // fail the check below.
        bool ok = !c.ok;
        EXPECT_EQ(LeerNumeroTecleado(QString::fromLatin1(c.texto), ok), c.valor) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
}

// The digit is the power of ten rounded to: -2 keeps hundredths, 2 keeps hundreds. Exact ties go
// to the even neighbour, so 250 gives 200 and 350 gives 400. A decimal that binary cannot hold is
// decided by the stored double, not by its text.
TEST(Numeros, RedondearA) {
    struct {
        qint8 digito;
        double valor, esperado;
    } casos[] = {
        {-2, 2.345, 2.35},
        {-2, 1.005, 1.00},
        {-2, 0.125, 0.12},
        {2, 250, 200},
        {2, 350, 400},
        {0, 2.5, 2},
        {0, -2.5, -2},
        {0, 0.5, 0},
        {0, 1.5, 2},
        {-2, -2.345, -2.35},
        {-4, 1.23456, 1.2346},
        {-6, 0.0000015, 0.000002},
        {0, 0, 0},
        // A quotient in double precision would round these the other way.
        {-2, 2.675, 2.67},
        {-2, 1.115, 1.11},
        {-2, 8.345, 8.35},
        {-2, 4.365, 4.37},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RedondearA(c.digito, c.valor), c.esperado) << int(c.digito) << ", " << c.valor;
}

// This is not a plain ceiling. The values match cutting the fraction toward zero and adding one if
// there was a fraction: 2.1 gives 2 + 1 = 3, and -1.5 gives -1 + 1 = 0, where a ceiling would give
// -1.
TEST(Numeros, RedondearArriba) {
    const std::pair<double, qint32> casos[] = {{-1.5, 0}, {2.0, 2}, {2.1, 3}, {0.0, 0}, {-2.0, -2}, {0.001, 1}};
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(RedondearArriba(valor), esperado) << valor;
    // A result beyond 32 bits is refused instead of wrapping.
    EXPECT_THROW(RedondearArriba(3e9), ErrorConversion);
    // NaN compares false with any bound, so a range check written as "greater than the maximum"
    // would let it through.
    EXPECT_THROW(RedondearArriba(std::numeric_limits<double>::quiet_NaN()), ErrorConversion);
}

// A single comma is a decimal mark here, unlike in LeerNumeroTecleado, which refuses "1,5". Text
// ties round away from zero, whereas DesdeDouble sends ties to even.
TEST(Numeros, VariantAMoneda) {
    const std::pair<QVariant, qint64> casos[] = {
        {QVariant(), 0},
        {QVariant(QMetaType::fromType<double>()), 0},  // a database null
        {QVariant(QStringLiteral("1,5")), 15000},
        {QVariant(QStringLiteral(" 12.34565 ")), 123457},  // half away from zero at the fifth decimal
        {QVariant(QStringLiteral("-12.34565")), -123457},
        {QVariant(QStringLiteral("12.34564999")), 123456},
        {QVariant(QStringLiteral("1.5E3")), 15000000},
        {QVariant(0.1 + 0.2), 3000},
        {QVariant(42), 420000},
        {QVariant(QStringLiteral("-922337203685477.5808")), std::numeric_limits<qint64>::min()},
    };
    for (const auto& [valor, escalado] : casos)
        EXPECT_EQ(VariantAMoneda(valor).Escalado(), escalado) << qPrintable(valor.toString());

    // An empty string is refused although a null variant gives 0. The amount 922337203685477.5808
    // is one ten-thousandth past the largest, while its negative fits because qint64 reaches one
    // further below zero.
    for (const char* malo : {"", "abc", "1,234.50", "1.2.3", "-", "1e", "12a", "922337203685477.5808", "1e20"})
        EXPECT_THROW(VariantAMoneda(QVariant(QString::fromLatin1(malo))), ErrorConversion) << malo;
}

TEST(Numeros, MonedaTextoYOperaciones) {
    const std::pair<qint64, QString> textos[] = {
        {12345000, "1234.5"}, {15000000, "1500"},
        {-2500, "-0.25"},     {0, "0"},
        {1, "0.0001"},        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& [escalado, texto] : textos) {
        EXPECT_EQ(Moneda::DesdeEscalado(escalado).ATexto(), texto);
        EXPECT_EQ(Moneda(texto).Escalado(), escalado);
    }
    EXPECT_EQ(Moneda::DesdeDouble(2.35).Escalado(), 23500);
    // Both values are exact in binary, so these are true ties: 312.5 goes down to 312 and 937.5 up
    // to 938.
    EXPECT_EQ(Moneda::DesdeDouble(0.03125).Escalado(), 312);  // ties to even
    EXPECT_EQ(Moneda::DesdeDouble(0.09375).Escalado(), 938);
    EXPECT_EQ(Moneda(QStringLiteral("2.35")).ADouble(), 2.35);
    EXPECT_THROW(Moneda::DesdeDouble(1e300), ErrorConversion);

    // The sum is done on integers, 1000 + 2000 = 3000, so it equals 0.3 exactly; the same sum in
    // doubles does not.
    const Moneda a(QStringLiteral("0.1")), b(QStringLiteral("0.2"));
    EXPECT_EQ(a + b, Moneda(QStringLiteral("0.3")));
    EXPECT_EQ(a - b, Moneda(QStringLiteral("-0.1")));
    EXPECT_LT(a, b);
    const Moneda maxima = Moneda::DesdeEscalado(std::numeric_limits<qint64>::max());
    EXPECT_THROW(maxima + Moneda::DesdeEscalado(1), ErrorMoneda);
    // The smallest qint64 has no positive counterpart, so negating it has to throw.
    EXPECT_THROW(-Moneda::DesdeEscalado(std::numeric_limits<qint64>::min()), ErrorMoneda);
}
