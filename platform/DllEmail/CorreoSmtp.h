#pragma once
// The suite's SMTP client over libcurl: what the mail library does behind
// its C entry point, and the programs' own sending of mail.
#include <QString>
#include <QStringList>

namespace correo {

// How the connection to the server is protected. TLS is always 1.2 or later
// with the server's certificate and name verified.
enum class Seguridad {
    SegunPuerto,  // TLS from the start on port 465, STARTTLS (required) on any other
    Implicita,    // TLS from the start (SMTPS)
    StartTls,     // STARTTLS, required: a server that does not offer it gets nothing
    Ninguna,      // plain SMTP; refused when there is a login to send
};

struct Correo {
    QString remitente;
    QStringList destinatarios;  // at least one
    QString asunto;
    QString cuerpo;
    QString adjunto;  // path of the file to attach, or empty
    QString host;
    int puerto = 25;
    QString usuario;  // empty: no login
    QString clave;
    Seguridad seguridad = Seguridad::SegunPuerto;
};

// The server's address: smtps:// for TLS from the start (SegunPuerto: on
// port 465), smtp:// otherwise; empty for a host or port that cannot be one.
QString UrlServidor(const QString& host, int puerto, Seguridad seguridad = Seguridad::SegunPuerto);

// The Subject header's value: plain when it is printable ASCII, otherwise
// RFC 2047 encoded words; line breaks become blanks.
QByteArray CodificarAsunto(const QString& asunto);

// Sends the mail to every recipient over one connection; empty on success,
// otherwise why it failed (never the password). Connecting and each wait for
// the server are bounded by kEsperaConexionS and kEsperaLecturaS.
QString Enviar(const Correo& correo);

inline constexpr long kEsperaConexionS = 5;
inline constexpr long kEsperaLecturaS = 5;

}  // namespace correo
