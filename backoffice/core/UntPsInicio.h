#pragma once
// TFrmPsInicio (global FrmPsInicio): the back office's main form, an MDI
// frame that lives for the whole run. It starts with the login panel; a good
// login makes the main menu window TFrmPsPrincipal, an MDI child like every
// screen the menu opens. Closing the frame, by whatever means, closes the
// active screen, logs out, or ends the program (closeEvent).
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/UntPsPrincipal.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace Ui {
class TFrmPsInicio;
}

// The mark of a running Backroom (InstanciaUnica, AvisoInstancia) and the
// message a second start sends it: restore when minimised, else come to the
// front.
inline const QString kMarcaBackroom = QStringLiteral("Punto de venta");
inline constexpr quint32 kMensajeMostrar = 0x1400;

// The help and web addresses the tools open: back-office key values
// "DireccionAyuda" and "DireccionWeb", these by default.
inline const QString kDireccionAyuda = QStringLiteral("https://www.quorvi.com.co/videos");
inline const QString kDireccionWeb = QStringLiteral("https://www.quorvi.com.co");

// The process-wide settings of Backroom, set before any window: '.' decimal
// and ',' thousands whatever the machine says, no currency symbol, the
// application's title, the message boxes' dialog, the system's printers, the
// own print preview and the output dialog of the stored-layout documents.
void PrepararAplicacionBackroom();

class TFrmPsInicio : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation: library texts, the password field in placeholder
    // mode, the store's name and NIT (from DMGlobal's version record).
    explicit TFrmPsInicio(QWidget* propietario = nullptr);
    ~TFrmPsInicio() override;

    // ---- For the main menu window and the screens -------------------------
    QMdiArea* AreaMdi() const;
    // The menu window of the current login, null while the login shows.
    TFrmPsPrincipal* Principal() const { return principal_; }
    // Adds a screen as an MDI child (freed when it closes) and shows it.
    QMdiSubWindow* AgregarPantalla(QWidget* pantalla, Qt::WindowFlags banderas = {});
    bool LoginVisible() const;
    // Hides the login panel and empties both fields (the menu window shows).
    void OcultarLogin();
    // The tools of a logged-in user: calculator, about, help and web on, the
    // error image hidden.
    void HabilitarHerramientas();
    // "Contraseña" in clear until the first key, masked from then on.
    void ClaveEnModoMarcador();
    QLabel* LblEmpresa() const;
    QLabel* LblEmpresaNit() const;
    QToolButton* BtnAtras() const;
    // Logs out: the menu window closes, the login shows both placeholders
    // and the activation steps run again.
    void CerrarSesion();

    // ---- The running copy's message ----------------------------------------
    // kMensajeMostrar restores the frame when minimised, else brings it to
    // the front; other numbers are ignored.
    void AvisoRecibido(quint32 mensaje);
    void MostrarAplicacion();

    // ---- The login's parts, for the tests ----------------------------------
    QLineEdit* EdtNombre() const;
    QLineEdit* EdtClave() const;
    QLabel* ImgErrorUsr() const;
    QWidget* PnlQuorvi() const;
    QWidget* PnlMenuHerramientas() const;
    QToolButton* BtnHerramientas() const;
    QToolButton* BtnCalculadora() const;
    QToolButton* BtnAcercaDe() const;
    QToolButton* BtnAyuda() const;
    QToolButton* BtnWeb() const;
    const TIngresoUsuario& Ingreso() const { return ingreso_; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormActivate();
    void SembrarMenuInicio();
    bool EdtNombreKeyPress(QKeyEvent* tecla);
    void EdtNombreExit();
    bool EdtClaveKeyPress(QKeyEvent* tecla);
    void EdtClaveEnter();
    void Ingresar();
    void CerrarPrograma();
    void BtnHerramientasClick();
    void UbicarMenuHerramientas();
    void BtnCalculadoraClick();
    void BtnAcercaDeClick();
    void AbrirDireccion(const QString& valor, const QString& defecto);

    std::unique_ptr<Ui::TFrmPsInicio> ui_;
    TIngresoUsuario ingreso_;
    QPointer<TFrmPsPrincipal> principal_;
    bool claveMarcador_ = false;
    bool mostrado_ = false;
    bool ingresando_ = false;
    bool terminando_ = false;
};

extern TFrmPsInicio* FrmPsInicio;
