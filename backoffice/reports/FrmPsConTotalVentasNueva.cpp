/*
 * Shows one store's sales figures as a pivot with one column per shift, till or cashier. A click
 * on a tree node stores its criterion in criterio_ and starts the query; EjecutarConsultas then
 * reads the groups and turns each into a pivot column. The constructor shows the pivot without
 * columns, so the row titles are there before the first query.
 */
#include "backoffice/reports/FrmPsConTotalVentasNueva.h"

#include "common/QVChComboBox.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLayout>
#include <QTreeWidget>

#include "ui_FrmPsConTotalVentasNueva.h"

TFrmPsConTotalVentasNueva* FrmPsConTotalVentasNueva = nullptr;

TFrmPsConTotalVentasNueva::TFrmPsConTotalVentasNueva()
    : TFrmConsultaPivote(QStringLiteral("Estadísticas de ventas por caja"),
                         QStringLiteral("Ver como (Excel, txt, html, xml)")),
      ui_(std::make_unique<Ui::TFrmPsConTotalVentasNueva>()) {
    FrmPsConTotalVentasNueva = this;
    setObjectName(QStringLiteral("TFrmPsConTotalVentasNueva"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    if (auto* criterios = qobject_cast<QGroupBox*>(PnlFechas()))
        criterios->setTitle(QStringLiteral("Criterios de consulta"));
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosTotalVentas);
    // The node's position becomes its criterion, so the order of the tree's nodes in the form must
    // match the order of TCriterioEstadistica.
    for (int i = 0; i < ui_->dxTvConsultas->topLevelItemCount(); ++i)
        ui_->dxTvConsultas->topLevelItem(i)->setData(0, Qt::UserRole, i);
    connect(ui_->dxTvConsultas, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* nodo) { dxTvConsultasClick(nodo); });
    MostrarPivote(CriteriosPorCaja(), {}, TOrdenTotales::PromedioTotal);
    LlenarAlmacenes(*ui_->cbAlmacen);
}

TFrmPsConTotalVentasNueva::~TFrmPsConTotalVentasNueva() {
    // Cleared only while it still points here, so that destroying an older instance does not drop
    // a newer one.
    if (FrmPsConTotalVentasNueva == this)
        FrmPsConTotalVentasNueva = nullptr;
}

TQVChComboBox* TFrmPsConTotalVentasNueva::CbAlmacen() const { return ui_->cbAlmacen; }
QTreeWidget* TFrmPsConTotalVentasNueva::DxTvConsultas() const { return ui_->dxTvConsultas; }

void TFrmPsConTotalVentasNueva::showEvent(QShowEvent* evento) {
    TFrmConsultaPivote::showEvent(evento);
    ui_->dxTvConsultas->setFocus();
}

void TFrmPsConTotalVentasNueva::dxTvConsultasClick(QTreeWidgetItem* nodo) {
    if (!nodo)
        return;
    // Keeps the highlighted node in step with criterio_ when the method is called from code and
    // not by a click.
    ui_->dxTvConsultas->setCurrentItem(nodo);
    criterio_ = TCriterioEstadistica(nodo->data(0, Qt::UserRole).toInt());
    cxBtnConsultarClick();
}

void TFrmPsConTotalVentasNueva::EjecutarConsultas(fb::Transaction& tr) {
    // The current item counts here, not the ticked ones: its index is passed as if it were the
    // only mark.
    const int actual = ui_->cbAlmacen->currentIndex();
    const QList<int> almacen = CodigosMarcados(ui_->cbAlmacen->Items(), {QString::number(actual)});
    // value(0) gives 0 when the list of codes is empty, so the reading still gets a store number.
    const std::vector<TGrupoEstadistica> grupos =
        LeerEstadisticasPorCaja(tr, criterio_, almacen.value(0), CxFechaInicio()->date(), CxFechaFinal()->date());
    std::vector<TColumnaPivote> columnas;
    // Column names start at ITEM2: three groups become ITEM2, ITEM3 and ITEM4, in the order they
    // were read.
    for (size_t i = 0; i < grupos.size(); ++i)
        columnas.push_back({QStringLiteral("ITEM%1").arg(i + 2), grupos[i].nombre, grupos[i].valores});
    MostrarPivote(CriteriosPorCaja(), columnas, TOrdenTotales::PromedioTotal);
}
