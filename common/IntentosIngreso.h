#pragma once
// The wrong passwords typed at the logins of the till and of the back
// office, counted per user in the store database (INTENTOS_INGRESO): a user
// who typed kClavesErradasBloqueo of them in a row, at any till or back
// office of the store, is locked for kMinutosBloqueoIngreso minutes from the
// last one, also after the program is started again. The routines work in
// the caller's transaction on the store database (committing is the
// caller's); database errors reach the caller.
#include "platform/Firebird.h"

#include <QDateTime>
#include <QString>

// The role that makes a user an administrator, at both logins.
inline const QString kCargoAdministrador = QStringLiteral("Administrador");

inline constexpr int kClavesErradasBloqueo = 5;
inline constexpr int kMinutosBloqueoIngreso = 5;
// %1 the minutes left.
inline const QString kUsuarioBloqueado =
    QStringLiteral("El usuario está bloqueado por claves erradas.\rPodrá intentarlo de nuevo en %1 minuto(s).");

// The whole minutes (rounded up) usuario stays locked at ahora; 0 when free.
int MinutosBloqueoIngreso(fb::Transaction& tienda, qint32 usuario, const QDateTime& ahora);
// Counts a wrong password of usuario at ahora (a lock already over starts a
// new count).
void RegistrarIngresoFallido(fb::Transaction& tienda, qint32 usuario, const QDateTime& ahora);
// A right password: usuario's count starts over.
void RegistrarIngresoCorrecto(fb::Transaction& tienda, qint32 usuario);
