/*
 * Shows the rows of a query in a grid, lets the user sort and filter them from the column titles,
 * and exports them as text in the chosen date and number formats. AbrirConsulta loads the rows and
 * SetColumnas then builds the columns from the loaded fields, so they go in that order. vista_ is
 * the grid being sorted, filtered and exported. The title menu changes filtros_, which the filter
 * event of QryTransferencias reads for each row, while ActualizarFormatos refreshes formatos_,
 * which the export reads for each cell.
 */
#include "backoffice/interchange/UntExportaciones.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "backoffice/interchange/GrupoFormatos.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntExportaciones.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <map>

const QString kSinInformacionExportar = QStringLiteral("No existen información que se pueda exportar.");

TFrmExportaciones::TFrmExportaciones(QWidget* padre) : QWidget(padre), ui_(std::make_unique<Ui::TFrmExportaciones>()) {
    ui_->setupUi(this);
    vista_ = ui_->ViewExportacion;
    ui_->gbFormat->SetConDecimales(true);
    ui_->PnlCalendario->hide();
    ui_->ViewExportacion->SetDataSet(&QryTransferencias);
    PreparaVista(ui_->ViewExportacion);

    const TGrupoFormatos* g = ui_->gbFormat;
    // activated and clicked fire on user action alone, whereas textChanged and valueChanged also
    // fire when code sets the value. That is why the separator handlers block signals before
    // correcting a text.
    connect(g->CbFormatoFecha(), &QComboBox::activated, this, &TFrmExportaciones::CbFormatoFechaClick);
    connect(g->EdtSepFecha(), &QLineEdit::textChanged, this, &TFrmExportaciones::EdtSepFechaPropertiesChange);
    connect(g->EdtSepHora(), &QLineEdit::textChanged, this, &TFrmExportaciones::EdtSepHoraPropertiesChange);
    connect(g->EdtDecimal(), &QLineEdit::textChanged, this, &TFrmExportaciones::EdtDecimalPropertiesChange);
    connect(g->EdtMiles(), &QLineEdit::textChanged, this, &TFrmExportaciones::EdtMilesPropertiesChange);
    connect(g->EdtMoneda(), &QLineEdit::textChanged, this, &TFrmExportaciones::EdtMonedaPropertiesChange);
    connect(g->CbDigAnos(), &QCheckBox::clicked, this, &TFrmExportaciones::cbDigAnosClick);
    connect(g->CbCerosFecha(), &QCheckBox::clicked, this, &TFrmExportaciones::cbCerosFechaClick);
    connect(g->SpinCantidad(), &QSpinBox::valueChanged, this, &TFrmExportaciones::spinCantidadChange);
    connect(ui_->BtBtnAceptar, &QPushButton::clicked, this, &TFrmExportaciones::cxButton1Click);
    connect(ui_->BtBtnCancelar, &QPushButton::clicked, this, &TFrmExportaciones::BtBtnCancelarClick);

    // A row must match every filtered field, and matches a field when its trimmed stored text is
    // one of the values listed for it. With no filters the row keeps the answer it came with.
    QryTransferencias.OnFilterRecord = [this](datos::TDataSet& ds, bool& acepta) {
        for (auto f = filtros_.cbegin(); acepta && f != filtros_.cend(); ++f)
            acepta = f.value().contains(ds.FieldByName(f.key()).AsString().trimmed());
    };
}

// The data set members are destroyed before the QWidget base deletes the child grids, so a grid
// still bound would hold a pointer to a dead data set.
TFrmExportaciones::~TFrmExportaciones() {
    // The grids let go of their data sets before they go.
    for (datos::TDBLista* v : ui_->GrdTransferencias->findChildren<datos::TDBLista*>())
        v->SetDataSet(nullptr);
}

// The transaction is made on first use with the modo_ of that moment, so modo_ has to be set
// before the first query.
TTransaccionPantalla& TFrmExportaciones::Transaccion() {
    if (!transaccion_)
        transaccion_ = std::make_unique<TTransaccionPantalla>(DMGlobal(), modo_);
    return *transaccion_;
}

datos::TDBLista* TFrmExportaciones::ViewExportacion() const { return ui_->ViewExportacion; }
QWidget* TFrmExportaciones::GrdTransferencias() const { return ui_->GrdTransferencias; }
QVBoxLayout* TFrmExportaciones::LytOpciones() const { return ui_->LytOpciones; }
TGrupoFormatos* TFrmExportaciones::GbFormat() const { return ui_->gbFormat; }
QTabWidget* TFrmExportaciones::PCTransferencias() const { return ui_->PCTransferencias; }
QPushButton* TFrmExportaciones::BtBtnAceptar() const { return ui_->BtBtnAceptar; }
QPushButton* TFrmExportaciones::BtBtnCancelar() const { return ui_->BtBtnCancelar; }

// ---- The rows ------------------------------------------------------------------------

void TFrmExportaciones::AbrirConsulta(const QString& sql, const QVariantMap& parametros, datos::TClientDataSet* ds) {
    datos::TClientDataSet& destino = ds ? *ds : QryTransferencias;
    TTransaccionPantalla& tr = Transaccion();
    fb::Query q(tr.Base(), tr.Transaccion(), sql);
    q.Enlazar(parametros);
    // The query runs before the data set is touched, so a statement that fails here leaves the
    // previous rows and fields in place.
    q.ExecQuery();
    destino.DisableControls();
    try {
        // Clearing the fields also drops the masks and text handlers that SetColumnas put on them,
        // so it has to be called again after each load.
        destino.ClearFields();
        destino.CargarConsulta(q);
    } catch (...) {
        // Each DisableControls needs its EnableControls, also on failure; otherwise the grids
        // would stay frozen after the error reaches the caller.
        destino.EnableControls();
        throw;
    }
    destino.EnableControls();
    // Filters and order describe the rows of QryTransferencias, so loading another data set leaves
    // them alone.
    if (&destino == &QryTransferencias) {
        filtros_.clear();
        orden_.clear();
        destino.SetFiltered(false);
    }
}

// Run once per grid. With the title click connected twice, a single click would sort ascending and
// at once descending, so ascending order could never be reached.
void TFrmExportaciones::PreparaVista(datos::TDBLista* vista) {
    AplicarHojaEstilos(vista, QStringLiteral("cxEstiloTablaMaestro"));
    vista->SetTextoVacio(datos::TDBLista::kSinInformacion);
    QHeaderView* h = vista->horizontalHeader();
    h->setSectionsClickable(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::sectionClicked, this, [this, vista](int c) { TituloClick(vista, c); });
    connect(h, &QWidget::customContextMenuRequested, this, [this, vista](const QPoint& p) { MenuTitulos(vista, p); });
}

void TFrmExportaciones::SetColumnas(const std::vector<TColumnaExportacion>& columnas,
                                    const std::vector<TTextosColumna>& textos, datos::TDBLista* vista) {
    vista = vista ? vista : ui_->ViewExportacion;
    if (!vista->DataSet())
        vista->SetDataSet(&QryTransferencias);
    datos::TClientDataSet& ds = *vista->DataSet();
    // A grid not yet in the layout comes from outside the form. This test places it and prepares
    // it on its first call only.
    if (ui_->LytGrilla->indexOf(vista) < 0) {
        ui_->LytGrilla->addWidget(vista);
        PreparaVista(vista);
    }
    std::vector<datos::TColumna> lista;
    for (const TColumnaExportacion& c : columnas) {
        // Columns whose field the query did not return are skipped without an error, so one column
        // list can serve queries with different fields.
        datos::TField* campo = ds.FindField(c.Campo);
        if (c.Visibilidad == TVisibilidadColumna::NuncaVisible || !campo)
            continue;
        if (!c.Mascara.isEmpty())
            campo->SetDisplayFormat(c.Mascara);
        lista.push_back(datos::ColumnaDe(c.Campo, c.Titulo, 100, true));
    }
    for (const TTextosColumna& t : textos)
        if (datos::TField* campo = ds.FindField(t.Campo))
            campo->OnGetText = [t](datos::TField& f, QString& texto, bool mostrar) {
                texto = f.AsString();
                if (mostrar)
                    texto = TextoCodificado(t, texto);
            };
    vista->SetColumnas(lista);
    // Hidden by the grid alone, so that showing them puts them in the file.
    for (const TColumnaExportacion& c : columnas)
        if (c.Visibilidad == TVisibilidadColumna::Oculta)
            if (const int i = vista->Modelo()->ColumnaDeCampo(c.Campo); i >= 0)
                vista->setColumnHidden(i, true);
}

// The grid has no parent until SetColumnas adds it to the layout; up to then it belongs to the
// caller.
datos::TDBLista* TFrmExportaciones::NuevaVista(const QString& nombre) {
    auto* v = new datos::TDBLista;
    v->setObjectName(nombre);
    v->SetDataSet(&QryTransferencias);
    return v;
}

// Only grids already under GrdTransferencias are found, so a new one should go through SetColumnas
// before it is chosen here.
void TFrmExportaciones::SetVistaExportada(datos::TDBLista* vista) {
    for (datos::TDBLista* v : ui_->GrdTransferencias->findChildren<datos::TDBLista*>())
        v->setVisible(v == vista);
    vista_ = vista;
}

void TFrmExportaciones::AjustarColumnas() {
    vista_->horizontalHeader()->setStretchLastSection(false);
    vista_->resizeColumnsToContents();
}

// ---- Sorting and filters --------------------------------------------------------------

void TFrmExportaciones::Ordenar(const QString& campo, bool descendente) {
    datos::TClientDataSet& ds = *vista_->DataSet();
    try {
        // Descending order needs a named index, while ascending order can be given by the field
        // name alone.
        if (descendente) {
            ds.AddIndex(QStringLiteral("IxTitulo"), campo, datos::ixDescending);
            ds.SetIndexName(QStringLiteral("IxTitulo"));
        } else {
            ds.SetIndexFieldNames(campo);
        }
    } catch (const plataforma::Error&) {
        // A column that cannot order the rows (a calculated one) leaves them as they are.
        return;
    }
    // Reached only when the sort worked, so orden_ and the title mark keep describing the order
    // the rows really have.
    orden_ = campo;
    ordenDescendente_ = descendente;
    vista_->MarcarOrden(campo, descendente);
}

void TFrmExportaciones::TituloClick(datos::TDBLista* vista, int columna) {
    if (vista != vista_ || columna < 0)
        return;
    const QString campo = vista->Modelo()->Columna(columna).FieldName;
    // A first click on a title sorts ascending, a second descending and a third ascending again;
    // clicking another title starts over with ascending.
    Ordenar(campo, campo == orden_ && !ordenDescendente_);
}

// The new list replaces the field's earlier one, and an empty list removes its filter. Filters on
// other fields stay, and filtering is switched off once none is left.
void TFrmExportaciones::Filtrar(const QString& campo, const QStringList& valores) {
    if (valores.isEmpty())
        filtros_.remove(campo);
    else
        filtros_.insert(campo, valores);
    QryTransferencias.SetFiltered(!filtros_.isEmpty());
    QryTransferencias.Refiltrar();
}

void TFrmExportaciones::QuitarFiltros() {
    filtros_.clear();
    QryTransferencias.SetFiltered(false);
    QryTransferencias.Refiltrar();
}

// The caller owns the menu, which can come back empty when neither filters nor column choice
// apply. Filters are offered for QryTransferencias alone, since only its filter event reads
// filtros_.
QMenu* TFrmExportaciones::CrearMenuTitulos(int columna) {
    auto* menu = new QMenu;
    datos::TModeloDataSet* modelo = vista_->Modelo();
    const bool filtros = PermitirFiltros && vista_->DataSet() == &QryTransferencias && columna >= 0 &&
                         columna < modelo->columnCount() && QryTransferencias.Active();
    if (filtros) {
        const QString campo = modelo->Columna(columna).FieldName;
        QMenu* valores =
            menu->addMenu(QStringLiteral("Filtrar por %1").arg(modelo->headerData(columna, Qt::Horizontal).toString()));
        // The group is exclusive, so one entry is checked at a time, and it is freed together with
        // its submenu.
        auto* grupo = new QActionGroup(valores);
        QAction* todos = valores->addAction(QStringLiteral("(Todos)"));
        todos->setCheckable(true);
        todos->setChecked(!filtros_.contains(campo));
        grupo->addAction(todos);
        connect(todos, &QAction::triggered, this, [this, campo] { Filtrar(campo, {}); });
        // Every value of the column, whatever the filters: the text shown, the values stored.
        std::map<QString, QStringList> textos;
        datos::TClientDataSet todas;
        // Walking a clone leaves the current row and the filter of the visible grid untouched.
        todas.CloneCursor(QryTransferencias);
        todas.SetFiltered(false);
        datos::TField& f = todas.FieldByName(campo);
        const datos::TField& original = QryTransferencias.FieldByName(campo);
        for (todas.First(); !todas.Eof(); todas.Next()) {
            const QString valor = f.AsString().trimmed();
            QString texto = f.DisplayText();
            // The handler comes from the original field but is given the clone's field, so that it
            // decodes the row being walked.
            if (original.OnGetText) {
                texto = f.AsString();
                original.OnGetText(f, texto, true);
            }
            // Stored values that show the same text share one entry: if 1 and 2 both read
            // "Activo", choosing it filters by both. The map also puts the entries in text order.
            QStringList& lista = textos[texto];
            if (!lista.contains(valor))
                lista << valor;
        }
        for (const auto& [texto, guardados] : textos) {
            QAction* a = valores->addAction(texto.isEmpty() ? QStringLiteral("(Vacíos)") : texto);
            a->setCheckable(true);
            // An unfiltered column gives an empty list here, which matches no entry because each
            // holds at least one value.
            a->setChecked(filtros_.value(campo) == guardados);
            grupo->addAction(a);
            // The values are captured by copy because textos is gone by the time the user chooses
            // an entry.
            connect(a, &QAction::triggered, this, [this, campo, guardados] { Filtrar(campo, guardados); });
        }
        QAction* quitar = menu->addAction(QStringLiteral("Quitar filtros"));
        quitar->setEnabled(!filtros_.isEmpty());
        connect(quitar, &QAction::triggered, this, &TFrmExportaciones::QuitarFiltros);
    }
    if (PermitirElegirColumnas) {
        if (filtros)
            menu->addSeparator();
        AgregarMenuColumnas(*menu, *vista_);
    }
    return menu;
}

void TFrmExportaciones::MenuTitulos(datos::TDBLista* vista, const QPoint& punto) {
    if (vista != vista_)
        return;
    // logicalIndexAt gives -1 beyond the last column, and the menu then carries no filters. exec
    // waits for the choice, so the menu is freed only after its action has run.
    std::unique_ptr<QMenu> menu(CrearMenuTitulos(vista->horizontalHeader()->logicalIndexAt(punto)));
    if (!menu->isEmpty())
        menu->exec(vista->horizontalHeader()->mapToGlobal(punto));
}

// ---- Formats --------------------------------------------------------------------------

void TFrmExportaciones::FormCreate() {
    ui_->PCTransferencias->setCurrentWidget(ui_->TbsCalendario);
    ui_->gbFormat->CbFormatoFecha()->setCurrentIndex(TFormatosImportacion::DMA);
    // setCurrentIndex does not emit activated, so the formats have to be refreshed by hand.
    ActualizarFormatos();
}

// An order of 0 or more overrides the date combo until the user picks an entry there; a negative
// one gives control back to the combo.
void TFrmExportaciones::SetOrdenFechaPropio(int orden) {
    ordenPropio_ = orden;
    ActualizarFormatos();
}

void TFrmExportaciones::AbrirParametros(const std::function<int()>& mostrar) {
    int resultado = 0;
    try {
        resultado = mostrar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // The close waits for the event loop so that the window is not closed inside the call that is
    // still opening it. An error leaves resultado at 0, as if nothing had been accepted.
    if (resultado != kResultadoAceptado)
        QTimer::singleShot(0, this, &TFrmExportaciones::BtBtnCancelarClick);
}

void TFrmExportaciones::ActualizarFormatos() {
    formatos_ = ui_->gbFormat->Formatos();
    // Applied after reading the controls, since Formatos() would otherwise put the combo's order
    // back.
    if (ordenPropio_ >= 0)
        formatos_.OrdenFecha = ordenPropio_;
    for (datos::TDBLista* v : ui_->GrdTransferencias->findChildren<datos::TDBLista*>())
        v->viewport()->update();
}

void TFrmExportaciones::CbFormatoFechaClick() {
    ordenPropio_ = -1;
    ActualizarFormatos();
}
void TFrmExportaciones::EdtSepFechaPropertiesChange() { ActualizarFormatos(); }
void TFrmExportaciones::EdtSepHoraPropertiesChange() { ActualizarFormatos(); }
void TFrmExportaciones::EdtMonedaPropertiesChange() { ActualizarFormatos(); }
void TFrmExportaciones::cbDigAnosClick() { ActualizarFormatos(); }
void TFrmExportaciones::cbCerosFechaClick() { ActualizarFormatos(); }
void TFrmExportaciones::spinCantidadChange() { ActualizarFormatos(); }

void TFrmExportaciones::RevisarSeparadores() {
    QLineEdit* decimal = ui_->gbFormat->EdtDecimal();
    QLineEdit* miles = ui_->gbFormat->EdtMiles();
    if (miles->text() != decimal->text())
        return;
    MensajeDlg(QStringLiteral("El separador de miles no puede ser igual al de decimales"), {}, mtError, mbOK);
    // Without the blockers each setText would re-enter the handlers. If both were a comma, the
    // thousands text would still equal the decimal one between these two lines and the message
    // would show again. The callers refresh the formats afterwards.
    const QSignalBlocker b1(decimal), b2(miles);
    miles->setText(QStringLiteral(","));
    decimal->setText(QStringLiteral("."));
}

void TFrmExportaciones::EdtDecimalPropertiesChange() {
    // Goes first: when both separators are empty it already restores the decimal point, so the
    // second message is not shown.
    RevisarSeparadores();
    QLineEdit* decimal = ui_->gbFormat->EdtDecimal();
    if (decimal->text().isEmpty()) {
        MensajeDlg(QStringLiteral("El separador decimales no puede ser vacio"), {}, mtError, mbOK);
        const QSignalBlocker b(decimal);
        decimal->setText(QStringLiteral("."));
    }
    ActualizarFormatos();
}

void TFrmExportaciones::EdtMilesPropertiesChange() {
    // An empty thousands separator is accepted as long as the decimal one is not empty too.
    RevisarSeparadores();
    ActualizarFormatos();
}

// ---- Exporting ------------------------------------------------------------------------

QString TFrmExportaciones::SMEcxCustomGridTableViewDataEngineGetValue(const QModelIndex& celda) const {
    // A model of another kind, or a column without a field, falls back to the text the cell
    // displays.
    const auto* modelo = qobject_cast<const datos::TModeloDataSet*>(celda.model());
    const datos::TField* campo = modelo ? modelo->CampoDeColumna(celda.column()) : nullptr;
    if (!campo)
        return celda.data().toString();
    // The cell's UserRole data is passed rather than its displayed text, so that formatos_ decides
    // how dates and numbers are written.
    return TextoExportado(campo->FieldName(), campo->DataType(), celda.data(Qt::UserRole), formatos_);
}

void TFrmExportaciones::cxButton1Click() {
    const QAbstractItemModel* modelo = vista_->model();
    // Filters count here: a grid whose rows are all filtered out has nothing to export.
    if (!modelo || modelo->rowCount() == 0) {
        MensajeDlg(kSinInformacionExportar, {}, mtInformation, mbOK);
        return;
    }
    // A bare name such as ventas.txt goes into the Archivos folder, while salida/ventas.txt,
    // having a slash, is used as it stands.
    const QString archivo = QFileInfo(ArchivoOmision).isAbsolute() || ArchivoOmision.contains(u'/')
                                ? ArchivoOmision
                                : QDir(LeerRutasPos().Archivos).filePath(ArchivoOmision);
    TFrmExportarGrilla dialogo(this);
    dialogo.SetGrilla(vista_);
    dialogo.SetFormato(FormatoExportacion::TextoSeparado);
    dialogo.SetArchivo(archivo);
    // The dialog calls back for each cell's text. Capturing this is enough because the dialog is
    // local and exec returns before it is destroyed.
    dialogo.SetTextoCelda(
        [this](const QModelIndex& celda) { return SMEcxCustomGridTableViewDataEngineGetValue(celda); });
    dialogo.SetAvisarAlTerminar(true);
    dialogo.SetAbrirArchivo(true);
    dialogo.exec();
}

void TFrmExportaciones::BtBtnCancelarClick() {
    // Inside an MDI area the subwindow is closed, not just its content, so that no empty frame
    // stays behind.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// ---- Window --------------------------------------------------------------------------

void TFrmExportaciones::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    MostrarSinBorde(this);
}

void TFrmExportaciones::keyPressEvent(QKeyEvent* evento) {
    // Only a plain Escape closes the window; with a modifier it goes to the base class like the
    // other keys.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        BtBtnCancelarClick();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TFrmExportaciones::closeEvent(QCloseEvent* evento) {
    QWidget::closeEvent(evento);
    // A refused close leaves the window open, so listeners are told only once the event stays
    // accepted.
    if (evento->isAccepted())
        emit Cerrada();
}
