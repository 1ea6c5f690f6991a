/*
 * Sorts caught engine errors into kinds by asking the Error for its codes, and answers whether a
 * table or column exists by counting rows in the system tables. The error tests only read the
 * Error, except the one for an existing file, which may open a connection of its own. The
 * catalogue queries run in the caller's transaction and so see what it sees.
 */
#include "platform/FirebirdComprobaciones.h"

#include <ibase.h>

#include <cerrno>

namespace fb {

bool EsDuplicado(const Error& error) {
    return error.TieneCodigo(isc_no_dup) || error.TieneCodigo(isc_unique_key_violation);
}

bool EsBloqueo(const Error& error) {
    return error.TieneCodigo(isc_deadlock) || error.TieneCodigo(isc_lock_conflict) ||
           error.TieneCodigo(isc_update_conflict);
}

bool EsConexionPerdida(const Error& error) {
    for (long codigo :
         {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_att_shutdown})
        if (error.TieneCodigo(codigo))
            return true;
    return false;
}

bool EsAccesoRechazado(const Error& error) { return error.TieneCodigo(isc_login); }

bool EsSinPermiso(const Error& error) { return error.TieneCodigo(isc_no_priv); }

bool EsBaseEnUso(const Error& error) { return error.TieneCodigo(isc_already_opened); }

bool EsArchivoExistente(const Error& error, const Conexion& conexion) {
    if (!error.TieneCodigo(isc_io_create_err))
        return false;
    // A system code settles it without connecting: EEXIST gives true, EACCES gives false.
    if (error.ErrorSistema() != 0)
        return error.ErrorSistema() == EEXIST;
    try {
        // A local Database makes the trial attachment, so no connection of the caller is touched.
        Database db;
        db.Open(conexion);
        db.Close();
        return true;
    } catch (const Error& e) {
        // Anything but a file that cannot be opened (not a database, no
        // rights on it) means something is there.
        return !e.TieneCodigo(isc_io_open_err);
    }
}

bool ExisteTabla(Database& db, Transaction& tr, const QString& nombre) {
    Query q(db, tr, QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOMBRE"));
    // The catalogue holds unquoted names in upper case, so clientes is looked up as CLIENTES.
    q.ParamByName(QStringLiteral("NOMBRE")).SetString(nombre.toUpper());
    q.ExecQuery();
    // COUNT without GROUP BY returns one row even when nothing matches, so the field can be read
    // at once.
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

bool ExisteColumna(Database& db, Transaction& tr, const QString& tabla, const QString& columna) {
    Query q(db, tr,
            QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABLA AND "
                           "RDB$FIELD_NAME = :COLUMNA"));
    q.ParamByName(QStringLiteral("TABLA")).SetString(tabla.toUpper());
    q.ParamByName(QStringLiteral("COLUMNA")).SetString(columna.toUpper());
    q.ExecQuery();
    // A missing table also counts 0, so false does not tell which of the two names is absent.
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

}  // namespace fb
