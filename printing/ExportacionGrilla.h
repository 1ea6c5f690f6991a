#pragma once
// The export of a grid's rows to a file: a spreadsheet (.xlsx), a text file
// of aligned columns, an HTML page or an XML document. It reads any item
// model, so every grid of ours exports through it: the rows of a flat model
// in order, and in a model of groups (a row with child rows) each group row
// followed by all of its rows, however the view shows them.
#include "platform/Error.h"

#include <QList>
#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

// The formats, in the order the export dialog lists them.
enum class FormatoExportacion { Hoja, Texto, Html, Xml };

// "xlsx", "txt", "html", "xml".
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
    // always come from the display role).
    int rolValor = Qt::EditRole;
};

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
