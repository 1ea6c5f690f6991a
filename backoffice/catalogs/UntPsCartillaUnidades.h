#pragma once
// The units catalog (UNIDAD): TFrmPsCartillaUnidades ("Tipos de unidad",
// printed "Cartilla de unidades") and its one-panel detail
// TFrmPsDetalleCartillaUnidades. No prerequisites; a unit that a product
// uses, or that inventory movements name, cannot be deleted; in modify mode
// such a unit keeps code and name locked; typing the code of a stored unit
// in create mode and moving to the name modifies that unit instead.
// "Cancelar" only cancels the row.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaUnidades;
}

inline const QString kUnidadEnProducto =
    QStringLiteral("La unidad no se puede borrar ya que hace parte de un artículo en el inventario");
inline const QString kUnidadConMovimiento = QStringLiteral(
    "La unidad no se puede borrar ya que hace parte de un artículo que presenta movimiento en el inventario");

class TFrmPsCartillaUnidades : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaUnidades(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaUnidades : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaUnidades(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaUnidades() override;
    Ui::TFrmPsDetalleCartillaUnidades& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaUnidades> ui_;
};
