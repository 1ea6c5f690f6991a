/*
 * Shows a customer's instalments in an editable grid, takes the amounts received in five edits and
 * saves both through recaudo_. The grid works directly on recaudo_.CdsRecaudo: a written cell goes
 * from the delegate to ColumnaCambiada, which applies the row's rule, posts it and refreshes the
 * sums below. The five edits stay apart until BtnAceptarClick copies them to CdsMayor. Recaudo()
 * has to be loaded and the database pointers set before the first show, because FormShow prepares
 * the receipt layout there.
 */
#include "till/receivables/FrmPsEstRecaudoCartera.h"
#include "till/receivables/FrmPsEstCuadernoAbono.h"

#include "ui_FrmPsEstRecaudoCartera.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "printing/ImpresionDocumentos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

#include <array>

namespace {

// Columns whose change starts a rule; ColumnaCambiada ignores a name that is not listed. They are
// the same six that the constructor leaves writable.
const QStringList kEditables = {QStringLiteral("PAGO_CAPITAL"), QStringLiteral("PAGO_INTCTE"),
                                QStringLiteral("PAGO_MORA"),    QStringLiteral("TOTAL_PAGO"),
                                QStringLiteral("COND_INTCTE"),  QStringLiteral("COND_INTMORA")};

// The editable cells: a value that is not a number of 0 or more is refused
// with its message and becomes 0; while a cell is open, Up, Down and Tab ask
// for Enter first.
class TDelegadoRecaudo : public TDelegadoEdicionPago {
public:
    TDelegadoRecaudo(TFrmPsEstRecaudoCartera* forma, datos::TModeloDataSet* modelo)
        : TDelegadoEdicionPago(forma),
          forma_(forma),
          modelo_(modelo) {}

    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        auto* linea = qobject_cast<QLineEdit*>(editor);
        const QString campo = modelo_->CampoDeColumna(indice.column())->FieldName();
        QString texto = linea ? linea->text() : QString();
        // The second argument is true for the PAGO and TOTAL columns and false for the two COND
        // columns. Typing -5 in PAGO_MORA shows the message and writes 0.
        const QString mensaje = TRecaudoCartera::ValidarValor(texto, !campo.startsWith(QStringLiteral("COND")));
        if (!mensaje.isEmpty()) {
            MensajeDlg(mensaje, QString(), mtError, mbOK);
            texto = QStringLiteral("0");
        }
        // The value has to reach the data set before the rule runs, since CambioColumna reads the
        // row and gets no value from here.
        modelo->setData(indice, texto, Qt::EditRole);
        // The rules post the row: after the view has closed its editor.
        QTimer::singleShot(0, forma_, [forma = forma_, campo] { forma->ColumnaCambiada(campo); });
    }

private:
    TFrmPsEstRecaudoCartera* forma_;
    datos::TModeloDataSet* modelo_;
};

}  // namespace

TFrmPsEstRecaudoCartera::TFrmPsEstRecaudoCartera(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstRecaudoCartera>()) {
    ui_->setupUi(this);
    modelo_ = new datos::TModeloDataSet(this);
    modelo_->SetDataSet(&recaudo_.CdsRecaudo);
    struct {
        const char* campo;
        const char* titulo;
        int ancho;
        bool soloLectura;
    } columnas[] = {
        {"CAD_TIPO_FACTURA", "TIPO", 170, true},
        {"CAD_NUMERO_FACTURA", "FACTURA", 90, true},
        {"CAD_CUOTA", "CUOTA", 55, true},
        {"CAD_FECHA_VENCIMIENTO", "VENCIMIENTO", 95, true},
        {"VR_CAPITAL", "VR. CUOTA", 80, true},
        {"VR_INTCTE", "VR. INTERES", 80, true},
        {"VR_MORA", "VR. MORA", 70, true},
        {"VR_PAGO_TOTAL", "VR. TOTAL", 80, true},
        {"PAGO_CAPITAL", "PAGO CUOTA", 90, false},
        {"PAGO_INTCTE", "PAGO INTERES", 100, false},
        {"PAGO_MORA", "PAGO MORA", 75, false},
        {"TOTAL_PAGO", "PAGO TOTAL ", 80, false},
        {"COND_INTCTE", "COND. INTERES", 105, false},
        {"COND_INTMORA", "COND. MORA", 95, false},
    };
    std::vector<datos::TColumna> lista;
    for (const auto& c : columnas)
        lista.push_back(
            datos::ColumnaDe(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.ancho, c.soloLectura));
    modelo_->SetColumnas(lista);
    // The rules post the row themselves once a cell is written.
    modelo_->SetPostarAlEditar(false);
    // Columns 0 to 3 identify the instalment; from VR_CAPITAL at index 4 onwards all are money. A
    // column inserted before it moves this limit.
    for (int i = 4; i < int(lista.size()); ++i)
        recaudo_.CdsRecaudo.FieldByName(lista[size_t(i)].FieldName).SetDisplayFormat(kMascaraImporte);
    // Changes the displayed text alone. The field keeps its integer, which Grabar later writes to
    // the payment.
    recaudo_.CdsRecaudo.FieldByName(QStringLiteral("CAD_TIPO_FACTURA")).OnGetText =
        [](datos::TField& f, QString& texto, bool) { texto = NombreTipoFactura(f.AsInteger()); };
    ui_->GrdRecaudo->setModel(modelo_);
    ui_->GrdRecaudo->setItemDelegate(new TDelegadoRecaudo(this, modelo_));
    for (int i = 0; i < int(lista.size()); ++i)
        ui_->GrdRecaudo->setColumnWidth(i, lista[size_t(i)].Ancho);
    ui_->GrdRecaudo->verticalHeader()->hide();
    ui_->GrdRecaudo->installEventFilter(this);
    PrepararEdicionesPago(EdicionesPago(*ui_), this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstRecaudoCartera::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstRecaudoCartera::~TFrmPsEstRecaudoCartera() = default;

QTableView* TFrmPsEstRecaudoCartera::Grid() const { return ui_->GrdRecaudo; }

// Means of payment count from 1 and the list from 0, so modalidad 1 is the edit at index 0.
// Callers pass 1 to 5.
datos::TEdicionNumerica* TFrmPsEstRecaudoCartera::Valor(int modalidad) const {
    return EdicionesPago(*ui_).at(size_t(modalidad - 1));
}

void TFrmPsEstRecaudoCartera::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (abierto_)
        return;
    abierto_ = true;
    FormShow();
}

void TFrmPsEstRecaudoCartera::FormShow() {
    ui_->LblCliente->setText(recaudo_.NombreCliente);
    ui_->LblSaldo->setText(QStringLiteral("$") + FormatearImporte(recaudo_.Saldo));
    for (int m = 1; m <= 5; ++m)
        Valor(m)->SetValor(Moneda());
    // BtnAceptarClick edits the current row of CdsMayor, so one must exist. CargarCuotas normally
    // leaves it there; this covers a dialog shown without that load.
    if (!recaudo_.CdsMayor.Active() || recaudo_.CdsMayor.IsEmpty()) {
        recaudo_.CdsMayor.Close();
        recaudo_.CdsMayor.Open();
        recaudo_.CdsMayor.Append();
        recaudo_.CdsMayor.FieldByName(QStringLiteral("Indice")).SetAsInteger(1);
        recaudo_.CdsMayor.Post();
    }
    imprimible_ = false;
    try {
        if (Transaccion && recaudo_.Formato != 0) {
            // A transaction that the opener already has running is used and left open; one started
            // here is also committed here.
            const bool iniciada = !Transaccion->InTransaction();
            if (iniciada)
                Transaccion->StartTransaction();
            imprimible_ = recaudo_.PrepararImpresion(*Transaccion);
            if (iniciada)
                Transaccion->Commit();
        }
    } catch (const plataforma::Error& e) {
        // Failing to read the layout does not stop the collection: imprimible_ stays false and
        // Imprimir then returns without printing.
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
    if (recaudo_.Formato == 0)
        MensajeDlg(kMensajeRecaudoSinFormato, QString(), mtInformation, mbOK);
    recaudo_.CdsRecaudo.First();
    ui_->GrdRecaudo->setFocus(Qt::OtherFocusReason);
    ui_->GrdRecaudo->setCurrentIndex(modelo_->index(0, modelo_->ColumnaDeCampo(QStringLiteral("PAGO_CAPITAL"))));
    ActualizarPie();
}

void TFrmPsEstRecaudoCartera::ColumnaCambiada(const QString& campo) {
    // enRegla_ stops a second entry while a rule is writing cells of the same row.
    if (enRegla_ || !kEditables.contains(campo))
        return;
    enRegla_ = true;
    if (recaudo_.CdsRecaudo.State() == datos::dsBrowse)
        recaudo_.CdsRecaudo.Edit();
    recaudo_.CambioColumna(campo);
    // Posted before the sums, because ActualizarPie walks the whole data set and must find this
    // row finished.
    recaudo_.CdsRecaudo.Post();
    enRegla_ = false;
    ActualizarPie();
}

QString TFrmPsEstRecaudoCartera::TextoRecaudar() const { return ui_->LblRecaudar->text(); }

void TFrmPsEstRecaudoCartera::ActualizarPie() {
    Moneda pagado, interes, mora;
    auto& ds = recaudo_.CdsRecaudo;
    if (ds.Active()) {
        // The walk moves the cursor that the grid shares, so the user's row is kept and restored
        // afterwards.
        const datos::TBookmark marca = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            pagado += ds.FieldByName(QStringLiteral("TOTAL_PAGO")).AsCurrency();
            interes += ds.FieldByName(QStringLiteral("COND_INTCTE")).AsCurrency();
            mora += ds.FieldByName(QStringLiteral("COND_INTMORA")).AsCurrency();
        }
        if (ds.BookmarkValid(marca))
            ds.GotoBookmark(marca);
    }
    ui_->LblValorPagado->setText(QStringLiteral("Valor Pagado: ") + FormatearImporte(pagado));
    ui_->LblCondInteres->setText(QStringLiteral("COND. INTERES: ") + FormatearImporte(interes));
    ui_->LblCondMora->setText(QStringLiteral("COND. MORA: ") + FormatearImporte(mora));
    // The three sums above are gross; this one is net. With 100,000 paid, 5,000 of interest waived
    // and 2,000 of arrears waived it shows $93,000, the amount the five edits have to add up to.
    ui_->LblRecaudar->setText(recaudo_.TextoValorARecaudar());
}

void TFrmPsEstRecaudoCartera::BtnAceptarClick() {
    // The edits are copied first because Grabar compares and stores the amounts in CdsMayor, not
    // those on the screen.
    recaudo_.CdsMayor.Edit();
    for (int m = 1; m <= 5; ++m)
        recaudo_.CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(m)).SetAsCurrency(ValorEdicion(Valor(m)));
    recaudo_.CdsMayor.Post();
    if (!Cartera || !Pagos)
        return;
    TRecaudoCartera::TResultado r;
    try {
        r = recaudo_.GrabarTodo(*Cartera, *Pagos);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    // A refusal, such as amounts that do not match, leaves the dialog open with its data so that
    // the user can correct it and accept again.
    if (!r.Grabado) {
        MensajeDlg(r.Mensaje, QString(), mtError, mbOK);
        return;
    }
    if (MensajeDlg(kPreguntaImprimirRecibo, QString(), mtConfirmation, mbYes | mbNo) == mrYes)
        Imprimir(r.Recibo);
    accept();
}

void TFrmPsEstRecaudoCartera::Imprimir(const QString& recibo) {
    if (!imprimible_)
        return;
    // Has to follow the save: it needs the receipt number and reads the payments still held in
    // memory.
    recaudo_.LlenarImpresion(recibo);
    try {
        // A part of the layout without variables has an inactive data set and is passed as null.
        impresion::ImprimirConFormato(recaudo_.Formato,
                                      recaudo_.CdsImpDetalle.Active() ? &recaudo_.CdsImpDetalle : nullptr,
                                      recaudo_.CdsImpMaestro.Active() ? &recaudo_.CdsImpMaestro : nullptr,
                                      QDateTime(QDate::currentDate(), QTime(0, 0)), nullptr, true);
    } catch (const plataforma::Error& e) {
        // The collection is already saved at this point, so a printing error is shown and the
        // dialog still closes as accepted.
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
    recaudo_.CdsImpMaestro.Close();
    recaudo_.CdsImpDetalle.Close();
}

bool TFrmPsEstRecaudoCartera::eventFilter(QObject* objeto, QEvent* evento) {
    // Leaving the grid refreshes the sums, so they are current when the user turns to the payment
    // edits.
    if (objeto == ui_->GrdRecaudo && evento->type() == QEvent::FocusOut)
        ActualizarPie();
    if (evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && objeto == ui_->GrdRecaudo) {
            // Enter moves to the next cell.
            const QModelIndex actual = ui_->GrdRecaudo->currentIndex();
            int col = actual.column() + 1, fila = actual.row();
            // Past the last column the move continues at PAGO_CAPITAL of the next row, skipping
            // the read-only columns. From COND_INTMORA, column 13 of 14, it goes to column 8 one
            // row down; on the last row the cell stays.
            if (col >= modelo_->columnCount()) {
                col = modelo_->ColumnaDeCampo(QStringLiteral("PAGO_CAPITAL"));
                ++fila;
            }
            if (fila < modelo_->rowCount())
                ui_->GrdRecaudo->setCurrentIndex(modelo_->index(fila, col));
            return true;
        }
        if (enter) {
            for (int m = 1; m <= 5; ++m)
                if (objeto == Valor(m)) {
                    // Enter moves the focus on instead of reaching QDialog, which would press the
                    // default button and could save too early.
                    focusNextChild();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
