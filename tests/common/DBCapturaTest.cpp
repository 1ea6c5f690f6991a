#include "common/ClientDataSet.h"
#include "common/DBCaptura.h"

#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace datos;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// A capture screen in small: the grid over lines whose description and unit
// price are typed and whose quantity and total are read-only, and an edit
// to take the focus away.
class Captura : public ::testing::Test {
protected:
    void SetUp() override {
        ds.AddField(QStringLiteral("TEXTO"), ftString, 40);
        ds.AddField(QStringLiteral("CANTIDAD"), ftFloat);
        ds.AddField(QStringLiteral("VR_UNITARIO"), ftFloat);
        ds.AddField(QStringLiteral("VR_TOTAL"), ftFloat);
        ds.OnNewRecord = [](TDataSet& d) { d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1); };
        ds.AfterPost = [this](TDataSet&) { ++posts; };
        ds.CreateDataSet();
        modelo.SetDataSet(&ds);
        std::vector<TColumna> columnas(4);
        const char* nombres[] = {"TEXTO", "CANTIDAD", "VR_UNITARIO", "VR_TOTAL"};
        for (int i = 0; i < 4; ++i)
            columnas[size_t(i)].FieldName = QString::fromLatin1(nombres[i]);
        columnas[1].ReadOnly = true;
        columnas[3].ReadOnly = true;
        modelo.SetColumnas(columnas);

        auto* capa = new QVBoxLayout(&ventana);
        otro = new QLineEdit(&ventana);
        grilla = new TDBCaptura(&ventana);
        capa->addWidget(otro);
        capa->addWidget(grilla);
        grilla->SetModelo(&modelo);
        grilla->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines);
        grilla->OnCellExit = [this](TDBCaptura&, QPoint celda, bool& aceptar) {
            salidas << celda;
            aceptar = aceptarSalida;
        };
        grilla->OnError = [this](TDBCaptura&, const QString& m) { errores << m; };
        ventana.resize(500, 300);
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
        ventana.activateWindow();
        otro->setFocus();
        QApplication::processEvents();
    }

    void Enfocar() {
        grilla->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, tecla, mods);
        QApplication::processEvents();
    }
    void Escribir(const char* texto) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(texto));
        QApplication::processEvents();
    }
    // Two lines, the cursor on the second one's description.
    void DosLineas() {
        Enfocar();
        Escribir("arroz");
        Tecla(Qt::Key_Return);  // to the unit price
        Escribir("100");
        Tecla(Qt::Key_Return);  // adds the second line
    }
    QString Texto(int fila, const char* campo) const {
        return ds.ValorRegistro(fila, ds.IndiceCampo(QString::fromLatin1(campo))).toString();
    }

    TClientDataSet ds;
    TModeloDataSet modelo;
    QWidget ventana;
    QLineEdit* otro = nullptr;
    TDBCaptura* grilla = nullptr;
    QList<QPoint> salidas;
    QStringList errores;
    bool aceptarSalida = true;
    int posts = 0;
};

}  // namespace

TEST_F(Captura, LosTitulosSeMidenDeNuevoCuandoCambian) {
    // The titles' height is kept between the table's layouts; a title of two
    // lines, a larger font or a column shown again is measured anew.
    QHeaderView* titulos = grilla->horizontalHeader();
    const int alto = titulos->sizeHint().height();
    ds.AppendRecord({QStringLiteral("arroz"), 1, 100, 100});  // a layout that keeps it
    QApplication::processEvents();
    EXPECT_EQ(titulos->sizeHint().height(), alto);
    TColumna c = modelo.Columna(3);
    c.Visible = false;
    c.Titulo = QStringLiteral("Valor\ntotal\ncon impuestos");
    modelo.CambiarColumna(3, c);
    EXPECT_EQ(titulos->sizeHint().height(), alto);  // hidden: not measured
    c.Visible = true;
    modelo.CambiarColumna(3, c);
    const int tresLineas = titulos->sizeHint().height();
    EXPECT_GT(tresLineas, alto);
    QFont f = grilla->font();
    f.setPointSize(f.pointSize() * 3);
    grilla->setFont(f);
    QApplication::processEvents();
    EXPECT_GT(titulos->sizeHint().height(), tresLineas);
}

TEST_F(Captura, EntrarEnUnConjuntoVacioCreaUnaFila) {
    EXPECT_EQ(ds.RecordCount(), 0);
    Enfocar();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(grilla->SelectedIndex(), 0);
    EXPECT_TRUE(grilla->EditorVisible());
    EXPECT_EQ(QApplication::focusWidget(), grilla->InplaceEditor());
    EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
}

TEST_F(Captura, EnterAgregaFilaYFlechaAbajoNo) {
    Enfocar();
    Escribir("arroz");
    Tecla(Qt::Key_Return);
    // CANTIDAD is read-only: Enter skips it.
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    EXPECT_EQ(Texto(0, "TEXTO"), QStringLiteral("arroz"));
    Escribir("100");
    Tecla(Qt::Key_Down);  // last row: Down adds nothing
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    Tecla(Qt::Key_Return);  // last editable cell of the last row
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(grilla->SelectedIndex(), 0);
    EXPECT_EQ(Texto(0, "VR_UNITARIO"), QStringLiteral("100"));
    EXPECT_EQ(Texto(1, "CANTIDAD"), QStringLiteral("1"));  // the new row got its defaults
    EXPECT_EQ(grilla->currentIndex().row(), 1);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
}

TEST_F(Captura, IzquierdaEnLaPrimeraCeldaSeQueda) {
    Enfocar();
    Tecla(Qt::Key_Left);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), 0);
    DosLineas();
    Tecla(Qt::Key_Left);  // wraps to the previous row's last editable column
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    Tecla(Qt::Key_Left);
    Tecla(Qt::Key_Left);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), 0);
}

TEST_F(Captura, SalidaRechazadaRetieneElCursor) {
    DosLineas();
    Tecla(Qt::Key_Up);
    ASSERT_EQ(ds.RecNo(), 1);
    aceptarSalida = false;
    const int columna = grilla->SelectedIndex();
    for (Qt::Key tecla :
         {Qt::Key_Return, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_PageUp}) {
        SCOPED_TRACE(tecla);
        const int antes = int(salidas.size());
        Tecla(tecla);
        EXPECT_EQ(int(salidas.size()), antes + 1);
        EXPECT_EQ(ds.RecNo(), 1);
        EXPECT_EQ(grilla->SelectedIndex(), columna);
        EXPECT_EQ(ds.RecordCount(), 2);
    }
    // A click on another cell.
    const QRect celda = grilla->visualRect(modelo.index(1, 2));
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), columna);
    // The scroll bar.
    grilla->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ds.RecNo(), 1);
    aceptarSalida = true;
    grilla->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ds.RecNo(), 2);
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grilla->visualRect(modelo.index(0, 2)).center());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    // The mouse wheel does nothing.
    QWheelEvent rueda(QPointF(10, 10), grilla->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grilla->viewport(), &rueda);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(Captura, ValorRestauradoNoGraba) {
    DosLineas();
    Tecla(Qt::Key_Up);
    Tecla(Qt::Key_Left);
    ASSERT_EQ(grilla->SelectedIndex(), 0);
    ASSERT_EQ(grilla->InplaceEditor()->text(), QStringLiteral("arroz"));
    const int antes = posts;
    // arroz -> arrozx -> back to arroz, then Enter to the next cell of the row.
    Tecla(Qt::Key_End);
    Escribir("x");
    Tecla(Qt::Key_Backspace);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    EXPECT_EQ(posts, antes);
    EXPECT_EQ(Texto(0, "TEXTO"), QStringLiteral("arroz"));
    // A real change posts at the exit.
    Tecla(Qt::Key_Left);
    Tecla(Qt::Key_End);
    Escribir("es");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(posts, antes + 1);
    EXPECT_EQ(Texto(0, "TEXTO"), QStringLiteral("arrozes"));
    EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(Captura, MenosSoloNoSeEscribe) {
    Enfocar();
    Tecla(Qt::Key_Right);
    ASSERT_EQ(grilla->SelectedIndex(), 2);
    const int columna = ds.IndiceCampo(QStringLiteral("VR_UNITARIO"));
    Escribir("-");
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("VR_UNITARIO")).IsNull());
    Escribir("5");
    // The "-" alone never reached the field; the digit is written at the next key.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("VR_UNITARIO")).IsNull());
    Escribir("0");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), -5);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(ds.ValorRegistro(0, columna).toDouble(), -50);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
}

TEST_F(Captura, EscapeNoHaceNada) {
    Enfocar();
    Escribir("arr");
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(grilla->InplaceEditor()->text(), QStringLiteral("arr"));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Texto(0, "TEXTO"), QStringLiteral("arr"));
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(Captura, SalirYVolverRecuerdaLaColumna) {
    DosLineas();
    Tecla(Qt::Key_Right);
    ASSERT_EQ(grilla->SelectedIndex(), 2);
    otro->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(grilla->EditorVisible());
    Enfocar();
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    EXPECT_TRUE(grilla->EditorVisible());
}

// The edit button of a column writes what the editor holds before its event.
TEST_F(Captura, BotonDeLaColumna) {
    TColumna texto = modelo.Columna(0);
    texto.Boton = true;
    modelo.CambiarColumna(0, texto);
    QString visto;
    grilla->OnEditButtonClick = [&](TDBCaptura& g) { visto = g.SelectedField()->AsString(); };
    Enfocar();
    Escribir("cafe");
    QToolButton* boton = grilla->viewport()->findChild<QToolButton*>();
    ASSERT_NE(boton, nullptr);
    ASSERT_TRUE(boton->isVisible());
    boton->click();
    EXPECT_EQ(visto, QStringLiteral("cafe"));
}

// A function key pressed in the cell editor ran its key steps twice: once in
// the editor's filter and again when the editor passed the key on to the grid
// (F8 brought back a held sale, then refused at once with the sale on screen).
TEST_F(Captura, UnaTeclaEnElEditorPasaUnaVezPorSusPasos) {
    QList<int> abajo;
    grilla->OnKeyDown = [&](TDBCaptura&, int& tecla, Qt::KeyboardModifiers) { abajo << tecla; };
    Enfocar();
    ASSERT_EQ(QApplication::focusWidget(), grilla->InplaceEditor());
    for (Qt::Key tecla : {Qt::Key_F8, Qt::Key_F7, Qt::Key_F2}) {
        abajo.clear();
        Tecla(tecla);
        EXPECT_EQ(abajo, QList<int>{tecla});
    }
    // With the editor closed the grid itself runs them, once too.
    grilla->InplaceEditor()->hide();
    grilla->setFocus();
    QApplication::processEvents();
    abajo.clear();
    QTest::keyClick(grilla, Qt::Key_F8);
    EXPECT_EQ(abajo, QList<int>{Qt::Key_F8});
}

// The cell's exit writes the edited field (a code becomes the product's
// name, in more than one write): a refused exit shows what it wrote, a
// window opened inside the exit finds it shown, an accepted exit shows the
// next cell.
TEST_F(Captura, ElEditorMuestraLoQueEscribeLaSalida) {
    QString enLaVentana;
    bool escribir = true, conVentana = false;
    grilla->OnCellExit = [&](TDBCaptura&, QPoint, bool& aceptar) {
        if (escribir) {
            ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ARROZ"));
            ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ARROZ BLANCO"));
        }
        if (conVentana) {
            QDialog ventanaSalida(&ventana);
            ventanaSalida.show();
            ventanaSalida.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ventanaSalida.isActiveWindow(); }, prueba::kEsperaMaxima));
            enLaVentana = grilla->InplaceEditor()->text();
        }
        aceptar = aceptarSalida;
    };
    Enfocar();
    Escribir("77");
    aceptarSalida = false;
    Tecla(Qt::Key_Return);
    EXPECT_EQ(grilla->SelectedIndex(), 0);
    EXPECT_EQ(grilla->InplaceEditor()->text(), QStringLiteral("ARROZ BLANCO"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("ARROZ BLANCO"));

    grilla->InplaceEditor()->selectAll();
    Escribir("78");
    conVentana = true;
    Tecla(Qt::Key_Return);
    EXPECT_EQ(enLaVentana, QStringLiteral("ARROZ BLANCO"));
    EXPECT_EQ(grilla->InplaceEditor()->text(), QStringLiteral("ARROZ BLANCO"));
    ventana.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == grilla->InplaceEditor(); }, prueba::kEsperaMaxima));

    conVentana = false;
    escribir = false;
    aceptarSalida = true;
    ds.FieldByName(QStringLiteral("VR_UNITARIO")).SetAsFloat(250);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(grilla->SelectedIndex(), 2);
    EXPECT_EQ(grilla->InplaceEditor()->text(), QStringLiteral("250"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("ARROZ BLANCO"));
}

TEST_F(Captura, CadaPasoCorreDentroDeSuEnvoltura) {
    // A cell's exit, the move and the next cell's entry run inside one call
    // of EnvolverPaso, whether Enter or a navigation key moves, and also
    // when the exit refuses the move.
    DosLineas();
    int dentro = 0, envolturas = 0;
    QList<int> pasos;  // what dentro was at each exit and entry
    grilla->EnvolverPaso = [&](const std::function<void()>& paso) {
        ++envolturas;
        ++dentro;
        paso();
        --dentro;
    };
    grilla->OnCellExit = [&](TDBCaptura&, QPoint, bool& aceptar) {
        pasos << dentro;
        aceptar = aceptarSalida;
    };
    grilla->OnCellEnter = [&](TDBCaptura&, QPoint) { pasos << dentro; };
    const struct {
        const char* nombre;
        Qt::Key tecla;
        bool aceptar;
        int marcas;  // exits and entries
    } casos[] = {
        {"Enter", Qt::Key_Return, true, 2},
        {"Izquierda", Qt::Key_Left, true, 2},
        {"Arriba", Qt::Key_Up, true, 2},
        {"SalidaRechazada", Qt::Key_Return, false, 1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        aceptarSalida = caso.aceptar;
        pasos.clear();
        const int antes = envolturas;
        Tecla(caso.tecla);
        EXPECT_EQ(envolturas, antes + 1);
        EXPECT_EQ(pasos, QList<int>(caso.marcas, 1));
        EXPECT_EQ(dentro, 0);
    }
    EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
}
