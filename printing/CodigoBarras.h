#pragma once
// Barcodes drawn with libzint: the symbology names the products store
// (PRODUCTO.TIPO_CODIGO_BARRAS) mapped to libzint's, and a code's bars (with
// its text under them or not) painted into a rectangle with QPainter, as
// vectors, at any resolution.
//
// Code 128 subsets A and C and the EAN-128 (GS1-128) subsets cannot be
// forced with this libzint: they take its automatic subsets (B is forced).
// GS1-128 codes carry their application identifiers in parentheses, as
// "(01)07701234567890".
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace impresion {

// The 23 names in the order of their type numbers 0 to 22.
const QStringList& NombresTipoBarras();
// libzint's symbology for a name; EAN-13 for any other (the empty one too).
int TipoBarras(const QString& nombre);
// The symbology's name for messages ("EAN-13", "Code 39", ...).
QString NombreSimbologia(int simbologia);

// Whether libzint encodes the code in that symbology; error gets its reason
// (libzint's text) when it does not.
bool CodigoBarrasValido(const QString& codigo, int simbologia, QString* error = nullptr);
// Paints the code's bars filling marco (the text under them when conTexto);
// false, and nothing painted, when libzint refuses the code.
bool DibujarCodigoBarras(QPainter& pintor, const QRectF& marco, const QString& codigo, int simbologia, bool conTexto);

}  // namespace impresion
