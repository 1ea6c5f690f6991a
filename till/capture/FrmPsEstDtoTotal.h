#pragma once
// TFrmPsEstDtoTotal (global FrmPsEstDtoTotal), "Descuento sobre el valor
// total de la factura": a discount on the whole sale, typed as a percentage
// or a value of the total B (TOTAL_BRUTO with the store's basis "A",
// TOTAL_NETO with "D"), spread over the lines in proportion to their value
// (Descuentos.h, AplicarDescuentoTotal). Created once by the capture screen.
//
// The tender opens it before itself with exec() (Accepted: the lines carry
// their shares in DTO_TOTAL_TRAN and TF_DTO_TOTAL_TRAN and the VAT bases are
// rebuilt; Rejected: nothing changed) for a cashier with
// DatosCajero.DescuentoTotal "S" and a store with a basis; its Esc undoes
// the shares with QuitarDescuentoTotal (Descuentos.h).
//
// A cashier bound to the table (DatosCajero.DescuentoTabla "S") gets the
// percentage of the till's DESCUENTO_TOTAL_FACTURA row whose range holds B:
// the value is computed, both edits and "Cancelar" are disabled and only
// "Aceptar" is left (Esc does nothing then). Outside every range the
// cashier types the discount.
#include "till/capture/FrmPsEstDtoTransaccion.h"

#include <memory>

namespace Ui {
class TFrmPsEstDtoTotal;
}

class TFrmPsEstDtoTotal : public TDialogoDescuento {
    Q_OBJECT
public:
    TFrmPsEstDtoTotal(TCapturaVenta& captura, TRecalcularLinea recalcular, QWidget* propietario = nullptr);
    ~TFrmPsEstDtoTotal() override;

    void FormShow();
    void BtnAceptarClick();
    // "Cancelar" (also Esc): closes, nothing applied.
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;
    bool ConfirmarPorcentaje() override;
    bool ConfirmarValor() override;
    void SalidaPorcentaje() override;

private:
    void Habilitar(bool habilitar);

    std::unique_ptr<Ui::TFrmPsEstDtoTotal> ui_;
    TCapturaVenta& captura_;
    TRecalcularLinea recalcular_;
    double base_ = 0;  // B, read at showing
};

extern TFrmPsEstDtoTotal* FrmPsEstDtoTotal;
