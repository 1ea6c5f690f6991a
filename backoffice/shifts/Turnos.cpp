/*
 * Keeps the programming chart's rows in CAJAS_TURNOS and answers whether a shift's hours are in
 * order and whether it may be deleted. An insert checks the kind of the target node, lets Hijo
 * derive the new code from the parent's and hands the node to Insertar; a delete goes the other
 * way and splits the code back into till, shift and user. The kind constants are at once the TIPO
 * value and the multiplier inside the code, so both directions depend on them. All statements run
 * in the caller's transaction and nothing here commits.
 */
#include "backoffice/shifts/Turnos.h"

#include "common/Formatos.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

// The rows of tabla (a constant name) that name the shift.
int FilasDelTurno(fb::Transaction& tr, const QString& tabla, qint64 turno) {
    // A table name cannot be a bound parameter, so it is put into the text; the shift number is
    // bound.
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) REGISTROS FROM %1 WHERE TURNO = :TURNO").arg(tabla),
                      {{QStringLiteral("TURNO"), turno}});
}

// Returns the node it was given, so the caller learns the code it must select afterwards.
TNodoTurnos Insertar(fb::Transaction& tr, TNodoTurnos nodo) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, DESCRIPCION, TIPO, HORA_INICIAL, HORA_FINAL) "
                               "VALUES (:PADRE, :CODIGO, :DESCRIPCION, :TIPO, :HORA_INICIAL, :HORA_FINAL)"));
    // Hijo always fills Padre, so a till arrives here with 0, the root's code.
    q.ParamByName(QStringLiteral("PADRE")).SetInteger(nodo.Padre.value_or(0));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(nodo.Codigo);
    // Only the stored text is cut to 60 characters; the returned node keeps the whole description.
    q.ParamByName(QStringLiteral("DESCRIPCION")).SetString(nodo.Descripcion.left(60));
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(nodo.Tipo);
    for (const auto& [nombre, hora] : {std::pair{QStringLiteral("HORA_INICIAL"), nodo.HoraInicial},
                                       std::pair{QStringLiteral("HORA_FINAL"), nodo.HoraFinal}}) {
        // Till and cashier nodes carry no hours: their date-times are invalid and are stored as
        // NULL.
        if (hora.isValid())
            q.ParamByName(nombre).SetDateTime(hora);
        else
            q.ParamByName(nombre).SetNull();
    }
    q.ExecQuery();
    return nodo;
}

// The node of kind tipo and number numero (till, shift or user code) under padre.
TNodoTurnos Hijo(const TNodoTurnos& padre, int tipo, qint64 numero, const QString& descripcion) {
    TNodoTurnos n;
    n.Padre = padre.Codigo;
    // Shift 3 under till 2 gives 2,000,000 + 3 x 10,000 = 2,030,000, and user 15 under that gives
    // 2,030,000 + 15 x 100 = 2,031,500.
    n.Codigo = padre.Codigo + numero * tipo;
    n.Tipo = tipo;
    n.Descripcion = descripcion;
    return n;
}

}  // namespace

bool HoraFinalMenor(const QTime& inicial, const QTime& final) {
    // A missing hour never counts as wrong, and equal hours pass; 18:00 to 06:00 gives true.
    return inicial.isValid() && final.isValid() && inicial > final;
}

QString MotivoNoBorrarTurno(fb::Transaction& tr, qint64 codigo) {
    // Both tables are counted before deciding, because the message differs when both name the
    // shift.
    const bool programado = FilasDelTurno(tr, QStringLiteral("CAJAXUSUARIOXTURNO"), codigo) > 0;
    const bool vendido = FilasDelTurno(tr, QStringLiteral("RESUMEND"), codigo) > 0;
    if (programado && vendido)
        return kTurnoConUsuarioYMovimiento;
    if (programado)
        return kTurnoConUsuario;
    if (vendido)
        return kTurnoConMovimiento;
    return {};
}

TProgramacion ProgramacionDeCodigo(qint64 codigo) {
    TProgramacion p;
    // Integer division peels the code from the left: 2,031,500 gives till 2, the remaining 31,500
    // gives shift 3, and the remaining 1,500 gives user 15.
    p.Caja = codigo / kTipoNodoCaja;
    p.Turno = (codigo - p.Caja * kTipoNodoCaja) / kTipoNodoTurno;
    p.Usuario = (codigo - p.Caja * kTipoNodoCaja - p.Turno * kTipoNodoTurno) / kTipoNodoCajero;
    return p;
}

void ReconstruirProgramacion(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("EXECUTE PROCEDURE SPCAJASTURNOS"));
    q.ExecQuery();
}

std::vector<TNodoTurnos> LeerNodosTurnos(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT PADRE, CODIGO, DESCRIPCION, TIPO, HORA_INICIAL, HORA_FINAL FROM CAJAS_TURNOS "
                               "ORDER BY CODIGO, CONSECUTIVO"));
    std::vector<TNodoTurnos> nodos;
    std::set<qint64> vistos;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TNodoTurnos n;
        n.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInt64();
        // The insert fails for a code already read, so the order by CONSECUTIVO decides which of
        // the repeated rows is kept.
        if (!vistos.insert(n.Codigo).second)
            continue;
        // A NULL PADRE leaves the optional empty, which marks the root; 0 would be a real parent,
        // the root's own code.
        if (!q.FieldByName(QStringLiteral("PADRE")).IsNull())
            n.Padre = q.FieldByName(QStringLiteral("PADRE")).AsInt64();
        n.Descripcion = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed();
        n.Tipo = q.FieldByName(QStringLiteral("TIPO")).AsInteger();
        n.HoraInicial = q.FieldByName(QStringLiteral("HORA_INICIAL")).AsDateTime();
        n.HoraFinal = q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime();
        nodos.push_back(std::move(n));
    }
    return nodos;
}

QString TextoNodoTurnos(const TNodoTurnos& nodo) {
    const QString formato = QString::fromUtf16(kFormatoHoraNodo);
    switch (nodo.Tipo) {
    case kTipoNodoTurno:
        // Filling the three places in one call keeps a percent sign in the description from being
        // taken for a place marker.
        return QStringLiteral("Turno\n%1\nDesde %2\nHasta %3")
            .arg(nodo.Descripcion, FormatDateTime(formato, nodo.HoraInicial.time()),
                 FormatDateTime(formato, nodo.HoraFinal.time()));
    case kTipoNodoCajero: return QStringLiteral("Cajero\n") + nodo.Descripcion;
    default: return nodo.Descripcion;
    }
}

TInsercionNodo InsertarNodoCaja(fb::Transaction& tr, qint64 caja, const QString& descripcion) {
    // A default node stands in for the root, since its code is 0; till 2 therefore gets 2,000,000.
    return {Insertar(tr, Hijo(TNodoTurnos{}, kTipoNodoCaja, caja, descripcion)), {}};
}

TInsercionNodo InsertarNodoTurno(fb::Transaction& tr, const TNodoTurnos* destino, qint64 turno, const QString& nombre,
                                 const QDateTime& inicial, const QDateTime& final) {
    // The new code is built on the target's, so a target of another kind would yield a code that
    // splits into the wrong place.
    if (!destino || destino->Tipo != kTipoNodoCaja)
        return {std::nullopt, kSeleccioneCaja};
    TNodoTurnos n = Hijo(*destino, kTipoNodoTurno, turno, nombre);
    n.HoraInicial = inicial;
    n.HoraFinal = final;
    return {Insertar(tr, n), {}};
}

TInsercionNodo InsertarNodoCajero(fb::Transaction& tr, const TNodoTurnos* destino, qint64 usuario,
                                  const QString& login) {
    if (!destino || destino->Tipo != kTipoNodoTurno)
        return {std::nullopt, kSeleccioneTurno};
    // Under shift 2,030,000 user 99 gives 2,039,900, still inside the shift; user 100 would give
    // 2,040,000, the code of shift 4.
    if (usuario < 0 || usuario >= kTipoNodoCajero)
        return {std::nullopt, kUsuarioMayorA99};
    return {Insertar(tr, Hijo(*destino, kTipoNodoCajero, usuario, login)), {}};
}

void MoverNodoTurnos(fb::Transaction& tr, qint64 codigo, qint64 nuevoPadre) {
    // The code keeps the original till, shift and user, and it is the code, not PADRE, that a
    // later delete works from.
    fb::Ejecutar(tr, QStringLiteral("UPDATE CAJAS_TURNOS SET PADRE = :PADRE WHERE CODIGO = :CODIGO"),
                 {{QStringLiteral("PADRE"), nuevoPadre}, {QStringLiteral("CODIGO"), codigo}});
}

// The node's kind sets how many parts of the code narrow the programming delete, and how wide a
// span of chart codes goes with it. The span's end is capped at INT32_MAX: till 2147 would
// otherwise reach 2,147,999,999, past 2,147,483,647.
static void BorrarFilasNodo(fb::Transaction& tr, const TNodoTurnos& nodo) {
    const TProgramacion p = ProgramacionDeCodigo(nodo.Codigo);
    qint64 rango = 0;
    switch (nodo.Tipo) {
    case kTipoNodoCaja:
        fb::Ejecutar(tr, QStringLiteral("DELETE FROM CAJAXUSUARIOXTURNO WHERE CAJA =:CAJA"),
                     {{QStringLiteral("CAJA"), p.Caja}});
        // Till 2 spans 2,000,000 to 2,999,999, its shifts and cashiers included.
        rango = kTipoNodoCaja;
        break;
    case kTipoNodoTurno:
        fb::Ejecutar(tr, QStringLiteral("DELETE FROM CAJAXUSUARIOXTURNO WHERE CAJA =:CAJA AND TURNO =:TURNO"),
                     {{QStringLiteral("CAJA"), p.Caja}, {QStringLiteral("TURNO"), p.Turno}});
        // Shift 2,030,000 spans up to 2,039,999, so its cashiers go and shift 4 stays.
        rango = kTipoNodoTurno;
        break;
    case kTipoNodoCajero:
        fb::Ejecutar(tr,
                     QStringLiteral("DELETE FROM CAJAXUSUARIOXTURNO WHERE CAJA =:CAJA AND TURNO =:TURNO AND "
                                    "USUARIO =:USUARIO"),
                     {{QStringLiteral("CAJA"), p.Caja},
                      {QStringLiteral("TURNO"), p.Turno},
                      {QStringLiteral("USUARIO"), p.Usuario}});
        rango = kTipoNodoCajero;
        break;
    default: return;
    }
    // The codes below the node's in the chart lie in its range.
    fb::Ejecutar(tr, QStringLiteral("DELETE FROM CAJAS_TURNOS WHERE CODIGO >= :DESDE AND CODIGO <= :HASTA"),
                 {{QStringLiteral("DESDE"), nodo.Codigo},
                  {QStringLiteral("HASTA"), std::min<qint64>(nodo.Codigo + rango - 1, INT32_MAX)}});
}

void BorrarNodoTurnos(fb::Transaction& tr, const TNodoTurnos& nodo) {
    // Checked before the savepoint is opened, so the root causes no statement at all.
    if (nodo.Tipo != kTipoNodoCaja && nodo.Tipo != kTipoNodoTurno && nodo.Tipo != kTipoNodoCajero)
        return;
    // Both deletes or neither: what the screen posted before stays either way.
    tr.DB().ExecuteImmediate(tr, QStringLiteral("SAVEPOINT BORRAR_NODO"));
    try {
        BorrarFilasNodo(tr, nodo);
    } catch (...) {
        // Undoes the programming delete when the chart delete fails, and leaves the transaction
        // usable for the caller.
        tr.DB().ExecuteImmediate(tr, QStringLiteral("ROLLBACK TO SAVEPOINT BORRAR_NODO"));
        throw;
    }
    // The deletes now belong to the caller's transaction and wait for its commit.
    tr.DB().ExecuteImmediate(tr, QStringLiteral("RELEASE SAVEPOINT BORRAR_NODO"));
}
