/*
 * Asks for an administrator's name and password and keeps the outcome in tag_. An event filter on
 * the memo and both boxes sees key presses first, turns them into till function codes and passes
 * them to the form's handler, then to the box's own. Function 12 in the password box runs
 * AutorizarReapertura, which closes the dialog with tag_ 1 when authorized or 0 when the attempts
 * run out. Each showing starts again from FormShow.
 */
#include "till/FrmPsEstReabreTurno.h"

#include "common/FncQuorvi.h"
#include "till/ControlesCaja.h"
#include "till/TeclasFuncion.h"
#include "till/UntPsEstDMPrincipal.h"
#include "ui_FrmPsEstReabreTurno.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

// These are function codes as FuncionTeclaCaja returns them, not key codes.
constexpr qint16 kAvanzar = 12;
constexpr qint16 kCerrar = 14;

}  // namespace

TFrmPsEstReabreTurno::TFrmPsEstReabreTurno(QWidget* propietario)
    : QDialog(propietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsEstReabreTurno>()) {
    ui_->setupUi(this);
    for (QWidget* w : {static_cast<QWidget*>(ui_->Memo), static_cast<QWidget*>(ui_->EdtNombre),
                       static_cast<QWidget*>(ui_->EdtClave)})
        w->installEventFilter(this);
    ui_->Memo->viewport()->installEventFilter(this);
    ui_->Memo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    ui_->Memo->setPlainText(ui_->Memo->toPlainText());
}

TFrmPsEstReabreTurno::~TFrmPsEstReabreTurno() = default;

void TFrmPsEstReabreTurno::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Runs at each show event, so neither an earlier authorization nor its attempt count or typed text
// carries over to the next use.
void TFrmPsEstReabreTurno::FormShow() {
    tag_ = 0;
    intentos_.Reiniciar();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
}

qint16 TFrmPsEstReabreTurno::Funcion(QKeyEvent* evento) const { return FuncionTeclaCaja(evento); }

bool TFrmPsEstReabreTurno::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The close function is tried before the box handlers, so it works from whichever filtered
        // widget has the focus; returning true keeps the key from reaching that widget.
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
    // The focus and exit branches act without consuming the event, so it still goes through the
    // base filter to the widget.
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmPsEstReabreTurno::FormKeyDown(QKeyEvent* evento) {
    if (Funcion(evento) != kCerrar)
        return false;
    tag_ = 0;
    reject();
    return true;
}

bool TFrmPsEstReabreTurno::EdtNombreKeyDown(QKeyEvent* evento) {
    return TeclaNombreAdministrador(evento, ui_->EdtNombre, ui_->EdtClave);
}

bool TFrmPsEstReabreTurno::EdtNombreExit() { return SalidaNombreAdministrador(ui_->EdtNombre); }

bool TFrmPsEstReabreTurno::EdtClaveKeyDown(QKeyEvent* evento) {
    if (Funcion(evento) != kAvanzar)
        return false;
    AutorizarReapertura();
    return true;
}

// Passes the focus on to the password box; while that box is disabled the memo keeps it.
void TFrmPsEstReabreTurno::MemoEnter() {
    if (ui_->EdtClave->isEnabled())
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstReabreTurno::AutorizarReapertura() {
    // intentos_ is handed over on each try, so the count runs on until FormShow resets it.
    switch (ValidarClaveAdministrador(ui_->EdtNombre, ui_->EdtClave, intentos_)) {
    case TResultadoClave::Autorizada:
        tag_ = 1;
        accept();
        break;
    case TResultadoClave::Agotada:
        tag_ = 0;
        reject();
        break;
    // A wrong password leaves the dialog open for another try, with tag_ still 0 from FormShow.
    case TResultadoClave::Incorrecta: break;
    }
}
