/*
 * Prepares libcurl handles for HTTPS requests and puts failed transfers into words. A connection
 * fixes protocol, TLS and time limits once when it is built; each POST then replaces the URL,
 * body, headers and answer buffer, and the caller performs the transfer. The handle holds bare
 * pointers into the connection object, so that object must stay alive, with its buffers untouched,
 * until the transfer ends. Extra CA files are read during the transfer, from a callback libcurl
 * makes while it sets up TLS.
 */
#include "platform/ClienteHttps.h"

#include "platform/Senales.h"

#include <QFile>
#include <QtGlobal>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace plataforma {

namespace {

bool AgregarArchivo(X509_STORE* almacen, const QByteArray& ruta) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(ruta.constData(), "r"), BIO_free);
    // A file that cannot be opened counts as one without certificates, and the caller fails the
    // transfer for it.
    if (!bio)
        return false;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr);
    if (!infos)
        return false;
    int agregados = 0;
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos, i);
        // An entry of a PEM file may hold a key or a revocation list instead of a certificate, so
        // x509 can be null. The store takes its own reference, which is why the whole list can be
        // freed below.
        if (info->x509 && X509_STORE_add_cert(almacen, info->x509) == 1)
            ++agregados;
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return agregados > 0;
}

// The extra CA files join the trust store curl already loaded, so the
// system's authorities keep working beside them.
CURLcode AgregarCertificados(CURL*, void* contexto, void* datos) {
    // datos is the address of archivos_ that Aplicar handed to libcurl.
    const auto& archivos = *static_cast<const std::vector<QByteArray>*>(datos);
    X509_STORE* almacen = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(contexto));
    // One bad file is enough to fail the connection, even when the others loaded.
    for (const QByteArray& ruta : archivos)
        if (!AgregarArchivo(almacen, ruta))
            return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

}  // namespace

QStringList ArchivosCAExtra() {
    const QString archivo = qEnvironmentVariable("QUORVI_CA_FILE");
    return archivo.isEmpty() ? QStringList() : QStringList{archivo};
}

VerificacionTls::VerificacionTls(const QStringList& archivosCA) {
    for (const QString& a : archivosCA) {
        const QByteArray ruta = QFile::encodeName(a);
        // Paths are compared in their encoded form, so a file named both in QUORVI_CA_FILE and in
        // the settings is read once.
        if (!a.isEmpty() && std::find(archivos_.begin(), archivos_.end(), ruta) == archivos_.end())
            archivos_.push_back(ruta);
    }
}

void VerificacionTls::Aplicar(CURL* curl) const {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carry the host's name; VERIFYPEER alone checks only the
    // chain.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!archivos_.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AgregarCertificados);
        // libcurl keeps this address and copies nothing.
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &archivos_);
    }
}

ConexionHttps::ConexionHttps(const AjustesHttps& ajustes)
    : ajustes_(ajustes),
      tls_(ArchivosCAExtra() + ajustes.archivosCA) {
    static std::once_flag iniciado;
    // Global setup runs once per process, whichever thread builds the first connection.
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    if (!curl_)
        return;
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect may only lead to https (CURLOPT_PROTOCOLS_STR covers the
    // redirected transfers too).
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, ajustes_.redirecciones > 0 ? 1L : 0L);
    if (ajustes_.redirecciones > 0) {
        curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, ajustes_.redirecciones);
        curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    curl_easy_setopt(curl_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    tls_.Aplicar(curl_);
    // A silent server must not hold a till: connecting and reading are
    // bounded.
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, ajustes_.segundosConexion);
    // Under 1 byte per second for segundosLectura seconds (30 by default) ends the transfer with
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, ajustes_.segundosLectura);
    if (ajustes_.segundosTotal > 0)
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, ajustes_.segundosTotal);
    // Time limits must not rely on signals, which would reach the whole process and not only the
    // calling thread.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
}

ConexionHttps::~ConexionHttps() {
    if (curl_)
        curl_easy_cleanup(curl_);
    // The handle goes first because it still points to this list; a null list is accepted.
    curl_slist_free_all(cabeceras_);
}

namespace {
size_t AlRecibir(char* datos, size_t tam, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(datos, static_cast<qsizetype>(tam * n));
    // Any other count would make libcurl stop the transfer with a write error.
    return tam * n;
}
}  // namespace

void ConexionHttps::PrepararPost(const QByteArray& url, const QByteArray& cuerpo,
                                 const std::vector<QByteArray>& cabeceras) {
    // libcurl keeps pointers to the URL and the body: they live here.
    url_ = url;
    cuerpo_ = cuerpo;
    // The handle can serve several POSTs, so nothing of the previous answer or error may remain.
    recibido_.clear();
    detalle_[0] = 0;
    // The handle points to the freed list until CURLOPT_HTTPHEADER is set again below; no transfer
    // may run in between.
    curl_slist_free_all(cabeceras_);
    cabeceras_ = nullptr;
    for (const QByteArray& linea : cabeceras)
        cabeceras_ = curl_slist_append(cabeceras_, linea.constData());
    curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, cuerpo_.constData());
    // With the size given, a body holding zero bytes is sent whole instead of being cut at the
    // first one.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo_.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, cabeceras_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, AlRecibir);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &recibido_);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, detalle_);
}

namespace {
// A non-zero result ends the transfer with CURLE_ABORTED_BY_CALLBACK, which TextoFalloHttps
// reports as the order to end.
int AlAvanzar(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return TerminacionPedida() ? 1 : 0; }
}  // namespace

void DetenerAlTerminar(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AlAvanzar);
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

QString TextoFalloHttps(CURL* curl, CURLcode codigo, const char* detalle, const QString& destino, const QString& url,
                        const AjustesHttps& ajustes) {
    if (codigo == CURLE_ABORTED_BY_CALLBACK)
        return QStringLiteral("La comunicación con %1 (%2) se interrumpió: el programa recibió la orden de terminar.")
            .arg(destino, url);
    if (codigo == CURLE_OPERATION_TIMEDOUT) {
        double conexion = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME, &conexion);
        // A connect time of 0 means that no connection came up, so the text gives the connect
        // limit; otherwise it gives the read limit.
        if (conexion <= 0)
            return QStringLiteral("Tiempo de espera agotado: no se pudo conectar con %1 (%2) en %3 segundos.")
                .arg(destino, url)
                .arg(ajustes.segundosConexion);
        return QStringLiteral("Tiempo de espera agotado: %1 (%2) no respondió en %3 segundos.")
            .arg(destino, url)
            .arg(ajustes.segundosLectura);
    }
    // libcurl does not fill the error buffer for every failure, so the general text of the code
    // stands in when it is empty.
    const QString texto =
        detalle && *detalle ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(codigo));
    return QStringLiteral("Error de comunicación con %1 (%2): %3").arg(destino, url, texto);
}

}  // namespace plataforma
