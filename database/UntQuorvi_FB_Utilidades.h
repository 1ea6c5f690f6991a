#pragma once
// The suite's database accounts: QUORVIADMON (every connection of the suite),
// QUORVINOMINA (the payroll product's administrator), QUORVIPUBLICO (read
// only), created under the engine administrator SYSDBA.
//
// Their passwords are installation settings, enciphered in the registry store
// under "Software\Quorvi\Seguridad", one value per account; no routine here
// shows, logs or stores them in the clear.
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

namespace basedatos {

enum class CuentaBaseDatos { Administrador, Nomina, Publico, Motor };

// The account's name on the engine ("QUORVIADMON", ..., "SYSDBA").
QString NombreCuenta(CuentaBaseDatos cuenta);

// The deciphered password of the account; empty when it was never set. The
// engine administrator's falls back on ISC_PASSWORD, the Firebird tools' own
// variable, when the store has none.
QString ClaveCuenta(CuentaBaseDatos cuenta);
QString ClaveAdministrador();
QString ClaveNomina();
QString ClavePublico();
QString ClaveMotor();

// Stores the password enciphered (the installer's step). Raises
// plataforma::Error as CifrarClave (common/FncQuorvi.h) does; nothing is
// stored then.
void GuardarClaveCuenta(CuentaBaseDatos cuenta, const QString& clave);

// True for a code that may be part of a file name: one or more of 0-9.
bool SoloDigitos(const QString& codigo);
// <carpeta>/QVADPS<almacen>.PJQ, the store database of the store code read
// from the registry. Raises plataforma::Error when the code is empty (the
// registry value could not be deciphered) or holds anything but digits: it
// becomes part of a file name.
QString ArchivoBaseTienda(const QString& carpeta, const QString& almacen);
// <carpeta>/<caja><ddmmyy>.PJQ, a till's station database of the day (the file
// the till makes: on this system the case of the name counts), with
// the same check of the till code.
QString ArchivoBaseCaja(const QString& carpeta, const QString& caja, const QDate& dia);
// Gives every account without a password a random one (eight characters for
// the public account, twenty for the others). The engine administrator's is
// left alone: the engine's installation sets it.
void GenerarClavesFaltantes();

// ---- The one way to a database's connection data --------------------------
// servidor is "host" or "host/port", or empty for the embedded engine.

// Connection path "<server>:<database path>"; an empty server means the
// embedded engine and the path alone (plataforma::ArmarDireccion).
QString RutaConexion(const QString& servidor, const QString& rutaBase);

// The file at rutaBase as usuario with clave; escrituraForzada as in
// fb::Conexion (-1 leaves the file's setting alone).
fb::Conexion ConexionCuenta(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave, int escrituraForzada = -1);

// How every program of the suite connects: QUORVIADMON with its password and
// role RDB$ADMIN (the account reaches tables it does not own through the
// database's administrator role; where the role is not granted it changes
// nothing).
fb::Conexion ConexionAdministrador(const QString& servidor, const QString& rutaBase);

// The engine administrator SYSDBA with its installation password.
fb::Conexion ConexionMotor(const QString& servidor, const QString& rutaBase);

// SELECT on every table and view and EXECUTE on every procedure to
// QUORVIPUBLICO. A failing grant raises the engine's error; the result is
// always true.
bool OtorgarPermisosPublico(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave);

// Every database right to the grantee, statement by statement, ending with
// the database's administrator role (the grantee connects with role
// RDB$ADMIN to reach every table); false at the first statement the engine
// rejects (the rest are not run) and for a grantee that is not an account
// name.
[[nodiscard]] bool OtorgarPermisosUsuario(const QString& servidor, const QString& rutaBase, const QString& usuario,
                                          const QString& beneficiario, const QString& clave);

// Creates the three accounts (or sets their current passwords when they
// exist; a failure of that is shown) and grants the public rights on the
// database. The result is always true.
bool CrearUsuariosBaseDatos(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave);

// True when the server accepts the credentials, false when it rejects them;
// any other failure (an unreachable server) raises fb::Error.
[[nodiscard]] bool VerificarUsuarioServidor(const QString& servidor, const QString& usuario, const QString& clave);

}  // namespace basedatos
