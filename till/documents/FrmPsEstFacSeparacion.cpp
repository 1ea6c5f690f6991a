/*
 * Lets the cashier tick the lines held in factura_ and loads the ticked ones into the sale. The
 * owner fills factura_ and sets Estacion, Captura and Recalcular before showing the dialog;
 * showEvent then binds the lines to the grid. A click or Space flips MARCA through MarcarFila, and
 * BtnAceptarClick passes everything to factura_.Aceptar inside a transaction.
 */
#include "till/documents/FrmPsEstFacSeparacion.h"

#include "common/Formatos.h"
#include "ui_FrmPsEstFacSeparacion.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"

#include <QHeaderView>
#include <QKeyEvent>

TFrmPsEstFacSeparacion::TFrmPsEstFacSeparacion(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstFacSeparacion>()) {
    ui_->setupUi(this);
    modelo_ = new datos::TModeloDataSet(this);
    ui_->VstLineas->setModel(modelo_);
    ui_->VstLineas->verticalHeader()->hide();
    ui_->VstLineas->installEventFilter(this);
    connect(ui_->VstLineas, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == modelo_->ColumnaDeCampo(QStringLiteral("MARCA")))
            MarcarFila(i.row());
    });
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstFacSeparacion::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstFacSeparacion::~TFrmPsEstFacSeparacion() = default;

QTableView* TFrmPsEstFacSeparacion::VstLineas() const { return ui_->VstLineas; }

void TFrmPsEstFacSeparacion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Binding happens on the first showing only; a later one keeps the label, columns and current
    // row as they are.
    if (abierto_)
        return;
    abierto_ = true;
    ui_->LblCliente->setText(factura_.Cliente + QStringLiteral(" - ") + factura_.NombreCliente);
    auto& ds = factura_.CdsLineas;
    modelo_->SetDataSet(&ds);
    // Display formats and texts hang on the fields, so they are set only when the data set is
    // open; the columns are defined regardless.
    if (ds.Active()) {
        for (const char* n : {"SED_VALOR_TOTAL_CAPTURA", "VR_ANTICIPOS"})
            ds.FieldByName(QString::fromLatin1(n)).SetDisplayFormat(kMascaraImporte);
        ds.FieldByName(QStringLiteral("MARCA")).OnGetText = [](datos::TField& f, QString& texto, bool) {
            texto = f.AsString() == QLatin1String("S") ? QStringLiteral("[X]") : QStringLiteral("[  ]");
        };
    }
    modelo_->SetColumnas({
        datos::ColumnaDe(QStringLiteral("SED_NUMERO_SEPARACION"), QStringLiteral("SEPARACIÓN"), 110, true),
        datos::ColumnaDe(QStringLiteral("SED_TEXTO"), QStringLiteral("NOMBRE DEL ARTÍCULO"), 300, true),
        datos::ColumnaDe(QStringLiteral("SED_CANTIDAD"), QStringLiteral("CANTIDAD"), 80, true),
        datos::ColumnaDe(QStringLiteral("SED_VALOR_TOTAL_CAPTURA"), QStringLiteral("VALOR TOTAL"), 120, true),
        datos::ColumnaDe(QStringLiteral("VR_ANTICIPOS"), QStringLiteral("VALOR ANTICIPOS"), 120, true),
        datos::ColumnaDe(QStringLiteral("MARCA"), QStringLiteral("FACTURAR"), 80, true),
    });
    for (int i = 0; i < modelo_->columnCount(); ++i)
        ui_->VstLineas->setColumnWidth(i, modelo_->Columna(i).Ancho);
    ui_->VstLineas->setFocus(Qt::OtherFocusReason);
    ui_->VstLineas->setCurrentIndex(modelo_->index(0, 0));
}

void TFrmPsEstFacSeparacion::MarcarFila(int fila) {
    auto& ds = factura_.CdsLineas;
    if (!ds.Active() || fila < 0 || fila >= ds.RecordCount())
        return;
    // View rows count from 0 and records from 1: row 0 is record 1. With three records rows 0 to 2
    // pass the check above, and row 3, or the -1 of an invalid index, is ignored.
    ds.SetRecNo(fila + 1);
    ds.Edit();
    datos::TField& marca = ds.FieldByName(QStringLiteral("MARCA"));
    marca.SetAsString(marca.AsString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    ds.Post();
}

void TFrmPsEstFacSeparacion::BtnAceptarClick() {
    if (!Estacion || !Captura)
        return;
    TFacturaSeparacion::TResultado r;
    // r is declared outside the block so that it outlives the transaction, which ends with the
    // try, before any message box waits for the cashier.
    try {
        fb::Transaction tr(*Estacion);
        r = factura_.Aceptar(*Captura, tr, Recalcular);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    // The message and the outcome are independent: a text may accompany a successful load, and
    // only Cargado closes the dialog.
    if (!r.Mensaje.isEmpty())
        MensajeDlg(r.Mensaje, QString(), mtInformation, mbOK);
    if (r.Cargado)
        accept();
}

bool TFrmPsEstFacSeparacion::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->VstLineas && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space) {
        // Space is consumed here so that the table does not also apply its own selection handling
        // to it.
        MarcarFila(ui_->VstLineas->currentIndex().row());
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
