#pragma once
// The numbered changes of the update database dbupdate.aqw and their
// bookkeeping in a target database (its VERSION row and CAMBIOS log), shared
// by the updater Actualiza and the start-up update of the back office and the
// till.
//
// Change numbers are floating-point numbers compared as such: never cut to an
// integer and never narrowed below the precision they are stored with.
#include "platform/Firebird.h"

#include <QString>
#include <vector>

namespace actualizacion {

// The list of the update database: `version` holds the store database's
// changes, `cambios_caja` those of the till databases.
enum class Lista { Tienda, Caja };

struct Cambio {
    double numero = 0;
    int mayor = 0;
    int menor = 0;
    int version = 0;
    int construccion = 0;
    QString sentencia;
    QString descripcion;
    // "MAYOR.MENOR.VERSION.CONSTRUCCION", the key of the change in CAMBIOS.
    QString TextoVersion() const;
};

inline const QString kHecho = QStringLiteral("Hecho");
inline const QString kFallo = QStringLiteral("Fallo");

// A change number as the logs show it: the shortest decimal text ('.' as the
// separator) that reads back as the stored number ("37", "36.5").
QString TextoCambio(double numero);

// Connection to a database as the engine administrator SYSDBA, whose
// password is an installation setting; an empty server means the embedded
// engine.
fb::Conexion ConexionMotor(const QString& servidor, const QString& ruta);

// The target's VERSION.CAMBIO; 0 when VERSION has no row.
double CambioActual(fb::Database& destino, fb::Transaction& tr);
// The highest change number of the list; 0 when it is empty.
double UltimoCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista);
// The changes numbered above desde, in ascending order.
std::vector<Cambio> CambiosPendientes(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, double desde);
// The change of that number; false when the list has none.
bool BuscarCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, double numero, Cambio& cambio);

// True when CAMBIOS holds a row for the version text and the number.
bool CambioRegistrado(fb::Database& destino, fb::Transaction& tr, const QString& version, double numero);
// True when CAMBIOS records the number as "Hecho" under any version text.
bool CambioHecho(fb::Database& destino, fb::Transaction& tr, double numero);
// Records the outcome of a change: the row of its version text and number
// gets the state, or a row is added. Raises fb::Error when no row was
// written.
void RegistrarCambio(fb::Database& destino, fb::Transaction& tr, const QString& version, double numero,
                     const QString& estado);
// Moves every VERSION row behind the change to it: its number, VERSION,
// CONSTRUCCION and today's date (MAYOR and MENOR stay). A row already at or
// past the change is left alone.
void AvanzarVersion(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio);
// Runs the change's statement exactly as written: colons in it are the
// statement's own (EXECUTE BLOCK variables), not parameters.
void EjecutarSentencia(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio);

// A unique index or a primary or unique key refused the statement's row.
bool EsDuplicado(const fb::Error& error);

// True when the database has a table or view of that name.
bool ExisteTabla(fb::Database& db, fb::Transaction& tr, const QString& nombre);

}  // namespace actualizacion
