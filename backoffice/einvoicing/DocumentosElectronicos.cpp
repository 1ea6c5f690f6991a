/*
 * Turns the rows of FEL_CONTROL_DOCS into the lists, files and summaries of the electronic
 * documents. The two list readers work alike: they define the data set's fields on first use,
 * empty it, and append one record per row while the controls are disabled. The stored XML is read
 * in several ways: parsed into a tree for summaries and stamped files, or scanned as plain text
 * for the issue time. The bulk export joins these pieces: it selects approved documents by type
 * prefix, filters them by number, extracts each stamped file and writes it under a cleaned name.
 */
#include "backoffice/einvoicing/DocumentosElectronicos.h"

#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/DocumentoXml.h"
#include "platform/Reloj.h"
#include "till/einvoice/RespuestaFE.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cmath>
#include <vector>

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace fel {

namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr qint64 kMilisegundosDia = 86400000;

// NOMBRES and APELLIDOS joined by a blank, or NOMBRES alone when APELLIDOS is null.
QString NombreCompleto(const fb::Query& q, const char* nombres, const char* apellidos) {
    const fb::Field a = q.FieldByName(QLatin1String(apellidos));
    const QString n = q.FieldByName(QLatin1String(nombres)).AsString();
    return a.IsNull() ? n : n + u' ' + a.AsString();
}

// A coded number shown as its text, at the left as texts stand.
void TextoCodificado(datos::TClientDataSet& ds, const char* campo, std::function<QString(int)> texto) {
    // The field keeps its number and only its text changes, so code reading AsInteger is
    // unaffected. A null shows as empty instead of falling into one of the labels. The function is
    // moved into the handler because the handler outlives this call.
    datos::TField& f = ds.FieldByName(QLatin1String(campo));
    f.OnGetText = [texto = std::move(texto)](datos::TField& f, QString& t, bool) {
        t = f.IsNull() ? QString() : texto(f.AsInteger());
    };
    f.SetAlignment(Qt::AlignLeft);
}

DocumentoXml CargarXml(const QByteArray& texto) {
    DocumentoXml xml;
    xml.Cargar(texto);
    return xml;
}

// AppendRecord in LeerDocumentosElectronicos fills these fields by position, so a field added,
// removed or moved here needs the same change there. The sizes also match the cuts made there: 60
// for the names, 120 for CUFE, 100 for the acknowledgement summary, 200 for URL_DIAN.
void CamposDocumentos(datos::TClientDataSet& ds) {
    const struct {
        const char* nombre;
        datos::TFieldType tipo;
        int tamano;
    } campos[] = {{"FCD_DOCUMENTO", datos::ftString, 40},
                  {"FCD_FECHA", datos::ftInteger, 0},
                  {"FCD_TIPO_DOC", datos::ftSmallint, 0},
                  {"FCD_CLASE", datos::ftSmallint, 0},
                  {"FCD_APROBADO", datos::ftSmallint, 0},
                  {"NUMERO_FACTURA", datos::ftString, 40},
                  {"FECHA_DOCUMENTO", datos::ftDateTime, 0},
                  {"TIPO_FACTURA", datos::ftSmallint, 0},
                  {"CAJA", datos::ftSmallint, 0},
                  {"STATUS", datos::ftSmallint, 0},
                  {"IDENTIDAD", datos::ftString, 20},
                  {"NOM_CLIENTE", datos::ftString, 60},
                  {"VENDEDOR", datos::ftString, 60},
                  {"CUFE", datos::ftString, 120},
                  {"FECHA_EMISION", datos::ftString, 40},
                  {"FECHA_RECEPCION", datos::ftString, 40},
                  {"HAS_ACKNREC", datos::ftSmallint, 0},
                  {"AKNREC_DATA1", datos::ftString, 100},
                  {"URL_DIAN", datos::ftString, 200},
                  {"FACTURA", datos::ftString, 20}};
    for (const auto& c : campos)
        ds.AddField(QLatin1String(c.nombre), c.tipo, c.tamano);
    // Class 1 alone is contingency; every other number shows as the current class.
    TextoCodificado(ds, "FCD_CLASE", [](int clase) {
        return clase == 1 ? QStringLiteral("Contingencia") : QStringLiteral("Corriente");
    });
    TextoCodificado(ds, "STATUS", [](int estado) {
        return estado == kAprobado    ? QStringLiteral("Aprobado")
               : estado == kNoEnviado ? QStringLiteral("No enviado")
                                      : QStringLiteral("No aprobado");
    });
    TextoCodificado(ds, "HAS_ACKNREC",
                    [](int hay) { return hay == 1 ? QStringLiteral("Recibido") : QStringLiteral("No recibido"); });
    // The summary's lines show as the memo's.
    ds.FieldByName(QStringLiteral("AKNREC_DATA1")).OnGetText = [](datos::TField& f, QString& t, bool mostrar) {
        // The line feeds exist only in the displayed text; when the text is asked for otherwise,
        // the stored carriage returns come back unchanged.
        t = f.AsString();
        if (mostrar)
            t.replace(u'\r', u'\n');
    };
}

// Same positional contract as CamposDocumentos, here with the AppendRecord of
// LeerDocumentosPendientes. NOMBRE has room for 61 characters because that reader appends the
// joined name without cutting it.
void CamposPendientes(datos::TClientDataSet& ds) {
    const struct {
        const char* nombre;
        datos::TFieldType tipo;
        int tamano;
    } campos[] = {{"O_SEND", datos::ftSmallint, 0},          {"FCD_DOCUMENTO", datos::ftString, 40},
                  {"FCD_FECHA", datos::ftInteger, 0},        {"IDENTIDAD", datos::ftString, 20},
                  {"NOMBRE", datos::ftString, 61},           {"O_NOW", datos::ftDateTime, 0},
                  {"FCD_TIPO_DOC", datos::ftSmallint, 0},    {"CAJA", datos::ftSmallint, 0},
                  {"FECHA_DOCUMENTO", datos::ftDateTime, 0}, {"NUMERO_FACTURA", datos::ftString, 40},
                  {"TIPO_FACTURA", datos::ftSmallint, 0},    {"O_TIME", datos::ftDateTime, 0},
                  {"O_DIFF_TIME", datos::ftFloat, 0},        {"TIEMPO", datos::ftString, 40}};
    for (const auto& c : campos)
        ds.AddField(QLatin1String(c.nombre), c.tipo, c.tamano);
    // Day numbers of 0 or less show as empty.
    ds.FieldByName(QStringLiteral("FCD_FECHA")).OnGetText = [](datos::TField& f, QString& t, bool) {
        t = f.AsInteger() > 0 ? FechaPeriodoTexto(f.AsInteger(), 2) : QString();
    };
    ds.FieldByName(QStringLiteral("O_TIME")).SetDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    // The 0 or 1 of the mark is hidden from display only; the value stays readable for whoever
    // processes the marked rows.
    ds.FieldByName(QStringLiteral("O_SEND")).OnGetText = [](datos::TField&, QString& t, bool mostrar) {
        if (mostrar)
            t.clear();
    };
}

// Opens the data set empty; its fields stay.
void Vaciar(datos::TClientDataSet& ds) {
    // CreateDataSet serves a set that is still closed; one already open just loses its rows, so a
    // reader can be called again on the same set.
    if (ds.Active())
        ds.EmptyDataSet();
    else
        ds.CreateDataSet();
}

}  // namespace

// ---- The report's lists --------------------------------------------------------

int EstadoDocumento(int aprobado, const QByteArray& respuesta) {
    // The approval flag decides first, then the response. With flag 0 or 2, a response whose first
    // 50 bytes are blank means not sent, while any text there means it was answered without
    // approval. Another flag, such as 3, gives not approved even with an empty response.
    if (aprobado == 1)
        return kAprobado;
    if ((aprobado == 0 || aprobado == 2) && QString::fromLatin1(respuesta.left(50)).trimmed().isEmpty())
        return kNoEnviado;
    return kNoAprobado;
}

QString UrlDian(const QString& qrOrigen) {
    // Whatever precedes the first https is dropped and the rest is kept to its end. Without https
    // the result is empty.
    const qsizetype i = qrOrigen.indexOf(QStringLiteral("https"));
    return i < 0 ? QString() : qrOrigen.mid(i);
}

void LeerDocumentosElectronicos(fb::Transaction& tr, qint32 desde, qint32 hasta, bool notas,
                                datos::TClientDataSet& ds) {
    // Fields are added once per data set; adding them again on a second reading would repeat their
    // names.
    if (ds.FieldCount() == 0)
        CamposDocumentos(ds);
    Vaciar(ds);

    // The joins differ on purpose in their effect: a note is listed even when its sale or customer
    // is not found, with those columns empty, while an invoice needs both to appear. An invoice's
    // seller is optional.
    const QString sql =
        notas ? QStringLiteral(
                    "SELECT C.FCD_DOCUMENTO, C.FCD_FECHA, C.FCD_TIPO_DOC, C.FCD_CLASE, C.FCD_APROBADO, "
                    "C.NUMERO_FACTURA, C.FECHA_DOCUMENTO, C.TIPO_FACTURA, C.CAJA, C.FCD_RESPUESTA, "
                    "C.FCD_ACUSE_RECIBO, CL.IDENTIFICACION, CL.NOMBRES, CL.APELLIDOS, M.QR_ORIGEN, "
                    "M.DOCUMENTO_REFERENCIA FROM FEL_CONTROL_DOCS C LEFT JOIN MOVIMIENTOM M ON (M.NUMERO_FACTURA = "
                    "C.NUMERO_FACTURA AND M.FECHA = C.FECHA_DOCUMENTO AND M.TIPO_FACTURA = C.TIPO_FACTURA) LEFT "
                    "JOIN CLIENTE CL ON (CL.IDENTIFICACION = M.CLIENTE) WHERE C.FCD_TIPO_DOC IN (3, 4) AND "
                    "C.FCD_FECHA BETWEEN :DESDE AND :HASTA ORDER BY C.FCD_FECHA, C.FCD_DOCUMENTO")
              : QStringLiteral(
                    "SELECT C.FCD_DOCUMENTO, C.FCD_FECHA, C.FCD_TIPO_DOC, C.FCD_CLASE, C.FCD_APROBADO, "
                    "C.NUMERO_FACTURA, C.FECHA_DOCUMENTO, C.TIPO_FACTURA, C.CAJA, C.FCD_RESPUESTA, "
                    "C.FCD_ACUSE_RECIBO, CL.IDENTIFICACION, CL.NOMBRES, CL.APELLIDOS, U.NOMBRES VNOMBRES, "
                    "U.APELLIDOS VAPELLIDOS, U.CODIGO VCODIGO, M.QR_ORIGEN FROM FEL_CONTROL_DOCS C INNER JOIN "
                    "MOVIMIENTOM M ON (M.NUMERO_FACTURA = C.NUMERO_FACTURA AND M.FECHA = C.FECHA_DOCUMENTO AND "
                    "M.TIPO_FACTURA = C.TIPO_FACTURA) INNER JOIN CLIENTE CL ON (CL.IDENTIFICACION = M.CLIENTE) "
                    "LEFT JOIN USUARIO U ON (U.CODIGO = M.VENDEDOR) WHERE C.FCD_TIPO_DOC IN (1, 2) AND "
                    "C.FCD_FECHA BETWEEN :DESDE AND :HASTA ORDER BY C.FCD_FECHA, C.FCD_DOCUMENTO");
    fb::Query q(tr.DB(), tr, sql);
    // Both ends are day numbers of the same kind as FCD_FECHA, and BETWEEN includes them.
    q.ParamByName(QStringLiteral("DESDE")).SetInteger(desde);
    q.ParamByName(QStringLiteral("HASTA")).SetInteger(hasta);
    QSet<std::pair<QString, qint32>> vistos;
    ds.DisableControls();
    try {
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            auto campo = [&q](const char* n) { return q.FieldByName(QLatin1String(n)); };
            const QString documento = campo("FCD_DOCUMENTO").AsString();
            const qint32 dia = campo("FCD_FECHA").AsInteger();
            // A note's sale found twice is listed once.
            if (notas) {
                // The key is document plus day, so the same number on another day is still listed.
                // The first row found wins.
                if (vistos.contains({documento, dia}))
                    continue;
                vistos.insert({documento, dia});
            }
            const QByteArray respuesta = campo("FCD_RESPUESTA").AsBytes();
            const QByteArray acuse = campo("FCD_ACUSE_RECIBO").AsBytes();
            // A note's response is searched whole, an invoice's only in its first 800 bytes, so
            // the text passed on may end in the middle of an element.
            const TDatosRespuesta datos =
                LeerDatosRespuesta(QString::fromLatin1(notas ? respuesta : respuesta.left(800)));
            QString resumen;
            int hayAcuse = 0;
            // Storing an acknowledgement is not enough to count as received: its summary must also
            // contain some text. A blank summary leaves hayAcuse at 0.
            if (!QString::fromLatin1(acuse).trimmed().isEmpty()) {
                resumen = ResumenAcuseRecibo(acuse).left(100);
                hayAcuse = resumen.trimmed().isEmpty() ? 0 : 1;
            }
            QString factura;
            if (notas) {
                // The reference is cut to 20 characters and then to its first blank: "NC01 55"
                // gives "NC01". With no blank among those 20, all of them stay.
                factura = campo("DOCUMENTO_REFERENCIA").AsString().left(20);
                factura = factura.left(factura.indexOf(u' ') < 0 ? factura.size() : factura.indexOf(u' '));
            }
            // The values go in the order of CamposDocumentos. For the seller, notas is tested
            // before VCODIGO because the notes' query does not select that column, and the short
            // circuit keeps it from being asked for.
            ds.AppendRecord(
                {documento,
                 dia,
                 campo("FCD_TIPO_DOC").AsVariant(),
                 campo("FCD_CLASE").AsVariant(),
                 campo("FCD_APROBADO").AsVariant(),
                 campo("NUMERO_FACTURA").AsString(),
                 campo("FECHA_DOCUMENTO").AsVariant(),
                 campo("TIPO_FACTURA").AsVariant(),
                 campo("CAJA").AsVariant(),
                 EstadoDocumento(campo("FCD_APROBADO").AsInteger(), respuesta),
                 campo("IDENTIFICACION").AsString().trimmed(),
                 NombreCompleto(q, "NOMBRES", "APELLIDOS").left(60),
                 notas || campo("VCODIGO").IsNull() ? QString() : NombreCompleto(q, "VNOMBRES", "VAPELLIDOS").left(60),
                 datos.Cufe.left(120),
                 datos.FechaEmision.left(40),
                 datos.FechaRecepcion.left(40),
                 hayAcuse,
                 resumen,
                 UrlDian(campo("QR_ORIGEN").AsString()).left(200),
                 factura.trimmed()});
        }
    } catch (...) {
        // DisableControls must be paired on the failing path too, or the attached views would stay
        // frozen. Rows appended before the failure remain in the set.
        ds.EnableControls();
        throw;
    }
    // The cursor returns to the first row before the controls are enabled, so the views wake up
    // there and not on the last appended record.
    ds.First();
    ds.EnableControls();
}

// ---- One document's files --------------------------------------------------------

QByteArray LeerColumnaControl(fb::Transaction& tr, const QString& documento, qint32 dia, TColumnaControl columna) {
    // A column name cannot be a bound parameter, so it is picked from these three constants; the
    // document and the day are bound.
    const char* nombre = columna == TColumnaControl::Envio       ? "FCD_ENVIO"
                         : columna == TColumnaControl::Respuesta ? "FCD_RESPUESTA"
                                                                 : "FCD_ACUSE_RECIBO";
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT %1 FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :DOC AND FCD_FECHA = :DIA")
                    .arg(QLatin1String(nombre)));
    q.ParamByName(QStringLiteral("DOC")).SetString(documento);
    q.ParamByName(QStringLiteral("DIA")).SetInteger(dia);
    q.ExecQuery();
    // A missing row gives an empty array, the same as an empty column, so the caller cannot tell
    // them apart.
    return q.Eof() ? QByteArray() : q.FieldAt(0).AsBytes();
}

QString NombreArchivoDocumento(const QString& prefijo, const QString& documento) {
    // The prefix is cleaned together with the document, so a folder must be joined afterwards, as
    // ExportarXmlEnBloque does. "Archivo_" with "A/1" gives "Archivo_A_1".
    QString nombre = prefijo + documento;
    nombre.replace(u'/', u'_').replace(u'\\', u'_');
    // Each pass replaces pairs of points and adds none, so the loop ends. Single points survive:
    // "a...b" becomes "a__.b".
    while (nombre.contains(QStringLiteral("..")))
        nombre.replace(QStringLiteral(".."), QStringLiteral("__"));
    return nombre;
}

// The text is parsed and saved again from the tree, not copied byte for byte.
void GuardarXmlControl(const QByteArray& texto, const QString& ruta) { CargarXml(texto).GuardarArchivo(ruta); }

bool ArchivoDeRespuesta(const QByteArray& respuesta, QByteArray& archivo) {
    // Cleared first so that bytes from an earlier call never pass for this document's file.
    archivo.clear();
    const DocumentoXml xml = CargarXml(respuesta);
    // Only a direct child of the root is looked for.
    const NodoXml* archivos = xml.Raiz()->PrimerHijo(QStringLiteral("CFDArchivos"));
    if (!archivos)
        return false;
    QByteArray bytes;
    // The returned true means that CFDArchivos exists, not that its content was decoded: when the
    // Archivo attribute fails to decode, archivo stays empty. Line ends are normalised after
    // decoding, on the file's own bytes.
    if (DecodificarBase64(archivos->Atributo(QStringLiteral("Archivo")), bytes))
        archivo = LineasCrLf(bytes);
    return true;
}

void EscribirArchivo(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    // An existing file is replaced. QFile buffers what it writes, so a full disk may only show at
    // the flush, which is why its result counts as well. On failure a partial file can remain.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw plataforma::Error(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, f.errorString()));
}

QString ResumenEnvio(const QByteArray& envio) {
    const DocumentoXml xml = CargarXml(envio);
    const NodoXml& raiz = *xml.Raiz();
    QString texto;
    // Lines end in a lone carriage return, which the summary keeps up to the file.
    auto linea = [&texto](const QString& t) { texto += t + u'\r'; };
    auto bloque = [&raiz](const char* nombre) { return raiz.PrimerHijo(QLatin1String(nombre)); };
    auto a = [](const NodoXml* e, const char* nombre) { return e->Atributo(QLatin1String(nombre)); };
    // A block absent from the XML drops its own lines and the summary goes on with the next one.
    if (const NodoXml* e = bloque("E02")) {
        linea(QStringLiteral("Identificación: ") + a(e, "NIT"));
        linea(QStringLiteral("Razón social: ") + a(e, "RazonSocial"));
    }
    if (const NodoXml* e = bloque("E03")) {
        linea(QStringLiteral("Ciudad: ") + a(e, "Ciudad"));
        linea(QStringLiteral("Dirección: ") + a(e, "Calle"));
    }
    if (const NodoXml* e = bloque("EBC")) {
        linea(QStringLiteral("Datos de contacto: "));
        linea(QStringLiteral("  Nombre: ") + a(e, "Name"));
        linea(QStringLiteral("  Correo electrónico: ") + a(e, "Mail"));
        linea(QStringLiteral("  Teléfono: ") + a(e, "Telephone"));
    }
    // Kept in a variable because E01 feeds three separate places: the heading data, the values
    // after the detail, and the total at the end.
    const NodoXml* e01 = bloque("E01");
    if (e01) {
        linea(QStringLiteral("Tipo y número: ") + a(e01, "FolioInterno"));
        linea(QStringLiteral("Fecha: ") + a(e01, "Fecha"));
    }
    bool detalle = false;
    // D01 repeats once per item, so the children are walked instead of taking the first match.
    // Nodes that are not elements, such as the text between tags, are skipped before their name is
    // read.
    for (int i = 0; i < raiz.NumeroHijos(); ++i) {
        const NodoXml* d = raiz.Hijo(i);
        if (!d->EsElemento() || d->Nombre() != u"D01")
            continue;
        // std::exchange returns the old value while setting the new one, so the heading is written
        // before the first D01 only, and not at all when there are no items.
        if (!std::exchange(detalle, true))
            linea(QStringLiteral("Detalle: "));
        linea(QStringLiteral("  ") + a(d, "Descripcion") + QStringLiteral(" - ") + a(d, "SKU") + QStringLiteral(" - ") +
              a(d, "Cantidad") + QStringLiteral(" - ") + a(d, "Precio") + QStringLiteral(" - ") + a(d, "Importe"));
    }
    if (e01) {
        linea(QStringLiteral("Resumen de valores: "));
        linea(QStringLiteral("  Subtotal: ") + a(e01, "Subtotal"));
        linea(QStringLiteral("  Descuento: ") + a(e01, "Descuento"));
        linea(QStringLiteral("  IVA: ") + e01->Atributo(kAtributoIvaResumen));
    }
    // These lines continue the list of values opened from E01, so the block has to come after that
    // one and before the total.
    if (const NodoXml* e = bloque("E04")) {
        linea(QStringLiteral("  IVA e IAC: ") + a(e, "TotalImpuesto"));
        linea(QStringLiteral("  Retenciones: ") + a(e, "TotalRetencion"));
    }
    // The total closes the text and takes no carriage return.
    if (e01)
        texto += QStringLiteral("  Total: ") + a(e01, "Monto");
    return texto;
}

void GuardarResumenEnvio(const QByteArray& envio, const QString& ruta) {
    // The file is Latin-1, one byte per character; a character outside that set cannot be kept. It
    // is written in binary mode, so the carriage returns reach the file as they are.
    EscribirArchivo(ruta, ResumenEnvio(envio).toLatin1());
}

// ---- The pending e-documents -------------------------------------------------------

QDateTime FechaEmisionEnvio(const QByteArray& envio) {
    // The first Fecha attribute is found by scanning the bytes, without parsing the XML. The 19
    // characters taken are 10 of date, 1 separator and 8 of time; the T separator becomes a blank
    // to fit the format. An invalid result means that no time could be read.
    const QByteArray marca = QByteArrayLiteral("Fecha=\"");
    const qsizetype i = envio.indexOf(marca);
    if (i < 0)
        return {};
    QString texto = QString::fromLatin1(envio.mid(i + marca.size(), 19));
    texto.replace(u'T', u' ');
    QDateTime momento = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!momento.isValid()) {
        const QDate dia = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
        // Accepts an attribute holding only a date, as midnight: after its 10 characters comes
        // either the closing quote or the end of the data. A date followed by a malformed time
        // stays invalid. Testing the size first keeps texto[10] within the string.
        if (dia.isValid() && (texto.size() == 10 || texto[10] == u'"'))
            momento = QDateTime(dia, QTime(0, 0));
    }
    return momento;
}

QString TiempoTranscurrido(double dias) {
    // Negative spans count as 0. For 1.5 days the total is 129600000 ms: n is 1 and the remaining
    // 43200000 ms become 12 hours. The singular is used for 0 as well as for 1, and the remainder
    // is always below one day, so it fits in an int.
    const qint64 total = dias > 0 ? std::llround(dias * double(kMilisegundosDia)) : 0;
    const qint64 n = total / kMilisegundosDia;
    return QString::number(n) + (n > 1 ? QStringLiteral(" días ") : QStringLiteral(" día ")) +
           HoraACadena(QTime(0, 0).addMSecs(int(total % kMilisegundosDia))) + QStringLiteral(" horas");
}

void LeerDocumentosPendientes(fb::Transaction& tr, int clase, datos::TClientDataSet& ds) {
    if (ds.FieldCount() == 0)
        CamposPendientes(ds);
    Vaciar(ds);

    // Lists only documents with approval flag 0, of the class asked for. The inner joins leave out
    // those whose sale or customer is not found. In Firebird CURRENT_TIMESTAMP is fixed for the
    // whole statement, so every row is measured against the same moment.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT C.FCD_DOCUMENTO, C.FCD_FECHA, C.FCD_ENVIO, CL.IDENTIFICACION, CL.NOMBRES, "
                               "CL.APELLIDOS, CURRENT_TIMESTAMP O_NOW, C.FCD_TIPO_DOC, C.CAJA, C.FECHA_DOCUMENTO, "
                               "C.NUMERO_FACTURA, C.TIPO_FACTURA FROM FEL_CONTROL_DOCS C INNER JOIN MOVIMIENTOM M "
                               "ON (M.NUMERO_FACTURA = C.NUMERO_FACTURA AND M.FECHA = C.FECHA_DOCUMENTO) INNER "
                               "JOIN CLIENTE CL ON (CL.IDENTIFICACION = M.CLIENTE) WHERE C.FCD_APROBADO = 0 AND "
                               "C.FCD_CLASE = :CLASE ORDER BY C.FCD_FECHA, C.FCD_DOCUMENTO"));
    q.ParamByName(QStringLiteral("CLASE")).SetInteger(clase);
    ds.DisableControls();
    try {
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            auto campo = [&q](const char* n) { return q.FieldByName(QLatin1String(n)); };
            const QDateTime ahora = campo("O_NOW").AsDateTime();
            QDateTime emision = FechaEmisionEnvio(campo("FCD_ENVIO").AsBytes());
            // Without a readable issue time the present moment stands in, so the document shows
            // practically no elapsed time. This moment comes from the program's clock while O_NOW
            // comes from the database server, so the difference may be slightly negative;
            // TiempoTranscurrido shows that as 0.
            if (!emision.isValid())
                emision = plataforma::Ahora();
            // The division is done in doubles to keep the fraction of a day, from which the hours
            // are later obtained.
            const double dias = double(emision.msecsTo(ahora)) / double(kMilisegundosDia);
            ds.AppendRecord({0, campo("FCD_DOCUMENTO").AsString(), campo("FCD_FECHA").AsVariant(),
                             campo("IDENTIFICACION").AsString().trimmed(), NombreCompleto(q, "NOMBRES", "APELLIDOS"),
                             ahora, campo("FCD_TIPO_DOC").AsVariant(), campo("CAJA").AsVariant(),
                             campo("FECHA_DOCUMENTO").AsVariant(), campo("NUMERO_FACTURA").AsString(),
                             campo("TIPO_FACTURA").AsVariant(), emision, dias, TiempoTranscurrido(dias)});
        }
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.First();
    ds.EnableControls();
}

void MarcarEnvio(datos::TDataSet& ds, bool marcar) {
    // A closed set is left alone. Otherwise each row is edited and posted in turn, and the cursor
    // ends on the first row, not where the user had it.
    if (!ds.Active())
        return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("O_SEND")).SetAsInteger(marcar ? 1 : 0);
        ds.Post();
    }
    ds.First();
}

// ---- The bulk export of stamped files ------------------------------------------------

QList<TTipoExportable> TiposExportables(fb::Transaction& tr) {
    datos::TClientDataSet disponibles;
    // Only used to give names to the types; the types themselves come from the approved documents
    // below.
    CargarDocumentosDisponibles(tr, disponibles);
    QHash<QString, QString> nombres;
    for (disponibles.First(); !disponibles.Eof(); disponibles.Next()) {
        const QString tipo = disponibles.FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
        // Several rows may share a type; the first one read gives the name. Rows without a type
        // are passed over.
        if (!tipo.isEmpty() && !nombres.contains(tipo))
            nombres.insert(tipo, disponibles.FieldByName(QStringLiteral("NOMBRE")).AsString());
    }
    QList<TTipoExportable> tipos;
    // The type is the first four characters of the document number.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("select distinct cast(substring(doc.fcd_documento from 1 for 4) as varchar(4)) tipo "
                               "from fel_control_docs doc where doc.fcd_aprobado = 1"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const QString tipo = q.FieldAt(0).AsString();
        // The type keeps its padding blanks, since the documents begin with them, and is trimmed
        // only to look up its name. A type no longer among the available documents is still
        // listed, with an empty name.
        tipos.append({tipo, nombres.value(tipo.trimmed())});
    }
    return tipos;
}

bool NumeroDocumento(const QString& documento, qint64& numero) {
    bool ok = false;
    // Skips the four characters of the type: "FV01 000123" gives 123. Text that is not a whole
    // number returns false.
    numero = documento.mid(4, 40).trimmed().toLongLong(&ok);
    return ok;
}

int ExportarXmlEnBloque(fb::Transaction& tr, const TExportacionXml& p, const std::function<void(int, int)>& progreso) {
    QString sql = QStringLiteral(
        "select doc.fcd_documento, doc.fcd_respuesta from fel_control_docs doc where (doc.fcd_documento starting "
        "with :doc) and (doc.fcd_aprobado = 1)");
    // The parameters of this clause exist only when it is added, so the same condition guards
    // their binding below.
    if (p.RangoFechas)
        sql += QStringLiteral(" and (doc.fcd_fecha between :inidate and :enddate)");
    fb::Query q(tr.DB(), tr, sql + QStringLiteral(" order by doc.fcd_documento"));
    q.ParamByName(QStringLiteral("DOC")).SetString(p.Tipo);
    if (p.RangoFechas) {
        q.ParamByName(QStringLiteral("INIDATE")).SetInteger(FechaAPeriodo(p.FechaDesde));
        q.ParamByName(QStringLiteral("ENDDATE")).SetInteger(FechaAPeriodo(p.FechaHasta));
    }
    // All the rows are read before any file is written, which gives the progress its total from
    // the start. The cost is that every selected response is in memory at once.
    std::vector<std::pair<QString, QByteArray>> filas;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        filas.emplace_back(q.FieldAt(0).AsString(), q.FieldAt(1).AsBytes());
    int escritos = 0;
    const int total = int(filas.size());
    for (int i = 0; i < total; ++i) {
        const auto& [documento, respuesta] = filas[size_t(i)];
        qint64 numero = 0;
        // Without a number range every document is taken, even one whose number cannot be read;
        // with a range such a document is left out. Both limits are included.
        const bool tomado =
            !p.RangoNumeros || (NumeroDocumento(documento, numero) && numero >= p.Desde && numero <= p.Hasta);
        QByteArray archivo;
        if (tomado && ArchivoDeRespuesta(respuesta, archivo)) {
            // The folder is joined outside NombreArchivoDocumento so that its separators survive.
            // A write failure raises and stops the export, leaving the files already written.
            EscribirArchivo(p.Carpeta + u'/' + NombreArchivoDocumento(QStringLiteral("Archivo_"), documento) +
                                QStringLiteral(".xml"),
                            archivo);
            ++escritos;
        }
        // Reported for skipped documents too, so the count reaches total even when fewer files are
        // written. With no rows it is not called.
        if (progreso)
            progreso(i + 1, total);
    }
    return escritos;
}

}  // namespace fel
