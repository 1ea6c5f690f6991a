#pragma once
// The suppliers catalog (PROVEEDOR): TFrmPsCartillaProveedores ("Directorio
// de proveedores", printed "Cartilla de proveedores") and its one-panel
// detail TFrmPsDetalleCartillaProveedores. No prerequisites. A supplier with
// notebook entries cannot be deleted and keeps its identification (its name
// and contact data change); typing a stored supplier's identification in
// create mode turns the screen into its modification once the focus
// reaches "Clase"; a repeated identification refused by the database keeps
// the row in edit with its message. "Cancelar" only cancels the row.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaProveedores;
}

class TFrmPsCartillaProveedores : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaProveedores(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaProveedores : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaProveedores(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaProveedores() override;
    Ui::TFrmPsDetalleCartillaProveedores& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaProveedores> ui_;
    bool conMovimiento_ = false;
};
