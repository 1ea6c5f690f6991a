#pragma once
// The two small dialogs of the inventory capture screens:
//   - TFrmPsListaProductos ("Lista de productos"): the store's products to
//     choose a line's product from, sorted and searched by CampoBusqueda,
//     with the current product's characteristics in a panel that folds
//     away. One picker serves the program (FrmPsListaProductos): a capture
//     screen makes it as it opens (freeing the one before), shows it
//     modally for itself, and the choice goes back to that screen's
//     CopiarDatos, called by name.
//   - TFrmPsSinExistencia ("Articulos sin existencia"): the products an
//     exit would leave short, with their quantities.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "common/ClientDataSet.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace datos {
class TDBLista;
}
namespace Ui {
class TFrmPsListaProductos;
class TFrmPsSinExistencia;
}  // namespace Ui

class TFrmPsListaProductos : public QDialog {
    Q_OBJECT
public:
    // Reads the products in the module's transaction (raises fb::Error).
    explicit TFrmPsListaProductos(QWidget* padre = nullptr);
    ~TFrmPsListaProductos() override;

    // The program's picker made anew (the one before freed).
    static TFrmPsListaProductos& Crear();

    datos::TClientDataSet& Productos() { return productos_; }
    datos::TDBLista* Grilla() const;
    QSplitter* Separador() const;
    QMenu* Popup() const { return popup_; }
    QAction* MnuPorNombre() const { return porNombre_; }
    QAction* MnuPorReferencia() const { return porReferencia_; }
    QAction* MnuPorCodigoBarras() const { return porBarras_; }
    QLabel* Caracteristica(int i) const { return valores_.at(i); }
    bool PanelAbierto() const;

    // Sorted by NOMBRE, REFERENCIA or CODIGO_BARRAS, that column first;
    // CampoBusqueda follows, and the capture screen's sort item.
    void Ordenar(const QString& campo);
    // Shown modally for solicitante (its CopiarDatos gets the choice),
    // positioned on the first product whose search column begins with texto.
    void Mostrar(QObject* solicitante, const QString& texto = {});
    // The current product chosen: CopiarDatos of the screen that showed the
    // picker, then the picker closes.
    void Elegir();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarCaracteristicas();

    std::unique_ptr<Ui::TFrmPsListaProductos> ui_;
    datos::TClientDataSet productos_;
    QMenu* popup_ = nullptr;
    QAction* porNombre_ = nullptr;
    QAction* porReferencia_ = nullptr;
    QAction* porBarras_ = nullptr;
    QList<QLabel*> nombres_;
    QList<QLabel*> valores_;
    QPointer<QObject> solicitante_;
};

// The program's picker; null until a capture screen made one.
extern QPointer<TFrmPsListaProductos> FrmPsListaProductos;

class TFrmPsSinExistencia : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsSinExistencia(QWidget* padre = nullptr);
    ~TFrmPsSinExistencia() override;
    // The rows CODIGO, SUBCODIGO, NOMBRE (60), CANTIDAD.
    datos::TClientDataSet& CdsSinExistencia() { return filas_; }
    void Agregar(const QList<TArticuloSinExistencia>& articulos);
    datos::TDBLista* Grilla() const;
    QPushButton* BtnAceptar() const;

private:
    std::unique_ptr<Ui::TFrmPsSinExistencia> ui_;
    datos::TClientDataSet filas_;
};
