// The outgoing-mail settings screen offscreen on copies of the shared
// install: what "Aceptar" stores (the password enciphered, never shown), a
// refused store, the test message through the mail library and the SMTP
// client, and the search of the security combinations against loopback
// sinks over real TLS.
#include "backoffice/inventory/CorreoSaliente.h"
#include "backoffice/inventory/UntMailParametros.h"

#include "backoffice/interchange/UntPsCartillaConceptos.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "ui_UntMailParametros.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Drives the mail settings screen with simulated keys and clicks, then compares three traces: the
// row in MAIL_PARAMETROS, the message boxes gathered in mensajes_, and the mail or log left by a
// loopback SMTP sink. Apart from the menu test, the screen comes from Pantalla(), which replaces
// the one held in pantalla_, so a second call stands for reopening and pointers taken from the
// earlier screen are dead. SetUp empties the table, so a test starts with no account stored.
// Scripted answers have to be set before the button that raises the questions is pressed.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;
using prueba::SumideroSmtp;

// Messages are compared as "caption | text", the form in which mensajes_ holds them.
const QString kPregunta = QStringLiteral("Información | ") + kPreguntaCombinaciones;
const QString kExito = QStringLiteral("Información | ") + kCorreoPruebaExito;
const QString kFallo = QStringLiteral("Información | ") + kCorreoPruebaFallo;
// The expected strings of Fila() follow this column order. CLAVE is left out because its stored
// text is enciphered and is compared separately.
const QString kColumnas = QStringLiteral("HOST, PUERTO, USUARIO, DIRECCION, ES_SSL, METODO, AUTOR, TLS, MODO");

class MailParametros : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // The variable belongs to the whole process, which is why TearDown unsets it: a later test
        // in the same run would otherwise inherit this certificate.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        // The row counts of 0 and 1 checked below, and the "first store" cases, depend on starting
        // from an empty table.
        Ejecutar(QStringLiteral("DELETE FROM MAIL_PARAMETROS"));
    }
    void TearDown() override {
        // The screen goes first, while what the base fixture set up still stands.
        pantalla_.reset();
        qunsetenv("QUORVI_CA_FILE");
        PruebaBackroom::TearDown();
    }
    // A new screen, shown, after the administrator's login.
    TFrmMailParametros* Pantalla() {
        Principal();
        // The new screen is built before the assignment destroys the old one, so both exist for a
        // moment. Any pointer or Controles() reference from the previous call must be taken again.
        pantalla_ = std::make_unique<TFrmMailParametros>();
        pantalla_->show();
        Esperar();
        return pantalla_.get();
    }
    // Replaces the text as a user would. The Backspace after selecting all matters when texto is
    // empty: no keys are typed then, and the box must still end up cleared.
    static void Teclear(QLineEdit* e, const QString& texto) {
        e->setFocus();
        Esperar();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    // The account of the sinks, typed in; the lists left as they are.
    static void TeclearCuenta(TFrmMailParametros* f, int puerto, const QString& clave = QStringLiteral("s3creta")) {
        auto& u = f->Controles();
        Teclear(u.EdtHost, QStringLiteral("localhost"));
        Teclear(u.EdtPuerto, QString::number(puerto));
        Teclear(u.EdtDireccion, QStringLiteral("ventas@tienda.example"));
        Teclear(u.EdtUsuario, QStringLiteral("ventas"));
        Teclear(u.EdtClave, clave);
    }
    // Events are processed after the click so that the panel and the height have settled before a
    // test looks at them.
    static void Manual(TFrmMailParametros* f) {
        QTest::mouseClick(f->Controles().RbManual, Qt::LeftButton);
        Esperar();
    }
    // With no row stored, value(0) gives an empty string, so the comparison fails cleanly instead
    // of reading past the list.
    QString Fila() { return Filas(QStringLiteral("SELECT %1 FROM MAIL_PARAMETROS").arg(kColumnas)).value(0); }
    // The order is SSL, method, TLS, authentication, mode, so "N/0/1/1/M" is ES_SSL N, METODO 0,
    // TLS 1, AUTOR 1, MODO M. TLS comes before AUTOR here, the reverse of Fila().
    QString Combinacion() {
        return Valor(
            QStringLiteral("SELECT ES_SSL || '/' || METODO || '/' || TLS || '/' || AUTOR || '/' || MODO "
                           "FROM MAIL_PARAMETROS"));
    }
    // A sink of TLS from the start that requires the login ventas/s3creta
    // and logs what it receives.
    SumideroSmtp SumideroConClave() {
        return SumideroSmtp::Registrado(carpeta_ + QStringLiteral("/sumidero"), SumideroSmtp::Tls::Implicito,
                                        carpeta_ + QStringLiteral("/sumidero.log"), QStringLiteral("ventas"),
                                        QStringLiteral("s3creta"));
    }
    // The attachment is also left on disk under the program folder, so a test can compare the file
    // with what the sink received.
    QString ArchivoPrueba() const { return LeerRutasPos().Programa + QStringLiteral("/tmp/MAILPRUEBA.TXT"); }

    std::unique_ptr<TFrmMailParametros> pantalla_;
};

TEST_F(MailParametros, LaOpcionAbreLaPantallaModal) {
    Principal();
    QString titulo;
    int alto = 0;
    bool vista = false;
    // Queued before the option is opened, because a modal dialog keeps control until it is closed
    // and the action has to run inside its event loop. If another window is active nothing happens
    // here, and vista stays false to report it.
    QTimer::singleShot(0, [&] {
        if (auto* f = qobject_cast<TFrmMailParametros*>(QApplication::activeModalWidget())) {
            vista = true;
            titulo = f->windowTitle();
            alto = f->height();
            QTest::keyClick(f->Controles().EdtHost, Qt::Key_Escape);  // Esc closes
        }
    });
    OpcionSeleccionada = 5246;
    EXPECT_EQ(Principal()->AbrirOpcion(5246), nullptr);
    Esperar();
    EXPECT_TRUE(vista);
    EXPECT_EQ(titulo, u"Datos para correo saliente");
    EXPECT_EQ(alto, TFrmMailParametros::kAltoAutomatico);
    // Searching the children of the main window also catches a screen that was only hidden and not
    // destroyed.
    EXPECT_TRUE(Principal()->window()->findChildren<TFrmMailParametros*>().isEmpty()) << "se libera al cerrarse";
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Follows one row through three openings: a first store, a store with nothing changed, and a store
// after the manual lists were set and hidden again.
TEST_F(MailParametros, AceptarGuardaLaFilaConLaClaveCifradaQueNuncaSeMuestra) {
    auto* f = Pantalla();
    auto& u = f->Controles();
    EXPECT_EQ(f->height(), TFrmMailParametros::kAltoAutomatico);
    EXPECT_FALSE(u.PnlSeguridad->isVisible());
    EXPECT_EQ(u.EdtClave->echoMode(), QLineEdit::Password);
    EXPECT_EQ(u.LblIntentos->text(), u"0");
    TeclearCuenta(f, 2525);
    // Enter acts as Tab.
    u.EdtHost->setFocus();
    QTest::keyClick(u.EdtHost, Qt::Key_Return);
    EXPECT_TRUE(u.EdtPuerto->hasFocus());
    QTest::mouseClick(u.BtnAceptar, Qt::LeftButton);
    Esperar();
    // A screen that is no longer visible is the sign of a store that succeeded; a refused one
    // leaves it open.
    EXPECT_FALSE(f->isVisible());
    // Lists without a choice store -1, ES_SSL "N".
    EXPECT_EQ(Fila(), u"localhost|2525|ventas|ventas@tienda.example|N|-1|-1|-1|A");
    // Kept for the second round, where the stored text must be exactly the same.
    const QString cifrada = Valor(QStringLiteral("SELECT CLAVE FROM MAIL_PARAMETROS"));
    EXPECT_FALSE(cifrada.isEmpty());
    EXPECT_NE(cifrada, u"s3creta");
    EXPECT_EQ(DesEncriptar(cifrada), u"s3creta");

    // Reopened: the same values, the password box empty; "Aceptar" without
    // changes stores the same ten values.
    f = Pantalla();
    auto& v = f->Controles();
    EXPECT_EQ(v.EdtHost->text(), u"localhost");
    EXPECT_EQ(v.EdtPuerto->text(), u"2525");
    EXPECT_EQ(v.EdtClave->text(), u"");
    // A stored -1 comes back as a list with no choice, so storing it again writes -1 once more.
    EXPECT_EQ(v.CmbTls->currentIndex(), -1);
    EXPECT_TRUE(v.RbAutomatica->isChecked());
    f->BtnAceptarClick();
    EXPECT_EQ(Fila(), u"localhost|2525|ventas|ventas@tienda.example|N|-1|-1|-1|A");
    // The password box was empty when this row was stored, so an empty box keeps the stored
    // password and does not blank it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLAVE FROM MAIL_PARAMETROS")), cifrada);
    // The second store changed the existing row; it did not add another.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAIL_PARAMETROS")), u"1");

    // "Manual" shows the panel; back in "Automática" the lists are stored as
    // they stand.
    f = Pantalla();
    auto& w = f->Controles();
    Manual(f);
    EXPECT_EQ(f->height(), TFrmMailParametros::kAltoManual);
    EXPECT_TRUE(w.PnlSeguridad->isVisible());
    EXPECT_EQ(w.CmbSsl->count(), 2);
    // The row holds the index of the choice and not its text, so the order of the lists matters:
    // moving an entry would change what rows already stored refer to.
    EXPECT_EQ(w.CmbMetodo->itemText(3), u"sslvTLSv1");
    EXPECT_EQ(w.CmbAutenticacion->itemText(2), u"atSASL");
    EXPECT_EQ(w.CmbTls->itemText(1), u"utUseImplicitTLS");
    // The indexes differ where they can, so swapped columns would show: SSL 1, method 3,
    // authentication 1 and TLS 2 are stored as S|3|1|2.
    w.CmbSsl->setCurrentIndex(1);
    w.CmbMetodo->setCurrentIndex(3);
    w.CmbAutenticacion->setCurrentIndex(1);
    w.CmbTls->setCurrentIndex(2);
    QTest::mouseClick(w.RbAutomatica, Qt::LeftButton);
    Esperar();
    EXPECT_EQ(f->height(), TFrmMailParametros::kAltoAutomatico);
    EXPECT_FALSE(w.PnlSeguridad->isVisible());
    f->BtnAceptarClick();
    EXPECT_EQ(Fila(), u"localhost|2525|ventas|ventas@tienda.example|S|3|1|2|A");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: a failed store was rolled back without a word and the screen
// closed as if it had been saved.
TEST_F(MailParametros, UnGuardadoRechazadoSeMuestraYLaPantallaQuedaConLoTecleado) {
    auto* f = Pantalla();
    auto& u = f->Controles();
    // A password the cipher cannot take: nothing is stored.
    TeclearCuenta(f, 2525, QString(200, u'x'));
    f->BtnAceptarClick();
    Esperar();
    // Asserted, not just expected, because front() on an empty list is invalid.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(QStringLiteral("Error | "))) << mensajes_.front().toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(u.EdtHost->text(), u"localhost");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAIL_PARAMETROS")), u"0");

    // The table made read-only.
    mensajes_.clear();
    // The second refusal comes from the database and not from the cipher. The trigger covers both
    // INSERT and UPDATE, so it fires whichever statement the store uses.
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_MAIL_SOLO_LECTURA 'MAIL_PARAMETROS es de solo lectura'"));
    Ejecutar(
        QStringLiteral("CREATE TRIGGER MAIL_SOLO_LECTURA FOR MAIL_PARAMETROS BEFORE INSERT OR UPDATE AS "
                       "BEGIN EXCEPTION E_MAIL_SOLO_LECTURA; END"));
    // A password the cipher accepts is needed now, or the store would stop before it reached the
    // trigger.
    Teclear(u.EdtClave, QStringLiteral("s3creta"));
    f->BtnAceptarClick();
    Esperar();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().contains(QStringLiteral("solo lectura"))) << mensajes_.front().toStdString();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(u.EdtHost->text(), u"localhost");
    EXPECT_EQ(u.EdtClave->text(), u"s3creta");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MAIL_PARAMETROS")), u"0");
}

TEST_F(MailParametros, ProbarManualEnviaConLaClaveGuardadaYElAdjunto) {
    const SumideroSmtp sumidero = SumideroConClave();
    ASSERT_TRUE(sumidero.Listo());
    auto* f = Pantalla();
    auto& u = f->Controles();
    TeclearCuenta(f, sumidero.Puerto());
    Manual(f);
    // The sink speaks TLS from the first byte, hence entry 1 of the TLS list, utUseImplicitTLS.
    // Authentication 1 is chosen because the sink demands a login.
    u.CmbSsl->setCurrentIndex(1);
    u.CmbMetodo->setCurrentIndex(3);
    u.CmbTls->setCurrentIndex(1);
    u.CmbAutenticacion->setCurrentIndex(1);
    f->BtnAceptarClick();
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    f = Pantalla();
    Teclear(f->Controles().EdtCorreoPrueba, QStringLiteral("compras@tienda.example"));
    // Typed and not stored: the test sends with what is stored.
    Teclear(f->Controles().EdtUsuario, QStringLiteral("otro"));
    // The answers are used in order: No to trying the combinations, then OK to the result. No does
    // not cancel the test; it sends once with the stored combination.
    Responder(QStringList{QStringLiteral("&No"), QStringLiteral("OK")});
    f->BtnProbarClick();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{kPregunta, kExito}));
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    const QJsonObject correo = prueba::LeerCorreo(archivo);
    EXPECT_EQ(correo[QStringLiteral("subject")].toString(), kAsuntoCorreoPrueba);
    EXPECT_EQ(correo[QStringLiteral("rcptto")].toString(), u"compras@tienda.example");
    EXPECT_EQ(correo[QStringLiteral("body")].toString().trimmed(), kCuerpoCorreoPrueba);
    const QJsonArray adjuntos = correo[QStringLiteral("adjuntos")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    // The attachment is compared byte by byte, so the leading space of each line, the CRLF endings
    // and the Latin-1 encoding all count.
    const QByteArray esperado =
        (QStringLiteral(" ") + kCuerpoCorreoPrueba + QStringLiteral("\r\n adjuntando un archivo de texto\r\n"))
            .toLatin1();
    // The attachment travels under a lower-case name, although the file on disk is MAILPRUEBA.TXT.
    EXPECT_EQ(adjuntos[0][QStringLiteral("nombre")].toString(), u"mailprueba.txt");
    EXPECT_EQ(QByteArray::fromHex(adjuntos[0][QStringLiteral("datos")].toString().toLatin1()), esperado);
    QFile prueba(ArchivoPrueba());
    ASSERT_TRUE(prueba.open(QIODevice::ReadOnly)) << ArchivoPrueba().toStdString();
    EXPECT_EQ(prueba.readAll(), esperado);
    // The sink accepts only the user "ventas", so this line shows that "otro", typed but not
    // stored, was not used.
    EXPECT_TRUE(sumidero.Bitacora().contains(QStringLiteral("clave ok")));
}

TEST_F(MailParametros, LaBusquedaPasaEnElQuintoIntentoYNoTocaOtraPantalla) {
    const SumideroSmtp sumidero = SumideroConClave();
    ASSERT_TRUE(sumidero.Listo());
    // Another screen's row, posted and not committed.
    auto* conceptos = AbrirPantalla<TFrmPsCartillaConceptos>(4238);
    ASSERT_NE(conceptos, nullptr);
    // This row waits in the other screen's transaction. The search stores its combinations as it
    // goes, and none of those stores may commit this row with them.
    TTablaBD& tc = conceptos->Tabla();
    tc.Append();
    tc.FieldByName(QStringLiteral("CRE_DESCRIPCION")).SetAsString(QStringLiteral("PENDIENTE"));
    tc.Post();

    // On an empty table the typed row is stored first.
    auto* f = Pantalla();
    auto& u = f->Controles();
    TeclearCuenta(f, sumidero.Puerto());
    Teclear(u.EdtCorreoPrueba, QStringLiteral("compras@tienda.example"));
    Manual(f);
    Responder(QStringList{QStringLiteral("&Sí"), QStringLiteral("OK")});
    f->BtnProbarClick();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{kPregunta, kExito}));
    // The label counts from 0, so 4 is the fifth attempt. That fits three authentications tried
    // for each TLS value: 1 × 3 + 1 = 4, which is TLS 1 with authentication 1.
    EXPECT_EQ(u.LblIntentos->text(), u"intentos 4");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Combinacion(), u"N/0/1/1/M");
    EXPECT_EQ(u.CmbTls->currentIndex(), 1);
    EXPECT_EQ(u.CmbAutenticacion->currentIndex(), 1);
    EXPECT_FALSE(sumidero.EsperarCorreo().isEmpty());
    // No login ever over a plain connection: the first attempt's plain
    // connection never got past the handshake, the next two did not connect.
    const QStringList log = sumidero.Bitacora();
    EXPECT_EQ(log.count(QStringLiteral("conexion")), 3) << log.join(u',').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("sin tls")), 1) << log.join(u',').toStdString();
    for (const QString& linea : log)
        EXPECT_FALSE(linea.startsWith(QStringLiteral("plano"))) << linea.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("tls AUTH")));

    // The count is 0 because the row is still uncommitted, while the other screen goes on holding
    // it. After its own Confirmar the count is 1, so its transaction survived the search.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONCEPTOS_RETIRO WHERE CRE_DESCRIPCION = 'PENDIENTE'")), u"0");
    EXPECT_EQ(tc.RecordCount(), 1);
    conceptos->Datos().Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONCEPTOS_RETIRO WHERE CRE_DESCRIPCION = 'PENDIENTE'")), u"1");
}

TEST_F(MailParametros, CuandoLas96FallanLaPantallaSeCierraConLaUltimaGuardada) {
    const QString bitacora = carpeta_ + QStringLiteral("/sumidero.log");
    const SumideroSmtp sumidero = SumideroSmtp::QueRechaza(carpeta_ + QStringLiteral("/sumidero"), bitacora);
    ASSERT_TRUE(sumidero.Listo());
    auto* f = Pantalla();
    auto& u = f->Controles();
    TeclearCuenta(f, sumidero.Puerto());
    Teclear(u.EdtCorreoPrueba, QStringLiteral("compras@tienda.example"));
    Manual(f);
    Responder(QStringList{QStringLiteral("&Sí"), QStringLiteral("OK")});
    f->BtnProbarClick();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{kPregunta, kFallo}));
    EXPECT_FALSE(f->isVisible());
    // The screen is closed but still owned by pantalla_, so its controls can be read. The 96
    // attempts are 2 SSL values × 4 methods × 4 TLS values × 3 authentications, ending at S/3/3/2.
    EXPECT_EQ(u.LblIntentos->text(), u"intentos 96");
    EXPECT_EQ(Combinacion(), u"S/3/3/2/M");
    // Every attempt connected but the eight that would have logged in over a
    // plain connection.
    EXPECT_EQ(sumidero.Bitacora().count(QStringLiteral("conexion")), 88);
}

TEST_F(MailParametros, ProbarAutomaticoPasaPorLaBibliotecaYSinEllaFalla) {
    const SumideroSmtp sumidero(carpeta_ + QStringLiteral("/sumidero"), SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    auto* f = Pantalla();
    auto& u = f->Controles();
    TeclearCuenta(f, sumidero.Puerto());
    // This sink was given no account, so the user is cleared before storing.
    Teclear(u.EdtUsuario, QString());
    f->BtnAceptarClick();
    f = Pantalla();
    Teclear(f->Controles().EdtCorreoPrueba, QStringLiteral("compras@tienda.example"));
    f->BtnProbarClick();
    Esperar();
    // Automatic mode does not ask about combinations, so the result is the only message.
    EXPECT_EQ(mensajes_, QStringList{kExito});
    const QString archivo = sumidero.EsperarCorreo();
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_EQ(prueba::LeerCorreo(archivo)[QStringLiteral("subject")].toString(), kAsuntoCorreoPrueba);

    mensajes_.clear();
    // With a library name that cannot be loaded the same test ends in the failure message, which
    // shows that automatic mode depends on that library.
    f->SetBibliotecaEmail("libNoExisteDllEmail.so");
    f->BtnProbarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{kFallo});
}

TEST_F(MailParametros, ProbarSinCorreoDePruebaEscribeElArchivoYLlamaConUnDestinatarioVacio) {
    auto* f = Pantalla();
    TeclearCuenta(f, 2525);
    f->BtnAceptarClick();
    // A file left by an earlier run would make the last check pass without anything having been
    // written.
    QFile::remove(ArchivoPrueba());
    f = Pantalla();
    f->BtnProbarClick();
    Esperar();
    // A missing address is announced but does not stop the test: it goes on to write the file and
    // then reports the failure.
    EXPECT_EQ(
        mensajes_,
        (QStringList{QStringLiteral("Información | No ha digitado la dirección para el envio del correo de prueba."),
                     kFallo}));
    EXPECT_TRUE(QFile::exists(ArchivoPrueba()));
}

}  // namespace
