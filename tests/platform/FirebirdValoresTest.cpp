// Exact values through the layer: integer limits of every column type,
// Moneda round trips, the description of a result and the copy of its rows.
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <limits>

// gtest finds PrintTo by looking in the namespace of the printed type, so this must stay at global
// scope beside Moneda and not move into the unnamed namespace below. With it, a failed EXPECT_EQ
// shows the amount as decimal text.
void PrintTo(const Moneda& m, std::ostream* os) { *os << m.ATexto().toStdString(); }

namespace {

// Dialect 3, so BIGINT exists and NUMERIC(15,2) and NUMERIC(18,4) are held
// in BIGINT; NUMERIC(4,2) is held in SMALLINT and NUMERIC(9,2) in INTEGER in
// both dialects.
const char* const kLimites = R"(
CREATE TABLE LIMITES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT,
  N42 NUMERIC(4,2), N92 NUMERIC(9,2), N152 NUMERIC(15,2), N184 NUMERIC(18,4), D DOUBLE PRECISION);
)";

// One database serves the whole suite, and rows written by one test stay there for the next. The
// tests therefore keep to separate ID ranges: 1 to 37, 1001, 2001 to 2015 and 3000. A new test
// needs a range of its own, or its insert fails on the primary key instead of on the value it is
// trying.
class Limites : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new fb::Database;
        // The dialect has to be given here, when the database is created: the BIGINT column of the
        // script that follows needs dialect 3.
        db_->Create(prueba::ConexionLocal(prueba::CarpetaPrueba() + QStringLiteral("/limites.fdb")), 4096, 3);
        fb::Script(*db_).Ejecutar(QString::fromLatin1(kLimites));
    }
    static void TearDownTestSuite() {
        // Drop works through the open object, so it comes before the delete.
        db_->Drop();
        delete db_;
    }
    // Inserts the value into the column as row id and commits whatever
    // happened; the stored text, or the error.
    static QString Insertar(int id, const QString& columna, const QVariant& valor, fb::Error* error = nullptr) {
        fb::Transaction tr(*db_);
        // A parameter can stand for a value but not for an identifier, so the column name is put
        // into the SQL text and only ID and V are bound.
        fb::Query q(*db_, tr, QStringLiteral("INSERT INTO LIMITES (ID, %1) VALUES (:ID, :V)").arg(columna));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        // How the value is converted depends on the type the QVariant holds, so the same number
        // can take different routes as an integer, a double, a text or a Moneda.
        q.ParamByName(QStringLiteral("V")) = valor;
        // Only the execution is guarded. The range error is expected from ExecQuery; one raised by
        // the assignments above would leave the method and fail the test.
        try {
            q.ExecQuery();
        } catch (const fb::Error& e) {
            // The caller's error is written only on failure, so an untouched one still has SQLCode
            // 0 and means the insert went through.
            if (error)
                *error = e;
        }
        // A failed statement is undone by itself and leaves the transaction usable, so the commit
        // is valid in both cases. It has to come before Leido, which reads in a transaction of its
        // own and sees only committed rows.
        tr.Commit();
        return Leido(id, columna);
    }
    static QString Leido(int id, const QString& columna) {
        fb::Transaction tr(*db_);
        fb::Query q(*db_, tr, QStringLiteral("SELECT %1 AS V FROM LIMITES WHERE ID = :ID").arg(columna));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        // The marker tells a row that was never written from one that holds a value. ID and the
        // value go in with the same INSERT, so a refused value leaves no row at all.
        return q.Eof() ? QStringLiteral("(sin fila)") : q.FieldByName(QStringLiteral("V")).AsString();
    }
    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object, while
    // gtest builds a new fixture for each test.
    static fb::Database* db_;
};
fb::Database* Limites::db_ = nullptr;

// These two fix the type inside the QVariant, and with it the conversion being tried. Entero makes
// small literals 64-bit as well, so 32767 and 5000000000 arrive as the same type.
QVariant Texto(const char* t) { return QVariant(QString::fromLatin1(t)); }
QVariant Entero(qint64 v) { return QVariant(v); }

// 70000 was stored in a SMALLINT as 4464 and 5,000,000,000 in an INTEGER as
// 705032704: a value out of its column's range is refused with the engine's
// error and nothing is written.
TEST_F(Limites, DentroSeGuardaExactoFueraEsErrorYNoSeEscribe) {
    // The columns are tried at their last value and just beyond it. The limit is that of the
    // integer underneath, not the declared precision: NUMERIC(4,2) keeps 327.67 as 32767, so it
    // fits, while 327.68 would need 32768. Whole numbers can overflow only once scaled:
    // 922337203685478 in NUMERIC(18,4) becomes 9223372036854780000, above the 64-bit maximum of
    // 9223372036854775807. The unsigned 1 << 63 is that maximum plus one, and would turn into the
    // minimum if it were taken as signed.
    struct {
        const char* columna;
        QVariant valor;
        const char* guardado;  // nullptr: refused
    } casos[] = {
        {"S", Entero(32767), "32767"},
        {"S", Entero(-32768), "-32768"},
        {"S", Entero(32768), nullptr},
        {"S", Entero(-32769), nullptr},
        {"S", Entero(70000), nullptr},
        {"S", Texto("70000"), nullptr},
        {"S", QVariant(32768.0), nullptr},
        {"I", Entero(2147483647), "2147483647"},
        {"I", Entero(-2147483648LL), "-2147483648"},
        {"I", Entero(2147483648LL), nullptr},
        {"I", Entero(-2147483649LL), nullptr},
        {"I", Entero(5000000000LL), nullptr},
        {"B", Entero(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {"B", Entero(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {"B", Texto("9223372036854775807"), "9223372036854775807"},
        {"B", Texto("9223372036854775808"), nullptr},
        {"B", Texto("-9223372036854775809"), nullptr},
        {"B", QVariant(quint64(1) << 63), nullptr},
        {"B", QVariant(1e19), nullptr},
        {"N42", Texto("327.67"), "327.67"},
        {"N42", QVariant(-327.68), "-327.68"},
        {"N42", Texto("327.68"), nullptr},
        {"N42", QVariant(-327.69), nullptr},
        {"N92", Texto("21474836.47"), "21474836.47"},
        {"N92", Texto("-21474836.48"), "-21474836.48"},
        {"N92", Texto("21474836.48"), nullptr},
        {"N92", Moneda(QStringLiteral("-21474836.49")).AVariant(), nullptr},
        {"N152", Texto("92233720368547758.07"), "92233720368547758.07"},
        {"N152", Texto("-92233720368547758.08"), "-92233720368547758.08"},
        {"N152", Texto("92233720368547758.08"), nullptr},
        {"N152", Texto("-92233720368547758.09"), nullptr},
        {"N152", Entero(922337203685477580LL), nullptr},
        {"N184", Moneda::DesdeEscalado(std::numeric_limits<qint64>::max()).AVariant(), "922337203685477.5807"},
        {"N184", Moneda::DesdeEscalado(std::numeric_limits<qint64>::min()).AVariant(), "-922337203685477.5808"},
        {"N184", Texto("922337203685477.5808"), nullptr},
        {"N184", Texto("-922337203685477.5809"), nullptr},
        {"N184", Entero(922337203685478LL), nullptr},
    };
    int id = 0;
    for (const auto& c : casos) {
        // Raised before use and for refused cases too, so no two cases share a key.
        ++id;
        const QString columna = QString::fromLatin1(c.columna);
        // A new error for each case, or the code of a refused one would carry over to the next.
        // The braces matter: with QString() this line would declare a function.
        fb::Error error(QString{});
        const QString leido = Insertar(id, columna, c.valor, &error);
        const std::string caso = c.columna + std::string(" <- ") + c.valor.toString().toStdString();
        if (c.guardado) {
            EXPECT_EQ(leido, QString::fromLatin1(c.guardado)) << caso;
            EXPECT_EQ(error.SQLCode(), 0) << caso << ": " << error.what();
        } else {
            EXPECT_EQ(leido, QStringLiteral("(sin fila)")) << caso;
            // -802 is the SQLCODE of an arithmetic overflow and isc_arith_except the engine code
            // that goes with it. Checking both, and not just that something failed, rules out a
            // key violation or a syntax error passing for a refusal.
            EXPECT_EQ(error.SQLCode(), -802) << caso << ": " << error.what();
            EXPECT_EQ(error.GDSCode(), isc_arith_except) << caso;
            // The message has to name the parameter at fault, here the :V of Insertar.
            EXPECT_TRUE(error.Mensaje().contains(QStringLiteral("parámetro V"))) << error.what();
        }
    }
}

// AsInteger narrowed a BIGINT or a large double silently.
TEST_F(Limites, AsIntegerRehusaLoQueNoCabeEnInt) {
    // 3000000000 fits a BIGINT but is above 2147483647, the largest int.
    Insertar(1001, QStringLiteral("B"), Entero(3000000000LL));
    fb::Transaction tr(*db_);
    // B lies above the int range and D below it, one as an integer and the other as a double. TOPE
    // is the largest value that still fits, and MEDIO and MENOS show how a scaled column is
    // rounded.
    fb::Query q(*db_, tr,
                QStringLiteral("SELECT B, CAST(-3e9 AS DOUBLE PRECISION) AS D, CAST(2147483647 AS BIGINT) AS TOPE, "
                               "CAST(2.5 AS NUMERIC(9,2)) AS MEDIO, CAST(-2.5 AS NUMERIC(9,2)) AS MENOS "
                               "FROM LIMITES WHERE ID = 1001"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsInt64(), 3000000000LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsInt64(), -3000000000LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("TOPE")).AsInteger(), 2147483647);
    // AsInteger rounds a half away from zero, so 2.5 gives 3 and -2.5 gives -3. This differs from
    // binding a Moneda to an INTEGER column, where 2.5 is stored as 2 (see MonedaIdaYVuelta).
    EXPECT_EQ(q.FieldByName(QStringLiteral("MEDIO")).AsInteger(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MENOS")).AsInteger(), -3);
    for (const char* campo : {"B", "D"}) {
        // A try block instead of EXPECT_THROW, because the codes of the error are checked too.
        try {
            q.FieldByName(QString::fromLatin1(campo)).AsInteger();
            ADD_FAILURE() << campo << " narrowed";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.SQLCode(), -802) << e.what();
            EXPECT_EQ(e.GDSCode(), isc_arith_except) << e.what();
        }
    }
}

// Moneda through scaled columns keeps every decimal; into two decimals it is
// rounded half to even on its exact value. A double bound to the same column
// goes by the double's binary value, which lies above 2.345 and below 1.005.
TEST_F(Limites, MonedaIdaYVuelta) {
    // In hundredths, the Moneda 2.345 is 234.5 and goes to the even 234, while 2.355 is 235.5 and
    // goes to 236. In the same way 1.005 is 100.5 and gives 1.00, and -0.005 is -0.5 and gives 0.
    // 1234567.8949 is no tie, so it simply drops to 1234567.89.
    struct {
        const char* columna;
        QVariant valor;
        const char* leido;
    } casos[] = {
        {"N184", Moneda(QStringLiteral("0.0001")).AVariant(), "0.0001"},
        {"N184", Moneda(QStringLiteral("-0.0001")).AVariant(), "-0.0001"},
        {"N184", Moneda(QStringLiteral("922337203685477.5807")).AVariant(), "922337203685477.5807"},
        {"N184", Moneda(QStringLiteral("1234567.8949")).AVariant(), "1234567.8949"},
        {"N152", Moneda(QStringLiteral("1234567.8949")).AVariant(), "1234567.89"},
        {"N152", Moneda(QStringLiteral("2.345")).AVariant(), "2.34"},
        {"N152", Moneda(QStringLiteral("2.355")).AVariant(), "2.36"},
        {"N152", Moneda(QStringLiteral("1.005")).AVariant(), "1"},
        {"N152", QVariant(2.345), "2.35"},
        {"N152", QVariant(1.005), "1"},
        {"N152", Texto("2.345"), "2.35"},  // a text half away from zero, as the engine
        {"N42", Moneda(QStringLiteral("-0.005")).AVariant(), "0"},
        {"D", Moneda(QStringLiteral("1234567.8949")).AVariant(), "1234567.8949"},
        {"D", Moneda(QStringLiteral("-0.0001")).AVariant(), "-0.0001"},
        {"I", Moneda(QStringLiteral("2.5")).AVariant(), "2"},
    };
    int id = 2000;
    for (const auto& c : casos) {
        ++id;
        const QString columna = QString::fromLatin1(c.columna);
        fb::Error error(QString{});
        // The returned text is ignored. The row is read again below as Moneda, so that the way
        // back is tested as well and trailing zeros do not count in the comparison.
        Insertar(id, columna, c.valor, &error);
        EXPECT_EQ(error.SQLCode(), 0) << error.what();
        fb::Transaction tr(*db_);
        fb::Query q(*db_, tr, QStringLiteral("SELECT %1 AS V FROM LIMITES WHERE ID = :ID").arg(columna));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        // Stops the test here, since without a row there is no field to read below.
        ASSERT_FALSE(q.Eof()) << c.columna;
        EXPECT_EQ(q.FieldByName(QStringLiteral("V")).AsMoneda(), Moneda(QString::fromLatin1(c.leido)))
            << c.columna << " <- " << c.valor.toString().toStdString();
    }

    // SetMoneda binds the same; AsVariant keeps giving a double.
    {
        fb::Transaction tr(*db_);
        // D is left out on purpose: the null it leaves in row 3000 is what the last check of this
        // test reads.
        fb::Query q(*db_, tr, QStringLiteral("INSERT INTO LIMITES (ID, N184) VALUES (3000, :V)"));
        q.ParamByName(QStringLiteral("V")).SetMoneda(Moneda(QStringLiteral("19.9999")));
        q.ExecQuery();
        tr.Commit();
    }
    fb::Transaction tr(*db_);
    fb::Query q(*db_, tr, QStringLiteral("SELECT N184, N184 * 3 AS TRIPLE, D FROM LIMITES WHERE ID = 3000"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N184")).AsMoneda(), Moneda(QStringLiteral("19.9999")));
    // The product keeps the four decimals: 199999 ten-thousandths times 3 is 599997, or 59.9997,
    // with no pass through a double.
    EXPECT_EQ(q.FieldByName(QStringLiteral("TRIPLE")).AsMoneda(), Moneda(QStringLiteral("59.9997")));
    // AsVariant and Query::Fila differ here: for a scaled integer column Fila gives a Moneda, as
    // FilasComoValoresSimples checks.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N184")).AsVariant().typeId(), QMetaType::Double);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsMoneda(), Moneda());  // null
}

TEST_F(Limites, AsMonedaFueraDeRangoYTextoQueNoEsNumero) {
    fb::Transaction tr(*db_);
    // Moneda counts in ten-thousandths in 64 bits, so its largest amount is 922337203685477.5807.
    // ENTERO is a valid BIGINT but would have to be multiplied by 10000, which no longer fits.
    // RDB$DATABASE has a single row, so the query gives these constants once.
    fb::Query q(*db_, tr,
                QStringLiteral("SELECT CAST(1e300 AS DOUBLE PRECISION) AS GRANDE, "
                               "CAST(9223372036854775807 AS BIGINT) AS ENTERO, 'doce' AS TEXTO, "
                               "' 12.50 ' AS CIFRA FROM RDB$DATABASE"));
    q.ExecQuery();
    // Blanks around the figure are accepted, and 12.50 equals 12.5.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CIFRA")).AsMoneda(), Moneda(QStringLiteral("12.5")));
    // The codes keep two failures apart: -802 for an amount out of range and -413 for a text that
    // cannot be converted. The first pair is spelled out because it fixes the element type for the
    // braces after it.
    for (const auto& [campo, codigo] : {std::pair{"GRANDE", -802}, {"ENTERO", -802}, {"TEXTO", -413}}) {
        try {
            q.FieldByName(QString::fromLatin1(campo)).AsMoneda();
            ADD_FAILURE() << campo << " accepted";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.SQLCode(), codigo) << campo << ": " << e.what();
        }
    }
}

// The layout of the suite's own databases: dialect 1, where NUMERIC(15,2)
// is a double with scale -2 and NUMERIC(9,2) an integer with scale -2.
const char* const kTienda = R"(
CREATE TABLE CLIENTE (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), SIGLA CHAR(3), CUPO NUMERIC(9,2));
CREATE TABLE FACTURA (NUMERO INTEGER NOT NULL PRIMARY KEY, CLIENTE INTEGER NOT NULL, TOTAL NUMERIC(15,2),
  FECHA DATE, NOTAS BLOB SUB_TYPE 1);
INSERT INTO CLIENTE VALUES (1, 'Peña', 'AB', 1500.25);
INSERT INTO CLIENTE VALUES (2, NULL, NULL, NULL);
INSERT INTO FACTURA VALUES (10, 1, 3703.5, '2024-03-07 14:30:00', 'línea');
INSERT INTO FACTURA VALUES (11, 2, NULL, NULL, NULL);
)";

// Unlike Limites, this fixture creates and fills its database in SetUp, so the rows that one test
// updates or deletes do not matter to another.
class Resultado : public ::testing::Test {
protected:
    void SetUp() override {
        // No dialect is passed, so the default applies, and the types expected below depend on it
        // being dialect 1.
        db_.Create(prueba::ConexionLocal(prueba::CarpetaPrueba() + QStringLiteral("/tienda.fdb")));
        // The script has ñ and í in its data, so it is read as UTF-8. Read as Latin-1, 'Peña'
        // would be stored with two wrong characters in place of the ñ.
        fb::Script(db_).Ejecutar(QString::fromUtf8(kTienda));
    }
    fb::Database db_;
};

TEST_F(Resultado, DescripcionDeUnJoin) {
    fb::Transaction tr(db_);
    // Client 2 has a null SIGLA, and comparing null with <> is never true, so only invoice 10
    // comes out.
    fb::Query q(db_, tr,
                QStringLiteral("SELECT F.NUMERO, C.NOMBRE AS CLIENTE, C.SIGLA, C.CUPO, F.TOTAL, F.TOTAL * 2 AS DOBLE, "
                               "F.FECHA, F.NOTAS FROM FACTURA F JOIN CLIENTE C ON C.CODIGO = F.CLIENTE "
                               "WHERE F.NUMERO >= :DESDE AND C.SIGLA <> :SIGLA ORDER BY F.NUMERO"));
    struct Esperado {
        const char *nombre, *alias, *relacion;
        fb::TipoCampo tipo;
        int escala;
        unsigned longitud;
        bool admiteNulo;
    };
    // nombre is the column in its table and alias the name the query gives it, which differ for
    // NOMBRE AS CLIENTE. An expression has no table and loses the scale: TOTAL has -2 but TOTAL *
    // 2 has 0. FECHA is declared DATE, which in dialect 1 also holds the time, hence FechaHora.
    // The 8 of NOTAS is the size of the blob's identifier, not of its text.
    const Esperado columnas[] = {
        {"NUMERO", "NUMERO", "FACTURA", fb::TipoCampo::Integer, 0, 4, false},
        {"NOMBRE", "CLIENTE", "CLIENTE", fb::TipoCampo::Varchar, 0, 40, true},
        {"SIGLA", "SIGLA", "CLIENTE", fb::TipoCampo::Char, 0, 3, true},
        {"CUPO", "CUPO", "CLIENTE", fb::TipoCampo::Integer, -2, 4, true},
        {"TOTAL", "TOTAL", "FACTURA", fb::TipoCampo::Double, -2, 8, true},
        {"MULTIPLY", "DOBLE", "", fb::TipoCampo::Double, 0, 8, true},  // the engine names an expression
        {"FECHA", "FECHA", "FACTURA", fb::TipoCampo::FechaHora, 0, 8, true},
        {"NOTAS", "NOTAS", "FACTURA", fb::TipoCampo::Blob, 0, 8, true},
    };
    // Asked before ExecQuery and before the parameters have values: the description comes from the
    // prepared statement, not from a row.
    const auto descritas = q.Columnas();
    // An ASSERT because the loop indexes columnas by the size of descritas, and a longer result
    // would read past the array.
    ASSERT_EQ(descritas.size(), std::size(columnas));
    for (size_t i = 0; i < descritas.size(); ++i) {
        const fb::DescripcionCampo& d = descritas[i];
        const Esperado& e = columnas[i];
        EXPECT_EQ(d.nombre, QString::fromLatin1(e.nombre)) << i;
        EXPECT_EQ(d.alias, QString::fromLatin1(e.alias)) << i;
        EXPECT_EQ(d.relacion, QString::fromLatin1(e.relacion)) << i;
        EXPECT_EQ(d.tipo, e.tipo) << e.alias;
        EXPECT_EQ(d.escala, e.escala) << e.alias;
        EXPECT_EQ(d.longitud, e.longitud) << e.alias;
        EXPECT_EQ(d.admiteNulo, e.admiteNulo) << e.alias;
    }
    // Index 7 is NOTAS, and subtype 1 marks a text blob.
    EXPECT_EQ(descritas[7].subtipo, 1);

    // The parameters come in the order of the SQL text, each with the type of the column it is
    // compared with: :SIGLA is a Char of length 3, as C.SIGLA is.
    const auto parametros = q.Parametros();
    ASSERT_EQ(parametros.size(), 2u);
    EXPECT_EQ(parametros[0].nombre, QStringLiteral("DESDE"));
    EXPECT_EQ(parametros[0].tipo, fb::TipoCampo::Integer);
    EXPECT_EQ(parametros[1].nombre, QStringLiteral("SIGLA"));
    EXPECT_EQ(parametros[1].tipo, fb::TipoCampo::Char);
    EXPECT_EQ(parametros[1].longitud, 3u);

    q.ParamByName(QStringLiteral("DESDE")).SetInteger(0);
    q.ParamByName(QStringLiteral("SIGLA")).SetString(QStringLiteral("ZZ"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CUPO")).Descripcion().escala, -2);
    // FieldAt counts from 0, so 1 is C.NOMBRE. CLIENTE here is its table, not the alias used in
    // this query.
    EXPECT_EQ(q.FieldAt(1).Descripcion().relacion, QStringLiteral("CLIENTE"));
}

TEST_F(Resultado, FilasComoValoresSimples) {
    fb::Transaction tr(db_);
    fb::Query q(db_, tr,
                QStringLiteral("SELECT C.CODIGO, C.NOMBRE, C.SIGLA, C.CUPO, F.TOTAL, F.FECHA, F.NOTAS "
                               "FROM CLIENTE C JOIN FACTURA F ON F.CLIENTE = C.CODIGO ORDER BY C.CODIGO"));
    q.ExecQuery();
    // Fila copies the current row and does not move the cursor, which the first row of Filas below
    // relies on.
    const QVariantList primera = q.Fila();
    ASSERT_EQ(primera.size(), 7);
    EXPECT_EQ(primera[0], QVariant(qint64(1)));
    EXPECT_EQ(primera[1], QVariant(QStringLiteral("Peña")));
    // A CHAR(3) comes back padded with blanks to its full length, and the layer does not trim it.
    EXPECT_EQ(primera[2], QVariant(QStringLiteral("AB ")));
    // A scaled integer comes exact, a double column as a double.
    EXPECT_EQ(primera[3].metaType(), QMetaType::fromType<Moneda>());
    EXPECT_EQ(primera[3].value<Moneda>(), Moneda(QStringLiteral("1500.25")));
    EXPECT_EQ(primera[4], QVariant(3703.5));
    EXPECT_EQ(primera[5], QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 30))));
    EXPECT_EQ(primera[6], QVariant(QStringLiteral("línea")));

    // Filas starts at the current row and reads to the end. The row already copied by Fila is
    // therefore included again, and a second call finds nothing left.
    const std::vector<QVariantList> filas = q.Filas();
    EXPECT_TRUE(q.Eof());
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0], primera);
    EXPECT_EQ(filas[1][0], QVariant(qint64(2)));
    // A null column gives an invalid QVariant, not a zero or an empty string. Client 2 and its
    // invoice are null in these six columns.
    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE(filas[1][i].isValid()) << i;
    EXPECT_TRUE(q.Filas().empty());
}

// The helpers that run a statement in one call are tried both with and without the database
// argument, inside one transaction.
TEST_F(Resultado, UnaSentenciaUnaRespuesta) {
    fb::Transaction tr(db_);
    const QVariantMap uno{{QStringLiteral("CODIGO"), 1}};
    const QVariantMap nadie{{QStringLiteral("CODIGO"), 9}};
    const QString cupo = QStringLiteral("SELECT CUPO FROM CLIENTE WHERE CODIGO = :CODIGO");
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM FACTURA WHERE CLIENTE = :CODIGO");
    // The scaled column exact, as Query::Fila gives it; no row is null.
    EXPECT_EQ(fb::Valor(tr, cupo, uno).value<Moneda>(), Moneda(QStringLiteral("1500.25")));
    // No row and a null column look the same through Valor. HayFila is what tells whether a row
    // exists.
    EXPECT_TRUE(fb::Valor(db_, tr, cupo, nadie).isNull());
    EXPECT_EQ(fb::Contar(tr, cuenta, uno), 1);
    // Contar gives 0 when there is no row to read, so a caller needs no check of its own.
    EXPECT_EQ(fb::Contar(tr, cupo, nadie), 0);
    EXPECT_EQ(fb::Contar(tr, QStringLiteral("SELECT CUPO FROM CLIENTE WHERE CODIGO = 2")), 0);  // null
    EXPECT_TRUE(fb::HayFila(tr, cupo, uno));
    EXPECT_FALSE(fb::HayFila(db_, tr, cupo, nadie));
    // Ejecutar returns the number of rows touched: invoices 10 and 11 both meet the condition, and
    // the null TOTAL of 11 does not leave it out. Touching none is a plain 0 and no error.
    EXPECT_EQ(fb::Ejecutar(tr, QStringLiteral("UPDATE FACTURA SET TOTAL = :T WHERE NUMERO >= :N"),
                           {{QStringLiteral("T"), 5}, {QStringLiteral("N"), 10}}),
              2);
    EXPECT_EQ(fb::Ejecutar(db_, tr, QStringLiteral("DELETE FROM FACTURA WHERE NUMERO = 99")), 0);
    fb::Query q(db_, tr, cupo);
    // A name the statement does not have is refused instead of ignored, so a misspelt parameter
    // cannot go unnoticed.
    EXPECT_THROW(q.Enlazar({{QStringLiteral("OTRO"), 1}}), fb::Error);
}

}  // namespace
