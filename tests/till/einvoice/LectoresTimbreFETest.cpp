// The stamp readers and the QR text from control rows stored in the station
// file: an approved invoice, a note, a document sent and never approved.
#include "tests/till/einvoice/PruebaFE.h"
#include "till/einvoice/LectoresTimbreFE.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"

namespace {

using namespace prueba_fe;
using plataforma::DocumentoXml;

// The %1 is filled through QString::arg, so the tests convert from Latin-1 and back, which leaves
// the other bytes as they were. The T in the stamp date is deliberate: LeerFechaTimbrado must give
// a space in its place.
const QByteArray kRespuesta =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><RESPUESTA><INVOICE status=\"00\"/>"
    "<CFDTimbre UUID=\"%1\" FechaTimbrado=\"2024-01-31T10:20:30\"/></RESPUESTA>";

// Amounts with a comma and with a point; IVA and consumption tax are
// transferred, the income withholding is not.
const QByteArray kEnviado =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FACTURA>\n"
    "  <E01 Subtotal=\"1234,50\" Descuento=\"0\" Fecha=\"2024-01-31 10:20:30\" TipoDeComprobante=\"%1\"/>\n"
    "  <E02 NIT=\"71000111\" Nombre=\"Pe\xF1"
    "a\"/>\n"
    "  <E05 IdentificacionImpuesto=\"01\" Impuesto=\"TRA\" MontoImpuesto=\"200,06\"/>\n"
    "  <E05 IdentificacionImpuesto=\"01\" Impuesto=\"TRA\" MontoImpuesto=\"34.50\"/>\n"
    "  <E05 IdentificacionImpuesto=\"04\" Impuesto=\"TRA\" MontoImpuesto=\"98,76\"/>\n"
    "  <E05 IdentificacionImpuesto=\"06\" Impuesto=\"RET\" MontoImpuesto=\"30\"/>\n"
    "</FACTURA>\n";

// Control rows are written in trEstacion_ and the readers get the same transaction, so nothing has
// to be committed between storing a document and reading it.
class LectoresTimbre : public FacturacionElectronica {
protected:
    // Stores one control row with class 0 and document type 1 fixed. Document, day and approval
    // serve the stamp readers, while NUMERO_FACTURA and TIPO_FACTURA are what LeerTipoComprobante
    // is asked with.
    void Control(const QString& documento, qint32 dia, int aprobado, const QByteArray& respuesta,
                 const QByteArray& envio, const QString& factura, int tipoFactura) {
        fb::Query q(estacion_, *trEstacion_,
                    QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_ENVIO, "
                                   "FCD_RESPUESTA, FCD_APROBADO, FCD_TIPO_DOC, NUMERO_FACTURA, TIPO_FACTURA) "
                                   "VALUES (:D, :F, 0, :E, :R, :A, 1, :N, :T)"));
        q.ParamByName(QStringLiteral("D")).SetString(documento);
        q.ParamByName(QStringLiteral("F")).SetInteger(dia);
        // Both XML texts are bound as bytes and not as strings, because the one sent is Latin-1
        // and its lone 0xF1 is not valid UTF-8.
        q.ParamByName(QStringLiteral("E")) = QVariant(envio);
        q.ParamByName(QStringLiteral("R")) = QVariant(respuesta);
        q.ParamByName(QStringLiteral("A")).SetInteger(aprobado);
        q.ParamByName(QStringLiteral("N")).SetString(factura);
        q.ParamByName(QStringLiteral("T")).SetInteger(tipoFactura);
        q.ExecQuery();
    }

    // Both QR functions take the same arguments, so the flag only picks which one is called. The
    // day is fixed to dia_, and the tax number is passed already formatted, as it must appear in
    // the text.
    QString Qr(const QString& documento, qint16 tipoPruebas, bool nota = false) {
        DocumentoXml xml;
        return (nota ? TextoQrNota : TextoQrFactura)(documento, dia_, xml, QStringLiteral("FE"), 0, tipoPruebas, 1,
                                                     QStringLiteral("900123456 - 7"), *trEstacion_);
    }

    // The amounts come from kEnviado whatever their decimal sign: 1234,50 is the subtotal, 200,06
    // + 34.50 = 234.56 the IVA and 98,76 the other tax, so the total is 1234.50 + 234.56 + 98.76 =
    // 1567.82. The withholding of 30 enters none of them. The code appears twice, after its label
    // and as the key in the address.
    static QString Esperado(const char* etiqueta, const char* codigo, const char* host) {
        return QStringList{QStringLiteral("NumFac: SETP00001234"),
                           QStringLiteral("FecFac: 20240131102030"),
                           QStringLiteral("NitFac: 900123456 - 7"),
                           QStringLiteral("DocAdq: 71000111"),
                           QStringLiteral("ValFac: 1234.50"),
                           QStringLiteral("ValIva: 234.56"),
                           QStringLiteral("ValOtroIm: 98.76"),
                           QStringLiteral("ValFacIm: 1567.82"),
                           QLatin1String(etiqueta) + QLatin1String(codigo),
                           QStringLiteral("https://%1/document/searchqr?documentkey=%2")
                               .arg(QLatin1String(host), QLatin1String(codigo))}
            .join(u'\r');
    }

    // Day of the stored rows and of the QR calls; it is the date inside both XML texts too.
    const qint32 dia_ = Dia(2024, 1, 31);
};

TEST_F(LectoresTimbre, FacturaAprobada) {
    // The provider in force is in its test environment for PRUEBAS_FEE
    // (FPA_MODO_EQUIVALENTE 0) and also FPA_MODO 0.
    Proveedor(1, 1, Dia(2024, 1, 1), 0, 0, 0);
    Control(QStringLiteral("FE00001234"), dia_, 1,
            QString::fromLatin1(kRespuesta).arg(QStringLiteral("cufe-1")).toLatin1(),
            QString::fromLatin1(kEnviado).arg(QStringLiteral("01")).toLatin1(), QStringLiteral("FE00001234"), 1);
    DocumentoXml xml;
    EXPECT_EQ(LeerCufe(QStringLiteral("FE00001234"), dia_, xml, *trEstacion_), QStringLiteral("cufe-1"));
    EXPECT_TRUE(xml.Raiz()->PrimerHijo(QStringLiteral("CFDTimbre")));  // the answer is in the caller's document
    // The caller's document is reused from one reader to the next, so a reader must not depend on
    // its being empty.
    EXPECT_EQ(LeerFechaTimbrado(QStringLiteral("FE00001234"), dia_, xml, *trEstacion_),
              QStringLiteral("2024-01-31 10:20:30"));
    // The day is part of the search: the same document number one day later finds nothing and
    // gives an empty text, not an error.
    EXPECT_EQ(LeerCufe(QStringLiteral("FE00001234"), dia_ + 1, xml, *trEstacion_), QString());

    // Ten lines joined by CR, nothing after the last; the host by the test kind.
    const QString qr = Qr(QStringLiteral("FE00001234"), kSinPruebas);
    EXPECT_EQ(qr, Esperado("CUFE: ", "cufe-1", "catalogo-vpfe.dian.gov.co"));
    // Nine separators for ten lines show that no CR follows the last one.
    EXPECT_EQ(qr.count(u'\r'), 9);
    EXPECT_EQ(Qr(QStringLiteral("FE00001234"), kPruebasFEE),
              Esperado("CUFE: ", "cufe-1", "catalogo-vpfe-hab.dian.gov.co"));

    // Hosts set in the till's registry key replace the defaults.
    {
        // This has to come after the checks of the default hosts, because the values stay in the
        // registry for the rest of the test. The next test starts with a new fixture.
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        r.EscribirCadena(kValorHostConsultaDian, QStringLiteral("consulta.example"));
        r.EscribirCadena(kValorHostConsultaDianPruebas, QStringLiteral("pruebas.example"));
    }
    EXPECT_EQ(Qr(QStringLiteral("FE00001234"), kSinPruebas), Esperado("CUFE: ", "cufe-1", "consulta.example"));
    EXPECT_EQ(Qr(QStringLiteral("FE00001234"), kPruebasFE), Esperado("CUFE: ", "cufe-1", "pruebas.example"));
}

TEST_F(LectoresTimbre, PruebasDelProveedorPorTipoDeCaja) {
    // FPA_MODO 1 (production for PRUEBAS_FE), FPA_MODO_EQUIVALENTE 0 (test for PRUEBAS_FEE).
    Proveedor(1, 1, Dia(2024, 1, 1), 0, 1, 0);
    Control(QStringLiteral("FE00001234"), dia_, 1,
            QString::fromLatin1(kRespuesta).arg(QStringLiteral("cude-9")).toLatin1(),
            QString::fromLatin1(kEnviado).arg(QStringLiteral("94")).toLatin1(), QStringLiteral("FE00001234"), 1);
    // The row and the document are the same in both calls and only the test kind changes.
    // kPruebasFE follows FPA_MODO, here 1, to the production host; kPruebasFEE follows
    // FPA_MODO_EQUIVALENTE, here 0, to the test host.
    EXPECT_EQ(Qr(QStringLiteral("FE00001234"), kPruebasFE, true),
              Esperado("CUDE: ", "cude-9", "catalogo-vpfe.dian.gov.co"));
    EXPECT_EQ(Qr(QStringLiteral("FE00001234"), kPruebasFEE, true),
              Esperado("CUDE: ", "cude-9", "catalogo-vpfe-hab.dian.gov.co"));
    DocumentoXml xml;
    // The reader gives the bare code; the "CUDE: " label belongs to the QR text only.
    EXPECT_EQ(LeerCude(QStringLiteral("FE00001234"), dia_, xml, *trEstacion_), QStringLiteral("cude-9"));
}

TEST_F(LectoresTimbre, DocumentoNuncaAprobado) {
    Proveedor(1, 1, Dia(2024, 1, 1));
    // Sent and rejected: an answer without approval, then one without any answer.
    Control(QStringLiteral("FE00001234"), dia_, 0,
            QString::fromLatin1(kRespuesta).arg(QStringLiteral("no-vale")).toLatin1(),
            QString::fromLatin1(kEnviado).arg(QStringLiteral("20")).toLatin1(), QStringLiteral("FE00001234"), 3);
    // This row is marked as approved, so the empty answer alone must make the readers give an
    // empty text.
    Control(QStringLiteral("FE00001235"), dia_, 1, QByteArray(),
            QString::fromLatin1(kEnviado).arg(QStringLiteral("01")).toLatin1(), QStringLiteral("FE00001235"), 3);
    DocumentoXml xml;
    // The third number has no control row at all, and must behave like the two that were sent
    // without success.
    for (const char* documento : {"FE00001234", "FE00001235", "FE00009999"}) {
        const QString d = QLatin1String(documento);
        EXPECT_EQ(LeerCufe(d, dia_, xml, *trEstacion_), QString()) << documento;
        EXPECT_EQ(LeerFechaTimbrado(d, dia_, xml, *trEstacion_), QString()) << documento;
        EXPECT_EQ(Qr(d, kSinPruebas), QString()) << documento;
    }
    // Its kind is read from the XML sent all the same.
    EXPECT_EQ(LeerTipoComprobante(QStringLiteral("FE00001234"), 3, xml, *trEstacion_), QStringLiteral("20"));
    // The shared document now holds the XML sent, with the root FACTURA, and not an answer, whose
    // root would be RESPUESTA.
    EXPECT_EQ(xml.Raiz()->Nombre(), QStringLiteral("FACTURA"));
    // The row was stored with invoice type 3, so asking for type 1 finds nothing although the
    // number is right.
    EXPECT_EQ(LeerTipoComprobante(QStringLiteral("FE00001234"), 1, xml, *trEstacion_), QString());
}

TEST_F(LectoresTimbre, EnviadoSinImportesLegibles) {
    Proveedor(1, 1, Dia(2024, 1, 1));
    // Both rows are approved and have a code, so the amounts are what makes the QR text fail: the
    // first XML has no E01 element, the second a subtotal that is not a number.
    Control(QStringLiteral("FE00001234"), dia_, 1, QString::fromLatin1(kRespuesta).arg(QStringLiteral("c1")).toLatin1(),
            "<FACTURA><E02 NIT=\"1\"/></FACTURA>", QStringLiteral("FE00001234"), 1);
    Control(QStringLiteral("FE00001235"), dia_, 1, QString::fromLatin1(kRespuesta).arg(QStringLiteral("c2")).toLatin1(),
            "<FACTURA><E01 Subtotal=\"mil\" Descuento=\"0\"/></FACTURA>", QStringLiteral("FE00001235"), 1);
    // Unreadable amounts must raise instead of giving an empty text, which is the result for a
    // document never approved.
    EXPECT_THROW(Qr(QStringLiteral("FE00001234"), kSinPruebas), ErrorConversion);
    EXPECT_THROW(Qr(QStringLiteral("FE00001235"), kSinPruebas), ErrorConversion);
}

}  // namespace
