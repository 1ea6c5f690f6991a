#pragma once
// Colours as the layouts and the forms' settings store them: a 32-bit signed
// value. Zero or more is an RGB colour written 0x00BBGGRR (16777215 white);
// a negative value names a system colour by its low byte. Rows written by
// different versions carry 0x80 or 0xFF in the top byte, so -2147483640 and
// -16777208 are both the window text colour (index 8).
//
// System colours are those of a Windows installation left at its defaults,
// from one fixed table: a layout prints alike whatever desktop it runs on.
// This is the suite's one conversion of stored colours.
#include <QColor>
#include <QtGlobal>

namespace impresion {

// Indices of the system colours the suite names.
inline constexpr int kColorVentana = 5;       // window background
inline constexpr int kColorTextoVentana = 8;  // window text
inline constexpr int kColorCaraBoton = 15;    // button face

inline constexpr qint32 kBlanco = 16777215;
// The window text colour as new objects store it.
inline constexpr qint32 kTextoVentana = qint32(0xFF000000u | kColorTextoVentana);

// The colour a stored value draws with (opaque). A system index without a
// colour in the table gives black, as the system does.
QColor ColorDeValor(qint32 valor);

// The stored value of an RGB colour: 0x00BBGGRR (alpha is dropped).
qint32 ValorDeColor(const QColor& color);

// The default colour of system index 0 to 30; black for any other.
QColor ColorSistema(int indice);

}  // namespace impresion
