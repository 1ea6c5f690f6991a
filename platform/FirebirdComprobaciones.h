#pragma once
// Questions the suite asks of the engine beside the access layer: what kind
// of failure an error is, told by the engine's own codes (the isc_* names of
// iberror.h, never the message text), and whether a table exists.
#include "platform/Firebird.h"

#include <QString>

namespace fb {

// A unique index or a primary or unique key refused the statement's row
// (isc_no_dup, isc_unique_key_violation), also when it was raised inside a
// block, a procedure or a script.
bool EsDuplicado(const Error& error);

// The statement met a row that another transaction changed and has not
// committed (isc_deadlock, isc_lock_conflict, isc_update_conflict): it
// failed at once without waiting, or after its lock time-out.
bool EsBloqueo(const Error& error);

// The connection to the server is gone (isc_network_error, the client's
// "Unable to complete network request", isc_net_read_err, isc_net_write_err,
// isc_lost_db_connection, isc_att_shutdown): nothing more can be done on it.
bool EsConexionPerdida(const Error& error);

// The server refused the user name or the password (isc_login).
bool EsAccesoRechazado(const Error& error);

// The account lacks the right the statement needs on a table, view or
// routine (isc_no_priv).
bool EsSinPermiso(const Error& error);

// The database file is held by another program's embedded engine on this
// machine (isc_already_opened): it is there, but in use, not missing.
bool EsBaseEnUso(const Error& error);

// A creation of the database at conexion failed because a file is already
// there (isc_io_create_err with the system's EEXIST). A server passes the
// system's reason on only as text, so there the file is looked for: it exists
// when an attachment to it does not fail with isc_io_open_err.
bool EsArchivoExistente(const Error& error, const Conexion& conexion);

// True when the database has a table or view of that name (any case).
bool ExisteTabla(Database& db, Transaction& tr, const QString& nombre);
// True when the table or view has a column of that name (any case).
bool ExisteColumna(Database& db, Transaction& tr, const QString& tabla, const QString& columna);

}  // namespace fb
