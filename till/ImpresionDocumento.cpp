/*
 * Works out two parts of an electronic document's numbering: the filing number made from a prefix
 * and a document number, and the active prefix held in the station database.
 */
#include "till/ImpresionDocumento.h"

#include "platform/ParTransaccion.h"
#include "till/UntPsEstDMPrincipal.h"

QString NumeroRadicacionNota(const QString& prefijo, const QString& numero, bool pruebas) {
    if (pruebas)
        return numero;
    // Drops the first seven characters, then the leading zeros: prefix FE with 99999990000123
    // leaves 0000123 and gives FE123. A number of seven characters or fewer gives the prefix
    // alone.
    QString resto = numero.mid(7);
    qsizetype ceros = 0;
    while (ceros < resto.size() && resto.at(ceros) == u'0')
        ++ceros;
    return prefijo + resto.mid(ceros);
}

QString PrefijoDocumentoElectronico(const QString& tipoDocumento, qint16 modulo) {
    TDMPrincipal& dm = *DMPrincipal;
    // Declared before q, so the query is destroyed before the transaction can be rolled back.
    TParTransaccion estacion(dm.IBTranEstacion);
    fb::Query q(dm.IBDtbEstacion, dm.IBTranEstacion,
                QStringLiteral("SELECT FDO_PREFIJO PREFIJO FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC =:DOCTYPE AND "
                               "FDO_MODULO =:MODULE AND FDO_CLASE_FACTURA =:TYPEINVOICE AND FDO_ACTIVO = 1"));
    q.ParamByName(QStringLiteral("DOCTYPE")).SetString(tipoDocumento);
    q.ParamByName(QStringLiteral("MODULE")).SetInteger(modulo);
    q.ParamByName(QStringLiteral("TYPEINVOICE")).SetInteger(0);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("PREFIJO")).AsString().trimmed();
}
