/*
 * Guides the installation or update of the point-of-sale programs from one window, with a small
 * dialog to pick a till. When programs are already installed, the first display queues an update
 * of them; otherwise the user picks a kind of installation, fills in the fields and installs. Both
 * paths go through PrepararMotor first, which checks the database engine and may run its
 * conversion. Datos gathers the fields into one structure for the checks and the installation. The
 * flag instalando_ keeps the update and the installation from overlapping, and comprobando_ keeps
 * the code checks from re-entering when a box takes the focus.
 */
#include "setup/FrmInstalacionPOS.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "setup/FrmActualizacionBds_a_FB302.h"
#include "setup/MotorFirebird.h"
#include "ui_FrmCajasDisponibles.h"
#include "ui_FrmInstalacionPOS.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTimer>

using namespace actualizacion;

namespace {

// A box with the application's title as caption (the till and store check).
void MensajeSimple(const QString& texto) { MensajeDlg(texto, kTituloInstalador, mtCustom, mbOK); }

bool EsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

// ---- TFrmCajasDisponibles ---------------------------------------------------

TFrmCajasDisponibles::TFrmCajasDisponibles(const std::vector<CajaDisponible>& cajas, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFrmCajasDisponibles>()),
      cajas_(cajas) {
    ui_->setupUi(this);
    ui_->GrdCajas->setRowCount(int(cajas_.size()));
    for (int i = 0; i < int(cajas_.size()); ++i) {
        ui_->GrdCajas->setItem(i, 0, new QTableWidgetItem(RellenarCodigo(QString::number(cajas_[i].codigo))));
        ui_->GrdCajas->setItem(i, 1, new QTableWidgetItem(cajas_[i].descripcion));
    }
    // Starting on the first row lets Enter choose a till at once.
    if (!cajas_.empty())
        ui_->GrdCajas->selectRow(0);
    connect(ui_->GrdCajas, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) { Elegir(fila); });
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmCajasDisponibles::~TFrmCajasDisponibles() = default;

// The range check covers currentRow being -1 when no row is current. Then the dialog stays open
// and elegida_ keeps its value.
void TFrmCajasDisponibles::Elegir(int fila) {
    if (fila < 0 || fila >= int(cajas_.size()))
        return;
    elegida_ = cajas_[fila].codigo;
    accept();
}

// Enter picks the current row here instead of reaching QDialog, which would press its default
// button.
void TFrmCajasDisponibles::keyPressEvent(QKeyEvent* evento) {
    if (EsEnter(evento)) {
        Elegir(ui_->GrdCajas->currentRow());
        return;
    }
    QDialog::keyPressEvent(evento);
}

// ---- TFrmInstalacionPOS -----------------------------------------------------

TFrmInstalacionPOS::TFrmInstalacionPOS(const QString& origen, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TFrmInstalacionPOS>()),
      origen_(origen) {
    ui_->setupUi(this);
    ui_->PgcInstalacion->setCurrentWidget(ui_->TabTipoInstalacion);
    ui_->PnlAdvertencia->hide();
    ui_->LblActualizando->hide();
    ui_->PgbActualizando->hide();
    ui_->DtpPeriodo->setDate(plataforma::Hoy());
    ui_->EdtDirectorioServidor->setText(CarpetaPredeterminada(ClaseInstalacion::Administrador));

    // ComprobarTienda reads a negative number from this call as no till chosen.
    elegirCaja_ = [this](const std::vector<CajaDisponible>& cajas) {
        TFrmCajasDisponibles dialogo(cajas, this);
        dialogo.exec();
        return dialogo.CajaElegida();
    };

    // A change of choice toggles two buttons, one off and one on. Acting only on the one turned on
    // runs ClaseCambiada once per change.
    for (QRadioButton* b : {ui_->RbtAdministrador, ui_->RbtCaja, ui_->RbtCajaArchivos})
        connect(b, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                ClaseCambiada();
        });
    connect(ui_->BtnContinuar, &QPushButton::clicked, this, &TFrmInstalacionPOS::BtnContinuarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmInstalacionPOS::BtnCancelarClick);
    connect(ui_->BtnSalir, &QPushButton::clicked, this, &TFrmInstalacionPOS::BtnCancelarClick);
    connect(ui_->BtnInstalar, &QPushButton::clicked, this, [this] { BtnInstalarClick(); });
    connect(ui_->BtnVolver, &QPushButton::clicked, this, &TFrmInstalacionPOS::BtnVolverClick);

    const QList<QLineEdit*> campos{ui_->EdtDirectorio,    ui_->EdtNit,           ui_->EdtDigito,
                                   ui_->EdtCodigoAlmacen, ui_->EdtNombreAlmacen, ui_->EdtClaveAdministrador,
                                   ui_->EdtClaveCajero,   ui_->EdtServidor,      ui_->EdtDirectorioServidor,
                                   ui_->EdtAlmacenCaja,   ui_->EdtCodigoCaja};
    for (QLineEdit* c : campos) {
        c->installEventFilter(this);
        connect(c, &QLineEdit::textChanged, this, &TFrmInstalacionPOS::ActualizarBotones);
    }
    // The date field gets the filter for Enter only; it is not a QLineEdit, so eventFilter sees a
    // null campo for it.
    ui_->DtpPeriodo->installEventFilter(this);
    // Called by hand because the toggled signals report only later changes, and the visible
    // options must match the initial choice.
    ClaseCambiada();

    // Captures this, so instalados_ is read when the conversion is asked for, after the
    // constructor has filled it below. The point-of-sale rows are added before exec, ahead of
    // those that Continuar adds.
    convertirMotor_ = [this](const QString& instancia) {
        TFrmActualizacionBds_a_FB302 conversion(origen_.isEmpty() ? QApplication::applicationDirPath() : origen_,
                                                instancia, this);
        conversion.Conversion().AgregarBasesPos(instalados_, plataforma::Hoy());
        return conversion.exec() == QDialog::Accepted;
    };

    // A "LocalHost" left by older installs is this machine's address.
    try {
        // The correction comes before the read so that instalados_ holds the corrected server,
        // which ActualizarInstalados compares with the local address.
        CorregirServidorLocalHost();
        instalados_ = LeerProgramasInstalados();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// Show events come again each time the window is shown, so mostrada_ limits the update to the
// first. Queuing it lets this event finish before the long work starts.
void TFrmInstalacionPOS::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostrada_)
        return;
    mostrada_ = true;
    if (instalados_.Alguno())
        QTimer::singleShot(0, this, &TFrmInstalacionPOS::ActualizarInstalados);
}

// Returns true when the caller may go on. On false the window has either gone back to the warning
// with Continuar disabled, or been closed.
bool TFrmInstalacionPOS::PrepararMotor(bool servidor) {
    const ComprobacionMotor motor = ComprobarMotor(servidor);
    switch (motor.resultado) {
    case ResultadoMotor::Advertencia:
        ui_->PgcInstalacion->setCurrentWidget(ui_->TabTipoInstalacion);
        ui_->PnlAdvertencia->show();
        ui_->BtnContinuar->setEnabled(false);
        return false;
    case ResultadoMotor::Detener:
        if (!motor.mensaje.isEmpty())
            MensajeDlg(motor.mensaje, kTituloInstalador, mtError, mbOK);
        close();
        return false;
    case ResultadoMotor::Conversion:
        if (!convertirMotor_(motor.carpeta)) {
            close();
            return false;
        }
        break;
    case ResultadoMotor::Continuar: break;
    }
    // Asked for only after the switch, so that a conversion just made is taken into account;
    // motor.carpeta was read before it.
    const QString instancia = CarpetaInstanciaMotor();
    // With no instance folder there is nowhere to put the engine's files, so that copy is skipped
    // after a notice and the caller still goes on.
    if (instancia.isEmpty()) {
        MensajeSimple(kSinRegistroMotor);
        return true;
    }
    try {
        InstalarArchivosMotor(origen_.isEmpty() ? QApplication::applicationDirPath() : origen_, instancia);
    } catch (const ErrorInstalacion& e) {
        MensajeDlg(e.Mensaje(), {}, e.Tipo(), mbOK);
        close();
        return false;
    }
    return true;
}

void TFrmInstalacionPOS::AvisarFuentes() {
    // The screens' fonts come from the system's package, not the install.
    const QStringList fuentes = FuentesFaltantes();
    if (!fuentes.isEmpty())
        MensajeDlg(QStringLiteral("Faltan las fuentes %1. Instale el paquete fonts-roboto-unhinted.")
                       .arg(fuentes.join(QStringLiteral(", "))),
                   kTituloInstalador, mtWarning, mbOK);
}

// Updates the back office, then the till, whichever are installed. True means the updates
// succeeded; the window then closes if both were present and otherwise stays open to install the
// other one.
bool TFrmInstalacionPOS::ActualizarInstalados() {
    if (instalando_ || !instalados_.Alguno())
        return false;
    // Only a back office whose server is this machine counts as a server; a till alone, or a back
    // office pointing at another host, gives false.
    const bool servidor =
        instalados_.administrador && instalados_.administracion.Servidor.trimmed() == QLatin1String("127.0.0.1");
    if (!PrepararMotor(servidor))
        return false;
    // Set only after PrepararMotor, so its early return leaves the flag clear. While set,
    // ActualizarBotones keeps Instalar disabled.
    instalando_ = true;
    // What is installed is not installed again.
    ui_->RbtAdministrador->setEnabled(!instalados_.administrador);
    ui_->RbtCaja->setEnabled(!instalados_.caja);
    ui_->RbtCajaArchivos->setEnabled(!instalados_.caja);
    if (instalados_.administrador && instalados_.caja) {
        ui_->RbtLocal->setEnabled(false);
        ui_->RbtEnRed->setEnabled(false);
    }
    // The back office button was just disabled, so the choice moves to the till; the toggled
    // signal then runs ClaseCambiada.
    if (instalados_.administrador && !instalados_.caja)
        ui_->RbtCaja->setChecked(true);
    ui_->BtnContinuar->setEnabled(false);
    ui_->LblActualizando->show();
    ui_->PgbActualizando->show();
    const QString origen = origen_.isEmpty() ? QApplication::applicationDirPath() : origen_;
    const auto avance = [this](int porcentaje, const QString&) {
        ui_->PgbActualizando->setValue(porcentaje);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Wraps either update routine. Both handlers show the specific error and then fall through to
    // the general message in fallo, clear the flag and close the window, so the caller just
    // returns on false.
    const auto actualizar = [&](auto&& rutina, const QString& texto, const QString& fallo) {
        ui_->LblActualizando->setText(texto);
        ui_->PgbActualizando->setValue(0);
        try {
            rutina(instalados_, origen, avance);
            return true;
        } catch (const ErrorInstalacion& e) {
            MensajeDlg(e.Mensaje(), e.Tipo() == mtCustom ? kTituloInstalador : QString(), e.Tipo(), mbOK);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
        MensajeDlg(fallo, {}, mtError, mbOK);
        instalando_ = false;
        close();
        return false;
    };
    // The && runs the routine only when the program is installed. A failure here returns before
    // the till is touched.
    if (instalados_.administrador &&
        !actualizar(ActualizarAdministrador, kActualizandoAdministrador, kFalloActualizacionAdministrador))
        return false;
    if (instalados_.caja && !actualizar(ActualizarCaja, kActualizandoCaja, kFalloActualizacionCaja))
        return false;
    AvisarFuentes();
    instalando_ = false;
    if (instalados_.administrador && instalados_.caja) {
        MensajeDlg(kMensajeActualizacionExito, kTituloInstalador, mtInformation, mbOK);
        close();
        return true;
    }
    ui_->LblActualizando->hide();
    ui_->PgbActualizando->hide();
    ui_->BtnContinuar->setEnabled(true);
    return true;
}

TFrmInstalacionPOS::~TFrmInstalacionPOS() = default;

// Hides the choices that do not apply and moves the selection back to local, so that a hidden
// networked option cannot stay checked.
void TFrmInstalacionPOS::ClaseCambiada() {
    // "Tipo instalación": the back office installs locally, a till locally
    // or networked, a till via files has no choice.
    const bool administrador = ui_->RbtAdministrador->isChecked();
    ui_->GrbTipo->setVisible(!ui_->RbtCajaArchivos->isChecked());
    ui_->RbtEnRed->setVisible(!administrador);
    if (administrador || ui_->RbtCajaArchivos->isChecked())
        ui_->RbtLocal->setChecked(true);
}

// Reads the fields afresh on each call, so a caller's copy does not follow later edits. Names and
// numbers are trimmed, but the passwords are taken exactly as typed, spaces included.
DatosInstalacion TFrmInstalacionPOS::Datos() const {
    DatosInstalacion d;
    d.clase = ui_->RbtAdministrador->isChecked() ? ClaseInstalacion::Administrador
              : ui_->RbtCaja->isChecked()        ? ClaseInstalacion::Caja
                                                 : ClaseInstalacion::CajaArchivos;
    // A till via files is never networked, whatever the radio button says.
    d.enRed = ui_->RbtEnRed->isChecked() && d.clase != ClaseInstalacion::CajaArchivos;
    d.carpeta = SinSeparadorFinal(ui_->EdtDirectorio->text());
    d.nit = ui_->EdtNit->text().trimmed();
    d.digitoVerificacion = ui_->EdtDigito->text().trimmed();
    d.codigoAlmacen = RellenarCodigo(ui_->EdtCodigoAlmacen->text());
    d.nombreAlmacen = ui_->EdtNombreAlmacen->text().trimmed();
    d.periodoInicial = ui_->DtpPeriodo->date();
    d.claveAdministrador = ui_->EdtClaveAdministrador->text();
    d.claveCajero = ui_->EdtClaveCajero->text();
    d.servidor = ui_->EdtServidor->text().trimmed();
    d.carpetaServidor = SinSeparadorFinal(ui_->EdtDirectorioServidor->text());
    d.codigoAlmacenCaja = RellenarCodigo(ui_->EdtAlmacenCaja->text());
    d.codigoCaja = RellenarCodigo(ui_->EdtCodigoCaja->text());
    return d;
}

void TFrmInstalacionPOS::ActualizarBotones() { ui_->BtnInstalar->setEnabled(!instalando_ && CamposCompletos(Datos())); }

void TFrmInstalacionPOS::BtnContinuarClick() {
    const DatosInstalacion d = Datos();
    // The folder is reset to the default for the chosen class each time, so a folder picked before
    // going back is replaced.
    ui_->EdtDirectorio->setText(CarpetaPredeterminada(d.clase));
    const bool administracion = d.EsServidor();
    ui_->PgcDatos->setCurrentWidget(administracion ? ui_->TabAdministrador : ui_->TabCaja);
    // A till via files names no server and no store.
    const bool conServidor = !administracion && d.clase != ClaseInstalacion::CajaArchivos && d.enRed;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->LblServidor, ui_->EdtServidor, ui_->LblDirectorioServidor,
                                         ui_->EdtDirectorioServidor, ui_->LblAlmacenCaja, ui_->EdtAlmacenCaja})
        w->setVisible(conServidor);
    ui_->PgcInstalacion->setCurrentWidget(ui_->TabDatosInstalacion);
    ui_->PgbInstalacion->setValue(0);
    ActualizarBotones();
    (administracion ? ui_->EdtNit : conServidor ? ui_->EdtServidor : ui_->EdtCodigoCaja)->setFocus();
}

void TFrmInstalacionPOS::BtnCancelarClick() { close(); }

void TFrmInstalacionPOS::BtnVolverClick() { ui_->PgcInstalacion->setCurrentWidget(ui_->TabTipoInstalacion); }

// Checks the flag and the fields again, since this can be called without the button. Returns true
// only when Instalar finished without an exception; after a failure the window stays open with the
// fields as they were.
bool TFrmInstalacionPOS::BtnInstalarClick() {
    const DatosInstalacion d = Datos();
    if (instalando_ || !CamposCompletos(d))
        return false;
    if (!PrepararMotor(d.EsServidor()))
        return false;
    instalando_ = true;
    ui_->BtnInstalar->setEnabled(false);
    ui_->BtnVolver->setEnabled(false);
    bool bien = false;
    try {
        Instalar(d, origen_, [this](int porcentaje, const QString& paso) {
            ui_->PgbInstalacion->setValue(porcentaje);
            ui_->LblPaso->setText(paso);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        bien = true;
    } catch (const ErrorInstalacion& e) {
        MensajeDlg(e.Mensaje(), kTituloInstalador, e.Tipo(), mbOK);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloInstalador, mtError, mbOK);
    }
    // Cleared before ActualizarBotones, which would otherwise keep Instalar disabled.
    instalando_ = false;
    ui_->BtnVolver->setEnabled(true);
    ActualizarBotones();
    if (bien) {
        AvisarFuentes();
        MensajeDlg(kMensajeExito, kTituloInstalador, mtInformation, mbOK);
        close();
    }
    return bien;
}

bool TFrmInstalacionPOS::EsNumerico(QObject* o) const {
    return o == ui_->EdtNit || o == ui_->EdtDigito || o == ui_->EdtCodigoAlmacen || o == ui_->EdtAlmacenCaja ||
           o == ui_->EdtCodigoCaja;
}

// Returning true consumes the event, so the field does not handle it; the other cases go on to the
// base class.
bool TFrmInstalacionPOS::eventFilter(QObject* objeto, QEvent* evento) {
    auto* campo = qobject_cast<QLineEdit*>(objeto);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (EsEnter(k)) {
            const bool codigo =
                campo == ui_->EdtCodigoAlmacen || campo == ui_->EdtAlmacenCaja || campo == ui_->EdtCodigoCaja;
            // Checked before the focus moves, because a refusal shows itself as an emptied field.
            // Leaving the field then triggers FocusOut and a second check, which tiendaComprobada_
            // keeps from querying an accepted store again.
            if (codigo)
                SalirCodigo(campo);
            // A refused code stays to be typed again.
            if (!codigo || !campo->text().isEmpty())
                focusNextChild();
            return true;
        }
        // Digit fields: any other printable key types "0".
        if (EsNumerico(objeto) && !k->text().isEmpty() && k->text().front().isPrint() && !k->text().front().isDigit() &&
            k->key() != Qt::Key_Escape) {
            // For example, "7" reaches the field as typed, while "a" becomes "0". Backspace and
            // control shortcuts carry no printable text and pass through.
            campo->insert(QStringLiteral("0"));
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Delayed because the mouse press that gives the focus goes on to place the cursor and
        // would undo a selection made now.
        if (campo != nullptr)
            QTimer::singleShot(0, campo, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        if (campo == ui_->EdtCodigoAlmacen || campo == ui_->EdtAlmacenCaja || campo == ui_->EdtCodigoCaja)
            SalirCodigo(campo);
        break;
    case QEvent::MouseButtonPress:
        if (campo == ui_->EdtDirectorio) {
            // A click on the folder field opens the picker instead of placing the cursor.
            // Cancelling gives an empty string, which keeps the current folder.
            const QString carpeta = QFileDialog::getExistingDirectory(this, ui_->LblDirectorio->text(), campo->text());
            if (!carpeta.isEmpty())
                campo->setText(SinSeparadorFinal(carpeta));
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(objeto, evento);
}

// Runs when a code field is left or Enter is pressed in it. The read-only test skips a till code
// already set by ComprobarTienda.
void TFrmInstalacionPOS::SalirCodigo(QLineEdit* campo) {
    if (comprobando_ || campo->isReadOnly())
        return;
    campo->setText(RellenarCodigo(campo->text()));
    if (EsCodigoReservado(campo->text())) {
        // The box takes the focus, which can send another FocusOut here; the flag makes that
        // nested call return at once.
        comprobando_ = true;
        MensajeDlg(campo == ui_->EdtCodigoAlmacen ? kCodigoReservadoAlmacen : kCodigoReservadoCaja, kTituloInstalador,
                   mtWarning, mbOK);
        comprobando_ = false;
        campo->clear();
        campo->setFocus();
        return;
    }
    // The store is queried only when its code differs from the last one accepted: leaving the
    // field twice with the same code asks once.
    if (campo == ui_->EdtAlmacenCaja && !campo->text().isEmpty() && campo->text() != tiendaComprobada_)
        ComprobarTienda();
}

// Does nothing until both the server and its folder are filled in. The codes in d are already
// padded, so tiendaComprobada_ compares equal to the field's text.
void TFrmInstalacionPOS::ComprobarTienda() {
    const DatosInstalacion d = Datos();
    if (d.servidor.isEmpty() || d.carpetaServidor.isEmpty())
        return;
    comprobando_ = true;
    std::vector<CajaDisponible> cajas;
    try {
        cajas = CajasDisponibles(d.servidor, d.carpetaServidor, d.codigoAlmacenCaja);
    } catch (const plataforma::Error& e) {
        MensajeSimple(e.Mensaje());
        comprobando_ = false;
        ui_->EdtAlmacenCaja->clear();
        ui_->EdtAlmacenCaja->setFocus();
        return;
    }
    // Only a networked till must pick one of the store's tills; for other classes a query without
    // error is enough.
    if (d.EsCajaEnRed()) {
        if (cajas.empty()) {
            MensajeSimple(kSinCajas);
            comprobando_ = false;
            close();
            return;
        }
        const int elegida = elegirCaja_(cajas);
        // No choice returns before tiendaComprobada_ is set, so leaving the field again repeats
        // the query and offers the list once more.
        if (elegida < 0) {
            comprobando_ = false;
            ui_->EdtAlmacenCaja->setFocus();
            return;
        }
        try {
            // The till is marked before its code is shown and locked. If marking throws, the code
            // field keeps its text and stays editable.
            MarcarCajaInstalada(d.servidor, d.carpetaServidor, d.codigoAlmacenCaja, elegida);
            ui_->EdtCodigoCaja->setText(RellenarCodigo(QString::number(elegida)));
            ui_->EdtCodigoCaja->setReadOnly(true);
        } catch (const plataforma::Error& e) {
            MensajeSimple(e.Mensaje());
        }
    }
    tiendaComprobada_ = d.codigoAlmacenCaja;
    comprobando_ = false;
}
