// Fuzz target of the provider's answer reading: the input is the answer text
// (UTF-8) as GeneraCFD returns it; it is kept as the stamping routines keep
// it, read for the verdict, its CFDTimbre UUID and FechaTimbrado, and its
// returned file decoded and split into lines. Built and run by
// scripts/fuzz-respuesta-fe.
#include "till/einvoice/RespuestaFE.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
    const QString respuesta = QString::fromUtf8(reinterpret_cast<const char*>(datos), qsizetype(tam));
    plataforma::DocumentoXml xml;
    QString error;
    try {
        LeerRespuestaTimbrado(RespuestaCompleta(respuesta), xml, error);
    } catch (const plataforma::Error&) {
        return 0;
    }
    const plataforma::NodoXml* raiz = xml.Raiz();
    if (!raiz)
        return 0;
    if (const plataforma::NodoXml* timbre = raiz->PrimerHijo(QStringLiteral("CFDTimbre"))) {
        (void)timbre->Atributo(QStringLiteral("UUID"));
        (void)timbre->Atributo(QStringLiteral("FechaTimbrado")).replace(u'T', u' ');
    }
    if (const plataforma::NodoXml* archivos = raiz->PrimerHijo(QStringLiteral("CFDArchivos"))) {
        QByteArray bytes;
        if (DecodificarBase64(archivos->Atributo(QStringLiteral("Archivo")), bytes)) {
            const QByteArray lineas = LineasCrLf(bytes);
            QByteArray otra;
            // What is decoded encodes back to the same bytes.
            if (!DecodificarBase64(CodificarBase64Lineas(bytes), otra) || otra != bytes || lineas.size() < bytes.size())
                __builtin_trap();
        }
    }
    return 0;
}
