#pragma once
// The machine's settings store that stands in for HKEY_LOCAL_MACHINE: one
// UTF-8 text file named by QUORVI_REGISTRY (default /etc/quorvi/registry.ini).
// Keys and value names are looked up ignoring case, as Windows does, and keep
// the case they were first written with. Every change re-reads the file under
// a lock and replaces it atomically, so programs writing at the same time
// keep each other's values; a missing file reads as an empty store. A new
// file is made with mode 0640 (owner and the installation's group); the
// cipher key lives beside it in a file of its own (ZvqEncripta/ClaveCifrado.h).
// Every routine that reads raises ErrorRegistro, with the reason in Spanish,
// for a store that exists but cannot be read (a folder, no permission), and
// every one that writes for a store that cannot be written.
//
// File layout (UTF-8):
//   [Software\Quorvi\Software Voviri De Venta Cajas]
//   "BaseDatosServidor"="/srv/quorvi/BaseDeDatos"
//   "Consecutivo"=entero:12
// Inside quotes a backslash escapes '\\', '"', and n, r, t stand for line
// feed, carriage return and tab.
#include "platform/Error.h"

#include <QString>
#include <QStringList>

namespace plataforma {

// A value of the wrong type, a missing integer value, or a store that cannot
// be read or written.
class ErrorRegistro : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

class Registro {
public:
    // The store named by QUORVI_REGISTRY, or the default path.
    Registro();
    explicit Registro(const QString& archivo);

    static QString ArchivoPorDefecto();

    // Text of a string value (an integer value as decimal text), or defecto
    // when the key or the value is missing. Never writes.
    static QString Leer(const QString& clave, const QString& valor, const QString& defecto = {});

    const QString& Archivo() const { return archivo_; }

    // Makes clave the current key; a leading '\' names it from the root,
    // otherwise it is under the current key. With crear a missing key is
    // made (and written); without it a missing key gives false. Key names
    // cannot hold line breaks.
    [[nodiscard]] bool AbrirClave(const QString& clave, bool crear);
    void CerrarClave();
    // The current key's path as the store spells it; empty at the root.
    const QString& ClaveActual() const { return claveActual_; }

    // Keys are named from the root (a leading '\' is optional).
    bool ExisteClave(const QString& clave) const;
    // Deletes the key, its values and all its subkeys; false when missing.
    [[nodiscard]] bool BorrarClave(const QString& clave);
    // Names of the direct subkeys of clave.
    QStringList NombresSubclaves(const QString& clave) const;

    // Values of the current key.
    bool ExisteValor(const QString& nombre) const;
    QStringList NombresValores() const;
    // Empty for a missing value; raises ErrorRegistro for an integer value.
    QString LeerCadena(const QString& nombre) const;
    // Raises ErrorRegistro for a missing value or a string value.
    qint32 LeerEntero(const QString& nombre) const;
    // Writes raise ErrorRegistro when the store cannot be written.
    void EscribirCadena(const QString& nombre, const QString& valor);
    void EscribirEntero(const QString& nombre, qint32 valor);
    // Writes valor only when the value is missing, in one locked step, and
    // returns the string the store holds afterwards (first writer wins).
    QString EscribirCadenaSiFalta(const QString& nombre, const QString& valor);
    // False when the value was missing.
    [[nodiscard]] bool BorrarValor(const QString& nombre);

private:
    QString archivo_;
    QString claveActual_;
};

}  // namespace plataforma
