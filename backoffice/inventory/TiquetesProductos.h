#pragma once
// The product tickets (option 1250) without their window: the product list
// the check tree and the cards stand on, and the cards' rows.
//
// The list, in memory and ordered by CODIGO_INT, unites three kinds of rows:
// "Todos los articulos" (CODIGO_INT "-1", CLASIFICACION empty), one row per
// classification (its code, CLASIFICACION "-1") and one per product (its
// classification, code and subcode joined by '-', so that two products never
// share a key; CLASIFICACION its classification). CLASE is "G" for the first
// two kinds and "A" for products; MARCA is the tree's mark (0, 1, 2);
// PRECIO_MEDIDA is calculated (PrecioPorMedida).
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>

#include <vector>

inline const QString kSinArticulosTiquetes = QStringLiteral("No existen artículos creados. Revise.");
inline const QString kSinTarjetasTiquetes = QStringLiteral("< Seleccione los artículos a mostrar >");

// The price divided by the first characteristic read as a number; 0 when
// the characteristic is 0, empty or not a number ("XL", "250 g").
double PrecioPorMedida(double precio, const QString& caracteristica);

// One row of a card: its tag, field, caption and display mask (empty: text).
struct TFilaTiquete {
    int tag;
    QString campo;
    QString titulo;
    QString formato;
};
// The 22 rows, tags 0 to 21 in order.
const std::vector<TFilaTiquete>& FilasTiquete();

// The list read in tr into lista (closed and defined again). Raises fb::Error.
void CargarListaTiquetes(fb::Transaction& tr, datos::TClientDataSet& lista);
// Whether the list holds a product row.
bool HayProductosTiquetes(datos::TDataSet& lista);
