/*
 * Runs the functions of the zvqudfs module from SQL, the way queries use them. The suite creates
 * one database, declares the functions and stores a single note; each case then selects one
 * expression from that table and compares the result as a double. The table needs exactly one row
 * so that a plain expression gives one result, and it has to be committed before the cases read it
 * from transactions of their own.
 */
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const char* const kDeclaraciones = R"(
DECLARE EXTERNAL FUNCTION VALOR DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'valor' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION BLOBASTRING BLOB RETURNS CSTRING(80) FREE_IT
  ENTRY_POINT 'BlobAsPChar' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION CODIFICARFECHANORMAL SMALLINT, SMALLINT, SMALLINT RETURNS INTEGER BY VALUE
  ENTRY_POINT 'CodiFicarFechaNormal' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION CONDICION DOUBLE PRECISION, CSTRING(2), DOUBLE PRECISION RETURNS SMALLINT BY VALUE
  ENTRY_POINT 'Condicion' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION DIASDELMES INTEGER, INTEGER RETURNS INTEGER BY VALUE
  ENTRY_POINT 'DiasDelMesQuorvi' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION DIVISION DOUBLE PRECISION, DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'division' MODULE_NAME 'zvqudfs';
DECLARE EXTERNAL FUNCTION REDONDEAR DOUBLE PRECISION, INTEGER RETURNS DOUBLE PRECISION BY VALUE
  ENTRY_POINT 'RedondearValor' MODULE_NAME 'zvqudfs';
CREATE TABLE NOTA (TEXTO BLOB SUB_TYPE 1);
)";

// A SQL expression and its expected value; results of any numeric type are compared as doubles.
struct Caso {
    const char* expresion;
    double esperado;
};

class ZvqUdfs : public ::testing::TestWithParam<Caso> {
protected:
    // Runs once for the whole suite. The declarations come first because they also create the
    // table that receives the note. The note has 100 letters and "fin", 103 characters, so that
    // reading it through the CSTRING(80) function has something to cut off.
    static void SetUpTestSuite() {
        db_ = new fb::Database;
        db_->Create(prueba::ConexionLocal(prueba::CarpetaPrueba() + QStringLiteral("/udf.fdb")));
        fb::Script(*db_).Ejecutar(QString::fromLatin1(kDeclaraciones));
        fb::Transaction tr(*db_);
        fb::Query q(*db_, tr, QStringLiteral("INSERT INTO NOTA VALUES (:T)"));
        q.ParamByName(QStringLiteral("T")).SetString(QString(100, u'x') + QStringLiteral("fin"));
        q.ExecQuery();
        tr.Commit();
    }
    // Drop removes the database itself; the delete afterwards only frees the connection object.
    static void TearDownTestSuite() {
        db_->Drop();
        delete db_;
    }
    static fb::Database* db_;
};
fb::Database* ZvqUdfs::db_ = nullptr;

TEST_P(ZvqUdfs, DesdeSQL) {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    fb::Transaction tr(*db_);
    fb::Query q(*db_, tr, QStringLiteral("SELECT %1 AS R FROM NOTA").arg(QString::fromLatin1(GetParam().expresion)));
    q.ExecQuery();
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("R")).AsDouble(), GetParam().esperado) << GetParam().expresion;
}

// REDONDEAR takes the power of ten to round to: -2 keeps two decimals, while 2 rounds to hundreds,
// so 350 gives 400. An exact half such as 0.125 goes to 0.12. Dates count days from 30 December
// 1899, which makes 1 March 2024 day 45352. Invalid input gives 0: a division by zero, month 13 or
// 30 February. Test names are built from the expressions, so two cases must not share one.
INSTANTIATE_TEST_SUITE_P(
    Casos, ZvqUdfs,
    ::testing::Values(Caso{"VALOR(NULL)", 0}, Caso{"VALOR(MAX(CAST(NULL AS INTEGER))) + 1", 1}, Caso{"VALOR(2.5)", 2.5},
                      Caso{"DIVISION(10, 4)", 2.5}, Caso{"DIVISION(10, 0)", 0}, Caso{"CONDICION(5, '>', 3) * 100", 100},
                      Caso{"CONDICION(5, '<', 3)", 0}, Caso{"CONDICION(3, '<=', 3)", 1},
                      Caso{"CONDICION(3, '<>', 3)", 0}, Caso{"REDONDEAR(2.345, -2)", 2.35},
                      Caso{"REDONDEAR(0.125, -2)", 0.12}, Caso{"REDONDEAR(1234.5, -2)", 1234.5},
                      Caso{"REDONDEAR(350, 2)", 400}, Caso{"DIASDELMES(2024, 2)", 29}, Caso{"DIASDELMES(2023, 2)", 28},
                      Caso{"DIASDELMES(2024, 13)", 0}, Caso{"CODIFICARFECHANORMAL(30, 12, 1899)", 0},
                      Caso{"CODIFICARFECHANORMAL(1, 3, 2024)", 45352}, Caso{"CODIFICARFECHANORMAL(30, 2, 2024)", 0},
                      Caso{"CHAR_LENGTH(BLOBASTRING(TEXTO))", 80}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.expresion); });

}  // namespace
