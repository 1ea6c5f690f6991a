// Stamping against the loopback fake of the provider's SOAP service: the
// control rows, the returned files, the failure table, never stamping twice,
// the PDF filing and the Base64 decoder.
#include "tests/relay/ProveedorFalso.h"
#include "tests/till/einvoice/PruebaFE.h"
#include "till/einvoice/GeneradorXmlFE.h"
#include "till/einvoice/LectoresTimbreFE.h"
#include "till/einvoice/ServicioFE.h"
#include "till/einvoice/TimbradoFE.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

using namespace prueba_fe;
using plataforma::DocumentoXml;
using prueba::CrudoSoap;
using prueba::RespuestaSoap;

// The namespace plus the operation name makes the SOAPAction. The same string is the key of the
// fake's script and the value looked for in the request header, so the two must stay equal.
const QString kAccion = kEspacioNombresFE + QStringLiteral("GeneraCFD");
const QString kAccionPdf = kEspacioNombresFE + QStringLiteral("RadicaPDF");
// The master built by Factura() has to yield this number: control rows, returned files, inspection
// copies and the fake's approvals are all looked up by it.
const QString kDoc = QStringLiteral("FE00001234");

// The attributes are empty so that stamping fills them. The declared encoding matters: it is why
// FacturaAprobada looks for single-byte Latin-1 letters in the stored document.
const QByteArray kPlantillaFactura = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FACTURA>\n  <E01 Serie=\"\" Folio=\"\" "
    "TipoDeComprobante=\"\"/>\n  <E02 NIT=\"\" Nombre=\"\"/>\n</FACTURA>\n");
const QByteArray kPlantillaNota = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NOTA>\n  <E01 Folio=\"\" TipoDeComprobante=\"\"/>\n</NOTA>\n");

// One control row as the tests compare it. Zero is a real value for clase and aprobado, so the
// defaults of -1, with existe false, keep a missing row from passing as one that holds zeros.
struct Fila {
    bool existe = false;
    int clase = -1;
    int aprobado = -1;
    int tipo = -1;
    QByteArray envio;
    QByteArray respuesta;
};

// Fixture for stamping. SetUp fills the tables, the registry and the CA variable; a test then
// calls Falso() to script the provider, Factura() to build the master and Timbrar() to stamp it,
// and reads the outcome from mensaje_, error_, LeerFila() and Llamadas(). Two transactions are in
// play: trComun_ for templates and methods, trEstacion_ for connection parameters and control
// rows.
class Timbrado : public FacturacionElectronica {
protected:
    // The base SetUp has to run first, because the script, the templates and the parameters below
    // go through the connections and transactions it leaves ready.
    void SetUp() override {
        FacturacionElectronica::SetUp();
        fb::Script(comun_).Ejecutar(LeerScriptRuta(QStringLiteral(QUORVI_CASOS_FE "/mapeo.sql")),
                                    QStringLiteral("mapeo.sql"));
        Plantilla(1, kPlantillaFactura);
        Plantilla(3, kPlantillaNota);
        Plantilla(4, kPlantillaNota);
        for (int metodo : {1, 3, 4})
            Metodo(metodo, QStringLiteral("<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Con:X#>;<#Con:FACTURA#>;<#Docu#>"));
        // Method 6 is the PDF filing. Its placeholders differ from those of the stamping methods,
        // and RegistroDeCadaPaso swaps this template to see what happens when <#PDF#> is absent.
        Metodo(6, QStringLiteral("<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Docu#>;<#Type#>;<#Year#>;<#PDF#>"));
        carpetaXml_ = carpeta_ + QStringLiteral("/xml");
        // The folder must exist before stamping: when it is gone, as in SinEnvioYFallasLocales,
        // the document is still approved but the returned file is reported as not stored.
        QDir().mkpath(carpetaXml_);
        Proveedor(1, 1, Dia(2024, 1, 1), 0, 1, 1, carpetaXml_, 1);
        GrabarParametroConexion(1, 1, QStringLiteral("EMPRESA01"), *trEstacion_);
        GrabarParametroConexion(1, 2, QStringLiteral("usuario-tienda"), *trEstacion_);
        GrabarParametroConexion(1, kParametroClave, QStringLiteral("s3cr3t0"), *trEstacion_);
        // Mode 1 sends the document. With mode 0 stamping would write a row and make no call, so
        // the note cases that count calls depend on this update.
        Ejecutar(
            QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_MODO_TRANSMISION = 1 WHERE FDO_TIPO_DOC IN ('NC', 'ND')"));
        // Commits the shared setup but keeps the transaction open, since the tests go on using
        // trComun_.
        trComun_->CommitRetaining();

        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        // Short waits of two seconds keep the failure cases quick. The stalled answer in
        // FallasSinRespuesta lasts 8 seconds, so it must stay well above this value to count as a
        // timeout.
        r.EscribirCadena(kValorEsperaConexionFE, QStringLiteral("2"));
        r.EscribirCadena(kValorEsperaRespuestaFE, QStringLiteral("2"));
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
        // Inspection copies go to Tmp below this folder, which is the path CopiaTmp() builds.
        // Change one and the other must follow.
        r.EscribirCadena(QStringLiteral("Programa"), carpeta_ + QStringLiteral("/programa"));
        QDir().mkpath(carpeta_ + QStringLiteral("/programa"));
        // The fake answers over TLS with a test certificate, and this variable makes the client
        // accept it. Without it the handshake fails and no request is recorded, which the
        // certificadoAjeno case relies on.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    }
    // The environment variable belongs to the whole process, so it is removed here or it would
    // carry over into later tests.
    void TearDown() override {
        fake_.reset();
        qunsetenv("QUORVI_CA_FILE");
        FacturacionElectronica::TearDown();
    }

    // Updates the method's row if there is one and inserts it otherwise, so a test can call it
    // again halfway through to replace a template. The change is made in trComun_, the transaction
    // that stamping and filing are given.
    void Metodo(int metodo, const QString& parametros) {
        fb::Query q(comun_, *trComun_,
                    QStringLiteral("UPDATE OR INSERT INTO FEL_METODOS (FEM_COD_PROVEEDOR, FEM_CODIGO, FEM_RUTA, "
                                   "FEM_PARAMETROS) VALUES (1, :M, '/cofidi4_ws_co', :P) MATCHING "
                                   "(FEM_COD_PROVEEDOR, FEM_CODIGO)"));
        q.ParamByName(QStringLiteral("M")).SetInteger(metodo);
        q.ParamByName(QStringLiteral("P")).SetString(parametros);
        q.ExecQuery();
    }

    void Direccion(const QString& url) { GrabarParametroConexion(1, kParametroDireccion, url, *trEstacion_); }

    // The fake with these answers for GeneraCFD (and RadicaPDF), the service
    // address pointed at it.
    void Falso(const std::vector<RespuestaSoap>& genera, const std::vector<RespuestaSoap>& radica = {}) {
        // GeneraCFD is scripted even when its list is empty, as in the PDF tests; RadicaPDF is
        // added when it has answers.
        QMap<QString, std::vector<RespuestaSoap>> guion{{kAccion, genera}};
        if (!radica.empty())
            guion.insert(kAccionPdf, radica);
        // A new fake starts with no recorded requests, so Llamadas() counts from the latest
        // Falso(). The service address is rewritten each time to follow the new instance.
        fake_ = std::make_unique<prueba::ProveedorFalso>(carpeta_ + QStringLiteral("/falso"), guion);
        Direccion(fake_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
    }

    // The customer name has letters outside ASCII on purpose, so an encoding mistake shows up in
    // the stored and sent document.
    std::unique_ptr<TClientDataSet> Factura(const char* estandar = "01") {
        auto m = MaestroFE(QLatin1String(estandar), QString::fromUtf8("Señor Núñez"));
        return m;
    }

    // Stamps the master as an invoice (or a note of tipoNota).
    void Timbrar(TClientDataSet& maestro, const QString& tipoNota = {}, qint16 contingencia = 0) {
        // The line is consistent in itself: one shirt at 50000 with 19 percent tax gives 9500.
        auto lineas = LineasFE({{1, 1001, 2, "CAMISA", "1", "50000", 19, "9500"}});
        auto caja = DatosCaja();
        // The flag is cleared before each stamping, but mensaje_ is not. When a test expects an
        // empty message after an earlier failure, it is the stamping call that must have cleared
        // it.
        error_ = 0;
        // An empty tipoNota chooses the invoice path, which also takes the cash register data.
        // Anything else goes to the note path with that type, NC or ND in these tests.
        if (tipoNota.isEmpty())
            TimbrarFactura(maestro, *lineas, *caja, nullptr, nullptr, xml_, TExportInvoiceData{}, contingencia,
                           *trEstacion_, *trComun_, error_, mensaje_);
        else
            TimbrarNotaCredito(maestro, *lineas, tipoNota, nullptr, nullptr, xml_, TECreditNoteInfo{}, contingencia,
                               *trEstacion_, *trComun_, error_, mensaje_);
    }

    int Filas() {
        fb::Query q(estacion_, *trEstacion_, QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS"));
        q.ExecQuery();
        return q.FieldAt(0).AsInteger();
    }
    // Reads through trEstacion_, the transaction stamping writes with, so the row is visible
    // before any commit. With no row it returns the defaults of Fila.
    Fila LeerFila(const QString& doc = kDoc) {
        fb::Query q(estacion_, *trEstacion_,
                    QStringLiteral("SELECT FCD_CLASE, FCD_APROBADO, FCD_TIPO_DOC, FCD_ENVIO, FCD_RESPUESTA FROM "
                                   "FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :D"));
        q.ParamByName(QStringLiteral("D")).SetString(doc);
        q.ExecQuery();
        Fila f;
        if (q.Eof())
            return f;
        f.existe = true;
        f.clase = q.FieldAt(0).AsInteger();
        f.aprobado = q.FieldAt(1).AsInteger();
        f.tipo = q.FieldAt(2).AsInteger();
        // Taken as raw bytes, not text, so the tests can check the exact encoding that was stored.
        f.envio = q.FieldAt(3).AsBytes();
        f.respuesta = q.FieldAt(4).AsBytes();
        return f;
    }
    // Counts the requests the current fake recorded, for either operation. Attempts that fail
    // before a request arrives are not in it, and without a fake the result is 0.
    int Llamadas() const { return fake_ ? int(fake_->Peticiones().size()) : 0; }
    QString CopiaTmp(const QString& doc = kDoc) const {
        return carpeta_ + QStringLiteral("/programa/Tmp/") + doc + QStringLiteral(".xml");
    }

    std::unique_ptr<prueba::ProveedorFalso> fake_;
    QString carpetaXml_;
    DocumentoXml xml_;
    qint32 error_ = 0;
    QString mensaje_;
};

// A rejection with a warning between two errors. The expected messages list FAK24 and FAD06 in
// this order and leave out W01, so entries are filtered by Tipo.
QByteArray Rechazo() {
    return QByteArrayLiteral(
        "<CFD><INVOICE status=\"99\" error_message=\"Documento inválido\"/><RegistroDeSucesos>"
        "<Log><Tipo>error</Tipo><Codigo>FAK24</Codigo><Mensaje>NIT del adquiriente</Mensaje></Log>"
        "<Log><Tipo>aviso</Tipo><Codigo>W01</Codigo><Mensaje>No cuenta</Mensaje></Log>"
        "<Log><Tipo>error</Tipo><Codigo>FAD06</Codigo><Mensaje>Fecha fuera de rango</Mensaje></Log>"
        "</RegistroDeSucesos></CFD>");
}

TEST_F(Timbrado, FacturaAprobada) {
    // The returned file as the provider sends it: Base64 in 76-column lines.
    const QByteArray devuelto = "<Factura>\n  <Nota>" + QByteArray(200, 'x') + "</Nota>\n</Factura>";
    // The 236 bytes become 316 characters of Base64, that is four full lines of 76 and a last one
    // of 12.
    QString base64 = QString::fromLatin1(devuelto.toBase64());
    // The step is 78 because each inserted CR LF pushes the rest along by two: breaks go in at 76,
    // 154, 232 and 310.
    for (qsizetype i = 76; i < base64.size(); i += 78)
        base64.insert(i, QStringLiteral("\r\n"));
    Falso({prueba::AprobacionSoap(base64)});
    auto maestro = Factura();
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, QString());
    EXPECT_EQ(error_, 0);
    ASSERT_EQ(Filas(), 1);
    const Fila f = LeerFila();
    EXPECT_EQ(f.aprobado, 1);
    EXPECT_EQ(f.clase, 0);
    EXPECT_EQ(f.tipo, 1);
    EXPECT_TRUE(f.respuesta.startsWith(kDeclaracionRespuesta + "<CFD>")) << f.respuesta.constData();
    // The literal is split after \xf1 because a hex escape takes every hex digit that follows, and
    // the e of "ez" would be read as part of it.
    EXPECT_TRUE(
        f.envio.contains("Se\xf1or N\xfa\xf1"
                         "ez"))
        << f.envio.constData();
    // The file was sent with bare LF but is stored with CR LF and a closing line break, so the
    // copy is not byte for byte what the provider returned.
    EXPECT_EQ(prueba::LeerBytes(carpetaXml_ + QStringLiteral("/Archivo_FE00001234.xml")),
              QByteArray("<Factura>\r\n  <Nota>" + QByteArray(200, 'x') + "</Nota>\r\n</Factura>\r\n"));
    EXPECT_FALSE(QFile::exists(CopiaTmp()));

    const auto peticiones = fake_->Peticiones();
    // An ASSERT, because the first element is read right after it.
    ASSERT_EQ(peticiones.size(), 1u);
    const auto& p = peticiones[0];
    EXPECT_EQ(p.operacion, QStringLiteral("GeneraCFD"));
    EXPECT_TRUE(p.cabeceras.contains(QStringLiteral("SOAPAction: \"") + kAccion + u'"'))
        << p.cabeceras.join(u'|').toStdString();
    // The first three values are the connection parameters 1, 2 and kParametroClave saved in
    // SetUp, put in through the <#Prm:n#> placeholders of the method.
    EXPECT_EQ(p.parametros.value(QStringLiteral("Empresa")), QStringLiteral("EMPRESA01"));
    EXPECT_EQ(p.parametros.value(QStringLiteral("Usuario")), QStringLiteral("usuario-tienda"));
    EXPECT_EQ(p.parametros.value(QStringLiteral("Pwd")), QStringLiteral("s3cr3t0"));
    EXPECT_EQ(p.parametros.value(QStringLiteral("Tipo")), QStringLiteral("FACTURA"));
    EXPECT_EQ(p.parametros.value(QStringLiteral("Referencia")), kDoc);
    // The document reaches the provider as the template's Latin-1 text.
    EXPECT_EQ(p.parametros.value(QStringLiteral("Archivo")).toLatin1(), f.envio);

    DocumentoXml leido;
    const QString cufe = LeerCufe(kDoc, Dia(2024, 3, 15), leido, *trEstacion_);
    // The identifier is 96 lowercase hex digits, which is 384 bits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{96}$")).match(cufe).hasMatch()) << cufe.toStdString();
}

// The INVOICE status decides, not the log: status 00 is approved although an error entry is
// present. A rejection is final after one call, while an answer without INVOICE is tried three
// times and ends as unfinished, with no inspection copy.
TEST_F(Timbrado, RespuestasDelProveedor) {
    struct Caso {
        const char* nombre;
        QByteArray resultado;
        int aprobado, clase, llamadas;
        QString mensaje;
        bool copiaTmp;
    };
    const std::vector<Caso> casos{
        {"status00ConErrores",
         "<CFD><INVOICE status=\"00\" error_message=\"\"/><RegistroDeSucesos><Log><Tipo>error</Tipo><Codigo>A</Codigo>"
         "<Mensaje>B</Mensaje></Log></RegistroDeSucesos><CFDTimbre UUID=\"AB\" "
         "FechaTimbrado=\"2024-03-15T10:00:00\"/></CFD>",
         1, 0, 1, QString(), false},
        {"rechazo", Rechazo(), 0, 2, 1,
         QString::fromUtf8("\rError en el timbrado de la factura electrónica. Documento inválido\rCódigo: FAK24\r"
                           "Mensaje: NIT del adquiriente\rCódigo: FAD06\rMensaje: Fecha fuera de rango."),
         true},
        // Mended: an answer without INVOICE is not an approval.
        {"sinInvoice", "<CFD><CFDTimbre UUID=\"CD\"/></CFD>", 0, 2, 3, MensajeTimbradoSinTerminar(false), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // An approved row stops any new call, so without this the case after an approval would
        // never reach the fake.
        Ejecutar(QStringLiteral("DELETE FROM FEL_CONTROL_DOCS"));
        QFile::remove(CopiaTmp());
        Falso({prueba::ResultadoSoap(c.resultado)});
        auto maestro = Factura();
        Timbrar(*maestro);
        EXPECT_EQ(mensaje_, c.mensaje);
        EXPECT_EQ(error_, 0);
        const Fila f = LeerFila();
        EXPECT_EQ(f.aprobado, c.aprobado);
        EXPECT_EQ(f.clase, c.clase);
        EXPECT_EQ(Llamadas(), c.llamadas);
        EXPECT_EQ(QFile::exists(CopiaTmp()), c.copiaTmp);
        // Kept in the encoding its declaration names.
        EXPECT_EQ(f.respuesta, RespuestaCompleta(QString::fromUtf8(c.resultado)));
    }
}

// Every failure here must end alike: the unfinished message, error_ at 0, and a row of class 2
// that is not approved. What differs is how many requests got as far as the fake.
TEST_F(Timbrado, FallasSinRespuesta) {
    const QByteArray falla = QByteArrayLiteral("no es xml <<<");
    RespuestaSoap fault;
    fault.falla = true;
    struct Caso {
        const char* nombre;
        std::vector<RespuestaSoap> guion;
        // Requests recorded by the fake, not attempts made. A refused connection and an untrusted
        // certificate both fail before a request is sent, hence 0.
        int llamadas;
        bool refusa = false;
        bool sinCA = false;
    };
    const std::vector<Caso> casos{
        {"http500", {CrudoSoap(500, "error")}, 3},
        {"http503", {CrudoSoap(503, "")}, 3},
        {"noEsXml", {prueba::ResultadoSoap(falla), CrudoSoap(200, falla)}, 3},
        {"faltaSoap", {fault}, 3},
        {"detenido", {CrudoSoap(200, "", 8)}, 3},
        {"rechazaConexion", {}, 0, true},
        {"certificadoAjeno", {prueba::AprobacionSoap()}, 0, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ejecutar(QStringLiteral("DELETE FROM FEL_CONTROL_DOCS"));
        // Drops the fake of the case before. The refused case creates none, so Llamadas() would
        // otherwise still report the old requests.
        fake_.reset();
        if (c.refusa)
            Direccion(QStringLiteral("https://127.0.0.1:%1/cofidi4_ws_co.asmx").arg(prueba::PuertoLibre()));
        else
            Falso(c.guion);
        if (c.sinCA)
            qunsetenv("QUORVI_CA_FILE");
        QElapsedTimer reloj;
        reloj.start();
        auto maestro = Factura();
        Timbrar(*maestro);
        // Put back at once, so that a case with sinCA does not affect the ones after it.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        // Three attempts of at most 2 + 2 seconds each: it gave up (a stalled
        // provider would hold it far longer).
        EXPECT_LT(reloj.elapsed(), 3 * 4 * 1000 + prueba::kEsperaMaxima);
        EXPECT_EQ(mensaje_, MensajeTimbradoSinTerminar(false));
        EXPECT_EQ(error_, 0);
        EXPECT_EQ(Llamadas(), c.llamadas);
        trEstacion_->CommitRetaining();
        const Fila f = LeerFila();
        EXPECT_EQ(f.aprobado, 0);
        EXPECT_EQ(f.clase, 2);
    }
}

TEST_F(Timbrado, NuncaDosVeces) {
    // The fake approves the first send but the answer is cut; the next send
    // gets the same approval.
    RespuestaSoap cortada = prueba::AprobacionSoap();
    // The fake registers the approval and then breaks off the answer, so the client cannot tell
    // that the document was accepted and has to send again.
    cortada.cortar = true;
    Falso({cortada, prueba::AprobacionSoap()});
    auto maestro = Factura();
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, QString());
    EXPECT_EQ(Llamadas(), 2);
    // Two requests but a single approval: the repeated send carried the same document number and
    // did not create a second one.
    EXPECT_EQ(fake_->Aprobaciones(kDoc), 1);
    EXPECT_EQ(LeerFila().aprobado, 1);
    DocumentoXml leido;
    const QString uuid = LeerCufe(kDoc, Dia(2024, 3, 15), leido, *trEstacion_);
    EXPECT_EQ(uuid.size(), 96);

    // Approved: stamping again makes no call and leaves the row.
    Timbrar(*maestro);
    EXPECT_EQ(Llamadas(), 2);
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(LeerCufe(kDoc, Dia(2024, 3, 15), leido, *trEstacion_), uuid);
}

TEST_F(Timbrado, FilaSinAprobarSeActualiza) {
    // The final insert was unguarded: a second stamping of the day failed on the key.
    Falso({CrudoSoap(503, "")});
    auto maestro = Factura();
    Timbrar(*maestro);
    EXPECT_EQ(LeerFila().clase, 2);
    // The new fake approves this time. The class 2 row left by the first stamping does not block
    // another attempt, unlike an approved one, and it is updated in place.
    Falso({prueba::AprobacionSoap()});
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, QString());
    EXPECT_EQ(Filas(), 1);
    const Fila f = LeerFila();
    EXPECT_EQ(f.aprobado, 1);
    EXPECT_EQ(f.clase, 0);
}

// Covers what is particular to notes: the row type is 4 for NC and 3 for ND, the message names the
// note, and a contingency of 1 writes a row of class 1 without calling the provider.
TEST_F(Timbrado, NotasYModos) {
    struct Caso {
        const char* nombre;
        const char* tipo;
        const char* estandar;
        qint16 contingencia;
        std::vector<RespuestaSoap> guion;
        int llamadas, clase, aprobado, tipoFila;
        QString mensaje;
    };
    const std::vector<Caso> casos{
        {"notaRechazada",
         "NC",
         "94",
         0,
         {prueba::ResultadoSoap(Rechazo())},
         1,
         2,
         0,
         4,
         QString::fromUtf8("\rError en el timbrado de la nota crédito electrónica. Documento inválido\rCódigo: FAK24\r"
                           "Mensaje: NIT del adquiriente\rCódigo: FAD06\rMensaje: Fecha fuera de rango.")},
        {"notaContingencia", "NC", "94", 1, {prueba::AprobacionSoap()}, 0, 1, 0, 4, QString()},
        {"notaCredito02", "NC", "02", 0, {prueba::AprobacionSoap()}, 1, 0, 1, 4, QString()},
        {"notaDebito", "ND", "00", 0, {prueba::AprobacionSoap()}, 1, 0, 1, 3, QString()},
        {"notaSinRespuesta", "NC", "94", 0, {CrudoSoap(500, "")}, 3, 2, 0, 4, MensajeTimbradoSinTerminar(true)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ejecutar(QStringLiteral("DELETE FROM FEL_CONTROL_DOCS"));
        // Clears copies from earlier cases, so that the check at the end of the loop speaks for
        // this case alone.
        QDir(carpeta_ + QStringLiteral("/programa/Tmp")).removeRecursively();
        Falso(c.guion);
        auto maestro = Factura(c.estandar);
        maestro->Edit();
        maestro->FieldByName(QStringLiteral("MODULO")).SetAsInteger(2);
        maestro->Post();
        Timbrar(*maestro, QLatin1String(c.tipo), c.contingencia);
        EXPECT_EQ(mensaje_, c.mensaje);
        EXPECT_EQ(Llamadas(), c.llamadas);
        const Fila f = LeerFila();
        ASSERT_TRUE(f.existe);
        EXPECT_EQ(f.clase, c.clase);
        EXPECT_EQ(f.aprobado, c.aprobado);
        EXPECT_EQ(f.tipo, c.tipoFila);
        if (c.llamadas == 0) {
            EXPECT_EQ(f.respuesta, QByteArray());
        }
        // A note's rejection keeps no inspection copy.
        EXPECT_FALSE(QFile::exists(CopiaTmp()));
    }
}

// The steps share one fake and one master, so the call count adds up: 0 after the untransmitted
// document, 1 after the approved one, and still 1 when the template fails. QUJD decodes to ABC,
// which rules out decoding as the cause of the storage message.
TEST_F(Timbrado, SinEnvioYFallasLocales) {
    Falso({prueba::AprobacionSoap(QStringLiteral("QUJD"))});
    // Not transmitted: a row of class 0 and no call.
    Ejecutar(QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_MODO_TRANSMISION = 0 WHERE FDO_TIPO_DOC = 'FE'"));
    auto maestro = Factura();
    Timbrar(*maestro);
    Fila f = LeerFila();
    EXPECT_EQ(f.clase, 0);
    EXPECT_EQ(f.aprobado, 0);
    EXPECT_EQ(f.respuesta, QByteArray());
    EXPECT_EQ(Llamadas(), 0);

    // No copy folder: approved all the same.
    Ejecutar(QStringLiteral("DELETE FROM FEL_CONTROL_DOCS"));
    Ejecutar(QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_MODO_TRANSMISION = 1 WHERE FDO_TIPO_DOC = 'FE'"));
    QDir(carpetaXml_).removeRecursively();
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, kMensajeArchivoNoAlmacenado);
    EXPECT_EQ(LeerFila().aprobado, 1);

    // A template that does not parse: no row, the inspection copy, the flag.
    Ejecutar(QStringLiteral("DELETE FROM FEL_CONTROL_DOCS"));
    // E01 is not closed, so the template is not well-formed XML and generation stops before
    // anything is sent.
    Plantilla(1, "<FACTURA><E01 Serie=\"\"></FACTURA>");
    trComun_->CommitRetaining();
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, MensajeGeneracionFallida(false));
    // Repeats the check with the literal text, because comparing with the function alone would not
    // notice a change in its wording.
    EXPECT_EQ(mensaje_, QString::fromUtf8("\rError en la generación del archivo de la factura electrónica."));
    // A local generation failure raises the flag; the provider failures in the other tests leave
    // it at 0.
    EXPECT_EQ(error_, 1);
    EXPECT_EQ(Filas(), 0);
    EXPECT_TRUE(QFile::exists(CopiaTmp()));
    EXPECT_EQ(Llamadas(), 1);

    // Not electronic: nothing at all.
    auto otra = Factura();
    otra->Edit();
    // XX stands for a prefix that is not set up as electronic. The step before left no rows, so a
    // count of 0 shows that this one wrote none.
    otra->FieldByName(QStringLiteral("PREFIJO")).SetAsString(QStringLiteral("XX"));
    otra->Post();
    Timbrar(*otra);
    EXPECT_EQ(mensaje_, QString());
    EXPECT_EQ(Filas(), 0);
}

TEST_F(Timbrado, ArchivoDevueltoQueNoDecodifica) {
    // Mended: a file that does not decode is not written (it used to be written empty).
    Falso({prueba::AprobacionSoap(QStringLiteral("QUJ D"))});
    auto maestro = Factura();
    Timbrar(*maestro);
    EXPECT_EQ(mensaje_, kMensajeArchivoNoAlmacenado);
    EXPECT_EQ(LeerFila().aprobado, 1);
    EXPECT_FALSE(QFile::exists(carpetaXml_ + QStringLiteral("/Archivo_FE00001234.xml")));
}

TEST(Base64, Decodificar) {
    struct Caso {
        const char* texto;
        QByteArray bytes;
        bool valido;
    };
    // Line breaks between groups are accepted, but not spaces, incomplete groups, or padding that
    // is misplaced or followed by more data. Empty text is valid and gives no bytes.
    const std::vector<Caso> casos{
        {"QUJD", "ABC", true}, {"QUI=", "AB", true},    {"QQ==", "A", true}, {"QUJ", "", false},
        {"QU D", "", false},   {"QQ==QUJD", "", false}, {"Q===", "", false}, {"QUJD\r\nQUJD", "ABCABC", true},
        {"", "", true},        {"QU=D", "", false},
    };
    for (const Caso& c : casos) {
        // Starts with leftover content, so the empty result expected for invalid text proves that
        // the decoder clears its output.
        QByteArray b = "sucio";
        EXPECT_EQ(DecodificarBase64(QLatin1String(c.texto), b), c.valido) << c.texto;
        EXPECT_EQ(b, c.bytes) << c.texto;
    }
    QByteArray todo;
    for (int i = 0; i < 256; ++i)
        todo.append(char(i));
    QByteArray b;
    EXPECT_TRUE(DecodificarBase64(CodificarBase64Lineas(todo), b));
    EXPECT_EQ(b, todo);
    // 256 bytes make 86 groups, or 344 characters: four lines of 76 and one of 40. Five parts also
    // means no line break after the last line, which would add an empty sixth.
    const QStringList lineas = CodificarBase64Lineas(todo).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.size(), 5);
    EXPECT_EQ(lineas[0].size(), 76);
}

// Reuses the stamping fixture for the PDF filing, which needs the same connection parameters, fake
// and certificate, plus method 6.
class RadicacionPdf : public Timbrado {
protected:
    QString Pdf(bool soloLectura = false) {
        const QString ruta = carpeta_ + QStringLiteral("/FE00001234.pdf");
        // The 9-byte header and 300 more bytes that run through all 256 values, including NUL, CR
        // and LF, would expose any handling of the file as text. The 309 bytes give 412 characters
        // of Base64, enough for several lines.
        QByteArray bytes("%PDF-1.4\n");
        for (int i = 0; i < 300; ++i)
            bytes.append(char(i % 256));
        prueba::EscribirBytes(ruta, bytes);
        if (soloLectura)
            QFile::setPermissions(ruta, QFileDevice::ReadOwner);
        return ruta;
    }
    // Filing reports through a log text and not an error code; it starts empty here, so what is
    // returned comes from this call.
    QString Radicar(const QString& pdf) {
        QString log;
        RadicarPdf(kDoc, Dia(2024, 3, 15), *trComun_, log, pdf, QStringLiteral("FE"), *trEstacion_);
        return log;
    }
};

TEST_F(RadicacionPdf, EnviaElPdfEnBase64) {
    Falso({}, {prueba::ResultadoSoap("Radicado OK")});
    const QString pdf = Pdf(true);  // read-only: filed all the same
    const QString carpetaPdf = carpeta_ + QStringLiteral("/pdf");
    QDir().mkpath(carpetaPdf);
    Ejecutar(QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_RUTA_PDF = '") + carpetaPdf + u'\'');
    EXPECT_EQ(Radicar(pdf), QStringLiteral("Radicado OK"));
    const auto p = fake_->Peticiones();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].operacion, QStringLiteral("RadicaPDF"));
    EXPECT_EQ(p[0].parametros.value(QStringLiteral("NoDocumento")), kDoc);
    EXPECT_EQ(p[0].parametros.value(QStringLiteral("TipoDocumento")), QStringLiteral("FE"));
    // The period is the year of the document date that Radicar() passes.
    EXPECT_EQ(p[0].parametros.value(QStringLiteral("Periodo")), QStringLiteral("2024"));
    const QString base64 = p[0].parametros.value(QStringLiteral("ArchivoBase64"));
    EXPECT_EQ(base64, CodificarBase64Lineas(prueba::LeerBytes(pdf)));
    // The first break sits after 76 characters and is still CR LF, so the line structure survives
    // the trip through the SOAP message.
    EXPECT_EQ(base64.indexOf(QStringLiteral("\r\n")), 76);
    EXPECT_EQ(prueba::LeerBytes(carpetaPdf + QStringLiteral("/FE00001234.pdf")), prueba::LeerBytes(pdf));
}

// Goes through the ways filing can stop and tells them apart by the log: just the address when
// there was nothing to send, the not-sent message when the connection is refused, and supplier -1
// when none is active.
TEST_F(RadicacionPdf, RegistroDeCadaPaso) {
    Falso({}, {prueba::ResultadoSoap("Radicado OK")});
    const QString url = fake_->Base(QStringLiteral("cofidi4_ws_co.asmx"));
    const QString pdf = Pdf();
    // A template without <#PDF#>: no call, the copy still made.
    const QString carpetaPdf = carpeta_ + QStringLiteral("/pdf");
    QDir().mkpath(carpetaPdf);
    Ejecutar(QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_RUTA_PDF = '") + carpetaPdf + u'\'');
    Metodo(6, QStringLiteral("<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Docu#>;<#Type#>;<#Year#>"));
    EXPECT_EQ(Radicar(pdf), QStringLiteral("URL: ") + url);
    EXPECT_EQ(Llamadas(), 0);
    EXPECT_TRUE(QFile::exists(carpetaPdf + QStringLiteral("/FE00001234.pdf")));
    // A PDF that cannot be read: no call.
    Metodo(6, QStringLiteral("<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Docu#>;<#Type#>;<#Year#>;<#PDF#>"));
    EXPECT_EQ(Radicar(carpeta_ + QStringLiteral("/no-existe.pdf")), QStringLiteral("URL: ") + url);
    EXPECT_EQ(Llamadas(), 0);
    // A refused call.
    Direccion(QStringLiteral("https://127.0.0.1:%1/x").arg(prueba::PuertoLibre()));
    EXPECT_EQ(Radicar(pdf), kMensajePdfNoEnviado);
    // No provider in force.
    Ejecutar(QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_ESTADO = 0"));
    EXPECT_EQ(Radicar(pdf), QStringLiteral("Supplier: -1"));
}

}  // namespace
