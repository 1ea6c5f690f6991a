/*
 * Asks for the date of an invoice, held as a day number so that the allowed range is plain
 * subtraction. The constructor prepares the heading and the date box, and each showing starts
 * again from today, so Fecha() must be read after the dialog closes and before it is shown again.
 */
#include "till/returns/FrmPsEstFechaFacturaDevolucion.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "till/einvoice/FrmPsEstCufeFactura.h"
#include "ui_FrmPsEstFechaFacturaDevolucion.h"

namespace {
// How far back the invoice may be, in days.
constexpr qint32 kDiasAtras = 1460;
}  // namespace

TFrmPsEstFechaFacturaDevolucion::TFrmPsEstFechaFacturaDevolucion(const QString& factura, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstFechaFacturaDevolucion>()) {
    ui_->setupUi(this);
    // Appends to the form's own caption, so it may run only once per dialog; a second time would
    // add another number.
    ui_->cxLblMode->setText(ui_->cxLblMode->text() + factura);
    ui_->QvFecha->SetEstilo(datos::fqvDiaMesAno);
    ui_->QvFecha->SetMesesQuorvi(false);
    ui_->QvFecha->SetElementoActivo(1);
    EnlazarEtiquetasDialogo(*this, ui_->LblAceptar, ui_->LblCancelar, [this] { accept(); });
}

TFrmPsEstFechaFacturaDevolucion::~TFrmPsEstFechaFacturaDevolucion() = default;

qint32 TFrmPsEstFechaFacturaDevolucion::Fecha() const { return ui_->QvFecha->Fecha(); }
datos::TQvFecha& TFrmPsEstFechaFacturaDevolucion::QvFecha() const { return *ui_->QvFecha; }

void TFrmPsEstFechaFacturaDevolucion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    ui_->QvFecha->SetFecha(hoy);
    // Both ends are day numbers: if today were 46000, dates from 44540 to 46000 could be chosen.
    ui_->QvFecha->EstablecerRango(hoy - kDiasAtras, hoy);
    ui_->QvFecha->setFocus(Qt::OtherFocusReason);
}
