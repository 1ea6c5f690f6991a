/*
 * Holds the editing rules of a print layout designer, apart from its windows: resizing, selecting,
 * listing and changing properties, adding grid columns, test printing and saving. The selection
 * keeps plain pointers to objects that the page owns, in the order they were picked. The Filas
 * functions turn an object into named rows of text, and AplicarPropiedad takes a row's name and
 * new text back to the object, so the names must match letter for letter on both sides. Printing
 * scales page pixels to printer dots and paints between IniciarTrabajo and TerminarTrabajo.
 */
#include "printing/DisenadorFormatos.h"

#include "printing/Impresora.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include "common/FncQuorvi.h"
#include "platform/Moneda.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace impresion {

namespace {

// These words are parts of row names, not just labels. The plural heads the section of a grid and
// the singular that of a column, each with a + or - in front.
const QString kTitulos = QStringLiteral("Títulos");
const QString kTitulo = QStringLiteral("Título");
// The leading blanks belong to the name of a row inside an open section. They tell the title's
// "Líneas verticales" from the row of the same name for the grid's body.
const QString kSangria = QStringLiteral("     ");

// Reads through 64 bits and then checks the range, so "3000000000" raises the conversion error and
// does not wrap. Blanks around the number are accepted. Callers read the number before they change
// anything, so a bad one leaves the objects as they were.
int LeerEntero(const QString& valor) {
    bool ok = false;
    const qlonglong n = valor.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(valor));
    return int(n);
}

// The name without its section mark.
QString SinMarca(const QString& nombre) {
    return nombre.startsWith(u'+') || nombre.startsWith(u'-') ? nombre.mid(1) : nombre;
}

bool TieneColor(const TObjetoEditor* o) {
    return o->Clase() == ClaseObjeto::Texto || o->Clase() == ClaseObjeto::Campo || o->Clase() == ClaseObjeto::Detalle;
}

// Narrower than TieneColor: a grid (Detalle) takes a colour as a whole, but its fonts belong to
// its columns and their titles.
bool TieneFuente(const TObjetoEditor* o) {
    return o->Clase() == ClaseObjeto::Texto || o->Clase() == ClaseObjeto::Campo;
}

}  // namespace

// ---- Edges and sizing ---------------------------------------------------------------

int BordeEnPunto(const QPoint& p, const QSize& t) {
    // Each side has a zone 3 pixels deep, and a corner sets two bits. In an object 100 wide, x
    // from 0 to 2 is the left edge and from 97 to 99 the right. In one 5 wide, x = 2 sets both
    // bits, and Redimensionar then shifts the object sideways without resizing it.
    int borde = 0;
    if (p.y() < 3)
        borde |= kBordeArriba;
    if (p.x() < 3)
        borde |= kBordeIzquierdo;
    if (p.x() > t.width() - 4)
        borde |= kBordeDerecho;
    if (p.y() > t.height() - 4)
        borde |= kBordeAbajo;
    return borde;
}

TRedimension Redimensionar(const QRect& rect, int borde, int dx, int dy) {
    // r and b are one past the last pixel, unlike QRect::right() and bottom(), so r - l is the
    // width.
    int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    if (borde & kBordeArriba)
        t += dy;
    if (borde & kBordeAbajo)
        b += dy;
    if (borde & kBordeIzquierdo)
        l += dx;
    if (borde & kBordeDerecho)
        r += dx;
    // An edge dragged past its opposite swaps with it, and the returned edge changes sides so that
    // the drag goes on with the right one. With left 10 and width 20, moving the right edge by -30
    // gives r = 0; the result spans 0 to 10 and the edge held is now the left. The flip needs
    // exactly one of the pair set.
    if (t > b) {
        std::swap(t, b);
        const int v = borde & (kBordeArriba | kBordeAbajo);
        if (v == kBordeArriba || v == kBordeAbajo)
            borde ^= kBordeArriba | kBordeAbajo;
    }
    if (l > r) {
        std::swap(l, r);
        const int h = borde & (kBordeIzquierdo | kBordeDerecho);
        if (h == kBordeIzquierdo || h == kBordeDerecho)
            borde ^= kBordeIzquierdo | kBordeDerecho;
    }
    return {DeBordes(l, t, r, b), borde};
}

// Moves the right and bottom edges, or the left and top ones with alt. Each call is a complete
// step, so the edge that Redimensionar returns after a crossing is not needed.
void MoverBorde(TObjetoEditor& objeto, bool alt, int dx, int dy) {
    int borde = 0;
    if (dx != 0)
        borde |= alt ? kBordeIzquierdo : kBordeDerecho;
    if (dy != 0)
        borde |= alt ? kBordeArriba : kBordeAbajo;
    objeto.SetBoundsRect(Redimensionar(objeto.BoundsRect(), borde, dx, dy).rect);
}

// ---- The selection -----------------------------------------------------------------------

bool TSeleccion::Contiene(const TObjetoEditor* o) const {
    return std::find(objetos_.begin(), objetos_.end(), o) != objetos_.end();
}

// Ignores null and duplicates and keeps the order of picking, which matters: the first object is
// the reference for Alinear. It does not look at Congelado; callers that must refuse frozen
// objects test it themselves.
void TSeleccion::Agregar(TObjetoEditor* o) {
    if (o && !Contiene(o))
        objetos_.push_back(o);
}

void TSeleccion::Quitar(const TObjetoEditor* o) {
    objetos_.erase(std::remove(objetos_.begin(), objetos_.end(), o), objetos_.end());
}

// The smallest rectangle around the selected objects. An empty selection leaves early, since the
// extreme starting values below mean nothing until one object has replaced them.
QRect TSeleccion::Caja() const {
    if (objetos_.empty())
        return {};
    int l = std::numeric_limits<int>::max(), t = l, r = std::numeric_limits<int>::min(), b = r;
    for (const TObjetoEditor* o : objetos_) {
        l = std::min(l, o->Left());
        t = std::min(t, o->Top());
        r = std::max(r, o->Left() + o->Width());
        b = std::max(b, o->Top() + o->Height());
    }
    return DeBordes(l, t, r, b);
}

// With Ctrl the click toggles one object; a frozen one can be taken out but not added. Without it,
// clicking an object already selected keeps the whole group, so a following Mover still takes them
// all. A plain click on an unselected frozen object leaves the selection empty.
void TSeleccion::ClicIzquierdo(TObjetoEditor* o, bool ctrl) {
    if (ctrl) {
        if (Contiene(o))
            Quitar(o);
        else if (!o->Congelado())
            Agregar(o);
        return;
    }
    if (Contiene(o))
        return;
    objetos_.clear();
    if (!o->Congelado())
        objetos_.push_back(o);
}

// Adds to the selection without replacing it and, unlike the left click, admits a frozen object.
// The inspector's freeze row acts on the selection, so a frozen object has to get in somehow to be
// released.
void TSeleccion::ClicDerecho(TObjetoEditor* o) { Agregar(o); }

// The corners may come in either order, as the drag can go in any direction. The new selection
// replaces the old one and follows the page's order, not the direction of the drag.
void TSeleccion::Banda(const TPaginaFormato& pagina, const QPoint& desde, const QPoint& hasta) {
    const int bl = std::min(desde.x(), hasta.x()), br = std::max(desde.x(), hasta.x());
    const int bt = std::min(desde.y(), hasta.y()), bb = std::max(desde.y(), hasta.y());
    objetos_.clear();
    for (const auto& o : pagina.Objetos()) {
        if (o->Congelado())
            continue;
        const int l = o->Left(), t = o->Top(), r = l + o->Width(), d = t + o->Height();
        // Overlap is enough, and touching counts: an object that starts at x = 10 is taken by a
        // band that ends at 10.
        if (l <= br && bl <= r && t <= bb && bt <= d)
            objetos_.push_back(o.get());
    }
}

void TSeleccion::MarcarTodo(const TPaginaFormato& pagina) {
    objetos_.clear();
    for (const auto& o : pagina.Objetos())
        if (!o->Congelado())
            objetos_.push_back(o.get());
}

// Lines the others up with the first object selected, moving them without resizing. For the right
// edge, a first object at 10 and 50 wide ends at 60, so one 20 wide goes to left 40.
void TSeleccion::Alinear(Borde borde) {
    if (objetos_.size() < 2)
        return;
    const TObjetoEditor* p = objetos_.front();
    for (size_t i = 1; i < objetos_.size(); ++i) {
        TObjetoEditor* o = objetos_[i];
        switch (borde) {
        case Borde::Izquierdo: o->SetLeft(p->Left()); break;
        case Borde::Derecho: o->SetLeft(p->Left() + p->Width() - o->Width()); break;
        case Borde::Superior: o->SetTop(p->Top()); break;
        case Borde::Inferior: o->SetTop(p->Top() + p->Height() - o->Height()); break;
        }
    }
}

// Moves the group as one block or not at all, which keeps the distances between its objects. The
// limits are tested against the box around the group, and just in the direction of the step, so a
// group resting on the left edge can still go right.
bool TSeleccion::Mover(const TPaginaFormato& pagina, const TObjetoEditor* actual, int dx, int dy) {
    if (objetos_.empty() || !actual || actual->Congelado())
        return false;
    const QRect c = Caja();
    if ((dx < 0 && c.left() <= 0) || (dy < 0 && c.top() <= 0) || (dx > 0 && c.left() + c.width() >= pagina.Width()) ||
        (dy > 0 && c.top() + c.height() >= pagina.Height()))
        return false;
    for (TObjetoEditor* o : objetos_)
        o->SetBounds(o->Left() + dx, o->Top() + dy, o->Width(), o->Height());
    return true;
}

int TSeleccion::Borrar(TPaginaFormato& pagina) {
    int n = 0;
    // The selection is emptied before the page removes the objects, or it would be left holding
    // pointers to them. The loop works on the copy. Frozen objects stay on the page but also leave
    // the selection, and they are not counted.
    const std::vector<TObjetoEditor*> lista = objetos_;
    objetos_.clear();
    for (TObjetoEditor* o : lista) {
        if (o->Congelado())
            continue;
        pagina.Eliminar(o);
        ++n;
    }
    return n;
}

QString PreguntaBorrar(int seleccionados) {
    return QStringLiteral("¿Está seguro de borrar ") +
           (seleccionados == 1 ? QStringLiteral("este elemento") : QStringLiteral("estos elementos")) +
           QStringLiteral("?");
}

// ---- The property inspector ----------------------------------------------------------------

int TFilasPropiedades::IndiceDe(const QString& nombre) const {
    for (size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].nombre == nombre)
            return int(i);
    return -1;
}

// Keeps the rows sorted by the Latin-1 bytes of their names, so the order of the calls does not
// set the order on screen. A blank sorts before +, and + before the letters: " Congelar",
// "+Títulos", "Alto". Equal names stay in order of arrival.
void TFilasPropiedades::Agregar(FilaPropiedad fila) {
    const QByteArray clave = fila.nombre.toLatin1();
    auto it =
        std::find_if(filas_.begin(), filas_.end(), [&](const FilaPropiedad& f) { return f.nombre.toLatin1() > clave; });
    filas_.insert(it, std::move(fila));
}

// Places a row by position, outside the sorting, so that the rows of an open section can sit right
// under their heading.
void TFilasPropiedades::Insertar(int indice, FilaPropiedad fila) {
    filas_.insert(filas_.begin() + std::clamp(indice, 0, Count()), std::move(fila));
}

void TFilasPropiedades::Quitar(int indice) {
    if (indice >= 0 && indice < Count())
        filas_.erase(filas_.begin() + indice);
}

QString SiNo(bool si) { return si ? QStringLiteral("Si") : QStringLiteral("No"); }

// Anything other than "Si", in upper or lower case, reads as no; there is no error for an unknown
// word.
bool LeerSi(const QString& valor) { return valor.compare(QStringLiteral("Si"), Qt::CaseInsensitive) == 0; }

// Number 0 stands for no variable, so it gives the undefined entry without matching any, as does a
// number that is not in the list.
QString EntradaDeVariable(const QStringList& variables, int numero) {
    for (const QString& v : variables)
        if (NumeroEntradaVariable(v) == numero && numero != 0)
            return v;
    return kCampoIndefinido;
}

// The letter that closes each row is its type. FilaEscribible uses it to decide whether the value
// can be typed, and ListaDeTipo to find the words to choose from.
TFilasPropiedades FilasFormato(const TPaginaFormato& pagina) {
    TFilasPropiedades f;
    f.Agregar({QStringLiteral("Nombre"), pagina.Caption(), u'T'});
    f.Agregar({QStringLiteral("Alto"), QString::number(pagina.Height()), u'I'});
    f.Agregar({QStringLiteral("Ancho"), QString::number(pagina.Width()), u'I'});
    return f;
}

TFilasPropiedades FilasObjeto(const TObjetoEditor& o, const QStringList& variables) {
    TFilasPropiedades f;
    f.Agregar({QStringLiteral(" Congelar"), SiNo(o.Congelado()), u'B'});
    f.Agregar({QStringLiteral("Alto"), QString::number(o.Height()), u'I'});
    f.Agregar({QStringLiteral("Ancho"), QString::number(o.Width()), u'I'});
    f.Agregar({QStringLiteral("Margen izquierdo"), QString::number(o.Left()), u'I'});
    f.Agregar({QStringLiteral("Margen superior"), QString::number(o.Top()), u'I'});
    // A frame shows its borders as on whatever it stores, and AplicarObjeto in turn leaves that
    // property alone for frames.
    f.Agregar({QStringLiteral("Bordes"), SiNo(o.Clase() == ClaseObjeto::Marco || o.Bordes()), u'B'});
    const QString color = QStringLiteral("Color"), fuente = QStringLiteral("Fuente");
    if (const auto* m = dynamic_cast<const TObjetoMemo*>(&o)) {
        // A field passes the memo test too, so it is told apart here: it shows its variable where
        // other memos show their text.
        if (const auto* c = dynamic_cast<const TObjetoCampo*>(&o)) {
            f.Agregar({QStringLiteral("Campo"), EntradaDeVariable(variables, c->Variable()), u'C'});
            f.Agregar({QStringLiteral("Imprime solo en hoja final"), SiNo(c->HojaFin()), u'H'});
        } else {
            f.Agregar({QStringLiteral("Texto"), m->Text(), u'T'});
        }
        f.Agregar({QStringLiteral("Alineamiento"), PalabraAlineacion(m->Alignment()), u'A'});
        // The value just repeats the name. The colour and the font are not written as text through
        // AplicarPropiedad but set by AplicarColor and AplicarFuente.
        f.Agregar({color, color, u'F'});
        f.Agregar({fuente, fuente, u'L'});
    } else if (const auto* g = dynamic_cast<const TObjetoGrid*>(&o)) {
        f.Agregar({QStringLiteral("+") + kTitulos, SiNo(g->Titulos()), u'B'});
        f.Agregar({QStringLiteral("Alto renglón"), QString::number(g->AltoRenglon()), u'I'});
        f.Agregar({QStringLiteral("Líneas horizontales"), SiNo(g->LineasHorizontales()), u'B'});
        f.Agregar({QStringLiteral("Líneas verticales"), SiNo(g->LineasVerticales()), u'B'});
        f.Agregar({color, color, u'F'});
        f.Agregar({QStringLiteral("Forma de impresión"), g->FormaImpresion(), u'D'});
    } else if (o.Clase() == ClaseObjeto::Imagen) {
        f.Agregar({QStringLiteral("Imagen"), QStringLiteral("Imagen"), u'P'});
    }
    return f;
}

TFilasPropiedades FilasColumna(const TImpColumn& c, const QStringList& variables) {
    TFilasPropiedades f;
    f.Agregar({QStringLiteral("Ancho"), QString::number(c.Width()), u'I'});
    f.Agregar({QStringLiteral("Alineamiento"), PalabraAlineacion(c.Alignment()), u'A'});
    f.Agregar({QStringLiteral("Color"), QStringLiteral("Color"), u'F'});
    f.Agregar({QStringLiteral("Fuente"), QStringLiteral("Fuente"), u'L'});
    f.Agregar({QStringLiteral("Campo"), EntradaDeVariable(variables, c.Variable()), u'C'});
    f.Agregar({QStringLiteral("+") + kTitulo, c.Title().Caption(), u'+'});
    return f;
}

// Opens or closes the section headed by row i and says whether anything changed. The sign in front
// of the name is the section's whole state: + closed, - open. Rows without a sign, and a sign that
// does not suit the mode, give false.
bool AlternarSeccion(TFilasPropiedades& filas, int i, ModoInspector modo, const TObjetoEditor* actual,
                     const TImpColumn* columna) {
    if (i < 0 || i >= filas.Count())
        return false;
    const QString nombre = filas[i].nombre;
    if (nombre.startsWith(u'-')) {
        // Both sections have three rows, and this count must change with them. The rows below move
        // up after each removal, so the same position is removed three times: with the heading at
        // 4, position 5 goes each time.
        for (int k = 0; k < 3; ++k)
            filas.Quitar(i + 1);
        filas[i].nombre = QStringLiteral("+") + nombre.mid(1);
        return true;
    }
    if (nombre == QStringLiteral("+") + kTitulos && modo == ModoInspector::Objeto) {
        const auto* g = dynamic_cast<const TObjetoGrid*>(actual);
        // A grid that shows no titles has nothing to set in this section, so it stays closed.
        if (!g || !g->Titulos())
            return false;
        filas.Insertar(i + 1, {kSangria + QStringLiteral("Alto título"), QString::number(g->AltoTitulo()), u'I'});
        filas.Insertar(i + 2,
                       {kSangria + QStringLiteral("Líneas horizontales"), SiNo(g->LineasHorizontalesTitulo()), u'B'});
        filas.Insertar(i + 3,
                       {kSangria + QStringLiteral("Líneas verticales"), SiNo(g->LineasVerticalesTitulo()), u'B'});
        filas[i].nombre = QStringLiteral("-") + kTitulos;
        return true;
    }
    if (nombre == QStringLiteral("+") + kTitulo && modo == ModoInspector::Columna && columna) {
        filas.Insertar(
            i + 1, {kSangria + QStringLiteral("Alineamiento"), PalabraAlineacion(columna->Title().Alignment()), u'A'});
        filas.Insertar(i + 2, {kSangria + QStringLiteral("Fuente"), QStringLiteral("Fuente"), u'L'});
        filas.Insertar(i + 3, {kSangria + QStringLiteral("Color"), QStringLiteral("Color"), u'F'});
        filas[i].nombre = QStringLiteral("-") + kTitulo;
        return true;
    }
    return false;
}

// Tells which rows accept typing. Type D can be typed and also has a list; the other list types
// are picked, not typed. Numbers are locked while the current object is frozen, but the page's and
// the columns' are not tied to that.
bool FilaEscribible(QChar tipo, ModoInspector modo, const TObjetoEditor* actual) {
    switch (tipo.unicode()) {
    case u'T':
    case u'D':
    case u'+': return true;
    case u'I':
        return modo == ModoInspector::Formato || modo == ModoInspector::Columna || !actual || !actual->Congelado();
    default: return false;
    }
}

// Character 8 is the backspace, let through so that typed digits can be corrected.
bool TeclaEntera(QChar tecla) { return tecla.isDigit() || tecla == QChar(8); }

// The words offered must be ones the readers understand: LeerSi recognises "Si", and the
// alignments go to LeerAlineacion.
QStringList ListaDeTipo(QChar tipo, const QStringList& variables) {
    switch (tipo.unicode()) {
    case u'A': return {QStringLiteral("Izquierda"), QStringLiteral("Centro"), QStringLiteral("Derecha")};
    case u'B':
    case u'H': return {QStringLiteral("Si"), QStringLiteral("No")};
    case u'C': return variables;
    case u'D': return {kEstatica, kDinamica};
    default: return {};
    }
}

// Steps through the list and wraps at the end: "Si" gives "No" and "No" gives "Si". A value that
// is not in the list gives the first entry.
QString SiguienteDeLista(const QStringList& lista, const QString& valor) {
    if (lista.isEmpty())
        return valor;
    const qsizetype i = lista.indexOf(valor);
    return i < 0 || i + 1 >= lista.size() ? lista.first() : lista.at(i + 1);
}

void AsignarFormaImpresion(TObjetoGrid& g, const QString& forma) {
    if (forma == kDinamica) {
        // A dynamic grid is cut down to one body row, plus the title if there is one: with rows 20
        // high that makes 43 with titles and 22 without.
        const int alto = g.AltoRenglon();
        // Leaving the dynamic form brings back the height the grid was loaded with, if it has one.
        // This compares against the form still stored, so SetFormaImpresion has to come last.
        g.SetHeight(g.Titulos() ? 2 * alto + 3 : alto + 2);
    } else if (forma != g.FormaImpresion() && g.AltoCargado() > 0) {
        g.SetHeight(g.AltoCargado());
    }
    g.SetFormaImpresion(forma);
}

TObjetoEditor* PrimeroConColor(const TSeleccion& s) {
    for (TObjetoEditor* o : s.Objetos())
        if (TieneColor(o))
            return o;
    return nullptr;
}

// Objects without a colour of their own, such as frames and images, are passed over, so a mixed
// selection can be coloured in one go.
void AplicarColor(const TSeleccion& s, qint32 color) {
    for (TObjetoEditor* o : s.Objetos())
        if (TieneColor(o)) {
            o->SetColor(color);
            o->SetColorPropio(color);
        }
}

TObjetoEditor* PrimeroConFuente(const TSeleccion& s) {
    for (TObjetoEditor* o : s.Objetos())
        if (TieneFuente(o))
            return o;
    return nullptr;
}

void AplicarFuente(const TSeleccion& s, const Fuente& fuente) {
    for (TObjetoEditor* o : s.Objetos())
        if (TieneFuente(o))
            o->SetFont(fuente);
}

namespace {

// Text, field and grid properties go to the current object; alignment, freezing, borders and
// measures go to the whole selection. True means the name was recognised for this object, even if
// the selection was empty and nothing changed.
bool AplicarObjeto(const TDestinoPropiedad& d, const QString& nombre, const QString& valor) {
    TObjetoEditor* actual = d.actual;
    const std::vector<TObjetoEditor*> sel = d.seleccion ? d.seleccion->Objetos() : std::vector<TObjetoEditor*>{};
    if (nombre == QStringLiteral("Texto")) {
        auto* t = dynamic_cast<TObjetoEdit*>(actual);
        if (t)
            t->SetText(DerechaSinBlancos(valor));
        return t;
    }
    if (nombre == QStringLiteral("Campo")) {
        auto* c = dynamic_cast<TObjetoCampo*>(actual);
        if (c) {
            c->SetText(DerechaSinBlancos(valor));
            c->SetVariable(NumeroEntradaVariable(valor));
        }
        return c;
    }
    if (nombre == QStringLiteral("Imprime solo en hoja final")) {
        auto* c = dynamic_cast<TObjetoCampo*>(actual);
        if (c)
            c->SetHojaFin(LeerSi(valor));
        return c;
    }
    if (nombre == QStringLiteral("Alineamiento")) {
        for (TObjetoEditor* o : sel)
            if (auto* m = dynamic_cast<TObjetoMemo*>(o))
                m->SetAlignment(LeerAlineacion(valor));
        return true;
    }
    // A name that no grid property matches falls through to the common ones below, which is how a
    // grid gets its margins, width and height.
    if (auto* g = dynamic_cast<TObjetoGrid*>(actual)) {
        TRejillaImpresion& r = g->Rejilla();
        const QString base = SinMarca(nombre);
        // Accepts the heading with either sign, so the value can be changed with the section open
        // or closed, but not the bare word.
        if (base == kTitulos && nombre != kTitulos) {
            const bool si = LeerSi(valor);
            if (si != g->Titulos()) {
                g->SetTitulos(si);
                // Without titles, row 0 gives up the title's height and takes that of the other
                // rows.
                if (!si)
                    r.SetRowHeights(0, r.DefaultRowHeight());
            }
            return true;
        }
        if (nombre == kSangria + QStringLiteral("Alto título")) {
            r.SetRowHeights(0, LeerEntero(valor));
            return true;
        }
        if (nombre == QStringLiteral("Alto renglón")) {
            // The title's height is read before the default height changes and put back
            // afterwards, so the two can be set independently.
            const int titulo = r.RowHeights(0);
            r.SetDefaultRowHeight(LeerEntero(valor));
            if (g->Titulos())
                r.SetRowHeights(0, titulo);
            return true;
        }
        // The same two labels serve both parts of the grid. With the indent they switch the lines
        // of the fixed title row, and without it those of the body.
        const struct {
            QString nombre;
            TGridOption opcion;
        } lineas[] = {{QStringLiteral("Líneas horizontales"), goHorzLine},
                      {QStringLiteral("Líneas verticales"), goVertLine},
                      {kSangria + QStringLiteral("Líneas horizontales"), goFixedHorzLine},
                      {kSangria + QStringLiteral("Líneas verticales"), goFixedVertLine}};
        for (const auto& l : lineas)
            if (nombre == l.nombre) {
                r.SetOpcion(l.opcion, LeerSi(valor));
                return true;
            }
        if (nombre == QStringLiteral("Forma de impresión")) {
            AsignarFormaImpresion(*g, valor);
            return true;
        }
    }
    if (nombre == QStringLiteral(" Congelar") || nombre == QStringLiteral("Bordes")) {
        const bool si = LeerSi(valor);
        for (TObjetoEditor* o : sel) {
            if (nombre == QStringLiteral(" Congelar"))
                o->SetCongelado(si);
            else if (o->Clase() != ClaseObjeto::Marco)
                o->SetBordes(si);
        }
        return true;
    }
    const QString medidas[] = {QStringLiteral("Margen izquierdo"), QStringLiteral("Margen superior"),
                               QStringLiteral("Ancho"), QStringLiteral("Alto")};
    for (int k = 0; k < 4; ++k)
        if (nombre == medidas[k]) {
            // Converted once before the loop, so a bad number raises its error with none of the
            // objects changed.
            const int n = LeerEntero(valor);
            for (TObjetoEditor* o : sel) {
                switch (k) {
                case 0: o->SetLeft(n); break;
                case 1: o->SetTop(n); break;
                case 2: o->SetWidth(n); break;
                default: o->SetHeight(n); break;
                }
            }
            return true;
        }
    return false;
}

// Width and both alignments go to each column in d.columnas, skipping positions that are out of
// range. The caption and the variable go to the single column d.columna, which is why its range is
// checked halfway down.
bool AplicarPropiedadColumna(const TDestinoPropiedad& d, const QString& nombre, const QString& valor) {
    if (!d.grid)
        return false;
    TImpGridColumns& cols = d.grid->Rejilla().Columns();
    auto seleccionadas = [&](auto&& hacer) {
        for (int i : d.columnas)
            if (i >= 0 && i < cols.Count())
                hacer(cols[i]);
    };
    if (nombre == QStringLiteral("Ancho")) {
        const int n = LeerEntero(valor);
        seleccionadas([&](TImpColumn& c) { c.SetWidth(n); });
        return true;
    }
    if (nombre == QStringLiteral("Alineamiento")) {
        seleccionadas([&](TImpColumn& c) { c.SetAlignment(LeerAlineacion(valor)); });
        return true;
    }
    if (nombre == kSangria + QStringLiteral("Alineamiento")) {
        seleccionadas([&](TImpColumn& c) { c.Title().SetAlignment(LeerAlineacion(valor)); });
        return true;
    }
    if (d.columna < 0 || d.columna >= cols.Count())
        return false;
    if (SinMarca(nombre) == kTitulo && nombre != kTitulo) {
        cols[d.columna].Title().SetCaption(valor);
        return true;
    }
    if (nombre == QStringLiteral("Campo")) {
        cols[d.columna].SetVariable(NumeroEntradaVariable(valor));
        return true;
    }
    return false;
}

}  // namespace

// Writes a row's text back according to the inspector's mode. An empty value is refused for all
// properties, so a caption or a text cannot be blanked here. ErrorConversion from a bad number is
// not caught and reaches the caller.
bool AplicarPropiedad(const TDestinoPropiedad& d, const QString& nombre, const QString& valor) {
    if (valor.isEmpty())
        return false;
    switch (d.modo) {
    case ModoInspector::Formato: {
        if (!d.pagina)
            return false;
        if (nombre == QStringLiteral("Nombre")) {
            d.pagina->SetCaption(valor);
            return true;
        }
        if (nombre == QStringLiteral("Ancho")) {
            d.pagina->SetSize(LeerEntero(valor), d.pagina->Height());
            return true;
        }
        if (nombre == QStringLiteral("Alto")) {
            d.pagina->SetSize(d.pagina->Width(), LeerEntero(valor));
            return true;
        }
        return false;
    }
    case ModoInspector::Objeto: return AplicarObjeto(d, nombre, valor);
    case ModoInspector::Columna: return AplicarPropiedadColumna(d, nombre, valor);
    default: return false;
    }
}

// ---- The column list -------------------------------------------------------------------------

QString NuevoTituloColumna(const TRejillaImpresion& rejilla) {
    QSet<QString> usados;
    for (int i = 0; i < rejilla.Columns().Count(); ++i)
        usados.insert(rejilla.Columns()[i].Title().Caption());
    int n = 1;
    while (usados.contains(QStringLiteral("Columna%1").arg(n)))
        ++n;
    return QStringLiteral("Columna%1").arg(n);
}

// The title is chosen before the column is inserted, so the new column's own caption cannot affect
// the choice. A position equal to ColCount adds the column at the end.
void CrearColumna(TRejillaImpresion& rejilla, int k) {
    const QString titulo = NuevoTituloColumna(rejilla);
    k = std::clamp(k, 0, rejilla.ColCount());
    rejilla.InsertColumn(k);
    rejilla.Columns()[k].SetVariable(0);
    rejilla.Columns()[k].Title().SetCaption(titulo);
}

// ---- Printing ----------------------------------------------------------------------------------

int LargoPapelPrueba(int alto) { return int(std::trunc(alto * 254.001 / kPixelesPorPulgada)); }

QString TituloPrueba(const TPaginaFormato& pagina) {
    return QStringLiteral("Prueba de impresión formato ") + pagina.Caption();
}

namespace {

struct Escala {
    double sx = 1, sy = 1;
    int X(int v) const { return int(std::trunc(v * sx)); }
    int Y(int v) const { return int(std::trunc(v * sy)); }
    // Scales the edges, not the width, so objects that touch on the page still touch on paper. At
    // 2.5, an object at 3 and 5 wide goes from 7 to 20, and its neighbour at 8 starts at 20;
    // scaling the width alone would end it at 19.
    QRect R(const QRect& r) const {
        return DeBordes(X(r.left()), Y(r.top()), X(r.left() + r.width()), Y(r.top() + r.height()));
    }
};

Escala EscalaImpresora() {
    const TMedidasImpresora m = Impresora().Medidas();
    return {double(m.puntosPorPulgadaX) / kPixelesPorPulgada, double(m.puntosPorPulgadaY) / kPixelesPorPulgada};
}

// Prints the grid cell by cell. The bottom of one row is the top of the next and the right of one
// cell the left of the next, so no gaps open between them. resto and restoC pass through
// SiguienteBorde from one edge to the following one.
void ImprimirGrid(TFrmImpresorFormas& d, QPainter& lienzo, const TObjetoGrid& grid, const Escala& e) {
    const TRejillaImpresion& g = grid.Rejilla();
    const QRect total = e.R(grid.BoundsRect());
    const int lineaH = g.LineaHorizontal(), lineaV = g.LineaVertical();
    // The extra row is capped at RowCount, so the loop does not read past the last one.
    const int filas = std::min(g.VisibleRowCount() + 1, g.RowCount());
    int arriba = total.top();
    double resto = 0;
    for (int j = 0; j < filas; ++j) {
        const int abajo = SiguienteBorde(arriba, g.RowHeights(j) + lineaH, e.sy, resto);
        const bool fija = j < g.FixedRows();
        int izquierda = total.left();
        // Starts again with each row, as izquierda does, so the column edges fall on the same dots
        // all the way down.
        double restoC = 0;
        for (int c = 0; c < g.ColCount(); ++c) {
            const int derecha = SiguienteBorde(izquierda, g.ColWidths(c) + lineaV, e.sx, restoC);
            const QRect celda = DeBordes(izquierda, arriba, derecha, abajo);
            const TImpColumn& col = g.Columns()[c];
            if (fija) {
                d.UsarFuente(lienzo, col.Title().Font(), col.Title().Color());
                d.DibujarTexto(lienzo, col.Title().Caption(), celda, Alinear(col.Title().Alignment()), true);
                d.DibujarBordes(lienzo, MascaraBordes(g.Opcion(goFixedVertLine), g.Opcion(goFixedHorzLine)), celda);
            } else {
                d.UsarFuente(lienzo, col.Font(), col.Color());
                d.DibujarTexto(lienzo, g.TextoCelda(c, j), celda, Alinear(col.Alignment()), true);
                d.DibujarBordes(lienzo, MascaraBordes(g.Opcion(goVertLine), g.Opcion(goHorzLine)), celda);
            }
            izquierda = derecha;
        }
        arriba = abajo;
    }
    // The outline comes after the cells so that it lies on top of whatever they painted.
    if (grid.Bordes())
        d.DibujarBordes(lienzo, 15, total);
}

}  // namespace

// Prints the layout as designed, without data. The paper length and the title are set before the
// job starts, and the painting goes on the painter that IniciarTrabajo returns until
// TerminarTrabajo closes the job.
void ImprimirPrueba(const TPaginaFormato& pagina) {
    TImpresora& impresora = Impresora();
    const Escala e = EscalaImpresora();
    AsignarTamanoPapel(LargoPapelPrueba(pagina.Height()));
    impresora.SetTitulo(TituloPrueba(pagina));
    QPainter& lienzo = impresora.IniciarTrabajo();
    TFrmImpresorFormas d;
    d.SetEscala(e.sx, e.sy);
    // Goes from the last control to the first, so control 0 is painted last and ends up on top
    // where objects overlap.
    for (int i = pagina.ControlCount() - 1; i >= 0; --i) {
        const TObjetoEditor* o = pagina.Controls(i);
        const QRect r = e.R(o->BoundsRect());
        if (const auto* m = dynamic_cast<const TObjetoMemo*>(o)) {
            const auto* campo = dynamic_cast<const TObjetoCampo*>(o);
            d.UsarFuente(lienzo, m->Font(), m->Color());
            // There is no record to read from, so a field prints the number of its variable in the
            // place its value would take.
            d.DibujarTexto(lienzo, campo ? QString::number(campo->Variable()) : m->Text(), r, Alinear(m->Alignment()),
                           m->Bordes());
            if (m->Bordes())
                d.DibujarBordes(lienzo, 15, r);
        } else if (const auto* g = dynamic_cast<const TObjetoGrid*>(o)) {
            ImprimirGrid(d, lienzo, *g, e);
        } else if (const auto* im = dynamic_cast<const TObjetoImage*>(o)) {
            // An image object without a picture still prints its border.
            if (!im->Picture().isNull())
                lienzo.drawImage(r, im->Picture());
            if (im->Bordes())
                d.DibujarBordes(lienzo, 15, r);
        }
    }
    impresora.TerminarTrabajo();
}

// Prints a ruled sheet for measuring: a line every 10 page pixels, with each fifth one black and
// numbered. Any standard exception, the printer query included, cancels the job, shows a message
// and returns false.
bool ImprimirPlantilla(const TPaginaFormato& pagina) {
    TImpresora& impresora = Impresora();
    try {
        const Escala e = EscalaImpresora();
        impresora.SetTitulo(TituloPrueba(pagina));
        QPainter& lienzo = impresora.IniciarTrabajo();
        QFont fuente(QStringLiteral("Arial"));
        // A 7-point letter in printer dots: sy times the pixels per inch is the printer's
        // resolution, and a point is 1/72 inch. At 300 dots per inch that is 29.
        fuente.setPixelSize(std::max(1, int(std::lround(7 * e.sy * kPixelesPorPulgada / 72.0))));
        lienzo.setFont(fuente);
        const int ancho = pagina.Width(), alto = pagina.Height();
        for (int x = 0; x <= ancho; x += 10) {
            const bool marca = x % 50 == 0;
            lienzo.setPen(marca ? Qt::black : Qt::gray);
            lienzo.drawLine(e.X(x), 0, e.X(x), e.Y(alto));
            if (marca)
                lienzo.drawText(e.X(x) + e.X(1), lienzo.fontMetrics().ascent(), QString::number(x));
        }
        for (int y = 0; y <= alto; y += 10) {
            const bool marca = y % 50 == 0;
            lienzo.setPen(marca ? Qt::black : Qt::gray);
            lienzo.drawLine(0, e.Y(y), e.X(ancho), e.Y(y));
            if (marca)
                lienzo.drawText(e.X(1), e.Y(y) + lienzo.fontMetrics().ascent(), QString::number(y));
        }
        lienzo.setPen(Qt::black);
        // The right and bottom limits are drawn apart because the size need not be a multiple of
        // 10: on a page 125 wide the last ruled line is at 120.
        lienzo.drawLine(e.X(ancho), 0, e.X(ancho), e.Y(alto));
        lienzo.drawLine(0, e.Y(alto), e.X(ancho), e.Y(alto));
        impresora.TerminarTrabajo();
        return true;
    } catch (const std::exception&) {
        impresora.AbortarTrabajo();
        MensajeDlg(QStringLiteral("Problemas con la impresion"), QString(), mtInformation, mbOK);
        return false;
    }
}

// ---- Layouts in the database -------------------------------------------------------------------

std::vector<EntradaFormato> ListaFormatos() {
    TDMImpresion& dm = ModuloImpresion();
    dm.TblFormatos.Open();
    fb::Query q(dm.TblFormatos.Database(), dm.TblFormatos.Transaction(),
                QStringLiteral("SELECT CODIGO, NOMBRE FROM FORMATOS ORDER BY NOMBRE, CODIGO"));
    std::vector<EntradaFormato> lista;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        lista.push_back(
            {q.FieldByName(QStringLiteral("CODIGO")).AsInteger(), q.FieldByName(QStringLiteral("NOMBRE")).AsString()});
    return lista;
}

QStringList EntradasVariables() {
    TDMImpresion& dm = ModuloImpresion();
    dm.TblVariable.Open();
    QStringList lista;
    for (const EntradaVariable& v : ListaVariables(dm.TblVariable.Database(), dm.TblVariable.Transaction()))
        lista << v.texto;
    return lista;
}

// Saves the page and returns its code. A name of blanks counts as none and is refused before the
// database is touched. The code is read from formato after the save, so callers should keep the
// returned one and not their argument. The page takes the saved layout as its loaded one last, so
// an exception while saving leaves it as it was.
int GrabarPagina(TPaginaFormato& pagina, int codigo) {
    if (pagina.Caption().trimmed().isEmpty())
        throw ErrorImpresion(QStringLiteral("Formato sin nombre"));
    Formato formato = pagina.AFormato(codigo);
    ModuloImpresion().GrabarFormato(formato);
    pagina.SetFormatoCargado(formato);
    return formato.codigo;
}

}  // namespace impresion
