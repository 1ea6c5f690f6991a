/*
 * Runs the payment-mode consultation: it reads the checked stores and the dates, fills the data
 * sets of consulta_ and shows them in three grids plus a set of analysis tabs with charts. The
 * constructor binds models, grids and charts to those data sets once; later queries refill the
 * same objects. After a query DespuesDeConsultar reloads the charts and the summary labels and
 * opens view 10. From then on a double click on the tree passes the number stored in the node to
 * AplicarVista, which picks grid, columns, filter, grouping and tabs. Views 1 to 9 deal with
 * payments and 10 to 15 with invoices.
 */
#include "backoffice/reports/FrmPsConModalidadPago.h"

#include "backoffice/reports/FrmPropiedades.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/QVChComboBox.h"
#include "printing/UntExportarGrilla.h"
#include "till/documents/DocumentosDia.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui_FrmPsConModalidadPago.h"

TFrmPsConModalidadPago* FrmPsConModalidadPago = nullptr;

namespace {

// The title and the band go through UTF-8 because they carry accents, as in "TELÉFONO"; the field
// name is plain ASCII. Columns that repeat a band text are meant to stand under one heading, and
// an empty band leaves the column without one.
TColumnaConsulta Col(const char* campo, const char* titulo, const char* banda = "") {
    return {QLatin1String(campo), QString::fromUtf8(titulo), QString::fromUtf8(banda), true};
}

// The field summed must also be a column of the same model in the lists below, and the amount mask
// is the same in footers and groups.
TResumenConsulta Suma(const char* campo) { return {QLatin1String(campo), TTipoResumen::Suma, kMascaraImporte}; }

// The columns of the payment lines.
std::vector<TColumnaConsulta> ColumnasDetalle() {
    // These are all the columns the payment grid can show. AplicarVista hides them and brings back
    // a few by field name, so a field renamed here must be renamed there and in kFiltrosDetalle
    // too, with the same upper and lower case.
    return {Col("NOMBRE_ALMACEN", "ALMACEN"),
            Col("FACTURA", "FACTURA"),
            Col("FECHA", "FECHA"),
            Col("MODALIDAD", "MODALIDAD PAGO", "Pago"),
            Col("OPERADOR", "OPERADOR", "Pago"),
            Col("Nombre_tipo", "TIPO ENTIDAD", "Pago"),
            Col("Nombre_clase_tarjeta", "CLASE TARJETA", "Pago"),
            Col("Nombre_tipo_tarjeta", "TIPO TARJETA", "Pago"),
            Col("NOMBRE_CLIENTE", "CLIENTE"),
            Col("TITULAR", "TITULAR", "Soporte"),
            Col("TELEFONO", "TELÉFONO", "Soporte"),
            Col("NUMERO_AUTORIZACION", "NÚMERO AUTORIZACIÓN", "Soporte"),
            Col("NUMERO", "NÚMERO SOPORTE", "Soporte"),
            Col("AUTORIZADO", "AUTORIZADO POR", "Soporte"),
            Col("FECHA_CONSIGNACION", "FECHA CONSIGNACIÓN", "Soporte"),
            Col("VALOR", "VALOR")};
}

// One row per invoice with a column for each payment mode. This grid belongs to view 8 alone, and
// AplicarVista never hides its columns, so the whole list shows.
std::vector<TColumnaConsulta> ColumnasResumen() {
    return {Col("SALMACEN", "ALMACEN"),
            Col("SNUMERO_FACTURA", "FACTURA"),
            Col("SFECHA_FACTURA", "FECHA"),
            Col("EFECTIVO", "EFECTIVO", "Pagos"),
            Col("CHEQUE", "CHEQUE", "Pagos"),
            Col("TDEBITO", "T DEBITO", "Pagos"),
            Col("TCREDITO", "T CREDITO", "Pagos"),
            Col("CREDITO", "CREDITO", "Pagos"),
            Col("BONOS", "BONOS", "Pagos"),
            Col("STOTALPAGO", "TOTAL PAGO")};
}

// The invoice grid of views 10 to 15. Most of these columns start hidden, since AplicarVista turns
// on only the number and the main totals. The titles matter beyond display: the "CLIENTE" title of
// NOMBRE_CLIENTE is part of the text that TextoGrupo compares.
std::vector<TColumnaConsulta> ColumnasGlobal() {
    return {Col("NOMBRE_ALMACEN", "ALMACEN"),
            Col("NUMERO_FACTURA", "FACTURA"),
            Col("FECHA", "FECHA"),
            Col("TIPO_FACTURA", "TIPO FACTURA"),
            Col("cEstado", "ESTADO"),
            Col("NOMBRE_CAJA", "CAJA"),
            Col("NOMBRE_TURNO", "TURNO"),
            Col("LOGIN_USUARIO", "USUARIO"),
            Col("NOMBRE_VENDEDOR", "VENDEDOR"),
            Col("ID_CLIENTE", "ID. CLIENTE", "Cliente"),
            Col("NOMBRE_CLIENTE", "CLIENTE", "Cliente"),
            Col("cTipoCliente", "TIPO CLIENTE", "Cliente"),
            Col("CAMPOLIBRE1", "CAMPO LIBRE 1", "Cliente"),
            Col("CAMPOLIBRE2", "CAMPO LIBRE 2", "Cliente"),
            Col("NOMBRE_CODEUDOR", "CODEUDOR", "Cliente"),
            Col("TOTAL_BRUTO", "BRUTO", "Totales"),
            Col("TOTAL_DESCUENTO", "DESCUENTO", "Totales"),
            Col("TOTAL_IVA", "IVA", "Totales"),
            Col("TOTAL_CONSUMO", "CONSUMO", "Totales"),
            Col("TOTAL_NETO", "NETO", "Totales"),
            Col("TOTAL_PAGO", "PAGO", "Totales"),
            Col("TOTAL_DONACION", "DONACION", "Totales"),
            Col("TOTAL_VUELTAS", "VUELTAS", "Totales"),
            Col("TOTAL_ABONOS", "ABONOS", "Totales"),
            Col("EFECTIVO", "EFECTIVO", "Pagos"),
            Col("TDEBITO", "T DEBITO", "Pagos"),
            Col("TCREDITO", "T CREDITO", "Pagos"),
            Col("CHEQUE", "CHEQUE", "Pagos"),
            Col("BONOS", "BONOS", "Pagos"),
            Col("CREDITO", "CREDITO", "Pagos"),
            Col("ANTICIPOS", "ANTICIPOS", "Pagos"),
            Col("VALES", "VALES", "Pagos"),
            Col("DTO_TOTAL_ADICIONAL", "DTO. ADICIONAL"),
            Col("DTO_TOTAL", "DTO. TOTAL"),
            Col("cDescuentoBono", "DESCUENTO BONO"),
            Col("VR_FINANCIACION_TOTAL", "FINANCIACIÓN"),
            Col("VR_PAGO_TOTAL", "PAGO TOTAL"),
            Col("TOTAL_RETEICA", "RETEICA", "Retenciones"),
            Col("TOTAL_RETEIVA", "RETEIVA", "Retenciones"),
            Col("TOTAL_RETEFUENTE", "RETEFUENTE", "Retenciones"),
            Col("EXENCION_IVA", "EXENCIÓN IVA"),
            Col("NUM_ITEMS_FAC", "ITEMS FACTURADOS"),
            Col("NUM_ITEMS_DEV", "ITEMS DEVUELTOS"),
            Col("NOMBRE_FUNDACION", "FUNDACIÓN")};
}

// The analysis of each tab: its data set, label and value fields, chart
// title and type, and the mask of its shares.
struct DefinicionAnalisis {
    // A pointer to member, so the table can be constant and shared; PrepararVistas joins it to the
    // form's own consulta_ to reach the real data set.
    datos::TClientDataSet TConsultaModalidadPago::*datos;
    const char* etiqueta;
    const char* titulo;
    const char* valor;
    const char* tituloGrafica;
    TTipoGrafica tipo;
    const char* mascaraPorcentaje;
};

// The position of a row is its key: row i feeds analisis_[i], the widgets cxGridAnalisis and
// ChtAnalisis with suffix i, and tab i. Row 0, for example, goes to cxGridAnalisis0 and
// ChtAnalisis0. Reordering rows without the tabs and widgets would put data under the wrong title,
// and there must be a row for each index below kAnalisis.
const DefinicionAnalisis kAnalisisDef[] = {
    {&TConsultaModalidadPago::ibqryResumenGrafico, "DESCRIPCION", "MODALIDAD", "VALOR",
     "Porcentaje sobre total obtenido", TTipoGrafica::Barras, ",0.00"},
    {&TConsultaModalidadPago::ibqryAnalisisTipo, "cTipoEntidad", "TIPO ENTIDAD", "VALOR", "Porcentaje por tipo entidad",
     TTipoGrafica::Torta, ",0.00 %"},
    {&TConsultaModalidadPago::ibqryAnalisisEntidad, "cEntidad", "OPERADOR", "VALOR", "Analisis por operador",
     TTipoGrafica::Horizontal, ",0.00 %"},
    {&TConsultaModalidadPago::ibqryAnalisisClaseTarjeta, "cNombreTipo", "TIPO TARJETA", "VALOR",
     "Analisis por tipo de tarjeta", TTipoGrafica::Barras, ",0.00 %"},
    {&TConsultaModalidadPago::ibqryCajas, "DESCRIPCION", "CAJA", "NETO", "Estadistica de cajas", TTipoGrafica::Barras,
     ",0.00"},
    {&TConsultaModalidadPago::ibqryTurno, "NOMBRE", "TURNO", "NETO", "Estadistica de turnos", TTipoGrafica::Barras,
     ",0.00"},
    {&TConsultaModalidadPago::ibqClientes, "cNombreTipo", "TIPO CLIENTE", "NETO", "Estadistica Clientes",
     TTipoGrafica::Barras, ",0.00"},
};

// The filters of the payment views: the payment-mode descriptions as stored.
struct FiltroDetalle {
    // The number held by the tree node, then the value MODALIDAD must equal, then the columns
    // added to FACTURA, FECHA and VALOR.
    int nodo;
    const char* modalidad;
    std::vector<const char*> columnas;
};

// The texts are compared with the data, so they differ from the tree labels on purpose: node 5
// reads "Cheques" but filters "Cheque", and node 7 reads "Crédito" but filters "Credito".
// Correcting an accent here would change which rows match.
const FiltroDetalle kFiltrosDetalle[] = {
    {2, "Efectivo", {}},
    {3, "Tarjeta Débito", {"OPERADOR", "Nombre_tipo_tarjeta"}},
    {4, "Tarjeta Crédito", {"OPERADOR", "TITULAR", "AUTORIZADO", "NUMERO", "Nombre_tipo_tarjeta"}},
    {5, "Cheque", {"OPERADOR", "TITULAR", "AUTORIZADO", "NUMERO", "FECHA_CONSIGNACION"}},
    {6, "Bonos", {"OPERADOR", "TITULAR", "NUMERO"}},
    {7, "Credito", {"NOMBRE_CLIENTE"}},
};

}  // namespace

// Order counts here: the widgets must exist before they are looked up and connected, the models
// are bound before any query, and FormCreate comes last because it fills the stores and loads the
// defaults into finished controls.
TFrmPsConModalidadPago::TFrmPsConModalidadPago()
    : TFrmConsultaBase(QStringLiteral("Resumen de movimiento")),
      ui_(std::make_unique<Ui::TFrmPsConModalidadPago>()) {
    FrmPsConModalidadPago = this;
    setObjectName(QStringLiteral("TFrmPsConModalidadPago"));
    // A hidden host for the designed widgets. setupUi builds everything inside it, then the filter
    // panel and the results splitter are moved into the base form's layouts, which gives them a
    // new parent and makes them visible with the form.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosModalidad);
    PnlContenido()->layout()->addWidget(ui_->PnlResultados);
    // The two parts of the splitter share the extra space 3 to 2, so of 500 spare pixels the first
    // gets about 300.
    ui_->PnlResultados->setStretchFactor(0, 3);
    ui_->PnlResultados->setStretchFactor(1, 2);

    mnuColor_ = new QAction(QStringLiteral("Vista preliminar color"), this);
    PumConsulta()->insertAction(MnuImprimir(), mnuColor_);
    connect(mnuColor_, &QAction::triggered, this, &TFrmPsConModalidadPago::MnuVistaPreliminarColorClick);
    mnuExpandir_ = PumConsulta()->addAction(QStringLiteral("Expandir grupos"));
    mnuExpandir_->setCheckable(true);
    connect(mnuExpandir_, &QAction::triggered, this, &TFrmPsConModalidadPago::MnuExpandirGruposClick);
    mnuConGrafica_ = PumConsulta()->addAction(QStringLiteral("Vista con gráfica"), this,
                                              &TFrmPsConModalidadPago::MnuVistaConGraficaClick);
    // Decided each time the menu opens, because the active grid changes with the view. The summary
    // grid is never grouped, so there is nothing to expand in it.
    connect(PumConsulta(), &QMenu::aboutToShow, this,
            [this] { mnuExpandir_->setVisible(GrillaActiva() != TvConResumen()); });

    for (TGrillaConsulta* g : {TvConDetalle(), TvConResumen(), TvConGlobal()})
        ConectarPopup(g);
    // Buttons and grids are found by the number in their object names, so the form design must
    // hold one of each for every index below kAnalisis; neither lookup is checked for null. The
    // index is captured by value because the loop variable is gone when the click arrives.
    for (int i = 0; i < kAnalisis; ++i) {
        auto* boton = findChild<QToolButton*>(QStringLiteral("BtnGrafica%1").arg(i));
        boton->setProperty("tag", i);
        connect(boton, &QToolButton::clicked, this, [this, i] { SpeedButton7Click(i); });
        GrillaAnalisis(i)->installEventFilter(this);
    }
    // Only a double click applies a view; moving the selection changes nothing in the grids.
    connect(ui_->dxTvConsultas, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* nodo) { dxTvConsultasDblClick(nodo); });
    PrepararVistas();
    ConstruirArbol();
    FormCreate();
}

// The grids are child widgets, destroyed by the base class after this form's members. They are
// detached from the models first, so that they do not keep pointing at models and data sets that
// are already closed or gone.
TFrmPsConModalidadPago::~TFrmPsConModalidadPago() {
    for (TGrillaConsulta* g : {TvConDetalle(), TvConResumen(), TvConGlobal()})
        g->setModel(nullptr);
    for (int i = 0; i < kAnalisis; ++i)
        GrillaAnalisis(i)->setModel(nullptr);
    consulta_.Cerrar();
    // Cleared only if it still points here, since a form created later would have put its own
    // address in it.
    if (FrmPsConModalidadPago == this)
        FrmPsConModalidadPago = nullptr;
}

TQVChComboBox* TFrmPsConModalidadPago::CbAlmacen() const { return ui_->cbAlmacen; }
QTreeWidget* TFrmPsConModalidadPago::DxTvConsultas() const { return ui_->dxTvConsultas; }
QStackedWidget* TFrmPsConModalidadPago::CxGridConsulta() const { return ui_->cxGridConsulta; }
TGrillaConsulta* TFrmPsConModalidadPago::TvConDetalle() const { return ui_->tvConDetalle; }
TGrillaConsulta* TFrmPsConModalidadPago::TvConResumen() const { return ui_->tvConResumen; }
TGrillaConsulta* TFrmPsConModalidadPago::TvConGlobal() const { return ui_->tvConGlobal; }
QTabWidget* TFrmPsConModalidadPago::PgcAnalisis() const { return ui_->PgcAnalisis; }
// The widget is looked up by name at each call, and an index without a widget gives null.
TGrillaConsulta* TFrmPsConModalidadPago::GrillaAnalisis(int analisis) const {
    return findChild<TGrillaConsulta*>(QStringLiteral("cxGridAnalisis%1").arg(analisis));
}
TGraficaConsulta* TFrmPsConModalidadPago::Grafica(int analisis) const {
    return findChild<TGraficaConsulta*>(QStringLiteral("ChtAnalisis%1").arg(analisis));
}
QLabel* TFrmPsConModalidadPago::EtiquetaResumen(const QString& nombre) const { return findChild<QLabel*>(nombre); }

// Binds each model to its data set and grid once. The data sets are members of consulta_, so their
// addresses hold for the life of the form and a new query needs no new binding.
void TFrmPsConModalidadPago::PrepararVistas() {
    detalle_.SetColumnas(ColumnasDetalle());
    // The count on FACTURA counts payment lines, not distinct invoices: an invoice paid with cash
    // and a card has two lines here. Its mask also carries the caption.
    detalle_.SetResumenesPie(
        {{QStringLiteral("FACTURA"), TTipoResumen::Cuenta, QStringLiteral("Totales: 0")}, Suma("VALOR")});
    detalle_.SetResumenesGrupo(
        {{QStringLiteral("FACTURA"), TTipoResumen::Cuenta, QStringLiteral("Totales: ,0.00")}, Suma("VALOR")});
    detalle_.SetPieVisible(true);
    detalle_.SetPieGruposVisible(true);
    detalle_.SetDataSet(&consulta_.QryConDetalle);
    TvConDetalle()->SetModelo(&detalle_);

    resumen_.SetColumnas(ColumnasResumen());
    std::vector<TResumenConsulta> pieResumen = {
        {QStringLiteral("SNUMERO_FACTURA"), TTipoResumen::Cuenta, QStringLiteral("Facturas: ,0")}};
    for (const char* c : {"EFECTIVO", "CHEQUE", "TDEBITO", "TCREDITO", "CREDITO", "BONOS", "STOTALPAGO"})
        pieResumen.push_back(Suma(c));
    resumen_.SetResumenesPie(pieResumen);
    resumen_.SetPieVisible(true);
    resumen_.SetDataSet(&consulta_.QryConResumen);
    TvConResumen()->SetModelo(&resumen_);

    global_.SetColumnas(ColumnasGlobal());
    // The two lists differ. Groups also add up NUM_ITEMS_DEV, NUM_ITEMS_FAC and cDescuentoBono,
    // while the additional and total discounts, financing, VR_PAGO_TOTAL, advances and
    // withholdings are summed in the footer only. A new amount column has to be added to each list
    // where its total is wanted.
    std::vector<TResumenConsulta> pie, grupo;
    for (const char* c : {"BONOS",           "CHEQUE",
                          "CREDITO",         "EFECTIVO",
                          "TCREDITO",        "TDEBITO",
                          "TOTAL_ABONOS",    "TOTAL_BRUTO",
                          "TOTAL_CONSUMO",   "TOTAL_DESCUENTO",
                          "TOTAL_DONACION",  "TOTAL_IVA",
                          "TOTAL_NETO",      "TOTAL_PAGO",
                          "TOTAL_VUELTAS",   "DTO_TOTAL_ADICIONAL",
                          "DTO_TOTAL",       "VR_FINANCIACION_TOTAL",
                          "VR_PAGO_TOTAL",   "ANTICIPOS",
                          "TOTAL_RETEICA",   "TOTAL_RETEIVA",
                          "TOTAL_RETEFUENTE"})
        pie.push_back(Suma(c));
    for (const char* c : {"BONOS", "CHEQUE", "CREDITO", "EFECTIVO", "NUM_ITEMS_DEV", "NUM_ITEMS_FAC", "TCREDITO",
                          "TDEBITO", "TOTAL_ABONOS", "TOTAL_BRUTO", "TOTAL_CONSUMO", "TOTAL_DESCUENTO",
                          "TOTAL_DONACION", "TOTAL_IVA", "TOTAL_NETO", "TOTAL_PAGO", "TOTAL_VUELTAS", "cDescuentoBono"})
        grupo.push_back(Suma(c));
    global_.SetResumenesPie(pie);
    global_.SetResumenesGrupo(grupo);
    global_.SetPieVisible(true);
    global_.SetPieGruposVisible(true);
    // The customer grouping's row of the invoices without customer.
    global_.TextoGrupo = [](const QString& titulo, const QString& texto) {
        // Title "CLIENTE" with an empty name gives exactly "CLIENTE : ", trailing space included,
        // and only that text is replaced; "CAJA : " stays as it is. Changing the column title or
        // the separator would stop the match.
        const QString t = titulo + QStringLiteral(" : ") + texto;
        return t == u"CLIENTE : " ? QStringLiteral("CLIENTES MOSTRADOR") : t;
    };
    global_.SetDataSet(&consulta_.QryConGlobal);
    TvConGlobal()->SetModelo(&global_);

    for (int i = 0; i < kAnalisis; ++i) {
        // Each analysis has three columns: label, value and share. The value column uses its field
        // name as title, so it reads VALOR or NETO.
        const DefinicionAnalisis& d = kAnalisisDef[i];
        TModeloConsulta& m = analisis_[size_t(i)];
        m.SetColumnas({Col(d.etiqueta, d.titulo), Col(d.valor, d.valor), Col("cPorcentaje", "PORCENTAJE")});
        m.SetResumenesPie(
            {Suma(d.valor), {QStringLiteral("cPorcentaje"), TTipoResumen::Suma, QLatin1String(d.mascaraPorcentaje)}});
        m.SetPieVisible(true);
        m.SetDataSet(&(consulta_.*d.datos));
        GrillaAnalisis(i)->SetModelo(&m);
        GrillaAnalisis(i)->setRootIsDecorated(false);
        GrillaAnalisis(i)->header()->setSectionResizeMode(QHeaderView::Stretch);
        // The chart draws from the same data set as the grid above it, so both show the same
        // figures, but it has to be told to reload after a query.
        Grafica(i)->Asignar(&(consulta_.*d.datos), QLatin1String(d.etiqueta), QLatin1String(d.valor), d.tipo,
                            QString::fromUtf8(d.tituloGrafica));
    }
}

// Each node carries its view number in Qt::UserRole, and the number, not the text or position,
// selects the view. The two top nodes repeat the number of their "General" child, 10 and 1, so a
// double click on a heading opens that view.
void TFrmPsConModalidadPago::ConstruirArbol() {
    QTreeWidget* t = ui_->dxTvConsultas;
    const auto nodo = [](QTreeWidgetItem* padre, const char* texto, int numero) {
        auto* n = new QTreeWidgetItem(padre, {QString::fromUtf8(texto)});
        n->setData(0, Qt::UserRole, numero);
        return n;
    };
    auto* resumen = new QTreeWidgetItem(t, {QStringLiteral("Movimiento Resumen")});
    resumen->setData(0, Qt::UserRole, 10);
    nodo(resumen, "General", 10);
    nodo(resumen, "Por Caja", 11);
    nodo(resumen, "Por turno", 12);
    nodo(resumen, "Por Fecha", 13);
    nodo(resumen, "Por Cliente", 14);
    nodo(resumen, "Donaciones", 15);
    auto* modalidad = new QTreeWidgetItem(t, {QStringLiteral("Modalidad de pago")});
    modalidad->setData(0, Qt::UserRole, 1);
    nodo(modalidad, "General", 1);
    nodo(modalidad, "Por modalidad", 9);
    nodo(modalidad, "Efectivo", 2);
    nodo(modalidad, "Tarjeta débito", 3);
    nodo(modalidad, "Tarjeta crédito", 4);
    nodo(modalidad, "Cheques", 5);
    nodo(modalidad, "Bonos", 6);
    nodo(modalidad, "Crédito", 7);
    nodo(modalidad, "Resumen", 8);
    t->expandAll();
}

// Top nodes are skipped because they share their number with a child: Nodo(10) gives "General",
// not "Movimiento Resumen". An unknown number gives null.
QTreeWidgetItem* TFrmPsConModalidadPago::Nodo(int numero) const {
    QTreeWidgetItemIterator it(ui_->dxTvConsultas);
    for (; *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toInt() == numero)
            return *it;
    return nullptr;
}

// Stops at the first step that fails, so the defaults are loaded only when the stores were listed
// and the entity check succeeded.
void TFrmPsConModalidadPago::FormCreate() {
    if (!LlenarAlmacenes(*ui_->cbAlmacen))
        return;
    try {
        // Kept for the life of the form: AplicarVista uses it again whenever it rebuilds the tabs,
        // so that the entity and operator tabs stay hidden where there is no such data.
        conEntidades_ = ConDatosModalidadPago(Datos().Transaccion());
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return;
    }
    ui_->PgcAnalisis->setTabVisible(TipoEntidad, conEntidades_);
    ui_->PgcAnalisis->setTabVisible(Operador, conEntidades_);
    CargarDefectos();
}

// Maximizes only inside an MDI area; the parent is tested because the form can also be shown
// without one.
void TFrmPsConModalidadPago::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    if (auto* ventana = parentWidget(); ventana && ventana->inherits("QMdiSubWindow"))
        ventana->showMaximized();
}

// Runs with the transaction it is given. The number of steps is announced before the query starts,
// so that the step numbers reported by the callback have a known total.
void TFrmPsConModalidadPago::EjecutarConsultas(fb::Transaction& tr) {
    TParametrosModalidadPago p;
    p.desde = CxFechaInicio()->date();
    p.hasta = CxFechaFinal()->date();
    p.almacenes = CodigosMarcados(ui_->cbAlmacen->Items(), ui_->cbAlmacen->ItemsMarcados());
    ProgresoPasos(TConsultaModalidadPago::kPasos);
    consulta_.EjecutarConsultas(tr, p, [this](int paso) { Progreso(paso); });
}

// The order is deliberate: the field text and the charts are set first, then the tree is placed on
// "General" and its view applied, so every query ends in view 10 whatever view was open before.
void TFrmPsConModalidadPago::DespuesDeConsultar() {
    // Changes only the text shown for the invoice type; the stored code stays in the field. The
    // lookup may find no field, hence the test.
    if (datos::TField* f = consulta_.QryConGlobal.FindField(QStringLiteral("TIPO_FACTURA")))
        f->OnGetText = [](datos::TField& c, QString& texto, bool) { texto = TextoTipoFactura(c.AsString()); };
    for (int i = 0; i < kAnalisis; ++i)
        Grafica(i)->Recargar();
    MostrarResumenModalidad();
    QTreeWidgetItem* general = Nodo(10);
    ui_->dxTvConsultas->setCurrentItem(general);
    AjustarVistas();
    dxTvConsultasDblClick(general);
}

// Label and field names are built from each pair: "TDebito" with "TDEBITO" fills LblValorTDebito
// from TDEBITO and LblPorTDebito from POR_TDEBITO. The labels must exist in the form under those
// names.
void TFrmPsConModalidadPago::MostrarResumenModalidad() {
    datos::TClientDataSet& a = consulta_.ibSqlAnalisis;
    const std::pair<const char*, const char*> partes[] = {{"Efectivo", "EFECTIVO"}, {"Cheque", "CHEQUE"},
                                                          {"TDebito", "TDEBITO"},   {"TCredito", "TCREDITO"},
                                                          {"Credito", "CREDITO"},   {"Bonos", "BONOS"}};
    // With a closed or empty data set the amounts are written as zero, which also wipes the
    // figures of an earlier query.
    const bool hay = a.Active() && !a.IsEmpty();
    for (const auto& [nombre, campo] : partes) {
        const QString c = QLatin1String(campo);
        EtiquetaResumen(QStringLiteral("LblValor") + QLatin1String(nombre))
            ->setText(FormatearImporte(hay ? a.FieldByName(c).AsFloat() : 0));
        EtiquetaResumen(QStringLiteral("LblPor") + QLatin1String(nombre))
            ->setText(
                FormatFloat(QStringLiteral(",0.00 %"), hay ? a.FieldByName(QStringLiteral("POR_") + c).AsFloat() : 0));
    }
    EtiquetaResumen(QStringLiteral("LblValorTotal"))
        ->setText(FormatearImporte(hay ? a.FieldByName(QStringLiteral("TOTAL")).AsFloat() : 0));
    EtiquetaResumen(QStringLiteral("LblPorTotal"))->setText(QStringLiteral("100.00 %"));
}

void TFrmPsConModalidadPago::AjustarVistas() {
    for (TGrillaConsulta* g : {TvConDetalle(), TvConResumen(), TvConGlobal()})
        g->AjustarColumnas();
}

// Nodo can return null, and DespuesDeConsultar passes its result straight on, hence the test.
void TFrmPsConModalidadPago::dxTvConsultasDblClick(QTreeWidgetItem* nodo) {
    if (!nodo)
        return;
    AplicarVista(nodo->data(0, Qt::UserRole).toInt());
}

// Each view is built from scratch instead of from the previous one. Numbers outside 1 to 15 are
// ignored before anything is touched.
void TFrmPsConModalidadPago::AplicarVista(int numero) {
    if (numero < 1 || numero > 15)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    vista_ = numero;
    // Every view starts from its few columns, no filter and no grouping.
    consulta_.QryConDetalle.SetFiltered(false);
    // The cases below only add columns and set the filter or grouping they need, so leftovers must
    // go first; otherwise the cheque columns of view 5 would remain in view 2.
    detalle_.SetAgrupacion({});
    detalle_.OcultarTodas();
    for (const char* c : {"FACTURA", "FECHA", "VALOR"})
        detalle_.SetColumnaVisible(QLatin1String(c), true);
    consulta_.QryConGlobal.SetFiltered(false);
    global_.SetAgrupacion({});
    global_.OcultarTodas();
    for (const char* c :
         {"NUMERO_FACTURA", "TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_NETO", "TOTAL_PAGO", "TOTAL_CONSUMO"})
        global_.SetColumnaVisible(QLatin1String(c), true);
    QTabWidget* pgc = ui_->PgcAnalisis;
    // All tabs are hidden first and the group for this view is then shown: payments up to 9,
    // invoices from 10. The current tab is set after its page is visible.
    for (int i = 0; i < kAnalisis; ++i)
        pgc->setTabVisible(i, false);
    if (numero <= 9) {
        pgc->setTabVisible(Modalidad, true);
        pgc->setTabVisible(TipoTarjeta, true);
        pgc->setTabVisible(TipoEntidad, conEntidades_);
        pgc->setTabVisible(Operador, conEntidades_);
        pgc->setCurrentIndex(Modalidad);
    } else {
        pgc->setTabVisible(Caja, true);
        pgc->setTabVisible(Turno, true);
        pgc->setTabVisible(Cliente, true);
        pgc->setCurrentIndex(Caja);
    }
    // The test for 8 must precede the others. So 8 opens the summary grid, 10 to 15 the invoice
    // grid, and 1 to 7 and 9 the payment lines.
    TGrillaConsulta* vista = numero == 8 ? TvConResumen() : numero >= 10 ? TvConGlobal() : TvConDetalle();
    if (ui_->cxGridConsulta->currentWidget() != vista)
        ui_->cxGridConsulta->setCurrentWidget(vista);

    try {
        switch (numero) {
        case 1:
        case 9:
            for (const char* c : {"MODALIDAD", "FECHA", "NOMBRE_CLIENTE", "OPERADOR", "Nombre_tipo_tarjeta",
                                  "Nombre_clase_tarjeta", "Nombre_tipo"})
                detalle_.SetColumnaVisible(QLatin1String(c), true);
            detalle_.SetColumnaVisible(QStringLiteral("NUMERO"), false);
            if (numero == 9)
                detalle_.SetAgrupacion(QStringLiteral("MODALIDAD"));
            break;
        // The one case that asks for data with a transaction; the others rearrange the rows of
        // data sets already bound.
        case 8: consulta_.AbrirResumen(Datos().Transaccion()); break;
        case 11: global_.SetAgrupacion(QStringLiteral("NOMBRE_CAJA")); break;
        case 12: global_.SetAgrupacion(QStringLiteral("NOMBRE_TURNO")); break;
        case 13: global_.SetAgrupacion(QStringLiteral("FECHA")); break;
        case 14: global_.SetAgrupacion(QStringLiteral("NOMBRE_CLIENTE")); break;
        case 15:
            global_.SetColumnaVisible(QStringLiteral("TOTAL_DONACION"), true);
            // Both tests are needed, because an invoice without a foundation may hold null or an
            // empty text.
            consulta_.QryConGlobal.SetFilter(
                QStringLiteral("NOMBRE_FUNDACION IS NOT NULL AND NOT (NOMBRE_FUNDACION LIKE '')"));
            consulta_.QryConGlobal.SetFiltered(true);
            global_.SetAgrupacion(QStringLiteral("NOMBRE_FUNDACION"));
            break;
        // Serves views 2 to 7, and also 10, which matches no row and so keeps the plain columns.
        // View 3 adds OPERADOR and Nombre_tipo_tarjeta and keeps the lines whose MODALIDAD is
        // 'Tarjeta Débito'.
        default:
            for (const FiltroDetalle& f : kFiltrosDetalle) {
                if (f.nodo != numero)
                    continue;
                for (const char* c : f.columnas)
                    detalle_.SetColumnaVisible(QLatin1String(c), true);
                consulta_.QryConDetalle.SetFilter(
                    QStringLiteral("MODALIDAD = '%1'").arg(QString::fromUtf8(f.modalidad)));
                consulta_.QryConDetalle.SetFiltered(true);
            }
            break;
        }
    } catch (const plataforma::Error& e) {
        // The wait cursor is restored on this path too, and before the message, so the dialog does
        // not appear under it. Qt stacks override cursors, so each set needs its own restore.
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // The menu's check mark outlives a change of view, so it is applied again to the grouping just
    // set.
    if (mnuExpandir_->isChecked())
        TvConDetalle()->ExpandirGrupos(true);
    // Comes after the columns are chosen, since the widths depend on which are visible.
    AjustarVistas();
    QApplication::restoreOverrideCursor();
}

TGrillaConsulta* TFrmPsConModalidadPago::GrillaActiva() const {
    // The cast is unchecked, so every page of this stack must be a TGrillaConsulta itself, not a
    // panel that contains one.
    return static_cast<TGrillaConsulta*>(ui_->cxGridConsulta->currentWidget());
}

QString TFrmPsConModalidadPago::TituloImpresion() const { return QStringLiteral("Consulta Resumen"); }

void TFrmPsConModalidadPago::MnuVistaPreliminarColorClick() {
    VistaPreliminar(GrillaActiva(), QStringLiteral("Consulta detalle"));
}

void TFrmPsConModalidadPago::MnuExpandirGruposClick() { TvConDetalle()->ExpandirGrupos(mnuExpandir_->isChecked()); }

void TFrmPsConModalidadPago::MnuVistaConGraficaClick() {
    // The grid, then each visible analysis with its chart.
    std::vector<impresion::TAnexoImpresion> anexos;
    // Follows the tabs AplicarVista left visible, so the printout matches the view: in view 10 it
    // attaches Caja, Turno and Cliente. The chart is taken as a picture of the widget, which also
    // works for a tab that is not in front.
    for (int i = 0; i < kAnalisis; ++i) {
        if (!ui_->PgcAnalisis->isTabVisible(i))
            continue;
        anexos.push_back(
            {ui_->PgcAnalisis->tabText(i), OrigenDeGrilla(GrillaAnalisis(i)), Grafica(i)->grab().toImage()});
    }
    VistaPreliminar(GrillaActiva(), QStringLiteral("Consulta detalle con gráficos"), anexos);
}

// The tag is the analysis index given to the button in the constructor. If the chart cannot be
// handed to the dialog, the dialog is deleted without being shown and a message takes its place.
void TFrmPsConModalidadPago::SpeedButton7Click(int tag) {
    TGraficaConsulta* grafica = Grafica(tag);
    if (!grafica)
        return;
    auto* dialogo = new TFrmPropiedades(this);
    try {
        dialogo->AsignarGrafica(grafica, grafica->DataSet());
    } catch (const plataforma::Error&) {
        MensajeDlg(kMensajeErrorCambiarGrafica, {}, mtError, mbOK);
        delete dialogo;
        return;
    }
    dialogo->exec();
}
