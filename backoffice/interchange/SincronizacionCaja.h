#pragma once
// The synchronisation of a till's day file into the store database, without
// its windows (TFrmPsSinCajaAdmin over the network, TFrmPsSinCajaAdminArchivos
// from the files copied into TSer): where a till's day file is, the till's
// counters read from it, the day file brought to the till's last numbered
// change, and the day itself copied.
//
// The day reaches the store in one piece: the clearing of the till's day
// (LIMPIA_DATOS_CAJA), the till's counters and the 18 movement tables run in
// one store transaction, so a copy that fails midway leaves the store with
// the day it had. The counters never go back: re-synchronising an older day
// keeps, per counter, the higher of the store's and the file's.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>

inline const QString kMensajeSinCajasRed =
    QStringLiteral("No posee cajas creadas. Esta operación requiere cajas previamente creadas y/o instaladas");
inline const QString kMensajeSinCajasArchivos =
    QStringLiteral("No posee cajas creadas. Esta operación requiere cajas previamente creadas e instaladas");
inline const QString kMensajeSinHost = QStringLiteral(
    "Debe digitar un nombre de equipo ó dirección IP para la caja. Si la caja esta en el mismo equipo digite "
    "127.0.0.1");
inline const QString kMensajeSinRuta =
    QStringLiteral("Debe digitar la ruta del directorio en el que se encuentra instalada la caja.");
inline const QString kMensajeConexionExitosa = QStringLiteral("Conexión exitosa a la base de datos.");
inline const QString kMensajeConexionFallida = QStringLiteral(
    "Conexión fallida a la base de datos. Verifique que el nombre o la dirección IP exista o sea correcta, al "
    "igual que la ruta de la base de datos.");
inline const QString kVerificarHost = QStringLiteral("* Host/Dirección IP de la caja");
inline const QString kVerificarRutaBase = QStringLiteral("* La ruta de base de datos en la caja");
inline const QString kVerificarRutaInstalacion = QStringLiteral("* La ruta de instalación de la caja");
inline const QString kSincronizacionTerminada = QStringLiteral("Sicronización terminada.");
inline const QString kProcesoTerminado = QStringLiteral("Proceso de sincronización de datos terminado.");

// The till's day file name: its code in two digits at least and the day
// (ddmmyy), "07050326.PJQ" for till 7 on 5 March 2026, "123050326.PJQ" for
// till 123.
QString ArchivoDiaCaja(qint32 caja, const QDate& dia);

// The day file on the till's machine: host (CAJA.DIRECCION_IP; "127.0.0.1"
// is this machine's server, plataforma::ServidorDeRegistro) and the file
// RUTA_BASE_DATOS/BaseDeDatos/<file> there, as QUORVIADMON.
fb::Conexion ConexionDiaRed(const QString& host, const QString& rutaBaseDatos, qint32 caja, const QDate& dia);
// A day file of this machine (one copied into TSer), through this
// machine's server, as QUORVIADMON.
fb::Conexion ConexionDiaLocal(const QString& ruta);

// What the till's CAJA row of the day file holds of its numbering.
struct TContadoresCaja {
    QVariant Tipo;        // TIPO_DOCUMENTO
    QVariant Numero;      // NUMERO_DOCUMENTO
    QVariant Devolucion;  // CONSECUTIVO_DEVOLUCION
    bool Leidos = false;  // the day file's CAJA had a row
};

// The first row of the day file's CAJA, read in a transaction of its own.
// Raises fb::Error.
TContadoresCaja LeerContadores(fb::Database& dia);
// Connects to the day file, reads its counters and disconnects; false (and
// nothing read) when any step fails. intentos: how many times to try.
bool LeerContadores(const fb::Conexion& conexion, TContadoresCaja& contadores, int intentos = 1);

// "Para " + descripcion + ". Verifique:" and each line below it.
QString MensajeVerifique(const QString& descripcion, const QStringList& lineas);
// The message of a failed day: the error's text between the parentheses.
QString MensajeErrorSincronizacion(const QString& texto);

// The progress texts of the two screens: the till and the percentage
// (network), the till, the day written out ("jueves 05 de MARZO de 2026")
// and the percentage (files).
QString TextoAvanceRed(const QString& descripcion, int porcentaje);
QString TextoAvanceArchivo(const QString& descripcion, const QDate& dia, int porcentaje);

// Applies the till's pending numbered changes (kind 'C') to the open day
// file with the till list of the back office's own dbupdate.aqw
// (actualizacion::RutasCajaDelAdministrador), telling its progress. False
// when nothing was run (nothing pending, or the update database missing:
// its box has been shown). Raises fb::Error when the update database cannot
// be opened or read or the bookkeeping fails.
bool ActualizarArchivoDia(fb::Database& dia, const std::function<void(int porcentaje, const QString& texto)>& avance);

// Told after each table: the gauge's position, 0 to 100.
using TAvanceSincronizacion = std::function<void(int porcentaje)>;

// One day of one till from the open day file into the store, in tienda (a
// transaction of the store database): LIMPIA_DATOS_CAJA of the store, the
// day and the till, the CAJA counters (each the higher of the store's and
// the file's, NUMERO_DOCUMENTO compared by its number and TIPO_DOCUMENTO
// going with it), then the 18 movement tables in order in their modes
// through the transfer engine, the day file addressed by its connection.
// Commits retaining on success; on any error rolls every step back
// (retaining), sets error to MensajeErrorSincronizacion of its text and
// gives false.
bool SincronizarDia(fb::Database& dia, fb::Transaction& tienda, qint32 almacen, qint32 caja, const QDate& fecha,
                    const TContadoresCaja& contadores, const TAvanceSincronizacion& avance, QString& error);

// A day file of TSer: its path and its day.
struct TArchivoDia {
    QString Ruta;
    QDate Fecha;
};

// The files of carpeta (TSer) (all of them; the count the file screen shows
// first).
int ContarArchivos(const QString& carpeta);
// The till's day files in carpeta, by day: names of exactly its code in two
// digits at least, six digits of a valid ddmmyy and ".PJQ"; till 12 takes
// neither "123050326.PJQ" nor "12_MOVVENTAS_050326.PJQ".
QList<TArchivoDia> ArchivosDiaCaja(const QString& carpeta, qint32 caja);

// The tree of days in arbol (made again): fields Indice (node number),
// Padre (-1 for a year), Nombre (60), Ruta (300), Ano, Mes, Dia; per file a
// year node ("2026", Mes and Dia 0), a month node under it ("DICIEMBRE",
// Dia 0), each made once, and the day node ("lunes 14", Ruta set).
void CargarArbolDias(const QList<TArchivoDia>& archivos, datos::TClientDataSet& arbol);
