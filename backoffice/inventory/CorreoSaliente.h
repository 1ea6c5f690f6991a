#pragma once
// The outgoing-mail settings screen (TFrmMailParametros,
// backoffice/inventory/UntMailParametros.h) without its window: the test
// message and its file, and the combinations of the four connection-security
// settings that the manual mode's search tries in turn. The row of
// MAIL_PARAMETROS itself is read and written by printing/UntSendMail.h.
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>

#include <vector>

inline const QString kCorreoPruebaExito = QStringLiteral("Prueba realizada con exito");
inline const QString kCorreoPruebaFallo = QStringLiteral("La prueba NO PASO con exito");
inline const QString kPreguntaCombinaciones = QStringLiteral("Desea que el sistema pruebe varias combinaciones? ");
inline const QString kCuerpoCorreoPrueba =
    QStringLiteral("Este es un correo electrónico de prueba del programa QUORVI POS");
inline const QString kAsuntoCorreoPrueba = QStringLiteral("prueba correo electrónico");

// One combination of the search: ES_SSL ("N" or "S"), METODO, TLS, AUTOR.
struct TCombinacionCorreo {
    QString esSsl;
    int metodo = 0;
    int tls = 0;
    int autor = 0;
    bool operator==(const TCombinacionCorreo&) const = default;
};

// The 96 combinations in the order they are tried: ES_SSL "N" then "S";
// within each METODO 0 to 3; within each TLS 0 to 3; within each AUTOR 0 to 2.
std::vector<TCombinacionCorreo> CombinacionesCorreo();

// Every row of MAIL_PARAMETROS takes the combination and MODO "M"; the
// caller commits. Raises fb::Error.
void GuardarCombinacionCorreo(fb::Transaction& tr, const TCombinacionCorreo& c);

// Writes (or replaces) the test file "MAILPRUEBA.TXT" in the program's tmp
// folder (made when missing) with its two lines, each beginning with a
// blank, and gives the path the sender attaches it by: "mailprueba.txt" in
// that folder, the same file (a link to it where names tell case apart).
// Raises plataforma::Error with the system's input/output error when the
// file cannot be written.
QString EscribirArchivoPruebaCorreo(const QString& programa);
