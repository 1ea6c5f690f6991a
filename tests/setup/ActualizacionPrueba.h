#pragma once
// What the updater's tests share beyond tests/support (the shared databases
// and installs of BasesCompartidas.h): the fixed part's scripts with test
// files in place of theirs, and reads of a target database by its path.
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace prueba {

// A settings store of the test's own, carpeta/registro.ini copied from
// RegistroBases() (QUORVI_REGISTRY names it), and the embedded engine for
// this machine's files (QUORVI_SERVIDOR_LOCAL empty); returns its path.
QString RegistroDePrueba(const QString& carpeta);

// Writes the file (its folder made), replacing it; with ejecutable it may be
// run. Fails the test when it cannot.
void EscribirArchivo(const QString& ruta, const QByteArray& texto, bool ejecutable = false);

// Actualiza and the cipher library copied into the install's updater folder,
// where the installer puts them beside dbupdate.aqw.
void CopiarActualiza(const Instalacion& i);

// What one run of a program left: its exit code (-1 when a signal ended it
// or it did not end in time), its standard output and error, and the boxes
// it wrote unattended, "caption | text | buttons" each.
struct CorridaPrograma {
    int codigo = -1;
    QString salida;
    QString errores;
    QStringList mensajes;
};

// Sets p up to run the install's Actualiza with the arguments as the
// installer does: offscreen, the install's registry and embedded engine
// (Instalar's environment), each box written to <install>/mensajes.txt
// (emptied now); the variables of entorno go on top.
void PrepararActualiza(QProcess& p, const Instalacion& i, const QStringList& argumentos,
                       const QProcessEnvironment& entorno = {});
// Waits for a started p (at most segundos) and gathers its run.
CorridaPrograma Recoger(QProcess& p, const Instalacion& i, int segundos = 300);
// Both: one run to its end.
CorridaPrograma CorrerActualiza(const Instalacion& i, const QStringList& argumentos,
                                const QProcessEnvironment& entorno = {});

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
