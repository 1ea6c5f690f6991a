#pragma once
// The buyers' acknowledgements of receipt of the electronic documents,
// without widgets: asking the active provider for them (method 5 of
// FEL_METODOS, the SOAP operation DescargaAcuse of till/einvoice/ServicioFE.h),
// telling whether an answer holds any, storing them in the send log
// (FEL_CONTROL_DOCS.FCD_ACUSE_RECIBO), one document's or every pending one's,
// and reading what the report shows of an answer and of an acknowledgement.
//
// The store transaction reads the provider's settings (FEL_PARAMETROS,
// FEL_PAR_CONEXION, CAJA) and takes the writes, which the caller commits; the
// common database's reads FEL_METODOS. Provider XML is read with
// plataforma::DocumentoXml, which resolves no entity. The provider's password
// is read deciphered for the call only and never shown or written anywhere.
// A failed call raises ErrorServicioFE, a database error fb::Error.
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace fel {

inline const QString kNoConexionProveedor =
    QStringLiteral("No fue posible la conexión con el proveedor electrónico. Intente nuevamente.");
inline const QString kSinAcusesPendientes =
    QStringLiteral("No fueron encontrados acuses de recibo pendientes por descargar.");
// "No fueron encontrados acuses de recibo para el documento <documento>."
QString SinAcusesDocumento(const QString& documento);

// The provider's type code of a send-log kind (FCD_TIPO_DOC): 1 "01", 2 "05",
// 3 "00", 4 "02"; empty for any other.
QString TipoDocumentoProveedor(int tipoDocumento);

// Whether the document type was used in electronic records (a send-log row
// whose FCD_DOCUMENTO starts with it).
bool TipoDocumentoUsado(const QString& tipo, fb::Transaction& tienda);

// The address the acknowledgements are asked at: URL_PRUEBAS_FE_DE of the
// first till in e-invoicing test mode (PRUEBAS_FE or PRUEBAS_FEE "S"); when
// it is empty, the provider's connection parameter -1.
QString DireccionAcuses(qint32 proveedor, fb::Transaction& tienda);

// Asks the provider active on the day (a day number) for the
// acknowledgements of documento (all pending ones when it is empty) of the
// provider's type code: the arguments are method 5's template expanded with
// the PDF variant's tokens (Prm:n, Type, Year of the day, Docu), entries 0 to
// 4 as texts and entry 5 as an integer. Empty, without any call, when no
// provider is active on the day or it is not provider 1. Raises
// ErrorServicioFE when the method is missing, entry 5 is not a number or the
// call fails; the services' settings are the back office's
// (kClaveRegistroAdministrador).
QString ObtenerAcuseRecibo(const QString& documento, qint32 dia, fb::Transaction& comun, const QString& tipoProveedor,
                           fb::Transaction& tienda);

// True when the text holds no acknowledgement: its root has no
// ApplicationResponse child; a text that is not XML only when its upper case
// holds "NO SE ENCONTRARON ACUSES". xml takes the text (empty when not XML).
bool SinAcusesRecibo(const QByteArray& texto, plataforma::DocumentoXml& xml);
// Whether a provider's answer brings acknowledgements to keep: not empty,
// not "ACCESO DENEGADO" in any case, and, behind the ISO-8859-1 declaration,
// well-formed XML whose root has an ApplicationResponse child (loaded into
// xml). An answer that is not XML never counts: it is an error page, not an
// acknowledgement.
bool HayAcusesRecibo(const QString& respuesta, plataforma::DocumentoXml& xml);

// Stores the acknowledgement of the send-log row (documento, dia).
void GuardarAcuseRecibo(const QString& documento, qint32 dia, const QByteArray& acuse, fb::Transaction& tienda);
// Stores each ApplicationResponse of the answer in xml (HayAcusesRecibo's)
// under a root Respuesta (with the answer root's namespace declarations and
// the ISO-8859-1 declaration) in the rows whose FCD_DOCUMENTO, without the
// blanks of its type part and of its number, is the element's cbc:ID.
// Reports each element walked (done, total). All or nothing: a failure
// takes back what this call wrote. Returns the elements stored.
int GuardarAcusesPendientes(const plataforma::DocumentoXml& xml, fb::Transaction& tienda,
                            const std::function<void(int, int)>& progreso = {});

// One document's acknowledgement asked and stored (not committed); false
// when the provider had none for it. tipoDocumento is FCD_TIPO_DOC.
bool DescargarAcuseDocumento(const QString& documento, qint32 dia, int tipoDocumento, fb::Transaction& comun,
                             fb::Transaction& tienda);
// Every pending acknowledgement asked (today's day number) and stored (not
// committed); 0 when the provider had none.
int DescargarAcusesPendientes(qint32 hoy, fb::Transaction& comun, fb::Transaction& tienda,
                              const std::function<void(int, int)>& progreso = {});

// What the report shows of a provider's answer: each value is the text
// between its marker and the next double quote (empty when the marker is
// missing); the dates with every "T" a blank.
struct TDatosRespuesta {
    QString Cufe;            // after <CFDTimbre UUID="
    QString FechaEmision;    // after fechaHoraExpedicion="
    QString FechaRecepcion;  // after FechaTimbrado="
};
TDatosRespuesta LeerDatosRespuesta(const QString& respuesta);

// The readable summary of a stored acknowledgement: "Estado: <text>" and a
// carriage return for each child element of each cac:Response of each
// cac:DocumentResponse of ApplicationResponse, then "Fecha: " and the
// signature's xades:SigningTime when its whole path is there. Empty for a
// text that is not XML or has no ApplicationResponse.
QString ResumenAcuseRecibo(const QByteArray& acuse);

}  // namespace fel
