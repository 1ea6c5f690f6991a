/*
 * Shows customers' balances in a master grid and the current customer's detail in two tabbed grids
 * below it. One TConsultaEstadoCartera holds the three datasets, and a model stands between each
 * dataset and its grid. The constructor prepares the models, connects the selection and then loads
 * everything. After that, each change of current customer goes through ClienteCambiado, which
 * moves the customer dataset to the chosen row and reopens the detail for the identity found
 * there. Printing and exporting work on the grids, not on a new query.
 */
#include "backoffice/reports/FrmPsConsultaEstadoCartera.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"
#include "till/documents/DocumentosDia.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include "ui_FrmPsConsultaEstadoCartera.h"

TFrmPsConsultaEstadoCartera* FrmPsConsultaEstadoCartera = nullptr;

namespace {

// Makes one footer sum per field name, all with the same amount mask; an empty list gives no sums.
std::vector<TResumenConsulta> SumasCartera(const QStringList& campos) {
    std::vector<TResumenConsulta> r;
    for (const QString& c : campos)
        r.push_back({c, TTipoResumen::Suma, kMascaraImporte});
    return r;
}

// The kind of an invoice by its name; the receipts' texts stay as they are.
void NombrarTipo(datos::TClientDataSet& ds, const char* campo) {
    // A missing field is passed over. OnGetText changes the text shown, while the field's stored
    // value stays as read.
    if (datos::TField* f = ds.FindField(QLatin1String(campo)))
        f->OnGetText = [](datos::TField& c, QString& texto, bool) { texto = TextoTipoFactura(c.AsString()); };
}

void Popup(QAbstractItemView* grilla, QMenu* menu) {
    grilla->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives the point in viewport coordinates for a scroll area, so the viewport must map it.
    // With a header 24 pixels high, mapping through the grid itself would open the menu 24 pixels
    // too high.
    QObject::connect(grilla, &QWidget::customContextMenuRequested, menu,
                     [grilla, menu](const QPoint& punto) { menu->popup(grilla->viewport()->mapToGlobal(punto)); });
}

}  // namespace

TFrmPsConsultaEstadoCartera::TFrmPsConsultaEstadoCartera()
    : TFrmConsultaBase(QStringLiteral("Consulta Estado de Cuenta")),
      ui_(std::make_unique<Ui::TFrmPsConsultaEstadoCartera>()) {
    FrmPsConsultaEstadoCartera = this;
    setObjectName(QStringLiteral("TFrmPsConsultaEstadoCartera"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    // The layout takes the splitter, with the grids inside it, out of the hidden holder; the rest
    // of the designed form stays there.
    PnlContenido()->layout()->addWidget(ui_->SplCartera);
    // No dates here: the whole receivables are read.
    MostrarPanel(false);
    BtnPanel()->hide();
    PrepararVistas();
    pumClientes_ = new QMenu(this);
    pumClientes_->setObjectName(QStringLiteral("PumClientes"));
    pumClientes_->addAction(QStringLiteral("Imprimir Consulta Cartera"), this,
                            &TFrmPsConsultaEstadoCartera::ImprimirClientes);
    pumClientes_->addAction(QStringLiteral("Exportar Consulta Cartera"), this,
                            [this] { ExportarGrilla(ui_->VstClientes); });
    pumDetalle_ = new QMenu(this);
    pumDetalle_->setObjectName(QStringLiteral("PumDetalle"));
    pumDetalle_->addAction(QStringLiteral("Imprimir"), this, &TFrmPsConsultaEstadoCartera::ImprimirDetalle);
    // Both detail grids share this menu, so the grid is looked up when the action fires and not
    // when the menu is built.
    pumDetalle_->addAction(QStringLiteral("Exportar"), this, [this] { ExportarGrilla(GrillaDetalle()); });
    Popup(ui_->VstClientes, pumClientes_);
    Popup(ui_->VstEstado, pumDetalle_);
    Popup(ui_->VstMovimiento, pumDetalle_);
    // Escape in any of the three grids closes the screen (the base's filter).
    for (TGrillaConsulta* g : {ui_->VstClientes, ui_->VstEstado, ui_->VstMovimiento})
        g->installEventFilter(this);
    // A view gets a new selection model when its model is set. This connection must therefore
    // follow PrepararVistas, and would have to be made again if the grid were given another model.
    connect(ui_->VstClientes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { ClienteCambiado(actual); });
    Proteger([this] { EjecutarConsultas(Datos().Transaccion()); });
}

TFrmPsConsultaEstadoCartera::~TFrmPsConsultaEstadoCartera() {
    // The grids let go of their models before the datasets close, so no view is left reading rows
    // from a closed dataset.
    for (TGrillaConsulta* g : {ui_->VstClientes, ui_->VstEstado, ui_->VstMovimiento})
        g->setModel(nullptr);
    consulta_.Cerrar();
    if (FrmPsConsultaEstadoCartera == this)
        FrmPsConsultaEstadoCartera = nullptr;
}

TGrillaConsulta* TFrmPsConsultaEstadoCartera::VstClientes() const { return ui_->VstClientes; }
TGrillaConsulta* TFrmPsConsultaEstadoCartera::VstEstado() const { return ui_->VstEstado; }
TGrillaConsulta* TFrmPsConsultaEstadoCartera::VstMovimiento() const { return ui_->VstMovimiento; }
QTabWidget* TFrmPsConsultaEstadoCartera::PgcDetalle() const { return ui_->PgcDetalle; }
QSplitter* TFrmPsConsultaEstadoCartera::SplCartera() const { return ui_->SplCartera; }
TGrillaConsulta* TFrmPsConsultaEstadoCartera::GrillaActiva() const { return ui_->VstClientes; }

TGrillaConsulta* TFrmPsConsultaEstadoCartera::GrillaDetalle() const {
    // Any current page other than TabMovimiento, or none, falls back to VstEstado, so the result
    // is one of the two detail grids.
    return ui_->PgcDetalle->currentWidget() == ui_->TabMovimiento ? ui_->VstMovimiento : ui_->VstEstado;
}

// Each model gets its columns, footer sums and dataset before it goes into its grid. The datasets
// are members of consulta_ and are reopened in place, so these pointers are set once.
void TFrmPsConsultaEstadoCartera::PrepararVistas() {
    clientes_.SetColumnas({ColumnaConsulta("IDENTIDAD", "IDENTIDAD"), ColumnaConsulta("NOMBRE", "NOMBRE"),
                           ColumnaConsulta("SALDO_CAPITAL", "SALDO CAPITAL"),
                           ColumnaConsulta("SALDO_INTERESES", "SALDO INTERESES"),
                           ColumnaConsulta("SALDO_TOTAL", "SALDO TOTAL")});
    clientes_.SetResumenesPie(SumasCartera(TConsultaEstadoCartera::kValoresClientes));
    clientes_.SetPieVisible(true);
    clientes_.SetDataSet(&consulta_.CdsClientes);
    ui_->VstClientes->SetModelo(&clientes_);

    estado_.SetColumnas(
        {ColumnaConsulta("CAD_TIPO_FACTURA", "Tipo Factura"), ColumnaConsulta("CAD_NUMERO_FACTURA", "Número Factura"),
         ColumnaConsulta("CAD_CUOTA", "# Cuota"), ColumnaConsulta("CAD_FECHA_VENCIMIENTO", "Fecha Vencimiento"),
         ColumnaConsulta("VR_CAPITAL", "Valor Capital"), ColumnaConsulta("VR_INTCTE", "Valor Interes Corriente")});
    estado_.SetResumenesPie(SumasCartera(TConsultaEstadoCartera::kValoresEstado));
    estado_.SetPieVisible(true);
    estado_.SetDataSet(&consulta_.QryEstado);
    ui_->VstEstado->SetModelo(&estado_);

    movimiento_.SetColumnas(
        {ColumnaConsulta("TIPO_DOCUMENTO", "Tipo Documento"), ColumnaConsulta("NUMERO_DOCUMENTO", "Número Documento"),
         ColumnaConsulta("CUOTA", "Cuota"), ColumnaConsulta("FECHA_VENCIMIENTO", "Fecha Vencimiento"),
         ColumnaConsulta("FECHA_DOCUMENTO", "Fecha Documento"), ColumnaConsulta("VR_CUOTA", "Vr. Cuota "),
         ColumnaConsulta("VR_INTCTE", "Vr. Interes Cte."), ColumnaConsulta("VR_PAGADO_CUOTA", "Vr. Pagado Cuota"),
         ColumnaConsulta("VR_PAGADO_INTCTE", "Vr. Pagado Interes"),
         ColumnaConsulta("VR_CONDONACION_INTCTE", "Vr. Condonación Int."),
         ColumnaConsulta("VR_CONDONACION_MORA", "Vr. Condonación Mora"),
         ColumnaConsulta("DOCUMENTO_AFECTADO", "Documento Afectado"),
         ColumnaConsulta("CUOTA_AFECTADA", "Cuota Afectada")});
    movimiento_.SetResumenesPie(SumasCartera(TConsultaEstadoCartera::kValoresMovimiento));
    movimiento_.SetPieVisible(true);
    movimiento_.SetDataSet(&consulta_.QryMovimiento);
    ui_->VstMovimiento->SetModelo(&movimiento_);
    // The rows are shown as flat lists, without the tree view's expanding marks at the left.
    for (TGrillaConsulta* g : {ui_->VstClientes, ui_->VstEstado, ui_->VstMovimiento})
        g->setRootIsDecorated(false);
}

QString TFrmPsConsultaEstadoCartera::IdentidadActual() const {
    const datos::TClientDataSet& c = consulta_.CdsClientes;
    // Gives an empty text when the dataset is closed or has no current row, so callers need no
    // check of their own.
    return c.Active() && c.FilaActual() >= 0 ? c.FieldByName(QStringLiteral("IDENTIDAD")).AsString() : QString();
}

void TFrmPsConsultaEstadoCartera::EjecutarConsultas(fb::Transaction& tr) {
    // Customers come first because the detail is opened for the identity of their current row.
    consulta_.AbrirClientes(tr);
    consulta_.AbrirDetalle(tr, IdentidadActual());
    NombrarTipo(consulta_.QryEstado, "CAD_TIPO_FACTURA");
    NombrarTipo(consulta_.QryMovimiento, "TIPO_DOCUMENTO");
    // Changing the current index fires currentChanged, so ClienteCambiado can run from here; it
    // finds the dataset already on that row and only reads the detail again.
    if (consulta_.CdsClientes.FilaActual() >= 0)
        ui_->VstClientes->setCurrentIndex(clientes_.index(consulta_.CdsClientes.FilaActual(), 0));
    for (TGrillaConsulta* g : {ui_->VstClientes, ui_->VstEstado, ui_->VstMovimiento})
        g->AjustarColumnas();
}

void TFrmPsConsultaEstadoCartera::ClienteCambiado(const QModelIndex& actual) {
    // The index belongs to the grid, so it is turned into a dataset row first; a negative row
    // means there is no customer to show.
    const int fila = clientes_.FilaDatos(actual);
    datos::TClientDataSet& c = consulta_.CdsClientes;
    if (fila < 0 || !c.Active())
        return;
    // The dataset must move before IdentidadActual reads it. If the chosen row is 7 and the
    // dataset stands on 2, IrAFila(7) runs and the detail is opened for the customer of row 7.
    if (fila != c.FilaActual())
        c.IrAFila(fila);
    Proteger([this] { consulta_.AbrirDetalle(Datos().Transaccion(), IdentidadActual()); });
    ui_->VstEstado->AjustarColumnas();
    ui_->VstMovimiento->AjustarColumnas();
}

QString TFrmPsConsultaEstadoCartera::TituloDetalle() const {
    const datos::TClientDataSet& c = consulta_.CdsClientes;
    const bool hay = c.Active() && c.FilaActual() >= 0;
    // The title follows the shown tab and carries today's date; without a current customer both
    // name and identity are passed empty.
    return TituloDetalleCartera(GrillaDetalle() == ui_->VstMovimiento, plataforma::Hoy(),
                                hay ? c.FieldByName(QStringLiteral("NOMBRE")).AsString() : QString(),
                                IdentidadActual());
}

void TFrmPsConsultaEstadoCartera::ImprimirDetalle() { ImprimirGrilla(GrillaDetalle(), TituloDetalle()); }

void TFrmPsConsultaEstadoCartera::ImprimirClientes() { ImprimirGrilla(ui_->VstClientes, TituloImpresion()); }

void TFrmPsConsultaEstadoCartera::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    if (auto* ventana = parentWidget(); ventana && ventana->inherits("QMdiSubWindow"))
        ventana->showMaximized();
    // The detail starts folded away; the splitter opens it.
    if (!plegado_) {
        // Folding happens at the first showing only, so a later hide and show keeps the position
        // the user gave the splitter.
        plegado_ = true;
        // The sizes act as shares of the room there is: 1 and 0 give it all to the first pane and
        // collapse the second.
        ui_->SplCartera->setSizes({1, 0});
    }
}
