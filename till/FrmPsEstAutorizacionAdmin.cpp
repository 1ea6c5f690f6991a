/*
 * Shows a modal dialog that asks for an administrator's name and password and tells the caller
 * whether the action was authorised. Both Autorizar overloads store what to display and block in
 * exec(); showing the form runs FormShow, which clears the previous answer. Keys reach the
 * handlers through an event filter on the two fields, and ValidarClave decides whether to accept,
 * reject or stay open. The answer travels in tag_, where 1 means granted.
 */
#include "till/FrmPsEstAutorizacionAdmin.h"

#include "till/ControlesCaja.h"
#include "till/DialogosLinea.h"
#include "ui_FrmPsEstAutorizacionAdmin.h"

#include <QKeyEvent>

TFrmPsEstAutorizacionAdmin* FrmPsEstAutorizacionAdmin = nullptr;

namespace {

constexpr qint16 kAvanzar = 12;
constexpr qint16 kCerrar = 14;

}  // namespace

TFrmPsEstAutorizacionAdmin::TFrmPsEstAutorizacionAdmin(QWidget* propietario)
    : QDialog(propietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsEstAutorizacionAdmin>()) {
    ui_->setupUi(this);
    setModal(true);
    // Without the filter the two fields would handle their own keys, and neither the advance nor
    // the close function would reach this form.
    for (QWidget* w : {static_cast<QWidget*>(ui_->EdtNombre), static_cast<QWidget*>(ui_->EdtClave)})
        w->installEventFilter(this);
    ui_->Memo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // Setting the text again as plain text drops formatting it was loaded with, so the centred
    // default applies.
    ui_->Memo->setPlainText(ui_->Memo->toPlainText());
}

TFrmPsEstAutorizacionAdmin::~TFrmPsEstAutorizacionAdmin() {
    if (FrmPsEstAutorizacionAdmin == this)
        FrmPsEstAutorizacionAdmin = nullptr;
}

bool TFrmPsEstAutorizacionAdmin::Autorizar(QChar modo) {
    Modo = modo;
    exec();
    // Esc closes the dialog without touching tag_, which FormShow left at 0, so it counts as a
    // refusal.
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
    // A caller's text wins over the lines for Modo; an empty text falls back to those lines.
    if (!Mensaje.isEmpty()) {
        ui_->Memo->setPlainText(Mensaje);
    } else {
        const QStringList lineas = LineasAutorizacion(Modo);
        if (!lineas.isEmpty())
            ui_->Memo->setPlainText(lineas.join(u'\n'));
    }
    tag_ = 0;
    administrador_.clear();
    codigo_ = 0;
    intentos_.Reiniciar();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
}

// Accepting, rejecting and Esc all end here, so the text is dropped however the dialog closes.
void TFrmPsEstAutorizacionAdmin::done(int resultado) {
    // A caller's text is for the showing it was set for.
    Mensaje.clear();
    QDialog::done(resultado);
}

bool TFrmPsEstAutorizacionAdmin::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (objeto == ui_->EdtNombre)
            return EdtNombreKeyDown(tecla);
        if (objeto == ui_->EdtClave)
            return EdtClaveKeyDown(tecla);
    } else if (evento->type() == QEvent::KeyRelease) {
        if (FormKeyUp(static_cast<QKeyEvent*>(evento)))
            return true;
    } else if (objeto == ui_->EdtNombre && SalidaPorUsuario(evento)) {
        EdtNombreExit();
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TFrmPsEstAutorizacionAdmin::FormKeyUp(QKeyEvent* evento) {
    // A held key sends repeated releases, and only the real one may close the form.
    if (evento->isAutoRepeat() || FuncionTeclaCaja(evento) != kCerrar)
        return false;
    tag_ = 0;
    reject();
    return true;
}

bool TFrmPsEstAutorizacionAdmin::EdtNombreKeyDown(QKeyEvent* evento) {
    return TeclaNombreAdministrador(evento, ui_->EdtNombre, ui_->EdtClave);
}

bool TFrmPsEstAutorizacionAdmin::EdtNombreExit() { return SalidaNombreAdministrador(ui_->EdtNombre); }

bool TFrmPsEstAutorizacionAdmin::EdtClaveKeyDown(QKeyEvent* evento) {
    if (FuncionTeclaCaja(evento) != kAvanzar)
        return false;
    ValidarClave();
    return true;
}

void TFrmPsEstAutorizacionAdmin::ValidarClave() {
    QString administrador;
    qint32 codigo = 0;
    switch (ValidarClaveAdministrador(ui_->EdtNombre, ui_->EdtClave, intentos_, &administrador, &codigo)) {
    case TResultadoClave::Autorizada:
        // Name and code are kept only on a grant; a wrong password leaves the dialog open for
        // another try until the attempts run out.
        administrador_ = administrador;
        codigo_ = codigo;
        tag_ = 1;
        accept();
        break;
    case TResultadoClave::Agotada:
        tag_ = 0;
        reject();
        break;
    case TResultadoClave::Incorrecta: break;
    }
}
