/*
 * Takes the serial of the capture's current line and writes it only after two gates: ValidarSerial
 * must return no error and the cashier must confirm. Until both are passed the datasets are left
 * alone and the focus goes back to the edit, so the cashier can correct the text and try again.
 */
#include "till/capture/FrmPsEstSerialArticulo.h"

#include "common/FncQuorvi.h"
#include "till/capture/DialogosLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "ui_FrmPsEstSerialArticulo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

TFrmPsEstSerialArticulo* FrmPsEstSerialArticulo = nullptr;

TFrmPsEstSerialArticulo::TFrmPsEstSerialArticulo(TCapturaVenta& captura, QWidget* propietario)
    : TDialogoObligatorio(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstSerialArticulo>()),
      captura_(captura) {
    ui_->setupUi(this);
    ui_->EdtSerial->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstSerialArticulo::BtnAceptarClick);
}

TFrmPsEstSerialArticulo::~TFrmPsEstSerialArticulo() {
    // The global is cleared only when it points at this instance, so destroying another one leaves
    // it valid.
    if (FrmPsEstSerialArticulo == this)
        FrmPsEstSerialArticulo = nullptr;
}

void TFrmPsEstSerialArticulo::FormShow() {
    ui_->EdtSerial->setText(captura_.CdsDetalle.FieldByName(QStringLiteral("SERIAL")).AsString());
    ui_->EdtSerial->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstSerialArticulo::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->EdtSerial && evento->type() == QEvent::KeyPress &&
        EsTeclaEnter(static_cast<QKeyEvent*>(evento))) {
        // Enter only moves the focus on; consuming the key keeps it from reaching the dialog as
        // well.
        EnfocarSiguiente(ui_->EdtSerial);
        return true;
    }
    return TDialogoObligatorio::eventFilter(objeto, evento);
}

void TFrmPsEstSerialArticulo::BtnAceptarClick() {
    const QString serial = ui_->EdtSerial->text();
    auto volver = [this] { ui_->EdtSerial->setFocus(Qt::OtherFocusReason); };
    QString error;
    {
        // The inner block ends before any message is shown, so the guard has restored the normal
        // cursor by then, also after an exception.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            error = ValidarSerial(captura_.CdsSeriales, serial);
        } catch (const plataforma::Error& e) {
            // A failed check counts as a refusal: its message is shown and the serial is not
            // added.
            error = e.Mensaje();
        }
    }
    if (!error.isEmpty()) {
        MensajeDlg(error, {}, mtError, mbOK);
        volver();
        return;
    }
    if (MensajeDlg(kConfirmarSerial, {}, mtInformation, mbOK | mbCancel) != mrOk) {
        volver();
        return;
    }
    AgregarSerial(captura_.CdsSeriales, captura_.CdsDetalle, serial);
    accept();
}
