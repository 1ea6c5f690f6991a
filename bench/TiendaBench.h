#pragma once
// What the timed programs share: the clock, the embedded connection, and a
// store made by the table script with the routines the creation may leave
// out (external functions, procedures, objects, queries) added when missing.
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"

#include <chrono>

namespace bench {

using Reloj = std::chrono::steady_clock;

inline double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// The embedded engine as SYSDBA, through the suite's one connection factory.
inline fb::Conexion Conexion(const QString& ruta) {
    return basedatos::ConexionCuenta({}, ruta, QStringLiteral("SYSDBA"), {});
}

inline bool Hay(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    return !q.Eof();
}

// The store's routines, each script run only when its objects are missing.
inline void CompletarTienda(fb::Database& db) {
    fb::Script script(db);
    const QString base = basedatos::CarpetaScripts() + QStringLiteral("/sql/");
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'VALOR'")))
        script.EjecutarArchivo(base + QStringLiteral("funciones.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SALDOSALDIA'")))
        script.EjecutarArchivo(base + QStringLiteral("procedimientos.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRANSACCIONES_INVENTARIO_BI0'")))
        script.EjecutarArchivo(base + QStringLiteral("objetos.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ASIENTO_DETALLADO'")))
        script.EjecutarArchivo(base + QStringLiteral("consultas.sql"));
}

}  // namespace bench
