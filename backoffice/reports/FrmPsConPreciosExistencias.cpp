/*
 * Shows the result of one stock and price query in a single grid. The constructor lays out the
 * widgets, defines the columns in modelo_ and ties it to the query's dataset, then starts the
 * query itself, because the date panel is hidden. EjecutarConsultas supplies the reading step and
 * always asks for today's date. The destructor undoes the link between grid and model before the
 * members go.
 */
#include "backoffice/reports/FrmPsConPreciosExistencias.h"

#include "platform/Reloj.h"

#include <QAction>
#include <QToolButton>

#include "ui_FrmPsConPreciosExistencias.h"

TFrmPsConPreciosExistencias* FrmPsConPreciosExistencias = nullptr;

TFrmPsConPreciosExistencias::TFrmPsConPreciosExistencias()
    : TFrmConsultaInventario(QStringLiteral("Consulta Precios de Venta y Existencias")),
      ui_(std::make_unique<Ui::TFrmPsConPreciosExistencias>()) {
    FrmPsConPreciosExistencias = this;
    setObjectName(QStringLiteral("TFrmPsConPreciosExistencias"));
    // The designed widgets are built on a hidden holder, so a part that is not moved into the
    // visible panels stays out of sight.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    Colocar(ui_->PnlConsulta, {ui_->ViewMaestro});
    PnlIzquierdo()->hide();
    BtnPanel()->hide();
    MnuVistaPreliminar()->setVisible(false);
    MnuConfiguraciones()->setVisible(false);
    // Without the settings the constructor stops here: the grid has no model and no query runs.
    // The destructor copes with that state too.
    if (!LeerAjustes())
        return;
    // False in the third place makes a column start hidden: four of the fifteen show at first.
    modelo_.SetColumnas({ColumnaConsulta("PR_CODIGO", "CODIGO", false),
                         ColumnaConsulta("PR_SUBCODIGO", "SUBCODIGO", false), ColumnaConsulta("PR_NOMBRE", "NOMBRE"),
                         ColumnaConsulta("PR_REFERENCIA", "REFERENCIA", false),
                         ColumnaConsulta("PR_CODIGO_BARRAS", "CODIGO DE BARRAS", false),
                         ColumnaConsulta("PR_CLASIFICACION", "CLASIFICACION", false),
                         ColumnaConsulta("PR_TOPE_MINIMO", "TOPE MINIMO", false),
                         ColumnaConsulta("PR_TOPE_MAXIMO", "TOPE MAXIMO", false),
                         ColumnaConsulta("PR_PUNTO_REORDEN", "PUNTO DE REORDEN", false),
                         ColumnaConsulta("PR_EXISTENCIAS", "EXISTENCIAS"),
                         ColumnaConsulta("PR_COSTO_UNITARIO", "COSTO UNITARIO", false),
                         ColumnaConsulta("PR_COSTO_TOTAL", "COSTO TOTAL", false),
                         ColumnaConsulta("PR_PRECIO_UNITARIO", "PRECIO UNITARIO", false),
                         ColumnaConsulta("PR_PRECIO_VENTA_ARTERIOR", "PRECIO VENTA ANT."),
                         ColumnaConsulta("PR_PRECIO_UNITARIO_IMP", "PRECIO DE VENTA")});
    // The hidden costs stay out of reach of a user who sees no costs.
    OcultarCostos(modelo_, {QStringLiteral("PR_COSTO_UNITARIO"), QStringLiteral("PR_COSTO_TOTAL")});
    modelo_.SetDataSet(&consulta_.Qry);
    ui_->ViewMaestro->SetModelo(&modelo_);
    // Must stay last, since the query needs the columns and the dataset link made above.
    cxBtnConsultarClick();
}

TFrmPsConPreciosExistencias::~TFrmPsConPreciosExistencias() {
    // The grid is a child widget and outlives modelo_, which is destroyed with the members, so the
    // grid must let go of it first.
    ui_->ViewMaestro->setModel(nullptr);
    if (FrmPsConPreciosExistencias == this)
        FrmPsConPreciosExistencias = nullptr;
}

TGrillaConsulta* TFrmPsConPreciosExistencias::ViewMaestro() const { return ui_->ViewMaestro; }

void TFrmPsConPreciosExistencias::EjecutarConsultas(fb::Transaction& tr) { consulta_.Consultar(tr, plataforma::Hoy()); }
