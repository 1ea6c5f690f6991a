/*
 * Runs a modal prompt that is shown again and again from one object. Autorizar stores the mode or
 * the text and blocks in exec; the show event runs FormShow, which picks the memo text and wipes
 * the last answer. The event filter on the two edits sends the keys to the shared prompt routines,
 * and a right password sets tag_ and closes the dialog, which ends exec and gives Autorizar its
 * result.
 */
#include "till/core/FrmPsEstAutorizacionAdmin.h"

#include "till/capture/DialogosLinea.h"
#include "till/core/ControlesCaja.h"
#include "ui_FrmPsEstAutorizacionAdmin.h"

#include <QKeyEvent>

TFrmPsEstAutorizacionAdmin* FrmPsEstAutorizacionAdmin = nullptr;

TFrmPsEstAutorizacionAdmin::TFrmPsEstAutorizacionAdmin(QWidget* propietario)
    : QDialog(propietario, kVentanaPromptAdministrador),
      ui_(std::make_unique<Ui::TFrmPsEstAutorizacionAdmin>()) {
    ui_->setupUi(this);
    setModal(true);
    for (QWidget* w : {static_cast<QWidget*>(ui_->EdtNombre), static_cast<QWidget*>(ui_->EdtClave)})
        w->installEventFilter(this);
    CentrarMemo(ui_->Memo);
}

TFrmPsEstAutorizacionAdmin::~TFrmPsEstAutorizacionAdmin() {
    // The global is cleared only when it points here, so destroying another instance leaves it
    // valid.
    if (FrmPsEstAutorizacionAdmin == this)
        FrmPsEstAutorizacionAdmin = nullptr;
}

bool TFrmPsEstAutorizacionAdmin::Autorizar(QChar modo) {
    Modo = modo;
    exec();
    return tag_ == 1;
}

bool TFrmPsEstAutorizacionAdmin::Autorizar(const QString& texto) {
    Mensaje = texto;
    exec();
    return tag_ == 1;
}

void TFrmPsEstAutorizacionAdmin::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstAutorizacionAdmin::FormShow() {
    // A text wins over Modo; a mode without lines leaves the memo as it was.
    if (!Mensaje.isEmpty()) {
        ui_->Memo->setPlainText(Mensaje);
    } else {
        const QStringList lineas = LineasAutorizacion(Modo);
        if (!lineas.isEmpty())
            ui_->Memo->setPlainText(lineas.join(u'\n'));
    }
    // The approval of an earlier showing must not survive: closing with code 14 sets no tag, so
    // the 0 written here is the answer.
    tag_ = 0;
    administrador_.clear();
    codigo_ = 0;
    intentos_.Reiniciar();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstAutorizacionAdmin::done(int resultado) {
    // A caller's text is for the showing it was set for.
    Mensaje.clear();
    QDialog::done(resultado);
}

bool TFrmPsEstAutorizacionAdmin::eventFilter(QObject* objeto, QEvent* evento) {
    // Auto-repeat sends releases while a key is still held; FormKeyUp skips those and acts on the
    // real one.
    if (evento->type() == QEvent::KeyRelease && FormKeyUp(static_cast<QKeyEvent*>(evento)))
        return true;
    if (EventoNombreClave(objeto, evento, ui_->EdtNombre, ui_->EdtClave, [this] { ValidarClave(); }))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmPsEstAutorizacionAdmin::FormKeyUp(QKeyEvent* evento) {
    return !evento->isAutoRepeat() && CerrarConFuncion(this, evento);
}

bool TFrmPsEstAutorizacionAdmin::EdtNombreExit() { return SalidaNombreAdministrador(ui_->EdtNombre); }

void TFrmPsEstAutorizacionAdmin::ValidarClave() {
    ValidarClaveAdministrador(this, tag_, ui_->EdtNombre, ui_->EdtClave, intentos_, &administrador_, &codigo_);
}
