/*
 * Turns the suite's fixed set of accounts into engine names, stored passwords, database file paths
 * and connection data, and creates the accounts with their rights on a database. One name per
 * account serves both as registry value and as engine user, so the password that is read or
 * written always belongs to the user it is sent for. Connections are put together in
 * ConexionCuenta, which the administrator and engine variants and the granting routines use.
 * Account creation takes its passwords from the registry, so they have to be stored before it
 * runs.
 */
#include "database/UntQuorvi_FB_Utilidades.h"

#include "common/FncQuorvi.h"
#include "platform/Firebird.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace basedatos {

using plataforma::ErrorRegistro;
using plataforma::Registro;

namespace {

// ClaveCuenta reads under this path as it stands, while GuardarClaveCuenta opens it with a leading
// backslash; both must keep naming the same key.
const QString kClaveSeguridad = QStringLiteral("Software\\Quorvi\\Seguridad");

// The result is used as a registry value name and as a user name in SQL. Changing a string here
// would leave the password stored under the old name unread.
QString NombreValor(CuentaBaseDatos cuenta) {
    switch (cuenta) {
    case CuentaBaseDatos::Administrador: return QStringLiteral("QUORVIADMON");
    case CuentaBaseDatos::Nomina: return QStringLiteral("QUORVINOMINA");
    case CuentaBaseDatos::Publico: return QStringLiteral("QUORVIPUBLICO");
    case CuentaBaseDatos::Motor: return QStringLiteral("SYSDBA");
    }
    // Reached only by a value outside the four enumerators, which gets an empty name.
    return {};
}

// A password goes into CREATE/ALTER USER as a quoted literal: quotes doubled.
QString Literal(const QString& texto) { return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Guards names that are pasted unquoted into GRANT statements. The letter test on the first
// character accepts letters beyond ASCII, but the loop then rejects them: "CAJA_1" passes, "1CAJA"
// fails at the first test and "ÑAME" in the loop.
bool EsNombreCuenta(const QString& s) {
    if (s.isEmpty() || s.size() > 31 || !s[0].isLetter())
        return false;
    for (QChar c : s)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'$')))
            return false;
    return true;
}

// Runs one statement in a transaction committed at once; false when the
// engine rejects it (the transaction is rolled back).
bool Ejecutar(fb::Database& db, const QString& sql, QString* error = nullptr) {
    // Stands outside the try, so an exception while the transaction is being constructed reaches
    // the caller instead of becoming false.
    fb::Transaction tr(db);
    try {
        db.ExecuteImmediate(tr, sql);
        tr.Commit();
        return true;
    } catch (const fb::Error& e) {
        if (error)
            *error = e.Mensaje();
        return false;
    }
}

// The alphabet leaves out I, O, l, 0 and 1, which are easily misread. It has 57 symbols; sizeof
// also counts the closing null, hence the minus one, and bounded(57) gives indexes 0 to 56.
QString ClaveAleatoria(int largo) {
    static const char simbolos[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString r;
    for (int i = 0; i < largo; ++i)
        r += QChar::fromLatin1(simbolos[QRandomGenerator::system()->bounded(int(sizeof simbolos) - 1)]);
    return r;
}

}  // namespace

QString NombreCuenta(CuentaBaseDatos cuenta) { return NombreValor(cuenta); }

QString ClaveCuenta(CuentaBaseDatos cuenta) {
    const QString cifrada = Registro::Leer(kClaveSeguridad, NombreValor(cuenta));
    QString clave = cifrada.isEmpty() ? QString() : DesEncriptar(cifrada);
    // Tests the deciphered text, so the variable also steps in when a stored value deciphers to
    // nothing.
    if (clave.isEmpty() && cuenta == CuentaBaseDatos::Motor)
        clave = qEnvironmentVariable("ISC_PASSWORD");
    return clave;
}

QString ClaveAdministrador() { return ClaveCuenta(CuentaBaseDatos::Administrador); }
QString ClaveNomina() { return ClaveCuenta(CuentaBaseDatos::Nomina); }
QString ClavePublico() { return ClaveCuenta(CuentaBaseDatos::Publico); }
QString ClaveMotor() { return ClaveCuenta(CuentaBaseDatos::Motor); }

bool SoloDigitos(const QString& codigo) {
    // Anchored with \z because $ would also match before a final line break: "01" passes, "01"
    // followed by a newline does not. The plus sign makes an empty code fail.
    static const QRegularExpression digitos(QStringLiteral("\\A[0-9]+\\z"));
    return digitos.match(codigo).hasMatch();
}

namespace {

// A code of the registry that names a file: deciphered, and digits only. de:
// "del almacén"; valor: the registry value it came from.
void ComprobarCodigoRegistro(const QString& codigo, const QString& de, const QString& valor) {
    // Tested before the digits, which an empty code would fail as well, so that a deciphering
    // problem gets its own message.
    if (codigo.isEmpty())
        throw plataforma::Error(QStringLiteral("No se pudo descifrar el código %1 (valor \"%2\" del registro): la "
                                               "clave de cifrado %3 no es la de esta instalación o falta.")
                                    .arg(de, valor, plataforma::ArchivoClaveCifrado()));
    if (!SoloDigitos(codigo))
        throw plataforma::Error(
            QStringLiteral("El código %1 del registro no es válido (\"%2\"): solo admite dígitos.").arg(de, codigo));
}

}  // namespace

QString ArchivoBaseTienda(const QString& carpeta, const QString& almacen) {
    ComprobarCodigoRegistro(almacen, QStringLiteral("del almacén"), QStringLiteral("Almacen"));
    return plataforma::Ruta({carpeta, QStringLiteral("QVADPS%1.PJQ").arg(almacen)});
}

QString ArchivoBaseCaja(const QString& carpeta, const QString& caja, const QDate& dia) {
    ComprobarCodigoRegistro(caja, QStringLiteral("de la caja"), QStringLiteral("Caja"));
    // Till "01" on 5 March 2024 gives "01050324.PJQ".
    return plataforma::Ruta({carpeta, QStringLiteral("%1%2.PJQ").arg(caja, dia.toString(QStringLiteral("ddMMyy")))});
}

void GuardarClaveCuenta(CuentaBaseDatos cuenta, const QString& clave) {
    // Enciphered before the registry is opened, so an exception here leaves the stored value
    // untouched.
    const QString cifrada = CifrarClave(clave, QStringLiteral("de la cuenta %1").arg(NombreValor(cuenta)));
    Registro r;
    if (!r.AbrirClave(u'\\' + kClaveSeguridad, true))
        throw ErrorRegistro(QStringLiteral("No se pudo abrir la clave %1 del registro.").arg(kClaveSeguridad));
    r.EscribirCadena(NombreValor(cuenta), cifrada);
}

// Changes the registry only; the engine learns the new passwords when CrearUsuariosBaseDatos
// creates or alters the users. A password that reads back non-empty is kept, so a second run does
// not replace it.
void GenerarClavesFaltantes() {
    for (CuentaBaseDatos c : {CuentaBaseDatos::Administrador, CuentaBaseDatos::Nomina, CuentaBaseDatos::Publico})
        if (ClaveCuenta(c).isEmpty())
            GuardarClaveCuenta(c, ClaveAleatoria(c == CuentaBaseDatos::Publico ? 8 : 20));
}

QString RutaConexion(const QString& servidor, const QString& rutaBase) {
    return plataforma::ArmarDireccion(servidor, rutaBase);
}

// Leaves the role unset; a caller that needs one sets it on the result, as ConexionAdministrador
// does.
fb::Conexion ConexionCuenta(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave, int escrituraForzada) {
    fb::Conexion c;
    c.ruta = RutaConexion(servidor, rutaBase);
    c.usuario = usuario;
    c.clave = clave;
    c.escrituraForzada = escrituraForzada;
    return c;
}

fb::Conexion ConexionAdministrador(const QString& servidor, const QString& rutaBase) {
    fb::Conexion c =
        ConexionCuenta(servidor, rutaBase, NombreValor(CuentaBaseDatos::Administrador), ClaveAdministrador());
    c.rol = QStringLiteral("RDB$ADMIN");
    return c;
}

fb::Conexion ConexionMotor(const QString& servidor, const QString& rutaBase) {
    return ConexionCuenta(servidor, rutaBase, NombreValor(CuentaBaseDatos::Motor), ClaveMotor());
}

bool OtorgarPermisosPublico(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave) {
    fb::Database db;
    db.Open(ConexionCuenta(servidor, rutaBase, usuario, clave));
    // Each call grants on one kind of object in a single transaction, so an exception on one name
    // leaves none of that call's grants committed. The grants of an earlier call stay.
    auto otorgar = [&db](const QString& consulta, const QString& forma) {
        fb::Transaction tr(db);
        QStringList nombres;
        {
            // The names are collected first and the query ends with this block, so no cursor is
            // open on the system tables while the grants run.
            fb::Query q(db, tr, consulta);
            // Firebird pads the names in its system tables with blanks, hence the trimming.
            for (q.ExecQuery(); !q.Eof(); q.Next())
                nombres << q.FieldAt(0).AsString().trimmed();
        }
        for (const QString& nombre : nombres)
            db.ExecuteImmediate(tr, forma.arg(nombre));
        tr.Commit();
    };
    // rdb$relations lists views along with tables, so this one query covers both; system flag 0
    // keeps the engine's own tables out.
    otorgar(QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0"),
            QStringLiteral("GRANT SELECT ON %1 TO QUORVIPUBLICO"));
    otorgar(QStringLiteral("select rdb$procedure_name from rdb$procedures where rdb$system_flag = 0"),
            QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO QUORVIPUBLICO"));
    db.Close();
    return true;
}

bool OtorgarPermisosUsuario(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& beneficiario, const QString& clave) {
    // Checked before connecting, because the name becomes part of the text of every statement
    // below.
    if (!EsNombreCuenta(beneficiario))
        return false;
    fb::Database db;
    db.Open(ConexionCuenta(servidor, rutaBase, usuario, clave));
    const QString& g = beneficiario;
    QStringList sentencias = {
        QStringLiteral("grant all database to user %1 with grant option").arg(g),
        QStringLiteral("grant create database to user %1").arg(g),
        QStringLiteral("grant alter database to user %1").arg(g),
        QStringLiteral("grant drop database to user %1").arg(g),
        QStringLiteral("grant create sequence to user %1").arg(g),
    };
    // Adds ten statements to the five above; with the role grant at the end the list has sixteen.
    for (const char* clase : {"table", "view", "procedure", "function", "generator", "sequence", "domain", "exception",
                              "character set", "collation"})
        sentencias << QStringLiteral("grant all %1 to user  %2  with grant option").arg(QLatin1String(clase), g);
    // The rights above cover creating objects, not the rows of tables that
    // SYSDBA owns: the database's administrator role does, for connections
    // made with role RDB$ADMIN.
    sentencias << QStringLiteral("grant rdb$admin to %1").arg(g);
    // Each statement commits by itself, so the rights granted before a rejected one remain in
    // force.
    for (const QString& s : sentencias)
        if (!Ejecutar(db, s))
            return false;
    db.Close();
    return true;
}

bool CrearUsuariosBaseDatos(const QString& servidor, const QString& rutaBase, const QString& usuario,
                            const QString& clave) {
    fb::Database db;
    db.Open(ConexionCuenta(servidor, rutaBase, usuario, clave));
    auto mostrar = [](const QString& error) { MensajeDlg(error, {}, mtError, mbOK); };
    // A failure on one account is shown and the loop goes on to the next.
    for (CuentaBaseDatos c : {CuentaBaseDatos::Administrador, CuentaBaseDatos::Nomina}) {
        const QString nombre = NombreValor(c);
        const QString pw = Literal(ClaveCuenta(c));
        // The order matters: the user must exist before rights are granted to it. For an existing
        // user the engine rejects the first statement, the loop below stops there, and the ALTER
        // USER sets the current password.
        const QStringList crear = {
            QStringLiteral("create user %1 password %2  grant admin role").arg(nombre, pw),
            QStringLiteral("grant all database to user %1 with grant option").arg(nombre),
            QStringLiteral("grant create database to user %1").arg(nombre),
            QStringLiteral("grant alter database to user %1").arg(nombre),
            QStringLiteral("grant drop database to user %1").arg(nombre),
            QStringLiteral("grant create sequence to user %1").arg(nombre),
            QStringLiteral("grant rdb$admin to %1").arg(nombre),
        };
        bool bien = true;
        for (const QString& s : crear)
            if (!(bien = Ejecutar(db, s)))
                break;
        QString error;
        // Only the ALTER's message is kept for display; a rejected CREATE is the normal outcome
        // for an existing account and is not reported.
        if (!bien &&
            !Ejecutar(db, QStringLiteral("alter user %1 password %2  grant admin role").arg(nombre, pw), &error))
            mostrar(error);
    }
    {
        // Created without the admin role or any grant; its rights come from OtorgarPermisosPublico
        // at the end.
        const QString pw = Literal(ClavePublico());
        QString error;
        if (!Ejecutar(db, QStringLiteral("create user QUORVIPUBLICO password %1").arg(pw)) &&
            !Ejecutar(db, QStringLiteral("alter user QUORVIPUBLICO password %1").arg(pw), &error))
            mostrar(error);
    }
    // The accounts are already committed one statement at a time, so the new connection opened by
    // the next call finds QUORVIPUBLICO. An engine error in that call goes through to the caller.
    db.Close();
    OtorgarPermisosPublico(servidor, rutaBase, usuario, clave);
    return true;
}

bool VerificarUsuarioServidor(const QString& servidor, const QString& usuario, const QString& clave) {
    try {
        // The version itself is discarded; getting an answer shows that the login was accepted,
        // and no database file is needed for it.
        fb::VersionServidor(servidor, usuario, clave);
        return true;
    } catch (const fb::Error& e) {
        if (fb::EsAccesoRechazado(e))
            return false;
        // Passed on so that a caller does not take an unreachable server for a wrong password.
        throw;
    }
}

}  // namespace basedatos
