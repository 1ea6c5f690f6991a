/*
 * Keeps the editable model of a print format: a page owns a stack of objects, and one kind of
 * object wraps a grid whose columns have their own settings. A column or title value counts only
 * while its bit in the column's marcas_ is on; with the bit off, the getter falls back to the
 * column, the grid or a constant, so unset values follow later changes there. The grid holds its
 * columns, celdas_ (indexed by column, then row) and altos_ apart, and its structural methods must
 * change them in step. Changes are announced through AlCambiar when one is set. For saving,
 * AFormato collects the row that each object's Fila builds.
 */
#include "printing/ObjetosFormato.h"

#include <algorithm>

namespace impresion {

// ---- Fonts ------------------------------------------------------------------------

Fuente FuentePredeterminada() { return Fuente{QStringLiteral("Arial"), 8, kTextoVentana, {}}; }

QFont FuenteQt(const Fuente& fuente) {
    QFont f;
    // An empty name or a size of zero or less is skipped, so Qt's default family or size stays in
    // place.
    if (!fuente.nombre.isEmpty())
        f.setFamilies({fuente.nombre});
    if (fuente.tamano > 0)
        f.setPointSize(fuente.tamano);
    f.setItalic(fuente.estilo.cursiva);
    f.setUnderline(fuente.estilo.subrayada);
    f.setBold(fuente.estilo.negrita);
    f.setStrikeOut(fuente.estilo.tachada);
    return f;
}

Fuente DeFuenteQt(const QFont& fuente, qint32 color) {
    Fuente f;
    f.nombre = fuente.family();
    // A font sized in pixels reports -1 from both calls, so tamano becomes -1, which FuenteQt
    // later leaves unset. A fractional size such as 8.25 points ends up as 8.
    f.tamano = fuente.pointSize() > 0 ? fuente.pointSize() : qRound(fuente.pointSizeF());
    f.color = color;
    f.estilo = EstiloFuente{fuente.italic(), fuente.underline(), fuente.bold(), fuente.strikeOut()};
    return f;
}

// ---- TImpColumnTitle ----------------------------------------------------------------

TImpColumnTitle::TImpColumnTitle(TImpColumn* columna) : columna_(columna) {}

// Copies only the values otro has marked as its own. The rest go back to defaults, so they follow
// this title's column and grid and not those of otro.
void TImpColumnTitle::Assign(const TImpColumnTitle& otro) {
    if (&otro == this)
        return;
    RestoreDefaults();
    // The marks live in the column, so a title without a column counts as having nothing of its
    // own and this one ends up all defaults.
    const TImpColumnValues marcas = otro.columna_ ? otro.columna_->marcas_ : 0;
    if (marcas & cvTitleAlignment)
        SetAlignment(otro.Alignment());
    if (marcas & cvTitleColor)
        SetColor(otro.Color());
    if (marcas & cvTitleCaption)
        SetCaption(otro.Caption());
    if (marcas & cvTitleFont)
        SetFont(otro.Font());
}

Alineacion TImpColumnTitle::Alignment() const {
    // The mark decides, not the stored field: alineacion_ may still hold an older value after
    // RestoreDefaults. A title with no column answers with the default even after SetAlignment,
    // since it has nowhere to keep the mark.
    return columna_ && (columna_->marcas_ & cvTitleAlignment) ? alineacion_ : DefaultAlignment();
}

void TImpColumnTitle::SetAlignment(Alineacion alineacion) {
    alineacion_ = alineacion;
    Marcar(cvTitleAlignment);
}

QString TImpColumnTitle::Caption() const {
    return columna_ && (columna_->marcas_ & cvTitleCaption) ? caption_ : DefaultCaption();
}

void TImpColumnTitle::SetCaption(const QString& caption) {
    caption_ = caption;
    Marcar(cvTitleCaption);
}

qint32 TImpColumnTitle::Color() const {
    return columna_ && (columna_->marcas_ & cvTitleColor) ? color_ : DefaultColor();
}

void TImpColumnTitle::SetColor(qint32 color) {
    color_ = color;
    Marcar(cvTitleColor);
}

Fuente TImpColumnTitle::Font() const { return columna_ && (columna_->marcas_ & cvTitleFont) ? fuente_ : DefaultFont(); }

void TImpColumnTitle::SetFont(const Fuente& fuente) {
    fuente_ = fuente;
    Marcar(cvTitleFont);
}

qint32 TImpColumnTitle::DefaultColor() const {
    // The title takes the grid's fixed-cell colour, not the colour of its column; the constant
    // serves only a title outside a grid.
    const TRejillaImpresion* g = columna_ ? columna_->Grid() : nullptr;
    return g ? g->FixedColor() : kValorCaraBoton;
}

// Font() resolves the column's own fallback too, so the chain runs title, column, grid, and a new
// grid font reaches every title whose column and title are both unmarked.
Fuente TImpColumnTitle::DefaultFont() const { return columna_ ? columna_->Font() : FuentePredeterminada(); }

void TImpColumnTitle::RestoreDefaults() {
    if (columna_) {
        // Clears the four title bits only; the column's own bits share this field and must
        // survive. The stored colour, font and alignment stay behind but are not read while their
        // bits are off.
        columna_->marcas_ &= ~(cvTitleColor | cvTitleCaption | cvTitleAlignment | cvTitleFont);
        columna_->Cambio();
    }
    caption_.clear();
}

void TImpColumnTitle::Marcar(TImpColumnValue valor) {
    if (columna_)
        columna_->Marcar(valor);
}

// ---- TImpColumn ------------------------------------------------------------------------

TImpColumn::TImpColumn(TImpGridColumns* coleccion) : coleccion_(coleccion) {}

TImpColumn::~TImpColumn() = default;

// Copies the marked values, the title, and the fields that have no mark. variable_ is not copied,
// so InsertColumn and DeleteColumn carry it over themselves.
void TImpColumn::Assign(const TImpColumn& otra) {
    if (&otra == this)
        return;
    // Must come first: a width of 80 set here would otherwise survive when otra has none, instead
    // of falling back to the grid's default. It also drops the old pick list, which is refilled
    // below only if otra has one.
    RestoreDefaults();
    const TImpColumnValues m = otra.marcas_;
    if (m & cvColor)
        SetColor(otra.Color());
    if (m & cvWidth)
        SetWidth(otra.Width());
    if (m & cvFont)
        SetFont(otra.Font());
    if (m & cvAlignment)
        SetAlignment(otra.Alignment());
    if (m & cvReadOnly)
        SetReadOnly(otra.ReadOnly());
    if (m & cvImeMode)
        SetImeMode(otra.ImeMode());
    if (m & cvImeName)
        SetImeName(otra.ImeName());
    // Reading otra's title creates it if it did not exist yet, even though otra is const.
    Title().Assign(otra.Title());
    SetDropDownRows(otra.DropDownRows());
    SetButtonStyle(otra.ButtonStyle());
    if (otra.HasPickList())
        SetPickList(*otra.listaElegir_);
}

TRejillaImpresion* TImpColumn::Grid() const { return coleccion_ ? coleccion_->Grid() : nullptr; }

// Looked up by searching the collection on each call, so it stays right after columns move; -1
// outside a collection.
int TImpColumn::Index() const { return coleccion_ ? coleccion_->IndexOf(this) : -1; }

Alineacion TImpColumn::Alignment() const { return (marcas_ & cvAlignment) ? alineacion_ : DefaultAlignment(); }

void TImpColumn::SetAlignment(Alineacion alineacion) {
    alineacion_ = alineacion;
    Marcar(cvAlignment);
}

void TImpColumn::SetButtonStyle(TImpColumnButtonStyle estilo) {
    // The button style has no mark and no default to fall back on: the last value set is the
    // value.
    estiloBoton_ = estilo;
    Cambio();
}

qint32 TImpColumn::Color() const { return (marcas_ & cvColor) ? color_ : DefaultColor(); }

void TImpColumn::SetColor(qint32 color) {
    color_ = color;
    Marcar(cvColor);
}

void TImpColumn::SetDropDownRows(unsigned filas) {
    filasLista_ = filas;
    Cambio();
}

Fuente TImpColumn::Font() const { return (marcas_ & cvFont) ? fuente_ : DefaultFont(); }

// The title's font follows the column's while the title has none of its
// own (its default is the column's font).
void TImpColumn::SetFont(const Fuente& fuente) {
    fuente_ = fuente;
    Marcar(cvFont);
}

int TImpColumn::ImeMode() const { return (marcas_ & cvImeMode) ? modoIme_ : DefaultImeMode(); }

void TImpColumn::SetImeMode(int modo) {
    modoIme_ = modo;
    Marcar(cvImeMode);
}

QString TImpColumn::ImeName() const { return (marcas_ & cvImeName) ? nombreIme_ : DefaultImeName(); }

void TImpColumn::SetImeName(const QString& nombre) {
    nombreIme_ = nombre;
    Marcar(cvImeName);
}

QStringList& TImpColumn::PickList() {
    // Created on first access, so merely asking for the list leaves an empty one in place. Edits
    // made through the returned reference raise no change notice; SetPickList does.
    if (!listaElegir_)
        listaElegir_ = std::make_unique<QStringList>();
    return *listaElegir_;
}

void TImpColumn::SetPickList(const QStringList& lista) {
    PickList() = lista;
    Cambio();
}

bool TImpColumn::ReadOnly() const { return (marcas_ & cvReadOnly) ? soloLectura_ : DefaultReadOnly(); }

void TImpColumn::SetReadOnly(bool soloLectura) {
    soloLectura_ = soloLectura;
    Marcar(cvReadOnly);
}

TImpColumnTitle& TImpColumn::Title() {
    // Built on first use, so a column whose title is never asked for has none.
    if (!titulo_)
        titulo_ = CreateTitle();
    return *titulo_;
}

// The cast lets const readers share the creation on first use, which means a const call may fill
// titulo_.
const TImpColumnTitle& TImpColumn::Title() const { return const_cast<TImpColumn*>(this)->Title(); }

int TImpColumn::Width() const { return (marcas_ & cvWidth) ? ancho_ : DefaultWidth(); }

void TImpColumn::SetWidth(int ancho) {
    ancho_ = ancho;
    Marcar(cvWidth);
}

// Stores the variable and writes its number into every cell of the column, replacing what was
// there: 12 puts "12" in each row, 0 empties them.
void TImpColumn::SetVariable(qint32 variable) {
    variable_ = variable;
    if (TRejillaImpresion* g = Grid())
        g->EscribirColumna(Index(), variable == 0 ? QString() : QString::number(variable));
    // Needed here because EscribirColumna changes the cells without announcing it.
    Cambio();
}

qint32 TImpColumn::DefaultColor() const {
    const TRejillaImpresion* g = Grid();
    return g ? g->Color() : kValorVentana;
}

int TImpColumn::DefaultWidth() const {
    // Asked of the grid at each call and not stored, so an unmarked column follows
    // SetDefaultColWidth at once.
    const TRejillaImpresion* g = Grid();
    return g ? g->DefaultColWidth() : 64;
}

Fuente TImpColumn::DefaultFont() const {
    const TRejillaImpresion* g = Grid();
    return g ? g->Font() : FuentePredeterminada();
}

int TImpColumn::DefaultImeMode() const {
    const TRejillaImpresion* g = Grid();
    return g ? g->ImeMode() : 3;
}

QString TImpColumn::DefaultImeName() const {
    const TRejillaImpresion* g = Grid();
    return g ? g->ImeName() : QString();
}

void TImpColumn::RestoreDefaults() {
    // Done through the title so that its caption is cleared as well; the line below then drops all
    // remaining marks. variable_ and filasLista_ keep their values.
    Title().RestoreDefaults();
    marcas_ = 0;
    listaElegir_.reset();
    estiloBoton_ = cbsNone;
    Cambio();
}

std::unique_ptr<TImpColumnTitle> TImpColumn::CreateTitle() { return std::make_unique<TImpColumnTitle>(this); }

void TImpColumn::Marcar(TImpColumnValue valor) {
    // From here on the stored value wins, even if it equals the default, and the column stops
    // following the grid for it.
    marcas_ |= valor;
    Cambio();
}

void TImpColumn::Cambio() {
    // A column outside a collection has nobody to tell. Otherwise each setter notifies separately,
    // so one Assign can run the grid's AlCambiar many times.
    if (!coleccion_)
        return;
    coleccion_->Update(this);
    if (TRejillaImpresion* g = coleccion_->Grid())
        g->Cambio();
}

// ---- TImpGridColumns ------------------------------------------------------------------------

TImpGridColumns::TImpGridColumns(TRejillaImpresion* rejilla) : rejilla_(rejilla) {}

TImpGridColumns::~TImpGridColumns() = default;

int TImpGridColumns::IndexOf(const TImpColumn* columna) const {
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].get() == columna)
            return int(i);
    return -1;
}

// Does nothing; a column's change reaches the grid because TImpColumn::Cambio also calls the grid
// directly.
void TImpGridColumns::Update(TImpColumn*) {}

std::unique_ptr<TImpColumn> TImpGridColumns::CrearColumna() { return std::make_unique<TImpColumn>(this); }

// Appends a column but no cells: the grid's SetColCount and InsertColumn must extend celdas_
// themselves. The reference stays valid as the list grows, because each column is its own heap
// object.
TImpColumn& TImpGridColumns::Add() {
    columnas_.push_back(CrearColumna());
    return *columnas_.back();
}

// Does no range check: i must be from 0 to Count() - 1. The grid's cells are left to the caller.
void TImpGridColumns::Delete(int i) { columnas_.erase(columnas_.begin() + i); }

// hasta is the column's final index. Moving 1 to 3 in A B C D takes out B, leaving A C D, and
// inserts it at 3, giving A C D B. Both indices must be valid.
void TImpGridColumns::Mover(int desde, int hasta) {
    auto c = std::move(columnas_[size_t(desde)]);
    columnas_.erase(columnas_.begin() + desde);
    columnas_.insert(columnas_.begin() + hasta, std::move(c));
}

// ---- TRejillaImpresion ----------------------------------------------------------------------------

TRejillaImpresion::TRejillaImpresion()
    : columnas_(std::make_unique<TImpGridColumns>(this)),
      fuente_(FuentePredeterminada()) {
    // Runs while celdas_ is still empty; SetColCount then gives each new column its filas_ cells.
    SetRowCount(5);
    SetColCount(5);
}

TRejillaImpresion::~TRejillaImpresion() {
    // The callback is dropped first so that nothing calls out of a grid being destroyed, and the
    // columns, which point back to the grid, go before its other members.
    AlCambiar = nullptr;
    columnas_.reset();
}

// Adds or drops columns at the right end, and keeps at least one.
void TRejillaImpresion::SetColCount(int columnas) {
    columnas = std::max(columnas, 1);
    while (columnas_->Count() < columnas)
        columnas_->Add();
    while (columnas_->Count() > columnas)
        columnas_->Delete(columnas_->Count() - 1);
    // Columns that stay keep their texts; only new ones receive a fresh run of empty cells,
    // already filas_ long.
    celdas_.resize(size_t(columnas), std::vector<QString>(size_t(filas_)));
    // Leaves at least one column that is not fixed: going from 5 columns to 3 with 3 fixed leaves
    // 2 fixed.
    if (columnasFijas_ >= columnas)
        columnasFijas_ = columnas - 1;
    Cambio();
}

void TRejillaImpresion::SetRowCount(int filas) {
    // At least one row remains. Rows are added or cut at the bottom, and altos_ must keep the same
    // length as each column's cells.
    filas = std::max(filas, 1);
    filas_ = filas;
    for (auto& c : celdas_)
        c.resize(size_t(filas));
    altos_.resize(size_t(filas), altoFila_);
    if (filasFijas_ >= filas)
        filasFijas_ = filas - 1;
    Cambio();
}

void TRejillaImpresion::SetFixedRows(int filas) {
    filasFijas_ = std::clamp(filas, 0, filas_ - 1);
    Cambio();
}

void TRejillaImpresion::SetFixedCols(int columnas) {
    columnasFijas_ = std::clamp(columnas, 0, ColCount() - 1);
    Cambio();
}

void TRejillaImpresion::SetDefaultColWidth(int ancho) {
    anchoColumna_ = ancho;
    Cambio();
}

void TRejillaImpresion::SetDefaultRowHeight(int alto) {
    altoFila_ = alto;
    // Overwrites heights set one by one with SetRowHeights, unlike SetDefaultColWidth, which
    // leaves columns with a width of their own alone.
    std::fill(altos_.begin(), altos_.end(), alto);
    Cambio();
}

int TRejillaImpresion::ColWidths(int columna) const {
    if (columna < 0 || columna >= ColCount())
        return anchoColumna_;
    return columnas_->Items(columna).Width();
}

void TRejillaImpresion::SetColWidths(int columna, int ancho) {
    // Marks the width as the column's own, so it no longer follows the default width. An index out
    // of range is ignored.
    if (columna >= 0 && columna < ColCount())
        columnas_->Items(columna).SetWidth(ancho);
}

int TRejillaImpresion::RowHeights(int fila) const {
    if (fila < 0 || fila >= filas_)
        return altoFila_;
    return altos_[size_t(fila)];
}

void TRejillaImpresion::SetRowHeights(int fila, int alto) {
    if (fila < 0 || fila >= filas_)
        return;
    altos_[size_t(fila)] = alto;
    Cambio();
}

void TRejillaImpresion::SetGridLineWidth(int grosor) {
    grosorLinea_ = std::max(grosor, 0);
    Cambio();
}

void TRejillaImpresion::SetOptions(TGridOptions opciones) {
    opciones_ = opciones;
    Cambio();
}

void TRejillaImpresion::SetOpcion(TGridOption opcion, bool activa) {
    SetOptions(activa ? (opciones_ | opcion) : (opciones_ & ~TGridOptions(opcion)));
}

void TRejillaImpresion::SetColor(qint32 color) {
    color_ = color;
    Cambio();
}

void TRejillaImpresion::SetFixedColor(qint32 color) {
    colorFijo_ = color;
    Cambio();
}

void TRejillaImpresion::SetFont(const Fuente& fuente) {
    fuente_ = fuente;
    Cambio();
}

// Stored without a change notice, as is the IME name.
void TRejillaImpresion::SetImeMode(int modo) { modoIme_ = modo; }

void TRejillaImpresion::SetImeName(const QString& nombre) { nombreIme_ = nombre; }

QString TRejillaImpresion::Cells(int columna, int fila) const {
    if (columna < 0 || columna >= ColCount() || fila < 0 || fila >= filas_)
        return {};
    return celdas_[size_t(columna)][size_t(fila)];
}

void TRejillaImpresion::SetCells(int columna, int fila, const QString& texto) {
    if (columna < 0 || columna >= ColCount() || fila < 0 || fila >= filas_)
        return;
    QString& celda = celdas_[size_t(columna)][size_t(fila)];
    // Writing the same text again raises no change notice.
    if (celda == texto)
        return;
    celda = texto;
    Cambio();
}

// The text to show for a cell: a column bound to a variable shows its number in every row, fixed
// rows included, whatever the cell holds.
QString TRejillaImpresion::TextoCelda(int columna, int fila) const {
    if (columna >= 0 && columna < ColCount()) {
        const qint32 variable = columnas_->Items(columna).Variable();
        if (variable != 0)
            return QString::number(variable);
    }
    return Cells(columna, fila);
}

void TRejillaImpresion::EscribirColumna(int columna, const QString& texto) {
    if (columna < 0 || columna >= ColCount())
        return;
    // Fills fixed rows too and stays silent; SetVariable, its caller, announces the change.
    std::fill(celdas_[size_t(columna)].begin(), celdas_[size_t(columna)].end(), texto);
}

// ---- Geometry ---------------------------------------------------------------------------------

void TRejillaImpresion::SetClientSize(const QSize& tamano) {
    if (cliente_ == tamano)
        return;
    cliente_ = tamano;
    Cambio();
}

int TRejillaImpresion::LineaHorizontal() const {
    // Either option is enough for the thickness to count, and it then counts for all rows alike:
    // with only goFixedHorzLine on, the rows below the fixed ones are spaced by it too.
    return (opciones_ & (goFixedHorzLine | goHorzLine)) ? grosorLinea_ : 0;
}

int TRejillaImpresion::LineaVertical() const { return (opciones_ & (goFixedVertLine | goVertLine)) ? grosorLinea_ : 0; }

// The height of the fixed rows with filas true, else the width of the fixed columns, each with its
// line.
int TRejillaImpresion::SumaFijas(bool filas) const {
    int suma = 0;
    if (filas)
        for (int i = 0; i < filasFijas_; ++i)
            suma += RowHeights(i) + LineaHorizontal();
    else
        for (int i = 0; i < columnasFijas_; ++i)
            suma += ColWidths(i) + LineaVertical();
    return suma;
}

// A cell is wholly visible when its far edge, without its line, stays inside
// the client area; the first non-fixed one always counts.
int TRejillaImpresion::VisibleRowCount() const {
    const int linea = LineaHorizontal();
    int borde = SumaFijas(true);
    int ultima = TopRow();
    for (int i = TopRow(); i < filas_; ++i) {
        borde += RowHeights(i) + linea;
        if (borde > cliente_.height() + linea)
            break;
        ultima = i;
    }
    return ultima - TopRow() + 1;
}

int TRejillaImpresion::VisibleColCount() const {
    const int linea = LineaVertical();
    int borde = SumaFijas(false);
    int ultima = LeftCol();
    for (int i = LeftCol(); i < ColCount(); ++i) {
        borde += ColWidths(i) + linea;
        if (borde > cliente_.width() + linea)
            break;
        ultima = i;
    }
    return ultima - LeftCol() + 1;
}

// Measured from the first column and row with no allowance for scrolling, and without the cell's
// lines. With columns of 64 and a line of 1, column 2 starts at x = 130.
QRect TRejillaImpresion::CellRect(int columna, int fila) const {
    if (columna < 0 || columna >= ColCount() || fila < 0 || fila >= filas_)
        return {};
    int x = 0;
    for (int i = 0; i < columna; ++i)
        x += ColWidths(i) + LineaVertical();
    int y = 0;
    for (int i = 0; i < fila; ++i)
        y += RowHeights(i) + LineaHorizontal();
    return QRect(x, y, ColWidths(columna), RowHeights(fila));
}

// Gives column and row as x and y, or (-1, -1) unless both are hit. A line belongs to the cell
// before it: with rows of 16 and a line of 1, y = 16 is row 0 and y = 17 is row 1.
QPoint TRejillaImpresion::MouseCoord(const QPoint& punto) const {
    if (punto.x() < 0 || punto.y() < 0)
        return {-1, -1};
    int columna = -1;
    for (int i = 0, x = 0; i < ColCount(); ++i) {
        x += ColWidths(i) + LineaVertical();
        if (punto.x() < x) {
            columna = i;
            break;
        }
    }
    int fila = -1;
    for (int i = 0, y = 0; i < filas_; ++i) {
        y += RowHeights(i) + LineaHorizontal();
        if (punto.y() < y) {
            fila = i;
            break;
        }
        // Rows that start beyond the client height cannot be hit; the row that crosses the edge
        // still can.
        if (y > cliente_.height())
            break;
    }
    if (columna < 0 || fila < 0)
        return {-1, -1};
    return {columna, fila};
}

int TRejillaImpresion::ColumnaEnX(int x) const {
    if (x < 0)
        return -1;
    for (int i = 0, borde = 0; i < ColCount(); ++i) {
        borde += ColWidths(i) + grosorLinea_;
        if (x < borde)
            return i;
    }
    return -1;
}

bool TRejillaImpresion::CabeOtraFila() const {
    // Counts every row at the default height, whatever SetRowHeights gave it: with 5 rows of 16
    // and a line of 1, a sixth needs 6 * 17 = 102. The 64-bit product keeps large values from
    // overflowing int.
    return qint64(filas_ + 1) * (altoFila_ + grosorLinea_) <= cliente_.height();
}

// ---- Structure ---------------------------------------------------------------------------------

void TRejillaImpresion::InsertColumn(int k) {
    const int n = ColCount();
    k = std::clamp(k, 0, n);
    columnas_->Add();
    // The cells must exist before the loop, since each Assign may run AlCambiar and a listener may
    // read the new last column.
    celdas_.insert(celdas_.begin() + k, std::vector<QString>(size_t(filas_)));
    // Goes from the end so that no column is overwritten before it is copied: with 3 columns and k
    // = 1, first 2 goes to 3, then 1 to 2.
    for (int i = n; i > k; --i) {
        TImpColumn& c = columnas_->Items(i);
        const TImpColumn& antes = columnas_->Items(i - 1);
        c.Assign(antes);
        // Set directly because the texts have already moved with celdas_; SetVariable would
        // rewrite them.
        c.variable_ = antes.variable_;
        if (c.Width() != antes.Width())
            c.SetWidth(antes.Width());
    }
    // The column at k still has the settings and title of the one pushed right; only its variable
    // is cleared, and its cells are empty.
    if (k < n)
        columnas_->Items(k).variable_ = 0;
    Cambio();
}

bool TRejillaImpresion::DeleteColumn(int k) {
    const int n = ColCount();
    // Refuses to remove the last column that is not fixed: with 3 columns and 2 fixed, 3 - 2 is
    // below 2.
    if (n - columnasFijas_ < 2 || k < 0 || k >= n)
        return false;
    // Shifts the settings left over column k, which leaves the last column as a duplicate for
    // SetColCount to drop.
    for (int i = k; i < n - 1; ++i) {
        TImpColumn& c = columnas_->Items(i);
        const TImpColumn& despues = columnas_->Items(i + 1);
        c.Assign(despues);
        c.variable_ = despues.variable_;
        if (c.Width() != despues.Width())
            c.SetWidth(despues.Width());
    }
    celdas_.erase(celdas_.begin() + k);
    // Keeps celdas_ as long as the column list until SetColCount trims both by one.
    celdas_.emplace_back(size_t(filas_));
    SetColCount(n - 1);
    return true;
}

// The new row is blank and of default height. The number of fixed rows does not change, so
// inserting above them turns the last fixed row into an ordinary one.
void TRejillaImpresion::InsertRow(int k) {
    k = std::clamp(k, 0, filas_);
    ++filas_;
    for (auto& c : celdas_)
        c.insert(c.begin() + k, QString());
    altos_.insert(altos_.begin() + k, altoFila_);
    Cambio();
}

void TRejillaImpresion::DeleteRow(int k) {
    if (k < 0 || k >= filas_)
        return;
    for (auto& c : celdas_) {
        // Each column is refilled at the bottom so that its length still matches filas_ until
        // SetRowCount trims it. Because SetRowCount keeps one row, deleting the only row just
        // blanks it.
        c.erase(c.begin() + k);
        c.emplace_back();
    }
    altos_.erase(altos_.begin() + k);
    altos_.push_back(altoFila_);
    SetRowCount(filas_ - 1);
}

void TRejillaImpresion::MoveColumn(int desde, int hasta) {
    const int n = ColCount();
    if (desde < 0 || desde >= n || hasta < 0 || hasta >= n || desde == hasta)
        return;
    // Columns and texts are moved with the same two steps, so each column keeps its cells; hasta
    // is the final index in both.
    columnas_->Mover(desde, hasta);
    auto celdas = std::move(celdas_[size_t(desde)]);
    celdas_.erase(celdas_.begin() + desde);
    celdas_.insert(celdas_.begin() + hasta, std::move(celdas));
    Cambio();
}

void TRejillaImpresion::Cambio() {
    if (AlCambiar)
        AlCambiar();
}

// ---- TObjetoEditor ----------------------------------------------------------------------------

TObjetoEditor::TObjetoEditor(TPaginaFormato* pagina) : pagina_(pagina) {}

TObjetoEditor::~TObjetoEditor() = default;

void TObjetoEditor::SetName(const QString& nombre) {
    nombre_ = nombre;
    Cambio();
}

void TObjetoEditor::SetBounds(int izquierda, int arriba, int ancho, int alto) {
    const QRect r(izquierda, arriba, ancho, alto);
    if (r == rect_)
        return;
    rect_ = r;
    // Comes before the notice so that a listener finds a grid object's client area already
    // resized.
    GeometriaCambiada();
    Cambio();
}

void TObjetoEditor::SetVisible(bool visible) {
    visible_ = visible;
    Cambio();
}

void TObjetoEditor::SetCongelado(bool congelado) {
    congelado_ = congelado;
    Cambio();
}

void TObjetoEditor::SetBordes(bool bordes) {
    bordes_ = bordes;
    // A border takes room from the inside, so a grid object must recompute its client area.
    GeometriaCambiada();
    Cambio();
}

void TObjetoEditor::SetColor(qint32 color) {
    color_ = color;
    Cambio();
}

void TObjetoEditor::SetColorPropio(qint32 color) {
    colorPropio_ = color;
    Cambio();
}

void TObjetoEditor::SetResaltado(bool resaltado) {
    resaltado_ = resaltado;
    Cambio();
}

void TObjetoEditor::SetFont(const Fuente& fuente) {
    fuente_ = fuente;
    Cambio();
}

// The part of the saved row common to all kinds; each kind extends it with its own fields.
// Visibility and highlighting are not written.
ObjetoFormato TObjetoEditor::Fila() const {
    ObjetoFormato o;
    o.clase = Clase();
    o.nombre = nombre_;
    o.arriba = Top();
    o.izquierda = Left();
    o.ancho = Width();
    o.alto = Height();
    o.congelado = congelado_;
    o.bordes = bordes_;
    return o;
}

void TObjetoEditor::Cambio() {
    if (AlCambiar)
        AlCambiar();
}

// ---- Kinds ----------------------------------------------------------------------------------------

void TObjetoMemo::SetText(const QString& texto) {
    texto_ = texto;
    Cambio();
}

void TObjetoMemo::SetAlignment(Alineacion alineacion) {
    alineacion_ = alineacion;
    Cambio();
}

ObjetoFormato TObjetoMemo::Fila() const {
    ObjetoFormato o = TObjetoEditor::Fila();
    o.texto = texto_;
    o.fuente = Font();
    o.alineacion = alineacion_;
    // ColorPropio is what gets saved, here and for grids; a change made with SetColor does not
    // reach the row.
    o.color = ColorPropio();
    return o;
}

void TObjetoCampo::SetVariable(qint32 variable) {
    variable_ = variable;
    Cambio();
}

void TObjetoCampo::SetHojaFin(bool hojaFin) {
    hojaFin_ = hojaFin;
    Cambio();
}

ObjetoFormato TObjetoCampo::Fila() const {
    ObjetoFormato o = TObjetoMemo::Fila();
    o.variable = variable_;
    o.soloHojaFinal = hojaFin_;
    return o;
}

TObjetoGrid::TObjetoGrid(TPaginaFormato* pagina) : TObjetoEditor(pagina) {
    // The grid starts with 5 columns of its own, and a new detail object needs just one.
    rejilla_.SetColCount(1);
    rejilla_.SetFixedCols(0);
    rejilla_.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected |
                        goThumbTracking);
    // Brings the object's colour in line with the grid's from the start. The qualified name fixes
    // which SetColor runs during construction.
    TObjetoGrid::SetColor(rejilla_.Color());
}

void TObjetoGrid::SetColor(qint32 color) {
    // Both copies are set so that columns without a colour of their own follow the object's.
    rejilla_.SetColor(color);
    TObjetoEditor::SetColor(color);
}

void TObjetoGrid::SetFormaImpresion(const QString& forma) {
    formaImpresion_ = forma;
    Cambio();
}

void TObjetoGrid::SetNumeroDetalle(quint8 numero) {
    numeroDetalle_ = numero;
    Cambio();
}

void TObjetoGrid::SetTitulos(bool titulos) {
    // The titles are the grid's fixed first row. SetFixedRows clamps to one less than the row
    // count, so a grid with a single row keeps none fixed.
    rejilla_.SetFixedRows(titulos ? 1 : 0);
    Cambio();
}

void TObjetoGrid::GeometriaCambiada() {
    const int borde = Bordes() ? 1 : 0;
    // A border takes one unit on each side: 200 by 100 becomes 198 by 98. Objects smaller than
    // their borders give 0, never a negative size.
    rejilla_.SetClientSize(QSize(std::max(Width() - 2 * borde, 0), std::max(Height() - 2 * borde, 0)));
}

ObjetoFormato TObjetoGrid::Fila() const {
    ObjetoFormato o = TObjetoEditor::Fila();
    o.color = ColorPropio();
    o.formaImpresion = formaImpresion_;
    o.altoRenglon = AltoRenglon();
    o.altoTitulo = AltoTitulo();
    o.titulos = Titulos();
    o.lineasHorizontales = LineasHorizontales();
    o.lineasVerticales = LineasVerticales();
    o.lineasHorizontalesTitulo = LineasHorizontalesTitulo();
    o.lineasVerticalesTitulo = LineasVerticalesTitulo();
    const TImpGridColumns& columnas = rejilla_.Columns();
    for (int i = 0; i < columnas.Count(); ++i) {
        const TImpColumn& c = columnas[i];
        // The getters resolve defaults, so the row stores the values in effect and no longer tells
        // which were the column's own. Of the cell contents only the variable is kept.
        ColumnaDetalle d;
        d.titulo = c.Title().Caption();
        d.ancho = c.Width();
        d.fuente = c.Font();
        d.alineacion = c.Alignment();
        d.color = c.Color();
        d.fuenteTitulo = c.Title().Font();
        d.alineacionTitulo = c.Title().Alignment();
        d.colorTitulo = c.Title().Color();
        d.variable = c.Variable();
        o.columnas.push_back(d);
    }
    return o;
}

void TObjetoImage::SetPicture(const QImage& imagen) {
    imagen_ = imagen;
    // The bytes are rebuilt along with the image because Fila saves bmp_; a null image leaves them
    // empty.
    bmp_ = imagen.isNull() ? QByteArray() : ImagenABmp(imagen);
    Cambio();
}

void TObjetoImage::SetBmp(const QByteArray& bmp) {
    // Keeps the bytes as given, so saving writes the same ones back with no new encoding.
    bmp_ = bmp;
    imagen_ = bmp.isEmpty() ? QImage() : LeerImagenBmp(bmp);
    Cambio();
}

void TObjetoImage::SetStretch(bool estirar) {
    estirar_ = estirar;
    Cambio();
}

ObjetoFormato TObjetoImage::Fila() const {
    ObjetoFormato o = TObjetoEditor::Fila();
    o.imagen = bmp_;
    return o;
}

// Creates the object for that page without adding it; ownership passes to the page only through
// Agregar.
std::unique_ptr<TObjetoEditor> NuevoObjeto(ClaseObjeto clase, TPaginaFormato* pagina) {
    switch (clase) {
    case ClaseObjeto::Texto: return std::make_unique<TObjetoEdit>(pagina);
    case ClaseObjeto::Campo: return std::make_unique<TObjetoCampo>(pagina);
    case ClaseObjeto::Detalle: return std::make_unique<TObjetoGrid>(pagina);
    case ClaseObjeto::Imagen: return std::make_unique<TObjetoImage>(pagina);
    case ClaseObjeto::Marco: return std::make_unique<TObjetoFrame>(pagina);
    }
    // Reached when the value matches no case, as a number cast to the enum can; callers therefore
    // never get a null object.
    throw ErrorImpresion(QStringLiteral("Clase de objeto desconocida (%1).").arg(int(clase)));
}

// ---- TPaginaFormato ---------------------------------------------------------------------------------

TPaginaFormato::TPaginaFormato(TDisenadorPagina* disenador) : disenador_(disenador) {}

TPaginaFormato::~TPaginaFormato() {
    // Silences the page first, then removes the objects through Limpiar so that the designer hears
    // of each one. The designer, if any, must still exist at this point.
    AlCambiar = nullptr;
    Limpiar();
}

void TPaginaFormato::SetCaption(const QString& caption) {
    caption_ = caption;
    Cambio();
}

void TPaginaFormato::SetSize(int ancho, int alto) {
    ancho_ = ancho;
    alto_ = alto;
    Cambio();
}

void TPaginaFormato::SetColor(qint32 color) {
    color_ = color;
    Cambio();
}

int TPaginaFormato::IndexOf(const TObjetoEditor* objeto) const {
    for (size_t i = 0; i < objetos_.size(); ++i)
        if (objetos_[i].get() == objeto)
            return int(i);
    return -1;
}

// Ignores case and returns the first match from the back of the stack, or null.
TObjetoEditor* TPaginaFormato::FindComponent(const QString& nombre) const {
    for (const auto& o : objetos_)
        if (o->Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

// Takes ownership and places the object on top. It neither checks for a repeated name nor raises a
// change notice.
TObjetoEditor& TPaginaFormato::Agregar(std::unique_ptr<TObjetoEditor> objeto) {
    objetos_.push_back(std::move(objeto));
    return *objetos_.back();
}

void TPaginaFormato::BringToFront(TObjetoEditor* objeto) {
    const int i = IndexOf(objeto);
    if (i < 0)
        return;
    if (i != ControlCount() - 1) {
        // The pointer is moved out before the erase, which would otherwise destroy the object.
        auto o = std::move(objetos_[size_t(i)]);
        objetos_.erase(objetos_.begin() + i);
        objetos_.push_back(std::move(o));
    }
    // Told even when the object was already in front; a pointer not on this page returned earlier.
    if (disenador_)
        disenador_->OrdenCambiado(*objeto);
}

void TPaginaFormato::SendToBack(TObjetoEditor* objeto) {
    const int i = IndexOf(objeto);
    if (i < 0)
        return;
    if (i != 0) {
        auto o = std::move(objetos_[size_t(i)]);
        objetos_.erase(objetos_.begin() + i);
        // The start of objetos_ is the back of the stack.
        objetos_.insert(objetos_.begin(), std::move(o));
    }
    if (disenador_)
        disenador_->OrdenCambiado(*objeto);
}

void TPaginaFormato::Eliminar(TObjetoEditor* objeto) {
    const int i = IndexOf(objeto);
    if (i < 0)
        return;
    // The designer is told while the object is still alive, and actual_ is cleared before the
    // erase frees it. The caller's pointer is dangling afterwards.
    if (disenador_)
        disenador_->ObjetoEliminado(*objeto);
    if (actual_ == objeto)
        actual_ = nullptr;
    objetos_.erase(objetos_.begin() + i);
}

void TPaginaFormato::Limpiar() {
    // Goes through Eliminar one by one, so each removal gets the same notice to the designer.
    while (!objetos_.empty())
        Eliminar(objetos_.back().get());
    actual_ = nullptr;
}

QStringList TPaginaFormato::Nombres() const {
    QStringList nombres;
    for (const auto& o : objetos_)
        nombres << o->Name();
    // Sorted without regard to case when there is a designer; otherwise the names stay in stacking
    // order.
    if (disenador_)
        nombres.sort(Qt::CaseInsensitive);
    return nombres;
}

// Takes the lowest free number from 1 up: with Texto1 and Texto3 on the page, the root Texto gives
// Texto2. Names differing only in case count as taken.
QString TPaginaFormato::NuevoNombreControl(const QString& raiz) const {
    for (int n = 1;; ++n) {
        const QString nombre = raiz + QString::number(n);
        if (!FindComponent(nombre))
            return nombre;
    }
}

// The qualifier is needed because this method hides the free function of the same name. The lookup
// uses cargado_, not the objects now on the page.
int TPaginaFormato::NumeroDetalle(const QString& nombre) const { return impresion::NumeroDetalle(cargado_, nombre); }

Formato TPaginaFormato::AFormato(int codigo) const {
    Formato f;
    f.codigo = codigo;
    f.nombre = caption_;
    f.modulo = tag_;
    f.ancho = ancho_;
    f.alto = alto_;
    // Objects are written from back to front, so adding them again in this order restores the
    // stacking.
    for (const auto& o : objetos_)
        f.objetos.push_back(o->Fila());
    return f;
}

void TPaginaFormato::Cambio() {
    if (AlCambiar)
        AlCambiar();
}

}  // namespace impresion
