/*
 * Keeps a copy of the sale being captured on disk, one file per data set and cashier, and brings
 * it back. GuardarTemporal stamps the four files with one random generation number;
 * RecuperarTemporal accepts them only if all four are readable and carry the same number. A copy
 * that fails is renamed aside, and the screen's sets are not touched until the whole copy has
 * passed.
 */
#include "till/CopiaCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>
#include <optional>

using namespace datos;

namespace {

const QByteArray kTrailer = QByteArrayLiteral("QVCOPIA");
// Seven letters of mark plus the eight bytes of the quint64 generation; a mark of another length
// must change this sum too.
constexpr qsizetype kLargoTrailer = 7 + 8;

// The member pointer lets one loop pair each file prefix with its set in whatever capture it is
// given.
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
    return ErrorDatos(ErrorDatos::Tipo::ArchivoNoValido,
                      QStringLiteral("No se pudo grabar el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo));
}

// QSaveFile replaces the target only on commit, so a failed write leaves the earlier file whole.
// That holds for one file, not for the four together, which is why each carries the generation.
void Escribir(TClientDataSet& ds, const QString& ruta, quint64 generacion) {
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw ErrorArchivo(ruta, archivo.errorString());
    ds.SaveToStream(archivo);
    QDataStream s(&archivo);
    s.setByteOrder(QDataStream::BigEndian);
    s.writeRawData(kTrailer.constData(), int(kTrailer.size()));
    s << generacion;
    if (s.status() != QDataStream::Ok || !archivo.commit())
        throw ErrorArchivo(ruta, archivo.errorString());
}

// The data-set bytes of a file and its generation; nothing when the file
// is missing or has no trailer.
std::optional<std::pair<QByteArray, quint64>> Leer(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = archivo.readAll();
    // The size test must come first, as sliced needs a valid range. In a file of 115 bytes the
    // data takes 100, the mark starts at 100 and the generation at 107.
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

// All four files get the same time suffix, so one rejected copy can be recognised as a group. With
// PsM renamed, the next recovery finds no copy.
void ApartarCopia(const QString& carpeta, qint32 cajero) {
    const QString marca = plataforma::Ahora().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (const Parte& p : kPartes) {
        const QString ruta = ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero);
        if (QFile::exists(ruta))
            QFile::rename(ruta, ruta + QStringLiteral(".danada-") + marca);
    }
}

}  // namespace

QString ArchivoTemporal(const QString& carpeta, const QString& prefijo, qint32 cajero) {
    // Cashier 12 and prefix PsM give PsM00012.tmp.
    return QDir(carpeta).filePath(prefijo + RellenarCeros(cajero, 5) + QStringLiteral(".tmp"));
}

bool GuardarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    TClientDataSet& detalle = c.CdsDetalle;
    // With one line or none nothing is written, and files from an earlier save stay as they are.
    if (detalle.RecordCount() <= 1)
        return false;
    // Noted before saving, so that a line open for edit or insert is opened again with Edit
    // afterwards.
    const bool editando = detalle.State() == dsEdit || detalle.State() == dsInsert;
    // A stop between two files leaves different numbers on them, and recovery rejects the mixture.
    const quint64 generacion = QRandomGenerator::global()->generate64();
    for (const Parte& p : kPartes)
        Escribir(c.*(p.ds), ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero), generacion);
    if (editando && !detalle.IsEmpty())
        detalle.Edit();
    return true;
}

TRecuperacion RecuperarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    if (!QFile::exists(ArchivoTemporal(carpeta, QStringLiteral("PsM"), cajero)))
        return TRecuperacion::SinCopia;
    // Every file is read and checked into scratch sets before any set of
    // the screen changes.
    std::array<QByteArray, 4> contenidos;
    std::optional<quint64> generacion;
    for (size_t i = 0; i < kPartes.size(); ++i) {
        const QString ruta = ArchivoTemporal(carpeta, QString::fromLatin1(kPartes[i].prefijo), cajero);
        auto leido = Leer(ruta);
        // The first file sets the generation the others must match. It is an optional so that no
        // number has to stand for "not read yet".
        if (!leido || (generacion && *generacion != leido->second)) {
            ApartarCopia(carpeta, cajero);
            return TRecuperacion::Danada;
        }
        generacion = leido->second;
        TClientDataSet prueba;
        // The trial load uses the same structure as the screen's set.
        prueba.CopiarEstructura(c.*(kPartes[i].ds));
        try {
            Cargar(prueba, leido->first, ruta);
        } catch (const ErrorDatos&) {
            ApartarCopia(carpeta, cajero);
            return TRecuperacion::Danada;
        }
        contenidos[i] = leido->first;
    }
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet& ds = c.*(kPartes[i].ds);
        // Drops a pending edit before the set's contents are replaced.
        ds.Cancel();
        Cargar(ds, contenidos[i], ArchivoTemporal(carpeta, QString::fromLatin1(kPartes[i].prefijo), cajero));
    }
    c.CdsMaestro.First();
    c.CdsDetalle.Last();
    // These values are not in the files and are derived again from the loaded sets. A TOTAL_BRUTO
    // of -50000 marks a return in progress; 0 does not.
    c.UltimoConsecutivoLinea = c.MayorConsecutivo();
    c.DevolucionEnCurso = c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_BRUTO")).AsFloat() < 0;
    return TRecuperacion::Recuperada;
}

void BorrarTemporal(const QString& carpeta, qint32 cajero) {
    // remove only returns false for a missing file, so this can run with no copy present. Files
    // set aside as damaged have other names and stay.
    for (const Parte& p : kPartes)
        QFile::remove(ArchivoTemporal(carpeta, QString::fromLatin1(p.prefijo), cajero));
}
