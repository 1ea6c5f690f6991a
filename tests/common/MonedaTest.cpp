// Sale arithmetic on Moneda: rounding modes, products and quotients by
// quantities, variants and the fixed text, against the double routine
// RedondearA the suite rounds doubles with.
#include "common/FncQuorvi.h"
#include "common/Moneda.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDate>
#include <QLocale>
#include <QVariant>

#include <limits>

// GoogleTest prints amounts as their text.
void PrintTo(const Moneda& m, std::ostream* os) { *os << m.ATexto().toStdString(); }

namespace {

Moneda M(const char* texto) { return Moneda(QString::fromLatin1(texto)); }

const Moneda kMaxima = Moneda::DesdeEscalado(std::numeric_limits<qint64>::max());

// The three modes on exact decimals, beside what RedondearA gives for the
// double nearest to the same text: 2.345 is stored a little above the tie
// (2.34500000000000019984) and 1.005 a little below it
// (1.00499999999999989342), so the double routine gives 2.35 and 1.00, while
// on the exact ties half to even gives 2.34 and 1.00 and half up 2.35 and
// 1.01.
TEST(Moneda, RedondearConCadaModo) {
    struct {
        const char* valor;
        int decimales;
        const char *truncar, *mitadArriba, *mitadPar, *redondearA;
    } casos[] = {
        {"2.345", 2, "2.34", "2.35", "2.34", "2.35"},
        {"1.005", 2, "1", "1.01", "1", "1"},
        {"2.355", 2, "2.35", "2.36", "2.36", "2.35"},  // the double is below the tie
        {"-2.345", 2, "-2.34", "-2.35", "-2.34", "-2.35"},
        {"1234567.8949", 2, "1234567.89", "1234567.89", "1234567.89", "1234567.89"},
        {"0.0001", 2, "0", "0", "0", "0"},
        {"-0.0001", 4, "-0.0001", "-0.0001", "-0.0001", "-0.0001"},
        {"1596.5", 0, "1596", "1597", "1596", "1596"},
        {"1597.5", 0, "1597", "1598", "1598", "1598"},
        {"-1596.5", 0, "-1596", "-1597", "-1596", "-1596"},
        {"1500", -3, "1000", "2000", "2000", "2000"},
        {"2500", -3, "2000", "3000", "2000", "2000"},
        {"450", -3, "0", "0", "0", "0"},
        {"1234.4", -1, "1230", "1230", "1230", "1230"},
        {"922337203685477.5807", 2, "922337203685477.58", "922337203685477.58", "922337203685477.58", nullptr},
        {"5", -20, "0", "0", "0", nullptr},
    };
    for (const auto& c : casos) {
        const Moneda m = M(c.valor);
        EXPECT_EQ(m.Redondear(c.decimales, ModoRedondeo::Truncar), M(c.truncar)) << c.valor;
        EXPECT_EQ(m.Redondear(c.decimales, ModoRedondeo::MitadArriba), M(c.mitadArriba)) << c.valor;
        EXPECT_EQ(m.Redondear(c.decimales, ModoRedondeo::MitadPar), M(c.mitadPar)) << c.valor;
        EXPECT_EQ(m.Redondear(c.decimales), M(c.mitadPar)) << c.valor;
        if (c.redondearA) {
            EXPECT_EQ(Moneda::DesdeDouble(RedondearA(qint8(-c.decimales), m.ADouble())), M(c.redondearA)) << c.valor;
        }
    }
    // Rounding up past the largest amount does not wrap around.
    EXPECT_THROW(kMaxima.Redondear(0, ModoRedondeo::MitadArriba), ErrorMoneda);
}

TEST(Moneda, ProductosYCocientes) {
    struct {
        Moneda resultado;
        const char* esperado;
    } casos[] = {
        {M("1234.5") * 3.0, "3703.5"},
        {3.0 * M("1234.5"), "3703.5"},
        // The quantity counts with its 15 digits: 0.3 is three tenths.
        {M("100") * 0.3, "30"},
        {M("19.99") * 0.1, "1.999"},
        {M("2500") * 1.5, "3750"},
        {M("0.0001") * 0.5, "0"},       // 0.00005, tie to even
        {M("0.0003") * 0.5, "0.0002"},  // 0.00015, tie to even
        {M("-0.0003") * 0.5, "-0.0002"},
        {M("12.5") * -2.0, "-25"},
        {M("1") * 1e-300, "0"},
        {M("1234.5678") * 1e3, "1234567.8"},
        {M("2") * M("1.5"), "3"},
        {M("0.0001") * M("0.5"), "0"},
        {M("922337203685477.5807") * M("1"), "922337203685477.5807"},
        {M("10") / 3.0, "3.3333"},
        {M("20") / 3.0, "6.6667"},
        {M("-20") / 3.0, "-6.6667"},
        {M("1") / M("8"), "0.125"},
        {M("1") / 1e300, "0"},
        {M("0.0001") / 1e-6, "100"},
        {M("100") / M("0.3"), "333.3333"},
        {M("1") / M("-3"), "-0.3333"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.resultado, M(c.esperado)) << qPrintable(c.resultado.ATexto());

    Moneda total = M("1000");
    total *= 0.19;
    total /= M("2");
    EXPECT_EQ(total, M("95"));

    EXPECT_THROW(kMaxima * 2.0, ErrorMoneda);
    EXPECT_THROW(kMaxima * M("1.0001"), ErrorMoneda);
    EXPECT_THROW(M("1") / 1e-300, ErrorMoneda);
    EXPECT_THROW(M("1") * 1e300, ErrorMoneda);
    EXPECT_THROW(M("1") / 0.0, ErrorMoneda);
    EXPECT_THROW(M("1") / Moneda(), ErrorMoneda);
    EXPECT_THROW(M("1") * std::numeric_limits<double>::quiet_NaN(), ErrorConversion);
    EXPECT_THROW(M("1") / std::numeric_limits<double>::infinity(), ErrorConversion);
}

TEST(Moneda, Comparaciones) {
    EXPECT_LT(M("-0.0001"), Moneda());
    EXPECT_LT(M("1.2344"), M("1.2345"));
    EXPECT_EQ(M("1.50"), M("1.5"));
    EXPECT_GT(kMaxima, M("922337203685477.5806"));
}

// A scaled column's integer to the amount and back, at and past the limits.
TEST(Moneda, DesdeYHaciaEscalado) {
    EXPECT_EQ(Moneda::DesdeEscalado(123456789, 2), M("1234567.89"));
    EXPECT_EQ(Moneda::DesdeEscalado(12345678949, 6), M("12345.6789"));
    EXPECT_EQ(Moneda::DesdeEscalado(123456785, 6), M("123.4568"));  // tie to even
    EXPECT_EQ(Moneda::DesdeEscalado(123456775, 6), M("123.4568"));
    EXPECT_EQ(Moneda::DesdeEscalado(-5, 0), M("-5"));
    EXPECT_EQ(Moneda::DesdeEscalado(std::numeric_limits<qint64>::max(), 4), kMaxima);
    EXPECT_THROW(Moneda::DesdeEscalado(std::numeric_limits<qint64>::max(), 2), ErrorMoneda);

    EXPECT_EQ(M("1234567.8949").AEscalado(2), 123456789);
    EXPECT_EQ(M("2.345").AEscalado(2), 234);
    EXPECT_EQ(M("2.355").AEscalado(2), 236);
    EXPECT_EQ(M("-0.0001").AEscalado(6), -100);
    EXPECT_EQ(kMaxima.AEscalado(4), std::numeric_limits<qint64>::max());
    EXPECT_THROW(kMaxima.AEscalado(5), ErrorMoneda);
}

TEST(Moneda, VariantEnAmbosSentidos) {
    const Moneda m = M("1234.5");
    const QVariant v = m.AVariant();
    EXPECT_EQ(v.metaType(), QMetaType::fromType<Moneda>());
    EXPECT_EQ(v.value<Moneda>(), m);
    EXPECT_EQ(v.toString(), QStringLiteral("1234.5"));
    EXPECT_EQ(v.toDouble(), 1234.5);
    EXPECT_EQ(QVariant::fromValue(M("-0.0001")).toString(), QStringLiteral("-0.0001"));
    EXPECT_EQ(QMetaType::fromName("Moneda"), QMetaType::fromType<Moneda>());

    struct {
        QVariant valor;
        const char* esperado;
    } casos[] = {
        {v, "1234.5"},
        {QVariant(qint64(922337203685477)), "922337203685477"},
        {QVariant(-7), "-7"},
        {QVariant(2.35), "2.35"},
        {QVariant(QStringLiteral(" 0.0001 ")), "0.0001"},
        {QVariant(QByteArray("-12.5")), "-12.5"},
        {QVariant(), "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Moneda::DesdeVariant(c.valor), M(c.esperado)) << qPrintable(c.valor.toString());
    EXPECT_THROW(Moneda::DesdeVariant(QVariant(qint64(922337203685478))), ErrorConversion);
    EXPECT_THROW(Moneda::DesdeVariant(QVariant(QStringLiteral("1,5"))), ErrorConversion);
    EXPECT_THROW(Moneda::DesdeVariant(QVariant(QDate(2024, 3, 7))), ErrorConversion);
}

TEST(Moneda, TextoFijoSinLocale) {
    // A machine set to decimal commas changes nothing.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct {
        const char* valor;
        int decimales;
        const char* texto;
    } casos[] = {
        {"1234.5", 2, "1234.50"},
        {"-0.25", 2, "-0.25"},
        {"3", 0, "3"},
        {"2.345", 2, "2.34"},
        {"2.355", 2, "2.36"},
        {"-0.001", 2, "0.00"},
        {"0.5", 0, "0"},
        {"1234567.8949", 4, "1234567.8949"},
        {"7", 9, "7.0000"},
        {"-7.5", -1, "-8"},
        {"1000000", 2, "1000000.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(M(c.valor).ATexto(c.decimales), QString::fromLatin1(c.texto)) << c.valor;
    EXPECT_EQ(M("1234.5").ATexto(), QStringLiteral("1234.5"));
    QLocale::setDefault(antes);
}

// An overflow or a division by zero escaped the handlers that show the
// suite's errors: it is one of them now, with a Spanish text.
TEST(Moneda, ErroresDeLaSuite) {
    const struct {
        const char* nombre;
        std::function<Moneda()> operacion;
        const char* mensaje;
    } casos[] = {
        {"suma", [] { return kMaxima + M("1"); }, "Desbordamiento en la suma de valores monetarios"},
        {"cociente", [] { return M("1") / Moneda(); }, "División por cero de un valor monetario"},
        {"redondeo", [] { return kMaxima.Redondear(0, ModoRedondeo::MitadArriba); }, "Desbordamiento en"},
    };
    for (const auto& c : casos) {
        try {
            c.operacion();
            ADD_FAILURE() << c.nombre;
        } catch (const plataforma::Error& e) {
            EXPECT_NE(dynamic_cast<const ErrorMoneda*>(&e), nullptr) << c.nombre;
            EXPECT_TRUE(e.Mensaje().startsWith(QString::fromUtf8(c.mensaje))) << c.nombre << ": " << e.what();
        }
    }
}

}  // namespace
