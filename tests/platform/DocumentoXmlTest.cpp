// The XML document object: attribute order, the declaration and encoding
// written back, indentation, character references, node edits and errors.
#include "platform/DocumentoXml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using plataforma::DocumentoXml;
using plataforma::ErrorXml;
using plataforma::kProfundidadMaximaXml;
using plataforma::NodoXml;

namespace {

TEST(DocumentoXml, ConservaElOrdenDeAtributosYLaDeclaracion) {
    DocumentoXml xml;
    // The attribute names are deliberately out of alphabetical order, so that a container that
    // sorts them would be noticed. The input also mixes line breaks and has none before the
    // comment.
    xml.Cargar(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
        "<R>\n  <A z=\"1\" b=\"2\" y=\"3\" a=\"4\" m=\"5\"/>\n  <B>texto</B><!-- nota --></R>");
    ASSERT_TRUE(xml.Activo());
    const NodoXml* a = xml.Raiz()->PrimerHijo(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    QStringList nombres;
    for (int i = 0; i < a->NumeroAtributos(); ++i)
        nombres << a->NombreAtributo(i);
    EXPECT_EQ(nombres.join(u','), QStringLiteral("z,b,y,a,m"));
    EXPECT_EQ(xml.Codificacion(), QStringLiteral("ISO-8859-1"));
    // By default Guardar indents by two spaces and puts each child on its own line, while an
    // element holding only text stays on one line. With -1 the content is written without any
    // breaks; only those after the declaration and at the end remain.
    EXPECT_EQ(
        xml.Guardar(),
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                   "<R>\n  <A z=\"1\" b=\"2\" y=\"3\" a=\"4\" m=\"5\"/>\n  <B>texto</B>\n  <!-- nota -->\n</R>\n"));
    EXPECT_EQ(xml.Guardar(-1), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                                          "<R><A z=\"1\" b=\"2\" y=\"3\" a=\"4\" m=\"5\"/><B>texto</B>"
                                          "<!-- nota --></R>\n"));
}

TEST(DocumentoXml, EscribeEnLaCodificacionDeclarada) {
    DocumentoXml latin;
    // The literal is split after \xF1 because a hexadecimal escape takes in as many digits as
    // follow, and the "a" of "Peña" would be read as one more.
    latin.Cargar(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R n=\"Pe\xF1"
        "a\"/>");
    EXPECT_EQ(latin.Raiz()->Atributo(QStringLiteral("n")), QString::fromUtf8("Peña"));
    latin.Raiz()->FijarAtributo(QStringLiteral("t"), QString::fromUtf8("José <&\"> 10€ \t\n\r 😀"));
    // "é" exists in ISO-8859-1 and is written as one byte; "€" and the emoji do not, so they
    // become the references 8364 and 128512. Tab, line feed and carriage return are written as
    // references too, because a parser turns them into spaces when they stand plainly in an
    // attribute.
    EXPECT_EQ(latin.Guardar(), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<R n=\"Pe\xF1"
                                          "a\" t=\"Jos\xE9"
                                          " &lt;&amp;&quot;&gt; 10&#8364; &#9;&#10;&#13; &#128512;\"/>\n"));
    // Written and read again it is the same text.
    DocumentoXml otra;
    otra.Cargar(latin.Guardar());
    EXPECT_EQ(otra.Raiz()->Atributo(QStringLiteral("t")), latin.Raiz()->Atributo(QStringLiteral("t")));

    DocumentoXml utf;
    // Text without a declaration is read as UTF-8 and written back as UTF-8, and no declaration is
    // added to it.
    utf.Cargar(QString::fromUtf8("<R n=\"Peña €\"/>").toUtf8());
    EXPECT_FALSE(utf.TieneDeclaracion());
    EXPECT_EQ(utf.Guardar(), QString::fromUtf8("<R n=\"Peña €\"/>\n").toUtf8());
}

TEST(DocumentoXml, InsertaClonaYQuitaNodos) {
    DocumentoXml xml;
    xml.Cargar("<R><A x=\"1\"><E04 v=\"1\"/></A><B/><A x=\"2\"/></R>");
    NodoXml& r = *xml.Raiz();
    // The clone has no parent until Insertar takes ownership of it. The children go from A, B, A
    // to A, copy, B, A. Index 99 is past the end, so Z is appended, at position 4.
    std::unique_ptr<NodoXml> copia = r.Hijo(0)->Clonar();
    copia->FijarValorAtributo(0, QStringLiteral("9"));
    r.Insertar(1, std::move(copia));
    r.Insertar(99, std::make_unique<NodoXml>(NodoXml::Clase::Elemento, QStringLiteral("Z")));
    EXPECT_EQ(r.Hijo(0)->Atributo(QStringLiteral("x")), QStringLiteral("1"));  // the copy is its own
    // Hijo(2) is now B, and the sibling after it is the second of the original A elements.
    EXPECT_EQ(r.Hijo(2)->SiguienteHermano()->Atributo(QStringLiteral("x")), QStringLiteral("2"));
    EXPECT_EQ(r.PrimerHijo(QStringLiteral("Z"))->Posicion(), 4);
    // Takes E04 out of the copy only; the saved text below still has it under the first A, so the
    // children were cloned as well.
    r.Hijo(1)->Eliminar(0);
    EXPECT_TRUE(r.Hijo(0)->QuitarAtributo(QStringLiteral("x")));
    // Removing an attribute that is already gone returns false and does not throw.
    EXPECT_FALSE(r.Hijo(0)->QuitarAtributo(QStringLiteral("x")));
    EXPECT_EQ(xml.Guardar(-1), QByteArray("<R><A><E04 v=\"1\"/></A><A x=\"9\"/><B/><A x=\"2\"/><Z/></R>\n"));
    xml.Reindentar();
    EXPECT_EQ(xml.Guardar(), QByteArray("<R>\n  <A>\n    <E04 v=\"1\"/>\n  </A>\n  <A x=\"9\"/>\n  <B/>\n"
                                        "  <A x=\"2\"/>\n  <Z/>\n</R>\n"));

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("copia.xml"));
    xml.GuardarArchivo(ruta);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), xml.Guardar());
    // Saving does not create missing folders; it reports the failure as ErrorXml.
    EXPECT_THROW(xml.GuardarArchivo(carpeta.filePath(QStringLiteral("no/hay/carpeta.xml"))), ErrorXml);
}

TEST(DocumentoXml, TextoMalFormadoDejaElDocumentoVacio) {
    DocumentoXml xml;
    // A valid document is loaded first, so that the first failure also shows that the earlier tree
    // is dropped and not left in place.
    xml.Cargar("<R/>");
    for (const char* malo : {"", "<R><A></R>", "<R>&nada;</R>", "texto", "<R/><S/>"}) {
        EXPECT_THROW(xml.Cargar(malo), ErrorXml) << malo;
        EXPECT_FALSE(xml.Activo()) << malo;
    }
    EXPECT_THROW(xml.Cargar("<?xml version=\"1.0\" encoding=\"KOI8-R-X\"?><R/>"), ErrorXml);
}

// Fault: an entity the text's own declaration defined was expanded into the
// document.
TEST(DocumentoXml, NoResuelveLaDeclaracionDeTipo) {
    DocumentoXml xml;
    // The third text never uses its entity and is refused all the same: defining one is enough.
    for (const char* con : {"<!DOCTYPE R [<!ENTITY x \"EXPANDIDO\">]><R>&x;</R>",
                            "<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><R>&x;</R>",
                            "<!DOCTYPE R [<!ENTITY x \"EXPANDIDO\">]><R>sin referencia</R>"}) {
        EXPECT_THROW(xml.Cargar(con), ErrorXml) << con;
        EXPECT_FALSE(xml.Activo()) << con;
    }
    // A declaration without entities is skipped; its outside subset is never read.
    xml.Cargar("<!DOCTYPE R SYSTEM \"file:///etc/passwd\"><R><A>hola</A></R>");
    ASSERT_TRUE(xml.Activo());
    // The text sits inside A, so Texto on the root gathers it from the elements below.
    EXPECT_EQ(xml.Raiz()->Texto(), QStringLiteral("hola"));
}

// A provider answer nested about 400,000 levels deep crashed the reader:
// the tree was destroyed by recursion, one stack frame a level.
TEST(DocumentoXml, AnidamientoProfundoSeRechazaYSeDestruyeSinRecursion) {
    // anidado(2) gives "<a><a></a></a>": the argument is the depth of the tree.
    const auto anidado = [](int niveles) {
        return QByteArray("<a>").repeated(niveles) + QByteArray("</a>").repeated(niveles);
    };
    DocumentoXml xml;
    xml.Cargar(anidado(kProfundidadMaximaXml));
    EXPECT_TRUE(xml.Activo());
    // The limit itself loads and one level more does not, which fixes the boundary; the million
    // checks that far deeper input is refused in the same way. The word "niveles" in the message
    // tells this refusal from other parse errors.
    for (const int niveles : {kProfundidadMaximaXml + 1, 1000000}) {
        try {
            xml.Cargar(anidado(niveles));
            ADD_FAILURE() << niveles << " niveles cargados";
        } catch (const ErrorXml& e) {
            EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("niveles"))) << e.Mensaje().toStdString();
        }
        EXPECT_FALSE(xml.Activo()) << niveles;
    }
    // A tree built that deep by code goes without exhausting the stack.
    auto raiz = std::make_unique<NodoXml>(NodoXml::Clase::Elemento, QStringLiteral("a"));
    // A plain pointer walks down while raiz owns the whole chain, so hoja must not be used after
    // the reset.
    NodoXml* hoja = raiz.get();
    for (int i = 0; i < 1000000; ++i)
        hoja = hoja->AgregarElemento(QStringLiteral("a"));
    hoja->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::Texto, QString(), QStringLiteral("fondo")));
    raiz.reset();
}

}  // namespace
