// The back office's login frame offscreen on copies of the shared install:
// the name and password checks with their limits, the login's steps (change
// run, inventary year, store check), the menu seed, the closing rules, the
// running copy's message and the tools.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/core/UntPsPrincipal.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/IntentosIngreso.h"
#include "platform/AvisoInstancia.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <thread>

namespace {

using prueba::Base;

// Drives the login frame with simulated keys and clicks, then looks at its widgets, at the global
// UsuarioSystema and at the store database. The Inicio fixture copies an installation for each
// test, makes the data module when the first frame is wanted and replaces the frame on top of it,
// which stands for starting the program again. A name goes in before a password, because the
// password is checked for the user that the name found. A successful login shows as a Principal
// window, and the messages shown on the way gather in mensajes_ as "title | text".
QUORVI_ENTORNO(new prueba::EntornoQt);

void EsperarEventos() {
    // Several passes let work that one handler queues run in a later pass, such as a focus change
    // that follows a key, without waiting by the clock.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The state lives at three levels: the installation copy and the data module last for the whole
// test, the frame until the next NuevoMarco, and UsuarioSystema is global to the process.
class Inicio : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
    }
    void TearDown() override {
        // The frame works on the data module, so it goes first. UsuarioSystema is cleared because
        // a user left in it would be carried into the next test.
        marco_.reset();
        LiberarDMGlobal();
        UsuarioSystema = {};
        PruebaConMensajes::TearDown();
    }
    // A new frame on the data module (made on first use), shown, active and
    // past its activation.
    TFrmPsInicio& NuevoMarco() {
        // The old frame is destroyed before the new one is made, so a reference from an earlier
        // NuevoMarco or Marco call must not be used after this.
        marco_.reset();
        if (!modulo_) {
            CrearDMGlobal();
            modulo_ = true;
        }
        marco_ = prueba::MarcoMostrado();
        return *marco_;
    }
    // Opens a frame only when there is none, so a test may begin directly with Nombre; what it
    // changes in the database before that is already there when the frame starts.
    TFrmPsInicio& Marco() { return marco_ ? *marco_ : NuevoMarco(); }

    // Types a name and leaves the field with Enter.
    void Nombre(const QString& nombre) {
        // The field is not cleared here. Over the placeholder that is enough, but a test that
        // types a second name into the same frame has to select the old text first.
        QLineEdit* e = Marco().EdtNombre();
        e->setFocus();
        EsperarEventos();
        QTest::keyClicks(e, nombre);
        QTest::keyClick(e, Qt::Key_Return);
        EsperarEventos();
    }
    // Types a password and leaves the field with Enter. The day's copy is
    // there by the clock of the moment: a login's test is not about it.
    void Clave(const QString& clave) {
        prueba::CopiaDiariaYaHecha(inst_);
        QLineEdit* e = Marco().EdtClave();
        e->setFocus();
        QTest::keyClicks(e, clave);
        QTest::keyClick(e, Qt::Key_Return);
        EsperarEventos();
    }
    // A closed frame is hidden and not destroyed, so its counters can still be read afterwards. A
    // minimized frame still counts as visible, and before the first frame the answer is false.
    bool Cerrado() const { return marco_ && !marco_->isVisible(); }
    // The Principal window exists only between a successful login and leaving the menu, which
    // makes it the sign that a password was accepted.
    bool ConMenu() const { return marco_ && marco_->Principal() != nullptr; }

    QString Valor(const QString& sql) { return prueba::Valor(inst_.BaseTienda(), sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(inst_.BaseTienda(), sql); }
    void Ejecutar(const QString& sql) { prueba::Ejecutar(inst_.BaseTienda(), sql); }
    void EscribirRegistro(const QString& valor, const QString& texto) {
        plataforma::Registro r;
        // A fatal assertion returns from this helper alone: the value is not written, the failure
        // is recorded and the calling test goes on.
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, false));
        r.EscribirCadena(valor, texto);
    }

    prueba::Instalacion inst_;
    bool modulo_ = false;
    std::unique_ptr<TFrmPsInicio> marco_;
};

// ---- The user field ------------------------------------------------------------------------

TEST_F(Inicio, ElMarcoSeMuestraConLosMarcadoresYSinLaEmpresa) {
    TFrmPsInicio& m = NuevoMarco();
    EXPECT_EQ(m.windowTitle(), u"QUORVI ADMINISTRADOR POS (Punto de Venta) - Versión 6.14.1.0");
    EXPECT_EQ(m.minimumSize(), QSize(896, 693));
    EXPECT_EQ(m.EdtNombre()->text(), kMarcadorNombre);
    EXPECT_EQ(m.EdtClave()->text(), kMarcadorClave);
    EXPECT_EQ(m.EdtClave()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(m.EdtNombre()->hasFocus());
    EXPECT_FALSE(m.BtnCalculadora()->isEnabled());
    EXPECT_FALSE(m.BtnWeb()->isEnabled());
    EXPECT_TRUE(m.BtnAcercaDe()->isEnabled());
    EXPECT_TRUE(m.BtnAyuda()->isEnabled());
    EXPECT_FALSE(m.ImgErrorUsr()->isVisible());
    // The company name is already loaded into its label at this point; only its display is held
    // back, so text and visibility are checked apart.
    EXPECT_EQ(m.LblEmpresa()->text(), u"TIENDA CENTRO");
    EXPECT_FALSE(m.LblEmpresa()->isVisible());
    EXPECT_FALSE(m.LblEmpresaNit()->isVisible());
    EXPECT_EQ(m.BtnAtras()->toolTip(), u"Atras");
    EXPECT_EQ(m.BtnHerramientas()->toolTip(), u"Herramientas");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Each case runs on a new frame, so its count starts at 0. Four unknown names leave the frame open
// with a count of 4, a fifth closes it, and a known name after four takes the count back to 0.
// Case and trailing blanks matter: "administrador" and "ADMINISTRADOR " are both unknown names.
TEST_F(Inicio, LosNombresQueNoExistenSeCuentanSeguidos) {
    const QString marcador = QStringLiteral("<marcador>");
    const struct {
        const char* caso;
        QStringList nombres;
        int fallidos;
        bool cerrado;
        bool imagen;
        int codigo;
    } casos[] = {
        {"quinto_termina", {"a", "b", "c", "d", "e"}, 5, true, true, 0},
        {"cuarto_sigue", {"a", "b", "c", "d"}, 4, false, true, 0},
        {"uno_bueno_reinicia", {"a", "b", "c", "d", "ADMINISTRADOR"}, 0, false, false, 1},
        {"marcador_cuenta_sin_imagen", {marcador}, 1, false, false, 0},
        {"mayusculas_cuentan", {"administrador"}, 1, false, true, 0},
        {"blancos_cuentan", {"ADMINISTRADOR "}, 1, false, true, 0},
        {"cajero", {"CAJERO"}, 0, false, false, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TFrmPsInicio& m = NuevoMarco();
        for (const QString& n : c.nombres) {
            if (n == marcador) {
                // Leaving the field without a key: it still shows its placeholder.
                m.EdtNombre()->setFocus();
                QTest::keyClick(m.EdtNombre(), Qt::Key_Tab);
                EsperarEventos();
            } else {
                // The selected text is replaced by the first key. Without this, a name could be
                // typed after the rest of the one before it, as "ab" in place of "b".
                m.EdtNombre()->selectAll();
                Nombre(n);
            }
        }
        EXPECT_EQ(m.Ingreso().NombresFallidos(), c.fallidos);
        EXPECT_EQ(Cerrado(), c.cerrado);
        // UsuarioSystema outlives the frame: uno_bueno_reinicia leaves code 1 in it, and the next
        // case still expects 0, so a user found earlier must not survive a new frame with a failed
        // name.
        EXPECT_EQ(UsuarioSystema.Codigo, c.codigo);
        // A child of a hidden window is never visible in Qt, and it has no focus either, so the
        // error image and the focus say something only while the frame is open.
        if (!c.cerrado) {
            EXPECT_EQ(m.ImgErrorUsr()->isVisible(), c.imagen);
            // A name that matches no user keeps the focus in the field.
            EXPECT_EQ(m.EdtNombre()->hasFocus(), c.codigo == 0);
        }
    }
    // Unknown names are reported by the image alone, even the fifth one that closes the frame; no
    // message box may appear.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Inicio, UnNombreEncontradoLlenaElUsuario) {
    // Gives the user a first and a last name before the frame opens, to show that Nombre is the
    // two joined by one blank: "Ana" and "Gómez" give "Ana Gómez".
    Ejecutar(
        QStringLiteral("UPDATE USUARIO SET NOMBRES = 'Ana', APELLIDOS = 'Gómez', CARGO = 'Cajero' WHERE CODIGO = 2"));
    Nombre(QStringLiteral("CAJERO"));
    EXPECT_EQ(UsuarioSystema.Codigo, 2);
    EXPECT_EQ(UsuarioSystema.Usuario, u"CAJERO");
    EXPECT_EQ(UsuarioSystema.Nombre, u"Ana Gómez");
    EXPECT_EQ(UsuarioSystema.Cargo, u"Cajero");
    EXPECT_TRUE(Marco().EdtClave()->hasFocus());
}

TEST_F(Inicio, CtrlAEscribeElAdministradorYLaClaveSigueSiendoNecesaria) {
    TFrmPsInicio& m = NuevoMarco();
    // The shortcut fills in the name and moves on as if it had been typed, which sets the user to
    // code 1. It does not log in: the menu appears only after the password.
    QTest::keyClick(m.EdtNombre(), Qt::Key_A, Qt::ControlModifier);
    EsperarEventos();
    EXPECT_EQ(m.EdtNombre()->text(), kNombreAdministrador);
    EXPECT_TRUE(m.EdtClave()->hasFocus());
    EXPECT_EQ(UsuarioSystema.Codigo, 1);
    EXPECT_FALSE(ConMenu());
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu());
}

// ---- The password field ----------------------------------------------------------------------

TEST_F(Inicio, LaClaveMuestraSuMarcadorHastaLaPrimeraTecla) {
    TFrmPsInicio& m = NuevoMarco();
    Nombre(QStringLiteral("ADMINISTRADOR"));
    // The first key replaces the whole placeholder, so the text is "x" and not the placeholder
    // with an x added, and from then on the field hides what is typed.
    QTest::keyClick(m.EdtClave(), Qt::Key_X);
    EXPECT_EQ(m.EdtClave()->text(), u"x");
    EXPECT_EQ(m.EdtClave()->echoMode(), QLineEdit::Password);
}

TEST_F(Inicio, LasClavesIncorrectasSeCuentanYUnaVaciaNuncaEntra) {
    // A stored password that deciphers to the empty text.
    const QString vacia = Encriptar(QString());
    // The enciphered empty text is itself not empty. If it were, the case below would test a user
    // with a blank CLAVE column and not one whose password deciphers to nothing.
    ASSERT_FALSE(vacia.isEmpty());
    Ejecutar(QStringLiteral("UPDATE USUARIO SET CLAVE = '%1' WHERE CODIGO = 2").arg(vacia));
    // Five wrong passwords close the frame and four do not. After four, the right one opens the
    // menu and the count returns to 0. An empty try counts as a wrong one, also for the user whose
    // stored password deciphers to empty text, and a change of case or an added blank makes the
    // right password wrong. A name with no password typed counts nothing.
    const struct {
        const char* caso;
        const char* usuario;
        QStringList claves;
        bool menu;
        bool cerrado;
        int fallidas;
    } casos[] = {
        {"quinta_termina", "ADMINISTRADOR", {"1", "2", "3", "4", "5"}, false, true, 5},
        {"cuarta_sigue", "ADMINISTRADOR", {"1", "2", "3", "4"}, false, false, 4},
        {"buena_tras_cuatro", "ADMINISTRADOR", {"1", "2", "3", "4", prueba::kClaveAdministrador}, true, false, 0},
        {"vacia", "ADMINISTRADOR", {""}, false, false, 1},
        // Regression: a password that deciphers to the empty text let an
        // empty one in.
        {"vacia_guardada_vacia", "CAJERO", {""}, false, false, 1},
        {"mayusculas", "ADMINISTRADOR", {prueba::kClaveAdministrador.toUpper()}, false, false, 1},
        {"con_blanco", "ADMINISTRADOR", {prueba::kClaveAdministrador + u' '}, false, false, 1},
        {"cajero", "CAJERO", {}, false, false, 0},
    };
    Ejecutar(QStringLiteral("UPDATE USUARIO SET CLAVE = '%1' WHERE CODIGO = 2").arg(vacia));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case from a clean count in the store.
        Ejecutar(QStringLiteral("DELETE FROM INTENTOS_INGRESO"));
        TFrmPsInicio& m = NuevoMarco();
        Nombre(QString::fromUtf8(c.usuario));
        for (const QString& clave : c.claves) {
            // A refused password may still be in the field; cleared first, each try is exactly the
            // text of its case.
            m.EdtClave()->clear();
            Clave(clave);
        }
        EXPECT_EQ(ConMenu(), c.menu);
        EXPECT_EQ(Cerrado(), c.cerrado);
        EXPECT_EQ(m.Ingreso().ClavesFallidas(), c.fallidas);
        // The image and the focus are checked only where a wrong password leaves the login on
        // screen: not after closing, not behind the menu and not when nothing was tried.
        if (!c.cerrado && !c.menu && c.fallidas > 0) {
            EXPECT_TRUE(m.ImgErrorUsr()->isVisible());
            EXPECT_TRUE(m.EdtClave()->hasFocus());
        }
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Five wrong passwords ended the program, but starting it again gave five
// more tries without end: the count is the store's, per user, as at the
// till's login.
TEST_F(Inicio, CincoClavesErradasBloqueanAlUsuarioAunTrasReiniciar) {
    const QDateTime inicio(QDate(2026, 3, 15), QTime(10, 0));
    // The clock stands still at 10:00, so the length of the lock does not depend on how long the
    // test takes to run.
    plataforma::RelojFijo reloj(inicio);
    // Three wrong tries in one frame and two in the next: neither frame reaches five by itself, so
    // neither closes, but the store adds them up to 5 for user 1.
    for (const int errores : {3, 2}) {
        NuevoMarco();
        Nombre(QStringLiteral("ADMINISTRADOR"));
        for (int i = 0; i < errores; ++i) {
            Marco().EdtClave()->clear();
            Clave(QStringLiteral("mala"));
        }
        EXPECT_FALSE(Cerrado());
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT INI_FALLIDOS FROM INTENTOS_INGRESO WHERE INI_USUARIO = 1")),
              QStringList{QStringLiteral("5")});
    // The right password is refused while the lock lasts, and let in after it.
    NuevoMarco();
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_FALSE(ConMenu());
    // The refusal is told in a message that carries the length of the lock in minutes, and it must
    // come exactly once for the one try made so far.
    EXPECT_EQ(mensajes_.filter(kUsuarioBloqueado.arg(kMinutosBloqueoIngreso)).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    // A try refused because of the lock is not a wrong password, so this frame's own count stays
    // at 0 and does not move towards closing.
    EXPECT_EQ(Marco().Ingreso().ClavesFallidas(), 0);
    // One second past the end of the lock, counted from the time of the wrong tries, so the check
    // does not rest on the exact limit.
    plataforma::FijarReloj(inicio.addSecs(kMinutosBloqueoIngreso * 60 + 1));
    Marco().EdtClave()->clear();
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu()) << mensajes_.join(u'\n').toStdString();
    // A login that succeeds removes the user's row, so the five earlier errors do not count
    // against the next login.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INTENTOS_INGRESO")), QStringLiteral("0"));
}

TEST_F(Inicio, SinLaLibreriaDeCifradoNingunaClaveEntra) {
    // The frame and the data module are made while the key file is still good, so the bad key is
    // met at the password and not when they start.
    NuevoMarco();
    {
        // A key the cipher library cannot use: it answers the empty text, as
        // when it is missing.
        QFile clave(plataforma::ArchivoClaveCifrado());
        ASSERT_TRUE(clave.open(QIODevice::WriteOnly | QIODevice::Truncate));
        clave.write("no-es-una-clave\n");
    }
    // Makes sure that the spoiled key is really in use and the stored password now deciphers to
    // empty text. Otherwise the refusal below could have another cause.
    ASSERT_TRUE(DesEncriptar(Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 1"))).isEmpty());
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_FALSE(ConMenu());
    EXPECT_EQ(Marco().Ingreso().ClavesFallidas(), 1);
}

// ---- The login's steps -----------------------------------------------------------------------

TEST_F(Inicio, EnElServidorElIngresoAplicaLosCambiosYPreparaElAnoDelReloj) {
    // The file of changes lies in the administrator's folder of the copy, where the login looks
    // for it. The copy keeps its own type, which makes this machine the server.
    prueba::CopiarBase(Base::ActualizacionPrueba, inst_.administrador + QStringLiteral("/dbupdate.aqw"));
    // With the year set to 2031, the ACTUALIZA_PERIODO row checked below has to come from the
    // program's clock and not from the machine's date.
    const plataforma::RelojFijo reloj(QDateTime(QDate(2031, 5, 6), QTime(10, 0)));
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PRUEBA_UNO'")), u"1");
    // 9002 and 9004 of the test changes fail: VERSION stays below the first.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAMBIO FROM VERSION")), u"9001");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ACTUALIZA_PERIODO WHERE PERIODO = 2031")), u"1");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Inicio, EnUnClienteElIngresoNoAplicaCambios) {
    prueba::CopiarBase(Base::ActualizacionPrueba, inst_.administrador + QStringLiteral("/dbupdate.aqw"));
    // Read before the login, as the value to keep: the same change file is in place as in the
    // server's test, so only the machine's type can stop the changes.
    const QString cambio = Valor(QStringLiteral("SELECT CAMBIO FROM VERSION"));
    NuevoMarco();
    // The type is written before the password goes in, because the change run belongs to the
    // login. "C" skips the changes only; the inventory year is still prepared, as the last check
    // shows.
    EscribirRegistro(QStringLiteral("Tipo"), QStringLiteral("C"));
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAMBIO FROM VERSION")), cambio);
    EXPECT_EQ(
        Valor(
            QStringLiteral("SELECT COUNT(*) FROM ACTUALIZA_PERIODO WHERE PERIODO = %1").arg(plataforma::Hoy().year())),
        u"1");
}

TEST_F(Inicio, UnErrorDelAnoDeInventarioDetieneElIngreso) {
    // The procedure keeps its name and its parameter, so the login calls it as usual and meets the
    // exception. The login then stops with one error message and the frame stays open without a
    // menu.
    Ejecutar(
        QStringLiteral("ALTER PROCEDURE INICIALIZA_INVENTARIO (PERIODO_ACTUAL INTEGER) AS "
                       "BEGIN EXCEPTION RDB$QVPERMISO; END"));
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_FALSE(ConMenu());
    EXPECT_FALSE(Cerrado());
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(u"Error | ")) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(u"La operacion no se puede realizar.")) << mensajes_[0].toStdString();
}

TEST_F(Inicio, SinAlmacenAvisaYTerminaAunqueLaClaveSeaBuena) {
    NuevoMarco();
    // The rows go once the frame is open and before the password, so it is the login's own check
    // that finds no store. The message comes alone and the frame closes, unlike the inventory
    // error, which leaves it open.
    Ejecutar(QStringLiteral("DELETE FROM ALMACEN"));
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kMensajeSinAlmacen});
    EXPECT_FALSE(ConMenu());
    EXPECT_TRUE(Cerrado());
}

// ---- The menu seed ---------------------------------------------------------------------------

class Menu : public Inicio {
protected:
    // Rights of user 2 in both tables, among them options the seed drops.
    void PermisosDelCajero() {
        Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
        // Each text holds an option and its parent, and fills one marker with two values: "231,
        // 201" gives VALUES (231, 201, 2).
        for (const char* fila : {"231, 201", "4239, 4200", "1231, 1201", "99, 113"}) {
            Ejecutar(QStringLiteral("INSERT INTO MENUUSR (NUMERO_OPCION, OPCION_PADRE, USUARIO) VALUES (%1, 2)")
                         .arg(QLatin1String(fila)));
            Ejecutar(QStringLiteral("INSERT INTO ACCESOS (NUMERO_OPCION, OPCION_PADRE, USUARIO) VALUES (%1, 2)")
                         .arg(QLatin1String(fila)));
        }
    }
    QStringList Permisos() {
        // The letter tells the tables apart: M for MENUUSR, A for ACCESOS. User 1 is left out of
        // the first because the seed gives that user its rows, and the fixed order lets two lists
        // be compared directly.
        return Filas(
            QStringLiteral("SELECT 'M', NUMERO_OPCION, OPCION_PADRE, USUARIO FROM MENUUSR WHERE USUARIO <> 1 "
                           "UNION ALL SELECT 'A', NUMERO_OPCION, OPCION_PADRE, USUARIO FROM ACCESOS "
                           "ORDER BY 1, 2, 3, 4"));
    }
    QStringList Opciones() {
        // Gives each option as one text, such as "1200|-1|PRODUCTOS|32|0", in a fixed order, so
        // two whole menus can be compared as lists.
        return Filas(
            QStringLiteral("SELECT NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION, IMAGEN, MARCADO "
                           "FROM MENUPRINCIPAL ORDER BY 1, 2"));
    }
    // The rows reachable from the six modules (parent -1).
    int Alcanzables() {
        // Walks down from parent -1: the row "1200|-1" is found first and puts 1200 in the queue,
        // then the rows whose second part is 1200 are found, and so on until the queue is empty.
        const QStringList filas = Filas(QStringLiteral("SELECT NUMERO_OPCION, OPCION_PADRE FROM MENUPRINCIPAL"));
        QStringList abiertos{QStringLiteral("-1")};
        QSet<QString> vistos;
        while (!abiertos.isEmpty()) {
            const QString padre = abiertos.takeFirst();
            for (const QString& f : filas)
                if (f.section(u'|', 1, 1) == padre && !vistos.contains(f)) {
                    // The whole row is remembered, not just its number, so an option under two
                    // parents counts twice. A row is taken once only, which also ends the walk if
                    // parents form a loop.
                    vistos.insert(f);
                    abiertos << f.section(u'|', 0, 0);
                }
        }
        return int(vistos.size());
    }
};

TEST_F(Menu, SinLaOpcion1200ElMenuSeReescribeYLosPermisosQuedan) {
    PermisosDelCajero();
    // Option 1200 is the sign that the menu is in place; with this one row missing, the frame
    // rewrites the whole table when it activates.
    Ejecutar(QStringLiteral("DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 1200"));
    const QStringList antes = Permisos();
    NuevoMarco();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL")), u"159");
    // Fewer than the 159 rows: the other 41 hang from parents that no path from -1 reaches. A
    // change to the seed's rows has to keep both numbers in step.
    EXPECT_EQ(Alcanzables(), 118);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL WHERE OPCION_PADRE = -1")), u"6");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL WHERE IMAGEN = 32")), u"29");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL WHERE MARCADO <> 0")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE_OPCION FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 4200")), u"LISTAS");
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE_OPCION || '|' || OPCION_PADRE FROM MENUPRINCIPAL "
                                   "WHERE NUMERO_OPCION = 5234")),
              u"Detalla (Ventas,  Inventario, Cartera, Anticipos)|5201");
    // The rights of the other users are the same as before, row by row, including those for
    // options that are no longer in the menu.
    EXPECT_EQ(Permisos(), antes);
    // User 1 has every option of the seed.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL M WHERE NOT EXISTS (SELECT 1 FROM MENUUSR U "
                                   "WHERE U.USUARIO = 1 AND U.NUMERO_OPCION = M.NUMERO_OPCION "
                                   "AND U.OPCION_PADRE = M.OPCION_PADRE)")),
              u"0");
    // The next activation finds option 1200 and seeds nothing.
    const QStringList sembrado = Opciones();
    // The seed writes MARCADO as 0 in every row, so a 1 that is still there after the next
    // activation proves that the table was not written again.
    Ejecutar(QStringLiteral("UPDATE MENUPRINCIPAL SET MARCADO = 1 WHERE NUMERO_OPCION = 231"));
    NuevoMarco();
    EXPECT_EQ(Valor(QStringLiteral("SELECT MARCADO FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 231")), u"1");
}

TEST_F(Menu, ConElMenuDelInstaladorNoSeSiembra) {
    PermisosDelCajero();
    const QStringList opciones = Opciones();
    const QStringList permisos = Permisos();
    // The case depends on this: without option 1200 in the installed menu, the frame would seed,
    // and the test would be about something else.
    ASSERT_TRUE(opciones.contains(QStringLiteral("1200|-1|PRODUCTOS|32|0")));
    NuevoMarco();
    EXPECT_EQ(Opciones(), opciones);
    EXPECT_EQ(Permisos(), permisos);
}

TEST_F(Menu, UnaSiembraQueFallaAvisaNoTocaNadaYElIngresoSigue) {
    PermisosDelCajero();
    Ejecutar(QStringLiteral("DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 1200"));
    const QStringList opciones = Opciones();
    const QStringList permisos = Permisos();
    // Another client holds a menu row: the seed's delete meets it at once.
    fb::Database otro;
    otro.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(otro);
    tr.StartTransaction();
    // The update is left uncommitted, so the row stays locked for other transactions while the new
    // frame tries to delete it.
    otro.ExecuteImmediate(tr, QStringLiteral("UPDATE MENUPRINCIPAL SET MARCADO = 1 WHERE NUMERO_OPCION = 4231"));
    NuevoMarco();
    // Comes after the frame's attempt, which needs the lock to be there, and takes the MARCADO = 1
    // back, so the comparison below shows what the seed did and nothing else.
    tr.Rollback();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(u"Error | ")) << mensajes_[0].toStdString();
    // The failed seed leaves nothing half done: options and rights are as before, still without
    // option 1200, and the login works all the same.
    EXPECT_EQ(Opciones(), opciones);
    EXPECT_EQ(Permisos(), permisos);
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu());
}

// ---- Closing the frame -----------------------------------------------------------------------

class Cierre : public Inicio {
protected:
    // Logs in with a new frame and returns it; the reference holds until the next NuevoMarco. The
    // check is a non-fatal one because gtest's fatal assertions cannot be used in a function that
    // returns a value.
    TFrmPsInicio& Ingresado() {
        TFrmPsInicio& m = NuevoMarco();
        Nombre(QStringLiteral("ADMINISTRADOR"));
        Clave(prueba::kClaveAdministrador);
        EXPECT_TRUE(ConMenu());
        return m;
    }
};

TEST_F(Cierre, ConElLoginElProgramaTermina) {
    TFrmPsInicio& m = NuevoMarco();
    m.close();
    EXPECT_TRUE(Cerrado());
}

TEST_F(Cierre, EscEnElNombreOEnLaClaveTermina) {
    for (const bool enClave : {false, true}) {
        SCOPED_TRACE(enClave);
        TFrmPsInicio& m = NuevoMarco();
        // The password field is reached by way of a known name, so Esc is tried there with a user
        // already found.
        if (enClave)
            Nombre(QStringLiteral("ADMINISTRADOR"));
        QTest::keyClick(enClave ? m.EdtClave() : m.EdtNombre(), Qt::Key_Escape);
        EsperarEventos();
        EXPECT_TRUE(Cerrado());
    }
}

TEST_F(Cierre, ElIngresoOcultaElLoginYSalirLoMuestraConSusMarcadores) {
    TFrmPsInicio& m = Ingresado();
    EXPECT_FALSE(m.PnlQuorvi()->isVisible());
    // The login empties the name field and does not put the placeholder back; that happens only on
    // the way out of the menu, as checked further down.
    EXPECT_TRUE(m.EdtNombre()->text().isEmpty());
    EXPECT_TRUE(m.BtnCalculadora()->isEnabled());
    EXPECT_TRUE(m.BtnWeb()->isEnabled());
    EXPECT_TRUE(m.Principal()->isMaximized());
    // With the menu showing, the back button leaves the menu and not the program: the frame stays
    // open, its area has no windows left and the login starts afresh.
    QTest::mouseClick(m.BtnAtras(), Qt::LeftButton);
    EsperarEventos();
    EXPECT_FALSE(Cerrado());
    EXPECT_FALSE(ConMenu());
    EXPECT_TRUE(m.AreaMdi()->subWindowList().isEmpty());
    EXPECT_TRUE(m.PnlQuorvi()->isVisible());
    EXPECT_EQ(m.EdtNombre()->text(), kMarcadorNombre);
    EXPECT_EQ(m.EdtClave()->text(), kMarcadorClave);
    EXPECT_EQ(m.EdtClave()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(m.EdtNombre()->hasFocus());
    EXPECT_FALSE(m.BtnCalculadora()->isEnabled());
    // And in again.
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    EXPECT_TRUE(ConMenu());
}

TEST_F(Cierre, OtraPantallaActivaSoloCierraEsa) {
    TFrmPsInicio& m = Ingresado();
    // A QPointer turns null when its widget is deleted, so it can show that closing the window
    // destroyed the screen and did not just hide it.
    QPointer<QWidget> pantalla = new QWidget;
    QMdiSubWindow* ventana = m.AgregarPantalla(pantalla);
    // Closing the frame acts on the active window inside it, so the new screen has to be the
    // active one; the menu must survive the call.
    m.AreaMdi()->setActiveSubWindow(ventana);
    EsperarEventos();
    m.close();
    EsperarEventos();
    EXPECT_TRUE(pantalla.isNull());
    EXPECT_FALSE(Cerrado());
    EXPECT_TRUE(ConMenu());
}

TEST_F(Cierre, ConElArbolDelMenuOcultoElProgramaTermina) {
    TFrmPsInicio& m = Ingresado();
    // With the tree hidden, the same close call does not go back to the login: it ends the
    // program, although the user is still logged in.
    m.Principal()->OcultarArbol();
    m.close();
    EXPECT_TRUE(Cerrado());
}

// ---- The running copy's message --------------------------------------------------------------

TEST_F(Inicio, ElAvisoRestauraLaCopiaMinimizadaOLaTraeAlFrente) {
    TFrmPsInicio& m = NuevoMarco();
    // The socket lives in a folder of this test's own (a short one: a local
    // socket's path is limited to about a hundred bytes).
    QTemporaryDir temporal(QStringLiteral("/tmp/qvXXXXXX"));
    ASSERT_TRUE(temporal.isValid());
    qputenv("TMPDIR", temporal.path().toUtf8());
    plataforma::ReceptorAvisos receptor(kMarcaBackroom);
    ASSERT_TRUE(receptor.Escuchar());
    // Connected before the counter below. Qt calls the slots of a signal in the order of their
    // connection, so once the counter has risen the frame has already dealt with the message.
    QObject::connect(&receptor, &plataforma::ReceptorAvisos::AvisoRecibido, &m, &TFrmPsInicio::AvisoRecibido);
    int avisos = 0;
    QObject::connect(&receptor, &plataforma::ReceptorAvisos::AvisoRecibido, [&](quint32) { ++avisos; });
    // Sends from a second thread, because the receiver is served by this thread's event loop: the
    // wait below keeps that loop turning while the sender does its work.
    const auto enviar = [&](quint32 mensaje) {
        bool enviado = false;
        std::thread t([&] { enviado = plataforma::EnviarAviso(kMarcaBackroom, mensaje); });
        // Read after the thread has started, yet nothing is missed: the counter changes only when
        // this thread handles events, which begins with the wait.
        const int antes = avisos;
        QTRY_VERIFY_WITH_TIMEOUT(avisos > antes, prueba::kEsperaMaxima);
        // The join comes before enviado is read, since the other thread writes it.
        t.join();
        EXPECT_TRUE(enviado);
    };
    m.showMinimized();
    EsperarEventos();
    ASSERT_TRUE(m.isMinimized());
    enviar(0x1234);  // another message changes nothing
    EXPECT_TRUE(m.isMinimized());
    enviar(kMensajeMostrar);
    EXPECT_FALSE(m.isMinimized());
    EXPECT_TRUE(m.isVisible());
    // The same message to a frame that is already open must leave it open; it is not a switch
    // between the two states.
    enviar(kMensajeMostrar);
    EXPECT_FALSE(m.isMinimized());
    // The same with the menu window showing.
    Nombre(QStringLiteral("ADMINISTRADOR"));
    Clave(prueba::kClaveAdministrador);
    ASSERT_TRUE(ConMenu());
    m.showMinimized();
    EsperarEventos();
    ASSERT_TRUE(m.isMinimized());
    enviar(kMensajeMostrar);
    EXPECT_FALSE(m.isMinimized());
    EXPECT_TRUE(ConMenu());
    qunsetenv("TMPDIR");
    // A send to a mark that nobody listens on answers false, so a caller can tell that no running
    // copy took the message.
    EXPECT_FALSE(plataforma::EnviarAviso(QStringLiteral("nadie escucha"), kMensajeMostrar, 200));
}

// ---- Tools -----------------------------------------------------------------------------------

TEST_F(Cierre, LasHerramientas) {
    const prueba::CalculadoraPrueba calculadora(inst_.administrador, carpeta_);
    // The help address is written before the frame is made, and the click on the help button below
    // must open this one.
    EscribirRegistro(QStringLiteral("DireccionAyuda"), QStringLiteral("https://ayuda.example/videos"));
    TFrmPsInicio& m = Ingresado();
    prueba::Direcciones direcciones;
    // Takes over the https addresses, so the clicks below are recorded in direcciones and no
    // browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &direcciones, "Abrir");

    QWidget* panel = m.PnlMenuHerramientas();
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(m.BtnHerramientas(), Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    // Measured in the frame's coordinates, so that panel and button can be compared: the panel's
    // right edge lies 10 pixels inside the frame's, and its top touches the bottom of the button.
    const QPoint esquina = panel->mapTo(&m, QPoint(panel->width(), 0));
    EXPECT_EQ(esquina.x(), m.width() - 10);
    EXPECT_EQ(esquina.y(), m.BtnHerramientas()->mapTo(&m, QPoint(0, m.BtnHerramientas()->height())).y());

    QTest::mouseClick(m.BtnCalculadora(), Qt::LeftButton);
    EXPECT_FALSE(calculadora.Terminada());
    EXPECT_EQ(calculadora.Argumentos(), QByteArray("-estandar"));

    QTest::mouseClick(m.BtnAyuda(), Qt::LeftButton);
    QTest::mouseClick(m.BtnWeb(), Qt::LeftButton);
    // The list keeps the order of the clicks, help first and then the web page, and holds nothing
    // else: one click opens one address.
    EXPECT_EQ(direcciones.abiertas, (QStringList{QStringLiteral("https://ayuda.example/videos"), kDireccionWeb}));
    EXPECT_EQ(m.BtnWeb()->toolTip(), kDireccionWeb);
    // The handler is a local object that Qt knows by pointer, so it is taken off before the test
    // ends and the object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QTest::mouseClick(m.BtnHerramientas(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- The process's settings ------------------------------------------------------------------

TEST(PreparacionBackroom, LosImportesUsanPuntoYComaAunqueElEquipoDigaOtraCosa) {
    const QLocale anterior;
    // German writes the decimal mark as a comma and groups with a point, the reverse of what the
    // program needs. Qt's locale and the C library's are set separately, so both are changed here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    PrepararAplicacionBackroom();
    // A default QLocale takes the default of the moment it is made, so it has to be made after the
    // preparation; one made earlier would still be German.
    const QLocale proceso;
    bool ok = false;
    const double leido = proceso.toDouble(QStringLiteral("1,234.50"), &ok);
    // There and back: "1,234.50" is read as 1234.5 and written again with the same marks, so
    // reading and writing agree.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), leido), u"1,234.50");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(proceso.currencySymbol().isEmpty());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), kTituloBackroom);
    // The default locale belongs to the whole process; put back, it does not reach the tests that
    // run after this one.
    QLocale::setDefault(anterior);
}

}  // namespace
