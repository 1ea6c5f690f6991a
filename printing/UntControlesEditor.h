#pragma once
// The controls of the print layouts: one per kind of object of a page
// (printing/ObjetosFormato.h), which the designer places, moves, sizes and
// edits; the string grid with typed columns on which the detail grid and
// the designer's property inspector are built, with its cell editor (plain,
// ellipsis button, pick list) and its pick list; the back office's panel
// with its guide grid; and the lookup list of the designer's layouts.
//
// An object's control shows its model and follows it: whatever changes the
// model (the designer, the inspector, the loader) repaints the control, and
// moving or sizing the control moves or sizes the model. The renderer never
// makes these controls; it paints from the models.
#include "printing/ObjetosFormato.h"

#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;

namespace datos {
class TDataSet;
}

// The column grid's data classes keep their names here.
using impresion::cbsEllipsis;
using impresion::cbsNone;
using impresion::cbsPicklist;
using impresion::TImpColumn;
using impresion::TImpColumnButtonStyle;
using impresion::TImpColumnTitle;
using impresion::TImpGridColumns;

// ---- What every object's control shares ---------------------------------------

// The link between an object's control and its model: it keeps the control
// on the model's place, size and visibility (hint: the object's name, arrow
// pointer, in the tab order), writes the control's moves and sizes back,
// and passes the control's mouse and focus events to the designer's
// handlers, with the control as sender and points in its own coordinates.
// A right click opens PopupMenu when it is set.
class TEnlaceEditor : public QObject {
    Q_OBJECT
public:
    TEnlaceEditor(QWidget& control, impresion::TObjetoEditor& objeto);
    ~TEnlaceEditor() override;

    // The link of an object's control; null for any other widget.
    static TEnlaceEditor* De(const QWidget* control);

    QWidget& Control() const { return control_; }
    impresion::TObjetoEditor& Objeto() const { return objeto_; }

    std::function<void(QWidget&)> OnEnter;
    std::function<void(QWidget&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(QWidget&, Qt::MouseButtons, Qt::KeyboardModifiers, QPoint)> OnMouseMove;
    std::function<void(QWidget&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseUp;
    std::function<void(QWidget&)> OnDblClick;
    QPointer<QMenu> PopupMenu;

    // Brings the control to the model's state (the model's change hook).
    void Sincronizar();
    // What the control adds to that (its border, picture, text).
    std::function<void()> AlSincronizar;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget& control_;
    impresion::TObjetoEditor& objeto_;
    bool sincronizando_ = false;
};

// The text and field objects' control: a memo the user never types into,
// showing the object's text wrapped in its font, colour and alignment.
class TEditorMemo : public QFrame {
    Q_OBJECT
public:
    impresion::TObjetoMemo& Objeto() const { return objeto_; }
    TEnlaceEditor& Enlace() const { return *enlace_; }

protected:
    TEditorMemo(impresion::TObjetoMemo& objeto, QWidget* padre);
    void paintEvent(QPaintEvent* evento) override;

private:
    impresion::TObjetoMemo& objeto_;
    TEnlaceEditor* enlace_;
};

class TEditorEdit : public TEditorMemo {
    Q_OBJECT
public:
    TEditorEdit(impresion::TObjetoEdit& objeto, QWidget* padre = nullptr);
    impresion::TObjetoEdit& Objeto() const { return static_cast<impresion::TObjetoEdit&>(TEditorMemo::Objeto()); }
};

class TEditorCampo : public TEditorMemo {
    Q_OBJECT
public:
    TEditorCampo(impresion::TObjetoCampo& objeto, QWidget* padre = nullptr);
    impresion::TObjetoCampo& Objeto() const { return static_cast<impresion::TObjetoCampo&>(TEditorMemo::Objeto()); }
    qint32 Variable() const { return Objeto().Variable(); }
    void SetVariable(qint32 variable) { Objeto().SetVariable(variable); }
    bool HojaFin() const { return Objeto().HojaFin(); }
    void SetHojaFin(bool hojaFin) { Objeto().SetHojaFin(hojaFin); }
};

// ---- The string grid with typed columns -----------------------------------------

class TImpStringgrid;
class TPopupListbox;

enum TEditStyle { esSimple, esEllipsis, esPickList };

// The grid's cell editor. Whenever it is filled its style follows the
// current column's ButtonStyle and its read-only state the column's
// ReadOnly; with a button the text leaves the button's width free at the
// right and starts 2 pixels in. The ellipsis button (or Ctrl+Enter) fires
// the grid's OnElippsisclicked; the pick list button opens or closes the
// list. In pick-list style Enter or Esc close an open list (Enter takes its
// entry), Alt+Up and Alt+Down open or close it, Ctrl+Left and Ctrl+Right
// step through the column's pick list (round), and other keys go to the
// open list. The list closes without taking a value when the editor loses
// the focus.
class TImpGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TImpGridInplaceEdit(TImpStringgrid& grid);
    ~TImpGridInplaceEdit() override;

    TImpStringgrid& Grid() const { return grid_; }
    TEditStyle EditStyle() const { return estilo_; }
    void SetEditStyle(TEditStyle estilo);
    // The system's vertical scroll bar width.
    int ButtonWidth() const;
    QRect ButtonRect() const;
    // The drop-down list, made on first use.
    TPopupListbox& PickList();
    bool ListVisible() const { return listaVisible_; }
    bool Pressed() const { return presionado_; }
    bool Tracking() const { return siguiendo_; }

    // Takes the current cell's text and its column's settings.
    virtual void UpdateContents();
    // Opens the list under the editor (above it when it would pass the
    // screen's bottom) without taking the focus.
    void DropDown();
    // Hides the list; accepting, its selected entry becomes the text.
    void CloseUp(bool aceptar);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    friend class TPopupListbox;
    bool SobreBoton(const QPoint& punto) const;
    bool ListaActiva() const;
    void PasoLista(int paso);
    void PonerTexto(const QString& texto);
    void TerminarSeguimiento();

    TImpStringgrid& grid_;
    TEditStyle estilo_ = esSimple;
    std::unique_ptr<TPopupListbox> lista_;
    bool listaVisible_ = false;
    bool siguiendo_ = false;
    bool presionado_ = false;
};

// The pick list: a bordered, topmost tool window of its own. Typing
// searches: Backspace and Esc clear the search text; a printable character
// starts a new search when more than 2000 milliseconds passed since the last
// key (by the suite's clock), is added while the text is shorter than 32
// characters, and selects the first entry that begins with the text.
// Releasing the mouse button closes the list, taking the entry when the
// release falls inside the list.
class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(TImpGridInplaceEdit& editor);

    const QString& TextoBusqueda() const { return busqueda_; }
    const QDateTime& UltimaTecla() const { return ultimaTecla_; }
    // A character typed while the list is open.
    void KeyPress(QChar tecla);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    TImpGridInplaceEdit& editor_;
    QString busqueda_;
    QDateTime ultimaTecla_;
};

// The string grid over a TRejillaImpresion: draws every cell with its
// column's font, colour and alignment (fixed rows with the title's, and the
// title caption over the cell's text), edits cells with TImpGridInplaceEdit,
// and never scrolls: the mouse wheel does nothing. With tab keys on, Tab on
// the last cell of the last row adds a row (OnTooMuchrows first, once until
// the rows fit again, when the grid cannot show one more row; then
// OnNewRow). A double click on the first row within a column's extent
// fires OnTitleDblClick.
class TImpStringgrid : public QFrame {
    Q_OBJECT
public:
    // A grid of its own: 5 columns, 5 rows.
    explicit TImpStringgrid(QWidget* padre = nullptr);
    // A grid over someone else's data (a detail object's).
    explicit TImpStringgrid(impresion::TRejillaImpresion& rejilla, QWidget* padre = nullptr);
    ~TImpStringgrid() override;

    impresion::TRejillaImpresion& Rejilla() const { return *rejilla_; }
    TImpGridColumns& Columns() const { return rejilla_->Columns(); }

    int ColCount() const { return rejilla_->ColCount(); }
    void SetColCount(int columnas);
    int RowCount() const { return rejilla_->RowCount(); }
    void SetRowCount(int filas);
    QString Cells(int columna, int fila) const { return rejilla_->Cells(columna, fila); }
    void SetCells(int columna, int fila, const QString& texto) { rejilla_->SetCells(columna, fila, texto); }
    impresion::TGridOptions Options() const { return rejilla_->Options(); }
    void SetOptions(impresion::TGridOptions opciones) { rejilla_->SetOptions(opciones); }
    int VisibleRowCount() const { return rejilla_->VisibleRowCount(); }
    int VisibleColCount() const { return rejilla_->VisibleColCount(); }
    // The colour of the lines between cells.
    QColor ColorLineas() const { return colorLineas_; }
    void SetColorLineas(const QColor& color);

    // The current cell.
    int Col() const { return columna_; }
    int Row() const { return fila_; }
    void SetCol(int columna) { FocusCell(columna, fila_); }
    void SetRow(int fila) { FocusCell(columna_, fila); }
    // Moves to the cell when OnSelectCell lets it; false when refused.
    bool FocusCell(int columna, int fila);

    bool EditorMode() const { return modoEditor_; }
    void SetEditorMode(bool modo);
    void ShowEditor();
    void HideEditor();
    TImpGridInplaceEdit* InplaceEditor() const { return editor_; }
    // Whether the cell editor may change the cell (the grid edits).
    bool CanEditModify() const;

    // The structure changes of the data, closing the editor around them.
    void InsertColumn(int k);
    bool DeleteColumn(int k);
    void InsertRow(int k);
    void DeleteRow(int k);

    bool TooMuchRowsDisparado() const { return demasiadasFilas_; }

    // The events of the column grid.
    std::function<void(TImpStringgrid&, int, int)> OnElippsisclicked;
    std::function<void(TImpStringgrid&, int, int, QStringList&)> OnPicklistDropdown;
    std::function<void(TImpStringgrid&, int, int, QStringList&)> OnPickListCloseUp;
    std::function<void(TImpStringgrid&, int)> OnTitleDblClick;
    std::function<void(TImpStringgrid&)> OnTooMuchrows;
    std::function<void(TImpStringgrid&)> OnNewRow;
    std::function<void(TImpStringgrid&)> OnResize;
    // The base grid's, for the grids that edit: moving to a cell (which the
    // handler may refuse), the text typed into a cell, keys (a handler may
    // set the key to 0 or the character to the null character to swallow
    // it), the mouse.
    std::function<void(TImpStringgrid&, int, int, bool&)> OnSelectCell;
    std::function<void(TImpStringgrid&, int, int, const QString&)> OnSetEditText;
    std::function<void(TImpStringgrid&, int&, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TImpStringgrid&, QChar&)> OnKeyPress;
    std::function<void(TImpStringgrid&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(TImpStringgrid&)> OnDblClick;

    // One key as the grid takes it: OnKeyDown, then the grid's own keys.
    virtual void KeyDown(int& tecla, Qt::KeyboardModifiers mods);
    // One typed character: OnKeyPress, then editing.
    void KeyPress(QChar& tecla);

protected:
    virtual TImpGridInplaceEdit* CreateEditor();
    virtual void DrawCell(QPainter& p, int columna, int fila, const QRect& rect);
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool focusNextPrevChild(bool siguiente) override;

private:
    friend class TImpGridInplaceEdit;
    void Iniciar();
    void Cambio();
    void ColocarEditor();
    void EditorCambiado(const QString& texto);
    void AgregarFilaPorTab();
    QPoint Cliente(const QPoint& punto) const;

    std::unique_ptr<impresion::TRejillaImpresion> propia_;
    impresion::TRejillaImpresion* rejilla_;
    TImpGridInplaceEdit* editor_ = nullptr;
    QColor colorLineas_ = QColor(192, 192, 192);
    int columna_ = 0;
    int fila_ = 0;
    bool modoEditor_ = false;
    bool llenando_ = false;
    bool demasiadasFilas_ = false;
};

// The detail grid's control: a TImpStringgrid over the object's grid, with
// black lines and a single border when the object has one.
class TEditorGrid : public TImpStringgrid {
    Q_OBJECT
public:
    TEditorGrid(impresion::TObjetoGrid& objeto, QWidget* padre = nullptr);
    impresion::TObjetoGrid& Objeto() const { return objeto_; }
    TEnlaceEditor& Enlace() const { return *enlace_; }
    QString FormaImpresion() const { return objeto_.FormaImpresion(); }
    void SetFormaImpresion(const QString& forma) { objeto_.SetFormaImpresion(forma); }
    quint8 NumeroDetalle() const { return objeto_.NumeroDetalle(); }

private:
    impresion::TObjetoGrid& objeto_;
    TEnlaceEditor* enlace_;
};

// The image object's control: a panel with the picture filling it (its
// child takes no mouse events, so the panel reacts as one piece).
class TEditorImage : public QFrame {
    Q_OBJECT
public:
    TEditorImage(impresion::TObjetoImage& objeto, QWidget* padre = nullptr);
    impresion::TObjetoImage& Objeto() const { return objeto_; }
    TEnlaceEditor& Enlace() const { return *enlace_; }
    QLabel* Imagen() const { return imagen_; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    impresion::TObjetoImage& objeto_;
    TEnlaceEditor* enlace_;
    QLabel* imagen_;
};

// The frame's control: a black one-pixel rectangle along its edges.
class TEditorFrame : public QWidget {
    Q_OBJECT
public:
    TEditorFrame(impresion::TObjetoFrame& objeto, QWidget* padre = nullptr);
    impresion::TObjetoFrame& Objeto() const { return objeto_; }
    TEnlaceEditor& Enlace() const { return *enlace_; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    impresion::TObjetoFrame& objeto_;
    TEnlaceEditor* enlace_;
};

// The control of an object of any kind.
QWidget* CrearEditor(impresion::TObjetoEditor& objeto, QWidget* padre);

// Shows a page's objects with their controls on the page's control: a
// designer of the page (printing/ObjetosFormato.h) that makes a control for
// each object the page holds or the loader creates, frees it when the object
// goes and keeps the stacking order; the page's size and colour go to the
// container. It goes before the page, and takes its controls with it.
class TEditoresPagina : public impresion::TDisenadorPagina {
public:
    TEditoresPagina(impresion::TPaginaFormato& pagina, QWidget& contenedor);
    ~TEditoresPagina() override;

    QWidget* Control(const impresion::TObjetoEditor* objeto) const;
    impresion::TPaginaFormato& Pagina() const { return pagina_; }

    // For each control made, before it shows: the designer's menu and handlers.
    std::function<void(TEnlaceEditor&)> OnControlCreado;
    std::function<void()> OnCargaTerminada;

    void ObjetoCreado(impresion::TObjetoEditor& objeto) override;
    void ObjetoEliminado(impresion::TObjetoEditor& objeto) override;
    void OrdenCambiado(impresion::TObjetoEditor& objeto) override;
    void CargaTerminada() override;

private:
    void PaginaCambiada();
    impresion::TPaginaFormato& pagina_;
    QWidget& contenedor_;
    std::vector<std::pair<const impresion::TObjetoEditor*, QPointer<QWidget>>> controles_;
};

// ---- Other controls ---------------------------------------------------------------------

// The back office's panel. With Guia it draws a dotted guide grid in
// GuiaColor over itself: a line every 30 pixels each way, numbered from 0
// in GuiaFont (vertical lines at their top, one pixel to the right;
// horizontal ones at their left, one pixel below). It takes the arrow keys.
class TPanelQuorvi : public QFrame {
    Q_OBJECT
public:
    explicit TPanelQuorvi(QWidget* padre = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    bool Guia() const { return guia_; }
    void SetGuia(bool guia);
    QColor GuiaColor() const { return colorGuia_; }
    void SetGuiaColor(const QColor& color);
    QFont GuiaFont() const { return fuenteGuia_; }
    void SetGuiaFont(const QFont& fuente);

    std::function<void(TPanelQuorvi&, int&, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TPanelQuorvi&, int&, Qt::KeyboardModifiers)> OnKeyUp;
    std::function<void(TPanelQuorvi&, QChar&)> OnKeyPress;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    QColor color_ = QColor(240, 240, 240);
    bool guia_ = false;
    QColor colorGuia_ = QColor(192, 192, 192);
    QFont fuenteGuia_;
};

// A lookup list over the rows of a data set: it lists ListField and keeps
// the KeyField of the chosen row. Before the list drops down
// OnAntesDropDown is asked with Abrir true; the list opens only when it is
// still true.
class TDBLookupComboEditor : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboEditor(QWidget* padre = nullptr);

    // The rows listed are read again each time the list drops down.
    void SetListSource(datos::TDataSet* ds, const QString& campoClave, const QString& campoLista);
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& valor);
    int DropDownRows() const { return maxVisibleItems(); }
    void SetDropDownRows(int filas) { setMaxVisibleItems(filas); }
    bool ListVisible() const { return abierta_; }

    std::function<void(TDBLookupComboEditor&, bool&)> OnAntesDropDown;

    void showPopup() override;
    void hidePopup() override;

private:
    void Llenar();
    datos::TDataSet* ds_ = nullptr;
    QString campoClave_;
    QString campoLista_;
    bool abierta_ = false;
};
