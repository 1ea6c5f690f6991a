#pragma once
// The mail library the programs load by name (libDllEmail.so).
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DLLEMAIL_EXPORTA __attribute__((visibility("default")))

// Sends one mail over SMTP. The first six arguments are short strings (byte
// 0 the length, then Latin-1 bytes), texto1 and texto2 NUL-terminated
// UTF-16. Subject: mensaje; body: texto1; when texto2 names an existing file
// it is attached, otherwise it is added to the body. Port 465 speaks TLS from
// the start, any other port must switch to TLS with STARTTLS; the server's
// certificate and name are verified (plataforma::VerificacionTls:
// QUORVI_CA_FILE adds a CA file to the system's). Logs in with usuario and
// clave when usuario is not empty. Failures are written to standard error
// (never the password); nothing is returned.
DLLEMAIL_EXPORTA void EnvioEmail(const unsigned char* remitente, const unsigned char* destinatario,
                                 const unsigned char* mensaje, const unsigned char* host, const unsigned char* clave,
                                 const unsigned char* usuario, int32_t puerto, const char16_t* texto1,
                                 const char16_t* texto2);

#ifdef __cplusplus
}
#endif
