#pragma once
// The till settings the back office keeps, without their windows: the order
// of the staggered discounts (PARAMETROS_GENERALES.ESCALONADO) as the
// discount-rule screen lists it, a cashier's capture-grid layout
// (CONFIGURACION) as its editor keeps it, and the print variables' formats
// (VARIABLES) as the formats screen offers and shows them. The renderer
// (printing/UntImpresorFormas.h, FormatoVariable) applies them.
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>

#include <vector>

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

// ---- Capture-screen layout ------------------------------------------------------------------

// A field of the till's capture line the layout offers, with its caption and
// whether and how wide it shows in the default layout.
struct TCampoCaptura {
    QString campo;
    QString titulo;
    bool visible = false;
    int ancho = 64;
};
// The 25 fields by index (TEXTO 0, CANTIDAD 1, VR_UNITARIO 2 ... VR_UNIDAD_EMPAQUE 24).
const std::vector<TCampoCaptura>& CamposCaptura();
// The order the editor shows them in, as indexes of CamposCaptura: 0 to 3,
// the rates before the values, VR_BASE before VR_NETO, then 12 to 24.
const std::vector<int>& OrdenEditorCaptura();

// One CONFIGURACION row: its column's place (0-based), field, width and
// visibility.
struct TColumnaPantalla {
    int posicion = 0;
    QString campo;
    int tamano = 0;
    bool visible = false;
    bool operator==(const TColumnaPantalla&) const = default;
};
// The default layout: one row per field in index order (POSICION = index).
std::vector<TColumnaPantalla> ConfiguracionPredeterminada();
// The cashier's rows as stored (empty: none). Raises fb::Error.
std::vector<TColumnaPantalla> LeerConfiguracionPantalla(fb::Database& db, fb::Transaction& tr, int usuario);
// Replaces the cashier's rows by these (a delete, then one insert each), in
// tr; the caller commits or rolls back. Raises fb::Error.
void GrabarConfiguracionPantalla(fb::Database& db, fb::Transaction& tr, int usuario,
                                 const std::vector<TColumnaPantalla>& columnas);

// The editor's width for the visible columns' widths: 28 more than their
// sum, at least 520; crecer is what the description column grows by to
// reach 520.
struct TAjusteAncho {
    int ancho = 520;
    int crecer = 0;
};
TAjusteAncho AjustarAncho(int sumaVisibles);
inline constexpr int kAnchoMinimoEditor = 520;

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
