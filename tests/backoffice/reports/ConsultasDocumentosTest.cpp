// The document query screens (options 232, 240, 239) and the maintenance of
// invoices on hold (5245), offscreen through the menu on copies of the
// shared install with the inventory store of TiendaInventario.h (initial
// period 1 January 2020) and:
//   sales F-1 (10 March 2026, two lines: ARROZ with withholdings, a
//   service), F-2 (12 March at 18:30) and F-3 (13 March, outside the
//   period 10-12 March);
//   quotation C-1 of store 1 (two lines) and C-1 of store 2 (one line);
//   deliveries of F-10 and F-11 still pending, F-12 delivered;
//   invoices on hold E-1 and E-2 of store 1 (with lines and a kit row) and
//   E-3 of store 2 (20 March), and V-1, a sale not on hold.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/reports/FrmPsConsultaControlEntregas.h"
#include "backoffice/reports/FrmPsConsultaCotizaciones.h"
#include "backoffice/reports/FrmPsManFacturasEspera.h"
#include "backoffice/reports/FrmPsVeConsultaTransacciones.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/support/EntornoQt.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// Tests four back office screens from the seeded database up to what the user sees. A fixture
// builds SQL statements for sales, quotations, deliveries and held invoices, runs them in order
// and registers the screens. The tests then open a screen by its option number, drive its widgets
// with simulated input and compare the grid's model, footers, groups and text export with fixed
// values. A derived fixture serves the screen that deletes, and reads the tables back to see what
// is left. Messages shown to the user gather in mensajes_, which a test clears before a step whose
// messages it checks on their own.
QUORVI_ENTORNO(new prueba::EntornoQt);

// Builds the header row of a sale. One date text fills both FECHA and HORA, so a time such as
// "2026-03-12 18:30" reaches both columns. An empty espera becomes NULL through NULLIF, and that
// is what separates an ordinary sale from one on hold. Customer 222, till, shift, user and seller
// are fixed.
QString Factura(const char* numero, int almacen, const char* fecha, int tipo, const char* espera = "") {
    return QStringLiteral(
               "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, VENDEDOR, "
               "CLIENTE, TIPO_FACTURA, NUMERO_ESPERA) VALUES (%2, '%1', '%3', '%3', 1, 1, 2, 1, '222', %4, "
               "NULLIF('%5', ''))")
        .arg(QLatin1String(numero))
        .arg(almacen)
        .arg(QLatin1String(fecha))
        .arg(tipo)
        .arg(QLatin1String(espera));
}

// A sale line: concept class, code, quantity, base, VAT, consumption, the
// three withholdings and the VAT exemption.
QString LineaConsulta(const char* numero, int almacen, int consecutivo, int clase, int codigo, const char* texto,
                      const char* valores, int exencion) {
    // The valores text is pasted in as seven SQL values, in the order CANTIDAD, VALOR_BASE,
    // VALOR_IVA, VALOR_CONSUMO, VALOR_RETEICA, VALOR_RETEIVA, VALOR_RETEFUENTE. It may hold NULL,
    // as the F-2 line does. The invoice type is read from the header by store and number, so the
    // header must be inserted before its lines or the type would be NULL.
    return QStringLiteral(
               "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CLASE_CONCEPTO, CODIGO_CONCEPTO, "
               "SUBCODIGO, TEXTO, CLASIFICACION, TIPO_FACTURA, CANTIDAD, VALOR_BASE, VALOR_IVA, VALOR_CONSUMO, "
               "VALOR_RETEICA, VALOR_RETEIVA, VALOR_RETEFUENTE, EXENCION_IVA) VALUES (%2, '%1', %3, %4, %5, 1, '%6', "
               "'5', (SELECT TIPO_FACTURA FROM MOVIMIENTOM WHERE ALMACEN = %2 AND NUMERO_FACTURA = '%1'), %7, %8)")
        .arg(QLatin1String(numero))
        .arg(almacen)
        .arg(consecutivo)
        .arg(clase)
        .arg(codigo)
        .arg(QLatin1String(texto), QLatin1String(valores))
        .arg(exencion);
}

// Builds one delivery line, with store 1 and invoice type 0 fixed to match the ENTREGASM headers
// that SetUp inserts. The screen's SALDO is cantidad less entregada: 5 ordered and 2 delivered
// leave 3.
QString Entrega(const char* numero, int consecutivo, int codigo, int unidad, const char* texto, int cantidad,
                int entregada) {
    // Each arg call fills the lowest numbered marker still left, so the calls must follow the
    // numbering %1 to %7 and not the order in which the columns read.
    return QStringLiteral(
               "INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
               "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, '%1', 0, "
               "%2, %3, %4, 1, '%5', '5', %6, %7)")
        .arg(QLatin1String(numero))
        .arg(consecutivo)
        .arg(codigo)
        .arg(unidad)
        .arg(QLatin1String(texto))
        .arg(cantidad)
        .arg(entregada);
}

// Seeds the data that the tests count on and holds the helpers they share. The expected rows,
// totals and groups below follow from these rows, so a change to one of them has to be carried
// into the expectations and the golden files.
class ConsultasDocumentos : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // The inventory store comes first because later statements build on it: the quotation
        // lines, for instance, take their text from PRODUCTO. The list runs strictly in order,
        // with headers ahead of the lines that look them up.
        QStringList sql = prueba::SentenciasTiendaInventario();
        sql << QStringLiteral(
                   "UPDATE OR INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('222', "
                   "'ANA', 'GOMEZ') MATCHING (IDENTIFICACION)")
            << Factura("F-1", 1, "2026-03-10 10:00", 1)
            << LineaConsulta("F-1", 1, 1, 1, 100, "ARROZ", "2, 5042.02, 957.98, 0, 10, 20, 30", 0)
            << LineaConsulta("F-1", 1, 2, 2, 7, "DOMICILIO", "1, 1000, 0, 80, 0, 0, 0", 1)
            << Factura("F-2", 1, "2026-03-12 18:30", 2)
            << LineaConsulta("F-2", 1, 1, 1, 100, "ARROZ", "1, 2521.01, 478.99, 0, NULL, NULL, NULL", 0)
            << Factura("F-3", 1, "2026-03-13 00:00", 1)
            << LineaConsulta("F-3", 1, 1, 1, 101, "PANELA", "1, 100, 19, 0, 0, 0, 0", 0);
        // The store number also ends the date, so store 1 quotes on 11 March and store 2 on 12
        // March, both inside the queried period. Sharing the number C-1 is deliberate: joining
        // headers and lines on the number alone would give six rows instead of three.
        for (int almacen : {1, 2})
            sql << QStringLiteral(
                       "INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION, FECHA, CAJA, TURNO, USUARIO, "
                       "CLIENTE, VENDEDOR) VALUES (%1, 'C-1', '2026-03-1%1', 1, 1, 2, '222', 1)")
                       .arg(almacen);
        // Base and VAT are given apart and the total is worked out in SQL: 3000 + 570 makes 3570,
        // with 570 being 19% of 3000. Product 101 is quoted in both stores, so that a grouping by
        // text has something to add up across them.
        for (const auto& [almacen, consecutivo, codigo, base, iva] :
             {std::tuple{1, 1, 100, 3000, 570}, std::tuple{1, 2, 101, 2000, 380}, std::tuple{2, 1, 101, 500, 95}})
            sql << QStringLiteral(
                       "INSERT INTO COTIZACIOND (ALMACEN, NUMERO_COTIZACION, CONSECUTIVO, CODIGO_CONCEPTO, "
                       "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CLASIFICACION, CANTIDAD, VALOR_UNITARIO, "
                       "VALOR_TOTAL, TARIFA_IVA, VALOR_IVA, VALOR_BASE) VALUES (%1, 'C-1', %2, %3, 1, 1, "
                       "(SELECT NOMBRE FROM PRODUCTO WHERE CODIGO = %3), '5', 1, %4, %4 + %5, 19, %5, %4)")
                       .arg(almacen)
                       .arg(consecutivo)
                       .arg(codigo)
                       .arg(base)
                       .arg(iva);
        // F-12 gets a header like the others, but its one line is 3 ordered and 3 delivered, so
        // nothing of it is pending and the deliveries screen must leave it out.
        for (const char* f : {"F-10", "F-11", "F-12"})
            sql << QStringLiteral(
                       "INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE) "
                       "VALUES (1, '%1', 0, '2026-03-10', '222')")
                       .arg(QLatin1String(f));
        // Product 100 appears in unit 1 on both invoices and in unit 2 on F-11. This lets the test
        // tell a grouping by product and unit from one by product alone.
        sql << Entrega("F-10", 1, 100, 1, "ARROZ", 5, 2) << Entrega("F-10", 2, 101, 1, "PANELA", 4, 0)
            << Entrega("F-11", 1, 100, 1, "ARROZ", 2, 0) << Entrega("F-11", 2, 100, 2, "ARROZ PACA", 1, 0)
            << Entrega("F-12", 1, 101, 1, "PANELA", 3, 3);
        for (const auto& [numero, almacen] : {std::pair{"E-1", 1}, std::pair{"E-2", 1}, std::pair{"E-3", 2}}) {
            sql << Factura(numero, almacen, "2026-03-20 09:00", 0, "1")
                << LineaConsulta(numero, almacen, 1, 1, 100, "ARROZ", "1, 100, 19, 0, 0, 0, 0", 0)
                << QStringLiteral(
                       "INSERT INTO MOVIMIENTO_KIT (ALMACEN, NUMERO_FACTURA, CONSECUTIVO_M, "
                       "CONSECUTIVO_KIT, CODIGO_CONCEPTO) VALUES (%2, '%1', 1, 1, 101)")
                       .arg(QLatin1String(numero))
                       .arg(almacen);
        }
        // V-1 has the same type 0 as the held invoices and differs from them by its NULL
        // NUMERO_ESPERA, so it shows whether the hold is what selects a row. It has no lines.
        sql << Factura("V-1", 1, "2026-03-11 09:00", 0);
        for (const QString& s : sql)
            Ejecutar(s);
        RegistrarPantallasBackroom();
    }
    template <class T>
    T* Abrir(int opcion) {
        return AbrirPantalla<T>(opcion);
    }
    // Runs the query for 10 to 12 March 2026 as a user would, through the two date fields and the
    // button. Both dates lie after the initial period of 2020, so the screens keep them without a
    // warning. The screen must be shown first, as the callers do, for the click to reach a visible
    // button.
    static void Consultar(TFrmConsultaBase* f) {
        f->CxFechaInicio()->setDate(QDate(2026, 3, 10));
        f->CxFechaFinal()->setDate(QDate(2026, 3, 12));
        QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
        prueba::Esperar();
    }
    static QStringList Textos(TModeloConsulta& m, const char* campo) { return prueba::TextosColumna(m, campo); }
    // The grid's text export against its golden file (written first with
    // QUORVI_GRABAR_ESPERADO set).
    void ExportaComoSuEsperado(TGrillaConsulta* g, const char* nombre) {
        // Exports into the test's own folder and reads the bytes back, so the comparison covers
        // what was really written to disk. An ASSERT that fails here leaves this helper only; the
        // calling test goes on.
        const QString archivo = carpeta_ + u'/' + QLatin1String(nombre);
        ExportarModelo(OrigenDeGrilla(g), FormatoExportacion::Texto, archivo);
        QFile escrito(archivo);
        ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
        const QByteArray obtenido = escrito.readAll();
        const QString golden = QStringLiteral(ESPERADO_DIR "/") + QLatin1String(nombre);
        // In a recording run the golden file is overwritten with the current output and then
        // compared with itself, so such a run proves nothing about the export. The inner block
        // matters: f is closed at its end, which flushes the data before the file is opened again
        // below.
        if (qEnvironmentVariableIsSet("QUORVI_GRABAR_ESPERADO")) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(obtenido);
        }
        QFile esperado(golden);
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly)) << nombre;
        // Latin-1 maps each byte to one character, so this is an exact comparison of bytes, line
        // endings included, that can still be printed when it fails.
        EXPECT_EQ(QString::fromLatin1(obtenido).toStdString(), QString::fromLatin1(esperado.readAll()).toStdString())
            << nombre;
    }
    // Builds the customization menu for column 0 and looks for the grouping entry by its exact
    // caption. The caller owns the menu, hence the unique_ptr. A change of that caption would make
    // this return false, and the check that expects no grouping would still pass.
    static bool OfreceAgrupar(TGrillaConsulta* g) {
        std::unique_ptr<QMenu> menu(g->MenuPersonalizacion(0));
        for (QAction* a : menu->actions())
            if (a->text() == u"Agrupar por esta columna")
                return true;
        return false;
    }
};

TEST_F(ConsultasDocumentos, LasOpcionesAbrenSusPantallas) {
    const std::pair<int, const char*> opciones[] = {
        {232, "Transacciones movimiento de ventas"},
        {240, "Cotizaciones"},
        {239, "Consulta Control de Entregas - Existencias Pendientes por Entregar"},
        {5245, "Mantenimiento de Facturas en Espera"}};
    // Each screen is opened, shown, captured and closed before the next one, so a screen that
    // fails to go away is reported under its own option number.
    for (const auto& [opcion, titulo] : opciones) {
        QWidget* f = Abrir<QWidget>(opcion);
        ASSERT_NE(f, nullptr) << opcion;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(titulo));
        f->show();
        prueba::Esperar();
        if (auto* c = qobject_cast<TFrmConsultaBase*>(f)) {
            EXPECT_EQ(c->CxFechaInicio()->date(), plataforma::Hoy());
            // Option 239 is left out because it reads its data on opening and keeps its query
            // panel hidden, so there is no period to set.
            if (opcion != 239)
                Consultar(c);
        }
        prueba::CapturarConsulta(f->window(), QByteArray::number(opcion).constData());
        // The QPointer turns null when the widget is destroyed. It is the only thing to look at
        // after Cerrar, since f may dangle by then.
        QPointer<QWidget> w = f;
        // The held invoices screen is not a TFrmConsultaBase, so it needs a cast of its own to
        // reach its Cerrar.
        if (auto* c = qobject_cast<TFrmConsultaBase*>(f))
            c->Cerrar();
        else if (auto* e = qobject_cast<TFrmPsManFacturasEspera*>(f))
            e->Cerrar();
        prueba::Esperar();
        EXPECT_TRUE(w.isNull()) << opcion;
    }
    // Covers all four screens at once: opening, querying and closing them must not raise a single
    // message.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasDocumentos, TransaccionesDelPeriodo) {
    auto* f = Abrir<TFrmPsVeConsultaTransacciones>(232);
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    TModeloConsulta& m = f->Modelo();
    // F-2 at 18:30 of the last day is in the period; F-3 the day after is not.
    EXPECT_EQ(Textos(m, "NUMERO_FACTURA"),
              (QStringList{QStringLiteral("F-1"), QStringLiteral("F-1"), QStringLiteral("F-2")}));
    EXPECT_EQ(Textos(m, "NOMBRE_TIPOFAC"),
              (QStringList{QStringLiteral("Factura Electrónica POS"), QStringLiteral("Factura Electrónica POS"),
                           QStringLiteral("Factura Electrónica de Venta")}));
    EXPECT_EQ(Textos(m, "NOMBRE_CLASE"),
              (QStringList{QStringLiteral("ARTICULO"), QStringLiteral("SERVICIO"), QStringLiteral("ARTICULO")}));
    // value(0) gives an empty string when the grid has no rows, so an empty result fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(Textos(m, "NOMBRES_CLIENTE").value(0), QStringLiteral("ANA GOMEZ"));
    EXPECT_EQ(Textos(m, "NOMBRE_ALMACEN").value(0), Valor(QStringLiteral("SELECT DESCRIPCION FROM ALMACEN")).trimmed());
    // The service line has no reference, yet it must stay in the list with an empty text.
    EXPECT_EQ(Textos(m, "REFERENCIA"), (QStringList{QStringLiteral("R-100"), QString(), QStringLiteral("R-100")}));
    // NETO = base + VAT + consumption - the three withholdings (none recorded: 0).
    EXPECT_EQ(Textos(m, "NETO"),
              (QStringList{QStringLiteral("5,940.00"), QStringLiteral("1,080.00"), QStringLiteral("3,000.00")}));
    // The first line is 5,042.02 + 957.98 - (10 + 20 + 30) = 5,940.00, the service 1,000 + 80 =
    // 1,080.00, and F-2 2,521.01 + 478.99 = 3,000.00. F-2 has NULL withholdings, which would turn
    // its whole sum into NULL if they were not taken as zero.
    EXPECT_EQ(m.TextoPie(QStringLiteral("NETO")), QStringLiteral("10,020.00"));
    EXPECT_EQ(m.TextoPie(QStringLiteral("CANTIDAD")), QStringLiteral("4.00"));
    // "EXENCIÓN DE IVA": 0 "No", 1 "Si"; hidden, offered by the customization.
    EXPECT_EQ(Textos(m, "EXENCION_IVA"),
              (QStringList{QStringLiteral("No"), QStringLiteral("Si"), QStringLiteral("No")}));
    EXPECT_TRUE(f->VstTransacciones()->isColumnHidden(m.ColumnaDeCampo(QStringLiteral("EXENCION_IVA"))));
    // Grouping is not offered on this grid, while the quotations grid, asked in the same way, does
    // offer it.
    EXPECT_FALSE(OfreceAgrupar(f->VstTransacciones()));
    EXPECT_FALSE(f->PanelVisible());
    prueba::CapturarConsulta(f->window(), "transacciones");
    ExportaComoSuEsperado(f->VstTransacciones(), "transacciones.txt");
}

// A date before the initial period is replaced by it, with the warning, in
// both fields; the query then reads from that day.
TEST_F(ConsultasDocumentos, UnaFechaAnteriorAlPeriodoInicialTomaLaInicial) {
    // Both screens are handled through their common type TFrmConsultaDocumentos, so the same steps
    // must hold for each of them.
    for (int opcion : {232, 240}) {
        auto* f = Abrir<TFrmConsultaDocumentos>(opcion);
        ASSERT_NE(f, nullptr) << opcion;
        EXPECT_EQ(f->FechaInicial(), QDate(2020, 1, 1));
        // Chosen from the calendar (the field without the focus): at once.
        f->show();
        // Moves the focus off the date fields, because the moment of the check depends on it:
        // without the focus a date is checked at once, with it only when editing ends.
        f->CxBtnConsultar()->setFocus();
        prueba::Esperar();
        for (QDateEdit* fecha : {f->CxFechaInicio(), f->CxFechaFinal()}) {
            mensajes_.clear();
            // The last day before the limit. Clearing the messages for each field makes the
            // comparison demand exactly one warning per change.
            fecha->setDate(QDate(2019, 12, 31));
            EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | En la fecha seleccionada 31/12/2019 no "
                                                            "existe información.\rSe tomará la fecha Inicial de labor "
                                                            "de la empresa")})
                << opcion;
            EXPECT_EQ(fecha->date(), QDate(2020, 1, 1)) << opcion;
        }
        // Typed: checked when the field is left.
        mensajes_.clear();
        // With the focus in the field, setDate stands in for typing. No message may come yet, or a
        // user would be interrupted halfway through a date.
        f->CxFechaInicio()->setFocus();
        prueba::Esperar();
        f->CxFechaInicio()->setDate(QDate(2018, 5, 5));
        EXPECT_TRUE(mensajes_.isEmpty()) << opcion;
        // The signal is raised by hand in place of leaving the field. One warning and the replaced
        // date must follow.
        emit f->CxFechaInicio()->editingFinished();
        EXPECT_EQ(mensajes_.size(), 1) << opcion;
        EXPECT_EQ(f->CxFechaInicio()->date(), QDate(2020, 1, 1)) << opcion;
        mensajes_.clear();
        f->CxFechaInicio()->setDate(QDate(2020, 1, 1));
        EXPECT_TRUE(mensajes_.isEmpty()) << opcion;
        f->Cerrar();
        prueba::Esperar();
    }
}

TEST_F(ConsultasDocumentos, CotizacionesDeCadaAlmacen) {
    auto* f = Abrir<TFrmPsConsultaCotizaciones>(240);
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    TModeloConsulta& m = f->Modelo();
    // Two stores' C-1: each line once, with its own quotation.
    EXPECT_EQ(Textos(m, "TEXTO"),
              (QStringList{QStringLiteral("ARROZ"), QStringLiteral("PANELA"), QStringLiteral("PANELA")}));
    // NETO is base plus VAT: 3,000 + 570, 2,000 + 380 and 500 + 95. Together they make the
    // 6,545.00 of the footer.
    EXPECT_EQ(Textos(m, "NETO"),
              (QStringList{QStringLiteral("3,570.00"), QStringLiteral("2,380.00"), QStringLiteral("595.00")}));
    EXPECT_EQ(m.TextoPie(QStringLiteral("NETO")), QStringLiteral("6,545.00"));
    EXPECT_EQ(Textos(m, "NOMBRE_UND").value(0), QStringLiteral("UNIDAD"));
    EXPECT_EQ(Textos(m, "NOMBRE_CLASIFICACION").value(0), QStringLiteral("ALIMENTOS"));
    EXPECT_TRUE(OfreceAgrupar(f->VstCotizaciones()));
    // The three lines fall into two groups, ARROZ and PANELA. The second adds up both stores:
    // 2,380 + 595 = 2,975.00.
    m.SetAgrupacion(QStringLiteral("TEXTO"));
    ASSERT_EQ(m.Grupos(), 2);
    EXPECT_EQ(m.TextoPieGrupo(1, QStringLiteral("NETO")), QStringLiteral("2,975.00"));
    // The grouping is taken off again so that the capture and the golden file show the plain list.
    m.SetAgrupacion({});
    prueba::CapturarConsulta(f->window(), "cotizaciones");
    ExportaComoSuEsperado(f->VstCotizaciones(), "cotizaciones.txt");
}

TEST_F(ConsultasDocumentos, EntregasPendientesYSuAgrupacion) {
    auto* f = Abrir<TFrmPsConsultaControlEntregas>(239);
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(f->PnlIzquierdo()->isVisible());
    TModeloConsulta& m = f->Modelo();
    // Read as the screen opens; the delivered line is not there.
    EXPECT_EQ(Textos(m, "NUMERO_FACTURA"), (QStringList{QStringLiteral("F-10"), QStringLiteral("F-10"),
                                                        QStringLiteral("F-11"), QStringLiteral("F-11")}));
    EXPECT_EQ(Textos(m, "SALDO"), (QStringList{QStringLiteral("3.00"), QStringLiteral("4.00"), QStringLiteral("2.00"),
                                               QStringLiteral("1.00")}));
    // The screen opens with no grouping button pressed, not even RbNinguno, although the list is
    // ungrouped.
    for (QRadioButton* b : {f->RbFactura(), f->RbProducto(), f->RbNinguno()})
        EXPECT_FALSE(b->isChecked());
    // The delivered quantity is hidden and, as checked below, is not offered in the menu either,
    // so the user has no entry there to bring it back. In the sales query a hidden column is
    // offered.
    EXPECT_TRUE(f->VstControlE()->isColumnHidden(m.ColumnaDeCampo(QStringLiteral("CANTIDAD_ENTREGADA"))));
    // Asks with -1 instead of a column number and collects all the captions, to check both what is
    // offered and what is held back.
    std::unique_ptr<QMenu> menu(f->VstControlE()->MenuPersonalizacion(-1));
    QStringList ofrecidas;
    for (QAction* a : menu->actions())
        ofrecidas << a->text();
    EXPECT_TRUE(ofrecidas.contains(QStringLiteral("CODIGO ARTICULO")));
    EXPECT_FALSE(ofrecidas.contains(QStringLiteral("CANTIDAD ENTREGADA")));
    EXPECT_FALSE(ofrecidas.contains(QStringLiteral("Agrupar por esta columna")));

    // Grouped by invoice, F-10 adds its two lines: 3 + 4 = 7 pending out of 5 + 4 = 9 ordered.
    QTest::mouseClick(f->RbFactura(), Qt::LeftButton);
    ASSERT_EQ(m.Grupos(), 2);
    EXPECT_EQ(m.TextoDeGrupo(0), QStringLiteral("FACTURA : F-10"));
    EXPECT_EQ(m.TextoPieGrupo(0, QStringLiteral("SALDO")), QStringLiteral("7.00"));
    EXPECT_EQ(m.TextoPieGrupo(0, QStringLiteral("CANTIDAD")), QStringLiteral("9.00"));
    // By product and unit: ARROZ in units and in packs apart.
    QTest::mouseClick(f->RbProducto(), Qt::LeftButton);
    // The groups are 100 / 1, 100 / 2 and 101 / 1. The first joins two invoices, 3 from F-10 and 2
    // from F-11, which gives 5. Without the unit in the key the single pack would be added to it
    // and give 6.
    ASSERT_EQ(m.Grupos(), 3);
    EXPECT_EQ(m.TextoDeGrupo(0), QStringLiteral("CODIGO ARTICULO / CODIGO UNIDAD : 100 / 1"));
    EXPECT_EQ(m.TextoPieGrupo(0, QStringLiteral("SALDO")), QStringLiteral("5.00"));
    EXPECT_EQ(m.TextoDeGrupo(1), QStringLiteral("CODIGO ARTICULO / CODIGO UNIDAD : 100 / 2"));
    prueba::CapturarConsulta(f->window(), "entregas");
    ExportaComoSuEsperado(f->VstControlE(), "control_entregas.txt");
    // "Ninguno" after "Producto/Servicio" leaves no grouping at all.
    QTest::mouseClick(f->RbNinguno(), Qt::LeftButton);
    // The product grouping uses two fields, so both have to go. The four rows must still be there
    // afterwards.
    EXPECT_EQ(m.Grupos(), 0);
    EXPECT_TRUE(m.Agrupacion().isEmpty());
    EXPECT_EQ(Textos(m, "NUMERO_FACTURA").size(), 4);
}

// ---- Invoices on hold ------------------------------------------------------------

class FacturasEspera : public ConsultasDocumentos {
protected:
    // Opens option 5245 already shown, or returns null if it could not be opened. This name hides
    // the template Abrir of the base fixture, so the tests of this class and of those derived from
    // it call it without a type or an option.
    TFrmPsManFacturasEspera* Abrir() {
        auto* f = AbrirPantalla<TFrmPsManFacturasEspera>(5245);
        if (f) {
            f->show();
            prueba::Esperar();
        }
        return f;
    }
    // Ticks a row through the grid's model, the way a check box does, and requires the model to
    // accept it. The mark is taken to be the last column, so a column added after it would break
    // this helper. Rows count from 0: E-1, E-2, E-3.
    static void Marcar(TFrmPsManFacturasEspera* f, int fila) {
        QAbstractItemModel* m = f->VstFacEspera()->model();
        const int marca = m->columnCount() - 1;
        ASSERT_TRUE(m->setData(m->index(fila, marca), Qt::Checked, Qt::CheckStateRole));
    }
    // The invoices of each table, committed, as "<store>|<number>".
    QStringList Quedan(const char* tabla) {
        // Store and number are both read because the deletion must go by the pair. The LIKE
        // pattern keeps the other sales out of the answer.
        return Filas(QStringLiteral("SELECT DISTINCT ALMACEN, NUMERO_FACTURA FROM %1 WHERE NUMERO_FACTURA LIKE 'E-%' "
                                    "ORDER BY 1, 2")
                         .arg(QLatin1String(tabla)));
    }
    // Header, lines and kit rows must agree, so an invoice is either whole in the three tables or
    // gone from all of them.
    void QuedanEnTodas(const QStringList& esperadas) {
        for (const char* t : {"MOVIMIENTOM", "MOVIMIENTOD", "MOVIMIENTO_KIT"})
            EXPECT_EQ(Quedan(t), esperadas) << t;
    }
};

TEST_F(FacturasEspera, ListaDeTodosLosAlmacenesConSuMarca) {
    TFrmPsManFacturasEspera* f = Abrir();
    ASSERT_NE(f, nullptr);
    QAbstractItemModel* m = f->VstFacEspera()->model();
    // Three rows means that the list spans both stores, since E-3 belongs to store 2.
    ASSERT_EQ(m->rowCount(), 3);
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c)
        titulos << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("FACTURA ESPERA"), QStringLiteral("FECHA"),
                                    QStringLiteral("CLIENTE"), QStringLiteral("CAJA"), QStringLiteral("TURNO"),
                                    QStringLiteral("USUARIO"), QStringLiteral("MARCA")}));
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("E-1"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("ANA GOMEZ"));
    // Row 2 is E-3 and column 6 is MARCA, the last of the seven titles. It starts unticked and can
    // be ticked, while the invoice number beside it cannot be edited.
    const QModelIndex marca = m->index(2, 6);
    EXPECT_EQ(marca.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(m->flags(marca) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->flags(m->index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f->BtnEliminar()->isEnabled());
    EXPECT_TRUE(f->MnuMarcarTodas()->isEnabled());
    f->MnuMarcarTodasClick();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m->index(r, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << r;
    // Marking and unmarking all are checked as a pair, and this also leaves the rows clear before
    // a single one is marked below.
    f->MnuDesmarcarTodasClick();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m->index(r, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)) << r;
    // The marks are never stored.
    Marcar(f, 0);
    // A tick is held as "S" in the MARCA field of the list behind the grid.
    EXPECT_EQ(f->Facturas().Lista.FieldByName(QStringLiteral("MARCA")).AsString(), QStringLiteral("S"));
    prueba::CapturarConsulta(f->window(), "5245");
    // Escape closes the screen.
    QPointer<QWidget> w = f;
    // The key goes to the grid, where the focus normally is, and must still close the whole
    // screen.
    f->VstFacEspera()->setFocus();
    QTest::keyClick(f->VstFacEspera(), Qt::Key_Escape);
    prueba::Esperar();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(FacturasEspera, SinFacturasNoHayQueEliminarNiMarcar) {
    // Kit rows and lines go before the headers they belong to. V-1 and the F sales stay, so the
    // empty list below also shows that sales not on hold are not read.
    for (const char* t : {"MOVIMIENTO_KIT", "MOVIMIENTOD", "MOVIMIENTOM"})
        Ejecutar(QStringLiteral("DELETE FROM %1 WHERE NUMERO_FACTURA LIKE 'E-%'").arg(QLatin1String(t)));
    TFrmPsManFacturasEspera* f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->VstFacEspera()->model()->rowCount(), 0);
    // With no rows there is nothing to act on, so deleting, marking and unmarking must all be
    // disabled from the start.
    EXPECT_FALSE(f->BtnEliminar()->isEnabled());
    EXPECT_FALSE(f->MnuMarcarTodas()->isEnabled());
    EXPECT_FALSE(f->MnuDesmarcarTodas()->isEnabled());
}

// One deletion to try: the rows to tick and the state that must follow.
struct CasoEliminacion {
    const char* nombre;
    // Row positions in the list, counted from 0, where 2 is E-3 of store 2. An empty vector
    // presses the button with nothing ticked.
    std::vector<int> marcadas;
    // What Quedan must return for each table, in its own format and order, by store and then
    // number: "1|E-2" comes before "2|E-3".
    QStringList quedan;
    bool mensaje;
};

// Adds the parameter to the held invoices fixture, so each case gets a freshly seeded store and
// one deletion does not affect the next.
class EliminacionEspera : public FacturasEspera, public ::testing::WithParamInterface<CasoEliminacion> {};

// "Eliminar" deleted by the installation's store while the list shows every
// store, never committed and always said it had deleted: each marked invoice
// now goes by its own store, committed, and the message only follows a
// deletion.
TEST_P(EliminacionEspera, EliminaLasMarcadasPorSuPropioAlmacen) {
    const CasoEliminacion& c = GetParam();
    TFrmPsManFacturasEspera* f = Abrir();
    ASSERT_NE(f, nullptr);
    for (int fila : c.marcadas)
        Marcar(f, fila);
    mensajes_.clear();
    QPointer<QWidget> w = f;
    QTest::mouseClick(f->BtnEliminar(), Qt::LeftButton);
    prueba::Esperar();
    // The screen closes after the button in all the cases, even when nothing was marked and no
    // message is shown.
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mensajes_, c.mensaje ? QStringList{QStringLiteral("Información | Factura(s) en espera eliminada(s).")}
                                   : QStringList{});
    QuedanEnTodas(c.quedan);
    // The ordinary sale has to survive whichever rows were ticked.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'V-1'")), u"1");
}

// The first case empties store 1 and keeps store 2, the second does the reverse, and the third
// deletes nothing. The second is the one that fails if the deletion uses a fixed store instead of
// the row's own. The case names contain spaces, which GoogleTest does not accept in a test name,
// so they go through NombreDeFila.
INSTANTIATE_TEST_SUITE_P(
    Casos, EliminacionEspera,
    ::testing::Values(
        CasoEliminacion{"dos del almacen", {0, 1}, {QStringLiteral("2|E-3")}, true},
        CasoEliminacion{"la del otro almacen", {2}, {QStringLiteral("1|E-1"), QStringLiteral("1|E-2")}, true},
        CasoEliminacion{
            "ninguna marcada", {}, {QStringLiteral("1|E-1"), QStringLiteral("1|E-2"), QStringLiteral("2|E-3")}, false}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.nombre); });

TEST_F(FacturasEspera, UnaEliminacionRechazadaNoBorraNinguna) {
    // The exception has to exist before the trigger that raises it. The trigger refuses E-2 alone,
    // so E-1 could be deleted on its own; marking both makes the deletion fail as a set.
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_PRUEBA_ESPERA 'La factura E-2 no se puede borrar'"));
    Ejecutar(
        QStringLiteral("CREATE TRIGGER T_PRUEBA_ESPERA FOR MOVIMIENTOM BEFORE DELETE AS BEGIN IF "
                       "(OLD.NUMERO_FACTURA = 'E-2') THEN EXCEPTION E_PRUEBA_ESPERA; END"));
    TFrmPsManFacturasEspera* f = Abrir();
    ASSERT_NE(f, nullptr);
    Marcar(f, 0);
    Marcar(f, 1);
    mensajes_.clear();
    QTest::mouseClick(f->BtnEliminar(), Qt::LeftButton);
    prueba::Esperar();
    // One error and nothing else: the notice of a successful deletion must not appear with it. The
    // database's own text has to reach the user, since it names the invoice that was refused.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.first().startsWith(QStringLiteral("Error | "))) << mensajes_.first().toStdString();
    EXPECT_TRUE(mensajes_.first().contains(QStringLiteral("La factura E-2 no se puede borrar")))
        << mensajes_.first().toStdString();
    // Unlike after a successful deletion, the screen stays open, so the user can change the marks
    // and try again.
    EXPECT_TRUE(f->isVisible());
    // E-1 must be back along with E-2, lines and kit rows included, although nothing objected to
    // deleting it.
    QuedanEnTodas({QStringLiteral("1|E-1"), QStringLiteral("1|E-2"), QStringLiteral("2|E-3")});
    // Nor does the screen's transaction keep E-1 deleted for a later commit.
    f->Datos()->Confirmar();
    QuedanEnTodas({QStringLiteral("1|E-1"), QStringLiteral("1|E-2"), QStringLiteral("2|E-3")});
}

}  // namespace
