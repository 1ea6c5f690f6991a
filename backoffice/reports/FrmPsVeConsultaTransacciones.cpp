/*
 * Shows the lines of a sales query in a grid built on the shared document-query screen. The
 * constructor sets up the designed widgets, hands the panel and the grid to the base class, and
 * then gives the model its columns, its footer sums and the query's data set before the grid
 * receives the model. EjecutarConsultas later fills that same query for the two dates held by the
 * base class, so the model and the query meet in consulta_.Qry. A global pointer names the
 * instance built last and is cleared by that instance alone.
 */
#include "backoffice/reports/FrmPsVeConsultaTransacciones.h"

#include <QDateEdit>

#include "ui_FrmPsVeConsultaTransacciones.h"

TFrmPsVeConsultaTransacciones* FrmPsVeConsultaTransacciones = nullptr;

namespace {

// Builds the column list in order: field name first, title second. Entries passed false as third
// argument are the ones offered through the customization instead of the initial layout.
std::vector<TColumnaConsulta> Columnas() {
    std::vector<TColumnaConsulta> c = {
        ColumnaConsulta("NOMBRE_ALMACEN", "NOMBRE ALMACEN"),
        ColumnaConsulta("NUMERO_FACTURA", "FACTURA"),
        ColumnaConsulta("FECHA", "FECHA"),
        ColumnaConsulta("HORA", "HORA"),
        ColumnaConsulta("NOMBRE_CAJA", "NOMBRE CAJA"),
        ColumnaConsulta("NOMBRE_TURNO", "NOMBRE TURNO"),
        ColumnaConsulta("NOMBRE_USUARIO", "NOMBRE USUARIO"),
        ColumnaConsulta("NOMBRE_VENDEDOR", "NOMBRE VENDEDOR"),
        ColumnaConsulta("NOMBRE_TIPOFAC", "NOMBRE FACTURA"),
        ColumnaConsulta("CLIENTE", "ID. CLIENTE"),
        ColumnaConsulta("NOMBRES_CLIENTE", "NOMBRE CLIENTE"),
        ColumnaConsulta("NOMBRE_CLASIFICACION", "NOMBRE CLASIFICACION"),
        ColumnaConsulta("CODIGO_BARRAS", "CÓDIGO BARRAS"),
        ColumnaConsulta("REFERENCIA", "REFERENCIA"),
        ColumnaConsulta("UBICACION", "UBICACION"),
        ColumnaConsulta("NOMBRE_UND", "TIPO UNDIDAD"),
        ColumnaConsulta("CODIGO_CONCEPTO", "CÓDIGO CONCEPTO"),
        ColumnaConsulta("SUBCODIGO", "SUBCODIGO"),
        ColumnaConsulta("TEXTO", "NOMBRE CONCEPTO"),
        ColumnaConsulta("NOMBRE_CLASE", "ARTICULO/SERVICIO"),
        ColumnaConsulta("CANTIDAD", "CANTIDAD"),
        ColumnaConsulta("VALOR_UNITARIO", "VR. UNITARIO"),
        ColumnaConsulta("VALOR_TOTAL", "VR. TOTAL"),
        ColumnaConsulta("TARIFA_IVA", "TARIFA IVA"),
        ColumnaConsulta("VALOR_IVA", "VR. IVA"),
        ColumnaConsulta("TARIFA_CONSUMO", "TARIFA CONSUMO"),
        ColumnaConsulta("VALOR_CONSUMO", "VR. CONSUMO"),
        ColumnaConsulta("TARIFA_DESCUENTO", "TARIFA DESCUENTO"),
        ColumnaConsulta("VALOR_DESCUENTO", "VR. DESCUENTO"),
        ColumnaConsulta("TF_DTO_TRAN_ADICIONAL", "% DTO. ADICIONAL"),
        ColumnaConsulta("DTO_TRAN_ADICIONAL", "VR. DTO. ADICIONAL"),
        ColumnaConsulta("DTO_TOTAL_TRAN", "VR.DTO SOBRE TOTAL"),
        ColumnaConsulta("VALOR_BASE", "VR. BASE"),
        ColumnaConsulta("NETO", "VR. NETO"),
        ColumnaConsulta("TARIFA_RETEICA", "TARIFA RETEICA"),
        ColumnaConsulta("TARIFA_RETEIVA", "TARIFA RETEIVA"),
        ColumnaConsulta("TARIFA_RETEFUENTE", "TARIFA RETEFUENTE"),
        ColumnaConsulta("VALOR_RETEICA", "VR. RETEICA"),
        ColumnaConsulta("VALOR_RETEIVA", "VR. RETEIVA"),
        ColumnaConsulta("VALOR_RETEFUENTE", "VR. RETEFUENTE"),
        ColumnaConsulta("VALOR_AUTORETECREE", "VR. AUTORETE. T. RENTA"),
        ColumnaConsulta("CANTIDAD_EMPAQUE", "UND. VENDIDAS X EMPAQUE"),
        // Through the column customization.
        ColumnaConsulta("ALMACEN", "ALMACEN", false),
        ColumnaConsulta("CAJA", "CAJA", false),
        ColumnaConsulta("TURNO", "TURNO", false),
        ColumnaConsulta("USUARIO", "USUARIO", false),
        ColumnaConsulta("VENDEDOR", "VENDEDOR", false),
        ColumnaConsulta("OBSERVACIONES_FACTURA", "OBSERVACIONES", false),
        ColumnaConsulta("TIPO_FACTURA", "TIPO FACTURA", false),
        ColumnaConsulta("DOC_RELACION", "DOC. RELACIÓN", false),
        ColumnaConsulta("CAMPOLIBRE1", "CAMPO LIBRE1", false),
        ColumnaConsulta("CAMPOLIBRE2", "CAMPO LIBRE2", false),
        ColumnaConsulta("CLASIFICACION", "CLASIFICACION", false),
        ColumnaConsulta("CLASE_CONCEPTO", "CLASE CONCEPTO", false),
    };
    // Called between the fixed list and the seven pushed below, so whatever it appends comes
    // before them; moving the call would change the column order.
    AgregarCaracteristicas(c);
    // std::pair turns both literals into const char pointers, which gives the elements one common
    // type; the braced list could not be deduced from plain nested braces.
    for (const auto& [campo, titulo] :
         {std::pair{"CLASE_MOVIMIENTO", "CLASE MOVIMIENTO"}, std::pair{"CONSECUTIVO", "CONSECUTIVO"},
          std::pair{"SERIAL", "SERIAL"}, std::pair{"EXENCION_IVA", "EXENCIÓN DE IVA"},
          std::pair{"TOPE_UVT", "TOPE UVT"}, std::pair{"VALOR_IVA_EXENCION", "VR. EXENCIÓN IVA"},
          std::pair{"TARIFA_IVA_EXENCION", "TF. EXENCIÓN IVA"}})
        c.push_back(ColumnaConsulta(campo, titulo, false));
    return c;
}

}  // namespace

TFrmPsVeConsultaTransacciones::TFrmPsVeConsultaTransacciones()
    : TFrmConsultaDocumentos(QStringLiteral("Transacciones movimiento de ventas"),
                             QStringLiteral("Consulta transacciones movimiento de ventas"),
                             QStringLiteral("VstTransacciones")),
      ui_(std::make_unique<Ui::TFrmPsVeConsultaTransacciones>()) {
    FrmPsVeConsultaTransacciones = this;
    setObjectName(QStringLiteral("TFrmPsVeConsultaTransacciones"));
    // The designed form is set up on a hidden child, not on this widget, and only two pieces of it
    // are handed to Colocar. The child belongs to this widget, so Qt frees it.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    // When Colocar fails the constructor ends here: the grid stays without a model and
    // CargarDefectos is not run. ui_ is already set up, so the destructor can still use the grid.
    if (!Colocar(ui_->PnlConsulta, ui_->VstTransacciones))
        return;
    modelo_.SetColumnas(Columnas());
    // One sum per field of kSumas, with the same number mask for each; a new footer total is added
    // in that list, not here.
    std::vector<TResumenConsulta> sumas;
    for (const QString& c : TConsultaTransacciones::kSumas)
        sumas.push_back({c, TTipoResumen::Suma, kMascaraDocumentos});
    modelo_.SetResumenesPie(sumas);
    modelo_.SetPieVisible(true);
    // The model receives a pointer into consulta_. That member is declared before modelo_, so it
    // is destroyed after it; keep this order in the class.
    modelo_.SetDataSet(&consulta_.Qry);
    // Leaves the grouping entries out of the grid's header menu; the show and hide entries remain.
    ui_->VstTransacciones->SetAgrupable(false);
    ui_->VstTransacciones->SetModelo(&modelo_);
    CargarDefectos();
}

TFrmPsVeConsultaTransacciones::~TFrmPsVeConsultaTransacciones() {
    // The grid is a child widget, deleted by the QWidget base after the members of this class, so
    // it outlives modelo_. It is detached while both still exist.
    ui_->VstTransacciones->setModel(nullptr);
    // A second instance may have taken over the global pointer; its value is then left alone.
    if (FrmPsVeConsultaTransacciones == this)
        FrmPsVeConsultaTransacciones = nullptr;
}

TGrillaConsulta* TFrmPsVeConsultaTransacciones::VstTransacciones() const { return ui_->VstTransacciones; }

// The dates are read from the editors on each run, so a changed period takes effect at the next
// query.
void TFrmPsVeConsultaTransacciones::EjecutarConsultas(fb::Transaction& tr) {
    consulta_.Consultar(tr, CxFechaInicio()->date(), CxFechaFinal()->date());
}
