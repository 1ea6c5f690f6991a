#pragma once
// Reading the e-invoicing provider's answers, without database nor network
// (the fuzz target fuzz/RespuestaFE links this alone with the XML class):
// the answer as kept, the stamping verdict, the returned file's Base64 and
// its lines.
#include "platform/DocumentoXml.h"

#include <QByteArray>
#include <QString>

// The declaration put in front of every answer kept.
inline const QByteArray kDeclaracionRespuesta = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");

// The answer as kept: the ISO-8859-1 declaration followed by the answer in
// that encoding (characters it cannot hold as character references).
QByteArray RespuestaCompleta(const QString& respuesta);
// Loads the full answer into xml (raises plataforma::ErrorXml for one that
// is not XML) and reads it: true when INVOICE says status "00"; false
// otherwise, with error the rejection's text (INVOICE's error_message and,
// for each Log of RegistroDeSucesos whose Tipo is "error", "\rCódigo: ..."
// and "\rMensaje: ..."), or empty when the answer has no INVOICE.
bool LeerRespuestaTimbrado(const QByteArray& respuestaCompleta, plataforma::DocumentoXml& xml, QString& error);
// The bytes split into lines (at CR LF, CR or LF), each ended by CR LF; a
// break at the end adds no line.
QByteArray LineasCrLf(const QByteArray& bytes);
// Standard Base64 with "=" padding; CR and LF are skipped. False (and bytes
// empty) for any other character outside the alphabet, a length that is not
// a multiple of 4 or a misplaced "=".
bool DecodificarBase64(const QString& texto, QByteArray& bytes);
// Standard Base64 with CR LF between lines of 76 characters.
QString CodificarBase64Lineas(const QByteArray& bytes);
