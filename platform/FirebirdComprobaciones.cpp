#include "platform/FirebirdComprobaciones.h"

#include <ibase.h>

#include <QStringList>

#include <cerrno>

namespace fb {

bool EsDuplicado(const Error& error) {
    return error.TieneCodigo(isc_no_dup) || error.TieneCodigo(isc_unique_key_violation);
}

bool EsConflictoBloqueo(const Error& error) {
    return error.TieneCodigo(isc_lock_conflict) || error.TieneCodigo(isc_deadlock) ||
           error.TieneCodigo(isc_update_conflict);
}

bool EsAccesoRechazado(const Error& error) { return error.TieneCodigo(isc_login); }

bool EsArchivoExistente(const Error& error, const Conexion& conexion) {
    if (!error.TieneCodigo(isc_io_create_err))
        return false;
    if (error.ErrorSistema() != 0)
        return error.ErrorSistema() == EEXIST;
    try {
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

namespace {

// Whether the system table has a row for the names (in capitals), bound in
// order to :N1, :N2.
bool HayFila(Database& db, Transaction& tr, const QString& sql, const QStringList& nombres) {
    Query q(db, tr, sql);
    for (qsizetype i = 0; i < nombres.size(); ++i)
        q.ParamByName(QStringLiteral("N%1").arg(i + 1)).SetString(nombres[i].toUpper());
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

}  // namespace

bool ExisteTabla(Database& db, Transaction& tr, const QString& nombre) {
    return HayFila(db, tr, QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N1"),
                   {nombre});
}

bool ExisteColumna(Database& db, Transaction& tr, const QString& tabla, const QString& columna) {
    return HayFila(db, tr,
                   QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :N1 AND "
                                  "RDB$FIELD_NAME = :N2"),
                   {tabla, columna});
}

}  // namespace fb
