#pragma once
// Reads back the first sheet of an .xlsx file (a zip of XML parts) with
// libzip and Qt's XML reader, as a test needs it: each row's cells as text.
#include <QList>
#include <QString>
#include <QStringList>

namespace prueba {

struct FilaXlsx {
    int numero = 0;      // 1-based, as the sheet numbers it
    int nivel = 0;       // outline level
    QStringList celdas;  // strings as written, numbers as their value text
};

// The rows of the first worksheet in order; an empty list and a test
// failure when the file is not a readable workbook.
QList<FilaXlsx> LeerHojaXlsx(const QString& ruta);

}  // namespace prueba
