/*
 * Runs six kinds of query over customers or suppliers, chosen in a tree, and shows each in a main
 * grid, with a second grid below for the three kinds that detail one third party. A tree click
 * goes through EjecutarConsulta and the "Consultar" button through EjecutarConsultas; both meet in
 * Leer, which fills the data sets of consulta_, and then in MostrarTipo, which picks the grids.
 * Models, grids and popups are built once in the constructor, before FormCreate runs the first
 * query. The field tipo_ holds the kind last read, and row changes and resizing rely on it.
 */
#include "backoffice/reports/FrmPsConCuaderno.h"

#include "backoffice/reports/ConsultaModalidadPago.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include "ui_FrmPsConCuaderno.h"

TFrmPsConCuaderno* FrmPsConCuaderno = nullptr;
TFrmPsConCuadernoProv* FrmPsConCuadernoProv = nullptr;

namespace {

const QString kMascaraPie = QStringLiteral(",0.00;-,0.00");
const QString kCampos = QStringLiteral("Campos");
const QString kValores = QStringLiteral("Valores");

// Campo and Valor differ only in the band they put the column under: descriptive data goes to
// "Campos", amounts and percentages to "Valores".
TColumnaConsulta Campo(const char* campo, const char* titulo, bool visible = true) {
    TColumnaConsulta c = ColumnaConsulta(campo, titulo, visible);
    c.Banda = kCampos;
    return c;
}

TColumnaConsulta Valor(const char* campo, const char* titulo) {
    TColumnaConsulta c = ColumnaConsulta(campo, titulo, true);
    c.Banda = kValores;
    return c;
}

// Builds one sum per field name, all with the same mask, so the lists of value fields kept in
// TConsultaCuaderno decide which columns are totalled.
std::vector<TResumenConsulta> Sumas(const QStringList& campos, const QString& mascara = kMascaraPie) {
    std::vector<TResumenConsulta> r;
    for (const QString& c : campos)
        r.push_back({c, TTipoResumen::Suma, mascara});
    return r;
}

std::vector<TColumnaConsulta> ColumnasGeneral(bool proveedores, const QString& tituloSaldo) {
    std::vector<TColumnaConsulta> c = {Campo("IDENTIFICACION", "IDENTIFICACION"),
                                       Campo("NOMBRE_COMPLETO", "NOMBRE"),
                                       Campo("DIRECCION", "DIRECCION"),
                                       Campo("TELEFONOS", "TELEFONOS"),
                                       Campo("NOMBRE_CIUDAD", "CIUDAD"),
                                       Campo("EMAIL", "E-MAIL"),
                                       Valor("NO_VENCIDO", "NO VENCIDO"),
                                       Valor("PORC_NO_VENC", "%"),
                                       Valor("VENCIDO", "VENCIDO"),
                                       Valor("PORC_VENCIDO", "%"),
                                       Valor("SALDO", ""),
                                       Valor("PORCENTAJE", "%")};
    // Index 10 is SALDO: six descriptive columns take 0 to 5 and the two amounts with their
    // percentages take 6 to 9. A column inserted before it means changing this index. The title is
    // set here because Valor takes a fixed text and this one carries a date.
    c[10].Titulo = tituloSaldo;
    // Only customers have the two free fields. They are added at the end, hidden, so the positions
    // before them are the same for both kinds of third party.
    if (!proveedores) {
        c.push_back(Campo("CAMPOLIBRE1", "CAMPO LIBRE 1", false));
        c.push_back(Campo("CAMPOLIBRE2", "CAMPO LIBRE 2", false));
    }
    return c;
}

std::vector<TColumnaConsulta> ColumnasDetallado(bool proveedores) {
    std::vector<TColumnaConsulta> c = {Campo("IDENTIFICACION", "IDENTIFICACION"),
                                       Campo("NOMBRE_COMPLETO", "NOMBRE COMPLETO"),
                                       Campo("DIRECCION", "DIRECCION"),
                                       Campo("TELEFONOS", "TELEFONOS"),
                                       Campo("NOMBRE_CIUDAD", "CIUDAD"),
                                       Campo("EMAIL", "E-MAIL"),
                                       Valor("SALDO_ANTERIOR", "SALDO ANTERIOR"),
                                       Valor("DEBITO", "DEBITO"),
                                       Valor("CREDITO", "CREDITO"),
                                       Valor("SALDO", "SALDO FINAL")};
    if (!proveedores) {
        c.push_back(Campo("CAMPOLIBRE1", "CAMPO LIBRE 1", false));
        c.push_back(Campo("CAMPOLIBRE2", "CAMPO LIBRE 2", false));
    }
    return c;
}

std::vector<TColumnaConsulta> ColumnasMovimiento(bool proveedores) {
    // The two movement lists come from data sets with different field names (NOMBRE and
    // FECHA_DOCUMENTO against CLIENTE and FECHA), so they are written out apart instead of sharing
    // a common part.
    if (proveedores)
        return {Campo("NOMBRE", "NOMBRE"),
                Campo("FECHA_DOCUMENTO", "FECHA DOCUMENTO"),
                Campo("HORA", "HORA"),
                Campo("DOCUMENTO", "DOCUMENTO"),
                Campo("FECHA_VENCE", "FECHA VENCIMIENTO"),
                Campo("CONCEPTO", "CONCEPTO"),
                Valor("DEBITO", "DEBITO"),
                Valor("CREDITO", "CREDITO"),
                Campo("USUARIO", "USUARIO")};
    return {Campo("CLIENTE", "CLIENTE"),
            Campo("FECHA", "FECHA"),
            Campo("CAJA", "CAJA"),
            Campo("USUARIO", "USUARIO"),
            Campo("TURNO", "TURNO"),
            Campo("DOCUMENTO", "DOCUMENTO"),
            Campo("FECHA_VENCE", "FECHA VENCIMIENTO"),
            Campo("CONCEPTO", "CONCEPTO"),
            Campo("HORA", "HORA"),
            Valor("DEBITO", "DEBITO"),
            Valor("CREDITO", "CREDITO")};
}

std::vector<TColumnaConsulta> ColumnasTerceros(bool proveedores) {
    if (proveedores)
        return {Campo("IDENTIFICACION", "IDENTIFICACION"), Campo("NOMBRE", "NOMBRE"), Campo("DIRECCION", "DIRECCION"),
                Campo("TELEFONOS", "TELEFONOS"),           Campo("EMAIL", "EMAIL"),   Campo("CIUDAD", "CIUDAD")};
    return {Campo("IDENTIFICACION", "IDENTIFICACION"),
            Campo("NOMBRE_COMPLETO", "NOMBRE COMPLETO"),
            Campo("DIRECCION", "DIRECCION", false),
            Campo("TELEFONOS", "TELEFONOS", false),
            Campo("EMAIL", "E-MAIL", false),
            Campo("CIUDAD", "CIUDAD", false),
            Campo("CAMPOLIBRE1", "CAMPO LIBRE 1", false),
            Campo("CAMPOLIBRE2", "CAMPO LIBRE 2", false),
            Campo("DIA_CUMPLE", "DIA CUMPLE.", false),
            Campo("MES_CUMPLE", "MES CUMPLE.", false)};
}

std::vector<TColumnaConsulta> ColumnasEstado(bool proveedores) {
    std::vector<TColumnaConsulta> c = {Campo("FECHA", "FECHA"),
                                       Campo("DOCUMENTO", "DOCUMENTO"),
                                       Campo("CONCEPTO", "CONCEPTO"),
                                       Valor("DEBITO", "DEBITO"),
                                       Valor("CREDITO", "CREDITO"),
                                       Valor("SALDO", "SALDO"),
                                       Campo("FECHA_VENCE", "FECHA VENCE", false),
                                       Campo("USUARIO", "USUARIO", false),
                                       Campo("HORA", "HORA", false)};
    // Supplier entries show the document they come from, while customer entries show the till and
    // the shift; all three start hidden.
    if (proveedores) {
        c.push_back(Campo("DOCUMENTO_ORIGEN", "DOCUMENTO ORIGEN", false));
    } else {
        c.push_back(Campo("CAJA", "CAJA", false));
        c.push_back(Campo("TURNO", "TURNO", false));
    }
    return c;
}

}  // namespace

// Only this public constructor sets the global pointer. The supplier screen enters through the
// other constructor with 'P', so opening it does not replace the pointer to the customer screen.
TFrmPsConCuaderno::TFrmPsConCuaderno() : TFrmPsConCuaderno(u'C', QStringLiteral("Consulta de clientes")) {
    FrmPsConCuaderno = this;
}

TFrmPsConCuaderno::TFrmPsConCuaderno(QChar tercero, const QString& titulo)
    : TFrmConsultaBase(titulo),
      ui_(std::make_unique<Ui::TFrmPsConCuaderno>()),
      consulta_(tercero) {
    setObjectName(tercero == u'P' ? QStringLiteral("TFrmPsConCuadernoProv") : QStringLiteral("TFrmPsConCuaderno"));
    // The generated form is built on a hidden helper widget, and its two panels are then moved
    // into the base screen's filter and content areas. Adding them to those layouts changes their
    // parent, so they no longer depend on the hidden widget being visible.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosCuaderno);
    PnlContenido()->layout()->addWidget(ui_->PnlResultados);
    // Extra height is shared 3 to 2 between the main grids and the detail: of 500 additional
    // pixels, about 300 go to the upper part.
    ui_->PnlResultados->setStretchFactor(0, 3);
    ui_->PnlResultados->setStretchFactor(1, 2);
    ui_->cbAlmacen->installEventFilter(this);
    PrepararVistas();
    PrepararPopups();
    ConstruirArbol();
    connect(ui_->dxTvConsultas, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* nodo) {
        // The root node only groups the others and carries no kind, so a click on it runs nothing.
        if (!nodo || !nodo->parent())
            return;
        EjecutarConsulta(nodo->data(0, Qt::UserRole).toInt());
        // Uses tipo_ and not the node's value, because Leer stores the kind that was actually run.
        if (QWidget* g = Grilla(tipo_))
            g->setFocus(Qt::OtherFocusReason);
    });
    // Must come after PrepararVistas: setting a model on a view gives it a new selection model,
    // and a connection made to the earlier one would never fire for the new rows.
    connect(ui_->cxGridConsultaDBTerceros->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { TerceroCambiado(actual); });
    // Goes last, since it runs the first query and needs the models, popups, tree and connections
    // in place.
    FormCreate();
}

TFrmPsConCuaderno::~TFrmPsConCuaderno() {
    // The grids are child widgets and outlive the model members, so they are detached first; only
    // then are the data sets those models read closed.
    for (TGrillaConsulta* g : {ui_->cxGridConsultaDBGeneral, ui_->cxGridConsultaDBDetallado,
                               ui_->cxGridConsultaDBMovimiento, ui_->cxGridConsultaDBTerceros, ui_->cxGridDetalle})
        g->setModel(nullptr);
    consulta_.Cerrar();
    // For a supplier screen the pointer belongs to another window or is null, and the comparison
    // leaves it alone.
    if (FrmPsConCuaderno == this)
        FrmPsConCuaderno = nullptr;
}

TQVChComboBox* TFrmPsConCuaderno::CbAlmacen() const { return ui_->cbAlmacen; }
QTreeWidget* TFrmPsConCuaderno::DxTvConsultas() const { return ui_->dxTvConsultas; }
QSplitter* TFrmPsConCuaderno::PnlResultados() const { return ui_->PnlResultados; }
QStackedWidget* TFrmPsConCuaderno::CxGridConsulta() const { return ui_->cxGridConsulta; }
TGrillaConsulta* TFrmPsConCuaderno::GrillaDetalle() const { return ui_->cxGridDetalle; }

// Grilla, Modelo and ModeloDetalle must agree on every kind. Three kinds share the third parties'
// grid and differ only in the detail model shown below it; any other value falls back to the
// general grid.
TGrillaConsulta* TFrmPsConCuaderno::Grilla(int tipo) const {
    switch (tipo) {
    case kEstadoDetallado: return ui_->cxGridConsultaDBDetallado;
    case kMovimientos: return ui_->cxGridConsultaDBMovimiento;
    case kEstadoCuenta:
    case kResumenPeriodos:
    case kHojaVida: return ui_->cxGridConsultaDBTerceros;
    default: return ui_->cxGridConsultaDBGeneral;
    }
}

TModeloConsulta& TFrmPsConCuaderno::Modelo(int tipo) {
    switch (tipo) {
    case kEstadoDetallado: return detallado_;
    case kMovimientos: return movimiento_;
    case kEstadoCuenta:
    case kResumenPeriodos:
    case kHojaVida: return terceros_;
    default: return general_;
    }
}

// Null means that the kind has no detail, and MostrarTipo hides the lower grid on that answer.
TModeloConsulta* TFrmPsConCuaderno::ModeloDetalle(int tipo) {
    switch (tipo) {
    case kEstadoCuenta: return &estado_;
    case kResumenPeriodos: return &resumen_;
    case kHojaVida: return &hojaVida_;
    default: return nullptr;
    }
}

QStringList TFrmPsConCuaderno::VistasGuardadas() const {
    return {QStringLiteral("cxGridConsultaDBGeneral"), QStringLiteral("cxGridConsultaDBDetallado"),
            QStringLiteral("cxGridConsultaDBMovimiento"), QStringLiteral("cxGridConsultaDBTerceros")};
}

void TFrmPsConCuaderno::PrepararVistas() {
    const bool p = consulta_.Proveedores();
    // Today's date is only a first caption; TituloSaldo replaces it with the final date of the
    // filter each time the general kind is read.
    general_.SetColumnas(ColumnasGeneral(p, TituloSaldoA(plataforma::Hoy())));
    general_.SetResumenesPie(Sumas(TConsultaCuaderno::kValoresGeneral));
    general_.SetResumenesGrupo(Sumas(TConsultaCuaderno::kValoresGeneral));
    general_.SetPieVisible(true);
    general_.SetPieGruposVisible(true);
    general_.SetDataSet(&consulta_.QryGeneral);
    ui_->cxGridConsultaDBGeneral->SetModelo(&general_);

    detallado_.SetColumnas(ColumnasDetallado(p));
    // The count goes first in the footer, under the identification column, and the sums of the
    // value fields are appended to it.
    std::vector<TResumenConsulta> pie = {
        {QStringLiteral("IDENTIFICACION"), TTipoResumen::Cuenta,
         p ? QStringLiteral("Nº de Proveedores: 0") : QStringLiteral("Nº de Clientes: 0")}};
    for (const TResumenConsulta& r : Sumas(TConsultaCuaderno::kValoresDetallado))
        pie.push_back(r);
    detallado_.SetResumenesPie(pie);
    detallado_.SetPieVisible(true);
    detallado_.SetDataSet(&consulta_.QryDetallado);
    ui_->cxGridConsultaDBDetallado->SetModelo(&detallado_);

    movimiento_.SetColumnas(ColumnasMovimiento(p));
    movimiento_.SetResumenesPie(Sumas(TConsultaCuaderno::kValoresMovimiento));
    movimiento_.SetPieVisible(true);
    movimiento_.SetDataSet(&consulta_.QryMovimiento);
    ui_->cxGridConsultaDBMovimiento->SetModelo(&movimiento_);

    terceros_.SetColumnas(ColumnasTerceros(p));
    terceros_.SetDataSet(&consulta_.QryTerceros);
    ui_->cxGridConsultaDBTerceros->SetModelo(&terceros_);
    ui_->cxGridConsultaDBTerceros->setRootIsDecorated(false);

    estado_.SetColumnas(ColumnasEstado(p));
    estado_.SetResumenesPie(Sumas(TConsultaCuaderno::kValoresMovimiento, QStringLiteral("$,0.00;-$,0.00")));
    estado_.SetPieVisible(true);
    estado_.SetDataSet(&consulta_.QryEstado);

    resumen_.SetColumnas({Campo("PERIODO", "PERIODO"), Valor("SALDO_INICIAL", "SALDO INICIAL"),
                          Valor("DEBITO", "DEBITO"), Valor("CREDITO", "CREDITO"), Valor("SALDO_FINAL", "SALDO FINAL")});
    resumen_.SetResumenesPie(Sumas(TConsultaCuaderno::kValoresResumen));
    resumen_.SetPieVisible(true);
    resumen_.SetDataSet(&consulta_.QryResumen);

    hojaVida_.SetColumnas({ColumnaConsulta("CAMPO", "HOJA DE VIDA"), ColumnaConsulta("VALOR", "")});
    hojaVida_.SetDataSet(&consulta_.QryHojaVida);
    // The detail grid has a single view for three models. It starts with the account statement,
    // and MostrarTipo swaps the model when another kind needs it.
    ui_->cxGridDetalle->SetModelo(&estado_);
    ui_->cxGridDetalle->setRootIsDecorated(false);
}

void TFrmPsConCuaderno::PrepararPopups() {
    // The main grid's popup in its order, with its keys.
    QMenu* m = PumConsulta();
    mnuColor_ = new QAction(QStringLiteral("Vista preliminar color"), this);
    connect(mnuColor_, &QAction::triggered, this, &TFrmPsConCuaderno::MnuVistaPreliminarColorClick);
    mnuExpandir_ = new QAction(QStringLiteral("Expandir grupos"), this);
    mnuExpandir_->setCheckable(true);
    // The action applies to whichever main grid is visible when it is triggered, so the check mark
    // is shared by the four grids and not kept for each one.
    connect(mnuExpandir_, &QAction::triggered, this, [this](bool expandir) {
        if (TGrillaConsulta* g = GrillaActiva())
            g->ExpandirGrupos(expandir);
    });
    MnuVistaPreliminar()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MnuExportar()->setText(QStringLiteral("Guardar como"));
    MnuExportar()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    MnuImprimir()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    MnuConfiguraciones()->setText(QStringLiteral("Configuración ..."));
    mnuExpandir_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    const QList<QAction*> orden = {MnuVistaPreliminar(), mnuColor_,   MnuExportar(), MnuImprimir(),
                                   MnuConfiguraciones(), mnuExpandir_};
    // Some of these actions are already in the inherited menu, so they are taken out first and
    // then added in the wanted order; an action not yet in the menu is simply ignored here.
    for (QAction* a : orden)
        m->removeAction(a);
    for (QAction* a : orden) {
        m->addAction(a);
        // Limits each shortcut to this window and its children. Adding the action to the window as
        // well makes the keys work without opening the popup, and two open query screens do not
        // compete for the same key.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    for (TGrillaConsulta* g : {ui_->cxGridConsultaDBGeneral, ui_->cxGridConsultaDBDetallado,
                               ui_->cxGridConsultaDBMovimiento, ui_->cxGridConsultaDBTerceros})
        ConectarPopup(g);
    // The supplier query prints and exports its detail from a popup of its own.
    TGrillaConsulta* detalle = ui_->cxGridDetalle;
    detalle->installEventFilter(this);
    // For customers the method ends here and pumDetalle_ is not created, so nothing outside the
    // supplier branch may count on it.
    if (!consulta_.Proveedores())
        return;
    pumDetalle_ = new QMenu(this);
    pumDetalle_->setObjectName(QStringLiteral("PumDetalle"));
    pumDetalle_->addAction(QStringLiteral("Vista preliminar"), this,
                           [this] { VistaPreliminar(ui_->cxGridDetalle, TituloImpresion()); });
    pumDetalle_->addAction(QStringLiteral("Vista preliminar color"), this, [this] {
        VistaPreliminar(ui_->cxGridDetalle, QStringLiteral("Consulta Cuaderno de Proveedores"));
    });
    pumDetalle_->addAction(QStringLiteral("Guardar como"), this, [this] { ExportarGrilla(ui_->cxGridDetalle); });
    pumDetalle_->addAction(QStringLiteral("Imprimir"), this,
                           [this] { ImprimirGrilla(ui_->cxGridDetalle, TituloImpresion()); });
    detalle->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the grid's viewport, as scroll areas report it, and popup
    // needs screen coordinates.
    connect(detalle, &QWidget::customContextMenuRequested, this,
            [this, detalle](const QPoint& punto) { pumDetalle_->popup(detalle->viewport()->mapToGlobal(punto)); });
}

void TFrmPsConCuaderno::ConstruirArbol() {
    QTreeWidget* t = ui_->dxTvConsultas;
    auto* raiz =
        new QTreeWidgetItem(t, {consulta_.Proveedores() ? QStringLiteral("Proveedores") : QStringLiteral("Clientes")});
    const std::pair<int, const char*> nodos[] = {
        {kEstadoGeneral, "Estado General"}, {kEstadoDetallado, "Estado Detallado"}, {kEstadoCuenta, "Estado de Cuenta"},
        {kMovimientos, "Movimiento"},       {kResumenPeriodos, "Resumen"},          {kHojaVida, "Hojas de Vida"}};
    // The kind travels in the node's user data, so the order and texts of the tree can change
    // without touching the code that runs the queries.
    for (const auto& [tipo, texto] : nodos)
        (new QTreeWidgetItem(raiz, {QString::fromUtf8(texto)}))->setData(0, Qt::UserRole, tipo);
    t->expandAll();
}

QTreeWidgetItem* TFrmPsConCuaderno::Nodo(int tipo) const {
    QTreeWidgetItemIterator it(ui_->dxTvConsultas);
    for (; *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toInt() == tipo)
            return *it;
    return nullptr;
}

// Loads the warehouses and the third parties, sets the default filters and runs the first query,
// in that order, because the query takes its parameters from the controls. It is called while the
// object is under construction, so virtual calls made from here reach this class's versions and
// not those of a derived class. Without warehouses, or on an error, it ends through Rechazar and
// no query is run.
void TFrmPsConCuaderno::FormCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QStringList codigos, nombres;
        for (const TAlmacenConsulta& a : CargarAlmacenes(Datos().Transaccion())) {
            codigos << QString::number(a.codigo);
            nombres << a.descripcion;
        }
        // Codes and names are filled in the same loop and must keep the same order, since the
        // combo pairs them by position.
        ui_->cbAlmacen->SetItems(codigos);
        ui_->cbAlmacen->SetItemsLista(nombres);
        if (codigos.isEmpty()) {
            // The wait cursor is restored before Rechazar on both failing paths; each override
            // needs exactly one restore.
            QApplication::restoreOverrideCursor();
            Rechazar(QStringLiteral("No posee almacenes. Por favor revise la cartilla"));
            return;
        }
        consulta_.AbrirTerceros(Datos().Transaccion());
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        Rechazar(e.Mensaje());
        return;
    }
    QApplication::restoreOverrideCursor();
    ui_->cbAlmacen->setCurrentIndex(0);
    // Choosing the item is not enough: Parametros reads the marked items, so the first warehouse
    // is also marked to give the first query something to filter by.
    ui_->cbAlmacen->MarcarItem(0, true);
    const QDate hoy = plataforma::Hoy();
    CxFechaInicio()->setDate(QDate(hoy.year(), hoy.month(), 1));
    // The range is the whole current month, future days included: if DiasPeriodo gives 30 for
    // April, it runs from the 1st to the 30th even on 10 April.
    CxFechaFinal()->setDate(QDate(hoy.year(), hoy.month(), DiasPeriodo(quint16(hoy.year()), quint16(hoy.month()))));
    CargarDefectos();
    cxBtnConsultarClick();
}

int TFrmPsConCuaderno::TipoSeleccionado() const {
    const QTreeWidgetItem* n = ui_->dxTvConsultas->currentItem();
    // With nothing selected, or with the root selected, the general statement is used.
    return n && n->parent() ? n->data(0, Qt::UserRole).toInt() : kEstadoGeneral;
}

TParametrosCuaderno TFrmPsConCuaderno::Parametros() const {
    TParametrosCuaderno p;
    p.almacenes = CodigosMarcados(ui_->cbAlmacen->Items(), ui_->cbAlmacen->ItemsMarcados());
    p.desde = CxFechaInicio()->date();
    p.hasta = CxFechaFinal()->date();
    return p;
}

void TFrmPsConCuaderno::EjecutarConsultas(fb::Transaction& tr) { Leer(tr, TipoSeleccionado()); }

void TFrmPsConCuaderno::DespuesDeConsultar() { MostrarTipo(tipo_); }

void TFrmPsConCuaderno::EjecutarConsulta(int tipo) {
    // This range check relies on kEstadoGeneral being the lowest kind and kHojaVida the highest; a
    // new kind has to fall between them or move the limits.
    if (tipo < kEstadoGeneral || tipo > kHojaVida)
        tipo = kEstadoGeneral;
    // "Consultar" runs the kind last shown.
    if (QTreeWidgetItem* nodo = Nodo(tipo); nodo && ui_->dxTvConsultas->currentItem() != nodo)
        ui_->dxTvConsultas->setCurrentItem(nodo);
    const bool ok = Proteger([this, tipo] {
        fb::Transaction& tr = Datos().Transaccion();
        // Each kind reads what is committed now.
        if (tr.InTransaction())
            tr.Commit();
        Leer(tr, tipo);
    });
    // After a failed read the grids stay as they were, although tipo_ may already name the new
    // kind.
    if (ok)
        MostrarTipo(tipo);
}

void TFrmPsConCuaderno::Leer(fb::Transaction& tr, int tipo) {
    // Stored before reading, so that a row change raised while the data sets are filled is judged
    // against the new kind.
    tipo_ = tipo;
    if (tipo == kEstadoGeneral)
        TituloSaldo();
    consulta_.Consultar(tr, tipo, Parametros());
    if (!ConDetalleTercero(tipo))
        return;
    datos::TClientDataSet& t = consulta_.QryTerceros;
    // Without an active data set or a current row the identification is empty, and the detail is
    // still requested so that it does not keep the previous third party's rows.
    const QString tercero =
        t.Active() && t.FilaActual() >= 0 ? t.FieldByName(QStringLiteral("IDENTIFICACION")).AsString() : QString();
    consulta_.CargarDetalleTercero(tr, tipo, tercero);
}

void TFrmPsConCuaderno::TituloSaldo() {
    // The caption names the date the balances are read at; the columns the
    // user showed or hid stay as they were.
    std::vector<TColumnaConsulta> columnas = general_.Columnas();
    for (size_t i = 0; i < columnas.size(); ++i) {
        // Visibility is copied back from the model because SetColumnas receives the whole
        // definition, and the Visible flag in it may hold only the initial state.
        columnas[i].Visible = general_.ColumnaVisible(int(i));
        if (columnas[i].Campo == u"SALDO")
            columnas[i].Titulo = TituloSaldoA(CxFechaFinal()->date());
    }
    general_.SetColumnas(columnas);
}

void TFrmPsConCuaderno::MostrarTipo(int tipo) {
    TGrillaConsulta* principal = Grilla(tipo);
    ui_->cxGridConsulta->setCurrentWidget(principal);
    TModeloConsulta* detalle = ModeloDetalle(tipo);
    TGrillaConsulta* grillaDetalle = ui_->cxGridDetalle;
    grillaDetalle->setVisible(detalle != nullptr);
    if (detalle) {
        // The model is set only when it changes, which avoids resetting the view on every query of
        // the same kind.
        if (grillaDetalle->Modelo() != detalle)
            grillaDetalle->SetModelo(detalle);
        grillaDetalle->setRootIsDecorated(false);
        // When the grid has no current cell, the data set's row is marked in it so the upper
        // selection matches the detail. This fires currentChanged, so TerceroCambiado may load
        // that detail again.
        if (!principal->currentIndex().isValid() && consulta_.QryTerceros.FilaActual() >= 0)
            principal->setCurrentIndex(terceros_.index(consulta_.QryTerceros.FilaActual(), 0));
        Ajustar(grillaDetalle);
    }
    Ajustar(principal);
    // Holds for the three kinds that use the third parties' grid. It comes after Ajustar because
    // the identification column would otherwise keep its stretched width.
    if (tipo != kMovimientos && tipo != kEstadoGeneral && tipo != kEstadoDetallado)
        principal->setColumnWidth(0, 115);
}

void TFrmPsConCuaderno::Ajustar(TGrillaConsulta* grilla) {
    grilla->AjustarColumnas();
    // Then as wide as the grid: what is left over goes to the columns in proportion.
    const int ancho = grilla->viewport()->width();
    int usado = 0;
    for (int c = 0; c < grilla->header()->count(); ++c)
        if (!grilla->isColumnHidden(c))
            usado += grilla->columnWidth(c);
    // Stops when no column takes up space, which also prevents a division by zero, and when the
    // columns already fill the grid, so they are never shrunk.
    if (usado <= 0 || usado >= ancho)
        return;
    for (int c = 0; c < grilla->header()->count(); ++c)
        if (!grilla->isColumnHidden(c))
            grilla->setColumnWidth(c, grilla->columnWidth(c) * ancho / usado);
}

void TFrmPsConCuaderno::TerceroCambiado(const QModelIndex& actual) {
    if (!ConDetalleTercero(tipo_))
        return;
    // The view's index is translated into a data set row, and a negative result, for an index with
    // no row behind it, leaves the detail untouched.
    const int fila = terceros_.FilaDatos(actual);
    datos::TClientDataSet& t = consulta_.QryTerceros;
    if (fila < 0 || !t.Active())
        return;
    // The data set has to move first, because CargarDetalleTercero takes the identification from
    // its current row and not from the index.
    if (fila != t.FilaActual())
        t.IrAFila(fila);
    CargarDetalleTercero(tipo_);
}

void TFrmPsConCuaderno::CargarDetalleTercero(int tipo) {
    datos::TClientDataSet& t = consulta_.QryTerceros;
    const QString tercero =
        t.Active() && t.FilaActual() >= 0 ? t.FieldByName(QStringLiteral("IDENTIFICACION")).AsString() : QString();
    Proteger([this, tipo, &tercero] { consulta_.CargarDetalleTercero(Datos().Transaccion(), tipo, tercero); });
    Ajustar(ui_->cxGridDetalle);
}

TGrillaConsulta* TFrmPsConCuaderno::GrillaActiva() const {
    // The cast is unchecked: each page of the stack has to be a TGrillaConsulta.
    return static_cast<TGrillaConsulta*>(ui_->cxGridConsulta->currentWidget());
}

void TFrmPsConCuaderno::MnuVistaPreliminarColorClick() {
    VistaPreliminar(GrillaActiva(), consulta_.Proveedores() ? QStringLiteral("Consulta Cuaderno de Proveedores")
                                                            : QStringLiteral("Consulta Cuaderno de Clientes"));
}

bool TFrmPsConCuaderno::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        // Enter walks through the filters: warehouse, initial date, final date and the query
        // button. Returning true keeps the control from also acting on the key.
        if (enter && objeto == ui_->cbAlmacen) {
            CxFechaInicio()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter && objeto == CxFechaInicio()) {
            CxFechaFinal()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter && objeto == CxFechaFinal()) {
            CxBtnConsultar()->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Escape is handled here for the warehouse combo and the detail grid, both of which get
        // this filter in this class.
        if (tecla == Qt::Key_Escape && (objeto == ui_->cbAlmacen || objeto == ui_->cxGridDetalle)) {
            Cerrar();
            return true;
        }
    }
    return TFrmConsultaBase::eventFilter(objeto, evento);
}

void TFrmPsConCuaderno::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    if (auto* ventana = parentWidget(); ventana && ventana->inherits("QMdiSubWindow"))
        ventana->showMaximized();
    // The first query ran before the window had its size: fitted again to it.
    if (!ajustada_) {
        ajustada_ = true;
        // The zero delay runs MostrarTipo once control returns to the event loop, after the
        // pending show. With this as context, the call is dropped if the screen is destroyed
        // first. The flag makes it happen only on the first show.
        QTimer::singleShot(0, this, [this] { MostrarTipo(tipo_); });
    }
}

// The letter 'P' is the whole difference from the customer screen: titles, columns, tree root and
// the detail popup all follow from it in the base class.
TFrmPsConCuadernoProv::TFrmPsConCuadernoProv() : TFrmPsConCuaderno(u'P', QStringLiteral("Consulta Proveedores")) {
    FrmPsConCuadernoProv = this;
}

TFrmPsConCuadernoProv::~TFrmPsConCuadernoProv() {
    if (FrmPsConCuadernoProv == this)
        FrmPsConCuadernoProv = nullptr;
}
