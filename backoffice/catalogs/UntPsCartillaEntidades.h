#pragma once
// The payment entities catalog (ENTIDAD): TFrmPsCartillaEntidades ("Cartilla
// de entidades", printed the same) and its detail
// TFrmPsDetalleCartillaEntidades with "Informacion General" and "Cálculo
// comisiones venta con tarjeta". Banks, voucher issuers and card
// administrators; only a card administrator has a card class and kind and
// keeps its bank commission with the withholdings and accounts it is
// posted to (the tills record them per card payment). An entity a payment
// names cannot be deleted; commission ticked without its bank, account or
// percentage is refused; saving another type clears the card data.
// "Cancelar" only cancels the row.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaEntidades;
}

class TFrmPsCartillaEntidades : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaEntidades(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaEntidades : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaEntidades(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaEntidades() override;
    Ui::TFrmPsDetalleCartillaEntidades& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;

private:
    // The card class and kind, and outside mode 3 the commissions tab,
    // only for a card administrator.
    void TipoCambiado();

    std::unique_ptr<Ui::TFrmPsDetalleCartillaEntidades> ui_;
};
