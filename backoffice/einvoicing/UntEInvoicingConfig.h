#pragma once
// TFrmEInvoicingConfig (option 6201, " Parámetros de documentos
// electrónicos"): the store's technology provider and its connection data,
// the start date, the working modes of the electronic invoice and of the POS
// equivalent document (tests or official, official for good), the interval
// of the acknowledgement downloads, the copies of the generated files and,
// on the page "Documentos" (shown while the provider is active), which
// documents of the store and of each till are electronic and under which
// definition (UntEInvoicingDocDefsDetail.h).
//
// Three transactions: the common database's (reading the providers and their
// connection definitions), the store's write transaction (TTransaccionPantalla:
// the activation, the change of provider, the definitions and the save; only
// "  Aceptar  " commits it) and a store read transaction. Cancelling or
// closing rolls all back. The routines are backoffice/einvoicing/ConfiguracionFel.h;
// connection values go through GrabarParametroConexion (the password
// enciphered; its field never shows the stored text and, untouched, keeps
// it). The screen frees itself when it closes.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace Ui {
class TFrmEInvoicingConfig;
}

class TFrmEInvoicingConfig : public QWidget {
    Q_OBJECT
public:
    enum : int { kPaginaGeneral = 0, kPaginaDocumentos = 1 };
    // The status label's tag.
    enum : int { kInactivo = 0, kActivo = 1 };
    // The base height of the connection group and the step of its rows.
    static constexpr int kAltoConexion = 60;
    static constexpr int kPasoConexion = 35;

    explicit TFrmEInvoicingConfig(QWidget* padre = nullptr);
    ~TFrmEInvoicingConfig() override;

    Ui::TFrmEInvoicingConfig& Controles() { return *ui_; }
    TTransaccionPantalla& Datos() { return *datos_; }
    datos::TClientDataSet& CdsDocs() { return docs_; }
    TTablaBD& Definiciones() { return *defs_; }
    qint16 Proveedor() const { return proveedor_; }
    int Estado() const;
    bool PaginaDocumentosVisible() const;
    QMenu* PumDocumentos() const { return pumDocumentos_; }
    QMenu* PumDefiniciones() const { return pumDefiniciones_; }
    // A connection field by its parameter's FPC_NOMBRE (null when not built).
    QLineEdit* CampoConexion(const QString& nombre) const;

    void LblEstadoClick();
    void CbProveedorChange(int indice);
    void CbModoFacturaChange(int indice);
    void CbModoEquivalenteChange(int indice);
    void BtnHabilitarUrlClick();
    void cxLblOkClick();
    void cxLblCancelClick();
    void BtnCrearClick();
    void BtnModificarClick();
    void BtnEliminarClick();
    void MarcarParaTodos(int modo);
    void Cerrar();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Abrir();
    void PonerEstado(bool activo);
    void MostrarDocumentos(bool mostrar);
    void ConstruirConexion();
    void QuitarConexion();
    void LeerListas();
    void DocumentoElegido();
    void ModoCambiado(QComboBox* lista, QComboBox* otra, void (TFrmEInvoicingConfig::*manejador)(int));
    void ConectarModo(QComboBox* lista, void (TFrmEInvoicingConfig::*manejador)(int), bool conectar);
    void ElegirCarpeta(QLineEdit* ruta);
    fel::TParametrosFel LeerPantalla() const;
    // A failed statement's message; true when it ran.
    template <class F>
    bool Intentar(F&& f);

    std::unique_ptr<Ui::TFrmEInvoicingConfig> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    std::unique_ptr<TTransaccionPantalla> lectura_;
    std::unique_ptr<fb::Transaction> comun_;
    datos::TClientDataSet docs_;
    std::unique_ptr<TTablaBD> defs_;
    datos::TModeloDataSet modeloDocs_;
    datos::TModeloDataSet modeloDefs_;
    QMenu* pumDocumentos_ = nullptr;
    QMenu* pumDefiniciones_ = nullptr;
    qint16 proveedor_ = 0;
    qint16 contingencia_ = 0;
    QString urlOficial_;
    QMetaObject::Connection conModoFactura_, conModoEquivalente_;
    bool mostrada_ = false;
    bool cerrada_ = false;
    int filasConexion_ = 0;
};
