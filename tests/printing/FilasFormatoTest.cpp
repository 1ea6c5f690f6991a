// The row format of the print layouts: the encodings, a layout written and
// read back on copies of the shared store, the reading rules for rows the
// designer would not write, every shipped layout rewritten to the same rows,
// and a write that fails half-way.
#include "printing/Colores.h"
#include "printing/FilasFormato.h"

#include "setup/Actualizador.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace impresion;
using prueba::Base;

// ---- Encodings ------------------------------------------------------------------

TEST(Codificaciones, BanderasYAlineaciones) {
    // The flag holds only for a capital "S"; "s" and the empty text both read as false. Alignment
    // words ignore case but must match whole, so "Derecha " with its trailing space and the
    // shortened "Der" fall back to Izquierda, as does every other word the table does not name.
    const struct {
        const char* texto;
        bool si;
        Alineacion alineacion;
    } casos[] = {
        {"S", true, Alineacion::Izquierda},         {"N", false, Alineacion::Izquierda},
        {"s", false, Alineacion::Izquierda},        {"", false, Alineacion::Izquierda},
        {"Derecha", false, Alineacion::Derecha},    {"DERECHA", false, Alineacion::Derecha},
        {"derecha", false, Alineacion::Derecha},    {"CENTRO", false, Alineacion::Centro},
        {"Centro", false, Alineacion::Centro},      {"Izquierda", false, Alineacion::Izquierda},
        {"Derecha ", false, Alineacion::Izquierda}, {"Der", false, Alineacion::Izquierda},
    };
    // Each text goes through both readers, so "S" is also tried as an alignment and gives the left
    // default.
    for (const auto& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(EsSi(t), c.si) << c.texto;
        EXPECT_EQ(LeerAlineacion(t), c.alineacion) << c.texto;
    }
    // Every word the writer produces must be one the reader knows, otherwise a saved alignment
    // would come back as left.
    for (Alineacion a : {Alineacion::Izquierda, Alineacion::Derecha, Alineacion::Centro})
        EXPECT_EQ(LeerAlineacion(PalabraAlineacion(a)), a);
    EXPECT_EQ(Bandera(true), QStringLiteral("S"));
    EXPECT_EQ(Bandera(false), QStringLiteral("N"));
}

TEST(Codificaciones, EstilosDeFuente) {
    // The code is a sum of bits: 1 italic, 2 underlined, 4 bold, 8 struck out. So 13 = 1 + 4 + 8
    // gives italic, bold and struck out without the underline.
    const struct {
        int codigo;
        bool cursiva, subrayada, negrita, tachada;
    } casos[] = {
        {0, false, false, false, false}, {1, true, false, false, false}, {2, false, true, false, false},
        {4, false, false, true, false},  {8, false, false, false, true}, {13, true, false, true, true},
        {15, true, true, true, true},    {6, false, true, true, false},
    };
    for (const auto& c : casos) {
        const EstiloFuente e = LeerEstilo(c.codigo);
        EXPECT_EQ(e, (EstiloFuente{c.cursiva, c.subrayada, c.negrita, c.tachada})) << c.codigo;
    }
    // Four bits make sixteen codes, and each must survive reading and writing back unchanged.
    for (int codigo = 0; codigo <= 15; ++codigo)
        EXPECT_EQ(CodigoEstilo(LeerEstilo(codigo)), codigo);
}

TEST(Codificaciones, Colores) {
    // A plain value keeps red in its lowest byte, so 0x563412 is red 0x12, green 0x34, blue 0x56.
    // A negative value names a system colour by its low byte: -16777208 is 0xFF000008 and
    // -2147483640 is 0x80000008, both index 8. The top byte may be FF or 80 and must not change
    // the result.
    const struct {
        qint32 valor;
        QColor color;
    } casos[] = {
        {16777215, QColor(255, 255, 255)},
        {0, QColor(0, 0, 0)},
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x563412, QColor(0x12, 0x34, 0x56)},
        // The window text colour as two versions wrote it.
        {-16777208, QColor(0, 0, 0)},
        {-2147483640, QColor(0, 0, 0)},
        // Button face and window, both ways.
        {-16777201, QColor(240, 240, 240)},
        {qint32(0x8000000F), QColor(240, 240, 240)},
        {-16777211, QColor(255, 255, 255)},
        {qint32(0x80000018), QColor(255, 255, 225)},
        // An index without a system colour draws black.
        {qint32(0xFF0000C8), QColor(0, 0, 0)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColorDeValor(c.valor), c.color) << c.valor;
    EXPECT_EQ(ColorDeValor(-16777208), ColorDeValor(-2147483640));
    EXPECT_EQ(ColorDeValor(kTextoVentana), ColorSistema(kColorTextoVentana));
    // Writing a colour uses the same byte order as reading, with red lowest. It yields plain
    // values, so a layout that held a system index and is written from its QColor would hold the
    // fixed colour instead.
    EXPECT_EQ(ValorDeColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(ValorDeColor(QColor(255, 255, 255)), kBlanco);
}

TEST(Codificaciones, EntradasDeVariables) {
    // The number is padded with zeros to three digits and followed by two spaces. Three is a
    // minimum and not a limit: 1412 keeps its four digits.
    EXPECT_EQ(TextoEntradaVariable(31, QStringLiteral("Total Iva")), QStringLiteral("031  Total Iva"));
    EXPECT_EQ(TextoEntradaVariable(7, QStringLiteral("Nombre")), QStringLiteral("007  Nombre"));
    EXPECT_EQ(TextoEntradaVariable(1412, QStringLiteral("X")), QStringLiteral("1412  X"));
    // The number is taken from the leading digits, padded or not, and the rest of the text is
    // ignored. A digit further in does not count, so "Columna1" gives 0, the same result as an
    // empty entry.
    const struct {
        const char* texto;
        int numero;
    } casos[] = {{"031  Total Iva", 31}, {"7  Nombre del Almacen", 7},
                 {"412", 412},           {"0 Campo indefinido", 0},
                 {"Columna1", 0},        {"", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(NumeroEntradaVariable(QString::fromLatin1(c.texto)), c.numero) << c.texto;
}

TEST(Codificaciones, NumeroDeDetallePorSuBordeSuperior) {
    Formato f;
    // The first pair spells out its type because the bare braces after it take theirs from it. The
    // first letter of the name picks the class: T makes a text, the other two become grids.
    for (const auto& [nombre, arriba] : {std::pair{"Detalle1", 600}, {"Texto1", 10}, {" Detalle2 ", 200}})
        f.objetos.push_back(ObjetoFormato{.clase = nombre[0] == 'T' ? ClaseObjeto::Texto : ClaseObjeto::Detalle,
                                          .nombre = QString::fromLatin1(nombre),
                                          .arriba = arriba});
    // Grids are numbered from 1 by their top edge and not by their place in the layout: the one at
    // 200 is first, the one at 600 second. Texto1 sits higher, at 10, but is no grid and takes no
    // number. A name that belongs to no grid gives 1.
    EXPECT_EQ(NumeroDetalle(f, QStringLiteral("Detalle2")), 1);
    EXPECT_EQ(NumeroDetalle(f, QStringLiteral("Detalle1")), 2);
    EXPECT_EQ(NumeroDetalle(f, QStringLiteral("Texto1")), 1);
    EXPECT_EQ(NumeroDetalle(f, QStringLiteral("Otro")), 1);
    const auto detalles = DetallesPorArriba(f);
    ASSERT_EQ(detalles.size(), 2U);
    // The result holds pointers to the layout's own objects, so it is good only while the layout
    // lives and its object list is not resized.
    EXPECT_EQ(detalles[0], &f.objetos[2]);
    EXPECT_EQ(detalles[1], &f.objetos[0]);
}

// ---- Rows on a store --------------------------------------------------------------

class Filas : public ::testing::Test {
protected:
    // The store is copied anew before each test, which lets the tests insert rows, delete layouts
    // and even add triggers without affecting one another.
    void SetUp() override {
        ruta_ = prueba::CopiarBase(Base::Tienda, prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
    }

    // Reads in a transaction of its own that ends on return. A missing layout marks the test as
    // failed but does not stop it, and the caller then gets an empty Formato.
    Formato Leer(int codigo) {
        fb::Transaction tr(db_, fb::Transaction::Modo::SoloLectura);
        Formato f;
        EXPECT_TRUE(LeerFormato(db_, tr, codigo, f)) << codigo;
        return f;
    }

    QString ruta_;
    fb::Database db_;
};

TEST_F(Filas, UnTextoYUnDetalleDeTresColumnasSonUnaCabeceraYCincoFilas) {
    // The 3 in the call is the user; it must turn up in the header and in each object row as
    // CODIGO_USUARIO.
    const Formato f = prueba::FormatoDePrueba(500);
    GrabarFormato(db_, f, 3);

    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT NOMBRE, MODULO, CLASE, ANCHO, ALTO, CODIGO_USUARIO "
                                                "FROM FORMATOS WHERE CODIGO = 500")),
              QStringList{QStringLiteral("PRUEBA|0|0|800|1000|3")});
    // A grid takes one row of class 4 and one more per column, of class 100 plus the column's
    // index, here 100 to 102. The column rows repeat the grid's name in CADENA01 and carry the
    // index in VALOR02. Ordering by key shows the order of writing: the grid comes before its
    // columns, because the reader skips a column row it meets before its grid.
    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT CLASE, CADENA01, VALOR02, CODIGO_USUARIO FROM FORMAS "
                                                "WHERE CODIGO = 500 ORDER BY INDICE_PRIMARIO")),
              (QStringList{QStringLiteral("1|Texto1|40|3"), QStringLiteral("4|Detalle1|30|3"),
                           QStringLiteral("100|Detalle1|0|3"), QStringLiteral("101|Detalle1|1|3"),
                           QStringLiteral("102|Detalle1|2|3")}));
    // Each kind fills its own columns and leaves the others NULL.
    EXPECT_EQ(prueba::FilasDeFormato(db_, 500).mid(1), prueba::FilasEsperadasDePrueba(500, 3));
    // Comparing the whole Formato also catches a field that is written to one column and read from
    // another.
    EXPECT_EQ(Leer(500), f);
}

TEST_F(Filas, SinObjetosQuedaSoloLaCabecera) {
    Formato f;
    f.codigo = 501;
    f.nombre = QStringLiteral("VACIO");
    f.ancho = 300;
    f.alto = 400;
    GrabarFormato(db_, f, 1);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = 501")),
              QStringLiteral("0"));
    const Formato leido = Leer(501);
    EXPECT_EQ(leido, f);
    EXPECT_TRUE(leido.objetos.empty());
    // A code with no header is an ordinary outcome, reported by a false return and not by an
    // exception.
    Formato nada;
    fb::Transaction tr(db_);
    EXPECT_FALSE(LeerFormato(db_, tr, 502, nada));
}

TEST_F(Filas, MarcoEImagenSobrevivenLaIdaYVuelta) {
    // One pixel in the bottom right corner differs from the fill, so an image that came back
    // mirrored or upside down would fail the check on that pixel.
    QImage imagen(5, 3, QImage::Format_RGB32);
    imagen.fill(QColor(10, 20, 30));
    imagen.setPixelColor(4, 2, QColor(200, 100, 50));
    Formato f;
    f.codigo = 503;
    f.nombre = QStringLiteral("MARCO E IMAGEN");
    f.objetos.push_back(ObjetoFormato{.clase = ClaseObjeto::Marco,
                                      .nombre = QStringLiteral("Marco1"),
                                      .arriba = 5,
                                      .izquierda = 6,
                                      .ancho = 700,
                                      .alto = 900,
                                      .congelado = true});
    f.objetos.push_back(ObjetoFormato{.clase = ClaseObjeto::Imagen,
                                      .nombre = QStringLiteral("Imagen1"),
                                      .arriba = 10,
                                      .izquierda = 20,
                                      .ancho = 50,
                                      .alto = 30,
                                      .bordes = true,
                                      .imagen = ImagenABmp(imagen)});
    GrabarFormato(db_, f, 1);

    // The frame carries its frozen flag in ESTADO01 and leaves ESTADO07 and TEXTO null. The image
    // writes its border flag to ESTADO07 and its bitmap to TEXTO. Nulls are printed as <null> so
    // that they can be told from empty texts.
    EXPECT_EQ(prueba::Filas(db_,
                            QStringLiteral("SELECT CLASE, ESTADO01, ESTADO07, VALOR12, TEXTO IS NULL FROM FORMAS "
                                           "WHERE CODIGO = 503 ORDER BY INDICE_PRIMARIO"),
                            prueba::TextoConNulos),
              (QStringList{QStringLiteral("10|S|<null>|<null>|True"), QStringLiteral("6|N|S|<null>|False")}));
    const Formato leido = Leer(503);
    EXPECT_EQ(leido, f);
    // The picture travels as the bytes of a BMP, so equal bytes are not enough: they must also
    // decode to the same size and pixels.
    const QImage vuelta = LeerImagenBmp(leido.objetos[1].imagen);
    ASSERT_FALSE(vuelta.isNull());
    EXPECT_EQ(vuelta.size(), imagen.size());
    EXPECT_EQ(vuelta.pixelColor(4, 2), QColor(200, 100, 50));
}

TEST_F(Filas, LosTextosLargosSeCortan) {
    Formato f;
    f.codigo = 504;
    // Names of layouts are cut at 30 characters and font names at 20. This one has 31 and loses
    // its last digit; the 30 letters of the font name end as "Fuente de mas de vei". The write
    // cuts them itself, so the caller gets no error for a long name.
    f.nombre = QStringLiteral("1234567890123456789012345678901");  // 31
    ObjetoFormato t{.clase = ClaseObjeto::Texto,
                    .nombre = QStringLiteral("Texto1"),
                    .texto = QStringLiteral("Un texto\r\nde dos líneas que pasa de veinte caracteres")};
    t.fuente.nombre = QStringLiteral("Fuente de mas de veinte letras");
    f.objetos.push_back(t);
    GrabarFormato(db_, f, 1);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT NOMBRE FROM FORMATOS WHERE CODIGO = 504")),
              QStringLiteral("123456789012345678901234567890"));
    // Fields are compared one by one here, because a layout with cut names is not equal to the one
    // that was written.
    const Formato leido = Leer(504);
    EXPECT_EQ(leido.nombre, f.nombre.left(30));
    EXPECT_EQ(leido.objetos[0].fuente.nombre, QStringLiteral("Fuente de mas de vei"));
    // The text of an object is a blob and keeps every character.
    EXPECT_EQ(leido.objetos[0].texto, t.texto);
}

// Rows the designer does not write read as the loader takes them.
TEST_F(Filas, ReglasDeLecturaDeFilasAjenas) {
    // Columns missing from this list stay NULL in every row inserted below, which is how the test
    // leaves most values unset.
    const QString columnas = QStringLiteral(
        "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, CLASE, CADENA01, CADENA04, "
        "CADENA06, VALOR02, ESTADO01, ESTADO02, CODIGO_USUARIO, TEXTO) VALUES ");
    // Key order is reading order here. Row 9002 is a column before its grid 9003; 9004 and 9005
    // give the columns in reverse, index 1 before index 0; 9006 differs from the grid's name only
    // in case; 9007 repeats the name of 9001.
    prueba::Ejecutar(
        db_, {
                 QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, CODIGO_USUARIO) VALUES (600, 'AJENO', 1)"),
                 columnas + QStringLiteral("(9001, 600, 1, 'Texto1', 'DERECHA', NULL, 0, 's', NULL, 1, NULL)"),
                 columnas + QStringLiteral("(9002, 600, 100, 'Detalle1', NULL, NULL, 0, NULL, NULL, 1, 'Antes')"),
                 columnas + QStringLiteral("(9003, 600, 4, 'Detalle1', NULL, NULL, 0, 'S', 'S', 1, NULL)"),
                 columnas + QStringLiteral("(9004, 600, 101, 'Detalle1', 'centro', NULL, 1, NULL, NULL, 1, 'B')"),
                 columnas + QStringLiteral("(9005, 600, 100, 'Detalle1', NULL, NULL, 0, NULL, NULL, 1, 'A')"),
                 columnas + QStringLiteral("(9006, 600, 102, 'detalle1', NULL, NULL, 2, NULL, NULL, 1, 'Otro')"),
                 columnas + QStringLiteral("(9007, 600, 1, 'Texto1', NULL, NULL, 0, 'N', NULL, 1, 'Segundo')"),
             });
    // The header gives no width or height, and a NULL width reads as 0.
    const Formato f = Leer(600);
    EXPECT_EQ(f.ancho, 0);
    ASSERT_EQ(f.objetos.size(), 3U);
    // Alignment accepts capitals, but the lower-case 's' in ESTADO01 does not freeze the object.
    EXPECT_EQ(f.objetos[0].alineacion, Alineacion::Derecha);
    EXPECT_FALSE(f.objetos[0].congelado);
    EXPECT_EQ(f.objetos[0].texto, QString());
    const ObjetoFormato& d = f.objetos[1];
    // The grid row says nothing about its print form, and that reads as static.
    EXPECT_EQ(d.formaImpresion, kEstatica);
    EXPECT_FALSE(d.EsDinamica());
    EXPECT_TRUE(d.congelado);
    EXPECT_TRUE(d.titulos);
    // The column row before its grid and the one of another name are
    // skipped; index 0 sets the first column, 1 inserts after it.
    ASSERT_EQ(d.columnas.size(), 2U);
    // Row 9004 is read first and puts B at index 1; row 9005 then gives the title A to the first
    // column. The titles end up by index and not by the order of the rows.
    EXPECT_EQ(d.columnas[0].titulo, QStringLiteral("A"));
    EXPECT_EQ(d.columnas[1].titulo, QStringLiteral("B"));
    EXPECT_EQ(d.columnas[1].alineacion, Alineacion::Centro);
    EXPECT_EQ(d.columnas[0].alineacionTitulo, Alineacion::Izquierda);
    // Two objects of one name both stay (the loader renames the second).
    EXPECT_EQ(f.objetos[2].nombre, QStringLiteral("Texto1"));

    // A column row whose name belongs to no grid read so far is skipped, but one that names an
    // object of another class, here the text Texto1, is refused with an exception.
    prueba::Ejecutar(db_, {columnas + QStringLiteral("(9008, 600, 100, 'Texto1', NULL, NULL, 0, NULL, NULL, 1, 'X')")});
    fb::Transaction tr(db_);
    Formato g;
    EXPECT_THROW((void)LeerFormato(db_, tr, 600, g), ErrorImpresion);
    // Row 9008 goes out before 9009 comes in, so just one offending row is stored at a time. The
    // new one has class 3, which stands for no kind of object the reader accepts.
    prueba::Ejecutar(db_, {QStringLiteral("DELETE FROM FORMAS WHERE INDICE_PRIMARIO = 9008"),
                           columnas + QStringLiteral("(9009, 600, 3, 'Raro1', NULL, NULL, 0, NULL, NULL, 1, NULL)")});
    EXPECT_THROW((void)LeerFormato(db_, tr, 600, g), ErrorImpresion);
}

TEST_F(Filas, LasSentenciasLlevanElCodigoComoParametro) {
    const QStringList sentencias = SentenciasFormato();
    ASSERT_EQ(sentencias.size(), 5);
    // Numbers in the text: only the fixed MODULO and CLASE of FORMATOS.
    const QRegularExpression numero(QStringLiteral("(?<![A-Z0-9_])[0-9]+(?![A-Z0-9_])"));
    for (const QString& s : sentencias) {
        QStringList nombres;
        // The rewriting also fills the list with the names of the parameters, and CODIGO has to be
        // among them in each statement.
        fb::ReescribirParametros(s, nombres);
        EXPECT_TRUE(nombres.contains(QStringLiteral("CODIGO"))) << s.toStdString();
        // A layout code pasted into the text would show up here as a number other than 0.
        for (const auto& m : numero.globalMatch(s))
            EXPECT_EQ(m.captured(), QStringLiteral("0")) << s.toStdString();
    }
    // The statements write and delete the layout the parameter names.
    GrabarFormato(db_, prueba::FormatoDePrueba(505), 1);
    // Deleting takes the header and the object rows together. The count for layout 2 then shows
    // that the rows of another layout were left alone.
    EliminarFormato(db_, 505);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = 505")),
              QStringLiteral("0"));
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS WHERE CODIGO = 505")),
              QStringLiteral("0"));
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = 2")), QStringLiteral("22"));
}

// Regression: a failure after the delete left the layout half written once
// the shared transaction was committed.
TEST_F(Filas, UnaEscrituraQueFallaEnLaTerceraInsercionNoCambiaNada) {
    // The trigger lets ordinary rows through and raises only for an object named Roto, so the test
    // chooses which insert fails. The exception has to exist before the trigger that refers to it.
    prueba::Ejecutar(db_, {
                              QStringLiteral("CREATE EXCEPTION PRUEBA_FALLA 'falla de prueba'"),
                              QStringLiteral("CREATE TRIGGER FORMAS_FALLA FOR FORMAS BEFORE INSERT AS BEGIN "
                                             "IF (NEW.CADENA01 = 'Roto') THEN EXCEPTION PRUEBA_FALLA; END"),
                          });
    // Selecting all columns includes the key. Rows that were deleted and written again with the
    // same content would get new keys and be noticed.
    const QString todo = QStringLiteral("SELECT * FROM FORMAS WHERE CODIGO = 2 ORDER BY INDICE_PRIMARIO");
    const QStringList antes = prueba::Filas(db_, todo, prueba::TextoConNulos);
    const QStringList cabecera = prueba::Filas(db_, QStringLiteral("SELECT * FROM FORMATOS WHERE CODIGO = 2"));
    // Starting from a real layout, the new name and the cut to three objects make both the header
    // and the rows differ from what is stored, so a partial write could not go unseen.
    Formato f = Leer(2);
    f.nombre = QStringLiteral("CAMBIADO");
    f.objetos.resize(3);
    f.objetos[2].nombre = QStringLiteral("Roto");
    // The database's own error reaches the caller unchanged, not turned into an ErrorImpresion.
    EXPECT_THROW(GrabarFormato(db_, f, 1), fb::Error);
    EXPECT_EQ(prueba::Filas(db_, todo, prueba::TextoConNulos), antes);
    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT * FROM FORMATOS WHERE CODIGO = 2")), cabecera);
    // The next write still finds a clean layout to replace.
    f.objetos.resize(2);
    // Dropping the third object removes the one the trigger rejects. The connection must still be
    // usable after the failure, and the new name is saved this time.
    GrabarFormato(db_, f, 1);
    EXPECT_EQ(Leer(2), f);
}

TEST_F(Filas, ListaDeVariablesComoLaMuestraElDisenador) {
    // Code 31 already exists in the store. Adding it under classification 9 shows that one code
    // may stand under several classifications and that the list keeps each entry.
    prueba::Ejecutar(db_,
                     {QStringLiteral("INSERT INTO VARIABLES (CLASIFICACION, CODIGO, NOMBRE) VALUES (9, 31, 'Otra')")});
    fb::Transaction tr(db_);
    const std::vector<EntradaVariable> lista = ListaVariables(db_, tr);
    // The 137 entries include the one just inserted. Codes may repeat, which is why the order is
    // checked with "less or equal".
    ASSERT_EQ(lista.size(), 137U);
    for (size_t i = 1; i < lista.size(); ++i)
        EXPECT_LE(lista[i - 1].codigo, lista[i].codigo);
    QStringList de31;
    for (const EntradaVariable& e : lista)
        if (e.codigo == 31)
            de31 << e.texto;
    EXPECT_EQ(de31.size(), 2);
    EXPECT_TRUE(de31.contains(QStringLiteral("031  Otra")));
    // The designer's text must lead back to the code it was made from, or choosing an entry would
    // name another variable.
    for (const EntradaVariable& e : lista)
        EXPECT_EQ(NumeroEntradaVariable(e.texto), e.codigo) << e.texto.toStdString();
}

// ---- Every shipped layout ------------------------------------------------------------

// Reads and rewrites every layout of the store; each must come back as the
// same rows, with keys above every key stored before.
void ReescribirTodos(fb::Database& db) {
    // The assertions below leave only this function when they fail, so the calling test goes on;
    // they also require it to return void.
    const QStringList codigos = prueba::Filas(db, QStringLiteral("SELECT CODIGO FROM FORMATOS ORDER BY CODIGO"));
    ASSERT_FALSE(codigos.isEmpty());
    for (const QString& c : codigos) {
        const int codigo = c.toInt();
        const QStringList antes = prueba::FilasDeFormato(db, codigo);
        // The maximum is taken over the whole table and before the write, since the keys are
        // shared by every layout.
        const qint64 maxima = prueba::Valor(db, QStringLiteral("SELECT MAX(INDICE_PRIMARIO) FROM FORMAS")).toLongLong();
        Formato f;
        {
            // The block ends the reading transaction before the write begins.
            fb::Transaction tr(db);
            ASSERT_TRUE(LeerFormato(db, tr, codigo, f));
        }
        GrabarFormato(db, f, 1);
        // The keys rise with each write, so this comparison can hold only because FilasDeFormato
        // leaves them out.
        EXPECT_EQ(prueba::FilasDeFormato(db, codigo), antes) << codigo;
        // With the keys in order, the first is the smallest, and if it lies above the old maximum
        // the rest do too.
        const QStringList claves = prueba::Filas(
            db, QStringLiteral("SELECT INDICE_PRIMARIO FROM FORMAS WHERE CODIGO = %1 ORDER BY 1").arg(codigo));
        // A layout without objects has no keys, and front() on an empty list is not allowed.
        if (!claves.isEmpty()) {
            EXPECT_GT(claves.front().toLongLong(), maxima) << codigo;
        }
    }
}

TEST_F(Filas, CadaFormatoDeLaTiendaNuevaSeReescribeIgual) {
    // The counts fix what the store contains, so the loop cannot pass merely because layouts are
    // missing from it.
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS")), QStringLiteral("15"));
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS")), QStringLiteral("403"));
    ReescribirTodos(db_);
}

// Adds nothing to its base, which supplies carpeta_ and mensajes_. No store is opened in advance
// because the update has to run first.
class FormatosActualizados : public prueba::PruebaConMensajes {};

TEST_F(FormatosActualizados, CadaFormatoDeUnaTiendaActualizadaSeReescribeIgual) {
    const prueba::Instalacion i = prueba::CopiarInstalacion(carpeta_);
    {
        // The three steps must succeed in this order. The block destroys the updater before the
        // test opens the same store.
        actualizacion::Actualizador a(i.actualiza);
        ASSERT_TRUE(a.Iniciar({}));
        ASSERT_TRUE(a.Seleccionar(actualizacion::kAdministrador));
        ASSERT_TRUE(a.Actualizar());
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    fb::Database db;
    db.Open(prueba::ConexionLocal(i.BaseTienda()));
    // The fixed part brought the suggested layouts 1010 to 1015.
    EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT COUNT(*) FROM FORMATOS WHERE CODIGO BETWEEN 1010 AND 1015")),
              QStringLiteral("6"));
    // The codes are read from the updated store, so the suggested layouts are rewritten along with
    // those the shop already had.
    ReescribirTodos(db);
}

}  // namespace
