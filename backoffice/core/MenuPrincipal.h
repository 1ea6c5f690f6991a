#pragma once
// The back office's main menu without its window: the logged-in user's
// options (MENUUSR, the rights of the back office, with their captions from
// MENUPRINCIPAL) filtered by module, the table of the screen each option
// opens, and the steps the main window runs before a screen opens and as it
// is created. The window TFrmPsPrincipal (backoffice/core/UntPsPrincipal.h)
// calls them.
#include "platform/Firebird.h"

#include <QList>
#include <QString>

#include <vector>

// The option last opened from the menu tree. The screens that serve several
// options (the reports, the document capture) read it as they are created.
extern int OpcionSeleccionada;

// The module numbers of the four module buttons.
inline constexpr int kModuloConsultas = 200;
inline constexpr int kModuloProductos = 1200;
inline constexpr int kModuloClientes = 2200;
inline constexpr int kModuloHerramientas = 5200;
// The filter of an empty list: no option has this number.
inline constexpr int kOpcionInexistente = 100000;

inline const QString kMensajeSinProductos =
    QStringLiteral("No posee productos. Por favor verifique la cartilla de productos");

// One node of the tree: a MENUUSR row with the caption and picture of its
// MENUPRINCIPAL row (32 a group, 33 an option that opens a screen).
struct TOpcionMenu {
    int Opcion = 0;
    int Padre = 0;
    QString NombreOpcion;
    int Imagen = 0;
    bool operator==(const TOpcionMenu&) const = default;
};

// The modules that show together under a button's number: 2200 with 3200,
// 5200 with 4200, 6200 and 7200; any other number alone.
QList<int> ModulosDeBoton(int modulo);
// The first option a module button selects: 231, 1206, 2201, 4231; 0 for
// other numbers (which expand the whole tree instead).
int PrimeraOpcionModulo(int modulo);

// The options of one user. Cargar reads them again (the users screen and the
// imports change them while the window is open).
class TMenuUsuario {
public:
    // Reads the user's MENUUSR rows, with their captions, through tr. Raises
    // fb::Error.
    void Cargar(fb::Transaction& tr, int usuario);
    const QList<TOpcionMenu>& Filas() const { return filas_; }
    bool Vacio() const { return filas_.isEmpty(); }

    // The option numbers of a module: the rows of the module (the option is
    // one of its numbers, or its parent is), each followed by nothing and
    // preceded by its descendants among the user's rows, depth first.
    QList<int> ListaModulo(int modulo) const;
    // FiltrarMenuModulo's rows: those whose option or parent is in the
    // module's list, by option number; none when the list is empty.
    QList<TOpcionMenu> FiltrarModulo(int modulo) const;

private:
    void Descendientes(int padre, QList<int>& lista, QList<int>& camino) const;
    QList<TOpcionMenu> filas_;
};

// How the dispatcher opens an option's screen.
struct TOpcionPantalla {
    int Opcion;
    const char* Clase;       // the form class, "TFrmPsCartillaProductos"
    bool Modal;              // shown as a modal dialog
    bool RequiereProductos;  // refused with kMensajeSinProductos without products
    bool MaximizarMarco;     // the frame is maximised before the screen is made
    int Subsistema;          // the part of the back office that builds the screen
};
// Every option that opens a screen, one row each, by option number.
const std::vector<TOpcionPantalla>& TablaOpciones();
// The row of an option; null for group nodes and the older numbering.
const TOpcionPantalla* BuscarOpcion(int opcion);

// What the main window reads of the store's ALMACEN row: its name and NIT
// for the frame's labels and the daily copy's folder.
struct TDatosAlmacenPrincipal {
    QString Descripcion;
    QString Nit;  // NitCompleto
    QString RutaBackup;
};
// The first ALMACEN row (empty fields when there is none). Raises fb::Error.
TDatosAlmacenPrincipal LeerAlmacenPrincipal(fb::Transaction& tr);

// "SELECT COUNT(*) FROM PRODUCTO" gives more than 0. Raises fb::Error.
bool HayProductos(fb::Transaction& tr);

// The repairs run before each option opens, in this order, each committed in
// a transaction of its own on db: RESUMEND lines of class 'E' carry a
// negative quantity and value, and the opening balances and costs of
// SALDOS_INVENTARIO are never null. The first that fails is rolled back and
// stops the rest; returns how many were committed (3 when all were).
int RepararDatosOpcion(fb::Database& db);

// At database change kCambioGeneradorFormatos, GEN_FORMATOS is set to the
// highest FORMATOS code plus 1 (nothing when there is no layout), committed
// in its own transaction. Returns whether it was set. Raises fb::Error.
inline constexpr int kCambioGeneradorFormatos = 69;
bool AjustarGeneradorFormatos(fb::Database& db, int cambio);
