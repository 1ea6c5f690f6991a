/*
 * Asks for one price in a modal box; the two subclasses differ only in the title and in whether a
 * price must be above zero. Events of the edit go first to the shared prompt helper, and Aceptar
 * confirms the field before judging the price. The caller reads Valor once the dialog has been
 * accepted.
 */
#include "till/capture/FrmPsEstPrecioLinea.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "till/capture/DialogosLinea.h"
#include "till/core/ControlesCaja.h"
#include "ui_FrmPsEstPrecioLinea.h"

#include <QKeyEvent>

TFrmPsEstPrecioLinea::TFrmPsEstPrecioLinea(const QString& titulo, bool sinCero, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstPrecioLinea>()),
      sinCero_(sinCero) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    ui_->EdtPrecio->SetMascara(kMascaraImporte);
    ui_->EdtPrecio->SetDecimales(2);
    ui_->EdtPrecio->SetPermitirVacio(true);
    ui_->EdtPrecio->Vaciar();
    ui_->EdtPrecio->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstPrecioLinea::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstPrecioLinea::~TFrmPsEstPrecioLinea() = default;

TFrmPsEstPrecioServicio::TFrmPsEstPrecioServicio(QWidget* propietario)
    : TFrmPsEstPrecioLinea(QStringLiteral("Precio del servicio"), false, propietario) {}

TFrmPsEstPrecioVentaFE::TFrmPsEstPrecioVentaFE(QWidget* propietario)
    : TFrmPsEstPrecioLinea(QStringLiteral("Precio de venta para facturación electrónica"), true, propietario) {}

Moneda TFrmPsEstPrecioLinea::Valor() const { return ui_->EdtPrecio->Valor(); }

void TFrmPsEstPrecioLinea::SetValor(Moneda valor) { ui_->EdtPrecio->SetValor(valor); }

void TFrmPsEstPrecioLinea::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstPrecioLinea::FormShow() { ui_->EdtPrecio->setFocus(Qt::OtherFocusReason); }

bool TFrmPsEstPrecioLinea::eventFilter(QObject* objeto, QEvent* evento) {
    // A true answer from the helper means the event is used up, so the edit itself does not
    // receive it.
    if (objeto == ui_->EdtPrecio && EventoCampoPrompt(ui_->EdtPrecio, TCampoPrompt::Valor, evento))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstPrecioLinea::BtnAceptarClick() {
    // The field is confirmed before Valor is read; when that fails the box stays open.
    if (!ConfirmarCampoPrompt(ui_->EdtPrecio, TCampoPrompt::Valor))
        return;
    // With sinCero_ set, a price of 0 or less shows the warning and returns to the edit, while
    // 0.01 is accepted.
    if (sinCero_ && Valor() <= Moneda()) {
        MensajeDlg(kPrecioCero, {}, mtWarning, mbOK);
        ui_->EdtPrecio->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}
