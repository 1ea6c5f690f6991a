/*
 * Takes a user from the typed name to the sales capture. Key presses in the three edits arrive
 * through eventFilter, become function numbers (12 advances, 14 closes) and lead from name to
 * password to opening amount. ComprobarClave checks the user and looks for a shift; IngresarCaja
 * then registers the shift, updates the databases, copies the catalogs, verifies the numbering and
 * calls the handler that InstalarCaptura stored, which therefore has to be installed before a
 * login completes. The user fields are shared by these steps and are emptied and refilled at each
 * password check.
 */
#include "till/login/FrmPsEstInicio.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Procesos.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "setup/ActualizacionInicio.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/FrmPsEstAcercaDe.h"
#include "till/login/FrmPsEstReabreTurno.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/ActualizacionCatalogos.h"
#include "ui_FrmPsEstInicio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

TFrmPsEstInicio* FrmPsEstInicio = nullptr;

namespace {

const QString kMarcadorNombre = QStringLiteral("Nombre de usuario");
const QString kMarcadorClave = QStringLiteral("Contraseña");
const QString kAvisoAdministrador = QStringLiteral(
    "Esta ingresando a la caja con un usuario ADMINISTRADOR. Recuerde que los usuarios con esté cargo NO pueden "
    "realiza el proceso de arqueo de caja.");
constexpr qint16 kAvanzar = 12;
constexpr qint16 kCerrar = 14;

// A function-local static is built at its first use, so a handler can be installed before any
// login form exists. It stays empty until then.
TFrmPsEstInicio::TMostrarCaptura& MostrarCapturaInstalada() {
    static TFrmPsEstInicio::TMostrarCaptura mostrar;
    return mostrar;
}

// The engine's errors with the login's own words first.
void MostrarErrorIngreso(const plataforma::Error& e) { MensajeDlg(MensajeErrorIngreso(e), kTituloCaja, mtError, mbOK); }

// An empty style sheet gives the label back its inherited colour.
void Rojo(QLabel* etiqueta, bool rojo) {
    etiqueta->setStyleSheet(rojo ? QStringLiteral("color: #ff0000;") : QString());
}

}  // namespace

TFrmPsEstInicio::TFrmPsEstInicio(QWidget* propietario)
    : QWidget(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstInicio>()) {
    ui_->setupUi(this);
    ui_->PnlMenuHerramientas->hide();
    ui_->LblEmpresa->hide();
    ui_->LblEmpresaNit->hide();
    // The form sees the keys of these edits before they do: when eventFilter returns true, the
    // edit never receives the key.
    for (QWidget* w : {static_cast<QWidget*>(ui_->EdtNombre), static_cast<QWidget*>(ui_->EdtClave),
                       static_cast<QWidget*>(ui_->EdtMonto)})
        w->installEventFilter(this);
    connect(ui_->BtnAtras, &QToolButton::clicked, this, &TFrmPsEstInicio::BtnAtrasClick);
    connect(ui_->BtnHerramientas, &QToolButton::clicked, this, &TFrmPsEstInicio::BtnHerramientasClick);
    connect(ui_->BtnCalculadora, &QPushButton::clicked, this, &TFrmPsEstInicio::BtnCalculadoraClick);
    connect(ui_->BtnAyuda, &QPushButton::clicked, this, &TFrmPsEstInicio::BtnAyudaClick);
    connect(ui_->BtnAcercaDe, &QPushButton::clicked, this, &TFrmPsEstInicio::BtnAcercaDeClick);
    FormCreate();
}

TFrmPsEstInicio::~TFrmPsEstInicio() {
    // Cleared only when it points to this form, so destroying another instance leaves the global
    // pointer alone.
    if (FrmPsEstInicio == this)
        FrmPsEstInicio = nullptr;
}

// Follows CargoUsuario, which is empty until TomarUsuario fills it and which the change-of-user
// dialog also overwrites, so the answer can change while the form lives.
bool TFrmPsEstInicio::EsAdministrador() const { return CargoUsuario == kCargoAdministrador; }

// ---- Creation and showing ----------------------------------------------------

void TFrmPsEstInicio::FormCreate() {
    intentos_.Reiniciar();
    // The hints are real text in the edits. NombreTecleado and claveMarcador_ keep them from being
    // taken for a name or a password, and the password edit echoes normally until its first key so
    // that its hint can be read.
    claveMarcador_ = true;
    ui_->EdtNombre->setText(kMarcadorNombre);
    ui_->EdtClave->setEchoMode(QLineEdit::Normal);
    ui_->EdtClave->setText(kMarcadorClave);
    ui_->ImgErrorUsr->hide();
    ui_->LblTrasfiere->hide();
    ui_->PrbTrasfiere->hide();
    HabilitarMonto(false);
    for (QLabel* l : {ui_->lblResolucion, ui_->LblConsecutivo1, ui_->LblConsecutivo2, ui_->LblDia, ui_->LblMes,
                      ui_->LblAno, ui_->LblDias, ui_->LblConsecutivo3})
        l->clear();
    ui_->PnlResolusion->hide();
    if (!DMPrincipal)
        return;
    // LeerResolucion runs before the panel is made visible, so an error in either reading leaves
    // the panel hidden and its labels empty.
    try {
        LeerEmpresa(Empresa, NitEmpresa);
        ui_->LblEmpresa->setText(Empresa);
        ui_->LblEmpresaNit->setText(NitEmpresa);
        const TResolucion r = LeerResolucion();
        ui_->PnlResolusion->setVisible(r.Visible);
        ui_->lblResolucion->setText(r.Resolucion);
        ui_->LblConsecutivo1->setText(r.Consecutivo1);
        ui_->LblConsecutivo2->setText(r.Consecutivo2);
        ui_->LblConsecutivo3->setText(r.Consecutivo3);
        for (QLabel* l :
             {ui_->LblConsecutivo1, ui_->LblConsecutivo2, ui_->LblConsecutivo3, ui_->LblQuedan, ui_->LblDisponibles})
            Rojo(l, r.ConsecutivosEnRojo);
        ui_->LblDia->setText(r.Dia);
        ui_->LblMes->setText(r.Mes);
        ui_->LblAno->setText(r.Ano);
        ui_->LblDias->setText(r.Dias);
        for (QLabel* l : {ui_->LblDias, ui_->LblFaltan, ui_->LblParaVencimiento})
            Rojo(l, r.DiasEnRojo);
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
    }
}

void TFrmPsEstInicio::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Each login starts a session: the back office may have changed the
    // store's keys since the bindings were last read.
    OlvidarTeclasFuncion();
    // The date and clock checks run once per form, while the key bindings and the amount are
    // renewed at each showing. Queuing FormShow also makes it run inside the event loop, where the
    // exit in TerminarPrograma takes effect.
    if (!mostrado_) {
        mostrado_ = true;
        // After the window is up, as the first showing's handler.
        QTimer::singleShot(0, this, &TFrmPsEstInicio::FormShow);
    }
    FormActivate();
}

void TFrmPsEstInicio::FormShow() {
    if (!DMPrincipal)
        return;
    try {
        // A date before the inventory ends the program, so it is tested first; the clock notice is
        // a warning and the login goes on.
        if (FechaAnteriorAlInventario()) {
            MensajeDlg(kFechaInferiorInventario, kTituloCaja, mtError, mbOK);
            TerminarPrograma();
            return;
        }
        const QString reloj = AvisoRelojCaja();
        if (!reloj.isEmpty())
            MensajeDlg(reloj, kTituloCaja, mtWarning, mbOK);
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
    }
}

void TFrmPsEstInicio::FormActivate() { LimpiarIngreso(); }

// The typed name and password stay in their edits; the amount is emptied and locked until
// ComprobarClave allows it again. With the focus on the name, leaving it looks the user up anew.
void TFrmPsEstInicio::LimpiarIngreso() {
    ui_->EdtMonto->clear();
    HabilitarMonto(false);
    ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstInicio::HabilitarMonto(bool habilitado) {
    ui_->EdtMonto->setEnabled(habilitado);
    ui_->EdtMonto->setStyleSheet(habilitado ? QStringLiteral("background-color: #ffffff;")
                                            : QStringLiteral("background-color: palette(button);"));
}

// ---- Keys ------------------------------------------------------------------------

qint16 TFrmPsEstInicio::Funcion(QKeyEvent* evento) const {
    // Zero matches neither function the callers test for, so after a failed lookup the key goes on
    // to the edit as ordinary typing.
    qint16 funcion = 0;
    if (!DMPrincipal)
        return 0;
    try {
        // The store's bindings: the station's copy is filled only later.
        BuscarFuncionTecla(evento->modifiers(), plataforma::TeclaVirtualDe(*evento), funcion, u'R');
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
    }
    return funcion;
}

bool TFrmPsEstInicio::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (objeto == ui_->EdtNombre)
            return EdtNombreKeyDown(tecla);
        // EdtClaveKeyPress prepares the edit and returns false on all its paths, so
        // EdtClaveKeyDown follows for every key. Advancing as the first key therefore removes the
        // hint and checks an empty password.
        if (objeto == ui_->EdtClave)
            return EdtClaveKeyPress(tecla) || EdtClaveKeyDown(tecla);
        if (objeto == ui_->EdtMonto)
            return EdtMontoKeyDown(tecla);
    } else if (evento->type() == QEvent::FocusOut && objeto == ui_->EdtNombre) {
        // Moving to the tools or closing is no exit from the name.
        const auto razon = static_cast<QFocusEvent*>(evento)->reason();
        // isVisible() leaves out the focus lost when the form itself hides, as it does before the
        // capture. The event is not consumed here, so the edit still handles its own loss of
        // focus.
        if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason && isVisible())
            EdtNombreExit();
    }
    return QWidget::eventFilter(objeto, evento);
}

bool TFrmPsEstInicio::EdtNombreKeyDown(QKeyEvent* evento) {
    ui_->ImgErrorUsr->hide();
    // A modifier alone keeps the hint. Typing a capital J, for instance, brings Shift first, which
    // changes nothing, and then J, which clears the hint before the edit inserts the letter.
    if (ui_->EdtNombre->text() == kMarcadorNombre &&
        !plataforma::EsTeclaModificadora(plataforma::TeclaVirtualDe(*evento)))
        ui_->EdtNombre->clear();
    // Ctrl+A replaces the edit's select-all, and the equality asks for Ctrl with no other
    // modifier. The text is set before the focus moves, because losing the focus runs
    // EdtNombreExit, which looks up whatever the edit holds at that moment.
    if (evento->modifiers() == Qt::ControlModifier && evento->key() == Qt::Key_A) {
        ui_->EdtNombre->setText(QStringLiteral("ADMINISTRADOR"));
        ui_->EdtClave->setFocus(Qt::TabFocusReason);
        return true;
    }
    const qint16 funcion = Funcion(evento);
    if (funcion == kAvanzar) {
        ui_->EdtClave->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (funcion == kCerrar) {
        close();
        return true;
    }
    return false;
}

// An untouched hint counts as an empty name, so it is never looked up as a user.
QString TFrmPsEstInicio::NombreTecleado() const {
    const QString nombre = ui_->EdtNombre->text();
    return nombre == kMarcadorNombre ? QString() : nombre;
}

// Empties the same five fields that TomarUsuario fills; a field added to one belongs in the other,
// or a value of the previous user would remain.
void TFrmPsEstInicio::ReiniciarUsuario() {
    CodigoUsuario = 0;
    CargoUsuario.clear();
    ExtraTurno = false;
    CambiarMonto = false;
    MontoInicial = 0;
}

// An early lookup that marks an unknown name before the password is typed. ComprobarClave does not
// rely on it and looks the name up again.
void TFrmPsEstInicio::EdtNombreExit() {
    ReiniciarUsuario();
    if (!DMPrincipal)
        return;
    TUsuarioIngreso u;
    try {
        u = BuscarUsuarioIngreso(NombreTecleado());
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
        return;
    }
    if (u.Codigo == 0) {
        // An untouched hint brings the focus back without the error mark, since nothing was typed
        // yet.
        if (ui_->EdtNombre->text() != kMarcadorNombre)
            ui_->ImgErrorUsr->show();
        // The focus change is still under way inside this event, so the return to the name is
        // queued until it has finished. Passing the edit as context drops the call if the edit is
        // destroyed first.
        QTimer::singleShot(0, ui_->EdtNombre, [this] { ui_->EdtNombre->setFocus(Qt::OtherFocusReason); });
        return;
    }
    TomarUsuario(u);
}

void TFrmPsEstInicio::TomarUsuario(const TUsuarioIngreso& u) {
    CodigoUsuario = u.Codigo;
    CargoUsuario = u.Cargo;
    ExtraTurno = u.ExtraTurno;
    CambiarMonto = u.CambiarMonto;
    MontoInicial = u.MontoInicial;
}

bool TFrmPsEstInicio::EdtClaveKeyPress(QKeyEvent* evento) {
    // Shift or Ctrl alone must not remove the hint, so modifiers leave before anything changes.
    if (plataforma::EsTeclaModificadora(plataforma::TeclaVirtualDe(*evento)))
        return false;
    // Happens once per form: from the first real key on the edit masks its text, and
    // claveMarcador_ tells ComprobarClave that the content was typed.
    if (claveMarcador_) {
        claveMarcador_ = false;
        ui_->EdtClave->clear();
        ui_->EdtClave->setEchoMode(QLineEdit::Password);
    }
    ui_->ImgErrorUsr->hide();
    if (ui_->EdtClave->text() == kMarcadorClave)
        ui_->EdtClave->clear();
    return false;
}

bool TFrmPsEstInicio::EdtClaveKeyDown(QKeyEvent* evento) {
    const qint16 funcion = Funcion(evento);
    if (funcion == kCerrar) {
        close();
        return true;
    }
    if (funcion != kAvanzar)
        return false;
    ComprobarClave();
    return true;
}

void TFrmPsEstInicio::ComprobarClave() {
    // Nothing of an earlier name or attempt survives: a changed name is
    // looked up again and checked as typed now.
    ReiniciarUsuario();
    // Both hints turn into empty strings here, so their texts are never checked as credentials.
    const QString nombre = NombreTecleado();
    const QString clave = claveMarcador_ ? QString() : ui_->EdtClave->text();
    try {
        const TUsuarioIngreso u = BuscarUsuarioIngreso(nombre);
        // A user locked by wrong passwords is refused before any check, at
        // every till and after a restart.
        if (const int minutos = u.Codigo == 0 ? 0 : MinutosBloqueoIngreso(u.Codigo, plataforma::Ahora())) {
            MensajeDlg(kUsuarioBloqueado.arg(minutos), kTituloCaja, mtError, mbOK);
            ui_->EdtClave->setFocus(Qt::OtherFocusReason);
            return;
        }
        // An unknown name skips the password check and gets the same mark and focus as a wrong
        // password. The failure is recorded on the user only when the user exists, but both cases
        // count in intentos_, which ends the program when it reports its limit.
        if (u.Codigo == 0 ||
            !ComprobarClaveUsuario(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin, nombre, clave, false)) {
            if (u.Codigo != 0)
                RegistrarIngresoFallido(u.Codigo, plataforma::Ahora());
            ui_->ImgErrorUsr->show();
            ui_->EdtClave->setFocus(Qt::OtherFocusReason);
            if (intentos_.Fallo())
                TerminarPrograma();
            return;
        }
        RegistrarIngresoCorrecto(u.Codigo);
        // Must come before the shift checks, which use CodigoUsuario and, through EsAdministrador,
        // CargoUsuario.
        TomarUsuario(u);
        // The user's own shift is searched first for everybody. Finding none stops a cashier,
        // whereas an administrator goes on to BuscarTurnoActual.
        if (!BuscarTurnoUsuario(CodigoUsuario) && !EsAdministrador()) {
            MensajeDlg(kTurnoSinDerecho, kTituloCaja, mtError, mbOK);
            ui_->EdtClave->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (EsAdministrador())
            BuscarTurnoActual();
        const bool teclearMonto = CambiarMonto && TurnoSinSuspender(CodigoUsuario, MontoInicial);
        // IngresarCaja reads the amount back from this edit, so it is filled even when the user
        // may not change it.
        ui_->EdtMonto->setText(FormatearImporte(MontoInicial));
        // When the amount may be typed, the login pauses here and EdtMontoKeyDown resumes it with
        // function 12. Otherwise control falls through to IngresarCaja at once.
        if (teclearMonto) {
            HabilitarMonto(true);
            ui_->EdtMonto->setFocus(Qt::OtherFocusReason);
            ui_->EdtMonto->selectAll();
            return;
        }
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
        return;
    }
    IngresarCaja();
}

bool TFrmPsEstInicio::EdtMontoKeyDown(QKeyEvent* evento) {
    const qint16 funcion = Funcion(evento);
    if (funcion == kAvanzar) {
        IngresarCaja();
        return true;
    }
    if (funcion == kCerrar) {
        close();
        return true;
    }
    return false;
}

// ---- After the password ------------------------------------------------------------

bool TFrmPsEstInicio::IngresarCaja() {
    // The edit is the source of the amount on both routes, whether it was typed or filled in by
    // ComprobarClave.
    MontoInicial = CadenaANumero(ui_->EdtMonto->text());
    try {
        // Keeps a repeated login from registering the same shift twice. If user 7 was registered
        // with shift 31 and the catalog copy then failed, the next attempt finds 7 and 31
        // unchanged and goes straight to the updates; a different user or shift is registered
        // again.
        if (usuarioRegistrado_ != CodigoUsuario || turnoRegistrado_ != DatosTurno.Codigo) {
            // Passed as a callback, so the reopening dialog appears only if RegistrarTurno calls
            // for it. Tag 1 means granted, and processing the events lets the screen repaint once
            // the dialog has closed.
            const auto autorizar = [this] {
                TFrmPsEstReabreTurno reabre(this);
                reabre.exec();
                QCoreApplication::processEvents();
                return reabre.Tag() == 1;
            };
            if (!RegistrarTurno(CodigoUsuario, EsAdministrador(), MontoInicial, autorizar))
                return false;
            // Stored after the call, so a refusal or an error leaves the pair unregistered and a
            // shift code set during the call is the one remembered.
            usuarioRegistrado_ = CodigoUsuario;
            turnoRegistrado_ = DatosTurno.Codigo;
        }
        {
            // The inner block makes the guard close the template before the station file is
            // updated, also when the update throws.
            fb::Database& plantilla = DMPrincipal->IBDtbPlantilla;
            plantilla.Open(DMPrincipal->ConexionPlantilla());
            auto cerrar = qScopeGuard([&plantilla] { plantilla.Close(); });
            ActualizarBaseDatos(this, plantilla, u'C', {});
        }
        ActualizarBaseDatos(this, DMPrincipal->IBDtbEstacion, u'C', {});
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
        return false;
    }
    // Cashiers skip the question. An administrator who cancels starts again from the name, but the
    // shift registered above stays registered.
    if (EsAdministrador() &&
        MensajeOpciones(kAvisoAdministrador, kTituloCaja, mtWarning, mbOK | mbCancel) == mrCancel) {
        ui_->EdtNombre->clear();
        ui_->EdtClave->clear();
        ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The panel is disabled because the copy processes events on its way, and a second login must
    // not start meanwhile. It is enabled again before the focus is set, since a disabled edit
    // cannot take it.
    ui_->PnlIngreso->setEnabled(false);
    const bool copiado = TransferirCatalogos();
    ui_->PnlIngreso->setEnabled(true);
    if (!copiado) {
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
        return false;
    }
    QString mensaje;
    // Starts as false so that an exception ends the same way as a failed check: the message is
    // shown and the program ends.
    bool numeracion = false;
    try {
        numeracion = VerificarConsecutivo(mensaje);
    } catch (const plataforma::Error& e) {
        mensaje = MensajeErrorIngreso(e);
    }
    if (!numeracion) {
        MensajeDlg(mensaje, kTituloCaja, mtInformation, mbOK);
        TerminarPrograma();
        return false;
    }
    hide();
    MostrarCaptura();
    // Reached when the capture handler returns. The flag is cleared before the work, so one first
    // copy of the day leads to one template update at most.
    if (plantillaPendiente_) {
        plantillaPendiente_ = false;
        ActualizarPlantilla(bajasPlantilla_);
    }
    return true;
}

bool TFrmPsEstInicio::TransferirCatalogos() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every exit, exceptions included, so neither the progress widgets nor the wait cursor
    // stay behind.
    auto restaurar = qScopeGuard([this] {
        ui_->LblTrasfiere->hide();
        ui_->PrbTrasfiere->hide();
        QApplication::restoreOverrideCursor();
    });
    ui_->PrbTrasfiere->setValue(0);
    ui_->LblTrasfiere->show();
    ui_->PrbTrasfiere->show();
    TAvanceActualizacion avance;
    // The copy holds up the event loop, so each new text is painted by processing events here.
    // User input is left out, which keeps keys and clicks from acting in the middle of the copy.
    avance.etiqueta = [this](const QString& texto) {
        ui_->LblTrasfiere->setText(texto);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // The callback receives an increment and not a position: with the bar at 40, a call with 5
    // moves it to 45.
    avance.avance = [this](int n) { ui_->PrbTrasfiere->setValue(ui_->PrbTrasfiere->value() + n); };
    QString error;
    const bool primeraDelDia = !ExisteBaseDiaria();
    TBajasCatalogos bajas;
    TCambiosCatalogos cambios;
    const bool bien = TransferirCatalogosIngreso(DMPrincipal->IBDtbAdmin, DMPrincipal->IBDtbEstacion, !primeraDelDia,
                                                 DMPrincipal->EnModoPruebas(), RegRutas.Almacen.toInt(),
                                                 RegRutas.Caja.toInt(), error, avance, &bajas, &cambios);
    if (bien)
        PrepararListaArticulos(cambios);
    // The template once the capture closes (IngresarCaja): its copy is a
    // transaction of its own, and one that never runs or fails leaves the
    // template as it was (tomorrow's first login then copies more).
    plantillaPendiente_ = bien && primeraDelDia && !DMPrincipal->EnModoPruebas();
    // bajas is local to this method, while the template update runs after the capture closes, so a
    // copy is kept in the form.
    if (plantillaPendiente_)
        bajasPlantilla_ = bajas;
    if (!bien) {
        // Override cursors form a stack: the wait cursor is popped and an arrow pushed so the
        // message can be used normally, and the guard then pops the arrow. Each push keeps exactly
        // one pop.
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        MensajeDlg(error, kTituloCaja, mtError, mbOK);
    }
    return bien;
}

void TFrmPsEstInicio::ActualizarPlantilla(const TBajasCatalogos& bajas) {
    // Tomorrow's station file is copied from the template: with today's
    // catalogs in it, tomorrow's first login copies only what changed. A
    // failure leaves the template as it was and costs tomorrow a whole copy.
    fb::Database& plantilla = DMPrincipal->IBDtbPlantilla;
    // Failures here are silent: neither the error text nor an exception is shown. The article list
    // is saved only after the catalogs were copied, so it never describes a copy that failed.
    try {
        plantilla.Open(DMPrincipal->ConexionPlantilla());
        auto cerrar = qScopeGuard([&plantilla] { plantilla.Close(); });
        QString error;
        TCambiosCatalogos cambios;
        if (ActualizarCatalogosPlantilla(DMPrincipal->IBDtbAdmin, plantilla, RegRutas.Almacen.toInt(),
                                         RegRutas.Caja.toInt(), error, bajas, &cambios))
            GuardarListaPlantilla(plantilla, cambios);
    } catch (const plataforma::Error&) {
    }
}

// There is one handler for the whole program, and installing another replaces it.
void TFrmPsEstInicio::InstalarCaptura(TMostrarCaptura mostrar) { MostrarCapturaInstalada() = std::move(mostrar); }

void TFrmPsEstInicio::MostrarCaptura() {
    if (const TMostrarCaptura& mostrar = MostrarCapturaInstalada())
        mostrar(*this);
}

// ---- Closing ---------------------------------------------------------------------

void TFrmPsEstInicio::TerminarPrograma() {
    // exit() only tells the event loop to stop and then returns, so code after this call still
    // runs. That is why each caller returns right after it.
    terminado_ = true;
    close();
    QCoreApplication::exit(0);
}

void TFrmPsEstInicio::closeEvent(QCloseEvent* evento) {
    // FormClose: the program ends with this form; its connections go first.
    if (DMPrincipal) {
        // Only transactions still open are rolled back; whatever was not committed by now is
        // discarded.
        for (fb::Transaction* tr : {&DMPrincipal->IBTranEstacion, &DMPrincipal->IBTranAdmin})
            if (tr->InTransaction())
                tr->Rollback();
    }
    evento->accept();
}

void TFrmPsEstInicio::BtnAtrasClick() { close(); }

// ---- Tools -------------------------------------------------------------------------

void TFrmPsEstInicio::BtnHerramientasClick() {
    QWidget* panel = ui_->PnlMenuHerramientas;
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    // The size has to be settled first, because the position below is computed from the panel's
    // width.
    panel->adjustSize();
    const QRect boton = ui_->BtnHerramientas->geometry();
    // The button's geometry is relative to its parent, so the point is translated to the form's
    // coordinates. The panel ends 10 pixels from the right edge: a form 400 wide and a panel 120
    // wide give x = 270. bottomLeft() is the button's last row, and adding 1 starts the panel just
    // under it.
    const QPoint abajo = ui_->BtnHerramientas->parentWidget()->mapTo(this, boton.bottomLeft());
    panel->move(width() - 10 - panel->width(), abajo.y() + 1);
    panel->raise();
    panel->show();
}

void TFrmPsEstInicio::BtnCalculadoraClick() {
    try {
        plataforma::AbrirCalculadora(RegRutas.CarpetaPrograma);
    } catch (const plataforma::Error& e) {
        MostrarErrorIngreso(e);
    }
}

QUrl TFrmPsEstInicio::DireccionAyuda() {
    // fromLocalFile builds a file URL from a plain path, so blanks in the program folder need no
    // escaping.
    return QUrl::fromLocalFile(RegRutas.CarpetaPrograma + u'/' + kPaginaAyudaCaja);
}

void TFrmPsEstInicio::BtnAyudaClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(DireccionAyuda());
    QApplication::restoreOverrideCursor();
}

void TFrmPsEstInicio::BtnAcercaDeClick() {
    auto* acerca = new TFrmPsEstAcercaDe(this);
    // The dialog deletes itself on closing, so it has to come from new and the pointer must not be
    // used after exec().
    acerca->setAttribute(Qt::WA_DeleteOnClose);
    acerca->exec();
}
