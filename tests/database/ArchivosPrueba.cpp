#include "tests/database/ArchivosPrueba.h"

#include "database/BasesDatos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace prueba {

QString CarpetaCompartida(const QString& nombre) {
    QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/quorvi-tests");
    QDir d(base + u'/' + nombre);
    d.removeRecursively();
    QDir().mkpath(d.path());
    qputenv("QUORVI_REGISTRY", d.filePath(QStringLiteral("registro.ini")).toLocal8Bit());
    return d.absolutePath();
}

QString CopiaScripts(const QString& carpeta) {
    const QString destino = carpeta + QStringLiteral("/scripts");
    const QString origen = basedatos::CarpetaScripts();
    QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        const QString copia = destino + archivo.mid(origen.size());
        QDir().mkpath(QFileInfo(copia).path());
        QFile::copy(archivo, copia);
        QFile(copia).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return destino;
}

bool Escribir(const QString& ruta, const QByteArray& texto) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto) == texto.size();
}

QByteArray Huella(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace prueba
