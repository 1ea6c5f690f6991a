#pragma once
// The movement database screens (BaseMovimiento.h): TFrmPsCreaBaseMovimiento
// (option 5250, the detailed sales of the period in MOVVENTAS_<ddmmyy>.PJQ)
// and TFrmPsCreaBaseMovimientoCartillas (option 5251, sales, inventory and
// catalogs in <store>_MOVVENTAS_<ddmmyy>.PJQ), with the same controls: the
// folder (default the back office's Archivos folder), the period's two
// dates (empty until chosen; a date before the store's initial period is
// refused with a warning and takes that date), the progress bar and its
// label, "Crear base" and "Cancelar". Each frees itself when it closes.
#include "backoffice/interchange/BaseMovimiento.h"

#include <QWidget>

#include <memory>

class QDateEdit;

namespace Ui {
class TFrmPsCreaBaseMovimiento;
}

class TFrmPsCreaBaseMovimiento : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsCreaBaseMovimiento(QWidget* padre = nullptr);
    ~TFrmPsCreaBaseMovimiento() override;

    Ui::TFrmPsCreaBaseMovimiento& Controles() { return *ui_; }
    // The date of the box; invalid while it is empty.
    static QDate Fecha(const QDateEdit* caja);
    static void PonerFecha(QDateEdit* caja, const QDate& fecha);

    void BtnRutaClick();
    void BtnAceptarClick();
    void BtnCancelarClick();

protected:
    TFrmPsCreaBaseMovimiento(TBaseMovimiento base, const QString& titulo, QWidget* padre);

private:
    void FechaCambiada(QDateEdit* caja);

    std::unique_ptr<Ui::TFrmPsCreaBaseMovimiento> ui_;
    TBaseMovimiento base_;
};

class TFrmPsCreaBaseMovimientoCartillas : public TFrmPsCreaBaseMovimiento {
    Q_OBJECT
public:
    explicit TFrmPsCreaBaseMovimientoCartillas(QWidget* padre = nullptr);
};
