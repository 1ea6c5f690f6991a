/*
 * Shows the objects of a print format as Qt widgets that can be edited on screen. Each object gets
 * a widget with a TEnlaceEditor child that carries model changes to the widget and moves, resizes
 * and input back out, while TEditoresPagina creates, stacks and deletes the widgets as the page
 * announces its objects. The string grid paints cells from a TRejillaImpresion and lays one
 * in-place editor over the current cell; text typed there, or picked from the editor's popup list,
 * returns to the cell through textChanged. Models must outlive their widgets, whose destructors
 * still clear callbacks in them.
 */
#include "printing/UntControlesEditor.h"

#include "common/DataSet.h"
#include "platform/Reloj.h"
#include "printing/Colores.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

using impresion::Alineacion;
using impresion::ColorDeValor;
using impresion::FuenteQt;

namespace {

QColor ColorFuente(const impresion::Fuente& f) { return ColorDeValor(f.color); }

// The text of a memo with its line breaks, however they were stored.
QString TextoMemo(const QString& texto) {
    QString t = texto;
    // The pairs go first: replacing lone "\r" before them would turn each "\r\n" into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

// The background, and a single black border when the object has one.
void PintarFondo(QPainter& p, const QWidget& w, const impresion::TObjetoEditor& o) {
    p.fillRect(w.rect(), ColorDeValor(o.Color()));
    if (o.Bordes()) {
        p.setPen(QPen(Qt::black, 1));
        // A one-pixel pen draws its right and bottom lines at x + width and y + height, so the
        // rectangle is shrunk by one to stay inside: a widget 100 wide gets its right line at x =
        // 99.
        p.drawRect(w.rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace

// ---- TEnlaceEditor ----------------------------------------------------------------------

TEnlaceEditor::TEnlaceEditor(QWidget& control, impresion::TObjetoEditor& objeto)
    : QObject(&control),
      control_(control),
      objeto_(objeto) {
    // De() finds the link by this name among the direct children of the control, so the two
    // literals must stay equal.
    setObjectName(QStringLiteral("TEnlaceEditor"));
    control_.setFocusPolicy(Qt::StrongFocus);
    control_.setCursor(Qt::ArrowCursor);
    control_.setAttribute(Qt::WA_Hover);
    control_.installEventFilter(this);
    // The callback captures this, which is why the destructor has to clear it. The link is a child
    // of the control and dies with it, and the object must still exist at that moment.
    objeto_.AlCambiar = [this] { Sincronizar(); };
}

TEnlaceEditor::~TEnlaceEditor() { objeto_.AlCambiar = nullptr; }

TEnlaceEditor* TEnlaceEditor::De(const QWidget* control) {
    if (!control)
        return nullptr;
    return control->findChild<TEnlaceEditor*>(QStringLiteral("TEnlaceEditor"), Qt::FindDirectChildrenOnly);
}

// Brings the widget into line with its object. While sincronizando_ is set, the Move and Resize
// events caused by setGeometry are not written back to the object by eventFilter.
void TEnlaceEditor::Sincronizar() {
    sincronizando_ = true;
    if (control_.geometry() != objeto_.BoundsRect())
        control_.setGeometry(objeto_.BoundsRect());
    control_.setToolTip(objeto_.Name());
    control_.setObjectName(objeto_.Name());
    // show() on a widget without a parent would open it as a window of its own, so only child
    // widgets are shown. isHidden() is asked rather than isVisible(), which is also false when
    // merely the parent is hidden.
    if (!objeto_.Visible())
        control_.hide();
    else if (control_.parentWidget() && control_.isHidden())
        control_.show();
    if (AlSincronizar)
        AlSincronizar();
    control_.update();
    sincronizando_ = false;
}

// Watches the control's events without taking them over: returning false lets the widget go on to
// handle each one itself. The exception is a context menu event answered with PopupMenu, which is
// consumed so that it does not travel on to the parent widget.
bool TEnlaceEditor::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != &control_)
        return false;
    switch (evento->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A geometry change that did not come from Sincronizar was made on the widget, so the
        // object takes it over.
        if (!sincronizando_)
            objeto_.SetBoundsRect(control_.geometry());
        break;
    case QEvent::FocusIn:
        if (OnEnter)
            OnEnter(control_);
        break;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (OnMouseDown)
            OnMouseDown(control_, m->button(), m->modifiers(), m->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (OnMouseMove)
            OnMouseMove(control_, m->buttons(), m->modifiers(), m->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (OnMouseUp)
            OnMouseUp(control_, m->button(), m->modifiers(), m->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (OnDblClick)
            OnDblClick(control_);
        break;
    case QEvent::ContextMenu:
        if (PopupMenu) {
            PopupMenu->popup(static_cast<QContextMenuEvent*>(evento)->globalPos());
            return true;
        }
        break;
    default: break;
    }
    return false;
}

// ---- Text and field -------------------------------------------------------------------------

TEditorMemo::TEditorMemo(impresion::TObjetoMemo& objeto, QWidget* padre)
    : QFrame(padre),
      objeto_(objeto),
      enlace_(new TEnlaceEditor(*this, objeto)) {
    // AlCambiar reports later changes only, so the initial geometry, name and visibility are
    // fetched here.
    enlace_->Sincronizar();
}

void TEditorMemo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PintarFondo(p, *this, objeto_);
    // One pixel of air, plus one for the border when there is one. A bordered memo of 100 x 40
    // leaves 96 x 36 for its text, starting at (2, 2).
    const int margen = objeto_.Bordes() ? 2 : 1;
    Qt::Alignment alineacion = Qt::AlignLeft;
    if (objeto_.Alignment() == Alineacion::Derecha)
        alineacion = Qt::AlignRight;
    else if (objeto_.Alignment() == Alineacion::Centro)
        alineacion = Qt::AlignHCenter;
    p.setFont(FuenteQt(objeto_.Font()));
    p.setPen(ColorFuente(objeto_.Font()));
    p.drawText(rect().adjusted(margen, margen, -margen, -margen), int(alineacion | Qt::AlignTop | Qt::TextWordWrap),
               TextoMemo(objeto_.Text()));
}

TEditorEdit::TEditorEdit(impresion::TObjetoEdit& objeto, QWidget* padre) : TEditorMemo(objeto, padre) {}

TEditorCampo::TEditorCampo(impresion::TObjetoCampo& objeto, QWidget* padre) : TEditorMemo(objeto, padre) {}

// ---- TImpGridInplaceEdit --------------------------------------------------------------------

TImpGridInplaceEdit::TImpGridInplaceEdit(TImpStringgrid& grid) : QLineEdit(&grid), grid_(grid) {
    setFrame(false);
    setMouseTracking(true);
    // Without an explicit hide, Qt would show this child together with its parent; it must wait
    // for ShowEditor.
    hide();
    // textChanged also fires for setText, so a value chosen from the list reaches the cell by the
    // same path as typed text. UpdateContents has to suppress that with llenando_.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { grid_.EditorCambiado(t); });
}

TImpGridInplaceEdit::~TImpGridInplaceEdit() = default;

// Switches between plain text, list button and ellipsis button. An open list is closed while the
// style is still esPickList, and the right text margin then reserves the button's width so that
// text does not run under it.
void TImpGridInplaceEdit::SetEditStyle(TEditStyle estilo) {
    if (estilo == estilo_)
        return;
    if (estilo_ == esPickList)
        CloseUp(false);
    estilo_ = estilo;
    setTextMargins(estilo_ == esSimple ? 0 : 2, 0, estilo_ == esSimple ? 0 : ButtonWidth(), 0);
    update();
}

int TImpGridInplaceEdit::ButtonWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

// The button is a full-height strip at the right edge. In esSimple the rectangle is empty, so
// SobreBoton answers false without a test of the style.
QRect TImpGridInplaceEdit::ButtonRect() const {
    if (estilo_ == esSimple)
        return {};
    return QRect(width() - ButtonWidth(), 0, ButtonWidth(), height());
}

// The list is created on first use. It has no parent widget, so lista_ alone owns it and destroys
// it with the editor.
TPopupListbox& TImpGridInplaceEdit::PickList() {
    if (!lista_)
        lista_ = std::make_unique<TPopupListbox>(*this);
    return *lista_;
}

bool TImpGridInplaceEdit::SobreBoton(const QPoint& punto) const { return ButtonRect().contains(punto); }

// A list button without entries to show (and nobody to give it some) is
// drawn inactive and does nothing.
bool TImpGridInplaceEdit::ListaActiva() const {
    const int c = grid_.Col();
    if (c < 0 || c >= grid_.ColCount())
        return false;
    return !grid_.Columns()[c].PickListItems().isEmpty() || bool(grid_.OnPicklistDropdown);
}

// Loads style, read-only state, font, colours and text from the current cell. ShowEditor calls it
// before placing and showing the editor, so a cell change hides and reopens the editor to pass
// through here again.
void TImpGridInplaceEdit::UpdateContents() {
    const int c = grid_.Col();
    const int r = grid_.Row();
    if (c < 0 || c >= grid_.ColCount())
        return;
    const TImpColumn& columna = grid_.Columns()[c];
    CloseUp(false);
    switch (columna.ButtonStyle()) {
    case cbsPicklist: SetEditStyle(esPickList); break;
    case cbsEllipsis: SetEditStyle(esEllipsis); break;
    case cbsNone: SetEditStyle(esSimple); break;
    }
    setReadOnly(columna.ReadOnly());
    setFont(FuenteQt(columna.Font()));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorDeValor(columna.Color()));
    pal.setColor(QPalette::Text, ColorFuente(columna.Font()));
    setPalette(pal);
    // Filling the editor is not an edit: the flag keeps EditorCambiado from writing the text back
    // to the cell and raising OnSetEditText.
    grid_.llenando_ = true;
    setText(grid_.Cells(c, r));
    grid_.llenando_ = false;
    // With the whole text selected, the first character typed replaces the old content.
    selectAll();
}

void TImpGridInplaceEdit::DropDown() {
    if (listaVisible_ || estilo_ != esPickList || !ListaActiva())
        return;
    const int c = grid_.Col();
    const int r = grid_.Row();
    const TImpColumn& columna = grid_.Columns()[c];
    QStringList entradas = columna.PickListItems();
    // The handler fills or changes a copy, so its entries serve this opening only and the column's
    // own list stays as it was. PasoLista reads that own list and does not see them.
    if (grid_.OnPicklistDropdown) {
        QStringList copia = entradas;
        grid_.OnPicklistDropdown(grid_, c, r, copia);
        entradas = copia;
    }
    TPopupListbox& lista = PickList();
    lista.clear();
    lista.addItems(entradas);
    lista.setFont(font());
    lista.setPalette(palette());
    const QFontMetrics fm(lista.font());
    const int altoEntrada = std::max(11, fm.height());
    // DropDownRows caps the visible rows, and 0 means no cap. With 20 entries, a cap of 8 and rows
    // 15 pixels high, the list is 8 * 15 + 4 = 124 pixels tall; with 5 entries it shrinks to 5
    // rows.
    const int filas = (columna.DropDownRows() > 0 && entradas.size() >= qsizetype(columna.DropDownRows()))
                          ? int(columna.DropDownRows())
                          : int(entradas.size());
    int ancho = width();
    for (const QString& e : entradas)
        ancho = std::max(ancho, fm.horizontalAdvance(e) + 10);
    lista.setFixedSize(ancho, filas * altoEntrada + 4);
    // The match is exact and case-sensitive. When the text is empty or not listed nothing is
    // selected, so accepting the list straight away leaves the text alone.
    const int actual = text().isEmpty() ? -1 : int(entradas.indexOf(text()));
    lista.setCurrentRow(actual);
    if (actual < 0)
        lista.clearSelection();
    QPoint lugar = mapToGlobal(QPoint(0, height()));
    const QScreen* pantalla = screen();
    // The list goes under the editor unless it would pass the bottom of the screen. On a screen
    // 1080 high, an editor 20 tall at y = 1000 with a list of 124 would reach 1144, so the list is
    // put above it, at 876.
    if (pantalla && lugar.y() + lista.height() > pantalla->geometry().bottom())
        lugar = mapToGlobal(QPoint(0, -lista.height()));
    lista.move(lugar);
    lista.show();
    listaVisible_ = true;
    update();
}

// Closes the list and, when aceptar is true, puts the selected entry in the editor. The choice is
// read first and listaVisible_ is cleared before any text is set or handler called, so a nested
// CloseUp from one of those returns at once.
void TImpGridInplaceEdit::CloseUp(bool aceptar) {
    if (!listaVisible_)
        return;
    TerminarSeguimiento();
    TPopupListbox& lista = PickList();
    const QListWidgetItem* elegida = lista.currentRow() >= 0 ? lista.currentItem() : nullptr;
    // A list can have a current item that is not selected; only a selected one counts as a choice.
    const bool hayValor = elegida && elegida->isSelected();
    const QString valor = hayValor ? elegida->text() : QString();
    lista.hide();
    listaVisible_ = false;
    update();
    if (aceptar && hayValor && grid_.CanEditModify())
        PonerTexto(valor);
    // Raised after a cancel as well as after a choice, and after the new text is in place. The
    // handler gets the entries that were on show, including those OnPicklistDropdown supplied.
    if (grid_.OnPickListCloseUp) {
        QStringList copia;
        for (int i = 0; i < lista.count(); ++i)
            copia << lista.item(i)->text();
        grid_.OnPickListCloseUp(grid_, grid_.Col(), grid_.Row(), copia);
    }
}

// setText emits textChanged, which stores the value in the cell.
void TImpGridInplaceEdit::PonerTexto(const QString& texto) {
    setText(texto);
    selectAll();
}

// Ctrl+Left and Ctrl+Right: the previous or next entry of the column's pick
// list; from a text that is not in the list, the last or the first.
void TImpGridInplaceEdit::PasoLista(int paso) {
    const int c = grid_.Col();
    if (c < 0 || c >= grid_.ColCount() || !grid_.CanEditModify())
        return;
    const QStringList entradas = grid_.Columns()[c].PickListItems();
    const int n = int(entradas.size());
    if (n == 0)
        return;
    const int i = int(entradas.indexOf(text()));
    int j;
    // Both directions wrap around. With four entries, going back from 0 gives 3 and going forward
    // from 3 gives 0; for a text not in the list i is -1, which gives 3 backwards and (-1 + 1) % 4
    // = 0 forwards.
    if (paso < 0)
        j = i <= 0 ? n - 1 : i - 1;
    else
        j = (i + 1) % n;
    PonerTexto(entradas[j]);
}

void TImpGridInplaceEdit::TerminarSeguimiento() {
    siguiendo_ = false;
    if (presionado_) {
        presionado_ = false;
        update();
    }
}

// Offers the key in a fixed order: the button's shortcuts, the open list, the grid, OnKeyPress and
// finally the line edit. Whoever uses the key ends the chain, so moving a block changes which part
// wins.
void TImpGridInplaceEdit::keyPressEvent(QKeyEvent* evento) {
    const int tecla = evento->key();
    const Qt::KeyboardModifiers mods = evento->modifiers();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (estilo_ == esEllipsis && enter && (mods & Qt::ControlModifier)) {
        if (grid_.OnElippsisclicked)
            grid_.OnElippsisclicked(grid_, grid_.Col(), grid_.Row());
        return;
    }
    if (estilo_ == esPickList) {
        // Enter accepts and Escape cancels. Both stop here; passed on to the grid they would also
        // close the in-place editor.
        if (listaVisible_ && (enter || tecla == Qt::Key_Escape)) {
            CloseUp(enter);
            return;
        }
        if ((mods & Qt::AltModifier) && (tecla == Qt::Key_Up || tecla == Qt::Key_Down)) {
            if (listaVisible_)
                CloseUp(true);
            else
                DropDown();
            return;
        }
        // Taken before QLineEdit sees it, which would move the cursor by a word.
        if ((mods & Qt::ControlModifier) && (tecla == Qt::Key_Left || tecla == Qt::Key_Right)) {
            PasoLista(tecla == Qt::Key_Left ? -1 : 1);
            return;
        }
        // The list does not take the keyboard focus, so its keys arrive here. Printable characters
        // and Backspace drive its search instead of changing the text, and the others, such as the
        // arrows, are forwarded to it as events.
        if (listaVisible_) {
            const QString texto = evento->text();
            if (!texto.isEmpty() && texto[0].isPrint())
                PickList().KeyPress(texto[0]);
            else if (tecla == Qt::Key_Backspace)
                PickList().KeyPress(QChar(u'\b'));
            else
                QApplication::sendEvent(&PickList(), evento);
            return;
        }
    }
    // The grid's keys: moving between cells, leaving or cancelling the edit.
    switch (tecla) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: {
        // KeyDown takes the key by reference so that a handler can zero it. Here the copy is
        // discarded, because the key is consumed either way.
        int t = tecla;
        grid_.KeyDown(t, mods);
        return;
    }
    default: break;
    }
    const QString texto = evento->text();
    if (!texto.isEmpty() && texto[0].isPrint()) {
        QChar c = texto[0];
        // The handler may change the character. A null one drops the key, a different one (say "."
        // for a typed ",") is inserted in its place, and an unchanged one falls through to
        // QLineEdit.
        if (grid_.OnKeyPress) {
            grid_.OnKeyPress(grid_, c);
            if (c.isNull())
                return;
        }
        if (c != texto[0]) {
            // insert() does not look at the read-only state, so it is tested here.
            if (!isReadOnly())
                insert(QString(c));
            return;
        }
    }
    QLineEdit::keyPressEvent(evento);
}

void TImpGridInplaceEdit::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() == Qt::LeftButton && SobreBoton(evento->position().toPoint())) {
        if (estilo_ == esPickList) {
            if (!ListaActiva())
                return;
            if (listaVisible_)
                CloseUp(false);
            else {
                // Tracking goes on after the list opens, so one press, drag and release can pick
                // an entry. A simple click on the button leaves the list open.
                DropDown();
                siguiendo_ = true;
            }
        } else {
            // Pressing only sinks the ellipsis button; the click is raised on release, if the
            // pointer is still over it.
            siguiendo_ = true;
            presionado_ = true;
            update();
        }
        return;
    }
    QLineEdit::mousePressEvent(evento);
}

void TImpGridInplaceEdit::mouseMoveEvent(QMouseEvent* evento) {
    const QPoint punto = evento->position().toPoint();
    setCursor(SobreBoton(punto) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (siguiendo_) {
        if (estilo_ == esEllipsis) {
            const bool dentro = SobreBoton(punto);
            // While the mouse is held the button rises when the pointer leaves it and sinks when
            // it returns, with a repaint only on a change.
            if (dentro != presionado_) {
                presionado_ = dentro;
                update();
            }
        } else if (listaVisible_) {
            // Dragging from the button into the open list selects under the pointer.
            TPopupListbox& lista = PickList();
            // During the drag the editor holds the mouse, so positions are relative to it and have
            // to go through global coordinates to reach the list.
            const QPoint enLista = lista.mapFromGlobal(evento->globalPosition().toPoint());
            if (lista.rect().contains(enLista))
                if (QListWidgetItem* e = lista.itemAt(enLista))
                    lista.setCurrentItem(e);
        }
        return;
    }
    QLineEdit::mouseMoveEvent(evento);
}

void TImpGridInplaceEdit::mouseReleaseEvent(QMouseEvent* evento) {
    if (siguiendo_ && evento->button() == Qt::LeftButton) {
        // Read before TerminarSeguimiento, which clears presionado_.
        const bool presionado = presionado_;
        const bool enLista =
            listaVisible_ && PickList().rect().contains(PickList().mapFromGlobal(evento->globalPosition().toPoint()));
        TerminarSeguimiento();
        if (estilo_ == esEllipsis && presionado && SobreBoton(evento->position().toPoint())) {
            if (grid_.OnElippsisclicked)
                grid_.OnElippsisclicked(grid_, grid_.Col(), grid_.Row());
        } else if (estilo_ == esPickList && enLista) {
            CloseUp(true);
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(evento);
}

void TImpGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* evento) {
    // A double click on the button is two presses of it, not a double click.
    if (SobreBoton(evento->position().toPoint()))
        return;
    QLineEdit::mouseDoubleClickEvent(evento);
}

void TImpGridInplaceEdit::paintEvent(QPaintEvent* evento) {
    // The line edit paints first, and the button is then drawn over the margin kept free for it.
    QLineEdit::paintEvent(evento);
    if (estilo_ == esSimple)
        return;
    QPainter p(this);
    const QRect boton = ButtonRect();
    QStyleOptionButton opcion;
    opcion.initFrom(this);
    opcion.rect = boton;
    // This replaces the flags initFrom set, including State_Enabled, which is added back below
    // only for a button that can be used.
    opcion.state = QStyle::State_Raised;
    if (presionado_ || (estilo_ == esPickList && listaVisible_))
        opcion.state = QStyle::State_Sunken;
    if (estilo_ == esPickList && ListaActiva())
        opcion.state |= QStyle::State_Enabled;
    else if (estilo_ == esEllipsis)
        opcion.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opcion, &p, this);
    if (estilo_ == esEllipsis) {
        // Three black dots 3 pixels apart, 10 pixels from the top.
        const int desplazamiento = presionado_ ? 1 : 0;
        const int x = boton.left() + boton.width() / 2 - 4 + desplazamiento;
        // In a low cell the dots move up: with a height of 12 they start at 9 instead of 10, which
        // keeps their two pixels inside the button. While pressed they shift one pixel right and
        // down.
        const int y = boton.top() + std::min(10, std::max(boton.height() - 3, 0)) + desplazamiento;
        for (int i = 0; i < 3; ++i)
            p.fillRect(x + 3 * i, y, 2, 2, Qt::black);
    } else {
        QStyleOption flecha = opcion;
        flecha.rect = boton.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &flecha, &p, this);
    }
}

void TImpGridInplaceEdit::focusOutEvent(QFocusEvent* evento) {
    // Clicking into the list does not take the focus from the editor.
    if (!(lista_ && QApplication::activeWindow() == lista_.get()))
        CloseUp(false);
    QLineEdit::focusOutEvent(evento);
}

void TImpGridInplaceEdit::resizeEvent(QResizeEvent* evento) {
    QLineEdit::resizeEvent(evento);
    if (estilo_ != esSimple)
        setTextMargins(2, 0, ButtonWidth(), 0);
}

// ---- TPopupListbox --------------------------------------------------------------------------

TPopupListbox::TPopupListbox(TImpGridInplaceEdit& editor) : QListWidget(nullptr), editor_(editor) {
    // The list is a separate window that floats above the others without taking activation, so the
    // caret and the keyboard stay in the editor.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
}

// Incremental search: characters typed within two seconds of the previous one extend the prefix,
// and a longer pause starts a new one. Typing "m" and then "a" selects the first entry that begins
// with "ma", in either case. With no match the selection stays where it was, and Backspace or
// Escape forgets the whole prefix.
void TPopupListbox::KeyPress(QChar tecla) {
    if (tecla == u'\b' || tecla == QChar(27)) {
        busqueda_.clear();
        return;
    }
    if (!tecla.isPrint())
        return;
    const QDateTime ahora = plataforma::Ahora();
    if (!ultimaTecla_.isValid() || ultimaTecla_.msecsTo(ahora) > 2000)
        busqueda_.clear();
    ultimaTecla_ = ahora;
    // Past 32 characters the prefix stops growing, but the key still renews the two seconds.
    if (busqueda_.size() < 32)
        busqueda_ += tecla;
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().startsWith(busqueda_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
}

void TPopupListbox::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Backspace || evento->key() == Qt::Key_Escape) {
        KeyPress(evento->key() == Qt::Key_Backspace ? QChar(u'\b') : QChar(27));
        return;
    }
    const QString texto = evento->text();
    if (!texto.isEmpty() && texto[0].isPrint()) {
        KeyPress(texto[0]);
        return;
    }
    QListWidget::keyPressEvent(evento);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* evento) {
    // The base class settles the selection first, since CloseUp reads it. A release outside the
    // list closes it without a choice.
    QListWidget::mouseReleaseEvent(evento);
    if (evento->button() == Qt::LeftButton)
        editor_.CloseUp(rect().contains(evento->position().toPoint()));
}

// ---- TImpStringgrid --------------------------------------------------------------------------

TImpStringgrid::TImpStringgrid(QWidget* padre)
    : QFrame(padre),
      propia_(std::make_unique<impresion::TRejillaImpresion>()),
      rejilla_(propia_.get()) {
    Iniciar();
}

// This grid shows a model owned by the caller, which must outlive the widget because the
// destructor clears its AlCambiar. The other constructor keeps a model of its own in propia_.
TImpStringgrid::TImpStringgrid(impresion::TRejillaImpresion& rejilla, QWidget* padre)
    : QFrame(padre),
      rejilla_(&rejilla) {
    Iniciar();
}

TImpStringgrid::~TImpStringgrid() {
    // The list is closed while the grid is still whole, because CloseUp may call the grid's
    // OnPickListCloseUp.
    if (editor_)
        editor_->CloseUp(false);
    rejilla_->AlCambiar = nullptr;
}

void TImpStringgrid::Iniciar() {
    setFocusPolicy(Qt::StrongFocus);
    rejilla_->AlCambiar = [this] { Cambio(); };
    // The current cell starts at TopRow and LeftCol, the lowest position FocusCell accepts.
    fila_ = rejilla_->TopRow();
    columna_ = rejilla_->LeftCol();
}

// Runs after a change in the model. The current cell is pulled back inside the grid (row 9 becomes
// 4 when only 5 rows are left), and an open editor is placed again because cell sizes may differ.
// The clamps need at least one column and one row.
void TImpStringgrid::Cambio() {
    columna_ = std::clamp(columna_, 0, ColCount() - 1);
    fila_ = std::clamp(fila_, 0, RowCount() - 1);
    if (editor_ && editor_->isVisible())
        ColocarEditor();
    update();
}

void TImpStringgrid::SetColCount(int columnas) { rejilla_->SetColCount(columnas); }

void TImpStringgrid::SetRowCount(int filas) { rejilla_->SetRowCount(filas); }

void TImpStringgrid::SetColorLineas(const QColor& color) {
    colorLineas_ = color;
    update();
}

// Moves the current cell. Targets outside the movable cells are clamped, so callers can ask for
// fila_ - 1 or a whole page further without checking edges. A target equal to the current cell
// succeeds without asking OnSelectCell; a refusal by that handler changes nothing and returns
// false.
bool TImpStringgrid::FocusCell(int columna, int fila) {
    columna = std::clamp(columna, rejilla_->LeftCol(), ColCount() - 1);
    fila = std::clamp(fila, rejilla_->TopRow(), RowCount() - 1);
    if (columna == columna_ && fila == fila_)
        return true;
    bool puede = true;
    if (OnSelectCell)
        OnSelectCell(*this, columna, fila, puede);
    if (!puede)
        return false;
    // The editor is hidden while columna_ and fila_ still name the old cell, since closing its
    // list reports that position. Reopening it afterwards loads the new cell.
    const bool editando = editor_ && editor_->isVisible();
    if (editando)
        HideEditor();
    columna_ = columna;
    fila_ = fila;
    if (editando || (Options() & impresion::goAlwaysShowEditor))
        ShowEditor();
    update();
    return true;
}

bool TImpStringgrid::CanEditModify() const { return (Options() & impresion::goEditing) != 0; }

void TImpStringgrid::SetEditorMode(bool modo) {
    if (modo)
        ShowEditor();
    else
        HideEditor();
}

TImpGridInplaceEdit* TImpStringgrid::CreateEditor() { return new TImpGridInplaceEdit(*this); }

void TImpStringgrid::ShowEditor() {
    // Fixed cells, and grids without goEditing, get no editor. Callers must check that it is
    // visible before using it.
    if (!(Options() & impresion::goEditing) || fila_ < rejilla_->FixedRows() || columna_ < rejilla_->FixedCols())
        return;
    if (!editor_)
        editor_ = CreateEditor();
    modoEditor_ = true;
    // An editor already open is left alone; loading the cell again would disturb the cursor and
    // selection.
    if (editor_->isVisible())
        return;
    editor_->UpdateContents();
    ColocarEditor();
    editor_->show();
    // The editor takes the focus only from the grid itself, from one of its children or when no
    // widget has it, so opening it from code does not pull the focus away from another control.
    if (hasFocus() || !QApplication::focusWidget() || isAncestorOf(QApplication::focusWidget()))
        editor_->setFocus();
}

void TImpStringgrid::HideEditor() {
    modoEditor_ = false;
    if (!editor_ || !editor_->isVisible())
        return;
    editor_->CloseUp(false);
    // Asked before hiding, because a hidden widget loses the focus. Handing it to the grid keeps
    // the arrow keys working.
    const bool conFoco = editor_->hasFocus();
    editor_->hide();
    if (conFoco)
        setFocus();
}

void TImpStringgrid::ColocarEditor() {
    if (!editor_)
        return;
    const QRect celda = rejilla_->CellRect(columna_, fila_);
    editor_->setGeometry(celda.translated(contentsRect().topLeft()));
}

// Stores each change in the cell at once. Hiding the editor therefore needs no commit, and leaving
// it with Escape does not bring the former text back.
void TImpStringgrid::EditorCambiado(const QString& texto) {
    if (llenando_ || !editor_ || !editor_->isVisible())
        return;
    rejilla_->SetCells(columna_, fila_, texto);
    if (OnSetEditText)
        OnSetEditText(*this, columna_, fila_, texto);
}

void TImpStringgrid::InsertColumn(int k) {
    // The editor is closed around the change because the column under it may become another one;
    // reopening reloads the cell now at that position.
    const bool editando = editor_ && editor_->isVisible();
    HideEditor();
    rejilla_->InsertColumn(k);
    if (editando)
        ShowEditor();
}

bool TImpStringgrid::DeleteColumn(int k) {
    // At least one column that is not fixed has to remain: with 1 fixed column and 2 in total, 2 -
    // 1 = 1 and the deletion is refused.
    if (ColCount() - rejilla_->FixedCols() < 2)
        return false;
    const bool editando = editor_ && editor_->isVisible();
    HideEditor();
    const bool hecho = rejilla_->DeleteColumn(k);
    if (editando)
        ShowEditor();
    return hecho;
}

void TImpStringgrid::InsertRow(int k) { rejilla_->InsertRow(k); }

void TImpStringgrid::DeleteRow(int k) {
    const bool editando = editor_ && editor_->isVisible();
    // Counted before the deletion. If there was only one data row, the editor stays closed
    // afterwards.
    const bool dosFilas = RowCount() - rejilla_->FixedRows() >= 2;
    HideEditor();
    rejilla_->DeleteRow(k);
    if (editando && dosFilas)
        ShowEditor();
}

// Grid coordinates start inside the frame: with a frame of one pixel, widget point (11, 6) is grid
// point (10, 5). ColocarEditor makes the opposite shift.
QPoint TImpStringgrid::Cliente(const QPoint& punto) const { return punto - contentsRect().topLeft(); }

void TImpStringgrid::DrawCell(QPainter& p, int columna, int fila, const QRect& rect) {
    const TImpColumn& c = Columns()[columna];
    const bool titulo = fila < rejilla_->FixedRows();
    const impresion::Fuente fuente = titulo ? c.Title().Font() : c.Font();
    p.fillRect(rect, ColorDeValor(titulo ? c.Title().Color() : c.Color()));
    p.setFont(FuenteQt(fuente));
    p.setPen(ColorFuente(fuente));
    // The clip to this cell is undone at the end, so the grid lines are drawn under the clip set
    // by paintEvent.
    p.save();
    p.setClipRect(rect);
    // Data cells: 2 pixels from the left and top; fixed cells: 1 pixel
    // inside a one-pixel inset. Right-aligned text ends 3 pixels from the
    // right edge.
    const QRect texto = rect.adjusted(2, 2, -3, 0);
    const auto banderas = [](Alineacion a) {
        const int h = a == Alineacion::Derecha  ? Qt::AlignRight
                      : a == Alineacion::Centro ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
        return h | Qt::AlignTop | Qt::TextSingleLine;
    };
    // Centred text uses the full width; the uneven side margins of 2 and 3 would push it off
    // centre.
    const QRect centrado = rect.adjusted(0, 2, 0, 0);
    const auto lugar = [&](Alineacion a) { return a == Alineacion::Centro ? centrado : texto; };
    p.drawText(lugar(c.Alignment()), banderas(c.Alignment()), rejilla_->TextoCelda(columna, fila));
    // In a title row the cell's own text was drawn above with the title's font and the column's
    // alignment; the caption follows with the title's alignment.
    if (titulo)
        p.drawText(lugar(c.Title().Alignment()), banderas(c.Title().Alignment()), c.Title().Caption());
    p.restore();
}

void TImpStringgrid::paintEvent(QPaintEvent* evento) {
    QFrame::paintEvent(evento);
    QPainter p(this);
    const QRect cr = contentsRect();
    p.setClipRect(cr);
    p.translate(cr.topLeft());
    p.fillRect(QRect(QPoint(0, 0), cr.size()), ColorDeValor(rejilla_->Color()));
    const int lineaH = rejilla_->LineaHorizontal();
    const int lineaV = rejilla_->LineaVertical();
    for (int f = 0, y = 0; f < RowCount() && y < cr.height(); ++f) {
        const int alto = rejilla_->RowHeights(f);
        const bool filaFija = f < rejilla_->FixedRows();
        // Each step advances by the cell plus its line, whether or not the line is drawn: columns
        // 64 wide with a line of 1 start at 0, 65 and 130. Both loops stop at the edge of the
        // visible area.
        for (int c = 0, x = 0; c < ColCount() && x < cr.width(); ++c) {
            const int ancho = rejilla_->ColWidths(c);
            const bool fija = filaFija || c < rejilla_->FixedCols();
            const QRect celda(x, y, ancho, alto);
            DrawCell(p, c, f, celda);
            const bool vertical = rejilla_->Opcion(fija ? impresion::goFixedVertLine : impresion::goVertLine);
            const bool horizontal = rejilla_->Opcion(fija ? impresion::goFixedHorzLine : impresion::goHorzLine);
            // The lines lie right of and below the cell, and each is lengthened by the other's
            // thickness so that the corner between them is filled.
            if (vertical && lineaV > 0)
                p.fillRect(x + ancho, y, lineaV, alto + lineaH, colorLineas_);
            if (horizontal && lineaH > 0)
                p.fillRect(x, y + alto, ancho + lineaV, lineaH, colorLineas_);
            // The dotted focus box gives way to the in-place editor, which covers the same cell.
            if (hasFocus() && c == columna_ && f == fila_ && !(editor_ && editor_->isVisible()) &&
                (Options() & impresion::goDrawFocusSelected)) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawRect(celda.adjusted(0, 0, -1, -1));
            }
            x += ancho + lineaV;
        }
        y += alto + lineaH;
    }
}

void TImpStringgrid::AgregarFilaPorTab() {
    // Asked before the row is added, since afterwards the answer would be about one row more. The
    // row is added even when it does not fit; OnTooMuchrows is raised once and not again until a
    // new row has fitted.
    const bool cabe = rejilla_->CabeOtraFila();
    rejilla_->SetRowCount(RowCount() + 1);
    if (!cabe) {
        if (!demasiadasFilas_) {
            demasiadasFilas_ = true;
            if (OnTooMuchrows)
                OnTooMuchrows(*this);
        }
    } else {
        demasiadasFilas_ = false;
    }
    if (OnNewRow)
        OnNewRow(*this);
    // Read after OnNewRow, so rows that handler adds or removes are taken into account.
    const int nueva = RowCount() - 1;
    for (int c = 0; c < ColCount(); ++c)
        rejilla_->SetCells(c, nueva, QString());
    FocusCell(rejilla_->LeftCol(), nueva);
}

// Handles navigation for keys pressed on the grid and for those the in-place editor passes on. A
// handler that sets tecla to 0 swallows the key, which keyPressEvent also sees through the
// reference.
void TImpStringgrid::KeyDown(int& tecla, Qt::KeyboardModifiers mods) {
    if (OnKeyDown) {
        OnKeyDown(*this, tecla, mods);
        if (tecla == 0)
            return;
    }
    const bool editando = editor_ && editor_->isVisible();
    const int primeraFila = rejilla_->TopRow();
    const int primeraColumna = rejilla_->LeftCol();
    switch (tecla) {
    case Qt::Key_Up: FocusCell(columna_, fila_ - 1); break;
    case Qt::Key_Down: FocusCell(columna_, fila_ + 1); break;
    // While a cell is being edited, Left, Right, Home and End belong to the text cursor, not to
    // the grid.
    case Qt::Key_Left:
        if (!editando)
            FocusCell(columna_ - 1, fila_);
        break;
    case Qt::Key_Right:
        if (!editando)
            FocusCell(columna_ + 1, fila_);
        break;
    case Qt::Key_Home:
        if (!editando)
            FocusCell(primeraColumna, (mods & Qt::ControlModifier) ? primeraFila : fila_);
        break;
    case Qt::Key_End:
        if (!editando)
            FocusCell(ColCount() - 1, (mods & Qt::ControlModifier) ? RowCount() - 1 : fila_);
        break;
    case Qt::Key_PageUp: FocusCell(columna_, fila_ - VisibleRowCount()); break;
    case Qt::Key_PageDown: FocusCell(columna_, fila_ + VisibleRowCount()); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(Options() & impresion::goTabs))
            break;
        // Tab walks the cells row by row. From the last column it goes to the first movable one of
        // the next row, and from the last cell of the grid it adds a row. Backwards it stops at
        // the first movable cell.
        if (tecla == Qt::Key_Backtab || (mods & Qt::ShiftModifier)) {
            if (columna_ > primeraColumna)
                FocusCell(columna_ - 1, fila_);
            else if (fila_ > primeraFila)
                FocusCell(ColCount() - 1, fila_ - 1);
        } else if (columna_ < ColCount() - 1) {
            FocusCell(columna_ + 1, fila_);
        } else if (fila_ < RowCount() - 1) {
            FocusCell(primeraColumna, fila_ + 1);
        } else {
            AgregarFilaPorTab();
        }
        break;
    case Qt::Key_F2: ShowEditor(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens and closes the editor in turn, except in grids that always show it.
        if (!(Options() & impresion::goAlwaysShowEditor)) {
            if (editando)
                HideEditor();
            else
                ShowEditor();
        }
        break;
    case Qt::Key_Escape:
        if (editando && !(Options() & impresion::goAlwaysShowEditor))
            HideEditor();
        break;
    default: break;
    }
}

void TImpStringgrid::KeyPress(QChar& tecla) {
    if (OnKeyPress) {
        OnKeyPress(*this, tecla);
        if (tecla.isNull())
            return;
    }
    if (!tecla.isPrint() || !(Options() & impresion::goEditing))
        return;
    // Typing on a cell starts the edit. UpdateContents has selected the old text, so the character
    // inserted next replaces it.
    ShowEditor();
    if (editor_ && editor_->isVisible() && !editor_->isReadOnly())
        editor_->insert(QString(tecla));
}

void TImpStringgrid::keyPressEvent(QKeyEvent* evento) {
    int tecla = evento->key();
    KeyDown(tecla, evento->modifiers());
    const QString texto = evento->text();
    // A key zeroed by the handler produces no character, and combinations with Ctrl or Alt are not
    // text.
    if (tecla != 0 && !texto.isEmpty() && texto[0].isPrint() &&
        !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar c = texto[0];
        KeyPress(c);
    }
}

void TImpStringgrid::mousePressEvent(QMouseEvent* evento) {
    const QPoint punto = evento->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(*this, evento->button(), evento->modifiers(), punto);
    setFocus(Qt::MouseFocusReason);
    if (evento->button() != Qt::LeftButton)
        return;
    const QPoint celda = rejilla_->MouseCoord(Cliente(punto));
    if (celda.x() < rejilla_->LeftCol() || celda.y() < rejilla_->TopRow())
        return;
    // The first click selects a cell and a click on the cell already current opens its editor.
    if (celda.x() == columna_ && celda.y() == fila_) {
        ShowEditor();
        return;
    }
    FocusCell(celda.x(), celda.y());
}

void TImpStringgrid::mouseDoubleClickEvent(QMouseEvent* evento) {
    const QPoint punto = Cliente(evento->position().toPoint());
    // A double click on row 0 goes to OnTitleDblClick with its column. If no column lies under the
    // pointer, it is reported as an ordinary double click.
    if (OnTitleDblClick && evento->button() == Qt::LeftButton && rejilla_->MouseCoord(punto).y() == 0) {
        const int columna = rejilla_->ColumnaEnX(punto.x());
        if (columna >= 0) {
            OnTitleDblClick(*this, columna);
            return;
        }
    }
    if (OnDblClick)
        OnDblClick(*this);
}

// An accepted wheel event does not go on to the parent, so a scroll area around the grid stays
// still.
void TImpStringgrid::wheelEvent(QWheelEvent* evento) { evento->accept(); }

void TImpStringgrid::resizeEvent(QResizeEvent* evento) {
    QFrame::resizeEvent(evento);
    rejilla_->SetClientSize(contentsRect().size());
    if (OnResize)
        OnResize(*this);
}

// Qt asks this before delivering Tab as a key press. Answering false under goTabs lets Tab reach
// KeyDown, and it covers the in-place editor too, because QWidget passes the question from a child
// to its parent.
bool TImpStringgrid::focusNextPrevChild(bool siguiente) {
    if (Options() & impresion::goTabs)
        return false;
    return QFrame::focusNextPrevChild(siguiente);
}

// ---- TEditorGrid -------------------------------------------------------------------------------

TEditorGrid::TEditorGrid(impresion::TObjetoGrid& objeto, QWidget* padre)
    : TImpStringgrid(objeto.Rejilla(), padre),
      objeto_(objeto),
      enlace_(new TEnlaceEditor(*this, objeto)) {
    SetColorLineas(Qt::black);
    QPalette pal = palette();
    // QFrame draws a plain frame in the WindowText colour.
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // Set before the first Sincronizar, so the frame is right from the start and then follows
    // Bordes() on each later synchronisation.
    enlace_->AlSincronizar = [this] {
        setFrameStyle(objeto_.Bordes() ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        setLineWidth(1);
    };
    enlace_->Sincronizar();
}

// ---- TEditorImage ----------------------------------------------------------------------------

TEditorImage::TEditorImage(impresion::TObjetoImage& objeto, QWidget* padre)
    : QFrame(padre),
      objeto_(objeto),
      enlace_(new TEnlaceEditor(*this, objeto)),
      imagen_(new QLabel(this)) {
    // Mouse events pass through the label to the frame, where the link listens for them.
    imagen_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imagen_->setObjectName(QStringLiteral("Imagen"));
    enlace_->AlSincronizar = [this] {
        // The label is inset by one pixel when there is a border, which would otherwise be hidden
        // under the picture.
        const int borde = objeto_.Bordes() ? 1 : 0;
        imagen_->setGeometry(rect().adjusted(borde, borde, -borde, -borde));
        imagen_->setScaledContents(objeto_.Stretch());
        imagen_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // An empty picture sets an empty pixmap, which clears the one shown before.
        imagen_->setPixmap(objeto_.Picture().isNull() ? QPixmap() : QPixmap::fromImage(objeto_.Picture()));
    };
    enlace_->Sincronizar();
}

void TEditorImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PintarFondo(p, *this, objeto_);
}

// ---- TEditorFrame ----------------------------------------------------------------------------

TEditorFrame::TEditorFrame(impresion::TObjetoFrame& objeto, QWidget* padre)
    : QWidget(padre),
      objeto_(objeto),
      enlace_(new TEnlaceEditor(*this, objeto)) {
    enlace_->Sincronizar();
}

void TEditorFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the outline is painted, so whatever lies under the frame stays visible.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The casts rely on Clase() agreeing with the real type of the object. The new widget belongs to
// padre.
QWidget* CrearEditor(impresion::TObjetoEditor& objeto, QWidget* padre) {
    switch (objeto.Clase()) {
    case impresion::ClaseObjeto::Texto: return new TEditorEdit(static_cast<impresion::TObjetoEdit&>(objeto), padre);
    case impresion::ClaseObjeto::Campo: return new TEditorCampo(static_cast<impresion::TObjetoCampo&>(objeto), padre);
    case impresion::ClaseObjeto::Detalle: return new TEditorGrid(static_cast<impresion::TObjetoGrid&>(objeto), padre);
    case impresion::ClaseObjeto::Imagen: return new TEditorImage(static_cast<impresion::TObjetoImage&>(objeto), padre);
    case impresion::ClaseObjeto::Marco: return new TEditorFrame(static_cast<impresion::TObjetoFrame&>(objeto), padre);
    }
    return nullptr;
}

// ---- TEditoresPagina ----------------------------------------------------------------------------

TEditoresPagina::TEditoresPagina(impresion::TPaginaFormato& pagina, QWidget& contenedor)
    : pagina_(pagina),
      contenedor_(contenedor) {
    pagina_.SetDisenador(this);
    pagina_.AlCambiar = [this] { PaginaCambiada(); };
    PaginaCambiada();
    // Existing objects take the same path as new ones. Each is raised when created, so the last
    // one in the page's list ends on top.
    for (const auto& o : pagina_.Objetos())
        ObjetoCreado(*o);
}

TEditoresPagina::~TEditoresPagina() {
    pagina_.AlCambiar = nullptr;
    // Another designer may have been registered since; that one is left in place.
    if (pagina_.Disenador() == this)
        pagina_.SetDisenador(nullptr);
    // Deleting a widget also destroys its link, which writes to the object, so the page's objects
    // must still be alive here.
    for (auto& [objeto, control] : controles_)
        delete control.data();
}

QWidget* TEditoresPagina::Control(const impresion::TObjetoEditor* objeto) const {
    for (const auto& [o, control] : controles_)
        if (o == objeto)
            return control.data();
    return nullptr;
}

void TEditoresPagina::PaginaCambiada() {
    contenedor_.resize(pagina_.Width(), pagina_.Height());
    // The container may be any widget; only a TPanelQuorvi takes the page's colour.
    if (auto* panel = qobject_cast<TPanelQuorvi*>(&contenedor_))
        panel->SetColor(ColorDeValor(pagina_.Color()));
    contenedor_.setWindowTitle(pagina_.Caption());
}

void TEditoresPagina::ObjetoCreado(impresion::TObjetoEditor& objeto) {
    QWidget* control = CrearEditor(objeto, &contenedor_);
    controles_.emplace_back(&objeto, control);
    if (OnControlCreado)
        if (TEnlaceEditor* enlace = TEnlaceEditor::De(control))
            OnControlCreado(*enlace);
    control->setVisible(objeto.Visible());
    control->raise();
}

// Must be called while the object still exists, since the widget's link clears its callback on the
// way out. The loop ends right after erase, which invalidates the iterator.
void TEditoresPagina::ObjetoEliminado(impresion::TObjetoEditor& objeto) {
    for (auto i = controles_.begin(); i != controles_.end(); ++i)
        if (i->first == &objeto) {
            delete i->second.data();
            controles_.erase(i);
            return;
        }
}

void TEditoresPagina::OrdenCambiado(impresion::TObjetoEditor& objeto) {
    QWidget* control = Control(&objeto);
    if (!control)
        return;
    // Index 0 is the back of the page; any other index brings the widget to the front.
    if (pagina_.IndexOf(&objeto) == 0)
        control->lower();
    else
        control->raise();
}

void TEditoresPagina::CargaTerminada() {
    if (OnCargaTerminada)
        OnCargaTerminada();
}

// ---- TPanelQuorvi ---------------------------------------------------------------------------------

TPanelQuorvi::TPanelQuorvi(QWidget* padre) : QFrame(padre) {
    setFocusPolicy(Qt::StrongFocus);
    fuenteGuia_.setPointSize(7);
}

void TPanelQuorvi::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TPanelQuorvi::SetGuia(bool guia) {
    guia_ = guia;
    update();
}

void TPanelQuorvi::SetGuiaColor(const QColor& color) {
    colorGuia_ = color;
    update();
}

void TPanelQuorvi::SetGuiaFont(const QFont& fuente) {
    fuenteGuia_ = fuente;
    update();
}

void TPanelQuorvi::paintEvent(QPaintEvent* evento) {
    {
        // This painter ends with its block because QFrame::paintEvent opens its own, and a widget
        // can have only one active painter at a time.
        QPainter p(this);
        p.fillRect(rect(), color_);
    }
    QFrame::paintEvent(evento);
    if (!guia_)
        return;
    QPainter p(this);
    p.setPen(QPen(colorGuia_, 1, Qt::DotLine));
    p.setFont(fuenteGuia_);
    const int alto = QFontMetrics(fuenteGuia_).ascent();
    // A guide line every 30 pixels, labelled with its number: the one at x = 90 reads 3. drawText
    // places the baseline, so the ascent is added to bring the digits below the top edge.
    for (int x = 0; x < width(); x += 30) {
        p.drawLine(x, 0, x, height());
        p.drawText(x + 1, alto, QString::number(x / 30));
    }
    for (int y = 0; y < height(); y += 30) {
        p.drawLine(0, y, width(), y);
        p.drawText(0, y + 1 + alto, QString::number(y / 30));
    }
}

void TPanelQuorvi::keyPressEvent(QKeyEvent* evento) {
    int tecla = evento->key();
    if (OnKeyDown)
        OnKeyDown(*this, tecla, evento->modifiers());
    const QString texto = evento->text();
    if (tecla != 0 && OnKeyPress && !texto.isEmpty()) {
        QChar c = texto[0];
        OnKeyPress(*this, c);
    }
    // Once a key handler is installed the event ends here, whether or not the handler used the
    // key; otherwise it goes on to the parent.
    if (tecla == 0 || OnKeyDown || OnKeyPress)
        evento->accept();
    else
        QFrame::keyPressEvent(evento);
}

void TPanelQuorvi::keyReleaseEvent(QKeyEvent* evento) {
    int tecla = evento->key();
    if (OnKeyUp) {
        OnKeyUp(*this, tecla, evento->modifiers());
        evento->accept();
        return;
    }
    QFrame::keyReleaseEvent(evento);
}

// ---- TDBLookupComboEditor ------------------------------------------------------------------------

TDBLookupComboEditor::TDBLookupComboEditor(QWidget* padre) : QComboBox(padre) { setEditable(false); }

void TDBLookupComboEditor::SetListSource(datos::TDataSet* ds, const QString& campoClave, const QString& campoLista) {
    ds_ = ds;
    campoClave_ = campoClave;
    campoLista_ = campoLista;
    Llenar();
}

void TDBLookupComboEditor::Llenar() {
    // The selected key is saved before clear() and looked up again after the refill, so renewing
    // the list keeps the choice even if its row moved. Signals are blocked meanwhile, because
    // clearing and adding items would announce changes of selection.
    const QVariant clave = KeyValue();
    blockSignals(true);
    clear();
    if (ds_ && ds_->Active()) {
        const int iClave = ds_->IndiceCampo(campoClave_);
        const int iLista = ds_->IndiceCampo(campoLista_);
        // Each item shows the list field and carries the key field as its data. If either field is
        // missing the list stays empty.
        if (iClave >= 0 && iLista >= 0)
            for (int f = 0; f < ds_->FilasVisibles(); ++f)
                addItem(ds_->ValorVisible(f, iLista).toString(), ds_->ValorVisible(f, iClave));
    }
    // Needed even without a saved key, because Qt makes the first item added to an empty combo
    // current. A key no longer among the rows also ends with no selection.
    setCurrentIndex(clave.isValid() ? findData(clave) : -1);
    blockSignals(false);
}

QVariant TDBLookupComboEditor::KeyValue() const { return currentIndex() >= 0 ? currentData() : QVariant(); }

void TDBLookupComboEditor::SetKeyValue(const QVariant& valor) {
    // The value is searched among the items loaded at the last fill; one that is not there leaves
    // nothing selected, and KeyValue() then returns an invalid QVariant.
    setCurrentIndex(valor.isValid() ? findData(valor) : -1);
}

void TDBLookupComboEditor::showPopup() {
    // The handler can cancel the opening by setting abrir to false. Otherwise the rows are read
    // again after it runs, so the list reflects what it did to the data set.
    bool abrir = true;
    if (OnAntesDropDown)
        OnAntesDropDown(*this, abrir);
    if (!abrir)
        return;
    Llenar();
    abierta_ = true;
    QComboBox::showPopup();
}

void TDBLookupComboEditor::hidePopup() {
    abierta_ = false;
    QComboBox::hidePopup();
}
