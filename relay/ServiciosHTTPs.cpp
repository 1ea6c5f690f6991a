#include "relay/ServiciosHTTPs.h"

#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace {

// Placeholders until the installation names the provider's hosts; both
// listen on port 10069.
const char* const kUrlProduccion = "https://fe.quorvi.co:10069";
const char* const kUrlPruebas = "https://fe-pruebas.quorvi.co:10069";

QString BaseDesdeEntorno(const char* variable, const char* defecto) {
    QString url = qEnvironmentVariable(variable, QString::fromLatin1(defecto));
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

size_t AlRecibir(char* datos, size_t tam, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(datos, static_cast<qsizetype>(tam * n));
    return tam * n;
}

// The extra CA file is added to the trust store curl already loaded, so the
// system's authorities keep working beside it.
CURLcode AgregarCertificados(CURL*, void* contexto, void* archivo) {
    const QByteArray& ruta = *static_cast<const QByteArray*>(archivo);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(ruta.constData(), "r"), BIO_free);
    if (!bio)
        return CURLE_SSL_CACERT_BADFILE;
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr);
    if (!infos)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* almacen = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(contexto));
    int agregados = 0;
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 && X509_STORE_add_cert(almacen, info->x509) == 1)
            ++agregados;
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return agregados > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

struct Curl {
    CURL* h = curl_easy_init();
    curl_slist* cabeceras = nullptr;
    ~Curl() {
        curl_slist_free_all(cabeceras);
        curl_easy_cleanup(h);
    }
};

QString TextoFallo(CURL* h, CURLcode codigo, const char* detalle, const QString& url,
                   const ConfiguracionRelay& conf) {
    if (codigo == CURLE_OPERATION_TIMEDOUT) {
        double conexion = 0;
        curl_easy_getinfo(h, CURLINFO_CONNECT_TIME, &conexion);
        if (conexion <= 0)
            return QStringLiteral("Tiempo de espera agotado: no se pudo conectar con el proveedor (%1) en %2 segundos.")
                .arg(url).arg(conf.segundosConexion);
        return QStringLiteral("Tiempo de espera agotado: el proveedor (%1) no respondió en %2 segundos.")
            .arg(url).arg(conf.segundosLectura);
    }
    const QString texto = *detalle ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(codigo));
    return QStringLiteral("Error de comunicación con el proveedor (%1): %2").arg(url, texto);
}

}  // namespace

ConfiguracionRelay ConfiguracionRelay::Leer() {
    ConfiguracionRelay c;
    c.urlProduccion = BaseDesdeEntorno("DOCRELAY_URL_PRODUCCION", kUrlProduccion);
    c.urlPruebas = BaseDesdeEntorno("DOCRELAY_URL_PRUEBAS", kUrlPruebas);
    c.archivoCA = qEnvironmentVariable("DOCRELAY_CA_FILE");
    bool ok = false;
    const long lectura = qEnvironmentVariable("DOCRELAY_TIMEOUT_LECTURA").toLong(&ok);
    if (ok && lectura >= 1 && lectura < c.segundosLectura)
        c.segundosLectura = lectura;
    return c;
}

RespuestaHTTPs EnviarPost(const QString& url, const QByteArray& cuerpo, const QString* token) {
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const ConfiguracionRelay conf = ConfiguracionRelay::Leer();
    Curl c;
    if (!c.h)
        throw ErrorRelay(QStringLiteral("No se pudo preparar la conexión con el proveedor."));

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray archivoCA = QFile::encodeName(conf.archivoCA);
    QByteArray recibido;
    char detalle[CURL_ERROR_SIZE] = {0};

    c.cabeceras = curl_slist_append(c.cabeceras, "Accept: application/json");
    c.cabeceras = curl_slist_append(c.cabeceras, "Content-Type: application/json");
    // Large documents go at once, without waiting for a 100-continue.
    c.cabeceras = curl_slist_append(c.cabeceras, "Expect:");
    QByteArray autorizacion;
    if (token) {
        autorizacion = "Authorization:Bearer " + ATextoAnsi(*token);
        c.cabeceras = curl_slist_append(c.cabeceras, autorizacion.constData());
    }

    curl_easy_setopt(c.h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.h, CURLOPT_POST, 1L);
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, cuerpo.constData());
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo.size()));
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.cabeceras);
    curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c.h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!archivoCA.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_SSL_CTX_FUNCTION, AgregarCertificados);
        curl_easy_setopt(c.h, CURLOPT_SSL_CTX_DATA, &archivoCA);
    }
    // The callers wait for the relay without limit: a silent provider must
    // not hold a till, so connecting and reading are bounded.
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, conf.segundosConexion);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, conf.segundosLectura);
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, AlRecibir);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &recibido);
    curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, detalle);

    const CURLcode codigo = curl_easy_perform(c.h);
    if (codigo != CURLE_OK)
        throw ErrorRelay(TextoFallo(c.h, codigo, detalle, url, conf));

    RespuestaHTTPs r;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &r.estado);
    r.exito = r.estado >= 200 && r.estado < 300;
    r.contenido = recibido;
    return r;
}

QString SolicitarToken(const QString& base, const QString& usuario, const QString& clave) {
    const QString cuerpo = QStringLiteral("{\"Username\" : ") + CadenaJson(usuario)
        + QStringLiteral(",\"Password\" : ") + CadenaJson(clave) + QLatin1Char('}');
    RespuestaHTTPs r;
    try {
        r = EnviarPost(base + QStringLiteral("/api/login/authenticate"), ATextoAnsi(cuerpo));
    } catch (const ErrorRelay& e) {
        throw ErrorAutenticacion(e.Mensaje());
    }
    if (!r.exito) {
        const QString contenido = DeTextoAnsi(r.contenido);
        throw ErrorAutenticacion(QStringLiteral("el servidor respondió con el estado %1").arg(r.estado)
                                 + (contenido.isEmpty() ? QString() : QStringLiteral(": ") + contenido));
    }
    const auto respuesta = nlohmann::json::parse(DeTextoAnsi(r.contenido).toStdString(), nullptr, false);
    if (!respuesta.is_object())
        throw ErrorAutenticacion(QStringLiteral("la respuesta del servidor no es un objeto JSON"));
    const auto token = respuesta.find("access_token");
    if (token == respuesta.end() || token->is_null())
        return {};
    return QString::fromStdString(token->is_string() ? token->get<std::string>() : token->dump());
}

QStringList ArgumentosRelay(const QStringList& argumentos) {
    QStringList r;
    for (const QString& a : argumentos)
        if (!a.isEmpty())
            r << a;
    return r;
}

QString NormalizarRuta(const QString& ruta) {
    QString r;
    r.reserve(ruta.size() + 1);
    for (const QChar c : ruta + QLatin1Char('/'))
        if (c != QLatin1Char('/') || !r.endsWith(QLatin1Char('/')))
            r += c;
    return r;
}

QString RecortarBlancos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= 32)
        --fin;
    return texto.mid(inicio, fin - inicio);
}

bool NombreFueraDeCarpeta(const QString& nombre) {
    return nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1String(".."));
}

QString CadenaJson(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('"');
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"': r += QLatin1String("\\\""); break;
        case '\\': r += QLatin1String("\\\\"); break;
        case '\b': r += QLatin1String("\\b"); break;
        case '\f': r += QLatin1String("\\f"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    r += QLatin1Char('"');
    return r;
}

QByteArray ATextoAnsi(const QString& texto) { return texto.toLatin1(); }

QString DeTextoAnsi(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

void EscribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw ErrorRelay(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, f.errorString()));
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorRelay(QStringLiteral("No se pudo leer el archivo %1: %2").arg(ruta, f.errorString()));
    return f.readAll();
}
