/*
 * Carries out the database work of a till login, mostly through the shared queries IBSqlAdm
 * (store) and IBSql (station file). A shift search fills the global DatosTurno, and
 * TurnoSinSuspender and RegistrarTurno then take its Codigo as part of the log key, so a shift
 * must be chosen before either is called. RegRutas.Tipo decides how far the store takes part in
 * the shift log, the password count and the numbering. The rules in CalcularResolucion and
 * AvisoReloj take their values as arguments, and a companion routine does the reading.
 */
#include "till/login/IngresoCaja.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/ArticulosGuardados.h"

#include <QFile>
#include <QScopeGuard>

#include <type_traits>
#include <utility>

QString MensajeErrorIngreso(const plataforma::Error& error) {
    // The cast gives null for an error that is not the engine's; its own message is then returned
    // without a heading.
    const auto* motor = dynamic_cast<const fb::Error*>(&error);
    if (!motor || motor->Codigos().empty())
        return error.Mensaje();
    return (fb::EsSinPermiso(*motor) ? kSinPermisosIngreso : kErrorBaseIngreso) + QStringLiteral("\r\nDetalle: ") +
           error.Mensaje();
}

namespace {

// Starts with a space so that it can follow a statement directly. The INSERT in RegistrarTurno
// uses the same five parameter names, so AsignarClaveTurno can bind the key in both.
const QString kClaveBitacora = QStringLiteral(
    " WHERE  ALMACEN = :ALMACEN AND FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = :TURNO");

// Drops the date, so times stored with different days can be compared: 14:30:15 gives 14 * 3600 +
// 30 * 60 + 15 = 52215.
int SegundosDelDia(const QDateTime& t) {
    const QTime h = t.time();
    return h.hour() * 3600 + h.minute() * 60 + h.second();
}

int SegundosAhora() { return SegundosDelDia(plataforma::Ahora()); }

// A query that feeds this must select CODIGO, NOMBRE and HORA_FINAL. Reanudado is cleared because
// the flag of an earlier choice would otherwise stay with the new shift.
void LlenarTurno(const fb::Query& q) {
    DatosTurno.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    DatosTurno.Nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
    DatosTurno.HoraFinal = q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime();
    DatosTurno.Reanudado = false;
}

// Both ends are excluded. A shift from 08:00 to 16:00 (28800 to 57600) is found at 08:00:01 but
// not at 08:00:00; one from 22:00 to 06:00 (79200 to 21600) fails at 23:00 (82800), since 21600 is
// not greater.
bool EnCurso(const fb::Query& q) {
    const int ahora = SegundosAhora();
    return SegundosDelDia(q.FieldByName(QStringLiteral("HORA_INICIAL")).AsDateTime()) < ahora &&
           SegundosDelDia(q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime()) > ahora;
}

// Runs a key statement of the shift log on q, committed retaining at once.
void EjecutarBitacora(fb::Query& q, fb::Transaction& tr, const QString& sql, qint32 usuario,
                      const std::function<void(fb::Query&)>& valores = {}) {
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(sql);
    AsignarClaveTurno(q, usuario, DatosTurno.Codigo);
    if (valores)
        valores(q);
    q.ExecQuery();
    // CommitRetaining makes the row permanent but keeps the transaction active, so RegistrarTurno
    // can go on within its pair. A later failure on the store does not take back what the station
    // file already holds.
    tr.CommitRetaining();
}

}  // namespace

// ---- The user typed --------------------------------------------------------

TUsuarioIngreso BuscarUsuarioIngreso(const QString& usuario) {
    TUsuarioIngreso u;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    // Declared after par, so it is destroyed first: the shared query is closed before the
    // transaction pair goes, also on an early return or an exception. The other routines here
    // depend on the same order.
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("Select Codigo,Usuario,Cargo,Extra_Turno,Monto_Inicial_Turno, Cambiar_Monto From Usuario "
                       "Where Usuario = :Usuario"));
    q.ParamByName(QStringLiteral("Usuario")).SetString(usuario);
    q.ExecQuery();
    if (q.Eof())
        return u;
    u.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    u.Cargo = q.FieldByName(QStringLiteral("CARGO")).AsString();
    u.ExtraTurno = q.FieldByName(QStringLiteral("EXTRA_TURNO")).AsString() == u'S';
    u.CambiarMonto = q.FieldByName(QStringLiteral("CAMBIAR_MONTO")).AsString() == u'S';
    u.MontoInicial = q.FieldByName(QStringLiteral("MONTO_INICIAL_TURNO")).AsDouble();
    return u;
}

void LeerEmpresa(QString& empresa, QString& nit) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT DESCRIPCION, IDENTIFICACION, VERIFICACION FROM ALMACEN"));
    q.ExecQuery();
    empresa.clear();
    nit.clear();
    if (q.Eof())
        return;
    empresa = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
    nit = q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString();
    const QString verificacion = q.FieldByName(QStringLiteral("VERIFICACION")).AsString();
    if (!verificacion.trimmed().isEmpty())
        nit += QStringLiteral(" - ") + verificacion;
}

// ---- The invoice resolution ------------------------------------------------

TResolucion CalcularResolucion(const TValoresResolucion& caja, const TValoresResolucion& almacen, const QDate& hoy) {
    TResolucion r;
    // The till's row wins even when both say 'S', and the chosen row is used whole: an empty field
    // in it is not filled from the other one.
    const TValoresResolucion* v = caja.ConsecutivoXPartes == u'S'      ? &caja
                                  : almacen.ConsecutivoXPartes == u'S' ? &almacen
                                                                       : nullptr;
    if (!v)
        return r;
    r.Resolucion = v->ResolucionFactura;
    r.Visible = !v->ResolucionFactura.trimmed().isEmpty();
    const QString actual = v->ConsecutivoFactura.trimmed();
    const QString final = v->ConsecutivoFacturaF.trimmed();
    if (!actual.isEmpty() && !final.isEmpty()) {
        r.Consecutivo1 = actual;
        r.Consecutivo2 = final;
        bool bienActual = false, bienFinal = false;
        const qint64 nActual = actual.toLongLong(&bienActual);
        const qint64 nFinal = final.toLongLong(&bienFinal);
        if (bienActual && bienFinal && nFinal > 0) {
            // With 950 of 1000 the count left is 50 and the share used is 950 * 10000 / 1000 =
            // 9500, so 10000 - 9500 = 500 turns it red; 949 gives 510 and does not.
            r.Consecutivo3 = QString::number(nFinal - nActual);
            // In hundredths of a per cent, so 95 % of 1000 is exactly the limit.
            r.ConsecutivosEnRojo = 10000 - nActual * 10000 / nFinal <= 500;
        }
    }
    const QDateTime vence = v->FechaVenceFactura;
    if (vence.isValid() && vence.date().year() != 1899) {
        static const char16_t* const kMeses[] = {u"Enero",      u"Febrero", u"Marzo",     u"Abril",
                                                 u"Mayo",       u"Junio",   u"Julio",     u"Agosto",
                                                 u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"};
        const QDate d = vence.date();
        r.Dia = QString::number(d.day());
        r.Mes = QString::fromUtf16(kMeses[d.month() - 1]);
        r.Ano = QString::number(d.year());
        // Negative once the date has passed, which is red too: on 10 March an expiry of 15 March
        // gives 5 and red, 16 March gives 6 and not, 8 March gives -2 and red.
        const qint64 dias = hoy.daysTo(d);
        r.Dias = QString::number(dias);
        r.DiasEnRojo = dias <= 5;
    }
    return r;
}

TResolucion LeerResolucion() {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    const QString columnas = QStringLiteral(
        "SELECT CONSECUTIVOXPARTES, CONSECUTIVO_FACTURA, CONSECUTIVO_FACTURAF, RESOLUCION_FACTURA, "
        "FECHA_VENCE_FACTURA");
    // No row leaves v at its empty defaults, so CalcularResolucion passes over that source. The
    // caller closes q between the two reads because both use the same shared query.
    const auto leer = [&q](TValoresResolucion& v) {
        q.ExecQuery();
        if (q.Eof())
            return;
        v.ConsecutivoXPartes = q.FieldByName(QStringLiteral("CONSECUTIVOXPARTES")).AsString();
        v.ConsecutivoFactura = q.FieldByName(QStringLiteral("CONSECUTIVO_FACTURA")).AsString();
        v.ConsecutivoFacturaF = q.FieldByName(QStringLiteral("CONSECUTIVO_FACTURAF")).AsString();
        v.ResolucionFactura = q.FieldByName(QStringLiteral("RESOLUCION_FACTURA")).AsString();
        v.FechaVenceFactura = q.FieldByName(QStringLiteral("FECHA_VENCE_FACTURA")).AsDateTime();
    };
    TValoresResolucion caja, almacen;
    q.SetSQL(columnas + QStringLiteral(" FROM CAJA WHERE CODIGO =:CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(RegRutas.Caja.toInt());
    leer(caja);
    q.Close();
    q.SetSQL(columnas + QStringLiteral(" FROM ALMACEN"));
    leer(almacen);
    return CalcularResolucion(caja, almacen, plataforma::Hoy());
}

// ---- The stock-date check ------------------------------------------------------

bool FechaAnteriorAlInventario() {
    if (RegRutas.Tipo != u'C')
        return false;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT CONTROL_EXISTENCIA FROM ALMACEN WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(RegRutas.Almacen.toInt());
    q.ExecQuery();
    if (q.Eof() || q.FieldAt(0).AsString() != u'S')
        return false;
    q.Close();
    q.SetSQL(QStringLiteral(
        "SELECT MAX(FECHA) FECHA FROM TRANSACCIONES_INVENTARIO WHERE CLASE =:CLASE AND CONTABILIZADO =:CONTABILIZADO"));
    q.ParamByName(QStringLiteral("CLASE")).SetString(QStringLiteral("S"));
    q.ParamByName(QStringLiteral("CONTABILIZADO")).SetString(QString());
    q.ExecQuery();
    const QDateTime ultima = q.Eof() ? QDateTime() : q.FieldAt(0).AsDateTime();
    // Only days are compared. With a last exit on 12 March at 15:00, a start on 12 March is let
    // through whatever the hour, and one on 11 March is stopped.
    return ultima.isValid() && plataforma::Hoy() < ultima.date();
}

// ---- Wrong passwords -----------------------------------------------------------

namespace {

// Runs trabajo in a transaction of its own on the store, committed.
template <typename F>
auto EnTienda(F trabajo) {
    // Separate from IBTranAdmin, so committing the count does not also commit the work of a login
    // step running there. Read committed lets it see counts that other tills have already
    // committed.
    fb::Transaction tr(DMPrincipal->IBDtbAdmin, fb::Transaction::Modo::LecturaConfirmada,
                       fb::Transaction::kEsperaPredeterminada);
    tr.StartTransaction();
    // A void result cannot be held in a variable, hence the two branches. In both the commit comes
    // after trabajo, so an exception from it leaves without committing.
    if constexpr (std::is_void_v<decltype(trabajo(tr))>) {
        trabajo(tr);
        tr.Commit();
    } else {
        auto r = trabajo(tr);
        tr.Commit();
        return r;
    }
}

}  // namespace

int MinutosBloqueoIngreso(qint32 usuario, const QDateTime& ahora) {
    if (RegRutas.Tipo != u'C')
        return 0;
    // The inner call has the transaction as its first argument, so it picks the overload of
    // common/IntentosIngreso.h rather than calling itself; the two routines below work the same
    // way.
    return EnTienda([&](fb::Transaction& tr) { return MinutosBloqueoIngreso(tr, usuario, ahora); });
}

void RegistrarIngresoFallido(qint32 usuario, const QDateTime& ahora) {
    if (RegRutas.Tipo != u'C')
        return;
    EnTienda([&](fb::Transaction& tr) { RegistrarIngresoFallido(tr, usuario, ahora); });
}

void RegistrarIngresoCorrecto(qint32 usuario) {
    if (RegRutas.Tipo != u'C')
        return;
    EnTienda([&](fb::Transaction& tr) { RegistrarIngresoCorrecto(tr, usuario); });
}

// ---- The clock check -----------------------------------------------------------

QString AvisoReloj(const QDateTime& ahora, const QDateTime& ultimoDocumento) {
    const QString formato = QStringLiteral("dd/MM/yyyy hh:mm");
    const QString reloj = ahora.toString(formato);
    // Tested before the last document, so a wrong year is reported even in a store without
    // documents.
    if (!ahora.isValid() || ahora.date().year() < 2000 || ahora.date().year() > 2099)
        return kAvisoRelojInvalido.arg(reloj);
    if (!ultimoDocumento.isValid())
        return {};
    const QString ultimo = ultimoDocumento.toString(formato);
    if (ahora < ultimoDocumento)
        return kAvisoRelojAtrasado.arg(reloj, ultimo);
    // Exactly one year is still accepted: after a last document on 10/03/2024, 10/03/2025 gives no
    // warning and 11/03/2025 does. The hour plays no part here, unlike in the test before it.
    if (ultimoDocumento.date().addYears(1) < ahora.date())
        return kAvisoRelojLejano.arg(reloj, ultimo);
    return {};
}

QString AvisoRelojCaja() {
    QDateTime ultimo;
    for (auto [db, tr] : {std::pair{&DMPrincipal->IBDtbAdmin, &DMPrincipal->IBTranAdmin},
                          std::pair{&DMPrincipal->IBDtbEstacion, &DMPrincipal->IBTranEstacion}}) {
        // A till without network opens the transfer file in the store's
        // place: it holds no documents.
        if (db == &DMPrincipal->IBDtbAdmin && RegRutas.Tipo != u'C')
            continue;
        TParTransaccion par(*tr);
        fb::Query q(*db, *tr, QStringLiteral("SELECT MAX(FECHA) FROM MOVIMIENTOM"));
        q.ExecQuery();
        // MAX over an empty table still returns one row, holding null, so Eof alone does not show
        // that there are no documents.
        const QDateTime fecha = q.Eof() || q.FieldAt(0).IsNull() ? QDateTime() : q.FieldAt(0).AsDateTime();
        if (fecha.isValid() && (!ultimo.isValid() || fecha > ultimo))
            ultimo = fecha;
    }
    return AvisoReloj(plataforma::Ahora(), ultimo);
}

// ---- The shift choice ----------------------------------------------------------

bool BuscarTurnoUsuario(qint32 usuario) {
    {
        // The block ends the station pair before the store pair below is opened. A row found here
        // wins whatever the time is, so a cashier can return to a shift whose hours are over.
        TParTransaccion par(DMPrincipal->IBTranEstacion);
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral(
            "SELECT T.CODIGO,T.NOMBRE,T.HORA_FINAL FROM BITACORA_TURNOS B,TURNO T WHERE  (B.TURNO=T.CODIGO) AND "
            "(ALMACEN = :ALMACEN) AND (FECHA = :FECHA) AND (USUARIO = :USUARIO) AND  (CAJA = :CAJA) AND ((ESTADO = "
            "'S')OR(ESTADO = 'A'))"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(RegRutas.Almacen.toInt());
        q.ParamByName(QStringLiteral("FECHA")).SetDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
        q.ExecQuery();
        if (!q.Eof()) {
            LlenarTurno(q);
            return true;
        }
    }
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral(
        "SELECT T.CODIGO,T.NOMBRE,T.HORA_INICIAL,T.HORA_FINAL FROM TURNO T, CAJAXUSUARIOXTURNO CUT WHERE "
        "(T.CODIGO = CUT.TURNO) AND (CUT.USUARIO = :USUARIO) AND (CUT.CAJA = :CAJA) ORDER BY T.CODIGO"));
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
    // The rows come in order of code, so where assigned shifts overlap the lowest code wins.
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        if (EnCurso(q)) {
            LlenarTurno(q);
            return true;
        }
    }
    return false;
}

bool BuscarTurnoActual() {
    {
        // The pair and the query must be released before the end of the routine, since
        // BuscarTurnoSiguiente opens its own pair on the same transaction and reuses the same
        // shared query.
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT CODIGO,NOMBRE,HORA_INICIAL,HORA_FINAL FROM TURNO ORDER BY CODIGO"));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            if (EnCurso(q)) {
                LlenarTurno(q);
                return true;
            }
        }
    }
    // The answer stays false even when this finds a shift: DatosTurno then holds the next one to
    // start, not one that is running.
    BuscarTurnoSiguiente();
    return false;
}

bool BuscarTurnoSiguiente() {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT CODIGO,NOMBRE,HORA_INICIAL,HORA_FINAL FROM TURNO"));
    struct Turno {
        int inicio;
        qint32 codigo;
        QString nombre;
        QDateTime fin;
    };
    std::vector<Turno> turnos;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        turnos.push_back({SegundosDelDia(q.FieldByName(QStringLiteral("HORA_INICIAL")).AsDateTime()),
                          q.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                          q.FieldByName(QStringLiteral("NOMBRE")).AsString(),
                          q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime()});
    if (turnos.empty())
        return false;
    // In order of the time of day they start (the column also holds a date).
    std::stable_sort(turnos.begin(), turnos.end(), [](const Turno& a, const Turno& b) { return a.inicio < b.inicio; });
    const int ahora = SegundosAhora();
    // With starts at 06:00, 14:00 and 22:00, a login at 15:00 picks 22:00, and one at 23:00 finds
    // none later and wraps to 06:00. A shift starting this very second does not count as later.
    auto elegido = std::find_if(turnos.begin(), turnos.end(), [ahora](const Turno& t) { return t.inicio > ahora; });
    if (elegido == turnos.end())
        elegido = turnos.begin();
    DatosTurno.Codigo = elegido->codigo;
    DatosTurno.Nombre = elegido->nombre;
    DatosTurno.HoraFinal = elegido->fin;
    DatosTurno.Reanudado = false;
    return true;
}

bool TurnoSinSuspender(qint32 usuario, double& montoInicial) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT ESTADO,MONTO_INICIAL FROM BITACORA_TURNOS") + kClaveBitacora +
             QStringLiteral(" AND (ESTADO = 'S')"));
    // The shift is the one already in DatosTurno. montoInicial is written only for a suspended
    // row; otherwise the caller's amount stays.
    AsignarClaveTurno(q, usuario, DatosTurno.Codigo);
    q.ExecQuery();
    if (q.Eof())
        return true;
    montoInicial = q.FieldByName(QStringLiteral("MONTO_INICIAL")).AsDouble();
    return false;
}

// ---- The shift log ----------------------------------------------------------------

bool ExisteTurnoAdmin(qint32 usuario, qint32 turno) {
    try {
        return ExisteTurnoServidor(usuario, turno);
    } catch (const plataforma::Error&) {
        // The updates in RegistrarTurno therefore skip the store when it cannot be asked, and the
        // change stays in the station file alone.
        return false;
    }
}

bool RegistrarTurno(qint32 usuario, bool administrador, double montoInicial, const TAutorizarReapertura& autorizar) {
    if (administrador)
        return true;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    TParTransaccion tienda(DMPrincipal->IBTranAdmin);
    QString estado;
    QDateTime horaFinal;
    {
        // The station file's row alone decides which branch runs; the store only receives a
        // mirror. The block closes q before EjecutarBitacora sets its own text on the same query.
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT ESTADO,HORA_FINAL FROM BITACORA_TURNOS") + kClaveBitacora);
        AsignarClaveTurno(q, usuario, DatosTurno.Codigo);
        q.ExecQuery();
        if (!q.Eof()) {
            // An empty text means that no row was found, so a row with an empty ESTADO is turned
            // into a space. That matches no branch below: nothing is written and the answer is
            // true.
            estado = q.FieldByName(QStringLiteral("ESTADO")).AsString();
            horaFinal = q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime();
            // An empty state still is a row: no second insert.
            if (estado.isEmpty())
                estado = u' ';
        }
    }
    const bool enRed = RegRutas.Tipo == u'C';
    // The same statement on both files, the station file first; the store
    // database only when asi says so for its row.
    const auto ambos = [&](const QString& sql, bool siExisteEnTienda, const std::function<void(fb::Query&)>& valores) {
        EjecutarBitacora(DMPrincipal->IBSql, DMPrincipal->IBTranEstacion, sql, usuario, valores);
        // The INSERT passes false and so writes only where the store shows no row, avoiding a
        // duplicate; the updates pass true and write only where there is one.
        if (enRed && ExisteTurnoAdmin(usuario, DatosTurno.Codigo) == siExisteEnTienda)
            EjecutarBitacora(DMPrincipal->IBSqlAdm, DMPrincipal->IBTranAdmin, sql, usuario, valores);
    };
    const QString actualizar = QStringLiteral("UPDATE BITACORA_TURNOS SET ");
    if (estado.isEmpty()) {
        // One moment for both copies of the row.
        const QDateTime inicio = HoraActual();
        ambos(QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                             "MONTO_INICIAL) VALUES (:ALMACEN, :FECHA, :USUARIO, :CAJA, :TURNO, :HORA_INICIO, "
                             ":MONTO_INICIAL)"),
              false, [&](fb::Query& q) {
                  q.ParamByName(QStringLiteral("HORA_INICIO")).SetDateTime(inicio);
                  q.ParamByName(QStringLiteral("MONTO_INICIAL")).SetDouble(montoInicial);
              });
        DatosTurno.Reanudado = true;
    } else if (estado == u'A') {
        ambos(actualizar + QStringLiteral("NUMSUSPENSIONES = NUMSUSPENSIONES + 1") + kClaveBitacora, true, {});
    } else if (estado == u'S') {
        // Taken from the value read above, before the update sets HORA_FINAL to NULL. A shift
        // suspended at 10:00:00 and resumed at 10:05:00 adds 300 seconds; without a valid time it
        // adds 0.
        const qint32 segundos = horaFinal.isValid() ? DiferenciaSegundos(horaFinal, HoraActual()) : 0;
        ambos(actualizar +
                  QStringLiteral("ESTADO = 'A', TIEMPO_SUSPENSIONES = TIEMPO_SUSPENSIONES + :SEGUNDOS, HORA_FINAL = "
                                 "NULL") +
                  kClaveBitacora,
              true, [segundos](fb::Query& q) { q.ParamByName(QStringLiteral("SEGUNDOS")).SetInteger(segundos); });
    } else if (estado == u'C' || estado == u'P') {
        // Question and authorisation both come before any statement, so a refusal leaves the row
        // untouched in both databases. An empty autorizar counts as a refusal.
        if (MensajeDlg(kPreguntaReabrir, kTituloCaja, mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
        if (!autorizar || !autorizar())
            return false;
        ambos(actualizar + QStringLiteral("ESTADO = 'A', HORA_FINAL = NULL, MONTO_INICIAL = :MONTO_INICIAL") +
                  kClaveBitacora,
              true,
              [montoInicial](fb::Query& q) { q.ParamByName(QStringLiteral("MONTO_INICIAL")).SetDouble(montoInicial); });
        DatosTurno.Reanudado = true;
    }
    estacion.Confirmar();
    tienda.Confirmar();
    return true;
}

// ---- The numbering check --------------------------------------------------------------

bool VerificarConsecutivo(QString& mensaje) {
    mensaje.clear();
    // Trimmed, so a value of blanks counts as not set. q is closed inside, ready for the next
    // SetSQL on the same query.
    const auto valor = [](fb::Query& q) {
        q.ExecQuery();
        const QString v = q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
        q.Close();
        return v;
    };
    if (RegRutas.Tipo == u'C') {
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT CONSECUTIVO_FACTURA CONSECUTIVO FROM CAJA WHERE CODIGO =:CAJA"));
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
        // The till's own number comes first: with 501 in CAJA and 900 in ALMACEN the type is 'C',
        // with CAJA empty it is 'A'. When both are empty TipoNumeracion keeps its earlier value,
        // so callers must look at the result.
        if (!valor(q).isEmpty()) {
            TipoNumeracion = u'C';
            return true;
        }
        q.SetSQL(QStringLiteral("SELECT CONSECUTIVO_FACTURA CONSECUTIVO FROM ALMACEN WHERE CODIGO =:ALMACEN"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(RegRutas.Almacen.toInt());
        if (!valor(q).isEmpty()) {
            TipoNumeracion = u'A';
            return true;
        }
        mensaje = kSinConsecutivoRed;
        return false;
    }
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT CONSECUTIVO_FACTURA CONSECUTIVO FROM CAJA"));
    if (!valor(q).isEmpty()) {
        TipoNumeracion = u'C';
        return true;
    }
    mensaje = kSinConsecutivoLocal;
    return false;
}

// ---- The product list after the catalog copy -----------------------------------

namespace {

QString ImagenArticulos(const QString& nombre) {
    return plataforma::Ruta({RegRutas.BaseDatos, nombre + QStringLiteral(".LST")});
}

}  // namespace

void PrepararListaArticulos(const TCambiosCatalogos& cambios) {
    const bool conImagen = !DMPrincipal->EnModoPruebas();
    try {
        ArticulosGuardados().Preparar(DMPrincipal->IBDtbEstacion, cambios,
                                      conImagen ? ImagenArticulos(RegRutas.Caja) : QString(),
                                      conImagen ? ImagenArticulos(QStringLiteral("QVESTPS")) : QString());
    } catch (const plataforma::Error&) {
        // A list kept from before the failure might not match the catalogs just copied, so it is
        // dropped and the login goes on.
        ArticulosGuardados().Olvidar();
    }
}

void GuardarListaPlantilla(fb::Database& plantilla, const TCambiosCatalogos& cambios) {
    const QString imagen = ImagenArticulos(QStringLiteral("QVESTPS"));
    try {
        // A false answer and a database error both fall through to the removal, since an image
        // older than the template's catalogs must not be left for the next login to read.
        if (ArticulosGuardados().GuardarParaPlantilla(plantilla, cambios, imagen))
            return;
    } catch (const plataforma::Error&) {
    }
    QFile::remove(imagen);
}
