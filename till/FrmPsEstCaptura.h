#pragma once
// TFrmPsEstCaptura (global FrmPsEstCaptura), the sale-capture screen. The
// login creates it owned by itself and shows it modally; closing it (Esc
// included) shows the login form again and closes it, which ends the
// program. The document and the screen's state live in Captura() (a
// TCapturaVenta, CapturaVenta.h); this class holds the widgets, the clock,
// the pole display's greetings and the crash-safe copy's place.
//
// For the screens and the function codes that plug in later:
// - CrearDialogosCaptura() creates the once-created dialogs: add each new
//   dialog there, owned by this form.
// - CerrarTurnoCaptura is the shift closing the clock starts at the shift's
//   end, and CodigoFuncion14 the suspend/close of function code 14 run by
//   closing unless TurnoTerminado; both empty until those land.
// - LimpiarCaptura() clears for the next document; GuardarTemporal() writes
//   the crash-safe copy (the grid calls it after every accepted cell).
#include "till/CapturaVenta.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstCaptura;
}
namespace datos {
class TModeloDataSet;
}

class QTimer;
class TFrmPsEstActualizaDatos;
class TFrmPsEstDatosAdicionales;
class TFrmPsEstDatosAdicionalesPrincipal;
class TFrmPsEstMensajes;
class TFrmPsEstInicio;

class TFrmPsEstCaptura : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCaptura(TFrmPsEstInicio* inicio);
    ~TFrmPsEstCaptura() override;

    // However it ends (closed, Esc): the closing steps run once, then the
    // login shows again and closes.
    void done(int resultado) override;

    TCapturaVenta& Captura() { return captura_; }
    Ui::TFrmPsEstCaptura& Controles() { return *ui_; }

    // ---- Operations -------------------------------------------------------
    void CrearDialogosCaptura();
    void LimpiarCaptura();
    void MostrarModoCaptura();
    void FijarModoCaptura(int modo);
    void TotalizarDocumento();
    void GuardarTemporal();
    void BorrarTemporal();
    // The folder of the crash-safe copy: the till's install folder.
    QString CarpetaCopia() const;
    // One tick of TmQuorvi: time and date labels, the shift-end check and
    // the blinking of the held-documents notice.
    void TmQuorviTimer();
    void VerificarFinTurno();
    // The notice box (created with the screen).
    TFrmPsEstMensajes* Mensajes() const { return FrmPsEstMensajes; }
    // The catalog refresh of the options menu (created with the screen).
    TFrmPsEstActualizaDatos* ActualizaDatos() const { return FrmPsEstActualizaDatos; }
    // The payment-details split and details dialogs, created once when the
    // store captures payment details (DATOS_MODALIDAD_PAGO "S" or an entity
    // named like the store); null otherwise.
    TFrmPsEstDatosAdicionalesPrincipal* DatosAdicionalesPrincipal() const { return FrmPsEstDatosAdicionalesPrincipal; }
    TFrmPsEstDatosAdicionales* DatosAdicionales() const { return FrmPsEstDatosAdicionales; }
    // "BIENVENIDO", "HASTA PRONTO"... on the pole display as ComandoPole asks.
    void EscribirVisor(const QString& texto);

    std::function<void()> CerrarTurnoCaptura;
    std::function<void()> CodigoFuncion14;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void FormShow();
    void PrimeraActivacion();
    void AvisarConsecutivoReiniciado();
    void Cerrar();
    void ActualizarTotales();
    void MostrarAvisoUvt();
    void MostrarPosicionLinea();

    std::unique_ptr<Ui::TFrmPsEstCaptura> ui_;
    TFrmPsEstInicio* inicio_;
    TCapturaVenta captura_;
    datos::TModeloDataSet* modelo_ = nullptr;
    QTimer* TmQuorvi = nullptr;
    TFrmPsEstMensajes* FrmPsEstMensajes = nullptr;
    TFrmPsEstActualizaDatos* FrmPsEstActualizaDatos = nullptr;
    TFrmPsEstDatosAdicionalesPrincipal* FrmPsEstDatosAdicionalesPrincipal = nullptr;
    TFrmPsEstDatosAdicionales* FrmPsEstDatosAdicionales = nullptr;
    qint32 cajero_ = 0;
    bool recuperada_ = false;
    bool mostrada_ = false;
    bool cerrada_ = false;
    bool parpadeo_ = false;
};

extern TFrmPsEstCaptura* FrmPsEstCaptura;

