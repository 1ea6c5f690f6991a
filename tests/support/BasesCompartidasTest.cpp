// The shared databases and the till install the tests copy: what a copy
// holds, and that the store's users' passwords decipher with its registry.
#include "tests/support/BasesCompartidas.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using plataforma::Registro;

// One copied installation is checked in three layers: what lies on disk, what the registry
// answers, and what the copied databases hold. The checks are EXPECTs, so one missing file still
// lets the others be reported.
TEST(BasesCompartidas, LaInstalacionDeCajaTieneSusArchivosYSuRegistro) {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    // Has to come before the registry reads below: they name a key and a value but no file, so
    // they depend on the copy's registro.ini being the default one by then.
    const prueba::Instalacion i = prueba::CopiarInstalacion(prueba::CarpetaPrueba());
    for (const QString& archivo :
         {i.BaseTienda(), i.administrador + QStringLiteral("/BaseDeDatos/QUORVIXX.ZVQ"), i.Plantilla(), i.Comun(),
          i.ArchivoDiario(), i.Actualizacion(), i.administrador + QStringLiteral("/dbupdate.aqw"),
          i.caja + QStringLiteral("/dbupdate.aqw"), i.caja + QStringLiteral("/libZvqEncripta.so")})
        EXPECT_TRUE(QFileInfo(archivo).isFile()) << archivo.toStdString();
    for (const char* carpeta : {"Admin/TSer", "Admin/Archivos", "Admin/tmp", "Admin/Configuraciones", "Caja/TCaja",
                                "Caja/tmp", "Caja/Configuraciones"})
        EXPECT_TRUE(QFileInfo(i.carpeta + u'/' + QLatin1String(carpeta)).isDir()) << carpeta;

    // The copy's registry names the copy's folders.
    EXPECT_EQ(Registro::ArchivoPorDefecto(), i.carpeta + QStringLiteral("/registro.ini"));
    EXPECT_EQ(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Programa")), i.caja);
    EXPECT_EQ(Registro::Leer(kClaveRegistroCajas, QStringLiteral("BaseDatosServidor")), i.administrador);
    EXPECT_EQ(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Tipo")), QStringLiteral("C"));
    // Caja and Almacen are stored enciphered, unlike the entries above, so they are deciphered
    // before comparing. The plain text keeps its leading zero: "01", not "1".
    EXPECT_EQ(DesEncriptar(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Caja"))), QStringLiteral("01"));
    EXPECT_EQ(DesEncriptar(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Almacen"))), QStringLiteral("01"));
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Programa")), i.administrador);
    // This entry names the BaseDeDatos folder inside the administrator's, while the till's
    // BaseDatosServidor names the administrator's folder itself.
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Base de datos")),
              i.administrador + QStringLiteral("/BaseDeDatos"));
    EXPECT_EQ(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Tipo")), QStringLiteral("S"));

    // The store is the installation's: its users' passwords decipher with
    // the install's key, and the station file of the day is the template's.
    fb::Database tienda;
    tienda.Open(prueba::ConexionLocal(i.BaseTienda()));
    // Filas gives a row as one string with its columns joined by "|", so this asks for exactly one
    // warehouse, number 1.
    EXPECT_EQ(prueba::Filas(tienda, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ALMACEN")),
              QStringList{QStringLiteral("1|TIENDA CENTRO")});
    EXPECT_EQ(DesEncriptar(prueba::Valor(tienda, QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 1"))),
              prueba::kClaveAdministrador);
    EXPECT_EQ(DesEncriptar(prueba::Valor(tienda, QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2"))),
              prueba::kClaveCajero);
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM CAJA WHERE CODIGO = 1")), QStringLiteral("1"));
    fb::Database diario;
    diario.Open(prueba::ConexionLocal(i.ArchivoDiario()));
    fb::Database plantilla;
    plantilla.Open(prueba::ConexionLocal(i.Plantilla()));
    // The same query runs on both files, so the test holds whatever version the template carries;
    // the cast makes both sides compare as whole numbers.
    const QString version = QStringLiteral("SELECT CAST(CAMBIO AS INTEGER) FROM VERSION");
    EXPECT_EQ(prueba::Valor(diario, version), prueba::Valor(plantilla, version));
}

// Every kind is there and copies as a database the engine opens.
TEST(BasesCompartidas, CadaClaseSeCopia) {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    const QString carpeta = prueba::CarpetaPrueba();
    using prueba::Base;
    // The kinds are spelled out: a new one in Base is covered once it is added to this list.
    for (Base b : {Base::Tienda, Base::Comun, Base::PlantillaCompleta, Base::Actualizacion, Base::ActualizacionPrueba,
                   Base::TiendaNueva, Base::TiendaCompleta, Base::PlantillaNueva}) {
        // The file is named after the kind's number (value 0 gives 0.fdb), which keeps the copies
        // apart in one folder.
        const QString ruta = prueba::CopiarBase(b, carpeta + QStringLiteral("/%1.fdb").arg(int(b)));
        fb::Database db;
        db.Open(prueba::ConexionLocal(ruta));
        // Every Firebird database has system tables, so only relations with flag 0 show that the
        // copy brought a schema of its own. Valor gives text, hence "0" in quotes.
        EXPECT_NE(prueba::Valor(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")),
                  QStringLiteral("0"))
            << ruta.toStdString();
    }
}

}  // namespace
