#pragma once
// TFrmPsEstLstClientes (global FrmPsEstLstClientes), the customer dialog of
// the till: the resolver the capture screen runs without showing it
// (PrepararBusqueda, then EdtBuscarIdentidadKeyDown with Enter), and the
// creation form it shows when nothing is found and the cashier may create
// customers. Created once by the capture screen (owned by it) and only
// hidden when closed. The customer found or created stands in CdsClientes
// (till/lists/LstClientes.h); ClienteSeleccionado and ClienteCreado keep their
// value until the next show. The credit sale sets NombreEntidad to
// "Codeudor" and shows the dialog modally for the co-signer; closing puts
// "Cliente" back.
//
// What the dialog asks of the screen that owns it goes through Enlace (any
// hook may be empty): the document-kind switches of RestablecerModoFactura,
// the electronic-document check of a name pick, capture function 21, the
// way back to the capture grid, and the customer box's text.
#include "common/ClientDataSet.h"

#include <QDialog>

#include <functional>
#include <memory>

class TCapturaVenta;
class QImage;
namespace Ui {
class TFrmPsEstLstClientes;
class TFrmPsEstLstClientesNombres;
}  // namespace Ui
namespace datos {
class TEnlaceEditores;
class TModeloDataSet;
}  // namespace datos

struct TEnlaceClientes {
    std::function<void()> ModoFacturaPos;
    std::function<void()> ModoFacturaVenta;
    // ConfigurarDocumentoElectronico with "S": true when the sale is electronic.
    std::function<bool()> ConfigurarDocumentoElectronico;
    std::function<void()> Funcion21;
    // "Cancelar": the capture grid enabled again, the focus in EdtCliente.
    std::function<void()> VolverACaptura;
    // The text of the capture screen's customer box EdtCliente.
    std::function<QString()> TextoCliente;
};

class TFrmPsEstLstClientes : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstLstClientes(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstLstClientes() override;

    datos::TClientDataSet CdsClientes;
    TEnlaceClientes Enlace;
    bool ClienteSeleccionado = false;
    bool ClienteCreado = false;
    bool SoloVerificar = false;
    bool PuedeCrear = false;
    bool NoEncontrado = false;
    qint16 AlturaCreacion = 0;
    qint16 EstadoProveedor = 0;
    QString NombreEntidad = QStringLiteral("Cliente");
    // The folder DocRelay is started from: the till's program folder
    // (registry value Programa) unless set.
    QString CarpetaRelay;

    // What the capture screen sets before running the search step: the
    // search text and the mode of RgpBuscar (0 "Cédula", 1 "Nombre").
    void PrepararBusqueda(const QString& texto, int modo);
    // Enter runs the search step, Esc cancels the search.
    void EdtBuscarIdentidadKeyDown(int tecla);
    // Loading a customer whose identification is known (function 7).
    void CargarCliente(const QString& identificacion);
    bool ExisteCliente(const QString& identificacion);

    void RestablecerModoFactura();
    void NormalizarIdentificacion();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnAdquirienteClick();
    void BtnCapturarClick();
    void BotonResponsabilidadesClick();
    // The picture of the "Imagen cliente" page (the photo dialog sets it).
    void MostrarFoto(const QImage& imagen);

    void done(int resultado) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormShow();
    void FormClose();
    void PasoBusqueda();
    void CancelarBusqueda();
    void RgpBuscarClick();
    void ClaseCambiada();
    void ActualizarBotones();
    void SalidaIdentificacion();
    void MostrarEntidad(const QString& entidad);
    QChar Clase() const;

    std::unique_ptr<Ui::TFrmPsEstLstClientes> ui_;
    TCapturaVenta& captura_;
    datos::TEnlaceEditores* enlace_ = nullptr;
    bool cerrando_ = false;
};

extern TFrmPsEstLstClientes* FrmPsEstLstClientes;

// The name pick list over the rows of a name search: Enter in the grid
// accepts the current row, closing the window cancels.
class TFrmPsEstLstClientesNombres : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstLstClientesNombres(datos::TClientDataSet& nombres, QWidget* propietario = nullptr);
    ~TFrmPsEstLstClientesNombres() override;
    // IDENTIFICACION of the current row.
    QString Identificacion() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstLstClientesNombres> ui_;
    datos::TClientDataSet& nombres_;
    datos::TModeloDataSet* modelo_ = nullptr;
};
