/*
 * Edits one text field of the sale's header in a memo and holds the two helpers that put a header
 * in edit and post it, which the delivery dialog uses too. Showing puts the header in edit first
 * and then loads the memo; from then on each change of text is copied into the field at once.
 * Accepting therefore has only the post left to do, and a post that fails is reported with the
 * dialog still open.
 */
#include "till/tender/FrmPsEstObservaciones.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "ui_FrmPsEstObservaciones.h"

#include <QKeyEvent>

using namespace datos;

TFrmPsEstObservaciones* FrmPsEstObservaciones = nullptr;

namespace {
const QString kCampoObservaciones = QStringLiteral("OBSERVACIONES_FACTURA");
}

void EditarEncabezado(TDataSet& maestro) {
    // A closed or empty header, or one already in edit or insert, is left as it is, so calling
    // this again at each showing does no harm.
    if (maestro.Active() && maestro.State() == dsBrowse && !maestro.IsEmpty())
        maestro.Edit();
}

void PostearEncabezado(TDataSet& maestro) {
    if (maestro.State() == dsEdit || maestro.State() == dsInsert)
        maestro.Post();
}

// ---- Remarks ------------------------------------------------------------------------

TFrmPsEstObservaciones::TFrmPsEstObservaciones(TDataSet& maestro, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstObservaciones>()),
      maestro_(maestro) {
    ui_->setupUi(this);
    setModal(true);
    ui_->MemObservaciones->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstObservaciones::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstObservaciones::BtnCancelarClick);
    connect(ui_->MemObservaciones, &QPlainTextEdit::textChanged, this, [this] {
        // Skipped while showEvent loads the memo, since that also fires textChanged and would
        // write the field back over itself. Outside edit or insert the field cannot take a value,
        // so the text stays in the memo only.
        if (mostrando_ || (maestro_.State() != dsEdit && maestro_.State() != dsInsert))
            return;
        try {
            maestro_.FieldByName(kCampoObservaciones).SetAsString(ui_->MemObservaciones->toPlainText());
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    });
}

TFrmPsEstObservaciones::~TFrmPsEstObservaciones() {
    if (FrmPsEstObservaciones == this)
        FrmPsEstObservaciones = nullptr;
}

void TFrmPsEstObservaciones::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    EditarEncabezado(maestro_);
    mostrando_ = true;
    ui_->MemObservaciones->setPlainText(maestro_.FieldByName(kCampoObservaciones).AsString());
    mostrando_ = false;
    ui_->MemObservaciones->moveCursor(QTextCursor::End);
    ui_->MemObservaciones->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstObservaciones::eventFilter(QObject* objeto, QEvent* evento) {
    // The remarks are one text: Enter never breaks a line.
    if (objeto == ui_->MemObservaciones && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstObservaciones::BtnAceptarClick() {
    try {
        PostearEncabezado(maestro_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}

void TFrmPsEstObservaciones::BtnCancelarClick() { reject(); }
