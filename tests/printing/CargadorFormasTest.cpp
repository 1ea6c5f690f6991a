// The layout loader: pages built from stored layouts (copies of the shared
// store) and from layouts in memory, names, grids and their columns, the
// growth of dynamic grids, new objects at a point, the grids' numbers, and
// pages that do not touch each other.
#include "printing/CargadorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace impresion;
using prueba::Base;

// The text repeats the name, so a test can tell an object that was renamed on loading from one
// whose text was changed.
ObjetoFormato Texto(const char* nombre, int arriba, int izquierda = 10) {
    ObjetoFormato o{.clase = ClaseObjeto::Texto,
                    .nombre = QString::fromLatin1(nombre),
                    .arriba = arriba,
                    .izquierda = izquierda,
                    .ancho = 50,
                    .alto = 14,
                    .color = kBlanco};
    o.texto = o.nombre;
    o.fuente = {QStringLiteral("Arial"), 8, kTextoVentana, {}};
    return o;
}

// Builds a dynamic grid with titles. Width and variable depend on the column's position (40 + i
// and 400 + i), so columns that were swapped or lost show up in a comparison. With columnas at 0
// the layout has no column rows at all.
ObjetoFormato Detalle(const char* nombre, int arriba, int alto, int columnas = 1) {
    ObjetoFormato o{.clase = ClaseObjeto::Detalle,
                    .nombre = QString::fromLatin1(nombre),
                    .arriba = arriba,
                    .izquierda = 5,
                    .ancho = 290,
                    .alto = alto,
                    .color = kBlanco};
    o.formaImpresion = kDinamica;
    o.altoRenglon = 12;
    o.altoTitulo = 14;
    o.titulos = true;
    for (int i = 0; i < columnas; ++i) {
        ColumnaDetalle c;
        c.titulo = QStringLiteral("Col%1").arg(i);
        c.ancho = 40 + i;
        c.fuente = {QStringLiteral("Arial"), 7, 0, {}};
        c.fuenteTitulo = {QStringLiteral("Arial"), 8, 255, LeerEstilo(4)};
        c.variable = 400 + i;
        o.columnas.push_back(c);
    }
    return o;
}

// Finds an object by name and gives it as its concrete type. The object must exist and have that
// type: the checks record a failure but do not end the test, and the reference is taken right
// after them.
template <class T>
T& Objeto(const TPaginaFormato& p, const char* nombre) {
    TObjetoEditor* o = p.FindComponent(QString::fromLatin1(nombre));
    EXPECT_NE(o, nullptr) << nombre;
    auto* t = dynamic_cast<T*>(o);
    EXPECT_NE(t, nullptr) << nombre;
    return *t;
}

// Records what the page tells its designer.
class DisenadorDePrueba : public TDisenadorPagina {
public:
    void ObjetoCreado(TObjetoEditor& o) override { creados << o.Name(); }
    void ObjetoEliminado(TObjetoEditor& o) override { eliminados << o.Name(); }
    void CargaTerminada() override { ++cargas; }
    // Names are noted at the moment of each notice, so they show what an object was called when
    // the designer heard of it, in order.
    QStringList creados, eliminados;
    int cargas = 0;
};

// ---- Layouts in memory ---------------------------------------------------------------

TEST(CargarForma, LaPaginaTomaNombreModuloYTamano) {
    Formato f;
    f.nombre = QStringLiteral("FACTURA");
    f.modulo = 3;
    f.ancho = 300;
    f.alto = 500;
    TPaginaFormato p;
    CargarForma(f, p);
    EXPECT_EQ(p.Caption(), QStringLiteral("FACTURA"));
    EXPECT_EQ(p.Tag(), 3);
    EXPECT_EQ(p.Width(), 300);
    EXPECT_EQ(p.Height(), 500);
    EXPECT_EQ(p.ControlCount(), 0);
}

TEST(CargarForma, NombresRepetidosOVaciosTomanElSiguienteLibre) {
    Formato f;
    // The second "Texto1" becomes Texto2. The fourth finds 1 and 2 taken and 3 held by "TEXTO3",
    // so it becomes Texto4, and the unnamed one gets Texto5.
    f.objetos = {Texto("Texto1", 10), Texto("Texto1", 30), Texto("TEXTO3", 50), Texto("Texto1", 70), Texto("", 90)};
    DisenadorDePrueba d;
    TPaginaFormato p(&d);
    CargarForma(f, p);
    ASSERT_EQ(p.ControlCount(), 5);
    QStringList nombres;
    for (const auto& o : p.Objetos())
        nombres << o->Name();
    // Names compare without regard to case, as the designer's control names do.
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("Texto1"), QStringLiteral("Texto2"), QStringLiteral("TEXTO3"),
                                    QStringLiteral("Texto4"), QStringLiteral("Texto5")}));
    // The texts stay the stored ones.
    EXPECT_EQ(static_cast<TObjetoEdit*>(p.Controls(1))->Text(), QStringLiteral("Texto1"));
    // The designer hears of each object under its final name, and is told once, after the load,
    // that it has ended. The last object loaded becomes the current one.
    EXPECT_EQ(d.creados, nombres);
    EXPECT_EQ(d.cargas, 1);
    EXPECT_EQ(p.ObjetoActual(), p.Controls(4));
    EXPECT_EQ(p.Nombres(), (QStringList{QStringLiteral("Texto1"), QStringLiteral("Texto2"), QStringLiteral("TEXTO3"),
                                        QStringLiteral("Texto4"), QStringLiteral("Texto5")}));
}

TEST(CargarForma, CadaClaseTomaLosValoresDeSuFila) {
    // objetos[0] is the text and objetos[1] the grid. Expected values come from the same layout
    // where possible, and as plain numbers where a row's value turns into something else on the
    // page.
    const Formato f = prueba::FormatoDePrueba(500);
    TPaginaFormato p;
    p.SetColor(kBlanco);
    CargarForma(f, p);
    ASSERT_EQ(p.ControlCount(), 2);

    const auto& t = Objeto<TObjetoEdit>(p, "Texto1");
    EXPECT_EQ(t.BoundsRect(), QRect(40, 10, 200, 20));
    EXPECT_EQ(t.Text(), f.objetos[0].texto);
    EXPECT_EQ(t.Alignment(), Alineacion::Centro);
    EXPECT_EQ(t.Font(), f.objetos[0].fuente);
    EXPECT_TRUE(t.Bordes());
    EXPECT_EQ(t.Color(), kBlanco);
    EXPECT_EQ(t.ColorPropio(), kBlanco);

    const auto& g = Objeto<TObjetoGrid>(p, "Detalle1");
    const TRejillaImpresion& r = g.Rejilla();
    EXPECT_TRUE(g.Congelado());
    EXPECT_TRUE(g.EsDinamica());
    EXPECT_EQ(g.AltoCargado(), 300);
    EXPECT_EQ(g.NumeroDetalle(), 1);
    // The 1000 rows include the fixed title row, so 999 is the last index. Row 0 has the title's
    // own height, 22, and the others the default of 18.
    EXPECT_EQ(r.FixedRows(), 1);
    EXPECT_EQ(r.RowCount(), 1000);
    EXPECT_EQ(r.DefaultRowHeight(), 18);
    EXPECT_EQ(r.RowHeights(0), 22);
    EXPECT_EQ(r.RowHeights(1), 18);
    EXPECT_TRUE(g.LineasHorizontales());
    EXPECT_FALSE(g.LineasVerticales());
    EXPECT_FALSE(g.LineasHorizontalesTitulo());
    EXPECT_TRUE(g.LineasVerticalesTitulo());
    ASSERT_EQ(r.ColCount(), 3);
    const TImpColumn& valor = r.Columns()[2];
    EXPECT_EQ(valor.Title().Caption(), QStringLiteral("Valor"));
    EXPECT_EQ(valor.Width(), 200);
    EXPECT_EQ(valor.Alignment(), Alineacion::Derecha);
    EXPECT_EQ(valor.Title().Alignment(), Alineacion::Centro);
    EXPECT_EQ(valor.Title().Font(), f.objetos[1].columnas[2].fuenteTitulo);
    EXPECT_EQ(valor.Variable(), 402);
    // Cells show the number of their column's variable as text. For the row count below, the title
    // leaves 300 - 23 = 277 pixels, and 277 / 19 gives 14 whole rows; the partial one is not
    // counted.
    EXPECT_EQ(r.Cells(2, 999), QStringLiteral("402"));
    // 300 pixels without border: the title takes 22 + 1, then whole rows of 18 + 1.
    EXPECT_EQ(r.VisibleRowCount(), 14);

    // The page written back gives the layout it was read from.
    EXPECT_EQ(p.AFormato(500), f);
}

// A grid starts out with one column of its own, which the stored columns replace. With none stored
// it remains, tied to variable 0.
TEST(CargarForma, UnDetalleSinColumnasConservaColumna1) {
    Formato f;
    f.objetos = {Detalle("Detalle1", 40, 100, 0)};
    TPaginaFormato p;
    CargarForma(f, p);
    const TRejillaImpresion& r = Objeto<TObjetoGrid>(p, "Detalle1").Rejilla();
    ASSERT_EQ(r.ColCount(), 1);
    EXPECT_EQ(r.Columns()[0].Title().Caption(), QStringLiteral("Columna1"));
    EXPECT_EQ(r.Columns()[0].Variable(), 0);
}

// ---- Growth of dynamic grids ---------------------------------------------------------------

// Grid 1 at 100 (200 high, bottom 300), grid 2 at 500 (100 high, bottom 600).
// The second grid's row comes first: the grids are numbered by their tops.
Formato DosDetalles() {
    Formato f;
    f.ancho = 300;
    f.alto = 1000;
    // The tops are chosen around the grids' edges: "AlLado" is beside grid 1, "AlBorde" one pixel
    // above its bottom, "Entre" between the two grids, "Junto2" beside grid 2 and "Abajo" below
    // both.
    f.objetos = {Detalle("Detalle2", 500, 100), Texto("Arriba", 50),        Texto("AlLado", 150, 200),
                 Detalle("Detalle1", 100, 200), Texto("AlBorde", 299, 200), Texto("Entre", 350),
                 Texto("Junto2", 550, 200),     Texto("Abajo", 700)};
    return f;
}

TEST(CargarForma, LosDetallesDinamicosMuevenLoDeAbajo) {
    // Grid 1 always grows from 200 to 320, by 120. In the first case grid 2 keeps its 100 and adds
    // nothing; in the second it reaches 140 and adds 40. "Abajo" therefore goes from 700 to 820 or
    // 860, and the page from 1000 to 1120 or 1160. "Junto2" keeps its 550 in both.
    const struct {
        const char* caso;
        int crecido2;
        int alto, arribaDetalle2, entre, abajo, junto2;
    } casos[] = {
        {"solo el primero crece 120", 100, 1120, 620, 470, 820, 550},
        {"el segundo crece 40 mas", 140, 1160, 620, 470, 860, 550},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // After the flag come top, stored height and grown height of the upper grid, then the same
        // three values for the lower one.
        const TCrecimientoDetalles crecimiento{true, 100, 200, 320, 500, 100, c.crecido2};
        TPaginaFormato p;
        CargarForma(DosDetalles(), p, crecimiento);
        // Regression: with two dynamic grids the page grew by the first
        // grid's growth only, so what moved down by both fell off the page.
        EXPECT_EQ(p.Height(), c.alto);
        const auto& d1 = Objeto<TObjetoGrid>(p, "Detalle1");
        const auto& d2 = Objeto<TObjetoGrid>(p, "Detalle2");
        EXPECT_EQ(d1.NumeroDetalle(), 1);
        EXPECT_EQ(d2.NumeroDetalle(), 2);
        EXPECT_EQ(d1.Top(), 100);
        EXPECT_EQ(d1.Height(), 320);
        // The stored height survives the growth, so a grown grid can still tell how high its
        // layout made it.
        EXPECT_EQ(d1.AltoCargado(), 200);
        EXPECT_EQ(d2.Top(), c.arribaDetalle2);
        EXPECT_EQ(d2.Height(), c.crecido2);
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "Arriba").Top(), 50);
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "AlLado").Top(), 150);
        // One pixel above the bottom edge counts as at the edge.
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "AlBorde").Top(), 299 + 120);
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "Entre").Top(), c.entre);
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "Junto2").Top(), c.junto2);
        EXPECT_EQ(Objeto<TObjetoEdit>(p, "Abajo").Top(), c.abajo);
    }
}

TEST(CargarForma, SinCrecimientoTodoQuedaDondeEsta) {
    // The default growth is not dynamic, so loading must not move or resize anything even though
    // both grids are dynamic themselves. The names in this layout are unique, which is why objects
    // can be looked up by their stored names.
    TPaginaFormato p;
    CargarForma(DosDetalles(), p);
    EXPECT_EQ(p.Height(), 1000);
    for (const ObjetoFormato& o : DosDetalles().objetos) {
        const TObjetoEditor* x = p.FindComponent(o.nombre);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->BoundsRect(), QRect(o.izquierda, o.arriba, o.ancho, o.alto)) << o.nombre.toStdString();
    }
    EXPECT_EQ(p.AFormato(0).objetos, DosDetalles().objetos);
}

TEST(CargarForma, UnDinamicoDeUnSoloDetalle) {
    Formato f;
    f.alto = 500;
    f.objetos = {Detalle("Detalle1", 100, 50), Texto("Total", 200), Texto("Titulo", 20)};
    TPaginaFormato p;
    // The zeros say that there is no second grid. The growth is 170 - 50 = 120, which takes the
    // page from 500 to 620 and "Total" from 200 to 320; "Titulo", above the grid, stays.
    CargarForma(f, p, TCrecimientoDetalles{true, 100, 50, 170, 0, 0, 0});
    EXPECT_EQ(p.Height(), 620);
    EXPECT_EQ(Objeto<TObjetoGrid>(p, "Detalle1").Height(), 170);
    EXPECT_EQ(Objeto<TObjetoEdit>(p, "Total").Top(), 320);
    EXPECT_EQ(Objeto<TObjetoEdit>(p, "Titulo").Top(), 20);
}

TEST(CargarForma, ArribaConCrecimiento) {
    // Grid 1 ends at 300 and grows 120; grid 2 ends at 600 and grows 40. From 299 on, a top moves
    // by 120: 299 becomes 419. From 599 on it moves by both: 599 + 160 = 759. Between 500 and 598
    // an ordinary object keeps its stored top, whereas a grid moves, 500 becoming 620; the second
    // argument makes that difference.
    const TCrecimientoDetalles c{true, 100, 200, 320, 500, 100, 140};
    const struct {
        int arriba;
        bool detalle;
        int esperado;
    } casos[] = {
        {298, false, 298}, {299, false, 419}, {499, false, 619}, {500, false, 500}, {598, false, 598},
        {599, false, 759}, {298, true, 298},  {299, true, 419},  {500, true, 620},  {-20, false, -20},
    };
    for (const auto& x : casos)
        EXPECT_EQ(ArribaConCrecimiento(x.arriba, x.detalle, c), x.esperado) << x.arriba << " " << x.detalle;
    // Without growth any top comes back unchanged, including a negative one and one far below the
    // page.
    for (int arriba : {-5, 0, 300, 2000}) {
        EXPECT_EQ(ArribaConCrecimiento(arriba, false, {}), arriba);
        EXPECT_EQ(ArribaConCrecimiento(arriba, true, {}), arriba);
    }
    // A value that does not fit keeps the stored top.
    const TCrecimientoDetalles enorme{true, 0, 0, std::numeric_limits<int>::max(), 0, 0, 0};
    // The top 10 lies below the grid's edge and would move, but 10 plus the largest int does not
    // fit in an int.
    EXPECT_EQ(ArribaConCrecimiento(10, false, enorme), 10);
}

// ---- New objects -------------------------------------------------------------------------

TEST(CrearControl, NuevoEnUnPunto) {
    Formato f;
    // Leaving out Texto2 makes a gap, and a new object must take the first free number and not the
    // one after the highest.
    f.objetos = {Texto("Texto1", 10), Texto("Texto3", 30)};
    DisenadorDePrueba d;
    TPaginaFormato p(&d);
    p.SetColor(kBlanco);
    CargarForma(f, p);

    TObjetoEditor& t = CrearControl(p, ClaseObjeto::Texto, 100, 200);
    EXPECT_EQ(t.Name(), QStringLiteral("Texto2"));
    EXPECT_EQ(static_cast<TObjetoEdit&>(t).Text(), QStringLiteral("Texto2"));
    // A new object starts 3 by 3 pixels at the given point. Unlike a loaded one it is not frozen,
    // and it takes the default font.
    EXPECT_EQ(t.BoundsRect(), QRect(100, 200, 3, 3));
    EXPECT_TRUE(t.Bordes());
    EXPECT_FALSE(t.Congelado());
    EXPECT_EQ(t.Color(), kBlanco);
    EXPECT_EQ(t.ColorPropio(), kBlanco);
    EXPECT_EQ(t.Font(), FuentePredeterminada());
    EXPECT_EQ(t.Font().color, kTextoVentana);
    EXPECT_EQ(p.ObjetoActual(), &t);
    EXPECT_EQ(d.creados.back(), QStringLiteral("Texto2"));

    auto& g = static_cast<TObjetoGrid&>(CrearControl(p, ClaseObjeto::Detalle, 5, 6));
    EXPECT_EQ(g.Name(), QStringLiteral("Detalle1"));
    // A new grid is static and has number 0: numbers are given by the order of the tops in a
    // loaded layout, and this grid was not part of one.
    EXPECT_EQ(g.FormaImpresion(), kEstatica);
    EXPECT_TRUE(g.Titulos());
    EXPECT_EQ(g.NumeroDetalle(), 0);
    EXPECT_EQ(g.Rejilla().ColCount(), 1);
    EXPECT_EQ(g.Rejilla().RowCount(), 1000);
    EXPECT_EQ(g.Rejilla().Columns()[0].Title().Caption(), QStringLiteral("Columna1"));
    EXPECT_EQ(g.Color(), kBlanco);

    auto& i = static_cast<TObjetoImage&>(CrearControl(p, ClaseObjeto::Imagen, 7, 8));
    EXPECT_EQ(i.Name(), QStringLiteral("Imagen1"));
    EXPECT_TRUE(i.Stretch());
    EXPECT_EQ(CrearControl(p, ClaseObjeto::Campo, 1, 1).Name(), QStringLiteral("Campo1"));
    // Texto1, the new Texto2 and Texto3 are all taken by now, so the next is Texto4. Numbers run
    // separately for each class, which is why the first field is Campo1.
    EXPECT_EQ(CrearControl(p, ClaseObjeto::Texto, 1, 1).Name(), QStringLiteral("Texto4"));
    // A new object sits where it is put, whatever grows.
    EXPECT_EQ(CrearControl(p, ClaseObjeto::Marco, 0, 400, nullptr, {true, 0, 10, 500, 0, 0, 0}).Top(), 400);

    // Freed objects give their names back.
    p.Eliminar(&t);
    // The reference t no longer refers to an object from here on. Removing it hands the current
    // place to the last object of the page, and its number is the first free one again.
    EXPECT_EQ(d.eliminados, QStringList{QStringLiteral("Texto2")});
    EXPECT_EQ(p.ObjetoActual(), p.Controls(p.ControlCount() - 1));
    EXPECT_EQ(p.NuevoNombreControl(QStringLiteral("Texto")), QStringLiteral("Texto2"));
    p.Limpiar();
    EXPECT_EQ(p.ControlCount(), 0);
    EXPECT_EQ(p.ObjetoActual(), nullptr);
}

// ---- On a store ----------------------------------------------------------------------------

class Cargador : public ::testing::Test {
protected:
    // The order matters: the tables are linked once the copied store is open, and the data module
    // is published through the global DMImpresion last. CargarForma by code reads through that
    // pointer.
    void SetUp() override {
        ruta_ = prueba::CopiarBase(Base::Tienda, prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
        dm_.EnlazarTablas(db_, tr_);
        DMImpresion = &dm_;
    }
    // The module dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { DMImpresion = nullptr; }

    // Adds layout 700 and its object rows. Each entry of filas supplies the first twelve values in
    // the column order given here, and the user code 1 is appended. Every entry must carry 700 as
    // its second value to belong to this layout.
    void Insertar(const QStringList& filas) {
        QStringList sentencias{
            QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, ANCHO, ALTO, CODIGO_USUARIO) "
                           "VALUES (700, 'CARGA', 400, 600, 1)")};
        for (const QString& f : filas)
            sentencias << QStringLiteral(
                              "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, CLASE, CADENA01, CADENA06, VALOR01, "
                              "VALOR02, VALOR03, VALOR04, VALOR11, ESTADO02, TEXTO, CODIGO_USUARIO) VALUES (%1, 1)")
                              .arg(f);
        prueba::Ejecutar(db_, sentencias);
    }

    QString ruta_;
    fb::Database db_;
    // Declared after db_ because it is built on it; members are destroyed in reverse order, so the
    // transaction goes before its database.
    fb::Transaction tr_{db_};
    TDMImpresion dm_;
};

TEST_F(Cargador, FilasGuardadas) {
    // Class 1 is a text and 4 a grid; classes from 100 on are the columns of the grid named in the
    // row, 100 being the first. VALOR01 to VALOR04 hold top, left, width and height. The column of
    // "Ninguno" belongs to no object and is passed over without stopping the load, so four objects
    // result. An empty CADENA06 makes a grid static, and ESTADO02 switches its titles.
    Insertar({
        QStringLiteral("9001, 700, 1, 'Texto1', NULL, 10, 10, 50, 14, NULL, NULL, 'uno'"),
        QStringLiteral("9002, 700, 1, 'Texto1', NULL, 30, 10, 50, 14, NULL, NULL, 'dos'"),
        QStringLiteral("9003, 700, 4, 'Detalle1', NULL, 300, 5, 290, 100, NULL, 'S', NULL"),
        QStringLiteral("9004, 700, 100, 'Detalle1', NULL, NULL, 0, 40, NULL, 400, NULL, 'A'"),
        QStringLiteral("9005, 700, 101, 'Detalle1', NULL, NULL, 1, 50, NULL, 401, NULL, 'B'"),
        QStringLiteral("9006, 700, 102, 'Detalle1', NULL, NULL, 2, 60, NULL, 402, NULL, 'C'"),
        QStringLiteral("9007, 700, 100, 'Ninguno', NULL, NULL, 0, 40, NULL, 9, NULL, 'X'"),
        QStringLiteral("9008, 700, 4, 'Detalle2', 'Dinámica', 100, 5, 290, 50, NULL, 'N', NULL"),
    });
    TPaginaFormato p;
    CargarForma(700, p);
    EXPECT_EQ(p.Caption(), QStringLiteral("CARGA"));
    EXPECT_EQ(p.Width(), 400);
    EXPECT_EQ(p.Height(), 600);
    ASSERT_EQ(p.ControlCount(), 4);
    EXPECT_EQ(p.Controls(0)->Name(), QStringLiteral("Texto1"));
    EXPECT_EQ(p.Controls(1)->Name(), QStringLiteral("Texto2"));
    EXPECT_EQ(static_cast<TObjetoEdit*>(p.Controls(1))->Text(), QStringLiteral("dos"));

    const auto& d1 = Objeto<TObjetoGrid>(p, "Detalle1");
    EXPECT_EQ(d1.FormaImpresion(), kEstatica);
    // Detalle1 is stored first but lies at 300, below Detalle2 at 100, so it gets number 2.
    EXPECT_EQ(d1.NumeroDetalle(), 2);
    EXPECT_TRUE(d1.Titulos());
    ASSERT_EQ(d1.Rejilla().ColCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The third column, for example, must be "C", 60 wide and tied to variable 402.
        const TImpColumn& c = d1.Rejilla().Columns()[i];
        EXPECT_EQ(c.Title().Caption(), QString(QChar(u'A' + i)));
        EXPECT_EQ(c.Width(), 40 + 10 * i);
        EXPECT_EQ(c.Variable(), 400 + i);
    }
    const auto& d2 = Objeto<TObjetoGrid>(p, "Detalle2");
    EXPECT_EQ(d2.FormaImpresion(), kDinamica);
    EXPECT_EQ(d2.NumeroDetalle(), 1);
    EXPECT_FALSE(d2.Titulos());
    // The grid numbers come from the stored tops.
    EXPECT_EQ(p.NumeroDetalle(QStringLiteral(" Detalle1 ")), 2);
    EXPECT_EQ(p.NumeroDetalle(QStringLiteral("Detalle2")), 1);
    // A name that is not a grid's gives 1, so the result alone does not tell whether the grid
    // exists.
    EXPECT_EQ(p.NumeroDetalle(QStringLiteral("Texto1")), 1);
}

TEST_F(Cargador, UnaColumnaDeUnTextoDetieneLaCargaSinTocarLaPagina) {
    // Here the column's owner exists but is a text, which cannot hold columns. That is an error,
    // unlike a column whose owner is missing.
    Insertar({
        QStringLiteral("9001, 700, 1, 'Texto1', NULL, 10, 10, 50, 14, NULL, NULL, 'uno'"),
        QStringLiteral("9002, 700, 100, 'Texto1', NULL, NULL, 0, 40, NULL, 400, NULL, 'A'"),
    });
    // The page starts with an object of its own: the load must throw before it clears or renames
    // anything, so that this object and the empty caption remain.
    TPaginaFormato p;
    CrearControl(p, ClaseObjeto::Texto, 1, 2);
    EXPECT_THROW(CargarForma(700, p), ErrorImpresion);
    EXPECT_EQ(p.ControlCount(), 1);
    EXPECT_EQ(p.Caption(), QString());
    // Layout 701 does not exist. The next check takes away the data module, which has to end in
    // the same exception instead of a use of the null pointer.
    EXPECT_THROW(CargarForma(701, p), ErrorImpresion);
    DMImpresion = nullptr;
    EXPECT_THROW(CargarForma(2, p), ErrorImpresion);
}

// Every layout the store ships loads, and its page written back gives its
// rows; loading it again for printing leaves the designer's page as it was.
TEST_F(Cargador, CadaFormatoDeLaTienda) {
    const QStringList codigos = prueba::Filas(db_, QStringLiteral("SELECT CODIGO FROM FORMATOS ORDER BY CODIGO"));
    // A fixed count keeps the loop from passing on an empty or shortened store.
    ASSERT_EQ(codigos.size(), 15);
    for (const QString& c : codigos) {
        SCOPED_TRACE(c.toStdString());
        const int codigo = c.toInt();
        // Read straight from the data module, this is the reference for both pages: what the
        // loader builds must give back exactly these rows.
        Formato leido;
        ASSERT_TRUE(dm_.LeerFormato(codigo, leido));

        DisenadorDePrueba d;
        TPaginaFormato diseno(&d);
        diseno.SetColor(kBlanco);
        ASSERT_NO_THROW(CargarForma(codigo, diseno));
        EXPECT_EQ(diseno.ControlCount(), int(leido.objetos.size()));
        EXPECT_EQ(diseno.AFormato(codigo), leido);
        // Noted before the second load, to be compared after it.
        const QStringList nombres = diseno.Nombres();
        TObjetoEditor* actual = diseno.ObjetoActual();

        // The renderer's page, with growth when the layout is dynamic.
        TCrecimientoDetalles crecimiento;
        // The grids come sorted by their tops, so index 0 is the upper one, whatever the order of
        // the rows. Only a dynamic upper grid gives growth: 300 for it and 50 for a second grid,
        // so such a page with two grids becomes 350 higher.
        const auto detalles = DetallesPorArriba(leido);
        if (!detalles.empty() && detalles[0]->EsDinamica()) {
            crecimiento = {true, detalles[0]->arriba, detalles[0]->alto, detalles[0]->alto + 300, 0, 0, 0};
            if (detalles.size() > 1) {
                crecimiento.arriba2 = detalles[1]->arriba;
                crecimiento.alto2 = detalles[1]->alto;
                crecimiento.altoCrecido2 = detalles[1]->alto + 50;
            }
        }
        TPaginaFormato impresion;
        ASSERT_NO_THROW(CargarForma(codigo, impresion, crecimiento));
        EXPECT_EQ(impresion.Height(),
                  leido.alto + (crecimiento.dinamico ? crecimiento.Crecimiento1() + crecimiento.Crecimiento2() : 0));
        // If the page grew by less than its objects moved, the lowest ones would end beyond its
        // edge and be lost in print.
        for (const auto& o : impresion.Objetos())
            EXPECT_LE(o->Top() + o->Height(), impresion.Height()) << o->Name().toStdString();

        // Loading the second page must not reach the first: its names, current object and contents
        // are unchanged, and its designer has heard of no further objects.
        EXPECT_EQ(diseno.Nombres(), nombres);
        EXPECT_EQ(diseno.ObjetoActual(), actual);
        EXPECT_EQ(diseno.AFormato(codigo), leido);
        EXPECT_EQ(d.creados.size(), leido.objetos.size());
    }
}

}  // namespace
