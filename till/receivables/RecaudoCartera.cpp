/*
 * Loads what a customer owes per instalment, keeps the payments typed against it consistent and
 * writes them as one receipt. CargarCuotas fills CdsRecaudo, one row per instalment, and resets
 * the single row of CdsMayor, which holds the amounts received by means of payment. CambioColumna
 * adjusts the current row after each entry. Grabar compares both data sets, takes a receipt number
 * and inserts the rows; LlenarImpresion then builds the printed receipt from the same data, so it
 * must run before they are loaded again.
 */
#include "till/receivables/RecaudoCartera.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/tender/ReciboCaja.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace datos;

namespace {

// The money columns of CdsRecaudo. The constructor creates them from this list and CargarCuotas
// sets them to zero in each new row, so a column added here gets both.
const char* const kCamposDinero[] = {"VR_CAPITAL",  "VR_INTCTE", "VR_MORA",    "VR_PAGO_TOTAL", "PAGO_CAPITAL",
                                     "PAGO_INTCTE", "PAGO_MORA", "TOTAL_PAGO", "COND_INTCTE",   "COND_INTMORA"};

QString N(const char* campo) { return QString::fromLatin1(campo); }

// Adds one column over all rows, with zero for a closed data set. The const_cast is needed because
// walking moves the cursor; the bookmark puts it back, so the caller's current row is kept.
Moneda SumaCampo(const TDataSet& ds, const char* campo) {
    Moneda total;
    auto& d = const_cast<TDataSet&>(ds);
    if (!d.Active())
        return total;
    const TBookmark marca = d.GetBookmark();
    for (d.First(); !d.Eof(); d.Next())
        total += d.FieldByName(N(campo)).AsCurrency();
    d.GotoBookmark(marca);
    return total;
}

}  // namespace

// Closes and clears first, so that it can also redefine a data set that already has fields. It
// creates nine amounts, although a collection fills the first five.
void DefinirCdsMayorPago(TClientDataSet& ds) {
    ds.Close();
    ds.ClearFields();
    ds.Name = QStringLiteral("CdsMayor");
    ds.AddField(QStringLiteral("Indice"), ftInteger);
    ds.AddField(QStringLiteral("FaltaPorCancelar"), ftCurrency);
    for (int i = 1; i <= 9; ++i)
        ds.AddField(QStringLiteral("MODALIDAD%1").arg(i), ftCurrency);
    ds.AddField(QStringLiteral("MODALIDAD_PAGO"), ftInteger);
    ds.AddField(QStringLiteral("ListaDeCodigos"), ftString, 40);
}

// Leaves a posted row with its nine amounts at zero, ready for the caller to edit. The fields must
// already have been defined by DefinirCdsMayorPago.
void NuevaFilaMayorPago(TClientDataSet& ds) {
    ds.Close();
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("Indice")).SetAsInteger(1);
    for (int i = 1; i <= 9; ++i)
        ds.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).SetAsCurrency(Moneda());
    ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(5);
    ds.FieldByName(QStringLiteral("ListaDeCodigos")).SetAsString(QStringLiteral("1,2,3,4,5"));
    ds.Post();
}

Moneda TotalMayorPago(const TDataSet& ds) {
    Moneda total;
    // Amounts the data set does not have are skipped, so one defined with fewer than nine can be
    // summed too. The current row is the one read.
    for (int i = 1; i <= 9; ++i)
        if (const TField* f = ds.FindField(QStringLiteral("MODALIDAD%1").arg(i)))
            total += f->AsCurrency();
    return total;
}

QString NombreTipoFactura(qint32 tipo) {
    switch (tipo) {
    case 1: return QStringLiteral("Factura Electrónica POS");
    case 2: return QStringLiteral("Factura Electrónica de Venta");
    case 3: return QStringLiteral("Contingencia Factura de Venta");
    case 4: return QStringLiteral("Contingencia Factura POS");
    // An unknown type shows its number, so the grid cell is not left blank.
    default: return QString::number(tipo);
    }
}

// Balance is instalments less payments. Arrears are taken out of the 'P' payments because the
// instalment totals do not contain them; 'A' payments count in full unless their instalment number
// is negative. With 300,000 in instalments, 'P' payments of 110,000 including 10,000 of arrears
// and 'A' payments of 50,000, the result is 300,000 - 100,000 - 50,000 = 150,000.
Moneda SaldoCarteraCliente(const QString& cliente, fb::Transaction& tienda) {
    fb::Query q(
        tienda.DB(), tienda,
        QStringLiteral("SELECT "
                       "(SELECT COALESCE(SUM(CAD_VR_TOTAL_CUOTA), 0) FROM CARTERAD WHERE CAD_IDENTIDAD = :C1) - "
                       "(SELECT COALESCE(SUM(COALESCE(CAP_VR_TOTAL_PAGADO, 0) - COALESCE(CAP_VR_PAGADO_MORA, 0)), "
                       "0) FROM CARTERAP WHERE CAP_IDENTIDAD = :C2 AND CAP_ESTADO = 'P') - "
                       "(SELECT COALESCE(SUM(CAP_VR_TOTAL_PAGADO), 0) FROM CARTERAP WHERE CAP_IDENTIDAD = :C3 "
                       "AND CAP_ESTADO = 'A' AND CAP_CUOTA >= 0) FROM RDB$DATABASE"));
    // The same customer is bound three times, once for each subquery.
    for (const char* p : {"C1", "C2", "C3"})
        q.ParamByName(QString::fromLatin1(p)).SetString(cliente);
    q.ExecQuery();
    return q.FieldAt(0).AsMoneda();
}

// Returns false and leaves cartera untouched when the customer does not exist or has no
// instalments at all. A customer who has paid everything is still found, since the EXISTS looks
// for instalments and not for a balance.
bool LeerCarteraCliente(const QString& cliente, fb::Transaction& tienda, TCarteraCliente& cartera) {
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("SELECT C.NOMBRES, C.APELLIDOS, C.SUGERIDO_INTMORA, C.TOLERANCIA_MORA FROM CLIENTE C "
                               "WHERE C.IDENTIFICACION = :C AND EXISTS (SELECT 1 FROM CARTERAD D WHERE "
                               "D.CAD_IDENTIDAD = C.IDENTIFICACION)"));
    q.ParamByName(QStringLiteral("C")).SetString(cliente);
    q.ExecQuery();
    if (q.Eof())
        return false;
    const QString apellidos = q.FieldByName(QStringLiteral("APELLIDOS")).AsString();
    cartera.Nombre = q.FieldByName(QStringLiteral("NOMBRES")).AsString();
    // Without a surname the name gets no trailing space.
    if (!q.FieldByName(QStringLiteral("APELLIDOS")).IsNull())
        cartera.Nombre += u' ' + apellidos;
    cartera.TasaMora = q.FieldByName(QStringLiteral("SUGERIDO_INTMORA")).AsDouble();
    cartera.Tolerancia = q.FieldByName(QStringLiteral("TOLERANCIA_MORA")).AsInteger();
    q.Close();
    cartera.Saldo = SaldoCarteraCliente(cliente, tienda);
    return true;
}

// The fields exist from construction on, because the dialog sets formats on them before any
// instalment is loaded.
TRecaudoCartera::TRecaudoCartera() {
    CdsRecaudo.Name = QStringLiteral("CdsRecaudo");
    CdsRecaudo.AddField(QStringLiteral("CAD_TIPO_FACTURA"), ftSmallint);
    CdsRecaudo.AddField(QStringLiteral("CAD_NUMERO_FACTURA"), ftString, 40);
    CdsRecaudo.AddField(QStringLiteral("CAD_CUOTA"), ftSmallint);
    CdsRecaudo.AddField(QStringLiteral("CAD_FECHA_VENCIMIENTO"), ftDate);
    for (const char* c : kCamposDinero)
        CdsRecaudo.AddField(N(c), ftCurrency);
    // Rows are ordered by invoice and instalment, whatever order the query returns them in.
    CdsRecaudo.SetIndexFieldNames(
        QStringLiteral("CAD_TIPO_FACTURA;CAD_NUMERO_FACTURA;CAD_CUOTA;CAD_FECHA_VENCIMIENTO"));
    DefinirCdsMayorPago(CdsMayor);
}

Moneda TRecaudoCartera::V(const char* campo) const { return CdsRecaudo.FieldByName(N(campo)).AsCurrency(); }

// Writes to the current row and leaves it in edit; posting is up to the caller. Edit is skipped
// when the row is already open, as it is after a cell was typed.
void TRecaudoCartera::Fijar(const char* campo, Moneda valor) {
    if (CdsRecaudo.State() == dsBrowse)
        CdsRecaudo.Edit();
    CdsRecaudo.FieldByName(N(campo)).SetAsCurrency(valor);
}

// Needs Cliente to be set. Loads what is still owed, not the original amounts, and discards the
// payments being entered.
void TRecaudoCartera::CargarCuotas(fb::Transaction& tienda) {
    fb::Database& db = tienda.DB();
    qint32 tolerancia = 0;
    {
        fb::Query c(db, tienda,
                    QStringLiteral("SELECT SUGERIDO_INTMORA, TOLERANCIA_MORA FROM CLIENTE WHERE IDENTIFICACION = :C"));
        c.ParamByName(QStringLiteral("C")).SetString(Cliente);
        c.ExecQuery();
        // For a customer who is not found, TasaMora keeps the value it had and the tolerance stays
        // 0.
        if (!c.Eof()) {
            TasaMora = c.FieldByName(QStringLiteral("SUGERIDO_INTMORA")).AsDouble();
            tolerancia = c.FieldByName(QStringLiteral("TOLERANCIA_MORA")).AsInteger();
        }
    }
    // What each instalment has had paid, and the invoices refunded by a
    // return or an adjustment note.
    fb::Query q(
        db, tienda,
        QStringLiteral(
            "SELECT D.CAD_TIPO_FACTURA, D.CAD_NUMERO_FACTURA, D.CAD_CUOTA, D.CAD_FECHA_VENCIMIENTO, "
            "COALESCE(D.CAD_VR_SINT, 0) AS SINT, COALESCE(D.CAD_VR_INTCTE, 0) AS INTCTE, "
            "(SELECT COALESCE(SUM(P.CAP_VR_PAGADO_CUOTA), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = D.CAD_IDENTIDAD "
            "  AND P.CAP_TIPO_FACTURA = D.CAD_TIPO_FACTURA AND P.CAP_NUMERO_FACTURA = D.CAD_NUMERO_FACTURA "
            "  AND P.CAP_CUOTA = D.CAD_CUOTA) AS PAGADO_CUOTA, "
            "(SELECT COALESCE(SUM(P.CAP_VR_PAGADO_INTCTE), 0) FROM CARTERAP P WHERE P.CAP_IDENTIDAD = D.CAD_IDENTIDAD "
            "  AND P.CAP_TIPO_FACTURA = D.CAD_TIPO_FACTURA AND P.CAP_NUMERO_FACTURA = D.CAD_NUMERO_FACTURA "
            "  AND P.CAP_CUOTA = D.CAD_CUOTA) AS PAGADO_INTCTE, "
            "(SELECT COALESCE(SUM(P.CAP_VR_PAGADO_MORA), 0) FROM CARTERAP P "
            "  WHERE P.CAP_TIPO_FACTURA = D.CAD_TIPO_FACTURA AND P.CAP_NUMERO_FACTURA = D.CAD_NUMERO_FACTURA "
            "  AND P.CAP_CUOTA = D.CAD_CUOTA) AS PAGADO_MORA, "
            "(SELECT COUNT(*) FROM CARTERAP P WHERE P.CAP_TIPO_FACTURA = D.CAD_TIPO_FACTURA "
            "  AND P.CAP_NUMERO_FACTURA = D.CAD_NUMERO_FACTURA AND (P.CAP_NUMERO_RECIBO STARTING WITH 'DEV' "
            "  OR P.CAP_NUMERO_RECIBO STARTING WITH 'NAE')) AS DEVUELTA "
            "FROM CARTERAD D WHERE D.CAD_IDENTIDAD = :CLIENTE"));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(Cliente);
    CdsRecaudo.Close();
    CdsRecaudo.Open();
    const QDate hoy = plataforma::Hoy();
    // Instalments that are already paid are not filtered out; they appear with nothing owed.
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // The count is per invoice, not per instalment: one receipt starting with DEV or NAE
        // brings capital and interest of all the invoice's instalments to zero, and with them the
        // arrears.
        const bool devuelta = q.FieldByName(QStringLiteral("DEVUELTA")).AsInteger() > 0;
        const QDate vence = q.FieldByName(QStringLiteral("CAD_FECHA_VENCIMIENTO")).AsDate();
        const Moneda capital = devuelta ? Moneda()
                                        : q.FieldByName(QStringLiteral("SINT")).AsMoneda() -
                                              q.FieldByName(QStringLiteral("PAGADO_CUOTA")).AsMoneda();
        // Payments are stored with their waived part included, so interest waived on an earlier
        // receipt counts as paid here and is not asked for again.
        const Moneda interes = devuelta ? Moneda()
                                        : q.FieldByName(QStringLiteral("INTCTE")).AsMoneda() -
                                              q.FieldByName(QStringLiteral("PAGADO_INTCTE")).AsMoneda();
        Moneda mora;
        // The last day of tolerance is still free. Due on the 10th with a tolerance of 5 days,
        // arrears start on the 16th.
        if (vence.isValid() && hoy > vence.addDays(tolerancia) && TasaMora > 0) {
            // A single percentage of the capital still owed, whatever the number of days late. At
            // a rate of 2, a capital of 100,000 gives 2,000; with 500 of arrears already paid,
            // 1,500 remain.
            mora = capital * (TasaMora / 100.0);
            if (mora > Moneda())
                mora -= q.FieldByName(QStringLiteral("PAGADO_MORA")).AsMoneda();
        }
        CdsRecaudo.Append();
        CdsRecaudo.FieldByName(QStringLiteral("CAD_TIPO_FACTURA"))
            .SetAsInteger(q.FieldByName(QStringLiteral("CAD_TIPO_FACTURA")).AsInteger());
        CdsRecaudo.FieldByName(QStringLiteral("CAD_NUMERO_FACTURA"))
            .SetAsString(q.FieldByName(QStringLiteral("CAD_NUMERO_FACTURA")).AsString());
        CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA"))
            .SetAsInteger(q.FieldByName(QStringLiteral("CAD_CUOTA")).AsInteger());
        CdsRecaudo.FieldByName(QStringLiteral("CAD_FECHA_VENCIMIENTO")).SetAsDate(vence);
        // All the money columns start at zero, so the payments and waivers hold a number before
        // anything is typed; the amounts owed are set just below.
        for (const char* c : kCamposDinero)
            CdsRecaudo.FieldByName(N(c)).SetAsCurrency(Moneda());
        CdsRecaudo.FieldByName(QStringLiteral("VR_CAPITAL")).SetAsCurrency(capital);
        CdsRecaudo.FieldByName(QStringLiteral("VR_INTCTE")).SetAsCurrency(interes);
        CdsRecaudo.FieldByName(QStringLiteral("VR_MORA")).SetAsCurrency(mora);
        CdsRecaudo.FieldByName(QStringLiteral("VR_PAGO_TOTAL")).SetAsCurrency(capital + interes + mora);
        CdsRecaudo.Post();
    }
    CdsRecaudo.First();
    NuevaFilaMayorPago(CdsMayor);
}

// Pays the instalment in full by copying the four amounts owed. The waivers are left as they are.
void TRecaudoCartera::Llenar() {
    Fijar("PAGO_CAPITAL", V("VR_CAPITAL"));
    Fijar("PAGO_INTCTE", V("VR_INTCTE"));
    Fijar("PAGO_MORA", V("VR_MORA"));
    Fijar("TOTAL_PAGO", V("VR_PAGO_TOTAL"));
}

// Runs after a cell of the current row was written and corrects the others to match. The examples
// below use a row owing 100 of capital, 10 of interest and 5 of arrears, 115 in total. Values are
// left in the open row, which ColumnaCambiada posts.
void TRecaudoCartera::CambioColumna(const QString& campo) {
    const auto sumar = [this] { Fijar("TOTAL_PAGO", V("PAGO_CAPITAL") + V("PAGO_INTCTE") + V("PAGO_MORA")); };
    // Rules 2 and 3: a payment of interest or arrears, and its waiver cut to it.
    const auto pagoInteres = [&](const char* pago, const char* debido, const char* condonado) {
        // Nothing is owed for this part, so the typed amount goes back to zero and the rest of the
        // row stays as it was.
        if (V(debido) == Moneda()) {
            Fijar(pago, Moneda());
            return;
        }
        sumar();
        // Paying too much of one part settles the whole instalment. Typing 12 of interest where 10
        // is owed gives 100, 10 and 5, total 115, and a waiver larger than the payment is lowered
        // to it.
        if (V("TOTAL_PAGO") >= V("VR_PAGO_TOTAL") || V(pago) > V(debido)) {
            Llenar();
            if (V(condonado) > V(pago))
                Fijar(condonado, V(pago));
        }
    };
    if (campo == u"PAGO_CAPITAL") {
        // A capital of 60 beside 10 of interest makes the total 70. A capital of 120 exceeds the
        // 100 owed, so the row is filled to 115.
        sumar();
        if (V("TOTAL_PAGO") >= V("VR_PAGO_TOTAL") || V("PAGO_CAPITAL") > V("VR_CAPITAL"))
            Llenar();
    } else if (campo == u"PAGO_INTCTE") {
        pagoInteres("PAGO_INTCTE", "VR_INTCTE", "COND_INTCTE");
    } else if (campo == u"PAGO_MORA") {
        pagoInteres("PAGO_MORA", "VR_MORA", "COND_INTMORA");
    } else if (campo == u"TOTAL_PAGO") {
        // A total of 115 or more is cut to what is owed and spread over the three parts.
        if (V("TOTAL_PAGO") >= V("VR_PAGO_TOTAL"))
            Llenar();
        // A smaller total goes to capital when none has been entered. Typing 60 gives a capital of
        // 60; with 10 of interest and 5 of arrears already in the row it gives 45, so the parts
        // still add up to 60.
        if (V("PAGO_CAPITAL") == Moneda() && V("TOTAL_PAGO") <= V("VR_CAPITAL")) {
            if (V("PAGO_INTCTE") == Moneda() && V("PAGO_MORA") == Moneda())
                Fijar("PAGO_CAPITAL", V("TOTAL_PAGO"));
            else
                Fijar("PAGO_CAPITAL", V("TOTAL_PAGO") - V("PAGO_INTCTE") - V("PAGO_MORA"));
        }
    } else if (campo == u"COND_INTCTE" || campo == u"COND_INTMORA") {
        const bool interes = campo == u"COND_INTCTE";
        const char* cond = interes ? "COND_INTCTE" : "COND_INTMORA";
        const char* pago = interes ? "PAGO_INTCTE" : "PAGO_MORA";
        // A waiver is a discount on an amount being paid, so it cannot exceed it: 8 waived on an
        // interest payment of 5 becomes 5, and without a payment it becomes 0.
        if (V(pago) != Moneda()) {
            if (V(cond) > V(pago))
                Fijar(cond, V(pago));
        } else {
            Fijar(cond, Moneda());
        }
    }
}

QString TRecaudoCartera::ValidarValor(const QString& texto, bool pago) {
    const QString t = texto.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (t.isEmpty() || t == u"-" || !ok)
        return kMensajeRecaudoNoNumerico;
    if (pago && v < 0)
        return kMensajeRecaudoNegativo;
    return {};
}

// The money the customer has to hand over: payments less both waivers. The payments themselves
// stay gross in the rows.
Moneda TRecaudoCartera::ValorARecaudar() const {
    return SumaCampo(CdsRecaudo, "TOTAL_PAGO") - SumaCampo(CdsRecaudo, "COND_INTCTE") -
           SumaCampo(CdsRecaudo, "COND_INTMORA");
}

Moneda TRecaudoCartera::ValorRecibido() const {
    Moneda total;
    // Counts the five means that can be entered and stored for a collection, unlike
    // TotalMayorPago, which adds all nine.
    for (int i = 1; i <= 5; ++i)
        total += CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency();
    return total;
}

QString TRecaudoCartera::TextoValorARecaudar() const {
    return QStringLiteral("$") + FormatearImporte(ValorARecaudar());
}

// Writes the receipt inside tr and does not commit; ending the transaction is the caller's task.
// Grabado becomes true after the last insert, so an early return carries a message instead.
TRecaudoCartera::TResultado TRecaudoCartera::Grabar(fb::Transaction& tr, fb::Database& cartera, fb::Database& pagos) {
    TResultado r;
    // A row still being edited is posted first, so that its amounts enter the comparison and the
    // inserts.
    if (CdsRecaudo.State() != dsBrowse)
        CdsRecaudo.Post();
    // Checked before anything is written, so a mismatch does not use up a receipt number. The two
    // amounts must be equal to the cent; there is no change to give back.
    if (ValorARecaudar() != ValorRecibido()) {
        r.Mensaje = kMensajeRecaudoDiferente;
        return r;
    }
    if (!tr.InTransaction())
        tr.StartTransaction();
    // The number is taken and the counter advanced in this transaction; a
    // number some other screen already wrote is skipped.
    r.Recibo = TomarConsecutivoDocumento(
        kTipoReciboCaja, tr, [&](const QString& recibo) { return ReciboClienteUsado(cartera, tr, recibo); });
    if (r.Recibo.isEmpty()) {
        r.Mensaje = kMensajeRecaudoSinRecibo;
        return r;
    }
    // Six places so that the index equals the number in MODALIDAD1 to MODALIDAD5; place 0 is not
    // used.
    Moneda medios[6];
    for (int i = 1; i <= 5; ++i)
        medios[i] = CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency();
    const QDate hoy = plataforma::Hoy();
    fb::Query ins(
        cartera, tr,
        QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                       "CAP_IDENTIDAD, CAP_CUOTA, CAP_POR_INTMORA, CAP_VR_INTMORA, CAP_VR_PAGADO_CUOTA, "
                       "CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_VR_TOTAL_PAGADO, CAP_VRP_EFECTIVO, "
                       "CAP_VRP_TDEBITO, CAP_VRP_TCREDITO, CAP_VRP_CHEQUE, CAP_VRP_BONOS, CAP_ALMACEN, CAP_CAJA, "
                       "CAP_TURNO, CAP_USUARIO, CAP_CONDONAR_INTCTE, CAP_CONDONAR_INTMORA, CAP_ESTADO) VALUES "
                       "(:RECIBO, :FECHA, :TIPO, :FACTURA, :CLIENTE, :CUOTA, :POR_MORA, :VR_MORA, :P_CUOTA, "
                       ":P_INTCTE, :P_MORA, :TOTAL, :E1, :E2, :E3, :E4, :E5, :ALMACEN, :CAJA, :TURNO, :USUARIO, "
                       ":C_INTCTE, :C_MORA, 'P')"));
    for (CdsRecaudo.First(); !CdsRecaudo.Eof(); CdsRecaudo.Next()) {
        // Instalments without a payment get no row. Those that have one share the same receipt
        // number and date.
        if (V("PAGO_CAPITAL") == Moneda() && V("PAGO_INTCTE") == Moneda() && V("PAGO_MORA") == Moneda() &&
            V("TOTAL_PAGO") == Moneda())
            continue;
        ins.ParamByName(QStringLiteral("RECIBO")).SetString(r.Recibo);
        ins.ParamByName(QStringLiteral("FECHA")).SetDate(hoy);
        ins.ParamByName(QStringLiteral("TIPO"))
            .SetInteger(CdsRecaudo.FieldByName(QStringLiteral("CAD_TIPO_FACTURA")).AsInteger());
        ins.ParamByName(QStringLiteral("FACTURA"))
            .SetString(CdsRecaudo.FieldByName(QStringLiteral("CAD_NUMERO_FACTURA")).AsString());
        ins.ParamByName(QStringLiteral("CLIENTE")).SetString(Cliente);
        ins.ParamByName(QStringLiteral("CUOTA"))
            .SetInteger(CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA")).AsInteger());
        ins.ParamByName(QStringLiteral("POR_MORA")).SetDouble(TasaMora);
        ins.ParamByName(QStringLiteral("VR_MORA")).SetMoneda(V("VR_MORA"));
        // The payment is stored gross and the waiver separately in C_INTCTE and C_MORA.
        // CargarCuotas relies on this when it subtracts what was paid.
        ins.ParamByName(QStringLiteral("P_CUOTA")).SetMoneda(V("PAGO_CAPITAL"));
        ins.ParamByName(QStringLiteral("P_INTCTE")).SetMoneda(V("PAGO_INTCTE"));
        ins.ParamByName(QStringLiteral("P_MORA")).SetMoneda(V("PAGO_MORA"));
        ins.ParamByName(QStringLiteral("TOTAL")).SetMoneda(V("TOTAL_PAGO"));
        // Each row carries the means of the whole receipt, not its own share: 80,000 in MODALIDAD1
        // covering two instalments appears as 80,000 in both rows.
        for (int i = 1; i <= 5; ++i)
            ins.ParamByName(QStringLiteral("E%1").arg(i)).SetMoneda(medios[i]);
        ins.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
        ins.ParamByName(QStringLiteral("CAJA")).SetInteger(Caja);
        ins.ParamByName(QStringLiteral("TURNO")).SetInteger(Turno);
        ins.ParamByName(QStringLiteral("USUARIO")).SetInteger(Usuario);
        ins.ParamByName(QStringLiteral("C_INTCTE")).SetMoneda(V("COND_INTCTE"));
        ins.ParamByName(QStringLiteral("C_MORA")).SetMoneda(V("COND_INTMORA"));
        ins.ExecQuery();
    }
    CdsRecaudo.First();
    // The payment rows: where the till keeps them, and the store's copy when
    // the store keeps the stock (the shift closing does not send them then).
    std::vector<fb::Database*> destinos{&pagos};
    // When both references are the same database the copy is left out, since it would insert the
    // payment rows twice.
    if (Modo == u'C' && ControlExistencia && &pagos != &cartera)
        destinos.push_back(&cartera);
    for (fb::Database* db : destinos) {
        // These inserts run in tr as well, so the transaction has to cover pagos besides cartera.
        // The shift is stored in the AUTORIZADOPOR column.
        fb::Query mp(*db, tr,
                     QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, "
                                    "VALOR, TIPO_FACTURA, AUTORIZADOPOR) VALUES (:ALMACEN, :RECIBO, :MEDIO, 1, "
                                    ":VALOR, 0, :TURNO)"));
        for (int i = 1; i <= 5; ++i) {
            // A means that was not used gets no row. With 50,000 in the first and 30,000 in the
            // third, two rows are written, with MEDIO 1 and 3.
            if (medios[i] <= Moneda())
                continue;
            mp.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
            mp.ParamByName(QStringLiteral("RECIBO")).SetString(r.Recibo);
            mp.ParamByName(QStringLiteral("MEDIO")).SetInteger(i);
            mp.ParamByName(QStringLiteral("VALOR")).SetMoneda(medios[i]);
            // The shift closing's report finds a collection's means by the shift.
            mp.ParamByName(QStringLiteral("TURNO")).SetInteger(Turno);
            mp.ExecQuery();
        }
    }
    r.Grabado = true;
    return r;
}

TRecaudoCartera::TResultado TRecaudoCartera::GrabarTodo(fb::Database& cartera, fb::Database& pagos) {
    TResultado r;
    // Hands over both databases because Grabar writes to each of them. The lambda returns Grabado,
    // so a refusal is reported as a failed save, and r keeps the message for the dialog.
    GrabarEnTransaccion(cartera, &pagos, [&](fb::Transaction& tr) {
        r = Grabar(tr, cartera, pagos);
        return r.Grabado;
    });
    return r;
}

// The first list holds the variables of the receipt as a whole, the second those repeated per
// instalment. A variable newly filled in LlenarImpresion has to be added to the matching list
// here.
bool TRecaudoCartera::PrepararImpresion(fb::Transaction& tienda) {
    return PrepararImpresionRecibo(Formato,
                                   {7, 8, 9, 10, 11, 14, 15, 82, 89, 304, 305, 306, 307, 308, 309, 310, 311, 442},
                                   CdsImpMaestro, {83, 84, 85, 86, 87, 88, 100}, &CdsImpDetalle, tienda);
}

// Fills the data sets that PrepararImpresion left active and skips the others. Both are emptied
// first, so a second call does not add to an earlier receipt.
void TRecaudoCartera::LlenarImpresion(const QString& recibo) {
    if (CdsImpMaestro.Active()) {
        CdsImpMaestro.EmptyDataSet();
        CdsImpMaestro.Append();
        PonerEncabezadoRecibo(CdsImpMaestro, NombreAlmacen, Nit, Ciudad, Telefonos, Direccion, Cliente, NombreCliente);
        PonerVariable(CdsImpMaestro, 82, recibo);
        // The net amount, built from the three payment parts less the waivers rather than from
        // TOTAL_PAGO.
        PonerVariable(CdsImpMaestro, 89,
                      TextoImporteRecibo(SumaCampo(CdsRecaudo, "PAGO_CAPITAL") + SumaCampo(CdsRecaudo, "PAGO_INTCTE") +
                                         SumaCampo(CdsRecaudo, "PAGO_MORA") - SumaCampo(CdsRecaudo, "COND_INTCTE") -
                                         SumaCampo(CdsRecaudo, "COND_INTMORA")));
        // Means 1 to 5 go to variables 304 to 308.
        for (int i = 1; i <= 5; ++i)
            PonerVariable(CdsImpMaestro, 303 + i,
                          TextoImporteRecibo(CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency()));
        PonerVariable(CdsImpMaestro, 311, TextoImporteRecibo(TotalMayorPago(CdsMayor)));
        PonerVariable(CdsImpMaestro, 442, CiudadCliente);
        CdsImpMaestro.Post();
    }
    if (CdsImpDetalle.Active()) {
        CdsImpDetalle.EmptyDataSet();
        for (CdsRecaudo.First(); !CdsRecaudo.Eof(); CdsRecaudo.Next()) {
            // Lists the instalments with at least one positive part. This walk uses CdsRecaudo's
            // own cursor, because V reads the current row.
            if (V("PAGO_CAPITAL") <= Moneda() && V("PAGO_INTCTE") <= Moneda() && V("PAGO_MORA") <= Moneda())
                continue;
            CdsImpDetalle.Append();
            PonerVariable(CdsImpDetalle, 83, CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA")).AsString());
            PonerVariable(CdsImpDetalle, 84, TextoImporteRecibo(V("PAGO_CAPITAL")));
            PonerVariable(CdsImpDetalle, 85, TextoImporteRecibo(V("PAGO_INTCTE")));
            PonerVariable(CdsImpDetalle, 86, TextoImporteRecibo(V("PAGO_MORA")));
            PonerVariable(CdsImpDetalle, 87, TextoImporteRecibo(V("COND_INTCTE")));
            PonerVariable(CdsImpDetalle, 88, TextoImporteRecibo(V("COND_INTMORA")));
            PonerVariable(CdsImpDetalle, 100, CdsRecaudo.FieldByName(QStringLiteral("CAD_NUMERO_FACTURA")).AsString());
            CdsImpDetalle.Post();
        }
        // Leaves the cursor on the first row, as Grabar and CargarCuotas do.
        CdsRecaudo.First();
    }
}
