#pragma once
// What the report preview (TFrmPreviewQuorvi, printing/UntPsPreviewInformes.h)
// does without a screen: the titles and proposed names, printing a page
// range in collated copies through saved report files, the nine save
// formats and mailing the saved file. The report is a page store
// (printing/PaginasImpresas.h) the report forms draw on.
#include "printing/PaginasImpresas.h"

#include <QString>
#include <QStringList>

#include <vector>

class TFrmSendMail;

namespace fb {
class Transaction;
}

namespace impresion {

// ---- Titles -------------------------------------------------------------------------------

inline constexpr const char* kPrefijoTituloInforme = "QUORVI-";
inline constexpr const char* kTituloArchivador = "Archivador";

// "QUORVI-" and nombre (nombre as it is when it already begins so), with the
// "**" that ended anterior kept at the end.
QString TituloVentanaInforme(const QString& anterior, const QString& nombre);
// True when the title, trimmed, begins with "Archivador": the archive browser.
bool EsArchivador(const QString& titulo);
// The name the save dialog proposes: in archive mode the title without its
// first 32 characters, otherwise what follows its first "-" and the
// character after it (the whole title when it has no "-").
QString NombrePropuestoInforme(const QString& titulo, bool archivador);

// ---- Printing -------------------------------------------------------------------------------

// The pages to keep, as ExtraerPaginasReporte takes them: "1-<pages + 5>,"
// when desde and hasta are 0 (every page), else "<desde>-<hasta>,".
QString ListaPaginasImpresion(int desde, int hasta, int paginas);

// Prints the finished report on the program's current printer as one job:
// pages desde..hasta (0 and 0: all), copias times in collated order. The
// report goes through saved report files in a temporary folder of its own
// (the report, the pages kept, their copies joined), all deleted before it
// returns; the report shown is not changed. Raises ErrorImpresion (and
// ErrorArchivoPaginas).
void ImprimirInforme(const TDocumentoPaginas& informe, const QString& titulo, int desde, int hasta, int copias);

// ---- Saving and exports ------------------------------------------------------------------------

// The save dialog's formats, in its order.
enum class FormatoInforme { Reporte, Hoja, TextoEnriquecido, Internet, Texto, Csv, Grafico, Pdf, Xml };

// The dialog's filter entries, in the formats' order ("Informe quorvi (*.qrp)", ...).
const QStringList& FiltrosInforme();
// The extension each format writes ("QRP", "xlsx", "rtf", "htm", "txt", "csv", "svg", "pdf", "xml").
QString ExtensionInforme(FormatoInforme formato);
// The format of a filter entry (caption, with or without its pattern); Reporte when none matches.
FormatoInforme FormatoDeFiltro(const QString& filtro);

// A page's texts as lines of the page: texts whose lines overlap by half
// their height form one line, lines from the top, texts from the left.
std::vector<QStringList> LineasDePagina(const TPaginaRegistrada& pagina);

// Writes the finished report to ruta in the format (the file appears whole
// or not at all): the report itself (".QRP" with titulo); the spreadsheet,
// HTML page, text and XML of the pages' lines, each line one row after the
// page's number, through the grid export's writers; rich text and CSV of the
// same lines; the pages as PDF (one sheet per page, replayed as drawn); the
// pages as SVG drawings, page 1 in ruta and page n beside it as
// <name>_<n>.svg. Raises ErrorExportacion, ErrorArchivoPaginas.
void ExportarInforme(const TDocumentoPaginas& informe, const QString& titulo, FormatoInforme formato,
                     const QString& ruta);
// The SVG files ExportarInforme writes for a report of paginas pages.
QStringList ArchivosGrafico(const QString& ruta, int paginas);

// ---- Mail ------------------------------------------------------------------------------------

// Mails archivo to para (the only recipient) with asunto and mensaje (the
// only body line) as MAIL_PARAMETROS says, in tr: nothing when HOST is
// empty (true), MODO "M" through the manual sender, anything else the
// automatic one. A sender that fails, answers false or raises gives
// textoFallo followed by para (error box) and false; the preview's text is
// "no se pudo enviar el correo ", the report launcher's is capitalised.
bool EnviarInformeCorreo(fb::Transaction& tr, TFrmSendMail& envio, const QString& para, const QString& asunto,
                         const QString& mensaje, const QString& archivo,
                         const QString& textoFallo = QStringLiteral("no se pudo enviar el correo "));

}  // namespace impresion
