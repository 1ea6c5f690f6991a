/*
 * Takes till shifts through their states in BITACORA_TURNOS around a cash audit. Old open shifts
 * ('A') are counted and can be turned to 'P', which brings them into the list of 'P' and 'S'
 * shifts; closing one sets 'C', which takes it out again. All of it runs in the transaction passed
 * in, so a later call there sees the earlier updates.
 */
#include "backoffice/shifts/ArqueoTurnos.h"

namespace {

// The inner joins drop a row whose user, till or shift code has no match.
const QString kTurnos = QStringLiteral(
    "SELECT b.fecha, u.nombres||' '||u.apellidos cajero,u.codigo codigocajero, c.descripcion caja,c.codigo "
    "codigocaja, t.nombre turno, t.codigo codigoturno,b.hora_inicio,b.hora_final,b.estado FROM BITACORA_TURNOS b "
    "INNER JOIN USUARIO u ON (u.codigo = b.usuario) INNER JOIN CAJA c ON (c.codigo = b.caja) INNER JOIN TURNO t ON "
    "(t.codigo = b.turno) WHERE (b.estado in ('P','S')) AND b.almacen = :ALMACEN ORDER BY b.fecha DESC");

}  // namespace

qint32 ContarTurnosAntiguosAbiertos(fb::Database& db, fb::Transaction& tr, const QDate& hoy) {
    fb::Query q(db, tr,
                QStringLiteral("SELECT count (*) FROM bitacora_turnos B where b.fecha < :HOY and b.estado ='A'"));
    // With hoy on the 10th, a shift of the 9th at 23:50 counts and one of the 10th at 00:00 does
    // not.
    q.ParamByName(QStringLiteral("HOY")).SetDateTime(QDateTime(hoy, QTime(0, 0)));
    q.ExecQuery();
    return q.FieldAt(0).AsInteger();
}

// Keeps the same condition as ContarTurnosAntiguosAbiertos, so the rows changed are those counted;
// change both together.
void HabilitarTurnosAntiguos(fb::Database& db, fb::Transaction& tr, const QDate& hoy) {
    fb::Query q(db, tr,
                QStringLiteral("update bitacora_turnos b set b.estado='P' where b.fecha < :HOY and b.estado ='A'"));
    q.ParamByName(QStringLiteral("HOY")).SetDateTime(QDateTime(hoy, QTime(0, 0)));
    q.ExecQuery();
}

QString TextoEstadoTurno(const QString& estado) {
    // Trimmed so that a blank-padded "P " still matches.
    const QString e = estado.trimmed();
    if (e == u"P")
        return QStringLiteral("Pendiente");
    if (e == u"C")
        return QStringLiteral("Cerrado");
    if (e == u"A")
        return QStringLiteral("Abierto");
    if (e == u"S")
        return QStringLiteral("Suspendido");
    return {};
}

void CargarTurnosArqueo(fb::Database& db, fb::Transaction& tr, qint32 almacen, datos::TClientDataSet& turnos) {
    turnos.Close();
    turnos.ClearFields();
    fb::Query q(db, tr, kTurnos);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ExecQuery();
    // The fields from the query's columns, plus the state's text.
    datos::TClientDataSet lectura;
    // ESTADO_TEXTO must join the structure before CreateDataSet, so the query is read into lectura
    // first and then copied.
    lectura.CargarConsulta(q);
    turnos.CopiarEstructura(lectura);
    turnos.AddField(QStringLiteral("ESTADO_TEXTO"), datos::ftString, 12);
    turnos.CreateDataSet();
    turnos.CopiarRegistros(lectura);
    for (turnos.First(); !turnos.Eof(); turnos.Next()) {
        turnos.Edit();
        turnos.FieldByName(QStringLiteral("ESTADO_TEXTO"))
            .SetAsString(TextoEstadoTurno(turnos.FieldByName(QStringLiteral("ESTADO")).AsString()));
        turnos.Post();
    }
    turnos.First();
}

// FECHA is compared for equality, so fecha must be the row's full value, time included. A key
// without a match updates nothing.
void CerrarTurnoArqueado(fb::Database& db, fb::Transaction& tr, qint32 almacen, const QDateTime& fecha, qint32 usuario,
                         qint32 caja, qint32 turno) {
    fb::Query q(db, tr,
                QStringLiteral(" UPDATE BITACORA_TURNOS SET ESTADO = :CLASE          WHERE ALMACEN = :ALMACEN AND "
                               "FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = :TURNO "));
    q.ParamByName(QStringLiteral("CLASE")).SetString(QStringLiteral("C"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ParamByName(QStringLiteral("TURNO")).SetInteger(turno);
    q.ExecQuery();
}

qint32 CodigoAlmacenTienda(fb::Database& db, fb::Transaction& tr) {
    fb::Query q(db, tr, QStringLiteral("SELECT FIRST 1 CODIGO FROM ALMACEN"));
    q.ExecQuery();
    // An empty table gives no row here, whereas a count always returns one.
    return q.Eof() ? 0 : q.FieldAt(0).AsInteger();
}
