#pragma once
// The export of a grid's rows to a file: a spreadsheet (.xlsx), a text file
// of aligned columns, an HTML page, an XML document, a text file of fields
// separated by ';', a CSV file or a dBase table. It reads any item model, so
// every grid of ours exports through it: the rows of a flat model in order,
// and in a model of groups (a row with child rows) each group row followed
// by all of its rows, however the view shows them.
//
// The ';' text is the interchange files' layout: no text qualifier, no
// header row, records ended by CR LF, Latin-1; CSV is the same with ','
// between fields, RFC 4180 quoting (CampoCsv) where a field needs it. Both
// write the data rows only (a group row is no record). The dBase table
// (.dbf, through shapelib, language driver Windows ANSI) names its fields
// after the origin's names, its numbers, dates and flags typed by the
// stored values (rolValor) and its texts Latin-1.
#include "platform/Error.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;

// The formats, in the order the export dialog lists them.
enum class FormatoExportacion { Hoja, Texto, Html, Xml, TextoSeparado, Csv, DBase };

// "xlsx", "txt", "html", "xml", "txt", "csv", "dbf".
QString ExtensionExportacion(FormatoExportacion formato);

// The name a file is written under: as given when its file name has an
// extension ("ventas.2024"); otherwise its file name without dots, followed
// by "." and the format's extension ("ventas" gives "ventas.txt"). The
// folders of the path are never touched.
QString NombreArchivoExportacion(const QString& nombre, FormatoExportacion formato);

// What is exported of a model.
struct OrigenExportacion {
    const QAbstractItemModel* modelo = nullptr;
    QModelIndex raiz = {};     // the rows under it (a view's root index)
    QList<int> columnas = {};  // the columns in the order written; empty: all of them
    // The role whose numbers the spreadsheet keeps as numbers (the texts
    // always come from the display role) and whose values type a dBase table.
    int rolValor = Qt::EditRole;
    // The text a cell is written with in the text formats (';' text, CSV,
    // aligned text, HTML, XML) and in a spreadsheet cell that holds no number;
    // empty: the display text.
    std::function<QString(const QModelIndex&)> textoCelda = {};
    // The columns' names, in the order of columnas, for a format that names
    // its fields (dBase); empty: made from the titles.
    QStringList nombres = {};
};

// A CSV field: as it is, or between double quotes (its quotes doubled) when
// it holds a comma, a quote or a line break.
QString CampoCsv(const QString& texto);

// A file that could not be written; the message says which and why.
class ErrorExportacion : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// Writes the column titles and every row of the origin to ruta in the
// format; the file appears complete or not at all (an older one stays until
// the new one is whole). Text files are Latin-1 with CR LF line ends, HTML
// and XML UTF-8. Raises ErrorExportacion.
void ExportarModelo(const OrigenExportacion& origen, FormatoExportacion formato, const QString& ruta);
