// Inventory queries over a small kardex: product 100 (ARROZ) enters 10 at
// 100 on 20 Dec 2023 and 10 at 100 on 10 Jan 2024, leaves 4 on 5 Feb,
// enters 4 at 150 on 5 Mar (average 110), leaves 2 on 20 Mar and gets a cost
// adjustment of 90 on 25 Mar (18 in stock at 115).
#include "tests/database/consultas/BaseConsultas.h"

namespace {

// Besides ARROZ, the products cover one case each. 103 to 107 combine VAT and consumption tax,
// included or not, so that the price without taxes is always 1,000. AZUCAR (108) leaves 3 with no
// entry and ends at -3, MAIZ (110) ends at 55 over a maximum of 50, AVENA (111) at 2 under a
// minimum of 5, and PANELA (109) has nothing but cost adjustments. Product 100, the customers and
// the supplier are not inserted by this script. A new product or movement changes the counts and
// totals that several tests below expect.
const consultas::Conjunto kInventario{"inventario", R"(
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO)
  VALUES (102, 1, 'FRIJOL', '501', 'N', 100, 0, 'N');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO) VALUES (103, 1, 'VINO', '502', 'N', 1240, 19, 'S', 'S', 'P', 5);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO) VALUES (104, 1, 'CERVEZA', '502', 'N', 1240, 19, 'S', 'S', 'V', 50);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO) VALUES (105, 1, 'LICOR', '502', 'N', 1080, 19, 'N', 'S', 'P', 8);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO) VALUES (106, 1, 'BOLSA', '502', 'N', 1050, 19, 'N', 'S', 'V', 50);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CONSUMO_INCLUIDO) VALUES (107, 1, 'SAL', '502', 'N', 1000, 19, 'N', 'N');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (108, 1, 'AZUCAR', '501', 'N');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PESABLE, CODIGO_BARRAS)
  VALUES (109, 1, 'PANELA', '501', 'N', 'S', '7700109');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, TOPE_MAXIMO) VALUES (110, 1, 'MAIZ', '501', 'N', 50);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, TOPE_MINIMO) VALUES (111, 1, 'AVENA', '501', 'N', 5);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (0, 1, 'GENERICO', '501', 'N');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000001', '2023-12-20', 1, 1, 100, 1, 'E', 10, 100, 1000, 'EB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000002', '2024-01-10', 1, 1, 100, 1, 'E', 10, 100, 1000, 'EB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE)
  VALUES ('SB  00000001', '2024-02-05', 1, 1, 100, 1, 'S', 4, 0, 'SB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000004', '2024-03-01', 1, 1, 110, 1, 'E', 60, 10, 600, 'EB', 'MAIZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000004', '2024-03-01', 1, 2, 111, 1, 'E', 2, 10, 20, 'EB', 'AVENA');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000003', '2024-03-05', 1, 1, 100, 1, 'E', 4, 150, 600, 'EB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
  VALUES ('EB  00000003', '2024-03-05', 1, 2, 102, 1, 'E', 3, 50, 150, 'EB', 'FRIJOL');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE)
  VALUES ('SB  00000002', '2024-03-10', 1, 1, 108, 1, 'S', 3, 0, 'SB', 'AZUCAR');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE)
  VALUES ('SB  00000003', '2024-03-20', 1, 1, 100, 1, 'S', 2, 0, 'SB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO, CONTEO)
  VALUES ('AC  00000001', '2024-03-25', 1, 1, 100, 1, NULL, 0, 90, 'AC', 'ARROZ', -42, 5);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE, CONTEO)
  VALUES ('IF  00000001', '2024-03-28', 1, 1, 102, 1, 'E', 2, 50, 100, 'IF', 'FRIJOL', 5);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE, CONTEO)
  VALUES ('IF  00000001', '2024-03-28', 1, 2, 110, 1, 'S', -5, 10, 50, 'IF', 'MAIZ', 55);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 10, 109, 1, 0, 0, 'AC', 'PANELA', -52);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 20, 109, 1, 0, 0, 'AC', 'PANELA', 41);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 30, 109, 1, 0, 0, 'AC', 'PANELA', -43);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 40, 109, 1, 0, 0, 'AC', 'PANELA', 53);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 50, 109, 1, 0, 0, 'AC', 'PANELA', 42);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE, AJUSTE_COSTO) VALUES ('AC  00000002', '2024-04-02', 1, 60, 109, 1, 0, 0, 'AC', 'PANELA', 0);
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE) VALUES ('AC  00000002', '2024-04-02', 1, 70, 109, 1, 0, 0, 'AC', 'PANELA');
INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, DOCUMENTO_ORIGEN, DEBITO, CREDITO)
  VALUES (1, '800100', '2024-03-05 10:00:00', '2024-03-05', 'EB  00000003', 750, 0);
INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE) VALUES (1, 'F1', 1, '2024-03-02', '1001');
INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE) VALUES (1, 'F2', 1, '2024-03-02', '1001');
INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE) VALUES (1, 'F3', 1, '2024-03-03', '1002');
INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
  TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, 'F1', 1, 1, 108, 1, 1, 'AZUCAR', '501', 6, 1);
INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
  TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, 'F2', 1, 1, 100, 1, 1, 'ARROZ', '501', 2, 2);
INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
  TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, 'F3', 1, 1, 100, 1, 1, 'ARROZ', '501', 4, 1);
INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
  TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, 'F3', 1, 2, 100, 1, 1, 'ARROZ', '', 0, 1);
)"};

using Inventario = consultas::Sobre<kInventario>;

// Same data as Inventario, for suites that run one test body over a list of cases and read the
// current one with GetParam.
template <typename Caso>
using InventarioCon = consultas::SobreCon<kInventario, Caso>;

// One period and the row that ARROZ must give for it. In each row opening + entries - exits =
// final stock, and the same holds for the cost: 10 + 14 - 6 = 18 and 1,000 + 1,690 - 620 = 2,070,
// which over 18 units is 115. A changed figure must keep both sums.
struct CasoPeriodo {
    const char* desde;
    const char* hasta;
    const char* fila;  // SALDO_INICIALC|COSTO_INICIALC|ENTRADASC|SALIDASC|COSTO_ENTRADASC|COSTO_SALIDASC|
                       // EXISTENCIAS|COSTO_TOTAL|COSTO_UNITARIO|SP_EXISTENCIAS|CAR1
};

// Adds nothing to its base: TEST_P and INSTANTIATE_TEST_SUITE_P need a class name of their own to
// join these cases to this test.
class PeriodoInventario : public InventarioCon<CasoPeriodo> {};

TEST_P(PeriodoInventario, SaldoDelArticulo) {
    const CasoPeriodo& c = GetParam();
    // The row is compared as one text with | between the columns, so the SELECT list must keep the
    // order given in CasoPeriodo. The dates go in as quoted text, which is what lets a case add a
    // time of day.
    EXPECT_EQ(Filas(QStringLiteral("SELECT SALDO_INICIALC, COSTO_INICIALC, ENTRADASC, SALIDASC, COSTO_ENTRADASC, "
                                   "COSTO_SALIDASC, EXISTENCIAS, COSTO_TOTAL, COSTO_UNITARIO, SP_EXISTENCIAS, CAR1 "
                                   "FROM CONSULTA_INVENTARIO('%1', '%2') WHERE CODIGO = 100")
                        .arg(QLatin1String(c.desde), QLatin1String(c.hasta))),
              QStringList{QString::fromLatin1(c.fila)});
}

// In the first case the entries are 10 + 4 and the exits 4 + 2; the cost of entries is 1,000 + 600
// plus the adjustment of 90, and that of exits 4 at 100 plus 2 at 110. An adjustment therefore
// adds cost but no units: the second case has 0 entries with a cost of 90, while the last one ends
// before 25 March and has neither.
INSTANTIATE_TEST_SUITE_P(
    Casos, PeriodoInventario,
    ::testing::Values(
        // From the first of January only the year's opening balance opens the period.
        CasoPeriodo{"2024-01-01", "2024-03-31", "10|1000|14|6|1690|620|18|2070|115|18|BLANCO"},
        // From 15 March: January and February from the balances, 1-14 March from the movements.
        CasoPeriodo{"2024-03-15", "2024-03-31", "20|2200|0|2|90|220|18|2070|115|18|BLANCO"},
        CasoPeriodo{"2024-02-01", "2024-02-29", "20|2000|0|4|0|400|16|1600|100|16|BLANCO"},
        // A time of day in the last date still counts that whole day.
        CasoPeriodo{"2024-03-15", "2024-03-20 08:30:00", "20|2200|0|2|0|220|18|1980|110|18|BLANCO"}),
    [](const auto& i) {
        // Both dates go into the name because two cases start on 2024-03-15, and GoogleTest
        // refuses repeated names within a suite.
        return prueba::NombreDeFila(QString::fromLatin1(i.param.desde) + u' ' + QString::fromLatin1(i.param.hasta));
    });

TEST_F(Inventario, SinSaldosDelAnoAbreConLosMovimientos) {
    // With no stored balances the opening has to be added up from the movements before 15 March:
    // the purchase of 3 at 50 on the 5th gives 3 and 150. The count document of 28 March then
    // enters 2 at 50, which makes 5 units worth 250.
    Ejecutar(QStringLiteral("DELETE FROM SALDOS_INVENTARIO WHERE CODIGO = 102;"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT SALDO_INICIALC, COSTO_INICIALC, ENTRADASC, COSTO_ENTRADASC, EXISTENCIAS, "
                                   "COSTO_TOTAL, SP_EXISTENCIAS FROM CONSULTA_INVENTARIO('2024-03-15', '2024-03-31') "
                                   "WHERE CODIGO = 102")),
              QStringList{QStringLiteral("3|150|2|100|5|250|5")});
}

// Each line shows stock, unit cost and value as they stand after that movement, starting from the
// 16 units worth 1,600 left at the end of February; no line is returned for that opening. The
// entry of 4 for 600 gives 2,200 / 20 = 110. The exit, stored as 2 with price 0, comes back as -2
// valued at that average, -220.
TEST_F(Inventario, Kardex) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CANTIDAD, SP_EXISTENCIA, SP_COSTO_UNITARIO, SP_COSTO_TOTAL, "
                                   "VALOR_TOTAL, CONTEO, SP_EXISTENCIA_ACUMULADA, CONSECUTIVO_DOCUMENTO "
                                   "FROM MOVIMIENTO(100, 1, '2024-03-01', '2024-03-31', 1)")),
              (QStringList{QStringLiteral("EB  00000003|4|20|110|2200|600|0|20|1"),
                           QStringLiteral("SB  00000003|-2|18|110|1980|-220|0|18|1"),
                           // The adjustment raises the unit cost by 90 / 18; its price is the count.
                           QStringLiteral("AC  00000001|0|18|115|2070|0|90|18|1")}));
}

// Code 0 with subcode 0 asks for all the products, and the ones without movements between 26 and
// 31 March do not appear. The running figures must start again at each product: FRIJOL 3 + 2 = 5
// worth 250, MAIZ 60 - 5 = 55 worth 550. The count line of MAIZ is stored as an exit of -5 and
// still lowers the stock, whereas the SB exits are stored as positive quantities.
TEST_F(Inventario, KardexDeTodosLosArticulosEmpiezaCadaUnoEnSuSaldo) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, DOCUMENTO, SP_EXISTENCIA, SP_COSTO_TOTAL "
                                   "FROM MOVIMIENTO(0, 0, '2024-03-26', '2024-03-31', 0)")),
              (QStringList{QStringLiteral("102|IF  00000001|5|250"), QStringLiteral("110|IF  00000001|55|550")}));
}

struct CasoTopes {
    int codigo;
    // Null when the product must give no row at all, which is not the same as a row of zeros like
    // that of product 107.
    const char* fila;  // limits, stock at 31 March
};

class Topes : public InventarioCon<CasoTopes> {};

TEST_P(Topes, ExistenciaContraLimites) {
    const CasoTopes& c = GetParam();
    EXPECT_EQ(Filas(QStringLiteral("SELECT PR_TOPE_MINIMO, PR_TOPE_MAXIMO, PR_PUNTO_REORDEN, SP_EXISTENCIAS, "
                                   "PR_EXISTENCIAS FROM CONSULTA_TOPES('2024-03-31') WHERE PR_CODIGO = %1")
                        .arg(c.codigo)),
              c.fila ? QStringList{QString::fromLatin1(c.fila)} : QStringList{});
}

// Product 107 has no movements and still gets its row, with zeros. Product 108 left 3 units it
// never received, and the stock must show -3 instead of stopping at 0. The limits 5, 50 and 10 of
// ARROZ are not set in kInventario, so they depend on the data that was there before it.
INSTANTIATE_TEST_SUITE_P(Casos, Topes,
                         ::testing::Values(CasoTopes{100, "5|50|10|18|18"}, CasoTopes{108, "0|0|0|-3|-3"},
                                           CasoTopes{107, "0|0|0|0|0"},
                                           // Code 0 is not a product of the lists.
                                           CasoTopes{0, nullptr}),
                         [](const auto& i) { return "producto_" + std::to_string(i.param.codigo); });

// The count imports read the stock of a date from the limits for every
// product at once: each product's figure is EXISTENCIAS_ACUMULADAS's, the
// years before its first stored balances left out, on any date.
TEST_F(Inventario, LosTopesDanLaExistenciaAcumuladaDeCadaArticulo) {
    // FRIJOL is left with its movements alone while the other products are untouched, so the
    // comparison below covers a product without stored balances too.
    Ejecutar(QStringLiteral("DELETE FROM SALDOS_INVENTARIO WHERE CODIGO = 102;"));
    // The dates fall before the first entry, on the year end after it, on the day of a movement,
    // on another such day with a time added, and after the last movement.
    for (const char* fecha : {"2023-12-19", "2023-12-31", "2024-01-10", "2024-03-20 08:30:00", "2024-12-31"}) {
        SCOPED_TRACE(fecha);
        // The first number counts the products and the second those whose figures agree, so 13|13
        // means that none differs; a NULL on either side does not count as equal and lowers the
        // second number. Ten of the 13 are products 102 to 111 of this script, and product 0 is
        // left out. A single arg call replaces every %1 in the text, so both queries get the same
        // date.
        EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*), SUM(IIF(T.PR_EXISTENCIAS = (SELECT EXISTENCIAS FROM "
                                       "EXISTENCIAS_ACUMULADAS(T.PR_CODIGO, T.PR_SUBCODIGO, '%1', '%1', 0)) AND "
                                       "T.SP_EXISTENCIAS = T.PR_EXISTENCIAS, 1, 0)) FROM CONSULTA_TOPES('%1') T")
                            .arg(QLatin1String(fecha))),
                  QStringList{QStringLiteral("13|13")});
    }
    // By name; without a date every product has none.
    EXPECT_EQ(Filas(QStringLiteral("SELECT FIRST 3 PR_NOMBRE, PR_EXISTENCIAS FROM CONSULTA_TOPES('2024-03-31')")),
              (QStringList{QStringLiteral("ARROZ|18"), QStringLiteral("AVENA|2"), QStringLiteral("AZUCAR|-3")}));
    // ABS keeps a negative stock from cancelling a positive one: without it, -3 and 3 would also
    // add up to 0.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*), SUM(ABS(PR_EXISTENCIAS)) FROM CONSULTA_TOPES(NULL)")),
              QStringList{QStringLiteral("13|0")});
}

struct CasoPrecio {
    int codigo;
    // The second price is the stored one with its taxes; the first is what remains once the
    // included taxes are taken out.
    const char* fila;  // PR_PRECIO_UNITARIO|PR_PRECIO_UNITARIO_IMP|PR_EXISTENCIAS|PR_COSTO_TOTAL
};

class PrecioSinImpuestos : public InventarioCon<CasoPrecio> {};

TEST_P(PrecioSinImpuestos, SegunImpuestosIncluidos) {
    const CasoPrecio& c = GetParam();
    EXPECT_EQ(Filas(QStringLiteral("SELECT PR_PRECIO_UNITARIO, PR_PRECIO_UNITARIO_IMP, PR_EXISTENCIAS, PR_COSTO_TOTAL "
                                   "FROM CONSULTA_TOPES_RESUMEN('2024-03-31') WHERE PR_CODIGO = %1")
                        .arg(c.codigo)),
              QStringList{QString::fromLatin1(c.fila)});
}

// Two percentages are added before dividing: 1,240 / (1 + 0.19 + 0.05) = 1,000, whereas dividing
// by 1.19 and then by 1.05 would give about 992. A fixed tax is subtracted before the VAT is taken
// out: (1,240 - 50) / 1.19 = 1,000. Products 105 and 106 have a VAT rate of 19 but IVA_INCLUIDO
// 'N', so only the consumption tax comes out: 1,080 / 1.08 and 1,050 - 50.
INSTANTIATE_TEST_SUITE_P(Casos, PrecioSinImpuestos,
                         ::testing::Values(
                             // 1,190 with 19 % VAT included and no consumption tax.
                             CasoPrecio{100, "1000|1190|18|2070"},
                             // Consumption included: 5 % with VAT, 50 fixed with VAT, 8 % without, 50 without.
                             CasoPrecio{103, "1000|1240|0|0"}, CasoPrecio{104, "1000|1240|0|0"},
                             CasoPrecio{105, "1000|1080|0|0"}, CasoPrecio{106, "1000|1050|0|0"},
                             // VAT not included: the price as stored.
                             CasoPrecio{107, "1000|1000|0|0"}),
                         [](const auto& i) { return "producto_" + std::to_string(i.param.codigo); });

TEST_F(Inventario, ResumenDelAlmacen) {
    // Value on 29 Feb 1,600; March: purchases 600 + 150 + 600 + 20, cost of
    // exits 220, count +100 in and -50 out. The value is the same counted from
    // the initial period (1 Jan 2023) or, without one, from the first entry.
    for (const char* cambio : {"", "UPDATE PARAMETROS_GENERALES SET PERIODO_INICIAL = NULL;"}) {
        // The UPDATE leaves PERIODO_INICIAL empty for whatever follows, so the pass that relies on
        // the stored period has to come first.
        Ejecutar(QString::fromLatin1(cambio));
        // The row must close: 1,600 + 1,370 - 220 + 0 + 50 = 2,800. The exit of 3 AZUCAR adds
        // nothing to the cost of exits, since that product has no entry to take a cost from.
        // SELECT * makes the test depend on the order of the procedure's columns as well.
        EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM CONSULTA_INVENTARIO_RESUMEN(1, '2024-03-01', '2024-03-31')")),
                  QStringList{QStringLiteral("1600|1370|220|0|50|2800")})
            << cambio;
    }
}

TEST_F(Inventario, TotalesContraLimites) {
    // The figures can be traced by product: 550 is MAIZ, 55 at 10, over its maximum; 20 is AVENA,
    // 2 at 10, under its minimum; 3,680 is the 32 units ARROZ lacks to reach 50, at 115. The stock
    // at cost is 2,070 + 250 + 550 + 20 = 2,890, which is 90 above the 2,800 of ResumenDelAlmacen,
    // the amount of the ARROZ adjustment. With taxes it sells for 18 x 1,190 + 5 x 100 = 21,920.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM TOTALES_INVENTARIO_A_LA_FECHA('2024-03-31')")),
              QStringList{QStringLiteral("550|20|3680|2890|21920")});
    // Here 820 is 550 + 250 + 20, so FRIJOL and AVENA, which have no maximum set, are added to
    // MAIZ. The 30 is what AVENA lacks to reach its minimum, 3 at 10. Sales value uses prices
    // without taxes, 18 x 1,000 + 5 x 100 = 18,500, and less the cost of 2,890 it leaves 15,610.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM VALORES_TOPES_INVENTARIO('2024-03-31')")),
              QStringList{QStringLiteral("820|20|30|18500|2890|15610")});
}

// The last column is the stock plus what is still to be delivered: 18 + 2 = 20 for ARROZ. Its 6
// bought are 2 in F2 and 4 in F3, and its 4 delivered are 2 + 1 + 1, where the last one is a line
// of F3 with quantity 0 that only records a delivery. For AZUCAR the -3 counts as 0; added as it
// is, it would give 2 instead of 5.
TEST_F(Inventario, ExistenciaMasComprometido) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, EXISTENCIAS, CANTIDAD_COMPRADA, CANTIDAD_ENTREGADA, "
                                   "SALDO_X_ENTREGAR, EXITENCIA_MAS_COMPROMETIDO "
                                   "FROM EXISTENCIAS_CONTROL_ENTREGAS('2024-03-31', '2024-03-31') "
                                   "WHERE CODIGO IN (100, 108) ORDER BY CODIGO")),
              (QStringList{QStringLiteral("100|18|6|4|2|20"),
                           // A negative stock does not lower what is committed.
                           QStringLiteral("108|-3|6|1|5|5")}));
}

// The lines of one product in one invoice are joined: F3 has 4 bought on its first line and 1 + 1
// delivered over the two, which leaves 2. F2 is missing because its 2 units were all delivered.
TEST_F(Inventario, LineasPorEntregar) {
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT NUMERO_FACTURA, CODIGO_CONCEPTO, TEXTO, CANTIDAD, CANTIDAD_ENTREGADA, SALDO, "
                             "ID_CLIENTE, NOMBRE_CLIENTE FROM CONSULTA_CONTROLE ORDER BY NUMERO_FACTURA")),
        (QStringList{QStringLiteral("F1|108|AZUCAR|6|1|5|1001|MARIA LOPEZ"),
                     QStringLiteral("F3|100|ARROZ|4|2|2|1002|PEDRO")}));
}

// The printed CONSECUTIVO is numbered again from 1, while NUMERO_ITEM keeps the stored 10 to 70.
// The text is built from the parts of AJUSTE_COSTO: negative gives "Costo U." and positive "Costo
// T."; the tens give Precio (4) or Porcentaje (5); the units give Nuevo Valor (1), Incremento (2)
// or Decremento (3). So -43 is a unit cost lowered by a price. Neither 0 nor an absent value has a
// text, but T_AJUSTE_COSTO still tells them apart.
TEST_F(Inventario, ImpresionDeDocumento) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT CONSECUTIVO, NUMERO_ITEM, T_AJUSTE_COSTO, TIPO_AJUSTE_COSTO, TIPO_ARTICULO, "
                                   "PESABLE, SIGLA_UNIDAD, NOMBRE_CLASIFICACION "
                                   "FROM LLENA_IMP_INVENTARIO('AC  00000002', '2024-04-02', 1)")),
              (QStringList{QStringLiteral("1|10|-52|Costo U. X Porcentaje x Incremento|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("2|20|41|Costo T. X Precio x Nuevo Valor|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("3|30|-43|Costo U. X Precio x Decremento|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("4|40|53|Costo T. X Porcentaje x Decremento|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("5|50|42|Costo T. X Precio x Incremento|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("6|60|0|-|NORMAL|SI|UND|GRANOS"),
                           QStringLiteral("7|70|-|-|NORMAL|SI|UND|GRANOS")}));
}

// The cost is the average after the entry, not the purchase price: ARROZ was bought at 150 and
// shows 110, so 4 units cost 440. The sale price is the one without taxes, 1,000 and not 1,190.
// The supplier is not in the inventory rows; it is found through the CUADERNO_PROVEEDORES row
// whose DOCUMENTO_ORIGEN is this document.
TEST_F(Inventario, MovimientosDelDiaConProveedor) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CODIGO, CANTIDAD, COSTO_UNITARIO, COSTO_TOTAL, PRECIO_UNITARIO, "
                                   "PRECIO_TOTAL, PROVEEDOR, NOMBRE_PROV, CODIGO_DANE FROM INV_BRIVA('2024-03-05')")),
              (QStringList{QStringLiteral("EB  00000003|100|4|110|440|1000|4000|800100|DISTRIBUIDORA ANDINA|05001"),
                           QStringLiteral("EB  00000003|102|3|50|150|100|300|800100|DISTRIBUIDORA ANDINA|05001")}));
}

}  // namespace
