#pragma once
// What the layout designer does to a page, without its widgets: the edges an
// object is grabbed by, sizing that swaps crossed edges, the selection and
// its box, band selection, alignment, the keyboard moves, deletion, the rows
// of the property inspector and how their values apply, the column list's
// operations, the test print and the measuring template, and the layout list
// with saving and deleting. The designer screen (printing/UntEditorFormas.h)
// calls these; tests call them directly.
//
// Saving and deleting go through the print data module's writer, each in a
// transaction of its own with the layout code bound as a parameter: a failed
// save leaves the stored layout as it was and commits no other screen's work.
#include "printing/ObjetosFormato.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace impresion {

class TFrmImpresorFormas;

// ---- Edges and sizing ---------------------------------------------------------------

// The edges a point of an object lies on: 1 top (y < 3), 2 left (x < 3),
// 4 right (x > width - 4), 8 bottom (y > height - 4); 0 inside.
enum : int { kBordeArriba = 1, kBordeIzquierdo = 2, kBordeDerecho = 4, kBordeAbajo = 8 };
int BordeEnPunto(const QPoint& punto, const QSize& tamano);

// The rectangle after the edges of the handle moved by (dx, dy); an edge
// that passes the opposite one swaps with it, and the handle follows the
// swap (so the drag goes on moving the same side of the pointer).
struct TRedimension {
    QRect rect;
    int borde = 0;
};
TRedimension Redimensionar(const QRect& rect, int borde, int dx, int dy);

// ---- The selection -----------------------------------------------------------------------

// The selected objects in the order they were chosen (the first is the
// reference of alignment).
class TSeleccion {
public:
    const std::vector<TObjetoEditor*>& Objetos() const { return objetos_; }
    int Count() const { return int(objetos_.size()); }
    bool Vacia() const { return objetos_.empty(); }
    bool Contiene(const TObjetoEditor* objeto) const;
    void Agregar(TObjetoEditor* objeto);
    void Quitar(const TObjetoEditor* objeto);
    void Vaciar() { objetos_.clear(); }
    // The smallest rectangle holding every member; empty when none.
    QRect Caja() const;

    // A left click: the object alone (frozen: nobody); with Ctrl it leaves
    // the selection when in, or joins it when out and not frozen.
    void ClicIzquierdo(TObjetoEditor* objeto, bool ctrl);
    // A right click adds the object when it is not in, frozen or not.
    void ClicDerecho(TObjetoEditor* objeto);
    // Every object of the page that is not frozen and meets the band (edges
    // touching count), the band running from one corner to the opposite
    // one, drawn either way.
    void Banda(const TPaginaFormato& pagina, const QPoint& desde, const QPoint& hasta);
    void MarcarTodo(const TPaginaFormato& pagina);

    // Each member after the first takes the first's edge.
    enum class Borde { Izquierdo, Derecho, Superior, Inferior };
    void Alinear(Borde borde);

    // Ctrl with an arrow: every member moves one pixel (dx, dy) while the
    // box stays inside the page; nothing when the current object is frozen.
    // True when something moved.
    bool Mover(const TPaginaFormato& pagina, const TObjetoEditor* actual, int dx, int dy);

    // Frees every member that is not frozen; the selection empties. The
    // number freed.
    int Borrar(TPaginaFormato& pagina);

private:
    std::vector<TObjetoEditor*> objetos_;
};

// Shift with an arrow moves the right (left/right) or bottom (up/down) edge
// one pixel; Alt the left or top edge. Edges that cross swap.
void MoverBorde(TObjetoEditor& objeto, bool alt, int dx, int dy);

// "¿Está seguro de borrar este elemento?" / "... estos elementos?".
QString PreguntaBorrar(int seleccionados);

// ---- The property inspector ----------------------------------------------------------------

enum class ModoInspector { Cerrado, Formato, Objeto, Columna };

// One row: name, value and the kind of its editor (T, I, A, B, H, C, D, F,
// L, P or +).
struct FilaPropiedad {
    QString nombre;
    QString valor;
    QChar tipo;
    bool operator==(const FilaPropiedad&) const = default;
};

// The rows, each placed before the first whose name is greater by its
// Latin-1 bytes.
class TFilasPropiedades {
public:
    const std::vector<FilaPropiedad>& Filas() const { return filas_; }
    int Count() const { return int(filas_.size()); }
    const FilaPropiedad& operator[](int i) const { return filas_.at(size_t(i)); }
    FilaPropiedad& operator[](int i) { return filas_.at(size_t(i)); }
    int IndiceDe(const QString& nombre) const;
    void Agregar(FilaPropiedad fila);
    void Insertar(int indice, FilaPropiedad fila);
    void Quitar(int indice);
    void Vaciar() { filas_.clear(); }

private:
    std::vector<FilaPropiedad> filas_;
};

// "Si"/"No"; any case of "si" reads as yes, anything else as no.
QString SiNo(bool si);
bool LeerSi(const QString& valor);
// The variable list's entry of a number, kCampoIndefinido when it has none.
QString EntradaDeVariable(const QStringList& variables, int numero);

TFilasPropiedades FilasFormato(const TPaginaFormato& pagina);
TFilasPropiedades FilasObjeto(const TObjetoEditor& objeto, const QStringList& variables);
TFilasPropiedades FilasColumna(const TImpColumn& columna, const QStringList& variables);

// A click on the name of the row: "+Títulos" (object mode, on a grid with
// titles) and "+Título" (column mode) insert their three rows under it and
// turn to "-"; a "-" row removes the three under it. True when it changed.
bool AlternarSeccion(TFilasPropiedades& filas, int indice, ModoInspector modo, const TObjetoEditor* actual,
                     const TImpColumn* columna);

// Whether the value of a row of that kind can be typed.
bool FilaEscribible(QChar tipo, ModoInspector modo, const TObjetoEditor* actual);
// A key typed into an "I" row: digits and Backspace only.
bool TeclaEntera(QChar tecla);
// The choices of a pick-list kind (A, B, H, C, D); empty for the others.
QStringList ListaDeTipo(QChar tipo, const QStringList& variables);
// A double click on a pick-list value: the next entry, the first after the
// last or for a value not listed.
QString SiguienteDeLista(const QStringList& lista, const QString& valor);

// What a value applies to.
struct TDestinoPropiedad {
    ModoInspector modo = ModoInspector::Cerrado;
    TPaginaFormato* pagina = nullptr;
    TObjetoEditor* actual = nullptr;
    const TSeleccion* seleccion = nullptr;
    // Column mode: the grid, its column chosen in the object list and the
    // columns selected in the column list.
    TObjetoGrid* grid = nullptr;
    int columna = -1;
    std::vector<int> columnas;
};

// Applies the row's value (an empty value is not applied). Numbers are
// whole; a number too large raises ErrorConversion. True when applied.
bool AplicarPropiedad(const TDestinoPropiedad& destino, const QString& nombre, const QString& valor);

// "Forma de impresión": a dynamic grid is one data row plus 2 pixels high
// without titles, two data rows plus 3 with them; going back to another
// form restores the height the grid was loaded with (a grid placed since
// keeps its height). The value is stored as typed.
void AsignarFormaImpresion(TObjetoGrid& grid, const QString& forma);

// The colour a cancelled colour dialog leaves: the first selected text,
// field or grid object's; applied to every selected one of those kinds.
TObjetoEditor* PrimeroConColor(const TSeleccion& seleccion);
void AplicarColor(const TSeleccion& seleccion, qint32 color);
TObjetoEditor* PrimeroConFuente(const TSeleccion& seleccion);
void AplicarFuente(const TSeleccion& seleccion, const Fuente& fuente);

// ---- The column list -------------------------------------------------------------------------

// "Columna" and the smallest number from 1 no column title of the grid uses.
QString NuevoTituloColumna(const TRejillaImpresion& rejilla);
// Inserts a column at k with that title and no variable.
void CrearColumna(TRejillaImpresion& rejilla, int k);

// ---- Printing ----------------------------------------------------------------------------------

// The paper length in tenths of a millimetre of a page of that height.
int LargoPapelPrueba(int alto);
// The test print on the program's printer: paper length, job "Prueba de
// impresión formato " + name, objects from the top down. The print dialog
// comes first (the screen's).
void ImprimirPrueba(const TPaginaFormato& pagina);
// The measuring template; false (job aborted, "Problemas con la impresion"
// shown) on failure.
bool ImprimirPlantilla(const TPaginaFormato& pagina);
QString TituloPrueba(const TPaginaFormato& pagina);

// ---- Layouts in the database -------------------------------------------------------------------

struct EntradaFormato {
    int codigo = 0;
    QString nombre;
};
// FORMATOS by NOMBRE, then CODIGO, through the print data module's tables.
std::vector<EntradaFormato> ListaFormatos();
// The variable list entries, by code.
QStringList EntradasVariables();

// Saves the page as layout codigo (0: a new code from GenerarCodigo) and
// returns its code; the page's loaded layout becomes what was written.
// Raises ErrorImpresion "Formato sin nombre" for a name of blanks, fb::Error
// when the database refuses (nothing written).
int GrabarPagina(TPaginaFormato& pagina, int codigo);

}  // namespace impresion
