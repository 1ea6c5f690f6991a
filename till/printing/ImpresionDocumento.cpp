#include "till/printing/ImpresionDocumento.h"

#include "platform/ParTransaccion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/einvoice/ConfiguracionFE.h"

QString NumeroRadicacionNota(const QString& prefijo, const QString& numero, bool pruebas) {
    if (pruebas)
        return numero;
    QString resto = numero.mid(7);
    qsizetype ceros = 0;
    while (ceros < resto.size() && resto.at(ceros) == u'0')
        ++ceros;
    return prefijo + resto.mid(ceros);
}

QString PrefijoDocumentoElectronico(const QString& tipoDocumento, qint16 modulo) {
    TDMPrincipal& dm = *DMPrincipal;
    TParTransaccion estacion(dm.IBTranEstacion);
    return ObtenerPrefijoDocumento(tipoDocumento, dm.IBTranEstacion, modulo, 0).trimmed();
}
