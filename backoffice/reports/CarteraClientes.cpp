/*
 * Reads and corrects customers' instalment accounts, kept in CARTERAD (instalments), CARTERAP
 * (receipts and refunds) and CARTERAM (invoices). Three paths work in the caller's transaction: a
 * customer list with balances, an account statement that fills client datasets, and a review that
 * brings refund rows into line with the amounts returned. The review runs from
 * RevisarCarteraMarcados through RevisarCarteraCliente to RevisarDevolucion and is committed or
 * rolled back customer by customer. What it writes feeds the statement: state 'A' and the
 * instalment numbers 0, -1 and -2 decide which rows AbrirClientes takes off a balance.
 */
#include "backoffice/reports/CarteraClientes.h"

#include "backoffice/reports/ConsultaBase.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "till/receivables/RecaudoCartera.h"

#include <memory>
#include <vector>

using namespace datos;

namespace {

// The customers with instalment rows, by name: identification, name (the
// names alone when there are no surnames), late-interest rate, days of grace.
std::vector<QVariantList> ClientesConCuotas(fb::Transaction& tr) {
    // The inner join leaves out instalments whose identification has no CLIENTE row. The grouping
    // covers all the selected columns, so twelve instalments of one customer still give a single
    // row; equal names are ordered by identification.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT D.CAD_IDENTIDAD, NOMBRE_PERSONA(C.NOMBRES, C.APELLIDOS), C.SUGERIDO_INTMORA, "
                               "C.TOLERANCIA_MORA FROM CARTERAD D INNER JOIN CLIENTE C ON C.IDENTIFICACION = "
                               "D.CAD_IDENTIDAD GROUP BY D.CAD_IDENTIDAD, C.NOMBRES, C.APELLIDOS, C.SUGERIDO_INTMORA, "
                               "C.TOLERANCIA_MORA ORDER BY 2, 1"));
    q.ExecQuery();
    // Callers read these rows by position, 0 to 3 in the order of the SELECT, so a change there
    // must be followed in LeerClientesCartera and LeerClientesRevision.
    return q.Filas();
}

// Opens the list empty, keeping its fields.
void Vaciar(TClientDataSet& ds) {
    // The fields must have been added before this runs, since a list that was never opened is
    // built from them. One already open from an earlier load only loses its rows.
    if (ds.Active())
        ds.EmptyDataSet();
    else
        ds.CreateDataSet();
}

// A select with its parameters run in tr, standing on its first row.
std::unique_ptr<fb::Query> Abrir(fb::Transaction& tr, const QString& sql, const QVariantMap& params) {
    auto q = std::make_unique<fb::Query>(tr.DB(), tr, sql);
    // Values are bound before the query runs; the keys of params are the parameter names without
    // their colon.
    q->Enlazar(params);
    q->ExecQuery();
    return q;
}

// ---- The review ----------------------------------------------------------------------

// Two amounts that are equal once rounded to cents.
Moneda Centavos(Moneda a) { return a.Redondear(2); }
// Comparing at cents keeps a stray fraction from causing a write: 10.004 and 10.001 both round to
// 10.00 and count as equal.
bool Iguales(Moneda a, Moneda b) { return Centavos(a) == Centavos(b); }

// A refund row as it stood when RevisarCarteraCliente copied it. Its amounts don't follow later
// updates, while the row counts in RevisarDevolucion come from the live table.
struct TFilaDevolucion {
    QString recibo;
    QDateTime fecha;
    qint32 tipo = 0;
    QString factura;
    qint32 cuota = 0;
    Moneda pagadoCuota, totalPagado;
};

// Picks the rows of one receipt with one instalment number. Statements that use it must bind
// RECIBO, TIPO and CUOTA, whatever else they add.
const QString kFiltroRecibo =
    QStringLiteral("CAP_NUMERO_RECIBO = :RECIBO AND CAP_TIPO_FACTURA = :TIPO AND CAP_CUOTA = :CUOTA");
// Picks the cash receipts of one customer's invoice by their 'RC' prefix, so refunds ('DEV',
// 'NAE') are never touched through it.
const QString kCajaFactura = QStringLiteral(
    "CAP_IDENTIDAD = :CLIENTE AND CAP_NUMERO_FACTURA = :FACTURA AND CAP_TIPO_FACTURA = :TIPO AND "
    "CAP_NUMERO_RECIBO STARTING WITH 'RC'");

// Sets one amount of a refund row (0 or -1) when any row of it holds
// another amount to the cent. campo is one of the two amount columns.
void FijarMonto(fb::Transaction& tr, const TFilaDevolucion& d, qint32 cuota, const char* campo, Moneda valor) {
    const QVariantMap fila = {
        {QStringLiteral("RECIBO"), d.recibo}, {QStringLiteral("TIPO"), d.tipo}, {QStringLiteral("CUOTA"), cuota}};
    // The search stops at the first amount that differs. If no row matches the filter it stays
    // false and nothing is written.
    bool distinto = false;
    for (auto q = Abrir(tr, QStringLiteral("SELECT %1 FROM CARTERAP WHERE ").arg(QLatin1String(campo)) + kFiltroRecibo,
                        fila);
         !q->Eof() && !distinto; q->Next())
        distinto = !Iguales(q->FieldAt(0).AsMoneda(), valor);
    if (!distinto)
        return;
    QVariantMap cambio = fila;
    cambio.insert(QStringLiteral("VALOR"), valor.AVariant());
    // One differing row is enough to write the value to all rows of the filter, including those
    // that already held it.
    fb::Ejecutar(tr, QStringLiteral("UPDATE CARTERAP SET %1 = :VALOR WHERE ").arg(QLatin1String(campo)) + kFiltroRecibo,
                 cambio);
}

// Adds the missing half of a partial refund. Receipt, date, type and invoice come from the walked
// row, so both halves share their key apart from the instalment number; the new row is not in the
// copy being walked and gets no pass of its own.
void InsertarDevolucion(fb::Transaction& tr, const TFilaDevolucion& d, const QString& cliente, qint32 cuota,
                        Moneda pagadoCuota, Moneda totalPagado) {
    fb::Ejecutar(
        tr,
        QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                       "CAP_IDENTIDAD, CAP_CUOTA, CAP_ESTADO, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO) VALUES "
                       "(:RECIBO, :FECHA, :TIPO, :FACTURA, :CLIENTE, :CUOTA, 'A', :PAGADO, :TOTAL)"),
        {{QStringLiteral("RECIBO"), d.recibo},
         {QStringLiteral("FECHA"), d.fecha},
         {QStringLiteral("TIPO"), d.tipo},
         {QStringLiteral("FACTURA"), d.factura},
         {QStringLiteral("CLIENTE"), cliente},
         {QStringLiteral("CUOTA"), cuota},
         {QStringLiteral("PAGADO"), pagadoCuota.AVariant()},
         {QStringLiteral("TOTAL"), totalPagado.AVariant()}});
}

// Corrects the rows of one refund from the amount returned. A return equal to the invoice keeps
// only instalment 0; a smaller one needs a pair, 0 and -1. It is called once per copied row, so a
// pair is reviewed twice: on the second pass a partial refund already has both rows with the right
// amounts and nothing more is inserted.
void RevisarDevolucion(fb::Transaction& tr, const QString& cliente, const TFilaDevolucion& d) {
    const QVariantMap recibo = {{QStringLiteral("RECIBO"), d.recibo}, {QStringLiteral("TIPO"), d.tipo}};
    const QVariantMap factura = {
        {QStringLiteral("CLIENTE"), cliente}, {QStringLiteral("FACTURA"), d.factura}, {QStringLiteral("TIPO"), d.tipo}};
    // Stays at zero when the refund has no MOVIMIENTOM row, which skips the corrections below and
    // leaves only the check for later receipts.
    Moneda abonos;
    if (auto q = Abrir(tr,
                       QStringLiteral("SELECT FIRST 1 TOTAL_ABONOS FROM MOVIMIENTOM WHERE NUMERO_FACTURA = :RECIBO "
                                      "AND TIPO_FACTURA = :TIPO"),
                       recibo);
        !q->Eof())
        abonos = Centavos(q->FieldAt(0).AsMoneda());
    // Becomes true only when the return equals the invoice to the cent; it also decides the fate
    // of the cash receipts at the end.
    bool total = false;
    if (abonos > Moneda()) {
        auto cuenta = Abrir(tr,
                            QStringLiteral("SELECT COALESCE(SUM(IIF(CAP_CUOTA = 0, 1, 0)), 0), "
                                           "COALESCE(SUM(IIF(CAP_CUOTA = -1, 1, 0)), 0) FROM CARTERAP "
                                           "WHERE CAP_NUMERO_RECIBO = :RECIBO AND CAP_TIPO_FACTURA = :TIPO"),
                            recibo);
        // Counted afresh for each walked row, because the pass before may have deleted, renumbered
        // or inserted one. The sums are wrapped in COALESCE and there is no grouping, so one row
        // comes back even when no receipt matches.
        const int ceros = cuenta->FieldAt(0).AsInteger(), menosUno = cuenta->FieldAt(1).AsInteger();
        cuenta.reset();
        // Without a CARTERAM row both stay at zero, and a positive return then fails the
        // comparison below, so nothing is corrected.
        Moneda valorFactura, inicial;
        if (auto q = Abrir(tr,
                           QStringLiteral("SELECT CAM_VR_TOTAL_FACTURA, CAM_VR_CUOTA_INICIAL FROM CARTERAM "
                                          "WHERE CAM_NUMERO_FACTURA = :FACTURA AND CAM_TIPO_FACTURA = :TIPO"),
                           {{QStringLiteral("FACTURA"), d.factura}, {QStringLiteral("TIPO"), d.tipo}});
            !q->Eof()) {
            valorFactura = Centavos(q->FieldAt(0).AsMoneda());
            inicial = Centavos(q->FieldAt(1).AsMoneda());
        }
        // Adds the instalment number to the receipt's parameters, which completes what
        // kFiltroRecibo asks for.
        const auto conCuota = [&](qint32 cuota) {
            QVariantMap p = recibo;
            p.insert(QStringLiteral("CUOTA"), cuota);
            return p;
        };
        // A return larger than its invoice is left as it stands: total remains false and no state
        // changes.
        if (abonos <= valorFactura) {
            total = abonos == valorFactura;
            if (total) {
                if (ceros > 0 && menosUno > 0) {
                    // The row of instalment 0 will carry the whole invoice, so its -1 partner
                    // goes.
                    fb::Ejecutar(tr, QStringLiteral("DELETE FROM CARTERAP WHERE ") + kFiltroRecibo, conCuota(-1));
                } else if (menosUno > 0) {
                    // Only the -1 row exists, so it is renumbered to 0. CUOTA still selects the
                    // old number, which is why the new one travels as NUEVA. This must come before
                    // the amounts below, which are written to instalment 0.
                    QVariantMap p = conCuota(-1);
                    p.insert(QStringLiteral("NUEVA"), 0);
                    fb::Ejecutar(tr, QStringLiteral("UPDATE CARTERAP SET CAP_CUOTA = :NUEVA WHERE ") + kFiltroRecibo,
                                 p);
                }
                // The walked row's amounts, as the refund receipt was written.
                for (const auto& [campo, valor] : {std::pair{"CAP_VR_PAGADO_CUOTA", d.pagadoCuota},
                                                   std::pair{"CAP_VR_TOTAL_PAGADO", d.totalPagado}}) {
                    // An amount that already matched in the copy needs no update; the two columns
                    // are judged separately.
                    if (Iguales(valor, valorFactura))
                        continue;
                    QVariantMap p = conCuota(0);
                    p.insert(QStringLiteral("VALOR"), valorFactura.AVariant());
                    fb::Ejecutar(tr,
                                 QStringLiteral("UPDATE CARTERAP SET %1 = :VALOR WHERE ").arg(QLatin1String(campo)) +
                                     kFiltroRecibo,
                                 p);
                }
            } else {
                // A partial return. With an invoice of 100, a first payment of 10 and cash
                // receipts of 30, abonado is 40 and saldo 60: row 0 gets 100 and 60, row -1 gets
                // 40 and 40.
                Moneda pagado;
                if (auto q = Abrir(tr,
                                   QStringLiteral("SELECT COALESCE(SUM(CAP_VR_PAGADO_CUOTA), 0) FROM CARTERAP WHERE ") +
                                       kCajaFactura,
                                   factura);
                    !q->Eof())
                    pagado = Centavos(q->FieldAt(0).AsMoneda());
                const Moneda abonado = inicial + pagado;
                const Moneda saldo = valorFactura - abonado;
                const auto corregirCero = [&] {
                    // Row 0 holds the full invoice as the instalment amount and the unpaid part as
                    // the total. AbrirClientes subtracts that total, 60 in the example, for
                    // refunds in state 'A'.
                    FijarMonto(tr, d, 0, "CAP_VR_PAGADO_CUOTA", valorFactura);
                    FijarMonto(tr, d, 0, "CAP_VR_TOTAL_PAGADO", saldo);
                };
                const auto corregirMenosUno = [&] {
                    // Row -1 records what the customer had paid. Its negative number keeps it out
                    // of the balances in AbrirClientes, which count state 'A' from instalment 0
                    // up.
                    FijarMonto(tr, d, -1, "CAP_VR_PAGADO_CUOTA", abonado);
                    FijarMonto(tr, d, -1, "CAP_VR_TOTAL_PAGADO", abonado);
                };
                // Rows that exist are corrected and the missing one of the pair is inserted. A
                // receipt with neither number gets no new rows.
                if (ceros > 0 && menosUno > 0) {
                    corregirCero();
                    corregirMenosUno();
                } else if (ceros > 0) {
                    corregirCero();
                    InsertarDevolucion(tr, d, cliente, -1, abonado, abonado);
                } else if (menosUno > 0) {
                    corregirMenosUno();
                    InsertarDevolucion(tr, d, cliente, 0, valorFactura, saldo);
                }
            }
            // Done for partial and total returns alike. AbrirDetalle shows a debt only for
            // instalments in state 'P', so these now show zero.
            fb::Ejecutar(tr,
                         QStringLiteral("UPDATE CARTERAD SET CAD_ESTADO = 'A' WHERE CAD_IDENTIDAD = :CLIENTE AND "
                                        "CAD_NUMERO_FACTURA = :FACTURA AND CAD_TIPO_FACTURA = :TIPO"),
                         factura);
            // The receipts leave the 'P' sums of AbrirClientes. From here they count by their
            // total paid, and only while their instalment number is 0 or more.
            fb::Ejecutar(tr, QStringLiteral("UPDATE CARTERAP SET CAP_ESTADO = 'A' WHERE ") + kCajaFactura, factura);
        }
    }
    // The cash receipts the return made void: those of a total return, and
    // all of them when one was paid after the return.
    QVariantMap despues = factura;
    // FECHA goes into a copy because the update below uses the plain invoice parameters. The
    // comparison is strict: a receipt with the very date and time of the refund is not a later
    // one.
    despues.insert(QStringLiteral("FECHA"), d.fecha);
    const bool posterior = fb::Contar(tr,
                                      QStringLiteral("SELECT COUNT(*) FROM CARTERAP WHERE ") + kCajaFactura +
                                          QStringLiteral(" AND CAP_FECHA > :FECHA"),
                                      despues) > 0;
    // Number -2 takes receipts in state 'A' out of the balances, as it lies below 0. A single
    // later receipt is enough to renumber every cash receipt of the invoice, the earlier ones
    // included.
    if (posterior || total)
        fb::Ejecutar(tr, QStringLiteral("UPDATE CARTERAP SET CAP_CUOTA = -2 WHERE ") + kCajaFactura, factura);
}

}  // namespace

// ---- The collection picker --------------------------------------------------------

void LeerClientesCartera(fb::Transaction& tr, TClientDataSet& ds) {
    // The fields are defined on the first load only; later loads reuse them, so a caller may keep
    // the same dataset.
    if (ds.FieldCount() == 0) {
        ds.AddField(QStringLiteral("IDENTIDAD"), ftString, 20);
        ds.AddField(QStringLiteral("SALDO"), ftCurrency).SetDisplayFormat(kMascaraImporte);
        ds.AddField(QStringLiteral("NOMBRE"), ftString, 60);
        ds.AddField(QStringLiteral("INTMORA"), ftFloat);
        ds.AddField(QStringLiteral("TOLERANCIA"), ftInteger);
    }
    // Read before the list is emptied, so a query that fails leaves the previous rows in place.
    const std::vector<QVariantList> filas = ClientesConCuotas(tr);
    TActualizacion lote(ds);
    Vaciar(ds);
    for (const QVariantList& f : filas) {
        ds.Append();
        ds.FieldByName(QStringLiteral("IDENTIDAD")).SetAsString(f[0].toString());
        // The balance is worked out customer by customer in the same transaction, so the load
        // takes longer as the list grows.
        ds.FieldByName(QStringLiteral("SALDO")).SetAsCurrency(SaldoCarteraCliente(f[0].toString(), tr));
        // Cut to the declared size of the field, 60 characters here; the review's list allows 61.
        // Change both numbers together.
        ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(f[1].toString().left(60));
        ds.FieldByName(QStringLiteral("INTMORA")).SetAsFloat(f[2].toDouble());
        ds.FieldByName(QStringLiteral("TOLERANCIA")).SetAsInteger(f[3].toInt());
        ds.Post();
    }
    ds.First();
}

// ---- The account statement ------------------------------------------------------

const QStringList TConsultaEstadoCartera::kValoresClientes = {
    QStringLiteral("SALDO_CAPITAL"), QStringLiteral("SALDO_INTERESES"), QStringLiteral("SALDO_TOTAL")};
// These names must match the column aliases of the statement query in AbrirDetalle; the list below
// follows the movement query in the same way.
const QStringList TConsultaEstadoCartera::kValoresEstado = {QStringLiteral("VR_CAPITAL"), QStringLiteral("VR_INTCTE")};
const QStringList TConsultaEstadoCartera::kValoresMovimiento = {QStringLiteral("VR_CUOTA"),
                                                                QStringLiteral("VR_INTCTE"),
                                                                QStringLiteral("VR_PAGADO_CUOTA"),
                                                                QStringLiteral("VR_PAGADO_INTCTE"),
                                                                QStringLiteral("VR_CONDONACION_INTCTE"),
                                                                QStringLiteral("VR_CONDONACION_MORA")};

TConsultaEstadoCartera::TConsultaEstadoCartera() {
    CdsClientes.Name = QStringLiteral("CdsClientes");
    QryEstado.Name = QStringLiteral("QryEstado");
    QryMovimiento.Name = QStringLiteral("QryMovimiento");
}

// Payments are summed in subselects of their own, not joined, because a join would repeat each
// payment once per instalment. With instalments of 1000, 'P' receipts of 300 and an 'A' refund
// totalling 200 on instalment 0, the capital balance is 500.
void TConsultaEstadoCartera::AbrirClientes(fb::Transaction& tr) {
    // The receipts of state "P" count what they paid; the refunds of state
    // "A" on instalment 0 or more take off their whole amount.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral(
            "SELECT IDENTIDAD, SALDO_CAPITAL, SALDO_INTERESES, NOMBRE, SALDO_CAPITAL + SALDO_INTERESES AS "
            "SALDO_TOTAL FROM (SELECT D.CAD_IDENTIDAD AS IDENTIDAD, "
            "COALESCE(SUM(D.CAD_VR_SINT), 0) "
            "- (SELECT COALESCE(SUM(P.CAP_VR_PAGADO_CUOTA), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = D.CAD_IDENTIDAD "
            "   AND P.CAP_ESTADO = 'P') "
            "- (SELECT COALESCE(SUM(P.CAP_VR_TOTAL_PAGADO), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = D.CAD_IDENTIDAD "
            "   AND P.CAP_ESTADO = 'A' AND P.CAP_CUOTA >= 0) AS SALDO_CAPITAL, "
            "COALESCE(SUM(D.CAD_VR_INTCTE), 0) "
            "- (SELECT COALESCE(SUM(P.CAP_VR_PAGADO_INTCTE), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = "
            "   D.CAD_IDENTIDAD AND P.CAP_ESTADO = 'P') "
            "- (SELECT COALESCE(SUM(P.CAP_VR_PAGADO_INTCTE), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = "
            "   D.CAD_IDENTIDAD AND P.CAP_ESTADO = 'A' AND P.CAP_CUOTA >= 0) AS SALDO_INTERESES, "
            "NOMBRE_PERSONA(C.NOMBRES, C.APELLIDOS) AS NOMBRE "
            "FROM CARTERAD D INNER JOIN CLIENTE C ON C.IDENTIFICACION = D.CAD_IDENTIDAD "
            "GROUP BY D.CAD_IDENTIDAD, C.NOMBRES, C.APELLIDOS) ORDER BY 4, 1"));
    LeerConsulta(q, CdsClientes, {}, kMascaraImporte);
    AplicarMascara(CdsClientes, kValoresClientes, kMascaraImporte);
}

// Fills both detail views of one customer: QryEstado with what each instalment still owes and
// QryMovimiento with instalments and receipts together. An instalment of 100 in state 'P' with 40
// paid shows 60.
void TConsultaEstadoCartera::AbrirDetalle(fb::Transaction& tr, const QString& identidad) {
    fb::Database& db = tr.DB();
    // What a pending instalment still owes; nothing for the instalments of
    // an invoice that a return or an adjustment note refunded.
    const QString pendiente = QStringLiteral(
        "CASE WHEN D.CAD_ESTADO = 'P' AND NOT EXISTS (SELECT 1 FROM CARTERAP R WHERE R.CAP_NUMERO_FACTURA = "
        "D.CAD_NUMERO_FACTURA AND (R.CAP_NUMERO_RECIBO STARTING WITH 'DEV' OR R.CAP_NUMERO_RECIBO STARTING WITH "
        "'NAE')) THEN COALESCE(D.%1, 0) - (SELECT COALESCE(SUM(P.%2), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = "
        "D.CAD_IDENTIDAD AND P.CAP_TIPO_FACTURA = D.CAD_TIPO_FACTURA AND P.CAP_NUMERO_FACTURA = D.CAD_NUMERO_FACTURA "
        "AND P.CAP_CUOTA = D.CAD_CUOTA) ELSE 0 END");
    // The debt expression is filled in twice, once for capital and once for interest, each time
    // pairing the instalment's column with the matching payment column. Both must name columns of
    // the same kind.
    fb::Query estado(db, tr,
                     QStringLiteral("SELECT D.CAD_TIPO_FACTURA, D.CAD_NUMERO_FACTURA, D.CAD_CUOTA, "
                                    "D.CAD_FECHA_VENCIMIENTO, %1 AS VR_CAPITAL, %2 AS VR_INTCTE FROM CARTERAD D "
                                    "WHERE D.CAD_IDENTIDAD = :IDENTIDAD ORDER BY 1, 2, 3, 4")
                         .arg(pendiente.arg(QStringLiteral("CAD_VR_SINT"), QStringLiteral("CAP_VR_PAGADO_CUOTA")),
                              pendiente.arg(QStringLiteral("CAD_VR_INTCTE"), QStringLiteral("CAP_VR_PAGADO_INTCTE"))));
    estado.ParamByName(QStringLiteral("IDENTIDAD")).SetString(identidad);
    LeerConsulta(estado, QryEstado, {}, kMascaraImporte);
    // The texts of the receipts go in as parameters: they are not ASCII.
    fb::Query movimiento(
        db, tr,
        QStringLiteral(
            "SELECT D.CAD_TIPO_FACTURA AS TIPO, CAST(D.CAD_TIPO_FACTURA AS VARCHAR(20)) AS TIPO_DOCUMENTO, "
            "D.CAD_NUMERO_FACTURA AS NUMERO_DOCUMENTO, D.CAD_CUOTA AS CUOTA, D.CAD_FECHA_VENCIMIENTO AS "
            "FECHA_VENCIMIENTO, CAST(NULL AS DATE) AS FECHA_DOCUMENTO, D.CAD_VR_SINT AS VR_CUOTA, D.CAD_VR_INTCTE AS "
            "VR_INTCTE, CAST(0 AS DOUBLE PRECISION) AS VR_PAGADO_CUOTA, CAST(0 AS DOUBLE PRECISION) AS "
            "VR_PAGADO_INTCTE, CAST(0 AS DOUBLE PRECISION) AS VR_CONDONACION_INTCTE, CAST(0 AS DOUBLE PRECISION) AS "
            "VR_CONDONACION_MORA, CAST(NULL AS VARCHAR(40)) AS DOCUMENTO_AFECTADO, CAST(0 AS SMALLINT) AS "
            "CUOTA_AFECTADA FROM CARTERAD D WHERE D.CAD_IDENTIDAD = :IDENTIDAD "
            "UNION ALL "
            "SELECT CAST(0 AS SMALLINT), CASE WHEN P.CAP_NUMERO_RECIBO STARTING WITH 'RC' THEN CAST(:RC AS "
            "VARCHAR(20)) WHEN P.CAP_NUMERO_RECIBO STARTING WITH 'DEV' THEN CAST(:DEV AS VARCHAR(20)) WHEN "
            "P.CAP_NUMERO_RECIBO STARTING WITH 'NAE' THEN CAST(:NAE AS VARCHAR(20)) ELSE '' END, "
            "P.CAP_NUMERO_RECIBO, CAST(0 AS SMALLINT), CAST(NULL AS DATE), P.CAP_FECHA, CAST(0 AS DOUBLE PRECISION), "
            "CAST(0 AS DOUBLE PRECISION), P.CAP_VR_PAGADO_CUOTA, P.CAP_VR_PAGADO_INTCTE, P.CAP_CONDONAR_INTCTE, "
            "P.CAP_CONDONAR_INTMORA, P.CAP_NUMERO_FACTURA, P.CAP_CUOTA FROM CARTERAP P "
            "WHERE P.CAP_IDENTIDAD = :IDENTIDAD ORDER BY 1 DESC, 4, 2, 3"));
    // The name stands in both halves of the union. Receipts carry type 0 and the order is
    // descending by type, so instalments with a positive type come first and receipts follow, by
    // document text and number.
    movimiento.ParamByName(QStringLiteral("IDENTIDAD")).SetString(identidad);
    movimiento.ParamByName(QStringLiteral("RC")).SetString(QStringLiteral("Recibo Caja"));
    movimiento.ParamByName(QStringLiteral("DEV")).SetString(QStringLiteral("Nota Crédito"));
    movimiento.ParamByName(QStringLiteral("NAE")).SetString(QStringLiteral("Nota Ajuste"));
    LeerConsulta(movimiento, QryMovimiento, {}, kMascaraImporte);
    AplicarMascara(QryEstado, kValoresEstado, kMascaraImporte);
    AplicarMascara(QryMovimiento, kValoresMovimiento, kMascaraImporte);
}

// Empties the three datasets together, so no detail of a previous customer outlives the list it
// came from.
void TConsultaEstadoCartera::Cerrar() {
    for (TClientDataSet* ds : {&CdsClientes, &QryEstado, &QryMovimiento})
        VaciarConsulta(*ds);
}

// Three lines parted by carriage returns: the kind of statement with the month and year of hoy,
// the customer's name, and the identification after "Nit: ".
QString TituloDetalleCartera(bool movimiento, const QDate& hoy, const QString& nombre, const QString& identidad) {
    return (movimiento ? QStringLiteral("Movimiento de Cuenta a ") : QStringLiteral("Estado de Cuenta a ")) +
           FormatDateTime(QStringLiteral("mmm-yyyy"), hoy) + u'\r' + nombre + u'\r' + QStringLiteral("Nit: ") +
           identidad;
}

// ---- The review after returns ------------------------------------------------------

QString MensajeErrorRevision(const QString& cliente) {
    return QStringLiteral("Se presento un error al revisar la cartera del cliente: ") + cliente +
           QStringLiteral(". No fue posible hacer el ajuste.");
}

void LeerClientesRevision(fb::Transaction& tr, TClientDataSet& ds) {
    if (ds.FieldCount() == 0) {
        ds.AddField(QStringLiteral("IDENTIDAD"), ftString, 20);
        ds.AddField(QStringLiteral("NOMBRE"), ftString, 61);
        ds.AddField(QStringLiteral("MARCA"), ftString, 1);
    }
    const std::vector<QVariantList> filas = ClientesConCuotas(tr);
    TActualizacion lote(ds);
    Vaciar(ds);
    for (const QVariantList& f : filas) {
        ds.Append();
        ds.FieldByName(QStringLiteral("IDENTIDAD")).SetAsString(f[0].toString());
        ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(f[1].toString().left(61));
        // Each load starts with everyone unmarked, so marks set before a reload are lost.
        // RevisarCarteraMarcados takes only rows holding "S".
        ds.FieldByName(QStringLiteral("MARCA")).SetAsString(QStringLiteral("N"));
        ds.Post();
    }
    ds.First();
}

// Reviews all refunds of one customer. It neither commits nor catches errors: the caller must have
// a transaction running and undo it if this throws, since earlier refunds may already be changed.
void RevisarCarteraCliente(fb::Transaction& tr, const QString& clienteLista) {
    const QString cliente = clienteLista.trimmed();
    const QString devoluciones = QStringLiteral(
        "CAP_IDENTIDAD = :CLIENTE AND (CAP_NUMERO_RECIBO STARTING WITH 'DEV' OR CAP_NUMERO_RECIBO STARTING WITH "
        "'NAE')");
    // Comes first so that every refund is in state 'A', including those whose amounts
    // RevisarDevolucion later leaves alone.
    fb::Ejecutar(tr, QStringLiteral("UPDATE CARTERAP SET CAP_ESTADO = 'A' WHERE ") + devoluciones,
                 {{QStringLiteral("CLIENTE"), cliente}});
    // The copy the walk goes through while it changes the table.
    std::vector<TFilaDevolucion> filas;
    {
        // The order is part of the method: older refunds go first, and within a receipt instalment
        // 0 comes before -1. The inner block ends the query before the updates begin.
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                                   "CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO FROM CARTERAP WHERE ") +
                        devoluciones + QStringLiteral(" ORDER BY CAP_FECHA, CAP_NUMERO_RECIBO, CAP_CUOTA DESC"));
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TFilaDevolucion f;
            f.recibo = q.FieldAt(0).AsString();
            f.fecha = q.FieldAt(1).AsDateTime();
            f.tipo = q.FieldAt(2).AsInteger();
            f.factura = q.FieldAt(3).AsString();
            f.cuota = q.FieldAt(4).AsInteger();
            f.pagadoCuota = q.FieldAt(5).AsMoneda();
            f.totalPagado = q.FieldAt(6).AsMoneda();
            filas.push_back(f);
        }
    }
    for (const TFilaDevolucion& f : filas)
        RevisarDevolucion(tr, cliente, f);
}

// Each marked customer is a unit of work of its own, so one failure doesn't stop the rest. Work
// already pending in tr is committed or undone with the first customer, so callers should arrive
// with none.
TResultadoRevision RevisarCarteraMarcados(
    fb::Transaction& tr, TDataSet& clientes,
    const std::function<void(int hecho, int total, const QString& cliente, const QString& error)>& avance) {
    TResultadoRevision r;
    QStringList marcados;
    // Columns are looked up once and the marked customers copied before any work starts, so a mark
    // changed during the run has no effect on it.
    const int marca = clientes.FieldByName(QStringLiteral("MARCA")).Index();
    const int identidad = clientes.FieldByName(QStringLiteral("IDENTIDAD")).Index();
    for (int i = 0; i < clientes.RecordCount(); ++i)
        if (clientes.ValorRegistro(i, marca).toString() == u"S")
            marcados << clientes.ValorRegistro(i, identidad).toString().trimmed();
    int hecho = 0;
    for (const QString& cliente : marcados) {
        QString error;
        try {
            // Needed for the first customer if the caller started nothing, and again after a full
            // rollback below. The retaining calls otherwise leave the transaction open for the
            // next customer.
            if (!tr.InTransaction())
                tr.StartTransaction();
            RevisarCarteraCliente(tr, cliente);
            tr.CommitRetaining();
            // Counted only after the commit, so a customer whose commit fails goes to Fallidos
            // instead.
            ++r.Revisados;
        } catch (const plataforma::Error& e) {
            error = e.Mensaje();
            r.Fallidos << cliente;
            // Nothing of this customer stays; the ones before it were committed.
            try {
                if (tr.InTransaction())
                    tr.RollbackRetaining();
            } catch (const plataforma::Error&) {
                // When the retaining rollback fails, the transaction is ended outright, and the
                // next turn of the loop starts a new one.
                tr.Rollback();
            }
        }
        // Failures advance the count too. With three marked and the second failing, avance
        // receives 1, 2 and 3 of 3, the error text comes with the second, and the result holds two
        // reviewed and one failed.
        ++hecho;
        if (avance)
            avance(hecho, int(marcados.size()), cliente, error);
    }
    return r;
}
