/*
 * Shows one query in one grid and lets the user regroup its rows in place. The constructor
 * describes columns and sums in modelo_, ties the model to the dataset inside consulta_, and
 * starts the query itself because the date panel is hidden. From then on the radio buttons act on
 * the model's grouping and do not call the query.
 */
#include "backoffice/reports/FrmPsConsultaControlEntregas.h"

#include <QRadioButton>
#include <QToolButton>

#include "ui_FrmPsConsultaControlEntregas.h"

TFrmPsConsultaControlEntregas* FrmPsConsultaControlEntregas = nullptr;

TFrmPsConsultaControlEntregas::TFrmPsConsultaControlEntregas()
    : TFrmConsultaDocumentos(QStringLiteral("Consulta Control de Entregas - Existencias Pendientes por Entregar"),
                             QStringLiteral("Consulta Control de Entregas - Existencias Pendientes por Entregar"),
                             QStringLiteral("VstControlE")),
      ui_(std::make_unique<Ui::TFrmPsConsultaControlEntregas>()) {
    FrmPsConsultaControlEntregas = this;
    setObjectName(QStringLiteral("TFrmPsConsultaControlEntregas"));
    // setupUi builds the designed widgets under this hidden child of the form, so whatever Colocar
    // does not take stays out of sight.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    // Nothing to ask: no date panel.
    PnlIzquierdo()->hide();
    BtnPanel()->hide();
    // A false result ends the constructor with no model on the grid, no radio button connected and
    // no query started.
    if (!Colocar(ui_->PnlConsulta, ui_->VstControlE))
        return;
    // Kept in a variable because Personalizable must be changed before the column is copied into
    // the list.
    TColumnaConsulta entregada = ColumnaConsulta("CANTIDAD_ENTREGADA", "CANTIDAD ENTREGADA", false);
    entregada.Personalizable = false;
    modelo_.SetColumnas({ColumnaConsulta("NUMERO_FACTURA", "FACTURA"), ColumnaConsulta("ID_CLIENTE", "ID.CLIENTE"),
                         ColumnaConsulta("NOMBRE_CLIENTE", "NOMBRE CLIENTE"), ColumnaConsulta("TEXTO", "PRODUCTO"),
                         ColumnaConsulta("CANTIDAD", "CANTIDAD FACTURADA"),
                         ColumnaConsulta("SALDO", "FALTA POR ENTREGAR"),
                         ColumnaConsulta("CODIGO_CONCEPTO", "CODIGO ARTICULO", false),
                         ColumnaConsulta("SUBCODIGO", "CODIGO UNIDAD", false), entregada});
    modelo_.SetResumenesGrupo({{QStringLiteral("CANTIDAD"), TTipoResumen::Suma, kMascaraDocumentos},
                               {QStringLiteral("SALDO"), TTipoResumen::Suma, kMascaraDocumentos}});
    modelo_.SetPieGruposVisible(true);
    modelo_.SetDataSet(&consulta_.Qry);
    ui_->VstControlE->SetAgrupable(false);
    ui_->VstControlE->SetModelo(&modelo_);
    // clicked comes from the user's click and not from setChecked, so code that checks a button
    // must call RgrAgruparClick itself.
    for (QRadioButton* b : {ui_->RbFactura, ui_->RbProducto, ui_->RbNinguno})
        connect(b, &QRadioButton::clicked, this, &TFrmPsConsultaControlEntregas::RgrAgruparClick);
    CargarDefectos();
    cxBtnConsultarClick();
}

TFrmPsConsultaControlEntregas::~TFrmPsConsultaControlEntregas() {
    // The grid is a child widget, deleted by the base destructor after the member modelo_ is gone,
    // so it lets go of the model here.
    ui_->VstControlE->setModel(nullptr);
    if (FrmPsConsultaControlEntregas == this)
        FrmPsConsultaControlEntregas = nullptr;
}

TGrillaConsulta* TFrmPsConsultaControlEntregas::VstControlE() const { return ui_->VstControlE; }
QRadioButton* TFrmPsConsultaControlEntregas::RbFactura() const { return ui_->RbFactura; }
QRadioButton* TFrmPsConsultaControlEntregas::RbProducto() const { return ui_->RbProducto; }
QRadioButton* TFrmPsConsultaControlEntregas::RbNinguno() const { return ui_->RbNinguno; }

void TFrmPsConsultaControlEntregas::RgrAgruparClick() {
    Proteger([this] {
        // With RbNinguno neither branch below runs, and this clearing is the whole result.
        modelo_.SetAgrupacion({});
        if (ui_->RbFactura->isChecked())
            modelo_.SetAgrupacion(QStringLiteral("NUMERO_FACTURA"));
        else if (ui_->RbProducto->isChecked())
            modelo_.SetAgrupacion(QStringLiteral("PRODUCTO_UNIDAD"));
    });
    // The groups' footers stay in sight.
    ui_->VstControlE->ExpandirGrupos(true);
    AjustarVistas();
}

void TFrmPsConsultaControlEntregas::EjecutarConsultas(fb::Transaction& tr) { consulta_.Consultar(tr); }
