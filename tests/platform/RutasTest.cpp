/*
 * Checks how Windows-style paths and database addresses are turned into paths on this machine.
 * RutaLocal maps drives and network shares to mount folders taken from the registry store, and
 * Ruta joins parts and gives the same kind of result. LeerDireccion splits an address into server
 * and file, and ArmarDireccion builds one from the two; both convert the file part as well. The
 * settings come from the store named by QUORVI_REGISTRY, so that variable has to be set before the
 * calls.
 */
#include "platform/Registro.h"
#include "platform/Rutas.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plataforma;

namespace {

// Each case with a registry store of its own holding the two mount folders.
class Rutas : public ::testing::Test {
protected:
    // One folder is stored with a trailing slash and the other without, so the cases show that
    // joining neither doubles nor loses the separator.
    void SetUp() override {
        const QString carpeta = prueba::CarpetaPrueba();
        qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registry.ini")).toUtf8());
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
        r.EscribirCadena(QStringLiteral("MontajeRed"), QStringLiteral("/mnt/red"));
        r.EscribirCadena(QStringLiteral("UnidadC"), QStringLiteral("/srv/c/"));
    }
    void TearDown() override { qunsetenv("QUORVI_REGISTRY"); }
};

TEST_F(Rutas, RutaLocal) {
    // Drive D has no setting in the store, so its expected path is built from this prefix.
    const QString prefijo = PrefijoInstalacion();
    // A relative path stays relative, repeated slashes shrink to one and a trailing slash is kept.
    // In a network path only the server name goes to lower case: \\SRV1\Velmora becomes
    // /mnt/red/srv1/Velmora. An empty path stays empty instead of becoming a folder.
    const struct {
        QString ruta;
        QString local;
    } casos[] = {
        {QStringLiteral("/opt/quorvi/BaseDeDatos/QVESTPS.PJQ"), QStringLiteral("/opt/quorvi/BaseDeDatos/QVESTPS.PJQ")},
        {QStringLiteral("/opt//quorvi\\TCaja\\HT100326.PJQ"), QStringLiteral("/opt/quorvi/TCaja/HT100326.PJQ")},
        {QStringLiteral("Configuraciones\\Grilla.ini"), QStringLiteral("Configuraciones/Grilla.ini")},
        {QStringLiteral("/opt/quorvi/tmp/"), QStringLiteral("/opt/quorvi/tmp/")},
        {QStringLiteral("C:\\Velmora\\Rerurizuvirez Ozidur Ez Arera\\BaseDeDatos"),
         QStringLiteral("/srv/c/Velmora/Rerurizuvirez Ozidur Ez Arera/BaseDeDatos")},
        {QStringLiteral("c:/Velmora\\TSer/"), QStringLiteral("/srv/c/Velmora/TSer/")},
        {QStringLiteral("C:"), QStringLiteral("/srv/c/")},
        {QStringLiteral("D:\\Copias"), prefijo + QStringLiteral("/unidades/D/Copias")},
        {QStringLiteral("\\\\SRV1\\Velmora\\Rerurizuvirez Ozidur Ez Arera\\Archivos"),
         QStringLiteral("/mnt/red/srv1/Velmora/Rerurizuvirez Ozidur Ez Arera/Archivos")},
        {QStringLiteral("//Srv1/Velmora/Archivos"), QStringLiteral("/mnt/red/srv1/Velmora/Archivos")},
        {QStringLiteral("\\\\srv1"), QStringLiteral("/mnt/red/srv1")},
        {QString(), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RutaLocal(c.ruta), c.local) << c.ruta.toStdString();
}

TEST_F(Rutas, RutaUneLasPartesConUnaBarra) {
    EXPECT_EQ(Ruta({u"/opt/quorvi", u"BaseDeDatos", u"QVESTPS.PJQ"}),
              QStringLiteral("/opt/quorvi/BaseDeDatos/QVESTPS.PJQ"));
    // The parts as the till builds them: a folder, then "\" and a name.
    EXPECT_EQ(Ruta({u"/opt/quorvi/", u"\\BaseDeDatos", u"\\01070324.PJQ"}),
              QStringLiteral("/opt/quorvi/BaseDeDatos/01070324.PJQ"));
    // An empty part adds nothing, not even a slash, and the drive is still mapped after joining.
    EXPECT_EQ(Ruta({u"C:\\Velmora", u"", u"TCaja"}), QStringLiteral("/srv/c/Velmora/TCaja"));
    EXPECT_EQ(Ruta({u"\\\\SRV1\\Velmora", u"Archivos"}), QStringLiteral("/mnt/red/srv1/Velmora/Archivos"));
}

TEST_F(Rutas, SinAjustesLosMontajesCuelganDelPrefijo) {
    // Points to a store without settings, replacing the one from SetUp, so both folders fall back
    // to the installation prefix. The drive letter is put in upper case: 'e' gives unidades/E.
    qputenv("QUORVI_REGISTRY", (prueba::CarpetaPrueba() + QStringLiteral("/vacio.ini")).toUtf8());
    EXPECT_EQ(MontajeRed(), PrefijoInstalacion() + QStringLiteral("/red"));
    EXPECT_EQ(MontajeUnidad(u'e'), PrefijoInstalacion() + QStringLiteral("/unidades/E"));
}

TEST_F(Rutas, DireccionesDeBasesDeDatos) {
    const struct {
        QString direccion;
        // Keeps the port as part of the text, as in "localhost/3057"; Puerto() gives the number,
        // or 0 when none was written.
        QString servidor;
        QString archivo;
        int puerto;
        bool local;
        QString texto;
    } casos[] = {
        {QStringLiteral("/opt/quorvi/BaseDeDatos/QVADPS01.PJQ"),
         {},
         QStringLiteral("/opt/quorvi/BaseDeDatos/QVADPS01.PJQ"),
         0,
         true,
         QStringLiteral("/opt/quorvi/BaseDeDatos/QVADPS01.PJQ")},
        {QStringLiteral("127.0.0.1:/opt/quorvi/BaseDeDatos/QVADPS01.PJQ"), QStringLiteral("127.0.0.1"),
         QStringLiteral("/opt/quorvi/BaseDeDatos/QVADPS01.PJQ"), 0, true,
         QStringLiteral("127.0.0.1:/opt/quorvi/BaseDeDatos/QVADPS01.PJQ")},
        {QStringLiteral("localhost/3057:/d/x.fdb"), QStringLiteral("localhost/3057"), QStringLiteral("/d/x.fdb"), 3057,
         true, QStringLiteral("localhost/3057:/d/x.fdb")},
        {QStringLiteral("SRV1:C:\\Velmora\\BaseDeDatos\\QVADPS01.PJQ"), QStringLiteral("SRV1"),
         QStringLiteral("/srv/c/Velmora/BaseDeDatos/QVADPS01.PJQ"), 0, false,
         QStringLiteral("SRV1:/srv/c/Velmora/BaseDeDatos/QVADPS01.PJQ")},
        {QStringLiteral("192.168.1.20/3050:/srv/tienda/QVADPS02.PJQ"), QStringLiteral("192.168.1.20/3050"),
         QStringLiteral("/srv/tienda/QVADPS02.PJQ"), 3050, false,
         QStringLiteral("192.168.1.20/3050:/srv/tienda/QVADPS02.PJQ")},
        {QStringLiteral("C:\\Velmora\\BaseDeDatos\\QVESTPS.PJQ"),
         {},
         QStringLiteral("/srv/c/Velmora/BaseDeDatos/QVESTPS.PJQ"),
         0,
         true,
         QStringLiteral("/srv/c/Velmora/BaseDeDatos/QVESTPS.PJQ")},
        {QStringLiteral("\\\\SRV1\\Datos\\QVADPS01.PJQ"),
         {},
         QStringLiteral("/mnt/red/srv1/Datos/QVADPS01.PJQ"),
         0,
         true,
         QStringLiteral("/mnt/red/srv1/Datos/QVADPS01.PJQ")},
        // A ':' in a file's own name does not make a server.
        {QStringLiteral("/tmp/copia 10:30.fdb"),
         {},
         QStringLiteral("/tmp/copia 10:30.fdb"),
         0,
         true,
         QStringLiteral("/tmp/copia 10:30.fdb")},
        {QStringLiteral("inet://127.0.0.1:3050//abs/x.fdb"), QStringLiteral("127.0.0.1/3050"),
         QStringLiteral("/abs/x.fdb"), 3050, true, QStringLiteral("inet://127.0.0.1:3050//abs/x.fdb")},
        {QStringLiteral("INET://srv2/datos.fdb"), QStringLiteral("srv2"), QStringLiteral("datos.fdb"), 0, false,
         QStringLiteral("inet://srv2/datos.fdb")},
    };
    for (const auto& c : casos) {
        const DireccionBase d = LeerDireccion(c.direccion);
        EXPECT_EQ(d.servidor, c.servidor) << c.direccion.toStdString();
        EXPECT_EQ(d.archivo, c.archivo) << c.direccion.toStdString();
        EXPECT_EQ(d.Puerto(), c.puerto) << c.direccion.toStdString();
        EXPECT_EQ(d.EnEstaMaquina(), c.local) << c.direccion.toStdString();
        EXPECT_EQ(d.Texto(), c.texto) << c.direccion.toStdString();
    }
    // Without a server the result is just the converted path, with no ':' in front.
    EXPECT_EQ(ArmarDireccion(QString(), QStringLiteral("C:\\x\\QVESTPS.PJQ")), QStringLiteral("/srv/c/x/QVESTPS.PJQ"));
    EXPECT_EQ(ArmarDireccion(QStringLiteral("127.0.0.1"), QStringLiteral("/b//QUORVIXX.ZVQ")),
              QStringLiteral("127.0.0.1:/b/QUORVIXX.ZVQ"));
    // Blanks around the server name are removed, but its case is kept.
    EXPECT_EQ(ArmarDireccion(QStringLiteral(" SRV1 "), QStringLiteral("/b/x")), QStringLiteral("SRV1:/b/x"));
}

TEST_F(Rutas, ServidorLocalComoLoLeeElActualizador) {
    qunsetenv("QUORVI_SERVIDOR_LOCAL");
    EXPECT_EQ(ServidorLocal(), QStringLiteral("127.0.0.1"));
    qputenv("QUORVI_SERVIDOR_LOCAL", "localhost/3057");
    EXPECT_EQ(ServidorLocal(), QStringLiteral("localhost/3057"));
    qputenv("QUORVI_SERVIDOR_LOCAL", "");
    EXPECT_EQ(ServidorLocal(), QString());
    EXPECT_EQ(ArmarDireccion(ServidorLocal(), QStringLiteral("/b/x.fdb")), QStringLiteral("/b/x.fdb"));
    qunsetenv("QUORVI_SERVIDOR_LOCAL");
}

}  // namespace

// The kept files (the report archive) never go to the temporary folder.
TEST(CarpetaDatos, LaDaQuorviDatosOLaCarpetaDeDatosDelUsuario) {
    // Kept so the end of the test can put it back, since other tests run in the same process.
    const QByteArray antes = qgetenv("XDG_DATA_HOME");
    qputenv("QUORVI_DATOS", "/srv/datos\\quorvi");
    // QUORVI_DATOS is used as the whole folder, with its backslash converted. XDG_DATA_HOME below
    // is only a parent, and Quorvi is added to it.
    EXPECT_EQ(plataforma::CarpetaDatos(), QStringLiteral("/srv/datos/quorvi"));
    qunsetenv("QUORVI_DATOS");
    qputenv("XDG_DATA_HOME", "/home/cajero/.datos");
    EXPECT_EQ(plataforma::CarpetaDatos(), QStringLiteral("/home/cajero/.datos/Quorvi"));
    if (antes.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", antes);
}
