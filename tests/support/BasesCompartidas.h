#pragma once
// The databases every test run shares, built once per run and kept in the
// build folder until the database scripts change, and the installs on this
// machine the tests work in. Every test copies what it needs; a file copy
// costs milliseconds where a creation costs seconds.
//
// The CTest fixture "bases" (the test bases_prueba, program quorvi_bases)
// builds them before the tests that declare BASES in quorvi_test(); a test
// program run by hand builds them on first use. They live in
// QUORVI_TEST_BASES/<key>, the key being a hash of the database library (with
// the scripts built into it), of this unit and of the test changes of
// tests/setup/datos/cambios. Their forced writes are off: the tests never
// need a file to survive a crash.
#include "database/CambiosNumerados.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace prueba {

enum class Base {
    Tienda,               // the complete store database of an installation (CrearBaseDatosTienda): store 1
                          // "TIENDA CENTRO", users 1 ADMINISTRADOR and 2 CAJERO, layouts, menu, keys,
                          // shift 1, till 1, standard catalogs; QVADPS01.PJQ
    Comun,                // the common database QUORVIXX.ZVQ
    PlantillaCompleta,    // the till template QVESTPS.PJQ with every till change
    Actualizacion,        // dbupdate.aqw of the project's changes
    ActualizacionPrueba,  // dbupdate.aqw of tests/setup/datos/cambios
    TiendaNueva,          // store database as the table script leaves it (change 35), store 7
    TiendaCompleta,       // store database's layout with every numbered change (CrearBaseTienda), store 7
    PlantillaNueva,       // till template at change 35
};

// The passwords of the store's users 1 and 2 in Base::Tienda (enciphered
// there with the key of RegistroBases()).
inline const QString kClaveAdministrador = QStringLiteral("administrador-1");
inline const QString kClaveCajero = QStringLiteral("cajero-2");

// The folder of this run's shared databases; builds them when they are not
// there (the fixture's program does that before the tests).
QString CarpetaBases();

// The settings store the shared databases were made with: its cipher key
// (the key file beside it, plataforma::ArchivoClaveCifrado) deciphers the
// users' passwords of Base::Tienda. The file itself may not exist.
QString RegistroBases();

// Copies a settings store and its cipher key file (each when it exists) to
// destino and destino's key file, replacing what was there.
void CopiarRegistro(const QString& origen, const QString& destino);

// Copies the database of that kind to destino (its folder is made) and
// returns destino.
QString CopiarBase(Base base, const QString& destino);

// A machine with the back office and a till installed under carpeta:
// Admin/ and Caja/ with their BaseDeDatos folders, the updater's folder
// Actualiza/ (dbupdate.aqw goes there), and a registry store of its own
// (QUORVI_REGISTRY, starting from RegistroBases()) with the values the
// installer writes. The server is the embedded engine: "Servidor" is empty
// where the installer writes the server's name, and QUORVI_SERVIDOR_LOCAL is
// set empty.
struct Instalacion {
    QString carpeta;
    QString actualiza;      // folder of the updater and dbupdate.aqw
    QString administrador;  // back office's "Programa"
    QString caja;           // till's "Programa"
    QString almacen = QStringLiteral("01");
    QString codigoCaja = QStringLiteral("01");

    QString BaseTienda() const {
        return administrador + QStringLiteral("/BaseDeDatos/QVADPS") + almacen + QStringLiteral(".PJQ");
    }
    QString Plantilla() const { return caja + QStringLiteral("/BaseDeDatos/QVESTPS.PJQ"); }
    QString Comun() const { return caja + QStringLiteral("/BaseDeDatos/QUORVIXX.ZVQ"); }
    QString Actualizacion() const { return actualiza + QStringLiteral("/dbupdate.aqw"); }
    // The till's station database of the day, <Caja><ddmmyy>.PJQ.
    QString ArchivoDiario(const QDate& dia = QDate::currentDate()) const;
};

// The install's folders and registry values, without databases.
// tipoCaja: the till key's "Tipo" ("C" networked, "L" via files), or empty
// for a machine without a till; conAdministrador: whether the back-office key
// exists.
Instalacion Instalar(const QString& carpeta, bool conAdministrador, const QString& tipoCaja);

// A complete networked till beside its back office, copied from the shared
// install: both registry keys as the installer writes them, the store
// database (Base::Tienda) and the common database in Admin/BaseDeDatos, the
// template, the common database and today's station database (a copy of the
// template) in Caja/BaseDeDatos, dbupdate.aqw beside both programs and the
// updater, and the folders TSer, Archivos, TCaja, tmp and Configuraciones.
Instalacion CopiarInstalacion(const QString& carpeta);

// The project's changes of one kind ("tienda", "caja"), in order.
struct CambioProyecto {
    basedatos::NumeroCambio numero;
    QString descripcion;
};
std::vector<CambioProyecto> CambiosProyecto(const QString& base);

// Builds every shared database into carpeta (the fixture's program).
void ConstruirBases(const QString& carpeta);

}  // namespace prueba
