#pragma once
// The till's login form TFrmPsEstInicio (unit UntPsEstInicio, global
// FrmPsEstInicio), the program's main form: the data module has it created
// once the databases are open, and the program ends when it closes. It shows
// the till's invoice resolution, identifies the cashier against USUARIO of
// the store database, chooses and logs the shift (IngresoCaja.h), brings the
// template and the station file up to date, copies the catalogs into the
// station file, checks the invoice numbering and hands over to the capture
// screen (MostrarCaptura), hidden meanwhile. The other till screens read the
// user's fields below.
#include <QWidget>

#include <functional>
#include <memory>

#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/CopiaCatalogos.h"

class QKeyEvent;
class QUrl;

namespace Ui {
class TFrmPsEstInicio;
}

// The help page shipped in the till's program folder, opened in the default
// browser by "Ayuda".
inline const QString kPaginaAyudaCaja = QStringLiteral("Ayuda/index.html");

class TFrmPsEstInicio : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsEstInicio(QWidget* propietario = nullptr);
    ~TFrmPsEstInicio() override;

    // ---- The user logged in (reset on every password attempt) ----------------
    // No password is kept: ComprobarClaveUsuario checks the typed text.
    qint32 CodigoUsuario = 0;
    QString CargoUsuario;
    bool ExtraTurno = false;
    bool CambiarMonto = false;  // the cashier may type the opening amount
    double MontoInicial = 0;
    QString Empresa;
    QString NitEmpresa;
    bool EsAdministrador() const;

    // ---- The hand-over to the capture screen -------------------------------
    // What runs once the login is through (the form hidden): the program
    // installs the capture form's start (MostrarCapturaDesdeInicio of
    // till/capture/FrmPsEstCaptura.h: owned by this form and shown modally,
    // it shows this form again and closes it when it closes itself); a test
    // puts its own function here. Empty: nothing runs.
    using TMostrarCaptura = std::function<void(TFrmPsEstInicio&)>;
    static void InstalarCaptura(TMostrarCaptura mostrar);
    void MostrarCaptura();

    // ---- Handlers -----------------------------------------------------------
    void FormCreate();
    void FormShow();
    // Each time the form shows (also back from the capture screen); not on
    // every activation, which would take the focus from where a message box
    // of the login has just put it.
    void FormActivate();
    void LimpiarIngreso();
    // Each answers whether it used the key.
    bool EdtNombreKeyDown(QKeyEvent* evento);
    void EdtNombreExit();
    bool EdtClaveKeyPress(QKeyEvent* evento);
    bool EdtClaveKeyDown(QKeyEvent* evento);
    bool EdtMontoKeyDown(QKeyEvent* evento);
    void HabilitarMonto(bool habilitado);
    void BtnAtrasClick();
    void BtnHerramientasClick();
    void BtnCalculadoraClick();
    void BtnAyudaClick();
    void BtnAcercaDeClick();

    // The password typed, checked; on a good one the shift choice and, unless
    // the opening amount is to be typed, IngresarCaja.
    void ComprobarClave();
    // The steps after a good password; true when the capture screen was
    // reached.
    bool IngresarCaja();
    // The catalog copy into the station file; false, with its message shown,
    // when it failed (the station's catalogs stay as they were).
    bool TransferirCatalogos();
    // The first login of a day brings the template's catalogs up to date too.
    void ActualizarPlantilla(const TBajasCatalogos& bajas);

    // The address "Ayuda" opens.
    static QUrl DireccionAyuda();
    // The program was ended by a check of the login (wrong passwords,
    // numbering, stock date).
    bool Terminado() const { return terminado_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // Closes the form and ends the program.
    void TerminarPrograma();
    qint16 Funcion(QKeyEvent* evento) const;
    QString NombreTecleado() const;
    void ReiniciarUsuario();
    void TomarUsuario(const TUsuarioIngreso& usuario);

    std::unique_ptr<Ui::TFrmPsEstInicio> ui_;
    TIntentosClave intentos_;
    bool claveMarcador_ = true;
    bool terminado_ = false;
    bool mostrado_ = false;
    // The shift row this login already opened: a retry after a failed
    // catalog copy does not log it twice.
    qint32 usuarioRegistrado_ = 0;
    qint32 turnoRegistrado_ = 0;
    // The first login of the day leaves the template to bring up to date
    // once the capture closes, with the keys its copy found gone.
    bool plantillaPendiente_ = false;
    TBajasCatalogos bajasPlantilla_;
};

extern TFrmPsEstInicio* FrmPsEstInicio;
