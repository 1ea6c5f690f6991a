// The save of the open document on a started networked till whose store
// controls its stock (embedded engine): the rows the writer makes, the
// payment summaries, the numbers of each numbering, the card commissions,
// and the failures that must leave neither database with part of a sale.
#include "tests/till/tender/GrabacionPrueba.h"

namespace prueba {
namespace {

// ---- The writer's rows ------------------------------------------------------------

TEST_F(Grabacion, VentaEnEfectivoGuardaSusFilasEnLasDosBases) {
    Linea(10, 2.5, 6250, QStringLiteral("ARROZ"), 1, 5);
    Linea(0, 1, 0, QStringLiteral("ENTREGAR EN LA TARDE"), 3);
    Linea(0, 1, 0, QString(), 1);                    // an empty line: skipped
    Linea(13, -2, -1000, QStringLiteral("DULCE"));   // returned: "E"
    Linea(12, 0, 0, QStringLiteral("CARNE"), 1, 5);  // no quantity: "S"
    Linea(11, 1, 37950, QStringLiteral("BOLSA"), 1, 0, 0);
    // The bases and the lines give the same total. Rate 19 has 3361.34 + 638.66 = 4000 and rate 0
    // has 39200, which makes 43200; the lines make 6250 - 1000 + 37950 = 43200.
    Base(19, 3361.34, 638.66);
    Base(0, 39200, 0);
    // 43200 is due and 50000 is handed over, so the change is 6800. The header stores the 50000
    // and the 6800, while the payment row stores the cash without its change, 43200.
    Pago(43200, 50000);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("41"));
    EXPECT_EQ(
        Uno(QStringLiteral("SELECT CLIENTE, TOTAL_VUELTAS, TOTAL_PAGO FROM MOVIMIENTOM WHERE NUMERO_FACTURA = '41'")),
        QStringLiteral("123|6800|50000"));
    EXPECT_EQ(
        Uno(QStringLiteral("SELECT MODALIDAD_PAGO, ITEM, VALOR FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = '41'")),
        QStringLiteral("1|1|43200"));
    // The document in memory still has the 50000 handed over: the change comes off the stored
    // payment row, not off this total.
    EXPECT_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("MODALIDAD1")).AsFloat(), 50000);
    // Six lines were captured and five are stored. The line with neither concept nor text is left
    // out, while the one with a text alone stays with concept 0. The returned line is marked "E",
    // and the line without quantity is stored as "S".
    EXPECT_EQ(Uno(QStringLiteral("SELECT CODIGO_CONCEPTO, CLASE_MOVIMIENTO, VOVIRI_COMPRA, TEXTO FROM MOVIMIENTOD "
                                 "WHERE NUMERO_FACTURA = '41' ORDER BY CONSECUTIVO")),
              QStringLiteral("10|S|12|ARROZ\n0|S|0|ENTREGAR EN LA TARDE\n13|E|0|DULCE\n12|S|0|CARNE\n11|S|0|BOLSA"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT TARIFA, BASE, VALOR FROM MOVIMIENTO_BASES WHERE NUMERO_FACTURA = '41' "
                                 "ORDER BY TARIFA")),
              QStringLiteral("0|39200|0\n19|3361.34|638.66"));
    // The store has the same rows, and the stock moved by them.
    for (const char* t : {"MOVIMIENTOM", "MOVIMIENTOD", "MOVIMIENTO_MODPAGOS", "MOVIMIENTO_BASES", "RESUMEND"})
        EXPECT_EQ(Cuenta(QString::fromLatin1(t), QStringLiteral("41"), true),
                  Cuenta(QString::fromLatin1(t), QStringLiteral("41"), false))
            << t;
    // The rows that move stock carry the sign of the sale: 2.5 and 1 sold, -2 returned. The text
    // line and the line without quantity are not among them.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CODIGO_CONCEPTO, CANTIDAD FROM RESUMEND WHERE NUMERO_FACTURA = '41' AND "
                                 "ITEM_INVENTA IS NOT NULL ORDER BY CODIGO_CONCEPTO"),
                  true),
              QStringLiteral("10|2.5\n11|1\n13|-2"));
    EXPECT_EQ(impresos_, QList<QChar>{u'S'});
    EXPECT_TRUE(aviso_.isEmpty());
    EXPECT_TRUE(CopiaYaGuardada(grabacion_->Contexto(), captura_));
}

// Points are quantity by points per unit, without the fraction: 3 x 5 = 15, and 2.5 x 5 = 12.5 is
// stored as 12, not rounded up to 13.
TEST_F(Grabacion, PuntosDeCompraSonLaParteEnteraDelProducto) {
    Linea(10, 3, 7500, QStringLiteral("ARROZ"), 1, 5);
    Linea(13, 2.5, 1250, QStringLiteral("DULCE"), 1, 5);
    Pago(8750, 8750);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(
        Uno(QStringLiteral("SELECT VOVIRI_COMPRA FROM MOVIMIENTOD WHERE NUMERO_FACTURA = '41' ORDER BY CONSECUTIVO")),
        QStringLiteral("15\n12"));
}

TEST_F(Grabacion, PagosDetalladosRebajanLasVueltasDelEfectivo) {
    // With this setting at "S" the stored payments follow the detail rows of CdsModalidadPago, so
    // a sale can have several, each with its own entity data and BONO_INTERNO.
    registros_.Almacen.Columnas[QStringLiteral("DATOS_MODALIDAD_PAGO")] = QStringLiteral("S");
    VentaSencilla();
    captura_.CdsModalidadPago.AppendRecord({1, 1, 50000});
    datos::TClientDataSet& p = captura_.CdsModalidadPago;
    p.Append();
    p.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(5);
    p.FieldByName(QStringLiteral("ITEM")).SetAsInteger(1);
    p.FieldByName(QStringLiteral("VALOR")).SetAsFloat(3000);
    p.FieldByName(QStringLiteral("BONO_INTERNO")).SetAsString(QStringLiteral("S"));
    p.Post();
    // A save that fails after the payments gives the cash its change back,
    // so the retry does not take the change off twice.
    int vez = 0;
    // The hook runs once the rows have been written and before the save is final, so throwing here
    // makes the save fail at its latest point. The counter makes the first call fail and lets the
    // retry through with the same hook in place.
    grabacion_->DespuesDeEscribir = [&vez](const TBasesDocumento&) {
        if (++vez == 1)
            throw plataforma::Error(QStringLiteral("falla de prueba"));
    };
    EXPECT_FALSE(Grabar(u'S'));
    // The save moves the dataset's cursor, so the cash row is located again before its amount is
    // read.
    ASSERT_TRUE(p.Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {1, 1}));
    EXPECT_EQ(p.FieldByName(QStringLiteral("VALOR")).AsFloat(), 50000);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // The change is taken off once in spite of the two attempts: 50000 - 6800 = 43200. The
    // internal voucher keeps its row and its mark, but its 3000 is stored as 0.
    EXPECT_EQ(Uno(QStringLiteral("SELECT MODALIDAD_PAGO, VALOR, BONO_INTERNO FROM MOVIMIENTO_MODPAGOS WHERE "
                                 "NUMERO_FACTURA = '41' ORDER BY MODALIDAD_PAGO")),
              QStringLiteral("1|43200|N\n5|0|S"));
}

// One sale makes two notebook rows. The 20000 left on credit is a debit on client 123, the code
// without its digit, and the payment of 1000 is a credit on the full code 123-4, with the invoice
// number in its text.
TEST_F(Grabacion, VentaACreditoCargaElCuadernoDelClienteSinDigito) {
    VentaSencilla();
    datos::TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("VALOR_CREDITO")).SetAsFloat(20000);
    m.FieldByName(QStringLiteral("TOTAL_ABONOS")).SetAsFloat(1000);
    m.FieldByName(QStringLiteral("DEV_CARTERA")).SetAsInteger(0);
    m.Post();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT CLIENTE, DEBITO, CREDITO, CONCEPTO FROM CUADERNO_CLIENTES ORDER BY FECHA")),
              QStringLiteral("123|20000|0|Llevado a credito\n123-4|0|1000|Abono en factura de venta 41"));
}

// The kit's components were copied twice, posting their stock twice.
TEST_F(Grabacion, KitMueveElInventarioDeSusComponentesUnaVez) {
    Linea(20, 1, 5800, QStringLiteral("CANASTA"));
    // Components are tied to their kit by the number of its line, so it is taken right after the
    // line is added. Another call to Linea would move the counter on.
    const int linea = captura_.UltimoConsecutivoLinea;
    // The components are worth what the kit costs: 4800 + 1000 = 5800.
    for (auto [kit, codigo, cantidad, bruto] : {std::tuple{1, 10, 2.0, 4800.0}, {2, 13, 1.0, 1000.0}}) {
        datos::TClientDataSet& k = captura_.CdsKit;
        k.Append();
        k.FieldByName(QStringLiteral("CONSECUTIVO_M")).SetAsInteger(linea);
        k.FieldByName(QStringLiteral("CONSECUTIVO_KIT")).SetAsInteger(kit);
        k.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(codigo);
        k.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
        k.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
        k.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        k.FieldByName(QStringLiteral("VR_BRUTO")).SetAsFloat(bruto);
        k.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
        k.Post();
    }
    Pago(5800, 5800);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // The unit value of a component is its gross value divided by its quantity: 4800 / 2 = 2400
    // for article 10.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CODIGO_CONCEPTO_KIT, CANTIDAD, VR_UNITARIO FROM RESUMEND_KIT ORDER BY 1")),
              QStringLiteral("10|2|2400\n13|1|1000"));
    // Stock leaves as a negative quantity, -2 and -1. COUNT(*) shows that each component was
    // posted in a single movement.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CODIGO, SUM(CANTIDAD), COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE "
                                 "DOCUMENTO LIKE 'SC%' GROUP BY CODIGO ORDER BY CODIGO"),
                  true),
              QStringLiteral("10|-2|1\n13|-1|1"));
}

// The partial return of an earlier day's invoice marks that day's file once
// the return is stored, and not at all when it is not.
TEST_F(Grabacion, DevolucionParcialDeOtroDiaMarcaSuArchivo) {
    const QDate ayer = plataforma::Hoy().addDays(-1);
    // The day's file is named after the till and the date as ddMMyy. DiaOrigen receives this same
    // text further down, which is how the save finds the file of the original invoice.
    const QString dia = ayer.toString(QStringLiteral("ddMMyy"));
    const QString archivo =
        QDir(registros_.Rutas.BaseDatos).filePath(registros_.Rutas.Caja + dia + QStringLiteral(".PJQ"));
    {
        // Yesterday's file: today's as it stood, with yesterday's invoice.
        Estacion(
            QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
                           "TIPO_FACTURA) VALUES (1, 'F9', 'YESTERDAY', 1, 1, 2, '', 1)"));
        Estacion(
            QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                           "SUBCODIGO, CLASE_CONCEPTO, CANTIDAD, TIPO_FACTURA) VALUES (1, 'F9', 4, 10, 1, 1, 3, 1)"));
    }
    // The database is closed while its file is copied, so that the copy is complete and the engine
    // is not holding the file. It is opened again before any other statement runs.
    dm_->IBDtbEstacion.Close();
    ASSERT_TRUE(QFile::copy(dm_->ConexionEstacion().ruta, archivo));
    dm_->IBDtbEstacion.Open(dm_->ConexionEstacion());
    // The invoice must exist in yesterday's copy alone. Left in today's file, it could be found
    // there and the test would prove nothing about the other one.
    Estacion(QStringLiteral("DELETE FROM MOVIMIENTOD"));
    Estacion(QStringLiteral("DELETE FROM MOVIMIENTOM"));
    const fb::Conexion deAyer = dm_->ConexionArchivoLocal(registros_.Rutas.Caja + dia + QStringLiteral(".PJQ"));
    ASSERT_EQ(FilasDe(deAyer, QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM")).join(u';'),
              QStringLiteral("F9"));

    // A partial return points to its origin on two levels: the capture holds the day, the number
    // and the type of the invoice, and the returned line holds the original line in
    // CONSECUTIVO_ORIGEN.
    captura_.MarcaDevolucionParcial = true;
    captura_.DiaOrigen = dia;
    captura_.FacturaOrigen = QStringLiteral("F9");
    captura_.TipoFacturaOrigen = 1;
    Encabezado(QStringLiteral("DEV-01-00000004"), 1);
    // One of the 3 units on invoice F9 goes back, so the quantity, the line's total and the
    // payment are all negative.
    Linea(10, -1, -2500, QStringLiteral("ARROZ"));
    datos::TClientDataSet& d = captura_.CdsDetalle;
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
    d.Edit();
    d.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).SetAsInteger(4);
    d.FieldByName(QStringLiteral("MARCA_DEV")).SetAsString(QStringLiteral("S"));
    d.Post();
    Pago(-2500, -2500);
    // A failed save leaves yesterday's invoice unmarked.
    Estacion(QStringLiteral("ALTER TABLE MOVIMIENTO_MODPAGOS ADD CONSTRAINT CHK_PRUEBA_PAGO CHECK (VALOR > 0)"));
    // The payment of -2500 breaks VALOR > 0, so the station refuses the document. Yesterday's file
    // is a separate database, and the save has to leave it without a mark.
    EXPECT_FALSE(Grabar(u'D'));
    EXPECT_EQ(FilasDe(deAyer, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE DOC_RELACION = 'DEV-PARCIAL'"))
                  .join(u';'),
              QStringLiteral("0"));
    EXPECT_TRUE(FilasDe(deAyer, QStringLiteral("SELECT * FROM DEV_PARCIAL")).isEmpty());
    Estacion(QStringLiteral("ALTER TABLE MOVIMIENTO_MODPAGOS DROP CONSTRAINT CHK_PRUEBA_PAGO"));
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    EXPECT_EQ(FilasDe(deAyer, QStringLiteral("SELECT DOC_RELACION FROM MOVIMIENTOM")).join(u';'),
              QStringLiteral("DEV-PARCIAL"));
    EXPECT_EQ(FilasDe(deAyer, QStringLiteral("SELECT DEV_PARCIAL FROM MOVIMIENTOD")).join(u';'), QStringLiteral("S"));
    // The returned quantity is recorded as a positive 1 although the line was captured as -1. The
    // 4 is the line of the original invoice.
    EXPECT_EQ(FilasDe(deAyer, QStringLiteral("SELECT DEP_NUMERO_DEVOLUCION, DEP_NUMERO_FACTURA, DEP_CONSECUTIVO, "
                                             "DEP_CANTIDAD FROM DEV_PARCIAL"))
                  .join(u';'),
              QStringLiteral("DEV-01-00000004|F9|4|1"));
    // The line of the return is stored under the number of the line it gives back, 4, although it
    // is the first of its own document.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO FROM MOVIMIENTOD WHERE NUMERO_FACTURA = 'DEV-01-00000004'")),
              QStringLiteral("4"));
}

// ---- Payment summaries -------------------------------------------------------------

struct CasoCadena {
    const char* nombre;
    // Amounts of MODALIDAD1 to MODALIDAD8 in that order, so position 0 is cash and position 2 the
    // credit card.
    std::array<double, 8> medios;
    // When true, the store has its own names for means 1 and 4, and these are printed without the
    // padding of the fixed labels.
    bool conNombres;
    const char* esperado;
};

TEST(CadenaModalidad, LineasPorMedio) {
    const CasoCadena casos[] = {
        {"solo tarjeta", {0, 0, 40000, 0, 0, 0, 0, 0}, false, "\rTarjeta crédito: 40,000.00"},
        {"redondeo a unidades", {0.4, 0.5, 1.5, 0, 0, 0, 0, 0}, false, "\rTarjeta crédito: 2.00"},
        {"nombres del almacén", {1000, 0, 0, 250, 0, 0, 0, 0}, true, "EFECTIVO: 1,000.00\rCHEQUE: 250.00"},
        {"rótulos fijos", {1000, 0, 0, 0, 0, 0, 0, 7}, false, "       Efectivo: 1,000.00\r          Vales: 7.00"},
    };
    for (const CasoCadena& c : casos) {
        datos::TClientDataSet m;
        for (int n = 1; n <= 8; ++n)
            m.AddField(QStringLiteral("MODALIDAD%1").arg(n), datos::ftFloat);
        m.CreateDataSet();
        m.Append();
        for (int n = 1; n <= 8; ++n)
            m.FieldByName(QStringLiteral("MODALIDAD%1").arg(n)).SetAsFloat(c.medios[size_t(n - 1)]);
        m.Post();
        TAlmacen a;
        if (c.conNombres) {
            a.NombreFormaPago[0] = QStringLiteral("EFECTIVO");
            a.NombreFormaPago[3] = QStringLiteral("CHEQUE");
        }
        EXPECT_EQ(CadenaModalidad(m, a), QString::fromUtf8(c.esperado)) << c.nombre;
    }
}

// Lists the rows of means 3 in the dataset's order and closes each with "\r"; the debit row of
// 5000 is left out. The cents are kept here, as in 1,500.50, whereas the summary by means rounds
// to units.
TEST(CadenaModalidad, TarjetasDeCredito) {
    datos::TClientDataSet p;
    DefinirCdsModalidadPago(p);
    p.CreateDataSet();
    for (auto [medio, valor, entidad] : {std::tuple{3, 30000.0, "VISA"}, {2, 5000.0, "DEBITO"}, {3, 1500.5, "AMEX"}}) {
        p.Append();
        p.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(medio);
        p.FieldByName(QStringLiteral("ITEM")).SetAsInteger(p.RecordCount() + 1);
        p.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        p.FieldByName(QStringLiteral("NOMBRE_ENTIDAD")).SetAsString(QString::fromLatin1(entidad));
        p.Post();
    }
    EXPECT_EQ(CadenaModalidadTarjeta(p), QStringLiteral("VISA:30,000.00\rAMEX:1,500.50\r"));
}

// ---- Card commissions --------------------------------------------------------------

TEST_F(Grabacion, ComisionesDeTarjeta) {
    Estacion(
        QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, MANEJA_COMISION, PORCENTAJE_COMISION, "
                       "PORCENTAJE_RETEFUENTE, PORCENTAJE_RETEIVA, PORCENTAJE_RETEICA) VALUES (7, 'VISA', 'S', "
                       "3, 1.5, 15, 0.5)"));
    Estacion(QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, MANEJA_COMISION) VALUES (8, 'SIN', 'N')"));
    datos::TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(100000);
    m.FieldByName(QStringLiteral("TOTAL_IVA")).SetAsFloat(15966);
    m.Post();
    datos::TClientDataSet& p = captura_.CdsModalidadPago;
    int item = 0;
    for (auto [medio, valor, entidad] :
         {std::tuple{3, 40000.0, 7}, {1, 20000.0, 7}, {4, 10000.0, 7}, {2, 20000.0, 7}, {3, 10000.0, 8}}) {
        p.Append();
        p.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(medio);
        p.FieldByName(QStringLiteral("ITEM")).SetAsInteger(++item);
        p.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        p.FieldByName(QStringLiteral("ENTIDAD")).SetAsInteger(entidad);
        p.Post();
    }
    // The commissions are written inside a transaction that the caller owns. The test starts and
    // commits it here, as GrabarComisionTarjeta receives it already running.
    fb::Transaction tr(dm_->IBDtbEstacion);
    tr.StartTransaction();
    GrabarComisionTarjeta(m, p, dm_->IBDtbEstacion, tr);
    tr.Commit();
    // Cash, cheque and the entity without commission write nothing.
    EXPECT_EQ(Uno(QStringLiteral("SELECT COT_MODALIDAD_PAGO, COT_VALOR_PAGADO, COT_POR_IVA, COT_IVA, COT_COMISION, "
                                 "COT_RETEFUENTE, COT_RETEIVA, COT_RETEICA, COT_VALOR_FINAL FROM COMISION_TARJETA "
                                 "ORDER BY COT_MODALIDAD_PAGO DESC")),
              QStringLiteral("3|40000|40|6386|1200|600|958|200|37042\n2|20000|20|3193|600|300|479|100|18521"));
}

// ---- Numbers -----------------------------------------------------------------------

TEST_F(Grabacion, FacturaNumeradaPorElAlmacenSeReservaConSuTipo) {
    // With 'A' the number comes from the store's counter at the time of saving, so the 41 that the
    // document was opened with is replaced.
    registros_.TipoNumeracion = u'A';
    VentaSencilla();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("12345"));
    // The reservation joins the number and the document type, "12345-1" for type 1, so the same
    // number under another type would be a different row.
    EXPECT_EQ(Uno(QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO WHERE NUMERO_FACTURA = '12345-1'"), true),
              QStringLiteral("12345-1"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM ALMACEN WHERE CODIGO = 1"), true),
              QStringLiteral("12346"));
    EXPECT_EQ(FilasDocumento(QStringLiteral("12345"), true), FilasDocumento(QStringLiteral("12345"), false));
    // The cashier is told because the stored number differs from the one the document had on
    // screen. A sale saved under its own number leaves this notice empty.
    EXPECT_EQ(aviso_, QStringLiteral(" Consecutivo 41 ya fue utilizado. Este documento fue guardado con el n° 12345"));
}

// Another till that reserved the counter's number first.
TEST_F(Grabacion, NumeroReservadoPorOtraCajaTomaElSiguiente) {
    registros_.TipoNumeracion = u'A';
    // The document already has the number the store's counter offers, so the clash comes from the
    // other till's reservation and not from an outdated number.
    Encabezado(QStringLiteral("12345"), 1);
    Tienda(
        QStringLiteral("INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA, USUARIO, TURNO) VALUES ('12345-1', 2, 2, 1)"));
    VentaSencilla();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // The first attempt meets the reservation "12345-1" and the second takes 12346. The counter is
    // left at the number after it, 12347.
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("12346"));
    EXPECT_EQ(grabacion_->Intentos(), 2);
    EXPECT_EQ(aviso_,
              QStringLiteral(" Consecutivo 12345 ya fue utilizado. Este documento fue guardado con el n° 12346"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM ALMACEN WHERE CODIGO = 1"), true),
              QStringLiteral("12347"));
    EXPECT_EQ(FilasDocumento(QStringLiteral("12345"), false), 0);
}

// Past the bound of attempts nothing is stored and the cashier is told.
TEST_F(Grabacion, ReservasRechazadasSinFinTerminanSinGuardar) {
    registros_.TipoNumeracion = u'A';
    // Takes two more consecutive numbers than the bound of attempts, so the save has to give up
    // before it reaches a free one.
    for (int n = 12345; n < 12345 + kIntentosGrabacion + 2; ++n)
        Tienda(QStringLiteral("INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA, USUARIO, TURNO) VALUES ('%1-1', 2, 2, 1)")
                   .arg(n));
    VentaSencilla();
    EXPECT_FALSE(Grabar(u'S'));
    // The count ends one past the bound: that is the attempt at which the save stops and reports
    // that it has no number.
    EXPECT_EQ(grabacion_->Intentos(), kIntentosGrabacion + 1);
    EXPECT_TRUE(mensajes_.join(u'\n').contains(kMensajeSinConsecutivo)) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QStringLiteral("0"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM"), true), QStringLiteral("0"));
    EXPECT_TRUE(impresos_.isEmpty());
    // The document goes back to the number it had before the save, not to the last one tried, so
    // it remains as the cashier had it.
    EXPECT_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), QStringLiteral("41"));
}

TEST_F(Grabacion, CajaPorPartesSaltaUnNumeroUsadoUnaVez) {
    // The number is built from two parts, the till's prefix and its counter: "PF" and 7 give PF7.
    registros_.Caja.ConsecutivoXPartes = QStringLiteral("S");
    registros_.Caja.PrefijoFactura = QStringLiteral("PF");
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '7'"));
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
                       "TIPO_FACTURA) VALUES (1, 'PF7', 'TODAY', 1, 1, 2, '', 1)"));
    VentaSencilla();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // PF7 belongs to the row inserted above, so PF8 is used and the counter moves to 9. Counting
    // on from 7 by one would leave it at 8, a number already spent. The store's copy of the till
    // gets the same 9.
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("PF8"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringLiteral("9"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA WHERE CODIGO = 1"), true), QStringLiteral("9"));
}

// Here the number has no prefix. A stored row already uses 41, so the save moves on to 42 and
// leaves 43 in the till's counter, in the station and in the store.
TEST_F(Grabacion, CajaSinPartesTomaElPrimerNumeroLibre) {
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
                       "TIPO_FACTURA) VALUES (1, '41', 'TODAY', 1, 1, 2, '', 1)"));
    VentaSencilla();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("42"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringLiteral("43"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA WHERE CODIGO = 1"), true), QStringLiteral("43"));
    EXPECT_EQ(aviso_, QStringLiteral(" Consecutivo 41 ya fue utilizado. Este documento fue guardado con el n° 42"));
}

struct CasoPruebas {
    // Class handed to Grabar, "S" or "D". It also decides which number the document is opened
    // with.
    QChar clase;
    // Column of CAJA with the test counter of that class, the one that has to move on after the
    // save.
    const char* columna;
};

// In test mode each class numbers from its own counter: 5 gives PRUEBA5 for "S" and NCP5 for "D".
// The station stores the document and the counter goes to 6, but nothing is reserved in the store
// and no rows are copied to it, even with numbering 'A' set.
TEST_F(Grabacion, ModoPruebasAvanzaSuSerieSinReservarNiCopiar) {
    for (const CasoPruebas& c : {CasoPruebas{u'S', "PRUEBAS_CONS_INI_FACT_FE"}, {u'D', "PRUEBAS_CONS_INI_NC_FE"}}) {
        SCOPED_TRACE(c.columna);
        Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'S', %1 = 5").arg(QString::fromLatin1(c.columna)));
        // The setting is changed in the table and also in registros_, the values already in
        // memory, so that the two agree during the save.
        registros_.Caja.PruebasFE = QStringLiteral("S");
        registros_.TipoNumeracion = u'A';
        const QString numero = c.clase == u'S' ? QStringLiteral("PRUEBA5") : QStringLiteral("NCP5");
        // Starts a clean document on each turn; otherwise the lines of the first class would be
        // saved again with the second.
        captura_.NuevoDocumento(registros_.Venta);
        Encabezado(numero, 1);
        VentaSencilla();
        ASSERT_TRUE(Grabar(c.clase)) << grabacion_->Error().toStdString();
        EXPECT_EQ(grabacion_->NumeroFinal(), numero);
        EXPECT_EQ(Uno(QStringLiteral("SELECT %1 FROM CAJA").arg(QString::fromLatin1(c.columna))), QStringLiteral("6"));
        EXPECT_EQ(FilasDocumento(numero, true), 0);
        EXPECT_GT(FilasDocumento(numero, false), 0);
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM CONSECUTIVO"), true), QStringLiteral("0"));
    }
}

// Two debit notes one after the other keep the numbers they were opened with. The counter ends at
// 9, the next one free, in the store and in the station, so neither falls behind.
TEST_F(Grabacion, NotasDebitoTomanNumerosSeguidos) {
    for (const char* numero : {"ND7", "ND8"}) {
        captura_.NuevoDocumento(registros_.Venta);
        Encabezado(QString::fromLatin1(numero), 3);
        VentaSencilla();
        ASSERT_TRUE(Grabar(u'N')) << grabacion_->Error().toStdString();
        EXPECT_EQ(grabacion_->NumeroFinal(), QString::fromLatin1(numero));
    }
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN WHERE CODIGO = 1"), true),
              QStringLiteral("9"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN")), QStringLiteral("9"));
}

TEST_F(Grabacion, DevolucionQuitaLineasVaciasYRegistraSuNumero) {
    Encabezado(QStringLiteral("DEV-01-00000003"), 1);
    // A real line followed by two blank ones: the blank lines must go without taking the returned
    // article with them.
    Linea(10, -1, -2500, QStringLiteral("ARROZ"));
    Linea(0, 1, 0, QString());
    Linea(0, 1, 0, QString());
    Pago(-2500, -2500);
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOD WHERE NUMERO_FACTURA = 'DEV-01-00000003'")),
              QStringLiteral("1"));
    // The blank lines are removed from the captured document itself and not merely skipped while
    // writing, so what stays in memory matches what was stored.
    EXPECT_EQ(captura_.CdsDetalle.RecordCount(), 1);
    // The return's number is registered as it is, without the document type that is added to an
    // invoice numbered by the store.
    EXPECT_EQ(Uno(QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO"), true), QStringLiteral("DEV-01-00000003"));
}

// Sales one after the other through one save keep its statements prepared;
// a save after the till's connections were opened again prepares them
// anew, and every sale's rows are the same as the first's.
TEST_F(Grabacion, VentasSeguidasYConexionesReabiertasGuardanLasMismasFilas) {
    // Puts the lines of the station and the stock rows of the store into one text, so a single
    // comparison covers both databases.
    const auto filas = [this](const QString& numero) {
        return Uno(QStringLiteral("SELECT CODIGO_CONCEPTO, CANTIDAD, VALOR_TOTAL FROM MOVIMIENTOD WHERE "
                                  "NUMERO_FACTURA = '%1' ORDER BY CONSECUTIVO")
                       .arg(numero)) +
               u'/' +
               Uno(QStringLiteral("SELECT CODIGO_CONCEPTO, CANTIDAD FROM RESUMEND WHERE NUMERO_FACTURA = '%1' "
                                  "ORDER BY CODIGO_CONCEPTO")
                       .arg(numero),
                   true);
    };
    for (int venta = 0; venta < 3; ++venta) {
        SCOPED_TRACE(venta);
        const QString numero = QString::number(41 + venta);
        captura_.NuevoDocumento(registros_.Venta);
        Encabezado(numero, 1);
        VentaSencilla();
        // A prepared statement belongs to the connection it was prepared on. Closing both
        // databases ends those of the first two sales, so the third save must not use them again.
        if (venta == 2) {
            dm_->IBDtbEstacion.Close();
            dm_->IBDtbAdmin.Close();
            dm_->IBDtbEstacion.Open(dm_->ConexionEstacion());
            dm_->IBDtbAdmin.Open(dm_->ConexionAdmin());
        }
        ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(grabacion_->NumeroFinal(), numero);
        EXPECT_EQ(filas(numero), filas(QStringLiteral("41")));
        EXPECT_EQ(FilasDocumento(numero, true), FilasDocumento(numero, false));
    }
    // Three sales used 41, 42 and 43, so reopening the connections neither skipped nor repeated a
    // number.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringLiteral("44"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Failures ---------------------------------------------------------------------

// The save tells nothing itself: a refused document comes back with its
// message, for the screen to show.
TEST_F(Grabacion, ElRechazoVuelveConSuMensajeSinCajaDeMensaje) {
    Estacion(QStringLiteral("ALTER TABLE MOVIMIENTOD ADD CONSTRAINT CHK_PRUEBA_LINEA CHECK (CODIGO_CONCEPTO <> 13)"));
    Linea(13, 1, 500, QStringLiteral("DULCE"));
    Pago(500, 500);
    // Calls the save itself and not the fixture's helper, so the empty mensajes_ below speaks for
    // the save alone.
    const TResultadoGrabacion resultado = grabacion_->Grabar(u'S');
    EXPECT_FALSE(resultado.Guardado);
    EXPECT_TRUE(resultado.Mensaje.contains(QStringLiteral("CHK_PRUEBA_LINEA"))) << resultado.Mensaje.toStdString();
    EXPECT_EQ(resultado.Mensaje, grabacion_->Error());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Showing the message is a separate step that works from the result: this call adds the one
    // message that the cashier sees.
    AvisarResultado(resultado);
    EXPECT_EQ(mensajes_.size(), 1);
}

// A line the database refuses half-way through the lines left the header and
// the first lines committed and the document printed.
TEST_F(Grabacion, LineaRechazadaNoDejaNadaEnNingunaBase) {
    Estacion(QStringLiteral("ALTER TABLE MOVIMIENTOD ADD CONSTRAINT CHK_PRUEBA_LINEA CHECK (CODIGO_CONCEPTO <> 13)"));
    Linea(10, 1, 2500, QStringLiteral("ARROZ"));
    // The refused article is the second of three lines, so the header and the first line have been
    // written when the error arrives and have to be taken back with it.
    Linea(13, 1, 500, QStringLiteral("DULCE"));
    Linea(11, 1, 100, QStringLiteral("BOLSA"), 1, 0, 0);
    Pago(3100, 3100);
    EXPECT_FALSE(Grabar(u'S'));
    EXPECT_TRUE(grabacion_->Error().contains(QStringLiteral("CHK_PRUEBA_LINEA"))) << grabacion_->Error().toStdString();
    EXPECT_EQ(FilasDocumento(QStringLiteral("41"), false), 0);
    EXPECT_EQ(FilasDocumento(QStringLiteral("41"), true), 0);
    EXPECT_TRUE(impresos_.isEmpty());
    // A save that fails does not spend its number: the counter still has 41 for the retry.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringLiteral("41"));
    // Mended on screen, the retry stores it once under the same number.
    datos::TClientDataSet& d = captura_.CdsDetalle;
    // The constraint is still in place. Changing the article from 13 to 10 is what makes the line
    // acceptable, as a correction on screen would.
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {13}));
    d.Edit();
    d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(10);
    d.Post();
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(grabacion_->NumeroFinal(), QStringLiteral("41"));
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMIENTOM"), QStringLiteral("41"), false), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMIENTOD"), QStringLiteral("41"), true), 3);
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringLiteral("42"));
    EXPECT_EQ(impresos_, QList<QChar>{u'S'});
}

// A store that refuses the copy (a row of the number already there) keeps the
// station file from storing the sale either.
TEST_F(Grabacion, CopiaRechazadaPorLaTiendaNoGuardaEnLaEstacion) {
    // The exception has to exist before the trigger that names it. The trigger is created in the
    // store alone, so the station would accept the payment and the refusal comes from the copy.
    Tienda(QStringLiteral("CREATE EXCEPTION EX_PRUEBA 'copia rechazada'"));
    Tienda(
        QStringLiteral("CREATE TRIGGER PRUEBA_MODPAGOS FOR MOVIMIENTO_MODPAGOS BEFORE INSERT AS BEGIN "
                       "EXCEPTION EX_PRUEBA; END"));
    VentaSencilla();
    EXPECT_FALSE(Grabar(u'S'));
    EXPECT_EQ(FilasDocumento(QStringLiteral("41"), false), 0);
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOD"), true), QStringLiteral("0"));
    EXPECT_TRUE(impresos_.isEmpty());
    EXPECT_TRUE(mensajes_.join(u'\n').contains(QStringLiteral("copia rechazada")))
        << mensajes_.join(u'\n').toStdString();
}

TEST_F(Grabacion, ImpresionFallidaAvisaYLaVentaQuedaGuardada) {
    // Printing comes after the sale is stored, so its failure cannot undo anything: Grabar still
    // answers true, the cashier gets a message and the row stays.
    imprimir_ = false;
    VentaSencilla();
    EXPECT_TRUE(Grabar(u'S'));
    EXPECT_TRUE(mensajes_.join(u'\n').contains(kMensajeErrorImpresion)) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMIENTOM"), QStringLiteral("41"), false), 1);
}

TEST_F(Grabacion, LaCopiaDeSeguridadLlevaElNumeroFinalAntesDeConfirmar) {
    registros_.TipoNumeracion = u'A';
    QString copiado;
    // The copy is written between the choice of the number and the commit. It must carry the final
    // 12345 and not the 41 on screen: after a restart, that number is what lets the stored sale be
    // found.
    grabacion_->GuardarCopia = [&] {
        copiado = captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        // Not yet stored when the copy is written.
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")), QStringLiteral("0"));
    };
    VentaSencilla();
    // Asked before the save, the same check has to say no; otherwise a sale that was never stored
    // would be taken as finished and lost.
    EXPECT_FALSE(CopiaYaGuardada(grabacion_->Contexto(), captura_));
    ASSERT_TRUE(Grabar(u'S'));
    EXPECT_EQ(copiado, QStringLiteral("12345"));
    EXPECT_TRUE(CopiaYaGuardada(grabacion_->Contexto(), captura_));
}

// ---- Across the day's turn ---------------------------------------------------------

// A till stopped between the save's commit and the deletion of its crash
// copy, started on a later day, put the stored sale back on screen: the
// check looked in today's station file only, and a second save stored it
// twice.
TEST_F(Grabacion, LaCopiaDeUnaVentaGuardadaOtroDiaSeReconoce) {
    const QString copia = carpeta_ + QStringLiteral("/copia");
    ASSERT_TRUE(QDir().mkpath(copia));
    const struct {
        const char* nombre;
        const char* controlExistencia;  // "N": the sale reaches the store at the shift's closing
        // Whether the sale is saved before the restart. It is also the answer expected from
        // CopiaYaGuardada.
        bool guardada;
        bool sinArchivoDelDia;  // the day's station file no longer in the folder
    } casos[] = {
        {"EnElArchivoDeSuDia", "S", true, false},
        {"SoloEnLaTienda", "S", true, true},
        {"SoloSuNumeroEnLaTienda", "N", true, true},
        {"NuncaGuardada", "S", false, false},
    };
    // Moves on by one day per case, so each restart falls on the day after the sale and the file
    // of the sale's day is no longer the current one.
    QDate dia = plataforma::Hoy();
    int numero = 41;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        registros_.Venta.ControlExistencia = QString::fromLatin1(caso.controlExistencia);
        captura_.NuevoDocumento(registros_.Venta);
        // Each case has its own number, starting at 42, so a sale stored by an earlier case cannot
        // answer for this one.
        Encabezado(QString::number(++numero), 1);
        VentaSencilla();
        // The save writes the crash copy and nothing in this test deletes it until the end of the
        // case, which leaves the folder as a till stopped right after the commit would.
        grabacion_->GuardarCopia = [&] { GuardarTemporal(captura_, copia, 2); };
        if (caso.guardada) {
            ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
        } else {
            // Without a save the hook does not run, so the copy of the unsaved sale is written
            // directly.
            ASSERT_TRUE(GuardarTemporal(captura_, copia, 2));
        }
        // The path is worked out before dia moves on, because it must name the file of the day of
        // the sale and not that of the restart.
        const QString archivoDia = basedatos::ArchivoBaseCaja(registros_.Rutas.BaseDatos, registros_.Rutas.Caja, dia);
        dia = dia.addDays(1);
        Reiniciar(dia);
        // A fatal failure inside Reiniciar returns from that function alone, so without this check
        // the test would go on with a till that did not start.
        if (HasFatalFailure())
            return;
        if (caso.sinArchivoDelDia) {
            // With the day's file out of reach the answer has to come from the store: from the
            // copied sale when stock is controlled, and from its registered number alone in the
            // "N" case.
            ASSERT_TRUE(QFile::rename(archivoDia, archivoDia + QStringLiteral(".aparte")));
        }
        TCapturaVenta recuperada;
        // The copy is read into a separate capture, as a restarted till does, so what is checked
        // comes from the disk and not from captura_.
        recuperada.Crear();
        ASSERT_EQ(RecuperarTemporal(recuperada, copia, 2), TRecuperacion::Recuperada);
        EXPECT_EQ(CopiaYaGuardada(grabacion_->Contexto(), recuperada), caso.guardada);
        // Removed so that the next case cannot recover this one's copy.
        BorrarTemporal(copia, 2);
    }
}

// A sale opened before midnight and saved after it stored TIEMPO_REGISTRO
// from the two times of day (-86040 for 23:59 to 00:05), which its SMALLINT
// column refused: the sale could not be saved at all.
TEST_F(Grabacion, TiempoDeRegistroCuentaLaMedianocheYCabeEnSuColumna) {
    const QDateTime guardada(plataforma::Hoy(), QTime(0, 5));
    // Holds the clock at five past midnight while the object lives, so the elapsed time is exact
    // however long the saves take.
    plataforma::RelojFijo reloj(guardada);
    // Six minutes across midnight are 360 seconds. Three days are 259200, above the 32767 that a
    // SMALLINT holds, so the largest value is stored. An opening time one minute ahead of the
    // clock would give -60 and is stored as 0.
    const struct {
        const char* nombre;
        QDateTime abierta;
        int segundos;
    } casos[] = {
        {"AbiertaAntesDeLaMedianoche", guardada.addSecs(-360), 360},
        {"AbiertaHaceTresDias", guardada.addDays(-3), 32767},
        {"RelojAtrasadoDesdeQueSeAbrio", guardada.addSecs(60), 0},
    };
    int numero = 41;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        captura_.NuevoDocumento(registros_.Venta);
        const QString n = QString::number(++numero);
        Encabezado(n, 1);
        captura_.CdsMaestro.Edit();
        // HORA receives a date together with the time, and the date is what makes the difference
        // right when midnight lies in between.
        captura_.CdsMaestro.FieldByName(QStringLiteral("HORA")).SetAsDateTime(caso.abierta);
        captura_.CdsMaestro.Post();
        VentaSencilla();
        ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
        EXPECT_EQ(Uno(QStringLiteral("SELECT TIEMPO_REGISTRO FROM MOVIMIENTOM WHERE NUMERO_FACTURA = '%1'").arg(n)),
                  QString::number(caso.segundos));
        // The store received the sale too, so the value did not stop the copy either.
        EXPECT_EQ(Cuenta(QStringLiteral("MOVIMIENTOM"), n, true), 1);
    }
}

}  // namespace
}  // namespace prueba
