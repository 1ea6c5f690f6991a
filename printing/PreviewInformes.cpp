/*
 * Turns a finished page store into window titles, print jobs, saved files and mail. Exports take
 * one of two paths: the spreadsheet, HTML, text, XML, CSV and rich text rebuild rows from the
 * recorded texts through LineasDePagina, while PDF and SVG replay the page pictures.
 * ExportarInforme checks that the report is finished and then hands it to one writer per format.
 * CSV, RTF, PDF and SVG open a QSaveFile with Abrir and must end with Confirmar, since without the
 * commit nothing appears at the destination. The table kFormatos ties each format to its dialog
 * entry and extension.
 */
#include "printing/PreviewInformes.h"

#include "common/FncQuorvi.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UnionReportes.h"
#include "printing/UntSendMail.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <algorithm>

namespace impresion {

// ---- Titles -------------------------------------------------------------------------------

QString TituloVentanaInforme(const QString& anterior, const QString& nombre) {
    // With anterior "QUORVI-Compras**" and nombre "Ventas" the result is "QUORVI-Ventas**". A
    // nombre that already ends in "**" does not get a second pair.
    const QString prefijo = QLatin1String(kPrefijoTituloInforme);
    QString titulo = nombre.startsWith(prefijo) ? nombre : prefijo + nombre;
    if (anterior.endsWith(QLatin1String("**")) && !titulo.endsWith(QLatin1String("**")))
        titulo += QLatin1String("**");
    return titulo;
}

bool EsArchivador(const QString& titulo) { return titulo.trimmed().startsWith(QLatin1String(kTituloArchivador)); }

// "A - B" has its dash at index 2, so the text from index 4, "B", is proposed. A title too short
// for either cut gives an empty name.
QString NombrePropuestoInforme(const QString& titulo, bool archivador) {
    if (archivador)
        return titulo.mid(32);
    const qsizetype guion = titulo.indexOf(u'-');
    return guion < 0 ? titulo : titulo.mid(guion + 2);
}

// ---- Printing -------------------------------------------------------------------------------

QString ListaPaginasImpresion(int desde, int hasta, int paginas) {
    // Only 0 and 0 together mean the whole report: 3 pages give "1-8,", while desde 2 and hasta 3
    // give "2-3,".
    if (desde == 0 && hasta == 0)
        return QStringLiteral("1-%1,").arg(paginas + 5);
    return QStringLiteral("%1-%2,").arg(desde).arg(hasta);
}

void ImprimirInforme(const TDocumentoPaginas& informe, const QString& titulo, int desde, int hasta, int copias) {
    // Removes the folder and the files in it when it goes out of scope, on a return or an
    // exception alike, so it has to stay alive until the last file has been read.
    const QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/QuorviImpresionXXXXXX"));
    if (!carpeta.isValid())
        throw ErrorImpresion(
            QStringLiteral("No se pudo crear la carpeta temporal de la impresión: %1").arg(carpeta.errorString()));
    const QString informeCompleto = carpeta.filePath(QStringLiteral("informe.QRP"));
    const QString paginas = carpeta.filePath(QStringLiteral("paginas.QRP"));
    const QString copiasUnidas = carpeta.filePath(QStringLiteral("copias.QRP"));
    informe.GuardarReporte(informeCompleto, titulo);
    ExtraerPaginasReporte(informeCompleto, paginas, ListaPaginasImpresion(desde, hasta, informe.NumeroPaginas()));
    QString imprimir = paginas;
    // Collation comes from joining the same page file copias times: pages 1-2 in 3 copies become
    // 1,2,1,2,1,2. A count below 2 prints the extracted pages once.
    if (copias >= 2) {
        UnirReportes(copiasUnidas, QStringList(copias, paginas));
        imprimir = copiasUnidas;
    }
    TDocumentoPaginas trabajo;
    // The original measures are passed along because the saved file keeps none; without them
    // CargarReporte would derive the sheet from the first page's size.
    trabajo.CargarReporte(LeerReporte(imprimir), informe.Medidas());
    // The title read back from the file may have been cut to the header's room, so the full one is
    // put back for the job.
    trabajo.Titulo = titulo;
    if (trabajo.NumeroPaginas() == 0)
        return;
    // The copies are in the job already.
    Impresora().SetCopias(1);
    trabajo.ImprimirTodas();
}

// ---- Saving and exports ------------------------------------------------------------------------

namespace {

// filtro holds UTF-8 because the captions have accents and must be read with fromUtf8; extension
// is plain ASCII.
struct TFormatoFiltro {
    FormatoInforme formato;
    const char* filtro;
    const char* extension;
};

// The captions name what is written: the spreadsheet is an .xlsx workbook
// and the drawings SVG (no Windows metafile writer here).
constexpr TFormatoFiltro kFormatos[] = {
    {FormatoInforme::Reporte, "Informe quorvi (*.qrp)", "QRP"},
    {FormatoInforme::Hoja, "Hoja electrónica (*.xlsx)", "xlsx"},
    {FormatoInforme::TextoEnriquecido, "Archivo de texto enriquecido (*.rtf)", "rtf"},
    {FormatoInforme::Internet, "Archivo de internet (*.htm)", "htm"},
    {FormatoInforme::Texto, "Archivo de texto (*.txt)", "txt"},
    {FormatoInforme::Csv, "Archivo separado por comas (*.csv)", "csv"},
    {FormatoInforme::Grafico, "Archivo gráfico (*.svg)", "svg"},
    {FormatoInforme::Pdf, "Archivos de Acrobat Reader (*.pdf)", "pdf"},
    {FormatoInforme::Xml, "Archivos XML (*.xml)", "xml"},
};

QString NoEscrito(const QString& ruta, const QString& motivo) {
    // Both values go in one arg call, so a "%2" inside the path is left as text instead of being
    // replaced by the reason.
    return QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo);
}

// Opens ruta for writing whole or not at all.
void Abrir(QSaveFile& archivo) {
    if (!archivo.open(QIODevice::WriteOnly))
        throw ErrorExportacion(NoEscrito(archivo.fileName(), archivo.errorString()));
}

// commit also fails when an earlier write did, which is why the writers don't check each write. On
// failure the previous file at that path stays as it was.
void Confirmar(QSaveFile& archivo) {
    if (!archivo.commit())
        throw ErrorExportacion(NoEscrito(archivo.fileName(), archivo.errorString()));
}

// Each page's lines with the page's number in front.
std::vector<QStringList> LineasInforme(const TDocumentoPaginas& informe) {
    std::vector<QStringList> filas;
    for (int n = 1; n <= informe.NumeroPaginas(); ++n)
        for (QStringList& linea : LineasDePagina(informe.Pagina(n))) {
            linea.prepend(QString::number(n));
            filas.push_back(std::move(linea));
        }
    return filas;
}

void ExportarTabla(const TDocumentoPaginas& informe, FormatoExportacion formato, const QString& ruta) {
    const std::vector<QStringList> filas = LineasInforme(informe);
    // Starts at 1 so that a report without texts still gets its "Página" column. The widest row
    // decides the rest: rows of 3 and 5 cells give 5 columns, the last headed "Texto 4".
    qsizetype columnas = 1;
    for (const QStringList& f : filas)
        columnas = std::max(columnas, f.size());
    QStandardItemModel modelo(int(filas.size()), int(columnas));
    modelo.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Página")));
    for (int c = 1; c < columnas; ++c)
        modelo.setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("Texto %1").arg(c)));
    for (size_t r = 0; r < filas.size(); ++r)
        for (qsizetype c = 0; c < filas[r].size(); ++c)
            modelo.setItem(int(r), int(c), new QStandardItem(filas[r][c]));
    OrigenExportacion origen;
    // The model is only pointed to, so it must outlive the ExportarModelo call.
    origen.modelo = &modelo;
    origen.rolValor = Qt::UserRole + 99;  // every cell a text, as the page shows it
    ExportarModelo(origen, formato, ruta);
}

void ExportarCsv(const TDocumentoPaginas& informe, const QString& ruta) {
    QSaveFile archivo(ruta);
    Abrir(archivo);
    for (const QStringList& fila : LineasInforme(informe)) {
        QStringList campos;
        for (const QString& t : fila)
            campos << CampoCsv(t);
        // Characters outside Latin-1 are replaced in this conversion. Rows end in CR LF and there
        // is no heading row.
        archivo.write(campos.join(u',').toLatin1() + "\r\n");
    }
    Confirmar(archivo);
}

QByteArray TextoRtf(const QString& texto) {
    QByteArray rtf;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}')
            rtf += '\\' + QByteArray(1, char(u));
        else if (u < 0x80)
            rtf += char(u);
        else if (u < 0x100)
            rtf += QByteArray("\\'") + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            rtf += QByteArray("\\u") + QByteArray::number(qint16(u)) + '?';
    }
    return rtf;
}

void ExportarRtf(const TDocumentoPaginas& informe, const QString& ruta) {
    QSaveFile archivo(ruta);
    Abrir(archivo);
    // The font size is in half points: fs20 is 10 points. The group opened here is closed by the
    // last write.
    archivo.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\r\n");
    for (int n = 1; n <= informe.NumeroPaginas(); ++n) {
        // The break goes before each page but the first, so no blank page follows the last one.
        if (n > 1)
            archivo.write("\\page\r\n");
        for (const QStringList& linea : LineasDePagina(informe.Pagina(n))) {
            QByteArrayList celdas;
            for (const QString& t : linea)
                celdas << TextoRtf(t);
            archivo.write(celdas.join("\\tab ") + "\\par\r\n");
        }
    }
    archivo.write("}\r\n");
    Confirmar(archivo);
}

// If SalvarPdf raises, Confirmar is not reached and the half-written PDF is discarded.
void ExportarPdf(const TDocumentoPaginas& informe, const QString& ruta) {
    QSaveFile archivo(ruta);
    Abrir(archivo);
    informe.SalvarPdf(archivo);
    Confirmar(archivo);
}

void ExportarSvg(const TDocumentoPaginas& informe, const QString& ruta) {
    const TMedidasImpresora& m = informe.Medidas();
    const QStringList archivos = ArchivosGrafico(ruta, informe.NumeroPaginas());
    for (int n = 1; n <= informe.NumeroPaginas(); ++n) {
        // Each page is its own file and is committed before the next starts, so an error on page 3
        // leaves pages 1 and 2 written.
        QSaveFile archivo(archivos.at(n - 1));
        Abrir(archivo);
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&archivo);
            // Size and view box are in printer dots, so one drawing unit is one dot, and the
            // resolution turns them into real measures: 4960 dots at 600 per inch is about 210 mm.
            svg.setResolution(m.puntosPorPulgadaX);
            svg.setSize(m.papel);
            svg.setViewBox(QRect(QPoint(0, 0), m.papel));
            svg.setTitle(informe.Titulo);
            QPainter lienzo;
            if (!lienzo.begin(&svg))
                throw ErrorExportacion(NoEscrito(archivo.fileName(), QStringLiteral("no se pudo iniciar el dibujo")));
            // A target as large as the sheet gives a scale of 1; false leaves the search marks out
            // of the drawing.
            informe.PintarPagina(lienzo, n, QRect(QPoint(0, 0), m.papel), false);
            // Ending the painter writes the drawing to the device, so it has to happen before the
            // commit.
            lienzo.end();
        }
        Confirmar(archivo);
    }
}

}  // namespace

const QStringList& FiltrosInforme() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList filtros = [] {
        QStringList l;
        for (const TFormatoFiltro& f : kFormatos)
            l << QString::fromUtf8(f.filtro);
        return l;
    }();
    return filtros;
}

QString ExtensionInforme(FormatoInforme formato) {
    for (const TFormatoFiltro& f : kFormatos)
        if (f.formato == formato)
            return QLatin1String(f.extension);
    return {};
}

FormatoInforme FormatoDeFiltro(const QString& filtro) {
    for (const TFormatoFiltro& f : kFormatos) {
        const QString entrada = QString::fromUtf8(f.filtro);
        // Accepts the full entry or the caption alone: "Archivo separado por comas" finds Csv. The
        // comparison is case-sensitive, and an empty filter matches no entry.
        if (entrada == filtro || entrada.startsWith(filtro + QLatin1String(" (")) ||
            entrada.section(QLatin1String(" ("), 0, 0) == filtro)
            return f.formato;
    }
    return FormatoInforme::Reporte;
}

// Sorts the texts by top edge, gathers them into strips and then sorts each strip by left edge.
// Both sorts are stable, so texts at the same position keep the order they were drawn in.
std::vector<QStringList> LineasDePagina(const TPaginaRegistrada& pagina) {
    std::vector<const TTextoPagina*> textos;
    for (const TTextoPagina& t : pagina.textos)
        textos.push_back(&t);
    std::stable_sort(textos.begin(), textos.end(), [](const TTextoPagina* a, const TTextoPagina* b) {
        return a->rectangulo.top() < b->rectangulo.top();
    });
    struct Linea {
        QRectF franja;
        std::vector<const TTextoPagina*> textos;
    };
    std::vector<Linea> lineas;
    for (const TTextoPagina* t : textos) {
        const QRectF& r = t->rectangulo;
        if (!lineas.empty()) {
            Linea& ultima = lineas.back();
            // A strip from 100 to 140 and a text from 115 to 155 share 25 dots, at least half of
            // 40, so they join; a text from 125 to 165 shares 15 and starts a new line. Comparing
            // with the last strip is enough because the texts come sorted by top.
            const double comun = std::min(r.bottom(), ultima.franja.bottom()) - std::max(r.top(), ultima.franja.top());
            if (comun >= std::min(r.height(), ultima.franja.height()) / 2) {
                ultima.textos.push_back(t);
                continue;
            }
        }
        // The strip keeps the rectangle of its first text and does not grow, so a staircase of
        // slightly lower texts cannot chain into one long line.
        lineas.push_back({r, {t}});
    }
    std::vector<QStringList> resultado;
    for (Linea& l : lineas) {
        std::stable_sort(l.textos.begin(), l.textos.end(), [](const TTextoPagina* a, const TTextoPagina* b) {
            return a->rectangulo.left() < b->rectangulo.left();
        });
        QStringList linea;
        for (const TTextoPagina* t : l.textos)
            linea << t->texto;
        resultado.push_back(linea);
    }
    return resultado;
}

QStringList ArchivosGrafico(const QString& ruta, int paginas) {
    QStringList archivos{ruta};
    const QFileInfo info(ruta);
    // completeBaseName cuts only at the last dot: page 2 of "ventas.norte.svg" goes to
    // "ventas.norte_2.svg". Page 1 keeps ruta as given, and ruta is listed even for 0 pages.
    for (int n = 2; n <= paginas; ++n)
        archivos << info.dir().filePath(QStringLiteral("%1_%2.svg").arg(info.completeBaseName()).arg(n));
    return archivos;
}

void ExportarInforme(const TDocumentoPaginas& informe, const QString& titulo, FormatoInforme formato,
                     const QString& ruta) {
    // Checked before a writer opens its file, because while drawing NumeroPaginas counts the open
    // canvases and Pagina raises.
    if (!informe.Terminado())
        throw ErrorImpresion(QStringLiteral("El informe no se ha terminado de generar."));
    // There is no default: a new format needs a case here and a row in kFormatos, or nothing is
    // written for it.
    switch (formato) {
    case FormatoInforme::Reporte: informe.GuardarReporte(ruta, titulo); break;
    case FormatoInforme::Hoja: ExportarTabla(informe, FormatoExportacion::Hoja, ruta); break;
    case FormatoInforme::Internet: ExportarTabla(informe, FormatoExportacion::Html, ruta); break;
    case FormatoInforme::Texto: ExportarTabla(informe, FormatoExportacion::Texto, ruta); break;
    case FormatoInforme::Xml: ExportarTabla(informe, FormatoExportacion::Xml, ruta); break;
    case FormatoInforme::TextoEnriquecido: ExportarRtf(informe, ruta); break;
    case FormatoInforme::Csv: ExportarCsv(informe, ruta); break;
    case FormatoInforme::Pdf: ExportarPdf(informe, ruta); break;
    case FormatoInforme::Grafico: ExportarSvg(informe, ruta); break;
    }
}

// ---- Mail ------------------------------------------------------------------------------------

bool EnviarInformeCorreo(fb::Transaction& tr, TFrmSendMail& envio, const QString& para, const QString& asunto,
                         const QString& mensaje, const QString& archivo, const QString& textoFallo) {
    bool enviado = false;
    try {
        // Read inside the try, so parameters that cannot be read end in the same error box as a
        // failed sending. Exceptions other than plataforma::Error pass through to the caller.
        const ParametrosCorreo parametros = LeerParametrosCorreo(tr);
        // Without a host no mail is sent and no box appears, so true means "no failure" rather
        // than "sent".
        if (parametros.host.isEmpty())
            return true;
        const QStringList destinatarios{para};
        const QStringList cuerpo{mensaje};
        enviado = parametros.modo == QLatin1String("M")
                      ? envio.EnviarCorreoManual(tr, destinatarios, archivo, asunto, cuerpo)
                      : envio.EnviarCorreoAutomatico(tr, destinatarios, archivo, asunto, cuerpo);
    } catch (const plataforma::Error&) {
        enviado = false;
    }
    // A sender answering false failed as surely as one that raised.
    if (!enviado)
        MensajeDlg(textoFallo + para, QString(), mtError, mbOK);
    return enviado;
}

}  // namespace impresion
