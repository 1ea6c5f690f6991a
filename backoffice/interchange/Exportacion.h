#pragma once
// The export screens' logic: how a cell of the rows to export is written
// (the "Formatos" tab's date order and separators, the decimals of number
// values), and the five list exports of the catalogs, customers and users
// with their queries, columns and display texts.
//
// Numbers are formatted by FormatFloat (common/Formatos.h) and dates by the
// import readers' own date text (TextoFechaImportacion): the screen's
// separators are put into that text here, in one place.
#include "backoffice/interchange/LectoresImportacion.h"
#include "common/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The "Formatos" tab of an export: the import's formats and the decimals of
// number values (0 to 2; 0 to 4 where a screen allows them).
struct TFormatosExportacion : TFormatosImportacion {
    int Decimales = 0;
};
inline constexpr int kMaximoDecimalesExportacion = 2;
inline constexpr int kMaximoDecimalesContables = 4;

// The result a parameter dialog of an export keeps.
inline constexpr int kResultadoAceptado = 1;
inline constexpr int kResultadoCancelado = 2;

// The columns whose values are written as dates without time, in the chosen
// date format: FECHA, FECHA_ORIGEN and FECHA_ASIENTO.
bool EsCampoFechaExportacion(const QString& campo);

// A floating-point number with the formats' decimals (rounded half away
// from zero), the chosen decimal separator and, when a thousands separator
// is set (not blank), the integer digits grouped in threes with it.
QString NumeroExportado(double valor, const TFormatosExportacion& formatos);

// The text a cell is written with: campo and tipo are its field's name and
// type, valor its stored value (invalid or null for null).
//   - a non-null FECHA, FECHA_ORIGEN or FECHA_ASIENTO: the date alone;
//   - a floating-point number: NumeroExportado, null as zero;
//   - a text: null as empty, otherwise as stored;
//   - other kinds as the formats write them: whole numbers in digits,
//     amounts in their shortest decimal form with the decimal separator,
//     dates in the date format, date-times with their time (when not
//     midnight) after a blank, flags "True"/"False"; null as empty.
QString TextoExportado(const QString& campo, datos::TFieldType tipo, const QVariant& valor,
                       const TFormatosExportacion& formatos);

// ---- The list exports -----------------------------------------------------------------

enum class TVisibilidadColumna { Visible, Oculta, NuncaVisible };

struct TColumnaExportacion {
    QString Campo;
    QString Titulo;
    TVisibilidadColumna Visibilidad = TVisibilidadColumna::Visible;
    // The grid's display mask of a number ("0.00"); empty: the field's.
    QString Mascara = {};
};

// A column written as literals (UTF-8; an empty title is the field's name),
// for the screens' tables of columns.
struct TColumnaLiteral {
    const char* Campo;
    const char* Titulo = "";
    TVisibilidadColumna Visibilidad = TVisibilidadColumna::Visible;
    const char* Mascara = "";
};
std::vector<TColumnaExportacion> ColumnasExportacion(std::initializer_list<TColumnaLiteral> columnas);

// The texts a coded column shows in the grid in place of its stored letters.
struct TTextosColumna {
    QString Campo;
    QStringList Letras;
    QStringList Textos;
};

enum class TListaExportacion { Productos, Servicios, Clasificaciones, Clientes, Usuarios };

struct TDefinicionExportacion {
    QString Clase;     // the form's class
    int Opcion = 0;    // its menu option
    QString Titulo;    // the window's caption
    QString Consulta;  // the rows
    QString Archivo;   // the default file's name, in the install's files folder
    std::vector<TColumnaExportacion> Columnas;
    std::vector<TTextosColumna> Textos;
    QString Orden;                // the field the grid starts sorted by; empty: the query's order
    bool Filtrar = true;          // the column titles offer filters
    bool ElegirColumnas = false;  // the user may show and hide columns
};

const TDefinicionExportacion& DefinicionExportacion(TListaExportacion lista);

// The display text of a coded value: the list's text for its letter (the
// stored value trimmed), the value as it is otherwise.
QString TextoCodificado(const TTextosColumna& textos, const QString& valor);
