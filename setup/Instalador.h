#pragma once
// SetupKit's work without its window: the data of one install, the field
// rules of its data page, and the fresh install of the back office (server
// or client workstation), a networked till or a till that works from
// transfer files, into a chosen folder.
//
// The "packages" are the files of the setup folder (where SetupKit itself
// lies): the built programs, the cipher and mail libraries, the help folder
// Ayuda/ and the shipped databases QVESTPS.PJQ, QUORVIXX.ZVQ and
// dbupdate.aqw. A server install creates the store database through
// basedatos::CrearBaseDatosTienda and runs "Actualiza A"; a till lays the
// shipped template and common databases in its BaseDeDatos folder and runs
// "Actualiza C" on them. The registry goes through the writers of
// common/RutasRegistro.h. Passwords go to the store creation and the
// registry store (enciphered) only, never to a command line.
#include "common/FncQuorvi.h"
#include "platform/Error.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace actualizacion {

enum class ClaseInstalacion { Administrador, Caja, CajaArchivos };

struct DatosInstalacion {
    ClaseInstalacion clase = ClaseInstalacion::Administrador;
    bool enRed = false;  // "Tipo instalación": "En red" (false: "Local")
    QString carpeta{};   // "Directorio de instalación:"
    // Back-office sub-page.
    QString nit{};
    QString digitoVerificacion{};
    QString codigoAlmacen{};
    QString nombreAlmacen{};
    QDate periodoInicial{};
    QString claveAdministrador{};  // of a new store's users ADMINISTRADOR and CAJERO
    QString claveCajero{};
    // Till sub-page (also the client workstation's server and store).
    QString servidor{};
    QString carpetaServidor{};
    QString codigoAlmacenCaja{};
    QString codigoCaja{};

    bool EsServidor() const { return clase == ClaseInstalacion::Administrador && !enRed; }
    bool EsCaja() const { return clase != ClaseInstalacion::Administrador; }
    bool EsCajaEnRed() const { return clase == ClaseInstalacion::Caja && enRed; }
};

// A stop of the install: Mensaje() is the text to show, tipo the kind of box
// (mtWarning, mtError, mtInformation of common/FncQuorvi.h).
class ErrorInstalacion : public plataforma::Error {
public:
    ErrorInstalacion(const QString& mensaje, int tipo);
    int Tipo() const { return tipo_; }

private:
    int tipo_;
};

// Stops the install or update with that message: raises ErrorInstalacion.
[[noreturn]] inline void Detener(const QString& mensaje, int tipo = mtWarning) {
    throw ErrorInstalacion(mensaje, tipo);
}

inline const QString kTituloInstalador = QStringLiteral("Instalador QUORVI Voviri de Venta");
inline const QString kMensajeExito = QStringLiteral("La instalación de QUORVI POS fue realizada con exito");
inline const QString kCodigoReservadoAlmacen =
    QStringLiteral("El código 00 es un codigo reservado. Por favor cambielo.");
inline const QString kCodigoReservadoCaja =
    QStringLiteral("El código 00 es un codigo reservado por favor seleccione otro código");
inline const QString kSinCajas =
    QStringLiteral("No hay cajas creadas. Debe crear primero las cajas en QUORVI Rerurizuvirez Ozidur ez Arera");
inline const QString kErrorMarcarCaja =
    QStringLiteral("Error al crear datos del almacen. Intente de nuevo la instalación");
extern const QString kSinConexionServidor;
extern const QString kProgramaEnUso;

// ---- Field rules ------------------------------------------------------------
// A code padded with zeros on the left to two digits ("7" → "07"); an empty
// text stays empty.
QString RellenarCodigo(const QString& codigo);
// "00" (after padding) is reserved.
bool EsCodigoReservado(const QString& codigo);
// The folder without trailing separators ('/' or '\'); "/" stays.
QString SinSeparadorFinal(const QString& carpeta);
// Whether every required field of the install's kind is filled (a new
// store also needs both passwords).
bool CamposCompletos(const DatosInstalacion& datos);
// The default "Directorio de instalación:" of the kind, under the install prefix.
QString CarpetaPredeterminada(ClaseInstalacion clase);

// ---- The till and store check -----------------------------------------------
struct CajaDisponible {
    int codigo = 0;
    QString descripcion;
};
// The store database <carpetaServidor>/BaseDeDatos/QVADPS<almacen>.PJQ on
// servidor ("127.0.0.1" is this machine's server).
QString BaseTiendaServidor(const QString& servidor, const QString& carpetaServidor, const QString& almacen);
// The tills not yet installed (INSTALADA = 'N'), by code. Raises
// ErrorInstalacion(kSinConexionServidor) when the database cannot be opened.
std::vector<CajaDisponible> CajasDisponibles(const QString& servidor, const QString& carpetaServidor,
                                             const QString& almacen);
// CAJA.INSTALADA = 'S' for the chosen till, in one transaction; raises
// ErrorInstalacion(kErrorMarcarCaja) after rolling back.
void MarcarCajaInstalada(const QString& servidor, const QString& carpetaServidor, const QString& almacen, int caja);

// ---- The install ------------------------------------------------------------
// Copies origen over destino (a folder with everything in it, folders made
// as needed); a file is written beside and renamed over, so a failed copy
// keeps the old one. False on the first failure.
bool CopiarElemento(const QString& origen, const QString& destino);

inline const QString kNombreAdministrador = QStringLiteral("QUORVI Rerurizuvirez Ozidur ez Arera");
inline const QString kNombreCaja = QStringLiteral("QUORVI Caja Voviri de Venta");

// The files of a package of the setup folder ("admgen", "admexe",
// "admupdate", "admayuda", "admest", "admgenc"); a folder goes whole.
QStringList ArchivosPaquete(const QString& paquete);
// "Unpacks" the package: copies its files from origen into carpeta. 0 when
// done, 2 when the setup folder lacks one of them (or the package is
// unknown), 1 when one could not be written.
int DesempacarPaquete(const QString& paquete, const QString& origen, const QString& carpeta);
// Runs <carpeta>/Actualiza with argumento ("A" or "C") and waits; raises
// ErrorInstalacion (mtError) when it cannot start or ends with a code other
// than 0, the message closed by cierre.
void CorrerActualiza(const QString& carpeta, const QString& argumento, const QString& cierre);

// Per cent done, and what is being done.
using AvanceInstalacion = std::function<void(int porcentaje, const QString& paso)>;

// Where the desktop entries go: the registry store's
// Software\Quorvi\Plataforma value "Escritorio", else <prefix>/escritorio.
QString CarpetaEscritorio();
// The Roboto fonts the screens use that this machine lacks (package
// fonts-roboto-unhinted), by file name.
QStringList FuentesFaltantes();
// The comparable value of a Version.txt entry: class 'V' "aa.bb.cc.dd" as
// aa·1000000 + bb·10000 + cc·100 + dd, any other class a date "dd/mm/yyyy" as
// dd + yyyy·360 + mm·30; -1 when the text does not parse.
qint64 ValorVersion(QChar clase, const QString& texto);

// The fresh install of datos from the setup folder origen (the folder of
// SetupKit when empty). Raises ErrorInstalacion at the first stop; what was
// already copied or written stays.
void Instalar(const DatosInstalacion& datos, const QString& origen = {}, const AvanceInstalacion& avance = {});

}  // namespace actualizacion
