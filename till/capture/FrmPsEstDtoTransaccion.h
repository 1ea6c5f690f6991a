#pragma once
// TFrmPsEstDtoTransaccion (global FrmPsEstDtoTransaccion), "Descuento por
// transacción": the additional discount of the capture's current line,
// typed as a percentage (TF_DTO_TRAN_ADICIONAL) or a value
// (DTO_TRAN_ADICIONAL) within the cashier's or the article's cap
// (Descuentos.h). Created once by the capture screen; function code 35
// shows it modally on the current line in edit state (after taking off a
// discount the line already had, QuitarDescuentoLinea). "Aceptar" takes the
// line out of the VAT bases, recomputes it through the recomputation handed
// in with its bases added again, makes the last line current and closes;
// "Cancelar" and Esc set both fields to 0 and close without recomputing.
//
// TDialogoDescuento is what it shares with TFrmPsEstDtoTotal: the two
// numeric edits, each confirmed by Enter (the focus then moves on) or by the
// user leaving it, and Esc as "Cancelar".
#include "till/capture/RecalculoLinea.h"

#include <QDialog>

#include <memory>

class TCapturaVenta;
namespace datos {
class TEdicionNumerica;
}
namespace Ui {
class TFrmPsEstDtoTransaccion;
}

class TDialogoDescuento : public QDialog {
    Q_OBJECT
protected:
    explicit TDialogoDescuento(QWidget* propietario);
    // The percentage and value edits (mask ",0.00", may be empty).
    void Preparar(datos::TEdicionNumerica* porcentaje, datos::TEdicionNumerica* valor);
    // A typed value checked and written: false when it was refused (its
    // message shown, the field 0).
    virtual bool ConfirmarPorcentaje() = 0;
    virtual bool ConfirmarValor() = 0;
    // Leaving the percentage, whether or not it was typed into.
    virtual void SalidaPorcentaje() = 0;
    // The edit typed into and not yet confirmed (a click on "Aceptar" does
    // not leave it): confirmed now. False when it was refused.
    bool ConfirmarPendiente();
    // The value typed into campo; with nothing typed "En campo solo permite
    // valores numericos" is shown and the answer is 0.
    static double Leido(datos::TEdicionNumerica* campo);
    static void Avisar(const QString& mensaje);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    datos::TEdicionNumerica* porcentaje_ = nullptr;
    datos::TEdicionNumerica* valor_ = nullptr;

private:
    bool Confirmar(datos::TEdicionNumerica* campo);
};

class TFrmPsEstDtoTransaccion : public TDialogoDescuento {
    Q_OBJECT
public:
    TFrmPsEstDtoTransaccion(TCapturaVenta& captura, TRecalcularLinea recalcular, QWidget* propietario = nullptr);
    ~TFrmPsEstDtoTransaccion() override;

    void FormShow();
    void BtnAceptarClick();
    // "Cancelar" (also Esc).
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;
    bool ConfirmarPorcentaje() override;
    bool ConfirmarValor() override;
    void SalidaPorcentaje() override;

private:
    void Escribir(const char* campo, double valor);

    std::unique_ptr<Ui::TFrmPsEstDtoTransaccion> ui_;
    TCapturaVenta& captura_;
    TRecalcularLinea recalcular_;
};

extern TFrmPsEstDtoTransaccion* FrmPsEstDtoTransaccion;
