/*
 * Lists the inventory movements of a period in a single grid with totals. The constructor places
 * the designed grid in the base's form, reads the settings and then joins query, model and view.
 * The base's date editors supply the period when EjecutarConsultas runs, and the rows reach the
 * grid through modelo_, which reads consulta_.Qry.
 */
#include "backoffice/reports/FrmPsInConsultaMovimiento.h"

#include <QDateEdit>

#include "ui_FrmPsInConsultaMovimiento.h"

TFrmPsInConsultaMovimiento* FrmPsInConsultaMovimiento = nullptr;

namespace {

std::vector<TColumnaConsulta> Columnas() {
    std::vector<TColumnaConsulta> c = {ColumnaConsulta("DOCUMENTO", "DOCUMENTO"),
                                       ColumnaConsulta("FECHA", "FECHA"),
                                       ColumnaConsulta("NOMBRE", "NOMBRE"),
                                       ColumnaConsulta("CONCEPTO", "CONCEPTO"),
                                       ColumnaConsulta("CONSECUTIVO", "CONSECUTIVO"),
                                       ColumnaConsulta("TIPO", "TIPO"),
                                       ColumnaConsulta("REFERENCIA", "REFERENCIA"),
                                       ColumnaConsulta("CODIGO_BARRAS", "CODIGO DE BARRAS"),
                                       ColumnaConsulta("NombreClase", "CLASE"),
                                       ColumnaConsulta("CANTIDAD", "CANTIDAD"),
                                       ColumnaConsulta("PRECIO_UNITARIO", "PRECIO UNITARIO"),
                                       ColumnaConsulta("COSTO_UNITARIO", "COSTO UNITARIO"),
                                       ColumnaConsulta("VALOR_TOTAL", "VALOR TOTAL")};
    AgregarCaracteristicas(c);
    // Added after AgregarCaracteristicas so that the source document follows whatever columns that
    // call appends. The hidden columns come last and use their field name as title.
    c.push_back(ColumnaConsulta("DOCUMENTO_ORIGEN", "DOCUMENTO ORIGEN"));
    for (const char* oculta : {"CODIGO", "SUBCODIGO", "ALMACEN", "ALMACEN_DESTINO", "TARIFA_IVA", "VALOR_IVA", "CONTEO",
                               "AJUSTE_COSTO", "CONTABILIZADO"})
        c.push_back(ColumnaConsulta(oculta, oculta, false));
    return c;
}

}  // namespace

TFrmPsInConsultaMovimiento::TFrmPsInConsultaMovimiento()
    : TFrmConsultaInventario(QStringLiteral("Consulta Movimiento de Inventario")),
      ui_(std::make_unique<Ui::TFrmPsInConsultaMovimiento>()) {
    FrmPsInConsultaMovimiento = this;
    setObjectName(QStringLiteral("TFrmPsInConsultaMovimiento"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    Colocar(ui_->PnlConsulta, {ui_->ViewMaestro});
    // If the settings cannot be read, the grid is left without columns or data.
    if (!LeerAjustes())
        return;
    modelo_.SetColumnas(Columnas());
    std::vector<TResumenConsulta> sumas;
    for (const char* c : {"CANTIDAD", "PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL"})
        sumas.push_back({QLatin1String(c), TTipoResumen::Suma, QStringLiteral("0,.00")});
    // The same four sums serve the grid's footer and the group footers, so a change to this list
    // shows in both.
    modelo_.SetResumenesPie(sumas);
    modelo_.SetResumenesGrupo(sumas);
    modelo_.SetPieVisible(true);
    modelo_.SetPieGruposVisible(true);
    // The list of columns belongs to the query class, so the value columns are named there and not
    // in this form.
    OcultarCostos(modelo_, TConsultaMovimiento::kValores);
    modelo_.SetDataSet(&consulta_.Qry);
    ui_->ViewMaestro->SetModelo(&modelo_);
    CargarDefectos();
}

// The view is deleted by the QWidget base, later than the form's members, so it must drop the
// model before modelo_ is destroyed.
TFrmPsInConsultaMovimiento::~TFrmPsInConsultaMovimiento() {
    ui_->ViewMaestro->setModel(nullptr);
    if (FrmPsInConsultaMovimiento == this)
        FrmPsInConsultaMovimiento = nullptr;
}

TGrillaConsulta* TFrmPsInConsultaMovimiento::ViewMaestro() const { return ui_->ViewMaestro; }

void TFrmPsInConsultaMovimiento::EjecutarConsultas(fb::Transaction& tr) {
    consulta_.Consultar(tr, CxFechaInicio()->date(), CxFechaFinal()->date(), Formatos());
}
