/*
 * Lists the inventory documents not yet posted, works out what a user may do with one, and annuls
 * or deletes it. A listed row's class and entry type meet the rights from
 * LeerPermisosMantenimiento in ItemsMantenimiento, which decides the popup's items.
 * AnularBorrarDocumento looks neither at those rights nor at the stock, so the caller has to do
 * both checks first, the second with FaltantesAlRetirarEntrada. Nothing is remembered between
 * calls: the state lives in the tables and in the caller's transaction.
 */
#include "backoffice/inventory/MantenimientoDocumentos.h"

#include "backoffice/reports/ConsultaBase.h"

#include <vector>

using namespace datos;

namespace {

// One number on two dates is two documents: each is listed, valued and
// annulled alone.
const QString kListaPendientes = QStringLiteral(
    "SELECT DOCUMENTO, FECHA, MAX(CONCEPTO) CONCEPTO, SUM(CANTIDAD*PRECIO_UNITARIO) VALOR_TOTAL, MAX(TIPO) TIPO, "
    "MAX(CLASE) CLASE, MAX(TIPO_ENTRADA) TIPO_ENTRADA FROM TRANSACCIONES_INVENTARIO "
    "WHERE CLASE = 'E' AND CONTABILIZADO = '' AND TIPO = 'EB' GROUP BY DOCUMENTO, FECHA "
    "UNION ALL "
    "SELECT DOCUMENTO, FECHA, MAX(CONCEPTO) CONCEPTO, ABS(SUM(CANTIDAD*COSTO_UNITARIO)) VALOR_TOTAL, MAX(TIPO) TIPO, "
    "MAX(CLASE) CLASE, MAX(TIPO_ENTRADA) TIPO_ENTRADA FROM TRANSACCIONES_INVENTARIO "
    "WHERE CLASE = 'S' AND CONTABILIZADO = '' AND TIPO = 'SB' GROUP BY DOCUMENTO, FECHA "
    "UNION ALL "
    "SELECT DOCUMENTO, FECHA, MAX(CONCEPTO) CONCEPTO, ABS(SUM(VALOR_TOTAL)) VALOR_TOTAL, MAX(TIPO) TIPO, "
    "MAX(CLASE) CLASE, MAX(TIPO_ENTRADA) TIPO_ENTRADA FROM TRANSACCIONES_INVENTARIO "
    "WHERE ((CLASE = 'E') OR (CLASE = 'S')) AND CONTABILIZADO = '' AND TIPO = 'IF' GROUP BY DOCUMENTO, FECHA "
    "ORDER BY 1, 2");

// What the lines' inserts added to each product's counters, as the table's
// insert trigger books them: entry lines to ENTRADAS with their quantity,
// exit lines to SALIDAS with its absolute value.
struct TContadoresProducto {
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
    Moneda Entradas;
    Moneda Salidas;
};

// Adds up the document's lines per product, choosing the counter by the line's TIPO, and by CLASE
// as well for a count ('IF'). Exit lines of -3 and -2 units of one product give Salidas 5, since
// ABS is applied to each line before the sum. An entry quantity keeps its sign. A null quantity
// counts as 0, and a document without lines gives an empty vector.
std::vector<TContadoresProducto> ContadoresDocumento(fb::Transaction& tr, const TDocumentoMantenimiento& doc) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT T.CODIGO, T.SUBCODIGO, "
                               "SUM(CASE WHEN T.TIPO IN ('EB', 'ET') OR (T.TIPO = 'IF' AND T.CLASE = 'E') "
                               "THEN COALESCE(T.CANTIDAD, 0) ELSE 0 END) ENTRADAS, "
                               "SUM(CASE WHEN T.TIPO IN ('SB', 'ST') OR (T.TIPO = 'IF' AND T.CLASE = 'S') "
                               "THEN ABS(COALESCE(T.CANTIDAD, 0)) ELSE 0 END) SALIDAS "
                               "FROM TRANSACCIONES_INVENTARIO T WHERE T.DOCUMENTO = :VDOCUMENTO AND T.FECHA = :VFECHA "
                               "GROUP BY T.CODIGO, T.SUBCODIGO"));
    q.ParamByName(QStringLiteral("VDOCUMENTO")).SetString(doc.Documento);
    q.ParamByName(QStringLiteral("VFECHA")).SetDate(doc.Fecha);
    std::vector<TContadoresProducto> c;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        c.push_back({q.FieldByName(QStringLiteral("CODIGO")).AsInt64(),
                     q.FieldByName(QStringLiteral("SUBCODIGO")).AsInt64(),
                     Moneda::DesdeDouble(q.FieldByName(QStringLiteral("ENTRADAS")).AsDouble()),
                     Moneda::DesdeDouble(q.FieldByName(QStringLiteral("SALIDAS")).AsDouble())});
    q.Close();
    return c;
}

// Writes one BORRADO_ANULADO row. The value is a parameter of its own, apart from doc.Valor, so
// that the caller can repeat the insert with 0 for the same document.
void InsertarAuditoria(fb::Transaction& tr, TOperacionMantenimiento op, const TDocumentoMantenimiento& doc,
                       const QString& motivo, int usuario, Moneda valor) {
    fb::Query a(tr.DB(), tr,
                QStringLiteral("INSERT INTO BORRADO_ANULADO(DOCUMENTO, FECHA, VALOR, MOTIVO, USUARIO, OPERACION) "
                               "VALUES(:DOCUMENTO, :FECHA, :VALOR,:MOTIVO, :USUARIO, :OPERACION)"));
    a.ParamByName(QStringLiteral("DOCUMENTO")).SetString(doc.Documento);
    a.ParamByName(QStringLiteral("FECHA")).SetDate(doc.Fecha);
    a.ParamByName(QStringLiteral("VALOR")).SetMoneda(valor);
    a.ParamByName(QStringLiteral("MOTIVO")).SetString(motivo);
    a.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    a.ParamByName(QStringLiteral("OPERACION"))
        .SetString(op == TOperacionMantenimiento::Anular ? QStringLiteral("A") : QStringLiteral("B"));
    a.ExecQuery();
}

}  // namespace

void ListarDocumentosPendientes(fb::Transaction& tr, TClientDataSet& lista) {
    if (lista.FieldCount() == 0) {
        lista.AddField(QStringLiteral("DOCUMENTO"), ftString, 12);
        lista.AddField(QStringLiteral("FECHA"), ftDate);
        lista.AddField(QStringLiteral("CONCEPTO"), ftString, 80);
        lista.AddField(QStringLiteral("VALOR_TOTAL"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
        lista.AddField(QStringLiteral("TIPO"), ftString, 4);
        lista.AddField(QStringLiteral("CLASE"), ftString, 1);
        lista.AddField(QStringLiteral("TIPO_ENTRADA"), ftInteger);
    }
    // Exits are valued by summing first and dropping the sign afterwards: lines of -3 units at
    // cost 100 and -2 at cost 50 add up to -400 and are listed as 400.
    fb::Query q(tr.DB(), tr, kListaPendientes);
    LeerConsulta(q, lista);
}

TPermisosMantenimiento LeerPermisosMantenimiento(fb::Transaction& tr, int usuario) {
    // User 1 gets both rights without a read, so they do not depend on that user's row in USUARIO.
    if (usuario == 1)
        return {true, true};
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT PUEDE_ANULAR, PUEDE_BORRAR FROM USUARIO WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(usuario);
    q.ExecQuery();
    // Both rights start as false, so a user with no row, or with anything but 'S' in a column, is
    // refused.
    TPermisosMantenimiento p;
    if (!q.Eof()) {
        p.Anular = q.FieldByName(QStringLiteral("PUEDE_ANULAR")).AsString().trimmed() == QLatin1String("S");
        p.Borrar = q.FieldByName(QStringLiteral("PUEDE_BORRAR")).AsString().trimmed() == QLatin1String("S");
    }
    q.Close();
    return p;
}

TItemsMantenimiento ItemsMantenimiento(bool hayFilas, const QString& clase, int tipoEntrada,
                                       const TPermisosMantenimiento& permisos) {
    if (!hayFilas)
        return {};
    const QString c = clase.trimmed();
    // The values fill TItemsMantenimiento by position (library, delete, annul, modify), so
    // reordering its fields would mix up the rights. An 'EB' entry with tipoEntrada 3 can go to
    // the library but cannot be modified; a count ('IF') can do neither. Deleting and annulling
    // depend on the rights alone, whatever the class.
    return {c != QLatin1String("IF"), permisos.Borrar, permisos.Anular, c == QLatin1String("EB") && tipoEntrada != 3};
}

QList<TArticuloSinExistencia> FaltantesAlRetirarEntrada(fb::Transaction& tr, const TDocumentoMantenimiento& doc,
                                                        const QDate& hoy) {
    // Quantities are summed per product before the check, because two lines of 5 and 3 units have
    // to leave stock together, as 8; checked one by one, each could pass where the sum does not.
    // Lines whose CODIGO is not above 0 are left out, and products come in the order of their
    // first line.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CODIGO, SUBCODIGO, MAX(NOMBRE) NOMBRE, SUM(CANTIDAD) CANTIDAD "
                               "FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = :DOCUMENTO AND FECHA = :FECHA "
                               "AND CODIGO > 0 GROUP BY CODIGO, SUBCODIGO ORDER BY MIN(CONSECUTIVO)"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(doc.Documento);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(doc.Fecha);
    QList<TArticuloSinExistencia> sumas;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TArticuloSinExistencia a;
        a.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInt64();
        a.Subcodigo = q.FieldByName(QStringLiteral("SUBCODIGO")).AsInt64();
        a.Nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        a.Cantidad = Moneda::DesdeDouble(q.FieldByName(QStringLiteral("CANTIDAD")).AsDouble());
        sumas << a;
    }
    q.Close();
    // The document's own date goes in together with today's, as the stock is judged for the day of
    // the entry.
    return ArticulosSinExistencia(tr, sumas, doc.Fecha, hoy);
}

QString VerboOperacion(TOperacionMantenimiento op) {
    return op == TOperacionMantenimiento::Anular ? QStringLiteral("anular") : QStringLiteral("borrar");
}

QString PreguntaOperacion(TOperacionMantenimiento op) {
    return QStringLiteral("Esta seguro que desea ") + VerboOperacion(op) + QStringLiteral(" el documento");
}

void AnularBorrarDocumento(fb::Transaction& tr, TOperacionMantenimiento op, const TDocumentoMantenimiento& doc,
                           const QString& motivo, int usuario) {
    // The counters have to be read before the lines are touched: annulling sets CANTIDAD to 0 and
    // deleting removes the rows, so a later read would find nothing to take back from PRODUCTO.
    const std::vector<TContadoresProducto> contadores = ContadoresDocumento(tr, doc);
    {
        // Both statements bind the same two parameters, so the code below serves either one.
        // Annulled lines stay in the table with their number, which ConsecutivoRegistrado still
        // finds as used, but their CONTABILIZADO is no longer empty and the document leaves the
        // pending list. Deleted lines no longer hold the number.
        fb::Query q(tr.DB(), tr,
                    op == TOperacionMantenimiento::Anular
                        ? QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET CANTIDAD = 0, PRECIO_UNITARIO = 0, "
                                         "COSTO_UNITARIO =0, VALOR_TOTAL = 0, CONTABILIZADO ='ANULADO', CONCEPTO "
                                         "='ANULADO' WHERE DOCUMENTO =:DOCUMENTO AND FECHA =:FECHA")
                        : QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCUMENTO AND "
                                         "FECHA =:FECHA"));
        q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(doc.Documento);
        q.ParamByName(QStringLiteral("FECHA")).SetDate(doc.Fecha);
        q.ExecQuery();
    }
    {
        // Comparing day, month and year separately matches the whole day, whatever time of day
        // FECHA_MOVIMIENTO may carry.
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("DELETE FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN =:DOCUMENTO AND "
                                   "EXTRACT(DAY FROM FECHA_MOVIMIENTO) = :DIA AND EXTRACT(MONTH FROM "
                                   "FECHA_MOVIMIENTO) = :MES AND EXTRACT(YEAR FROM FECHA_MOVIMIENTO) = :ANO"));
        q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(doc.Documento);
        q.ParamByName(QStringLiteral("DIA")).SetInteger(doc.Fecha.day());
        q.ParamByName(QStringLiteral("MES")).SetInteger(doc.Fecha.month());
        q.ParamByName(QStringLiteral("ANO")).SetInteger(doc.Fecha.year());
        q.ExecQuery();
    }
    // A failed insert undoes only its own statement, so the changes above remain and the second
    // attempt runs in the same transaction. Whatever database error stops the first attempt leads
    // to the second; if that one fails too, its error reaches the caller, who has to roll back.
    try {
        InsertarAuditoria(tr, op, doc, motivo, usuario, doc.Valor);
    } catch (const fb::Error&) {
        // The audit's value has nine digits: a larger one is written as 0.
        InsertarAuditoria(tr, op, doc, motivo, usuario, Moneda());
    }
    // A deleted line gives back its own counters (the delete trigger).
    if (op != TOperacionMantenimiento::Anular)
        return;
    // One query object serves the whole loop, with its four parameters bound again for each
    // product. A product with ENTRADAS 100 and an annulled entry of 8 units ends at 92. COALESCE
    // is needed because subtracting from a null counter would leave it null.
    fb::Query u(tr.DB(), tr,
                QStringLiteral("UPDATE PRODUCTO P SET P.ENTRADAS = COALESCE(P.ENTRADAS, 0) - :VENTRADAS, P.SALIDAS = "
                               "COALESCE(P.SALIDAS, 0) - :VSALIDAS WHERE P.CODIGO=:VCODIGO AND "
                               "P.SUBCODIGO=:VSUBCODIGO"));
    for (const TContadoresProducto& c : contadores) {
        // A product whose lines moved neither counter needs no update, which also avoids taking
        // its PRODUCTO row for nothing.
        if (c.Entradas == Moneda() && c.Salidas == Moneda())
            continue;
        u.ParamByName(QStringLiteral("VENTRADAS")).SetMoneda(c.Entradas);
        u.ParamByName(QStringLiteral("VSALIDAS")).SetMoneda(c.Salidas);
        u.ParamByName(QStringLiteral("VCODIGO")).SetInteger(c.Codigo);
        u.ParamByName(QStringLiteral("VSUBCODIGO")).SetInteger(c.Subcodigo);
        u.ExecQuery();
    }
}
