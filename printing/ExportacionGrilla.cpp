#include "printing/ExportacionGrilla.h"

#include "platform/Moneda.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// What a spreadsheet holds at most.
constexpr int kFilasHoja = 1048576;
constexpr int kColumnasHoja = 16384;
constexpr int kTextoHoja = 32767;
constexpr int kNivelesHoja = 7;
constexpr double kAnchoMaximoHoja = 60;

struct Celda {
    QString texto;
    std::optional<double> numero;
    bool derecha = false;
};

struct Fila {
    int nivel = 0;       // groups it lies in
    bool grupo = false;  // a group row: its caption stands for its cells
    QString titulo;      // a group row's caption
    std::vector<Celda> celdas;
};

struct Tabla {
    QStringList titulos;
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
            celda.numero = Numero(m.data(i, o.rolValor));
            const QVariant alineacion = m.data(i, Qt::TextAlignmentRole);
            celda.derecha =
                alineacion.isValid() ? (alineacion.toInt() & Qt::AlignRight) != 0 : celda.numero.has_value();
            fila.celdas.push_back(celda);
        }
        const QModelIndex primera = m.index(r, 0, padre);
        fila.grupo = m.hasChildren(primera);
        if (fila.grupo) {
            QStringList partes;
            for (const Celda& c : fila.celdas)
                if (!c.texto.isEmpty())
                    partes << c.texto;
            fila.titulo = partes.join(u' ');
        }
        tabla.filas.push_back(std::move(fila));
        if (tabla.filas.back().grupo)
            LeerFilas(o, columnas, primera, nivel + 1, tabla);
    }
}

Tabla LeerTabla(const OrigenExportacion& o) {
    if (!o.modelo)
        throw ErrorExportacion(QStringLiteral("No hay datos que exportar."));
    QList<int> columnas = o.columnas;
    if (columnas.isEmpty())
        for (int c = 0; c < o.modelo->columnCount(o.raiz); ++c)
            columnas << c;
    Tabla tabla;
    for (int c : columnas)
        tabla.titulos << o.modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    LeerFilas(o, columnas, o.raiz, 0, tabla);
    return tabla;
}

QString NoEscrito(const QString& ruta, const QString& motivo) {
    return QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo);
}

// ---- text: one line per row, every column as wide as its widest text -----

QByteArray Texto(const Tabla& t) {
    std::vector<qsizetype> anchos(size_t(t.titulos.size()), 0);
    for (qsizetype c = 0; c < t.titulos.size(); ++c)
        anchos[size_t(c)] = t.titulos[c].size();
    for (const Fila& f : t.filas)
        if (!f.grupo)
            for (size_t c = 0; c < f.celdas.size(); ++c)
                anchos[c] = std::max(anchos[c], f.celdas[c].texto.size());
    const auto linea = [&](const std::vector<Celda>& celdas) {
        QString texto;
        for (size_t c = 0; c < celdas.size(); ++c) {
            if (c > 0)
                texto += u' ';
            const QString& valor = celdas[c].texto;
            texto += celdas[c].derecha ? valor.rightJustified(anchos[c]) : valor.leftJustified(anchos[c]);
        }
        while (texto.endsWith(u' '))
            texto.chop(1);
        return texto;
    };
    // A title stands over its column as the column's values do.
    std::vector<Celda> titulos;
    for (const QString& titulo : t.titulos)
        titulos.push_back({titulo, std::nullopt, false});
    for (const Fila& f : t.filas)
        for (size_t c = 0; c < f.celdas.size() && !f.grupo; ++c)
            titulos[c].derecha = titulos[c].derecha || f.celdas[c].derecha;
    QString salida = linea(titulos) + QLatin1String("\r\n");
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
            s += QStringLiteral("<tr class=\"grupo\"><td colspan=\"%1\"").arg(std::max<qsizetype>(1, t.titulos.size()));
            if (f.nivel > 0)
                s += QStringLiteral(" style=\"padding-left: %1em\"").arg(1.5 * f.nivel);
            s += QStringLiteral(">%1</td></tr>\n").arg(f.titulo.toHtmlEscaped());
            continue;
        }
        s += QStringLiteral("<tr>");
        for (const Celda& c : f.celdas)
            s += (c.derecha ? QStringLiteral("<td class=\"numero\">") : QStringLiteral("<td>")) +
                 c.texto.toHtmlEscaped() + QStringLiteral("</td>");
        s += QStringLiteral("</tr>\n");
    }
    s += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return s.toUtf8();
}

// ---- XML: a group holds its rows --------------------------------------------

QByteArray Xml(const Tabla& t) {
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
    int abiertos = 0;
    for (const Fila& f : t.filas) {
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
            x.writeCharacters(f.celdas[c].texto);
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

void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size() || !archivo.commit())
        throw ErrorExportacion(NoEscrito(ruta, archivo.errorString()));
}

// ---- spreadsheet -------------------------------------------------------------

// The number format that shows a number as the grid shows it: thousands
// separators when its text has them, as many decimals as its text.
QByteArray FormatoNumero(const QString& texto) {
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

class Libro {
public:
    explicit Libro(const QByteArray& archivo) {
        lxw_workbook_options opciones{};
        opciones.constant_memory = LXW_TRUE;
        libro_ = workbook_new_opt(archivo.constData(), &opciones);
        if (libro_)
            hoja_ = workbook_add_worksheet(libro_, "Datos");
    }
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
        libro_ = nullptr;
        return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
    }

private:
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    lxw_format* negrita_ = nullptr;
    QHash<QByteArray, lxw_format*> numeros_;
};

QByteArray TextoHoja(const QString& texto) { return texto.left(kTextoHoja).toUtf8(); }

void EscribirHoja(const Tabla& t, const QString& ruta) {
    if (t.titulos.size() > kColumnasHoja)
        throw ErrorExportacion(
            NoEscrito(ruta, QStringLiteral("una hoja electrónica admite %1 columnas como máximo").arg(kColumnasHoja)));
    if (t.filas.size() + 1 > size_t(kFilasHoja))
        throw ErrorExportacion(
            NoEscrito(ruta, QStringLiteral("una hoja electrónica admite %1 filas como máximo").arg(kFilasHoja)));
    // Written beside the file and put in its place when complete.
    const QFileInfo destino(ruta);
    QTemporaryFile temporal(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!temporal.open())
        throw ErrorExportacion(NoEscrito(ruta, temporal.errorString()));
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
                anchos[c] = std::max(anchos[c], f.celdas[c].texto.size());
        for (size_t c = 0; c < anchos.size(); ++c)
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), std::min(kAnchoMaximoHoja, anchos[c] + 2.0),
                                 nullptr);
        for (qsizetype c = 0; c < t.titulos.size(); ++c)
            worksheet_write_string(hoja, 0, lxw_col_t(c), TextoHoja(t.titulos[c]).constData(), libro.Negrita());
        lxw_row_t r = 1;
        for (const Fila& f : t.filas) {
            lxw_row_col_options opciones{};
            opciones.level = uint8_t(std::min(f.nivel, kNivelesHoja));
            worksheet_set_row_opt(hoja, r, LXW_DEF_ROW_HEIGHT, f.grupo ? libro.Negrita() : nullptr, &opciones);
            if (f.grupo) {
                worksheet_write_string(hoja, r, 0, TextoHoja(f.titulo).constData(), libro.Negrita());
            } else {
                for (size_t c = 0; c < f.celdas.size(); ++c) {
                    const Celda& celda = f.celdas[c];
                    if (celda.numero)
                        worksheet_write_number(hoja, r, lxw_col_t(c), *celda.numero, libro.Numero(celda.texto));
                    else if (!celda.texto.isEmpty())
                        worksheet_write_string(hoja, r, lxw_col_t(c), TextoHoja(celda.texto).constData(), nullptr);
                }
            }
            ++r;
        }
        error = libro.Cerrar();
    }
    if (!error.isEmpty())
        throw ErrorExportacion(NoEscrito(ruta, error));
    QFile::setPermissions(nombreTemporal, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(nombreTemporal).constData(), QFile::encodeName(ruta).constData()) != 0)
        throw ErrorExportacion(NoEscrito(ruta, QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

QString ExtensionExportacion(FormatoExportacion formato) {
    switch (formato) {
    case FormatoExportacion::Hoja: return QStringLiteral("xlsx");
    case FormatoExportacion::Texto: return QStringLiteral("txt");
    case FormatoExportacion::Html: return QStringLiteral("html");
    case FormatoExportacion::Xml: return QStringLiteral("xml");
    }
    return {};
}

QString NombreArchivoExportacion(const QString& nombre, FormatoExportacion formato) {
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
    const Tabla tabla = LeerTabla(origen);
    switch (formato) {
    case FormatoExportacion::Hoja: EscribirHoja(tabla, ruta); break;
    case FormatoExportacion::Texto: EscribirArchivo(ruta, Texto(tabla)); break;
    case FormatoExportacion::Html: EscribirArchivo(ruta, Html(tabla, QFileInfo(ruta).completeBaseName())); break;
    case FormatoExportacion::Xml: EscribirArchivo(ruta, Xml(tabla)); break;
    }
}
