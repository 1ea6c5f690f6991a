/*
 * Captures cost adjustments, asking for each chosen product how its cost is to change.
 * ProductoElegido opens the calculation dialog, which turns three groups of radio buttons into one
 * code and writes it to AJUSTE_COSTO in the current line. Accepting moves the focus to CONTEO,
 * where the amount or percentage is typed; giving up cancels the line. Both classes work on the
 * same open dataset line, which the dialog reaches only while it is being shown.
 */
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteCosto.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/DBCaptura.h"
#include "ui_UntPsCalculoAjuste.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace datos;

// ---- TFrmPsCalculoAjuste -------------------------------------------------------------------------

TFrmPsCalculoAjuste::TFrmPsCalculoAjuste(QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsCalculoAjuste>()) {
    ui_->setupUi(this);
    // Only this pair is watched: its choice decides whether a new value can be offered, and its
    // focus is what eventFilter redirects.
    for (QRadioButton* r : {ui_->RdbPrecio, ui_->RdbPorcentaje}) {
        connect(r, &QRadioButton::toggled, this, &TFrmPsCalculoAjuste::PorCambiado);
        r->installEventFilter(this);
    }
    ui_->BtnAceptar->setDefault(true);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsCalculoAjuste::Aceptar);
    // Run once by hand so that the new value button agrees with the form's initial choice before
    // any click.
    PorCambiado();
}

TFrmPsCalculoAjuste::~TFrmPsCalculoAjuste() = default;

QRadioButton* TFrmPsCalculoAjuste::RdbCostoUnitario() const { return ui_->RdbCostoUnitario; }
QRadioButton* TFrmPsCalculoAjuste::RdbCostoTotal() const { return ui_->RdbCostoTotal; }
QRadioButton* TFrmPsCalculoAjuste::RdbPrecio() const { return ui_->RdbPrecio; }
QRadioButton* TFrmPsCalculoAjuste::RdbPorcentaje() const { return ui_->RdbPorcentaje; }
QRadioButton* TFrmPsCalculoAjuste::RdbIncremento() const { return ui_->RdbIncremento; }
QRadioButton* TFrmPsCalculoAjuste::RdbDecremento() const { return ui_->RdbDecremento; }
QRadioButton* TFrmPsCalculoAjuste::RdbNuevoValor() const { return ui_->RdbNuevoValor; }
QPushButton* TFrmPsCalculoAjuste::BtnAceptar() const { return ui_->BtnAceptar; }

void TFrmPsCalculoAjuste::PorCambiado() {
    // A new value is an amount: with a percentage it is neither offered nor
    // left chosen, so only the codes the re-costing computes are stored.
    QRadioButton* nuevo = ui_->RdbNuevoValor;
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted for a moment. Going from price to percentage with a new value chosen leaves the third
    // group empty, and the user must pick again.
    if (!ui_->RdbPrecio->isChecked() && nuevo->isChecked()) {
        nuevo->setAutoExclusive(false);
        nuevo->setChecked(false);
        nuevo->setAutoExclusive(true);
    }
    nuevo->setEnabled(ui_->RdbPrecio->isChecked());
}

// Each group gives one character, or a blank when nothing is chosen in it. Unit cost, price and
// increment give '-', '4' and '2', which CodigoAjusteCosto joins into the stored number.
int TFrmPsCalculoAjuste::Codigo() const {
    const QChar sobre = ui_->RdbCostoUnitario->isChecked() ? u'-' : ui_->RdbCostoTotal->isChecked() ? u'+' : u' ';
    const QChar por = ui_->RdbPrecio->isChecked() ? u'4' : ui_->RdbPorcentaje->isChecked() ? u'5' : u' ';
    const QChar modalidad = ui_->RdbIncremento->isChecked()   ? u'2'
                            : ui_->RdbDecremento->isChecked() ? u'3'
                            : ui_->RdbNuevoValor->isChecked() ? u'1'
                                                              : u' ';
    return CodigoAjusteCosto(sobre, por, modalidad);
}

void TFrmPsCalculoAjuste::Aceptar() {
    const int codigo = Codigo();
    // Zero stands for an incomplete choice; the dialog stays open and the line is not touched.
    if (codigo == 0) {
        MensajeDlg(kMensajeOpcionesAjuste, {}, mtWarning, mbOK);
        return;
    }
    if (doc_) {
        TClientDataSet& c = doc_->CdsCaptura;
        // A line already in edit or insert is used as it is. The code is written but not posted,
        // so the line is still open when the amount is typed.
        if (c.State() != dsEdit && c.State() != dsInsert)
            c.Edit();
        c.FieldByName(QStringLiteral("AJUSTE_COSTO")).SetAsInteger(codigo);
    }
    accept();
}

int TFrmPsCalculoAjuste::Mostrar(TDocumentoAjuste& doc) {
    // Borrowed for the length of exec() and cleared afterwards, so the dialog holds no document
    // between uses. The buttons are not reset, so the last choices are offered for the next
    // product.
    doc_ = &doc;
    (ui_->RdbCostoTotal->isChecked() ? ui_->RdbCostoTotal : ui_->RdbCostoUnitario)->setFocus();
    // Centres the dialog on its parent: with the parent's middle at (800, 450) and a 300 by 200
    // dialog, whose own centre is (149, 99), the corner goes to (651, 351).
    if (QWidget* p = parentWidget())
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    const int r = exec();
    doc_ = nullptr;
    return r;
}

// The move is put off with a zero timer because the focus change is still under way here; the
// event itself goes on as usual.
bool TFrmPsCalculoAjuste::eventFilter(QObject* objeto, QEvent* evento) {
    // What the value applies to comes first.
    if (evento->type() == QEvent::FocusIn && !ui_->RdbCostoUnitario->isChecked() && !ui_->RdbCostoTotal->isChecked())
        QTimer::singleShot(0, this, [this] { ui_->RdbCostoUnitario->setFocus(); });
    return QDialog::eventFilter(objeto, evento);
}

// ---- TFrmPsCapturaDocumentosAjusteCosto ----------------------------------------------------------

TFrmPsCapturaDocumentosAjusteCosto::TFrmPsCapturaDocumentosAjusteCosto()
    : TFrmPsCapturaAjuste(TDocumentoAjuste::TTipoAjuste::Costo) {
    setWindowTitle(QStringLiteral("Ajuste al costo"));
    calculo_ = new TFrmPsCalculoAjuste(this);
    // What is typed into an adjustment is read as it goes, without a word;
    // leaving the cell checks it (SalidaCeldaValor).
    Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO")).OnSetText = [](TField& f, const QString& texto) {
        double valor = 0;
        // Text that is not a number leaves the field null, and that null is what SalidaCeldaValor
        // later recognises to show its message and put 1.
        if (LeerValorTecleado(texto, valor) == TValorTecleado::Numero)
            f.SetAsFloat(valor);
        else
            f.Clear();
    };
    // Comes last, and here rather than in the base constructor, where calls to Columnas and the
    // other pure virtual steps could not reach this class.
    Iniciar();
}

TFrmPsCapturaDocumentosAjusteCosto::~TFrmPsCapturaDocumentosAjusteCosto() {
    // The dataset belongs to the base class and outlives this part of the object, so the hook is
    // taken off while it can still be reached.
    Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO")).OnSetText = nullptr;
}

void TFrmPsCapturaDocumentosAjusteCosto::Columnas() {
    const TColumna nombre = ColumnaNombreCaptura();
    Modelo().SetColumnas(
        {nombre, ColumnaCaptura("CONTEO", QStringLiteral("AJUSTE"), 110, false),
         ColumnaCaptura("COSTO_UNITARIO", QStringLiteral("COSTO UNITARIO"), 120, true, CostosVisibles()),
         ColumnaCaptura("VALOR_TOTAL", QStringLiteral("COSTO TOTAL"), 120, true, CostosVisibles()),
         ColumnaCaptura("PRECIO_UNITARIO", QStringLiteral("PRECIO_UNITARIO"), 100, true, false),
         ColumnaCaptura("AJUSTE_COSTO", QStringLiteral("AJUSTE_COSTO"), 60, true, false),
         ColumnaCaptura("REFERENCIA", QStringLiteral("REFERENCIA"), 100, true, false),
         ColumnaCaptura("CODIGO_BARRAS", QStringLiteral("CODIGO_BARRAS"), 110, true, false)});
}

void TFrmPsCapturaDocumentosAjusteCosto::FormatosMostrados() {
    TClientDataSet& c = Documento().CdsCaptura;
    const QString cantidad = FormatoDecimales(Almacen().DecimalesCantidad);
    const QString valores = FormatoDecimales(Almacen().DecimalesValores);
    // An empty format leaves the field's own in place.
    if (!cantidad.isEmpty())
        c.FieldByName(QStringLiteral("CONTEO")).SetDisplayFormat(cantidad);
    if (!valores.isEmpty())
        for (const char* campo : {"COSTO_UNITARIO", "VALOR_TOTAL"})
            c.FieldByName(QLatin1String(campo)).SetDisplayFormat(valores);
}

// The calculation comes before the amount because CONTEO means nothing without its code.
// Cancelling restores the line as it was before the product was chosen.
void TFrmPsCapturaDocumentosAjusteCosto::ProductoElegido() {
    if (calculo_->Mostrar(Documento()) == QDialog::Accepted)
        EnfocarCampo(QStringLiteral("CONTEO"));
    else
        CancelarLinea();
}

void TFrmPsCapturaDocumentosAjusteCosto::SalidaCeldaValor(const QString& campo, bool&) {
    if (campo != QLatin1String("CONTEO"))
        return;
    // Whatever is typed, the adjustment ends above zero: 1 unless a positive value.
    TField& ajuste = Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO"));
    // The exit is not refused, so the cell is left with a usable value: 2.5 stays, while blank, 0
    // and -3 all become 1, each with its own message.
    if (ajuste.IsNull()) {
        MensajeDlg(kMensajeSoloNumeros, {}, mtError, mbOK);
        ajuste.SetAsFloat(1);
    } else if (ajuste.AsFloat() == 0) {
        MensajeDlg(kMensajeAjusteCero, {}, mtError, mbOK);
        ajuste.SetAsFloat(1);
    } else if (ajuste.AsFloat() < 0) {
        ajuste.SetAsFloat(1);
        MensajeDlg(kMensajeAjusteNegativo, {}, mtInformation, mbYes);
    }
}
