/*
 * Fills the product tree and rewrites stored inventory figures from a date on. Reafectar drives
 * the run: it corrects the "SB" rows, refreshes the monthly balances, re-costs through
 * EjecutarReafectacion and ends with the yearly balances, in that order. Every statement runs in
 * the transaction passed in and nothing here commits, so after an error the earlier steps stay
 * pending until the caller rolls back.
 */
#include "backoffice/inventory/Reafectacion.h"

#include "backoffice/inventory/CapturaDocumentos.h"

using namespace datos;

QString MensajeFechaSinInformacion(const QDate& fecha) {
    return QStringLiteral(
               "En la fecha seleccionada %1 no existe información.\rSe tomará la fecha Inicial de labor de "
               "la empresa")
        .arg(fecha.toString(QStringLiteral("dd/MM/yyyy")));
}

// Can be called again on a loaded dataset, since Close and ClearFields drop the old layout first.
// The text sizes match the CASTs in the query's first SELECT; change both together.
void CargarArbolReafectacion(fb::Transaction& tr, TClientDataSet& arbol) {
    arbol.Close();
    arbol.ClearFields();
    arbol.AddField(QStringLiteral("CODIGO"), ftString, 80);
    arbol.AddField(QStringLiteral("CODIGO_ARTICULO"), ftInteger);
    arbol.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    arbol.AddField(QStringLiteral("DESCRIPCION"), ftString, 280);
    arbol.AddField(QStringLiteral("PADRE"), ftString, 40);
    arbol.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    arbol.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    arbol.AddField(QStringLiteral("UNIDAD"), ftString, 20);
    arbol.CreateDataSet();
    // A product of classification 01, code 15 and subcode 2 gets the key "01-15-2" and the parent
    // "01". COALESCE is needed because || with a null gives null: without a classification the key
    // is "-15-2" and the parent is empty, like the root's. The inner join leaves out a product
    // whose subcode is not in UNIDAD.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral(
            "SELECT CAST('-1' AS VARCHAR(80)) CODIGO, CAST(0 AS INTEGER) CODIGO_ARTICULO, CAST(0 AS INTEGER) "
            "SUBCODIGO, CAST('Todos los articulos' AS VARCHAR(280)) DESCRIPCION, CAST('' AS VARCHAR(40)) PADRE, "
            "CAST(' ' AS VARCHAR(40)) REFERENCIA, CAST(' ' AS VARCHAR(128)) CODIGO_BARRAS, CAST(' ' AS VARCHAR(20)) "
            "UNIDAD FROM RDB$DATABASE "
            "UNION ALL SELECT C.CODIGO, 0, 0, C.DESCRIPCION, '-1', ' ', ' ', ' ' FROM CLASIFICACION C "
            "UNION ALL SELECT COALESCE(P.CLASIFICACION, '') || '-' || P.CODIGO || '-' || P.SUBCODIGO, P.CODIGO, "
            "P.SUBCODIGO, P.NOMBRE || ' [' || U.NOMBRE || ']', COALESCE(P.CLASIFICACION, ''), P.REFERENCIA, "
            "P.CODIGO_BARRAS, U.NOMBRE FROM PRODUCTO P INNER JOIN UNIDAD U ON (P.SUBCODIGO = U.CODIGO) "
            "ORDER BY 1"));
    q.ExecQuery();
    arbol.CargarConsulta(q);
    q.Close();
    arbol.First();
}

void EjecutarReafectacion(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha, bool unProducto,
                          const TProgresoReafectacion& progreso) {
    fb::Query r(tr.DB(), tr,
                QStringLiteral("SELECT NOREGISTRO, TOTALREGISTROS FROM REAFECTACION(:CODIGO, :SUBCODIGO, :FECHA, "
                               ":XARTICULO)"));
    r.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    r.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    r.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    r.ParamByName(QStringLiteral("XARTICULO")).SetInteger(unProducto ? 1 : 0);
    // Rows are read to the end even without progreso: a selectable Firebird procedure advances as
    // its rows are fetched, so stopping early would leave later movements undone.
    for (r.ExecQuery(); !r.Eof(); r.Next())
        if (progreso)
            progreso(r.FieldByName(QStringLiteral("NOREGISTRO")).AsInteger(),
                     r.FieldByName(QStringLiteral("TOTALREGISTROS")).AsInteger());
    r.Close();
}

void Reafectar(fb::Transaction& tr, const QList<TProductoReafectar>& productos, bool todos, const QDate& fecha,
               const TProgresoReafectacion& progreso) {
    fb::Database& db = tr.DB();
    auto paso = [&progreso] {
        if (progreso)
            progreso(0, 0);
    };
    // Exits stored as entries of a positive quantity become the exits they are.
    fb::Query(db, tr,
              QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET CLASE = 'S', CANTIDAD = -CANTIDAD WHERE TIPO = 'SB' "
                             "AND CANTIDAD > 0 AND CLASE = 'E'"))
        .ExecQuery();
    paso();
    // Must follow the sign change, as it multiplies the corrected quantity: 5 units at 10 become
    // -5 and a total of -50.
    fb::Query(
        db, tr,
        QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET VALOR_TOTAL = CANTIDAD * PRECIO_UNITARIO WHERE TIPO = "
                       "'SB'"))
        .ExecQuery();
    paso();

    fb::Query u(db, tr, QStringLiteral("SELECT MAX(PERIODO) PERIODO FROM ACTUALIZA_PERIODO"));
    u.ExecQuery();
    const int ultimo = u.Eof() ? 0 : u.FieldByName(QStringLiteral("PERIODO")).AsInteger();
    u.Close();
    fb::Query saldos(db, tr, QStringLiteral("EXECUTE PROCEDURE SALDOS(:CODIGO, :SUBCODIGO, :FECHA)"));
    for (const TProductoReafectar& p : productos) {
        // Starts in January whatever fecha's month is: a date in May 2023 with 2024 as the last
        // period gives 24 calls per product.
        for (int anio = fecha.year(); anio <= ultimo; ++anio)
            for (int mes = 1; mes <= 12; ++mes) {
                saldos.ParamByName(QStringLiteral("CODIGO")).SetInteger(p.Codigo);
                saldos.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(p.Subcodigo);
                saldos.ParamByName(QStringLiteral("FECHA")).SetDate(QDate(anio, mes, 1));
                saldos.ExecQuery();
            }
        paso();
    }
    if (todos)
        EjecutarReafectacion(tr, 0, 0, fecha, false, progreso);
    else
        for (const TProductoReafectar& p : productos)
            EjecutarReafectacion(tr, p.Codigo, p.Subcodigo, fecha, true, progreso);
    for (const TProductoReafectar& p : productos) {
        SaldosAnual(tr, p.Codigo, p.Subcodigo, fecha);
        paso();
    }
}
