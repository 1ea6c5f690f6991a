// The layout renderer and the print variables on copies of the shared store:
// the variables' rules and formats, paging, detail grids, text wrapping,
// the destinations (fake printer, preview files, a PDF without printer), QR
// codes, and two shipped layouts compared with their golden pages.
#include "printing/UntImpresorFormas.h"
#include "printing/UntPrintPreview.h"
#include "printing/UntPsDMImpresion.h"

#include "common/FncQuorvi.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/printing/TiendaImpresion.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace impresion;

QUORVI_ENTORNO(new prueba::EntornoQt);

// A print set of string fields named as given, one row per list of values.
std::unique_ptr<datos::TClientDataSet> Conjunto(const QStringList& campos, const std::vector<QStringList>& filas) {
    // All fields are strings, even amounts and codes, so the renderer has to convert them itself.
    // The size of 250 leaves room for the longest texts used here.
    auto ds = std::make_unique<datos::TClientDataSet>();
    for (const QString& c : campos)
        ds->AddField(c, datos::ftString, 250);
    ds->CreateDataSet();
    for (const QStringList& f : filas) {
        QVariantList valores;
        for (const QString& v : f)
            valores << v;
        ds->AppendRecord(valores);
    }
    // Returns to the first row, as appending moves the cursor and the tests expect printing to
    // begin with the first record.
    ds->First();
    return ds;
}

// The texts of a page, trimmed and without blanks, in the order in which TextosDePagina gives
// them. That is not necessarily from top to bottom: the balance test gets the lower field first.
QStringList Textos(const QPicture& pagina) {
    QStringList t;
    for (const TTextoPagina& x : TextosDePagina(pagina))
        if (!x.texto.trimmed().isEmpty())
            t << x.texto.trimmed();
    return t;
}

// Runs an external program and returns its standard output, waiting at most 60 seconds. A program
// that is not installed gives an empty text rather than an error, so the caller's comparison is
// what fails.
QString Programa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

ObjetoFormato Campo(int variable, int arriba, int izquierda = 10, int ancho = 200, bool hojaFin = false) {
    return prueba::CampoDePrueba(variable, arriba, izquierda, ancho, hojaFin);
}

// A grid with all four kinds of lines on. Each line adds a pixel, so a row takes 12 + 1 and the
// title 14 + 1, the figures that the paging tests count with. Columns are 140 wide and titled by
// variable, for instance T54.
ObjetoFormato RejillaImpresor(const QString& forma, int arriba, int alto, std::vector<int> variables) {
    ObjetoFormato o{.clase = ClaseObjeto::Detalle,
                    .nombre = QStringLiteral("Detalle1"),
                    .arriba = arriba,
                    .izquierda = 10,
                    .ancho = 300,
                    .alto = alto,
                    .color = kBlanco};
    o.formaImpresion = forma;
    o.altoRenglon = 12;
    o.altoTitulo = 14;
    o.titulos = true;
    o.lineasHorizontales = o.lineasVerticales = o.lineasHorizontalesTitulo = o.lineasVerticalesTitulo = true;
    for (int v : variables) {
        ColumnaDetalle c;
        c.titulo = QStringLiteral("T%1").arg(v);
        c.ancho = 140;
        c.fuente = c.fuenteTitulo = {QStringLiteral("Arial"), 8, 0, {}};
        c.color = c.colorTitulo = kBlanco;
        c.variable = v;
        o.columnas.push_back(c);
    }
    return o;
}

// Stores layouts through the data module and prints them on the fake printer, which keeps the
// pages for inspection. Most tests call Grabar, build their sets with Conjunto and then call
// Imprimir with the returned code.
class Impresor : public prueba::TiendaImpresion {
protected:
    void SetUp() override {
        TiendaImpresion::SetUp();
        // Amounts with two decimals, as a store would set them.
        prueba::Ejecutar(db_, {QStringLiteral("UPDATE VARIABLES SET FORMATO = '5', DECIMALES = 2 WHERE CODIGO IN "
                                              "(27, 30, 31, 36, 56, 57, 418, 420, 430)")});
    }
    void TearDown() override {
        // A test may install a balance function that captures its own local variables by
        // reference, so it must not outlive the test.
        InstalarSaldoCliente({});
        TiendaImpresion::TearDown();
    }

    // Stores the objects as a new layout, 320 pixels wide, and returns its code: 801 for the first
    // in a test, 802 for the next. Printing reads the layout by this code, so it has to be stored
    // first.
    int Grabar(std::vector<ObjetoFormato> objetos, int alto = 500) {
        Formato f;
        f.codigo = 800 + ++formatos_;
        f.nombre = QStringLiteral("PRUEBA");
        f.ancho = 320;
        f.alto = alto;
        f.objetos = std::move(objetos);
        dm_.GrabarFormato(f);
        return f.codigo;
    }

    // Fills in the arguments that seldom vary: customer 900123, 7 March 2024 and a file called doc
    // in the test's folder. The second set comes after the destination here but before it in
    // ImprimirFormato.
    bool Imprimir(TFrmImpresorFormas& r, int formato, datos::TDataSet* detalle, datos::TDataSet* maestro,
                  qint16 destino = kDestinoImpresora, datos::TDataSet* segundo = nullptr, bool guardar = false) {
        return r.ImprimirFormato(formato, detalle, maestro, segundo, destino, false, false, QStringLiteral("900123"), 1,
                                 QDateTime(QDate(2024, 3, 7), QTime()), guardar, carpeta_ + u'/', QStringLiteral("doc"),
                                 kAltoImagenPdf, kAnchoImagenPdf);
    }

    int formatos_ = 0;
};

// ---- The variables ---------------------------------------------------------------------

TEST_F(Impresor, ValoresDeLasVariables) {
    // These updates replace part of the formats given by SetUp, so that 27, 30 and 31 each follow
    // a different rule and 37 has no rule at all.
    prueba::Ejecutar(db_,
                     {QStringLiteral("UPDATE VARIABLES SET FORMATO = '0' WHERE CODIGO = 27"),
                      QStringLiteral("UPDATE VARIABLES SET FORMATO = '1', DECIMALES = 0 WHERE CODIGO = 30"),
                      QStringLiteral("DELETE FROM VARIABLES WHERE CODIGO = 37"),
                      QStringLiteral("UPDATE VARIABLES SET FORMATOTEXTO = '1', CONTENIDO = 'S.A.' WHERE CODIGO = 7")});
    TFrmImpresorFormas r;
    // Read after the updates above, so that the renderer works with the changed rules.
    r.LeerVariables();
    r.FijarCliente(QStringLiteral("900123"), 1, QDateTime(QDate(2024, 3, 7), QTime()));
    r.FechaDocumento = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    // Only the time counts here. The date is the zero day of the Windows automation calendar,
    // which a bare time carries; variable 19 must print 23:57:00 and nothing of the date.
    r.HoraDocumento = QDateTime(QDate(1899, 12, 30), QTime(23, 57));
    // The row holds the same 1500.5 under several variables, so that differences in the output
    // come from the rule of each variable and not from the data.
    auto m = Conjunto({"7", "27", "30", "31", "36", "37", "38", "301", "128"},
                      {{"tienda uno", "0", "0", "1500.5", "1500.5", "1500.5", "1500.5", "-200", "48"}});
    // The empty 57 and the zero SubCodigo are cases of their own, and field 53 is left out to
    // reach the text for an undefined variable.
    auto d = Conjunto({"54", "57", "SubCodigo"}, {{"ARROZ", "", "0"}});
    const QLocale antes;
    // German swaps the comma and the point in numbers and uses points in dates. Expecting 1,500.50
    // and 07/03/2024 under it proves that the output does not follow the machine's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Caso {
        int variable;
        QString esperado;
    };
    const std::vector<Caso> casos{
        {27, ""},                // FORMATO 0 on zero prints nothing
        {30, "0"},               // FORMATO 1 on zero
        {31, "1,500.50"},        // FORMATO 5 with two decimals
        {37, "1500.5"},          // no VARIABLES row: as it came
        {7, "TIENDA UNO S.A."},  // upper case and CONTENIDO
        {1, "7"},
        {2, "3"},
        {3, "Marzo"},
        {4, "Mar"},
        {5, "2024"},
        {6, "24"},
        {19, "23:57:00"},
        {24, "07/03/2024"},  // the fixed short date, whatever the locale
        {54, "ARROZ"},
        {57, "0.00"},               // an empty amount is zero
        {14, "900123"},             // no check digit
        {53, kVariableNoDefinida},  // a field the set lacks
        {128, "Responsable de Impuesto sobre las ventas - IVA"},
        {443, ""},  // SubCodigo 0: no characteristics
        {999, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(r.ValorVariable(c.variable, d.get(), m.get(), nullptr), c.esperado) << c.variable;
    // An amount in words, checked by its beginning and end only: 1500.5 starts with the whole part
    // and closes with the cents.
    const QString letras = r.ValorVariable(38, d.get(), m.get(), nullptr);
    EXPECT_TRUE(letras.startsWith(QStringLiteral("MIL QUINIENTOS"))) << letras.toStdString();
    EXPECT_TRUE(letras.trimmed().endsWith(QStringLiteral("CENTAVOS"))) << letras.toStdString();
    // The stored value is -200, yet the words carry no sign.
    EXPECT_EQ(r.ValorVariable(301, d.get(), m.get(), nullptr).trimmed(), QStringLiteral("DOSCIENTOS"));
    QLocale::setDefault(antes);

    // Dates and amounts of every format.
    EXPECT_EQ(r.FormatoVariable(QStringLiteral("07/03/2024"), 24, u'F'), QStringLiteral("07/03/2024"));
    prueba::Ejecutar(db_, {QStringLiteral("UPDATE VARIABLES SET FORMATO = '4' WHERE CODIGO = 24")});
    // The format of variable 24 has just changed in the table, so the rules are read again; the
    // same date then comes out with the year first, as 24/03/07.
    r.LeerVariables();
    EXPECT_EQ(r.FormatoVariable(QStringLiteral("07/03/2024"), 24, u'F'), QStringLiteral("24/03/07"));
    // A day 32 in month 13 must raise an error instead of reaching the paper as it came.
    EXPECT_THROW(r.FormatoVariable(QStringLiteral("32/13/2024"), 24, u'F'), ErrorConversion);
    // The thousands comma belongs to the output only; in an incoming amount it makes the
    // conversion fail.
    EXPECT_THROW(r.FormatoVariable(QStringLiteral("1,500"), 31, u'V'), ErrorConversion);
}

TEST_F(Impresor, IdentificacionConDigitoYSaldo) {
    const QString id = QStringLiteral("800777");
    prueba::Ejecutar(db_,
                     {QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, VERIFICACION) VALUES ('%1', '7')").arg(id)});
    QDate pedido;
    QString pedidoCliente;
    // Records what the renderer asks for, so that the test can check the date and the customer as
    // well as the printed balance.
    InstalarSaldoCliente([&](qint32, const QString& cliente, const QDate& fecha) {
        pedido = fecha;
        pedidoCliente = cliente;
        return TSaldoCuaderno{1500.5, 0, 0};
    });
    // Both values are blank because they come from elsewhere, but field 303 has to exist: without
    // it the print fails, as the next test shows.
    auto m = Conjunto({"303", "14"}, {{"", ""}});
    const int f = Grabar({Campo(14, 10), Campo(303, 30)});
    // The first customer is found and gets its digit added. The second already carries it, is not
    // found under that text and prints unchanged. Both therefore show 800777-7 by different paths.
    for (const QString& cliente : {id, id + QStringLiteral("-7")}) {
        TFrmImpresorFormas r;
        // The fake printer collects pages across prints, so those of the previous round are
        // removed before counting.
        impresora_->paginas.clear();
        ASSERT_TRUE(r.ImprimirFormato(f, m.get(), m.get(), nullptr, 0, false, false, cliente, 1,
                                      QDateTime(QDate(2024, 3, 7), QTime()), false, {}, QStringLiteral("saldo"), 0, 0));
        ASSERT_EQ(impresora_->paginas.size(), 1u);
        // The balance of the identification up to its "-", the day after the cut-off.
        EXPECT_EQ(pedido, QDate(2024, 3, 8));
        EXPECT_EQ(pedidoCliente, id);
        // A customer with a check digit prints it; one not found prints alone.
        const QString conDigito = cliente == id ? id + QStringLiteral("-7") : cliente;
        // The balance of 1500.5 appears as 1,501 because variable 303 is not among those given two
        // decimals in SetUp. It comes first in the list although its field stands lower in the
        // layout.
        EXPECT_EQ(Textos(impresora_->paginas[0]), (QStringList{QStringLiteral("1,501"), conDigito}));
    }
}

// A field of rule 303 that the master set lacks ends the print.
TEST_F(Impresor, SaldoSinCampoFalla) {
    InstalarSaldoCliente([](qint32, const QString&, const QDate&) { return TSaldoCuaderno{}; });
    // The set has no field 303, which is what makes the print fail even though a balance function
    // is installed.
    auto m = Conjunto({"7"}, {{"x"}});
    const int f = Grabar({Campo(303, 10)});
    {
        TFrmImpresorFormas r;
        EXPECT_FALSE(Imprimir(r, f, m.get(), m.get()));
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeFalloImpresion});
    }
    mensajes_.clear();
    TFrmImpresorFormas r;
    // The same failure with the silent destination: the result is still false, but no message may
    // appear.
    EXPECT_FALSE(Imprimir(r, f, m.get(), m.get(), kDestinoSinMensaje));
    EXPECT_TRUE(mensajes_.isEmpty());
    EXPECT_TRUE(impresora_->trabajos.isEmpty());
    // Destination -1 that succeeds prints on the printer.
    const int g = Grabar({Campo(7, 10)});
    EXPECT_TRUE(Imprimir(r, g, m.get(), m.get(), kDestinoSinMensaje));
    // Exactly one job, which also shows that the two failed prints before it sent nothing.
    EXPECT_EQ(impresora_->trabajos.size(), 1);
    EXPECT_TRUE(mensajes_.isEmpty());
}

// ---- Paging ------------------------------------------------------------------------------

TEST_F(Impresor, DiezFilasVeinticincoRegistrosTresPaginas) {
    std::vector<QStringList> filas;
    for (int i = 1; i <= 25; ++i)
        filas.push_back({QStringLiteral("Linea %1").arg(i), QString::number(i)});
    auto d = Conjunto({"54", "57"}, filas);
    // Variable 36 is among those with two decimals, so 99.5 is expected on the page as 99.50.
    auto m = Conjunto({"36"}, {{"99.5"}});
    // A title row of 14 + 1 and ten rows of 12 + 1 fit 147 pixels.
    const int f = Grabar({RejillaImpresor(kEstatica, 50, 147, {54}), Campo(36, 300, 10, 200, true)});
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, d.get(), m.get()));
    // 15 + 10 * 13 = 145 pixels fit in 147, while an eleventh row would need 158. With 25 records
    // that makes pages of 10, 10 and 5 rows.
    EXPECT_EQ(r.FilasPorPagina(), 10);
    ASSERT_EQ(impresora_->paginas.size(), 3u);
    const QStringList p1 = Textos(impresora_->paginas[0]), p3 = Textos(impresora_->paginas[2]);
    // The first text of the page is the column title, so the rows begin at position 1.
    EXPECT_EQ(p1.mid(1, 10).first(), QStringLiteral("Linea 1"));
    EXPECT_TRUE(p1.contains(QStringLiteral("Linea 10")));
    EXPECT_FALSE(p1.contains(QStringLiteral("Linea 11")));
    // The whole last page: the title is repeated, five rows remain and the field marked for the
    // final page closes it.
    EXPECT_EQ(p3, (QStringList{"T54", "Linea 21", "Linea 22", "Linea 23", "Linea 24", "Linea 25", "99.50"}));
    // The total is on the last page only.
    EXPECT_FALSE(p1.contains(QStringLiteral("99.50")));
}

TEST_F(Impresor, SinRejillaUnaPaginaPorRegistro) {
    auto d = Conjunto({"54"}, {{"uno"}, {"dos"}, {"tres"}});
    // Without a grid nothing walks through the records inside a page, so each record gets a page
    // of its own.
    const int f = Grabar({Campo(54, 10)});
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, d.get(), d.get()));
    ASSERT_EQ(impresora_->paginas.size(), 3u);
    EXPECT_EQ(Textos(impresora_->paginas[0]), QStringList{"uno"});
    EXPECT_EQ(Textos(impresora_->paginas[1]), QStringList{"dos"});
    EXPECT_EQ(Textos(impresora_->paginas[2]), QStringList{"tres"});

    // No lines: no page, and the document counts as printed.
    auto vacio = Conjunto({"54"}, {});
    EXPECT_TRUE(Imprimir(r, f, vacio.get(), vacio.get()));
    // Still the three pages of the earlier print, as the fake printer adds to its list and the
    // empty set contributed none.
    EXPECT_EQ(impresora_->paginas.size(), 3u);
    EXPECT_EQ(r.NumeroPaginas(), 0);
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Impresor, LaRejillaDinamicaCreceConLosRegistros) {
    std::vector<QStringList> filas;
    for (int i = 1; i <= 30; ++i)
        filas.push_back({QStringLiteral("Linea %1").arg(i)});
    auto d = Conjunto({"54"}, filas);
    // The grid is drawn only 40 pixels high in a layout of 200, while its 30 rows need 30 * 13 +
    // 16 = 406. A dynamic grid must grow on the same page instead of starting new ones.
    const int f = Grabar({RejillaImpresor(kDinamica, 50, 40, {54}), Campo(54, 100)}, 200);
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, d.get(), d.get()));
    ASSERT_EQ(impresora_->paginas.size(), 1u);
    const auto textos = TextosDePagina(impresora_->paginas[0]);
    double y1 = -1;
    // Two texts read Linea 30: the last row of the grid, and the field under it, which is drawn
    // once the grid has moved the set to its last record.
    std::vector<double> y30;  // the grid's row, then the field (reading the last line)
    for (const auto& t : textos) {
        if (t.texto.trimmed() == u"Linea 1")
            y1 = t.rectangulo.top();
        if (t.texto.trimmed() == u"Linea 30")
            y30.push_back(t.rectangulo.top());
    }
    ASSERT_GE(y1, 0);
    ASSERT_EQ(y30.size(), 2u);
    const double yCampo = y30[1];
    // 29 rows of 12 + 1 pixels at 600 / 96 dots per pixel.
    EXPECT_NEAR(y30[0] - y1, 29 * 13 * 6.25, 2);
    // The field below the grid moved down by the growth (30 x 13 + 14 + 2 - 40).
    EXPECT_NEAR(yCampo, (100 + 30 * 13 + 16 - 40) * 6.25, 10);
}

// ---- Drawing ------------------------------------------------------------------------------

TEST(DibujarTexto, SaltosDeLineaYPalabrasLargas) {
    TFrmImpresorFormas r;
    // At scale 1 a unit is a pixel, so the widths measured below with the same font can be used
    // directly as box sizes.
    r.SetEscala(1, 1);
    QPicture dibujo;
    QPainter p(&dibujo);
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPixelSize(12);
    p.setFont(fuente);
    const int ancho = QFontMetrics(fuente).horizontalAdvance(QStringLiteral("WWWW"));
    // A carriage return alone must break the line; the box is wide enough for the rest to stay
    // together.
    r.DibujarTexto(p, QStringLiteral("uno\rdos tres"), QRect(0, 0, 400, 100), 0, false);
    // One word of ten letters in a box as wide as four has no space to break at, so it is cut into
    // 4, 4 and 2.
    r.DibujarTexto(p, QStringLiteral("WWWWWWWWWW"), QRect(0, 200, ancho, 100), 0, false);
    // Three lines tall: what does not fit is dropped.
    const int alto = QFontMetrics(fuente).height();
    // The box is two and a half lines high and as wide as "a b", so two pairs are drawn and the
    // rest is left out, since a third line would not fit whole.
    r.DibujarTexto(p, QStringLiteral("a b c d e f g h"),
                   QRect(0, 400, QFontMetrics(fuente).horizontalAdvance(QStringLiteral("a b")), alto * 2 + alto / 2), 0,
                   false);
    // Painting must end before the picture is read, as the recording is complete only then.
    p.end();
    const auto t = TextosDePagina(dibujo);
    QStringList textos;
    for (const auto& x : t)
        textos << x.texto.trimmed();
    EXPECT_EQ(textos, (QStringList{"uno", "dos tres", "WWWW", "WWWW", "WW", "a b", "c d"}));
}

TEST(DibujarBordes, MascarasYLineasDeLaRejilla) {
    // The first argument switches the two vertical sides, 8 + 4 = 12, and the second the two
    // horizontal ones, 2 + 1 = 3.
    EXPECT_EQ(MascaraBordes(true, true), 15);
    EXPECT_EQ(MascaraBordes(false, true), 3);
    EXPECT_EQ(MascaraBordes(true, false), 12);
    EXPECT_EQ(MascaraBordes(false, false), 0);
    TFrmImpresorFormas r;
    r.SetEscala(1, 1);
    // All 16 combinations are drawn, so that each side is checked both present and absent whatever
    // the others do.
    for (int mascara = 0; mascara < 16; ++mascara) {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        r.DibujarBordes(p, mascara, QRect(2, 2, 10, 10));
        p.end();
        const auto negro = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        // Bits 8, 4, 2 and 1 are the right, left, bottom and top sides. The far sides lie at 2 +
        // 10 = 12, one beyond the last pixel of the QRect. Sampling at 7, halfway along a side,
        // keeps clear of the corners that neighbouring sides share.
        EXPECT_EQ(negro(12, 7), bool(mascara & 8)) << mascara;
        EXPECT_EQ(negro(2, 7), bool(mascara & 4)) << mascara;
        EXPECT_EQ(negro(7, 12), bool(mascara & 2)) << mascara;
        EXPECT_EQ(negro(7, 2), bool(mascara & 1)) << mascara;
    }
}

// Each of the four line options of a grid acts on its own cells alone.
TEST_F(Impresor, LineasDeTituloYDatosIndependientes) {
    auto d = Conjunto({"54"}, {{"a"}});
    for (int opcion = 0; opcion < 4; ++opcion) {
        // Two columns of the same variable give an inner boundary to look at. The grid starts at
        // 0, 0 so that the positions below need no offset.
        ObjetoFormato g = RejillaImpresor(kEstatica, 0, 60, {54, 54});
        g.izquierda = 0;
        g.lineasVerticalesTitulo = opcion == 0;
        g.lineasHorizontalesTitulo = opcion == 1;
        g.lineasVerticales = opcion == 2;
        g.lineasHorizontales = opcion == 3;
        const int f = Grabar({g});
        TFrmImpresorFormas r;
        impresora_->paginas.clear();
        ASSERT_TRUE(Imprimir(r, f, d.get(), d.get()));
        ASSERT_EQ(impresora_->paginas.size(), 1u);
        // Big enough for the dots probed below; the rest of the page is cut off without harm.
        QImage img(2100, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        impresora_->paginas[0].play(&p);
        p.end();
        auto negro = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        // Column boundary at (140 + lines) x 6.25; title row 0..(14 + lines) x 6.25.
        const bool hayV = opcion == 0 || opcion == 2;
        // A vertical line in either the title or the data widens the column by a pixel, so the
        // boundary is at 141 * 6.25, or 881, with one and at 875 without.
        const int xLinea = int((140 + (hayV ? 1 : 0)) * 6.25);
        bool vTitulo = false, vDatos = false, hTitulo = false, hDatos = false;
        // Looks four dots to each side to absorb rounding and pen width. Height 40 lies within the
        // title row and 150 within the first data row.
        for (int dx = -4; dx <= 4; ++dx) {
            vTitulo |= negro(xLinea + dx, 40);
            vDatos |= negro(xLinea + dx, 150);
        }
        const bool hayH = opcion == 1 || opcion == 3;
        const int yTitulo = int((14 + (hayH ? 1 : 0)) * 6.25);
        for (int dy = -4; dy <= 4; ++dy) {
            // Both points must be dark at the same height, so a stroke of a letter at one of them
            // is not taken for a line.
            hTitulo |= negro(300, yTitulo + dy) && negro(600, yTitulo + dy);
            // The next line down is one data row lower, at 13 * 6.25, or 81 dots below the
            // title's.
            hDatos |= negro(300, yTitulo + int(13 * 6.25) + dy) && negro(600, yTitulo + int(13 * 6.25) + dy);
        }
        EXPECT_EQ(vTitulo, opcion == 0) << opcion;
        EXPECT_EQ(vDatos, opcion == 2) << opcion;
        // A title cell's bottom line is the top line of the first data cell.
        EXPECT_EQ(hTitulo, opcion == 1 || opcion == 3) << opcion;
        EXPECT_EQ(hDatos, opcion == 3) << opcion;
    }
}

// ---- Destinations --------------------------------------------------------------------------

TEST_F(Impresor, GuardarEnArchivosDejaSoloElPdf) {
    auto d = Conjunto({"54"}, {{"uno"}, {"dos"}});
    // No grid and two records, so the document has two pages and the resulting file must hold
    // both.
    const int f = Grabar({Campo(54, 10)});
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, d.get(), d.get(), kDestinoArchivo, nullptr, true));
    const QString pdf = carpeta_ + QStringLiteral("/doc.pdf");
    EXPECT_EQ(prueba::LeerInfoPdf(pdf).paginas, 2);
    // Page images must not remain in the folder next to the finished document.
    EXPECT_TRUE(QDir(carpeta_).entryList({QStringLiteral("*.jpg")}).isEmpty());
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Impresor, SinImpresoraEscribeUnPdf) {
    // A printer list that is empty, with -1 as the current one, stands for a machine without
    // printers.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    auto d = Conjunto({"54"}, {{"Hola mundo"}});
    const int f = Grabar({Campo(54, 10)});
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, d.get(), d.get()));
    // Folder and name come from the arguments that Imprimir passes, and ArchivoPdf reports where
    // the document ended up.
    EXPECT_EQ(r.ArchivoPdf(), carpeta_ + QStringLiteral("/doc.pdf"));
    const auto info = prueba::LeerInfoPdf(r.ArchivoPdf());
    ASSERT_EQ(info.paginas, 1);
    // The layout's own size: 320 x 500 pixels at 96 per inch.
    EXPECT_NEAR(info.tamanos[0].width(), 320 * 25.4 / 96, 0.5);
    EXPECT_TRUE(prueba::TextoPaginaPdf(r.ArchivoPdf(), 1).contains(QStringLiteral("Hola mundo")));
}

TEST(ArchivoSinImpresora, ElNombreDelDocumentoEnSuCarpetaOEnLaDeSalida) {
    struct {
        const char* nombre;
        const char* carpeta;
        const char* salida;  // the installed output folder
        const char* documento;
        const char* archivo;
    } casos[] = {
        {"SinNombreNiCarpeta", "", "", "", "Documento.pdf"},
        {"ConCarpetaDada", "/x/y/", "/salida", "S_POS1", "/x/y/S_POS1.pdf"},
        {"EnLaCarpetaDeSalida", "", "/salida", "S_POS1", "/salida/S_POS1.pdf"},
        {"SinCaracteresDeRuta", "", "/salida", " D_A/B:C*? ", "/salida/D_A_B_C__.pdf"},
    };
    for (const auto& caso : casos) {
        // Installed anew for each row, because the folder is shared by the whole program; it is
        // cleared after the loop for the same reason.
        InstalarCarpetaSalida(QString::fromLatin1(caso.salida));
        EXPECT_EQ(ArchivoSinImpresora(QString::fromLatin1(caso.carpeta), QString::fromLatin1(caso.documento)),
                  QString::fromLatin1(caso.archivo))
            << caso.nombre;
    }
    InstalarCarpetaSalida({});
}

TEST_F(Impresor, SinImpresoraCadaDocumentoVaASuPdfEnLaCarpetaDeSalida) {
    // Regression: every document printed without a printer overwrote Documento.pdf in the current folder.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    // The test does not create this folder itself; printing has to make it.
    const QString salida = carpeta_ + QStringLiteral("/Programa/Archivos");
    InstalarCarpetaSalida(salida);
    // A guard rather than a call at the end, since a failed ASSERT leaves the test early and the
    // folder would stay installed for the tests after it.
    auto quitar = qScopeGuard([] { InstalarCarpetaSalida({}); });
    const int f = Grabar({Campo(54, 10)});
    for (const char* numero : {"POS1", "POS2"}) {
        auto d = Conjunto({"54"}, {{QString::fromLatin1(numero)}});
        TFrmImpresorFormas r;
        // Called directly and with an empty folder, because Imprimir would pass one and the output
        // folder would not come into play.
        ASSERT_TRUE(r.ImprimirFormato(f, d.get(), d.get(), nullptr, kDestinoImpresora, false, false, {}, 1, {}, false,
                                      {}, QStringLiteral("S_") + QString::fromLatin1(numero), kAltoImagenPdf,
                                      kAnchoImagenPdf));
    }
    EXPECT_EQ(QDir(salida).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("S_POS1.pdf"), QStringLiteral("S_POS2.pdf")}));
    // Each file is opened to see that it holds its own number, as two files with the right names
    // could still share one content.
    for (const char* numero : {"POS1", "POS2"})
        EXPECT_TRUE(prueba::TextoPaginaPdf(salida + QStringLiteral("/S_%1.pdf").arg(QString::fromLatin1(numero)), 1)
                        .contains(QString::fromLatin1(numero)))
            << numero;
    EXPECT_FALSE(QFile::exists(QStringLiteral("Documento.pdf")));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // An output folder that cannot be made fails the print, with its message.
    QFile bloqueo(carpeta_ + QStringLiteral("/archivo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    InstalarCarpetaSalida(bloqueo.fileName() + QStringLiteral("/Archivos"));
    auto d = Conjunto({"54"}, {{QStringLiteral("POS3")}});
    TFrmImpresorFormas r;
    EXPECT_FALSE(r.ImprimirFormato(f, d.get(), d.get(), nullptr, kDestinoImpresora, false, false, {}, 1, {}, false, {},
                                   QStringLiteral("S_POS3"), kAltoImagenPdf, kAnchoImagenPdf));
    EXPECT_EQ(mensajes_.filter(kMensajeFalloImpresion).size(), 1);
}

TEST_F(Impresor, CodigoQRLegible) {
    const QString texto = QStringLiteral("https://catalogo-vpfe.dian.gov.co/document/searchqr?documentkey=abc123");
    // The set's field is named by the number of the variable, which has to agree with the one
    // given to the object below.
    auto m = Conjunto({"120"}, {{texto}});
    ObjetoFormato qr = Campo(kVariableQR, 20, 20, 150);
    // The helper makes fields 14 pixels high; a QR code needs a square to be readable.
    qr.alto = 150;
    const int f = Grabar({qr});
    TFrmImpresorFormas r;
    ASSERT_TRUE(Imprimir(r, f, m.get(), m.get()));
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    // Without an extension, as pdftoppm adds .png to the name it is given; the reader below gets
    // the full name.
    const QString png = carpeta_ + QStringLiteral("/qr");
    Programa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), impresora_->archivosPdf[0], png});
    const QString leido = Programa(QStringLiteral("zbarimg"),
                                   {QStringLiteral("-q"), QStringLiteral("--raw"), png + QStringLiteral(".png")});
    // The code is decoded from the rendered page by a separate program, so this checks what a
    // reader would see and not just that something was drawn. Trimming removes the line end that
    // zbarimg prints.
    EXPECT_EQ(leido.trimmed(), texto);
}

// Destination 2 shows the document in the program's preview; with
// QUORVI_CAPTURA set (under xvfb-run) the window is saved there.
TEST_F(Impresor, LaVistaPreviaMuestraElDocumento) {
    InstalarPrintPreview();
    auto d = Conjunto({"54"}, {{"Hola mundo"}, {"segunda"}});
    const int f = Grabar({Campo(54, 10)});
    int paginas = 0;
    QStringList textos;
    // Queued before printing, because the preview is modal and Imprimir does not return while it
    // is open. The function runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* vista = qobject_cast<TPrintpreview*>(QApplication::activeModalWidget());
        ASSERT_NE(vista, nullptr);
        paginas = vista->Documento().NumeroPaginas();
        textos = Textos(vista->Documento().Pagina(1).imagen);
        if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty()) {
            // Gives the window time to be painted before the screen is captured.
            QTest::qWait(200);
            vista->screen()->grabWindow(0).save(captura);
        }
        // Closes the preview; without it the print below would keep waiting for a user.
        vista->reject();
    });
    {
        TFrmImpresorFormas r;
        EXPECT_TRUE(Imprimir(r, f, d.get(), d.get(), kDestinoPantalla));
    }
    InstalarVistaPrevia({});
    // Checked out here from the copies taken inside the timer's function, once the dialog is gone.
    EXPECT_EQ(paginas, 2);
    EXPECT_EQ(textos, QStringList{QStringLiteral("Hola mundo")});
}

// The golden pages and the wrapping depend on letter widths. The Liberation families have the same
// widths as the three fonts named by the layouts, so another substitute would shift text, and this
// test points to the cause first.
TEST(Fuentes, ArialTieneMetricasCompatibles) {
    const QFontInfo info(QFont(QStringLiteral("Arial")));
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Courier New"))).family(), QStringLiteral("Liberation Mono"));
}

// ---- Two shipped layouts against their golden pages ------------------------------------------

struct Dorado {
    int formato;
    // Base name of the golden image, to which the test adds the folder and .png.
    const char* nombre;
    QStringList textos;  // in order on the page
};

// Inherits the two-decimal formats from Impresor, which the amounts in the expected texts rely on,
// such as 1,000.50.
class Dorados : public Impresor, public ::testing::WithParamInterface<Dorado> {};

TEST_P(Dorados, PaginasComoLasDoradas) {
    const Dorado& caso = GetParam();
    // One set serves both layouts, so it carries the fields that either may ask for. Field 14 is
    // blank: the identification 800999 expected from layout 1004 comes from the customer passed to
    // the print.
    auto maestro = Conjunto({"7",  "8",  "9",  "10", "11", "14", "15", "16", "17", "18",
                             "21", "27", "28", "30", "31", "34", "36", "38", "40", "41"},
                            {{"TIENDA LA ESQUINA",
                              "900123456-1",
                              "BOGOTA",
                              "6012345",
                              "CALLE 1 # 2-3",
                              "",
                              "CLIENTE DE PRUEBA",
                              "FAC-000123",
                              "CAJERO UNO",
                              "VENDEDOR DOS",
                              "01",
                              "1500.50",
                              "0",
                              "0",
                              "0",
                              "2000",
                              "1500.50",
                              "1500.50",
                              "499.50",
                              "RESOLUCION 18760000001"}});
    auto detalle = Conjunto({"50", "54", "55", "56", "57", "61", "63"},
                            {{"1001", "ARROZ DIANA 500G", "2", "500.25", "1000.50", "0", "0"},
                             {"1002", "ACEITE GIRASOL 1L", "1", "500", "500", "0", "0"}});
    auto segundo = Conjunto({"46", "47", "48"}, {{"1500.50", "0", "0"}});
    TFrmImpresorFormas r;
    // The date expected on both pages, 07/03/2024, comes from here and not from a field of the
    // sets.
    r.FechaDocumento = QDateTime(QDate(2024, 3, 7), QTime(10, 30));
    r.HoraDocumento = r.FechaDocumento;
    ASSERT_TRUE(r.ImprimirFormato(caso.formato, detalle.get(), maestro.get(), segundo.get(), 0, false, false,
                                  QStringLiteral("800999"), 1, r.FechaDocumento, false, {}, QStringLiteral("dorado"), 0,
                                  0));
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString pdf = impresora_->archivosPdf[0];
    ASSERT_EQ(prueba::LeerInfoPdf(pdf).paginas, 1);
    const QString texto = prueba::TextoPaginaPdf(pdf, 1);
    // Each search starts where the previous match ended, which checks the order of the texts as
    // well as their presence.
    qsizetype desde = 0;
    for (const QString& t : caso.textos) {
        const qsizetype en = texto.indexOf(t, desde);
        EXPECT_GE(en, 0) << t.toStdString() << "\n" << texto.toStdString();
        // A text that is missing leaves the position as it was, so one failure does not drag down
        // the checks of those after it.
        if (en >= 0)
            desde = en + t.size();
    }
    // ESPERADO_DIR has to be a string literal defined by the build, as it is joined to the slash
    // at compile time.
    const QString dorada = QStringLiteral(ESPERADO_DIR "/") + QString::fromLatin1(caso.nombre) + QStringLiteral(".png");
    // Within 0.5 % of the pixels (antialiasing and font hinting).
    EXPECT_LT(prueba::DiferenciaConDorada(pdf, 60, dorada), 0.005) << dorada.toStdString();
}

// The last argument names each case by its layout code, so a failure is reported under 1000 or
// 1004 instead of a running index.
INSTANTIATE_TEST_SUITE_P(Formatos, Dorados,
                         ::testing::Values(Dorado{1000,
                                                  "formato_1000",
                                                  {"TIENDA LA ESQUINA", "FAC-000123", "07/03/2024", "ARROZ DIANA 500G",
                                                   "1,000.50", "ACEITE GIRASOL 1L", "500.00", "1,500.50",
                                                   "GRACIAS POR SU COMPRA"}},
                                           Dorado{1004,
                                                  "formato_1004",
                                                  {"TIENDA LA ESQUINA", "FAC-000123", "07/03/2024", "800999", "1001",
                                                   "ARROZ DIANA 500G", "500.25", "1,000.50", "1002",
                                                   "ACEITE GIRASOL 1L", "1,500.50", "MIL QUINIENTOS", "CENTAVOS"}}),
                         [](const auto& info) { return std::to_string(info.param.formato); });

}  // namespace
