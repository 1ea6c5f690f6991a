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

#include <unistd.h>

using namespace datos;

namespace {

const QByteArray kMagia = QByteArrayLiteral("QVCOPIA2");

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

// A writing goes to the copy's name plus this first.
const QString kNuevo = QStringLiteral(".nuevo");

ErrorDatos ErrorArchivo(const QString& ruta, const QString& motivo) {
    return ErrorDatos(
        ErrorDatos::Tipo::ArchivoNoValido,
        QStringLiteral("No se pudo grabar el archivo %1: %2").arg(QDir::toNativeSeparators(ruta), motivo));
}

QString Sistema() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The bytes of the copy's record.
QByteArray Registro(TCapturaVenta& c) {
    QByteArray registro = kMagia;
    for (const Parte& p : kPartes) {
        QByteArray datos;
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        (c.*(p.ds)).SaveToStream(buffer);
        char largo[8];
        qToBigEndian(quint64(datos.size()), largo);
        registro.append(largo, sizeof largo);
        registro.append(datos);
    }
    return registro;
}

// The record's four sets; nothing when it is not one whole record.
std::optional<Contenidos> Partes(const QByteArray& registro) {
    if (!registro.startsWith(kMagia))
        return std::nullopt;
    Contenidos c;
    qsizetype i = kMagia.size();
    for (QByteArray& parte : c) {
        if (registro.size() - i < 8)
            return std::nullopt;
        const quint64 largo = qFromBigEndian<quint64>(registro.constData() + i);
        i += 8;
        if (largo > quint64(registro.size() - i))
            return std::nullopt;
        parte = registro.sliced(i, qsizetype(largo));
        i += qsizetype(largo);
    }
    if (i != registro.size())
        return std::nullopt;
    return c;
}

void Cargar(TClientDataSet& ds, QByteArray bytes, const QString& ruta) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ds.LoadFromStream(buffer, QFileInfo(ruta).fileName());
}

// True when every set loads into a scratch set of the screen's fields: the
// screen's sets change only once the whole copy is known to be good.
bool Validos(TCapturaVenta& c, const Contenidos& contenidos, const QString& ruta) {
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet prueba;
        prueba.CopiarEstructura(c.*(kPartes[i].ds));
        try {
            Cargar(prueba, contenidos[i], ruta);
        } catch (const ErrorDatos&) {
            return false;
        }
    }
    return true;
}

std::optional<Contenidos> LeerCopia(TCapturaVenta& c, const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<Contenidos> contenidos = Partes(archivo.readAll());
    if (!contenidos || !Validos(c, *contenidos, ruta))
        return std::nullopt;
    return contenidos;
}

void Aplicar(TCapturaVenta& c, const Contenidos& contenidos, const QString& ruta) {
    for (size_t i = 0; i < kPartes.size(); ++i) {
        TClientDataSet& ds = c.*(kPartes[i].ds);
        ds.Cancel();
        Cargar(ds, contenidos[i], ruta);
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
std::optional<Contenidos> LeerCopiaAntigua(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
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
                Cargar(prueba, leido->first, archivo);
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
            Contenidos contenidos;
            bool completa = true;
            for (size_t i = 0; i < kPartes.size() && completa; ++i)
                if (const QByteArray* b = contenidoDe(i, candidato->second))
                    contenidos[i] = *b;
                else
                    completa = false;
            if (completa)
                return contenidos;
        }
    return std::nullopt;
}

// An earlier version's copy read once: loaded and written again as the
// single file before its files go, so a till killed right after the start
// still finds the sale. When the single file cannot be written the four
// files stay: they are still a whole copy, read again at the next start.
TRecuperacion RecuperarCopiaAntigua(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    const std::optional<Contenidos> contenidos = LeerCopiaAntigua(c, carpeta, cajero);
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

bool GuardarTemporal(TCapturaVenta& c, const QString& carpeta, qint32 cajero) {
    TClientDataSet& detalle = c.CdsDetalle;
    if (detalle.RecordCount() <= 1)
        return false;
    const bool editando = detalle.State() == dsEdit || detalle.State() == dsInsert;
    const QByteArray registro = Registro(c);
    const QString destino = ArchivoCopia(carpeta, cajero);
    const QString nuevo = destino + kNuevo;
    QFile archivo(nuevo);
    bool movido = false;
    auto limpiar = qScopeGuard([&] {
        if (!movido)
            archivo.remove();
    });
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ErrorArchivo(destino, archivo.errorString());
    if (archivo.write(registro) != registro.size() || !archivo.flush())
        throw ErrorArchivo(destino, archivo.errorString());
    if (::fdatasync(archivo.handle()) != 0)
        throw ErrorArchivo(destino, Sistema());
    archivo.close();
    if (std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(destino).constData()) != 0)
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
    std::optional<Contenidos> contenidos;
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
