// Customer and supplier notebook balances at 30 June 2024. MARIA (1001)
// owes 60 due 10 June and 80 due 20 July and paid 100 on 15 June (and owes
// 1,000 in store 2); PEDRO (1002) owes 50 due on 30 June itself; ANA (1003)
// owes 200 due 10 Feb and 100 due 20 Apr and paid 150; the supplier 800100
// is owed 500 due 31 May, 200 paid.
#include "tests/database/consultas/BaseConsultas.h"

namespace {

// These amounts feed many expected rows at once. Store 1 customers owe 240 in total: MARIA 60 + 80
// - 100 = 40, PEDRO 50 and ANA 200 + 100 - 150 = 150. The percentages expected below are shares of
// that 240 or of its overdue part, so changing one amount moves the others. Payment RC-5 has the
// due date 1899-12-30 while RC-6 leaves the column out, which covers both forms of a movement with
// no real due date. Customers 1001 to 1003 and the supplier come from the common catalog rows; the
// 20-character customer is added here, with 70 in store 3.
const consultas::Conjunto kCuadernos{"cuadernos", R"(
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, SEXO, TIPO_CLIENTE) VALUES ('90012345678901234567', 'EMPRESA LARGA', 'M', 'C');
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO, CAJA, USUARIO, TURNO)
  VALUES (1, '1001', '2024-05-01 10:00:00', '2024-05-01', 'POS-20', '2024-06-10', 60, 0, 'Compra a credito', 1, 2, 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO, USUARIO)
  VALUES (1, '1001', '2024-06-01 10:00:00', '2024-06-01', 'POS-21', '2024-07-20', 80, 0, 'Compra a credito', 2);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO,
  CONCEPTO, CAJA, USUARIO, TURNO)
  VALUES (1, '1001', '2024-06-15 10:00:00', '2024-06-15', 'RC-5', '1899-12-30', 0, 100, 'Abono', 1, 2, 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (2, '1001', '2024-06-20 10:00:00', '2024-06-20', 'N-1', '2024-07-30', 1000, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1002', '2024-06-01 11:00:00', '2024-06-01', 'POS-30', '2024-06-30', 50, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1003', '2024-01-10 10:00:00', '2024-01-10', 'POS-40', '2024-02-10', 200, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (1, '1003', '2024-04-01 10:00:00', '2024-04-01', 'POS-41', '2024-04-20', 100, 0);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, DEBITO, CREDITO)
  VALUES (1, '1003', '2024-05-05 10:00:00', '2024-05-05', 'RC-6', 0, 150);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, FECHA_VENCE, DEBITO, CREDITO)
  VALUES (3, '90012345678901234567', '2024-06-02 10:00:00', '2024-06-02', 'POS-50', '2024-07-02', 70, 0);
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, FECHA_VENCE, DOCUMENTO_ORIGEN,
  DEBITO, CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (1, '800100', '2024-05-01 09:00:00', '2024-05-01', 2, '2024-05-31', 'EB  00000007', 500, 0, 'FC', '00000123',
          'Factura de compra');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, USUARIO, DOCUMENTO_ORIGEN, DEBITO,
  CREDITO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONCEPTO)
  VALUES (1, '800100', '2024-06-05 09:00:00', '2024-06-05', 2, '', 0, 200, 'CE', '00000001', 'Pago');
)"};

using Cuadernos = consultas::Sobre<kCuadernos>;

// Fixes the data set and leaves the case type open, so suites with different parameters share one
// database file. kCuadernos is passed as a reference template argument, which needs an object with
// static storage, and the fixture keeps that reference.
template <typename Caso>
using CuadernosCon = consultas::SobreCon<kCuadernos, Caso>;

using consultas::CasoFilas;

// The test macros paste the suite name into identifiers, which a template with its argument cannot
// be, so the suite needs a plain class. The three instantiations below all feed its one test.
class Cuaderno : public CuadernosCon<CasoFilas> {};

// Compares whole lists, so the number of rows, their order and their exact text must match;
// without an ORDER BY, the order in which the procedure returns its rows is checked too. The SQL
// is read as Latin-1 and should stay ASCII, while accented expected text uses QStringLiteral.
TEST_P(Cuaderno, Filas) { EXPECT_EQ(Filas(QString::fromLatin1(GetParam().sql)), GetParam().filas); }

// After the band come the overdue amount, its share of all overdue and its share of the whole
// debt, then the same three for amounts not yet due. On 30 June 200 is overdue and 40 is not, so
// PEDRO's 50 gives 50/200 = 25 and 50/240 = 20.8333, and MARIA's 40 gives 100 and 16.6667. ANA's
// 150 leaves 50 of her 200, and her 100 is 71 days late. On 31 May that 100 is 41 days late, in
// another band, and the 60 shows that movements dated 1 June are left out.
INSTANTIATE_TEST_SUITE_P(
    Edades, Cuaderno,
    ::testing::Values(
        // MARIA paid 100 against 60 overdue: nothing overdue, and the excess
        // of 40 leaves 40 of the 80 due in 20 days. PEDRO's debit due on the
        // reference date is overdue. ANA's payment goes first to the oldest band.
        CasoFilas{"SELECT * FROM RESUMEN_CLIENTES(1, '2024-06-30', 1)",
                  {QStringLiteral("1 a 30 días|50|25|20.8333|40|100|16.6667"),
                   QStringLiteral("Mas de 90 días|50|25|20.8333|0|0|0"),
                   QStringLiteral("61 a 90 días|100|50|41.6667|0|0|0"), QStringLiteral("31 a 60 días|0|0|0|0|0|0")}},
        CasoFilas{"SELECT * FROM RESUMEN_PROVEEDORES(1, '2024-06-30')",
                  {QStringLiteral("1 a 30 días|300|100|100|0|0|0"), QStringLiteral("Mas de 90 días|0|0|0|0|0|0"),
                   QStringLiteral("61 a 90 días|0|0|0|0|0|0"), QStringLiteral("31 a 60 días|0|0|0|0|0|0")}},
        // A month earlier PEDRO's and MARIA's debits are not due yet.
        CasoFilas{"SELECT EDAD, VALOR_VENCIDO, VALOR_POR_VENCER FROM RESUMEN_CLIENTES(1, '2024-05-31', 1)",
                  {QStringLiteral("1 a 30 días|0|60"), QStringLiteral("Mas de 90 días|50|0"),
                   QStringLiteral("61 a 90 días|0|0"), QStringLiteral("31 a 60 días|100|0")}}),
    [](const auto& i) { return prueba::NombreDeConsulta(i.param.sql); });

// LISTA_TERCEROS omits customers with nothing in the listed stores, while
// ESTADO_DETALLADO_TERCEROS gives them a row of zeros. LISTA_CLIENTES_CON_SALDO takes no store, so
// MARIA's 40 and 1000 add up to 1040 and the 70 of store 3 appears. The 141 days run from 10
// February to 30 June 2024: 19 + 31 + 30 + 31 + 30. RESUMEN_TERCEROS skips months without
// movements, and each row opens with the previous closing: 0 + 200, 200 + 100, 300 - 150. With 'P'
// the supplier notebook is read, and SEXO shows the supplier's class, J.
INSTANTIATE_TEST_SUITE_P(
    Listas, Cuaderno,
    ::testing::Values(
        CasoFilas{
            "SELECT IDENTIFICACION, NOMBRE_COMPLETO, SALDO, PORCENTAJE, VENCIDO, PORC_VENCIDO, NO_VENCIDO, "
            "PORC_NO_VENC FROM LISTA_TERCEROS('1', '2024-06-30', 'C')",
            {QStringLiteral("1001|MARIA LOPEZ|40|16.6667|0|0|40|100"),
             QStringLiteral("1002|PEDRO|50|20.8333|50|25|0|0"), QStringLiteral("1003|ANA RUIZ|150|62.5|150|75|0|0")}},
        CasoFilas{"SELECT IDENTIFICACION, SALDO, VENCIDO, NO_VENCIDO FROM LISTA_TERCEROS('1,2', '2024-06-30', 'C') "
                  "WHERE IDENTIFICACION = '1001'",
                  {QStringLiteral("1001|1040|0|1040")}},
        CasoFilas{"SELECT IDENTIFICACION, NOMBRE_COMPLETO, SEXO, NOMBRE_CIUDAD, SALDO, VENCIDO, NO_VENCIDO "
                  "FROM LISTA_TERCEROS('1', '2024-06-30', 'P')",
                  {QStringLiteral("800100|DISTRIBUIDORA ANDINA|J|MEDELLIN|300|300|0")}},
        CasoFilas{"SELECT IDENTIFICACION, SEXO, NOMBRE_CIUDAD, SALDO_ANTERIOR, DEBITO, CREDITO, SALDO "
                  "FROM ESTADO_DETALLADO_TERCEROS('1', '2024-06-01', '2024-06-30', 'C')",
                  {QStringLiteral("1001|Feminino|MEDELLIN|60|80|100|40"), QStringLiteral("1002|Masculino|-|0|50|0|50"),
                   QStringLiteral("1003|Ninguno|-|150|0|0|150"), QStringLiteral("1004|Ninguno|-|0|0|0|0"),
                   QStringLiteral("90012345678901234567|Masculino|-|0|0|0|0")}},
        // ANA's payments cover none of her first debit, due 141 days ago;
        // PEDRO has no days of grace, so no days are counted.
        CasoFilas{"SELECT IDENTIFICACION, SALDO_PENDIENTE, SALDO_EN_MORA, NO_VENCIDO, SALDO_TOTAL, TOLERANCIA_MORA, "
                  "DIAS_EN_MORA FROM LISTA_CLIENTES_CON_SALDO('2024-06-30')",
                  {QStringLiteral("1001|1040|0|1040|1040|5|0"), QStringLiteral("1002|50|50|0|50|0|0"),
                   QStringLiteral("1003|150|150|0|150|3|141"), QStringLiteral("1004|0|0|0|0|0|0"),
                   QStringLiteral("90012345678901234567|70|0|70|70|0|0")}},
        CasoFilas{"SELECT PERIODO, SALDO_INICIAL, DEBITO, CREDITO, SALDO_FINAL "
                  "FROM RESUMEN_TERCEROS('1', '2024-01-01', '2024-06-30', 'C', '1003')",
                  {QStringLiteral("Enero de 2024|0|200|0|200"), QStringLiteral("Abril de 2024|200|100|0|300"),
                   QStringLiteral("Mayo de 2024|300|0|150|150")}},
        CasoFilas{"SELECT PERIODO, SALDO_INICIAL, SALDO_FINAL "
                  "FROM RESUMEN_TERCEROS('1', '2024-06-01', '2024-06-30', 'P', '800100')",
                  {QStringLiteral("Junio de 2024|500|300")}}),
    [](const auto& i) { return prueba::NombreDeConsulta(i.param.sql); });

// An opening and a closing row frame the movements, and the balance runs through them: 60 + 80 =
// 140, then 140 - 100 = 40 for MARIA, and 500 - 200 = 300 for the supplier. The opening row
// carries the first day of the period, the closing row a null date. In both, some texts are a
// single space while debit and credit are null, so " " and "-" are distinct results, as is an
// empty column. The list '1,2' adds the stores up: 40 + 1000 = 1040.
INSTANTIATE_TEST_SUITE_P(
    Estados, Cuaderno,
    ::testing::Values(
        // A due date before 1950 comes back empty; a row without till is the administrator's.
        CasoFilas{"SELECT * FROM CONSULTA_CUADERNO_CLIENTES('1', '2024-06-01', '2024-06-30', '1001')",
                  {QStringLiteral("2024-06-01| | | | |-|-|-|Saldo Inicial: (Antes de 1/Jun/2024)|-|60"),
                   QStringLiteral("2024-06-01|ADMINISTRADOR|CAJERO||POS-21|2024-07-20|80|0|Compra a credito|"
                                  "2024-06-01|140"),
                   QStringLiteral("2024-06-15|CAJA UNO|CAJERO|MAÑANA|RC-5|-|0|100|Abono|2024-06-15|40"),
                   QStringLiteral("-| | | | |-|-|-|Saldo Final: a la fecha (30/Jun/2024)|-|40")}},
        // No movement in the period: the opening and the closing, both with the opening balance.
        CasoFilas{"SELECT CONCEPTO, SALDO FROM CONSULTA_CUADERNO_CLIENTES('1', '2024-07-01', '2024-07-31', '1001')",
                  {QStringLiteral("Saldo Inicial: (Antes de 1/Jul/2024)|40"),
                   QStringLiteral("Saldo Final: a la fecha (31/Jul/2024)|40")}},
        CasoFilas{"SELECT CONCEPTO, SALDO FROM CONSULTA_CUADERNO_CLIENTES('1,2', '2024-07-01', '2024-07-31', '1001')",
                  {QStringLiteral("Saldo Inicial: (Antes de 1/Jul/2024)|1040"),
                   QStringLiteral("Saldo Final: a la fecha (31/Jul/2024)|1040")}},
        // Regression: a 20-character identification did not fit the 12-character parameter.
        CasoFilas{"SELECT DOCUMENTO, SALDO FROM CONSULTA_CUADERNO_CLIENTES('3', '2024-06-01', '2024-06-30', "
                  "'90012345678901234567')",
                  {QStringLiteral(" |0"), QStringLiteral("POS-50|70"), QStringLiteral(" |70")}},
        CasoFilas{"SELECT * FROM CONSULTA_CUADERNO_PROVEEDORES('1', '2024-05-01', '2024-06-30', '800100')",
                  {QStringLiteral("2024-05-01| |-| |-|-|-|Saldo Inicial: (Antes de 1/May/2024)|-|0"),
                   QStringLiteral("2024-05-01|CAJERO|EB  00000007|FC00000123|2024-05-31|500|0|Factura de compra|"
                                  "2024-05-01|500"),
                   QStringLiteral("2024-06-05|CAJERO||CE00000001|-|0|200|Pago|2024-06-05|300"),
                   QStringLiteral("-| |-| |-|-|-|Saldo Final: a la fecha (30/Jun/2024)|-|300")}}),
    [](const auto& i) { return prueba::NombreDeConsulta(i.param.sql); });

struct CasoSaldo {
    // The procedure with its arguments, placed as it stands after SELECT * FROM. The test's name
    // is made from it too, and gtest needs those names to be unique within an instantiation.
    const char* llamada;
    // Supplier cases hold two values, because their procedure returns no count of days.
    const char* fila;  // SALDOS_EN_MORA|SALDOS_PENDIENTES|DIAS_EN_MORA
};

// gtest looks this up through the namespace of CasoSaldo, so it has to stay beside the type;
// without it a failure would show the struct's raw bytes.
void PrintTo(const CasoSaldo& c, std::ostream* os) { *os << c.llamada; }

// Separate from Cuaderno because a suite has one parameter type, and here a case gives only the
// call.
class SaldoDelCuaderno : public CuadernosCon<CasoSaldo> {};

TEST_P(SaldoDelCuaderno, DeUnTercero) {
    // The one-element list makes the test fail also when the procedure returns no row or more than
    // one.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(GetParam().llamada))),
              QStringList{QString::fromLatin1(GetParam().fila)});
}

// With null period dates everything up to the cut-off counts, so on 10 February ANA has just her
// first debit of 200. From April to June only 100 - 150 = -50 remains: a pending balance may be
// negative while the overdue one stays at 0. The supplier's June holds the payment alone, hence
// -200. MARIA's 100 exceeds the 60 already due, so her overdue amount stops at 0 and 40 stays
// pending. The 70 in store 3 falls due on 2 July, after the cut-off, so it is pending but not
// overdue.
INSTANTIATE_TEST_SUITE_P(
    Casos, SaldoDelCuaderno,
    ::testing::Values(
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(1, '1003', NULL, NULL, 1, '2024-06-30')", "150|150|141"},
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(1, '1001', NULL, NULL, 1, '2024-06-30')", "0|40|0"},
        // No days of grace: no days counted.
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(1, '1002', NULL, NULL, 1, '2024-06-30')", "50|50|0"},
        // A debit due on the cut-off date is overdue, for 0 days.
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(1, '1003', NULL, NULL, 1, '2024-02-10')", "200|200|0"},
        // Over a period only its movements count, and no days.
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(1, '1003', '2024-04-01', '2024-06-30', 0, '2024-06-30')", "0|-50|-"},
        CasoSaldo{"SALDO_CUADERNO_CLIENTE(3, '90012345678901234567', NULL, NULL, 1, '2024-06-30')", "0|70|0"},
        CasoSaldo{"SALDO_CUADERNO_PROVEEDOR(1, '800100', NULL, NULL, 1, '2024-06-30')", "300|300"},
        CasoSaldo{"SALDO_CUADERNO_PROVEEDOR(1, '800100', '2024-06-01', '2024-06-30', 0, '2024-06-30')", "0|-200"}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.llamada); });

// The store list reaches the procedure as text, and anything other than numeric codes and commas
// must raise the procedure's own message rather than return rows.
TEST_F(Cuadernos, ListaDeAlmacenesConComillaRechazada) {
    // Doubled quotes stand for one quote inside an SQL literal, so the whole of 1') OR ('1'='1
    // arrives as the first argument and the select itself is well formed. It starts with SELECT,
    // so Error fetches its rows through Filas.
    const QString error =
        Error(QStringLiteral("SELECT * FROM CONSULTA_CUADERNO_CLIENTES('1'') OR (''1''=''1', '2024-06-01', "
                             "'2024-06-30', '1001')"));
    // Looks for the sentence inside the message, since the engine may put other text around it.
    // The message is printed on failure, and an empty one means that the query ran without an
    // error.
    EXPECT_TRUE(
        error.contains(QStringLiteral("La lista de almacenes solo admite códigos numéricos separados por comas")))
        << error.toStdString();
}

}  // namespace
