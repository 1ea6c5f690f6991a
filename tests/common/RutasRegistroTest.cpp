// The readers of the install keys: the back office's paths (LeerRutasPos)
// and the till's (LeerRegRutas), on the registry values the installer
// writes.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using plataforma::Registro;
using prueba::Instalacion;

// A fixed day keeps the dated transfer file name predictable.
const QDate kDia(2026, 3, 15);

// Gives each test an install under the test folder, whose registry values the tests then change
// before calling a reader. Windows paths are redirected into that folder too, so shares and drive
// C resolve to local directories.
class RutasRegistro : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        instalacion_ = prueba::Instalar(carpeta_, true, QStringLiteral("C"));
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
        // These two values steer the path translation: a share \\SRV1\x becomes
        // <folder>/red/srv1/x, and C:\x becomes <folder>/c/x.
        r.EscribirCadena(QStringLiteral("MontajeRed"), carpeta_ + QStringLiteral("/red"));
        r.EscribirCadena(QStringLiteral("UnidadC"), carpeta_ + QStringLiteral("/c"));
    }
    // The environment belongs to the whole process, so a host set by one test would otherwise
    // reach the next one.
    void TearDown() override { qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray()); }

    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // the old value and the failure is still recorded.
    static void Escribir(const QString& clave, const QString& valor, const QString& texto) {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(clave, false));
        r.EscribirCadena(valor, texto);
    }
    // Removes the value itself, which lets a test tell a missing value from an empty one. The
    // result is dropped, so the helper does not report whether the value was there.
    static void Borrar(const QString& clave, const QString& valor) {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(clave, false));
        (void)r.BorrarValor(valor);
    }

    QString carpeta_;
    Instalacion instalacion_;
};

TEST_F(RutasRegistro, UnServidorSeConectaPorEsteEquipoAunqueElRegistroNombreOtro) {
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Servidor"), QStringLiteral("OTRO"));
    const QString carpetaBase = instalacion_.administrador + QStringLiteral("/BaseDeDatos");
    for (const char* local : {"127.0.0.1", "localhost/3051", ""}) {
        qputenv("QUORVI_SERVIDOR_LOCAL", local);
        const TRutasPos r = LeerRutasPos();
        EXPECT_EQ(r.Servidor, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(r.Tipo, u'S');
        EXPECT_EQ(r.Almacen, QStringLiteral("01"));
        EXPECT_EQ(r.Programa, instalacion_.administrador);
        EXPECT_EQ(r.Archivos, instalacion_.administrador + QStringLiteral("/Archivos"));
        EXPECT_EQ(r.BaseDatos, carpetaBase);
        EXPECT_EQ(r.ServidorConexion, QString::fromLatin1(local));
        // A host goes before the folder with a colon, as in "localhost/3051:<folder>". With no
        // host the bare folder is expected, without a leading colon.
        EXPECT_EQ(r.ServidorBaseDatos, *local ? QString::fromLatin1(local) + u':' + carpetaBase : carpetaBase) << local;
    }
    // The registry keeps what it held.
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Servidor")), QStringLiteral("OTRO"));
}

// A client reaches the server's files through a share built from its own program path: the drive
// letter gives way to the server name, and the rest of the path stays. Programa itself is still a
// path on drive C.
TEST_F(RutasRegistro, UnClienteTomaLosArchivosDelRecursoDelServidor) {
    // Written in Windows form on purpose, since the share is derived from the part after the drive
    // letter.
    const QString programa = QStringLiteral("C:\\Velmora\\Rerurizuvirez Ozidur Ez Arera");
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Tipo"), QStringLiteral("C"));
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Programa"), programa);
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Servidor"), QStringLiteral("SRV1"));
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Base de datos"), programa + QStringLiteral("\\BaseDeDatos"));
    const TRutasPos r = LeerRutasPos();
    EXPECT_EQ(r.Archivos,
              plataforma::RutaLocal(QStringLiteral("\\\\SRV1\\Velmora\\Rerurizuvirez Ozidur Ez Arera\\Archivos")));
    // The check above uses the same translation function for its expected value; this one spells
    // the path out, so an error in that function cannot hide. The host folder is in lower case
    // although the registry says SRV1.
    EXPECT_EQ(r.Archivos, carpeta_ + QStringLiteral("/red/srv1/Velmora/Rerurizuvirez Ozidur Ez Arera/Archivos"));
    EXPECT_EQ(r.Programa, carpeta_ + QStringLiteral("/c/Velmora/Rerurizuvirez Ozidur Ez Arera"));
    EXPECT_EQ(r.Servidor, QStringLiteral("SRV1"));
    // The database path follows the drive C mapping, not the share, and only then gets the server
    // name in front.
    EXPECT_EQ(r.ServidorBaseDatos, QStringLiteral("SRV1:") + carpeta_ +
                                       QStringLiteral("/c/Velmora/Rerurizuvirez Ozidur Ez Arera/BaseDeDatos"));
    EXPECT_EQ(r.Tipo, u'C');
}

// Reading has a side effect here: a blank server and a missing database folder are filled in and
// saved to the registry. A server that is already set is left alone, as the test with OTRO shows.
TEST_F(RutasRegistro, UnaInstalacionSinServidorNiBaseRecibeAmbosValores) {
    Escribir(kClaveRegistroAdministrador, QStringLiteral("Servidor"), QString());
    Borrar(kClaveRegistroAdministrador, QStringLiteral("Base de datos"));
    const QString carpetaBase = instalacion_.administrador + QStringLiteral("/BaseDeDatos");
    const TRutasPos r = LeerRutasPos();
    // Read straight from the registry, to prove that the defaults were stored and not merely
    // returned.
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Servidor")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Base de datos")), carpetaBase);
    EXPECT_EQ(r.Servidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r.BaseDatos, carpetaBase);
    // QUORVI_SERVIDOR_LOCAL is empty in the install: the embedded engine.
    EXPECT_EQ(r.ServidorBaseDatos, carpetaBase);
}

// With the install keys gone, both readers return empty structures and must not create the keys
// again by storing defaults.
TEST_F(RutasRegistro, SinClaveNoSeLeeNiSeEscribeNada) {
    Registro r;
    ASSERT_TRUE(r.BorrarClave(kClaveRegistroAdministrador));
    ASSERT_TRUE(r.BorrarClave(kClaveRegistroCajas));
    // Taken after the deletions, which themselves change the registry file; from here on its
    // content must stay the same.
    const QByteArray antes = prueba::Huella(r.Archivo());
    const TRutasPos pos = LeerRutasPos();
    EXPECT_TRUE(pos.Programa.isEmpty() && pos.Servidor.isEmpty() && pos.ServidorBaseDatos.isEmpty());
    EXPECT_TRUE(pos.Tipo.isNull());
    const TRegRutas caja = LeerRegRutas(kDia);
    EXPECT_TRUE(caja.Programa.isEmpty() && caja.RutaAdmin.isEmpty() && caja.ArchivoAdmin.isEmpty());
    EXPECT_EQ(prueba::Huella(r.Archivo()), antes);
}

// The till key of each kind of till: where the store database and this
// machine's own files are opened.
TEST_F(RutasRegistro, LaCajaArmaSusRutasSegunSuServidor) {
    const QString programa = instalacion_.caja;
    const QString servidorBase = carpeta_ + QStringLiteral("/Servidor");
    Escribir(kClaveRegistroCajas, QStringLiteral("BaseDatosServidor"), servidorBase);
    const struct {
        const char* tipo;
        const char* servidor;
        const char* local;  // QUORVI_SERVIDOR_LOCAL
        const char* servidorAdmin;
        const char* servidorEstacion;
        const char* servidorLeido;
    } casos[] = {
        {"C", "127.0.0.1", "localhost/3051", "localhost/3051", "localhost/3051", ""},
        {"C", " 127.0.0.1 ", "localhost/3051", "localhost/3051", "localhost/3051", ""},
        {"C", "SRV1", "localhost/3051", "SRV1", "", "SRV1"},
        {"C", "", "localhost/3051", "", "localhost/3051", ""},
        {"C", "127.0.0.1", "", "", "", ""},
        {"C", "SRV1", "", "SRV1", "", "SRV1"},
        {"C", "", "", "", "", ""},
    };
    for (const auto& c : casos) {
        // Names the row in each failure, since the checks below do not say which case they belong
        // to.
        SCOPED_TRACE(std::string(c.servidor) + " / " + c.local);
        Escribir(kClaveRegistroCajas, QStringLiteral("Tipo"), QString::fromLatin1(c.tipo));
        Escribir(kClaveRegistroCajas, QStringLiteral("Servidor"), QString::fromLatin1(c.servidor));
        // Set before the read because the rows differ in this variable as well as in the registry
        // values.
        qputenv("QUORVI_SERVIDOR_LOCAL", c.local);
        const TRegRutas r = LeerRegRutas(kDia);
        EXPECT_EQ(r.Caja, QStringLiteral("01"));
        EXPECT_EQ(r.Almacen, QStringLiteral("01"));
        EXPECT_EQ(r.Tipo, u'C');
        EXPECT_EQ(r.Programa, programa);
        EXPECT_EQ(r.CarpetaPrograma, programa);
        EXPECT_EQ(r.BaseDatos, programa + QStringLiteral("/BaseDeDatos"));
        EXPECT_EQ(r.BaseDatosServidor, servidorBase);
        EXPECT_EQ(r.RutaAdmin, servidorBase + QStringLiteral("/BaseDeDatos"));
        EXPECT_EQ(r.ArchivoAdmin, QStringLiteral("QVADPS01.PJQ"));
        EXPECT_EQ(r.Servidor, QString::fromLatin1(c.servidorLeido));
        EXPECT_EQ(r.AdminEnServidor, *c.servidor != 0);
        EXPECT_EQ(r.ServidorAdmin, QString::fromLatin1(c.servidorAdmin));
        EXPECT_EQ(r.ServidorEstacion, QString::fromLatin1(c.servidorEstacion));
    }
}

// A till of type L opens a transfer file in its own TCaja folder instead of the store database.
// The name carries the day as ddmmyy, so 15 March 2026 gives HT150326.PJQ. No store code or store
// host is set, while the station host still follows QUORVI_SERVIDOR_LOCAL.
TEST_F(RutasRegistro, UnaCajaSinRedTrabajaConElArchivoDeTransferenciaDelDia) {
    Escribir(kClaveRegistroCajas, QStringLiteral("Tipo"), QStringLiteral("L"));
    // The till code is kept encrypted in the registry, so the test has to write it through
    // Encriptar for the reader to get 07.
    Escribir(kClaveRegistroCajas, QStringLiteral("Caja"), Encriptar(QStringLiteral("07")));
    qputenv("QUORVI_SERVIDOR_LOCAL", "localhost/3051");
    const TRegRutas r = LeerRegRutas(kDia);
    EXPECT_EQ(r.Caja, QStringLiteral("07"));
    EXPECT_EQ(r.RutaAdmin, instalacion_.caja + QStringLiteral("/TCaja"));
    EXPECT_EQ(r.ArchivoAdmin, QStringLiteral("HT150326.PJQ"));
    // BaseDatosServidor is the till's own folder here, not a server folder.
    EXPECT_EQ(r.BaseDatosServidor, instalacion_.caja);
    EXPECT_TRUE(r.Almacen.isEmpty());
    EXPECT_TRUE(r.ServidorAdmin.isEmpty());
    EXPECT_EQ(r.ServidorEstacion, QStringLiteral("localhost/3051"));

    // Any other kind reads the till code and leaves the paths empty.
    Escribir(kClaveRegistroCajas, QStringLiteral("Tipo"), QStringLiteral("X"));
    // The till code was not rewritten, so 07 shows that it is read whatever the type.
    const TRegRutas otra = LeerRegRutas(kDia);
    EXPECT_EQ(otra.Caja, QStringLiteral("07"));
    EXPECT_TRUE(otra.RutaAdmin.isEmpty() && otra.BaseDatos.isEmpty() && otra.ArchivoAdmin.isEmpty());
}

}  // namespace
