/*
 * Computes, caps and applies the discounts of an open sale: one on a single line, one on the
 * invoice total. The checks and limits are plain arithmetic; the sale changes when a routine
 * writes the discount fields of CdsDetalle and has recalcular recompute that line. CdsBases has to
 * keep matching the lines: the line discount takes just the current line out and has recalcular
 * add it back, while the total discount sets the bases to zero and adds the lines one by one. The
 * shares of a total are worked out before any line is touched, because they rest on aggregates of
 * those same lines.
 */
#include "till/capture/Descuentos.h"

#include "common/FncQuorvi.h"
#include "platform/ParTransaccion.h"
#include "till/capture/CalculoLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/Redondeo.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QScopeGuard>

#include <algorithm>

using datos::TClientDataSet;
using datos::TDataSet;

namespace {

double ValorAgregado(const TClientDataSet& ds, const char* nombre) {
    return ds.AggregateByName(QString::fromLatin1(nombre)).AsFloat();
}

// The first character after trimming decides. The callers compare it with capital A and D and
// treat anything else as no basis.
QChar Base(const QString& base) { return PrimerCaracter(base.trimmed()); }

// The amount of a discount as the store rounds discounts: code 1 leaves it
// as computed; any other goes to cents and then by class 'T'.
double RedondearDescuento(double valor) {
    // The test is above 1, so a code of 0 leaves the amount as computed too.
    if (DatosRedondeo.RedondeoDtos > 1)
        return RedondearValor(u'T', RedondearA(-2, valor));
    return valor;
}

// The rows stay and only BASE and VALOR go to 0, so the lines can be added again to the rows
// already there.
void VaciarBases(TClientDataSet& bases) {
    for (bases.First(); !bases.Eof(); bases.Next()) {
        bases.Edit();
        FijarReal(bases, "BASE", 0);
        FijarReal(bases, "VALOR", 0);
        bases.Post();
    }
}

// Code 0 marks a row that takes no share of a total discount and is passed over when that discount
// is removed.
bool ConCodigo(const TDataSet& linea) { return linea.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() != 0; }

// Mode "S" adds the current line, the counterpart of the "R" with which RecalcularDescuentoLinea
// takes one out. Callers empty the bases first and call this once per line, after any
// recomputation, so that no line counts twice or with old values.
void PonerEnBases(TCapturaVenta& c) {
    if (datos::TextoRecortado(c.CdsDetalle, "IVA_EXCLUIDO") == QLatin1String("N"))
        ActualizarBasesLinea(QStringLiteral("S"), c.CdsDetalle, c.CdsBases, c.CdsKit);
}

}  // namespace

// ---- Caps and checks --------------------------------------------------------------

TTopeDescuento TopeDescuentoLinea(double sugerido, double topeCajero, const QString& superar) {
    // With a cashier's cap of 10, an article at 0 gives 10 and one at 15 gives 15; an article at 5
    // gives 10 with "S" and 5 with "N". The mark is read last, so it matters only for an article
    // percentage below the cashier's.
    if (sugerido == 0 || sugerido == topeCajero)
        return {true, topeCajero, kColaTopeUsuario};
    if (sugerido > topeCajero)
        return {true, sugerido, kColaTopeArticulo};
    const QString s = superar.trimmed();
    if (s == QLatin1String("S"))
        return {true, topeCajero, kColaTopeUsuario};
    if (s == QLatin1String("N"))
        return {true, sugerido, kColaTopeArticulo};
    // Porcentual is false and Porcentaje 0 here: ValidarPorcentajeDescuento lets any percentage
    // through, while a value cap worked out from this result is 0.
    return {};
}

TTopeDescuento TopeDescuentoTotal(double topeCajero) { return {true, topeCajero, kColaTopeUsuario}; }

QString ValidarPorcentajeDescuento(double porcentaje, const TTopeDescuento& tope) {
    if (!tope.Porcentual || porcentaje <= tope.Porcentaje)
        return {};
    return QStringLiteral("No se puede superar el ") + Moneda::DesdeDouble(tope.Porcentaje).ATexto() + tope.Cola;
}

QString ValidarValorDescuento(double valor, double tope) {
    if (valor <= tope)
        return {};
    return kMensajeTopeValorDescuento + Moneda::DesdeDouble(tope).ATexto();
}

double LimitarPorcentaje(double porcentaje) {
    if (porcentaje > 100)
        return 100;
    return porcentaje <= 0 ? 0 : porcentaje;
}

// ---- The additional line discount ----------------------------------------------------

double TopeValorDescuentoLinea(const TDataSet& linea, const TTopeDescuento& tope, const QString& base) {
    // With a cap of 10, a VR_TOTAL of 10000 and a VR_DESCUENTO of 1000, basis "D" allows 900.
    switch (Base(base).unicode()) {
    case u'A': return tope.Porcentaje * datos::Real(linea, "VR_BASE") / 100;
    case u'D': return tope.Porcentaje * (datos::Real(linea, "VR_TOTAL") - datos::Real(linea, "VR_DESCUENTO")) / 100;
    default: return 0;
    }
}

std::optional<double> ValorDescuentoLinea(const TDataSet& linea, double porcentaje, const QString& base) {
    if (datos::Real(linea, "VR_BASE") == 0 || porcentaje == 0)
        return std::nullopt;
    const QString iva = datos::TextoRecortado(linea, "IVA_INCLUIDO"),
                  consumo = datos::TextoRecortado(linea, "CONSUMO_INCLUIDO");
    const double descuento = datos::Real(linea, "VR_DESCUENTO");
    switch (Base(base).unicode()) {
    case u'A': return RedondearDescuento(datos::Real(linea, "VR_BASE") * porcentaje / 100);
    case u'D':
        // A mark of "S" is tested first, so one is enough for this branch even when the other mark
        // is "N". At 10 percent, VR_TOTAL 10000 and VR_DESCUENTO 1000 give 900; with no "S", a
        // VR_IVA of 1900 and no consumption, the next branch gives (10000 + 1900 - 1000) * 10 /
        // 100 = 1090. Neither result is rounded here, unlike basis "A".
        if (iva == QLatin1String("S") || consumo == QLatin1String("S"))
            return (datos::Real(linea, "VR_TOTAL") - descuento) * porcentaje / 100;
        if (iva == QLatin1String("N") || consumo == QLatin1String("N"))
            return (datos::Real(linea, "VR_TOTAL") + datos::Real(linea, "VR_IVA") + datos::Real(linea, "VR_CONSUMO") -
                    descuento) *
                   porcentaje / 100;
        return std::nullopt;
    default: return std::nullopt;
    }
}

double LimitarValorLinea(double valor, double vrBase) {
    if (valor > vrBase)
        return vrBase;
    return valor <= 0 ? 0 : valor;
}

void RecalcularDescuentoLinea(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    datos::Editar(l);
    // An ordinary line is in the bases only when its VAT is not excluded:
    // taking an excluded one out would lower its rate's row by a base it
    // never added.
    const bool enBases = !datos::TextoRecortado(l, "TIPO").startsWith(u'N') ||
                         datos::TextoRecortado(l, "IVA_EXCLUIDO") == QLatin1String("N");
    // Taken out before recalcular rewrites the line, since the true passed below has it add the
    // new bases; without this step the line would count twice.
    if (enBases)
        ActualizarBasesLinea(QStringLiteral("R"), l, c.CdsBases, c.CdsKit);
    try {
        if (recalcular)
            recalcular(ArgumentosRecalculo(c, true));
    } catch (const datos::Abortado&) {
        // The refused line is back to its stored values: so must its bases be.
        if (enBases)
            ActualizarBasesLinea(QStringLiteral("S"), l, c.CdsBases, c.CdsKit);
        throw;
    }
}

// A refusal leaves RecalcularDescuentoLinea as an exception, so Last is not reached and the cursor
// is not sent away from the refused line.
void AceptarDescuentoLinea(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    RecalcularDescuentoLinea(c, recalcular);
    c.CdsDetalle.Last();
}

// Both fields are cleared before the recomputation, so recalcular finds a line with no additional
// discount. There is no move to the last line here, unlike in AceptarDescuentoLinea.
bool QuitarDescuentoLinea(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    if (datos::Real(l, "DTO_TRAN_ADICIONAL") == 0)
        return false;
    datos::Editar(l);
    FijarReal(l, "TF_DTO_TRAN_ADICIONAL", 0);
    FijarReal(l, "DTO_TRAN_ADICIONAL", 0);
    RecalcularDescuentoLinea(c, recalcular);
    return true;
}

// ---- The discount on the invoice total ------------------------------------------------

double BaseDescuentoTotal(const TClientDataSet& lineas, const QString& base) {
    switch (Base(base).unicode()) {
    case u'A': return ValorAgregado(lineas, "TOTAL_BRUTO");
    case u'D': return ValorAgregado(lineas, "TOTAL_NETO");
    default: return 0;
    }
}

double PorcentajeTablaDescuento(qint32 caja, double monto) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    // Declared after par, so it runs first on every way out: the query is closed before par is
    // destroyed, also when ExecQuery throws.
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // Both parameters take monto. Only the first row is read and there is no ORDER BY, so the
    // ranges of a till must not overlap for the answer to be certain. An amount in a gap, such as
    // 50000.5 between a range ending at 50000 and one starting at 50001, gets 0.
    q.SetSQL(QStringLiteral(
        "SELECT DTF_PORCENTAJE FROM DESCUENTO_TOTAL_FACTURA WHERE DTF_CAJA = :CAJA AND DTF_VR_INICIAL <= :DESDE "
        "AND DTF_VR_FINAL >= :HASTA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ParamByName(QStringLiteral("DESDE")).SetDouble(monto);
    q.ParamByName(QStringLiteral("HASTA")).SetDouble(monto);
    q.ExecQuery();
    if (q.Eof())
        return 0;
    return q.FieldByName(QStringLiteral("DTF_PORCENTAJE")).AsDouble();
}

double TopeValorDescuentoTotal(double totalBase, double topeCajero) { return totalBase * topeCajero / 100; }

// With a total of 100000 and additional discounts of 5000, a typed 120000 becomes 95000.
double LimitarValorTotal(double valor, double totalBase, double totalDtoAdicional) {
    if (valor > totalBase)
        return totalBase - totalDtoAdicional;
    return valor <= 0 ? 0 : valor;
}

std::vector<TParteDescuento> RepartirDescuentoTotal(TClientDataSet& lineas, Moneda valor, const QString& base) {
    std::vector<TParteDescuento> partes;
    const QChar b = Base(base);
    const double v = valor.ADouble();
    const double neto = ValorAgregado(lineas, "TOTAL_NETO");
    const double divisor = ValorAgregado(lineas, "TOTAL_BRUTO") - ValorAgregado(lineas, "TOTAL_DESCUENTO") -
                           ValorAgregado(lineas, "TOTAL_DTO_ADICIONAL");
    // Lines that cancel each other out (a sale and its return) or are all
    // discounted to nothing leave no total to share by.
    if ((b == u'D' && neto == 0) || (b == u'A' && divisor == 0) || (b != u'A' && b != u'D'))
        return partes;
    // Saved before the walk so that the guard can bring the caller's row back on any way out, also
    // after an exception.
    const datos::TBookmark actual = lineas.GetBookmark();
    auto volver = qScopeGuard([&] {
        if (lineas.BookmarkValid(actual))
            lineas.GotoBookmark(actual);
    });
    lineas.CheckBrowseMode();
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        // A line left out here has no entry in partes, so it can never be the one that absorbs the
        // rest.
        if (!ConCodigo(lineas) || datos::Real(lineas, "VR_BASE") == 0 || datos::Real(lineas, "Vr_Neto") == 0)
            continue;
        // With basis "D", a valor of 1000 and lines whose Vr_Neto is 3000, 6000 and 1000, the
        // total is 10000 and the parts are 300, 600 and 100.
        double parte;
        if (b == u'D')
            parte = v * (datos::Real(lineas, "Vr_Neto") * 100 / neto) / 100;
        else
            parte = RedondearDescuento(datos::Real(lineas, "VR_BASE") * 100 / divisor * v / 100);
        partes.push_back({lineas.GetBookmark(), Moneda::DesdeDouble(parte)});
    }
    // The last part's own figure is replaced by what the others leave. If 100 falls on three equal
    // lines and the first two round to 33.33, the third gets 100 - 66.66 = 33.34. A single line
    // takes the whole of valor.
    if (!partes.empty()) {
        Moneda otras;
        for (size_t i = 0; i + 1 < partes.size(); ++i)
            otras += partes[i].Valor;
        partes.back().Valor = valor - otras;
    }
    return partes;
}

void AplicarDescuentoTotal(TCapturaVenta& c, Moneda valor, double porcentaje, const QString& base,
                           const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    l.CheckBrowseMode();
    // Worked out before the loop, because each recomputation can change the aggregates the shares
    // are divided by. When there are no shares the loop still runs, as it has to rebuild the bases
    // emptied next.
    const std::vector<TParteDescuento> partes = RepartirDescuentoTotal(l, valor, base);
    VaciarBases(c.CdsBases);
    try {
        for (l.First(); !l.Eof(); l.Next()) {
            const datos::TBookmark fila = l.GetBookmark();
            const auto parte =
                std::find_if(partes.begin(), partes.end(), [fila](const TParteDescuento& p) { return p.Fila == fila; });
            if (parte != partes.end()) {
                l.Edit();
                FijarReal(l, "DTO_TOTAL_TRAN", parte->Valor.ADouble());
                FijarReal(l, "TF_DTO_TOTAL_TRAN", porcentaje);
                // The false keeps recalcular from adding to the bases: PonerEnBases does that
                // below for lines with and without a share, and true would count the shared ones
                // twice.
                if (recalcular)
                    recalcular(ArgumentosRecalculo(c, false));
                l.CheckBrowseMode();
            }
            PonerEnBases(c);
        }
    } catch (...) {
        // At this point some lines may carry a share and the bases are only partly rebuilt, so
        // everything is undone in one pass. The bare throw then passes on the first exception.
        QuitarDescuentoTotal(c, recalcular);
        throw;
    }
    l.Last();
}

void QuitarDescuentoTotal(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    l.CheckBrowseMode();
    VaciarBases(c.CdsBases);
    for (l.First(); !l.Eof(); l.Next()) {
        // Passed over before Edit, so a row without a code is neither changed nor added to the
        // bases emptied above.
        if (!ConCodigo(l))
            continue;
        l.Edit();
        // Cleared before recalcular, so that it does not start from amounts that were worked out
        // with the share in place. DTO_TRAN_ADICIONAL is not in the list: this routine does not
        // clear a line's additional discount.
        for (const char* campo :
             {"DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN", "VR_RETEFUENTE", "VR_DESCUENTO", "TF_DESCUENTO"})
            FijarReal(l, campo, 0);
        if (recalcular)
            recalcular(ArgumentosRecalculo(c, false));
        l.CheckBrowseMode();
        PonerEnBases(c);
    }
    l.Last();
}
