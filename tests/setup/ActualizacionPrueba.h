#pragma once
// What the updater's tests share beyond tests/support (the shared databases
// and installs of BasesCompartidas.h): the fixed part's scripts with test
// files in place of theirs, and reads of a target database by its path.
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace prueba {

// The scripts of the fixed part as built into the program, with the files
// of tests/setup/datos/<carpeta> in place of theirs; returns the folder.
QString ScriptsConCambios(const QString& destino, const QString& carpeta);

// VERSION.CAMBIO of the database; -1 when VERSION has no row.
double CambioVersion(const QString& ruta);
// The CAMBIOS rows as "<cambio> <estado> <version>", in change order.
QStringList Cambios(const QString& ruta);
// Runs statements on the database, each committed.
void Ejecutar(const QString& ruta, const QStringList& sentencias);
// Valor(ruta, sql): tests/support/TestSupport.h.
// Every row of every table of the database, as text, table by table: two
// equal snapshots mean no row changed.
QStringList Contenido(const QString& ruta);

}  // namespace prueba
