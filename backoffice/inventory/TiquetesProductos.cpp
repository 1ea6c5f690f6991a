/*
 * Builds the in-memory product list for the tickets out of one three-part query, and supplies the
 * table of rows that a card shows. CargarListaTiquetes defines the fields, attaches the display
 * masks and the calculated price, loads the query and then has the price worked out for the loaded
 * rows. The masks are looked up by the field names in FilasTiquete, so a masked row there needs a
 * field of the same name in the list. HayProductosTiquetes works on the loaded list and depends on
 * the CLASE letter the query gives each row.
 */
#include "backoffice/inventory/TiquetesProductos.h"

#include "common/Formatos.h"

double PrecioPorMedida(double precio, const QString& caracteristica) {
    bool numero = false;
    // The whole trimmed text must be a number, with a point for decimals whatever the system
    // locale: " 250 " and "2.5" are read, "2,5" is not.
    const double medida = caracteristica.trimmed().toDouble(&numero);
    // The test for 0 comes before the division. A price of 5000 with "250" gives 20; with "0" or
    // "XL" it gives 0.
    return numero && medida != 0 ? precio / medida : 0.0;
}

// The table is built on the first call and kept for the life of the program, so callers may hold
// the reference.
const std::vector<TFilaTiquete>& FilasTiquete() {
    static const std::vector<TFilaTiquete> filas = [] {
        std::vector<TFilaTiquete> f{
            {0, QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO ARTÍCULO"), QStringLiteral(",0")},
            {1, QStringLiteral("SUBCODIGO"), QStringLiteral("CÓDIGO UNIDAD"), QStringLiteral(",0")},
            {2, QStringLiteral("NOMBRE_UNIDAD"), QStringLiteral("NOMBRE UNIDAD"), {}},
            {3, QStringLiteral("SIGLA_UNIDAD"), QStringLiteral("SIGLA UNIDAD"), {}},
            {4, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), {}},
            {5, QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), {}},
            {6, QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), {}},
            {7, QStringLiteral("CLASIFICACION"), QStringLiteral("CLASIFICACIÓN"), {}},
            {8, QStringLiteral("UBICACION"), QStringLiteral("UBICACIÓN"), {}},
            {9, QStringLiteral("TARIFA_IVA"), QStringLiteral("TARIFA DE IVA"), QStringLiteral(",0 %")},
            {10, QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("PRECIO UNITARIO"), QStringLiteral("$ ,0.")}};
        // The tags go on from the fixed rows above: i = 1 gives tag 11 for CAR1, i = 10 gives tag
        // 20 for CAR10.
        for (int i = 1; i <= 10; ++i)
            f.push_back({10 + i, QStringLiteral("CAR%1").arg(i), QStringLiteral("CARACTERÍSTICA %1").arg(i), {}});
        f.push_back({21, QStringLiteral("PRECIO_MEDIDA"), QStringLiteral("PRECIO POR MEDIDA"), kMascaraImporte});
        return f;
    }();
    return filas;
}

void CargarListaTiquetes(fb::Transaction& tr, datos::TClientDataSet& lista) {
    using namespace datos;
    // The old definition is dropped first, so a reload does not add the same names again.
    lista.Close();
    lista.ClearFields();
    lista.AddField(QStringLiteral("CODIGO_INT"), ftString, 80);
    lista.AddField(QStringLiteral("CODIGO"), ftInteger);
    lista.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    lista.AddField(QStringLiteral("NOMBRE_UND"), ftString, 276);
    lista.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    lista.AddField(QStringLiteral("CLASIFICACION"), ftString, 40);
    lista.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    lista.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    lista.AddField(QStringLiteral("NOMBRE_UNIDAD"), ftString, 20);
    lista.AddField(QStringLiteral("SIGLA_UNIDAD"), ftString, 5);
    lista.AddField(QStringLiteral("CLASE"), ftString, 1);
    lista.AddField(QStringLiteral("UBICACION"), ftString, 30);
    lista.AddField(QStringLiteral("TARIFA_IVA"), ftFloat);
    lista.AddField(QStringLiteral("PRECIO_UNITARIO"), ftFloat);
    for (int i = 1; i <= 10; ++i)
        lista.AddField(QStringLiteral("CAR%1").arg(i), ftString, 30);
    lista.AddField(QStringLiteral("MARCA"), ftInteger);
    // The query has no column for this field; OnCalcFields below fills it. The stored fields above
    // stand in the same order as the query's columns, from CODIGO_INT to MARCA.
    lista.AddField(QStringLiteral("PRECIO_MEDIDA"), ftFloat, 0, fkCalculated);
    for (const TFilaTiquete& f : FilasTiquete())
        if (!f.formato.isEmpty())
            lista.FieldByName(f.campo).SetDisplayFormat(f.formato);
    // The handler captures nothing and works on the dataset it is given, so it stays valid after
    // this function returns.
    lista.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("PRECIO_MEDIDA"))
            .SetAsFloat(PrecioPorMedida(ds.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsFloat(),
                                        ds.FieldByName(QStringLiteral("CAR1")).AsString()));
    };
    lista.CreateDataSet();
    // The first select names the columns of the union.
    QString nombradas, vacias, caracteristicas;
    // Each select of the union needs the same number of columns in the same order, so the three
    // texts grow together, ten columns each. A product's null characteristic becomes an empty
    // text.
    for (int i = 1; i <= 10; ++i) {
        nombradas += QStringLiteral(", CAST('' AS VARCHAR(30)) CAR%1").arg(i);
        vacias += QStringLiteral(", ''");
        caracteristicas += QStringLiteral(", COALESCE(P.CAR%1, '')").arg(i);
    }
    // The casts in the first select fix the type and width of its columns, and RDB$DATABASE gives
    // it exactly one row. The LEFT JOIN keeps products whose unit is not in UNIDAD: "MARTILLO"
    // without a unit is listed as "MARTILLO []". ORDER BY 1 sorts by the text of CODIGO_INT, so
    // classification "01" comes ahead of its product "01-15-2". A column added here must go into
    // all three selects and into the field definitions above.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CAST('-1' AS VARCHAR(80)) CODIGO_INT, CAST(0 AS INTEGER) CODIGO, CAST(0 AS "
                               "INTEGER) SUBCODIGO, CAST('Todos los articulos' AS VARCHAR(276)) NOMBRE_UND, CAST('' AS "
                               "VARCHAR(256)) NOMBRE, CAST('' AS VARCHAR(40)) CLASIFICACION, CAST('' AS VARCHAR(40)) "
                               "REFERENCIA, CAST('' AS VARCHAR(128)) CODIGO_BARRAS, CAST('' AS VARCHAR(20)) "
                               "NOMBRE_UNIDAD, CAST('' AS VARCHAR(5)) SIGLA_UNIDAD, CAST('G' AS CHAR(1)) CLASE, "
                               "CAST('' AS VARCHAR(30)) UBICACION, CAST(0 AS NUMERIC(15,2)) TARIFA_IVA, CAST(0 AS "
                               "NUMERIC(15,2)) PRECIO_UNITARIO") +
                    nombradas +
                    QStringLiteral(", CAST(0 AS INTEGER) MARCA FROM RDB$DATABASE "
                                   "UNION ALL SELECT C.CODIGO, 0, 0, C.DESCRIPCION, '', '-1', '', '', '', '', 'G', '', "
                                   "0, 0") +
                    vacias +
                    QStringLiteral(", 0 FROM CLASIFICACION C "
                                   "UNION ALL SELECT P.CLASIFICACION || '-' || P.CODIGO || '-' || P.SUBCODIGO, "
                                   "P.CODIGO, P.SUBCODIGO, COALESCE(P.NOMBRE, '') || ' [' || COALESCE(U.NOMBRE, '') || "
                                   "']', COALESCE(P.NOMBRE, ''), P.CLASIFICACION, COALESCE(P.REFERENCIA, ''), "
                                   "COALESCE(P.CODIGO_BARRAS, ''), COALESCE(U.NOMBRE, ''), COALESCE(U.SIGLA, ''), 'A', "
                                   "COALESCE(P.UBICACION, ''), P.TARIFA_IVA, P.PRECIO_UNITARIO") +
                    caracteristicas +
                    QStringLiteral(", 0 FROM PRODUCTO P LEFT JOIN UNIDAD U ON (P.SUBCODIGO = U.CODIGO) ORDER BY 1"));
    q.ExecQuery();
    lista.CargarConsulta(q);
    q.Close();
    // The rows were appended without events: the price per measure now.
    lista.RecalcularTodas();
    lista.First();
}

bool HayProductosTiquetes(datos::TDataSet& lista) {
    return lista.Active() && lista.Locate(QStringLiteral("CLASE"), {QStringLiteral("A")});
}
