// The send log as the back office reads it, without widgets: the provider's
// answers and acknowledgements read, the report's lists, the pending
// documents, the files of one document and the bulk export, on copies of the
// shared store and its common database; the acknowledgements downloaded from
// the loopback fake of the provider's SOAP service over HTTPS.
#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "common/ClientDataSet.h"
#include "tests/backoffice/einvoicing/DocumentosFel.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/BasesCompartidas.h"
#include "till/einvoice/ServicioFE.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

using namespace fel;
using plataforma::DocumentoXml;
using prueba::RespuestaSoap;
using prueba_fel::Acuse;
using prueba_fel::RespuestaAcuses;

// Key under which Falso() registers its queue of answers. The fake records a request by the bare
// operation name, so the tests compare that with "DescargaAcuse" and not with this longer text.
const QString kAccion = kEspacioNombresFE + QStringLiteral("DescargaAcuse");

// The answers are read as text and not as a parsed document: the first row's tag is never closed
// and its UUID still comes out. FechaTimbrado gives the reception date and fechaHoraExpedicion the
// issue date, each with its T turned into a blank. An attribute that is absent leaves its field
// empty without disturbing the others.
TEST(DocumentosFel, DatosDeLaRespuesta) {
    const struct {
        const char* respuesta;
        const char* cufe;
        const char* emision;
        const char* recepcion;
    } casos[] = {
        {"<CFDTimbre UUID=\"abc\" FechaTimbrado=\"2026-01-02T10:11:12\"", "abc", "", "2026-01-02 10:11:12"},
        {"<CFD><CFDTimbre UUID=\"x1\" fechaHoraExpedicion=\"2026-01-02T09:00:00\"/></CFD>", "x1", "2026-01-02 09:00:00",
         ""},
        // A value whose closing quote was cut off is left empty.
        {"<CFDTimbre UUID=\"abc", "", "", ""},
        {"   ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : casos) {
        const TDatosRespuesta d = LeerDatosRespuesta(QString::fromUtf8(c.respuesta));
        EXPECT_EQ(d.Cufe, QString::fromUtf8(c.cufe)) << c.respuesta;
        EXPECT_EQ(d.FechaEmision, QString::fromUtf8(c.emision)) << c.respuesta;
        EXPECT_EQ(d.FechaRecepcion, QString::fromUtf8(c.recepcion)) << c.respuesta;
    }
    // An approval of 1 decides alone, even with no answer stored. Otherwise the answer decides
    // between "not sent" and "not approved", and blanks do not count as one: 60 blanks mean not
    // sent, while 49 blanks and "<CFD/>", only 55 bytes, mean the provider did answer. Length by
    // itself therefore cannot tell the two apart.
    EXPECT_EQ(EstadoDocumento(1, {}), kAprobado);
    EXPECT_EQ(EstadoDocumento(0, QByteArray(60, ' ')), kNoEnviado);
    EXPECT_EQ(EstadoDocumento(2, {}), kNoEnviado);
    EXPECT_EQ(EstadoDocumento(0, QByteArray(49, ' ') + "<CFD/>"), kNoAprobado);
    // The QR text keeps its parts apart with a carriage return, and the address is taken from
    // whichever part holds it. A text without an address gives an empty string, not the whole
    // text.
    EXPECT_EQ(UrlDian(QStringLiteral("NumFac: 1\rhttps://dian.invalid/q?k=1")),
              QStringLiteral("https://dian.invalid/q?k=1"));
    EXPECT_EQ(UrlDian(QStringLiteral("NumFac: 1")), QString());
    // The codes do not follow the order of the types, so joining them pins the whole mapping at
    // once: 1 gives 01, 2 gives 05, 3 gives 00 and 4 gives 02. The comma at the end of the
    // expected text is the empty code of type 5, which has none.
    const QStringList tipos{TipoDocumentoProveedor(1), TipoDocumentoProveedor(2), TipoDocumentoProveedor(3),
                            TipoDocumentoProveedor(4), TipoDocumentoProveedor(5)};
    EXPECT_EQ(tipos.join(u','), QStringLiteral("01,05,00,02,"));
}

// HayAcusesRecibo and SinAcusesRecibo are not opposites. A refusal, an error page or a declared
// entity answers no to both: nothing can be stored, but neither has the provider said that there
// are no acknowledgements.
TEST(DocumentosFel, AcusesDeUnaRespuesta) {
    const QString dos =
        RespuestaAcuses({Acuse(QStringLiteral("FE123"), QStringLiteral("030"), QStringLiteral("2026-01-11T08:00:00")),
                         Acuse(QStringLiteral("FE124"), QStringLiteral("032"), QStringLiteral("2026-01-11T09:00:00"))});
    const struct {
        const char* caso;
        QString respuesta;
        bool hay;
        bool sin;  // SinAcusesRecibo of the text behind the declaration
    } casos[] = {
        {"dos acuses", dos, true, false},
        {"acceso denegado", QStringLiteral("acceso denegado"), false, false},
        {"ACCESO DENEGADO", QStringLiteral(" ACCESO DENEGADO "), false, false},
        {"ninguno en texto", QStringLiteral("Error: no se encontraron acuses para el documento"), false, true},
        // An error page is no acknowledgement, though the rule for texts that
        // are not XML would not call it empty.
        {"pagina de error", QStringLiteral("<html><body>Servicio no disponible"), false, false},
        {"xml sin acuses", QStringLiteral("<Acuses><Otro/></Acuses>"), false, true},
        {"vacia", QString(), false, true},
        // A declared entity is refused, never resolved; an outside subset is never read.
        {"entidad",
         QStringLiteral("<!DOCTYPE Acuses [<!ENTITY x \"FE123\">]><Acuses><ApplicationResponse><cbc:ID>&x;"
                        "</cbc:ID></ApplicationResponse></Acuses>"),
         false, false},
        {"declaracion de tipo",
         QStringLiteral("<!DOCTYPE Acuses SYSTEM \"file:///etc/passwd\"><Acuses><ApplicationResponse/></Acuses>"), true,
         false},
    };
    // One DocumentoXml serves both calls, so HayAcusesRecibo has to run first. It is declared
    // inside the loop so that no case can see the document of the case before it.
    for (const auto& c : casos) {
        DocumentoXml xml;
        EXPECT_EQ(HayAcusesRecibo(c.respuesta, xml), c.hay) << c.caso;
        // The second question takes the text with the XML declaration in front, the form in which
        // answers are stored, and is put only to answers that have some text.
        if (!c.respuesta.isEmpty()) {
            EXPECT_EQ(SinAcusesRecibo(RespuestaCompleta(c.respuesta), xml), c.sin) << c.caso;
        }
    }

    // The summary is lines parted by carriage returns, with "Estado" twice: first the code, then
    // its wording, here 030 and "Acuse de recibo". An acknowledgement without data and a text that
    // is not XML both give an empty summary and no exception, so a caller can take an empty
    // summary as nothing to show.
    EXPECT_EQ(ResumenAcuseRecibo(RespuestaCompleta(RespuestaAcuses(
                  {Acuse(QStringLiteral("FE123"), QStringLiteral("030"), QStringLiteral("2026-01-11T08:00:00"))}))),
              QStringLiteral("Estado: 030\rEstado: Acuse de recibo\rFecha: 2026-01-11T08:00:00"));
    EXPECT_EQ(ResumenAcuseRecibo("<Respuesta><ApplicationResponse/></Respuesta>"), QString());
    EXPECT_EQ(ResumenAcuseRecibo("no es xml"), QString());
}

TEST(DocumentosFel, TiemposNumerosYNombres) {
    // The whole part is the days and the fraction the time: 2.25 is 2 days and 0.25 * 24 = 6
    // hours. Only 2 and up take the plural, and a negative span, as when the clocks disagree,
    // shows as zero. 3661 seconds must come out as 01:01:01 although the division by 86400 is not
    // exact in a double.
    const struct {
        double dias;
        const char* texto;
    } tiempos[] = {{0.5, "0 día 12:00:00 horas"},
                   {1.0, "1 día 00:00:00 horas"},
                   {2.25, "2 días 06:00:00 horas"},
                   {1.0 / 86400.0 * 3661, "0 día 01:01:01 horas"},
                   {-0.1, "0 día 00:00:00 horas"}};
    for (const auto& t : tiempos)
        EXPECT_EQ(TiempoTranscurrido(t.dias), QString::fromUtf8(t.texto)) << t.dias;

    // The date and the time may be parted by a blank or by a T, and a date alone stands for
    // midnight. A missing or unreadable Fecha gives an invalid QDateTime, which the caller has to
    // test before doing sums with it.
    EXPECT_EQ(FechaEmisionEnvio("<E01 Fecha=\"2026-01-10 09:30:15\" Folio=\"1\"/>"),
              QDateTime(QDate(2026, 1, 10), QTime(9, 30, 15)));
    EXPECT_EQ(FechaEmisionEnvio("<E01 Fecha=\"2026-01-10T09:30:15\"/>"),
              QDateTime(QDate(2026, 1, 10), QTime(9, 30, 15)));
    EXPECT_EQ(FechaEmisionEnvio("<E01 Fecha=\"2026-01-10\" Folio=\"1\"/>"), QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    EXPECT_FALSE(FechaEmisionEnvio("<E01 Fecha=\"ayer\"/>").isValid());
    EXPECT_FALSE(FechaEmisionEnvio("<E01 Folio=\"1\"/>").isValid());

    // The number starts behind a prefix four characters wide, padded with blanks when shorter: "FX
    // 15" gives 15 and "FACT0000020" gives 20 without its zeros. The result says whether n can be
    // used; a letter among the digits or a text with nothing behind the prefix gives false.
    qint64 n = 0;
    EXPECT_TRUE(NumeroDocumento(QStringLiteral("FX  15"), n));
    EXPECT_EQ(n, 15);
    EXPECT_TRUE(NumeroDocumento(QStringLiteral("FACT0000020"), n));
    EXPECT_EQ(n, 20);
    EXPECT_FALSE(NumeroDocumento(QStringLiteral("FX  1A"), n));
    EXPECT_FALSE(NumeroDocumento(QStringLiteral("FX"), n));

    // A name taken from the send log never leaves the folder.
    EXPECT_EQ(NombreArchivoDocumento(QStringLiteral("Envio_"), QStringLiteral("FE  123")),
              QStringLiteral("Envio_FE  123"));
    // Both kinds of slash are tried, since either may part folders depending on the platform, and
    // so is a name made of dots alone. The check is on what the name may not contain, leaving the
    // choice of replacement characters open.
    for (const char* malo : {"../../etc/x", "..\\..\\x", "a/b", "...."}) {
        const QString nombre = NombreArchivoDocumento(QStringLiteral("Archivo_"), QString::fromLatin1(malo));
        EXPECT_FALSE(nombre.contains(u'/') || nombre.contains(u'\\') || nombre.contains(QStringLiteral("..")))
            << nombre.toStdString();
    }
}

TEST(DocumentosFel, ResumenDelEnvio) {
    // The expected text is held as Latin-1 and opened without QIODevice::Text, so the comparison
    // is byte by byte and a changed line ending or accent fails it. ESPERADO_DIR is a macro
    // holding a string literal, joined to the file name by the preprocessor.
    QFile esperado(QStringLiteral(ESPERADO_DIR "/resumen_envio.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(ResumenEnvio(prueba_fel::EnvioFactura()).toLatin1(), esperado.readAll());
    // A block whose element is missing is left out; the total has no line end.
    EXPECT_EQ(ResumenEnvio("<F><E01 FolioInterno=\"X1\" Fecha=\"f\" Monto=\"5\"/></F>"),
              QStringLiteral("Tipo y número: X1\rFecha: f\rResumen de valores: \r  Subtotal: \r  Descuento: \r  IVA: "
                             "\r  Total: 5"));
    // Unlike ResumenAcuseRecibo, which answers a text that is not XML with an empty string, this
    // one throws, so its callers need a handler.
    EXPECT_THROW(ResumenEnvio("no es xml"), plataforma::ErrorXml);
}

// A copy of the shared store and common database with the send log of
// DocumentosFel.h, the back office's settings of its own and the fake's
// certificate trusted.
class DocumentosFelBase : public prueba::PruebaConMensajes {
protected:
    // The order matters. The base class comes first because carpeta_ is used right after it, and
    // the settings variable is set before anything that may read the settings. The seed goes in
    // before the two transactions start, so that their view of the data includes it.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        tienda_.Open(
            prueba::ConexionLocal(prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/tienda.pjq"))));
        comun_.Open(
            prueba::ConexionLocal(prueba::CopiarBase(prueba::Base::Comun, carpeta_ + QStringLiteral("/comun.zvq"))));
        prueba_fel::Sembrar(tienda_, comun_);
        // A failure here leaves SetUp with tr_ and trComun_ still null. GoogleTest then skips the
        // test body but still runs TearDown, which copes because resetting a null pointer does
        // nothing.
        ASSERT_TRUE(prueba_fel::AjustarServicio());
        tr_ = std::make_unique<fb::Transaction>(tienda_);
        trComun_ = std::make_unique<fb::Transaction>(comun_, fb::Transaction::Modo::SoloLectura);
        tr_->StartTransaction();
        trComun_->StartTransaction();
    }
    // The transactions go before the databases they were opened on are closed. The environment
    // belongs to the whole process, so variables left set would reach the next test; the base
    // class, set up first, is taken down last.
    void TearDown() override {
        falso_.reset();
        tr_.reset();
        trComun_.reset();
        tienda_.Close();
        comun_.Close();
        qunsetenv("QUORVI_CA_FILE");
        qunsetenv("QUORVI_REGISTRY");
        PruebaConMensajes::TearDown();
    }
    // The fake with these answers to DescargaAcuse, the address pointed at it.
    void Falso(const std::vector<RespuestaSoap>& respuestas) {
        // The answers are a queue, given out one per call in the order listed. A test that adds a
        // call in the middle shifts the answers of those after it.
        falso_ = std::make_unique<prueba::ProveedorFalso>(
            carpeta_ + QStringLiteral("/falso"), QMap<QString, std::vector<RespuestaSoap>>{{kAccion, respuestas}});
        // The address can be written only now, since it is the running fake that supplies it.
        // CommitRetaining then makes it lasting while tr_ stays open, so the tests go on with it
        // without starting it again.
        GrabarParametroConexion(1, kParametroDireccion, falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")), *tr_);
        tr_->CommitRetaining();
    }
    // Runs inside tr_ and does not commit: what is read later through tr_ sees the change, another
    // transaction does not.
    void Ejecutar(const QString& sql) { tienda_.ExecuteImmediate(*tr_, sql); }
    // The stored bytes as they are, for a document of the seeded day. It reads through tr_, so an
    // acknowledgement just stored is seen before any commit.
    QByteArray AcuseGuardado(const char* documento) {
        return LeerColumnaControl(*tr_, QString::fromLatin1(documento), FechaAPeriodo(prueba_fel::kDia),
                                  TColumnaControl::Acuse);
    }

    // Declared ahead of the transactions because members are destroyed in reverse order: a
    // transaction must not outlive its database.
    fb::Database tienda_, comun_;
    std::unique_ptr<fb::Transaction> tr_, trComun_;
    std::unique_ptr<prueba::ProveedorFalso> falso_;
};

TEST_F(DocumentosFelBase, ListasDelInforme) {
    // A period is a whole number that counts days, so dia + 1 further down is the following day.
    const qint32 dia = FechaAPeriodo(prueba_fel::kDia);
    datos::TClientDataSet facturas, notas;
    LeerDocumentosElectronicos(*tr_, dia, dia, false, facturas);
    LeerDocumentosElectronicos(*tr_, dia, dia, true, notas);
    auto texto = [](datos::TClientDataSet& ds, const char* campo) {
        return ds.FieldByName(QLatin1String(campo)).DisplayText();
    };
    // Ten columns joined with bars, taken from the text shown on screen and not from the stored
    // value, so the wording of the status and of the acknowledgement is covered as well. An empty
    // column keeps its place, which is why FE  125 has four bars in a row before its last column.
    auto fila = [&](datos::TClientDataSet& ds) {
        return QStringList{texto(ds, "FCD_DOCUMENTO"), texto(ds, "STATUS"),        texto(ds, "FCD_CLASE"),
                           texto(ds, "IDENTIDAD"),     texto(ds, "NOM_CLIENTE"),   texto(ds, "VENDEDOR"),
                           texto(ds, "CUFE"),          texto(ds, "FECHA_EMISION"), texto(ds, "FECHA_RECEPCION"),
                           texto(ds, "HAS_ACKNREC")}
            .join(u'|');
    };
    QStringList filas;
    for (facturas.First(); !facturas.Eof(); facturas.Next())
        filas << fila(facturas);
    EXPECT_EQ(filas, (QStringList{
                         "FE  123|Aprobado|Corriente|800100200|ALMACENES EL SOL|ANA GOMEZ|cufe-123|2026-01-10 09:00:00|"
                         "2026-01-10 10:11:12|No recibido",
                         "FE  124|Aprobado|Contingencia|79123456|PEDRO PEREZ|ANA GOMEZ|cufe-124|2026-01-10 09:00:00|"
                         "2026-01-10 10:11:12|No recibido",
                         // Never answered: not sent, whatever FCD_APROBADO says.
                         "FE  125|No enviado|Corriente|79123456|PEDRO PEREZ|ANA GOMEZ||||No recibido",
                         "FE  126|No aprobado|Corriente|79123456|PEDRO PEREZ|ANA GOMEZ||||No recibido",
                         // An acknowledgement without a summary does not count.
                         "FE  127|Aprobado|Corriente|79123456|PEDRO PEREZ|ANA GOMEZ|cufe-127|2026-01-10 09:00:00|"
                         "2026-01-10 10:11:12|No recibido"}));
    ASSERT_TRUE(facturas.Locate(QStringLiteral("FCD_DOCUMENTO"), {QStringLiteral("FE  123")}));
    EXPECT_EQ(texto(facturas, "URL_DIAN"),
              QStringLiteral("https://catalogo-vpfe.dian.gov.co/document/searchqr?documentkey=abc"));

    filas.clear();
    // Notes carry one more column, the invoice they refer to. NAE1 3 has neither customer nor
    // invoice and is listed all the same, so missing related data must not drop a row.
    for (notas.First(); !notas.Eof(); notas.Next())
        filas << fila(notas) + u'|' + texto(notas, "FACTURA");
    EXPECT_EQ(filas, (QStringList{"DEV1 10|Aprobado|Corriente|800100200|ALMACENES EL SOL||cude-10|2026-01-10 09:00:00|"
                                  "2026-01-10 10:11:12|No recibido|FE",
                                  "NAE1 3|No enviado|Corriente|||||||No recibido|"}));
    // Another day lists nothing.
    LeerDocumentosElectronicos(*tr_, dia + 1, dia + 5, false, facturas);
    // The dataset still held the five invoices of the first reading; a new reading replaces its
    // rows and does not add to them.
    EXPECT_EQ(facturas.RecordCount(), 0);
}

TEST_F(DocumentosFelBase, PendientesPorGrupo) {
    // Two hours ago by the clock of this run, because the elapsed time is measured against the
    // present moment and a fixed date would give another result each day.
    const QDateTime hace = QDateTime::currentDateTime().addSecs(-2 * 3600);
    fb::Query q(tienda_, *tr_,
                QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_ENVIO = :E WHERE FCD_DOCUMENTO = 'FE  126'"));
    q.ParamByName(QStringLiteral("E")) = QVariant(
        QByteArray("<F><E01 Fecha=\"") + hace.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + "\"/></F>");
    q.ExecQuery();
    datos::TClientDataSet ds;
    // The walk ends with the cursor on the last row. With a single row listed, the fields read
    // after calling this are those of that row.
    auto documentos = [&ds] {
        QStringList d;
        for (ds.First(); !ds.Eof(); ds.Next())
            d << ds.FieldByName(QStringLiteral("FCD_DOCUMENTO")).AsString() + u'|' +
                     ds.FieldByName(QStringLiteral("FCD_FECHA")).DisplayText() + u'|' +
                     ds.FieldByName(QStringLiteral("NOMBRE")).AsString();
        return d;
    };
    // The second argument picks the group: 2 lists what was never answered, here FE  125, and 0
    // what was answered but not approved, here FE  126. Group 1 finds nothing, although the seed
    // holds approved invoices.
    LeerDocumentosPendientes(*tr_, 2, ds);
    EXPECT_EQ(documentos(), QStringList{QStringLiteral("FE  125|10/01/2026|PEDRO PEREZ")});
    // Nothing readable sent: issued now, next to nothing elapsed.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("TIEMPO")).AsString().startsWith(QStringLiteral("0 día 00:0")))
        << ds.FieldByName(QStringLiteral("TIEMPO")).AsString().toStdString();
    LeerDocumentosPendientes(*tr_, 0, ds);
    EXPECT_EQ(documentos(), QStringList{QStringLiteral("FE  126|10/01/2026|PEDRO PEREZ")});
    // Either hour is accepted because the span is two hours give or take the part of a second cut
    // off when the date was written: 01:59:59 is as right as 02:00:00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0 día 0[12]:[0-9]{2}:[0-9]{2} horas$"))
                    .match(ds.FieldByName(QStringLiteral("TIEMPO")).AsString())
                    .hasMatch())
        << ds.FieldByName(QStringLiteral("TIEMPO")).AsString().toStdString();
    // The date was stored to the second, so the expected value is rebuilt without the milliseconds
    // that hace still has.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("O_TIME")).AsDateTime(),
              QDateTime(hace.date(), QTime(hace.time().hour(), hace.time().minute(), hace.time().second())));
    LeerDocumentosPendientes(*tr_, 1, ds);
    EXPECT_TRUE(documentos().isEmpty());

    // Group 1 left the dataset empty, and marking needs a row to work on, so group 0 is read
    // again.
    LeerDocumentosPendientes(*tr_, 0, ds);
    MarcarEnvio(ds, true);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("O_SEND")).AsInteger(), 1);
    MarcarEnvio(ds, false);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("O_SEND")).AsInteger(), 0);
}

TEST_F(DocumentosFelBase, ExportacionEnBloque) {
    using prueba_fel::Control;
    const QByteArray sinArchivo = RespuestaCompleta(QStringLiteral("<CFD><INVOICE status=\"00\"/></CFD>"));
    // Each row tries one reason to be exported or left out: 15 lies in the range, 1A has no usable
    // number, 30 lies above the range, 16 is approved but its answer holds no file, the next tries
    // to climb out of the folder, and 17 is not approved.
    for (const Control& c :
         {Control{"FX  15", 1, 0, 1, prueba_fel::RespuestaAprobada(QStringLiteral("a")), {}, nullptr, nullptr},
          Control{"FX  1A", 1, 0, 1, prueba_fel::RespuestaAprobada(QStringLiteral("b")), {}, nullptr, nullptr},
          Control{"FX  30", 1, 0, 1, prueba_fel::RespuestaAprobada(QStringLiteral("c")), {}, nullptr, nullptr},
          Control{"FX  16", 1, 0, 1, sinArchivo, {}, nullptr, nullptr},
          Control{"FX  ../../fuera", 1, 0, 1, prueba_fel::RespuestaAprobada(QStringLiteral("d")), {}, nullptr, nullptr},
          Control{"FX  17", 1, 0, 0, prueba_fel::RespuestaAprobada(QStringLiteral("e")), {}, nullptr, nullptr}})
        prueba_fel::Documento(tienda_, *tr_, c);
    // The store's invoice prefix is what gives type FE its name in the list below. FX matches
    // nothing and is still offered, with an empty name.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET PREFIJO_FACTURA = 'FE'"));

    QStringList tipos;
    for (const TTipoExportable& t : TiposExportables(*tr_))
        tipos << t.Tipo + u'=' + t.Nombre;
    // Sorted so that the comparison does not depend on the order in which the types are read.
    // Types keep their padding to four characters, and the export has to be given them in that
    // form.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("DEV1=Devolución de Factura Caja 1"),
                                  QStringLiteral("FE  =Factura Electrónica POS"), QStringLiteral("FX  =")}));

    // Two levels below the test's own folder, so that a file climbing out with "../" would land
    // where the checks further down look for it.
    const QString carpeta = carpeta_ + QStringLiteral("/xml/destino");
    QDir().mkpath(carpeta);
    auto archivos = [&carpeta] {
        QStringList a = QDir(carpeta).entryList(QDir::Files, QDir::Name);
        return a;
    };
    TExportacionXml p;
    p.Tipo = QStringLiteral("FX  ");
    p.Carpeta = carpeta;
    p.RangoNumeros = true;
    p.Desde = 10;
    p.Hasta = 20;
    int pasos = 0;
    // From 10 to 20 only FX  15 is written: 30 is outside, 1A and the "../" name have no number to
    // compare, and 16 has nothing to write. The result counts files written, while the callback
    // counts rows gone through, so the two differ.
    EXPECT_EQ(ExportarXmlEnBloque(*tr_, p, [&pasos](int, int) { ++pasos; }), 1);
    EXPECT_EQ(archivos(), QStringList{QStringLiteral("Archivo_FX  15.xml")});
    EXPECT_EQ(pasos, 5);  // the approved rows of the type
    EXPECT_EQ(prueba::LeerBytes(carpeta + QStringLiteral("/Archivo_FX  15.xml")), prueba_fel::kArchivoTimbrado);

    // Every number: the one with letters too, and the one named with "../"
    // inside the folder.
    p.RangoNumeros = false;
    // Desde and Hasta keep their values but no longer count once RangoNumeros is off. The four
    // files are 15, 1A, 30 and the "../" one; 15 is written again under the same name, so the
    // folder holds four and not five.
    EXPECT_EQ(ExportarXmlEnBloque(*tr_, p), 4);
    EXPECT_EQ(archivos().size(), 4);
    EXPECT_TRUE(archivos().contains(QStringLiteral("Archivo_FX  1A.xml")));
    EXPECT_TRUE(QDir(carpeta_ + QStringLiteral("/xml")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(carpeta_ + QStringLiteral("/fuera.xml")));

    p.RangoFechas = true;
    // The seeded rows are all of kDia, so a range of just the following day, both ends included,
    // must find none.
    p.FechaDesde = p.FechaHasta = prueba_fel::kDia.addDays(1);
    EXPECT_EQ(ExportarXmlEnBloque(*tr_, p), 0);

    // An answer that is not XML stops the export; what was written stays.
    Ejecutar(QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_RESPUESTA = 'no es xml' WHERE FCD_DOCUMENTO = 'FX  30'"));
    // Emptied first, so that a file found after the exception can only come from the run that
    // failed. The date range also has to be off again, or no row would reach the broken answer.
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    p.RangoFechas = false;
    EXPECT_THROW(ExportarXmlEnBloque(*tr_, p), plataforma::ErrorXml);
    EXPECT_FALSE(archivos().isEmpty());
}

TEST_F(DocumentosFelBase, DescargaDeAcusesDelProveedor) {
    const QString dos =
        RespuestaAcuses({Acuse(QStringLiteral("FE123"), QStringLiteral("030"), QStringLiteral("2026-01-11T08:00:00")),
                         Acuse(QStringLiteral("FE124"), QStringLiteral("032"), QStringLiteral("2026-01-11T09:00:00"))});
    const QString uno =
        RespuestaAcuses({Acuse(QStringLiteral("FE126"), QStringLiteral("031"), QStringLiteral("2026-01-12T08:00:00"))});
    // Held back longer than the client is willing to wait, so the call ends in the client's own
    // timeout and not in an answer.
    RespuestaSoap espera = prueba::ResultadoSoap(uno.toUtf8());
    espera.http.espera = 4;
    RespuestaSoap falla;
    falla.falla = true;
    // Seven answers for seven calls: the first for the bulk download, the second for FE  126
    // alone, the next three for the loop over FE  123, and the fault and the stall for the last
    // two bulk downloads.
    Falso({prueba::ResultadoSoap(dos.toUtf8()), prueba::ResultadoSoap(uno.toUtf8()),
           prueba::ResultadoSoap("acceso denegado"), prueba::ResultadoSoap("NO SE ENCONTRARON ACUSES"),
           prueba::ResultadoSoap("<html><body>Servicio no disponible"), falla, espera});
    const qint32 hoy = FechaAPeriodo(QDate::currentDate());
    const qint32 dia = FechaAPeriodo(prueba_fel::kDia);

    // Every pending one: each acknowledgement in the row its ID names.
    std::vector<std::pair<int, int>> pasos;
    // The provider writes the ID as FE123 while the log has FE  123, so the match has to allow for
    // the padding. The result is the number of acknowledgements stored, and the callback gets the
    // one reached and the total.
    EXPECT_EQ(DescargarAcusesPendientes(hoy, *trComun_, *tr_, [&pasos](int h, int t) { pasos.emplace_back(h, t); }), 2);
    EXPECT_EQ(pasos, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    tr_->CommitRetaining();
    datos::TClientDataSet ds;
    LeerDocumentosElectronicos(*tr_, dia, dia, false, ds);
    for (const char* d : {"FE  123", "FE  124"}) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("FCD_DOCUMENTO"), {QString::fromLatin1(d)}));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("HAS_ACKNREC")).DisplayText(), QStringLiteral("Recibido")) << d;
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("AKNREC_DATA1")).AsString().startsWith(QStringLiteral("Estado: 03")))
            << d;
        EXPECT_TRUE(
            ds.FieldByName(QStringLiteral("AKNREC_DATA1")).AsString().contains(QStringLiteral("\rFecha: 2026-01-11T0")))
            << d;
    }
    EXPECT_TRUE(AcuseGuardado("FE  123").startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // The root stored with the acknowledgement declares the cbc prefix. Without that declaration
    // the cbc: names inside could not be resolved when the text is parsed again for its summary.
    EXPECT_TRUE(AcuseGuardado("FE  123").contains("<Respuesta xmlns:cbc=\"urn:cbc\""));
    EXPECT_TRUE(AcuseGuardado("FE  125").isEmpty());
    std::vector<prueba::PeticionRecibida> p = falso_->Peticiones();
    // A single request serves all pending documents: the number and the type go out empty, and the
    // period is just the year of the day passed in.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].operacion, QStringLiteral("DescargaAcuse"));
    EXPECT_EQ(p[0].parametros, (QMap<QString, QString>{{"Empresa", "EMPRESA01"},
                                                       {"Usuario", "usuario-tienda"},
                                                       {"Pwd", prueba_fel::kClave},
                                                       {"NoDocumento", ""},
                                                       {"TipoDocumento", ""},
                                                       {"Periodo", QString::number(QDate::currentDate().year())}}));
    // Deciphered for the call only.
    EXPECT_NE(
        prueba::Valor(tienda_, QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = 3")),
        prueba_fel::kClave);

    // One document: stored behind the declaration, asked with its type and year.
    EXPECT_TRUE(DescargarAcuseDocumento(QStringLiteral("FE  126"), dia, 1, *trComun_, *tr_));
    // For a single document the whole answer is stored, not a part cut out of it as in the bulk
    // download.
    EXPECT_EQ(AcuseGuardado("FE  126"), RespuestaCompleta(uno));
    p = falso_->Peticiones();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].parametros.value(QStringLiteral("NoDocumento")), QStringLiteral("FE  126"));
    EXPECT_EQ(p[1].parametros.value(QStringLiteral("TipoDocumento")), QStringLiteral("01"));
    EXPECT_EQ(p[1].parametros.value(QStringLiteral("Periodo")), QStringLiteral("2026"));

    // Denied, none, an error page: nothing stored, the stored one kept.
    const QByteArray antes = AcuseGuardado("FE  123");
    // Each turn takes the next answer of the queue: the refusal, the text saying there are none,
    // and the error page. All three return false without throwing.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(DescargarAcuseDocumento(QStringLiteral("FE  123"), dia, 1, *trComun_, *tr_)) << i;
    EXPECT_EQ(AcuseGuardado("FE  123"), antes);
    // A fault and a stall fail.
    EXPECT_THROW(DescargarAcusesPendientes(hoy, *trComun_, *tr_), ErrorServicioFE);
    EXPECT_THROW(DescargarAcusesPendientes(hoy, *trComun_, *tr_), ErrorServicioFE);
    // One bulk call, one for FE  126, three in the loop and two that failed: 1 + 1 + 3 + 2 = 7.
    // The failed ones reached the fake once each, so a failure is not tried again.
    EXPECT_EQ(falso_->Peticiones().size(), 7u);
}

TEST_F(DocumentosFelBase, DireccionYProveedorDeLaDescarga) {
    Falso({prueba::ResultadoSoap("acceso denegado")});
    const QString url = falso_->Base(QStringLiteral("cofidi4_ws_co.asmx"));
    // A till in tests sends the download to its test address.
    GrabarParametroConexion(1, kParametroDireccion, QStringLiteral("https://127.0.0.1:1/nada.asmx"), *tr_);
    // The ordinary address now points at a port where the fake does not listen, so an answer can
    // arrive only if the till's test address was chosen.
    fb::Query q(tienda_, *tr_, QStringLiteral("UPDATE CAJA SET PRUEBAS_FEE = 'S', URL_PRUEBAS_FE_DE = :U"));
    q.ParamByName(QStringLiteral("U")).SetString(url);
    q.ExecQuery();
    EXPECT_EQ(DireccionAcuses(1, *tr_), url);
    const qint32 hoy = FechaAPeriodo(QDate::currentDate());
    // The provider's text comes back as it is, refusal included; judging it is left to the callers
    // that store acknowledgements.
    EXPECT_EQ(ObtenerAcuseRecibo({}, hoy, *trComun_, {}, *tr_), QStringLiteral("acceso denegado"));
    EXPECT_EQ(falso_->Peticiones().size(), 1u);

    // A certificate QUORVI_CA_FILE does not vouch for reaches no handler.
    qunsetenv("QUORVI_CA_FILE");
    EXPECT_THROW(ObtenerAcuseRecibo({}, hoy, *trComun_, {}, *tr_), ErrorServicioFE);
    // Still one request: the connection is refused during the TLS handshake, before any
    // credentials are sent.
    EXPECT_EQ(falso_->Peticiones().size(), 1u);

    // No provider in force on the day, or another provider: no call at all.
    EXPECT_EQ(ObtenerAcuseRecibo({}, FechaAPeriodo(prueba_fel::kInicioProveedor.addDays(-1)), *trComun_, {}, *tr_),
              QString());
    Ejecutar(QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_COD_PROVEEDOR = 2"));
    // QUORVI_CA_FILE is still unset, so a call that was attempted would throw as above. An empty
    // result therefore shows that none was tried, which the unchanged count confirms.
    EXPECT_EQ(ObtenerAcuseRecibo({}, hoy, *trComun_, {}, *tr_), QString());
    EXPECT_EQ(falso_->Peticiones().size(), 1u);
}

}  // namespace
