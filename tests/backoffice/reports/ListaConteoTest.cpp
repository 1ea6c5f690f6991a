// The count lists (1252 on sheets, 1253 for roll printers): the columns the
// options give and the roll's text column alone; through the launcher on a
// copy of the shared install, the lists of the checked articles written as
// PDFs against their golden texts, the stock filter, the empty list, and the
// work table left as it was found.
#include "backoffice/reports/UntPsInfoListaConteo.h"
#include "backoffice/reports/UntPsReportes.h"

#include "backoffice/core/DespachoPantallas.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "platform/Reloj.h"
#include "printing/UntPsPreviewInformes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/ArticulosConteo.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/backoffice/reports/LanzadorPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Keeps the order ColumnasListaConteo returns, so comparing this list checks both which columns
// are chosen and their sequence on the sheet.
QStringList Titulos(const TParametrosListaConteo& p) {
    QStringList t;
    for (const TColumnaConteo& c : ColumnasListaConteo(p))
        t << c.titulo;
    return t;
}

TEST(ListaConteo, LasColumnasDeLasOpciones) {
    const QString n = QStringLiteral("Nombre del artículo"), r = QStringLiteral("Referencia"),
                  u = QStringLiteral("Ubicación"), b = QStringLiteral("Cód Barras"), e = QStringLiteral("Existencias"),
                  c1 = QStringLiteral("Conteo 1"), c2 = QStringLiteral("Conteo 2"), c3 = QStringLiteral("Conteo 3");
    // One choice of options and the titles it must give; nombre goes only into the failure
    // messages.
    struct Caso {
        const char* nombre;
        TOrdenConteo orden;
        int conteos;
        bool producto, referencia, ubicacion, barras, existencias;
        QStringList titulos;
    };
    for (const Caso& k : {
             Caso{"lo de siempre", TOrdenConteo::Clasificacion, 1, true, false, false, false, true, {n, c1, e}},
             Caso{"dos conteos", TOrdenConteo::Producto, 2, true, false, false, false, false, {n, c1, c2}},
             Caso{"todo", TOrdenConteo::Ubicacion, 3, true, true, true, true, true, {n, r, u, c1, c2, c3, b, e}},
             Caso{"por referencia", TOrdenConteo::Referencia, 1, true, true, true, true, false, {r, n, b, u, c1}},
             Caso{"clasificacion sin nombre",
                  TOrdenConteo::Clasificacion,
                  1,
                  false,
                  true,
                  true,
                  false,
                  false,
                  {r, u, c1}},
         }) {
        // A new object for each case, so no option of the previous one carries over.
        TParametrosListaConteo p;
        p.orden = k.orden;
        p.conteos = k.conteos;
        p.producto = k.producto;
        p.referencia = k.referencia;
        p.ubicacion = k.ubicacion;
        p.codigoBarras = k.barras;
        p.existencias = k.existencias;
        EXPECT_EQ(Titulos(p), k.titulos) << k.nombre;
        // Left to right, none over the next, all on the sheet.
        const std::vector<TColumnaConteo> cs = ColumnasListaConteo(p);
        // Starts at 1 because each column is measured against the one before it. The comparison is
        // strict: two columns sharing an edge also fail.
        for (size_t i = 1; i < cs.size(); ++i)
            EXPECT_GT(cs[i].marco.left(), cs[i - 1].marco.right()) << k.nombre << " " << i;
        // With the columns known to run left to right, the last right edge is the furthest, so
        // this one check keeps the whole row within 720. back() needs a column to exist; each case
        // expects at least three.
        EXPECT_LE(cs.back().marco.right(), 720) << k.nombre;
    }
    // By reference: name and barcode 2 apart; by classification without the
    // name, the location 10 after the reference.
    TParametrosListaConteo p;
    // producto is not set here, so the name comes from the default. With the reference leading,
    // indexes 0, 1 and 2 are reference, name and barcode.
    p.orden = TOrdenConteo::Referencia;
    p.referencia = p.codigoBarras = true;
    std::vector<TColumnaConteo> cs = ColumnasListaConteo(p);
    EXPECT_EQ(cs[0].marco.left(), 0);
    EXPECT_EQ(cs[1].marco.left() - cs[0].marco.right(), 2);
    EXPECT_EQ(cs[2].marco.left() - cs[1].marco.right(), 2);
    // Back to the defaults, or the order by reference and the barcode set above would still apply
    // to the second layout.
    p = {};
    p.producto = false;
    p.referencia = p.ubicacion = true;
    cs = ColumnasListaConteo(p);
    EXPECT_EQ(cs[0].marco.left(), 0);
    EXPECT_EQ(cs[1].marco.left() - cs[0].marco.right(), 10);
}

TEST(ListaConteo, LaColumnaDeTextoDeLaTirilla) {
    // 40 characters, the 19th being the blank after "cabeza". A cut at 19 therefore also shows
    // whether that trailing blank is kept.
    const QString largo = QStringLiteral("Tornillo de cabeza hexagonal galvanizado");
    // Only the three flags and the name vary; the reference and the barcode passed are the same in
    // each case.
    struct Caso {
        bool producto, referencia, barras;
        QString nombre;
        QString texto;
    };
    // Reference or barcode goes before the name. The long name is cut when it shares the column
    // with the reference, and comes back whole when it stands alone. Reference and barcode
    // together, or no option at all, give an empty text.
    for (const Caso& c : {
             Caso{true, false, false, QStringLiteral("Tornillo"), QStringLiteral("Tornillo")},
             Caso{false, true, false, QStringLiteral("Tornillo"), QStringLiteral("REF-1")},
             Caso{true, true, false, QStringLiteral("Tornillo"), QStringLiteral("REF-1 Tornillo")},
             // The name's first 19 characters, its blank included.
             Caso{true, true, false, largo, QStringLiteral("REF-1 Tornillo de cabeza ")},
             Caso{false, false, true, QStringLiteral("Tornillo"), QStringLiteral("7701234567897")},
             Caso{true, false, true, QStringLiteral("Tornillo"), QStringLiteral("7701234567897 Tornillo")},
             Caso{true, false, false, largo, largo},
             // Refused by the launcher: no text.
             Caso{false, true, true, QStringLiteral("Tornillo"), {}},
             Caso{false, false, false, QStringLiteral("Tornillo"), {}},
         }) {
        TParametrosListaConteo p;
        p.producto = c.producto;
        p.referencia = c.referencia;
        p.codigoBarras = c.barras;
        // The cases have no label, so a failure is told apart by its three flags and its name.
        EXPECT_EQ(TextoTirilla(p, c.nombre, QStringLiteral("REF-1"), QStringLiteral("7701234567897")), c.texto)
            << c.producto << c.referencia << c.barras << " " << c.nombre.toStdString();
    }
}

// Each test gets its own store with the count articles loaded. Lanzador opens the option and
// checks a classification, Mostrar picks the columns, and FilasTrabajo tells whether printing left
// rows behind.
class Conteo : public prueba::PruebaBackroom {
protected:
    // The base goes first: the statements below run against the store it sets up.
    void SetUp() override {
        PruebaBackroom::SetUp();
        RegistrarPantallasBackroom();
        for (const QString& s : prueba::SentenciasArticulosConteo())
            Ejecutar(s);
    }
    // The launcher of the option with the node of clave checked.
    TFrmPsReportes* Lanzador(int opcion, const QString& clave) {
        // Null when the screen does not open. It is passed on, so each test must assert the
        // pointer before using it.
        TFrmPsReportes* k = AbrirPantalla<TFrmPsReportes>(opcion);
        if (!k)
            return nullptr;
        auto* tabs = prueba::H<QTabWidget>(k, "cxPageControl1");
        tabs->setCurrentWidget(prueba::H<QWidget>(k, "cxTabArticuloClasificacion"));
        prueba::Esperar();
        // An empty key leaves the whole tree unchecked, which is how the test of the empty list
        // gets its launcher.
        if (!clave.isEmpty()) {
            auto* arbol = prueba::H<TQvcxDBTreeList>(k, "HecxDBTreeList2");
            EXPECT_NE(arbol->Nodo(clave), nullptr) << clave.toStdString();
            // InvertirMarca takes no node and works on the current one, so the wanted node is made
            // current first. It toggles: one call checks a node that starts unchecked, a second
            // would clear it.
            arbol->setCurrentItem(arbol->Nodo(clave));
            arbol->InvertirMarca();
        }
        return k;
    }
    // Sets every item, not just the ones listed, so a later call replaces the earlier choice: {0,
    // 2} after {0, 1} unchecks item 1. The numbers are positions in the combo.
    static void Mostrar(TFrmPsReportes* k, std::initializer_list<int> items) {
        auto* m = prueba::H<TQVChComboBox>(k, "cxComboCheckUno");
        for (int i = 0; i < m->count(); ++i)
            m->MarcarItem(i, std::find(items.begin(), items.end(), i) != items.end());
    }
    // QUORVI_CAPTURAS=<folder>: the report on screen, as a PNG to look at.
    static void Capturar(TFrmPsReportes* k, const QString& nombre) {
        const QString carpeta = qEnvironmentVariable("QUORVI_CAPTURAS");
        if (carpeta.isEmpty())
            return;
        // Index 0 sends the report to the screen; AceptarEnPdf uses index 1 for the file.
        prueba::H<QComboBox>(k, "cxCbImpresoras")->setCurrentIndex(0);
        // Registered before the click, because the preview is modal and the click does not return
        // until it closes. The handler has to close it, or the test would wait there.
        prueba::EnModalDe<TFrmPreviewQuorvi>([carpeta, nombre](TFrmPreviewQuorvi* p) {
            prueba::Esperar();
            p->grab().save(carpeta + u'/' + nombre);
            p->close();
        });
        prueba::H<QPushButton>(k, "BtnAceptar")->click();
        prueba::Esperar();
    }
    // Counts all the rows, whoever wrote them, so a test that plants a row expects 1 and not 0.
    int FilasTrabajo() { return Valor(QStringLiteral("SELECT COUNT(*) FROM INVENTARIO_FISICO")).toInt(); }
};

TEST_F(Conteo, LaListaDeHojasTraeLaClasificacionMarcadaConDosConteos) {
    // Holds the clock for the whole test, so that a date or time printed in the report matches the
    // golden text on whatever day it runs.
    const plataforma::RelojFijo reloj(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    // A row an older program left committed: not this list's, and left alone.
    Ejecutar(
        QStringLiteral("INSERT INTO INVENTARIO_FISICO (CODIGO_ARTICULO, SUBCODIGO, FECHA_EXISTENCIAS) VALUES (3, "
                       "91, '2026-03-01')"));
    TFrmPsReportes* k = Lanzador(1252, QStringLiteral("01"));
    ASSERT_NE(k, nullptr);
    // Two count columns: "Conteo 2" must appear below and "Conteo 3" must not.
    prueba::H<QSpinBox>(k, "splUno")->setValue(2);
    // Items 0 and 1 are the name and the reference; item 2, the location, stays off until the
    // second print.
    Mostrar(k, {0, 1});
    const QString ruta = carpeta_ + QStringLiteral("/1252.pdf");
    prueba::AceptarEnPdf(k, ruta);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada."))) << mensajes_.last().toStdString();
    const QStringList lineas = prueba::LineasPdf(ruta);
    const QString todo = lineas.join(u'\n');
    for (const char* esperado : {"Tornillo", "Tuerca", "REF-1", "Conteo 1", "Conteo 2", "Clasificación:  FERRETERIA"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(esperado))) << esperado << "\n" << todo.toStdString();
    // Jabon is article 3, the one in the leftover row. Its absence shows that the list does not
    // pick up rows it did not write.
    for (const char* ausente : {"Jabon", "ASEO", "Conteo 3", "Ubicación"})
        EXPECT_FALSE(todo.contains(QString::fromUtf8(ausente))) << ausente;
    // join puts no break after the last line, so it is added to match the golden file.
    prueba::CompararConEsperado(todo + u'\n', QStringLiteral("lista_conteo.txt"));
    // The list's rows went with it; the old one stays.
    EXPECT_EQ(FilasTrabajo(), 1);

    // Again by location, with its column: one group per location.
    prueba::H<QComboBox>(k, "cxCbUno")->setCurrentIndex(3);
    // The name and the location now, without the reference. The launcher is the same one, so
    // options not touched here keep their values.
    Mostrar(k, {0, 2});
    prueba::AceptarEnPdf(k, ruta);
    const QStringList porUbicacion = prueba::LineasPdf(ruta);
    // The colon picks the group headings and leaves out the column title "Ubicación". Comparing
    // the whole list also proves that each location heads one group, A-1 before A-2.
    EXPECT_EQ(porUbicacion.filter(QStringLiteral("Ubicación:")),
              (QStringList{QStringLiteral("Ubicación:  A-1"), QStringLiteral("Ubicación:  A-2")}))
        << porUbicacion.join(u'\n').toStdString();
    EXPECT_EQ(FilasTrabajo(), 1);
    Capturar(k, QStringLiteral("vista_1252.png"));
}

TEST_F(Conteo, LaTirillaSoloConExistenciaYReferenciaConNombre) {
    const plataforma::RelojFijo reloj(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    // This node reaches beyond one classification: Jabon, absent from the list of "01", prints
    // here beside Tornillo.
    TFrmPsReportes* k = Lanzador(1253, QStringLiteral("-1"));
    ASSERT_NE(k, nullptr);
    Mostrar(k, {0, 1});
    // The stock filter. Of the three articles, with stocks -2, 0 and 5, it drops just the one at
    // zero.
    prueba::H<QCheckBox>(k, "cxCheckBoxDos")->setChecked(true);
    const QString ruta = carpeta_ + QStringLiteral("/1253.pdf");
    prueba::AceptarEnPdf(k, ruta);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada."))) << mensajes_.last().toStdString();
    const QStringList lineas = prueba::LineasPdf(ruta);
    const QString todo = lineas.join(u'\n');
    // Stock −2 prints, 0 does not.
    EXPECT_TRUE(todo.contains(QStringLiteral("REF-1 Tornillo  __________  -2"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("REF-3 Jabon  __________  5"))) << todo.toStdString();
    EXPECT_FALSE(todo.contains(QStringLiteral("Tuerca")));
    // "Artículo" is titled for the name alone.
    EXPECT_FALSE(todo.contains(QStringLiteral("Artículo  ")));
    prueba::CompararConEsperado(todo + u'\n', QStringLiteral("lista_conteo_tirilla.txt"));
    // No row was planted in this test, so the table must be empty again, not back at one row.
    EXPECT_EQ(FilasTrabajo(), 0);

    // Without the filter the zero stock prints too.
    prueba::H<QCheckBox>(k, "cxCheckBoxDos")->setChecked(false);
    // Writes to the same path, so what is read next comes from this second print, where only the
    // filter has changed.
    prueba::AceptarEnPdf(k, ruta);
    EXPECT_TRUE(prueba::LineasPdf(ruta).join(u'\n').contains(QStringLiteral("REF-2 Tuerca  __________  0")));
    EXPECT_EQ(FilasTrabajo(), 0);
    Capturar(k, QStringLiteral("vista_1253.png"));
}

TEST_F(Conteo, SinArticulosEnPantallaNoHayDatos) {
    TFrmPsReportes* k = Lanzador(1252, {});
    ASSERT_NE(k, nullptr);
    // Drops anything reported while the launcher opened; the comparison below is with the whole
    // list of messages.
    mensajes_.clear();
    prueba::H<QPushButton>(k, "BtnAceptar")->click();
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No hay datos disponibles para este informe")});
}

}  // namespace
