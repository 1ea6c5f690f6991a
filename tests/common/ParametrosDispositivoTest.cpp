// The scale's and the display's parameter strings: reading, writing and the
// round trip the device panel makes.
#include "common/ParametrosDispositivo.h"

#include <gtest/gtest.h>

namespace {

// The text holds six list indices, then for a scale the separator and the factor, and last the
// write string, which has no ";" after it. An empty text gives the defaults, so writing it back
// yields a full string instead of an empty one.
TEST(ParametrosDispositivo, CadenasYSusCampos) {
    const struct {
        const char* texto;
        bool bascula;
        std::array<int, 6> indices;
        const char* separador;
        const char* factor;
        const char* escritura;
        const char* escrita;  // the string written back
    } casos[] = {
        {"", true, {0, 6, 3, 2, 0, 3}, ",", "1", "", "0;6;3;2;0;3;,;1;"},
        {"", false, {0, 6, 3, 2, 0, 3}, ",", "1", "", "0;6;3;2;0;3;"},
        {"0;6;3;2;0;3;,;1;X", true, {0, 6, 3, 2, 0, 3}, ",", "1", "X", "0;6;3;2;0;3;,;1;X"},
        {"2;10;3;2;0;3;", false, {2, 10, 3, 2, 0, 3}, ",", "1", "", "2;10;3;2;0;3;"},
        {"4;11;0;4;2;1;P", false, {4, 11, 0, 4, 2, 1}, ",", "1", "P", "4;11;0;4;2;1;P"},
        {"1;5;2;1;1;0;.;100;W", true, {1, 5, 2, 1, 1, 0}, ".", "100", "W", "1;5;2;1;1;0;.;100;W"},
        // Without the final ";": read as if it were there.
        {"0;6;3;2;0;3", false, {0, 6, 3, 2, 0, 3}, ",", "1", "", "0;6;3;2;0;3;"},
        {"0;6;3;2;0;3;,;1", true, {0, 6, 3, 2, 0, 3}, ",", "1", "", "0;6;3;2;0;3;,;1;"},
    };
    for (const auto& c : casos) {
        const TParametrosDispositivo p = LeerParametrosDispositivo(QLatin1String(c.texto), c.bascula);
        EXPECT_EQ(p.indices, c.indices) << c.texto;
        // A display string has no place for these two fields, so they are checked for scales
        // alone.
        if (c.bascula) {
            EXPECT_EQ(p.separador, QLatin1String(c.separador)) << c.texto;
            EXPECT_EQ(p.factor, QLatin1String(c.factor)) << c.texto;
        }
        EXPECT_EQ(p.escritura, QLatin1String(c.escritura)) << c.texto;
        const QString escrita = EscribirParametrosDispositivo(p);
        EXPECT_EQ(escrita, QLatin1String(c.escrita)) << c.texto;
        // The written string reads back to the same choices.
        EXPECT_EQ(LeerParametrosDispositivo(escrita, c.bascula), p) << c.texto;
    }
}

// The indices are looked up by their text, so the expected string pins the order of the lists:
// COM3 must stay at 2 and 57600 at 10. Inserting an entry before them would change what an already
// written string means. The other four fields keep their defaults 3, 2, 0 and 3.
TEST(ParametrosDispositivo, ComTresA57600EnElVisor) {
    TParametrosDispositivo p = LeerParametrosDispositivo(QString(), false);
    p.indices[0] = int(ListasDispositivo()[0].indexOf(QStringLiteral("COM3")));
    p.indices[1] = int(ListasDispositivo()[1].indexOf(QStringLiteral("57600")));
    EXPECT_EQ(EscribirParametrosDispositivo(p), u"2;10;3;2;0;3;");
}

// Once the text is not empty, each of the six indices must be a whole number: an empty field or
// "3.5" is an error and does not fall back to the default.
TEST(ParametrosDispositivo, UnCampoQueNoEsNumeroSeInforma) {
    for (const char* texto : {"0;x;3;2;0;3;", "0;6;3;;0;3;", "0;6;3;2;0;3.5;", "a"})
        EXPECT_THROW(LeerParametrosDispositivo(QLatin1String(texto), false), ErrorConversion) << texto;
    // The scale format goes through the same check, and the message quotes the offending field so
    // the user can find it.
    try {
        LeerParametrosDispositivo(QStringLiteral("0;x;3;2;0;3;"), true);
    } catch (const ErrorConversion& e) {
        EXPECT_EQ(e.Mensaje(), u"'x' no es un valor entero válido");
    }
}

}  // namespace
