#pragma once
// TFrmPsEstCalculoEmpaque, "Cálculo de unidades por empaque": the units of
// a line sold by packages. Created for one use (function code 13 on such a
// line) over the capture's current line and shown modally; "Aceptar" with a
// count that makes whole packages writes them into the line, recomputes it
// through the recomputation handed in (the capture screen's
// RecalcularLinea), makes the capture grid's second column editable,
// advances the grid a cell and closes; "Cancelar" just closes.
#include "till/capture/RecalculoLinea.h"

#include <QDialog>

#include <memory>

class TCapturaVenta;
namespace datos {
class TDBCaptura;
}
namespace Ui {
class TFrmPsEstCalculoEmpaque;
}

class TFrmPsEstCalculoEmpaque : public QDialog {
    Q_OBJECT
public:
    // grilla may be null (no grid to advance).
    TFrmPsEstCalculoEmpaque(TCapturaVenta& captura, TRecalcularLinea recalcular, datos::TDBCaptura* grilla,
                            QWidget* propietario = nullptr);
    ~TFrmPsEstCalculoEmpaque() override;

    void FormShow();
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstCalculoEmpaque> ui_;
    TCapturaVenta& captura_;
    TRecalcularLinea recalcular_;
    datos::TDBCaptura* grilla_;
};
