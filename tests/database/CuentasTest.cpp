/*
 * Exercises the database accounts against a real Firebird server: creating them, checking their
 * logins, granting rights, and storing their passwords. The fixture builds a small database and
 * collects message texts. Tests first save passwords with GuardarClaveCuenta, then run
 * CrearUsuariosBaseDatos, which brings the server accounts in line with them, and finally connect
 * as those accounts to see what each may do. The last test needs no server and looks only at
 * password generation and the registry file.
 */
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"
#include "platform/Mensajes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <QFile>

namespace {

using namespace basedatos;

class Cuentas : public ::testing::Test {
protected:
    // QUORVI_REGISTRY is set before a test saves any password, so that passwords go to this test's
    // registro.ini.
    void SetUp() override {
        QUORVI_REQUIERE_SERVIDOR();
        carpeta_ = prueba::CarpetaPrueba();
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toLocal8Bit());
        servidor_ = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
        ruta_ = carpeta_ + QStringLiteral("/cuentas.fdb");
        fb::Database db;
        db.Create(prueba::ConexionServidor(ruta_));
        // SET TERM switches the terminator to ^ because the procedure body contains semicolons,
        // which would otherwise cut it into pieces. Table, view and procedure are each there so
        // that rights on every kind can be tried.
        fb::Script(db).Ejecutar(QStringLiteral(
            "CREATE TABLE ARTICULO (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20));\n"
            "CREATE VIEW V_ARTICULO AS SELECT NOMBRE FROM ARTICULO;\n"
            "SET TERM ^ ;\nCREATE PROCEDURE UNO RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\nSET TERM ; ^\n"
            "INSERT INTO ARTICULO VALUES (1, 'Pan');\n"));
        // Collects message texts, so a test can require that an operation raised none.
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            mensajes_ << m.texto;
            return 1;
        });
    }
    // The installed lambda captures this fixture, which is destroyed after each test; leaving it
    // in place would let a later message write through a dangling pointer.
    void TearDown() override { plataforma::InstalarRespondedor({}); }

    // Any fb::Error counts as a refusal, so false alone doesn't tell a wrong password from an
    // unreachable server. Pair it with a login that succeeds.
    bool Conecta(const QString& usuario, const QString& clave) {
        fb::Database db;
        fb::Conexion c = prueba::ConexionServidor(ruta_);
        c.usuario = usuario;
        c.clave = clave;
        try {
            db.Open(c);
            return true;
        } catch (const fb::Error&) {
            return false;
        }
    }
    QString carpeta_, servidor_, ruta_;
    QStringList mensajes_;
};

TEST_F(Cuentas, CreaLasTresCuentasYElPublicoSoloLee) {
    // A quote in a password must not end the statement's literal.
    GuardarClaveCuenta(CuentaBaseDatos::Administrador, QStringLiteral("adm'in 1"));
    GuardarClaveCuenta(CuentaBaseDatos::Nomina, QStringLiteral("nomina-1"));
    GuardarClaveCuenta(CuentaBaseDatos::Publico, QStringLiteral("pub12345"));
    const QString sysdba = qEnvironmentVariable("ISC_PASSWORD");
    EXPECT_EQ(ClaveMotor(), sysdba);
    ASSERT_TRUE(CrearUsuariosBaseDatos(servidor_, ruta_, QStringLiteral("SYSDBA"), sysdba));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(Conecta(QStringLiteral("QUORVIADMON"), QStringLiteral("adm'in 1")));
    EXPECT_TRUE(Conecta(QStringLiteral("QUORVINOMINA"), QStringLiteral("nomina-1")));

    fb::Database pub;
    fb::Conexion c = prueba::ConexionServidor(ruta_);
    c.usuario = QStringLiteral("QUORVIPUBLICO");
    c.clave = QStringLiteral("pub12345");
    pub.Open(c);
    fb::Transaction tr(pub);
    {
        fb::Query q(pub, tr, QStringLiteral("SELECT NOMBRE FROM V_ARTICULO"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Pan"));
        fb::Query p(pub, tr, QStringLiteral("SELECT N FROM UNO"));
        p.ExecQuery();
        EXPECT_EQ(p.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    }
    // Key 2 is free, since SetUp inserts only key 1, so a duplicate key can't be what stops this
    // insert. The isc_no_priv check then pins the failure to the missing right.
    fb::Query ins(pub, tr, QStringLiteral("INSERT INTO ARTICULO VALUES (2, 'Leche')"));
    try {
        ins.ExecQuery();
        FAIL() << "the public account could insert";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.TieneCodigo(isc_no_priv)) << e.what();
    }

    // Run again with the accounts in place: the passwords become the current ones.
    GuardarClaveCuenta(CuentaBaseDatos::Administrador, QStringLiteral("otra-clave"));
    ASSERT_TRUE(CrearUsuariosBaseDatos(servidor_, ruta_, QStringLiteral("SYSDBA"), sysdba));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The old password must stop working, which shows that the second run replaced it.
    EXPECT_FALSE(Conecta(QStringLiteral("QUORVIADMON"), QStringLiteral("adm'in 1")));
    EXPECT_TRUE(Conecta(QStringLiteral("QUORVIADMON"), QStringLiteral("otra-clave")));
    EXPECT_TRUE(VerificarUsuarioServidor(servidor_, QStringLiteral("QUORVIADMON"), ClaveAdministrador()));
}

TEST_F(Cuentas, VerificarDistingueClaveMalaDeServidorCaido) {
    EXPECT_TRUE(VerificarUsuarioServidor(servidor_, QStringLiteral("SYSDBA"), ClaveMotor()));
    EXPECT_FALSE(VerificarUsuarioServidor(servidor_, QStringLiteral("SYSDBA"), QStringLiteral("no-es")));
    // Port 1 is expected to have no server behind it. An unreachable server must throw, while a
    // rejected password returns false.
    EXPECT_THROW(
        (void)VerificarUsuarioServidor(QStringLiteral("127.0.0.1/1"), QStringLiteral("SYSDBA"), QStringLiteral("x")),
        fb::Error);
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Cuentas, OtorgarTodoSeDetieneEnLaSentenciaRechazada) {
    const QString sysdba = ClaveMotor();
    GuardarClaveCuenta(CuentaBaseDatos::Administrador, QStringLiteral("admin-2"));
    ASSERT_TRUE(CrearUsuariosBaseDatos(servidor_, ruta_, QStringLiteral("SYSDBA"), sysdba));
    // The third argument is the account that grants, signing in with the last argument; the fourth
    // receives the rights.
    EXPECT_TRUE(
        OtorgarPermisosUsuario(servidor_, ruta_, QStringLiteral("SYSDBA"), QStringLiteral("QUORVIADMON"), sysdba));
    {
        // The administrator account reaches the rows of SYSDBA's tables.
        fb::Database db;
        db.Open(ConexionAdministrador(servidor_, ruta_));
        fb::Transaction tr(db);
        fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) FROM ARTICULO"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
        fb::Query ins(db, tr, QStringLiteral("INSERT INTO ARTICULO VALUES (5, 'Sal')"));
        ins.ExecQuery();
    }
    // The public account holds no right to pass on: its first grant fails.
    GuardarClaveCuenta(CuentaBaseDatos::Publico, QStringLiteral("pub12345"));
    // Accounts belong to the server and outlive each test's database, so this run is needed to
    // make pub12345 the current password before the next call signs in with it.
    ASSERT_TRUE(CrearUsuariosBaseDatos(servidor_, ruta_, QStringLiteral("SYSDBA"), sysdba));
    EXPECT_FALSE(OtorgarPermisosUsuario(servidor_, ruta_, QStringLiteral("QUORVIPUBLICO"), QStringLiteral("OTRO"),
                                        QStringLiteral("pub12345")));
    // A user name holding a semicolon and a space must be refused even when SYSDBA's password is
    // right.
    EXPECT_FALSE(OtorgarPermisosUsuario(servidor_, ruta_, QStringLiteral("SYSDBA"), QStringLiteral("X; DROP"), sysdba));
}

TEST(ClavesCuentas, GeneradasCifradasYDelLargoPedido) {
    const QString carpeta = prueba::CarpetaPrueba();
    qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registro.ini")).toLocal8Bit());
    GenerarClavesFaltantes();
    EXPECT_EQ(ClavePublico().size(), 8);
    EXPECT_EQ(ClaveAdministrador().size(), 20);
    const QString antes = ClaveAdministrador();
    // A second call fills only what is missing; replacing an existing password would lock out
    // accounts already created with it.
    GenerarClavesFaltantes();
    EXPECT_EQ(ClaveAdministrador(), antes);
    QFile f(carpeta + QStringLiteral("/registro.ini"));
    // Must be an assertion that stops the test: with an unopened file readAll returns nothing, and
    // both checks below would pass without testing anything.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenido = f.readAll();
    EXPECT_FALSE(contenido.contains(antes.toLatin1()));
    EXPECT_FALSE(contenido.contains(ClavePublico().toLatin1()));
}

}  // namespace
