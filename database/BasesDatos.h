#pragma once
// Creation of the suite's databases from the scripts: the store database
// (table script, then every numbered change), the till template, the common
// database and the update database that holds the numbered changes.
//
// The scripts are built into the library (resource folder ":/basedatos");
// every routine takes another folder of the same layout (sql/, cambios/) when
// one is given. An existing target file is never touched, and a creation that
// fails leaves no file behind. A file is filled with forced writes off and
// left with them on (off only when the connection data asks for it).
#include "database/CambiosNumerados.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace basedatos {

// The target file already exists; nothing was created or changed.
class ArchivoExistente : public fb::Error {
public:
    explicit ArchivoExistente(const QString& ruta, const QString& mensaje = {});
    const QString& Ruta() const { return ruta_; }

private:
    QString ruta_;
};

// The built-in script folder (a Qt resource path).
QString CarpetaScripts();

struct DatosAlmacen {
    int codigo = 1;
    QString descripcion;
    QString identificacion;
    QString verificacion;
};

// Each routine below raises ArchivoExistente when the target file exists, and
// fb::Error (fb::ErrorScript naming the script and line when a statement
// fails) for bad input or a failed creation; the file is then gone again.

// The store database's layout alone: tables, then the numbered changes
// (recorded in VERSION and CAMBIOS as the updater records them), then the
// store's own ALMACEN row. The installation uses CrearBaseDatosTienda.
void CrearBaseTienda(const fb::Conexion& conexion, const DatosAlmacen& almacen, const QString& carpeta = {});

// What the installation gives to the creation of a store database.
struct DatosTienda {
    DatosAlmacen almacen;
    QDate periodoInicial;              // PARAMETROS_GENERALES.PERIODO_INICIAL; today when not given
    QString claveAdministrador;        // password of user 1, ADMINISTRADOR
    QString claveCajero;               // the installation's initial password of user 2, CAJERO
    QString rutaComun;                 // QUORVIXX.ZVQ, on the same server as the store database
    bool divisionTerritorial = false;  // also PAIS, DEPARTAMENTO and CIUDAD with their rows, as the
                                       // updater's first run leaves them (qvdb, the demo)
};

// Steps of the store creation, reported as each begins.
enum class PasoTienda { Cuentas, Esquema, Cambios, Complementos, Datos, Completar, Permisos };

// Progress report: the step, its per cent of the whole, and the database
// connection the step works on (for a progress bar; tests read it).
using AvanceTienda = std::function<void(PasoTienda paso, int porcentaje, fb::Database& db)>;

// The complete store database of an installation, on a server (servidor
// "host" or "host/port") or with the embedded engine (servidor empty),
// created with forced writes off. On a server: created as SYSDBA, the
// accounts of UntQuorvi_FB_Utilidades when QUORVIADMON is not accepted, and
// the rights of QUORVIADMON; embedded: created as QUORVIADMON, its owner.
// Then the exception RDB$QVPERMISO; as QUORVIADMON (owner of every object)
// the external functions and tables, the numbered changes,
// the procedures, objects and queries, the seed rows, layouts and menu, the
// store's ALMACEN row and first period; then the completion as SYSDBA
// (layouts 1000-1015 of the store, roundings, TURNO 1, USUARIO 2, CAJA 1,
// menu options taken out, the standard e-invoicing catalogs copied from
// rutaComun), the public account's rights, and forced writes on.
// The users' passwords are stored enciphered and may not be empty.
// Raises ArchivoExistente ("No se borró el archivo <path>") when the file
// exists, and fb::Error "Error en la creación de la base de datos: <reason>"
// for anything else; the half-made file is then gone.
void CrearBaseDatosTienda(const QString& servidor, const QString& rutaBase, const DatosTienda& datos,
                          const QString& carpeta = {}, const AvanceTienda& avance = {});

// Fills the standard e-invoicing catalogs (FEL_STANDARD_UNSPSC,
// FEL_UNITS_QUANTITY, FEL_PAYMENTMEANS) of the store database db from the
// common database at conexionComun, read as QUORVIADMON with clave (a bound
// parameter, never part of the statement). An empty catalog is copied whole,
// the codes with their active and created-by-user flags; with
// recargarMediosPago (the back office's update) FEL_PAYMENTMEANS is emptied
// and copied again in every case, so an empty one gets the rows too.
void CopiarCatalogosEstandar(fb::Database& db, const QString& conexionComun, const QString& clave,
                             bool recargarMediosPago);

// Whether the database lacks the territorial division: no DEPARTAMENTO, or
// one without rows (a run of the script below cut short).
bool FaltaDivisionTerritorial(fb::Database& db);

// The Colombian territorial division (sql/territorial.sql, made from the
// published DIVIPOLA lists): PAIS and DEPARTAMENTO when missing, the country,
// the 33 departments and the municipalities in CIUDAD, whose current columns
// the numbered changes give. Every row goes in one transaction; a second run
// writes the same rows again. Raises fb::ErrorScript when a statement fails.
void CrearDivisionTerritorial(fb::Database& db, const QString& carpeta = {});

// The till template QVESTPS.PJQ: the till's tables and the till changes;
// with divisionTerritorial also the territorial division, as the template is
// shipped (qvdb): the tills' day files are copies of it. Made by another
// account than QUORVIADMON, it grants QUORVIADMON the database's
// administrator role, which the tills connect with.
void CrearPlantillaCaja(const fb::Conexion& conexion, const QString& carpeta = {}, bool divisionTerritorial = false);

// The common database QUORVIXX.ZVQ, with the standard catalogs' rows of the
// published lists (sql/comun_datos.sql): units of quantity and payment means.
void CrearBaseComun(const fb::Conexion& conexion, const QString& carpeta = {});

// The update database dbupdate.aqw: every change in VERSION (store) and the
// till changes in CAMBIOS_CAJA.
void CrearBaseActualizacion(const fb::Conexion& conexion, const QString& carpeta = {});

// The store database's mark of an installed till (CAJA.INSTALADA "S"), as
// the installer leaves it once the till is installed, in a transaction of
// its own. Raises plataforma::Error when the store has no such till, and
// fb::Error as the engine refuses; nothing is changed then.
void MarcarCajaInstalada(fb::Database& tienda, int caja);

}  // namespace basedatos
