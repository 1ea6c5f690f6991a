/*
 * Downloads the acknowledgements of electronic invoices from the provider's service, stores them
 * in FEL_CONTROL_DOCS and extracts readable data from them. Both downloads follow one path:
 * ObtenerAcuseRecibo fetches the reply, HayAcusesRecibo decides whether it holds anything and
 * leaves it parsed, and a save step writes it. One document is stored as the whole reply; a
 * pending batch is split into one XML per acknowledgement. The functions work inside the caller's
 * transactions and do not commit them here, so the updates last only if the caller commits.
 */
#include "backoffice/einvoicing/AcusesRecibo.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/ClavesRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/RespuestaFE.h"
#include "till/einvoice/ServicioFE.h"

using plataforma::DocumentoXml;
using plataforma::NodoXml;

namespace fel {

namespace {

const QString kApplicationResponse = QStringLiteral("ApplicationResponse");

// The first child of that name at each level of the path; null when one is missing.
const NodoXml* Camino(const NodoXml* nodo, std::initializer_list<const char*> nombres) {
    // A null start gives null, so the result of one call can be passed to the next without a
    // check, as ResumenAcuseRecibo does with the signature.
    for (const char* nombre : nombres) {
        if (!nodo)
            return nullptr;
        nodo = nodo->PrimerHijo(QLatin1String(nombre));
    }
    return nodo;
}

// The children of padre named nombre, in order.
template <class F>
void ParaCadaHijo(const NodoXml* padre, const QString& nombre, F&& f) {
    // A null padre simply gives no calls. Text and other nodes that are not elements are skipped,
    // and the name must match with its prefix.
    for (int i = 0; padre && i < padre->NumeroHijos(); ++i) {
        const NodoXml* h = padre->Hijo(i);
        if (h->EsElemento() && h->Nombre() == nombre)
            f(*h);
    }
}

// The text after marca up to the next double quote; empty without either.
QString Entre(const QString& texto, const QString& marca) {
    // The marker has to include the opening quote: with the marker UUID=" the text UUID="ab12"
    // gives ab12. Only the first occurrence is looked at.
    const qsizetype inicio = texto.indexOf(marca);
    if (inicio < 0)
        return {};
    const qsizetype desde = inicio + marca.size();
    const qsizetype fin = texto.indexOf(u'"', desde);
    return fin < 0 ? QString() : texto.mid(desde, fin - desde);
}

}  // namespace

QString SinAcusesDocumento(const QString& documento) {
    return QStringLiteral("No fueron encontrados acuses de recibo para el documento ") + documento + u'.';
}

// The codes do not follow the numbers (2 gives "05", 3 gives "00"), so one cannot be computed from
// the other. An unknown type gives an empty text.
QString TipoDocumentoProveedor(int tipoDocumento) {
    switch (tipoDocumento) {
    case 1: return QStringLiteral("01");
    case 2: return QStringLiteral("05");
    case 3: return QStringLiteral("00");
    case 4: return QStringLiteral("02");
    default: return {};
    }
}

bool TipoDocumentoUsado(const QString& tipo, fb::Transaction& tienda) {
    // Matches by prefix, so tipo is compared with the beginning of the document number and not
    // with a column of its own.
    return fb::Contar(tienda,
                      QStringLiteral("select count(*) qt from fel_control_docs where fcd_documento starting with "
                                     ":doc"),
                      {{QStringLiteral("DOC"), tipo}}) > 0;
}

QString DireccionAcuses(qint32 proveedor, fb::Transaction& tienda) {
    // A till in test mode, for either flag, redirects the download to its test address. Only the
    // one with the lowest code is consulted; if there is none or its address is blank, the
    // provider's configured address is used.
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("SELECT FIRST 1 URL_PRUEBAS_FE_DE TESTURL FROM CAJA WHERE (PRUEBAS_FE = 'S' or "
                               "PRUEBAS_FEE = 'S') ORDER BY CODIGO"));
    q.ExecQuery();
    const QString pruebas = q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
    return pruebas.isEmpty() ? LeerParametroConexion(proveedor, kParametroDireccion, tienda) : pruebas;
}

QString ObtenerAcuseRecibo(const QString& documento, qint32 dia, fb::Transaction& comun, const QString& tipoProveedor,
                           fb::Transaction& tienda) {
    // Another provider gives an empty reply, which HayAcusesRecibo reads as "none", while a
    // provider 1 without the method defined raises an error, as that is a matter of configuration.
    const qint32 proveedor = ProveedorActivo(dia, tienda);
    // Only provider 1 offers the acknowledgements' service.
    if (proveedor != 1)
        return {};
    const TMetodoProveedor metodo = LeerMetodo(proveedor, kMetodoAcuses, comun);
    if (!metodo.Existe)
        throw ErrorServicioFE(QStringLiteral("El proveedor no tiene definida la descarga de acuses de recibo."));
    // The expanded list is used by position: 0 to 4 go to the service as text and 5 is the period.
    // value() gives an empty text beyond the end, so a list that is too short fails the number
    // check below, before the service is called.
    const QStringList e =
        ExpandirParametrosMetodoPdf(metodo.Parametros, proveedor, documento, tipoProveedor, dia, {}, tienda);
    bool ok = false;
    const qint32 periodo = e.value(5).trimmed().toInt(&ok);
    if (!ok)
        throw ErrorServicioFE(QStringLiteral("El periodo de la descarga de acuses de recibo no es un número."));
    ClienteServicioFE cliente(DireccionAcuses(proveedor, tienda), LeerAjustesServicioFE(kClaveRegistroAdministrador));
    return cliente.DescargaAcuse(e.value(0), e.value(1), e.value(2), e.value(3), e.value(4), periodo);
}

bool SinAcusesRecibo(const QByteArray& texto, DocumentoXml& xml) {
    try {
        xml.Cargar(texto);
    } catch (const plataforma::ErrorXml&) {
        // A reply that is not XML means "none" only when it carries this message. Any other text
        // gives false, and HayAcusesRecibo then relies on Activo() to see whether a document was
        // loaded.
        return QString::fromLatin1(texto).toUpper().contains(u"NO SE ENCONTRARON ACUSES");
    }
    return !xml.Raiz()->PrimerHijo(kApplicationResponse);
}

bool HayAcusesRecibo(const QString& respuesta, DocumentoXml& xml) {
    // Emptied first so that Activo() cannot answer for a document left from an earlier use.
    xml.Limpiar();
    if (respuesta.isEmpty() || respuesta.trimmed().toUpper() == u"ACCESO DENEGADO")
        return false;
    // The order matters: SinAcusesRecibo is what loads xml, so Activo() has to be asked after it.
    return !SinAcusesRecibo(RespuestaCompleta(respuesta), xml) && xml.Activo();
}

void GuardarAcuseRecibo(const QString& documento, qint32 dia, const QByteArray& acuse, fb::Transaction& tienda) {
    // The row is found by number and date together, and an acknowledgement stored before is
    // replaced. If no row matches, nothing changes and no error is raised here.
    fb::Ejecutar(
        tienda,
        QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_ACUSE_RECIBO = :AKNRCP WHERE FCD_DOCUMENTO = "
                       ":DOC AND FCD_FECHA = :DATE"),
        {{QStringLiteral("AKNRCP"), acuse}, {QStringLiteral("DOC"), documento}, {QStringLiteral("DATE"), dia}});
}

// Saves the whole batch or none of it. The result is the number of acknowledgements in the reply,
// including those whose number matches no row.
int GuardarAcusesPendientes(const DocumentoXml& xml, fb::Transaction& tienda,
                            const std::function<void(int, int)>& progreso) {
    const NodoXml* raiz = xml.Raiz();
    std::vector<const NodoXml*> acuses;
    // Gathered before saving because progreso needs the total from its first call.
    ParaCadaHijo(raiz, kApplicationResponse, [&acuses](const NodoXml& n) { acuses.push_back(&n); });
    const int total = int(acuses.size());
    // The savepoint lets a failure undo this batch alone, keeping what the caller did earlier in
    // the same transaction.
    tienda.DB().ExecuteImmediate(tienda, QStringLiteral("SAVEPOINT ACUSES_PENDIENTES"));
    try {
        for (int i = 0; i < total; ++i) {
            const NodoXml& acuse = *acuses[size_t(i)];
            const NodoXml* id = acuse.PrimerHijo(QStringLiteral("cbc:ID"));
            DocumentoXml copia;
            copia.FijarDeclaracion(QStringLiteral("1.0"), QStringLiteral("ISO-8859-1"));
            // Gives the copy the same shape as a full reply, a root with ApplicationResponse right
            // under it, which is where ResumenAcuseRecibo looks for it.
            NodoXml* respuesta = copia.Nodos().AgregarElemento(QStringLiteral("Respuesta"));
            // The prefixes the element uses stay declared.
            for (int a = 0; a < raiz->NumeroAtributos(); ++a)
                if (raiz->NombreAtributo(a).startsWith(u"xmlns"))
                    respuesta->FijarAtributo(raiz->NombreAtributo(a), raiz->ValorAtributo(a));
            // A clone is added because the original node still belongs to xml, which is const
            // here.
            respuesta->Agregar(acuse.Clonar());
            // The stored number holds a prefix in its first four characters and the rest from the
            // fifth, each perhaps padded; the reply has them joined. "FE  123" becomes "FE" and
            // "123", which matches the ID "FE123".
            fb::Ejecutar(tienda,
                         QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_ACUSE_RECIBO = :AKNRCP WHERE TRIM(SUBSTRING("
                                        "FCD_DOCUMENTO FROM 1 FOR 4))||TRIM(SUBSTRING(FCD_DOCUMENTO FROM 5)) = :DOC"),
                         {{QStringLiteral("AKNRCP"), copia.Guardar(-1)},
                          {QStringLiteral("DOC"), id ? id->Texto().trimmed() : QString()}});
            if (progreso)
                progreso(i + 1, total);
        }
    } catch (...) {
        // Also reached when progreso throws, so a callback can stop the batch and have its updates
        // undone; the caller still receives the exception.
        tienda.DB().ExecuteImmediate(tienda, QStringLiteral("ROLLBACK TO SAVEPOINT ACUSES_PENDIENTES"));
        throw;
    }
    // Releasing drops the savepoint but keeps the updates in the caller's transaction.
    tienda.DB().ExecuteImmediate(tienda, QStringLiteral("RELEASE SAVEPOINT ACUSES_PENDIENTES"));
    return total;
}

bool DescargarAcuseDocumento(const QString& documento, qint32 dia, int tipoDocumento, fb::Transaction& comun,
                             fb::Transaction& tienda) {
    const QString respuesta = ObtenerAcuseRecibo(documento, dia, comun, TipoDocumentoProveedor(tipoDocumento), tienda);
    DocumentoXml xml;
    if (!HayAcusesRecibo(respuesta, xml))
        return false;
    // Stores the bytes of the reply itself, not the parsed document, which served only to check
    // that there is something to keep.
    GuardarAcuseRecibo(documento, dia, RespuestaCompleta(respuesta), tienda);
    return true;
}

int DescargarAcusesPendientes(qint32 hoy, fb::Transaction& comun, fb::Transaction& tienda,
                              const std::function<void(int, int)>& progreso) {
    // With no document number and no type the request is for the pending batch, and hoy stands
    // where a single download passes the document's date.
    const QString respuesta = ObtenerAcuseRecibo({}, hoy, comun, {}, tienda);
    DocumentoXml xml;
    if (!HayAcusesRecibo(respuesta, xml))
        return 0;
    return GuardarAcusesPendientes(xml, tienda, progreso);
}

TDatosRespuesta LeerDatosRespuesta(const QString& respuesta) {
    TDatosRespuesta d;
    if (respuesta.trimmed().isEmpty())
        return d;
    // Searched as plain text, so a reply that is not well-formed XML can still give its data. Each
    // value is independent: one that is missing stays empty without affecting the others.
    // Replacing the "T" puts a space between date and time.
    d.Cufe = Entre(respuesta, QStringLiteral("<CFDTimbre UUID=\""));
    d.FechaRecepcion = Entre(respuesta, QStringLiteral("FechaTimbrado=\"")).replace(u'T', u' ');
    d.FechaEmision = Entre(respuesta, QStringLiteral("fechaHoraExpedicion=\"")).replace(u'T', u' ');
    return d;
}

QString ResumenAcuseRecibo(const QByteArray& acuse) {
    DocumentoXml xml;
    try {
        // An acknowledgement that cannot be parsed, or has no ApplicationResponse, gives an empty
        // summary instead of an error.
        xml.Cargar(acuse);
    } catch (const plataforma::ErrorXml&) {
        return {};
    }
    const NodoXml* respuesta = xml.Raiz()->PrimerHijo(kApplicationResponse);
    if (!respuesta)
        return {};
    QString resumen;
    ParaCadaHijo(respuesta, QStringLiteral("cac:DocumentResponse"), [&resumen](const NodoXml& documento) {
        ParaCadaHijo(&documento, QStringLiteral("cac:Response"), [&resumen](const NodoXml& r) {
            // Every element inside the response adds its own line, whatever its name: children
            // with the texts "02" and "Aceptado" give "Estado: 02" and "Estado: Aceptado", each
            // ended by a carriage return.
            for (int i = 0; i < r.NumeroHijos(); ++i)
                if (r.Hijo(i)->EsElemento())
                    resumen += QStringLiteral("Estado: ") + r.Hijo(i)->Texto() + u'\r';
        });
    });
    const NodoXml* firma =
        Camino(respuesta, {"ext:UBLExtensions", "ext:UBLExtension", "ext:ExtensionContent", "ds:Signature"});
    const NodoXml* hora = Camino(firma, {"ds:Object", "xades:QualifyingProperties", "xades:SignedProperties",
                                         "xades:SignedSignatureProperties", "xades:SigningTime"});
    // Without a signing time the summary holds just the states and ends in their last carriage
    // return.
    if (hora)
        resumen += QStringLiteral("Fecha: ") + hora->Texto();
    return resumen;
}

}  // namespace fel
