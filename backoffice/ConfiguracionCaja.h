#pragma once
// The till settings the back office keeps, without their windows: the order
// of the staggered discounts (PARAMETROS_GENERALES.ESCALONADO) as the
// discount-rule screen lists it, and the print variables' formats
// (VARIABLES) as the formats screen offers and shows them. The renderer
// (printing/UntImpresorFormas.h, FormatoVariable) applies them.
#include <QString>
#include <QStringList>

namespace configuracioncaja {

// The discount rule the screen offers: "Por promoción".
inline constexpr int kReglaPorPromocion = 4;
// The three kinds of staggered discount, in their default order.
const QStringList& TiposEscalonado();

// The three items of the staggered-discount list from ESCALONADO: the
// default order for an empty value; otherwise the text right-trimmed, less
// its first three characters, cut at each ":" (a piece is the text before
// its ":"; what follows the last one is no piece), the pieces in order, and
// the kinds not met filling the items left empty, in the default order.
QStringList OrdenEscalonado(const QString& escalonado);

// ---- Print variables ------------------------------------------------------------------------

// The kind of a variable by VARIABLES.TIPO: "0" text, "1" number, "5" date,
// also as the store's rows write them ("T", "V", "F"); any other kind has no
// format.
enum class TClaseVariable { Otra, Texto, Numero, Fecha };
TClaseVariable ClaseVariable(const QString& tipo);

// What the screen offers, by FORMATO (numbers, dates) or FORMATOTEXTO
// (texts) "0" onwards: "###,###,###" ... "###,###,##0.00"; "dd/mm/aa" ...
// "aaaa/mm/dd"; "Normal", "Mayusculas", "Minusculas".
const QStringList& PatronesNumericos();
const QStringList& PatronesFecha();
const QStringList& FormatosTexto();

// The FORMATO column's text: the offered text of the variable's pattern or
// case; the stored digit itself when it names none.
QString TextoFormato(const QString& tipo, const QString& formato, const QString& formatoTexto);

// The number patterns whose decimals are set (DECIMALES): "2" to "5".
bool PatronConDecimales(int indice);
// The amounts in words whose closing text (CONTENIDO) is edited: 301, 311, 313.
bool ConTextoFinal(int variable);

}  // namespace configuracioncaja
