#pragma once
// TDataSetCompacto: an in-memory data set for long read-mostly lists (the
// till's product catalogue, hundreds of thousands of rows loaded at every
// start). Same fields, states, events, cursor, Locate, filters and links as
// every data set (common/DataSet.h); the rows are kept in columns instead of
// a QVariant per value:
//   - numbers, dates and flags as plain values, a column per field, of the
//     field's own width (ftSmallint 2 bytes, ftInteger 4, ftFloat 8, ...);
//     a column of at most 256 distinct values (flags, rates, unit names)
//     keeps a byte a row, the value's number among them;
//   - texts and bytes in one arena, a 4-byte place per value; a text of
//     Latin-1 characters (every text the databases give) takes a byte a
//     character, any other is kept in UTF-8; a column's short texts that
//     repeat ("S", "N", a unit, a shelf) are kept once;
//   - nulls as one bit per value.
// A row read through the cursor, a view or a Locate is made into values when
// it is read, and the last four such rows are kept made: a value read by
// reference (ValorVisible, ValorRegistro) stays valid until four other rows
// have been read or the row changes. What a field reads and writes is
// exactly what a TClientDataSet of the same fields holds.
//
// Order: SetOrden(field) sorts ascending by one data field, texts without
// regard to letter case, nulls first, equal keys in the order the rows came
// in; "" goes back to that order. Every order asked for is kept (and kept up
// to date at every change), so going back to it costs a copy, not a sort.
// New rows, Append or Insert alike, go to the end of the arrival order.
//
// The arrival order may instead be kept by data fields (SetLlegada): every
// load then puts its rows in it, and Reemplazar swaps the rows of some keys
// for new ones in their places, so that a list refreshed by its changed rows
// holds what a fresh load of the whole list holds. Imagen and CargarImagen
// keep the rows with their orders as bytes (a list kept for the next start).
//
// Locate and Lookup on integer and text fields without options find their
// row through a hash of the rows by those fields, made at the first such
// search and made again after a change of those fields.
//
// Not here (a TClientDataSet has them): named and unique indexes,
// aggregates, files, clones.
#include "common/DataSet.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

namespace fb {
class Query;
}

namespace datos {

namespace detalle {
struct AlmacenCompacto;
class Expresion;
}  // namespace detalle

class TDataSetCompacto : public TDataSet {
public:
    TDataSetCompacto();
    ~TDataSetCompacto() override;

    // Opens the data set empty with the defined fields (closing it first).
    void CreateDataSet();
    // Deletes every row and keeps it open (no delete events).
    void EmptyDataSet();

    // Sorted ascending by the data field campo (see the top); "" for the
    // arrival order. Raises CampoNoExiste, EstructuraNoValida for a
    // calculated field.
    void SetOrden(const QString& campo);
    const QString& Orden() const { return campoOrden_; }

    // TClientDataSet::LocalizarInicio: to the first row, in the data set's
    // order, whose field begins with texto, letter case ignored; a binary
    // search when the set is sorted by that text field. False, the cursor
    // left, when none does or texto is empty. Raises CampoNoExiste.
    bool LocalizarInicio(const QString& campo, const QString& texto);
    // The rows, in the data set's order, whose text field campo begins with
    // prefijo, letter case counted (a look at the stored texts, no row made
    // into values). Raises CampoNoExiste.
    std::vector<int> FilasQueEmpiezan(const QString& campo, const QString& prefijo) const;

    // TClientDataSet::CargarConsulta: the rows of a query from its current
    // row to its end, appended without events, its fields made from the
    // engine's description of the columns when the data set has none,
    // otherwise the columns into the fields of the same name. Raises the
    // engine's fb::Error, or ErrorDatos when a value does not fit its field;
    // nothing is kept of a load that failed.
    void CargarConsulta(fb::Query& consulta);

    // The arrival order kept by data fields instead of the order the rows
    // came in: each ascending, nulls first, texts by their bytes with
    // trailing blanks not counted (as Firebird's ORDER BY sorts a text
    // column without a collation), ties in the order they came in.
    // CargarConsulta and Reemplazar put their rows in it; Append and Insert
    // still add theirs at the end. Raises CampoNoExiste.
    void SetLlegada(const QStringList& campos);

    // Takes out the rows whose data fields campos hold one of claves (a value
    // a field each) and puts in the query's rows from its current row to its
    // end, read as CargarConsulta reads them, in the arrival order; the
    // orders kept stay kept. The cursor goes to the first row. Raises as
    // CargarConsulta, the rows left as they were.
    void Reemplazar(const QStringList& campos, const std::vector<QVariantList>& claves, fb::Query& consulta);

    // The rows with their kept orders as bytes, for CargarImagen of a data
    // set of the same fields on this machine.
    QByteArray Imagen() const;
    // Opens the data set with the rows of an Imagen made by a data set of the
    // same fields (names, types, sizes, in order), the cursor on the first
    // row. Raises ErrorDatos (EstructuraNoValida) when the bytes are not one,
    // the data set left as it was.
    void CargarImagen(const QByteArray& imagen);

    // Bytes the rows hold: columns, arena, null bits, orders and hashes.
    size_t BytesOcupados() const;

protected:
    int NumeroRegistros() const override;
    const std::vector<QVariant>& Registro(int fila) const override;
    void AbrirAlmacen() override;
    void CerrarAlmacen() override;
    int GrabarRegistro(std::vector<QVariant>&& buffer, int fila) override;
    void BorrarRegistro(int fila) override;
    void GuardarCalculados(int fila, const std::vector<QVariant>& buffer) override;
    TBookmark MarcaDe(int fila) const override;
    int FilaDeMarca(TBookmark marca) const override;
    void FiltroCambiado() override;
    int BuscarFila(const std::vector<int>& campos, const QVariantList& valores, TLocateOptions opciones) const override;

private:
    // A stored row made into values.
    struct Copia {
        quint32 fila = 0xFFFFFFFFu;
        std::vector<QVariant> valores;
    };

    const std::vector<QVariant>& Copiar(quint32 fisica) const;
    void OlvidarCopia(quint32 fisica) const;
    void OlvidarCopias() const;
    bool Pasa(quint32 fisica) const;
    bool Menor(int campo, quint32 a, quint32 b) const;
    // The place of a stored row in the view; -1 when it is not in it.
    int Posicion(quint32 fisica) const;
    int PosicionNueva(quint32 fisica) const;
    std::vector<quint32>& OrdenDe(int campo);
    void ReconstruirVista();
    void CompilarFiltro();
    // The query's columns and the fields they go to.
    std::vector<std::pair<int, int>> MapaColumnas(fb::Query& consulta) const;
    // The query's rows appended to the store, nothing kept of a read that fails.
    void Anexar(fb::Query& consulta, const std::vector<std::pair<int, int>>& mapa);
    // The live rows into the arrival order, rows from primera on being the
    // new ones, the deleted ones dropped: where each stored row went (or -1),
    // empty when none moved; *ordenesVigentes tells whether the kept orders
    // still hold (without the new rows).
    std::vector<quint32> OrdenarLlegada(quint32 primera, bool* ordenesVigentes);

    std::unique_ptr<detalle::AlmacenCompacto> almacen_;
    std::unique_ptr<detalle::Expresion> filtro_;
    std::vector<quint32> vista_;  // stored rows in the data set's order
    QString campoOrden_;
    int indiceOrden_ = -1;
    std::vector<int> llegada_;
    mutable std::array<Copia, 4> copias_;
    mutable size_t siguienteCopia_ = 0;
};

}  // namespace datos
