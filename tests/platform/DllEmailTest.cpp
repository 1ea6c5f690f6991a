#include "platform/DllEmail/CorreoSmtp.h"
#include "platform/DllEmail/DllEmail.h"

#include "tests/support/ArchivosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Reads a delivered mail with Python's own mail parser and returns what a
// mail program would show.
const char* const kAnalizador = R"(
import sys, json, email
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
r = {'subject': str(m['subject']), 'from': str(m['from']), 'to': str(m['to']),
     'mailfrom': str(m['x-mailfrom']), 'rcptto': str(m['x-rcptto']), 'date': str(m['date']),
     'body': '', 'adjuntos': []}
for parte in m.walk():
    if parte.is_multipart():
        continue
    if parte.get_filename():
        r['adjuntos'].append({'nombre': parte.get_filename(), 'datos': parte.get_payload(decode=True).hex(),
                              'codificacion': str(parte['content-transfer-encoding'])})
    elif parte.get_content_type() == 'text/plain':
        r['body'] += parte.get_content()
print(json.dumps(r))
)";

// A STARTTLS sink that requires a login and logs each attempt.
const char* const kSumideroConClave = R"(
import sys, ssl, time
from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import AuthResult, LoginPassword
host, port, cert, key, maildir, usuario, clave, bitacora = sys.argv[1:]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
def autenticar(server, session, envelope, mechanism, datos):
    ok = isinstance(datos, LoginPassword) and datos.login.decode() == usuario and datos.password.decode() == clave
    with open(bitacora, 'a') as f:
        f.write(('ok' if ok else 'rechazado') + '\n')
    # Without its own message this aiosmtpd version never answers a refusal.
    return AuthResult(success=ok, handled=False, message=None if ok else '535 5.7.8 Credenciales rechazadas')
c = Controller(Mailbox(maildir), hostname=host, port=int(port), tls_context=ctx, require_starttls=True,
               authenticator=autenticar, auth_required=True, auth_require_tls=True)
c.start()
while True:
    time.sleep(3600)
)";

QByteArray Corta(const QString& texto) {
    const QByteArray latin1 = texto.toLatin1().left(255);
    return char(latin1.size()) + latin1;
}

int PuertoLibre(const char* ip) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &dir.sin_addr);
    socklen_t largo = sizeof dir;
    int puerto = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) == 0)
        puerto = ntohs(dir.sin_port);
    ::close(s);
    return puerto;
}

bool Acepta(const char* ip, int puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(uint16_t(puerto));
    ::inet_pton(AF_INET, ip, &dir.sin_addr);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    ::close(s);
    return ok;
}

void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// An SMTP sink on loopback that files each mail it receives in a maildir.
class Sumidero {
public:
    Sumidero(const QString& carpeta, QStringList argumentos, const char* ip = "127.0.0.1", int puerto = 0)
        : ip_(ip), puerto_(puerto ? puerto : PuertoLibre(ip)), buzon_(carpeta + QStringLiteral("/buzon")) {
        QDir().mkpath(carpeta);  // the handler makes the maildir itself
        argumentos.replaceInStrings(QStringLiteral("{escucha}"), QStringLiteral("%1:%2").arg(QLatin1String(ip_)).arg(puerto_));
        argumentos.replaceInStrings(QStringLiteral("{puerto}"), QString::number(puerto_));
        argumentos.replaceInStrings(QStringLiteral("{buzon}"), buzon_);
        proceso_.setProcessChannelMode(QProcess::ForwardedChannels);
        proceso_.start(kPython, argumentos);
        proceso_.waitForStarted();
        for (int i = 0; i < 200 && !listo_; ++i) {
            listo_ = proceso_.state() == QProcess::Running && Acepta(ip_, puerto_);
            if (!listo_)
                QThread::msleep(25);
        }
    }
    ~Sumidero() {
        proceso_.kill();
        proceso_.waitForFinished();
    }
    bool Listo() const { return listo_; }
    int Puerto() const { return puerto_; }
    QStringList Correos() const {
        QStringList r;
        for (const QFileInfo& f : QDir(buzon_ + QStringLiteral("/new")).entryInfoList(QDir::Files))
            r << f.absoluteFilePath();
        return r;
    }
    // The first mail, waiting up to esperaMs for it; empty when none came.
    QString EsperarCorreo(int esperaMs = 10000) const {
        QElapsedTimer t;
        t.start();
        while (Correos().isEmpty() && t.elapsed() < esperaMs)
            QThread::msleep(25);
        return Correos().value(0);
    }

private:
    const char* ip_;
    int puerto_;
    QString buzon_;
    QProcess proceso_;
    bool listo_ = false;
};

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
    const QByteArray remitente = Corta(e.remitente), destinatario = Corta(e.destinatario), asunto = Corta(e.asunto),
                     host = Corta(e.host), clave = Corta(e.clave), usuario = Corta(e.usuario);
    const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    EnvioEmail(u(remitente), u(destinatario), u(asunto), u(host), u(clave), u(usuario), e.puerto,
               reinterpret_cast<const char16_t*>(e.texto1.utf16()), reinterpret_cast<const char16_t*>(e.texto2.utf16()));
}

// Sends and returns what the library wrote to standard error.
std::string EnviarYLeerErrores(const Envio& e) {
    ::testing::internal::CaptureStderr();
    Enviar(e);
    return ::testing::internal::GetCapturedStderr();
}

QJsonObject Analizar(const QString& correo) {
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kAnalizador), correo});
    p.waitForFinished();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString Normalizado(QString texto) { return texto.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

class DllEmail : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One folder per part of the program, when the test command runs it in parts.
        certificados_ = new QString(prueba::CarpetaCompartida(QStringLiteral("DllEmail.certificados")));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), Llave(), QStringLiteral("-out"), Certificado(),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        ASSERT_TRUE(openssl.waitForFinished());
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAll().toStdString();
    }
    static void TearDownTestSuite() {
        delete certificados_;
        certificados_ = nullptr;
    }
    void SetUp() override {
        carpeta = prueba::CarpetaPrueba();
        qputenv("QUORVI_CA_FILE", Certificado().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVI_CA_FILE"); }

    static QString Certificado() { return *certificados_ + QStringLiteral("/cert.pem"); }
    static QString Llave() { return *certificados_ + QStringLiteral("/key.pem"); }
    static QStringList ConStartTls() {
        return {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                QStringLiteral("{escucha}"), QStringLiteral("--tlscert"), Certificado(), QStringLiteral("--tlskey"),
                Llave(), QStringLiteral("-c"), QStringLiteral("aiosmtpd.handlers.Mailbox"), QStringLiteral("{buzon}")};
    }

    QString carpeta;
    static QString* certificados_;
};

QString* DllEmail::certificados_ = nullptr;

TEST_F(DllEmail, StartTlsEntregaAsuntoCuerpoYAdjunto) {
    const QString factura = carpeta + QStringLiteral("/FAC-0001 Peña.pdf");
    const QByteArray binario("%PDF-1.4\x00\x01\xff\xfe\r\n fin", 20);
    EscribirArchivo(factura, binario);
    struct Caso {
        const char* descripcion;
        QString asunto;
        QString texto1;
        QString texto2;
        QString cuerpo;     // as a mail program shows it
        QString adjunto;    // file name, or empty
    };
    const Caso casos[] = {
        {"texto2 se agrega al cuerpo", QStringLiteral("Factura FAC-0001"), QStringLiteral("Estimado cliente:"),
         QStringLiteral("Gracias por su compra."), QStringLiteral("Estimado cliente:\nGracias por su compra."), {}},
        {"asunto y cuerpo no ASCII", QStringLiteral("Factura electrónica Nº 5 de Peña y Núñez, con un asunto que "
                                                    "pasa de setenta y cinco caracteres ¿sí?"),
         QStringLiteral("Total: $ 1,234.50 — pagado € ✓\r\nSegunda línea"), {},
         QStringLiteral("Total: $ 1,234.50 — pagado € ✓\nSegunda línea"), {}},
        {"texto2 que es un archivo se adjunta", QStringLiteral("Documento"), QStringLiteral("Ver adjunto."), factura,
         QStringLiteral("Ver adjunto."), QStringLiteral("FAC-0001 Peña.pdf")},
        {"texto2 que es una carpeta se agrega", QStringLiteral("Carpeta"), QStringLiteral("Ruta:"), carpeta,
         QStringLiteral("Ruta:\n") + carpeta, {}},
    };
    Sumidero sumidero(carpeta, ConStartTls());
    ASSERT_TRUE(sumidero.Listo());
    for (const auto& c : casos) {
        Envio e;
        e.puerto = sumidero.Puerto();
        e.asunto = c.asunto;
        e.texto1 = c.texto1;
        e.texto2 = c.texto2;
        Enviar(e);
        const QString archivo = sumidero.EsperarCorreo();
        ASSERT_FALSE(archivo.isEmpty()) << c.descripcion;
        const QJsonObject correo = Analizar(archivo);
        QFile::remove(archivo);
        EXPECT_EQ(correo[QStringLiteral("subject")].toString(), c.asunto) << c.descripcion;
        EXPECT_EQ(Normalizado(correo[QStringLiteral("body")].toString()), c.cuerpo) << c.descripcion;
        EXPECT_EQ(correo[QStringLiteral("from")].toString(), e.remitente);
        EXPECT_EQ(correo[QStringLiteral("to")].toString(), e.destinatario);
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
            EXPECT_EQ(a[QStringLiteral("datos")].toString().toLatin1(), binario.toHex());
            EXPECT_EQ(a[QStringLiteral("codificacion")].toString(), QStringLiteral("base64"));
        }
    }
}

TEST_F(DllEmail, NombreConDireccionEntreAngulos) {
    Sumidero sumidero(carpeta, ConStartTls());
    ASSERT_TRUE(sumidero.Listo());
    Envio e;
    e.puerto = sumidero.Puerto();
    e.remitente = QStringLiteral("Tienda Central <ventas@tienda.example>");
    Enviar(e);
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    const QJsonObject correo = Analizar(archivo);
    EXPECT_EQ(correo[QStringLiteral("from")].toString(), e.remitente);
    EXPECT_EQ(correo[QStringLiteral("mailfrom")].toString(), QStringLiteral("ventas@tienda.example"));
}

TEST_F(DllEmail, Puerto465HablaTlsDesdeElPrincipio) {
    if (geteuid() != 0 || Acepta("127.0.0.1", 465))
        GTEST_SKIP() << "el puerto 465 no está disponible";
    Sumidero sumidero(carpeta,
                      {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                       QStringLiteral("{escucha}"), QStringLiteral("--smtpscert"), Certificado(),
                       QStringLiteral("--smtpskey"), Llave(), QStringLiteral("-c"),
                       QStringLiteral("aiosmtpd.handlers.Mailbox"), QStringLiteral("{buzon}")},
                      "127.0.0.1", 465);
    if (!sumidero.Listo())
        GTEST_SKIP() << "no se pudo abrir el puerto 465";
    Envio e;
    e.puerto = 465;
    e.asunto = QStringLiteral("Por SMTPS");
    Enviar(e);
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_EQ(Analizar(archivo)[QStringLiteral("subject")].toString(), e.asunto);
}

TEST_F(DllEmail, IniciaSesionConUsuarioYClave) {
    const QString script = carpeta + QStringLiteral("/sumidero.py");
    const QString bitacora = carpeta + QStringLiteral("/bitacora.txt");
    EscribirArchivo(script, kSumideroConClave);
    const QString clave = QStringLiteral("S3cr3t0-ñ");
    Sumidero sumidero(carpeta, {script, QStringLiteral("127.0.0.1"), QStringLiteral("{puerto}"), Certificado(), Llave(),
                                QStringLiteral("{buzon}"), QStringLiteral("cajero"), clave, bitacora});
    ASSERT_TRUE(sumidero.Listo());
    Envio e;
    e.puerto = sumidero.Puerto();
    e.usuario = QStringLiteral("cajero");
    e.clave = QStringLiteral("equivocada");
    const std::string errores = EnviarYLeerErrores(e);
    EXPECT_TRUE(sumidero.Correos().isEmpty());
    EXPECT_NE(errores.find("DllEmail: no se pudo enviar el correo a cliente@example.com"), std::string::npos) << errores;
    EXPECT_EQ(errores.find("equivocada"), std::string::npos) << errores;

    e.clave = clave;
    Enviar(e);
    EXPECT_FALSE(sumidero.EsperarCorreo().isEmpty());
    QFile f(bitacora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("rechazado\nok\n"));
}

// The mail must never go out in clear or to a server we cannot verify.
TEST_F(DllEmail, SinTlsVerificadoNoSeEnvia) {
    const QString plano = QStringLiteral("{buzon}");
    struct Caso {
        const char* descripcion;
        QStringList sumidero;
        const char* ip;
        bool conCa;
    };
    const QStringList sinTls = {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                                QStringLiteral("-l"), QStringLiteral("{escucha}"), QStringLiteral("-c"),
                                QStringLiteral("aiosmtpd.handlers.Mailbox"), plano};
    const Caso casos[] = {
        {"el servidor no ofrece STARTTLS", sinTls, "127.0.0.1", true},
        {"certificado de una autoridad desconocida", ConStartTls(), "127.0.0.1", false},
        {"el nombre no coincide con el certificado", ConStartTls(), "127.0.0.2", true},
    };
    for (const auto& c : casos) {
        const QString subcarpeta = carpeta + u'/' + QString::number(&c - casos);
        Sumidero sumidero(subcarpeta, c.sumidero, c.ip);
        ASSERT_TRUE(sumidero.Listo()) << c.descripcion;
        if (c.conCa)
            qputenv("QUORVI_CA_FILE", Certificado().toUtf8());
        else
            qunsetenv("QUORVI_CA_FILE");
        Envio e;
        e.host = QLatin1String(c.ip);
        e.puerto = sumidero.Puerto();
        e.usuario = QStringLiteral("cajero");
        e.clave = QStringLiteral("ClaveQueNoSeMuestra");
        const std::string errores = EnviarYLeerErrores(e);
        QThread::msleep(200);
        EXPECT_TRUE(sumidero.Correos().isEmpty()) << c.descripcion;
        EXPECT_NE(errores.find("DllEmail: no se pudo enviar"), std::string::npos) << c.descripcion;
        EXPECT_EQ(errores.find("ClaveQueNoSeMuestra"), std::string::npos) << errores;
    }
}

TEST_F(DllEmail, ServidorQueNoRespondeNoLoDetieneMasDeCincoSegundos) {
    // Accepts connections (the kernel completes them) but never greets.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &dir.sin_addr);
    socklen_t largo = sizeof dir;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo), 0);
    Envio e;
    e.puerto = ntohs(dir.sin_port);
    QElapsedTimer t;
    t.start();
    const std::string errores = EnviarYLeerErrores(e);
    ::close(s);
    EXPECT_GE(t.elapsed(), 4000);
    EXPECT_LT(t.elapsed(), 9000);
    EXPECT_NE(errores.find("DllEmail: no se pudo enviar"), std::string::npos) << errores;
}

TEST_F(DllEmail, DatosQueNoFormanUnCorreoNoSeEnvian) {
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
        if (c.inicio)
            EXPECT_TRUE(url.startsWith(QLatin1String(c.inicio))) << c.host << " " << url.toStdString();
        else
            EXPECT_TRUE(url.isEmpty()) << c.host << " " << url.toStdString();
    }
}

TEST(CorreoSmtp, AsuntoSinSaltosYEnPalabrasCodificadas) {
    EXPECT_EQ(correo::CodificarAsunto(QStringLiteral("Factura FAC-0001")), QByteArray("Factura FAC-0001"));
    // A line break would start a header of its own.
    EXPECT_EQ(correo::CodificarAsunto(QStringLiteral("Hola\r\nBcc: otro@example.com")),
              QByteArray("Hola Bcc: otro@example.com"));
    const QString largo = QString(40, u'ñ') + QStringLiteral(" y €");
    const QByteArray codificado = correo::CodificarAsunto(largo);
    QByteArray decodificado;
    for (const QByteArray& palabra : codificado.split(' ')) {
        EXPECT_LE(palabra.size(), 75);
        ASSERT_TRUE(palabra.startsWith("=?UTF-8?B?") && palabra.endsWith("?=")) << palabra.toStdString();
        decodificado += QByteArray::fromBase64(palabra.mid(10, palabra.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(decodificado), largo);
    EXPECT_FALSE(codificado.contains('\n'));
}

}  // namespace
