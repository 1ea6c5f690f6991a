#pragma once
// What the mail library does behind its C entry point.
#include <QString>

namespace correo {

struct Correo {
    QString remitente;
    QString destinatario;
    QString asunto;
    QString cuerpo;
    QString adjunto;  // path of the file to attach, or empty
    QString host;
    int puerto = 25;
    QString usuario;
    QString clave;
};

// The server's address: smtps:// on port 465, smtp:// (with STARTTLS
// required) on any other; empty for a host or port that cannot be one.
QString UrlServidor(const QString& host, int puerto);

// The Subject header's value: plain when it is printable ASCII, otherwise
// RFC 2047 encoded words; line breaks become blanks.
QByteArray CodificarAsunto(const QString& asunto);

// Sends the mail; empty on success, otherwise why it failed (never the
// password).
QString Enviar(const Correo& correo);

}  // namespace correo
