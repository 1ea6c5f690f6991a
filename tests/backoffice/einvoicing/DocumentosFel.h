#pragma once
// The send log of a store with electronic invoicing, for the e-documents
// report, the pending list and the bulk export: two customers, their sales
// and the control rows of invoices and notes in every state, provider 1
// active with its connection values (the password written enciphered) and
// its acknowledgement method (5) in the common database; and the provider's
// texts those rows and the fake's answers carry.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Firebird.h"
#include "platform/Registro.h"
#include "tests/support/ServiciosPrueba.h"
#include "till/einvoice/RespuestaFE.h"
#include "till/einvoice/ServicioFE.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace prueba_fel {

// The day of the documents and the provider's start.
inline const QDate kDia(2026, 1, 10);
inline const QDate kInicioProveedor(2025, 1, 1);
inline const QString kClave = QStringLiteral("s3cr3t0");
// The stamped file the approved answers return, and its Base64.
inline const QByteArray kArchivoTimbrado = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Invoice>\r\n  <cbc:ID>FE123</cbc:ID>\r\n</Invoice>\r\n");
inline const QString kMetodoAcuses = QStringLiteral("<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Docu#>;<#Type#>;<#Year#>");

// The XML a till sent for FE  123.
inline QByteArray EnvioFactura() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FACTURA>\n"
        "  <E01 FolioInterno=\"FE123\" Fecha=\"2026-01-10 09:00:00\" Subtotal=\"100000.00\" Descuento=\"0.00\" "
        "TotalIVA=\"19000.00\" Monto=\"119000.00\"/>\n"
        "  <E02 NIT=\"800100200\" RazonSocial=\"ALMACENES EL SOL\"/>\n"
        "  <E03 Ciudad=\"Bogot\xe1\" Calle=\"Calle 10 # 5-20\"/>\n"
        "  <EBC Name=\"Ana G\xf3mez\" Mail=\"compras@elsol.invalid\" Telephone=\"6011234567\"/>\n"
        "  <D01 Descripcion=\"CAMISA\" SKU=\"1001\" Cantidad=\"2\" Precio=\"40000.00\" Importe=\"80000.00\"/>\n"
        "  <D01 Descripcion=\"CORBATA\" SKU=\"1002\" Cantidad=\"1\" Precio=\"20000.00\" Importe=\"20000.00\"/>\n"
        "  <E04 TotalImpuesto=\"19000.00\" TotalRetencion=\"0.00\"/>\n"
        "</FACTURA>\n");
}

// The provider's approval of a document, as the till keeps it.
inline QByteArray RespuestaAprobada(const QString& uuid) {
    return RespuestaCompleta(
        QStringLiteral("<CFD><INVOICE status=\"00\" error_message=\"\"/><CFDTimbre UUID=\"%1\" "
                       "FechaTimbrado=\"2026-01-10T10:11:12\" fechaHoraExpedicion=\"2026-01-10T09:00:00\"/>"
                       "<CFDArchivos Archivo=\"%2\"/></CFD>")
            .arg(uuid, QString::fromLatin1(kArchivoTimbrado.toBase64())));
}

// One acknowledgement of the document id: a response per code, signed at hora.
inline QString Acuse(const QString& id, const QString& codigo, const QString& hora) {
    return QStringLiteral(
               "<ApplicationResponse><ext:UBLExtensions><ext:UBLExtension><ext:ExtensionContent><ds:Signature>"
               "<ds:SignedInfo/><ds:Object><xades:QualifyingProperties><xades:SignedProperties>"
               "<xades:SignedSignatureProperties><xades:SigningTime>%3</xades:SigningTime>"
               "</xades:SignedSignatureProperties></xades:SignedProperties></xades:QualifyingProperties>"
               "</ds:Object></ds:Signature></ext:ExtensionContent></ext:UBLExtension></ext:UBLExtensions>"
               "<cbc:ID>%1</cbc:ID><cac:DocumentResponse><cac:Response><cbc:ResponseCode>%2</cbc:ResponseCode>"
               "<cbc:Description>Acuse de recibo</cbc:Description></cac:Response></cac:DocumentResponse>"
               "</ApplicationResponse>")
        .arg(id, codigo, hora);
}
// The provider's answer holding the acknowledgements.
inline QString RespuestaAcuses(const QStringList& acuses) {
    return QStringLiteral(
               "<Acuses xmlns:cbc=\"urn:cbc\" xmlns:cac=\"urn:cac\" xmlns:ext=\"urn:ext\" xmlns:ds=\"urn:ds\" "
               "xmlns:xades=\"urn:xades\">") +
           acuses.join(QString()) + QStringLiteral("</Acuses>");
}

inline void Sql(fb::Database& db, fb::Transaction& tr, const QString& sql, const QVariantMap& valores = {}) {
    fb::Ejecutar(db, tr, sql, valores);
}

struct Control {
    const char* documento;
    int tipo;      // FCD_TIPO_DOC
    int clase;     // FCD_CLASE
    int aprobado;  // FCD_APROBADO
    QByteArray respuesta;
    QByteArray acuse;
    const char* venta;  // NUMERO_FACTURA; null: no sale
    const char* cliente;
    QByteArray envio = {};
    QString referencia = {};
};

inline void Documento(fb::Database& db, fb::Transaction& tr, const Control& c, const QDate& dia = kDia) {
    Sql(db, tr,
        QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_ENVIO, FCD_RESPUESTA, "
                       "FCD_APROBADO, FCD_TIPO_DOC, FCD_ACUSE_RECIBO, CAJA, FECHA_DOCUMENTO, NUMERO_FACTURA, "
                       "TIPO_FACTURA) VALUES (:D, :F, :C, :E, :R, :A, :T, :AC, 1, :FD, :N, 1)"),
        {{QStringLiteral("D"), QString::fromLatin1(c.documento)},
         {QStringLiteral("F"), FechaAPeriodo(dia)},
         {QStringLiteral("C"), c.clase},
         {QStringLiteral("E"), c.envio},
         {QStringLiteral("R"), c.respuesta},
         {QStringLiteral("A"), c.aprobado},
         {QStringLiteral("T"), c.tipo},
         {QStringLiteral("AC"), c.acuse},
         {QStringLiteral("FD"), dia},
         {QStringLiteral("N"), QString::fromLatin1(c.venta ? c.venta : c.documento)}});
    if (!c.venta)
        return;
    Sql(db, tr,
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, CLIENTE, "
                       "VENDEDOR, TIPO_FACTURA, QR_ORIGEN, DOCUMENTO_REFERENCIA) VALUES (1, :N, :F, 1, 1, 1, :CL, "
                       ":V, 1, :QR, :REF)"),
        {{QStringLiteral("N"), QString::fromLatin1(c.venta)},
         {QStringLiteral("F"), dia},
         {QStringLiteral("CL"), QString::fromLatin1(c.cliente)},
         {QStringLiteral("V"), c.tipo <= 2 ? QVariant(2) : QVariant()},
         {QStringLiteral("QR"), QStringLiteral("NumFac: %1\rCUFE: abc\rhttps://catalogo-vpfe.dian.gov.co/document/"
                                               "searchqr?documentkey=abc")
                                    .arg(QString::fromLatin1(c.venta))},
         {QStringLiteral("REF"), c.referencia}});
}

// Everything above into the store and common databases, committed.
inline void Sembrar(fb::Database& tienda, fb::Database& comun) {
    fb::Transaction tr(tienda);
    tr.StartTransaction();
    Sql(tienda, tr, QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'N', PRUEBAS_FEE = 'N'"));
    Sql(tienda, tr, QStringLiteral("UPDATE USUARIO SET NOMBRES = 'ANA', APELLIDOS = 'GOMEZ' WHERE CODIGO = 2"));
    Sql(tienda, tr,
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('800100200', 'ALMACENES EL "
                       "SOL', NULL)"));
    Sql(tienda, tr,
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('79123456', 'PEDRO', "
                       "'PEREZ')"));
    const QByteArray rechazo =
        RespuestaCompleta(QStringLiteral("<CFD><INVOICE status=\"99\" error_message=\"Rechazado\"/></CFD>"));
    const Control filas[] = {
        {"FE  123", 1, 0, 1, RespuestaAprobada(QStringLiteral("cufe-123")), {}, "FE  123", "800100200", EnvioFactura()},
        {"FE  124", 2, 1, 1, RespuestaAprobada(QStringLiteral("cufe-124")), {}, "FE  124", "79123456"},
        // Never answered, not approved: "No enviado".
        {"FE  125", 1, 2, 0, QByteArray(60, ' '), {}, "FE  125", "79123456"},
        {"FE  126", 1, 0, 0, rechazo, {}, "FE  126", "79123456"},
        // An acknowledgement whose summary is blank.
        {"FE  127", 1, 0, 1, RespuestaAprobada(QStringLiteral("cufe-127")),
         RespuestaCompleta(QStringLiteral("<Respuesta><ApplicationResponse/></Respuesta>")), "FE  127", "79123456"},
        {"DEV1 10",
         4,
         0,
         1,
         RespuestaAprobada(QStringLiteral("cude-10")),
         {},
         "DEV1 10",
         "800100200",
         {},
         QStringLiteral("FE  123 2026-01-10")},
        // A note without its sale in the store.
        {"NAE1 3", 4, 0, 0, {}, {}, nullptr, nullptr},
    };
    for (const Control& c : filas)
        Documento(tienda, tr, c);
    Sql(tienda, tr,
        QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_FECHA_INICIO, FPA_MODO, "
                       "FPA_MODO_EQUIVALENTE) VALUES (1, 1, :I, 1, 1)"),
        {{QStringLiteral("I"), FechaAPeriodo(kInicioProveedor)}});
    GrabarParametroConexion(1, 1, QStringLiteral("EMPRESA01"), tr);
    GrabarParametroConexion(1, 2, QStringLiteral("usuario-tienda"), tr);
    GrabarParametroConexion(1, kParametroClave, kClave, tr);
    tr.Commit();

    fb::Transaction trComun(comun);
    trComun.StartTransaction();
    Sql(comun, trComun,
        QStringLiteral("INSERT INTO FEL_METODOS (FEM_COD_PROVEEDOR, FEM_CODIGO, FEM_RUTA, FEM_PARAMETROS) VALUES (1, "
                       "5, '/DescargaAcuse', :P)"),
        {{QStringLiteral("P"), kMetodoAcuses}});
    trComun.Commit();
}

// The back office's waits for the provider (3 s to connect, 1 s for the
// answer, so a stall fails soon) and the fake's certificate trusted; false
// when the settings cannot be written.
inline bool AjustarServicio() {
    plataforma::Registro r;
    if (!r.AbrirClave(kClaveRegistroAdministrador, true))
        return false;
    r.EscribirCadena(kValorEsperaConexionFE, QStringLiteral("3"));
    r.EscribirCadena(kValorEsperaRespuestaFE, QStringLiteral("1"));
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    return true;
}

// The provider's address (parameter -1), committed.
inline void Direccion(fb::Database& tienda, const QString& url) {
    fb::Transaction tr(tienda);
    tr.StartTransaction();
    GrabarParametroConexion(1, kParametroDireccion, url, tr);
    tr.Commit();
}

}  // namespace prueba_fel
