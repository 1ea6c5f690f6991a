/*
 * Builds the capture dialog as a window owned by the login form and, when it ends, hands control
 * back to that form.
 */
#include "till/FrmPsEstCaptura.h"

#include "till/FrmPsEstInicio.h"
#include "till/IngresoCaja.h"
#include "ui_FrmPsEstCaptura.h"

#include <QTimer>

TFrmPsEstCaptura* FrmPsEstCaptura = nullptr;

TFrmPsEstCaptura::TFrmPsEstCaptura(TFrmPsEstInicio* inicio)
    : QDialog(inicio, Qt::Window),
      ui_(std::make_unique<Ui::TFrmPsEstCaptura>()),
      inicio_(inicio) {
    ui_->setupUi(this);
    ui_->LblCajero->setText(QStringLiteral("Turno: ") + DatosTurno.Nombre);
}

TFrmPsEstCaptura::~TFrmPsEstCaptura() {
    if (FrmPsEstCaptura == this)
        FrmPsEstCaptura = nullptr;
}

void TFrmPsEstCaptura::done(int resultado) {
    QDialog::done(resultado);
    if (inicio_) {
        inicio_->show();
        // The zero timer closes the login form from the event loop, once done() has returned.
        QTimer::singleShot(0, inicio_, &QWidget::close);
    }
}
