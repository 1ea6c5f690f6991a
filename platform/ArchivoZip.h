#pragma once
// Zip archives of the suite's own files (libzip): the relay's documents for
// the provider, the back office's daily copy of the store database and the
// installer's copy of a database folder before an update.
#include "platform/Error.h"

#include <QString>

#include <functional>

namespace plataforma {

class ErrorZip : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// A new zip archive at destino (which must not exist) holding the one file
// origen, deflated, under the name entrada (empty: origen's own name, without
// its folder). progreso, when given, receives the overall progress from 0 to
// 100 while the archive is written. Raises ErrorZip with libzip's reason; a
// failed archive is not left behind.
void CrearZip(const QString& origen, const QString& destino, const QString& entrada = {},
              const std::function<void(int)>& progreso = {});

// The same for every file under carpeta (subfolders included), each named
// by its path inside carpeta; an empty folder gives an empty archive.
void CrearZipCarpeta(const QString& carpeta, const QString& destino, const std::function<void(int)>& progreso = {});

}  // namespace plataforma
