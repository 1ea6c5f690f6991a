/*
 * Runs a fake HTTPS provider as a separate Python process and lets tests script its answers and
 * read back what it was sent. The constructor writes the answers for each path to a JSON file,
 * starts the process and waits for it to publish its port in another file. Requests come back
 * through a log with one JSON object per line, which is parsed again on each query. The free
 * functions build scripted SOAP answers and make or unpack the zip archives that the tests
 * exchange.
 */
#include "tests/relay/ProveedorFalso.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <zip.h>

namespace prueba {

namespace {

// Runs a zip step on a scratch file: libzip works on paths.
QString ArchivoTemporal(QTemporaryDir& dir) { return dir.filePath(QStringLiteral("a.zip")); }

}  // namespace

// A file that cannot be opened marks the test as failed but does not stop it; the caller then gets
// empty bytes.
QByteArray LeerBytes(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no se pudo leer " << ruta.toStdString();
    return f.readAll();
}

void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    // The write is tried only if the file opened, and a short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "no se pudo escribir " << ruta.toStdString();
}

namespace {

// Turns plain HTTP answers into SOAP ones with no SOAP options set, keeping their order within
// each path. A path whose list is empty gets no entry at all.
QMap<QString, std::vector<RespuestaSoap>> ComoSoap(const QMap<QString, std::vector<RespuestaFalsa>>& guion) {
    QMap<QString, std::vector<RespuestaSoap>> r;
    for (auto it = guion.cbegin(); it != guion.cend(); ++it)
        for (const RespuestaFalsa& h : it.value())
            r[it.key()].push_back(RespuestaSoap{h, {}, false, {}, {}, false, false});
    return r;
}

}  // namespace

ProveedorFalso::ProveedorFalso(const QString& carpeta, const QMap<QString, std::vector<RespuestaFalsa>>& guion)
    : ProveedorFalso(carpeta, ComoSoap(guion)) {}

ProveedorFalso::ProveedorFalso(const QString& carpeta, const QMap<QString, std::vector<RespuestaSoap>>& guion, int vida)
    : carpeta_(carpeta) {
    QDir().mkpath(carpeta_);
    QJsonObject rutas;
    for (auto it = guion.cbegin(); it != guion.cend(); ++it) {
        QJsonArray lista;
        for (const RespuestaSoap& r : it.value()) {
            // The body travels as base64 because a JSON string cannot hold arbitrary bytes.
            QJsonObject o{{QStringLiteral("estado"), r.http.estado},
                          {QStringLiteral("cuerpo"), QString::fromLatin1(r.http.cuerpo.toBase64())},
                          {QStringLiteral("espera"), r.http.espera}};
            if (!r.http.cabeceras.isEmpty())
                o.insert(QStringLiteral("cabeceras"), QJsonArray::fromStringList(r.http.cabeceras));
            // Tests for null, not for empty: an empty result is still written to the script, while
            // a null one leaves the key out.
            if (!r.resultado.isNull())
                o.insert(QStringLiteral("resultado"), QString::fromLatin1(r.resultado.toBase64()));
            if (r.aprobar) {
                o.insert(QStringLiteral("aprobar"), true);
                o.insert(QStringLiteral("archivo"), r.archivo);
                QJsonArray registros;
                for (const QStringList& l : r.registros)
                    registros.append(QJsonArray::fromStringList(l));
                o.insert(QStringLiteral("registros"), registros);
            }
            if (r.cortar)
                o.insert(QStringLiteral("cortar"), true);
            if (r.falla)
                o.insert(QStringLiteral("falla"), true);
            // A negative azar means none was asked for; 0 is a valid value and is written.
            if (r.azar >= 0)
                o.insert(QStringLiteral("azar"), r.azar);
            lista.append(o);
        }
        rutas.insert(it.key(), lista);
    }
    EscribirBytes(carpeta_ + QStringLiteral("/guion.json"), QJsonDocument(rutas).toJson());
    // The log and the port file of an earlier run in the same folder must go before the process
    // starts. With an old port file in place, the wait below could pick up a port that is no
    // longer in use.
    QFile::remove(carpeta_ + QStringLiteral("/peticiones.jsonl"));
    QFile::remove(carpeta_ + QStringLiteral("/puerto"));

    servicio_ = std::make_unique<ServicioPrueba>(
        kPython, QStringList{QStringLiteral(QUORVI_PROVEEDOR_FALSO), QStringLiteral("--cert"), CertificadoPrueba(),
                             QStringLiteral("--key"), LlavePrueba(), QStringLiteral("--guion"),
                             carpeta_ + QStringLiteral("/guion.json"), QStringLiteral("--registro"),
                             carpeta_ + QStringLiteral("/peticiones.jsonl"), QStringLiteral("--puerto"),
                             carpeta_ + QStringLiteral("/puerto"), QStringLiteral("--vida"), QString::number(vida)});
    puerto_ = servicio_->EsperarArchivoPuerto(carpeta_ + QStringLiteral("/puerto"));
    // A failed start is only recorded here, so the constructor still completes and the test goes
    // on with an unusable port.
    if (puerto_ <= 0)
        ADD_FAILURE() << "el proveedor falso no arrancó";
}

ProveedorFalso::~ProveedorFalso() = default;
QString ProveedorFalso::Base(const QString& prefijo) const {
    // The prefix is filled in last, so a percent sequence inside it is not mistaken for a place
    // marker. It is given without a leading slash, which the pattern already has.
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(puerto_).arg(prefijo);
}

// Reads the whole log anew, so each call reflects the requests logged up to then. If the log
// cannot be opened the result is simply empty, the same as when nothing was requested.
std::vector<PeticionRecibida> ProveedorFalso::Peticiones() const {
    std::vector<PeticionRecibida> r;
    QFile f(carpeta_ + QStringLiteral("/peticiones.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return r;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        PeticionRecibida p;
        p.metodo = o.value(QStringLiteral("metodo")).toString();
        p.ruta = o.value(QStringLiteral("ruta")).toString();
        for (const auto& c : o.value(QStringLiteral("cabeceras")).toArray())
            p.cabeceras << c.toString();
        p.cuerpo = QByteArray::fromBase64(o.value(QStringLiteral("cuerpo")).toString().toLatin1());
        p.accion = o.value(QStringLiteral("accion")).toString();
        p.operacion = o.value(QStringLiteral("operacion")).toString();
        const QJsonObject parametros = o.value(QStringLiteral("parametros")).toObject();
        for (auto it = parametros.begin(); it != parametros.end(); ++it)
            p.parametros.insert(it.key(), it.value().toString());
        p.aprobacion = o.value(QStringLiteral("aprobacion")).toString();
        p.uuid = o.value(QStringLiteral("uuid")).toString();
        p.entregada = o.value(QStringLiteral("entregada")).toBool();
        p.azar = o.value(QStringLiteral("azar")).toString();
        r.push_back(p);
    }
    return r;
}

QStringList ProveedorFalso::Rutas() const {
    QStringList r;
    for (const PeticionRecibida& p : Peticiones())
        r << p.ruta;
    return r;
}

// Compares the whole text, so an empty documento would count the requests that carry no approval.
int ProveedorFalso::Aprobaciones(const QString& documento) const {
    int n = 0;
    for (const PeticionRecibida& p : Peticiones())
        n += p.aprobacion == documento ? 1 : 0;
    return n;
}

RespuestaSoap CrudoSoap(int estado, const QByteArray& cuerpo, int espera) {
    RespuestaSoap r;
    r.http = RespuestaFalsa{estado, cuerpo, espera};
    return r;
}

RespuestaSoap ResultadoSoap(const QByteArray& texto) {
    RespuestaSoap r;
    // A null text is turned into an empty one that is not null, because the constructor leaves a
    // null resultado out of the script and the answer would no longer count as a result.
    r.resultado = texto.isNull() ? QByteArray("") : texto;
    return r;
}

RespuestaSoap AprobacionSoap(const QString& archivoBase64, const std::vector<QStringList>& registros) {
    RespuestaSoap r;
    r.aprobar = true;
    r.archivo = archivoBase64;
    r.registros = registros;
    return r;
}

// Semilla has to be 0 or more, since the constructor does not write a negative azar.
RespuestaSoap AprobacionAlAzar(int semilla, int espera) {
    RespuestaSoap r = AprobacionSoap();
    r.azar = semilla;
    r.http.espera = espera;
    return r;
}

QByteArray ZipConEntrada(const QByteArray& nombre, const QByteArray& contenido) {
    QTemporaryDir dir;
    const QByteArray ruta = QFile::encodeName(ArchivoTemporal(dir));
    int error = 0;
    zip_t* z = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The buffer is not copied: libzip reads it when the archive is closed, so contenido must stay
    // alive until then.
    zip_source_t* fuente = zip_source_buffer(z, contenido.constData(), static_cast<zip_uint64_t>(contenido.size()), 0);
    const zip_int64_t i = zip_file_add(z, nombre.constData(), fuente, ZIP_FL_ENC_RAW);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
    // Compression and writing happen in zip_close, so the file can be read only afterwards. When
    // it fails the handle remains valid, which is why zip_strerror can still use it.
    if (zip_close(z) != 0)
        ADD_FAILURE() << "zip_close: " << zip_strerror(z);
    return LeerBytes(ArchivoTemporal(dir));
}

// Put together by hand, as libzip does not write a file for an archive without entries. The 4
// signature bytes and 18 zeros make up the record's fixed 22 bytes.
QByteArray ZipVacio() {
    // Only the end-of-central-directory record.
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}

std::vector<EntradaZip> EntradasZip(const QByteArray& archivo) {
    QTemporaryDir dir;
    EscribirBytes(ArchivoTemporal(dir), archivo);
    std::vector<EntradaZip> r;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(ArchivoTemporal(dir)).constData(), ZIP_RDONLY, &error);
    // Bytes that are not a zip fail the test and give no entries; the calls below need an open
    // archive.
    if (!z) {
        ADD_FAILURE() << "no es un archivo zip";
        return r;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        EntradaZip e;
        e.nombre = st.name;
        e.metodo = st.comp_method;
        // The size is that of the uncompressed data, and zip_fread delivers it already
        // decompressed, whatever the entry's method.
        e.contenido.resize(static_cast<qsizetype>(st.size));
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, e.contenido.data(), st.size);
        zip_fclose(f);
        r.push_back(e);
    }
    // Closes the archive without writing anything, which is enough after only reading.
    zip_discard(z);
    return r;
}

}  // namespace prueba
