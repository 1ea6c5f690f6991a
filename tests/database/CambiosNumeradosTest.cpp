#include "database/CambiosNumerados.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TextoCambio, ElDecimalMasCortoQueDevuelveElNumeroGuardado) {
    const struct {
        double numero;
        const char* texto;
    } casos[] = {
        {0, "0"},
        {37, "37"},
        {124.25, "124.25"},
        {9001.5, "9001.5"},
        {double(36.1f), "36.1"},              // read back from a FLOAT column
        {double(1234567.125f), "1234567.1"},  // the nearest single to 1234567.1
        {0.1, "0.1"},                         // a double, not a single
        {16777217, "16777217"},               // beyond single precision
        {-2.5, "-2.5"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(basedatos::TextoCambio(c.numero), QString::fromLatin1(c.texto)) << c.texto;
}

TEST(TextoVersion, LasVersionesGuardadasSeMuestranConPuntos) {
    const struct {
        const char* guardado;
        const char* texto;
    } casos[] = {
        {"0,0,4,7", "0.0.4.7"},  // the installer's seed row
        {"0.0.5.0", "0.0.5.0"},  // the later rows
        {" 0,0,1,0 ", "0.0.1.0"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(basedatos::TextoVersion(QString::fromLatin1(c.guardado)), QString::fromLatin1(c.texto)) << c.guardado;
}

}  // namespace
