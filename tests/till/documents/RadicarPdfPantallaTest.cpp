// The PDF of an electronic document from a real capture screen on a started
// till (embedded engine): rendered through its layout into the install
// folder, filed with the loopback fake provider under the identifier without
// blanks, read back with pdfinfo and pdfimages from what the provider got,
// then deleted, and the log line appended.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/printing/DatosImpresionCaja.h"

#include "tests/support/EntornoQt.h"
#include "tests/till/core/TimbradoPrueba.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Collects only standard output. A program that fails to start or runs past the limit is recorded
// without stopping the test, and the caller gets whatever text was read, so its pattern check
// fails as well.
QString Salida(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(prueba::kEsperaMaxima)) << programa.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RadicacionPantalla : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a till that did not start.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        prueba::PrepararTimbrado(dm_->ConexionEstacion(), dm_->ConexionXX(), {});
        prueba::PrepararRadicacion(dm_->ConexionXX());
        // A layout of a title and the customer (variable 14).
        Estacion(
            QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, ANCHO, ALTO, CODIGO_USUARIO) VALUES (990, "
                           "'PDF', 400, 600, 1)"));
        // VALOR11 ties an element to a printing variable: the title leaves it NULL and carries its
        // words in TEXTO, while Campo1 holds 14 and takes its text from the data row.
        const QString forma = QStringLiteral(
            "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, CLASE, CADENA01, VALOR01, VALOR02, VALOR03, VALOR04, "
            "VALOR11, TEXTO, CODIGO_USUARIO) VALUES ");
        Estacion(forma + QStringLiteral("(990001, 990, 1, 'Texto1', 10, 10, 300, 20, NULL, 'FACTURA ELECTRONICA', 1)"));
        Estacion(forma + QStringLiteral("(990002, 990, 2, 'Campo1', 10, 40, 300, 20, 14, NULL, 1)"));
        // The only operation given an answer is RadicaPDF, and its "Radicado" is the text expected
        // at the end of the log line.
        falso_ = std::make_unique<prueba::ProveedorFalso>(
            carpeta_ + QStringLiteral("/falso"),
            QMap<QString, std::vector<prueba::RespuestaSoap>>{
                {kEspacioNombresFE + QStringLiteral("RadicaPDF"), {prueba::ResultadoSoap("Radicado")}}});
        // Has to follow the creation of the provider, whose Base() supplies the address stored
        // here.
        prueba::ApuntarProveedor(dm_->ConexionEstacion(), falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
        impresion_.Modulo().EnlazarTablas(dm_->IBDtbEstacion, dm_->IBTranEstacion);
    }
    void TearDown() override {
        // The test framework destroys the members after TearDown, so the screen, the capture's
        // printing and the provider are let go here, before the base class takes down the till.
        pantalla_.reset();
        CerrarImpresionCaptura();
        falso_.reset();
        // The environment belongs to the whole process, so a value left here would reach the tests
        // that run later.
        qunsetenv("QUORVI_CA_FILE");
        CajaIniciada::TearDown();
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::unique_ptr<prueba::ProveedorFalso> falso_;
};

TEST_F(RadicacionPantalla, PdfDelDocumentoRadicadoYRegistrado) {
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    TFrmPsEstCaptura& p = *pantalla_;
    TDMPrincipal& dm = *dm_;
    bool preparado = false;
    // 990 is the layout inserted in SetUp, and the same number goes to GenerarRadicarPdf below.
    QString formato = QStringLiteral("990");
    PrepararDatosImpresion(preparado, formato, u'M', u'T', u'I', &dm.CdsImpMayor, &dm.CdsImpDetalle,
                           &dm.CdsImpImpuestos);
    ASSERT_TRUE(preparado);
    // Emptied first, so that the row appended next is the only one. Its field is named after the
    // variable number: "14" is the VALOR11 of Campo1.
    dm.CdsImpMayor.EmptyDataSet();
    dm.CdsImpMayor.Append();
    dm.CdsImpMayor.FieldByName(QStringLiteral("14")).SetAsString(QStringLiteral("CLIENTE DE PRUEBA"));
    dm.CdsImpMayor.Post();
    datos::TClientDataSet& m = p.Captura().CdsMaestro;
    m.Edit();
    // The two blanks matter: the provider must get AB1234, while the PDF's file name and the log
    // line keep "AB  1234".
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(QStringLiteral("AB  1234"));
    m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("123"));
    m.FieldByName(QStringLiteral("FECHA")).SetAsDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
    m.Post();
    // Of the sizes given here, 1266 comes back as the image's height, while the 979 checked below
    // is not among the arguments.
    p.GenerarRadicarPdf(QStringLiteral("AB  1234"), FechaAPeriodo(plataforma::Hoy()), QStringLiteral("01"), 0, 300,
                        1266, 1, 990, 0);
    QString base64;
    // The number is checked on each RadicaPDF request, and the last one supplies the PDF. With no
    // such request the loop checks nothing, which the assertion on base64 then catches.
    for (const prueba::PeticionRecibida& r : falso_->Peticiones())
        if (r.operacion == u"RadicaPDF") {
            EXPECT_EQ(r.parametros.value(QStringLiteral("NoDocumento")), QStringLiteral("AB1234"));
            base64 = r.parametros.value(QStringLiteral("ArchivoBase64"));
        }
    ASSERT_FALSE(base64.isEmpty()) << mensajes_.join(u'\n').toStdString();
    const QString pdf = carpeta_ + QStringLiteral("/recibido.pdf");
    {
        // The block ends the life of the file object, which flushes and closes it before the
        // external programs read it.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromBase64(base64.toLatin1()));
    }
    // One page, the layout drawn as an image of 979 x 1266 whatever width
    // the printing passed.
    EXPECT_TRUE(
        Salida(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // The list has one row per image, with type, width and height next to each other, which is
    // what the pattern matches.
    EXPECT_TRUE(Salida(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                    .contains(QRegularExpression(QStringLiteral("image\\s+979\\s+1266"))));
    // The PDF went; the log holds the filing.
    EXPECT_FALSE(QFile::exists(RegRutas.Programa + QStringLiteral("/AB  1234.pdf")));
    QFile archivo(RegRutas.Programa + QStringLiteral("/tmp/QvSendDocs.log"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(archivo.readAll());
    // Read without text mode, so the closing carriage return and line feed are compared as
    // written. What stands between the number and the reply is left unchecked.
    EXPECT_TRUE(log.startsWith(QStringLiteral("AB  1234 ")) && log.endsWith(QStringLiteral(" Respuesta: Radicado\r\n")))
        << log.toStdString();
}

}  // namespace
