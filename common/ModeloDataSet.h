#pragma once
// TModeloDataSet: the Qt item model over a data set (TDataSet, so an
// in-memory set and a database-bound table alike), for QTableView grids and
// the data-entry grid. Several models (and other links) may follow one data
// set; each keeps its own columns.
//
// Rows are the data set's visible rows (its rows in order, plus a new row
// being inserted); row changes reach views as row insertions, removals and
// moves, so an open editor and the current index survive a post.
// Columns are a list of TColumna (field, title, alignments, width, read-only,
// visible, edit button); with no list, one column per visible field,
// rebuilt when the fields change.
// Roles: DisplayRole the field's DisplayText (its display mask through the
// suite's formatter, or OnGetText); EditRole its Text; Qt::UserRole the
// stored value; TextAlignmentRole the column's or the field's alignment.
// setData writes through the field's SetText (OnSetText, the validation
// hook), after moving the data set to the row and putting it into edit;
// with PostarAlEditar (the default) it posts at once. An error is not
// thrown through Qt: setData answers false, UltimoError() keeps the message
// and errorDatos() carries it to the form, which shows it.
#include "common/DataSet.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace datos {

struct TColumna {
    QString FieldName;
    QString Titulo;  // empty: the field's DisplayLabel
    int AlineacionTitulo = int(Qt::AlignCenter);
    int Alineacion = 0;  // 0: the field's
    int Ancho = 64;      // pixels
    bool ReadOnly = false;
    bool Visible = true;
    bool Boton = false;  // the cell has an edit button
    // Title style for the grids (0 or empty: the grid's own); colours 0xRRGGBB.
    QString FuenteTitulo = {};
    int TamanoTitulo = 0;
    quint32 ColorTitulo = 0;
    quint32 FondoTitulo = 0;
    bool ConColorTitulo = false;
    bool ConFondoTitulo = false;
};

// A column of campo with its title and width, read-only or not.
inline TColumna ColumnaDe(const QString& campo, const QString& titulo, int ancho, bool soloLectura = false) {
    TColumna c;
    c.FieldName = campo;
    c.Titulo = titulo;
    c.Ancho = ancho;
    c.ReadOnly = soloLectura;
    return c;
}

class TModeloDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloDataSet(QObject* padre = nullptr);
    ~TModeloDataSet() override;

    void SetDataSet(TDataSet* ds);
    TDataSet* DataSet() const;

    // An empty list goes back to one column per visible field.
    void SetColumnas(const std::vector<TColumna>& columnas);
    int AgregarColumna(const TColumna& columna);
    const std::vector<TColumna>& Columnas() const { return columnas_; }
    const TColumna& Columna(int i) const { return columnas_.at(size_t(i)); }
    void CambiarColumna(int i, const TColumna& columna);
    // The column's field; nullptr when the data set lacks it or is closed.
    TField* CampoDeColumna(int columna) const;
    int ColumnaDeCampo(const QString& campo) const;  // -1 when none
    // Whether a cell can be edited: column, field and data set allow it.
    bool Editable(int columna) const;

    bool PostarAlEditar() const { return postar_; }
    void SetPostarAlEditar(bool v) { postar_ = v; }
    const QString& UltimoError() const { return ultimoError_; }

    int rowCount(const QModelIndex& padre = QModelIndex()) const override;
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol = Qt::EditRole) override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

signals:
    // The data set's current row (-1 for none).
    void filaActualCambiada(int fila);
    void estadoCambiado();
    void agregadosCambiados();
    void columnasCambiadas();
    // Before a post: views write what their editors hold (connect directly).
    void actualizarDatos();
    void errorDatos(const QString& mensaje);

private:
    class Enlace;
    friend class Enlace;
    void Reiniciar();
    void Comprobar();
    void ColumnasAutomaticas();

    std::unique_ptr<Enlace> enlace_;
    std::vector<TColumna> columnas_;
    bool automaticas_ = true;
    int filas_ = 0;
    bool postar_ = true;
    QString ultimoError_;
};

}  // namespace datos
