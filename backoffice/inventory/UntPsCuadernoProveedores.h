#pragma once
// The supplier notebook entry of a stored inventory document (the capture's
// finishing opens it modally, the document already committed):
//   - TFrmPsCuadernoProveedores ("Cuaderno proveedores"): the supplier, the
//     supplier's document type and number and the due date of the
//     document's CUADERNO_PROVEEDORES row, its values shown; a modified
//     document linked once updates that row, linked more than once shows
//     the links to delete instead ("Eliminar");
//   - TFrmPsCrearProveedor ("Crear proveedor"): a supplier added on the spot
//     through the module's PROVEEDOR table;
//   - TFrmPsVerificaPro ("Verificación documento proveedor"): whether a
//     supplier's document is in the notebook already.
// The notebook works in a transaction of its own: "Cancelar" rolls back its
// own work only. The rows are written by backoffice/inventory/CuadernoProveedores.h.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/CuadernoProveedores.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TTablaBD;
namespace Ui {
class TFrmPsCuadernoProveedores;
class TFrmPsCrearProveedor;
class TFrmPsVerificaPro;
}  // namespace Ui

class TFrmPsCuadernoProveedores : public QDialog {
    Q_OBJECT
public:
    // Opens on the document (the steps of its opening run here). Raises
    // fb::Error when the store cannot be read.
    TFrmPsCuadernoProveedores(const TDocumentoCuaderno& documento, QWidget* padre = nullptr);
    ~TFrmPsCuadernoProveedores() override;

    // The row being entered and, for a document linked more than once, the
    // links shown (then no row is entered).
    const TFilaCuaderno& Fila() const { return fila_; }
    bool MostrandoVinculos() const;
    // The dialog's own transaction (the quick supplier posts in it).
    TTransaccionPantalla& Datos() { return datos_; }

    QComboBox* CmbProveedor() const;
    QLineEdit* EdtTipoDocumento() const;
    QLineEdit* EdtNumeroDocumento() const;
    QDateEdit* EdtFechaVence() const;
    QLineEdit* EdtValorAntesIva() const;
    QLineEdit* EdtIva() const;
    QLineEdit* EdtNeto() const;
    QTableWidget* GrdVinculos() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;
    QPushButton* BtnEliminar() const;
    QPushButton* BtnCrear() const;

    void Aceptar();
    void Cancelar();
    void Eliminar();
    void Crear();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override { Cancelar(); }

private:
    void CargarProveedores();
    void MostrarVinculos();
    void Habilitar();
    // The notebook's writes committed; on an error rolled back and said
    // (false).
    bool Escribir(const std::function<void(fb::Transaction&)>& escribir);
    // The first of the fields before campo that is empty (null when none).
    QWidget* Faltante(QWidget* campo) const;

    std::unique_ptr<Ui::TFrmPsCuadernoProveedores> ui_;
    TTransaccionPantalla datos_;
    TTablaBD& proveedores_;
    TDocumentoCuaderno doc_;
    TFilaCuaderno fila_;
    QList<TVinculoCuaderno> vinculos_;
};

class TFrmPsCrearProveedor : public QDialog {
    Q_OBJECT
public:
    // A new row of the PROVEEDOR table of datos (opened when closed).
    TFrmPsCrearProveedor(TTransaccionPantalla& datos, QWidget* padre = nullptr);
    ~TFrmPsCrearProveedor() override;

    QLineEdit* EdtIdentificacion() const;
    QLineEdit* EdtVerificacion() const;
    QComboBox* CmbClase() const;
    QLineEdit* EdtNombres() const;
    QPushButton* BtnAceptar() const;

    // The supplier posted and committed; false (the message shown) when it
    // could not be.
    bool Aceptar();
    void Cancelar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override { Cancelar(); }

private:
    // Entering the class: the identification required and not taken.
    void EntrarClase();
    void Habilitar();

    std::unique_ptr<Ui::TFrmPsCrearProveedor> ui_;
    TTransaccionPantalla& datos_;
    TTablaBD& tabla_;
};

class TFrmPsVerificaPro : public QDialog {
    Q_OBJECT
public:
    // Reads in tr; frees itself when closed.
    TFrmPsVerificaPro(fb::Transaction& tr, QWidget* padre = nullptr);
    ~TFrmPsVerificaPro() override;

    QLineEdit* EdtTipoDocumento() const;
    QLineEdit* EdtNumeroDocumento() const;
    void Verificar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsVerificaPro> ui_;
    fb::Transaction& tr_;
};
