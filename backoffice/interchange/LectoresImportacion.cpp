/*
 * Turns a text, CSV, HTML, XML, dBase or spreadsheet file into numbered rows of typed cells, and
 * converts such a cell into the type a field wants. LeerArchivoImportacion loads the whole file
 * and hands the bytes to one reader per format, which passes its rows to a shared Lector. The
 * Lector drops blank rows, applies the column and cell limits and raises on failure, so a file
 * that cannot be read to its end yields no rows at all. ConvertirCeldaImportacion works later,
 * cell by cell, with the separators and date order given to it.
 */
#include "backoffice/interchange/LectoresImportacion.h"

#include <csv.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <shapefil.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringConverter>
#include <QTime>
#include <QXmlStreamReader>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace {

// ---- Text ------------------------------------------------------------------

// Windows-1252's characters for 0x80..0x9F (the rest is Latin-1); the five
// undefined codes keep their C1 values.
constexpr std::array<char16_t, 32> kCp1252 = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool EsUtf8(QByteArrayView bytes) {
    QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder works lazily: storing the result in a QString is what runs it, so hasError means
    // nothing before this line. Being stateless, it also reports a sequence cut off at the end of
    // the bytes.
    const QString texto = decodificador.decode(bytes);
    return !decodificador.hasError();
}

// One byte gives one character, so the result can be sized beforehand and no input fails: 0x80
// becomes the euro sign through the table, 0xE9 becomes é directly.
QString Cp1252(QByteArrayView bytes) {
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar* destino = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        destino[i] = b >= 0x80 && b < 0xA0 ? QChar(kCp1252[b - 0x80]) : QChar(char16_t(b));
    }
    return texto;
}

QString Decodificar(QByteArrayView bytes) {
    // A byte order mark decides first. Without a UTF-16 one the bytes are UTF-8 if they are valid
    // as such, else Windows-1252: in "Código" written with the single byte 0xF3, that byte opens a
    // four-byte UTF-8 sequence which "d" cannot continue, so the text falls to Windows-1252. Plain
    // ASCII reads the same either way.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
            .decode(bytes.sliced(2));
    return EsUtf8(bytes) ? QString::fromUtf8(bytes) : Cp1252(bytes);
}

// A row ends up empty when every cell is blank.
bool FilaVacia(const QVariantList& celdas) {
    // Blank means an invalid value or a text of blanks; a number 0 or a false is a value and keeps
    // its row.
    for (const QVariant& c : celdas)
        if (c.isValid() && !(c.typeId() == QMetaType::QString && c.toString().trimmed().isEmpty()))
            return false;
    return true;
}

// Collects the rows that the format readers hand over and is their one way to refuse a file. It
// holds the running totals, so the limits count over the whole file and not per row.
class Lector {
public:
    Lector(const QString& ruta, qint64 tamano) : ruta_(ruta) { contenido_.Tamano = tamano; }

    [[noreturn]] void Fallar(const QString& motivo) const { throw ErrorLecturaImportacion(ruta_, motivo); }

    // A row of the file (numbered linea); empty ones only keep their number.
    void Fila(int linea, QVariantList celdas, qint64 fin) {
        // Counted before the blank test, so a blank last row still raises the line count.
        if (linea > contenido_.Lineas)
            contenido_.Lineas = linea;
        // Columns past the limit are dropped without an error, unlike cells past the total below,
        // which refuse the file.
        if (celdas.size() > kMaximoColumnasImportacion)
            celdas.resize(kMaximoColumnasImportacion);
        if (FilaVacia(celdas))
            return;
        // Counts the cells that are kept: blank rows and cut columns add nothing.
        celdas_ += celdas.size();
        if (celdas_ > kMaximoCeldasImportacion)
            Fallar(QStringLiteral("tiene más de %1 celdas").arg(kMaximoCeldasImportacion));
        // A reader's end position may be an estimate that overshoots, so it is held to the file's
        // size.
        contenido_.Filas.push_back({linea, std::min(fin, contenido_.Tamano), std::move(celdas)});
    }
    void Lineas(int n) { contenido_.Lineas = std::max(contenido_.Lineas, n); }
    qint64 Tamano() const { return contenido_.Tamano; }
    // Moves the content out, so it is for one call, after the last row.
    TContenidoImportacion Contenido() { return std::move(contenido_); }

private:
    QString ruta_;
    TContenidoImportacion contenido_;
    qint64 celdas_ = 0;
};

QByteArray LeerBytes(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw ErrorLecturaImportacion(ruta, archivo.errorString());
    QByteArray bytes = archivo.readAll();
    // readAll returns what it got when a read fails midway; without this test a truncated content
    // would pass for the whole file.
    if (archivo.error() != QFileDevice::NoError)
        throw ErrorLecturaImportacion(ruta, archivo.errorString());
    return bytes;
}

// ';' text: no qualifier, every value trimmed.
void LeerTexto(Lector& l, const QByteArray& bytes) {
    const QString texto = Decodificar(bytes);
    // Rows are found in decoded text but reported in bytes, so the average bytes per character
    // converts one to the other: 1200 bytes for 1000 characters give 1.2, and a row ending at
    // character 500 is reported at byte 600.
    const double escala = texto.isEmpty() ? 0.0 : double(bytes.size()) / double(texto.size());
    qsizetype inicio = 0;
    int linea = 0;
    while (inicio < texto.size()) {
        qsizetype fin = texto.indexOf(u'\n', inicio);
        // The last line may lack its line feed; it then runs to the end of the text.
        if (fin < 0)
            fin = texto.size();
        QStringView renglon = QStringView(texto).sliced(inicio, fin - inicio);
        if (renglon.endsWith(u'\r'))
            renglon.chop(1);
        QVariantList celdas;
        for (QStringView valor : renglon.split(u';'))
            celdas << valor.trimmed().toString();
        // Blank lines are passed on too, so the line number matches the one a text editor shows.
        l.Fila(++linea, std::move(celdas), qint64(double(fin + 1) * escala));
        inicio = fin + 1;
    }
}

// ---- CSV -------------------------------------------------------------------

struct EstadoCsv {
    Lector* lector;
    bool utf8;
    QVariantList celdas;
    bool campos = false;  // a field came since the last record end
    bool finCr = false;   // the last record ended at a CR
    int linea = 0;
    // Bytes given to the parser up to the end of the current block. The parser reports no position
    // of its own, so the rows that end within one block share this figure.
    qint64 leidos = 0;
};

void CampoCsv(void* datos, size_t largo, void* estado) {
    auto* e = static_cast<EstadoCsv*>(estado);
    const QByteArrayView bytes(static_cast<const char*>(datos), qsizetype(largo));
    // The parser has already removed the quotes. The encoding was settled once for the whole file,
    // so a single field cannot be read in another one than its neighbours.
    e->celdas << (e->utf8 ? QString::fromUtf8(bytes) : Cp1252(bytes)).trimmed();
    e->campos = true;
}

void FinRegistroCsv(int terminador, void* estado) {
    auto* e = static_cast<EstadoCsv*>(estado);
    // CR LF ends one record: libcsv reports the LF as a blank line of its own.
    const bool lfDeCrLf = terminador == '\n' && e->finCr && !e->campos;
    e->finCr = terminador == '\r';
    if (lfDeCrLf)
        return;
    // Numbers records, not physical lines: a quoted field with a line break inside advances the
    // count by one.
    e->lector->Fila(++e->linea, std::move(e->celdas), e->leidos);
    // The list was moved from, so it is set to a fresh one before the next field is appended.
    e->celdas = {};
    e->campos = false;
}

// The delimiter the first line uses most, outside quotes.
unsigned char DelimitadorCsv(QByteArrayView bytes) {
    // Lines without a delimiter are passed over, since the scan stops at a line end once something
    // has been counted. "a;b,c;d" counts two semicolons and one comma and gives ';'. A tie, or
    // none at all, gives ','.
    int comas = 0;
    int puntoYComa = 0;
    bool comillas = false;
    for (char c : bytes) {
        if (c == '"')
            comillas = !comillas;
        else if (!comillas && (c == '\n' || c == '\r') && comas + puntoYComa > 0)
            break;
        else if (!comillas && c == ',')
            ++comas;
        else if (!comillas && c == ';')
            ++puntoYComa;
    }
    return puntoYComa > comas ? ';' : ',';
}

void LeerCsv(Lector& l, QByteArray bytes) {
    // Left in place, the mark would become part of the first cell and would keep an opening quote
    // from being the first character of its field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    csv_parser p;
    // The option makes the parser report blank lines as records without fields; otherwise they
    // would vanish and later rows would get too low a number.
    if (csv_init(&p, CSV_REPALL_NL) != 0)
        l.Fallar(QStringLiteral("no hay memoria para leerlo"));
    std::unique_ptr<csv_parser, decltype(&csv_free)> guarda(&p, csv_free);
    csv_set_delim(&p, DelimitadorCsv(bytes));
    // The encoding is tested on all the bytes, not block by block, as a block may end in the
    // middle of a character.
    EstadoCsv e{&l, EsUtf8(bytes), {}};
    constexpr qsizetype kBloque = 64 * 1024;
    for (qsizetype i = 0; i < bytes.size(); i += kBloque) {
        const qsizetype n = std::min(kBloque, bytes.size() - i);
        // Set before the call, because the record callbacks run inside csv_parse and read it.
        e.leidos = i + n;
        // A return shorter than the block is how the parser signals an error.
        if (csv_parse(&p, bytes.constData() + i, size_t(n), CampoCsv, FinRegistroCsv, &e) != size_t(n))
            l.Fallar(QString::fromUtf8(csv_strerror(csv_error(&p))));
    }
    // Delivers the last field and record when the file does not end in a line break.
    csv_fini(&p, CampoCsv, FinRegistroCsv, &e);
}

// ---- HTML ------------------------------------------------------------------

bool Es(const xmlNode* n, const char* nombre) {
    return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(nombre)) == 0;
}

const xmlNode* PrimeraTabla(const xmlNode* n) {
    // Goes depth first through siblings and children, so the result is the first table in document
    // order, however deeply it is nested in other elements.
    for (; n; n = n->next) {
        if (Es(n, "table"))
            return n;
        if (const xmlNode* t = PrimeraTabla(n->children))
            return t;
    }
    return nullptr;
}

QString TextoNodo(const xmlNode* n) {
    // libxml hands over a newly allocated string that must be released with xmlFree. The text
    // includes that of nested elements, and simplified() turns the line breaks and indentation of
    // the markup into single blanks.
    std::unique_ptr<xmlChar, void (*)(void*)> texto(xmlNodeGetContent(n), xmlFree);
    return texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto.get())).simplified() : QString();
}

void LeerHtml(Lector& l, const QByteArray& bytes) {
    // Normalised to UTF-8 here and announced as such to the parser, so a Windows-1252 page reads
    // correctly whatever it declares about itself.
    const QByteArray utf8 = Decodificar(bytes).toUtf8();
    // The parser takes the length as an int.
    if (utf8.size() > std::numeric_limits<int>::max())
        l.Fallar(QStringLiteral("es demasiado grande"));
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc)
        l.Fallar(QStringLiteral("no es una página HTML"));
    const xmlNode* tabla = PrimeraTabla(xmlDocGetRootElement(doc.get()));
    if (!tabla)
        l.Fallar(QStringLiteral("no tiene ninguna tabla"));
    std::vector<const xmlNode*> filas;
    // Rows are taken from the table itself and from its head, body and foot sections one level
    // down. Rows of a table inside a cell are not collected; their text ends up in that cell.
    for (const xmlNode* n = tabla->children; n; n = n->next) {
        if (Es(n, "tr"))
            filas.push_back(n);
        else if (Es(n, "thead") || Es(n, "tbody") || Es(n, "tfoot"))
            for (const xmlNode* f = n->children; f; f = f->next)
                if (Es(f, "tr"))
                    filas.push_back(f);
    }
    int linea = 0;
    for (const xmlNode* f : filas) {
        QVariantList celdas;
        // Stays true only while the cells met are th. One td makes the row data, so a row with a
        // leading th and values in td is kept.
        bool titulos = true;
        for (const xmlNode* c = f->children; c; c = c->next) {
            if (!Es(c, "td") && !Es(c, "th"))
                continue;
            titulos = titulos && Es(c, "th");
            if (celdas.size() < kMaximoColumnasImportacion)
                celdas << TextoNodo(c);
        }
        // A title row is numbered and passed as empty, which keeps the numbers of the rows after
        // it. The end position is a share of the file: in 1000 bytes with 4 rows, row 1 ends at
        // 250.
        ++linea;
        // The export's column titles are no data.
        l.Fila(linea, titulos ? QVariantList() : std::move(celdas),
               qint64(bytes.size()) * linea / qint64(filas.size()));
    }
}

// ---- XML of the grid export ----------------------------------------------------

bool DeclaraCodificacion(QByteArrayView bytes) {
    // An XML declaration must come at the very start, so a look at the first 200 bytes is enough
    // and nothing further on can be mistaken for it.
    const QByteArrayView inicio = bytes.first(std::min<qsizetype>(bytes.size(), 200));
    const qsizetype fin = inicio.indexOf("?>");
    return inicio.startsWith("<?xml") && fin > 0 && inicio.first(fin).contains("encoding");
}

void LeerXml(Lector& l, const QByteArray& bytes) {
    QXmlStreamReader x;
    const bool utf8 = EsUtf8(bytes);
    // Bytes that are not UTF-8 and declare no encoding would be rejected by the XML reader, which
    // assumes UTF-8; those are decoded here as Windows-1252. In the other cases the text stays
    // null and the reader gets the raw bytes, decoding them itself.
    const QString texto = utf8 || DeclaraCodificacion(bytes) ? QString() : Cp1252(bytes);
    if (texto.isNull())
        x.addData(bytes);
    else
        x.addData(texto);
    int linea = 0;
    // Elements open at this moment; 1 is the root, which has to be Datos before anything else is
    // looked at.
    int profundidad = 0;
    bool raiz = false;
    QVariantList celdas;
    bool enFila = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++profundidad;
            if (profundidad == 1) {
                if (x.name() != u"Datos")
                    l.Fallar(QStringLiteral("no es un documento de datos exportado (falta el elemento Datos)"));
                raiz = true;
            } else if (x.name() == u"Fila" && !enFila) {
                enFila = true;
                celdas = {};
            } else if (x.name() == u"Celda" && enFila) {
                const QString valor = x.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText has consumed the cell's end element, so the branch that lowers
                // the depth will not see it.
                --profundidad;
                if (x.hasError())
                    break;
                // Cells past the column limit are still read, as the reader has to move over them,
                // but not kept.
                if (celdas.size() < kMaximoColumnasImportacion)
                    celdas << valor.trimmed();
            }
        } else if (x.isEndElement()) {
            --profundidad;
            if (x.name() == u"Fila" && enFila) {
                enFila = false;
                // The reader's offset counts characters, so for text with multi-byte characters
                // the end position runs a little low.
                l.Fila(++linea, std::move(celdas), x.characterOffset());
                celdas = {};
            }
        }
    }
    // The loop ends on an error as well as at the end of the document, and only this test tells
    // them apart.
    if (x.hasError())
        l.Fallar(
            QStringLiteral("el XML está mal formado (línea %1, columna %2)").arg(x.lineNumber()).arg(x.columnNumber()));
    if (!raiz)
        l.Fallar(QStringLiteral("no es un documento de datos exportado (falta el elemento Datos)"));
}

// ---- dBase -----------------------------------------------------------------

void SinMensajes(const char*) {}

void LeerDBase(Lector& l, const QString& ruta, const QByteArray& bytes) {
    // The header must fit the file before shapelib reads by it.
    if (bytes.size() < 32)
        l.Fallar(QStringLiteral("no es una tabla dBase"));
    // Reads a byte as unsigned; the header's numbers are little-endian, low byte first.
    const auto u8 = [&](int i) { return quint32(static_cast<unsigned char>(bytes[i])); };
    const quint32 registros = u8(4) | u8(5) << 8 | u8(6) << 16 | u8(7) << 24;
    const quint32 cabecera = u8(8) | u8(9) << 8;
    const quint32 largo = u8(10) | u8(11) << 8;
    // A header needs at least its 32 fixed bytes and the mark that ends the field list, hence 33.
    // A record length of zero would make the size test below meaningless.
    if (cabecera < 33 || largo < 1 || cabecera > quint64(bytes.size()))
        l.Fallar(QStringLiteral("no es una tabla dBase"));
    // Computed in 64 bits because the product of a 32-bit count and a 16-bit length can exceed 32
    // bits. A header of 97 bytes and 10 records of 50 need 597 bytes; a shorter file is refused.
    if (quint64(cabecera) + quint64(registros) * largo > quint64(bytes.size()))
        l.Fallar(QStringLiteral("la tabla está incompleta"));
    SAHooks ganchos;
    SASetupDefaultHooks(&ganchos);
    // The library's default hook prints its messages; here the failure is reported through the
    // exception instead.
    ganchos.Error = SinMensajes;
    // The library opens the file by its path, so this is a second opening beside the bytes already
    // loaded, which serve the header checks.
    std::unique_ptr<DBFInfo, decltype(&DBFClose)> dbf(DBFOpenLL(QFile::encodeName(ruta).constData(), "rb", &ganchos),
                                                      DBFClose);
    if (!dbf)
        l.Fallar(QStringLiteral("no es una tabla dBase"));
    const int campos = std::min(DBFGetFieldCount(dbf.get()), kMaximoColumnasImportacion);
    const int filas = DBFGetRecordCount(dbf.get());
    // Tested from the header's figures, before any record is read.
    if (qint64(campos) * filas > kMaximoCeldasImportacion)
        l.Fallar(QStringLiteral("tiene más de %1 celdas").arg(kMaximoCeldasImportacion));
    std::vector<char> tipos;
    for (int c = 0; c < campos; ++c)
        tipos.push_back(DBFGetNativeFieldType(dbf.get(), c));
    for (int r = 0; r < filas; ++r) {
        const qint64 fin = qint64(cabecera) + qint64(r + 1) * largo;
        // A deleted record is passed as an empty row: its data stay out, but the records after it
        // keep their numbers.
        if (DBFIsRecordDeleted(dbf.get(), r)) {
            l.Fila(r + 1, {}, fin);
            continue;
        }
        QVariantList celdas;
        for (int c = 0; c < campos; ++c) {
            const char* crudo = DBFReadStringAttribute(dbf.get(), r, c);
            if (!crudo)
                l.Fallar(QStringLiteral("no se pudo leer el registro %1").arg(r + 1));
            // Copied at once: the pointer leads into the library's own buffer, which its next read
            // overwrites.
            const QByteArray valor = QByteArray(crudo).trimmed();
            QVariant celda;
            if (DBFIsAttributeNULL(dbf.get(), r, c) || valor.isEmpty()) {
                celda = QString();
            } else if (tipos[size_t(c)] == 'N' || tipos[size_t(c)] == 'F') {
                bool ok = false;
                const double d = valor.toDouble(&ok);
                // A field of numeric type can hold something else, such as the asterisks of an
                // overflow. That text is kept, so the later conversion can refuse it and show it.
                celda = ok && std::isfinite(d) ? QVariant(d) : QVariant(QString::fromLatin1(valor));
            } else if (tipos[size_t(c)] == 'D') {
                const QDate f = QDate::fromString(QString::fromLatin1(valor), QStringLiteral("yyyyMMdd"));
                // An impossible date likewise stays as text instead of turning into a blank.
                celda = f.isValid() ? QVariant(f) : QVariant(QString::fromLatin1(valor));
            } else if (tipos[size_t(c)] == 'L') {
                const char v = valor.at(0);
                // A logical field with another mark, such as "?", counts as blank. The value is
                // known not to be empty here, so at(0) is valid.
                celda = std::strchr("TtYy", v)   ? QVariant(true)
                        : std::strchr("FfNn", v) ? QVariant(false)
                                                 : QVariant(QString());
            } else {
                celda = Decodificar(valor).trimmed();
            }
            celdas << celda;
        }
        l.Fila(r + 1, std::move(celdas), fin);
    }
}

// ---- Sheets: dates of the 1900 system ------------------------------------------

constexpr double kMaximoSerial = 2958465.0;  // 31/12/9999

// Turns a day count with a fraction for the time into a date, a time or both. 45292.5 is 45292
// days after 30/12/1899, which is 01/01/2024, at 12:00. A value outside the range comes back as
// the plain number, and callers that need a date detect that by its type.
QVariant DeSerial(double serial, bool fecha, bool hora) {
    if (!std::isfinite(serial) || serial < 0 || serial > kMaximoSerial)
        return serial;
    const double dias = std::floor(serial);
    const QDate d = QDate(1899, 12, 30).addDays(qint64(dias));
    const int ms = int(std::llround((serial - dias) * 86400000.0));
    // Rounding can reach 86400000, a full day, which is no valid time: the result is held to the
    // last millisecond of the day.
    const QTime t = QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999));
    if (!hora)
        return d;
    // The whole days are lost here: 1.25 with a time-only format gives 06:00.
    if (!fecha)
        return t;
    return QDateTime(d, t);
}

// Whether a number format shows a date (d, y), a time (h, s) or both; m alone
// is ambiguous and counts with the others. Quoted texts, escapes and [colour]
// sections play no part.
void ClaseFormato(QStringView codigo, bool& fecha, bool& hora) {
    // "dd/mm/yyyy hh:mm" sets both flags, "#,##0.00" neither. A cell whose format sets none of
    // them stays a number.
    fecha = hora = false;
    bool comillas = false;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo[i].toLower();
        if (c == u'"') {
            comillas = !comillas;
        } else if (comillas) {
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // These three characters take the next one as a literal or a filler, so it must not be
            // read as a date letter.
            ++i;
        } else if (c == u'[') {
            const qsizetype fin = codigo.indexOf(u']', i);
            if (fin < 0)
                break;
            i = fin;
        } else if (c == u'd' || c == u'y') {
            fecha = true;
        } else if (c == u'h' || c == u's') {
            hora = true;
        } else if (c == u';') {
            // Only the first section counts; those after it format negative numbers, zeros and
            // texts.
            break;
        }
    }
}

// What a cell's format asks of its number; both false means a plain number.
struct EstiloFecha {
    bool fecha = false;
    bool hora = false;
};

// ---- XLS -------------------------------------------------------------------

// The workbook stream is taken out of the compound file with every sector,
// chain and size checked (in the mini stream too, under 4096 bytes), its
// records' framing and the texts they declare checked, and its first
// worksheet's cells read here from the records themselves: a damaged file
// is refused with its reason, never read past its bytes.
namespace cfb {

constexpr quint32 kFin = 0xFFFFFFFE;
constexpr quint32 kLibre = 0xFFFFFFFF;
// Streams shorter than this lie in the mini stream, those of this size or longer in ordinary
// sectors.
constexpr quint32 kCorte = 4096;

// Reads little-endian without testing bounds, as does U16: the caller must have made sure that the
// bytes exist.
quint32 U32(const QByteArray& b, qint64 i) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + i);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 U16(const QByteArray& b, qint64 i) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + i);
    return quint16(p[0] | p[1] << 8);
}
// Takes one stream out of the compound file. LeerFat must run before any chain is followed, and
// the directory's first entry must be read before Mini, which needs the start and size it gives.
// The byte array is held by reference and has to outlive the object.
class Lectura {
public:
    Lectura(Lector& l, const QByteArray& b) : l_(l), b_(b) {}

    QByteArray Libro() {
        // The header's 512 bytes are guaranteed from here on, which covers the fixed offsets read
        // from b_ below.
        if (b_.size() < 512 || !b_.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            Fallar();
        const quint16 version = U16(b_, 26);
        const quint16 desplazamiento = U16(b_, 30);
        // Two sector sizes are accepted and must match the version: shift 9 gives 512 bytes for
        // version 3, shift 12 gives 4096 for version 4. The mini sector shift has to be 6, the 64
        // bytes used in Cadena.
        if (U16(b_, 28) != 0xFFFE ||
            !((version == 3 && desplazamiento == 9) || (version == 4 && desplazamiento == 12)) || U16(b_, 32) != 6)
            Fallar();
        tam_ = qint64(1) << desplazamiento;
        // The header occupies the first sector's space, so 5120 bytes in sectors of 512 hold 9. A
        // partial sector at the end is not counted, and a chain that leads to it is refused.
        sectores_ = (b_.size() - tam_) / tam_;
        if (sectores_ <= 0)
            Fallar();
        LeerFat();
        // The directory's length is not known beforehand, so its chain is followed to the end.
        const QByteArray directorio = Cadena(U32(b_, 48), fat_, -1);
        QByteArray raiz;
        for (qint64 e = 0; e + 128 <= directorio.size(); e += 128) {
            const int tipo = static_cast<unsigned char>(directorio[e + 66]);
            const quint16 largo = U16(directorio, e + 64);
            const quint32 inicio = U32(directorio, e + 116);
            // The upper half of the size is read with 4096-byte sectors only; in version 3 files
            // it may contain leftovers.
            const qint64 tamano =
                qint64(U32(directorio, e + 120)) | (tam_ == 4096 ? qint64(U32(directorio, e + 124)) << 32 : 0);
            // The first entry has to be the root. Its chain is not a stream of its own but the
            // container of the mini stream.
            if (e == 0) {
                if (tipo != 5)
                    Fallar();
                raizInicio_ = inicio;
                raizTamano_ = tamano;
                continue;
            }
            if (tipo != 2 || largo < 2 || largo > 64)
                continue;
            // The length is in bytes and includes the terminator: "Workbook" is stored as 18, and
            // 18 / 2 - 1 gives its 8 characters.
            const QString nombre =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(directorio.constData() + e), largo / 2 - 1);
            if (nombre.compare(u"Workbook", Qt::CaseInsensitive) != 0 &&
                nombre.compare(u"Book", Qt::CaseInsensitive) != 0)
                continue;
            if (tamano > kMaximoParteImportacion)
                l_.Fallar(QStringLiteral("el libro es demasiado grande"));
            // Tested against the limit above first, so an oversized stream is not assembled.
            return tamano < kCorte ? Mini(inicio, tamano) : Cadena(inicio, fat_, tamano);
        }
        l_.Fallar(QStringLiteral("no es un libro de Excel 97-2003 (.xls): no tiene hoja de cálculo"));
    }

private:
    [[noreturn]] void Fallar() const { l_.Fallar(QStringLiteral("no es un libro de Excel 97-2003 (.xls) legible")); }
    [[noreturn]] void Incompleto() const { l_.Fallar(QStringLiteral("el libro está incompleto o dañado")); }

    // Sector 0 starts after the header: with 512 bytes it lies at offset 512, sector 1 at 1024.
    QByteArray Sector(quint32 s) const {
        if (qint64(s) >= sectores_)
            Incompleto();
        return b_.mid((qint64(s) + 1) * tam_, tam_);
    }

    // Builds the table that gives the sector following each sector. The header lists the first 109
    // sectors that hold it; the rest are listed in a chain of further sectors.
    void LeerFat() {
        const quint32 cuantos = U32(b_, 44);
        // The count cannot exceed the file's own sectors, which also bounds the lists built below.
        if (qint64(cuantos) > sectores_)
            Incompleto();
        std::vector<quint32> sectoresFat;
        for (int i = 0; i < 109 && quint32(i) < cuantos; ++i)
            sectoresFat.push_back(U32(b_, 76 + 4 * i));
        quint32 difat = U32(b_, 68);
        // Marks the list sectors already visited, so a chain that returns to one of them is
        // refused instead of adding the same entries again.
        std::vector<bool> vistos(size_t(sectores_), false);
        while (sectoresFat.size() < cuantos) {
            if (difat == kFin || qint64(difat) >= sectores_ || vistos[difat])
                Incompleto();
            vistos[difat] = true;
            const QByteArray d = Sector(difat);
            // The last number of a list sector points to the next one, so 512 bytes hold 127
            // entries and not 128.
            const qint64 porSector = tam_ / 4 - 1;
            for (qint64 i = 0; i < porSector && sectoresFat.size() < cuantos; ++i)
                sectoresFat.push_back(U32(d, 4 * i));
            difat = U32(d, tam_ - 4);
        }
        for (quint32 s : sectoresFat) {
            const QByteArray f = Sector(s);
            for (qint64 i = 0; i < tam_ / 4; ++i)
                fat_.push_back(U32(f, 4 * i));
        }
    }

    // The bytes of a chain of sectors of the given table; tamano < 0: the
    // whole chain, else exactly that many bytes (the chain must hold them).
    QByteArray Cadena(quint32 s, const std::vector<quint32>& tabla, qint64 tamano, bool mini = false) const {
        QByteArray datos;
        const qint64 unidad = mini ? 64 : tam_;
        std::vector<bool> vistos(tabla.size(), false);
        // Ends at the chain's end mark or once enough bytes are gathered. A sector outside the
        // table or met a second time is refused, so a looping chain cannot run on. For 1000 bytes
        // in sectors of 512, two are read and the 1024 bytes are cut to 1000.
        while (s != kFin && (tamano < 0 || datos.size() < tamano)) {
            if (s >= tabla.size() || vistos[s])
                Incompleto();
            vistos[s] = true;
            if (mini) {
                // Mini sectors are cut from miniStream_, so Mini has to fill it before it asks for
                // a chain of this kind.
                if ((qint64(s) + 1) * 64 > miniStream_.size())
                    Incompleto();
                datos += miniStream_.mid(qint64(s) * 64, 64);
            } else {
                datos += Sector(s);
            }
            s = tabla[s];
        }
        if (tamano >= 0 && datos.size() < tamano)
            Incompleto();
        (void)unidad;
        return tamano >= 0 ? datos.left(tamano) : datos;
    }

    // Needs three steps in this order: the table of mini sectors, the mini stream from the root's
    // chain, and last the wanted stream's own chain of 64-byte pieces through both.
    QByteArray Mini(quint32 inicio, qint64 tamano) {
        const quint32 primera = U32(b_, 60);
        const quint32 cuantas = U32(b_, 64);
        // Checked before the multiplication below, so the table's size stays within the file's.
        if (qint64(cuantas) > sectores_)
            Incompleto();
        const QByteArray tabla = Cadena(primera, fat_, qint64(cuantas) * tam_);
        std::vector<quint32> miniFat;
        for (qint64 i = 0; i + 4 <= tabla.size(); i += 4)
            miniFat.push_back(U32(tabla, i));
        if (raizTamano_ > kMaximoParteImportacion)
            Incompleto();
        miniStream_ = Cadena(raizInicio_, fat_, raizTamano_);
        return Cadena(inicio, miniFat, tamano, true);
    }

    Lector& l_;
    const QByteArray& b_;
    qint64 tam_ = 512;
    qint64 sectores_ = 0;
    std::vector<quint32> fat_;
    quint32 raizInicio_ = kFin;
    qint64 raizTamano_ = 0;
    QByteArray miniStream_;
};

// The records of a BIFF stream follow one another to its end (zeros may
// pad it), none longer than BIFF8 allows, and every text a record declares
// fits in it (the shared strings in their record and its continuations).
struct Registro {
    quint16 tipo;
    QByteArray datos;
    qint64 posicion;  // of its header in the stream
};

// A record is a type and a length of two bytes each, followed by its data. Cutting them apart
// here, with the position of each kept, lets the later steps look ahead to continuations and find
// a sheet by its offset.
std::vector<Registro> Registros(Lector& l, const QByteArray& libro) {
    std::vector<Registro> registros;
    qint64 i = 0;
    while (i + 4 <= libro.size()) {
        const quint16 tipo = U16(libro, i);
        const quint16 largo = U16(libro, i + 2);
        // A header of zeros is the padding after the last record, so reading stops there.
        if (tipo == 0 && largo == 0)
            break;
        if (largo > 8224 || i + 4 + largo > libro.size())
            l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
        registros.push_back({tipo, libro.mid(i + 4, largo), i});
        i += 4 + largo;
    }
    return registros;
}

// False means the value was already in the set. The set's insert does not say so itself, hence the
// comparison of sizes.
bool Insertada(QSet<quint32>& conjunto, quint32 valor) {
    const qsizetype antes = conjunto.size();
    conjunto.insert(valor);
    return conjunto.size() != antes;
}

// Whether a text of BIFF8 (count, then a flags byte) starting at inicio fits
// in the record; cuenta is the count's width (1 or 2 bytes).
bool TextoCabe(const QByteArray& r, qint64 inicio, int cuenta) {
    if (inicio + cuenta + 1 > r.size())
        return false;
    const qint64 n = cuenta == 1 ? static_cast<unsigned char>(r[inicio]) : U16(r, inicio);
    // Bit 0x08 announces a two-byte count of formatting runs, 0x04 a four-byte size of extra data,
    // and 0x01 two bytes per character. Five characters of two bytes with a two-byte count take 3
    // + 10 = 13 bytes.
    const int flags = static_cast<unsigned char>(r[inicio + cuenta]);
    qint64 fin = inicio + cuenta + 1;
    if (flags & 0x08)
        fin += 2;
    if (flags & 0x04)
        fin += 4;
    return fin + n * (flags & 0x01 ? 2 : 1) <= r.size();
}

// The shared strings: each string's characters, runs and extra data may go
// on in the CONTINUE records that follow (a new flags byte before the
// characters there).
bool SstCabe(const std::vector<Registro>& rs, size_t k) {
    size_t actual = k;
    // The record starts with two counts of four bytes; the second, the number of distinct strings,
    // is the one that governs the walk.
    qint64 p = 8;
    if (rs[k].datos.size() < 8)
        return false;
    const quint32 unicos = U32(rs[k].datos, 4);
    // Moves to the following record if it is a CONTINUE, else reports that the table is cut short.
    const auto siguiente = [&]() {
        if (actual + 1 >= rs.size() || rs[actual + 1].tipo != 0x003C)
            return false;
        ++actual;
        p = 0;
        return true;
    };
    // Steps over runs and extra data. They carry on in a continuation from its first byte, without
    // the flags byte that characters have there.
    const auto saltar = [&](qint64 n) {
        while (n > 0) {
            const qint64 quedan = rs[actual].datos.size() - p;
            if (quedan >= n) {
                p += n;
                return true;
            }
            n -= quedan;
            if (!siguiente())
                return false;
        }
        return true;
    };
    for (quint32 s = 0; s < unicos; ++s) {
        // A string may begin exactly at the start of the next record, but its count and flags must
        // lie in one record, which the next test demands.
        if (p == rs[actual].datos.size() && !siguiente())
            return false;
        if (p + 3 > rs[actual].datos.size())
            return false;
        qint64 caracteres = U16(rs[actual].datos, p);
        int flags = static_cast<unsigned char>(rs[actual].datos[p + 2]);
        p += 3;
        qint64 runs = 0;
        qint64 extra = 0;
        if (flags & 0x08) {
            if (p + 2 > rs[actual].datos.size())
                return false;
            runs = U16(rs[actual].datos, p);
            p += 2;
        }
        if (flags & 0x04) {
            if (p + 4 > rs[actual].datos.size())
                return false;
            extra = U32(rs[actual].datos, p);
            p += 4;
        }
        while (caracteres > 0) {
            const qint64 ancho = flags & 0x01 ? 2 : 1;
            // Whole characters that fit in what is left: with 12 bytes and 10 characters of two
            // bytes, 6 fit and 4 go on in the next record.
            const qint64 caben = (rs[actual].datos.size() - p) / ancho;
            if (caben >= caracteres) {
                p += caracteres * ancho;
                break;
            }
            caracteres -= caben;
            if (!siguiente() || p + 1 > rs[actual].datos.size())
                return false;
            // The width may change at the boundary, so it is worked out again from the new flags
            // byte on the next turn.
            flags = static_cast<unsigned char>(rs[actual].datos[0]);
            p = 1;
        }
        if (!saltar(runs * 4) || !saltar(extra))
            return false;
    }
    return true;
}

// Walks all the records once before a cell is read and refuses the book on the first
// contradiction. The cell reader that runs afterwards relies on this pass, for instance for cells
// written twice, which it would silently overwrite.
void ComprobarRegistros(Lector& l, const QByteArray& libro) {
    const std::vector<Registro> rs = Registros(l, libro);
    bool biff8 = false;
    // A cell written twice in one sheet: one of its values would be lost.
    QSet<quint32> celdas;
    // The sheet's range as its DIMENSION record gives it: a cell beyond it
    // belongs to no sheet the writer knew of.
    qint64 filasHoja = -1;
    qint64 columnasHoja = -1;
    // False when the cell lies beyond the sheet's declared range or was already seen. Row and
    // column are 16 bits each and share one key: row 2, column 3 gives 2 * 65536 + 3 = 131075.
    // While filasHoja is -1 no range has been declared and only repetition is tested.
    const auto celda = [&](const QByteArray& r, qint64 primera, qint64 ultima) {
        if (r.size() < 4)
            return true;
        const qint64 fila = U16(r, 0);
        if (filasHoja >= 0 && (fila >= filasHoja || ultima >= columnasHoja))
            return false;
        for (qint64 c = primera; c <= ultima; ++c)
            if (!Insertada(celdas, quint32(fila) << 16 | quint32(c)))
                return false;
        return true;
    };
    // Each part (the globals, a sheet, a chart inside a sheet) ends with its
    // EOF: a part cut short is a damaged file.
    int abiertas = 0;
    // The records of one cell have a fixed length in BIFF8.
    static const QHash<quint16, int> kLargoFijo = {{0x0203, 14}, {0x027E, 10}, {0x00FD, 10}, {0x0201, 6}, {0x0205, 8}};
    for (size_t k = 0; k < rs.size(); ++k) {
        const QByteArray& r = rs[k].datos;
        bool cabe = true;
        // Applies to BIFF8 sheets only, as the flag is set from the version in the latest BOF.
        if (biff8 && kLargoFijo.contains(rs[k].tipo) && r.size() != kLargoFijo.value(rs[k].tipo))
            cabe = false;
        switch (rs[k].tipo) {
        case 0x000A:  // EOF
            // An EOF with nothing open is refused here; a missing one shows after the loop, as a
            // count above zero.
            cabe = --abiertas >= 0;
            break;
        case 0x0809:  // BOF: a new sheet
            ++abiertas;
            biff8 = r.size() >= 2 && U16(r, 0) == 0x0600;
            // The cells and range seen so far belong to another part, so both start anew.
            celdas.clear();
            filasHoja = columnasHoja = -1;
            break;
        case 0x0204:  // LABEL
        case 0x00FD:  // LABELSST
        case 0x0203:  // NUMBER
        case 0x027E:  // RK
        case 0x0201:  // BLANK
        case 0x0205:  // BOOLERR
        case 0x0006:  // FORMULA
        case 0x00D6:  // RSTRING
            cabe = r.size() < 4 || celda(r, U16(r, 2), U16(r, 2));
            if (cabe && rs[k].tipo == 0x0204)
                cabe = !biff8 || TextoCabe(r, 6, 2);
            break;
        case 0x00BD:  // MULRK
        case 0x00BE:  // MULBLANK
            // The record's last two bytes name its last column. The cap at 256 past the first
            // keeps a false figure from running the loop through thousands of columns.
            cabe = r.size() < 6 || celda(r, U16(r, 2), std::min<qint64>(U16(r, 2) + 256, U16(r, r.size() - 2)));
            break;
        case 0x0085: cabe = !biff8 || TextoCabe(r, 6, 1); break;   // BOUNDSHEET
        case 0x041E: cabe = !biff8 || TextoCabe(r, 2, 2); break;   // FORMAT
        case 0x0031: cabe = !biff8 || TextoCabe(r, 14, 1); break;  // FONT
        case 0x0207: cabe = !biff8 || TextoCabe(r, 0, 2); break;   // STRING
        case 0x00FC: cabe = SstCabe(rs, k); break;                 // SST
        case 0x0200: {                                             // DIMENSION
            const bool largo = biff8 && r.size() >= 12;
            if (r.size() < (largo ? 12 : 8))
                break;
            // A second range for the same sheet: which one holds is unknown.
            if (filasHoja >= 0)
                l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
            // BIFF8 stores the rows in 32 bits and the older layout in 16, at other offsets. The
            // ends are exclusive: a row end of 10 allows rows 0 to 9.
            const qint64 filas = largo ? qint64(U32(r, 4)) - U32(r, 0) : qint64(U16(r, 2)) - U16(r, 0);
            const qint64 columnas = largo ? qint64(U16(r, 10)) - U16(r, 8) : qint64(U16(r, 6)) - U16(r, 4);
            // Judged by the area the sheet declares, before its cells are read.
            if (filas > 0 && columnas > 0 && filas * columnas > kMaximoCeldasImportacion)
                l.Fallar(QStringLiteral("tiene más de %1 celdas").arg(kMaximoCeldasImportacion));
            filasHoja = largo ? qint64(U32(r, 4)) : qint64(U16(r, 2));
            columnasHoja = largo ? qint64(U16(r, 10)) : qint64(U16(r, 6));
            break;
        }
        default: break;
        }
        if (!cabe)
            l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
    }
    if (abiertas != 0)
        l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
}

// A text of the stream, whose characters may go on in the CONTINUE records
// that follow its record (each continuation starts with its own flags byte);
// its runs and extra data are stepped over, continued too.
class LectorTextos {
public:
    // Starts at byte p of record k and keeps its place between calls, so repeated calls of Texto
    // read consecutive strings. The records are held by reference and must outlive the reader.
    LectorTextos(Lector& l, const std::vector<Registro>& rs, size_t k, qint64 p) : l_(l), rs_(rs), k_(k), p_(p) {}

    // A text: its count (cuenta bytes wide), flags, runs, extra data and characters.
    QString Texto(int cuenta) {
        Asegurar(cuenta + 1);
        qint64 caracteres = cuenta == 1 ? Byte() : U16(Datos(), p_);
        if (cuenta == 2)
            p_ += 2;
        // The flags have the same bits as in TextoCabe; the counts of runs and extra data are
        // noted now and stepped over once the characters are read.
        int flags = Byte();
        qint64 runs = 0;
        qint64 extra = 0;
        if (flags & 0x08) {
            Asegurar(2);
            runs = U16(Datos(), p_);
            p_ += 2;
        }
        if (flags & 0x04) {
            Asegurar(4);
            extra = U32(Datos(), p_);
            p_ += 4;
        }
        QString texto;
        while (caracteres > 0) {
            // Only at an exact record end does the text go on, and the new flags byte replaces the
            // old: one string can have one-byte characters in the first record and two-byte ones
            // in the next.
            if (p_ == Datos().size()) {
                Siguiente();
                flags = Byte();
            }
            const qint64 ancho = flags & 0x01 ? 2 : 1;
            const qint64 toma = std::min(caracteres, (Datos().size() - p_) / ancho);
            // A single byte left for a two-byte character gives zero; without this test the loop
            // would make no progress.
            if (toma == 0)
                Incompleto();
            const QByteArrayView trozo(Datos().constData() + p_, toma * ancho);
            // One-byte characters are the low halves of UTF-16 units, which is what Latin-1
            // decoding yields.
            texto += ancho == 2 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(trozo.data()), toma)
                                : QString::fromLatin1(trozo);
            p_ += toma * ancho;
            caracteres -= toma;
        }
        Saltar(runs * 4 + extra);
        return texto;
    }

private:
    [[noreturn]] void Incompleto() const { l_.Fallar(QStringLiteral("el libro está incompleto o dañado")); }
    const QByteArray& Datos() const { return rs_[k_].datos; }
    void Siguiente() {
        if (k_ + 1 >= rs_.size() || rs_[k_ + 1].tipo != 0x003C)
            Incompleto();
        ++k_;
        p_ = 0;
    }
    // The next n bytes, in this record or at the start of the next.
    void Asegurar(qint64 n) {
        // A field may start in the next record but not be split between two: with the record used
        // up it moves on, with too few bytes left it refuses.
        if (p_ == Datos().size())
            Siguiente();
        if (p_ + n > Datos().size())
            Incompleto();
    }
    int Byte() {
        Asegurar(1);
        return static_cast<unsigned char>(Datos()[p_++]);
    }
    void Saltar(qint64 n) {
        // Unlike Asegurar, this may take a part from one record and the rest from the next.
        while (n > 0) {
            if (p_ == Datos().size())
                Siguiente();
            const qint64 toma = std::min(n, Datos().size() - p_);
            p_ += toma;
            n -= toma;
        }
    }

    Lector& l_;
    const std::vector<Registro>& rs_;
    size_t k_;
    qint64 p_;
};

// A BIFF5 text at inicio: its count (cuenta bytes wide), then its bytes in
// the workbook's code page, cut at the record's end.
QString TextoBiff5(const QByteArray& r, qint64 inicio, int cuenta) {
    if (inicio + cuenta > r.size())
        return {};
    const qint64 n = cuenta == 1 ? static_cast<unsigned char>(r[inicio]) : U16(r, inicio);
    // One byte is one character here, so the count can be cut to what the record still has: a
    // count of 10 with 6 bytes left gives 6 characters.
    return Cp1252(QByteArrayView(r).sliced(inicio + cuenta, std::min(n, r.size() - inicio - cuenta)));
}

// An RK value: a double's upper 30 bits or a 30-bit integer, optionally in
// hundredths.
double ValorRk(quint32 rk) {
    double v = 0;
    if (rk & 0x02) {
        // The shift is made on a signed number so that negatives keep their sign. 49383 has both
        // low bits set: 49383 >> 2 is 12345, and the hundredths bit makes it 123.45.
        v = double(qint32(rk) >> 2);
    } else {
        // The two flag bits are cleared and the rest becomes the double's high half, the low half
        // being zero: 0x3FF00000 is 1.0 and 0x3FF00001 is 0.01.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

double Doble(const QByteArray& r, qint64 i) {
    // Assembled byte by byte, so neither alignment nor the machine's byte order matters. The
    // caller guarantees eight bytes from i.
    const quint64 bits = quint64(U32(r, i)) | quint64(U32(r, i + 4)) << 32;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// What the globals of a workbook tell its sheets' cells.
struct Globales {
    // Decides the layout of the texts: BIFF8 has flags and continuations, the older one plain
    // bytes.
    bool biff8 = true;
    bool sistema1904 = false;
    QStringList textos;                // shared strings
    std::vector<EstiloFecha> estilos;  // per cell format (XF)
    qint64 primeraHoja = -1;           // the first worksheet's BOF in the stream
};

// Reads the records up to the first EOF, which closes the workbook's own part; the sheets come
// after it.
Globales LeerGlobales(Lector& l, const std::vector<Registro>& rs) {
    Globales g;
    QHash<int, EstiloFecha> formatos;
    // Built-in formats are known by number and need no FORMAT record in the file, so their kinds
    // are set beforehand. A FORMAT record with the same number replaces the entry.
    for (int id : {14, 15, 16, 17, 27, 30, 36, 50, 57})
        formatos[id] = {true, false};
    for (int id : {18, 19, 20, 21, 45, 46, 47})
        formatos[id] = {false, true};
    formatos[22] = {true, true};
    std::vector<int> formatoXf;
    if (rs.empty() || rs[0].tipo != 0x0809)
        l.Fallar(QStringLiteral("no es un libro de Excel 97-2003 (.xls) legible"));
    for (size_t k = 0; k < rs.size() && rs[k].tipo != 0x000A; ++k) {
        const QByteArray& r = rs[k].datos;
        switch (rs[k].tipo) {
        case 0x0809:  // BOF
            g.biff8 = r.size() >= 2 && U16(r, 0) == 0x0600;
            break;
        // Fallar does not return, so there is no fall into the next case.
        case 0x002F: l.Fallar(QStringLiteral("el libro está protegido con contraseña"));  // FILEPASS
        case 0x0022:                                                                      // DATEMODE
            g.sistema1904 = r.size() >= 2 && U16(r, 0) == 1;
            break;
        case 0x00FC: {  // SST
            if (r.size() < 8)
                l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
            const quint32 unicos = U32(r, 4);
            // One reader serves the whole table, since a string starts where the one before it
            // ended, perhaps in a later record.
            LectorTextos t(l, rs, k, 8);
            for (quint32 i = 0; i < unicos; ++i)
                g.textos << t.Texto(2);
            break;
        }
        case 0x041E:  // FORMAT
            if (r.size() >= 3) {
                EstiloFecha e;
                const QString codigo = g.biff8 ? LectorTextos(l, rs, k, 2).Texto(2) : TextoBiff5(r, 2, 1);
                ClaseFormato(codigo, e.fecha, e.hora);
                formatos[U16(r, 0)] = e;
            }
            break;
        case 0x00E0:  // XF
            // Cells refer to these by a 16-bit position, so more than 65536 could not be reached.
            if (r.size() >= 4 && formatoXf.size() < 65536)
                formatoXf.push_back(U16(r, 2));
            break;
        case 0x0085:  // BOUNDSHEET: the first worksheet (type 0)
            // The position is where the sheet's BOF lies in the stream and is compared with
            // Registro::posicion. Once set it is no longer negative, so later sheets do not
            // replace it.
            if (g.primeraHoja < 0 && r.size() >= 6 && static_cast<unsigned char>(r[5]) == 0)
                g.primeraHoja = U32(r, 0);
            break;
        default: break;
        }
    }
    // Resolved after the loop, so a format may be defined before or after the XF that uses it. An
    // unknown number gives a plain number style.
    for (int f : formatoXf)
        g.estilos.push_back(formatos.value(f));
    return g;
}

// The cells of the first worksheet, by row, then column.
using CeldasHoja = std::map<int, std::map<int, QVariant>>;

CeldasHoja LeerHoja(Lector& l, const std::vector<Registro>& rs, const Globales& g) {
    // The sheet's BOF where the workbook's sheet list puts it; a list that
    // points nowhere leaves the first sheet after the globals.
    size_t k = 0;
    for (; k < rs.size() && rs[k].posicion != g.primeraHoja; ++k) {
    }
    if (k == rs.size() || rs[k].tipo != 0x0809) {
        int abiertas = 0;
        for (k = 0; k < rs.size(); ++k) {
            if (rs[k].tipo == 0x0809 && abiertas++ == 1)
                break;
            if (rs[k].tipo == 0x000A)
                --abiertas;
        }
    }
    CeldasHoja celdas;
    if (k == rs.size())
        l.Fallar(QStringLiteral("el libro no tiene hojas"));
    qint64 cuantas = 0;
    const auto poner = [&](const QByteArray& r, int columna, QVariant valor) {
        // The row comes from the record and the column from the caller, because a MULRK holds
        // several columns under one row.
        const int fila = U16(r, 0);
        // Skipped before it is counted, so columns past the limit do not use up the cell total.
        if (columna >= kMaximoColumnasImportacion)
            return;
        if (++cuantas > kMaximoCeldasImportacion)
            l.Fallar(QStringLiteral("tiene más de %1 celdas").arg(kMaximoCeldasImportacion));
        celdas[fila][columna] = std::move(valor);
    };
    const auto numero = [&](const QByteArray& r, int columna, int xf, double v) {
        // An XF outside the list is treated as having no date format.
        const EstiloFecha e = xf >= 0 && size_t(xf) < g.estilos.size() ? g.estilos[size_t(xf)] : EstiloFecha{};
        // The 1900 system counts a 29 February 1900 that never was.
        const double serial = g.sistema1904 ? v + 1462 : v < 60 ? v + 1 : v;
        // A cell without a date format keeps the value as stored, not the shifted one.
        poner(r, columna, e.fecha || e.hora ? DeSerial(serial, e.fecha, e.hora) : QVariant(v));
    };
    // A sheet's own BOF and EOF, and those of a chart inside it.
    int abiertas = 0;
    for (; k < rs.size(); ++k) {
        const QByteArray& r = rs[k].datos;
        const quint16 tipo = rs[k].tipo;
        if (tipo == 0x0809)
            ++abiertas;
        if (tipo == 0x000A && --abiertas == 0)
            break;
        // A count other than 1 means the records of an embedded chart. The size test covers the
        // row, column and XF read next.
        if (abiertas != 1 || r.size() < 6)
            continue;
        const int columna = U16(r, 2);
        const int xf = U16(r, 4);
        switch (tipo) {
        case 0x00FD:  // LABELSST
            if (r.size() >= 10) {
                const quint32 i = U32(r, 6);
                // The texts come from the globals, and an index past them can only be damage, so
                // the file is refused and not just the cell.
                if (i >= quint32(g.textos.size()))
                    l.Fallar(QStringLiteral("el libro está incompleto o dañado"));
                poner(r, columna, g.textos[qsizetype(i)].trimmed());
            }
            break;
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
            if (r.size() >= 8)
                poner(r, columna, (g.biff8 ? LectorTextos(l, rs, k, 6).Texto(2) : TextoBiff5(r, 6, 2)).trimmed());
            break;
        case 0x0203:  // NUMBER
            if (r.size() >= 14)
                numero(r, columna, xf, Doble(r, 6));
            break;
        case 0x027E:  // RK
            if (r.size() >= 10)
                numero(r, columna, xf, ValorRk(U32(r, 6)));
            break;
        case 0x00BD:  // MULRK: (XF, RK) pairs from the first column on
            // After the row and first column come pairs of 6 bytes, then two bytes for the last
            // column, which the bound leaves out: 18 bytes hold 4 + 2 * 6 + 2, so two cells.
            for (qint64 p = 4, c = columna; p + 6 <= r.size() - 2; p += 6, ++c)
                numero(r, int(c), U16(r, p), ValorRk(U32(r, p + 2)));
            break;
        case 0x0205:  // BOOLERR: a boolean, an error as nothing
            if (r.size() >= 8 && r[7] == 0)
                poner(r, columna, r[6] != 0);
            break;
        case 0x0006:  // FORMULA: its last result
            if (r.size() >= 14) {
                // 0xFFFF in the top two bytes marks a result that is no number; byte 6 then tells
                // its kind. Kinds other than text and boolean, such as an error, leave the cell
                // blank.
                if (U16(r, 12) != 0xFFFF) {
                    numero(r, columna, xf, Doble(r, 6));
                } else if (r[6] == 0) {
                    // A text result: the STRING record that follows the formula.
                    size_t s = k + 1;
                    // Records of type 0x04BC may stand between the formula and its text and are
                    // stepped over.
                    for (; s < rs.size() && rs[s].tipo != 0x0207 && rs[s].tipo == 0x04BC; ++s) {
                    }
                    if (s < rs.size() && rs[s].tipo == 0x0207)
                        poner(r, columna,
                              (g.biff8 ? LectorTextos(l, rs, s, 0).Texto(2) : TextoBiff5(rs[s].datos, 0, 2)).trimmed());
                } else if (r[6] == 1) {
                    poner(r, columna, r[8] != 0);
                }
            }
            break;
        default: break;
        }
    }
    return celdas;
}
}  // namespace cfb

// Extracts the stream, checks its records and then reads it. The order matters: the checks have to
// pass before the globals and the cells are interpreted.
void LeerXls(Lector& l, const QByteArray& bytes) {
    const QByteArray flujo = cfb::Lectura(l, bytes).Libro();
    cfb::ComprobarRegistros(l, flujo);
    const std::vector<cfb::Registro> registros = cfb::Registros(l, flujo);
    const cfb::Globales globales = cfb::LeerGlobales(l, registros);
    const cfb::CeldasHoja hoja = cfb::LeerHoja(l, registros, globales);
    // Rows count from 0 in the file and the map is sorted by row, so its last key plus one is the
    // number of rows.
    const int filas = hoja.empty() ? 0 : hoja.rbegin()->first + 1;
    for (const auto& [fila, columnas] : hoja) {
        QVariantList celdas;
        // Blank columns count only before a cell with a value.
        for (const auto& [columna, valor] : columnas) {
            while (celdas.size() < columna)
                celdas << QString();
            celdas << valor;
        }
        // Rows absent from the map leave gaps in the numbering. The end position is the row's
        // share of the file, as the stream's layout does not follow the rows.
        l.Fila(fila + 1, std::move(celdas), l.Tamano() * (fila + 1) / std::max(1, filas));
    }
}

// ---- Zipped workbooks (.xlsx, .ods) ---------------------------------------------

class Zip {
public:
    // Opens the archive over the caller's bytes without copying them, so they must outlive this
    // object.
    Zip(Lector& l, const QByteArray& bytes) : l_(l) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* fuente = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (fuente)
            zip_ = zip_open_from_source(fuente, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        // A successful open takes over the source; after a failed one it is still ours to free.
        if (fuente && !zip_)
            zip_source_free(fuente);
        // Read before the error is released, because the text can depend on it.
        const QString motivo = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (!zip_)
            l_.Fallar(QStringLiteral("no es un archivo comprimido válido (%1)").arg(motivo));
    }
    ~Zip() {
        // Closes without writing anything back.
        if (zip_)
            zip_discard(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool Tiene(const QString& nombre) const { return zip_name_locate(zip_, nombre.toUtf8().constData(), 0) >= 0; }

    // The part's bytes; raises when it is missing, too big or damaged.
    QByteArray Parte(const QString& nombre) const {
        const QByteArray n = nombre.toUtf8();
        zip_stat_t datos;
        zip_stat_init(&datos);
        if (zip_stat(zip_, n.constData(), 0, &datos) != 0 || !(datos.valid & ZIP_STAT_SIZE))
            l_.Fallar(QStringLiteral("le falta la parte %1").arg(nombre));
        // Tested on the declared size before the memory for the part is reserved.
        if (datos.size > zip_uint64_t(kMaximoParteImportacion))
            l_.Fallar(QStringLiteral("la parte %1 es demasiado grande").arg(nombre));
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> parte(zip_fopen(zip_, n.constData(), 0), zip_fclose);
        QByteArray bytes(qsizetype(datos.size), '\0');
        if (!parte || zip_fread(parte.get(), bytes.data(), datos.size) != zip_int64_t(datos.size))
            l_.Fallar(QStringLiteral("la parte %1 está dañada").arg(nombre));
        // The CRC is checked once the end is read.
        char resto = 0;
        // At a proper end this read gives 0. A wrong checksum gives a negative result, and data
        // beyond the declared size gives 1, so both are refused.
        if (zip_fread(parte.get(), &resto, 1) != 0)
            l_.Fallar(QStringLiteral("la parte %1 está dañada").arg(nombre));
        return bytes;
    }

private:
    Lector& l_;
    zip_t* zip_ = nullptr;
};

[[noreturn]] void XmlMalFormado(Lector& l, const QString& parte, const QXmlStreamReader& x) {
    l.Fallar(QStringLiteral("la parte %1 está mal formada (línea %2, columna %3)")
                 .arg(parte)
                 .arg(x.lineNumber())
                 .arg(x.columnNumber()));
}

// "B12" → column 1 (0-based); -1 without letters.
int ColumnaReferencia(QStringView referencia) {
    // Letters are digits from 1 to 26 in base 26: "AB12" gives 1 * 26 + 2 = 28, less one is column
    // 27. More than three letters are not accepted as a column.
    qint64 columna = 0;
    int letras = 0;
    for (QChar ch : referencia) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        columna = columna * 26 + (c - u'A' + 1);
        if (++letras > 3)
            return -1;
    }
    return letras ? int(columna - 1) : -1;
}

std::vector<EstiloFecha> EstilosXlsx(const QByteArray& xml) {
    // Same built-in numbers as for .xls; the part lists just the formats a book adds.
    QHash<int, EstiloFecha> formatos;
    for (int id : {14, 15, 16, 17, 27, 30, 36, 50, 57})
        formatos[id] = {true, false};
    for (int id : {18, 19, 20, 21, 45, 46, 47})
        formatos[id] = {false, true};
    formatos[22] = {true, true};
    std::vector<EstiloFecha> estilos;
    QXmlStreamReader x(xml);
    // Only xf elements inside cellXfs count. Other lists use the same element name, and taking
    // those too would shift the positions that cells refer to.
    bool enXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"numFmt") {
            EstiloFecha e;
            ClaseFormato(x.attributes().value(QLatin1String("formatCode")), e.fecha, e.hora);
            formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()] = e;
        } else if (x.isStartElement() && x.name() == u"cellXfs") {
            enXfs = true;
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            enXfs = false;
        } else if (x.isStartElement() && enXfs && x.name() == u"xf" && estilos.size() < 65536) {
            // The list's order is what a cell's style number means, so an xf without a known
            // format still gets its entry.
            estilos.push_back(formatos.value(x.attributes().value(QLatin1String("numFmtId")).toInt()));
        }
    }
    return estilos;  // a damaged style part only loses the date formats
}

QStringList TextosCompartidos(Lector& l, const QByteArray& xml) {
    QStringList textos;
    QXmlStreamReader x(xml);
    // Counts open phonetic guides, whose texts are reading aids and not part of the cell.
    int fonetica = 0;
    while (!x.atEnd()) {
        x.readNext();
        // An entry is added even if it stays empty, since cells refer to strings by position. A
        // string in several formatted pieces has several t elements, which are joined.
        if (x.isStartElement() && x.name() == u"si")
            textos << QString();
        else if (x.isStartElement() && x.name() == u"rPh")
            ++fonetica;
        else if (x.isEndElement() && x.name() == u"rPh")
            --fonetica;
        else if (x.isStartElement() && x.name() == u"t" && !textos.isEmpty() && fonetica == 0)
            textos.last() += x.readElementText();
    }
    if (x.hasError())
        XmlMalFormado(l, QStringLiteral("xl/sharedStrings.xml"), x);
    return textos;
}

// The first sheet's part, as the workbook and its relations name it.
QString PrimeraHojaXlsx(const Zip& zip) {
    // Follows the book's own order: the first sheet element gives a relation id, and the relation
    // with that id gives the part. The usual name of the first sheet is the answer when either
    // part or the link is absent.
    const QString omision = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.Tiene(QStringLiteral("xl/workbook.xml")) || !zip.Tiene(QStringLiteral("xl/_rels/workbook.xml.rels")))
        return omision;
    QString id;
    QXmlStreamReader libro(zip.Parte(QStringLiteral("xl/workbook.xml")));
    while (!libro.atEnd() && id.isEmpty())
        if (libro.readNext() == QXmlStreamReader::StartElement && libro.name() == u"sheet")
            for (const QXmlStreamAttribute& a : libro.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
    QXmlStreamReader rel(zip.Parte(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rel.atEnd() && !id.isEmpty())
        if (rel.readNext() == QXmlStreamReader::StartElement && rel.name() == u"Relationship" &&
            rel.attributes().value(QLatin1String("Id")) == id) {
            const QString destino = rel.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash counts from the archive's root, otherwise from the xl
            // folder: "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
            return destino.startsWith(u'/') ? destino.mid(1) : QStringLiteral("xl/") + destino;
        }
    return omision;
}

// Shared strings and styles are read first, because the sheet's cells hold just positions in them;
// a book may lack either part.
void LeerXlsx(Lector& l, const QByteArray& bytes) {
    const Zip zip(l, bytes);
    const QString nombreHoja = PrimeraHojaXlsx(zip);
    if (!zip.Tiene(nombreHoja))
        l.Fallar(QStringLiteral("no es un libro de Excel (.xlsx): le falta la hoja %1").arg(nombreHoja));
    const QStringList compartidos = zip.Tiene(QStringLiteral("xl/sharedStrings.xml"))
                                        ? TextosCompartidos(l, zip.Parte(QStringLiteral("xl/sharedStrings.xml")))
                                        : QStringList();
    const std::vector<EstiloFecha> estilos = zip.Tiene(QStringLiteral("xl/styles.xml"))
                                                 ? EstilosXlsx(zip.Parte(QStringLiteral("xl/styles.xml")))
                                                 : std::vector<EstiloFecha>();
    const QByteArray hoja = zip.Parte(nombreHoja);
    QXmlStreamReader x(hoja);
    int linea = 0;
    int columna = -1;
    QString tipo;
    int estilo = -1;
    QVariantList celdas;
    QVariant valor;
    bool enFila = false;
    bool enCelda = false;
    // Hands over the row under the current number. Its end position is the share of the sheet's
    // XML read so far, applied to the size of the zipped file.
    const auto cerrarFila = [&] {
        l.Fila(linea, std::move(celdas), l.Tamano() * x.characterOffset() / std::max<qint64>(1, hoja.size()));
        celdas = {};
        enFila = false;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"row") {
                if (enFila)
                    cerrarFila();
                const int r = x.attributes().value(QLatin1String("r")).toInt();
                // Row numbers are optional and may skip blank rows. A missing number, or one that
                // does not advance, takes the next line, so the numbers keep growing: after row 5,
                // "9" gives 9 and "3" gives 6.
                linea = r > linea ? r : linea + 1;
                if (linea > 1048576)
                    l.Fallar(QStringLiteral("la hoja tiene más de 1048576 filas"));
                columna = -1;
                enFila = true;
            } else if (x.name() == u"c" && enFila) {
                const QStringView ref = x.attributes().value(QLatin1String("r"));
                const int c = ColumnaReferencia(ref);
                // A cell without a reference follows the previous one.
                columna = c >= 0 ? c : columna + 1;
                tipo = x.attributes().value(QLatin1String("t")).toString();
                estilo = x.attributes().hasAttribute(QLatin1String("s"))
                             ? x.attributes().value(QLatin1String("s")).toInt()
                             : -1;
                // Cleared so that a cell without content stays invalid and is not given the value
                // before it.
                valor = QVariant();
                enCelda = true;
            } else if (enCelda && (x.name() == u"v" || x.name() == u"t")) {
                const QString texto = x.readElementText();
                if (x.hasError())
                    break;
                if (tipo == u"s") {
                    bool ok = false;
                    const int i = texto.toInt(&ok);
                    // An index outside the shared strings becomes a blank cell.
                    valor = ok && i >= 0 && i < compartidos.size() ? compartidos.at(i).trimmed() : QString();
                } else if (tipo == u"inlineStr" || tipo == u"str" || tipo == u"e") {
                    // Appended, not assigned, as an inline text may come in several t pieces.
                    // Error codes are kept as their text.
                    valor = valor.toString() + texto;
                } else if (tipo == u"b") {
                    valor = texto.trimmed() == u"1";
                } else if (tipo == u"d") {
                    const QDateTime d = QDateTime::fromString(texto.trimmed(), Qt::ISODate);
                    // An ISO value at midnight is taken as a date alone; one that cannot be parsed
                    // stays as text.
                    valor =
                        d.isValid() ? (d.time() == QTime(0, 0) ? QVariant(d.date()) : QVariant(d)) : QVariant(texto);
                } else {
                    bool ok = false;
                    const double d = texto.trimmed().toDouble(&ok);
                    // Numbers and dates are stored alike, and the style decides which it is. Text
                    // that is no number is kept as it stands.
                    const EstiloFecha e =
                        estilo >= 0 && size_t(estilo) < estilos.size() ? estilos[size_t(estilo)] : EstiloFecha{};
                    valor = !ok ? QVariant(texto) : e.fecha || e.hora ? DeSerial(d, e.fecha, e.hora) : QVariant(d);
                }
            }
        } else if (x.isEndElement()) {
            if (x.name() == u"c" && enCelda) {
                enCelda = false;
                if (columna < kMaximoColumnasImportacion && valor.isValid()) {
                    // Fills the skipped columns: a value in column 3 after one in column 0 gets
                    // two blanks between. A column behind the end of the list is overwritten in
                    // place.
                    while (celdas.size() < columna)
                        celdas << QString();
                    if (celdas.size() == columna)
                        celdas << valor;
                    else
                        celdas[columna] = valor;
                }
            } else if (x.name() == u"row" && enFila) {
                cerrarFila();
            }
        }
    }
    if (x.hasError())
        XmlMalFormado(l, nombreHoja, x);
}

// ---- ODS -------------------------------------------------------------------

const QString kNsTabla = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kNsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kNsTexto = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

qint64 Repeticiones(const QXmlStreamReader& x, const QString& nombre) {
    bool ok = false;
    // Absent, unreadable and non-positive counts mean a single occurrence.
    const qint64 n = x.attributes().value(kNsTabla, nombre).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// "PT12H30M05S" (ISO 8601 duration of a time cell).
QVariant HoraOds(QStringView texto) {
    static const QRegularExpression patron(QStringLiteral(R"(^PT(\d{1,2})H(\d{1,2})M(\d{1,2})(?:[.,](\d+))?S$)"));
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch())
        return texto.toString();
    // The fraction is cut or filled to milliseconds: ",5" is 500 and ",1234" is 123.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                  m.captured(4).isEmpty() ? 0 : m.captured(4).left(3).leftJustified(3, u'0').toInt());
    // A duration is not always a time of day: 30 hours match the pattern but make no valid time,
    // so the text is kept.
    return t.isValid() ? QVariant(t) : QVariant(texto.toString());
}

// Takes the typed value from the cell's attributes and leaves the reader at the cell's start. With
// texto set, the caller has to read the paragraphs; that covers text cells and typed cells whose
// value could not be parsed.
QVariant ValorOds(QXmlStreamReader& x, bool& texto) {
    const QStringView tipo = x.attributes().value(kNsOffice, QStringLiteral("value-type"));
    texto = false;
    if (tipo == u"float" || tipo == u"percentage" || tipo == u"currency") {
        bool ok = false;
        const double d = x.attributes().value(kNsOffice, QStringLiteral("value")).toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    } else if (tipo == u"date") {
        const QString v = x.attributes().value(kNsOffice, QStringLiteral("date-value")).toString();
        const QDateTime d = QDateTime::fromString(v, Qt::ISODate);
        // Ten characters are a date alone; a longer value carries a time.
        if (v.size() == 10 && QDate::fromString(v, Qt::ISODate).isValid())
            return QDate::fromString(v, Qt::ISODate);
        if (d.isValid())
            return d;
    } else if (tipo == u"time") {
        return HoraOds(x.attributes().value(kNsOffice, QStringLiteral("time-value")));
    } else if (tipo == u"boolean") {
        return x.attributes().value(kNsOffice, QStringLiteral("boolean-value")) == u"true";
    }
    texto = true;
    return {};
}

// Reads the content part in one pass. Elements are matched by namespace and local name, so the
// prefixes a writer chose do not matter.
void LeerOds(Lector& l, const QByteArray& bytes) {
    const Zip zip(l, bytes);
    const QString nombre = QStringLiteral("content.xml");
    const QByteArray contenido = zip.Parte(nombre);
    QXmlStreamReader x(contenido);
    qint64 linea = 0;
    int tablas = 0;
    int profundidadTabla = 0;
    bool enFila = false;
    qint64 repetirFila = 1;
    QVariantList celdas;
    qint64 columna = 0;
    qint64 celdasTotales = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.namespaceUri() == kNsTabla) {
            if (x.name() == u"table") {
                // Only outermost tables are counted; the depth tells them from tables nested in
                // cells.
                if (++profundidadTabla == 1)
                    ++tablas;
                continue;
            }
            // Only the first table, not tables inside its cells.
            if (tablas != 1 || profundidadTabla != 1)
                continue;
            if (x.name() == u"table-row") {
                enFila = true;
                repetirFila = Repeticiones(x, QStringLiteral("number-rows-repeated"));
                celdas = {};
                columna = 0;
            } else if (enFila && (x.name() == u"table-cell" || x.name() == u"covered-table-cell")) {
                // Read before the cell's text, because the attributes are gone once the reader
                // moves on.
                const qint64 repetir = Repeticiones(x, QStringLiteral("number-columns-repeated"));
                bool esTexto = false;
                QVariant valor = ValorOds(x, esTexto);
                if (esTexto) {
                    QStringList parrafos;
                    // Levels open since the cell's start; the loop stops at the cell's own end
                    // tag, so the outer loop does not see it.
                    int nivel = 1;
                    while (nivel > 0 && !x.atEnd()) {
                        x.readNext();
                        if (x.isStartElement()) {
                            ++nivel;
                            if (x.name() == u"p" && x.namespaceUri() == kNsTexto) {
                                parrafos << x.readElementText(QXmlStreamReader::IncludeChildElements);
                                // readElementText consumed the paragraph's end, which the branch
                                // below will therefore not count.
                                --nivel;
                            }
                        } else if (x.isEndElement()) {
                            --nivel;
                        }
                    }
                    valor = parrafos.join(u'\n').trimmed();
                    // An empty text becomes an invalid value, so it is treated as a blank cell
                    // below.
                    if (valor.toString().isEmpty())
                        valor = QVariant();
                }
                // Blank cells only move the column: rows end in thousands of them.
                if (valor.isValid() && columna < kMaximoColumnasImportacion) {
                    // The blanks owed since the last value are added now: three blank cells and
                    // then a value repeated twice give three blanks and two copies.
                    while (celdas.size() < columna)
                        celdas << QString();
                    for (qint64 i = 0; i < repetir && celdas.size() < kMaximoColumnasImportacion; ++i)
                        celdas << valor;
                }
                // Held at the limit, because a blank run can declare far more columns than are
                // kept.
                columna = std::min<qint64>(columna + repetir, kMaximoColumnasImportacion);
            }
        } else if (x.isEndElement() && x.namespaceUri() == kNsTabla) {
            if (x.name() == u"table") {
                --profundidadTabla;
            } else if (x.name() == u"table-row" && enFila && tablas == 1 && profundidadTabla == 1) {
                enFila = false;
                const qint64 fin = l.Tamano() * x.characterOffset() / std::max<qint64>(1, contenido.size());
                if (FilaVacia(celdas)) {
                    // A run of blank rows: only their numbers count.
                    linea += repetirFila;
                    if (linea > std::numeric_limits<int>::max())
                        linea = std::numeric_limits<int>::max();
                    continue;
                }
                // Counted before the copies are made, since one short element can stand for many
                // rows: 1000 repeats of 20 cells add 20000.
                celdasTotales += repetirFila * celdas.size();
                if (celdasTotales > kMaximoCeldasImportacion || linea + repetirFila > 1048576)
                    l.Fallar(QStringLiteral("tiene más de %1 celdas").arg(kMaximoCeldasImportacion));
                for (qint64 i = 0; i < repetirFila; ++i)
                    l.Fila(int(++linea), celdas, fin);
            }
        }
    }
    if (x.hasError())
        XmlMalFormado(l, nombre, x);
    if (tablas == 0)
        l.Fallar(QStringLiteral("no tiene ninguna hoja"));
}

// ---- Conversions -----------------------------------------------------------------

QString NombreTipoCelda(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double: return QStringLiteral("Número");
    case QMetaType::QDate: return QStringLiteral("Fecha");
    case QMetaType::QDateTime: return QStringLiteral("Fecha y hora");
    case QMetaType::QTime: return QStringLiteral("Hora");
    case QMetaType::Bool: return QStringLiteral("Lógico");
    default: return QStringLiteral("Texto");
    }
}

QString NombreTipo(TTipoImportacion t) {
    switch (t) {
    case TTipoImportacion::Smallint:
    case TTipoImportacion::Integer:
    case TTipoImportacion::Largeint: return QStringLiteral("Entero");
    case TTipoImportacion::Float: return QStringLiteral("Número");
    case TTipoImportacion::Currency: return QStringLiteral("Moneda");
    case TTipoImportacion::Date: return QStringLiteral("Fecha");
    case TTipoImportacion::DateTime: return QStringLiteral("Fecha y hora");
    case TTipoImportacion::Boolean: return QStringLiteral("Lógico");
    case TTipoImportacion::Blob: return QStringLiteral("Binario");
    default: return QStringLiteral("Texto");
    }
}

QString TextoCelda(const QVariant& v, const TFormatosImportacion& f);

[[noreturn]] void NoConvierte(const QVariant& celda, TTipoImportacion tipo, const TFormatosImportacion& f) {
    // The three values are filled in by one call, so a "%1" inside the cell's text is not taken
    // for a place to fill.
    throw ErrorConversionImportacion(QStringLiteral("(%1 \"%2\") into type (%3)")
                                         .arg(NombreTipoCelda(celda), TextoCelda(celda, f), NombreTipo(tipo)));
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3. From 1e15
// on the text takes the exponent form.
QString TextoNumero(double d) { return QString::number(d, 'g', 15); }

QString TextoCelda(const QVariant& v, const TFormatosImportacion& f) {
    switch (v.typeId()) {
    case QMetaType::Double: return TextoNumero(v.toDouble());
    case QMetaType::QDate: return TextoFechaImportacion(v.toDate(), f);
    case QMetaType::QDateTime:
        return TextoFechaImportacion(v.toDateTime().date(), f) + u' ' + TextoHoraImportacion(v.toDateTime().time(), f);
    case QMetaType::QTime: return TextoHoraImportacion(v.toTime(), f);
    case QMetaType::Bool: return v.toBool() ? f.Verdadero : f.Falso;
    default: return v.toString();
    }
}

// Accepts just the ASCII digits, and also an empty text, so callers that need a digit must test
// for emptiness themselves.
bool SoloDigitos(QStringView t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A number written with the formats' separators, as '.'-decimal text
// ("-1234.5", "1e3"); false when it is not one. Thousands separators must
// group the integer part by threes.
bool NormalizarNumero(QString t, const TFormatosImportacion& f, QString& normal) {
    // With '.' for thousands and ',' for decimals, "(1.234,50)" loses its parentheses and turns
    // negative, splits into "1.234" and "50", loses the separator and becomes "-1234.50".
    t = t.trimmed();
    bool negativo = false;
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        negativo = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // Two turns, because sign and currency may come in either order: "$-5" loses the currency in
    // the first and the sign in the second. Once negative, a further sign is left in and fails the
    // digit test.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        if (!negativo && (t.startsWith(u'-') || t.startsWith(u'+'))) {
            negativo = t.startsWith(u'-');
            t = t.mid(1).trimmed();
        } else if (!negativo && t.endsWith(u'-')) {
            negativo = true;
            t.chop(1);
            t = t.trimmed();
        }
        if (!f.Moneda.isEmpty() && t.startsWith(f.Moneda))
            t = t.mid(f.Moneda.size()).trimmed();
        else if (!f.Moneda.isEmpty() && t.endsWith(f.Moneda))
            t = t.left(t.size() - f.Moneda.size()).trimmed();
    }
    QString exponente;
    // The exponent is split off first, so its sign and digits do not disturb the separators. It
    // may have a sign and one to three digits.
    const qsizetype e = t.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponente = t.mid(e + 1);
        t = t.left(e);
        QStringView digitos(exponente);
        if (digitos.startsWith(u'-') || digitos.startsWith(u'+'))
            digitos = digitos.sliced(1);
        if (digitos.isEmpty() || digitos.size() > 3 || !SoloDigitos(digitos))
            return false;
    }
    QString entero = t;
    QString fraccion;
    // A null separator means the format has no decimals, so a separator in the text makes it no
    // number.
    if (!f.Decimal.isNull()) {
        const qsizetype d = t.indexOf(f.Decimal);
        if (d >= 0) {
            entero = t.left(d);
            fraccion = t.mid(d + 1);
            if (!SoloDigitos(fraccion))
                return false;
        }
    }
    if (!f.Miles.isNull() && f.Miles != f.Decimal && entero.contains(f.Miles)) {
        const QStringList grupos = entero.split(f.Miles);
        for (qsizetype i = 0; i < grupos.size(); ++i) {
            const QString& g = grupos[i];
            // The first group has one to three digits and the others exactly three. So "1.23" with
            // '.' for thousands is refused and not read as 123.
            if (!SoloDigitos(g) || g.isEmpty() || (i == 0 ? g.size() > 3 : g.size() != 3))
                return false;
        }
        entero = grupos.join(QString());
    }
    if (!SoloDigitos(entero) || (entero.isEmpty() && fraccion.isEmpty()))
        return false;
    // Set only on success. A missing integer part becomes 0, so ",5" gives "0.5".
    normal = (negativo ? QStringLiteral("-") : QString()) + (entero.isEmpty() ? QStringLiteral("0") : entero);
    if (!fraccion.isEmpty())
        normal += u'.' + fraccion;
    if (!exponente.isEmpty())
        normal += u'e' + exponente;
    return true;
}

// Positions of day, month and year in the formats' order.
struct PosicionesFecha {
    int dia, mes, ano;
};

PosicionesFecha Posiciones(int orden) {
    // For "AMD" the result is day 2, month 1, year 0. An order outside the list is taken as day,
    // month, year.
    const QString letras = OrdenesFecha().value(orden, QStringLiteral("DMA"));
    return {int(letras.indexOf(u'D')), int(letras.indexOf(u'M')), int(letras.indexOf(u'A'))};
}

int AnoDe(QStringView t) {
    const int n = t.toInt();
    // Two-digit years: 00-49 this century, 50-99 the last.
    if (t.size() <= 2)
        return n < 50 ? 2000 + n : 1900 + n;
    // Years of three digits, or of more than four, give -1, which the caller takes as no date.
    return t.size() == 4 ? n : -1;
}

bool LeerHora(QStringView t, const TFormatosImportacion& f, QTime& hora) {
    t = t.trimmed();
    // 12 stands for pm, -1 for am and 0 for a 24-hour time; am needs a value of its own because
    // the hour check below applies to it too.
    int extra = 0;
    if (t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        extra = t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive) ? 12 : 0;
        t = t.chopped(2).trimmed();
        if (t.isEmpty())
            return false;
        extra = extra == 12 ? 12 : -1;  // -1: am
    }
    QList<QStringView> partes;
    // Without a separator the parts are pairs of digits, so just "hhmm" and "hhmmss" can be told
    // apart.
    if (f.SeparadorHora.isNull()) {
        if (!SoloDigitos(t) || (t.size() != 4 && t.size() != 6))
            return false;
        for (qsizetype i = 0; i < t.size(); i += 2)
            partes << t.sliced(i, 2);
    } else {
        partes = t.split(f.SeparadorHora);
    }
    if (partes.size() < 2 || partes.size() > 3)
        return false;
    int valores[3] = {0, 0, 0};
    int ms = 0;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        QStringView p = partes[i];
        // A fraction is accepted on the seconds only; "30.5" gives 30 seconds and 500
        // milliseconds.
        if (i == 2 && p.contains(u'.')) {
            const QStringView milis = p.sliced(p.indexOf(u'.') + 1);
            if (milis.isEmpty() || milis.size() > 3 || !SoloDigitos(milis))
                return false;
            ms = milis.toString().leftJustified(3, u'0').toInt();
            p = p.first(p.indexOf(u'.'));
        }
        if (p.isEmpty() || p.size() > 2 || !SoloDigitos(p))
            return false;
        valores[i] = p.toInt();
    }
    if (extra != 0) {
        if (valores[0] < 1 || valores[0] > 12)
            return false;
        // The remainder turns 12 into 0 before the half day is added: 12 am is 0, 12 pm is 12 and
        // 1 pm is 13.
        valores[0] = valores[0] % 12 + (extra == 12 ? 12 : 0);
    }
    hora = QTime(valores[0], valores[1], valores[2], ms);
    return hora.isValid();
}

bool LeerFecha(QStringView t, const TFormatosImportacion& f, QDate& fecha) {
    const PosicionesFecha pos = Posiciones(f.OrdenFecha);
    QStringView partes[3];
    if (f.SeparadorFecha.isNull()) {
        // Without a separator only the fixed widths tell the parts apart.
        const int anchoAno = f.CuatroDigitosAno ? 4 : 2;
        // Two digits each for day and month plus the year's width: "01022024" with the order DMA
        // and four-digit years splits into 01, 02 and 2024.
        if (!SoloDigitos(t) || t.size() != 4 + anchoAno)
            return false;
        int inicio = 0;
        for (int i = 0; i < 3; ++i) {
            const int ancho = i == pos.ano ? anchoAno : 2;
            partes[i] = t.sliced(inicio, ancho);
            inicio += ancho;
        }
    } else {
        const QList<QStringView> trozos = t.split(f.SeparadorFecha);
        if (trozos.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i) {
            // Leading zeros are not required here, but parts longer than their place are refused,
            // so a text in another order tends to fail instead of being misread.
            if (trozos[i].isEmpty() || trozos[i].size() > (i == pos.ano ? 4 : 2) || !SoloDigitos(trozos[i]))
                return false;
            partes[i] = trozos[i];
        }
    }
    const int ano = AnoDe(partes[pos.ano]);
    if (ano < 0)
        return false;
    fecha = QDate(ano, partes[pos.mes].toInt(), partes[pos.dia].toInt());
    // The calendar has the last word: 31 February passes the steps above and fails here.
    return fecha.isValid();
}

// A date, with its time when the text carries one after a blank.
bool LeerFechaHora(const QString& t, const TFormatosImportacion& f, QDate& fecha, QTime& hora) {
    // Without a blank the whole text must be a date, and the time is midnight.
    const qsizetype blanco = t.indexOf(u' ');
    hora = QTime(0, 0);
    if (blanco < 0)
        return LeerFecha(t, f, fecha);
    return LeerFecha(QStringView(t).first(blanco), f, fecha) && LeerHora(QStringView(t).sliced(blanco + 1), f, hora);
}

double SerialDe(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

}  // namespace

// ---- Public ------------------------------------------------------------------------

QStringList OrdenesFecha() {
    // TFormatosImportacion::OrdenFecha is a position in this list, so changing the order of the
    // entries changes what an existing value means. The letters are M for month, D for day and A
    // for year.
    return {QStringLiteral("MDA"), QStringLiteral("DMA"), QStringLiteral("AMD"),
            QStringLiteral("ADM"), QStringLiteral("DAM"), QStringLiteral("MAD")};
}

TOrigenImportacion OrigenPorExtension(const QString& ruta) {
    // Only the last extension counts, in any case of letters. One that is not listed, or none,
    // leads to the ';' text reader.
    const QString ext = QFileInfo(ruta).suffix().toLower();
    if (ext == u"csv")
        return TOrigenImportacion::Csv;
    if (ext == u"htm" || ext == u"html")
        return TOrigenImportacion::Html;
    if (ext == u"xml")
        return TOrigenImportacion::Xml;
    if (ext == u"dbf")
        return TOrigenImportacion::DBase;
    if (ext == u"xls")
        return TOrigenImportacion::Xls;
    if (ext == u"xlsx")
        return TOrigenImportacion::Xlsx;
    if (ext == u"ods")
        return TOrigenImportacion::Ods;
    return TOrigenImportacion::Texto;
}

ErrorLecturaImportacion::ErrorLecturaImportacion(const QString& ruta, const QString& motivo)
    : plataforma::Error(QStringLiteral("No se pudo leer el archivo %1: %2").arg(ruta, motivo)) {}

// The shown message replaces the English link words, while resto_ keeps the original: (Texto
// "abc") into type (Entero) is shown ending in (Texto "abc") a un tipo (Entero). The replacement
// works on a copy.
ErrorConversionImportacion::ErrorConversionImportacion(const QString& resto)
    : plataforma::Error(QStringLiteral("No se pudo convertir el tipo de dato ingresado ") +
                        QString(resto).replace(QStringLiteral(" into type "), QStringLiteral(" a un tipo "))),
      resto_(resto) {}

QString DecodificarTextoImportacion(const QByteArray& bytes) { return Decodificar(bytes); }

TContenidoImportacion LeerArchivoImportacion(const QString& ruta, TOrigenImportacion origen) {
    // The static makes libxml's global setup run once, even if two threads arrive here together.
    static const bool iniciado = [] {
        xmlInitParser();
        return true;
    }();
    (void)iniciado;
    const QByteArray bytes = LeerBytes(ruta);
    // The size serves as the upper bound of the rows' end positions and as the base for the
    // estimated ones.
    Lector l(ruta, bytes.size());
    switch (origen) {
    case TOrigenImportacion::Texto: LeerTexto(l, bytes); break;
    case TOrigenImportacion::Csv: LeerCsv(l, bytes); break;
    case TOrigenImportacion::Html: LeerHtml(l, bytes); break;
    case TOrigenImportacion::Xml: LeerXml(l, bytes); break;
    // The one reader that also takes the path, as its library opens the file itself.
    case TOrigenImportacion::DBase: LeerDBase(l, ruta, bytes); break;
    case TOrigenImportacion::Xls: LeerXls(l, bytes); break;
    case TOrigenImportacion::Xlsx: LeerXlsx(l, bytes); break;
    case TOrigenImportacion::Ods: LeerOds(l, bytes); break;
    }
    return l.Contenido();
}

QString TextoFechaImportacion(const QDate& fecha, const TFormatosImportacion& f) {
    const PosicionesFecha pos = Posiciones(f.OrdenFecha);
    // Each part is put at its place in the order and the three are then joined: 5 March 2024 as
    // DMA with '/' gives 05/03/2024, or 5/3/2024 without zeros. A two-digit year is padded in both
    // cases, so 2005 gives 05.
    QString partes[3];
    const int ancho = f.CerosFecha ? 2 : 1;
    partes[pos.dia] = QStringLiteral("%1").arg(fecha.day(), ancho, 10, QChar(u'0'));
    partes[pos.mes] = QStringLiteral("%1").arg(fecha.month(), ancho, 10, QChar(u'0'));
    partes[pos.ano] = f.CuatroDigitosAno ? QStringLiteral("%1").arg(fecha.year(), 4, 10, QChar(u'0'))
                                         : QStringLiteral("%1").arg(fecha.year() % 100, 2, 10, QChar(u'0'));
    const QString sep = f.SeparadorFecha.isNull() ? QString() : QString(f.SeparadorFecha);
    return partes[0] + sep + partes[1] + sep + partes[2];
}

QString TextoHoraImportacion(const QTime& hora, const TFormatosImportacion& f) {
    const QString sep = f.SeparadorHora.isNull() ? QString() : QString(f.SeparadorHora);
    // Hours, minutes and seconds have two digits each, on a 24-hour clock; milliseconds are left
    // out.
    return QStringLiteral("%1%2%3%4%5")
        .arg(hora.hour(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(hora.minute(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(hora.second(), 2, 10, QChar(u'0'));
}

// Gives the cell as the type asked for, an invalid value for a blank cell whatever the type, or
// raises through NoConvierte. Blanks are settled first, so the branches below work on a cell with
// content.
QVariant ConvertirCeldaImportacion(const QVariant& celda, TTipoImportacion tipo, const TFormatosImportacion& f) {
    if (!celda.isValid() || celda.isNull())
        return {};
    const bool esTexto = celda.typeId() == QMetaType::QString;
    const QString texto = esTexto ? celda.toString().trimmed() : QString();
    if (esTexto && texto.isEmpty())
        return {};
    switch (tipo) {
    case TTipoImportacion::String:
    case TTipoImportacion::FixedChar:
    case TTipoImportacion::Memo: return esTexto ? texto : TextoCelda(celda, f);
    case TTipoImportacion::Blob: return TextoCelda(celda, f).toUtf8();
    case TTipoImportacion::Smallint:
    case TTipoImportacion::Integer:
    case TTipoImportacion::Largeint:
    case TTipoImportacion::Float:
    case TTipoImportacion::Currency: {
        // Two forms are kept side by side: the double for range and wholeness tests, and the
        // decimal text for results that must not go through binary rounding.
        double d = 0;
        QString normal;
        if (celda.typeId() == QMetaType::Double) {
            d = celda.toDouble();
            // A number cell is fixed at four decimals, so 0.1 as currency becomes "0.1000".
            normal = QString::number(d, 'f', 4);
        } else if (celda.typeId() == QMetaType::Bool) {
            d = celda.toBool() ? 1 : 0;
            normal = TextoNumero(d);
        } else if (esTexto && NormalizarNumero(texto, f, normal)) {
            bool ok = false;
            d = normal.toDouble(&ok);
            if (!ok)
                NoConvierte(celda, tipo, f);
        } else {
            NoConvierte(celda, tipo, f);
        }
        if (!std::isfinite(d))
            NoConvierte(celda, tipo, f);
        if (tipo == TTipoImportacion::Float)
            return d;
        // Currency is returned as decimal text, not as a double, so typed digits arrive unchanged.
        if (tipo == TTipoImportacion::Currency)
            return normal;
        // Whole numbers only; the field checks its own width.
        if (d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            NoConvierte(celda, tipo, f);
        bool ok = false;
        // The text is tried first because a double loses digits past 2^53: "9007199254740993"
        // stays exact. Forms it cannot parse, such as "1e3" or "5.0000", use the double.
        const qlonglong n = normal.toLongLong(&ok);
        return ok ? n : qlonglong(d);
    }
    case TTipoImportacion::Date:
    case TTipoImportacion::DateTime: {
        const bool conHora = tipo == TTipoImportacion::DateTime;
        QDate fecha;
        QTime hora(0, 0);
        switch (celda.typeId()) {
        case QMetaType::QDate: fecha = celda.toDate(); break;
        case QMetaType::QDateTime:
            fecha = celda.toDateTime().date();
            hora = celda.toDateTime().time();
            break;
        // A time alone gets the day that counts as zero, 30/12/1899; for a plain date there is
        // nothing to take from it.
        case QMetaType::QTime:
            if (!conHora)
                NoConvierte(celda, tipo, f);
            fecha = QDate(1899, 12, 30);
            hora = celda.toTime();
            break;
        case QMetaType::Double: {
            const QVariant v = DeSerial(celda.toDouble(), true, true);
            // DeSerial returns the bare number when it lies outside the date range, which shows
            // here as another type.
            if (v.typeId() != QMetaType::QDateTime)
                NoConvierte(celda, tipo, f);
            fecha = v.toDateTime().date();
            hora = v.toDateTime().time();
            break;
        }
        default:
            if (!esTexto || !LeerFechaHora(texto, f, fecha, hora))
                NoConvierte(celda, tipo, f);
        }
        // Applies to all the sources above: a date more than 693593 days before 30/12/1899 is
        // refused.
        if (!fecha.isValid() || SerialDe(fecha) < -693593)
            NoConvierte(celda, tipo, f);
        // For a plain date any time of day in the cell is dropped.
        return conHora ? QVariant(QDateTime(fecha, hora)) : QVariant(fecha);
    }
    case TTipoImportacion::Boolean:
        if (celda.typeId() == QMetaType::Bool)
            return celda.toBool();
        // Of the numbers only 0 and 1 have a meaning here; a 2 is refused and not taken as true.
        if (celda.typeId() == QMetaType::Double && (celda.toDouble() == 0 || celda.toDouble() == 1))
            return celda.toDouble() == 1;
        if (esTexto && texto.compare(f.Verdadero, Qt::CaseInsensitive) == 0)
            return true;
        if (esTexto && texto.compare(f.Falso, Qt::CaseInsensitive) == 0)
            return false;
        NoConvierte(celda, tipo, f);
    }
    // Reached by a type without a case above. As NoConvierte does not return, the function needs
    // no final value.
    NoConvierte(celda, tipo, f);
}
