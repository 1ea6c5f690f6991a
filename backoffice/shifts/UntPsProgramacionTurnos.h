#pragma once
// TFrmPsProgramacionTurnos ("Programación de turnos"): the chart of the
// shift programming, an MDI child maximised on activation. The tree shows
// the store's root "Almacen", its tills, their shifts and the cashiers of
// each shift (CAJAS_TURNOS, rebuilt from CAJAXUSUARIOXTURNO as the screen
// opens). Behind the side button, the pages "Cajas", "Turnos" and "Usuarios"
// (users from code 2): a row dragged onto a node inserts a till under the
// root, a shift under a till node or a cashier under a shift node (which
// programs that cashier); a node dragged onto another goes under it.
// "Borrar nodo" (Delete) removes the node's programming and commits; Esc
// closes, and closing commits.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/shifts/Turnos.h"
#include "common/ModeloDataSet.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QMimeData;
class QTableView;
class QTreeWidgetItem;

namespace Ui {
class TFrmPsProgramacionTurnos;
}

class TFrmPsProgramacionTurnos : public QWidget {
    Q_OBJECT
public:
    // The side pages, in their order.
    enum : int { kPaginaCajas = 0, kPaginaTurnos = 1, kPaginaUsuarios = 2 };

    explicit TFrmPsProgramacionTurnos(QWidget* padre = nullptr);
    ~TFrmPsProgramacionTurnos() override;

    Ui::TFrmPsProgramacionTurnos& Controles() { return *ui_; }
    TTransaccionPantalla& Datos() { return *datos_; }
    QMenu* PumOrgChart() const { return pumOrgChart_; }
    QAction* MnuBorrarNodo() const { return mnuBorrarNodo_; }
    QAction* Mnu3D() const { return mnu3D_; }
    QAction* MnuExpandir() const { return mnuExpandir_; }
    QAction* MnuContraer() const { return mnuContraer_; }

    // The chart's item of a node (null when it is not shown).
    QTreeWidgetItem* Nodo(qint64 codigo) const;
    // What dragging the current row of a side page carries, and what
    // dragging a node carries.
    static QMimeData* DatosArrastre(int pagina);
    static QMimeData* DatosArrastreNodo(qint64 codigo);
    // A drop on the chart: a side page's row inserts its node under
    // destino, a node moves under destino.
    void Soltar(const QMimeData& datos, QTreeWidgetItem* destino);

    bool PanelAbierto() const;
    void AbrirPanel(bool abrir);
    void MnuBorrarNodoClick();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Abrir();
    void Activar();
    // The chart from CAJAS_TURNOS, the node of codigo selected.
    void CargarArbol(qint64 seleccionar);
    void InsertarDesdePagina(int pagina, QTreeWidgetItem* destino);
    void MoverNodo(qint64 codigo, QTreeWidgetItem* destino);
    void PumOrgChartPopup();
    QTableView* Grilla(int pagina) const;
    // The side table's current row as the grid shows it.
    TTablaBD& FilaDePagina(int pagina);

    std::unique_ptr<Ui::TFrmPsProgramacionTurnos> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD *cajas_ = nullptr, *turnos_ = nullptr, *usuarios_ = nullptr;
    datos::TModeloDataSet modeloCajas_, modeloTurnos_, modeloUsuarios_;
    std::map<qint64, TNodoTurnos> nodos_;
    QMenu* pumOrgChart_ = nullptr;
    QAction *mnuBorrarNodo_ = nullptr, *mnu3D_ = nullptr, *mnuExpandir_ = nullptr, *mnuContraer_ = nullptr;
    QPointer<QObject> origenArrastre_;
    QPoint inicioArrastre_;
    bool abierta_ = false;
    bool conectada_ = false;
    bool cerrada_ = false;
};
