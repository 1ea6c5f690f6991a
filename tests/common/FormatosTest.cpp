/*
 * Pins the text that the number and date formatters produce, mostly as tables of mask, value and
 * expected string. Numbers go through FormatFloat masks, with FormatearImporte checked against the
 * same texts for doubles and Moneda values; dates and times go through FormatDateTime patterns and
 * the fixed-format helpers. Two further tests change process-wide locale settings: one shows that
 * the formatters ignore them, the other that FijarFormatoNumerico overrides them. Qt's default
 * locale is put back before their checks run.
 */
#include "common/Formatos.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// The strings are UTF-8, as Comprobar decodes them that way.
struct Caso {
    const char* mascara;
    double valor;
    const char* texto;
};

// EXPECT_EQ does not stop the loop, so one run reports every wrong row. Failures all point at this
// function, which is why the mask and value are printed with them.
void Comprobar(std::initializer_list<Caso> casos) {
    for (const Caso& c : casos)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mascara), c.valor), QString::fromUtf8(c.texto))
            << c.mascara << " " << c.valor;
}

// A 0 in the mask forces a digit and a # shows one only when it is significant: 7 under "00" gives
// "07", 0 under "#.##" gives nothing, and 0.5 under "###,###,###.#" gives ".5". A comma in the
// integer part turns on grouping by thousands wherever it stands, so "0,.00" and "#,##0.00" agree.
// Integer digits are never cut: 123 under "00" stays "123".
TEST(FormatFloat, MascarasDePantallaEImpresion) {
    // The minus goes before literal text that leads the mask, so -1250 under "$0,.00" reads
    // "-$1,250.00".
    Comprobar({
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 99999.999, "100,000.00"},
        {"#,##0", 1234.5, "1,235"},
        {"#,##0", -1234.5, "-1,235"},
        {"#,##0", 5, "5"},
        {"0,.00", 1234567.891, "1,234,567.89"},
        {"0,.00", 0.5, "0.50"},
        {",0.00", 12, "12.00"},
        {",0", 1234567, "1,234,567"},
        {"$0,.00", 1250, "$1,250.00"},
        {"$0,.00", -1250, "-$1,250.00"},
        {"$ 0,.00", 1234.5, "$ 1,234.50"},
        {"$#,##0.00", 1234.5, "$1,234.50"},
        {"0.00%", 12.5, "12.50%"},  // '%' is text: no scaling
        {",0.00 %", 99.999, "100.00 %"},
        {"##0.00", 0.25, "0.25"},
        {"00", 7, "07"},
        {"00", 123, "123"},
        {"0,000", 5, "0,005"},
        // The print variables' masks.
        {"###,###,###", 0, ""},
        {"###,###,###", 1234567890, "1,234,567,890"},
        {"###,###,##0", 0, "0"},
        {"###,###,###.#", 0.5, ".5"},
        {"###,###,###.##", 1234.5, "1,234.5"},
        {"###,###,###.00", 1234, "1,234.00"},
        {"###,###,##0.##", 1234, "1,234"},
        {"###,###,##0.000", -3.14159, "-3.142"},
        {"###0,.00", 1234.5, "1,234.50"},
        {"#.##", 0, ""},
        {"0.##", 1, "1"},
        {"0.0#", 0.05, "0.05"},
    });
}

// The amount mask's spellings the screens used before kMascaraImporte give
// its text for every value, and FormatearImporte gives the same text for a
// double and for the Moneda of that value.
TEST(FormatFloat, LasGrafiasDeLaMascaraDeImporteDanElMismoTexto) {
    // Rows near half a cent matter most here. 0.125 is exact in binary and rounds away from zero
    // to 0.13, while the double for 2.675 lies just below the tie and gives 2.67. Both -0.0 and
    // -0.004 must lose their sign.
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {0, "0.00"},
        {-0.0, "0.00"},
        {0.004, "0.00"},
        {-0.004, "0.00"},
        {0.005, "0.01"},
        {-0.005, "-0.01"},
        {0.125, "0.13"},
        {2.675, "2.67"},
        {0.5, "0.50"},
        {-12, "-12.00"},
        {999.995, "1,000.00"},
        {-1234.5, "-1,234.50"},
        {1234567.891, "1,234,567.89"},
        {99999.999, "100,000.00"},
        {123456789012.34, "123,456,789,012.34"},
        {-98765432109876.5, "-98,765,432,109,876.50"},
    };
    EXPECT_EQ(kMascaraImporte, u",0.00");
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        // The last two spellings include kMascaraImporte itself, so the constant is compared with
        // the older forms on each value.
        for (const char* grafia : {"0,.00", ",0.00", "#,##0.00"})
            EXPECT_EQ(FormatFloat(QString::fromLatin1(grafia), c.valor), texto) << grafia << " " << c.valor;
        EXPECT_EQ(FormatearImporte(c.valor), texto) << c.valor;
        // The conversion to Moneda must not move a value across a rounding boundary, or this text
        // would differ from the one for the double.
        EXPECT_EQ(FormatearImporte(Moneda::DesdeDouble(c.valor)), texto) << c.valor;
    }
}

// Rounding works on the value's decimal digits, not on the short form a reader would type.
// Seventeen decimals of 0.1 + 0.2 therefore show the trailing 4, while two decimals give 0.30. The
// section is chosen after rounding: -0.001 under ",0.00;(,0.00)" becomes a zero and gets no
// parentheses.
TEST(FormatFloat, RedondeaLejosDeCeroSobreDieciochoCifras) {
    Comprobar({
        {"0.00", -0.005, "-0.01"},
        {"0.00", 0.005, "0.01"},
        {"0.00", 0.125, "0.13"},  // an exact tie goes away from zero, not to even
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.00", 1.005, "1.00"},  // the double is 1.00499999999999989...
        {"0.00", 2.675, "2.67"},
        {"0.00", 9.9999, "10.00"},
        {"0.00", 0.1 + 0.2, "0.30"},
        {"0.00000000000000000", 0.1 + 0.2, "0.30000000000000004"},
        // A value that rounds to zero is a zero: no sign, the zero section.
        {"0.00", -0.004, "0.00"},
        {"0.00", -0.0, "0.00"},
        {",0.00;(,0.00)", -0.001, "0.00"},
        {"0;-0;'cero'", 0.2, "cero"},
    });
}

// Semicolons split a mask into sections for positive, negative and zero values, in that order. A
// negative section receives the magnitude, so parentheses or a minus appear only if that section
// writes them; when it is empty, the positive section is used and the sign returns, as in -3
// giving "-3.0". Quoted text is copied unread, and an unclosed quote runs to the end of the mask.
TEST(FormatFloat, SeccionesYTexto) {
    Comprobar({
        {",0.00;(,0.00)", -1234.5, "(1,234.50)"},
        {",0.00;(,0.00)", 1234.5, "1,234.50"},
        {",0.00;-,0.00", -12, "-12.00"},
        {",0.00;,0.00", -12, "12.00"},  // a negative section of its own shows no sign
        {"0;(0);'cero'", 0, "cero"},
        {"0;(0);'cero'", -5, "(5)"},
        {"0;(0);'cero'", 5, "5"},
        {"0.0;;", -3, "-3.0"},  // empty sections take the positive one
        {"0.0;;", 0, "0.0"},
        {"'$'#,##0", 5, "$5"},
        {"\"Total: \"0.00", 3, "Total: 3.00"},
        {"'a;b' 0;(0)", -1, "(1)"},  // ';' inside quotes is text
        {"'0#.,' 0", 7, "0#., 7"},
        {"0 'sin cierre", 7, "7 sin cierre"},
        {"E0", 4, "E4"},
    });
}

// An empty mask, or an empty positive section as in ";0", falls back to general notation with 15
// significant digits, so 0.1 + 0.2 reads "0.3". The exponent form starts between 0.0001 and
// 0.00001 for small values. 1e20 takes this form even under "0.00", but 123456789012345678.0 has
// 18 integer digits and still obeys its mask.
TEST(FormatFloat, SinMascaraComoFloatToStr) {
    Comprobar({
        {"", 1234.5, "1234.5"},
        {"", 0.1 + 0.2, "0.3"},
        {"", -7, "-7"},
        {"", 0, "0"},
        {"", 0.0001, "0.0001"},
        {"", 0.00001, "1E-5"},
        {"", 1.5e20, "1.5E20"},
        {"", 123456789012345678.0, "1.23456789012346E17"},
        {"", 100000000000000.0, "100000000000000"},
        {";0", 5, "5"},
        {"0.00", 1e20, "1E20"},  // more than 18 integer digits
        {"0", 123456789012345678.0, "123456789012345680"},
    });
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
}

// The machine's locale must never change a shown amount or date.
TEST(Formatos, NoDependenDelIdiomaDeLaMaquina) {
    // A default-constructed QLocale copies the current default, so this has to be taken before
    // setDefault.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString numero = FormatFloat(QStringLiteral("#,##0.00"), 1234.5);
    // With German rules these would read "1.234,50" and "Donnerstag".
    const QString fecha = FormatDateTime(QStringLiteral("dddd dd/mmm/yyyy"), QDate(2024, 3, 7));
    // The default is shared by the whole process, and later tests would inherit the German one.
    QLocale::setDefault(anterior);
    EXPECT_EQ(numero, QStringLiteral("1,234.50"));
    EXPECT_EQ(fecha, QStringLiteral("jueves 07/MAR/2024"));
}

// What Qt reads and writes by locale (edits, spin boxes) follows the
// process's format, not the machine's.
TEST(Formatos, ElFormatoNumericoDelProcesoEsPuntoYComa) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt and the C library keep separate numeric settings, so both are changed before the call
    // that must override them.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    FijarFormatoNumerico();
    // Has to be built after FijarFormatoNumerico, since it takes the default of that moment.
    const QLocale proceso;
    bool ok = false;
    const double leido = proceso.toDouble(QStringLiteral("1,234.5"), &ok);
    // localeconv returns storage the C library may overwrite, so the text is copied at once.
    const QString c = QString::fromLatin1(std::localeconv()->decimal_point);
    QLocale::setDefault(anterior);
    EXPECT_EQ(proceso.decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(proceso.groupSeparator(), QStringLiteral(","));
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(leido, 1234.5);
    EXPECT_EQ(c, QStringLiteral("."));
}

// "mm" means minutes after an hour and the month elsewhere, so "yyyy/mm/dd hh:mm:ss" uses both
// meanings. An unquoted am/pm marker puts the whole pattern on a 12-hour clock, even the hours
// written before it: 00:00 gives "12:00 am" and 13:05 gives "01:05 pm".
TEST(FormatDateTime, FechasYHoras) {
    const QDate fecha(2024, 3, 7);  // a Thursday
    // The 40 milliseconds show that "zzz" pads to "040".
    const QDateTime tarde(fecha, QTime(23, 57, 5, 40));
    const struct {
        const char* patron;
        // A valid date built with an empty time becomes midnight in Qt, which "c" treats as having
        // no time to show.
        QDateTime momento;
        const char* texto;
    } casos[] = {
        {"dd/mmm/yyyy", QDateTime(fecha, {}), "07/MAR/2024"},
        {"dd-mmm-yyyy", QDateTime(QDate(2024, 1, 5), {}), "05-ENE-2024"},
        {"mmm-yyyy", QDateTime(QDate(2024, 9, 1), {}), "SEP-2024"},
        {"dd/mm/yyyy", tarde, "07/03/2024"},
        {"d/m/yy", tarde, "7/3/24"},
        {"yyyy-mm-dd", tarde, "2024-03-07"},
        {"YYYY-MM-DD", tarde, "2024-03-07"},
        {"yyyy/mm/dd hh:mm:ss", tarde, "2024/03/07 23:57:05"},
        {"dddd dd", tarde, "jueves 07"},
        {"ddd", QDateTime(QDate(2024, 3, 10), {}), "dom"},
        {"d 'de' mmmm", tarde, "7 de MARZO"},
        {"ddddd", tarde, "07/03/2024"},
        {"dddddd", tarde, "jueves, 7 de MARZO de 2024"},
        {"hh:nn:ss", tarde, "23:57:05"},
        {"hh:nn:ss.zzz", tarde, "23:57:05.040"},
        {"t|tt", tarde, "23:57|23:57:05"},
        {"hh:nn am/pm", QDateTime(fecha, QTime(0, 0)), "12:00 am"},
        {"hh:nn am/pm", QDateTime(fecha, QTime(12, 0)), "12:00 pm"},
        {"hh:nn am/pm", QDateTime(fecha, QTime(13, 5)), "01:05 pm"},
        {"hh:nn AM/PM", QDateTime(fecha, QTime(11, 59)), "11:59 AM"},
        {"h:mm am/pm", QDateTime(fecha, QTime(9, 5)), "9:05 am"},
        {"hh:mm:ss AM/PM", tarde, "11:57:05 PM"},
        {"h:nn a/p", tarde, "11:57 p"},
        {"h ampm", tarde, "11 p. m."},
        {"h ampm", QDateTime(fecha, QTime(0, 30)), "12 a. m."},
        {"hh 'am/pm'", QDateTime(fecha, QTime(13, 0)), "13 am/pm"},  // quoted: still a 24-hour clock
        {"c", QDateTime(fecha, QTime(0, 0)), "07/03/2024"},
        {"c", tarde, "07/03/2024 23:57:05"},
        {"", tarde, "07/03/2024 23:57:05"},
        {"\"Hora:\" h:mm am/pm", QDateTime(fecha, QTime(18, 40)), "Hora: 6:40 pm"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.patron), c.momento), QString::fromUtf8(c.texto)) << c.patron;
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), fecha), QStringLiteral("07/03/2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), QTime(8, 3)), QStringLiteral("08:03"));
    EXPECT_EQ(FechaACadena(fecha), QStringLiteral("07/03/2024"));
    EXPECT_EQ(HoraACadena(QTime(7, 4, 9)), QStringLiteral("07:04:09"));
    EXPECT_EQ(FechaHoraACadena(tarde), QStringLiteral("07/03/2024 23:57:05"));
    // Midnight drops the time part here too, as "c" does, so a caller cannot count on a fixed
    // length.
    EXPECT_EQ(FechaHoraACadena(QDateTime(fecha, QTime(0, 0))), QStringLiteral("07/03/2024"));
}

}  // namespace
