/*
 * Reads the program's folders, server and database locations from two registry keys, and writes
 * those keys. LeerRutasPos serves the administrator key and LeerRegRutas the till key; both derive
 * further paths according to the one-letter Tipo, so the order of the assignments matters. Store
 * and till codes are kept enciphered: the readers decipher them and the two Grabar functions
 * encipher them. CorregirServidorLocalHost rewrites one spelling of the local server in both keys.
 */
#include "common/RutasRegistro.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"

using plataforma::ArmarDireccion;
using plataforma::Registro;
using plataforma::Ruta;
using plataforma::RutaLocal;

namespace {

const QString kLocal = QStringLiteral("127.0.0.1");

// Null for an empty text (a missing "Tipo").
QChar PrimeraLetra(const QString& texto) { return texto.isEmpty() ? QChar() : texto.front(); }

// An enciphered code of the till key; a missing value stands for "01".
QString Codigo(const QString& clave, const QString& valor) {
    const QString cifrado = Registro::Leer(clave, valor);
    // Cut to two characters after deciphering, since the store code becomes part of a file name.
    return (cifrado.isEmpty() ? QStringLiteral("01") : DesEncriptar(cifrado)).left(2);
}

// The folder without its drive ("C:"), as a share of the server holds it.
QString SinUnidad(const QString& ruta) {
    // "C:\POS" becomes "\POS", ready to follow a server name; a path without a drive letter passes
    // unchanged.
    if (ruta.size() >= 2 && ruta[1] == u':' && ruta[0].isLetter())
        return ruta.mid(2);
    return ruta;
}

}  // namespace

// Day comes first and the year has two digits, so file names built from this do not sort by date.
QString TextoDiaArchivo(const QDate& dia) { return dia.toString(QStringLiteral("ddMMyy")); }

QString NombreBaseTransferencia(const QDate& dia) {
    return QStringLiteral("HT") + TextoDiaArchivo(dia) + QStringLiteral(".PJQ");
}

void LeerRutasPos(TRutasPos& rutas) {
    // Cleared before the key is opened, so a missing key leaves default values and nothing from an
    // earlier read.
    rutas = {};
    const QString& clave = kClaveRegistroAdministrador;
    Registro registro;
    if (!registro.AbrirClave(clave, false))
        return;
    const QString programa = registro.LeerCadena(QStringLiteral("Programa"));
    rutas.Programa = RutaLocal(programa);
    rutas.Archivos = Ruta({programa, u"Archivos"});
    rutas.Tipo = PrimeraLetra(registro.LeerCadena(QStringLiteral("Tipo")));
    const QString almacen = registro.LeerCadena(QStringLiteral("Almacen"));
    rutas.Almacen = almacen.isEmpty() ? QString() : DesEncriptar(almacen);
    // Reading has a side effect: an empty server, and below an empty database folder, is filled
    // with its default in the registry itself and then read back.
    if (registro.LeerCadena(QStringLiteral("Servidor")).isEmpty())
        registro.EscribirCadena(QStringLiteral("Servidor"), kLocal);
    rutas.Servidor = registro.LeerCadena(QStringLiteral("Servidor"));
    if (registro.LeerCadena(QStringLiteral("Base de datos")).isEmpty())
        registro.EscribirCadena(QStringLiteral("Base de datos"), Ruta({programa, u"BaseDeDatos"}));
    rutas.BaseDatos = RutaLocal(registro.LeerCadena(QStringLiteral("Base de datos")));
    // On type S the local server wins over the registry value, in memory only. It has to happen
    // before ServidorConexion and ServidorBaseDatos are built from Servidor.
    if (rutas.Tipo == u'S')
        rutas.Servidor = kLocal;
    rutas.ServidorConexion = plataforma::ServidorDeRegistro(rutas.Servidor);
    rutas.ServidorBaseDatos = ArmarDireccion(rutas.ServidorConexion, rutas.BaseDatos);
    // A type C station takes the files from the server's share: server SRV and program folder
    // "C:\POS" give "\\SRV\POS\Archivos", replacing the local folder set above.
    if (rutas.Tipo == u'C')
        rutas.Archivos =
            RutaLocal(QStringLiteral("\\\\") + rutas.Servidor + SinUnidad(programa) + QStringLiteral("\\Archivos"));
}

TRutasPos LeerRutasPos() {
    TRutasPos rutas;
    LeerRutasPos(rutas);
    return rutas;
}

TRegRutas LeerRegRutas(const QDate& hoy) {
    TRegRutas r;
    const QString& clave = kClaveRegistroCajas;
    // Without this return, an absent key would still come back with the "01" that Codigo gives for
    // a missing value.
    if (!Registro().ExisteClave(clave))
        return r;
    const auto leer = [&](const QString& valor) { return Registro::Leer(clave, valor); };
    r.Caja = Codigo(clave, QStringLiteral("Caja"));
    r.Programa = RutaLocal(leer(QStringLiteral("Programa")));
    r.Tipo = PrimeraLetra(leer(QStringLiteral("Tipo")));
    if (r.Tipo == u'C') {
        r.Almacen = Codigo(clave, QStringLiteral("Almacen"));
        r.Servidor = leer(QStringLiteral("Servidor"));
        r.CarpetaPrograma = r.Programa;
        r.BaseDatos = Ruta({r.Programa, u"BaseDeDatos"});
        // Store 01 gives "QVADPS01.PJQ".
        r.ArchivoAdmin = QStringLiteral("QVADPS") + r.Almacen + QStringLiteral(".PJQ");
        r.BaseDatosServidor = RutaLocal(leer(QStringLiteral("BaseDatosServidor")));
        r.RutaAdmin = Ruta({r.BaseDatosServidor, u"BaseDeDatos"});
        // Decided while Servidor still holds the registry value; it may be cleared a few lines
        // below, and the administrator database must still go through the server then.
        r.AdminEnServidor = !r.Servidor.trimmed().isEmpty();
        r.ServidorAdmin = r.AdminEnServidor ? plataforma::ServidorDeRegistro(r.Servidor) : QString();
        // Only after the store's path is made: this machine's own server
        // means the local files are opened through it too.
        if (r.Servidor.trimmed().compare(kLocal, Qt::CaseInsensitive) == 0)
            r.Servidor.clear();
    } else if (r.Tipo == u'L') {
        // Type L reads no server or store: everything hangs from the program folder, and the
        // administrator file is the transfer database named after hoy.
        r.BaseDatosServidor = r.Programa;
        r.CarpetaPrograma = r.Programa;
        r.RutaAdmin = Ruta({r.Programa, u"TCaja"});
        r.BaseDatos = Ruta({r.Programa, u"BaseDeDatos"});
        r.ArchivoAdmin = NombreBaseTransferencia(hoy);
    } else {
        // With any other type the caller gets just Caja, Programa and Tipo, and no database paths.
        return r;
    }
    // Type L never sets Servidor, so it lands on the local server here, as does a type C station
    // whose server was cleared above.
    r.ServidorEstacion = r.Servidor.isEmpty() ? plataforma::ServidorLocal() : QString();
    return r;
}

namespace {

void AbrirParaEscribir(Registro& registro, const QString& clave) {
    // The true asks for the key to be created if absent, unlike the readers, which pass false and
    // accept its absence.
    if (!registro.AbrirClave(clave, true))
        throw plataforma::ErrorRegistro(QStringLiteral("No se pudo crear la clave %1").arg(clave));
}

}  // namespace

void GrabarClaveAdministrador(const TClaveAdministrador& clave) {
    // Enciphered before the key is opened, so if CifrarClave throws, no value has been written
    // yet.
    const QString almacen = CifrarClave(clave.Almacen, QStringLiteral("del almacén"));
    Registro registro;
    AbrirParaEscribir(registro, kClaveRegistroAdministrador);
    registro.EscribirCadena(QStringLiteral("Almacen"), almacen);
    registro.EscribirCadena(QStringLiteral("Base de datos"), clave.BaseDatos);
    registro.EscribirCadena(QStringLiteral("Programa"), clave.Programa);
    registro.EscribirCadena(QStringLiteral("Servidor"), clave.Servidor);
    registro.EscribirCadena(QStringLiteral("Tipo"), clave.Tipo);
}

void GrabarClaveCajas(const TClaveCajas& clave) {
    const bool enRed = clave.Tipo == QLatin1String("C");
    const QString caja = CifrarClave(clave.Caja, QStringLiteral("de la caja"));
    // The store code is enciphered just for type C, the one type that writes it. For other types
    // the server, store and server database values already in the key stay as they are;
    // LeerRegRutas does not read them for type L.
    const QString almacen = enRed ? CifrarClave(clave.Almacen, QStringLiteral("del almacén")) : QString();
    Registro registro;
    AbrirParaEscribir(registro, kClaveRegistroCajas);
    registro.EscribirCadena(QStringLiteral("Programa"), clave.Programa);
    if (enRed) {
        registro.EscribirCadena(QStringLiteral("BaseDatosServidor"), clave.BaseDatosServidor);
        registro.EscribirCadena(QStringLiteral("Servidor"), clave.Servidor);
        registro.EscribirCadena(QStringLiteral("Almacen"), almacen);
    }
    registro.EscribirCadena(QStringLiteral("Tipo"), clave.Tipo);
    registro.EscribirCadena(QStringLiteral("Caja"), caja);
}

int CorregirServidorLocalHost() {
    int cambios = 0;
    for (const QString& clave : {kClaveRegistroAdministrador, kClaveRegistroCajas}) {
        Registro registro;
        // A key that does not exist is skipped, not created.
        if (!registro.AbrirClave(clave, false))
            continue;
        // LeerRegRutas recognises this machine's own server by comparing with kLocal, which the
        // name "LocalHost" would not match. The result counts the keys changed, from 0 to 2, so a
        // second run returns 0.
        if (registro.LeerCadena(QStringLiteral("Servidor")).compare(QLatin1String("LocalHost"), Qt::CaseInsensitive) ==
            0) {
            registro.EscribirCadena(QStringLiteral("Servidor"), kLocal);
            ++cambios;
        }
    }
    return cambios;
}
