/*
 * Compares sales, margin and growth by classification or by article, over two datasets that each
 * have a model and a grid on a shared stack. The tree's eight views drive it: vista_ picks the
 * ordering and modo_, 'G' for classifications or 'P' for articles, picks the dataset that is read
 * and the grid on show. A query runs through EjecutarConsultas and then DespuesDeConsultar, which
 * turns the page, filters by level and sorts. A click on a view of the same mode skips the reading
 * and repeats only the second step. FormCreate runs the first query once the views and the tree
 * exist.
 */
#include "backoffice/reports/FrmPsConVentasPorClasificacion.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/reports/VentasPorClasificacion.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/QVChComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "ui_FrmPsConVentasPorClasificacion.h"

TFrmPsConVentasPorClasificacion* FrmPsConVentasPorClasificacion = nullptr;

namespace {

TColumnaConsulta Col(const char* campo, const char* titulo, bool visible = true) {
    return {QLatin1String(campo), QString::fromUtf8(titulo), {}, visible};
}

// Every sum of a footer shares one amount mask, quantities included.
std::vector<TResumenConsulta> Sumas(std::initializer_list<const char*> campos) {
    std::vector<TResumenConsulta> s;
    for (const char* c : campos)
        s.push_back({QLatin1String(c), TTipoResumen::Suma, kMascaraImporte});
    return s;
}

// The ordering of each view of the tree: its field and whether it runs
// from the largest.
struct TOrdenVista {
    const char* campo;
    bool descendente;
};
// Indexed by the view's number less one, so it must keep the order of the nodes in ConstruirArbol:
// view 7, "Más rentables" of the articles, takes entry 6, RENTABILIDAD from the largest.
const TOrdenVista kOrdenes[] = {{"CODIGO", false}, {"BASE", true}, {"RENTABILIDAD", true}, {"INCREMENTO", true},
                                {"NOMBRE", true},  {"BASE", true}, {"RENTABILIDAD", true}, {"INCREMENTO", true}};

void Ordenar(datos::TClientDataSet& ds, const TOrdenVista& orden) {
    // A dataset not yet read, or one without the field, is left as it is.
    if (!ds.Active() || !ds.FindField(QLatin1String(orden.campo)))
        return;
    // Both kinds of earlier ordering are removed first, since the last call may have left field
    // names or an index already called ORDEN.
    ds.SetIndexFieldNames({});
    ds.ClearIndexes();
    // Field names alone sort upwards; running from the largest takes a named index with the
    // descending option.
    if (orden.descendente) {
        ds.AddIndex(QStringLiteral("ORDEN"), QLatin1String(orden.campo), datos::ixDescending);
        ds.SetIndexName(QStringLiteral("ORDEN"));
    } else {
        ds.SetIndexFieldNames(QLatin1String(orden.campo));
    }
}

}  // namespace

TFrmPsConVentasPorClasificacion::TFrmPsConVentasPorClasificacion()
    : TFrmConsultaBase(QStringLiteral("Incremento y rentabilidad")),
      ui_(std::make_unique<Ui::TFrmPsConVentasPorClasificacion>()) {
    FrmPsConVentasPorClasificacion = this;
    setObjectName(QStringLiteral("TFrmPsConVentasPorClasificacion"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosClasificacion);
    PnlContenido()->layout()->addWidget(ui_->cxGridConsulta);

    // The popup: "Vista preliminar", "Guardar como", "Imprimir", "Configuración ...".
    MnuExportar()->setText(QStringLiteral("Guardar como"));
    // Taking the action out and inserting it again moves it to just before "Imprimir".
    PumConsulta()->removeAction(MnuExportar());
    PumConsulta()->insertAction(MnuImprimir(), MnuExportar());
    MnuConfiguraciones()->setText(QStringLiteral("Configuración ..."));
    Atajo(MnuVistaPreliminar(), QKeySequence(Qt::CTRL | Qt::Key_P));
    Atajo(MnuExportar(), QKeySequence(Qt::CTRL | Qt::Key_G));
    Atajo(MnuImprimir(), QKeySequence(Qt::CTRL | Qt::Key_I));

    for (TGrillaConsulta* g : {CxGridConsDBTbVw(), CxGridConsDBTbVw1()})
        ConectarPopup(g);
    ui_->cbAlmacen->installEventFilter(this);
    connect(ui_->dxTvConsultas, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* nodo) { dxTvConsultasClick(nodo); });
    // Sent only when the user chooses an item, so filling the box in FormCreate does not start the
    // filter.
    connect(ui_->cxComboBox, &QComboBox::activated, this, &TFrmPsConVentasPorClasificacion::cxComboBoxChange);
    CxFechaInicio()->setDate(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    PrepararVistas();
    ConstruirArbol();
    // Comes last because it runs a query that needs the models, grids and tree prepared above.
    FormCreate();
}

TFrmPsConVentasPorClasificacion::~TFrmPsConVentasPorClasificacion() {
    // Taken apart from the outside in: grids let go of the models, the models of the datasets, and
    // only then are the datasets emptied, so no view looks at data that is going away.
    for (TGrillaConsulta* g : {CxGridConsDBTbVw(), CxGridConsDBTbVw1()})
        g->SetModelo(nullptr);
    clases_.SetDataSet(nullptr);
    articulos_.SetDataSet(nullptr);
    VaciarConsulta(QryConVentas);
    VaciarConsulta(QryConArticulos);
    if (FrmPsConVentasPorClasificacion == this)
        FrmPsConVentasPorClasificacion = nullptr;
}

TQVChComboBox* TFrmPsConVentasPorClasificacion::CbAlmacen() const { return ui_->cbAlmacen; }
QComboBox* TFrmPsConVentasPorClasificacion::CxComboBox() const { return ui_->cxComboBox; }
QTreeWidget* TFrmPsConVentasPorClasificacion::DxTvConsultas() const { return ui_->dxTvConsultas; }
QStackedWidget* TFrmPsConVentasPorClasificacion::CxGridConsulta() const { return ui_->cxGridConsulta; }
TGrillaConsulta* TFrmPsConVentasPorClasificacion::CxGridConsDBTbVw() const { return ui_->cxGridConsDBTbVw; }
TGrillaConsulta* TFrmPsConVentasPorClasificacion::CxGridConsDBTbVw1() const { return ui_->cxGridConsDBTbVw1; }

void TFrmPsConVentasPorClasificacion::PrepararVistas() {
    clases_.SetColumnas({Col("CODIGO", "CODIGO"), Col("DESCRIPCION", "DESCRIPCION"), Col("CANTIDAD", "CANTIDAD"),
                         Col("BRUTO", "TOTAL BRUTO"), Col("DESCUENTO", "DESCUENTO"), Col("IVA", "TOTAL IVA", false),
                         Col("CONSUMO", "TOTAL CONSUMO", false), Col("BASE", "TOTAL BASE"), Col("COSTO", "COSTO TOTAL"),
                         Col("MARGENBRUTO", "MARGEN BRUTO"), Col("RENTABILIDAD", "RENTABILIDAD (%)"),
                         Col("INCREMENTO", "INCREMENTO (%)"), Col("NETO", "NETO", false)});
    // The two percentage columns have no sum, because adding percentages of different rows would
    // mean nothing.
    clases_.SetResumenesPie(
        Sumas({"CANTIDAD", "BRUTO", "DESCUENTO", "IVA", "CONSUMO", "BASE", "COSTO", "MARGENBRUTO"}));
    clases_.SetPieVisible(true);
    clases_.SetDataSet(&QryConVentas);
    CxGridConsDBTbVw()->SetModelo(&clases_);
    CxGridConsDBTbVw()->setRootIsDecorated(false);

    // The same figures per article, led by its name; the codes, the taxes and the net amount start
    // hidden.
    articulos_.SetColumnas({Col("NOMBRE", "ARTICULO"), Col("CANTIDAD", "CANTIDAD"), Col("BRUTO", "TOTAL BRUTO"),
                            Col("DESCUENTO", "DESCUENTO"), Col("BASE", "TOTAL BASE"), Col("COSTO", "COSTO TOTAL"),
                            Col("MARGENBRUTO", "MARGEN BRUTO"), Col("RENTABILIDAD", "RENTABILIDAD (%)"),
                            Col("INCREMENTO", "INCREMENTO (%)"), Col("CODIGO", "CODIGO", false),
                            Col("SUBCODIGO", "SUBCODIGO", false), Col("REFERENCIA", "REFERENCIA", false),
                            Col("CODIGO_BARRAS", "CODIGO BARRAS", false), Col("CLASIFICACION", "CLASIFICACION", false),
                            Col("IVA", "IVA", false), Col("CONSUMO", "CONSUMO", false), Col("NETO", "NETO", false)});
    articulos_.SetResumenesPie(Sumas({"CANTIDAD", "BRUTO", "DESCUENTO", "BASE", "COSTO", "MARGENBRUTO"}));
    articulos_.SetPieVisible(true);
    articulos_.SetDataSet(&QryConArticulos);
    CxGridConsDBTbVw1()->SetModelo(&articulos_);
    CxGridConsDBTbVw1()->setRootIsDecorated(false);
}

void TFrmPsConVentasPorClasificacion::ConstruirArbol() {
    QTreeWidget* t = ui_->dxTvConsultas;
    const char* const nombres[] = {"General", "Más vendidos", "Más rentables", "Mayor incremento"};
    for (int grupo = 0; grupo < 2; ++grupo) {
        auto* raiz =
            new QTreeWidgetItem(t, {grupo == 0 ? QStringLiteral("Clasificacion") : QStringLiteral("Articulos")});
        for (int i = 0; i < 4; ++i) {
            auto* hijo = new QTreeWidgetItem(raiz, {QString::fromUtf8(nombres[i])});
            // Numbers run on across both groups: the classifications get 1 to 4 and the articles 5
            // to 8, so group 1 with i = 2 is view 7. Group nodes carry no number.
            hijo->setData(0, Qt::UserRole, grupo * 4 + i + 1);
        }
    }
    t->expandAll();
}

QTreeWidgetItem* TFrmPsConVentasPorClasificacion::Nodo(int numero) const {
    // Only nodes with a parent are views; the test keeps a group node, whose missing number reads
    // as 0, from matching.
    for (QTreeWidgetItemIterator it(ui_->dxTvConsultas); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toInt() == numero)
            return *it;
    return nullptr;
}

void TFrmPsConVentasPorClasificacion::FormCreate() {
    // Without stores there is nothing to query, so the levels, the first query and the saved
    // layout are all skipped.
    if (!LlenarAlmacenes(*ui_->cbAlmacen))
        return;
    try {
        estructura_ = TEstructuraClasificacion::Leer(Datos().Transaccion());
        // Ends the transaction used for the structure before the first query starts.
        Datos().Transaccion().Commit();
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return;
    }
    // The position in this box is later handed to FiltroNivelClasificacion, so the items must stay
    // in the order given here.
    ui_->cxComboBox->addItems(NivelesClasificacion(estructura_.Niveles()));
    // The first query, for the month so far; then the user's layout over its view.
    Proteger([this] {
        EjecutarConsultas(Datos().Transaccion());
        DespuesDeConsultar();
    });
    // Loaded after the query because DespuesDeConsultar fits the column widths, which would
    // otherwise overwrite the user's.
    CargarDefectos();
}

void TFrmPsConVentasPorClasificacion::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    // Applies only when the form sits in an MDI window; shown any other way, it keeps its size.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->showMaximized();
}

void TFrmPsConVentasPorClasificacion::closeEvent(QCloseEvent* evento) {
    // A refused form never got its layout, so there is none to save. A failed save is reported but
    // does not stop the closing.
    if (!Rechazada()) {
        QStringList nombres = VistasGuardadas();
        try {
            TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, OpcionSeleccionada, this, nombres, QStringLiteral("S"));
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    VaciarConsulta(QryConVentas);
    VaciarConsulta(QryConArticulos);
    TFrmConsultaBase::closeEvent(evento);
}

void TFrmPsConVentasPorClasificacion::EjecutarConsultas(fb::Transaction& tr) {
    almacenes_ = ListaCodigos(CodigosMarcados(ui_->cbAlmacen->Items(), ui_->cbAlmacen->ItemsMarcados()));
    const QDate desde = CxFechaInicio()->date(), hasta = CxFechaFinal()->date();
    // Only the current mode's dataset is read; the other keeps the rows of its own last query
    // until the mode changes.
    if (modo_ == u'G')
        LeerVentasPorClasificacion(tr, almacenes_, desde, hasta, QryConVentas);
    else
        LeerVentasPorArticulo(tr, almacenes_, desde, hasta, QryConArticulos);
}

void TFrmPsConVentasPorClasificacion::DespuesDeConsultar() {
    // The page is turned first, because GrillaActiva below answers with the stack's current
    // widget.
    ui_->cxGridConsulta->setCurrentWidget(modo_ == u'G' ? CxGridConsDBTbVw() : CxGridConsDBTbVw1());
    // The level filter concerns the classifications alone, and is set again after each reading so
    // that it matches the box.
    if (modo_ == u'G')
        cxComboBoxChange();
    AplicarOrden();
    GrillaActiva()->AjustarColumnas();
}

TGrillaConsulta* TFrmPsConVentasPorClasificacion::GrillaActiva() const {
    // The cast is unchecked, so each page of the stack must be a TGrillaConsulta.
    return static_cast<TGrillaConsulta*>(ui_->cxGridConsulta->currentWidget());
}

void TFrmPsConVentasPorClasificacion::AplicarOrden() {
    // Until a view is chosen the rows keep the order they were read in. The test also guards the
    // index into kOrdenes.
    if (vista_ < 1 || vista_ > 8)
        return;
    Ordenar(vista_ <= 4 ? QryConVentas : QryConArticulos, kOrdenes[vista_ - 1]);
}

void TFrmPsConVentasPorClasificacion::dxTvConsultasClick(QTreeWidgetItem* nodo) {
    // A click on a group node changes nothing.
    if (!nodo || !nodo->parent())
        return;
    vista_ = nodo->data(0, Qt::UserRole).toInt();
    const QChar modo = vista_ <= 4 ? u'G' : u'P';
    ui_->cxComboBox->setEnabled(modo == u'G');
    // Going from view 2 to 3 only sorts the rows already read, so dates or stores changed
    // meanwhile wait for "Consultar"; going from 3 to 6 changes the mode and queries.
    if (modo != modo_) {
        modo_ = modo;
        cxBtnConsultarClick();
    } else {
        DespuesDeConsultar();
    }
    GrillaActiva()->setFocus();
}

void TFrmPsConVentasPorClasificacion::cxComboBoxChange() {
    const QString filtro = FiltroNivelClasificacion(estructura_, ui_->cxComboBox->currentIndex());
    // The filter is off while its text changes, and comes back on only when there is a text to
    // apply.
    QryConVentas.SetFiltered(false);
    QryConVentas.SetFilter(filtro);
    QryConVentas.SetFiltered(!filtro.isEmpty());
    CxGridConsDBTbVw()->setFocus();
}

bool TFrmPsConVentasPorClasificacion::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->cbAlmacen && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Enter in the store box moves on to the start date; returning true keeps the box from
        // handling the key as well.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            CxFechaInicio()->setFocus();
            return true;
        }
    }
    return TFrmConsultaBase::eventFilter(objeto, evento);
}
