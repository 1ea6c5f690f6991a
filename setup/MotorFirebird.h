#pragma once
// The database engine as SetupKit sees it: which engine the machine runs,
// whether the Debian packages of Firebird 3.0 are there, and the engine files
// the suite places beside it (its UDF library zvqudfs.so and its
// firebird.conf).
//
// The engine's instance folder is the registry store's value
// "DefaultInstance" of the key kClaveInstanciasMotor below, the folder the
// engine reads its firebird.conf from (on this system the folder FIREBIRD
// names; a test points it at a folder of its own). Its name tells the engine's version ("..._2_5", "...3.0"). The UDF
// library goes to <instance>/UDF, or to the folder the value "CarpetaUDF" of
// "Software\Quorvi\Plataforma" names. The shipped firebird.conf allows UDFs
// from its root's UDF folder, so both files go together.
//
// Version information: a program or library of the suite carries the text
// "QUORVI-VERSION:a.b.c.d" (the build adds it); VersionArchivo reads it.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace actualizacion {

// The engine on this machine and its administrator's account.
inline const QString kServidorLocal = QStringLiteral("127.0.0.1");
inline const QString kUsuarioMotor = QStringLiteral("SYSDBA");

inline const QString kClaveInstanciasMotor = QStringLiteral("\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances");
inline const QString kValorInstanciaMotor = QStringLiteral("DefaultInstance");
inline const QString kArchivoUdf = QStringLiteral("zvqudfs.so");
inline const QString kArchivoConfiguracionMotor = QStringLiteral("firebird.conf");

inline const QString kSinRegistroMotor = QStringLiteral("No se detectó registro de instalación FB");

// The instance folder; empty when the key or its value is missing.
QString CarpetaInstanciaMotor();
// Where the UDF library goes for that instance: "CarpetaUDF" when set, the
// engine's own UDF folder for Debian's /etc/firebird/3.0, else <instance>/UDF.
QString CarpetaUdfMotor(const QString& instancia);

enum class ClaseMotor { Ninguno, Firebird15, Firebird25, Firebird30, Otro };
// By the folder's name: "1_5", "2_5", "3_0" (or "1.5", "2.5", "3.0", as the
// Debian folders are named); an empty folder is Ninguno.
ClaseMotor ClaseDeMotor(const QString& carpeta);

// The Debian packages of the engine whose files are missing under raiz
// ("/" for this machine): the client library, the embedded engine, the
// tools gbak and isql-fb and, with servidor, the server.
QStringList PaquetesMotorFaltantes(bool servidor, const QString& raiz = QStringLiteral("/"));
// "Falta el motor de base de datos Firebird 3.0. Instale los paquetes: ...".
QString MensajePaquetesFaltantes(const QStringList& paquetes);

// What the installer does after looking at the engine.
enum class ResultadoMotor {
    Continuar,    // engine 3.0 (or the Debian packages, when no instance is registered)
    Advertencia,  // engine 1.5: the warning panel, nothing installed
    Conversion,   // engine 2.5: the databases are converted first
    Detener,      // anything else, or packages missing: mensaje says why
};
struct ComprobacionMotor {
    ResultadoMotor resultado = ResultadoMotor::Continuar;
    QString carpeta;  // the instance folder read
    QString mensaje;  // for Detener; empty for an unknown engine folder
};
ComprobacionMotor ComprobarMotor(bool servidor);

// The version a file carries: major, minor, release, build; none for a
// missing file or one without version information.
std::optional<std::array<int, 4>> VersionArchivo(const QString& ruta);
// major·1000000 + minor·10000 + release·100 (+ build with conCompilacion);
// 0 without version information.
qint64 ValorVersionArchivo(const QString& ruta, bool conCompilacion);
// The UDF library's: major·10^9 + minor·10^6 + release·10^3; 0 without.
qint64 ValorVersionUdf(const QString& ruta);

// Copies the setup folder's zvqudfs.so into the instance's UDF folder when
// it is the same or a newer version, then its firebird.conf into the
// instance folder (replacing it). Raises ErrorInstalacion (mtError) with the
// message of the copy that failed; instancia must not be empty.
void InstalarArchivosMotor(const QString& origen, const QString& instancia);
// The messages of the two copies (the library keeps its Windows name there).
inline const QString kErrorCopiaUdf =
    QStringLiteral("No se pudo copiar la librería zvqudfs.dll. Verifique que ningún programa este utilizándola. ");
inline const QString kErrorCopiaConfiguracion = QStringLiteral(
    "No se pudo copiar el archivo firebird.conf. Detenga el motor, copie este archivo en el directorio de "
    "instalación e inicie el motor nuevamente.");

}  // namespace actualizacion
