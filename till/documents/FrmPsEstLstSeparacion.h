#pragma once
// TFrmPsEstLstSeparacion, "Lista de separación de articulos por cliente":
// finds a customer's layaways by identification (the store database) and
// opens the advance screen (TFrmPsEstSeparacion) or the invoicing screen
// (TFrmPsEstFacSeparacion) for the current one. The capture screen (code 37)
// fills the inputs and shows it modally; Esc and "Cancelar" end it with
// Cancel.
#include "till/documents/Separacion.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstLstSeparacion;
}
namespace datos {
class TModeloDataSet;
}
class QLineEdit;
class QMenu;
class QTableView;

class TFrmPsEstLstSeparacion : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstLstSeparacion(QWidget* propietario = nullptr);
    ~TFrmPsEstLstSeparacion() override;

    // Inputs.
    TDatosSeparacion Datos;
    bool EnRed = true;                 // a networked till searches
    fb::Database* Tienda = nullptr;    // the store database
    fb::Database* Estacion = nullptr;  // the station file
    TCapturaVenta* Captura = nullptr;  // the sale the invoicing loads into
    TRecalcularLinea Recalcular;       // the capture's RecalcularLinea
    // How the two screens are shown (exec); tests answer them.
    std::function<int(QDialog&)> MostrarPantalla;

    datos::TClientDataSet CdsSeparacion;  // the customer's layaways
    QString NombreCliente;

    QLineEdit* EdtBuscar() const;
    QTableView* VstSugeridos() const;
    QMenu* PumSeparacion() const;

    void EdtBuscarKeyDown(int tecla);
    void BtnCancelarClick();
    void PumSeparacionPopup();
    void MnuAbonarClick();
    void MnuFacturarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void Buscar();
    int Mostrar(QDialog& pantalla);
    std::unique_ptr<Ui::TFrmPsEstLstSeparacion> ui_;
    datos::TModeloDataSet* modelo_ = nullptr;
    QMenu* menu_ = nullptr;
    bool abierto_ = false;
};
