#pragma once
// TFrmPsEstCredito ("Venta a Crédito"): the financing plan of a credit sale
// (TPlanFinanciacion, till/tender/CreditoVenta.h), built into the capture's
// CdsCredito. The tender creates it for each credit confirmation, sets the
// inputs (Plan().Entrada), shows it modally and frees it; Tag is 1 when a
// plan was accepted, which also sets the capture's financing-plan mark and
// instalment interval. "Fija" keeps the rows as calculated; "Variable" lets
// the cashier change their date, capital and interest, and "Aceptar" then
// refuses a plan whose capital no longer adds up.
#include "till/tender/CreditoVenta.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstCredito;
}
namespace datos {
class TModeloDataSet;
}

class TFrmPsEstCredito : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCredito(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstCredito() override;

    TPlanFinanciacion& Plan() { return plan_; }
    int Tag = 0;

    void BtnCalcularClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    // The entry fields' checks, as leaving them runs them.
    void EdtCuotasExit();
    void SpnDiasExit();
    void DtpPrimerVencimientoExit();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void TipoCuotaCambiado();
    void MostrarTotales();
    void ColumnasCuotas(bool variable);

    std::unique_ptr<Ui::TFrmPsEstCredito> ui_;
    TPlanFinanciacion plan_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
};

// The hooks of the credit step on this till: the capture screen's
// authorisation prompt (mode 'M'), this dialog over captura for the plan and
// the customer lookup in "Codeudor" mode for the co-signer (NOMBRE, ID,
// DIRECCION, TELEFONOS and CIUDAD of the customer picked). The tender adds
// its LimpiarPagos and the focus on its credit edit.
TPasosCredito PasosCreditoCaja(TCapturaVenta& captura, QWidget* propietario);
