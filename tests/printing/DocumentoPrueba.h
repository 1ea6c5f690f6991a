#pragma once
// The sample document of the page-store and preview tests: up to five pages
// of fixed texts, each drawn by itself ("Hola" and "mundo" side by side in
// two pieces), and a frame around each page.
#include "printing/PaginasImpresas.h"

#include <QImage>
#include <QStringList>

#include <vector>

namespace prueba {

// The texts of each page, in the order drawn.
const std::vector<QStringList>& TextosDocumento();

// Draws the first n sample pages on a document just started (NuevoDocumento
// done, page 1 open): adds pages 2..n. The caller finishes it.
void DibujarPaginas(impresion::TDocumentoPaginas& documento, int n);

QStringList Textos(const std::vector<impresion::TTextoPagina>& textos);

// How many pixels of the image are the search marks' red.
int PixelesRojos(const QImage& imagen);

}  // namespace prueba
