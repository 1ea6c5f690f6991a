/*
 * Records pages as pictures in the printer's dots and replays them on a printer, an image, a PDF
 * or a preview, with ReproducirPagina doing the scaling in each case. TDocumentoPaginas moves
 * between two states: while drawing, each page has an open painter in dibujos_; TerminarDocumento
 * turns these into finished pictures with their texts in paginas_, and printing and saving work
 * from there. CargarReporte reaches the finished state directly from a stored report. Two binary
 * formats share the same page framing through AgregarPaginas and LeerPaginas. The JPEG route to a
 * PDF has its own order: SaveJPG fills CdsPdfExport, then GuardarPdf consumes it.
 */
#include "printing/PaginasImpresas.h"

#include "common/FncQuorvi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextItem>
#include <QtEndian>

#include <cmath>

namespace impresion {

namespace {

// The resolution Qt takes a picture's units at: a picture replayed on a
// device of another resolution is scaled by the ratio, which ReproducirPagina
// undoes, since our pages are recorded in the printer's own dots.
QSizeF ResolucionImagenes() {
    const QPicture referencia;
    return {qreal(referencia.logicalDpiX()), qreal(referencia.logicalDpiY())};
}

// A picture that records in the printer's dots: fonts in points take the
// printer's resolution, as on the printer's own canvas.
class TImagenImpresora : public QPicture {
public:
    explicit TImagenImpresora(const TMedidasImpresora& m) : medidas_(m) {
        // Fixes the bounding rectangle at the whole page instead of the part drawn on. It is
        // stored with the picture, so ReproducirPagina and CargarReporte can recover the page size
        // from it.
        setBoundingRect(QRect(QPoint(0, 0), m.pagina));
    }

protected:
    int metric(PaintDeviceMetric metrica) const override {
        switch (metrica) {
        case PdmDpiX:
        case PdmPhysicalDpiX: return medidas_.puntosPorPulgadaX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return medidas_.puntosPorPulgadaY;
        case PdmWidth: return medidas_.pagina.width();
        case PdmHeight: return medidas_.pagina.height();
        // Dots to whole millimetres, truncated: 2480 dots at 300 per inch are 209.97 mm and give
        // 209.
        case PdmWidthMM: return int(medidas_.pagina.width() * 25.4 / medidas_.puntosPorPulgadaX);
        case PdmHeightMM: return int(medidas_.pagina.height() * 25.4 / medidas_.puntosPorPulgadaY);
        default: return QPicture::metric(metrica);
        }
    }

private:
    TMedidasImpresora medidas_;
};

// The engine of the text-collecting device: it draws nothing and keeps each
// text item with the rectangle of its line, in the picture's coordinates.
class TMotorTextos : public QPaintEngine {
public:
    // Claims all features so that QPainter hands its operations over as they are instead of
    // simulating some of them by other means.
    TMotorTextos() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // The point p lies on the baseline, so the top of the line is one ascent above it. With y
        // = 100, ascent 20 and descent 5 the rectangle runs from 80 to 105.
        const QRectF linea(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        // The picture may have moved, scaled or turned its painter, so the rectangle goes through
        // the current transform. For turned text mapRect gives the upright box around it.
        textos.push_back({item.text(), painter()->transform().mapRect(linea)});
    }
    Type type() const override { return User; }

    std::vector<TTextoPagina> textos;
};

// A paint device without a surface: replaying a picture on it leaves the page's texts in motor_.
// LeerPaginas also uses it to test whether a picture can be replayed at all.
class TColectorTextos : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &motor_; }
    // Moves the list out instead of copying it, so call it once, after the painter on this device
    // has ended.
    std::vector<TTextoPagina> Textos() { return std::move(motor_.textos); }

protected:
    // The pictures' own resolution, so that replaying does not scale.
    int metric(PaintDeviceMetric metrica) const override {
        static const QSizeF dpi = ResolucionImagenes();
        switch (metrica) {
        case PdmDpiX:
        case PdmPhysicalDpiX: return int(dpi.width());
        case PdmDpiY:
        case PdmPhysicalDpiY: return int(dpi.height());
        case PdmWidth:
        case PdmHeight: return 1 << 24;
        case PdmWidthMM:
        case PdmHeightMM: return int((1 << 24) * 25.4 / dpi.width());
        case PdmNumColors: return 1 << 24;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this metric as the ratio multiplied by a fixed scale, so returning the scale
        // itself means a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Mutable because paintEngine() is const in Qt yet must return a pointer through which the
    // painter changes the engine.
    mutable TMotorTextos motor_;
};

QString Nativo(const QString& archivo) { return QDir::toNativeSeparators(archivo); }

// Writes the file through a temporary one, replacing it only when complete.
void GrabarArchivo(const QString& archivo, const QByteArray& bytes) {
    QSaveFile f(archivo);
    // The steps run in order and stop at the first failure; a short write counts as one. Leaving
    // without a successful commit drops the temporary file and keeps the previous contents of the
    // target.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo grabar el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
}

QByteArray LeerArchivo(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo leer el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
    return f.readAll();
}

// Adds each page as Qt streams a QPicture: a 4-byte big-endian length, then that many bytes of
// picture data. LeerPaginas takes this framing apart by hand, so the two must change together.
void AgregarPaginas(QByteArray& bytes, const std::vector<QPicture>& paginas) {
    QBuffer buffer(&bytes);
    // Append keeps the header that the caller has already put in bytes; the pages follow it.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream s(&buffer);
    // Pins the stream format, so the framing does not depend on the Qt release that writes the
    // file.
    s.setVersion(QDataStream::Qt_6_0);
    for (const QPicture& pagina : paginas)
        s << pagina;
}

// Reads n framed pages from bytes at desde; a frame longer than what is left
// of the file or a damaged picture is refused (the reason comes back).
std::vector<QPicture> LeerPaginas(const QByteArray& bytes, qsizetype desde, qint64 n, QString& motivo) {
    std::vector<QPicture> paginas;
    qsizetype pos = desde;
    // The count comes from the file, so no memory is reserved for it: a count that is too large
    // ends at the first missing frame. Bytes after the last page are ignored.
    for (qint64 i = 1; i <= n; ++i) {
        if (bytes.size() - pos < 4) {
            motivo = QStringLiteral("faltan páginas (tiene %1 de %2)").arg(i - 1).arg(n);
            // Failures return an empty list, which is also the result for n = 0, so callers must
            // tell them apart by motivo.
            return {};
        }
        const quint32 largo = qFromBigEndian<quint32>(bytes.constData() + pos);
        pos += 4;
        // Compared as unsigned 64-bit values, so a length above 2^31 cannot turn negative and pass
        // the check.
        if (largo > quint64(bytes.size() - pos)) {
            motivo = QStringLiteral("la página %1 está incompleta").arg(i);
            return {};
        }
        QPicture pagina;
        // setData copies the bytes, so the picture does not depend on the file buffer afterwards.
        pagina.setData(bytes.constData() + pos, uint(largo));
        pos += qsizetype(largo);
        // A trial replay on the collector, whose texts are thrown away here. The painter is
        // declared after its device, so it is destroyed first.
        TColectorTextos prueba;
        QPainter lienzo(&prueba);
        if (largo == 0 || !pagina.play(&lienzo)) {
            motivo = QStringLiteral("la página %1 está dañada").arg(i);
            return {};
        }
        paginas.push_back(pagina);
    }
    return paginas;
}

QString ErrorDeImagen(const QString& archivo, const QImageWriter& escritor) {
    return QStringLiteral("No se pudo grabar la imagen %1: %2").arg(Nativo(archivo), escritor.errorString());
}

// libjpeg takes no side longer than this.
constexpr int kLadoMaximoJpeg = 65500;

}  // namespace

// ---- Replaying and reading pages back -----------------------------------------------------

void ReproducirPagina(QPainter& lienzo, const QPicture& pagina, const QRectF& destino, QSizeF tamano) {
    // Callers that do not know the recorded page size may pass an empty one; the picture's own
    // rectangle then stands in. If that is empty too, nothing is drawn, which also avoids a
    // division by zero below.
    if (tamano.isEmpty())
        tamano = pagina.boundingRect().size();
    if (tamano.isEmpty() || destino.isEmpty())
        return;
    const QPaintDevice* dispositivo = lienzo.device();
    const QSizeF dpi = ResolucionImagenes();
    lienzo.save();
    // A recording keeps only the changes it made to the painter: it replays
    // from a painter's first state, not from the caller's pen and brush.
    lienzo.setPen(QPen());
    lienzo.setBrush(Qt::NoBrush);
    lienzo.setBackgroundMode(Qt::TransparentMode);
    lienzo.setOpacity(1);
    lienzo.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // These calls add to the caller's transform, so destino is in the caller's current
    // coordinates. A painter applies the last call first: a recorded point is scaled to the target
    // size and then moved to its corner. A page 2400 wide on a target 600 wide is scaled by 0.25.
    lienzo.translate(destino.topLeft());
    lienzo.scale(destino.width() / tamano.width(), destino.height() / tamano.height());
    // Cancels the scaling that drawPicture adds. With picture units at 96 per inch and a device at
    // 600, Qt enlarges by 6.25 and this factor is 0.16, which together make 1.
    if (dispositivo)
        lienzo.scale(dpi.width() / dispositivo->logicalDpiX(), dpi.height() / dispositivo->logicalDpiY());
    lienzo.drawPicture(0, 0, pagina);
    lienzo.restore();
}

std::vector<TTextoPagina> TextosDePagina(const QPicture& pagina) {
    TColectorTextos colector;
    {
        // The inner block ends the painter before the texts are moved out of the engine it draws
        // with. The const_cast is needed because QPicture::play is not const.
        QPainter lienzo(&colector);
        if (!const_cast<QPicture&>(pagina).play(&lienzo))
            throw ErrorArchivoPaginas(QStringLiteral("La página no es una imagen válida."));
    }
    return colector.Textos();
}

// ---- ".djq" --------------------------------------------------------------------------------

void GrabarDjq(const QString& archivo, const std::vector<QPicture>& paginas) {
    // The count is stored in a signed 16-bit field, so the number of pages is checked before the
    // cast below.
    if (paginas.empty() || paginas.size() > size_t(kMaximoPaginasDjq))
        throw ErrorArchivoPaginas(QStringLiteral("Un documento se graba con 1 a %1 páginas; este tiene %2.")
                                      .arg(kMaximoPaginasDjq)
                                      .arg(paginas.size()));
    // The file is a 2-byte little-endian page count followed by the framed pages; three pages
    // start with the bytes 03 00.
    QByteArray bytes(2, '\0');
    qToLittleEndian<qint16>(qint16(paginas.size()), bytes.data());
    AgregarPaginas(bytes, paginas);
    GrabarArchivo(archivo, bytes);
}

std::vector<QPicture> LeerDjq(const QString& archivo) {
    const QByteArray bytes = LeerArchivo(archivo);
    // An empty motivo means no error so far. Each later step runs only in that case, and the
    // single throw at the end adds the file name to the reason.
    QString motivo;
    if (bytes.size() < 2)
        motivo = QStringLiteral("no tiene el número de páginas");
    // Read as signed, so the bytes 00 80 give -32768 and are refused by the next check instead of
    // passing as 32768 pages.
    const qint16 n = bytes.size() < 2 ? 0 : qFromLittleEndian<qint16>(bytes.constData());
    if (motivo.isEmpty() && n < 1)
        motivo = QStringLiteral("el número de páginas (%1) no es válido").arg(n);
    std::vector<QPicture> paginas;
    if (motivo.isEmpty())
        paginas = LeerPaginas(bytes, 2, n, motivo);
    if (!motivo.isEmpty())
        throw ErrorArchivoPaginas(
            QStringLiteral("El archivo %1 no es un documento válido: %2.").arg(Nativo(archivo), motivo));
    return paginas;
}

// ---- ".QRP" --------------------------------------------------------------------------------

namespace {
const QByteArray kMarcaReporte = QByteArrayLiteral("QVRP");
constexpr char kVersionReporte = 1;
}  // namespace

void GrabarReporte(const QString& archivo, const QString& titulo, const std::vector<QPicture>& paginas) {
    // The header starts zeroed, so whatever is not filled in below stays zero. Bytes 0 to 3 hold
    // the mark, 4 the version, 9 the title's length, and the title starts at 10; the page count
    // goes to kPosicionPaginasReporte.
    QByteArray bytes(kCabeceraReporte, '\0');
    bytes.replace(0, 4, kMarcaReporte);
    bytes[4] = kVersionReporte;
    qToLittleEndian<qint32>(qint32(paginas.size()), bytes.data() + kPosicionPaginasReporte);
    // Latin-1 takes one byte per character, so cutting the title by characters also limits its
    // bytes, and the length in byte 9 matches what is stored. Characters outside Latin-1 are lost.
    const QByteArray texto = titulo.left(kLargoTituloReporte).toLatin1();
    bytes[9] = char(quint8(texto.size()));
    // Replaces as many bytes as it inserts, so a title that fits in the header does not shift the
    // pages after it.
    bytes.replace(10, texto.size(), texto);
    AgregarPaginas(bytes, paginas);
    GrabarArchivo(archivo, bytes);
}

// Takes just the pictures from the report; the collected texts are not stored, since LeerReporte
// rebuilds them from the pictures.
void GrabarReporte(const QString& archivo, const TReporteGuardado& reporte) {
    std::vector<QPicture> paginas;
    for (const TPaginaRegistrada& p : reporte.paginas)
        paginas.push_back(p.imagen);
    GrabarReporte(archivo, reporte.titulo, paginas);
}

TReporteGuardado LeerReporte(const QString& archivo) {
    const QByteArray bytes = LeerArchivo(archivo);
    QString motivo;
    qint32 n = 0;
    // The size check must come first: the later branches read header bytes directly. The last
    // branch also assigns n, which therefore holds the count once no branch has failed. Zero pages
    // are accepted here, unlike in LeerDjq.
    if (bytes.size() < kCabeceraReporte)
        motivo = QStringLiteral("su encabezado está incompleto");
    else if (!bytes.startsWith(kMarcaReporte) || bytes[4] != kVersionReporte || quint8(bytes[9]) > kLargoTituloReporte)
        motivo = QStringLiteral("no tiene el encabezado de un informe");
    else if ((n = qFromLittleEndian<qint32>(bytes.constData() + kPosicionPaginasReporte)) < 0)
        motivo = QStringLiteral("el número de páginas (%1) no es válido").arg(n);
    TReporteGuardado reporte;
    if (motivo.isEmpty()) {
        reporte.titulo = QString::fromLatin1(bytes.constData() + 10, quint8(bytes[9]));
        // LeerPaginas has finished, and set motivo if it failed, before the first turn of the
        // loop; on failure its list is empty and no page is added.
        for (QPicture& imagen : LeerPaginas(bytes, kCabeceraReporte, n, motivo))
            reporte.paginas.push_back({imagen, TextosDePagina(imagen)});
    }
    if (!motivo.isEmpty())
        throw ErrorArchivoPaginas(
            QStringLiteral("El archivo %1 no es un informe válido: %2.").arg(Nativo(archivo), motivo));
    return reporte;
}

// ---- The page store ------------------------------------------------------------------------

TMedidasImpresora MedidasEscritorPdf() {
    // Nothing is drawn, so the buffer merely gives the writer a device. The A4 sheet measured here
    // stands in when the printer reports no usable measures.
    QBuffer nada;
    QPdfWriter pdf(&nada);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    const int dpi = pdf.resolution();
    const QPageLayout pagina = pdf.pageLayout();
    const QRect hoja = pagina.fullRectPixels(dpi);
    const QRect area = pagina.paintRectPixels(dpi);
    // The order is the two resolutions, the sheet, the offset of the printable area within the
    // sheet, and the size of that area.
    return {dpi, dpi, hoja.size(), area.topLeft() - hoja.topLeft(), area.size()};
}

// A page being drawn: the picture and the painter open on it. The painter keeps a pointer to the
// picture, so the object must stay at one address, and imagen is declared first so that the
// painter is destroyed before it.
struct TDocumentoPaginas::Dibujo {
    explicit Dibujo(const TMedidasImpresora& m) : imagen(m) {
        lienzo.begin(&imagen);
        lienzo.setBrush(Qt::NoBrush);
        lienzo.setFont(QFont(QStringLiteral("Arial"), 10));
    }
    TImagenImpresora imagen;
    QPainter lienzo;
};

TDocumentoPaginas::TDocumentoPaginas() {
    // Defines the columns without opening the data set. SaveJPG creates it when needed and adds
    // its records in this same order of fields.
    CdsPdfExport.AddField(QStringLiteral("PAGE"), datos::ftInteger);
    CdsPdfExport.AddField(QStringLiteral("FILENAME"), datos::ftString, 255);
    CdsPdfExport.AddField(QStringLiteral("IMAGE"), datos::ftBlob);
}

TDocumentoPaginas::~TDocumentoPaginas() { Liberar(); }

void TDocumentoPaginas::Liberar() {
    // Painters end before the pictures they draw on are destroyed. Measures and title are left as
    // they were; the callers set what they need.
    for (auto& d : dibujos_)
        d->lienzo.end();
    dibujos_.clear();
    paginas_.clear();
    marcas_.clear();
    terminado_ = false;
}

bool TDocumentoPaginas::AsignarTamanoPagina(int ancho, int alto) {
    TAjustesImpresora ajustes;
    if (!Impresora().LeerAjustes(ajustes))
        return AsignarTamanoPapel(0);  // shows the message, changes nothing
    tamanoPagina_ = QSize(ancho, alto);
    // Converts a height in pixels to tenths of a millimetre, 254 to the inch. At 96 pixels per
    // inch, 1056 pixels give 2794.011 and so 2794; the small excess over 254 keeps rounding error
    // from truncating an exact value to the one below.
    return AsignarTamanoPapel(int(std::trunc(alto * 254.001 / kPixelesPorPulgada)));
}

void TDocumentoPaginas::NuevoDocumento(bool horizontal) {
    Liberar();
    TImpresora& impresora = Impresora();
    // The measures are taken once here and hold for the whole document: pages are recorded,
    // replayed and marked in these dots even if the printer changes later.
    medidas_ = impresora.Medidas();
    if (medidas_.pagina.isEmpty() || medidas_.puntosPorPulgadaX <= 0 || medidas_.puntosPorPulgadaY <= 0)
        medidas_ = MedidasEscritorPdf();
    // Turns an upright page and leaves one that is already wide alone. Sheet, area, offset and
    // resolutions are swapped together, since each belongs to an axis: a 2480 x 3508 area with
    // offset (50, 100) becomes 3508 x 2480 with (100, 50).
    if (horizontal && medidas_.pagina.height() > medidas_.pagina.width()) {
        medidas_.papel.transpose();
        medidas_.pagina.transpose();
        medidas_.desplazamiento = QPoint(medidas_.desplazamiento.y(), medidas_.desplazamiento.x());
        std::swap(medidas_.puntosPorPulgadaX, medidas_.puntosPorPulgadaY);
    }
    if (impresora.Imprimiendo())
        impresora.AbortarTrabajo();
    // A new document starts with page 1 open, so LienzoPagina(1) can be used at once.
    NuevaPagina();
}

// Pages count from 1. The pointer is null outside the range and once the document is finished; one
// obtained earlier is no longer valid after TerminarDocumento or Liberar.
QPainter* TDocumentoPaginas::LienzoPagina(int n) {
    if (terminado_ || n < 1 || n > int(dibujos_.size()))
        return nullptr;
    return &dibujos_[size_t(n - 1)]->lienzo;
}

int TDocumentoPaginas::NuevaPagina() {
    if (terminado_)
        return 0;
    // Each page is allocated separately, so growing the list does not move the earlier ones, and
    // their painters remain open for more drawing, such as a total of pages known at the end.
    dibujos_.push_back(std::make_unique<Dibujo>(medidas_));
    return int(dibujos_.size());
}

void TDocumentoPaginas::TerminarDocumento() {
    if (terminado_)
        return;
    for (auto& d : dibujos_) {
        // The painter must end before the picture is copied, since ending it completes the
        // recorded data. Without that the copy could not be replayed for its texts.
        d->lienzo.end();
        // Copies just the QPicture part, so the finished page no longer carries the printer
        // metrics; medidas_ keeps them for replaying.
        QPicture imagen = d->imagen;
        paginas_.push_back({imagen, TextosDePagina(imagen)});
    }
    dibujos_.clear();
    // marcas_ runs parallel to paginas_, one list of rectangles per page, and PintarPagina indexes
    // it without a check of its own.
    marcas_.assign(paginas_.size(), {});
    // Set before the callback so that OnTerminado can already print or save the document. A second
    // call returns at the top, so the callback runs once per document.
    terminado_ = true;
    if (OnTerminado)
        OnTerminado();
}

const TPaginaRegistrada& TDocumentoPaginas::Pagina(int n) const {
    if (!terminado_ || n < 1 || n > NumeroPaginas())
        throw ErrorImpresion(QStringLiteral("El documento no tiene la página %1.").arg(n));
    return paginas_[size_t(n - 1)];
}

void TDocumentoPaginas::CargarReporte(const TReporteGuardado& reporte, const TMedidasImpresora& medidas) {
    Liberar();
    medidas_ = medidas;
    // A report file stores no measures. Without usable ones from the caller, the resolution comes
    // from the printer or the PDF writer and the size from the first picture, with no offset, so
    // the sheet equals the printable area. All pages then share the size of the first.
    if (medidas_.pagina.isEmpty() || medidas_.puntosPorPulgadaX <= 0 || medidas_.puntosPorPulgadaY <= 0) {
        TMedidasImpresora base = Impresora().Medidas();
        if (base.puntosPorPulgadaX <= 0 || base.puntosPorPulgadaY <= 0)
            base = MedidasEscritorPdf();
        const QSize pagina =
            reporte.paginas.empty() ? base.pagina : reporte.paginas.front().imagen.boundingRect().size();
        medidas_ = {base.puntosPorPulgadaX, base.puntosPorPulgadaY, pagina, QPoint(0, 0), pagina};
    }
    paginas_ = reporte.paginas;
    marcas_.assign(paginas_.size(), {});
    Titulo = reporte.titulo;
    terminado_ = true;
}

TReporteGuardado TDocumentoPaginas::Reporte(const QString& titulo) const {
    ComprobarTerminado();
    return {titulo, paginas_};
}

void TDocumentoPaginas::GuardarReporte(const QString& archivo, const QString& titulo) const {
    ComprobarTerminado();
    GrabarReporte(archivo, titulo, Imagenes());
}

std::vector<QPicture> TDocumentoPaginas::Imagenes() const {
    std::vector<QPicture> imagenes;
    for (const TPaginaRegistrada& p : paginas_)
        imagenes.push_back(p.imagen);
    return imagenes;
}

void TDocumentoPaginas::PintarPagina(QPainter& lienzo, int n, const QRect& hoja, bool conMarcas) const {
    if (!terminado_ || n < 1 || n > NumeroPaginas() || medidas_.papel.width() <= 0)
        return;
    // hoja is where the whole sheet goes, and the scale comes from its width alone, which keeps
    // the proportions. For a sheet of 2480 dots shown 620 wide the scale is 0.25, and an offset of
    // 50 becomes 12 after truncation.
    const double escala = double(hoja.width()) / medidas_.papel.width();
    const QRectF destino(hoja.left() + std::trunc(medidas_.desplazamiento.x() * escala),
                         hoja.top() + std::trunc(medidas_.desplazamiento.y() * escala),
                         std::trunc(medidas_.pagina.width() * escala), std::trunc(medidas_.pagina.height() * escala));
    const QPicture& imagen = paginas_[size_t(n - 1)].imagen;
    ReproducirPagina(lienzo, imagen, destino, medidas_.pagina);
    if (!conMarcas || marcas_[size_t(n - 1)].empty())
        return;
    lienzo.save();
    lienzo.translate(destino.topLeft());
    // The marks are in the page's dots, so they take the same mapping as the page. No resolution
    // factor is needed here because they are drawn directly and not through a picture. The pen's
    // width scales with them.
    lienzo.scale(destino.width() / medidas_.pagina.width(), destino.height() / medidas_.pagina.height());
    lienzo.setPen(QPen(Qt::red, kGrosorMarca));
    lienzo.setBrush(Qt::NoBrush);
    for (const QRectF& r : marcas_[size_t(n - 1)])
        lienzo.drawRect(r);
    lienzo.restore();
}

int TDocumentoPaginas::Buscar(const QString& texto) {
    // Each search drops the previous marks, so an empty text just clears them.
    marcas_.assign(paginas_.size(), {});
    if (texto.isEmpty())
        return 0;
    int conMarcas = 0;
    for (size_t i = 0; i < paginas_.size(); ++i) {
        // Each recorded text item is tested by itself: a phrase that was drawn in two pieces is
        // not found. The whole item is marked, not just the matching part.
        for (const TTextoPagina& t : paginas_[i].textos)
            if (t.texto.contains(texto, Qt::CaseInsensitive))
                marcas_[i].push_back(t.rectangulo);
        conMarcas += marcas_[i].empty() ? 0 : 1;
    }
    // Counts pages, not matches: three hits on page 1 and one on page 3 give 2.
    return conMarcas;
}

std::vector<QRectF> TDocumentoPaginas::Marcas(int n) const {
    return n >= 1 && n <= int(marcas_.size()) ? marcas_[size_t(n - 1)] : std::vector<QRectF>{};
}

// ---- Printing ----

void TDocumentoPaginas::Anunciar(const Anuncio& anunciar, const QString& texto) const {
    if (anunciar)
        anunciar(texto);
}

void TDocumentoPaginas::ImprimirPagina(QPainter& lienzo, int n) const {
    // The page is stretched to the printer's present printable area, which may differ from the one
    // it was recorded for. n is not checked here; both callers keep it between 1 and
    // NumeroPaginas().
    const QSize pagina = Impresora().Medidas().pagina;
    ReproducirPagina(lienzo, paginas_[size_t(n - 1)].imagen, QRectF(QPointF(0, 0), QSizeF(pagina)), medidas_.pagina);
}

// Prints the whole document as a single job, unlike ImprimirRango, which starts one for each page.
void TDocumentoPaginas::ImprimirTodas(const Anuncio& anunciar) {
    if (!terminado_)
        return;
    TImpresora& impresora = Impresora();
    impresora.SetTitulo(Titulo);
    QPainter* lienzo = &impresora.IniciarTrabajo();
    try {
        for (int n = 1; n <= NumeroPaginas(); ++n) {
            if (n > 1) {
                impresora.NuevaPagina();
                // The canvas is fetched again after each new page instead of relying on the
                // earlier pointer.
                lienzo = impresora.Lienzo();
            }
            Anunciar(anunciar, QStringLiteral("Imprimiendo pagina %1 of %2").arg(n).arg(NumeroPaginas()));
            ImprimirPagina(*lienzo, n);
        }
        impresora.TerminarTrabajo();
    } catch (...) {
        // Any failure, including one thrown by the announcement, abandons the job before the error
        // goes on to the caller.
        impresora.AbortarTrabajo();
        throw;
    }
}

int TDocumentoPaginas::ImprimirRango(int desde, int hasta, const Anuncio& anunciar) {
    if (!terminado_)
        return 0;
    // The range is cut to the existing pages: 3 to 99 in a document of 5 prints 3 to 5 and returns
    // 5, while 7 to 9 prints nothing and returns 0.
    desde = std::max(desde, 1);
    hasta = std::min(hasta, NumeroPaginas());
    TImpresora& impresora = Impresora();
    int impresa = 0;
    for (int n = desde; n <= hasta; ++n) {
        Anunciar(anunciar, QStringLiteral("Imprimiedo pagina %1 of %2").arg(n).arg(NumeroPaginas()));
        impresora.SetTitulo(Titulo);
        QPainter& lienzo = impresora.IniciarTrabajo();
        try {
            ImprimirPagina(lienzo, n);
            impresora.TerminarTrabajo();
        } catch (...) {
            // Just the current page's job is abandoned; the pages before it were finished as jobs
            // of their own.
            impresora.AbortarTrabajo();
            throw;
        }
        impresa = n;
    }
    return impresa;
}

// ---- Saving ----

void TDocumentoPaginas::SalvarDjq(const QString& archivo) const {
    ComprobarTerminado();
    GrabarDjq(archivo, Imagenes());
}

void TDocumentoPaginas::ComprobarTerminado() const {
    if (!terminado_)
        throw ErrorImpresion(QStringLiteral("El documento no se ha terminado de dibujar."));
}

bool TDocumentoPaginas::SalvarJpg(const QString& archivo, const QSize& tamano) const {
    ComprobarTerminado();
    // All pages are stacked in one tall image. The height is computed in 64 bits so that it cannot
    // overflow before the limit is tested: at 1100 pixels a page, 59 pages make 64900 and fit, 60
    // make 66000 and do not.
    const qint64 alto = qint64(tamano.height()) * NumeroPaginas();
    QImage todas;
    if (!tamano.isEmpty() && alto <= kLadoMaximoJpeg && tamano.width() <= kLadoMaximoJpeg)
        todas = QImage(tamano.width(), int(alto), QImage::Format_RGB888);
    // Covers an empty size, sides over the limit and an image that could not be allocated. These
    // cases show a message and return false, while a failed write throws.
    if (todas.isNull()) {
        MensajeDlg(
            QStringLiteral("El tamaño de la imagen es demasiado grande.\rpor favor reduzcala e intente de nuevo."),
            QCoreApplication::applicationName(), mtCustom, mbOK);
        return false;
    }
    todas.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter lienzo(&todas);
        for (int n = 1; n <= NumeroPaginas(); ++n)
            ReproducirPagina(lienzo, paginas_[size_t(n - 1)].imagen,
                             QRectF(QPointF(0, qreal(n - 1) * tamano.height()), QSizeF(tamano)), medidas_.pagina);
    }
    QSaveFile f(archivo);
    QImageWriter escritor(&f, "jpeg");
    escritor.setQuality(60);
    if (!f.open(QIODevice::WriteOnly) || !escritor.write(todas) || !f.commit())
        throw ErrorArchivoPaginas(ErrorDeImagen(archivo, escritor));
    return true;
}

void TDocumentoPaginas::SaveJPG(const QString& base, const QString& extension, int alto, int ancho) {
    ComprobarTerminado();
    if (!CdsPdfExport.Active())
        CdsPdfExport.CreateDataSet();
    // Emptied before the sizes are checked, so a failed call leaves no pages of an earlier export
    // for GuardarPdf to pick up.
    CdsPdfExport.EmptyDataSet();
    if (alto <= 0 || ancho <= 0 || medidas_.papel.isEmpty())
        throw ErrorArchivoPaginas(
            QStringLiteral("El tamaño de las imágenes (%1 x %2) no es válido.").arg(ancho).arg(alto));
    // Each axis has its own scale, so the sheet fills the requested size exactly, even if that
    // changes its proportions. The offset is scaled too, which leaves the paper's margins white.
    const double ex = double(ancho) / medidas_.papel.width();
    const double ey = double(alto) / medidas_.papel.height();
    const QRectF destino(std::trunc(medidas_.desplazamiento.x() * ex), std::trunc(medidas_.desplazamiento.y() * ey),
                         std::trunc(medidas_.pagina.width() * ex), std::trunc(medidas_.pagina.height() * ey));
    for (int n = 1; n <= NumeroPaginas(); ++n) {
        QImage imagen(ancho, alto, QImage::Format_RGB888);
        imagen.fill(Qt::white);
        {
            QPainter lienzo(&imagen);
            ReproducirPagina(lienzo, paginas_[size_t(n - 1)].imagen, destino, medidas_.pagina);
        }
        // Names run base_1, base_2 and so on. GuardarPdf looks for base_1.jpg, so the extension
        // must be jpg if a PDF is to follow; the contents are JPEG whatever the extension says.
        const QString archivo = base + u'_' + QString::number(n) + u'.' + extension;
        // Encoded in memory because the same bytes go both to the file and to the IMAGE field.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter escritor(&buffer, "jpeg");
        escritor.setQuality(100);
        if (!escritor.write(imagen))
            throw ErrorArchivoPaginas(ErrorDeImagen(archivo, escritor));
        GrabarArchivo(archivo, bytes);
        CdsPdfExport.AppendRecord({n, archivo, bytes});
    }
}

void TDocumentoPaginas::SalvarPdf(QIODevice& destino) const {
    const TMedidasImpresora& m = medidas_;
    QPdfWriter pdf(&destino);
    // With the horizontal resolution of the recording, one PDF unit is one printer dot across, so
    // the page is replayed at about its own scale.
    pdf.setResolution(m.puntosPorPulgadaX);
    const QSizeF mm(m.papel.width() * 25.4 / m.puntosPorPulgadaX, m.papel.height() * 25.4 / m.puntosPorPulgadaY);
    pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter));
    // The margins are zero because PintarPagina already applies the printable area's offset;
    // margins here would shift the page twice.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(Titulo);
    pdf.setCreator(QStringLiteral("Quorvi"));
    QPainter lienzo;
    if (!lienzo.begin(&pdf))
        throw ErrorArchivoPaginas(QStringLiteral("No se pudo iniciar el PDF."));
    for (int n = 1; n <= NumeroPaginas(); ++n) {
        if (n > 1)
            pdf.newPage();
        PintarPagina(lienzo, n, QRect(0, 0, pdf.width(), pdf.height()), false);
    }
    lienzo.end();
}

void TDocumentoPaginas::SalvarPdf(const QString& archivo) const {
    QSaveFile f(archivo);
    if (!f.open(QIODevice::WriteOnly))
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo grabar el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
    // If this throws, f is destroyed without a commit and an existing PDF stays as it was.
    SalvarPdf(f);
    if (!f.commit())
        throw ErrorArchivoPaginas(
            QStringLiteral("No se pudo grabar el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
}

void TDocumentoPaginas::GuardarPdf(const QString& base, const QString& archivoPdf) {
    const QString primera = base + QStringLiteral("_1.jpg");
    // The first image file gives the page size for the whole PDF, although the images themselves
    // come from CdsPdfExport. Both must therefore be from the same SaveJPG call.
    const QImage muestra(primera, "jpeg");
    if (muestra.isNull())
        throw ErrorArchivoPaginas(QStringLiteral("No se pudo leer la imagen %1.").arg(Nativo(primera)));
    // 3.77953 pixels per millimetre: the images' 96 per inch.
    const QSizeF mm(std::trunc(muestra.width() / 3.77953), std::trunc(muestra.height() / 3.77953));
    if (!CdsPdfExport.Active() || CdsPdfExport.RecordCount() == 0)
        throw ErrorArchivoPaginas(QStringLiteral("No hay imágenes para el archivo %1.").arg(Nativo(archivoPdf)));
    QStringList imagenes;
    {
        QPdfWriter pdf(archivoPdf);
        pdf.setTitle(Titulo);
        pdf.setCreator(QCoreApplication::applicationName());
        pdf.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        QPainter lienzo;
        if (!lienzo.begin(&pdf))
            throw ErrorArchivoPaginas(QStringLiteral("No se pudo grabar el archivo %1.").arg(Nativo(archivoPdf)));
        const QRectF pagina(0, 0, pdf.width(), pdf.height());
        CdsPdfExport.First();
        for (bool primeraPagina = true; !CdsPdfExport.Eof(); CdsPdfExport.Next(), primeraPagina = false) {
            if (!primeraPagina)
                pdf.newPage();
            // The image is stretched over the full page whatever its own resolution.
            lienzo.drawImage(pagina, QImage::fromData(CdsPdfExport.FieldByName(QStringLiteral("IMAGE")).AsBytes()));
            // The names are just collected here; the files are removed once the PDF has ended
            // without error, so a failure leaves the images in place.
            imagenes << CdsPdfExport.FieldByName(QStringLiteral("FILENAME")).AsString();
        }
        if (!lienzo.end())
            throw ErrorArchivoPaginas(QStringLiteral("No se pudo grabar el archivo %1.").arg(Nativo(archivoPdf)));
    }
    for (const QString& imagen : imagenes)
        QFile::remove(imagen);
    // The export is used up. SaveJPG creates the data set again when it finds it closed, so it has
    // to run before another GuardarPdf.
    CdsPdfExport.Close();
}

// ---- The preview ----------------------------------------------------------------------------

namespace {

// Used when no preview has been installed: its document is a full one that can be drawn, printed
// and saved, while the window operations do nothing and ShowModal returns 0 at once.
class TVistaSinPantalla : public TVistaPrevia {
public:
    TDocumentoPaginas& Documento() override { return documento_; }
    void PageWidthBtnClick() override {}
    int ShowModal() override { return 0; }
    void SaveBtnClick() override {}

private:
    TDocumentoPaginas documento_;
};

std::function<std::unique_ptr<TVistaPrevia>()>& Fabrica() {
    // A static inside the function is built on first use, so a factory can be installed even
    // during the program's static initialisation.
    static std::function<std::unique_ptr<TVistaPrevia>()> fabrica;
    return fabrica;
}

}  // namespace

// Replaces any factory installed before; an empty function brings back the preview without a
// window.
void InstalarVistaPrevia(std::function<std::unique_ptr<TVistaPrevia>()> fabrica) { Fabrica() = std::move(fabrica); }

std::unique_ptr<TVistaPrevia> CrearVistaPrevia() {
    if (Fabrica())
        return Fabrica()();
    return std::make_unique<TVistaSinPantalla>();
}

}  // namespace impresion
