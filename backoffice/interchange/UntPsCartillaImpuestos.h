#pragma once
// The withholdings the tills apply when they invoice (IMPUESTOS):
// TFrmPsCartillaImpuestos ("Lista de retenciones para facturación", printed
// "Lista de impuestos") and its detail TFrmPsDetalleCartillaImpuestos.
// Four kinds (withholding at source, VAT, local tax, income
// self-withholding) and two rate classes; the form arranges itself by kind:
// the base only for the kinds 1 and 3, one "Rubro" account per group for
// the kinds 1 to 3, the eight local and NIIF accounts for kind 4, whose
// class is fixed at "Porcentaje" and whose rate starts as the store's CREE
// percentage (ALMACEN.PORCENTAJE_CREE). A new row takes the highest code
// plus one; two users creating at once: the second post meets the key and
// stays in edit. "Cancelar" rolls back this screen's work only.
#include "backoffice/catalogs/UntPsCartilla.h"

#include <QStringList>

#include <array>
#include <utility>

class QLabel;
class QLineEdit;

namespace Ui {
class TFrmPsDetalleCartillaImpuestos;
}

inline const QString kImpuestosObligatorios =
    QStringLiteral("No se han asignado los valores para los campos obligatorios. Por favor revise");
// The kinds and classes, stored as their position from 1.
inline const QStringList kTiposRetencion = {QStringLiteral("Retención en la fuente"),
                                            QStringLiteral("Retención de I.V.A"), QStringLiteral("Retención de I.C.A"),
                                            QStringLiteral("Autoretención a título de renta")};
inline const QStringList kClasesTarifa = {QStringLiteral("Porcentaje"), QStringLiteral("Valor")};
inline constexpr int kAutoretencionRenta = 4;

class TFrmPsCartillaImpuestos : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaImpuestos(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaImpuestos : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaImpuestos(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaImpuestos() override;
    Ui::TFrmPsDetalleCartillaImpuestos& Controles() { return *ui_; }

    // The arrangement of the form for the row's kind (the kind's list
    // closing, modify and detail mode).
    void ArreglarPorTipo();
    // The eight accounts with their labels: local debit, credit, debit and
    // credit on returns, then the same for NIIF.
    std::array<std::pair<QLabel*, QLineEdit*>, 8> Cuentas() const;

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    bool CancelarDeshace() const override { return true; }
    // The rate is not zero.
    bool AceptarPermitido() override;

private:
    // The "%" after the rate while the class is "Porcentaje".
    void MostrarPorcentaje();

    std::unique_ptr<Ui::TFrmPsDetalleCartillaImpuestos> ui_;
};
