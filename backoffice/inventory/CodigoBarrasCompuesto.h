#pragma once
// Composite barcodes: a scanned code that carries, in fixed places, a
// product's barcode with a quantity, a unit price or a total price (weighing
// scales and labelling machines print them). A layout (CODIGO_COMPUESTO) lists
// its fields (CODIGO_COMPUESTO_DET, one per concept) and the products that use
// it (CODIGO_COMPUESTO_ART); the till splits the codes it reads with them
// (TEntradaLinea::DecodificarCompuesto) and the table-transfer engine copies
// them to the tills. The fields stand one after the other in the layout's
// order: the first from character 1 to its width, each next one from one past
// the previous end to that end plus its width (1-based, inclusive).
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>

#include <vector>

inline const QString kMensajeAnchoCero = QStringLiteral("El ancho del campo no puede ser cero.");
inline const QString kMensajeDecimalesMayores =
    QStringLiteral("El valor del campo decimales no puede ser mayor al del campo ancho.");
inline const QString kMensajeSoloNumerosCompuesto = QStringLiteral("En campo solo permite valores numericos.");
inline const QString kMensajeNegativoCompuesto = QStringLiteral("El valor no puede ser negativo.");
inline const QString kMensajeDescripcionCompuesto = QStringLiteral("El campo descripción no puede estar en blanco");
inline const QString kConfirmarBorrarCompuesto = QStringLiteral("¿Desea eliminar el código de barras compuesto?");
inline const QString kConfirmarBorrarElemento = QStringLiteral("¿Desea eliminar el registro?");

// CCD_CONCEPTO.
enum : int { kConceptoBarras = 1, kConceptoCantidad = 2, kConceptoPrecioUnitario = 3, kConceptoPrecioTotal = 4 };
// "Código de barras", "Cantidad", "Precio unitario", "Precio Total"; empty for
// any other value.
QString NombreConceptoCompuesto(int concepto);

// One field's first and last character.
struct TPosicionCompuesta {
    int inicio = 0;
    int fin = 0;
    bool operator==(const TPosicionCompuesta&) const = default;
};
// The places of fields of these widths, in this order.
std::vector<TPosicionCompuesta> PosicionesCompuestas(const std::vector<int>& anchos);
// CCD_POSICIONI and CCD_POSICIONF of every row of campos (a layout's fields,
// in the order the layout lists them) from their CCD_ANCHO, each row whose
// places change posted. Raises what a post raised.
void RecalcularPosiciones(datos::TDataSet& campos);

// What "Insertar" of the field dialog says of a width and its decimals: a
// width of 0, decimals not below the width (a barcode field has none).
enum class TRevisionCampo { Valido, AnchoCero, DecimalesMayores };
TRevisionCampo RevisarCampoCompuesto(int ancho, int decimales);

// The products no layout uses yet (by code, whatever the subcode), for
// "Agregar producto(s)": CODIGO, SUBCODIGO, NOMBRE, REFERENCIA,
// CODIGO_BARRAS and MARCA 'N', by code and subcode. Raises fb::Error.
void LeerProductosSinCompuesto(fb::Transaction& tr, datos::TClientDataSet& destino);

// The fields and products of layout codigo deleted in tr (the layout's own
// row is the caller's). Raises fb::Error.
void BorrarDetallesCompuesto(fb::Transaction& tr, qint64 codigo);
