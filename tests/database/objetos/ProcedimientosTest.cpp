// The stored procedures of the store database: stock balances, numbering,
// the till's questions, the cash audit, the fiscal report, the clearing of a
// till's day, the tree of assignments and the procedures of the changes.
#include "tests/database/objetos/BaseTienda.h"

#include <cmath>

namespace {

using prueba::Tienda;
using prueba::TiendaCon;

// One inventory line; the unit price is the value per unit.
QString Linea(const char* documento, const char* fecha, int codigo, const char* tipo, const char* clase,
              double cantidad, double valor, int consecutivo = 1) {
    // The price is derived so that a caller states only quantity and total: 10 units worth 500
    // give 50. abs keeps the price positive if quantity and value differ in sign. With quantity 0
    // the value itself becomes the price, which avoids the division.
    const double precio = cantidad != 0 ? std::abs(valor / cantidad) : valor;
    // The two-string arg calls fill their pair of markers in one pass, and the single ones follow
    // in ascending order, so the order of the calls must match the numbering %1 to %9. %6 has no
    // quotes in the template because CLASE is either a quoted letter or the bare word NULL. The
    // closing semicolon and line break let several results be joined with + into one script.
    return QStringLiteral(
               "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
               "SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('%1', '%2', 1, %3, "
               "%4, 1, '%5', %6, %7, %8, %9);\n")
        .arg(QLatin1String(documento), QLatin1String(fecha))
        .arg(consecutivo)
        .arg(codigo)
        .arg(QLatin1String(tipo), *clase ? u'\'' + QLatin1String(clase) + u'\'' : QStringLiteral("NULL"))
        .arg(cantidad, 0, 'g', 15)
        .arg(precio, 0, 'g', 15)
        .arg(valor, 0, 'g', 15);
}

// ---- Document numbers ----

struct CasoConsecutivo {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* nombre;
    // SQL run before the first call, to put a counter where the case needs it, such as at
    // 99999999.
    const char* previo;
    std::vector<std::pair<const char*, const char*>> llamadas;  // type passed, number returned
    // Belongs to the type of the last call only. In the first case that is SC, so the EC call in
    // between is checked by its returned number and not here.
    const char* guardado;                                       // DOCUMENTO.CONSECUTIVO afterwards
};

using Consecutivos = TiendaCon<CasoConsecutivo>;

// The calls of a case run one after another on the same database, so each expected number depends
// on the calls before it. Changing the order of a list changes its results.
TEST_P(Consecutivos, SucesivosPorTipo) {
    const CasoConsecutivo& c = GetParam();
    Ejecutar(QLatin1String(c.previo));
    QString ultimo;
    for (const auto& [tipo, esperado] : c.llamadas) {
        // The type is passed padded, as it stands at the front of the number ("SC  00000002"),
        // while the lookup after the loop uses it without the padding. The variable outlives the
        // loop because that lookup needs the type of the last call.
        ultimo = QLatin1String(tipo).trimmed();
        // Reading from this procedure also moves the counter on: two equal SELECTs return 00000002
        // and then 00000003. The query must therefore run exactly once for each expected number.
        EXPECT_EQ(Valor(QStringLiteral("SELECT DOCUMENTO FROM RETORNA_CONSECUTIVO('%1')").arg(QLatin1String(tipo))),
                  QLatin1String(esperado));
    }
    // The row holds the number last handed out, not the next one, and without the type in front:
    // after "SC  00000004" it is 00000004.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM DOCUMENTO WHERE TIPO = '%1'").arg(ultimo)),
              QLatin1String(c.guardado));
}

// SC starts again at 3 after its own 2 even with EC calls mixed in, which shows a separate counter
// for each type. After 99999999 the number keeps its eight digits and goes on from 00000000. ZZ
// has no row at first: its first call returns 1, and the stored 00000002 at the end shows that a
// row was made for it.
INSTANTIATE_TEST_SUITE_P(
    Casos, Consecutivos,
    ::testing::Values(
        CasoConsecutivo{
            "SC_y_EC_cuentan_cada_uno_lo_suyo",
            "",
            {{"SC  ", "SC  00000002"}, {"SC  ", "SC  00000003"}, {"EC  ", "EC  00000002"}, {"SC  ", "SC  00000004"}},
            "00000004"},
        CasoConsecutivo{"despues_de_99999999_vuelve_a_00000000",
                        "UPDATE DOCUMENTO SET CONSECUTIVO = '99999999' WHERE TIPO = 'EB';",
                        {{"EB  ", "EB  00000000"}},
                        "00000000"},
        CasoConsecutivo{
            "tipo_sin_fila_no_repite_numeros", "", {{"ZZ", "ZZ00000001"}, {"ZZ", "ZZ00000002"}}, "00000002"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- Stock and cost on a date ----

TEST_F(Tienda, SaldoAlDiaDelMesYDeSuUltimoDia) {
    // Ten units come in for 500, so each costs 50. The exit of 4 is written with value 0, yet the
    // balance must fall by 4 x 50 = 200, leaving 6 units worth 300: an exit's cost comes from the
    // stock and not from its own line.
    Ejecutar(Linea("EB  00000002", "2024-03-05", 10, "EB", "E", 10, 500) +
             Linea("SB  00000002", "2024-03-20 15:00:00", 10, "SB", "S", 4, 0));
    // The dates cover a day before the first movement, one between the two, the exit's own day,
    // the last day of the month, a later month without movements and an earlier year. The exit is
    // stamped 15:00 and still counts on 2024-03-20, though the date asked for has no hour.
    struct {
        const char* fecha;
        const char* saldo;  // EXISTENCIA|COSTO_UNITARIO|COSTO_TOTAL
    } casos[] = {{"2024-03-04", "0|0|0"},    {"2024-03-10", "10|50|500"}, {"2024-03-20", "6|50|300"},
                 {"2024-03-31", "6|50|300"}, {"2024-04-15", "6|50|300"},  {"2023-12-31", "0|0|0"}};
    for (const auto& c : casos)
        EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM SALDOSALDIA(10, 1, '%1')").arg(QLatin1String(c.fecha))),
                  QStringList{QLatin1String(c.saldo)})
            << c.fecha;
    // Every day reads the stored month, less the movements dated after the day.
    Ejecutar(QStringLiteral("UPDATE SALDOS_INVENTARIO SET ENTRADAS3 = 99 WHERE CODIGO = 10;"));
    // With the stored March entries forced to 99 and 4 units out, the month closes at 95. Adding
    // up the movements themselves would still give 6, so 95 proves that the stored figure is the
    // one read.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(10, 1, '2024-03-31')")), QStringLiteral("95"));
    // No movement is dated the 31st, so the day before has the same 95; the last day of the month
    // and the days inside it must agree.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(10, 1, '2024-03-30')")), QStringLiteral("95"));
    // The exit of the 20th lies after this day, so its 4 units are given back: 95 + 4 = 99.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(10, 1, '2024-03-19')")), QStringLiteral("99"));
}

TEST_F(Tienda, SaldosDeVariosAnios) {
    // With the balances keyed on the product alone, the first movement of a new year failed.
    Ejecutar(Linea("EB  00000002", "2024-06-10", 10, "EB", "E", 10, 500) +
             Linea("SB  00000002", "2024-11-20", 10, "SB", "S", 3, 0) +
             QStringLiteral("EXECUTE PROCEDURE INICIALIZA_INVENTARIO(2025);"
                            "EXECUTE PROCEDURE INICIALIZA_INVENTARIO(2025);"));
    // Lists the opening balance of every year kept for product 10. The same query is run after
    // each step below, so a duplicated or missing year shows as well as a wrong figure.
    const QString anios = QStringLiteral(
        "SELECT PERIODO, SALDO_INICIAL, COSTO_INICIAL FROM SALDOS_INVENTARIO WHERE CODIGO = 10 ORDER BY PERIODO");
    // 2024 closes with 10 - 3 = 7 units at 50, that is 350, and this is what 2025 opens with. The
    // year was initialised twice, and there must still be a single 2025 row with the amounts not
    // doubled.
    EXPECT_EQ(Filas(anios), (QStringList{QStringLiteral("2024|0|0"), QStringLiteral("2025|7|350")}));
    // Balances exist for 2024 and 2025, but only the later year comes back, in one row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT PERIODO FROM ACTUALIZA_PERIODO")), QStringList{QStringLiteral("2025")});
    // A late entry of the old year carries into the new one.
    Ejecutar(Linea("EB  00000003", "2024-12-01", 10, "EB", "E", 1, 50) +
             Linea("EB  00000004", "2025-01-10", 10, "EB", "E", 2, 120));
    // The December entry of 1 unit for 50 raises the opening of 2025 from 7 and 350 to 8 and 400.
    // The January entry is a movement of 2025 itself, so it must leave that opening alone.
    EXPECT_EQ(Filas(anios), (QStringList{QStringLiteral("2024|0|0"), QStringLiteral("2025|8|400")}));
    // On 10 January the 2 units for 120 join the 8 worth 400: 10 units, 520 in all, 52 each. The
    // day before still shows the opening balance. Product 10 has no 2026 row, so the last date
    // checks that a year without one takes the balance of the latest year before it.
    struct {
        const char* fecha;
        const char* saldo;
    } casos[] = {{"2024-12-31", "8|50|400"},
                 {"2025-01-09", "8|50|400"},
                 {"2025-01-10", "10|52|520"},
                 {"2025-02-28", "10|52|520"},
                 {"2026-05-01", "10|52|520"}};
    for (const auto& c : casos)
        EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM SALDOSALDIA(10, 1, '%1')").arg(QLatin1String(c.fecha))),
                  QStringList{QLatin1String(c.saldo)})
            << c.fecha;
    // The 2025 opening is wiped by hand so that only the procedure can bring it back. The date
    // passed lies in 2024: the recalculation starts in that year and has to reach the following
    // one.
    Ejecutar(
        QStringLiteral("UPDATE SALDOS_INVENTARIO SET SALDO_INICIAL = 0, COSTO_INICIAL = 0 WHERE PERIODO = 2025;"
                       "EXECUTE PROCEDURE SALDOS_ANUAL(10, 1, '2024-05-01');"));
    // The 8 units and 400 return, built again from the movements of 2024: 10 - 3 + 1 units and 500
    // - 150 + 50 in value.
    EXPECT_EQ(Filas(anios), (QStringList{QStringLiteral("2024|0|0"), QStringLiteral("2025|8|400")}));
}

// Checks that costs are worked out again in date order. An exit takes the average cost in force at
// its moment, so a cost adjustment dated between two exits may change only the second.
TEST_F(Tienda, ReafectacionRecalculaElCostoDesdeLaFecha) {
    // The adjustment is written out in full because Linea has no columns for AJUSTE_COSTO and
    // CONTEO. It moves no units, and its two values differ (42 and 60) so that the result shows
    // which of them sets the new cost.
    Ejecutar(Linea("EB  00000002", "2024-03-01", 10, "EB", "E", 10, 500) +
             Linea("SB  00000002", "2024-03-05", 10, "SB", "S", 4, 0) +
             QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, TIPO, CANTIDAD, PRECIO_UNITARIO, AJUSTE_COSTO, CONTEO) VALUES ('AC  00000002', "
                            "'2024-03-10', 1, 1, 10, 1, 'AC', 0, 0, 42, 60);\n") +
             Linea("SB  00000003", "2024-03-12", 10, "SB", "S", 2, 0));
    // State before the recalculation: the exit dated after the adjustment still carries the old
    // cost of 50. Without this check the 60 found later could have been there from the start.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COSTO_UNITARIO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = "
                                   "'SB  00000003'")),
              QStringLiteral("50"));
    // One row comes back for each line handled, with its position and the total, as in 1|4 to 4|4.
    // Product and subcode 0 take in lines without naming a product. A Firebird selectable
    // procedure advances as its rows are fetched, so a caller must read to the last row for the
    // whole recalculation to run.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT * FROM REAFECTACION(0, 0, '2024-03-01', 0)")),
        (QStringList{QStringLiteral("1|4"), QStringLiteral("2|4"), QStringLiteral("3|4"), QStringLiteral("4|4")}));
    // The first exit stays at 50 because it comes before the adjustment. The adjustment takes 60,
    // the figure in CONTEO, as both price and cost, and the exit two days later takes 60 from it.
    // The exits keep their own price of 0; only their cost is rewritten.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, PRECIO_UNITARIO, COSTO_UNITARIO FROM TRANSACCIONES_INVENTARIO "
                                   "ORDER BY FECHA")),
              (QStringList{QStringLiteral("EB  00000002|50|50"), QStringLiteral("SB  00000002|0|50"),
                           QStringLiteral("AC  00000002|60|60"), QStringLiteral("SB  00000003|0|60")}));
    // 10 - 4 - 2 = 4 units at the new cost of 60 make 240, so the stored balances were
    // recalculated too and not just the lines.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM SALDOSALDIA(10, 1, '2024-03-31')")),
              QStringList{QStringLiteral("4|60|240")});
    // Product 11 has no movements here, so there is nothing to go through and no row comes back,
    // not even one with zeros.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM REAFECTACION(11, 1, '2024-03-01', 1)")), QStringList{});
}

// Product 11 goes out without ever having come in and stands at -2 from 5 March. Product 10 ends
// at exactly zero on the 7th, which is not a negative stock.
TEST_F(Tienda, ProductosConExistenciaNegativa) {
    Ejecutar(Linea("EB  00000002", "2024-03-01", 10, "EB", "E", 10, 500) +
             Linea("SB  00000002", "2024-03-05", 11, "SB", "S", 2, 0) +
             Linea("SB  00000003", "2024-03-07", 10, "SB", "S", 10, 0));
    // On 4 March only the entry of product 10 has happened. The exit of product 11 is a day later
    // and must not be counted yet.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ENNEGATIVO FROM PRODUCTO_EXISTENCIAS('2024-03-04')")), QStringLiteral("0"));
    // By the end of the month both exits are in, and product 11 is the only one below zero.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ENNEGATIVO FROM PRODUCTO_EXISTENCIAS('2024-03-31')")), QStringLiteral("1"));
}

// ---- The till's stock and a document's payments ----

TEST_F(Tienda, ExistenciaQueLaCajaPuedeVender) {
    // Both entries belong to the same document, so the second passes line number 2 to stay
    // distinct. Kit 20 takes 2 units of product 10, 4 of product 11 and one concept of class 2;
    // kit 21 is left without any components.
    Ejecutar(Linea("EB  00000002", "2024-03-01", 10, "EB", "E", 7, 70) +
             Linea("EB  00000002", "2024-03-01", 11, "EB", "E", 40, 400, 2) +
             QStringLiteral(
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (20, 1, 'ANCHETA', "
                 "'501', 'K');"
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (21, 1, 'VACIO', "
                 "'501', 'K');"
                 "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD) "
                 "VALUES (20, 1, 10, 1, 1, 2);"
                 "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD) "
                 "VALUES (20, 1, 11, 1, 1, 4);"
                 "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD) "
                 "VALUES (20, 1, 1, 0, 2, 1);"));
    // Kit 20 is limited by its scarcest component: 7 / 2 = 3.5 against 40 / 4 = 10, and the result
    // is not rounded down to whole kits. Its class 2 concept sets no limit. A kit without
    // components gives 1000000, in effect no limit, while an unknown product gives 0. A plain
    // product gives its own stock.
    struct {
        const char* llamada;
        const char* saldo;
    } casos[] = {{"20, 1, 'K'", "3.5"}, {"21, 1, 'K'", "1000000"}, {"10, 1, 'N'", "7"}, {"99, 1, 'N'", "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(Valor(QStringLiteral("SELECT SALDO FROM SALDOS_CAJERO(%1)").arg(QLatin1String(c.llamada))),
                  QLatin1String(c.saldo))
            << c.llamada;
}

TEST_F(Tienda, PagosDeUnaFacturaPorModalidad) {
    // Payment methods 7, 8 and 9 are added first because the payments below use them. The first
    // two have a column in the procedure's result and the third has none.
    QString sql = QStringLiteral(
        "INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (7, 'Abonos Separación');"
        "INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (8, 'Vales');"
        "INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (9, 'Otra');");
    // Each entry is payment method, item and value. Method 1 appears twice to check that its items
    // are added, 1000 + 500 = 1500. Method 9 carries 999, an amount easy to recognise if it
    // slipped into another method's column.
    const int pagos[][3] = {{1, 1, 1000}, {1, 2, 500}, {2, 1, 300}, {3, 1, 200}, {4, 1, 100},
                            {5, 1, 50},   {6, 1, 25},  {7, 1, 10},  {8, 1, 5},   {9, 1, 999}};
    // All the payments go to invoice F1 with TIPO_FACTURA 1, the value that the optional third
    // argument of the procedure is compared with below.
    for (const auto& p : pagos)
        sql += QStringLiteral(
                   "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA) VALUES (1, 'F1', %1, %2, %3, 1);")
                   .arg(p[0])
                   .arg(p[1])
                   .arg(p[2]);
    Ejecutar(sql);
    // Without the third argument the result is the same as with type 1. A type or an invoice
    // without payments still gives one row, filled with zeros, so a caller always has a row to
    // read in these cases.
    struct {
        const char* llamada;
        const char* pagos;
    } casos[] = {{"1, 'F1'", "1500|300|200|100|50|25|10|5"},
                 {"1, 'F1', 1", "1500|300|200|100|50|25|10|5"},
                 {"1, 'F1', 2", "0|0|0|0|0|0|0|0"},
                 {"1, 'F2'", "0|0|0|0|0|0|0|0"}};
    for (const auto& c : casos)
        EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM PAGOS_FACTURA(%1)").arg(QLatin1String(c.llamada))),
                  QStringList{QLatin1String(c.pagos)})
            << c.llamada;
}

// ---- Cash audit ----

// One shift of cashier 2 at till 1 on 15 March 2024, with what must stay out
// of it: another till's sale, a held invoice, a credit sale's notebook debit.
const char* const kTurno = R"(
INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, MONTO_INICIAL) VALUES (1, '2024-03-15', 2, 1, 1, 100000);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F1', '2024-03-15', 1, 1, 2);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F1', 1, 1, 50000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F1', 2, 1, 30000);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE) VALUES (1, 'F2', '2024-03-15', 1, 1, 2, 'C1');
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F2', 1, 1, 20000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F2', 6, 1, 40000);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, TURNO, USUARIO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO) VALUES (1, 'C1', '2024-03-15 09:00:00', 1, 1, 2, 'F2', 40000, 0, 'Llevado a credito');
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F3', '2024-03-15', 2, 1, 2);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F3', 1, 1, 999);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, NUMERO_ESPERA) VALUES (1, 'F4', '2024-03-15', 1, 1, 2, '1');
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F4', 1, 1, 777);
INSERT INTO ABONO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_ABONO, VALOR) VALUES (1, 1, 1, '2024-03-15 10:00:00', 2, 1, 5000);
INSERT INTO ABONO_PARCIALD VALUES (1, 1, 1, '2024-03-15 10:00:00', 1, 5000);
INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, VALOR) VALUES (1, 1, 1, '2024-03-15 12:00:00', 2, 1, 30000);
INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR) VALUES (1, 1, 1, '2024-03-15 12:00:00', 1, 30000);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, TURNO, USUARIO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO) VALUES (1, 'C1', '2024-03-15 11:00:00', 1, 1, 2, 'RC1', 0, 15000, 'Abono');
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC1', 1, 1, 10000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC1', 4, 1, 5000);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, TURNO, USUARIO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO) VALUES (1, 'C2', '2024-03-14 20:00:00', 2, 3, 4, 'RC2', 0, 2000, 'Abono');
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC2', 1, 1, 2000);
INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) VALUES (1, '2024-03-15', 2, 1, 1, 'P', 1, 145000);
INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) VALUES (1, '2024-03-15', 2, 1, 1, 'P', 2, 30000);
INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) VALUES (1, '2024-03-15', 2, 1, 1, 'B', 1, 3);
)";

// Invoice F2 is the delicate one: it has payments of its own and also a notebook entry with the
// same document number. That entry is a debit, so its payments count as sales only; matching the
// notebook by document alone would add them again.
TEST_F(Tienda, ArqueoDeCajaPorModalidad) {
    // A credit sale's payments came back a second time as notebook payments.
    Ejecutar(QString::fromUtf8(kTurno));
    // Cash: 100000 to open, 50000 + 20000 in sales, 5000 added, 30000 withdrawn and 10000 from the
    // notebook give 155000, against 145000 counted. The 999 of till 2 and the 777 of the held
    // invoice are absent. The cheque's 5000 come from receipt RC1 alone. The count of class B is
    // not added to the cash, and method 6 has no row in this list.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM ARQUEO_CAJA(1, '2024-03-15', 1, 1, 2)")),
              (QStringList{QStringLiteral("1|Efectivo|100000|70000|5000|30000|10000|155000|145000"),
                           QStringLiteral("2|Tarjeta Débito|0|30000|0|0|0|30000|30000"),
                           QStringLiteral("3|Tarjeta Crédito|0|0|0|0|0|0|0"),
                           QStringLiteral("4|Cheque|0|0|0|0|5000|5000|0"), QStringLiteral("5|Bonos|0|0|0|0|0|0|0")}));
    // The second procedure answers for one method at a time, including method 6, which the list
    // above leaves out. Its cash is the 155000 above plus the 2000 of receipt RC2, a notebook
    // payment of another till on the day before, so the two totals are not interchangeable. A
    // method without movements gives 0.
    struct {
        int modalidad;
        const char* total;
    } casos[] = {{1, "157000"}, {4, "5000"}, {6, "40000"}, {3, "0"}};
    for (const auto& c : casos)
        EXPECT_EQ(
            Valor(QStringLiteral("SELECT TOTAL FROM ARQUEO_CAJA_ESP(1, '2024-03-15', 1, 1, 2, %1)").arg(c.modalidad)),
            QLatin1String(c.total))
            << c.modalidad;
}

// ---- Fiscal report ----

const char* const kVentasFiscales = R"(
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (1, '2024-03-15 10:00:00', 1, 2, 1, 10, 1, 1, 'S', 1, 1000, 1000, 0, 0, 100, 1000);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (1, '2024-03-16 11:00:00', 1, 2, 1, 11, 1, 1, 'S', 1, 1190, 1190, 190, 0, 0, 1000);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (1, '2024-03-16 12:00:00', 2, 4, 3, 12, 1, 1, 'S', 1, 500, 500, 0, 40, 0, 500);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (1, '2024-03-16 12:30:00', 2, 4, 3, 1, 0, 2, 'S', 1, 2000, 2000, 319, 0, 0, 1681);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (1, '2024-03-20 09:00:00', 1, 2, 1, 10, 1, 1, 'S', 1, 7000, 7000, 0, 0, 0, 7000);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) VALUES (2, '2024-03-15 10:00:00', 1, 2, 1, 10, 1, 1, 'S', 1, 9000, 9000, 0, 0, 0, 9000);
INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL, VR_IVA, VR_BASE) VALUES (1, '2024-03-15 10:00:00', 1, 2, 1, 501, 0, 2, 1, 0, 2, 'S', 1, 357, 57, 300);
)";

struct CasoFiscal {
    const char* nombre;
    // With 0 the store is reported as a whole and CAJA comes back as 0; with 1 there are separate
    // rows for each till.
    int porCaja;
    std::vector<const char*> filas;  // CAJA|CONCEPTO|GRAVADO|EXENTO|EXCLUIDO|BRUTO|DESCUENTO|IVA|CONSUMO
};

using InformeFiscal = TiendaCon<CasoFiscal>;

TEST_P(InformeFiscal, PorClasificacionYServicio) {
    // Besides the sales expected in the report, the script holds one dated 20 March and one of
    // store 2. Their amounts, 7000 and 9000, are large enough to stand out in any total they
    // entered.
    Ejecutar(QString::fromUtf8(kVentasFiscales));
    QStringList esperado;
    for (const char* f : GetParam().filas)
        esperado << QLatin1String(f);
    // The end date is given without an hour, and the sales of 16 March at 11:00, 12:00 and 12:30
    // must still be in. The rows are compared in order, so the order in which the procedure
    // returns them is part of the check.
    EXPECT_EQ(
        Filas(
            QStringLiteral("SELECT * FROM INFORME_FISCAL(1, '2024-03-15', '2024-03-16', %1)").arg(GetParam().porCaja)),
        esperado);
}

// GRANOS adds products 10 and 11: 1000 + 1190 = 2190 gross, 100 discount and 190 tax. Its taxed
// base is 1000 by till but 1300 for the whole store, where the kit line's base of 300 is added;
// gross and tax do not change with it. DOMICILIO is a service and gets a row of its own, with 1681
// + 319 = 2000.
INSTANTIATE_TEST_SUITE_P(
    Casos, InformeFiscal,
    ::testing::Values(CasoFiscal{"del_almacen",
                                 0,
                                 {"0|GRANOS|1300|1000|0|2190|100|190|0", "0|BEBIDAS|0|500|500|500|0|0|40",
                                  "0|DOMICILIO|1681|0|0|2000|0|319|0"}},
                      CasoFiscal{"por_caja",
                                 1,
                                 {"1|GRANOS|1000|1000|0|2190|100|190|0", "2|BEBIDAS|0|500|500|500|0|0|40",
                                  "2|DOMICILIO|1681|0|0|2000|0|319|0"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- Clearing a till's day ----

// Till 1's day of 15 March 2024, the same till's next day and till 2's day.
const char* const kDiaCaja = R"(
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F1', '2024-03-15', 1, 1, 2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO) VALUES (1, 'F1', 1, 10, 1);
INSERT INTO MOVIMIENTO_KIT (ALMACEN, NUMERO_FACTURA, CONSECUTIVO_M, CONSECUTIVO_KIT, CODIGO_CONCEPTO, SUBCODIGO) VALUES (1, 'F1', 1, 1, 10, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F1', 1, 1, 240);
INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) VALUES (1, 'F1', 0, 240, 0);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('EB  00000002', '2024-03-01', 1, 1, 10, 1, 'EB', 'E', 10, 50, 500);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, DOCUMENTO) VALUES (1, '2024-03-15 10:00:00', 1, 2, 1, 10, 1, 'S', 3, 80, 240, 'SC  00000002');
INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, CLASE_MOVIMIENTO, CANTIDAD) VALUES (1, '2024-03-15 10:00:00', 1, 2, 1, 10, 1, 11, 1, 2, 'S', 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, TURNO, USUARIO, DOCUMENTO, DEBITO, CREDITO) VALUES (1, 'C1', '2024-03-15 11:00:00', 1, 1, 2, 'RC1', 0, 500);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC1', 1, 1, 500);
INSERT INTO ARTICULOS_SEPARADOS (ALMACEN, CLIENTE, CODIGO, SUBCODIGO, FECHA, CAJA) VALUES (1, 'C1', 10, 1, '2024-03-15 12:00:00', 1);
INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO) VALUES (1, '2024-03-15', 2, 1, 1);
INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) VALUES (1, '2024-03-15', 2, 1, 1, 'P', 1, 500);
INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, VALOR) VALUES (1, 1, 1, '2024-03-15 13:00:00', 2, 1, 100);
INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR) VALUES (1, 1, 1, '2024-03-15 13:00:00', 1, 100);
INSERT INTO ABONO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_ABONO, VALOR) VALUES (1, 1, 1, '2024-03-15 08:00:00', 2, 1, 100);
INSERT INTO ABONO_PARCIALD VALUES (1, 1, 1, '2024-03-15 08:00:00', 1, 100);
INSERT INTO COMISION_TARJETA (COT_NUMERO_FACTURA, COT_FECHA, COT_CAJA, COT_VALOR_PAGADO) VALUES ('F1', '2024-03-15 10:00:00', 1, 240);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F2', '2024-03-16', 1, 1, 2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO) VALUES (1, 'F2', 1, 10, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F2', 1, 1, 80);
INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO) VALUES (1, '2024-03-16', 2, 1, 1);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F3', '2024-03-15', 2, 1, 4);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO) VALUES (1, 'F3', 1, 10, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F3', 1, 1, 80);
INSERT INTO COMISION_TARJETA (COT_NUMERO_FACTURA, COT_FECHA, COT_CAJA, COT_VALOR_PAGADO) VALUES ('F3', '2024-03-15 10:00:00', 2, 80);
)";

// Reads the state of all the tables concerned as one row of fifteen columns; RDB$DATABASE serves
// as the source because it has a single row. Invoices are listed by number where it matters which
// ones remain. The inner ORDER BY gives LIST a steady order. Withdrawals and additions each sum
// headers and details, so 2 means one of each. A column added or moved here shifts every expected
// string below.
const QString kConteos = QStringLiteral(
    "SELECT (SELECT LIST(NUMERO_FACTURA) FROM (SELECT NUMERO_FACTURA FROM MOVIMIENTOM ORDER BY 1)), "
    "(SELECT COUNT(*) FROM MOVIMIENTOD), (SELECT COUNT(*) FROM MOVIMIENTO_KIT), "
    "(SELECT LIST(NUMERO_FACTURA) FROM (SELECT NUMERO_FACTURA FROM MOVIMIENTO_MODPAGOS ORDER BY 1)), "
    "(SELECT COUNT(*) FROM MOVIMIENTO_BASES), (SELECT COUNT(*) FROM RESUMEND), (SELECT COUNT(*) FROM RESUMEND_KIT), "
    "(SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO), (SELECT COUNT(*) FROM CUADERNO_CLIENTES), "
    "(SELECT COUNT(*) FROM ARTICULOS_SEPARADOS), (SELECT COUNT(*) FROM BITACORA_TURNOS), "
    "(SELECT COUNT(*) FROM BITACORA_TURNOSD), (SELECT COUNT(*) FROM RETIRO_PARCIALM) + (SELECT COUNT(*) FROM "
    "RETIRO_PARCIALD), (SELECT COUNT(*) FROM ABONO_PARCIALM) + (SELECT COUNT(*) FROM ABONO_PARCIALD), "
    "(SELECT LIST(COT_NUMERO_FACTURA) FROM COMISION_TARJETA) FROM RDB$DATABASE");

struct CasoLimpieza {
    const char* nombre;
    // Placed in the text of the call, so each procedure named here must accept the same three
    // arguments: store, day and till.
    const char* procedimiento;
    const char* quedan;  // the counts of kConteos afterwards
};

using LimpiezaCaja = TiendaCon<CasoLimpieza>;

TEST_P(LimpiezaCaja, QuitaElDiaDeLaCaja) {
    // The day's sale headers could not go while their lines were still there.
    Ejecutar(QString::fromUtf8(kDiaCaja));
    // The starting state is checked too, since a table that was never filled would look the same
    // as one that was cleared. The script writes one stock line itself, and the count of 2 shows
    // that another has come from the rest of its inserts.
    EXPECT_EQ(Filas(kConteos), QStringList{QStringLiteral("F1,F2,F3|3|1|F1,F2,F3,RC1|1|1|1|2|1|1|2|1|2|2|F1,F3")});
    // Only till 1 on 15 March is named. Invoice F2, of the next day, and F3, of till 2, are there
    // to show that neither the date nor the till is ignored.
    Ejecutar(QStringLiteral("EXECUTE PROCEDURE %1(1, '2024-03-15', 1);").arg(QLatin1String(GetParam().procedimiento)));
    EXPECT_EQ(Filas(kConteos), QStringList{QLatin1String(GetParam().quedan)});
}

// The first procedure removes invoice F1 with its lines, payments and sale records; the stock
// entry of 1 March and the next day's shift stay. The second keeps invoices, payments, sale
// records, both stock lines and the set-aside article, and clears the notebook, the shift with its
// count, withdrawals, additions and the card commission. In both, only the commission of F3 is
// left.
INSTANTIATE_TEST_SUITE_P(Casos, LimpiezaCaja,
                         ::testing::Values(CasoLimpieza{"sin_control_de_existencias", "LIMPIA_DATOS_CAJA",
                                                        "F2,F3|2|0|F2,F3|0|0|0|1|0|0|1|0|0|0|F3"},
                                           CasoLimpieza{"con_control_de_existencias_quedan_las_ventas",
                                                        "LIMPIA_DATOS_CAJA_CONTROL",
                                                        "F1,F2,F3|3|1|F1,F2,F3,RC1|1|1|1|2|0|1|1|0|0|0|F3"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- Till-shift-user tree ----

TEST_F(Tienda, ArbolDeTurnosSeReconstruyeDeLasAsignaciones) {
    // The row VIEJA belongs to no assignment and must be gone afterwards, which shows that the
    // tree is emptied before it is filled and not merely added to.
    Ejecutar(
        QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 1, 1);"
                       "INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 1);"
                       "INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (2, 4, 3);"
                       "INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, DESCRIPCION, TIPO) VALUES (0, 9000000, 'VIEJA', "
                       "1000000);"
                       "EXECUTE PROCEDURE SPCAJASTURNOS;"));
    // A code joins the levels above it: till x 1000000 + shift x 10000 + user x 100, so till 2,
    // shift 3, user 4 give 2030400, under parent 2030000. TIPO is the factor of the level.
    // CONSECUTIVO follows the tree downwards, each till before its shifts and each shift before
    // its users. Hours are read only for shifts. User 1 is assigned to till 1 but gets no node.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT PADRE, CODIGO, DESCRIPCION, TIPO, CONSECUTIVO, "
                             "IIF(TIPO = 10000, EXTRACT(HOUR FROM HORA_INICIAL) || '-' || EXTRACT(HOUR FROM "
                             "HORA_FINAL), '') FROM CAJAS_TURNOS ORDER BY CONSECUTIVO")),
        (QStringList{QStringLiteral("|0|Almacen||0|"), QStringLiteral("0|1000000|CAJA UNO|1000000|1|"),
                     QStringLiteral("1000000|1010000|MAÑANA|10000|2|7-13"),
                     QStringLiteral("1010000|1010200|ANA|100|3|"), QStringLiteral("0|2000000|CAJA DOS|1000000|4|"),
                     QStringLiteral("2000000|2030000|NOCHE|10000|5|18-23"),
                     QStringLiteral("2030000|2030400|LUIS|100|6|")}));
    // The assignments are the source and must come through untouched, including the one of user 1
    // that does not appear in the tree.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CAJA, TURNO, USUARIO FROM CAJAXUSUARIOXTURNO ORDER BY 1, 2, 3")),
              (QStringList{QStringLiteral("1|1|1"), QStringLiteral("1|1|2"), QStringLiteral("2|3|4")}));
}

// ---- Procedures of the numbered changes ----

TEST_F(Tienda, CuentasDeUnTipoDeDocumentoNuevo) {
    // One classification already has its accounts before the procedure runs, and the procedure
    // runs twice. Both are needed to see that it only fills gaps.
    Ejecutar(
        QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO) VALUES ('501', 'XB', "
                       "'1435', '6135');"
                       "EXECUTE PROCEDURE CREA_CUENTA_DOCUMENTO('XB');"
                       "EXECUTE PROCEDURE CREA_CUENTA_DOCUMENTO('XB');"));
    // 501 keeps 1435 and 6135, and its two NIIF accounts stay unset, so an existing row is not
    // completed either. 5 and 502 had no row and receive one with zeros. The second run adds no
    // duplicates.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF FROM "
                                   "CUENTA_DOCUMENTO ORDER BY CLASIFICACION")),
              (QStringList{QStringLiteral("5|XB|0|0|0|0"), QStringLiteral("501|XB|1435|6135||"),
                           QStringLiteral("502|XB|0|0|0|0")}));
}

TEST_F(Tienda, ClientesConElSaldoQueLesFaltaParaElBono) {
    // For C1 only F1 and F2 count: F3 is from February and F4 is on hold. F2 is stamped 18:00 on
    // the last day of the range and has to be included. C2 has no threshold, and C3 buys more than
    // its own.
    Ejecutar(QStringLiteral(
        "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, DESCUENTO_BONO, DESCUENTO_BONO_APARTIR) VALUES ('C1', 'JUAN', "
        "5, 100000);"
        "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, DESCUENTO_BONO, DESCUENTO_BONO_APARTIR) VALUES ('C2', 'EVA', 0, "
        "0);"
        "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, DESCUENTO_BONO, DESCUENTO_BONO_APARTIR) VALUES ('C3', 'LIA', 3, "
        "30000);"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_BRUTO) VALUES "
        "(1, 'F1', '2024-03-02', 1, 1, 2, 'C1', 30000);"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_BRUTO) VALUES "
        "(1, 'F2', '2024-03-31 18:00:00', 1, 1, 2, 'C1', 20000);"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_BRUTO) VALUES "
        "(1, 'F3', '2024-02-28', 1, 1, 2, 'C1', 40000);"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_BRUTO, "
        "NUMERO_ESPERA) VALUES (1, 'F4', '2024-03-05', 1, 1, 2, 'C1', 10000, '2');"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_BRUTO) VALUES "
        "(1, 'F5', '2024-03-05', 1, 1, 2, 'C3', 50000);"));
    const QString llamada = QStringLiteral("CLIENTE_SALDO_DESCUENTO('2024-03-01', '2024-03-31')");
    // DESCUENTO_BONO_APARTIR returns what is still to be bought, not the stored threshold: C1 has
    // 100000 - 30000 - 20000 = 50000 left. C3 has passed its 30000 with 50000 and gets 0 rather
    // than -20000. C2 made no purchases and is listed all the same.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT IDENTIFICACION, NOMBRES, DESCUENTO_BONO, DESCUENTO_BONO_APARTIR FROM %1 "
                             "ORDER BY 1")
                  .arg(llamada)),
        (QStringList{QStringLiteral("C1|JUAN|5|50000"), QStringLiteral("C2|EVA|0|0"), QStringLiteral("C3|LIA|3|0")}));
    // Goes to the query object directly because the number of columns is wanted here, not their
    // contents. The query is built on this transaction, so the transaction is declared first and
    // destroyed last.
    fb::Transaction tr(db_);
    fb::Query q(db_, tr, QStringLiteral("SELECT * FROM %1").arg(llamada));
    q.ExecQuery();
    // Fixes the width of the procedure's result. Adding or dropping an output column makes this
    // fail even if the four columns read above are still right.
    EXPECT_EQ(q.FieldCount(), 64);
}

// Receipt RC 1 pays two instalments of invoice F9 with cash and a cheque;
// a return's receipt is no payment; notebook payment AB1 is paid in cash.
const char* const kPagosClientes = R"(
UPDATE ALMACEN SET CUENTA_CAR_INTCTE = '130510', CUENTA_INTMORA = '421005';
INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE) VALUES (1, 1, '110505');
INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE) VALUES (1, 4, '110510');
INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE) VALUES (1, 6, '130505');
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('C1', 'JUAN', 'RÍOS');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_ALMACEN) VALUES ('RC  00000001', '2024-03-15', 'F9', 'C1', 1, 80000, 5000, 1000, 1);
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_ALMACEN) VALUES ('RC  00000001', '2024-03-15', 'F9', 'C1', 2, 20000, 0, 0, 1);
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_ALMACEN) VALUES ('DEV00000001', '2024-03-15', 'F9', 'C1', 3, 7000, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC  00000001', 1, 1, 100000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC  00000001', 4, 1, 6000);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, DOCUMENTO, DEBITO, CREDITO) VALUES (1, 'C1', '2024-03-16 09:00:00', 1, 'AB1', 0, 15000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'AB1', 1, 1, 15000);
)";

// Each receipt must balance. For RC 00000001 the debits are 100000 + 6000, and the credits 80000 +
// 5000 + 1000 + 20000, both 106000. The notebook payment has 15000 on each side.
TEST_F(Tienda, AsientoDePagosDeClientes) {
    Ejecutar(QString::fromUtf8(kPagosClientes));
    const QString asiento = QStringLiteral("SELECT * FROM GENERA_ASIENTO_CARTERA('2024-03-15', '2024-03-16', 'CC1')");
    // The closing columns are the same on all lines of a receipt except for the amount, which is
    // left as a marker. The notebook's two lines share the amount as well, so their text is
    // complete.
    const QString recibo = QStringLiteral("|C1|JUAN RÍOS|%1|RC  00000001|2024-03-15 00:00:00|CC1");
    const QString cuaderno = QStringLiteral("|C1|JUAN RÍOS|15000|AB1|2024-03-16 09:00:00|CC1");
    // Debits go to the account of the payment method used. Capital is credited to the account of
    // method 6, and the two kinds of interest to the accounts set in ALMACEN. The second
    // instalment has no interest, so it gives one line and no lines of zero. The 7000 of the
    // return's receipt appear nowhere.
    EXPECT_EQ(Filas(asiento),
              (QStringList{QStringLiteral("110505|D|ABONO RECIBO No. RC  00000001") + recibo.arg(100000),
                           QStringLiteral("110510|D|ABONO RECIBO No. RC  00000001") + recibo.arg(6000),
                           QStringLiteral("130505|C|ABONO/PAGO CUOTA1 FACTURA No.F9") + recibo.arg(80000),
                           QStringLiteral("130510|C|ABONO/PAGO INTERES CTE.CUOTA1 FACTURA No.F9") + recibo.arg(5000),
                           QStringLiteral("421005|C|ABONO/PAGO INTERES MORA CUOTA1 FACTURA No.F9") + recibo.arg(1000),
                           QStringLiteral("130505|C|ABONO/PAGO CUOTA2 FACTURA No.F9") + recibo.arg(20000),
                           QStringLiteral("110505|D|ABONO CUADERNO CLIENTES RECIBO No.AB1") + cuaderno,
                           QStringLiteral("130505|C|ABONO CUADERNO CLIENTES RECIBO No.AB1") + cuaderno}));
    // Nobody paid with method 6 here, yet its account is needed for the credit side. Without that
    // row the entry cannot be completed, and the procedure has to stop rather than return lines
    // without an account.
    Ejecutar(QStringLiteral("DELETE FROM ALMACENXMODALIDAD_PAGO WHERE MODALIDAD_PAGO = 6;"));
    const QString error = Error(asiento);
    // Looks for the sentence inside the message because Firebird surrounds an exception's text
    // with its own. The method and the store have to be named, so that the user knows which
    // account to fill in.
    EXPECT_TRUE(error.contains(QStringLiteral("Falta la cuenta contable de la forma de pago 6 del almacén 1.")))
        << error.toStdString();
}

}  // namespace
