#pragma once
// What the print tests read back from a PDF, through poppler's tools:
// pdfinfo (page count and page sizes) and pdftotext (the texts of a page).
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

}  // namespace prueba
