#pragma once
// The customers catalog (CLIENTE): TFrmPsCartillaClientes ("Directorio de
// clientes", printed "Cartilla de clientes") and its tabbed detail
// TFrmPsDetalleCartillaClientes with the buyer's identity, credit
// conditions, additional data, e-invoicing data and photo.
//
// No prerequisites. A customer with sales or notebook entries cannot be
// deleted and keeps its identification. The identification takes the keys
// its document class allows (letters only under the alphanumeric classes)
// and loses every other character once a numeric class is chosen; typing a
// stored customer's identification turns the screen into its modification.
// "TRAER ADQUIRIENTE DIAN" looks the buyer up through DocRelay (citizens'
// cards and NITs, with e-invoicing provider 1 active). The responsibility
// codes are kept in an editor of their own, written into the row on
// "Aceptar". "Cancelar" only cancels the row.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsDetalleCartillaClientes;
}

inline const QString kFaltaDigitoVerificacion = QStringLiteral(
    "La clase del documento del cliente es NIT por lo tanto el digito de verificación es obligatorio. Por favor "
    "revise");

class TFrmPsCartillaClientes : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaClientes(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaClientes : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaClientes(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaClientes() override;
    Ui::TFrmPsDetalleCartillaClientes& Controles() { return *ui_; }

    // "TRAER ADQUIRIENTE DIAN".
    void BtnAdquirienteClick();
    // The responsibility editor's button: the picker TFrmPsCodeResponsibility.
    void BtnResponsabilidadClick();
    // The row under the list's cursor in the docked detail: its
    // responsibility codes and its photo.
    void MostrarFila();
    // Rule 2: the identification keeps only its digits under a numeric class.
    void QuitarNoDigitos();
    // The e-invoicing provider's state read as the form showed (1 active).
    int EstadoProveedor() const { return estadoProveedor_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QChar Clase();
    void ClaseCambiada();
    void IdentificacionTerminada();
    void CiudadContactoElegida();
    void PestanaCambiada(int indice);
    void MostrarFoto();

    std::unique_ptr<Ui::TFrmPsDetalleCartillaClientes> ui_;
    int estadoProveedor_ = 0;
    bool conMovimiento_ = false;
};
