/*
 * Checks how the rows of a Firebird query get into a TClientDataSet through CargarConsulta. A
 * query is executed on a transaction, handed to the data set, and then judged by the fields,
 * values and row count found there. A data set without fields takes them from the query's columns,
 * while one with fields of its own is filled by column name. Two tests share a fixture that builds
 * a small database, and a third works on a copy of a shared base and goes on to save and reload
 * the rows.
 */
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace datos;

namespace {

// Under SQL dialect 1 a DATE column also holds a time of day, which is why FECHA takes 13:45 and
// is expected as ftDateTime, and NUMERIC(15,6) is stored as a double. The second product leaves
// SIGLA, FECHA and NOTAS null to cover null columns.
const char* const kEsquema = R"(
SET SQL DIALECT 1;
CREATE TABLE CLASE (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20));
CREATE TABLE PRODUCTO (
  CODIGO INTEGER NOT NULL PRIMARY KEY,
  SUBCODIGO SMALLINT,
  NOMBRE VARCHAR(40),
  SIGLA CHAR(3),
  PRECIO NUMERIC(9,2),
  SALDO NUMERIC(15,6),
  FECHA DATE,
  NOTAS BLOB SUB_TYPE 1,
  CLASE INTEGER);
INSERT INTO CLASE VALUES (1, 'Granos');
INSERT INTO PRODUCTO VALUES (10, 0, 'Arroz', 'AR', 2500.5, 12.125, '2024-01-05 13:45:00', 'blanco', 1);
INSERT INTO PRODUCTO VALUES (11, 1, 'Café', NULL, 0.07, -3, NULL, NULL, 1);
)";

class DataSetConsulta : public ::testing::Test {
protected:
    // gtest runs this before each test of the fixture, so the tables and the two products are in
    // place when a test opens its transaction.
    void SetUp() override {
        db_.Create(prueba::ConexionLocal(prueba::CarpetaPrueba() + QStringLiteral("/consulta.fdb")));
        fb::Script(db_).Ejecutar(QString::fromUtf8(kEsquema));
    }
    fb::Database db_;
};

}  // namespace

// A query fills a data set through the description of its columns, without
// code per field.
TEST_F(DataSetConsulta, CamposDeLaDescripcion) {
    fb::Transaction tr(db_);
    fb::Query q(db_, tr,
                QStringLiteral("SELECT P.CODIGO, P.SUBCODIGO, P.NOMBRE, P.SIGLA, P.PRECIO, P.SALDO, P.FECHA, P.NOTAS, "
                               "C.CODIGO, C.NOMBRE AS CLASE FROM PRODUCTO P JOIN CLASE C ON C.CODIGO = P.CLASE "
                               "ORDER BY P.CODIGO"));
    q.ExecQuery();
    TClientDataSet ds;
    ds.CargarConsulta(q);
    // Two selected columns are called CODIGO, so the second gets the field name CODIGO_1, while
    // the alias CLASE becomes a field name as it is. Text fields carry the declared length as
    // their size, 40 for VARCHAR(40) and 3 for CHAR(3); the numeric, date and memo fields have 0.
    struct Caso {
        const char* nombre;
        TFieldType tipo;
        int tamano;
    } casos[] = {
        {"CODIGO", ftInteger, 0},   {"SUBCODIGO", ftSmallint, 0}, {"NOMBRE", ftString, 40}, {"SIGLA", ftFixedChar, 3},
        {"PRECIO", ftCurrency, 0},  {"SALDO", ftFloat, 0},        {"FECHA", ftDateTime, 0}, {"NOTAS", ftMemo, 0},
        {"CODIGO_1", ftInteger, 0}, {"CLASE", ftString, 20},
    };
    ASSERT_EQ(ds.FieldCount(), int(std::size(casos)));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        SCOPED_TRACE(casos[i].nombre);
        EXPECT_EQ(ds.Fields(i).FieldName(), QString::fromLatin1(casos[i].nombre));
        EXPECT_EQ(ds.Fields(i).DataType(), casos[i].tipo);
        EXPECT_EQ(ds.Fields(i).Size(), casos[i].tamano);
    }
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECIO")).AsCurrency(), Moneda(QStringLiteral("2500.5")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SALDO")).AsFloat(), 12.125);
    // CHAR(3) values come padded with blanks, so the stored 'AR' reads with one blank after it.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SIGLA")).AsString(), QStringLiteral("AR "));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FECHA")).AsDateTime(), QDateTime(QDate(2024, 1, 5), QTime(13, 45)));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOTAS")).AsString(), QStringLiteral("blanco"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO_1")).AsInteger(), 1);
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Café"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("SIGLA")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PRECIO")).AsCurrency(), Moneda(QStringLiteral("0.07")));
}

// Into fields defined beforehand: by name, the rest left out, an
// aggregate kept on the loaded rows.
TEST_F(DataSetConsulta, EnCamposPropios) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), ftInteger);
    ds.AddField(QStringLiteral("PRECIO"), ftFloat);
    ds.AddField(QStringLiteral("OTRO"), ftString, 5);
    ds.AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("SUM(PRECIO)"));
    ds.CreateDataSet();
    ds.AppendRecord({1, 1.0});
    fb::Transaction tr(db_);
    fb::Query q(db_, tr, QStringLiteral("SELECT PRECIO, NOMBRE, CODIGO FROM PRODUCTO"));
    q.ExecQuery();
    ds.CargarConsulta(q);
    // The row appended by hand stays, since the load adds to what the set holds: 1.0 + 2500.5 +
    // 0.07 = 2501.57 over three rows.
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("TOTAL")).AsFloat(), 2501.57);
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODIGO"), {11}));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("OTRO")).IsNull());
}

// The store's own rows, read into a data set and saved as the report archive
// would keep them.
TEST(DataSetConsultaTienda, FilasDeLaTienda) {
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database db;
    db.Open(prueba::ConexionLocal(prueba::CopiarBase(prueba::Base::Tienda, carpeta + QStringLiteral("/tienda.fdb"))));
    fb::Transaction tr(db);
    fb::Query q(db, tr,
                QStringLiteral("SELECT CODIGO, DESCRIPCION, VERIFICACION, EQUIVALENCIA_VOVIRI, FORMATO_IMPRESION, "
                               "FECHA_ULTIMA_SINCRONIZACION FROM ALMACEN ORDER BY CODIGO"));
    q.ExecQuery();
    TClientDataSet ds;
    ds.CargarConsulta(q);
    ASSERT_GE(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).DataType(), ftString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).Size(), 60);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VERIFICACION")).DataType(), ftFixedChar);
    // Dialect 1 keeps NUMERIC(15,6) as double precision: a double here too.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EQUIVALENCIA_VOVIRI")).DataType(), ftFloat);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMATO_IMPRESION")).DataType(), ftSmallint);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FECHA_ULTIMA_SINCRONIZACION")).DataType(), ftDateTime);
    EXPECT_TRUE(ds.Locate(QStringLiteral("CODIGO"), {1}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("TIENDA CENTRO"));
    // The file is read back by a data set without fields, so the matching field count shows that
    // the file carries the field list as well.
    ds.SaveToFile(carpeta + QStringLiteral("/almacenes.dat"));
    TClientDataSet leido;
    leido.LoadFromFile(carpeta + QStringLiteral("/almacenes.dat"));
    EXPECT_EQ(leido.RecordCount(), ds.RecordCount());
    EXPECT_EQ(leido.FieldCount(), ds.FieldCount());
}
