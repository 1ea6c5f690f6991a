/*
 * Runs the credit part of a sale, from the limit checks to an accepted instalment plan.
 * ProcedimientoCredito first has VerificarCupoCredito compare the customer's debt with the limits,
 * then tests the till and the amount due, then gets a co-signer if one is required, and last hands
 * the financing figures to the caller's hook. TPlanFinanciacion does the arithmetic of a plan on
 * the capture's instalment dataset: Abrir loads the customer's rate, Calcular writes the rows and
 * Aceptar checks the capital before marking the capture. Abrir needs Entrada filled beforehand,
 * and Aceptar passes on the day interval that Calcular stored.
 */
#include "till/tender/CreditoVenta.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"

#include <QScopeGuard>

using namespace datos;

namespace {

// Rounds to two decimals: 33.3333 becomes 33.33.
Moneda Centavos(Moneda valor) { return Moneda::DesdeDouble(RedondearA(-2, valor.ADouble())); }

// The credit amount into the payment-detail row of means 6, item 1.
void CopiarADetalle(TDataSet& detalles, double valor) {
    // Without this row the amount is not copied; the function does not create one.
    if (!detalles.Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {kModalidadCredito, 1}))
        return;
    detalles.Edit();
    detalles.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
    detalles.Post();
}

// A refused plan: no co-signer, no credit amount, one empty detail row.
void QuitarCredito(TDataSet& maestro, TDataSet* detalles) {
    // IDENTIDAD_CODEUDOR is the field ProcedimientoCredito tests for an earlier co-signer, so once
    // it is empty the next attempt looks for one again.
    maestro.Edit();
    maestro.FieldByName(QStringLiteral("IDENTIDAD_CODEUDOR")).Clear();
    maestro.FieldByName(QStringLiteral("MODALIDAD6")).SetAsFloat(0);
    PostearSiEdita(maestro);
    if (!detalles)
        return;
    TDataSet& d = *detalles;
    // Each Delete is followed by a fresh Locate on the means alone, so credit rows of every item
    // number go, not just item 1.
    while (d.Locate(QStringLiteral("MODALIDAD_PAGO"), {kModalidadCredito}))
        d.Delete();
    // The new row gets its two key fields, which lets CopiarADetalle find it on the next attempt;
    // VALOR is left unset.
    d.Append();
    d.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(kModalidadCredito);
    d.FieldByName(QStringLiteral("ITEM")).SetAsInteger(1);
    d.Post();
}

void AvisoCredito(const QString& texto) { MensajeOpciones(texto, kTituloCaja, mtError, mbOK); }

}  // namespace

QString MensajeCupoCredito(double cupo) {
    return QStringLiteral("Este cliente no tiene cupo de crédito (") + FormatearImporte(cupo) +
           QStringLiteral(
               ") suficiente para realizar la operación. Entre con la clave de administrador para hacer "
               "la venta.");
}

// The mask 00 pads to two digits, so a tolerance of 5 is shown as 05.
QString MensajeToleranciaMora(double tolerancia) {
    return QStringLiteral("Este cliente no tiene número de dias de tolerancia en mora suficiente (") +
           FormatFloat(QStringLiteral("00"), tolerancia) +
           QStringLiteral(
               " días) para realizar la operación. Entre con la clave de administrador para hacer la "
               "venta.");
}

bool VerificarCupoCredito(const TDataSet& maestro, const TSaldoCuaderno& saldos, double credito,
                          TAutorizacionAdmin& autorizacion) {
    const double cupo = datos::Real(maestro, "CUPO_CREDITO");
    // The new credit counts on top of the debt, and reaching the limit exactly is allowed: with a
    // limit of 500 and a balance of 450, a credit of 50 passes and one of 60 asks the
    // administrator.
    if (cupo > 0 && saldos.Pendiente + credito > cupo)
        return autorizacion.Autorizar(MensajeCupoCredito(cupo));
    const double tolerancia = datos::Real(maestro, "TOLERANCIA_MORA");
    // A delay equal to the tolerance passes: with a tolerance of 5, five days overdue go through
    // and six ask.
    if (tolerancia > 0 && tolerancia < saldos.DiasMora)
        return autorizacion.Autorizar(MensajeToleranciaMora(tolerancia));
    return true;
}

// The steps are a chain of early returns, so each may rely on those above it: from the financiar
// lambda on, the credit is above zero and exactly 0 is left to pay. creditoConfirmado is set to
// true here but never taken back; that is up to the caller.
TResultadoCredito ProcedimientoCredito(TDataSet& maestro, TDataSet* detallesPago, const TSaldoCuaderno& saldos,
                                       QChar tipoInstalacion, bool manejaCodeudor, bool& creditoConfirmado,
                                       const TPasosCredito& pasos) {
    const double credito = datos::Real(maestro, "MODALIDAD6");
    // A missing Autorizacion refuses the credit even within the limits, because
    // VerificarCupoCredito takes it by reference.
    if (!pasos.Autorizacion || !VerificarCupoCredito(maestro, saldos, credito, *pasos.Autorizacion))
        return TResultadoCredito::NoAceptado;
    // This comes before the till and amount tests, so the detail row already holds the amount if
    // one of them ends the step.
    if (detallesPago)
        CopiarADetalle(*detallesPago, credito);
    if (tipoInstalacion != u'C') {
        AvisoCredito(kMensajeCreditoSinRed);
        return TResultadoCredito::Detenido;
    }
    const double falta = datos::Real(maestro, "FaltaPorCancelar");
    // The plan is reached only by a credit above zero that leaves nothing due. The rest is split
    // by sign: with 0 or more still due the step accepts without a plan, while a negative value
    // means too much was entered. A credit of 120 on a sale of 100 gives -20 and clears the
    // payments.
    if (credito <= 0 || falta != 0) {
        if (falta >= 0)
            return TResultadoCredito::Aceptado;
        if (pasos.LimpiarPagos)
            pasos.LimpiarPagos(true);
        AvisoCredito(kMensajeCreditoSuperaFactura);
        return TResultadoCredito::Detenido;
    }
    // Used with and without a co-signer. It reads the header when called, not when defined, and
    // confirms the credit only after the hook has accepted; a refusal or an empty hook wipes the
    // credit.
    const auto financiar = [&] {
        TEntradaFinanciacion e;
        e.ValorFinanciar = maestro.FieldByName(QStringLiteral("MODALIDAD6")).AsCurrency();
        // The other payment means count as the down payment; 6 is left out because it is the
        // financed amount itself.
        for (int m : {1, 2, 3, 4, 5, 8})
            e.CuotaInicial += maestro.FieldByName(QStringLiteral("MODALIDAD%1").arg(m)).AsCurrency();
        e.NombreCliente = maestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
        e.Cliente = maestro.FieldByName(QStringLiteral("CLIENTE")).AsString();
        if (pasos.Financiar && pasos.Financiar(e)) {
            creditoConfirmado = true;
            return TResultadoCredito::Aceptado;
        }
        QuitarCredito(maestro, detallesPago);
        return TResultadoCredito::NoAceptado;
    };
    // A plan accepted earlier is not offered again, so repeating the step goes straight through.
    if (!manejaCodeudor)
        return creditoConfirmado ? TResultadoCredito::Aceptado : financiar();

    // Both conditions are needed: a co-signer left in the header without a confirmed plan does not
    // count, and the lookup runs again.
    if (!maestro.FieldByName(QStringLiteral("IDENTIDAD_CODEUDOR")).AsString().isEmpty() && creditoConfirmado)
        return TResultadoCredito::Aceptado;
    TCodeudor codeudor;
    if (!pasos.BuscarCodeudor || !pasos.BuscarCodeudor(codeudor)) {
        // Leaving the lookup does not undo a plan that was already accepted; only an unconfirmed
        // credit is wiped.
        if (creditoConfirmado)
            return TResultadoCredito::Aceptado;
        QuitarCredito(maestro, detallesPago);
        return TResultadoCredito::NoAceptado;
    }
    // The co-signer is stored before the plan is offered. If the plan is then refused,
    // QuitarCredito empties the identity again.
    maestro.Edit();
    maestro.FieldByName(QStringLiteral("NOMBRE_CODEUDOR")).SetAsString(codeudor.Nombre);
    maestro.FieldByName(QStringLiteral("IDENTIDAD_CODEUDOR")).SetAsString(codeudor.Identificacion);
    maestro.FieldByName(QStringLiteral("DIRECCION_CODEUDOR")).SetAsString(codeudor.Direccion);
    maestro.FieldByName(QStringLiteral("TELEFONO_CODEUDOR")).SetAsString(codeudor.Telefonos);
    // The lookup delivers a city code, while the header stores the name.
    maestro.FieldByName(QStringLiteral("CIUDAD_CODEUDOR")).SetAsString(NombreCiudadDane(codeudor.Ciudad));
    PostearSiEdita(maestro);
    if (credito == 0) {
        if (pasos.EnfocarCredito)
            pasos.EnfocarCredito();
        return TResultadoCredito::Detenido;
    }
    return financiar();
}

// ---- The financing plan -------------------------------------------------------------

QString ValidarNumeroCuotas(const QString& texto, int& cuotas) {
    bool numero = false;
    // Commas are dropped as thousands separators, so "1,200" reads as 1200 and is then cut to the
    // maximum. A number too large for an int fails the conversion and ends as 1 with the numeric
    // message, not as 36.
    const int n = texto.trimmed().remove(u',').toInt(&numero);
    if (texto.trimmed().isEmpty() || !numero) {
        cuotas = 1;
        return QStringLiteral("En campo solo permite valores numericos");
    }
    if (n > kMaximoCuotas) {
        cuotas = kMaximoCuotas;
        return QStringLiteral("El número máximo de cuotas es 36");
    }
    if (n < 1) {
        cuotas = 1;
        return QStringLiteral("El número mínimo de cuotas es 1");
    }
    cuotas = n;
    return {};
}

QString ValidarDiasCuota(int& dias) {
    if (dias > kMaximoDiasCuota) {
        dias = kMaximoDiasCuota;
        return QStringLiteral("El número máximo de dias es 360");
    }
    // Unlike the upper limit, this correction gives no message: 0 or a negative number silently
    // becomes 1.
    if (dias < 1)
        dias = 1;
    return {};
}

QString ValidarPrimerVencimiento(QDate& fecha) {
    const QDate hoy = plataforma::Hoy();
    // Today itself is accepted. The comparison uses the current date, and an invalid date is
    // treated like a past one.
    if (!fecha.isValid() || fecha < hoy) {
        fecha = hoy;
        return QStringLiteral("La fecha no puede ser menor a la fecha de la factura");
    }
    return {};
}

TPlanFinanciacion::TPlanFinanciacion(TCapturaVenta& captura) : captura_(captura) {
    // In "Variable" the cashier edits capital or interest: the row's total follows.
    const auto total = [](TField& f) {
        // The handler reaches the row through the field's own dataset and needs no plan object. It
        // writes a third field that has no handler of its own here, so the two do not trigger each
        // other.
        TDataSet& ds = f.DataSet();
        ds.FieldByName(QStringLiteral("VR_CUOTA_TOTAL"))
            .SetAsCurrency(ds.FieldByName(QStringLiteral("VR_CUOTA")).AsCurrency() +
                           ds.FieldByName(QStringLiteral("VR_INTCTE")).AsCurrency());
    };
    Cuotas().FieldByName(QStringLiteral("VR_CUOTA")).OnChange = total;
    Cuotas().FieldByName(QStringLiteral("VR_INTCTE")).OnChange = total;
}

// The dataset belongs to the capture, so the handlers would stay active there after the plan is
// gone. A second plan on the same capture would lose its handlers here too.
TPlanFinanciacion::~TPlanFinanciacion() {
    Cuotas().FieldByName(QStringLiteral("VR_CUOTA")).OnChange = nullptr;
    Cuotas().FieldByName(QStringLiteral("VR_INTCTE")).OnChange = nullptr;
}

TClientDataSet& TPlanFinanciacion::Cuotas() const { return captura_.CdsCredito; }

void TPlanFinanciacion::Abrir() {
    Cuotas().EmptyDataSet();
    TDMPrincipal& dm = *DMPrincipal;
    {
        TParTransaccion par(dm.IBTranEstacion);
        fb::Query q(dm.IBDtbEstacion, dm.IBTranEstacion,
                    QStringLiteral("SELECT TASA_FINANCIACION, INTCORRIENTE, TIPO_FINANCIACION FROM CLIENTE "
                                   "WHERE IDENTIFICACION = :CLIENTE"));
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(Entrada.Cliente);
        q.ExecQuery();
        // Defaults are set before the row is read, so a customer not found in CLIENTE gets column
        // 1, a rate of 0 and no table, not the values of an earlier Abrir.
        FormaTabla = 1;
        PorcentajeInteres = Moneda();
        TipoFinanciacion.clear();
        if (!q.Eof()) {
            const qint32 forma = q.FieldByName(QStringLiteral("TASA_FINANCIACION")).AsInteger();
            FormaTabla = qint16(forma == 0 ? 1 : forma);
            PorcentajeInteres = q.FieldByName(QStringLiteral("INTCORRIENTE")).AsMoneda();
            TipoFinanciacion = q.FieldByName(QStringLiteral("TIPO_FINANCIACION")).AsString().trimmed();
        }
    }
    // For table customers this replaces the INTCORRIENTE just read. It stands after the inner
    // block, so the station query and its transaction guard are finished before the store database
    // is used.
    if (EsTabla())
        PorcentajeInteres = PorcentajeTabla(1);
}

// With FormaTabla 3 and n 12 this reads FIN_FORMA_3 of the row whose FIN_MES_CUOTA is 12. A column
// number outside 1 to 6 gives a rate of 0 without a query.
Moneda TPlanFinanciacion::PorcentajeTabla(int n) const {
    // The column is built from a number the program checked, never from text.
    if (FormaTabla < 1 || FormaTabla > 6)
        return Moneda();
    TDMPrincipal& dm = *DMPrincipal;
    TParTransaccion par(dm.IBTranAdmin);
    fb::Query q(dm.IBDtbAdmin, dm.IBTranAdmin,
                QStringLiteral("SELECT FIN_FORMA_%1 FROM FINANCIACION WHERE FIN_MES_CUOTA = :CUOTAS").arg(FormaTabla));
    q.ParamByName(QStringLiteral("CUOTAS")).SetInteger(n);
    q.ExecQuery();
    return q.Eof() ? Moneda() : q.FieldAt(0).AsMoneda();
}

void TPlanFinanciacion::Calcular(int n, int d, const QDate& primera) {
    if (n < 1)
        return;
    // The table rate depends on the number of instalments, so it is read again for each
    // calculation; other customers keep the rate from Abrir.
    if (EsTabla())
        PorcentajeInteres = PorcentajeTabla(n);
    dias_ = d;
    TClientDataSet& ds = Cuotas();
    ds.EmptyDataSet();
    ValorCuotaBase = Entrada.ValorFinanciar / double(n);
    const double p = PorcentajeInteres.ADouble();
    QDate vence = primera;
    Moneda suma;
    const auto fila = [&](int numero, Moneda cuota) {
        // Interest is a flat percentage of each instalment's capital, not of the outstanding
        // balance: 33.33 at 2 % gives 0.6666, stored as 0.67, for a total of 34.00.
        const Moneda interes = Moneda::DesdeDouble(RedondearA(-2, cuota.ADouble() * p / 100));
        ds.Append();
        ds.FieldByName(QStringLiteral("NCUOTA")).SetAsInteger(numero);
        ds.FieldByName(QStringLiteral("FECHA_VENCE")).SetAsDate(vence);
        ds.FieldByName(QStringLiteral("VR_CUOTA")).SetAsCurrency(cuota);
        ds.FieldByName(QStringLiteral("VR_INTCTE")).SetAsCurrency(interes);
        ds.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).SetAsCurrency(cuota + interes);
        ds.FieldByName(QStringLiteral("PR_INTCTE")).SetAsCurrency(PorcentajeInteres);
        ds.Post();
    };
    // A single instalment takes the full value without rounding, so its capital matches
    // ValorFinanciar exactly.
    if (n == 1) {
        fila(1, ValorCuotaBase);
        ds.First();
        return;
    }
    // The rounded amount is used for every row but the last: 100 in 3 gives 33.33 and 33.33, suma
    // reaches 66.66 and the last row takes 33.34.
    const Moneda cuota = Centavos(ValorCuotaBase);
    for (int i = 1; i < n; ++i) {
        fila(i, cuota);
        // The date moves on after the row is written, so the first instalment falls on primera
        // itself and number i falls (i - 1) * d days later.
        vence = vence.addDays(d);
        suma += cuota;
    }
    // The last instalment takes what is left, so the capital adds up exactly.
    fila(n, Centavos(Entrada.ValorFinanciar - suma));
    ds.First();
}

QString TPlanFinanciacion::Aceptar() {
    TClientDataSet& ds = Cuotas();
    // A row still being edited is posted first, so the total includes what the cashier typed last.
    PostearSiEdita(ds);
    const Moneda capital = Moneda::DesdeDouble(Cuotas().AggregateByName(QStringLiteral("VRT_CUOTA")).AsFloat());
    // The comparison is exact, so hand-edited capital that is one cent off is rejected. Interest
    // is not part of this check.
    if (ds.IsEmpty() || capital != Entrada.ValorFinanciar)
        return kMensajeCuotasNoSuman;
    captura_.PlanFinanciacion = true;
    captura_.DiasEntreCuotas = dias_;
    return {};
}
