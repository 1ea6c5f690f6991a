// Layaways on copies of the shared store and till template (embedded
// engine): the customer search, the advances' cap, rows and numbering from
// the shared "RC" counter, the receipt's balance, the invoicing of the
// fully paid lines into a sale; then, on the loopback server, an advance
// whose station rows fail after the store's.
#include "till/core/CapturaVenta.h"
#include "till/documents/Separacion.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/tender/ReciboCaja.h"

#include "platform/Reloj.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Serves both as the day of the fixed clock and as the date of the advances, so the results do not
// depend on when the tests run.
const QDate kHoySeparacion(2026, 6, 10);

// Layaway S-1 of customer 800 (total 300): line 1 of 100 with VAT, line 2 of
// 100 whose total carries consumption tax (base 80 + VAT 10 + consumption
// 10), line 3 already invoiced. Customer 801 has none.
const QStringList kDatos = {
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('800', 'ANA', 'RUIZ')"),
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('801', 'LUIS')"),
    QStringLiteral("INSERT INTO SEPARACIONM (SEM_ALMACEN, SEM_NUMERO_SEPARACION, SEM_FECHA, SEM_CLIENTE, "
                   "SEM_TOTAL_NETO) VALUES (1, 'S-1', '2026-06-01', '800', 300)"),
    QStringLiteral("INSERT INTO SEPARACIOND (SED_ALMACEN, SED_NUMERO_SEPARACION, SED_CONSECUTIVO, "
                   "SED_CODIGO_CONCEPTO, SED_SUBCODIGO, SED_CLASE_CONCEPTO, SED_TEXTO, SED_VALOR_UNITARIO, "
                   "SED_CANTIDAD, SED_VALOR_TOTAL, SED_TARIFA_IVA, SED_VALOR_IVA, SED_VALOR_CONSUMO, "
                   "SED_VALOR_BASE, SED_VALOR_TOTAL_CAPTURA) VALUES "
                   "(1, 'S-1', 1, 10, 1, 1, 'ARROZ', 84.0336, 1, 84.0336, 19, 15.9664, 0, 84.0336, 100)"),
    QStringLiteral("INSERT INTO SEPARACIOND (SED_ALMACEN, SED_NUMERO_SEPARACION, SED_CONSECUTIVO, "
                   "SED_CODIGO_CONCEPTO, SED_SUBCODIGO, SED_CLASE_CONCEPTO, SED_TEXTO, SED_VALOR_UNITARIO, "
                   "SED_CANTIDAD, SED_VALOR_TOTAL, SED_TARIFA_IVA, SED_VALOR_IVA, SED_VALOR_CONSUMO, "
                   "SED_VALOR_BASE, SED_VALOR_TOTAL_CAPTURA) VALUES "
                   "(1, 'S-1', 2, 11, 1, 1, 'VINO', 40, 2, 80, 12.5, 10, 10, 80, 100)"),
    QStringLiteral("INSERT INTO SEPARACIOND (SED_ALMACEN, SED_NUMERO_SEPARACION, SED_CONSECUTIVO, "
                   "SED_CODIGO_CONCEPTO, SED_SUBCODIGO, SED_CLASE_CONCEPTO, SED_TEXTO, SED_VALOR_TOTAL, "
                   "SED_VALOR_TOTAL_CAPTURA, SED_FACTURADO_CON) VALUES "
                   "(1, 'S-1', 3, 12, 1, 1, 'PAN', 100, 100, 'F-9')"),
};

// Each test works on its own copies of the store (tienda_) and the station (estacion_), so
// counters and rows changed by one test do not reach the next.
class Separaciones : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        plataforma::FijarReloj(QDateTime(kHoySeparacion, QTime(10, 0)));
        tienda_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"))));
        estacion_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::PlantillaCompleta, carpeta_ + QStringLiteral("/ESTACION.PJQ"))));
        prueba::Ejecutar(tienda_, kDatos);
    }
    void TearDown() override {
        // The fixed clock outlives the fixture unless it is released, and later tests would still
        // see 10:00 of that day.
        plataforma::LiberarReloj();
        estacion_.Close();
        tienda_.Close();
        PruebaConMensajes::TearDown();
    }
    // T asks the store and E the station. Both return one value as text, which is why the queries
    // below join rows with LIST and columns with ||.
    QString T(const QString& sql) { return prueba::Valor(tienda_, sql); }
    QString E(const QString& sql) { return prueba::Valor(estacion_, sql); }
    QString Consecutivo() {
        return T(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'RC'"));
    }
    void Anticipo(int linea, int codigo, double valor, const char* recibo = "00000090") {
        prueba::Ejecutar(tienda_, {QStringLiteral("INSERT INTO SEPARACIONA (SEA_ALMACEN, SEA_NUMERO_RECIBO, "
                                                  "SEA_CONSECUTIVO, SEA_NUMERO_SEPARACION, SEA_CODIGO_CONCEPTO, "
                                                  "SEA_SUBCODIGO, SEA_VALOR_ANTICIPO) VALUES (1, '%1', %2, 'S-1', "
                                                  "%3, 1, %4)")
                                       .arg(QString::fromLatin1(recibo))
                                       .arg(linea)
                                       .arg(codigo)
                                       .arg(valor)});
    }
    // Builds an advance as the screen would hand it over, with the lines already read. The lines
    // reflect the store at this moment, so advances a test needs must be inserted before. The
    // reading transaction is finished here, and GrabarTodo is later given the databases instead.
    std::unique_ptr<TAbonoSeparacion> Abono() {
        auto a = std::make_unique<TAbonoSeparacion>();
        a->Datos.Almacen = 1;
        a->Datos.Caja = 1;
        a->Datos.Turno = 7;
        a->Datos.Usuario = 2;
        a->Datos.Formato = 1012;
        a->Cliente = QStringLiteral("800");
        a->NombreCliente = QStringLiteral("ANA RUIZ");
        a->Separacion = QStringLiteral("S-1");
        a->TotalSeparacion = Moneda::DesdeDouble(300);
        a->Fecha = kHoySeparacion;
        fb::Transaction tr(tienda_);
        tr.StartTransaction();
        a->CargarLineas(tr);
        tr.Commit();
        return a;
    }
    // Line linea's VR_PAGADO typed as valor and kept within its bounds.
    static Moneda Pagar(TAbonoSeparacion& a, int linea, double valor) {
        // The edit below acts on the current record, so a line that is not found would change
        // another one.
        EXPECT_TRUE(a.CdsSepara.Locate(QStringLiteral("CONSECUTIVO"), {linea}));
        a.CdsSepara.Edit();
        a.CdsSepara.FieldByName(QStringLiteral("VR_PAGADO")).SetAsFloat(valor);
        // Runs while the record is still being edited: the bounded value is the one posted and
        // returned. With a balance of 70, a typed 150 comes back as 70.
        a.AjustarPagado();
        a.CdsSepara.Post();
        return a.CdsSepara.FieldByName(QStringLiteral("VR_PAGADO")).AsCurrency();
    }
    // Puts an amount on one payment mode through its MODALIDAD column. In the store's receipt,
    // mode 1 ends in SER_VRP_EFECTIVO and mode 3 in SER_VRP_TCREDITO.
    static void Medio(TAbonoSeparacion& a, int medio, double valor) {
        a.CdsMayor.Edit();
        a.CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(medio)).SetAsFloat(valor);
        a.CdsMayor.Post();
    }
    // Reads the lines of customer 800 that can be invoiced at this moment. An advance inserted
    // later is seen only by a new call.
    std::unique_ptr<TFacturaSeparacion> Factura() {
        auto f = std::make_unique<TFacturaSeparacion>();
        f->Cliente = QStringLiteral("800");
        f->NombreCliente = QStringLiteral("ANA RUIZ");
        fb::Transaction tr(tienda_);
        tr.StartTransaction();
        f->Cargar(tr);
        tr.Commit();
        return f;
    }
    static QStringList Lineas(TFacturaSeparacion& f) {
        QStringList r;
        for (f.CdsLineas.First(); !f.CdsLineas.Eof(); f.CdsLineas.Next())
            r << f.CdsLineas.FieldByName(QStringLiteral("SED_CONSECUTIVO")).AsString();
        return r;
    }
    // Marks the lines as a user choosing all of them would; Aceptar is then given the marked set.
    static void MarcarTodo(TFacturaSeparacion& f) {
        for (f.CdsLineas.First(); !f.CdsLineas.Eof(); f.CdsLineas.Next()) {
            f.CdsLineas.Edit();
            f.CdsLineas.FieldByName(QStringLiteral("MARCA")).SetAsString(QStringLiteral("S"));
            f.CdsLineas.Post();
        }
    }
    // The number comes from a callback returning 41, set before Crear and NuevoDocumento so that
    // it is in place whichever of them asks for it.
    static std::unique_ptr<TCapturaVenta> Venta() {
        auto c = std::make_unique<TCapturaVenta>();
        c->LeerConsecutivo = [] { return QStringLiteral("41"); };
        c->Crear();
        c->NuevoDocumento();
        return c;
    }
    // The transaction is on the station, where the product data for electronic documents is
    // inserted, and it is handed over without being started.
    TFacturaSeparacion::TResultado Cargar(TFacturaSeparacion& f, TCapturaVenta& c) {
        fb::Transaction tr(estacion_);
        return f.Aceptar(c, tr, {});
    }
    // Gives each sale line as "layaway/line". A line that came from no layaway reads "/"; a new
    // sale already has one such line, so it shows up in the expected lists.
    static QStringList LineasVenta(TCapturaVenta& c) {
        QStringList r;
        for (c.CdsDetalle.First(); !c.CdsDetalle.Eof(); c.CdsDetalle.Next())
            r << c.CdsDetalle.FieldByName(QStringLiteral("SEPARACION_ORIGEN")).AsString() + QLatin1Char('/') +
                     c.CdsDetalle.FieldByName(QStringLiteral("SEPARACION_CONSEC")).AsString();
        return r;
    }

    fb::Database tienda_, estacion_;
};

// ---- The list -------------------------------------------------------------------------

TEST_F(Separaciones, BusquedaDelCliente) {
    // The four outcomes of the search. An identity of blanks only counts as none, which is kept
    // apart from an identity that no customer has.
    const struct {
        const char* id;
        TBusquedaSeparacion r;
        int filas;
    } casos[] = {
        {"  ", TBusquedaSeparacion::SinIdentidad, 0},
        {"999", TBusquedaSeparacion::NoExiste, 0},
        {"801", TBusquedaSeparacion::SinSeparaciones, 0},
        {"800", TBusquedaSeparacion::Encontrada, 1},
    };
    for (const auto& c : casos) {
        datos::TClientDataSet ds;
        QString nombre;
        fb::Transaction tr(tienda_);
        tr.StartTransaction();
        EXPECT_EQ(BuscarSeparaciones(QString::fromLatin1(c.id), ds, tr, &nombre), c.r) << c.id;
        tr.Commit();
        // A search that stops early may leave the dataset closed, so its state is asked before its
        // record count.
        EXPECT_EQ(ds.Active() ? ds.RecordCount() : 0, c.filas) << c.id;
        if (c.filas) {
            // The name joins NOMBRES and APELLIDOS of the customer row.
            EXPECT_EQ(nombre, QStringLiteral("ANA RUIZ"));
            EXPECT_EQ(ds.FieldByName(QStringLiteral("SEM_TOTAL_NETO")).AsFloat(), 300);
        }
    }
    EXPECT_EQ(MensajeBusquedaSeparacion(TBusquedaSeparacion::SinSeparaciones), kMensajeSeparacionSinSeparaciones);
}

// ---- Advances -------------------------------------------------------------------------

// Regression: the balance was base + VAT, so a line with consumption tax
// showed less than its total and could never be invoiced once paid.
TEST_F(Separaciones, LineasConSuTotalYSaldo) {
    Anticipo(1, 10, 30);
    auto a = Abono();
    ASSERT_EQ(a->CdsSepara.RecordCount(), 2);  // the invoiced line is left out
    const struct {
        int linea;
        double total, anticipos, saldo;
    } casos[] = {{1, 100, 30, 70}, {2, 100, 0, 100}};
    for (const auto& c : casos) {
        ASSERT_TRUE(a->CdsSepara.Locate(QStringLiteral("CONSECUTIVO"), {c.linea}));
        EXPECT_EQ(a->CdsSepara.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), c.total) << c.linea;
        EXPECT_EQ(a->CdsSepara.FieldByName(QStringLiteral("VR_ANTICIPOS")).AsFloat(), c.anticipos) << c.linea;
        EXPECT_EQ(a->CdsSepara.FieldByName(QStringLiteral("VR_SALDO")).AsFloat(), c.saldo) << c.linea;
    }
}

TEST_F(Separaciones, ValorPagadoEntreCeroYSaldo) {
    Anticipo(1, 10, 30);
    auto a = Abono();
    const struct {
        int linea;
        double tecleado, queda;
    } casos[] = {{1, 150, 70}, {1, -5, 0}, {1, 40, 40}, {2, 100.01, 100}, {2, 0, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(Pagar(*a, c.linea, c.tecleado), Moneda::DesdeDouble(c.queda)) << c.linea << " " << c.tecleado;
    EXPECT_EQ(a->TextoAbono(), QStringLiteral("$40.00"));
}

TEST_F(Separaciones, AbonoEscribeTiendaYEstacion) {
    Anticipo(2, 11, 25);
    // Read before saving, because the save takes this number and moves the counter on.
    const QString antes = Consecutivo();
    auto a = Abono();
    Pagar(*a, 1, 40);
    Pagar(*a, 2, 0);  // no row for a line paid 0
    // The modes have to add up to what the lines are paid: 30 + 10 against 40 + 0. A difference of
    // a cent is refused, as RechazosNoEscribenNada shows.
    Medio(*a, 1, 30);
    Medio(*a, 3, 10);
    const auto r = a->GrabarTodo(tienda_, estacion_);
    ASSERT_TRUE(r.Grabado) << r.Mensaje.toStdString();
    // The receipt takes the counter's value as it stood and leaves the next one, both padded with
    // zeros to eight digits: a counter at 5 would give receipt 00000005 and remain at 00000006.
    EXPECT_EQ(r.Recibo, QStringLiteral("%1").arg(qint64(antes.toLongLong()), 8, 10, QLatin1Char('0')));
    EXPECT_EQ(Consecutivo(), QStringLiteral("%1").arg(antes.toLongLong() + 1, 8, 10, QLatin1Char('0')));
    const QString filas =
        QStringLiteral(
            "SELECT LIST(SEA_CONSECUTIVO || ':' || CAST(SEA_VALOR_ANTICIPO AS INTEGER) || ':' || "
            "CAST(SEA_VALOR_SALDO AS INTEGER) || ':' || SEA_TURNO) FROM SEPARACIONA WHERE SEA_NUMERO_RECIBO = '%1'")
            .arg(r.Recibo);
    EXPECT_EQ(T(filas), QStringLiteral("1:40:100:7"));
    EXPECT_EQ(E(filas), QStringLiteral("1:40:100:7"));
    EXPECT_EQ(T(QStringLiteral("SELECT CAST(SER_VRP_EFECTIVO AS INTEGER) || '/' || CAST(SER_VRP_TCREDITO AS "
                               "INTEGER) FROM SEPARACIONR WHERE SER_NUMERO_RECIBO = '%1'")
                    .arg(r.Recibo)),
              QStringLiteral("30/10"));
    // The station gets one row per mode used. The 7 in AUTORIZADOPOR is the value given to
    // Datos.Turno, not the 2 of Datos.Usuario.
    EXPECT_EQ(E(QStringLiteral("SELECT LIST(MODALIDAD_PAGO || ':' || CAST(VALOR AS INTEGER) || ':' || "
                               "AUTORIZADOPOR || ':' || TIPO_FACTURA) FROM MOVIMIENTO_MODPAGOS WHERE "
                               "NUMERO_FACTURA = '%1'")
                    .arg(r.Recibo)),
              QStringLiteral("1:30:7:0,3:10:7:0"));
}

TEST_F(Separaciones, ReciboConElSaldoDeLaSeparacion) {
    Anticipo(2, 11, 25);
    QStringList filas;
    int indice = 900000;
    // Each number is a printing variable placed on layout 9012. The receipt's dataset then has a
    // field of that name, which is how the checks below find the values.
    for (int v : {7, 82, 94, 95, 108, 109, 311})
        filas << QStringLiteral(
                     "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, VALOR11, CODIGO_USUARIO) VALUES "
                     "(%1, 9012, %2, 1)")
                     .arg(++indice)
                     .arg(v);
    prueba::Ejecutar(tienda_, filas);
    auto a = Abono();
    // Replaces the 1012 set by Abono with the layout just inserted, and has to precede
    // PrepararImpresion, which reads it.
    a->Datos.Formato = 9012;
    {
        fb::Transaction tr(tienda_);
        tr.StartTransaction();
        ASSERT_TRUE(a->PrepararImpresion(tr));
        tr.Commit();
    }
    // Stops the test here if the layout gave no fields, before the filling and the checks that
    // rely on them.
    ASSERT_NE(a->CdsImpresion.FindField(QStringLiteral("95")), nullptr);
    Pagar(*a, 1, 40);
    a->LlenarImpresion(QStringLiteral("00000005"), a->TotalPagado(), a->TotalAnticipos());
    // Before this receipt 25 had been advanced and now 40 is paid. Variable 94 is the sum, 25 + 40
    // = 65, and 95 is what remains of the layaway, 300 - 65 = 235.
    const struct {
        int variable;
        const char* valor;
    } casos[] = {{95, "235"}, {94, "65"}, {82, "00000005"}, {108, "S-1"}, {109, "300"}};
    for (const auto& c : casos)
        EXPECT_EQ(a->CdsImpresion.FieldByName(QString::number(c.variable)).AsString(), QString::fromLatin1(c.valor))
            << c.variable;
}

TEST_F(Separaciones, AbonoTrasUnRecaudoTomaElSiguienteNumero) {
    QString recaudo;
    // Takes a number the way a receivables receipt does, in a transaction of its own. Returning
    // true keeps it, so the counter has moved before the advance is saved.
    GrabarEnTransaccion(tienda_, nullptr, [&](fb::Transaction& tr) {
        recaudo = TomarConsecutivoDocumento(kTipoReciboCaja, tr);
        return true;
    });
    auto a = Abono();
    Pagar(*a, 1, 10);
    Medio(*a, 1, 10);
    const auto r = a->GrabarTodo(tienda_, estacion_);
    ASSERT_TRUE(r.Grabado);
    // Only the last eight characters of the first number are compared, and as numbers, so neither
    // a prefix nor the zeros in front matter.
    EXPECT_EQ(r.Recibo.toLongLong(), recaudo.right(8).toLongLong() + 1);
}

TEST_F(Separaciones, RechazosNoEscribenNada) {
    const QString antes = Consecutivo();
    auto a = Abono();
    Pagar(*a, 1, 40);
    // One cent less than the 40 paid on the line is enough for a refusal.
    Medio(*a, 1, 39.99);
    auto r = a->GrabarTodo(tienda_, estacion_);
    EXPECT_FALSE(r.Grabado);
    EXPECT_EQ(r.Mensaje, kMensajeRecaudoDiferente);
    // The first refusal came with the counter present. Without its row the second save has to stop
    // for lack of a receipt number.
    prueba::Ejecutar(tienda_, {QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'RC'")});
    {
        fb::Transaction tr(tienda_);
        tr.StartTransaction();
        EXPECT_FALSE(ExisteReciboCaja(tr));
        tr.Commit();
    }
    // The amounts now agree, so the comparison of payments no longer stops the save and the
    // missing counter is the only reason left.
    Medio(*a, 1, 40);
    r = a->GrabarTodo(tienda_, estacion_);
    EXPECT_FALSE(r.Grabado);
    EXPECT_EQ(r.Mensaje, kMensajeSeparacionSinRecibo);
    // These counts cover both refusals, since nothing was cleared between them.
    EXPECT_EQ(T(QStringLiteral("SELECT COUNT(*) FROM SEPARACIONA")), QStringLiteral("0"));
    EXPECT_EQ(E(QStringLiteral("SELECT COUNT(*) FROM SEPARACIONA")), QStringLiteral("0"));
    EXPECT_EQ(E(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS")), QStringLiteral("0"));
    // Confirms that the template had a counter at the start, so that deleting it made a
    // difference.
    EXPECT_FALSE(antes.isEmpty());
}

TEST_F(Separaciones, SeparacionFacturadaMuestraGrillaVacia) {
    // With each line carrying an invoice number there is nothing left to pay, and the load gives
    // an empty grid instead of an error.
    prueba::Ejecutar(tienda_, {QStringLiteral("UPDATE SEPARACIOND SET SED_FACTURADO_CON = 'F-10'")});
    EXPECT_EQ(Abono()->CdsSepara.RecordCount(), 0);
}

// ---- Invoicing ------------------------------------------------------------------------

TEST_F(Separaciones, SoloLineasPagadasAlCentavo) {
    Anticipo(1, 10, 99.99);  // one cent short
    Anticipo(2, 11, 100);    // consumption tax: paid to the balance shown
    EXPECT_EQ(Lineas(*Factura()), QStringList{QStringLiteral("2")});
    Anticipo(1, 10, 0.01, "00000091");
    EXPECT_EQ(Lineas(*Factura()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(Separaciones, FacturarCargaLaLineaConSusAnticipos) {
    Anticipo(1, 10, 60);
    Anticipo(1, 10, 40, "00000091");
    auto f = Factura();
    MarcarTodo(*f);
    auto c = Venta();
    const auto r = Cargar(*f, *c);
    EXPECT_TRUE(r.Cargado);
    EXPECT_EQ(r.Lineas, 1);
    // The loaded line goes ahead of the blank line that the new sale already had.
    EXPECT_EQ(LineasVenta(*c), (QStringList{QStringLiteral("S-1/1"), QStringLiteral("/")}));
    // The sale keeps the sum of both advances, 60 + 40.
    EXPECT_EQ(c->CdsMaestro.FieldByName(QStringLiteral("VR_TOTAL_SEPARACION")).AsFloat(), 100);
    EXPECT_EQ(c->CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("800"));
    EXPECT_EQ(c->CdsMaestro.FieldByName(QStringLiteral("TIPO_CLIENTE")).AsString(), QStringLiteral("F"));
    ASSERT_TRUE(c->CdsDetalle.Locate(QStringLiteral("SEPARACION_CONSEC"), {1}));
    // The sale's unit price includes VAT: 84.0336 + 15.9664 = 100 for a quantity of 1. The
    // tolerance allows for rounding in floating point.
    EXPECT_NEAR(c->CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), 100, 1e-9);
    // Accepting again does not load the line twice.
    MarcarTodo(*f);
    // The invoicing data is not read again, so its line is still there to be marked. The line
    // already in the sale is what must keep it from being added and from raising the total to 200.
    EXPECT_EQ(Cargar(*f, *c).Lineas, 0);
    EXPECT_EQ(LineasVenta(*c).size(), 2);
    EXPECT_EQ(c->CdsMaestro.FieldByName(QStringLiteral("VR_TOTAL_SEPARACION")).AsFloat(), 100);
}

TEST_F(Separaciones, FacturaElectronicaDeOtroClienteNoCarga) {
    Anticipo(1, 10, 100);
    auto f = Factura();
    MarcarTodo(*f);
    auto c = Venta();
    // The sale already belongs to customer 801 while the layaway is of 800. An electronic document
    // does not change its customer, so the load is refused and just the sale's blank line remains.
    c->EsDocumentoElectronico = true;
    c->CdsMaestro.Edit();
    c->CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("801"));
    c->CdsMaestro.Post();
    const auto r = Cargar(*f, *c);
    EXPECT_FALSE(r.Cargado);
    EXPECT_EQ(r.Mensaje, kMensajeSeparacionClienteFE);
    EXPECT_EQ(LineasVenta(*c), QStringList{QStringLiteral("/")});
}

TEST_F(Separaciones, FacturaElectronicaSinDatosDelProductoSeDetiene) {
    Anticipo(1, 10, 100);
    Anticipo(2, 11, 100);
    // Article 10 complete for the electronic document, 11 without its unit.
    prueba::Ejecutar(
        estacion_,
        {QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODE_UNIT, PRODUCT_TYPE, "
                        "CODE_UNSPSC) VALUES (10, 1, 'ARROZ', '01', '94', '001', '5010')"),
         QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, PRODUCT_TYPE, "
                        "CODE_UNSPSC) VALUES (11, 1, 'VINO', '01', '001', '5011')")});
    auto f = Factura();
    MarcarTodo(*f);
    auto c = Venta();
    c->EsDocumentoElectronico = true;
    c->CdsMaestro.Edit();
    c->CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("800"));
    c->CdsMaestro.Post();
    const auto r = Cargar(*f, *c);
    // The message names the product by its name, so the cashier can tell which one lacks data.
    EXPECT_EQ(r.Mensaje, QStringLiteral("El producto: VINO") + kMensajeSeparacionProductoFE);
    // The line loaded before it stays.
    EXPECT_EQ(LineasVenta(*c), (QStringList{QStringLiteral("S-1/1"), QStringLiteral("/")}));
}

// ---- A save failing half way (loopback server) --------------------------------------------

TEST(SeparacionServidor, FalloTrasLaTiendaNoDejaNada) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database tienda, estacion;
    tienda.Open(
        prueba::ConexionServidor(prueba::CopiarBase(prueba::Base::Tienda, carpeta + QStringLiteral("/QVADPS01.PJQ"))));
    estacion.Open(prueba::ConexionServidor(
        prueba::CopiarBase(prueba::Base::PlantillaCompleta, carpeta + QStringLiteral("/ESTACION.PJQ"))));
    prueba::Ejecutar(tienda, kDatos);
    // The station's advance rows, the last written, are refused.
    prueba::Ejecutar(estacion, {QStringLiteral("ALTER TABLE SEPARACIONA ADD CONSTRAINT FALLO_PRUEBA CHECK "
                                               "(SEA_VALOR_ANTICIPO < 0)")});
    const QString antes =
        prueba::Valor(tienda, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'RC'"));
    // Only the store number and the layaway are filled in; the lines are found by these two.
    TAbonoSeparacion a;
    a.Datos.Almacen = 1;
    a.Separacion = QStringLiteral("S-1");
    {
        fb::Transaction tr(tienda);
        tr.StartTransaction();
        a.CargarLineas(tr);
        tr.Commit();
    }
    a.CdsSepara.First();
    a.CdsSepara.Edit();
    // 50 lies between 0 and the balance of 100, so it is set without going through AjustarPagado.
    a.CdsSepara.FieldByName(QStringLiteral("VR_PAGADO")).SetAsFloat(50);
    a.CdsSepara.Post();
    a.CdsMayor.Edit();
    // Equal to the amount on the line, so the save gets past the comparison of payments and
    // reaches the writing.
    a.CdsMayor.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(50);
    a.CdsMayor.Post();
    // The constraint's name in the error shows that the save got as far as the station's rows and
    // did not stop earlier for another reason.
    const QString error = prueba::MensajeDeError([&] { a.GrabarTodo(tienda, estacion); });
    EXPECT_TRUE(error.contains(QStringLiteral("FALLO_PRUEBA"))) << error.toStdString();
    // By then the store's rows had been written, so empty tables mean that both databases were
    // undone together.
    for (const char* tabla : {"SEPARACIONA", "SEPARACIONR"})
        EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))),
                  QStringLiteral("0"))
            << tabla;
    EXPECT_EQ(prueba::Valor(estacion, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS")), QStringLiteral("0"));
    // The receipt number is taken in the same unit of work. A counter back at its old value means
    // that the failed save leaves no gap in the numbering.
    EXPECT_EQ(
        prueba::Valor(tienda, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'RC'")),
        antes);
}

}  // namespace
