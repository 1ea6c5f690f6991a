#pragma once
// TModeloConsulta: the item model of the query screens' grids, over one
// data set (an in-memory one, or a database-bound table). It adds to the data set's rows what a query grid
// shows around them:
//   - a footer row with the view's summaries (maintained aggregates of the
//     data set, TClientDataSet::AddAggregate, so they follow its filter);
//   - grouping by one column: one group row per distinct value (ascending),
//     its data rows as children in the data set's order, and a group footer
//     row as the group's last child with the group's summaries;
//   - banded headings (the band of each column on the header's RolBanda);
//   - the columns' visibility, kept per column so a predefined view can
//     show some and hide the rest; a column left out of the user's column
//     customization (Personalizable off) stays as the screen set it;
//   - the screen's colours of a data cell (EstiloCelda) and the edit of the
//     columns it lets the user type into (Editable, through EditarCelda).
// Cells show the field's DisplayText (its display mask through FormatFloat,
// or its OnGetText for coded columns); the edit role carries the stored
// value, which the spreadsheet export keeps as a number. The footers sum
// through the maintained aggregates of an in-memory data set, and over the
// rows shown for any other.
//
// The export (ExportarModelo) and the grid printing (ImprimirModelo) write a
// model of groups group by group: a group row's caption, its rows, its
// footer; then the view's footer. The model reads the data set again
// whenever it is told of a change; load a query with controls disabled.
#include "common/ClientDataSet.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum class TTipoResumen { Suma, Cuenta };

// One summary of a footer: the column it stands under, its kind and its
// FormatFloat mask (",0.00", "Totales: 0").
struct TResumenConsulta {
    QString Campo;
    TTipoResumen Tipo = TTipoResumen::Suma;
    QString Formato;
};

struct TColumnaConsulta {
    QString Campo;
    QString Titulo;  // empty: the field's DisplayLabel
    QString Banda;   // the heading band over it; empty: none
    bool Visible = true;
    bool Personalizable = true;  // offered by the grid's column customization
    bool Editable = false;       // typed into, when the model has EditarCelda
    // A check box, checked while the value is not 0 (its text stays the
    // field's); an Editable one is ticked by the user through EditarCelda
    // (1 or 0).
    bool Casilla = false;
};

// A column by its field and caption (a UTF-8 literal), shown or hidden, under a band.
TColumnaConsulta ColumnaConsulta(const char* campo, const char* titulo, bool visible = true, const char* banda = "");
TColumnaConsulta ColumnaConsulta(const QString& campo, const QString& titulo, bool visible = true);

enum class TTipoFilaConsulta { Dato, Grupo, PieGrupo, Pie };

// Roles besides Qt's: the kind of a row (TTipoFilaConsulta as int) on every
// cell, the band of a column on the horizontal header, the field of a column
// on the horizontal header, the longest text an editable cell takes (0: any).
enum TRolConsulta : int { RolTipoFila = Qt::UserRole + 40, RolBanda, RolCampo, RolLongitud };

class TModeloConsulta : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TModeloConsulta(QObject* padre = nullptr);
    ~TModeloConsulta() override;

    void SetDataSet(datos::TDataSet* ds);
    datos::TDataSet* DataSet() const { return ds_; }

    void SetColumnas(const std::vector<TColumnaConsulta>& columnas);
    const std::vector<TColumnaConsulta>& Columnas() const { return columnas_; }
    int ColumnaDeCampo(const QString& campo) const;  // -1 when none
    // Shows or hides a column (what the view hides: the views follow
    // columnasCambiadas); unknown fields are ignored.
    void SetColumnaVisible(const QString& campo, bool visible);
    void OcultarTodas();
    bool ColumnaVisible(int columna) const;
    // Hidden and left out of the column customization: no view shows it.
    bool ColumnaBloqueada(int columna) const;

    // The footer's and the groups' summaries; each shows only while its
    // footer is on.
    void SetResumenesPie(const std::vector<TResumenConsulta>& resumenes);
    void SetResumenesGrupo(const std::vector<TResumenConsulta>& resumenes);
    void SetPieVisible(bool v);
    void SetPieGruposVisible(bool v);
    bool PieVisible() const { return pie_; }
    bool PieGruposVisible() const { return pieGrupos_; }

    // Groups by the field (empty: no grouping). Raises ErrorDatos
    // CampoNoExiste for a field the data set lacks.
    void SetAgrupacion(const QString& campo);
    const QString& Agrupacion() const { return agrupacion_; }
    // The caption of a group row from the column's title and the value's
    // shown text; the default gives "<title> : <text>".
    std::function<QString(const QString& titulo, const QString& texto)> TextoGrupo;
    // The screen's Qt::BackgroundRole and Qt::ForegroundRole of a data cell
    // (the data set's visible row and the column's field); invalid: the grid's.
    std::function<QVariant(int fila, const QString& campo, int rol)> EstiloCelda;
    // Stores what the user typed into an Editable column of a data row (the
    // data set's visible row); false keeps the cell as it was. Without it no
    // column is editable.
    std::function<bool(int fila, const QString& campo, const QVariant& valor)> EditarCelda;

    // The footer's stored value of the column's summary (a Moneda, qlonglong
    // or double; invalid when there is none or no rows) and its shown text.
    QVariant ValorPie(const QString& campo) const;
    QString TextoPie(const QString& campo) const;
    int Grupos() const { return int(grupos_.size()); }
    QString TextoDeGrupo(int grupo) const;
    int FilasDeGrupo(int grupo) const;
    QVariant ValorGrupo(int grupo, const QString& campo) const;
    QString TextoPieGrupo(int grupo, const QString& campo) const;
    // The data set's visible row behind an index; -1 for a group or footer row.
    int FilaDatos(const QModelIndex& indice) const;
    TTipoFilaConsulta TipoFila(const QModelIndex& indice) const;
    // Reads the data set again.
    void Reconstruir();

    QModelIndex index(int fila, int columna, const QModelIndex& padre = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& padre = QModelIndex()) const override;
    int columnCount(const QModelIndex& padre = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol = Qt::EditRole) override;

signals:
    // A column was shown or hidden.
    void columnasCambiadas();

private:
    class Enlace;
    struct Grupo {
        QVariant valor;
        QString texto;
        std::vector<int> filas;       // visible rows of the data set
        std::vector<QVariant> sumas;  // one per group summary
    };
    void Leer();
    void AjustarAgregados();
    QString NombreAgregado(const TResumenConsulta& r) const;
    QString TituloColumna(int columna) const;
    QVariant ValorDatos(int fila, int columna, int rol) const;
    int AlineacionResumen(int columna) const;
    int PrimeraVisible() const;
    QVariant Resumir(const std::vector<int>& filas, const TResumenConsulta& r) const;
    static QString TextoResumen(const TResumenConsulta& r, const QVariant& valor);
    int FilasRaiz() const;

    // The in-memory data set behind ds_ (its aggregates), null for a table.
    datos::TClientDataSet* Cds() const;

    datos::TDataSet* ds_ = nullptr;
    std::unique_ptr<Enlace> enlace_;
    std::vector<TColumnaConsulta> columnas_;
    std::vector<TResumenConsulta> resumenesPie_;
    std::vector<TResumenConsulta> resumenesGrupo_;
    bool pie_ = false;
    bool pieGrupos_ = false;
    QString agrupacion_;
    std::vector<int> filas_;  // without grouping
    std::vector<Grupo> grupos_;
    bool leyendo_ = false;
};
