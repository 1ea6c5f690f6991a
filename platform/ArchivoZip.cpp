/*
 * Packs files into a new deflated zip through libzip. Both entry points only build a list of
 * source paths and UTF-8 entry names; one shared routine then opens the archive, registers the
 * sources, sets up progress and closes it. Data is read and compressed at the close, so the source
 * files must stay in place until then. Failures surface as ErrorZip.
 */
#include "platform/ArchivoZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <zip.h>

namespace plataforma {

namespace {

// Rounds libzip's fraction to a whole percentage: 0.426 becomes 42.6 + 0.5 and is cut to 43.
void Progreso(zip_t*, double avance, void* estado) {
    (*static_cast<const std::function<void(int)>*>(estado))(static_cast<int>(avance * 100.0 + 0.5));
}

}  // namespace

namespace {

struct Entrada {
    QString archivo;
    QByteArray nombre;
};

void Comprimir(const std::vector<Entrada>& entradas, const QString& destino, const std::function<void(int)>& progreso) {
    int codigo = 0;
    // ZIP_EXCL makes an existing destino an error instead of opening it to add entries.
    zip_t* z = zip_open(QFile::encodeName(destino).constData(), ZIP_CREATE | ZIP_EXCL, &codigo);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, codigo);
        const QString texto = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ErrorZip(QStringLiteral("No se pudo crear el archivo %1: ").arg(destino) + texto);
    }
    // The text is copied before zip_discard because it belongs to the archive handle, which the
    // discard frees. The caller must throw the result at once, as z is no longer usable.
    auto fallo = [&](const QString& paso) {
        const QString texto = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return ErrorZip(QStringLiteral("No se pudo %1 %2: %3").arg(paso, destino, texto));
    };
    for (const Entrada& e : entradas) {
        zip_source_t* fuente = zip_source_file(z, QFile::encodeName(e.archivo).constData(), 0, -1);
        if (!fuente)
            throw fallo(QStringLiteral("comprimir %1 en").arg(e.archivo));
        const zip_int64_t indice = zip_file_add(z, e.nombre.constData(), fuente, ZIP_FL_ENC_GUESS);
        if (indice < 0) {
            // The archive takes ownership of the source only when the add succeeds, so on failure
            // it is released here.
            zip_source_free(fuente);
            throw fallo(QStringLiteral("comprimir %1 en").arg(e.archivo));
        }
        if (zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 0) != 0)
            throw fallo(QStringLiteral("comprimir %1 en").arg(e.archivo));
    }
    // libzip keeps the address of progreso, which stays valid because the close happens within
    // this call.
    if (progreso)
        zip_register_progress_callback_with_state(z, 0.01, Progreso, nullptr,
                                                  const_cast<std::function<void(int)>*>(&progreso));
    // libzip writes into a temporary file of its own and renames it at the
    // end: a failure here leaves no archive.
    if (zip_close(z) != 0)
        throw fallo(QStringLiteral("escribir"));
}

}  // namespace

void CrearZip(const QString& origen, const QString& destino, const QString& entrada,
              const std::function<void(int)>& progreso) {
    Comprimir({{origen, (entrada.isEmpty() ? QFileInfo(origen).fileName() : entrada).toUtf8()}}, destino, progreso);
}

void CrearZipCarpeta(const QString& carpeta, const QString& destino, const std::function<void(int)>& progreso) {
    const QDir raiz(carpeta);
    if (!raiz.exists())
        throw ErrorZip(QStringLiteral("No se pudo comprimir %1: la carpeta no existe").arg(carpeta));
    std::vector<Entrada> entradas;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entradas.push_back({it.filePath(), raiz.relativeFilePath(it.filePath()).toUtf8()});
    }
    // Directory iteration order is unspecified; sorting by the names' bytes gives the same entry
    // order for the same set of files.
    std::sort(entradas.begin(), entradas.end(), [](const Entrada& a, const Entrada& b) { return a.nombre < b.nombre; });
    Comprimir(entradas, destino, progreso);
}

}  // namespace plataforma
