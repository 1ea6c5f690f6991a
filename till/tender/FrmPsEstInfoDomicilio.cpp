/*
 * Lets the cashier note who delivers a sale and where, editing two fields of a header data set
 * that the caller owns. Each showing puts that header in edit and fills the two edits through a
 * link made at the first one. Accepting writes both edits into their fields and posts the header.
 * A failed write or post is reported and keeps the dialog open, while cancelling closes it without
 * writing or posting.
 */
#include "till/tender/FrmPsEstInfoDomicilio.h"

#include "common/EnlaceEditores.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/core/ControlesCaja.h"
#include "till/tender/FrmPsEstObservaciones.h"
#include "ui_FrmPsEstInfoDomicilio.h"

#include <QKeyEvent>

using namespace datos;

TFrmPsEstInfoDomicilio* FrmPsEstInfoDomicilio = nullptr;

TFrmPsEstInfoDomicilio::TFrmPsEstInfoDomicilio(TDataSet& maestro, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstInfoDomicilio>()),
      maestro_(maestro) {
    ui_->setupUi(this);
    setModal(true);
    for (QWidget* w : {static_cast<QWidget*>(ui_->EdtMensajero), static_cast<QWidget*>(ui_->EdtDireccion)})
        w->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstInfoDomicilio::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstInfoDomicilio::BtnCancelarClick);
}

TFrmPsEstInfoDomicilio::~TFrmPsEstInfoDomicilio() {
    if (FrmPsEstInfoDomicilio == this)
        FrmPsEstInfoDomicilio = nullptr;
}

void TFrmPsEstInfoDomicilio::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Bound at the first showing: the capture screen makes its header's
    // fields after creating its dialogs.
    if (!enlace_) {
        enlace_ = new TEnlaceEditores(&maestro_, this);
        enlace_->Edicion(ui_->EdtMensajero, QStringLiteral("MENSAJERO"));
        enlace_->Edicion(ui_->EdtDireccion, QStringLiteral("DIR_ENTREGA"));
    }
    EditarEncabezado(maestro_);
    enlace_->Mostrar();
    ui_->EdtMensajero->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstInfoDomicilio::eventFilter(QObject* objeto, QEvent* evento) {
    // Enter is consumed here, so it swaps the focus between the two edits and never reaches
    // QDialog, where it would press a default button.
    if (evento->type() == QEvent::KeyPress && EsTeclaEnter(static_cast<QKeyEvent*>(evento))) {
        if (objeto == ui_->EdtMensajero)
            ui_->EdtDireccion->setFocus(Qt::TabFocusReason);
        else
            ui_->EdtMensajero->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstInfoDomicilio::BtnAceptarClick() {
    try {
        if (enlace_) {
            // Both edits are written out before the post, so it carries what they hold now,
            // including the one that still has the focus.
            enlace_->Escribir(ui_->EdtMensajero);
            enlace_->Escribir(ui_->EdtDireccion);
        }
        PostearEncabezado(maestro_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}

void TFrmPsEstInfoDomicilio::BtnCancelarClick() { reject(); }
