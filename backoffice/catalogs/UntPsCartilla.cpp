/*
 * Implements the list and detail forms shared by the catalogs, together with their grid and the
 * numeric rules of their editors. A derived list form is built first and then calls Iniciar(),
 * which opens the table, joins it to the grid and keeps both cursors on the same row. Popup items
 * and shortcuts run the Mnu...Click methods, which refresh the enabled items before acting.
 * Creating or modifying opens a detail form whose editors write to the list's own table instance,
 * and accepting it posts the row and commits the list's transaction. The detail's Tag holds its
 * mode and decides what its handlers do, so it has to be set before the form is first shown.
 */
#include "backoffice/catalogs/UntPsCartilla.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "common/cxMaDBComboBox.h"
#include "printing/ImpresionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntPsCartilla.h"
#include "ui_UntPsDetalleCartilla.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString kConfirmarBorrado = QStringLiteral("Esta seguro que desea borrar el registro");

}  // namespace

// ---- The grid ---------------------------------------------------------------------------------------

TGrillaCartilla::TGrillaCartilla(QWidget* padre) : QTableView(padre) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

// Incremental search through BuscarFila when the catalog supplies one. Typing "1" and then "2"
// within the interval looks for "12"; after a longer pause the second key starts again and looks
// for "2". A result of -1 leaves the cursor where it is, but the text typed so far is kept for the
// next key.
void TGrillaCartilla::keyboardSearch(const QString& texto) {
    if (!BuscarFila || !model()) {
        QTableView::keyboardSearch(texto);
        return;
    }
    // Keys typed within the application's interval add to the text.
    if (!tiempoBusqueda_.isValid() || tiempoBusqueda_.elapsed() > QApplication::keyboardInputInterval())
        busqueda_.clear();
    // Restarted on each key, so the interval is measured between two keys and not from the first
    // one.
    tiempoBusqueda_.start();
    busqueda_ += texto;
    const int fila = BuscarFila(busqueda_);
    // Keeps the current column so that the search moves only the row; column 0 serves when there
    // is no current cell yet.
    if (fila >= 0)
        setCurrentIndex(model()->index(fila, currentIndex().isValid() ? currentIndex().column() : 0));
}

// The text is drawn over the finished base painting, on the viewport, because a scroll area paints
// its contents there and not on the widget itself. A grid without a model shows no text.
void TGrillaCartilla::paintEvent(QPaintEvent* evento) {
    QTableView::paintEvent(evento);
    if (model() && model()->rowCount(rootIndex()) == 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect(), Qt::AlignCenter, TextoVacio);
    }
}

// ---- The list form ------------------------------------------------------------------------------------

TFrmPsCartilla::TFrmPsCartilla(TTablaGlobal tabla, const QString& titulo, const QString& tituloImpresion,
                               QWidget* padre)
    : TFrmPsCartilla(titulo, tituloImpresion, padre) {
    tabla_ = &datos_->Tabla(tabla);
}

TFrmPsCartilla::TFrmPsCartilla(const QString& tabla, const QStringList& clave, const QString& titulo,
                               const QString& tituloImpresion, QWidget* padre)
    : TFrmPsCartilla(titulo, tituloImpresion, padre) {
    tabla_ = &datos_->Tabla(tabla, clave);
}

// Common part of the two protected constructors, which delegate here and set tabla_ afterwards.
// Nothing in this body may use tabla_, which is still null. The table is opened later by
// Iniciar(), since virtual calls made from a base constructor would not reach the catalog's
// overrides.
TFrmPsCartilla::TFrmPsCartilla(const QString& titulo, const QString& tituloImpresion, QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsCartilla>()),
      tituloImpresion_(tituloImpresion) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());

    pumDetalle_ = new QMenu(this);
    mnuInsertar_ = Opcion(QStringLiteral("Crear"), QKeySequence(Qt::Key_Insert), &TFrmPsCartilla::MnuInsertarClick);
    mnuModificar_ =
        Opcion(QStringLiteral("Modificar"), QKeySequence(Qt::Key_Return), &TFrmPsCartilla::MnuModificarClick);
    // Opcion() takes a single key, so the list is replaced here to accept the keypad's Enter
    // (Key_Enter) as well as the main one (Key_Return).
    mnuModificar_->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    mnuBorrar_ = Opcion(QStringLiteral("Borrar"), QKeySequence(Qt::Key_Delete), &TFrmPsCartilla::MnuBorrarClick);
    mnuDetalle_ =
        Opcion(QStringLiteral("Detalle"), QKeySequence(Qt::CTRL | Qt::Key_D), &TFrmPsCartilla::MnuDetalleClick);
    mnuDetalle_->setCheckable(true);
    pumDetalle_->addSeparator();
    mnuExportar_ = Opcion(QStringLiteral("Ver como (Excel, txt, html, xml)"), {}, &TFrmPsCartilla::MnuExportarClick);
    pumDetalle_->addSeparator();
    mnuImprimir_ = Opcion(QStringLiteral("Imprimir"), {}, &TFrmPsCartilla::MnuImprimirClick);
    connect(pumDetalle_, &QMenu::aboutToShow, this, &TFrmPsCartilla::PumDetallePopup);

    TGrillaCartilla* g = Grilla();
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pumDetalle_->popup(g->viewport()->mapToGlobal(punto)); });
    g->installEventFilter(this);
    AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaMaestro"));
}

// Order matters here: the data members die before the QWidget base destroys the child widgets, so
// without these steps the details and the grid would outlive the table and the model they point
// to.
TFrmPsCartilla::~TFrmPsCartilla() {
    // The docked details bind this form's table: they go first.
    for (TFrmPsDetalleCartilla* d : findChildren<TFrmPsDetalleCartilla*>(Qt::FindDirectChildrenOnly))
        delete d;
    Grilla()->setModel(nullptr);
}

TGrillaCartilla* TFrmPsCartilla::Grilla() const { return ui_->cxGrid1DBTableView1; }

// Adds an item to the popup and, when it has a key, to the grid too: a shortcut with widget
// context fires only for a focused widget that holds the action, and the menu is not that widget.
// Items without a key live in the menu alone.
QAction* TFrmPsCartilla::Opcion(const QString& texto, const QKeySequence& atajo, void (TFrmPsCartilla::*accion)()) {
    QAction* a = pumDetalle_->addAction(texto);
    if (!atajo.isEmpty()) {
        a->setShortcut(atajo);
        // Only while the grid has the focus: the keys of a docked detail's
        // editors stay theirs.
        a->setShortcutContext(Qt::WidgetShortcut);
        Grilla()->addAction(a);
    }
    connect(a, &QAction::triggered, this, accion);
    return a;
}

datos::TColumna TFrmPsCartilla::Columna(const QString& campo, const QString& titulo, int ancho) {
    datos::TColumna c;
    c.FieldName = campo;
    c.Titulo = titulo;
    c.Ancho = ancho;
    return c;
}

// Must be the derived constructor's last call because it uses the catalog's virtual functions. On
// a missing prerequisite or a failed opening it sets rechazada_ and returns before the model is
// attached, so the grid stays without one.
void TFrmPsCartilla::Iniciar() {
    const QString falta = Prerrequisitos();
    if (!falta.isEmpty()) {
        rechazada_ = true;
        MensajeDlg(falta, {}, mtInformation, mbOK);
        // Closing waits for the event loop because the derived constructor is still running at
        // this point.
        QTimer::singleShot(0, this, &TFrmPsCartilla::Cerrar);
        return;
    }
    try {
        PrepararTabla();
        // The list keeps its order after an insert or an edit.
        tabla_->ReordenarAlGrabar = true;
        tabla_->Open();
    } catch (const plataforma::Error& e) {
        rechazada_ = true;
        MostrarError(e);
        QTimer::singleShot(0, this, &TFrmPsCartilla::Cerrar);
        return;
    }
    modelo_.SetDataSet(tabla_);
    modelo_.SetColumnas(Columnas());
    Grilla()->setModel(&modelo_);
    // Widths can be set only once the model has given the grid its columns.
    for (int c = 0; c < int(modelo_.Columnas().size()); ++c)
        Grilla()->setColumnWidth(c, modelo_.Columna(c).Ancho);
    // The grid's cursor is the table's.
    connect(Grilla()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                // Moves the table only while it is browsing, so a selection change cannot leave a
                // row that is being inserted or edited. The row comparison stops the echo: when
                // the grid moved because the table did, both are already equal.
                if (actual.isValid() && actual.row() != tabla_->FilaActual() && tabla_->State() == datos::dsBrowse)
                    tabla_->IrAFila(actual.row());
            });
    // ... and the grid follows the table (a new row, a post, a cancel, a delete).
    const auto seguir = [this] {
        // Counterpart of the handler above, with the same comparison to end the loop. A negative
        // FilaActual() means there is no row to follow.
        const int fila = tabla_->FilaActual();
        if (fila >= 0 && Grilla()->currentIndex().row() != fila)
            Grilla()->setCurrentIndex(modelo_.index(fila, 0));
    };
    connect(&modelo_, &datos::TModeloDataSet::filaActualCambiada, this, seguir);
    connect(&modelo_, &datos::TModeloDataSet::estadoCambiado, this, seguir);
    // Gaining the first row or losing the last one changes which items are allowed, so they are
    // recomputed on each of these model changes.
    for (auto senal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&modelo_, senal, this, &TFrmPsCartilla::PumDetallePopup);
    connect(&modelo_, &QAbstractItemModel::modelReset, this, &TFrmPsCartilla::PumDetallePopup);
    connect(&modelo_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    if (tabla_->RecordCount() > 0)
        Grilla()->setCurrentIndex(modelo_.index(tabla_->FilaActual() < 0 ? 0 : tabla_->FilaActual(), 0));
    pumDetalle_->addSeparator();
    // Counted with the new separator included: if AgregarOpciones() leaves the number as it was,
    // the separator would end the menu with nothing below it and is removed.
    const int antes = int(pumDetalle_->actions().size());
    AgregarOpciones(*pumDetalle_);
    if (int(pumDetalle_->actions().size()) == antes)
        pumDetalle_->removeAction(pumDetalle_->actions().constLast());
    PumDetallePopup();
}

// While "Detalle" is ticked the items that create, change, delete, export or print are off, and
// only "Detalle" itself can remain enabled. The order of the tests matters for "Borrar": an empty
// list may enable it again to show its warning, and BorrarHabilitado() has the last word. That
// override can therefore be called with no rows when MensajeSinRegistros() returns a text.
void TFrmPsCartilla::PumDetallePopup() {
    const bool hayFilas = tabla_->Active() && tabla_->RecordCount() > 0;
    const bool detalle = mnuDetalle_->isChecked();
    mnuInsertar_->setEnabled(tabla_->Active() && !detalle);
    for (QAction* a : {mnuBorrar_, mnuModificar_, mnuExportar_, mnuImprimir_})
        a->setEnabled(hayFilas && !detalle);
    if (tabla_->Active() && !hayFilas && !detalle && !MensajeSinRegistros().isEmpty())
        mnuBorrar_->setEnabled(true);
    if (mnuBorrar_->isEnabled() && !BorrarHabilitado())
        mnuBorrar_->setEnabled(false);
    mnuDetalle_->setEnabled(hayFilas);
}

void TFrmPsCartilla::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// Only Esc pressed in the grid closes the list; the filter is installed on no other widget.
bool TFrmPsCartilla::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Grilla() && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        Cerrar();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// The grid's own handler ignores moves made while the table is not browsing, so the two cursors
// may differ afterwards. Operations on the current row call this first to act on the row the user
// sees.
void TFrmPsCartilla::SincronizarCursor() {
    const QModelIndex actual = Grilla()->currentIndex();
    if (actual.isValid() && tabla_->State() == datos::dsBrowse && actual.row() != tabla_->FilaActual())
        tabla_->IrAFila(actual.row());
}

// Opens the form for kModoCrear or kModoModificar and only then starts the insert or edit. Does
// nothing if the table already has a row pending, which keeps two edits from sharing the one table
// instance.
void TFrmPsCartilla::AbrirDetalle(int modo) {
    PumDetallePopup();
    SincronizarCursor();
    if (tabla_->State() != datos::dsBrowse)
        return;
    try {
        AbrirDetalleCartilla([this] { return CrearDetalle(); }, this, Grilla(), modo);
        IniciarEdicion(*tabla_, modo);
    } catch (const plataforma::Error& e) {
        // If the edit could not start, the row is cancelled and the form just opened, recognised
        // by its mode, is closed through its own cancel path, which gives the grid back. The
        // message comes last, when the screen is usable again.
        tabla_->Cancel();
        for (TFrmPsDetalleCartilla* d : findChildren<TFrmPsDetalleCartilla*>(Qt::FindDirectChildrenOnly))
            if (d->Tag() == modo)
                d->cxBtnCancelarClick();
        MostrarError(e);
    }
}

// Tests the item's state itself because the method is public: a direct call does not pass through
// the action, which would otherwise block a disabled item.
void TFrmPsCartilla::MnuInsertarClick() {
    PumDetallePopup();
    if (mnuInsertar_->isEnabled())
        AbrirDetalle(kModoCrear);
}

void TFrmPsCartilla::MnuModificarClick() {
    PumDetallePopup();
    if (mnuModificar_->isEnabled())
        AbrirDetalle(kModoModificar);
}

// Works as a switch on detalle_, not on the tick, because the action has already toggled its tick
// when this runs from the menu. A docked detail can be closed even if the list has become empty.
void TFrmPsCartilla::MnuDetalleClick() {
    PumDetallePopup();
    if (!mnuDetalle_->isEnabled() && !detalle_)
        return;
    if (detalle_) {
        FijarTag(detalle_, kModoCerrado);
        detalle_->close();
        // Cleared by hand: close() only schedules the deletion, so the QPointer would still be set
        // when the tick is updated below.
        detalle_ = nullptr;
    } else {
        SincronizarCursor();
        TFrmPsDetalleCartilla* d = CrearDetalle();
        // The detail is created without a parent; from here on the list owns it.
        d->setParent(this, Qt::Widget);
        layout()->addWidget(d);
        // Before show(), because the first show event runs FormShow(), which reads the mode.
        FijarTag(d, kModoDetalle);
        detalle_ = d;
        d->show();
    }
    // Sets the tick to what really happened. setChecked() does not emit triggered, so this method
    // is not entered again.
    mnuDetalle_->setChecked(detalle_ != nullptr);
    PumDetallePopup();
}

// Questions and guards come first, then the dependent rows, then the row itself, all in the
// screen's transaction. The commit comes after both deletions, so the dependents never go without
// their row.
void TFrmPsCartilla::MnuBorrarClick() {
    PumDetallePopup();
    if (!mnuBorrar_->isEnabled() || tabla_->State() != datos::dsBrowse)
        return;
    SincronizarCursor();
    // Reached only when the catalog gives a text for the empty list, since otherwise the item is
    // disabled without rows.
    if (tabla_->RecordCount() == 0) {
        MensajeDlg(MensajeSinRegistros(), {}, mtWarning, mbOK);
        return;
    }
    if (!ConfirmarBorrado())
        return;
    try {
        if (!PuedeBorrar())
            return;
        BorrarDependientes();
        if (!tabla_->Borrar()) {
            // A refused deletion also brings back the rows BorrarDependientes() has removed.
            datos_->Deshacer();
            return;
        }
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        datos_->Deshacer();
        MostrarError(e);
    }
    PumDetallePopup();
}

bool TFrmPsCartilla::ConfirmarBorrado() {
    return MensajeDlg(kConfirmarBorrado, {}, mtConfirmation, mbYes | mbNo) == mrYes;
}

void TFrmPsCartilla::MnuExportarClick() {
    PumDetallePopup();
    if (mnuExportar_->isEnabled())
        ExportarGrilla(Grilla());
}

void TFrmPsCartilla::MnuImprimirClick() {
    PumDetallePopup();
    if (!mnuImprimir_->isEnabled())
        return;
    try {
        impresion::TImpresora& impresora = impresion::Impresora();
        // Leaving the settings dialog without accepting prints nothing.
        if (!impresora.MostrarAjustes(this))
            return;
        impresion::ImprimirModelo(impresora, OrigenDeGrilla(Grilla()),
                                  DMGlobal().EncabezadoEmpresa(true) + tituloImpresion_);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// ---- The detail form ----------------------------------------------------------------------------------

TFrmPsDetalleCartilla::TFrmPsDetalleCartilla(TFrmPsCartilla& lista)
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartilla>()),
      lista_(lista),
      enlace_(&lista.Tabla()) {
    ui_->setupUi(this);
    // close() destroys the form once control returns to the event loop, so pointers to it must not
    // be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsDetalleCartilla::cxBtnAceptarClick);
    connect(ui_->cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsDetalleCartilla::cxBtnCancelarClick);
}

// Defined here because the unique_ptr needs the complete Ui class, which the header only declares.
TFrmPsDetalleCartilla::~TFrmPsDetalleCartilla() = default;

int TFrmPsDetalleCartilla::Tag() const { return TagDe(this); }
QWidget* TFrmPsDetalleCartilla::Contenido() const { return ui_->PnlContenido; }
QPushButton* TFrmPsDetalleCartilla::CxBtnAceptar() const { return ui_->cxBtnAceptar; }
QPushButton* TFrmPsDetalleCartilla::CxBtnCancelar() const { return ui_->cxBtnCancelar; }
QWidget* TFrmPsDetalleCartilla::PnlBotones() const { return ui_->PnlBotones; }

// Qt sends a show event each time the form becomes visible again, for example after its window is
// restored; mostrado_ keeps the preparation to the first one.
void TFrmPsDetalleCartilla::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// Prepares the editors for the mode found in Tag(). The read-only mode returns early, so it gets
// neither the Enter filter nor a focused editor.
void TFrmPsDetalleCartilla::FormShow() {
    const int modo = Tag();
    // A list combo shows the text of the code its field stores ("Caja" for
    // "C"), in every mode.
    // "C"), in every mode. The value stays what it was: nobody is told.
    for (auto* combo : Contenido()->findChildren<datos::TcxMaDBComboBox*>()) {
        const QSignalBlocker callado(combo);
        combo->SetMostrarTextoLista(true);
    }
    if (modo == kModoDetalle) {
        AplicarModo();
        // The pages are disabled one by one and the tab widget is left enabled, so the user can
        // still change sheets in the read-only detail.
        for (QTabWidget* t : findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                t->widget(i)->setEnabled(false);
        for (QWidget* w : Contenido()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QTabWidget*>(w))
                w->setEnabled(false);
        ui_->PnlBotones->setEnabled(false);
        ui_->cxBtnAceptar->hide();
        ui_->cxBtnCancelar->hide();
        // Returns the keyboard to the grid, so the arrow keys go on moving through the rows that
        // the detail follows.
        lista_.Grilla()->setFocus();
        return;
    }
    // Enter acts as Tab in every editor.
    for (QWidget* w : Contenido()->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QTabWidget*>(w))
            w->installEventFilter(this);
    // A new row starts with "Aceptar" off until ComprobarRequeridos() finds its conditions met.
    if (modo == kModoCrear)
        ui_->cxBtnAceptar->setEnabled(false);
    AplicarModo();
    if (QWidget* w = PrimerCampo())
        // After the edit has started (the caller's IniciarEdicion).
        QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// Blanks alone count as empty. A combo needs a chosen item as well as a text, so a text typed
// without a matching index is not enough. Widgets of other kinds count as filled and never block.
bool TFrmPsDetalleCartilla::Lleno(const QWidget* editor) {
    if (auto* e = qobject_cast<const QLineEdit*>(editor))
        return !e->text().trimmed().isEmpty();
    if (auto* c = qobject_cast<const QComboBox*>(editor))
        return c->currentIndex() >= 0 && !c->currentText().trimmed().isEmpty();
    return true;
}

// With no required editors all_of is true, and AceptarPermitido() alone decides.
void TFrmPsDetalleCartilla::ComprobarRequeridos() {
    if (Tag() == kModoDetalle)
        return;
    ui_->cxBtnAceptar->setEnabled(std::all_of(requeridos_.begin(), requeridos_.end(), Lleno) && AceptarPermitido());
}

// A later call replaces the list of required editors and does not add to it. Only line edits and
// combos report their changes.
void TFrmPsDetalleCartilla::Requeridos(const std::vector<QWidget*>& editores) {
    requeridos_ = editores;
    for (QWidget* w : editores) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textChanged, this, &TFrmPsDetalleCartilla::ComprobarRequeridos);
            connect(e, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartilla::ComprobarRequeridos);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            connect(c, &QComboBox::currentIndexChanged, this, &TFrmPsDetalleCartilla::ComprobarRequeridos);
        }
    }
}

void TFrmPsDetalleCartilla::CadenaEntrada(QWidget* editor, const std::vector<QWidget*>& anteriores) {
    cadenas_.emplace_back(editor, anteriores);
    // Installing the same filter twice on an object does not double it, so an editor may take part
    // in several rules.
    editor->installEventFilter(this);
}

// Going back to sheet 0 emits currentChanged again, and the test on the index ends that second
// call at once. The list is copied into the handler, so the caller's vector may be temporary.
void TFrmPsDetalleCartilla::ProtegerPestanas(QTabWidget* pestanas, const std::vector<QWidget*>& requeridos) {
    connect(pestanas, &QTabWidget::currentChanged, this, [this, pestanas, requeridos](int indice) {
        if (indice == 0 || Tag() == kModoDetalle)
            return;
        for (QWidget* w : requeridos)
            if (!Lleno(w)) {
                pestanas->setCurrentIndex(0);
                w->setFocus();
                return;
            }
    });
}

void TFrmPsDetalleCartilla::SoloDigitos(QLineEdit* editor) {
    soloDigitos_.push_back(editor);
    editor->installEventFilter(this);
}

// The rule is copied into the handler, so a temporary such as the result of ReglaPrecio() can be
// passed. The mode is read when the editor is left, not when the rule is installed.
void TFrmPsDetalleCartilla::ValidarNumerico(QLineEdit* editor, const TReglaNumerica& regla) {
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, regla] {
        if (Tag() != kModoDetalle)
            AplicarRegla(editor, regla);
    });
}

// The limits themselves are accepted, and a limit that is not set is not tested. With
// ReglaPorcentaje(), "100" passes, "150" gives mensajeMayor and leaves "100", and "-5" gives
// mensajeNegativo and leaves "0".
bool EvaluarReglaNumerica(const QString& texto, const TReglaNumerica& regla, QString& mensaje, QString& queda) {
    mensaje.clear();
    queda = QString();
    // '.' decimals and ',' thousands, as the editors show amounts; "1,5"
    // and "inf" are no number.
    bool numero = false;
    const double valor = LeerNumeroTecleado(texto, numero);
    if (texto.isEmpty() && regla.vacioNulo)
        return true;
    if (!numero) {
        mensaje = regla.vacio;
        queda = regla.respaldo;
    } else if (regla.maximo && valor > *regla.maximo) {
        mensaje = regla.mensajeMayor;
        queda = regla.respaldoMayor;
    } else if (regla.minimo && valor < *regla.minimo) {
        mensaje = regla.mensajeMenor;
        queda = regla.respaldoMenor;
    }
    // A null queda means no fallback was chosen, while an empty but non-null one is still a
    // refusal. A rule can thus correct the text without showing a message.
    return mensaje.isEmpty() && queda.isNull();
}

// Editor and field end up equal either way: Escribir() runs after the fallback has replaced a
// refused text. With a default rule "1,5" shows the message and both are left with 0.
bool TFrmPsDetalleCartilla::AplicarRegla(QLineEdit* editor, const TReglaNumerica& regla) {
    const QString texto = editor->text().trimmed();
    // Turns a text of blanks into a truly empty one before it is written.
    if (texto.isEmpty() && regla.vacioNulo)
        editor->clear();
    QString mensaje, queda;
    const bool aceptado = EvaluarReglaNumerica(texto, regla, mensaje, queda);
    if (!aceptado) {
        if (!mensaje.isEmpty())
            MensajeDlg(mensaje, {}, mtError, mbOK);
        editor->setText(queda);
    }
    Enlace().Escribir(editor);
    return aceptado;
}

namespace {

// From 0 to maximo: below it mensajeNegativo and 0, above it mensajeMayor
// and respaldoMayor.
TReglaNumerica ReglaHasta(double maximo, const QString& mensajeMayor, const QString& respaldoMayor,
                          const QString& mensajeNegativo) {
    // The text for an empty or non-numeric entry and its fallback "0" keep the defaults of
    // TReglaNumerica; ReglaPorcentaje() changes only the text.
    TReglaNumerica r;
    r.maximo = maximo;
    r.mensajeMayor = mensajeMayor;
    r.respaldoMayor = respaldoMayor;
    r.minimo = 0;
    r.mensajeMenor = mensajeNegativo;
    r.respaldoMenor = QStringLiteral("0");
    return r;
}

}  // namespace

TReglaNumerica ReglaPrecio() { return ReglaHasta(kPrecioMaximo, kPrecioMayor, QStringLiteral("0"), kPrecioNegativo); }

TReglaNumerica ReglaImporte(int decimales) {
    return ReglaHasta(MaximoNumerico(decimales), MensajeValorMayor(decimales), QStringLiteral("0"), kValorNegativo);
}

TReglaNumerica TFrmPsDetalleCartilla::ReglaPorcentaje(const QString& mensajeMayor, const QString& mensajeNegativo,
                                                      const QString& vacio) {
    TReglaNumerica r = ReglaHasta(100, mensajeMayor, QStringLiteral("100"), mensajeNegativo);
    r.vacio = vacio;
    return r;
}

// Serves the Enter, digit and chain rules with one filter. Enter is handled first, so it moves on
// from a digits-only editor too.
bool TFrmPsDetalleCartilla::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && objeto->isWidgetType() &&
            Contenido()->isAncestorOf(static_cast<QWidget*>(objeto))) {
            focusNextChild();
            return true;
        }
        if (std::find(soloDigitos_.begin(), soloDigitos_.end(), objeto) != soloDigitos_.end()) {
            const QString t = tecla->text();
            // Keys that carry no text, such as the arrows, and combinations with Ctrl are let
            // through; a filter that stopped them would block moving and copying.
            const bool control = tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Tab ||
                                 tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || t.isEmpty() ||
                                 (tecla->modifiers() & Qt::ControlModifier);
            // isDigit() also accepts the digits of other scripts, so the code is limited to ASCII
            // 0 to 9.
            if (!control && !(t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128))
                return true;
        }
    } else if (evento->type() == QEvent::FocusIn && Tag() != kModoDetalle) {
        for (const auto& [editor, anteriores] : cadenas_) {
            if (editor != objeto)
                continue;
            for (QWidget* w : anteriores)
                if (!Lleno(w)) {
                    // The focus change is still being delivered here, so moving it again waits for
                    // the event loop. Returning false lets the editor process its own FocusIn
                    // first.
                    QTimer::singleShot(0, w, [w] { w->setFocus(); });
                    return false;
                }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Only for a pending insert. If code 12 is typed for a new row and 12 is already stored, the form
// changes to modifying row 12. The mode is set before AplicarModo() so that its locks match, and
// the editors are refilled before the required ones are checked.
bool TFrmPsDetalleCartilla::IrAClaveExistente(const QString& campo, const QVariant& valor) {
    if (Tabla().State() != datos::dsInsert || valor.isNull() || !IrAFilaDeClave(campo, valor))
        return false;
    FijarTag(this, kModoModificar);
    AplicarModo();
    enlace_.Mostrar();
    ComprobarRequeridos();
    return true;
}

bool TFrmPsDetalleCartilla::IrAFilaDeClave(const QString& campo, const QVariant& valor) {
    TTablaBD& t = Tabla();
    // Looks in the database before cancelling anything, so a key that is not stored costs the user
    // nothing typed so far.
    const QVariant existe =
        fb::Valor(t.Transaccion(), QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :VALOR").arg(campo, t.TableName()),
                  {{QStringLiteral("VALOR"), valor}});
    if (existe.isNull())
        return false;
    t.Cancel();
    if (!t.Locate(campo, {valor})) {
        // The loaded rows may lack one that the query did find, so the table is refreshed and
        // searched once more.
        t.Refrescar();
        if (!t.Locate(campo, {valor}))
            return false;
    }
    t.Edit();
    return true;
}

// Compared with OldValue(), the key the row had before the edit, and without outer blanks: "A1 "
// against "A1" counts as unchanged. The mode stays as it is, since the form is already modifying.
bool TFrmPsDetalleCartilla::IrAOtraClave(const QString& campo, const QVariant& valor) {
    TTablaBD& t = Tabla();
    if (t.State() != datos::dsEdit || valor.isNull() ||
        valor.toString().trimmed() == t.FieldByName(campo).OldValue().toString().trimmed() ||
        !IrAFilaDeClave(campo, valor))
        return false;
    AplicarModo();
    enlace_.Mostrar();
    ComprobarRequeridos();
    return true;
}

// The mode test ignores the call in a read-only detail or in one that is already closing.
void TFrmPsDetalleCartilla::cxBtnAceptarClick() {
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    try {
        if (!ValidarAceptar())
            return;
        Tabla().UpdateRecord();
        GrabarLaterales();
        if (!Tabla().Grabar())
            return;
        // The side tables and the row are confirmed together, because both were written in the
        // list's transaction.
        lista_.Datos().Confirmar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    CerrarDetalle();
}

void TFrmPsDetalleCartilla::cxBtnCancelarClick() {
    try {
        Tabla().Cancel();
        if (CancelarDeshace())
            lista_.Datos().Deshacer();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    // Outside the try, so the form closes and the grid is released even when cancelling fails.
    CerrarDetalle();
}

// Both buttons end here. cerrando_ makes a second call harmless while the form waits for its
// deletion, and the mode is set to closed before the grid is enabled and the popup recomputed.
void TFrmPsDetalleCartilla::CerrarDetalle() {
    if (cerrando_)
        return;
    cerrando_ = true;
    FijarTag(this, kModoCerrado);
    lista_.Grilla()->setEnabled(true);
    lista_.Grilla()->setFocus();
    lista_.PumDetallePopup();
    close();
}
