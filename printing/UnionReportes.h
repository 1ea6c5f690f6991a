#pragma once
// Joining and cutting saved report files (".QRP", read and written by
// printing/PaginasImpresas.h): the preview's print button keeps the pages the
// user chose and, for several collated copies, joins that file with itself
// once per copy; the report launcher of the queries cuts a page range.
#include <QString>
#include <QStringList>

namespace impresion {

inline constexpr int kReportesUnidos = 0;
inline constexpr int kSinArchivoDestino = -1;
inline constexpr int kSinListaReportes = -2;
inline constexpr int kListaReportesVacia = -3;

// Writes into destino the pages of each file of fuentes, in order, with the
// title of the first one (an existing destino is replaced). Returns 0, or
// -1 when destino is empty, -2 when there is no list (fuentes null), -3 when
// the list is empty; on a negative result nothing is written. Raises
// ErrorArchivoPaginas when a file cannot be read or written.
int UnirReportes(const QString& destino, const QStringList* fuentes);
int UnirReportes(const QString& destino, const QStringList& fuentes);

// Writes into destino the pages of fuente named by paginas, in the source's
// order and each at most once. paginas holds entries each ended by ",": a
// page number or a range "first-last" ("1-3,5," is 1, 2, 3 and 5); a text
// after the last "," is not an entry. When no page is taken, destino is a
// valid report of no pages. Returns 1. Raises ErrorArchivoPaginas when a
// file cannot be read or written, ErrorImpresion when an entry reached is
// not a whole number.
int ExtraerPaginasReporte(const QString& fuente, const QString& destino, const QString& paginas);

}  // namespace impresion
