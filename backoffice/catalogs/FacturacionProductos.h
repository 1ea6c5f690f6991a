#pragma once
// The bulk change of the products' e-invoicing data: the standard unit of
// measure (CODE_UNIT) or the article's identification standard
// (PRODUCT_TYPE and its code) of every product ticked in a tree of
// classifications and products.
//
// The whole change is one transaction: an error rolls every product back
// and is raised, so the success message is shown only after the commit.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QList>
#include <QString>

#include <utility>

namespace facturacion {

// The five popup items of the products list.
enum class TCambioFel { Unidad, Adopcion, Unspsc, Gtin, PartidaArancelaria };

struct TDefinicionCambioFel {
    QString item;          // the popup item
    QString titulo;        // the form's title
    QString etiqueta;      // the text beside the code list (empty: no list)
    QString mensajeVacio;  // an empty code list (empty: no check)
    QString sql;           // the statement per product
    QString tipo;          // PRODUCT_TYPE written (empty: none)
    QString parametro;     // the code's parameter (empty: none)
};

const TDefinicionCambioFel& DefinicionCambioFel(TCambioFel cambio);

inline const QString kTituloFel = QStringLiteral("Modificar datos de facturación electrónica");
inline const QString kCodigoRequeridoFel =
    QStringLiteral("Se deben diligenciar los campos para continuar con el proceso.");
inline const QString kExitoFel = QStringLiteral("El proceso finalizo con éxito");

// The tree's rows, ordered by key: "Todos los articulos" (CLAVE "-1"), one
// per classification (parent "-1"), one per product and unit (parent its
// classification) with "NOMBRE [unit]", REFERENCIA, CODIGO_BARRAS, CODIGO
// and SUBCODIGO (0 on the other rows). A product's key is its
// classification, CODIGO and SUBCODIGO joined by "-", so that 1/23 and 12/3
// of one classification never share a node. Raises fb::Error.
void LeerArbolProductos(fb::Transaction& tr, datos::TClientDataSet& arbol);

// Runs the change's statement for each product (CODIGO, SUBCODIGO) with the
// code, then commits (commit-retaining); on an error rolls back
// (rollback-retaining) and raises it. The count of products written.
int AplicarCambioFel(fb::Transaction& tr, TCambioFel cambio, const QString& codigo,
                     const QList<std::pair<int, int>>& productos);

}  // namespace facturacion
