// Fuzz target of one import reader (the kind comes from QUORVI_ORIGEN at
// build time): the input's first two bytes choose the "Formatos" tab's
// settings, the rest is the file. Every cell of every row read is converted
// to the types of a fixed field list, as the reading step converts them;
// with QUORVI_DISENO (a layout of backoffice/interchange/DisenosImportacion.h)
// to the types of that screen's fields, the columns past its last field
// left out as the reading step leaves them. Built and run by scripts/fuzz.
#include "backoffice/interchange/LectoresImportacion.h"
#include "fuzz/FormatosFuzz.h"
#ifdef QUORVI_DISENO
#include "backoffice/interchange/DisenosImportacion.h"
#endif

#include <QFile>

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array kTipos = {TTipoImportacion::String,   TTipoImportacion::Integer, TTipoImportacion::Float,
                               TTipoImportacion::Currency, TTipoImportacion::Date,    TTipoImportacion::DateTime,
                               TTipoImportacion::Boolean,  TTipoImportacion::Smallint};

// The type column i converts to; false past the record's last field.
bool TipoColumna(qsizetype i, TTipoImportacion& tipo) {
#ifdef QUORVI_DISENO
    static const std::span<const TCampoImportacion> diseno = QUORVI_DISENO();
    if (i >= qsizetype(diseno.size()))
        return false;
    tipo = diseno[size_t(i)].Tipo;
#else
    tipo = kTipos[size_t(i) % kTipos.size()];
#endif
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
    if (tam < 2)
        return 0;
    const TFormatosImportacion f = FormatosFuzz(datos[0], datos[1]);
    // The readers of .dbf and .xls read files: the input goes to one in memory.
    static const QString ruta = QStringLiteral("/dev/shm/quorvi_fuzz_%1").arg(getpid());
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        archivo.write(reinterpret_cast<const char*>(datos + 2), qint64(tam - 2));
    }
    try {
        const TContenidoImportacion c = LeerArchivoImportacion(ruta, TOrigenImportacion::QUORVI_ORIGEN);
        int anterior = 0;
        for (const TFilaImportacion& fila : c.Filas) {
            // Rows come in the file's order and inside its numbering.
            if (fila.Linea <= anterior || fila.Linea > c.Lineas || fila.Fin > c.Tamano ||
                fila.Celdas.size() > kMaximoColumnasImportacion)
                __builtin_trap();
            anterior = fila.Linea;
            TTipoImportacion tipo;
            for (qsizetype i = 0; i < fila.Celdas.size() && TipoColumna(i, tipo); ++i) {
                try {
                    (void)ConvertirCeldaImportacion(fila.Celdas[i], tipo, f);
                } catch (const ErrorConversionImportacion&) {
                }
            }
        }
    } catch (const ErrorLecturaImportacion&) {
    }
    return 0;
}
