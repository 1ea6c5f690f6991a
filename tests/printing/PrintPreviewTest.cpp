// The own print preview (offscreen), driven as a user drives it: captions
// and paper label, paging with the keys and the wheel across pages, the
// search marks, zoom, the calculator button, printing all pages or a range
// through its dialog to a PDF printer, the save dialog's types, and leaving.
// With QUORVI_CAPTURA set (under xvfb-run) the shown preview is saved there.
#include "printing/UntPrintPreview.h"

#include "common/ClavesRegistro.h"
#include "platform/Procesos.h"
#include "platform/Registro.h"
#include "platform/TraduccionQt.h"
#include "tests/printing/DocumentoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace {

// The tests share the fixture Vista, which keeps a preview, its fake printer and a registry file
// of its own for the length of one test. The bodies act on the preview's widgets and then check
// what those widgets show, the fake printer's list of PDF files, or the files written to the
// test's folder. A modal dialog blocks the call that opens it, so its answer has to be queued on a
// zero timer before that call. Checks that depend on the page's size or on focus call Mostrar
// first, because the page is fitted to the window as it stands at that moment.
QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;

// Runs accion on the dialog that opens next, once it shows.
void CuandoSeAbra(std::function<void(QDialog*)> accion) {
    // The timer fires once an event loop runs, which here is the dialog's own, so call this before
    // the click that opens the dialog. accion is captured by copy because this function has
    // returned by then.
    QTimer::singleShot(0, [accion] {
        // The result is null both when no modal widget is open and when the open one is not a
        // QDialog. The assertion below leaves just the lambda, so the test body goes on after a
        // failure.
        auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        accion(dialogo);
    });
}

// A preview over the 3-page sample document on a fake printer (PDF jobs).
class Vista : public prueba::PruebaConMensajes {
protected:
    // The registry variable and the fake printer are in place before the preview is built, so
    // whatever it reads of them while being constructed is the test's own.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        registro_ = qgetenv("QUORVI_REGISTRY");
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        // The raw pointer is kept to inspect the jobs later. Ownership passes to the unique_ptr
        // handed to instalada_ two lines below, so it must not be deleted here.
        impresora_ = new prueba::ImpresoraFalsa;
        impresora_->carpetaPdf = carpeta_;
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::unique_ptr<TImpresora>(impresora_));
        v_ = std::make_unique<TPrintpreview>();
        // Later tests expect this text in the window caption and as the name proposed by the save
        // dialog, so changing it means changing them too.
        v_->Documento().Titulo = v_->Documento().Archivo = QStringLiteral("Factura 0001");
        // As the renderer draws: through the page store alone.
        v_->Documento().NuevoDocumento();
        // The drawing has to fall between NuevoDocumento and TerminarDocumento, which open and
        // close the document.
        prueba::DibujarPaginas(v_->Documento(), 3);
        v_->Documento().TerminarDocumento();
        // Fits the page to the window while it is still hidden. Mostrar does it again, since
        // showing the window can change its size.
        v_->PageWidthBtnClick();
    }
    // Undoes SetUp in reverse: the preview goes first, while the printer it may still refer to is
    // installed. After instalada_ is reset, impresora_ must not be used.
    void TearDown() override {
        v_.reset();
        instalada_.reset();
        qputenv("QUORVI_REGISTRY", registro_);
        PruebaConMensajes::TearDown();
    }
    QScrollBar* Barra() const { return v_->ScrollBox1()->verticalScrollBar(); }
    // Keys go to the scroll box and not to the window, as they would with the focus on the page
    // area.
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(v_->ScrollBox1(), tecla, mods);
    }
    // A negative delta turns the wheel down and a positive one up; 120 is one notch. The event is
    // sent and not posted, so its effect can be checked as soon as this returns.
    void Rueda(int delta) {
        QWidget* vista = v_->ScrollBox1()->viewport();
        const QPointF centro(vista->width() / 2.0, vista->height() / 2.0);
        QWheelEvent e(centro, vista->mapToGlobal(centro), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista, &e);
    }
    void Mostrar() {
        v_->show();
        // Like the other ASSERT macros, this returns from the helper alone, so on a timeout the
        // fit below is skipped but the test continues.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v_.get(), prueba::kEsperaMaxima));
        v_->PageWidthBtnClick();
    }
    // Answers the save dialog with a file under the type of that index.
    void Grabar(int tipo, const QString& nombre) {
        // The dialog belongs to the preview and is prepared before it opens. tipo is a position in
        // its filter list: 0 JPG, 1 DJQ, 2 PDF, 3 all files.
        QFileDialog* d = v_->SaveDialog();
        const QString filtro = d->nameFilters().at(tipo);
        QTimer::singleShot(0, [this, d, filtro, nombre] {
            // Has to be read before the next line replaces the folder.
            inicial_ = d->directory().absolutePath();
            d->setDirectory(carpeta_);
            d->selectNameFilter(filtro);
            // Finds the name box by the object name Qt gives it in its own widget dialog; a native
            // system dialog would have no such child.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nombre);  // typed
            // QFileDialog::accept is protected, so it is invoked by name through the meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        // Returns after the lambda queued above has accepted the dialog, so callers can look for
        // the file straight away.
        v_->SaveBtnClick();
    }

    QByteArray registro_;
    QString inicial_;  // the folder the save dialog started in
    // Not owned; valid while instalada_ lives.
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
    std::unique_ptr<TPrintpreview> v_;
};

TEST_F(Vista, TitulosEtiquetaDelPapelYBotonesDePagina) {
    // Before the window is shown the caption is the bare program name; the document's title is
    // expected in it afterwards.
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Quorvi"));
    EXPECT_TRUE(v_->windowState() & Qt::WindowMaximized);
    Mostrar();
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Quorvi POS - Factura 0001"));
    // Letter paper at 600 dots per inch: 8.5 x 600 = 5100 and 11 x 600 = 6600.
    EXPECT_EQ(v_->LblPapel()->text(), QStringLiteral("Tamaño del Papel 5100 X 6600"));
    EXPECT_EQ(v_->LblEstado()->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(v_->Boton("PriorBtn")->isEnabled());
    EXPECT_TRUE(v_->Boton("NextBtn")->isEnabled());
    v_->Boton("NextBtn")->click();
    v_->Boton("NextBtn")->click();
    EXPECT_EQ(v_->LblEstado()->text(), QStringLiteral("Página 3 de 3"));
    EXPECT_TRUE(v_->Boton("PriorBtn")->isEnabled());
    EXPECT_FALSE(v_->Boton("NextBtn")->isEnabled());
    const struct {
        const char* boton;
        const char* ayuda;
    } ayudas[] = {{"PriorBtn", "Página anterior"},
                  {"PageWidthBtn", "Expandir página"},
                  {"FullPageBtn", "Página completa"},
                  {"SaveBtn", "Grabar Documento en archivo"},
                  {"SpdZoomIn", "Click  en la pagina para acercar"},
                  {"SpdBuscar", "Buscar un texto en el documento"}};
    for (const auto& a : ayudas)
        EXPECT_EQ(v_->Boton(a.boton)->toolTip(), QString::fromUtf8(a.ayuda)) << a.boton;

    // "Expandir página": 15 from the left, the width less 45, the paper's proportion.
    const QRect r = v_->PaintBox1()->geometry();
    EXPECT_EQ(r.left(), 15);
    EXPECT_EQ(r.width(), v_->width() - 45);
    // Multiplying before the integer division keeps the proportion. A width of 755 gives 6600 *
    // 755 / 5100 = 977, whereas 6600 / 5100 taken first would be 1.
    EXPECT_EQ(r.height(), 6600 * r.width() / 5100);
    v_->Boton("FullPageBtn")->click();
    EXPECT_EQ(v_->PaintBox1()->geometry().top(), 15);
    // The 15 pixels above the page are matched by 15 below, hence the 30.
    EXPECT_EQ(v_->PaintBox1()->height(), v_->ScrollBox1()->height() - 30);

    // The search runs on the document directly because pressing Return with results would close
    // the search box, and the picture is to show both the box and the marks.
    if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
        v_->Boton("SpdBuscar")->click();
        QTest::keyClicks(v_->EdtBusqueda(), QStringLiteral("total"));
        v_->Boton("SpdBuscar")->setChecked(true);
        v_->Documento().Buscar(QStringLiteral("total"));
        v_->PageWidthBtnClick();
        v_->MostrarPagina(1);
        // Runs the event loop for a moment so that the new page and its marks are painted before
        // the grab, which takes the whole screen.
        QTest::qWait(200);
        v_->screen()->grabWindow(0).save(captura);
    }
}

TEST_F(Vista, LasTeclasYLaRuedaPasanDePaginaEnLosExtremos) {
    Mostrar();
    // With no scroll range the top and the bottom would be the same position, and the checks on
    // page edges would prove nothing.
    ASSERT_GT(Barra()->maximum(), 0) << "la página ajustada al ancho no cabe";
    v_->MostrarPagina(2);
    Barra()->setValue(0);
    Tecla(Qt::Key_PageUp);
    EXPECT_EQ(v_->PaginaActual(), 1);
    EXPECT_EQ(Barra()->value(), Barra()->maximum()) << "la página anterior, desde su final";

    // Not at the top: the arrow scrolls 10 pixels, Page Up the wheel's lines at the printer's resolution.
    Tecla(Qt::Key_Up);
    EXPECT_EQ(Barra()->value(), Barra()->maximum() - 10);
    EXPECT_EQ(v_->PaginaActual(), 1);
    Barra()->setValue(Barra()->maximum());
    Tecla(Qt::Key_PageDown);
    EXPECT_EQ(v_->PaginaActual(), 2);
    EXPECT_EQ(Barra()->value(), 0);
    Tecla(Qt::Key_Down);
    EXPECT_EQ(Barra()->value(), 10);
    Tecla(Qt::Key_PageDown);
    // The starting 10 is left by the Down key above. With 3 wheel lines the target is 10 + 3 * 600
    // = 1810, cut to the bar's maximum when the page is shorter.
    EXPECT_EQ(Barra()->value(), std::min(Barra()->maximum(), 10 + QApplication::wheelScrollLines() * 600));

    Tecla(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v_->PaginaActual(), 3);
    // At the very bottom Page Down would turn the page, so this is the position where the last
    // page has to hold.
    Barra()->setValue(Barra()->maximum());
    Tecla(Qt::Key_PageDown);
    EXPECT_EQ(v_->PaginaActual(), 3) << "no hay página siguiente";
    Tecla(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v_->PaginaActual(), 1);
    Barra()->setValue(0);
    Tecla(Qt::Key_PageUp);
    EXPECT_EQ(v_->PaginaActual(), 1);

    // The wheel: down at the bottom goes on to the next page, up at the top back.
    Barra()->setValue(Barra()->maximum());
    Rueda(-120);
    EXPECT_EQ(v_->PaginaActual(), 2);
    EXPECT_EQ(Barra()->value(), 0);
    // The same notch that turned the page now scrolls, because page 2 was entered at its top and
    // there is room below.
    Rueda(-120);
    EXPECT_EQ(Barra()->value(), 120);
    EXPECT_EQ(v_->PaginaActual(), 2);
    Barra()->setValue(0);
    Rueda(120);
    EXPECT_EQ(v_->PaginaActual(), 1);
    EXPECT_EQ(Barra()->value(), Barra()->maximum());
}

TEST_F(Vista, BuscarMarcaLasCeldasDeLaPaginaYUnaBusquedaNuevaLasQuita) {
    Mostrar();
    QToolButton* buscar = v_->Boton("SpdBuscar");
    EXPECT_FALSE(v_->EdtBusqueda()->isVisible());
    QTest::keyClick(v_->ScrollBox1(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(buscar->isChecked());
    EXPECT_TRUE(v_->EdtBusqueda()->isVisible());
    EXPECT_TRUE(v_->EdtBusqueda()->hasFocus());
    QTest::keyClicks(v_->EdtBusqueda(), QStringLiteral("total"));
    QTest::keyClick(v_->EdtBusqueda(), Qt::Key_Return);
    // The match ignores case and may fall inside a word, which is why "total" finds both texts.
    // Pages are numbered from 1 here.
    EXPECT_EQ(v_->Documento().Marcas(1).size(), 2u) << "Subtotal y TOTAL A PAGAR";
    EXPECT_FALSE(buscar->isChecked()) << "hubo resultados: el botón se suelta";
    EXPECT_FALSE(v_->EdtBusqueda()->isVisible());
    // The marks are painted in red. The threshold asks for a visible amount, not an exact count,
    // which would depend on the page's size on screen.
    EXPECT_GT(prueba::PixelesRojos(v_->PaintBox1()->grab().toImage()), 50);

    buscar->click();
    // The box may still hold the earlier search, and typed keys would be added to it.
    v_->EdtBusqueda()->clear();
    QTest::keyClicks(v_->EdtBusqueda(), QStringLiteral("hola mundo"));
    QTest::keyClick(v_->EdtBusqueda(), Qt::Key_Return);
    EXPECT_TRUE(v_->Documento().Marcas(1).empty());
    EXPECT_TRUE(v_->Documento().Marcas(2).empty()) << "dos trozos no son un texto";
    EXPECT_TRUE(buscar->isChecked()) << "sin resultados sigue abajo";
    // Checks the painted page as well as the list of marks, so old marks left on screen would be
    // noticed.
    EXPECT_EQ(prueba::PixelesRojos(v_->PaintBox1()->grab().toImage()), 0);
    // Sent to the search box, where Escape ends just the search; sent to the page area, it closes
    // the preview.
    QTest::keyClick(v_->EdtBusqueda(), Qt::Key_Escape);
    EXPECT_FALSE(buscar->isChecked());
    EXPECT_FALSE(v_->EdtBusqueda()->isVisible());
    EXPECT_TRUE(v_->isVisible()) << "Escape en la búsqueda no cierra la vista";
}

TEST_F(Vista, ElZoomAcercaYAlejaConClicsSobreLaPagina) {
    Mostrar();
    QToolButton* acercar = v_->Boton("SpdZoomIn");
    QToolButton* alejar = v_->Boton("SpdZoomOut");
    const QRect antes = v_->PaintBox1()->geometry();
    QTest::mouseClick(v_->PaintBox1(), Qt::LeftButton);
    EXPECT_EQ(v_->PaintBox1()->geometry(), antes) << "sin zoom el clic no cambia nada";
    acercar->click();
    // A click grows each side by half of 35 percent, truncated at both steps: 755 gives 264, then
    // 132. The corner moves back by half of that, but not below 1, so a left of 15 becomes max(1,
    // 15 - 66) = 1.
    const int dx = int(antes.width() * 0.35) / 2, dy = int(antes.height() * 0.35) / 2;
    QTest::mouseClick(v_->PaintBox1(), Qt::LeftButton);
    EXPECT_EQ(v_->PaintBox1()->geometry(), QRect(std::max(1, antes.left() - dx / 2), std::max(1, antes.top() - dy / 2),
                                                 antes.width() + dx, antes.height() + dy));
    alejar->click();
    EXPECT_FALSE(acercar->isChecked()) << "un botón del grupo suelta al otro";
    EXPECT_TRUE(alejar->isChecked());
    // Enough clicks to bring the page below the height of the view, the case in which it is
    // centred.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(v_->PaintBox1(), Qt::LeftButton);
    const QSize vista = v_->ScrollBox1()->viewport()->size();
    const QRect despues = v_->PaintBox1()->geometry();
    EXPECT_LT(despues.height(), vista.height());
    EXPECT_EQ(despues.left(), (vista.width() - despues.width()) / 2) << "más pequeña que la vista: centrada";
    // A second click on the pressed button releases it, so the group can also be left with no zoom
    // chosen.
    alejar->click();
    EXPECT_FALSE(acercar->isChecked() || alejar->isChecked());
}

TEST_F(Vista, SinImpresoraAsignarTamanoPaginaAvisaYNoCambiaNada) {
    // Installed over the fixture's printer for this test, with an empty list of printers.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}));
    EXPECT_FALSE(v_->AsignarTamanoPagina(979, 1266));
    // A default QSize is invalid, not 0 x 0: the page size was never set.
    EXPECT_EQ(v_->Documento().TamanoPagina(), QSize());
    EXPECT_EQ(mensajes_, QStringList({QStringLiteral("prueba | No hay impresoras conectadas")}));
}

TEST_F(Vista, LaCalculadoraArrancaSinEsperarConSuArgumento) {
    const QString programa = carpeta_ + QStringLiteral("/Programa");
    QDir().mkpath(programa);
    const prueba::CalculadoraPrueba calculadora(programa, carpeta_);
    // The calculator is looked up in the program folder noted in the registry, so the entry has to
    // exist before the click.
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
    r.EscribirCadena(QStringLiteral("Programa"), programa);

    v_->Boton("SpdCalculadora")->click();
    // Has to be asked first, right after the click: a preview that waited for the program would
    // come back with it already finished.
    EXPECT_FALSE(calculadora.Terminada()) << "no espera a la calculadora";
    EXPECT_EQ(calculadora.Argumentos(), QByteArray("-estandar"));
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Vista, ImprimirTodasEsUnTrabajoYUnRangoUnTrabajoPorPaginaQueDejaLaUltimaVista) {
    Mostrar();
    // Accepted untouched, the dialog prints every page.
    CuandoSeAbra([](QDialog* d) { d->accept(); });
    v_->Boton("PrintBtn")->click();
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    EXPECT_EQ(prueba::LeerInfoPdf(impresora_->archivosPdf[0]).paginas, 3);
    EXPECT_EQ(v_->LblEstado()->text(), QStringLiteral("Página 1 de 3")) << "vuelve el texto de antes";

    CuandoSeAbra([](QDialog* d) {
        d->findChild<QSpinBox*>(QStringLiteral("EdtDesde"))->setValue(2);
        d->findChild<QSpinBox*>(QStringLiteral("EdtHasta"))->setValue(3);
        // Nobody clicks the radio button: setting the page numbers is expected to choose the range
        // option by itself.
        EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("RbPaginas"))->isChecked());
        d->accept();
    });
    v_->Boton("PrintBtn")->click();
    ASSERT_EQ(impresora_->archivosPdf.size(), 3);
    // File 0 is the earlier full job, so files 1 and 2 hold pages 2 and 3. The sample texts count
    // from 0, so the same index i fits both lists.
    for (int i : {1, 2})
        EXPECT_TRUE(
            prueba::TextoPaginaPdf(impresora_->archivosPdf[i], 1).contains(prueba::TextosDocumento()[size_t(i)][0]));
    EXPECT_EQ(v_->PaginaActual(), 3);
    EXPECT_EQ(v_->LblEstado()->text(), QStringLiteral("Página 3 de 3"));

    CuandoSeAbra([](QDialog* d) { d->reject(); });
    v_->Boton("PrintBtn")->click();
    EXPECT_EQ(impresora_->archivosPdf.size(), 3);

    // The page size set by the renderer goes to the printer again before printing.
    v_->AsignarTamanoPagina(979, 1266);
    // Forgets the assignment just made, so that the single one counted below can come from
    // Imprimir alone.
    impresora_->asignados.clear();
    v_->Imprimir(true, 1, 3);
    ASSERT_EQ(impresora_->asignados.size(), 1u);
    EXPECT_EQ(impresora_->asignados[0].largoPapel, 3349);
}

TEST_F(Vista, ElDialogoDeGrabarEstaEnEspanolYOfreceElPdf) {
    // Regression: the save dialog spoke English and offered an image first.
    plataforma::InstalarTraduccionQt();
    QFileDialog* d = v_->SaveDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Grabar el documento en un archivo"));
    EXPECT_EQ(
        d->nameFilters(),
        (QStringList{QStringLiteral("Imagen (*.jpg) (*.jpg)"), QStringLiteral("Documento Quorvi Jq (*.djq) (*.djq)"),
                     QStringLiteral("Documento PDF (*.pdf) (*.pdf)"), QStringLiteral("Todos los archivos (*.*) (*)")}));
    QStringList etiquetas, botones, elegido;
    // The texts are gathered while the dialog is open, since isVisible is false for its children
    // once it closes. The lists can be captured by reference because SaveBtnClick does not return
    // before this has run.
    QTimer::singleShot(0, [d, &etiquetas, &botones, &elegido] {
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                etiquetas << l->text();
        for (const QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isVisible())
                botones << b->text();
        elegido << d->selectedNameFilter() << d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        d->reject();
    });
    v_->SaveBtnClick();
    // The chosen type reads back with its pattern once, although the filter list above carries it
    // twice.
    EXPECT_EQ(elegido, (QStringList{QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("Factura 0001")}));
    // The ampersand marks the keyboard shortcut and stays in the label's text.
    for (const char* espanol : {"Ver en:", "&Nombre de fichero:", "Ficheros de tipo:"})
        EXPECT_TRUE(etiquetas.contains(QString::fromUtf8(espanol)))
            << espanol << ": " << etiquetas.join(u'|').toStdString();
    for (const char* espanol : {"Guardar", "Cancelar"})
        EXPECT_TRUE(botones.contains(QString::fromUtf8(espanol)))
            << espanol << ": " << botones.join(u'|').toStdString();
}

TEST_F(Vista, ElDialogoDeGrabarEscribeCadaTipo) {
    Mostrar();
    const QString programa = carpeta_ + QStringLiteral("/Programa");
    QDir().mkpath(programa);
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
    r.EscribirCadena(QStringLiteral("Programa"), programa);
    // A file of the user's that shares the page images' names stays as it was.
    const QString suyo = carpeta_ + QStringLiteral("/documento_1.jpg");
    ASSERT_TRUE(QImage(5, 5, QImage::Format_RGB32).save(suyo));
    const QByteArray antes = [&] {
        QFile f(suyo);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Grabar(2, QStringLiteral("documento.pdf"));
    QFile despues(suyo);
    ASSERT_TRUE(despues.open(QIODevice::ReadOnly));
    EXPECT_EQ(despues.readAll(), antes);
    // Removed so that the search for *.jpg below finds nothing but page images left behind by the
    // PDF export.
    QFile::remove(suyo);
    EXPECT_EQ(inicial_, programa) << "empieza en la carpeta del programa";
    // The PDF of the pages themselves: one letter sheet of the printer's
    // paper each, its texts readable.
    const QString pdf = carpeta_ + QStringLiteral("/documento.pdf");
    const prueba::InfoPdf info = prueba::LeerInfoPdf(pdf);
    ASSERT_EQ(info.paginas, 3);
    // Letter paper in millimetres: 8.5 and 11 inches of 25.4. The margin allows for rounding in
    // the PDF's own units.
    EXPECT_NEAR(info.tamanos[0].width(), 215.9, 0.5);
    EXPECT_NEAR(info.tamanos[0].height(), 279.4, 0.5);
    for (int n : {1, 2, 3})
        EXPECT_TRUE(prueba::TextoPaginaPdf(pdf, n).contains(prueba::TextosDocumento()[size_t(n - 1)][0])) << n;
    EXPECT_EQ(QDir(carpeta_).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());

    // Typed without an extension; the chosen type has to add .djq.
    Grabar(1, QStringLiteral("documento"));
    QFile djq(carpeta_ + QStringLiteral("/documento.djq"));
    ASSERT_TRUE(djq.open(QIODevice::ReadOnly));
    // The length is given because the second byte is zero and would otherwise end the string after
    // the first.
    EXPECT_EQ(djq.read(2), QByteArray("\x03\x00", 2));
    EXPECT_EQ(LeerDjq(djq.fileName()).size(), 3u);

    Grabar(0, QStringLiteral("todas.jpg"));
    // Naming the format makes the load fail if the content is not really a JPEG, whatever the
    // extension says.
    const QImage imagen(carpeta_ + QStringLiteral("/todas.jpg"), "jpeg");
    // The pages are stacked in one image at their size on screen: one page wide and three high.
    EXPECT_EQ(imagen.size(), QSize(v_->PaintBox1()->width(), 3 * v_->PaintBox1()->height()));

    // "All files" with an extension of no known type writes nothing and gives no message.
    Grabar(3, QStringLiteral("nada.txt"));
    EXPECT_FALSE(QFile::exists(carpeta_ + QStringLiteral("/nada.txt")));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Vista, SalirYEscapeCierranConElResultadoAceptado) {
    // The same preview is shown twice, so it must also be able to open again after closing.
    for (const bool escape : {false, true}) {
        QTimer::singleShot(0, [this, escape] {
            if (escape)
                QTest::keyClick(v_->ScrollBox1(), Qt::Key_Escape);
            else
                v_->Boton("SpdSalir")->click();
        });
        // 1 is QDialog::Accepted. The call blocks until the queued click or key closes the window.
        EXPECT_EQ(v_->ShowModal(), 1) << escape;
        EXPECT_FALSE(v_->isVisible());
    }
}

TEST(PrintPreview, InstalarlaLaHaceLaVistaDelImpresor) {
    InstalarPrintPreview();
    const std::unique_ptr<TVistaPrevia> vista = CrearVistaPrevia();
    EXPECT_NE(dynamic_cast<TPrintpreview*>(vista.get()), nullptr);
    // An empty installer takes the preview out again, so the one installed here does not remain
    // for tests that run later in this process.
    InstalarVistaPrevia({});
    // The cast of a null pointer is null too, so this holds whether another preview or none is
    // created.
    EXPECT_EQ(dynamic_cast<TPrintpreview*>(CrearVistaPrevia().get()), nullptr);
}

}  // namespace
