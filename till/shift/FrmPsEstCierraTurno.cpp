/*
 * Drives the closing of a shift from a dialog: authorisation, held invoices, transfer, then mails
 * and fiscal report. An administrator's closing starts from the timer and goes straight to
 * CerrarTurno; other users pass through AutorizarCierre, which checks the password and runs
 * ValidarFacturasEnEspera first. Both ways end in Terminar when the closing succeeds. AsignarDatos
 * and the public settings must be filled in before showing, since FormShow reads them. While
 * Obligatorio is set, neither the close key, reject nor the window's close event lets the user
 * out.
 */
#include "till/shift/FrmPsEstCierraTurno.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "printing/UntImpresorFormas.h"
#include "setup/ActualizacionInicio.h"
#include "till/core/ClientesCaja.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"
#include "ui_FrmPsEstCierraTurno.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Key functions as Funcion returns them: 12 submits the password, 14 asks to leave the dialog.
constexpr qint16 kAvanzar = 12;
constexpr qint16 kCerrar = 14;

// Until a form is installed the answer is 0, which ValidarFacturasEnEspera takes as not settled,
// so the closing stops there. Returning a reference lets InstalarDocEnEspera replace the static in
// place.
TDocEnEspera& DocEnEspera() {
    static TDocEnEspera forma = [](const QString&) { return 0; };
    return forma;
}

// Brings the store database up to date by default; a false result makes CerrarTurno give up before
// anything is sent.
TActualizacionTienda& ActualizacionTienda() {
    static TActualizacionTienda actualizar = [](QWidget* propietario) {
        return ActualizarBaseDatos(propietario, DMPrincipal->IBDtbAdmin, u'S', QString());
    };
    return actualizar;
}

}  // namespace

void InstalarDocEnEspera(TDocEnEspera forma) { DocEnEspera() = std::move(forma); }
void InstalarActualizacionTienda(TActualizacionTienda actualizar) { ActualizacionTienda() = std::move(actualizar); }

TFrmPsEstCierraTurno::TFrmPsEstCierraTurno(QWidget* propietario)
    : QDialog(propietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsEstCierraTurno>()),
      tmr_(new QTimer(this)) {
    ui_->setupUi(this);
    for (QWidget* w : {static_cast<QWidget*>(ui_->Memo), static_cast<QWidget*>(ui_->EdtNombre),
                       static_cast<QWidget*>(ui_->EdtClave)})
        w->installEventFilter(this);
    ui_->Memo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    ui_->Memo->setPlainText(ui_->Memo->toPlainText());
    tmr_->setInterval(1000);
    // Fires once per showing, so a failed closing is not repeated by itself; CerrarTurno has then
    // enabled the name and password fields, through which it can be tried again.
    tmr_->setSingleShot(true);
    connect(tmr_, &QTimer::timeout, this, [this] {
        if (CerrarTurno())
            Terminar();
    });
    CarpetaArchivos = RegRutas.BaseDatos;
}

TFrmPsEstCierraTurno::~TFrmPsEstCierraTurno() = default;

void TFrmPsEstCierraTurno::AsignarDatos(const TDatosCierre& datos) { datos_ = datos; }

void TFrmPsEstCierraTurno::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstCierraTurno::FormShow() {
    tag_ = 0;
    // The form's own EstadoFinal replaces the one that came with AsignarDatos, so the state to be
    // written must be set on the form.
    datos_.EstadoFinal = EstadoFinal;
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->Gauge->setValue(0);
    // Only a networked till sends its day, so an offline one has no progress to show.
    const bool enRed = RegRutas.Tipo == u'C';
    ui_->LbProgreso1->setVisible(enRed);
    ui_->Gauge->setVisible(enRed);
    if (datos_.Cargo == kCargoAdministrador) {
        ui_->EdtNombre->setEnabled(false);
        ui_->EdtClave->setEnabled(false);
        tmr_->start();
        ui_->Gauge->setValue(5);
    } else {
        ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
    }
}

qint16 TFrmPsEstCierraTurno::Funcion(QKeyEvent* evento) const { return FuncionTeclaCaja(evento); }

bool TFrmPsEstCierraTurno::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The close key is tried before the field's own handling, so it works the same from the
        // memo, the name and the password.
        if (FormKeyDown(tecla))
            return true;
        if (objeto == ui_->EdtNombre)
            return EdtNombreKeyDown(tecla);
        if (objeto == ui_->EdtClave)
            return EdtClaveKeyDown(tecla);
    } else if (evento->type() == QEvent::FocusIn && objeto == ui_->Memo) {
        MemoEnter();
    } else if (objeto == ui_->EdtNombre && SalidaPorUsuario(evento)) {
        EdtNombreExit();
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmPsEstCierraTurno::FormKeyDown(QKeyEvent* evento) {
    if (Funcion(evento) != kCerrar)
        return false;
    if (!Obligatorio)
        QDialog::reject();
    // The key is consumed even when the closing is mandatory, so it does nothing instead of
    // reaching the field.
    return true;
}

// Covers the ways out that QDialog routes here, such as Esc.
void TFrmPsEstCierraTurno::reject() {
    if (!Obligatorio)
        QDialog::reject();
}

void TFrmPsEstCierraTurno::closeEvent(QCloseEvent* evento) {
    if (Obligatorio)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

bool TFrmPsEstCierraTurno::EdtNombreKeyDown(QKeyEvent* evento) {
    return TeclaNombreAdministrador(evento, ui_->EdtNombre, ui_->EdtClave);
}

bool TFrmPsEstCierraTurno::EdtNombreExit() { return SalidaNombreAdministrador(ui_->EdtNombre); }

bool TFrmPsEstCierraTurno::EdtClaveKeyDown(QKeyEvent* evento) {
    if (Funcion(evento) != kAvanzar)
        return false;
    AutorizarCierre();
    return true;
}

// The memo only shows text, so focus is passed on to the password. While that field is disabled
// the focus stays where it is.
void TFrmPsEstCierraTurno::MemoEnter() {
    if (ui_->EdtClave->isEnabled())
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstCierraTurno::AutorizarCierre() {
    bool bien = false;
    try {
        bien = ComprobarClaveUsuario(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, ui_->EdtNombre->text(),
                                     ui_->EdtClave->text(), true);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!bien) {
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
        MensajeOpciones(QStringLiteral("Contraseña incorrecta"), {}, mtError, mbOK);
        return;
    }
    if (RegRutas.Tipo == u'C') {
        ui_->LbProgreso1->setVisible(true);
        ui_->Gauge->setVisible(true);
    }
    // Lets the gauge just made visible be painted before the long work starts.
    QApplication::processEvents();
    // The order matters: the transfer starts only once the held invoices are dealt with. If either
    // step returns false, the fields are enabled again for another try.
    if (ValidarFacturasEnEspera() && CerrarTurno()) {
        Terminar();
        return;
    }
    ui_->EdtNombre->setEnabled(true);
    ui_->EdtClave->setEnabled(true);
}

void TFrmPsEstCierraTurno::Terminar() {
    // Obligatorio is cleared before accept so that no guard holds the window back once the shift
    // is closed.
    tag_ = 1;
    Obligatorio = false;
    accept();
}

// Returns true when the closing may go on. A networked till is offered No (reassign) or Abort, an
// offline one Yes (delete) or Abort.
bool TFrmPsEstCierraTurno::ValidarFacturasEnEspera() {
    const bool enRed = RegRutas.Tipo == u'C';
    try {
        const qint32 n = ContarFacturasEnEspera();
        if (n == 0)
            return true;
        const qint16 r = MensajeOpciones(MensajeFacturasEnEspera(n, enRed), {}, mtConfirmation,
                                         (enRed ? mbNo : mbYes) | mbAbort, 0, u'E');
        QString modo;
        if (r == mrYes) {
            // One invoice is deleted directly; with three, for example, the installed form opens
            // in "Eliminar" mode to deal with them.
            if (n == 1) {
                const auto [numero, almacen] = PrimeraFacturaEnEspera();
                EliminarFacturaEnEspera(numero, almacen);
                return true;
            }
            modo = QStringLiteral("Eliminar");
        } else if (r == mrNo) {
            modo = QStringLiteral("Reasignar");
        } else {
            // Abort does not stop the closing: the shift closes with the invoices still held.
            return true;
        }
        // Looks again before opening the form, which is skipped if nothing is held any more; an
        // answer of 0 from it stops the closing.
        if (HayFacturasEnEsperaCaja(RegRutas.Tipo, RegRutas.Caja) && DocEnEspera()(modo) == 0)
            return false;
        return true;
    } catch (const plataforma::Error&) {
        // The closing stops; the shift stays open.
        return false;
    }
}

bool TFrmPsEstCierraTurno::CerrarTurno() {
    // Both fields stay disabled during the work, and each failing exit enables them again.
    ui_->EdtClave->setEnabled(false);
    ui_->EdtNombre->setEnabled(false);
    const bool enRed = RegRutas.Tipo == u'C';
    // The store database is updated before the transfer writes to it; an offline till does not
    // need it.
    if (enRed) {
        try {
            if (!ActualizacionTienda()(this)) {
                ui_->EdtNombre->setEnabled(true);
                ui_->EdtClave->setEnabled(true);
                return false;
            }
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            ui_->EdtNombre->setEnabled(true);
            ui_->EdtClave->setEnabled(true);
            return false;
        }
    }
    QString error;
    const bool bien = TransferirYCerrarTurno(
        datos_,
        [this](int posicion, const QString& etiqueta) {
            ui_->Gauge->setValue(posicion);
            if (!etiqueta.isEmpty())
                ui_->LbProgreso1->setText(etiqueta);
            // Repaints the gauge during the copy but holds back keys and clicks, so the user
            // cannot act on the dialog halfway through the transaction.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        error);
    if (!bien) {
        MensajeOpciones(error, {}, mtInformation, mbOK);
        ui_->EdtNombre->setEnabled(true);
        ui_->EdtClave->setEnabled(true);
        return false;
    }
    if (enRed) {
        // Their outcome is not looked at: the day and the shift are written.
        const QDate hoy = plataforma::Hoy();
        // Each of the three tasks has its own try, so a failure in one does not keep the next from
        // running.
        try {
            EnviarResumenVentas(hoy);
        } catch (const plataforma::Error&) {
        }
        try {
            EnviarDetalleVentas(hoy, CarpetaArchivos);
        } catch (const plataforma::Error&) {
        }
        // Printing problems are shown to the user but do not change the result: the shift is
        // already closed, and returning false would invite a second closing.
        try {
            if (CajaImprimeFiscal() && !ImprimirInformeFiscal(hoy))
                MensajeDlg(impresion::kMensajeFalloImpresion, {}, mtError, mbOK);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    ui_->EdtClave->setEnabled(true);
    return true;
}
