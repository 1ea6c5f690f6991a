/*
 * Holds the decisions and data changes behind several dialogs of the sale: authorisation texts,
 * numeric checks, packages, serial numbers and the reference document. Checking and writing are
 * separate steps. CalcularEmpaque and ValidarSerial only judge the input, and AplicarEmpaque and
 * AgregarSerial write without judging it again, so the caller has to look at the first result
 * before making the second call. ArgumentosRecalculo gathers what a line recomputation needs from
 * the open sale, and the discount routines use it as well as the package step.
 */
#include "till/capture/DialogosLinea.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/Redondeo.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

#include <cmath>

using datos::TDataSet;

namespace {

// Only a capital "S" counts as yes, with blanks around it ignored; an empty field reads as no.
bool EsSi(const TDataSet& ds, const char* campo) { return datos::Texto(ds, campo).trimmed() == u"S"; }

}  // namespace

// Types "F" and "T" count alike; ArgumentosRecalculo passes the answer on to the line
// recomputation.
bool EsClienteFrecuente(const TDataSet& maestro) {
    const QString tipo = datos::Texto(maestro, "TIPO_CLIENTE").trimmed();
    return tipo == u"F" || tipo == u"T";
}

// ---- Administrator authorisation ----------------------------------------------

QStringList LineasAutorizacion(QChar modo) {
    const QString digite = QStringLiteral("Digite el usuario y contraseña del Administrador");
    // The empty first string keeps the texts of "C", "M" and "U" at three entries like "D", while
    // "R" has only two. An unknown mode gives an empty list, so a caller must not index it
    // blindly.
    switch (modo.unicode()) {
    case u'C': return {QString(), digite, QStringLiteral("para autorizar el cierre del turno.")};
    case u'D':
        return {QStringLiteral("El valor a devolver es mayor que el tope permitido."), digite,
                QStringLiteral("para autorizar la devolución.")};
    case u'M': return {QString(), digite, QStringLiteral("para modificar valores y cantidades.")};
    case u'R': return {digite, QStringLiteral("para autorizar valores de vueltas superior al tope permitido.")};
    case u'U': return {QString(), digite, QStringLiteral("para acceder a los Utilitarios de facturación electrónica.")};
    default: return {};
    }
}

// ---- Numeric fields ---------------------------------------------------------------

QString ValidarCampoPrompt(bool vacio, double valor, TCampoPrompt campo) {
    // Tested first because valor says nothing when the field is empty. A value of 0 passes both
    // checks.
    if (vacio)
        return QStringLiteral("En campo solo permite valores numericos");
    if (valor < 0)
        return campo == TCampoPrompt::Cantidad ? QStringLiteral("La cantidad no puede ser negativa")
                                               : QStringLiteral("La valor no puede ser negativo");
    return {};
}

// ---- Units by package ---------------------------------------------------------

TCalculoEmpaque CalcularEmpaque(std::optional<double> unidades, double porEmpaque) {
    TCalculoEmpaque r;
    if (!unidades) {
        r.Mensaje = QStringLiteral("Debe digitar la cantidad");
        r.Tipo = mtWarning;
        return r;
    }
    // Both amounts are rounded before they are compared, so that the tests for zero, equal and
    // lower are not decided by binary noise.
    const double u = RedondearA(-6, *unidades);
    const double p = RedondearA(-6, porEmpaque);
    // Tested on the rounded amount, so a package of 0.0000001 also counts as undefined and the
    // division below never has a zero divisor.
    if (p == 0) {
        r.Estado = TEstadoEmpaque::SinEmpaque;
        r.Mensaje = QStringLiteral("No ha definido la cantidad por unidad de empaque");
        r.Tipo = mtError;
        return r;
    }
    if (u == p) {
        r.Estado = TEstadoEmpaque::Aceptada;
        r.Cantidad = 1;
        r.Unidades = p;
        return r;
    }
    r.Tipo = mtInformation;
    if (u < p) {
        r.Estado = TEstadoEmpaque::Inferior;
        r.Mensaje =
            QStringLiteral("La cantidad digitada es inferior a la de la unidad de empaque. La cantidad debe ser: ") +
            FloatToStr(p);
        return r;
    }
    // The quotient is rounded before it is cut: 0.3 / 0.1 is 2.9999999999999996 in binary and
    // would otherwise give 2 packages instead of 3.
    const double n = std::trunc(RedondearA(-6, u / p));
    // Both amounts have six decimals: so has what is left over, and the
    // noise of the binary product must not read as units left.
    const double resto = RedondearA(-6, u - p * n);
    // With 30 units in packages of 12, n is 2 and 6 are left over, so the message offers 24 or 36.
    if (resto > 0) {
        r.Estado = TEstadoEmpaque::NoCorresponde;
        r.Mensaje =
            QStringLiteral(
                "La cantidad digitada no corresponde a la de las unidades de empaque. La cantidad puede ser: ") +
            FloatToStr(RedondearA(-6, p * n)) + QStringLiteral(" ó : ") + FloatToStr(RedondearA(-6, p * (n + 1)));
        return r;
    }
    // 24 units in packages of 12 end here with Cantidad 2 and Unidades 24. Tipo goes back to 0
    // because mtInformation was set above for the refusals.
    r.Estado = TEstadoEmpaque::Aceptada;
    r.Cantidad = n;
    r.Unidades = RedondearA(-6, p * n);
    r.Tipo = 0;
    return r;
}

// The flags come from the current row of CdsDetalle, so the cursor must be on the line to
// recompute and the arguments must be built anew for each line, as the discount loops do. Bases,
// Kit and Lineas point into the capture itself: the result must not outlive it. AcumularBases
// tells the recomputation whether to add the line to the VAT bases; callers that add it themselves
// pass false.
TRecalculoLinea ArgumentosRecalculo(TCapturaVenta& c, bool acumularBases) {
    TRecalculoLinea a;
    a.ClienteFrecuente = EsClienteFrecuente(c.CdsMaestro);
    a.ConsumoIncluido = EsSi(c.CdsDetalle, "CONSUMO_INCLUIDO");
    a.IvaIncluido = EsSi(c.CdsDetalle, "IVA_INCLUIDO");
    a.Bases = &c.CdsBases;
    a.Kit = &c.CdsKit;
    a.Lineas = &c.CdsDetalle;
    a.Fecha = plataforma::Hoy();
    a.DescuentoCliente = c.CdsMaestro.FieldByName(QStringLiteral("DESCUENTO_CLIENTE")).AsFloat();
    a.ClaseDescuentoCliente = datos::Texto(c.CdsMaestro, "CLASE_DESC_CLIENTE");
    a.Cliente = datos::Texto(c.CdsMaestro, "CLIENTE");
    a.EquivalenciaVoviri = DatosVenta.EquivalenciaVoviri;
    a.AcumularBases = acumularBases;
    return a;
}

TRecalculoLinea ArgumentosEmpaque(TCapturaVenta& c) { return ArgumentosRecalculo(c, false); }

// Estado is not looked at, so call this only with an accepted result. CANTIDAD receives the
// packages and CANTIDADVEN_EMPAQUE the units. Total and weight are set before recalcular runs, so
// it finds them in step with the new quantity.
void AplicarEmpaque(TCapturaVenta& c, const TCalculoEmpaque& calculo, const TRecalcularLinea& recalcular) {
    TDataSet& l = c.CdsDetalle;
    datos::Editar(l);
    l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(calculo.Cantidad);
    l.FieldByName(QStringLiteral("CANTIDADVEN_EMPAQUE")).SetAsFloat(calculo.Unidades);
    // Read back from the field, so the total and the weight use the quantity as the field holds
    // it.
    const double cantidad = l.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
    // The unit price multiplies packages, not units: 2 packages at 5000 make 10000, whatever
    // number of units they hold. The result goes to cents first and then through class 'V'.
    const double total = RedondearA(-2, l.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat() * cantidad);
    l.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(RedondearValor(u'V', total));
    l.FieldByName(QStringLiteral("PESO_PRODUCTO"))
        .SetAsFloat(cantidad * l.FieldByName(QStringLiteral("PESO")).AsFloat());
    if (recalcular)
        recalcular(ArgumentosEmpaque(c));
}

// ---- Serial numbers -----------------------------------------------------------

QString ValidarSerial(datos::TClientDataSet& seriales, const QString& serial) {
    {
        // The inner block closes the query and ends par before the sale's own serials are
        // searched. Both searches are needed, since a serial may be in the SERIALES table or only
        // in this sale's data set.
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT COUNT(*) EXISTE FROM SERIALES WHERE SER_SERIAL=:SERIAL"));
        q.ParamByName(QStringLiteral("SERIAL")).SetString(serial);
        q.ExecQuery();
        // COUNT(*) returns one row even when nothing matches, so no Eof test is needed.
        if (q.FieldByName(QStringLiteral("EXISTE")).AsInteger() > 0)
            return kSerialAsignado;
    }
    // A clone: the caller's current row of the sale's serials stays put.
    datos::TClientDataSet copia;
    copia.CloneCursor(seriales);
    if (copia.Locate(QStringLiteral("SERIAL"), {serial}))
        return kSerialEnFactura;
    return {};
}

// Checks nothing itself, so ValidarSerial has to come first. The new row of seriales is posted
// here, but the line is not. On repeated calls the line's SERIAL holds just the latest serial,
// while seriales gains a row each time.
void AgregarSerial(datos::TClientDataSet& seriales, TDataSet& linea, const QString& serial) {
    datos::Editar(linea);
    linea.FieldByName(QStringLiteral("SERIAL")).SetAsString(serial);
    seriales.Append();
    // The code is copied apart from the loop below because its field has another name in the line;
    // SUBCODIGO and CONSECUTIVO are called the same in both sets.
    seriales.FieldByName(QStringLiteral("CODIGO"))
        .SetAsInteger(linea.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger());
    for (const char* campo : {"SUBCODIGO", "CONSECUTIVO"})
        seriales.FieldByName(QString::fromLatin1(campo))
            .SetAsInteger(linea.FieldByName(QString::fromLatin1(campo)).AsInteger());
    seriales.FieldByName(QStringLiteral("SERIAL")).SetAsString(serial);
    seriales.Post();
}

// ---- Reference document -------------------------------------------------------

bool AsignarDocumentoReferencia(TDataSet& maestro, const QString& prefijo, const QString& numero, const QDate& fecha) {
    const QString p = prefijo.trimmed();
    const QString n = numero.trimmed();
    // Checked before Editar, so a refusal leaves maestro untouched. Both parts are required: "FE"
    // and "123" are stored as "FE123", and either one alone is refused.
    if (p.isEmpty() || n.isEmpty())
        return false;
    datos::Editar(maestro);
    maestro.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).SetAsString(p + n);
    maestro.FieldByName(QStringLiteral("REFERENCE_DATE")).SetAsDate(fecha);
    maestro.Post();
    return true;
}
