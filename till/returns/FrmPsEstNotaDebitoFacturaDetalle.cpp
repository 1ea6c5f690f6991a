/*
 * Shows an invoice's lines in a grid and lets the cashier tick or untick them before closing with
 * OK or Cancel. The constructor binds the caller's dataset to a grid model, sets how amounts and
 * ticks are displayed, and routes mouse clicks to MarcarFila; eventFilter routes the space bar
 * there too. Ticks are posted straight into that dataset, which the caller owns and must keep
 * alive while the dialog exists. Cancelling therefore does not undo them: the caller has to look
 * at the dialog's result.
 */
#include "till/returns/FrmPsEstNotaDebitoFacturaDetalle.h"
#include "common/Formatos.h"
#include "till/einvoice/FrmPsEstCufeFactura.h"

#include "ui_FrmPsEstNotaDebitoFacturaDetalle.h"

#include "common/ModeloDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>

TFrmPsEstNotaDebitoFacturaDetalle::TFrmPsEstNotaDebitoFacturaDetalle(datos::TClientDataSet& lineas,
                                                                     QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstNotaDebitoFacturaDetalle>()),
      lineas_(lineas) {
    ui_->setupUi(this);
    EnlazarEtiquetasDialogo(*this, ui_->cxLblOk, ui_->cxLblCancel, [this] { accept(); });
    modelo_ = new datos::TModeloDataSet(this);
    modelo_->SetDataSet(&lineas_);
    // Fields can only be looked up on an open set; with a closed one the grid still gets its
    // columns.
    if (lineas_.Active()) {
        for (const char* n : {"VALOR_UNITARIO", "VALOR_TOTAL"})
            if (datos::TField* f = lineas_.FindField(QString::fromLatin1(n)))
                f->SetDisplayFormat(kMascaraImporte);
        // The handler stays on the caller's field after the dialog is gone, so it captures nothing
        // from this object.
        lineas_.FieldByName(QStringLiteral("MARCA")).OnGetText = [](datos::TField& f, QString& texto, bool) {
            texto = f.AsString() == QLatin1String("S") ? QStringLiteral("[X]") : QStringLiteral("[  ]");
        };
    }
    modelo_->SetColumnas({
        datos::ColumnaDe(QStringLiteral("TEXTO"), QStringLiteral("PRODUCTO Y/O SERVICIO"), 300, true),
        datos::ColumnaDe(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR UNITARIO"), 120, true),
        datos::ColumnaDe(QStringLiteral("CANTIDAD"), QStringLiteral("CANTIDAD"), 80, true),
        datos::ColumnaDe(QStringLiteral("VALOR_TOTAL"), QStringLiteral("VALOR TOTAL"), 120, true),
        datos::ColumnaDe(QStringLiteral("MARCA"), QStringLiteral("SELECCIONADO"), 100, true),
    });
    ui_->cxGrdDetalle->setModel(modelo_);
    for (int i = 0; i < modelo_->columnCount(); ++i)
        ui_->cxGrdDetalle->setColumnWidth(i, modelo_->Columna(i).Ancho);
    ui_->cxGrdDetalle->verticalHeader()->hide();
    ui_->cxGrdDetalle->installEventFilter(this);
    connect(ui_->cxGrdDetalle, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A click in another column only moves the selection.
        if (i.column() == modelo_->ColumnaDeCampo(QStringLiteral("MARCA")))
            MarcarFila(i.row());
    });
}

TFrmPsEstNotaDebitoFacturaDetalle::~TFrmPsEstNotaDebitoFacturaDetalle() = default;

QTableView* TFrmPsEstNotaDebitoFacturaDetalle::Grilla() const { return ui_->cxGrdDetalle; }

void TFrmPsEstNotaDebitoFacturaDetalle::MarcarFila(int fila) {
    // With no current cell the space bar passes row -1, which ends here.
    if (!lineas_.Active() || fila < 0 || fila >= lineas_.RecordCount())
        return;
    // Grid rows count from 0 and records from 1: row 0 is record 1.
    lineas_.SetRecNo(fila + 1);
    lineas_.Edit();
    datos::TField& marca = lineas_.FieldByName(QStringLiteral("MARCA"));
    marca.SetAsString(marca.AsString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    lineas_.Post();
}

bool TFrmPsEstNotaDebitoFacturaDetalle::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->cxGrdDetalle && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space) {
        MarcarFila(ui_->cxGrdDetalle->currentIndex().row());
        // The key is consumed, so the grid does not also act on it.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
