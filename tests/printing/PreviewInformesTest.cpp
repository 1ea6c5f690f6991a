// The report preview (offscreen) over a seven-page report of known texts:
// printing a range in copies to a PDF printer, the search, saved reports,
// the nine save formats, the archive in its data folder, closing while the
// report is drawn, and mail to a loopback sink on a copy of the shared
// store. With QUORVI_CAPTURA set (under xvfb-run) the window is saved there
// as <QUORVI_CAPTURA>_informe.png and _archivador.png.
#include "printing/UntPsPreviewInformes.h"

#include "printing/HistorialInformes.h"
#include "printing/UntPsCorreo.h"
#include "printing/UntSeleccionarImpresora.h"
#include "printing/UntSendMail.h"
#include "tests/printing/CorreoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using impresion::FormatoInforme;
using impresion::TDocumentoPaginas;

// The texts of page n: a heading, a line of two columns, and "Especial"
// (in changing case) on pages 3 and 5 only.
QStringList TextosPagina(int n) {
    // Each page has at least these three texts, and their numbers identify it: page 3 has
    // "Artículo 3" and "Valor 300". Only pages 3 and 5 get a fourth, which callers detect by
    // size() > 3.
    QStringList t{QStringLiteral("Informe de ventas página %1").arg(n), QStringLiteral("Artículo %1").arg(n),
                  QStringLiteral("Valor %1").arg(n * 100)};
    if (n == 3)
        t << QStringLiteral("ESPECIAL tres");
    if (n == 5)
        t << QStringLiteral("especial cinco");
    return t;
}

// A report of n pages drawn as a report form draws it; finished unless told.
std::shared_ptr<TDocumentoPaginas> Informe(int n, const QString& titulo, bool terminar = true) {
    auto informe = std::make_shared<TDocumentoPaginas>();
    informe->NuevoDocumento();
    informe->Titulo = titulo;
    for (int p = 1; p <= n; ++p) {
        // NuevoDocumento has already opened page 1; calling NuevaPagina for it too would put each
        // page's texts one page off.
        if (p > 1)
            informe->NuevaPagina();
        QPainter& lienzo = *informe->LienzoPagina(p);
        const QStringList t = TextosPagina(p);
        lienzo.drawText(300, 300, t[0]);
        // This text and the next share y = 800, which is what makes them one row of two columns in
        // the exported files.
        lienzo.drawText(300, 800, t[1]);
        lienzo.drawText(2500, 800, t[2]);
        if (t.size() > 3)
            lienzo.drawText(300, 1300, t[3]);
    }
    // Left unfinished, the document puts the preview in its "still being generated" state.
    if (terminar)
        informe->TerminarDocumento();
    return informe;
}

// Answers the next modal dialog: accion runs on it once it shows.
void AlAparecer(std::function<void(QWidget*)> accion) {
    // Has to be called before the dialog is opened, because the call that opens it blocks. The
    // timer keeps running inside the dialog's own event loop and looks for it every 20 ms.
    auto intento = std::make_shared<std::function<void()>>();
    *intento = [accion, intento] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The action has to close the dialog, or the blocked call does not return. The polling
            // ends here, so each call answers one dialog.
            accion(modal);
            return;
        }
        QTimer::singleShot(20, *intento);
    };
    QTimer::singleShot(20, *intento);
}

// Points the temporary folder, the data folder and the settings file at subpaths of the test's own
// folder, so that a test starts without another's archive and can see what is left behind.
// Printing goes to a fake printer that writes PDF files.
class PreviewInformes : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        temporal_ = carpeta_ + QStringLiteral("/tmp");
        datos_ = carpeta_ + QStringLiteral("/datos");
        QDir().mkpath(temporal_);
        // The old value is kept to be put back in TearDown; the variable belongs to the whole
        // process.
        tmpAnterior_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporal_.toUtf8());
        qputenv("QUORVI_DATOS", datos_.toUtf8());
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        // Taken before the move below, which leaves falsa empty. The printer belongs to instalada_
        // from then on.
        impresora_ = falsa.get();
        impresora_->carpetaPdf = carpeta_ + QStringLiteral("/pdf");
        QDir().mkpath(impresora_->carpetaPdf);
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
    }
    void TearDown() override {
        instalada_.reset();
        qputenv("TMPDIR", tmpAnterior_);
        qunsetenv("QUORVI_DATOS");
        qunsetenv("QUORVI_REGISTRY");
        PruebaConMensajes::TearDown();
    }

    // The sample page each page of a PDF is, read from its text.
    static std::vector<int> PaginasPdf(const QString& pdf) {
        std::vector<int> paginas;
        const int n = prueba::LeerInfoPdf(pdf).paginas;
        for (int i = 1; i <= n; ++i) {
            const QString texto = prueba::TextoPaginaPdf(pdf, i);
            // Stays 0 when no heading matches, so an unknown page shows up in the comparison. The
            // match is by substring: with ten pages "página 10" would also match "página 1", so
            // the samples stay within seven.
            int cual = 0;
            for (int p = 1; p <= 7; ++p)
                if (texto.contains(QStringLiteral("Informe de ventas página %1").arg(p)))
                    cual = p;
            paginas.push_back(cual);
        }
        return paginas;
    }

    void Capturar(QWidget& w, const char* sufijo) {
        if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
            // The preview opens maximized, so the size is set and the window taken back to normal;
            // the wait lets it lay itself out and paint before it is grabbed.
            w.resize(1000, 700);
            w.showNormal();
            w.raise();
            QTest::qWait(300);
            w.grab().save(captura + QLatin1String(sufijo));
        }
    }

    QString temporal_;
    QString datos_;
    QByteArray tmpAnterior_;
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
};

TEST_F(PreviewInformes, TitulosNombresYListaDePaginas) {
    using namespace impresion;
    // The first argument is the current window title, the second the new one. The prefix is added
    // only when it is absent, and a trailing "**" passes from the old title to the new without
    // being doubled.
    EXPECT_EQ(TituloVentanaInforme({}, QStringLiteral("Ventas")), QStringLiteral("QUORVI-Ventas"));
    EXPECT_EQ(TituloVentanaInforme({}, QStringLiteral("QUORVI-Ventas")), QStringLiteral("QUORVI-Ventas"));
    EXPECT_EQ(TituloVentanaInforme(QStringLiteral("QUORVI-Ventas**"), QStringLiteral("QUORVI-a.QRP")),
              QStringLiteral("QUORVI-a.QRP**"));
    EXPECT_EQ(TituloVentanaInforme(QStringLiteral("QUORVI-Ventas**"), QStringLiteral("b**")),
              QStringLiteral("QUORVI-b**"));
    // Leading spaces are ignored, but the word must come first: the prefixed title does not count
    // as the archive.
    EXPECT_TRUE(EsArchivador(QStringLiteral("  Archivador de informes")));
    EXPECT_FALSE(EsArchivador(QStringLiteral("QUORVI-Archivador")));
    // The prefix and the space after it are dropped from the proposed file name.
    EXPECT_EQ(NombrePropuestoInforme(QStringLiteral("QUORVI- Ventas del mes"), false),
              QStringLiteral("Ventas del mes"));
    EXPECT_EQ(NombrePropuestoInforme(QStringLiteral("Ventas"), false), QStringLiteral("Ventas"));
    // With true the first 32 characters are dropped: 32 times "x" and then "Cierre" leaves
    // "Cierre".
    EXPECT_EQ(NombrePropuestoInforme(QString(32, u'x') + QStringLiteral("Cierre"), true), QStringLiteral("Cierre"));
    // 0 to 0 stands for the whole report. For 7 pages the list runs to 12, past the last page,
    // while a chosen range is given as it is.
    EXPECT_EQ(ListaPaginasImpresion(0, 0, 7), QStringLiteral("1-12,"));
    EXPECT_EQ(ListaPaginasImpresion(2, 3, 7), QStringLiteral("2-3,"));
    // The format is recognised from the filter's text, with or without the pattern in brackets.
    EXPECT_EQ(FormatoDeFiltro(QStringLiteral("Archivo separado por comas")), FormatoInforme::Csv);
    EXPECT_EQ(FormatoDeFiltro(QStringLiteral("Hoja electrónica (*.xlsx)")), FormatoInforme::Hoja);
    EXPECT_EQ(FiltrosInforme().size(), 9);
}

TEST_F(PreviewInformes, ImprimeRangoEnCopiasIntercaladasSinDejarTemporales) {
    TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas")));
    ventana.show();
    // Through the printer dialog: pages 2 to 3, two copies.
    AlAparecer([](QWidget* w) {
        auto* d = qobject_cast<TfrmSelectPrinter*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleccion de impresora"));
        d->RangeRb()->setChecked(true);
        d->FromEdt()->setText(QStringLiteral("2"));
        d->ToEdt()->setText(QStringLiteral("3"));
        d->CopiesSe()->setValue(2);
        // Accepts the dialog, which lets ImgImprimirClick below return.
        d->BitBtn1Click();
    });
    ventana.ImgImprimirClick();
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    // The copies are collated, 2, 3, 2, 3 and not 2, 2, 3, 3, and come out as one job, hence one
    // file.
    EXPECT_EQ(PaginasPdf(impresora_->archivosPdf[0]), (std::vector<int>{2, 3, 2, 3}));
    // TMPDIR points at this folder since SetUp, so a temporary file that outlived the printing
    // would be listed here, hidden ones included.
    EXPECT_TRUE(QDir(temporal_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(temporal_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
    // The report shown keeps its pages.
    EXPECT_EQ(ventana.Informe().NumeroPaginas(), 7);

    // "Página actual": the page shown.
    ventana.IrAPagina(5);
    AlAparecer([](QWidget* w) {
        auto* d = qobject_cast<TfrmSelectPrinter*>(w);
        ASSERT_NE(d, nullptr);
        d->ActualRb()->setChecked(true);
        d->BitBtn1Click();
    });
    ventana.ImgImprimirClick();
    ASSERT_EQ(impresora_->archivosPdf.size(), 2);
    // The page comes from the window's current position, 5, not from the range fields.
    EXPECT_EQ(PaginasPdf(impresora_->archivosPdf[1]), (std::vector<int>{5}));

    // Everything, one copy.
    ventana.Imprimir(0, 0, 1);
    // The two earlier jobs are still listed, so this is the third.
    ASSERT_EQ(impresora_->archivosPdf.size(), 3);
    // 0 to 0 prints each of the seven pages once, although the page list built for it runs past
    // the end.
    EXPECT_EQ(PaginasPdf(impresora_->archivosPdf[2]), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(PreviewInformes, BuscaSinDistinguirMayusculasYMuestraLaPagina) {
    TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas")));
    ventana.show();
    EXPECT_FALSE(ventana.EdtBuscar()->isVisible());
    EXPECT_FALSE(ventana.PnlResultados()->isVisible());
    // Ctrl+B is sent to the page view, which has to react to the window's shortcuts while it holds
    // the focus.
    QTest::keyClick(ventana.QRPreview(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(ventana.EdtBuscar()->isVisible());
    // After the exit button.
    EXPECT_GT(ventana.LblBuscar()->x(), ventana.Boton("ImgSalir")->geometry().right());
    // The mixed case matches neither "ESPECIAL" on page 3 nor "especial" on page 5 exactly, so
    // both hits need a search that ignores case.
    QTest::keyClicks(ventana.EdtBuscar(), "eSpEcIaL");
    QTest::keyClick(ventana.EdtBuscar(), Qt::Key_Return);
    QStringList lista;
    for (int i = 0; i < ventana.LstBxResultados()->count(); ++i)
        lista << ventana.LstBxResultados()->item(i)->text();
    EXPECT_EQ(lista, (QStringList{QStringLiteral("Texto encontrado en la Pagina 3"),
                                  QStringLiteral("Texto encontrado en la Pagina 5")}));
    EXPECT_TRUE(ventana.PnlResultados()->isVisible());
    // Rows count from 0: row 1 is the second hit, page 5.
    ventana.LstBxResultados()->setCurrentRow(1);
    ventana.LstBxResultados()->setFocus();
    QTest::keyClick(ventana.LstBxResultados(), Qt::Key_Return);
    EXPECT_EQ(ventana.PaginaActual(), 5);
    EXPECT_EQ(ventana.Panel(1)->text(), QStringLiteral("Página 5 de 7"));
    // Escape in the list closes just the results panel. On the page view the same key closes the
    // window, so the list must not let it through.
    QTest::keyClick(ventana.LstBxResultados(), Qt::Key_Escape);
    EXPECT_FALSE(ventana.PnlResultados()->isVisible());
    EXPECT_TRUE(ventana.isVisible());
    // Nothing found: no list.
    ventana.ImgBuscarClick();
    ventana.EdtBuscar()->setText(QStringLiteral("no está"));
    ventana.BuscarCadena();
    // The hits of the earlier search must be gone, not merely hidden.
    EXPECT_EQ(ventana.LstBxResultados()->count(), 0);
    EXPECT_FALSE(ventana.PnlResultados()->isVisible());
    QTest::keyClick(ventana.EdtBuscar(), Qt::Key_Escape);
    EXPECT_FALSE(ventana.EdtBuscar()->isVisible());
}

TEST_F(PreviewInformes, TeclasZoomYMiniaturas) {
    TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas")),
                              {QStringLiteral("Almacén principal"), false});
    ventana.show();
    EXPECT_TRUE(ventana.isMaximized());
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("QUORVI-Ventas"));
    EXPECT_EQ(ventana.Panel(1)->text(), QStringLiteral("Página 1 de 7"));
    EXPECT_EQ(ventana.Panel(2)->text(), QStringLiteral("Almacén principal"));
    QWidget* vista = ventana.QRPreview();
    // Two steps from page 1 lead to page 3.
    QTest::keyClick(vista, Qt::Key_PageDown);
    QTest::keyClick(vista, Qt::Key_PageDown);
    EXPECT_EQ(ventana.PaginaActual(), 3);
    QTest::keyClick(vista, Qt::Key_End);
    EXPECT_EQ(ventana.PaginaActual(), 7);
    // At the last page the key changes nothing; neither does Page Up on the first page below.
    QTest::keyClick(vista, Qt::Key_PageDown);
    EXPECT_EQ(ventana.PaginaActual(), 7);
    QTest::keyClick(vista, Qt::Key_Home);
    EXPECT_EQ(ventana.PaginaActual(), 1);
    QTest::keyClick(vista, Qt::Key_PageUp);
    EXPECT_EQ(ventana.PaginaActual(), 1);
    QTest::keyClick(vista, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(ventana.Zoom(), 110);
    // Twelve presses down from 110 end at 10, so the zoom stops there and does not reach zero or
    // below.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(vista, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(ventana.Zoom(), 10);
    // The wheel past the bottom of a page goes to the next one's top.
    ventana.ImgZoomInClick();
    // Enlarges the page well beyond the viewport. The scroll bar needs a range, or "past the
    // bottom" could not be told from the top.
    for (int i = 0; i < 20; ++i)
        ventana.ImgZoomInClick();
    // At the end of its range the wheel has nothing left to scroll, which is the condition for
    // turning the page.
    ventana.QRPreview()->verticalScrollBar()->setValue(ventana.QRPreview()->verticalScrollBar()->maximum());
    // One wheel notch is 120 units, and negative means towards the user. The event is built by
    // hand and sendEvent delivers it at once, so the page can be checked on the next line.
    QWheelEvent abajo(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ventana.QRPreview()->viewport(), &abajo);
    EXPECT_EQ(ventana.PaginaActual(), 2);
    EXPECT_EQ(ventana.QRPreview()->verticalScrollBar()->value(), 0);
    // The new page stands at its top, so a notch upwards leads back to page 1.
    QWheelEvent arriba(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(ventana.QRPreview()->viewport(), &arriba);
    EXPECT_EQ(ventana.PaginaActual(), 1);

    // Thumbnails: one row per page; choosing one shows it, IrAPagina selects it.
    EXPECT_FALSE(ventana.PnlPaginas()->isVisible());
    ventana.Boton("SpdMiniatura")->click();
    ASSERT_TRUE(ventana.PnlPaginas()->isVisible());
    EXPECT_EQ(ventana.ThumbGrid()->rowCount(), 7);
    // Grid rows count from 0, so row 3 is page 4. Further down the link is checked the other way:
    // page 6 selects row 5.
    ventana.ThumbGrid()->setCurrentCell(3, 0);
    EXPECT_EQ(ventana.PaginaActual(), 4);
    ventana.IrAPagina(6);
    EXPECT_EQ(ventana.ThumbGrid()->currentRow(), 5);
    // Undoes the strong zoom used for the wheel, so that the captured window shows the page at 100
    // or less.
    while (ventana.Zoom() > 100)
        ventana.ImgZoomOutClick();
    ventana.IrAPagina(3);
    ventana.ImgBuscarClick();
    ventana.EdtBuscar()->setText(QStringLiteral("especial"));
    ventana.BuscarCadena();
    Capturar(ventana, "_informe.png");

    // Not archive mode: the buttons close up from the left edge, 8 apart.
    EXPECT_FALSE(ventana.CmbBxHistorial()->isVisible());
    EXPECT_FALSE(ventana.Boton("SpdBorrarHistorial")->isVisible());
    EXPECT_EQ(ventana.Boton("SpdMiniatura")->x(), 8);
    // Left edge 8, plus a button 32 wide, plus a gap of 8: the second button starts at 48. The
    // hidden archive controls must not take up room.
    EXPECT_EQ(ventana.Boton("ImgAbrir")->x(), 8 + 32 + 8);
    EXPECT_EQ(ventana.Boton("ImgZoomOut")->toolTip(), QStringLiteral("Zoom Out (Ctrl++)"));
    // Escape closes.
    QTest::keyClick(vista, Qt::Key_Escape);
    EXPECT_FALSE(ventana.isVisible());
}

TEST_F(PreviewInformes, NoCierraMientrasElInformeSeGenera) {
    // Kept in a variable because the window shares it: finishing the document further down has to
    // reach the open window.
    auto informe = Informe(3, QStringLiteral("Ventas"), false);
    TFrmPreviewQuorvi ventana(nullptr, informe);
    ventana.show();
    EXPECT_FALSE(ventana.Boton("ImgImprimir")->isEnabled());
    // The percentage is shown only after a large enough advance: 3 from the start is ignored, 7 is
    // shown, 10 is only 3 more and leaves "7%", and 12 is 5 more and is shown.
    ventana.QRPreviewProgressUpdate(3);
    EXPECT_EQ(ventana.Panel(0)->text(), QString());
    ventana.QRPreviewProgressUpdate(7);
    EXPECT_EQ(ventana.Panel(0)->text(), QStringLiteral("7%"));
    ventana.QRPreviewProgressUpdate(10);
    EXPECT_EQ(ventana.Panel(0)->text(), QStringLiteral("7%"));
    ventana.QRPreviewProgressUpdate(12);
    EXPECT_EQ(ventana.Panel(0)->text(), QStringLiteral("12%"));
    // Closing the window, pressing Escape and reject are separate ways out of a dialog, and each
    // must be refused while the pages are still being drawn.
    ventana.close();
    EXPECT_TRUE(ventana.isVisible());
    QTest::keyClick(ventana.QRPreview(), Qt::Key_Escape);
    EXPECT_TRUE(ventana.isVisible());
    ventana.reject();
    EXPECT_TRUE(ventana.isVisible());
    // Nothing is called on the window here: the document itself must tell it that it is finished,
    // and then the buttons work, the progress text goes and closing is allowed.
    informe->TerminarDocumento();
    EXPECT_TRUE(ventana.Boton("ImgImprimir")->isEnabled());
    EXPECT_EQ(ventana.PaginaActual(), 1);
    EXPECT_EQ(ventana.Panel(0)->text(), QString());
    ventana.close();
    EXPECT_FALSE(ventana.isVisible());
}

TEST_F(PreviewInformes, GuardaYAbreElInformeConservandoLaMarca) {
    const QString archivo = carpeta_ + QStringLiteral("/ventas.QRP");
    {
        TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas del mes")));
        // The name is given without an extension; the format adds ".QRP", and ArchivoGuardado
        // answers the completed path.
        ASSERT_TRUE(ventana.SalvarInforme(carpeta_ + QStringLiteral("/ventas"), FormatoInforme::Reporte));
        EXPECT_EQ(ventana.ArchivoGuardado(), archivo);
    }
    TFrmPreviewQuorvi otra(nullptr, Informe(2, QStringLiteral("Cartera**")));
    otra.show();
    EXPECT_EQ(otra.windowTitle(), QStringLiteral("QUORVI-Cartera**"));
    ASSERT_TRUE(otra.AbrirReporte(archivo));
    EXPECT_EQ(otra.Informe().NumeroPaginas(), 7);
    // An opened report is titled after its file, not with the title stored in it.
    EXPECT_EQ(otra.Informe().Titulo, QStringLiteral("QUORVI-ventas.QRP"));
    // The "**" of the earlier title "Cartera**" stays with the window when another report is
    // loaded.
    EXPECT_EQ(otra.windowTitle(), QStringLiteral("QUORVI-ventas.QRP**"));
    EXPECT_EQ(otra.PaginaActual(), 1);
    for (int n = 1; n <= 7; ++n) {
        QStringList textos;
        for (const auto& t : otra.Informe().Pagina(n).textos)
            textos << t.texto;
        EXPECT_EQ(textos, TextosPagina(n)) << "página " << n;
    }
    // The saved report keeps its own title.
    EXPECT_EQ(impresion::LeerReporte(archivo).titulo, QStringLiteral("Ventas del mes"));
    EXPECT_FALSE(otra.AbrirReporte(carpeta_ + QStringLiteral("/no.QRP")));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("| Error!  Archivo no existe")));
    // A failed opening leaves the report already shown in place, with its seven pages.
    EXPECT_EQ(otra.Informe().NumeroPaginas(), 7);
}

TEST_F(PreviewInformes, ExportaLosTextosEnOrdenDePagina) {
    TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas")));
    const auto ruta = [this](const char* nombre) { return carpeta_ + u'/' + QLatin1String(nombre); };
    QStringList esperadas;  // page, heading / article and value per page
    for (int n = 1; n <= 7; ++n) {
        const QStringList t = TextosPagina(n);
        // The page number is the first column, and texts at the same height share a line. Page 3
        // gives "3,Informe de ventas página 3", "3,Artículo 3,Valor 300" and "3,ESPECIAL tres".
        esperadas << QStringLiteral("%1,%2").arg(n).arg(t[0]) << QStringLiteral("%1,%2,%3").arg(n).arg(t[1], t[2]);
        if (t.size() > 3)
            esperadas << QStringLiteral("%1,%2").arg(n).arg(t[3]);
    }
    ASSERT_TRUE(ventana.SalvarInforme(ruta("ventas"), FormatoInforme::Csv));
    {
        QFile f(ruta("ventas.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is Latin-1 with CR LF line ends. SkipEmptyParts drops the empty piece that a
        // final line end leaves.
        EXPECT_EQ(QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), esperadas);
    }
    ASSERT_TRUE(ventana.SalvarInforme(ruta("ventas.xlsx"), FormatoInforme::Hoja));
    QStringList hoja;
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(ruta("ventas.xlsx"));
    // Starts at 1 because the sheet's first row is not one of the expected lines.
    for (qsizetype i = 1; i < filas.size(); ++i) {
        QStringList celdas = filas[i].celdas;
        // Rows shorter than the widest one may carry empty cells at the end; they are trimmed so
        // that the joined text matches the CSV line.
        while (!celdas.isEmpty() && celdas.back().isEmpty())
            celdas.removeLast();
        hoja << celdas.join(u',');
    }
    EXPECT_EQ(hoja, esperadas);
    ASSERT_TRUE(ventana.SalvarInforme(ruta("ventas.txt"), FormatoInforme::Texto));
    {
        QFile f(ruta("ventas.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(f.readAll());
        qsizetype desde = 0;
        for (int n = 1; n <= 7; ++n)
            for (const QString& t : TextosPagina(n)) {
                // Each text is looked for from where the last one was found, so a text in the
                // wrong order is reported as missing. A miss gives -1, and max keeps that from
                // moving the start backwards.
                const qsizetype en = texto.indexOf(t, desde);
                EXPECT_GE(en, desde) << t.toStdString();
                desde = std::max(desde, en);
            }
    }
    // "Valor 700" belongs to page 7 alone (7 x 100), so finding it shows that the export reached
    // the last page. It is plain ASCII and can be searched for in the raw bytes.
    for (auto [nombre, formato] :
         {std::pair{"ventas.rtf", FormatoInforme::TextoEnriquecido}, std::pair{"ventas.htm", FormatoInforme::Internet},
          std::pair{"ventas.xml", FormatoInforme::Xml}}) {
        ASSERT_TRUE(ventana.SalvarInforme(ruta(nombre), formato)) << nombre;
        QFile f(ruta(nombre));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.contains("Valor 700")) << nombre;
    }
    ASSERT_TRUE(ventana.SalvarInforme(ruta("ventas.pdf"), FormatoInforme::Pdf));
    EXPECT_EQ(PaginasPdf(ruta("ventas.pdf")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(ventana.SalvarInforme(ruta("ventas.svg"), FormatoInforme::Grafico));
    // A graphic holds one page, so the report becomes seven files whose names are derived from the
    // one given; index 1 is page 2, "ventas_2.svg".
    const QStringList svgs = impresion::ArchivosGrafico(ruta("ventas.svg"), 7);
    ASSERT_EQ(svgs.size(), 7);
    EXPECT_EQ(svgs[1], ruta("ventas_2.svg"));
    for (int n = 1; n <= 7; ++n) {
        QFile f(svgs[n - 1]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
        QXmlStreamReader xml(&f);
        ASSERT_TRUE(xml.readNextStartElement()) << n;
        EXPECT_EQ(xml.name(), QStringLiteral("svg"));
        QString textos;
        // Reads to the end so that hasError below covers the whole file. The characters are joined
        // because a parser may deliver a text in several pieces.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isCharacters())
                textos += xml.text();
        }
        EXPECT_FALSE(xml.hasError()) << n << xml.errorString().toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Valor %1").arg(n * 100))) << n;
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(PreviewInformes, ArchivoGuardaNoventaYNueveInformesPorUsuario) {
    auto informe = Informe(1, QStringLiteral("QUORVI-Cierre de caja"));
    impresion::THistorialInformes historial;
    // Archived first and for another user: were the limit of 99 shared between users, this would
    // be the first entry to go.
    ASSERT_TRUE(historial.Archivar(*informe, QStringLiteral("QUORVI-Informe de otro"), 3));
    std::vector<impresion::TEntradaHistorial> suyas;
    // One more than the limit, so the hundredth drops the oldest, number 1.
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(historial.Archivar(*informe, QStringLiteral("QUORVI-Informe número %1").arg(i), 2));
    EXPECT_EQ(impresion::ArchivoHistorial(), datos_ + QStringLiteral("/HISTORIAL.DAT"));
    EXPECT_FALSE(impresion::ArchivoHistorial().startsWith(QDir::tempPath()));
    ASSERT_TRUE(QFile::exists(impresion::ArchivoHistorial()));

    // A new list object (as after a restart) reads the same archive.
    impresion::THistorialInformes otra;
    const auto deDos = otra.Entradas(2);
    ASSERT_EQ(deDos.size(), 99u);
    // The newest comes first. The list text leaves out the first ten characters of the title:
    // "QUORVI-Inf" is 7 + 3, so "QUORVI-Informe número 100" is listed as "orme número 100".
    EXPECT_TRUE(deDos.front().texto.startsWith(QStringLiteral("orme número 100,(")));
    EXPECT_TRUE(deDos.back().texto.startsWith(QStringLiteral("orme número 2,(")));
    const auto deTres = otra.Entradas(3);
    ASSERT_EQ(deTres.size(), 1u);
    EXPECT_TRUE(QFile::exists(deTres[0].archivo));
    // User 1 is given the entries of both: 99 of user 2 and 1 of user 3.
    EXPECT_EQ(otra.Entradas(1).size(), 100u);
    const QStringList his = QDir(datos_).entryList({QStringLiteral("HIS*.QRP")}, QDir::Files);
    // 101 reports were archived and 100 files remain, so the file of the dropped entry is deleted
    // with it.
    EXPECT_EQ(his.size(), 100);
    for (const auto& e : deDos)
        EXPECT_TRUE(QFileInfo(e.archivo).fileName().startsWith(QStringLiteral("HIS"))) << e.archivo.toStdString();

    // "Archivador" itself is not archived.
    EXPECT_FALSE(otra.Archivar(*informe, QStringLiteral("Archivador"), 2));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("| No ha cargado ningun reporte que se pueda archivar.")));
    // The refused report leaves the archive as it was.
    EXPECT_EQ(otra.Entradas(2).size(), 99u);
}

TEST_F(PreviewInformes, ArchivadorListaCargaYBorra) {
    impresion::THistorialInformes historial;
    ASSERT_TRUE(historial.Archivar(*Informe(2, QStringLiteral("x")), QStringLiteral("QUORVI-Ventas de enero"), 2));
    ASSERT_TRUE(historial.Archivar(*Informe(3, QStringLiteral("x")), QStringLiteral("QUORVI-Ventas de febrero"), 2));
    ASSERT_TRUE(historial.Archivar(*Informe(1, QStringLiteral("x")), QStringLiteral("QUORVI-Compras de marzo"), 5));

    // Archiving from the window.
    {
        TFrmPreviewQuorvi ventana(nullptr, Informe(4, QStringLiteral("QUORVI-Cartera vencida")), {}, {2});
        // The window is not shown; the key must archive its report under user 2, the number given
        // to the constructor.
        QTest::keyClick(ventana.QRPreview(), Qt::Key_R, Qt::ControlModifier);
    }
    const auto entradas = [&](int usuario) {
        QStringList textos;
        // Keeps the part before ",(", since what follows it in the list text is not checked here.
        for (const auto& e : historial.Entradas(usuario))
            textos << e.texto.section(QStringLiteral(",("), 0, 0);
        return textos;
    };
    // Newest first, with ten characters cut from each title: "QUORVI-Cartera vencida" becomes
    // "tera vencida".
    EXPECT_EQ(entradas(2), (QStringList{QStringLiteral("tera vencida"), QStringLiteral("tas de febrero"),
                                        QStringLiteral("tas de enero")}));
    // User 1 also gets the report of user 5: three for user 2 and one more make 4.
    EXPECT_EQ(entradas(1).size(), 4);

    auto vacio = std::make_shared<TDocumentoPaginas>();
    // Loading an empty report gives a document without pages, and the title "Archivador" below is
    // what puts the window in archive mode.
    vacio->CargarReporte({});
    vacio->Titulo = QStringLiteral("Archivador");
    TFrmPreviewQuorvi ventana(nullptr, vacio, {}, {2});
    ventana.show();
    ASSERT_TRUE(ventana.ModoArchivador());
    EXPECT_TRUE(ventana.CmbBxHistorial()->isVisible());
    EXPECT_TRUE(ventana.Boton("SpdBorrarHistorial")->isVisible());
    // There is nothing to delete until an entry has been loaded.
    EXPECT_FALSE(ventana.Boton("SpdBorrarHistorial")->isEnabled());
    EXPECT_GT(ventana.Boton("SpdBorrarHistorial")->x(), ventana.CmbBxHistorial()->geometry().right());
    // The list is filled when it drops down, not when the window opens, so this call has to come
    // before any entry is chosen.
    ventana.CmbBxHistorialDropDown();
    ASSERT_EQ(ventana.CmbBxHistorial()->count(), 3);
    EXPECT_TRUE(ventana.CmbBxHistorial()->itemText(1).startsWith(QStringLiteral("tas de febrero,(")));
    ventana.CmbBxHistorial()->setCurrentIndex(1);
    ventana.CmbBxHistorialSelect();
    // Index 1 is the February report, the one archived with three pages.
    EXPECT_EQ(ventana.Informe().NumeroPaginas(), 3);
    EXPECT_EQ(ventana.Informe().Titulo, QStringLiteral("QUORVI-tas de febrero"));
    EXPECT_EQ(ventana.PaginaActual(), 1);
    EXPECT_TRUE(ventana.Boton("SpdBorrarHistorial")->isEnabled());
    Capturar(ventana, "_archivador.png");
    // The path is taken before the deletion; afterwards index 1 would be the January report.
    const QString archivo = historial.Entradas(2)[1].archivo;
    ASSERT_TRUE(QFile::exists(archivo));
    ventana.Boton("SpdBorrarHistorial")->click();
    // Deleting removes the file as well as the entry, and the list on screen shrinks from 3 to 2
    // without being dropped down again.
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(entradas(2), (QStringList{QStringLiteral("tera vencida"), QStringLiteral("tas de enero")}));
    EXPECT_EQ(ventana.CmbBxHistorial()->count(), 2);
    EXPECT_FALSE(ventana.Boton("SpdBorrarHistorial")->isEnabled());
    // User 1 sees every user's reports.
    TFrmPreviewQuorvi todos(nullptr, vacio, {}, {1});
    todos.CmbBxHistorialDropDown();
    // Two reports of user 2 are left, plus the one of user 5.
    EXPECT_EQ(todos.CmbBxHistorial()->count(), 3);
    // A missing file.
    QFile::remove(historial.Entradas(1)[0].archivo);
    // Filled again after the file was removed: the entry is still listed, and the error appears
    // only when it is chosen.
    todos.CmbBxHistorialDropDown();
    todos.CmbBxHistorial()->setCurrentIndex(0);
    todos.CmbBxHistorialSelect();
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.back().endsWith(QStringLiteral("| Error de Archivo")));
}

// ---- Mail ---------------------------------------------------------------------------------------

class CorreoInforme : public PreviewInformes {
protected:
    void SetUp() override {
        // The base runs first because it prepares the folder that the mail store is opened in;
        // TearDown closes the store before the base finishes.
        PreviewInformes::SetUp();
        prueba::AbrirTiendaCorreo(db_, carpeta_);
    }
    void TearDown() override {
        prueba::CerrarTiendaCorreo(db_);
        PreviewInformes::TearDown();
    }
    void Configurar(int puerto, const QString& modo, const QString& host = QStringLiteral("localhost")) {
        prueba::AjustesCorreo a;
        a.host = host;
        a.puerto = puerto;
        a.modo = modo;
        prueba::ConfigurarCorreo(db_, a);
    }
    // Mails the saved report through the window's mail form.
    void Enviar(TFrmPreviewQuorvi& ventana, const QString& archivo, const QString& para) {
        // Prepared before EnviarInforme opens the form, since that call blocks until the form is
        // closed. The checks run while the form is open.
        AlAparecer([para, archivo](QWidget* w) {
            auto* correo = qobject_cast<TFrmPsCorreo*>(w);
            ASSERT_NE(correo, nullptr);
            EXPECT_EQ(correo->windowTitle(), QStringLiteral("Enviar el informe por Correo electrónico"));
            EXPECT_EQ(correo->height(), 300);
            // The attachment is fixed to the saved report: its path is shown but can be neither
            // edited nor chosen again.
            EXPECT_EQ(correo->EdtRuta()->text(), QDir::toNativeSeparators(archivo));
            EXPECT_FALSE(correo->EdtRuta()->isEnabled());
            EXPECT_FALSE(correo->BtnRutaArchivo()->isVisible());
            correo->EdtPara()->setText(para);
            correo->EdtAsunto()->setText(QStringLiteral("Ventas del mes"));
            correo->MemMensaje()->setPlainText(QStringLiteral("Adjunto el informe."));
            correo->BtnAceptar()->click();
        });
        ventana.EnviarInforme(archivo);
    }

    fb::Database db_;
};

TEST_F(CorreoInforme, LlegaConElArchivoGuardadoAdjunto) {
    prueba::SumideroSmtp sumidero(carpeta_ + QStringLiteral("/buzon"), prueba::SumideroSmtp::Tls::StartTls);
    // The sink has to be listening before its port is written into the mail settings.
    ASSERT_TRUE(sumidero.Listo());
    Configurar(sumidero.Puerto(), QStringLiteral("M"));
    // Declared before the window, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the transaction outlives the window.
    fb::Transaction tr(db_);
    TFrmPreviewQuorvi ventana(nullptr, Informe(7, QStringLiteral("Ventas")), {}, {2, &tr});
    ASSERT_TRUE(ventana.SalvarInforme(carpeta_ + QStringLiteral("/ventas.csv"), FormatoInforme::Csv));
    Enviar(ventana, ventana.ArchivoGuardado(), QStringLiteral("gerente@tienda.example"));
    // Waits for the message to reach the sink; an empty answer means that none came.
    const QString llegado = sumidero.EsperarCorreo();
    ASSERT_FALSE(llegado.isEmpty());
    const QJsonObject correo = prueba::LeerCorreo(llegado);
    EXPECT_EQ(correo[QStringLiteral("subject")].toString(), QStringLiteral("Ventas del mes"));
    EXPECT_TRUE(correo[QStringLiteral("body")].toString().contains(QStringLiteral("Adjunto el informe.")));
    const QJsonArray adjuntos = correo[QStringLiteral("adjuntos")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos[0].toObject()[QStringLiteral("nombre")].toString(), QStringLiteral("ventas.csv"));
    QFile f(ventana.ArchivoGuardado());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The sink's record gives the attachment in hexadecimal, so the whole file is compared byte
    // for byte and not only by name.
    EXPECT_EQ(adjuntos[0].toObject()[QStringLiteral("datos")].toString().toLatin1(), f.readAll().toHex());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A sender that answers false (a refused connection, the missing mail
// library) was taken as a sent mail.
TEST_F(CorreoInforme, RechazadoOFalsoDicenQueNoSeEnvio) {
    const QString archivo = carpeta_ + QStringLiteral("/ventas.QRP");
    fb::Transaction tr(db_);
    TFrmPreviewQuorvi ventana(nullptr, Informe(2, QStringLiteral("Ventas")), {}, {2, &tr});
    ASSERT_TRUE(ventana.SalvarInforme(archivo, FormatoInforme::Reporte));
    // Nothing listens on a free port, so the connection is refused.
    Configurar(prueba::PuertoLibre(), QStringLiteral("M"));
    Enviar(ventana, archivo, QStringLiteral("nadie@tienda.example"));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("| no se pudo enviar el correo nadie@tienda.example")));

    // Cleared so that the count below covers the second attempt alone.
    mensajes_.clear();
    // Mode "A" sends through a mail library, and the name set below cannot be loaded, so the
    // sender answers false.
    Configurar(25, QStringLiteral("A"));
    TFrmSendMail sinBiblioteca;
    sinBiblioteca.SetBibliotecaEmail("libNoEstaQuorvi.so");
    // Called directly, without the form. The false result must also bring the message that names
    // the recipient.
    EXPECT_FALSE(impresion::EnviarInformeCorreo(tr, sinBiblioteca, QStringLiteral("otro@tienda.example"),
                                                QStringLiteral("Ventas"), QStringLiteral("Hola"), archivo));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("| no se pudo enviar el correo otro@tienda.example")));

    // An empty HOST sends nothing and says nothing.
    mensajes_.clear();
    Configurar(25, QStringLiteral("M"), QString());
    // True here means that nothing failed, not that a mail went out: no message is shown either.
    EXPECT_TRUE(impresion::EnviarInformeCorreo(tr, sinBiblioteca, QStringLiteral("otro@tienda.example"),
                                               QStringLiteral("Ventas"), QStringLiteral("Hola"), archivo));
    EXPECT_TRUE(mensajes_.isEmpty());
}

}  // namespace
