/*
 * Asks for a name and password in a modal dialog and keeps the answer in tag_. Each showing clears
 * the answer, the attempts and both boxes; after that the event filter routes keys and focus, and
 * AutorizarReapertura passes tag_ and intentos_ to ValidarClaveAdministrador, so both last for one
 * showing.
 */
#include "till/login/FrmPsEstReabreTurno.h"

#include "common/FncQuorvi.h"
#include "till/core/ControlesCaja.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "ui_FrmPsEstReabreTurno.h"

#include <QKeyEvent>
#include <QTimer>

TFrmPsEstReabreTurno::TFrmPsEstReabreTurno(QWidget* propietario)
    : QDialog(propietario, kVentanaPromptAdministrador),
      ui_(std::make_unique<Ui::TFrmPsEstReabreTurno>()) {
    ui_->setupUi(this);
    for (QWidget* w : {static_cast<QWidget*>(ui_->Memo), static_cast<QWidget*>(ui_->EdtNombre),
                       static_cast<QWidget*>(ui_->EdtClave)})
        w->installEventFilter(this);
    // A scroll area's viewport is a widget of its own that receives the mouse events, so the
    // filter on Memo alone would not see them.
    ui_->Memo->viewport()->installEventFilter(this);
    CentrarMemo(ui_->Memo);
}

TFrmPsEstReabreTurno::~TFrmPsEstReabreTurno() = default;

void TFrmPsEstReabreTurno::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstReabreTurno::FormShow() {
    tag_ = 0;
    intentos_.Reiniciar();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstReabreTurno::eventFilter(QObject* objeto, QEvent* evento) {
    // Tried first: a key that FormKeyDown uses stops here and does not reach the name and password
    // handling below.
    if (evento->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(evento)))
        return true;
    if (EventoNombreClave(objeto, evento, ui_->EdtNombre, ui_->EdtClave, [this] { AutorizarReapertura(); }))
        return true;
    if (evento->type() == QEvent::FocusIn && objeto == ui_->Memo)
        MemoEnter();
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmPsEstReabreTurno::FormKeyDown(QKeyEvent* evento) { return CerrarConFuncion(this, evento); }

bool TFrmPsEstReabreTurno::EdtNombreExit() { return SalidaNombreAdministrador(ui_->EdtNombre); }

void TFrmPsEstReabreTurno::MemoEnter() {
    if (ui_->EdtClave->isEnabled())
        ui_->EdtClave->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstReabreTurno::AutorizarReapertura() {
    ValidarClaveAdministrador(this, tag_, ui_->EdtNombre, ui_->EdtClave, intentos_);
}
