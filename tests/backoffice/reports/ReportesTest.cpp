// The report launcher: its rules without a window (names, font sizes, the
// "Mostrar:" check, titles and fonts over a report's bands, a page range on
// the fake printer), and the window offscreen through the menu on copies of
// the shared install (the option's panel, the checks of "Aceptar", file,
// mail to the loopback sink and printer output, a machine without printers).
#include "backoffice/reports/LanzadorReportes.h"
#include "backoffice/reports/UntPsReportes.h"

#include "backoffice/core/DespachoPantallas.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "printing/UnionReportes.h"
#include "printing/UntPsCorreo.h"
#include "printing/UntPsPreviewInformes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/printing/CorreoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using reportes::Destino;
using reportes::Resultado;

// A report of n pages: a title band, a page header, one detail row per page
// ("Fila <i>") and a summary.
struct InformePrueba {
    // Builds the dataset first and then the bands that read it. The report stores the address of
    // filas and the detail lambda captures this, so an InformePrueba must stay where it was built:
    // a copy or a move would leave both pointing at the old object.
    explicit InformePrueba(int paginas) {
        filas.AddField(QStringLiteral("N"), datos::ftInteger);
        filas.CreateDataSet();
        for (int i = 1; i <= paginas; ++i) {
            filas.Append();
            filas.FieldByName(QStringLiteral("N")).SetAsInteger(i);
            filas.Post();
        }
        informe.Datos = &filas;
        informe.BandaTitulo.Alto = 30;
        informe.BandaTitulo.Texto(QRectF(0, 0, 500, 20), QStringLiteral("TITULO DEL INFORME"));
        informe.EncabezadoPagina.Alto = 30;
        informe.EncabezadoPagina.Texto(QRectF(0, 0, 500, 20), QStringLiteral("ENCABEZADO DE PAGINA"));
        informe.Detalle.Alto = 40;
        // Gives every row its own page, so n rows make n pages. Without it three rows would share
        // a page 200 high: title 30, three details of 40 and the summary of 20 add up to 170.
        informe.Detalle.NuevaPagina = true;
        // The lambda runs when the band is printed, so it reads the row the report stands on then,
        // not the one current at construction.
        informe.Detalle.Valor(QRectF(0, 0, 300, 20), [this] {
            return QStringLiteral("Fila %1").arg(filas.FieldByName(QStringLiteral("N")).AsInteger());
        });
        informe.Resumen.Alto = 20;
        informe.Resumen.Texto(QRectF(0, 0, 300, 20), QStringLiteral("FIN"));
    }
    // Declared before informe, so it is destroyed after it and the pointer in informe.Datos holds
    // for the report's whole life.
    datos::TClientDataSet filas;
    impresion::TInformeBandas informe;
};

// Reduces a recorded page to its strings. The contains() of a QStringList compares whole entries,
// so a search for "Fila 2" does not match "Fila 20".
QStringList Textos(const QPicture& pagina) {
    QStringList t;
    for (const impresion::TTextoPagina& x : impresion::TextosDePagina(pagina))
        t << x.texto;
    return t;
}

TEST(Lanzador, NombresFuentesYMostrar) {
    struct Ruta {
        const char* ruta;
        int tipo;
        const char* esperada;
    };
    // An extension is added only when the file name has none: type 1 turns "/tmp/informe" into
    // "informe.pdf" but leaves "informe.dat" alone, although that is no PDF name. The dot in
    // "dir.x" belongs to the folder and must not count.
    for (const Ruta& r : {Ruta{"/tmp/informe", 1, "/tmp/informe.pdf"}, Ruta{"/tmp/informe", 0, "/tmp/informe.txt"},
                          Ruta{"/tmp/informe", 2, "/tmp/informe.html"}, Ruta{"/tmp/informe", 3, "/tmp/informe.xlsx"},
                          Ruta{"/tmp/informe", 4, "/tmp/informe.csv"}, Ruta{"/tmp/informe.dat", 1, "/tmp/informe.dat"},
                          Ruta{"/tmp/dir.x/informe", 1, "/tmp/dir.x/informe.pdf"}})
        EXPECT_EQ(reportes::RutaConExtension(QString::fromLatin1(r.ruta), r.tipo), QString::fromLatin1(r.esperada))
            << r.ruta << " " << r.tipo;
    // Sizes are held between 4 and 14 points: 20 drops to 14, 3 rises to 4, and 8 and 14 pass
    // unchanged.
    for (auto [puntos, esperado] : {std::pair{20, 14}, std::pair{14, 14}, std::pair{8, 8}, std::pair{3, 4}})
        EXPECT_EQ(reportes::TamanoFuenteReporte(puntos), esperado) << puntos;
    // 1253's "Mostrar:" items: 0 Producto, 1 Referencia, 2 Código de Barras.
    for (auto [marcados, valido] :
         {std::pair{QStringList{}, false}, std::pair{QStringList{QStringLiteral("0")}, true},
          std::pair{QStringList{QStringLiteral("0"), QStringLiteral("1")}, true},
          std::pair{QStringList{QStringLiteral("1"), QStringLiteral("2")}, false},
          std::pair{QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, false}})
        EXPECT_EQ(reportes::MostrarValido1253(marcados), valido) << marcados.join(u',').toStdString();
    // Rows count from 1 and are 25 pixels apart. A label sits at x 4 and y 25 * row, its control
    // at x 160 and 4 pixels higher, so row 3 gives 75 and 71.
    EXPECT_EQ(reportes::PosicionControl(true, 3), QPoint(4, 75));
    EXPECT_EQ(reportes::PosicionControl(false, 3), QPoint(160, 71));
    // The menu text is appended to a fixed prefix. The same caption is expected later on the
    // preview of option 353.
    EXPECT_EQ(reportes::TituloReporte(QStringLiteral("Fiscal de ventas diario")),
              QStringLiteral("Rerurizuvirez Ozidur ez Arera - Informe Fiscal de ventas diario"));
}

TEST(Lanzador, TitulosYFuenteSobreLasBandas) {
    for (bool titulos : {true, false}) {
        // A new report for each pass, because ConfigurarInforme changes the bands it is given and
        // the second pass would otherwise start from the first one's result.
        InformePrueba p(3);
        reportes::TConfiguracion c;
        c.imprimirTitulos = titulos;
        c.fuente = {QStringLiteral("MS Sans Serif"), 20, false};
        c.textoMenu = QStringLiteral("Prueba");
        reportes::ConfigurarInforme(p.informe, c);
        EXPECT_EQ(p.informe.Titulo, QStringLiteral("Rerurizuvirez Ozidur ez Arera - Informe Prueba"));
        // Stops the test on a wrong count, since the checks below index pages 0 to 2.
        ASSERT_EQ(p.informe.Preparar(QSizeF(600, 200)), 3);
        const auto& paginas = p.informe.TextosPaginas();
        EXPECT_TRUE(paginas[0].contains(QStringLiteral("TITULO DEL INFORME")));
        // The first page carries the title band and no page header in both passes. The titles
        // setting only decides about the pages after it.
        EXPECT_FALSE(paginas[0].contains(QStringLiteral("ENCABEZADO DE PAGINA")));
        for (int n = 1; n < 3; ++n)
            EXPECT_EQ(paginas[size_t(n)].contains(QStringLiteral("ENCABEZADO DE PAGINA")), titulos) << n;
        // A font of 20 points prints at 14; the summary's labels in bold.
        EXPECT_EQ(p.informe.Detalle.Elementos[0].puntos, 14);
        EXPECT_EQ(p.informe.Detalle.Elementos[0].familia, QStringLiteral("MS Sans Serif"));
        EXPECT_FALSE(p.informe.Detalle.Elementos[0].negrita);
        EXPECT_TRUE(p.informe.Resumen.Elementos[0].negrita);
        // The chosen font does not reach the title band: it is at 8 points while the detail has
        // gone to 14.
        EXPECT_EQ(p.informe.BandaTitulo.Elementos[0].puntos, 8);
    }
}

// The window tests on a copy of the shared install.
class Reportes : public prueba::PruebaBackroom {
protected:
    // The base class runs first because every path here hangs from carpeta_. The fake printer and
    // the temporary folder must be in place before a test opens a window.
    void SetUp() override {
        PruebaBackroom::SetUp();
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        // Keeps a plain pointer for the checks before ownership moves into instalada_. It is valid
        // only until instalada_ is reset.
        impresora_ = falsa.get();
        impresora_->carpetaPdf = carpeta_ + QStringLiteral("/pdf");
        QDir().mkpath(impresora_->carpetaPdf);
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
        // The printing's temporary files go here, to see they are gone.
        temporal_ = carpeta_ + QStringLiteral("/temporal");
        QDir().mkpath(temporal_);
        // The old value is kept so that TearDown can put it back; the environment belongs to the
        // whole process and would otherwise carry over into later tests.
        anteriorTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporal_.toUtf8());
        // A second till with its own description, which lets the shift test tell by the printed
        // name which till was reported.
        Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA DOS')"));
    }
    // The base class tears down while the fake printer is still installed and TMPDIR still points
    // at the test's folder; only then are both undone.
    void TearDown() override {
        PruebaBackroom::TearDown();
        // Does nothing when the test has already dropped the printer itself, as the one without
        // printers does.
        instalada_.reset();
        qputenv("TMPDIR", anteriorTmp_);
        // Only the mail test sets this variable. It is cleared here so that it also goes away when
        // an assertion ends that test early.
        qunsetenv("QUORVI_CA_FILE");
    }
    // Adds one sale header in warehouse 1, shift 1, user 2. The same momento fills both FECHA and
    // HORA, so FECHA is given a time of day too and a report by day has to allow for it.
    void Venta(const QString& numero, int caja, const QString& momento, double bruto) {
        Ejecutar(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, HORA, "
                                "TIPO_FACTURA, TOTAL_BRUTO) VALUES (1, '%1', %2, 1, 2, '%3', '%3', 0, %4)")
                     .arg(numero)
                     .arg(caja)
                     .arg(momento)
                     .arg(bruto));
    }
    TFrmPsReportes* Abrir(int opcion) { return AbrirPantalla<TFrmPsReportes>(opcion); }
    static void Cerrar(TFrmPsReportes* f) {
        f->BtnCancelarClick();
        prueba::Esperar();
    }
    static void FijarFecha(TFrmPsReportes* f, const char* nombre, const QDate& dia) {
        prueba::H<datos::TQvFecha>(f, nombre)->SetFecha(FechaAPeriodo(dia));
    }
    // The index follows the order of the combo: 0 screen, 1 file, 2 mail, and the installed
    // printers from 3 on.
    static void Destino(TFrmPsReportes* f, int indice) {
        prueba::H<QComboBox>(f, "cxCbImpresoras")->setCurrentIndex(indice);
    }
    // Selects the file output, then its type, then the path. The tests pass 1 with PDF names and 4
    // with CSV names, the same numbers RutaConExtension takes.
    static void AArchivo(TFrmPsReportes* f, const QString& ruta, int tipo) {
        Destino(f, 1);
        f->SetTipoArchivo(tipo);
        prueba::H<QLineEdit>(f, "cxEdtRutaArchivo")->setText(ruta);
    }
    // Gives an empty string when nothing was reported. Callers clear mensajes_ before each click,
    // so that a message from an earlier step cannot satisfy the check. They compare only the end,
    // because other text comes before the bar.
    QString UltimoMensaje() const { return mensajes_.isEmpty() ? QString() : mensajes_.last(); }

    // Not owned: instalada_ holds the printer.
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    // A pointer rather than a plain member, so that a test can remove the printer before its end.
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
    QString temporal_;
    QByteArray anteriorTmp_;
};

TEST_F(Reportes, PanelDel353) {
    TFrmPsReportes* f = Abrir(353);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Fiscal de ventas diario"));
    auto* tabs = prueba::H<QTabWidget>(f, "cxPageControl1");
    // The tab widget answers by index, so each page is looked up by its object name first; the
    // check does not depend on the order of the tabs.
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(prueba::H<QWidget>(f, "cxTabParametros"))));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(prueba::H<QWidget>(f, "cxTabSalida"))));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(prueba::H<QWidget>(f, "cxTabSeleccion"))));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(prueba::H<QWidget>(f, "cxTabArticuloClasificacion"))));
    struct Lugar {
        const char* control;
        QPoint lugar;
    };
    // Five rows in the order they appear, each a label and its control. The y values follow the
    // 25-pixel step: labels at 25, 50, 75, 100 and 125, controls 4 pixels above each.
    for (const Lugar& l : {Lugar{"LbAlmacen", {4, 25}}, Lugar{"CbAlmacen", {160, 21}}, Lugar{"LbUno", {4, 50}},
                           Lugar{"cxFechaUno", {160, 46}}, Lugar{"LbDos", {4, 75}}, Lugar{"cxCbUno", {160, 71}},
                           Lugar{"LbTres", {4, 100}}, Lugar{"cxCbDos", {160, 96}}, Lugar{"LbFecha", {4, 125}},
                           Lugar{"cxFecha", {160, 121}}}) {
        auto* w = prueba::H<QWidget>(f, l.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), l.lugar) << l.control;
        // isHidden() rather than isVisible(), because a control on a tab that is not in front is
        // not visible even when the option uses it.
        EXPECT_FALSE(w->isHidden()) << l.control;
    }
    // This option asks for a single day, so the start of a date range stays hidden; 354 is the one
    // that fills it.
    EXPECT_TRUE(prueba::H<QWidget>(f, "cxFechaInicial")->isHidden());
    EXPECT_EQ(prueba::H<QLabel>(f, "LbDos")->text(), QStringLiteral("Resumen final:"));
    EXPECT_EQ(prueba::H<QComboBox>(f, "cxCbUno")->currentText(), QStringLiteral("Mostrar"));
    EXPECT_EQ(prueba::H<QComboBox>(f, "cxCbDos")->currentText(), QStringLiteral("No mostrar"));
    EXPECT_EQ(prueba::H<QComboBox>(f, "CbAlmacen")->currentText(), QStringLiteral("1"));
    // Three fixed outputs come first and the fake driver's two printers follow by name. The tests
    // select outputs by position, so a change in this order breaks them.
    auto* destinos = prueba::H<QComboBox>(f, "cxCbImpresoras");
    QStringList items;
    for (int i = 0; i < destinos->count(); ++i)
        items << destinos->itemText(i);
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("Pantalla"), QStringLiteral("Archivo"), QStringLiteral("Correo electrónico"),
                           QStringLiteral("Impresora de prueba"), QStringLiteral("Sin copias")}));
    EXPECT_EQ(destinos->currentIndex(), 0);
    // QUORVI_CAPTURA_REPORTES=<folder>: the panel and the output page with
    // each destination, as PNG files to look at.
    const QString captura = qEnvironmentVariable("QUORVI_CAPTURA_REPORTES");
    if (!captura.isEmpty()) {
        f->grab().save(captura + QStringLiteral("/parametros_353.png"));
        tabs->setCurrentWidget(prueba::H<QWidget>(f, "cxTabSalida"));
        for (int i : {0, 1, 2, 3}) {
            destinos->setCurrentIndex(i);
            prueba::Esperar();
            f->grab().save(captura + QStringLiteral("/salida_%1.png").arg(i));
        }
    }
}

// 353 on a day without sales, 354 over a range with one sold day, and the
// other options' checks.
TEST_F(Reportes, ComprobacionesDeAceptar) {
    const QDate dia(2024, 3, 15);
    Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 18:30"), 900);
    TFrmPsReportes* f = Abrir(353);
    ASSERT_NE(f, nullptr);
    // The only sale is on the 15th, so the 16th is an empty day.
    FijarFecha(f, "cxFechaUno", dia.addDays(1));
    // The path has no extension here, so the file that must not appear is looked for under the
    // completed name, "dia.pdf".
    AArchivo(f, carpeta_ + QStringLiteral("/dia"), 1);
    mensajes_.clear();
    prueba::H<QPushButton>(f, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| No hay información en estas fechas.")))
        << UltimoMensaje().toStdString();
    EXPECT_FALSE(QFile::exists(carpeta_ + QStringLiteral("/dia.pdf")));
    // The sale at 18:30 is in its day.
    FijarFecha(f, "cxFechaUno", dia);
    AArchivo(f, carpeta_ + QStringLiteral("/dia.pdf"), 1);
    mensajes_.clear();
    prueba::H<QPushButton>(f, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| Impresión finalizada."))) << UltimoMensaje().toStdString();
    EXPECT_TRUE(QFile::exists(carpeta_ + QStringLiteral("/dia.pdf")));
    Cerrar(f);

    TFrmPsReportes* g = Abrir(354);
    ASSERT_NE(g, nullptr);
    // The range runs from 10 to 15 March. The sale is at 18:30 on the last day, so it is found
    // only if the final date covers the whole day and not just its midnight.
    FijarFecha(g, "cxFechaInicial", dia.addDays(-5));
    FijarFecha(g, "cxFechaFinal", dia);
    AArchivo(g, carpeta_ + QStringLiteral("/rango.csv"), 4);
    mensajes_.clear();
    prueba::H<QPushButton>(g, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| Impresión finalizada."))) << UltimoMensaje().toStdString();
    EXPECT_TRUE(QFile::exists(carpeta_ + QStringLiteral("/rango.csv")));
    Cerrar(g);

    // 351 with no shift on its date.
    TFrmPsReportes* h = Abrir(351);
    ASSERT_NE(h, nullptr);
    // A hundred days after 15 March is 23 June 2024, a date for which this test has added no
    // shift.
    FijarFecha(h, "cxFechaUno", dia.addDays(100));
    mensajes_.clear();
    prueba::H<QPushButton>(h, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| No hay información en estas fechas.")))
        << UltimoMensaje().toStdString();
    Cerrar(h);

    // 1253 with "Referencia" and "Código de Barras".
    TFrmPsReportes* k = Abrir(1253);
    ASSERT_NE(k, nullptr);
    auto* mostrar = prueba::H<TQVChComboBox>(k, "cxComboCheckUno");
    // Item 0 is checked from the start. The two calls below add to it, so the set refused is 0, 1
    // and 2, not just 1 and 2.
    EXPECT_EQ(mostrar->ItemsMarcados(), QStringList{QStringLiteral("0")});
    mostrar->MarcarItem(1, true);
    mostrar->MarcarItem(2, true);
    mensajes_.clear();
    prueba::H<QPushButton>(k, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(
        QStringLiteral("| La seleccción del Parámetro Mostrar NO es valida. Por favor revise.")))
        << UltimoMensaje().toStdString();
    // The article tree: its root and the classifications under it.
    auto* tabs = prueba::H<QTabWidget>(k, "cxPageControl1");
    tabs->setCurrentWidget(prueba::H<QWidget>(k, "cxTabArticuloClasificacion"));
    prueba::Esperar();
    auto* arbol = prueba::H<TQvcxDBTreeList>(k, "HecxDBTreeList2");
    // The root is found by its key "-1". The assertion protects the next line, which reads the
    // node's caption.
    ASSERT_NE(arbol->Nodo(QStringLiteral("-1")), nullptr);
    EXPECT_EQ(arbol->Nodo(QStringLiteral("-1"))->text(0), QStringLiteral("Todos los articulos"));
    Cerrar(k);

    // 1253 with nothing checked under "Mostrar:": no text column to print.
    TFrmPsReportes* c = Abrir(1253);
    ASSERT_NE(c, nullptr);
    // Unchecking the item that starts checked leaves the set empty, which MostrarValido1253
    // refuses like the full one.
    prueba::H<TQVChComboBox>(c, "cxComboCheckUno")->MarcarItem(0, false);
    mensajes_.clear();
    prueba::H<QPushButton>(c, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(
        QStringLiteral("| La seleccción del Parámetro Mostrar NO es valida. Por favor revise.")))
        << UltimoMensaje().toStdString();
}

// 351: the shift chosen in the day's list, written as a PDF.
TEST_F(Reportes, ArqueoDelTurnoElegido) {
    // Two shifts on the same day with the same shift number, differing by till and opening amount:
    // 1,000 for till 1 and 2,000 for till 2.
    for (int caja : {1, 2})
        Ejecutar(QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                                "ESTADO, MONTO_INICIAL) VALUES (1, '2024-03-15', 2, %1, 1, '2024-03-15 08:00', 'C', "
                                "%2)")
                     .arg(caja)
                     .arg(1000 * caja));
    TFrmPsReportes* f = Abrir(351);
    ASSERT_NE(f, nullptr);
    FijarFecha(f, "cxFechaUno", QDate(2024, 3, 15));
    // Reads the shifts of the date just set, so the list has its rows before one is selected.
    f->LeerSeleccion();
    ASSERT_EQ(f->QrySeleccion.RecordCount(), 2);
    auto* lista = prueba::H<QTableView>(f, "cxTvSeleccion");
    // Row index 1 is the second shift, that of till 2. A report that ignored the selection and
    // took the first row would show neither "CAJA DOS" nor 2,000.00 below.
    lista->setCurrentIndex(lista->model()->index(1, 0));
    const QString ruta = carpeta_ + QStringLiteral("/arqueo.pdf");
    AArchivo(f, ruta, 1);
    mensajes_.clear();
    prueba::H<QPushButton>(f, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| Impresión finalizada."))) << UltimoMensaje().toStdString();
    const QString texto = prueba::TextoPaginaPdf(ruta, 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Arqueo de caja (15-MAR-2024)"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CAJA DOS")));
    EXPECT_TRUE(texto.contains(QStringLiteral("2,000.00")));
    // QUORVI_CAPTURAS=<folder>: the report on screen, as a PNG to look at.
    if (const QString carpeta = qEnvironmentVariable("QUORVI_CAPTURAS"); !carpeta.isEmpty()) {
        Destino(f, 0);
        // The handler is set before the click because the preview is modal: the click returns only
        // once the handler has closed the window.
        prueba::EnModalDe<TFrmPreviewQuorvi>([carpeta](TFrmPreviewQuorvi* p) {
            prueba::Esperar();
            p->grab().save(carpeta + QStringLiteral("/vista_351.png"));
            p->close();
        });
        prueba::H<QPushButton>(f, "BtnAceptar")->click();
    }
    Cerrar(f);
}

// "Página de" 2 "a" 3 of a five-page report in two copies: pages 2 and 3,
// each copy in full, and no temporary file left.
TEST_F(Reportes, IntervaloDePaginasEnLaImpresora) {
    InformePrueba p(5);
    impresion::TDocumentoPaginas documento;
    reportes::TSalida s;
    // Inside the fixture the name Destino is also its static helper. Before "::" C++ looks only
    // for types and namespaces, so this still finds the enumeration.
    s.destino = Destino::Impresora;
    // Counts printers alone, so the first is 0 here, while in the window's combo it is entry 3.
    s.impresora = 0;
    s.todo = false;
    s.desde = 2;
    s.hasta = 3;
    s.copias = 2;
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    TFrmSendMail envio;
    ASSERT_EQ(reportes::EnviarSalida(p.informe, documento, s, tr, envio), Resultado::Hecho);
    // The range limits only what is printed; the document still holds all five pages, which the
    // saved report below relies on.
    EXPECT_EQ(documento.NumeroPaginas(), 5);
    // Two pages in two copies make four. It is an assertion because the loop indexes the pages.
    ASSERT_EQ(impresora_->paginas.size(), 4u);
    // Copies come out collated: 2, 3, 2, 3 and not 2, 2, 3, 3.
    const char* esperadas[] = {"Fila 2", "Fila 3", "Fila 2", "Fila 3"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Textos(impresora_->paginas[i]).contains(QString::fromLatin1(esperadas[i]))) << i;
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| Impresión finalizada.")));
    // Hidden entries are listed as well, so a leftover file whose name starts with a dot also
    // fails the check.
    EXPECT_TRUE(QDir(temporal_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(temporal_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',').toStdString();

    // A saved report reopens with the same pages.
    const QString qrp = carpeta_ + QStringLiteral("/informe.QRP");
    impresion::ExportarInforme(documento, p.informe.Titulo, impresion::FormatoInforme::Reporte, qrp);
    const impresion::TReporteGuardado leido = impresion::LeerReporte(qrp);
    ASSERT_EQ(leido.paginas.size(), 5u);
    // Pagina() counts from 1 and the vector of the reopened report from 0, hence n - 1. Texts are
    // compared in order, page by page.
    for (int n = 1; n <= 5; ++n) {
        QStringList original;
        for (const impresion::TTextoPagina& t : documento.Pagina(n).textos)
            original << t.texto;
        QStringList reabierto;
        for (const impresion::TTextoPagina& t : leido.paginas[size_t(n - 1)].textos)
            reabierto << t.texto;
        EXPECT_EQ(reabierto, original) << n;
    }
    db.Close();
}

TEST_F(Reportes, CorreoAlSumidero) {
    Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 10:00"), 900);
    prueba::SumideroSmtp sumidero(carpeta_ + QStringLiteral("/buzon"), prueba::SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    // Names the test certificate as the authority to check against, since the sink offers STARTTLS
    // with a certificate of the tests.
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    // Writes the mail settings through a connection of its own and closes it. It is called again
    // below while the launcher is open, so the new settings must take effect on the next send
    // without reopening the window.
    auto configurar = [&](int puerto, const QString& modo) {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        prueba::AjustesCorreo a;
        a.puerto = puerto;
        a.modo = modo;
        prueba::ConfigurarCorreo(db, a);
        db.Close();
    };
    configurar(sumidero.Puerto(), QStringLiteral("M"));
    TFrmPsReportes* f = Abrir(353);
    ASSERT_NE(f, nullptr);
    FijarFecha(f, "cxFechaUno", QDate(2024, 3, 15));
    Destino(f, 2);
    TFrmPsCorreo* correo = f->Correo();
    ASSERT_NE(correo, nullptr);
    EXPECT_TRUE(correo->EdtRuta()->isEnabled());
    // The mail panel sits inside the launcher, whose own "Aceptar" starts the sending, so the
    // panel's two buttons stay hidden.
    EXPECT_TRUE(correo->BtnAceptar()->isHidden());
    EXPECT_TRUE(correo->BtnCancelar()->isHidden());
    const QString ruta = carpeta_ + QStringLiteral("/fiscal.pdf");
    // Sets the filter on the dialog object without showing it. The filter stands for the file
    // type, so this replaces the user's choice in the dialog.
    correo->SvDlgEnviar()->selectNameFilter(correo->SvDlgEnviar()->nameFilters().last());
    // Clears the old messages, clicks and returns the last new one, so each call sees only its own
    // result.
    auto aceptar = [&] {
        mensajes_.clear();
        prueba::H<QPushButton>(f, "BtnAceptar")->click();
        return UltimoMensaje();
    };
    // Without "Para", then without a path: nothing goes.
    correo->EdtRuta()->setText(ruta);
    EXPECT_TRUE(aceptar().endsWith(QStringLiteral("| Debe existir al menos un destinatario para el correo en Para")));
    correo->EdtPara()->setText(QStringLiteral("gerente@tienda.example"));
    correo->EdtRuta()->clear();
    EXPECT_TRUE(aceptar().endsWith(QStringLiteral("| Debe seleccionar la ruta y tipo del archivo que se va enviar")));
    // After a refusal the button must work again, or the user could not correct the fields and
    // retry.
    EXPECT_TRUE(prueba::H<QWidget>(f, "BtnAceptar")->isEnabled());
    // The mail arrives with the report.
    correo->EdtRuta()->setText(ruta);
    correo->EdtAsunto()->setText(QStringLiteral("Fiscal del dia"));
    correo->MemMensaje()->setPlainText(QStringLiteral("Adjunto el informe."));
    EXPECT_TRUE(aceptar().endsWith(QStringLiteral("| Informe enviado por Correo electrónico.")))
        << UltimoMensaje().toStdString();
    // Waits up to 60 seconds for the message; an empty result means none came and ends the test
    // before anything is read from it.
    const QString llegado = sumidero.EsperarCorreo(60000);
    ASSERT_FALSE(llegado.isEmpty());
    const QJsonObject leido = prueba::LeerCorreo(llegado);
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), QStringLiteral("Fiscal del dia"));
    const QJsonArray adjuntos = leido[QStringLiteral("adjuntos")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos[0].toObject()[QStringLiteral("nombre")].toString(), QStringLiteral("fiscal.pdf"));
    // A sink that refuses (MODO "M") and a missing mail library (MODO "A"):
    // the failure, never the success.
    configurar(prueba::PuertoLibre(), QStringLiteral("M"));
    // The returned text is ignored here. The failure need not be the last message, so the whole
    // list is searched for it, exactly once, and for the absence of the success.
    aceptar();
    EXPECT_EQ(mensajes_.filter(QStringLiteral("No se pudo enviar el correo gerente@tienda.example")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.filter(QStringLiteral("Informe enviado")).isEmpty());
    // The port is the working sink again, so the failure that follows comes from the library that
    // cannot be loaded and not from the connection.
    configurar(sumidero.Puerto(), QStringLiteral("A"));
    f->Envio().SetBibliotecaEmail("libNoEstaQuorvi.so");
    aceptar();
    EXPECT_EQ(mensajes_.filter(QStringLiteral("No se pudo enviar el correo gerente@tienda.example")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.filter(QStringLiteral("Informe enviado")).isEmpty());
}

// With no printer the launcher closed; screen, file and mail need none.
TEST_F(Reportes, SinImpresorasQuedanLasOtrasSalidas) {
    // Removes the fixture's printer before installing the empty one. From here impresora_ points
    // at a destroyed object and must not be used in this test.
    instalada_.reset();
    // An empty list of printers and -1 as the default, meaning there is none.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 10:00"), 900);
    TFrmPsReportes* f = Abrir(353);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    // Screen, file and mail; no printer entries follow them.
    EXPECT_EQ(prueba::H<QComboBox>(f, "cxCbImpresoras")->count(), 3);
    FijarFecha(f, "cxFechaUno", QDate(2024, 3, 15));
    AArchivo(f, carpeta_ + QStringLiteral("/sin.pdf"), 1);
    mensajes_.clear();
    prueba::H<QPushButton>(f, "BtnAceptar")->click();
    EXPECT_TRUE(UltimoMensaje().endsWith(QStringLiteral("| Impresión finalizada."))) << UltimoMensaje().toStdString();
    EXPECT_TRUE(QFile::exists(carpeta_ + QStringLiteral("/sin.pdf")));
    // On screen: the preview with the report's pages, captioned by its title.
    Destino(f, 0);
    // Starts at a value the check below rejects, so the test fails if the preview never opens.
    int paginas = 0;
    QString titulo;
    // Set before the click, which blocks while the preview is open. Page count and title are
    // copied out before close(), because the window may be gone once the click returns.
    prueba::EnModal([&](QWidget* w) {
        if (auto* v = qobject_cast<TFrmPreviewQuorvi*>(w)) {
            paginas = v->Informe().NumeroPaginas();
            titulo = v->Informe().Titulo;
            v->close();
        }
    });
    prueba::H<QPushButton>(f, "BtnAceptar")->click();
    EXPECT_EQ(paginas, 1);
    EXPECT_EQ(titulo, QStringLiteral("Rerurizuvirez Ozidur ez Arera - Informe Fiscal de ventas diario"));
}

}  // namespace
