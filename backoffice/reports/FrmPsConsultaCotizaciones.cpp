/*
 * Lists quotation lines between two dates, with the same sums in the grid's footer and under each
 * group. The constructor prepares columns, sums and dataset but makes no query call of its own.
 * The base supplies the date editors and calls EjecutarConsultas, which fills the dataset the
 * model already points to.
 */
#include "backoffice/reports/FrmPsConsultaCotizaciones.h"

#include <QDateEdit>

#include "ui_FrmPsConsultaCotizaciones.h"

TFrmPsConsultaCotizaciones* FrmPsConsultaCotizaciones = nullptr;

TFrmPsConsultaCotizaciones::TFrmPsConsultaCotizaciones()
    : TFrmConsultaDocumentos(QStringLiteral("Cotizaciones"), QStringLiteral("Consulta cotizaciones"),
                             QStringLiteral("VstCotizaciones")),
      ui_(std::make_unique<Ui::TFrmPsConsultaCotizaciones>()) {
    // Set before the early return below, so the destructor finds and clears the global in that
    // case too.
    FrmPsConsultaCotizaciones = this;
    setObjectName(QStringLiteral("TFrmPsConsultaCotizaciones"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    if (!Colocar(ui_->PnlConsulta, ui_->VstCotizaciones))
        return;
    modelo_.SetColumnas(
        {ColumnaConsulta("NUMERO_COTIZACION", "NÚMERO COTIZACIÓN"), ColumnaConsulta("FECHA", "FECHA"),
         ColumnaConsulta("NOMBRES_CLIENTE", "CLIENTE"), ColumnaConsulta("TEXTO", "ARTICULO"),
         ColumnaConsulta("NOMBRE_UND", "UNIDAD"), ColumnaConsulta("CODIGO_BARRAS", "CODIGO BARRAS"),
         ColumnaConsulta("REFERENCIA", "REFERENCIA"), ColumnaConsulta("NOMBRE_CLASIFICACION", "CLASIFICACIÓN"),
         ColumnaConsulta("CANTIDAD", "CANTIDAD"), ColumnaConsulta("VALOR_UNITARIO", "VR. UNITARIO"),
         ColumnaConsulta("VALOR_TOTAL", "VALOR TOTAL"), ColumnaConsulta("TARIFA_IVA", "TF. IVA"),
         ColumnaConsulta("VALOR_IVA", "VR. IVA"), ColumnaConsulta("NETO", "NETO"),
         ColumnaConsulta("NOMBRE_USUARIO", "USUARIO", false), ColumnaConsulta("NOMBRE_VENDEDOR", "VENDEDOR", false),
         ColumnaConsulta("NOMBRE_CAJA", "CAJA", false), ColumnaConsulta("NOMBRE_TURNO", "TURNO", false),
         ColumnaConsulta("NOMBRE_CLASE", "CLASE", false)});
    // One list serves footer and groups, so a field added to kSumas is summed in both.
    std::vector<TResumenConsulta> sumas;
    for (const QString& c : TConsultaCotizaciones::kSumas)
        sumas.push_back({c, TTipoResumen::Suma, QStringLiteral(",0.00")});
    modelo_.SetResumenesPie(sumas);
    modelo_.SetResumenesGrupo(sumas);
    modelo_.SetPieVisible(true);
    modelo_.SetPieGruposVisible(true);
    // consulta_ is declared before modelo_ and so destroyed after it, which keeps this pointer
    // valid for the model's whole life.
    modelo_.SetDataSet(&consulta_.Qry);
    ui_->VstCotizaciones->SetModelo(&modelo_);
    CargarDefectos();
}

TFrmPsConsultaCotizaciones::~TFrmPsConsultaCotizaciones() {
    // The grid outlives the member modelo_, because child widgets go with the base class, so it is
    // detached first.
    ui_->VstCotizaciones->setModel(nullptr);
    if (FrmPsConsultaCotizaciones == this)
        FrmPsConsultaCotizaciones = nullptr;
}

TGrillaConsulta* TFrmPsConsultaCotizaciones::VstCotizaciones() const { return ui_->VstCotizaciones; }

void TFrmPsConsultaCotizaciones::EjecutarConsultas(fb::Transaction& tr) {
    // The editors are read at each run, so a changed date counts from the next query on.
    consulta_.Consultar(tr, CxFechaInicio()->date(), CxFechaFinal()->date());
}
