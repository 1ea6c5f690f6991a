#pragma once
// The suite's TLS and HTTPS client settings over libcurl, for the e-invoice
// relay, the mail library and every later client: https only, TLS 1.2 at
// least, the peer's certificate and host name verified against the system's
// authorities plus extra CA files, no redirects unless a client asks for a
// bounded number of them (https only), bounded connect and read.
// The suite's programs take an extra CA file from QUORVI_CA_FILE.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <vector>

namespace plataforma {

// QUORVI_CA_FILE when it is set.
QStringList ArchivosCAExtra();

// Verification of the peer's certificate and name against the system's
// authorities and the given CA files, added to them, never in their place.
// It must outlive the transfers it is applied to. A CA file that holds no
// certificate makes the transfer fail (CURLE_SSL_CACERT_BADFILE).
class VerificacionTls {
public:
    explicit VerificacionTls(const QStringList& archivosCA = ArchivosCAExtra());
    void Aplicar(CURL* curl) const;

private:
    std::vector<QByteArray> archivos_;
};

struct AjustesHttps {
    long segundosConexion = 10;  // to connect, TLS handshake included
    long segundosLectura = 30;   // with no byte received
    long segundosTotal = 0;      // the whole transfer; 0: no bound but the two above
    long redirecciones = 0;      // https redirects followed, at most; 0: none
    QStringList archivosCA;      // besides QUORVI_CA_FILE
};

// One libcurl handle with the fixed HTTPS settings; the caller adds the
// request (URL, method, headers, body) and performs it.
class ConexionHttps {
public:
    explicit ConexionHttps(const AjustesHttps& ajustes = {});
    ~ConexionHttps();
    ConexionHttps(const ConexionHttps&) = delete;
    ConexionHttps& operator=(const ConexionHttps&) = delete;

    // nullptr when libcurl could not make a handle.
    CURL* Curl() const { return curl_; }
    const AjustesHttps& Ajustes() const { return ajustes_; }

    // Sets the handle up for a POST of cuerpo to url with the given header
    // lines; the answer's body gathers in Recibido() and libcurl's own text of
    // a failure in Detalle(). The caller adds what else it needs and performs it.
    void PrepararPost(const QByteArray& url, const QByteArray& cuerpo, const std::vector<QByteArray>& cabeceras);
    const QByteArray& Recibido() const { return recibido_; }
    const char* Detalle() const { return detalle_; }

private:
    AjustesHttps ajustes_;
    VerificacionTls tls_;
    CURL* curl_ = nullptr;
    QByteArray url_;
    QByteArray cuerpo_;
    QByteArray recibido_;
    curl_slist* cabeceras_ = nullptr;
    char detalle_[CURL_ERROR_SIZE] = {};
};

// The progress callback that stops a transfer as soon as the program is
// asked to end (plataforma::TerminacionPedida).
void DetenerAlTerminar(CURL* curl);

// The Spanish text of a failed transfer to url of the peer named destino
// ("el proveedor", "Quorvi NIIF"): the program's end, a time-out (to
// connect, or with no answer, in the settings' seconds), or libcurl's own
// text of the failure.
QString TextoFalloHttps(CURL* curl, CURLcode codigo, const char* detalle, const QString& destino, const QString& url,
                        const AjustesHttps& ajustes);

}  // namespace plataforma
