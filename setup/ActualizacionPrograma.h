#pragma once
// SetupKit on a machine where the back office or a till is already
// installed: it updates them in place from the setup folder, without asking.
// Each update first packs the program's BaseDeDatos folder into a zip beside
// the program folder (CopiaAdmin.zip, CopiaCaja<till>.zip; they stay), then
// replaces what Version.txt says is newer, runs Actualiza and lays the
// shipped databases. The packages are those of Instalador.h.
//
// Version.txt (in the setup folder): one line per shipped file, a class
// character, the file name up to the first "-", then the version text (class
// 'V' "aa.bb.cc.dd", any other a date "dd/mm/yyyy"; ValorVersion compares
// them). A file is "older than its entry" when its version information
// (MotorFirebird.h, VersionArchivo) is below the entry's; a file without
// version information or without an entry counts as older, so the shipped
// one replaces it.
#include "common/RutasRegistro.h"
#include "setup/Instalador.h"

#include <QMap>
#include <QString>

namespace actualizacion {

// What the install keys say is on this machine.
struct ProgramasInstalados {
    bool administrador = false;
    // Programa, Servidor ("127.0.0.1": the store's server), BaseDatos, Almacen.
    TRutasPos administracion;
    bool caja = false;
    // Programa, Servidor (empty for "127.0.0.1"), Caja, Almacen.
    TRegRutas estacion;

    bool Alguno() const { return administrador || caja; }
};
// Read through common/RutasRegistro.h; a key without "Programa" is no install.
ProgramasInstalados LeerProgramasInstalados();

// The entries of Version.txt by file name (lower case), each as ValorVersion
// gives it; a missing file gives none.
QMap<QString, qint64> LeerVersionesEnviadas(const QString& archivo);
// Whether carpeta/nombre is older than its entry (see above).
bool EsMasAntiguo(const QString& carpeta, const QString& nombre, const QMap<QString, qint64>& versiones);

// The backups made before an update: beside the program folder.
QString ArchivoCopiaAdministrador(const QString& programa);
QString ArchivoCopiaCaja(const QString& programa, const QString& caja);

inline const QString kMensajeActualizacionExito = QStringLiteral("Actualización de QUORVI POS realizada con exito");
inline const QString kActualizandoAdministrador =
    QStringLiteral("Actualizando QUORVI Rerurizuvirez Ozidur ez Arera...");
inline const QString kActualizandoCaja = QStringLiteral("Actualizando QUORVI Caja Voviri de Venta...");
inline const QString kFalloActualizacionAdministrador =
    QStringLiteral("No fue posible actualizar QUORVI Rerurizuvirez Ozidur ez Arera");
inline const QString kFalloActualizacionCaja = QStringLiteral("No fue posible actualizar QUORVI Caja Punto de Venta");
inline const QString kFalloCopiaPrevia = QStringLiteral(
    "No fue posible realizar la copia antes de actualizar. Verifique que los archivos no esten en uso e inténtelo de "
    "nuevo.");

// The updates. Each raises ErrorInstalacion at its first stop (what was
// already replaced stays; the backup stays); the caller then shows the
// message and kFalloActualizacion... . avance gets 25, 50, 75 and 100.
void ActualizarAdministrador(const ProgramasInstalados& p, const QString& origen, const AvanceInstalacion& avance = {});
void ActualizarCaja(const ProgramasInstalados& p, const QString& origen, const AvanceInstalacion& avance = {});

}  // namespace actualizacion
