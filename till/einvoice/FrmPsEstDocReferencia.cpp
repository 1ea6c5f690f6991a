/*
 * Takes a prefix, a number and a date and passes them to AsignarDocumentoReferencia with the
 * capture's CdsMaestro; the form accepts only when that function returns true. FormShow empties
 * the boxes and sets today's date, so a reused instance shows nothing of an earlier document.
 */
#include "till/einvoice/FrmPsEstDocReferencia.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "till/capture/DialogosLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "ui_FrmPsEstDocReferencia.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TFrmPsEstDocReferencia* FrmPsEstDocReferencia = nullptr;

TFrmPsEstDocReferencia::TFrmPsEstDocReferencia(TCapturaVenta& captura, QWidget* propietario)
    : TDialogoObligatorio(propietario, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TFrmPsEstDocReferencia>()),
      captura_(captura) {
    ui_->setupUi(this);
    // The pattern admits digits and also an empty box, so a missing number is left for
    // AsignarDocumentoReferencia to refuse.
    ui_->EdtNumRerencia->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->EdtNumRerencia));
    ui_->QvFecha->SetMesesQuorvi(false);
    for (QWidget* w : {ui_->EdtPreRerencia, ui_->EdtNumRerencia})
        w->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstDocReferencia::BtnAceptarClick);
}

TFrmPsEstDocReferencia::~TFrmPsEstDocReferencia() {
    // Cleared only while it still points here, so destroying another instance leaves the global
    // alone.
    if (FrmPsEstDocReferencia == this)
        FrmPsEstDocReferencia = nullptr;
}

void TFrmPsEstDocReferencia::FormShow() {
    ui_->EdtPreRerencia->clear();
    ui_->EdtNumRerencia->clear();
    // The date box works with periods, not QDate: values go in through FechaAPeriodo and come out
    // through PeriodoAFecha.
    ui_->QvFecha->SetFecha(FechaAPeriodo(plataforma::Hoy()));
    ui_->EdtPreRerencia->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstDocReferencia::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && EsTeclaEnter(static_cast<QKeyEvent*>(evento))) {
        EnfocarSiguiente(static_cast<QWidget*>(objeto));
        return true;
    }
    return TDialogoObligatorio::eventFilter(objeto, evento);
}

void TFrmPsEstDocReferencia::BtnAceptarClick() {
    if (AsignarDocumentoReferencia(captura_.CdsMaestro, ui_->EdtPreRerencia->text(), ui_->EdtNumRerencia->text(),
                                   PeriodoAFecha(ui_->QvFecha->Fecha()))) {
        accept();
        return;
    }
    MensajeOpciones(kReferenciaRequerida, {}, mtInformation, mbOK);
    ui_->EdtPreRerencia->setFocus(Qt::OtherFocusReason);
}
