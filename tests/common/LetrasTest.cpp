/*
 * Checks the Spanish wording of numbers and of money amounts, both taken as digit strings.
 * NumeroALetras words a whole number and leaves a trailing space, or nothing at all for zero;
 * ValorEnLetras gives the full phrase with currency and cents, without a space at either end. Text
 * that is not a plain number raises ErrorConversion in both.
 */
#include "common/FncQuorvi.h"

#include <gtest/gtest.h>

// A thousand alone is "MIL", but after a million it keeps its "UN": 1001000 gives "UN MILLON UN
// MIL ". Exactly 100 is "CIEN", also before "MIL", while 101 turns to "CIENTO". Leading zeros are
// ignored.
TEST(Letras, NumeroALetras) {
    const std::pair<QString, QString> casos[] = {
        {"0", ""},
        {"1", "UN "},
        {"5", "CINCO "},
        {"-5", "MENOS CINCO "},
        {"05", "CINCO "},
        {"11", "ONCE "},
        {"12", "DOCE "},
        {"13", "TRECE "},
        {"14", "CATORCE "},
        {"15", "QUINCE "},
        {"16", "DIECISEIS "},
        {"17", "DIECISIETE "},
        {"18", "DIECIOCHO "},
        {"19", "DIECINUEVE "},
        {"20", "VEINTE "},
        {"21", "VEINTIUN "},
        {"26", "VEINTISEIS "},
        {"45", "CUARENTA Y CINCO "},
        {"100", "CIEN "},
        {"101", "CIENTO UN "},
        {"115", "CIENTO QUINCE "},
        {"999", "NOVECIENTOS NOVENTA Y NUEVE "},
        {"1000", "MIL "},
        {"1234", "MIL DOSCIENTOS TREINTA Y CUATRO "},
        {"11000", "ONCE MIL "},
        {"21000", "VEINTIUN MIL "},
        {"100000", "CIEN MIL "},
        {"101000", "CIENTO UN MIL "},
        {"1000000", "UN MILLON "},
        {"1001000", "UN MILLON UN MIL "},
        {"2000000", "DOS MILLONES "},
        {"10001000", "DIEZ MILLONES UN MIL "},
        {"1000000000", "UN MIL MILLONES "},
        {"1000000000000", "UN BILLON "},
        {"2000000000000", "DOS BILLONES "},
        {"21000000000000", "VEINTIUN BILLONES "},
    };
    for (const auto& [digitos, letras] : casos)
        EXPECT_EQ(NumeroALetras(digitos), letras) << qPrintable(digitos);
    EXPECT_THROW(NumeroALetras(QStringLiteral("12a")), ErrorConversion);
    // A decimal point is rejected too, so the whole part must be separated before it is worded.
    EXPECT_THROW(NumeroALetras(QStringLiteral("1.5")), ErrorConversion);
}

// "DE" goes before the currency when the whole part ends in millions. Zero cents drop the "CON"
// part, and with enLetras false the cents keep two digits, as in "05". 0.125 gives twelve cents,
// whereas FormatFloat shows 0.13; 2.345 gives thirty-five.
TEST(Letras, ValorEnLetras) {
    struct {
        QString importe;
        bool enLetras;
        QString esperado;
    } casos[] = {
        {"1234.5", true, "MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA CENTAVOS"},
        {"1234.5", false, "MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON 50 CENTAVOS"},
        {"1000000", true, "UN MILLON DE PESOS"},
        {"1000000", false, "UN MILLON DE PESOS"},
        {"2000000.25", true, "DOS MILLONES DE PESOS CON VEINTICINCO CENTAVOS"},
        {"21000", true, "VEINTIUN MIL PESOS"},
        {"1500.00", true, "MIL QUINIENTOS PESOS"},
        {"1500.00", false, "MIL QUINIENTOS PESOS"},
        {"0.5", true, "PESOS CON CINCUENTA CENTAVOS"},
        {"-5.5", true, "MENOS CINCO PESOS CON CINCUENTA CENTAVOS"},
        {"0", true, "PESOS"},
        {"0.125", true, "PESOS CON DOCE CENTAVOS"},
        {"2.345", true, "DOS PESOS CON TREINTA Y CINCO CENTAVOS"},
        {"0.05", true, "PESOS CON CINCO CENTAVOS"},
        {"0.05", false, "PESOS CON 05 CENTAVOS"},
        {"16", true, "DIECISEIS PESOS"},
        {"26", true, "VEINTISEIS PESOS"},
        {"100", true, "CIEN PESOS"},
        {"115", true, "CIENTO QUINCE PESOS"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValorEnLetras(c.importe, QStringLiteral("PESOS"), QStringLiteral("CENTAVOS"), c.enLetras), c.esperado)
            << qPrintable(c.importe);
    // Grouping commas are refused, so an amount already formatted for display cannot be passed in.
    EXPECT_THROW(ValorEnLetras(QStringLiteral("1,234.50"), QStringLiteral("PESOS"), QStringLiteral("CENTAVOS"), true),
                 ErrorConversion);
}
