/*
 * Compares a store's sales figures over periods the user collects in a list. The day calendar, the
 * week calendar and the period tree each write text entries to that list, and EjecutarConsultas
 * parses every entry back into a date range and reads one pivot column for it. The text is
 * therefore the only link between picking and querying, and it can be read only with the periodo_
 * it was written under. Changing the period type empties both the list and the pivot. The flag
 * listando_ keeps the tree's change signals from rebuilding the list while code is at work on
 * either.
 */
#include "backoffice/reports/FrmPsConVentasConceptos.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "common/UntQvcxDBTreeList.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "ui_FrmPsConVentasConceptos.h"

TFrmPsConVentasConceptos* FrmPsConVentasConceptos = nullptr;

namespace {

// Fortnights, months and years share the period tree; days and weeks have calendars of their own.
bool ConArbol(TPeriodoEstadistica p) {
    return p == TPeriodoEstadistica::Quincenas || p == TPeriodoEstadistica::Meses || p == TPeriodoEstadistica::Anos;
}

}  // namespace

TFrmPsConVentasConceptos::TFrmPsConVentasConceptos()
    : TFrmConsultaPivote(QStringLiteral("Estadísticas de ventas por almacén"),
                         QStringLiteral("Ver como (Excel,txt,html,xml)")),
      ui_(std::make_unique<Ui::TFrmPsConVentasConceptos>()) {
    FrmPsConVentasConceptos = this;
    setObjectName(QStringLiteral("TFrmPsConVentasConceptos"));
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    // The periods take the place of the date range; "Consultar" goes below
    // the list of chosen dates.
    PnlFechas()->hide();
    // The date panel is hidden, and a button left inside it would be hidden with it.
    if (QLayout* fechas = PnlFechas()->layout())
        fechas->removeWidget(CxBtnConsultar());
    ui_->LytFiltrosConceptos->addWidget(CxBtnConsultar());
    PnlFiltros()->layout()->addWidget(ui_->PnlFiltrosConceptos);

    rdgPeriodo_ = new QButtonGroup(this);
    // The position in this array becomes the button's id, which is cast to TPeriodoEstadistica, so
    // the order must follow that type: id 2 is the fortnight button.
    QRadioButton* opciones[] = {ui_->RbDias, ui_->RbSemanas, ui_->RbQuincenas, ui_->RbMeses, ui_->RbAnos};
    for (int i = 0; i < 5; ++i)
        rdgPeriodo_->addButton(opciones[i], i);
    connect(rdgPeriodo_, &QButtonGroup::idClicked, this, [this](int id) { RdgPeriodoClick(TPeriodoEstadistica(id)); });

    datos::TCalendario* dias = ui_->Calendario1;
    dias->SetMesesQuorvi(false);
    dias->SetTipoSeleccion(datos::qtsMultiple);
    dias->IrAFecha(FechaAPeriodo(QDate::currentDate()));
    dias->OnCambioEnMarcas = [this](datos::TMesGrid&) { ListarDias(); };

    ui_->MonthCalendar2->setLocale(QLocale(QLocale::Spanish, QLocale::Colombia));
    connect(ui_->MonthCalendar2, &QCalendarWidget::clicked, this, &TFrmPsConVentasConceptos::MonthCalendar2Click);
    // Qt also sends activated when Enter is pressed on a day, so the keyboard can list a week too.
    connect(ui_->MonthCalendar2, &QCalendarWidget::activated, this, &TFrmPsConVentasConceptos::MonthCalendar2DblClick);
    // The current week starts out highlighted but is not in the list until it is double-clicked.
    semana_ = SemanaDe(QDate::currentDate());
    MarcarSemana();

    TQvcxDBTreeList* arbol = ui_->TrlPeriodos;
    arbol->KeyField = QStringLiteral("CODIGO");
    arbol->ParentField = QStringLiteral("PADRE");
    arbol->RootValue = -1;
    arbol->SetColumnas({{QStringLiteral("TEXTO"), QString(), 0}});
    arbol->SetDataSet(&ClientDataSet1);
    // This signal also comes from changes made by code, which is why ListarNodos checks listando_.
    connect(arbol, &QTreeWidget::itemChanged, this, [this] { ListarNodos(); });

    mnuEliminar_ = new QAction(QStringLiteral("Eliminar"), this);
    mnuEliminar_->setShortcut(QKeySequence(Qt::Key_Delete));
    // The shortcut works only while the list has the focus, so Delete keeps its usual meaning
    // elsewhere in the screen.
    mnuEliminar_->setShortcutContext(Qt::WidgetShortcut);
    ui_->cxListBox1->addAction(mnuEliminar_);
    ui_->cxListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(mnuEliminar_, &QAction::triggered, this, &TFrmPsConVentasConceptos::MnuEliminarClick);
    // Watching the list's model catches every way entries come and go: adding gives rowsInserted,
    // deleting an item rowsRemoved, and clear() modelReset.
    QAbstractItemModel* lista = ui_->cxListBox1->model();
    connect(lista, &QAbstractItemModel::rowsInserted, this, &TFrmPsConVentasConceptos::ActualizarConsultar);
    connect(lista, &QAbstractItemModel::rowsRemoved, this, &TFrmPsConVentasConceptos::ActualizarConsultar);
    connect(lista, &QAbstractItemModel::modelReset, this, &TFrmPsConVentasConceptos::ActualizarConsultar);
    CxGridConsulta()->installEventFilter(this);

    // Puts the screen in its starting state by the same path as a click: days chosen, list and
    // pivot empty, "Consultar" disabled.
    RdgPeriodoClick(TPeriodoEstadistica::Dias);
}

TFrmPsConVentasConceptos::~TFrmPsConVentasConceptos() {
    // The list and the tree still speak while the children go.
    disconnect(ui_->cxListBox1->model(), nullptr, this, nullptr);
    disconnect(ui_->TrlPeriodos, nullptr, this, nullptr);
    // The tree lets go of the dataset before it is closed, and both before the members are
    // destroyed.
    ui_->TrlPeriodos->SetDataSet(nullptr);
    ClientDataSet1.Close();
    if (FrmPsConVentasConceptos == this)
        FrmPsConVentasConceptos = nullptr;
}

QStackedWidget* TFrmPsConVentasConceptos::PgcPeriodos() const { return ui_->PgcPeriodos; }
datos::TCalendario* TFrmPsConVentasConceptos::Calendario1() const { return ui_->Calendario1; }
QCalendarWidget* TFrmPsConVentasConceptos::MonthCalendar2() const { return ui_->MonthCalendar2; }
TQvcxDBTreeList* TFrmPsConVentasConceptos::TrlPeriodos() const { return ui_->TrlPeriodos; }
QListWidget* TFrmPsConVentasConceptos::CxListBox1() const { return ui_->cxListBox1; }

void TFrmPsConVentasConceptos::RdgPeriodoClick(TPeriodoEstadistica periodo) {
    // Set before anything else, because ListarDias and ListarNodos look at it when the calls below
    // make the calendar or the tree report a change.
    periodo_ = periodo;
    // Needed when the call comes from code, as in the constructor. Checking a button this way does
    // not send idClicked, so the method is not entered again.
    if (QAbstractButton* b = rdgPeriodo_->button(int(periodo)))
        b->setChecked(true);
    // The old entries were written for another period type and could not be parsed under the new
    // one.
    ui_->cxListBox1->clear();
    VaciarPivote();
    if (periodo == TPeriodoEstadistica::Dias) {
        ui_->PgcPeriodos->setCurrentWidget(ui_->Dias);
        ui_->Calendario1->SetMarcas(QString());
    } else if (periodo == TPeriodoEstadistica::Semanas) {
        ui_->PgcPeriodos->setCurrentWidget(ui_->Semanas);
    } else {
        ui_->PgcPeriodos->setCurrentWidget(ui_->Meses);
        ArmarArbol();
    }
    ActualizarConsultar();
}

void TFrmPsConVentasConceptos::ArmarArbol() {
    // With no year of a last sale, hasta stays 0 and the std::max below makes the tree cover the
    // single year desde. With desde 2019 and hasta 2023 it runs from 2019 to 2023.
    int desde = QDate::currentDate().year(), hasta = 0;
    try {
        const QDate inicial = PeriodoInicial(Datos().Base());
        if (inicial.isValid())
            desde = inicial.year();
        hasta = AnoUltimaVenta(Datos().Transaccion());
    } catch (const plataforma::Error& e) {
        // A failed read only shows the message; the tree is still built from the years known so
        // far, at least from the current one.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // Loading the rows changes the tree's items, and each change would otherwise rebuild the list.
    listando_ = true;
    ArmarArbolPeriodos(ClientDataSet1, periodo_, desde, std::max(desde, hasta));
    ui_->TrlPeriodos->Cargar();
    listando_ = false;
}

void TFrmPsConVentasConceptos::VaciarPivote() {
    MostrarPivote(CriteriosPorAlmacen(), {}, TOrdenTotales::TotalPromedio);
}

void TFrmPsConVentasConceptos::ActualizarConsultar() { CxBtnConsultar()->setEnabled(ui_->cxListBox1->count() > 0); }

void TFrmPsConVentasConceptos::ListarDias() {
    if (periodo_ != TPeriodoEstadistica::Dias)
        return;
    // The marks are a text with one character per day of the shown month, X for a chosen day: an X
    // at position 2 is day 3.
    const datos::TCalendario* c = ui_->Calendario1;
    const QString marcas = c->GetMarcas();
    const int ano = c->GetParteFecha(1), mes = c->GetParteFecha(2);
    // The list is rebuilt whole, so it holds the days of the month on show, in date order and not
    // in the order of the clicks.
    ui_->cxListBox1->clear();
    for (int dia = 1; dia <= marcas.size(); ++dia)
        if (marcas[dia - 1] == u'X')
            ui_->cxListBox1->addItem(TextoFechaLista(QDate(ano, mes, dia)));
}

void TFrmPsConVentasConceptos::ListarNodos() {
    // Leaves at once while the tree is being loaded or the list rebuilt, and in the calendar
    // modes, where ticks have no say.
    if (listando_ || !ConArbol(periodo_))
        return;
    listando_ = true;
    ui_->cxListBox1->clear();
    const TQvcxDBTreeList* arbol = ui_->TrlPeriodos;
    for (const QTreeWidgetItem* nodo : arbol->NodosMarcados(true))
        ui_->cxListBox1->addItem(EntradaDeNodo(periodo_, arbol->Valor(nodo, QStringLiteral("TEXTO")).toString(),
                                               arbol->Valor(nodo, QStringLiteral("FECHAINICIO")).toDate(),
                                               arbol->Valor(nodo, QStringLiteral("FECHAFINAL")).toDate()));
    listando_ = false;
}

void TFrmPsConVentasConceptos::MarcarSemana() {
    QCalendarWidget* c = ui_->MonthCalendar2;
    // For Qt a null date here means all dates, so this wipes the previous week's highlight.
    c->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat elegido;
    elegido.setBackground(palette().highlight());
    elegido.setForeground(palette().highlightedText());
    // Both ends belong to the week, so seven days are painted. The isValid test skips the loop for
    // an unset week.
    for (QDate d = semana_.desde; d.isValid() && d <= semana_.hasta; d = d.addDays(1))
        c->setDateTextFormat(d, elegido);
}

void TFrmPsConVentasConceptos::MonthCalendar2Click(const QDate& dia) {
    if (ui_->MonthCalendar2->selectedDate() != dia)
        ui_->MonthCalendar2->setSelectedDate(dia);
    semana_ = SemanaDe(dia);
    MarcarSemana();
}

void TFrmPsConVentasConceptos::MonthCalendar2DblClick(const QDate& dia) {
    MonthCalendar2Click(dia);
    // The same week always gives the same text whichever of its days was clicked, so comparing
    // texts is enough to find a repeat. Weeks are appended and stay in the order they were picked.
    const QString texto = TextoRango(semana_.desde, semana_.hasta);
    if (!ui_->cxListBox1->findItems(texto, Qt::MatchExactly).isEmpty()) {
        MensajeDlg(kMensajeRangoRepetido, {}, mtInformation, mbOK);
        return;
    }
    ui_->cxListBox1->addItem(texto);
}

void TFrmPsConVentasConceptos::MnuEliminarClick() {
    QListWidgetItem* actual = ui_->cxListBox1->currentItem();
    if (!actual)
        return;
    // Copied first, because deleting the item also takes it out of the list and its text is gone.
    const QString texto = actual->text();
    delete actual;
    if (periodo_ == TPeriodoEstadistica::Dias) {
        const QDate dia = LeerFechaLista(texto);
        datos::TCalendario* c = ui_->Calendario1;
        // The marks describe only the month on show; a day of another month has no mark here to
        // remove.
        if (dia.isValid() && c->GetParteFecha(1) == dia.year() && c->GetParteFecha(2) == dia.month()) {
            QString marcas = c->GetMarcas();
            // Days count from 1 and the text from 0: day 15 is marcas[14].
            marcas[dia.day() - 1] = u' ';
            c->SetMarcas(marcas);
        }
        return;
    }
    // A year's entry leaves its tick: the next "Consultar" lists it again.
    if (periodo_ != TPeriodoEstadistica::Quincenas && periodo_ != TPeriodoEstadistica::Meses)
        return;
    // The entry does not remember its node, so the node is found again by its dates.
    const TRangoFechas rango = FechasDeEntrada(periodo_, texto);
    TQvcxDBTreeList* arbol = ui_->TrlPeriodos;
    for (QTreeWidgetItemIterator it(arbol); *it; ++it) {
        QTreeWidgetItem* nodo = *it;
        // Only a leaf with exactly these two dates matches; a node with children is skipped.
        if (nodo->childCount() > 0 || arbol->Valor(nodo, QStringLiteral("FECHAINICIO")).toDate() != rango.desde ||
            arbol->Valor(nodo, QStringLiteral("FECHAFINAL")).toDate() != rango.hasta)
            continue;
        arbol->FijarMarca(nodo, TQvcxDBTreeList::kSinMarca);
        // The tick was removed by code, so the parent's own mark has to be worked out again from
        // its children.
        if (nodo->parent())
            arbol->CalcularMarcaPadre(nodo->parent(), nodo, true);
        break;
    }
}

bool TFrmPsConVentasConceptos::AntesDeConsultar() {
    // In the tree modes the ticks have the last word: the list is built anew from them just before
    // the query.
    if (ConArbol(periodo_))
        ListarNodos();
    if (ui_->cxListBox1->count() > 0)
        return true;
    MensajeDlg(kMensajeSinFechasEstadistica, {}, mtInformation, mbOK);
    return false;
}

void TFrmPsConVentasConceptos::EjecutarConsultas(fb::Transaction& tr) {
    const int almacen = CodigoAlmacen();
    const int entradas = ui_->cxListBox1->count();
    ProgresoPasos(entradas);
    std::vector<TColumnaPivote> columnas;
    // Columns follow the order of the list, and the figures are read once per entry, so the time
    // grows with the number of entries.
    for (int k = 0; k < entradas; ++k) {
        const QString texto = ui_->cxListBox1->item(k)->text();
        const TRangoFechas rango = FechasDeEntrada(periodo_, texto);
        // One unreadable entry ends the whole query. The pivot is filled only after the loop, so
        // it keeps what it showed before.
        if (!rango.desde.isValid() || !rango.hasta.isValid())
            throw plataforma::Error(QStringLiteral("La fecha \"%1\" no es válida.").arg(texto));
        columnas.push_back({QStringLiteral("COLUMNA%1").arg(k), TituloDeEntrada(periodo_, texto),
                            LeerEstadisticasPorAlmacen(tr, almacen, rango.desde, rango.hasta)});
        Progreso(k + 1);
    }
    MostrarPivote(CriteriosPorAlmacen(), columnas, TOrdenTotales::TotalPromedio);
}

bool TFrmPsConVentasConceptos::eventFilter(QObject* objeto, QEvent* evento) {
    // F4 on the grid brings the panel back; returning true keeps the key from the grid itself.
    if (objeto == CxGridConsulta() && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4) {
        MostrarPanel(true);
        return true;
    }
    return TFrmConsultaPivote::eventFilter(objeto, evento);
}
