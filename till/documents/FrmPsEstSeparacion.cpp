/*
 * Takes an advance on the lines of one layaway: the user types an amount per line and splits the
 * total over five means of payment. The data and the rules live in abono_, which the opener fills
 * before showing the dialog; this code moves typed values into it and shows the running total. A
 * typed amount goes from the grid's editor through the validation, is limited to the line's
 * balance and only then posted. Accepting copies the means into abono_, saves to both databases
 * and offers the receipt, and a refused or failed save leaves the screen open with its amounts.
 */
#include "till/documents/FrmPsEstSeparacion.h"
#include "common/Formatos.h"
#include "till/receivables/FrmPsEstCuadernoAbono.h"

#include "ui_FrmPsEstSeparacion.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "printing/ImpresionDocumentos.h"
#include "till/receivables/RecaudoCartera.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// VALOR PAGADO's editor: the typed text goes through the screen's rule;
// while it is open, Up, Down and Tab ask for Enter first.
class TDelegadoAbono : public TDelegadoEdicionPago {
public:
    explicit TDelegadoAbono(TFrmPsEstSeparacion* forma) : TDelegadoEdicionPago(forma), forma_(forma) {}

    // Does not write to the model. The text is copied, because the editor may be gone later, and
    // handled on the next turn of the event loop, once the editor has closed. With forma_ as the
    // timer's context, the call is dropped if the screen is destroyed first.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        auto* linea = qobject_cast<QLineEdit*>(editor);
        const QString texto = linea ? linea->text() : QString();
        QTimer::singleShot(0, forma_, [forma = forma_, texto] { forma->VstSeparaVR_PAGADOPropertiesValidate(texto); });
    }

private:
    TFrmPsEstSeparacion* forma_;
};

}  // namespace

TFrmPsEstSeparacion::TFrmPsEstSeparacion(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstSeparacion>()) {
    ui_->setupUi(this);
    modelo_ = new datos::TModeloDataSet(this);
    modelo_->SetDataSet(&abono_.CdsSepara);
    modelo_->SetColumnas({
        datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE DEL ARTÍCULO"), 300, true),
        datos::ColumnaDe(QStringLiteral("VR_TOTAL"), QStringLiteral("VALOR TOTAL"), 120, true),
        datos::ColumnaDe(QStringLiteral("VR_ANTICIPOS"), QStringLiteral("VALOR ANTICIPOS"), 120, true),
        datos::ColumnaDe(QStringLiteral("VR_SALDO"), QStringLiteral("VALOR SALDO"), 120, true),
        datos::ColumnaDe(QStringLiteral("VR_PAGADO"), QStringLiteral("VALOR PAGADO"), 120, false),
    });
    // The screen posts the line itself, after AjustarPagado has limited the amount.
    modelo_->SetPostarAlEditar(false);
    for (const char* n : {"VR_TOTAL", "VR_ANTICIPOS", "VR_SALDO", "VR_PAGADO"})
        abono_.CdsSepara.FieldByName(QString::fromLatin1(n)).SetDisplayFormat(kMascaraImporte);
    ui_->VstSepara->setModel(modelo_);
    ui_->VstSepara->setItemDelegate(new TDelegadoAbono(this));
    for (int i = 0; i < modelo_->columnCount(); ++i)
        ui_->VstSepara->setColumnWidth(i, modelo_->Columna(i).Ancho);
    ui_->VstSepara->verticalHeader()->hide();
    ui_->VstSepara->installEventFilter(this);
    PrepararEdicionesPago(EdicionesPago(*ui_), this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstSeparacion::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstSeparacion::~TFrmPsEstSeparacion() = default;

QTableView* TFrmPsEstSeparacion::VstSepara() const { return ui_->VstSepara; }

// modalidad runs from 1 to 5 and the list counts from 0, so modalidad 1 reads element 0.
datos::TEdicionNumerica* TFrmPsEstSeparacion::Valor(int modalidad) const {
    return EdicionesPago(*ui_).at(size_t(modalidad - 1));
}

QString TFrmPsEstSeparacion::TextoAbono() const { return ui_->LblAbono->text(); }

void TFrmPsEstSeparacion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (abierto_)
        return;
    abierto_ = true;
    FormShow();
}

void TFrmPsEstSeparacion::FormShow() {
    ui_->LblCliente->setText(abono_.Cliente + QStringLiteral(" - ") + abono_.NombreCliente);
    ui_->LblSeparacion->setText(QStringLiteral("Separación: ") + abono_.Separacion);
    for (int m = 1; m <= 5; ++m)
        Valor(m)->SetValor(Moneda());
    // CargarLineas normally leaves this row in place. BtnAceptarClick edits it, so it must exist
    // even if no lines were loaded.
    if (abono_.CdsMayor.IsEmpty())
        NuevaFilaMayorPago(abono_.CdsMayor);
    // Stays false without a format, without a store database or when the preparation fails. The
    // advance can still be saved then; only the receipt is not printed.
    imprimible_ = false;
    if (abono_.Datos.Formato == 0) {
        MensajeDlg(kMensajeSeparacionSinFormato, QString(), mtInformation, mbOK);
    } else if (Tienda) {
        try {
            fb::Transaction tr(*Tienda);
            tr.StartTransaction();
            imprimible_ = abono_.PrepararImpresion(tr);
            tr.Commit();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        }
    }
    abono_.CdsSepara.First();
    ui_->VstSepara->setFocus(Qt::OtherFocusReason);
    ui_->VstSepara->setCurrentIndex(modelo_->index(0, modelo_->ColumnaDeCampo(QStringLiteral("VR_PAGADO"))));
    CdsSeparaAfterPost();
}

// Handles one typed amount from start to end: moves to the line, sets the value, limits it, posts
// it and refreshes the total. Returns quietly when there are no lines.
void TFrmPsEstSeparacion::VstSeparaVR_PAGADOPropertiesValidate(const QString& texto) {
    auto& ds = abono_.CdsSepara;
    if (!ds.Active() || ds.IsEmpty())
        return;
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The set must stand on the
    // edited line before Edit.
    const QModelIndex actual = ui_->VstSepara->currentIndex();
    if (actual.isValid())
        ds.SetRecNo(actual.row() + 1);
    if (ds.State() == datos::dsBrowse)
        ds.Edit();
    // Empty text is reported and then stored as zero, so the line is still posted and does not
    // stay in edit.
    if (texto.trimmed().isEmpty()) {
        MensajeDlg(kMensajeRecaudoNoNumerico, QString(), mtError, mbOK);
        ds.FieldByName(QStringLiteral("VR_PAGADO")).SetAsCurrency(Moneda());
    } else {
        ds.FieldByName(QStringLiteral("VR_PAGADO")).SetAsCurrency(Moneda::DesdeDouble(CadenaANumero(texto)));
    }
    // Must come before Post: with a balance of 50,000, a typed 80,000 is posted as 50,000.
    abono_.AjustarPagado();
    ds.Post();
    CdsSeparaAfterPost();
}

void TFrmPsEstSeparacion::CdsSeparaAfterPost() { ui_->LblAbono->setText(abono_.TextoAbono()); }

// The means go into CdsMayor first, because Grabar compares their sum with the lines. Lines paying
// 30,000 need, for example, 20,000 in one means and 10,000 in another.
void TFrmPsEstSeparacion::BtnAceptarClick() {
    abono_.CdsMayor.Edit();
    for (int m = 1; m <= 5; ++m)
        abono_.CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(m)).SetAsCurrency(ValorEdicion(Valor(m)));
    abono_.CdsMayor.Post();
    if (!Tienda || !Estacion)
        return;
    // The amounts before the save, for the receipt.
    const Moneda pagado = abono_.TotalPagado(), anticipos = abono_.TotalAnticipos();
    TAbonoSeparacion::TResultado r;
    try {
        r = abono_.GrabarTodo(*Tienda, *Estacion);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    if (!r.Grabado) {
        MensajeDlg(r.Mensaje, QString(), mtError, mbOK);
        return;
    }
    // From here on the advance is saved, so the dialog accepts whether or not the receipt is
    // wanted, and also when printing it fails.
    if (MensajeDlg(kPreguntaImprimirRecibo, QString(), mtConfirmation, mbYes | mbNo) == mrYes)
        Imprimir(r.Recibo, pagado, anticipos);
    accept();
}

void TFrmPsEstSeparacion::Imprimir(const QString& recibo, Moneda pagado, Moneda anticipos) {
    if (!imprimible_)
        return;
    abono_.LlenarImpresion(recibo, pagado, anticipos);
    try {
        impresion::ImprimirConFormato(abono_.Datos.Formato, &abono_.CdsImpresion, &abono_.CdsImpresion,
                                      QDateTime(abono_.Fecha, QTime(0, 0)), nullptr, true);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
}

// Enter in a payment box moves to the next control; otherwise the dialog could take it as a press
// of its default button and save too early.
bool TFrmPsEstSeparacion::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter) {
            for (int m = 1; m <= 5; ++m)
                if (objeto == Valor(m)) {
                    focusNextChild();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
