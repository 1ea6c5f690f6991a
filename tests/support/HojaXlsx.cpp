/*
 * Turns the sheet1.xml part of an .xlsx into rows of text in one forward pass over its XML. The
 * shared strings are loaded first, since a cell of type "s" holds only an index into them. A row
 * element opens a FilaXlsx, a c element sets the current column and type and widens the row, and
 * the v or t inside it adds its text there, so the branches rely on that nesting. Problems are
 * reported as test failures, not exceptions.
 */
#include "tests/support/HojaXlsx.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <QFile>
#include <QXmlStreamReader>

#include <memory>

namespace prueba {

namespace {

// The part's bytes; empty when the archive does not hold it.
QByteArray LeerParte(zip_t* archivo, const char* nombre) {
    zip_stat_t datos;
    if (zip_stat(archivo, nombre, 0, &datos) != 0)
        return {};
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> parte(zip_fopen(archivo, nombre, 0), zip_fclose);
    if (!parte)
        return {};
    QByteArray bytes(qsizetype(datos.size), '\0');
    const zip_int64_t leidos = zip_fread(parte.get(), bytes.data(), datos.size);
    // A short or failed read counts as a missing part, so callers test only for empty bytes.
    return leidos == zip_int64_t(datos.size) ? bytes : QByteArray();
}

// Every <t> of each <si>, joined (rich text comes in runs).
QStringList TextosCompartidos(const QByteArray& xml) {
    // A string's position here is the index cells use, so an si without text still takes an entry.
    QStringList textos;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"si")
            textos << QString();
        else if (x.name() == u"t" && !textos.isEmpty())
            textos.last() += x.readElementText();
    }
    return textos;
}

// Letters count in base 26 with A as 1, then one is taken off to start from 0: for "AB12", 1, then
// 1 * 26 + 2 = 28, so column 27.
int Columna(const QString& referencia) {
    int columna = 0;
    for (QChar ch : referencia) {
        if (!ch.isLetter())
            break;
        columna = columna * 26 + (ch.toUpper().unicode() - u'A' + 1);
    }
    return columna - 1;
}

}  // namespace

QList<FilaXlsx> LeerHojaXlsx(const QString& ruta) {
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archivo(
        zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &error), zip_discard);
    if (!archivo) {
        ADD_FAILURE() << "no es un archivo zip: " << ruta.toStdString() << " (" << error << ")";
        return {};
    }
    // A workbook without shared strings is valid: the list is just empty.
    const QStringList compartidos = TextosCompartidos(LeerParte(archivo.get(), "xl/sharedStrings.xml"));
    const QByteArray hoja = LeerParte(archivo.get(), "xl/worksheets/sheet1.xml");
    if (hoja.isEmpty()) {
        ADD_FAILURE() << "sin xl/worksheets/sheet1.xml: " << ruta.toStdString();
        return {};
    }
    QList<FilaXlsx> filas;
    QXmlStreamReader x(hoja);
    int columna = 0;
    QString tipo;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            FilaXlsx fila;
            fila.numero = x.attributes().value(QLatin1String("r")).toInt();
            fila.nivel = x.attributes().value(QLatin1String("outlineLevel")).toInt();
            filas << fila;
        } else if (x.name() == u"c" && !filas.isEmpty()) {
            columna = Columna(x.attributes().value(QLatin1String("r")).toString());
            tipo = x.attributes().value(QLatin1String("t")).toString();
            QStringList& celdas = filas.last().celdas;
            // Sheets may leave out empty cells. With only A and C present, B is filled with an
            // empty string so that index and column agree.
            while (celdas.size() <= columna)
                celdas << QString();
        } else if ((x.name() == u"v" || x.name() == u"t") && !filas.isEmpty()) {
            const QString valor = x.readElementText();
            filas.last().celdas[columna] += tipo == u"s" ? compartidos.value(valor.toInt()) : valor;
        }
    }
    // The rows read before the error are still returned.
    if (x.hasError())
        ADD_FAILURE() << "hoja mal formada: " << x.errorString().toStdString();
    return filas;
}

}  // namespace prueba
