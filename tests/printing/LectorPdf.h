#pragma once
// What the print tests read back from a PDF, through poppler's tools:
// pdfinfo (page count and page sizes) and pdftotext (the texts of a page).
#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

namespace prueba {

struct InfoPdf {
    int paginas = 0;              // 0 when pdfinfo cannot read the file
    std::vector<QSizeF> tamanos;  // each page's size in millimetres
};

InfoPdf LeerInfoPdf(const QString& archivo);

// The text of page n (from 1), as pdftotext gives it; empty when it fails.
QString TextoPaginaPdf(const QString& archivo, int n);

// The first page in grey at resolucion dots per inch (pdftoppm), written as
// base + ".png"; a null image when it fails.
QImage PaginaPdfGris(const QString& archivo, int resolucion, const QString& base);
// Fraction of pixels that differ clearly between two pages of one size (1
// when the sizes differ): antialiasing and font hinting do not count.
double DiferenciaPaginas(const QImage& a, const QImage& b);
// The first page against the golden PNG dorada, at resolucion (low, so the
// golden images stay small); with QUORVI_GRABAR_DORADOS set the page is
// written as the golden image first. 1 when either cannot be read.
double DiferenciaConDorada(const QString& archivo, int resolucion, const QString& dorada);

}  // namespace prueba
