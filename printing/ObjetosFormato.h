#pragma once
// A print layout as a live page: the objects the layout loader places on it
// (printing/CargadorFormas.h), which the designer edits through its editor
// controls (printing/UntControlesEditor.h) and the renderer paints without
// making a single widget. One object per object row of the layout, with the
// properties of its row kind; a detail grid carries its string grid of typed
// columns, which the designer's property inspector uses on its own as well.
//
// Geometry is in design pixels of the page (96 per inch). Colours and fonts
// keep the values the rows store (printing/Colores.h draws them), so a page
// written back gives the rows it was read from.
//
// Every model object has one change hook (AlCambiar), which the control
// showing it sets; the page tells its designer (TDisenadorPagina) when an
// object comes, goes or changes place in the stacking order.
#include "printing/Colores.h"
#include "printing/FilasFormato.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace impresion {

// ---- Colours and fonts the page names ------------------------------------------

inline constexpr qint32 kColorPlata = 0xC0C0C0;                                   // silver
inline constexpr qint32 kColorNegro = 0;                                          // black
inline constexpr qint32 kValorVentana = qint32(0xFF000000u | kColorVentana);      // window background
inline constexpr qint32 kValorCaraBoton = qint32(0xFF000000u | kColorCaraBoton);  // button face

// The font of a control that has not been given one: "Arial" 8, window text.
Fuente FuentePredeterminada();
// The font to draw with (a size of 0 or less keeps Qt's size).
QFont FuenteQt(const Fuente& fuente);
// A font chosen in a dialog, with its colour value.
Fuente DeFuenteQt(const QFont& fuente, qint32 color);

// ---- The string grid with typed columns --------------------------------------------

class TRejillaImpresion;
class TImpGridColumns;
class TImpColumn;

enum TGridOption : quint32 {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = quint32;

enum TImpColumnButtonStyle { cbsPicklist, cbsEllipsis, cbsNone };

// The properties of a column and its title that have been set: until then
// each reads its default (below).
enum TImpColumnValue : quint32 {
    cvColor = 1u << 0,
    cvWidth = 1u << 1,
    cvFont = 1u << 2,
    cvAlignment = 1u << 3,
    cvReadOnly = 1u << 4,
    cvTitleColor = 1u << 5,
    cvTitleCaption = 1u << 6,
    cvTitleAlignment = 1u << 7,
    cvTitleFont = 1u << 8,
    cvImeMode = 1u << 9,
    cvImeName = 1u << 10,
};
using TImpColumnValues = quint32;

// The title of a column. Defaults: left alignment, the grid's fixed-cell
// colour (button face without a grid), an empty caption, the column's font.
class TImpColumnTitle {
public:
    explicit TImpColumnTitle(TImpColumn* columna);
    virtual ~TImpColumnTitle() = default;
    TImpColumnTitle(const TImpColumnTitle&) = delete;
    TImpColumnTitle& operator=(const TImpColumnTitle&) = delete;

    // Takes the values the other title has set; the rest go back to default.
    virtual void Assign(const TImpColumnTitle& otro);
    TImpColumn* Column() const { return columna_; }

    Alineacion Alignment() const;
    void SetAlignment(Alineacion alineacion);
    QString Caption() const;
    virtual void SetCaption(const QString& caption);
    qint32 Color() const;
    void SetColor(qint32 color);
    Fuente Font() const;
    void SetFont(const Fuente& fuente);

    Alineacion DefaultAlignment() const { return Alineacion::Izquierda; }
    qint32 DefaultColor() const;
    QString DefaultCaption() const { return {}; }
    Fuente DefaultFont() const;

    // Clears the title's marks: every property reads its default again.
    virtual void RestoreDefaults();

private:
    void Marcar(TImpColumnValue valor);
    TImpColumn* columna_;
    Alineacion alineacion_ = Alineacion::Izquierda;
    QString caption_;
    qint32 color_ = 0;
    Fuente fuente_;
};

// One column of a TRejillaImpresion: item i of its collection describes grid
// column i. Defaults: the grid's colour (window colour without a grid), the
// grid's default column width (64 without a grid), the grid's font, left
// alignment, not read-only, the grid's IME settings.
class TImpColumn {
public:
    explicit TImpColumn(TImpGridColumns* coleccion);
    virtual ~TImpColumn();
    TImpColumn(const TImpColumn&) = delete;
    TImpColumn& operator=(const TImpColumn&) = delete;

    // Takes the other column's set values, its title, DropDownRows,
    // ButtonStyle and PickList; what the other has not set goes back to
    // default. The variable and the cells stay.
    virtual void Assign(const TImpColumn& otra);

    TImpGridColumns* Collection() const { return coleccion_; }
    TRejillaImpresion* Grid() const;
    int Index() const;

    Alineacion Alignment() const;
    virtual void SetAlignment(Alineacion alineacion);
    TImpColumnButtonStyle ButtonStyle() const { return estiloBoton_; }
    void SetButtonStyle(TImpColumnButtonStyle estilo);
    qint32 Color() const;
    void SetColor(qint32 color);
    unsigned DropDownRows() const { return filasLista_; }
    void SetDropDownRows(unsigned filas);
    Fuente Font() const;
    void SetFont(const Fuente& fuente);
    int ImeMode() const;
    virtual void SetImeMode(int modo);
    QString ImeName() const;
    virtual void SetImeName(const QString& nombre);
    // The pick list, made on first use.
    QStringList& PickList();
    bool HasPickList() const { return listaElegir_ != nullptr; }
    QStringList PickListItems() const { return listaElegir_ ? *listaElegir_ : QStringList(); }
    void SetPickList(const QStringList& lista);
    bool ReadOnly() const;
    virtual void SetReadOnly(bool soloLectura);
    TImpColumnTitle& Title();
    const TImpColumnTitle& Title() const;
    void SetTitle(const TImpColumnTitle& titulo) { Title().Assign(titulo); }
    int Width() const;
    virtual void SetWidth(int ancho);
    // The print variable whose value the column prints (0 none). Setting it
    // writes its number into every cell of the column (0 empties them).
    qint32 Variable() const { return variable_; }
    virtual void SetVariable(qint32 variable);

    TImpColumnValues AssignedValues() const { return marcas_; }

    qint32 DefaultColor() const;
    int DefaultWidth() const;
    Fuente DefaultFont() const;
    Alineacion DefaultAlignment() const { return Alineacion::Izquierda; }
    bool DefaultReadOnly() const { return false; }
    int DefaultImeMode() const;
    QString DefaultImeName() const;

    // Restores the title's defaults, clears the column's marks, frees the
    // pick list and sets ButtonStyle to cbsNone.
    virtual void RestoreDefaults();

protected:
    virtual std::unique_ptr<TImpColumnTitle> CreateTitle();

private:
    friend class TImpColumnTitle;
    friend class TRejillaImpresion;
    void Marcar(TImpColumnValue valor);
    void Cambio();

    TImpGridColumns* coleccion_;
    std::unique_ptr<TImpColumnTitle> titulo_;
    TImpColumnValues marcas_ = 0;
    Alineacion alineacion_ = Alineacion::Izquierda;
    TImpColumnButtonStyle estiloBoton_ = cbsNone;
    qint32 color_ = 0;
    unsigned filasLista_ = 7;
    Fuente fuente_;
    int modoIme_ = 0;
    QString nombreIme_;
    std::unique_ptr<QStringList> listaElegir_;
    bool soloLectura_ = false;
    int ancho_ = 0;
    qint32 variable_ = 0;
};

// The columns of a grid. The grid keeps their number equal to its ColCount:
// columns come and go through the grid (SetColCount, InsertColumn,
// DeleteColumn, MoveColumn).
class TImpGridColumns {
public:
    explicit TImpGridColumns(TRejillaImpresion* rejilla);
    virtual ~TImpGridColumns();
    TImpGridColumns(const TImpGridColumns&) = delete;
    TImpGridColumns& operator=(const TImpGridColumns&) = delete;

    TRejillaImpresion* Grid() const { return rejilla_; }
    int Count() const { return int(columnas_.size()); }
    TImpColumn& Items(int i) { return *columnas_.at(size_t(i)); }
    const TImpColumn& Items(int i) const { return *columnas_.at(size_t(i)); }
    TImpColumn& operator[](int i) { return Items(i); }
    const TImpColumn& operator[](int i) const { return Items(i); }
    int IndexOf(const TImpColumn* columna) const;

    // Told of every change of a column; does nothing (the grid repaints on
    // its own change hook).
    virtual void Update(TImpColumn* columna);

protected:
    // The item class.
    virtual std::unique_ptr<TImpColumn> CrearColumna();

private:
    friend class TRejillaImpresion;
    TImpColumn& Add();
    void Delete(int i);
    void Mover(int desde, int hasta);

    TRejillaImpresion* rejilla_;
    std::vector<std::unique_ptr<TImpColumn>> columnas_;
};

// The string grid as data: cells, column and row sizes, lines and the typed
// columns, with the geometry of a grid that does not scroll (the top row is
// the first data row, the left column the first non-fixed one). Its owner
// tells it the size of its client area. Starts with 5 columns and 5 rows,
// one fixed row and no fixed column, rows 24 and columns 64 pixels, lines 1
// pixel in both directions.
class TRejillaImpresion {
public:
    TRejillaImpresion();
    virtual ~TRejillaImpresion();
    TRejillaImpresion(const TRejillaImpresion&) = delete;
    TRejillaImpresion& operator=(const TRejillaImpresion&) = delete;

    TImpGridColumns& Columns() { return *columnas_; }
    const TImpGridColumns& Columns() const { return *columnas_; }

    int ColCount() const { return int(celdas_.size()); }
    // Adds columns at the end or frees the last ones (at least 1).
    void SetColCount(int columnas);
    int RowCount() const { return filas_; }
    // At least 1; fixed rows shrink below the count.
    void SetRowCount(int filas);
    int FixedRows() const { return filasFijas_; }
    void SetFixedRows(int filas);
    int FixedCols() const { return columnasFijas_; }
    void SetFixedCols(int columnas);

    int DefaultColWidth() const { return anchoColumna_; }
    void SetDefaultColWidth(int ancho);
    // Every row takes the new height.
    int DefaultRowHeight() const { return altoFila_; }
    void SetDefaultRowHeight(int alto);
    // A column's width is its TImpColumn's Width.
    int ColWidths(int columna) const;
    void SetColWidths(int columna, int ancho);
    int RowHeights(int fila) const;
    void SetRowHeights(int fila, int alto);
    int GridLineWidth() const { return grosorLinea_; }
    void SetGridLineWidth(int grosor);
    TGridOptions Options() const { return opciones_; }
    void SetOptions(TGridOptions opciones);
    bool Opcion(TGridOption opcion) const { return (opciones_ & opcion) != 0; }
    void SetOpcion(TGridOption opcion, bool activa);

    qint32 Color() const { return color_; }
    void SetColor(qint32 color);
    qint32 FixedColor() const { return colorFijo_; }
    void SetFixedColor(qint32 color);
    const Fuente& Font() const { return fuente_; }
    void SetFont(const Fuente& fuente);
    int ImeMode() const { return modoIme_; }
    void SetImeMode(int modo);
    const QString& ImeName() const { return nombreIme_; }
    void SetImeName(const QString& nombre);

    // Empty outside the grid.
    QString Cells(int columna, int fila) const;
    void SetCells(int columna, int fila, const QString& texto);
    // The text a cell draws: its column's variable number when the column
    // has one, its own text otherwise.
    QString TextoCelda(int columna, int fila) const;

    // ---- Geometry ------------------------------------------------------------

    QSize ClientSize() const { return cliente_; }
    void SetClientSize(const QSize& tamano);
    int TopRow() const { return filasFijas_; }
    int LeftCol() const { return columnasFijas_; }
    // The spacing lines take: the grid's line width when fixed or data
    // lines of that direction are on, 0 otherwise.
    int LineaHorizontal() const;
    int LineaVertical() const;
    // Data rows (columns) wholly inside the client area after the fixed
    // ones; at least 1.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The cell's rectangle in the client area, lines left out.
    QRect CellRect(int columna, int fila) const;
    // The cell under a point of the client area; (-1, -1) for none.
    QPoint MouseCoord(const QPoint& punto) const;
    // The column whose extent (its width plus the line width, added from
    // the left edge) holds x; -1 beyond the last.
    int ColumnaEnX(int x) const;
    // Whether one more row of the default height fits the client height.
    bool CabeOtraFila() const;

    // ---- Structure -------------------------------------------------------------

    // A column at k: the cells from k on move one place right and cell k is
    // empty; each column from there on takes the properties, variable and
    // width of the one before it, and column k keeps its own with no variable.
    void InsertColumn(int k);
    // Refused (false) with fewer than two non-fixed columns; otherwise each
    // column from k on takes the properties, variable, width and cells of the
    // next one and the last goes.
    bool DeleteColumn(int k);
    // A row at k: the cells from k on move down one place, row k is empty.
    void InsertRow(int k);
    void DeleteRow(int k);
    // Moves a column with its properties, width and cells to another index.
    void MoveColumn(int desde, int hasta);

    // Set by the control showing the grid.
    std::function<void()> AlCambiar;

protected:
    void Cambio();

private:
    friend class TImpColumn;
    void EscribirColumna(int columna, const QString& texto);
    int SumaFijas(bool filas) const;

    std::unique_ptr<TImpGridColumns> columnas_;
    std::vector<std::vector<QString>> celdas_;  // [column][row]
    std::vector<int> altos_;
    int filas_ = 0;
    int filasFijas_ = 1;
    int columnasFijas_ = 0;
    int anchoColumna_ = 64;
    int altoFila_ = 24;
    int grosorLinea_ = 1;
    TGridOptions opciones_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    qint32 color_ = kValorVentana;
    qint32 colorFijo_ = kValorCaraBoton;
    Fuente fuente_;
    int modoIme_ = 3;  // no preference
    QString nombreIme_;
    QSize cliente_;
};

// ---- The objects of a page ----------------------------------------------------------

class TPaginaFormato;

// One object of the page. Its colour is the one it shows; its own colour
// the one it has when the designer does not highlight it (silver under the
// pointer). Borders are single lines or none.
class TObjetoEditor {
public:
    virtual ~TObjetoEditor();
    TObjetoEditor(const TObjetoEditor&) = delete;
    TObjetoEditor& operator=(const TObjetoEditor&) = delete;

    virtual ClaseObjeto Clase() const = 0;
    TPaginaFormato* Pagina() const { return pagina_; }

    const QString& Name() const { return nombre_; }
    void SetName(const QString& nombre);

    int Left() const { return rect_.left(); }
    int Top() const { return rect_.top(); }
    int Width() const { return rect_.width(); }
    int Height() const { return rect_.height(); }
    QRect BoundsRect() const { return rect_; }
    void SetBounds(int izquierda, int arriba, int ancho, int alto);
    void SetBoundsRect(const QRect& rect) { SetBounds(rect.left(), rect.top(), rect.width(), rect.height()); }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Congelado() const { return congelado_; }
    void SetCongelado(bool congelado);
    bool Bordes() const { return bordes_; }
    void SetBordes(bool bordes);
    qint32 Color() const { return color_; }
    virtual void SetColor(qint32 color);
    qint32 ColorPropio() const { return colorPropio_; }
    void SetColorPropio(qint32 color);
    bool Resaltado() const { return resaltado_; }
    void SetResaltado(bool resaltado);
    const Fuente& Font() const { return fuente_; }
    void SetFont(const Fuente& fuente);

    // The object as the row its kind stores (a grid with its columns).
    virtual ObjetoFormato Fila() const;

    // Set by the control showing the object.
    std::function<void()> AlCambiar;

protected:
    explicit TObjetoEditor(TPaginaFormato* pagina);
    void Cambio();
    virtual void GeometriaCambiada() {}

private:
    TPaginaFormato* pagina_;
    QString nombre_;
    QRect rect_;
    bool visible_ = true;
    bool congelado_ = false;
    bool bordes_ = false;
    qint32 color_ = 0;
    qint32 colorPropio_ = 0;
    bool resaltado_ = false;
    Fuente fuente_;
};

// What the text and the field object share: a text (it may hold line
// breaks) in one alignment.
class TObjetoMemo : public TObjetoEditor {
public:
    const QString& Text() const { return texto_; }
    void SetText(const QString& texto);
    Alineacion Alignment() const { return alineacion_; }
    void SetAlignment(Alineacion alineacion);
    ObjetoFormato Fila() const override;

protected:
    using TObjetoEditor::TObjetoEditor;

private:
    QString texto_;
    Alineacion alineacion_ = Alineacion::Izquierda;
};

// A text object (CLASE 1).
class TObjetoEdit : public TObjetoMemo {
public:
    explicit TObjetoEdit(TPaginaFormato* pagina) : TObjetoMemo(pagina) {}
    ClaseObjeto Clase() const override { return ClaseObjeto::Texto; }
};

// A field object (CLASE 2): prints one print variable; its text is the label
// the designer shows.
class TObjetoCampo : public TObjetoMemo {
public:
    explicit TObjetoCampo(TPaginaFormato* pagina) : TObjetoMemo(pagina) {}
    ClaseObjeto Clase() const override { return ClaseObjeto::Campo; }
    qint32 Variable() const { return variable_; }
    void SetVariable(qint32 variable);
    // Printed on the last sheet only.
    bool HojaFin() const { return hojaFin_; }
    void SetHojaFin(bool hojaFin);
    ObjetoFormato Fila() const override;

private:
    qint32 variable_ = 0;
    bool hojaFin_ = false;
};

// A detail grid (CLASE 4): a string grid of one column to start with, no
// border of its own, lines in both directions; the title row is its fixed
// row. Its client area is its size less the border.
class TObjetoGrid : public TObjetoEditor {
public:
    explicit TObjetoGrid(TPaginaFormato* pagina);
    ClaseObjeto Clase() const override { return ClaseObjeto::Detalle; }

    TRejillaImpresion& Rejilla() { return rejilla_; }
    const TRejillaImpresion& Rejilla() const { return rejilla_; }
    // The grid's colour is the colour its columns take by default.
    void SetColor(qint32 color) override;

    // kEstatica or kDinamica as stored (any other text prints as static).
    const QString& FormaImpresion() const { return formaImpresion_; }
    void SetFormaImpresion(const QString& forma);
    bool EsDinamica() const { return formaImpresion_ == kDinamica; }
    // The grid's place among the layout's grids by their stored top edge
    // (1 prints the detail lines, any other the second data set); 0 for a
    // grid placed since the layout was loaded.
    quint8 NumeroDetalle() const { return numeroDetalle_; }
    void SetNumeroDetalle(quint8 numero);
    // The height stored in the layout's row, kept for the designer.
    int AltoCargado() const { return altoCargado_; }
    void SetAltoCargado(int alto) { altoCargado_ = alto; }

    // The stored settings, over the grid.
    bool Titulos() const { return rejilla_.FixedRows() > 0; }
    void SetTitulos(bool titulos);
    int AltoRenglon() const { return rejilla_.DefaultRowHeight(); }
    int AltoTitulo() const { return rejilla_.RowHeights(0); }
    bool LineasHorizontales() const { return rejilla_.Opcion(goHorzLine); }
    bool LineasVerticales() const { return rejilla_.Opcion(goVertLine); }
    bool LineasHorizontalesTitulo() const { return rejilla_.Opcion(goFixedHorzLine); }
    bool LineasVerticalesTitulo() const { return rejilla_.Opcion(goFixedVertLine); }

    ObjetoFormato Fila() const override;

protected:
    void GeometriaCambiada() override;

private:
    TRejillaImpresion rejilla_;
    QString formaImpresion_ = kEstatica;
    quint8 numeroDetalle_ = 0;
    int altoCargado_ = 0;
};

// An image object (CLASE 6). Keeps the BMP file it was given, so a picture
// that is not changed is stored as it was read.
class TObjetoImage : public TObjetoEditor {
public:
    explicit TObjetoImage(TPaginaFormato* pagina) : TObjetoEditor(pagina) {}
    ClaseObjeto Clase() const override { return ClaseObjeto::Imagen; }
    const QImage& Picture() const { return imagen_; }
    const QByteArray& Bmp() const { return bmp_; }
    void SetPicture(const QImage& imagen);
    void SetBmp(const QByteArray& bmp);
    // The picture fills the object.
    bool Stretch() const { return estirar_; }
    void SetStretch(bool estirar);
    ObjetoFormato Fila() const override;

private:
    QImage imagen_;
    QByteArray bmp_;
    bool estirar_ = true;
};

// A frame (CLASE 10): a one-pixel black rectangle in the designer, not
// printed.
class TObjetoFrame : public TObjetoEditor {
public:
    explicit TObjetoFrame(TPaginaFormato* pagina) : TObjetoEditor(pagina) {}
    ClaseObjeto Clase() const override { return ClaseObjeto::Marco; }
};

// The model class of a kind.
std::unique_ptr<TObjetoEditor> NuevoObjeto(ClaseObjeto clase, TPaginaFormato* pagina);

// ---- The page ------------------------------------------------------------------------

// The designer of a page: told of what happens to the page's objects so it
// can show them with their controls and hook its handlers. The renderer's
// pages have none.
class TDisenadorPagina {
public:
    virtual ~TDisenadorPagina() = default;
    // The object stands on the page with all its properties.
    virtual void ObjetoCreado(TObjetoEditor& objeto) = 0;
    // The object is about to be freed.
    virtual void ObjetoEliminado(TObjetoEditor& objeto) { (void)objeto; }
    // The object was brought to the front or sent to the back.
    virtual void OrdenCambiado(TObjetoEditor& objeto) { (void)objeto; }
    // A layout finished loading: no tool stays in use.
    virtual void CargaTerminada() {}
};

// The container of a layout's objects with its load context: the designer
// (or none), the names the page uses, the object created last, and the
// layout as read, by whose stored rows the grids are numbered. Each page
// has its own: loading a page for printing never touches a page open in the
// designer.
class TPaginaFormato {
public:
    explicit TPaginaFormato(TDisenadorPagina* disenador = nullptr);
    ~TPaginaFormato();
    TPaginaFormato(const TPaginaFormato&) = delete;
    TPaginaFormato& operator=(const TPaginaFormato&) = delete;

    TDisenadorPagina* Disenador() const { return disenador_; }
    void SetDisenador(TDisenadorPagina* disenador) { disenador_ = disenador; }

    // The layout's name, MODULO, and size in design pixels.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int Width() const { return ancho_; }
    int Height() const { return alto_; }
    void SetSize(int ancho, int alto);
    // The page's colour: button face until its owner sets another (the
    // designer's page is white).
    qint32 Color() const { return color_; }
    void SetColor(qint32 color);

    // The objects from the bottom of the stacking order to the top.
    int ControlCount() const { return int(objetos_.size()); }
    TObjetoEditor* Controls(int i) const { return objetos_.at(size_t(i)).get(); }
    const std::vector<std::unique_ptr<TObjetoEditor>>& Objetos() const { return objetos_; }
    int IndexOf(const TObjetoEditor* objeto) const;
    // The object of that name (names compare without regard to case, as
    // control names do); null when none.
    TObjetoEditor* FindComponent(const QString& nombre) const;

    // Puts the object on top of the page (the loader's and the designer's
    // tool); it goes to the designer afterwards through the loader.
    TObjetoEditor& Agregar(std::unique_ptr<TObjetoEditor> objeto);
    void BringToFront(TObjetoEditor* objeto);
    void SendToBack(TObjetoEditor* objeto);
    // Frees the object (the designer is told first); it is no longer the
    // current object.
    void Eliminar(TObjetoEditor* objeto);
    // Frees every object; no current object is left.
    void Limpiar();

    // The names of the page's objects: sorted when a designer edits the
    // page, in stacking order otherwise.
    QStringList Nombres() const;
    // The stem followed by the smallest number from 1 that no object of the
    // page uses ("Texto1", "Texto2", ...).
    QString NuevoNombreControl(const QString& raiz) const;
    TObjetoEditor* ObjetoActual() const { return actual_; }
    void SetObjetoActual(TObjetoEditor* objeto) { actual_ = objeto; }

    // The layout last loaded, as its rows hold it (not as the page shows it).
    const Formato& FormatoCargado() const { return cargado_; }
    void SetFormatoCargado(Formato formato) { cargado_ = std::move(formato); }
    // The place of the grid among the loaded layout's grid rows by their top
    // edge (printing/FilasFormato.h); 1 when no row has that name.
    int NumeroDetalle(const QString& nombre) const;

    // The page as the layout to store: its name, MODULO and size and the
    // rows of its objects from the bottom of the stacking order up.
    Formato AFormato(int codigo) const;

    // Set by the control showing the page (name, size, colour).
    std::function<void()> AlCambiar;

private:
    void Cambio();
    TDisenadorPagina* disenador_;
    QString caption_;
    int tag_ = 0;
    int ancho_ = kAnchoFormatoNuevo;
    int alto_ = kAltoFormatoNuevo;
    qint32 color_ = kValorCaraBoton;
    std::vector<std::unique_ptr<TObjetoEditor>> objetos_;
    TObjetoEditor* actual_ = nullptr;
    Formato cargado_;
};

}  // namespace impresion
