#pragma once
// The demo store a newcomer sells on: a back office on the server machine
// and its networked till 01 on the same machine, with the embedded engine,
// made as the installation makes them (the suite's own routines and the
// updater Actualiza "A"), then stocked by the plain SQL script
// demo/tienda_demo.sql as a small shop keeps its catalogs. scripts/run-demo
// makes it through `qvdb demo`; tests make it with CrearDemo and start the
// programs on it.
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

#include <functional>

namespace demo {

inline const QString kNombreTienda = QStringLiteral("TIENDA DEMO");
inline const QString kNitTienda = QStringLiteral("900123456");
inline const QString kVerificacionTienda = QStringLiteral("8");
inline const QString kAlmacen = QStringLiteral("01");
inline const QString kCaja = QStringLiteral("01");
// The demo's users and their demo passwords (README.md tells them).
inline const QString kUsuarioAdministrador = QStringLiteral("ADMINISTRADOR");
inline const QString kUsuarioCajero = QStringLiteral("CAJERO");
inline const QString kClaveAdministradorDemo = QStringLiteral("demo-admin");
inline const QString kClaveCajeroDemo = QStringLiteral("demo-cajero");

// The files of a demo folder. The back office's and the till's program
// folder are the folder itself, its databases in BaseDeDatos/.
struct CarpetaDemo {
    QString carpeta;

    QString BaseDeDatos() const { return carpeta + QStringLiteral("/BaseDeDatos"); }
    QString BaseTienda() const { return BaseDeDatos() + QStringLiteral("/QVADPS") + kAlmacen + QStringLiteral(".PJQ"); }
    QString Plantilla() const { return BaseDeDatos() + QStringLiteral("/QVESTPS.PJQ"); }
    QString Comun() const { return BaseDeDatos() + QStringLiteral("/QUORVIXX.ZVQ"); }
    QString Actualizacion() const { return carpeta + QStringLiteral("/dbupdate.aqw"); }
    // The settings store (what stands in for the registry); its cipher key
    // lies beside it.
    QString Registro() const { return carpeta + QStringLiteral("/registry.ini"); }
    // The till's station database of a day, <Caja><ddmmyy>.PJQ.
    QString ArchivoDiario(const QDate& dia) const;
    // The till's output folder, where a print without a printer writes each
    // document as <name>.pdf (the sale POS1 as "S_POS1.pdf", the shift's
    // audit voucher as "Arqueo_01_<yyyymmdd>_<shift>.pdf").
    QString CarpetaSalida() const { return carpeta + QStringLiteral("/Archivos"); }
    QString DocumentoPdf(const QString& nombre) const {
        return CarpetaSalida() + u'/' + nombre + QStringLiteral(".pdf");
    }
};

// What the demo store holds once made, for the closing summary and the checks.
struct ResumenDemo {
    QString versionDatos;       // VERSION of the store database, "0.0.5.0"
    int cambio = 0;             // its last numbered change
    int ultimoCambio = 0;       // the last change of the update database
    int formatos = 0;           // print layouts
    int formatosFaltantes = 0;  // layouts ALMACEN names that do not exist
    int municipios = 0;
    int unidadesFE = 0;  // active e-invoicing units of quantity
    int clasificaciones = 0;
    int productos = 0;
    int servicios = 0;
    int clientes = 0;
    int denominaciones = 0;
};

// Makes the demo in carpeta (created when missing) with the programs of the
// folder programas (Actualiza and the cipher library libZvqEncripta.so, which
// are copied beside the databases as an installation leaves them), in this
// order: the common database, the complete store database (store 01 with its
// users ADMINISTRADOR and CAJERO and the demo passwords), the till template,
// the update database, the back office's and the till's registry keys, the
// updater "A" run hidden as the installer runs it (its boxes answered into
// mensajes-actualiza.txt, its output in actualiza.log), and last the stock
// script. The demo's earlier databases, station files and print are deleted
// first. QUORVI_REGISTRY names the demo's settings store from then on, in
// this process. avance receives a line per step. Raises plataforma::Error
// when a step fails.
ResumenDemo CrearDemo(const QString& carpeta, const QString& programas,
                      const std::function<void(const QString&)>& avance = {});

// The stock script on the store database (one transaction; a failing
// statement rolls it all back and raises fb::ErrorScript).
void SurtirTiendaDemo(fb::Database& db);

// The figures of the summary, read from the demo's databases.
ResumenDemo LeerResumen(const CarpetaDemo& demo);

// True for thirteen digits whose last one is the EAN-13 check digit of the
// twelve before it.
bool EsEan13(const QString& codigo);

}  // namespace demo
