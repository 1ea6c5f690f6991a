/*
 * Builds a group box of date, separator and number controls and turns their state into a
 * TFormatosExportacion. The constructor creates the controls with their starting values, lays them
 * out in two columns and leaves the decimals row hidden. SetConDecimales and SetMaximoDecimales
 * adjust that row afterwards. No copy of the values is kept: the widgets are the only state, so
 * Formatos() gives what they hold at the moment of the call.
 */
#include "backoffice/interchange/GrupoFormatos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace {

// The one-character limit is what lets Primero stand for the whole content of a box.
QLineEdit* Caja(QWidget* padre, const char* nombre, const char* valor) {
    auto* e = new QLineEdit(QString::fromLatin1(valor), padre);
    e->setObjectName(QLatin1String(nombre));
    e->setMaxLength(1);
    e->setMaximumWidth(40);
    return e;
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const char* texto, QWidget* control) {
    auto* l = new QLabel(QString::fromUtf8(texto), padre);
    l->setObjectName(QLatin1String(nombre));
    l->setBuddy(control);
    return l;
}

// An empty box gives a null QChar; at(0) on an empty text would be out of range.
QChar Primero(const QLineEdit* e) { return e->text().isEmpty() ? QChar() : e->text().at(0); }

}  // namespace

TGrupoFormatos::TGrupoFormatos(QWidget* padre)
    : QGroupBox(QStringLiteral("Fecha, tiempo y numeros"), padre),
      cbFormatoFecha_(new QComboBox(this)),
      edtSepFecha_(Caja(this, "EdtSepFecha", "/")),
      edtSepHora_(Caja(this, "EdtSepHora", ":")),
      edtDecimal_(Caja(this, "EdtDecimal", ".")),
      edtMiles_(Caja(this, "EdtMiles", ",")),
      edtMoneda_(Caja(this, "EdtMoneda", "$")),
      cbDigAnos_(new QCheckBox(QStringLiteral("Cuatro digitos para el año"), this)),
      cbCerosFecha_(new QCheckBox(QStringLiteral("Justificar con ceros las fechas"), this)),
      spinCantidad_(new QSpinBox(this)) {
    cbFormatoFecha_->setObjectName(QStringLiteral("CbFormatoFecha"));
    // The position in this list is what Formatos() stores as OrdenFecha, so its order carries
    // meaning.
    cbFormatoFecha_->addItems(OrdenesFecha());
    cbFormatoFecha_->setCurrentIndex(-1);  // the screen's creation chooses
    cbDigAnos_->setObjectName(QStringLiteral("cbDigAnos"));
    cbDigAnos_->setChecked(true);
    cbCerosFecha_->setObjectName(QStringLiteral("cbCerosFecha"));
    cbCerosFecha_->setChecked(true);
    spinCantidad_->setObjectName(QStringLiteral("spinCantidad"));
    spinCantidad_->setRange(0, kMaximoDecimalesExportacion);
    spinCantidad_->setValue(0);
    spinCantidad_->setMaximumWidth(60);
    // Set in the body because lblCantidad_ is declared before spinCantidad_: in the initializer
    // list its buddy pointer would not be set yet.
    lblCantidad_ = Etiqueta(this, "LblCantidad", "Cantidad de decimales:", spinCantidad_);

    auto* g = new QGridLayout(this);
    g->setObjectName(QStringLiteral("LytFormato"));
    const std::pair<QLabel*, QWidget*> filas[] = {
        {Etiqueta(this, "LblFormatoFecha", "Formato de la fecha:", cbFormatoFecha_), cbFormatoFecha_},
        {Etiqueta(this, "LblSepFecha", "Separador de fecha:", edtSepFecha_), edtSepFecha_},
        {Etiqueta(this, "LblSepHora", "Separador de hora:", edtSepHora_), edtSepHora_},
        {Etiqueta(this, "LblDecimal", "Simbolo decimal:", edtDecimal_), edtDecimal_},
        {Etiqueta(this, "LblMiles", "Separador de miles:", edtMiles_), edtMiles_},
        {Etiqueta(this, "LblMoneda", "Simbolo de moneda:", edtMoneda_), edtMoneda_},
    };
    int fila = 0;
    // The pairs take rows 0 to 5, the checks 6 and 7, the decimals 8; the empty row 9 takes the
    // spare height.
    for (const auto& [etiqueta, control] : filas) {
        g->addWidget(etiqueta, fila, 0);
        g->addWidget(control, fila++, 1);
    }
    g->addWidget(cbDigAnos_, fila++, 0, 1, 2);
    g->addWidget(cbCerosFecha_, fila++, 0, 1, 2);
    g->addWidget(lblCantidad_, fila, 0);
    g->addWidget(spinCantidad_, fila++, 1);
    g->setRowStretch(fila, 1);
    SetConDecimales(false);
}

void TGrupoFormatos::SetConDecimales(bool v) {
    // Hiding the row does not reset it: Formatos() still returns the spin box's value.
    lblCantidad_->setVisible(v);
    spinCantidad_->setVisible(v);
}

void TGrupoFormatos::SetMaximoDecimales(int maximo) {
    // A maximum of 9 becomes 4 and -1 becomes 0. QSpinBox lowers its current value when it exceeds
    // the new maximum.
    spinCantidad_->setMaximum(std::clamp(maximo, 0, kMaximoDecimalesContables));
}

TFormatosExportacion TGrupoFormatos::Formatos() const {
    TFormatosExportacion f;
    // An order not chosen yet stays day-month-year.
    f.OrdenFecha = cbFormatoFecha_->currentIndex() < 0 ? TFormatosImportacion::DMA : cbFormatoFecha_->currentIndex();
    f.SeparadorFecha = Primero(edtSepFecha_);
    f.SeparadorHora = Primero(edtSepHora_);
    f.Decimal = Primero(edtDecimal_);
    f.Miles = Primero(edtMiles_);
    f.Moneda = edtMoneda_->text();
    f.CuatroDigitosAno = cbDigAnos_->isChecked();
    f.CerosFecha = cbCerosFecha_->isChecked();
    f.Decimales = spinCantidad_->value();
    return f;
}
