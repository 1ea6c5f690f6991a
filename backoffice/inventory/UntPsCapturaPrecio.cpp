/*
 * Works out a sale price for the line the capture grid stands on and keeps it as a record of the
 * document's CdsPrecioVenta. Mostrar finds or adds that record, puts it in edit and fills the
 * editors; a new percentage, type or rounding goes through Recalcular into the record and comes
 * back to the editors through Cargar. Guardar posts it, called by Enter in the price, by hiding
 * the dialog or by the next Mostrar. editando_ marks a record left open for edit here, and
 * cargando_ silences the signals that filling the editors sets off.
 */
#include "backoffice/inventory/UntPsCapturaPrecio.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Mensajes.h"
#include "platform/PuertoSerie.h"
#include "ui_UntPsCapturaPrecio.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

using namespace datos;

namespace {

// REDONDEAR -2 ... 3 is the list's item 0 ... 5.
constexpr int kPrimerRedondeo = -2;

}  // namespace

TFrmPsCapturaPrecio::TFrmPsCapturaPrecio(TFrmPsCapturaDocumentos& captura)
    : QDialog(&captura, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsCapturaPrecio>()),
      captura_(captura) {
    ui_->setupUi(this);
    setModal(false);
    ui_->EdtPorcentaje->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), ui_->EdtPorcentaje));
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->CmbTipoIncremento, ui_->EdtPorcentaje, ui_->CmbRedondear,
                                                      ui_->EdtPrecioVenta})
        w->installEventFilter(this);
    // Enter never reaches the editor, because the event filter eats it and moves the focus; it is
    // the loss of focus that then fires editingFinished.
    connect(ui_->EdtPorcentaje, &QLineEdit::editingFinished, this, [this] { Recalcular(TCambio::Porcentaje); });
    connect(ui_->CmbTipoIncremento, &QComboBox::currentIndexChanged, this, [this] { Recalcular(TCambio::Tipo); });
    connect(ui_->CmbRedondear, &QComboBox::currentIndexChanged, this, [this] { Recalcular(TCambio::Redondeo); });
}

TFrmPsCapturaPrecio::~TFrmPsCapturaPrecio() = default;

QLabel* TFrmPsCapturaPrecio::LblValorBase() const { return ui_->LblValorBase; }
QLabel* TFrmPsCapturaPrecio::LblValorActual() const { return ui_->LblValorActual; }
QComboBox* TFrmPsCapturaPrecio::CmbTipoIncremento() const { return ui_->CmbTipoIncremento; }
QLineEdit* TFrmPsCapturaPrecio::EdtPorcentaje() const { return ui_->EdtPorcentaje; }
QComboBox* TFrmPsCapturaPrecio::CmbRedondear() const { return ui_->CmbRedondear; }
QLineEdit* TFrmPsCapturaPrecio::EdtPrecioVenta() const { return ui_->EdtPrecioVenta; }

void TFrmPsCapturaPrecio::Mostrar() {
    TCapturaDocumentos& doc = captura_.Documento();
    TClientDataSet& lineas = doc.CdsCaptura;
    TClientDataSet& p = doc.CdsPrecioVenta;
    // The former line's proposal is posted before Locate moves the cursor away from a record still
    // in edit.
    if (editando_)
        GuardarAlSalir();
    const qint64 codigo = lineas.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    const qint64 subcodigo = lineas.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
    // CONSECUTIVO is part of the key so that two lines of the same product keep separate
    // proposals.
    const QVariantList clave{codigo, subcodigo, lineas.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger()};
    const Moneda costo = lineas.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency();
    Moneda actual;
    try {
        // Read before the proposals are touched: if it fails, no record has been added or put in
        // edit.
        actual = PrecioProducto(captura_.Datos().Transaccion(), codigo, subcodigo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // A new proposal starts with price 0, percentage 0, type 0 and rounding -2, the values the
    // tests below take as "not set yet". After a line worked out at 30, a fresh one opens with 30
    // as well.
    if (!p.Locate(QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"), clave))
        p.AppendRecord({clave[0], clave[1], clave[2], Moneda().AVariant(), 0.0, 0, -2});
    // Activation: what the proposal leaves at its start takes the last values.
    p.Edit();
    TField& porcentaje = p.FieldByName(QStringLiteral("PORC_INC_VENTA"));
    TField& redondeo = p.FieldByName(QStringLiteral("REDONDEAR"));
    TField& venta = p.FieldByName(QStringLiteral("PRECIO_VENTA"));
    TField& tipo = p.FieldByName(QStringLiteral("TIPO_INCREMENTO"));
    if (porcentaje.AsFloat() == 0)
        porcentaje.SetAsFloat(ultimoPorcentaje_);
    if (redondeo.AsInteger() == -2)
        redondeo.SetAsInteger(ultimoRedondeo_);
    // The price starts at the plain cost; the percentage is not applied to it until Recalcular
    // runs.
    if (venta.AsCurrency() == Moneda())
        venta.SetAsCurrency(costo);
    if (tipo.AsInteger() == 0)
        tipo.SetAsInteger(ultimoTipo_);
    editando_ = true;
    ui_->LblValorBase->setText(FormatearImporte(costo.ADouble()));
    ui_->LblValorActual->setText(FormatearImporte(actual.ADouble()));
    Cargar();
    show();
    raise();
    EnfocarTipo();
}

void TFrmPsCapturaPrecio::EnfocarTipo() {
    activateWindow();
    ui_->CmbTipoIncremento->setFocus();
}

void TFrmPsCapturaPrecio::Cargar() {
    const TClientDataSet& p = captura_.Documento().CdsPrecioVenta;
    // setCurrentIndex emits currentIndexChanged, which would run Recalcular with the type already
    // new and the percentage still the former line's, and write that mixture into the record.
    cargando_ = true;
    ui_->CmbTipoIncremento->setCurrentIndex(
        qBound(0, int(p.FieldByName(QStringLiteral("TIPO_INCREMENTO")).AsInteger()), 1));
    ui_->EdtPorcentaje->setText(
        FormatFloat(QStringLiteral("0.####"), p.FieldByName(QStringLiteral("PORC_INC_VENTA")).AsFloat()));
    // The stored step less -2 is the item: -2 gives 0, 0 gives 2, 3 gives 5. A step outside the
    // list is held to its nearest end.
    ui_->CmbRedondear->setCurrentIndex(
        qBound(0, int(p.FieldByName(QStringLiteral("REDONDEAR")).AsInteger()) - kPrimerRedondeo, 5));
    ui_->EdtPrecioVenta->setText(
        FormatearImporte(p.FieldByName(QStringLiteral("PRECIO_VENTA")).AsCurrency().ADouble()));
    cargando_ = false;
}

void TFrmPsCapturaPrecio::Recalcular(TCambio cambio) {
    if (cargando_ || !editando_ || !isVisible())
        return;
    TClientDataSet& p = captura_.Documento().CdsPrecioVenta;
    const int tipo = ui_->CmbTipoIncremento->currentIndex();
    double porcentaje = CadenaAReal(ui_->EdtPorcentaje->text());
    // A margin is a share of the sale price itself, so at 100 or more no price can satisfy it. 150
    // becomes 99.99, which Cargar then shows in the editor.
    if (cambio != TCambio::Redondeo && tipo == 1 && porcentaje >= 100) {
        MensajeDlg(kMensajeRentabilidad, {}, mtWarning, mbOK);
        porcentaje = 99.99;
    }
    const int redondeo = ui_->CmbRedondear->currentIndex() + kPrimerRedondeo;
    switch (cambio) {
    case TCambio::Porcentaje: ultimoPorcentaje_ = porcentaje; break;
    case TCambio::Tipo: ultimoTipo_ = tipo; break;
    case TCambio::Redondeo: ultimoRedondeo_ = redondeo; break;
    }
    // The cost comes from the capture's current line, so the grid must still stand on the line
    // Mostrar was called for.
    const Moneda costo = captura_.Documento().CdsCaptura.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency();
    p.FieldByName(QStringLiteral("PORC_INC_VENTA")).SetAsFloat(porcentaje);
    p.FieldByName(QStringLiteral("TIPO_INCREMENTO")).SetAsInteger(tipo);
    p.FieldByName(QStringLiteral("REDONDEAR")).SetAsInteger(redondeo);
    p.FieldByName(QStringLiteral("PRECIO_VENTA"))
        .SetAsCurrency(PrecioVentaCalculado(costo, porcentaje, tipo, redondeo));
    Cargar();
}

bool TFrmPsCapturaPrecio::Guardar() {
    if (!editando_)
        return true;
    TClientDataSet& p = captura_.Documento().CdsPrecioVenta;
    // A negative price was made 0 without a word, and one past the
    // product's NUMERIC(15,2) was refused only by the engine: now it is
    // said and the kept price stays, still being edited.
    const double precio = CadenaAReal(ui_->EdtPrecioVenta->text());
    if (const QString rechazo = RechazoImporte(precio, 2, true); !rechazo.isEmpty()) {
        MensajeDlg(rechazo, {}, mtError, mbOK);
        ui_->EdtPrecioVenta->setText(
            FormatearImporte(p.FieldByName(QStringLiteral("PRECIO_VENTA")).AsCurrency().ADouble()));
        return false;
    }
    editando_ = false;
    p.FieldByName(QStringLiteral("PRECIO_VENTA")).SetAsCurrency(Moneda::DesdeDouble(precio));
    p.Post();
    return true;
}

void TFrmPsCapturaPrecio::GuardarAlSalir() {
    // With 1500 kept and -20 typed, the first call reports -20 and puts 1500 back in the editor,
    // and the second posts 1500.
    if (!Guardar())
        static_cast<void>(Guardar());
}

void TFrmPsCapturaPrecio::Volver() {
    if (!Guardar())
        return;
    // The grid moves on only once the price is posted. close() then leads to hideEvent, whose
    // Guardar finds editando_ false and has nothing left to do.
    captura_.SiguienteLinea();
    close();
}

bool TFrmPsCapturaPrecio::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return QDialog::eventFilter(objeto, evento);
    if (objeto == ui_->EdtPrecioVenta)
        Volver();
    else
        focusNextChild();
    return true;
}

void TFrmPsCapturaPrecio::hideEvent(QHideEvent* evento) {
    // Escape and the window's close button hide the dialog as well, so saving here covers them
    // without code of their own.
    GuardarAlSalir();
    QDialog::hideEvent(evento);
}
