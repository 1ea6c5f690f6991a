/*
 * Exercises the HTTPS client against local servers and checks curl's result code for each request.
 * Pedir builds a new ConexionHttps for each call, so a change to QUORVI_CA_FILE or to the
 * AjustesHttps passed in applies from the next request. ServidorTls runs openssl as a child
 * process for the certificate and TLS version tests, while the silent and scripted servers also
 * report the connections or paths they saw. A test has to confirm that its server is up before a
 * failed request says anything about the client.
 */
#include "platform/ClienteHttps.h"

#include "tests/relay/ProveedorFalso.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

using plataforma::AjustesHttps;
using plataforma::ConexionHttps;

namespace {

// Returning the full byte count tells curl that the body was consumed; any other count would end
// the transfer with a write error.
size_t Descartar(char*, size_t tam, size_t n, void*) { return tam * n; }

// GET of the URL with the suite's settings; curl's result code.
CURLcode Pedir(const QString& url, const AjustesHttps& ajustes = {}) {
    const ConexionHttps c(ajustes);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_NE(c.Curl(), nullptr);
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c.Curl(), CURLOPT_URL, u.constData());
    curl_easy_setopt(c.Curl(), CURLOPT_WRITEFUNCTION, Descartar);
    return curl_easy_perform(c.Curl());
}

// openssl's own test server with the run's certificate.
class ServidorTls {
public:
    // Keeps the pointer, not a copy of the text, so ip must outlive the object; the tests pass
    // string literals.
    explicit ServidorTls(const char* ip, QStringList extra = {}) : ip_(ip), puerto_(prueba::PuertoLibre(ip)) {
        servicio_ = std::make_unique<prueba::ServicioPrueba>(
            QStringLiteral("openssl"),
            QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"),
                        QStringLiteral("%1:%2").arg(QLatin1String(ip)).arg(puerto_), QStringLiteral("-cert"),
                        prueba::CertificadoPrueba(), QStringLiteral("-key"), prueba::LlavePrueba(),
                        QStringLiteral("-www"), QStringLiteral("-quiet")} +
                extra);
        listo_ = servicio_->EsperarConexiones(ip, puerto_);
    }
    bool Listo() const { return listo_; }
    // A given host changes only the name in the URL, not the port or the listening address, so one
    // server can be asked for under two names.
    QString Url(const char* host = nullptr) const {
        return QStringLiteral("https://%1:%2/").arg(QLatin1String(host ? host : ip_)).arg(puerto_);
    }

private:
    const char* ip_;
    int puerto_;
    std::unique_ptr<prueba::ServicioPrueba> servicio_;
    bool listo_ = false;
};

class ClienteHttps : public ::testing::Test {
protected:
    // The variable belongs to the whole process: a value from the shell or an earlier test would
    // add a trusted certificate and spoil the checks that expect a refusal.
    void SetUp() override { qunsetenv("QUORVI_CA_FILE"); }
    void TearDown() override { qunsetenv("QUORVI_CA_FILE"); }
};

TEST_F(ClienteHttps, SoloConfiaEnCertificadosVerificados) {
    ServidorTls servidor("127.0.0.1");
    ASSERT_TRUE(servidor.Listo());
    EXPECT_EQ(Pedir(servidor.Url()), CURLE_PEER_FAILED_VERIFICATION);  // the system's authorities do not know it
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    EXPECT_EQ(Pedir(servidor.Url()), CURLE_OK);
    EXPECT_EQ(Pedir(servidor.Url("localhost")), CURLE_OK);
    // The same file twice, from both settings, is one.
    AjustesHttps ajustes;
    ajustes.archivosCA << prueba::CertificadoPrueba();
    EXPECT_EQ(Pedir(servidor.Url(), ajustes), CURLE_OK);
    // From here the certificate can come only from archivosCA, which shows that either setting is
    // enough alone.
    qunsetenv("QUORVI_CA_FILE");
    EXPECT_EQ(Pedir(servidor.Url(), ajustes), CURLE_OK);

    const QString sinCertificados = prueba::CarpetaPrueba() + QStringLiteral("/vacio.pem");
    QFile f(sinCertificados);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file opens but holds no certificate, and must give the same error as the missing file
    // below.
    f.write("no es un certificado\n");
    f.close();
    ajustes.archivosCA = {sinCertificados};
    EXPECT_EQ(Pedir(servidor.Url(), ajustes), CURLE_SSL_CACERT_BADFILE);
    ajustes.archivosCA = {prueba::CarpetaPrueba() + QStringLiteral("/no_existe.pem")};
    EXPECT_EQ(Pedir(servidor.Url(), ajustes), CURLE_SSL_CACERT_BADFILE);
}

TEST_F(ClienteHttps, ElNombreDebeCoincidirConElCertificado) {
    ServidorTls servidor("127.0.0.2");
    ASSERT_TRUE(servidor.Listo());
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    EXPECT_EQ(Pedir(servidor.Url()), CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(ClienteHttps, NiTlsAntiguoNiHttpPlano) {
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    // Security level 0 lets openssl offer TLS 1.1 at all; at a higher level the server itself
    // could refuse the handshake, and the client's own minimum would go untested.
    ServidorTls antiguo("127.0.0.1",
                        {QStringLiteral("-tls1_1"), QStringLiteral("-cipher"), QStringLiteral("DEFAULT@SECLEVEL=0")});
    ASSERT_TRUE(antiguo.Listo());
    EXPECT_EQ(Pedir(antiguo.Url()), CURLE_SSL_CONNECT_ERROR);
    EXPECT_EQ(Pedir(antiguo.Url().replace(QStringLiteral("https:"), QStringLiteral("http:"))),
              CURLE_UNSUPPORTED_PROTOCOL);
}

TEST_F(ClienteHttps, UnServidorMudoNoRetieneMasQueElPlazo) {
    prueba::ServidorMudo mudo;
    ASSERT_GT(mudo.Puerto(), 0);
    AjustesHttps ajustes;
    // The TCP connection succeeds and the silence starts in the TLS handshake, so this one-second
    // limit has to cover the handshake too.
    ajustes.segundosConexion = 1;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Pedir(QStringLiteral("https://127.0.0.1:%1/").arg(mudo.Puerto()), ajustes), CURLE_OPERATION_TIMEDOUT);
    // It gave up (the server never answers), on its one connection.
    EXPECT_LT(t.elapsed(), 1000 + prueba::kEsperaMaxima);
    EXPECT_EQ(mudo.Conexiones(), 1);
}

// Redirects are followed only when a client asks for them, and then only to
// https.
TEST_F(ClienteHttps, RedireccionesSoloSiSePidenYSoloAHttps) {
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    prueba::ServidorMudo plano;
    ASSERT_GT(plano.Puerto(), 0);
    const prueba::RespuestaFalsa aHttps{302, {}, 0, {QStringLiteral("Location: /b")}};
    const prueba::RespuestaFalsa aHttp{
        302, {}, 0, {QStringLiteral("Location: http://127.0.0.1:%1/x").arg(plano.Puerto())}};
    prueba::ProveedorFalso falso(prueba::CarpetaPrueba() + QStringLiteral("/falso"),
                                 {{QStringLiteral("/a"), {aHttps}},
                                  {QStringLiteral("/b"), {prueba::RespuestaFalsa{200, "listo"}}},
                                  {QStringLiteral("/c"), {aHttp}}});
    // An unfollowed 302 is still a completed transfer for curl, so only the list of paths shows
    // that /b was not requested.
    EXPECT_EQ(Pedir(falso.Base(QStringLiteral("a"))), CURLE_OK);
    EXPECT_EQ(falso.Rutas(), QStringList{QStringLiteral("/a")});
    AjustesHttps ajustes;
    ajustes.redirecciones = 3;
    EXPECT_EQ(Pedir(falso.Base(QStringLiteral("a")), ajustes), CURLE_OK);
    // The list accumulates over requests: the first /a is from the call without redirects, then /a
    // and /b from this one.
    EXPECT_EQ(falso.Rutas(), (QStringList{QStringLiteral("/a"), QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_EQ(Pedir(falso.Base(QStringLiteral("c")), ajustes), CURLE_UNSUPPORTED_PROTOCOL);
    // The http target is a real listener, so zero connections proves the redirect was refused
    // before any contact.
    EXPECT_EQ(plano.Conexiones(), 0);
}

}  // namespace
