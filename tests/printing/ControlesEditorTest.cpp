// The editor controls of the layouts (offscreen): the column grid's data and
// defaults, its cell editor with the ellipsis button and the pick list with
// its type-ahead on the suite's clock, the grid's keys and clicks, the
// object controls over a page, the lookup list, the panel's guide grid; and
// the program's printer: the paper size on a fake printer, none at all, and
// the system's printers where there are none.
#include "printing/CargadorFormas.h"
#include "printing/Impresora.h"
#include "printing/ImpresoraSistema.h"
#include "printing/UntControlesEditor.h"

#include "common/ClientDataSet.h"
#include "platform/Reloj.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QScreen>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;

// The order matters: the tests step through these three entries by position, wrap from the last to
// the first, and find "Centro" and "Derecha" by their first letters.
const QStringList kAlineaciones{QStringLiteral("Izquierda"), QStringLiteral("Centro"), QStringLiteral("Derecha")};

// ---- The column grid's data -------------------------------------------------------------

TEST(Columnas, ColCountDe5A3YA5DaColumnasNuevasPredeterminadas) {
    TRejillaImpresion r;
    ASSERT_EQ(r.ColCount(), 5);
    ASSERT_EQ(r.Columns().Count(), 5);
    // All five columns get values of their own, so that anything left over in a column that is
    // dropped and made again would show up in the checks below.
    for (int i = 0; i < 5; ++i) {
        TImpColumn& c = r.Columns()[i];
        c.SetColor(255);
        c.SetWidth(90);
        c.SetAlignment(Alineacion::Derecha);
        c.SetVariable(30 + i);
        c.Title().SetCaption(QStringLiteral("T%1").arg(i));
    }
    // Shrinking to 3 discards columns 3 and 4 for good; growing back to 5 has to build new ones
    // and must not bring the old settings back.
    r.SetColCount(3);
    EXPECT_EQ(r.Columns().Count(), 3);
    r.SetColCount(5);
    ASSERT_EQ(r.Columns().Count(), 5);
    for (int i : {3, 4}) {
        const TImpColumn& c = r.Columns()[i];
        // No assigned values means that the getters below answer from the grid or from fixed
        // defaults. The column holds no copy, so colour and font are compared with the grid's own.
        EXPECT_EQ(c.AssignedValues(), 0u);
        EXPECT_EQ(c.Color(), r.Color());
        EXPECT_EQ(c.Width(), 64);
        EXPECT_EQ(c.Alignment(), Alineacion::Izquierda);
        EXPECT_EQ(c.Font(), r.Font());
        EXPECT_EQ(c.Variable(), 0);
        EXPECT_EQ(c.Title().Caption(), QString());
        EXPECT_EQ(c.Title().Color(), kValorCaraBoton);
        EXPECT_EQ(r.Cells(i, 2), QString());
        EXPECT_EQ(c.ButtonStyle(), cbsNone);
        EXPECT_EQ(c.DropDownRows(), 7u);
    }
    // Column 2 was never dropped, so it keeps what the loop gave it: 30 + 2 = 32.
    EXPECT_EQ(r.Columns()[2].Variable(), 32);
}

TEST(Columnas, InsertarEnCeroDeUnaRejillaDeUnaColumna) {
    TRejillaImpresion r;
    r.SetColCount(1);
    TImpColumn& vieja = r.Columns()[0];
    // Data and title get fonts that differ in name, size, colour and style, so a mix-up between
    // the two after the insertion cannot pass unnoticed.
    const Fuente datos{QStringLiteral("Courier New"), 11, 255, LeerEstilo(4)};
    const Fuente titulo{QStringLiteral("Arial"), 9, 0, LeerEstilo(1)};
    vieja.SetFont(datos);
    vieja.Title().SetFont(titulo);
    vieja.Title().SetCaption(QStringLiteral("Codigo"));
    vieja.SetWidth(120);
    vieja.SetVariable(47);
    // Written after SetVariable because a variable fills the cells of its column with its number;
    // text set earlier would read "47" by now.
    r.SetCells(0, 3, QStringLiteral("celda"));

    // With a single column the new one can only take its fonts from the column it pushes to the
    // right. It copies data and title font, but neither the variable nor the cell texts.
    r.InsertColumn(0);
    ASSERT_EQ(r.ColCount(), 2);
    const TImpColumn& primera = r.Columns()[0];
    const TImpColumn& segunda = r.Columns()[1];
    EXPECT_EQ(primera.Font(), datos);
    EXPECT_EQ(primera.Title().Font(), titulo);
    EXPECT_EQ(primera.Variable(), 0);
    // Both the stored text and the text to be shown are checked, since a column's variable can
    // make them differ.
    EXPECT_EQ(r.Cells(0, 3), QString());
    EXPECT_EQ(r.TextoCelda(0, 3), QString());
    EXPECT_EQ(segunda.Variable(), 47);
    EXPECT_EQ(segunda.Font(), datos);
    EXPECT_EQ(segunda.Title().Caption(), QStringLiteral("Codigo"));
    EXPECT_EQ(segunda.Width(), 120);
    EXPECT_EQ(r.Cells(1, 3), QStringLiteral("celda"));

    // Deleting goes back; the last column is never deleted.
    EXPECT_TRUE(r.DeleteColumn(0));
    ASSERT_EQ(r.ColCount(), 1);
    EXPECT_EQ(r.Columns()[0].Variable(), 47);
    EXPECT_EQ(r.Cells(0, 3), QStringLiteral("celda"));
    // The refusal is reported by the return value; the grid stays at one column and nothing is
    // thrown.
    EXPECT_FALSE(r.DeleteColumn(0));
    EXPECT_EQ(r.ColCount(), 1);
}

TEST(Columnas, QuienMueveUnaColumnaSeLlevaTodo) {
    TRejillaImpresion r;
    r.SetColCount(3);
    r.Columns()[0].SetColor(255);  // only the first has a colour of its own
    for (int i = 0; i < 3; ++i)
        r.Columns()[i].SetVariable(10 + i);
    EXPECT_TRUE(r.DeleteColumn(0));
    // The column now first takes its neighbour's settings, not the gone one's colour.
    EXPECT_EQ(r.Columns()[0].Color(), r.Color());
    EXPECT_EQ(r.Columns()[0].Variable(), 11);
    // After the deletion the variables are 11 and 12; moving column 0 to place 1 leaves 12 and 11.
    // The cells travel with their column, so row 4 of column 1 reads "11".
    r.MoveColumn(0, 1);
    EXPECT_EQ(r.Columns()[0].Variable(), 12);
    EXPECT_EQ(r.Cells(1, 4), QStringLiteral("11"));
}

TEST(Columnas, UnaVariableSeVeEnTodasSusCeldasTambienBajoElTitulo) {
    TRejillaImpresion r;
    r.SetRowCount(20);
    r.Columns()[1].Title().SetCaption(QStringLiteral("Cantidad"));
    r.Columns()[1].SetVariable(47);
    // The loop starts at row 0, the title row: the caption "Cantidad" lives in the column's title,
    // while the cell underneath holds the variable's number like the rest.
    for (int fila = 0; fila < 20; ++fila) {
        EXPECT_EQ(r.Cells(1, fila), QStringLiteral("47")) << fila;
        EXPECT_EQ(r.TextoCelda(1, fila), QStringLiteral("47")) << fila;
    }
    // The variable wins over a cell's own text; without one the cell shows its text.
    r.SetCells(1, 3, QStringLiteral("otro"));
    EXPECT_EQ(r.TextoCelda(1, 3), QStringLiteral("47"));
    // Column 2 has no variable, so here the stored text is also the one shown.
    r.SetCells(2, 3, QStringLiteral("otro"));
    EXPECT_EQ(r.TextoCelda(2, 3), QStringLiteral("otro"));
    // Going back to 0 also empties the cells that the variable had filled; otherwise row 5 would
    // still read "47" as if it were typed text.
    r.Columns()[1].SetVariable(0);
    EXPECT_EQ(r.Cells(1, 5), QString());
}

TEST(Columnas, ValoresPredeterminadosHastaQueSeAsignan) {
    TRejillaImpresion r;
    TImpColumn& c = r.Columns()[0];
    // The grid changes after the reference to the column was taken. The column must follow at
    // once, since an unassigned value is looked up on each reading and not copied when the column
    // is made.
    r.SetColor(kBlanco);
    r.SetDefaultColWidth(80);
    EXPECT_EQ(c.Color(), kBlanco);
    EXPECT_EQ(c.Width(), 80);
    // The title's font follows the column's until it has its own.
    const Fuente f{QStringLiteral("Tahoma"), 10, 0, {}};
    c.SetFont(f);
    // Only the font's bit is set: reading colour and width above has not turned them into values
    // of the column's own.
    EXPECT_EQ(c.AssignedValues(), TImpColumnValues(cvFont));
    EXPECT_EQ(c.Title().Font(), f);
    const Fuente t{QStringLiteral("Arial"), 7, 0, {}};
    c.Title().SetFont(t);
    // The column's font changes again, but the title now has its own and no longer follows.
    c.SetFont(FuentePredeterminada());
    EXPECT_EQ(c.Title().Font(), t);
    c.SetButtonStyle(cbsPicklist);
    c.PickList() = kAlineaciones;
    c.SetReadOnly(true);

    TImpColumn& otra = r.Columns()[1];
    // A colour of its own is set first so that Assign has something to remove: it copies the
    // source's unassigned state too, not only the values that were set.
    otra.SetColor(255);
    otra.Assign(c);
    EXPECT_EQ(otra.Color(), kBlanco);  // c has no colour of its own
    EXPECT_EQ(otra.AssignedValues(), c.AssignedValues());
    EXPECT_EQ(otra.PickListItems(), kAlineaciones);
    EXPECT_EQ(otra.ButtonStyle(), cbsPicklist);
    EXPECT_TRUE(otra.ReadOnly());

    // Restoring also drops the pick list, the button style, the read-only mark and the title's
    // font, which therefore follows the grid's again.
    c.RestoreDefaults();
    EXPECT_EQ(c.AssignedValues(), 0u);
    EXPECT_FALSE(c.HasPickList());
    EXPECT_EQ(c.ButtonStyle(), cbsNone);
    EXPECT_EQ(c.Font(), r.Font());
    EXPECT_EQ(c.Title().Font(), r.Font());
    EXPECT_FALSE(c.ReadOnly());

    // Without a grid: window colour, 64 pixels, button-face titles.
    TImpColumn suelta(nullptr);
    EXPECT_EQ(suelta.Color(), kValorVentana);
    EXPECT_EQ(suelta.Width(), 64);
    EXPECT_EQ(suelta.Title().Color(), kValorCaraBoton);
}

TEST(Columnas, FilasYGeometria) {
    TRejillaImpresion r;
    r.SetColCount(2);
    r.SetRowCount(6);
    r.SetDefaultRowHeight(10);
    // Row 0 gets its own height, so the deletion further down can show that a height leaves with
    // its row.
    r.SetRowHeights(0, 20);
    r.SetColWidths(0, 30);
    r.SetColWidths(1, 40);
    for (int f = 0; f < 6; ++f)
        r.SetCells(0, f, QString::number(f));
    // The texts go from 0,1,2,3,4,5 to 0,1,empty,2,3,4,5. Deleting row 0 then puts "1" first, with
    // that row's height of 10 and not the deleted row's 20.
    r.InsertRow(2);
    EXPECT_EQ(r.RowCount(), 7);
    EXPECT_EQ(r.Cells(0, 2), QString());
    EXPECT_EQ(r.Cells(0, 3), QStringLiteral("2"));
    r.DeleteRow(0);
    EXPECT_EQ(r.Cells(0, 0), QStringLiteral("1"));
    EXPECT_EQ(r.RowHeights(0), 10);

    // Client 60 high: fixed row 10 + 1, then rows of 11 whose bottom (without
    // its line) fits: 4 of them.
    r.SetClientSize(QSize(100, 60));
    EXPECT_EQ(r.VisibleRowCount(), 4);
    // Both columns fit: 30 + 1 + 40 = 71 of the 100 pixels, with the last line not counted.
    EXPECT_EQ(r.VisibleColCount(), 2);
    // Only 5 pixels high: not even the fixed row fits, yet the count never drops below 1. Across,
    // the second column would end at 71, past the width of 50, so one column is left.
    r.SetClientSize(QSize(50, 5));
    EXPECT_EQ(r.VisibleRowCount(), 1);
    EXPECT_EQ(r.VisibleColCount(), 1);
    r.SetOptions(0);  // no lines: no line widths either
    r.SetClientSize(QSize(100, 60));
    EXPECT_EQ(r.LineaHorizontal(), 0);
    // Without lines the fixed row takes 10 and the five rows after it 50, exactly the 60
    // available.
    EXPECT_EQ(r.VisibleRowCount(), 5);
    EXPECT_EQ(r.CellRect(1, 2), QRect(30, 20, 40, 10));
    // Column 1 spans x 30 to 69 and row 2 spans y 20 to 29. At x 90 there is no column, and then
    // both coordinates come back as -1, even though the y lies on a row.
    EXPECT_EQ(r.MouseCoord(QPoint(35, 25)), QPoint(1, 2));
    EXPECT_EQ(r.MouseCoord(QPoint(90, 25)), QPoint(-1, -1));
    // The title extents count the line width whatever the options.
    EXPECT_EQ(r.ColumnaEnX(30), 0);
    // With the line counted, column 0 covers x 0 to 30 and column 1 covers 31 to 71. This differs
    // from MouseCoord, which puts x 30 in column 1 when the lines are off.
    EXPECT_EQ(r.ColumnaEnX(31), 1);
    EXPECT_EQ(r.ColumnaEnX(72), -1);
}

// ---- The grid control -----------------------------------------------------------------------

class Rejilla : public ::testing::Test {
protected:
    // Gives the tests one column of each kind: 1 with a pick list, 2 with the ellipsis button, the
    // rest plain. goEditing is needed for the cell editor and goTabs for Tab to move between
    // cells. If the window is not exposed in time, the fatal failure here makes googletest skip
    // the test's body.
    void SetUp() override {
        g_.SetOptions(g_.Options() | goEditing | goTabs);
        TImpColumn& c = g_.Columns()[1];
        c.SetButtonStyle(cbsPicklist);
        c.PickList() = kAlineaciones;
        g_.Columns()[2].SetButtonStyle(cbsEllipsis);
        g_.resize(400, 140);
        g_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g_, prueba::kEsperaMaxima));
    }

    // Puts the focus on the cell first, because ShowEditor opens the editor on the focused cell;
    // the button style of that cell's column then decides the edit style. The editor returned
    // belongs to the grid.
    TImpGridInplaceEdit& Editar(int columna, int fila) {
        EXPECT_TRUE(g_.FocusCell(columna, fila));
        g_.ShowEditor();
        EXPECT_NE(g_.InplaceEditor(), nullptr);
        return *g_.InplaceEditor();
    }

    TImpStringgrid g_;
};

TEST_F(Rejilla, LaListaBuscaMientrasSeEscribeConElRelojDeLaSuite) {
    const QDateTime t0(QDate(2024, 3, 7), QTime(10, 0));
    // The clock is fixed before the list opens, so the search timeout depends on the times set
    // here and not on how fast the machine runs.
    plataforma::RelojFijo reloj(t0);
    QStringList cerrada;
    g_.OnPickListCloseUp = [&](TImpStringgrid&, int c, int r, QStringList& lista) {
        cerrada = lista;
        EXPECT_EQ(c, 1);
        EXPECT_EQ(r, 1);
    };
    TImpGridInplaceEdit& e = Editar(1, 1);
    EXPECT_EQ(e.EditStyle(), esPickList);
    QTest::keyClick(&e, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e.ListVisible());
    TPopupListbox& lista = e.PickList();
    EXPECT_TRUE(lista.isVisible());
    EXPECT_EQ(lista.count(), 3);

    // The keys are sent to the editor, not to the list: while the list is open the editor passes
    // them on as a search, and "Der" leads to "Derecha".
    QTest::keyClicks(&e, QStringLiteral("Der"));
    EXPECT_EQ(lista.currentItem()->text(), QStringLiteral("Derecha"));
    // Within two seconds a key goes on with the same search ("DerC": nothing).
    plataforma::FijarReloj(t0.addMSecs(1500));
    QTest::keyClick(&e, 'C');
    EXPECT_EQ(lista.TextoBusqueda(), QStringLiteral("DerC"));
    // A search that finds nothing leaves the current entry where it was.
    EXPECT_EQ(lista.currentItem()->text(), QStringLiteral("Derecha"));
    // More than two seconds after the last key a new search starts.
    plataforma::FijarReloj(t0.addMSecs(1500 + 2001));
    // The last key came at 1500 ms and the clock now stands at 3501, a gap of 2001, one past the
    // limit. That last key matched nothing but still counts as the start of the wait.
    QTest::keyClick(&e, 'C');
    EXPECT_EQ(lista.TextoBusqueda(), QStringLiteral("C"));
    EXPECT_EQ(lista.currentItem()->text(), QStringLiteral("Centro"));
    // Backspace takes one character off the search text. The entry found stays current, which is
    // why Return below still takes "Centro".
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(lista.TextoBusqueda(), QString());

    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_FALSE(e.ListVisible());
    EXPECT_FALSE(lista.isVisible());
    EXPECT_EQ(e.text(), QStringLiteral("Centro"));
    EXPECT_EQ(g_.Cells(1, 1), QStringLiteral("Centro"));
    // The closing event receives the entries the list was showing, here the column's own three.
    EXPECT_EQ(cerrada, kAlineaciones);
}

TEST_F(Rejilla, CtrlConFlechasRecorreLaListaEnRedondo) {
    TImpGridInplaceEdit& e = Editar(1, 2);
    e.setText(QStringLiteral("Derecha"));
    // "Derecha" is the last entry, so one step right wraps to the first. The steps work on the
    // editor's text without opening the list.
    QTest::keyClick(&e, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("Izquierda"));
    QTest::keyClick(&e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("Derecha"));
    QTest::keyClick(&e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("Centro"));
    e.setText(QStringLiteral("Otro"));
    // A text that is not in the list has no position: going right starts at the first entry, going
    // left at the last.
    QTest::keyClick(&e, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("Izquierda"));
    e.setText(QStringLiteral("Otro"));
    QTest::keyClick(&e, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("Derecha"));
    // The steps also write to the cell, so it holds the last text without Return being pressed.
    EXPECT_EQ(g_.Cells(1, 2), QStringLiteral("Derecha"));
}

TEST_F(Rejilla, LaListaQueEntregaElEventoYLaQueSeCierraSinTomar) {
    // The event gets the column's entries already in the list and may change them before it opens:
    // three plus "Otra" makes four.
    g_.OnPicklistDropdown = [](TImpStringgrid&, int, int, QStringList& lista) { lista << QStringLiteral("Otra"); };
    TImpGridInplaceEdit& e = Editar(1, 1);
    e.setText(QStringLiteral("Centro"));
    e.DropDown();
    ASSERT_TRUE(e.ListVisible());
    EXPECT_EQ(e.PickList().count(), 4);
    // The list opens on the entry that equals the editor's text, so the Down key that follows goes
    // from "Centro" to "Derecha".
    EXPECT_EQ(e.PickList().currentItem()->text(), QStringLiteral("Centro"));
    EXPECT_GE(e.PickList().width(), e.width());
    QTest::keyClick(&e, Qt::Key_Down);
    EXPECT_EQ(e.PickList().currentItem()->text(), QStringLiteral("Derecha"));
    // Escape closes the list without taking the entry that had become current.
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_FALSE(e.ListVisible());
    EXPECT_EQ(e.text(), QStringLiteral("Centro"));
    // The column's own list is left as it was.
    EXPECT_EQ(g_.Columns()[1].PickListItems(), kAlineaciones);
    // A read-only column cannot be typed into, yet takes the list's entry.
    g_.Columns()[1].SetReadOnly(true);
    // The open editor does not watch the column; UpdateContents makes it read the read-only mark
    // again.
    e.UpdateContents();
    EXPECT_TRUE(e.isReadOnly());
    e.DropDown();
    // The text is still "Centro", so one step up reaches "Izquierda".
    QTest::keyClick(&e, Qt::Key_Up);
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(g_.Cells(1, 1), QStringLiteral("Izquierda"));
}

TEST_F(Rejilla, ElBotonDePuntosYCtrlEnter) {
    std::vector<QPoint> pulsados;
    g_.OnElippsisclicked = [&](TImpStringgrid&, int c, int r) { pulsados.emplace_back(c, r); };
    TImpGridInplaceEdit& e = Editar(2, 3);
    EXPECT_EQ(e.EditStyle(), esEllipsis);
    EXPECT_EQ(e.ButtonRect().width(), e.ButtonWidth());
    // Ctrl+Enter is the keyboard's way to the same event as the button; it comes first and gives
    // the first of the two points expected at the end.
    QTest::keyClick(&e, Qt::Key_Return, Qt::ControlModifier);
    const QPoint boton = e.ButtonRect().center();
    QTest::mousePress(&e, Qt::LeftButton, {}, boton);
    // Pressed holds only between press and release. The whole click adds one point to the list,
    // not one for each half.
    EXPECT_TRUE(e.Pressed());
    QTest::mouseRelease(&e, Qt::LeftButton, {}, boton);
    EXPECT_FALSE(e.Pressed());
    EXPECT_EQ(pulsados, (std::vector<QPoint>{QPoint(2, 3), QPoint(2, 3)}));
    // Plain columns edit without a button.
    TImpGridInplaceEdit& plano = Editar(3, 3);
    EXPECT_EQ(plano.EditStyle(), esSimple);
    EXPECT_TRUE(plano.ButtonRect().isNull());
}

TEST_F(Rejilla, TabAlFinalAgregaFilasYAvisaUnaVezCuandoNoCaben) {
    int demasiadas = 0, nuevas = 0;
    g_.OnTooMuchrows = [&](TImpStringgrid&) { ++demasiadas; };
    g_.OnNewRow = [&](TImpStringgrid&) { ++nuevas; };
    // 140 high: 5 rows of 24 + 1 fit, one more does not.
    g_.FocusCell(4, 4);
    g_.SetCells(0, 4, QStringLiteral("x"));
    // Tab on the last cell of the last row appends a row and moves to its first column. The sixth
    // row would end at 6 x 25 - 1 = 149, beyond the 140 pixels, so the warning fires together with
    // the new-row event.
    QTest::keyClick(&g_, Qt::Key_Tab);
    EXPECT_EQ(g_.RowCount(), 6);
    EXPECT_EQ(g_.Row(), 5);
    EXPECT_EQ(g_.Col(), 0);
    EXPECT_EQ(demasiadas, 1);
    EXPECT_EQ(nuevas, 1);
    // Four Tabs go from column 0 to column 4; only the fifth, from the last column, adds a row.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&g_, Qt::Key_Tab);
    QTest::keyClick(&g_, Qt::Key_Tab);
    EXPECT_EQ(g_.RowCount(), 7);
    // There are still too many rows, but the warning was already given and is not repeated for
    // each new one.
    EXPECT_EQ(demasiadas, 1);
    EXPECT_EQ(nuevas, 2);
    // Once the rows fit again it warns again.
    g_.resize(400, 300);
    QTest::keyClicks(&g_, QString(4, u'\t'));
    // The eighth row ends at 8 x 25 - 1 = 199, within the 300 pixels, and this clears the mark
    // that held the warning back.
    QTest::keyClick(&g_, Qt::Key_Tab);
    EXPECT_FALSE(g_.TooMuchRowsDisparado());
    g_.resize(400, 100);
    QTest::keyClicks(&g_, QString(4, u'\t'));
    // Nine rows do not fit in 100 pixels. With the mark cleared, the warning fires a second time.
    QTest::keyClick(&g_, Qt::Key_Tab);
    EXPECT_EQ(demasiadas, 2);
    // Without tab keys Tab adds nothing.
    g_.SetOptions(g_.Options() & ~TGridOptions(goTabs));
    g_.FocusCell(4, g_.RowCount() - 1);
    const int filas = g_.RowCount();
    int tab = Qt::Key_Tab;
    // The grid's handler is called directly, so that only its own treatment of Tab is measured and
    // not what Qt does with the key for moving the focus.
    g_.KeyDown(tab, {});
    EXPECT_EQ(g_.RowCount(), filas);
}

TEST_F(Rejilla, DobleClicEnElTituloYRuedaQueNoHaceNada) {
    int titulo = -1, dobles = 0;
    g_.OnTitleDblClick = [&](TImpStringgrid&, int c) { titulo = c; };
    g_.OnDblClick = [&](TImpStringgrid&) { ++dobles; };
    // Columns of 64 plus the line: x 70 lies in the second.
    QTest::mouseDClick(&g_, Qt::LeftButton, {}, QPoint(70, 5));
    EXPECT_EQ(titulo, 1);
    QTest::mouseDClick(&g_, Qt::LeftButton, {}, QPoint(70, 40));
    // The count is 1 after two double clicks: the one on the title went to OnTitleDblClick only,
    // and y 40 lies in the first row under the title.
    EXPECT_EQ(dobles, 1);
    g_.FocusCell(0, 3);
    // One notch downwards, which an ordinary table would answer by scrolling or moving; the
    // focused row has to stay at 3.
    QWheelEvent rueda(QPointF(10, 60), g_.mapToGlobal(QPointF(10, 60)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&g_, &rueda);
    EXPECT_EQ(g_.Row(), 3);
}

TEST_F(Rejilla, EscribirEnUnaCeldaYElEventoQueFiltraTeclas) {
    QStringList escritos;
    g_.OnSetEditText = [&](TImpStringgrid&, int, int, const QString& t) { escritos << t; };
    // The handler gets the character by reference; setting it to the null character swallows the
    // key.
    g_.OnKeyPress = [](TImpStringgrid&, QChar& c) {
        if (!c.isDigit())
            c = QChar();
    };
    g_.FocusCell(3, 1);
    g_.setFocus();
    // A key typed on the grid opens the editor; the next ones go to the editor.
    QTest::keyClick(&g_, 'a');
    // A key that was filtered out must not open the editor, which does not exist until it is first
    // needed.
    EXPECT_EQ(g_.InplaceEditor(), nullptr);
    QTest::keyClick(&g_, '1');
    ASSERT_NE(g_.InplaceEditor(), nullptr);
    EXPECT_TRUE(g_.InplaceEditor()->isVisible());
    // The same filter works inside the editor: the "a" is dropped and the "2" joins the "1" that
    // opened it.
    QTest::keyClicks(g_.InplaceEditor(), QStringLiteral("a2"));
    EXPECT_EQ(g_.Cells(3, 1), QStringLiteral("12"));
    EXPECT_EQ(escritos.back(), QStringLiteral("12"));
    // Down in the editor moves the grid to the next row and keeps the text typed in the cell just
    // left.
    QTest::keyClick(g_.InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(g_.Row(), 2);
    EXPECT_EQ(g_.Cells(3, 1), QStringLiteral("12"));
    // A cell may refuse to be entered.
    g_.OnSelectCell = [](TImpStringgrid&, int, int r, bool& puede) { puede = r != 4; };
    // A refusal makes FocusCell return false and leaves the focus on the row it was on.
    EXPECT_FALSE(g_.FocusCell(3, 4));
    EXPECT_EQ(g_.Row(), 2);
}

// ---- The object controls over a page -------------------------------------------------------------

Formato PaginaDeMuestra() {
    // The sizes and names below are counted on by the tests that load this page, which check
    // geometry, variables and visible rows against them.
    Formato f;
    f.nombre = QStringLiteral("MUESTRA");
    f.ancho = 420;
    f.alto = 300;
    ObjetoFormato marco{.clase = ClaseObjeto::Marco,
                        .nombre = QStringLiteral("Marco1"),
                        .arriba = 4,
                        .izquierda = 4,
                        .ancho = 412,
                        .alto = 292};
    ObjetoFormato t{.clase = ClaseObjeto::Texto,
                    .nombre = QStringLiteral("Texto1"),
                    .arriba = 12,
                    .izquierda = 12,
                    .ancho = 260,
                    .alto = 34,
                    .bordes = true,
                    .color = kBlanco,
                    .texto = QStringLiteral("ALMACÉN DE PRUEBA\r\nFactura de venta")};
    t.fuente = {QStringLiteral("DejaVu Sans"), 10, kTextoVentana, LeerEstilo(4)};
    t.alineacion = Alineacion::Centro;
    ObjetoFormato c{.clase = ClaseObjeto::Campo,
                    .nombre = QStringLiteral("Campo1"),
                    .arriba = 56,
                    .izquierda = 12,
                    .ancho = 260,
                    .alto = 16,
                    .color = 0xCCFFFF,
                    .texto = QStringLiteral("031  Total Iva"),
                    .variable = 31};
    c.fuente = {QStringLiteral("DejaVu Sans"), 8, 0x800000, {}};
    c.alineacion = Alineacion::Derecha;
    ObjetoFormato d{.clase = ClaseObjeto::Detalle,
                    .nombre = QStringLiteral("Detalle1"),
                    .arriba = 84,
                    .izquierda = 12,
                    .ancho = 396,
                    .alto = 120,
                    .bordes = true,
                    .color = kBlanco};
    d.altoRenglon = 16;
    d.altoTitulo = 18;
    d.titulos = true;
    d.lineasHorizontales = true;
    d.lineasVerticales = true;
    d.lineasHorizontalesTitulo = true;
    d.lineasVerticalesTitulo = true;
    // The titles are plain UTF-8 literals because they sit in a table; they go through fromUtf8 so
    // that the accents survive.
    const struct {
        const char* titulo;
        int ancho;
        int variable;
        Alineacion a;
    } columnas[] = {{"Cantidad", 70, 400, Alineacion::Derecha},
                    {"Código", 90, 416, Alineacion::Izquierda},
                    {"Descripción", 226, 401, Alineacion::Izquierda}};
    for (const auto& x : columnas) {
        ColumnaDetalle col;
        col.titulo = QString::fromUtf8(x.titulo);
        col.ancho = x.ancho;
        col.variable = x.variable;
        col.alineacion = x.a;
        col.fuente = {QStringLiteral("DejaVu Sans"), 8, 0, {}};
        col.color = kBlanco;
        col.fuenteTitulo = {QStringLiteral("DejaVu Sans"), 8, kBlanco, LeerEstilo(4)};
        col.colorTitulo = 0x804000;
        col.alineacionTitulo = Alineacion::Centro;
        d.columnas.push_back(col);
    }
    QImage imagen(60, 40, QImage::Format_RGB32);
    imagen.fill(QColor(30, 110, 180));
    // Draws a chequered pattern of squares of 10 pixels: (15, 5) gives 1 + 0, odd, and is painted
    // yellow, while (15, 12) gives 1 + 1, even, and keeps the blue.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if ((x / 10 + y / 10) % 2)
                imagen.setPixelColor(x, y, QColor(250, 200, 40));
    ObjetoFormato i{.clase = ClaseObjeto::Imagen,
                    .nombre = QStringLiteral("Imagen1"),
                    .arriba = 12,
                    .izquierda = 300,
                    .ancho = 90,
                    .alto = 60,
                    .bordes = true,
                    .imagen = ImagenABmp(imagen)};
    // The order is also the stacking order, from bottom to top. The frame goes first, since it
    // covers nearly the whole page, and the tests reach it as Controls(0).
    f.objetos = {marco, t, c, d, i};
    return f;
}

TEST(ControlesDePagina, CadaObjetoTieneSuControlYLoSigue) {
    TPanelQuorvi panel;
    TPaginaFormato pagina;
    pagina.SetColor(kBlanco);
    TEditoresPagina editores(pagina, panel);
    QStringList creados;
    // The events are set before the page is loaded, because the controls are made during the load,
    // one for each object as it arrives.
    editores.OnControlCreado = [&](TEnlaceEditor& e) { creados << e.Objeto().Name(); };
    int cargas = 0;
    editores.OnCargaTerminada = [&] { ++cargas; };
    CargarForma(PaginaDeMuestra(), pagina);
    EXPECT_EQ(creados, (QStringList{QStringLiteral("Marco1"), QStringLiteral("Texto1"), QStringLiteral("Campo1"),
                                    QStringLiteral("Detalle1"), QStringLiteral("Imagen1")}));
    EXPECT_EQ(cargas, 1);
    EXPECT_EQ(panel.size(), QSize(420, 300));
    EXPECT_EQ(panel.Color(), QColor(255, 255, 255));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, prueba::kEsperaMaxima));

    // Each control is found through its object's name and cast to the class expected for it. A
    // wrong class gives null, and the assertion below stops the test before any of them is used.
    auto* texto = qobject_cast<TEditorEdit*>(editores.Control(pagina.FindComponent(QStringLiteral("Texto1"))));
    auto* campo = qobject_cast<TEditorCampo*>(editores.Control(pagina.FindComponent(QStringLiteral("Campo1"))));
    auto* grid = qobject_cast<TEditorGrid*>(editores.Control(pagina.FindComponent(QStringLiteral("Detalle1"))));
    auto* imagen = qobject_cast<TEditorImage*>(editores.Control(pagina.FindComponent(QStringLiteral("Imagen1"))));
    ASSERT_TRUE(texto && campo && grid && imagen);
    ASSERT_NE(qobject_cast<TEditorFrame*>(editores.Control(pagina.Controls(0))), nullptr);
    EXPECT_EQ(texto->geometry(), QRect(12, 12, 260, 34));
    EXPECT_EQ(texto->toolTip(), QStringLiteral("Texto1"));
    EXPECT_EQ(texto->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(campo->Variable(), 31);
    EXPECT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->Cells(1, 5), QStringLiteral("416"));
    EXPECT_EQ(grid->frameStyle(), int(QFrame::Box | QFrame::Plain));
    // The box frame takes one pixel on each side: 396 x 120 becomes 394 x 118.
    EXPECT_EQ(grid->contentsRect().size(), QSize(394, 118));
    // The title takes 18 + 1 and the rows 16 + 1 each. The fifth ends at 19 + 85 - 1 = 103, within
    // the 118; a sixth would end at 120.
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    EXPECT_EQ(imagen->Imagen()->geometry(), QRect(1, 1, 88, 58));
    EXPECT_TRUE(imagen->Imagen()->hasScaledContents());
    // The stacking order of the page is the controls'.
    EXPECT_EQ(panel.children().indexOf(texto) < panel.children().indexOf(imagen), true);

    // The model moves the control and the control moves the model.
    pagina.FindComponent(QStringLiteral("Texto1"))->SetBounds(20, 30, 100, 20);
    EXPECT_EQ(texto->geometry(), QRect(20, 30, 100, 20));
    // The widget is moved directly, as a drag would do it, and the object has to take over the new
    // position.
    campo->move(40, 60);
    EXPECT_EQ(campo->Objeto().BoundsRect().topLeft(), QPoint(40, 60));
    // A field hidden by the renderer (a QR code in its place) hides its control.
    campo->Objeto().SetVisible(false);
    EXPECT_TRUE(campo->isHidden());

    // The designer's handlers get the control as sender.
    QWidget* remitente = nullptr;
    QPoint punto;
    TEnlaceEditor* enlace = TEnlaceEditor::De(imagen);
    ASSERT_NE(enlace, nullptr);
    EXPECT_EQ(&enlace->Objeto(), &imagen->Objeto());
    // The link can be found from the widget alone, and its event hands over that widget, so one
    // handler can serve many controls.
    enlace->OnMouseDown = [&](QWidget& w, Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) {
        remitente = &w;
        punto = p;
    };
    // A press on the picture reaches the panel, as one piece.
    QTest::mousePress(imagen->Imagen()->window()->windowHandle(), Qt::LeftButton, {},
                      imagen->mapTo(imagen->window(), QPoint(30, 20)));
    EXPECT_EQ(remitente, imagen);
    // The point is relative to the outer control. Measured from the inner picture, which starts at
    // (1, 1), it would be (29, 19).
    EXPECT_EQ(punto, QPoint(30, 20));
    QTest::mouseRelease(imagen->window()->windowHandle(), Qt::LeftButton, {},
                        imagen->mapTo(imagen->window(), QPoint(30, 20)));

    // Freeing an object frees its control; bringing one to the front raises it.
    QPointer<QWidget> vigilado(texto);
    pagina.Eliminar(pagina.FindComponent(QStringLiteral("Texto1")));
    EXPECT_TRUE(vigilado.isNull());
    pagina.BringToFront(pagina.Controls(0));
    // The frame, until now Controls(0), becomes the last control of the page, and its widget the
    // last child of the panel, which is the one Qt draws on top.
    EXPECT_EQ(panel.children().last(), editores.Control(pagina.Controls(pagina.ControlCount() - 1)));
    EXPECT_EQ(pagina.AFormato(0).objetos.back().clase, ClaseObjeto::Marco);
}

TEST(ControlesDePagina, LosControlesSeVanConSusEditoresYLosObjetosQuedan) {
    TPanelQuorvi panel;
    TPaginaFormato pagina;
    // Declared outside the block so that it can still be asked about the control once the editors
    // are gone. Panel and page are also outside, because both must outlive the editors.
    QPointer<QWidget> control;
    {
        TEditoresPagina editores(pagina, panel);
        CrearControl(pagina, ClaseObjeto::Texto, 10, 10);
        control = editores.Control(pagina.Controls(0));
        ASSERT_FALSE(control.isNull());
        EXPECT_EQ(pagina.Disenador(), &editores);
    }
    // The panel is still alive, so it was the editors' destruction that removed the control; the
    // page loses its designer but keeps its object.
    EXPECT_TRUE(control.isNull());
    EXPECT_EQ(pagina.Disenador(), nullptr);
    ASSERT_EQ(pagina.ControlCount(), 1);
    // A designer that comes later shows what the page holds.
    TEditoresPagina otros(pagina, panel);
    ASSERT_NE(otros.Control(pagina.Controls(0)), nullptr);
    // CrearControl takes a position but no size, and an object made that way measures 3 x 3.
    EXPECT_EQ(otros.Control(pagina.Controls(0))->geometry(), QRect(10, 10, 3, 3));
}

// Shows the controls over a sample page under a real X server; the picture
// goes to QUORVI_CAPTURA when that names a file.
TEST(ControlesDePagina, Captura) {
    const QString destino = qEnvironmentVariable("QUORVI_CAPTURA");
    if (destino.isEmpty())
        GTEST_SKIP() << "sin QUORVI_CAPTURA";
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Controles del editor"));
    ventana.resize(640, 330);
    // The panel is a local with a parent. It has to be declared after the window, so that it is
    // destroyed first and takes itself off the parent's list of children; the same goes for the
    // inspector.
    TPanelQuorvi panel(&ventana);
    panel.move(10, 10);
    panel.SetGuia(true);
    TPaginaFormato pagina;
    pagina.SetColor(kBlanco);
    TEditoresPagina editores(pagina, panel);
    CargarForma(PaginaDeMuestra(), pagina);
    TObjetoEditor& nuevo = CrearControl(pagina, ClaseObjeto::Texto, 300, 220);
    nuevo.SetBounds(300, 220, 100, 40);
    TImpStringgrid inspector(&ventana);
    inspector.setGeometry(440, 10, 190, 120);
    inspector.SetOptions(inspector.Options() | goEditing);
    inspector.SetColCount(2);
    inspector.SetRowCount(5);
    inspector.Rejilla().SetDefaultRowHeight(18);
    inspector.Rejilla().SetColWidths(0, 90);
    inspector.Rejilla().SetColWidths(1, 95);
    inspector.Columns()[0].Title().SetCaption(QStringLiteral("Propiedad"));
    inspector.Columns()[1].Title().SetCaption(QStringLiteral("Valor"));
    const QStringList nombres{QStringLiteral(" Congelar"), QStringLiteral("Alineamiento"), QStringLiteral("Color"),
                              QStringLiteral("Fuente")};
    const QStringList valores{QStringLiteral("No"), QStringLiteral("Centro"), QStringLiteral("Color"),
                              QStringLiteral("Fuente")};
    // Row 0 belongs to the titles, so entry i goes to row i + 1; "Alineamiento" with its value
    // "Centro" lands in row 2, the cell opened below.
    for (int i = 0; i < 4; ++i) {
        inspector.SetCells(0, i + 1, nombres[i]);
        inspector.SetCells(1, i + 1, valores[i]);
    }
    inspector.Columns()[1].SetButtonStyle(cbsPicklist);
    inspector.Columns()[1].PickList() = kAlineaciones;
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    inspector.FocusCell(1, 2);
    inspector.setFocus();
    inspector.ShowEditor();
    inspector.InplaceEditor()->DropDown();
    // Lets the event loop run for a moment so that the list is painted before the pictures are
    // taken.
    QTest::qWait(300);
    // The image format follows from the file name's suffix, so the name given needs one. This
    // picture holds only the window's own contents; the one after it takes the whole screen.
    ASSERT_TRUE(ventana.grab().save(destino));
    if (QScreen* s = ventana.screen())
        s->grabWindow(0).save(destino + QStringLiteral(".pantalla.png"));
}

// ---- Other controls ---------------------------------------------------------------------------------

TEST(TDBLookupComboEditor, OnAntesDropDownDecideSiSeAbre) {
    datos::TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), datos::ftString, 30);
    ds.CreateDataSet();
    ds.AppendRecord({2, QStringLiteral("FACTURA")});
    ds.AppendRecord({11, QStringLiteral("REMISION")});
    TDBLookupComboEditor combo;
    combo.SetListSource(&ds, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    combo.SetKeyValue(11);
    // The combo shows the name that belongs to the key, not the key itself.
    EXPECT_EQ(combo.currentText(), QStringLiteral("REMISION"));
    combo.show();
    int preguntas = 0;
    combo.OnAntesDropDown = [&](TDBLookupComboEditor&, bool& abrir) {
        ++preguntas;
        // The flag arrives as true, so a handler that leaves it alone lets the list open; only
        // setting it to false holds it back.
        EXPECT_TRUE(abrir);
        abrir = false;
    };
    combo.showPopup();
    EXPECT_EQ(preguntas, 1);
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_FALSE(combo.view()->isVisible());

    // Added after the list source was set: the next opening must show three entries, not the two
    // there were at first.
    ds.AppendRecord({12, QStringLiteral("COTIZACION")});
    combo.OnAntesDropDown = [&](TDBLookupComboEditor&, bool&) { ++preguntas; };
    combo.showPopup();
    EXPECT_EQ(preguntas, 2);
    EXPECT_TRUE(combo.ListVisible());
    EXPECT_EQ(combo.count(), 3);
    // Opening the list does not change the key that was chosen.
    EXPECT_EQ(combo.KeyValue(), QVariant(11));
    combo.hidePopup();
    EXPECT_FALSE(combo.ListVisible());
}

TEST(TPanelQuorvi, GuiaCadaTreintaPixeles) {
    TPanelQuorvi panel;
    panel.resize(100, 100);
    panel.SetColor(Qt::white);
    panel.SetGuiaColor(Qt::red);
    // Taken before the guide is switched on, to prove that the pixel at x 30 is not already in the
    // guide's colour.
    const QImage sin = panel.grab().toImage();
    EXPECT_EQ(sin.pixelColor(30, 50), QColor(Qt::white));
    panel.SetGuia(true);
    const QImage con = panel.grab().toImage();
    // A dotted line: some pixel of the column at x 30 is the guide's colour,
    // none of the column at x 45.
    int enLinea = 0, fuera = 0;
    // Rows 40 to 59 stay clear of the multiples of 30, where a horizontal line of the guide would
    // cross column 45 as well.
    for (int y = 40; y < 60; ++y) {
        enLinea += con.pixelColor(30, y) == QColor(Qt::red);
        fuera += con.pixelColor(45, y) == QColor(Qt::red);
    }
    EXPECT_GT(enLinea, 0);
    EXPECT_EQ(fuera, 0);
    int teclas = 0;
    panel.OnKeyDown = [&](TPanelQuorvi&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Left)
            ++teclas;
    };
    QTest::keyClick(&panel, Qt::Key_Left);
    EXPECT_EQ(teclas, 1);
}

// ---- The program's printer ------------------------------------------------------------------------

class Impresoras : public prueba::PruebaConMensajes {};

TEST_F(Impresoras, AsignarTamanoPapelEnLaImpresoraActual) {
    // The fake belongs to the installed printer from the next line on; the plain pointer is kept
    // only to look at what the fake recorded, and is good while that installation lasts.
    auto* falsa = new prueba::ImpresoraFalsa;
    prueba::ImpresoraInstalada instalada{std::unique_ptr<TImpresora>(falsa)};
    EXPECT_EQ(Impresora().Nombre(), QStringLiteral("Impresora de prueba"));
    EXPECT_TRUE(AsignarTamanoPapel(2794));
    ASSERT_EQ(falsa->asignados.size(), 1U);
    // Only the length was asked for, 2794; the width of 2100 is the one the printer already had.
    EXPECT_EQ(falsa->asignados[0], (TAjustesImpresora{2794, 2100, true, true, false}));
    TAjustesImpresora leidos;
    ASSERT_TRUE(Impresora().LeerAjustes(leidos));
    EXPECT_EQ(leidos.largoPapel, 2794);
    EXPECT_EQ(leidos.anchoPapel, 2100);
    // The other printer keeps its paper.
    Impresora().SeleccionarIndice(1);
    EXPECT_TRUE(AsignarTamanoPapel(1500));
    Impresora().LeerAjustes(leidos);
    EXPECT_EQ(leidos, (TAjustesImpresora{1500, 2100, true, true, false}));
    // Back on the first printer the length is still 2794: the 1500 was kept with the second one
    // only.
    Impresora().SeleccionarIndice(0);
    Impresora().LeerAjustes(leidos);
    EXPECT_EQ(leidos.largoPapel, 2794);
    // A printer that cannot print copies answers 1 whatever is asked.
    Impresora().SeleccionarIndice(1);
    Impresora().SetCopias(2);
    EXPECT_EQ(Impresora().Copias(), 1);
    // Success is silent; a message appears only when the paper cannot be set, as the next test
    // shows.
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Impresoras, SinImpresorasNoCambiaNada) {
    auto* falsa = new prueba::ImpresoraFalsa(std::vector<prueba::ImpresoraFalsa::Datos>{});
    prueba::ImpresoraInstalada instalada{std::unique_ptr<TImpresora>(falsa)};
    EXPECT_FALSE(AsignarTamanoPapel(2794));
    // The call fails before any settings reach the printer.
    EXPECT_TRUE(falsa->asignados.empty());
    ASSERT_EQ(mensajes_.size(), 1);
    // Only the end of the message is compared, because the part before the separator is not what
    // this test is about.
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral(" | No hay impresoras conectadas"))) << mensajes_[0].toStdString();
    EXPECT_THROW(Impresora().IniciarTrabajo(), ErrorImpresion);
}

TEST_F(Impresoras, UnProgramaSinImpresoraInstaladaNoTieneNinguna) {
    // Even with nothing installed Impresora() returns a usable object, one that reports no
    // printers, so callers need no null check.
    prueba::ImpresoraInstalada ninguna{nullptr};
    EXPECT_FALSE(Impresora().HayImpresoras());
    EXPECT_EQ(Impresora().Indice(), -1);
    EXPECT_FALSE(AsignarTamanoPapel(100));
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_THROW(Impresora().IniciarTrabajo(), ErrorImpresion);
    // Aborting without a job is allowed, unlike starting one, so clean-up code may call it without
    // asking first.
    EXPECT_NO_THROW(Impresora().AbortarTrabajo());
}

TEST_F(Impresoras, UnTrabajoDeTresPaginas) {
    auto* falsa = new prueba::ImpresoraFalsa;
    prueba::ImpresoraInstalada instalada{std::unique_ptr<TImpresora>(falsa)};
    Impresora().SetTitulo(QStringLiteral("Prueba de impresión formato FACTURA"));
    // Starting the job already opens the first page, so the two calls to NuevaPagina make three in
    // all.
    QPainter& lienzo = Impresora().IniciarTrabajo();
    EXPECT_TRUE(Impresora().Imprimiendo());
    EXPECT_EQ(Impresora().Lienzo(), &lienzo);
    lienzo.drawText(10, 10, QStringLiteral("uno"));
    Impresora().NuevaPagina();
    Impresora().NuevaPagina();
    Impresora().TerminarTrabajo();
    EXPECT_FALSE(Impresora().Imprimiendo());
    EXPECT_EQ(falsa->paginas.size(), 3U);
    EXPECT_EQ(falsa->trabajos, QStringList{QStringLiteral("Prueba de impresión formato FACTURA")});
    // An aborted job leaves nothing.
    Impresora().IniciarTrabajo();
    Impresora().NuevaPagina();
    // This job had two pages open, yet the count stays at the three of the finished one.
    // Afterwards there is no job, so asking for another page throws.
    Impresora().AbortarTrabajo();
    EXPECT_EQ(falsa->paginas.size(), 3U);
    EXPECT_THROW(Impresora().NuevaPagina(), ErrorImpresion);
}

// The system's printers, where the machine has none (the build machines).
TEST_F(Impresoras, LasDelSistemaSinImpresoras) {
    // The checks below hold only on a machine without printers; elsewhere the test is skipped and
    // does not fail.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "esta máquina tiene impresoras";
    prueba::ImpresoraInstalada sistema{std::make_unique<TImpresoraSistema>()};
    EXPECT_FALSE(Impresora().HayImpresoras());
    EXPECT_EQ(Impresora().Indice(), -1);
    EXPECT_EQ(Impresora().Medidas(), TMedidasImpresora{});
    EXPECT_FALSE(AsignarTamanoPapel(2794));
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_THROW(Impresora().IniciarTrabajo(), ErrorImpresion);
    // The failed start must not leave the printer marked as printing.
    EXPECT_FALSE(Impresora().Imprimiendo());
}

}  // namespace
