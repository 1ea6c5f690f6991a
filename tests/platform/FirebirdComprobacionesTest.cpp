// The engine's failures told apart by its codes, never by their text, and
// the table check, on real databases (embedded engine and loopback server).
// A refused login is checked beside the server's connection in FirebirdTest.
#include "platform/FirebirdComprobaciones.h"

#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Each test gets a new embedded database whose tables offer different ways for an insert to fail:
// a primary key, a unique index, a foreign key and a NOT NULL column. PADRE already holds the row
// (1, 'a') for the others to collide with.
class Comprobaciones : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        db_.Create(prueba::ConexionLocal(carpeta_ + QStringLiteral("/comprobaciones.fdb")));
        fb::Script(db_).Ejecutar(
            QStringLiteral("CREATE TABLE PADRE (ID INTEGER NOT NULL PRIMARY KEY, CLAVE VARCHAR(10) NOT NULL);\n"
                           "CREATE UNIQUE INDEX PADRE_CLAVE ON PADRE (CLAVE);\n"
                           "CREATE TABLE HIJO (ID INTEGER NOT NULL PRIMARY KEY, PADRE INTEGER REFERENCES PADRE (ID));\n"
                           "CREATE VIEW V_PADRE AS SELECT ID FROM PADRE;\n"
                           "INSERT INTO PADRE VALUES (1, 'a');\n"));
    }
    void TearDown() override {
        // One test closes db_ itself, so the connection may be gone already.
        if (db_.Connected())
            db_.Close();
    }

    // The error the statement raises; fails the test when it runs.
    fb::Error Fallo(const QString& sql) {
        try {
            db_.ExecuteImmediate(sql);
        } catch (const fb::Error& e) {
            return e;
        }
        // When the statement runs, the test is marked as failed but goes on; the caller receives
        // an error with no text and no engine codes.
        ADD_FAILURE() << "la sentencia no falló: " << sql.toStdString();
        return fb::Error(QString());
    }

    QString carpeta_;
    fb::Database db_;
};

struct CasoDuplicado {
    const char* nombre;
    const char* sql;
    bool duplicado;
};

// GoogleTest finds this function by its name and prints the case's name, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const CasoDuplicado& c, std::ostream* os) { *os << c.nombre; }

// Takes the database from Comprobaciones and the row from WithParamInterface, so each case runs on
// a database of its own and the order of the rows does not matter.
class Duplicados : public Comprobaciones, public ::testing::WithParamInterface<CasoDuplicado> {};

TEST_P(Duplicados, PorLosCodigosDelMotor) {
    const fb::Error e = Fallo(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(fb::EsDuplicado(e), GetParam().duplicado) << e.what();
}

// Set against the row (1, 'a'), the first insert repeats the ID and the second the CLAVE. The
// other refusals are not duplicates: 99 has no parent row, the next leaves CLAVE null, and NINGUNA
// does not exist.
const CasoDuplicado kDuplicados[] = {
    {"ClavePrimaria", "INSERT INTO PADRE VALUES (1, 'b')", true},
    {"IndiceUnico", "INSERT INTO PADRE VALUES (2, 'a')", true},
    // Raised inside a block, the key's code is not the first of the status.
    {"DentroDeUnBloque", "EXECUTE BLOCK AS BEGIN INSERT INTO PADRE VALUES (1, 'z'); END", true},
    {"ClaveForanea", "INSERT INTO HIJO VALUES (1, 99)", false},
    {"Nulo", "INSERT INTO PADRE (ID) VALUES (3)", false},
    {"TablaDesconocida", "INSERT INTO NINGUNA VALUES (1)", false},
};

INSTANTIATE_TEST_SUITE_P(Casos, Duplicados, ::testing::ValuesIn(kDuplicados),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Comprobaciones, ExisteTablaOVistaEnCualquierCaja) {
    fb::Transaction tr(db_, fb::Transaction::Modo::SoloLectura);
    EXPECT_TRUE(fb::ExisteTabla(db_, tr, QStringLiteral("PADRE")));
    // An unquoted name is stored in capitals, so "hijo" has to be folded before it is looked up.
    // "PADRES" below checks that the whole name is compared and not just its beginning.
    EXPECT_TRUE(fb::ExisteTabla(db_, tr, QStringLiteral("hijo")));
    EXPECT_TRUE(fb::ExisteTabla(db_, tr, QStringLiteral("V_PADRE")));
    EXPECT_FALSE(fb::ExisteTabla(db_, tr, QStringLiteral("PADRES")));
}

TEST_F(Comprobaciones, ExisteColumnaDeTablaOVistaEnCualquierCaja) {
    fb::Transaction tr(db_, fb::Transaction::Modo::SoloLectura);
    // The names come from the engine's own tables as "PADRE.ID". TRIM removes the blanks that pad
    // them, and section splits each at its point. They are then asked for in lower case, to check
    // that capitals are not required.
    const QStringList columnas = prueba::Filas(
        db_, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                            "WHERE RDB$RELATION_NAME IN ('PADRE', 'V_PADRE') ORDER BY 1"));
    ASSERT_FALSE(columnas.isEmpty());
    for (const QString& c : columnas)
        EXPECT_TRUE(fb::ExisteColumna(db_, tr, c.section(u'.', 0, 0).toLower(), c.section(u'.', 1).toLower()))
            << c.toStdString();
    EXPECT_FALSE(fb::ExisteColumna(db_, tr, QStringLiteral("PADRE"), QStringLiteral("NO_HAY")));
    // The column name is a real one here, so only the missing table can make the answer false.
    EXPECT_FALSE(fb::ExisteColumna(db_, tr, QStringLiteral("NO_HAY"), columnas[0].section(u'.', 1)));
}

// The creation of a database over a file tells an existing file from any
// other refusal, with the embedded engine and through a server.
TEST_F(Comprobaciones, ArchivoExistenteSoloCuandoHayArchivo) {
    struct Caso {
        const char* nombre;
        bool servidor;
        const char* archivo;  // under the test's folder
        bool existe;
    };
    const Caso casos[] = {
        {"embebido, archivo", false, "comprobaciones.fdb", true},
        {"embebido, carpeta que falta", false, "no/hay/carpeta.fdb", false},
        {"servidor, archivo", true, "comprobaciones.fdb", true},
        {"servidor, archivo que no es base", true, "texto.fdb", true},
        {"servidor, carpeta que falta", true, "no/hay/carpeta.fdb", false},
    };
    // Under the project's test command a missing server is a failure; in a run by hand the server
    // rows are skipped instead.
    ASSERT_TRUE(prueba::HayServidor() || !prueba::BajoComandoDePruebas())
        << "sin servidor de pruebas bajo el comando de pruebas";
    // Closed first, so that the rows that create over comprobaciones.fdb meet a file this test no
    // longer holds open.
    db_.Close();
    QFile texto(carpeta_ + QStringLiteral("/texto.fdb"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    // An ordinary text file, to check that any file in the way counts, not just a database.
    texto.write("la base de ayer");
    texto.close();
    for (const Caso& c : casos) {
        if (c.servidor && !prueba::HayServidor())
            continue;
        const QString ruta = carpeta_ + u'/' + QString::fromLatin1(c.archivo);
        const fb::Conexion conexion = c.servidor ? prueba::ConexionServidor(ruta) : prueba::ConexionLocal(ruta);
        fb::Database otra;
        try {
            otra.Create(conexion);
            ADD_FAILURE() << c.nombre << ": se creó la base";
        } catch (const fb::Error& e) {
            // The check needs the connection as well as the error, since the same question is
            // asked of the embedded engine and of a server. A missing folder must give false,
            // although the creation fails there too.
            EXPECT_EQ(fb::EsArchivoExistente(e, conexion), c.existe) << c.nombre << ": " << e.what();
            EXPECT_FALSE(fb::EsDuplicado(e)) << c.nombre;
        }
    }
    // The refused creation must leave the file that was in its way.
    EXPECT_TRUE(QFile::exists(texto.fileName()));
}

}  // namespace
