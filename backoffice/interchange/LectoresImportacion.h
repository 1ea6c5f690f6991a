#pragma once
// The readers of the import files: one entry point reads a file of any kind
// the import screens offer into rows of cells, and one routine converts a
// cell to what a field of the import's data set stores, by the screen's date
// and number formats (never the machine's locale, never a setting that
// outlives the import).
//
// Kinds and how each is read:
//   Texto  fields separated by ';', no text qualifier, records ended by CR LF
//          (a bare LF too), every value trimmed on both sides;
//   Csv    RFC 4180 quoting (libcsv), ',' or ';' as the first line uses;
//   Html   the rows of the first table (libxml2's HTML parser); a row of
//          header cells only is a title and is skipped;
//   Xml    the <Fila>/<Celda> rows of the grid export (printing/ExportacionGrilla.h);
//   DBase  the records of a .dbf (shapelib), deleted ones skipped;
//   Xls    the first worksheet of a BIFF5 or BIFF8 workbook, read from its
//          records (the compound file and every record checked first);
//   Xlsx   the first sheet (libzip and Qt's XML reader);
//   Ods    the first table of content.xml (the same).
// Rows are numbered as the file numbers them (the text's physical lines, the
// sheet's rows); empty rows (every cell blank) are left out of the list but
// keep their numbers. Cells keep the file's own types where it has them
// (numbers, dates, booleans of a sheet or a .dbf); text is read as UTF-8
// when its bytes are valid UTF-8 (a BOM or not), else as Windows-1252.
// A file is read whole before any row is handed on: a file that cannot be
// read gives ErrorLecturaImportacion and no rows.
#include "platform/Error.h"

#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

enum class TOrigenImportacion { Texto, Csv, Html, Xml, DBase, Xls, Xlsx, Ods };

// The kind a file's extension names; Texto for any other extension.
TOrigenImportacion OrigenPorExtension(const QString& ruta);

// The screen's "Formatos" tab: how texts become dates, times, numbers and
// booleans.
struct TFormatosImportacion {
    // The order of CbFormatoFecha's items: "MDA", "DMA", "AMD", "ADM", "DAM", "MAD".
    enum Orden : int { MDA = 0, DMA = 1, AMD = 2, ADM = 3, DAM = 4, MAD = 5 };
    int OrdenFecha = DMA;
    QChar SeparadorFecha = u'/';  // a null character: no separator
    QChar SeparadorHora = u':';
    QChar Decimal = u'.';
    QChar Miles = u',';
    QString Moneda = QStringLiteral("$");
    bool CuatroDigitosAno = true;
    bool CerosFecha = true;
    QString Verdadero = QStringLiteral("True");
    QString Falso = QStringLiteral("False");
};

// The item texts of CbFormatoFecha, in their order.
QStringList OrdenesFecha();

// A file that cannot be read: "No se pudo leer el archivo <ruta>: <motivo>".
class ErrorLecturaImportacion : public plataforma::Error {
public:
    ErrorLecturaImportacion(const QString& ruta, const QString& motivo);
};

// A cell that is not a value of its field's type. Resto() is what follows the
// list's "No se pudo convertir el tipo de dato ingresado " before its last
// rewording (it holds " into type ").
class ErrorConversionImportacion : public plataforma::Error {
public:
    explicit ErrorConversionImportacion(const QString& resto);
    const QString& Resto() const { return resto_; }

private:
    QString resto_;
};

struct TFilaImportacion {
    int Linea = 0;        // 1-based, as the file numbers it
    qint64 Fin = 0;       // bytes of the file read once the row is read (for progress)
    QVariantList Celdas;  // QString for texts; double, QDate, QDateTime, QTime or bool for typed cells
};

struct TContenidoImportacion {
    std::vector<TFilaImportacion> Filas;  // the rows that are not empty
    int Lineas = 0;                       // rows of the file, empty ones included
    qint64 Tamano = 0;                    // the file's bytes
};

// The most columns a row keeps (the later ones are beyond any import's
// fields) and the most cells a sheet may expand its repeated rows and columns
// into before it is refused as unreadable.
inline constexpr int kMaximoColumnasImportacion = 1024;
inline constexpr qint64 kMaximoCeldasImportacion = 2'000'000;
// The most bytes a part of a zipped workbook may unpack to.
inline constexpr qint64 kMaximoParteImportacion = 64LL * 1024 * 1024;

// Reads the whole file. Raises ErrorLecturaImportacion (nothing is read
// then).
TContenidoImportacion LeerArchivoImportacion(const QString& ruta, TOrigenImportacion origen);

// The types a cell converts to; the same codes as datos::TFieldType, so a
// field's DataType() can be passed as it is.
enum class TTipoImportacion : quint8 {
    Smallint = 1,
    Integer = 2,
    Largeint = 3,
    Float = 4,
    Currency = 5,
    String = 6,
    FixedChar = 7,
    Memo = 8,
    Blob = 9,
    Date = 10,
    DateTime = 11,
    Boolean = 12,
};

// The cell as a field of the type stores it: QString for texts, qlonglong
// for integers (the field checks its own width), double for floats, the
// number's text with '.' decimals for amounts (exact), QDate, QDateTime,
// bool. An empty or blank cell gives an invalid QVariant. Raises
// ErrorConversionImportacion.
QVariant ConvertirCeldaImportacion(const QVariant& celda, TTipoImportacion tipo, const TFormatosImportacion& formatos);

// Texts of a date and a time as the formats write them (the typed cells a
// text field receives).
QString TextoFechaImportacion(const QDate& fecha, const TFormatosImportacion& formatos);
QString TextoHoraImportacion(const QTime& hora, const TFormatosImportacion& formatos);

// The bytes as text: UTF-8 when they are valid UTF-8 (its BOM dropped), else
// Windows-1252.
QString DecodificarTextoImportacion(const QByteArray& bytes);
