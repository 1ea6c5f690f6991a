// The complete store database of an installation: accounts and rights on
// the loopback server, the version before and after the changes, the seed
// rows, the completion and the standard catalogs copied from the common
// database; and the creations that must stop and leave no file.
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <QFile>
#include <QFileInfo>

namespace {

using namespace basedatos;

using basedatos::PasoTienda;

const QString kClaveAdmon = QStringLiteral("admon'Tienda-1");  // a quote must survive every statement
const QString kClavePublico = QStringLiteral("pub-7531");
const QString kClaveUsuario1 = QStringLiteral("Administra-2024");
const QString kClaveCajero = QStringLiteral("c");
const QDate kPeriodo(2024, 3, 1);

QString Servidor() { return qEnvironmentVariable("QUORVI_TEST_SERVIDOR"); }

// One registry store for the whole program: the accounts keep the passwords
// of the first creation on the server.
QString CarpetaComun() {
    static const QString carpeta = [] {
        const QString c = prueba::CarpetaCompartida(QStringLiteral("Tienda.compartida"));
        GuardarClaveCuenta(CuentaBaseDatos::Administrador, kClaveAdmon);
        GuardarClaveCuenta(CuentaBaseDatos::Nomina, QStringLiteral("nomina-7531"));
        GuardarClaveCuenta(CuentaBaseDatos::Publico, kClavePublico);
        return c;
    }();
    return carpeta;
}

// Rows of the common database that the store must receive.
const char* const kCatalogosComunes[] = {
    "INSERT INTO FEL_STANDARD_UNSPSC (FSU_CODE, FSU_CODE_UNSPSC, FSU_DESCRIPCION, FSU_ACTIVE) "
    "VALUES (1, '10101501', 'Gatos vivos', 'S')",
    "INSERT INTO FEL_STANDARD_UNSPSC (FSU_CODE, FSU_CODE_UNSPSC, FSU_DESCRIPCION) VALUES (2, '50221101', 'Café')",
    "INSERT INTO FEL_UNITS_QUANTITY (FUQ_CODE, FUQ_CODE_UNIT, FUQ_DESCRIPCION) VALUES (1, '94', 'Unidad')",
    "INSERT INTO FEL_PAYMENTMEANS (FPM_CODE, FPM_DESCRIPCION) VALUES ('10', 'Efectivo')",
    "INSERT INTO FEL_PAYMENTMEANS (FPM_CODE, FPM_DESCRIPCION) VALUES ('48', 'Tarjeta Crédito')",
};

// The common database QUORVIXX.ZVQ in carpeta, with the catalog rows above
// in place of the published lists.
QString CrearComun(const fb::Conexion& conexion) {
    basedatos::CrearBaseComun(conexion);
    fb::Database db;
    db.Open(conexion);
    fb::Transaction tr(db);
    for (const char* tabla : {"FEL_STANDARD_UNSPSC", "FEL_UNITS_QUANTITY", "FEL_PAYMENTMEANS"})
        db.ExecuteImmediate(tr, QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
    for (const char* sql : kCatalogosComunes)
        db.ExecuteImmediate(tr, QString::fromUtf8(sql));
    tr.Commit();
    return conexion.ruta;
}

basedatos::DatosTienda Datos(const QString& rutaComun) {
    basedatos::DatosTienda d;
    d.almacen = {1, QStringLiteral("TIENDA CENTRO"), QStringLiteral("900123456"), QStringLiteral("7")};
    d.periodoInicial = kPeriodo;
    d.claveAdministrador = kClaveUsuario1;
    d.claveCajero = kClaveCajero;
    d.rutaComun = rutaComun;
    return d;
}

// Rows with every value trimmed.
QStringList Filas(fb::Database& db, const QString& sql) {
    return prueba::Filas(db, sql, [](const fb::Field& f) { return f.AsString().trimmed(); });
}

QString Valor(fb::Database& db, const QString& sql) { return Filas(db, sql).value(0); }

fb::Conexion Cuenta(const QString& ruta, const QString& usuario, const QString& clave) {
    fb::Conexion c = prueba::ConexionServidor(ruta);
    c.usuario = usuario;
    c.clave = clave;
    return c;
}

// The store made once through the server, with what the progress report saw.
struct Creada {
    QString ruta;
    QString error;
    QString versionAntesDeCambios;
    QList<PasoTienda> pasos;
    QList<int> porcentajes;
};

const Creada& TiendaCreada() {
    static Creada c = [] {
        Creada r;
        const QString carpeta = CarpetaComun();
        try {
            const QString comun = carpeta + QStringLiteral("/QUORVIXX.ZVQ");
            CrearComun(prueba::ConexionServidor(comun));
            r.ruta = carpeta + QStringLiteral("/QVADPS01.PJQ");
            basedatos::CrearBaseDatosTienda(
                Servidor(), r.ruta, Datos(comun), {}, [&r](PasoTienda paso, int porcentaje, fb::Database& db) {
                    r.pasos << paso;
                    r.porcentajes << porcentaje;
                    if (paso == PasoTienda::Cambios)
                        r.versionAntesDeCambios = Valor(
                            db, QStringLiteral("SELECT MAYOR || '.' || MENOR || '.' || VERSION || '.' || CONSTRUCCION "
                                               "|| ' ' || CAST(CAMBIO AS INTEGER) FROM VERSION"));
                });
        } catch (const fb::Error& e) {
            r.error = e.Mensaje();
        }
        return r;
    }();
    return c;
}

class TiendaServidor : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVI_REQUIERE_SERVIDOR();
        ASSERT_TRUE(TiendaCreada().error.isEmpty()) << TiendaCreada().error.toStdString();
        db_.Open(prueba::ConexionServidor(TiendaCreada().ruta));
    }
    fb::Database db_;
};

TEST_F(TiendaServidor, LasTresCuentasYElPublicoSoloLee) {
    const QString ruta = TiendaCreada().ruta;
    EXPECT_TRUE(VerificarUsuarioServidor(Servidor(), QStringLiteral("QUORVIADMON"), kClaveAdmon));
    EXPECT_TRUE(VerificarUsuarioServidor(Servidor(), QStringLiteral("QUORVINOMINA"), QStringLiteral("nomina-7531")));
    // Every object belongs to the account the programs connect with.
    EXPECT_EQ(Valor(db_, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                        "AND RDB$OWNER_NAME <> 'QUORVIADMON'")),
              QStringLiteral("0"));
    fb::Database admon;
    admon.Open(Cuenta(ruta, QStringLiteral("QUORVIADMON"), kClaveAdmon));
    EXPECT_EQ(Valor(admon, QStringLiteral("SELECT COUNT(*) FROM MODALIDAD_PAGO")), QStringLiteral("6"));

    // Regression: the public rights were granted on the empty database, before
    // the scripts, so the public account could read nothing.
    fb::Database pub;
    pub.Open(Cuenta(ruta, QStringLiteral("QUORVIPUBLICO"), kClavePublico));
    EXPECT_EQ(Valor(pub, QStringLiteral("SELECT COUNT(*) FROM MODALIDAD_PAGO")), QStringLiteral("6"));
    EXPECT_EQ(Valor(pub, QStringLiteral("SELECT COUNT(*) FROM PERMISOS_USUARIO WHERE USUARIO = 2")),
              QStringLiteral("118"));
    fb::Transaction tr(pub);
    fb::Query ins(pub, tr, QStringLiteral("INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (7, 'Otra')"));
    try {
        ins.ExecQuery();
        ADD_FAILURE() << "la cuenta pública pudo insertar";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.TieneCodigo(isc_no_priv)) << e.what();
    }
}

TEST_F(TiendaServidor, VersionDelScriptAntesDeLosCambiosYElUltimoDespues) {
    EXPECT_EQ(TiendaCreada().versionAntesDeCambios, QStringLiteral("0.0.4.7 35"));
    int ultimo = 0;
    for (const basedatos::CambioNumerado& c : basedatos::LeerCambios())
        if (c.bases.contains(basedatos::kTienda))
            ultimo = c.numero;
    EXPECT_EQ(Valor(db_, QStringLiteral("SELECT CAST(CAMBIO AS INTEGER) FROM VERSION")), QString::number(ultimo));
    EXPECT_EQ(Valor(db_, QStringLiteral("SELECT COUNT(*) FROM VERSION")), QStringLiteral("1"));
    // The changes run before the procedures that use their columns and the
    // seed rows that take their defaults; the report follows that order.
    EXPECT_EQ(TiendaCreada().pasos, (QList<PasoTienda>{PasoTienda::Cuentas, PasoTienda::Esquema, PasoTienda::Cambios,
                                                       PasoTienda::Complementos, PasoTienda::Datos,
                                                       PasoTienda::Completar, PasoTienda::Permisos}));
    EXPECT_EQ(TiendaCreada().porcentajes.value(0), 25);
    EXPECT_EQ(TiendaCreada().porcentajes.value(1), 50);
    EXPECT_EQ(Valor(db_, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")), QStringLiteral("1"));
}

struct Conteo {
    const char* que;
    const char* sql;
    const char* esperado;
};

void PrintTo(const Conteo& c, std::ostream* os) { *os << c.que; }

class SemillaTienda : public TiendaServidor, public ::testing::WithParamInterface<Conteo> {};

TEST_P(SemillaTienda, Conteo) {
    EXPECT_EQ(Filas(db_, QString::fromUtf8(GetParam().sql)).join(u';'), QString::fromUtf8(GetParam().esperado));
}

const Conteo kConteos[] = {
    {"MediosDePago", "SELECT COUNT(*) FROM MODALIDAD_PAGO", "6"},
    {"Formatos", "SELECT COUNT(*) FROM FORMATOS", "15"},
    {"ObjetosDeFormatos", "SELECT COUNT(*) FROM FORMAS", "403"},
    {"ObjetosPorFormato", "SELECT CODIGO || ':' || COUNT(*) FROM FORMAS GROUP BY CODIGO ORDER BY CODIGO",
     "2:22;11:22;12:22;13:22;25:20;1000:43;1001:44;1002:9;1003:25;1004:41;1005:38;1006:26;1007:16;1008:28;1009:25"},
    {"Variables", "SELECT COUNT(*) FROM VARIABLES WHERE CLASIFICACION = 0", "136"},
    {"Teclas", "SELECT COUNT(*) FROM FUNCIONXTECLA", "33"},
    {"OpcionesDelMenu", "SELECT COUNT(*) FROM MENUPRINCIPAL", "118"},
    {"OpcionesDelUsuario1", "SELECT COUNT(*) FROM MENUUSR WHERE USUARIO = 1", "118"},
    {"OpcionesQuitadas", "SELECT COUNT(*) FROM MENUPRINCIPAL WHERE NUMERO_OPCION IN (4239, 4240, 5233)", "0"},
    {"CarpetasDelMenu", "SELECT COUNT(*) FROM MENUPRINCIPAL WHERE IMAGEN = 32", "29"},
    {"OpcionesSinPadre",
     "SELECT COUNT(*) FROM MENUPRINCIPAL M WHERE M.OPCION_PADRE <> -1 AND NOT EXISTS "
     "(SELECT 1 FROM MENUPRINCIPAL P WHERE P.NUMERO_OPCION = M.OPCION_PADRE)",
     "0"},
    {"Denominaciones", "SELECT COUNT(*) || ' ' || CAST(SUM(VALOR) AS INTEGER) FROM DENOMINACION", "11 88851"},
    {"Unidades", "SELECT COUNT(*) FROM UNIDAD", "8"},
    {"TiposDeDocumento", "SELECT TIPO || '=' || COALESCE(CLASE, 'nulo') FROM DOCUMENTO ORDER BY TIPO",
     "AC=nulo;CE=nulo;EB=E;EC=E;ET=E;IF=;RC=nulo;SB=S;SC=S;ST=S"},
    {"ListaDeDocumentos",
     "SELECT TIPO || '=' || COALESCE(FORMATO_IMPRESION, 0) FROM LISTA_DOCUMENTOS WHERE AUTOMATICO = 'S' "
     "AND TIPO = TIPO_DOCUMENTO ORDER BY TIPO",
     "AC=2;CE=0;EB=11;ET=0;IF=0;RC=0;SB=11;ST=0"},
    {"ColumnasDeCaptura",
     "SELECT COUNT(*) || ' ' || (SELECT LIST(NOMBRE_CAMPO) FROM (SELECT NOMBRE_CAMPO FROM CONFIGURACION WHERE "
     "USUARIO = 1 AND VISIBLE = 'S' ORDER BY POSICION)) FROM CONFIGURACION WHERE USUARIO = 1",
     "18 TEXTO,CANTIDAD,VR_UNITARIO,VR_TOTAL"},
    {"Parametros",
     "SELECT TIPO_DOCUMENTO || ' ' || DES_CLIENTE_OCA || ' ' || REDONDEO_VENTA || REDONDEO_IVA || REDONDEO_RETEICA "
     "|| REDONDEO_CREE || ' ' || EXTRACT(YEAR FROM PERIODO_INICIAL) || '-' || EXTRACT(MONTH FROM PERIODO_INICIAL) "
     "|| '-' || EXTRACT(DAY FROM PERIODO_INICIAL) FROM PARAMETROS_GENERALES",
     "FVPS CLIENTE OCASIONAL 2222 2024-3-1"},
    {"Usuarios",
     "SELECT CODIGO || ' ' || USUARIO || ' ' || CARGO || ' ' || COALESCE(MODALIDAD_ARQUEO, '-') FROM USUARIO "
     "ORDER BY CODIGO",
     "1 ADMINISTRADOR Administrador A;2 CAJERO Cajero A"},
    {"TurnoYCaja",
     "SELECT T.NOMBRE || ' ' || EXTRACT(HOUR FROM T.HORA_INICIAL) || '-' || EXTRACT(HOUR FROM T.HORA_FINAL) || ' ' "
     "|| C.DESCRIPCION FROM TURNO T CROSS JOIN CAJA C",
     "TURNO 7-19 CAJA"},
    {"FormatosDelAlmacen",
     "SELECT FORMATO_IMPRESION || ',' || FORMATO_ARQUEO || ',' || FORMATO_CONTROL || ',' || FORMATO_RECIBO_CARTERA "
     "|| ',' || FORMATO_NOTA_CREDITO || ' ' || MANEJA_CARTERA || CLIENTE_OBLIGATORIO || SINCRONIZAMD || ' ' "
     "|| NUMERO_DEC_VALORES FROM ALMACEN WHERE CODIGO = 1",
     "1000,1001,1009,1011,1015 SSS 0"},
    // Regression: seed rows written before the changes added ESTADO held
    // NULL there, and the till took every key function as switched off.
    {"TeclasActivas", "SELECT COUNT(*) FROM FUNCIONXTECLA WHERE ESTADO = 'A'", "33"},
    {"Teclas12Y29",
     "SELECT TECLA_COMBINACION || ',' || TECLA_PRINCIPAL || ',' || CLASE || ',[' || DESCRIPCION_FUNCION || ']' "
     "FROM FUNCIONXTECLA WHERE CODIGO IN (12, 29) ORDER BY CODIGO",
     "0,13,3,[Totalizar/Avanzar];1,84,1,[Cambiar el Estilo de Captura ]"},
    {"CatalogosEstandar",
     "SELECT (SELECT LIST(FSU_CODE_UNSPSC || '/' || FSU_DESCRIPCION) FROM FEL_STANDARD_UNSPSC) || ' ' || "
     "(SELECT COUNT(*) FROM FEL_UNITS_QUANTITY) || ' ' || (SELECT COUNT(*) FROM FEL_PAYMENTMEANS) FROM RDB$DATABASE",
     "10101501/Gatos vivos,50221101/Café 1 2"},
    // The codes keep their active flag: the products' screens list the active ones.
    {"CatalogosConSuMarcaDeActivo",
     "SELECT LIST(FSU_CODE_UNSPSC || '=' || COALESCE(FSU_ACTIVE, '-')) FROM (SELECT FSU_CODE_UNSPSC, FSU_ACTIVE "
     "FROM FEL_STANDARD_UNSPSC ORDER BY FSU_CODE_UNSPSC)",
     "10101501=S,50221101=-"},
};

INSTANTIATE_TEST_SUITE_P(Semilla, SemillaTienda, ::testing::ValuesIn(kConteos),
                         [](const auto& info) { return std::string(info.param.que); });

// Every field and grid column prints a variable the designer lists, every
// column follows its grid's row, and object names are unique in a layout.
TEST_F(TiendaServidor, FormatosCoherentes) {
    EXPECT_EQ(Filas(db_, QStringLiteral("SELECT F.CODIGO || ':' || F.CADENA01 FROM FORMAS F WHERE (F.CLASE = 2 OR "
                                        "F.CLASE >= 100) AND NOT EXISTS (SELECT 1 FROM VARIABLES V WHERE V.CODIGO = "
                                        "F.VALOR11)")),
              QStringList{});
    EXPECT_EQ(Filas(db_, QStringLiteral("SELECT C.CODIGO || ':' || C.CADENA01 || ':' || C.VALOR02 FROM FORMAS C "
                                        "WHERE C.CLASE >= 100 AND (C.VALOR02 <> C.CLASE - 100 OR NOT EXISTS (SELECT 1 "
                                        "FROM FORMAS G WHERE G.CODIGO = C.CODIGO AND G.CLASE = 4 AND G.CADENA01 = "
                                        "C.CADENA01 AND G.INDICE_PRIMARIO < C.INDICE_PRIMARIO))")),
              QStringList{});
    EXPECT_EQ(Filas(db_, QStringLiteral("SELECT CODIGO || ':' || CADENA01 FROM FORMAS WHERE CLASE < 100 "
                                        "GROUP BY CODIGO, CADENA01 HAVING COUNT(*) > 1")),
              QStringList{});
    // A field's designer label is its variable's number and name.
    EXPECT_EQ(Filas(db_, QStringLiteral("SELECT CAST(F.TEXTO AS VARCHAR(80)) FROM FORMAS F WHERE F.CODIGO = 1001 "
                                        "AND F.VALOR11 = 200")),
              QStringList{QStringLiteral("200  Fecha del Cierre")});
    // Texts are Latin-1 in the database: "Descripción" takes 11 bytes.
    EXPECT_EQ(Valor(db_, QStringLiteral("SELECT OCTET_LENGTH(TEXTO) FROM FORMAS WHERE CODIGO = 1000 AND CLASE = 101 "
                                        "AND CADENA01 = 'Detalle1'")),
              QStringLiteral("11"));
}

// RTRIM was unknown to the store database ("Function unknown"): the
// installer declares it and STRLEN from the engine's ib_udf.
TEST_F(TiendaServidor, FuncionesExternasDeIbUdf) {
    EXPECT_EQ(Filas(db_, QStringLiteral("SELECT RTRIM('a  ') || '|', STRLEN('abc') FROM RDB$DATABASE")),
              QStringList{QStringLiteral("a||3")});
    EXPECT_EQ(
        Filas(db_, QStringLiteral("SELECT TRIM(RDB$MODULE_NAME) || ':' || TRIM(RDB$ENTRYPOINT) FROM RDB$FUNCTIONS "
                                  "WHERE RDB$FUNCTION_NAME IN ('RTRIM', 'STRLEN') ORDER BY RDB$FUNCTION_NAME")),
        (QStringList{QStringLiteral("ib_udf:IB_UDF_rtrim"), QStringLiteral("ib_udf:IB_UDF_strlen")}));
}

// The users' passwords are stored enciphered and read back as given.
TEST_F(TiendaServidor, ClavesDeUsuariosCifradas) {
    const QStringList claves = Filas(db_, QStringLiteral("SELECT CLAVE FROM USUARIO ORDER BY CODIGO"));
    ASSERT_EQ(claves.size(), 2);
    EXPECT_NE(claves[0], kClaveUsuario1);
    EXPECT_EQ(DesEncriptar(claves[0]), kClaveUsuario1);
    EXPECT_EQ(DesEncriptar(claves[1]), kClaveCajero);
}

// ------------------------------------------------------------------ refusals

struct Ubicacion {
    const char* nombre;
    bool servidor;
};

void PrintTo(const Ubicacion& u, std::ostream* os) { *os << u.nombre; }

class ArchivoPrevioTienda : public ::testing::TestWithParam<Ubicacion> {};

// A second installation over an existing file stops with the installer's
// message and leaves every byte of the file.
TEST_P(ArchivoPrevioTienda, NoSeBorraNiSeToca) {
    if (GetParam().servidor)
        QUORVI_REQUIERE_SERVIDOR();
    CarpetaComun();
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ");
    ASSERT_TRUE(prueba::Escribir(ruta, "la base de ayer"));
    const QByteArray antes = prueba::Huella(ruta);
    try {
        basedatos::CrearBaseDatosTienda(GetParam().servidor ? Servidor() : QString(), ruta, Datos(QStringLiteral("x")));
        ADD_FAILURE() << "se creó sobre el archivo";
    } catch (const basedatos::ArchivoExistente& e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se borró el archivo ") + ruta);
    }
    EXPECT_EQ(prueba::Huella(ruta), antes);
}

INSTANTIATE_TEST_SUITE_P(Ubicaciones, ArchivoPrevioTienda,
                         ::testing::Values(Ubicacion{"Embebida", false}, Ubicacion{"Servidor", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct DatoMalo {
    const char* nombre;
    const char* campo;  // the field left wrong
    const char* mensaje;
};

void PrintTo(const DatoMalo& d, std::ostream* os) { *os << d.nombre; }

class DatosInvalidos : public ::testing::TestWithParam<DatoMalo> {};

// No store may get a user with an empty password, so no login ever takes one.
TEST_P(DatosInvalidos, SeRechazanSinArchivo) {
    CarpetaComun();
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ");
    basedatos::DatosTienda d = Datos(QStringLiteral("comun.fdb"));
    const QString campo = QString::fromLatin1(GetParam().campo);
    if (campo == QLatin1String("admin"))
        d.claveAdministrador.clear();
    else if (campo == QLatin1String("cajero"))
        d.claveCajero.clear();
    else if (campo == QLatin1String("larga"))
        d.claveAdministrador = QString(80, u'x');
    else if (campo == QLatin1String("cifrado"))
        d.claveAdministrador = QString(200, u'x');  // more than the cipher takes
    else if (campo == QLatin1String("euro"))
        d.claveCajero = QStringLiteral("caja€1");
    else
        d.rutaComun.clear();
    try {
        basedatos::CrearBaseDatosTienda({}, ruta, d);
        ADD_FAILURE() << "se aceptaron los datos";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.Mensaje(),
                  QStringLiteral("Error en la creación de la base de datos: ") + QString::fromUtf8(GetParam().mensaje));
    }
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

const DatoMalo kDatosMalos[] = {
    {"ClaveAdministradorVacia", "admin", "La clave del usuario ADMINISTRADOR no puede quedar vacía."},
    {"ClaveCajeroVacia", "cajero", "La clave del usuario CAJERO no puede quedar vacía."},
    {"ClaveDemasiadoLarga", "larga",
     "La clave del usuario ADMINISTRADOR es demasiado larga: admite hasta 47 caracteres."},
    // Longer than the cipher's limit it was reported as a missing cipher library.
    {"ClaveMasLargaQueElCifrado", "cifrado",
     "La clave del usuario ADMINISTRADOR es demasiado larga: admite hasta 47 caracteres."},
    // A character outside Latin-1 was stored as "?": the password could never be typed.
    {"ClaveFueraDeLatin1", "euro",
     "La clave del usuario CAJERO tiene un carácter no permitido («€»): solo se admiten letras, números y signos del "
     "alfabeto latino."},
    {"SinBaseComun", "comun", "Falta la ruta de la base de datos común QUORVIXX.ZVQ."},
};

INSTANTIATE_TEST_SUITE_P(Casos, DatosInvalidos, ::testing::ValuesIn(kDatosMalos),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct FalloTienda {
    const char* nombre;
    const char* archivo;  // script replaced in the copy of the scripts; empty: none
    const char* texto;    // its new text; null: the script is taken away
    bool sinComun;        // the common database is not there
    const char* donde;    // part of the error's text
};

void PrintTo(const FalloTienda& f, std::ostream* os) { *os << f.nombre; }

class CreacionFallidaTienda : public ::testing::TestWithParam<FalloTienda> {};

// A failing step stops the creation with its reason and takes the file away.
TEST_P(CreacionFallidaTienda, InformaYNoDejaArchivo) {
    QUORVI_REQUIERE_SERVIDOR();
    CarpetaComun();
    const QString carpeta = prueba::CarpetaPrueba();
    const QString scripts = prueba::CopiaScripts(carpeta);
    if (*GetParam().archivo) {
        const QString archivo = scripts + u'/' + QString::fromLatin1(GetParam().archivo);
        if (GetParam().texto)
            ASSERT_TRUE(prueba::Escribir(archivo, GetParam().texto));
        else
            ASSERT_TRUE(QFile::remove(archivo));
    }
    const QString comun = carpeta + QStringLiteral("/QUORVIXX.ZVQ");
    if (!GetParam().sinComun)
        CrearComun(prueba::ConexionServidor(comun));
    const QString ruta = carpeta + QStringLiteral("/QVADPS01.PJQ");
    try {
        basedatos::CrearBaseDatosTienda(Servidor(), ruta, Datos(comun), scripts);
        ADD_FAILURE() << "la creación no falló";
    } catch (const basedatos::ArchivoExistente&) {
        ADD_FAILURE() << "el archivo no existía";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("Error en la creación de la base de datos: ")))
            << e.Mensaje().toStdString();
        EXPECT_TRUE(e.Mensaje().contains(QString::fromUtf8(GetParam().donde))) << e.Mensaje().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

const FalloTienda kFallosTienda[] = {
    {"ScriptDeDatos", "sql/datos.sql",
     "INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (1, 'Efectivo');\n"
     "INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (1, 'Otra vez');\n",
     false, "datos.sql, línea 2"},
    {"ScriptDelMenu", "sql/menu.sql", "INSERT INTO MENUPRINCIPAL (NUMERO_OPCION) VALUES (;\n", false,
     "menu.sql, línea 1"},
    {"SinBaseComun", "", "", true, "QUORVIXX.ZVQ"},
    // Regression: a shipped script that was missing was skipped, and the
    // store was made without its triggers and views.
    {"SinScriptDeObjetos", "sql/objetos.sql", nullptr, false, "objetos.sql"},
};

INSTANTIATE_TEST_SUITE_P(Fallos, CreacionFallidaTienda, ::testing::ValuesIn(kFallosTienda),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------------ catalogs

struct Recarga {
    const char* nombre;
    bool actualizacion;
    const char* previas;   // statements on the store before the copy
    const char* esperado;  // UNSPSC codes | payment means
};

void PrintTo(const Recarga& r, std::ostream* os) { *os << r.nombre; }

class CatalogosEstandar : public ::testing::TestWithParam<Recarga> {};

// The installation copies only empty catalogs; the back office's update
// copies the payment means again over what the store holds.
TEST_P(CatalogosEstandar, SeCopianDesdeLaComun) {
    CarpetaComun();
    const QString carpeta = prueba::CarpetaPrueba();
    const QString comun = CrearComun(prueba::ConexionLocal(carpeta + QStringLiteral("/QUORVIXX.ZVQ")));
    // A store with the catalog tables alone: the changes that make them.
    fb::Database db;
    db.Create(prueba::ConexionLocal(carpeta + QStringLiteral("/tienda.fdb")));
    for (const basedatos::CambioNumerado& c : basedatos::LeerCambios())
        if (c.bases.contains(basedatos::kComun))
            db.ExecuteImmediate(c.sentencia);
    fb::Script(db).Ejecutar(QString::fromUtf8(GetParam().previas));
    basedatos::CopiarCatalogosEstandar(db, comun, {}, GetParam().actualizacion);
    EXPECT_EQ(Valor(db, QStringLiteral("SELECT (SELECT LIST(FSU_CODE_UNSPSC) FROM (SELECT FSU_CODE_UNSPSC FROM "
                                       "FEL_STANDARD_UNSPSC ORDER BY 1)) || '|' || (SELECT LIST(FPM_CODE) FROM "
                                       "(SELECT FPM_CODE FROM FEL_PAYMENTMEANS ORDER BY 1)) FROM RDB$DATABASE")),
              QString::fromUtf8(GetParam().esperado));
}

const Recarga kRecargas[] = {
    {"InstalacionVacia", false, "", "10101501,50221101|10,48"},
    {"InstalacionConFilas", false,
     "INSERT INTO FEL_STANDARD_UNSPSC (FSU_CODE, FSU_CODE_UNSPSC) VALUES (9, '99');\n"
     "INSERT INTO FEL_PAYMENTMEANS (FPM_CODE) VALUES ('ZZZ');\n",
     "99|ZZZ"},
    {"ActualizacionConFilas", true,
     "INSERT INTO FEL_STANDARD_UNSPSC (FSU_CODE, FSU_CODE_UNSPSC) VALUES (9, '99');\n"
     "INSERT INTO FEL_PAYMENTMEANS (FPM_CODE) VALUES ('ZZZ');\n",
     "99|10,48"},
    // Regression: the update left an empty payment-means catalog empty.
    {"ActualizacionVacia", true, "", "10101501,50221101|10,48"},
};

INSTANTIATE_TEST_SUITE_P(Casos, CatalogosEstandar, ::testing::ValuesIn(kRecargas),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
