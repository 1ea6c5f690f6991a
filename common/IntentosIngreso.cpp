/*
 * Keeps one row per user with the count of wrong passwords and the time of the last one, and works
 * out from the two how long a lock still runs. No lock is stored: it ends by the passing of time,
 * and the old row stays until the next failure restarts its count or a right password deletes it.
 */
#include "common/IntentosIngreso.h"

#include <utility>

namespace {

// The count and last wrong password of usuario; {0, invalid} when none is
// kept.
std::pair<int, QDateTime> LeerIntentos(fb::Transaction& tr, qint32 usuario) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT INI_FALLIDOS, INI_ULTIMO_FALLO FROM INTENTOS_INGRESO WHERE INI_USUARIO = :U"));
    q.ParamByName(QStringLiteral("U")).SetInteger(usuario);
    q.ExecQuery();
    if (q.Eof())
        return {0, QDateTime()};
    return {q.FieldAt(0).AsInteger(), q.FieldAt(1).AsDateTime()};
}

int MinutosRestantes(const std::pair<int, QDateTime>& intentos, const QDateTime& ahora) {
    // Below the limit, or without a date, there is no lock.
    if (intentos.first < kClavesErradasBloqueo || !intentos.second.isValid())
        return 0;
    const qint64 segundos = ahora.secsTo(intentos.second.addSecs(kMinutosBloqueoIngreso * 60));
    // Adding 59 rounds up: 241 seconds left give 5 minutes, 240 give 4.
    return segundos > 0 ? int((segundos + 59) / 60) : 0;
}

}  // namespace

int MinutosBloqueoIngreso(fb::Transaction& tienda, qint32 usuario, const QDateTime& ahora) {
    return MinutosRestantes(LeerIntentos(tienda, usuario), ahora);
}

void RegistrarIngresoFallido(fb::Transaction& tienda, qint32 usuario, const QDateTime& ahora) {
    const auto antes = LeerIntentos(tienda, usuario);
    // A lock that is over leaves a fresh count.
    const bool vencido = antes.first >= kClavesErradasBloqueo && MinutosRestantes(antes, ahora) == 0;
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("UPDATE OR INSERT INTO INTENTOS_INGRESO (INI_USUARIO, INI_FALLIDOS, "
                               "INI_ULTIMO_FALLO) VALUES (:U, :N, :F) MATCHING (INI_USUARIO)"));
    q.ParamByName(QStringLiteral("U")).SetInteger(usuario);
    // A failure during a lock counts on, 5 to 6, and its new time starts the five minutes again;
    // after the lock it writes 1.
    q.ParamByName(QStringLiteral("N")).SetInteger(vencido ? 1 : antes.first + 1);
    q.ParamByName(QStringLiteral("F")).SetDateTime(ahora);
    q.ExecQuery();
}

void RegistrarIngresoCorrecto(fb::Transaction& tienda, qint32 usuario) {
    fb::Query q(tienda.DB(), tienda, QStringLiteral("DELETE FROM INTENTOS_INGRESO WHERE INI_USUARIO = :U"));
    q.ParamByName(QStringLiteral("U")).SetInteger(usuario);
    q.ExecQuery();
}
