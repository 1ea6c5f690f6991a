/*
 * Drives the login and the life of the main window. Key and focus events of the two login fields
 * come in through eventFilter: leaving the name field checks the name, Enter in the password field
 * checks the password, and a good pair leads through Ingresar to a new menu window in the MDI
 * area. Closing goes the other way, through closeEvent, which ends the program, closes a screen or
 * logs out. The flags terminando_, ingresando_ and claveMarcador_ carry state between these
 * handlers. PrepararAplicacionBackroom has to run before the window is made.
 */
#include "backoffice/core/UntPsInicio.h"

#include "backoffice/core/UntPsAcercaDe.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "backoffice/core/UntPsTraduccion.h"
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/IntentosIngreso.h"
#include "common/RutasRegistro.h"
#include "platform/DialogoQt.h"
#include "platform/Procesos.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "printing/Impresora.h"
#include "printing/ImpresoraSistema.h"
#include "printing/UntPrintPreview.h"
#include "printing/UntSeleccionarImpresora.h"
#include "setup/ActualizacionInicio.h"

#include "ui_UntPsInicio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

TFrmPsInicio* FrmPsInicio = nullptr;

void PrepararAplicacionBackroom() {
    // The C locale: '.' and ',' and no currency symbol.
    FijarFormatoNumerico();
    QApplication::setApplicationName(QStringLiteral("Backroom"));
    QApplication::setApplicationDisplayName(kTituloBackroom);
    plataforma::InstalarDialogoQt();
    // Ownership of the printer object passes to the printing layer with the unique_ptr, so nothing
    // here has to free it.
    impresion::InstalarImpresora(std::make_unique<TImpresoraSistema>());
    InstalarPrintPreview();
    InstalarSeleccionarImpresora();
}

namespace {

// The field handlers let these keys through before anything else. Without this test, pressing
// Shift to type a capital would already clear the placeholder and count as the first key.
bool SoloModificador(int tecla) {
    return tecla == Qt::Key_Shift || tecla == Qt::Key_Control || tecla == Qt::Key_Alt || tecla == Qt::Key_Meta ||
           tecla == Qt::Key_AltGr || tecla == Qt::Key_CapsLock;
}

// Keys that move the focus rather than write into the field.
bool TeclaDeFoco(int tecla) { return tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab; }

bool EsTeclaEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

}  // namespace

TFrmPsInicio::TFrmPsInicio(QWidget* propietario)
    : QMainWindow(propietario, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                                   Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TFrmPsInicio>()) {
    // Everything below uses the widgets that setupUi makes, so it comes first. The global pointer
    // is set right after it, so that code called during the rest of the construction can already
    // reach the frame.
    ui_->setupUi(this);
    FrmPsInicio = this;
    TraducirRecursos();

    QStyle* s = style();
    ui_->BtnAtras->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    ui_->BtnHerramientas->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui_->BtnCalculadora->setIcon(s->standardIcon(QStyle::SP_ComputerIcon));
    ui_->BtnAcercaDe->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    ui_->BtnAyuda->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));
    ui_->BtnWeb->setIcon(s->standardIcon(QStyle::SP_DriveNetIcon));
    ui_->ImgErrorUsr->setPixmap(s->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(22, 22));
    // The error image keeps its place in the layout while hidden. Otherwise the login fields would
    // shift each time the image is shown or hidden.
    QSizePolicy conservar = ui_->ImgErrorUsr->sizePolicy();
    conservar.setRetainSizeWhenHidden(true);
    ui_->ImgErrorUsr->setSizePolicy(conservar);
    ui_->ImgErrorUsr->hide();
    ui_->BtnWeb->setToolTip(
        plataforma::Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("DireccionWeb"), kDireccionWeb));
    ui_->MdiArea->hide();

    // The frame sees the events of both fields before the fields do. A true from eventFilter
    // swallows the key, a false lets the field handle it as usual.
    ui_->EdtNombre->installEventFilter(this);
    ui_->EdtClave->installEventFilter(this);
    // The back button is tied to close itself and has no logic of its own, so closeEvent decides
    // what going back means at that moment.
    connect(ui_->BtnAtras, &QToolButton::clicked, this, &QWidget::close);
    connect(ui_->BtnHerramientas, &QToolButton::clicked, this, &TFrmPsInicio::BtnHerramientasClick);
    connect(ui_->BtnCalculadora, &QToolButton::clicked, this, &TFrmPsInicio::BtnCalculadoraClick);
    connect(ui_->BtnAcercaDe, &QToolButton::clicked, this, &TFrmPsInicio::BtnAcercaDeClick);
    connect(ui_->BtnAyuda, &QToolButton::clicked, this,
            [this] { AbrirDireccion(QStringLiteral("DireccionAyuda"), kDireccionAyuda); });
    connect(ui_->BtnWeb, &QToolButton::clicked, this,
            [this] { AbrirDireccion(QStringLiteral("DireccionWeb"), kDireccionWeb); });

    ClaveEnModoMarcador();
    // Centres the frame on the area left free by task bars. With 1920 x 1040 available and a frame
    // of 1000 x 600, the centres are (959, 519) and (499, 299), so the frame goes to (460, 220).
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    try {
        const TDatosVersion& v = DMGlobal().DatosVersion();
        ui_->LblEmpresa->setText(v.Empresa);
        ui_->LblEmpresaNit->setText(v.Nit);
    } catch (const plataforma::Error&) {
        // No data module: the start has said why.
    }
}

// The screens are deleted here by hand because Qt would delete them as children only after ui_ is
// gone, and the accessors read ui_. subWindowList returns a copy, so deleting windows does not
// disturb the loop.
TFrmPsInicio::~TFrmPsInicio() {
    // The screens go first: their handlers may still reach the frame.
    for (QMdiSubWindow* w : ui_->MdiArea->subWindowList())
        delete w;
    if (FrmPsInicio == this)
        FrmPsInicio = nullptr;
}

QMdiArea* TFrmPsInicio::AreaMdi() const { return ui_->MdiArea; }
// isHidden reads the panel's own flag. isVisible would also be false while the frame is not yet
// shown, and closeEvent and the focus check would then take the login for gone.
bool TFrmPsInicio::LoginVisible() const { return !ui_->PnlQuorvi->isHidden(); }
QLabel* TFrmPsInicio::LblEmpresa() const { return ui_->LblEmpresa; }
QLabel* TFrmPsInicio::LblEmpresaNit() const { return ui_->LblEmpresaNit; }
QToolButton* TFrmPsInicio::BtnAtras() const { return ui_->BtnAtras; }
QLineEdit* TFrmPsInicio::EdtNombre() const { return ui_->EdtNombre; }
QLineEdit* TFrmPsInicio::EdtClave() const { return ui_->EdtClave; }
QLabel* TFrmPsInicio::ImgErrorUsr() const { return ui_->ImgErrorUsr; }
QWidget* TFrmPsInicio::PnlQuorvi() const { return ui_->PnlQuorvi; }
QWidget* TFrmPsInicio::PnlMenuHerramientas() const { return ui_->PnlMenuHerramientas; }
QToolButton* TFrmPsInicio::BtnHerramientas() const { return ui_->BtnHerramientas; }
QToolButton* TFrmPsInicio::BtnCalculadora() const { return ui_->BtnCalculadora; }
QToolButton* TFrmPsInicio::BtnAcercaDe() const { return ui_->BtnAcercaDe; }
QToolButton* TFrmPsInicio::BtnAyuda() const { return ui_->BtnAyuda; }
QToolButton* TFrmPsInicio::BtnWeb() const { return ui_->BtnWeb; }

// Both the child window and the screen inside it carry WA_DeleteOnClose, so the returned pointer
// and the screen are good only until the close. A caller that keeps one longer needs a QPointer,
// as principal_ is.
QMdiSubWindow* TFrmPsInicio::AgregarPantalla(QWidget* pantalla, Qt::WindowFlags banderas) {
    // A screen shows in the MDI area; the menu window hides the login as it
    // shows.
    ui_->MdiArea->show();
    QMdiSubWindow* ventana = ui_->MdiArea->addSubWindow(pantalla, banderas);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    pantalla->setAttribute(Qt::WA_DeleteOnClose);
    ventana->show();
    return ventana;
}

// The typed password does not stay in the hidden field during the session. The fields are left
// empty, not with their prompts; CerrarSesion puts those back.
void TFrmPsInicio::OcultarLogin() {
    ui_->PnlQuorvi->hide();
    ui_->MdiArea->show();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
}

void TFrmPsInicio::HabilitarHerramientas() {
    ui_->BtnCalculadora->setEnabled(true);
    ui_->BtnAcercaDe->setEnabled(true);
    ui_->BtnAyuda->setEnabled(true);
    ui_->BtnWeb->setEnabled(true);
    ui_->ImgErrorUsr->hide();
}

// The flag and the echo mode belong together: EdtClaveKeyPress looks at the flag on the first real
// key, and only then empties the field and masks it. Setting the text without the flag would leave
// what is typed next readable.
void TFrmPsInicio::ClaveEnModoMarcador() {
    claveMarcador_ = true;
    ui_->EdtClave->setEchoMode(QLineEdit::Normal);
    ui_->EdtClave->setText(kMarcadorClave);
}

// ---- Activation ------------------------------------------------------------

void TFrmPsInicio::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Only the first show starts the activation. The timer lets the event loop run first, and the
    // login is tested again inside it because the state may have changed by then.
    if (!mostrado_) {
        mostrado_ = true;
        // Once the frame is on screen, so that a box of the seed has it as
        // its parent.
        QTimer::singleShot(0, this, [this] {
            if (LoginVisible())
                FormActivate();
        });
    }
}

// State of the frame with nobody logged in: calculator and web are off until
// HabilitarHerramientas, and the company labels stay hidden until the menu window fills and shows
// them.
void TFrmPsInicio::FormActivate() {
    ui_->BtnCalculadora->setEnabled(false);
    ui_->BtnWeb->setEnabled(false);
    ui_->BtnAcercaDe->setEnabled(true);
    ui_->BtnAyuda->setEnabled(true);
    ui_->EdtNombre->setFocus();
    SembrarMenuInicio();
    ui_->LblEmpresa->hide();
    ui_->LblEmpresaNit->hide();
}

void TFrmPsInicio::SembrarMenuInicio() {
    // Two try blocks keep two failures apart. Failing to get a transaction ends quietly, while a
    // failure of the seeding itself is shown. The transaction is declared outside so that it
    // outlives the first block.
    std::unique_ptr<fb::Transaction> tr;
    try {
        if (!DMGlobal().Listo())
            return;
        tr = DMGlobal().NuevaTransaccion();
    } catch (const plataforma::Error&) {
        // The store cannot be reached: the start has shown the engine's
        // message already.
        return;
    }
    try {
        SembrarMenu(*tr);
        tr->Commit();
    } catch (const plataforma::Error& e) {
        // Rolled back: the menu and the rights stay as they were, and the
        // user is told why the menu may be missing.
        MostrarError(e);
    }
}

// ---- The user field --------------------------------------------------------

bool TFrmPsInicio::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->EdtNombre) {
        // For a key press the handler's answer is final. A FocusOut falls through to the base
        // class instead, because the field must still process the loss of focus itself.
        if (evento->type() == QEvent::KeyPress)
            return EdtNombreKeyPress(static_cast<QKeyEvent*>(evento));
        if (evento->type() == QEvent::FocusOut) {
            // Leaving the field for another of the frame's controls; the
            // frame losing the focus to another window is no exit.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            // A context menu opened on the field is no exit either. Once the program is ending or
            // the login panel is hidden, the check is skipped, so no error image or message comes
            // up on the way out.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !terminando_ &&
                LoginVisible())
                EdtNombreExit();
        }
    } else if (objeto == ui_->EdtClave && evento->type() == QEvent::KeyPress) {
        return EdtClaveKeyPress(static_cast<QKeyEvent*>(evento));
    }
    return QMainWindow::eventFilter(objeto, evento);
}

bool TFrmPsInicio::EdtNombreKeyPress(QKeyEvent* tecla) {
    const int k = tecla->key();
    if (SoloModificador(k) || TeclaDeFoco(k))
        return false;
    // The prompt goes before the key is interpreted, so the first letter typed lands in an empty
    // field. Enter on an untouched prompt therefore sends an empty name to the check, not the
    // prompt.
    if (ui_->EdtNombre->text() == kMarcadorNombre)
        ui_->EdtNombre->clear();
    if (EsTeclaEnter(k)) {
        // Nothing is checked here. Moving the focus makes the field send FocusOut, and that runs
        // EdtNombreExit, the same path as leaving with Tab or the mouse.
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (k == Qt::Key_Escape) {
        close();
        return true;
    }
    // Ctrl+A writes the administrator's name instead of selecting the text. The keypad flag is
    // masked out before comparing, so it does not matter, while Ctrl+Shift+A does not match. The
    // password is still asked for.
    if (k == Qt::Key_A && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        ui_->EdtNombre->setText(kNombreAdministrador);
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// Checks the name in a read-only transaction that ends with its scope. With the data module not
// ready it returns without a verdict, and the focus stays where the user moved it.
void TFrmPsInicio::EdtNombreExit() {
    ui_->ImgErrorUsr->hide();
    TIngresoUsuario::Resultado r;
    try {
        if (!DMGlobal().Listo())
            return;
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        r = ingreso_.ComprobarNombre(*tr, ui_->EdtNombre->text());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        // The focus change that brought us here is still under way, so the focus is taken back
        // from the event loop, after it has finished. With the field as context object, the call
        // is dropped if the field is destroyed first.
        QTimer::singleShot(0, ui_->EdtNombre, [this] { ui_->EdtNombre->setFocus(); });
        return;
    }
    if (r == TIngresoUsuario::Resultado::Aceptado)
        return;
    // A prompt nobody has touched is not marked as a mistake, though the focus still returns to
    // the field.
    if (ui_->EdtNombre->text() != kMarcadorNombre)
        ui_->ImgErrorUsr->show();
    if (r == TIngresoUsuario::Resultado::Agotado) {
        CerrarPrograma();
        return;
    }
    // Without a user that exists the password field cannot be reached.
    QTimer::singleShot(0, ui_->EdtNombre, [this] { ui_->EdtNombre->setFocus(); });
}

// ---- The password field ----------------------------------------------------

bool TFrmPsInicio::EdtClaveKeyPress(QKeyEvent* tecla) {
    const int k = tecla->key();
    if (SoloModificador(k) || TeclaDeFoco(k))
        return false;
    // The first real key replaces the prompt and turns masking on before the key reaches the
    // field, so even the first character is masked. Enter on the untouched prompt clears it too
    // and submits an empty password.
    if (claveMarcador_) {
        claveMarcador_ = false;
        ui_->EdtClave->clear();
        ui_->EdtClave->setEchoMode(QLineEdit::Password);
    }
    if (ui_->EdtClave->text() == kMarcadorClave)
        ui_->EdtClave->clear();
    if (k == Qt::Key_Escape) {
        close();
        return true;
    }
    if (EsTeclaEnter(k)) {
        EdtClaveEnter();
        return true;
    }
    return false;
}

void TFrmPsInicio::EdtClaveEnter() {
    // Ingresar can open dialogs that run their own event loop. A second Enter arriving meanwhile
    // would start another login and another menu window.
    if (ingresando_)
        return;
    TIngresoUsuario::Resultado r;
    try {
        // The wrong passwords are counted in the store, committed at once.
        std::unique_ptr<fb::Transaction> tr;
        // When there is no user or the module is not ready, tr stays null and ComprobarClave
        // receives a null pointer, which it has to accept.
        if (ingreso_.HayUsuario() && DMGlobal().Listo())
            tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::LecturaConfirmada,
                                             fb::Transaction::kEsperaPredeterminada);
        r = ingreso_.ComprobarClave(tr.get(), ui_->EdtClave->text(), plataforma::Ahora());
        // The commit comes before the result is looked at, so a rejected attempt is stored just
        // like an accepted one. If the check throws, the commit is skipped.
        if (tr && tr->InTransaction())
            tr->Commit();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        ui_->EdtClave->setFocus();
        return;
    }
    switch (r) {
    case TIngresoUsuario::Resultado::Aceptado: Ingresar(); break;
    case TIngresoUsuario::Resultado::Bloqueado:
        MensajeDlg(kUsuarioBloqueado.arg(ingreso_.MinutosBloqueo()), {}, mtError, mbOK);
        ui_->EdtClave->setFocus();
        break;
    case TIngresoUsuario::Resultado::Rechazado:
        ui_->EdtClave->setFocus();
        ui_->ImgErrorUsr->show();
        break;
    case TIngresoUsuario::Resultado::Agotado:
        ui_->ImgErrorUsr->show();
        CerrarPrograma();
        break;
    }
}

// Runs the steps between a good password and the menu window. A failed update or a database error
// leaves the login on screen for another try; a store without any ALMACEN row ends the program.
void TFrmPsInicio::Ingresar() {
    ingresando_ = true;
    // The guard lowers the flag on every way out, early returns included. Left raised, it would
    // make Enter in the password field do nothing from then on.
    const auto fin = qScopeGuard([this] { ingresando_ = false; });
    try {
        const TRutasPos rutas = LeerRutasPos();
        // Only the database server applies the pending changes to the store.
        if (rutas.Tipo == u'S' && !ActualizarBaseDatos(this, DMGlobal().IBDtbGlobal(), u'A', QStringLiteral("R")))
            return;
        DMGlobal().IBSpInicializaInv(plataforma::Hoy().year());
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        fb::Query almacen(tr->DB(), *tr, QStringLiteral("SELECT COUNT(*) FROM ALMACEN"));
        almacen.ExecQuery();
        if (almacen.FieldAt(0).AsInteger() == 0) {
            MensajeDlg(kMensajeSinAlmacen, {}, mtInformation, mbOK);
            CerrarPrograma();
            return;
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    auto* principal = new TFrmPsPrincipal(this);
    // principal_ is set before the window is shown, because showing it runs FormShow at once, and
    // closeEvent compares the active window with principal_ to tell the menu from other screens.
    principal_ = principal;
    QMdiSubWindow* ventana = AgregarPantalla(principal, Qt::FramelessWindowHint);
    ventana->showMaximized();
}

// ---- Closing ---------------------------------------------------------------

void TFrmPsInicio::CerrarPrograma() {
    // The flag is raised now, not when the timer fires: it stops further name checks and makes
    // closeEvent accept the close whatever is on screen.
    terminando_ = true;
    // After the handler that asked for it has returned.
    QTimer::singleShot(0, this, &QWidget::close);
}

// Takes one step back per close. With a screen open over the menu, the first close shuts that
// screen, the second logs out, and the third, now on the login, ends the program. An ignored event
// keeps the frame open.
void TFrmPsInicio::closeEvent(QCloseEvent* evento) {
    if (terminando_ || LoginVisible()) {
        terminando_ = true;
        evento->accept();
        return;
    }
    QMdiSubWindow* activa = ui_->MdiArea->currentSubWindow();
    if (activa && (!principal_ || activa->widget() != principal_)) {
        // Another screen is active: only it closes.
        activa->close();
        evento->ignore();
        return;
    }
    // A menu window whose tree is hidden no longer counts as a session to log out of, so this
    // close ends the program.
    if (principal_ && !principal_->ArbolVisible()) {
        terminando_ = true;
        evento->accept();
        return;
    }
    CerrarSesion();
    evento->ignore();
}

// The tree is hidden before the window closes, so that a close of the frame arriving in between
// takes the branch for a hidden tree and does not log out twice.
void TFrmPsInicio::CerrarSesion() {
    if (principal_) {
        principal_->OcultarArbol();
        for (QMdiSubWindow* w : ui_->MdiArea->subWindowList())
            if (w->widget() == principal_) {
                w->close();
                break;
            }
    }
    // Qt puts off deleting a WA_DeleteOnClose window until the event loop runs, so the QPointer
    // would still point to the closed menu window here. Clearing it by hand makes Principal() null
    // at once.
    principal_ = nullptr;
    UsuarioSystema = {};
    ui_->MdiArea->hide();
    ui_->PnlQuorvi->show();
    ui_->EdtNombre->setText(kMarcadorNombre);
    ClaveEnModoMarcador();
    ui_->ImgErrorUsr->hide();
    show();
    // showEvent runs the activation only the first time, so it is called directly. It comes after
    // the prompts are back, since it puts the focus in the name field.
    FormActivate();
}

// ---- The running copy's message --------------------------------------------

void TFrmPsInicio::AvisoRecibido(quint32 mensaje) {
    if (mensaje == kMensajeMostrar)
        MostrarAplicacion();
}

void TFrmPsInicio::MostrarAplicacion() {
    if (isMinimized()) {
        // Only the minimised bit is removed, so a frame that was maximised before comes back
        // maximised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
    } else {
        show();
        raise();
    }
    activateWindow();
}

// ---- Tools -----------------------------------------------------------------

void TFrmPsInicio::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // The panel is placed by hand, outside any layout, so an open panel has to follow the right
    // edge when the frame changes size.
    if (ui_->PnlMenuHerramientas->isVisible())
        UbicarMenuHerramientas();
}

// Hangs the panel under its button, 10 pixels from the right edge. In a background 1000 wide, a
// panel of 180 goes to x = 1000 - 10 - 180 = 810. adjustSize comes first because the width is read
// afterwards.
void TFrmPsInicio::UbicarMenuHerramientas() {
    QWidget* panel = ui_->PnlMenuHerramientas;
    panel->adjustSize();
    const QPoint bajoBoton = ui_->BtnHerramientas->mapTo(ui_->PnlFondo, QPoint(0, ui_->BtnHerramientas->height()));
    panel->move(ui_->PnlFondo->width() - 10 - panel->width(), bajoBoton.y());
}

void TFrmPsInicio::BtnHerramientasClick() {
    QWidget* panel = ui_->PnlMenuHerramientas;
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    // Placed before it is shown, so it does not flash at its old position, and raised because it
    // overlaps its sibling widgets.
    UbicarMenuHerramientas();
    panel->raise();
    panel->show();
}

void TFrmPsInicio::BtnCalculadoraClick() {
    try {
        plataforma::AbrirCalculadora(LeerRutasPos().Programa);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsInicio::BtnAcercaDeClick() {
    try {
        TFrmPsAcercaDe::Mostrar(this);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// The registry is read at each click, so a changed address works without a restart. The tooltip of
// the web button, in contrast, is read once in the constructor.
void TFrmPsInicio::AbrirDireccion(const QString& valor, const QString& defecto) {
    const QString direccion = plataforma::Registro::Leer(kClaveRegistroAdministrador, valor, defecto);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(direccion));
    QApplication::restoreOverrideCursor();
}
