#pragma once
// Steps shared by the creations of BasesDatos.cpp and CreacionTienda.cpp;
// not for use outside the database library.
#include "database/BasesDatos.h"

#include <QString>
#include <vector>

namespace basedatos::detalle {

// The given script folder, or the built-in one when empty.
QString Carpeta(const QString& carpeta);

// The file behind a connection path when it can be checked from here: a plain
// path (embedded engine) or a server on this machine; empty otherwise.
QString ArchivoLocal(const QString& ruta);

// Detaches and deletes a half-made database; the file goes even when the
// engine cannot drop it any more.
void Descartar(fb::Database& db, const QString& archivo);

// The file's text (UTF-8, as the source tree keeps it). Raises fb::Error
// naming the file when it cannot be read.
QString LeerTexto(const QString& ruta);

// Runs the changes of one kind of database in order, each with its record
// (when registrar) in one transaction of its own.
void AplicarCambios(fb::Database& db, const std::vector<CambioNumerado>& cambios, const QString& base, bool registrar);

// Raises fb::Error with the reason when the store's data do not fit.
void ValidarAlmacen(const DatosAlmacen& almacen);
void InsertarAlmacen(fb::Database& db, const DatosAlmacen& almacen);

}  // namespace basedatos::detalle
