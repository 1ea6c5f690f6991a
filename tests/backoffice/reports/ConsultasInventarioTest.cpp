// The inventory query screens (options 1237, 1238, 1239, 238, 1240)
// offscreen through the menu on copies of the shared install with the
// inventory store of TiendaInventario.h and a June 2024 of movements:
//   ARROZ (100) enters 10 at 100 on 20 May, enters 5 at 120 on 10 June and
//   leaves 3 on 15 June: June opens with 10 and closes with 12;
//   PANELA (101) enters 8 at 100 on 5 June.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/reports/FrmPsConPreciosExistencias.h"
#include "backoffice/reports/FrmPsConsultaExistenciasCantidadComprometida.h"
#include "backoffice/reports/FrmPsInConsultaGlobal.h"
#include "backoffice/reports/FrmPsInConsultaMovimiento.h"
#include "backoffice/reports/FrmPsInConsultaTopes.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Checks the stock status rules, the decimal formats and five inventory query screens against
// figures that can be worked out by hand. The fixture seeds a store and four movements, registers
// the screens and then opens them by option number; a test sets the dates, presses the query
// button and reads the shown texts back through the grid models. Messages raised on the way
// collect in mensajes_, so an empty list stands for a run without complaints. Store or user
// settings are changed in the database before the screen under test is opened.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- The stock status, without a database ------------------------------------

struct CasoEstado {
    // Also becomes the readable name of the test row, through NombreDeFila in the instantiation
    // below.
    const char* nombre;
    // The order matches both the aggregate rows below and the arguments of EstadoTope. All four
    // are doubles, so swapping two of them still compiles and shifts the meaning of every row.
    double existencia, minimo, maximo, reorden;
    // Holds UTF-8 text with accents, hence the fromUtf8 in the comparison; an empty string means
    // that no status is shown.
    const char* estado;
    TColorEstadoTope color;
};

// Derives from the plain parameterised test, not from the database fixture below, so these cases
// run without copying an install.
class EstadoDelTope : public ::testing::TestWithParam<CasoEstado> {};

// The two functions are checked as a chain: the text that EstadoTope returns is what
// ColorEstadoTope receives. Rewording a status in one of them without the other therefore shows up
// here as a wrong colour.
TEST_P(EstadoDelTope, SeCalculaEnElOrdenDeLasReglas) {
    const CasoEstado& c = GetParam();
    const QString estado = EstadoTope(c.existencia, c.minimo, c.maximo, c.reorden);
    EXPECT_EQ(estado, QString::fromUtf8(c.estado));
    EXPECT_EQ(ColorEstadoTope(estado), c.color);
}

// The reorder point is judged before the maximum. With stock 20 and maximum 20, a reorder point of
// 10 gives "Encima del punto de reorden", since 20 > 10; a reorder point of 25 is not reached, so
// the rule for the maximum answers instead. Stock 7 with minimum 5 and reorder point 10 lies
// between the two and gets no text. With all limits at 0 the status stays empty, even for stock 0,
// which would otherwise equal its minimum.
INSTANTIATE_TEST_SUITE_P(
    Casos, EstadoDelTope,
    ::testing::Values(
        CasoEstado{"debajo del minimo", 4, 5, 20, 10, "Debajo del tope mínimo", TColorEstadoTope::Rojo},
        CasoEstado{"en el minimo", 5, 5, 20, 10, "En el tope mínimo", TColorEstadoTope::Rojo},
        CasoEstado{"bajo el punto de reorden", 7, 5, 20, 10, "", TColorEstadoTope::Blanco},
        CasoEstado{"en el punto de reorden", 10, 5, 20, 10, "En el punto de reorden", TColorEstadoTope::SinCambio},
        CasoEstado{"encima del punto de reorden", 15, 5, 20, 10, "Encima del punto de reorden",
                   TColorEstadoTope::Amarillo},
        CasoEstado{"en el maximo con reorden menor", 20, 5, 20, 10, "Encima del punto de reorden",
                   TColorEstadoTope::Amarillo},
        CasoEstado{"reorden igual al maximo", 20, 5, 20, 20, "En el punto de reorden", TColorEstadoTope::SinCambio},
        CasoEstado{"encima del maximo", 21, 5, 20, 10, "Encima del tope máximo", TColorEstadoTope::Celeste},
        CasoEstado{"en el maximo con reorden mayor", 20, 5, 20, 25, "En el tope máximo", TColorEstadoTope::Celeste},
        CasoEstado{"sin topes", 7, 0, 0, 0, "", TColorEstadoTope::Blanco},
        CasoEstado{"sin topes y sin existencias", 0, 0, 0, 0, "", TColorEstadoTope::Blanco}),
    [](const auto& i) { return prueba::NombreDeFila(i.param.nombre); });

// With 3 value decimals a negative value is written in parentheses.
TEST(FormatoDecimalesInventario, NegativosEntreParentesis) {
    EXPECT_EQ(FormatFloat(FormatoDecimales(3), -1234.567), u"(1,234.567)");
    // Without decimals the value is rounded to the whole number, 1234.4 to 1,234, and the
    // thousands separator stays.
    EXPECT_EQ(FormatFloat(FormatoDecimales(0), 1234.4), u"1,234");
    // Seven decimals has no format, and the result is an empty string.
    EXPECT_EQ(FormatoDecimales(7), QString());
}

// ---- The screens -----------------------------------------------------------------

QString Movimiento(const char* documento, const char* fecha, int codigo, const char* clase, int cantidad, int precio) {
    // The placeholders are filled from the lowest number up, so the arg calls must keep the order
    // %1 to %7. %3 and %5 occur more than once and are replaced everywhere; the total is computed
    // by the database, for example 5 * 120 = 600. The name is looked up in PRODUCTO, so the
    // product has to be there first. CONSECUTIVO is fixed at 1, which gives a document a single
    // line, and class E is written as type EB, any other class as SB.
    return QStringLiteral(
               "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
               "SUBCODIGO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('%1', "
               "'%2', 1, 1, %3, 1, '%4', %5, %6, %5 * %6, '%7', (SELECT NOMBRE FROM PRODUCTO WHERE "
               "CODIGO = %3 AND SUBCODIGO = 1))")
        .arg(QLatin1String(documento), QLatin1String(fecha))
        .arg(codigo)
        .arg(QLatin1String(clase))
        .arg(cantidad)
        .arg(precio)
        .arg(QLatin1String(clase) == u"E" ? QStringLiteral("EB") : QStringLiteral("SB"));
}

// Gives the screen tests a seeded store and short helpers that find columns by field name and rows
// by shown text, so the tests do not depend on column positions.
class ConsultasInventario : public prueba::PruebaBackroom {
protected:
    // The store's statements run before the movements, because Movimiento reads the product names
    // from PRODUCTO.
    void SetUp() override {
        PruebaBackroom::SetUp();
        for (const QString& s : prueba::SentenciasTiendaInventario())
            Ejecutar(s);
        // Dated before June, so for the default period it counts in the opening balance and not
        // among the entries.
        Ejecutar(Movimiento("EB  00000001", "2024-05-20", 100, "E", 10, 100));
        Ejecutar(Movimiento("EB  00000002", "2024-06-05", 101, "E", 8, 100));
        Ejecutar(Movimiento("EB  00000003", "2024-06-10", 100, "E", 5, 120));
        // An exit is stored with a positive quantity and, here, price 0, so its VALOR_TOTAL is 0;
        // the sign comes from the class when a screen shows it.
        Ejecutar(Movimiento("SB  00000001", "2024-06-15", 100, "S", 3, 0));
        // The options have to be registered before Abrir can find a screen by its number.
        RegistrarPantallasBackroom();
    }
    // T may be a common base of several screens, as in the loops over options, or the exact class
    // when its own members are needed. The tests check the result for null before using it.
    template <class T>
    T* Abrir(int opcion) {
        return AbrirPantalla<T>(opcion);
    }
    // Goes through the real button, so the screen's own date check runs as it would for a user.
    // The defaults cover the whole of June 2024.
    static void Consultar(TFrmConsultaBase* f, const QDate& desde = QDate(2024, 6, 1),
                          const QDate& hasta = QDate(2024, 6, 30)) {
        f->CxFechaInicio()->setDate(desde);
        f->CxFechaFinal()->setDate(hasta);
        QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
        prueba::Esperar();
    }
    static QStringList Textos(TModeloConsulta& m, const char* campo) { return prueba::TextosColumna(m, campo); }
    // Gives the first row with that text, or -1 when there is none; a caller that is not sure of
    // the row has to check it before indexing.
    static int Fila(TModeloConsulta& m, const char* campo, const QString& valor) {
        return int(Textos(m, campo).indexOf(valor));
    }
    static QString Celda(TModeloConsulta& m, int fila, const char* campo, int rol = Qt::DisplayRole) {
        return m.index(fila, m.ColumnaDeCampo(QLatin1String(campo))).data(rol).toString();
    }
    // Asks the grid, not the model, so it tells what the user sees after layouts and permissions
    // were applied.
    static bool Oculta(TGrillaConsulta* g, const char* campo) {
        return g->isColumnHidden(g->Modelo()->ColumnaDeCampo(QLatin1String(campo)));
    }
    // The menu is handed over to the caller, so the unique_ptr deletes it. Checkable actions are
    // the columns that the user may switch on and off; the remaining entries are skipped.
    static QStringList Personalizables(TGrillaConsulta* g) {
        std::unique_ptr<QMenu> menu(g->MenuPersonalizacion(-1));
        QStringList s;
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                s << a->text();
        return s;
    }
};

TEST_F(ConsultasInventario, LasOpcionesAbrenSusPantallas) {
    // The numbers are the menu's option codes and the texts the expected window titles, in UTF-8.
    const std::pair<int, const char*> opciones[] = {{1237, "Consulta General de Inventario"},
                                                    {1238, "Consulta Movimiento de Inventario"},
                                                    {1239, "Consulta Stock de Inventario"},
                                                    {238, "Consulta Precios de Venta y Existencias"},
                                                    {1240, "Consulta Existencias y Cantidad Comprometida"}};
    for (const auto& [opcion, titulo] : opciones) {
        TFrmConsultaInventario* f = Abrir<TFrmConsultaInventario>(opcion);
        ASSERT_NE(f, nullptr) << opcion;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(titulo));
        // The clock is not fixed in this fixture, so the default date is compared with the
        // platform's today and not with a literal.
        EXPECT_EQ(f->CxFechaInicio()->date(), plataforma::Hoy());
        f->show();
        prueba::Esperar();
        prueba::CapturarConsulta(f->window(), QByteArray::number(opcion).constData());
        // After Cerrar the raw pointer f must not be used. The QPointer turns null when the widget
        // is destroyed, which is checked after the wait so that a deferred deletion has had time
        // to run.
        QPointer<QWidget> w = f;
        f->Cerrar();
        prueba::Esperar();
        EXPECT_TRUE(w.isNull()) << opcion;
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, InventarioGeneralDelPeriodoConSusMovimientos) {
    TFrmPsInConsultaGlobal* f = Abrir<TFrmPsInConsultaGlobal>(1237);
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // A query that succeeds folds the panel away; a refused one leaves it open, as the test of the
    // reversed dates shows.
    EXPECT_FALSE(f->PanelVisible());
    TModeloConsulta& m = f->ModeloMaestro();
    EXPECT_EQ(Textos(m, "NOMBRE"),
              (QStringList{QStringLiteral("ANCHETA"), QStringLiteral("ARROZ"), QStringLiteral("PANELA")}));
    const int arroz = Fila(m, "NOMBRE", QStringLiteral("ARROZ"));
    // The four figures have to agree: opening 10 + entries 5 - exits 3 = 12.
    EXPECT_EQ(Celda(m, arroz, "SALDO_INICIALC"), u"10");
    EXPECT_EQ(Celda(m, arroz, "ENTRADASC"), u"5");
    EXPECT_EQ(Celda(m, arroz, "SALIDASC"), u"3");
    EXPECT_EQ(Celda(m, arroz, "EXISTENCIAS"), u"12");
    // The footer adds the closing stock of all three products, 12 + 8 + 0 = 20, and shows two
    // decimals where the cells show none.
    EXPECT_EQ(m.TextoPie(QStringLiteral("EXISTENCIAS")), u"20.00");
    EXPECT_EQ(m.headerData(m.ColumnaDeCampo(QStringLiteral("EXISTENCIAS")), Qt::Horizontal).toString(),
              u"EXISTENCIAS PERIODO");
    // The detail follows the master's product: the kit without movements first, then ARROZ.
    TModeloConsulta& d = f->ModeloDetalle();
    // An empty detail is still an open one here, because the master has a current product to read
    // it for.
    EXPECT_TRUE(f->Consulta().QryDetalle.Active());
    EXPECT_TRUE(Textos(d, "DOCUMENTO").isEmpty());
    // Changing the grid's current row moves the master's cursor, and that makes the detail read
    // again.
    f->ViewMaestro()->setCurrentIndex(m.index(arroz, 0));
    prueba::Esperar();
    // The entry of 20 May is missing because it lies before the period; it shows up in the running
    // stock below instead.
    EXPECT_EQ(Textos(d, "DOCUMENTO"), (QStringList{QStringLiteral("EB  00000003"), QStringLiteral("SB  00000001")}));
    // The running stock starts from the opening balance: 10 + 5 = 15, then 15 - 3 = 12.
    EXPECT_EQ(Textos(d, "SP_EXISTENCIA"), (QStringList{QStringLiteral("15"), QStringLiteral("12")}));
    // Moving the master's cursor to PANELA reads its movements.
    f->ViewMaestro()->setCurrentIndex(m.index(Fila(m, "NOMBRE", QStringLiteral("PANELA")), 0));
    prueba::Esperar();
    EXPECT_EQ(Textos(d, "DOCUMENTO"), QStringList{QStringLiteral("EB  00000002")});
    // The progress bar has to be gone once the query has finished.
    EXPECT_FALSE(f->PrbConsulta()->isVisible());
    prueba::CapturarConsulta(f->window(), "inventario_general");

    // The grid's text export against its golden file.
    const QString archivo = carpeta_ + QStringLiteral("/inventario.txt");
    // Exports what the grid presents, so the golden file also depends on the columns' titles,
    // order and visibility, not just on the data.
    ExportarModelo(OrigenDeGrilla(f->ViewMaestro()), FormatoExportacion::Texto, archivo);
    QFile escrito(archivo), esperado(QStringLiteral(ESPERADO_DIR "/inventario_general.txt"));
    // Both files must open before they are compared; otherwise two empty reads would count as
    // equal.
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(escrito.readAll()), QString::fromLatin1(esperado.readAll()));

    // A grouping shows its rows from the first ":" and the group footers with their prefixes.
    m.SetAgrupacion(QStringLiteral("CLASIFICACION"));
    // Stops here if the number differs, since the next lines index group 0. All the products share
    // one classification.
    ASSERT_EQ(m.Grupos(), 1);
    EXPECT_EQ(m.TextoDeGrupo(0), u": 5");
    // With a single group, its footer equals the grand total of 20.00 checked above.
    EXPECT_EQ(m.TextoPieGrupo(0, QStringLiteral("EXISTENCIAS")), u"Existencias: 20.00");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, UnPeriodoSinProductosDejaElDetalleCerrado) {
    Ejecutar(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO"));
    Ejecutar(QStringLiteral("DELETE FROM SALDOS_INVENTARIO"));
    Ejecutar(QStringLiteral("DELETE FROM PRODUCTO"));
    TFrmPsInConsultaGlobal* f = Abrir<TFrmPsInConsultaGlobal>(1237);
    ASSERT_NE(f, nullptr);
    Consultar(f);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // An empty result still counts as a query that ran, unlike one that was refused for its dates.
    EXPECT_TRUE(f->Consultado());
    EXPECT_EQ(f->Consulta().CdsMaestro.RecordCount(), 0);
    // Without a master row there is no product to read movements for, so the detail is not opened
    // at all. For a product without movements it is opened and stays empty.
    EXPECT_FALSE(f->Consulta().QryDetalle.Active());
}

TEST_F(ConsultasInventario, FechaInicialMayorNoConsultaYEscapeCierra) {
    for (int opcion : {1237, 1238}) {
        // Cleared on every pass because the whole list is compared; the first option's message
        // would otherwise be counted for the second.
        mensajes_.clear();
        TFrmConsultaInventario* f = Abrir<TFrmConsultaInventario>(opcion);
        ASSERT_NE(f, nullptr);
        Consultar(f, QDate(2024, 6, 30), QDate(2024, 6, 1));
        // Comparing the complete list also proves that the message comes once and that nothing
        // else was reported.
        EXPECT_EQ(
            mensajes_,
            QStringList{QStringLiteral("Error | La fecha inicial es mayor que la fecha final. Por favor verifique.")})
            << opcion;
        EXPECT_FALSE(f->Consultado());
        EXPECT_TRUE(f->PanelVisible());
        QPointer<QWidget> w = f;
        // The key is sent to a date field and not to the form, so this also checks that Escape is
        // handled while an editor has the focus.
        f->CxFechaInicio()->setFocus();
        QTest::keyClick(f->CxFechaInicio(), Qt::Key_Escape);
        prueba::Esperar();
        EXPECT_TRUE(w.isNull()) << opcion;
    }
}

TEST_F(ConsultasInventario, LosDecimalesDeLaTienda) {
    // Set before the screen is opened: two decimals for quantities and three for values. Without a
    // WHERE it applies to every store.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET NUM_DEC_CANTIDAD_INV = 2, NUM_DEC_VALORES_INV = 3"));
    TFrmPsInConsultaMovimiento* f = Abrir<TFrmPsInConsultaMovimiento>(1238);
    ASSERT_NE(f, nullptr);
    Consultar(f);
    TModeloConsulta& m = f->Modelo();
    // The rows come as 5, 10 and 15 June. The exit is stored as 3 but shown as a negative, hence
    // the parentheses.
    EXPECT_EQ(Textos(m, "CANTIDAD"),
              (QStringList{QStringLiteral("8.00"), QStringLiteral("5.00"), QStringLiteral("(3.00)")}));
    EXPECT_EQ(Textos(m, "NombreClase"),
              (QStringList{QStringLiteral("Entradas"), QStringLiteral("Entradas"), QStringLiteral("Salidas")}));
    // Row 1 is the entry of ARROZ, 5 * 120 = 600, with the three decimals for values.
    EXPECT_EQ(Celda(m, 1, "VALOR_TOTAL"), u"600.000");
    // The footer adds signed quantities: 8 + 5 - 3 = 10. Adding the stored ones would give 16.
    EXPECT_EQ(m.TextoPie(QStringLiteral("CANTIDAD")), u"10.00");
    // A negative value in a value column.
    datos::TClientDataSet& q = f->Consulta().Qry;
    // The seeded costs are not negative, so one is written into the screen's own data set. The
    // cursor goes to the first record so that the changed cell is row 0 of the model.
    q.First();
    q.Edit();
    q.FieldByName(QStringLiteral("COSTO_UNITARIO")).SetAsFloat(-1234.567);
    q.Post();
    EXPECT_EQ(Celda(m, 0, "COSTO_UNITARIO"), u"(1,234.567)");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, SinCostosNiPreciosParaQuienNoLosVe) {
    // Switches costs off for every user, user 1 included, so the first half proves an exception
    // for his code and not a difference in his row.
    Ejecutar(QStringLiteral("UPDATE USUARIO SET MOSTRAR_COSTOS_INVENTARIO = 'N'"));
    ASSERT_NE(Principal(), nullptr);
    // User 1 sees them whatever his row says.
    TFrmPsInConsultaGlobal* admin = Abrir<TFrmPsInConsultaGlobal>(1237);
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(Oculta(admin->ViewMaestro(), "COSTO_ENTRADASC"));
    EXPECT_TRUE(Personalizables(admin->ViewMaestro()).contains(QStringLiteral("COSTO INICIAL")));
    // Closed before the user changes, so that the next screen is built for user 2.
    admin->Cerrar();
    prueba::Esperar();

    // The current user is global state, so it has to be changed before the screen is opened.
    UsuarioSystema.Codigo = 2;
    TFrmPsInConsultaGlobal* g = Abrir<TFrmPsInConsultaGlobal>(1237);
    ASSERT_NE(g, nullptr);
    Consultar(g);
    // The master loses its cost columns. The detail below loses the prices and totals as well,
    // because costs could be worked out from them.
    for (const char* c : {"COSTO_INICIALC", "COSTO_ENTRADASC", "COSTO_SALIDASC", "COSTO_UNITARIO", "COSTO_TOTAL"})
        EXPECT_TRUE(Oculta(g->ViewMaestro(), c)) << c;
    for (const char* c : {"COSTO_UNITARIO", "PRECIO_UNITARIO", "VALOR_TOTAL", "SP_COSTO_UNITARIO", "SP_COSTO_TOTAL"})
        EXPECT_TRUE(Oculta(g->ViewDetalle(), c)) << c;
    // Quantities remain visible; the restriction concerns money alone.
    EXPECT_FALSE(Oculta(g->ViewMaestro(), "EXISTENCIAS"));
    const QStringList ofrecidas = Personalizables(g->ViewMaestro());
    // A column that is still offered, which proves that the list was really read. Without it, an
    // empty menu would satisfy the checks that follow.
    EXPECT_TRUE(ofrecidas.contains(QStringLiteral("CARACT. 1")));
    for (const char* t : {"COSTO INICIAL", "COSTO ENTRADAS", "COSTO UNITARIO", "COSTO TOTAL"})
        EXPECT_FALSE(ofrecidas.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(Personalizables(g->ViewDetalle()).contains(QStringLiteral("Costo promedio")));
    // A layout that shows the column (a saved one) does not bring it back.
    g->ViewMaestro()->setColumnHidden(g->ModeloMaestro().ColumnaDeCampo(QStringLiteral("COSTO_ENTRADASC")), false);
    // The grid itself has to refuse the request, so a layout loaded later cannot reveal a cost.
    EXPECT_TRUE(Oculta(g->ViewMaestro(), "COSTO_ENTRADASC"));

    // No query is run on this screen: the columns are already hidden when it opens.
    TFrmPsInConsultaMovimiento* mov = Abrir<TFrmPsInConsultaMovimiento>(1238);
    ASSERT_NE(mov, nullptr);
    for (const char* c : {"PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL"})
        EXPECT_TRUE(Oculta(mov->ViewMaestro(), c)) << c;
    EXPECT_FALSE(Personalizables(mov->ViewMaestro()).contains(QStringLiteral("VALOR TOTAL")));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, StockConSuEstadoColoreadoEImpreso) {
    // ARROZ 12 above its maximum 10; PANELA 8 between reorder point 6 and maximum 20.
    Ejecutar(
        QStringLiteral("UPDATE PRODUCTO SET TOPE_MINIMO = 2, TOPE_MAXIMO = 10, PUNTO_REORDEN = 5 "
                       "WHERE CODIGO = 100"));
    Ejecutar(
        QStringLiteral("UPDATE PRODUCTO SET TOPE_MINIMO = 2, TOPE_MAXIMO = 20, PUNTO_REORDEN = 6 "
                       "WHERE CODIGO = 101"));
    TFrmPsInConsultaTopes* f = Abrir<TFrmPsInConsultaTopes>(1239);
    ASSERT_NE(f, nullptr);
    // isVisibleTo answers for the moment when the form is shown, so it can be asked before show().
    EXPECT_FALSE(f->CxFechaFinal()->isVisibleTo(f));
    f->show();
    // The dates are reversed on purpose. The final date is hidden on this screen, so it must not
    // cause the error that options 1237 and 1238 give.
    Consultar(f, QDate(2024, 6, 30), QDate(2024, 6, 1));
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    TModeloConsulta& m = f->Modelo();
    // Ordered by the status: the kit (no limits, no status) first.
    EXPECT_EQ(Textos(m, "PR_ESTADO"), (QStringList{QString(), QStringLiteral("Encima del punto de reorden"),
                                                   QStringLiteral("Encima del tope máximo")}));
    // The names follow the status order: empty text, then "Encima del punto", then "Encima del
    // tope".
    EXPECT_EQ(Textos(m, "PR_NOMBRE"),
              (QStringList{QStringLiteral("ANCHETA"), QStringLiteral("PANELA"), QStringLiteral("ARROZ")}));
    const int c = m.ColumnaDeCampo(QStringLiteral("PR_ESTADO"));
    // Row 1 is PANELA in yellow, row 2 ARROZ with white text and row 0 the kit without a status on
    // white.
    EXPECT_EQ(m.index(1, c).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(m.index(2, c).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(m.index(0, c).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // The colour belongs to the status cell alone; the name on the same row brings no background
    // of its own.
    EXPECT_FALSE(m.index(2, m.ColumnaDeCampo(QStringLiteral("PR_NOMBRE"))).data(Qt::BackgroundRole).isValid());
    prueba::CapturarConsulta(f->window(), "stock");

    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // Taken before the move below. The reference stays valid because the printer object itself
    // does not move, just its owner, and instalada keeps it for the rest of the test.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    // Stands for the user accepting the print settings; without a dialog the test can print
    // offscreen.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    f->MnuImprimir()->trigger();
    // Stops here when nothing was printed, since front() on an empty list is not allowed.
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const char* esperado : {"Consulta Stock de Inventario", "PUNTO DE REORDEN", "ARROZ"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(esperado))) << esperado << "\n" << pagina.toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, PreciosAlAbrirSoloExportarEImprimir) {
    TFrmPsConPreciosExistencias* f = Abrir<TFrmPsConPreciosExistencias>(238);
    ASSERT_NE(f, nullptr);
    // The query has run without the button being pressed: this screen reads its data while it
    // opens, and its panel stays hidden.
    EXPECT_TRUE(f->Consultado());
    EXPECT_FALSE(f->PnlIzquierdo()->isVisibleTo(f));
    EXPECT_EQ(Textos(f->Modelo(), "PR_NOMBRE").size(), 3);
    const int arroz = Fila(f->Modelo(), "PR_NOMBRE", QStringLiteral("ARROZ"));
    // The same stock of 12 as in the general query, shown here with two decimals.
    EXPECT_EQ(Celda(f->Modelo(), arroz, "PR_EXISTENCIAS"), u"12.00");
    EXPECT_EQ(Celda(f->Modelo(), arroz, "PR_PRECIO_UNITARIO_IMP"), u"3,000.00");
    QStringList visibles;
    // The menu keeps its other actions but hides them, so the visible ones have to be picked out.
    for (QAction* a : f->PumConsulta()->actions())
        if (a->isVisible())
            visibles << a->text();
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("Exportar"), QStringLiteral("Imprimir")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConsultasInventario, ComprometidoDelPeriodo) {
    // The date that places the delivery in the period is in this header; the line below carries
    // the quantities.
    Ejecutar(
        QStringLiteral("INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE) "
                       "VALUES (1, 'F1', 1, '2024-06-12', '1001')"));
    // Four units sold with one delivered, which leaves 4 - 1 = 3 to deliver.
    Ejecutar(QStringLiteral(
        "INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA) VALUES (1, 'F1', 1, 1, 100, 1, 1, "
        "'ARROZ', '5', 4, 1)"));
    TFrmPsConsultaExistenciasCantidadComprometida* f = Abrir<TFrmPsConsultaExistenciasCantidadComprometida>(1240);
    ASSERT_NE(f, nullptr);
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    TModeloConsulta& m = f->Modelo();
    const int arroz = Fila(m, "NOMBRE", QStringLiteral("ARROZ"));
    // Fila gives -1 for a missing product, and the cells below need a real row.
    ASSERT_GE(arroz, 0);
    EXPECT_EQ(Celda(m, arroz, "CANTIDAD_COMPRADA"), u"4");
    EXPECT_EQ(Celda(m, arroz, "SALDO_X_ENTREGAR"), u"3");
    EXPECT_TRUE(Oculta(f->VstExistencia(), "CLASIFICACION"));
}

TEST_F(ConsultasInventario, ElDisenoGuardadoEnConfiguracionesVuelveAlAbrir) {
    TFrmPsInConsultaTopes* f = Abrir<TFrmPsInConsultaTopes>(1239);
    ASSERT_NE(f, nullptr);
    // The position is used on the second screen too, which holds because both build the same
    // columns in the same order.
    const int referencia = f->Modelo().ColumnaDeCampo(QStringLiteral("PR_REFERENCIA"));
    f->ViewMaestro()->setColumnHidden(referencia, true);
    // Has to be set up before the menu entry is triggered, because the dialog is modal and
    // trigger() does not return until it closes.
    prueba::EnModalDe<TFrmConfiguracion>([](TFrmConfiguracion* d) {
        d->GuardarComo(QStringLiteral("Sin referencia"));
        d->close();
    });
    f->MnuConfiguraciones()->trigger();
    prueba::Esperar();
    f->Cerrar();
    prueba::Esperar();

    TFrmPsInConsultaTopes* otra = Abrir<TFrmPsInConsultaTopes>(1239);
    ASSERT_NE(otra, nullptr);
    // Opening the screen again does not apply the saved layout by itself; it has to be loaded from
    // the dialog.
    EXPECT_FALSE(otra->ViewMaestro()->isColumnHidden(referencia));
    prueba::EnModalDe<TFrmConfiguracion>([](TFrmConfiguracion* d) {
        // An ASSERT inside the lambda leaves the lambda alone, so the test goes on and the check
        // after the load fails as well.
        ASSERT_EQ(d->LstBxArchivos()->count(), 1);
        d->LstBxArchivos()->setCurrentRow(0);
        d->BtnCargarClick();
    });
    otra->MnuConfiguraciones()->trigger();
    prueba::Esperar();
    EXPECT_TRUE(otra->ViewMaestro()->isColumnHidden(referencia));
    // A query keeps the layout.
    Consultar(otra);
    EXPECT_TRUE(otra->ViewMaestro()->isColumnHidden(referencia));
    // The model's own flag has to agree with the grid.
    EXPECT_FALSE(otra->Modelo().ColumnaVisible(referencia));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
