/*
 * Reads an electronic document's prefix from the station database and builds a note's filing
 * number from a prefix and the number's tail.
 */
#include "till/printing/ImpresionDocumento.h"

#include "platform/ParTransaccion.h"
#include "till/einvoice/ConfiguracionFE.h"

QString NumeroRadicacionNota(const QString& prefijo, const QString& numero, bool pruebas) {
    if (pruebas)
        return numero;
    QString resto = numero.mid(7);
    qsizetype ceros = 0;
    // The size check ends the scan when the rest is empty or all zeros; the result is then the
    // bare prefix.
    while (ceros < resto.size() && resto.at(ceros) == u'0')
        ++ceros;
    return prefijo + resto.mid(ceros);
}

QString PrefijoDocumentoElectronico(fb::Transaction& estacion, const QString& tipoDocumento, qint16 modulo) {
    // A named local, so it lasts until the lookup below has returned.
    TParTransaccion par(estacion);
    return ObtenerPrefijoDocumento(tipoDocumento, estacion, modulo, 0).trimmed();
}
