#pragma once
// The services catalog (SERVICIO): TFrmPsCartillaServicios ("Servicios",
// printed "Cartilla de servicios") and its tabbed detail
// TFrmPsDetalleCartillaServicios. No prerequisites; a service sold once
// (a RESUMEND line of class 2) cannot be deleted; "Cancelar" only cancels
// the row. The rate editor takes at most two digits; empty stores null and
// shows "Excluido".
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaServicios;
}

inline const QString kServicioConMovimiento =
    QStringLiteral("El servicio no se puede borrar ya que presenta movimiento a la fecha");
inline const QString kTarifaSuperior = QStringLiteral("No se puede superar el 100% de tarifa.");
inline const QString kTarifaNegativa = QStringLiteral("La tarifa no puede ser negativa");

class TFrmPsCartillaServicios : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaServicios(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaServicios : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaServicios(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaServicios() override;
    Ui::TFrmPsDetalleCartillaServicios& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaServicios> ui_;
};
