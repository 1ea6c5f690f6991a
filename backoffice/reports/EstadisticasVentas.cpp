/*
 * Builds the sales statistics as a grid of figures by group or by period, and handles the texts
 * and dates of the periods to choose from. The two LeerEstadisticas functions fill placeholders in
 * fixed SQL and return plain numbers whose positions match the criteria lists; ArmarPivote then
 * turns such columns into an in-memory data set with total and average. For the periods,
 * ArmarArbolPeriodos makes the tree, EntradaDeNodo turns a node into a list text and
 * FechasDeEntrada reads that text back into dates. Writing and reading share the same separators
 * and month names, so they have to change together.
 */
#include "backoffice/reports/EstadisticasVentas.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"

#include <array>

namespace {

// The group of each tree node: the invoice's column (also the shift log's),
// the catalog with its names.
struct TGrupoSql {
    // Column name put after both M. and B. in the SQL, so it has to exist under the same name in
    // MOVIMIENTOM and BITACORA_TURNOS.
    const char* columna;
    const char* catalogo;
    const char* nombre;
    // Either a column of the catalog (alias K) or the quoted blank ' '. LeerEstadisticasPorCaja
    // looks at the leading quote to decide whether it belongs in GROUP BY.
    const char* nombre2;
};

TGrupoSql GrupoSql(TCriterioEstadistica c) {
    switch (c) {
    case TCriterioEstadistica::Caja: return {"CAJA", "CAJA", "K.DESCRIPCION", "' '"};
    case TCriterioEstadistica::Cajero: return {"USUARIO", "USUARIO", "K.NOMBRES", "K.APELLIDOS"};
    // Turno leaves the switch and takes the return below, which also serves a value outside the
    // enum.
    case TCriterioEstadistica::Turno: break;
    }
    return {"TURNO", "TURNO", "K.NOMBRE", "' '"};
}

// The 21 figures of a group. An invoice counts with its shift-log row
// (store, date, shift, cashier and till); the shift-log figures add each of
// the group's shift-log rows once, not once per invoice. %1 is the group's
// column, %2 its catalog, %3 and %4 the catalog's names.
const char kSqlPorCaja[] = R"(SELECT M.%1 AS CODIGO, %3 AS NOMBRE, %4 AS NOMBRE2,
  COUNT(*),
  COUNT(DISTINCT M.CLIENTE),
  AVG(CAST(M.NUM_ITEMS_FAC AS DOUBLE PRECISION)),
  SUM(M.NUM_ITEMS_FAC),
  SUM(M.NUM_ITEMS_DEV),
  100 * DIVISION(
    (SELECT VALOR(SUM(D.NUM_ITEMS_DEV)) FROM MOVIMIENTOM D
     WHERE D.%1 = M.%1 AND D.FECHA >= :varFechaInicio AND D.FECHA < :varFechaFinal),
    (SELECT VALOR(SUM(T.NUM_ITEMS_DEV)) FROM MOVIMIENTOM T)),
  SUM(M.TOTAL_NETO),
  (SELECT VALOR(SUM(B.TIEMPO_TRABAJO)) / 60.0 %5),
  (SELECT VALOR(SUM(B.TIEMPO_SUSPENSIONES)) / 60.0 %5),
  (SELECT VALOR(SUM(B.NUMSUSPENSIONES)) %5),
  SUM(M.TOTAL_IVA),
  SUM(M.TOTAL_CONSUMO),
  SUM(M.TOTAL_DESCUENTO),
  SUM(M.TOTAL_DONACION),
  SUM(M.TOTAL_ABONOS),
  %6
FROM MOVIMIENTOM M
JOIN BITACORA_TURNOS BT ON BT.ALMACEN = M.ALMACEN AND BT.FECHA = M.FECHA AND BT.TURNO = M.TURNO
  AND BT.USUARIO = M.USUARIO AND BT.CAJA = M.CAJA
LEFT JOIN %2 K ON K.CODIGO = M.%1
WHERE M.ALMACEN = :varAlmacen AND M.FECHA >= :varFechaInicio AND M.FECHA < :varFechaFinal
GROUP BY M.%1, %3%7
ORDER BY M.%1)";

// The group's shift-log rows that carry one of its invoices of the range.
const char kSqlBitacora[] = R"(FROM BITACORA_TURNOS B
     WHERE B.ALMACEN = :varAlmacen AND B.%1 = M.%1
       AND EXISTS (SELECT 1 FROM MOVIMIENTOM F WHERE F.ALMACEN = B.ALMACEN AND F.FECHA = B.FECHA
                   AND F.TURNO = B.TURNO AND F.USUARIO = B.USUARIO AND F.CAJA = B.CAJA
                   AND F.FECHA >= :varFechaInicio AND F.FECHA < :varFechaFinal))";

// The payments of mode %2 of the store's invoices of the range (invoice and
// payment joined on store and number); %1 the group's condition.
const char kSqlPagos[] = R"((SELECT VALOR(SUM(P.VALOR)) FROM MOVIMIENTO_MODPAGOS P
     JOIN MOVIMIENTOM F ON F.ALMACEN = P.ALMACEN AND F.NUMERO_FACTURA = P.NUMERO_FACTURA
     WHERE F.ALMACEN = :%3 AND F.FECHA >= :%4 AND F.FECHA < :%5 AND P.MODALIDAD_PAGO = %2%1))";

// Gives six subselects, payment modes 1 to 6 in that order, as the last six columns of either
// statement. The single arg calls fill the lowest placeholder left, so the condition goes to %1
// and the mode to %2 before the three parameter names take %3 to %5. The condition is empty or
// starts with a space, because it follows the mode number directly: "= 3 AND F.CAJA = M.CAJA".
QString Pagos(const QString& condicion, const char* almacen, const char* inicio, const char* fin) {
    QStringList s;
    for (int modo = 1; modo <= 6; ++modo)
        s << QString::fromLatin1(kSqlPagos).arg(condicion).arg(modo).arg(QLatin1String(almacen), QLatin1String(inicio),
                                                                         QLatin1String(fin));
    return s.join(QStringLiteral(",\n  "));
}

// Nine figures and then the six of Pagos make the 15 columns, in the order of CriteriosPorAlmacen.
// Without GROUP BY the statement yields one row even when no invoice matches.
const char kSqlPorAlmacen[] = R"(SELECT COUNT(*), VALOR(SUM(M.TOTAL_BRUTO)), VALOR(SUM(M.TOTAL_DESCUENTO)),
  VALOR(SUM(M.TOTAL_IVA)), VALOR(SUM(M.TOTAL_CONSUMO)), VALOR(SUM(M.TOTAL_NETO)), VALOR(SUM(M.TOTAL_PAGO)),
  VALOR(SUM(M.TOTAL_DONACION)), VALOR(SUM(M.TOTAL_ABONOS)),
  %1
FROM MOVIMIENTOM M
WHERE M.ALMACEN = :varAlmacen AND M.FECHA >= :FechaInicio AND M.FECHA < :FechaFinal)";

// Position plus one is the month number. The names have to equal the upper-cased abbreviations
// that TextoFechaLista writes, since LeerFechaLista takes an unmatched one for January.
constexpr std::array<const char*, 12> kMesesLista = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                                     "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};

// The blanks around both separators are part of them: the readers skip the separator's whole
// length to reach what follows.
const QString kSeparadorRango = QStringLiteral(" a ");
const QString kSeparadorMes = QStringLiteral(" de ");

}  // namespace

// The order is that of the select list of kSqlPorCaja after its three leading columns: 15 figures,
// then the six payment modes. The size of this list also sets how many columns are read, so a
// criterion and its SQL column are added or removed together.
const QStringList& CriteriosPorCaja() {
    static const QStringList k = {QStringLiteral("NÚMERO DE TRANSACCIONES"),
                                  QStringLiteral("NÚMERO DE CLIENTE ATENDIDOS"),
                                  QStringLiteral("PROMEDIO FACTURADO DE ITEMS"),
                                  QStringLiteral("NÚMERO DE ITEMS FACTURADOS"),
                                  QStringLiteral("NÚMERO DE ITEMS DEVUELTOS"),
                                  QStringLiteral("PORCENTAJE DE DEVOLUCIÓN"),
                                  QStringLiteral("TOTAL DE VENTAS"),
                                  QStringLiteral("MINUTOS DE TRABAJO"),
                                  QStringLiteral("MINUTOS DE SUSPENSIÓN"),
                                  QStringLiteral("NÚMERO DE SUSPENSIONES"),
                                  QStringLiteral("TOTAL IVA"),
                                  QStringLiteral("TOTAL CONSUMO"),
                                  QStringLiteral("TOTAL DESCUENTOS"),
                                  QStringLiteral("VALOR TOTAL DE DONACIONES"),
                                  QStringLiteral("VALOR TOTAL DE ABONOS"),
                                  QStringLiteral("PAGOS CON EFECTIVO"),
                                  QStringLiteral("PAGOS CON TARJETA DÉBITO"),
                                  QStringLiteral("PAGOS CON TARJETA CRÉDITO"),
                                  QStringLiteral("PAGOS CON CHEQUE"),
                                  QStringLiteral("PAGOS CON BONOS"),
                                  QStringLiteral("PAGOS CON CRÉDITO PERSONAL")};
    return k;
}

// Pairs by position with the columns of kSqlPorAlmacen, the first criterion with column 0; its
// size is the number of values LeerEstadisticasPorAlmacen returns.
const QStringList& CriteriosPorAlmacen() {
    static const QStringList k = {QStringLiteral("NÚMERO DE TRANSACCIONES"),
                                  QStringLiteral("TOTAL BRUTO"),
                                  QStringLiteral("TOTAL DESCUENTOS"),
                                  QStringLiteral("TOTAL IVA"),
                                  QStringLiteral("TOTAL CONSUMO"),
                                  QStringLiteral("TOTAL NETO"),
                                  QStringLiteral("TOTAL PAGO"),
                                  QStringLiteral("VALOR TOTAL DE DONACIONES "),
                                  QStringLiteral("VALOR TOTAL DE ABONOS"),
                                  QStringLiteral("PAGOS CON EFECTIVO"),
                                  QStringLiteral("PAGOS CON TARJETA DÉBITO"),
                                  QStringLiteral("PAGOS CON TARJETA CRÉDITO"),
                                  QStringLiteral("PAGOS CON CHEQUE"),
                                  QStringLiteral("PAGOS CON BONOS"),
                                  QStringLiteral("PAGOS CON CRÉDITO PERSONAL")};
    return k;
}

std::vector<TGrupoEstadistica> LeerEstadisticasPorCaja(fb::Transaction& tr, TCriterioEstadistica criterio, int almacen,
                                                       const QDate& desde, const QDate& hasta) {
    const TGrupoSql g = GrupoSql(criterio);
    const QString columna = QLatin1String(g.columna);
    const QString nombre2 = QLatin1String(g.nombre2);
    // The seven texts go in with one arg call, which does not search inserted text for
    // placeholders again; the shift-log and payment fragments therefore have their own
    // placeholders filled beforehand. The last text extends GROUP BY only for a real second name:
    // Cajero gives "GROUP BY M.USUARIO, K.NOMBRES, K.APELLIDOS", Caja just "GROUP BY M.CAJA,
    // K.DESCRIPCION", as a constant needs no grouping.
    const QString sql = QString::fromLatin1(kSqlPorCaja)
                            .arg(columna, QLatin1String(g.catalogo), QLatin1String(g.nombre), nombre2,
                                 QString::fromLatin1(kSqlBitacora).arg(columna),
                                 Pagos(QStringLiteral(" AND F.%1 = M.%1").arg(columna), "varAlmacen", "varFechaInicio",
                                       "varFechaFinal"),
                                 nombre2.startsWith(u'\'') ? QString() : QStringLiteral(", ") + nombre2);
    const fb::LecturaEnTransaccion lectura(tr);
    fb::Query q(tr.DB(), tr, sql);
    q.ParamByName(QStringLiteral("varAlmacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("varFechaInicio")).SetDateTime(InicioDia(desde));
    // The SQL compares this bound with <, so the moment FinDia gives is itself left out of the
    // range.
    q.ParamByName(QStringLiteral("varFechaFinal")).SetDateTime(FinDia(hasta));
    std::vector<TGrupoEstadistica> grupos;
    const int criterios = int(CriteriosPorCaja().size());
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TGrupoEstadistica grupo;
        grupo.codigo = q.FieldAt(0).AsInt64();
        // The catalog is left-joined, so a code it lacks still gives a group, only without a name
        // from it. The constant blank used as second name becomes empty once trimmed.
        grupo.nombre = q.FieldAt(1).AsString().trimmed();
        grupo.nombre2 = q.FieldAt(2).AsString().trimmed();
        // Columns 0 to 2 are code and names, so criterion k stands in column 3 + k, up to column
        // 23 for the 21st.
        for (int k = 0; k < criterios; ++k)
            grupo.valores.push_back(q.FieldAt(3 + k).AsDouble());
        grupos.push_back(std::move(grupo));
    }
    return grupos;
}

std::vector<double> LeerEstadisticasPorAlmacen(fb::Transaction& tr, int almacen, const QDate& desde,
                                               const QDate& hasta) {
    // The empty condition makes the payments cover the whole store. The parameter names handed to
    // Pagos are those of the outer statement, so the three values set below serve the subselects
    // too.
    const QString sql =
        QString::fromLatin1(kSqlPorAlmacen).arg(Pagos(QString(), "varAlmacen", "FechaInicio", "FechaFinal"));
    const fb::LecturaEnTransaccion lectura(tr);
    fb::Query q(tr.DB(), tr, sql);
    q.ParamByName(QStringLiteral("varAlmacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("FechaInicio")).SetDateTime(InicioDia(desde));
    q.ParamByName(QStringLiteral("FechaFinal")).SetDateTime(FinDia(hasta));
    q.ExecQuery();
    std::vector<double> valores;
    const int criterios = int(CriteriosPorAlmacen().size());
    // The result has one value per criterion even if no row came back, so callers can index it by
    // criterion.
    for (int k = 0; k < criterios; ++k)
        valores.push_back(q.Eof() ? 0 : q.FieldAt(k).AsDouble());
    return valores;
}

void ArmarPivote(datos::TClientDataSet& cds, const QStringList& criterios, const std::vector<TColumnaPivote>& columnas,
                 TOrdenTotales orden) {
    if (cds.Active())
        cds.Close();
    // The columns change with each query, so the old field definitions go as well, and the new
    // ones must be complete before CreateDataSet.
    cds.ClearFields();
    cds.AddField(QStringLiteral("CRITERIO"), datos::ftString, 100);
    const auto numero = [&cds](const QString& nombre, const QString& titulo) {
        datos::TField& f = cds.AddField(nombre, datos::ftFloat);
        f.SetDisplayFormat(kMascaraImporte);
        // TOTAL and PROMEDIO come with an empty caption and get no display label of their own
        // here.
        if (!titulo.isEmpty())
            f.SetDisplayLabel(titulo);
    };
    for (const TColumnaPivote& c : columnas)
        numero(c.campo, c.titulo);
    const QString total = QStringLiteral("TOTAL"), promedio = QStringLiteral("PROMEDIO");
    // Only the position of the two fields depends on orden; the rows below write them by name.
    if (orden == TOrdenTotales::PromedioTotal) {
        numero(promedio, {});
        numero(total, {});
    } else {
        numero(total, {});
        numero(promedio, {});
    }
    cds.CreateDataSet();
    const datos::TActualizacion lote(cds);
    for (int k = 0; k < criterios.size(); ++k) {
        cds.Append();
        cds.FieldByName(QStringLiteral("CRITERIO")).SetAsString(criterios[k]);
        double suma = 0;
        // Values are stored by field name, so each campo must differ from the others and from
        // CRITERIO, TOTAL and PROMEDIO. A column with fewer values than criteria counts as 0 in
        // the missing rows.
        for (const TColumnaPivote& c : columnas) {
            const double v = size_t(k) < c.valores.size() ? c.valores[size_t(k)] : 0;
            cds.FieldByName(c.campo).SetAsFloat(v);
            suma += v;
        }
        cds.FieldByName(total).SetAsFloat(suma);
        // Columns holding 0 count in the divisor: 10, 20 and 0 give a total of 30 and an average
        // of 10.
        cds.FieldByName(promedio).SetAsFloat(columnas.empty() ? 0 : suma / double(columnas.size()));
        cds.Post();
    }
    cds.First();
}

QString TextoFechaLista(const QDate& fecha) { return FormatDateTime(QStringLiteral("dd/mmm/yyyy"), fecha); }

// In "05/MAR/2024" the slashes are at 2 and 6, giving day "05", month "MAR" and year "2024". The
// day needs two digits: "5/MAR/2024" yields "5/", which is no number, and so an invalid date.
QDate LeerFechaLista(const QString& texto) {
    const QString t = texto.trimmed();
    const int barra1 = int(t.indexOf(u'/'));
    const int barra2 = barra1 < 0 ? -1 : int(t.indexOf(u'/', barra1 + 1));
    if (barra2 < 0)
        return {};
    bool ok = false;
    const int dia = t.left(2).toInt(&ok);
    // A year that is no number becomes 0, and QDate has no year 0, so the result is invalid
    // without a separate test.
    const int ano = t.mid(barra2 + 1, 4).toInt();
    if (!ok)
        return {};
    const QString mes = t.mid(barra1 + 1, 3).toUpper();
    int m = 1;
    for (size_t i = 0; i < kMesesLista.size(); ++i)
        if (mes == QLatin1String(kMesesLista[i]))
            m = int(i) + 1;
    // QDate rejects a day the month lacks, so "31/FEB/2024" also comes back invalid.
    return QDate(ano, m, dia);
}

QString TextoRango(const QDate& desde, const QDate& hasta) {
    return TextoFechaLista(desde) + kSeparadorRango + TextoFechaLista(hasta);
}

TRangoFechas SemanaDe(const QDate& dia) {
    // DiaSemanaPeriodo: 0 Saturday, 1 Sunday ... 6 Friday.
    const int desdeDomingo = (DiaSemanaPeriodo(FechaAPeriodo(dia)) + 6) % 7;
    // Wednesday 6 March 2024 has number 4, and (4 + 6) % 7 = 3 days back is Sunday 3 March; the
    // week then ends on Saturday 9 March. A Sunday gives 0 and a Saturday 6.
    const QDate domingo = dia.addDays(-desdeDomingo);
    return {domingo, domingo.addDays(6)};
}

QString NombreMes(int mes) { return TipoOracion(NombrePeriodo(qint16(mes), 0)); }

QString TextoMes(int ano, int mes) { return NombreMes(mes) + kSeparadorMes + QString::number(ano); }

// Inverse of TextoFechaLista, TextoMes and TextoRango. Text without the expected separators gives
// invalid dates instead of an error, so callers have to check them.
TRangoFechas FechasDeEntrada(TPeriodoEstadistica periodo, const QString& texto) {
    switch (periodo) {
    case TPeriodoEstadistica::Dias: {
        const QDate d = LeerFechaLista(texto);
        return {d, d};
    }
    case TPeriodoEstadistica::Meses: {
        // "Marzo de 2024" splits at the last " de " into MARZO and 2024. The name is upper-cased
        // because it is compared with NombrePeriodo's text as it comes, while NombreMes shows it
        // in sentence case.
        const int de = int(texto.lastIndexOf(kSeparadorMes));
        const QString nombre = (de < 0 ? texto : texto.left(de)).trimmed().toUpper();
        const int ano = de < 0 ? 0 : texto.mid(de + kSeparadorMes.size()).trimmed().toInt();
        int mes = 1;
        for (int m = 1; m <= 12; ++m)
            if (nombre == NombrePeriodo(qint16(m), 0))
                mes = m;
        // Also catches text without " de ", whose year was set to 0. An unknown month name is not
        // caught: it stays January.
        if (ano < 1 || ano > 9999)
            return {};
        return RangoDelMes(ano, mes);
    }
    case TPeriodoEstadistica::Semanas:
    case TPeriodoEstadistica::Quincenas:
    case TPeriodoEstadistica::Anos: break;
    }
    // Weeks, fortnights and years are all stored as a range. The dates themselves hold no blanks,
    // so the first " a " is the separator.
    const int a = int(texto.indexOf(kSeparadorRango));
    if (a < 0)
        return {};
    return {LeerFechaLista(texto.left(a)), LeerFechaLista(texto.mid(a + kSeparadorRango.size()))};
}

QString TituloDeEntrada(TPeriodoEstadistica periodo, const QString& texto) {
    if (periodo == TPeriodoEstadistica::Dias)
        return FormatDateTime(QStringLiteral("ddd,dd mmm yyyy"), LeerFechaLista(texto));
    return texto;
}

void ArmarArbolPeriodos(datos::TClientDataSet& ds, TPeriodoEstadistica periodo, int desde, int hasta) {
    if (ds.Active())
        ds.Close();
    // Fields are created only the first time; a ds that already has some must hold these five in
    // this order, because AppendRecord fills them by position.
    if (ds.FieldCount() == 0) {
        ds.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
        ds.AddField(QStringLiteral("PADRE"), datos::ftInteger);
        ds.AddField(QStringLiteral("TEXTO"), datos::ftString, 100);
        ds.AddField(QStringLiteral("FECHAINICIO"), datos::ftDate);
        ds.AddField(QStringLiteral("FECHAFINAL"), datos::ftDate);
    }
    ds.CreateDataSet();
    const datos::TActualizacion lote(ds);
    int codigo = 0;
    // Returns the new node's code, which the caller passes as padre of the nodes below it, so a
    // parent is always inserted before its children. With fortnights the first year is 1, January
    // 2, its halves 3 and 4, February 5; the second year starts at 38.
    const auto nodo = [&](int padre, const QString& texto, const QDate& inicio, const QDate& fin) {
        ds.AppendRecord({++codigo, padre, texto, inicio, fin});
        return codigo;
    };
    for (int ano = desde; ano <= hasta; ++ano) {
        const int a = nodo(-1, QString::number(ano), QDate(ano, 1, 1), QDate(ano, 12, 31));
        // Days, weeks and years get the year nodes alone.
        if (periodo != TPeriodoEstadistica::Quincenas && periodo != TPeriodoEstadistica::Meses)
            continue;
        for (int mes = 1; mes <= 12; ++mes) {
            const auto [primero, ultimo] = RangoDelMes(ano, mes);
            const int m = nodo(a, NombreMes(mes), primero, ultimo);
            if (periodo != TPeriodoEstadistica::Quincenas)
                continue;
            nodo(m, QStringLiteral("Quincena 1"), primero, QDate(ano, mes, 15));
            nodo(m, QStringLiteral("Quincena 2"), QDate(ano, mes, 16), ultimo);
        }
    }
    ds.First();
}

// For months texto must be the month's name from a leaf; a year node would give "2024 de 2024".
// For the other periods the text is ignored and the dates make the entry, such as "16/FEB/2024 a
// 29/FEB/2024".
QString EntradaDeNodo(TPeriodoEstadistica periodo, const QString& texto, const QDate& inicio, const QDate& fin) {
    if (periodo == TPeriodoEstadistica::Meses)
        return texto + kSeparadorMes + QString::number(inicio.year());
    return TextoRango(inicio, fin);
}

int AnoUltimaVenta(fb::Transaction& tr) {
    const fb::LecturaEnTransaccion lectura(tr);
    // Looks at the invoices of all stores. MAX gives one row even for an empty table, with a null
    // year, so the result for no invoices comes from AsInteger on that null and not from the Eof
    // test.
    fb::Query q(tr.DB(), tr, QStringLiteral("select EXTRACT(year FROM MAX(m.fecha)) ANO_maxima from movimientom m"));
    q.ExecQuery();
    return q.Eof() ? 0 : q.FieldAt(0).AsInteger();
}
