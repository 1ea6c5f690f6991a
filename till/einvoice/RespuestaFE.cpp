/*
 * Turns the provider's answer text into the bytes that are kept, reads the stamping verdict from
 * those bytes, and converts the files that travel as Base64. The functions share no state and
 * depend only on their arguments. An answer passes through RespuestaCompleta first and then
 * LeerRespuestaTimbrado, which parses the declared bytes. A returned file goes through
 * DecodificarBase64 and then LineasCrLf, while CodificarBase64Lineas works in the other direction
 * for a file to be sent.
 */
#include "till/einvoice/RespuestaFE.h"

#include <QList>

using plataforma::DocumentoXml;
using plataforma::NodoXml;

QByteArray RespuestaCompleta(const QString& respuesta) {
    QByteArray r = kDeclaracionRespuesta;
    r.reserve(r.size() + respuesta.size());
    // Code points are walked, not UTF-16 units, so a surrogate pair gives one reference instead of
    // two invalid ones. "ñ" (U+00F1) becomes the single byte F1, while "€" (U+20AC) becomes
    // "&#8364;".
    for (const char32_t c : respuesta.toUcs4()) {
        if (c < 0x100)
            r.append(char(uchar(c)));
        else
            r.append("&#" + QByteArray::number(quint32(c)) + ';');
    }
    return r;
}

bool LeerRespuestaTimbrado(const QByteArray& respuestaCompleta, DocumentoXml& xml, QString& error) {
    error.clear();
    xml.Cargar(respuestaCompleta);
    const NodoXml* raiz = xml.Raiz();
    const NodoXml* factura = raiz ? raiz->PrimerHijo(QStringLiteral("INVOICE")) : nullptr;
    // Here error is still empty, which is how a caller tells an answer without a verdict from a
    // rejection.
    if (!factura)
        return false;
    if (factura->Atributo(QStringLiteral("status")) == u"00")
        return true;
    error = factura->Atributo(QStringLiteral("error_message"));
    if (const NodoXml* sucesos = raiz->PrimerHijo(QStringLiteral("RegistroDeSucesos"))) {
        for (const NodoXml* log = sucesos->PrimerHijo(QStringLiteral("Log")); log; log = log->SiguienteHermano()) {
            auto valor = [log](const char* nombre) {
                const NodoXml* n = log->PrimerHijo(QLatin1String(nombre));
                return n ? n->Texto() : QString();
            };
            if (valor("Tipo") == u"error")
                error +=
                    QStringLiteral("\rCódigo: ") + valor("Codigo") + QStringLiteral("\rMensaje: ") + valor("Mensaje");
        }
    }
    // A rejection always says something, even when the provider gives no text.
    if (error.isEmpty())
        error = QStringLiteral("Estado ") + factura->Atributo(QStringLiteral("status"));
    return false;
}

QByteArray LineasCrLf(const QByteArray& bytes) {
    QByteArray texto;
    texto.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            texto.append("\r\n");
            // CR LF counts as one break, so its LF is skipped; two CR LF in a row still give an
            // empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            texto.append(c);
        }
    }
    if (!texto.isEmpty() && !texto.endsWith("\r\n"))
        texto.append("\r\n");
    return texto;
}

bool DecodificarBase64(const QString& texto, QByteArray& bytes) {
    bytes.clear();
    QByteArray limpio;
    limpio.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'\r' || c == u'\n')
            continue;
        // Tested before the cut to char: U+0141 would otherwise lose its high byte and pass as
        // "A".
        if (c.unicode() > 0x7F)
            return false;
        limpio.append(char(c.unicode()));
    }
    // Empty text gets through, as 0 is a multiple of 4, and decodes to no bytes with true. The
    // test also keeps the four reads of a group within range.
    if (limpio.size() % 4 != 0)
        return false;
    auto valor = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    QByteArray r;
    r.reserve(limpio.size() / 4 * 3);
    for (qsizetype i = 0; i < limpio.size(); i += 4) {
        const bool ultimo = i + 4 == limpio.size();
        const char c2 = limpio[i + 2];
        const char c3 = limpio[i + 3];
        const int a = valor(limpio[i]);
        const int b = valor(limpio[i + 1]);
        // Padding counts only in the last group; an "=" elsewhere reaches valor, gives -1 and
        // fails the whole text. "TQ==" gives a = 19 and b = 16, so n = 0x4D0000 and one byte, "M";
        // "TWE=" gives two, "Ma".
        const bool relleno2 = ultimo && c2 == '=' && c3 == '=';
        const bool relleno1 = ultimo && c2 != '=' && c3 == '=';
        const int c = relleno2 ? 0 : valor(c2);
        const int d = relleno2 || relleno1 ? 0 : valor(c3);
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return false;
        const quint32 n = quint32(a << 18 | b << 12 | c << 6 | d);
        r.append(char(n >> 16));
        if (!relleno2)
            r.append(char(n >> 8 & 0xFF));
        if (!relleno2 && !relleno1)
            r.append(char(n & 0xFF));
    }
    // The output is assigned only here, so a failure halfway leaves it empty rather than partly
    // filled.
    bytes = r;
    return true;
}

QString CodificarBase64Lineas(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QString r;
    r.reserve(b.size() + b.size() / 76 * 2);
    // The break goes before every line but the first, so none trails: 57 bytes give 76 characters
    // on one line, and 58 bytes give 80, split as 76 and 4.
    for (qsizetype i = 0; i < b.size(); i += 76) {
        if (i > 0)
            r += QStringLiteral("\r\n");
        r += QString::fromLatin1(b.mid(i, 76));
    }
    return r;
}
