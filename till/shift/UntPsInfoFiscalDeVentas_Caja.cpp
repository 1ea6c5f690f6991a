/*
 * Gathers a store's sales for a period into four in-memory datasets and prints them as a fiscal
 * daily report. LeerConjuntos runs a Lectura, which fills the datasets with rows per till and, on
 * request, rows for the whole store under till 0. The report class reads them in its constructor
 * and then builds its bands, whose callbacks take their values while printing. Before each detail
 * row is printed, Filtrar narrows the concepts, payment means and rates to that row's till, so the
 * sections below it show matching figures. The functions at the end open their own transaction on
 * the store database.
 */
#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"

#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"
#include "printing/Impresora.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <array>
#include <memory>

namespace informefiscal {

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;

// Every statement binds the period as [DESDE, HASTA) (TPeriodo) and the store
// as ALMACEN; %1 is where a till's condition goes, empty for every till.
const QString kPantallas = QStringLiteral(
    "SELECT %2 CAJA, COUNT(*) OPERACIONES, %3, COALESCE(SUM(M.TOTAL_BRUTO), 0) BRUTO, "
    "COALESCE(SUM(M.TOTAL_DESCUENTO), 0) + COALESCE(SUM(M.DTO_TOTAL), 0) + COALESCE(SUM(M.DTO_TOTAL_ADICIONAL), 0) "
    "DESCUENTO, COALESCE(SUM(M.TOTAL_IVA), 0) IVA, COALESCE(SUM(M.TOTAL_CONSUMO), 0) CONSUMO, "
    "COALESCE(SUM(M.TOTAL_RETEICA), 0) RETEICA, COALESCE(SUM(M.TOTAL_RETEIVA), 0) RETEIVA, "
    "COALESCE(SUM(M.TOTAL_RETEFUENTE), 0) RETEFUENTE, COALESCE(SUM(M.TOTAL_DONACION), 0) DONACION "
    "FROM MOVIMIENTOM M %4 "
    "WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND M.FECHA < :HASTA %1 %5");
// Both values come from the same rows as the totals beside them, so this form needs no till
// condition of its own, unlike the one by hour.
const QString kExtremosPorNumero =
    QStringLiteral("MIN(M.NUMERO_FACTURA) PRIMER_DOCUMENTO, MAX(M.NUMERO_FACTURA) ULTIMO_DOCUMENTO");
// The documents with the lowest and the highest HORA of the till (%1: the
// till's condition on X, empty for the store).
const QString kExtremosPorHora = QStringLiteral(
    "(SELECT FIRST 1 X.NUMERO_FACTURA FROM MOVIMIENTOM X WHERE X.ALMACEN = :ALMACEN AND X.FECHA >= :DESDE AND "
    "X.FECHA < :HASTA %1 ORDER BY X.HORA, X.NUMERO_FACTURA) PRIMER_DOCUMENTO, "
    "(SELECT FIRST 1 X.NUMERO_FACTURA FROM MOVIMIENTOM X WHERE X.ALMACEN = :ALMACEN AND X.FECHA >= :DESDE AND "
    "X.FECHA < :HASTA %1 ORDER BY X.HORA DESC, X.NUMERO_FACTURA DESC) ULTIMO_DOCUMENTO");
// Notebook payments (not the payments made inside a sale), by till and means.
const QString kAbonosCuaderno = QStringLiteral(
    "SELECT C.CAJA, MP.DESCRIPCION, COALESCE(SUM(P.VALOR), 0) VALOR "
    "FROM CUADERNO_CLIENTES C INNER JOIN MOVIMIENTO_MODPAGOS P ON (P.ALMACEN = C.ALMACEN AND P.NUMERO_FACTURA = "
    "C.DOCUMENTO) LEFT JOIN MODALIDAD_PAGO MP ON (MP.CODIGO = P.MODALIDAD_PAGO) "
    "WHERE C.ALMACEN = :ALMACEN AND C.FECHA_MOVIMIENTO >= :DESDE AND C.FECHA_MOVIMIENTO < :HASTA AND C.DEBITO = 0 "
    "AND C.CONCEPTO NOT LIKE 'Abono en factura de venta%' %1 "
    "GROUP BY C.CAJA, MP.DESCRIPCION");
// Groups by till whatever its code, and Abonos decides which tills count for the store. Receipts
// whose number starts with DEV are left out.
const QString kAbonosCartera = QStringLiteral(
    "SELECT CP.CAP_CAJA CAJA, VALOR(SUM(CP.CAP_VR_PAGADO_CUOTA)) PAGADO FROM CARTERAP CP "
    "WHERE CP.CAP_ALMACEN = :ALMACEN AND (CP.CAP_FECHA >= :DESDE AND CP.CAP_FECHA < :HASTA) AND "
    "(CP.CAP_NUMERO_RECIBO NOT STARTING 'DEV') %1 GROUP BY CP.CAP_CAJA");
// %3 puts the till in front of the grouping, comma included, and is empty for the store. The inner
// join on MODALIDAD_PAGO leaves out payments whose code is not in that table.
const QString kMediosPago = QStringLiteral(
    "SELECT %2 CAJA, MP.DESCRIPCION MODALIDAD_PAGO, COALESCE(SUM(D.VALOR), 0) TOTAL "
    "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTO_MODPAGOS D ON (D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = "
    "M.NUMERO_FACTURA AND D.TIPO_FACTURA = M.TIPO_FACTURA) INNER JOIN MODALIDAD_PAGO MP ON (MP.CODIGO = "
    "D.MODALIDAD_PAGO) WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND M.FECHA < :HASTA %1 "
    "GROUP BY %3 MP.DESCRIPCION");
// Asks for one till and one means at a time, so :CAJA stands in the text itself instead of coming
// from CondicionCaja. The receipts are tested with IN, so a receipt with several CARTERAP rows in
// the same shift does not count its payments more than once.
const QString kCarteraPorMedio = QStringLiteral(
    "SELECT  SUM(D.VALOR) VALOR FROM MOVIMIENTO_MODPAGOS D WHERE D.NUMERO_FACTURA IN (SELECT "
    "DISTINCT(C.CAP_NUMERO_RECIBO) FROM CARTERAP C WHERE C.CAP_CAJA = :CAJA AND C.CAP_FECHA >= :DESDE AND "
    "C.CAP_FECHA < :HASTA AND C.CAP_TURNO = D.AUTORIZADOPOR AND C.CAP_NUMERO_RECIBO NOT STARTING 'DEV')"
    "      AND (D.TIPO_FACTURA = 0)  AND (D.MODALIDAD_PAGO = :CODIGO)");
// Takes base and tax by rate from the stored MOVIMIENTO_BASES rows. Its placeholders match those
// of kTarifasLineas, so Tarifas can fill either text with the same arguments.
const QString kTarifasBases = QStringLiteral(
    "SELECT %2 CAJA, B.TARIFA, COALESCE(SUM(B.BASE), 0) BASE, COALESCE(SUM(B.VALOR), 0) VALOR "
    "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTO_BASES B ON (B.ALMACEN = M.ALMACEN AND B.NUMERO_FACTURA = "
    "M.NUMERO_FACTURA) WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND M.FECHA < :HASTA %1 "
    "GROUP BY %3 B.TARIFA");
// Adds up the sale lines instead of stored bases; only lines with IVA_EXCLUIDO equal to N take
// part, so excluded goods do not appear as a rate.
const QString kTarifasLineas = QStringLiteral(
    "SELECT %2 CAJA, D.TARIFA_IVA TARIFA, COALESCE(SUM(D.VALOR_BASE), 0) BASE, COALESCE(SUM(D.VALOR_IVA), 0) VALOR "
    "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTOD D ON (D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = "
    "M.NUMERO_FACTURA AND D.TIPO_FACTURA = M.TIPO_FACTURA) WHERE M.ALMACEN = :ALMACEN AND M.FECHA >= :DESDE AND "
    "M.FECHA < :HASTA AND D.IVA_EXCLUIDO = 'N' %1 GROUP BY %3 D.TARIFA_IVA");
// Selects from the procedure informe_fiscal, whose parameters have names of their own; that is why
// Conceptos binds them itself and does not use Preparar.
const QString kConceptos = QStringLiteral(
    "Select i.caja,i.concepto, i.exento,i.gravado,i.bruto,i.descuento,i.iva,i.consumo,i.excluido from "
    "informe_fiscal(:almacen,:fechaInicial,:fechafinal,:porcaja) i %1");

// The fixed names of payment means 1 to 5 for the receivables payments.
const std::array<QString, 5> kMediosCartera = {QStringLiteral("Efectivo"), QStringLiteral("Tarjeta Débito"),
                                               QStringLiteral("Tarjeta Crédito"), QStringLiteral("Cheque"),
                                               QStringLiteral("Bonos")};

// One pass over the period, filling the caller's datasets. It keeps references to the database,
// transaction, period, options and datasets, so it must not outlive them. Run Leer once per
// object: cuaderno_ gathers the notebook payments and is not emptied, so a second run would add
// them twice. LeerConjuntos builds a new object for each call.
class Lectura {
public:
    Lectura(fb::Database& db, fb::Transaction& tr, const TPeriodo& periodo, const TOpcionesLectura& opciones,
            TConjuntosFiscales& c)
        : db_(db),
          tr_(tr),
          periodo_(periodo),
          op_(opciones),
          c_(c) {}

    // The order matters. Pantallas creates the rows that Abonos adds to, Abonos fills the payment
    // list that Medios uses, and CarteraPorMedio adds to rows that Medios(false) created. The
    // store's summary rows are read only when resumenTienda is set.
    void Leer() {
        // Filtrar may have left a filter on from an earlier use; it comes off before the rows are
        // replaced, so the new ones are not read through it.
        for (datos::TClientDataSet* ds : {&c_.ClnPantallas, &c_.ClnConceptos, &c_.ClnMediosPago, &c_.ClnTarifas}) {
            ds->SetFiltered(false);
            ds->EmptyDataSet();
        }
        Pantallas(false);
        if (op_.resumenTienda)
            Pantallas(true);
        Abonos();
        Medios(false);
        if (op_.resumenTienda)
            Medios(true);
        if (op_.carteraPorMedio)
            CarteraPorMedio();
        Tarifas(false);
        if (op_.resumenTienda)
            Tarifas(true);
        Conceptos(false);
        if (op_.resumenTienda)
            Conceptos(true);
    }

private:
    // The till's condition on alias, or nothing for every till.
    QString CondicionCaja(const QString& campo) const {
        // With till 3 and M.CAJA this gives AND M.CAJA = :CAJA. The number itself is bound later
        // by Preparar, and a till of 0 means no condition.
        return op_.caja > 0 ? QStringLiteral("AND %1 = :CAJA").arg(campo) : QString();
    }
    // Binds just the parameters the text contains, so one routine serves statements with and
    // without a till condition. Other names, such as CODIGO in kCarteraPorMedio, are left for the
    // caller to set.
    std::unique_ptr<fb::Query> Preparar(const QString& sql) {
        auto q = std::make_unique<fb::Query>(db_, tr_, sql);
        for (const QString& p : q->ParamNames()) {
            if (p == u"CAJA")
                q->ParamByName(p).SetInteger(op_.caja);
            else if (p == u"ALMACEN")
                q->ParamByName(p).SetInteger(periodo_.almacen);
            else if (p == u"DESDE")
                q->ParamByName(p).SetDateTime(periodo_.Desde());
            else if (p == u"HASTA")
                q->ParamByName(p).SetDateTime(periodo_.Hasta());
        }
        return q;
    }

    // The sales totals of the screens: a row per till (Indicativo 1) or the
    // store's row (Indicativo 2, CAJA 0).
    void Pantallas(bool tienda) {
        // By hour, the subselects follow the outer row through X.CAJA = M.CAJA. For the store that
        // condition is dropped, so they look for the first and last document among its tills
        // together.
        const QString extremos = op_.extremos == ExtremosDocumentos::PorNumero
                                     ? kExtremosPorNumero
                                     : kExtremosPorHora.arg(tienda ? QString() : QStringLiteral("AND X.CAJA = M.CAJA"));
        // The store's text has the fixed till 0 and no grouping, so it returns a single row even
        // without sales. The text per till joins CAJA, so a till missing from that table gets no
        // row of its own although its sales count in the store's.
        const QString sql = tienda
                                ? kPantallas.arg(QString(), QStringLiteral("0"), extremos, QString(), QString())
                                : kPantallas.arg(CondicionCaja(QStringLiteral("M.CAJA")), QStringLiteral("M.CAJA"),
                                                 extremos, QStringLiteral("INNER JOIN CAJA C ON (C.CODIGO = M.CAJA)"),
                                                 QStringLiteral("GROUP BY M.CAJA"));
        auto q = Preparar(sql);
        q->ExecQuery();
        datos::TClientDataSet& p = c_.ClnPantallas;
        for (; !q->Eof(); q->Next()) {
            const int operaciones = q->FieldByName(QStringLiteral("OPERACIONES")).AsInteger();
            if (operaciones == 0)
                continue;  // the store's row of a period without sales
            p.Append();
            p.FieldByName(QStringLiteral("Indicativo")).SetAsInteger(tienda ? 2 : 1);
            p.FieldByName(QStringLiteral("CAJA")).SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            p.FieldByName(QStringLiteral("OPERACIONES")).SetAsInteger(operaciones);
            for (const char* campo : {"Primer_Documento", "Ultimo_Documento"})
                p.FieldByName(QString::fromLatin1(campo))
                    .SetAsString(q->FieldByName(QString::fromLatin1(campo).toUpper()).AsString());
            // Gross, VAT and consumption tax add; discount and the three withholdings subtract;
            // the donation is stored but does not count. With gross 1000, discount 100, VAT 171,
            // RETEICA 5, RETEFUENTE 20 and donation 50, the net is 1000 - 100 + 171 - 5 - 20 =
            // 1046.
            Moneda neto;
            for (const char* campo :
                 {"BRUTO", "DESCUENTO", "IVA", "CONSUMO", "RETEICA", "RETEIVA", "RETEFUENTE", "DONACION"}) {
                const QString nombre = QString::fromLatin1(campo);
                const Moneda v = q->FieldByName(nombre).AsMoneda();
                p.FieldByName(nombre).SetAsCurrency(v);
                if (nombre == u"BRUTO" || nombre == u"IVA" || nombre == u"CONSUMO")
                    neto = neto + v;
                else if (nombre != u"DONACION")
                    neto = neto - v;
            }
            p.FieldByName(QStringLiteral("NETO")).SetAsCurrency(neto);
            // Starts at zero because SumarAbono later adds to whatever the field holds.
            p.FieldByName(QStringLiteral("ABONOS")).SetAsCurrency(Moneda());
            p.Post();
        }
    }

    // Adds to an existing row and never creates one. A payment taken at a till without sales in
    // the period therefore leaves that till out of the report.
    void SumarAbono(int indicativo, qint32 caja, Moneda valor) {
        datos::TClientDataSet& p = c_.ClnPantallas;
        if (valor == Moneda() || !p.Locate(QStringLiteral("Indicativo;CAJA"), {indicativo, caja}))
            return;
        p.Edit();
        p.FieldByName(QStringLiteral("ABONOS"))
            .SetAsCurrency(p.FieldByName(QStringLiteral("ABONOS")).AsCurrency() + valor);
        p.Post();
    }

    // The ABONOS of each till and of the store: the notebook payments, and
    // the receivables payments (the store's of its tills, CAP_CAJA > 0).
    void Abonos() {
        {
            // The payments are read once and kept, as Medios needs them again by means. The
            // percent sign that ends the LIKE pattern survives arg because no digit follows it.
            auto q = Preparar(kAbonosCuaderno.arg(CondicionCaja(QStringLiteral("C.CAJA"))));
            q->ExecQuery();
            for (; !q->Eof(); q->Next())
                cuaderno_.push_back({q->FieldByName(QStringLiteral("CAJA")).AsInteger(),
                                     q->FieldByName(QStringLiteral("DESCRIPCION")).AsString(),
                                     q->FieldByName(QStringLiteral("VALOR")).AsMoneda()});
        }
        // Each payment counts for its till and for the store: 30 at till 1 and 20 at till 2 give
        // 30, 20 and, under Indicativo 2, 50. If the store's row was not asked for, the second
        // call finds nothing and does nothing.
        for (const Pago& pago : cuaderno_) {
            SumarAbono(1, pago.caja, pago.valor);
            SumarAbono(2, 0, pago.valor);
        }
        auto q = Preparar(kAbonosCartera.arg(CondicionCaja(QStringLiteral("CP.CAP_CAJA"))));
        q->ExecQuery();
        for (; !q->Eof(); q->Next()) {
            const qint32 caja = q->FieldByName(QStringLiteral("CAJA")).AsInteger();
            // PAGADO comes out of a database function, so it is taken as a variant and converted
            // to Moneda here.
            const Moneda pagado = Moneda::DesdeVariant(q->FieldByName(QStringLiteral("PAGADO")).AsVariant());
            SumarAbono(1, caja, pagado);
            if (caja > 0)
                SumarAbono(2, 0, pagado);
        }
    }

    // Adds to the row of the till and means when the means sold there.
    void SumarMedio(qint32 caja, const QString& medio, Moneda valor) {
        datos::TClientDataSet& m = c_.ClnMediosPago;
        // The means is found by its description, not by its code, so the text passed in has to
        // match the one stored in the row.
        if (valor == Moneda() || !m.Locate(QStringLiteral("CAJA;MODALIDAD_PAGO"), {caja, medio}))
            return;
        m.Edit();
        m.FieldByName(QStringLiteral("TOTAL"))
            .SetAsCurrency(m.FieldByName(QStringLiteral("TOTAL")).AsCurrency() + valor);
        m.Post();
    }

    // The sales by payment means, then the notebook payments.
    void Medios(bool tienda) {
        // The two forms differ only in the till condition, the till column and the grouping. The
        // store's rows carry the fixed till 0, which keeps them apart from the rows per till in
        // the same dataset.
        auto q = Preparar(tienda ? kMediosPago.arg(QString(), QStringLiteral("0"), QString())
                                 : kMediosPago.arg(CondicionCaja(QStringLiteral("M.CAJA")), QStringLiteral("M.CAJA"),
                                                   QStringLiteral("M.CAJA,")));
        q->ExecQuery();
        datos::TClientDataSet& m = c_.ClnMediosPago;
        for (; !q->Eof(); q->Next()) {
            m.Append();
            m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            m.FieldByName(QStringLiteral("MODALIDAD_PAGO"))
                .SetAsString(q->FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsString());
            m.FieldByName(QStringLiteral("TOTAL")).SetAsCurrency(q->FieldByName(QStringLiteral("TOTAL")).AsMoneda());
            m.Post();
        }
        // Needs the list that Abonos filled. The same payment goes to its own till's row on the
        // first pass and to the row of till 0 on the store's pass.
        for (const Pago& pago : cuaderno_)
            SumarMedio(tienda ? 0 : pago.caja, pago.medio, pago.valor);
    }

    // The receivables payments of the till by means 1 to 5.
    void CarteraPorMedio() {
        // One prepared statement is run for the five codes, with only CODIGO changing, and is
        // closed before the next run. Code 1 takes the name at index 0, Efectivo.
        auto q = Preparar(kCarteraPorMedio);
        for (int codigo = 1; codigo <= int(kMediosCartera.size()); ++codigo) {
            q->ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
            q->ExecQuery();
            const Moneda valor = q->Eof() ? Moneda() : q->FieldByName(QStringLiteral("VALOR")).AsMoneda();
            q->Close();
            // Only the row of the till in the options grows; the store's rows do not receive these
            // amounts.
            SumarMedio(op_.caja, kMediosCartera[size_t(codigo - 1)], valor);
        }
    }

    // The option tarifas chooses between the stored bases and the sale lines. Both statements
    // return CAJA, TARIFA, BASE and VALOR, so the copying below is the same for the two.
    void Tarifas(bool tienda) {
        const QString& sql = op_.tarifas == FuenteTarifas::BasesFactura ? kTarifasBases : kTarifasLineas;
        auto q = Preparar(tienda ? sql.arg(QString(), QStringLiteral("0"), QString())
                                 : sql.arg(CondicionCaja(QStringLiteral("M.CAJA")), QStringLiteral("M.CAJA"),
                                           QStringLiteral("M.CAJA,")));
        q->ExecQuery();
        datos::TClientDataSet& t = c_.ClnTarifas;
        for (; !q->Eof(); q->Next()) {
            t.Append();
            t.FieldByName(QStringLiteral("CAJA")).SetAsInteger(q->FieldByName(QStringLiteral("CAJA")).AsInteger());
            for (const char* campo : {"TARIFA", "BASE", "VALOR"})
                t.FieldByName(QString::fromLatin1(campo))
                    .SetAsCurrency(q->FieldByName(QString::fromLatin1(campo)).AsMoneda());
            t.Post();
        }
    }

    // The concepts of INFORME_FISCAL by till, or for the store with Caja 0.
    void Conceptos(bool tienda) {
        // Only a reading of one till carries the where clause, so the parameter caja exists only
        // then; HasParam guards its binding further down.
        fb::Query q(db_, tr_,
                    kConceptos.arg(!tienda && op_.caja > 0 ? QStringLiteral("where i.caja = :caja") : QString()));
        q.ParamByName(QStringLiteral("almacen")).SetInteger(periodo_.almacen);
        // The procedure is given the first and the last day as plain dates, unlike the other
        // statements, whose end is exclusive.
        q.ParamByName(QStringLiteral("fechaInicial")).SetDate(periodo_.primero);
        q.ParamByName(QStringLiteral("fechafinal")).SetDate(periodo_.ultimo);
        q.ParamByName(QStringLiteral("porcaja")).SetInteger(tienda ? 0 : 1);
        if (q.HasParam(QStringLiteral("caja")))
            q.ParamByName(QStringLiteral("caja")).SetInteger(op_.caja);
        q.ExecQuery();
        datos::TClientDataSet& c = c_.ClnConceptos;
        for (; !q.Eof(); q.Next()) {
            c.Append();
            // The store's rows are written with till 0 whatever the procedure returns, since
            // Filtrar looks for them under that number.
            c.FieldByName(QStringLiteral("Caja"))
                .SetAsInteger(tienda ? 0 : q.FieldByName(QStringLiteral("CAJA")).AsInteger());
            c.FieldByName(QStringLiteral("Concepto")).SetAsString(q.FieldByName(QStringLiteral("CONCEPTO")).AsString());
            for (const char* campo : {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo", "Excluido"})
                c.FieldByName(QString::fromLatin1(campo))
                    .SetAsCurrency(q.FieldByName(QString::fromLatin1(campo).toUpper()).AsMoneda());
            c.Post();
        }
    }

    // A notebook payment total for one till and one means, as kAbonosCuaderno groups it.
    struct Pago {
        qint32 caja;
        QString medio;
        Moneda valor;
    };
    fb::Database& db_;
    fb::Transaction& tr_;
    const TPeriodo& periodo_;
    const TOpcionesLectura& op_;
    TConjuntosFiscales& c_;
    // Filled by Abonos and used again by both passes of Medios, which saves a second query.
    std::vector<Pago> cuaderno_;
};

}  // namespace

// Defines the four datasets and opens them empty, so that Leer can clear and fill them at once.
// The fields must be added before CreateDataSet runs.
TConjuntosFiscales::TConjuntosFiscales() {
    ClnPantallas.AddField(QStringLiteral("Indicativo"), ftInteger);
    ClnPantallas.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnPantallas.AddField(QStringLiteral("Primer_Documento"), ftString, 40);
    ClnPantallas.AddField(QStringLiteral("Ultimo_Documento"), ftString, 40);
    ClnPantallas.AddField(QStringLiteral("OPERACIONES"), ftInteger);
    for (const char* campo :
         {"BRUTO", "DESCUENTO", "IVA", "CONSUMO", "RETEICA", "RETEIVA", "RETEFUENTE", "NETO", "ABONOS", "DONACION"})
        ClnPantallas.AddField(QString::fromLatin1(campo), ftCurrency);
    // Puts the rows per till first, in till order, and the store's row with Indicativo 2 after
    // them, so the store's summary prints last.
    ClnPantallas.SetIndexFieldNames(QStringLiteral("Indicativo;CAJA"));
    ClnConceptos.AddField(QStringLiteral("Caja"), ftInteger);
    // INFORME_FISCAL's CONCEPTO is 80 long.
    ClnConceptos.AddField(QStringLiteral("Concepto"), ftString, 80);
    for (const char* campo : {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo", "Excluido"})
        ClnConceptos.AddField(QString::fromLatin1(campo), ftCurrency);
    ClnConceptos.SetIndexFieldNames(QStringLiteral("Concepto"));
    ClnMediosPago.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnMediosPago.AddField(QStringLiteral("MODALIDAD_PAGO"), ftString, 40);
    ClnMediosPago.AddField(QStringLiteral("TOTAL"), ftCurrency);
    ClnMediosPago.SetIndexFieldNames(QStringLiteral("MODALIDAD_PAGO"));
    ClnTarifas.AddField(QStringLiteral("CAJA"), ftInteger);
    ClnTarifas.AddField(QStringLiteral("TARIFA"), ftCurrency);
    ClnTarifas.AddField(QStringLiteral("BASE"), ftCurrency);
    ClnTarifas.AddField(QStringLiteral("VALOR"), ftCurrency);
    ClnTarifas.SetIndexFieldNames(QStringLiteral("TARIFA"));
    for (datos::TClientDataSet* ds : {&ClnPantallas, &ClnConceptos, &ClnMediosPago, &ClnTarifas})
        ds->CreateDataSet();
}

// Leaves visible only the rows of one till, with a filter such as CAJA = 3; 0 selects the store's
// rows. ClnPantallas is not touched, because it is the dataset the report walks through and its
// rows are needed for the following pages.
void TConjuntosFiscales::Filtrar(qint32 caja) {
    for (auto [ds, campo] :
         {std::pair{&ClnConceptos, "Caja"}, std::pair{&ClnMediosPago, "CAJA"}, std::pair{&ClnTarifas, "CAJA"}}) {
        ds->SetFiltered(false);
        ds->SetFilter(QStringLiteral("%1 = %2").arg(QLatin1String(campo)).arg(caja));
        ds->SetFiltered(true);
    }
}

// The reading scope is declared before the Lectura object is created, so it covers the queries
// from the first to the last.
void LeerConjuntos(fb::Database& db, fb::Transaction& tr, const TPeriodo& periodo, const TOpcionesLectura& opciones,
                   TConjuntosFiscales& conjuntos) {
    const fb::LecturaEnTransaccion lectura(tr);
    Lectura(db, tr, periodo, opciones, conjuntos).Leer();
}

// Adds the visible rows only, so after Filtrar the result belongs to one till. Rows are read by
// position, not by moving the cursor, which lets a footer ask for totals while the report is
// walking the same dataset. Without rows the sum is zero.
Moneda Suma(const datos::TClientDataSet& ds, const QString& campo) {
    Moneda total;
    const int indice = ds.IndiceCampo(campo);
    for (int i = 0; i < ds.FilasVisibles(); ++i)
        total = total + Moneda::DesdeVariant(ds.ValorVisible(i, indice));
    return total;
}

// An unknown code gives an empty name, not an error.
QString NombreCaja(fb::Database& db, fb::Transaction& tr, qint32 codigo) {
    fb::Query q(db, tr, QStringLiteral(" Select descripcion from caja where codigo=:codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(codigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
}

// Draws a block from height y downwards and returns the height just below its last line, which
// callers use to size the band. Title and headings take up room only when they are given.
double PonerBloque(impresion::TBandaInforme& banda, double x, double y, const TBloque& bloque,
                   const std::vector<TLineaBloque>& lineas) {
    const auto izquierda = Qt::AlignLeft | Qt::AlignVCenter;
    const auto derecha = Qt::AlignRight | Qt::AlignVCenter;
    double ancho = 0;
    for (double a : bloque.anchos)
        ancho += a;
    // Writes one line of cells. A list shorter than the columns leaves the remaining ones blank,
    // and each cell is 4 units narrower than its column to keep neighbours apart. The first column
    // is aligned left and the others right.
    auto columnas = [&](double yy, const QStringList& textos, bool negrita) {
        double xx = x;
        for (size_t i = 0; i < bloque.anchos.size(); ++i) {
            const QString texto = textos.value(qsizetype(i));
            if (!texto.isEmpty())
                banda.Texto(QRectF(xx, yy, bloque.anchos[i] - 4, kRenglonBloque), texto, i == 0 ? izquierda : derecha,
                            negrita);
            xx += bloque.anchos[i];
        }
    };
    if (!bloque.titulo.isEmpty()) {
        banda.Texto(QRectF(x, y, ancho, kRenglonBloque), bloque.titulo, Qt::AlignHCenter | Qt::AlignVCenter, true, 9);
        y += kRenglonBloque + 2;
    }
    if (!bloque.encabezados.isEmpty()) {
        columnas(y, bloque.encabezados, true);
        y += kRenglonBloque;
    }
    for (const TLineaBloque& l : lineas) {
        // The rule runs over the amounts only, starting after the first column. Its line is moved
        // down by 2 to make room, and y grows by the same 2 so the next line does not overlap.
        if (l.regla && !bloque.anchos.empty())
            banda.Linea(x + bloque.anchos[0], y + 1, ancho - bloque.anchos[0]);
        columnas(y + (l.regla ? 2 : 0), l.columnas, l.negrita);
        y += kRenglonBloque + (l.regla ? 2 : 0);
    }
    return y;
}

// One line per visible row with its share of the total, then the total line. Amounts of 300 and
// 100 give shares of 75.00 and 25.00. The 100 on the last line is fixed text, so it does not
// depend on how the shares were rounded.
std::vector<TLineaBloque> LineasMediosPago(const datos::TClientDataSet& medios, const QString& textoTotal,
                                           bool ceroSinTotal) {
    const Moneda recibido = Suma(medios, QStringLiteral("TOTAL"));
    const int descripcion = medios.IndiceCampo(QStringLiteral("MODALIDAD_PAGO"));
    const int total = medios.IndiceCampo(QStringLiteral("TOTAL"));
    std::vector<TLineaBloque> lineas;
    for (int i = 0; i < medios.FilasVisibles(); ++i) {
        const Moneda valor = Moneda::DesdeVariant(medios.ValorVisible(i, total));
        QString parte;
        // A total of zero cannot divide. The caller chooses through ceroSinTotal between a fixed
        // 0.00 and the amount times 100 left undivided.
        if (recibido == Moneda())
            parte = ceroSinTotal ? QStringLiteral("0.00") : FormatFloat(QStringLiteral("0,.00"), valor.ADouble() * 100);
        else
            parte = FormatFloat(QStringLiteral("0,.00"), valor.ADouble() * 100 / recibido.ADouble());
        lineas.push_back({{medios.ValorVisible(i, descripcion).toString(), FormatearImporte(valor), parte}});
    }
    lineas.push_back({{textoTotal, FormatearImporte(recibido), QStringLiteral("100")}, true, true});
    return lineas;
}

// The caller supplies the function that writes the rate, so reports can label it differently. The
// total line adds up the tax only and leaves the base column blank.
std::vector<TLineaBloque> LineasTarifas(const datos::TClientDataSet& tarifas, const QString& textoTotal,
                                        QString (*rotuloTarifa)(Moneda)) {
    const int tarifa = tarifas.IndiceCampo(QStringLiteral("TARIFA"));
    const int base = tarifas.IndiceCampo(QStringLiteral("BASE"));
    const int valor = tarifas.IndiceCampo(QStringLiteral("VALOR"));
    std::vector<TLineaBloque> lineas;
    for (int i = 0; i < tarifas.FilasVisibles(); ++i)
        lineas.push_back({{rotuloTarifa(Moneda::DesdeVariant(tarifas.ValorVisible(i, tarifa))),
                           FormatearImporte(Moneda::DesdeVariant(tarifas.ValorVisible(i, base))),
                           FormatearImporte(Moneda::DesdeVariant(tarifas.ValorVisible(i, valor)))}});
    lineas.push_back({{textoTotal, QString(), FormatearImporte(Suma(tarifas, QStringLiteral("VALOR")))}, true, true});
    return lineas;
}

}  // namespace informefiscal

namespace {

// Page layout, 1/96 inch; a letter page's printable width is about 740.
constexpr double kAncho = 720;
constexpr double kRenglon = 16;

QString TarifaComoMonto(Moneda tarifa) { return FormatearImporte(tarifa); }

using informefiscal::Suma;

}  // namespace

// The order is required: Construir copies the company, Nit and report name that Leer obtained into
// the title as fixed text. The database and the transaction are kept by reference and used again
// while printing, so both must outlive this object.
TFrmPsInfoFiscalDeVentas_Caja::TFrmPsInfoFiscalDeVentas_Caja(fb::Database& tienda, fb::Transaction& tr, qint32 almacen,
                                                             qint32 caja, const QDate& dia)
    : db_(tienda),
      tr_(tr),
      almacen_(almacen),
      caja_(caja),
      dia_(dia) {
    Leer();
    Construir();
}

// Fills the inherited datasets for one till and one day, the period starting and ending on the
// same date. The store's data and the till's name follow in a reading scope of their own.
void TFrmPsInfoFiscalDeVentas_Caja::Leer() {
    informefiscal::TOpcionesLectura opciones;
    opciones.caja = caja_;
    opciones.carteraPorMedio = true;
    informefiscal::LeerConjuntos(db_, tr_, {almacen_, dia_, dia_}, opciones, *this);

    const fb::LecturaEnTransaccion lectura(tr_);
    fb::Query q(db_, tr_, QStringLiteral("SELECT * FROM ALMACEN WHERE CODIGO = :COD"));
    q.ParamByName(QStringLiteral("COD")).SetInteger(almacen_);
    q.ExecQuery();
    // Without a row for the store, the company and Nit are not set here. With IDENTIFICACION 900
    // and VERIFICACION 1 the second line reads Nit: 900-1.
    if (!q.Eof()) {
        Empresa = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
        Nit = QStringLiteral("Nit: ") + q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString().trimmed() + u'-' +
              q.FieldByName(QStringLiteral("VERIFICACION")).AsString().trimmed();
    }
    q.Close();
    // The carriage return separates the two lines of the name; ConstruirTitulo splits the text
    // there.
    NombreInforme =
        QStringLiteral("Comprobante de Informe Diario\rDía: ") + FormatDateTime(QStringLiteral("dd-mmm-yyyy"), dia_);
    nombreCaja_ = informefiscal::NombreCaja(db_, tr_, caja_);
}

namespace {

constexpr auto kIzquierda = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto kDerecha = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

// The amount of a field of the current row, as the report writes it.
std::function<QString()> CampoMonto(datos::TClientDataSet& ds, const char* nombre) {
    // The function runs at print time, so the dataset and the name must still exist then. The
    // names passed in this code are string literals, which last for the whole program.
    return [&ds, nombre] { return FormatearImporte(ds.FieldByName(QString::fromLatin1(nombre)).AsCurrency()); };
}

}  // namespace

// ClnPantallas drives the report: each of its rows prints the detail and, under it, the section of
// concepts with its summaries. The callbacks keep a pointer to this object, so it has to stay in
// place until printing ends.
void TFrmPsInfoFiscalDeVentas_Caja::Construir() {
    informe_.Titulo = QStringLiteral("Comprobante de Informe Diario");
    informe_.Datos = &ClnPantallas;
    ConstruirTitulo();
    ConstruirDetalle();
    informe_.SubDetalles.push_back(ConstruirConceptos());
}

// Title: company, Nit, the report's name in two lines, the page label.
void TFrmPsInfoFiscalDeVentas_Caja::ConstruirTitulo() {
    // The texts are fixed at this point, while the page label is a callback because it changes
    // from page to page. The band is copied to the page header at the end, once its elements are
    // complete.
    impresion::TBandaInforme& t = informe_.BandaTitulo;
    t.Alto = 96;
    t.Texto(QRectF(0, 0, kAncho, 20), Empresa, kCentro, true, 11);
    t.Texto(QRectF(0, 20, kAncho, 18), Nit, kCentro, false, 9);
    const QStringList nombre = NombreInforme.split(u'\r');
    t.Texto(QRectF(0, 40, kAncho, 18), nombre.value(0), kCentro, true, 10);
    t.Texto(QRectF(0, 58, kAncho, 18), nombre.value(1), kCentro, true, 10);
    t.Valor(
        QRectF(kAncho - 200, 78, 200, 16), [this] { return informe_.EtiquetaPagina(); }, kDerecha, false, 8);
    // The following pages repeat the title (and so the page label).
    informe_.EncabezadoPagina = t;
}

// Detail: one per till row, each on its own page.
void TFrmPsInfoFiscalDeVentas_Caja::ConstruirDetalle() {
    impresion::TBandaInforme& d = informe_.Detalle;
    d.Alto = 4 * kRenglon + 8;
    d.NuevaPagina = true;
    // Runs before the detail row is printed and prepares what comes below it: it sets the name
    // shown and filters the other datasets to the row's till. The store's row has till 0, so the
    // same filter picks the store's figures for the final summary.
    d.AntesDeImprimir = [this](impresion::TBandaInforme&) {
        const qint32 caja = ClnPantallas.FieldByName(QStringLiteral("CAJA")).AsInteger();
        nombreCaja_ = ClnPantallas.FieldByName(QStringLiteral("Indicativo")).AsInteger() == 2
                          ? QStringLiteral("Resumen Final")
                          : informefiscal::NombreCaja(db_, tr_, caja);
        Filtrar(caja);
    };
    const char* etiquetas[] = {"Usuario (Pantalla):", "Primera factura:", "Última factura:", "No de Operaciones:"};
    // Labels stand at heights 0, 16, 32 and 48; the values below use the same multiples of
    // kRenglon, so the two sets must change together.
    for (int i = 0; i < 4; ++i)
        d.Texto(QRectF(0, i * kRenglon, 180, kRenglon), QString::fromUtf8(etiquetas[i]), kIzquierda, true);
    d.Valor(
        QRectF(190, 0, 400, kRenglon), [this] { return nombreCaja_; }, kIzquierda);
    d.Valor(
        QRectF(190, kRenglon, 400, kRenglon),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Primer_Documento")).AsString(); }, kIzquierda);
    d.Valor(
        QRectF(190, 2 * kRenglon, 400, kRenglon),
        [this] { return ClnPantallas.FieldByName(QStringLiteral("Ultimo_Documento")).AsString(); }, kIzquierda);
    d.Valor(
        QRectF(190, 3 * kRenglon, 400, kRenglon),
        [this] { return QString::number(ClnPantallas.FieldByName(QStringLiteral("OPERACIONES")).AsInteger()); },
        kIzquierda);
}

// Classification lines, their totals and the general values.
impresion::TSubDetalle TFrmPsInfoFiscalDeVentas_Caja::ConstruirConceptos() {
    // The six amounts share what the concept leaves free: (720 - 210) / 6 = 85 each. The first
    // column starts at 210 and the last at 635, ending at 720, with 4 units kept as a gap.
    const double x0 = 0, wConcepto = 210, wCol = (kAncho - wConcepto) / 6;
    auto columna = [&](int i) { return QRectF(x0 + wConcepto + i * wCol, 0, wCol - 4, kRenglon); };
    impresion::TSubDetalle conceptos;
    conceptos.Datos = &ClnConceptos;
    conceptos.Encabezado.Alto = 2 * kRenglon + 4;
    conceptos.Encabezado.Texto(QRectF(0, 0, kAncho, kRenglon), QStringLiteral("CLASIFICACIÓN / SERVICIOS"), kCentro,
                               true, 9);
    // These titles pair by position with the field names in columnas below, so both lists must
    // keep the same order. Vr. TOTAL, for one, shows the field Bruto.
    const QStringList titulos{QStringLiteral("Vr. EXENTO"), QStringLiteral("VR.GRAVADO"), QStringLiteral("Vr. TOTAL"),
                              QStringLiteral("DESCUENTO"),  QStringLiteral("Vr. IVA"),    QStringLiteral("Vr.CONSUMO")};
    conceptos.Encabezado.Texto(QRectF(0, kRenglon, wConcepto, kRenglon), QStringLiteral("Concepto"), kIzquierda, true);
    for (int i = 0; i < 6; ++i)
        conceptos.Encabezado.Texto(columna(i).translated(0, kRenglon), titulos[i], kDerecha, true);
    conceptos.Encabezado.Linea(0, 2 * kRenglon + 2, kAncho);
    const char* columnas[] = {"Exento", "Gravado", "Bruto", "Descuento", "Iva", "Consumo"};
    conceptos.Detalle.Alto = kRenglon;
    conceptos.Detalle.Valor(
        QRectF(0, 0, wConcepto - 4, kRenglon),
        [this] { return ClnConceptos.FieldByName(QStringLiteral("Concepto")).AsString(); }, kIzquierda);
    for (int i = 0; i < 6; ++i)
        conceptos.Detalle.Valor(columna(i), CampoMonto(ClnConceptos, columnas[i]), kDerecha);
    conceptos.Pie.Alto = kRenglon + 6;
    conceptos.Pie.Linea(wConcepto, 2, kAncho - wConcepto);
    conceptos.Pie.Texto(QRectF(0, 4, wConcepto, kRenglon), QStringLiteral("RESUMEN DE TOTALES"), kIzquierda, true);
    // The totals are worked out at print time over the visible rows, that is, those of the till
    // being printed. Capturing c by value copies the pointer to the literal, so the local array
    // may go.
    for (int i = 0; i < 6; ++i)
        conceptos.Pie.Valor(
            columna(i).translated(0, 4),
            [this, c = columnas[i]] { return FormatearImporte(Suma(ClnConceptos, QString::fromLatin1(c))); }, kDerecha,
            true);
    // The three summaries hang from the footer as child bands, so they belong to the same till as
    // the concepts above them.
    conceptos.Pie.Hijas.push_back(ResumenGeneral());
    conceptos.Pie.Hijas.push_back(ResumenMediosPago());
    conceptos.Pie.Hijas.push_back(ResumenTarifas());
    return conceptos;
}

// Lists the amounts of the current ClnPantallas row. A line with regla is bold and has a rule
// above it, and one without a field name is computed while printing. Valor neto already has the
// withholdings taken off, although they are listed below it.
impresion::TBandaInforme TFrmPsInfoFiscalDeVentas_Caja::ResumenGeneral() {
    impresion::TBandaInforme generales;
    const struct {
        const char* etiqueta;
        const char* campo;
        bool regla;
    } lineas[] = {
        {"Valor bruto", "BRUTO", false},       {"Descuento", "DESCUENTO", false},
        {"Total IVA", "IVA", false},           {"Impoconsumo", "CONSUMO", false},
        {"Valor neto", "NETO", true},          {"Retención ICA", "RETEICA", false},
        {"Retención IVA", "RETEIVA", false},   {"Retención Fuente", "RETEFUENTE", false},
        {"Abonos a credito", "ABONOS", false}, {"Donaciones", "DONACION", false},
        {"Neto+Abono+Donac.", nullptr, true},
    };
    // The height follows from the lines: 8 + 16 + 4 puts the first at 28, eleven lines of 16 reach
    // 204, and the margin of 8 makes the band 212 high.
    double y = 8;
    generales.Texto(QRectF(0, y, kAncho, kRenglon), QStringLiteral("RESUMEN GENERAL DE VALORES"), kCentro, true, 9);
    y += kRenglon + 4;
    for (const auto& l : lineas) {
        if (l.regla)
            generales.Linea(260, y, 200);
        generales.Texto(QRectF(60, y, 200, kRenglon), QString::fromUtf8(l.etiqueta), kIzquierda, l.regla);
        if (l.campo)
            generales.Valor(QRectF(260, y, 200, kRenglon), CampoMonto(ClnPantallas, l.campo), kDerecha, l.regla);
        else
            generales.Valor(
                QRectF(260, y, 200, kRenglon),
                [this] {
                    auto v = [this](const char* c) {
                        return ClnPantallas.FieldByName(QString::fromLatin1(c)).AsCurrency();
                    };
                    // With a net of 1046, payments of 200 and a donation of 50, this prints 1296.
                    // The donation is added here because Pantallas left it out of the net.
                    return FormatearImporte(v("ABONOS") + v("NETO") + v("DONACION"));
                },
                kDerecha, true);
        y += kRenglon;
    }
    generales.Alto = y + 8;
    return generales;
}

// Payment means with their share and the total received: one line each,
// laid out as the section's rows are printed.
impresion::TBandaInforme TFrmPsInfoFiscalDeVentas_Caja::ResumenMediosPago() {
    impresion::TBandaInforme medios;
    // The number of lines depends on the till, so the band is laid out again each time it is
    // printed. Its elements are cleared first; otherwise the lines of the previous till would
    // still be there.
    medios.AntesDeImprimir = [this](impresion::TBandaInforme& banda) {
        banda.Elementos.clear();
        const informefiscal::TBloque bloque{QStringLiteral("RESUMEN DE MEDIOS DE PAGO"), {}, {200, 200, 100}};
        // The share's title sits on the block's title line.
        banda.Texto(QRectF(470, 4, 90, kRenglon), QStringLiteral("%"), Qt::AlignRight | Qt::AlignVCenter, true);
        // The block starts at 4 and PonerBloque returns where it ends, so with 6 more as margin
        // that is the height of the band.
        banda.Alto = informefiscal::PonerBloque(
                         banda, 60, 4, bloque,
                         informefiscal::LineasMediosPago(ClnMediosPago, QStringLiteral("Total recibido"), false)) +
                     6;
    };
    return medios;
}

// VAT by rate and its total, laid out as the section's rows are printed.
impresion::TBandaInforme TFrmPsInfoFiscalDeVentas_Caja::ResumenTarifas() {
    impresion::TBandaInforme tarifas;
    // Rebuilt for each till in the same way as the payment means. The columns start at 60, 210 and
    // 370, and the headings take a line of their own above the amounts.
    tarifas.AntesDeImprimir = [this](impresion::TBandaInforme& banda) {
        banda.Elementos.clear();
        const informefiscal::TBloque bloque{
            QStringLiteral("RESUMEN DE IVA POR TARIFAS"),
            {QStringLiteral("Tarifa"), QStringLiteral("Valor base"), QStringLiteral("Vr. IVA")},
            {150, 160, 160}};
        banda.Alto = informefiscal::PonerBloque(
                         banda, 60, 4, bloque,
                         informefiscal::LineasTarifas(ClnTarifas, QStringLiteral("TOTAL"), TarifaComoMonto)) +
                     6;
    };
    return tarifas;
}

bool TFrmPsInfoFiscalDeVentas_Caja::Imprimir() { return informe_.Imprimir(impresion::Impresora()); }

// Prints the day's report for the store and till set in the registry and returns the result of the
// printing. The transaction is declared before the report, so it is destroyed after it, as the
// report's references require.
bool ImprimirInformeFiscal(const QDate& dia) {
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    TFrmPsInfoFiscalDeVentas_Caja informe(tienda, tr, RegRutas.Almacen.toInt(), RegRutas.Caja.toInt(), dia);
    return informe.Imprimir();
}

// True only when the till's row exists and holds S once blanks are trimmed; a till not found gives
// false. The query is closed before its transaction is committed, and database errors reach the
// caller.
bool CajaImprimeFiscal() {
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    tr.StartTransaction();
    fb::Query q(tienda, tr, QStringLiteral("SELECT IMPRIME_FISCAL FROM CAJA WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(RegRutas.Caja.toInt());
    q.ExecQuery();
    const bool imprime = !q.Eof() && q.FieldByName(QStringLiteral("IMPRIME_FISCAL")).AsString().trimmed() == u"S";
    q.Close();
    tr.Commit();
    return imprime;
}
