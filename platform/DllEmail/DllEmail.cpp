/*
 * Turns the C entry point's arguments into a correo::Correo and sends it. The call waits for the
 * SMTP exchange to end, and a failure shows only on standard error.
 */
#include "platform/DllEmail/DllEmail.h"

#include "platform/DllEmail/CorreoSmtp.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// Byte 0 holds the length, so 3 'a' 'b' 'c' gives "abc" and at most 255 characters fit. A null
// pointer gives an empty text.
QString Corta(const unsigned char* texto) {
    return texto ? QString::fromLatin1(reinterpret_cast<const char*>(texto + 1), texto[0]) : QString();
}

QString Ancha(const char16_t* texto) { return texto ? QString::fromUtf16(texto) : QString(); }

}  // namespace

extern "C" void EnvioEmail(const unsigned char* remitente, const unsigned char* destinatario,
                           const unsigned char* mensaje, const unsigned char* host, const unsigned char* clave,
                           const unsigned char* usuario, int32_t puerto, const char16_t* texto1,
                           const char16_t* texto2) {
    correo::Correo c;
    c.remitente = Corta(remitente);
    c.destinatarios = QStringList{Corta(destinatario)};
    c.asunto = Corta(mensaje);
    c.host = Corta(host);
    c.clave = Corta(clave);
    c.usuario = Corta(usuario);
    c.puerto = puerto;
    c.cuerpo = Ancha(texto1);
    const QString segundo = Ancha(texto2);
    // The file is looked for at the time of the call: a path that does not exist, or names a
    // folder, ends up as a line of the body.
    if (!segundo.isEmpty() && QFileInfo(segundo).isFile())
        c.adjunto = segundo;
    else if (!segundo.isEmpty())
        c.cuerpo += QLatin1String("\r\n") + segundo;
    const QString error = correo::Enviar(c);
    if (!error.isEmpty())
        std::fprintf(stderr, "DllEmail: no se pudo enviar el correo a %s: %s\n",
                     c.destinatarios.constFirst().toUtf8().constData(), error.toUtf8().constData());
}
