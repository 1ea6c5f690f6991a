#pragma once
// TClientDataSet: the suite's one in-memory data set (the sale being
// captured, print data sets, import rows, report lists). The field, state
// and event model is TDataSet's (common/DataSet.h); this class keeps the
// rows in memory and adds:
//
// Life
//   Fields are defined with AddField, then CreateDataSet() opens it empty.
//   EmptyDataSet() deletes every row and keeps it open (no delete events);
//   Close() drops the rows, Open() opens it again empty.
//
// Order and indexes
//   Rows keep the order they were appended or inserted in (Insert puts the
//   new row before the current one). SetIndexFieldNames("CONSECUTIVO_M;
//   CONSECUTIVO_KIT") orders by those fields ascending; AddIndex defines a
//   named index (fields, ixUnique / ixPrimary, ixDescending or descending
//   fields, ixCaseInsensitive) and SetIndexName switches to it ("" goes back
//   to the insertion order). Nulls sort first; equal keys keep their
//   insertion order. A unique or primary index refuses a repeated key at
//   post, whether or not it is the active index (ErrorDatos ClaveRepetida).
//   Indexes, filters and aggregates work on data fields only. Locate and
//   Lookup on integer and text fields without options, over more than a
//   few rows, find the row through a hash of the rows by those fields,
//   made at the first such search and kept at every change.
//
// Filters
//   TDataSet's Filter / Filtered / OnFilterRecord. Posting a row that no
//   longer passes takes it out of view; the cursor goes to the next row.
//
// Aggregates
//   AddAggregate("TOTAL_NETO", "SUM(VR_BASE) + SUM(VR_IVA) + SUM(VR_CONSUMO)
//   - SUM(VR_RETEICA) - SUM(VR_RETEIVA) - SUM(VR_RETEFUENTE)"): SUM, COUNT
//   (of a field, or COUNT(*)), MIN, MAX and AVG over the rows that pass the
//   filter, combined with + - * / and numbers. They are kept up to date at
//   every post and delete (no pass over the rows; MIN and MAX after a change
//   take one pass when read). Over no rows an aggregate is null, and so is
//   an expression with a null part. Sums are exact: integers as integers,
//   ftCurrency in Moneda's ten-thousandths, doubles in billionths, so taking
//   a row out restores the previous sum exactly.
//
// Files (SaveToFile, LoadFromFile; written through QSaveFile, so a crash
// never leaves half a file, and the old file stays until the new one is
// complete):
//     "QUORVI-CDS"                 10 bytes
//     version                      quint16, big-endian (VersionFormato)
//     field count                  quint32
//     per data field               name (text), type (quint8, TFieldType code), size (qint32)
//     row count                    quint64
//     per row, per data field      quint8 1 and the value, or quint8 0 for null
//     SHA-256 of all the above     32 bytes
//   Big-endian throughout; text = quint32 byte count + UTF-8; values:
//   ftSmallint qint16, ftInteger qint32, ftLargeint qint64, ftFloat IEEE
//   double, ftCurrency qint64 ten-thousandths, texts as text, ftBlob
//   quint32 count + bytes, ftDate qint64 Julian day, ftDateTime qint64
//   Julian day + qint32 milliseconds of the day, ftBoolean quint8. All rows
//   are written in insertion order, whatever the filter or index; saving
//   posts a pending edit first. Loading a file of another field list (name,
//   type and size of each data field in order), of another format or
//   version, cut short or damaged raises ErrorDatos ArchivoNoValido and
//   leaves the data set as it was; a closed data set without fields takes
//   the file's fields.
//
// Copies
//   CloneCursor(other): the same rows (changes through either are seen by
//   both) with a cursor, filter, index and aggregates of its own.
//   CopiarEstructura(other): the same fields. CopiarRegistros(other): the
//   other's rows, in its order and through its filter, appended by field
//   name without events (no OnNewRecord, no BeforePost). CargarConsulta(q):
//   the rows of a query the same way, its fields made from the engine's
//   description of the columns when the data set has none.
#include "common/DataSet.h"

#include <QIODevice>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fb {
class Query;
struct DescripcionCampo;
}  // namespace fb

namespace datos {

namespace detalle {
struct Almacen;
struct RegistroCds;
struct Unico;
struct Busqueda;
struct Valor;
class Expresion;
class Acumulador;
}  // namespace detalle

enum TIndexOption : quint8 { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = quint8;

struct TIndexDef {
    QString Name;
    QString Fields;  // "A;B"
    TIndexOptions Options = 0;
    QString DescFields;  // the fields sorted descending, when not all are
};

// Joins a CRC-32 (zlib's) with the CRC of the bytes that follow it, as
// over both, keeping zlib's operator for the length it was made for:
// making it is most of a join's cost, and the pieces of a record written
// again and again (AnexarDatos's) often keep their length.
class TUnionCrc32 {
public:
    quint32 Unir(quint32 crc, quint32 crcSiguientes, qint64 largoSiguientes);

private:
    qint64 largo_ = -1;
    unsigned long operador_ = 0;
};

class TClientDataSet;

// The field type that holds a column the engine describes (the mapping of
// CargarConsulta below; tamano gets the size of a text).
TFieldType TipoDeColumna(const fb::DescripcionCampo& columna, int& tamano);

// A maintained aggregate of a client data set.
class TAggregate {
public:
    ~TAggregate();
    const QString& AggregateName() const { return nombre_; }
    const QString& Expression() const { return expresion_; }
    bool Active() const { return activo_; }
    void SetActive(bool v);

    bool IsNull() const;
    // qlonglong for integer results, Moneda for amounts, double for floats;
    // invalid when null.
    QVariant Value() const;
    double AsFloat() const;     // null gives 0
    Moneda AsCurrency() const;  // null gives 0
    qint64 AsLargeInt() const;  // null gives 0
    QString AsString() const;   // null gives ""

private:
    friend class TClientDataSet;
    TAggregate(TClientDataSet* ds, const QString& nombre, const QString& expresion, bool activo);
    void Compilar();
    void Vaciar();
    void Agregar(const std::vector<QVariant>& fila);
    void Quitar(const std::vector<QVariant>& fila);
    // A row changed from viejos to nuevos: taken away and added again
    // unless every field the expression reads holds the same value to the
    // bit (the result, and whether it is worked out, then stay).
    void Cambiar(const std::vector<QVariant>& viejos, const std::vector<QVariant>& nuevos);
    void Recorrer();
    bool Mantenido() const;
    detalle::Valor Resultado() const;

    TClientDataSet* ds_;
    QString nombre_;
    QString expresion_;
    bool activo_;
    std::unique_ptr<detalle::Expresion> compilada_;
    std::vector<detalle::Acumulador> acumuladores_;
    std::vector<int> campos_;  // the fields the expression reads
    bool calculado_ = false;
    // The result as last worked out, until a row is added or taken away:
    // the totals read each aggregate many times between two posts.
    mutable std::unique_ptr<detalle::Valor> resultado_;
    mutable bool vigente_ = false;
};

class TClientDataSet : public TDataSet {
public:
    static constexpr quint16 VersionFormato = 1;

    TClientDataSet();
    ~TClientDataSet() override;

    // Opens the data set empty with the defined fields (closing it first).
    void CreateDataSet();
    void EmptyDataSet();

    // ---- Indexes ------------------------------------------------------------
    // Defining an index of an existing name replaces it. Raises
    // EstructuraNoValida for unknown or calculated fields, ClaveRepetida when
    // a unique index meets rows that repeat its key.
    void AddIndex(const QString& nombre, const QString& campos, TIndexOptions opciones = 0,
                  const QString& camposDescendentes = {});
    void DeleteIndex(const QString& nombre);
    void ClearIndexes();
    const std::vector<TIndexDef>& IndexDefs() const { return indices_; }
    void SetIndexName(const QString& nombre);
    const QString& IndexName() const { return indiceActivo_; }
    void SetIndexFieldNames(const QString& campos);
    const QString& IndexFieldNames() const { return camposIndice_; }

    // ---- Incremental search ---------------------------------------------------
    // Moves to the first row, in the data set's order, whose field campo
    // begins with texto, letter case ignored (what a list's search by typing
    // does); false, the cursor left where it was, when none does or texto is
    // empty. A binary search when the active order's first key is that field
    // without regard to case (AddIndex with ixCaseInsensitive), a pass over
    // the rows otherwise. Raises CampoNoExiste.
    bool LocalizarInicio(const QString& campo, const QString& texto);

    // ---- Aggregates -----------------------------------------------------------
    // Raises ExpresionNoValida (and adds nothing) for a text that does not parse.
    TAggregate& AddAggregate(const QString& nombre, const QString& expresion, bool activo = true);
    void ClearAggregates();
    int AggregateCount() const { return int(agregados_.size()); }
    TAggregate& Aggregates(int i) const { return *agregados_.at(size_t(i)); }
    TAggregate* FindAggregate(const QString& nombre) const;
    TAggregate& AggregateByName(const QString& nombre) const;  // raises CampoNoExiste
    // The same for a name written as a Latin-1 literal, without a QString made of it.
    TAggregate* FindAggregate(const char* nombre) const;
    TAggregate& AggregateByName(const char* nombre) const;
    bool AggregatesActive() const { return agregadosActivos_; }
    void SetAggregatesActive(bool v);

    // ---- Files ----------------------------------------------------------------
    void SaveToFile(const QString& ruta);
    void LoadFromFile(const QString& ruta);
    void SaveToStream(QIODevice& destino);
    // nombre names the source in messages.
    void LoadFromStream(QIODevice& origen, const QString& nombre = {});
    // The file's bytes without the closing SHA-256, appended to destino, for
    // a record that checks its integrity itself; returns their CRC-32
    // (zlib's). Each row's bytes are kept with the row and made again only
    // after it changes, and the CRC is carried over the rows as the last
    // writing left them up to the first one changed, so a set written after
    // every change (the crash-safe copy of the open sale) pays for what
    // changed. Posts a pending change first, like SaveToStream; an edit
    // that changed nothing is left open.
    quint32 AnexarDatos(QByteArray& destino);
    // Loads what AnexarDatos wrote, as LoadFromStream loads a file (and
    // raising the same), whose integrity the caller has checked.
    void CargarDatos(const QByteArray& datos, const QString& nombre = {});

    // ---- Copies -----------------------------------------------------------------
    void CloneCursor(TClientDataSet& origen);
    // The rows of a query from its current row to its end, appended like
    // CopiarRegistros. A closed data set without fields first takes one
    // field per result column from the engine's description (named by the
    // column's alias; a repeated name gets "_1", "_2"...): CHAR ftFixedChar
    // and VARCHAR ftString of the column's length, SMALLINT, INTEGER and
    // BIGINT their integer types, numbers held in integers with up to four
    // decimals ftCurrency and with more ftFloat, FLOAT and DOUBLE ftFloat,
    // DATE ftDate, TIMESTAMP (a dialect-1 DATE) and TIME ftDateTime, text
    // blobs ftMemo, other blobs ftBlob, BOOLEAN ftBoolean. Otherwise columns
    // go to the fields of the same name and the others are left out. Raises
    // the engine's fb::Error, or ErrorDatos when a value does not fit its field.
    void CargarConsulta(fb::Query& consulta);
    // Closes this data set and defines the other's fields (data and
    // calculated, with their display settings; not their handlers).
    void CopiarEstructura(const TDataSet& origen);
    void CopiarRegistros(const TDataSet& origen);

protected:
    int NumeroRegistros() const override;
    const std::vector<QVariant>& Registro(int fila) const override;
    void AbrirAlmacen() override;
    void CerrarAlmacen() override;
    int GrabarRegistro(std::vector<QVariant>&& buffer, int fila) override;
    bool DejaIgualSinGrabar() const override { return true; }
    void BorrarRegistro(int fila) override;
    void GuardarCalculados(int fila, const std::vector<QVariant>& buffer) override;
    TBookmark MarcaDe(int fila) const override;
    int FilaDeMarca(TBookmark marca) const override;
    void FiltroCambiado() override;
    int BuscarFila(const std::vector<int>& campos, const QVariantList& valores, TLocateOptions opciones) const override;

private:
    friend class TAggregate;
    friend struct detalle::Almacen;
    struct Clave {
        int campo;
        bool descendente;
        bool sinMayusculas;
    };

    // Order, filter and view.
    std::vector<Clave> ClavesDe(const QString& campos, TIndexOptions opciones, const QString& descendentes) const;
    void CompilarOrden();
    void CambiarOrden(const QString& nombre, const QString& campos);
    void CompilarFiltro();
    bool Menor(const detalle::RegistroCds* a, const detalle::RegistroCds* b) const;
    bool Pasa(const detalle::RegistroCds& r) const;
    int Posicion(const detalle::RegistroCds* r) const;
    // Where r goes in the view; pista, a place to try first.
    int PosicionNueva(const detalle::RegistroCds* r, int pista = -1) const;
    void ReconstruirVista();
    void RecalcularAgregados();
    void SumarAgregados(const std::vector<QVariant>& fila, bool quitar);
    void CambiarAgregados(const std::vector<QVariant>& viejos, const std::vector<QVariant>& nuevos);
    // What every cursor of the shared rows does on a change.
    int AlInsertar(detalle::RegistroCds* r, bool propio);
    int AlCambiar(detalle::RegistroCds* r, int anterior, const std::vector<QVariant>& viejos, bool propio);
    void AlBorrar(detalle::RegistroCds* r, int anterior, bool propio);
    void AlReemplazar();
    // The unique indexes of the shared rows.
    void ComprobarUnicos(const std::vector<QVariant>& valores, quint64 excepto) const;
    ErrorDatos ClaveRepetida(const detalle::Unico& u, const std::vector<QVariant>& valores) const;
    void Conectar(const std::shared_ptr<detalle::Almacen>& almacen);
    void Desconectar();
    std::vector<QVariant> Completar(const std::vector<QVariant>& datos) const;
    void Cargar(std::vector<std::vector<QVariant>> filas);
    // The file's bytes before its SHA-256.
    void EscribirDatos(std::string& destino);
    // The indexes of the fields the file holds (not the calculated ones).
    std::vector<int> CamposDatos() const;
    void LeerDatos(const QByteArray& datos, qsizetype fin, const QString& nombre);
    QString Nombre() const;

    std::shared_ptr<detalle::Almacen> almacen_;
    std::shared_ptr<detalle::Almacen> clonDe_;
    std::vector<detalle::RegistroCds*> vista_;
    std::vector<TIndexDef> indices_;
    QString indiceActivo_;
    QString camposIndice_;
    std::vector<Clave> orden_;
    std::unique_ptr<detalle::Expresion> filtro_;
    std::vector<std::unique_ptr<TAggregate>> agregados_;
    bool agregadosActivos_ = true;
};

// Empties the open ones of the given sets (a closed set is left closed).
void VaciarActivos(std::initializer_list<TClientDataSet*> conjuntos);

}  // namespace datos
