/*
 * Sends a mail through libcurl after checking everything that goes into the SMTP commands and
 * headers. Server, login rule, sender and recipients are checked before a handle exists, so a bad
 * value is refused without connecting. The envelope carries bare addresses, while the headers keep
 * the written form when it is plain ASCII. The message is then built as a MIME tree, with the text
 * first and the attachment after it, and sent in a blocking call. Failures come back as Spanish
 * text and an empty text means success.
 */
#include "platform/DllEmail/CorreoSmtp.h"

#include "platform/ClienteHttps.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace correo {

namespace {

// 45 bytes are a multiple of 3, so a full word needs no padding. With the 12 characters around it
// a word takes 72, within the 75 that RFC 2047 allows.
constexpr qsizetype kBytesPorPalabra = 45;  // 60 Base64 characters per encoded word

// True for an empty text as well; callers that need content check for it themselves.
bool EsAsciiImprimible(const QString& texto) {
    for (QChar ch : texto)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    return true;
}

// The bare address of "Nombre <dir@dominio>" or "dir@dominio"; empty when it
// holds characters that would break the SMTP commands or headers.
QString DireccionSobre(const QString& texto) {
    QString direccion = texto.trimmed();
    // Checked over the whole text and not just the address, because the display name goes into a
    // header too, where a line break would begin another header.
    for (QChar ch : direccion)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return {};
    const qsizetype abre = direccion.lastIndexOf(u'<');
    const qsizetype cierra = direccion.lastIndexOf(u'>');
    if (abre >= 0 && cierra > abre)
        direccion = direccion.mid(abre + 1, cierra - abre - 1).trimmed();
    if (direccion.isEmpty() || !EsAsciiImprimible(direccion))
        return {};
    // Comma and semicolon separate addresses in a list; refusing them keeps each entry a single
    // mailbox.
    for (QChar ch : direccion)
        if (ch == u' ' || ch == u'<' || ch == u'>' || ch == u',' || ch == u';')
            return {};
    return direccion;
}

// One address of a header as the sender wrote it when that is plain ASCII,
// otherwise its bare address.
QString DireccionEncabezado(const QString& texto, const QString& direccion) {
    return EsAsciiImprimible(texto) ? texto.trimmed() : u'<' + direccion + u'>';
}

// RFC 5322 date in English and UTC, whatever the machine's locale.
QByteArray FechaCorreo() {
    // Both tables follow the numbering of std::tm: tm_wday 0 is Sunday and tm_mon 0 is January.
    static const char* const kDias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t ahora = std::time(nullptr);
    std::tm t{};
    gmtime_r(&ahora, &t);
    char texto[64];
    std::snprintf(texto, sizeof texto, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", kDias[t.tm_wday], t.tm_mday,
                  kMeses[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return texto;
}

QString HostLocal() {
    char nombre[256] = {};
    // The last byte is never offered to gethostname, so the name ends in a zero even when it was
    // cut.
    if (::gethostname(nombre, sizeof nombre - 1) != 0 || !nombre[0])
        return QStringLiteral("localhost");
    return QString::fromLatin1(nombre);
}

QString ConLineasCrLf(QString texto) {
    // Everything becomes \n first, so an existing \r\n is not doubled: "a\r\nb\rc" turns into
    // "a\nb\nc" and then "a\r\nb\r\nc".
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return texto.replace(u'\n', QLatin1String("\r\n"));
}

// Owns what libcurl allocates for one mail, so every early return of Enviar frees it. The MIME
// tree and lists go before the handle that refers to them; those still null are accepted.
struct Recursos {
    CURL* curl = curl_easy_init();
    curl_mime* mime = nullptr;
    curl_slist* destinatarios = nullptr;
    curl_slist* encabezados = nullptr;
    ~Recursos() {
        curl_mime_free(mime);
        curl_slist_free_all(destinatarios);
        curl_slist_free_all(encabezados);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

}  // namespace

QString UrlServidor(const QString& host, int puerto, Seguridad seguridad) {
    const QString nombre = host.trimmed();
    if (nombre.isEmpty() || puerto < 1 || puerto > 65535)
        return {};
    // Only these characters pass, so a host cannot bring a path, a login or another port into the
    // URL. The colon is there for IPv6 addresses.
    for (QChar ch : nombre)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 0x80) && ch != u'.' && ch != u'-' && ch != u'_' && ch != u':')
            return {};
    // An IPv6 address needs brackets to keep its colons apart from the port: ::1 becomes [::1].
    const QString direccion = nombre.contains(u':') ? u'[' + nombre + u']' : nombre;
    const bool implicita = seguridad == Seguridad::Implicita || (seguridad == Seguridad::SegunPuerto && puerto == 465);
    const QString esquema = implicita ? QStringLiteral("smtps") : QStringLiteral("smtp");
    // The path is the name we greet the server with.
    return QStringLiteral("%1://%2:%3/%4").arg(esquema, direccion).arg(puerto).arg(HostLocal());
}

QByteArray CodificarAsunto(const QString& asunto) {
    QString texto = asunto;
    // The pair goes first so that it leaves one blank and not two.
    texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    if (EsAsciiImprimible(texto))
        return texto.toLatin1();
    // Whole characters per word: a UTF-8 sequence is never split.
    QByteArray resultado;
    const QByteArray utf8 = texto.toUtf8();
    qsizetype inicio = 0;
    while (inicio < utf8.size()) {
        qsizetype fin = std::min(inicio + kBytesPorPalabra, utf8.size());
        // Steps back while the next word would begin inside a character. Thirty ñ are 60 bytes:
        // byte 45 is the second half of one, so the first word ends at 44 and the second takes the
        // remaining 16. A character has at most 4 bytes, so fin stays beyond inicio and the loop
        // advances.
        while (fin < utf8.size() && (static_cast<unsigned char>(utf8[fin]) & 0xC0) == 0x80)
            --fin;
        // Readers drop the blank between two encoded words, so the subject joins up again without
        // it.
        if (!resultado.isEmpty())
            resultado += ' ';
        resultado += "=?UTF-8?B?" + utf8.mid(inicio, fin - inicio).toBase64() + "?=";
        inicio = fin;
    }
    return resultado;
}

QString Enviar(const Correo& c) {
    const QString url = UrlServidor(c.host, c.puerto, c.seguridad);
    if (url.isEmpty())
        return QStringLiteral("servidor o puerto no válido (%1:%2)").arg(c.host).arg(c.puerto);
    // A password never travels over a connection anyone on the way can read.
    if (c.seguridad == Seguridad::Ninguna && !c.usuario.isEmpty())
        return QStringLiteral("no se inicia sesión en el servidor por una conexión sin cifrar");
    const QString de = DireccionSobre(c.remitente);
    if (de.isEmpty())
        return QStringLiteral("dirección del remitente no válida");
    // para keeps the order of c.destinatarios, which the header loop below relies on. One invalid
    // recipient refuses the mail for all of them.
    QStringList para;
    for (const QString& destinatario : c.destinatarios) {
        para << DireccionSobre(destinatario);
        if (para.last().isEmpty())
            return QStringLiteral("dirección del destinatario no válida");
    }
    if (para.isEmpty())
        return QStringLiteral("dirección del destinatario no válida");

    Recursos r;
    if (!r.curl)
        return QStringLiteral("no se pudo iniciar libcurl");
    CURL* curl = r.curl;
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toLatin1();
    const QByteArray sobreDe = '<' + de.toLatin1() + '>';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail when the server does not offer STARTTLS, instead of
    // going on in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(c.seguridad == Seguridad::Ninguna ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Must live until curl_easy_perform returns, since the handle keeps the address of its file
    // list.
    const plataforma::VerificacionTls tls;
    tls.Aplicar(curl);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kEsperaConexionS);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kEsperaLecturaS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const QByteArray usuario = c.usuario.toUtf8();
    QByteArray clave = c.clave.toUtf8();
    // Without a user name no login is set.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, clave.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sobreDe.constData());
    QStringList encabezadoPara;
    for (qsizetype i = 0; i < para.size(); ++i) {
        // The list copies the text, so the temporary may go at the end of the statement.
        r.destinatarios = curl_slist_append(r.destinatarios, ('<' + para[i].toLatin1() + '>').constData());
        encabezadoPara << DireccionEncabezado(c.destinatarios[i], para[i]);
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, r.destinatarios);

    // MAIL_FROM and MAIL_RCPT only fill the envelope; the lines a reader sees have to be given
    // here.
    for (const QByteArray& linea :
         {FechaCorreo(), "From: " + DireccionEncabezado(c.remitente, de).toLatin1(),
          "To: " + encabezadoPara.join(QLatin1String(", ")).toLatin1(), "Subject: " + CodificarAsunto(c.asunto)})
        r.encabezados = curl_slist_append(r.encabezados, linea.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, r.encabezados);

    r.mime = curl_mime_init(curl);
    curl_mimepart* texto = curl_mime_addpart(r.mime);
    const QByteArray cuerpo = ConLineasCrLf(c.cuerpo).toUtf8();
    curl_mime_data(texto, cuerpo.constData(), size_t(cuerpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    // Quoted-printable carries the UTF-8 text in ASCII and short lines, which every mail server
    // accepts.
    curl_mime_encoder(texto, "quoted-printable");
    if (!c.adjunto.isEmpty()) {
        curl_mimepart* archivo = curl_mime_addpart(r.mime);
        // Fails here, before connecting, when the file cannot be read.
        if (curl_mime_filedata(archivo, QFile::encodeName(c.adjunto).constData()) != CURLE_OK)
            return QStringLiteral("no se pudo leer el adjunto %1").arg(c.adjunto);
        // Sets the name shown to the recipient, without the folders of the path.
        curl_mime_filename(archivo, QFileInfo(c.adjunto).fileName().toUtf8().constData());
        curl_mime_encoder(archivo, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, r.mime);

    const CURLcode codigo = curl_easy_perform(curl);
    std::fill(clave.begin(), clave.end(), '\0');
    if (codigo == CURLE_OK)
        return {};
    // The error buffer may be empty, and then the code's general text is used. The URL holds no
    // login, so it can be shown.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error[0] ? error : curl_easy_strerror(codigo)), url);
}

}  // namespace correo
