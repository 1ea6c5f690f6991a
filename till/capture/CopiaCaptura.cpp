#include "till/capture/CopiaCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

using namespace datos;

namespace {

const QByteArray kMagia = QByteArrayLiteral("QVCOPIA3");
// The single file of the version before, each set carrying its SHA-256;
// still read.
const QByteArray kMagiaResumen = QByteArrayLiteral("QVCOPIA2");
constexpr qsizetype kLargoCrc = 4;

// The four sets in the order the copy holds them; the prefixes name the
// files of the four-file copy, the header first.
struct Parte {
    const char* prefijo;
    TClientDataSet TCapturaVenta::*ds;
};

const std::array<Parte, 4> kPartes = {{
    {"PsM", &TCapturaVenta::CdsMaestro},
    {"PsD", &TCapturaVenta::CdsDetalle},
    {"PsK", &TCapturaVenta::CdsKit},
    {"PsB", &TCapturaVenta::CdsBases},
}};

using Contenidos = std::array<QByteArray, 4>;

// The sets of a copy read back; conResumen when each set is a whole
// data-set file with its SHA-256 (the copies of earlier versions), not the
// bytes AnexarDatos writes.
struct Copia {
    Contenidos partes;
    bool conResumen = false;
};

// A writing goes to the copy's name plus this first.
const QString kNuevo = QStringLiteral(".nuevo");

ErrorDatos ErrorArchivo(const QString& ruta, const QString& motivo) {
    return ErrorDatos(
        ErrorDatos::Tipo::ArchivoNoValido,
        QStringLiteral("No se pudo grabar el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo));
}

QString Sistema() { return QString::fromLocal8Bit(std::strerror(errno)); }

quint32 Crc(const char* datos, qsizetype largo) {
    return quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(datos), size_t(largo)));
}

// The bytes of the copy's record. The sets keep each row's bytes and their
// CRC between writings, so a line re-encodes, and reads for the CRC, only
// the rows it changed.
QByteArray RegistroCopia(TCapturaVenta& c) {
    // About the size of the last record: the sets go in without growing it.
    static thread_local qsizetype ultimo = 0;
    QByteArray registro;
    registro.reserve(ultimo + ultimo / 8);
    registro.append(kMagia);
    quint32 crc = Crc(registro.constData(), registro.size());
    // Each set's CRC joined for its length, which often stays from one
    // writing to the next.
    static thread_local std::array<TUnionCrc32, kPartes.size()> uniones{};
    for (size_t i = 0; i < kPartes.size(); ++i) {
        const qsizetype lugar = registro.size();
        registro.append(8, '\0');
        const quint32 crcParte = (c.*(kPartes[i].ds)).AnexarDatos(registro);
        const qsizetype largo = registro.size() - lugar - 8;
        qToBigEndian(quint64(largo), registro.data() + lugar);
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(registro.constData() + lugar), 8));
        crc = uniones[i].Unir(crc, crcParte, qint64(largo));
    }
    char final[kLargoCrc];
    qToBigEndian(crc, final);
    registro.append(final, kLargoCrc);
    ultimo = registro.size();
    return registro;
}

// The record's four sets; nothing when it is not one whole record (cut
// short, damaged: its CRC-32 differs, or of no known version).
std::optional<Copia> Partes(const QByteArray& registro) {
    Copia copia;
    qsizetype fin = registro.size();
    if (registro.startsWith(kMagia)) {
        if (fin < kMagia.size() + kLargoCrc)
            return std::nullopt;
        fin -= kLargoCrc;
        if (Crc(registro.constData(), fin) != qFromBigEndian<quint32>(registro.constData() + fin))
            return std::nullopt;
    } else if (registro.startsWith(kMagiaResumen)) {
        copia.conResumen = true;
    } else {
        return std::nullopt;
    }
    qsizetype i = kMagia.size();
    for (QByteArray& parte : copia.partes) {
        if (fin - i < 8)
            return std::nullopt;
        const quint64 largo = qFromBigEndian<quint64>(registro.constData() + i);
        i += 8;
        if (largo > quint64(fin - i))
            return std::nullopt;
        parte = registro.sliced(i, qsizetype(largo));
        i += qsizetype(largo);
    }
    if (i != fin)
        return std::nullopt;
    return copia;
}

void Cargar(TClientDataSet& ds, QByteArray bytes, bool conResumen, const QString& ruta) {
    if (!conResumen) {
        ds.CargarDatos(bytes, QFileInfo(ruta).fileName());
        return;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ds.LoadFromStream(buffer, QFileInfo(ruta).fileName());
}

// True when every set loads into a scratch set of the screen's fields: the
// screen's sets change only once the whole copy is known to be good.
bool Validos(TCapturaVenta& c, const Copia& copia, const QString& ruta) {
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet prueba;
        prueba.CopiarEstructura(c.*(kPartes[i].ds));
        try {
            Cargar(prueba, copia.partes[i], copia.conResumen, ruta);
        } catch (const ErrorDatos&) {
            return false;
        }
    }
    return true;
}

std::optional<Copia> LeerCopia(TCapturaVenta& c, const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<Copia> copia = Partes(archivo.readAll());
    if (!copia || !Validos(c, *copia, ruta))
        return std::nullopt;
    return copia;
}

void Aplicar(TCapturaVenta& c, const Copia& copia, const QString& ruta) {
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet& ds = c.*(kPartes[i].ds);
        ds.Cancel();
        Cargar(ds, copia.partes[i], copia.conResumen, ruta);
    }
    c.CdsMaestro.First();
    c.CdsDetalle.Last();
    c.UltimoConsecutivoLinea = c.MayorConsecutivo();
    c.DevolucionEnCurso = c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_BRUTO")).AsFloat() < 0;
}

void Apartar(const QString& archivo, const QString& marca) {
    if (QFile::exists(archivo))
        QFile::rename(archivo, archivo + QStringLiteral(".danada-") + marca);
}

QString MarcaDanada() { return plataforma::Ahora().toString(QStringLiteral("yyyyMMddhhmmss")); }

// ---- The four-file copy of earlier versions --------------------------------------

const QByteArray kTrailerAntiguo = QByteArrayLiteral("QVCOPIA");
constexpr qsizetype kLargoTrailerAntiguo = 7 + 8;

// The data-set bytes of a part and its generation; nothing when the file
// is missing or has no trailer.
std::optional<std::pair<QByteArray, quint64>> LeerParte(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = archivo.readAll();
    if (bytes.size() < kLargoTrailerAntiguo ||
        bytes.sliced(bytes.size() - kLargoTrailerAntiguo, kTrailerAntiguo.size()) != kTrailerAntiguo)
        return std::nullopt;
    const quint64 generacion = qFromBigEndian<quint64>(bytes.constData() + bytes.size() - 8);
    bytes.truncate(bytes.size() - kLargoTrailerAntiguo);
    return std::make_pair(bytes, generacion);
}

QString RutaParte(const QString& carpeta, size_t i, qint32 cajero) {
    return ArchivoTemporal(carpeta, QString::fromLatin1(kPartes[i].prefijo), cajero);
}

bool HayCopiaAntigua(const QString& carpeta, qint32 cajero) {
    const QString cabecera = RutaParte(carpeta, 0, cajero);
    return QFile::exists(cabecera) || QFile::exists(cabecera + kNuevo);
}

void BorrarCopiaAntigua(const QString& carpeta, qint32 cajero) {
    // The header first: a till stopped half-way leaves parts without a
    // header, which the reading takes for no copy.
    for (size_t i = 0; i < kPartes.size(); ++i) {
        const QString ruta = RutaParte(carpeta, i, cajero);
        QFile::remove(ruta);
        QFile::remove(ruta + kNuevo);
        QFile::remove(ruta + kNuevo + QStringLiteral("~"));
    }
}

// The sets of the four-file copy: each part may have its file and a newer
// one not yet moved over it; the set taken is the generation every part
// has, the newer one when both are whole. Nothing when no generation is.
std::optional<Copia> LeerCopiaAntigua(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    std::array<std::array<std::optional<std::pair<QByteArray, quint64>>, 2>, 4> leidos;
    for (size_t i = 0; i < kPartes.size(); ++i)
        for (int nuevo = 0; nuevo < 2; ++nuevo) {
            const QString archivo = RutaParte(carpeta, i, cajero) + (nuevo ? kNuevo : QString());
            auto leido = LeerParte(archivo);
            if (!leido)
                continue;
            TClientDataSet prueba;
            prueba.CopiarEstructura(c.*(kPartes[i].ds));
            try {
                Cargar(prueba, leido->first, true, archivo);
            } catch (const ErrorDatos&) {
                continue;
            }
            leidos[i][size_t(nuevo)] = std::move(leido);
        }
    auto contenidoDe = [&](size_t i, quint64 g) -> const QByteArray* {
        for (const auto& l : leidos[i])
            if (l && l->second == g)
                return &l->first;
        return nullptr;
    };
    for (int nuevo = 1; nuevo >= 0; --nuevo)
        for (size_t j = 0; j < kPartes.size(); ++j) {
            const auto& candidato = leidos[j][size_t(nuevo)];
            if (!candidato)
                continue;
            Copia copia;
            copia.conResumen = true;
            bool completa = true;
            for (size_t i = 0; i < kPartes.size() && completa; ++i)
                if (const QByteArray* b = contenidoDe(i, candidato->second))
                    copia.partes[i] = *b;
                else
                    completa = false;
            if (completa)
                return copia;
        }
    return std::nullopt;
}

// An earlier version's copy read once: loaded and written again as the
// single file before its files go, so a till killed right after the start
// still finds the sale. When the single file cannot be written the four
// files stay: they are still a whole copy, read again at the next start.
TRecuperacion RecuperarCopiaAntigua(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    const std::optional<Copia> contenidos = LeerCopiaAntigua(c, carpeta, cajero);
    if (!contenidos) {
        const QString marca = MarcaDanada();
        for (size_t i = 0; i < kPartes.size(); ++i) {
            Apartar(RutaParte(carpeta, i, cajero), marca);
            Apartar(RutaParte(carpeta, i, cajero) + kNuevo, marca);
        }
        return TRecuperacion::Danada;
    }
    Aplicar(c, *contenidos, RutaParte(carpeta, 0, cajero));
    try {
        GuardarTemporal(c, carpeta, cajero);
    } catch (const ErrorDatos&) {
        return TRecuperacion::Recuperada;
    }
    BorrarCopiaAntigua(carpeta, cajero);
    return TRecuperacion::Recuperada;
}

}  // namespace

QString ArchivoCopia(const QString& carpeta, qint32 cajero) {
    return QDir(carpeta).filePath(QStringLiteral("PsV") + RellenarCeros(cajero, 5) + QStringLiteral(".tmp"));
}

QString ArchivoTemporal(const QString& carpeta, const QString& prefijo, qint32 cajero) {
    return QDir(carpeta).filePath(prefijo + RellenarCeros(cajero, 5) + QStringLiteral(".tmp"));
}

namespace {

// The copy's names for a folder and cashier, kept for the last ones: the
// copy is written at every cell entry.
struct NombresCopia {
    QString carpeta;
    qint32 cajero = 0;
    QString destino, nuevo;
    QByteArray destinoLocal, nuevoLocal;  // as the system names them
};

const NombresCopia& NombresDeLaCopia(const QString& carpeta, qint32 cajero) {
    static thread_local NombresCopia n;
    if (n.destino.isEmpty() || n.cajero != cajero || n.carpeta != carpeta) {
        n.carpeta = carpeta;
        n.cajero = cajero;
        n.destino = ArchivoCopia(carpeta, cajero);
        n.nuevo = n.destino + kNuevo;
        n.destinoLocal = QFile::encodeName(n.destino);
        n.nuevoLocal = QFile::encodeName(n.nuevo);
    }
    return n;
}

}  // namespace

bool GuardarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    TClientDataSet& detalle = c.CdsDetalle;
    if (detalle.RecordCount() <= 1)
        return false;
    const bool editando = detalle.State() == dsEdit || detalle.State() == dsInsert;
    const QByteArray registro = RegistroCopia(c);
    const NombresCopia& nombres = NombresDeLaCopia(carpeta, cajero);
    const QString& destino = nombres.destino;
    // Straight to the system: one open, one write, one sync, one close and
    // the move (QFile added a status query and its own buffering to each).
    int archivo = ::open(nombres.nuevoLocal.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (archivo < 0)
        throw ErrorArchivo(destino, Sistema());
    bool movido = false;
    auto limpiar = qScopeGuard([&] {
        if (archivo >= 0)
            ::close(archivo);
        if (!movido)
            ::unlink(nombres.nuevoLocal.constData());
    });
    const char* bytes = registro.constData();
    size_t faltan = size_t(registro.size());
    while (faltan > 0) {
        const ssize_t escritos = ::write(archivo, bytes, faltan);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0) {
            if (escritos == 0)
                errno = ENOSPC;
            throw ErrorArchivo(destino, Sistema());
        }
        bytes += escritos;
        faltan -= size_t(escritos);
    }
    if (::fdatasync(archivo) != 0)
        throw ErrorArchivo(destino, Sistema());
    const int cerrado = ::close(std::exchange(archivo, -1));
    if (cerrado != 0)
        throw ErrorArchivo(destino, Sistema());
    if (std::rename(nombres.nuevoLocal.constData(), nombres.destinoLocal.constData()) != 0)
        throw ErrorArchivo(destino, Sistema());
    movido = true;
    if (editando && !detalle.IsEmpty())
        detalle.Edit();
    return true;
}

TRecuperacion RecuperarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    const QString ruta = ArchivoCopia(carpeta, cajero);
    const bool hayCopia = QFile::exists(ruta);
    const bool hayNueva = QFile::exists(ruta + kNuevo);
    if (!hayCopia && !hayNueva) {
        if (HayCopiaAntigua(carpeta, cajero))
            return RecuperarCopiaAntigua(c, carpeta, cajero);
        // Parts of an earlier version's copy without its header are a
        // deletion cut short (the document was finished); they go now.
        BorrarCopiaAntigua(carpeta, cajero);
        return TRecuperacion::SinCopia;
    }
    // A whole new writing not yet moved over the copy is the newer of the
    // two; one cut short is left over from a kill and goes.
    std::optional<Copia> contenidos;
    QString origen = ruta + kNuevo;
    if (hayNueva)
        contenidos = LeerCopia(c, origen);
    if (!contenidos && hayCopia) {
        origen = ruta;
        contenidos = LeerCopia(c, origen);
    }
    if (!contenidos) {
        const QString marca = MarcaDanada();
        Apartar(ruta, marca);
        Apartar(ruta + kNuevo, marca);
        return TRecuperacion::Danada;
    }
    Aplicar(c, *contenidos, origen);
    if (origen != ruta)
        std::rename(QFile::encodeName(origen).constData(), QFile::encodeName(ruta).constData());
    else
        QFile::remove(ruta + kNuevo);
    BorrarCopiaAntigua(carpeta, cajero);
    return TRecuperacion::Recuperada;
}

void BorrarTemporal(const QString& carpeta, qint32 cajero) {
    const QString ruta = ArchivoCopia(carpeta, cajero);
    QFile::remove(ruta);
    QFile::remove(ruta + kNuevo);
    BorrarCopiaAntigua(carpeta, cajero);
}
