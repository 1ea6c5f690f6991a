// The product tickets: the price per measure alone; the screen (option 1250)
// offscreen through the menu on copies of the shared install: the cards of
// the checked products, the empty and product-less cases, the options
// dialog and the layout kept per user, the cards printed to a PDF through
// the fake printer and written by the grid export.
#include "backoffice/inventory/TiquetesProductos.h"
#include "backoffice/inventory/UntPsTiquetesProductos.h"

#include "common/UntQvcxDBTreeList.h"
#include "common/VistaTarjetas.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntPsOpcionesTiquetes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QPointer>

namespace {

// Runs the ticket screen against a seeded store and reads the result back from its widgets. The
// fixture writes units, classifications and products first, since the tree is filled from them
// when the screen opens. A test then toggles tree nodes, the screen rebuilds its cards from the
// checked products, and the helpers return those cards as text to compare. Messages the
// application shows gather in mensajes_, which several tests require to be empty at the end.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// The price is divided by the characteristic read as a number: 5000 / 250 = 20, and " 2.5 " is
// trimmed, so 10 / 2.5 = 4. Text that is not wholly a number ("250 g", "XL"), an empty text and
// zero all give 0 instead of an error. A negative measure is still divided: 100 / -4 = -25.
TEST(TiquetesProductos, PrecioPorMedida) {
    struct Caso {
        const char* caracteristica;
        double precio, esperado;
    };
    for (const Caso& c : {Caso{"250", 5000, 20}, Caso{"XL", 5000, 0}, Caso{"0", 5000, 0}, Caso{"", 5000, 0},
                          Caso{" 2.5 ", 10, 4}, Caso{"250 g", 5000, 0}, Caso{"-4", 100, -25}})
        EXPECT_DOUBLE_EQ(PrecioPorMedida(c.precio, QString::fromLatin1(c.caracteristica)), c.esperado)
            << c.caracteristica;
}

class Tiquetes : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Units 91 and 92 are what the products below store in SUBCODIGO, and they form the last
        // part of a product's tree key, as in "01-100-91".
        Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (91, 'KILO', 'KG')"));
        Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (92, 'PAQUETE', 'PAQ')"));
        // The single level has two digits, which is why the classifications are '01' and '02'.
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'CARNES', 1)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'ASEO', 1)"));
        // Each tuple ends in "')", which the replace turns into "', 'N', 'S', 19)" to fill TIPO,
        // FACTURABLE and TARIFA_IVA. It replaces each occurrence, so a tuple may hold that pair
        // only at its end. The last values, '250', 'XL' and '', give a numeric, a non-numeric and
        // an empty measure.
        for (const char* p : {"(100, 91, 'RES MOLIDA', '7701234567890', 'REF-B', '01', 5000, '250')",
                              "(101, 91, 'CERDO', '7709876543210', 'REF-C', '01', 8000, 'XL')",
                              "(200, 92, 'JABON', '7700000000017', 'REF-A', '02', 2500, '')"})
            Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CODIGO_BARRAS, REFERENCIA, "
                                    "CLASIFICACION, PRECIO_UNITARIO, CAR1, TIPO, FACTURABLE, TARIFA_IVA) VALUES ") +
                     QString::fromLatin1(p).replace(QStringLiteral("')"), QStringLiteral("', 'N', 'S', 19)")));
    }

    TFrmPsTiquetesProductos* Abrir() { return AbrirPantalla<TFrmPsTiquetesProductos>(1250); }
    // A node checked as a user does (the space key on it).
    static void Marcar(TFrmPsTiquetesProductos* t, const QString& clave) {
        TQvcxDBTreeList* a = t->Arbol();
        QTreeWidgetItem* n = a->Nodo(clave);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with the node unchecked.
        ASSERT_NE(n, nullptr) << clave.toStdString();
        a->setCurrentItem(n);
        // This toggles the current item, so a second call with the same key unchecks it again. The
        // item must be made current first.
        a->InvertirMarca();
        Esperar();
    }
    // The cards as their rows' display texts, "caption=value" per row.
    static QStringList Tarjetas(TFrmPsTiquetesProductos* t, const QStringList& campos) {
        QStringList r;
        TVistaTarjetas* v = t->Tarjetas();
        // The model has one row per card and one column per field, so a "row" of the card view is
        // a model column here.
        for (int f = 0; f < v->model()->rowCount(); ++f) {
            QStringList celdas;
            // Values come out in the order the card shows its rows, not in the order of campos:
            // asking for NOMBRE first and CODIGO last still gives "101|CERDO|...".
            for (int c : v->FilasVisibles())
                if (campos.contains(v->Fila(c).campo))
                    celdas << v->model()->index(f, c).data().toString();
            r << celdas.join(u'|');
        }
        return r;
    }
    // The index returned identifies the field even after its row is moved, because FilasVisibles
    // lists these same indexes in display order. A field that is not there gives -1.
    static int Columna(TVistaTarjetas* v, const QString& campo) {
        for (int c = 0; c < v->Filas(); ++c)
            if (v->Fila(c).campo == campo)
                return c;
        return -1;
    }
};

TEST_F(Tiquetes, LasTarjetasSonLasDeLosProductosMarcadosYSiguenElOrdenDelArbol) {
    auto* t = Abrir();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), u"Tiquetes de productos");
    TVistaTarjetas* v = t->Tarjetas();
    // Nothing is checked when the screen opens, so there is no card and the placeholder text
    // applies.
    EXPECT_EQ(v->model()->rowCount(), 0);
    EXPECT_EQ(v->TextoVacio, u"< Seleccione los artículos a mostrar >");
    // The tree: "Todos los articulos" > classifications > products, expanded.
    QTreeWidgetItem* todos = t->Arbol()->Nodo(QStringLiteral("-1"));
    ASSERT_NE(todos, nullptr);
    EXPECT_EQ(todos->text(0), u"Todos los articulos");
    EXPECT_EQ(todos->childCount(), 2);
    EXPECT_TRUE(todos->isExpanded());
    EXPECT_EQ(t->Arbol()->Nodo(QStringLiteral("01-100-91"))->text(0), u"RES MOLIDA [KILO]");

    // Checking a classification brings in the products under it. CERDO comes before RES MOLIDA
    // although its code is higher, so the order is that of the names.
    Marcar(t, QStringLiteral("01"));
    const QStringList campos{QStringLiteral("NOMBRE"), QStringLiteral("PRECIO_UNITARIO"),
                             QStringLiteral("PRECIO_MEDIDA"), QStringLiteral("TARIFA_IVA"), QStringLiteral("CODIGO")};
    // The last value is the price per measure: 5000 / 250 = 20.00 for RES MOLIDA, and 0.00 for
    // CERDO, whose characteristic "XL" is no number.
    EXPECT_EQ(Tarjetas(t, campos), (QStringList{QStringLiteral("101|CERDO|19 %|$ 8,000|0.00"),
                                                QStringLiteral("100|RES MOLIDA|19 %|$ 5,000|20.00")}));
    // With "01" already checked, toggling the root checks the rest rather than clearing it. The
    // names are then in order across both classifications: JABON, of '02', falls between the two
    // products of '01'.
    Marcar(t, QStringLiteral("-1"));
    EXPECT_EQ(Tarjetas(t, {QStringLiteral("NOMBRE")}),
              (QStringList{QStringLiteral("CERDO"), QStringLiteral("JABON"), QStringLiteral("RES MOLIDA")}));
    // Sorting the tree by reference sorts the cards so.
    t->Arbol()->sortByColumn(1, Qt::AscendingOrder);
    Esperar();
    // The references were seeded out of step with names and codes, so this order can only come
    // from the sorted column.
    EXPECT_EQ(Tarjetas(t, {QStringLiteral("REFERENCIA")}),
              (QStringList{QStringLiteral("REF-A"), QStringLiteral("REF-B"), QStringLiteral("REF-C")}));
    // Unchecking everything leaves no card.
    Marcar(t, QStringLiteral("-1"));
    EXPECT_EQ(v->model()->rowCount(), 0);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Code 1 of unit 12 and code 11 of unit 2 of one classification would run
// together into one key ("01112"): each is a node of its own.
TEST_F(Tiquetes, DosProductosDeClavesParecidasSonNodosDistintos) {
    // UPDATE OR INSERT lets the test use low unit codes whether or not the store already holds
    // them.
    for (const char* u : {"(12, 'DOCENA', 'DOC')", "(2, 'PAR', 'PAR')"})
        Ejecutar(QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES ") + QLatin1String(u) +
                 QStringLiteral(" MATCHING (CODIGO)"));
    // The replace appends the classification: "(1, 12, 'HUEVOS')" becomes "(1, 12, 'HUEVOS',
    // '01')".
    for (const char* p : {"(1, 12, 'HUEVOS')", "(11, 2, 'MEDIAS')"})
        Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES ") +
                 QString::fromLatin1(p).replace(QStringLiteral("')"), QStringLiteral("', '01')")));
    auto* t = Abrir();
    ASSERT_NE(t, nullptr);
    QTreeWidgetItem* huevos = t->Arbol()->Nodo(QStringLiteral("01-1-12"));
    QTreeWidgetItem* medias = t->Arbol()->Nodo(QStringLiteral("01-11-2"));
    ASSERT_NE(huevos, nullptr);
    ASSERT_NE(medias, nullptr);
    EXPECT_EQ(huevos->text(0), u"HUEVOS [DOCENA]");
    EXPECT_EQ(medias->text(0), u"MEDIAS [PAR]");
    // The two seeded products of '01' plus these two; a merged node would leave three.
    EXPECT_EQ(t->Arbol()->Nodo(QStringLiteral("01"))->childCount(), 4);
}

TEST_F(Tiquetes, SinProductosLaPantallaLoDiceYSeCierra) {
    Ejecutar(QStringLiteral("DELETE FROM PRODUCTO"));
    TFrmPsPrincipal* p = Principal();
    ASSERT_NE(p, nullptr);
    // The option is opened by hand rather than through Abrir, because here the screen is expected
    // to close itself.
    OpcionSeleccionada = 1250;
    // QPointer turns null when the widget is destroyed, so the check below can tell that the
    // window is gone without touching a dead object.
    QPointer<QWidget> w = p->AbrirOpcion(1250);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existen artículos creados. Revise.")});
    EXPECT_TRUE(w.isNull());
}

TEST_F(Tiquetes, LasOpcionesCambianLasFilasYElMismoUsuarioLasRecupera) {
    auto* t = Abrir();
    ASSERT_NE(t, nullptr);
    TVistaTarjetas* v = t->Tarjetas();
    // This reference belongs to the dialog of the window opened first. After that window is closed
    // the controls must be fetched again, as is done further down.
    auto& u = t->Opciones()->Controles();
    const int unidad = Columna(v, QStringLiteral("SUBCODIGO"));
    ASSERT_GE(unidad, 0);
    // " Datos a mostrar " lists the 22 rows; "CÓDIGO UNIDAD" unchecked hides it.
    ASSERT_EQ(u.LstDatos->count(), 22);
    QListWidgetItem* item = u.LstDatos->findItems(QStringLiteral("CÓDIGO UNIDAD"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    // The change reaches the cards at once; the dialog does not have to be accepted.
    item->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(v->FilasVisibles().contains(unidad));
    // The focused row (the first one) without its caption.
    EXPECT_EQ(u.LblCampo->text(), u"CÓDIGO ARTÍCULO");
    EXPECT_TRUE(u.EdtTexto->isEnabled());
    // Without a caption there is nothing to edit or align, so its text and alignment controls are
    // disabled with it.
    u.ChkMostrar->setChecked(false);
    EXPECT_FALSE(v->Fila(0).mostrarTitulo);
    EXPECT_FALSE(u.EdtTexto->isEnabled());
    EXPECT_FALSE(u.CbxAlineacionTitulo->isEnabled());
    // Another row focused: its own settings; its caption and style changed.
    const int nombre = Columna(v, QStringLiteral("NOMBRE"));
    v->EnfocarFila(nombre);
    EXPECT_EQ(u.LblCampo->text(), u"NOMBRE");
    EXPECT_TRUE(u.EdtTexto->isEnabled());
    u.EdtTexto->setText(QStringLiteral("ARTÍCULO"));
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the test emits
    // it itself.
    emit u.EdtTexto->textEdited(u.EdtTexto->text());
    EXPECT_EQ(u.LblCampo->text(), u"ARTÍCULO");
    u.ChkNegrita->setChecked(true);
    u.SpnTamano->setValue(14);
    u.CbxColorTexto->setCurrentText(QStringLiteral("red"));
    // Index 2 is right alignment, as the check on the row shows.
    u.CbxAlineacion->setCurrentIndex(2);
    EXPECT_EQ(v->Fila(nombre).titulo, u"ARTÍCULO");
    EXPECT_EQ(v->Fila(nombre).alineacion, Qt::AlignRight);
    // The name's row moved to the top with the keyboard.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(v, Qt::Key_Up, Qt::ControlModifier);
    // By default the name is the fifth row, after the code, unit code, unit name and unit
    // abbreviation. Its index stays the same after the move; only its place in this list changes.
    EXPECT_EQ(v->FilasVisibles().value(0), nombre);

    // The same user opening the option again gets it all back.
    QPointer<QWidget> ventana = t->parentWidget();
    ASSERT_FALSE(ventana.isNull());
    ventana->close();
    Esperar();
    // The old t and v point into the closed window, so both are taken anew.
    t = Abrir();
    ASSERT_NE(t, nullptr);
    v = t->Tarjetas();
    EXPECT_FALSE(v->FilasVisibles().contains(unidad));
    EXPECT_FALSE(v->Fila(0).mostrarTitulo);
    EXPECT_EQ(v->FilasVisibles().value(0), nombre);
    EXPECT_EQ(v->Fila(nombre).titulo, u"ARTÍCULO");
    EXPECT_EQ(v->Fila(nombre).alineacion, Qt::AlignRight);
    const TEstiloCampo* estilo = v->Fila(nombre).estilo;
    ASSERT_NE(estilo, nullptr);
    EXPECT_TRUE(estilo->Fuente.bold());
    EXPECT_EQ(estilo->Fuente.pointSize(), 14);
    EXPECT_EQ(estilo->ColorTexto, QColor(Qt::red));
    QListWidgetItem* otra =
        t->Opciones()->Controles().LstDatos->findItems(QStringLiteral("CÓDIGO UNIDAD"), Qt::MatchExactly).value(0);
    // The dialog must agree with the cards: the hidden row also comes back unchecked in the list.
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->checkState(), Qt::Unchecked);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Tiquetes, ImprimirYVerComoEscribenLasTarjetasMarcadas) {
    auto* t = Abrir();
    ASSERT_NE(t, nullptr);
    Marcar(t, QStringLiteral("01"));
    // Fewer rows make the golden text short: the characteristics hidden.
    auto& u = t->Opciones()->Controles();
    // Ten of the 22 rows are hidden this way, which leaves the twelve fields of the exported
    // record below.
    for (int i = 0; i < u.LstDatos->count(); ++i)
        if (u.LstDatos->item(i)->text().startsWith(QStringLiteral("CARACTERÍSTICA")))
            u.LstDatos->item(i)->setCheckState(Qt::Unchecked);

    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // Taken before the move: the unique_ptr changes hands but the object stays where it is, so
    // falsa is valid for as long as instalada holds it.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    t->ImprimirClick();  // the dialog cancelled: nothing printed
    EXPECT_TRUE(falsa.archivosPdf.isEmpty());
    // From here the settings dialog counts as accepted; with no callback set it counted as
    // cancelled.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    t->ImprimirClick();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QStringList lineas = prueba::LineasPdf(falsa.archivosPdf.front());
    prueba::CompararConEsperado(lineas.join(u'\n') + u'\n', QStringLiteral("tiquetes_productos.txt"));

    // "Ver como": one record per card, its shown rows as the fields.
    const QString archivo = carpeta_ + QStringLiteral("/tiquetes.txt");
    ExportarModelo(OrigenDeGrilla(t->Tarjetas()), FormatoExportacion::TextoSeparado, archivo);
    QFile e(archivo);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    // Records end in CRLF, so the split leaves an empty last piece, which SkipEmptyParts drops.
    const QStringList registros = QString::fromLatin1(e.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(registros.size(), 2);
    // The export writes the display texts, "19 %" and "$ 8,000", rather than raw numbers. An empty
    // field keeps its place between two separators.
    EXPECT_EQ(registros[0], QStringLiteral("101;91;KILO;KG;CERDO;REF-C;7709876543210;01;;19 %;$ 8,000;0.00"));
    EXPECT_TRUE(registros[1].startsWith(QStringLiteral("100;91;KILO;KG;RES MOLIDA;REF-B;")));
    EXPECT_TRUE(registros[1].endsWith(QStringLiteral(";20.00")));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
