#include "till/capture/CopiaCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace datos;

namespace {

const QByteArray kTrailer = QByteArrayLiteral("QVCOPIA");
constexpr qsizetype kLargoTrailer = 7 + 8;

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

ErrorDatos ErrorArchivo(const QString& ruta, const QString& motivo) {
    return ErrorDatos(
        ErrorDatos::Tipo::ArchivoNoValido,
        QStringLiteral("No se pudo grabar el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo));
}

// A part being written: the data set into a file of its own beside its
// destination, moved onto it once it is whole and on the disk (what
// QSaveFile does for one file).
struct Escritura {
    QString destino;
    QFile archivo;
    explicit Escritura(const QString& ruta) : destino(ruta), archivo(ruta + QStringLiteral("~")) {}
    bool movido = false;
    ~Escritura() {
        if (!movido)
            archivo.remove();
    }
};

void Escribir(TClientDataSet& ds, Escritura& e, quint64 generacion) {
    QFile& archivo = e.archivo;
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ErrorArchivo(e.destino, archivo.errorString());
    ds.SaveToStream(archivo);
    QDataStream s(&archivo);
    s.setByteOrder(QDataStream::BigEndian);
    s.writeRawData(kTrailer.constData(), int(kTrailer.size()));
    s << generacion;
    if (s.status() != QDataStream::Ok || !archivo.flush())
        throw ErrorArchivo(e.destino, archivo.errorString());
}

// Puts every part on the disk and then under its destination's name. The
// parts are synced only once all are written: the first sync takes the
// data of all of them to the disk and the others find next to nothing left,
// where written and synced one at a time each waited for a disk write.
void Terminar(std::array<std::unique_ptr<Escritura>, 4>& partes) {
    for (auto& e : partes)
        if (::fdatasync(e->archivo.handle()) != 0)
            throw ErrorArchivo(e->destino, QString::fromLocal8Bit(std::strerror(errno)));
    for (auto& e : partes) {
        e->archivo.close();
        if (std::rename(QFile::encodeName(e->archivo.fileName()).constData(),
                        QFile::encodeName(e->destino).constData()) != 0)
            throw ErrorArchivo(e->destino, QString::fromLocal8Bit(std::strerror(errno)));
        e->movido = true;
    }
}

// The data-set bytes of a file and its generation; nothing when the file
// is missing or has no trailer.
std::optional<std::pair<QByteArray, quint64>> Leer(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = archivo.readAll();
    if (bytes.size() < kLargoTrailer || bytes.sliced(bytes.size() - kLargoTrailer, kTrailer.size()) != kTrailer)
        return std::nullopt;
    QDataStream s(bytes.sliced(bytes.size() - 8));
    s.setByteOrder(QDataStream::BigEndian);
    quint64 generacion = 0;
    s >> generacion;
    bytes.truncate(bytes.size() - kLargoTrailer);
    return std::make_pair(bytes, generacion);
}

void Cargar(TClientDataSet& ds, QByteArray bytes, const QString& ruta) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ds.LoadFromStream(buffer, QFileInfo(ruta).fileName());
}

// A writing goes first to these files and then over the copy's own, so a
// till killed half-way through leaves one whole set behind: the new one
// complete under these names, or the previous one under the copy's.
const QString kNuevo = QStringLiteral(".nuevo");

void ApartarCopia(const QString& carpeta, qint32 cajero) {
    const QString marca = plataforma::Ahora().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (const Parte& p : kPartes) {
        const QString ruta = ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero);
        for (const QString& archivo : {ruta, ruta + kNuevo})
            if (QFile::exists(archivo))
                QFile::rename(archivo, archivo + QStringLiteral(".danada-") + marca);
    }
}

// Replaces destino by origen in one step.
void Reemplazar(const QString& origen, const QString& destino) {
    if (std::rename(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) != 0)
        throw ErrorArchivo(destino, QStringLiteral("no se pudo reemplazar"));
}

}  // namespace

QString ArchivoTemporal(const QString& carpeta, const QString& prefijo, qint32 cajero) {
    return QDir(carpeta).filePath(prefijo + RellenarCeros(cajero, 5) + QStringLiteral(".tmp"));
}

bool GuardarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    TClientDataSet& detalle = c.CdsDetalle;
    if (detalle.RecordCount() <= 1)
        return false;
    const bool editando = detalle.State() == dsEdit || detalle.State() == dsInsert;
    const quint64 generacion = QRandomGenerator::global()->generate64();
    std::array<std::unique_ptr<Escritura>, 4> partes;
    for (size_t i = 0; i < kPartes.size(); ++i) {
        const Parte& p = kPartes[i];
        partes[i] =
            std::make_unique<Escritura>(ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero) + kNuevo);
        Escribir(c.*(p.ds), *partes[i], generacion);
    }
    Terminar(partes);
    for (const Parte& p : kPartes) {
        const QString ruta = ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero);
        Reemplazar(ruta + kNuevo, ruta);
    }
    if (editando && !detalle.IsEmpty())
        detalle.Edit();
    return true;
}

TRecuperacion RecuperarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    auto ruta = [&](size_t i) { return ArchivoTemporal(carpeta, QString::fromLatin1(kPartes[i].prefijo), cajero); };
    // The header decides: the deletion takes it first, so parts left
    // without it are a deletion cut short (the document was finished), not
    // a damaged copy; they go now.
    if (!QFile::exists(ruta(0)) && !QFile::exists(ruta(0) + kNuevo)) {
        BorrarTemporal(carpeta, cajero);
        return TRecuperacion::SinCopia;
    }
    // Every file is read and checked into scratch sets before any set of
    // the screen changes. Each part may have its file and a newer one not
    // yet moved over it; the set taken is the generation every part has,
    // the newer one when both are whole.
    std::array<std::array<std::optional<std::pair<QByteArray, quint64>>, 2>, 4> leidos;
    for (size_t i = 0; i < kPartes.size(); ++i) {
        for (int nuevo = 0; nuevo < 2; ++nuevo) {
            const QString archivo = ruta(i) + (nuevo ? kNuevo : QString());
            auto leido = Leer(archivo);
            if (!leido)
                continue;
            TClientDataSet prueba;
            prueba.CopiarEstructura(c.*(kPartes[i].ds));
            try {
                Cargar(prueba, leido->first, archivo);
            } catch (const ErrorDatos&) {
                continue;
            }
            leidos[i][size_t(nuevo)] = std::move(leido);
        }
    }
    auto contenidoDe = [&](size_t i, quint64 g) -> const QByteArray* {
        for (const auto& l : leidos[i])
            if (l && l->second == g)
                return &l->first;
        return nullptr;
    };
    std::optional<quint64> elegida;
    for (int nuevo = 1; nuevo >= 0 && !elegida; --nuevo) {
        for (size_t j = 0; j < kPartes.size() && !elegida; ++j) {
            const auto& candidato = leidos[j][size_t(nuevo)];
            if (!candidato)
                continue;
            bool completa = true;
            for (size_t i = 0; i < kPartes.size(); ++i)
                completa = completa && contenidoDe(i, candidato->second);
            if (completa)
                elegida = candidato->second;
        }
    }
    if (!elegida) {
        ApartarCopia(carpeta, cajero);
        return TRecuperacion::Danada;
    }
    std::array<QByteArray, 4> contenidos;
    for (size_t i = 0; i < kPartes.size(); ++i)
        contenidos[i] = *contenidoDe(i, *elegida);
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet& ds = c.*(kPartes[i].ds);
        ds.Cancel();
        Cargar(ds, contenidos[i], ruta(i));
    }
    c.CdsMaestro.First();
    c.CdsDetalle.Last();
    c.UltimoConsecutivoLinea = c.MayorConsecutivo();
    c.DevolucionEnCurso = c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_BRUTO")).AsFloat() < 0;
    return TRecuperacion::Recuperada;
}

void BorrarTemporal(const QString& carpeta, qint32 cajero) {
    // The header first (kPartes starts with it): a till stopped half-way
    // leaves parts without a header, which the reading takes for no copy.
    for (const Parte& p : kPartes) {
        const QString ruta = ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero);
        QFile::remove(ruta);
        QFile::remove(ruta + kNuevo);
        QFile::remove(ruta + kNuevo + QStringLiteral("~"));
    }
}
