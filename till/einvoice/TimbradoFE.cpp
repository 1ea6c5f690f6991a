/*
 * Takes an invoice or note from its data sets to a stamped document and records the outcome in
 * FEL_CONTROL_DOCS; the filing of the PDF is a separate path. TimbrarFactura and
 * TimbrarNotaCredito decide whether the document is electronic and has a provider, then pass
 * Timbrar a callback that builds the XML. Timbrar builds, sends through Enviar when transmission
 * is on, and writes the row, which is found by document and day and whose approved flag prevents a
 * second stamping. One DocumentoXml serves the whole path, first holding the document and later
 * the answer, so its bytes must be copied before sending.
 */
#include "till/einvoice/TimbradoFE.h"

#include "common/DataSet.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Rutas.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/GeneradorXmlFE.h"
#include "till/einvoice/ServicioFE.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <functional>

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace {

QString Clase(bool nota) {
    return nota ? QStringLiteral("nota crédito electrónica") : QStringLiteral("factura electrónica");
}

// The text of the document in its declared encoding, as the provider reads it.
QString TextoDocumento(const DocumentoXml& xml) {
    const QByteArray bytes = TextoXml(xml);
    // The bytes must be decoded with the encoding they were written in, or accented letters would
    // change on their way into the envelope. A name Qt does not know falls back to UTF-8.
    const auto codificacion = QStringConverter::encodingForName(xml.Codificacion().toLatin1().constData());
    QStringDecoder decodificador(codificacion.value_or(QStringConverter::Utf8));
    return decodificador(bytes);
}

// What a send ended in. The flags are never both set; both false means that the attempts ran out
// without a verdict.
struct Envio {
    bool aprobado = false;
    bool rechazado = false;
    QByteArray respuesta;  // the last full answer
};

// The attempts of a send, up to kIntentosTimbrado until the provider
// approves or rejects the document.
Envio Enviar(qint32 proveedor, const QString& documento, DocumentoXml& xml, const QString& estandar, qint32 caja,
             bool nota, fb::Transaction& estacion, fb::Transaction& comun, QString& mensaje) {
    Envio r;
    // Taken before the first attempt, because reading an answer replaces what xml holds.
    const QByteArray enviado = TextoXml(xml);
    for (int intento = 0; intento < kIntentosTimbrado && !r.aprobado; ++intento) {
        try {
            // Every attempt sends the document built, not the last answer.
            if (intento > 0)
                xml.Cargar(enviado);
            QString respuesta;
            EnviarDocumento(proveedor, documento, xml, respuesta, estandar, estacion, comun, caja);
            // Stored before it is parsed, so an answer that turns out not to be XML still reaches
            // the control row. If a later attempt gets no answer, the earlier one stays.
            r.respuesta = RespuestaCompleta(respuesta);
            QString error;
            // Three outcomes: approval, rejection (false with an error text), and an answer
            // without INVOICE (false with an empty text), which enters neither branch and leads to
            // the next attempt.
            if (LeerRespuestaTimbrado(r.respuesta, xml, error)) {
                // Set before the file is saved: if saving raises a platform error, the loop still
                // ends and the approved document is not sent again.
                r.aprobado = true;
                if (!GuardarArchivoRespuesta(xml, proveedor, documento, estacion))
                    mensaje = kMensajeArchivoNoAlmacenado;
            } else if (!error.isEmpty()) {
                mensaje = MensajeTimbradoRechazado(nota, error);
                // At this point xml holds the provider's answer, so the copy left in Tmp is the
                // rejection and not the invoice sent.
                if (!nota)
                    GuardarCopiaTmp(xml, documento);
                // A rejection is a verdict, so the remaining attempts are not used; they are for
                // failures of communication.
                r.rechazado = true;
                break;
            }
        } catch (const fb::Error&) {
            // Database errors leave at once; taken for a failed attempt, they would cause another
            // send over a transaction in trouble.
            throw;
        } catch (const plataforma::Error&) {
            // No answer, a fault or an answer that is not XML: the next
            // attempt starts at once.
        }
    }
    return r;
}

// What Timbrar needs to know of the document. nombre and dia together find its row in the control
// table, and estandar picks the provider's method and the kind stored.
struct Documento {
    bool nota = false;
    QString estandar;
    QString nombre;
    qint32 dia = 0;
};

// Builds the control row from the master data set and the outcome, then inserts or updates it.
// Called with an empty respuesta for a document that was not sent.
void EscribirFila(const datos::TDataSet& maestro, const Documento& d, qint16 clase, const QByteArray& envio,
                  const QByteArray& respuesta, bool aprobado, fb::Transaction& estacion) {
    TControlDocumento fila;
    fila.Documento = d.nombre;
    fila.Fecha = d.dia;
    fila.Clase = clase;
    fila.Envio = envio;
    fila.Respuesta = respuesta;
    fila.Aprobado = aprobado ? 1 : 0;
    // Notes store 3 for standard "00" and 4 for the others, so a note with "94" gives 4. Invoices
    // store 1 when TipoControlEstandar gives 1, and 2 for any other result.
    fila.TipoDocumento = d.nota ? (d.estandar == u"00" ? 3 : 4) : (TipoControlEstandar(d.estandar) == 1 ? 1 : 2);
    fila.Caja = qint16(EnteroSiExiste(maestro, "CAJA"));
    // A missing or null date leaves the field as it was created; EjecutarFila stores NULL for a
    // date that is not valid.
    if (const datos::TField* f = maestro.FindField(QStringLiteral("FECHA_DOCUMENTO")); f && !f->IsNull())
        fila.FechaDocumento = f->AsDate();
    fila.NumeroFactura = TextoSiExiste(maestro, "NUMERO_FACTURA");
    fila.TipoFactura = qint16(EnteroSiExiste(maestro, "TIPO_FACTURA"));
    GrabarControlDocumento(fila, estacion);
}

// The common part of both routines once the document is known to be
// electronic and its provider is in force.
void Timbrar(datos::TDataSet& maestro, DocumentoXml& xml, const Documento& d, qint32 proveedor, bool enviar,
             qint16 contingencia, const std::function<void()>& generar, fb::Transaction& estacion,
             fb::Transaction& comun, qint32& error, QString& mensaje) {
    // Never twice: an approved document is not built nor sent again.
    if (EstadoControlDocumento(d.nombre, d.dia, estacion) == 1)
        return;
    QByteArray envio;
    try {
        generar();
        // Copied right after building, since the row must keep what was sent and Enviar leaves the
        // answer in xml.
        envio = TextoXml(xml);
    } catch (const plataforma::Error&) {
        mensaje = MensajeGeneracionFallida(d.nota);
        // The only place that sets error. A rejected or unanswered send reports through mensaje
        // alone and still writes its row, while a failed build writes none.
        error = 1;
        GuardarCopiaTmp(xml, d.nombre);
        return;
    }
    if (!enviar) {
        // With transmission off, the document is recorded as not approved, with an empty answer
        // and contingencia as its class.
        EscribirFila(maestro, d, contingencia, envio, {}, false, estacion);
        return;
    }
    const Envio r =
        Enviar(proveedor, d.nombre, xml, d.estandar, EnteroSiExiste(maestro, "CAJA"), d.nota, estacion, comun, mensaje);
    // The class stored is contingencia for an approved document and 2 for one that was sent
    // without approval, whether rejected or unanswered.
    qint16 clase = contingencia;
    if (!r.aprobado) {
        // For a rejection Enviar has already set the message with the provider's reasons, which
        // this general text must not replace.
        if (!r.rechazado)
            mensaje = MensajeTimbradoSinTerminar(d.nota);
        clase = 2;
    }
    EscribirFila(maestro, d, clase, envio, r.respuesta, r.aprobado, estacion);
}

}  // namespace

// Writes the XML as Tmp/<documento>.xml for later inspection. It is a best effort: if the folder
// cannot be created or the file not written, nothing is reported and the caller's own message
// stands.
void GuardarCopiaTmp(const DocumentoXml& xml, const QString& documento) {
    const QString carpeta = CarpetaTmp();
    if (!CrearDirectorio(carpeta))
        return;
    try {
        xml.GuardarArchivo(plataforma::Ruta({carpeta, QString(documento + QStringLiteral(".xml"))}));
    } catch (const plataforma::Error&) {
    }
}

QString MensajeGeneracionFallida(bool nota) {
    return QStringLiteral("\rError en la generación del archivo de la ") + Clase(nota) + u'.';
}

// With the error "X" an invoice gives "\rError en el timbrado de la factura electrónica. X."; the
// final full stop is added here, whatever error ends with.
QString MensajeTimbradoRechazado(bool nota, const QString& error) {
    return QStringLiteral("\rError en el timbrado de la ") + Clase(nota) + QStringLiteral(". ") + error + u'.';
}

QString MensajeTimbradoSinTerminar(bool nota) {
    return QStringLiteral("\rNo pudo ser finalizado el proceso de timbrado de la ") + Clase(nota) +
           QStringLiteral(
               ".\r\rDebe ingresar a la opción \"Documentos electrónicos sin enviar\" e intentar "
               "nuevamente el envío.\r\rEste inconveniente pudo ser causado por errores en la "
               "comunicación con el proveedor tecnológico, por lo tanto es recomendado revisar la "
               "conexión a internet y/o los parámetros de factura electrónica.");
}

// Stamps an invoice if its prefix is electronic and a provider is in force that day; otherwise it
// returns without a row or a message. Only mensaje is cleared on entry: error keeps the caller's
// value unless the build fails, so the caller must set it beforehand.
void TimbrarFactura(datos::TDataSet& maestro, datos::TDataSet& lineas, const datos::TDataSet& datosCaja,
                    datos::TDataSet* descuentos, datos::TDataSet* cuotas, DocumentoXml& xml,
                    const TExportInvoiceData& exportacion, qint16 contingencia, fb::Transaction& estacion,
                    fb::Transaction& comun, qint32& error, QString& mensaje) {
    mensaje.clear();
    const QString prefijo = TextoSiExiste(maestro, "PREFIJO");
    const qint16 modulo = qint16(EnteroSiExiste(maestro, "MODULO"));
    if (!EsFacturaElectronica(prefijo, estacion, modulo, qint16(EnteroSiExiste(maestro, "CLASE"))))
        return;
    Documento d;
    d.dia = EnteroSiExiste(maestro, "FECHA");
    const qint32 proveedor = ProveedorActivo(d.dia, estacion);
    if (proveedor == -1)
        return;
    d.estandar = TextoSiExiste(maestro, "TIPO_FACT_ELECT");
    d.nombre = TextoSiExiste(maestro, "DOCUMENTO");
    // Any other transmission mode still builds and records the invoice but does not send it.
    const bool enviar = ModoTransmision(prefijo, estacion, modulo) == 1;
    // Timbrar runs the callback before it returns, so capturing the arguments by reference is
    // sound. The build is deferred this way so that an approved invoice is never rebuilt.
    Timbrar(
        maestro, xml, d, proveedor, enviar, contingencia,
        [&] {
            GenerarXmlFactura(proveedor, xml, maestro, lineas, cuotas, descuentos, contingencia, exportacion, estacion,
                              comun);
            // Works on the XML that GenerarXmlFactura has just filled, so the order of the two
            // calls matters.
            FinalizarFactura(xml, maestro, datosCaja);
        },
        estacion, comun, error, mensaje);
}

// The counterpart of TimbrarFactura for credit and debit notes. The standard of the document, not
// the routine's name, decides which kind is checked.
void TimbrarNotaCredito(datos::TDataSet& maestro, datos::TDataSet& lineas, const QString& tipoDocumento,
                        datos::TDataSet* descuentos, datos::TDataSet* cuotas, DocumentoXml& xml,
                        const TECreditNoteInfo& notaCredito, qint16 contingencia, fb::Transaction& estacion,
                        fb::Transaction& comun, qint32& error, QString& mensaje) {
    mensaje.clear();
    Documento d;
    d.nota = true;
    d.estandar = TextoSiExiste(maestro, "TIPO_FACT_ELECT");
    const qint16 modulo = qint16(EnteroSiExiste(maestro, "MODULO"));
    bool electronica = false;
    // "02" and "94" are checked as credit notes and "00" as a debit note. With any other standard
    // electronica stays false and the note is left alone, without a row or a message.
    if (d.estandar == u"02" || d.estandar == u"94")
        electronica =
            EsNotaCreditoElectronica(tipoDocumento, estacion, modulo, qint16(EnteroSiExiste(maestro, "CONSREFER")));
    else if (d.estandar == u"00")
        electronica = EsNotaDebitoElectronica(tipoDocumento, estacion, modulo);
    if (!electronica)
        return;
    d.dia = EnteroSiExiste(maestro, "FECHA");
    const qint32 proveedor = ProveedorActivo(d.dia, estacion);
    if (proveedor == -1)
        return;
    d.nombre = TextoSiExiste(maestro, "DOCUMENTO");
    // A note is sent only outside contingency; with contingencia other than 0 it is built and
    // recorded, whatever the transmission mode says.
    const bool enviar = contingencia == 0 && ModoTransmision(tipoDocumento, estacion, modulo) == 1;
    Timbrar(
        maestro, xml, d, proveedor, enviar, contingencia,
        [&] {
            GenerarXmlNota(proveedor, xml, maestro, lineas, cuotas, descuentos, contingencia, notaCredito, estacion,
                           comun);
            FinalizarNota(xml, maestro);
        },
        estacion, comun, error, mensaje);
}

// One attempt at sending. respuesta is cleared first, so a call that raises does not leave the
// answer of an earlier one.
void EnviarDocumento(qint32 proveedor, const QString& documento, const DocumentoXml& xml, QString& respuesta,
                     const QString& estandar, fb::Transaction& estacion, fb::Transaction& comun, qint32 caja) {
    respuesta.clear();
    const TMetodoProveedor metodo = LeerMetodo(proveedor, MetodoEstandarDian(estandar), comun);
    const QString archivo = TextoDocumento(xml);
    // The expanded parameters are used by position: 0 to 2 are company, user and password, 4 the
    // type and 5 the reference. Position 3 is passed over because the document's text takes its
    // place in the call. value() gives an empty text for a position the method does not define.
    const QStringList e = ExpandirParametrosMetodo(metodo.Parametros, proveedor, documento, estacion);
    const QString direccion = DireccionServicio(proveedor, caja, estacion);
    // Only provider 1 has a client here; for another one the answer stays empty.
    if (proveedor != 1)
        return;
    ClienteServicioFE cliente(direccion);
    respuesta = cliente.GeneraCFD(e.value(0), e.value(1), e.value(2), archivo, e.value(4), e.value(5));
}

// Saves the file returned inside an approved answer. True also means that there was nothing to do,
// as no folder is set or the answer has no CFDArchivos; false is kept for Base64 that does not
// decode or a file that cannot be written.
bool GuardarArchivoRespuesta(const DocumentoXml& xml, qint32 proveedor, const QString& documento,
                             fb::Transaction& estacion) {
    const QString carpeta = RutaCopiaXml(proveedor, estacion);
    if (carpeta.isEmpty())
        return true;
    const NodoXml* raiz = xml.Raiz();
    const NodoXml* archivos = raiz ? raiz->PrimerHijo(QStringLiteral("CFDArchivos")) : nullptr;
    if (!archivos)
        return true;
    QByteArray bytes;
    if (!DecodificarBase64(archivos->Atributo(QStringLiteral("Archivo")), bytes))
        return false;
    const QByteArray texto = LineasCrLf(bytes);
    // QSaveFile writes to a temporary file and takes the final name only at commit, so a failed
    // write leaves an earlier copy intact. Returning without commit discards the temporary file.
    QSaveFile f(plataforma::Ruta({carpeta, QString(QStringLiteral("Archivo_") + documento + QStringLiteral(".xml"))}));
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size())
        return false;
    return f.commit();
}

namespace {

// Runs an insert or update of the row with every column as a parameter.
void EjecutarFila(fb::Query& q, const TControlDocumento& fila) {
    // Insert and update share this routine, so both statements must name exactly these parameters;
    // a new column has to be added to both and here.
    q.ParamByName(QStringLiteral("DOC")).SetString(fila.Documento);
    q.ParamByName(QStringLiteral("DIA")).SetInteger(fila.Fecha);
    q.ParamByName(QStringLiteral("CLASE")).SetInteger(fila.Clase);
    q.ParamByName(QStringLiteral("ENVIO")) = QVariant(fila.Envio);
    q.ParamByName(QStringLiteral("RESPUESTA")) = QVariant(fila.Respuesta);
    q.ParamByName(QStringLiteral("APROBADO")).SetInteger(fila.Aprobado);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(fila.TipoDocumento);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(fila.Caja);
    if (fila.FechaDocumento.isValid())
        q.ParamByName(QStringLiteral("FECHA")).SetDate(fila.FechaDocumento);
    else
        q.ParamByName(QStringLiteral("FECHA")).SetNull();
    q.ParamByName(QStringLiteral("NUMERO")).SetString(fila.NumeroFactura);
    q.ParamByName(QStringLiteral("TIPOFAC")).SetInteger(fila.TipoFactura);
    q.ExecQuery();
}

}  // namespace

// Inserts without looking for an existing row; GrabarControlDocumento is the one that checks.
// FCD_ACUSE_RECIBO starts empty.
void InsertarControlDocumento(const TControlDocumento& fila, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_ENVIO, "
                               "FCD_RESPUESTA, FCD_APROBADO, FCD_ACUSE_RECIBO, FCD_TIPO_DOC, CAJA, FECHA_DOCUMENTO, "
                               "NUMERO_FACTURA, TIPO_FACTURA) VALUES (:DOC, :DIA, :CLASE, :ENVIO, :RESPUESTA, "
                               ":APROBADO, '', :TIPO, :CAJA, :FECHA, :NUMERO, :TIPOFAC)"));
    EjecutarFila(q, fila);
}

void GrabarControlDocumento(const TControlDocumento& fila, fb::Transaction& tr) {
    // A negative state means that there is no row. Otherwise the row is updated in full except for
    // its key and FCD_ACUSE_RECIBO, so an acknowledgement already stored survives a new send.
    if (EstadoControlDocumento(fila.Documento, fila.Fecha, tr) < 0) {
        InsertarControlDocumento(fila, tr);
        return;
    }
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_CLASE = :CLASE, FCD_ENVIO = :ENVIO, "
                               "FCD_RESPUESTA = :RESPUESTA, FCD_APROBADO = :APROBADO, FCD_TIPO_DOC = :TIPO, "
                               "CAJA = :CAJA, FECHA_DOCUMENTO = :FECHA, NUMERO_FACTURA = :NUMERO, "
                               "TIPO_FACTURA = :TIPOFAC WHERE FCD_DOCUMENTO = :DOC AND FCD_FECHA = :DIA"));
    EjecutarFila(q, fila);
}

// Replaces only the answer and the approved flag, leaving the XML sent and the other columns
// alone. When no row matches, the update changes nothing and raises no error.
void ActualizarRespuestaControl(const QString& documento, qint32 dia, const QByteArray& respuesta, qint16 aprobado,
                                fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_RESPUESTA = :RESPUESTA, FCD_APROBADO = :APROBADO "
                               "WHERE FCD_DOCUMENTO = :DOC AND FCD_FECHA = :DIA"));
    q.ParamByName(QStringLiteral("RESPUESTA")) = QVariant(respuesta);
    q.ParamByName(QStringLiteral("APROBADO")).SetInteger(aprobado);
    q.ParamByName(QStringLiteral("DOC")).SetString(documento);
    q.ParamByName(QStringLiteral("DIA")).SetInteger(dia);
    q.ExecQuery();
}

// Replaces only the XML sent; the answer and the approved flag keep their values, so they may
// refer to the text sent before.
void ActualizarEnvioControl(const QString& documento, qint32 dia, const QByteArray& envio, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_ENVIO = :ENVIO WHERE FCD_DOCUMENTO = :DOC AND "
                               "FCD_FECHA = :DIA"));
    q.ParamByName(QStringLiteral("ENVIO")) = QVariant(envio);
    q.ParamByName(QStringLiteral("DOC")).SetString(documento);
    q.ParamByName(QStringLiteral("DIA")).SetInteger(dia);
    q.ExecQuery();
}

// Gives -1 when there is no row, otherwise the stored FCD_APROBADO. Timbrar relies on 1 for
// approved, and GrabarControlDocumento on a negative value for absent.
qint32 EstadoControlDocumento(const QString& documento, qint32 dia, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FCD_APROBADO FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :DOC AND "
                               "FCD_FECHA = :DIA"));
    q.ParamByName(QStringLiteral("DOC")).SetString(documento);
    q.ParamByName(QStringLiteral("DIA")).SetInteger(dia);
    q.ExecQuery();
    return q.Eof() ? -1 : q.FieldAt(0).AsInteger();
}

// Maps the standard to the kind kept in the control table by way of the provider method it uses; a
// standard whose method is none of the three gives 2.
qint16 TipoControlEstandar(const QString& estandar) {
    switch (MetodoEstandarDian(estandar)) {
    case kMetodoFactura: return 1;
    case kMetodoNotaDebito: return 3;
    case kMetodoNotaCredito: return 4;
    default: return 2;
    }
}

QString CarpetaTmp() { return plataforma::Ruta({LeerRutasPos().Programa, u"Tmp"}); }

bool CrearDirectorio(const QString& carpeta) {
    const QFileInfo info(carpeta);
    if (info.isDir())
        return true;
    // mkdir creates the last level only, so the parent must exist. If a plain file already has
    // that name, isDir is false and mkdir fails, which gives false.
    return QDir().mkdir(carpeta);
}

bool CopiarArchivo(const QString& archivo, const QString& carpeta) {
    const QString destino = plataforma::Ruta({carpeta, QFileInfo(archivo).fileName()});
    // Must come before the removal below: when the file already lies in that folder, source and
    // destination are the same and the only copy would be deleted.
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(archivo).absoluteFilePath())
        return true;
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(destino);
    return QFile::copy(archivo, destino);
}

// Files the PDF of a document with the provider in force that day and then copies it to the
// configured folder. log is overwritten at every step, so on return it shows how far the process
// got: the supplier, the address, the provider's answer or the failure message.
void RadicarPdf(const QString& documento, qint32 dia, fb::Transaction& comun, QString& log, const QString& archivoPdf,
                const QString& tipoDocumento, fb::Transaction& estacion, qint32 caja) {
    const qint32 proveedor = ProveedorActivo(dia, estacion);
    log = QStringLiteral("Supplier: ") + QString::number(proveedor);
    if (proveedor == -1)
        return;
    const TMetodoProveedor metodo = LeerMetodo(proveedor, kMetodoPdf, comun);
    log = QStringLiteral("Path: ") + metodo.Ruta;
    QByteArray pdf;
    QStringList e;
    try {
        // The PDF's bytes come back through the last argument while the parameters are expanded.
        // If this raises, e stays empty and the cleared pdf prevents the call further down.
        e = ExpandirParametrosMetodoPdf(metodo.Parametros, proveedor, documento, tipoDocumento, dia, archivoPdf,
                                        estacion, &pdf);
    } catch (const fb::Error&) {
        throw;
    } catch (const plataforma::Error&) {
        // An unreadable PDF (or a malformed entry) files nothing.
        pdf.clear();
    }
    const QString base64 = CodificarBase64Lineas(pdf);
    const QString direccion = DireccionServicio(proveedor, caja, estacion);
    log = QStringLiteral("URL: ") + direccion;
    // Without PDF content there is no call, and log keeps the "URL: " text.
    if (proveedor == 1 && !base64.trimmed().isEmpty()) {
        try {
            bool ok = false;
            const qint32 periodo = e.value(5).trimmed().toInt(&ok);
            // Position 5 must be a whole number; an empty or missing one fails too. Raising here
            // sends it to the handler below, so it ends as kMensajePdfNoEnviado like a failed
            // call.
            if (!ok)
                throw ErrorServicioFE(QStringLiteral("Periodo no numérico"));
            ClienteServicioFE cliente(direccion);
            log = cliente.RadicaPDF(e.value(0), e.value(1), e.value(2), e.value(3), e.value(4), periodo, base64);
        } catch (const fb::Error&) {
            throw;
        } catch (const plataforma::Error&) {
            log = kMensajePdfNoEnviado;
        }
    }
    // Reached whether or not the filing worked, so the local copy does not depend on the provider.
    // The result of the copy is not reported.
    const QString carpeta = RutaCopiaPdf(proveedor, estacion);
    if (!carpeta.isEmpty())
        CopiarArchivo(archivoPdf, carpeta);
}
