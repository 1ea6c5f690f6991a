/*
 * Chooses, reserves and advances the numbers of invoices and notes across the station file and the
 * store database. An invoice number is read from its counter, moved on to a free one, held by a
 * row in Consecutivo, and the counter is then set from the number used. Notes do the whole walk in
 * one call, SiguienteNumeroNota. The routines given the data module share its IBSql and IBSqlAdm
 * queries, so each use closes them before the next statement can need them.
 */
#include "till/tender/NumeracionCaja.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/core/RegistroCaja.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

namespace {

const QString kErrorConsecutivo = QStringLiteral("Error al actualizar consecutivo de factura");

// Binds the number as :Factura, so a statement passed in must use that parameter name; only the
// presence of a row counts, not its content.
bool Existe(fb::Database& db, fb::Transaction& tr, const QString& sql, const QString& numero) {
    return fb::HayFila(db, tr, sql, {{QStringLiteral("Factura"), numero}});
}

const QString kFacturaEnMovimientos =
    QStringLiteral("Select Numero_Factura FROM MovimientoM  Where Numero_Factura = :Factura");
const QString kFacturaReservada =
    QStringLiteral("Select Numero_Factura FROM Consecutivo  Where Numero_Factura = :Factura");

// The next number of a kind of note (returns, adjustment notes): its
// counter of the station plus one, or the registry's when that is ahead,
// then past every number in use; stored in both CAJA rows at once.
struct ContadorNota {
    QString prefijo;
    // Must yield the last number given in its first column, since one is added to it. That differs
    // from the invoice counter, which holds the next number.
    QString leer;
    // Binds :Consecutivo alone, while grabarTienda also binds :Caja, because the store keeps a row
    // per till.
    QString grabarEstacion;
    QString grabarTienda;
    bool conRegistro;
};

// With a station counter of 41 and a registry at 45, n starts at 42 and is raised to 46. If till 3
// already has DEV-03-00000046 saved, n becomes 47; 47 is stored everywhere and DEV-03-00000047 is
// returned. The counter thus always ends at the number handed out.
QString SiguienteNumeroNota(TDMPrincipal& dm, const TRegRutas& rutas, const ContadorNota& c, qint32 caja) {
    TParTransaccion estacion(dm.IBTranEstacion);
    TParTransaccion tienda(dm.IBTranAdmin);
    qint64 n = 0;
    {
        fb::Query& q = dm.IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(c.leer);
        q.ExecQuery();
        // Without a CAJA row nothing has been written yet, and the guard still closes the shared
        // query on this early return.
        if (q.Eof())
            return {};
        n = q.FieldAt(0).AsInt64() + 1;
    }
    if (c.conRegistro)
        n = qMax(n, qint64(LeerRegistroDevolucion()) + 1);
    while (ExisteFacturaEstacion(dm.IBTranEstacion, NumeroNotaCaja(c.prefijo, caja, n)))
        ++n;
    if (rutas.Tipo == u'C')
        while (ExisteFacturaAlmacen(dm.IBTranAdmin, NumeroNotaCaja(c.prefijo, caja, n)))
            ++n;
    // The station is committed before the store is touched. If the store update then fails, the
    // number is skipped by the next call instead of being given twice.
    fb::Ejecutar(dm.IBDtbEstacion, dm.IBTranEstacion, c.grabarEstacion, {{QStringLiteral("Consecutivo"), n}});
    dm.IBTranEstacion.CommitRetaining();
    {
        fb::Query& a = dm.IBSqlAdm;
        auto cerrar = qScopeGuard([&a] { a.Close(); });
        a.SetSQL(c.grabarTienda);
        a.ParamByName(QStringLiteral("Consecutivo")).SetInteger(n);
        a.ParamByName(QStringLiteral("Caja")).SetInteger(caja);
        a.ExecQuery();
    }
    dm.IBTranAdmin.CommitRetaining();
    // Written last, after both commits, so the registry does not run ahead of counters that failed
    // to be stored.
    if (c.conRegistro)
        GrabarRegistroDevolucion(QString::number(n));
    return NumeroNotaCaja(c.prefijo, caja, n);
}

}  // namespace

// An empty result from the station, whether from a missing row or an empty text, is what sends the
// question to the store; a station counter with any text wins without comparing the two.
QString LeerConsecutivoFactura(TDMPrincipal& dm, qint32 almacen) {
    TParTransaccion estacion(dm.IBTranEstacion);
    TParTransaccion tienda(dm.IBTranAdmin);
    QString numero;
    {
        fb::Query& q = dm.IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("Select Consecutivo_factura From Caja"));
        q.ExecQuery();
        if (!q.Eof())
            numero = q.FieldAt(0).AsString();
    }
    if (numero.isEmpty()) {
        fb::Query& a = dm.IBSqlAdm;
        auto cerrar = qScopeGuard([&a] { a.Close(); });
        a.SetSQL(QStringLiteral(" Select Consecutivo_Factura From Almacen Where Codigo = :Almacen"));
        a.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
        a.ExecQuery();
        if (!a.Eof())
            numero = a.FieldAt(0).AsString();
    }
    return numero;
}

bool ExisteFacturaEstacion(fb::Transaction& estacion, const QString& numero) {
    TParTransaccion par(estacion);
    return Existe(estacion.DB(), estacion, kFacturaEnMovimientos, numero);
}

bool ExisteFacturaAlmacen(fb::Transaction& tienda, const QString& numero) {
    TParTransaccion par(tienda);
    // Reservations are looked up only when no invoice has the number; either one is enough to make
    // it taken.
    return Existe(tienda.DB(), tienda, kFacturaEnMovimientos, numero) ||
           Existe(tienda.DB(), tienda, kFacturaReservada, numero);
}

QString NumeroFacturaLibre(TDMPrincipal& dm, const TRegRutas& rutas, const QString& numero) {
    TParTransaccion estacion(dm.IBTranEstacion);
    TParTransaccion tienda(dm.IBTranAdmin);
    return NumeroFacturaLibre({dm.IBDtbEstacion, dm.IBTranEstacion, dm.IBDtbAdmin, dm.IBTranAdmin}, rutas, numero);
}

// Returns numero itself when it is free. The answer holds only for the moment of the look: another
// till can still take the number until ReservarConsecutivo has inserted it, so a refusal there
// means searching again.
QString NumeroFacturaLibre(const TBasesDocumento& b, const TRegRutas& rutas, const QString& numero) {
    QString libre = numero;
    while (Existe(b.Estacion, b.TrEstacion, kFacturaEnMovimientos, libre))
        libre = IncrementarCodigo(libre);
    // An offline till's store is its transfer file: nothing to ask there.
    if (rutas.Tipo == u'C')
        while (Existe(b.Tienda, b.TrTienda, kFacturaEnMovimientos, libre) ||
               Existe(b.Tienda, b.TrTienda, kFacturaReservada, libre))
            libre = IncrementarCodigo(libre);
    return libre;
}

bool ReservarConsecutivo(fb::Database& tienda, fb::Transaction& tr, qint32 caja, const QString& numero, qint32 cajero,
                         qint32 turno) {
    fb::Query a(tienda, tr,
                QStringLiteral(" Insert into Consecutivo (Numero_Factura,caja,usuario,turno)  Values "
                               "(:Numero_Factura,:caja,:usuario,:turno) "));
    a.ParamByName(QStringLiteral("Numero_Factura")).SetString(numero);
    a.ParamByName(QStringLiteral("caja")).SetInteger(caja);
    a.ParamByName(QStringLiteral("usuario")).SetInteger(cajero);
    a.ParamByName(QStringLiteral("turno")).SetInteger(turno);
    // The key decides between two tills at once: no look first, the insert
    // itself. A reservation another till has not committed yet is refused
    // too (at once, or when its transaction ends, by the wait of tr).
    try {
        a.ExecQuery();
    } catch (const fb::Error& e) {
        // Both cases mean that another reservation has the number, so they become a plain false;
        // any other database error goes on to the caller.
        if (fb::EsDuplicado(e) || fb::EsBloqueo(e))
            return false;
        throw;
    }
    return true;
}

bool ReservarConsecutivo(TDMPrincipal& dm, qint32 caja, const QString& numero, qint32 cajero, qint32 turno) {
    TParTransaccion tienda(dm.IBTranAdmin);
    if (!ReservarConsecutivo(dm.IBDtbAdmin, dm.IBTranAdmin, caja, numero, cajero, turno))
        return false;
    // Committing here lets other tills see the reservation at once; retaining keeps the
    // transaction active for a caller that had opened it.
    dm.IBTranAdmin.CommitRetaining();
    return true;
}

void RegistrarConsecutivo(TDMPrincipal& dm, qint32 caja, const QString& numero, qint32 cajero, qint32 turno) {
    ReservarConsecutivo(dm, caja, numero, cajero, turno);
}

// Any numbering kind other than 'C' or 'A' changes nothing. No commit is made here, so the counter
// and the reservation are kept or undone together with whatever else runs in these transactions.
void AvanzarConsecutivoFactura(const TBasesDocumento& b, QChar tipoNumeracion, const TRegRutas& rutas,
                               const QString& numero, qint32 turno, qint32 cajero) {
    if (numero.isEmpty())
        return;
    // Derived from the number really used, not from the stored counter, so numbers passed over
    // while looking for a free one are passed over by the counter too.
    const QString siguiente = IncrementarCodigo(numero);
    const qint32 caja = rutas.Caja.toInt();
    if (tipoNumeracion == u'C') {
        {
            // No Where is needed: the station's Caja is treated as this till's single row, whereas
            // the store's is picked by Codigo.
            fb::Query q(b.Estacion, b.TrEstacion,
                        QStringLiteral(" Update Caja Set Consecutivo_Factura = :Consecutivo"));
            q.ParamByName(QStringLiteral("Consecutivo")).SetString(siguiente);
            q.ExecQuery();
        }
        {
            fb::Query a(b.Tienda, b.TrTienda,
                        QStringLiteral(" Update Caja Set Consecutivo_Factura = :Consecutivo Where Codigo = :Caja"));
            a.ParamByName(QStringLiteral("Consecutivo")).SetString(siguiente);
            a.ParamByName(QStringLiteral("Caja")).SetInteger(caja);
            a.ExecQuery();
        }
        // An offline till makes no reservation; its number goes to the registry in
        // ActualizarConsecutivoFactura. The result is ignored because the number may already have
        // been reserved before the save.
        if (rutas.Tipo == u'C')
            ReservarConsecutivo(b.Tienda, b.TrTienda, caja, numero, cajero, turno);
    } else if (tipoNumeracion == u'A') {
        fb::Query a(b.Tienda, b.TrTienda,
                    QStringLiteral(" Update Almacen Set Consecutivo_Factura = :Consecutivo Where Codigo = :Almacen "));
        a.ParamByName(QStringLiteral("Consecutivo")).SetString(siguiente);
        a.ParamByName(QStringLiteral("Almacen")).SetInteger(rutas.Almacen.toInt());
        a.ExecQuery();
        a.Close();
        ReservarConsecutivo(b.Tienda, b.TrTienda, caja, numero, cajero, turno);
    }
}

QString ActualizarConsecutivoFactura(TDMPrincipal& dm, QChar tipoNumeracion, const TRegRutas& rutas,
                                     const QString& numero, qint32 turno, qint32 cajero) {
    // These record which transactions were started by this call. Only those are ended below; one
    // that the caller had active stays active after its retaining commit.
    bool estacion = false, tienda = false;
    try {
        IniciarTransaccion(dm.IBTranEstacion, estacion);
        IniciarTransaccion(dm.IBTranAdmin, tienda);
        AvanzarConsecutivoFactura({dm.IBDtbEstacion, dm.IBTranEstacion, dm.IBDtbAdmin, dm.IBTranAdmin}, tipoNumeracion,
                                  rutas, numero, turno, cajero);
        dm.IBTranEstacion.CommitRetaining();
        dm.IBTranAdmin.CommitRetaining();
        // Reached only once both commits went through, so the registry is not given a number whose
        // counter update failed.
        if (!numero.isEmpty() && tipoNumeracion == u'C' && rutas.Tipo == u'L')
            // The last number used, which the station's counter is raised
            // past when the station file is lost.
            GrabarRegistroConsecutivo(numero);
        if (estacion)
            dm.IBTranEstacion.Commit();
        if (tienda)
            dm.IBTranAdmin.Commit();
        return {};
    } catch (const plataforma::Error&) {
        // Each rollback has its own try, so a failure in the station does not keep the store's
        // from being attempted. The InTransaction test skips one that its final Commit has already
        // ended.
        for (auto [iniciada, tr] : {std::pair{estacion, &dm.IBTranEstacion}, std::pair{tienda, &dm.IBTranAdmin}}) {
            try {
                if (iniciada && tr->InTransaction())
                    tr->Rollback();
            } catch (const fb::Error&) {
                // A lost connection has nothing left to roll back.
            }
        }
        return kErrorConsecutivo;
    }
}

// "DEV-", till 3 and n 42 give DEV-03-00000042. The widths are minimums, so till 123 keeps its
// three digits. The lookups compare this text for equality, so a change of padding would hide the
// numbers already saved.
QString NumeroNotaCaja(const QString& prefijo, qint32 caja, qint64 n) {
    return prefijo + QStringLiteral("%1").arg(caja, 2, 10, QChar(u'0')) + u'-' +
           QStringLiteral("%1").arg(n, 8, 10, QChar(u'0'));
}

QString SiguienteNumeroDevolucion(TDMPrincipal& dm, const TRegRutas& rutas, qint32 caja) {
    return SiguienteNumeroNota(
        dm, rutas,
        {QStringLiteral("DEV-"), QStringLiteral(" Select Consecutivo_Devolucion from caja "),
         QStringLiteral(" Update Caja Set Consecutivo_Devolucion = :Consecutivo "),
         QStringLiteral(" Update Caja Set Consecutivo_Devolucion = :Consecutivo  Where Codigo = :Caja "), true},
        caja);
}

// With no registry copy, the starting point comes from the station's counter alone, and the
// lookups are what move it past numbers in use.
QString SiguienteNumeroNotaAjuste(TDMPrincipal& dm, const TRegRutas& rutas, qint32 caja) {
    return SiguienteNumeroNota(
        dm, rutas,
        {QStringLiteral("NAE-"), QStringLiteral("SELECT CONSECUTIVO_NOTA_AJUSTE\nFROM CAJA"),
         QStringLiteral("UPDATE CAJA SET CONSECUTIVO_NOTA_AJUSTE = :CONSECUTIVO"),
         QStringLiteral("UPDATE CAJA SET CONSECUTIVO_NOTA_AJUSTE = :CONSECUTIVO\nWHERE CODIGO =:CAJA"), false},
        caja);
}

void ReconciliarConsecutivos(TDMPrincipal& dm) {
    TParTransaccion estacion(dm.IBTranEstacion);
    fb::Query& q = dm.IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select Consecutivo_Factura,Numero_Documento from caja"));
    q.ExecQuery();
    if (q.Eof())
        return;
    QVariant factura = q.FieldAt(0).AsVariant();
    QVariant documento = q.FieldAt(1).AsVariant();
    // The query is reused for the update, so the values are copied out and the cursor closed
    // first; the guard covers the early return and errors.
    q.Close();
    const QString consecutivo = LeerRegistroConsecutivo();
    const QString recibo = LeerRegistroRecibo();
    // The registry holds the last number saved, the counter the next one: a
    // counter at or below it would hand that number out again.
    if (!consecutivo.isEmpty() && CompararCodigos(factura.toString(), consecutivo) <= 0)
        factura = IncrementarCodigo(consecutivo);
    // Unlike the invoice counter, this one is raised to the registry's value itself, not one past
    // it, so equality needs no change. An empty Numero_Documento is left empty.
    if (!recibo.isEmpty() && !documento.toString().isEmpty() && CompararCodigos(documento.toString(), recibo) < 0)
        documento = recibo;
    q.SetSQL(QStringLiteral("Update Caja Set Consecutivo_Factura = :Consecutivo,Numero_Documento = :Documento"));
    q.ParamByName(QStringLiteral("Consecutivo")) = factura;
    q.ParamByName(QStringLiteral("Documento")) = documento;
    q.ExecQuery();
    q.Close();
    // A full commit, so the station transaction is over afterwards even when the caller had it
    // active.
    dm.IBTranEstacion.Commit();
}
