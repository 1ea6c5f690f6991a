#pragma once
// TFrmPsEstDocEnEspera (global FrmPsEstDocEnEspera, unit
// UntPsEstDocEnEspera), "Facturas en espera": the invoices on hold of the
// till's database (FacturasEnEspera.h) in four modes the caller sets in Modo
// before showing it: "Enviar" parks the capture's sale under the name typed
// (Almacen: the store it is written under), "Traer" recalls the invoice
// chosen into the capture, "Eliminar" deletes them one by one, "Reasignar"
// moves this till's invoices to the till whose code is typed. Tag is 1
// afterwards when the operation was done (in "Eliminar": the screen left by
// the cashier's choice). Created once by the capture screen.
//
// Keys go through the station file's bindings: 12 confirms, 14 closes, 19
// deletes the invoice chosen in the list.
#include "till/documents/FacturasEnEspera.h"
#include "till/lists/FrmListaCaja.h"

#include <memory>

namespace Ui {
class TFrmPsEstDocEnEspera;
}
class TCapturaVenta;

class TFrmPsEstDocEnEspera : public TFrmListaCaja {
    Q_OBJECT
public:
    TFrmPsEstDocEnEspera(TCapturaVenta& captura, QWidget* padre);
    ~TFrmPsEstDocEnEspera() override;

    QString Modo;
    qint32 Almacen = 0;
    int Tag = 0;
    // What the recall needs of the capture screen (its recomputation and
    // the withholding look-up); the customer question is the screen's own.
    TCargaEspera Carga;

    TFacturasEnEspera& Espera() { return espera_; }
    // Reloads the list; true when an invoice is held.
    bool HayFacturasEnEspera();
    // Function 12 in each mode, and 19.
    void GuardarEnEspera();
    void RecuperarEnEspera();
    void ReasignarFacturas();
    void EliminarEnEspera();

    // FormClose: in "Eliminar" with invoices left the cashier is asked, and
    // anything but Yes keeps the screen open with Tag 0.
    void done(int resultado) override;

protected:
    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstDocEnEspera> ui_;
    TCapturaVenta& captura_;
    TFacturasEnEspera espera_;
    bool codigoCaja_ = false;  // EdtNombre.Tag 1: the name is a till's code
};

extern TFrmPsEstDocEnEspera* FrmPsEstDocEnEspera;
