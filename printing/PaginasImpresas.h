#pragma once
// Recorded pages: the pages of a printed document kept as QPicture
// recordings in the printer's dots, each with the texts it drew and their
// rectangles (for the text search), replayed on the screen, a printer, JPEG
// images or a PDF. TDocumentoPaginas is the page store behind the own print
// preview (TPrintpreview, printing/UntPrintPreview.h): the renderer draws a
// document on its page canvases, the preview shows, searches, prints and
// saves it. The two page files are written and read here only:
//   - the preview document ".djq": the page count as a little-endian int16
//     (1 to 32767), then each page as Qt's QDataStream writes a QPicture (a
//     32-bit big-endian length followed by the picture's data);
//   - the saved report ".QRP": a 120-byte header (kCabeceraReporte bytes:
//     "QVRP", a format byte, the page count as a little-endian int32 at
//     offset 5, the title's length in bytes and the title in Latin-1, zeros
//     to the end), then the pages framed as in the ".djq".
// A page's picture carries its size as its bounding rectangle.
#include "common/ClientDataSet.h"
#include "printing/FilasFormato.h"
#include "printing/Impresora.h"

#include <QPicture>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;

namespace impresion {

// A page file that cannot be read or written; Mensaje() says which and why.
class ErrorArchivoPaginas : public ErrorImpresion {
public:
    using ErrorImpresion::ErrorImpresion;
};

// One text a page drew, with the rectangle of its line (page dots).
struct TTextoPagina {
    QString texto;
    QRectF rectangulo;
    bool operator==(const TTextoPagina&) const = default;
};

// One recorded page.
struct TPaginaRegistrada {
    QPicture imagen;                   // the clean page, bounding rectangle = the page
    std::vector<TTextoPagina> textos;  // in the order drawn
};

// ---- Replaying and reading pages back -----------------------------------------------------

// Replays the page stretched over destino of the painter's device (in the
// painter's coordinates), whatever the device's resolution. tamano is the
// page's size in its own dots (its bounding rectangle when empty).
void ReproducirPagina(QPainter& lienzo, const QPicture& pagina, const QRectF& destino, QSizeF tamano = {});

// The texts a picture draws, by replaying it through a device that only
// collects texts. Raises ErrorArchivoPaginas when the picture's data is not a
// valid recording.
std::vector<TTextoPagina> TextosDePagina(const QPicture& pagina);

// ---- ".djq" --------------------------------------------------------------------------------

inline constexpr int kMaximoPaginasDjq = 32767;

// Writes the pages as a ".djq" (replacing the file only once it is complete).
// Raises ErrorArchivoPaginas with no pages, more than kMaximoPaginasDjq, or
// when the file cannot be written.
void GrabarDjq(const QString& archivo, const std::vector<QPicture>& paginas);
// Reads a ".djq" back; raises ErrorArchivoPaginas when the file cannot be
// read, its count is outside 1..32767 or a page is cut short or damaged.
std::vector<QPicture> LeerDjq(const QString& archivo);

// ---- ".QRP" --------------------------------------------------------------------------------

inline constexpr int kCabeceraReporte = 120;
inline constexpr int kPosicionPaginasReporte = 5;  // offset of the page count
inline constexpr int kLargoTituloReporte = kCabeceraReporte - 10;

// A saved report: its title and its pages with their texts.
struct TReporteGuardado {
    QString titulo;
    std::vector<TPaginaRegistrada> paginas;
};

// Writes the report as a ".QRP" (the title cut to kLargoTituloReporte
// Latin-1 characters). Raises ErrorArchivoPaginas when it cannot be written.
void GrabarReporte(const QString& archivo, const QString& titulo, const std::vector<QPicture>& paginas);
void GrabarReporte(const QString& archivo, const TReporteGuardado& reporte);
// Reads a ".QRP" with every page and the texts of each. Raises
// ErrorArchivoPaginas ("El archivo ... no es un informe válido: ...") when
// the file cannot be read, its header is short or not ours, or it holds
// fewer or damaged pages than its header counts; it never reads past the
// file's end.
TReporteGuardado LeerReporte(const QString& archivo);

// ---- The page store ------------------------------------------------------------------------

// The measures pages are recorded at when there is no printer: the PDF
// writer's (A4 at its own resolution).
TMedidasImpresora MedidasEscritorPdf();

// A red rectangle of the search around a text.
inline constexpr int kGrosorMarca = 8;

class TDocumentoPaginas {
public:
    TDocumentoPaginas();
    ~TDocumentoPaginas();
    TDocumentoPaginas(const TDocumentoPaginas&) = delete;
    TDocumentoPaginas& operator=(const TDocumentoPaginas&) = delete;

    // ---- Drawing a document, in the renderer's order ----

    // Remembers the page size in screen pixels and sets the printer's paper
    // to that length (width 2100, through AsignarTamanoPapel). Without
    // printer settings it shows "No hay impresoras conectadas" and changes
    // nothing; false then.
    bool AsignarTamanoPagina(int ancho, int alto);
    QSize TamanoPagina() const { return tamanoPagina_; }  // (0, 0) while none was set
    // Job title and file name: both set by the renderer to the document's name.
    QString Titulo;
    QString Archivo;

    // Drops every page, takes the printer's measures (the PDF writer's
    // without a printer), aborts a print job still running and adds page 1.
    // horizontal turns the measures for landscape pages.
    void NuevoDocumento(bool horizontal = false);
    // The canvas of page n while drawing; null outside 1..page count or once
    // drawing has finished. Its units are the printer's dots.
    QPainter* LienzoPagina(int n);
    // Adds a page with a clear brush and Arial 10 on its canvas; returns its
    // number, 0 once drawing has finished.
    int NuevaPagina();
    // Closes the canvases and keeps each page with its texts: the document
    // is finished; then OnTerminado runs (the preview shows page 1).
    void TerminarDocumento();
    std::function<void()> OnTerminado;

    // The pages drawn so far while drawing, the document's once finished.
    int NumeroPaginas() const { return int(terminado_ ? paginas_.size() : dibujos_.size()); }
    bool Terminado() const { return terminado_; }
    const TMedidasImpresora& Medidas() const { return medidas_; }
    // Page n (1..page count) once finished; raises ErrorImpresion otherwise.
    const TPaginaRegistrada& Pagina(int n) const;
    std::vector<QPicture> Imagenes() const;

    // ---- Saved reports ----

    // Takes a saved report's pages as a finished document (dropping what it
    // held) and its title as Titulo. The measures are given ones, or, when
    // medidas has no page, a sheet of the first page's size at the program
    // printer's resolution (the PDF writer's without a printer): a ".QRP"
    // keeps no measures. OnTerminado does not run.
    void CargarReporte(const TReporteGuardado& reporte, const TMedidasImpresora& medidas = {});
    // The finished document as a saved report under titulo, or as a ".QRP"
    // file (raises ErrorArchivoPaginas).
    TReporteGuardado Reporte(const QString& titulo) const;
    void GuardarReporte(const QString& archivo, const QString& titulo) const;

    // ---- Showing ----

    // Paints page n as the preview shows it, hoja standing for the whole
    // sheet: the page goes to the printing offset and measures the printer's
    // page, both scaled by hoja's width over the sheet's; the search marks
    // with it when conMarcas.
    void PintarPagina(QPainter& lienzo, int n, const QRect& hoja, bool conMarcas = true) const;

    // ---- Search ----

    // Marks every text of every page that holds texto, without regard to
    // case; each search drops the marks of the one before. Returns how many
    // pages had a mark.
    int Buscar(const QString& texto);
    // The marked rectangles of page n (page dots).
    std::vector<QRectF> Marcas(int n) const;

    // ---- Printing ----

    // Called with each announcement ("Imprimiendo pagina 2 of 3").
    using Anuncio = std::function<void(const QString&)>;
    // Every page as one job on the program's printer, each stretched over the
    // printer's page.
    void ImprimirTodas(const Anuncio& anunciar = {});
    // Pages desde..hasta (kept within 1..page count), each as its own job;
    // returns the last page printed (0 when none).
    int ImprimirRango(int desde, int hasta, const Anuncio& anunciar = {});

    // ---- Saving (raise ErrorImpresion before the document is finished) ----

    // The pages as a ".djq".
    void SalvarDjq(const QString& archivo) const;
    // One tall JPEG (quality 60) of the pages one below the other, each
    // stretched over tamano pixels. False (and nothing written) after showing
    // "El tamaño de la imagen es demasiado grande.\rpor favor reduzcala e
    // intente de nuevo." when the image cannot be made. Raises
    // ErrorArchivoPaginas when it cannot be written.
    bool SalvarJpg(const QString& archivo, const QSize& tamano) const;
    // One image of ancho x alto pixels per page, as the preview shows it,
    // written as <base>_<n>.<extension> (JPEG quality 100) with a row of
    // CdsPdfExport per page. Raises ErrorArchivoPaginas when one cannot be
    // written.
    void SaveJPG(const QString& base, const QString& extension, int alto, int ancho);
    // The pages as a PDF drawn from their recordings (texts stay texts), one
    // sheet of the document's paper per page, each as the preview shows it.
    // Raises ErrorArchivoPaginas when the PDF cannot be started on destino.
    void SalvarPdf(QIODevice& destino) const;
    // The same into archivo, replaced only once complete; raises
    // ErrorArchivoPaginas when it cannot be written.
    void SalvarPdf(const QString& archivo) const;
    // The PDF of the images of CdsPdfExport, one page of
    // Trunc(pixels / 3.77953) millimetres per image; deletes the image files
    // and closes the table afterwards. Raises ErrorArchivoPaginas when the
    // first image (<base>_1.jpg) cannot be read or the PDF cannot be
    // written; the images are kept then.
    void GuardarPdf(const QString& base, const QString& archivoPdf);

    // PAGE (integer), FILENAME (string), IMAGE (blob): one row per saved image.
    datos::TClientDataSet CdsPdfExport;

private:
    struct Dibujo;
    void Liberar();
    // Raises ErrorImpresion while the document is being drawn.
    void ComprobarTerminado() const;
    void Anunciar(const Anuncio& anunciar, const QString& texto) const;
    void ImprimirPagina(QPainter& lienzo, int n) const;

    std::vector<TPaginaRegistrada> paginas_;
    std::vector<std::vector<QRectF>> marcas_;
    std::vector<std::unique_ptr<Dibujo>> dibujos_;  // while drawing
    TMedidasImpresora medidas_;
    QSize tamanoPagina_;
    bool terminado_ = false;
};

// The page size of the images the PDF is built from (the renderer's
// "save to files", the save dialog's PDF).
inline constexpr int kAnchoImagenPdf = 979;
inline constexpr int kAltoImagenPdf = 1266;

// The preview as the renderer reaches it: the page store, and what only a
// screen does (fit the page to the width, show it modally, its save
// dialog). The forms library's TPrintpreview is one; without it installed a
// program gets a page store without a screen, which shows nothing and saves
// nothing through a dialog.
class TVistaPrevia {
public:
    virtual ~TVistaPrevia() = default;
    virtual TDocumentoPaginas& Documento() = 0;
    virtual void PageWidthBtnClick() = 0;
    // The dialog's result: 1 when closed through "Salir", 0 otherwise.
    virtual int ShowModal() = 0;
    virtual void SaveBtnClick() = 0;
};

// Installs what CrearVistaPrevia makes (each program with screens: the
// forms library's InstalarPrintPreview() at start); an empty function goes
// back to the preview without a screen.
void InstalarVistaPrevia(std::function<std::unique_ptr<TVistaPrevia>()> fabrica);
std::unique_ptr<TVistaPrevia> CrearVistaPrevia();

}  // namespace impresion
