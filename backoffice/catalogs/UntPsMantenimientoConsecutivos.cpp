/*
 * Takes a prefix and a first and last consecutive number, checks them against the database and
 * writes them into the editors handed over in Editores. The first number and the blank mark decide
 * whether accepting is enabled, and leaving the last number drops a value that is not above the
 * first. Accepting checks for open shifts, an existing invoice and a prefix clash, then asks for
 * confirmation before writing. The queries run in the transaction received from the caller, and
 * the dialog issues no commit of its own.
 */
#include "backoffice/catalogs/UntPsMantenimientoConsecutivos.h"

#include "backoffice/catalogs/Consecutivos.h"
#include "backoffice/core/RutinasCartilla.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsMantenimientoConsecutivos.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

// Restores the cursor however the step ends.
struct CursorEspera {
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

TFrmPsMantenimientoConsecutivos::TFrmPsMantenimientoConsecutivos(fb::Transaction& transaccion, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsMantenimientoConsecutivos>()),
      tr_(transaccion) {
    ui_->setupUi(this);
    // The dialog deletes itself when it closes, so it has to be created with new and not touched
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Whole numbers only: digits (Backspace edits as usual).
    for (QLineEdit* e : {ui_->EdtConsecutivoInicial, ui_->EdtConsecutivoFinal})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,36}")), e));
    for (QLineEdit* e : {ui_->EdtPrefijo, ui_->EdtConsecutivoInicial, ui_->EdtConsecutivoFinal})
        e->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsMantenimientoConsecutivos::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsMantenimientoConsecutivos::BtnCancelarClick);
    // clicked, unlike toggled, is not emitted by setChecked, so ChkEnBlancoClick can untick the
    // box without calling itself again.
    connect(ui_->ChkEnBlanco, &QCheckBox::clicked, this, &TFrmPsMantenimientoConsecutivos::ChkEnBlancoClick);
    connect(ui_->EdtConsecutivoInicial, &QLineEdit::textChanged, this,
            &TFrmPsMantenimientoConsecutivos::EdtConsecutivoInicialChange);
    connect(ui_->EdtConsecutivoFinal, &QLineEdit::editingFinished, this,
            &TFrmPsMantenimientoConsecutivos::EdtConsecutivoFinalExit);
}

TFrmPsMantenimientoConsecutivos::~TFrmPsMantenimientoConsecutivos() = default;

QLineEdit* TFrmPsMantenimientoConsecutivos::EdtPrefijo() const { return ui_->EdtPrefijo; }
QLineEdit* TFrmPsMantenimientoConsecutivos::EdtConsecutivoInicial() const { return ui_->EdtConsecutivoInicial; }
QLineEdit* TFrmPsMantenimientoConsecutivos::EdtConsecutivoFinal() const { return ui_->EdtConsecutivoFinal; }
QAbstractButton* TFrmPsMantenimientoConsecutivos::ChkEnBlanco() const { return ui_->ChkEnBlanco; }
QAbstractButton* TFrmPsMantenimientoConsecutivos::BtnAceptar() const { return ui_->BtnAceptar; }
QAbstractButton* TFrmPsMantenimientoConsecutivos::BtnCancelar() const { return ui_->BtnCancelar; }

void TFrmPsMantenimientoConsecutivos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ui_->EdtPrefijo->setFocus();
}

bool TFrmPsMantenimientoConsecutivos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter moves on as Tab does. Returning true keeps the key from the dialog, where it
            // would press the default button.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsMantenimientoConsecutivos::EdtConsecutivoInicialChange() {
    const QString inicial = ui_->EdtConsecutivoInicial->text().trimmed();
    const bool cero = !inicial.isEmpty() && NumeroEntero(inicial) == QLatin1String("0");
    // An empty first number disables accepting, and one that NumeroEntero gives as 0 needs the
    // blank mark as well.
    ui_->BtnAceptar->setEnabled(!inicial.isEmpty() && (!cero || ui_->ChkEnBlanco->isChecked()));
}

void TFrmPsMantenimientoConsecutivos::EdtConsecutivoFinalExit() {
    const QString final = ui_->EdtConsecutivoFinal->text().trimmed();
    // The last number is optional, so an empty one is left alone.
    if (final.isEmpty())
        return;
    // The last number must be strictly greater: 100 in both fields clears this one.
    if (CompararCodigos(final, ui_->EdtConsecutivoInicial->text()) <= 0) {
        ui_->EdtConsecutivoFinal->clear();
        // Focus is still on its way to another widget when editingFinished arrives, so taking it
        // back waits for the event loop. With the editor as the timer's context, the call is
        // dropped if the dialog goes first.
        QTimer::singleShot(0, ui_->EdtConsecutivoFinal, [this] { ui_->EdtConsecutivoFinal->setFocus(); });
    }
}

void TFrmPsMantenimientoConsecutivos::ChkEnBlancoClick() {
    const bool enBlanco = ui_->ChkEnBlanco->isChecked();
    if (enBlanco) {
        // The definition looked up is that of the prefix in the caller's editor, not the one typed
        // in this dialog. Without an editor or a prefix the database is not asked.
        const QString prefijo = Editores.Prefijo ? Editores.Prefijo->text().trimmed() : QString();
        const int claseFel = Contingencia == kNumeracionContingencia ? 2 : 1;
        try {
            if (!prefijo.isEmpty() && DefinicionElectronicaActiva(tr_, prefijo, claseFel, Modulo)) {
                if (MensajeDlg(kDefinicionActivaEnBlanco, {}, mtWarning, mbYes | mbNo) != mrYes) {
                    // Declining unticks the box and returns before the fields are touched, so what
                    // was typed stays.
                    ui_->ChkEnBlanco->setChecked(false);
                    return;
                }
                // This runs at the click on the box, before BtnAceptar is pressed.
                DesactivarDefinicionElectronica(tr_, prefijo, claseFel, Modulo);
            }
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            ui_->ChkEnBlanco->setChecked(false);
            return;
        }
    }
    ui_->EdtPrefijo->clear();
    for (QLineEdit* e : {ui_->EdtPrefijo, ui_->EdtConsecutivoInicial, ui_->EdtConsecutivoFinal})
        e->setEnabled(!enBlanco);
    ui_->EdtConsecutivoInicial->clear();
    ui_->EdtConsecutivoFinal->clear();
    // This has to come after the clears: emptying the first number fires
    // EdtConsecutivoInicialChange, which disables the button. Ticking the box therefore ends with
    // it enabled, and unticking leaves it disabled until a number is typed.
    ui_->BtnAceptar->setEnabled(enBlanco);
}

// An editor that was not handed over is skipped. The link, when there is one, is called after
// setText so that it finds the new text in the editor.
void TFrmPsMantenimientoConsecutivos::Escribir(QLineEdit* editor, const QString& texto) {
    if (!editor)
        return;
    editor->setText(texto);
    if (Editores.Enlace)
        Editores.Enlace->Escribir(editor);
}

void TFrmPsMantenimientoConsecutivos::BtnAceptarClick() {
    const QString prefijo = ui_->EdtPrefijo->text();
    const QString inicial = NumeroEntero(ui_->EdtConsecutivoInicial->text());
    const QString final = NumeroEntero(ui_->EdtConsecutivoFinal->text());
    int ocupado = 0;
    try {
        // The dialog stays open for these two.
        if (HayTurnosAbiertos(tr_.DB())) {
            MensajeDlg(kTurnosAbiertosConsecutivo, {}, mtInformation, mbOK);
            return;
        }
        // The invoice is looked up by the trimmed prefix joined to the number, so AB and 100 look
        // for AB100. An empty first number skips the lookup.
        if (!inicial.isEmpty() && FacturaExiste(tr_, prefijo.trimmed() + inicial, Clase)) {
            MensajeDlg(kConsecutivoFacturaExiste, {}, mtInformation, mbOK);
            return;
        }
        // Declared inside the try, the wait cursor is gone before the catch shows its message.
        CursorEspera espera;
        const int grupo = GrupoConsecutivo(Modulo, CodigoCaja, Clase, Contingencia);
        // Without a positive group there is nothing to compare, and ocupado stays 0, which counts
        // as no clash.
        if (grupo > 0)
            ocupado = GrupoConPrefijo(tr_, grupo, prefijo, CodigoCaja);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // From here the dialog closes whatever follows.
    bool escrito = false;
    if (ocupado > 0) {
        MensajeDlg(kPrefijoFacturaExiste, {}, mtInformation, mbOK);
    } else if (MensajeDlg(kConfirmarCambioConsecutivos, {}, mtConfirmation, mbYes | mbNo) == mrYes) {
        CursorEspera espera;
        try {
            Escribir(Editores.Prefijo, prefijo);
            Escribir(Editores.Inicial, inicial);
            Escribir(Editores.Final, final);
            // Set only after the third write, so an error partway ends as Rejected, the same
            // result as a prefix clash or a declined confirmation.
            escrito = true;
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    done(escrito ? QDialog::Accepted : QDialog::Rejected);
}

void TFrmPsMantenimientoConsecutivos::BtnCancelarClick() { reject(); }
