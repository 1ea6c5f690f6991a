/*
 * Shows a data set of responsibility codes as a table with one tick box per row. A click on a box
 * reaches MarcarFila through itemChanged, which changes the data set and has Mostrar redraw the
 * table from it, so the data set holds the choice and the table only mirrors it. Two labels serve
 * as buttons through the event filter.
 */
#include "common/FrmPsCodeResponsibility.h"

#include "common/EstilosEtiqueta.h"
#include "common/ResponsabilidadFiscal.h"
#include "ui_FrmPsCodeResponsibility.h"

#include <QHeaderView>
#include <QMouseEvent>

TFrmPsCodeResponsibility::TFrmPsCodeResponsibility(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsCodeResponsibility>()) {
    ui_->setupUi(this);
    datos::EstiloEtiquetaAceptar(this, ui_->LblAceptar);
    datos::EstiloEtiquetaCancelar(this, ui_->LblCancelar);
    ui_->LblAceptar->installEventFilter(this);
    ui_->LblCancelar->installEventFilter(this);
    LlenarResponsabilidades(CdsCodeResponsibility);
    QTableWidget* t = ui_->GrdResponsabilidad;
    // Mostrar never resizes the table, so the row count is set here, after the data set is filled
    // and before the first drawing.
    t->setRowCount(CdsCodeResponsibility.RecordCount());
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->horizontalHeader()->setSectionsMovable(false);
    Mostrar();
    connect(t, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!mostrando_ && item->column() == 0)
            MarcarFila(item->row(), item->checkState() == Qt::Checked);
    });
}

TFrmPsCodeResponsibility::~TFrmPsCodeResponsibility() = default;

void TFrmPsCodeResponsibility::Mostrar() {
    // Placing items raises itemChanged; while this is true the constructor's handler ignores it,
    // or drawing would call MarcarFila, which draws again.
    mostrando_ = true;
    QTableWidget* t = ui_->GrdResponsabilidad;
    datos::TClientDataSet& cds = CdsCodeResponsibility;
    const datos::TBookmark actual = cds.GetBookmark();
    int fila = 0;
    for (cds.First(); !cds.Eof(); cds.Next(), ++fila) {
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        marca->setCheckState(cds.FieldByName(QStringLiteral("MARCA")).AsString() == u"S" ? Qt::Checked : Qt::Unchecked);
        t->setItem(fila, 0, marca);
        for (int c = 1; c < 3; ++c) {
            auto* texto = new QTableWidgetItem(cds.Fields(c).AsString());
            texto->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            t->setItem(fila, c, texto);
        }
    }
    cds.GotoBookmark(actual);
    // RecNo counts from 1 and table rows from 0: record 3 is row 2.
    t->setCurrentCell(cds.RecNo() - 1, 0);
    mostrando_ = false;
}

void TFrmPsCodeResponsibility::MarcarFila(int fila, bool marcada) {
    datos::TClientDataSet& cds = CdsCodeResponsibility;
    // Mostrar fills rows in record order, so fila steps from the first record reach the row's
    // record.
    cds.First();
    cds.MoveBy(fila);
    MarcarResponsabilidad(cds, marcada);
    Mostrar();
}

void TFrmPsCodeResponsibility::BtnAceptarClick() {
    // The codes are gathered only on accepting; a cancelled dialog leaves codigos_ empty.
    codigos_ = CodigosResponsabilidad(CdsCodeResponsibility);
    accept();
}

bool TFrmPsCodeResponsibility::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->LblAceptar) {
            BtnAceptarClick();
            return true;
        }
        if (objeto == ui_->LblCancelar) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
