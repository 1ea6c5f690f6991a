#pragma once
// The numbered database changes and their bookkeeping, in one place for the
// creation of the databases (qvdb, the installer), the updater Actualiza and
// the start-up update of the back office and the till:
// - the change files of the scripts' cambios/ folder;
// - the lists of the update database dbupdate.aqw (VERSION for the store
//   database, CAMBIOS_CAJA for the till databases);
// - a target database's VERSION row and its CAMBIOS log.
//
// Change numbers are floating-point numbers compared as such: never cut to an
// integer and never narrowed below the precision they are stored with.
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace basedatos {

// A change number as the update database and CAMBIOS keep it (FLOAT columns).
using NumeroCambio = double;

// A change number as the logs show it: the shortest decimal text ('.' as the
// separator) that reads back as the stored number ("37", "36.5").
QString TextoCambio(NumeroCambio numero);

// A stored version text as the screens show it: the seed rows' commas
// become points ("0,0,4,7" gives "0.0.4.7", as VersionCambio::Texto()
// writes the later rows); the stored text itself is never changed.
QString TextoVersion(const QString& guardado);

// Version to which a change belongs.
struct VersionCambio {
    int mayor = 0;
    int menor = 0;
    int version = 0;
    int construccion = 0;
    // "MAYOR.MENOR.VERSION.CONSTRUCCION", the key of the change in CAMBIOS.
    QString Texto() const;
};

// The version the change files of this release belong to.
inline constexpr VersionCambio kVersionEntrega{0, 0, 5, 0};

// One numbered change: its statement, run as written (colons in it are the
// statement's own, EXECUTE BLOCK variables, not parameters).
struct Cambio {
    NumeroCambio numero = 0;
    VersionCambio version;
    QString sentencia;
    QString descripcion;
};

// Kinds of database a numbered change applies to ("-- bases:" line).
inline const QString kTienda = QStringLiteral("tienda");
inline const QString kCaja = QStringLiteral("caja");
inline const QString kComun = QStringLiteral("comun");

// One file of cambios/: NNNN.sql whose first line is "-- <description>",
// second line "-- bases: <kinds>", then exactly one statement.
struct CambioNumerado : Cambio {
    QStringList bases;
    QString archivo;
    int linea = 0;  // line of the statement in its file
};

// The numbered changes of the folder's cambios/ (the built-in scripts when
// empty), in ascending order, of version kVersionEntrega. Raises fb::Error
// naming the file when one breaks the layout above.
std::vector<CambioNumerado> LeerCambios(const QString& carpeta = {});

// ---- The update database ---------------------------------------------------

// The list of the update database: `version` holds the store database's
// changes, `cambios_caja` those of the till databases.
enum class Lista { Tienda, Caja };

// Writes every change into the lists of the kinds it applies to (store and
// till) of a new update database, in one transaction.
void InsertarCambios(fb::Database& actualizacion, const std::vector<CambioNumerado>& cambios);
// The highest change number of the list; 0 when it is empty.
NumeroCambio UltimoCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista);
// The changes numbered above desde, in ascending order.
std::vector<Cambio> CambiosPendientes(fb::Database& actualizacion, fb::Transaction& tr, Lista lista,
                                      NumeroCambio desde);
// The change of that number; false when the list has none.
[[nodiscard]] bool BuscarCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, NumeroCambio numero,
                                Cambio& cambio);

// ---- A target database's VERSION and CAMBIOS --------------------------------

inline const QString kHecho = QStringLiteral("Hecho");
inline const QString kFallo = QStringLiteral("Fallo");

// The target's VERSION row.
struct VersionDestino {
    QString version;  // VersionCambio::Texto() of its columns; empty when VERSION has no row
    QDate fecha;      // FECHA_ACTUALIZACION
    NumeroCambio cambio = 0;
};

// One row of the target's CAMBIOS log.
struct FilaCambios {
    NumeroCambio cambio = 0;
    QString estado;
    QString version;
};

// Until VERSION holds a row, a database made from the table script starts
// from that script's level: VERSION 0.0.4.7 with change 35, and CAMBIOS
// change 35 "Hecho" of "0,0,4,7" (the installer's own text).
void AsegurarVersion(fb::Database& destino);
// The updater's start on a database that lacks them: the tables VERSION and
// CAMBIOS, with the row of version 0.0.1.0 change 1 and its CAMBIOS row of
// "0,0,1,0". Tables already there are left as they are.
void CrearVersionYCambios(fb::Database& destino);

VersionDestino LeerVersion(fb::Database& destino, fb::Transaction& tr);
// Every CAMBIOS row, by change and version text.
std::vector<FilaCambios> LeerRegistros(fb::Database& destino, fb::Transaction& tr);
// The target's VERSION.CAMBIO; 0 when VERSION has no row.
NumeroCambio CambioActual(fb::Database& destino, fb::Transaction& tr);

// True when CAMBIOS holds a row for the version text and the number.
bool CambioRegistrado(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero);
// True when CAMBIOS records the number as "Hecho" under any version text.
bool CambioHecho(fb::Database& destino, fb::Transaction& tr, NumeroCambio numero);
// True when CAMBIOS records the number as "Hecho" under that version text: a
// change the run skips. A change recorded "Fallo" is run again.
bool CambioHechoEn(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero);
// Records the outcome of a change: the row of its version text and number
// gets the state, or a row is added. Raises fb::Error when no row was
// written.
void RegistrarCambio(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero,
                     const QString& estado);
// Moves every VERSION row behind the change to it: its number, VERSION,
// CONSTRUCCION and today's date (MAYOR and MENOR stay). A row already at or
// past the change is left alone.
void AvanzarVersion(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio);
// Runs the change's statement exactly as written.
void EjecutarSentencia(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio);

// Applies one change with its bookkeeping in one transaction of its own: the
// statement, its CAMBIOS row "Hecho" and, with avanzarVersion, VERSION moved
// to it stand or fall together, so an interruption (the program or the
// engine killed) leaves the change either applied and recorded or not at
// all. Before the statement runs, the object it makes is looked at: a table
// (or index, or key) that exists only in part, without a column, key or
// index its statement declares, raises fb::Error naming what is missing.
// A statement creating a table (a block's too) that the engine refuses
// because a creation it lost in a crash still holds the new table's number
// ("cannot create index" of the new table's key) is run again once that
// number is used up; the result is how many numbers were.
// Raises fb::Error when the change is not applied (nothing of it stays);
// the caller records it "Fallo" (RegistrarCambio) unless fb::Cancelado().
int AplicarCambio(fb::Database& destino, const Cambio& cambio, bool avanzarVersion);

// What of the object the change's statement makes (CREATE TABLE, CREATE
// INDEX, ALTER TABLE ... ADD CONSTRAINT) is missing while the object itself
// exists: "columna X", "llave primaria", "restricción PK_X", "índice X
// activo"... Empty when the object is absent or complete, or the statement
// makes none of these.
QStringList PartesFaltantes(fb::Database& destino, fb::Transaction& tr, const QString& sentencia);

}  // namespace basedatos
