#pragma once
// TFrmPsEstDatosAdicionales, the details of one card, cheque or voucher item
// (TDetallePago, till/tender/DatosAdicionalesPago.h): entity, number, holder,
// phone, authorisation number and, for cheques, the consignment date and
// who authorised it, written into the caller's payment-detail row as they
// are typed. Created once by its owner and shown modally as often as
// needed: the caller sets the inputs, shows it and reads Tag (1 accepted)
// and the two outputs. Keys: function 12 moves to the next row and accepts
// after the last one, function 14 (on release) cancels, Up goes back a row.
#include "till/tender/DatosAdicionalesPago.h"

#include <QDialog>

#include <memory>

class QLabel;
class QKeyEvent;

namespace Ui {
class TFrmPsEstDatosAdicionales;
}

class TFrmPsEstDatosAdicionales : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstDatosAdicionales(QWidget* propietario = nullptr);
    ~TFrmPsEstDatosAdicionales() override;

    // Inputs.
    int Modalidad = 0;
    qint16 Item = 0;
    datos::TClientDataSet* DetallesPago = nullptr;
    fb::Transaction* Transaccion = nullptr;  // the station database's
    QString Titular;
    QString NombreAlmacen;
    TTeclasDialogo Teclas;
    // Outputs (cleared when the dialog opens).
    QString NombreEntidadElegida;
    QString NumeroElegido;
    int Tag = 0;

    TDetallePago& Detalle() { return detalle_; }
    bool TeclaFuncion(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& codigo) const {
        return ::TeclaFuncion(modificadores, tecla, codigo, Teclas);
    }
    // The control and label of a row (1 to 7).
    QWidget* ControlFila(int fila) const;
    QLabel* EtiquetaFila(int fila) const;
    int FilaActual() const;

    void DisponerCampos(const QString& patron);
    void UbicarCampo(int fila, int arribaEtiqueta, int arribaControl);
    void EnfocarCampo(int fila);
    // The next visible row after fila (0: the focused one); after the last
    // row the dialog accepts.
    void AvanzarCampo(int fila = 0);
    bool EsBonoInterno() const { return detalle_.EsBonoInternoActual(); }

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    void CargarControles();
    void MostrarTitulo();
    bool FilaVisible(int fila) const;

    std::unique_ptr<Ui::TFrmPsEstDatosAdicionales> ui_;
    TDetallePago detalle_;
    bool abierto_ = false;
    bool cargando_ = false;
};
