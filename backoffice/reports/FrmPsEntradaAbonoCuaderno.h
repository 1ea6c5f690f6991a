#pragma once
// TFrmPsEntradaAbonoCuaderno ("Recaudo clientes", option 2233) and its twin
// TFrmPsEntradaAbonoCuadernoP ("Elija el proveedor a recaudar con enter",
// option 3232): the customers (or suppliers) of the store with their
// notebook balance up to today. Enter or a double click opens the till's
// notebook payment form (TFrmPsEstCuadernoAbono, till/receivables/FrmPsEstCuadernoAbono.h)
// for the row's party in the back office's numbering; after a saved payment
// the list is read again with the cursor on the party just paid. The list
// and the payment form read in this screen's own transaction, and the
// payment saves in one of its own: nothing another screen left pending is
// committed with it. Escape closes the screen.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsEntradaAbonoCuaderno;
}
namespace datos {
class TDBLista;
}

class TFrmPsEntradaAbonoCuaderno : public QWidget {
    Q_OBJECT
public:
    TFrmPsEntradaAbonoCuaderno();
    ~TFrmPsEntradaAbonoCuaderno() override;

    QChar Tercero() const { return tercero_; }
    datos::TClientDataSet& Terceros() { return terceros_; }
    datos::TDBLista* Grid() const;
    // The screen's transaction (null when the store could not be reached).
    TTransaccionPantalla* Datos() const { return datos_.get(); }
    // The notebook is empty: the screen is closing itself.
    bool Rechazada() const { return rechazada_; }

    // Opens the payment form for the current row (nothing on an empty list).
    void AbrirAbonoTercero();
    // Reads the list again.
    void Refrescar();
    void Cerrar();

protected:
    // Suppliers: TFrmPsEntradaAbonoCuadernoP.
    TFrmPsEntradaAbonoCuaderno(QChar tercero, const QString& titulo);

    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormCreate();
    void PrepararGrilla();

    std::unique_ptr<Ui::TFrmPsEntradaAbonoCuaderno> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    datos::TClientDataSet terceros_;
    QChar tercero_;
    bool rechazada_ = false;
};

class TFrmPsEntradaAbonoCuadernoP : public TFrmPsEntradaAbonoCuaderno {
    Q_OBJECT
public:
    TFrmPsEntradaAbonoCuadernoP();
    ~TFrmPsEntradaAbonoCuadernoP() override;
};

extern TFrmPsEntradaAbonoCuaderno* FrmPsEntradaAbonoCuaderno;
extern TFrmPsEntradaAbonoCuadernoP* FrmPsEntradaAbonoCuadernoP;
