/*
 * Shows a business summary for one store and a date range on four pages, and sends the same data
 * to a printed report. The constructor builds the navigation tree, ties four grids to the data
 * sets of consulta_ and creates a pair of labels per figure, keeping with each value label the
 * function that yields its text. A query fills consulta_ through EjecutarConsultas;
 * DespuesDeConsultar then refreshes the labels and column widths. Printing goes through that same
 * query first, and continues only if the data held matches the store and dates on screen.
 */
#include "backoffice/reports/FrmPsResumenNegocio.h"

#include "backoffice/core/PreviewBackroom.h"
#include "backoffice/reports/ConsultaModalidadPago.h"
#include "common/Formatos.h"
#include "common/QVChComboBox.h"
#include "platform/Reloj.h"
#include "printing/PaginasImpresas.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

#include "ui_FrmPsResumenNegocio.h"

TFrmPsResumenNegocio* FrmPsResumenNegocio = nullptr;

namespace {

// A footer sum for one field; the mask is read as UTF-8, the field name as Latin-1.
TResumenConsulta Suma(const char* campo, const char* mascara) {
    return {QLatin1String(campo), TTipoResumen::Suma, QString::fromUtf8(mascara)};
}

// The ageing grid: the age, then the overdue and the not yet due amounts.
std::vector<TColumnaConsulta> ColumnasEdades() {
    return {ColumnaConsulta("EDAD", "EDAD"),
            ColumnaConsulta("VALOR_VENCIDO", "VALOR", true, "VENCIDO"),
            ColumnaConsulta("PORCENTAJE_SOBRE_VENCIDO", "%", true, "VENCIDO"),
            ColumnaConsulta("PORCENTAJE_VENCIDO_TOTAL", "% TOTAL", true, "VENCIDO"),
            ColumnaConsulta("VALOR_POR_VENCER", "VALOR", true, "NO VENCIDO"),
            ColumnaConsulta("PORCENTAJE_SOBRE_POR_VENCER", "%", true, "NO VENCIDO"),
            ColumnaConsulta("PORCENTAJE_POR_VENCER_TOTAL", "% TOTAL", true, "NO VENCIDO")};
}

}  // namespace

TFrmPsResumenNegocio::TFrmPsResumenNegocio()
    : TFrmConsultaBase(QStringLiteral("Resumen Negocio")),
      ui_(std::make_unique<Ui::TFrmPsResumenNegocio>()) {
    FrmPsResumenNegocio = this;
    setObjectName(QStringLiteral("TFrmPsResumenNegocio"));
    partes_ = new QWidget(this);
    // The hidden widget only carries the controls while setupUi builds them; adding the two panels
    // to the base form's layouts gives them their real parent.
    partes_->hide();
    ui_->setupUi(partes_);
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosResumen);
    PnlContenido()->layout()->addWidget(ui_->PnlResumen);

    QTreeWidget* nav = ui_->dxNavBar;
    auto* resumen = new QTreeWidgetItem(nav, {QStringLiteral("Resumen")});
    // The order must match the Pagina enum, because MostrarPagina and ItemPagina use the child's
    // index as the page number: "Cheques" is child 3 and Cheques is 3.
    for (const char* pagina : {"Ventas", "Inventario", "Clientes y Proveedores", "Cheques"})
        new QTreeWidgetItem(resumen, {QLatin1String(pagina)});
    auto* imprimir = new QTreeWidgetItem(nav, {QStringLiteral("Imprimir")});
    new QTreeWidgetItem(imprimir, {QStringLiteral("Resumen")});
    for (QTreeWidgetItem* grupo : {resumen, imprimir}) {
        QFont f = grupo->font(0);
        f.setBold(true);
        grupo->setFont(0, f);
        // Enabled but not selectable: the two headings look normal but cannot become the selected
        // entry.
        grupo->setFlags(Qt::ItemIsEnabled);
    }
    nav->expandAll();
    nav->setItemsExpandable(false);
    connect(nav, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NavBarClick(item); });

    // The navigation tree must exist before MostrarPagina, which looks up its item there. Reading
    // the stores comes last, when the form is complete, as it may end in Rechazar.
    PrepararVistas();
    PrepararCifras();
    MostrarPagina(Ventas);
    FormCreate();
}

TFrmPsResumenNegocio::~TFrmPsResumenNegocio() {
    // The grids are child widgets and outlive the models and consulta_, so they are detached
    // before the data is closed.
    for (const char* g : {"grdModalidadPago", "grdTarifasIva", "grdClientes", "grdProveedores"})
        Grilla(g)->setModel(nullptr);
    consulta_.Cerrar();
    if (FrmPsResumenNegocio == this)
        FrmPsResumenNegocio = nullptr;
}

TQVChComboBox* TFrmPsResumenNegocio::CbAlmacen() const { return ui_->cbAlmacen; }
QTreeWidget* TFrmPsResumenNegocio::DxNavBar() const { return ui_->dxNavBar; }
QStackedWidget* TFrmPsResumenNegocio::PgcResumen() const { return ui_->PgcResumen; }
TGrillaConsulta* TFrmPsResumenNegocio::Grilla(const char* nombre) const {
    // Searches the children by object name; an unknown name gives null, and the callers here use
    // the result unchecked, so the names must match the designed ones.
    return findChild<TGrillaConsulta*>(QLatin1String(nombre));
}
QLabel* TFrmPsResumenNegocio::Cifra(const QString& nombre) const { return findChild<QLabel*>(nombre); }
QTreeWidgetItem* TFrmPsResumenNegocio::ItemPagina(int pagina) const {
    return ui_->dxNavBar->topLevelItem(0)->child(pagina);
}
QTreeWidgetItem* TFrmPsResumenNegocio::ItemImprimir() const { return ui_->dxNavBar->topLevelItem(1)->child(0); }

void TFrmPsResumenNegocio::PrepararVistas() {
    modalidad_.SetColumnas({ColumnaConsulta("MODALIDAD", "MODALIDAD"), ColumnaConsulta("VALORNETO", "VALOR PAGO"),
                            ColumnaConsulta("PORCENTAJE", "PORCENTAJE")});
    modalidad_.SetResumenesPie({Suma("VALORNETO", ",0"), Suma("PORCENTAJE", ",0.00 %")});
    modalidad_.SetPieVisible(true);
    modalidad_.SetDataSet(&consulta_.qryModalidadPago);

    tarifas_.SetColumnas({ColumnaConsulta("NombreTarifa", "TARIFA"), ColumnaConsulta("BASE", "VALOR BASE"),
                          ColumnaConsulta("VALOR", "VALOR")});
    tarifas_.SetResumenesPie({{QStringLiteral("NombreTarifa"), TTipoResumen::Cuenta, QStringLiteral("No tarifas:  ,0")},
                              Suma("BASE", ",0"),
                              Suma("VALOR", ",0")});
    tarifas_.SetPieVisible(true);
    tarifas_.SetDataSet(&consulta_.qryTarifasIva);

    clientes_.SetColumnas(ColumnasEdades());
    clientes_.SetDataSet(&consulta_.qryInfoClientes);
    proveedores_.SetColumnas(ColumnasEdades());
    proveedores_.SetDataSet(&consulta_.qryInfoProveedores);

    const std::pair<const char*, TModeloConsulta*> grillas[] = {{"grdModalidadPago", &modalidad_},
                                                                {"grdTarifasIva", &tarifas_},
                                                                {"grdClientes", &clientes_},
                                                                {"grdProveedores", &proveedores_}};
    // The grids must carry exactly these object names. Each gets its model and the popup, and
    // loses the tree indentation at its root.
    for (const auto& [nombre, modelo] : grillas) {
        TGrillaConsulta* g = Grilla(nombre);
        g->SetModelo(modelo);
        g->setRootIsDecorated(false);
        ConectarPopup(g);
    }
}

void TFrmPsResumenNegocio::PrepararCifras() {
    // Inventario and Topes share one layout, so the Topes figures continue below the inventory
    // ones.
    const std::pair<TSeccionResumen, QGridLayout*> secciones[] = {
        {TSeccionResumen::Ventas, ui_->LytCifrasVentas},
        {TSeccionResumen::Inventario, ui_->LytCifrasInventario},
        {TSeccionResumen::Topes, ui_->LytCifrasInventario},
        {TSeccionResumen::Cheques, ui_->LytCifrasCheques}};
    for (const auto& [seccion, rejilla] : secciones) {
        for (TCifraResumen& c : consulta_.Cifras(seccion)) {
            // Read before either label is added, so both land in the same row; the next figure
            // then finds a count one higher and goes below.
            const int fila = rejilla->rowCount();
            auto* etiqueta = new QLabel(c.etiqueta);
            auto* valor = new QLabel;
            // This name is what Cifra searches for.
            valor->setObjectName(c.nombre);
            valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            valor->setMinimumWidth(140);
            rejilla->addWidget(etiqueta, fila, 0);
            rejilla->addWidget(valor, fila, 1);
            // Set after addWidget, since showing a label that has no parent yet would open it as a
            // window. Figures not meant for the screen still get their labels, hidden, and stay
            // reachable by name.
            etiqueta->setVisible(c.enPantalla);
            valor->setVisible(c.enPantalla);
            // The text function is stored, not called, because there is no data yet; MostrarCifras
            // calls it after a query.
            cifras_.emplace_back(valor, std::move(c.texto));
        }
        // The empty third column takes the spare width and keeps each value next to its label.
        rejilla->setColumnStretch(2, 1);
    }
}

void TFrmPsResumenNegocio::MostrarCifras() {
    for (auto& [etiqueta, texto] : cifras_)
        etiqueta->setText(texto());
}

void TFrmPsResumenNegocio::FormCreate() {
    QStringList codigos, nombres;
    try {
        // Codes and names are filled in step, so the same index means the same store in both
        // lists.
        for (const TAlmacenConsulta& a : CargarAlmacenes(Datos().Transaccion())) {
            codigos << QString::number(a.codigo);
            nombres << a.descripcion;
        }
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return;
    }
    ui_->cbAlmacen->SetItems(codigos);
    ui_->cbAlmacen->SetItemsLista(nombres);
    if (!codigos.isEmpty()) {
        ui_->cbAlmacen->setCurrentIndex(0);
        // The query reads the marks and not the current index, so the first store has to be marked
        // as well as selected. With no stores nothing is marked and EjecutarConsultas refuses to
        // run.
        ui_->cbAlmacen->MarcarItem(0, true);
    }
}

void TFrmPsResumenNegocio::MostrarPagina(int pagina) {
    // Pages run from 0 to 3, so -1 or 4 changes nothing.
    if (pagina < Ventas || pagina > Cheques)
        return;
    ui_->PgcResumen->setCurrentIndex(pagina);
    ui_->dxNavBar->setCurrentItem(ItemPagina(pagina));
}

void TFrmPsResumenNegocio::NavBarClick(QTreeWidgetItem* item) {
    // Headings have no parent item, so a click on one ends here. "Inventario" is child 1 of the
    // first heading and opens page 1; a child of the second heading prints.
    if (!item || !item->parent())
        return;
    if (item->parent() == ui_->dxNavBar->topLevelItem(1))
        ImprimirResumen();
    else
        MostrarPagina(item->parent()->indexOfChild(item));
}

void TFrmPsResumenNegocio::EjecutarConsultas(fb::Transaction& tr) {
    const QList<int> almacenes = CodigosMarcados(ui_->cbAlmacen->Items(), ui_->cbAlmacen->ItemsMarcados());
    if (almacenes.isEmpty())
        throw plataforma::Error(kMensajeSinAlmacenResumen);
    ProgresoPasos(TResumenNegocio::kPasos);
    // One store per summary: when several are marked, the first in the list is used. The callback
    // moves the progress, whose number of steps was set just before.
    consulta_.Consultar(tr, {almacenes.first(), CxFechaInicio()->date(), CxFechaFinal()->date()},
                        [this](int paso) { Progreso(paso); });
}

void TFrmPsResumenNegocio::DespuesDeConsultar() {
    MostrarCifras();
    for (const char* g : {"grdModalidadPago", "grdTarifasIva", "grdClientes", "grdProveedores"})
        Grilla(g)->AjustarColumnas();
}

TGrillaConsulta* TFrmPsResumenNegocio::GrillaActiva() const {
    // Three grids are tested for the focus; the payment mode grid is the answer both when it has
    // the focus and when no grid does, so the result does not depend on the user having clicked
    // one.
    for (const char* nombre : {"grdTarifasIva", "grdClientes", "grdProveedores"})
        if (TGrillaConsulta* g = Grilla(nombre); g->hasFocus())
            return g;
    return Grilla("grdModalidadPago");
}

void TFrmPsResumenNegocio::ImprimirResumen() {
    cxBtnConsultarClick();
    // Reading the marks can throw; here that becomes an empty list, which stops the printing
    // below.
    const QList<int> marcados = [this] {
        try {
            return CodigosMarcados(ui_->cbAlmacen->Items(), ui_->cbAlmacen->ItemsMarcados());
        } catch (const plataforma::Error&) {
            return QList<int>();
        }
    }();
    // value(0) gives 0 for an empty list where first() would be invalid. The comparison matters
    // because consulta_ may still hold an earlier result: with data for store 1 on hand and a
    // failed query for store 2, the parameters differ and nothing is printed.
    const TParametrosResumen actual{marcados.value(0), CxFechaInicio()->date(), CxFechaFinal()->date()};
    // The query failed or was refused: its message was shown.
    if (marcados.isEmpty() || !consulta_.HayDatos() || !(consulta_.Parametros() == actual))
        return;
    Proteger([this] {
        const QString fecha = QStringLiteral("dd/mmm/yyyy");
        TVariablesResumen v{FormatDateTime(fecha, CxFechaInicio()->date()),
                            FormatDateTime(fecha, CxFechaFinal()->date()), DMGlobal().EncabezadoEmpresa(false),
                            plataforma::Ahora()};
        consulta_.ArmarInforme(informe_, v);
        // Shared ownership lets the preview keep the pages after this method ends. The order is
        // fixed: ArmarInforme prepares informe_, Grabar writes it into the pages, and then they
        // are shown.
        auto paginas = std::make_shared<impresion::TDocumentoPaginas>();
        informe_.Grabar(*paginas);
        vistaResumen_ = PreviewInformesBackroom().Show(paginas, {}, this);
    });
}
