// The sales statistics pivots (options 233 and 234) offscreen through the
// menu on copies of the shared install with the month of VentasEstadisticas.h:
// the pivots' figures and totals, the chosen periods and their texts, the
// export against its golden file and the print to PDF.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/reports/FrmPsConTotalVentasNueva.h"
#include "backoffice/reports/FrmPsConVentasConceptos.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/VentasEstadisticas.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Two kinds of test share the file: plain ones that check the period helpers on fixed dates, and
// fixture ones that open a screen over the loaded sales. A screen test chooses dates, a tree node
// or list entries, runs the query, and reads the result back from the screen's CdsConsulta,
// finding each row by its CRITERIO text. The messages the application shows collect in mensajes_,
// so a test that expects one compares and clears it before going on, and an unexpected one fails a
// later check for an empty list. Within one screen test the steps build on each other: marks, list
// and result carry over from one block to the next.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- The period texts, without a database ---------------------------------------------------

TEST(PeriodosEstadistica, TextosDeLaLista) {
    // The helpers run while this table is being built, so obtenido already holds the result when
    // the loop starts. The day title is worked out from the listed text: 20 June 2024 was a
    // Thursday, hence "jue,". The week case passes a text that is no date at all, to show that
    // such an entry comes back unchanged as its own title.
    struct Caso {
        const char* nombre;
        QString obtenido;
        const char* esperado;
    } casos[] = {
        {"dia", TextoFechaLista(QDate(2024, 3, 5)), "05/MAR/2024"},
        {"rango", TextoRango(QDate(2024, 6, 9), QDate(2024, 6, 15)), "09/JUN/2024 a 15/JUN/2024"},
        {"mes", TextoMes(2024, 2), "Febrero de 2024"},
        {"titulo_dia", TituloDeEntrada(TPeriodoEstadistica::Dias, QStringLiteral("20/JUN/2024")), "jue,20 JUN 2024"},
        {"titulo_semana", TituloDeEntrada(TPeriodoEstadistica::Semanas, QStringLiteral("x a y")), "x a y"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtenido, QString::fromUtf8(c.esperado)) << c.nombre;
}

// This is the way back from a list entry's text to its dates. The month is matched without regard
// to case, and an unknown month name falls back to January instead of failing, for the day format
// as well as for the month format.
TEST(PeriodosEstadistica, FechasDeLasEntradas) {
    struct Caso {
        const char* nombre;
        TPeriodoEstadistica periodo;
        const char* texto;
        // Both ends are inclusive, so a single day has desde equal to hasta and a month ends on
        // its own last day, 29 for February 2024.
        QDate desde, hasta;
    } casos[] = {
        {"dia", TPeriodoEstadistica::Dias, "05/MAR/2024", {2024, 3, 5}, {2024, 3, 5}},
        {"mes_en_minusculas", TPeriodoEstadistica::Dias, "05/mar/2024", {2024, 3, 5}, {2024, 3, 5}},
        {"mes_desconocido_es_enero", TPeriodoEstadistica::Dias, "05/XYZ/2024", {2024, 1, 5}, {2024, 1, 5}},
        {"semana", TPeriodoEstadistica::Semanas, "09/JUN/2024 a 15/JUN/2024", {2024, 6, 9}, {2024, 6, 15}},
        {"febrero_bisiesto", TPeriodoEstadistica::Meses, "Febrero de 2024", {2024, 2, 1}, {2024, 2, 29}},
        {"diciembre", TPeriodoEstadistica::Meses, "Diciembre de 2023", {2023, 12, 1}, {2023, 12, 31}},
        {"nombre_desconocido_es_enero", TPeriodoEstadistica::Meses, "Brumario de 2024", {2024, 1, 1}, {2024, 1, 31}},
    };
    for (const Caso& c : casos) {
        const TRangoFechas r = FechasDeEntrada(c.periodo, QString::fromUtf8(c.texto));
        EXPECT_EQ(r.desde, c.desde) << c.nombre;
        EXPECT_EQ(r.hasta, c.hasta) << c.nombre;
    }
    // A week runs from Sunday to Saturday; a Sunday starts its own.
    for (const QDate& dia : {QDate(2024, 6, 12), QDate(2024, 6, 9), QDate(2024, 6, 15)}) {
        // The three dates are a Wednesday and the two ends of the same week. The ends are what
        // catch a wrong first day: with weeks starting on Monday, Sunday the 9th would fall in 3
        // to 9 June.
        EXPECT_EQ(SemanaDe(dia).desde, QDate(2024, 6, 9)) << dia.toString().toStdString();
        EXPECT_EQ(SemanaDe(dia).hasta, QDate(2024, 6, 15)) << dia.toString().toStdString();
    }
}

TEST(PeriodosEstadistica, ArbolDeQuincenas) {
    datos::TClientDataSet ds;
    ArmarArbolPeriodos(ds, TPeriodoEstadistica::Quincenas, 2024, 2024);
    // A year, 12 months and 24 fortnights.
    EXPECT_EQ(ds.RecordCount(), 37);
    // Texts repeat in the tree, "Quincena 2" once under each month, so a row is found by parent
    // and text together. The year is the first node and has code 1. The ASSERT matters because the
    // next line reads the row on which Locate left the cursor.
    ASSERT_TRUE(ds.Locate(QStringLiteral("PADRE;TEXTO"), {1, QStringLiteral("Febrero")}));
    const int febrero = ds.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    ASSERT_TRUE(ds.Locate(QStringLiteral("PADRE;TEXTO"), {febrero, QStringLiteral("Quincena 2")}));
    // The second fortnight runs from the 16th to the month's real end, so its last day depends on
    // the month and, in February, on the leap year.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FECHAINICIO")).AsDate(), QDate(2024, 2, 16));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FECHAFINAL")).AsDate(), QDate(2024, 2, 29));
    // The same data set is filled a second time: the 37 earlier rows must go, leaving one row per
    // year with no children.
    ArmarArbolPeriodos(ds, TPeriodoEstadistica::Anos, 2023, 2024);
    EXPECT_EQ(ds.RecordCount(), 2);
}

// ---- The screens ----------------------------------------------------------------------------

class Estadisticas : public prueba::PruebaBackroom {
protected:
    // The base class goes first because inst_ comes from it. The sales are loaded before any
    // screen is opened, so each test starts with the same rows in the store database.
    void SetUp() override {
        PruebaBackroom::SetUp();
        prueba::CargarVentasEstadisticas(inst_.BaseTienda());
        RegistrarPantallasBackroom();
    }
    TFrmPsConTotalVentasNueva* AbrirCaja() { return AbrirPantalla<TFrmPsConTotalVentasNueva>(233); }
    TFrmPsConVentasConceptos* AbrirAlmacen() { return AbrirPantalla<TFrmPsConVentasConceptos>(234); }

    // The pivot by the tree's node over desde..hasta.
    void ConsultarCaja(TFrmPsConTotalVentasNueva* f, TCriterioEstadistica criterio, const QDate& desde,
                       const QDate& hasta) {
        // The dates are set before the click because the click is what runs the query over them.
        // The criterion's enum value is used as the position of the tree's top-level node, so the
        // enum and the tree must keep the same order.
        f->CxFechaInicio()->setDate(desde);
        f->CxFechaFinal()->setDate(hasta);
        f->dxTvConsultasClick(f->DxTvConsultas()->topLevelItem(int(criterio)));
        prueba::Esperar();
    }
    // The tree node of a period: the year's text, then the month's, then the fortnight's.
    static QTreeWidgetItem* Nodo(TQvcxDBTreeList* arbol, const QStringList& camino) {
        // Null stands for the root level: the first text is searched among the top-level items and
        // each later one among the children of the node just found. The path 2024, Junio, Quincena
        // 1 takes three passes.
        QTreeWidgetItem* nodo = nullptr;
        for (const QString& texto : camino) {
            QTreeWidgetItem* hallado = nullptr;
            const int hijos = nodo ? nodo->childCount() : arbol->topLevelItemCount();
            for (int i = 0; i < hijos && !hallado; ++i) {
                QTreeWidgetItem* h = nodo ? nodo->child(i) : arbol->topLevelItem(i);
                // The comparison uses the TEXTO field behind the node and needs an exact match,
                // accents and case included.
                if (arbol->Valor(h, QStringLiteral("TEXTO")).toString() == texto)
                    hallado = h;
            }
            // One missing step ends the search with null; a partly matched path is never returned.
            // An empty path also gives null.
            if (!hallado)
                return nullptr;
            nodo = hallado;
        }
        return nodo;
    }
    static void Marcar(TQvcxDBTreeList* arbol, const QStringList& camino) {
        QTreeWidgetItem* nodo = Nodo(arbol, camino);
        // A failed ASSERT here leaves only this helper, not the test that called it, which then
        // goes on with the node unmarked.
        ASSERT_NE(nodo, nullptr) << camino.join(u'/').toStdString();
        arbol->setCurrentItem(nodo);
        // InvertirMarca takes no node, so the node has to be made current first. It flips the
        // mark, so calling Marcar twice on the same path would not leave it ticked.
        arbol->InvertirMarca();
        prueba::Esperar();
    }
    // The texts keep the list's order, so comparing with this result checks the order of the
    // entries as well as their content.
    static QStringList Lista(TFrmPsConVentasConceptos* f) {
        QStringList s;
        for (int i = 0; i < f->CxListBox1()->count(); ++i)
            s << f->CxListBox1()->item(i)->text();
        return s;
    }
    // Field names are positional, such as ITEM2 or COLUMNA0, and say nothing of the cashier or
    // period in the column. Use this to check the structure and Titulos to check which column is
    // which.
    static QStringList Campos(const datos::TClientDataSet& ds) {
        QStringList s;
        for (int i = 0; i < ds.FieldCount(); ++i)
            s << ds.Fields(i).FieldName();
        return s;
    }
    static QStringList Titulos(const datos::TClientDataSet& ds) {
        QStringList s;
        for (int i = 0; i < ds.FieldCount(); ++i)
            s << ds.Fields(i).DisplayLabel();
        return s;
    }
    // A cell of the pivot: the criterion's row, the field's value.
    static double Celda(datos::TClientDataSet& ds, const char* criterio, const char* campo) {
        // ASSERT cannot be used in a function that returns a value, so a missing criterion is
        // recorded as a failure and the read still goes ahead on whatever row is current. Locate
        // also moves the cursor of the data set passed in.
        EXPECT_TRUE(ds.Locate(QStringLiteral("CRITERIO"), {QString::fromUtf8(criterio)})) << criterio;
        return ds.FieldByName(QLatin1String(campo)).AsFloat();
    }
};

TEST_F(Estadisticas, LasOpcionesAbrenSusPantallas) {
    TFrmPsConTotalVentasNueva* caja = AbrirCaja();
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->windowTitle(), u"Estadísticas de ventas por caja");
    EXPECT_EQ(caja->CbAlmacen()->Items(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(caja->CbAlmacen()->ItemsMarcados(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(caja->MnuExportar()->text(), u"Ver como (Excel, txt, html, xml)");
    EXPECT_EQ(caja->MnuExportar()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(caja->MnuImprimir()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_FALSE(caja->MnuVistaPreliminar()->isVisible());
    EXPECT_FALSE(caja->MnuVistaPreliminar()->isEnabled());
    TFrmPsConVentasConceptos* almacen = AbrirAlmacen();
    ASSERT_NE(almacen, nullptr);
    EXPECT_EQ(almacen->windowTitle(), u"Estadísticas de ventas por almacén");
    // The wording differs from the till screen's by the spaces after the commas, so the two
    // literals are not interchangeable.
    EXPECT_EQ(almacen->MnuExportar()->text(), u"Ver como (Excel,txt,html,xml)");
    // The empty grid with the 15 criteria, "Días" chosen, nothing to query yet.
    EXPECT_EQ(almacen->CdsConsulta.RecordCount(), 15);
    // TOTAL comes before PROMEDIO here, the reverse of the till pivot. The columns of the chosen
    // periods go between CRITERIO and TOTAL, so three fields mean that nothing has been queried.
    EXPECT_EQ(Campos(almacen->CdsConsulta),
              (QStringList{QStringLiteral("CRITERIO"), QStringLiteral("TOTAL"), QStringLiteral("PROMEDIO")}));
    EXPECT_EQ(almacen->Periodo(), TPeriodoEstadistica::Dias);
    EXPECT_FALSE(almacen->CxBtnConsultar()->isEnabled());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Estadisticas, PivotePorCaja) {
    TFrmPsConTotalVentasNueva* f = AbrirCaja();
    ASSERT_NE(f, nullptr);
    // The reference is taken once and read after every query, which works because the screen
    // refills the same data set instead of replacing it.
    datos::TClientDataSet& p = f->CdsConsulta;
    struct Valor {
        const char* criterio;
        const char* campo;
        double valor;
    };
    // The cases run one after another on the same open screen, so each query must also drop the
    // columns left by the one before. In titulos the second heading belongs to ITEM2 and the third
    // to ITEM3. For the cashiers, ITEM2 is ANA with 150 minutes and ITEM3 is CAJERO with 60, so
    // TOTAL is 210 and PROMEDIO 105.
    struct Caso {
        const char* nombre;
        TCriterioEstadistica criterio;
        QDate desde, hasta;
        QStringList titulos;
        std::vector<Valor> valores;
    } casos[] = {
        // No sale in the range: the 21 criteria with only PROMEDIO and TOTAL, both 0.
        {"sin_ventas",
         TCriterioEstadistica::Turno,
         {2024, 7, 1},
         {2024, 7, 31},
         {QStringLiteral("CRITERIO"), QStringLiteral("PROMEDIO"), QStringLiteral("TOTAL")},
         {{"NÚMERO DE TRANSACCIONES", "TOTAL", 0}, {"PAGOS CON CRÉDITO PERSONAL", "PROMEDIO", 0}}},
        // Regression: the shift-log times were added once per invoice; the
        // 3,600 s of cashier 2's shift with two invoices are 60 minutes.
        {"minutos_por_turno_registrado",
         TCriterioEstadistica::Cajero,
         {2024, 6, 1},
         {2024, 6, 10},
         {QStringLiteral("CRITERIO"), QStringLiteral("ANA"), QStringLiteral("CAJERO"), QStringLiteral("PROMEDIO"),
          QStringLiteral("TOTAL")},
         {{"MINUTOS DE TRABAJO", "ITEM3", 60},
          {"MINUTOS DE SUSPENSIÓN", "ITEM3", 10},
          {"NÚMERO DE SUSPENSIONES", "ITEM3", 2},
          // Cashier 1 worked two tills: each invoice joins its own cashier's row.
          {"MINUTOS DE TRABAJO", "ITEM2", 150},
          {"MINUTOS DE TRABAJO", "TOTAL", 210},
          {"MINUTOS DE TRABAJO", "PROMEDIO", 105},
          {"NÚMERO DE TRANSACCIONES", "ITEM2", 2},
          {"NÚMERO DE CLIENTE ATENDIDOS", "ITEM3", 2},
          {"PROMEDIO FACTURADO DE ITEMS", "ITEM3", 1.5},
          {"TOTAL DE VENTAS", "ITEM2", 2300},
          {"TOTAL DE VENTAS", "ITEM3", 1690},
          {"TOTAL DESCUENTOS", "ITEM2", 100},
          {"PAGOS CON EFECTIVO", "ITEM3", 1500},
          {"PAGOS CON TARJETA DÉBITO", "ITEM3", 190},
          {"PAGOS CON TARJETA CRÉDITO", "ITEM2", 2000},
          {"PAGOS CON CHEQUE", "ITEM2", 300}}},
        // TOTAL is the sum of the columns and PROMEDIO their average; the
        // returned items of store 3 count for the shift's share.
        {"total_y_promedio",
         TCriterioEstadistica::Turno,
         {2024, 6, 1},
         {2024, 6, 30},
         {QStringLiteral("CRITERIO"), QStringLiteral("TURNO"), QStringLiteral("TARDE"), QStringLiteral("PROMEDIO"),
          QStringLiteral("TOTAL")},
         {{"TOTAL DE VENTAS", "ITEM2", 1990},
          {"TOTAL DE VENTAS", "ITEM3", 2800},
          {"TOTAL DE VENTAS", "TOTAL", 4790},
          {"TOTAL DE VENTAS", "PROMEDIO", 2395},
          {"PORCENTAJE DE DEVOLUCIÓN", "ITEM2", 50},
          {"PORCENTAJE DE DEVOLUCIÓN", "ITEM3", 50},
          {"MINUTOS DE TRABAJO", "ITEM3", 210},
          {"PAGOS CON BONOS", "ITEM3", 800}}},
        {"por_caja",
         TCriterioEstadistica::Caja,
         {2024, 6, 3},
         {2024, 6, 3},
         {QStringLiteral("CRITERIO"), QStringLiteral("CAJA"), QStringLiteral("CAJA DOS"), QStringLiteral("PROMEDIO"),
          QStringLiteral("TOTAL")},
         {{"NÚMERO DE TRANSACCIONES", "ITEM2", 3}, {"MINUTOS DE TRABAJO", "ITEM2", 90}}},
    };
    for (const Caso& c : casos) {
        // The checks inside the loop do not name the case, so the trace is what tells which one
        // failed.
        SCOPED_TRACE(c.nombre);
        ConsultarCaja(f, c.criterio, c.desde, c.hasta);
        EXPECT_EQ(f->Criterio(), c.criterio);
        // The rows are the fixed criteria, so their number stays the same whatever the range or
        // the number of columns.
        EXPECT_EQ(p.RecordCount(), 21);
        EXPECT_EQ(Titulos(p), c.titulos);
        for (const Valor& v : c.valores)
            EXPECT_DOUBLE_EQ(Celda(p, v.criterio, v.campo), v.valor) << v.criterio << " " << v.campo;
        EXPECT_EQ(p.FieldByName(QStringLiteral("TOTAL")).DisplayFormat(), u",0.00");
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Running a query hides the panel, which is why the tests that take a picture with it call
    // MostrarPanel first.
    EXPECT_FALSE(f->PanelVisible());
}

TEST_F(Estadisticas, PivotePorCajaExportadoYImpreso) {
    TFrmPsConTotalVentasNueva* f = AbrirCaja();
    ASSERT_NE(f, nullptr);
    f->show();
    ConsultarCaja(f, TCriterioEstadistica::Cajero, QDate(2024, 6, 1), QDate(2024, 6, 30));
    // "Ver como" hands the pivot's grid to the export dialog.
    QPointer<QAbstractItemView> exportada;
    // The handler is set before trigger() so that it is ready when the dialog opens. It closes
    // whatever window it receives; if that is not the export dialog, exportada stays null and the
    // comparison with the grid fails.
    prueba::EnModal([&exportada](QWidget* w) {
        if (auto* dlg = qobject_cast<TFrmExportarGrilla*>(w))
            exportada = dlg->Grilla();
        w->close();
    });
    f->MnuExportar()->trigger();
    prueba::Esperar();
    EXPECT_EQ(exportada.data(), f->CxGridConsulta());
    const QString archivo = carpeta_ + QStringLiteral("/pivote.txt");
    // The file is written by calling the exporter directly on the same grid, so the content is
    // checked apart from the dialog, which was closed without exporting.
    ExportarModelo(OrigenDeGrilla(f->CxGridConsulta()), FormatoExportacion::Texto, archivo);
    QFile escrito(archivo), esperado(QStringLiteral(ESPERADO_DIR "/estadisticas_cajero.txt"));
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    // Latin-1 maps every byte to one character, so this compares the files byte for byte, whatever
    // their encoding, line endings included.
    EXPECT_EQ(QString::fromLatin1(escrito.readAll()), QString::fromLatin1(esperado.readAll()));

    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // The reference is taken before the unique_ptr is moved away. The object itself does not move,
    // so falsa stays usable for as long as its new owner keeps it.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    // Returning true accepts the print settings, so the job goes on without anyone at the dialog.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    f->MnuImprimir()->trigger();
    // This has to be an ASSERT, because front() below is undefined on an empty list.
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const QString& texto : {DMGlobal().DatosVersion().Empresa.trimmed(), QStringLiteral("Nit:"),
                                 QStringLiteral("Estadísticas de ventas por caja"),
                                 QStringLiteral("MINUTOS DE TRABAJO"), QStringLiteral("CAJERO")})
        EXPECT_TRUE(pagina.contains(texto)) << texto.toStdString() << "\n" << pagina.toStdString();
    f->resize(1280, 760);
    f->MostrarPanel(true);
    prueba::Esperar();
    prueba::Capturar(f, "estadisticas_caja.png");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Estadisticas, PeriodosElegidos) {
    TFrmPsConVentasConceptos* f = AbrirAlmacen();
    ASSERT_NE(f, nullptr);
    // An empty list queries nothing.
    f->cxBtnConsultarClick();
    // The handler was called directly because the button is disabled while the list is empty, so a
    // mouse click would not have reached it.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Debe seleccionar una o mas fechas para consultar")});
    mensajes_.clear();
    EXPECT_EQ(f->CdsConsulta.FieldCount(), 3);

    // Days: the marks of the month shown, listed through the one formatter.
    datos::TCalendario* c = f->Calendario1();
    // The marks belong to the month on display, so the calendar is moved to June 2024 before they
    // are set.
    c->IrAFecha(FechaAPeriodo(QDate(2024, 6, 1)));
    QString marcas(31, u' ');
    // The text has one position per day, counted from 0: index 2 is the 3rd and index 19 the 20th,
    // the two days listed below.
    marcas[2] = marcas[19] = u'X';
    c->SetMarcas(marcas);
    EXPECT_EQ(Lista(f), (QStringList{QStringLiteral("03/JUN/2024"), QStringLiteral("20/JUN/2024")}));
    EXPECT_TRUE(f->CxBtnConsultar()->isEnabled());
    f->show();
    f->resize(1280, 760);
    prueba::Esperar();
    prueba::Capturar(f, "estadisticas_dias.png");
    // "Eliminar" of a day clears its mark.
    f->CxListBox1()->setCurrentRow(0);
    f->MnuEliminar()->trigger();
    // Only the deleted day loses its mark: the first three positions are blank again, while index
    // 19 keeps its X for the 20th.
    EXPECT_EQ(c->GetMarcas().left(3), u"   ");
    EXPECT_EQ(c->GetMarcas().mid(19, 1), u"X");
    EXPECT_EQ(Lista(f), QStringList{QStringLiteral("20/JUN/2024")});
    // A real click also proves that the button is enabled with one day still listed, since a
    // disabled button ignores it.
    QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
    prueba::Esperar();
    datos::TClientDataSet& p = f->CdsConsulta;
    // The column heading is not the list text: "20/JUN/2024" is turned into the day title with its
    // weekday.
    EXPECT_EQ(Titulos(p), (QStringList{QStringLiteral("CRITERIO"), QStringLiteral("jue,20 JUN 2024"),
                                       QStringLiteral("TOTAL"), QStringLiteral("PROMEDIO")}));
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL NETO", "COLUMNA0"), 800);
    EXPECT_DOUBLE_EQ(Celda(p, "PAGOS CON BONOS", "TOTAL"), 800);
    EXPECT_FALSE(f->PanelVisible());
    // F4 in the grid shows the panel again.
    QTest::keyClick(f->CxGridConsulta(), Qt::Key_F4);
    EXPECT_TRUE(f->PanelVisible());

    // Weeks: a Wednesday gives Sunday to Saturday; the same week twice is listed once.
    f->RdgPeriodo()->button(int(TPeriodoEstadistica::Semanas))->click();
    // Changing the kind of period empties the list and takes the pivot back to its three fixed
    // fields, so entries of different kinds never mix here.
    EXPECT_TRUE(Lista(f).isEmpty());
    EXPECT_EQ(p.FieldCount(), 3);
    EXPECT_EQ(f->PgcPeriodos()->currentWidget()->objectName(), u"Semanas");
    f->MonthCalendar2DblClick(QDate(2024, 6, 5));
    f->MonthCalendar2DblClick(QDate(2024, 6, 5));
    // 5 June 2024 is a Wednesday, so both double clicks give 2 to 8 June. The second one adds
    // nothing and only warns.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Este rango ya existe")});
    EXPECT_EQ(Lista(f), QStringList{QStringLiteral("02/JUN/2024 a 08/JUN/2024")});
    EXPECT_EQ(f->SemanaElegida().desde, QDate(2024, 6, 2));
    prueba::Capturar(f, "estadisticas_semanas.png");
    mensajes_.clear();

    // Fortnights: "Quincena 1" covers days 1 to 15; "Eliminar" unticks it.
    f->RdgPeriodo()->button(int(TPeriodoEstadistica::Quincenas))->click();
    EXPECT_TRUE(Lista(f).isEmpty());
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Junio"), QStringLiteral("Quincena 1")});
    EXPECT_EQ(Lista(f), QStringList{QStringLiteral("01/JUN/2024 a 15/JUN/2024")});
    f->CxListBox1()->setCurrentRow(0);
    f->MnuEliminar()->trigger();
    EXPECT_TRUE(Lista(f).isEmpty());
    QTreeWidgetItem* q1 =
        Nodo(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Junio"), QStringLiteral("Quincena 1")});
    ASSERT_NE(q1, nullptr);
    // The mark has to be gone, not just the list entry: the next Marcar flips it, and a mark left
    // behind would be cleared instead of set.
    EXPECT_EQ(f->TrlPeriodos()->Marca(q1), TQvcxDBTreeList::kSinMarca);
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Junio"), QStringLiteral("Quincena 1")});
    QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
    prueba::Esperar();
    // June has five invoices for this store; the one of the 20th falls in the second fortnight,
    // which leaves four.
    EXPECT_DOUBLE_EQ(Celda(p, "NÚMERO DE TRANSACCIONES", "COLUMNA0"), 4);
    EXPECT_EQ(p.FieldByName(QStringLiteral("COLUMNA0")).DisplayLabel(), u"01/JUN/2024 a 15/JUN/2024");

    // Years: deleting an entry leaves the year ticked, and "Consultar" lists it again.
    f->RdgPeriodo()->button(int(TPeriodoEstadistica::Anos))->click();
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024")});
    EXPECT_EQ(Lista(f), QStringList{QStringLiteral("01/ENE/2024 a 31/DIC/2024")});
    f->CxListBox1()->setCurrentRow(0);
    f->MnuEliminar()->trigger();
    EXPECT_TRUE(Lista(f).isEmpty());
    f->cxBtnConsultarClick();
    prueba::Esperar();
    // The list is rebuilt from the ticks when the query runs. The year was still ticked after
    // "Eliminar", so its entry is back and the warning about choosing a date does not appear.
    EXPECT_EQ(Lista(f), QStringList{QStringLiteral("01/ENE/2024 a 31/DIC/2024")});
    // The whole year gives the same 4790 as June alone, since the store's sales are all in that
    // month.
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL NETO", "COLUMNA0"), 4790);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Estadisticas, MesesImpresosConUnMesSinVentas) {
    TFrmPsConVentasConceptos* f = AbrirAlmacen();
    ASSERT_NE(f, nullptr);
    f->show();
    f->RdgPeriodo()->button(int(TPeriodoEstadistica::Meses))->click();
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Mayo")});
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Junio")});
    EXPECT_EQ(Lista(f), (QStringList{QStringLiteral("Mayo de 2024"), QStringLiteral("Junio de 2024")}));
    QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
    prueba::Esperar();
    datos::TClientDataSet& p = f->CdsConsulta;
    // Columns are numbered from 0 in the order of the list, so Mayo is COLUMNA0 and Junio
    // COLUMNA1.
    EXPECT_EQ(Campos(p),
              (QStringList{QStringLiteral("CRITERIO"), QStringLiteral("COLUMNA0"), QStringLiteral("COLUMNA1"),
                           QStringLiteral("TOTAL"), QStringLiteral("PROMEDIO")}));
    // May had no sale: a column of zeros.
    for (p.First(); !p.Eof(); p.Next())
        EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("COLUMNA0")).AsFloat(), 0)
            << p.FieldByName(QStringLiteral("CRITERIO")).AsString().toStdString();
    // June: store 1's five invoices, not store 3's.
    EXPECT_DOUBLE_EQ(Celda(p, "NÚMERO DE TRANSACCIONES", "COLUMNA1"), 5);
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL BRUTO", "COLUMNA1"), 4700);
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL NETO", "COLUMNA1"), 4790);
    // A month without sales still counts in the average: (0 + 4790) / 2 = 2395.
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL NETO", "PROMEDIO"), 2395);
    EXPECT_DOUBLE_EQ(Celda(p, "PAGOS CON EFECTIVO", "COLUMNA1"), 1500);

    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    f->MnuImprimir()->trigger();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    // The text is read from the printed page, so "4,790.00" below also checks that the number
    // format, with its thousands separator, reaches the paper.
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const QString& texto :
         {DMGlobal().DatosVersion().Empresa.trimmed(), QStringLiteral("Nit:"), QStringLiteral("Consulta detalle"),
          QStringLiteral("Junio de 2024"), QStringLiteral("4,790.00")})
        EXPECT_TRUE(pagina.contains(texto)) << texto.toStdString() << "\n" << pagina.toStdString();
    f->resize(1280, 760);
    f->MostrarPanel(true);
    prueba::Esperar();
    prueba::Capturar(f, "estadisticas_almacen.png");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: the per-store statistics always read store 1; a store database
// whose store is 3 reports store 3's sales.
TEST_F(Estadisticas, LaBaseDeLaTienda3ReportaLaTienda3) {
    // The store's code is changed before the screen opens, so the screen meets a database whose
    // own store is 3. The statement touches ALMACEN alone, and store 1's invoices are not part of
    // it.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = 3 WHERE CODIGO = 1"));
    TFrmPsConVentasConceptos* f = AbrirAlmacen();
    ASSERT_NE(f, nullptr);
    f->RdgPeriodo()->button(int(TPeriodoEstadistica::Meses))->click();
    Marcar(f->TrlPeriodos(), {QStringLiteral("2024"), QStringLiteral("Junio")});
    QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
    prueba::Esperar();
    datos::TClientDataSet& p = f->CdsConsulta;
    // Reading store 1 instead would give its five invoices and 4790, so these figures tell the two
    // stores apart.
    EXPECT_DOUBLE_EQ(Celda(p, "NÚMERO DE TRANSACCIONES", "COLUMNA0"), 1);
    EXPECT_DOUBLE_EQ(Celda(p, "TOTAL NETO", "COLUMNA0"), 700);
    EXPECT_DOUBLE_EQ(Celda(p, "PAGOS CON EFECTIVO", "COLUMNA0"), 700);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Estadisticas, SinAlmacenesAvisaYSeCierra) {
    TFrmPsPrincipal* principal = Principal();
    ASSERT_NE(principal, nullptr);
    // Negating the codes leaves no store with a positive code while keeping the rows themselves.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = -CODIGO WHERE CODIGO > 0"));
    OpcionSeleccionada = 233;
    // The screen is opened through the main window because the test follows a widget that is
    // expected to disappear. QPointer turns null when the widget is destroyed, so it can be
    // checked afterwards where a plain pointer would dangle.
    QPointer<QWidget> w = principal->AbrirOpcion(233);
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No posee almacenes. Por favor revise la cartilla")});
    EXPECT_TRUE(w.isNull());
}

}  // namespace
