#pragma once
// The product tickets (option 1250):
//   - TFrmPsTiquetesProductos ("Tiquetes de productos"): the check tree of
//     the products ("Todos los articulos", classifications, products) above
//     the cards of the checked products (TVistaTarjetas cxVstTiquetes, rows
//     styled EstiloCampo0 to EstiloCampo21), sorted as the tree is; the
//     cards' popup "Ver opciones", "Ver como (Excel, txt, html, xml)" and
//     "Imprimir". The layout (rows shown, their order, captions, alignments
//     and styles) is the user's per option, loaded on opening and saved on
//     closing (TFrmConfiguracion::Defectos);
//   - TFrmPsOpcionesTiquetes ("Opciones de formato", not modal, on top):
//     "  Opciones de campo  " for the focused card row (font, colours,
//     marks, alignments, its caption) and " Datos a mostrar " (the rows
//     shown). Closing it only hides it.
// What is read, without widgets: backoffice/inventory/TiquetesProductos.h.
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QMenu;
class QSortFilterProxyModel;
class TEstiloCampo;
class TQvcxDBTreeList;
class TVistaTarjetas;
namespace impresion {
class TImpresora;
}
namespace Ui {
class TFrmPsTiquetesProductos;
class TFrmPsOpcionesTiquetes;
}  // namespace Ui

class TFrmPsOpcionesTiquetes : public QDialog {
    Q_OBJECT
public:
    TFrmPsOpcionesTiquetes(TVistaTarjetas& vista, QWidget* padre = nullptr);
    ~TFrmPsOpcionesTiquetes() override;
    Ui::TFrmPsOpcionesTiquetes& Controles() { return *ui_; }

    // " Datos a mostrar " built again from the view's rows.
    void LlenarDatos();
    // "  Opciones de campo  " filled from the focused card row.
    void MostrarFila();

private:
    void Aplicar();
    void DatoCambiado(class QListWidgetItem* item);

    std::unique_ptr<Ui::TFrmPsOpcionesTiquetes> ui_;
    TVistaTarjetas& vista_;
    bool llenando_ = false;
};

class TFrmPsTiquetesProductos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsTiquetesProductos(QWidget* padre = nullptr);
    ~TFrmPsTiquetesProductos() override;

    TQvcxDBTreeList* Arbol() const;
    TVistaTarjetas* Tarjetas() const;
    TFrmPsOpcionesTiquetes* Opciones() const { return opciones_.get(); }
    QMenu* PumTarjetas() const { return pumTarjetas_; }
    datos::TClientDataSet& Lista() { return lista_; }
    // No product: the form is closing itself.
    bool Rechazada() const { return rechazada_; }

    // The popup's items.
    void VerOpcionesClick();
    void VerComoClick();
    void ImprimirClick();
    // The cards on the printer, as many across and down as a page holds.
    // Raises the printer's errors (the job is abandoned).
    void ImprimirTarjetas(impresion::TImpresora& impresora);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void Cerrar();
    void Defectos(const QString& modo);
    void OrdenarComoArbol(int columna, Qt::SortOrder orden);

    std::unique_ptr<Ui::TFrmPsTiquetesProductos> ui_;
    datos::TClientDataSet lista_;
    datos::TModeloDataSet modelo_;
    QSortFilterProxyModel* marcados_ = nullptr;
    std::unique_ptr<TFrmPsOpcionesTiquetes> opciones_;
    QMenu* pumTarjetas_ = nullptr;
    int opcion_ = 0;
    bool rechazada_ = false;
    bool guardado_ = false;
};
