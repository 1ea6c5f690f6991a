/*
 * Shows stock beside the quantities invoiced, delivered and still to deliver for a range of dates,
 * in a single grid. The constructor prepares the model and attaches it to the dataset of
 * consulta_, without calling the query itself. EjecutarConsultas later fills that dataset with the
 * dates and formats held by the base.
 */
#include "backoffice/reports/FrmPsConsultaExistenciasCantidadComprometida.h"

#include <QDateEdit>

#include "ui_FrmPsConsultaExistenciasCantidadComprometida.h"

TFrmPsConsultaExistenciasCantidadComprometida* FrmPsConsultaExistenciasCantidadComprometida = nullptr;

TFrmPsConsultaExistenciasCantidadComprometida::TFrmPsConsultaExistenciasCantidadComprometida()
    : TFrmConsultaInventario(QStringLiteral("Consulta Existencias y Cantidad Comprometida")),
      ui_(std::make_unique<Ui::TFrmPsConsultaExistenciasCantidadComprometida>()) {
    FrmPsConsultaExistenciasCantidadComprometida = this;
    setObjectName(QStringLiteral("TFrmPsConsultaExistenciasCantidadComprometida"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    Colocar(ui_->PnlConsulta, {ui_->VstExistencia});
    // Any two dates are queried.
    SetComprobacionFechas(false);
    // When the settings cannot be read the constructor stops here, leaving the grid without a
    // model and the defaults unloaded.
    if (!LeerAjustes())
        return;
    modelo_.SetColumnas({ColumnaConsulta("CODIGO", "CODIGO", false), ColumnaConsulta("SUBCODIGO", "SUBCODIGO", false),
                         ColumnaConsulta("NOMBRE", "NOMBRE"), ColumnaConsulta("REFERENCIA", "REFERENCIA"),
                         ColumnaConsulta("CODIGO_BARRAS", "CODIGO DE BARRAS", false),
                         ColumnaConsulta("CLASIFICACION", "CLASIFICACIÓN", false),
                         ColumnaConsulta("EXISTENCIAS", "EXISTENCIAS ACUMULADAS"),
                         ColumnaConsulta("CANTIDAD_COMPRADA", "CANTIDAD FACTURADA"),
                         ColumnaConsulta("CANTIDAD_ENTREGADA", "CANTIDAD ENTREGADA"),
                         ColumnaConsulta("SALDO_X_ENTREGAR", "FALTA POR ENTREGAR"),
                         ColumnaConsulta("EXITENCIA_MAS_COMPROMETIDO", "EXISTENCIAS + POR ENTREGAR")});
    // The model keeps the address of Qry, which lives in consulta_, so a later query refills the
    // same dataset and needs no new attachment.
    modelo_.SetDataSet(&consulta_.Qry);
    ui_->VstExistencia->SetModelo(&modelo_);
    CargarDefectos();
}

TFrmPsConsultaExistenciasCantidadComprometida::~TFrmPsConsultaExistenciasCantidadComprometida() {
    // Detached here because the grid is destroyed with the base's child widgets, later than the
    // member modelo_.
    ui_->VstExistencia->setModel(nullptr);
    if (FrmPsConsultaExistenciasCantidadComprometida == this)
        FrmPsConsultaExistenciasCantidadComprometida = nullptr;
}

TGrillaConsulta* TFrmPsConsultaExistenciasCantidadComprometida::VstExistencia() const { return ui_->VstExistencia; }

void TFrmPsConsultaExistenciasCantidadComprometida::EjecutarConsultas(fb::Transaction& tr) {
    // The dates are passed as they stand, even with the start after the end, since the check was
    // switched off in the constructor.
    consulta_.Consultar(tr, CxFechaInicio()->date(), CxFechaFinal()->date(), Formatos());
}
