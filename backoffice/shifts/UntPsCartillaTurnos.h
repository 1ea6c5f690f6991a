#pragma once
// The shift catalog (TURNO): TFrmPsCartillaTurnos ("Cartilla de turnos") and
// its one-panel detail TFrmPsDetalleCartillaTurnos. No prerequisites; a
// shift programmed for a till and cashier, or named by sales lines, cannot
// be deleted; the hours are shown on a 12-hour clock, and a shift whose end
// hour comes before its start is refused; "Cancelar" only cancels the row.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaTurnos;
}

class TFrmPsCartillaTurnos : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaTurnos(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaTurnos : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaTurnos(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaTurnos() override;
    Ui::TFrmPsDetalleCartillaTurnos& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaTurnos> ui_;
};
