// The designer's logic: grabbing and sizing, the selection and its band,
// keyboard moves, deletion, alignment, the inspector's rows and values, the
// column list, the test print and the template, and saving layouts on a
// copy of the shared store.
#include "printing/CargadorFormas.h"
#include "printing/DisenadorFormatos.h"
#include "printing/UntPsDMImpresion.h"

#include "platform/Moneda.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/printing/TiendaImpresion.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;
using prueba::Base;

// Creates an object on the page and gives it exactly the bounds r, since CrearControl takes only a
// position. The page holds the object, so the reference is good until the page goes or the object
// is deleted.
TObjetoEditor& Nuevo(TPaginaFormato& p, ClaseObjeto clase, const QRect& r) {
    TObjetoEditor& o = CrearControl(p, clase, r.left(), r.top());
    o.SetBoundsRect(r);
    return o;
}

// The grab zone is three pixels deep: in a 50 by 20 object, x = 47 and y = 17 are on the right and
// bottom edges, while 46 and 16 are inside. A corner reports both of its edges combined.
TEST(Disenador, BordesDelPunteroYRedimensionConCruce) {
    const QSize t(50, 20);
    EXPECT_EQ(BordeEnPunto({10, 10}, t), 0);
    EXPECT_EQ(BordeEnPunto({1, 1}, t), kBordeArriba | kBordeIzquierdo);
    EXPECT_EQ(BordeEnPunto({47, 17}, t), kBordeDerecho | kBordeAbajo);
    EXPECT_EQ(BordeEnPunto({46, 16}, t), 0);
    // The top edge dragged 30 pixels down passes the bottom: the old bottom
    // becomes the top and the handle now moves the bottom.
    const TRedimension r = Redimensionar(QRect(10, 100, 40, 20), kBordeArriba, 0, 30);
    // The rectangle spans y 100 to 120. Its top moves to 130, past the bottom, so the result runs
    // from 120 to 130, 10 high.
    EXPECT_EQ(r.rect, QRect(10, 120, 40, 10));
    EXPECT_EQ(r.borde, kBordeAbajo);
    // The same crossing sideways: the right edge goes from 50 to 0, past the left edge at 10,
    // leaving x 0 to 10 with the left edge in hand.
    const TRedimension l = Redimensionar(QRect(10, 100, 40, 20), kBordeDerecho, -50, 0);
    EXPECT_EQ(l.rect, QRect(0, 100, 10, 20));
    EXPECT_EQ(l.borde, kBordeIzquierdo);
}

// A band selects what it touches, whichever corner it is drawn from, and passes over frozen
// objects: f lies inside the band and is left out.
TEST(Disenador, BandaEnAmbosSentidosYCongelados) {
    TPaginaFormato p;
    TObjetoEditor& a = Nuevo(p, ClaseObjeto::Texto, QRect(10, 10, 20, 10));
    TObjetoEditor& b = Nuevo(p, ClaseObjeto::Texto, QRect(50, 50, 20, 10));
    TObjetoEditor& c = Nuevo(p, ClaseObjeto::Texto, QRect(200, 200, 20, 10));
    TObjetoEditor& f = Nuevo(p, ClaseObjeto::Texto, QRect(40, 40, 5, 5));
    f.SetCongelado(true);
    TSeleccion s1, s2;
    s1.Banda(p, QPoint(30, 20), QPoint(70, 60));  // touches a's right edge
    s2.Banda(p, QPoint(70, 60), QPoint(30, 20));  // drawn from bottom-right
    EXPECT_EQ(s1.Objetos(), (std::vector<TObjetoEditor*>{&a, &b}));
    EXPECT_EQ(s2.Objetos(), s1.Objetos());
    // A band that touches no object clears the selection, as a click on empty paper would.
    s1.Banda(p, QPoint(5, 5), QPoint(5, 5));
    EXPECT_TRUE(s1.Vacia());
    // Selecting everything skips the frozen f too.
    s1.MarcarTodo(p);
    EXPECT_EQ(s1.Objetos(), (std::vector<TObjetoEditor*>{&a, &b, &c}));
    // Clicks: a frozen object empties the selection, Ctrl toggles.
    s1.ClicIzquierdo(&f, false);
    EXPECT_FALSE(s1.Contiene(&a));
    s1.ClicIzquierdo(&f, false);
    EXPECT_TRUE(s1.Vacia());
    s1.ClicIzquierdo(&a, false);
    s1.ClicIzquierdo(&b, true);
    // Ctrl on a frozen object neither adds it nor clears what is already selected.
    s1.ClicIzquierdo(&f, true);
    EXPECT_EQ(s1.Objetos(), (std::vector<TObjetoEditor*>{&a, &b}));
    // The right button is the way to reach a frozen object: f joins a and b, which stay selected.
    s1.ClicDerecho(&f);
    EXPECT_TRUE(s1.Contiene(&f));
    // Ctrl on a selected object takes it out, leaving b and f.
    s1.ClicIzquierdo(&a, true);
    EXPECT_EQ(s1.Objetos(), (std::vector<TObjetoEditor*>{&b, &f}));
}

// The selection moves as one block or not at all: if any part would leave the page, no object
// moves. An object's edge moves on its own through MoverBorde.
TEST(Disenador, MoverConTecladoYBordes) {
    TPaginaFormato p;
    p.SetSize(300, 200);
    TObjetoEditor& a = Nuevo(p, ClaseObjeto::Texto, QRect(0, 10, 20, 10));
    TObjetoEditor& b = Nuevo(p, ClaseObjeto::Texto, QRect(100, 50, 20, 10));
    TSeleccion s;
    s.Agregar(&a);
    s.Agregar(&b);
    // Ctrl+Left does nothing while the box touches the left edge.
    EXPECT_FALSE(s.Mover(p, &b, -1, 0));
    EXPECT_EQ(b.Left(), 100);
    EXPECT_TRUE(s.Mover(p, &b, 1, 1));
    EXPECT_EQ(a.BoundsRect(), QRect(1, 11, 20, 10));
    EXPECT_EQ(b.BoundsRect(), QRect(101, 51, 20, 10));
    b.SetCongelado(true);
    // The move is asked for through b, which is frozen, so it is refused.
    EXPECT_FALSE(s.Mover(p, &b, 1, 0));
    // SetLeft works on a frozen object; the flag only stops the designer's own moves. With a width
    // of 20, b now ends at 300, the page width, and that blocks the next move although it is asked
    // for through a.
    b.SetLeft(280);
    b.SetCongelado(false);
    EXPECT_FALSE(s.Mover(p, &a, 1, 0));  // right edge at the page width
    // With false the right or bottom edge moves, so the width grows from 20 to 21. With true the
    // left or top edge moves: the top goes from 11 to 10 and the height from 10 to 11.
    MoverBorde(a, false, 1, 0);
    MoverBorde(a, true, 0, -1);
    EXPECT_EQ(a.BoundsRect(), QRect(1, 10, 21, 11));
}

// Alignment takes the first selected object as its reference. The right edge of a is 10 + 40 = 50
// and its bottom is 10 + 10 = 20, and the others move there keeping their size.
TEST(Disenador, BorrarGuardaCongeladosYAlinear) {
    TPaginaFormato p;
    TObjetoEditor& a = Nuevo(p, ClaseObjeto::Texto, QRect(10, 10, 40, 10));
    TObjetoEditor& b = Nuevo(p, ClaseObjeto::Texto, QRect(50, 30, 20, 10));
    TObjetoEditor& c = Nuevo(p, ClaseObjeto::Campo, QRect(5, 60, 10, 12));
    TSeleccion s;
    s.Agregar(&a);
    s.Agregar(&b);
    s.Agregar(&c);
    s.Alinear(TSeleccion::Borde::Derecho);
    EXPECT_EQ(b.Left() + b.Width(), 50);
    EXPECT_EQ(c.Left() + c.Width(), 50);
    s.Alinear(TSeleccion::Borde::Inferior);
    EXPECT_EQ(c.Top() + c.Height(), 20);
    EXPECT_EQ(PreguntaBorrar(1), QStringLiteral("¿Está seguro de borrar este elemento?"));
    EXPECT_EQ(PreguntaBorrar(3), QStringLiteral("¿Está seguro de borrar estos elementos?"));
    b.SetCongelado(true);
    // Deleting spares the frozen b and returns the number actually removed. The references a and c
    // are dead from here on, and the selection is emptied so that it keeps no pointer to them.
    EXPECT_EQ(s.Borrar(p), 2);
    EXPECT_TRUE(s.Vacia());
    ASSERT_EQ(p.ControlCount(), 1);
    EXPECT_EQ(p.Controls(0), &b);
}

// Reduces the rows to their names, so that order and sections can be compared as a plain list.
QStringList Nombres(const TFilasPropiedades& f) {
    QStringList n;
    for (const FilaPropiedad& r : f.Filas())
        n << r.nombre;
    return n;
}

TEST(InspectorDisenador, FilasOrdenadasPorBytesYSecciones) {
    TPaginaFormato p;
    // The cast relies on ClaseObjeto::Detalle creating a TObjetoGrid; the same pairing holds for
    // Texto with TObjetoEdit and Campo with TObjetoCampo.
    auto& g = static_cast<TObjetoGrid&>(Nuevo(p, ClaseObjeto::Detalle, QRect(10, 10, 200, 80)));
    TFilasPropiedades f = FilasObjeto(g, {});
    // A space and a plus sign sort before letters in byte order, which puts the freeze row first
    // and the sections ahead of "Alto".
    EXPECT_EQ(Nombres(f).mid(0, 5),
              (QStringList{QStringLiteral(" Congelar"), QStringLiteral("+Títulos"), QStringLiteral("Alto"),
                           QStringLiteral("Alto renglón"), QStringLiteral("Ancho")}));
    // Opening a section turns its "+" into "-" and inserts its rows, indented by five spaces,
    // right below it. Toggling again must restore the original list exactly.
    EXPECT_TRUE(AlternarSeccion(f, 1, ModoInspector::Objeto, &g, nullptr));
    EXPECT_EQ(f[1].nombre, QStringLiteral("-Títulos"));
    EXPECT_EQ(f[2].nombre, QStringLiteral("     Alto título"));
    EXPECT_TRUE(AlternarSeccion(f, 1, ModoInspector::Objeto, &g, nullptr));
    EXPECT_EQ(Nombres(f), Nombres(FilasObjeto(g, {})));
    // Without titles there is nothing to set in the section, so it refuses to open.
    g.SetTitulos(false);
    EXPECT_FALSE(AlternarSeccion(f, 1, ModoInspector::Objeto, &g, nullptr));

    const TFilasPropiedades formato = FilasFormato(p);
    EXPECT_EQ(Nombres(formato),
              (QStringList{QStringLiteral("Alto"), QStringLiteral("Ancho"), QStringLiteral("Nombre")}));
    TFilasPropiedades col = FilasColumna(g.Rejilla().Columns()[0], {});
    const int t = col.IndiceDe(QStringLiteral("+Título"));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(AlternarSeccion(col, t, ModoInspector::Columna, &g, &g.Rejilla().Columns()[0]));
    // The column's title section opens in the same way; its colour is the third row under the
    // header.
    EXPECT_EQ(col[t + 3].nombre, QStringLiteral("     Color"));
}

TEST(InspectorDisenador, EdicionYAplicacion) {
    TPaginaFormato p;
    auto& a = static_cast<TObjetoEdit&>(Nuevo(p, ClaseObjeto::Texto, QRect(10, 10, 40, 10)));
    auto& b = static_cast<TObjetoEdit&>(Nuevo(p, ClaseObjeto::Texto, QRect(10, 40, 40, 10)));
    auto& g = static_cast<TObjetoGrid&>(Nuevo(p, ClaseObjeto::Detalle, QRect(10, 80, 200, 80)));
    TSeleccion s;
    s.Agregar(&a);
    s.Agregar(&b);
    // The target names the mode, the page, the active object and the selection; the null grid and
    // the -1 say that no column is involved.
    const TDestinoPropiedad d{ModoInspector::Objeto, &p, &a, &s, nullptr, -1, {}};
    // Alignment applies to the whole selection, while the text below goes only to the active
    // object. Trailing blanks are cut from that text, and b keeps the one it was created with.
    EXPECT_TRUE(AplicarPropiedad(d, QStringLiteral("Alineamiento"), QStringLiteral("Centro")));
    EXPECT_EQ(a.Alignment(), Alineacion::Centro);
    EXPECT_EQ(b.Alignment(), Alineacion::Centro);
    EXPECT_TRUE(AplicarPropiedad(d, QStringLiteral("Texto"), QStringLiteral("Total  ")));
    EXPECT_EQ(a.Text(), QStringLiteral("Total"));
    EXPECT_EQ(b.Text(), QStringLiteral("Texto2"));
    // An empty number is ignored and reported with false, but one too large for an int throws.
    // Neither touches the width, which is still 40.
    EXPECT_FALSE(AplicarPropiedad(d, QStringLiteral("Ancho"), QString()));
    EXPECT_THROW(AplicarPropiedad(d, QStringLiteral("Ancho"), QStringLiteral("99999999999")), ErrorConversion);
    EXPECT_EQ(a.Width(), 40);
    // Double click on "Bordes": the next entry of the list.
    const QStringList sino = ListaDeTipo(u'B', {});
    // The list wraps from its last entry to the first, and a value that is not in the list also
    // leads to the first.
    EXPECT_EQ(SiguienteDeLista(sino, QStringLiteral("Si")), QStringLiteral("No"));
    EXPECT_EQ(SiguienteDeLista(sino, QStringLiteral("No")), QStringLiteral("Si"));
    EXPECT_EQ(SiguienteDeLista(sino, QStringLiteral("x")), QStringLiteral("Si"));
    // The typed answer is matched without regard to case and, like the alignment, reaches every
    // selected object.
    AplicarPropiedad(d, QStringLiteral("Bordes"), QStringLiteral("no"));
    EXPECT_FALSE(a.Bordes());
    AplicarPropiedad(d, QStringLiteral("Bordes"), QStringLiteral("sI"));
    EXPECT_TRUE(b.Bordes());
    // Digits only; "Alto" of a frozen object cannot be typed.
    EXPECT_FALSE(TeclaEntera(u'a'));
    EXPECT_TRUE(TeclaEntera(u'7'));
    // Character 8 is the backspace, which has to pass or a digit could not be erased.
    EXPECT_TRUE(TeclaEntera(QChar(8)));
    a.SetCongelado(true);
    EXPECT_FALSE(FilaEscribible(u'I', ModoInspector::Objeto, &a));
    // The frozen flag only counts in object mode; the layout's own numbers stay editable.
    EXPECT_TRUE(FilaEscribible(u'I', ModoInspector::Formato, &a));
    EXPECT_FALSE(FilaEscribible(u'A', ModoInspector::Objeto, &b));
    // A cancelled colour dialog leaves the first object's colour on all three.
    s.Agregar(&g);
    a.SetColor(0x00FF00);
    a.SetColorPropio(0x00FF00);
    // Object a was added first, so its colour is the one applied, to the grid as well as to the
    // texts.
    AplicarColor(s, PrimeroConColor(s)->ColorPropio());
    EXPECT_EQ(b.ColorPropio(), 0x00FF00);
    EXPECT_EQ(g.ColorPropio(), 0x00FF00);
    // Field: its text and variable from the entry.
    auto& c = static_cast<TObjetoCampo&>(Nuevo(p, ClaseObjeto::Campo, QRect(0, 0, 10, 10)));
    const TDestinoPropiedad dc{ModoInspector::Objeto, &p, &c, &s, nullptr, -1, {}};
    // The entry's text begins with the number padded to three digits, "031", and the variable 31
    // is read back from it.
    AplicarPropiedad(dc, QStringLiteral("Campo"), TextoEntradaVariable(31, QStringLiteral("Total Iva")));
    EXPECT_EQ(c.Variable(), 31);
    EXPECT_EQ(c.Text(), QStringLiteral("031  Total Iva"));
    // Layout mode.
    const TDestinoPropiedad df{ModoInspector::Formato, &p, nullptr, nullptr, nullptr, -1, {}};
    AplicarPropiedad(df, QStringLiteral("Alto"), QStringLiteral("500"));
    AplicarPropiedad(df, QStringLiteral("Nombre"), QStringLiteral("Factura "));
    EXPECT_EQ(p.Height(), 500);
    EXPECT_EQ(p.Caption(), QStringLiteral("Factura "));
}

TEST(InspectorDisenador, FormaDeImpresionYColumnas) {
    TPaginaFormato p;
    auto& g = static_cast<TObjetoGrid&>(Nuevo(p, ClaseObjeto::Detalle, QRect(10, 80, 200, 80)));
    // The loaded height is what the static form goes back to: the dynamic form shrinks the grid to
    // 43, and returning to static restores 80.
    g.SetAltoCargado(80);
    TSeleccion s;
    s.Agregar(&g);
    const TDestinoPropiedad d{ModoInspector::Objeto, &p, &g, &s, nullptr, -1, {}};
    AplicarPropiedad(d, QStringLiteral("Alto renglón"), QStringLiteral("20"));
    AplicarPropiedad(d, QStringLiteral("Forma de impresión"), kDinamica);
    EXPECT_EQ(g.Height(), 43);
    EXPECT_TRUE(g.EsDinamica());
    AplicarPropiedad(d, QStringLiteral("Forma de impresión"), kEstatica);
    EXPECT_EQ(g.Height(), 80);
    // Given a value, the section row itself switches the titles. Without them row 0 is an ordinary
    // row and takes the row height of 20.
    AplicarPropiedad(d, QStringLiteral("+Títulos"), QStringLiteral("No"));
    EXPECT_FALSE(g.Titulos());
    EXPECT_EQ(g.Rejilla().RowHeights(0), 20);

    TRejillaImpresion& r = g.Rejilla();
    r.Columns()[0].Title().SetCaption(QStringLiteral("Columna1"));
    CrearColumna(r, 1);
    r.Columns()[1].Title().SetCaption(QStringLiteral("Columna3"));
    // Inserts between the two existing columns. "Columna1" and "Columna3" are in use, so the new
    // one is named "Columna2".
    CrearColumna(r, 1);
    ASSERT_EQ(r.ColCount(), 3);
    EXPECT_EQ(r.Columns()[1].Title().Caption(), QStringLiteral("Columna2"));
    // Columns 0 and 2 are marked and 2 is the current one. The width goes to marked columns and
    // leaves column 1 alone.
    const TDestinoPropiedad dcol{ModoInspector::Columna, &p, &g, &s, &g, 2, {0, 2}};
    AplicarPropiedad(dcol, QStringLiteral("Ancho"), QStringLiteral("33"));
    AplicarPropiedad(dcol, QStringLiteral("+Título"), QStringLiteral("Precio"));
    EXPECT_EQ(r.Columns()[0].Width(), 33);
    EXPECT_NE(r.Columns()[1].Width(), 33);
    EXPECT_EQ(r.Columns()[2].Title().Caption(), QStringLiteral("Precio"));
}

// Converts pixels at 96 per inch into tenths of a millimetre: 1056 / 96 = 11 inches, times 254
// gives 2794.
TEST(Disenador, LargoDePapelDeLaPrueba) {
    EXPECT_EQ(LargoPapelPrueba(1056), 2794);
    EXPECT_EQ(LargoPapelPrueba(96), 254);
}

// ---- On a copy of the shared store ---------------------------------------------------------

class DisenadorBase : public prueba::TiendaImpresion {
protected:
    void SetUp() override {
        // The base must run first, because it prepares the database and the module that the next
        // line uses.
        TiendaImpresion::SetUp();
        dm_.SetCodigoUsuario(3);
    }
};

// A name of blanks only is refused before anything is stored. Code 0 asks for a new layout, and
// GrabarPagina returns the code it got.
TEST_F(DisenadorBase, GrabarRecargarYFallo) {
    TPaginaFormato p;
    p.SetCaption(QStringLiteral("   "));
    auto& t = static_cast<TObjetoEdit&>(Nuevo(p, ClaseObjeto::Texto, QRect(10, 10, 80, 14)));
    t.SetText(QStringLiteral("Hola"));
    EXPECT_THROW(GrabarPagina(p, 0), ErrorImpresion);
    p.SetCaption(QStringLiteral("DISEÑO"));
    const int codigo = GrabarPagina(p, 0);
    EXPECT_GT(codigo, 0);
    const QStringList filas = prueba::FilasDeFormato(db_, codigo);
    bool listado = false;
    for (const EntradaFormato& e : ListaFormatos())
        listado = listado || (e.codigo == codigo && e.nombre == QStringLiteral("DISEÑO"));
    EXPECT_TRUE(listado);
    // Reloaded and saved back: the same rows.
    TPaginaFormato q;
    CargarForma(codigo, q);
    // Saving under an existing code keeps it, and the identical rows show that loading and saving
    // lose nothing.
    EXPECT_EQ(GrabarPagina(q, codigo), codigo);
    EXPECT_EQ(prueba::FilasDeFormato(db_, codigo), filas);
    // A save the database refuses leaves the stored rows as they were.
    prueba::Ejecutar(db_, {QStringLiteral("CREATE EXCEPTION EX_PRUEBA 'rechazado'"),
                           QStringLiteral("CREATE TRIGGER TR_PRUEBA FOR FORMAS BEFORE INSERT AS BEGIN "
                                          "IF (NEW.CADENA01 = 'Texto2') THEN EXCEPTION EX_PRUEBA; END")});
    // The second text object is created as "Texto2", the value the trigger refuses. The stored
    // rows survive only if replacing them is undone together with the failed insert.
    Nuevo(q, ClaseObjeto::Texto, QRect(10, 40, 80, 14));
    EXPECT_THROW(GrabarPagina(q, codigo), fb::Error);
    EXPECT_EQ(prueba::FilasDeFormato(db_, codigo), filas);
}

TEST_F(DisenadorBase, PruebaYPlantillaEnPdf) {
    TPaginaFormato p;
    p.SetCaption(QStringLiteral("Factura"));
    auto& t = static_cast<TObjetoEdit&>(Nuevo(p, ClaseObjeto::Texto, QRect(10, 10, 200, 20)));
    t.SetText(QStringLiteral("Encabezado de prueba"));
    auto& c = static_cast<TObjetoCampo&>(Nuevo(p, ClaseObjeto::Campo, QRect(10, 40, 100, 20)));
    c.SetVariable(31);
    auto& g = static_cast<TObjetoGrid&>(Nuevo(p, ClaseObjeto::Detalle, QRect(10, 80, 300, 80)));
    g.Rejilla().Columns()[0].Title().SetCaption(QStringLiteral("Cantidad"));
    // The test print has no document behind it, so the field shows its variable number, 31,
    // instead of a value.
    ImprimirPrueba(p);
    ASSERT_EQ(impresora_->trabajos, QStringList{QStringLiteral("Prueba de impresión formato Factura")});
    ASSERT_FALSE(impresora_->asignados.empty());
    // The page was not resized here, and 2794 is the length that LargoPapelPrueba gives for 1056
    // pixels.
    EXPECT_EQ(impresora_->asignados.back().largoPapel, 2794);
    EXPECT_EQ(impresora_->asignados.back().anchoPapel, 2100);
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf[0], 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Encabezado de prueba"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("31")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Cantidad")));

    // The template prints a measuring scale with numbered marks and none of the page's objects,
    // hence the missing heading below.
    EXPECT_TRUE(ImprimirPlantilla(p));
    ASSERT_EQ(impresora_->archivosPdf.size(), 2);
    const QString plantilla = prueba::TextoPaginaPdf(impresora_->archivosPdf[1], 1);
    for (const char* marca : {"50", "100", "750", "1000"})
        EXPECT_TRUE(plantilla.contains(QString::fromLatin1(marca))) << marca;
    EXPECT_FALSE(plantilla.contains(QStringLiteral("Encabezado")));
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(DisenadorBase, PlantillaSinImpresora) {
    // The old printer has to go first. With a plain assignment the new object would be built while
    // the old one still existed, and the old one's destructor would run last.
    instalada_.reset();
    instalada_ = std::make_unique<prueba::ImpresoraInstalada>(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    TPaginaFormato p;
    // With no printer available the failure comes back as false plus one message to the user, not
    // as an exception.
    EXPECT_FALSE(ImprimirPlantilla(p));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("| Problemas con la impresion")));
}

}  // namespace
