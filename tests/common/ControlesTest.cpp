/*
 * Drives the program's Qt controls as a user or a form would, by key presses, clicks, focus
 * changes and direct calls, and checks the text, state and stored data that result. The date
 * editor, month grid and calendar share the day numbers of the fourteen-period calendar. The bound
 * controls (value combo, time editor, mark tree, pick list) work on a client data set built inside
 * each test, so both sides of the binding can be compared. Several tests show a window first,
 * because focus, screen position and hit testing need one.
 */
#include "common/ClientDataSet.h"
#include "common/DBLista.h"
#include "common/EdicionNumerica.h"
#include "common/EnlaceEditores.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "common/cxMaDBComboBox.h"
#include "common/cxQvButton.h"
#include "platform/Reloj.h"

#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace datos;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

qint32 DiaControl(int a, int p, int d) { return CodificarFechaPeriodo(quint16(a), quint16(p), quint16(d)); }

// Sends the key straight to the inner line edit, so the control needs neither a visible window nor
// the focus.
void Tecla(TQvFecha& f, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(f.Edicion(), tecla, mods);
}

}  // namespace

// ---- TQvFecha ---------------------------------------------------------------------------

TEST(QvFecha, Textos) {
    // The active element is 1 for the day, 2 for the period, 3 for the year and 0 for no date, and
    // the matching part of the text is kept selected. A newly set date starts on the day, hence
    // "05" first.
    TQvFecha f;
    f.SetFecha(DiaControl(2024, 1, 5));
    EXPECT_EQ(f.Texto(), QStringLiteral("05/ENE/2024"));
    EXPECT_EQ(f.Edicion()->text(), QStringLiteral("05/ENE/2024"));
    EXPECT_EQ(f.Edicion()->selectedText(), QStringLiteral("05"));
    f.SetElementoActivo(3);
    EXPECT_EQ(f.Edicion()->selectedText(), QStringLiteral("2024"));
    f.SetEstilo(fqvMesAno);
    EXPECT_EQ(f.Texto(), QStringLiteral("ENE de 2024"));
    // The control is not shown here, so isVisible() would be false for the button in either style;
    // isVisibleTo() tells whether it would appear along with its parent.
    EXPECT_FALSE(f.BotonCalendario()->isVisibleTo(&f));
    f.SetElementoActivo(1);  // the day becomes the period
    EXPECT_EQ(f.ElementoActivo(), 2);
    EXPECT_EQ(f.Edicion()->selectedText(), QStringLiteral("ENE"));
    // The switch lets Delete take the date away, leaving element 0 and the "sin fecha" text.
    // Insert brings a date back.
    f.SetSwitch(true);
    Tecla(f, Qt::Key_Delete);
    EXPECT_EQ(f.ElementoActivo(), 0);
    EXPECT_EQ(f.Texto(), QStringLiteral(" sin fecha "));
    Tecla(f, Qt::Key_Insert);
    EXPECT_EQ(f.ElementoActivo(), 2);  // the day, taken as the period in this style
    f.SetEstilo(fqvDiaMesAno);
    EXPECT_TRUE(f.BotonCalendario()->isVisibleTo(&f));
    f.SetFecha(DiaControl(2024, 13, 9));
    EXPECT_EQ(f.Texto(), QStringLiteral("09/AJU/2024"));
}

TEST(QvFecha, HoyDelReloj) {
    // The clock must be fixed before the controls are built, because both take their starting date
    // from it. Only the day counts: 23:57 on 7 March still gives 7 March.
    plataforma::RelojFijo reloj(QDateTime(QDate(2024, 3, 7), QTime(23, 57)));
    TQvFecha f;
    EXPECT_EQ(f.Texto(), QStringLiteral("07/MAR/2024"));
    TMesGrid g;
    EXPECT_EQ(g.Fecha(), DiaControl(2024, 3, 7));
}

// A typed digit is appended to the current day, as 1 then 2 gives 12 and 3 then 0 gives 30. If
// that passes the end of the period, the digit alone becomes the day: in March, 5 then 1 would be
// 51, so the day is 1. When neither reading is a day, the old one stays.
TEST(QvFecha, DigitosDelDia) {
    struct Caso {
        int periodo, dia;
        const char* teclas;
        int esperado;
    } casos[] = {
        {2, 14, "35", 5},                                   // 143 and 35 are past February's end
        {3, 5, "1", 1},                                     // 51 is past March's end
        {3, 1, "2", 12},  {3, 3, "0", 30}, {4, 5, "0", 5},  // 50 is past the end and a lone 0 is no day
        {1, 2, "9", 29},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        TQvFecha f;
        f.SetFecha(DiaControl(2024, c.periodo, c.dia));
        // Digits go to the active element, so the case means nothing unless a new control starts
        // on the day.
        ASSERT_EQ(f.ElementoActivo(), 1);
        QTest::keyClicks(f.Edicion(), QString::fromLatin1(c.teclas));
        // The numbering here differs from that of ElementoActivo: GetParteFecha takes 3 for the
        // day and 2 for the period, while active element 3 is the year.
        EXPECT_EQ(f.GetParteFecha(3), c.esperado);
        EXPECT_EQ(f.GetParteFecha(2), c.periodo);
    }
}

TEST(QvFecha, TeclasYLetrasDelPeriodo) {
    TQvFecha f;
    f.SetFecha(DiaControl(2024, 3, 31));
    // Letters choose a period only while the period is the active element: here A is April, F
    // February, C period 14 and U period 13. The day is cut as needed and not restored, so 31
    // becomes 30, then 29, and stays 29 in period 14.
    f.SetElementoActivo(2);
    Tecla(f, Qt::Key_A);  // April has 30 days
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 4, 30));
    Tecla(f, Qt::Key_F);
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 2, 29));
    Tecla(f, Qt::Key_C);
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 14, 29));
    // Hiding periods 13 and 14 moves a date that lies in one of them to December of the same year,
    // keeping the day.
    f.SetMesesQuorvi(false);
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 12, 29));
    Tecla(f, Qt::Key_U);  // period 13 is not shown: the last one shown
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 12, 29));
    EXPECT_EQ(f.Edicion()->text(), QStringLiteral("29/DIC/2024"));  // typing never changes the text itself

    // Down on 1 January with twelve months shown: 31 December of the year before.
    f.SetFecha(DiaControl(2024, 1, 1));
    f.SetElementoActivo(1);
    Tecla(f, Qt::Key_Down);
    EXPECT_EQ(f.Fecha(), DiaControl(2023, 12, 31));
    Tecla(f, Qt::Key_Up);
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 1, 1));
    // One Right more than needed: the active element goes from 1 to 3 and stops there instead of
    // wrapping. The three Lefts below check the other end.
    Tecla(f, Qt::Key_Right);
    Tecla(f, Qt::Key_Right);
    Tecla(f, Qt::Key_Right);
    EXPECT_EQ(f.ElementoActivo(), 3);
    // The spin button steps the active element, now the year, so 1 January 2024 becomes 1 January
    // 2025.
    f.SpinArribaClick();
    EXPECT_EQ(f.Fecha(), DiaControl(2025, 1, 1));
    Tecla(f, Qt::Key_Left);
    Tecla(f, Qt::Key_Left);
    Tecla(f, Qt::Key_Left);
    EXPECT_EQ(f.ElementoActivo(), 1);
    Tecla(f, Qt::Key_Home);
    EXPECT_EQ(f.Fecha(), FechaMinimaQuorvi());
    // A program setting period 13 with twelve months shown gets period 12.
    f.SetFecha(DiaControl(2024, 13, 5));
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 12, 5));
}

TEST(QvFecha, Rango) {
    TQvFecha f;
    f.SetFecha(DiaControl(2024, 6, 15));
    // A range whose start is after its end is refused whole, and the minimum stays at its default.
    EXPECT_FALSE(f.EstablecerRango(DiaControl(2024, 5, 1), DiaControl(2024, 4, 30)));
    EXPECT_EQ(f.FechaMinima(), FechaMinimaQuorvi());
    EXPECT_TRUE(f.EstablecerRango(DiaControl(2024, 1, 1), DiaControl(2024, 3, 31)));
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 3, 31));  // moved to the nearer end
    f.SetFecha(DiaControl(2025, 1, 1));
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 3, 31));  // outside: ignored
    // Stepping obeys the range too: with the date already on the maximum, another day up has no
    // effect.
    f.SetElementoActivo(1);
    f.SpinArribaClick();
    EXPECT_EQ(f.Fecha(), DiaControl(2024, 3, 31));
    // The drop-down's calendar receives the same limits, so it cannot offer a day the editor would
    // refuse.
    EXPECT_EQ(f.Calendario()->Calendario()->FechaMaxima(), DiaControl(2024, 3, 31));
}

TEST(QvFecha, CalendarioDesplegable) {
    QWidget ventana;
    ventana.resize(300, 200);
    auto* f = new TQvFecha(&ventana);
    f->move(10, 10);
    f->SetFecha(DiaControl(2024, 2, 10));
    ventana.show();
    // The position checks below compare screen coordinates, which are reliable once the window is
    // really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    f->Edicion()->setFocus();
    Tecla(*f, Qt::Key_F4);
    ASSERT_TRUE(f->CalendarioAbierto());
    TCalendarioPopup* p = f->Calendario();
    EXPECT_EQ(p->Calendario()->Fecha(), DiaControl(2024, 2, 10));
    // In screen coordinates, the drop-down's top must be at or below the control's lower edge.
    EXPECT_GE(p->y(), f->mapToGlobal(QPoint(0, f->height())).y());
    // The keys go to the grid inside the drop-down. Right moves the chosen day from 10 to 11, and
    // Return accepts it, closing the drop-down and passing the date to the editor.
    QTest::keyClick(p->Calendario()->Grilla(), Qt::Key_Right);
    QTest::keyClick(p->Calendario()->Grilla(), Qt::Key_Return);
    EXPECT_FALSE(f->CalendarioAbierto());
    EXPECT_EQ(f->Fecha(), DiaControl(2024, 2, 11));
    f->AlternarCalendario();
    // Same move, but Escape drops it: the grid went on to the 12th and the editor keeps the 11th.
    // The pointer p still serves because the drop-down is reused between openings.
    QTest::keyClick(p->Calendario()->Grilla(), Qt::Key_Right);
    QTest::keyClick(p->Calendario()->Grilla(), Qt::Key_Escape);
    EXPECT_FALSE(f->CalendarioAbierto());
    EXPECT_EQ(f->Fecha(), DiaControl(2024, 2, 11));

    // No room below: it opens above the control.
    const QRect pantalla = ventana.screen()->geometry();
    // Leaves about 60 pixels between the window's top and the bottom of the screen, too few for
    // the calendar to fit below the control.
    ventana.move(0, pantalla.bottom() - 60);
    // Lets the window's move take effect before the drop-down works out its place from the
    // control's screen position.
    QApplication::processEvents();
    f->AlternarCalendario();
    ASSERT_TRUE(f->CalendarioAbierto());
    EXPECT_LE(p->geometry().bottom(), f->mapToGlobal(QPoint(0, 0)).y());
    f->AlternarCalendario();
}

// ---- TMesGrid and TCalendario ----------------------------------------------------------------

TEST(MesGrid, DistribucionYTitulos) {
    TMesGrid g;
    g.resize(210, 140);
    // Cells are given as column and row, with row 0 holding the weekday titles, so day 1 can be no
    // higher than row 1. The week start is 0 for Sunday and 1 for Monday; changing it shifts the
    // titles and the days together.
    g.IrAFecha(DiaControl(2024, 1, 10));
    EXPECT_EQ(g.TituloColumna(0), QStringLiteral("Dom"));
    EXPECT_EQ(g.CeldaDeDia(1), QPoint(1, 1));  // a Monday, weeks from Sunday
    g.SetInicioDeSemana(1);
    EXPECT_EQ(g.CeldaDeDia(1), QPoint(0, 1));
    EXPECT_EQ(g.DiaDeCelda(0, 1), 1);
    EXPECT_EQ(g.TituloColumna(0), QStringLiteral("Lun"));
    g.SetNombreDiaAbreviado(false);
    EXPECT_EQ(g.TituloColumna(2), QStringLiteral("Miércoles"));
    EXPECT_EQ(g.TituloColumna(6), QStringLiteral("Domingo"));
    // A period that starts on a Saturday, weeks from Sunday: day 1 at column 6.
    g.SetInicioDeSemana(0);
    g.IrAFecha(DiaControl(2024, 6, 3));
    EXPECT_EQ(g.CeldaDeDia(1), QPoint(6, 1));
    // DiaDeCelda is the inverse of CeldaDeDia and gives 0 for an empty cell. With day 1 at column
    // 6, Sunday the 2nd opens row 2, and four weeks later the 30th opens row 6, so this period
    // needs all six week rows.
    EXPECT_EQ(g.DiaDeCelda(0, 1), 0);
    EXPECT_EQ(g.DiaDeCelda(0, 2), 2);
    EXPECT_EQ(g.DiaDeCelda(0, 6), 30);  // June has 30 days: the rest of row 6 is empty
    EXPECT_EQ(g.DiaDeCelda(1, 6), 0);
    EXPECT_FALSE(g.EstablecerRango(DiaControl(2024, 5, 1), DiaControl(2024, 4, 1)));
}

TEST(MesGrid, CambiarMesYMarcas) {
    TMesGrid g;
    g.IrAFecha(DiaControl(2024, 12, 31));
    g.CambiarMes(1);
    EXPECT_EQ(g.Fecha(), DiaControl(2024, 13, 31));
    g.SetMesesQuorvi(false);
    // The date is put back on 31 December because the step above left it in period 13, which is no
    // longer shown.
    g.IrAFecha(DiaControl(2024, 12, 31));
    g.CambiarMes(1);  // over periods 13 and 14
    EXPECT_EQ(g.Fecha(), DiaControl(2025, 1, 31));
    g.CambiarMes(1);
    EXPECT_EQ(g.Fecha(), DiaControl(2025, 2, 28));
    // Two steps back from 28 February 2025 pass 28 January and end on 28 December: the 31 lost in
    // February does not return.
    g.CambiarMes(-1);
    g.CambiarMes(-1);
    EXPECT_EQ(g.Fecha(), DiaControl(2024, 12, 28));

    int cambios = 0;
    g.OnCambioEnMarcas = [&](TMesGrid&) { ++cambios; };
    // The marks are a string with one character per day, X or blank, padded to 31 whatever the
    // period's length. Setting the same marks again does not raise the change event.
    g.SetMarcas(QStringLiteral("X X"));
    EXPECT_EQ(g.Marcas(), QStringLiteral("X X").leftJustified(31));
    EXPECT_EQ(cambios, 1);
    g.SetMarcas(QStringLiteral("X X"));
    EXPECT_EQ(cambios, 1);
    // Works on the block of cells between two corners, here just day 2. Its mark was blank, so
    // inverting turns "X X" into "XXX".
    const QPoint c = g.CeldaDeDia(2);
    g.MarcarCeldas(c.x(), c.y(), c.x(), c.y(), TMesGrid::Marca::Invertir);
    EXPECT_TRUE(g.Marcas().startsWith(QStringLiteral("XXX ")));
    // In single selection no other day may keep a mark, so clearing day 2 leaves all 31 blank
    // although days 1 and 3 were marked before.
    g.SetTipoSeleccion(qtsSoloUno);
    g.MarcarCeldas(c.x(), c.y(), c.x(), c.y(), TMesGrid::Marca::Desmarcar);
    EXPECT_EQ(g.Marcas(), QString(31, u' '));
    // Marking a whole period needs multiple selection again.
    g.SetTipoSeleccion(qtsMultiple);
    g.MarcarPeriodo(TMesGrid::Marca::Marcar);
    EXPECT_EQ(g.Marcas(), QString(31, u'X'));
    g.IrAFecha(DiaControl(2024, 11, 2));  // another period clears the marks
    EXPECT_EQ(g.Marcas(), QString(31, u' '));
    // November has 30 days, so the 31st position stays blank even when the whole period is marked.
    g.MarcarPeriodo(TMesGrid::Marca::Marcar);
    EXPECT_EQ(g.Marcas(), QString(30, u'X') + u' ');
}

TEST(Calendario, EncabezadoYBotones) {
    TCalendario c;
    EXPECT_EQ(c.size(), QSize(321, 225));
    c.IrAFecha(DiaControl(2024, 3, 10));
    EXPECT_EQ(c.EtiquetaMes()->text(), QStringLiteral("MARZO"));
    EXPECT_EQ(c.EtiquetaAno()->text(), QStringLiteral("2024"));
    EXPECT_EQ(c.BotonAnterior()->toolTip(), QStringLiteral("Mes anterior"));
    // The range covers March to May 2024. A month button is disabled when its step would leave the
    // range: the previous one in March, and the next one after two clicks reach May.
    ASSERT_TRUE(c.EstablecerRango(DiaControl(2024, 3, 1), DiaControl(2024, 5, 31)));
    EXPECT_FALSE(c.BotonAnterior()->isEnabled());
    EXPECT_TRUE(c.BotonSiguiente()->isEnabled());
    c.BotonSiguiente()->click();
    c.BotonSiguiente()->click();
    EXPECT_EQ(c.GetParteFecha(2), 5);
    EXPECT_FALSE(c.BotonSiguiente()->isEnabled());
    // Without group marking the button that inverts the marks is hidden.
    c.SetMarcarGrupos(false);
    EXPECT_FALSE(c.BotonInvertir()->isVisibleTo(&c));
}

TEST(Calendario, GetMarcasDaLos31DiasDelMesMostrado) {
    TCalendario c;
    c.IrAFecha(DiaControl(2024, 3, 10));
    EXPECT_EQ(c.GetMarcas(), QString(31, u' '));
    // One mark at each end: March has a 31st day, so both the first and the last position of the
    // string are real days and must come back.
    c.SetMarcas(QStringLiteral("X") + QString(29, u' ') + QStringLiteral("X"));
    const QString marcas = c.GetMarcas();
    ASSERT_EQ(marcas.size(), 31);
    EXPECT_EQ(marcas.at(0), u'X');
    EXPECT_EQ(marcas.at(30), u'X');
    EXPECT_EQ(marcas.count(u'X'), 2);
}

// ---- The image button, the list combo and the label styles ---------------------------------------

TEST(cxQvButton, ImagenesYHabilitado) {
    QPixmap activa(8, 8), inactiva(8, 8), encima(8, 8);
    activa.fill(Qt::green);
    inactiva.fill(Qt::gray);
    encima.fill(Qt::blue);
    TcxQvButton b;
    b.SetImageEnable(activa);
    b.SetImageDisable(inactiva);
    b.SetImageOver(encima);
    b.SetCursorChange(true);
    int avisos = 0;
    b.OnEnabled = [&](TcxQvButton&) { ++avisos; };
    // Copies of a QPixmap share a cache key until one is changed, so equal keys mean the button
    // shows that very image, not just one that looks alike.
    EXPECT_EQ(b.ImagenActual().cacheKey(), b.ImageEnable().cacheKey());
    // OnEnabled fires once for each change in either direction, and the image follows the state.
    b.SetEnabled(false);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(b.ImagenActual().cacheKey(), b.ImageDisable().cacheKey());
    b.SetEnabled(true);
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(b.ImagenActual().cacheKey(), b.ImageEnable().cacheKey());

    // Enter and leave are sent as events, so the test does not depend on where the real pointer
    // is.
    QEnterEvent entrar(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&b, &entrar);
    EXPECT_TRUE(b.Encima());
    EXPECT_EQ(b.ImagenActual().cacheKey(), b.ImageOver().cacheKey());
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    // A second enter without a leave must not start tracking the pointer again, so the count stays
    // at 1.
    QApplication::sendEvent(&b, &entrar);  // again without leaving
    EXPECT_EQ(b.Seguimientos(), 1);
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(&b, &salir);
    EXPECT_FALSE(b.Encima());
    EXPECT_EQ(b.ImagenActual().cacheKey(), b.ImageEnable().cacheKey());
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
}

TEST(cxMaDBComboBox, GuardaElValorYMuestraElTexto) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("SEXO"), ftString, 1);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("M")});
    TcxMaDBComboBox combo;
    // Items are the values stored in the field and ItemsLista the names for the same rows. The
    // closed combo shows the stored value, "M", unless told otherwise.
    combo.Properties().SetItems({QStringLiteral("M"), QStringLiteral("F")});
    combo.Properties().SetItemsLista({QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    combo.SetDataBinding(&ds, QStringLiteral("SEXO"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("M"));
    // Choosing "Femenino" stores F.
    emit combo.activated(1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SEXO")).AsString(), QStringLiteral("F"));
    ds.Post();
    EXPECT_EQ(combo.Valor(), QStringLiteral("F"));
    // A value missing from Items selects no row, rather than leaving the previous record's row
    // selected.
    ds.AppendRecord({QStringLiteral("X")});
    EXPECT_EQ(combo.currentIndex(), -1);

    // A shorter ItemsLista draws empty rows for the extra values.
    combo.Properties().SetItems({QStringLiteral("R"), QStringLiteral("T"), QStringLiteral("C")});
    combo.Properties().SetItemsLista({QStringLiteral("Registro civil")});
    EXPECT_EQ(combo.Properties().TextoLista(0), QStringLiteral("Registro civil"));
    EXPECT_EQ(combo.Properties().TextoLista(2), QString());
    // QImage does not clear its pixels, so a single colour over the whole image proves two things:
    // the delegate filled the row's background and drew no text on it.
    QImage lienzo(200, 20, QImage::Format_RGB32);
    QPainter pintor(&lienzo);
    QStyleOptionViewItem opcion;
    opcion.rect = lienzo.rect();
    opcion.palette = combo.palette();
    combo.itemDelegate()->paint(&pintor, opcion, combo.model()->index(2, 0));
    pintor.end();
    // The corner pixel stands for the background; one pixel of another colour ends the search.
    const QRgb fondo = lienzo.pixel(1, 1);
    bool soloFondo = true;
    for (int x = 0; x < lienzo.width() && soloFondo; ++x)
        for (int y = 0; y < lienzo.height() && soloFondo; ++y)
            soloFondo = lienzo.pixel(x, y) == fondo;
    EXPECT_TRUE(soloFondo);
}

TEST(cxMaDBComboBox, ConTextoListaMuestraElNombreDelValor) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("SEXO"), ftString, 1);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("F")});
    TcxMaDBComboBox combo;
    combo.Properties().SetItems({QStringLiteral("M"), QStringLiteral("F")});
    combo.Properties().SetItemsLista({QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    combo.SetDataBinding(&ds, QStringLiteral("SEXO"));
    // Both combos need the same size, since their pictures are compared pixel by pixel.
    combo.resize(160, 24);
    // The same picture as a plain combo whose item is the name.
    QComboBox nombre;
    nombre.addItem(QStringLiteral("Femenino"));
    nombre.resize(combo.size());
    const QImage valor = combo.grab().toImage();
    combo.SetMostrarTextoLista(true);
    EXPECT_EQ(combo.grab().toImage(), nombre.grab().toImage());
    EXPECT_NE(combo.grab().toImage(), valor);
    // The switch changes what is drawn and not what is held: the value is still the code.
    EXPECT_EQ(combo.Valor(), QStringLiteral("F"));
}

// Regression: a bound time editor ignored typed digits (a full section
// refuses an inserted one); only the arrows changed it.
TEST(EnlaceEditores, LaHoraSeTecleaComoUnaMascara) {
    // Digits overwrite the hour from its first position and then go on to the minutes, so "0830"
    // needs no separator. In the twelve-hour format p and a change the half of the day, wherever
    // the typing stands: 23:10 becomes 11:10. A digit no hour can start with, such as 9, is
    // dropped.
    const struct {
        const char* caso;
        const char* formato;
        bool vacio;   // 00:00 stands for an empty field
        QTime antes;  // the field's hour before the typing
        const char* teclas;
        QTime despues;
    } casos[] = {
        {"doce horas", "hh:mm AP", false, QTime(0, 0), "0830", QTime(8, 30)},
        {"la tarde con p", "hh:mm AP", false, QTime(0, 0), "0645p", QTime(18, 45)},
        {"la mañana con a", "hh:mm AP", false, QTime(23, 10), "a", QTime(11, 10)},
        {"un 1 sobre el 8 empieza 10", "hh:mm AP", false, QTime(8, 15), "1", QTime(10, 15)},
        {"una hora imposible no entra", "HH:mm", false, QTime(8, 15), "9", QTime(8, 15)},
        {"letras fuera de la mascara", "HH:mm", false, QTime(8, 15), "x:", QTime(8, 15)},
        {"veinticuatro horas", "HH:mm", false, QTime(8, 15), "2140", QTime(21, 40)},
        {"sobre el campo vacio", "HH:mm", true, QTime(), "0730", QTime(7, 30)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TClientDataSet ds;
        ds.AddField(QStringLiteral("HORA"), ftDateTime);
        ds.CreateDataSet();
        ds.Append();
        // Without a starting hour the field stays null, as the empty-field case needs. Otherwise
        // the time sits on 30 December 1899, day zero of Delphi's date type, which marks a time
        // with no date.
        if (c.antes.isValid())
            ds.FieldByName(QStringLiteral("HORA")).SetAsDateTime(QDateTime(QDate(1899, 12, 30), c.antes));
        QTimeEdit editor;
        editor.setDisplayFormat(QLatin1String(c.formato));
        TEnlaceEditores enlace(&ds);
        enlace.Hora(&editor, QStringLiteral("HORA"), c.vacio);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        // Typing starts at the hours, whichever section the focus chose.
        editor.setCurrentSectionIndex(0);
        QTest::keyClicks(&editor, QLatin1String(c.teclas));
        EXPECT_EQ(editor.time(), c.despues) << editor.text().toStdString();
        // Checked without a Post: the typed hour must already be in the record being edited.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("HORA")).AsDateTime().time(), c.despues);
    }
}

TEST(EstilosEtiqueta, FuenteYColores) {
    QWidget forma;
    auto* aceptar = new QLabel(QStringLiteral("Aceptar"), &forma);
    auto* cancelar = new QLabel(QStringLiteral("Cancelar"), &forma);
    auto* simple = new QLabel(QStringLiteral("Texto"), &forma);
    EstiloEtiquetaAceptar(&forma, aceptar);
    EstiloEtiquetaCancelar(&forma, cancelar);
    EstiloEtiqueta(&forma, simple);
    for (QLabel* l : {aceptar, cancelar, simple}) {
        // font() reports the family that was asked for, even if it is not installed. The QFontInfo
        // check below looks at the font really in use.
        EXPECT_EQ(l->font().family(), QStringLiteral("Roboto Light"));
        EXPECT_EQ(l->font().pointSize(), 16);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(86, 87, 87));
    }
    // The font is there: fontconfig resolves it to Roboto.
    EXPECT_TRUE(QFontInfo(aceptar->font()).family().startsWith(QStringLiteral("Roboto")))
        << QFontInfo(aceptar->font()).family().toStdString();
    // The events go straight to each label. Accept and cancel have their own hover colour and
    // accept returns to the base one on leaving; the plain style ignores the pointer.
    QEvent entrar(QEvent::Enter), salir(QEvent::Leave);
    QApplication::sendEvent(aceptar, &entrar);
    EXPECT_EQ(aceptar->palette().color(QPalette::WindowText), QColor(84, 150, 127));
    QApplication::sendEvent(aceptar, &salir);
    EXPECT_EQ(aceptar->palette().color(QPalette::WindowText), QColor(86, 87, 87));
    QApplication::sendEvent(cancelar, &entrar);
    EXPECT_EQ(cancelar->palette().color(QPalette::WindowText), QColor(229, 0, 126));
    QApplication::sendEvent(simple, &entrar);
    EXPECT_EQ(simple->palette().color(QPalette::WindowText), QColor(86, 87, 87));
}

TEST(EdicionNumerica, TeclasYMascara) {
    QWidget ventana;
    // A second field, used later to take the focus away: the number is shown bare while it is
    // edited and with its mask otherwise.
    auto* otro = new QLineEdit(&ventana);
    auto* e = new TEdicionNumerica(&ventana);
    e->move(0, 30);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    EXPECT_EQ(e->text(), QStringLiteral("0.00"));
    e->setFocus();
    // Lets the focus change be processed, so that 0.00 becomes the bare 0 before any typing.
    QApplication::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("0"));
    // The lone zero goes, a second "." and a third decimal are refused.
    QTest::keyClicks(e, QStringLiteral("1234.5.67"));
    EXPECT_EQ(e->text(), QStringLiteral("1234.56"));
    // A minus sign is accepted at the start of the text, while the letter is refused.
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, QStringLiteral("a-"));
    EXPECT_EQ(e->text(), QStringLiteral("-1234.56"));
    otro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("-1,234.56"));
    EXPECT_EQ(e->Valor(), Moneda(QStringLiteral("-1234.56")));
    // A value set by code while another field has the focus is shown with its separators at once.
    e->SetValor(Moneda(QStringLiteral("1234567890123.45")));
    EXPECT_EQ(e->text(), QStringLiteral("1,234,567,890,123.45"));
}

// ---- The check-list combo box ---------------------------------------------------------------------

namespace {

// A combo of five stores; each step ticks (+n) or clears (-n) row n.
struct CasoMarcas {
    const char* nombre;
    int permitidas;
    // A positive step must name a row that is not yet ticked, or the loop below would pass a
    // negative row to MarcarItem. Row 0 can be ticked by a step but not cleared, since it has no
    // negative.
    std::vector<int> pasos;
    QString texto;
    QStringList marcados;
    int primero, ultimo;
};

}  // namespace

// The text lists names in the order they were ticked, so 3, 1, 2 gives D;B;C, while ItemsMarcados,
// PrimerMarcado and UltimoMarcado go by row. MarcasPermitidas 0 sets no limit, 1 moves the single
// tick to the row clicked last, and -1 makes clicks do nothing. With no tick, first and last are
// -1.
TEST(QVChComboBox, MarcarItemYClics) {
    const CasoMarcas casos[] = {
        {"TresUnoDos",
         0,
         {3, 1, 2},
         QStringLiteral("D;B;C"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
         1,
         3},
        {"QuitarElDelMedio", 0, {3, 1, 2, -1}, QStringLiteral("D;C"), {QStringLiteral("2"), QStringLiteral("3")}, 2, 3},
        {"QuitarElPrimero", 0, {3, 1, -3}, QStringLiteral("B"), {QStringLiteral("1")}, 1, 1},
        {"QuitarElUnico", 0, {2, -2}, QString(), {}, -1, -1},
        {"Ninguno", 0, {}, QString(), {}, -1, -1},
        {"UnaMarcaSeMueve", 1, {0, 4, 2}, QStringLiteral("C"), {QStringLiteral("2")}, 2, 2},
        {"NegativoNoCambia", -1, {0, 4}, QString(), {}, -1, -1},
    };
    for (const auto& c : casos) {
        TQVChComboBox combo;
        combo.SetItems({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                        QStringLiteral("05")});
        combo.SetItemsLista(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
        combo.MarcasPermitidas = c.permitidas;
        int cambios = 0;
        combo.OnChange = [&](TQVChComboBox&) { ++cambios; };
        for (int p : c.pasos) {
            // Clicks tick under MarcasPermitidas; MarcarItem clears.
            if (p >= 0 && !combo.Marcado(p))
                combo.ClickFila(p);
            else
                combo.MarcarItem(-p, false);
        }
        EXPECT_EQ(combo.Text(), c.texto) << c.nombre;
        EXPECT_EQ(combo.ItemsMarcados(), c.marcados) << c.nombre;
        EXPECT_EQ(combo.PrimerMarcado(), c.primero) << c.nombre;
        EXPECT_EQ(combo.UltimoMarcado(), c.ultimo) << c.nombre;
        // A change is reported exactly when some step altered the ticks, so the case without steps
        // and the one with -1 must stay silent.
        EXPECT_EQ(cambios > 0, !c.pasos.empty() && c.permitidas >= 0) << c.nombre;
    }
}

TEST(QVChComboBox, UnaFilaEnElMismoEstadoSoloAvisaYLasMarcasSobrevivenAFilasNuevas) {
    TQVChComboBox combo;
    combo.SetItems({QStringLiteral("01"), QStringLiteral("02")});
    combo.SetItemsLista({QStringLiteral("A"), QStringLiteral("B")});
    QList<int> avisos;
    int cambios = 0;
    combo.OnClickCheck = [&](TQVChComboBox&, int i) { avisos << i; };
    combo.OnChange = [&](TQVChComboBox&) { ++cambios; };
    combo.MarcarItem(1, true);
    combo.MarcarItem(1, true);
    combo.MarcarItem(0, false);
    // OnClickCheck reports each call, even one that leaves the row as it was; OnChange reports the
    // one real change.
    EXPECT_EQ(avisos, (QList<int>{1, 1, 0}));
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(combo.Text(), u"B");
    // Ticks belong to row numbers, not to values. After the insertion row 1 holds "01" instead of
    // "02" and is still the ticked one, and the text stays as it was.
    combo.insertItem(0, QStringLiteral("00"));
    combo.addItem(QStringLiteral("03"));
    EXPECT_TRUE(combo.Marcado(1));
    EXPECT_FALSE(combo.Marcado(3));
    // Clearing the rows keeps the ticks and the text.
    combo.clear();
    EXPECT_EQ(combo.Text(), u"B");
    EXPECT_EQ(combo.ItemsMarcados(), QStringList{QStringLiteral("1")});
}

// A row with an empty value or shown text leaves the open list's rows once
// drawn; the shown texts and the ticks keep their entries.
TEST(QVChComboBox, LasFilasVaciasSalenAlDibujarseYLasMarcasQuedan) {
    TQVChComboBox combo;
    combo.SetItems({QStringLiteral("01"), QString(), QStringLiteral("03")});
    combo.SetItemsLista({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    combo.MarcarItem(2, true);
    combo.resize(200, 24);
    combo.show();
    combo.showPopup();
    // Grabbing the viewport forces the rows to be painted, which is what removes the empty one.
    // Events then run before the rows are counted.
    combo.view()->viewport()->grab();
    QApplication::processEvents();
    combo.hidePopup();
    EXPECT_EQ(combo.Items(), (QStringList{QStringLiteral("01"), QStringLiteral("03")}));
    EXPECT_EQ(combo.ItemsLista().size(), 3);
    // The tick keeps its original row number, 2, although just two rows are left, so a row number
    // and an Items position can differ from here on.
    EXPECT_TRUE(combo.Marcado(2));
    EXPECT_EQ(combo.Text(), u"C");
}

// ---- The check tree list --------------------------------------------------------------------------

namespace {

// 1 > (2 > 4, 5), (3 > 6); 7 alone at the top.
void LlenarArbol(TClientDataSet& ds, const QList<int>& marcas = {0, 0, 0, 0, 0, 0, 0}) {
    ds.AddField(QStringLiteral("CODIGO"), ftInteger);
    ds.AddField(QStringLiteral("PADRE"), ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), ftString, 20);
    ds.AddField(QStringLiteral("MARCA"), ftInteger);
    ds.CreateDataSet();
    // Parent codes by position: code 4 reads index 3 and gets parent 2. The -1 matches the
    // RootValue set in Preparar and puts the node at the top.
    const int padres[] = {-1, 1, 1, 2, 2, 3, -1};
    for (int c = 1; c <= 7; ++c)
        ds.AppendRecord({c, padres[c - 1], QStringLiteral("OPCION %1").arg(c), marcas.value(c - 1)});
}

// Marks of nodes 1 to 7 as a string of digits: 0 unticked, 1 ticked, 2 partly ticked.
QString Marcas(const TQvcxDBTreeList& a) {
    QString r;
    for (int c = 1; c <= 7; ++c)
        r += QString::number(a.Marca(a.Nodo(c)));
    return r;
}

// The same string read from the stored records, for comparison with the tree. Column 3 is MARCA,
// the fourth field added in LlenarArbol.
QString MarcasGuardadas(TClientDataSet& ds) {
    QString r;
    for (int f = 0; f < ds.RecordCount(); ++f)
        r += ds.ValorRegistro(f, 3).toString();
    return r;
}

// The field names are set before loading because the tree is built from them. Unlinked, the mark
// field is left empty and the marks live in the tree alone. Expanding at the end gives the nested
// nodes a place on screen for the clicks.
void Preparar(TQvcxDBTreeList& a, TClientDataSet& ds, bool enlazado) {
    a.KeyField = QStringLiteral("CODIGO");
    a.ParentField = QStringLiteral("PADRE");
    a.RootValue = -1;
    a.ImageIndexFieldName = enlazado ? QStringLiteral("MARCA") : QString();
    a.SetColumnas({{QStringLiteral("NOMBRE"), QStringLiteral("Nombre de la opción")}});
    a.SetDataSet(&ds);
    a.Cargar();
    a.expandAll();
}

class ArbolMarcas : public prueba::PruebaConMensajes {};

}  // namespace

// Ticking 2 ticks 4 and 5 and leaves 1 partial, as 3 is still clear: 2101100. Ticking 6 fully
// ticks 3, whose one child it is, and makes 1 partial. A partial node turns to ticked, not to
// clear, when it is inverted.
TEST_F(ArbolMarcas, InvertirSeExtiendeALaRamaYRecalculaLosAncestros) {
    // Each step turns one node over; marks of nodes 1..7 afterwards.
    const struct {
        const char* caso;
        QList<int> pasos;
        const char* marcas;
    } casos[] = {
        {"un_padre_marca_su_rama", {2}, "2101100"},
        {"desmarcar_una_hoja_grisa_hasta_arriba", {1, 4}, "2210110"},
        {"un_padre_parcial_se_marca_entero", {4, 1}, "1111110"},
        {"un_padre_marcado_se_desmarca_entero", {1, 1}, "0000000"},
        {"la_unica_hija_marca_a_su_padre", {6}, "2010010"},
        {"una_hoja_sola_arriba", {7}, "0000001"},
    };
    for (const bool enlazado : {true, false}) {
        for (const auto& c : casos) {
            TClientDataSet ds;
            LlenarArbol(ds);
            TQvcxDBTreeList a;
            Preparar(a, ds, enlazado);
            for (int n : c.pasos) {
                // InvertirMarca works on the current node, so each step selects it first.
                a.setCurrentItem(a.Nodo(n));
                a.InvertirMarca();
            }
            EXPECT_EQ(Marcas(a), QLatin1String(c.marcas)) << c.caso << " enlazado " << enlazado;
            // Linked, the data set holds the same marks as the tree, partial ones included;
            // unlinked, it keeps its zeros.
            EXPECT_EQ(MarcasGuardadas(ds), enlazado ? QLatin1String(c.marcas) : QLatin1String("0000000")) << c.caso;
            // QIcon has no equality operator, so the icons are compared as images.
            EXPECT_EQ(a.Nodo(c.pasos.constLast())->icon(0).pixmap(16, 16).toImage(),
                      TQvcxDBTreeList::ImagenMarca(a.Marca(a.Nodo(c.pasos.constLast()))).pixmap(16, 16).toImage())
                << c.caso;
        }
    }
}

TEST_F(ArbolMarcas, RecalcularSoloLosPadresDeLasHojasYUnNivel) {
    // Stored: 4 ticked, 5 not, their parent 2 unticked, the top 1 ticked.
    TClientDataSet ds;
    LlenarArbol(ds, {1, 0, 1, 1, 0, 0, 0});
    TQvcxDBTreeList a;
    Preparar(a, ds, true);
    // Loading shows the stored marks as they are, even where a parent disagrees with its children.
    EXPECT_EQ(Marcas(a), u"1011000");
    a.RecalcularMarcas();
    // 2 from its leaves, 3 from its leaf; 1 has no leaf of its own.
    EXPECT_EQ(Marcas(a), u"1201000");
    EXPECT_EQ(MarcasGuardadas(ds), u"1201000");
    // Partly ticked nodes such as 2 are not listed. Passing true keeps just the leaves, which
    // drops node 1.
    EXPECT_EQ(a.NodosMarcados(), (QList<QTreeWidgetItem*>{a.Nodo(1), a.Nodo(4)}));
    EXPECT_EQ(a.NodosMarcados(true), QList<QTreeWidgetItem*>{a.Nodo(4)});
    EXPECT_EQ(a.Valor(a.Nodo(4), QStringLiteral("NOMBRE")).toString(), u"OPCION 4");
}

TEST_F(ArbolMarcas, ClicEnLaImagenYEspacioMarcanLoDemasNo) {
    TClientDataSet ds;
    LlenarArbol(ds);
    TQvcxDBTreeList a;
    a.resize(300, 300);
    Preparar(a, ds, true);
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a, prueba::kEsperaMaxima));
    QTreeWidgetItem* dos = a.Nodo(2);
    // The rectangle of the mark image within the viewport, so the test can click on it, and beside
    // it, without assuming sizes.
    const QRect imagen = a.RectanguloMarca(dos);
    ASSERT_TRUE(imagen.isValid());
    // On the text: only the focus moves.
    const QRect fila = a.visualItemRect(dos);
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, QPoint(fila.right() - 5, fila.center().y()));
    EXPECT_EQ(a.currentItem(), dos);
    EXPECT_EQ(Marcas(a), u"0000000");
    // A double click neither expands nor collapses.
    QTest::mouseDClick(a.viewport(), Qt::LeftButton, {}, QPoint(fila.right() - 5, fila.center().y()));
    EXPECT_TRUE(dos->isExpanded());
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, imagen.center());
    EXPECT_EQ(Marcas(a), u"2101100");
    a.setCurrentItem(a.Nodo(7));
    QTest::keyClick(&a, Qt::Key_Space);
    EXPECT_EQ(Marcas(a), u"2101101");
    // A read-only screen: nothing changes.
    a.MarcasHabilitadas = false;
    // The flag must stop both ways of marking, the space key and the click on the image.
    QTest::keyClick(&a, Qt::Key_Space);
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.RectanguloMarca(a.Nodo(1)).center());
    EXPECT_EQ(Marcas(a), u"2101101");
    EXPECT_TRUE(mensajes_.isEmpty());
}

// A write refused half-way through a branch must not leave the tree showing
// marks the data set does not hold.
TEST_F(ArbolMarcas, UnaEscrituraRechazadaSeMuestraYElArbolVuelveALoGuardado) {
    TClientDataSet ds;
    LlenarArbol(ds);
    // Node 5 is in the branch of node 2, so ticking 2 runs into the refusal while the branch is
    // being written.
    ds.BeforePost = [](TDataSet& d) {
        if (d.FieldByName(QStringLiteral("CODIGO")).AsInteger() == 5)
            throw plataforma::Error(QStringLiteral("Sin permiso para la opción 5"));
    };
    TQvcxDBTreeList a;
    Preparar(a, ds, true);
    a.setCurrentItem(a.Nodo(2));
    a.setFocus();
    // The key press takes the user's path, where the error has to end as a message instead of
    // leaving the event handler.
    QTest::keyClick(&a, Qt::Key_Space);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | Sin permiso para la opción 5")});
    EXPECT_EQ(Marcas(a), MarcasGuardadas(ds));
    // The refused edit must be cancelled too; a record left in edit state would be posted by the
    // next move.
    EXPECT_EQ(ds.State(), dsBrowse);
    // The tree still follows its data set.
    ds.EmptyDataSet();
    EXPECT_EQ(a.topLevelItemCount(), 0);
}

TEST(Lista, OcultaSigueLaFilaYLaMuestraAlAbrirse) {
    // A hidden pick list takes its data set's row when it is shown, not at
    // every move: shown, the current row is the data set's and in view.
    datos::TClientDataSet ds;
    ds.AddField(QStringLiteral("NOMBRE"), datos::ftString, 20);
    ds.CreateDataSet();
    for (int i = 0; i < 200; ++i)
        ds.AppendRecord({QStringLiteral("PRODUCTO %1").arg(i, 3, 10, QLatin1Char('0'))});
    QWidget ventana;
    auto* lista = new datos::TDBLista(&ventana);
    lista->SetDataSet(&ds);
    lista->SetColumnas({datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 150)});
    ventana.resize(300, 200);
    lista->resize(300, 200);
    // Each pass starts again from the first record, so the final row is 180 and the earlier moves
    // leave no trace.
    for (int fila : {150, 20, 180}) {
        ds.First();
        ds.MoveBy(fila);
    }
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    EXPECT_EQ(lista->currentIndex().row(), 180);
    // Being current is not enough: 200 rows do not fit in 200 pixels, so the list must also have
    // scrolled to the row.
    const QRect celda = lista->visualRect(lista->currentIndex());
    EXPECT_TRUE(lista->viewport()->rect().contains(celda)) << celda.y();
    // Shown, it follows every move at once, and a move made while it is
    // hidden again is taken at the next showing.
    ds.First();
    ds.MoveBy(10);
    EXPECT_EQ(lista->currentIndex().row(), 10);
    EXPECT_TRUE(lista->viewport()->rect().contains(lista->visualRect(lista->currentIndex())));
    ventana.hide();
    // This move is relative: from row 10, 150 more gives row 160.
    ds.MoveBy(150);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    EXPECT_EQ(lista->currentIndex().row(), 160);
    EXPECT_TRUE(lista->viewport()->rect().contains(lista->visualRect(lista->currentIndex())));
}
