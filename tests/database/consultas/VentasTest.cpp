// Sales and payment queries over the sales of 10-13 June 2024: POS-1
// (counter, MARIA), DIS-1 (distributor, PEDRO), the return DEV-1 of POS-1,
// POS-3 (no customer, a product and a service), and T2-1 in store 2.
#include "tests/database/consultas/BaseConsultas.h"

namespace {

// The same sales are written twice, as invoices (MOVIMIENTOM, MOVIMIENTOD, MOVIMIENTO_MODPAGOS)
// and as summary lines (RESUMEND), and a change to one side usually needs the other. They differ
// in places: the return of JUGO on 13 June exists only in RESUMEND, and POS-0, of June 2023, only
// as an invoice header, which separates a query for one year from one for every year. The purchase
// of 2 May sets the unit costs behind all the cost figures: 115 for ARROZ, 40 for GASEOSA and 20
// for JUGO.
const consultas::Conjunto kVentas{"ventas", R"(
INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (2, 'TIENDA NORTE', '900123457');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (113, 1, 'JUGO', '502', 'N');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-05-02', 1, 1, 100, 1, 'E', 10, 115, 1150, 'EB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-05-02', 1, 2, 112, 1, 'E', 10, 40, 400, 'EB', 'GASEOSA');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-05-02', 1, 3, 113, 1, 'E', 5, 20, 100, 'EB', 'JUGO');
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (1, 'POS-1', '2024-06-10 09:15:00', 1, 1, 2, '1001', 2, 1, 1160, 1160, 1, 0);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (1, 'DIS-1', '2024-06-11 10:00:00', 1, 1, 2, '1002', 2, 2, 1400, 1400, 2, 0);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (1, 'DEV-1', '2024-06-12 11:00:00', 1, 1, 2, '1001', 2, 1, -1160, -1160, 0, 1);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (1, 'POS-3', '2024-06-12 12:00:00', 1, 1, 2, '', 2, 1, 600, 600, 2, 0);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (2, 'T2-1', '2024-06-20 12:00:00', 1, 1, 2, '', 2, 1, 100, 100, 1, 0);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, NUM_ITEMS_FAC, NUM_ITEMS_DEV)
  VALUES (1, 'POS-0', '2023-06-15 12:00:00', 1, 1, 2, '', 2, 1, 500, 500, 1, 0);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, VALOR_DESCUENTO, DTO_TRAN_ADICIONAL, DTO_TOTAL_TRAN,
  CLASIFICACION, TIPO_FACTURA) VALUES (1, 'POS-1', 1, 100, 1, 1, 'ARROZ', 1000, 1, 1000, 190, 970, 20, 5, 5, '501', 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'DIS-1', 1, 100, 1, 1, 'ARROZ', 700, 2, 1400, 0, 1400, '501', 2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, VALOR_DESCUENTO, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'DEV-1', 1, 100, 1, 1, 'ARROZ', 1000, -1, -1000, -190, -970, -30, '501', 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'POS-3', 1, 112, 1, 1, 'GASEOSA', 100, 3, 300, 0, 300, '502', 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, TIPO_FACTURA)
  VALUES (1, 'POS-3', 2, 1, 0, 2, 'DOMICILIO', 300, 1, 300, 0, 300, 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (2, 'T2-1', 1, 112, 1, 1, 'GASEOSA', 100, 1, 100, 0, 100, '502', 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-1', 1, 1, 1160, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'DIS-1', 2, 1, 1000, 2);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'DIS-1', 6, 2, 400, 2);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'DEV-1', 1, 1, -1160, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-3', 4, 1, 600, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (2, 'T2-1', 1, 1, 100, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC00000001', 1, 1, 500);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO)
  VALUES (1, '1001', '2024-06-15 09:00:00', '2024-06-15', 'RC00000001', 0, 500, 'Abono a cuenta');
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO)
  VALUES (1, '1001', '2024-06-10 09:16:00', '2024-06-10', 'POS-1', 0, 1160, 'Abono en factura de venta POS-1');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-06-10', 1, 2, 1, '1001', 2, 100, 1, 1, 'V', 1, 1000, 1000, 190, 0, 30, 970, 'SC  00000001');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-06-11', 1, 2, 1, '1002', 2, 100, 1, 1, 'V', 2, 700, 1400, 0, 0, 0, 1400, 'SC  00000002');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-06-12', 1, 2, 1, '1001', 2, 100, 1, 1, 'D', -1, 1000, -1000, -190, 0, -30, -970, 'EC  00000001');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-06-12', 1, 2, 1, '', 2, 112, 1, 1, 'V', 3, 100, 300, 0, 0, 0, 300, 'SC  00000003');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE)
  VALUES (1, '2024-06-12', 1, 2, 1, '', 2, 1, 0, 2, 'V', 1, 300, 300, 0, 0, 0, 300);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-06-13', 1, 2, 1, '1002', 2, 113, 1, 1, 'D', -1, 50, -50, 0, 0, 0, -50, 'EC  00000002');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (2, '2024-06-20', 1, 2, 1, '', 2, 112, 1, 1, 'V', 1, 100, 100, 0, 0, 0, 100, 'SC  00000009');
INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, TIEMPO_TRABAJO, TIEMPO_SUSPENSIONES, NUMSUSPENSIONES)
  VALUES (1, '2024-06-10', 2, 1, 1, 600, 120, 3);
)"};

using Ventas = consultas::Sobre<kVentas>;

// Same data as Ventas, for suites that run one test body over a list of cases and read the current
// one with GetParam.
template <typename Caso>
using VentasCon = consultas::SobreCon<kVentas, Caso>;

// The payment rows of an invoice become columns of one line: DIS-1 was paid in two parts, 1,000 by
// debit card and 400 on credit, and must not appear twice. A return shows its payment as negative
// cash. POS-3 was made at noon on 12 June, so the last date has to count as a whole day.
TEST_F(Ventas, FacturasConSusPagos) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT SNUMERO_FACTURA, SALMACEN, STOTALPAGO, EFECTIVO, TDEBITO, TCREDITO, CHEQUE, "
                                   "BONOS, CREDITO, VALES FROM CON_RESUMEN_FACTURAS('2024-06-10', '2024-06-12', 1)")),
              (QStringList{QStringLiteral("POS-1|TIENDA CENTRO|1160|1160|0|0|0|0|0|0"),
                           QStringLiteral("DIS-1|TIENDA CENTRO|1400|0|1000|0|0|0|400|0"),
                           QStringLiteral("DEV-1|TIENDA CENTRO|-1160|-1160|0|0|0|0|0|0"),
                           QStringLiteral("POS-3|TIENDA CENTRO|600|0|0|0|600|0|0|0")}));
}

// Cash is 1,160 from POS-1, less 1,160 from DEV-1, plus the 500 of RC00000001. The percentages are
// taken over 500 + 1,000 + 600 + 400 = 2,500, so cash is 20 and debit 40. Methods without payments
// keep their row, with zeros.
TEST_F(Ventas, ResumenPorModalidadConAbonosDelCuaderno) {
    // The payment made inside the sale POS-1 ("Abono en factura de venta")
    // is not counted again; the notebook payment of 500 is.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODMODALIDAD, MODALIDAD, VALORNETO, PORCENTAJE, VALORVENTA, COSTO "
                                   "FROM CONSULTARESUMEN(1, '2024-06-01', '2024-06-30')")),
              (QStringList{QStringLiteral("1|Efectivo|500|20|0|0"), QStringLiteral("2|Tarjeta Débito|1000|40|0|0"),
                           QStringLiteral("3|Tarjeta Crédito|0|0|0|0"), QStringLiteral("4|Cheque|600|24|0|0"),
                           QStringLiteral("5|Bonos|0|0|0|0"), QStringLiteral("6|Credito|400|16|0|0")}));
}

using consultas::CasoFilas;

// The cases query different procedures, so each one carries its whole SQL text and the rows it
// expects, and the test body only compares them.
class Modalidades : public VentasCon<CasoFilas> {};

TEST_P(Modalidades, PorPeriodo) { EXPECT_EQ(Filas(QString::fromLatin1(GetParam().sql)), GetParam().filas); }

// Cash is 0 in store 1 because the sale and its return cancel out; the 500 paid to the notebook,
// which CONSULTARESUMEN does count, is not part of these figures. The total is then 2,000, and
// 1,000, 600 and 400 are 50, 30 and 20 % of it. In MODALIDAD_PAGO_FECHA, store -1 asks for all the
// stores, one row each, and a period without sales gives no rows, unlike the single row of
// MODALIDAD_PAGO_ENTRE_FECHAS.
INSTANTIATE_TEST_SUITE_P(
    Casos, Modalidades,
    ::testing::Values(
        CasoFilas{"SELECT COD_ALMACEN, SALMACEN, EFECTIVO, TDEBITO, TCREDITO, CHEQUE, BONOS, CREDITO, TOTAL, "
                  "POR_EFECTIVO, POR_TDEBITO, POR_CHEQUE, POR_CREDITO, SFECHA_INICIAL, SFECHA_FINAL "
                  "FROM MODALIDAD_PAGO_ENTRE_FECHAS('2024-06-01', '2024-06-30', 1)",
                  {QStringLiteral("1|TIENDA CENTRO|0|1000|0|600|0|400|2000|0|50|30|20|2024-06-01|2024-06-30")}},
        // No sale in the period: one row with only the two dates.
        CasoFilas{"SELECT COD_ALMACEN, SALMACEN, EFECTIVO, TOTAL, SFECHA_INICIAL, SFECHA_FINAL "
                  "FROM MODALIDAD_PAGO_ENTRE_FECHAS('2024-07-01', '2024-07-31', 1)",
                  {QStringLiteral("-|-|-|-|2024-07-01|2024-07-31")}},
        CasoFilas{"SELECT COD_ALMACEN, SALMACEN, EFECTIVO, TDEBITO, CHEQUE, CREDITO, TOTAL, POR_TDEBITO "
                  "FROM MODALIDAD_PAGO_FECHA('2024-06-01', '2024-06-30', -1)",
                  {QStringLiteral("1|TIENDA CENTRO|0|1000|600|400|2000|50"),
                   QStringLiteral("2|TIENDA NORTE|100|0|0|0|100|0")}},
        CasoFilas{"SELECT COD_ALMACEN, TOTAL FROM MODALIDAD_PAGO_FECHA('2024-06-01', '2024-06-30', 2)",
                  {QStringLiteral("2|100")}},
        CasoFilas{"SELECT COD_ALMACEN FROM MODALIDAD_PAGO_FECHA('2024-07-01', '2024-07-31', -1)", {}}),
    [](const auto& i) { return prueba::NombreDeConsulta(i.param.sql); });

// There is one row for each detail line, so POS-3 gives two. The number gets "FM " on the sales of
// invoice type 1 and "FD " on the one of type 2, while the return keeps its number bare although
// its type is 1. The discount of POS-1 adds three columns, 20 + 5 + 5 = 30, and its net is base
// plus VAT, 970 + 190 = 1,160. The cost is the unit cost times the quantity, so the return gives
// -115.
TEST_F(Ventas, MovimientoParaInterfaz) {
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT NUMERO_FACTURA, CODIGO_CONCEPTO, VALOR_DESCUENTO, NETO, ID_CLIENTE, "
                             "NOMBRE_CLIENTE, CIUDAD_CLI, ID_VENDEDOR, NOMBRE_VENDEDOR, COSTO_UNITARIO, COSTO_TOTAL "
                             "FROM MOVIMIENTO_VENTAS('2024-06-10', '2024-06-12')")),
        (QStringList{QStringLiteral("FM POS-1|100|30|1160|1001|MARIA LOPEZ|05001000|2|ANA PÉREZ|115|115"),
                     QStringLiteral("FD DIS-1|100|0|1400|1002|PEDRO|-|2|ANA PÉREZ|115|230"),
                     QStringLiteral("DEV-1|100|-30|-1160|1001|MARIA LOPEZ|05001000|2|ANA PÉREZ|115|-115"),
                     QStringLiteral("FM POS-3|112|0|300||-|-|2|ANA PÉREZ|40|120"),
                     // A service has no stock cost.
                     QStringLiteral("FM POS-3|1|0|300||-|-|2|ANA PÉREZ|0|0")}));
}

TEST_F(Ventas, VentaSinMovimientoDeInventarioCuentaEnSuClasificacion) {
    // Regression: a sale line without stock movement (a kit, which moves
    // its components instead) vanished from the totals of its classification.
    Ejecutar(QStringLiteral(
        "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE) "
        "VALUES (1, '2024-06-14', 1, 2, 1, '', 2, 114, 1, 1, 'V', 1, 500, 500, 0, 0, 0, 500);"));
    // The sales of ARROZ leave 1,400 and 2 units in 501, and the added line brings them to 1,900
    // and 3. The cost stays at 2 x 115 = 230, because product 114 has no stock movement to take a
    // cost from.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, BRUTO, CANTIDAD, COSTO FROM VENTAS_POR_CLASIF('1', '2024-06-01', "
                                   "'2024-06-30') WHERE CODIGO = '501'")),
              QStringList{QStringLiteral("501|1900|3|230")});
}

TEST_F(Ventas, NumeroDeFacturaLargoConPrefijo) {
    // Regression: "FM " before a 40-character number overflowed the column.
    const QString numero(40, u'7');
    // MOVIMIENTO_VENTAS returns detail lines with data of their invoice, so the sale needs both
    // rows. The number links them, and the single arg call writes the same one in both places.
    Ejecutar(
        QStringLiteral(
            "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TIPO_FACTURA) "
            "VALUES (1, '%1', '2024-06-25', 1, 1, 2, '', 1);"
            "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
            "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL) VALUES (1, '%1', 1, 1, 0, 2, 'DOMICILIO', 1, 10);")
            .arg(numero));
    // The three characters of the prefix and the 40 of the number make 43, and all of them must
    // come back: a number cut short would fail here as well as an error.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTO_VENTAS('2024-06-25', '2024-06-25')")),
              QStringList{QStringLiteral("FM ") + numero});
}

// One statistic of NUMERO_TRANSACCIONES_MES, chosen by its number, for June of one year or of all
// years.
struct CasoMes {
    int criterio;
    // Text and not a number because it goes into the SQL without quotes: "NULL" then arrives as a
    // real NULL and "2024" as a number.
    const char* ano;  // "NULL": every year
    double valor;
};

class TransaccionesDelMes : public VentasCon<CasoMes> {};

TEST_P(TransaccionesDelMes, Junio) {
    const CasoMes& c = GetParam();
    // The month is fixed at 6 in the text. The comparison allows for the rounding of floating
    // point, which the average of 1.2 needs.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("SELECT VALOR FROM NUMERO_TRANSACCIONES_MES(%1, 6, %2)")
                                .arg(c.criterio)
                                .arg(QLatin1String(c.ano))),
                     c.valor);
}

// No store is given, so T2-1 of store 2 counts too. Criterion 1 counts the five sales of June
// 2024, the return included, and six with POS-0. Criterion 4 is the items sold per sale, (1 + 2 +
// 0 + 2 + 1) / 5 = 1.2. Criterion 7 adds the net totals, 1,160 + 1,400 - 1,160 + 600 + 100 =
// 2,100, and 2,600 with the 500 of 2023. Criteria 8 and 9 turn the stored 600 and 120 into
// minutes, 10 and 2.
INSTANTIATE_TEST_SUITE_P(Casos, TransaccionesDelMes,
                         ::testing::Values(CasoMes{1, "2024", 5}, CasoMes{1, "NULL", 6}, CasoMes{2, "2024", 2},
                                           CasoMes{3, "2024", 2}, CasoMes{4, "2024", 1.2}, CasoMes{5, "2024", 1},
                                           CasoMes{6, "2024", 0}, CasoMes{7, "2024", 2100}, CasoMes{7, "NULL", 2600},
                                           CasoMes{8, "2024", 10}, CasoMes{9, "2024", 2}, CasoMes{10, "2024", 3},
                                           CasoMes{11, "2024", 0}),
                         [](const auto& i) {
                             // The year is part of the name because criteria 1 and 7 appear twice,
                             // and GoogleTest refuses repeated names within a suite.
                             return "criterio_" + std::to_string(i.param.criterio) + "_" +
                                    prueba::NombreDeFila(i.param.ano);
                         });

TEST_F(Ventas, EstadisticasMensualesEnOrden) {
    // The list has no ORDER BY, so the order of the rows is checked as well: the number of
    // transactions comes last and the total of sales fourth. May has a purchase but no sales and
    // shows 0 on every line.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CRITERIO, MAYO, JUNIO, TOTAL FROM VENTAS_MENSUALES(2024)")),
              (QStringList{
                  QStringLiteral("Número de suspensiones|0|0|0"), QStringLiteral("Minutos de suspensión|0|0|0"),
                  QStringLiteral("Minutos de trabajo|0|0|0"), QStringLiteral("Total de ventas|0|2100|2100"),
                  QStringLiteral("Porcentaje de devolución|0|0|0"), QStringLiteral("Número de items devueltos|0|1|1"),
                  QStringLiteral("Promedio facturado de items|0|1.2|1.2"),
                  QStringLiteral("Número de cliente atendidos del mostrador|0|2|2"),
                  QStringLiteral("Número de cliente atendidos del sistema|0|2|2"),
                  QStringLiteral("Número de transacciones|0|5|5")}));
    // The average is taken over the twelve months and not only over those with sales: 2,100 / 12 =
    // 175.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("SELECT PROMEDIO FROM VENTAS_MENSUALES(2024) "
                                           "WHERE CRITERIO = 'Total de ventas'")),
                     175);
}

// A list of stores and every row that VENTAS_POR_CLASIF must return for it, parent classifications
// and those without sales included.
struct CasoClasificacion {
    const char* almacenes;
    // Three columns come from the others: MARGENBRUTO is sales less cost, RENTABILIDAD is that
    // margin as a percentage of the sales, and INCREMENTO as a percentage of the cost. For 501
    // they are 1,400 - 230 = 1,170, then 1,170 / 1,400 = 83.5714 % and 1,170 / 230 = 508.6957 %.
    QStringList filas;  // CODIGO|BRUTO|DESCUENTO|BASE|IVA|NETO|CANTIDAD|COSTO|MARGENBRUTO|RENTABILIDAD|INCREMENTO
};

class VentasPorClasificacion : public VentasCon<CasoClasificacion> {};

TEST_P(VentasPorClasificacion, ConSusSubclasificaciones) {
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, BRUTO, DESCUENTO, BASE, IVA, NETO, CANTIDAD, COSTO, MARGENBRUTO, "
                                   "RENTABILIDAD, INCREMENTO FROM VENTAS_POR_CLASIF('%1', '2024-06-01', '2024-06-30')")
                        .arg(QLatin1String(GetParam().almacenes))),
              GetParam().filas);
}

// Classification 5 adds up 501 and 502: 1,400 + 250 = 1,650, with a cost of 230 + 100 = 330. In
// 502 the GASEOSA gives 300 and the returned JUGO takes 50 off, and its cost is 120 - 20. The
// DOMICILIO of 300 is a service and enters no classification. Rows without sales show 0 in the two
// percentages, where the divisor would be 0. The second case has spaces around its numbers and
// must still read both stores.
INSTANTIATE_TEST_SUITE_P(Casos, VentasPorClasificacion,
                         ::testing::Values(
                             // The returns of ARROZ and JUGO lower the cost; ASEO has no sales.
                             CasoClasificacion{"1",
                                               {QStringLiteral("5|1650|0|1650|0|1650|4|330|1320|80|400"),
                                                QStringLiteral("501|1400|0|1400|0|1400|2|230|1170|83.5714|508.6957"),
                                                QStringLiteral("502|250|0|250|0|250|2|100|150|60|150"),
                                                QStringLiteral("6|0|0|0|0|0|0|0|0|0|0")}},
                             CasoClasificacion{" 1 , 2 ",
                                               {QStringLiteral("5|1750|0|1750|0|1750|5|370|1380|78.8571|372.973"),
                                                QStringLiteral("501|1400|0|1400|0|1400|2|230|1170|83.5714|508.6957"),
                                                QStringLiteral("502|350|0|350|0|350|3|140|210|60|150"),
                                                QStringLiteral("6|0|0|0|0|0|0|0|0|0|0")}},
                             CasoClasificacion{"2",
                                               {QStringLiteral("5|100|0|100|0|100|1|40|60|60|150"),
                                                QStringLiteral("501|0|0|0|0|0|0|0|0|0|0"),
                                                QStringLiteral("502|100|0|100|0|100|1|40|60|60|150"),
                                                QStringLiteral("6|0|0|0|0|0|0|0|0|0|0")}}),
                         [](const auto& i) { return "almacenes_" + prueba::NombreDeFila(i.param.almacenes); });

// The query works per product, so leaving JUGO out also removes its -50: these rows add up to
// 1,700, while classification 5 gives 1,650 for the same store and dates. The discount, VAT and
// quantity of the returned ARROZ cancel its first sale, which leaves the 2 units of DIS-1.
TEST_F(Ventas, VentasPorArticulo) {
    // JUGO was only returned: its gross sales are not above 0.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, NOMBRE, CLASIFICACION, BRUTO, CANTIDAD, COSTO, MARGENBRUTO, "
                                   "RENTABILIDAD FROM VENTAS_POR_CLASIF_ART('1', '2024-06-01', '2024-06-30') "
                                   "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("100|ARROZ|501|1400|2|230|1170|83.5714"),
                           QStringLiteral("112|GASEOSA|502|300|3|120|180|60")}));
}

struct CasoLista {
    // Used as it is for the test name, so it takes only letters, digits and underscores and must
    // not repeat.
    const char* nombre;
    const char* lista;
    // True when the procedure must accept the list and run; the rows it returns are not looked at
    // here.
    bool valida;
};

class ListaDeAlmacenes : public VentasCon<CasoLista> {};

TEST_P(ListaDeAlmacenes, SoloDigitosYComas) {
    // A quote inside the list is doubled so that it reaches the procedure as part of the value.
    // Left single, it would end the SQL text early, and the error would come from the syntax of
    // the query and not from the check of the list.
    const QString error = Error(QStringLiteral("SELECT * FROM VENTAS_POR_CLASIF_ART('%1', '2024-06-01', '2024-06-30')")
                                    .arg(QString::fromLatin1(GetParam().lista).replace(u'\'', QStringLiteral("''"))));
    // A refused list must fail with the message of the check itself: any other database error
    // would also give a text, so its mere presence proves nothing. An accepted list must leave the
    // error empty.
    if (GetParam().valida)
        EXPECT_EQ(error, QString());
    else
        EXPECT_TRUE(error.contains(QStringLiteral("La lista de almacenes"))) << error.toStdString();
}

// An empty list and an empty place between commas are accepted, so neither may end in an error.
// Digits alone are not enough: the number of ten digits is refused as well, and a change to the
// check has to keep that limit on length.
INSTANTIATE_TEST_SUITE_P(Casos, ListaDeAlmacenes,
                         ::testing::Values(CasoLista{"uno", "1", true}, CasoLista{"dos", "1,2", true},
                                           CasoLista{"vacia", "", true}, CasoLista{"coma_doble", "1,,2", true},
                                           CasoLista{"comilla", "1'", false},
                                           CasoLista{"condicion_inyectada", "1) OR (1=1", false},
                                           CasoLista{"punto_y_coma", "1;2", false},
                                           CasoLista{"codigo_de_diez_cifras", "1234567890", false}),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
