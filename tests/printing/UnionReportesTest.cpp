// Joining saved report files and cutting pages out of one.
#include "printing/UnionReportes.h"

#include "printing/PaginasImpresas.h"

#include "tests/printing/DocumentoPrueba.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;

class UnionReportes : public prueba::PruebaConMensajes {
protected:
    // A saved report of the first n sample pages.
    QString Reporte(int n) {
        // The document has to be finished before its images are taken and saved.
        TDocumentoPaginas d;
        d.NuevoDocumento();
        prueba::DibujarPaginas(d, n);
        d.TerminarDocumento();
        // The page count goes into the file name and the title, so Reporte(2) and Reporte(3) can
        // exist side by side and a result's title tells which source it came from.
        const QString archivo = carpeta_ + QStringLiteral("/fuente%1.QRP").arg(n);
        GrabarReporte(archivo, QStringLiteral("Informe de %1").arg(n), d.Imagenes());
        return archivo;
    }
    QString Destino() const { return carpeta_ + QStringLiteral("/destino.QRP"); }

    // The sample page each page of the file is (1-based), read from its texts.
    static std::vector<int> Paginas(const QString& archivo) {
        std::vector<int> paginas;
        for (const TPaginaRegistrada& p : LeerReporte(archivo).paginas) {
            const QStringList textos = prueba::Textos(p.textos);
            // Stays 0 when no sample page has exactly these texts, which makes an unknown page
            // differ from any expected number.
            int cual = 0;
            for (size_t i = 0; i < prueba::TextosDocumento().size(); ++i)
                if (prueba::TextosDocumento()[i] == textos)
                    cual = int(i) + 1;
            paginas.push_back(cual);
        }
        return paginas;
    }
    // Reads the page count straight from the header bytes, as a little-endian 32-bit number, so a
    // count that disagrees with the pages actually stored is noticed.
    static qint32 CuentaCabecera(const QString& archivo) {
        QFile f(archivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray cabecera = f.read(kCabeceraReporte);
        EXPECT_EQ(cabecera.size(), kCabeceraReporte);
        return qFromLittleEndian<qint32>(cabecera.constData() + kPosicionPaginasReporte);
    }
};

struct CasoExtraccion {
    const char* lista;
    int paginasFuente;
    std::vector<int> esperadas;
};

TEST_F(UnionReportes, ExtraerPaginasTomaLasDeLaListaEnElOrdenDeLaFuenteYCadaUnaUnaVez) {
    const CasoExtraccion casos[] = {
        {"5,1-2,", 5, {1, 2, 5}},
        {"1-3,5", 5, {1, 2, 3}},          // the last entry has no closing ","
        {"1-12,", 5, {1, 2, 3, 4, 5}},    // the preview's "all pages"
        {"2-4,3,1-2,", 5, {1, 2, 3, 4}},  // overlaps: each page once
        {"4,", 3, {}},                    // no page taken: a report of none
        {"9,", 5, {}},
        {"", 5, {}},
        {" 2 , 4-5,", 5, {2, 4, 5}},
    };
    for (const CasoExtraccion& c : casos) {
        const QString fuente = Reporte(c.paginasFuente);
        // Removes the previous case's target, so the checks below can only read what this call
        // wrote.
        QFile::remove(Destino());
        // The result is 1 even when no page is taken: "4," on a source of three pages still writes
        // a report, with a count of 0 and the source's title.
        EXPECT_EQ(ExtraerPaginasReporte(fuente, Destino(), QString::fromLatin1(c.lista)), 1) << c.lista;
        EXPECT_EQ(Paginas(Destino()), c.esperadas) << c.lista;
        EXPECT_EQ(CuentaCabecera(Destino()), qint32(c.esperadas.size())) << c.lista;
        EXPECT_EQ(LeerReporte(Destino()).titulo, QStringLiteral("Informe de %1").arg(c.paginasFuente)) << c.lista;
    }
}

TEST_F(UnionReportes, UnaEntradaQueNoEsNumeroLlegaAlLlamador) {
    const QString fuente = Reporte(3);
    // A valid first entry does not save the list: "1," is fine but "x" is not a number. A lone ","
    // holds one empty entry and throws as well, unlike the empty list above, which has no entry
    // and gives an empty report.
    EXPECT_THROW(ExtraerPaginasReporte(fuente, Destino(), QStringLiteral("1,x-3,")), ErrorImpresion);
    EXPECT_THROW(ExtraerPaginasReporte(fuente, Destino(), QStringLiteral(",")), ErrorImpresion);
    EXPECT_THROW(ExtraerPaginasReporte(carpeta_ + QStringLiteral("/no.QRP"), Destino(), QStringLiteral("1,")),
                 ErrorArchivoPaginas);
}

TEST_F(UnionReportes, UnirUnArchivoTresVecesTriplicaSusPaginasYLaCuentaDeSuCabecera) {
    const QString fuente = Reporte(3);
    ASSERT_TRUE(prueba::Escribir(Destino(), QByteArray("lo que había")));  // an existing target is replaced
    // The same file may appear more than once; each appearance adds its pages again, so 3 x 3
    // gives the 9 in the header.
    EXPECT_EQ(UnirReportes(Destino(), QStringList{fuente, fuente, fuente}), kReportesUnidos);
    EXPECT_EQ(Paginas(Destino()), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(CuentaCabecera(Destino()), 9);

    const QString dos = Reporte(2);
    // The target still holds the nine pages of the first join, and none of them may remain. The
    // title comes from the first file in the list, here the one with two pages.
    EXPECT_EQ(UnirReportes(Destino(), QStringList{dos, fuente}), kReportesUnidos);
    EXPECT_EQ(Paginas(Destino()), (std::vector<int>{1, 2, 1, 2, 3}));
    EXPECT_EQ(LeerReporte(Destino()).titulo, QStringLiteral("Informe de 2"));
}

TEST_F(UnionReportes, LasFallasDeArgumentosSeDicenPorElResultadoSinEscribirNada) {
    const QString fuente = Reporte(2);
    struct Caso {
        const char* caso;
        QString destino;
        // A pointer, so that a missing list (null) can be told apart from an empty one.
        const QStringList* lista;
        int esperado;
    };
    const QStringList vacia;
    const QStringList una{fuente};
    // The cases fix the order of the checks: a null list is reported first, then an empty list,
    // and a missing target only when the list has something in it. With neither target nor list
    // the answer is therefore kSinListaReportes.
    const Caso casos[] = {
        {"sin destino, lista vacía", {}, &vacia, kListaReportesVacia},
        {"sin destino, con lista", {}, &una, kSinArchivoDestino},
        {"sin lista", Destino(), nullptr, kSinListaReportes},
        {"sin destino ni lista", {}, nullptr, kSinListaReportes},
        {"lista vacía", Destino(), &vacia, kListaReportesVacia},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(UnirReportes(c.destino, c.lista), c.esperado) << c.caso;
        EXPECT_FALSE(QFile::exists(Destino())) << c.caso;
    }
    // The first source is readable and only the second is missing, so this also shows that a join
    // failing halfway leaves no partial target behind.
    EXPECT_THROW(UnirReportes(Destino(), QStringList{fuente, carpeta_ + QStringLiteral("/no.QRP")}),
                 ErrorArchivoPaginas);
    EXPECT_FALSE(QFile::exists(Destino()));
}

}  // namespace
