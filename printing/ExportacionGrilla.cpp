/*
 * Writes the rows of an item model to a file in one of seven formats. LeerTabla first copies the
 * model into a Tabla, walking its tree so that a group row comes just before the rows it holds; a
 * writer for the chosen format then works from that copy and no longer touches the model. The text
 * formats build their bytes in memory and go through EscribirArchivo, while the spreadsheet and
 * dBase writers fill a temporary beside the target and rename it at the end. Failures are raised
 * as ErrorExportacion, and the target is replaced only by a finished file.
 */
#include "printing/ExportacionGrilla.h"

#include "platform/Moneda.h"

#include <shapefil.h>
#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What a spreadsheet holds at most.
constexpr int kFilasHoja = 1048576;
constexpr int kColumnasHoja = 16384;
// Characters of one cell; TextoHoja cuts longer texts to this.
constexpr int kTextoHoja = 32767;
// Outline levels of a row; rows nested deeper share the last level.
constexpr int kNivelesHoja = 7;
// A limit on how wide EscribirHoja makes a column, in characters; the file format itself allows
// wider ones.
constexpr double kAnchoMaximoHoja = 60;

// What a dBase table holds at most.
constexpr int kCampoDBase = 10;   // characters of a field name
constexpr int kTextoDBase = 254;  // characters of a text field
constexpr int kNumeroDBase = 20;  // width of a number field
// The most decimals DecimalesDe looks for, and so the most a number field gets.
constexpr int kDecimalesDBase = 6;

// One cell in the forms the writers need. The text formats use salida, the spreadsheet writes
// numero with a format taken from texto, and dBase picks its field type from valor. Texto fills
// this by position for its title line, so the order of the fields matters.
struct Celda {
    QString texto;   // as the grid shows it
    QString salida;  // as the text formats write it
    std::optional<double> numero;
    QVariant valor;  // the stored value (rolValor)
    bool derecha = false;
};

// A group row keeps its cells too, but the writers print titulo instead and leave the cells out of
// column widths and field types.
struct Fila {
    int nivel = 0;       // groups it lies in
    bool grupo = false;  // a group row: its caption stands for its cells
    QString titulo;      // a group row's caption
    std::vector<Celda> celdas;
};

// The rows in tree order, top to bottom. Each row has one cell per title, in the order of titulos,
// so a column index serves for titulos, nombres and celdas alike.
struct Tabla {
    QStringList titulos;
    QStringList nombres;
    std::vector<Fila> filas;
};

// The number a value holds: whole and floating numbers and Moneda; none for
// texts, dates and flags.
std::optional<double> Numero(const QVariant& valor) {
    static constexpr int kTiposNumero[] = {
        QMetaType::Int,    QMetaType::UInt, QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Short,
        QMetaType::UShort, QMetaType::Long, QMetaType::ULong,    QMetaType::Double,    QMetaType::Float};
    if (valor.userType() == qMetaTypeId<Moneda>())
        return valor.value<Moneda>().ADouble();
    if (std::find(std::begin(kTiposNumero), std::end(kTiposNumero), valor.typeId()) != std::end(kTiposNumero))
        return valor.toDouble();
    return std::nullopt;
}

// Appends the rows under padre to tabla, each followed at once by its own children one level
// deeper. The writers rely on this order: nivel alone tells them which group a row belongs to.
void LeerFilas(const OrigenExportacion& o, const QList<int>& columnas, const QModelIndex& padre, int nivel,
               Tabla& tabla) {
    const QAbstractItemModel& m = *o.modelo;
    const int filas = m.rowCount(padre);
    for (int r = 0; r < filas; ++r) {
        Fila fila;
        fila.nivel = nivel;
        fila.celdas.reserve(size_t(columnas.size()));
        for (int c : columnas) {
            const QModelIndex i = m.index(r, c, padre);
            Celda celda;
            celda.texto = m.data(i, Qt::DisplayRole).toString();
            // The caller's textoCelda, when given, decides what the text formats write; otherwise
            // they get the displayed text.
            celda.salida = o.textoCelda ? o.textoCelda(i) : celda.texto;
            celda.valor = m.data(i, o.rolValor);
            celda.numero = Numero(celda.valor);
            const QVariant alineacion = m.data(i, Qt::TextAlignmentRole);
            // An alignment the model gives wins; without one, numbers go to the right and the rest
            // to the left.
            celda.derecha =
                alineacion.isValid() ? (alineacion.toInt() & Qt::AlignRight) != 0 : celda.numero.has_value();
            fila.celdas.push_back(celda);
        }
        // Children hang from column 0 in Qt's tree models, so that column is asked even when it is
        // not among the exported ones.
        const QModelIndex primera = m.index(r, 0, padre);
        fila.grupo = m.hasChildren(primera);
        if (fila.grupo) {
            QStringList partes;
            // The caption joins the cells that are not empty: "Norte", "" and "120" give "Norte
            // 120".
            for (const Celda& c : fila.celdas)
                if (!c.salida.isEmpty())
                    partes << c.salida;
            fila.titulo = partes.join(u' ');
        }
        // The group goes in before its children. From here fila has been moved from, so the flag
        // is read back from the stored row.
        tabla.filas.push_back(std::move(fila));
        if (tabla.filas.back().grupo)
            LeerFilas(o, columnas, primera, nivel + 1, tabla);
    }
}

Tabla LeerTabla(const OrigenExportacion& o) {
    if (!o.modelo)
        throw ErrorExportacion(QStringLiteral("No hay datos que exportar."));
    QList<int> columnas = o.columnas;
    // No columns chosen means every column the model has under the root, in model order.
    if (columnas.isEmpty())
        for (int c = 0; c < o.modelo->columnCount(o.raiz); ++c)
            columnas << c;
    Tabla tabla;
    for (int c : columnas)
        tabla.titulos << o.modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The field names are used only when there is one per exported column; otherwise the titles
    // stand in for them. Only the dBase writer reads them.
    tabla.nombres = o.nombres.size() == tabla.titulos.size() ? o.nombres : tabla.titulos;
    LeerFilas(o, columnas, o.raiz, 0, tabla);
    return tabla;
}

QString NoEscrito(const QString& ruta, const QString& motivo) {
    // Both values go into one arg call: with two chained calls, a "%2" inside the path would be
    // taken for the place of the reason.
    return QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo);
}

// ---- text: one line per row, every column as wide as its widest text -----

QByteArray Texto(const Tabla& t) {
    // Widths start from the titles and grow with the data rows. Captions do not count, since they
    // run across the columns.
    std::vector<qsizetype> anchos(size_t(t.titulos.size()), 0);
    for (qsizetype c = 0; c < t.titulos.size(); ++c)
        anchos[size_t(c)] = t.titulos[c].size();
    for (const Fila& f : t.filas)
        if (!f.grupo)
            for (size_t c = 0; c < f.celdas.size(); ++c)
                anchos[c] = std::max(anchos[c], f.celdas[c].salida.size());
    const auto linea = [&](const std::vector<Celda>& celdas) {
        QString texto;
        for (size_t c = 0; c < celdas.size(); ++c) {
            if (c > 0)
                texto += u' ';
            const QString& valor = celdas[c].salida;
            // Both calls pad up to the width and never cut, as the width is already the longest
            // text of the column.
            texto += celdas[c].derecha ? valor.rightJustified(anchos[c]) : valor.leftJustified(anchos[c]);
        }
        // The padding of the last columns is dropped, so lines do not end in blanks.
        while (texto.endsWith(u' '))
            texto.chop(1);
        return texto;
    };
    // A title stands over its column as the column's values do.
    std::vector<Celda> titulos;
    for (const QString& titulo : t.titulos)
        titulos.push_back({titulo, titulo, std::nullopt, {}, false});
    // One right-aligned value is enough to move the title of its column to the right.
    for (const Fila& f : t.filas)
        for (size_t c = 0; c < f.celdas.size() && !f.grupo; ++c)
            titulos[c].derecha = titulos[c].derecha || f.celdas[c].derecha;
    QString salida = linea(titulos) + QLatin1String("\r\n");
    // A caption is indented two spaces per level, so a group inside one other group starts at the
    // third character. Data rows are not indented, which keeps the columns in line.
    for (const Fila& f : t.filas)
        salida += (f.grupo ? QString(2 * f.nivel, u' ') + f.titulo : linea(f.celdas)) + QLatin1String("\r\n");
    return salida.toLatin1();
}

// ---- HTML ------------------------------------------------------------------

QByteArray Html(const Tabla& t, const QString& nombre) {
    QString s = QStringLiteral(
                    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                    "<style>\ntable { border-collapse: collapse; }\nth, td { border: 1px solid #a0a0a0; "
                    "padding: 2px 6px; }\nth { background: #e8e8e8; }\ntr.grupo td { font-weight: bold; "
                    "background: #f4f4f4; }\ntd.numero { text-align: right; }\n</style>\n</head>\n<body>\n"
                    "<table>\n<thead>\n<tr>")
                    .arg(nombre.toHtmlEscaped());
    for (const QString& titulo : t.titulos)
        s += QStringLiteral("<th>%1</th>").arg(titulo.toHtmlEscaped());
    s += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const Fila& f : t.filas) {
        if (f.grupo) {
            // A caption spans the whole table; the minimum of 1 keeps the attribute valid for a
            // table without columns.
            s += QStringLiteral("<tr class=\"grupo\"><td colspan=\"%1\"").arg(std::max<qsizetype>(1, t.titulos.size()));
            // Nested captions move in 1.5em per level: level 2 gives 3em.
            if (f.nivel > 0)
                s += QStringLiteral(" style=\"padding-left: %1em\"").arg(1.5 * f.nivel);
            s += QStringLiteral(">%1</td></tr>\n").arg(f.titulo.toHtmlEscaped());
            continue;
        }
        s += QStringLiteral("<tr>");
        for (const Celda& c : f.celdas)
            s += (c.derecha ? QStringLiteral("<td class=\"numero\">") : QStringLiteral("<td>")) +
                 c.salida.toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return s.toUtf8();
}

// ---- XML: a group holds its rows --------------------------------------------

QByteArray Xml(const Tabla& t) {
    // Column titles are written as text and attributes, not as element names, so a title with
    // blanks or signs still gives well-formed XML.
    QByteArray datos;
    QXmlStreamWriter x(&datos);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("Datos"));
    x.writeStartElement(QStringLiteral("Columnas"));
    for (const QString& titulo : t.titulos)
        x.writeTextElement(QStringLiteral("Columna"), titulo);
    x.writeEndElement();
    // How many Grupo elements are open at this point.
    int abiertos = 0;
    for (const Fila& f : t.filas) {
        // A row of level n lies in n groups, so deeper ones are closed first. With two groups
        // open, a row of level 0 closes both and a row of level 1 closes only the inner one.
        for (; abiertos > f.nivel; --abiertos)
            x.writeEndElement();
        if (f.grupo) {
            x.writeStartElement(QStringLiteral("Grupo"));
            x.writeAttribute(QStringLiteral("Texto"), f.titulo);
            ++abiertos;
            continue;
        }
        x.writeStartElement(QStringLiteral("Fila"));
        for (size_t c = 0; c < f.celdas.size(); ++c) {
            x.writeStartElement(QStringLiteral("Celda"));
            x.writeAttribute(QStringLiteral("Columna"), t.titulos[qsizetype(c)]);
            x.writeCharacters(f.celdas[c].salida);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    for (; abiertos > 0; --abiertos)
        x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return datos;
}

// ---- ';' text and CSV: the data rows, one record each ------------------------

QByteArray Delimitado(const Tabla& t, QChar separador, QString (*campo)(const QString&)) {
    // Neither titles nor group captions are written, so the nesting is lost here. The campo
    // function prepares each value before the separator is put between them.
    QByteArray salida;
    for (const Fila& f : t.filas) {
        if (f.grupo)
            continue;
        QStringList campos;
        for (const Celda& c : f.celdas)
            campos << campo(c.salida);
        salida += campos.join(separador).toLatin1() + "\r\n";
    }
    return salida;
}

QString TalCual(const QString& texto) { return texto; }

void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QSaveFile archivo(ruta);
    // QSaveFile writes to a temporary and replaces the target in commit. The conditions run in
    // order, so after a failed open or a short write commit is not reached and the old file stays.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size() || !archivo.commit())
        throw ErrorExportacion(NoEscrito(ruta, archivo.errorString()));
}

// A file written beside its target takes the target's place whole.
void PonerEnSuLugar(const QString& temporal, const QString& ruta) {
    // Qt creates temporaries for their owner alone; the rights are widened before the rename so
    // that the file never appears under its final name with the narrow ones.
    QFile::setPermissions(
        temporal, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) != 0)
        throw ErrorExportacion(NoEscrito(ruta, QString::fromLocal8Bit(std::strerror(errno))));
}

// ---- spreadsheet -------------------------------------------------------------

// The number format that shows a number as the grid shows it: thousands
// separators when its text has them, as many decimals as its text.
QByteArray FormatoNumero(const QString& texto) {
    // "$1,234.50" has two digits after the last point and a comma, which gives "#,##0" plus ".00",
    // and the leading sign makes it "$#,##0.00". "15" gives "0".
    const qsizetype punto = texto.lastIndexOf(u'.');
    int decimales = 0;
    if (punto >= 0)
        while (punto + 1 + decimales < texto.size() && texto[punto + 1 + decimales].isDigit())
            ++decimales;
    QByteArray formato = texto.contains(u',') ? "#,##0" : "0";
    if (decimales > 0)
        formato += '.' + QByteArray(decimales, '0');
    if (texto.trimmed().startsWith(u'$'))
        formato = "$" + formato;
    return formato;
}

// Owns a libxlsxwriter workbook with its one sheet, "Datos". The sheet and the formats belong to
// the workbook and are freed with it, so no pointer obtained here may be used after Cerrar.
// Copying is off because two owners would close the same workbook twice.
class Libro {
public:
    explicit Libro(const QByteArray& archivo) {
        lxw_workbook_options opciones{};
        // In this mode the library keeps only the current row in memory and writes out earlier
        // ones, so the rows must be filled from the top down.
        opciones.constant_memory = LXW_TRUE;
        libro_ = workbook_new_opt(archivo.constData(), &opciones);
        if (libro_)
            hoja_ = workbook_add_worksheet(libro_, "Datos");
    }
    // Runs workbook_close only when Cerrar was not reached, for example on a throw; its result is
    // then dropped.
    ~Libro() {
        if (libro_)
            workbook_close(libro_);
    }
    Libro(const Libro&) = delete;
    Libro& operator=(const Libro&) = delete;

    bool Valido() const { return hoja_ != nullptr; }
    lxw_worksheet* Hoja() const { return hoja_; }

    lxw_format* Negrita() {
        if (!negrita_) {
            negrita_ = workbook_add_format(libro_);
            format_set_bold(negrita_);
        }
        return negrita_;
    }
    lxw_format* Numero(const QString& texto) {
        const QByteArray clave = FormatoNumero(texto);
        // A new key gets a null pointer, which marks the format as still to be made. Cells with
        // the same format string share one format instead of adding one each to the workbook.
        lxw_format*& formato = numeros_[clave];
        if (!formato) {
            formato = workbook_add_format(libro_);
            format_set_num_format(formato, clave.constData());
        }
        return formato;
    }
    // Writes the file; empty on success, otherwise why it failed.
    QString Cerrar() {
        const lxw_error error = workbook_close(libro_);
        // workbook_close frees the workbook even when it fails, so the pointer is cleared to keep
        // the destructor from closing it again.
        libro_ = nullptr;
        return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
    }

private:
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    lxw_format* negrita_ = nullptr;
    QHash<QByteArray, lxw_format*> numeros_;
};

// The library refuses a string over the limit and would leave the cell empty, so the text is cut
// first.
QByteArray TextoHoja(const QString& texto) { return texto.left(kTextoHoja).toUtf8(); }

void EscribirHoja(const Tabla& t, const QString& ruta) {
    if (t.titulos.size() > kColumnasHoja)
        throw ErrorExportacion(
            NoEscrito(ruta, QStringLiteral("una hoja electrónica admite %1 columnas como máximo").arg(kColumnasHoja)));
    // The title line takes one row, so 1048575 rows of data and groups still fit.
    if (t.filas.size() + 1 > size_t(kFilasHoja))
        throw ErrorExportacion(
            NoEscrito(ruta, QStringLiteral("una hoja electrónica admite %1 filas como máximo").arg(kFilasHoja)));
    // Written beside the file and put in its place when complete.
    const QFileInfo destino(ruta);
    // It lies in the target's own folder because a rename cannot cross file systems. If anything
    // throws, its destructor deletes the unfinished file.
    QTemporaryFile temporal(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!temporal.open())
        throw ErrorExportacion(NoEscrito(ruta, temporal.errorString()));
    // The name is asked for after opening, when the X's have been replaced by the real characters.
    // Closing leaves the file in place for the library to write to by name.
    const QString nombreTemporal = temporal.fileName();
    temporal.close();

    QString error;
    {
        Libro libro(QFile::encodeName(nombreTemporal));
        if (!libro.Valido())
            throw ErrorExportacion(NoEscrito(ruta, QStringLiteral("no se pudo crear la hoja electrónica")));
        lxw_worksheet* hoja = libro.Hoja();
        std::vector<qsizetype> anchos(size_t(t.titulos.size()), 0);
        for (qsizetype c = 0; c < t.titulos.size(); ++c)
            anchos[size_t(c)] = t.titulos[c].size();
        for (const Fila& f : t.filas)
            for (size_t c = 0; c < f.celdas.size() && !f.grupo; ++c)
                anchos[c] = std::max(anchos[c], f.celdas[c].salida.size());
        // Two characters of margin over the longest text, up to the limit: 12 characters give a
        // width of 14, while 70 give 60.
        for (size_t c = 0; c < anchos.size(); ++c)
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), std::min(kAnchoMaximoHoja, anchos[c] + 2.0),
                                 nullptr);
        for (qsizetype c = 0; c < t.titulos.size(); ++c)
            worksheet_write_string(hoja, 0, lxw_col_t(c), TextoHoja(t.titulos[c]).constData(), libro.Negrita());
        // Row 0 holds the titles. From here r only grows, as the workbook's memory mode requires.
        lxw_row_t r = 1;
        for (const Fila& f : t.filas) {
            lxw_row_col_options opciones{};
            // The level builds the sheet's outline, so the rows of a group can be folded under its
            // caption.
            opciones.level = uint8_t(std::min(f.nivel, kNivelesHoja));
            worksheet_set_row_opt(hoja, r, LXW_DEF_ROW_HEIGHT, f.grupo ? libro.Negrita() : nullptr, &opciones);
            if (f.grupo) {
                worksheet_write_string(hoja, r, 0, TextoHoja(f.titulo).constData(), libro.Negrita());
            } else {
                for (size_t c = 0; c < f.celdas.size(); ++c) {
                    const Celda& celda = f.celdas[c];
                    // A number is stored as a number, so it can be calculated with, and its format
                    // comes from the grid's text, not from salida. Empty texts leave the cell
                    // unwritten.
                    if (celda.numero)
                        worksheet_write_number(hoja, r, lxw_col_t(c), *celda.numero, libro.Numero(celda.texto));
                    else if (!celda.salida.isEmpty())
                        worksheet_write_string(hoja, r, lxw_col_t(c), TextoHoja(celda.salida).constData(), nullptr);
                }
            }
            ++r;
        }
        // The library assembles the file on closing, so this has to come before the rename, and
        // its error is checked before the target is touched.
        error = libro.Cerrar();
    }
    if (!error.isEmpty())
        throw ErrorExportacion(NoEscrito(ruta, error));
    PonerEnSuLugar(nombreTemporal, ruta);
}

// ---- dBase -------------------------------------------------------------------

struct CampoDBase {
    QByteArray nombre;
    DBFFieldType tipo = FTString;
    int ancho = 1;
    int decimales = 0;
};

// The decimals a number needs (up to six).
int DecimalesDe(double v) {
    // Tries 0, 1, 2... decimals until scaling leaves a whole number: 12.5 fails with 0 and passes
    // with 1, as 125 is whole. The tolerance absorbs the rounding error of binary fractions.
    for (int d = 0; d < kDecimalesDBase; ++d) {
        const double escala = std::pow(10.0, d);
        if (std::abs(std::round(v * escala) - v * escala) < 1e-6)
            return d;
    }
    return kDecimalesDBase;
}

bool EsFecha(const QVariant& v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; }

// Expects a value EsFecha accepts; the time of a QDateTime is dropped.
QDate FechaDe(const QVariant& v) { return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date(); }

// A field name dBase takes: letters, digits and '_' (others become '_'), ten
// characters at most, unique in the table.
QByteArray NombreDBase(const QString& origen, const std::vector<CampoDBase>& anteriores) {
    QByteArray base;
    // Decomposing splits an accented letter into the letter and its mark, and the mark is skipped
    // below, so "Descripción" becomes "DESCRIPCION" and not "DESCRIPCI_N". It is then cut to
    // "DESCRIPCIO".
    for (const QChar c : origen.normalized(QString::NormalizationForm_D).toUpper()) {
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_'))
            base += char(c.unicode());
        else if (c.category() != QChar::Mark_NonSpacing)
            base += '_';
    }
    if (base.isEmpty())
        base = "CAMPO";
    base = base.left(kCampoDBase);
    const auto usado = [&](const QByteArray& n) {
        return std::any_of(anteriores.begin(), anteriores.end(), [&](const CampoDBase& c) { return c.nombre == n; });
    };
    QByteArray nombre = base;
    // The number replaces the end of the name so that it stays within ten characters: a second
    // "DESCRIPCIO" becomes "DESCRIPCI1", and the tenth repetition "DESCRIPC10".
    for (int n = 1; usado(nombre); ++n) {
        const QByteArray sufijo = QByteArray::number(n);
        nombre = base.left(kCampoDBase - sufijo.size()) + sufijo;
    }
    return nombre;
}

// Each column typed by what its stored values hold: flags, dates, numbers,
// or text as wide as its widest value.
std::vector<CampoDBase> CamposDBase(const Tabla& t) {
    std::vector<CampoDBase> campos;
    for (qsizetype c = 0; c < t.titulos.size(); ++c) {
        // The three flags start true and each value can only rule types out. Null values are
        // passed over, and alguno keeps a column without a single value from being taken for
        // flags; it becomes text.
        bool flags = true, fechas = true, numeros = true, alguno = false;
        int ancho = 1, enteros = 1, decimales = 0;
        for (const Fila& f : t.filas) {
            if (f.grupo)
                continue;
            const Celda& celda = f.celdas[size_t(c)];
            ancho = std::max(ancho, int(std::min<qsizetype>(kTextoDBase, celda.salida.size())));
            if (!celda.valor.isValid() || celda.valor.isNull())
                continue;
            alguno = true;
            flags = flags && celda.valor.typeId() == QMetaType::Bool;
            fechas = fechas && EsFecha(celda.valor);
            numeros = numeros && celda.numero.has_value();
            if (celda.numero) {
                decimales = std::max(decimales, DecimalesDe(*celda.numero));
                // The whole part is measured with its sign, so -12 counts as three characters.
                enteros = std::max(enteros, int(QByteArray::number(std::trunc(*celda.numero), 'f', 0).size()));
            }
        }
        CampoDBase campo;
        campo.nombre = NombreDBase(t.nombres[c], campos);
        if (alguno && flags) {
            campo.tipo = FTLogical;
        } else if (alguno && fechas) {
            campo.tipo = FTDate;
            campo.ancho = 8;
        } else if (alguno && numeros) {
            campo.tipo = FTDouble;
            campo.decimales = decimales;
            // Whole part, point and decimals: 1234.5 and 7.25 in one column need 4 + 1 + 2 = 7,
            // enough for "1234.50".
            campo.ancho = std::min(kNumeroDBase, std::max(enteros + (decimales > 0 ? decimales + 1 : 0), 1));
        } else {
            campo.ancho = ancho;
        }
        campos.push_back(campo);
    }
    return campos;
}

// Takes the place of shapelib's error hook, which prints to the error output; failures are noticed
// by the return values instead.
void SinMensajes(const char*) {}

void EscribirDBase(const Tabla& t, const QString& ruta) {
    const QFileInfo destino(ruta);
    // The directory is deleted with its contents when the function ends, also on a throw. On
    // success the table has been moved out by then.
    QTemporaryDir temporal(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!temporal.isValid())
        throw ErrorExportacion(NoEscrito(ruta, temporal.errorString()));
    const QString nombreTemporal = temporal.filePath(QStringLiteral("tabla.dbf"));
    const std::vector<CampoDBase> campos = CamposDBase(t);
    SAHooks ganchos;
    SASetupDefaultHooks(&ganchos);
    ganchos.Error = SinMensajes;
    bool escrito = true;
    {
        // The table is closed when this block ends, which writes what shapelib still holds in
        // memory; the rename has to wait until then.
        std::unique_ptr<DBFInfo, decltype(&DBFClose)> dbf(
            DBFCreateLL(QFile::encodeName(nombreTemporal).constData(), "LDID/87", &ganchos), DBFClose);
        if (!dbf)
            throw ErrorExportacion(NoEscrito(ruta, QStringLiteral("no se pudo crear la tabla dBase")));
        // Fields are added in column order, so field number c below is column c of the table.
        for (const CampoDBase& c : campos)
            if (DBFAddField(dbf.get(), c.nombre.constData(), c.tipo, c.ancho, c.decimales) < 0)
                throw ErrorExportacion(NoEscrito(
                    ruta, QStringLiteral("la tabla dBase no admite el campo %1").arg(QLatin1String(c.nombre))));
        // Counts data rows only, so skipped group rows leave no gaps in the record numbers.
        int registro = 0;
        for (const Fila& f : t.filas) {
            if (f.grupo)
                continue;
            for (size_t c = 0; c < campos.size(); ++c) {
                const Celda& celda = f.celdas[c];
                const int campo = int(c);
                if (!celda.valor.isValid() || celda.valor.isNull()) {
                    // The write stands before "&& escrito" here and below: the other way round,
                    // the first failure would skip the remaining writes.
                    escrito = DBFWriteNULLAttribute(dbf.get(), registro, campo) && escrito;
                    continue;
                }
                switch (campos[c].tipo) {
                case FTLogical:
                    escrito = DBFWriteLogicalAttribute(dbf.get(), registro, campo, celda.valor.toBool() ? 'T' : 'F') &&
                              escrito;
                    break;
                case FTDate: {
                    // Written as it stands: shapelib reads the value of a 'D' field's write as a number.
                    const QByteArray fecha = FechaDe(celda.valor).toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    escrito =
                        DBFWriteAttributeDirectly(dbf.get(), registro, campo, const_cast<char*>(fecha.constData())) &&
                        escrito;
                    break;
                }
                case FTDouble:
                    // CamposDBase gives this type only when every non-null value of the column has
                    // a number, so numero is set here.
                    escrito = DBFWriteDoubleAttribute(dbf.get(), registro, campo, *celda.numero) && escrito;
                    break;
                default:
                    escrito = DBFWriteStringAttribute(dbf.get(), registro, campo,
                                                      celda.salida.left(kTextoDBase).toLatin1().constData()) &&
                              escrito;
                    break;
                }
            }
            ++registro;
        }
    }
    // Checked before the rename, so an incomplete table does not replace the target.
    if (!escrito)
        throw ErrorExportacion(NoEscrito(ruta, QStringLiteral("no se pudieron escribir todos los registros")));
    PonerEnSuLugar(nombreTemporal, ruta);
}

}  // namespace

QString ExtensionExportacion(FormatoExportacion formato) {
    switch (formato) {
    case FormatoExportacion::Hoja: return QStringLiteral("xlsx");
    case FormatoExportacion::Texto: return QStringLiteral("txt");
    case FormatoExportacion::Html: return QStringLiteral("html");
    case FormatoExportacion::Xml: return QStringLiteral("xml");
    case FormatoExportacion::TextoSeparado: return QStringLiteral("txt");
    case FormatoExportacion::Csv: return QStringLiteral("csv");
    case FormatoExportacion::DBase: return QStringLiteral("dbf");
    }
    return {};
}

// Quotes a field only when it holds a comma, a quote or a line break: a "b", c is written as "a
// ""b"", c".
QString CampoCsv(const QString& texto) {
    if (!texto.contains(u',') && !texto.contains(u'"') && !texto.contains(u'\n') && !texto.contains(u'\r'))
        return texto;
    QString campo = texto;
    // Inner quotes are doubled before the outer ones are added; otherwise the outer ones would be
    // doubled too.
    campo.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + campo + u'"';
}

// Adds the extension of the format when the name has none. One already there stays, even if it
// belongs to another format. "datos" and "datos." both become "datos.csv" for CSV.
QString NombreArchivoExportacion(const QString& nombre, FormatoExportacion formato) {
    // Only the part after the last slash is examined, so a point in a folder name does not pass
    // for an extension. Without a slash the position is -1, the folder is empty and the whole name
    // is the file.
    const qsizetype barra = nombre.lastIndexOf(u'/');
    const QString carpeta = nombre.left(barra + 1);
    QString archivo = nombre.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(u'.');
    if (punto >= 0 && punto + 1 < archivo.size())
        return nombre;
    archivo.remove(u'.');
    return carpeta + archivo + u'.' + ExtensionExportacion(formato);
}

void ExportarModelo(const OrigenExportacion& origen, FormatoExportacion formato, const QString& ruta) {
    // The model is read in full before any file is created, so a missing model raises its error
    // with the disk untouched.
    const Tabla tabla = LeerTabla(origen);
    switch (formato) {
    case FormatoExportacion::Hoja: EscribirHoja(tabla, ruta); break;
    case FormatoExportacion::Texto: EscribirArchivo(ruta, Texto(tabla)); break;
    case FormatoExportacion::Html: EscribirArchivo(ruta, Html(tabla, QFileInfo(ruta).completeBaseName())); break;
    case FormatoExportacion::Xml: EscribirArchivo(ruta, Xml(tabla)); break;
    case FormatoExportacion::TextoSeparado: EscribirArchivo(ruta, Delimitado(tabla, u';', TalCual)); break;
    case FormatoExportacion::Csv: EscribirArchivo(ruta, Delimitado(tabla, u',', CampoCsv)); break;
    case FormatoExportacion::DBase: EscribirDBase(tabla, ruta); break;
    }
}
