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
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <deque>

namespace {

[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frm_.get()));
        return *frm_;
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
    TSeleccion s;
    s.Agregar(&campo);
    AplicarPropiedad({ModoInspector::Objeto, &frm_->Pagina(), &campo, &s, nullptr, -1, {}}, QStringLiteral("Campo"),
                     EntradaDeVariable(frm_->Variables(), 31));
    EXPECT_EQ(campo.Variable(), 31);
    auto& grid = static_cast<TObjetoGrid&>(Dibujar(4, {20, 100}, {420, 200}));
    CrearColumna(grid.Rejilla(), 1);
    CrearColumna(grid.Rejilla(), 2);
    ASSERT_EQ(grid.Rejilla().ColCount(), 3);
    auto& imagen = static_cast<TObjetoImage&>(Dibujar(6, {450, 20}, {500, 70}));
    QImage bmp(8, 8, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    const QString archivo = carpeta_ + QStringLiteral("/logo.bmp");
    ASSERT_TRUE(bmp.save(archivo, "BMP"));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    imagen.SetBmp(f.readAll());
    frm_->Pagina().SetCaption(QStringLiteral("AAA DIBUJADO"));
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

}  // namespace
