// Recorded pages: drawing a document on the page canvases at the printer's
// resolution, the texts kept beside each page and the search over them, the
// ".djq" and ".QRP" files (written byte for byte, read back, damaged files
// refused), the JPEG pages and the PDF made of them, and printing all pages
// or a range to a PDF printer.
#include "printing/ImpresionGrilla.h"
#include "printing/PaginasImpresas.h"

#include "tests/printing/DocumentoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtEndian>

#include <functional>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;

using prueba::Textos;

// Indexed from 0 while pages count from 1: the texts of page n are kTextos[n - 1].
const std::vector<QStringList>& kTextos = prueba::TextosDocumento();

// Draws the first n sample pages as a whole document.
void Dibujar(TDocumentoPaginas& d, int n) {
    // The drawing has to happen between these two calls, because a finished document hands out no
    // canvases.
    d.NuevoDocumento();
    prueba::DibujarPaginas(d, n);
    d.TerminarDocumento();
}

QImage Imagen(const QSize& tamano) {
    QImage i(tamano, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

QByteArray Bytes(const QString& archivo) {
    QFile f(archivo);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. After a failed open the
    // result is empty, so the caller's own comparison normally fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << archivo.toStdString();
    return f.readAll();
}

// A damaged file and what it is.
struct ArchivoDanado {
    const char* caso;
    QByteArray bytes;
};

// Each damaged file is refused by leer with a message holding motivo.
void ComprobarRechazo(const QString& archivo, const std::vector<ArchivoDanado>& casos,
                      const std::function<void(const QString&)>& leer, const QString& motivo) {
    for (const ArchivoDanado& c : casos) {
        // ASSERT leaves only this helper; the test that called it goes on with its next statement.
        ASSERT_TRUE(prueba::Escribir(archivo, c.bytes));
        try {
            leer(archivo);
            // Records the failure without stopping, so one damaged file that is accepted does not
            // hide the cases after it. An exception of another type is not caught below and ends
            // the test as a failure.
            ADD_FAILURE() << c.caso << ": se leyó";
        } catch (const ErrorArchivoPaginas& e) {
            EXPECT_TRUE(e.Mensaje().contains(motivo)) << c.caso << ": " << e.Mensaje().toStdString();
        }
    }
}

// Installs a fake printer for each test. The base fixture supplies the folder carpeta_ for the
// files and mensajes_, the messages shown to the user.
class Paginas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // The raw pointer stays for inspection only; ownership goes to instalada_ in the next
        // statement, so nothing here may delete it.
        impresora_ = new prueba::ImpresoraFalsa;
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::unique_ptr<TImpresora>(impresora_));
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the printer goes first, then the base fixture.
        instalada_.reset();
        PruebaConMensajes::TearDown();
    }
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
};

// ---- Drawing and the texts of the pages ---------------------------------------------------------

TEST_F(Paginas, SeDibujaEnPuntosDeLaImpresoraYCadaPaginaGuardaSusTextos) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    ASSERT_TRUE(d.Terminado());
    ASSERT_EQ(d.NumeroPaginas(), 3);
    EXPECT_EQ(d.Medidas(), impresora_->Medidas());
    EXPECT_EQ(d.LienzoPagina(1), nullptr) << "terminado, no hay lienzos";
    // A finished document cannot grow: NuevaPagina answers 0 in place of a page number.
    EXPECT_EQ(d.NuevaPagina(), 0);
    for (int n = 1; n <= 3; ++n) {
        // The recorded picture covers the same area on the three pages, whatever their texts are.
        // At 600 dpi, 4900 x 6400 dots are about 207 x 271 mm.
        EXPECT_EQ(d.Pagina(n).imagen.boundingRect(), QRect(0, 0, 4900, 6400));
        EXPECT_EQ(Textos(d.Pagina(n).textos), kTextos[size_t(n - 1)]) << n;
    }
    // Arial 10 at 600 dpi: a line of some 83 dots, where the text was drawn.
    const QRectF r = d.Pagina(1).textos[0].rectangulo;
    EXPECT_NEAR(r.left(), 200, 1);
    // The rectangle has to straddle y = 300, as it does for text with its baseline there: the
    // ascent above, the descent below.
    EXPECT_LT(r.top(), 300);
    EXPECT_GT(r.bottom(), 300);
    // 10 points at 600 dpi are 10 / 72 x 600 = 83.3 dots. The bounds 70 and 120 leave room for the
    // line height of the font in use.
    EXPECT_GT(r.height(), 70);
    EXPECT_LT(r.height(), 120);
    // Asking for a page past the end throws, while LienzoPagina answers a null pointer.
    EXPECT_THROW(d.Pagina(4), ErrorImpresion);
}

TEST_F(Paginas, LosTextosSiguenLaTransformacionDelLienzo) {
    TDocumentoPaginas d;
    d.NuevoDocumento();
    QPainter* p = d.LienzoPagina(1);
    p->translate(1000, 2000);
    // Drawn at (0, 0) of a canvas moved by (1000, 2000), so the record must hold (1000, 2000):
    // rectangles are kept in page coordinates, not in those of the moment of drawing. The line
    // break makes two records out of the one call.
    p->drawText(QRectF(0, 0, 1500, 400), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Celda\nsegunda línea"));
    d.TerminarDocumento();
    const auto& textos = d.Pagina(1).textos;
    ASSERT_EQ(Textos(textos), QStringList({QStringLiteral("Celda"), QStringLiteral("segunda línea")}));
    EXPECT_NEAR(textos[0].rectangulo.left(), 1000, 1);
    EXPECT_NEAR(textos[0].rectangulo.top(), 2000, 1);
    // The second line begins where the first ends; the one dot allows for rounding.
    EXPECT_GE(textos[1].rectangulo.top(), textos[0].rectangulo.bottom() - 1);
}

TEST_F(Paginas, SinImpresoraSeDibujaConLasMedidasDelEscritorPdf) {
    // A printer without any entries replaces the fixture's one. Being a local, it is destroyed
    // before TearDown resets instalada_, which keeps the installations nested.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}));
    TDocumentoPaginas d;
    Dibujar(d, 1);
    const TMedidasImpresora pdf = MedidasEscritorPdf();
    EXPECT_EQ(d.Medidas(), pdf);
    EXPECT_GT(pdf.puntosPorPulgadaY, 0);
    // Dots x 25.4 / dots per inch gives millimetres, and 210 is the width of A4. At 1200 dpi, for
    // example, 9921 dots come to 209.99 mm.
    EXPECT_NEAR(pdf.papel.width() * 25.4 / pdf.puntosPorPulgadaX, 210, 1);
    EXPECT_EQ(Textos(d.Pagina(1).textos), kTextos[0]);
}

TEST_F(Paginas, NuevoDocumentoDejaUnaPaginaYAbortaElTrabajoEnCurso) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    // Started by hand so that NuevoDocumento has a job to abort; without it the next check on
    // Imprimiendo would prove nothing.
    impresora_->IniciarTrabajo();
    d.NuevoDocumento();
    EXPECT_FALSE(impresora_->Imprimiendo());
    EXPECT_EQ(d.NumeroPaginas(), 1) << "la página 1, que se dibuja";
    EXPECT_FALSE(d.Terminado());
    EXPECT_NE(d.LienzoPagina(1), nullptr);
    // Pages 2 and 0 lie on both sides of the valid range 1 to 1.
    EXPECT_EQ(d.LienzoPagina(2), nullptr);
    EXPECT_EQ(d.LienzoPagina(0), nullptr);
    d.TerminarDocumento();
    EXPECT_EQ(d.NumeroPaginas(), 1);
    // The aborted job must not be listed among the printed ones.
    EXPECT_TRUE(impresora_->trabajos.isEmpty());
}

// The caller's white brush once hid every text of a page replayed on the preview.
TEST_F(Paginas, UnaPaginaSeReproduceIgualSeaCualSeaElEstadoDelLienzo) {
    TDocumentoPaginas d;
    Dibujar(d, 1);
    const QRect hoja(0, 0, 510, 660);
    QImage limpio = Imagen(hoja.size()), usado = Imagen(hoja.size());
    {
        // The inner block ends both painters before the images are compared.
        QPainter p(&limpio);
        d.PintarPagina(p, 1, hoja);
        QPainter q(&usado);
        // A thick white pen, a white brush and half opacity: if the page took over any of them,
        // the texts would fade or vanish and the two images would differ.
        q.setPen(QPen(Qt::white, 5));
        q.setBrush(Qt::white);
        q.setOpacity(0.5);
        d.PintarPagina(q, 1, hoja);
    }
    EXPECT_EQ(usado, limpio);
    // Equality alone would also hold for two blank sheets, so dark pixels are counted in the
    // corner where the texts fall. At a scale of 0.1 with a margin of 10, a text at dot (200, 300)
    // lands at pixel (30, 40).
    int oscuros = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            oscuros += qGray(limpio.pixel(x, y)) < 100;
    EXPECT_GT(oscuros, 30) << "los textos de la página se ven";
}

// ---- Search -------------------------------------------------------------------------------------

TEST_F(Paginas, BuscarMarcaCadaTextoQueLoContieneSinDistinguirMayusculas) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    // The result is not the number of marks: it is 1 here although page 1 gets two.
    EXPECT_EQ(d.Buscar(QStringLiteral("total")), 1);
    ASSERT_EQ(d.Marcas(1).size(), 2u) << "Subtotal y TOTAL A PAGAR";
    // A mark covers the whole rectangle of the text record, even when only part of it matches, as
    // "total" does in "Subtotal".
    EXPECT_EQ(d.Marcas(1)[0], d.Pagina(1).textos[1].rectangulo);
    EXPECT_EQ(d.Marcas(1)[1], d.Pagina(1).textos[2].rectangulo);
    EXPECT_TRUE(d.Marcas(2).empty());

    const QRect hoja(0, 0, 510, 660);
    QImage conMarcas = Imagen(hoja.size()), limpia = Imagen(hoja.size());
    {
        QPainter p(&conMarcas);
        d.PintarPagina(p, 1, hoja);
        QPainter q(&limpia);
        // The last argument leaves the marks out, so the same page drawn both ways separates the
        // red of the marks from the page's own colours.
        d.PintarPagina(q, 1, hoja, false);
    }
    EXPECT_GT(prueba::PixelesRojos(conMarcas), 50);
    EXPECT_EQ(prueba::PixelesRojos(limpia), 0);

    // A text drawn in two pieces is two records: not found as one.
    EXPECT_EQ(d.Buscar(QStringLiteral("hola mundo")), 0);
    EXPECT_TRUE(d.Marcas(1).empty()) << "una búsqueda nueva quita las marcas de la anterior";
    EXPECT_EQ(d.Buscar(QStringLiteral("PÁGINA")), 1);
    EXPECT_EQ(d.Marcas(2).size(), 1u);
    // An empty search finds nothing but still clears the marks of the one before.
    EXPECT_EQ(d.Buscar(QString()), 0);
    EXPECT_TRUE(d.Marcas(2).empty());
}

// ---- ".djq" -------------------------------------------------------------------------------------

TEST_F(Paginas, DjqDeTresPaginasEmpiezaConSuCuentaYCadaPaginaSeReproduceIgual) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    d.Buscar(QStringLiteral("total"));  // the marks are not written
    const QString archivo = carpeta_ + QStringLiteral("/documento.djq");
    d.SalvarDjq(archivo);
    const QByteArray bytes = Bytes(archivo);
    ASSERT_GT(bytes.size(), 10);
    // The page count takes two bytes, low byte first: 3 is 03 00.
    EXPECT_EQ(bytes.left(2), QByteArray("\x03\x00", 2));
    // Each page framed with its length, then the picture's own header.
    const quint32 largo = qFromBigEndian<quint32>(bytes.constData() + 2);
    // The length takes bytes 2 to 5, high byte first, so the first picture starts at offset 6.
    EXPECT_EQ(bytes.mid(6, 4), QByteArray("QPIC"));
    EXPECT_EQ(largo, quint32(d.Pagina(1).imagen.size()));

    const std::vector<QPicture> leidas = LeerDjq(archivo);
    ASSERT_EQ(leidas.size(), 3u);
    const QRect hoja(0, 0, 510, 660);
    const QRectF area(10, 10, 490, 640);  // the page within the sheet, scale 0.1
    for (int n = 1; n <= 3; ++n) {
        QImage mostrada = Imagen(hoja.size()), releida = Imagen(hoja.size());
        {
            QPainter p(&mostrada);
            // The marks are left out because "total" was searched above; with them page 1 would
            // show red that the reread picture does not have.
            d.PintarPagina(p, n, hoja, false);
            QPainter q(&releida);
            ReproducirPagina(q, leidas[size_t(n - 1)], area);
        }
        EXPECT_EQ(mostrada, releida) << "página " << n;
        // The texts are extracted again from the picture that was read, which shows that the
        // picture alone is enough to recover them.
        EXPECT_EQ(Textos(TextosDePagina(leidas[size_t(n - 1)])), kTextos[size_t(n - 1)]);
    }
}

TEST_F(Paginas, UnDjqDanadoSeRechazaConUnMensaje) {
    TDocumentoPaginas d;
    Dibujar(d, 2);
    const QString bueno = carpeta_ + QStringLiteral("/bueno.djq");
    d.SalvarDjq(bueno);
    const QByteArray bytes = Bytes(bueno);
    // Each copy is damaged in one place: a count of 3 for two pages, a count of 0, and FF FF,
    // which is -1 as a signed 16-bit number.
    QByteArray cuentaMayor = bytes, cuentaCero = bytes, negativa = bytes, checksum = bytes;
    cuentaMayor[0] = 3;
    cuentaCero[0] = 0;
    negativa[0] = char(0xFF);
    negativa[1] = char(0xFF);
    // XOR with 0x55 changes the byte whatever its value was. Offset 20 lies 14 bytes into the
    // first page's data, so the frame stays whole and only the picture is damaged.
    checksum[20] = char(checksum[20] ^ 0x55);
    // Two of the cases cut the frame itself: one byte is half the count, and five bytes hold the
    // count and three of the four length bytes.
    const std::vector<ArchivoDanado> casos = {{"vacío", {}},
                                              {"un byte", bytes.left(1)},
                                              {"cuenta mayor", cuentaMayor},
                                              {"cuenta cero", cuentaCero},
                                              {"cuenta negativa", negativa},
                                              {"página cortada", bytes.left(bytes.size() - 3)},
                                              {"marco sin datos", bytes.left(5)},
                                              {"imagen dañada", checksum}};
    ComprobarRechazo(
        carpeta_ + QStringLiteral("/malo.djq"), casos, [](const QString& a) { LeerDjq(a); },
        QStringLiteral("no es un documento válido"));
    // A document without pages is refused, and no file is left behind.
    EXPECT_THROW(GrabarDjq(carpeta_ + QStringLiteral("/nada.djq"), {}), ErrorArchivoPaginas);
    EXPECT_FALSE(QFile::exists(carpeta_ + QStringLiteral("/nada.djq")));
    EXPECT_THROW(d.SalvarDjq(carpeta_ + QStringLiteral("/no/existe.djq")), ErrorArchivoPaginas);
}

// ---- ".QRP" -------------------------------------------------------------------------------------

TEST_F(Paginas, QrpDeCincoPaginasLlevaSuCuentaYVuelveConTituloYTextos) {
    TDocumentoPaginas d;
    Dibujar(d, 5);
    const QString archivo = carpeta_ + QStringLiteral("/informe.QRP");
    const QString titulo = QStringLiteral("QUORVI-Ventas por almacén");
    GrabarReporte(archivo, titulo, d.Imagenes());
    const QByteArray bytes = Bytes(archivo);
    ASSERT_GT(bytes.size(), kCabeceraReporte);
    // The header holds a four-letter tag, the page count in bytes 5 to 8 with the low byte first,
    // the title's length in byte 9 and the title from byte 10. The pages follow at
    // kCabeceraReporte, each after a four-byte prefix.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 5), 5);
    EXPECT_EQ(bytes.left(4), QByteArray("QVRP"));
    // Latin-1 gives one byte per character, so the "é" of the title does not make it longer than
    // titulo.size().
    EXPECT_EQ(bytes.mid(10, titulo.size()), titulo.toLatin1());
    EXPECT_EQ(bytes.mid(kCabeceraReporte + 4, 4), QByteArray("QPIC"));

    const TReporteGuardado r = LeerReporte(archivo);
    EXPECT_EQ(r.titulo, titulo);
    ASSERT_EQ(r.paginas.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Textos(r.paginas[i].textos), kTextos[i]) << i;
        EXPECT_EQ(r.paginas[i].textos, d.Pagina(int(i) + 1).textos) << i;
        EXPECT_EQ(r.paginas[i].imagen.boundingRect(), d.Pagina(int(i) + 1).imagen.boundingRect());
    }
    // Written again from what was read: the same bytes.
    const QString copia = carpeta_ + QStringLiteral("/copia.QRP");
    // This overload takes the report as it was read. Equal bytes show that reading loses nothing
    // that writing needs.
    GrabarReporte(copia, r);
    EXPECT_EQ(Bytes(copia), bytes);

    const QString largo = QString(200, u'x');
    GrabarReporte(copia, largo, d.Imagenes());
    // A title over the limit is cut, not refused.
    EXPECT_EQ(LeerReporte(copia).titulo, largo.left(kLargoTituloReporte));
    // Unlike a ".djq" file, a report may have no pages.
    GrabarReporte(copia, QStringLiteral("Vacío"), {});
    EXPECT_TRUE(LeerReporte(copia).paginas.empty());
}

TEST_F(Paginas, UnQrpCortoODeMasPaginasQueLasQueTieneSeRechaza) {
    TDocumentoPaginas d;
    Dibujar(d, 5);
    const QString bueno = carpeta_ + QStringLiteral("/bueno.QRP");
    GrabarReporte(bueno, QStringLiteral("Informe"), d.Imagenes());
    const QByteArray bytes = Bytes(bueno);
    // Copies the good file with another page count in bytes 5 to 8, so the count is the only thing
    // wrong with it.
    const auto conCuenta = [&](qint32 n) {
        QByteArray b = bytes;
        qToLittleEndian<qint32>(n, b.data() + 5);
        return b;
    };
    QByteArray ajena = bytes;
    ajena[0] = 'X';
    QByteArray titulo = bytes;
    // Byte 9 is the title's length; 200 is more than the header can hold.
    titulo[9] = char(200);
    // The counts of 6, 0x7FFFFFFF and -1 are tried on a file of five whole pages, so each must be
    // refused for not agreeing with the data that follows. The bare header still claims five pages
    // and has none.
    const std::vector<ArchivoDanado> casos = {{"vacío", {}},
                                              {"encabezado cortado", bytes.left(60)},
                                              {"encabezado justo sin páginas", bytes.left(kCabeceraReporte)},
                                              {"seis de cinco", conCuenta(6)},
                                              {"cuenta enorme", conCuenta(0x7FFFFFFF)},
                                              {"cuenta negativa", conCuenta(-1)},
                                              {"última página cortada", bytes.left(bytes.size() - 10)},
                                              {"otro formato", ajena},
                                              {"título más largo que el encabezado", titulo}};
    ComprobarRechazo(
        carpeta_ + QStringLiteral("/malo.QRP"), casos, [](const QString& a) { LeerReporte(a); },
        QStringLiteral("no es un informe válido"));
    EXPECT_THROW(LeerReporte(carpeta_ + QStringLiteral("/no_existe.QRP")), ErrorArchivoPaginas);
}

// ---- JPEG pages and their PDF -------------------------------------------------------------------

TEST_F(Paginas, SaveJPGEscribeUnaImagenPorPaginaYGuardarPdfLasUneYLasBorra) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    const QString base = carpeta_ + QStringLiteral("/Factura 0001");
    // The height comes before the width in this call; the images below are 979 wide and 1266 high.
    d.SaveJPG(base, QStringLiteral("jpg"), kAltoImagenPdf, kAnchoImagenPdf);
    ASSERT_EQ(d.CdsPdfExport.RecordCount(), 3);
    d.CdsPdfExport.First();
    // The record cursor and n advance together, which ties record n to page n and to the file
    // ending in "_n.jpg".
    for (int n = 1; n <= 3; ++n, d.CdsPdfExport.Next()) {
        const QString archivo = base + QStringLiteral("_%1.jpg").arg(n);
        const QImage imagen(archivo, "jpeg");
        ASSERT_FALSE(imagen.isNull()) << n;
        EXPECT_EQ(imagen.size(), QSize(979, 1266));
        EXPECT_EQ(d.CdsPdfExport.FieldByName(QStringLiteral("PAGE")).AsInteger(), n);
        EXPECT_EQ(d.CdsPdfExport.FieldByName(QStringLiteral("FILENAME")).AsString(), archivo);
        // The record holds the same bytes as the file, not a second encoding of the page.
        EXPECT_EQ(d.CdsPdfExport.FieldByName(QStringLiteral("IMAGE")).AsBytes(), Bytes(archivo));
    }
    const QString pdf = carpeta_ + QStringLiteral("/Factura 0001.pdf");
    d.GuardarPdf(base, pdf);
    const prueba::InfoPdf info = prueba::LeerInfoPdf(pdf);
    ASSERT_EQ(info.paginas, 3);
    for (const QSizeF& t : info.tamanos) {
        // At 96 dpi, 979 pixels are 259.03 mm and 1266 are 334.96 mm; the sheet has the whole
        // millimetres of each, 259 x 334.
        EXPECT_NEAR(t.width(), 259, 0.1);
        EXPECT_NEAR(t.height(), 334, 0.1);
    }
    // Joining the pages uses them up: the JPEG files are deleted and the record set is closed.
    EXPECT_EQ(QDir(carpeta_).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    EXPECT_FALSE(d.CdsPdfExport.Active());

    // Without the images there is nothing to join: an error, no PDF.
    const QString otro = carpeta_ + QStringLiteral("/otro.pdf");
    EXPECT_THROW(d.GuardarPdf(base, otro), ErrorArchivoPaginas);
    EXPECT_FALSE(QFile::exists(otro));
}

TEST_F(Paginas, SalvarJpgUneLasPaginasEnUnaImagenAltaOAvisaQueEsDemasiadoGrande) {
    TDocumentoPaginas d;
    Dibujar(d, 3);
    const QString archivo = carpeta_ + QStringLiteral("/todas.jpg");
    ASSERT_TRUE(d.SalvarJpg(archivo, QSize(300, 400)));
    const QImage imagen(archivo, "jpeg");
    // Three pages of 400 pixels, one below the other, make 1200.
    EXPECT_EQ(imagen.size(), QSize(300, 1200));
    EXPECT_TRUE(mensajes_.isEmpty());

    const QString grande = carpeta_ + QStringLiteral("/grande.jpg");
    // Three pages of 30000 would be 90000 pixels high, and JPEG cannot hold a side above 65535.
    // The call answers false, shows one message and writes no file.
    EXPECT_FALSE(d.SalvarJpg(grande, QSize(1000, 30000)));
    EXPECT_FALSE(QFile::exists(grande));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(
        QStringLiteral("El tamaño de la imagen es demasiado grande.\rpor favor reduzcala e intente de nuevo.")));
}

// ---- The paper size -----------------------------------------------------------------------------

TEST_F(Paginas, AsignarTamanoPaginaFijaElLargoYElAnchoDe2100) {
    TDocumentoPaginas d;
    // The length comes from the height: 1266 x 254.001 / 96 = 3349.6, cut to 3349. The width is a
    // fixed 2100; worked out from 979 pixels it would be 2590.
    EXPECT_TRUE(d.AsignarTamanoPagina(979, 1266));
    ASSERT_EQ(impresora_->asignados.size(), 1u);
    // Trunc(1266 x 254.001 / 96) tenths of a millimetre.
    EXPECT_EQ(impresora_->asignados[0], (TAjustesImpresora{3349, 2100, true, true, false}));
    EXPECT_EQ(d.TamanoPagina(), QSize(979, 1266));

    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}));
    TDocumentoPaginas sin;
    EXPECT_FALSE(sin.AsignarTamanoPagina(979, 500));
    // The failed call leaves the size unset.
    EXPECT_EQ(sin.TamanoPagina(), QSize());
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].endsWith(QStringLiteral("No hay impresoras conectadas")));
}

// ---- Printing to a PDF printer ------------------------------------------------------------------

class ImprimirPaginas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        impresora_ = new prueba::ImpresoraFalsa;
        // The fake printer writes its jobs as PDF files into the test's folder, where poppler can
        // read them.
        impresora_->carpetaPdf = carpeta_;
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::unique_ptr<TImpresora>(impresora_));
        documento_.Titulo = QStringLiteral("Factura 0001");
        // Drawn after the printer is installed, because a document takes its measures from the
        // printer in place at the time.
        Dibujar(documento_, 3);
    }
    void TearDown() override {
        instalada_.reset();
        PruebaConMensajes::TearDown();
    }
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
    TDocumentoPaginas documento_;
    QStringList anuncios_;
    // Collects the progress texts in anuncios_, so the tests can check both their wording and
    // their order.
    TDocumentoPaginas::Anuncio anunciar_ = [this](const QString& t) { anuncios_ << t; };
};

TEST_F(ImprimirPaginas, TodasLasPaginasSonUnTrabajoConCadaPaginaEnSuHoja) {
    documento_.ImprimirTodas(anunciar_);
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    EXPECT_EQ(impresora_->trabajos, QStringList({QStringLiteral("Factura 0001")}));
    EXPECT_EQ(anuncios_,
              QStringList({QStringLiteral("Imprimiendo pagina 1 of 3"), QStringLiteral("Imprimiendo pagina 2 of 3"),
                           QStringLiteral("Imprimiendo pagina 3 of 3")}));
    const QString pdf = impresora_->archivosPdf[0];
    ASSERT_EQ(prueba::LeerInfoPdf(pdf).paginas, 3);
    for (int n = 1; n <= 3; ++n) {
        const QString texto = prueba::TextoPaginaPdf(pdf, n);
        // Checks both directions: a page must hold its own texts and none of the other two pages'.
        // On page 2, for example, only the texts at index 1 may be found.
        for (int i = 0; i < 3; ++i)
            for (const QString& t : kTextos[size_t(i)])
                EXPECT_EQ(texto.contains(t), i == n - 1) << "página " << n << ": " << t.toStdString();
    }
}

TEST_F(ImprimirPaginas, UnRangoEsUnTrabajoPorPagina) {
    // The result is the last page printed, 3, and not the number of pages, which is 2.
    EXPECT_EQ(documento_.ImprimirRango(2, 3, anunciar_), 3);
    ASSERT_EQ(impresora_->archivosPdf.size(), 2);
    EXPECT_EQ(anuncios_,
              QStringList({QStringLiteral("Imprimiedo pagina 2 of 3"), QStringLiteral("Imprimiedo pagina 3 of 3")}));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(prueba::LeerInfoPdf(impresora_->archivosPdf[i]).paginas, 1);
        // File 0 holds page 2, whose texts are at index 1, hence i + 1.
        EXPECT_TRUE(prueba::TextoPaginaPdf(impresora_->archivosPdf[i], 1).contains(kTextos[size_t(i + 1)][0]));
    }
    // A range past the last page stops at it.
    EXPECT_EQ(documento_.ImprimirRango(3, 12), 3);
    EXPECT_EQ(impresora_->archivosPdf.size(), 3);
}

TEST_F(ImprimirPaginas, SinImpresoraNoSeImprimeNadaYSeDiceConUnError) {
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}));
    EXPECT_THROW(documento_.ImprimirTodas(anunciar_), ErrorImpresion);
    EXPECT_THROW(documento_.ImprimirRango(1, 3, anunciar_), ErrorImpresion);
    // impresora_ is still the fixture's printer, not the empty one installed here: nothing may
    // have reached it either.
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
}

// ---- The preview without a screen ---------------------------------------------------------------

TEST(VistaPrevia, SinPantallaInstaladaEsUnAlmacenDePaginasQueNoMuestraNada) {
    // With an empty function there is no window to create, yet CrearVistaPrevia must still give an
    // object that report code can draw on.
    InstalarVistaPrevia({});
    const std::unique_ptr<TVistaPrevia> vista = CrearVistaPrevia();
    ASSERT_NE(vista, nullptr);
    vista->Documento().NuevoDocumento();
    vista->Documento().TerminarDocumento();
    // The button handlers and ShowModal must do nothing and return at once; a modal loop without a
    // window would hang the test.
    vista->PageWidthBtnClick();
    vista->SaveBtnClick();
    EXPECT_EQ(vista->ShowModal(), 0);
    EXPECT_EQ(vista->Documento().NumeroPaginas(), 1);
}

}  // namespace

namespace {

// A grid longer than a page recorded for the preview: each recorded page
// has a canvas of its own, and each gets its own rows and the captions.
TEST_F(Paginas, UnaGrillaDeVariasPaginasSeGrabaParaLaVistaPrevia) {
    // 300 rows, so that the grid cannot fit on one page. The model takes ownership of the items
    // set below.
    QStandardItemModel modelo(300, 2);
    modelo.setHorizontalHeaderLabels({QStringLiteral("FUNCIÓN"), QStringLiteral("TECLAS")});
    for (int f = 0; f < modelo.rowCount(); ++f) {
        // Padded to three digits, "FILA 001" to "FILA 300", so the labels have one length and none
        // is the beginning of another.
        modelo.setItem(f, 0, new QStandardItem(QStringLiteral("FILA %1").arg(f + 1, 3, 10, QLatin1Char('0'))));
        modelo.setItem(f, 1, new QStandardItem(QStringLiteral("F5")));
    }
    const auto doc = PaginasDeModelo({&modelo}, QStringLiteral("TIENDA\nConfiguración de teclas"));
    ASSERT_TRUE(doc->Terminado());
    // The exact number of pages depends on the font and paper measures, so only the need for a
    // second page is fixed.
    ASSERT_GE(doc->NumeroPaginas(), 2);
    const auto textos = [&](int n) {
        QStringList r;
        for (const TTextoPagina& t : doc->Pagina(n).textos)
            r << t.texto;
        return r;
    };
    // The first and last pages are enough to tell a proper split: rows drawn on a single canvas
    // would put "FILA 300" on page 1 or leave the last page without it.
    const QStringList primera = textos(1), ultima = textos(doc->NumeroPaginas());
    EXPECT_TRUE(primera.contains(QStringLiteral("Configuración de teclas")));
    EXPECT_TRUE(primera.contains(QStringLiteral("FILA 001")));
    EXPECT_FALSE(primera.contains(QStringLiteral("FILA 300")));
    EXPECT_TRUE(ultima.contains(QStringLiteral("FILA 300")));
    EXPECT_TRUE(ultima.contains(QStringLiteral("FUNCIÓN")));  // the captions on every page
    EXPECT_TRUE(impresora_->trabajos.isEmpty());              // nothing went to the printer
}

}  // namespace
