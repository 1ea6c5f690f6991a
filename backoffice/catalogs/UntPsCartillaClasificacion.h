#pragma once
// The classifications catalog (CLASIFICACION): TFrmPsCartillaClasificacion
// ("Clasificaciones", sorted by code, printed "Cartilla de clasificación")
// and its tabbed detail TFrmPsDetalleCartillaClasificacion. It needs a code
// structure first. No delete guard: a delete the database refuses (the
// classification has products or sub-classifications) is shown with the
// engine's reason and the row stays. The detail keeps the inventory
// accounts per document type (CUENTA_DOCUMENTO) with their propagation to
// the classifications below; "Cancelar" rolls the screen's work back.
#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaClasificacion;
}

inline const QString kSinEstructura = QStringLiteral(
    "Debe definir primero la estructura de las clasificaciones.\nVaya al menu parámetros - opción estructura "
    "clasificación.");

class TFrmPsCartillaClasificacion : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaClasificacion(QWidget* padre = nullptr);

protected:
    QString Prerrequisitos() override;
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaClasificacion : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaClasificacion(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaClasificacion() override;
    Ui::TFrmPsDetalleCartillaClasificacion& Controles() { return *ui_; }
    TCuentasInventario& CuentasInventario() { return cuentas_; }
    // The store's own entry and exit types were added (cleared on showing).
    bool CuentasPreparadas() const { return cuentasPreparadas_; }

    // The code editor was left: the parent's characteristic names fill the
    // empty ones.
    void CaracteristicasDelPadre();
    // The tab sheet changed: back to "Generalidades" without a code; the
    // inventory sheet gets its rows and reads them.
    void PagDetalleChange(int indice);

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString CodigoTecleado() const;

    std::unique_ptr<Ui::TFrmPsDetalleCartillaClasificacion> ui_;
    TCuentasInventario cuentas_;
    datos::TModeloDataSet modeloCuentas_;
    bool cuentasPreparadas_ = false;
};
