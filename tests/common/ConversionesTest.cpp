// The small conversions of the general function unit: whole numbers, first
// characters, division, counters compared by their numbers, dates and times
// of day, and the deletion of a file.
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include <QFile>

namespace {

// Checks each conversion against fixed inputs and expected results, with the odd inputs beside the
// ordinary ones. The cases pin down fallbacks: unreadable text, a zero divisor or an invalid date
// gives 0, and an empty string gives a space. The tests share no state, so they can run in any
// order.
TEST(Conversiones, EnterosCaracteresYDivision) {
    // The whole text must be a number that fits: "12a" does not give 12, and 2147483648, one above
    // the qint32 maximum, gives 0 instead of wrapping.
    const std::pair<const char*, qint32> enteros[] = {{"12", 12}, {"-7", -7}, {"12a", 0},
                                                      {"", 0},    {"1.5", 0}, {"2147483648", 0}};
    for (const auto& [texto, valor] : enteros)
        EXPECT_EQ(CadenaAEntero(QString::fromLatin1(texto)), valor) << texto;
    EXPECT_EQ(PrimerCaracter(QString()), QChar(u' '));
    EXPECT_EQ(PrimerCaracter(QStringLiteral("Sí")), QChar(u'S'));
    EXPECT_DOUBLE_EQ(Dividir(10, 0), 0);
    EXPECT_DOUBLE_EQ(Dividir(10, 4), 2.5);
    EXPECT_DOUBLE_EQ(Dividir(-3, 2), -1.5);
}

TEST(Conversiones, CodigosPorSuNumero) {
    // Letters and dashes carry no weight: P-0099 against Q0100 compares 99 with 100, and "AB",
    // without digits, ties with "0".
    const struct {
        const char* a;
        const char* b;
        int signo;
    } casos[] = {
        {"9", "10", -1},
        {"10", "9", 1},
        {"FAC9", "FAC10", -1},
        {"0010", "10", 0},
        {"", "1", -1},
        {"", "", 0},
        {"AB", "0", 0},
        {"P-0099", "Q0100", -1},
        // Beyond 64 bits the digits still decide.
        {"123456789012345678901", "99999999999999999999", 1},
    };
    for (const auto& c : casos) {
        const int r = CompararCodigos(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result is fixed, so a return of -5 becomes 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a << " / " << c.b;
    }
}

TEST(Conversiones, FechasYHorasDelDia) {
    const QDateTime momento(QDate(2024, 3, 7), QTime(15, 4, 5, 250));
    EXPECT_EQ(SoloFecha(momento), QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
    {
        plataforma::RelojFijo reloj(momento);
        EXPECT_EQ(HoraActual(), QDateTime(QDate(1899, 12, 30), QTime(15, 4, 5, 250)));
    }
    const auto hora = [](int h, int m, int s) { return QDateTime(QDate(1899, 12, 30), QTime(h, m, s)); };
    EXPECT_EQ(DiferenciaSegundos(hora(10, 0, 0), hora(10, 1, 30)), 90);
    EXPECT_EQ(DiferenciaSegundos(hora(10, 1, 30), hora(10, 0, 0)), 0);
    EXPECT_EQ(DiferenciaSegundos(hora(8, 0, 0), hora(8, 0, 0)), 0);
    // Across midnight the days count: 23:59 to 00:05 gave -86040.
    const QDateTime noche(QDate(2024, 3, 7), QTime(23, 59));
    EXPECT_EQ(DiferenciaSegundos(noche, noche.addSecs(360)), 360);
    EXPECT_EQ(DiferenciaSegundos(noche, noche.addDays(2)), 2 * 86400);
    EXPECT_EQ(DiferenciaSegundos(noche.addDays(1), noche), 0);
    // Some 2023 years are about 64 billion seconds, far beyond qint32, so the result stops at the
    // maximum.
    EXPECT_EQ(DiferenciaSegundos(QDateTime(QDate(1, 1, 1), QTime(0, 0)), noche), std::numeric_limits<qint32>::max());
    EXPECT_EQ(DiferenciaSegundos(QDateTime(), noche), 0);
}

TEST(Conversiones, BorrarArchivo) {
    const QString archivo = prueba::CarpetaPrueba() + QStringLiteral("/x.RAW");
    // Called before the test creates the file, so a missing file must be tolerated.
    BorrarArchivo(archivo);
    QFile f(archivo);
    // Without a file really created, the last check would pass for nothing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    BorrarArchivo(archivo);
    EXPECT_FALSE(QFile::exists(archivo));
}

}  // namespace
