#pragma once
// TFrmPsListaConceptos ("Parámetros para ingresos, costos y gastos", option
// 5247): the expense concepts of the income statement (MAYOR_CONCEPTOS) as a
// tree under the three fixed concepts, which are written when the table is
// empty. Its popup adds a concept under "Gastos de Personal" or "Gastos
// Generales" (code MAX + 1, named in the docked TFrmPsDetalleListaConceptos),
// deletes one with its values, and opens the monthly values
// (TFrmPsListaConceptosValores). The fixed concepts can be neither deleted
// nor valued. Every change commits in the screen's own transaction; Escape
// closes.
#include "backoffice/core/TablaBD.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/reports/UntPsDetalleListaConceptos.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TFrmPsListaConceptosValores;

namespace Ui {
class TFrmPsListaConceptos;
}

class TFrmPsListaConceptos : public QWidget {
    Q_OBJECT
public:
    TFrmPsListaConceptos();
    ~TFrmPsListaConceptos() override;

    TTablaBD& Conceptos() { return *conceptos_; }
    QTreeWidget* DbTrLstConceptos() const;
    QMenu* PumConceptos() const { return pumConceptos_; }
    QAction* MnuNuevoPersonal() const { return mnuNuevoPersonal_; }
    QAction* MnuNuevoGenerales() const { return mnuNuevoGenerales_; }
    QAction* MnuEliminar() const { return mnuEliminar_; }
    QAction* MnuValores() const { return mnuValores_; }
    TFrmPsDetalleListaConceptos* Detalle() const { return detalle_; }
    TFrmPsListaConceptosValores* Valores() const { return valores_; }
    // The tree node of a concept (null when none).
    QTreeWidgetItem* Nodo(int codigo) const;
    // The code of the focused node (0 when none).
    int CodigoActual() const;

    // A new concept under padre (2 or 3), its name asked below the tree.
    void NuevoConcepto(int padre);
    void EliminarConceptoClick();
    void AgregarValoresClick();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormCreate();
    void LlenarArbol();
    void ActualizarMenu();
    void AceptarNombre();
    void CancelarNombre();
    void CerrarDetalle();
    void Cerrar();

    std::unique_ptr<Ui::TFrmPsListaConceptos> ui_;
    TTransaccionPantalla datos_;
    std::unique_ptr<TTablaBD> conceptos_;
    QMenu* pumConceptos_ = nullptr;
    QAction *mnuNuevoPersonal_ = nullptr, *mnuNuevoGenerales_ = nullptr, *mnuEliminar_ = nullptr,
            *mnuValores_ = nullptr;
    QPointer<TFrmPsDetalleListaConceptos> detalle_;
    TFrmPsListaConceptosValores* valores_ = nullptr;
};

extern TFrmPsListaConceptos* FrmPsListaConceptos;
