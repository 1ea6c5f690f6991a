/*
 * Builds a one-grid stock query for a single date and colours its status cell by the state it
 * holds. The constructor places the designed controls in the base form, turns its date range into
 * one date, and links the grid to the model and the model to the data set in consulta_.
 * EjecutarConsultas then runs the query with the transaction it is given, and the model's style
 * callback reads the same data set to pick colours.
 */
#include "backoffice/reports/FrmPsInConsultaTopes.h"

#include <QColor>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>

#include "ui_FrmPsInConsultaTopes.h"

TFrmPsInConsultaTopes* FrmPsInConsultaTopes = nullptr;

namespace {

std::vector<TColumnaConsulta> ColumnasTopes() {
    std::vector<TColumnaConsulta> c = {ColumnaConsulta("PR_CODIGO", "CODIGO", false),
                                       ColumnaConsulta("PR_SUBCODIGO", "SUBCODIGO", false),
                                       ColumnaConsulta("PR_NOMBRE", "NOMBRE"),
                                       ColumnaConsulta("PR_REFERENCIA", "REFERENCIA"),
                                       ColumnaConsulta("PR_CODIGO_BARRAS", "CÓDIGO DE BARRAS", false),
                                       ColumnaConsulta("PR_CLASIFICACION", "CLASIFICACIÓN"),
                                       ColumnaConsulta("PR_TOPE_MINIMO", "TOPE MINIMO"),
                                       ColumnaConsulta("PR_TOPE_MAXIMO", "TOPE MAXIMO"),
                                       ColumnaConsulta("PR_PUNTO_REORDEN", "PUNTO DE REORDEN"),
                                       ColumnaConsulta("SP_EXISTENCIAS", "EXISTENCIAS ACUMULADAS")};
    // The characteristics go in before PR_ESTADO, so the status stays the last column.
    AgregarCaracteristicas(c, QStringLiteral("PR_"));
    c.push_back(ColumnaConsulta("PR_ESTADO", "ESTADO"));
    return c;
}

// The colours of an "ESTADO" cell: background, then text.
QVariant ColorEstado(const QString& estado, int rol) {
    // A role other than Qt::BackgroundRole gets the text colour: Rojo gives red for the background
    // and white otherwise.
    const bool fondo = rol == Qt::BackgroundRole;
    switch (ColorEstadoTope(estado)) {
    case TColorEstadoTope::Rojo: return fondo ? QColor(Qt::red) : QColor(Qt::white);
    case TColorEstadoTope::Celeste: return fondo ? QColor(0xA6CAF0) : QColor(Qt::white);
    case TColorEstadoTope::Amarillo: return fondo ? QColor(Qt::yellow) : QColor(Qt::black);
    case TColorEstadoTope::Blanco: return fondo ? QColor(Qt::white) : QColor(Qt::black);
    case TColorEstadoTope::SinCambio: break;
    }
    return {};
}

}  // namespace

TFrmPsInConsultaTopes::TFrmPsInConsultaTopes()
    : TFrmConsultaInventario(QStringLiteral("Consulta Stock de Inventario")),
      ui_(std::make_unique<Ui::TFrmPsInConsultaTopes>()) {
    FrmPsInConsultaTopes = this;
    setObjectName(QStringLiteral("TFrmPsInConsultaTopes"));
    // setupUi needs a widget to build on, so the controls start on a hidden child before Colocar
    // receives the panel and its grid.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    Colocar(ui_->PnlConsulta, {ui_->ViewMaestro});
    // One date: "Fecha", today; any date is queried.
    SetComprobacionFechas(false);
    if (auto* desde = findChild<QLabel*>(QStringLiteral("LblDesde")))
        desde->setText(QStringLiteral("Fecha"));
    if (auto* hasta = findChild<QLabel*>(QStringLiteral("LblHasta")))
        hasta->hide();
    CxFechaFinal()->hide();
    if (auto* grupo = qobject_cast<QGroupBox*>(PnlFechas()))
        grupo->setTitle(QStringLiteral("Fecha de consulta"));
    if (!LeerAjustes())
        return;
    modelo_.SetColumnas(ColumnasTopes());
    // The callback looks at the row as the data set shows it; fields other than PR_ESTADO get an
    // empty value and so no colour of their own.
    modelo_.EstiloCelda = [this](int fila, const QString& campo, int rol) -> QVariant {
        if (campo != u"PR_ESTADO")
            return {};
        const int c = consulta_.Cds.IndiceCampo(campo);
        return ColorEstado(consulta_.Cds.ValorVisible(fila, c).toString(), rol);
    };
    modelo_.SetDataSet(&consulta_.Cds);
    ui_->ViewMaestro->SetModelo(&modelo_);
    CargarDefectos();
}

TFrmPsInConsultaTopes::~TFrmPsInConsultaTopes() {
    // The model dies with the members, before the base destructor frees the child widgets, so the
    // grid must let go of it first.
    ui_->ViewMaestro->setModel(nullptr);
    if (FrmPsInConsultaTopes == this)
        FrmPsInConsultaTopes = nullptr;
}

TGrillaConsulta* TFrmPsInConsultaTopes::ViewMaestro() const { return ui_->ViewMaestro; }

void TFrmPsInConsultaTopes::EjecutarConsultas(fb::Transaction& tr) {
    // The start date alone is passed, since the final date is hidden.
    consulta_.Consultar(tr, CxFechaInicio()->date(), Formatos());
}
