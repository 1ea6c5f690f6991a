#pragma once
// TFrmPsEstDatosAdicionalesPrincipal, the split of one card, cheque or
// voucher amount over several items (TDistribucionPago,
// till/tender/DatosAdicionalesPago.h), each item's details taken by the details
// dialog. Created once by its owner and shown modally as often as needed:
// the caller sets the inputs, shows it, reads Tag (1 accepted) and then
// checks that the detail rows add up to the amount. Closing writes the
// amounts back to the caller's rows unless more than the amount was
// distributed.
#include "till/tender/DatosAdicionalesPago.h"

#include <QDialog>

#include <memory>

class TFrmPsEstDatosAdicionales;

namespace datos {
class TDBCaptura;
class TModeloDataSet;
}  // namespace datos
namespace Ui {
class TFrmPsEstDatosAdicionalesPrincipal;
}

class TFrmPsEstDatosAdicionalesPrincipal : public QDialog {
    Q_OBJECT
public:
    // detalles: the owner's once-created details dialog; without one the
    // split creates its own.
    explicit TFrmPsEstDatosAdicionalesPrincipal(TFrmPsEstDatosAdicionales* detalles = nullptr,
                                                QWidget* propietario = nullptr);
    ~TFrmPsEstDatosAdicionalesPrincipal() override;

    // Inputs.
    int Modalidad = 0;
    Moneda ValorModalidad;
    datos::TClientDataSet* DetallesPago = nullptr;
    fb::Transaction* Transaccion = nullptr;  // the station database's
    QString Titular;
    QString NombreAlmacen;
    TTeclasDialogo Teclas;
    int Tag = 0;

    TDistribucionPago& Distribucion() { return distribucion_; }
    const Moneda& Saldo() const { return distribucion_.Saldo; }
    void CalcularSaldo();
    TFrmPsEstDatosAdicionales& Detalles() const { return *detalles_; }
    datos::TDBCaptura* Grid() const;
    bool TeclaFuncion(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& codigo) const {
        return ::TeclaFuncion(modificadores, tecla, codigo, Teclas);
    }

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    void MostrarSaldo();
    void SalirCelda(datos::TDBCaptura& grid, bool& aceptar);
    void TeclaAbajo(datos::TDBCaptura& grid, int& tecla, Qt::KeyboardModifiers mods);
    void TeclaArriba(datos::TDBCaptura& grid, int& tecla, Qt::KeyboardModifiers mods);
    void PostearEdicion();

    std::unique_ptr<Ui::TFrmPsEstDatosAdicionalesPrincipal> ui_;
    TDistribucionPago distribucion_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    TFrmPsEstDatosAdicionales* detalles_;
    bool abierto_ = false;
    bool listo_ = false;
};
