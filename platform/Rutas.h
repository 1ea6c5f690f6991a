#pragma once
// The suite's paths on this machine. Routines build paths from the folder
// names the suite has always used, with their letter case kept
// (`BaseDeDatos`, `TCaja`, `TSer`, `Configuraciones`, `tmp`), and '/' between
// them; stored settings that still hold Windows forms are mapped here:
//
//   \\server\share\rest   <MontajeRed>/server/share/rest   (server in lower case)
//   C:\rest, c:/rest      <UnidadC>/rest
//
// Both folders are settings of the registry store, key
// "Software\Quorvi\Plataforma": "MontajeRed" (default <prefix>/red) and one
// value per drive, "UnidadC" ... (default <prefix>/unidades/C), where
// <prefix> is the install prefix, /opt/quorvi unless the build says
// otherwise.
//
// Database addresses keep the engine's forms: a plain path is a file opened
// by the embedded engine; "host:path", "host/port:path" and "inet://..." go
// through a server. A single letter before the first ':' is a drive, not a
// host.
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace plataforma {

// The install prefix the defaults hang from.
QString PrefijoInstalacion();

// This machine's path for a path as the suite stores or builds it: '\'
// becomes '/', runs of separators become one (a trailing one is kept), and a
// UNC name or a drive letter goes through its mount folder. Names and their
// case are kept.
QString RutaLocal(const QString& ruta);

// The parts joined with exactly one '/' between them, then RutaLocal; empty
// parts are left out. Ruta({programa, u"BaseDeDatos", u"QVESTPS.PJQ"}).
QString Ruta(std::initializer_list<QStringView> partes);

// The user's own folder of files the programs keep between runs (the
// archive of saved reports): QUORVI_DATOS when set, otherwise "Quorvi" in
// the user's data folder ($XDG_DATA_HOME, ~/.local/share). Never the
// temporary folder, which the system clears. Not created here.
QString CarpetaDatos();

// The mount folder of UNC names and of one drive letter.
QString MontajeRed();
QString MontajeUnidad(QChar letra);

// A database address taken apart.
struct DireccionBase {
    QString servidor;  // "host" or "host/port"; empty for the embedded engine
    QString archivo;   // the file's path on the machine that opens it
    bool url = false;  // "inet://..." kept as written in archivo

    bool Embebida() const { return servidor.isEmpty() && !url; }
    QString Host() const;  // the server part without its port
    int Puerto() const;    // 0 when the address names none
    // True when the file is on this machine: the embedded engine or a
    // loopback server ("localhost", "127.0.0.1", "::1").
    bool EnEstaMaquina() const;
    // The address as the engine takes it.
    QString Texto() const;
};

// Splits an address; the file part goes through RutaLocal.
DireccionBase LeerDireccion(const QString& direccion);

// "servidor:archivo", or the file alone when servidor is empty (embedded);
// the file part goes through RutaLocal.
QString ArmarDireccion(const QString& servidor, const QString& archivo);

// The server through which this machine's own database files are opened:
// QUORVI_SERVIDOR_LOCAL ("host/port", or empty for the embedded engine),
// "127.0.0.1" when the variable is not set.
QString ServidorLocal();

// The server a stored setting names (the install keys' "Servidor"), as the
// engine is reached: "127.0.0.1" (any case, blanks around) is this machine's
// server, ServidorLocal(); any other name is taken trimmed; empty stays
// empty.
QString ServidorDeRegistro(const QString& servidor);

}  // namespace plataforma
