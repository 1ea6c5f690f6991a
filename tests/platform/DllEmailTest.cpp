/*
 * Sends mail through EnvioEmail to small SMTP servers run by the test and checks what arrives or
 * what is written to standard error. A test fills an Envio, and Enviar turns its fields into the
 * length-prefixed and UTF-16 arguments the library takes. On success the received mail is read
 * back as JSON; on failure EnviarYLeerErrores returns the error text, because EnvioEmail's result
 * is not used here. The DllEmail fixture points QUORVI_CA_FILE at the test certificate, so the
 * server must be started and its port copied into the Envio before sending. The CorreoSmtp tests
 * call the URL and subject helpers directly, with no server.
 */
#include "platform/DllEmail/CorreoSmtp.h"
#include "platform/DllEmail/DllEmail.h"

#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <unistd.h>

namespace {

using prueba::SumideroSmtp;

// Builds a short string: one length byte, then the Latin-1 text without a terminator. "Factura"
// becomes the byte 7 and seven characters. The cut at 255 is needed because a larger length would
// not fit in that single byte.
QByteArray CortaCorreo(const QString& texto) {
    const QByteArray latin1 = texto.toLatin1().left(255);
    return char(latin1.size()) + latin1;
}

// ASSERT_TRUE returns from the function it stands in, so it can only be used in one that returns
// void. The file is closed, and its data flushed, when f goes out of scope.
void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A complete mail except for the port: puerto starts at 0, which the library refuses, so a test
// that expects delivery has to set it. An empty usuario and clave stand for sending without a
// login.
struct Envio {
    QString remitente = QStringLiteral("caja01@tienda.example");
    QString destinatario = QStringLiteral("cliente@example.com");
    QString asunto = QStringLiteral("Factura");
    QString host = QStringLiteral("localhost");
    QString clave;
    QString usuario;
    int puerto = 0;
    QString texto1 = QStringLiteral("Adjuntamos su factura.");
    QString texto2;
};

void Enviar(const Envio& e) {
    // Named buffers, because u only hands out a raw pointer into them; they must stay alive until
    // EnvioEmail returns.
    const QByteArray remitente = CortaCorreo(e.remitente), destinatario = CortaCorreo(e.destinatario),
                     asunto = CortaCorreo(e.asunto), host = CortaCorreo(e.host), clave = CortaCorreo(e.clave),
                     usuario = CortaCorreo(e.usuario);
    const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    // The two body texts travel as UTF-16 and not as short strings, so they are bound neither by
    // the 255 byte limit nor by Latin-1. The "✓" in one of the bodies below depends on that.
    EnvioEmail(u(remitente), u(destinatario), u(asunto), u(host), u(clave), u(usuario), e.puerto,
               reinterpret_cast<const char16_t*>(e.texto1.utf16()),
               reinterpret_cast<const char16_t*>(e.texto2.utf16()));
}

// Sends and returns what the library wrote to standard error.
std::string EnviarYLeerErrores(const Envio& e) {
    ::testing::internal::CaptureStderr();
    Enviar(e);
    return ::testing::internal::GetCapturedStderr();
}

// Mail bodies travel with CRLF line ends, while the expected texts are written with LF.
QString Normalizado(QString texto) { return texto.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

class DllEmail : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta = prueba::CarpetaPrueba();
        // The library has to trust the test certificate or the STARTTLS sends would be refused.
        // The variable belongs to the whole process, which is why TearDown removes it again.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVI_CA_FILE"); }

    QString carpeta;
};

TEST_F(DllEmail, StartTlsEntregaAsuntoCuerpoYAdjunto) {
    const QString factura = carpeta + QStringLiteral("/FAC-0001 Peña.pdf");
    const QByteArray binario("%PDF-1.4\x00\x01\xff\xfe\r\n fin", 20);
    EscribirArchivo(factura, binario);
    struct Caso {
        const char* descripcion;
        QString asunto;
        QString texto1;
        QString texto2;
        QString cuerpo;   // as a mail program shows it
        QString adjunto;  // file name, or empty
    };
    // texto2 has two uses, and the rows pin down which one applies. Ordinary text goes on a new
    // line after texto1; the path of an existing file becomes an attachment and stays out of the
    // body; the path of a folder is not a file, so it is added as text. An empty texto2 adds
    // nothing, not even a line break.
    const Caso casos[] = {
        {"texto2 se agrega al cuerpo",
         QStringLiteral("Factura FAC-0001"),
         QStringLiteral("Estimado cliente:"),
         QStringLiteral("Gracias por su compra."),
         QStringLiteral("Estimado cliente:\nGracias por su compra."),
         {}},
        {"asunto y cuerpo no ASCII",
         QStringLiteral("Factura electrónica Nº 5 de Peña y Núñez, con un asunto que "
                        "pasa de setenta y cinco caracteres ¿sí?"),
         QStringLiteral("Total: $ 1,234.50 — pagado € ✓\r\nSegunda línea"),
         {},
         QStringLiteral("Total: $ 1,234.50 — pagado € ✓\nSegunda línea"),
         {}},
        {"texto2 que es un archivo se adjunta", QStringLiteral("Documento"), QStringLiteral("Ver adjunto."), factura,
         QStringLiteral("Ver adjunto."), QStringLiteral("FAC-0001 Peña.pdf")},
        {"texto2 que es una carpeta se agrega",
         QStringLiteral("Carpeta"),
         QStringLiteral("Ruta:"),
         carpeta,
         QStringLiteral("Ruta:\n") + carpeta,
         {}},
    };
    // One server takes the mails of all the rows, so each row has to clear away its own.
    SumideroSmtp sumidero(carpeta, SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    for (const auto& c : casos) {
        Envio e;
        e.puerto = sumidero.Puerto();
        e.asunto = c.asunto;
        e.texto1 = c.texto1;
        e.texto2 = c.texto2;
        Enviar(e);
        const QString archivo = sumidero.EsperarCorreo();
        // An empty path means that no mail came within the wait, and there would be nothing to
        // parse.
        ASSERT_FALSE(archivo.isEmpty()) << c.descripcion;
        const QJsonObject correo = prueba::LeerCorreo(archivo);
        // Removed at once, so that the next row's wait cannot pick up this mail in place of its
        // own.
        QFile::remove(archivo);
        EXPECT_EQ(correo[QStringLiteral("subject")].toString(), c.asunto) << c.descripcion;
        EXPECT_EQ(Normalizado(correo[QStringLiteral("body")].toString()), c.cuerpo) << c.descripcion;
        EXPECT_EQ(correo[QStringLiteral("from")].toString(), e.remitente);
        EXPECT_EQ(correo[QStringLiteral("to")].toString(), e.destinatario);
        // from and to are the headers a reader sees; mailfrom and rcptto are the addresses given
        // in the SMTP dialogue. They are sent separately, so both pairs are checked.
        EXPECT_EQ(correo[QStringLiteral("mailfrom")].toString(), e.remitente);
        EXPECT_EQ(correo[QStringLiteral("rcptto")].toString(), e.destinatario);
        EXPECT_FALSE(correo[QStringLiteral("date")].toString().isEmpty());
        const QJsonArray adjuntos = correo[QStringLiteral("adjuntos")].toArray();
        if (c.adjunto.isEmpty()) {
            EXPECT_TRUE(adjuntos.isEmpty()) << c.descripcion;
        } else {
            ASSERT_EQ(adjuntos.size(), 1) << c.descripcion;
            const QJsonObject a = adjuntos[0].toObject();
            EXPECT_EQ(a[QStringLiteral("nombre")].toString(), c.adjunto);
            // The server reports the attachment's bytes as hexadecimal text, hence the toHex on
            // the expected side.
            EXPECT_EQ(a[QStringLiteral("datos")].toString().toLatin1(), binario.toHex());
            EXPECT_EQ(a[QStringLiteral("codificacion")].toString(), QStringLiteral("base64"));
        }
    }
}

TEST_F(DllEmail, NombreConDireccionEntreAngulos) {
    SumideroSmtp sumidero(carpeta, SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    Envio e;
    e.puerto = sumidero.Puerto();
    e.remitente = QStringLiteral("Tienda Central <ventas@tienda.example>");
    Enviar(e);
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    const QJsonObject correo = prueba::LeerCorreo(archivo);
    EXPECT_EQ(correo[QStringLiteral("from")].toString(), e.remitente);
    EXPECT_EQ(correo[QStringLiteral("mailfrom")].toString(), QStringLiteral("ventas@tienda.example"));
}

TEST_F(DllEmail, Puerto465HablaTlsDesdeElPrincipio) {
    // Ports below 1024 normally need root on Unix, and a service already listening on 465 would
    // receive the mail instead of the test's server. In either case the test is skipped and does
    // not fail.
    if (geteuid() != 0 || prueba::AceptaConexiones("127.0.0.1", 465))
        GTEST_SKIP() << "el puerto 465 no está disponible";
    SumideroSmtp sumidero(carpeta, SumideroSmtp::Tls::Implicito, "127.0.0.1", 465);
    // Opening the port can still fail after the check above, for instance in a restricted
    // container, so this also skips.
    if (!sumidero.Listo())
        GTEST_SKIP() << "no se pudo abrir el puerto 465";
    Envio e;
    e.puerto = 465;
    e.asunto = QStringLiteral("Por SMTPS");
    Enviar(e);
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_EQ(prueba::LeerCorreo(archivo)[QStringLiteral("subject")].toString(), e.asunto);
}

TEST_F(DllEmail, IniciaSesionConUsuarioYClave) {
    // The server writes one line here for each login attempt, which lets the test see attempts
    // that produced no mail.
    const QString bitacora = carpeta + QStringLiteral("/bitacora.txt");
    const QString clave = QStringLiteral("S3cr3t0-ñ");
    const SumideroSmtp sumidero = SumideroSmtp::ConClave(carpeta, QStringLiteral("cajero"), clave, bitacora);
    ASSERT_TRUE(sumidero.Listo());
    Envio e;
    e.puerto = sumidero.Puerto();
    e.usuario = QStringLiteral("cajero");
    // The wrong password goes first. The error has to name the recipient, so that the failure can
    // be traced, but must not contain the password that was tried.
    e.clave = QStringLiteral("equivocada");
    const std::string errores = EnviarYLeerErrores(e);
    EXPECT_TRUE(sumidero.Correos().isEmpty());
    EXPECT_NE(errores.find("DllEmail: no se pudo enviar el correo a cliente@example.com"), std::string::npos)
        << errores;
    EXPECT_EQ(errores.find("equivocada"), std::string::npos) << errores;

    // Only the password changes, so the delivery that follows is due to it alone. Its "ñ" also
    // checks that a non-ASCII password reaches the server intact.
    e.clave = clave;
    Enviar(e);
    EXPECT_FALSE(sumidero.EsperarCorreo().isEmpty());
    QFile f(bitacora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line per send, in order: the refused login was not tried again, and the second send
    // logged in at its first attempt.
    EXPECT_EQ(f.readAll(), QByteArray("rechazado\nok\n"));
}

// The mail must never go out in clear or to a server we cannot verify.
TEST_F(DllEmail, SinTlsVerificadoNoSeEnvia) {
    struct Caso {
        const char* descripcion;
        SumideroSmtp::Tls tls;
        const char* ip;
        bool conCa;
    };
    // Each row spoils one condition and leaves the others in place: no STARTTLS on offer, no
    // authority file to verify against, or an address the certificate does not cover.
    const Caso casos[] = {
        {"el servidor no ofrece STARTTLS", SumideroSmtp::Tls::Ninguno, "127.0.0.1", true},
        {"certificado de una autoridad desconocida", SumideroSmtp::Tls::StartTls, "127.0.0.1", false},
        {"el nombre no coincide con el certificado", SumideroSmtp::Tls::StartTls, "127.0.0.2", true},
    };
    for (const auto& c : casos) {
        // The pointer difference is the row's index, so the rows use folders 0, 1 and 2. A mail
        // accepted by one server can then never be counted for another.
        const QString subcarpeta = carpeta + u'/' + QString::number(&c - casos);
        SumideroSmtp sumidero(subcarpeta, c.tls, c.ip);
        ASSERT_TRUE(sumidero.Listo()) << c.descripcion;
        // Set again on each row that wants it, because the second row removes the variable and the
        // third needs it back.
        if (c.conCa)
            qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        else
            qunsetenv("QUORVI_CA_FILE");
        Envio e;
        e.host = QLatin1String(c.ip);
        e.puerto = sumidero.Puerto();
        e.usuario = QStringLiteral("cajero");
        e.clave = QStringLiteral("ClaveQueNoSeMuestra");
        const std::string errores = EnviarYLeerErrores(e);
        // Gives a mail that was wrongly accepted time to be written; without the pause, an empty
        // list could just mean that the check came too early.
        QThread::msleep(200);
        EXPECT_TRUE(sumidero.Correos().isEmpty()) << c.descripcion;
        EXPECT_NE(errores.find("DllEmail: no se pudo enviar"), std::string::npos) << c.descripcion;
        EXPECT_EQ(errores.find("ClaveQueNoSeMuestra"), std::string::npos) << errores;
    }
}

TEST_F(DllEmail, ServidorQueNoRespondeNoLoDetieneMasDeCincoSegundos) {
    // This server takes the connection and then says nothing, so only the library's own time limit
    // can end the send.
    prueba::ServidorMudo mudo;
    ASSERT_GT(mudo.Puerto(), 0);
    Envio e;
    e.puerto = mudo.Puerto();
    QElapsedTimer t;
    t.start();
    const std::string errores = EnviarYLeerErrores(e);
    // It waited for the answer, then gave up (the server never answers).
    EXPECT_GE(t.elapsed(), 4000);
    // The limit is five seconds, with kEsperaMaxima added for a slow machine. The lower bound of
    // 4000 ms shows that the send really waited and did not fail at once for some other reason.
    EXPECT_LT(t.elapsed(), 5000 + prueba::kEsperaMaxima);
    // A single connection means that the library did not retry, which would have doubled the time
    // the caller is held up.
    EXPECT_EQ(mudo.Conexiones(), 1);
    EXPECT_NE(errores.find("DllEmail: no se pudo enviar"), std::string::npos) << errores;
}

TEST_F(DllEmail, DatosQueNoFormanUnCorreoNoSeEnvian) {
    // No server is started: these sends have to be refused on their data alone, and motivo is the
    // part of the error that tells which check refused them. A line break in the recipient could
    // otherwise add an SMTP command of its own. A host containing a path is reported with the same
    // text as a bad port.
    const struct {
        const char* descripcion;
        QString remitente;
        QString destinatario;
        QString host;
        int puerto;
        const char* motivo;
    } casos[] = {
        {"destinatario con salto de línea", QStringLiteral("a@b.c"), QStringLiteral("x@y.z\r\nRCPT TO:<otro@y.z>"),
         QStringLiteral("localhost"), 587, "destinatario no válida"},
        {"remitente vacío", {}, QStringLiteral("x@y.z"), QStringLiteral("localhost"), 587, "remitente no válida"},
        {"dos destinatarios", QStringLiteral("a@b.c"), QStringLiteral("x@y.z, w@y.z"), QStringLiteral("localhost"), 587,
         "destinatario no válida"},
        {"puerto cero", QStringLiteral("a@b.c"), QStringLiteral("x@y.z"), QStringLiteral("localhost"), 0,
         "puerto no válido"},
        {"host con ruta", QStringLiteral("a@b.c"), QStringLiteral("x@y.z"), QStringLiteral("evil/x?"), 587,
         "puerto no válido"},
    };
    for (const auto& c : casos) {
        Envio e;
        e.remitente = c.remitente;
        e.destinatario = c.destinatario;
        e.host = c.host;
        e.puerto = c.puerto;
        const std::string errores = EnviarYLeerErrores(e);
        EXPECT_NE(errores.find(c.motivo), std::string::npos) << c.descripcion << ": " << errores;
    }
}

TEST(CorreoSmtp, UrlSegunPuerto) {
    // Port 465 selects smtps and the other valid ports smtp. Blanks around the host are trimmed,
    // but one inside it is refused, as are "@" and "/". An IPv6 address gets brackets, so that its
    // colons cannot be confused with the one before the port. Ports 0 and 65536 lie just outside
    // the valid range.
    const struct {
        const char* host;
        int puerto;
        const char* inicio;  // nullptr: refused
    } casos[] = {
        {"smtp.example.com", 465, "smtps://smtp.example.com:465/"},
        {"smtp.example.com", 587, "smtp://smtp.example.com:587/"},
        {" mail.example.com ", 25, "smtp://mail.example.com:25/"},
        {"127.0.0.1", 2525, "smtp://127.0.0.1:2525/"},
        {"::1", 465, "smtps://[::1]:465/"},
        {"smtp.example.com", 0, nullptr},
        {"smtp.example.com", 65536, nullptr},
        {"", 25, nullptr},
        {"user@host", 25, nullptr},
        {"host/ruta", 25, nullptr},
        {"host mal", 25, nullptr},
    };
    for (const auto& c : casos) {
        const QString url = correo::UrlServidor(QString::fromUtf8(c.host), c.puerto);
        // Only the beginning is compared, so the URL may carry something after the slash. A
        // refusal is an empty string.
        if (c.inicio)
            EXPECT_TRUE(url.startsWith(QLatin1String(c.inicio))) << c.host << " " << url.toStdString();
        else
            EXPECT_TRUE(url.isEmpty()) << c.host << " " << url.toStdString();
    }
}

TEST(CorreoSmtp, AsuntoSinSaltosYEnPalabrasCodificadas) {
    // Plain ASCII passes through unchanged and is not wrapped in encoded words.
    EXPECT_EQ(correo::CodificarAsunto(QStringLiteral("Factura FAC-0001")), QByteArray("Factura FAC-0001"));
    // A line break would start a header of its own.
    EXPECT_EQ(correo::CodificarAsunto(QStringLiteral("Hola\r\nBcc: otro@example.com")),
              QByteArray("Hola Bcc: otro@example.com"));
    // Forty "ñ" take 80 bytes in UTF-8 and " y €" another 6. In Base64 those 86 bytes make 116
    // characters, far more than one encoded word may hold, so the subject has to be split.
    const QString largo = QString(40, u'ñ') + QStringLiteral(" y €");
    const QByteArray codificado = correo::CodificarAsunto(largo);
    QByteArray decodificado;
    for (const QByteArray& palabra : codificado.split(' ')) {
        // RFC 2047 limits an encoded word to 75 characters, markers included.
        EXPECT_LE(palabra.size(), 75);
        ASSERT_TRUE(palabra.startsWith("=?UTF-8?B?") && palabra.endsWith("?=")) << palabra.toStdString();
        // The opening marker "=?UTF-8?B?" has 10 characters and the closing "?=" has 2, so the
        // Base64 part starts at 10 and is 12 shorter than the word. The decoded bytes are joined
        // before they are read as UTF-8.
        decodificado += QByteArray::fromBase64(palabra.mid(10, palabra.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(decodificado), largo);
    EXPECT_FALSE(codificado.contains('\n'));
}

}  // namespace
