#pragma once
// The reading step of the import screens: the rows of an import file go
// into the screen's in-memory data set, each appended, filled column by
// column onto the data fields in their declared order, and posted (its
// OnNewRecord defaults, BeforePost checks and unique indexes apply); a row
// that fails is cancelled and handed to the error list with its line
// number, and the reading goes on. Fields beyond the file's last column keep
// what OnNewRecord gave them; columns beyond the last field are ignored.
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/LectoresImportacion.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <exception>
#include <functional>
#include <memory>
#include <span>

// The text the error list shows for a row's error, by its kind: a value the
// field refuses "Valor no válido para el campo" + what follows, a repeated
// key "Este registro ya se encuentra en el archivo", a cell that does not
// convert "No se pudo convertir el tipo de dato ingresado " + what follows;
// every other message as it is. In all of them " into type " becomes
// " a un tipo ".
QString TextoErrorImportacion(const plataforma::Error& error);

// One line of the error list: "Linea No <numero>: <mensaje>".
QString LineaErrorImportacion(int numeroLinea, const QString& mensaje);

struct TEventosLectura {
    // A row failed; numeroLinea holds its number meanwhile.
    std::function<void(const QString& mensaje)> Error;
    // After every row: the file's bytes read so far and its size.
    std::function<void(qint64 leidos, qint64 total)> Avance;
};

struct TResultadoLectura {
    int Aceptadas = 0;
    int Rechazadas = 0;
};

// Puts the rows into cds (open). numeroLinea is the screen's line counter:
// it holds each row's number while the row is handled and goes one past it
// afterwards, empty rows included. Raises nothing for a row; what the
// events raise goes through.
TResultadoLectura LlenarImportacion(datos::TClientDataSet& cds, const TContenidoImportacion& contenido,
                                    const TFormatosImportacion& formatos, int& numeroLinea,
                                    const TEventosLectura& eventos);

// ---- What the derived screens share ----------------------------------------

// Adds the layout's fields to cds (closed, without fields): types, sizes,
// titles, required flags, the hidden ones out of the grid.
void DefinirCamposImportacion(datos::TClientDataSet& cds, std::span<const TCampoImportacion> campos);

// A row the writing step could not write: its message is the whole warning
// the user sees.
class ErrorEscrituraImportacion : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// The SET text of an update from its columns, in their order: "A=:A,B=:B";
// empty without columns.
QString ListaActualizacion(const QStringList& columnas);

// A refused row: the check's message with its placeholder (%1) replaced by
// the offending value.
[[noreturn]] void RechazarFila(const QString& mensaje, const QString& valor);

// A flag of a row (its first character, letter case kept): empty takes
// defecto (an empty defecto leaves it empty); one whose first character is
// not in aceptadas refuses the row with mensaje.
void ComprobarBandera(datos::TField& campo, const QString& aceptadas, const QString& defecto, const QString& mensaje);

// The text reads as a number: an optional sign, digits with at most one '.'
// (blanks around are allowed). An empty text does not.
bool EsNumeroImportacion(const QString& texto);
// The text is one or more digits and nothing else.
bool SoloDigitosImportacion(const QString& texto);

// The e-invoicing standard codes of a product or service row, when given,
// must exist (CODE_UNIT, CODE_UNSPSC, CODE_GTIN, CODE_TARIFF_HEADING) and
// PRODUCT_TYPE must be one of "999", "001", "010", "020"; each refuses the
// row with its message. Reads in tr.
void ComprobarCodigosEstandar(fb::Transaction& tr, datos::TDataSet& fila);
// "999", "001", "010", "020": the accepted PRODUCT_TYPE values.
const QStringList& TiposProductoEstandar();

// A field's value into a statement's parameter by the field's type: texts as
// text (empty for null), whole numbers as integers and decimals as
// four-decimal amounts (0 for null), dates as dates (null for null).
void AsignarParametroImportacion(fb::Param parametro, const datos::TField& campo);

// Every parameter of q named in columnas from the row's field of the same
// name (AsignarParametroImportacion).
void AsignarParametrosImportacion(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas);

// The row's field by its name, and its text (empty for null).
datos::TField& CampoFila(datos::TDataSet& fila, const char* nombre);
const datos::TField& CampoFila(const datos::TDataSet& fila, const char* nombre);
QString TextoFila(const datos::TDataSet& fila, const char* nombre);
// Whether a counting statement (the caller's constant text, one value bound
// by name) gives more than 0 in tr.
bool HayFilas(fb::Transaction& tr, const QString& sql, const QString& parametro, const QVariant& valor);
// "INSERT INTO tabla(A, B) VALUES(:A, :B)".
QString SentenciaInsercionImportacion(const char* tabla, const QStringList& columnas);
// OnNewRecord of a record with the hidden marker: EXISTE := 0.
void NuevaFilaImportacion(datos::TDataSet& fila);

// ---- The rows of an import screen ---------------------------------------------------------------

// The options of the "Formatos" tab the checks and the writing follow.
struct TOpcionesImportacion {
    int Llave = 0;            // the item of RdGrpImportar, where the screen has one
    bool Actualizar = false;  // ChkUpdate
    QStringList Columnas;     // the ticked update boxes' columns
};

// What an import screen does with its rows, without widgets: the record
// (Preparar), the checks of a row as it is read (Comprobar: a refusal raises
// plataforma::Error with its message) and the writing of the accepted ones
// (Grabar: a failure raises ErrorEscrituraImportacion with the warning).
// Every lookup and write runs in the screen's transaction.
class TImportacionRegistros {
public:
    explicit TImportacionRegistros(fb::Transaction& tr) : tr_(tr) {}
    virtual ~TImportacionRegistros();
    TImportacionRegistros(const TImportacionRegistros&) = delete;
    TImportacionRegistros& operator=(const TImportacionRegistros&) = delete;

    // Defines cds's fields (closed, without fields), creates it with its
    // unique index and binds its events (OnNewRecord, BeforePost...).
    virtual void Preparar(datos::TClientDataSet& cds) = 0;
    virtual void Comprobar(datos::TDataSet& fila) = 0;
    // The update boxes, in the order they are walked.
    virtual std::span<const TCasillaActualizacion> Casillas() const = 0;
    // The insert, prepared by PrepararEscritura.
    virtual QString SentenciaInsercion() const = 0;
    // The writing statements from Opciones as they are now: the insert and
    // the SET list of the ticked columns when updating.
    void PrepararEscritura();
    // Inserts or updates the current row.
    virtual void Grabar(const datos::TDataSet& fila) = 0;
    const QString& ListaSet() const { return set_; }

    TOpcionesImportacion Opciones;

protected:
    fb::Query& Insercion();
    // "UPDATE " + tabla + " SET " + the SET list + "\n" + donde, each ticked
    // column from the row's field and the key parameters from claves; false
    // (nothing run) when no column is ticked. Raises what the engine raises.
    bool Actualizar(const QString& tabla, const QString& donde, const QVariantMap& claves, const datos::TDataSet& fila);
    // The row's values into a statement of the writing (the insert's columns
    // or the ticked ones): AsignarParametrosImportacion unless overridden.
    virtual void AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas);
    // The columns an update writes: the ticked boxes' in their order unless
    // overridden.
    virtual QStringList ColumnasActualizacion() const;

    fb::Transaction& tr_;

private:
    QString set_;
    QStringList columnas_;
    std::unique_ptr<fb::Query> insercion_;
};
