/*
 * Backs up the store database, restores the backup to a new file, queries that file and zips it
 * into the day's archive. The cheaper checks come first and can end the call before the engine's
 * service is used: the target folder, an archive already dated today, and whether the database is
 * on this machine. A cpseg folder that cannot be created is thrown to the caller, while a
 * plataforma::Error from the copy steps comes back as Fallida with its message.
 */
#include "backoffice/core/CopiaDiaria.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/ArchivoZip.h"
#include "platform/Firebird.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Shared by the whole process: once the message has been given, later calls return the same state
// with an empty Mensaje.
bool avisoEnServidor = false;

}  // namespace

void ReiniciarAvisoCopiaEnServidor() { avisoEnServidor = false; }

QString NombreCopiaDiaria(const QDate& dia) {
    return QStringLiteral("CP") + QString::number(dia.year()) + QString::number(dia.month()) +
           QString::number(dia.day()) + QStringLiteral(".zip");
}

TResultadoCopia HacerCopiaDiaria(const QString& rutaBackup, const TRutasPos& rutas,
                                 const std::function<void(int)>& progreso) {
    using Estado = TResultadoCopia::Estado;
    TResultadoCopia r;
    QString carpeta = rutaBackup.trimmed();
    if (!carpeta.isEmpty()) {
        carpeta = plataforma::RutaLocal(carpeta);
        if (!QFileInfo(carpeta).isDir()) {
            r.Resultado = Estado::CarpetaInexistente;
            r.Mensaje = kMensajeCarpetaCopiaInexistente;
            return r;
        }
    } else {
        carpeta = plataforma::Ruta({rutas.Programa, QStringLiteral("cpseg")});
        if (!QDir().mkpath(carpeta))
            throw ErrorCarpetaCopia(QStringLiteral("No se puede crear el directorio ") + rutas.Programa +
                                    QStringLiteral("\\cpseg. Es n directorio necesario para el programa."));
    }
    const QDate hoy = plataforma::Hoy();
    r.Archivo = plataforma::Ruta({carpeta, NombreCopiaDiaria(hoy)});
    const QFileInfo existente(r.Archivo);
    // Returns the default state, Existente. The date is tested as well as the name because the
    // unpadded name repeats: 11 January and 1 November 2025 both give CP2025111.zip.
    if (existente.exists() && existente.lastModified().date() == hoy)
        return r;

    // The service writes and reads the files on its own machine: a
    // database held by another one is copied there.
    plataforma::DireccionBase direccion;
    direccion.servidor = rutas.ServidorConexion;
    if (!direccion.EnEstaMaquina()) {
        r.Resultado = Estado::EnOtroEquipo;
        if (!avisoEnServidor) {
            avisoEnServidor = true;
            r.Mensaje = kMensajeCopiaEnServidor;
        }
        return r;
    }

    const QString nombreBase = QStringLiteral("QVADPS") + rutas.Almacen + QStringLiteral(".PJQ");
    const QString archivoBase = plataforma::Ruta({rutas.BaseDatos, nombreBase});
    const QString usuario = basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Motor);
    const QString clave = basedatos::ClaveMotor();
    // The zip is built beside the final name, so an older archive stays whole until the rename,
    // and the rename stays within one folder.
    const QString parcial = r.Archivo + QStringLiteral(".parcial");
    try {
        // The work folder deletes itself and its contents when the try block is left, also through
        // an exception.
        QTemporaryDir temporal(plataforma::Ruta({carpeta, QStringLiteral("cp-XXXXXX")}));
        if (!temporal.isValid())
            throw plataforma::Error(QStringLiteral("no se pudo crear la carpeta temporal en ") + carpeta);
        const QString respaldo = temporal.filePath(QStringLiteral("copia.fbk"));
        const QString restaurada = temporal.filePath(nombreBase);
        if (progreso)
            progreso(0);
        fb::RespaldarBase(rutas.ServidorConexion, usuario, clave, archivoBase, respaldo);
        if (progreso)
            progreso(30);
        fb::RestaurarBase(rutas.ServidorConexion, usuario, clave, respaldo, restaurada);
        // The backup has served its purpose once restored; removing it now frees its disk space
        // before the zip is written.
        QFile::remove(respaldo);
        if (progreso)
            progreso(60);
        {
            // The copy must open and answer before it is kept.
            fb::Database db;
            db.Open(basedatos::ConexionMotor(rutas.ServidorConexion, restaurada));
            fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
            tr.StartTransaction();
            fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) FROM ALMACEN"));
            q.ExecQuery();
            q.Close();
            tr.Commit();
            // The connection is closed before the zip step reads the restored file.
            db.Close();
        }
        // A partial archive left by an interrupted run must not mix with the new one.
        QFile::remove(parcial);
        plataforma::CrearZip(restaurada, parcial, nombreBase, [&](int avance) {
            // The zip takes the last 40 points of the progress: an avance of 50 gives 60 + 50 * 40
            // / 100 = 80.
            if (progreso)
                progreso(60 + avance * 40 / 100);
        });
        // The archive carries the moment of the copy by the program's clock,
        // which the next login compares with its day.
        {
            QFile zip(parcial);
            if (zip.open(QIODevice::ReadWrite))
                zip.setFileTime(plataforma::Ahora(), QFileDevice::FileModificationTime);
        }
        // Over an older archive of the same name in one step.
        if (std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(r.Archivo).constData()) != 0)
            throw plataforma::Error(QStringLiteral("no se pudo escribir ") + r.Archivo);
    } catch (const plataforma::Error& e) {
        // Only the partial file goes; an older archive under the final name has not been touched
        // yet.
        QFile::remove(parcial);
        r.Resultado = Estado::Fallida;
        r.Mensaje = kMensajeCopiaFallida + e.Mensaje();
        return r;
    }
    r.Resultado = Estado::Hecha;
    return r;
}
