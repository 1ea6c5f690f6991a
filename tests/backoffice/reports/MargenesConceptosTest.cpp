// The margins by classification (option 235), the income-statement concepts
// with their monthly values (option 5247) and the income, costs and expenses
// report (356) on copies of the shared store with the month of
// VentasMargenes.h: the report's rows and results, its PDF against its golden
// text, the concepts' rules, the margins' orderings, level filter and export.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/reports/ConceptosGastos.h"
#include "backoffice/reports/FrmPsConVentasPorClasificacion.h"
#include "backoffice/reports/LanzadorReportes.h"
#include "backoffice/reports/UntPsDetalleListaConceptos.h"
#include "backoffice/reports/UntPsInfoEstadoResultados.h"
#include "backoffice/reports/UntPsListaConceptos.h"
#include "backoffice/reports/UntPsListaConceptosValores.h"
#include "backoffice/reports/UntPsReportes.h"
#include "backoffice/reports/VentasPorClasificacion.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "printing/UntSendMail.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/backoffice/reports/LanzadorPrueba.h"
#include "tests/backoffice/reports/VentasMargenes.h"
#include "tests/support/EntornoQt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// A day in mid-month, to show that the report takes the whole month of the date: the concept
// values stored for June are dated the 30th and still count.
const QDate kJunio(2024, 6, 15);

// ---- The income, costs and expenses report ---------------------------------------------------

class EstadoResultados : public prueba::PruebaConMensajes {
protected:
    // Copies the store but does not open it. A test that needs the month's sales loads them into
    // the file by path before Informe makes the first connection.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
    }
    // The transaction is bound to db_, so the database is opened first.
    void Abrir() {
        db_.Open(prueba::ConexionLocal(ruta_));
        tr_ = std::make_unique<fb::Transaction>(db_);
    }
    // Opens the store on the first call and reuses the connection afterwards. The report works on
    // the fixture's transaction, so it must not outlive the fixture; the tests hold it in a local
    // variable.
    std::unique_ptr<TFrmPsInfoEstadoResultados> Informe(const QDate& fecha = kJunio, qint32 almacen = 1) {
        if (!db_.Connected())
            Abrir();
        TParametrosEstadoResultados p;
        p.almacen = almacen;
        p.fecha = fecha;
        return std::make_unique<TFrmPsInfoEstadoResultados>(*tr_, p);
    }
    // Lays the report out and joins the texts of all its pages into one list, in printing order.
    // Preparar has to run first, since TextosPaginas reads the pages it makes.
    static QStringList Textos(TFrmPsInfoEstadoResultados& r) {
        r.QckRpInforme().Preparar(QSizeF(740, 980));
        QStringList t;
        for (const QStringList& p : r.QckRpInforme().TextosPaginas())
            t << p;
        return t;
    }
    // The text that follows texto in the page's order.
    static QString Siguiente(const QStringList& t, const QString& texto, int saltos = 1) {
        // Matches a whole text, leading blanks included, and takes its first appearance. "BEBIDAS"
        // is printed under the sales and again under the costs; this finds the sales one, so one
        // step gives 2,500.00 and two steps give its percentage, 25.00.
        const int i = int(t.indexOf(texto));
        // A missing label returns a text naming it, so the failed comparison says what was not
        // printed. A step past the end gives an empty string.
        return i < 0 ? QStringLiteral("<no está: ") + texto + u'>' : t.value(i + saltos);
    }

    QString ruta_;
    fb::Database db_;
    // Declared after db_ so that it is destroyed before it: members go in reverse order, and the
    // transaction needs its database.
    std::unique_ptr<fb::Transaction> tr_;
};

TEST_F(EstadoResultados, MesDeLaTiendaElegida) {
    // Before Informe, which reads the store as it builds the report.
    prueba::CargarVentasMargenes(ruta_);
    // Each row reads group|total or name|amount. Parents hold the sum of their children: ALIMENTOS
    // 7500 is GRANOS 5000 plus BEBIDAS 2500, and VENTAS 10000 adds ASEO 2500. Group 3 heads the
    // expenses, and its 1500 is personnel 0 plus general 1500.
    auto r = Informe();
    // Store 3's 4,000 of June count in no row: the sales are store 1's.
    EXPECT_EQ(
        prueba::FilasDe(r->CdsDatos, {QStringLiteral("GRUPO"), QStringLiteral("TOT_VENTAS"), QStringLiteral("VENTAS")}),
        (QStringList{QStringLiteral("1|VENTAS|10000"), QStringLiteral("1|ALIMENTOS|7500"),
                     QStringLiteral("1|GRANOS|5000"), QStringLiteral("1|BEBIDAS|2500"), QStringLiteral("1|ASEO|2500"),
                     QStringLiteral("1|JABONES|2500"), QStringLiteral("2|COSTOS|6000"),
                     QStringLiteral("2|ALIMENTOS|4000"), QStringLiteral("2|GRANOS|3000"),
                     QStringLiteral("2|BEBIDAS|1000"), QStringLiteral("2|ASEO|2000"), QStringLiteral("2|JABONES|2000"),
                     QStringLiteral("3|GASTOS OPERACIONALES|1500"), QStringLiteral("3|NOIMPRIME|0"),
                     QStringLiteral("4|    GASTOS DE PERSONAL|0"), QStringLiteral("4|Nomina|0"),
                     QStringLiteral("5|    GASTOS GENERALES|1500"), QStringLiteral("5|Arriendo|1000"),
                     QStringLiteral("5|Servicios|500")}));
    const QStringList t = Textos(*r);
    EXPECT_EQ(r->NombreInforme, u"Ingresos, costos y gastos (JUN-2024)");
    EXPECT_TRUE(t.contains(QStringLiteral("Ingresos, costos y gastos (JUN-2024)")));
    // Sales less costs: 10,000 - 6,000 = 4,000. Taking off the 1,500 of expenses leaves the 2,500
    // of the next result.
    EXPECT_EQ(Siguiente(t, QStringLiteral("UTILIDAD / PERDIDA BRUTA")), u"4,000.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("UTILIDAD / PERDIDA FIJA")), u"2,500.00");
    // The same results as amounts, so a fault in the printed format can be told from one in the
    // sums.
    EXPECT_EQ(r->UtilidadBruta(), Moneda::DesdeDouble(4000));
    EXPECT_EQ(r->UtilidadFija(), Moneda::DesdeDouble(2500));
    // A classification selling 2,500 of 10,000 prints 25.00; a group's total 100.
    EXPECT_EQ(Siguiente(t, QStringLiteral("BEBIDAS")), u"2,500.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("BEBIDAS"), 2), u"25.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("VENTAS"), 2), u"100.00");
    // Without values of June the personnel total and its concept print 0.00.
    EXPECT_EQ(Siguiente(t, QStringLiteral("    GASTOS DE PERSONAL")), u"0.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("Nomina")), u"0.00");
    // 1,000 of the 1,500 of general expenses.
    EXPECT_EQ(Siguiente(t, QStringLiteral("Arriendo"), 2), u"66.67");
    // The data set keeps a NOIMPRIME row under group 3, which has no detail of its own; that row
    // must not reach the paper.
    EXPECT_FALSE(t.contains(kTextoNoImprime));
    EXPECT_TRUE(t.contains(QStringLiteral("Página Unica")));
}

TEST_F(EstadoResultados, GruposSinFilasImprimenCeroYAmbosResultados) {
    // The store as made: no classification, no concept, no sale.
    auto r = Informe();
    // Groups 1 to 4 get a heading and a NOIMPRIME row, while group 5 has its heading alone. The
    // headings come from the report itself, not from stored concepts, since this store has none.
    EXPECT_EQ(
        prueba::FilasDe(r->CdsDatos, {QStringLiteral("GRUPO"), QStringLiteral("TOT_VENTAS"), QStringLiteral("VENTAS")}),
        (QStringList{QStringLiteral("1|VENTAS|0"), QStringLiteral("1|NOIMPRIME|0"), QStringLiteral("2|COSTOS|0"),
                     QStringLiteral("2|NOIMPRIME|0"), QStringLiteral("3|GASTOS OPERACIONALES|0"),
                     QStringLiteral("3|NOIMPRIME|0"), QStringLiteral("4|    GASTOS DE PERSONAL|0"),
                     QStringLiteral("4|NOIMPRIME|0"), QStringLiteral("5|    GASTOS GENERALES|0")}));
    const QStringList t = Textos(*r);
    // The four leading blanks are part of the text; without them the search would not find the
    // row.
    EXPECT_EQ(Siguiente(t, QStringLiteral("    GASTOS GENERALES")), u"0.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("UTILIDAD / PERDIDA BRUTA")), u"0.00");
    EXPECT_EQ(Siguiente(t, QStringLiteral("UTILIDAD / PERDIDA FIJA")), u"0.00");
}

TEST_F(EstadoResultados, PdfComoSuEsperado) {
    prueba::CargarVentasMargenes(ruta_);
    // Fixed before the report is built, because its PDF carries the date it was made and the
    // golden text holds that date.
    const plataforma::RelojFijo reloj(QDateTime(QDate(2024, 7, 1), QTime(8, 30)));
    auto r = Informe();
    reportes::TConfiguracion c;
    c.textoMenu = QStringLiteral("Ingresos, costos y gastos");
    // Does by hand what the launcher does for a user, so the output step is tested without the
    // launcher. Report 356 goes through the launcher in a later test.
    reportes::ConfigurarInforme(r->QckRpInforme(), c);
    reportes::TSalida s;
    s.destino = reportes::Destino::Archivo;
    // 1 is PDF, the same value AceptarEnPdf gives the launcher.
    s.tipoArchivo = 1;
    s.ruta = carpeta_ + QStringLiteral("/estado.pdf");
    impresion::TDocumentoPaginas documento;
    TFrmSendMail envio;
    // An assertion that stops the test: without the file there would be nothing to read below.
    ASSERT_EQ(reportes::EnviarSalida(r->QckRpInforme(), documento, s, *tr_, envio), reportes::Resultado::Hecho);
    const QStringList lineas = prueba::LineasPdf(s.ruta);
    prueba::CompararConEsperado(lineas.join(u'\n') + u'\n', QStringLiteral("estado_resultados_pdf.txt"));
    // Only when a folder is given in the environment. QFile::copy does not overwrite, so a PDF
    // already there from an earlier run stays as it was.
    if (const QString capturas = qEnvironmentVariable("QUORVI_CAPTURAS"); !capturas.isEmpty())
        QFile::copy(s.ruta, capturas + QStringLiteral("/estado_resultados.pdf"));
}

// ---- The screens -----------------------------------------------------------------------------

class Margenes : public prueba::PruebaBackroom {
protected:
    // The month is loaded before any screen opens, since the margins screen runs its query while
    // opening.
    void SetUp() override {
        PruebaBackroom::SetUp();
        prueba::CargarVentasMargenes(inst_.BaseTienda());
        RegistrarPantallasBackroom();
    }
    TFrmPsConVentasPorClasificacion* Abrir() { return AbrirPantalla<TFrmPsConVentasPorClasificacion>(235); }
    // Runs the query for June 2024 with the stores at the given positions of the combo. Positions
    // are not codes: 0 is store 1 and 1 is store 3. Every item is set, so stores marked by an
    // earlier call are cleared.
    static void Consultar(TFrmPsConVentasPorClasificacion* f, const QList<int>& marcados = {0}) {
        f->CxFechaInicio()->setDate(QDate(2024, 6, 1));
        f->CxFechaFinal()->setDate(QDate(2024, 6, 30));
        for (int i = 0; i < int(f->CbAlmacen()->Items().size()); ++i)
            f->CbAlmacen()->MarcarItem(i, marcados.contains(i));
        QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
        prueba::Esperar();
    }
    // Calls the change handler itself after setting the index, so the level is applied whether or
    // not a change made from code would run it. 0 shows all levels and 2 the second.
    static void Nivel(TFrmPsConVentasPorClasificacion* f, int nivel) {
        f->CxComboBox()->setCurrentIndex(nivel);
        f->cxComboBoxChange();
    }
};

TEST_F(Margenes, TiendasOrdenesYNiveles) {
    TFrmPsConVentasPorClasificacion* f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Incremento y rentabilidad");
    // No fixed clock in this test: the screen starts on the first day of the real current month.
    EXPECT_EQ(f->CxFechaInicio()->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // The query ran as the screen opened.
    EXPECT_TRUE(f->QryConVentas.Active());
    // One entry for all levels and one for each of the two levels of the 2-2 structure.
    EXPECT_EQ(f->CxComboBox()->count(), 3);
    EXPECT_EQ(f->CxComboBox()->itemText(2), u"Segundo");
    EXPECT_EQ(f->MnuExportar()->text(), u"Guardar como");
    EXPECT_EQ(f->PumConsulta()->actions().indexOf(f->MnuVistaPreliminar()), 0);
    // Needed because the query run on opening covers the current month, and the sales loaded are
    // of June 2024.
    Consultar(f);
    EXPECT_EQ(f->Almacenes(), u"1");
    datos::TClientDataSet& c = f->QryConVentas;
    // The first two digits name the parent: 10 holds 1001 and 1002, so 7500 is 5000 + 2500 and its
    // cost 4000 is 3000 + 1000.
    EXPECT_EQ(
        prueba::FilasDe(c, {QStringLiteral("CODIGO"), QStringLiteral("BRUTO"), QStringLiteral("COSTO")}),
        (QStringList{QStringLiteral("10|7500|4000"), QStringLiteral("1001|5000|3000"), QStringLiteral("1002|2500|1000"),
                     QStringLiteral("20|2500|2000"), QStringLiteral("2001|2500|2000")}));
    // Stores 1 and 3 reach the procedure as "1,3".
    Consultar(f, {0, 1});
    EXPECT_EQ(f->Almacenes(), u"1,3");
    // Store 3 adds its 4,000 here: 5,000 + 4,000 = 9,000.
    ASSERT_TRUE(c.Locate(QStringLiteral("CODIGO"), {QStringLiteral("1001")}));
    EXPECT_DOUBLE_EQ(c.FieldByName(QStringLiteral("BRUTO")).AsFloat(), 9000);
    // Back to store 1 alone; the orderings and footers below are worked out from its figures.
    Consultar(f);

    // "Más rentables": RENTABILIDAD (%) from the largest.
    f->dxTvConsultasClick(f->Nodo(3));
    // From the amounts above, the margin on sales is 60% for 1002, 46.67% for 10 and 40% for 1001.
    // Only three are compared because 20 and 2001 have the same sales and cost, so they tie and
    // their order says nothing.
    EXPECT_EQ(prueba::FilasDe(c, {QStringLiteral("CODIGO")}).mid(0, 3),
              (QStringList{QStringLiteral("1002"), QStringLiteral("10"), QStringLiteral("1001")}));
    EXPECT_EQ(c.FieldByName(QStringLiteral("RENTABILIDAD")).DisplayFormat(), u",0.00;-,0.00");
    // "Segundo" of the 2-2 structure keeps the four-digit codes; the footer follows.
    Nivel(f, 2);
    QStringList codigos = prueba::FilasDe(c, {QStringLiteral("CODIGO")});
    // The rows are still ordered by profitability. Sorting the codes leaves the check to which
    // rows the level keeps, not to their order.
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001")}));
    // 5,000 + 2,500 + 2,500: only the rows of the chosen level are added.
    EXPECT_EQ(f->ModeloClasificacion().TextoPie(QStringLiteral("BRUTO")), u"10,000.00");
    Nivel(f, 0);
    EXPECT_EQ(c.RecordCount(), 5);
    // With all levels shown the footer adds parents and children alike: 7,500 + 5,000 + 2,500 +
    // 2,500 + 2,500. It is twice the sales because each sale is in two rows.
    EXPECT_EQ(f->ModeloClasificacion().TextoPie(QStringLiteral("BRUTO")), u"20,000.00");

    // The products: "Más vendidos" by "TOTAL BASE" from the largest, the level combo off.
    f->dxTvConsultasClick(f->Nodo(6));
    // P is the products view and G the classification view. Choosing a node in the tree switches
    // the mode, the grid on top and whether the level combo can be used.
    EXPECT_EQ(f->Modo(), u'P');
    EXPECT_FALSE(f->CxComboBox()->isEnabled());
    EXPECT_EQ(f->CxGridConsulta()->currentWidget(), f->CxGridConsDBTbVw1());
    EXPECT_EQ(prueba::FilasDe(f->QryConArticulos, {QStringLiteral("NOMBRE")}).first(), u"ARROZ");
    // Products have no parent rows, so this footer equals the store's sales with no doubling.
    EXPECT_EQ(f->ModeloArticulos().TextoPie(QStringLiteral("BASE")), u"10,000.00");
    // Returns to the classifications, where 10 leads with the largest sales, 7,500. The export
    // below writes this view, so the node and the level chosen last decide what the golden text
    // must hold.
    f->dxTvConsultasClick(f->Nodo(1));
    EXPECT_EQ(f->Modo(), u'G');
    EXPECT_EQ(prueba::FilasDe(c, {QStringLiteral("CODIGO")}).first(), u"10");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // The classification view exported as text.
    const QString archivo = carpeta_ + QStringLiteral("/margenes.txt");
    ExportarModelo(OrigenDeGrilla(f->CxGridConsDBTbVw()), FormatoExportacion::Texto, archivo);
    QFile leido(archivo);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    // Read as Latin-1, one byte for each character; reading it as UTF-8 would spoil any accented
    // letter.
    prueba::CompararConEsperado(QString::fromLatin1(leido.readAll()), QStringLiteral("margenes_clasificacion.txt"));
    // Shown and sized at the end for the picture alone; the checks above do not need the window
    // visible.
    f->show();
    f->resize(1280, 760);
    f->MostrarPanel(true);
    prueba::Esperar();
    prueba::Capturar(f, "margenes.png");
}

TEST_F(Margenes, ElDisenoDeLaVistaQuedaAlCerrar) {
    TFrmPsConVentasPorClasificacion* f = Abrir();
    ASSERT_NE(f, nullptr);
    // Found by field name rather than by a fixed number, and used again on the second screen,
    // which has the same columns.
    const int descuento = f->ModeloClasificacion().ColumnaDeCampo(QStringLiteral("DESCUENTO"));
    f->CxGridConsDBTbVw()->setColumnHidden(descuento, true);
    // Becomes null by itself when the screen is destroyed, so it can be tested after closing, when
    // a plain pointer would dangle.
    QPointer<TFrmPsConVentasPorClasificacion> cerrada = f;
    // Escape in the grid closes the screen. Events must then run so that its deletion takes place
    // before the check.
    QTest::keyClick(f->CxGridConsDBTbVw(), Qt::Key_Escape);
    prueba::Esperar();
    EXPECT_TRUE(cerrada.isNull());
    // A new screen, opened once the first is gone: the hidden column can only come from the layout
    // kept on closing.
    TFrmPsConVentasPorClasificacion* otra = Abrir();
    ASSERT_NE(otra, nullptr);
    EXPECT_TRUE(otra->CxGridConsDBTbVw()->isColumnHidden(descuento));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Margenes, SinAlmacenesAvisaYSeCierra) {
    TFrmPsPrincipal* p = Principal();
    ASSERT_NE(p, nullptr);
    // Turning the codes negative leaves no store with a positive code and deletes no rows.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = -CODIGO WHERE CODIGO > 0"));
    // Set by hand because AbrirOpcion is called directly here, without the helper the other tests
    // open screens with.
    OpcionSeleccionada = 235;
    // Held in a QPointer so that null covers both outcomes: no screen returned, or one that closed
    // itself while events ran.
    QPointer<QWidget> w = p->AbrirOpcion(235);
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No posee almacenes. Por favor revise la cartilla")});
    EXPECT_TRUE(w.isNull());
}

// Report 356 through the launcher, written as a PDF file.
TEST_F(Margenes, ElLanzadorImprimeEl356) {
    TFrmPsReportes* k = AbrirPantalla<TFrmPsReportes>(356);
    ASSERT_NE(k, nullptr);
    // The launcher's date field works with a period, so June is converted before it is set.
    prueba::H<datos::TQvFecha>(k, "cxFechaUno")->SetFecha(FechaAPeriodo(kJunio));
    const QString ruta = carpeta_ + QStringLiteral("/356.pdf");
    prueba::AceptarEnPdf(k, ruta);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada."))) << mensajes_.last().toStdString();
    const QString texto = prueba::LineasPdf(ruta).join(u'\n');
    // LineasPdf separates the texts of a line with two blanks, hence the two between the label and
    // its amount. The 2,500.00 is the result checked on the report itself in the first test.
    for (const char* esperado :
         {"Ingresos, costos y gastos (JUN-2024)", "UTILIDAD / PERDIDA FIJA  2,500.00", "Fecha de elaboración :"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

// Unlike Margenes, it does not load the month: the first test needs the concept tables empty. The
// others load it themselves before opening the list, which reads the concepts as it opens.
class Conceptos : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        RegistrarPantallasBackroom();
    }
    TFrmPsListaConceptos* Abrir() { return AbrirPantalla<TFrmPsListaConceptos>(5247); }
    // Makes the concept current and announces the popup menu by hand. The menu's entries are
    // enabled or disabled as it is about to show, so without that signal their state would belong
    // to the concept chosen before.
    static void Elegir(TFrmPsListaConceptos* f, int codigo) {
        QTreeWidgetItem* n = f->Nodo(codigo);
        ASSERT_NE(n, nullptr) << codigo;
        f->DbTrLstConceptos()->setCurrentItem(n);
        f->PumConceptos()->aboutToShow();
    }
    // The values dialog shown for the month, its concepts read.
    static TFrmPsListaConceptosValores* Valores(TFrmPsListaConceptos* f, int ano, int mes) {
        // Shown without blocking, so the test can go on working with the dialog; the modal way is
        // tested apart, through AgregarValoresClick.
        TFrmPsListaConceptosValores* v = f->Valores();
        v->show();
        prueba::Esperar();
        v->CxFecha()->SetFecha(FechaAPeriodo(QDate(ano, mes, 1)));
        // Enter in the date's editor makes the dialog read the month, as it would for a user.
        QTest::keyClick(v->CxFecha()->Edicion(), Qt::Key_Return);
        prueba::Esperar();
        return v;
    }
    // Types texto into the value of the concept and leaves the cell with Enter.
    static void Teclear(TFrmPsListaConceptosValores* v, int codigo, const QString& texto) {
        // Moves to the concept's row first, because the grid edits the current record.
        ASSERT_TRUE(v->CdsValores.Locate(QStringLiteral("MAC_CODIGO"), {codigo})) << codigo;
        datos::TDBCaptura* g = v->GrdValores();
        g->setFocus();
        prueba::Esperar();
        // Focus alone must open the editor in the cell; without it there would be nothing to type
        // into.
        ASSERT_TRUE(g->EditorVisible());
        QLineEdit* e = g->InplaceEditor();
        // Selects the old amount so that the typing replaces it; otherwise 0 typed into 500 would
        // add a digit to it.
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        prueba::Esperar();
    }
    // The value stored for a concept on one date, as text. Values are kept on the last day of
    // their month, so that is the date to ask for. Empty means nothing is stored, which differs
    // from "0".
    QString ValorDe(int codigo, const char* fecha) {
        return Valor(
            QStringLiteral("SELECT DEC_VALOR FROM DETALLE_CONCEPTOS WHERE DEC_CODIGO = %1 AND DEC_FECHA = '%2'")
                .arg(codigo)
                .arg(QLatin1String(fecha)));
    }
};

TEST_F(Conceptos, LosFijosSeCreanYNoSeBorranNiSeValoran) {
    // The store as made has both tables, empty.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DETALLE_CONCEPTOS")), u"0");
    // Opening the list is what creates the three fixed concepts, so the tables are checked before
    // this line.
    TFrmPsListaConceptos* f = Abrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Parámetros para ingresos, costos y gastos");
    EXPECT_EQ(Filas(QStringLiteral("SELECT MAC_CODIGO, MAC_DESCRIPCION, MAC_PADRE FROM MAYOR_CONCEPTOS "
                                   "ORDER BY MAC_CODIGO")),
              (QStringList{QStringLiteral("1|Gastos Operacionales|-1"), QStringLiteral("2|Gastos de Personal|1"),
                           QStringLiteral("3|Gastos Generales|1")}));
    // One root, Gastos Operacionales, with the other two under it, following MAC_PADRE.
    ASSERT_EQ(f->DbTrLstConceptos()->topLevelItemCount(), 1);
    EXPECT_EQ(f->DbTrLstConceptos()->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(f->DbTrLstConceptos()->topLevelItem(0)->font(0).bold());
    for (int codigo : {1, 2, 3}) {
        Elegir(f, codigo);
        EXPECT_FALSE(f->MnuEliminar()->isEnabled()) << codigo;
        EXPECT_FALSE(f->MnuValores()->isEnabled()) << codigo;
        // Called although the menu entries are disabled: the handlers must refuse the fixed
        // concepts on their own, with no question asked and nothing shown.
        f->EliminarConceptoClick();
        f->AgregarValoresClick();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS")), u"3");
    EXPECT_FALSE(f->Valores()->isVisible());
    // The rule holds below the screen too: deleting a fixed concept throws, whoever asks. It runs
    // on a connection of its own and nothing is committed.
    EXPECT_THROW(
        {
            fb::Database db;
            db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
            fb::Transaction tr(db);
            tr.StartTransaction();
            EliminarConcepto(tr, kConceptoGastosGenerales);
        },
        plataforma::Error);
}

TEST_F(Conceptos, NuevoConceptoBajoGastosGenerales) {
    prueba::CargarVentasMargenes(inst_.BaseTienda());
    TFrmPsListaConceptos* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    // Cancelled, nothing is stored.
    f->MnuNuevoGenerales()->trigger();
    // The panel for the new concept stays open without blocking, so it can be inspected here.
    // Meanwhile the tree is disabled, which keeps the chosen parent from changing.
    ASSERT_NE(f->Detalle(), nullptr) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(f->DbTrLstConceptos()->isEnabled());
    // Disabled until a name is typed.
    EXPECT_FALSE(f->Detalle()->BtnAceptar()->isEnabled());
    f->Detalle()->BtnCancelar()->click();
    prueba::Esperar();
    EXPECT_EQ(f->Detalle(), nullptr);
    // The three fixed concepts and the three loaded with the month: Arriendo, Servicios and
    // Nomina.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS")), u"6");
    // Accepted: code MAX + 1 under "Gastos Generales".
    f->MnuNuevoGenerales()->trigger();
    ASSERT_NE(f->Detalle(), nullptr);
    QTest::keyClicks(f->Detalle()->EdtNombre(), QStringLiteral("Papeleria"));
    EXPECT_TRUE(f->Detalle()->BtnAceptar()->isEnabled());
    f->resize(640, 420);
    prueba::Esperar();
    prueba::Capturar(f, "conceptos_nuevo.png");
    f->Detalle()->BtnAceptar()->click();
    prueba::Esperar();
    // The highest code was 6, so the new one is 7; its parent 3 comes from the menu entry used.
    EXPECT_EQ(Filas(QStringLiteral("SELECT MAC_CODIGO, MAC_DESCRIPCION, MAC_PADRE FROM MAYOR_CONCEPTOS "
                                   "WHERE MAC_CODIGO > 6")),
              QStringList{QStringLiteral("7|Papeleria|3")});
    ASSERT_NE(f->Nodo(7), nullptr);
    EXPECT_EQ(f->Nodo(7)->parent(), f->Nodo(3));
    EXPECT_TRUE(f->DbTrLstConceptos()->isEnabled());
    // The new concept is left as the current one, ready for its values.
    EXPECT_EQ(f->CodigoActual(), 7);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Conceptos, ValoresDelMes) {
    prueba::CargarVentasMargenes(inst_.BaseTienda());
    TFrmPsListaConceptos* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    // Through the popup, modally: a value of February 2024 on the 29th.
    Elegir(f, 4);
    ASSERT_TRUE(f->MnuValores()->isEnabled());
    // Registered before the dialog is opened, since AgregarValoresClick does not return until it
    // closes.
    prueba::EnModal([this](QWidget* w) {
        auto* v = qobject_cast<TFrmPsListaConceptosValores*>(w);
        // Any other window, such as a message, is closed so the test fails on its checks instead
        // of waiting.
        if (!v) {
            w->close();
            return;
        }
        // The day does not matter: the value typed for 10 February is stored on the 29th, the
        // month's last day in a leap year.
        v->CxFecha()->SetFecha(FechaAPeriodo(QDate(2024, 2, 10)));
        QTest::keyClick(v->CxFecha()->Edicion(), Qt::Key_Return);
        prueba::Esperar();
        // Only the concepts that take values are listed; the fixed 1, 2 and 3 are left out.
        EXPECT_EQ(
            prueba::FilasDe(v->CdsValores, {QStringLiteral("MAC_CODIGO"), QStringLiteral("MAC_DESCRIPCION")}),
            (QStringList{QStringLiteral("4|Arriendo"), QStringLiteral("5|Servicios"), QStringLiteral("6|Nomina")}));
        Teclear(v, 4, QStringLiteral("750"));
        prueba::Capturar(v, "conceptos_valores.png");
        v->BtnAceptar()->click();
    });
    f->AgregarValoresClick();
    prueba::Esperar();
    EXPECT_EQ(ValorDe(4, "2024-02-29"), u"750");
    // Concepts 5 and 6 were listed but not changed, so they get no row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DETALLE_CONCEPTOS WHERE DEC_FECHA = '2024-02-29'")), u"1");

    // Regression: a value changed to 0 was never written, so it could not be cleared.
    TFrmPsListaConceptosValores* v = Valores(f, 2024, 6);
    ASSERT_TRUE(v->CdsValores.Locate(QStringLiteral("MAC_CODIGO"), {5}));
    EXPECT_EQ(v->CdsValores.FieldByName(QStringLiteral("DEC_VALOR")).AsCurrency(), Moneda::DesdeDouble(500));
    Teclear(v, 5, QStringLiteral("0"));
    v->BtnAceptarClick();
    EXPECT_FALSE(v->isVisible());
    // Zero is stored as a value in the existing row; the row is not removed.
    EXPECT_EQ(ValorDe(5, "2024-06-30"), u"0");
    // Values cancelled are not stored.
    v = Valores(f, 2024, 6);
    Teclear(v, 4, QStringLiteral("999"));
    v->BtnCancelarClick();
    EXPECT_EQ(ValorDe(4, "2024-06-30"), u"1000");
    // A negative or non-numeric value is refused in its cell, and nothing is written for it.
    v = Valores(f, 2024, 6);
    mensajes_.clear();
    // A refused value goes back to what the cell held and does not stop the next concept from
    // being edited.
    Teclear(v, 4, QStringLiteral("-5"));
    Teclear(v, 6, QStringLiteral("x"));
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Error | El valor no puede ser negativo"),
                                      QStringLiteral("Error | El campo solo acepta valores numericos")}));
    // Emptied so that the check at the end covers only what accepting reports.
    mensajes_.clear();
    ASSERT_TRUE(v->CdsValores.Locate(QStringLiteral("MAC_CODIGO"), {4}));
    EXPECT_EQ(v->CdsValores.FieldByName(QStringLiteral("DEC_VALOR")).AsCurrency(), Moneda::DesdeDouble(1000));
    ASSERT_TRUE(v->CdsValores.Locate(QStringLiteral("MAC_CODIGO"), {6}));
    EXPECT_EQ(v->CdsValores.FieldByName(QStringLiteral("DEC_VALOR")).AsCurrency(), Moneda());
    v->BtnAceptarClick();
    EXPECT_EQ(ValorDe(4, "2024-06-30"), u"1000");
    // Nomina had no value for June. Its cell shows zero after the refusal, but accepting stores no
    // row for it.
    EXPECT_EQ(ValorDe(6, "2024-06-30"), u"");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Conceptos, EliminarConceptoBorraSusValores) {
    prueba::CargarVentasMargenes(inst_.BaseTienda());
    TFrmPsListaConceptos* f = Abrir();
    ASSERT_NE(f, nullptr);
    Elegir(f, 4);
    ASSERT_TRUE(f->MnuEliminar()->isEnabled());
    const QString pregunta = QStringLiteral("Advertencia | ") + kPreguntaEliminarConcepto;
    // The answer is set before the call because the question is asked inside it. Cancelling must
    // leave the concept in place.
    Responder(QList<int>{mrCancel});
    f->EliminarConceptoClick();
    EXPECT_EQ(mensajes_, QStringList{pregunta});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS WHERE MAC_CODIGO = 4")), u"1");
    mensajes_.clear();
    Responder(QList<int>{mrOk});
    f->EliminarConceptoClick();
    EXPECT_EQ(mensajes_, QStringList{pregunta});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAYOR_CONCEPTOS WHERE MAC_CODIGO = 4")), u"0");
    // The concept's monthly values go with it, so none is left pointing to a code that no longer
    // exists.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DETALLE_CONCEPTOS WHERE DEC_CODIGO = 4")), u"0");
    EXPECT_EQ(f->Nodo(4), nullptr);
    // Another concept's value for the same month is untouched.
    EXPECT_EQ(ValorDe(5, "2024-06-30"), u"500");
}

}  // namespace
