#pragma once
// The back office's picker of till shifts waiting for their cash audit
// (option 5237), without its window: the old shifts left open, the list of
// the store's pending and suspended shifts, and the shift closed after its
// audit. Every routine works in the screen's transaction on the store
// database and raises fb::Error.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDateTime>
#include <QString>

inline const QString kPreguntaTurnosAntiguos = QStringLiteral(
    "Se han encontrado turnos antiguos que estan abiertos.\rRecuerde que debe sincronizar la información antes de "
    "continuar. ¿Desea habilitarlos para el arqueo?.");
inline const QString kPreguntaTurnoSuspendido = QStringLiteral(
    " Antes de arquear este turno es importante sincronizar la información del respectivo turno \ren la opción de "
    "sincronización. ¿Desea continuar el proceso de todas las formas?");
inline const QString kPreguntaImprimirArqueo =
    QStringLiteral("Arqueo exitoso. ¿Le gustaria imprimir el comprobante de Arqueo?");
inline const QString kEtiquetaArqueoTurnos =
    QStringLiteral("De (Enter) o (Doble Clic) sobre el turno para realizar el arqueo");

// Open shifts dated before the day hoy (the clock's; any store). Shift
// dates may carry a time, so the day is bound from its midnight.
qint32 ContarTurnosAntiguosAbiertos(fb::Database& db, fb::Transaction& tr, const QDate& hoy);
// Makes them pending ('P'); the caller commits.
void HabilitarTurnosAntiguos(fb::Database& db, fb::Transaction& tr, const QDate& hoy);

// The store's shift-log rows pending ('P') or suspended ('S') with their
// cashier, till and shift: FECHA, CAJERO, CODIGOCAJERO, CAJA, CODIGOCAJA,
// TURNO, CODIGOTURNO, HORA_INICIO, HORA_FINAL, ESTADO and ESTADO_TEXTO (the
// text shown), newest first. Another store's shifts are left out: the audit
// and its closing work on this store's rows.
void CargarTurnosArqueo(fb::Database& db, fb::Transaction& tr, qint32 almacen, datos::TClientDataSet& turnos);
// "Pendiente", "Cerrado", "Abierto", "Suspendido" for P, C, A, S; empty otherwise.
QString TextoEstadoTurno(const QString& estado);

// The audited shift's row closed (ESTADO 'C'); the caller commits.
void CerrarTurnoArqueado(fb::Database& db, fb::Transaction& tr, qint32 almacen, const QDateTime& fecha, qint32 usuario,
                         qint32 caja, qint32 turno);
// ALMACEN.CODIGO of the store database's (first) row; 0 when none.
qint32 CodigoAlmacenTienda(fb::Database& db, fb::Transaction& tr);
