#pragma once
// The promotions catalog (PROMOCION, option 1236): the list
// TFrmPsCartillaPromociones ("Promociones", printed "Cartilla de
// promociones"), its detail TFrmPsDetalleCartillaPromociones with
// "Generalidades" and the items the promotion applies to
// (APLICAR_PROMOCION), and the non-modal picker TFrmPsAplicarPromocion from
// which products, services or classifications are dragged onto the items.
//
// The list needs classifications and products; it counts the services once
// ("Adicionar servicio" needs one). A promotion is deleted without a guard
// (its items go with it, by the table's trigger). Items are posted into the
// screen's transaction as they are dropped: "Aceptar" commits them with the
// promotion, "Cancelar" rolls all of them back.
#include "backoffice/catalogs/Promociones.h"
#include "backoffice/catalogs/UntPsCartilla.h"

#include <QPointer>

class QMenu;
class QMimeData;

namespace datos {
class TDBLista;
}

namespace Ui {
class TFrmPsDetalleCartillaPromociones;
class TFrmPsAplicarPromocion;
}  // namespace Ui

class TFrmPsCartillaPromociones : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaPromociones(QWidget* padre = nullptr);
    // The services counted as the list was made.
    int NumeroServicios() const { return servicios_; }

protected:
    QString Prerrequisitos() override;
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;

private:
    int servicios_ = 0;
};

class TFrmPsAplicarPromocion;

class TFrmPsDetalleCartillaPromociones : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaPromociones(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaPromociones() override;
    Ui::TFrmPsDetalleCartillaPromociones& Controles() { return *ui_; }
    // The promotion's items (APLICAR_PROMOCION of the current promotion).
    TTablaBD& Items() { return *items_; }
    QMenu* PumItems() const { return pumItems_; }
    // The picker while it lives (null otherwise).
    TFrmPsAplicarPromocion* Selector() const { return selector_; }

    // "Naturaleza" chosen: the gift cleared, the value's caption and the
    // gift editors by the kind.
    void CmbTipoChange();
    // "Producto / Servicio" chosen: the gift editor's list.
    void CmbTipoConceptoChange();
    // A gift chosen in the gift editor.
    void CmbObsequioChange(int indice);
    // Ctrl+A in the gift editor.
    void LimpiarObsequio();
    void PagPromocionChange();
    // "Adicionar producto", "Adicionar servicio", "Adicionar clasificación".
    void AdicionarItems(promociones::TFuente fuente);
    // The drop of the picker's rows (what its drag carries): each becomes an
    // item, posted, and leaves the picker's list. False when nothing was
    // added (another kind of data, a refused post).
    bool SoltarItems(const QMimeData& datos);
    // Delete in the items grid.
    void BorrarItem();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    qint64 Promocion() const;
    bool Editando() const;
    // The editors that follow the row: the value's caption and the gift's
    // (without clearing anything), the weekdays, the items.
    void MostrarFila();
    void MostrarNaturaleza();
    void MostrarObsequio();
    void MostrarDias();
    void EscribirDias();
    void RefrescarItems();
    std::vector<promociones::TItem> ItemsActuales() const;
    void MostrarEditoresObsequio(bool visibles);

    std::unique_ptr<Ui::TFrmPsDetalleCartillaPromociones> ui_;
    std::unique_ptr<TTablaBD> items_;
    datos::TModeloDataSet modeloItems_;
    QMenu* pumItems_ = nullptr;
    QPointer<TFrmPsAplicarPromocion> selector_;
    qint64 promocionItems_ = 0;
    bool mostrandoDias_ = false;
};

// The picker: a window of its own (not modal) with one page per source, only
// the chosen one shown, read through a transaction of its own. A press and
// a move in a grid drag its selected rows (several in the products' grid).
class TFrmPsAplicarPromocion : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsAplicarPromocion(QWidget* padre = nullptr);
    ~TFrmPsAplicarPromocion() override;

    // Shows the source's page with what the promotion lacks (and not tiene,
    // what the detail holds) and shows the window. Raises fb::Error.
    void Abrir(promociones::TFuente fuente, qint64 promocion, const std::vector<promociones::TItem>& tiene);
    promociones::TFuente Fuente() const { return fuente_; }
    datos::TDBLista* Grilla(promociones::TFuente fuente) const;
    datos::TClientDataSet& Filas(promociones::TFuente fuente);
    // The selected rows of the page shown, top to bottom (the current row
    // when none is selected).
    std::vector<promociones::TItem> Seleccionados() const;
    // What a drag of the selected rows carries (the caller owns it).
    QMimeData* DatosArrastre() const;
    // Takes these rows out of the page's list (nothing else is deleted).
    void Quitar(const std::vector<promociones::TItem>& items);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Arrastrar();

    std::unique_ptr<Ui::TFrmPsAplicarPromocion> ui_;
    std::unique_ptr<fb::Transaction> tr_;
    datos::TClientDataSet filas_[3];
    promociones::TFuente fuente_ = promociones::kProducto;
    QPoint inicioArrastre_;
    QModelIndex presionada_;
    bool arrastrando_ = false;
};
