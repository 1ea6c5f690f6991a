/*
 * Wraps an operation of the provider in a SOAP envelope, posts it and returns the text of the
 * operation's result element. The public operations only pair parameter names with values and go
 * through Llamar, which builds the body with Sobre, sends it and hands the answer to
 * LeerResultado. Address and settings are fixed at construction and a connection is made for every
 * call, so no state passes from one call to the next. Connection, status and envelope failures
 * come out as ErrorServicioFE; what the result text says is left to the caller.
 */
#include "till/einvoice/ServicioFE.h"

#include "platform/ClienteHttps.h"
#include "platform/DocumentoXml.h"
#include "platform/Registro.h"

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace {

// Reads a wait in seconds. Text that is not a whole number and values of zero or less give
// defecto: " 15 " gives 15, while "0", "-5" and "abc" give the default.
long Espera(const QString& clave, const QString& valor, long defecto) {
    bool ok = false;
    const long n = plataforma::Registro::Leer(clave, valor).trimmed().toLong(&ok);
    return ok && n > 0 ? n : defecto;
}

// The name without its prefix, since the sender of an envelope is free to choose prefixes.
// "soap:Body" has its colon at 4 and gives "Body"; without a colon indexOf gives -1, so mid starts
// at 0 and keeps the whole name.
QString Local(const QString& nombre) { return nombre.mid(nombre.indexOf(u':') + 1); }

// The first child element whose local name is nombre.
NodoXml* HijoLocal(const NodoXml* padre, const QString& nombre) {
    // A null padre ends the loop at once, so lookups can be chained and only the last result
    // tested.
    for (int i = 0; padre && i < padre->NumeroHijos(); ++i) {
        NodoXml* h = padre->Hijo(i);
        if (h->EsElemento() && Local(h->Nombre()) == nombre)
            return h;
    }
    return nullptr;
}

// Skips nodes that are not elements, such as the white space between tags, which would otherwise
// be taken for the content of the body.
NodoXml* PrimerElemento(const NodoXml* padre) {
    for (int i = 0; padre && i < padre->NumeroHijos(); ++i)
        if (padre->Hijo(i)->EsElemento())
            return padre->Hijo(i);
    return nullptr;
}

}  // namespace

AjustesServicioFE LeerAjustesServicioFE(const QString& clave) {
    AjustesServicioFE a;
    a.espacioNombres = plataforma::Registro::Leer(clave, kValorEspacioNombresFE).trimmed();
    // The value is trimmed first, so one made only of blanks also takes the default.
    if (a.espacioNombres.isEmpty())
        a.espacioNombres = kEspacioNombresFE;
    a.direccion = plataforma::Registro::Leer(clave, kValorDireccionServicioFE).trimmed();
    if (a.direccion.isEmpty())
        a.direccion = kDireccionServicioFE;
    a.segundosConexion = Espera(clave, kValorEsperaConexionFE, kEsperaConexionFE);
    a.segundosRespuesta = Espera(clave, kValorEsperaRespuestaFE, kEsperaRespuestaFE);
    return a;
}

// The initializer reads the parameter ajustes, not the member: ajustes_ is declared after
// direccion_ and is not yet built at that point.
ClienteServicioFE::ClienteServicioFE(const QString& direccion, const AjustesServicioFE& ajustes)
    : direccion_(direccion.trimmed().isEmpty() ? ajustes.direccion : direccion.trimmed()),
      ajustes_(ajustes) {}

// The names in the list become the element names of the request, in this order, so they must match
// the service's. The text returned is the provider's answer, which may well be a rejection.
QString ClienteServicioFE::GeneraCFD(const QString& empresa, const QString& usuario, const QString& clave,
                                     const QString& archivo, const QString& tipo, const QString& referencia) {
    return Llamar(QStringLiteral("GeneraCFD"), {{QStringLiteral("Empresa"), empresa},
                                                {QStringLiteral("Usuario"), usuario},
                                                {QStringLiteral("Pwd"), clave},
                                                {QStringLiteral("Archivo"), archivo},
                                                {QStringLiteral("Tipo"), tipo},
                                                {QStringLiteral("Referencia"), referencia}});
}

// The file must arrive already encoded as Base64; it is placed in the envelope as it stands.
QString ClienteServicioFE::RadicaPDF(const QString& empresa, const QString& usuario, const QString& clave,
                                     const QString& noDocumento, const QString& tipoDocumento, qint32 periodo,
                                     const QString& archivoBase64) {
    return Llamar(QStringLiteral("RadicaPDF"), {{QStringLiteral("Empresa"), empresa},
                                                {QStringLiteral("Usuario"), usuario},
                                                {QStringLiteral("Pwd"), clave},
                                                {QStringLiteral("NoDocumento"), noDocumento},
                                                {QStringLiteral("TipoDocumento"), tipoDocumento},
                                                {QStringLiteral("Periodo"), QString::number(periodo)},
                                                {QStringLiteral("ArchivoBase64"), archivoBase64}});
}

// An empty noDocumento still travels, as an empty element, because Sobre does not drop parameters
// without a value.
QString ClienteServicioFE::DescargaAcuse(const QString& empresa, const QString& usuario, const QString& clave,
                                         const QString& noDocumento, const QString& tipoDocumento, qint32 periodo) {
    return Llamar(QStringLiteral("DescargaAcuse"), {{QStringLiteral("Empresa"), empresa},
                                                    {QStringLiteral("Usuario"), usuario},
                                                    {QStringLiteral("Pwd"), clave},
                                                    {QStringLiteral("NoDocumento"), noDocumento},
                                                    {QStringLiteral("TipoDocumento"), tipoDocumento},
                                                    {QStringLiteral("Periodo"), QString::number(periodo)}});
}

QByteArray ClienteServicioFE::Sobre(const QString& operacion,
                                    const QList<std::pair<QString, QString>>& parametros) const {
    DocumentoXml xml;
    xml.FijarDeclaracion(QStringLiteral("1.0"), QStringLiteral("utf-8"));
    NodoXml* sobre = xml.Nodos().AgregarElemento(QStringLiteral("soap:Envelope"));
    sobre->FijarAtributo(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    sobre->FijarAtributo(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    sobre->FijarAtributo(QStringLiteral("xmlns:soap"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    NodoXml* op = sobre->AgregarElemento(QStringLiteral("soap:Body"))->AgregarElemento(operacion);
    // A default namespace reaches the unprefixed descendants too, so the parameters below belong
    // to the service's namespace without repeating it.
    op->FijarAtributo(QStringLiteral("xmlns"), ajustes_.espacioNombres);
    for (const auto& [nombre, valor] : parametros) {
        NodoXml* p = op->AgregarElemento(nombre);
        // An empty value leaves out only the text node; the element stays, so the service still
        // sees the parameter.
        if (!valor.isEmpty())
            p->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::Texto, QString(), valor));
    }
    return xml.Guardar(-1);
}

QString ClienteServicioFE::LeerResultado(const QByteArray& respuesta, const QString& operacion) {
    DocumentoXml xml;
    try {
        xml.Cargar(respuesta);
    } catch (const plataforma::ErrorXml&) {
        throw ErrorServicioFE(QStringLiteral("La respuesta del proveedor no es XML."));
    }
    const NodoXml* raiz = xml.Raiz();
    // A root that is not an Envelope gives a null cuerpo, and PrimerElemento passes the null on,
    // so the single test of contenido covers a wrong root, a missing Body and an empty one.
    const NodoXml* cuerpo =
        raiz && Local(raiz->Nombre()) == u"Envelope" ? HijoLocal(raiz, QStringLiteral("Body")) : nullptr;
    const NodoXml* contenido = PrimerElemento(cuerpo);
    if (!contenido)
        throw ErrorServicioFE(QStringLiteral("La respuesta del proveedor no es un mensaje SOAP."));
    // Tested before the operation's name because a fault takes the place of the response element
    // and would otherwise be reported as the answer of another operation.
    if (Local(contenido->Nombre()) == u"Fault") {
        const NodoXml* texto = HijoLocal(contenido, QStringLiteral("faultstring"));
        // Llamar recognizes a fault by the start of this message, so both literals must change
        // together.
        throw ErrorServicioFE(QStringLiteral("El proveedor respondió con una falla: ") +
                              (texto ? texto->Texto() : QString()));
    }
    if (Local(contenido->Nombre()) != operacion + QStringLiteral("Response"))
        throw ErrorServicioFE(
            QStringLiteral("La respuesta del proveedor no corresponde a la operación %1.").arg(operacion));
    // For GeneraCFD the text sits in GeneraCFDResponse / GeneraCFDResult. A missing result element
    // gives an empty text, not an error.
    const NodoXml* resultado = HijoLocal(contenido, operacion + QStringLiteral("Result"));
    return resultado ? resultado->Texto() : QString();
}

QString ClienteServicioFE::Llamar(const QString& operacion, const QList<std::pair<QString, QString>>& parametros) {
    plataforma::AjustesHttps https;
    https.segundosConexion = ajustes_.segundosConexion;
    https.segundosLectura = ajustes_.segundosRespuesta;
    // The whole call is bounded by the sum of both waits: 10 + 30 = 40 seconds with the defaults.
    https.segundosTotal = ajustes_.segundosConexion + ajustes_.segundosRespuesta;
    plataforma::ConexionHttps conexion(https);
    CURL* h = conexion.Curl();
    if (!h)
        throw ErrorServicioFE(QStringLiteral("No fue posible preparar la conexión con el proveedor."));
    // Nothing is put between namespace and operation in SOAPAction, so the namespace must bring
    // its own final separator. The empty "Expect:" stops libcurl from announcing a large body and
    // waiting for a "100 Continue" before sending it.
    conexion.PrepararPost(direccion_.toUtf8(), Sobre(operacion, parametros),
                          {"Content-Type: text/xml; charset=utf-8",
                           "SOAPAction: \"" + (ajustes_.espacioNombres + operacion).toUtf8() + '"', "Expect:"});
    const CURLcode codigo = curl_easy_perform(h);
    // This covers failures of the transfer itself; the HTTP status is looked at separately below.
    // The connection's own detail is preferred, and curl's general text serves when that detail is
    // empty.
    if (codigo != CURLE_OK)
        throw ErrorServicioFE(
            QStringLiteral("No fue posible comunicarse con el proveedor en %1: %2")
                .arg(direccion_,
                     QString::fromLocal8Bit(*conexion.Detalle() ? conexion.Detalle() : curl_easy_strerror(codigo))));
    long estado = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &estado);
    if (estado != 200) {
        // A SOAP fault comes with status 500: its text says more.
        try {
            // Called only for the exception it may raise; a result read here is discarded, since a
            // status other than 200 is an error in any case.
            LeerResultado(conexion.Recibido(), operacion);
        } catch (const ErrorServicioFE& e) {
            // Only a fault under status 500 keeps its own text. Other reading errors, such as an
            // HTML error page that is not XML, fall through to the message with the status, which
            // tells more.
            if (estado == 500 && e.Mensaje().startsWith(QStringLiteral("El proveedor respondió con una falla")))
                throw;
        }
        throw ErrorServicioFE(QStringLiteral("El proveedor respondió con el estado HTTP %1.").arg(estado));
    }
    return LeerResultado(conexion.Recibido(), operacion);
}
