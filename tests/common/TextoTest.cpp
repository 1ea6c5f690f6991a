/*
 * Pins the text helpers: cutting and searching by position, walking a separated list, replacing
 * and padding, incrementing document codes, and filtering keys typed into a numeric field.
 * Positions in the cutting, searching and replacing helpers count from one, while the key filter
 * takes a caret offset from zero. Two helpers also report through a reference argument:
 * ExtraerCampo moves the position on, and ValidarTeclaNumerica clears a refused key. Both
 * therefore need a variable that the caller reads back after the call.
 */
#include "common/FncQuorvi.h"

#include <gtest/gtest.h>

#include <QStringList>

// Lengths and starts out of range are clamped, not refused: a negative length gives an empty text,
// one that is too long gives the whole text, and a start of 0 counts as 1.
TEST(Texto, CortesYPosiciones) {
    const QString hola = QStringLiteral("Hola");
    EXPECT_EQ(Izquierda(hola, 2), u"Ho");
    EXPECT_EQ(Izquierda(hola, 10), hola);
    EXPECT_EQ(Izquierda(hola, 0), u"");
    EXPECT_EQ(Izquierda(hola, -3), u"");
    EXPECT_EQ(Derecha(hola, 2), u"la");
    EXPECT_EQ(Derecha(hola, 10), hola);
    EXPECT_EQ(Derecha(hola, 0), u"");
    EXPECT_EQ(Derecha(hola, -1), u"");
    EXPECT_EQ(CopiarDesde(hola, 0), hola);
    EXPECT_EQ(CopiarDesde(hola, 3), u"la");
    EXPECT_EQ(CopiarDesde(hola, 5), u"");

    const QString lista = QStringLiteral("a;b;c");
    // The result is a position from one, with 0 for not found, and the search includes the start
    // itself. In "a;b;c" the separators are at 2 and 4, so starting at 3 gives 4 and starting at 5
    // gives 0. An empty text is found at the start, unless that lies past the end.
    struct {
        QString sub;
        qint16 inicio, esperado;
    } casos[] = {
        {";", 1, 2}, {";", 0, 2}, {";", -4, 2}, {";", 3, 4}, {";", 5, 0},
        {";", 6, 0}, {"x", 1, 0}, {"", 3, 3},   {"", 6, 0},  {"b;c", 2, 3},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PosicionDesde(lista, c.sub, c.inicio), c.esperado) << qPrintable(c.sub) << " desde " << c.inicio;
}

// A separator at the end does not add an empty field, yet an empty text still counts as one empty
// field.
TEST(Texto, ExtraerCampoRecorreLaLista) {
    struct {
        QString texto;
        QStringList campos;
    } casos[] = {
        {"0;6;3", {"0", "6", "3"}},
        {"a;;b", {"a", "", "b"}},
        {"0;6;3;2;0;3;", {"0", "6", "3", "2", "0", "3"}},
        {"", {""}},
    };
    for (const auto& c : casos) {
        // Zero asks for the first field; afterwards the function keeps its place in this variable,
        // and -1 marks the end.
        qint16 posicion = 0;
        QStringList leidos;
        // The limit of 20 turns a position that never reaches -1 into a failed comparison instead
        // of an endless loop.
        for (int vuelta = 0; vuelta < 20 && posicion != -1; ++vuelta) {
            const QString campo = ExtraerCampo(c.texto, QStringLiteral(";"), posicion);
            // The end is not reported together with the last field: one further call returns an
            // empty text and sets -1, so the position must be tested before the field is used.
            if (posicion != -1)
                leidos << campo;
            else
                EXPECT_EQ(campo, u"");
        }
        EXPECT_EQ(leidos, c.campos) << qPrintable(c.texto);
        EXPECT_EQ(posicion, -1);
        // A call past the end must not start over from the first field.
        EXPECT_EQ(ExtraerCampo(c.texto, QStringLiteral(";"), posicion), u"");
        EXPECT_EQ(posicion, -1);
    }
    qint16 posicion = 0;
    EXPECT_EQ(ExtraerCampo(QStringLiteral("uno||dos"), QStringLiteral("||"), posicion), u"uno");
    // The whole separator is skipped: "uno||" takes five characters, so the next field starts at
    // 6.
    EXPECT_EQ(posicion, 6);
    EXPECT_EQ(ExtraerCampo(QStringLiteral("uno||dos"), QStringLiteral("||"), posicion), u"dos");
}

// The numbers are the start and how many characters to remove. Removing 0 inserts, a count past
// the end stops at the end, and a start past the end appends.
TEST(Texto, ReemplazarYRellenar) {
    EXPECT_EQ(ReemplazarDesde(QStringLiteral("1,5"), QStringLiteral("."), 2, 1), u"1.5");
    EXPECT_EQ(ReemplazarDesde(QStringLiteral("abc"), QStringLiteral("XY"), 2, 0), u"aXYbc");
    EXPECT_EQ(ReemplazarDesde(QStringLiteral("abcdef"), QStringLiteral("-"), 2, 3), u"a-ef");
    EXPECT_EQ(ReemplazarDesde(QStringLiteral("abc"), QStringLiteral("X"), 3, 200), u"abX");
    EXPECT_EQ(ReemplazarDesde(QStringLiteral("abc"), QStringLiteral("X"), 10, 1), u"abcX");

    // The number is padded as text and its last characters are kept: 12345 in three places loses
    // its first digits, and the zeros for -12 go before the minus.
    EXPECT_EQ(RellenarCeros(12345, 3), u"345");
    EXPECT_EQ(RellenarCeros(-12, 5), u"00-12");
    EXPECT_EQ(RellenarCeros(7, 5), u"00007");
    EXPECT_EQ(RellenarCeros(0, 1), u"0");
    EXPECT_EQ(RellenarCeros(7, 0), u"");
}

// The digits of the whole code form one number, and the result goes back into the digit places
// while other characters stay put: A1B9 holds 19, which becomes 20 and gives A2B0. A carry with no
// place left is lost, so 99 becomes 00.
TEST(Texto, IncrementarCodigo) {
    const std::pair<QString, QString> casos[] = {
        {"FAC-0099", "FAC-0100"},
        {"A1B9", "A2B0"},
        {"99", "00"},
        {"ABC", "ABC"},
        {"", ""},
        {"A-9", "A-0"},
        {"NAE-01-00000009", "NAE-01-00000010"},
        {"DEV-03-00000041", "DEV-03-00000042"},
        // More digit positions than the padded number fills: zeros on the left.
        {"00000000000000000009", "00000000000000000010"},
        // The largest 32-bit number goes on instead of wrapping to a negative one.
        {"X2147483647", "X2147483648"},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(IncrementarCodigo(codigo), esperado) << qPrintable(codigo);
    // The limit applies to the number read, not to the result: 2147483648 can be reached from the
    // code before it but cannot be incremented again.
    EXPECT_THROW(IncrementarCodigo(QStringLiteral("X2147483648")), ErrorConversion);
    EXPECT_THROW(IncrementarCodigo(QStringLiteral("99999999999999999999999")), ErrorConversion);
}

// The text returned is what the field should hold before the key is inserted. Typing 5 over a lone
// "0" returns an empty text, so the field ends up with 5 and not 05.
TEST(Texto, ValidarTeclaNumerica) {
    struct {
        QString texto;
        char16_t tecla;
        // The start is the caret offset and the length is the selection, which the key would
        // replace; the last two are the allowed integer and decimal places. A point may split
        // existing digits if what follows fits: in 12345 it is refused at 2, leaving 345, and
        // accepted at 3, leaving 45.
        qint16 inicio, longitud, enteros, decimales;
        QString resultado;
        bool aceptada;
    } casos[] = {
        {"12.5", u'7', 4, 0, 5, 2, "12.5", true},
        {"12.55", u'7', 5, 0, 5, 2, "12.55", false},
        {"0", u'5', 1, 0, 5, 2, "", true},
        {"0", u'5', 0, 0, 5, 2, "", true},
        {"0", u'.', 1, 0, 5, 2, "0", true},
        {"12", u'\b', 2, 0, 5, 2, "12", true},
        {"12", u'\r', 2, 0, 5, 2, "12", true},
        {"12", u'a', 2, 0, 5, 2, "12", false},
        {"12", u'-', 0, 0, 5, 2, "12", true},
        {"-12", u'-', 0, 0, 5, 2, "-12", false},
        {"-12", u'-', 0, 1, 5, 2, "-12", true},  // the selected minus is typed over
        {"12", u'-', 1, 0, 5, 2, "12", false},
        {"12", u'.', 2, 0, 5, 2, "12", true},
        {"12", u',', 2, 0, 5, 2, "12", false},
        {"12.5", u'.', 4, 0, 5, 2, "12.5", false},
        {"12", u'.', 2, 0, 5, 0, "12", false},
        {"12345", u'.', 2, 0, 5, 2, "12345", false},  // three digits would follow
        {"12345", u'.', 3, 0, 5, 2, "12345", true},
        {"123456", u'.', 6, 0, 5, 2, "123456", false},  // more integer digits than allowed
        {"123", u'4', 3, 0, 3, 2, "123", false},
        {"123", u'4', 0, 3, 3, 2, "123", true},   // the whole selection is typed over
        {"-12", u'3', 3, 0, 3, 2, "-12", false},  // the minus takes an integer place
        {"-12", u'3', 0, 0, 5, 2, "-12", false},  // not before the minus
        {"-12", u'3', 1, 0, 5, 2, "-12", true},
        {"12.5", u'3', 1, 0, 5, 2, "12.5", true},
    };
    for (const auto& c : casos) {
        // A copy, because the call may clear the key and the row's own key is still needed for the
        // comparison.
        QChar tecla(c.tecla);
        const QString r = ValidarTeclaNumerica(c.texto, tecla, c.inicio, c.longitud, c.enteros, c.decimales);
        const QString nombre =
            c.texto + QStringLiteral(" + ") + QChar(c.tecla) + QStringLiteral(" @") + QString::number(c.inicio);
        EXPECT_EQ(r, c.resultado) << qPrintable(nombre);
        // A refused key comes back as the null character. The text alone cannot show a refusal,
        // since it is mostly unchanged either way.
        EXPECT_EQ(tecla, c.aceptada ? QChar(c.tecla) : QChar(0)) << qPrintable(nombre);
    }
}
