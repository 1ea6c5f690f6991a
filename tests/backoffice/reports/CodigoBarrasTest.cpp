// The barcode labels (1249) and tickets (1251): the symbology names, the
// rows and barcodes the copies give, alone; through the launcher on a copy
// of the shared install, the labels of products of several symbologies
// written as a PDF whose page, turned into a picture, zbarimg reads back,
// and a code its symbology refuses named while the others print.
#include "backoffice/reports/UntPsInfoCodigoBarras.h"
#include "backoffice/reports/UntPsReportes.h"

#include "backoffice/core/DespachoPantallas.h"
#include "common/UntQvcxDBTreeList.h"
#include "printing/CodigoBarras.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/LanzadorPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Checks barcode output at two levels. The helpers and both report classes are first fed hand-made
// articles and read in memory; the Etiquetas fixture then seeds database rows and drives the label
// screen until a PDF exists. Both levels mix codes that fit their symbology with letters given to
// EAN-13, so a refusal is seen beside articles that print. The last test needs pdftoppm and
// zbarimg to be runnable, because the printed bars are judged by decoding them and not by the
// report's own data.
QUORVI_ENTORNO(new prueba::EntornoQt);

using impresion::TElementoBanda;

TEST(CodigoBarras, LosNombresDeSimbologia) {
    // Stops the test on a wrong size, so front() and back() below cannot run on an empty list.
    ASSERT_EQ(impresion::NombresTipoBarras().size(), 23);
    EXPECT_EQ(impresion::NombresTipoBarras().front(), u"bcCode_2_5_interleaved");
    EXPECT_EQ(impresion::NombresTipoBarras().back(), u"bcCodeEAN128C");
    // The last two pairs fix the fallback: an empty name and an unlisted one both give EAN-13.
    // Subsets B and C of Code 128 share one display name.
    for (auto [tipo, nombre] :
         {std::pair{"bcCode39", "Code 39"}, std::pair{"bcCode128B", "Code 128"}, std::pair{"bcCode128C", "Code 128"},
          std::pair{"bcCodeUPC_A", "UPC-A"}, std::pair{"bcCodeEAN13", "EAN-13"}, std::pair{"", "EAN-13"},
          std::pair{"bcCodeRaro", "EAN-13"}})
        EXPECT_EQ(impresion::NombreSimbologia(impresion::TipoBarras(QLatin1String(tipo))), QLatin1String(nombre))
            << tipo;
    // The accepted call leaves out the error argument, so it is optional; the refused one must
    // fill it.
    QString error;
    EXPECT_TRUE(impresion::CodigoBarrasValido(QStringLiteral("7701234567897"), impresion::TipoBarras({})));
    EXPECT_FALSE(impresion::CodigoBarrasValido(QStringLiteral("ABC"), impresion::TipoBarras({}), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The first article has no symbology and so counts as EAN-13. The third asks for EAN-13 with
// letters, which makes two printable articles and one refused in both tests that use this list.
std::vector<TArticuloBarras> Articulos() {
    return {{QStringLiteral("7701234567897"),
             {},
             QStringLiteral("TORNILLO"),
             QStringLiteral("REF-1"),
             Moneda::DesdeDouble(19),
             Moneda::DesdeDouble(1500)},
            {QStringLiteral("ABC-123"), QStringLiteral("bcCode39"), QStringLiteral("TUERCA"), QStringLiteral("REF-2"),
             Moneda(), Moneda::DesdeDouble(300)},
            {QStringLiteral("LETRAS"), QStringLiteral("bcCodeEAN13"), QStringLiteral("MALO"), {}, Moneda(), Moneda()}};
}

// Counts barcode elements in the band's design, not bars printed: the result does not grow with
// the number of records.
int Barras(const impresion::TBandaInforme& b) {
    return int(std::count_if(b.Elementos.begin(), b.Elementos.end(),
                             [](const TElementoBanda& e) { return e.clase == TElementoBanda::Clase::Barras; }));
}

TEST(CodigoBarras, LasCopiasDanLasFilasYLasBarras) {
    // Copies widen the detail band instead of adding records: 6 copies give six barcode elements
    // and still two records, and 0 copies give no barcode but keep both records.
    for (int copias : {0, 1, 6}) {
        TFrmPsInfoCodigoBarras e(Articulos(), copias, true);
        EXPECT_EQ(Barras(e.QuickRep1().Detalle), copias);
        // The refused code is left out and named.
        EXPECT_EQ(e.CdsArticulos.RecordCount(), 2);
        ASSERT_EQ(e.ArticulosRechazados.size(), 1);
        EXPECT_TRUE(e.ArticulosRechazados.front().startsWith(QStringLiteral("MALO \"LETRAS\" (EAN-13): ")));
    }
    // Four copies of two articles: four rows, each with one article on both sides.
    TFrmPsInfoTiquetesCodigoBarras t(Articulos(), 4);
    // Each row holds two tickets, so 4 copies take 4 / 2 = 2 rows per article, and the two
    // accepted articles give 4 rows.
    ASSERT_EQ(t.CdsTiquetes.RecordCount(), 4);
    QStringList filas;
    for (t.CdsTiquetes.First(); !t.CdsTiquetes.Eof(); t.CdsTiquetes.Next())
        filas << t.CdsTiquetes.FieldByName(QStringLiteral("DESCRIPCION")).AsString() + u'|' +
                     t.CdsTiquetes.FieldByName(QStringLiteral("DESCRIPCION_2")).AsString();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("TORNILLO|TORNILLO"), QStringLiteral("TORNILLO|TORNILLO"),
                                  QStringLiteral("TUERCA|TUERCA"), QStringLiteral("TUERCA|TUERCA")}));
    // One barcode for each side of the ticket row.
    EXPECT_EQ(Barras(t.QckRepTiquetes().Detalle), 2);
    t.QckRepTiquetes().Preparar(QSizeF(740, 980));
    const QStringList textos = t.QckRepTiquetes().TextosPaginas().front();
    // TORNILLO supplies 1500, shown as "1,500.00", and the rate 19; finding REF-2 as well shows
    // that the second article shares the first page.
    for (const char* esperado : {"PRECIO UNIT.", "1,500.00", "TARIFA IVA", "19", "7701234567897", "REF-2"})
        EXPECT_TRUE(textos.contains(QLatin1String(esperado))) << esperado;
}

class Etiquetas : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        RegistrarPantallasBackroom();
        // The unit, the level and the classification go in before the products, whose rows name
        // unit 91 and class '01'.
        Ejecutar(
            QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (91, 'UNIDAD', 'UND') "
                           "MATCHING (CODIGO)"));
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'FERRETERIA', 1)"));
        // Each tuple's closing parenthesis is replaced by the two shared columns, so "(1, ...,
        // NULL)" becomes "(1, ..., NULL, 91, '01')". Every ")" is replaced, so no name or code
        // here may contain one.
        for (const char* p : {"(1, 'TORNILLO', '7701234567897', NULL)", "(2, 'TUERCA', 'ABC-123', 'bcCode39')",
                              "(3, 'ARANDELA', 'Arandela-12', 'bcCode128B')", "(4, 'MALO', 'LETRAS', 'bcCodeEAN13')"})
            Ejecutar(
                QStringLiteral("INSERT INTO PRODUCTO (CODIGO, NOMBRE, CODIGO_BARRAS, TIPO_CODIGO_BARRAS, SUBCODIGO, "
                               "CLASIFICACION) VALUES ") +
                QString::fromLatin1(p).replace(QStringLiteral(")"), QStringLiteral(", 91, '01')")));
    }
    // Runs a program to its end and returns its standard output. A failed start or a run over 60
    // seconds marks the test as failed but does not stop it.
    static QString Programa(const QString& programa, const QStringList& argumentos) {
        QProcess p;
        p.start(programa, argumentos);
        EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(Etiquetas, LasBarrasImpresasSeLeenDeVuelta) {
    TFrmPsReportes* k = AbrirPantalla<TFrmPsReportes>(1249);
    ASSERT_NE(k, nullptr);
    auto* tabs = prueba::H<QTabWidget>(k, "cxPageControl1");
    tabs->setCurrentWidget(prueba::H<QWidget>(k, "cxTabArticuloClasificacion"));
    prueba::Esperar();
    auto* arbol = prueba::H<TQvcxDBTreeList>(k, "HecxDBTreeList2");
    ASSERT_NE(arbol->Nodo(QStringLiteral("-1")), nullptr);
    // Inverting the mark of node "-1" alone is enough to select the four products: three are
    // printed and one is refused.
    arbol->setCurrentItem(arbol->Nodo(QStringLiteral("-1")));
    arbol->InvertirMarca();
    prueba::H<QSpinBox>(k, "splUno")->setValue(1);
    prueba::H<QCheckBox>(k, "cxCheckBoxUno")->setChecked(true);
    const QString ruta = carpeta_ + QStringLiteral("/1249.pdf");
    prueba::AceptarEnPdf(k, ruta);
    // Exactly two messages, the refusal before the end notice; the assertion also guards the
    // indexing below.
    ASSERT_EQ(mensajes_.size(), 2) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("MALO [UNIDAD] \"LETRAS\" (EAN-13)")))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[1].endsWith(QStringLiteral("| Impresión finalizada."))) << mensajes_[1].toStdString();
    const QString png = carpeta_ + QStringLiteral("/1249");
    // With -singlefile pdftoppm writes one page and adds no page number, so the picture is the
    // given path plus ".png".
    Programa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), ruta, png});
    // zbarimg prints one "SYMBOLOGY:data" line per symbol, and -q drops its summary. The lines are
    // sorted because their order depends on the scan, not on the products.
    QStringList leidos = Programa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")})
                             .split(u'\n', Qt::SkipEmptyParts);
    leidos.sort();
    EXPECT_EQ(leidos, (QStringList{QStringLiteral("CODE-128:Arandela-12"), QStringLiteral("CODE-39:ABC-123"),
                                   QStringLiteral("EAN-13:7701234567897")}));
}

}  // namespace
