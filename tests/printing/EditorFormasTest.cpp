// The layout designer screen, offscreen, driven by mouse and keys on a copy
// of the shared store: drawing and saving a layout, the questions around
// saving, copying and deleting, band selection, sizing, keyboard moves,
// deletion and alignment.
#include "printing/CargadorFormas.h"
#include "printing/UntEditorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/TiendaImpresion.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <deque>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;
using prueba::Base;

// Message boxes answered by the script of respuestas_ (then by default).
class EditorFormas : public prueba::TiendaImpresion {
protected:
    void SetUp() override {
        TiendaImpresion::SetUp();
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            mensajes_ << m.texto;
            if (respuestas_.empty())
                return m.resultados.value(m.porDefecto);
            const int r = respuestas_.front();
            respuestas_.pop_front();
            return r;
        });
        dm_.SetCodigoUsuario(2);
    }
    void TearDown() override {
        frm_.reset();
        TiendaImpresion::TearDown();
    }

    TFrmEditorFormas& Abrir() {
        frm_ = std::make_unique<TFrmEditorFormas>();
        frm_->resize(1000, 700);
        frm_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frm_.get(), prueba::kEsperaMaxima));
        return *frm_;
    }
    // The screen on a new page (the question to save answered No).
    void AbrirNuevo() {
        Abrir();
        respuestas_ = {mrNo};
        frm_->NuevoFormato();
    }
    void Cerrar(int respuesta = mrNo) {
        respuestas_.push_back(respuesta);
        frm_->close();
        frm_.reset();
    }

    // A press, moves with the left button held and the release, sent to the
    // widget that holds the mouse while the button is down.
    static void Arrastrar(QWidget* w, QPoint a, QPoint b, Qt::KeyboardModifiers mods = {}) {
        const QPoint origen = w->mapToGlobal(a) - a;  // the pointer's path is fixed on the screen
        QTest::mousePress(w, Qt::LeftButton, mods, a);
        for (const QPoint& p : {a + (b - a) / 2, b}) {
            const QPoint global = origen + p;
            QMouseEvent m(QEvent::MouseMove, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                          Qt::LeftButton, mods);
            QApplication::sendEvent(w, &m);
        }
        QTest::mouseRelease(w, Qt::LeftButton, mods, w->mapFromGlobal(origen + b));
    }

    // Draws an object with a tool: press at a, drag to b, release.
    TObjetoEditor& Dibujar(int herramienta, QPoint a, QPoint b) {
        frm_->SeleccionarHerramienta(herramienta);
        Arrastrar(frm_->PnlEditor(), a, b);
        EXPECT_EQ(frm_->Herramienta(), 0);
        return *frm_->Pagina().ObjetoActual();
    }

    // The row of that name becomes current; its editor.
    TImpGridInplaceEdit* Fila(const QString& nombre) {
        const int i = frm_->Filas().IndiceDe(nombre);
        EXPECT_GE(i, 0) << nombre.toStdString();
        frm_->ISGPropiedades()->FocusCell(1, i);
        TImpGridInplaceEdit* e = frm_->ISGPropiedades()->InplaceEditor();
        EXPECT_TRUE(e && e->isVisible());
        return e;
    }
    QString Valor(const QString& nombre) const {
        const int i = frm_->Filas().IndiceDe(nombre);
        return i < 0 ? QString() : frm_->ISGPropiedades()->Cells(1, i);
    }
    // Types into the row and presses Enter.
    void Escribir(const QString& nombre, const QString& texto) {
        TImpGridInplaceEdit* e = Fila(nombre);
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Puts the text into the row's editor and presses Enter.
    void Poner(const QString& nombre, const QString& texto) {
        TImpGridInplaceEdit* e = Fila(nombre);
        e->setText(texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QStringList Nombres() const {
        QStringList n;
        for (const FilaPropiedad& f : frm_->Filas().Filas())
            n << f.nombre;
        return n;
    }
    // Chooses the entry of the row's pick list and presses Enter.
    void Elegir(const QString& nombre, const QString& entrada) {
        TImpGridInplaceEdit* e = Fila(nombre);
        e->DropDown();
        ASSERT_TRUE(e->ListVisible());
        const auto encontradas = e->PickList().findItems(entrada, Qt::MatchExactly);
        ASSERT_EQ(encontradas.size(), 1) << entrada.toStdString();
        e->PickList().setCurrentItem(encontradas.front());
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The action of the page's pop-up menu opened on the object.
    QAction* AccionMenu(TObjetoEditor& o, const QString& texto) {
        QTest::mousePress(frm_->Control(&o), Qt::RightButton, {}, {2, 2});
        emit frm_->Menu()->aboutToShow();
        for (QAction* a : frm_->Menu()->actions())
            if (a->text() == texto)
                return a;
        ADD_FAILURE() << texto.toStdString();
        return nullptr;
    }
    // Opens the inspector on an object as the pop-up menu does.
    void Propiedades(TObjetoEditor& o) {
        QTest::mousePress(frm_->Control(&o), Qt::RightButton, {}, {2, 2});
        emit frm_->Menu()->aboutToShow();
        frm_->Menu()->actions().front()->trigger();
        ASSERT_EQ(frm_->Modo(), ModoInspector::Objeto);
    }

    std::deque<int> respuestas_;
    std::unique_ptr<TFrmEditorFormas> frm_;
};

TEST_F(EditorFormas, DibujarGrabarYReabrir) {
    Abrir();
    respuestas_ = {mrNo};
    frm_->NuevoFormato();
    EXPECT_EQ(mensajes_.value(0), QStringLiteral("La forma ha sido modificada. ¿Desea grabar los cambios?"));
    TObjetoEditor& texto = Dibujar(1, {20, 20}, {160, 40});
    // The new object is 3 by 3 pixels and grows by the pointer's movement.
    EXPECT_EQ(texto.BoundsRect(), QRect(20, 20, 143, 23));
    auto& campo = static_cast<TObjetoCampo&>(Dibujar(2, {20, 60}, {120, 80}));
    auto& grid = static_cast<TObjetoGrid&>(Dibujar(4, {20, 100}, {420, 200}));
    auto& imagen = static_cast<TObjetoImage&>(Dibujar(6, {450, 20}, {500, 70}));
    // Three columns through the column list.
    AccionMenu(grid, QStringLiteral("Columnas"))->trigger();
    QTest::keyClick(frm_->LstBxColumnas(), Qt::Key_Insert);
    QTest::keyClick(frm_->LstBxColumnas(), Qt::Key_Insert);
    ASSERT_EQ(grid.Rejilla().ColCount(), 3);
    QTest::mousePress(frm_->CerrarColumnasX(), Qt::LeftButton, {}, {3, 3});
    // The field's variable, the picture and the name through the inspector.
    Propiedades(campo);
    Elegir(QStringLiteral("Campo"), EntradaDeVariable(frm_->Variables(), 31));
    EXPECT_EQ(campo.Variable(), 31);
    QImage bmp(8, 8, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    const QString archivo = carpeta_ + QStringLiteral("/logo.bmp");
    ASSERT_TRUE(bmp.save(archivo, "BMP"));
    QTest::mouseClick(frm_->Control(&imagen), Qt::LeftButton, {}, {25, 25});
    ASSERT_EQ(frm_->CbxPropiedades()->currentText(), imagen.Name());
    // A file that is not a bitmap is refused with a message; the image stays empty.
    const QString falso = carpeta_ + QStringLiteral("/falso.bmp");
    QFile noBmp(falso);
    ASSERT_TRUE(noBmp.open(QIODevice::WriteOnly));
    noBmp.write("no es un mapa de bits");
    noBmp.close();
    frm_->DialogoImagen = [falso] { return falso; };
    Fila(QStringLiteral("Imagen"));
    mensajes_.clear();
    QTest::keyClick(frm_->ISGPropiedades()->InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(imagen.Bmp().isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("Imagen")), QStringLiteral("Imagen"));
    frm_->DialogoImagen = [archivo] { return archivo; };
    QTest::keyClick(frm_->ISGPropiedades()->InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Valor(QStringLiteral("Imagen")), archivo);
    EXPECT_FALSE(imagen.Picture().isNull());
    QTest::mouseClick(frm_->PnlEditor(), Qt::LeftButton, {}, {600, 600});
    Escribir(QStringLiteral("Nombre"), QStringLiteral("AAA DIBUJADO"));
    QTest::keyClick(frm_->ISGPropiedades()->InplaceEditor(), Qt::Key_Escape);
    ASSERT_EQ(frm_->Modo(), ModoInspector::Cerrado);
    ASSERT_TRUE(frm_->GrabarFormato());
    const int codigo = frm_->CodigoActual();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(frm_->DbLucEFormatos()->currentText(), QStringLiteral("AAA DIBUJADO"));
    const QStringList filas = prueba::FilasDeFormato(db_, codigo);
    EXPECT_EQ(filas.size(), 1 + 4 + 3);
    Cerrar();

    Abrir();  // the first layout by name is ours
    EXPECT_EQ(frm_->CodigoActual(), codigo);
    EXPECT_EQ(frm_->Pagina().ControlCount(), 4);
    if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
        frm_->MarcarTodo();
        frm_->grab().save(captura + QStringLiteral("/editor_formas.png"));
    }
    ASSERT_TRUE(frm_->GrabarFormato());
    EXPECT_EQ(prueba::FilasDeFormato(db_, codigo), filas);
    Cerrar();
}

TEST_F(EditorFormas, SinFormatosCopiarYEliminar) {
    prueba::Ejecutar(db_, {QStringLiteral("DELETE FROM FORMAS"), QStringLiteral("DELETE FROM FORMATOS")});
    respuestas_ = {mrYes};
    Abrir();
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("La forma ha sido modificada. ¿Desea grabar los cambios?"),
                                      QStringLiteral("Formato sin nombre")}));
    EXPECT_EQ(frm_->CodigoActual(), -1);
    frm_->Pagina().SetCaption(QStringLiteral("   "));
    mensajes_.clear();
    EXPECT_FALSE(frm_->GrabarFormato());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Formato sin nombre")});
    Dibujar(1, {10, 10}, {100, 30});
    frm_->Pagina().SetCaption(QStringLiteral("Primero"));
    ASSERT_TRUE(frm_->GrabarFormato());
    const int primero = frm_->CodigoActual();
    const QStringList filas = prueba::FilasDeFormato(db_, primero);

    mensajes_.clear();
    respuestas_ = {mrYes};
    frm_->CopiarFormato();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("¿Copiar Primero en otro formato?")});
    EXPECT_FALSE(frm_->GrabarFormato());
    frm_->Pagina().SetCaption(QStringLiteral("Segundo"));
    ASSERT_TRUE(frm_->GrabarFormato());
    const int segundo = frm_->CodigoActual();
    EXPECT_NE(segundo, primero);
    EXPECT_EQ(prueba::FilasDeFormato(db_, primero), filas);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS")), QStringLiteral("2"));

    mensajes_.clear();
    respuestas_ = {mrYes};
    frm_->EliminarFormato();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("¿Eliminar formato Segundo?")});
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = %1").arg(segundo)),
              QStringLiteral("0"));
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS")), QStringLiteral("1"));
    EXPECT_EQ(frm_->Pagina().ControlCount(), 0);
    EXPECT_EQ(frm_->Pagina().Height(), kAltoFormatoNuevo);
    // A new page deletes nothing.
    respuestas_ = {mrYes};
    frm_->EliminarFormato();
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS")), QStringLiteral("1"));
    Cerrar();
}

TEST_F(EditorFormas, EdicionConRatonYTeclado) {
    Abrir();
    respuestas_ = {mrNo};
    frm_->NuevoFormato();
    TObjetoEditor& a = Dibujar(1, {0, 20}, {100, 40});
    TObjetoEditor& b = Dibujar(1, {200, 100}, {260, 120});
    TObjetoEditor& c = Dibujar(1, {400, 300}, {450, 320});
    QWidget* p = frm_->PnlEditor();
    // A band from bottom-right to top-left.
    Arrastrar(p, {300, 150}, {50, 10});
    EXPECT_EQ(frm_->Seleccion().Objetos(), (std::vector<TObjetoEditor*>{&a, &b}));
    // Ctrl+Left does nothing while the selection touches the left edge.
    frm_->Control(&b)->setFocus();
    frm_->Pagina().SetObjetoActual(&b);
    QTest::keyClick(frm_->Control(&b), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(b.Left(), 200);
    QTest::keyClick(frm_->Control(&b), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a.Left(), 1);
    EXPECT_EQ(b.Left(), 201);
    const int ancho = b.Width();
    QTest::keyClick(frm_->Control(&b), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(b.Width(), ancho + 1);
    // "Al borde derecho": the first selected object's right edge.
    frm_->Alinear(TSeleccion::Borde::Derecho);
    EXPECT_EQ(b.Left() + b.Width(), a.Left() + a.Width());
    // The top edge dragged below the bottom.
    QWidget* wc = frm_->Control(&c);
    ASSERT_EQ(c.BoundsRect(), QRect(400, 300, 53, 23));
    Arrastrar(wc, {20, 1}, {20, 31});
    EXPECT_EQ(c.Top(), 323);
    EXPECT_EQ(c.Height(), 7);
    // Dragging moves the selection.
    c.SetHeight(30);
    Arrastrar(wc, {20, 15}, {30, 15});
    EXPECT_EQ(c.Left(), 410);
    // Deleting a selection with a frozen object keeps that one.
    frm_->MarcarTodo();
    a.SetCongelado(true);
    mensajes_.clear();
    respuestas_ = {mrYes};
    QTest::keyClick(frm_->Control(&b), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("¿Está seguro de borrar estos elementos?")});
    ASSERT_EQ(frm_->Pagina().ControlCount(), 1);
    EXPECT_EQ(frm_->Pagina().Controls(0), &a);
    EXPECT_TRUE(frm_->Seleccion().Vacia());
    Cerrar();
}

TEST_F(EditorFormas, MenuYPruebaDeImpresion) {
    Abrir();
    respuestas_ = {mrNo};
    frm_->NuevoFormato();
    TObjetoEditor& g = Dibujar(4, {20, 20}, {300, 120});
    frm_->Pagina().SetCaption(QStringLiteral("Menu"));
    QMenu* m = frm_->Menu();
    const auto accion = [m](const char* texto) {
        for (QAction* a : m->actions())
            if (a->text() == QString::fromUtf8(texto))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    QTest::mousePress(frm_->Control(&g), Qt::RightButton, {}, {10, 10});
    emit m->aboutToShow();
    EXPECT_TRUE(accion("Columnas")->isVisible());
    EXPECT_TRUE(accion("Eliminar")->isEnabled());
    g.SetCongelado(true);
    emit m->aboutToShow();
    EXPECT_FALSE(accion("Eliminar")->isEnabled());
    frm_->ImprimirFormato();
    EXPECT_EQ(impresora_->trabajos, QStringList{QStringLiteral("Prueba de impresión formato Menu")});
    ASSERT_FALSE(impresora_->asignados.empty());
    EXPECT_EQ(impresora_->asignados.back().largoPapel, 2794);
    Cerrar();
}

// ---- The property inspector and the column list ----------------------------------------------

// The inspector's and the column list's cases.
class Inspector : public EditorFormas {};

TEST_F(Inspector, ValoresDeObjetosYFormato) {
    AbrirNuevo();
    TObjetoEditor& a = Dibujar(1, {20, 20}, {120, 40});
    TObjetoEditor& b = Dibujar(1, {20, 60}, {120, 80});
    TObjetoEditor& g = Dibujar(4, {20, 120}, {320, 200});
    frm_->MarcarTodo();
    frm_->Control(&a)->setFocus();
    Propiedades(a);
    EXPECT_TRUE(frm_->PnlPropiedades()->isVisible());
    EXPECT_FALSE(frm_->findChild<QWidget*>(QStringLiteral("PnlOpciones"))->isEnabled());
    EXPECT_EQ(frm_->CbxPropiedades()->currentText(), a.Name());
    // Beside the object, 2 pixels right of its right edge, level with its top.
    EXPECT_EQ(frm_->PnlPropiedades()->pos(), QPoint(a.Left() + a.Width() + 2, a.Top()) + frm_->PnlEditor()->pos());
    EXPECT_EQ(frm_->ISGPropiedades()->height(), frm_->Filas().Count() * 19);

    // Letters typed into "Ancho" do nothing; digits do.
    Escribir(QStringLiteral("Ancho"), QStringLiteral("x9y"));
    EXPECT_EQ(a.Width(), 9);
    EXPECT_EQ(b.Width(), 9);
    // "Alineamiento" centres every selected text, "Texto" changes the current one.
    TImpGridInplaceEdit* e = Fila(QStringLiteral("Alineamiento"));
    EXPECT_TRUE(e->isReadOnly());
    e->DropDown();
    ASSERT_TRUE(e->ListVisible());
    e->PickList().setCurrentRow(1);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(Valor(QStringLiteral("Alineamiento")), QStringLiteral("Centro"));
    EXPECT_EQ(static_cast<TObjetoMemo&>(a).Alignment(), Alineacion::Centro);
    EXPECT_EQ(static_cast<TObjetoMemo&>(b).Alignment(), Alineacion::Centro);
    Escribir(QStringLiteral("Texto"), QStringLiteral("Total   "));
    EXPECT_EQ(static_cast<TObjetoMemo&>(a).Text(), QStringLiteral("Total"));
    EXPECT_NE(static_cast<TObjetoMemo&>(b).Text(), QStringLiteral("Total"));
    // A double click on "Bordes" goes to the next entry and applies it.
    ASSERT_TRUE(a.Bordes());
    e = Fila(QStringLiteral("Bordes"));
    QTest::mouseDClick(e, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(Valor(QStringLiteral("Bordes")), QStringLiteral("No"));
    EXPECT_FALSE(a.Bordes());
    QTest::mouseDClick(e, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(a.Bordes());
    // A cancelled colour dialog: the first object's colour for all three.
    a.SetColorPropio(0x0000FF);
    a.SetColor(0x0000FF);
    bool preguntado = false;
    frm_->DialogoColor = [&](QColor&) {
        preguntado = true;
        return false;
    };
    Fila(QStringLiteral("Color"));
    QTest::keyClick(frm_->ISGPropiedades()->InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(preguntado);
    EXPECT_EQ(b.ColorPropio(), 0x0000FF);
    EXPECT_EQ(g.ColorPropio(), 0x0000FF);
    // A frozen object's "Alto" cannot be typed.
    a.SetCongelado(true);
    const int alto = a.Height();
    Escribir(QStringLiteral("Alto"), QStringLiteral("77"));
    EXPECT_TRUE(frm_->ISGPropiedades()->InplaceEditor()->isReadOnly());
    EXPECT_EQ(a.Height(), alto);
    a.SetCongelado(false);

    // A click on the empty page: the layout's properties.
    QTest::mousePress(frm_->PnlEditor(), Qt::LeftButton, {}, {600, 600});
    QTest::mouseRelease(frm_->PnlEditor(), Qt::LeftButton, {}, {600, 600});
    EXPECT_EQ(frm_->Modo(), ModoInspector::Formato);
    EXPECT_EQ(Nombres(), (QStringList{QStringLiteral("Alto"), QStringLiteral("Ancho"), QStringLiteral("Nombre")}));
    EXPECT_EQ(frm_->CbxPropiedades()->currentText(), QStringLiteral("Formato"));
    Escribir(QStringLiteral("Nombre"), QStringLiteral("Desde el inspector"));
    EXPECT_EQ(frm_->Pagina().Caption(), QStringLiteral("Desde el inspector"));
    Escribir(QStringLiteral("Alto"), QStringLiteral("1500"));
    EXPECT_EQ(frm_->Pagina().Height(), 1500);
    EXPECT_TRUE(frm_->BarraVertical()->isVisible());
    // A number too large is refused with the conversion error.
    mensajes_.clear();
    Escribir(QStringLiteral("Ancho"), QStringLiteral("99999999999"));
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_EQ(frm_->Pagina().Width(), kAnchoFormatoNuevo);

    // Esc in the inspector closes the inspector, not the screen.
    QTest::keyClick(frm_->ISGPropiedades()->InplaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(frm_->Modo(), ModoInspector::Cerrado);
    EXPECT_FALSE(frm_->PnlPropiedades()->isVisible());
    EXPECT_TRUE(frm_->isVisible());
    EXPECT_TRUE(frm_->findChild<QWidget*>(QStringLiteral("PnlOpciones"))->isEnabled());
    Cerrar();
}

TEST_F(Inspector, GridYFormaDeImpresion) {
    AbrirNuevo();
    auto& g = static_cast<TObjetoGrid&>(Dibujar(4, {20, 20}, {320, 120}));
    frm_->Control(&g)->setFocus();
    Propiedades(g);
    EXPECT_EQ(Nombres().mid(0, 3),
              (QStringList{QStringLiteral(" Congelar"), QStringLiteral("+Títulos"), QStringLiteral("Alto")}));
    // The section opens with a click on its name.
    const int titulos = frm_->Filas().IndiceDe(QStringLiteral("+Títulos"));
    QTest::mouseClick(frm_->ISGPropiedades(), Qt::LeftButton, {}, {5, titulos * 19 + 5});
    EXPECT_EQ(Nombres().value(titulos), QStringLiteral("-Títulos"));
    EXPECT_EQ(Nombres().value(titulos + 1), QStringLiteral("     Alto título"));
    QTest::mouseClick(frm_->ISGPropiedades(), Qt::LeftButton, {}, {5, titulos * 19 + 5});
    EXPECT_EQ(Nombres().value(titulos), QStringLiteral("+Títulos"));

    const int cargado = g.Height();
    g.SetAltoCargado(cargado);
    Escribir(QStringLiteral("Alto renglón"), QStringLiteral("20"));
    Poner(QStringLiteral("Forma de impresión"), kDinamica);
    EXPECT_EQ(g.Height(), 43);
    EXPECT_EQ(Valor(QStringLiteral("Alto")), QStringLiteral("43"));
    Poner(QStringLiteral("Forma de impresión"), kEstatica);
    EXPECT_EQ(g.Height(), cargado);

    // The screen let no plain arrow reach the inspector while an object was current.
    TImpGridInplaceEdit* e = Fila(QStringLiteral("Alto"));
    const int fila = frm_->ISGPropiedades()->Row();
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(frm_->ISGPropiedades()->Row(), fila + 1);
    // Another object chosen in the object list: alone in the selection.
    TObjetoEditor& t = Dibujar(1, {20, 300}, {100, 320});
    frm_->MarcarTodo();
    QComboBox* lista = frm_->CbxPropiedades();
    EXPECT_EQ(lista->currentText(), t.Name());
    const int i = lista->findText(g.Name());
    lista->setCurrentIndex(i);
    emit lista->activated(i);
    EXPECT_EQ(frm_->Seleccion().Objetos(), std::vector<TObjetoEditor*>{&g});
    EXPECT_EQ(frm_->Pagina().ObjetoActual(), &g);
    EXPECT_EQ(Nombres().value(1), QStringLiteral("+Títulos"));
    Cerrar();
}

TEST_F(Inspector, ListaDeColumnas) {
    AbrirNuevo();
    auto& g = static_cast<TObjetoGrid&>(Dibujar(4, {20, 20}, {420, 120}));
    TRejillaImpresion& r = g.Rejilla();
    r.SetColCount(2);
    r.Columns()[0].Title().SetCaption(QStringLiteral("Columna1"));
    r.Columns()[1].Title().SetCaption(QStringLiteral("Columna3"));
    r.Columns()[1].SetWidth(90);
    QTest::mousePress(frm_->Control(&g), Qt::RightButton, {}, {10, 10});
    emit frm_->Menu()->aboutToShow();
    QAction* columnas = nullptr;
    for (QAction* a : frm_->Menu()->actions())
        if (a->text() == QStringLiteral("Columnas"))
            columnas = a;
    ASSERT_NE(columnas, nullptr);
    columnas->trigger();
    QListWidget* l = frm_->LstBxColumnas();
    ASSERT_TRUE(frm_->PnlColumnas()->isVisible());
    EXPECT_EQ(l->count(), 2);
    EXPECT_EQ(l->currentRow(), 0);
    // Insert at the second entry: the new column is "Columna2".
    l->setCurrentRow(1);
    QTest::keyClick(l, Qt::Key_Insert);
    ASSERT_EQ(r.ColCount(), 3);
    EXPECT_EQ(r.Columns()[1].Title().Caption(), QStringLiteral("Columna2"));
    EXPECT_EQ(l->item(1)->text(), QStringLiteral("Columna2"));
    EXPECT_EQ(r.Columns()[2].Width(), 90);
    // Dragging the last entry onto the first.
    const QRect primera = l->visualItemRect(l->item(0)), ultima = l->visualItemRect(l->item(2));
    QTest::mousePress(l->viewport(), Qt::LeftButton, {}, ultima.center());
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, primera.center());
    EXPECT_EQ(r.Columns()[0].Title().Caption(), QStringLiteral("Columna3"));
    EXPECT_EQ(r.Columns()[0].Width(), 90);
    EXPECT_EQ(l->item(0)->text(), QStringLiteral("Columna3"));
    EXPECT_EQ(l->currentRow(), 0);

    // The inspector in column mode: "+Título" renames the entry.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, primera.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, primera.center());
    ASSERT_EQ(frm_->Modo(), ModoInspector::Columna);
    EXPECT_EQ(frm_->CbxPropiedades()->count(), 3);
    EXPECT_EQ(Nombres().value(0), QStringLiteral("+Título"));
    Escribir(QStringLiteral("+Título"), QStringLiteral("Precio"));
    EXPECT_EQ(r.Columns()[0].Title().Caption(), QStringLiteral("Precio"));
    EXPECT_EQ(l->item(0)->text(), QStringLiteral("Precio"));
    EXPECT_EQ(frm_->CbxPropiedades()->itemText(0), QStringLiteral("Precio"));
    // "Ancho" to every marked column.
    frm_->MarcarColumnas(true);
    Escribir(QStringLiteral("Ancho"), QStringLiteral("33"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Columns()[i].Width(), 33) << i;

    // Closing the column list closes the inspector with it.
    QTest::mousePress(frm_->CerrarColumnasX(), Qt::LeftButton, {}, {3, 3});
    EXPECT_FALSE(frm_->PnlColumnas()->isVisible());
    EXPECT_EQ(frm_->Modo(), ModoInspector::Cerrado);
    EXPECT_EQ(frm_->GridColumnas(), nullptr);
    // Deleting down to one column; the last one stays.
    frm_->AbrirColumnas(&g);
    for (int i = 0; i < 3; ++i) {
        l->setCurrentRow(l->count() - 1);
        QTest::keyClick(l, Qt::Key_Delete);
    }
    EXPECT_EQ(r.ColCount(), 1);
    EXPECT_EQ(l->count(), 1);
    Cerrar();
}

TEST_F(Inspector, ElPanelSeArrastraSoloDentroDelArea) {
    AbrirNuevo();
    frm_->AbrirPropiedades(ModoInspector::Formato, {100, 100});
    QFrame* panel = frm_->PnlPropiedades();
    ASSERT_EQ(panel->pos(), QPoint(100, 100));
    QWidget* barra = frm_->findChild<QWidget*>(QStringLiteral("TituloPropiedades"));
    Arrastrar(barra, {20, 5}, {60, 25});
    EXPECT_EQ(panel->pos(), QPoint(140, 120));
    // Not above the page area: the panel stays where it was.
    Arrastrar(barra, {20, 5}, {20, -400});
    EXPECT_EQ(panel->pos(), QPoint(140, 120));
    // A press 2 pixels from the bar's left edge drags nothing.
    Arrastrar(barra, {2, 5}, {40, 5});
    EXPECT_EQ(panel->pos(), QPoint(140, 120));
    QTest::mousePress(frm_->CerrarPropiedadesX(), Qt::LeftButton, {}, {3, 3});
    EXPECT_EQ(frm_->Modo(), ModoInspector::Cerrado);
    if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
        TObjetoEditor& g = Dibujar(4, {20, 20}, {320, 120});
        Dibujar(1, {20, 150}, {200, 170});
        frm_->AbrirColumnas(static_cast<TObjetoGrid*>(&g));
        frm_->AbrirPropiedades(ModoInspector::Columna, {520, 60});
        frm_->grab().save(captura + QStringLiteral("/editor_paneles.png"));
        frm_->CerrarColumnas();
        frm_->Pagina().SetObjetoActual(&g);
        frm_->AbrirPropiedades(ModoInspector::Objeto);
        frm_->ClicNombre(frm_->Filas().IndiceDe(QStringLiteral("+Títulos")));
        frm_->grab().save(captura + QStringLiteral("/editor_objeto.png"));
    }
    Cerrar();
}

}  // namespace
