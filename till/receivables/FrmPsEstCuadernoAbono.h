#pragma once
// TFrmPsEstCuadernoAbono: a payment on a customer's or a supplier's notebook
// (TCuadernoAbono, till/receivables/CuadernoAbono.h), in both programs. The opener sets
// the inputs on Abono(), the databases and the key bindings, shows it
// modally and frees it: Accepted after a save (also when the total was 0),
// Rejected when closed with function 14. Card, cheque and voucher amounts
// take their details through TFrmPsEstDatosAdicionalesPrincipal.
#include "common/DelegadoEdicion.h"
#include "till/receivables/CuadernoAbono.h"
#include "till/tender/DatosAdicionalesPago.h"

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TFrmPsEstCuadernoAbono;
}
namespace datos {
class TEdicionNumerica;
}
class TFrmPsEstDatosAdicionalesPrincipal;

// The five amount editors of a payment screen (cash, debit card, credit
// card, cheque, bonds): "0,.00", 14 whole digits and 2 decimals, filtered
// by filtro; ValorEdicion reads an emptied one as 0.
using TEdicionesPago = std::array<datos::TEdicionNumerica*, 5>;
// The five editors of a form whose layout names them EdtValor1 to EdtValor5.
template <class Ui>
TEdicionesPago EdicionesPago(const Ui& ui) {
    return {ui.EdtValor1, ui.EdtValor2, ui.EdtValor3, ui.EdtValor4, ui.EdtValor5};
}
void PrepararEdicionesPago(const TEdicionesPago& ediciones, QObject* filtro);
Moneda ValorEdicion(const datos::TEdicionNumerica* edicion);

class TFrmPsEstCuadernoAbono : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCuadernoAbono(QWidget* propietario = nullptr);
    ~TFrmPsEstCuadernoAbono() override;

    TCuadernoAbono& Abono() { return abono_; }
    // The screen's transaction (the back office's global one, the till's
    // station one): started on show when not active, ended on close when
    // started here. Segunda: the store database at a networked till (null
    // otherwise).
    fb::Transaction* Transaccion = nullptr;
    fb::Database* Segunda = nullptr;
    TTeclasDialogo Teclas;

    datos::TEdicionNumerica* Valor(int modalidad) const;
    // The save's steps, as the bonds editor's Down key runs them.
    void Guardar();
    // Leaving the amount editor of means 2 to 5.
    void SalirValor(int modalidad);

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    void CalcularTotal();
    void Imprimir();

    std::unique_ptr<Ui::TFrmPsEstCuadernoAbono> ui_;
    TCuadernoAbono abono_;
    std::unique_ptr<TFrmPsEstDatosAdicionalesPrincipal> detalles_;
    bool abierto_ = false;
    bool iniciada_ = false;
    qint32 lineaPrevia_ = -1;
};
