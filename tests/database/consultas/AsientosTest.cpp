// Accounting entries of August 2024: POS-10 (MARIA, with a donation of 10),
// POS-11 (MARIA, a discount, ICA withheld and CREE 0.4 %), POS-12 (PEDRO on
// credit: a negative discount, a service and interest), the return DEV-10
// (PEDRO), an instalment receipt, a notebook payment, a layaway payment and
// the inventory documents of the month.
#include "tests/database/consultas/BaseConsultas.h"

namespace {

// The amounts tie together and the expected rows below are worked out from them, so change them as
// a set. POS-11 sells 2,000 less 100 plus 361 of tax, 2,261, and is paid with 2,000 + 247.2, the
// missing 13.8 being the ICA withheld. POS-12 is 300 + 50 + 100 + 19 = 469. POS-10 is 1,190 plus
// the donation of 10, paid with 1,200. RC-1 pays 200 + 10 + 5 = 215. The raw string ends at the
// first closing parenthesis followed by a double quote, so the SQL must not contain that pair.
const consultas::Conjunto kAsientos{"asientos", R"(
INSERT INTO CUENTA_DOCUMENTO VALUES ('501', 'EB', '14350501', '22050501', 'N14350501', 'N22050501');
INSERT INTO CUENTA_DOCUMENTO VALUES ('501', 'SC', '61350501', '14350501', 'N61350501', 'N14350501');
INSERT INTO CUENTA_DOCUMENTO VALUES ('501', 'IF', '52950501', '14350501', 'N52950501', 'N14350501');
INSERT INTO CUENTA_DOCUMENTO VALUES ('502', 'SC', '61350502', '14350502', 'N61350502', 'N14350502');
INSERT INTO CUENTA_DOCUMENTO VALUES ('502', 'EC', '14350502', '61350502', 'N14350502', 'N61350502');
INSERT INTO CUENTA_DOCUMENTO VALUES ('502', 'ST', '14350599', '14350502', 'N14350599', 'N14350502');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-07-01', 1, 1, 100, 1, 'E', 10, 100, 1000, 'EB', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-07-01', 1, 2, 112, 1, 'E', 10, 200, 2000, 'EB', 'GASEOSA');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000001', '2024-07-01', 1, 3, 114, 1, 'E', 10, 500, 5000, 'EB', 'LENTEJA');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('EB  00000010', '2024-08-01', 1, 1, 100, 1, 'E', 5, 100, 500, 'EB', 'ARROZ');
INSERT INTO DOCUMENTO_PROVEEDOR (DOP_DOCUMENTO, DOP_FECHA, DOP_PROVEEDOR) VALUES ('EB  00000010', '2024-08-01', '800100');
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, FUNDACION, TOTAL_DONACION)
  VALUES (1, 'POS-10', '2024-08-01 09:00:00', 1, 1, 2, '1001', 2, 1, 1190, 1200, 1, 10);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, PORC_AUTORETECREE, TOTAL_AUTORETECREE)
  VALUES (1, 'POS-11', '2024-08-02 09:00:00', 1, 1, 2, '1001', 2, 1, 2261, 2261, 0.4, 8);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO) VALUES (1, 'POS-12', '2024-08-02 12:00:00', 1, 1, 2, '1002', 2, 2, 469, 469);
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
  TOTAL_NETO, TOTAL_PAGO, PORC_AUTORETECREE, TOTAL_AUTORETECREE)
  VALUES (1, 'DEV-10', '2024-08-03 09:00:00', 1, 1, 2, '1002', 2, 1, -300, -300, 0.4, -1.2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'POS-10', 1, 100, 1, 1, 'ARROZ', 1, 1000, 190, 1000, '501', 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  CANTIDAD, VALOR_TOTAL, VALOR_DESCUENTO, VALOR_IVA, VALOR_BASE, VALOR_RETEICA, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'POS-11', 1, 114, 1, 1, 'LENTEJA', 2, 2000, 100, 361, 1900, 13.8, '501', 1);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  CANTIDAD, VALOR_TOTAL, VALOR_DESCUENTO, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'POS-12', 1, 112, 1, 1, 'GASEOSA', 1, 300, -50, 0, 350, '502', 2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, TIPO_FACTURA)
  VALUES (1, 'POS-12', 2, 1, 0, 2, 'DOMICILIO', 1, 100, 19, 100, 2);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO,
  CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
  VALUES (1, 'DEV-10', 1, 112, 1, 1, 'GASEOSA', -1, -300, 0, -300, '502', 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-10', 1, 1, 1200, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-11', 1, 1, 2000, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-11', 2, 2, 247.2, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'POS-12', 6, 1, 469, 2);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) VALUES (1, 'DEV-10', 1, 1, -300, 1);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'RC-1', 1, 1, 215);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'CC-1', 1, 1, 100);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-08-01', 1, 2, 1, '1001', 2, 100, 1, 1, 'V', 1, 1000, 1000, 190, 0, 0, 1000, 'SC  00000001');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-08-02', 1, 2, 1, '1001', 2, 114, 1, 1, 'V', 2, 1000, 2000, 361, 0, 100, 1900, 'SC  00000002');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-08-02', 1, 2, 1, '1002', 2, 112, 1, 1, 'V', 1, 300, 300, 0, 0, -50, 350, 'SC  00000002');
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE)
  VALUES (1, '2024-08-02', 1, 2, 1, '1002', 2, 1, 0, 2, 'V', 1, 100, 100, 19, 0, 0, 100);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
  CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, DOCUMENTO)
  VALUES (1, '2024-08-03', 1, 2, 1, '1002', 2, 112, 1, 1, 'D', -1, 300, -300, 0, 0, 0, -300, 'EC  00000001');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('IF  00000001', '2024-08-04', 1, 1, 100, 1, 'S', -1, 100, 100, 'IF', 'ARROZ');
INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
  PRECIO_UNITARIO, TIPO, NOMBRE) VALUES ('ST  00000001', '2024-08-05', 1, 1, 112, 1, 'S', 2, 0, 'ST', 'GASEOSA');
INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_FECHA_FACTURA, CAM_IDENTIDAD, CAM_VR_TOTAL_INT, CAM_ALMACEN)
  VALUES (2, 'POS-12', '2024-08-02', '1002', 30, 1);
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_CONDONAR_INTCTE, CAP_CONDONAR_INTMORA, CAP_ALMACEN)
  VALUES ('RC-1', '2024-08-05 10:00:00', 2, 'POS-12', '1002', 1, 200, 10, 5, 0, 0, 1);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO)
  VALUES (1, '1001', '2024-08-06 10:00:00', '2024-08-06', 'CC-1', 0, 100, 'Abono');
INSERT INTO SEPARACIONM (SEM_ALMACEN, SEM_NUMERO_SEPARACION, SEM_FECHA, SEM_CLIENTE) VALUES (1, 'SEP-1', '2024-08-07', '1001');
INSERT INTO SEPARACIONA (SEA_ALMACEN, SEA_NUMERO_RECIBO, SEA_FECHA_ABONO, SEA_CONSECUTIVO, SEA_NUMERO_SEPARACION,
  SEA_VALOR_ANTICIPO) VALUES (1, 'RS-1', '2024-08-07', 1, 'SEP-1', 50);
INSERT INTO SEPARACIONR (SER_NUMERO_RECIBO, SER_FECHA_ABONO, SER_VRP_EFECTIVO) VALUES ('RS-1', '2024-08-07', 50);
)"};

// The placeholder takes the by-customer switch: 1 gives one row per customer, 0 puts the sales
// under the occasional customer passed after it. The last argument is the entry's document number,
// which comes back at the end of each DETALLE.
const char* const kGeneraAsiento =
    "EXECUTE PROCEDURE GENERA_ASIENTO('2024-08-01', '2024-08-31', %1, '222222222222', 'CLIENTE OCASIONAL', "
    "'CG  00000001')";
// It has no placeholder, so it is run as it stands, without arg(). The whole inventory entry goes
// to the occasional NIT.
const char* const kGeneraAsientoInv =
    "EXECUTE PROCEDURE GENERA_ASIENTO_INV('2024-08-01', '2024-08-31', '222222222222', 'CLIENTE OCASIONAL', "
    "'CI  00000001')";
// Filas results are compared as ordered lists, so the sort has to settle the order of the rows.
// NIT is part of it because one account can have the same side for several customers.
const char* const kAsientoContable =
    "SELECT CUENTA, NATURALEZA, NIT, VALOR, BENEFICIARIO, DETALLE FROM ASIENTO_CONTABLE "
    "ORDER BY CUENTA, NATURALEZA, NIT";

// Tests blank accounts and insert documents without putting anything back, so each one relies on
// starting with kAsientos freshly loaded. A fixture that kept changes between tests would make the
// results depend on the run order.
class Asientos : public consultas::Sobre<kAsientos> {
protected:
    // The message an EXCSTANDAR carries, from the engine's error text.
    static QString MensajeExcepcion(const QString& error) {
        // The engine reports one item per line, each with a leading dash: the exception's name on
        // one line and its text on the next.
        const QStringList lineas = error.split(u'\n');
        // indexOf on a list compares whole lines, so a message that merely mentions the
        // exception's name is not taken for it.
        const int i = lineas.indexOf(QStringLiteral("-EXCSTANDAR"));
        // mid(1) drops only the leading dash. Trailing spaces stay, and some expected messages end
        // in one. Without the exception, or with nothing after its name, the whole error comes
        // back, so a failed comparison shows what the engine really said.
        return i >= 0 && i + 1 < lineas.size() ? lineas[i + 1].mid(1) : error;
    }
};

// Joins the loaded data set with a googletest parameter. Each parameterised suite derives its own
// class from it, because cases are instantiated by suite class name and not by parameter type.
template <typename Caso>
class AsientosCon : public Asientos, public ::testing::WithParamInterface<Caso> {};

// Amounts are grouped by account, side and customer. MARIA's cash is 1,200 from POS-10 plus 2,000
// from POS-11, 3,200, while PEDRO's refund of -300 becomes a credit of 300 instead of a negative
// debit. The receipts RC-1 and CC-1 also have cash payments in August but add nothing here, since
// this entry covers invoices only. The donation goes to the foundation's NIT, not to the buyer's.
TEST_F(Asientos, ResumenPorCliente) {
    Ejecutar(QString::fromLatin1(kGeneraAsiento).arg(1));
    // MARIA's two sales with the same sales account give one row of 3,000;
    // PEDRO's sale and return of GASEOSA cancel out; his negative discount
    // is a credit. PEDRO has no surnames (regression: his name came out
    // empty).
    EXPECT_EQ(Filas(QString::fromLatin1(kAsientoContable)),
              (QStringList{
                  QStringLiteral("11050501|C|1002|300|PEDRO|Venta Efectivo Nro documento CG  00000001"),
                  QStringLiteral("11050501|D|1001|3200|MARIA LOPEZ|Venta Efectivo Nro documento CG  00000001"),
                  QStringLiteral("11100501|D|1001|247.2|MARIA LOPEZ|Venta Tarjeta Débito Nro documento CG  00000001"),
                  QStringLiteral("13050505|D|1002|469|PEDRO|Venta Credito Nro documento CG  00000001"),
                  QStringLiteral("24080501|C|1001|190|MARIA LOPEZ|Iva Facturado. Nro documento CG  00000001"),
                  QStringLiteral("24080502|C|1002|19|PEDRO|Iva Facturado. Nro documento CG  00000001"),
                  QStringLiteral("24080503|C|1001|361|MARIA LOPEZ|Iva Facturado. Nro documento CG  00000001"),
                  QStringLiteral("28150501|C|800999|10|FUNDACION NIÑOS|Donacion voluntaria Nro documento CG  00000001"),
                  QStringLiteral("41350501|C|1001|3000|MARIA LOPEZ|Venta Según Nro documento CG  00000001"),
                  QStringLiteral("41550501|C|1002|100|PEDRO|Venta Según Nro documento CG  00000001"),
                  QStringLiteral("53053501|D|1001|100|MARIA LOPEZ|Descuento Facturado. Nro documento CG  00000001"),
                  QStringLiteral("53053599|C|1002|50|PEDRO|Descuento Facturado. Nro documento CG  00000001")}));
}

// With the switch at 0 the customers merge, so amounts that stood on opposite sides are netted:
// cash is 3,200 - 300 = 2,900 in a single debit row. The donation is the exception and keeps the
// foundation's own NIT.
TEST_F(Asientos, ResumenDelClienteOcasional) {
    Ejecutar(QString::fromLatin1(kGeneraAsiento).arg(0));
    // Account and side are enough to sort by here, because every pair appears once when there is a
    // single customer.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CUENTA, NATURALEZA, NIT, VALOR, BENEFICIARIO FROM ASIENTO_CONTABLE "
                                   "ORDER BY CUENTA, NATURALEZA")),
              (QStringList{QStringLiteral("11050501|D|222222222222|2900|CLIENTE OCASIONAL"),
                           QStringLiteral("11100501|D|222222222222|247.2|CLIENTE OCASIONAL"),
                           QStringLiteral("13050505|D|222222222222|469|CLIENTE OCASIONAL"),
                           QStringLiteral("24080501|C|222222222222|190|CLIENTE OCASIONAL"),
                           QStringLiteral("24080502|C|222222222222|19|CLIENTE OCASIONAL"),
                           QStringLiteral("24080503|C|222222222222|361|CLIENTE OCASIONAL"),
                           QStringLiteral("28150501|C|800999|10|FUNDACION NIÑOS"),
                           QStringLiteral("41350501|C|222222222222|3000|CLIENTE OCASIONAL"),
                           QStringLiteral("41550501|C|222222222222|100|CLIENTE OCASIONAL"),
                           QStringLiteral("53053501|D|222222222222|100|CLIENTE OCASIONAL"),
                           // The only discount of its account is negative: a credit, as per customer.
                           QStringLiteral("53053599|C|222222222222|50|CLIENTE OCASIONAL")}));
}

// A change that takes an account away, the run (CON_CLIENTE of the sales
// entry, -1 for the inventory entry; for the detailed entry 1 for NIIF) and
// the message it must give.
struct CasoFalta {
    // One or more SQL statements, each ended by a semicolon, run on top of the loaded data before
    // the procedure under test.
    const char* cambio;
    // In the summary suite a negative value picks the inventory procedure and 0 or 1 is passed on
    // as its argument. In the detailed suite any nonzero value picks the NIIF procedure.
    int modo;
    // Compared character by character, trailing space included, and read as UTF-8 because of the
    // accents. The summary suite looks for it in the raised error, the detailed suite in the last
    // row returned. It also names the case, so it can't be null.
    const char* mensaje;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoFalta. Without it a failure would print the raw bytes of the struct, that is, pointers.
void PrintTo(const CasoFalta& c, std::ostream* os) { *os << c.mensaje; }

// Kept apart from FaltaCuentaDetallado although both take a CasoFalta: the two suites expect
// different messages and a different way of failing, and a shared class would run every case
// through both tests.
class FaltaCuentaResumen : public AsientosCon<CasoFalta> {};

// Summary procedures report a missing account by raising an exception, and a failed call must
// leave ASIENTO_CONTABLE as it was. The test therefore puts a good entry there first, breaks one
// account, runs the call that must fail and compares the table with the earlier copy.
TEST_P(FaltaCuentaResumen, LevantaExcepcionSinPerderElAsientoAnterior) {
    const CasoFalta& c = GetParam();
    // This has to come before the change: the cases with modo -1 blank an account that this same
    // procedure needs, and it would fail here already. It also leaves rows in the table, without
    // which the last check would compare two empty lists.
    Ejecutar(QString::fromLatin1(kGeneraAsientoInv));
    const QStringList anterior = Filas(QString::fromLatin1(kAsientoContable));
    // fromUtf8 accepts the plain ASCII of the present changes and would also keep accented text
    // intact.
    Ejecutar(QString::fromUtf8(c.cambio));
    // Only the sales entry has a placeholder to fill, hence arg() on that branch alone.
    const QString sentencia =
        c.modo < 0 ? QString::fromLatin1(kGeneraAsientoInv) : QString::fromLatin1(kGeneraAsiento).arg(c.modo);
    // Error runs the statement and gives back the engine's text. If the call succeeded, the text
    // would lack the expected message and the comparison would fail.
    EXPECT_EQ(MensajeExcepcion(Error(sentencia)), QString::fromUtf8(c.mensaje));
    // Regression: the failed call undoes its own delete and inserts.
    EXPECT_EQ(Filas(QString::fromLatin1(kAsientoContable)), anterior);
}

// Both '' and NULL must count as a missing account, so the cases use the two. Each blanked account
// is one the August data needs: payment means 2 is used by POS-11 and the donation by POS-10.
// Consumption tax is 0 in all the loaded RESUMEND rows, so its case first sets 8, or the account
// would not be asked for. Messages for modo 1 and 0 may differ just by a final space. The name
// suffix marks any nonzero modo, which separates the two sales cases whose message is identical.
INSTANTIATE_TEST_SUITE_P(
    Casos, FaltaCuentaResumen,
    ::testing::Values(
        CasoFalta{"UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = '' WHERE MODALIDAD_PAGO = 2;", 1,
                  "Faltan cuentas de las formas de pago"},
        CasoFalta{"UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = NULL WHERE MODALIDAD_PAGO = 2;", 0,
                  "Falta cuentas de forma de pago "},
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_VENTA = '' WHERE CODIGO = '501';", 1, "Falta cuenta de ventas"},
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_VENTA = '' WHERE CODIGO = '501';", 0, "Falta cuenta de ventas"},
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_DESCUENTO = '' WHERE CODIGO = '501';", 1,
                  "Falta cuenta de descuentos "},
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_DESCUENTO = '' WHERE CODIGO = '501';", 0,
                  "Falta cuenta de descuentos"},
        CasoFalta{"UPDATE PRODUCTO SET CUENTA_IVA = '' WHERE CODIGO = 100;", 1, "Falta cuenta de iva "},
        CasoFalta{"UPDATE PRODUCTO SET CUENTA_IVA = '' WHERE CODIGO = 100;", 0, "Falta cuenta de iva"},
        CasoFalta{"UPDATE RESUMEND SET VR_CONSUMO = 8 WHERE CODIGO_CONCEPTO = 100;"
                  "UPDATE PRODUCTO SET CUENTA_CONSUMO = '' WHERE CODIGO = 100;",
                  1, "Falta cuenta de consumo"},
        CasoFalta{"UPDATE FUNDACION SET CUENTA_CONTABLE = '';", 0, "Falta cuenta de donacion voluntaria"},
        CasoFalta{"UPDATE CUENTA_DOCUMENTO SET DEBITO = '' WHERE CLASIFICACION = '501' AND TIPO = 'EB';", -1,
                  "Falta cuenta de débito de clasificación (501) y tipo de documento (EB)"},
        CasoFalta{"UPDATE CUENTA_DOCUMENTO SET CREDITO = NULL WHERE CLASIFICACION = '502' AND TIPO = 'ST';", -1,
                  "Falta cuenta de crédito de clasificación (502) y tipo de documento (ST)"}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.mensaje) + (i.param.modo ? "_NIIF" : ""); });

// Quantities are valued at cost, at the unit prices of the July receipt: 100, 200 and 500. Cost of
// sales in 61350501 is 1 x 100 + 2 x 500 = 1,100, and the credit of 1,200 in 14350501 adds the
// count exit of 100. The 600 in 14350502 is 200 sold plus 400 transferred: the ST line has price 0
// and no total, so its 2 units take the cost of 200. The return debits 14350502 with 200. Both
// sides add up to 2,500. The July receipt itself is outside the dates and is not posted.
TEST_F(Asientos, ResumenDeInventario) {
    Ejecutar(QString::fromLatin1(kGeneraAsientoInv));
    // The count exit (-100) and the transfer out (-400) still debit the
    // debit account and credit the credit account.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CUENTA, NATURALEZA, VALOR, NIT, DETALLE FROM ASIENTO_CONTABLE "
                             "ORDER BY CUENTA, NATURALEZA")),
        (QStringList{
            QStringLiteral("14350501|C|1200|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("14350501|D|500|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("14350502|C|600|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("14350502|D|200|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("14350599|D|400|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("22050501|C|500|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("52950501|D|100|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("61350501|D|1100|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("61350502|C|200|222222222222|Traslado de inventario según Nro documento CI  00000001"),
            QStringLiteral("61350502|D|200|222222222222|Traslado de inventario según Nro documento CI  00000001")}));
}

struct CasoDetalle {
    // Nonzero reads from the NIIF procedure, 0 from the plain one.
    int niif;
    // Goes unquoted into the query as its whole WHERE condition, so it may filter by columns that
    // are not selected, such as CLASE_CONTA or VEXCEPTION. It is read as Latin-1, so keep it
    // ASCII. It also names the case and must differ between cases with the same niif.
    const char* donde;
    // Listed in the order of the test's ORDER BY. Receipts and inventory rows end in '-' because
    // they carry no invoice type.
    QStringList filas;  // NUMERO_FACTURA|NATURALEZA|CUENTA|VALOR|NIT|DETALLE|CLASE_DOCU|TIPO_FACTURA
};

// Prints the filter, which tells the cases apart, instead of the bytes of the struct. It must stay
// in the namespace of CasoDetalle to be found.
void PrintTo(const CasoDetalle& c, std::ostream* os) { *os << c.donde; }

// Has its own parameter type because these cases compare complete rows, where the CasoFalta suites
// compare one message.
class Detallado : public AsientosCon<CasoDetalle> {};

// The detailed entry is a selectable procedure: its rows are read directly with SELECT and
// ASIENTO_CONTABLE plays no part. The third argument, 0, keeps the cost of sales documents in the
// result.
TEST_P(Detallado, Filas) {
    const CasoDetalle& c = GetParam();
    // Sorting by detail text puts a POS-11 discount before its tax and its tax before its
    // payments, whatever their accounts; side and account then settle equal texts, as in the two
    // sale lines of POS-12. arg() with two values replaces both placeholders in one pass, so a
    // percent sign inside the condition would not be taken for another placeholder.
    EXPECT_EQ(Filas(QStringLiteral(
                        "SELECT NUMERO_FACTURA, NATURALEZA, CUENTA, VALOR, NIT, DETALLE, CLASE_DOCU, "
                        "TIPO_FACTURA FROM %1('2024-08-01', '2024-08-31', 0, '222222222222', "
                        "'CLIENTE OCASIONAL', 'CC01') WHERE %2 ORDER BY NUMERO_FACTURA, DETALLE, NATURALEZA, CUENTA")
                        .arg(c.niif ? QStringLiteral("GENERA_ASIENTO_DETALLADO_NIIF")
                                    : QStringLiteral("GENERA_ASIENTO_DETALLADO"),
                             QString::fromLatin1(c.donde))),
              c.filas);
}

// Values are always positive and the sign decides the side: the -300 of DEV-10 gives a credit in
// cash and a debit in returns. Each invoice balances: POS-11 has 100 + 13.8 + 2,000 + 247.2 =
// 2,361 on both sides, and POS-12 has 30 + 469 = 499 against 50 + 30 + 19 + 300 + 100. Unlike the
// summary, the donation row carries the buyer's NIT and names the foundation in the text.
// CLASE_DOCU is 1 for sales, 2 for the return, 3 for receipts and 4 for inventory. The NIIF case
// expects the same POS-11 amounts on the accounts that start with N.
INSTANTIATE_TEST_SUITE_P(
    Casos, Detallado,
    ::testing::Values(
        CasoDetalle{0,
                    "NUMERO_FACTURA IN ('POS-11', 'DEV-10') AND DETALLE NOT STARTING WITH 'AUTO'",
                    {QStringLiteral("DEV-10|C|11050501|300|1002|VENTA Efectivo FACTURA No. DEV-10|2|1"),
                     // A return's sale line goes to the returns account, on the debit side.
                     QStringLiteral("DEV-10|D|41750502|300|1002|VENTA FACTURA No. DEV-10|2|1"),
                     QStringLiteral("POS-11|D|53053501|100|1001|DESCUENTO FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|C|24080503|361|1001|IVA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|13551801|13.8|1001|RETE ICA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|11050501|2000|1001|VENTA Efectivo FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|C|41350501|2000|1001|VENTA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|11100501|247.2|1001|VENTA Tarjeta Débito FACTURA No. POS-11|1|1")}},
        CasoDetalle{0,
                    "NUMERO_FACTURA IN ('POS-10', 'POS-12')",
                    {QStringLiteral("POS-10|C|28150501|10|1001|DONACION FACTURA No. POS-10 FUNDACION NIÑOS|1|1"),
                     QStringLiteral("POS-10|C|24080501|190|1001|IVA FACTURA No. POS-10|1|1"),
                     QStringLiteral("POS-10|D|11050501|1200|1001|VENTA Efectivo FACTURA No. POS-10|1|1"),
                     QStringLiteral("POS-10|C|41350501|1000|1001|VENTA FACTURA No. POS-10|1|1"),
                     // A negative discount is a credit; interest income is a credit and receivable a debit.
                     QStringLiteral("POS-12|C|53053599|50|1002|DESCUENTO FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|D|13050501|30|1002|INTERESES CARTERA FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|C|41500501|30|1002|INTERESES INGRESO FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|C|24080502|19|1002|IVA FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|D|13050505|469|1002|VENTA Credito FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|C|41350502|300|1002|VENTA FACTURA No. POS-12|1|2"),
                     QStringLiteral("POS-12|C|41550501|100|1002|VENTA FACTURA No. POS-12|1|2")}},
        // A negative CREE amount uses the two return accounts.
        CasoDetalle{0,
                    "DETALLE STARTING WITH 'AUTO'",
                    {QStringLiteral("DEV-10|C|13559502|1.2|900123456|AUTO RETE. CREE DOC. DEV-10 % 0.40|2|1"),
                     QStringLiteral("DEV-10|D|23657502|1.2|900123456|AUTO RETE. CREE DOC. DEV-10 % 0.40|2|1"),
                     QStringLiteral("POS-11|C|23657501|8|900123456|AUTO RETE. CREE DOC. POS-11 % 0.40|1|1"),
                     QStringLiteral("POS-11|D|13559501|8|900123456|AUTO RETE. CREE DOC. POS-11 % 0.40|1|1")}},
        CasoDetalle{0,
                    "CLASE_DOCU = 3",
                    {QStringLiteral("CC-1|C|13050505|100|1001|ABONO CUADERNO CLIENTES RECIBO No.CC-1|3|-"),
                     QStringLiteral("CC-1|D|11050501|100|1001|ABONO CUADERNO CLIENTES RECIBO No.CC-1|3|-"),
                     QStringLiteral("RC-1|D|11050501|215|1002|ABONO RECIBO No. RC-1|3|-"),
                     QStringLiteral("RC-1|C|13050505|200|1002|ABONO/PAGO CUOTA1 FACTURA No.POS-12|3|-"),
                     QStringLiteral("RC-1|C|13050501|10|1002|ABONO/PAGO INTERES CTE.CUOTA1 FACTURA No.POS-12|3|-"),
                     QStringLiteral("RC-1|C|42100501|5|1002|ABONO/PAGO INTERES MORA CUOTA1 FACTURA No.POS-12|3|-"),
                     QStringLiteral("RS-1|D|11050501|50|1001|ABONO EFECTIVO SEPARA. No. SEP-1|3|-"),
                     QStringLiteral("RS-1|C|28050501|50|1001|ABONO SEPARA. No. SEP-1|3|-")}},
        // The count exit debits the credit account and credits the debit account.
        CasoDetalle{
            0,
            "CLASE_DOCU = 4 AND NUMERO_FACTURA NOT STARTING WITH 'SC'",
            {QStringLiteral("EB  00000010|C|22050501|500|800100|CONTABLIZACION DOCUMENTO INVENTARIOEB  00000010|4|-"),
             QStringLiteral("EB  00000010|D|14350501|500|800100|CONTABLIZACION DOCUMENTO INVENTARIOEB  00000010|4|-"),
             QStringLiteral(
                 "EC  00000001|C|61350502|200|900123456|CONTABLIZACION DOCUMENTO INVENTARIOEC  00000001|4|-"),
             QStringLiteral(
                 "EC  00000001|D|14350502|200|900123456|CONTABLIZACION DOCUMENTO INVENTARIOEC  00000001|4|-"),
             QStringLiteral(
                 "IF  00000001|C|52950501|100|900123456|CONTABLIZACION DOCUMENTO INVENTARIOIF  00000001|4|-"),
             QStringLiteral(
                 "IF  00000001|D|14350501|100|900123456|CONTABLIZACION DOCUMENTO INVENTARIOIF  00000001|4|-"),
             QStringLiteral(
                 "ST  00000001|C|14350502|400|900123456|CONTABLIZACION DOCUMENTO INVENTARIOST  00000001|4|-"),
             QStringLiteral(
                 "ST  00000001|D|14350599|400|900123456|CONTABLIZACION DOCUMENTO INVENTARIOST  00000001|4|-")}},
        CasoDetalle{0,
                    "CLASE_DOCU = 4 AND NUMERO_FACTURA STARTING WITH 'SC' AND NATURALEZA = 'D'",
                    {QStringLiteral(
                         "SC  00000001|D|61350501|100|900123456|CONTABLIZACION DOCUMENTO INVENTARIOSC  00000001|4|-"),
                     QStringLiteral(
                         "SC  00000002|D|61350501|1000|900123456|CONTABLIZACION DOCUMENTO INVENTARIOSC  00000002|4|-"),
                     QStringLiteral(
                         "SC  00000002|D|61350502|200|900123456|CONTABLIZACION DOCUMENTO INVENTARIOSC  00000002|4|-")}},
        CasoDetalle{1,
                    "NUMERO_FACTURA = 'POS-11' AND CLASE_CONTA = 'N' AND VEXCEPTION = ''",
                    {QStringLiteral("POS-11|C|N23657501|8|900123456|AUTO RETE. CREE DOC. POS-11 % 0.40|1|1"),
                     QStringLiteral("POS-11|D|N13559501|8|900123456|AUTO RETE. CREE DOC. POS-11 % 0.40|1|1"),
                     QStringLiteral("POS-11|D|N53053501|100|1001|DESCUENTO FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|C|N24080503|361|1001|IVA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|N13551801|13.8|1001|RETE ICA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|N11050501|2000|1001|VENTA Efectivo FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|C|N41350501|2000|1001|VENTA FACTURA No. POS-11|1|1"),
                     QStringLiteral("POS-11|D|N11100501|247.2|1001|VENTA Tarjeta Débito FACTURA No. POS-11|1|1")}}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.donde) + (i.param.niif ? "_NIIF" : ""); });

// The third argument, 1, leaves out the cost of sales, both the SC documents and the EC of the
// return. The Detallado cases find those documents for the same dates with a 0, so the zero count
// here is due to the argument and not to a lack of data.
TEST_F(Asientos, DetalladoSinCostoDeVentas) {
    // COUNT(*) gives one row even when nothing matches, hence a list holding "0" and not an empty
    // list.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM GENERA_ASIENTO_DETALLADO('2024-08-01', '2024-08-31', 1, "
                                   "'222222222222', 'CLIENTE OCASIONAL', 'CC01') WHERE CLASE_DOCU = 4 "
                                   "AND (NUMERO_FACTURA STARTING WITH 'SC' OR NUMERO_FACTURA STARTING WITH 'EC')")),
              QStringList{QStringLiteral("0")});
}

// Adds debits as positive and credits as negative, which must cancel out to 0 over the sales,
// receipts and inventory documents. DEV-10 is class 2 and falls outside the filter; its rows are
// checked by the Detallado cases.
TEST_F(Asientos, DetalladoCuadra) {
    // The other columns check the run as a whole: the cost centre passed in comes back, all rows
    // belong to one CLASE_CONTA, and the highest VEXCEPTION is empty, so none of the selected rows
    // carries a message. The procedure's name is added to a failure because both share one
    // assertion.
    for (const char* procedimiento : {"GENERA_ASIENTO_DETALLADO", "GENERA_ASIENTO_DETALLADO_NIIF"})
        EXPECT_EQ(Filas(QStringLiteral("SELECT SUM(IIF(NATURALEZA = 'D', VALOR, -VALOR)), MIN(CENTRO_COSTO), "
                                       "COUNT(DISTINCT CLASE_CONTA), MAX(VEXCEPTION) FROM %1('2024-08-01', "
                                       "'2024-08-31', 0, '222222222222', 'CLIENTE OCASIONAL', 'CC01') "
                                       "WHERE NUMERO_FACTURA STARTING WITH 'POS' OR CLASE_DOCU > 2")
                            .arg(QLatin1String(procedimiento))),
                  QStringList{QStringLiteral("0|CC01|1|")})
            << procedimiento;
}

// The dates are narrowed to the day of the new lines, and CLASE_DOCU = 4 drops the notebook
// payment CC-1 of that same day. With quantity 0, the price of an AC line is the value to post: 65
// debits 14350501 and credits 61350501, while -40 gives 40 with the accounts swapped. The IF line
// must give no rows. The fixture has no AC accounts, so the test adds them. The query has no ORDER
// BY, so the expected list also fixes the order of output: line by line, debit first.
TEST_F(Asientos, DetalladoConoceAjustesYConteosSinDiferencia) {
    // Regression: a count line without difference (no class) was entered at
    // its unit cost as if it were a cost adjustment.
    Ejecutar(QStringLiteral(
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD, "
        "PRECIO_UNITARIO, TIPO, NOMBRE) VALUES ('IF  00000002', '2024-08-06', 1, 1, 100, 1, 0, 100, 'IF', 'ARROZ');"
        "INSERT INTO CUENTA_DOCUMENTO VALUES ('501', 'AC', '14350501', '61350501', 'N14350501', 'N61350501');"
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD, "
        "PRECIO_UNITARIO, TIPO, NOMBRE) VALUES ('AC  00000001', '2024-08-06', 1, 1, 100, 1, 0, 65, 'AC', 'ARROZ');"
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CANTIDAD, "
        "PRECIO_UNITARIO, TIPO, NOMBRE) VALUES ('AC  00000001', '2024-08-06', 1, 2, 100, 1, 0, -40, 'AC', 'ARROZ');"));
    // An adjustment that lowers the cost moves value the other way.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT NUMERO_FACTURA, NATURALEZA, CUENTA, VALOR FROM GENERA_ASIENTO_DETALLADO("
                             "'2024-08-06', '2024-08-06', 0, '222222222222', 'CLIENTE OCASIONAL', 'CC01') "
                             "WHERE CLASE_DOCU = 4")),
        (QStringList{QStringLiteral("AC  00000001|D|14350501|65"), QStringLiteral("AC  00000001|C|61350501|65"),
                     QStringLiteral("AC  00000001|D|61350501|40"), QStringLiteral("AC  00000001|C|14350501|40")}));
}

// Runs both kinds of entry, because their limits differ: the detailed one returns a 20-character
// account and cuts the text, while the summary refuses the account.
TEST_F(Asientos, IdentificacionesYCuentasLargas) {
    // Regression: a 20-character occasional NIT did not fit the 12-character
    // parameter, and a 40-character document number with a long payment
    // means overflowed the detail text and the 16-character account.
    Ejecutar(
        QStringLiteral("EXECUTE PROCEDURE GENERA_ASIENTO('2024-08-01', '2024-08-31', 0, '90000000000000000001', "
                       "'CLIENTE OCASIONAL', 'CG  00000001')"));
    // The donation row keeps the foundation's NIT, 800999, so it is set aside. DISTINCT then
    // leaves a single row if the long NIT reached all the others whole.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT NIT FROM ASIENTO_CONTABLE WHERE NIT <> '800999'")),
              QStringList{QStringLiteral("90000000000000000001")});
    // Forty nines, the longest document number this test covers; both inserts below use it.
    const QString numero(40, u'9');
    // No loaded invoice is paid with means 3, so changing its account touches only the new
    // invoice. That invoice has an empty customer, which makes its row fall back to the occasional
    // NIT, and no detail lines, so its payment is the one row to expect. arg() fills every
    // occurrence of the placeholder, so header and payment get the same number.
    Ejecutar(
        QStringLiteral(
            "UPDATE MODALIDAD_PAGO SET DESCRIPCION = 'TARJETA DE CREDITO DE LA RED INTERNACION' WHERE CODIGO = 3;"
            "UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = '11100502000000000001' WHERE MODALIDAD_PAGO = 3;"
            "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, TIPO_FACTURA, "
            "TOTAL_NETO) VALUES (1, '%1', '2024-08-09', 1, 1, 2, '', 1, 50);"
            "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA) "
            "VALUES (1, '%1', 3, 1, 50, 1);")
            .arg(numero));
    // The full text would be "VENTA " (6) + the 40-character description + " FACTURA No. " (13) +
    // the 40-digit number = 99 characters. The expected 80 shows that it is cut to fit instead of
    // failing, while the account and the NIT, 20 characters each, must come out whole.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CUENTA, NIT, CHAR_LENGTH(DETALLE), VALOR FROM GENERA_ASIENTO_DETALLADO("
                                   "'2024-08-09', '2024-08-09', 0, '90000000000000000001', 'CLIENTE OCASIONAL', "
                                   "'CC01')")),
              QStringList{QStringLiteral("11100502000000000001|90000000000000000001|80|50")});
    // The summary work table keeps 16 characters: the account is refused, not cut.
    EXPECT_EQ(MensajeExcepcion(Error(QString::fromLatin1(kGeneraAsiento).arg(1))),
              QStringLiteral("La cuenta 11100502000000000001 tiene más de 16 caracteres: el asiento contable no la "
                             "admite."));
}

// A separate class so that these messages, which belong to the detailed procedures, are run only
// against them.
class FaltaCuentaDetallado : public AsientosCon<CasoFalta> {};

// Unlike the summary, the detailed procedures raise nothing when an account is missing: they
// return the rows made so far, then one with the message in VEXCEPTION, and stop. A caller has to
// read to the last row to know whether the entry is complete.
TEST_P(FaltaCuentaDetallado, TerminaConLaFilaDelMensaje) {
    const CasoFalta& c = GetParam();
    Ejecutar(QString::fromUtf8(c.cambio));
    // No ORDER BY here: the position of the message row is what the test checks, and sorting would
    // hide it.
    const QStringList filas = Filas(
        QStringLiteral("SELECT VEXCEPTION FROM %1('2024-08-01', '2024-08-31', 0, '222222222222', 'CLIENTE OCASIONAL', "
                       "'CC01')")
            .arg(c.modo ? QStringLiteral("GENERA_ASIENTO_DETALLADO_NIIF")
                        : QStringLiteral("GENERA_ASIENTO_DETALLADO")));
    // An assertion that ends the test, because last() must not be called on an empty list.
    ASSERT_FALSE(filas.isEmpty());
    EXPECT_EQ(filas.last(), QString::fromUtf8(c.mensaje));
    // A null QString equals an empty one, so this counts the rows without a message. Together with
    // the check above it proves that the message appears once, at the end: with 10 rows, 9 must be
    // empty.
    EXPECT_EQ(filas.count(QString()), filas.size() - 1);
}

// Each change hits an account that some August document needs: returns and the CREE return account
// by DEV-10, the ICA and the tax of product 114 by POS-11, interest by POS-12, the donation by
// POS-10 and advances by the layaway receipt RS-1. Cases with modo 1 blank only the NIIF column
// and those with 0 only the plain one, so they also show that each procedure reads its own set of
// accounts. As in the summary cases, '' and NULL both count as missing, and the final space of the
// interest message matters.
INSTANTIATE_TEST_SUITE_P(
    Casos, FaltaCuentaDetallado,
    ::testing::Values(
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_DEVOLUCION = '' WHERE CODIGO = '502';", 0,
                  "FALTA CUENTA DEVOLUCION"},
        CasoFalta{"UPDATE CLASIFICACION SET CUENTA_DEVOLUCION_NIIF = NULL WHERE CODIGO = '502';", 1,
                  "FALTA CUENTA NIIF DEVOLUCION"},
        CasoFalta{"UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = '' WHERE MODALIDAD_PAGO = 2;", 0,
                  "FALTAN CUENTAS EN LAS FORMAS DE PAGO"},
        CasoFalta{"UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE_NIIF = '' WHERE MODALIDAD_PAGO = 2;", 1,
                  "FALTAN CUENTAS NIIF EN LAS FORMAS DE PAGO"},
        CasoFalta{"UPDATE PRODUCTO SET CUENTA_IVA = '' WHERE CODIGO = 114;", 0, "FALTA CUENTA IVA"},
        CasoFalta{"UPDATE CLASIFICACION SET RETEICA = NULL WHERE CODIGO = '501';", 0, "FALTA CUENTA RETE ICA"},
        CasoFalta{"UPDATE ALMACEN SET CUENTA_INTCTE = '';", 0, "FALTA CUENTA INTERESES "},
        CasoFalta{"UPDATE FUNDACION SET CUENTA_CONTABLE_NIIF = '';", 1, "FALTA CUENTA NIIF DONACION"},
        CasoFalta{"UPDATE IMPUESTOS SET IMP_CUENTA_DEBITO = '' WHERE IMP_CODIGO = 4;", 0,
                  "FALTA CUENTA DEBITO CREE PARA LA TARIFA 0.40"},
        CasoFalta{"UPDATE IMPUESTOS SET IMP_CUENTA_CREDITO_DEV_NIIF = '' WHERE IMP_CODIGO = 4;", 1,
                  "FALTA CUENTA CREDITO NIIF DEVOLUCION CREE PARA LA TARIFA 0.40"},
        CasoFalta{"UPDATE CUENTA_DOCUMENTO SET DEBITO = '' WHERE CLASIFICACION = '501' AND TIPO = 'EB';", 0,
                  "FALTA CUENTA DE DEBITO DE CLASIFICACION (501) Y TIPO DE DOCUMENTO (EB)"},
        CasoFalta{"UPDATE CUENTA_DOCUMENTO SET CREDITO_NIIF = '' WHERE CLASIFICACION = '501' AND TIPO = 'EB';", 1,
                  "FALTA CUENTA DE CREDITO NIIF DE CLASIFICACION (501) Y TIPO DE DOCUMENTO (EB)"},
        CasoFalta{"UPDATE ALMACEN SET CUENTA_ANTICIPOS = '';", 0, "FALTA CUENTA ANTICIPOS"}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.mensaje) + (i.param.modo ? "_NIIF" : ""); });

}  // namespace
