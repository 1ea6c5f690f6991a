#pragma once
// TDBLista: the read-only pick-list grid of the till's lists (products,
// services, sellers, the lines of a sale). A QTableView over a
// TModeloDataSet of its own that follows the data set's cursor both ways,
// selects whole rows, and searches by typing: printable keys build a search
// text that moves the data set to the first row whose first column (the
// column shown first, whatever its place in the model) begins with it
// (LocalizarInicio of its client or compact data set); a key that would
// match nothing is not added, Backspace takes the last one back. With no
// rows it reads "No hay información disponible".
//
// Keys reach OnTecla first (the forms turn them into function codes there);
// true means the form used the key.
//
// A pick list may have one tick column (SetColumnaMarca): its field holds
// "S" or "N", drawn as a tick box; a click on its cell or the space key
// turns the current row's mark over, posted at once.
#include "common/ClientDataSet.h"
#include "common/DataSetCompacto.h"
#include "common/ModeloDataSet.h"

#include <QTableView>

#include <functional>

class QKeyEvent;

namespace datos {

class TDBLista : public QTableView {
    Q_OBJECT
public:
    explicit TDBLista(QWidget* padre = nullptr);
    ~TDBLista() override;

    void SetDataSet(TClientDataSet* ds);
    // A compact data set instead; DataSet() then answers null.
    void SetDataSet(TDataSetCompacto* ds);
    void SetDataSet(std::nullptr_t) { SetDataSet(static_cast<TClientDataSet*>(nullptr)); }
    TClientDataSet* DataSet() const { return cliente_; }
    TModeloDataSet* Modelo() const { return modelo_; }
    // The columns in the model's order (hidden ones stay in the model).
    void SetColumnas(const std::vector<TColumna>& columnas);

    // The column of campo shown first (nothing when the grid lacks it).
    void MoverColumnaPrimera(const QString& campo);
    // The field of the column shown first; empty when none.
    QString CampoPrimeraColumna() const;
    // Columns the search by typing leaves alone when they stand first.
    void SetSinBusqueda(const QString& campo) { sinBusqueda_ << campo; }
    // The sort arrow on campo's column, the others without.
    void MarcarOrden(const QString& campo, bool descendente);
    // After the data set was sorted by campo: its column first with the
    // arrow, the search text dropped.
    void MostrarOrden(const QString& campo, bool descendente = false);

    // The search text typed so far, and its end.
    const QString& TextoBusqueda() const { return busqueda_; }
    void CancelarBusqueda() { busqueda_.clear(); }
    // Searches texto on the first column as typing would; true when found.
    bool Buscar(const QString& texto);

    // The tick column of campo (its column must be in the grid).
    void SetColumnaMarca(const QString& campo);
    // "S" becomes "N" and anything else "S" on the current row.
    void InvertirMarca();

    std::function<bool(QKeyEvent*)> OnTecla;
    static const QString kSinInformacion;
    // What the grid reads with no rows (kSinInformacion unless set).
    void SetTextoVacio(const QString& texto) { textoVacio_ = texto; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;
    void showEvent(QShowEvent* evento) override;

private:
    void Sincronizar();
    void Enlazar(TDataSet* ds, std::function<bool(const QString&, const QString&)> localizar);

    TDataSet* ds_ = nullptr;
    TClientDataSet* cliente_ = nullptr;
    // The data set's search by typing.
    std::function<bool(const QString&, const QString&)> localizar_;
    TModeloDataSet* modelo_;
    QString busqueda_;
    QStringList sinBusqueda_;
    QString campoMarca_;
    QString textoVacio_ = kSinInformacion;
    bool sincronizando_ = false;
    // The data set's row moved while the list was hidden.
    bool sincronizarAlMostrar_ = false;
};

// Writes texto (kSinInformacion, say) at the top of an item view's empty
// viewport; the grids call it from their paintEvent.
void PintarTextoVacio(QAbstractItemView& vista, const QString& texto);

}  // namespace datos
