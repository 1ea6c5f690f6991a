#pragma once
// The send log (FEL_CONTROL_DOCS) as the back office reads it, without
// widgets: the e-documents report's lists of invoices and notes with what
// they show of each answer and acknowledgement (TFrmEInvoicingScreenReport),
// the files it exports of one document (the sent XML, the answer, the
// acknowledgement, the stamped file and a text summary of the sent
// document), the pending e-documents by group with the time since each was
// issued (TFrmEInvoicingSend), and the bulk export of the stamped files of
// one document type (TFrmEInvoicingExportXML).
//
// Every routine reads through the transaction it is given and writes
// nothing to the database; database errors raise fb::Error, XML that does
// not load plataforma::ErrorXml, a file that cannot be written
// plataforma::Error with its name and reason.
#include "platform/Firebird.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace datos {
class TClientDataSet;
class TDataSet;
}  // namespace datos

namespace fel {

inline const QString kSinProveedorActivo = QStringLiteral("No existe un proveedor tecnológico activo. Revise.");
inline const QString kConfirmarEnvio = QStringLiteral("¿Desea enviar los documentos seleccionados?");
inline const QString kEnvioDesdeCaja = QStringLiteral(
    "La opción 'Documentos sin enviar' no esta disponible en el Administrador se debe realizar desde la caja.");
inline const QString kDebeSeleccionarTipo = QStringLiteral("Debe seleccionar el tipo de documento. Revise");
inline const QString kDebeSeleccionarRuta = QStringLiteral("Debe seleccionar la ruta de destino. Revise");
inline const QString kGeneracionFinalizada = QStringLiteral("Generación finalizada con éxito.");

// ---- The report's lists --------------------------------------------------------

// STATUS of a listed document.
enum : int { kNoAprobado = 0, kAprobado = 1, kNoEnviado = 2 };
// 1 when approved; 2 when not (FCD_APROBADO 0 or 2) and the answer's first
// 50 characters are blank; 0 otherwise.
int EstadoDocumento(int aprobado, const QByteArray& respuesta);
// The tax authority's address in a sale's QR text: from its first "https"
// to the end; empty when there is none.
QString UrlDian(const QString& qrOrigen);

// The report's rows of invoices and equivalent documents (FCD_TIPO_DOC 1, 2,
// joined to their sale, its customer and, when it has one, its salesperson)
// or, with notas, of notes (3, 4, with their sale and customer when there
// are), FCD_FECHA between the day numbers desde and hasta. Fields:
// FCD_DOCUMENTO, FCD_FECHA, FCD_TIPO_DOC, FCD_CLASE (shown "Corriente" or
// "Contingencia"), FCD_APROBADO, NUMERO_FACTURA, FECHA_DOCUMENTO,
// TIPO_FACTURA, CAJA, STATUS (shown "No aprobado", "Aprobado", "No enviado"),
// IDENTIDAD, NOM_CLIENTE, VENDEDOR (invoices), CUFE, FECHA_EMISION,
// FECHA_RECEPCION (from the answer: an invoice's first 800 characters, a
// note's whole), HAS_ACKNREC (shown "Recibido" or "No recibido"),
// AKNREC_DATA1 (the acknowledgement's summary, 100 characters), URL_DIAN and
// FACTURA (notes: the invoice they refer to). ds takes the fields on first
// use and the rows every time.
void LeerDocumentosElectronicos(fb::Transaction& tr, qint32 desde, qint32 hasta, bool notas, datos::TClientDataSet& ds);

// ---- One document's files --------------------------------------------------------

enum class TColumnaControl { Envio, Respuesta, Acuse };
// FCD_ENVIO, FCD_RESPUESTA or FCD_ACUSE_RECIBO of the row; empty when none.
QByteArray LeerColumnaControl(fb::Transaction& tr, const QString& documento, qint32 dia, TColumnaControl columna);

// The file name prefijo + documento proposes, its "/", "\" and ".." made
// harmless so that it names a file inside the chosen folder.
QString NombreArchivoDocumento(const QString& prefijo, const QString& documento);
// The text loaded as XML and saved from the document into ruta.
void GuardarXmlControl(const QByteArray& texto, const QString& ruta);
// The stamped file of an answer: the Archivo attribute of the root's
// CFDArchivos child, Base64-decoded, in lines ended by CR LF (empty when it
// does not decode). False when the answer has no CFDArchivos.
bool ArchivoDeRespuesta(const QByteArray& respuesta, QByteArray& archivo);
// Writes the bytes into ruta, replacing a file of that name.
void EscribirArchivo(const QString& ruta, const QByteArray& bytes);

// The attribute of E01 whose value the summary's "  IVA: " line shows.
inline const QString kAtributoIvaResumen = QStringLiteral("TotalIVA");
// The text summary of a sent document in its eight blocks (identification,
// address, contact, type and date, lines, values, taxes, total), each only
// when its element is a child of the root; every line ends with a carriage
// return but the total's. A missing attribute gives an empty value.
QString ResumenEnvio(const QByteArray& envio);
// ResumenEnvio written into ruta (Latin-1).
void GuardarResumenEnvio(const QByteArray& envio, const QString& ruta);

// ---- The pending e-documents -------------------------------------------------------

// The issue moment of a sent XML: the 19 characters after its first Fecha="
// as "yyyy-mm-dd hh:mm:ss" ("T" between them taken too; a date alone is its
// midnight); invalid when they cannot be read.
QDateTime FechaEmisionEnvio(const QByteArray& envio);
// n + " día " (" días " when n > 1) + the rest of the day as a time in the
// long time format + " horas", n being the whole days; a negative span
// counts as none.
QString TiempoTranscurrido(double dias);
// The unapproved documents of one group (FCD_CLASE 2 unsent, 0 batch, 1
// contingency), joined to their sale and customer. Fields: O_SEND (0),
// FCD_DOCUMENTO, FCD_FECHA (shown dd/mm/yyyy, empty when blank), IDENTIDAD,
// NOMBRE, O_NOW (the server's time), FCD_TIPO_DOC, CAJA, FECHA_DOCUMENTO,
// NUMERO_FACTURA, TIPO_FACTURA, O_TIME (FechaEmisionEnvio, plataforma::Ahora()
// when unreadable), O_DIFF_TIME (days) and TIEMPO (TiempoTranscurrido).
void LeerDocumentosPendientes(fb::Transaction& tr, int clase, datos::TClientDataSet& ds);
// O_SEND of every row 1 (marcar) or 0.
void MarcarEnvio(datos::TDataSet& ds, bool marcar);

// ---- The bulk export of stamped files ------------------------------------------------

struct TTipoExportable {
    QString Tipo;  // the first 4 characters of FCD_DOCUMENTO, as stored
    QString Nombre;
};
// The types of the approved documents, named after the store's and tills'
// available documents (the e-invoicing configuration's); a type none of
// them names has an empty name.
QList<TTipoExportable> TiposExportables(fb::Transaction& tr);

struct TExportacionXml {
    QString Tipo;
    bool RangoNumeros = false;
    qint64 Desde = 1, Hasta = 1;
    bool RangoFechas = false;
    QDate FechaDesde, FechaHasta;
    QString Carpeta;
};
// The number of a document: its text from the 5th character (at most 40)
// read as a whole number; false when it is not one.
bool NumeroDocumento(const QString& documento, qint64& numero);
// Writes <Carpeta>/Archivo_<FCD_DOCUMENTO>.xml (NombreArchivoDocumento) for
// each approved document of the type within the ranges whose answer has a
// CFDArchivos; reports each row walked (done, total). An answer that is not
// XML or a file that cannot be written stops it (the files written stay).
// Returns the files written.
int ExportarXmlEnBloque(fb::Transaction& tr, const TExportacionXml& p,
                        const std::function<void(int, int)>& progreso = {});

}  // namespace fel
