/*
 * Shows a data set as a grid with one line edit laid over the current cell, so that rows can be
 * entered from the keyboard. The data set holds the current row and columna_ the current column;
 * Sincronizar carries both to the view and the editor. A cell change by key or mouse writes the
 * editor's text to the field, runs the exit step (SalirCelda), which may refuse, then moves and
 * runs the entry step (EntrarCelda). Event handlers run these steps inside Proteger, which turns
 * exceptions into messages. The flags sincronizando_, escribiendo_ and moviendo_ and the counter
 * cargaEnEspera_ keep signals raised by a step from disturbing it halfway.
 */
#include "common/DBCaptura.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolButton>

#include <utility>

namespace datos {

// Titles drawn with the style of their column (font, colours).
class TDBCaptura::Cabecera : public QHeaderView {
public:
    Cabecera(TDBCaptura* grilla) : QHeaderView(Qt::Horizontal, grilla), grilla_(grilla) { setSectionsClickable(false); }

    // The titles' height is measured once and kept until the titles, the
    // columns, the font or the style change: the table asks for it at every
    // layout, and each new entry line lays the table out again.
    QSize sizeHint() const override {
        if (!medida_.isValid())
            medida_ = QHeaderView::sizeHint();
        return medida_;
    }
    // A default QSize is invalid, and that is the mark sizeHint reads as "not measured yet".
    void Olvidar() { medida_ = QSize(); }

protected:
    // The kept size is dropped before the base class handles the change, so a layout it starts is
    // measured with the new font or style.
    void changeEvent(QEvent* evento) override {
        if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
            Olvidar();
        QHeaderView::changeEvent(evento);
    }

    void paintSection(QPainter* p, const QRect& r, int seccion) const override {
        const TModeloDataSet* m = grilla_->Modelo();
        // Without a model, or with a section outside the column list, there is no column style to
        // read, so the stock painting takes over.
        if (!m || seccion < 0 || seccion >= int(m->Columnas().size())) {
            QHeaderView::paintSection(p, r, seccion);
            return;
        }
        const TColumna& c = m->Columna(seccion);
        // A size of 0 or less means the column sets none. A column with no title style at all
        // keeps the stock painting.
        if (c.FuenteTitulo.isEmpty() && c.TamanoTitulo <= 0 && !c.ConColorTitulo && !c.ConFondoTitulo) {
            QHeaderView::paintSection(p, r, seccion);
            return;
        }
        p->save();
        QStyleOptionHeader opcion;
        initStyleOption(&opcion);
        opcion.rect = r;
        opcion.section = seccion;
        if (c.ConFondoTitulo)
            opcion.palette.setColor(QPalette::Button, QColor::fromRgb(c.FondoTitulo));
        style()->drawControl(QStyle::CE_HeaderSection, &opcion, p, this);
        // The colour is also painted by hand, because some styles ignore the palette's button
        // colour. One pixel is left free at the right and at the bottom, so the section's edge
        // drawn above stays visible.
        if (c.ConFondoTitulo)
            p->fillRect(r.adjusted(0, 0, -1, -1), QColor::fromRgb(c.FondoTitulo));
        QFont f = font();
        if (!c.FuenteTitulo.isEmpty())
            f.setFamily(c.FuenteTitulo);
        if (c.TamanoTitulo > 0)
            f.setPointSize(c.TamanoTitulo);
        p->setFont(f);
        p->setPen(c.ConColorTitulo ? QColor::fromRgb(c.ColorTitulo) : palette().color(QPalette::ButtonText));
        // The text keeps 3 pixels free on each side: in a section 80 wide it has 74 to draw in.
        p->drawText(r.adjusted(3, 0, -3, 0), c.AlineacionTitulo | Qt::AlignVCenter,
                    m->headerData(seccion, Qt::Horizontal).toString());
        p->restore();
    }

private:
    TDBCaptura* grilla_;
    mutable QSize medida_;
};

TDBCaptura::TDBCaptura(QWidget* padre) : QTableView(padre) {
    cabecera_ = new Cabecera(this);
    setHorizontalHeader(cabecera_);
    cabecera_->setHighlightSections(false);
    verticalHeader()->hide();
    // Qt's own cell editors stay closed; typing goes through editor_ alone, whose text reaches the
    // field in ActualizarDesdeEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    fuenteFoco_ = font();

    // Editor and button are children of the viewport, so the rectangles that visualRect returns
    // can be used for them unchanged.
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(true);
    editor_->hide();
    editor_->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText, so loading a value does not
    // mark the editor as modified.
    connect(editor_, &QLineEdit::textEdited, this, [this] { editorModificado_ = true; });
    boton_ = new QToolButton(viewport());
    boton_->setText(QStringLiteral("…"));
    // Without a focus policy, a click on the button leaves the focus in the editor, and the grid's
    // exit steps do not run.
    boton_->setFocusPolicy(Qt::NoFocus);
    boton_->hide();
    connect(boton_, &QToolButton::clicked, this, &TDBCaptura::BotonEditor);
    SetCellFocusColor(colorFoco_);

    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TDBCaptura::AccionBarra);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &TDBCaptura::BarraSoltada);
    connect(cabecera_, &QHeaderView::sectionResized, this, [this] {
        PosicionarEditor();
        viewport()->update();
    });
    // This comes last because SetOptions uses the header and, with no data set yet, hides the
    // editor and the button: all three must exist.
    SetOptions(opciones_);
}

TDBCaptura::~TDBCaptura() = default;

// Runs f at the edge of an event handler, since exceptions must not travel through Qt's event
// loop. Abortado ends the action silently; other errors go to OnError or, when none is set, to a
// message box. The caller continues after the call either way, so results have to be set inside f.
template <typename F>
void TDBCaptura::Proteger(F&& f) {
    try {
        f();
    } catch (const Abortado&) {
    } catch (const plataforma::Error& e) {
        if (OnError)
            OnError(*this, e.Mensaje());
        else
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    } catch (const std::exception& e) {
        if (OnError)
            OnError(*this, QString::fromUtf8(e.what()));
        else
            MensajeDlg(QString::fromUtf8(e.what()), {}, mtError, mbOK);
    }
}

// ---- Model and options ----------------------------------------------------------------

void TDBCaptura::SetModelo(TModeloDataSet* modelo) {
    // The old model's connections go first. This also serves SetDataSet, which passes the same
    // model again: without it each signal would be handled twice.
    if (modelo_)
        disconnect(modelo_, nullptr, this, nullptr);
    modelo_ = modelo;
    setModel(modelo);
    if (!modelo_)
        return;
    modelo_->SetPostarAlEditar(false);
    cabecera_->Olvidar();
    for (auto senal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(modelo_, senal, this, [this] { cabecera_->Olvidar(); });
    connect(modelo_, &QAbstractItemModel::headerDataChanged, this, [this] { cabecera_->Olvidar(); });
    connect(modelo_, &QAbstractItemModel::layoutChanged, this, [this] { cabecera_->Olvidar(); });
    connect(modelo_, &TModeloDataSet::filaActualCambiada, this, [this] { Sincronizar(); });
    // The columns' widths and visibility are applied before the synchronization, so that scrolling
    // and the editor's rectangle are worked out from the final layout.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        cabecera_->Olvidar();
        AplicarColumnas();
        Sincronizar();
    });
    connect(modelo_, &QAbstractItemModel::rowsInserted, this, [this] { Sincronizar(); });
    connect(modelo_, &QAbstractItemModel::rowsRemoved, this, [this] { Sincronizar(); });
    connect(modelo_, &QAbstractItemModel::rowsMoved, this, [this] { Sincronizar(); });
    connect(modelo_, &TModeloDataSet::columnasCambiadas, this, [this] { AplicarColumnas(); });
    // The connection is direct so that the typed text is already in the field when the emitting
    // code goes on.
    connect(
        modelo_, &TModeloDataSet::actualizarDatos, this, [this] { ActualizarDesdeEditor(); }, Qt::DirectConnection);
    connect(modelo_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        // Changes made by the editor's own writing, or during a column move, are skipped: the
        // first already shows in the editor, and the move loads the editor when it arrives.
        if (escribiendo_ || moviendo_ || !editor_->isVisible() || !currentIndex().isValid())
            return;
        const int fila = currentIndex().row();
        if (fila < a.row() || fila > b.row() || columna_ < a.column() || columna_ > b.column())
            return;
        // A change of the field made by the program shows in the
        // editor; a change of other fields leaves what is typed alone.
        // A row's change that leaves the editor's text, alignment
        // and font as they are loads nothing (the filling of a line
        // changes the row some fifty times).
        const TField* f = SelectedField();
        // Example: the field was loaded as "10" and the user has typed "12". A change in another
        // column leaves Text() at "10", so "12" stays; if the program sets this field to "15", the
        // texts differ and "15" is loaded over it.
        if (editorModificado_ && !(f && f->Text() != textoCargado_))
            return;
        if (!editorModificado_ && f && f->DataSet().Active() && f->Text() == textoCargado_ &&
            editor_->text() == textoCargado_ && editor_->alignment() == AlineacionEditor() && !fuenteCambiada_)
            return;
        CargarEditor();
    });
    AplicarColumnas();
    Sincronizar();
}

void TDBCaptura::SetDataSet(TDataSet* ds) {
    // The grid's own model is created once, owned by the grid, and reused for later data sets.
    if (!propio_)
        propio_ = new TModeloDataSet(this);
    propio_->SetDataSet(ds);
    SetModelo(propio_);
}

TDataSet* TDBCaptura::DataSet() const { return modelo_ ? modelo_->DataSet() : nullptr; }

void TDBCaptura::SetOptions(TDBGridOptions opciones) {
    opciones_ = opciones;
    cabecera_->setVisible(opciones_ & dgTitles);
    verticalHeader()->setVisible(opciones_ & dgIndicator);
    cabecera_->setSectionResizeMode((opciones_ & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    viewport()->update();
    // Leaving capture mode also drops the request for the editor, so the next synchronization does
    // not bring it back.
    if (!ModoCaptura())
        OcultarEditor();
}

// When this is true, DataSet() is not null and is open; the key, focus and scroll bar steps use
// the pointer without a further test on that ground.
bool TDBCaptura::ModoCaptura() const {
    const TDataSet* ds = DataSet();
    return (opciones_ & dgAlwaysShowEditor) && ds && ds->Active();
}

void TDBCaptura::SetCellFocusColor(const QColor& c) {
    colorFoco_ = c;
    QPalette p = editor_->palette();
    p.setColor(QPalette::Base, c);
    editor_->setPalette(p);
}

void TDBCaptura::SetCellFocusFont(const QFont& f) {
    fuenteFoco_ = f;
    // The mark makes the next CargarEditor load in full, even if the text has not changed;
    // otherwise an editor that was hidden now would keep the old font.
    fuenteCambiada_ = true;
    if (editor_->isVisible())
        editor_->setFont(f);
}

void TDBCaptura::AplicarColumnas() {
    cabecera_->Olvidar();
    if (!modelo_)
        return;
    for (int i = 0; i < int(modelo_->Columnas().size()); ++i) {
        const TColumna& c = modelo_->Columna(i);
        setColumnWidth(i, c.Ancho);
        setColumnHidden(i, !c.Visible);
    }
    PosicionarEditor();
}

// ---- Cells --------------------------------------------------------------------------------

bool TDBCaptura::Editable(int columna) const {
    // Out-of-range columns simply give false, so callers can ask about any index. The grid's
    // option, the column's visibility and the model must all agree.
    if (!modelo_ || columna < 0 || columna >= int(modelo_->Columnas().size()))
        return false;
    return (opciones_ & dgEditing) && modelo_->Columna(columna).Visible && modelo_->Editable(columna);
}

// The result is 0 too when no column is editable, so it does not prove that column 0 takes input;
// MostrarEditor checks that again.
int TDBCaptura::PrimeraEditable() const {
    if (!modelo_)
        return 0;
    for (int i = 0; i < int(modelo_->Columnas().size()); ++i)
        if (Editable(i))
            return i;
    return 0;
}

void TDBCaptura::SetSelectedIndex(int columna) {
    if (!modelo_ || columna < 0 || columna >= int(modelo_->Columnas().size()))
        return;
    columna_ = columna;
    Sincronizar();
}

TField* TDBCaptura::SelectedField() const { return modelo_ ? modelo_->CampoDeColumna(columna_) : nullptr; }

QPoint TDBCaptura::Celda() const {
    const TDataSet* ds = DataSet();
    return QPoint(columna_, ds ? ds->RecNo() : 0);
}

// Reads AsString, while the editor shows Text: the comparison between entry and exit of a cell is
// made on this value.
QString TDBCaptura::TextoCampo() const {
    const TField* f = SelectedField();
    return f && f->DataSet().Active() ? f->AsString() : QString();
}

int TDBCaptura::VisibleRowCount() const {
    // Whole rows that fit, counted with the default height: 205 pixels and rows of 20 give 10. The
    // minimum of 1 makes a page key move at least one row even in a very low grid.
    const int alto = verticalHeader()->defaultSectionSize();
    return alto > 0 ? std::max(1, viewport()->height() / alto) : 1;
}

bool TDBCaptura::EditorVisible() const { return editor_->isVisible(); }

// Moves the view to the data set's row and to columna_. The flag stops re-entry, and it makes
// currentChanged ignore the setCurrentIndex below, which would otherwise be taken as a move by the
// user and sent back to the data set.
void TDBCaptura::Sincronizar() {
    if (sincronizando_ || !modelo_)
        return;
    sincronizando_ = true;
    const TDataSet* ds = DataSet();
    const int fila = ds && ds->Active() ? ds->FilaActual() : -1;
    if (fila >= 0 && fila < modelo_->rowCount()) {
        // The column is limited for the index alone: with columna_ at 7 and five columns the view
        // goes to 4, and columna_ keeps its value.
        const QModelIndex i = modelo_->index(fila, std::clamp(columna_, 0, std::max(0, modelo_->columnCount() - 1)));
        if (currentIndex() != i)
            setCurrentIndex(i);
        scrollTo(i);
    }
    sincronizando_ = false;
    // With no current row the editor and its request go. With one, an editor that is shown or
    // requested is checked, loaded and placed for the new cell.
    if (fila < 0)
        OcultarEditor();
    else if (editor_->isVisible() || editorPedido_)
        MostrarEditor();
    PosicionarEditor();
}

void TDBCaptura::currentChanged(const QModelIndex& actual, const QModelIndex& anterior) {
    QTableView::currentChanged(actual, anterior);
    // In capture mode the grid's own steps move the cursor; the view's
    // changes (a reset, the first focus) do not.
    if (sincronizando_ || !actual.isValid() || ModoCaptura())
        return;
    // The column is stored before the data set moves, so that a synchronization caused by the move
    // finds the new column and does not return to the old one.
    columna_ = actual.column();
    TDataSet* ds = DataSet();
    if (ds && ds->Active() && ds->FilaActual() != actual.row())
        Proteger([&] { ds->IrAFila(actual.row()); });
    PosicionarEditor();
}

// Lays the editor over the current cell, and does nothing while it is hidden. With no current
// index it is hidden but stays requested, so a later Sincronizar shows it again.
void TDBCaptura::PosicionarEditor() {
    if (!modelo_ || !editor_->isVisible())
        return;
    const QModelIndex i = currentIndex();
    if (!i.isValid()) {
        EsconderEditor();
        return;
    }
    QRect r = visualRect(i);
    const bool conBoton = modelo_->Columna(columna_).Boton;
    if (conBoton) {
        // Example: a cell from x 100 to 179, 24 high, gets a button 20 wide at 160 to 179, and the
        // editor keeps 100 to 159. The +1 is there because QRect::right() is the last pixel inside
        // the rectangle.
        const int ancho = std::min(r.height(), 20);
        boton_->setGeometry(r.right() - ancho + 1, r.top(), ancho, r.height());
        boton_->show();
        r.setRight(r.right() - ancho);
    } else {
        boton_->hide();
    }
    editor_->setGeometry(r);
}

void TDBCaptura::CargarEditor() {
    const TField* f = SelectedField();
    const QString texto = f && f->DataSet().Active() ? f->Text() : QString();
    // While an exit step is running, the new text is only noted and the loading is left pending.
    // TerminarEspera, a loss of focus or the next cell's loading completes it.
    if (cargaEnEspera_ > 0) {
        textoCargado_ = texto;
        editorModificado_ = false;
        cargaPendiente_ = true;
        return;
    }
    cargaPendiente_ = false;
    // The editor already showing that text, font, alignment and selection
    // is left alone: a line's Return loads it some five times, and each
    // loading lays its text out again.
    const bool igual =
        !fuenteCambiada_ && !editor_->isModified() && editor_->text() == texto &&
        editor_->alignment() == AlineacionEditor() &&
        (seleccionarTexto_ ? editor_->selectedText() == texto && (texto.isEmpty() || editor_->selectionStart() == 0)
                           : !editor_->hasSelectedText() && editor_->cursorPosition() == int(texto.size()));
    // These are updated even when the editor needs no change, because the model's dataChanged
    // handler compares the field with textoCargado_.
    textoCargado_ = texto;
    editorModificado_ = false;
    fuenteCambiada_ = false;
    if (igual)
        return;
    editor_->setFont(fuenteFoco_);
    editor_->setText(textoCargado_);
    if (seleccionarTexto_) {
        // selectAll's cursor moves lay the text out once more.
        editor_->setSelection(0, int(textoCargado_.size()));
    } else {
        editor_->deselect();
        editor_->setCursorPosition(int(editor_->text().size()));
    }
    editor_->setAlignment(AlineacionEditor());
}

// Uses the alignment the model gives for the cell, so the text stays in place when the editor
// covers it. Without a current row (-1) it asks for row 0.
Qt::Alignment TDBCaptura::AlineacionEditor() const {
    if (!SelectedField())
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::Alignment(
               modelo_->data(modelo_->index(std::max(0, currentIndex().row()), columna_), Qt::TextAlignmentRole)
                   .toInt()) |
           Qt::AlignVCenter;
}

// Shows the editor if the current cell takes input and it is permanent or requested; in any other
// case it hides it and forgets the request. It can be called repeatedly while the editor is open.
void TDBCaptura::MostrarEditor() {
    const TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->FilaActual() < 0 || !Editable(columna_) ||
        !((opciones_ & dgAlwaysShowEditor) || editorPedido_)) {
        OcultarEditor();
        return;
    }
    editorPedido_ = true;
    const bool yaVisible = editor_->isVisible();
    editor_->show();
    PosicionarEditor();
    // An editor already open with typed text is not loaded, so a synchronization does not wipe
    // what the user is writing.
    if (!yaVisible || !editorModificado_)
        CargarEditor();
    // The focus is taken only while the grid is active; otherwise a change in the data would pull
    // it away from another control.
    if (dentro_ && !editor_->hasFocus())
        editor_->setFocus(Qt::OtherFocusReason);
}

// Unlike EsconderEditor, this also cancels the request, so Sincronizar leaves the editor hidden
// until something asks for it again.
void TDBCaptura::OcultarEditor() {
    editorPedido_ = false;
    EsconderEditor();
}

// The focus goes back to the grid before the editor hides, so that hiding it
// never moves the focus out of the grid.
void TDBCaptura::EsconderEditor() {
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
    boton_->hide();
}

// Writes the typed text to the field, and does nothing if nothing was typed. If the write throws,
// editorModificado_ stays true, so the text remains pending and the next call tries again.
void TDBCaptura::ActualizarDesdeEditor() {
    if (!editorModificado_)
        return;
    TField* f = SelectedField();
    if (!f || !f->DataSet().Active())
        return;
    escribiendo_ = true;
    try {
        f->DataSet().Edit();
        f->SetText(editor_->text());
        // The field may store the text in another form. If "5" becomes "5.00", textoCargado_ no
        // longer equals the editor's text, and the next change signal for the cell loads the
        // stored form.
        textoCargado_ = f->Text();
    } catch (...) {
        escribiendo_ = false;
        throw;
    }
    escribiendo_ = false;
    editorModificado_ = false;
}

// ---- The steps -----------------------------------------------------------------------------

bool TDBCaptura::SalirCelda() {
    // Callers write the editor's text before this, since the value is read from the field. Entered
    // with "10" and left with "12", the cell counts as changed; modificado_ then stays set until
    // the grid is entered again. A false result means the cursor must stay where it is.
    bool aceptar = true;
    const QPoint celda = Celda();
    valorSalida_ = TextoCampo();
    cambiado_ = valorEntrada_ != valorSalida_;
    modificado_ = modificado_ || cambiado_;
    if (OnCellExit)
        OnCellExit(*this, celda, aceptar);
    TDataSet* ds = DataSet();
    // An accepted change is posted at once and the row reopened for editing. An unchanged cell, or
    // a row in a state other than dsEdit, is not posted here.
    if (aceptar && cambiado_ && ds && ds->State() == dsEdit) {
        ds->Post();
        ds->Edit();
    }
    return aceptar;
}

void TDBCaptura::EntrarCelda() {
    const QPoint celda = Celda();
    // The value is read before OnCellEnter runs, so a change made by that handler counts as a
    // change when the cell is left.
    valorEntrada_ = TextoCampo();
    if (OnCellEnter)
        OnCellEnter(*this, celda);
    editorPedido_ = true;
    MostrarEditor();
}

// Closes the hold opened in AvanzarCelda. If the exit was refused or failed, a pending loading is
// done now, so the editor shows what the field holds.
void TDBCaptura::TerminarEspera(bool aceptada) {
    // Accepted, the move hides the editor and loads it for the next cell.
    if (--cargaEnEspera_ == 0 && cargaPendiente_ && !aceptada && editor_->isVisible())
        CargarEditor();
}

// Runs a movement step, inside EnvolverPaso when one is set. That wrapper has to call the step
// before it returns, because the step built in TeclaAbajo captures local variables by reference.
template <typename F>
void TDBCaptura::Paso(F&& pasos) {
    if (!EnvolverPaso) {
        pasos();
        return;
    }
    EnvolverPaso(std::function<void()>(std::forward<F>(pasos)));
}

void TDBCaptura::AvanzarCelda(int columnas) {
    Paso([this, columnas] {
        // What the editor shows is written before the exit step reads the field.
        editorModificado_ = editor_->isVisible();
        ActualizarDesdeEditor();
        // The exit step's handler, its Post and its Edit can each change the row; the hold keeps
        // them from loading the editor one by one. It must be released on the exception path too,
        // or the editor would stop loading.
        ++cargaEnEspera_;
        bool aceptada = false;
        try {
            aceptada = SalirCelda();
        } catch (...) {
            TerminarEspera(false);
            throw;
        }
        TerminarEspera(aceptada);
        if (!aceptada)
            return;
        MoverColumnas(columnas);
        EntrarCelda();
    });
}

void TDBCaptura::MoverColumnas(int columnas) {
    ActualizarDesdeEditor();
    // The editor stays shown through the move, and the row's changes on the
    // way load nothing into it: nothing is painted before it reaches the
    // next cell, where Sincronizar moves and loads it (or hides it on a cell
    // that takes none). Hidden and shown again it was laid out twice at
    // every line. A move cut short by an error leaves it hidden, as before.
    const bool antes = std::exchange(moviendo_, true);
    try {
        Mover(columnas);
    } catch (...) {
        // The previous value is restored rather than false, so a move started inside another
        // leaves the outer one's mark in place.
        moviendo_ = antes;
        EsconderEditor();
        throw;
    }
    moviendo_ = antes;
}

void TDBCaptura::Mover(int columnas) {
    const int n = modelo_ ? int(modelo_->Columnas().size()) : 0;
    // The loop below ends by counting editable columns. Without this check, a grid that has none
    // would keep stepping from row to row.
    bool hay = false;
    for (int i = 0; i < n && !hay; ++i)
        hay = Editable(i);
    if (!hay || columnas == 0) {
        Sincronizar();
        return;
    }
    TDataSet* ds = DataSet();
    const int paso = columnas > 0 ? 1 : -1;
    int faltan = std::abs(columnas);
    int indice = columna_;
    // Example: of columns 0 to 3 only 0 and 2 are editable, and the step is +1 from column 2.
    // Column 3 does not count, 4 is past the end, so the row advances and the search restarts at
    // 0, which is editable: the move ends there.
    while (faltan > 0) {
        indice += paso;
        if (indice >= n || indice < 0) {
            MoverFilas(paso);
            // When the row step leaves the data set at its beginning, the walk stops. columna_ is
            // assigned only after the loop, so the column stays as it was.
            if (!ds || ds->Bof()) {
                Sincronizar();
                return;
            }
            indice = paso > 0 ? 0 : n - 1;
        }
        if (Editable(indice))
            --faltan;
    }
    columna_ = indice;
    Sincronizar();
}

void TDBCaptura::MoverFilas(int filas) {
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    ActualizarDesdeEditor();
    // The views hear of the move and of the row added at the end as they
    // happen, with the row's changes once: a reset of the whole model (what
    // DisableControls ends in) measures every title again at every line.
    try {
        TActualizacion lote(*ds);
        ds->MoveBy(filas);
        // A step down that ran past the last row adds a new one, if both the grid and the key
        // allow it. The row is posted and then reopened, so it exists before anything is typed in
        // it.
        if (ds->Eof() && filas > 0 && permitirAgregar_ && agregar_ && ds->CanModify()) {
            ds->Append();
            ds->Post();
            ds->Edit();
        }
    } catch (...) {
        // The ban that TeclaAbajo sets for a key lasts for one row move; it is lifted on failure
        // too, so it does not affect the next move.
        permitirAgregar_ = true;
        throw;
    }
    permitirAgregar_ = true;
    Sincronizar();
}

// ---- Keys -----------------------------------------------------------------------------------

bool TDBCaptura::TeclaAbajo(int tecla, Qt::KeyboardModifiers mods) {
    // A handler that leaves tecla at 0 has taken the key; any other value continues through the
    // steps below.
    if (OnKeyDown) {
        OnKeyDown(*this, tecla, mods);
        if (tecla == 0)
            return true;
    }
    if (!ModoCaptura())
        return false;
    TDataSet* ds = DataSet();
    // Whichever way the function ends from here on, the data set goes back to editing. The error
    // is swallowed because an exception leaving a destructor would end the program.
    struct Edicion {
        TDataSet* ds;
        ~Edicion() {
            if (ds->Active())
                try {
                    ds->Edit();
                } catch (...) {
                }
        }
    } edicion{ds};
    // Escape stops here, so neither the editor nor the view sees it.
    if (tecla == Qt::Key_Escape)
        return true;
    // The page keys and Down move through existing rows without adding one at the end; Right, and
    // Enter through AvanzarCelda, can add it.
    permitirAgregar_ = !(tecla == Qt::Key_PageUp || tecla == Qt::Key_PageDown || tecla == Qt::Key_Down);
    switch (tecla) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: break;
    default: return false;
    }
    bool movida = false;
    Paso([&] {
        ActualizarDesdeEditor();
        // After a refusal movida stays false, the cursor does not move, and the key goes on to its
        // character step.
        if (!SalirCelda())
            return;
        movida = true;
        const bool ctrl = mods & Qt::ControlModifier;
        switch (tecla) {
        case Qt::Key_PageUp: MoverFilas(-VisibleRowCount()); break;
        case Qt::Key_PageDown: MoverFilas(VisibleRowCount()); break;
        // End and Home change the row only with Ctrl. Without it the cell's exit and entry steps
        // still run, and the key counts as taken.
        case Qt::Key_End:
            if (ctrl)
                ds->Last();
            break;
        case Qt::Key_Home:
            if (ctrl)
                ds->First();
            break;
        case Qt::Key_Left: MoverColumnas(-1); break;
        case Qt::Key_Right: MoverColumnas(1); break;
        case Qt::Key_Up: MoverFilas(-1); break;
        case Qt::Key_Down: MoverFilas(1); break;
        }
        // First and Last move the data set directly, so the view has to be brought to the new row
        // before the entry step reads and shows the cell.
        Sincronizar();
        EntrarCelda();
    });
    return movida;
}

bool TDBCaptura::Caracter(QChar& c) {
    // What was typed before this key goes to the field first, so OnKeyPress can read it there. A
    // lone minus sign is held back, as it is not yet a number.
    if (ModoCaptura() && editor_->text() != QStringLiteral("-"))
        ActualizarDesdeEditor();
    if (c == u'\r' || c == u'\'') {
        if (OnKeyPress)
            OnKeyPress(*this, c);
        // The character is tested again after the handler: one that replaces or clears the Return
        // prevents the advance to the next cell.
        if (c == u'\r' && ModoCaptura()) {
            AvanzarCelda(1);
            return true;
        }
        return c.isNull();
    }
    if (OnKeyPress)
        OnKeyPress(*this, c);
    return c.isNull();
}

void TDBCaptura::TeclaArriba(int tecla, Qt::KeyboardModifiers mods) {
    if (OnKeyUp)
        OnKeyUp(*this, tecla, mods);
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !seleccionarTexto_ && ModoCaptura())
        MostrarEditor();
}

// One key: its key-down step, then its character; what is left goes to the
// editor (with the character a handler may have changed).
bool TDBCaptura::ProcesarTecla(QKeyEvent* e, QWidget* destino) {
    bool tragada = false;
    Proteger([&] {
        if (TeclaAbajo(e->key(), e->modifiers())) {
            tragada = true;
            return;
        }
        QString texto = e->text();
        // Both Enter keys are given the same character, which is the one Caracter tests for.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            texto = QStringLiteral("\r");
        if (texto.isEmpty() || (texto[0].isNull()))
            return;
        QChar c = texto[0];
        const QChar original = c;
        if (Caracter(c)) {
            tragada = true;
            return;
        }
        // A character changed by the handler goes to the editor in a new event. Calling event()
        // directly skips the event filter, so the key's steps are not run a second time.
        if (c != original && destino == editor_ && editor_->isVisible()) {
            QKeyEvent cambiado(QEvent::KeyPress, e->key(), e->modifiers(), QString(c));
            editor_->event(&cambiado);
            editorModificado_ = true;
            tragada = true;
        }
    });
    return tragada;
}

bool TDBCaptura::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == editor_) {
        switch (evento->type()) {
        case QEvent::KeyPress: {
            // A key the grid took, and one the editor does not use, must be
            // accepted: an ignored key goes on to the grid's own handling.
            auto* e = static_cast<QKeyEvent*>(evento);
            // If the editor leaves the key unused, the same event can reach keyPressEvent; this
            // lets TeclaDelEditor recognize it.
            teclaDelEditor_ = e;
            horaTeclaDelEditor_ = e->timestamp();
            if (ProcesarTecla(e, editor_)) {
                e->accept();
                return true;
            }
            if (ModoCaptura() && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp ||
                                  e->key() == Qt::Key_PageDown)) {
                editor_->event(evento);
                e->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(evento);
            Proteger([&] { TeclaArriba(e->key(), e->modifiers()); });
            return false;
        }
        case QEvent::FocusIn:
            // Reactivating the window or closing a popup also returns the focus, but the user had
            // not left the grid, so the entry steps are not repeated.
            if (!dentro_ && static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason &&
                static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason)
                Proteger([&] { Entrar(); });
            return false;
        case QEvent::FocusOut: {
            // A window opened inside a cell's exit (a price, a message)
            // finds the editor showing what the field holds.
            if (cargaPendiente_ && cargaEnEspera_ > 0 && editor_->isVisible()) {
                // The hold is lifted just for this loading, which would otherwise be postponed
                // again, and then restored so that TerminarEspera's count still matches.
                const int espera = std::exchange(cargaEnEspera_, 0);
                Proteger([&] { CargarEditor(); });
                cargaEnEspera_ = espera;
            }
            const auto razon = static_cast<QFocusEvent*>(evento)->reason();
            // By now this is already the widget receiving the focus. Passing between the editor
            // and the grid itself does not count as leaving.
            QWidget* nuevo = QApplication::focusWidget();
            if (dentro_ && razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && nuevo != this &&
                nuevo != editor_)
                Proteger([&] { Salir(); });
            return false;
        }
        default: break;
        }
    }
    return QTableView::eventFilter(objeto, evento);
}

bool TDBCaptura::TeclaDelEditor(const QKeyEvent* e) {
    // The address alone is not enough, since a later event can be built at the same one; the time
    // stamp tells them apart. The mark serves for one query and is then cleared.
    const bool delEditor = e == teclaDelEditor_ && e->timestamp() == horaTeclaDelEditor_;
    teclaDelEditor_ = nullptr;
    return delEditor;
}

void TDBCaptura::keyPressEvent(QKeyEvent* e) {
    // A function key the editor did not use comes here after its filter ran
    // its steps: a second run would call its function again. (Enter and the
    // arrows keep their second step: the cell's exit and the move use it.)
    const bool funcion = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35;
    if (!(TeclaDelEditor(e) && funcion) && ProcesarTecla(e, this))
        return;
    if (ModoCaptura()) {
        // A printable key on an editable cell opens the editor with it.
        if (!e->text().isEmpty() && e->text()[0].isPrint() && Editable(columna_)) {
            // In an editor that was closed, the key replaces the cell's content; in one already
            // open, it is added to the text there.
            const bool abierto = editor_->isVisible();
            editorPedido_ = true;
            MostrarEditor();
            if (!abierto)
                editor_->setText(QString());
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->event(e);
            editorModificado_ = true;
        }
        // The view's own key handling is skipped in capture mode: it would move the current index,
        // and currentChanged does not pass such moves to the data set.
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDBCaptura::keyReleaseEvent(QKeyEvent* e) {
    QTableView::keyReleaseEvent(e);
    Proteger([&] { TeclaArriba(e->key(), e->modifiers()); });
}

// ---- Focus --------------------------------------------------------------------------------------

void TDBCaptura::Entrar() {
    // Set first, so that focus events caused by the steps below do not start a second entry, and
    // so that MostrarEditor may give the editor the focus.
    dentro_ = true;
    TDataSet* ds = DataSet();
    // An empty data set gets its first row here, posted and open for editing, so there is a cell
    // to type in.
    if (ModoCaptura() && ds->IsEmpty()) {
        ds->Insert();
        ds->Post();
        ds->Edit();
    }
    if (OnEnter)
        OnEnter(*this);
    // Asked again because the handler may have closed the data set or changed the options.
    if (!ModoCaptura())
        return;
    columna_ = columnaGuardada_ >= 0 ? columnaGuardada_ : PrimeraEditable();
    Sincronizar();
    // If the cell was changed when the focus left, its old entry value is kept. Entered with "10"
    // and left with "12", it still compares against "10" on return, so the next cell exit sees the
    // change and can post it.
    if (!cambiado_)
        valorEntrada_ = TextoCampo();
    modificado_ = false;
    editorPedido_ = true;
    MostrarEditor();
    if (!seleccionarTexto_) {
        editor_->deselect();
        editor_->setCursorPosition(int(editor_->text().size()));
    }
}

void TDBCaptura::Salir() {
    // Cleared first, so that focus changes caused by the steps below do not run the exit again.
    dentro_ = false;
    try {
        ActualizarDesdeEditor();
    } catch (...) {
        // Even if the field rejects the text, the column is remembered and the editor hidden
        // before the error goes up to be shown.
        columnaGuardada_ = columna_;
        editorPedido_ = false;
        editor_->hide();
        throw;
    }
    if (OnExit)
        OnExit(*this);
    // Read after OnExit, so a column chosen by that handler is the one the grid returns to.
    columnaGuardada_ = columna_;
    editorPedido_ = false;
    editor_->hide();
    boton_->hide();
    valorSalida_ = TextoCampo();
    cambiado_ = valorEntrada_ != valorSalida_;
    modificado_ = modificado_ || cambiado_;
}

void TDBCaptura::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (!dentro_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        Proteger([&] { Entrar(); });
}

void TDBCaptura::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    QWidget* nuevo = QApplication::focusWidget();
    if (dentro_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason &&
        nuevo != editor_ && nuevo != this)
        Proteger([&] { Salir(); });
}

// ---- Mouse, wheel and scroll bar ---------------------------------------------------------------------

void TDBCaptura::mousePressEvent(QMouseEvent* e) {
    if (!modelo_) {
        QTableView::mousePressEvent(e);
        return;
    }
    Proteger([&] {
        if (ModoCaptura())
            ActualizarDesdeEditor();
        const QModelIndex i = indexAt(e->position().toPoint());
        // A click outside the rows, or on a cell that takes no input, leaves the current cell as
        // it is.
        if (!i.isValid() || !Editable(i.column()))
            return;
        // The current cell is left before the row or column changes, because the exit step reads
        // both; a refusal cancels the click.
        if (ModoCaptura() && !SalirCelda())
            return;
        if (OnMouseDown)
            OnMouseDown(*this, e->button(), e->modifiers(), e->position().toPoint());
        columna_ = i.column();
        if (TDataSet* ds = DataSet(); ds && ds->Active() && ds->FilaActual() != i.row())
            ds->IrAFila(i.row());
        Sincronizar();
        if (!hasFocus() && !editor_->hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (ModoCaptura())
            EntrarCelda();
    });
}

void TDBCaptura::mouseDoubleClickEvent(QMouseEvent* e) { QTableView::mouseDoubleClickEvent(e); }

// Ignored, so that the wheel goes on to the parent widget and does not scroll the view away from
// the current row.
void TDBCaptura::wheelEvent(QWheelEvent* e) { e->ignore(); }

void TDBCaptura::AccionBarra(int accion) {
    QScrollBar* barra = verticalScrollBar();
    const int pedida = barra->sliderPosition();
    // The bar moves the data set's cursor, not the view: the view follows it.
    barra->setSliderPosition(barra->value());
    // While the thumb is dragged only the target is noted; BarraSoltada makes a single move when
    // it is released.
    if (accion == QAbstractSlider::SliderMove) {
        objetivoBarra_ = pedida;
        return;
    }
    if (!ModoCaptura() || accion == QAbstractSlider::SliderNoAction)
        return;
    Proteger([&] {
        TDataSet* ds = DataSet();
        if (!SalirCelda())
            return;
        switch (accion) {
        case QAbstractSlider::SliderSingleStepAdd: ds->MoveBy(1); break;
        case QAbstractSlider::SliderSingleStepSub: ds->MoveBy(-1); break;
        case QAbstractSlider::SliderPageStepAdd: ds->MoveBy(VisibleRowCount()); break;
        case QAbstractSlider::SliderPageStepSub: ds->MoveBy(-VisibleRowCount()); break;
        case QAbstractSlider::SliderToMinimum: ds->First(); break;
        case QAbstractSlider::SliderToMaximum: ds->Last(); break;
        default: break;
        }
        Sincronizar();
        EntrarCelda();
    });
}

void TDBCaptura::BarraSoltada() {
    const int objetivo = objetivoBarra_;
    // Clearing the target makes a release without a drag do nothing.
    objetivoBarra_ = -1;
    if (objetivo < 0 || !ModoCaptura())
        return;
    Proteger([&] {
        if (!SalirCelda())
            return;
        TDataSet* ds = DataSet();
        // The bar's position is taken as a row and limited to those there are: 120 with 50 rows
        // gives row 49, and no rows give 0.
        ds->IrAFila(std::clamp(objetivo, 0, std::max(0, ds->FilasVisibles() - 1)));
        Sincronizar();
        EntrarCelda();
    });
}

void TDBCaptura::BotonEditor() {
    Proteger([&] {
        // The typed text is written first, so the button's handler finds it in the field.
        ActualizarDesdeEditor();
        if (OnEditButtonClick)
            OnEditButtonClick(*this);
    });
}

// ---- Painting and size ----------------------------------------------------------------------------------

void TDBCaptura::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    PintarTextoVacio(*this, textoVacio_);
    if (!modelo_ || !(opciones_ & (dgColLines | dgRowLines)))
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Mid));
    const int alto = viewport()->height();
    int derecha = 0;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // The line falls on the column's last pixel: one that starts at 50 and is 80 wide gets it
        // at 129. derecha keeps the furthest of these, where the row lines end.
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        derecha = std::max(derecha, x);
        // Column lines go down the whole grid, also below the last row.
        if (opciones_ & dgColLines)
            p.drawLine(x, 0, x, alto);
    }
    if (opciones_ & dgRowLines)
        for (int f = 0; f < modelo_->rowCount(); ++f) {
            const int y = rowViewportPosition(f) + rowHeight(f) - 1;
            // Rows go downwards, so the first line below the viewport ends the loop; rows scrolled
            // off the top have a negative y and are passed over.
            if (y > alto)
                break;
            if (y >= 0)
                p.drawLine(0, y, derecha, y);
        }
}

void TDBCaptura::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    PosicionarEditor();
    if (OnReSize)
        OnReSize(*this);
}

void TDBCaptura::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // The cell's rectangle is read after the view has scrolled, so the editor and its button stay
    // over their cell.
    PosicionarEditor();
}

}  // namespace datos
