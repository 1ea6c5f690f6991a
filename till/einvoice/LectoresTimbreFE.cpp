/*
 * Reads back what FEL_CONTROL_DOCS keeps of an electronic document, its response and its sent XML,
 * and composes the text of its QR code from both. A lookup loads one column into the caller's
 * DocumentoXml and then takes attributes from the direct children of the root. That xml is shared
 * working space: each successful load replaces the previous one, so it ends up holding the last
 * text read. The QR text needs the stamp code first, then the sent XML for the amounts, and last
 * the host of the DIAN query page.
 */
#include "till/einvoice/LectoresTimbreFE.h"

#include "common/ClavesRegistro.h"
#include "common/Formatos.h"
#include "common/Moneda.h"
#include "platform/Registro.h"
#include "till/einvoice/ConfiguracionFE.h"

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace {

// Loads the column's text of the row into xml; false without a row or with
// an empty text (xml is emptied then).
bool CargarColumna(fb::Query& q, DocumentoXml& xml) {
    // Without a row xml keeps what it held before; only a blank text empties it. Callers must
    // therefore go by the result and not by the state of xml.
    q.ExecQuery();
    if (q.Eof())
        return false;
    const QByteArray texto = q.FieldAt(0).AsBytes();
    if (texto.trimmed().isEmpty()) {
        xml.Limpiar();
        return false;
    }
    // The column's bytes go to the parser undecoded. A true result means xml is active, which is
    // why callers use Raiz() without testing it.
    xml.Cargar(texto);
    return xml.Activo();
}

bool CargarControl(const char* columna, bool aprobado, const QString& documento, qint32 dia, DocumentoXml& xml,
                   fb::Transaction& tr) {
    // A column name cannot be a bound parameter, so it is put into the SQL text; pass only
    // literals from the code, as the callers here do.
    QString sql = QStringLiteral(
                      "SELECT %1 FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :DOCUMENTO "
                      "AND FCD_FECHA = :FECHA")
                      .arg(QLatin1String(columna));
    if (aprobado)
        sql += QStringLiteral(" AND FCD_APROBADO = 1");
    fb::Query q(tr.DB(), tr, sql);
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
    q.ParamByName(QStringLiteral("FECHA")).SetInteger(dia);
    return CargarColumna(q, xml);
}

// Empty when there is no approved row, when its response is blank or when the root has no direct
// CFDTimbre child; the caller cannot tell these cases apart.
QString AtributoTimbre(const char* atributo, const QString& documento, qint32 dia, DocumentoXml& xml,
                       fb::Transaction& tr) {
    if (!CargarControl("FCD_RESPUESTA", true, documento, dia, xml, tr))
        return {};
    const NodoXml* timbre = xml.Raiz()->PrimerHijo(QStringLiteral("CFDTimbre"));
    return timbre ? timbre->Atributo(QLatin1String(atributo)) : QString();
}

// An amount of the sent XML, with ',' or '.' as decimal separator.
Moneda Importe(const NodoXml& elemento, const char* atributo) {
    // "1234,56" becomes "1234.56". The text must carry no thousands separator, since every comma
    // turns into a point.
    QString texto = elemento.Atributo(QLatin1String(atributo));
    texto.replace(u',', u'.');
    return Moneda(texto);
}

QString Monto(Moneda m) { return FormatFloat(QStringLiteral("########0.00"), m.ADouble()); }

QString TextoQr(bool nota, const QString& documento, qint32 dia, DocumentoXml& xml, const QString& tipoDocumento,
                qint16 claseFactura, qint16 tipoPruebas, qint16 modulo, const QString& emisor, fb::Transaction& tr) {
    // Must run before the sent XML is loaded, because it fills the same xml with the response;
    // codigo is a separate string and outlasts the reload.
    const QString codigo = (nota ? LeerCude : LeerCufe)(documento, dia, xml, tr);
    if (codigo.trimmed().isEmpty())
        return {};
    // A document without a stamp code simply has no QR text, but one with a code and no sent XML
    // is an error. The approved filter is not needed here: the code came from an approved row of
    // the same document and day.
    if (!CargarControl("FCD_ENVIO", false, documento, dia, xml, tr))
        throw ErrorConversion(
            QStringLiteral("El documento electrónico %1 no tiene guardado el XML enviado.").arg(documento));
    const NodoXml& raiz = *xml.Raiz();
    const NodoXml* e01 = raiz.PrimerHijo(QStringLiteral("E01"));
    if (!e01)
        throw ErrorConversion(
            QStringLiteral("El XML enviado del documento %1 no tiene el elemento E01.").arg(documento));
    // The value before taxes: Subtotal 100.00 less Descuento 10.00 gives 90.00.
    const Moneda valorFactura = Importe(*e01, "Subtotal") - Importe(*e01, "Descuento");
    Moneda iva;
    Moneda otros;
    // Walks the unbroken run of E05 siblings and stops at the first element of another name, so
    // the E05 elements must stand together. Only those with Impuesto "TRA" add up: identification
    // "01" into iva, the rest into otros.
    for (const NodoXml* e05 = raiz.PrimerHijo(QStringLiteral("E05")); e05 && e05->Nombre() == u"E05";
         e05 = e05->SiguienteHermano()) {
        if (e05->Atributo(QStringLiteral("Impuesto")) != u"TRA")
            continue;
        if (e05->Atributo(QStringLiteral("IdentificacionImpuesto")) == u"01")
            iva = iva + Importe(*e05, "MontoImpuesto");
        else
            otros = otros + Importe(*e05, "MontoImpuesto");
    }
    const qint32 proveedor = ProveedorActivo(dia, tr);
    const QString host = HostConsultaDian(EsModoPruebas(proveedor, tr, tipoPruebas));
    const QString prefijo = ObtenerPrefijoDocumento(tipoDocumento, tr, modulo, claseFactura);
    // Drops as many leading characters as the document type has, then takes at most 40: type "FV"
    // and document "FV123" give "123". The prefix is put before it below.
    const QString numero = documento.mid(tipoDocumento.size(), 40);
    QString fecha = e01->Atributo(QStringLiteral("Fecha"));
    fecha.remove(u'-');
    fecha.remove(u':');
    fecha.remove(u' ');
    // With 90.00 before taxes, iva 17.10 and otros 7.20, ValFacIm is 114.30. A missing E02 leaves
    // DocAdq empty instead of failing.
    const QStringList lineas{
        QStringLiteral("NumFac: ") + prefijo + numero,
        QStringLiteral("FecFac: ") + fecha,
        QStringLiteral("NitFac: ") + emisor,
        QStringLiteral("DocAdq: ") + (raiz.PrimerHijo(QStringLiteral("E02"))
                                          ? raiz.PrimerHijo(QStringLiteral("E02"))->Atributo(QStringLiteral("NIT"))
                                          : QString()),
        QStringLiteral("ValFac: ") + Monto(valorFactura),
        QStringLiteral("ValIva: ") + Monto(iva),
        QStringLiteral("ValOtroIm: ") + Monto(otros),
        QStringLiteral("ValFacIm: ") + Monto(valorFactura + iva + otros),
        (nota ? QStringLiteral("CUDE: ") : QStringLiteral("CUFE: ")) + codigo,
        QStringLiteral("https://") + host + QStringLiteral("/document/searchqr?documentkey=") + codigo,
    };
    // Lines are parted by a lone carriage return, with none after the last.
    return lineas.join(u'\r');
}

}  // namespace

QString LeerCufe(const QString& documento, qint32 dia, DocumentoXml& xml, fb::Transaction& tr) {
    return AtributoTimbre("UUID", documento, dia, xml, tr);
}

QString LeerCude(const QString& documento, qint32 dia, DocumentoXml& xml, fb::Transaction& tr) {
    return AtributoTimbre("UUID", documento, dia, xml, tr);
}

QString LeerFechaTimbrado(const QString& documento, qint32 dia, DocumentoXml& xml, fb::Transaction& tr) {
    // Turns the date and time separator T into a space; an empty result stays empty.
    return AtributoTimbre("FechaTimbrado", documento, dia, xml, tr).replace(u'T', u' ');
}

// Searches by invoice number and type, not by document and day, and accepts unapproved rows. When
// several match, the ordering makes the earliest FCD_FECHA win, then the lowest FCD_DOCUMENTO.
QString LeerTipoComprobante(const QString& numeroFactura, qint32 tipoFactura, DocumentoXml& xml, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 FCD_ENVIO FROM FEL_CONTROL_DOCS WHERE NUMERO_FACTURA = :NUMERO "
                               "AND TIPO_FACTURA = :TIPO ORDER BY FCD_FECHA, FCD_DOCUMENTO"));
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numeroFactura);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipoFactura);
    if (!CargarColumna(q, xml))
        return {};
    const NodoXml* e01 = xml.Raiz()->PrimerHijo(QStringLiteral("E01"));
    return e01 ? e01->Atributo(QStringLiteral("TipoDeComprobante")) : QString();
}

QString TextoQrFactura(const QString& documento, qint32 dia, DocumentoXml& xml, const QString& tipoDocumento,
                       qint16 claseFactura, qint16 tipoPruebas, qint16 modulo, const QString& emisor,
                       fb::Transaction& tr) {
    return TextoQr(false, documento, dia, xml, tipoDocumento, claseFactura, tipoPruebas, modulo, emisor, tr);
}

QString TextoQrNota(const QString& documento, qint32 dia, DocumentoXml& xml, const QString& tipoDocumento,
                    qint16 claseFactura, qint16 tipoPruebas, qint16 modulo, const QString& emisor,
                    fb::Transaction& tr) {
    return TextoQr(true, documento, dia, xml, tipoDocumento, claseFactura, tipoPruebas, modulo, emisor, tr);
}

QString HostConsultaDian(bool pruebas) {
    // A registry value takes precedence over the built-in host; a missing or blank one falls back
    // to the constant of the same mode, test or production.
    const QString host = plataforma::Registro::Leer(kClaveRegistroCajas,
                                                    pruebas ? kValorHostConsultaDianPruebas : kValorHostConsultaDian)
                             .trimmed();
    if (!host.isEmpty())
        return host;
    return pruebas ? kHostConsultaDianPruebas : kHostConsultaDian;
}
