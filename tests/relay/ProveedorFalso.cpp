#include "tests/relay/ProveedorFalso.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <zip.h>

namespace prueba {

namespace {

QString CarpetaBase() {
    QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/quorvi-tests");
    return base;
}

// Runs a zip step on a scratch file: libzip works on paths.
QString ArchivoTemporal(QTemporaryDir& dir) { return dir.filePath(QStringLiteral("a.zip")); }

}  // namespace

QByteArray LeerBytes(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no se pudo leer " << ruta.toStdString();
    return f.readAll();
}

void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "no se pudo escribir " << ruta.toStdString();
}

QString CertificadoPrueba() {
    // Removed again when the test program ends.
    static QTemporaryDir carpeta = [] {
        QDir().mkpath(CarpetaBase());
        return QTemporaryDir(CarpetaBase() + QStringLiteral("/relay-certificado-XXXXXX"));
    }();
    static const QString certificado = [] {
        const QString dir = carpeta.path();
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"),
                       QStringLiteral("-out"), dir + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            ADD_FAILURE() << "openssl req: " << openssl.readAll().toStdString();
        return dir + QStringLiteral("/cert.pem");
    }();
    return certificado;
}

ProveedorFalso::ProveedorFalso(const QString& carpeta, const QMap<QString, std::vector<RespuestaFalsa>>& guion)
    : carpeta_(carpeta) {
    QDir().mkpath(carpeta_);
    QJsonObject rutas;
    for (auto it = guion.cbegin(); it != guion.cend(); ++it) {
        QJsonArray lista;
        for (const RespuestaFalsa& r : it.value())
            lista.append(QJsonObject{{QStringLiteral("estado"), r.estado},
                                     {QStringLiteral("cuerpo"), QString::fromLatin1(r.cuerpo.toBase64())},
                                     {QStringLiteral("espera"), r.espera}});
        rutas.insert(it.key(), lista);
    }
    EscribirBytes(carpeta_ + QStringLiteral("/guion.json"), QJsonDocument(rutas).toJson());
    QFile::remove(carpeta_ + QStringLiteral("/peticiones.jsonl"));
    QFile::remove(carpeta_ + QStringLiteral("/puerto"));

    const QString cert = CertificadoPrueba();
    proceso_ = std::make_unique<QProcess>();
    proceso_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso_->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QUORVI_PROVEEDOR_FALSO), QStringLiteral("--cert"), cert,
                     QStringLiteral("--key"), QFileInfo(cert).path() + QStringLiteral("/key.pem"),
                     QStringLiteral("--guion"), carpeta_ + QStringLiteral("/guion.json"),
                     QStringLiteral("--registro"), carpeta_ + QStringLiteral("/peticiones.jsonl"),
                     QStringLiteral("--puerto"), carpeta_ + QStringLiteral("/puerto"),
                     QStringLiteral("--vida"), QStringLiteral("120")});
    const QDeadlineTimer plazo(15000);
    while (!QFile::exists(carpeta_ + QStringLiteral("/puerto")) && !plazo.hasExpired()
           && proceso_->state() != QProcess::NotRunning)
        QThread::msleep(20);
    puerto_ = QString::fromLatin1(LeerBytes(carpeta_ + QStringLiteral("/puerto"))).toInt();
    if (puerto_ <= 0)
        ADD_FAILURE() << "el proveedor falso no arrancó";
}

ProveedorFalso::~ProveedorFalso() {
    proceso_->kill();
    proceso_->waitForFinished(5000);
}

QString ProveedorFalso::Base(const QString& prefijo) const {
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(puerto_).arg(prefijo);
}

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

QByteArray ZipConEntrada(const QByteArray& nombre, const QByteArray& contenido) {
    QTemporaryDir dir;
    const QByteArray ruta = QFile::encodeName(ArchivoTemporal(dir));
    int error = 0;
    zip_t* z = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t* fuente = zip_source_buffer(z, contenido.constData(), static_cast<zip_uint64_t>(contenido.size()), 0);
    const zip_int64_t i = zip_file_add(z, nombre.constData(), fuente, ZIP_FL_ENC_RAW);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
    if (zip_close(z) != 0)
        ADD_FAILURE() << "zip_close: " << zip_strerror(z);
    return LeerBytes(ArchivoTemporal(dir));
}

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
        e.contenido.resize(static_cast<qsizetype>(st.size));
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, e.contenido.data(), st.size);
        zip_fclose(f);
        r.push_back(e);
    }
    zip_discard(z);
    return r;
}

}  // namespace prueba
