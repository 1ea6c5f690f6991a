#pragma once
// Shifts (TURNO) and their programming (CAJAXUSUARIOXTURNO: which cashier may
// work which till in which shift), without widgets: the shift catalog's hour
// check and delete guard, and the programming chart over the work table
// CAJAS_TURNOS (rebuilt by SPCAJASTURNOS each time the chart opens; the
// trigger CAJAS_TURNOS_AIUD0 adds the programming row of a cashier node).
//
// A chart node's CODIGO packs its whole place: till x 1,000,000 + shift x
// 10,000 + user x 100 (a till node carries the till alone, a shift node till
// and shift). The root has CODIGO 0 and no TIPO.
#include "platform/Firebird.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

// ---- Shift catalog ------------------------------------------------------------------------------

inline const QString kHoraFinalMenor =
    QStringLiteral("La hora final es menor que la hora inicial. Por favor verifique");
inline const QString kTurnoConUsuarioYMovimiento =
    QStringLiteral("El turno no se puede borrar ya que esta asociado a un usuario/caja y al movimiento actual");
inline const QString kTurnoConUsuario =
    QStringLiteral("El turno no se puede borrar por que esta asociado a un usuario/caja");
inline const QString kTurnoConMovimiento =
    QStringLiteral("El turno no se puede borrar por que esta asociado al movimiento actual");

// How lists show a shift's hours: 12-hour clock with "a. m."/"p. m.".
inline constexpr char16_t kFormatoHoraTurno[] = u"hh:nn ampm";
// How the chart writes them.
inline constexpr char16_t kFormatoHoraNodo[] = u"hh:mm:ss AM/PM";

// Whether the end hour comes before the start hour (time of day only; equal
// hours are a valid shift, and a shift never runs past midnight).
bool HoraFinalMenor(const QTime& inicial, const QTime& final);

// Why shift codigo cannot be deleted (programmed for a till and cashier,
// named by sales lines, or both), empty when it can. Reads in tr.
QString MotivoNoBorrarTurno(fb::Transaction& tr, qint64 codigo);

// ---- Programming chart --------------------------------------------------------------------------

enum : int { kTipoNodoCaja = 1000000, kTipoNodoTurno = 10000, kTipoNodoCajero = 100 };

inline const QString kSeleccioneCaja = QStringLiteral("Debe seleccionar una caja para poder insertar el turno");
inline const QString kSeleccioneTurno = QStringLiteral("Debe seleccionar un turno para poder insertar el cajero");
inline const QString kUsuarioMayorA99 =
    QStringLiteral("El código del usuario debe ser menor a 100 para programarlo en un turno.");

struct TNodoTurnos {
    qint64 Codigo = 0;
    std::optional<qint64> Padre;  // none: the root
    QString Descripcion;
    int Tipo = 0;  // 0: the root
    QDateTime HoraInicial, HoraFinal;
};

// The programming a node's code stands for (the trigger's split).
struct TProgramacion {
    qint64 Caja = 0, Turno = 0, Usuario = 0;
};
TProgramacion ProgramacionDeCodigo(qint64 codigo);

// SPCAJASTURNOS: CAJAS_TURNOS anew from the programming rows (user 1 left out).
void ReconstruirProgramacion(fb::Transaction& tr);

// The chart's rows ordered by code; a code met again (a till or shift of
// several programming rows) gives its first row only.
std::vector<TNodoTurnos> LeerNodosTurnos(fb::Transaction& tr);

// The node's text: a shift "Turno", its name, "Desde " and "Hasta " with its
// hours, a cashier "Cajero" and the description, one per line; others the
// description.
QString TextoNodoTurnos(const TNodoTurnos& nodo);

// The outcome of a drop: the node inserted, or the message of a wrong
// target (nothing written).
struct TInsercionNodo {
    std::optional<TNodoTurnos> Nodo;
    QString Mensaje;
};

// Till node under the root (whatever is selected).
TInsercionNodo InsertarNodoCaja(fb::Transaction& tr, qint64 caja, const QString& descripcion);
// Shift node under destino, which must be a till node.
TInsercionNodo InsertarNodoTurno(fb::Transaction& tr, const TNodoTurnos* destino, qint64 turno, const QString& nombre,
                                 const QDateTime& inicial, const QDateTime& final);
// Cashier node under destino, which must be a shift node; the trigger adds
// the programming row. A user code of 100 or more would run into the shift's
// digits and program the wrong shift and cashier: refused.
TInsercionNodo InsertarNodoCajero(fb::Transaction& tr, const TNodoTurnos* destino, qint64 usuario,
                                  const QString& login);

// The chart's own move: the node's rows go under nuevoPadre (the programming
// stays as it is).
void MoverNodoTurnos(fb::Transaction& tr, qint64 codigo, qint64 nuevoPadre);

// "Borrar nodo": the programming rows of the node's level (every row of a
// till, the cashiers of a shift in that till, one cashier), read from the
// node's own code, and the node's rows with those below it in code. Nothing
// for the root. Raises fb::Error.
void BorrarNodoTurnos(fb::Transaction& tr, const TNodoTurnos& nodo);
