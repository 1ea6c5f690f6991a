#pragma once
// A grid's rows on the program's printer (printing/Impresora.h): the title's
// lines on top of the first page (a catalog's store heading and its title),
// then on every page the column captions and as many rows as fit, each
// column as wide as its widest text. The rows are the export's
// (ExportacionGrilla.h: a view's visible columns in screen order).
#include "printing/ExportacionGrilla.h"
#include "printing/Impresora.h"

#include <memory>

namespace impresion {

// Prints one job titled by the title's first line. Lines of titulo are
// separated by CR, LF or both; empty lines are dropped. The printer's
// errors reach the caller.
void ImprimirModelo(TImpresora& impresora, const OrigenExportacion& origen, const QString& titulo);

class TDocumentoPaginas;
// The same pages recorded for the report preview ("Vista preliminar"), at
// the measures of the program's printer (the PDF writer's without one);
// nothing is printed.
std::shared_ptr<TDocumentoPaginas> PaginasDeModelo(const OrigenExportacion& origen, const QString& titulo);

}  // namespace impresion
