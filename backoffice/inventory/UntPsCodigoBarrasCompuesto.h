#pragma once
// The composite barcode layouts (option 5244):
//   - TFrmPsCodigoBarrasCompuesto ("Definición de captura por código de
//     barras compuesto"): the layouts of CODIGO_COMPUESTO on the catalog
//     framework, "Crear" (Insert), "Modificar" (Enter), "Borrar" (Delete:
//     the layout with its fields and products, after "¿Desea eliminar el
//     código de barras compuesto?");
//   - TFrmPsDetalleCodigoBarrasCompuesto, docked in it: "Descripción", the
//     tab "Configuración" (the fields, with "Configurar código de barras"
//     and "Eliminar elemento del codigo de barras") and "Artículos
//     asociados" (the products, "Agregar producto(s)", Delete removes one);
//     "Aceptar" commits the layout as a whole, "Cancelar" rolls it back
//     whole, both in the list's own transaction;
//   - TFrmPsConfiguracionBarras ("Configuración codigo de barras
//     compuesto"): each concept's width and decimals, "Insertar" stores the
//     current one and places every field again;
//   - TFrmPsListaArticulosBarras ("Lista de productos disponibles para
//     agregar"): the products no layout uses, ticked under "AGREGAR".
// The rules without widgets: backoffice/inventory/CodigoBarrasCompuesto.h.
#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/ClientDataSet.h"

#include <QDialog>

class QMenu;
class QTableView;
namespace datos {
class TDBLista;
}
namespace Ui {
class TFrmPsDetalleCodigoBarrasCompuesto;
class TFrmPsConfiguracionBarras;
class TFrmPsListaArticulosBarras;
}  // namespace Ui

class TFrmPsCodigoBarrasCompuesto : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCodigoBarrasCompuesto(QWidget* padre = nullptr);

    // The layout's fields and products, in the screen's transaction (open
    // once a detail has shown them).
    TTablaBD& Campos();
    TTablaBD& Articulos();

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool ConfirmarBorrado() override;
    void BorrarDependientes() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCodigoBarrasCompuesto : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCodigoBarrasCompuesto(TFrmPsCodigoBarrasCompuesto& lista);
    ~TFrmPsDetalleCodigoBarrasCompuesto() override;
    Ui::TFrmPsDetalleCodigoBarrasCompuesto& Controles() { return *ui_; }
    QMenu* PumConfiguracion() const { return pumConfiguracion_; }
    QMenu* PumArticulos() const { return pumArticulos_; }

    // The layout's code (the row being edited).
    qint64 Codigo();
    // The popups' items.
    void ConfigurarClick();
    void EliminarElementoClick();
    void AgregarProductosClick();
    // The product under the grid's cursor removed, after its question.
    void BorrarArticulo();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarDetalles();

    std::unique_ptr<Ui::TFrmPsDetalleCodigoBarrasCompuesto> ui_;
    TFrmPsCodigoBarrasCompuesto& compuesto_;
    datos::TModeloDataSet modeloCampos_, modeloArticulos_;
    QMenu* pumConfiguracion_ = nullptr;
    QMenu* pumArticulos_ = nullptr;
};

class TFrmPsConfiguracionBarras : public QDialog {
    Q_OBJECT
public:
    // Over the fields of layout codigo (campos filtered to it).
    TFrmPsConfiguracionBarras(TTablaBD& campos, qint64 codigo, QWidget* padre = nullptr);
    ~TFrmPsConfiguracionBarras() override;
    Ui::TFrmPsConfiguracionBarras& Controles() { return *ui_; }

    // The four concepts: CONCEPTO, DESCRIPCION, ANCHO, FORMATO, EDITADO.
    datos::TClientDataSet CdsConceptos;

    void BtnInsertarClick();
    // A width or decimals editor left: its text checked and kept.
    void EditorSalida(QLineEdit* editor);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarConcepto();

    std::unique_ptr<Ui::TFrmPsConfiguracionBarras> ui_;
    TTablaBD& campos_;
    qint64 codigo_;
};

class TFrmPsListaArticulosBarras : public QDialog {
    Q_OBJECT
public:
    // The products no layout uses, read in tr. Raises fb::Error.
    explicit TFrmPsListaArticulosBarras(fb::Transaction& tr, QWidget* padre = nullptr);
    ~TFrmPsListaArticulosBarras() override;
    datos::TDBLista* Grilla() const;

    // CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, MARCA ('S' ticked).
    datos::TClientDataSet CdsProductos;

private:
    std::unique_ptr<Ui::TFrmPsListaArticulosBarras> ui_;
};
