#pragma once
// TFrmPsExportacionMovDetContabilidad (option 5234, "Exportación Detallada
// de  Contabilidad"): the detailed accounting entry of a period
// (AsientoDetallado.h) in the grid VstExportacion, built by the dialog
// TFrmPsParamTrasferenciaMovDetContabilidad the screen opens as it is made
// (cancelling it, or a build that fails, closes the screen); "Cantidad de
// decimales" 0 to 4, the default file ContaDetallada.TXT in the install's
// files folder. The rows are read in the screen's own read-only
// transaction.
//
// On the "Formatos" tab the panel PnlMsjEnLinea with BtnEnLinea "En Linea"
// and LblMsjEnLinea "Verificando:" posts the lists to Quorvi NIIF
// (ContabilidadEnLinea.h). The panel shows, and the button is enabled, only
// while the store's EN_LINEA is "S" and its EN_LINEA_ID, EN_LINEA_KEY and
// EN_LINEA_URL are filled, checked each time the screen is activated.
// During a run the label tells the step, the screen keeps painting, and
// closing the screen stops the run after the request under way (the screen
// closes then).
#include "backoffice/interchange/AsientoDetallado.h"
#include "backoffice/interchange/ContabilidadEnLinea.h"
#include "backoffice/interchange/UntExportaciones.h"

#include <memory>

class QLabel;
class QFrame;

class TFrmPsExportacionMovDetContabilidad : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovDetContabilidad(QWidget* padre = nullptr);
    ~TFrmPsExportacionMovDetContabilidad() override;

    datos::TDBLista* VstExportacion() const { return vstExportacion_; }
    QFrame* PnlMsjEnLinea() const { return pnlMsjEnLinea_; }
    QPushButton* BtnEnLinea() const { return btnEnLinea_; }
    QLabel* LblMsjEnLinea() const { return lblMsjEnLinea_; }
    const TAsientoDetallado& Asiento() const { return asiento_; }
    bool Publicando() const { return publicando_; }
    // The HTTPS settings of the posts (10 s to connect, 30 s without a byte
    // unless set).
    void SetAjustesHttps(const plataforma::AjustesHttps& ajustes) { ajustes_ = ajustes; }

    // The dialog's "Aceptar": the build, its messages; false when it failed.
    bool Construir(const TParametrosDetallado& p);
    // Activation: the panel and the button as the store's settings stand.
    void FormActivate();
    void BtnEnLineaClick();

protected:
    bool event(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    datos::TDBLista* vstExportacion_;
    QFrame* pnlMsjEnLinea_;
    QPushButton* btnEnLinea_;
    QLabel* lblMsjEnLinea_;
    TAsientoDetallado asiento_;
    TParametrosDetallado parametros_;
    int anio_ = 0;
    plataforma::AjustesHttps ajustes_;
    std::unique_ptr<TPublicacionEnLinea> publicacion_;
    TConfiguracionEnLinea configuracion_;
    bool publicando_ = false;
    bool detener_ = false;
    bool cerrarAlTerminar_ = false;
    bool activacionConectada_ = false;
};
