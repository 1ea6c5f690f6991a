#pragma once
// TFrmPsEstRecaudoCartera, "Recaudo de cartera": the collection of a
// customer's credit instalments (TRecaudoCartera, till/receivables/RecaudoCartera.h) in
// both programs. The opener fills Recaudo() (inputs and CargarCuotas), sets
// the databases and shows it modally; "Aceptar" saves and closes, "Cancelar"
// closes without writing. Cartera is the store database, Pagos the database
// of the payment rows (the station file at the till, the store database in
// the back office); Transaccion reads the layout's variables.
#include "till/receivables/RecaudoCartera.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstRecaudoCartera;
}
namespace datos {
class TEdicionNumerica;
class TModeloDataSet;
}  // namespace datos
class QTableView;

class TFrmPsEstRecaudoCartera : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstRecaudoCartera(QWidget* propietario = nullptr);
    ~TFrmPsEstRecaudoCartera() override;

    TRecaudoCartera& Recaudo() { return recaudo_; }
    fb::Database* Cartera = nullptr;
    fb::Database* Pagos = nullptr;
    fb::Transaction* Transaccion = nullptr;

    QTableView* Grid() const;
    datos::TEdicionNumerica* Valor(int modalidad) const;
    void BtnAceptarClick();
    // A payment or waiver cell was written: its rule and the sums.
    void ColumnaCambiada(const QString& campo);
    QString TextoRecaudar() const;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void ActualizarPie();
    void Imprimir(const QString& recibo);

    std::unique_ptr<Ui::TFrmPsEstRecaudoCartera> ui_;
    TRecaudoCartera recaudo_;
    datos::TModeloDataSet* modelo_ = nullptr;
    bool abierto_ = false;
    bool imprimible_ = false;
    bool enRegla_ = false;
};
