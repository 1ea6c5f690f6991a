/*
 * Records money put into the till during a shift, by payment means. PrepararDesdeVenta takes the
 * shift's identity from the sale header, Crear fills the in-memory set with the means, the amounts
 * are typed into it, and GrabarIngreso writes header and detail to the station file. UsuarioAbono
 * is not filled by those steps, so the caller must set it before saving.
 */
#include "till/shift/AbonoParcial.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/shift/RetiroParcial.h"

using namespace datos;

QString ConfirmacionIngreso(const Moneda& total) {
    return QStringLiteral("¿Confirma el ingreso de $") + FormatearImporte(total) + QStringLiteral(" pesos?");
}

TAbonoParcial::TAbonoParcial() { DefinirCdsValoresCaja(CdsAbonoParcial, QStringLiteral("CdsAbonoParcial")); }

void TAbonoParcial::PrepararDesdeVenta(const TDataSet& maestro) {
    Almacen = CadenaAEntero(RegRutas.Almacen);
    Caja = maestro.FieldByName(QStringLiteral("CAJA")).AsInteger();
    Turno = maestro.FieldByName(QStringLiteral("TURNO")).AsInteger();
    Cajero = maestro.FieldByName(QStringLiteral("USUARIO")).AsInteger();
    FechaVenta = maestro.FieldByName(QStringLiteral("FECHA")).AsDate();
}

void TAbonoParcial::Crear() {
    // Uses the inputs as they stand, so PrepararDesdeVenta or an equivalent assignment must come
    // first.
    UltimaModalidad = LlenarValoresCaja(CdsAbonoParcial, {1, 5}, Almacen, Turno, Caja, Cajero, FechaVenta);
}

// Read from the set's aggregate, so an amount still being edited has to be posted first to be
// counted.
Moneda TAbonoParcial::Total() const {
    return Moneda::DesdeDouble(CdsAbonoParcial.AggregateByName(QStringLiteral("TOTAL_VALOR")).AsFloat());
}

QDateTime TAbonoParcial::GrabarIngreso() {
    TClientDataSet& ds = CdsAbonoParcial;
    // Posts the amount still under the cursor; otherwise it could be missing from the total.
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
    // Taken once: the same FECHA_HORA goes into the key of the header and of its rows and ties
    // them together.
    const QDateTime momento = plataforma::Ahora();
    const Moneda total = Total();
    TDMPrincipal& dm = *DMPrincipal;
    fb::Database& db = dm.IBDtbEstacion;
    fb::Transaction& tr = dm.IBTranEstacion;
    TParTransaccion par(tr);
    {
        // The header never stays without its rows.
        TPuntoGuardado punto(db, tr, "GRABAR_INGRESO");
        fb::Query m(db, tr,
                    QStringLiteral("INSERT INTO ABONO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, "
                                   "USUARIO_ABONO, VALOR) VALUES (:ALMACEN, :CAJA, :TURNO, :FECHA_HORA, :USUARIO, "
                                   ":USUARIO_ABONO, :VALOR)"));
        AsignarClaveValoresCaja(m, Almacen, Caja, Turno, momento);
        m.ParamByName(QStringLiteral("USUARIO")).SetInteger(Cajero);
        m.ParamByName(QStringLiteral("USUARIO_ABONO")).SetInteger(UsuarioAbono);
        m.ParamByName(QStringLiteral("VALOR")).SetMoneda(total);
        m.ExecQuery();
        m.Close();
        fb::Query d(db, tr,
                    QStringLiteral("INSERT INTO ABONO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, "
                                   "VALOR) VALUES (:ALMACEN, :CAJA, :TURNO, :FECHA_HORA, :MODALIDAD_PAGO, :VALOR)"));
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const Moneda valor = ds.FieldByName(QStringLiteral("VALOR")).AsCurrency();
            // Means left at zero get no row: cash 50000 and vouchers 0 store one detail row.
            if (valor <= Moneda())
                continue;
            AsignarClaveValoresCaja(d, Almacen, Caja, Turno, momento);
            d.ParamByName(QStringLiteral("MODALIDAD_PAGO"))
                .SetInteger(ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger());
            d.ParamByName(QStringLiteral("VALOR")).SetMoneda(valor);
            d.ExecQuery();
            d.Close();
        }
        // Reached only when the header and the rows have gone in; an exception leaves the block
        // before the savepoint is released.
        punto.Liberar();
    }
    par.Confirmar();
    return momento;
}
