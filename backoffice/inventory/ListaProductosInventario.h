#pragma once
// What the product picker of the inventory capture screens reads, without
// its window (TFrmPsListaProductos, backoffice/inventory/UntPsListaProductos.h):
// the store's products that can be captured, the characteristics of one of
// them, and the program-wide search column.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>

// The product search column of the picker and the capture screens:
// "NOMBRE", "REFERENCIA" or "CODIGO_BARRAS"; empty (the start) counts as
// "NOMBRE". It keeps its value while the program runs.
extern QString CampoBusqueda;
// CampoBusqueda with the empty start read as "NOMBRE".
QString ColumnaBusqueda();

// The ordinary products (TIPO 'N': kits are never captured) whose unit
// exists, read in tr into lista (closed and redefined): CODIGO, SUBCODIGO,
// NOMBRE, CODIGO_BARRAS, REFERENCIA, TARIFA_IVA, TOPE_MINIMO, TOPE_MAXIMO,
// PUNTO_REORDEN, CODIGO_UNIDAD, NOMBRE_UNIDAD, CLASIFICACION, PESO, PESABLE.
void CargarProductosInventario(fb::Transaction& tr, datos::TClientDataSet& lista);

// The ten characteristics of a product with their names in its
// classification; a name that is null there leaves its value out (Visible).
struct TCaracteristicasProducto {
    QStringList Valores;
    QStringList Nombres;
    QList<bool> Visible;
};
TCaracteristicasProducto LeerCaracteristicas(fb::Transaction& tr, qint64 codigo, qint64 subcodigo);
