#pragma once
// A grid's rows on the program's printer (printing/Impresora.h): the title's
// lines on top of the first page (a catalog's store heading and its title),
// then on every page the column captions and as many rows as fit, each
// column as wide as its widest text. The rows are the export's
// (ExportacionGrilla.h: a view's visible columns in screen order); in a
// model of groups each group row prints as its caption, in bold and
// indented by its depth, followed by its rows.
#include "printing/ExportacionGrilla.h"
#include "printing/Impresora.h"

#include <QImage>

#include <memory>
#include <vector>

namespace impresion {

// A part printed after the grid on a page of its own: its caption, a
// picture (a chart) scaled to the page's width, and the rows of a small
// grid of its own under it (what does not fit the page is left out).
struct TAnexoImpresion {
    QString titulo;
    OrigenExportacion origen;
    QImage imagen;
};

// Prints one job titled by the title's first line. Lines of titulo are
// separated by CR, LF or both; empty lines are dropped. The printer's
// errors reach the caller.
void ImprimirModelo(TImpresora& impresora, const OrigenExportacion& origen, const QString& titulo,
                    const std::vector<TAnexoImpresion>& anexos = {});

class TDocumentoPaginas;
// The same pages recorded for the report preview ("Vista preliminar"), at
// the measures of the program's printer (the PDF writer's without one);
// nothing is printed.
std::shared_ptr<TDocumentoPaginas> PaginasDeModelo(const OrigenExportacion& origen, const QString& titulo,
                                                   const std::vector<TAnexoImpresion>& anexos = {});

}  // namespace impresion
