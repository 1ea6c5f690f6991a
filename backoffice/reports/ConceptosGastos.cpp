/*
 * Keeps the expense concepts and their monthly values in two tables, MAYOR_CONCEPTOS for the tree
 * and DETALLE_CONCEPTOS for one amount per concept and date. A month's work runs from the date
 * given by FechaValoresConceptos, through a load into an in-memory data set, to a save that
 * compares each row with the amount it was loaded with. The load and the save must get the same
 * date, since values are matched on the exact day. Nothing here commits, so a failure halfway is
 * undone by the caller's rollback.
 */
#include "backoffice/reports/ConceptosGastos.h"

#include "common/Moneda.h"

bool EsConceptoFijo(int codigo) {
    return codigo == kConceptoGastosOperacionales || codigo == kConceptoGastosPersonal ||
           codigo == kConceptoGastosGenerales;
}

// One row of whatever kind is enough to stop the insert, so a table holding only some of the fixed
// concepts is not completed.
bool AsegurarConceptosFijos(fb::Transaction& tr) {
    if (fb::Contar(tr, QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS")) > 0)
        return false;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO MAYOR_CONCEPTOS (MAC_CODIGO, MAC_DESCRIPCION, MAC_PADRE) "
                               "VALUES (:CODIGO, :DESCRIPCION, :PADRE)"));
    // The root goes in first, with -1 as its parent, because the other two rows name it in
    // MAC_PADRE.
    const struct {
        int codigo;
        const char* descripcion;
        int padre;
    } fijos[] = {{kConceptoGastosOperacionales, "Gastos Operacionales", -1},
                 {kConceptoGastosPersonal, "Gastos de Personal", kConceptoGastosOperacionales},
                 {kConceptoGastosGenerales, "Gastos Generales", kConceptoGastosOperacionales}};
    for (const auto& f : fijos) {
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(f.codigo);
        q.ParamByName(QStringLiteral("DESCRIPCION")).SetString(QLatin1String(f.descripcion));
        q.ParamByName(QStringLiteral("PADRE")).SetInteger(f.padre);
        q.ExecQuery();
    }
    return true;
}

// A code that matches no row deletes nothing and raises nothing.
void EliminarConcepto(fb::Transaction& tr, int codigo) {
    if (EsConceptoFijo(codigo))
        throw plataforma::Error(QStringLiteral("El concepto %1 no se puede eliminar.").arg(codigo));
    // Values go before their concept, so no amount is ever left pointing at a code that no longer
    // exists.
    for (const char* sql : {"DELETE FROM DETALLE_CONCEPTOS WHERE DEC_CODIGO = :CODIGO",
                            "DELETE FROM MAYOR_CONCEPTOS WHERE MAC_CODIGO = :CODIGO"}) {
        fb::Query q(tr.DB(), tr, QLatin1String(sql));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ExecQuery();
    }
}

// For April 2023 this is 30 April 2023.
QDate FechaValoresConceptos(int ano, int mes) { return RangoDelMes(ano, mes).hasta; }

void LeerValoresConceptos(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& ds) {
    if (ds.Active())
        ds.Close();
    // The fields are defined on the first load only; later loads reuse them and just replace the
    // rows.
    if (ds.FieldCount() == 0) {
        ds.AddField(QStringLiteral("MAC_CODIGO"), datos::ftInteger);
        ds.AddField(QStringLiteral("MAC_DESCRIPCION"), datos::ftString, 60);
        ds.AddField(QStringLiteral("DEC_VALOR"), datos::ftCurrency).SetRequired(true);
        // Hidden copy of the amount as loaded; GrabarValoresConceptos compares against it to find
        // what was edited.
        ds.AddField(QStringLiteral("DEC_LEIDO"), datos::ftCurrency).SetVisible(false);
    }
    ds.CreateDataSet();
    // The date belongs in the join condition: in the WHERE it would drop every concept with no
    // value on that day. The literal (1,2,3) repeats the kConceptoGastos constants and has to
    // change with them.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT MAC_CODIGO, MAC_DESCRIPCION, VALOR(DEC_VALOR) AS DEC_VALOR "
                               "FROM MAYOR_CONCEPTOS LEFT JOIN DETALLE_CONCEPTOS "
                               "ON DEC_CODIGO = MAC_CODIGO AND DEC_FECHA = :FECHA "
                               "WHERE MAC_CODIGO NOT IN (1,2,3) ORDER BY MAC_CODIGO"));
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    const datos::TActualizacion lote(ds);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const Moneda valor = Moneda::DesdeDouble(q.FieldByName(QStringLiteral("DEC_VALOR")).AsDouble());
        ds.AppendRecord({q.FieldByName(QStringLiteral("MAC_CODIGO")).AsInteger(),
                         q.FieldByName(QStringLiteral("MAC_DESCRIPCION")).AsString().trimmed(), valor.AVariant(),
                         valor.AVariant()});
    }
    ds.First();
}

// Works in two passes, checking every row before the first write. DEC_LEIDO is not refreshed
// afterwards, so a second save of the same data set writes the same rows again unless it is
// reloaded.
int GrabarValoresConceptos(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& ds) {
    struct Valor {
        int codigo;
        Moneda valor;
    };
    std::vector<Valor> cambiados;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        const auto campo = [&ds, i](const char* nombre) {
            return ds.ValorRegistro(i, ds.IndiceCampo(QLatin1String(nombre)));
        };
        const int codigo = campo("MAC_CODIGO").toInt();
        const Moneda valor = Moneda::DesdeVariant(campo("DEC_VALOR"));
        const Moneda leido = Moneda::DesdeVariant(campo("DEC_LEIDO"));
        if (EsConceptoFijo(codigo))
            throw plataforma::Error(QStringLiteral("El concepto %1 no recibe valores.").arg(codigo));
        if (valor < Moneda())
            throw plataforma::Error(kValorNegativo);
        if (valor != leido)
            cambiados.push_back({codigo, valor});
    }
    // With no MATCHING clause Firebird looks for the existing row by the table's primary key, and
    // inserts when it finds none.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE OR INSERT INTO DETALLE_CONCEPTOS(DEC_CODIGO, DEC_FECHA, DEC_VALOR) "
                               "VALUES(:CODIGO, :FECHA, :VALOR)"));
    for (const Valor& v : cambiados) {
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(v.codigo);
        q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
        q.ParamByName(QStringLiteral("VALOR")).SetMoneda(v.valor);
        q.ExecQuery();
    }
    return int(cambiados.size());
}
