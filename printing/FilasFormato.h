#pragma once
// Print layouts as the store keeps them: one FORMATOS row per layout (code,
// name, page size) and, in FORMAS, one row per object of the page and one
// row per column of each detail grid. The layout loader, the renderer and
// the designer read and write layouts through this unit only, so the row
// format has one reading and one writing:
//
// - Objects (CLASE below 100) come in INDICE_PRIMARIO order, which is the
//   page's stacking order from the bottom object to the top one. A detail
//   grid's row is followed at once by its column rows (CLASE 100 + n,
//   CADENA01 the grid's name, VALOR02 the index n), in column order.
// - Each kind of row fills its own columns (see ObjetoFormato) and leaves
//   the rest NULL; a NULL number reads as 0 and a NULL text as "".
// - Flags are "S" or "N"; only exactly "S" reads as yes. Alignment words
//   read without regard to case. Font styles are the sum of 1 italic,
//   2 underline, 4 bold and 8 strike-out. Colours keep their stored value
//   (printing/Colores.h draws them). Positions and sizes are whole design
//   pixels of a 96-ppi screen; font sizes are points.
// - Names are cut to 30 characters and the CADENA texts to 20 when stored;
//   texts are Latin-1. An image keeps the bytes of its BMP file in TEXTO.
//
// A layout is written whole, in a transaction of its own that commits
// nothing else and rolls back whole on failure: its FORMATOS row is updated
// or inserted, its FORMAS rows are deleted and its objects inserted again
// with new keys from the generator GEN_FORMAS.
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Declared only: the Gui header holds the whole painting stack, and most of
// the sources that read layouts never touch a picture.
class QImage;

namespace impresion {

// An error of the print-form engine itself: a stored layout that cannot be
// read as one (a column of an object that is not a grid, an unknown kind of
// object), a layout table used before it was bound to a database.
class ErrorImpresion : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

inline constexpr int kLargoNombreFormato = 30;  // FORMATOS.NOMBRE
inline constexpr int kLargoCadena = 20;         // FORMAS.CADENA01 ... CADENA20
// Design pixels are pixels of the designing screen: 96 per inch.
inline constexpr int kPixelesPorPulgada = 96;
inline constexpr int kAnchoFormatoNuevo = 769;
inline constexpr int kAltoFormatoNuevo = 1056;
// CLASE of the column rows: 100 + the column's index.
inline constexpr int kClaseColumna = 100;

// CLASE of the object rows.
enum class ClaseObjeto { Texto = 1, Campo = 2, Detalle = 4, Imagen = 6, Marco = 10 };

// The stem of the names of a kind's objects: "Texto", "Campo", "Detalle",
// "Imagen", "Marco".
QString RaizNombre(ClaseObjeto clase);

// ---- Encodings --------------------------------------------------------------

// Only exactly "S" is yes; "N", any other text and NULL ("") are no.
bool EsSi(const QString& estado);
// "S" or "N".
QString Bandera(bool si);

enum class Alineacion { Izquierda, Derecha, Centro };
// "Derecha" and "Centro" in any case; anything else (NULL too) is left.
Alineacion LeerAlineacion(const QString& palabra);
// "Izquierda", "Derecha" or "Centro".
QString PalabraAlineacion(Alineacion alineacion);

struct EstiloFuente {
    bool cursiva = false;    // 1
    bool subrayada = false;  // 2
    bool negrita = false;    // 4
    bool tachada = false;    // 8
    bool operator==(const EstiloFuente&) const = default;
};
// Strike-out at 8 or more (then 8 less), bold at 4 or more of the rest (then
// 4 less), underline at 2 or more of what remains (then 2 less), italic at 1.
EstiloFuente LeerEstilo(int codigo);
// 0 to 15.
int CodigoEstilo(const EstiloFuente& estilo);

// Print forms of a detail grid (CADENA06); an empty one reads as static.
inline const QString kEstatica = QStringLiteral("Estática");
inline const QString kDinamica = QStringLiteral("Dinámica");

// The picture of an image object; a null image when the bytes are not a BMP.
QImage LeerImagenBmp(const QByteArray& bmp);
// The bytes of the picture's BMP file, as an image object stores them.
QByteArray ImagenABmp(const QImage& imagen);

// ---- The layout ---------------------------------------------------------------

struct Fuente {
    QString nombre;
    int tamano = 0;    // points
    qint32 color = 0;  // stored colour value
    EstiloFuente estilo;
    bool operator==(const Fuente&) const = default;
};

// One column of a detail grid (a row of CLASE 100 + its index).
struct ColumnaDetalle {
    QString titulo;                                       // TEXTO
    int ancho = 0;                                        // VALOR03
    Fuente fuente;                                        // data: CADENA02, VALOR05, VALOR06, VALOR07
    Alineacion alineacion = Alineacion::Izquierda;        // data: CADENA04
    qint32 color = 0;                                     // data background: VALOR12
    Fuente fuenteTitulo;                                  // CADENA03, VALOR08, VALOR09, VALOR10
    Alineacion alineacionTitulo = Alineacion::Izquierda;  // CADENA05
    qint32 colorTitulo = 0;                               // VALOR13
    int variable = 0;                                     // VALOR11; 0 none
    bool operator==(const ColumnaDetalle&) const = default;
};

// One object of the page. The common columns belong to every kind; the
// others only to the kinds named beside them.
struct ObjetoFormato {
    ClaseObjeto clase = ClaseObjeto::Texto;  // CLASE
    QString nombre{};                        // CADENA01, unique within the layout
    int arriba = 0;                          // VALOR01
    int izquierda = 0;                       // VALOR02
    int ancho = 0;                           // VALOR03
    int alto = 0;                            // VALOR04
    bool congelado = false;                  // ESTADO01
    bool bordes = false;                     // ESTADO07: text, field, grid, image
    qint32 color = 0;                        // VALOR12 background: text, field, grid
    // Text and field.
    QString texto{};                                // TEXTO: the text, or the field's label
    Fuente fuente{};                                // CADENA02, VALOR05, VALOR06, VALOR07
    Alineacion alineacion = Alineacion::Izquierda;  // CADENA04
    // Field.
    int variable = 0;            // VALOR11 (VARIABLES.CODIGO)
    bool soloHojaFinal = false;  // ESTADO08
    // Detail grid.
    QString formaImpresion = kEstatica;      // CADENA06
    int altoRenglon = 0;                     // VALOR05
    int altoTitulo = 0;                      // VALOR06
    bool titulos = false;                    // ESTADO02
    bool lineasHorizontales = false;         // ESTADO03
    bool lineasVerticales = false;           // ESTADO04
    bool lineasHorizontalesTitulo = false;   // ESTADO05
    bool lineasVerticalesTitulo = false;     // ESTADO06
    std::vector<ColumnaDetalle> columnas{};  // its column rows, by index
    // Image.
    QByteArray imagen{};  // TEXTO: a BMP file

    bool EsDinamica() const { return formaImpresion == kDinamica; }
    bool operator==(const ObjetoFormato&) const = default;
};

struct Formato {
    int codigo = 0;                      // CODIGO
    QString nombre;                      // NOMBRE
    int modulo = 0;                      // MODULO as read; always written 0
    int ancho = kAnchoFormatoNuevo;      // ANCHO
    int alto = kAltoFormatoNuevo;        // ALTO
    std::vector<ObjetoFormato> objetos;  // from the bottom object to the top one
    bool operator==(const Formato&) const = default;
};

// ---- Reading ------------------------------------------------------------------

// Reads the layout of the code through the caller's transaction; false when
// FORMATOS has no row of it. A column row goes to the first object read
// before it whose name is its CADENA01 (exactly); it is skipped when there
// is none and raises ErrorImpresion when that object is not a grid. As the
// loader builds a grid, a grid's first column row makes its first column
// (index 0 sets it, any other index finds a "Columna1" there and inserts
// after it); later rows of index 0 set the first column again, of any other
// index insert a column at that index. A grid without column rows has none.
// Raises ErrorImpresion for an object row of an unknown kind, fb::Error when
// the database fails.
[[nodiscard]] bool LeerFormato(fb::Database& db, fb::Transaction& tr, int codigo, Formato& formato);

// The layout's detail grids ordered by their top edge (grids of one top in
// their stacking order): grid 1 first.
std::vector<const ObjetoFormato*> DetallesPorArriba(const Formato& formato);

// The position (from 1) of the grid named nombre among the layout's grids
// ordered by their top edge: the last one whose name, trimmed, is nombre
// trimmed; 1 when none is. Grid 1 prints the detail lines, the others the
// second data set.
int NumeroDetalle(const Formato& formato, const QString& nombre);

// ---- Writing ------------------------------------------------------------------

// Writes the layout whole in a transaction of its own on db, as above;
// usuario goes into CODIGO_USUARIO of every inserted row. An existing
// FORMATOS row keeps its CODIGO_USUARIO and date. Raises fb::Error, after
// rolling everything back, when the database refuses any step.
void GrabarFormato(fb::Database& db, const Formato& formato, int usuario);

// Deletes the layout's FORMAS rows and its FORMATOS row in a transaction of
// its own. Raises fb::Error, after rolling back, when the database refuses.
void EliminarFormato(fb::Database& db, int codigo);

// The statements of GrabarFormato and EliminarFormato that name a layout,
// as sent: the code always travels as the parameter :CODIGO.
QStringList SentenciasFormato();

// ---- Print variables as the designer lists them ---------------------------------

// One entry per VARIABLES row: "031  Total Iva".
struct EntradaVariable {
    int codigo = 0;
    QString texto;
};

// The entry's text: the code with at least three digits, two blanks, the name.
QString TextoEntradaVariable(int codigo, const QString& nombre);
// The number of an entry: its text before the first blank as an integer; 0
// when that is not a whole number.
int NumeroEntradaVariable(const QString& texto);
// What a field or column shows when its number has no entry.
inline const QString kCampoIndefinido = QStringLiteral("0 Campo indefinido");

// Every VARIABLES row, whatever its group, by CODIGO (a number of two groups
// gives two entries).
std::vector<EntradaVariable> ListaVariables(fb::Database& db, fb::Transaction& tr);

}  // namespace impresion
