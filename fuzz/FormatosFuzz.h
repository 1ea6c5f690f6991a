#pragma once
// The "Formatos" tab's settings an import fuzz target's input chooses with
// its first two bytes: the date order, four-digit years, leading zeros and
// the currency from the first; the date and time separators and the decimal
// and thousands separators from the second.
#include "backoffice/interchange/LectoresImportacion.h"

#include <array>
#include <cstdint>
#include <utility>

inline TFormatosImportacion FormatosFuzz(uint8_t a, uint8_t b) {
    static const std::array<QChar, 4> fechas = {u'/', u'-', u'.', QChar()};
    static const std::array<QChar, 4> horas = {u':', u'.', QChar(), u'h'};
    static const std::array<std::pair<QChar, QChar>, 4> numeros = {
        std::pair{QChar(u'.'), QChar(u',')}, {u',', u'.'}, {u'.', QChar()}, {u',', u' '}};
    TFormatosImportacion f;
    f.OrdenFecha = a % 6;
    f.CuatroDigitosAno = a & 0x08;
    f.CerosFecha = a & 0x10;
    f.Moneda = a & 0x20 ? QStringLiteral("$") : a & 0x40 ? QStringLiteral("COP") : QString();
    f.SeparadorFecha = fechas[b & 3];
    f.SeparadorHora = horas[(b >> 2) & 3];
    f.Decimal = numeros[(b >> 4) & 3].first;
    f.Miles = numeros[(b >> 4) & 3].second;
    return f;
}
