#pragma once
// Creation of the suite's databases from the scripts: the store database
// (table script, then every numbered change), the till template, the common
// database and the update database that holds the numbered changes.
//
// The scripts are built into the library (resource folder ":/basedatos");
// every routine takes another folder of the same layout (sql/, cambios/) when
// one is given. An existing target file is never touched, and a creation that
// fails leaves no file behind.
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace basedatos {

// The target file already exists; nothing was created or changed.
class ArchivoExistente : public fb::Error {
public:
    explicit ArchivoExistente(const QString& ruta);
    const QString& Ruta() const { return ruta_; }

private:
    QString ruta_;
};

// Kinds of database a numbered change applies to ("-- bases:" line).
inline const QString kTienda = QStringLiteral("tienda");
inline const QString kCaja = QStringLiteral("caja");
inline const QString kComun = QStringLiteral("comun");

// Version to which the changes of this release belong.
struct VersionCambio {
    int mayor = 0;
    int menor = 0;
    int version = 5;
    int construccion = 0;
    QString Texto() const;   // "M.m.v.c"
};

// One file of cambios/: NNNN.sql whose first line is "-- <description>",
// second line "-- bases: <kinds>", then exactly one statement.
struct CambioNumerado {
    int numero = 0;
    QString descripcion;
    QStringList bases;
    QString sentencia;       // the statement as the updater runs it
    QString archivo;
    int linea = 0;           // line of the statement in its file
    VersionCambio version;
};

// The built-in script folder (a Qt resource path).
QString CarpetaScripts();

// The numbered changes of the folder, in ascending order. Raises fb::Error
// naming the file when one breaks the layout above.
std::vector<CambioNumerado> LeerCambios(const QString& carpeta = {});

struct DatosAlmacen {
    int codigo = 1;
    QString descripcion;
    QString identificacion;
    QString verificacion;
};

// Each routine below raises ArchivoExistente when the target file exists, and
// fb::Error (fb::ErrorScript naming the script and line when a statement
// fails) for bad input or a failed creation; the file is then gone again.

// The store database QVADPS<store>.PJQ: tables, then the numbered changes
// (recorded in VERSION and CAMBIOS as the updater records them), then the
// store's own ALMACEN row.
void CrearBaseTienda(const fb::Conexion& conexion, const DatosAlmacen& almacen, const QString& carpeta = {});

// The till template QVESTPS.PJQ: the till's tables and the till changes.
void CrearPlantillaCaja(const fb::Conexion& conexion, const QString& carpeta = {});

// The common database QUORVIXX.ZVQ.
void CrearBaseComun(const fb::Conexion& conexion, const QString& carpeta = {});

// The update database dbupdate.aqw: every change in VERSION (store) and the
// till changes in CAMBIOS_CAJA.
void CrearBaseActualizacion(const fb::Conexion& conexion, const QString& carpeta = {});

}  // namespace basedatos
