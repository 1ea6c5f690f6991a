/*
 * Carries the provider exchange and the text and file helpers that the relay modes build on.
 * EnviarPost reads the configuration afresh on each call, sends one POST and returns the status
 * and body, throwing only when there is no usable answer. SolicitarToken sits on top of it and
 * translates its failures into ErrorAutenticacion, so a caller can tell a login problem from a
 * later one. Nothing is kept between calls; the token goes back to the caller, who passes it to
 * EnviarPost for the bearer header.
 */
#include "relay/ServiciosHTTPs.h"

#include "platform/ClienteHttps.h"

#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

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

}  // namespace

ConfiguracionRelay ConfiguracionRelay::Leer() {
    ConfiguracionRelay c;
    c.urlProduccion = BaseDesdeEntorno("DOCRELAY_URL_PRODUCCION", kUrlProduccion);
    c.urlPruebas = BaseDesdeEntorno("DOCRELAY_URL_PRUEBAS", kUrlPruebas);
    c.archivoCA = qEnvironmentVariable("DOCRELAY_CA_FILE");
    bool ok = false;
    const long lectura = qEnvironmentVariable("DOCRELAY_TIMEOUT_LECTURA").toLong(&ok);
    // The variable can only shorten the limit: with the default of 30, a value of 5 is taken,
    // while 0, 45 or a text that is not a number leaves 30.
    if (ok && lectura >= 1 && lectura < c.segundosLectura)
        c.segundosLectura = lectura;
    return c;
}

RespuestaHTTPs EnviarPost(const QString& url, const QByteArray& cuerpo, const QString* token) {
    const ConfiguracionRelay conf = ConfiguracionRelay::Leer();
    plataforma::AjustesHttps ajustes;
    ajustes.segundosConexion = conf.segundosConexion;
    ajustes.segundosLectura = conf.segundosLectura;
    if (!conf.archivoCA.isEmpty())
        ajustes.archivosCA << conf.archivoCA;
    plataforma::ConexionHttps conexion(ajustes);
    CURL* h = conexion.Curl();
    if (!h)
        throw ErrorRelay(QStringLiteral("No se pudo preparar la conexión con el proveedor."));

    // Large documents go at once, without waiting for a 100-continue.
    std::vector<QByteArray> cabeceras{"Accept: application/json", "Content-Type: application/json", "Expect:"};
    if (token)
        cabeceras.push_back("Authorization:Bearer " + ATextoAnsi(*token));
    conexion.PrepararPost(url.toUtf8(), cuerpo, cabeceras);
    plataforma::DetenerAlTerminar(h);

    const CURLcode codigo = curl_easy_perform(h);
    if (codigo != CURLE_OK)
        throw ErrorRelay(
            plataforma::TextoFalloHttps(h, codigo, conexion.Detalle(), QStringLiteral("el proveedor"), url, ajustes));

    RespuestaHTTPs r;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.estado);
    // An error status is not an exception here. The caller must look at exito, and finds the error
    // answer's body in contenido.
    r.exito = r.estado >= 200 && r.estado < 300;
    r.contenido = conexion.Recibido();
    return r;
}

QString SolicitarToken(const QString& base, const QString& usuario, const QString& clave) {
    // The values have no quotes in these literals because CadenaJson must supply them; adding
    // quotes here would break the JSON.
    const QString cuerpo = QStringLiteral("{\"Username\" : ") + CadenaJson(usuario) +
                           QStringLiteral(",\"Password\" : ") + CadenaJson(clave) + QLatin1Char('}');
    RespuestaHTTPs r;
    try {
        r = EnviarPost(base + QStringLiteral("/api/login/authenticate"), ATextoAnsi(cuerpo));
    } catch (const ErrorRelay& e) {
        // Rethrown with Rechazo() false: without an answer from the server nothing says that the
        // login was refused.
        throw ErrorAutenticacion(e.Mensaje());
    }
    if (!r.exito) {
        const QString contenido = DeTextoAnsi(r.contenido);
        // The 4xx test sets Rechazo(): a 401 counts as a refused login, a 503 as a provider that
        // did not work.
        throw ErrorAutenticacion(QStringLiteral("el servidor respondió con el estado %1").arg(r.estado) +
                                     (contenido.isEmpty() ? QString() : QStringLiteral(": ") + contenido),
                                 r.estado >= 400 && r.estado < 500);
    }
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an object
    // and so fails the next check like any other wrong answer.
    const auto respuesta = nlohmann::json::parse(DeTextoAnsi(r.contenido).toStdString(), nullptr, false);
    if (!respuesta.is_object())
        throw ErrorAutenticacion(QStringLiteral("la respuesta del servidor no es un objeto JSON"));
    const auto token = respuesta.find("access_token");
    if (token == respuesta.end() || token->is_null())
        return {};
    // A token that is not a string is returned as its JSON text, so the number 123 becomes "123".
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
    // A slash is added whether or not one is there, and a slash following another is skipped:
    // "/a//b" gives "/a/b/", and so does "/a/b/". An empty path becomes "/".
    for (const QChar c : ruta + QLatin1Char('/'))
        if (c != QLatin1Char('/') || !r.endsWith(QLatin1Char('/')))
            r += c;
    return r;
}

QString RecortarBlancos(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    // The limit of 32 covers tabs and line breaks as well as spaces. In a text of blanks alone the
    // two ends meet and the result is empty.
    while (inicio < fin && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= 32)
        --fin;
    return texto.mid(inicio, fin - inicio);
}

bool NombreFueraDeCarpeta(const QString& nombre) {
    // Two dots are refused anywhere in the name, so "FE..1" is turned down as well.
    return nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1String(".."));
}

QByteArray ATextoAnsi(const QString& texto) { return texto.toLatin1(); }

QString DeTextoAnsi(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

void EscribirArchivo(const QString& ruta, const QByteArray& contenido) {
    QSaveFile f(ruta);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure in any of
    // the three steps leaves an earlier file of that name untouched and a reader does not meet
    // half an answer.
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw ErrorRelay(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, f.errorString()));
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorRelay(QStringLiteral("No se pudo leer el archivo %1: %2").arg(ruta, f.errorString()));
    return f.readAll();
}
