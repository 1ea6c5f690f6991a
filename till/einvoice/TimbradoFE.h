#pragma once
// Stamping of electronic documents with the provider's SOAP service
// (till/einvoice/ServicioFE.h), the control log FEL_CONTROL_DOCS of the station file,
// the provider's returned files and the filing of a document's PDF.
//
// TimbrarFactura / TimbrarNotaCredito build the document (GeneradorXmlFE.h),
// send it up to three times until the provider approves it, keep the
// returned file and write the document's control row: approved (FCD_APROBADO
// 1, FCD_CLASE the contingency flag), sent and not approved (FCD_APROBADO 0,
// FCD_CLASE 2) or not sent (FCD_APROBADO 0, empty answer, FCD_CLASE the
// contingency flag). A document whose row is already approved is never sent
// again; an unapproved row is rewritten, never inserted twice. Approval needs
// the answer's INVOICE with status "00". When the XML does not build there is
// no row and the document is kept for inspection in Tmp/<DOCUMENTO>.xml under
// the program folder.
//
// None of these routines commits: the caller commits the station
// transaction with the saved document and rolls back the common one. Their
// messages start with a carriage return and are the caller's to show.
// Master fields read: PREFIJO, MODULO, CLASE, FECHA, DOCUMENTO,
// TIPO_FACT_ELECT, CONSREFER (notes), and when present CAJA,
// FECHA_DOCUMENTO, NUMERO_FACTURA, TIPO_FACTURA (copied into the row; CAJA
// also picks the till's test address).
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"
#include "till/einvoice/EstadoFE.h"
#include "till/einvoice/RespuestaFE.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace datos {
class TDataSet;
}

// The texts of the stamping routines.
QString MensajeGeneracionFallida(bool nota);
QString MensajeTimbradoRechazado(bool nota, const QString& error);
QString MensajeTimbradoSinTerminar(bool nota);
inline const QString kMensajeArchivoNoAlmacenado =
    QStringLiteral("\rNo fue posible almacenar el archivo XML del documento.");
inline const QString kMensajePdfNoEnviado = QStringLiteral(
    "No fue posible enviar la representación gráfica del documento. Intente reimprimiendo el documento.");
inline constexpr int kIntentosTimbrado = 3;

// error is set to 1 only when the XML fails to build (the caller clears it);
// mensaje is empty when everything succeeded. descuentos and cuotas may be
// null. datosCaja is the POS data set of FinalizarFactura.
void TimbrarFactura(datos::TDataSet& maestro, datos::TDataSet& lineas, const datos::TDataSet& datosCaja,
                    datos::TDataSet* descuentos, datos::TDataSet* cuotas, plataforma::DocumentoXml& xml,
                    const TExportInvoiceData& exportacion, qint16 contingencia, fb::Transaction& estacion,
                    fb::Transaction& comun, qint32& error, QString& mensaje);
// tipoDocumento is the note's document type (FDO_TIPO_DOC). A contingency
// note is not sent.
void TimbrarNotaCredito(datos::TDataSet& maestro, datos::TDataSet& lineas, const QString& tipoDocumento,
                        datos::TDataSet* descuentos, datos::TDataSet* cuotas, plataforma::DocumentoXml& xml,
                        const TECreditNoteInfo& notaCredito, qint16 contingencia, fb::Transaction& estacion,
                        fb::Transaction& comun, qint32& error, QString& mensaje);

// One GeneraCFD call of provider 1 with the document as built (Archivo is
// its text decoded by its declared encoding) and the arguments of the
// standard's FEL_METODOS template; caja picks the till's test address. Any
// other provider makes no call and leaves respuesta empty. Raises
// ErrorServicioFE (ServicioFE.h) when the call gives no result.
void EnviarDocumento(qint32 proveedor, const QString& documento, const plataforma::DocumentoXml& xml,
                     QString& respuesta, const QString& estandar, fb::Transaction& estacion, fb::Transaction& comun,
                     qint32 caja = 0);

// Writes the answer's CFDArchivos/@Archivo, decoded, to
// RutaCopiaXml/Archivo_<documento>.xml, every line ended by CR LF. True
// without a copy folder or without CFDArchivos; false when the file does not
// decode or cannot be written (then nothing is written).
bool GuardarArchivoRespuesta(const plataforma::DocumentoXml& xml, qint32 proveedor, const QString& documento,
                             fb::Transaction& estacion);

// ---- Control log (FEL_CONTROL_DOCS) ------------------------------------------------
struct TControlDocumento {
    QString Documento;
    qint32 Fecha = 0;  // day number
    qint16 Clase = 0;
    QByteArray Envio;
    QByteArray Respuesta;
    qint16 Aprobado = 0;
    qint16 TipoDocumento = 0;
    qint16 Caja = 0;
    QDate FechaDocumento;
    QString NumeroFactura;
    qint16 TipoFactura = 0;
};
void InsertarControlDocumento(const TControlDocumento& fila, fb::Transaction& tr);
// The row written whatever there was: an existing row of the document and
// day is updated.
void GrabarControlDocumento(const TControlDocumento& fila, fb::Transaction& tr);
void ActualizarRespuestaControl(const QString& documento, qint32 dia, const QByteArray& respuesta, qint16 aprobado,
                                fb::Transaction& tr);
void ActualizarEnvioControl(const QString& documento, qint32 dia, const QByteArray& envio, fb::Transaction& tr);
// FCD_APROBADO of the document's row of that day; -1 without a row.
qint32 EstadoControlDocumento(const QString& documento, qint32 dia, fb::Transaction& tr);
// FCD_TIPO_DOC by DIAN standard: 1 for "01", "04", "20", "08", "06", "07";
// 3 for "00"; 4 for "02", "94"; 2 for any other.
qint16 TipoControlEstandar(const QString& estandar);

// ---- Files --------------------------------------------------------------------------
// The Tmp folder under the program folder (LeerRutasPos's Programa).
QString CarpetaTmp();
// Creates the folder (one level) when it does not exist; false when it
// cannot be made.
bool CrearDirectorio(const QString& carpeta);
// The document as it stands, for inspection: CarpetaTmp()/<documento>.xml.
// A copy that cannot be written is given up silently.
void GuardarCopiaTmp(const plataforma::DocumentoXml& xml, const QString& documento);
// Copies the file into the folder, replacing a file of that name, silently.
bool CopiarArchivo(const QString& archivo, const QString& carpeta);
// Files the document's PDF with the provider (method 6, RadicaPDF) and
// copies it to FPA_RUTA_PDF; log ends as the last step reached: "Supplier: "
// + provider, "Path: " + FEM_RUTA, "URL: " + address, then the provider's
// answer or kMensajePdfNoEnviado. The PDF is only read. Database errors
// reach the caller. caja picks the till's test address.
void RadicarPdf(const QString& documento, qint32 dia, fb::Transaction& comun, QString& log, const QString& archivoPdf,
                const QString& tipoDocumento, fb::Transaction& estacion, qint32 caja = 0);
