#pragma once
// TFrmPsEntradaArqueoCaja, "Arqueo de caja" (option 5237): the till shifts
// waiting for their cash audit, pending and suspended, of this store. Enter
// or a double click on a row opens the till's audit form for that shift on
// the store database, in this screen's transaction; a saved audit closes the
// shift (ESTADO 'C'), offers the voucher and closes the screen. Escape closes
// it. At creation the old shifts left open may be made pending.
#include "common/ClientDataSet.h"

#include <QWidget>

#include <memory>

namespace datos {
class TModeloDataSet;
}
namespace fb {
class Transaction;
}
namespace Ui {
class TFrmPsEntradaArqueoCaja;
}
class QTableView;

class TFrmPsEntradaArqueoCaja : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsEntradaArqueoCaja(QWidget* padre = nullptr);
    ~TFrmPsEntradaArqueoCaja() override;

    datos::TClientDataSet& Turnos() { return turnos_; }
    QTableView* Grid() const;
    // Audits the current row (nothing when the list is empty).
    void Arquear();
    // Reads the list again.
    void Refrescar();
    // Closes the screen (with its MDI window when it has one).
    void Cerrar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEntradaArqueoCaja> ui_;
    std::unique_ptr<fb::Transaction> tr_;
    datos::TClientDataSet turnos_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
};

// The screen that is open, if any.
extern TFrmPsEntradaArqueoCaja* FrmPsEntradaArqueoCaja;
