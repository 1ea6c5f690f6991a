#pragma once
// The back office's daily copy of the store database: one zip archive per
// day, "CP" + year + month + day + ".zip" with no leading zeros, in
// ALMACEN.RUTA_BACKUP or the program folder's "cpseg". It is made at the
// first login of the day on the machine that holds the database: a backup
// and restore through the engine's service manager gives a file that opens
// (a copy of the live file may not), checked with a query, then zipped under
// the store database's own name.
#include "common/RutasRegistro.h"
#include "platform/Error.h"

#include <QDate>
#include <QString>

#include <functional>

inline const QString kMensajeCarpetaCopiaInexistente = QStringLiteral(
    "El directorio designado para almacenar la copia de la base de datos del Administrador de QUORVI POS no "
    "existe. Por favor verifique.");
inline const QString kMensajeCopiaFallida =
    QStringLiteral("No fue posible realizar la copia de seguridad de la base de datos del Administrador: ");
inline const QString kMensajeCopiaEnServidor =
    QStringLiteral("La copia de seguridad diaria se realiza en el equipo servidor de la base de datos.");
inline const QString kTextoProgresoCopia = QStringLiteral("Realizando copias de seguridad...");

// The program folder's "cpseg" cannot be created: the main window's creation
// stops.
class ErrorCarpetaCopia : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// "CP202535.zip" for 5 March 2025.
QString NombreCopiaDiaria(const QDate& dia);

struct TResultadoCopia {
    enum class Estado {
        Hecha,               // the archive was written
        Existente,           // today's archive is there already
        CarpetaInexistente,  // RUTA_BACKUP names a folder that does not exist
        EnOtroEquipo,        // the database is on another machine
        Fallida,             // nothing was left written; Mensaje says why
    };
    Estado Resultado = Estado::Existente;
    QString Archivo;  // the archive's path
    // What the window shows (empty: nothing): the folder's, the failure's or,
    // once per run, the other machine's message.
    QString Mensaje;
};

// The copy of today (the settable clock) for the store of rutas into
// rutaBackup (ALMACEN.RUTA_BACKUP; empty: Programa/cpseg, created when
// missing). An archive of that name whose modification date is another day
// (the same name serves 11 January and 1 November) is replaced. progreso
// gets 0..100. Raises ErrorCarpetaCopia when cpseg cannot be created; every
// other failure comes back as Fallida.
TResultadoCopia HacerCopiaDiaria(const QString& rutaBackup, const TRutasPos& rutas,
                                 const std::function<void(int)>& progreso = {});

// The other machine's message shows once per run; tests start a new run.
void ReiniciarAvisoCopiaEnServidor();
