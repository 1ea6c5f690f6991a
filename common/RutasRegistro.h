#pragma once
// The install settings of the two registry keys the installer writes, read
// in one place for every program: the back office's key "Software Voviri De
// Venta Administrador" (LeerRutasPos, TRutasPos) and the till's key
// "Software Voviri De Venta Cajas" (LeerRegRutas, TRegRutas). Folders come
// back as this machine's paths (plataforma::RutaLocal), whatever form the
// key stores them in; a "Servidor" of "127.0.0.1" is reached through this
// machine's server (plataforma::ServidorDeRegistro).
#include <QChar>
#include <QDate>
#include <QString>

// The back office's install paths.
struct TRutasPos {
    QString Programa;  // install folder of the back office
    // The files folder: Programa/Archivos; on a client workstation the
    // server's share \\<Servidor>\<Programa without its drive>\Archivos,
    // through its mount.
    QString Archivos;
    // "<server>:<database folder>", the connection prefix and folder of the
    // store database, as the engine takes it (no server part for the
    // embedded engine).
    QString ServidorBaseDatos;
    QString Servidor;  // value "Servidor"; "127.0.0.1" on a server install
    QString Almacen;   // store code, deciphered
    QChar Tipo;        // 'S' server install, 'C' client workstation; null when missing
    // The two parts of ServidorBaseDatos, for basedatos::ConexionAdministrador.
    QString ServidorConexion;  // empty for the embedded engine
    QString BaseDatos;         // value "Base de datos": the store database's folder
};

// Fills every field from the back office's key. A missing or empty
// "Servidor" is written as "127.0.0.1" and a missing or empty "Base de
// datos" as Programa/BaseDeDatos; a missing key leaves every field empty
// and writes nothing. Raises plataforma::ErrorRegistro when the store
// cannot be written.
void LeerRutasPos(TRutasPos& rutas);
TRutasPos LeerRutasPos();

// The till's install settings, as its data module reads them at start.
struct TRegRutas {
    QString Programa;  // value "Programa": the till's install folder
    // Folder of the store database (networked till: BaseDatosServidor/
    // BaseDeDatos, on ServidorAdmin) or of the transfer files (offline till:
    // Programa/TCaja).
    QString RutaAdmin;
    QString BaseDatos;          // local database folder Programa/BaseDeDatos
    QString Servidor;           // value "Servidor"; emptied when it reads "127.0.0.1"
    QString BaseDatosServidor;  // value "BaseDatosServidor" (networked) or Programa (offline)
    QString CarpetaPrograma;    // the install folder again
    QString Usuario;            // database account of every till connection
    QChar Tipo;                 // 'C' networked, 'L' offline; null when missing
    QString Almacen;            // store code (two characters)
    QString Caja;               // till code, deciphered (two characters)
    QString ArchivoDiario;      // today's station file <Caja><ddmmyy>.PJQ, without folder

    // The engine's side of the paths above.
    QString ArchivoAdmin;          // QVADPS<Almacen>.PJQ, or the transfer file HT<ddmmyy>.PJQ
    bool AdminEnServidor = false;  // the key names the store's server ("Servidor" not empty)
    QString ServidorAdmin;         // the server of the store database; empty: a plain path
    // The server this machine's own files (station, common database,
    // template) are opened through: this machine's server when Servidor is
    // empty, else none (plain paths).
    QString ServidorEstacion;
};

// The till's key read for the day hoy: every field but Usuario and
// ArchivoDiario, which the data module sets. A missing "Caja" or "Almacen"
// stands for "01". A missing key, or a "Tipo" other than 'C' and 'L', leaves
// the paths empty. Never writes.
TRegRutas LeerRegRutas(const QDate& hoy);

// The date part of the day's file names: ddmmyy.
QString TextoDiaArchivo(const QDate& dia);
// The transfer file of a till without network of the day, which the back
// office builds and the till opens: "HT" + ddmmyy + ".PJQ".
QString NombreBaseTransferencia(const QDate& dia);

// What the installer writes into the back office's key. Almacen goes in
// enciphered; every other value as given.
struct TClaveAdministrador {
    QString Programa;
    QString BaseDatos;  // value "Base de datos"
    QString Servidor;
    QString Tipo;     // "S" server, "C" client workstation
    QString Almacen;  // store code, in the clear
};

// What the installer writes into the till's key. Tipo "C" (networked) also
// writes BaseDatosServidor, Servidor and Almacen; Caja goes in enciphered.
struct TClaveCajas {
    QString Programa;
    QString Tipo;  // "C" networked, "L" via files, "-" otherwise
    QString Caja;  // till code, in the clear
    QString Almacen;
    QString BaseDatosServidor;
    QString Servidor;
};

// The two writers of the install keys (the key is made when missing).
// Raise plataforma::ErrorRegistro when the store cannot be written.
void GrabarClaveAdministrador(const TClaveAdministrador& clave);
void GrabarClaveCajas(const TClaveCajas& clave);

// Rewrites a "Servidor" value of "LocalHost" (any case) as "127.0.0.1" in
// both keys, where they exist; returns how many values changed.
int CorregirServidorLocalHost();
