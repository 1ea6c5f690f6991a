/*
 * Keeps the cipher key as hexadecimal text in a file beside the settings store and hands it out as
 * raw bytes. LeerClaveCifrado reads the file, then looks for an older copy in the store and moves
 * it to the file when the file has none; only then does it generate a key, if asked to. Creation
 * never replaces an existing file, so programs that start together end with one key. Failures are
 * raised as ErrorRegistro, but a failed move or removal of the store's copy is only reported on
 * standard error.
 */
#include "platform/ZvqEncripta/ClaveCifrado.h"

#include "platform/Registro.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plataforma {

namespace {

const QString kSeguridad = QStringLiteral("\\Software\\Quorvi\\Seguridad");
const QString kValorAntiguo = QStringLiteral("ClaveCifrado");

// Wipes the bytes it holds when it goes.
struct Secreto {
    QByteArray bytes;
    ~Secreto() { OPENSSL_cleanse(bytes.data(), size_t(bytes.size())); }
};

bool EsClaveHexadecimal(const QByteArray& texto) {
    if (texto.size() != 2 * kLongitudClaveCifrado)
        return false;
    // The cast keeps bytes above 127 from reaching isxdigit as negative values, which it does not
    // accept.
    for (char c : texto)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

QString MotivoCifrado(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("no tiene permiso");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case ENOSPC: return QStringLiteral("el disco está lleno");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The hexadecimal key of the file; empty when there is no file.
QByteArray LeerArchivo(const QString& archivo) {
    const QByteArray ruta = QFile::encodeName(archivo);
    const int fd = open(ruta.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as having no key. Other errors must raise, or an unreadable
        // key would be taken for an absent one.
        if (errno == ENOENT)
            return {};
        throw ErrorRegistro(
            QStringLiteral("No se pudo leer la clave de cifrado %1: %2.").arg(archivo, MotivoCifrado(errno)));
    }
    // The 8 spare bytes hold the line end and expose overlong files: 70 digits are read as 70 and
    // rejected, where a 64-byte buffer would cut them to a valid-looking key.
    char buffer[2 * kLongitudClaveCifrado + 8];
    const ssize_t leidos = read(fd, buffer, sizeof buffer);
    // Kept now because close() may change errno before the message is built.
    const int error = errno;
    close(fd);
    QByteArray hex(buffer, leidos > 0 ? qsizetype(leidos) : 0);
    OPENSSL_cleanse(buffer, sizeof buffer);
    if (leidos < 0)
        throw ErrorRegistro(
            QStringLiteral("No se pudo leer la clave de cifrado %1: %2.").arg(archivo, MotivoCifrado(error)));
    while (hex.endsWith('\n') || hex.endsWith('\r'))
        hex.chop(1);
    if (!EsClaveHexadecimal(hex)) {
        OPENSSL_cleanse(hex.data(), size_t(hex.size()));
        throw ErrorRegistro(
            QStringLiteral("La clave de cifrado %1 está dañada: no tiene 64 dígitos hexadecimales.").arg(archivo));
    }
    return hex;
}

// Writes the key file with hex unless another program made it first, and
// returns the key the file holds afterwards.
QByteArray CrearArchivo(const QString& archivo, const QByteArray& hex) {
    const QString carpeta = QFileInfo(archivo).absolutePath();
    QDir().mkpath(carpeta);
    struct stat datosCarpeta = {};
    const bool deGrupo =
        stat(QFile::encodeName(carpeta).constData(), &datosCarpeta) == 0 && (datosCarpeta.st_mode & S_ISGID) != 0;
    // The temporary file sits in the key's own folder because link() cannot cross file systems.
    // The final name thus appears only once the whole key is written and flushed.
    QByteArray plantilla = QFile::encodeName(archivo) + ".XXXXXX";
    // mkstemp makes the file 0600 whatever the umask says.
    const int fd = mkostemp(plantilla.data(), O_CLOEXEC);
    if (fd < 0)
        throw ErrorRegistro(QStringLiteral("No se pudo crear la clave de cifrado %1: en la carpeta %2 %3.")
                                .arg(archivo, carpeta, MotivoCifrado(errno)));
    Secreto linea{hex + '\n'};
    const bool escrito = write(fd, linea.bytes.constData(), size_t(linea.bytes.size())) == linea.bytes.size() &&
                         (!deGrupo || fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP) == 0) && fsync(fd) == 0;
    const int error = errno;
    close(fd);
    // link() refuses to replace: the first key written stays.
    const bool enlazado = escrito && link(plantilla.constData(), QFile::encodeName(archivo).constData()) == 0;
    // Kept before unlink(), which may overwrite it; EEXIST is told apart from the real failures
    // below.
    const int errorEnlace = errno;
    // Removes only the temporary name; after a successful link the contents live on under the
    // final one.
    unlink(plantilla.constData());
    if (!escrito)
        throw ErrorRegistro(
            QStringLiteral("No se pudo escribir la clave de cifrado %1: %2.").arg(archivo, MotivoCifrado(error)));
    if (!enlazado && errorEnlace != EEXIST)
        throw ErrorRegistro(
            QStringLiteral("No se pudo crear la clave de cifrado %1: %2.").arg(archivo, MotivoCifrado(errorEnlace)));
    // When another program made the file first, its key is returned and hex is dropped.
    return enlazado ? hex : LeerArchivo(archivo);
}

QByteArray ClaveNueva() {
    unsigned char bytes[kLongitudClaveCifrado];
    if (RAND_bytes(bytes, kLongitudClaveCifrado) != 1)
        throw ErrorRegistro(QStringLiteral("No se pudo generar la clave de cifrado."));
    QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), kLongitudClaveCifrado).toHex();
    OPENSSL_cleanse(bytes, sizeof bytes);
    return hex;
}

}  // namespace

QString ArchivoClaveCifrado(const QString& archivoRegistro) {
    // Only the last suffix is cut: registry.local.ini gives registry.local.key.
    const QFileInfo info(archivoRegistro);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".key");
}

QString ArchivoClaveCifrado() { return ArchivoClaveCifrado(Registro::ArchivoPorDefecto()); }

QByteArray LeerClaveCifrado(bool crear) {
    const QString archivo = ArchivoClaveCifrado();
    Secreto hex{LeerArchivo(archivo)};
    Registro registro;
    if (registro.AbrirClave(kSeguridad, false) && registro.ExisteValor(kValorAntiguo)) {
        Secreto antigua{registro.LeerCadena(kValorAntiguo).toLatin1()};
        // A key already in the file wins; a different one in the store is neither used nor
        // deleted.
        if (hex.bytes.isEmpty()) {
            if (!EsClaveHexadecimal(antigua.bytes))
                throw ErrorRegistro(QStringLiteral("La clave de cifrado del registro %1 está dañada: no tiene 64 "
                                                   "dígitos hexadecimales.")
                                        .arg(registro.Archivo()));
            try {
                hex.bytes = CrearArchivo(archivo, antigua.bytes);
            } catch (const ErrorRegistro& e) {
                // A user who may not write there still deciphers; the
                // installer's next run moves it.
                std::fprintf(stderr, "ZvqEncripta: %s\n", e.what());
                // The file may still be missing here although both keys are equal, so the test
                // below reads it again before the store's copy is dropped.
                hex.bytes = antigua.bytes;
            }
        }
        // The copy in the store goes once the key file holds the same key.
        if (hex.bytes == antigua.bytes && LeerArchivo(archivo) == hex.bytes) {
            try {
                (void)registro.BorrarValor(kValorAntiguo);
            } catch (const ErrorRegistro& e) {
                // The key file already holds the key, so the call goes on; the next call finds the
                // old value and tries again.
                std::fprintf(stderr, "ZvqEncripta: %s\n", e.what());
            }
        }
    }
    if (hex.bytes.isEmpty()) {
        if (!crear)
            return {};
        Secreto nueva{ClaveNueva()};
        // Takes the key CrearArchivo returns, since another program may have made the file after
        // it was read above.
        hex.bytes = CrearArchivo(archivo, nueva.bytes);
    }
    return QByteArray::fromHex(hex.bytes);
}

}  // namespace plataforma
