#pragma once
// TFrmPsEstDevolucion, "Devolución de factura": the refund split of a return
// or adjustment note. The capture screen creates it once and shows it from
// its Total when the document is a return or note; the cashier types how
// much goes back in each payment means (DEV_EFECTIVO, DEV_TDEBITO,
// DEV_TCREDITO, DEV_CHEQUE, DEV_BONO, DEV_VALE of the capture's CdsMaestro;
// DEV_CREDITO follows the rules of TRepartoDevolucion). Tag 1 accepted, 0
// otherwise; after Tag 1 the caller copies the refunds, negated, into its
// payment fields and saves.
#include "till/returns/DevolucionFacturas.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstDevolucion;
}
class QLineEdit;

class TFrmPsEstDevolucion : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstDevolucion(TCapturaVenta& captura, QWidget* padre = nullptr);
    ~TFrmPsEstDevolucion() override;

    int Tag = 0;
    // The store's names of the payment means 1 to 8 (empty: the edit keeps
    // its default caption); means 6 and 7 have no edit.
    void PonerTitulos(const std::array<QString, 8>& nombres);
    // The edit of position 1 to 6 (cash, debit, credit card, cheque, bonus,
    // voucher).
    QLineEdit* Edicion(int posicion) const;
    // "Cancelar": the capture's entry controls enabled again with its grid
    // focused (set by the capture screen).
    std::function<void()> HabilitarControles;

    // "Aceptar": the split checked; Tag 1 and closed, or the fields back to 0
    // and the cash edit focused.
    void Aceptar();
    // The heading "FALTA POR DEVOLVER" as shown: its text and its colour.
    QString TextoFalta() const;
    QColor ColorFalta() const;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void done(int resultado) override;

private:
    void MostrarValores();
    void MostrarFalta();
    void Mover(int posicion, int paso);

    std::unique_ptr<Ui::TFrmPsEstDevolucion> ui_;
    TCapturaVenta& captura_;
    TRepartoDevolucion reparto_;
    bool mostrando_ = false;
};
