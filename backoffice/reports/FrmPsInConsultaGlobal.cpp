/*
 * Shows a stock query as two linked grids, products above and the movements of the current product
 * below. Both models read data sets owned by consulta_, which EjecutarConsultas fills for the
 * dates chosen in the base's editors. Moving the master's cursor reaches MaestroCambiado, which
 * moves the data set to the same product and opens its movements. Columns, sums and cost lists are
 * tied together by field name, so renaming a field means changing it in all of them.
 */
#include "backoffice/reports/FrmPsInConsultaGlobal.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QProgressBar>

#include "ui_FrmPsInConsultaGlobal.h"

TFrmPsInConsultaGlobal* FrmPsInConsultaGlobal = nullptr;

namespace {

// Two sections split by ";": the first is for positive amounts, the second puts a minus sign
// before negative ones.
const QString kMascaraPie = QStringLiteral(",0.00;-,0.00");

// The master's summed columns and the prefix of each in a group footer.
const std::pair<const char*, const char*> kSumasMaestro[] = {{"SALDO_INICIALC", "Saldo inicial: "},
                                                             {"COSTO_INICIALC", "Costo inicial: "},
                                                             {"COSTO_ENTRADASC", "Costo entradas: "},
                                                             {"COSTO_SALIDASC", "Costo salidas: "},
                                                             {"ENTRADASC", "Entradas: "},
                                                             {"SALIDASC", "Salidas: "},
                                                             {"COSTO_UNITARIO", "Costo unitario: "},
                                                             {"COSTO_TOTAL", "Costo total: "},
                                                             {"EXISTENCIAS", "Existencias: "}};

// These names go to OcultarCostos, so a cost column added to ColumnasMaestro or ColumnasDetalle
// has to be added to the matching list as well.
const QStringList kCostosMaestro = {QStringLiteral("COSTO_INICIALC"), QStringLiteral("COSTO_ENTRADASC"),
                                    QStringLiteral("COSTO_SALIDASC"), QStringLiteral("COSTO_UNITARIO"),
                                    QStringLiteral("COSTO_TOTAL")};
const QStringList kCostosDetalle = {QStringLiteral("COSTO_UNITARIO"), QStringLiteral("PRECIO_UNITARIO"),
                                    QStringLiteral("VALOR_TOTAL"), QStringLiteral("SP_COSTO_UNITARIO"),
                                    QStringLiteral("SP_COSTO_TOTAL")};

// A false third argument makes a column start hidden. SP_EXISTENCIAS is listed here but has no
// entry in kSumasMaestro, so the accumulated stock gets no total.
std::vector<TColumnaConsulta> ColumnasMaestro() {
    std::vector<TColumnaConsulta> c = {ColumnaConsulta("CODIGO", "CODIGO", false),
                                       ColumnaConsulta("SUBCODIGO", "SUBCODIGO", false),
                                       ColumnaConsulta("NOMBRE", "NOMBRE"),
                                       ColumnaConsulta("REFERENCIA", "REFERENCIA"),
                                       ColumnaConsulta("CODIGO_BARRAS", "CODIGO DE BARRAS"),
                                       ColumnaConsulta("CLASIFICACION", "CLASIFICACION"),
                                       ColumnaConsulta("SALDO_INICIALC", "SALDO INICIAL PERIODO"),
                                       ColumnaConsulta("COSTO_INICIALC", "COSTO INICIAL", false),
                                       ColumnaConsulta("COSTO_ENTRADASC", "COSTO ENTRADAS"),
                                       ColumnaConsulta("COSTO_SALIDASC", "COSTO SALIDAS"),
                                       ColumnaConsulta("ENTRADASC", "ENTRADAS PERIODO"),
                                       ColumnaConsulta("SALIDASC", "SALIDAS PERIODO"),
                                       ColumnaConsulta("COSTO_UNITARIO", "COSTO UNITARIO"),
                                       ColumnaConsulta("COSTO_TOTAL", "COSTO TOTAL", false),
                                       ColumnaConsulta("EXISTENCIAS", "EXISTENCIAS PERIODO"),
                                       ColumnaConsulta("SP_EXISTENCIAS", "EXISTENCIAS ACUMULADAS")};
    AgregarCaracteristicas(c);
    return c;
}

std::vector<TColumnaConsulta> ColumnasDetalle() {
    return {ColumnaConsulta("ALMACEN", "Almacen"),
            ColumnaConsulta("CONSECUTIVO_DOCUMENTO", "Consecutivo documento"),
            ColumnaConsulta("DOCUMENTO", "Documento"),
            ColumnaConsulta("FECHA", "Fecha"),
            ColumnaConsulta("NOMBRE", "Nombre"),
            ColumnaConsulta("CANTIDAD", "Cantidad"),
            ColumnaConsulta("COSTO_UNITARIO", "Costo unitario"),
            ColumnaConsulta("PRECIO_UNITARIO", "Precio unitario"),
            ColumnaConsulta("VALOR_TOTAL", "Valor total documento"),
            ColumnaConsulta("SP_EXISTENCIA", "Existencias Periodo"),
            ColumnaConsulta("SP_EXISTENCIA_ACUMULADA", "Existencias Acumuladas"),
            ColumnaConsulta("SP_COSTO_UNITARIO", "Costo promedio"),
            ColumnaConsulta("SP_COSTO_TOTAL", "Costo total"),
            ColumnaConsulta("CONCEPTO", "Concepto"),
            ColumnaConsulta("CANTIDAD_EMPAQUE", "Und. vendidas X empaque"),
            ColumnaConsulta("CLASE", "Clase", false),
            ColumnaConsulta("TIPO", "Tipo", false),
            ColumnaConsulta("CONSECUTIVO", "Consecutivo", false)};
}

}  // namespace

TFrmPsInConsultaGlobal::TFrmPsInConsultaGlobal()
    : TFrmConsultaInventario(QStringLiteral("Consulta General de Inventario")),
      ui_(std::make_unique<Ui::TFrmPsInConsultaGlobal>()) {
    FrmPsInConsultaGlobal = this;
    setObjectName(QStringLiteral("TFrmPsInConsultaGlobal"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    Colocar(ui_->cxGridConsulta, {ui_->ViewMaestro, ui_->ViewDetalle});
    // When the splitter grows, the extra space is shared 3 to 2: of 100 more pixels, about 60 go
    // to the master and 40 to the detail.
    ui_->cxGridConsulta->setStretchFactor(0, 3);
    ui_->cxGridConsulta->setStretchFactor(1, 2);
    // Without the settings the constructor stops here: the grids have no model and no cursor
    // handler. The destructor still works, since it just clears the models and closes the query.
    if (!LeerAjustes())
        return;
    PrepararVistas();
    // A view has a selection model only once it has been given a model, so this must follow
    // PrepararVistas. Giving the master another model later would create a new selection model and
    // lose this connection.
    connect(ui_->ViewMaestro->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { MaestroCambiado(actual); });
    CargarDefectos();
}

// The views are children deleted by the QWidget base after the members, so they release the models
// first. The data sets can then close with no grid reading them. The models are declared after
// consulta_ and so are destroyed before the data they point to.
TFrmPsInConsultaGlobal::~TFrmPsInConsultaGlobal() {
    ui_->ViewMaestro->setModel(nullptr);
    ui_->ViewDetalle->setModel(nullptr);
    consulta_.Cerrar();
    if (FrmPsInConsultaGlobal == this)
        FrmPsInConsultaGlobal = nullptr;
}

TGrillaConsulta* TFrmPsInConsultaGlobal::ViewMaestro() const { return ui_->ViewMaestro; }
TGrillaConsulta* TFrmPsInConsultaGlobal::ViewDetalle() const { return ui_->ViewDetalle; }

void TFrmPsInConsultaGlobal::PrepararVistas() {
    maestro_.SetColumnas(ColumnasMaestro());
    std::vector<TResumenConsulta> pie, grupo;
    for (const auto& [campo, prefijo] : kSumasMaestro) {
        const QString p = QLatin1String(prefijo);
        pie.push_back({QLatin1String(campo), TTipoResumen::Suma, kMascaraPie});
        // The prefix is repeated in both sections, or negative totals would lose it: for ENTRADASC
        // the mask becomes "Entradas: ,0.00;Entradas: -,0.00".
        grupo.push_back(
            {QLatin1String(campo), TTipoResumen::Suma, p + QStringLiteral(",0.00;") + p + QStringLiteral("-,0.00")});
    }
    maestro_.SetResumenesPie(pie);
    maestro_.SetResumenesGrupo(grupo);
    maestro_.SetPieVisible(true);
    maestro_.SetPieGruposVisible(true);
    // A group row shows its caption from the first ":" on (no column caption).
    maestro_.TextoGrupo = [](const QString& titulo, const QString& texto) {
        // With the title "CLASIFICACION" and the text "Bebidas", t is "CLASIFICACION : Bebidas"
        // and the result ": Bebidas". The joined separator guarantees that a colon is found; a
        // colon inside the title would be the first one and cut there.
        const QString t = titulo + QStringLiteral(" : ") + texto;
        return t.mid(t.indexOf(u':'));
    };
    OcultarCostos(maestro_, kCostosMaestro);
    maestro_.SetDataSet(&consulta_.CdsMaestro);
    ui_->ViewMaestro->SetModelo(&maestro_);

    detalle_.SetColumnas(ColumnasDetalle());
    std::vector<TResumenConsulta> pieDetalle;
    for (const char* c : {"PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL", "SP_COSTO_TOTAL"})
        pieDetalle.push_back({QLatin1String(c), TTipoResumen::Suma, kMascaraPie});
    detalle_.SetResumenesPie(pieDetalle);
    detalle_.SetPieVisible(true);
    OcultarCostos(detalle_, kCostosDetalle);
    detalle_.SetDataSet(&consulta_.QryDetalle);
    ui_->ViewDetalle->SetModelo(&detalle_);
}

void TFrmPsInConsultaGlobal::EjecutarConsultas(fb::Transaction& tr) {
    consulta_.Consultar(tr, CxFechaInicio()->date(), CxFechaFinal()->date(), Formatos());
}

// Grid lines and data set rows are different numbers, so the index is translated first. Nothing is
// read for a line without a data row, before a query has been run, or when the data set is already
// on that row, which spares reading the same movements twice.
void TFrmPsInConsultaGlobal::MaestroCambiado(const QModelIndex& actual) {
    const int fila = maestro_.FilaDatos(actual);
    if (fila < 0 || !Consultado() || fila == consulta_.CdsMaestro.FilaActual())
        return;
    // The data set must move first: AbrirDetalle receives just the transaction, so the product has
    // to come from the state of consulta_.
    consulta_.CdsMaestro.IrAFila(fila);
    // A range of 0 to 0 turns a Qt progress bar into a busy indicator, as the length of the
    // reading is not known beforehand.
    PrbConsulta()->setRange(0, 0);
    PrbConsulta()->show();
    Proteger([this] { consulta_.AbrirDetalle(Datos().Transaccion()); });
    PrbConsulta()->hide();
    ui_->ViewDetalle->AjustarColumnas();
}
