/*
 * Shows CdsDocumentosSc in a grid and gives a customer to one of its documents. A double click
 * reveals PnlIdCliente; Enter there goes through IdentificacionDigitada to
 * TUtilitariosFE::AsignarCliente, and the dialog closes when that returns true. Only the
 * identification is passed on, so the record current in the data set decides which document is
 * meant.
 */
#include "till/einvoice/FrmPsEstDocumentosSinCliente.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "till/einvoice/UtilitariosFE.h"
#include "ui_FrmPsEstDocumentosSinCliente.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

TFrmPsEstDocumentosSinCliente::TFrmPsEstDocumentosSinCliente(TUtilitariosFE& utilitarios, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEstDocumentosSinCliente>()),
      utilitarios_(utilitarios) {
    ui_->setupUi(this);
    datos::TDBLista* g = ui_->GrdDocumentos;
    g->SetDataSet(&utilitarios_.CdsDocumentosSc);
    g->SetColumnas(
        {{QStringLiteral("NUMERO_FACTURA"), QStringLiteral("NUMERO FACTURA"), int(Qt::AlignCenter), 0, 160, true},
         {QStringLiteral("TIPO_FACTURA"), QStringLiteral("TIPO FACTURA"), int(Qt::AlignCenter), 0, 110, true},
         {QStringLiteral("TOTAL_NETO"), QStringLiteral("VALOR TOTAL"), int(Qt::AlignCenter), 0, 140, true}});
    g->SetTextoVacio(QStringLiteral("No hay información disponible"));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionsMovable(false);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmPsEstDocumentosSinCliente::ElegirDocumento);
    // Zero to 20 digits: an empty box also satisfies the validator, which is why
    // IdentificacionDigitada tests for it.
    ui_->EdtIdCliente->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), ui_->EdtIdCliente));
    ui_->EdtIdCliente->installEventFilter(this);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstDocumentosSinCliente::~TFrmPsEstDocumentosSinCliente() = default;

void TFrmPsEstDocumentosSinCliente::ElegirDocumento() {
    // Stops before the panel appears, since without records there would be no document to receive
    // the identification.
    if (utilitarios_.CdsDocumentosSc.RecordCount() == 0) {
        MensajeDlg(QStringLiteral("No existendocumentos electónicos sin cliente."), kTituloUtilitariosFE, mtInformation,
                   mbOK);
        return;
    }
    ui_->PnlIdCliente->show();
    ui_->EdtIdCliente->setFocus();
}

void TFrmPsEstDocumentosSinCliente::IdentificacionDigitada() {
    if (ui_->EdtIdCliente->text().isEmpty()) {
        MensajeDlg(QStringLiteral("Debe digitar la identidad del cliente."), kTituloUtilitariosFE, mtInformation, mbOK);
        return;
    }
    AsignarCliente(ui_->EdtIdCliente->text().trimmed());
}

void TFrmPsEstDocumentosSinCliente::AsignarCliente(const QString& identificacion) {
    // On false the dialog stays open with the focus back in the box, so another identification can
    // be tried on the same document.
    if (utilitarios_.AsignarCliente(identificacion))
        accept();
    else
        ui_->EdtIdCliente->setFocus();
}

bool TFrmPsEstDocumentosSinCliente::eventFilter(QObject* objeto, QEvent* evento) {
    // Both keys are taken before QDialog sees them. Escape would otherwise reject the whole
    // dialog; here it hides the panel and returns to the grid.
    if (objeto == ui_->EdtIdCliente && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            IdentificacionDigitada();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            ui_->PnlIdCliente->hide();
            ui_->GrdDocumentos->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
