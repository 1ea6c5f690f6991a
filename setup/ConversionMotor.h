#pragma once
// The conversion of a machine's databases from engine 2.5 to 3.0, the work
// of SetupKit's window TFrmActualizacionBds_a_FB302 without its widgets.
//
// The list of databases is one in-memory data set (Bases()): the point-of-sale
// databases the installer adds (AgregarBasesPos) and those of the maker's
// accounting, payroll and interface products found through their registry
// keys (AgregarOtrosProductos). Then, in order:
//   1. Preparar: each database's connection trigger switched off (isql) and
//      a backup <RUTA><BASE>K made (gbak -b) with the old engine's tools
//      (<old instance>/bin/isql and /bin/gbak when there, else isql-fb and
//      gbak); any failed backup stops everything before the old engine goes.
//   2. Desinstalar: <old instance>/unins000 /VERYSILENT.
//   3. InstalarMotorNuevo: waits while an old engine process runs, then runs
//      the setup folder's Firebird302 when there (the engine's password goes
//      in ISC_PASSWORD, never on its command line), else requires the Debian
//      packages of Firebird 3.0; the new instance folder is recorded.
//   4. Restaurar: <RUTA><BASE> renamed to <RUTA><name>.old and restored from
//      the backup with gbak -c of engine 3.0.
//   5. CrearSeguridad: accounts, grants, and the new engine password for the
//      other products' keys.
// Passwords reach the tools through ISC_USER/ISC_PASSWORD only; the isql
// script holds none. Backups and .old files stay beside each database.
#include "common/ClientDataSet.h"
#include "platform/Error.h"
#include "setup/ActualizacionPrograma.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace actualizacion {

// A stop of the conversion: the boxes to show, in order.
class ErrorMigracion : public plataforma::Error {
public:
    explicit ErrorMigracion(const QStringList& mensajes);
    const QStringList& Mensajes() const { return mensajes_; }

private:
    QStringList mensajes_;
};

inline const QString kClaveContabilidad = QStringLiteral("\\Software\\Quorvi\\Software Orvanta 2");
inline const QString kClaveNomina = QStringLiteral("\\Software\\Quorvi\\Kelmira 4");
inline const QString kClaveInterface = QStringLiteral("\\Software\\Quorvi\\Interface Quorvi");
inline const QString kFalloBackup = QStringLiteral("En algunas empresas no fue posible hacer el backup.");
inline const QString kMotorActivo = QStringLiteral(
    "Existe una instancia de Firebird activa.\nDebe detener el servicio o finalizar el proceso de Firebird \nen el "
    "administrador de tareas antes de continuar.");
inline const QString kPrivilegiosAsignados = QStringLiteral("Prvilegios asignados.");

// The old engine's administrator password: the enciphered value
// "SYSDBA25" of "Software\Quorvi\Seguridad", else the old engine's
// documented default.
QString ClaveMotorAnterior();
// The folder the 3.0 engine reads its settings from once converted: the
// value "InstanciaMotorNuevo" of "Software\Quorvi\Plataforma", else the
// folder FIREBIRD names, else Debian's /etc/firebird/3.0.
QString InstanciaMotorNuevo();

// The engine of a database file: the name of its on-disk structure ("FB
// 2.5", "IB 6.0", ...; "major.minor" for others, as "12.0"), "FB 2.5" when
// the engine refuses the file as older ("found 11.2, support 12.0", or 12.n
// for a later 3.0 release), empty
// for any other failure.
QString MotorDeBase(const QString& servidor, const QString& rutaBase, const QString& usuario, const QString& clave);
QString NombreMotor(int mayor, int menor);
bool NecesitaConversion(const QString& motor);

// The names of earlier station databases tried, newest first: the 61 days
// before hoy counted back with every month 31 days long.
QStringList NombresEstacionAnteriores(const QString& caja, const QDate& hoy);

class TConversionMotor {
public:
    // origen: the setup folder; instanciaAnterior: the old engine's folder.
    TConversionMotor(const QString& origen, const QString& instanciaAnterior);

    // CODIGO, NOMBRE, IDENTIDAD, SERVIDOR, RUTA (ending in '/'), BASE, CLAVE,
    // ESTADO ("S" done, "N" pending or failed), DESCRIPCION.
    datos::TClientDataSet& Bases() { return bases_; }
    void AgregarBase(const QString& codigo, const QString& nombre, const QString& identidad, const QString& servidor,
                     const QString& archivo, const QString& clave, const QString& descripcion);
    // The store database of the back office, the till's template and its
    // station databases of today and of the 61 days before (those that exist).
    void AgregarBasesPos(const ProgramasInstalados& p, const QDate& hoy);
    // The other products' databases. Raises ErrorMigracion when a product's
    // global database cannot be opened; returns false when the window's
    // result must become Cancel (a global database missing or not needing
    // conversion), the listing done all the same.
    bool AgregarOtrosProductos();
    bool HayContabilidad() const { return contabilidad_; }
    bool HayNomina() const { return nomina_; }

    // The status line of the window.
    std::function<void(const QString&)> OnEstado;
    // The running processes of an old engine (default: this machine's).
    std::function<QStringList()> ProcesosMotor;

    bool Preparar();            // false: some backup failed (ESTADO "N")
    void Desinstalar();         // raises plataforma::Error
    void InstalarMotorNuevo();  // raises plataforma::Error
    void Restaurar();
    void CrearSeguridad();

private:
    void Estado(const QString& texto) const;
    QString Programa(const QString& nombre, const QString& alterno) const;

    QString origen_;
    QString instanciaAnterior_;
    datos::TClientDataSet bases_;
    bool contabilidad_ = false;
    bool nomina_ = false;
};

// The running processes named fbserver, fb_inet_server or firebird, but the
// Debian 3.0 server /usr/sbin/firebird, as "name (pid)".
QStringList ProcesosMotorAnterior();

}  // namespace actualizacion
