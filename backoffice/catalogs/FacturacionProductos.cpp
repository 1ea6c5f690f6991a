/*
 * Loads the products as one flat table of tree rows and applies one kind of change to a list of
 * them. Each change is described by a table entry holding its texts, its UPDATE and the parameters
 * that UPDATE takes, so AplicarCambioFel needs no branch per change. The update commits or rolls
 * back the transaction it is given, which also settles other work pending in it.
 */
#include "backoffice/catalogs/FacturacionProductos.h"

namespace facturacion {

// The entries are found by position, so they must stand in the order of the TCambioFel values:
// Gtin is 3 and takes the fourth entry. An empty tipo or parametro must match an UPDATE without
// that parameter.
const TDefinicionCambioFel& DefinicionCambioFel(TCambioFel cambio) {
    static const TDefinicionCambioFel kDefiniciones[] = {
        {QStringLiteral("Modificar Unidad de Medida Estándar"),
         QStringLiteral("Unidad de Medida Estándar"),
         QStringLiteral("Unidad de Medida Estándar"),
         {},
         QStringLiteral("UPDATE PRODUCTO SET CODE_UNIT =:UNIT"),
         {},
         QStringLiteral("UNIT")},
        {QStringLiteral("Adopción del Contribuyente"),
         QStringLiteral("Estándar para Facturación Adopción del Contribuyente"),
         {},
         {},
         QStringLiteral("UPDATE PRODUCTO SET PRODUCT_TYPE =:TYPE"),
         QStringLiteral("999"),
         {}},
        {QStringLiteral("UNSPSC"), QStringLiteral("Estándar para Facturación UNSPSC"), QStringLiteral("Código UNSPSC"),
         QStringLiteral("No existen códigos para el estándar UNSPSC."),
         QStringLiteral("UPDATE PRODUCTO SET PRODUCT_TYPE =:TYPE, CODE_UNSPSC =:UNSPSC"), QStringLiteral("001"),
         QStringLiteral("UNSPSC")},
        {QStringLiteral("GTIN"), QStringLiteral("Estándar para Facturación GTIN"), QStringLiteral("Código GTIN"),
         QStringLiteral("No existen códigos para el estándar GTIN."),
         QStringLiteral("UPDATE PRODUCTO SET PRODUCT_TYPE =:TYPE, CODE_GTIN =:GTIN"), QStringLiteral("010"),
         QStringLiteral("GTIN")},
        {QStringLiteral("Partidas Arancelarias"), QStringLiteral("Estándar para Facturación Partidas Arancelarias"),
         QStringLiteral("Código Partidas Arancelarias"),
         QStringLiteral("No existen códigos para el estándar Partidas Arancelarias."),
         QStringLiteral("UPDATE PRODUCTO SET PRODUCT_TYPE =:TYPE, CODE_TARIFF_HEADING =:TARIFF_HEADING"),
         QStringLiteral("020"), QStringLiteral("TARIFF_HEADING")},
    };
    return kDefiniciones[int(cambio)];
}

void LeerArbolProductos(fb::Transaction& tr, datos::TClientDataSet& arbol) {
    // RDB$DATABASE has a single row, which yields the single root. The CASTs in the first SELECT
    // give the union's columns room for the longer keys and names below. COALESCE keeps a product
    // without a unit readable as "NOMBRE []", since joining a null would make the whole
    // description null. The order is that of text, not of numbers.
    fb::Query q(tr.DB(), tr,
                QStringLiteral(
                    "SELECT CAST('-1' AS VARCHAR(80)) CLAVE, CAST('' AS VARCHAR(40)) PADRE, "
                    "CAST('Todos los articulos' AS VARCHAR(130)) DESCRIPCION, CAST('' AS VARCHAR(40)) REFERENCIA, "
                    "CAST('' AS VARCHAR(40)) CODIGO_BARRAS, CAST(0 AS INTEGER) CODIGO, CAST(0 AS INTEGER) SUBCODIGO "
                    "FROM RDB$DATABASE "
                    "UNION ALL SELECT CL.CODIGO, '-1', CL.DESCRIPCION, '', '', 0, 0 FROM CLASIFICACION CL "
                    "UNION ALL SELECT PR.CLASIFICACION || '-' || PR.CODIGO || '-' || PR.SUBCODIGO, PR.CLASIFICACION, "
                    "TRIM(PR.NOMBRE) || ' [' || COALESCE(TRIM(UN.NOMBRE), '') || ']', PR.REFERENCIA, "
                    "PR.CODIGO_BARRAS, PR.CODIGO, PR.SUBCODIGO "
                    "FROM PRODUCTO PR LEFT JOIN UNIDAD UN ON (UN.CODIGO = PR.SUBCODIGO) "
                    "ORDER BY 1"));
    q.ExecQuery();
    arbol.Close();
    // The field definitions go along with the rows, so the load starts without the earlier
    // structure.
    arbol.ClearFields();
    arbol.CargarConsulta(q);
}

int AplicarCambioFel(fb::Transaction& tr, TCambioFel cambio, const QString& codigo,
                     const QList<std::pair<int, int>>& productos) {
    const TDefinicionCambioFel& d = DefinicionCambioFel(cambio);
    try {
        // The stored UPDATE has no WHERE of its own; this suffix is what limits it to one product,
        // so the definition's SQL must not be run alone.
        fb::Query q(tr.DB(), tr, d.sql + QStringLiteral(" WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"));
        for (const auto& [cod, sub] : productos) {
            // TYPE is bound only when the definition has a type, because the unit's UPDATE has no
            // such parameter.
            if (!d.tipo.isEmpty())
                q.ParamByName(QStringLiteral("TYPE")) = d.tipo;
            if (!d.parametro.isEmpty())
                q.ParamByName(d.parametro) = codigo;
            q.ParamByName(QStringLiteral("CODIGO")) = cod;
            q.ParamByName(QStringLiteral("SUBCODIGO")) = sub;
            q.ExecQuery();
        }
        // Committed once after the loop, so a failure on the last product also undoes the first.
        tr.CommitRetaining();
    } catch (...) {
        tr.RollbackRetaining();
        throw;
    }
    // This is the length of the list, so an empty list gives 0 and a pair given twice counts
    // twice.
    return int(productos.size());
}

}  // namespace facturacion
