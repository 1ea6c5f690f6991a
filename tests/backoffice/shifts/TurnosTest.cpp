// The shift catalog and the shift programming chart offscreen through the
// main menu on copies of the shared install (embedded engine): the hour
// check, the delete guard, the 12-hour lists, the drops onto the chart and
// what they program, and "Borrar nodo" by the node's level.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "backoffice/shifts/Turnos.h"
#include "backoffice/shifts/UntPsCartillaTurnos.h"
#include "backoffice/shifts/UntPsProgramacionTurnos.h"
#include "platform/Mensajes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

using prueba::H;

// Fixture shared by the catalog and chart tests: its rows are in the database before a screen
// opens, so each list and chart loads them. Tests act through the real widgets and then check both
// what the screen shows and what the tables hold.
class Turnos : public prueba::PruebaBackroom {
protected:
    // Every test starts with CAJAXUSUARIOXTURNO empty, which lets the tests compare whole lists
    // from Programadas instead of searching for their own rows. Shift 2 must stay the higher of
    // the two codes: the lists show it at row 1 and the next code offered is 3.
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Till 3, shift 2 (14:30 to 22:00) and cashiers 7, 8 and 150 beside the
        // store's till 1, shift 1 (07:00 to 19:00) and cashier 2; nothing programmed.
        for (const char* sql : {
                 "DELETE FROM CAJAXUSUARIOXTURNO",
                 "INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (3, 'CAJA TRES')",
                 "INSERT INTO TURNO (CODIGO, NOMBRE, HORA_INICIAL, HORA_FINAL) "
                 "VALUES (2, 'TARDE', '1899-12-30 14:30:00', '1899-12-30 22:00:00')",
             })
            Ejecutar(QLatin1String(sql));
        // The code fills %1 twice, as CODIGO and as the quoted IDENTIFICACION. The next arg call
        // fills %2 and %3 together, with the login and the name. They differ on purpose, since a
        // chart node shows one or the other depending on how it was created.
        for (const auto& [codigo, login, nombres] :
             {std::tuple{7, "MARIA", "MARIA PEREZ"}, std::tuple{8, "JUAN", "JUAN ROJAS"},
              std::tuple{150, "LUIS", "LUIS GOMEZ"}})
            Ejecutar(QStringLiteral("INSERT INTO USUARIO (CODIGO, IDENTIFICACION, CLASE, USUARIO, CLAVE, NOMBRES, "
                                    "APELLIDOS, CARGO) VALUES (%1, '%1', 'C', '%2', 'x', '%3', '', 'Cajero')")
                         .arg(codigo)
                         .arg(QLatin1String(login), QLatin1String(nombres)));
    }
    // Each row reads till|cashier|shift, so "3|7|2" is till 3, cashier 7, shift 2. Node codes put
    // the shift before the cashier, so the same row is node 3020700. The sort covers all three
    // columns to keep the comparisons stable.
    QStringList Programadas() {
        return Filas(QStringLiteral("SELECT CAJA, USUARIO, TURNO FROM CAJAXUSUARIOXTURNO ORDER BY 1, 2, 3"));
    }

    // Opens a menu option and casts the result to the window type the test expects. The global
    // option is set before AbrirOpcion, and pending events run before the window is handed back.
    template <class T>
    T* Abrir(int opcion) {
        TFrmPsPrincipal* p = Principal();
        OpcionSeleccionada = opcion;
        auto* w = qobject_cast<T*>(p->AbrirOpcion(opcion));
        Esperar();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A wrong or missing window therefore comes back as null, and callers
        // must check it before going on.
        EXPECT_NE(w, nullptr) << opcion;
        return w;
    }
};

// ---- Shift catalog ----------------------------------------------------------------------------

// SQL of a time column's "H:mm".
QString HoraMinuto(const char* columna) {
    // The hour is left unpadded and the minute is padded to two digits, so 07:15 gives "7:15" and
    // 12:05 gives "12:05". This matches the "H:mm" format of QTime, which one test uses to build
    // its expected text.
    return QStringLiteral("EXTRACT(HOUR FROM %1) || ':' || LPAD(EXTRACT(MINUTE FROM %1), 2, '0')")
        .arg(QLatin1String(columna));
}

// Finds the open detail window among the list's direct children. Null means none or more than one,
// so a test that leaves a detail open makes the next lookup fail instead of silently picking the
// wrong one.
TFrmPsDetalleCartillaTurnos* Detalle(TFrmPsCartilla* l) {
    const auto d = l->findChildren<TFrmPsDetalleCartillaTurnos*>(Qt::FindDirectChildrenOnly);
    return d.size() == 1 ? d.front() : nullptr;
}

TEST_F(Turnos, LaListaMuestraLasHorasEnDoceHoras) {
    auto* l = Abrir<TFrmPsCartillaTurnos>(4234);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Cartilla de turnos");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de turnos");
    QStringList titulos, fila;
    for (int c = 0; c < l->Modelo().columnCount(); ++c) {
        titulos << l->Modelo().headerData(c, Qt::Horizontal).toString();
        // Row 1 is shift 2, whose hours are after noon: 14:30 must read 02:30 p. m. and 22:00 must
        // read 10:00 p. m. Row 0, checked further down, covers the morning half with 07:00.
        fila << l->Modelo().index(1, c).data().toString();
    }
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("NOMBRE"), QStringLiteral("HORA INICIAL"),
                                    QStringLiteral("HORA FINAL")}));
    EXPECT_EQ(fila, (QStringList{QStringLiteral("2"), QStringLiteral("TARDE"), QStringLiteral("02:30 p. m."),
                                 QStringLiteral("10:00 p. m.")}));
    EXPECT_EQ(l->Modelo().index(0, 2).data().toString(), u"07:00 a. m.");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: the hour editors ignored typed digits; only the arrows
// changed them.
TEST_F(Turnos, LasHorasSeTecleanComoDiceSuMascara) {
    auto* l = Abrir<TFrmPsCartillaTurnos>(4234);
    ASSERT_NE(l, nullptr);
    l->Grilla()->setFocus();
    l->MnuInsertar()->trigger();
    Esperar();
    TFrmPsDetalleCartillaTurnos* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("TECLEADO"));
    // Each case types two hour digits, two minute digits and A or P, with no separators, so the
    // editor has to move on to the next section by itself. The two twelve o'clock cases are the
    // edges: 1205P stays 12:05, while 1200A becomes 00:00.
    const struct {
        const char* editor;
        const char* campo;
        const char* teclas;  // from the editor's first section
        QTime hora;
    } casos[] = {
        {"TmeHoraInicial", "HORA_INICIAL", "0830A", QTime(8, 30)},
        {"TmeHoraInicial", "HORA_INICIAL", "0645P", QTime(18, 45)},
        {"TmeHoraFinal", "HORA_FINAL", "1100P", QTime(23, 0)},
        {"TmeHoraFinal", "HORA_FINAL", "1205P", QTime(12, 5)},
        {"TmeHoraInicial", "HORA_INICIAL", "1200A", QTime(0, 0)},
        {"TmeHoraInicial", "HORA_INICIAL", "0715A", QTime(7, 15)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        auto* editor = H<QTimeEdit>(d, c.editor);
        editor->setFocus();
        Esperar();
        ASSERT_TRUE(editor->hasFocus());
        // Typing has to begin in the hour section whatever section was left current, because the
        // same editor is used by several cases in turn.
        editor->setCurrentSectionIndex(0);
        QTest::keyClicks(editor, QLatin1String(c.teclas));
        Esperar();
        EXPECT_EQ(editor->time(), c.hora) << editor->text().toStdString();
        // The table's field must follow the editor at once, before the record is accepted, so a
        // typed hour is not lost between the widget and the row being inserted.
        EXPECT_EQ(l->Tabla().FieldByName(QLatin1String(c.campo)).AsDateTime().time(), c.hora);
    }
    d->cxBtnAceptarClick();
    Esperar();
    // The last case of each editor is what gets stored: 0715A for the start and 1205P for the end,
    // hence 7:15-12:05.
    EXPECT_EQ(Valor(QStringLiteral("SELECT %1 || '-' || %2 FROM TURNO WHERE NOMBRE = 'TECLEADO'")
                        .arg(HoraMinuto("HORA_INICIAL"), HoraMinuto("HORA_FINAL"))),
              u"7:15-12:05");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Turnos, LaHoraFinalNoPuedeSerMenorQueLaInicial) {
    auto* l = Abrir<TFrmPsCartillaTurnos>(4234);
    ASSERT_NE(l, nullptr);
    // The comparison is within a single day, so a shift from 22:00 to 06:00 is refused even though
    // it could be read as crossing midnight. Equal hours are the boundary and are accepted.
    const struct {
        const char* nombre;
        QTime inicial, final;
        bool aceptado;
    } casos[] = {
        {"NOCHE", QTime(22, 0), QTime(6, 0), false},
        {"IGUALES", QTime(8, 0), QTime(8, 0), true},
        {"MANANA", QTime(6, 0), QTime(14, 0), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes_.clear();
        l->Grilla()->setFocus();
        l->MnuInsertar()->trigger();
        Esperar();
        TFrmPsDetalleCartillaTurnos* d = Detalle(l);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigo")->hasFocus());
        EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
        // The code the window proposes is kept now, because on success the window is gone by the
        // time the database is queried for that row.
        const QString codigo = H<QLineEdit>(d, "EdtCodigo")->text();
        H<QLineEdit>(d, "EdtNombre")->setFocus();
        QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QLatin1String(c.nombre));
        // Typing the name is what enables the button; it was disabled when the record opened with
        // the name empty.
        EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
        H<QTimeEdit>(d, "TmeHoraInicial")->setTime(c.inicial);
        H<QTimeEdit>(d, "TmeHoraFinal")->setTime(c.final);
        QTest::mouseClick(d->CxBtnAceptar(), Qt::LeftButton);
        Esperar();
        const QString guardado =
            Valor(QStringLiteral("SELECT COUNT(*) FROM TURNO WHERE CODIGO = %1").arg(codigo.toInt()));
        if (c.aceptado) {
            EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
            EXPECT_EQ(Detalle(l), nullptr);
            EXPECT_EQ(guardado, u"1");
            EXPECT_EQ(Valor(QStringLiteral("SELECT %1 || '-' || %2 FROM TURNO WHERE CODIGO = %3")
                                .arg(HoraMinuto("HORA_INICIAL"), HoraMinuto("HORA_FINAL"))
                                .arg(codigo.toInt())),
                      c.inicial.toString(QStringLiteral("H:mm")) + u'-' + c.final.toString(QStringLiteral("H:mm")));
        } else {
            // A refusal shows one error, keeps the same window open, clears the end hour to 00:00
            // and leaves the focus there to be typed again. Nothing reaches the table.
            EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kHoraFinalMenor});
            ASSERT_EQ(Detalle(l), d);
            EXPECT_EQ(H<QTimeEdit>(d, "TmeHoraFinal")->time(), QTime(0, 0));
            EXPECT_TRUE(H<QTimeEdit>(d, "TmeHoraFinal")->hasFocus());
            EXPECT_EQ(guardado, u"0");
            // The refused record has to be closed before the next case inserts another, since
            // Detalle expects a single detail window.
            d->cxBtnCancelarClick();
            Esperar();
        }
    }
}

TEST_F(Turnos, CodigoCadenaDeEntradaYModificacion) {
    auto* l = Abrir<TFrmPsCartillaTurnos>(4234);
    ASSERT_NE(l, nullptr);
    l->Grilla()->setFocus();
    l->MnuInsertar()->trigger();
    Esperar();
    TFrmPsDetalleCartillaTurnos* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"3");  // MAX + 1
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->maxLength(), 2);
    // With the proposed 3 selected, the first accepted key replaces it. The minus signs are
    // discarded and do not use up the two-character limit, so "-4-5" ends as 45.
    H<QLineEdit>(d, "EdtCodigo")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtCodigo"), QStringLiteral("-4-5"));
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"45");
    // Name empty: the start hour sends the focus back to it; the end hour
    // does too, and with a name it wants a start hour other than 00:00.
    H<QTimeEdit>(d, "TmeHoraInicial")->setFocus();
    Esperar();
    EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->hasFocus());
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("NOCHE"));
    // The name is filled by now but the start hour is still 00:00, so asking for the end hour
    // lands on the start hour. Setting 01:00 is enough to let the focus through on the next
    // attempt.
    H<QTimeEdit>(d, "TmeHoraFinal")->setFocus();
    Esperar();
    EXPECT_TRUE(H<QTimeEdit>(d, "TmeHoraInicial")->hasFocus());
    H<QTimeEdit>(d, "TmeHoraInicial")->setTime(QTime(1, 0));
    H<QTimeEdit>(d, "TmeHoraFinal")->setFocus();
    Esperar();
    EXPECT_TRUE(H<QTimeEdit>(d, "TmeHoraFinal")->hasFocus());
    // "Cancelar" cancels the row only.
    d->cxBtnCancelarClick();
    Esperar();
    // The count is still the two shifts from SetUp: the code and name typed above went away with
    // the cancelled row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TURNO")), u"2");

    // Modify: the code locked, the name focused, the hours of the row shown.
    l->Grilla()->setCurrentIndex(l->Modelo().index(1, 0));
    Esperar();
    l->MnuModificar()->trigger();
    Esperar();
    d = Detalle(l);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->hasFocus());
    EXPECT_EQ(H<QTimeEdit>(d, "TmeHoraInicial")->time(), QTime(14, 30));
    EXPECT_EQ(H<QTimeEdit>(d, "TmeHoraFinal")->time(), QTime(22, 0));
    H<QTimeEdit>(d, "TmeHoraFinal")->setTime(QTime(23, 15));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT %1 FROM TURNO WHERE CODIGO = 2").arg(HoraMinuto("HORA_FINAL"))), u"23:15");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The four shifts cover each combination: 1 is programmed, 2 has sales, 4 has both and 3 has
// neither. Each of the first three gets its own message, and only the free one is deleted.
TEST_F(Turnos, UnTurnoProgramadoOVendidoNoSeBorra) {
    Ejecutar(QStringLiteral("INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (3, 'LIBRE')"));
    Ejecutar(QStringLiteral("INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (4, 'AMBOS')"));
    Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (3, 7, 1)"));
    Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 4)"));
    for (int turno : {2, 4})
        Ejecutar(QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, "
                                "SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL) VALUES (1, "
                                "'2025-03-05', 1, 2, %1, 1, 0, 1, 'V', 1, 5000)")
                     .arg(turno));
    auto* l = Abrir<TFrmPsCartillaTurnos>(4234);
    ASSERT_NE(l, nullptr);
    // Answers yes to the confirmation, which the delete needs in order to go on. The position of
    // the "&Sí" button picks the matching result; a message without that button, such as the
    // error, gets its default answer. Messages are still recorded as title and text, the form the
    // expectations compare.
    plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        const int si = int(m.botones.indexOf(QStringLiteral("&Sí")));
        return m.resultados.value(si >= 0 ? si : m.porDefecto);
    });
    const QString confirmacion = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");
    const struct {
        int turno;
        QString error;
    } casos[] = {{1, kTurnoConUsuario}, {2, kTurnoConMovimiento}, {4, kTurnoConUsuarioYMovimiento}, {3, {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.turno);
        mensajes_.clear();
        bool hallada = false;
        // The row is looked up by its code in column 0 on each pass, so the cases do not depend on
        // how the list is sorted.
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, 0).data().toString() == QString::number(c.turno)) {
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, 0));
                hallada = true;
            }
        ASSERT_TRUE(hallada);
        Esperar();
        l->MnuBorrar()->trigger();
        Esperar();
        const QString queda = Valor(QStringLiteral("SELECT COUNT(*) FROM TURNO WHERE CODIGO = %1").arg(c.turno));
        if (c.error.isEmpty()) {
            EXPECT_EQ(mensajes_, QStringList{confirmacion});
            EXPECT_EQ(queda, u"0");
        } else {
            // The order matters here: the user is asked first, and the check for programming or
            // sales refuses the delete after the yes.
            EXPECT_EQ(mensajes_, (QStringList{confirmacion, QStringLiteral("Error | ") + c.error}));
            EXPECT_EQ(queda, u"1");
        }
    }
}

// ---- Programming chart ------------------------------------------------------------------------

class Programacion : public Turnos {
protected:
    // Opens the chart with its side panel unfolded, because the grids of tills, shifts and users
    // that the drops start from are on that panel. It returns null if the window did not open.
    TFrmPsProgramacionTurnos* AbrirProgramacion() {
        auto* p = Abrir<TFrmPsProgramacionTurnos>(5240);
        if (p) {
            p->AbrirPanel(true);
            Esperar();
        }
        return p;
    }
    static QTreeWidget* Arbol(TFrmPsProgramacionTurnos* p) { return H<QTreeWidget>(p, "dxDbOrgChart1"); }
    // Drops the side page's row of code onto the node of destino (-1: the
    // chart's empty space), as the view's drop event does.
    static void Soltar(TFrmPsProgramacionTurnos* p, int pagina, qint64 codigo, qint64 destino) {
        // The page number chooses the grid, and must be the same page given to DatosArrastre
        // below, so the selected row and the dragged data speak of the same kind of item.
        QTableView* g = pagina == TFrmPsProgramacionTurnos::kPaginaCajas    ? H<QTableView>(p, "GrdCajas")
                        : pagina == TFrmPsProgramacionTurnos::kPaginaTurnos ? H<QTableView>(p, "GrdTurnos")
                                                                            : H<QTableView>(p, "GrdUsuarios");
        bool hallada = false;
        for (int f = 0; f < g->model()->rowCount(); ++f)
            if (g->model()->index(f, 0).data().toString() == QString::number(codigo)) {
                g->setCurrentIndex(g->model()->index(f, 0));
                hallada = true;
            }
        // A fatal assertion in a helper leaves the helper, not the test that called it. The
        // failure is recorded but the test's later lines still run.
        ASSERT_TRUE(hallada) << codigo;
        H<QTabWidget>(p, "PagPanel")->setCurrentIndex(pagina);
        // The mime data belongs to this function and is merely lent to the drag events, so it has
        // to live until SoltarDatos returns.
        std::unique_ptr<QMimeData> datos(TFrmPsProgramacionTurnos::DatosArrastre(pagina));
        SoltarDatos(p, *datos, destino);
    }
    static void SoltarDatos(TFrmPsProgramacionTurnos* p, const QMimeData& datos, qint64 destino) {
        QTreeWidget* a = Arbol(p);
        // With no target node the drop goes two pixels inside the lower right corner, which is
        // empty space as long as the chart is small enough not to reach it.
        QPoint punto(a->viewport()->width() - 2, a->viewport()->height() - 2);
        if (destino >= 0) {
            QTreeWidgetItem* item = p->Nodo(destino);
            ASSERT_NE(item, nullptr) << destino;
            // Scrolling comes before taking the rectangle, because visualItemRect is relative to
            // the viewport and the centre of a node out of view would fall outside it.
            a->scrollToItem(item);
            punto = a->visualItemRect(item).center();
        }
        // The drag enters the chart's view and is dropped there.
        QDragEnterEvent entrar(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a->viewport(), &entrar);
        QDropEvent soltar(QPointF(punto), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(a->viewport(), &soltar);
        Esperar();
    }
    // Deletes as a user would: the node becomes current, the chart takes the focus and the Delete
    // key is pressed. The node must exist, or the helper stops with a failure before any key is
    // sent.
    static void Borrar(TFrmPsProgramacionTurnos* p, qint64 codigo) {
        QTreeWidgetItem* item = p->Nodo(codigo);
        ASSERT_NE(item, nullptr) << codigo;
        Arbol(p)->setCurrentItem(item);
        Arbol(p)->setFocus();
        QTest::keyClick(Arbol(p), Qt::Key_Delete);
        Esperar();
    }
    // The iterator visits a parent before its children, so the list describes the structure as
    // well as the content: a till is followed by its first shift, then by that shift's cashiers.
    static QStringList Codigos(TFrmPsProgramacionTurnos* p) {
        QStringList codigos;
        for (QTreeWidgetItemIterator it(Arbol(p)); *it; ++it)
            codigos << (*it)->data(0, Qt::UserRole).toString();
        return codigos;
    }
};

// Follows one programming from three drops to the stored row and back to the chart. A node's code
// is till × 1,000,000 + shift × 10,000 + cashier × 100, so till 3, shift 2 and cashier 7 give
// 3000000, 3020000 and 3020700.
TEST_F(Programacion, SoltarCajaTurnoYCajeroProgramaYSeVeAlReabrir) {
    auto* p = AbrirProgramacion();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"Programación de turnos");
    auto* ventana = qobject_cast<QMdiSubWindow*>(p->parentWidget());
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isMaximized());
    EXPECT_EQ(H<QToolButton>(p, "cxSplitter1")->toolTip(), u"Clic para agregar cajas, turnos y usuario");
    QStringList pestanas;
    for (int i = 0; i < H<QTabWidget>(p, "PagPanel")->count(); ++i)
        pestanas << H<QTabWidget>(p, "PagPanel")->tabText(i);
    EXPECT_EQ(pestanas, (QStringList{QStringLiteral("Cajas"), QStringLiteral("Turnos"), QStringLiteral("Usuarios")}));
    // User 1 is never offered.
    QStringList usuarios;
    for (int f = 0; f < H<QTableView>(p, "GrdUsuarios")->model()->rowCount(); ++f)
        usuarios << H<QTableView>(p, "GrdUsuarios")->model()->index(f, 0).data().toString();
    EXPECT_EQ(usuarios,
              (QStringList{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("150")}));
    // With nothing programmed the chart holds just its root, code 0.
    EXPECT_EQ(Codigos(p), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Arbol(p)->topLevelItem(0)->text(0), u"Almacen");

    Soltar(p, TFrmPsProgramacionTurnos::kPaginaCajas, 3, -1);  // no selection needed
    // Each drop targets the node the previous one created, so the order till, shift, cashier
    // cannot change.
    Soltar(p, TFrmPsProgramacionTurnos::kPaginaTurnos, 2, 3000000);
    Soltar(p, TFrmPsProgramacionTurnos::kPaginaUsuarios, 7, 3020000);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Codigos(p), (QStringList{QStringLiteral("0"), QStringLiteral("3000000"), QStringLiteral("3020000"),
                                       QStringLiteral("3020700")}));
    EXPECT_EQ(p->Nodo(3020700)->text(0), u"Cajero\nMARIA");  // the login until rebuilt

    // Esc closes and commits; reopened, the chart is rebuilt from the programming.
    QPointer<TFrmPsProgramacionTurnos> vigilada = p;
    Arbol(p)->setFocus();
    QTest::keyClick(Arbol(p), Qt::Key_Escape);
    Esperar();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(Programadas(), QStringList{QStringLiteral("3|7|2")});
    p = AbrirProgramacion();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Codigos(p), (QStringList{QStringLiteral("0"), QStringLiteral("3000000"), QStringLiteral("3020000"),
                                       QStringLiteral("3020700")}));
    EXPECT_EQ(p->Nodo(3000000)->text(0), u"CAJA TRES");
    // The chart writes the hours with seconds and AM or PM, unlike the catalog list, which shows
    // the same 14:30 as 02:30 p. m.
    EXPECT_EQ(p->Nodo(3020000)->text(0), u"Turno\nTARDE\nDesde 02:30:00 PM\nHasta 10:00:00 PM");
    EXPECT_EQ(p->Nodo(3020700)->text(0), u"Cajero\nMARIA PEREZ");
    EXPECT_EQ(p->Nodo(3020700)->parent(), p->Nodo(3020000));
    EXPECT_EQ(p->Nodo(3020000)->parent(), p->Nodo(3000000));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A cashier may be dropped on a shift node and a shift on a till node; the cases try other levels.
// The row programmed beforehand gives the chart one node of each level to use as a target:
// 3000000, 3020000 and 3020800.
TEST_F(Programacion, SoltarSobreElNodoEquivocadoNoEscribeNada) {
    Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (3, 8, 2)"));
    auto* p = AbrirProgramacion();
    ASSERT_NE(p, nullptr);
    const QStringList antes = Codigos(p);
    const struct {
        const char* nombre;
        int pagina;
        qint64 codigo, destino;
        QString mensaje;
    } casos[] = {
        {"cajero en la raiz", TFrmPsProgramacionTurnos::kPaginaUsuarios, 7, 0, kSeleccioneTurno},
        {"cajero en una caja", TFrmPsProgramacionTurnos::kPaginaUsuarios, 7, 3000000, kSeleccioneTurno},
        {"cajero en un cajero", TFrmPsProgramacionTurnos::kPaginaUsuarios, 7, 3020800, kSeleccioneTurno},
        {"turno en la raiz", TFrmPsProgramacionTurnos::kPaginaTurnos, 1, 0, kSeleccioneCaja},
        {"turno en un turno", TFrmPsProgramacionTurnos::kPaginaTurnos, 1, 3020000, kSeleccioneCaja},
        // Its code would run into the shift's digits (3,020,000 + 15,000).
        {"cajero 150", TFrmPsProgramacionTurnos::kPaginaUsuarios, 150, 3020000, kUsuarioMayorA99},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes_.clear();
        Soltar(p, c.pagina, c.codigo, c.destino);
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + c.mensaje});
        // The full list of codes is compared with the one taken before the drops, so a stray node
        // anywhere in the chart is noticed, not just one under the target.
        EXPECT_EQ(Codigos(p), antes);
    }
    // The chart is closed before reading the tables, so that whatever closing saves is included in
    // the check.
    p->Cerrar();
    Esperar();
    EXPECT_EQ(Programadas(), QStringList{QStringLiteral("3|8|2")});
    // Four rows match the four nodes on the chart: the root, till 3, its shift 2 and cashier 8.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAJAS_TURNOS")), u"4");
}

TEST_F(Programacion, BorrarNodoQuitaLaProgramacionDeSuNivel) {
    // Values are in till, cashier, shift order. The seven rows give thirteen nodes: the root, two
    // tills, four shifts and six cashiers, with the row of user 1 left out.
    for (const char* fila : {"3, 7, 2", "3, 8, 2", "3, 7, 1", "3, 8, 1", "1, 2, 1", "1, 7, 2", "1, 1, 1"})
        Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (%1)")
                     .arg(QLatin1String(fila)));
    auto* p = AbrirProgramacion();
    ASSERT_NE(p, nullptr);
    // User 1 is never shown; a till of several rows is one node.
    EXPECT_EQ(Codigos(p), (QStringList{QStringLiteral("0"), QStringLiteral("1000000"), QStringLiteral("1010000"),
                                       QStringLiteral("1010200"), QStringLiteral("1020000"), QStringLiteral("1020700"),
                                       QStringLiteral("3000000"), QStringLiteral("3010000"), QStringLiteral("3010700"),
                                       QStringLiteral("3010800"), QStringLiteral("3020000"), QStringLiteral("3020700"),
                                       QStringLiteral("3020800")}));
    // The root cannot be deleted.
    Arbol(p)->setCurrentItem(p->Nodo(0));
    // The signal is emitted by hand so that the menu updates its actions for the current node
    // without actually popping up.
    emit p->PumOrgChart()->aboutToShow();
    EXPECT_FALSE(p->MnuBorrarNodo()->isEnabled());
    QStringList textos;
    for (QAction* a : p->PumOrgChart()->actions())
        if (a->isVisible())
            textos << a->text();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Borrar nodo"), QStringLiteral("3D"), QStringLiteral("Expandir"),
                                   QStringLiteral("Contraer")}));
    EXPECT_TRUE(p->Mnu3D()->isChecked());
    // The key must respect the same rule as the menu: pressing Delete on the root leaves all seven
    // rows.
    Borrar(p, 0);
    EXPECT_EQ(Programadas().size(), 7);

    // A cashier node: its row only, committed at once.
    Borrar(p, 3020700);
    EXPECT_EQ(Programadas(), (QStringList{QStringLiteral("1|1|1"), QStringLiteral("1|2|1"), QStringLiteral("1|7|2"),
                                          QStringLiteral("3|7|1"), QStringLiteral("3|8|1"), QStringLiteral("3|8|2")}));
    EXPECT_EQ(p->Nodo(3020700), nullptr);
    // A shift node: that shift's cashiers of that till.
    Borrar(p, 3010000);
    EXPECT_EQ(Programadas(), (QStringList{QStringLiteral("1|1|1"), QStringLiteral("1|2|1"), QStringLiteral("1|7|2"),
                                          QStringLiteral("3|8|2")}));
    EXPECT_EQ(p->Nodo(3010800), nullptr);
    // A till node: every row of that till.
    Borrar(p, 3000000);
    // The row of user 1 in till 1 is still there: it has no node, and deleting another till does
    // not touch it.
    EXPECT_EQ(Programadas(), (QStringList{QStringLiteral("1|1|1"), QStringLiteral("1|2|1"), QStringLiteral("1|7|2")}));
    EXPECT_EQ(Codigos(p),
              (QStringList{QStringLiteral("0"), QStringLiteral("1000000"), QStringLiteral("1010000"),
                           QStringLiteral("1010200"), QStringLiteral("1020000"), QStringLiteral("1020700")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A node moved under another shift must still delete its own programming
// row, not one made of its new parent's code.
TEST_F(Programacion, UnNodoMovidoBorraLoQueRepresenta) {
    for (const char* fila : {"3, 7, 2", "3, 8, 1"})
        Ejecutar(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (%1)")
                     .arg(QLatin1String(fila)));
    auto* p = AbrirProgramacion();
    ASSERT_NE(p, nullptr);
    p->AbrirPanel(false);
    // This drag carries a node already on the chart, identified by its code, instead of a row from
    // the side panel. Dropping it changes its parent rather than programming anything.
    std::unique_ptr<QMimeData> nodo(TFrmPsProgramacionTurnos::DatosArrastreNodo(3020700));
    SoltarDatos(p, *nodo, 3010000);
    ASSERT_NE(p->Nodo(3020700), nullptr);
    // The node keeps code 3020700 under shift 1, so from here on its position and its code
    // disagree, which is the situation the deletion below depends on.
    EXPECT_EQ(p->Nodo(3020700)->parent(), p->Nodo(3010000));
    // A move changes no programming, and a node never goes under its own.
    EXPECT_EQ(Programadas(), (QStringList{QStringLiteral("3|7|2"), QStringLiteral("3|8|1")}));
    std::unique_ptr<QMimeData> caja(TFrmPsProgramacionTurnos::DatosArrastreNodo(3000000));
    // Till 3 is dropped on its own shift 1. Accepting that would make the till a descendant of
    // itself, so it has to stay under the root.
    SoltarDatos(p, *caja, 3010000);
    EXPECT_EQ(p->Nodo(3000000)->parent(), p->Nodo(0));
    // The row deleted is 3|7|2, taken from the node's own code. Built from the new parent it would
    // be 3|7|1, which does not exist, and the real programming would remain.
    Borrar(p, 3020700);
    EXPECT_EQ(Programadas(), QStringList{QStringLiteral("3|8|1")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
