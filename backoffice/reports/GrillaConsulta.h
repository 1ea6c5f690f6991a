#pragma once
// TGrillaConsulta: the read-only grid of the query screens, a tree view over
// a TModeloConsulta (backoffice/reports/ModeloConsulta.h): group rows span
// the grid and open on a click, the footers of the groups and of the view
// stand out in bold on a shaded background, the columns the model hides are
// hidden, and a heading band stands over the columns that share it (the
// header doubles its height when any column has one). The header's popup
// offers the column customization: the columns the model lets the user show
// or hide, grouping by the column under the mouse and its removal. A column
// the model locks (ColumnaBloqueada) stays hidden, whatever a saved layout
// says; the columns a layout or the user shows or hides are told to the
// model, so a new read keeps them. Escape is left to the screen.
#include "backoffice/reports/ModeloConsulta.h"

#include <QHeaderView>
#include <QTreeView>

class QMenu;

class TEncabezadoBandas : public QHeaderView {
    Q_OBJECT
public:
    explicit TEncabezadoBandas(QWidget* padre = nullptr);
    bool ConBandas() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void paintSection(QPainter* pintor, const QRect& rect, int seccion) const override;
};

class TGrillaConsulta : public QTreeView {
    Q_OBJECT
public:
    explicit TGrillaConsulta(QWidget* padre = nullptr);

    void SetModelo(TModeloConsulta* modelo);
    TModeloConsulta* Modelo() const { return modelo_; }
    TEncabezadoBandas* Bandas() const { return bandas_; }
    // Opens or closes every group row.
    void ExpandirGrupos(bool expandir);
    // Each visible column as wide as its widest text (heading, rows, footers).
    void AjustarColumnas();
    // The header's popup over a column (logical index; -1: none): one
    // checkable item per column the user may show or hide, then "Agrupar por
    // esta columna" and "Quitar agrupación" (unless the grid offers no
    // grouping). Made per use; the caller shows it.
    QMenu* MenuPersonalizacion(int columna);
    // Whether the header's popup offers grouping (on at first).
    void SetAgrupable(bool agrupable) { agrupable_ = agrupable; }

protected:
    // A group row is one band: its branch, then its caption across the grid.
    void drawRow(QPainter* pintor, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

private:
    void AplicarModelo();
    void SeccionCambiada(int columna, bool oculta);
    TModeloConsulta* modelo_ = nullptr;
    TEncabezadoBandas* bandas_;
    bool agrupable_ = true;
};
