#pragma once
// TFrmPsEstSeparacion, "Abono a separación de articulos": an advance on the
// lines of one layaway (TAbonoSeparacion, till/documents/Separacion.h). The list fills
// Abono() (inputs and CargarLineas) and the databases and shows it modally;
// "Aceptar" saves, offers the receipt and closes, "Cancelar" closes.
#include "till/documents/Separacion.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstSeparacion;
}
namespace datos {
class TEdicionNumerica;
class TModeloDataSet;
}  // namespace datos
class QLabel;
class QTableView;

class TFrmPsEstSeparacion : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstSeparacion(QWidget* propietario = nullptr);
    ~TFrmPsEstSeparacion() override;

    TAbonoSeparacion& Abono() { return abono_; }
    fb::Database* Tienda = nullptr;
    fb::Database* Estacion = nullptr;

    QTableView* VstSepara() const;
    datos::TEdicionNumerica* Valor(int modalidad) const;
    QString TextoAbono() const;
    // VR_PAGADO of the current line typed as texto (the grid's editor).
    void VstSeparaVR_PAGADOPropertiesValidate(const QString& texto);
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void CdsSeparaAfterPost();
    void Imprimir(const QString& recibo, Moneda pagado, Moneda anticipos);

    std::unique_ptr<Ui::TFrmPsEstSeparacion> ui_;
    TAbonoSeparacion abono_;
    datos::TModeloDataSet* modelo_ = nullptr;
    bool abierto_ = false;
    bool imprimible_ = false;
};
