// The databases made from the scripts, read back from the system tables and
// compared with the checked-in layouts in esperado/.
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>

namespace {

using basedatos::CambioNumerado;

QString Ruta(const QString& carpeta, const QString& archivo) { return carpeta + u'/' + archivo; }

// Each kind of database is made once per run (the store takes seconds);
// tests that change one work on a copy.
QString CarpetaCompartida() {
    static const QString carpeta = [] {
        // The tool enciphers the store users' passwords with this store's key.
        const QString c = prueba::CarpetaCompartida(QStringLiteral("BasesDatos.compartidas"));
        qputenv("QUORVI_CLAVE_ADMIN", "admin-prueba");
        qputenv("QUORVI_CLAVE_CAJERO", "cajero-prueba");
        return c;
    }();
    return carpeta;
}

struct Salida {
    int codigo = -1;
    QString error;
};

Salida Qvdb(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QVDB_EXE), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

struct Clase {
    const char* nombre;  // test name and expected list
    const char* orden;   // qvdb command
    const char* archivo;
};

void PrintTo(const Clase& c, std::ostream* os) { *os << c.nombre; }

const Clase kClases[] = {
    {"tienda", "store", "QVADPS07.PJQ"},
    {"plantilla", "template", "QVESTPS.PJQ"},
    {"comun", "common", "QUORVIXX.ZVQ"},
    {"actualizacion", "update", "dbupdate.aqw"},
};

// The database of the kind, made through the tool on first use.
QString BaseCreada(const Clase& c) {
    static QMap<QString, QString> hechas;
    const QString nombre = QString::fromLatin1(c.nombre);
    if (!hechas.contains(nombre)) {
        const QString ruta = Ruta(CarpetaCompartida(), QString::fromLatin1(c.archivo));
        QStringList args{QString::fromLatin1(c.orden), ruta};
        if (nombre == QLatin1String("tienda")) {
            // The store copies its standard catalogs from the common database beside it.
            BaseCreada(kClases[2]);
            args << QStringLiteral("7") << QStringLiteral("Almacén de prueba") << QStringLiteral("900123456")
                 << QStringLiteral("7");
        }
        const Salida s = Qvdb(args);
        EXPECT_EQ(s.codigo, 0) << s.error.toStdString();
        hechas.insert(nombre, ruta);
    }
    return hechas.value(nombre);
}

const Clase& ClaseDe(const char* nombre) {
    for (const Clase& c : kClases)
        if (qstrcmp(c.nombre, nombre) == 0)
            return c;
    throw std::logic_error("clase desconocida");
}

QString Copia(const QString& original, const QString& carpeta) {
    const QString destino = Ruta(carpeta, QFileInfo(original).fileName());
    QFile::remove(destino);
    EXPECT_TRUE(QFile::copy(original, destino));
    QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return destino;
}

// Declared type of a column as the engine keeps it. Dialect 1 stores
// NUMERIC above nine digits as double precision and forgets the precision;
// every such column of these databases is declared with 15.
QString Tipo(const fb::Query& q) {
    const int tipo = q.FieldByName(QStringLiteral("TIPO")).AsInteger();
    const int subtipo = q.FieldByName(QStringLiteral("SUBTIPO")).AsInteger();
    const int escala = -q.FieldByName(QStringLiteral("ESCALA")).AsInteger();
    const int precision = q.FieldByName(QStringLiteral("PRECISION_")).AsInteger();
    const int caracteres = q.FieldByName(QStringLiteral("CARACTERES")).AsInteger();
    const int segmento = q.FieldByName(QStringLiteral("SEGMENTO")).AsInteger();
    const auto numerico = [&](const char* entero) {
        return subtipo != 0 || escala != 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(escala)
                                           : QString::fromLatin1(entero);
    };
    switch (tipo) {
    case 7: return numerico("SMALLINT");
    case 8: return numerico("INTEGER");
    case 16: return numerico("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return escala != 0 ? QStringLiteral("NUMERIC(15,%1)").arg(escala) : QStringLiteral("DOUBLE PRECISION");
    case 35: return QStringLiteral("DATE");
    case 12: return QStringLiteral("DATE SQL");
    case 13: return QStringLiteral("TIME");
    case 14: return QStringLiteral("CHAR(%1)").arg(caracteres);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(caracteres);
    case 261: return QStringLiteral("BLOB SUB_TYPE %1 SEGMENT SIZE %2").arg(subtipo).arg(segmento);
    }
    return QStringLiteral("TIPO%1").arg(tipo);
}

// The columns of a PK, FK or index, in key order.
QMap<QString, QStringList> Segmentos(fb::Database& db, fb::Transaction& tr) {
    QMap<QString, QStringList> seg;
    fb::Query q(db, tr,
                QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) AS INDICE, TRIM(RDB$FIELD_NAME) AS CAMPO "
                               "FROM RDB$INDEX_SEGMENTS ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        seg[q.FieldByName(QStringLiteral("INDICE")).AsString()] << q.FieldByName(QStringLiteral("CAMPO")).AsString();
    return seg;
}

QString Lista(const QStringList& l) { return u'(' + l.join(QStringLiteral(", ")) + u')'; }

// The layout in the format of the lists in esperado/.
QStringList DescribirBase(const fb::Conexion& conexion) {
    fb::Database db;
    db.Open(conexion);
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    QStringList lineas;
    {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT M.MON$SQL_DIALECT AS DIALECTO, M.MON$PAGE_SIZE AS PAGINA, "
                                   "TRIM(D.RDB$CHARACTER_SET_NAME) AS JUEGO "
                                   "FROM MON$DATABASE M CROSS JOIN RDB$DATABASE D"));
        q.ExecQuery();
        lineas << QStringLiteral("BASE DIALECTO %1 PAGINA %2 CARACTERES %3")
                      .arg(q.FieldByName(QStringLiteral("DIALECTO")).AsInteger())
                      .arg(q.FieldByName(QStringLiteral("PAGINA")).AsInteger())
                      .arg(q.FieldByName(QStringLiteral("JUEGO")).AsString());
    }
    {
        fb::Query q(
            db, tr,
            QStringLiteral(
                "SELECT TRIM(RF.RDB$RELATION_NAME) AS TABLA, TRIM(RF.RDB$FIELD_NAME) AS COLUMNA, "
                "F.RDB$FIELD_TYPE AS TIPO, F.RDB$FIELD_SUB_TYPE AS SUBTIPO, F.RDB$FIELD_SCALE AS ESCALA, "
                "F.RDB$FIELD_PRECISION AS PRECISION_, F.RDB$CHARACTER_LENGTH AS CARACTERES, "
                "F.RDB$SEGMENT_LENGTH AS SEGMENTO, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NO_NULO, "
                "RF.RDB$DEFAULT_SOURCE AS DEFECTO "
                "FROM RDB$RELATIONS R JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QString l = QStringLiteral("%1.%2 %3 %4")
                            .arg(q.FieldByName(QStringLiteral("TABLA")).AsString(),
                                 q.FieldByName(QStringLiteral("COLUMNA")).AsString(), Tipo(q),
                                 q.FieldByName(QStringLiteral("NO_NULO")).AsInteger() ? QStringLiteral("NOT NULL")
                                                                                      : QStringLiteral("NULL"));
            const QString defecto = q.FieldByName(QStringLiteral("DEFECTO")).AsString().simplified();
            if (!defecto.isEmpty())
                l += u' ' + defecto;
            lineas << l;
        }
    }
    const QMap<QString, QStringList> seg = Segmentos(db, tr);
    QStringList pks, fks, indices;
    {
        fb::Query q(
            db, tr,
            QStringLiteral("SELECT TRIM(C.RDB$RELATION_NAME) AS TABLA, TRIM(C.RDB$CONSTRAINT_NAME) AS NOMBRE, "
                           "TRIM(C.RDB$CONSTRAINT_TYPE) AS CLASE, TRIM(C.RDB$INDEX_NAME) AS INDICE, "
                           "TRIM(U.RDB$RELATION_NAME) AS REFERIDA, TRIM(U.RDB$INDEX_NAME) AS INDICE_REFERIDO, "
                           "TRIM(R.RDB$DELETE_RULE) AS AL_BORRAR "
                           "FROM RDB$RELATION_CONSTRAINTS C "
                           "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                           "LEFT JOIN RDB$RELATION_CONSTRAINTS U ON U.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
                           "JOIN RDB$RELATIONS T ON T.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                           "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE') "
                           "AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const QString tabla = q.FieldByName(QStringLiteral("TABLA")).AsString();
            const QString nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
            const QString clase = q.FieldByName(QStringLiteral("CLASE")).AsString();
            const QStringList columnas = seg.value(q.FieldByName(QStringLiteral("INDICE")).AsString());
            if (clase == QLatin1String("FOREIGN KEY")) {
                QString l =
                    QStringLiteral("FK %1 %2 %3 %4 %5")
                        .arg(tabla, nombre, Lista(columnas), q.FieldByName(QStringLiteral("REFERIDA")).AsString(),
                             Lista(seg.value(q.FieldByName(QStringLiteral("INDICE_REFERIDO")).AsString())));
                if (q.FieldByName(QStringLiteral("AL_BORRAR")).AsString() == QLatin1String("CASCADE"))
                    l += QStringLiteral(" ON DELETE CASCADE");
                fks << l;
            } else {
                pks << QStringLiteral("%1 %2 %3 %4")
                           .arg(clase == QLatin1String("UNIQUE") ? QStringLiteral("UNICA") : QStringLiteral("PK"),
                                tabla, nombre, Lista(columnas));
            }
        }
    }
    {
        fb::Query q(
            db, tr,
            QStringLiteral(
                "SELECT TRIM(I.RDB$RELATION_NAME) AS TABLA, TRIM(I.RDB$INDEX_NAME) AS NOMBRE FROM RDB$INDICES I "
                "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const QString nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
            indices << QStringLiteral("INDICE %1 %2 %3")
                           .arg(q.FieldByName(QStringLiteral("TABLA")).AsString(), nombre, Lista(seg.value(nombre)));
        }
    }
    for (QStringList* l : {&pks, &fks, &indices}) {
        l->sort();
        lineas << *l;
    }
    return lineas;
}

QStringList LeerEsperado(const QString& nombre) {
    QFile f(QStringLiteral(ESPERADO_DIR "/") + nombre + QStringLiteral(".txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// ------------------------------------------------------------------ layouts

void CompararConEsperado(const QStringList& real, const QStringList& esperado) {
    const QSet<QString> r(real.begin(), real.end()), e(esperado.begin(), esperado.end());
    QStringList faltan, sobran;
    for (const QString& l : esperado)
        if (!r.contains(l))
            faltan << l;
    for (const QString& l : real)
        if (!e.contains(l))
            sobran << l;
    EXPECT_TRUE(faltan.isEmpty()) << "faltan en la base:\n" << faltan.mid(0, 40).join(u'\n').toStdString();
    EXPECT_TRUE(sobran.isEmpty()) << "sobran en la base:\n" << sobran.mid(0, 40).join(u'\n').toStdString();
    // The same lines in another order: columns standing in another order.
    if (faltan.isEmpty() && sobran.isEmpty() && real != esperado) {
        int i = 0;
        while (real[i] == esperado[i])
            ++i;
        ADD_FAILURE() << "otro orden desde la línea " << i + 1 << ": " << real[i].toStdString() << " en lugar de "
                      << esperado[i].toStdString();
    }
}

class DisenoBase : public ::testing::TestWithParam<Clase> {};

TEST_P(DisenoBase, CoincideConLaListaEsperada) {
    CompararConEsperado(DescribirBase(prueba::ConexionLocal(BaseCreada(GetParam()))),
                        LeerEsperado(QString::fromLatin1(GetParam().nombre)));
}

INSTANTIATE_TEST_SUITE_P(Clases, DisenoBase, ::testing::ValuesIn(kClases),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------------ published lists

struct Consulta {
    const char* que;
    const char* sql;
    const char* esperado;
};

void PrintTo(const Consulta& c, std::ostream* os) { *os << c.que; }

// The store of the tool has the territorial division as the updater leaves
// it: the DIVIPOLA list as published (1,122 municipalities), names in
// capitals and in Latin-1, one byte a letter.
const Consulta kTerritorial[] = {
    {"Conteos",
     "SELECT (SELECT COUNT(*) FROM PAIS) || ' ' || (SELECT COUNT(*) FROM DEPARTAMENTO) || ' ' || "
     "(SELECT COUNT(*) FROM CIUDAD) || ' ' || (SELECT COUNT(DISTINCT CIU_CODIGO_DANE) FROM CIUDAD) FROM RDB$DATABASE",
     "1 33 1122 1122"},
    {"Pais", "SELECT PAI_CODIGO || ' ' || PAI_NOMBRE FROM PAIS", "169 COLOMBIA"},
    {"Medellin",
     "SELECT CIU_NOMBRE || '|' || CIU_CODIGO_DEPARTAMENTO || '|' || CIU_NOMBRE_DEPARTAMENTO || '|' || "
     "OCTET_LENGTH(CIU_NOMBRE) FROM CIUDAD WHERE CIU_CODIGO_DANE = '05001'",
     "MEDELLÍN|05|ANTIOQUIA|8"},
    {"Cali", "SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO_DANE = '76001'", "CALI"},
    {"Bogota", "SELECT CIU_NOMBRE || '|' || CIU_NOMBRE_DEPARTAMENTO FROM CIUDAD WHERE CIU_CODIGO_DANE = '11001'",
     "BOGOTÁ, D.C.|BOGOTÁ"},
    {"CadaMunicipioTieneSuDepartamento",
     "SELECT COUNT(*) FROM CIUDAD C WHERE NOT EXISTS (SELECT 1 FROM DEPARTAMENTO D WHERE D.DEP_CODIGO = "
     "C.CIU_CODIGO_DEPARTAMENTO AND D.DEP_NOMBRE = C.CIU_NOMBRE_DEPARTAMENTO) "
     "OR C.CIU_CODIGO_DEPARTAMENTO <> SUBSTRING(C.CIU_CODIGO_DANE FROM 1 FOR 2)",
     "0"},
    // The installer's columns hold the same municipality; CODIGO, the key,
    // is the DIVIPOLA code the customers' CIUDAD holds.
    {"ColumnasDelInstalador",
     "SELECT COUNT(*) FROM CIUDAD WHERE CODIGO <> CIU_CODIGO_DANE OR CODIGO_DANE <> CIU_CODIGO_DANE "
     "OR NOMBRE <> CIU_NOMBRE OR NOMBRE_DEPARTAMENTO <> CIU_NOMBRE_DEPARTAMENTO",
     "0"},
    {"NumerosCorridos",
     "SELECT MIN(CAST(CIU_CODIGO AS INTEGER)) || '-' || MAX(CAST(CIU_CODIGO AS INTEGER)) || ' ' || "
     "COUNT(DISTINCT CIU_CODIGO) FROM CIUDAD",
     "1-1122 1122"},
    {"PrimeroEnOrdenAlfabetico", "SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO = '1'", "ABEJORRAL"},
    // The order leaves the accents aside: ÁBREGO goes between ABEJORRAL and ABRIAQUÍ.
    {"LasTildesNoCuentanEnElOrden",
     "SELECT LIST(CIU_NOMBRE, ',') FROM (SELECT CIU_NOMBRE FROM CIUDAD WHERE CAST(CIU_CODIGO AS INTEGER) <= 4 "
     "ORDER BY CAST(CIU_CODIGO AS INTEGER))",
     "ABEJORRAL,ÁBREGO,ABRIAQUÍ,ACACÍAS"},
    {"AgregadosAlFinal",
     "SELECT LIST(CIU_CODIGO || '=' || CIU_NOMBRE, ',') FROM (SELECT CIU_CODIGO, CIU_NOMBRE FROM CIUDAD "
     "WHERE CAST(CIU_CODIGO AS INTEGER) > 1118 ORDER BY CAST(CIU_CODIGO AS INTEGER))",
     "1119=GUACHENÉ,1120=NOROSÍ,1121=SAN JOSÉ DE URÉ,1122=TUCHÍN"},
    {"EnMayusculas", "SELECT COUNT(*) FROM CIUDAD WHERE CIU_NOMBRE <> UPPER(CIU_NOMBRE)", "0"},
};

class DivisionTerritorial : public ::testing::TestWithParam<Consulta> {};

TEST_P(DivisionTerritorial, LaTiendaDeLaHerramientaLaTiene) {
    EXPECT_EQ(prueba::Valor(BaseCreada(ClaseDe("tienda")), QString::fromUtf8(GetParam().sql)),
              QString::fromUtf8(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Listas, DivisionTerritorial, ::testing::ValuesIn(kTerritorial),
                         [](const auto& info) { return std::string(info.param.que); });

// The common database holds the published units and payment means, and the
// store of the tool copied them with their active flag.
const Consulta kCatalogos[] = {
    {"ComunConteos",
     "SELECT (SELECT COUNT(*) FROM FEL_UNITS_QUANTITY) || ' ' || (SELECT COUNT(*) FROM FEL_PAYMENTMEANS) || ' ' || "
     "(SELECT COUNT(*) FROM FEL_STANDARD_UNSPSC) FROM RDB$DATABASE",
     "1093 75 0"},
    {"ComunUnidadesActivasYCorridas",
     "SELECT COUNT(*) || ' ' || MIN(FUQ_CODE) || '-' || MAX(FUQ_CODE) || ' ' || COUNT(DISTINCT FUQ_CODE_UNIT) "
     "FROM FEL_UNITS_QUANTITY WHERE FUQ_ACTIVE = 'S' AND FUQ_CREATED_BY_USER = 'N'",
     "1093 1-1093 1089"},
    {"ComunUnidad94", "SELECT FUQ_DESCRIPCION FROM FEL_UNITS_QUANTITY WHERE FUQ_CODE_UNIT = '94'", "unidad"},
    // Latin-1 holds no dash of the list: it is a hyphen here.
    {"ComunSinCaracteresFueraDeLatin1", "SELECT FUQ_DESCRIPCION FROM FEL_UNITS_QUANTITY WHERE FUQ_CODE_UNIT = 'KVA'",
     "kilovoltio - ampere"},
    {"ComunMedioDePago",
     "SELECT LIST(FPM_CODE || '=' || FPM_DESCRIPCION, ',') FROM (SELECT FPM_CODE, FPM_DESCRIPCION FROM "
     "FEL_PAYMENTMEANS WHERE FPM_CODE IN ('10', '48', 'ZZZ') ORDER BY FPM_CODE)",
     "10=Efectivo,48=Tarjeta Crédito,ZZZ=Acuerdo mutuo"},
    {"TiendaCopiada",
     "SELECT (SELECT COUNT(*) FROM FEL_UNITS_QUANTITY WHERE FUQ_ACTIVE = 'S') || ' ' || "
     "(SELECT COUNT(*) FROM FEL_PAYMENTMEANS) FROM RDB$DATABASE",
     "1093 75"},
};

class CatalogosPublicados : public ::testing::TestWithParam<Consulta> {};

TEST_P(CatalogosPublicados, EstanEnLaComunYEnLaTienda) {
    const QString que = QString::fromLatin1(GetParam().que);
    const QString base = BaseCreada(ClaseDe(que.startsWith(QLatin1String("Tienda")) ? "tienda" : "comun"));
    EXPECT_EQ(prueba::Valor(base, QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Listas, CatalogosPublicados, ::testing::ValuesIn(kCatalogos),
                         [](const auto& info) { return std::string(info.param.que); });

// Through a server the tool takes the account from ISC_USER and ISC_PASSWORD
// and makes the same layout.
TEST(Herramienta, CreaPorServidor) {
    QUORVI_REQUIERE_SERVIDOR();
    const fb::Conexion conexion =
        prueba::ConexionServidor(Ruta(prueba::CarpetaPrueba(), QStringLiteral("QVESTPS.PJQ")));
    const Salida s = Qvdb({QStringLiteral("template"), conexion.ruta});
    ASSERT_EQ(s.codigo, 0) << s.error.toStdString();
    CompararConEsperado(DescribirBase(conexion), LeerEsperado(QStringLiteral("plantilla")));
    const Salida otra = Qvdb({QStringLiteral("template"), conexion.ruta});
    EXPECT_EQ(otra.codigo, 1);
    EXPECT_TRUE(otra.error.contains(QStringLiteral("ya existe"))) << otra.error.toStdString();
}

// ------------------------------------------------------------------ records

std::vector<CambioNumerado> CambiosDe(const QString& base) {
    std::vector<CambioNumerado> r;
    for (const CambioNumerado& c : basedatos::LeerCambios())
        if (c.bases.contains(base))
            r.push_back(c);
    return r;
}

// The store and the template record every change they ran, as the updater
// does, so the updater does not run them again.
TEST(RegistroCambios, TiendaYPlantillaQuedanEnSuUltimoCambio) {
    for (const auto& [clase, base] :
         {std::pair{"tienda", basedatos::kTienda}, std::pair{"plantilla", basedatos::kCaja}}) {
        SCOPED_TRACE(clase);
        const std::vector<CambioNumerado> cambios = CambiosDe(base);
        ASSERT_FALSE(cambios.empty());
        fb::Database db;
        db.Open(prueba::ConexionLocal(BaseCreada(ClaseDe(clase))));
        fb::Transaction tr(db);
        fb::Query v(db, tr, QStringLiteral("SELECT MAYOR, MENOR, VERSION, CONSTRUCCION, CAMBIO FROM VERSION"));
        v.ExecQuery();
        ASSERT_FALSE(v.Eof());
        EXPECT_EQ(v.FieldByName(QStringLiteral("CAMBIO")).AsDouble(), cambios.back().numero);
        EXPECT_EQ(v.FieldByName(QStringLiteral("VERSION")).AsInteger(), cambios.back().version.version);
        EXPECT_EQ(v.FieldByName(QStringLiteral("CONSTRUCCION")).AsInteger(), cambios.back().version.construccion);
        v.Next();
        EXPECT_TRUE(v.Eof()) << "VERSION tiene una sola fila";
        fb::Query c(db, tr, QStringLiteral("SELECT CAMBIO, ESTADO, VERSION FROM CAMBIOS ORDER BY CAMBIO"));
        QStringList hechos;
        for (c.ExecQuery(); !c.Eof(); c.Next())
            hechos << QStringLiteral("%1 %2 %3")
                          .arg(c.FieldByName(QStringLiteral("CAMBIO")).AsInteger())
                          .arg(c.FieldByName(QStringLiteral("ESTADO")).AsString().trimmed(),
                               c.FieldByName(QStringLiteral("VERSION")).AsString().trimmed());
        QStringList esperados{QStringLiteral("35 Hecho 0,0,4,7")};
        for (const CambioNumerado& x : cambios)
            esperados << QStringLiteral("%1 Hecho %2").arg(x.numero).arg(x.version.Texto());
        EXPECT_EQ(hechos, esperados);
    }
}

// Regression: the template qvdb makes (as the engine's administrator, as
// the build ships it) gave the account the tills connect with no right: the
// demo's cashier could not read the shift log of the station file.
TEST(Herramienta, LaPlantillaLaLeeLaCuentaDeLasCajas) {
    const QString plantilla = BaseCreada(ClaseDe("plantilla"));
    EXPECT_EQ(prueba::Valor(plantilla, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
                                                      "'QUORVIADMON' AND RDB$RELATION_NAME = 'RDB$ADMIN'")),
              QStringLiteral("1"));
    fb::Database caja;
    caja.Open(basedatos::ConexionAdministrador({}, plantilla));
    EXPECT_EQ(prueba::Valor(caja, QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOS")), QStringLiteral("0"));
}

// The update database holds each change's statement unchanged, the store's
// changes in VERSION and the till's in CAMBIOS_CAJA.
TEST(RegistroCambios, BaseDeActualizacionTieneCadaSentencia) {
    fb::Database db;
    db.Open(prueba::ConexionLocal(BaseCreada(ClaseDe("actualizacion"))));
    fb::Transaction tr(db);
    for (const auto& [tabla, base] :
         {std::pair{"VERSION", basedatos::kTienda}, std::pair{"CAMBIOS_CAJA", basedatos::kCaja}}) {
        SCOPED_TRACE(tabla);
        fb::Query q(db, tr,
                    QStringLiteral("SELECT CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, DESCRIPCION "
                                   "FROM %1 ORDER BY CAMBIO")
                        .arg(QString::fromLatin1(tabla)));
        q.ExecQuery();
        for (const CambioNumerado& c : CambiosDe(base)) {
            ASSERT_FALSE(q.Eof()) << "falta el cambio " << c.numero;
            EXPECT_EQ(q.FieldByName(QStringLiteral("CAMBIO")).AsDouble(), c.numero);
            EXPECT_EQ(q.FieldByName(QStringLiteral("SENTENCIA")).AsString(), c.sentencia);
            EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), c.descripcion);
            EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                          .arg(q.FieldByName(QStringLiteral("MAYOR")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("MENOR")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("VERSION")).AsInteger())
                          .arg(q.FieldByName(QStringLiteral("CONSTRUCCION")).AsInteger()),
                      c.version.Texto());
            q.Next();
        }
        EXPECT_TRUE(q.Eof()) << "sobran cambios";
    }
}

// The store's own row comes after the changes, so it carries their defaults
// where the completion sets nothing (NUMERO_DEC_CANTIDAD is the completion's).
TEST(AlmacenPropio, FilaDelAlmacenConLosValoresPorDefecto) {
    fb::Database db;
    db.Open(prueba::ConexionLocal(BaseCreada(ClaseDe("tienda"))));
    fb::Transaction tr(db);
    fb::Query q(db, tr,
                QStringLiteral("SELECT CODIGO, DESCRIPCION, IDENTIFICACION, VERIFICACION, CONTABILIZACION, "
                               "NUMERO_DEC_CANTIDAD, DESCUENTOS_AD_IVA, CODIGO_FORMA_PAGO_6 FROM ALMACEN"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("Almacén de prueba"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(), QStringLiteral("900123456"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("VERIFICACION")).AsString().trimmed(), QStringLiteral("7"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CONTABILIZACION")).AsString(), QStringLiteral("L"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO_DEC_CANTIDAD")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCUENTOS_AD_IVA")).AsString(), QStringLiteral("D"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGO_6")).AsString(), QStringLiteral("ZZZ"));
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// ------------------------------------------------------------------ widths

struct Caso {
    const char* nombre;
    const char* base;  // kind of database
    std::vector<const char*> sql;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const QString kId20 = QStringLiteral("12345678901234567890");

// Regression: identifications widened to 20 in CLIENTE while the sale,
// notebook and accounting columns that hold them stayed at 12, so a long
// identification failed at sale time; likewise 256-character names in the
// sale and inventory lines, enciphered passwords in USUARIO.CLAVE and
// repeated audit rows in BORRADO_ANULADO.
const std::vector<Caso> kCasos = {
    {"ClienteYVentaTienda",
     "tienda",
     // The new store has its till, shift and users 1 and 2.
     {"INSERT INTO CLIENTE (IDENTIFICACION) VALUES ('$ID')",
      "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, CLIENTE) VALUES (7, 'F1', 1, 1, 1, "
      "'$ID')",
      "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, CODIGO_CONCEPTO, SUBCODIGO, "
      "CLASE_MOVIMIENTO) "
      "VALUES (7, 'NOW', 1, 1, 1, '$ID', 1, 1, 'S')",
      "INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, CODIGO_CONCEPTO, SUBCODIGO, "
      "CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, CLASE_MOVIMIENTO) VALUES (7, 'NOW', 1, 1, 1, '$ID', 1, "
      "1, 2, 1, 1, 'S')",
      "INSERT INTO MOVIMIENTO_VOVIRI (ALMACEN, CLIENTE) VALUES (7, '$ID')",
      "INSERT INTO ARTICULOS_SEPARADOS (ALMACEN, CLIENTE, CODIGO, SUBCODIGO, FECHA) VALUES (7, '$ID', 1, 1, 'NOW')",
      "INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_IDENTIDAD) VALUES (2, 'F1', '$ID')",
      "INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION, CLIENTE) VALUES (7, 'C1', '$ID')"}},
    {"CuadernosTienda",
     "tienda",
     {"INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA) VALUES (7, '$ID', 'NOW')",
      "INSERT INTO CUADERNO_CLIENTESD (ALMACEN, CLIENTE, FECHA, MODALIDAD_PAGO) VALUES (7, '$ID', 'NOW', 1)",
      "INSERT INTO PROVEEDOR (IDENTIFICACION) VALUES ('$ID')",
      "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA) VALUES (7, '$ID', 'NOW')",
      "INSERT INTO CUADERNO_PROVEEDORESD (ALMACEN, PROVEEDOR, FECHA, MODALIDAD_PAGO, ITEM) VALUES (7, '$ID', 'NOW', 1, "
      "1)"}},
    {"ContabilidadTienda",
     "tienda",
     {"INSERT INTO ASIENTO_CONTABLE (CUENTA, NIT) VALUES ('1105', '$ID')",
      "UPDATE PARAMETROS_GENERALES SET NIT_CLIENTE_OCAS = '$ID'",
      "INSERT INTO PARAMETROS_GENERALES (NIT_CLIENTE_OCAS) VALUES ('$ID')"}},
    {"NombresLargosTienda",
     "tienda",
     {"INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)",
      "INSERT INTO CLASIFICACION (CODIGO, NIVEL) VALUES ('1', 1)",
      "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE) VALUES (1, 1, '1', '$N256')",
      "INSERT INTO SERVICIO (CODIGO, NOMBRE) VALUES (1, '$N256')",
      "UPDATE USUARIO SET CLAVE = '$C100' WHERE CODIGO = 1",
      "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO) VALUES (7, 'F1', 1, 1, 1)",
      "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, TEXTO) VALUES (7, 'F1', 1, 1, "
      "'$N256')",
      "INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) VALUES ('EB  00000001', '2025-01-02', 7)",
      "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, NOMBRE) "
      "VALUES ('EB  00000001', '2025-01-02', 7, 1, 1, 1, '$N256')"}},
    {"AuditoriaRepetidaTienda",
     "tienda",
     {"INSERT INTO BORRADO_ANULADO (DOCUMENTO, FECHA, OPERACION) VALUES ('EB  00000001', '2025-01-02', 'M')",
      "INSERT INTO BORRADO_ANULADO (DOCUMENTO, FECHA, OPERACION) VALUES ('EB  00000001', '2025-01-02', 'A')"}},
    {"VentaPlantilla",
     "plantilla",
     {"INSERT INTO CLIENTE (IDENTIFICACION) VALUES ('$ID')", "INSERT INTO USUARIO (CODIGO, CLAVE) VALUES (1, '$C100')",
      // The till holds no foreign keys: a sale row needs no catalog rows.
      "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, CLIENTE) VALUES (7, 'F1', 1, 1, 1, "
      "'$ID')",
      "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, TEXTO) VALUES (7, 'F1', 1, 1, "
      "'$N256')",
      "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA) VALUES (7, '$ID', 'NOW')",
      "INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_CUOTA, CAD_IDENTIDAD) VALUES (2, 'F1', 1, "
      "'$ID')"}},
};

class Anchos : public ::testing::TestWithParam<Caso> {};

TEST_P(Anchos, CabenLosValoresLargos) {
    const QString ruta = Copia(BaseCreada(ClaseDe(GetParam().base)), prueba::CarpetaPrueba());
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    fb::Transaction tr(db);
    for (const char* sql : GetParam().sql) {
        QString s = QString::fromUtf8(sql);
        s.replace(QStringLiteral("$ID"), kId20)
            .replace(QStringLiteral("$N256"), QString(256, u'ñ'))
            .replace(QStringLiteral("$C100"), QString(100, u'x'));
        try {
            db.ExecuteImmediate(tr, s);
        } catch (const fb::Error& e) {
            ADD_FAILURE() << sql << "\n" << e.Mensaje().toStdString();
        }
    }
    tr.Commit();
}

INSTANTIATE_TEST_SUITE_P(Casos, Anchos, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------------ existing files

using prueba::Huella;

void CrearPorLibreria(const Clase& c, const QString& ruta, const QString& carpeta = {}) {
    const fb::Conexion con = prueba::ConexionLocal(ruta);
    const QString n = QString::fromLatin1(c.nombre);
    if (n == QLatin1String("tienda"))
        basedatos::CrearBaseTienda(con, basedatos::DatosAlmacen{3, QStringLiteral("Prueba"), {}, {}}, carpeta);
    else if (n == QLatin1String("plantilla"))
        basedatos::CrearPlantillaCaja(con, carpeta);
    else if (n == QLatin1String("comun"))
        basedatos::CrearBaseComun(con, carpeta);
    else
        basedatos::CrearBaseActualizacion(con, carpeta);
}

class ArchivoPrevio : public ::testing::TestWithParam<Clase> {};

// A second creation into an existing database, or into any other file, is
// refused by the library and by the tool, and the file keeps every byte.
TEST_P(ArchivoPrevio, SeInformaYNoSeToca) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString base = Copia(BaseCreada(GetParam()), carpeta);
    const QString otro = Ruta(carpeta, QStringLiteral("otro.txt"));
    {
        QFile f(otro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es una base de datos");
    }
    for (const QString& ruta : {base, otro}) {
        SCOPED_TRACE(ruta.toStdString());
        const QByteArray antes = Huella(ruta);
        const QDateTime fecha = QFileInfo(ruta).lastModified();
        try {
            CrearPorLibreria(GetParam(), ruta);
            ADD_FAILURE() << "se creó sobre un archivo existente";
        } catch (const basedatos::ArchivoExistente& e) {
            EXPECT_EQ(e.Ruta(), ruta);
            EXPECT_TRUE(e.Mensaje().contains(ruta));
        }
        QStringList args{QString::fromLatin1(GetParam().orden), ruta};
        if (QString::fromLatin1(GetParam().nombre) == QLatin1String("tienda"))
            args << QStringLiteral("3");
        const Salida s = Qvdb(args);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_TRUE(s.error.contains(ruta)) << s.error.toStdString();
        // The store's installation words it as its installer does.
        const bool tienda = QString::fromLatin1(GetParam().nombre) == QLatin1String("tienda");
        EXPECT_TRUE(s.error.contains(tienda ? QStringLiteral("No se borró el archivo") : QStringLiteral("ya existe")))
            << s.error.toStdString();
        EXPECT_EQ(Huella(ruta), antes);
        EXPECT_EQ(QFileInfo(ruta).lastModified(), fecha);
    }
}

INSTANTIATE_TEST_SUITE_P(Clases, ArchivoPrevio, ::testing::ValuesIn(kClases),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------------ failures

void Escribir(const QString& ruta, const QByteArray& texto) {
    ASSERT_TRUE(prueba::Escribir(ruta, texto)) << ruta.toStdString();
}

struct Fallo {
    const char* nombre;
    const char* clase;
    const char* archivo;  // script file replaced, relative to the scripts folder
    const char* texto;
    const char* donde;  // the error names this file and line
};

void PrintTo(const Fallo& c, std::ostream* os) { *os << c.nombre; }

const Fallo kFallos[] = {
    {"CambioDeTienda", "tienda", "cambios/0124.sql",
     "-- Cambio roto\n-- bases: tienda\nALTER TABLE NO_EXISTE ADD X INTEGER;\n", "0124.sql, línea 3"},
    {"CambioDeCaja", "plantilla", "cambios/0124.sql",
     "-- Cambio roto\n-- bases: tienda caja\n\nALTER TABLE MOVIMIENTOM ADD CLIENTE INTEGER;\n", "0124.sql, línea 4"},
    {"TablasDeLaComun", "comun", "sql/comun.sql",
     "CREATE TABLE FEL_PROVEEDORES (FEP_CODIGO SMALLINT);\nCREATE TABLE FEL_PROVEEDORES (X INTEGER);\n",
     "comun.sql, línea 2"},
    {"TablasDeLaActualizacion", "actualizacion", "sql/actualizacion.sql", "CREATE TABLE VERSION (;\n",
     "actualizacion.sql, línea 1"},
};

class CreacionFallida : public ::testing::TestWithParam<Fallo> {};

// A creation that fails halfway takes its file away and names the script
// line that failed.
TEST_P(CreacionFallida, NoQuedaArchivo) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString scripts = prueba::CopiaScripts(carpeta);
    Escribir(Ruta(scripts, QString::fromLatin1(GetParam().archivo)), GetParam().texto);
    if (QString::fromLatin1(GetParam().clase) == QLatin1String("tienda")) {
        // Only the broken change, so that the test does not wait for all of them.
        for (const QString& c : QDir(scripts + QStringLiteral("/cambios")).entryList({QStringLiteral("*.sql")}))
            if (c != QLatin1String("0124.sql"))
                QFile::remove(scripts + QStringLiteral("/cambios/") + c);
    }
    const QString ruta = Ruta(carpeta, QStringLiteral("nueva.fdb"));
    try {
        CrearPorLibreria(ClaseDe(GetParam().clase), ruta, scripts);
        ADD_FAILURE() << "la creación no falló";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.Mensaje().contains(QString::fromUtf8(GetParam().donde))) << e.Mensaje().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

INSTANTIATE_TEST_SUITE_P(Fallos, CreacionFallida, ::testing::ValuesIn(kFallos),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CambioMalo {
    const char* nombre;
    const char* archivo;
    const char* texto;
    const char* mensaje;
};

void PrintTo(const CambioMalo& c, std::ostream* os) { *os << c.nombre; }

const CambioMalo kCambiosMalos[] = {
    {"SinDescripcion", "0036.sql", "ALTER TABLE CAJA ADD X INTEGER;\n", "debe empezar con la línea"},
    {"DescripcionVacia", "0036.sql", "--\n-- bases: tienda\nALTER TABLE CAJA ADD X INTEGER;\n",
     "debe empezar con la línea"},
    {"SinBases", "0036.sql", "-- Algo\nALTER TABLE CAJA ADD X INTEGER;\n", "segunda línea"},
    {"BaseDesconocida", "0036.sql", "-- Algo\n-- bases: tienda oficina\nALTER TABLE CAJA ADD X INTEGER;\n",
     "base desconocida: oficina"},
    {"DosSentencias", "0036.sql",
     "-- Algo\n-- bases: tienda\nALTER TABLE CAJA ADD X INTEGER;\nALTER TABLE CAJA ADD Y INTEGER;\n",
     "exactamente una sentencia; tiene 2"},
    {"NingunaSentencia", "0036.sql", "-- Algo\n-- bases: tienda\n", "exactamente una sentencia; tiene 0"},
    {"NombreSinCuatroDigitos", "36.sql", "-- Algo\n-- bases: tienda\nALTER TABLE CAJA ADD X INTEGER;\n",
     "debe llamarse NNNN.sql"},
};

class CambiosMalFormados : public ::testing::TestWithParam<CambioMalo> {};

TEST_P(CambiosMalFormados, SeRechazanNombrandoElArchivo) {
    const QString carpeta = prueba::CarpetaPrueba();
    QDir().mkpath(carpeta + QStringLiteral("/cambios"));
    const QString archivo = carpeta + QStringLiteral("/cambios/") + QString::fromLatin1(GetParam().archivo);
    Escribir(archivo, GetParam().texto);
    try {
        basedatos::LeerCambios(carpeta);
        ADD_FAILURE() << "se aceptó el cambio";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.Mensaje().contains(archivo)) << e.Mensaje().toStdString();
        EXPECT_TRUE(e.Mensaje().contains(QString::fromUtf8(GetParam().mensaje))) << e.Mensaje().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CambiosMalFormados, ::testing::ValuesIn(kCambiosMalos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A change in script syntax with SET TERM is one statement, read as the
// updater runs it.
TEST(LecturaCambios, BloqueConTerminadorPropio) {
    const QString carpeta = prueba::CarpetaPrueba();
    QDir().mkpath(carpeta + QStringLiteral("/cambios"));
    Escribir(carpeta + QStringLiteral("/cambios/0200.sql"),
             "-- Bloque\n-- bases: tienda, caja\nSET TERM ^ ;\nEXECUTE BLOCK AS\nBEGIN\n"
             "    EXECUTE STATEMENT 'ALTER TABLE CAJA ADD X INTEGER';\nEND^\nSET TERM ; ^\n");
    const std::vector<CambioNumerado> c = basedatos::LeerCambios(carpeta);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].numero, 200);
    EXPECT_EQ(c[0].descripcion, QStringLiteral("Bloque"));
    EXPECT_EQ(c[0].bases, (QStringList{basedatos::kTienda, basedatos::kCaja}));
    EXPECT_EQ(c[0].linea, 4);
    EXPECT_EQ(c[0].sentencia,
              QStringLiteral("EXECUTE BLOCK AS\nBEGIN\n    EXECUTE STATEMENT 'ALTER TABLE CAJA ADD X INTEGER';\nEND"));
}

// The built-in changes are numbered from 36, after the installer's level 35,
// and run in ascending order.
TEST(LecturaCambios, LosIncluidosEmpiezanEn36YSuben) {
    const std::vector<CambioNumerado> c = basedatos::LeerCambios();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front().numero, 36);
    for (size_t i = 1; i < c.size(); ++i)
        EXPECT_LT(c[i - 1].numero, c[i].numero) << c[i].archivo.toStdString();
}

// ------------------------------------------------------------------ bad input

struct AlmacenMalo {
    const char* nombre;
    basedatos::DatosAlmacen datos;
    const char* mensaje;
};

void PrintTo(const AlmacenMalo& c, std::ostream* os) { *os << c.nombre; }

const AlmacenMalo kAlmacenesMalos[] = {
    {"CodigoCero", {0, QStringLiteral("A"), {}, {}}, "mayor que cero"},
    {"NitConLetras", {1, QStringLiteral("A"), QStringLiteral("90012A"), {}}, "hasta 20 dígitos"},
    {"NitLargo", {1, QStringLiteral("A"), QString(21, u'1'), {}}, "hasta 20 dígitos"},
    {"DigitoLargo", {1, QStringLiteral("A"), QStringLiteral("900"), QStringLiteral("123")}, "hasta 2 dígitos"},
    {"NombreLargo", {1, QString(61, u'a'), {}, {}}, "hasta 60 caracteres"},
};

class AlmacenInvalido : public ::testing::TestWithParam<AlmacenMalo> {};

TEST_P(AlmacenInvalido, SeRechazaSinCrearArchivo) {
    const QString ruta = Ruta(prueba::CarpetaPrueba(), QStringLiteral("QVADPS01.PJQ"));
    try {
        basedatos::CrearBaseTienda(prueba::ConexionLocal(ruta), GetParam().datos);
        ADD_FAILURE() << "se aceptó el almacén";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.Mensaje().contains(QString::fromUtf8(GetParam().mensaje))) << e.Mensaje().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

INSTANTIATE_TEST_SUITE_P(Casos, AlmacenInvalido, ::testing::ValuesIn(kAlmacenesMalos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Herramienta, ArgumentosMalos) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString ruta = Ruta(carpeta, QStringLiteral("x.fdb"));
    const QString store = QStringLiteral("store");
    for (const QStringList& args :
         {QStringList{}, QStringList{store, ruta}, QStringList{store, ruta, QStringLiteral("uno")},
          QStringList{store, QStringLiteral("--periodo"), QStringLiteral("2024-13-01"), ruta, QStringLiteral("1")},
          QStringList{store, QStringLiteral("--clave-admin"), QStringLiteral("secreta"), ruta, QStringLiteral("1")},
          QStringList{store, QStringLiteral("--otra"), QStringLiteral("x"), ruta, QStringLiteral("1")},
          QStringList{QStringLiteral("cosa"), ruta},
          QStringList{QStringLiteral("template"), ruta, QStringLiteral("de más")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(Qvdb(args).codigo, 2);
        EXPECT_FALSE(QFileInfo::exists(ruta));
    }
}

// Regression: the till qvdb installed stayed "NO INSTALADA" in the store,
// where the installer marks it installed.
TEST(Herramienta, LaCajaInstaladaQuedaMarcadaEnLaTienda) {
    const QString carpeta = prueba::CarpetaPrueba();
    QDir().mkpath(Ruta(carpeta, QStringLiteral("BaseDeDatos")));
    const QString tienda = Copia(BaseCreada(ClaseDe("tienda")), Ruta(carpeta, QStringLiteral("BaseDeDatos")));
    const auto instalar = [&carpeta](const QString& caja) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QUORVI_REGISTRY"), Ruta(carpeta, QStringLiteral("registry.ini")));
        p.setProcessEnvironment(e);
        // No server: the store is opened as a file, by the embedded engine.
        p.start(QStringLiteral(QVDB_EXE), {QStringLiteral("till"), Ruta(carpeta, QStringLiteral("caja")), carpeta,
                                           QStringLiteral("07"), caja, QString()});
        EXPECT_TRUE(p.waitForFinished(120000));
        return Salida{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    const QString sql = QStringLiteral("SELECT CODIGO || INSTALADA FROM CAJA ORDER BY CODIGO");
    ASSERT_EQ(prueba::Filas(tienda, sql), QStringList{QStringLiteral("1N")});
    const Salida s = instalar(QStringLiteral("01"));
    EXPECT_EQ(s.codigo, 0) << s.error.toStdString();
    EXPECT_EQ(prueba::Filas(tienda, sql), QStringList{QStringLiteral("1S")});
    // A till the store does not have is said.
    const Salida otra = instalar(QStringLiteral("09"));
    EXPECT_EQ(otra.codigo, 1);
    EXPECT_EQ(otra.error, QStringLiteral("qvdb: La caja 9 no existe en la base de datos de la tienda.\n"));
}

// The store users' passwords reach the tool through standard input (never
// the command line) and are stored enciphered; without one it refuses.
TEST(Herramienta, ClavesDeLaTiendaPorEntradaEstandar) {
    const QString comun = BaseCreada(ClaseDe("comun"));
    const QString ruta = Ruta(prueba::CarpetaPrueba(), QStringLiteral("QVADPS02.PJQ"));
    const QStringList args{QStringLiteral("store"),
                           QStringLiteral("--comun"),
                           comun,
                           QStringLiteral("--clave-admin"),
                           QStringLiteral("-"),
                           QStringLiteral("--clave-cajero"),
                           QStringLiteral("-"),
                           ruta,
                           QStringLiteral("2")};
    QProcess vacia;
    vacia.start(QStringLiteral(QVDB_EXE), args);
    vacia.write("\nsolo-cajero\n");
    vacia.closeWriteChannel();
    ASSERT_TRUE(vacia.waitForFinished(120000));
    EXPECT_EQ(vacia.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(vacia.readAllStandardError()).contains(QStringLiteral("no puede quedar vacía")));
    EXPECT_FALSE(QFileInfo::exists(ruta));

    QProcess p;
    p.start(QStringLiteral(QVDB_EXE), args);
    p.write("clave del admin\nclave-cajero\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT CLAVE FROM USUARIO ORDER BY CODIGO"));
    q.ExecQuery();
    EXPECT_EQ(DesEncriptar(q.FieldByName(QStringLiteral("CLAVE")).AsString()), QStringLiteral("clave del admin"));
    q.Next();
    EXPECT_EQ(DesEncriptar(q.FieldByName(QStringLiteral("CLAVE")).AsString()), QStringLiteral("clave-cajero"));
}

}  // namespace
