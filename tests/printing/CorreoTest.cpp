// Mail with the settings of MAIL_PARAMETROS of a copy of the shared store,
// through the outside library and the own SMTP client, against loopback
// sinks over real TLS.
#include "printing/UntSendMail.h"

#include "common/FncQuorvi.h"
#include "tests/printing/CorreoPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

namespace {

using prueba::SumideroSmtp;

using Ajustes = prueba::AjustesCorreo;

// A test normally starts a sink, adjusts an Ajustes, writes it with Configurar and sends through
// Manual or Automatico. It then looks at the sink, at mensajes_ for notices shown to the user, and
// at envio_.UltimoError() for failed sends.
class Correo : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        // carpeta_ is inherited, so the base is set up before the registry path and the store copy
        // are built from it.
        PruebaConMensajes::SetUp();
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        prueba::AbrirTiendaCorreo(db_, carpeta_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so the store copy is closed before the base takes its
        // turn.
        prueba::CerrarTiendaCorreo(db_);
        qunsetenv("QUORVI_REGISTRY");
        PruebaConMensajes::TearDown();
    }

    void Configurar(const Ajustes& a) { prueba::ConfigurarCorreo(db_, a); }

    // A sink of that kind, and settings that point at it.
    SumideroSmtp Sumidero(SumideroSmtp::Tls tls, Ajustes& a) {
        // Only the port is set in a, so the caller still has to choose esSsl and tls to match the
        // kind of sink and call Configurar afterwards. EXPECT is used because a fatal gtest
        // assertion cannot stand in a function that returns a value.
        SumideroSmtp sumidero(carpeta_ + QStringLiteral("/buzon"), tls);
        EXPECT_TRUE(sumidero.Listo());
        a.puerto = sumidero.Puerto();
        return sumidero;
    }

    // No WHERE is needed because the table holds one row. The text comes back as stored, so tests
    // pass it through DesEncriptar to compare it with the password.
    QString ClaveGuardada() { return prueba::Valor(db_, QStringLiteral("SELECT CLAVE FROM MAIL_PARAMETROS")); }

    bool Manual(const QStringList& para, const QString& adjunto = {},
                const QStringList& cuerpo = {QStringLiteral("Hola")}) {
        fb::Transaction tr(db_);
        return envio_.EnviarCorreoManual(tr, para, adjunto, QStringLiteral("Informe de ventas"), cuerpo);
    }

    bool Automatico(const QStringList& para, const QStringList& cuerpo = {QStringLiteral("Hola")}) {
        fb::Transaction tr(db_);
        const bool enviado = envio_.EnviarCorreoAutomatico(tr, para, {}, QStringLiteral("Prueba"), cuerpo);
        // tr is handed over not started, and the sender must leave it that way on success and on
        // failure alike, so the check sits here for every automatic send.
        EXPECT_FALSE(tr.InTransaction()) << "la transacción que abrió queda abierta";
        return enviado;
    }

    fb::Database db_;
    TFrmSendMail envio_;
};

TEST_F(Correo, ManualLlegaConAsuntoLineasDestinatariosYAdjunto) {
    const QString adjunto = carpeta_ + QStringLiteral("/ventas.xlsx");
    // The length is explicit because the data holds a zero byte, where the constructor would
    // otherwise stop after 4 bytes. The 16 are the 15 bytes written here plus the closing zero of
    // the literal.
    const QByteArray bytes("PK\x03\x04\x00\xff\xfe\r\n\x01 hoja", 16);
    {
        // The inner block closes the file, so its bytes are on disk before any mail attaches it.
        QFile f(adjunto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString bitacora = carpeta_ + QStringLiteral("/sesiones.txt");
    const struct {
        const char* descripcion;
        SumideroSmtp::Tls tls;
        QString esSsl;
        int tlsColumna;
        bool conClave;
    } casos[] = {
        {"STARTTLS", SumideroSmtp::Tls::StartTls, QStringLiteral("S"), 2, false},
        {"TLS implícito", SumideroSmtp::Tls::Implicito, QStringLiteral("S"), 1, false},
        {"ES_SSL S sin TLS: TLS desde el principio", SumideroSmtp::Tls::Implicito, QStringLiteral("S"), 0, false},
        {"TLS explícito con inicio de sesión", SumideroSmtp::Tls::StartTls, QStringLiteral("N"), 3, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descripcion);
        // c is a reference into casos, so the subtraction gives its index, 0 to 3. With a mailbox
        // for each case, EsperarCorreo cannot return the mail of an earlier one.
        const QString buzon = carpeta_ + u'/' + QString::number(&c - casos);
        const QString clave = QStringLiteral("Clave-ñ 2024");
        // ConClave takes no TLS kind, so c.tls has no effect in the last case; the other three
        // sinks ask for no login and use it.
        SumideroSmtp sumidero = c.conClave ? SumideroSmtp::ConClave(buzon, QStringLiteral("ventas"), clave, bitacora)
                                           : SumideroSmtp(buzon, c.tls);
        ASSERT_TRUE(sumidero.Listo());
        Ajustes a;
        a.puerto = sumidero.Puerto();
        a.esSsl = c.esSsl;
        a.tls = c.tlsColumna;
        if (c.conClave) {
            a.autor = 1;
            a.usuario = QStringLiteral("ventas");
            a.clave = clave;
        }
        Configurar(a);
        const QStringList para = {QStringLiteral("gerente@tienda.example"),
                                  QStringLiteral("Contador <conta@tienda.example>")};
        ASSERT_TRUE(Manual(para, adjunto, {QStringLiteral("Primera línea"), QStringLiteral("Segunda línea")}))
            << envio_.UltimoError().toStdString();
        const QString archivo = sumidero.EsperarCorreo();
        ASSERT_FALSE(archivo.isEmpty());
        const QJsonObject correo = prueba::LeerCorreo(archivo);
        EXPECT_EQ(correo[QStringLiteral("subject")].toString(), QStringLiteral("Informe de ventas"));
        // Line ends are brought to a bare LF before comparing, since mail lines travel with CRLF.
        EXPECT_EQ(correo[QStringLiteral("body")].toString().replace(QLatin1String("\r\n"), QLatin1String("\n")),
                  QStringLiteral("Primera línea\nSegunda línea"));
        EXPECT_EQ(correo[QStringLiteral("mailfrom")].toString(), QStringLiteral("ventas@tienda.example"));
        EXPECT_EQ(correo[QStringLiteral("rcptto")].toString(),
                  QStringLiteral("gerente@tienda.example, conta@tienda.example"));
        EXPECT_EQ(correo[QStringLiteral("to")].toString(),
                  QStringLiteral("gerente@tienda.example, Contador <conta@tienda.example>"));
        const QJsonArray adjuntos = correo[QStringLiteral("adjuntos")].toArray();
        ASSERT_EQ(adjuntos.size(), 1);
        EXPECT_EQ(adjuntos[0].toObject()[QStringLiteral("nombre")].toString(), QStringLiteral("ventas.xlsx"));
        // The contents are compared as hex text, so a lost zero byte or a changed CR LF inside the
        // attachment would show.
        EXPECT_EQ(adjuntos[0].toObject()[QStringLiteral("datos")].toString().toLatin1(), bytes.toHex());
    }
    // Only the login case passes this log to its sink, so a single "ok" line means one login,
    // accepted with the password that went through encryption and storage.
    QFile f(bitacora);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ok\n"));
}

TEST_F(Correo, AutomaticoLlegaSoloAlPrimerDestinatarioConLaPrimeraLinea) {
    Ajustes a;
    const SumideroSmtp sumidero = Sumidero(SumideroSmtp::Tls::StartTls, a);
    a.modo = QStringLiteral("A");
    Configurar(a);
    ASSERT_TRUE(Automatico({QStringLiteral("primero@tienda.example"), QStringLiteral("segundo@tienda.example")},
                           {QStringLiteral("Línea uno"), QStringLiteral("Línea dos")}));
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    QThread::msleep(300);
    EXPECT_EQ(sumidero.Correos().size(), 1);
    const QJsonObject correo = prueba::LeerCorreo(archivo);
    EXPECT_EQ(correo[QStringLiteral("rcptto")].toString(), QStringLiteral("primero@tienda.example"));
    EXPECT_EQ(correo[QStringLiteral("subject")].toString(), QStringLiteral("Prueba"));
    EXPECT_EQ(correo[QStringLiteral("body")].toString().trimmed(), QStringLiteral("Línea uno"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Correo, AutomaticoSinDestinatarioOSinDatosAvisaYFalla) {
    // The first case has a valid second address, so an empty first one must not fall through to
    // it. The last has a valid recipient, so only the missing settings can stop it. HOST and CLAVE
    // are both empty there because an empty CLAVE alone does not prevent sending, as the test
    // above shows.
    const struct {
        const char* descripcion;
        QString host;
        QString clave;
        QStringList para;
        QString aviso;
    } casos[] = {
        {"primer destinatario vacío",
         QStringLiteral("localhost"),
         QStringLiteral("x"),
         {QString(), QStringLiteral("otro@tienda.example")},
         QStringLiteral("Información | No ha digitado la dirección para el envio del correo de prueba.")},
        {"sin destinatarios",
         QStringLiteral("localhost"),
         {},
         {},
         QStringLiteral("Información | No ha digitado la dirección para el envio del correo de prueba.")},
        {"HOST y CLAVE vacíos",
         {},
         {},
         {QStringLiteral("a@tienda.example")},
         QStringLiteral("Información | Debe guardar la información del correo antes de realizar la prueba.\r"
                        "Presione el boton Aceptar para guardar y vuelva a ingresar para hacer la prueba.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descripcion);
        Ajustes a;
        a.host = c.host;
        a.clave = c.clave;
        Configurar(a);
        // Notices pile up across cases, and the comparison below expects a list with exactly one.
        mensajes_.clear();
        EXPECT_FALSE(Automatico(c.para));
        EXPECT_EQ(mensajes_, QStringList{c.aviso});
    }
    // A table without its row: nothing is saved yet.
    db_.ExecuteImmediate(QStringLiteral("DELETE FROM MAIL_PARAMETROS"));
    mensajes_.clear();
    EXPECT_FALSE(Automatico({QStringLiteral("a@tienda.example")}));
    EXPECT_EQ(mensajes_.size(), 1);
}

// Regression: a mail library that is not there reported the mail as sent.
TEST_F(Correo, AutomaticoSinLaBibliotecaFalla) {
    Configurar(Ajustes{});
    envio_.SetBibliotecaEmail("libNoExisteDllEmail.so");
    EXPECT_FALSE(Automatico({QStringLiteral("a@tienda.example")}));
    // A failed send is reported through UltimoError, which names the library, and shows no notice,
    // unlike missing data in the test above.
    EXPECT_TRUE(envio_.UltimoError().contains(QStringLiteral("libNoExisteDllEmail.so")));
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Correo, EnviarCorreoEligePorModo) {
    // With the library absent, the result tells which path was taken: mode M uses the own client
    // and arrives, mode A needs the library and fails.
    envio_.SetBibliotecaEmail("libNoExisteDllEmail.so");
    Ajustes a;
    const SumideroSmtp sumidero = Sumidero(SumideroSmtp::Tls::StartTls, a);
    for (const auto& [modo, enviado] : {std::pair{"M", true}, std::pair{"A", false}}) {
        a.modo = QString::fromLatin1(modo);
        Configurar(a);
        fb::Transaction tr(db_);
        EXPECT_EQ(envio_.EnviarCorreo(tr, {QStringLiteral("a@tienda.example")}, {}, QStringLiteral("Modo"),
                                      {QStringLiteral("x")}),
                  enviado)
            << modo;
    }
    // The one mail is that of mode M; a fallback from A to the own client would make it two.
    EXPECT_EQ(sumidero.Correos().size(), 1);
}

// Regression: user and password went over a plain socket when ES_SSL was not "S".
TEST_F(Correo, ManualNoIniciaSesionPorUnaConexionSinCifrar) {
    prueba::ServidorMudo mudo;
    ASSERT_GT(mudo.Puerto(), 0);
    Ajustes a;
    a.puerto = mudo.Puerto();
    // ES_SSL "N" with TLS 0 gives a plain connection, and autor 1 asks for a login: it is this
    // pair that must be refused.
    a.esSsl = QStringLiteral("N");
    a.tls = 0;
    a.autor = 1;
    a.usuario = QStringLiteral("ventas");
    a.clave = QStringLiteral("NoViajaEnClaro");
    Configurar(a);
    EXPECT_FALSE(Manual({QStringLiteral("a@tienda.example")}));
    // Refused before connecting: the server that never answers was not even reached.
    EXPECT_EQ(mudo.Conexiones(), 0);
    EXPECT_TRUE(envio_.UltimoError().contains(QStringLiteral("sin cifrar"))) << envio_.UltimoError().toStdString();
    EXPECT_FALSE(envio_.UltimoError().contains(a.clave));
}

TEST_F(Correo, ManualSinLoginPorConexionPlanaSiSeEnvia) {
    Ajustes a;
    const SumideroSmtp sumidero = Sumidero(SumideroSmtp::Tls::Ninguno, a);
    // Same plain connection as in the test above, but autor stays 0, so there is no password to
    // protect and the mail may go.
    a.esSsl = QStringLiteral("N");
    a.tls = 0;
    Configurar(a);
    EXPECT_TRUE(Manual({QStringLiteral("a@tienda.example")})) << envio_.UltimoError().toStdString();
    EXPECT_FALSE(sumidero.EsperarCorreo().isEmpty());
}

TEST_F(Correo, ManualRechazaUnCertificadoQueElArchivoCANoAvala) {
    // A CA file that holds real authorities, none of which signed the sink's certificate.
    qputenv("QUORVI_CA_FILE", "/etc/ssl/certs/ca-certificates.crt");
    Ajustes a;
    const SumideroSmtp sumidero = Sumidero(SumideroSmtp::Tls::Implicito, a);
    a.tls = 1;
    Configurar(a);
    EXPECT_FALSE(Manual({QStringLiteral("a@tienda.example")}));
    // A short wait before looking, so that a mail delivered late would still be noticed.
    QThread::msleep(200);
    EXPECT_TRUE(sumidero.Correos().isEmpty());
}

// Regression: connection errors were ignored and the connection made twice.
TEST_F(Correo, ServidorQueNoRespondeFallaDentroDeLasEsperas) {
    prueba::ServidorMudo mudo;
    ASSERT_GT(mudo.Puerto(), 0);
    Ajustes a;
    a.puerto = mudo.Puerto();
    // With STARTTLS the client must first read the server's plain greeting, which never comes, so
    // the read wait is what ends the attempt.
    a.tls = 2;
    Configurar(a);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(Manual({QStringLiteral("a@tienda.example")}));
    // kEsperaLecturaS is in seconds and elapsed() in milliseconds. One second of slack is allowed,
    // so a wait of 10 s would have to last at least 9000 ms.
    EXPECT_GE(t.elapsed(), (correo::kEsperaLecturaS - 1) * 1000);
    // It gave up after the one connection.
    EXPECT_EQ(mudo.Conexiones(), 1);
}

// Regression: MAIL_PARAMETROS.CLAVE kept the mail password in clear.
TEST_F(Correo, LaClaveSeGuardaCifradaYVuelveEntera) {
    // 160 letters plus the ñ make 161 characters, the longest length accepted here: the next test
    // expects 162 to be refused. The encrypted text must still fit in 256.
    const QString clave161 = QString(160, u'k') + QStringLiteral("ñ");
    for (const QString& clave : {QStringLiteral("secreta"), clave161}) {
        Ajustes a;
        a.clave = clave;
        Configurar(a);
        const QString guardada = ClaveGuardada();
        EXPECT_NE(guardada, clave);
        EXPECT_FALSE(guardada.contains(QStringLiteral("secreta")));
        EXPECT_LE(guardada.size(), 256);
        EXPECT_EQ(DesEncriptar(guardada), clave);
    }
    Ajustes vacia;
    Configurar(vacia);
    // An empty password is stored empty, not encrypted. In Qt a null QString equals an empty one,
    // so either passes.
    EXPECT_EQ(ClaveGuardada(), QString());
}

TEST_F(Correo, ClaveQueNoSePuedeCifrarNoSeGuarda) {
    Ajustes a;
    a.clave = QStringLiteral("anterior");
    Configurar(a);
    const QString antes = ClaveGuardada();
    // The first is one character longer than the longest accepted above; the second is short but
    // holds a character that cannot be encrypted, although ñ can.
    for (const QString& clave : {QString(162, u'k'), QStringLiteral("clave €")}) {
        fb::Transaction tr(db_);
        tr.StartTransaction();
        EXPECT_THROW(GuardarClaveCorreo(tr, clave), plataforma::Error) << clave.toStdString();
        // Commits although the call threw, so that anything it had written before failing would
        // show up in ClaveGuardada.
        tr.Commit();
    }
    EXPECT_EQ(ClaveGuardada(), antes);
}

TEST_F(Correo, GuardarClaveCreaLaFilaQueFalta) {
    db_.ExecuteImmediate(QStringLiteral("DELETE FROM MAIL_PARAMETROS"));
    fb::Transaction tr(db_);
    tr.StartTransaction();
    GuardarClaveCorreo(tr, QStringLiteral("nueva"));
    // ClaveGuardada and the count read through db_ and not through tr, so the new row has to be
    // committed first.
    tr.Commit();
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM MAIL_PARAMETROS")), QStringLiteral("1"));
    EXPECT_EQ(DesEncriptar(ClaveGuardada()), QStringLiteral("nueva"));
}

// A password left in clear by an older version does not decipher: nothing is
// sent with it, and nothing asks the server.
TEST_F(Correo, ClaveEnClaroNoSeUsa) {
    Configurar(Ajustes{});
    // Written by direct SQL because GuardarClaveCorreo would encrypt it. AUTOR = 1 makes the send
    // need the password.
    db_.ExecuteImmediate(QStringLiteral("UPDATE MAIL_PARAMETROS SET CLAVE = 'enclaro', AUTOR = 1, USUARIO = 'ventas'"));
    EXPECT_FALSE(Manual({QStringLiteral("a@tienda.example")}));
    // The text shows that the send stopped at deciphering and not at a failed connection.
    EXPECT_TRUE(envio_.UltimoError().contains(QStringLiteral("no se pudo descifrar")));
}

// TLS decides first: 1 gives implicit TLS, 2 and 3 give STARTTLS, whatever ES_SSL says. For the
// other values tried ES_SSL decides: "S" with 9 is still implicit, while "N" with -1 and an empty
// text with 0 give no encryption.
TEST(SeguridadCorreo, SegunEsSslYTls) {
    using correo::Seguridad;
    const struct {
        const char* esSsl;
        int tls;
        Seguridad seguridad;
    } casos[] = {
        {"S", 0, Seguridad::Implicita}, {"S", 1, Seguridad::Implicita}, {"S", 2, Seguridad::StartTls},
        {"S", 3, Seguridad::StartTls},  {"S", 9, Seguridad::Implicita}, {"N", 0, Seguridad::Ninguna},
        {"", 0, Seguridad::Ninguna},    {"N", 1, Seguridad::Implicita}, {"N", 2, Seguridad::StartTls},
        {"N", 3, Seguridad::StartTls},  {"N", -1, Seguridad::Ninguna},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SeguridadCorreo(QString::fromLatin1(c.esSsl), c.tls), c.seguridad) << c.esSsl << " " << c.tls;
}

}  // namespace
