/*
 * Exercises the fb layer on real Firebird databases: creation, transactions, named parameters,
 * kept statements, procedures, generators, scripts and logins. The FirebirdTest fixture makes a
 * new database from kEsquema for each test, and the tests then run a Query or StoredProc bound to
 * a Transaction. Changes reach other transactions only after a commit, so the order of scopes and
 * commits is part of what is tested. The script splitter and the parameter rewriter are tested on
 * text alone. The FirebirdServidor tests need a running server, and the one on forced writes opens
 * its own file several times.
 */
#include "platform/Firebird.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

// Written to be hard to split as well as to supply the tables: there are semicolons inside
// comments and inside the procedure's body, and SET TERM changes the terminator around it. In
// dialect 1 a DATE also holds the time of day, which the parameter test relies on.
const char* const kEsquema = R"(
SET SQL DIALECT 1;
/* a comment with ; and ^ inside */
CREATE TABLE CLIENTE (
  CODIGO INTEGER NOT NULL,
  NOMBRE VARCHAR(40),
  SIGLA CHAR(3),
  SALDO NUMERIC(15,2),
  CUPO NUMERIC(9,2),
  FECHA DATE,
  NOTAS BLOB SUB_TYPE 1,
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CODIGO));
CREATE GENERATOR GEN_CLIENTE;
SET TERM ^ ;
CREATE PROCEDURE DOBLE (VALOR INTEGER, TEXTO VARCHAR(10))
RETURNS (RESULTADO INTEGER, ECO VARCHAR(20))
AS
BEGIN
  -- the body's ; must not end the statement
  RESULTADO = VALOR * 2;
  ECO = TEXTO || ':' || TEXTO;
END^
SET TERM ; ^
)";

class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        db_.Create(prueba::ConexionLocal(carpeta_ + QStringLiteral("/prueba.fdb")));
        fb::Script(db_).Ejecutar(QString::fromUtf8(kEsquema));
    }
    // Counts in a transaction of its own, so it does not see what another transaction has yet to
    // commit. The default condition is true for all rows. The text is joined into the SQL as it
    // stands, so it must be a condition written in the test.
    int Contar(const QString& where = QStringLiteral("1=1")) {
        fb::Transaction tr(db_);
        fb::Query q(db_, tr, QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTE WHERE ") + where);
        q.ExecQuery();
        return q.FieldByName(QStringLiteral("N")).AsInteger();
    }
    QString carpeta_;
    fb::Database db_;
};

TEST_F(FirebirdTest, CreaDialectoUnoPagina4096Latin1) {
    // The MON$ tables describe the database actually attached, so this reads what the engine did
    // with the creation options and not what was asked of it.
    fb::Transaction tr(db_);
    fb::Query q(db_, tr,
                QStringLiteral("SELECT MON$PAGE_SIZE AS PAGINA, MON$SQL_DIALECT AS DIALECTO, "
                               "(SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE) AS JUEGO FROM MON$DATABASE"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("PAGINA")).AsInteger(), 4096);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DIALECTO")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("JUEGO")).AsString(), QStringLiteral("ISO8859_1"));
    EXPECT_EQ(db_.Dialect(), 1);
}

TEST_F(FirebirdTest, ParametrosPorNombreYCamposConNulos) {
    const QString nombre = QStringLiteral("Peña Muñoz, José");
    {
        fb::Transaction tr(db_);
        // The parameters are set by name and in any letter case: "nombre" fills :NOMBRE. CUPO is
        // given as text and read back as "99.99", so the conversion to NUMERIC has to keep both
        // decimals.
        fb::Query ins(db_, tr,
                      QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOMBRE, SIGLA, SALDO, CUPO, FECHA, NOTAS) "
                                     "VALUES (:CODIGO, :NOMBRE, :SIGLA, :SALDO, :CUPO, :FECHA, :NOTAS)"));
        ins.ParamByName(QStringLiteral("CODIGO")).SetInteger(1);
        ins.ParamByName(QStringLiteral("nombre")).SetString(nombre);
        ins.ParamByName(QStringLiteral("SIGLA")).SetString(QStringLiteral("AB"));
        ins.ParamByName(QStringLiteral("SALDO")).SetDouble(1234.5);
        ins.ParamByName(QStringLiteral("CUPO")).SetString(QStringLiteral("99.99"));
        ins.ParamByName(QStringLiteral("FECHA")).SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5)));
        ins.ParamByName(QStringLiteral("NOTAS")).SetString(QStringLiteral("línea uno\nlínea dos"));
        ins.ExecQuery();
        EXPECT_EQ(ins.RowsAffected(), 1);
        // The same prepared statement is reused with new values and nulls.
        ins.ParamByName(QStringLiteral("CODIGO")).SetInteger(2);
        for (const char* p : {"NOMBRE", "SIGLA", "SALDO", "CUPO", "FECHA", "NOTAS"})
            ins.ParamByName(QString::fromLatin1(p)).SetNull();
        ins.ExecQuery();
        // The reading below uses another transaction, which would see neither row without this
        // commit.
        tr.Commit();
    }
    fb::Transaction tr(db_);
    // :C stands twice in the text, and setting it once fills both places. With 1 the condition
    // selects the codes 1 and 2, that is, the full row and the row of nulls.
    fb::Query q(db_, tr, QStringLiteral("SELECT * FROM CLIENTE WHERE CODIGO = :C OR CODIGO = :C + 1 ORDER BY CODIGO"));
    q.ParamByName(QStringLiteral("C")).SetInteger(1);
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOMBRE")).AsString(), nombre);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SIGLA")).AsString(), QStringLiteral("AB "));  // CHAR keeps its blanks
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SALDO")).AsDouble(), 1234.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CUPO")).AsString(), QStringLiteral("99.99"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("FECHA")).AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTAS")).AsString(), QStringLiteral("línea uno\nlínea dos"));
    q.Next();
    ASSERT_FALSE(q.Eof());
    // A null is told apart by IsNull; the typed readers give the empty value, such as "" or 0.0,
    // and do not throw.
    for (const char* c : {"NOMBRE", "SIGLA", "SALDO", "CUPO", "FECHA", "NOTAS"}) {
        EXPECT_TRUE(q.FieldByName(QString::fromLatin1(c)).IsNull()) << c;
        EXPECT_TRUE(q.FieldByName(QString::fromLatin1(c)).AsString().isEmpty()) << c;
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("SALDO")).AsDouble(), 0.0);
    q.Next();
    EXPECT_TRUE(q.Eof());
    // A name that is not there is an error for fields and parameters alike, so a misspelling
    // cannot pass for a null.
    EXPECT_THROW(q.FieldByName(QStringLiteral("NO_EXISTE")), fb::Error);
    EXPECT_THROW(q.ParamByName(QStringLiteral("NO_EXISTE")), fb::Error);
}

// A column an older database lacks reads as the empty value of its type; one
// it has, as Field reads it.
TEST_F(FirebirdTest, ColumnaQuePuedeFaltarLeeVaciaSiNoEsta) {
    {
        fb::Transaction tr(db_);
        fb::Ejecutar(db_, tr,
                     QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOMBRE, SIGLA, SALDO, CUPO, FECHA) VALUES "
                                    "(7, 'Ana', 'AB', 1234.5, 99.99, '2024-03-01')"));
        tr.Commit();
    }
    using Lector = std::function<QString(const fb::Query&, const char*)>;
    // The readers return different types, so each is wrapped to give text and can share one table.
    // Those called without fb:: are found through their Query argument.
    const Lector texto = [](const fb::Query& q, const char* c) { return fb::TextoSiExiste(q, QLatin1String(c)); };
    const Lector entero = [](const fb::Query& q, const char* c) { return QString::number(EnteroSiExiste(q, c)); };
    const Lector real = [](const fb::Query& q, const char* c) { return QString::number(RealSiExiste(q, c)); };
    const Lector dinero = [](const fb::Query& q, const char* c) { return DineroSiExiste(q, c).ATexto(); };
    const Lector fecha = [](const fb::Query& q, const char* c) {
        return FechaHoraSiExiste(q, c).toString(Qt::ISODate);
    };
    // An absent column gives an invalid QVariant. It is spelled "<ninguno>" here, because toString
    // would make it look like an empty text.
    const Lector valor = [](const fb::Query& q, const char* c) {
        const QVariant v = ValorSiExiste(q, c);
        return v.isValid() ? v.toString() : QStringLiteral("<ninguno>");
    };
    // leer is a reference to one of the wrappers above, which must stay alive as long as the
    // table. Rows come in pairs for each reader: a column that exists and NO_EXISTE, which has to
    // read as "", 0 or no value.
    const struct {
        const char* columna;
        const Lector& leer;
        const char* esperado;
    } casos[] = {
        {"NOMBRE", texto, "Ana"},          {"SIGLA", texto, "AB "},
        {"NO_EXISTE", texto, ""},          {"CODIGO", entero, "7"},
        {"NO_EXISTE", entero, "0"},        {"SALDO", real, "1234.5"},
        {"NO_EXISTE", real, "0"},          {"CUPO", dinero, "99.99"},
        {"NO_EXISTE", dinero, "0"},        {"FECHA", fecha, "2024-03-01T00:00:00"},
        {"NO_EXISTE", fecha, ""},          {"NOMBRE", valor, "Ana"},
        {"NO_EXISTE", valor, "<ninguno>"},
    };
    fb::Transaction tr(db_);
    fb::Query q(db_, tr, QStringLiteral("SELECT * FROM CLIENTE"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    for (const auto& caso : casos)
        EXPECT_EQ(caso.leer(q, caso.columna), QLatin1String(caso.esperado)) << caso.columna;
}

// A value pasted into the SQL text could change the statement; bound it cannot.
TEST_F(FirebirdTest, ValorConComillasNoCambiaLaSentencia) {
    fb::Transaction tr(db_);
    fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOMBRE) VALUES (:C, :N)"));
    ins.ParamByName(QStringLiteral("C")).SetInteger(7);
    // The quote would end a literal if the value were pasted into the statement. Finding the row
    // by the same value shows that it was stored whole and that the DELETE in it never ran.
    ins.ParamByName(QStringLiteral("N")).SetString(QStringLiteral("x'); DELETE FROM CLIENTE; --"));
    ins.ExecQuery();
    fb::Query q(db_, tr, QStringLiteral("SELECT NOMBRE FROM CLIENTE WHERE NOMBRE = :N"));
    q.ParamByName(QStringLiteral("N")).SetString(QStringLiteral("x'); DELETE FROM CLIENTE; --"));
    q.ExecQuery();
    EXPECT_FALSE(q.Eof());
}

TEST_F(FirebirdTest, SentenciasGuardadasVuelvenSinRetenerSusTablas) {
    {
        fb::Transaction tr(db_);
        fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOMBRE) VALUES (:C, :N)"));
        for (int c : {1, 2, 3}) {
            ins.ParamByName(QStringLiteral("C")).SetInteger(c);
            ins.ParamByName(QStringLiteral("N")).SetString(QStringLiteral("CLIENTE %1").arg(c));
            ins.ExecQuery();
        }
        tr.Commit();
    }
    db_.ExecuteImmediate(QStringLiteral("CREATE TABLE AUXILIAR (A INTEGER)"));
    db_.ExecuteImmediate(QStringLiteral("CREATE TABLE OTRA (B INTEGER)"));
    fb::Transaction tr(db_);
    fb::Query q(db_, tr);
    // From here q keeps the statements it has prepared and goes back to them by their text. The
    // test gives it four different texts in all, the same number as is passed here.
    q.GuardarPreparadas(4);
    const QString nombre = QStringLiteral("SELECT NOMBRE FROM CLIENTE WHERE CODIGO = :C");
    const QString doble = QStringLiteral("EXECUTE PROCEDURE DOBLE(:V, :T)");
    // Counts the statements open on this connection. It uses a new transaction on each call,
    // because the MON$ tables keep the picture taken when a transaction first reads them. The
    // counting query may appear in its own result, so only the difference between two calls means
    // anything.
    auto sentencias = [&] {
        fb::Transaction mon(db_);
        fb::Query m(db_, mon,
                    QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        m.ExecQuery();
        return m.FieldAt(0).AsInteger();
    };
    // Each text gives its own results when the query comes back to it, with
    // the parameters of this run only.
    for (int vuelta = 1; vuelta <= 3; ++vuelta) {
        SCOPED_TRACE(vuelta);
        q.SetSQL(nombre);
        q.ParamByName(QStringLiteral("C")).SetInteger(vuelta);
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsString(), QStringLiteral("CLIENTE %1").arg(vuelta));
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM AUXILIAR"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 0);
        q.SetSQL(doble);
        // Coming back to a kept text must not bring back the value set in the round before.
        EXPECT_EQ(q.ParamByName(QStringLiteral("V")).Value(), QVariant());
        q.ParamByName(QStringLiteral("V")).SetInteger(vuelta);
        q.ParamByName(QStringLiteral("T")).SetString(QStringLiteral("x"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 2 * vuelta);
    }
    // Taken when the three texts are already kept. OTRA adds a fourth, and the return to nombre
    // must add none, hence the one more expected below.
    const int guardadas = sentencias();
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM OTRA"));
    q.ExecQuery();
    q.SetSQL(nombre);
    EXPECT_EQ(sentencias(), guardadas + 1);  // the new text, nothing prepared again
    // A kept statement held its table in use: dropping it failed with
    // "object in use" on this same connection.
    tr.Commit();
    EXPECT_NO_THROW(db_.ExecuteImmediate(QStringLiteral("DROP TABLE AUXILIAR")));
    // The same check with the DROP run as a Query in a transaction that is separate from the one q
    // uses. Here q has moved on to another text before tr is committed, so its statement over OTRA
    // is a kept one and not the current one.
    fb::Transaction ddl(db_);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM OTRA"));
    q.ExecQuery();
    q.SetSQL(nombre);
    tr.Commit();
    fb::Query borrar(db_, ddl, QStringLiteral("DROP TABLE OTRA"));
    EXPECT_NO_THROW(borrar.ExecQuery());
    EXPECT_NO_THROW(ddl.Commit());
    // Dropping the tables must not harm the statement over CLIENTE, which still takes a parameter
    // and runs.
    q.ParamByName(QStringLiteral("C")).SetInteger(2);
    q.ExecQuery();
    EXPECT_EQ(q.FieldAt(0).AsString(), QStringLiteral("CLIENTE 2"));
}

TEST_F(FirebirdTest, CommitRetainingYRollback) {
    {
        fb::Transaction tr(db_);
        fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO) VALUES (:C)"));
        ins.ParamByName(QStringLiteral("C")).SetInteger(1);
        ins.ExecQuery();
        // Makes row 1 permanent and leaves the transaction open, so ins can go on without being
        // prepared again. The Rollback after it undoes only row 2, and the count is 1.
        tr.CommitRetaining();
        EXPECT_TRUE(tr.InTransaction());
        ins.ParamByName(QStringLiteral("C")).SetInteger(2);
        ins.ExecQuery();
        tr.Rollback();
        EXPECT_FALSE(tr.InTransaction());
    }
    EXPECT_EQ(Contar(), 1);
    {
        // A guard left without commit rolls back.
        fb::Transaction tr(db_);
        fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO) VALUES (3)"));
        ins.ExecQuery();
    }
    EXPECT_EQ(Contar(), 1);
    {
        fb::Transaction tr(db_);
        fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO) VALUES (4)"));
        ins.ExecQuery();
        tr.Commit();
    }
    // Rows 1 and 4; 2 was rolled back and 3 was lost with its guard.
    EXPECT_EQ(Contar(), 2);
}

TEST_F(FirebirdTest, ErroresLlevanMensajeYCodigoSQL) {
    fb::Transaction tr(db_);
    fb::Query ins(db_, tr, QStringLiteral("INSERT INTO CLIENTE (CODIGO, SIGLA) VALUES (:C, :S)"));
    ins.ParamByName(QStringLiteral("C")).SetInteger(1);
    ins.ParamByName(QStringLiteral("S")).SetString(QStringLiteral("A"));
    ins.ExecQuery();
    try {
        // Runs again with the same values, so the second insert repeats the key 1. -803 is the
        // engine's code for a duplicate, and the message has to name the constraint that refused
        // it.
        ins.ExecQuery();
        FAIL() << "duplicate key accepted";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("PK_CLIENTE"))) << e.what();
    }
    ins.ParamByName(QStringLiteral("C")).SetInteger(2);
    // Four characters for a CHAR(3): the value has to be refused and not cut to "ABC". The same
    // statement is used after its earlier failure.
    ins.ParamByName(QStringLiteral("S")).SetString(QStringLiteral("ABCD"));
    EXPECT_THROW(ins.ExecQuery(), fb::Error);
    try {
        fb::Query mal(db_, tr, QStringLiteral("SELEC * FROM CLIENTE"));
        mal.ExecQuery();
        FAIL();
    } catch (const fb::Error& e) {
        // -104 is the code for a statement the engine cannot parse. Preparing and running both sit
        // inside the try, so the test does not depend on which of them reports it.
        EXPECT_EQ(e.SQLCode(), -104);
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("Token unknown"))) << e.what();
    }
}

TEST_F(FirebirdTest, ProcedimientoPorNombreYGenerador) {
    fb::Transaction tr(db_);
    // Only the name is given; the parameters and results are found by the names declared in
    // kEsquema. 21 doubled is 42, and the "ñ" checks the character set in both directions.
    fb::StoredProc sp(db_, tr, QStringLiteral("DOBLE"));
    sp.ParamByName(QStringLiteral("VALOR")).SetInteger(21);
    sp.ParamByName(QStringLiteral("TEXTO")).SetString(QStringLiteral("ñu"));
    sp.ExecProc();
    EXPECT_EQ(sp.FieldByName(QStringLiteral("RESULTADO")).AsInteger(), 42);
    EXPECT_EQ(sp.FieldByName(QStringLiteral("ECO")).AsString(), QStringLiteral("ñu:ñu"));
    // A new generator stands at 0 and GenId moves it by 1 unless told otherwise: 0 to 1, then by
    // 10 to 11. A step of 0 reads the value without moving it.
    EXPECT_EQ(db_.GenId(tr, QStringLiteral("GEN_CLIENTE")), 1);
    EXPECT_EQ(db_.GenId(tr, QStringLiteral("GEN_CLIENTE"), 10), 11);
    EXPECT_EQ(db_.GenId(tr, QStringLiteral("GEN_CLIENTE"), 0), 11);
    // Moved up only, never back.
    EXPECT_EQ(db_.AdelantarGenerador(tr, QStringLiteral("GEN_CLIENTE"), 30), 30);
    // 12 is below the current 30, so the generator stays there and the next GenId gives 31. Going
    // back would hand out numbers already used.
    EXPECT_EQ(db_.AdelantarGenerador(tr, QStringLiteral("GEN_CLIENTE"), 12), 30);
    EXPECT_EQ(db_.GenId(tr, QStringLiteral("GEN_CLIENTE")), 31);
    // A generator or procedure name becomes part of the statement's text and cannot be bound as a
    // value, so anything beyond a plain name is refused.
    EXPECT_THROW(db_.GenId(tr, QStringLiteral("GEN_CLIENTE; DROP TABLE X")), fb::Error);
    EXPECT_THROW(fb::StoredProc(db_, tr, QStringLiteral("DOBLE(1)")), fb::Error);
}

TEST_F(FirebirdTest, ExecuteBlockConParametros) {
    fb::Transaction tr(db_);
    fb::Query q(db_, tr,
                QStringLiteral("EXECUTE BLOCK (DESDE INTEGER = :DESDE, HASTA INTEGER = :HASTA) AS "
                               "DECLARE I INTEGER; BEGIN I = :DESDE; WHILE (I <= :HASTA) DO BEGIN "
                               "INSERT INTO CLIENTE (CODIGO, NOMBRE) VALUES (:I, 'c:' || :I); I = I + 1; END END"));
    EXPECT_EQ(q.ParamNames(), (QStringList{QStringLiteral("DESDE"), QStringLiteral("HASTA")}));
    q.ParamByName(QStringLiteral("DESDE")).SetInteger(5);
    q.ParamByName(QStringLiteral("HASTA")).SetInteger(9);
    q.ExecQuery();
    tr.Commit();
    // Codes 5 to 9, both ends included, make five rows.
    EXPECT_EQ(Contar(), 5);
}

TEST_F(FirebirdTest, ScriptConErrorDaSuLineaYDeshace) {
    const QString script = QStringLiteral(
        "INSERT INTO CLIENTE (CODIGO) VALUES (1);\n"
        "-- comment line\n"
        "\n"
        "INSERT INTO CLIENTE (CODIGO)\n"
        "  VALUES ('no es numero');\n"
        "INSERT INTO CLIENTE (CODIGO) VALUES (3);\n");
    try {
        fb::Script(db_).Ejecutar(script, QStringLiteral("datos.sql"));
        FAIL() << "bad statement accepted";
    } catch (const fb::ErrorScript& e) {
        EXPECT_EQ(e.Linea(), 4);
        EXPECT_TRUE(e.Sentencia().startsWith(QStringLiteral("INSERT INTO CLIENTE (CODIGO)\n  VALUES ('no")));
        EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("datos.sql, línea 4: "))) << e.what();
        // The engine's own code has to survive the wrapping in ErrorScript.
        EXPECT_NE(e.SQLCode(), 0);
    }
    // The first insert was good but is undone along with the rest: a script takes effect whole or
    // not at all.
    EXPECT_EQ(Contar(), 0);
}

TEST(DividirScript, TerminadoresComentariosYLineas) {
    const auto s =
        fb::DividirScript(QStringLiteral("/* head\n comment */ SELECT 1 FROM RDB$DATABASE;\n"
                                         "INSERT INTO T VALUES ('a;b', \"c;d\"); -- tail ; comment\n"
                                         "SET TERM !! ;\n"
                                         "CREATE PROCEDURE P AS BEGIN EXIT; END!!\n"
                                         "SET TERM ; !!\n"
                                         "COMMIT;"));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].linea, 2);
    EXPECT_EQ(s[0].texto, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_EQ(s[1].linea, 3);
    // Semicolons inside single or double quotes do not end the statement, and neither does the one
    // in the trailing comment. The terminator itself is left out.
    EXPECT_EQ(s[1].texto, QStringLiteral("INSERT INTO T VALUES ('a;b', \"c;d\")"));
    EXPECT_EQ(s[2].linea, 5);
    EXPECT_EQ(s[2].texto, QStringLiteral("CREATE PROCEDURE P AS BEGIN EXIT; END"));
    EXPECT_EQ(s[3].linea, 7);
}

// sql is the text as written, esperado the same text with question marks, and nombres the
// parameter names joined by commas in the order of those marks.
struct CasoParametros {
    const char* sql;
    const char* esperado;
    const char* nombres;
};

class ReescribirParametros : public ::testing::TestWithParam<CasoParametros> {};

TEST_P(ReescribirParametros, SoloFueraDeLiteralesYCuerpos) {
    QStringList nombres;
    const QByteArray r = fb::ReescribirParametros(QString::fromLatin1(GetParam().sql), nombres);
    EXPECT_EQ(r, QByteArray(GetParam().esperado));
    // The order of the names is what ties a value to its question mark, so it is checked along
    // with the text.
    EXPECT_EQ(nombres.join(u','), QString::fromLatin1(GetParam().nombres));
}

// Names come out in capitals, and a repeated one is listed once per mark: two :V give "V,V".
// Markers inside quotes, comments or the body of a block or procedure stay as they are, because
// there the colon is plain text or belongs to a variable. The test names are made from the SQL
// itself.
INSTANTIATE_TEST_SUITE_P(
    Casos, ReescribirParametros,
    ::testing::Values(
        CasoParametros{"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?", "A,B"},
        CasoParametros{"SELECT ':X', \":Y\" FROM T WHERE A = :A", "SELECT ':X', \":Y\" FROM T WHERE A = ?", "A"},
        CasoParametros{"SELECT 'it''s :X' FROM T -- :Y\nWHERE A=:A /* :Z */",
                       "SELECT 'it''s :X' FROM T -- :Y\nWHERE A=? /* :Z */", "A"},
        CasoParametros{"UPDATE T SET A = :V WHERE B = :V", "UPDATE T SET A = ? WHERE B = ?", "V,V"},
        CasoParametros{"EXECUTE BLOCK (P INTEGER = :P) RETURNS (R INTEGER) AS BEGIN R = :P; SUSPEND; END",
                       "EXECUTE BLOCK (P INTEGER = ?) RETURNS (R INTEGER) AS BEGIN R = :P; SUSPEND; END", "P"},
        CasoParametros{"CREATE PROCEDURE X AS BEGIN Y = :Z; END", "CREATE PROCEDURE X AS BEGIN Y = :Z; END", ""},
        CasoParametros{"SELECT A FROM T WHERE D = '12:30'", "SELECT A FROM T WHERE D = '12:30'", ""}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.sql); });

// The embedded engine does not check passwords; the server does.
TEST(FirebirdServidor, CreaYConectaPorElServidorLocal) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/servidor.fdb");
    {
        // Its own scope, so that this connection is closed before the file is opened again. The
        // second half then reads what is stored and not what the first connection remembers.
        fb::Database db;
        db.Create(prueba::ConexionServidor(ruta));
        fb::Script(db).Ejecutar(QStringLiteral("CREATE TABLE T (A VARCHAR(10));"));
        fb::Transaction tr(db);
        fb::Query q(db, tr, QStringLiteral("INSERT INTO T VALUES (:A)"));
        q.ParamByName(QStringLiteral("A")).SetString(QStringLiteral("añejo"));
        q.ExecQuery();
        tr.Commit();
    }
    fb::Database db;
    db.Open(prueba::ConexionServidor(ruta));
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT A FROM T"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("añejo"));
    EXPECT_EQ(db.Dialect(), 1);

    // A copy of the good connection with only the password changed, so a refusal can have no other
    // cause.
    fb::Conexion mala = prueba::ConexionServidor(ruta);
    mala.clave = QStringLiteral("no-es-la-clave");
    fb::Database otra;
    try {
        otra.Open(mala);
        FAIL() << "wrong password accepted";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(fb::EsAccesoRechazado(e)) << e.what();
    }
}

}  // namespace

namespace {
TEST(FirebirdServidor, VersionServidorDistingueClaveDeConexion) {
    QUORVI_REQUIERE_SERVIDOR();
    // The server's address and the password come from the environment of the test run, so neither
    // is fixed here.
    const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    EXPECT_FALSE(
        fb::VersionServidor(servidor, QStringLiteral("SYSDBA"), qEnvironmentVariable("ISC_PASSWORD")).isEmpty());
    try {
        fb::VersionServidor(servidor, QStringLiteral("SYSDBA"), QStringLiteral("mala"));
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(fb::EsAccesoRechazado(e)) << e.what();
    }
    try {
        // Port 1 on this machine, where a Firebird server is not expected. The failure is then one
        // of connection, and it must not be taken for a wrong password, or the user would be asked
        // to correct the wrong thing.
        fb::VersionServidor(QStringLiteral("127.0.0.1/1"), QStringLiteral("SYSDBA"), QStringLiteral("x"));
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_FALSE(fb::EsAccesoRechazado(e)) << e.what();
    }
}
}  // namespace

namespace {
TEST(FirebirdEscritura, EscrituraForzadaSeApagaYSeEnciende) {
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/fw.fdb");
    // Each call uses a new connection: the first creates the file and the later ones open it. The
    // value read back is the one the engine reports for the database, not the one that was asked
    // for.
    auto forzada = [&](int valor) {
        fb::Conexion c = prueba::ConexionLocal(ruta);
        c.escrituraForzada = valor;
        fb::Database db;
        if (QFile::exists(ruta))
            db.Open(c);
        else
            db.Create(c);
        fb::Transaction tr(db);
        fb::Query q(db, tr, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
        q.ExecQuery();
        return q.FieldAt(0).AsInteger();
    };
    EXPECT_EQ(forzada(0), 0);
    // -1 leaves the setting as it is, so the 0 stored by the first call is still there. The calls
    // depend on one another and must keep this order.
    EXPECT_EQ(forzada(-1), 0);
    EXPECT_EQ(forzada(1), 1);
}
}  // namespace
