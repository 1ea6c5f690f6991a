#pragma once
// The data-set model of the suite: typed fields, a current record with the
// browse, edit and insert states, the events of a record's life, and the
// links through which grids, labels and item models follow a data set.
//
// TDataSet holds everything that does not depend on where the rows live; a
// derived class keeps the rows. TClientDataSet (common/ClientDataSet.h) keeps
// them in memory; a database-bound table implements the same storage hooks
// (the protected section below), so one item model (common/ModeloDataSet.h)
// and one data-entry grid serve both.
//
// Fields
//   Defined while the data set is closed, in order, with AddField(name, type,
//   size, kind): fkData fields hold stored values; fkCalculated fields are
//   filled by OnCalcFields and never stored in files. Names are unique and
//   found without regard to letter case (FieldByName raises ErrorDatos
//   CampoNoExiste, FindField answers nullptr). Types and what a value holds:
//     ftSmallint (16 bits), ftInteger (32 bits), ftLargeint (64 bits),
//     ftFloat (double), ftCurrency (Moneda: four exact decimals),
//     ftString (text of at most Size characters; longer texts are cut),
//     ftFixedChar (text padded with blanks to exactly Size characters),
//     ftMemo (text without limit), ftBlob (bytes), ftDate, ftDateTime,
//     ftBoolean.
//   A field reads and writes the data set's active record: the row under the
//   cursor in browse state, the edit buffer in edit and insert state, the
//   row being calculated or filtered inside OnCalcFields and OnFilterRecord.
//   Conversions never depend on the machine's locale: numbers are written
//   with '.' decimals and no thousands separator; an integer that does not
//   fit its field raises ErrorDatos ValorNoValido instead of being narrowed;
//   a text that is not a value of the field's type raises ValorNoValido; an
//   empty text stores null.
//   Text() is the text to edit and SetText() the way an editor writes back:
//   OnGetText and OnSetText, when set, take their place (the hook through
//   which a form validates what the user typed). DisplayText() is the text
//   to show, through DisplayFormat when one is set.
//
// States
//   dsInactive (closed), dsBrowse, dsEdit (the current row is being changed
//   in a buffer), dsInsert (a new row, shown at its insertion point until it
//   is posted), and, while a handler runs, dsCalcFields and dsFilter.
//   Moving the cursor while editing posts a modified buffer and drops an
//   unmodified one (CheckBrowseMode). Edit() on an empty data set inserts.
//   Post() asks the links to write pending editor text (UpdateData), fires
//   BeforePost, checks required fields (CampoRequerido), stores the row and
//   fires AfterPost; an error leaves the data set in its editing state with
//   the buffer as it was. Cancel() drops the buffer.
//
// Events (plain callables; an exception from a Before... event stops the
// operation, Abort() stops it silently): Before/AfterOpen, Before/AfterClose,
// Before/AfterInsert, Before/AfterEdit, Before/AfterPost, Before/AfterCancel,
// Before/AfterDelete, Before/AfterScroll, OnNewRecord (defaults of a new
// row), OnCalcFields and OnFilterRecord. Handlers must not open dialogs: a
// handler that finds something to tell records it, and the caller shows it
// after the operation.
//
// Calculated fields are computed when a row is posted, when the cursor
// reaches a row (so every row read through the cursor is fresh), for every
// row loaded from a file, a query or another data set, and on demand
// (Recalcular, RecalcularTodas); with AutoCalcFields on, also after every
// change of a data field while editing (inside BeginUpdate, when next
// read). Rows a view reads without the cursor show the values computed at
// their last calculation.
//
// Links (TDataLink) are told of every change that a view must show; while
// DisableControls is in force they are told nothing, and the last
// EnableControls sends one DataSetChanged. Rows are numbered for links as
// "visible rows": the rows of the data set in its order, plus the new row of
// the insert state at its insertion point.
#include "common/Moneda.h"
#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace datos {

// Type codes are stored in data-set files: never renumber them.
enum TFieldType : quint8 {
    ftUnknown = 0,
    ftSmallint = 1,
    ftInteger = 2,
    ftLargeint = 3,
    ftFloat = 4,
    ftCurrency = 5,
    ftString = 6,
    ftFixedChar = 7,
    ftMemo = 8,
    ftBlob = 9,
    ftDate = 10,
    ftDateTime = 11,
    ftBoolean = 12,
};

enum TFieldKind : quint8 { fkData, fkCalculated };

enum TDataSetState : quint8 { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

// A row's identity: valid while the row exists, whatever the order or filter.
using TBookmark = quint64;

enum TLocateOption : quint8 { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = quint8;

enum TFilterOption : quint8 { foCaseInsensitive = 1 };
using TFilterOptions = quint8;

// An error of a data set: one of the suite's errors (Mensaje() is the
// Spanish text a form shows); Tipo tells callers what failed without
// reading it.
class ErrorDatos : public plataforma::Error {
public:
    enum class Tipo {
        CampoNoExiste,         // no field of that name
        ValorNoValido,         // a value that is not of the field's type or does not fit it
        CampoRequerido,        // a required field left null at post
        ClaveRepetida,         // a key repeated in a unique index
        EstadoNoValido,        // the operation does not fit the data set's state
        ConjuntoVacio,         // the operation needs a row and there is none
        RegistroNoEncontrado,  // a bookmark of a row that is gone or filtered out
        ExpresionNoValida,     // a filter or aggregate text that does not parse
        EstructuraNoValida,    // field or index definitions that cannot be
        ArchivoNoValido,       // a file of another format or field list, or cut short
        ArchivoLectura,        // the file could not be opened
        ArchivoEscritura,      // the file could not be written
        SoloLectura,           // a write to a read-only field
    };
    ErrorDatos(Tipo tipo, const QString& mensaje);
    Tipo TipoError() const { return tipo_; }

private:
    Tipo tipo_;
};

// Raised by Abort(): stops the running operation without a message. Not a
// plataforma::Error, so a handler that shows the suite's errors lets it by.
class Abortado : public std::exception {
public:
    const char* what() const noexcept override { return "Operación abortada"; }
};
[[noreturn]] void Abort();

class TDataSet;

class TField {
public:
    const QString& FieldName() const { return nombre_; }
    TFieldType DataType() const { return tipo_; }
    TFieldKind FieldKind() const { return clase_; }
    int Size() const { return tamano_; }
    // Position in the data set's field list.
    int Index() const { return indice_; }
    TDataSet& DataSet() const { return *ds_; }
    bool Calculated() const { return clase_ == fkCalculated; }
    bool EsNumerico() const;
    bool EsTexto() const;

    bool Required() const { return requerido_; }
    void SetRequired(bool v) { requerido_ = v; }
    bool ReadOnly() const { return soloLectura_; }
    void SetReadOnly(bool v) { soloLectura_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    // Title for grids; the field name when empty.
    QString DisplayLabel() const { return etiqueta_.isEmpty() ? nombre_ : etiqueta_; }
    void SetDisplayLabel(const QString& v) { etiqueta_ = v; }
    // Mask of the suite's formatter (common/Formatos.h: "#,##0.00",
    // "dd/mm/yyyy", ...) for DisplayText of numbers and dates; EditFormat for
    // Text (DisplayFormat when empty). Texts ignore them.
    const QString& DisplayFormat() const { return formato_; }
    void SetDisplayFormat(const QString& v) { formato_ = v; }
    const QString& EditFormat() const { return formatoEdicion_; }
    void SetEditFormat(const QString& v) { formatoEdicion_ = v; }
    // Qt::Alignment flags; 0 means right for numbers, left otherwise.
    int Alignment() const;
    void SetAlignment(int v) { alineacion_ = v; }

    bool IsNull() const;
    // The stored value: int for the 16- and 32-bit types, qlonglong, double,
    // Moneda, QString, QByteArray, QDate, QDateTime, bool; invalid when null.
    QVariant Value() const;
    QString AsString() const;  // null gives ""
    qint32 AsInteger() const;  // null gives 0; raises ValorNoValido when it does not fit
    qint64 AsLargeInt() const;
    double AsFloat() const;     // null gives 0
    Moneda AsCurrency() const;  // null gives 0
    QDate AsDate() const;       // null gives an invalid date
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    // The stored value of the row before the current edit (the value itself
    // in browse state; null for a new row).
    QVariant OldValue() const;

    void SetValue(const QVariant& valor);  // null or invalid clears
    void SetAsString(const QString& v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(Moneda v);
    void SetAsDate(const QDate& v);
    void SetAsDateTime(const QDateTime& v);
    void SetAsBoolean(bool v);
    void SetAsBytes(const QByteArray& v);
    void Clear() { SetValue(QVariant()); }

    QString Text() const;
    QString DisplayText() const;
    void SetText(const QString& texto);

    // Hooks. OnGetText(field, text, display) fills the text shown (display
    // true) or edited; OnSetText(field, text) writes what an editor typed;
    // OnValidate(field, value) may refuse a value by raising before it is
    // stored; OnChange(field) follows every stored change.
    std::function<void(TField&, QString&, bool)> OnGetText;
    std::function<void(TField&, const QString&)> OnSetText;
    std::function<void(TField&, const QVariant&)> OnValidate;
    std::function<void(TField&)> OnChange;

    // The value converted to what this field stores (null stays null).
    // Raises ErrorDatos ValorNoValido.
    QVariant Convertir(const QVariant& valor) const;
    // Text of a stored value of this field, without formats or hooks:
    // numbers as FloatToStr and Moneda::ATexto write them, dates in the short
    // date format, date-times with the long time unless it is midnight.
    QString TextoDe(const QVariant& almacenado) const;

private:
    friend class TDataSet;
    TField(TDataSet* ds, int indice, const QString& nombre, TFieldType tipo, int tamano, TFieldKind clase);
    QString Formatear(const QString& mascara) const;
    QVariant Como(TFieldType tipo) const;

    TDataSet* ds_;
    int indice_;
    QString nombre_;
    TFieldType tipo_;
    int tamano_;
    TFieldKind clase_;
    bool requerido_ = false;
    bool soloLectura_ = false;
    bool visible_ = true;
    int alineacion_ = 0;
    QString etiqueta_;
    QString formato_;
    QString formatoEdicion_;
};

// What a view or a data-aware control hears from its data set. Rows are
// visible-row numbers (see the top of this header).
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    void SetDataSet(TDataSet* ds);
    TDataSet* DataSet() const { return ds_; }
    bool Active() const;

protected:
    friend class TDataSet;
    virtual void ActiveChanged() {}
    virtual void LayoutChanged() {}   // the field list changed
    virtual void DataSetChanged() {}  // anything may have changed
    virtual void RecordInserted(int /*fila*/) {}
    virtual void RecordRemoved(int /*fila*/) {}
    virtual void RecordMoved(int /*de*/, int /*a*/) {}                    // a now stands where the row ended up
    virtual void RecordChanged(int /*fila*/, const TField* /*campo*/) {}  // campo null: the whole row
    virtual void DataSetScrolled(int /*anterior*/, int /*actual*/) {}
    virtual void EditingChanged() {}
    virtual void AggregatesChanged() {}
    // Asked before a post: write what an editor holds into the fields.
    virtual void UpdateData() {}

private:
    TDataSet* ds_ = nullptr;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // ---- Fields ------------------------------------------------------------
    // Only while closed. Sizes: ftString and ftFixedChar need 1 or more; the
    // other types ignore it. Raises EstructuraNoValida for a repeated name.
    TField& AddField(const QString& nombre, TFieldType tipo, int tamano = 0, TFieldKind clase = fkData,
                     bool requerido = false);
    // Closes the data set and removes every field.
    void ClearFields();
    int FieldCount() const { return int(campos_.size()); }
    TField& Fields(int indice) const { return *campos_.at(size_t(indice)); }
    TField& FieldByName(const QString& nombre) const;
    TField* FindField(const QString& nombre) const;
    int IndiceCampo(const QString& nombre) const;  // -1 when missing
    // The same for a name written as a Latin-1 literal, without a QString made of it.
    TField& FieldByName(const char* nombre) const;
    TField* FindField(const char* nombre) const;
    bool HayCalculados() const { return hayCalculados_; }

    // ---- Life ----------------------------------------------------------------
    bool Active() const { return estado_ != dsInactive; }
    TDataSetState State() const;
    void Open();
    void Close();
    bool Modified() const { return modificado_; }
    bool CanModify() const { return !soloLectura_; }
    void SetReadOnly(bool v) { soloLectura_ = v; }

    // ---- Cursor --------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distancia);  // the distance moved
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return Active() && NumeroRegistros() == 0 && estado_ != dsInsert; }
    int RecordCount() const { return Active() ? NumeroRegistros() : 0; }
    // 1-based number of the current record among the visible rows; 0 when
    // there is none.
    int RecNo() const { return fila_ + 1; }
    void SetRecNo(int numero);

    // ---- Editing -------------------------------------------------------------
    void Append();
    void Insert();
    // A row already in edit or insert is left so; a closed set raises.
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified buffer, drops an unmodified one.
    void CheckBrowseMode();
    // Asks the links to write pending editor text into the fields.
    void UpdateRecord();
    // Append, the values to the fields in order (fewer values leave the rest
    // as the defaults made them), Post; a failure cancels the new row.
    void AppendRecord(const QVariantList& valores);

    // ---- Search and bookmarks -------------------------------------------------
    // Moves to the first row (in the data set's order) whose fields, named in
    // campos separated by ';', equal the values. False leaves the cursor.
    bool Locate(const QString& campos, const QVariantList& valores, TLocateOptions opciones = 0);
    // The result fields' values (one value, or a list for several) of the
    // first matching row, without moving; invalid when none matches.
    QVariant Lookup(const QString& campos, const QVariantList& valores, const QString& resultado) const;
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark marca);  // raises RegistroNoEncontrado
    bool BookmarkValid(TBookmark marca) const;

    // ---- Filter ----------------------------------------------------------------
    // A condition over the fields: comparisons (= <> < > <= >=), AND, OR, NOT,
    // parentheses, IN (...), LIKE with % and _, IS [NOT] NULL, + - * /, texts
    // in single quotes, and the functions UPPER, LOWER and TRIM; field names
    // as written or in brackets ([47]). Examples: "CONSECUTIVO_M = 2",
    // "CODIGO_CONCEPTO > 0 AND CANTIDAD > 0 AND DEVUELTO <> 'S'". Raises
    // ExpresionNoValida. It applies while Filtered is on, together with
    // OnFilterRecord.
    void SetFilter(const QString& filtro);
    const QString& Filter() const { return filtro_; }
    void SetFiltered(bool v);
    bool Filtered() const { return filtrado_; }
    void SetFilterOptions(TFilterOptions v);
    TFilterOptions FilterOptions() const { return opcionesFiltro_; }
    std::function<void(TDataSet&, bool&)> OnFilterRecord;
    // Applies OnFilterRecord again (after what it reads changed).
    void Refiltrar();

    // ---- Calculated fields -------------------------------------------------------
    bool AutoCalcFields() const { return autoCalc_; }
    void SetAutoCalcFields(bool v) { autoCalc_ = v; }
    void Recalcular();       // the current record
    void RecalcularTodas();  // every row

    // ---- Views -----------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return controlesSuspendidos_ > 0; }
    // A batch of changes (nested pairs count; TActualizacion below keeps
    // one to a scope): the row changes reach the links as one change per
    // row, when the last EndUpdate runs or before any other notice (so the
    // links still see rows inserted, moved and removed in order), and the
    // aggregates' changes as one at the last EndUpdate; with
    // AutoCalcFields on, the calculated fields of the record being edited
    // are computed when one is next read, at Post or at the last EndUpdate
    // instead of after every field change. What a field reads is the same
    // as without the batch.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return actualizando_ > 0; }
    int FilasVisibles() const;
    // Visible row of the current record; -1 when there is none.
    int FilaActual() const { return fila_; }
    // A value of a visible row without moving the cursor (the edit buffer for
    // the current record while editing).
    const QVariant& ValorVisible(int fila, int campo) const;
    // Moves the cursor to a visible row (the scroll events fire).
    void IrAFila(int fila);
    // A value of a posted row, 0..RecordCount()-1 in the data set's order.
    const QVariant& ValorRegistro(int fila, int campo) const;
    // Text() or DisplayText() of a field on a visible row, hooks included,
    // without moving the cursor (what a grid shows on every row).
    QString TextoVisible(int fila, int campo, bool mostrar) const;

    // ---- Events ----------------------------------------------------------------
    using Evento = std::function<void(TDataSet&)>;
    Evento BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Evento BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Evento BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Evento BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Evento OnNewRecord, OnCalcFields;

    // Name for messages ("CdsDetalle"); empty by default.
    QString Name;

protected:
    // ---- Storage hooks, what a derived data set provides ------------------------
    // Rows are vectors of one value per field (data and calculated fields,
    // in field order) numbered 0..NumeroRegistros()-1 in the data set's
    // order; the base adds the new row of the insert state on top.
    virtual int NumeroRegistros() const = 0;
    virtual const std::vector<QVariant>& Registro(int fila) const = 0;
    // Opens the storage with the defined fields (empty for a client data
    // set) and closes it.
    virtual void AbrirAlmacen() = 0;
    virtual void CerrarAlmacen() = 0;
    // Stores a posted buffer: a new row (fila = -1) or the row at fila.
    // Returns the row's place in the data set's order afterwards, or -1 when
    // it no longer passes the filter. May raise (a repeated key): nothing is
    // stored then, and the buffer is as it was. Otherwise the values may have
    // been taken from the buffer (the post drops it). Other views of the
    // same rows are told by the derived class.
    virtual int GrabarRegistro(std::vector<QVariant>&& buffer, int fila) = 0;
    // Whether a row posted as it is stored may be left unwritten: rows in
    // memory may; a table on the database writes every post (its triggers
    // see it).
    virtual bool DejaIgualSinGrabar() const { return false; }
    virtual void BorrarRegistro(int fila) = 0;
    // Stores freshly calculated values of a row's calculated fields.
    virtual void GuardarCalculados(int fila, const std::vector<QVariant>& buffer) = 0;
    virtual TBookmark MarcaDe(int fila) const = 0;
    virtual int FilaDeMarca(TBookmark marca) const = 0;  // -1 when not in the order
    // The filter text, options or OnFilterRecord changed: apply them again.
    virtual void FiltroCambiado() = 0;
    // The first row, in the data set's order, whose fields equal the values
    // (what Locate and Lookup find), or -1. The base converts the searched
    // values once and compares row by row; a derived set may answer from an
    // index it keeps with its rows.
    virtual int BuscarFila(const std::vector<int>& campos, const QVariantList& valores, TLocateOptions opciones) const;
    // Whether a search over filas rows may be answered from an index the
    // derived set keeps: no options, more than a few rows (a few are passed
    // over faster than any key is made), and data fields that keep an exact
    // text (integers and texts) only.
    bool BusquedaConIndice(const std::vector<int>& campos, TLocateOptions opciones, size_t filas) const;
    // The searched values as the rows hold them: each converted to its
    // field's type, a fixed-length text without its trailing blanks, a null
    // or missing value left invalid. False when one does not convert (no
    // row can match it).
    bool PrepararBuscados(const std::vector<int>& campos, const QVariantList& valores,
                          std::vector<QVariant>& buscados) const;
    // Whether the row at fila holds the prepared values.
    bool Coincide(const std::vector<int>& campos, const std::vector<QVariant>& buscados, TLocateOptions opciones,
                  int fila) const;

    // ---- What derived classes call ----------------------------------------------
    // Raises EstadoNoValido unless the data set is open.
    void ExigirActivo() const;
    void ExigirInactivo() const;
    // Whether a stored row passes OnFilterRecord (true when none is set).
    bool PasaFiltroEvento(const std::vector<QVariant>& fila) const;
    // Computes the calculated fields of a row (no-op without such fields).
    void CalcularEn(std::vector<QVariant>& fila) const;
    // Changes made by the storage itself, in data-set rows (not visible rows):
    // they keep the cursor on its record and tell the links.
    void RegistroInsertado(int fila);
    void RegistroQuitado(int fila);
    void RegistroMovido(int de, int a);
    void RegistroCambiado(int fila);
    // The rows were replaced wholesale (emptied, loaded, reordered,
    // refiltered): the cursor goes to the row of marca when it is still
    // there, else to the first row.
    void DatosReemplazados(TBookmark marca = 0);
    void NotificarAgregados();
    void NotificarEstructura();
    // The storage already holds the rows (a load): open without creating.
    void AbrirConDatos();
    // The buffer being edited when the current record is deleted elsewhere.
    void DescartarEdicion();
    TBookmark MarcaActual() const;
    // Compiled filter pieces for a derived data set.
    const QString& TextoFiltro() const { return filtro_; }

private:
    friend class TField;
    friend class TDataLink;
    enum class Aviso {
        Activo,
        Estructura,
        Datos,
        Insertada,
        Quitada,
        Movida,
        Cambiada,
        Desplazado,
        Edicion,
        Agregados
    };

    const QVariant& ValorActivo(int campo) const;
    void FijarValorActivo(TField& campo, const QVariant& valor);
    void FijarEstado(TDataSetState estado);
    void Avisar(Aviso aviso, int a = -1, int b = -1, const TField* campo = nullptr);
    void Enviar(Aviso aviso, int a, int b, const TField* campo);
    void EnviarPendiente();
    // The calculated fields of the edit buffer, when a batch left them to compute.
    void CompletarCalculos() const;
    void SoltarBuffer();
    void Desplazar(int nuevaFila, bool eventos = true);
    void CalcularActual();
    void IniciarNuevo(int posicion);
    void Nuevo(bool alFinal);
    void ExigirModificable() const;
    void ComprobarRequeridos() const;
    int VisibleDe(int filaRegistro) const;
    int RegistroDe(int filaVisible) const;
    std::vector<int> CamposDe(const QString& lista) const;
    void Disparar(const Evento& evento);
    template <typename T>
    void CambiarFiltro(T& ajuste, const T& valor);

    // The field a name last found, by where the name's characters lie (a
    // literal's never move): a line's routines look up the same few dozen
    // names hundreds of times, and a hit needs no hash. A hit still compares
    // the name, so characters another name reuses only miss.
    struct Atajo {
        const void* donde = nullptr;
        int indice = -1;
    };
    // Two places for each spot of the table, the newer first.
    static constexpr size_t kAtajos = 256;
    static size_t LugarAtajo(const void* donde) {
        return size_t((quint64(quintptr(donde)) * 0x9E3779B97F4A7C15u) >> 57) * 2;
    }
    // The field index of a name found before, -1 otherwise.
    template <typename Nombre>
    int BuscarAtajo(const void* donde, const Nombre& nombre) const {
        const size_t lugar = LugarAtajo(donde);
        for (size_t i = lugar; i < lugar + 2; ++i)
            if (atajos_[i].donde == donde && atajos_[i].indice >= 0 &&
                campos_[size_t(atajos_[i].indice)]->FieldName() == nombre)
                return atajos_[i].indice;
        return -1;
    }
    void GuardarAtajo(const void* donde, int indice) const {
        const size_t lugar = LugarAtajo(donde);
        atajos_[lugar + 1] = atajos_[lugar];
        atajos_[lugar] = {donde, indice};
    }
    void OlvidarAtajos() { atajos_.fill(Atajo()); }

    std::vector<std::unique_ptr<TField>> campos_;
    QHash<QString, int> porNombre_;
    // The names as defined, found without the case-folding copy of porNombre_.
    QHash<QString, int> porNombreExacto_;
    mutable std::array<Atajo, kAtajos> atajos_{};
    std::vector<TDataLink*> enlaces_;
    TDataSetState estado_ = dsInactive;
    std::vector<QVariant> buffer_;
    // Row read by the fields while a handler runs inside calculation or
    // filtering, and the state to report meanwhile.
    mutable const std::vector<QVariant>* lecturaTemporal_ = nullptr;
    mutable std::vector<QVariant>* escrituraTemporal_ = nullptr;
    mutable TDataSetState estadoTemporal_ = dsInactive;
    int fila_ = -1;          // visible row of the current record
    int filaAnterior_ = -1;  // current row before an insert, for Cancel
    bool bof_ = true;
    bool eof_ = true;
    bool modificado_ = false;
    bool soloLectura_ = false;
    bool autoCalc_ = true;
    bool hayCalculados_ = false;
    std::vector<int> calculados_;  // the calculated fields, in order
    bool filtrado_ = false;
    TFilterOptions opcionesFiltro_ = 0;
    QString filtro_;
    int controlesSuspendidos_ = 0;
    bool avisoPendiente_ = false;
    int actualizando_ = 0;
    int filaPendiente_ = -1;  // the row whose change a batch holds back
    bool agregadosPendientes_ = false;
    mutable bool calculoPendiente_ = false;
};

// BeginUpdate for a scope; EndUpdate when it ends (an error raised by the
// EndUpdate of a scope left by an error is dropped).
class TActualizacion {
public:
    explicit TActualizacion(TDataSet& ds) : ds_(ds), errores_(std::uncaught_exceptions()) { ds_.BeginUpdate(); }
    ~TActualizacion() noexcept(false) {
        if (std::uncaught_exceptions() <= errores_) {
            ds_.EndUpdate();
            return;
        }
        try {
            ds_.EndUpdate();
        } catch (...) {
        }
    }
    TActualizacion(const TActualizacion&) = delete;
    TActualizacion& operator=(const TActualizacion&) = delete;

private:
    TDataSet& ds_;
    int errores_;
};

// Splits "A;B; C" into trimmed names.
QStringList SepararCampos(const QString& lista);

// The order of two stored values of a field of that type, as an index
// orders them: -1, 0 or 1, nulls first; texts by their characters, or
// without regard to case with sinMayusculas.
int CompararValores(const QVariant& a, const QVariant& b, TFieldType tipo, bool sinMayusculas = false);
// Two values the same to the last bit: both null (or invalid), or of one
// type and equal, a double by its bits (so that -0 is not taken for 0).
bool ValoresIdenticos(const QVariant& a, const QVariant& b);

// ---- A field of the current row, read by name ---------------------------------------
// The name as a QString or as a Latin-1 literal. A field the set does not have
// raises ErrorDatos (CampoNoExiste); the ...SiExiste readers, for sets that
// lack some of the fields of the rows they stand for (a kit's components, a
// line of another kind), read it as empty instead.

inline QString Texto(const TDataSet& ds, const QString& campo) { return ds.FieldByName(campo).AsString(); }
inline QString Texto(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }
// The text without the blanks around it (CHAR columns come padded).
inline QString TextoRecortado(const TDataSet& ds, const QString& campo) {
    return ds.FieldByName(campo).AsString().trimmed();
}
inline QString TextoRecortado(const TDataSet& ds, const char* campo) {
    return ds.FieldByName(campo).AsString().trimmed();
}
// Null gives 0; raises ErrorDatos when the value does not fit 32 bits.
inline qint32 Entero(const TDataSet& ds, const QString& campo) { return ds.FieldByName(campo).AsInteger(); }
inline qint32 Entero(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsInteger(); }
// The whole 64 bits; null gives 0.
inline qint64 EnteroLargo(const TDataSet& ds, const QString& campo) { return ds.FieldByName(campo).AsLargeInt(); }
inline qint64 EnteroLargo(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsLargeInt(); }
// A count kept in a field of floating type, its fraction dropped.
inline qint64 EnteroTruncado(const TDataSet& ds, const char* campo) { return qint64(ds.FieldByName(campo).AsFloat()); }
// Posts the row being edited or inserted, if there is one.
inline void PostearSiEdita(TDataSet& ds) {
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
}
// Sets destino's field to the value of origen's.
inline void CopiarCampo(TDataSet& destino, const char* campo, const TDataSet& origen, const char* campoOrigen) {
    destino.FieldByName(campo).SetValue(origen.FieldByName(campoOrigen).Value());
}
// The field to write.
inline TField& Campo(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo); }
inline double Real(const TDataSet& ds, const QString& campo) { return ds.FieldByName(campo).AsFloat(); }
inline double Real(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsFloat(); }
inline Moneda Dinero(const TDataSet& ds, const QString& campo) { return ds.FieldByName(campo).AsCurrency(); }
inline Moneda Dinero(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsCurrency(); }
inline QString TextoSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsString() : QString();
}
inline QString TextoSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsString() : QString();
}
inline double RealSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsFloat() : 0.0;
}
inline double RealSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsFloat() : 0.0;
}
// Raises ErrorDatos when the value does not fit 32 bits.
inline qint32 EnteroSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsInteger() : 0;
}
inline qint32 EnteroSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsInteger() : 0;
}
inline qint64 EnteroLargoSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsLargeInt() : 0;
}
inline qint64 EnteroLargoSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsLargeInt() : 0;
}
inline Moneda DineroSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsCurrency() : Moneda();
}
inline Moneda DineroSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->AsCurrency() : Moneda();
}
// The value as the field holds it; null for a field the set lacks.
inline QVariant ValorSiExiste(const TDataSet& ds, const QString& campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->Value() : QVariant();
}
inline QVariant ValorSiExiste(const TDataSet& ds, const char* campo) {
    const TField* f = ds.FindField(campo);
    return f ? f->Value() : QVariant();
}

// Puts a browsed row into edit; a row already in edit or insert, or a closed
// set, is left as it is (TDataSet::Edit raises for a closed set).
inline void Editar(TDataSet& ds) {
    if (ds.State() == dsBrowse)
        ds.Edit();
}

// A number written into a field of the current row; raises ErrorDatos for a
// field the set does not have.
inline void FijarReal(TDataSet& ds, const QString& campo, double valor) { ds.FieldByName(campo).SetAsFloat(valor); }
inline void FijarReal(TDataSet& ds, const char* campo, double valor) { ds.FieldByName(campo).SetAsFloat(valor); }

}  // namespace datos
