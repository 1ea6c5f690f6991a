#pragma once
// What the updater's tests share: each kind of database made once per test
// program with the database library (embedded engine) and copied for every
// test, an install on this machine (program folders and registry store), and
// reads of the target's bookkeeping.
#include "database/CambiosNumerados.h"
#include "platform/Firebird.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace prueba {

enum class Base {
    TiendaNueva,          // store database as the table script leaves it (change 35)
    TiendaCompleta,       // store database with every numbered change
    PlantillaNueva,       // till template at change 35
    PlantillaCompleta,    // till template with every till change
    Actualizacion,        // dbupdate.aqw of the project's changes
    ActualizacionPrueba,  // dbupdate.aqw of tests/setup/datos/cambios
};

// Copies the database of that kind to destino (its folder is made) and
// returns destino.
QString CopiarBase(Base base, const QString& destino);

// The project's changes of one kind ("tienda", "caja"), in order.
struct CambioProyecto {
    basedatos::NumeroCambio numero;
    QString descripcion;
};
std::vector<CambioProyecto> CambiosProyecto(const QString& base);

// The scripts of the fixed part as built into the program, with the files
// of tests/setup/datos/<carpeta> in place of theirs; returns the folder.
QString ScriptsConCambios(const QString& destino, const QString& carpeta);

// A machine with the back office and a till installed under carpeta:
// Admin/ and Caja/ with their BaseDeDatos folders, the updater's folder
// Actualiza/ (dbupdate.aqw goes there), and a registry store of its own
// (QUORVI_REGISTRY) whose keys name them. The server is the embedded engine.
struct Instalacion {
    QString carpeta;
    QString actualiza;       // folder of the updater and dbupdate.aqw
    QString administrador;   // back office's "Programa"
    QString caja;            // till's "Programa"
    QString almacen = QStringLiteral("07");
    QString codigoCaja = QStringLiteral("03");

    QString BaseTienda() const { return administrador + QStringLiteral("/BaseDeDatos/QVADPS") + almacen + QStringLiteral(".PJQ"); }
    QString Plantilla() const { return caja + QStringLiteral("/BaseDeDatos/QVESTPS.PJQ"); }
    QString Actualizacion() const { return actualiza + QStringLiteral("/dbupdate.aqw"); }
};

// tipoCaja: the till key's "Tipo" ("C" networked, "L" via files), or empty
// for a machine without a till; conAdministrador: whether the back-office key
// exists.
Instalacion Instalar(const QString& carpeta, bool conAdministrador, const QString& tipoCaja);

// VERSION.CAMBIO of the database.
double CambioVersion(const QString& ruta);
// The CAMBIOS rows as "<cambio> <estado> <version>", in change order.
QStringList Cambios(const QString& ruta);
// Runs statements on the database, each committed.
void Ejecutar(const QString& ruta, const QStringList& sentencias);
// The first column of the first row of a query, as text ("" when no row).
QString Valor(const QString& ruta, const QString& sql);
// Every row of every table of the database, as text, table by table: two
// equal snapshots mean no row changed.
QStringList Contenido(const QString& ruta);

// A QApplication for the whole test program (windows need one):
// ::testing::AddGlobalTestEnvironment(prueba::NuevoEntornoQt()).
::testing::Environment* NuevoEntornoQt();

// A test with a folder of its own whose message boxes are answered with
// their default button and kept as "<caption> | <text>".
class PruebaConMensajes : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString carpeta_;
    QStringList mensajes_;
};

}  // namespace prueba
