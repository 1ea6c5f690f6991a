#pragma once
// TFrmPsEstArqueoCaja, "  Arqueo de caja": the cash audit's screen over
// TArqueoCaja (common/caja/ArqueoCaja.h), driven from the keyboard. The opener
// sets the inputs on Arqueo() and shows it modally; Tag is 1 after a saved
// audit, 0 otherwise. The till opens it at the shift closing (station
// database, today's shift, UsarFecha false); the back office's shift picker
// (store database, the shift's own date, UsarFecha true, its own
// transaction, keys Enter, Ctrl+Enter and Esc) then prints with
// ImprimirArqueo on the user's "Yes".
#include "common/caja/ArqueoCaja.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QKeyEvent;

namespace datos {
class TDBCaptura;
class TModeloDataSet;
}  // namespace datos
namespace Ui {
class TFrmPsEstArqueoCaja;
}

class TFrmPsEstArqueoCaja : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstArqueoCaja(fb::Database& db, fb::Transaction& tr, QWidget* propietario = nullptr);
    ~TFrmPsEstArqueoCaja() override;

    TArqueoCaja& Arqueo() { return arqueo_; }
    int Tag = 0;
    // The voucher of the saved audit (TArqueoCaja::ImprimirArqueo).
    int ImprimirArqueo(qint16 destino = 0) { return arqueo_.ImprimirArqueo(destino); }

    QLineEdit* EditDenominacion(int posicion) const;
    datos::TDBCaptura* Grid() const;

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool EsTecla(const TTeclaArqueo& tecla, QKeyEvent* evento) const;
    void FormShow();
    void SalirDenominacion(int posicion);
    void MostrarTotales();
    void Confirmar();
    void TeclaGrid(int& tecla, Qt::KeyboardModifiers modificadores);
    bool TeclaFuncionGrid(QKeyEvent* evento);

    std::unique_ptr<Ui::TFrmPsEstArqueoCaja> ui_;
    TArqueoCaja arqueo_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    bool abierto_ = false;
};
