// The updater on a till whose databases live behind the loopback server:
// the accounts are set up before the till template is opened with them.
#include "setup/Actualizador.h"

#include "common/ClavesRegistro.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using namespace basedatos;
using plataforma::Registro;

using prueba::Base;

// Like prueba::CambioVersion but through the loopback server; VERSION must have a row here, since
// Eof() is not tested.
double CambioPorServidor(const QString& ruta) {
    fb::Database db;
    db.Open(prueba::ConexionServidor(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, QStringLiteral("SELECT CAMBIO FROM VERSION"));
    q.ExecQuery();
    return q.FieldAt(0).AsDouble();
}

TEST(ActualizadorServidor, UnaCajaNuevaTomaLaClaveActualDelAdministradorYSeActualiza) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    const prueba::Instalacion i = prueba::Instalar(carpeta, false, QStringLiteral("L"));
    {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        r.EscribirCadena(QStringLiteral("Servidor"), servidor);
    }
    // Set after Instalar, whose environment selects the embedded engine: from here on the
    // machine's files go through the server.
    qputenv("QUORVI_SERVIDOR_LOCAL", servidor.toUtf8());
    prueba::CopiarBase(Base::PlantillaNueva, i.Plantilla());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    // The accounts as the station stores them. The administrator's password differs from the one
    // the server gets below, and the updater has to bring the server in line.
    GuardarClaveCuenta(CuentaBaseDatos::Administrador, QStringLiteral("clave-actual-1"));
    GuardarClaveCuenta(CuentaBaseDatos::Nomina, QStringLiteral("nomina-actual-1"));
    GuardarClaveCuenta(CuentaBaseDatos::Publico, QStringLiteral("pub12345"));
    // The server knows the administrator with an older password.
    {
        fb::Database db;
        // CREATE USER needs a connection, so a throwaway database provides it. Accounts belong to
        // the server and not to the database, so QUORVIADMON outlives Drop().
        db.Create(prueba::ConexionServidor(carpeta + QStringLiteral("/cuentas.fdb")));
        db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD 'clave-vieja'"));
        db.Drop();
    }
    // Without this check the login at the end could succeed for the wrong reason.
    ASSERT_FALSE(VerificarUsuarioServidor(servidor, QStringLiteral("QUORVIADMON"), ClaveAdministrador()));

    QStringList mensajes, errores;
    // Answers each box with its default button, so nothing waits for a user, and keeps its text.
    // The lambda refers to the local mensajes, so it is taken out again before the test ends.
    plataforma::InstalarRespondedor([&](const plataforma::Mensaje& m) {
        mensajes << m.texto;
        return m.resultados.value(m.porDefecto);
    });
    {
        actualizacion::Actualizador a(i.actualiza);
        a.AlErrores([&](const QString& linea, const QString& causa) { errores << linea + causa; });
        ASSERT_TRUE(a.Iniciar(QStringLiteral("C")));
        ASSERT_TRUE(a.Seleccionar(actualizacion::kCajaSinRed)) << mensajes.join(u'\n').toStdString();
        EXPECT_TRUE(a.Actualizar()) << errores.join(u'\n').toStdString();
    }
    plataforma::InstalarRespondedor({});
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(i.caja + QStringLiteral("/BaseDeDatos/QVUSPS.PJQ")));
    // The login refused before the run now works: the server has taken the station's password.
    EXPECT_TRUE(VerificarUsuarioServidor(servidor, QStringLiteral("QUORVIADMON"), QStringLiteral("clave-actual-1")));
    EXPECT_EQ(CambioPorServidor(i.Plantilla()), prueba::CambiosProyecto(QStringLiteral("caja")).back().numero);
}

}  // namespace
