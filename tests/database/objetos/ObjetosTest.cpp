// The triggers, views and stored functions of the store database.
#include "platform/FirebirdScript.h"
#include "tests/database/objetos/BaseTienda.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <cmath>

namespace {

using prueba::Tienda;
using prueba::TiendaCon;

// Writes numbers into the statements and also the expected text, where a whole number has no
// decimals: 13.0 gives "13", as the rows read back do.
QString Num(double v) { return QString::number(v, 'g', 15); }

// One inventory line of product 10 (ARROZ), numbered with the type itself.
QString Movimiento(const QString& tipo, const QString& clase, double cantidad, double valor, const QString& fecha,
                   int documento = 9) {
    // The caller gives the line's total and the unit price is derived from it: 500 over 10 units
    // is 50. A quantity of 0 gets price 0 instead of a division by zero.
    const double precio = cantidad != 0 ? valor / cantidad : 0;
    // The type is filled with blanks to four characters before the eight digits, so EB with the
    // default number gives "EB  00000009". An empty class goes in as NULL without quotes. The
    // price is sent without sign, while the quantity keeps the one it was given.
    return QStringLiteral(
               "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
               "SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('%1', '%2', 1, 1, "
               "10, 1, '%3', %4, %5, %6, %7);\n")
        .arg(tipo.leftJustified(4) + QStringLiteral("%1").arg(documento, 8, 10, QLatin1Char('0')), fecha, tipo,
             clase.isEmpty() ? QStringLiteral("NULL") : u'\'' + clase + u'\'', Num(cantidad), Num(std::abs(precio)),
             Num(valor));
}

// ---- Average cost and the product's counters ----

struct CasoCosto {
    const char* nombre;
    const char* previoTipo;  // nullptr: no earlier movement
    const char* previoClase;
    // The value is the line's total and not a unit price: 10 and 500 leave a cost of 50 before the
    // movement under test.
    double previoCantidad, previoValor;
    const char* tipo;
    const char* clase;
    double cantidad, valor;
    // What has to be found afterwards: the unit cost and signed quantity stored on the line, then
    // the product's two running counters, which include the earlier movement.
    double costo, guardada, entradas, salidas;
};

using CostoPromedio = TiendaCon<CasoCosto>;

// The earlier movement is number 1 and dated four days before; the one under test keeps the
// default number 9. That is how the query below picks it out by the end of its document.
TEST_P(CostoPromedio, AlRegistrarElMovimiento) {
    const CasoCosto& c = GetParam();
    QString sql;
    if (c.previoTipo)
        sql += Movimiento(QLatin1String(c.previoTipo), QLatin1String(c.previoClase), c.previoCantidad, c.previoValor,
                          QStringLiteral("2024-03-01"), 1);
    sql += Movimiento(QLatin1String(c.tipo), QLatin1String(c.clase), c.cantidad, c.valor, QStringLiteral("2024-03-05"));
    Ejecutar(sql);
    // With no row, value(0) gives an empty string that splits into one piece, so the size check
    // stops the test before the second piece is read.
    const QStringList fila =
        Filas(QStringLiteral("SELECT COSTO_UNITARIO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO LIKE "
                             "'%00000009'"))
            .value(0)
            .split(u'|');
    ASSERT_EQ(fila.size(), 2);
    // The average may have no exact decimal form, as 1000 / 15 has not, hence the tolerance. The
    // quantity is only given a sign and is compared as an exact double.
    EXPECT_NEAR(fila[0].toDouble(), c.costo, 1e-9);
    EXPECT_DOUBLE_EQ(fila[1].toDouble(), c.guardada);
    EXPECT_EQ(Filas(QStringLiteral("SELECT ENTRADAS, SALIDAS FROM PRODUCTO WHERE CODIGO = 10")),
              QStringList{Num(c.entradas) + u'|' + Num(c.salidas)});
}

// The first case averages (500 + 1000) / (10 + 10) = 75, and the IF entry (500 + 500) / (10 + 5) =
// 66.67. An exit leaves the average alone: 5 units go out at 50 and are stored as -5. In the last
// case 10 units left an empty stock, so 4 more still leave -6; no average makes sense there and
// the entry's own 100 / 4 = 25 is kept.
INSTANTIATE_TEST_SUITE_P(
    Casos, CostoPromedio,
    ::testing::Values(
        CasoCosto{"EB_10_por_1000_sobre_10_que_cuestan_500", "EB", "E", 10, 500, "EB", "E", 10, 1000, 75, 10, 20, 0},
        CasoCosto{"ET_sobre_existencia_vacia", nullptr, nullptr, 0, 0, "ET", "E", 4, 100, 25, 4, 4, 0},
        CasoCosto{"IF_de_entrada_promedia", "EB", "E", 10, 500, "IF", "E", 5, 500, 1000.0 / 15, 5, 15, 0},
        CasoCosto{"SB_de_5_se_guarda_negativa_al_costo_promedio", "EB", "E", 10, 500, "SB", "S", 5, 0, 50, -5, 10, 5},
        CasoCosto{"IF_de_salida_conserva_su_signo", "EB", "E", 10, 500, "IF", "S", -3, 0, 50, -3, 10, 3},
        CasoCosto{"entrada_que_deja_existencia_negativa_toma_su_propio_valor", "SB", "S", 10, 0, "EB", "E", 4, 100, 25,
                  4, 4, 10}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Tienda, BorrarMovimientosDevuelveLosContadoresDelProducto) {
    // Deleting an entry or exit left PRODUCTO.ENTRADAS and SALIDAS, the till's stock, as if it were still there.
    Ejecutar(Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 10, 500, QStringLiteral("2024-03-01"), 1) +
             Movimiento(QStringLiteral("SB"), QStringLiteral("S"), 4, 0, QStringLiteral("2024-03-02"), 2) +
             Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 3, 150, QStringLiteral("2024-03-03"), 3));
    const QString contadores = QStringLiteral("SELECT ENTRADAS, SALIDAS FROM PRODUCTO WHERE CODIGO = 10");
    // Entries 10 + 3 and the exit of 4.
    EXPECT_EQ(Filas(contadores), QStringList{QStringLiteral("13|4")});
    Ejecutar(
        QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO IN ('SB  00000002', "
                       "'EB  00000003');"));
    // Once the exit of 4 and the entry of 3 are gone, the first entry is what remains. The day's
    // stock below is read by another route, through SALDOSALDIA, and has to agree.
    EXPECT_EQ(Filas(contadores), QStringList{QStringLiteral("10|0")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(10, 1, '2024-03-31')")), QStringLiteral("10"));
}

// Two lines with the same number and date share one header, although they are different products.
// The next document gets header number 2, so that counter follows the documents and not the lines.
TEST_F(Tienda, UnDocumentoPorNumeroYFecha) {
    Ejecutar(Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 2, 20, QStringLiteral("2024-03-05"), 2) +
             QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('EB  00000002', "
                            "'2024-03-05', 1, 2, 11, 1, 'EB', 'E', 1, 5, 5);\n") +
             Movimiento(QStringLiteral("SB"), QStringLiteral("S"), 1, 0, QStringLiteral("2024-03-05"), 3));
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CONSECUTIVO FROM DOCUMENTO_TRANSACCION ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("EB  00000002|1"), QStringLiteral("SB  00000003|2")}));
}

// ---- Till sales posted from the day's summary ----

struct CasoResumen {
    const char* nombre;
    double cantidad;
    // The document number carried by the summary row. Left empty, the row moves no stock even with
    // a quantity.
    const char* documento;
    const char* movimiento;  // empty: no stock movement
    const char* resumen;     // CLASIFICACION|ITEM_INVENTA of the summary row
    double existencia;       // stock of ARROZ after the line
};

// The sign of the quantity decides the class: -2 is written as an entry E with a total of -160 at
// a price of 80. Packaging code 3 with 12 units is the same on each line and comes back as the
// "3|12" that ends the expected movements.
QString LineaResumen(int codigo, double cantidad, double unitario, const QString& documento) {
    return QStringLiteral(
               "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, "
               "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, "
               "VR_TOTAL, DOCUMENTO, CODIGO_EMPAQUE, CANTIDAD_EMPAQUE) VALUES (1, '2024-03-15 10:30:00', 1, "
               "2, 1, '', 0, %1, 1, 1, '%2', %3, %4, %5, '%6', 3, 12);\n")
        .arg(codigo)
        .arg(cantidad < 0 ? QStringLiteral("E") : QStringLiteral("S"), Num(cantidad), Num(unitario),
             Num(cantidad * unitario), documento);
}

// The column order here is the order of the fields in the cases' movement text, so the two change
// together. Filtering on EC and SC leaves out the EB entry the tests start from.
const QString kMovimientoDe = QStringLiteral(
    "SELECT TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, CONCEPTO, VALOR_TOTAL, CONSECUTIVO, NOMBRE, "
    "CODIGO_EMPAQUE, CANTIDAD_EMPAQUE FROM TRANSACCIONES_INVENTARIO WHERE TIPO IN ('EC', 'SC')");
const QString kExistenciaArroz = QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(10, 1, '2024-03-15')");

using PosteoResumen = TiendaCon<CasoResumen>;

// Starts from 10 units of ARROZ at a cost of 50, then inserts one summary row and looks at three
// results: the movement made, what was written back into the summary row, and the stock.
TEST_P(PosteoResumen, MueveLasExistencias) {
    const CasoResumen& c = GetParam();
    Ejecutar(Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 10, 500, QStringLiteral("2024-03-01")) +
             LineaResumen(10, c.cantidad, 80, QLatin1String(c.documento)));
    // No movement means an empty list. A list with one empty string would be a row with a blank
    // value and would not match.
    const QStringList esperado = *c.movimiento ? QStringList{QString::fromUtf8(c.movimiento)} : QStringList{};
    EXPECT_EQ(Filas(kMovimientoDe), esperado);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLASIFICACION, ITEM_INVENTA FROM RESUMEND")),
              QStringList{QLatin1String(c.resumen)});
    EXPECT_EQ(Valor(kExistenciaArroz), Num(c.existencia));
}

// The return of 2 comes in at the cost of 50 and not at the sale price of 80, for a total of 100,
// and the stock goes from 10 to 12. The sale of 3 goes out at 80 for 240 while its cost stays 50,
// leaving 7. The two rows that move nothing still get their classification 501, but their movement
// number stays blank.
INSTANTIATE_TEST_SUITE_P(
    Casos, PosteoResumen,
    ::testing::Values(CasoResumen{"devolucion_de_menos_2_entra_como_EC_mas_2", -2, "EC  00000002",
                                  "EC  |E|2|50|50|Entrada por caja|100|1|ARROZ|3|12", "501|1", 12},
                      CasoResumen{"venta_de_3_sale_como_SC_al_precio_de_venta", 3, "SC  00000002",
                                  "SC  |S|-3|80|50|Salida por caja|240|1|ARROZ|3|12", "501|1", 7},
                      CasoResumen{"linea_sin_cantidad_no_mueve_existencias", 0, "SC  00000002", "", "501|", 10},
                      CasoResumen{"linea_sin_documento_no_mueve_existencias", 3, "", "", "501|", 10}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Tienda, BorrarLineasIgualesDevuelveCadaMovimiento) {
    // Two equal summary lines shared one movement line, so deleting them left a movement behind.
    Ejecutar(Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 10, 500, QStringLiteral("2024-03-01")) +
             LineaResumen(10, 3, 80, QStringLiteral("SC  00000002")) +
             LineaResumen(10, 3, 80, QStringLiteral("SC  00000002")));
    // Each of the equal rows has to hold the number of its own movement, since that is how
    // deleting a row finds the one to take back.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ITEM_INVENTA FROM RESUMEND ORDER BY ITEM_INVENTA")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // 10 less 3 and 3.
    EXPECT_EQ(Valor(kExistenciaArroz), QStringLiteral("4"));
    Ejecutar(QStringLiteral("DELETE FROM RESUMEND;"));
    EXPECT_EQ(Filas(kMovimientoDe), QStringList{});
    EXPECT_EQ(Valor(kExistenciaArroz), QStringLiteral("10"));
}

// The supply row is inserted after the kit's own summary row and without a document. It takes the
// document of that row, so their order in the script matters.
TEST_F(Tienda, InsumosDeKitSalenConElDocumentoDelKit) {
    Ejecutar(Movimiento(QStringLiteral("EB"), QStringLiteral("E"), 10, 500, QStringLiteral("2024-03-01")) +
             QStringLiteral(
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (20, 1, 'ANCHETA', "
                 "'501', 'K');\n"
                 "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD) "
                 "VALUES (20, 1, 10, 1, 1, 2);\n") +
             LineaResumen(20, 1, 150, QStringLiteral("SC  00000003")) +
             QStringLiteral(
                 "INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, "
                 "SUBCODIGO, CLASE_CONCEPTO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, "
                 "CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, DOCUMENTO) VALUES (1, '2024-03-15 10:30:00', 1, 2, 1, '', "
                 "0, 20, 1, 1, 10, 1, 1, 'S', 2, 45.555, '');\n"));
    // One SC movement in total: the kit sold as product 20 makes none, while its supply does, with
    // 2 units at 45.555 for 91.11 and the kit's name in the concept.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, "
                                   "CONCEPTO, VALOR_TOTAL FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'SC'")),
              QStringList{QStringLiteral("SC  00000003|SC  |S|-2|45.555|50|Salida insumos de kit: ANCHETA|91.11")});
    // The blank document was filled in and the movement's number was written back, which the
    // deletion below relies on.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, ITEM_INVENTA FROM RESUMEND_KIT")),
              QStringList{QStringLiteral("SC  00000003|1")});
    Ejecutar(QStringLiteral("DELETE FROM RESUMEND_KIT;"));
    // Deleting the supply row alone puts the 2 units back.
    EXPECT_EQ(Valor(kExistenciaArroz), QStringLiteral("10"));
}

// ---- Loyalty points ----

struct CasoPuntos {
    const char* nombre;
    // Point balances already there before the actions run. As with the actions, the text is held
    // by pointer, so it has to live until the tests run.
    const char* previo;
    const char* acciones;
    // Listed by expiry date, as the query orders them.
    std::vector<const char*> filas;  // CLIENTE|FECHA_VENCIMIENTO|CANTIDAD_VOVIRI|CANTIDAD_UTILIZADA
};

// Two balances of client C1, 100 points that expire on April 10 and 80 on May 10, none used. The
// inserts name no columns and so depend on the order of the table's columns.
const char* const kFilasVoviri =
    "INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2024-04-10', 100, 0);"
    "INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2024-05-10', 80, 0);";

// A null espera writes NULL, a finished sale; a text puts the sale on hold under that number. The
// sale belongs to client C1, as the balances do.
QString Venta(const char* numero, const char* fecha, const char* espera, int gana, int redime) {
    return QStringLiteral(
               "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
               "NUMERO_ESPERA, TOTAL_VOVIRI, TOTAL_VOVIRI_RED) VALUES (1, '%1', '%2', 1, 1, 2, 'C1', %3, "
               "%4, %5);")
        .arg(QLatin1String(numero), QLatin1String(fecha),
             espera ? u'\'' + QLatin1String(espera) + u'\'' : QStringLiteral("NULL"))
        .arg(gana)
        .arg(redime);
}

using PuntosVoviri = TiendaCon<CasoPuntos>;

// The balances and the actions run as separate scripts, then the whole table is compared, so a row
// too many fails as well as a wrong amount.
TEST_P(PuntosVoviri, SeReservanYSeDevuelven) {
    const CasoPuntos& c = GetParam();
    Ejecutar(QLatin1String(c.previo));
    Ejecutar(QLatin1String(c.acciones));
    QStringList esperado;
    for (const char* f : c.filas)
        esperado << QLatin1String(f);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLIENTE, FECHA_VENCIMIENTO, CANTIDAD_VOVIRI, CANTIDAD_UTILIZADA FROM "
                                   "MOVIMIENTO_VOVIRI ORDER BY FECHA_VENCIMIENTO")),
              esperado);
}

// Adds 500 points that expired on March 1, two weeks before the redeeming sale. They would cover
// the 150 by themselves, so leaving them untouched shows that the expiry date is respected.
const std::string kConVencida =
    std::string("INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2024-03-01', 500, 0);") + kFilasVoviri;
// These strings stay at namespace scope and above the cases because the cases keep just their
// c_str() pointers. Built inside the list as temporaries they would be gone by the time a test
// reads them.
const std::string kVentaGana = Venta("F1", "2024-03-01", nullptr, 50, 0).toStdString();
const std::string kDosVentas =
    (Venta("F1", "2024-03-01", nullptr, 50, 0) + Venta("F2", "2024-03-01", nullptr, 30, 0)).toStdString();
const std::string kRedime = Venta("F1", "2024-03-15", nullptr, 0, 150).toStdString();
const std::string kEnEspera = Venta("F1", "2024-03-15", "3", 50, 40).toStdString();
const std::string kBorraVenta =
    (Venta("F1", "2024-03-15", nullptr, 20, 150) + QStringLiteral("DELETE FROM MOVIMIENTOM;")).toStdString();
const std::string kBorraEspera =
    (Venta("F1", "2024-03-15", "3", 50, 40) + QStringLiteral("DELETE FROM MOVIMIENTOM;")).toStdString();

// Points earned on March 1 expire 30 days later, on March 31, after the TIEMPO_VIGENCIA of 30 set
// in the catalog rows; a second sale of the day adds to the same row, 50 + 30 = 80. Redeeming 150
// uses the balance that expires first, 100, and then 50 of the 80. After a deleted sale its row of
// April 14 remains with 0 points, and the used amounts go back to 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, PuntosVoviri,
    ::testing::Values(
        CasoPuntos{"venta_gana_puntos_que_vencen_a_30_dias", "", kVentaGana.c_str(), {"C1|2024-03-31 00:00:00|50|0"}},
        CasoPuntos{"dos_ventas_del_mismo_dia_suman", "", kDosVentas.c_str(), {"C1|2024-03-31 00:00:00|80|0"}},
        CasoPuntos{"redimir_150_contra_100_y_80_usa_100_y_50",
                   kConVencida.c_str(),
                   kRedime.c_str(),
                   {"C1|2024-03-01 00:00:00|500|0", "C1|2024-04-10 00:00:00|100|100", "C1|2024-05-10 00:00:00|80|50"}},
        CasoPuntos{"venta_en_espera_no_gana_ni_gasta",
                   kFilasVoviri,
                   kEnEspera.c_str(),
                   {"C1|2024-04-10 00:00:00|100|0", "C1|2024-05-10 00:00:00|80|0"}},
        CasoPuntos{"borrar_la_venta_devuelve_lo_redimido_y_quita_lo_ganado",
                   kFilasVoviri,
                   kBorraVenta.c_str(),
                   {"C1|2024-04-10 00:00:00|100|0", "C1|2024-04-14 00:00:00|0|0", "C1|2024-05-10 00:00:00|80|0"}},
        CasoPuntos{"borrar_una_venta_en_espera_no_toca_los_puntos",
                   kFilasVoviri,
                   kBorraEspera.c_str(),
                   {"C1|2024-04-10 00:00:00|100|0", "C1|2024-05-10 00:00:00|80|0"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Inserting sale F7 must remove the reservation of its number and leave F8, which belongs to no
// sale yet. Deleting the sale must then take its payments, its tax bases and its entry in the
// client's book.
TEST_F(Tienda, LaVentaBorraSuReservaYBorrarlaLlevaSusPagos) {
    Ejecutar(QStringLiteral(
        "INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA, USUARIO, TURNO) VALUES ('F7', 1, 2, 1);"
        "INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA, USUARIO, TURNO) VALUES ('F8', 1, 2, 1);"
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO) VALUES (1, 'F7', "
        "'2024-03-15', 1, 1, 2);"
        "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F7', 1, 1, "
        "100);"
        "INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) VALUES (1, 'F7', 19, 84, 16);"
        "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, DEBITO) VALUES (1, 'C1', '2024-03-15', "
        "'F7', 100);"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO")), QStringList{QStringLiteral("F8")});
    Ejecutar(QStringLiteral("DELETE FROM MOVIMIENTOM;"));
    // Counts cannot be negative, so a sum of 0 means the three tables are empty.
    EXPECT_EQ(Valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS) + (SELECT COUNT(*) FROM "
                                   "MOVIMIENTO_BASES) + (SELECT COUNT(*) FROM CUADERNO_CLIENTES) FROM RDB$DATABASE")),
              QStringLiteral("0"));
}

// ---- Till, shift and user assignments ----

struct CasoTurnos {
    const char* nombre;
    // Runs as one script on the tree table; the assignments are then read from CAJAXUSUARIOXTURNO,
    // which the cases never write themselves.
    const char* acciones;
    std::vector<const char*> asignaciones;  // CAJA|TURNO|USUARIO
};

using ArbolTurnos = TiendaCon<CasoTurnos>;

// The complete assignment table is compared, in order, so leftovers of a move or a duplicate fail
// the case.
TEST_P(ArbolTurnos, MantieneLasAsignaciones) {
    const CasoTurnos& c = GetParam();
    Ejecutar(QLatin1String(c.acciones));
    QStringList esperado;
    for (const char* a : c.asignaciones)
        esperado << QLatin1String(a);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CAJA, TURNO, USUARIO FROM CAJAXUSUARIOXTURNO ORDER BY 1, 2, 3")), esperado);
}

// The number is turned into text by the preprocessor, and neighbouring literals join into one
// script, so cases can be chained without commas. TIPO 100 marks a row that assigns a user; the
// till and shift rows of the last case carry other values.
#define ASIGNA(codigo) "INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, DESCRIPCION, TIPO) VALUES (0, " #codigo ", 'X', 100);"

// A code reads as till * 1000000 + shift * 10000 + user * 100: 2030400 is till 2, shift 3, user 4,
// and 1010200 is till 1, shift 1, user 2. Deleting the tree row leaves its assignment in place,
// while changing its code moves it. If the target exists already, one assignment remains. A till
// row that becomes an assignment has no earlier one to move, so the existing 2|3|4 stays.
INSTANTIATE_TEST_SUITE_P(
    Casos, ArbolTurnos,
    ::testing::Values(
        CasoTurnos{"codigo_2030400_es_caja_2_turno_3_usuario_4", ASIGNA(2030400), {"2|3|4"}},
        CasoTurnos{"insertarla_dos_veces_deja_una_asignacion", ASIGNA(2030400) ASIGNA(2030400), {"2|3|4"}},
        CasoTurnos{
            "borrar_la_fila_del_arbol_deja_la_asignacion", ASIGNA(2030400) "DELETE FROM CAJAS_TURNOS;", {"2|3|4"}},
        CasoTurnos{"cambiar_la_fila_mueve_la_asignacion",
                   ASIGNA(2030400) "UPDATE CAJAS_TURNOS SET CODIGO = 1010200;",
                   {"1|1|2"}},
        CasoTurnos{"mover_sobre_una_asignacion_existente_deja_una",
                   ASIGNA(2030400) ASIGNA(1010200) "UPDATE CAJAS_TURNOS SET CODIGO = 1010200 WHERE CODIGO = 2030400;",
                   {"1|1|2"}},
        CasoTurnos{"una_fila_que_pasa_a_asignacion_solo_agrega",
                   ASIGNA(2030400) "INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, TIPO) VALUES (0, 1000000, 1000000);"
                                   "UPDATE CAJAS_TURNOS SET CODIGO = 1010200, TIPO = 100 WHERE CODIGO = 1000000;",
                   {"1|1|2", "2|3|4"}},
        CasoTurnos{"filas_de_caja_y_de_turno_no_asignan",
                   "INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, TIPO) VALUES (0, 2000000, 1000000);"
                   "INSERT INTO CAJAS_TURNOS (PADRE, CODIGO, TIPO) VALUES (2000000, 2030000, 10000);",
                   {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- Classification tree and catalog rules ----

struct CasoClasificacion {
    const char* nombre;
    // Classifications created first, usually the parent the tested code needs.
    const char* previas;
    const char* codigo;
    const char* esperado;  // NIVEL|PADRE, or the message of the refusal
};

using Clasificaciones = TiendaCon<CasoClasificacion>;

// A case does not say whether it expects a refusal; the engine's answer picks the check. A mistake
// in either direction still fails: a refusal is searched for text such as "2|1", and an accepted
// code has its level and parent compared with the error message.
TEST_P(Clasificaciones, NivelYPadre) {
    const CasoClasificacion& c = GetParam();
    Ejecutar(QLatin1String(c.previas));
    const QString error =
        Error(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('%1', 'X');").arg(c.codigo));
    if (error.isEmpty())
        EXPECT_EQ(Filas(QStringLiteral("SELECT C.NIVEL, S.PADRE FROM CLASIFICACION C LEFT JOIN SUBCLASIFICACIONES S "
                                       "ON S.CLASIFICACION = C.CODIGO WHERE C.CODIGO = '%1'")
                            .arg(c.codigo)),
                  QStringList{QLatin1String(c.esperado)});
    else
        EXPECT_TRUE(error.contains(QLatin1String(c.esperado))) << error.toStdString();
}

// Unlike ASIGNA it takes the code as a quoted literal, which is pasted between the SQL quotes.
#define CLASIF(codigo) "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('" codigo "', 'X');"

// Levels of 1, 2 and 3 digits allow codes of 1, 3 or 6 characters. So 102 sits at level 2 under 1,
// and 102003 at level 3 under 102. The code 10 ends in the middle of level 2, and 1020030 with 7
// digits goes past the last level. A code of level 1 has no parent, which leaves the second field
// blank.
INSTANTIATE_TEST_SUITE_P(
    Casos, Clasificaciones,
    ::testing::Values(CasoClasificacion{"1_es_de_nivel_1", "", "1", "1|"},
                      CasoClasificacion{"102_es_de_nivel_2_bajo_1", CLASIF("1"), "102", "2|1"},
                      CasoClasificacion{"102003_es_de_nivel_3_bajo_102", CLASIF("1") CLASIF("102"), "102003", "3|102"},
                      CasoClasificacion{"10_no_es_valido", CLASIF("1"), "10", "el codigo 10 no es valido"},
                      CasoClasificacion{"mas_largo_que_la_estructura_no_es_valido", CLASIF("1"), "1020030",
                                        "el codigo 1020030 no es valido"},
                      CasoClasificacion{"102_sin_la_clasificacion_1", "", "102", "no existe la cuenta  1"}),
    [](const auto& info) { return std::string(info.param.nombre); });

struct CasoRegla {
    const char* nombre;
    const char* sentencia;
    // A part of the engine's message is enough, as the error is searched for it and may carry more
    // text around it.
    const char* mensaje;
};

using ReglasCatalogo = TiendaCon<CasoRegla>;

// If the statement were accepted the error would be empty and would not contain the message, so
// the case fails.
TEST_P(ReglasCatalogo, RechazanConSuMensaje) {
    const QString error = Error(QString::fromUtf8(GetParam().sentencia));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().mensaje))) << error.toStdString();
}

// These lean on the catalog rows. Classification 5 has 501 and 502 under it, so it takes no
// products. The levels already use 1 + 2 + 3 digits, and 35 more make 41, one over the limit.
// Level 2 is in use by 501 and 502, so its size is fixed.
INSTANTIATE_TEST_SUITE_P(
    Casos, ReglasCatalogo,
    ::testing::Values(CasoRegla{"producto_en_clasificacion_con_hijas",
                                "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION) VALUES (30, 1, '5');",
                                "La clasificacion 5 no es de nivel afectable"},
                      CasoRegla{"estructura_de_mas_de_40_digitos",
                                "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (4, 35);",
                                "La longitud no puede superar los 40 caracteres"},
                      CasoRegla{"nivel_con_clasificaciones",
                                "UPDATE ESTRUCTURA_CLASIFICACION SET NUMERO_DIGITOS = 4 WHERE NIVEL = 2;",
                                "Este nivel No 2 no puede ser modificado porque existen clasificaciones asociadas"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The header row and the product's type follow each other in both directions: making ARROZ a kit
// creates the header, and deleting the header turns the product back to type N.
TEST_F(Tienda, CabeceraDeKitSigueAlTipoDelProducto) {
    const QString cabecera = QStringLiteral("SELECT COUNT(*) FROM KIT_PLANTILLAM WHERE CODIGO_KIT = 10");
    const QString tipo = QStringLiteral("SELECT TIPO FROM PRODUCTO WHERE CODIGO = 10");
    Ejecutar(QStringLiteral("UPDATE PRODUCTO SET TIPO = 'K' WHERE CODIGO = 10;"));
    EXPECT_EQ(Valor(cabecera), QStringLiteral("1"));
    Ejecutar(QStringLiteral("DELETE FROM KIT_PLANTILLAM;"));
    EXPECT_EQ(Valor(tipo), QStringLiteral("N"));
    // A kit changed to another type got "N" instead of the type it was given.
    Ejecutar(
        QStringLiteral("UPDATE PRODUCTO SET TIPO = 'K' WHERE CODIGO = 10;"
                       "UPDATE PRODUCTO SET TIPO = 'S' WHERE CODIGO = 10;"));
    // The header goes when the type changes from K to S, and its removal must not set the type
    // back to N, as deleting it directly does above.
    EXPECT_EQ(Valor(cabecera), QStringLiteral("0"));
    EXPECT_EQ(Valor(tipo), QStringLiteral("S"));
    // The last way out: deleting the product while it is a kit takes the header too.
    Ejecutar(
        QStringLiteral("UPDATE PRODUCTO SET TIPO = 'K' WHERE CODIGO = 10;"
                       "DELETE FROM PRODUCTO WHERE CODIGO = 10;"));
    EXPECT_EQ(Valor(cabecera), QStringLiteral("0"));
}

// ---- Menu rights ----

TEST_F(Tienda, PermisosDelMenu) {
    // The installation's menu goes: the test's two options are the whole menu.
    Ejecutar(QStringLiteral("DELETE FROM ACCESOS; DELETE FROM MENUUSR; DELETE FROM MENUPRINCIPAL;"));
    Ejecutar(
        QStringLiteral("INSERT INTO MENUPRINCIPAL (NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION) VALUES (200, -1, "
                       "'VENTAS');"
                       "INSERT INTO MENUPRINCIPAL (NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION) VALUES (201, 200, "
                       "'CONSULTAS');"));
    const QString menuusr = QStringLiteral("SELECT NUMERO_OPCION, USUARIO FROM MENUUSR ORDER BY 1, 2");
    // User 1 gets a right on each new option without a statement asking for it; user 2 gets none.
    EXPECT_EQ(Filas(menuusr), (QStringList{QStringLiteral("200|1"), QStringLiteral("201|1")}));
    const QString vista = QStringLiteral("SELECT * FROM PERMISOS_USUARIO WHERE USUARIO = 2 ORDER BY NUMERO_OPCION");
    // The view lists both options for user 2 even without rights, with a mark of 0 in the fifth
    // column.
    EXPECT_EQ(Filas(vista),
              (QStringList{QStringLiteral("200|-1|VENTAS|2|0|1"), QStringLiteral("201|200|CONSULTAS|2|0|0")}));
    // The view is written to directly, which its triggers turn into rights. A mark of 2 is stored
    // as a right like 1 and reads back as 1.
    Ejecutar(
        QStringLiteral("UPDATE PERMISOS_USUARIO SET MARCA = 2 WHERE NUMERO_OPCION = 200 AND USUARIO = 2;"
                       "UPDATE PERMISOS_USUARIO SET MARCA = 1 WHERE NUMERO_OPCION = 201 AND USUARIO = 2;"));
    EXPECT_EQ(Filas(vista),
              (QStringList{QStringLiteral("200|-1|VENTAS|2|1|1"), QStringLiteral("201|200|CONSULTAS|2|1|0")}));
    // Mark 0 takes the right on 200 away from user 2. The ACCESOS row is added just before option
    // 201 is deleted, so the deletion has a row to take along there as well as the rights in
    // MENUUSR. What is left is user 1's right on 200.
    Ejecutar(
        QStringLiteral("UPDATE PERMISOS_USUARIO SET MARCA = 0 WHERE NUMERO_OPCION = 200 AND USUARIO = 2;"
                       "INSERT INTO ACCESOS (NUMERO_OPCION, OPCION_PADRE, USUARIO) VALUES (201, 200, 2);"
                       "DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 201;"));
    EXPECT_EQ(Filas(menuusr), QStringList{QStringLiteral("200|1")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ACCESOS")), QStringLiteral("0"));
}

// ---- Rows that go with their header, and defaults set by trigger ----

struct CasoDetalle {
    const char* nombre;
    const char* acciones;
    // Returns a single value, as the first column of the first row is what gets compared.
    const char* consulta;
    const char* esperado;
};

using Detalles = TiendaCon<CasoDetalle>;

// The actions build the rows and, in the cases about a header, delete it within the same script;
// the query then tells what survived.
TEST_P(Detalles, SiguenASuCabecera) {
    Ejecutar(QLatin1String(GetParam().acciones));
    EXPECT_EQ(Valor(QLatin1String(GetParam().consulta)), QLatin1String(GetParam().esperado));
}

// The first case keeps a detail of 11:00 beside the header of 10:00, and the sum of 7 shows that
// the deletion takes the rows of that hour and leaves the others. The next three expect no detail
// at all. The last two are about values filled in on insert: a null movement date takes the row's
// FECHA, and the physical count takes the stock of its date, 8 units from the entry of the day
// before.
INSTANTIATE_TEST_SUITE_P(
    Casos, Detalles,
    ::testing::Values(
        CasoDetalle{"ingreso_de_efectivo",
                    "INSERT INTO ABONO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_ABONO, VALOR) "
                    "VALUES (1, 1, 1, '2024-03-15 10:00:00', 2, 2, 10);"
                    "INSERT INTO ABONO_PARCIALD VALUES (1, 1, 1, '2024-03-15 10:00:00', 1, 10);"
                    "INSERT INTO ABONO_PARCIALD VALUES (1, 1, 1, '2024-03-15 11:00:00', 1, 7);"
                    "DELETE FROM ABONO_PARCIALM;",
                    "SELECT SUM(VALOR) FROM ABONO_PARCIALD", "7"},
        CasoDetalle{"retiro_parcial",
                    "INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, VALOR) "
                    "VALUES (1, 1, 1, '2024-03-15 10:00:00', 2, 2, 10);"
                    "INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR) "
                    "VALUES (1, 1, 1, '2024-03-15 10:00:00', 1, 10);"
                    "DELETE FROM RETIRO_PARCIALM;",
                    "SELECT COUNT(*) FROM RETIRO_PARCIALD", "0"},
        CasoDetalle{"arqueo_del_turno",
                    "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO) VALUES (1, '2024-03-15', 2, 1, "
                    "1);"
                    "INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) "
                    "VALUES (1, '2024-03-15', 2, 1, 1, 'P', 1, 50);"
                    "DELETE FROM BITACORA_TURNOS;",
                    "SELECT COUNT(*) FROM BITACORA_TURNOSD", "0"},
        CasoDetalle{"productos_de_la_promocion",
                    "INSERT INTO PROMOCION (CODIGO, DESCRIPCION) VALUES (1, 'DOS POR UNO');"
                    "INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO) VALUES (1, '10', 1);"
                    "DELETE FROM PROMOCION;",
                    "SELECT COUNT(*) FROM APLICAR_PROMOCION", "0"},
        CasoDetalle{"fecha_de_movimiento_del_cuaderno_de_proveedores",
                    "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO) VALUES (1, 'P1', "
                    "'2024-03-15 09:30:00', NULL);",
                    "SELECT FECHA_MOVIMIENTO FROM CUADERNO_PROVEEDORES", "2024-03-15 09:30:00"},
        CasoDetalle{"existencias_del_conteo_fisico",
                    "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, "
                    "TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('EB  00000002', '2024-03-01', 1, 1, "
                    "10, 1, 'EB', 'E', 8, 5, 40);"
                    "INSERT INTO INVENTARIO_FISICO (CODIGO_ARTICULO, SUBCODIGO, FECHA_EXISTENCIAS) VALUES (10, 1, "
                    "'2024-03-02');",
                    "SELECT EXISTENCIAS FROM INVENTARIO_FISICO", "8"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The view must still show a sale that has no client, seller or classification. The first row has
// each of them; the second is a service sold without client or seller, so those two names come out
// as a single blank and the product's fields as empty. The net value is the total less the
// discount, 1000 - 100 = 900. Ordering by CLASE_CONCEPTO puts the product, class 1, before the
// service, class 2.
TEST_F(Tienda, VentasConSusNombres) {
    Ejecutar(QStringLiteral(
        "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('C1', 'JUAN', 'RÍOS');"
        "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL, VR_DESCUENTO) VALUES (1, '2024-03-15', 1, 2, 1, 'C1', "
        "4, 10, 1, 1, 'S', 2, 1000, 100);"
        "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, "
        "CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL, VR_DESCUENTO) VALUES (1, '2024-03-15', 2, 2, 3, 1, 0, 2, 'S', 1, "
        "2000, 0);"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMBRE_ALMACEN, NOMBRE_CAJA, NOMBRE_TURNO, NOMBRE_USUARIO, "
                                   "NOMBRE_VENDEDOR, NOMBRE_CLIENTE, NOMBRE_CONCEPTO, CLASIFICACION, "
                                   "NOMBRE_CLASIFICACION, NOMBRE_UNIDAD, VR_NETO FROM TOTALVENTAS_VISTA ORDER BY "
                                   "CLASE_CONCEPTO")),
              (QStringList{QStringLiteral("TIENDA CENTRO|CAJA UNO|MAÑANA|ANA PÉREZ|LUIS GÓMEZ|JUAN RÍOS|ARROZ|501|"
                                          "GRANOS|UNIDAD|900"),
                           QStringLiteral("TIENDA CENTRO|CAJA DOS|NOCHE|ANA PÉREZ| | |DOMICILIO||||2000")}));
}

// ---- Stored functions and the objects script itself ----

struct CasoSubstr {
    // A whole SQL expression and not just the arguments, so that the null case can be wrapped in
    // COALESCE.
    const char* expresion;
    const char* esperado;
};

using Substr = TiendaCon<CasoSubstr>;

// The brackets make trailing blanks count: "[EB  ]" and "[EB]" are different results.
TEST_P(Substr, DeUnaPosicionAOtra) {
    EXPECT_EQ(Valor(QStringLiteral("SELECT '[' || %1 || ']' FROM RDB$DATABASE").arg(GetParam().expresion)),
              QLatin1String(GetParam().esperado));
}

// The second number is an end position, included in the result, and not a length: 5 to 12 gives
// the eight digits of the document. A start of 0 acts as 1, an end before the start gives an empty
// text, and an end past the text stops at its last character. Null stays null.
INSTANTIATE_TEST_SUITE_P(Casos, Substr,
                         ::testing::Values(CasoSubstr{"SUBSTR('EB  00000001', 1, 4)", "[EB  ]"},
                                           CasoSubstr{"SUBSTR('EB  00000001', 5, 12)", "[00000001]"},
                                           CasoSubstr{"SUBSTR('EB  00000001', 0, 2)", "[EB]"},
                                           CasoSubstr{"SUBSTR('EB  00000001', 5, 3)", "[]"},
                                           CasoSubstr{"SUBSTR('EB', 2, 40)", "[B]"},
                                           CasoSubstr{"COALESCE(SUBSTR(NULL, 1, 2), 'nulo')", "[nulo]"}),
                         [](const auto& i) { return prueba::NombreDeFila(i.param.expresion); });

// Uses a plain TEST with an empty database of its own, as the Tienda fixture would bring the
// tables whose absence makes the script fail.
TEST(ScriptObjetos, UnaSentenciaQueFallaSeDetieneConSuLinea) {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    const QString archivo = prueba::CarpetaBaseDatos() + QStringLiteral("/sql/objetos.sql");
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read here to work out the expected line: the line breaks before the first view, plus one.
    // Edits above that view in the script then move the expected number along with it.
    const QString texto = QString::fromUtf8(f.readAll());
    // On a database without tables the first view is the first statement that cannot run.
    const int linea = texto.left(texto.indexOf(QLatin1String("CREATE VIEW PERMISOS_USUARIO"))).count(u'\n') + 1;
    fb::Database db;
    db.Create(prueba::ConexionLocal(prueba::CarpetaPrueba() + QStringLiteral("/vacia.fdb")));
    try {
        fb::Script(db).EjecutarArchivo(archivo);
        // Reached just when the script ran through, which must not happen without the tables.
        ADD_FAILURE() << "el script corrió sin las tablas";
    } catch (const fb::ErrorScript& e) {
        // The error has to point at the file and line of the statement, and its message has to
        // name the missing table.
        EXPECT_EQ(e.Linea(), linea);
        EXPECT_EQ(e.Archivo(), archivo);
        EXPECT_TRUE(e.MensajeFirebird().contains(QLatin1String("MENUPRINCIPAL"))) << e.Mensaje().toStdString();
    }
    const QStringList creados = prueba::Filas(
        db, QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING WITH "
                           "'GEN_'), (SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'EXCSTANDAR'), "
                           "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL) FROM RDB$DATABASE"));
    // What ran before the failing view stays in the database: five generators whose names start
    // with GEN_, the exception, and no view. Another GEN_ generator ahead of that view changes the
    // 5.
    EXPECT_EQ(creados, QStringList{QStringLiteral("5|1|0")});
    // Runs on what the stopped script left, so this second script needs none of the store's
    // tables.
    fb::Script(db).EjecutarArchivo(prueba::CarpetaBaseDatos() + QStringLiteral("/sql/excepcion_permiso.sql"));
    EXPECT_EQ(prueba::Filas(db, QStringLiteral("SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = "
                                               "'RDB$QVPERMISO'")),
              QStringList{QStringLiteral("La operacion no se puede realizar.")});
    // Removes the database file along with the connection, so no Close is needed.
    db.Drop();
}

}  // namespace
