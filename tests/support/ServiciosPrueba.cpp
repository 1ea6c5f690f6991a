#include "tests/support/ServiciosPrueba.h"

#include "tests/support/TestSupport.h"

#include "platform/Registro.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace prueba {

namespace {

// Reads a delivered mail with Python's own mail parser.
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

// A sink that logs every connection and command: plain SMTP, TLS from the
// start (the handshake is its own step, so a client that never makes it is
// logged too), or a refusal of every connection; with a user, a login is
// required before MAIL.
const char* const kSumideroRegistrado = R"(
import sys, ssl, asyncio, warnings
warnings.simplefilter('ignore')
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
host, port, cert, key, maildir, modo, bitacora, usuario, clave, archivo_puerto = sys.argv[1:]
def anotar(linea):
    with open(bitacora, 'a') as f:
        f.write(linea + '\n')
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
def autenticar(server, session, envelope, mechanism, datos):
    ok = isinstance(datos, LoginPassword) and datos.login.decode() == usuario and datos.password.decode() == clave
    anotar('clave ok' if ok else 'clave rechazada')
    # Without its own message this aiosmtpd version never answers a refusal.
    return AuthResult(success=ok, handled=False, message=None if ok else '535 5.7.8 Credenciales rechazadas')
class Registrado(SMTP):
    def __init__(self, cifrada):
        opciones = dict(hostname='localhost')
        if usuario:
            opciones.update(authenticator=autenticar, auth_required=True, auth_require_tls=False)
        super().__init__(Mailbox(maildir), **opciones)
        self.cifrada = cifrada
        for nombre, metodo in list(self._smtp_methods.items()):
            self._smtp_methods[nombre] = self.envolver(nombre, metodo)
    def envolver(self, nombre, metodo):
        async def registrado(arg):
            anotar(('tls ' if self.cifrada else 'plano ') + nombre)
            return await metodo(arg)
        return registrado
class Portero(asyncio.Protocol):
    def connection_made(self, transporte):
        anotar('conexion')
        if modo == 'rechaza':
            transporte.write(b'554 5.3.2 Servicio no disponible\r\n')
            transporte.close()
        elif modo == 'plano':
            smtp = Registrado(False)
            transporte.set_protocol(smtp)
            smtp.connection_made(transporte)
        else:
            transporte.pause_reading()
            asyncio.ensure_future(self.cifrar(transporte))
    async def cifrar(self, transporte):
        smtp = Registrado(True)
        try:
            cifrado = await asyncio.get_running_loop().start_tls(transporte, smtp, ctx, server_side=True,
                                                                 ssl_handshake_timeout=1.0)
        except Exception:
            anotar('sin tls')
            transporte.close()
            return
        smtp.connection_made(cifrado)
    def data_received(self, datos):
        pass
async def servir():
    servidor = await asyncio.get_running_loop().create_server(Portero, host, int(port))
    with open(archivo_puerto + '.tmp', 'w') as f:
        f.write(port)
    import os
    os.replace(archivo_puerto + '.tmp', archivo_puerto)
    async with servidor:
        await servidor.serve_forever()
asyncio.run(servir())
)";

}  // namespace

// The static is filled by the first call and kept for the life of the process, so a run that
// passes midnight goes on with the folder it began with.
QString CertificadoPrueba() {
    static const QString certificado = [] {
        // One certificate for the day's runs, shared by every test program
        // (each made its own RSA key before, a fifth of a second of CPU): it
        // is made in a folder of its own and moved into place whole, and a
        // program that finds the day's folder there takes that one.
        const QString carpeta =
            CarpetaTemporal() + QStringLiteral("/certificado-") + QDate::currentDate().toString(u"yyyyMMdd");
        const QString archivo = carpeta + QStringLiteral("/cert.pem");
        // Looking for cert.pem alone is enough: the folder appears under its final name by one
        // rename, with key.pem already inside.
        if (QFileInfo::exists(archivo))
            return archivo;
        // QTemporaryDir creates just the last folder of its path, so the parent has to exist
        // first.
        QDir().mkpath(CarpetaTemporal());
        // Made beside its destination, on the same file system, so the later move is a plain
        // rename. The X's become random characters, which keeps two programs starting together out
        // of each other's folder.
        QTemporaryDir nuevo(carpeta + QStringLiteral("-XXXXXX"));
        QProcess openssl;
        // openssl explains its errors on standard error; merged, they reach the readAll() of the
        // failure message.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // -nodes leaves the key without a passphrase, which nobody could type here. The two days
        // cover a run that crosses midnight, and the subjectAltName lists both the name and the IP
        // because a client checks the one it connected to.
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), nuevo.path() + QStringLiteral("/key.pem"),
             QStringLiteral("-out"), nuevo.path() + QStringLiteral("/cert.pem"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        // The rename fails when another program has put its folder there first. That is no test
        // failure: auto-removal then deletes this copy, and the path returned below leads to the
        // other program's certificate. After a successful rename nothing is left under the
        // temporary name, so removal is turned off.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            ADD_FAILURE() << "openssl req: " << openssl.readAll().toStdString();
        else if (QDir().rename(nuevo.path(), carpeta))
            nuevo.setAutoRemove(false);
        return archivo;
    }();
    return certificado;
}

// Going through CertificadoPrueba makes the pair on first use, so either function may be called
// first, and the key always comes from the certificate's own folder.
QString LlavePrueba() { return QFileInfo(CertificadoPrueba()).path() + QStringLiteral("/key.pem"); }

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname. The port is not reserved once the socket closes, so the caller should start its
// server soon. Returns 0 when the bind fails, as with an ip this machine does not have.
int PuertoLibre(const char* ip) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &dir.sin_addr);
    // In and out for getsockname: the room available on entry, the size of the address on return.
    socklen_t largo = sizeof dir;
    int puerto = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) == 0)
        puerto = ntohs(dir.sin_port);
    ::close(s);
    return puerto;
}

// Makes a real connection and drops it without sending anything. The server sees it, so a server
// that counts or logs connections must be awaited some other way.
bool AceptaConexiones(const char* ip, int puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    // Ports travel in network byte order: 8025 is 0x1F59, and without htons a little-endian
    // machine would ask for 0x591F, port 22815.
    dir.sin_port = htons(uint16_t(puerto));
    ::inet_pton(AF_INET, ip, &dir.sin_addr);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    ::close(s);
    return ok;
}

ParSerie::ParSerie(const QString& carpeta)
    : a_(carpeta + QStringLiteral("/ttyA")),
      b_(carpeta + QStringLiteral("/ttyB")) {
    // What socat complains about shows up in the test's own error output.
    socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // raw and echo=0 on both ends let bytes through unchanged and keep an end from getting back
    // what it wrote; link= gives each pseudo-terminal, whose own name varies, a fixed path.
    socat_.start(QStringLiteral("socat"),
                 {QStringLiteral("pty,raw,echo=0,link=") + a_, QStringLiteral("pty,raw,echo=0,link=") + b_});
    const QDeadlineTimer plazo(kEsperaMaxima);
    while (!(QFileInfo::exists(a_) && QFileInfo::exists(b_)) && !plazo.hasExpired())
        QThread::msleep(10);
    // Checked afresh, since the loop also ends by the deadline and the links may have appeared
    // during its last sleep.
    listo_ = QFileInfo::exists(a_) && QFileInfo::exists(b_);
}

// With com 3 it stores carpeta/ttyA under the name COM3. The program under test opens that end,
// which leaves B() for the test to play the device.
bool ParSerie::Conectar(int com) const {
    plataforma::Registro r;
    if (!r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true))
        return false;
    r.EscribirCadena(QStringLiteral("COM%1").arg(com), a_);
    return true;
}

// Asks socat to end and waits up to three seconds; if it is still running then, the QProcess
// destructor kills it.
ParSerie::~ParSerie() {
    socat_.terminate();
    socat_.waitForFinished(3000);
}

// The steps are chained with &&, so puerto_ becomes non-zero only on a socket that is bound and
// listening. Nothing is accepted here: clients wait in the kernel's queue, connected, until
// Conexiones() takes them out.
ServidorMudo::ServidorMudo() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &dir.sin_addr);
    socklen_t largo = sizeof dir;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0 && ::listen(socket_, 4) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&dir), &largo) == 0)
        puerto_ = ntohs(dir.sin_port);
}

ServidorMudo::~ServidorMudo() { ::close(socket_); }

// Empties the queue and adds to a running total: three clients before the first call give 3, one
// more before the second gives 4. Closing a connection ends the silence for its client, so call
// this after the client has given up, not while its wait is being tested.
int ServidorMudo::Conexiones() {
    pollfd p{socket_, POLLIN, 0};
    // A timeout of 0 makes poll return at once, and accept is reached only with a connection
    // pending; on this blocking socket it would otherwise hang the test.
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
        const int c = ::accept(socket_, nullptr, nullptr);
        if (c < 0)
            break;
        ::close(c);
        ++conexiones_;
    }
    return conexiones_;
}

ServicioPrueba::ServicioPrueba(const QString& programa, const QStringList& argumentos) {
    proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso_.start(programa, argumentos);
    // Needed before the Esperar methods: Corriendo() is false while the process is still starting,
    // and their loops would end on the first pass.
    proceso_.waitForStarted();
}

// The sink scripts run until stopped from outside, so the process is killed outright; the wait
// lets it be collected before proceso_ is destroyed.
ServicioPrueba::~ServicioPrueba() {
    proceso_.kill();
    proceso_.waitForFinished(5000);
}

// Relies on the writer putting the file in place complete, as kSumideroRegistrado does by renaming
// a .tmp file; otherwise half a number could be read. Text that is not a number also gives 0.
int ServicioPrueba::EsperarArchivoPuerto(const QString& archivoPuerto, int espera) {
    const QDeadlineTimer plazo(espera);
    while (!QFile::exists(archivoPuerto) && !plazo.hasExpired() && Corriendo())
        QThread::msleep(20);
    // Tried whatever ended the loop, so a file that arrived during the last sleep still counts.
    QFile f(archivoPuerto);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed().toInt() : 0;
}

// Every attempt is a real connection to the helper, so this suits programs for which an extra
// silent client does not matter.
bool ServicioPrueba::EsperarConexiones(const char* ip, int puerto, int espera) {
    const QDeadlineTimer plazo(espera);
    while (!plazo.hasExpired() && Corriendo()) {
        if (AceptaConexiones(ip, puerto))
            return true;
        QThread::msleep(25);
    }
    return false;
}

// The part shared by all the sinks: it settles address, port and maildir but starts nothing, so
// listo_ stays false until a caller launches a program. ip_ keeps the pointer and not a copy of
// the text.
SumideroSmtp::SumideroSmtp(const QString& carpeta, const char* ip, int puerto)
    : ip_(ip),
      puerto_(puerto ? puerto : PuertoLibre(ip)),
      buzon_(carpeta + QStringLiteral("/buzon")) {
    QDir().mkpath(carpeta);  // the handler makes the maildir itself
}

SumideroSmtp::SumideroSmtp(const QString& carpeta, Tls tls, const char* ip, int puerto)
    : SumideroSmtp(carpeta, ip, puerto) {
    // -n tells aiosmtpd not to switch to another user, which it can do only as root; -l is the
    // address and port to listen on.
    QStringList argumentos = {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                              QStringLiteral("-l"), QStringLiteral("%1:%2").arg(QLatin1String(ip_)).arg(puerto_)};
    // The two option pairs differ in when encryption starts: --tlscert begins in plain text and
    // offers STARTTLS, --smtpscert expects the handshake first. Ninguno adds neither.
    if (tls == Tls::StartTls)
        argumentos << QStringLiteral("--tlscert") << CertificadoPrueba() << QStringLiteral("--tlskey") << LlavePrueba();
    else if (tls == Tls::Implicito)
        argumentos << QStringLiteral("--smtpscert") << CertificadoPrueba() << QStringLiteral("--smtpskey")
                   << LlavePrueba();
    // What follows the class name is handed to the handler, so the maildir goes last.
    argumentos << QStringLiteral("-c") << QStringLiteral("aiosmtpd.handlers.Mailbox") << buzon_;
    Iniciar(argumentos);
}

SumideroSmtp SumideroSmtp::ConClave(const QString& carpeta, const QString& usuario, const QString& clave,
                                    const QString& bitacora) {
    SumideroSmtp s(carpeta, "127.0.0.1", 0);
    const QString script = carpeta + QStringLiteral("/sumidero_con_clave.py");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(kSumideroConClave) < 0)
        ADD_FAILURE() << "no se pudo escribir " << script.toStdString();
    // Closing flushes QFile's buffer; Python must find the whole script on disk when it starts.
    f.close();
    s.Iniciar({script, QStringLiteral("127.0.0.1"), QString::number(s.puerto_), CertificadoPrueba(), LlavePrueba(),
               s.buzon_, usuario, clave, bitacora});
    // The running process belongs to servicio_, a unique_ptr, so handing the sink to the caller
    // does not stop it.
    return s;
}

SumideroSmtp SumideroSmtp::Registrador(const QString& carpeta, const QString& modo, const QString& bitacora,
                                       const QString& usuario, const QString& clave) {
    SumideroSmtp s(carpeta, "127.0.0.1", 0);
    s.bitacora_ = bitacora;
    const QString script = carpeta + QStringLiteral("/sumidero_registrado.py");
    const QString archivoPuerto = carpeta + QStringLiteral("/sumidero_registrado.puerto");
    // A port file left by an earlier sink in the same folder would make this one look ready before
    // it listens.
    QFile::remove(archivoPuerto);
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(kSumideroRegistrado) < 0)
        ADD_FAILURE() << "no se pudo escribir " << script.toStdString();
    f.close();
    // The script unpacks exactly ten arguments. An empty usuario or clave is still passed as an
    // argument, which keeps the count, and an empty usuario makes the script leave the login out.
    s.servicio_ = std::make_unique<ServicioPrueba>(
        kPython, QStringList{script, QStringLiteral("127.0.0.1"), QString::number(s.puerto_), CertificadoPrueba(),
                             LlavePrueba(), s.buzon_, modo, bitacora, usuario, clave, archivoPuerto});
    // The script writes back the port it was given, after it has begun to listen. A timeout yields
    // 0, which does not match, and the sink stays not ready.
    s.listo_ = s.servicio_->EsperarArchivoPuerto(archivoPuerto) == s.puerto_;
    return s;
}

SumideroSmtp SumideroSmtp::Registrado(const QString& carpeta, Tls tls, const QString& bitacora, const QString& usuario,
                                      const QString& clave) {
    // EXPECT_NE marks the test as failed but lets it go on; StartTls would then run as a plain
    // sink.
    EXPECT_NE(tls, Tls::StartTls) << "el sumidero registrado es plano o de TLS implícito";
    return Registrador(carpeta, tls == Tls::Implicito ? QStringLiteral("implicito") : QStringLiteral("plano"), bitacora,
                       usuario, clave);
}

// No login is set up because the script sends its 554 and closes before any SMTP command is read.
SumideroSmtp SumideroSmtp::QueRechaza(const QString& carpeta, const QString& bitacora) {
    return Registrador(carpeta, QStringLiteral("rechaza"), bitacora, {}, {});
}

// Reads the file again on each call. The script creates it with its first entry, so before any
// connection the list is empty; "conexion\nplano EHLO\n" gives two lines, the empty piece after
// the last newline being dropped.
QStringList SumideroSmtp::Bitacora() const {
    QFile f(bitacora_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Readiness is tested by connecting, which is why Registrador does not come through here: its log
// would begin with a connection the test never made.
void SumideroSmtp::Iniciar(const QStringList& argumentos) {
    servicio_ = std::make_unique<ServicioPrueba>(kPython, argumentos);
    listo_ = servicio_->EsperarConexiones(ip_, puerto_);
}

// Maildir delivery writes a message elsewhere and moves it into new/ when complete, so files
// listed here can be read at once. Before the first mail the folder may not exist, and the list is
// empty. The order is by file name.
QStringList SumideroSmtp::Correos() const {
    QStringList r;
    for (const QFileInfo& f : QDir(buzon_ + QStringLiteral("/new")).entryInfoList(QDir::Files))
        r << f.absoluteFilePath();
    return r;
}

// A mail already in the box satisfies the wait, so a second call returns at once with the first
// file by name; to await a second mail, watch the size of Correos().
QString SumideroSmtp::EsperarCorreo(int espera) const {
    const QDeadlineTimer plazo(espera);
    while (Correos().isEmpty() && !plazo.hasExpired())
        QThread::msleep(25);
    return Correos().value(0);
}

// With -c the file name becomes sys.argv[1] of the script. If Python fails or prints nothing, the
// JSON does not parse and the object is empty. A header the mail lacks comes as the text "None",
// and an attachment holding "Hi" has datos "4869".
QJsonObject LeerCorreo(const QString& archivo) {
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kAnalizador), archivo});
    p.waitForFinished(kEsperaMaxima);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace prueba
