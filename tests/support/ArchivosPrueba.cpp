/*
 * Gives the tests their file tools: folders emptied before use, copies of files and trees,
 * whole-file reads, writes and hashes, and a folder locked against changes. CopiaScripts hands
 * over to CopiarCarpeta, which sends each file through CopiarArchivo, so the rule that copies
 * replace the target and are writable by the owner is kept in one place. A failed copy raises an
 * error, while the read, write and hash helpers report failure through their result.
 */
#include "tests/support/ArchivosPrueba.h"

#include "database/BasesDatos.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace prueba {

QString CarpetaCompartida(const QString& nombre) {
    const QString parte = qEnvironmentVariable("QUORVI_TEST_PARTE");
    // The part keeps parallel runs of one program apart: nombre "caja" with part "2" gives
    // "caja.2", so one part does not wipe another's folder.
    QDir d(CarpetaTemporal() + u'/' + nombre + (parte.isEmpty() ? QString() : u'.' + parte));
    d.removeRecursively();
    QDir().mkpath(d.path());
    qputenv("QUORVI_REGISTRY", d.filePath(QStringLiteral("registro.ini")).toLocal8Bit());
    return d.absolutePath();
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString CopiaScripts(const QString& carpeta) {
    const QString destino = carpeta + QStringLiteral("/scripts");
    CopiarCarpeta(basedatos::CarpetaScripts(), destino);
    return destino;
}

void CopiarArchivo(const QString& origen, const QString& destino) {
    QDir().mkpath(QFileInfo(destino).absolutePath());
    // QFile::copy refuses to overwrite, so the old file has to go first.
    QFile::remove(destino);
    if (!QFile::copy(origen, destino))
        throw plataforma::Error(QStringLiteral("No se pudo copiar %1 a %2").arg(origen, destino));
    // The copy inherits the source's permissions, and Qt resources are read-only.
    QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void CopiarCarpeta(const QString& origen, const QString& destino) {
    QDir().mkpath(destino);
    QDirIterator it(origen, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        // The rest of the path keeps its leading slash: with origen "/a/sql", "/a/sql/x/t.sql"
        // gives "/x/t.sql". So origen must not end in a slash.
        const QString copia = destino + ruta.mid(origen.size());
        // Empty folders too: an install's TCaja or tmp starts empty.
        if (it.fileInfo().isDir())
            QDir().mkpath(copia);
        else
            CopiarArchivo(ruta, copia);
    }
}

bool Escribir(const QString& ruta, const QByteArray& texto) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto) == texto.size();
}

QByteArray Huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An empty file still yields a 32-byte digest, so an empty result means only that the file
    // could not be opened.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

namespace {

// Sets or clears the folder's immutable flag; false when it cannot.
bool Inmutable(const QString& carpeta, bool activar) {
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int banderas = 0;
    bool hecho = ::ioctl(fd, FS_IOC_GETFLAGS, &banderas) == 0;
    if (hecho) {
        // Changes one bit of the flags just read, so the folder's other flags stay as they were.
        banderas = activar ? banderas | FS_IMMUTABLE_FL : banderas & ~FS_IMMUTABLE_FL;
        hecho = ::ioctl(fd, FS_IOC_SETFLAGS, &banderas) == 0;
    }
    ::close(fd);
    return hecho;
}

}  // namespace

CarpetaSoloLectura::CarpetaSoloLectura(const QString& carpeta) : carpeta_(carpeta) {
    // The mode goes first, because an immutable folder refuses a change of mode; the destructor
    // undoes the two in reverse order.
    QFile::setPermissions(carpeta_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        inmutable_ = Inmutable(carpeta_, true);
    valida_ = ::geteuid() != 0 || inmutable_;
}

CarpetaSoloLectura::~CarpetaSoloLectura() {
    if (inmutable_)
        Inmutable(carpeta_, false);
    QFile::setPermissions(carpeta_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace prueba
