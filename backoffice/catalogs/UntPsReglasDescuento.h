#pragma once
// TFrmPsReglasDescuento, "Reglas para descuento" (option 5248): the
// discount rule the tills apply (PARAMETROS_GENERALES.REGLA_DESCUENTO), of
// which only "Por promoción" (4) is offered, with the order of the
// staggered discounts (ESCALONADO) in a check list that stays hidden and
// disabled. The row is edited in the screen's transaction: "Aceptar" posts
// and commits it, "Cancelar" rolls it back; both close the screen.
#include "backoffice/core/TransaccionPantalla.h"

#include <QListWidget>
#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsReglasDescuento;
}

// The staggered-discount list: an item dragged onto another swaps with it.
class TListaEscalonado : public QListWidget {
    Q_OBJECT
public:
    explicit TListaEscalonado(QWidget* padre = nullptr);
    void IntercambiarItems(int a, int b);

protected:
    void dropEvent(QDropEvent* evento) override;
};

class TFrmPsReglasDescuento : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsReglasDescuento(QWidget* padre = nullptr);
    ~TFrmPsReglasDescuento() override;

    TTablaBD& Tabla();
    void cxBtnAceptarClick();
    void cxBtnCancelarClick();

private:
    void Cerrar();

    std::unique_ptr<Ui::TFrmPsReglasDescuento> ui_;
    TTransaccionPantalla datos_;
};
