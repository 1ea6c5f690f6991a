// The till's login on a started till (embedded engine) whose station file
// holds the store's catalog: the resolution panel, the shift log, the
// password and shift checks of the login form, its catalog copy and
// numbering check, the reopening dialog, the about box and the tools.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/login/FrmPsEstAcercaDe.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/FrmPsEstReabreTurno.h"
#include "till/login/IngresoCaja.h"

#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/IngresoPrueba.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- The resolution panel -----------------------------------------------------------

TEST(Resolucion, RojoAlNoventaYCincoPorCientoYACincoDias) {
    const QDate hoy(2026, 3, 15);
    // Each row sits at an edge. 950 of 1000 is exactly 95 %, so the numbers turn red with 50 left,
    // while 949 is 94.9 % and stays plain with 51. Five days turn red and six do not. "A12" is no
    // number and an end of "0" gives no range, so in both cases the remainder is empty and nothing
    // is red, although the current number is still shown as given.
    const struct {
        const char* actual;
        const char* final;
        int dias;
        bool rojoConsecutivos;
        const char* quedan;
        bool rojoDias;
    } casos[] = {
        {"950", "1000", 5, true, "50", true}, {"949", "1000", 6, false, "51", false},
        {"1", "1000", 0, false, "999", true}, {"A12", "1000", 30, false, "", false},
        {"5", "0", 30, false, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.actual) + "/" + c.final);
        TValoresResolucion caja;
        caja.ConsecutivoXPartes = QStringLiteral("S");
        caja.ConsecutivoFactura = QString::fromLatin1(c.actual);
        caja.ConsecutivoFacturaF = QString::fromLatin1(c.final);
        caja.ResolucionFactura = QStringLiteral("18760000001");
        caja.FechaVenceFactura = QDateTime(hoy.addDays(c.dias), QTime(0, 0));
        // The store's values are passed empty, so everything shown comes from the till's own. The
        // date goes in as a parameter, which makes the day count independent of the machine's
        // clock.
        const TResolucion r = CalcularResolucion(caja, {}, hoy);
        EXPECT_TRUE(r.Visible);
        EXPECT_EQ(r.Consecutivo1, QString::fromLatin1(c.actual));
        EXPECT_EQ(r.Consecutivo3, QString::fromLatin1(c.quedan));
        EXPECT_EQ(r.ConsecutivosEnRojo, c.rojoConsecutivos);
        EXPECT_EQ(r.Dias, QString::number(c.dias));
        EXPECT_EQ(r.DiasEnRojo, c.rojoDias);
    }
    // The store's values only when the till numbers without parts; an
    // expiry of 1899 shows no date; neither by parts: nothing.
    TValoresResolucion almacen;
    almacen.ConsecutivoXPartes = QStringLiteral("S");
    almacen.ResolucionFactura = QStringLiteral("R-ALMACEN");
    almacen.FechaVenceFactura = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    TValoresResolucion caja;
    // Both resolutions are filled in with different texts, so the result shows which side was
    // taken. The till's "N" puts its own R-CAJA aside even though it is there.
    caja.ConsecutivoXPartes = QStringLiteral("N");
    caja.ResolucionFactura = QStringLiteral("R-CAJA");
    TResolucion r = CalcularResolucion(caja, almacen, hoy);
    EXPECT_EQ(r.Resolucion, QStringLiteral("R-ALMACEN"));
    EXPECT_TRUE(r.Dia.isEmpty());
    // With "N" on both sides the panel hides and its text is emptied too, although R-CAJA and
    // R-ALMACEN are still set.
    almacen.ConsecutivoXPartes = QStringLiteral("N");
    r = CalcularResolucion(caja, almacen, hoy);
    EXPECT_FALSE(r.Visible);
    EXPECT_TRUE(r.Resolucion.isEmpty());
    caja.ConsecutivoXPartes = QStringLiteral("S");
    caja.FechaVenceFactura = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    r = CalcularResolucion(caja, almacen, hoy);
    // The month is written out in Spanish and the day has no leading zero: 1 December gives "1",
    // not "01".
    EXPECT_EQ(r.Dia + u' ' + r.Mes + u' ' + r.Ano, QStringLiteral("1 Diciembre 2026"));
}

// ---- The clock check -------------------------------------------------------------------

// A clock at 0001-01-01, 1899-12-30 or before the store's last document
// stored sales so dated without a word.
TEST(RelojCaja, AvisaAntesDeVenderConUnRelojDudoso) {
    const QDateTime ultimo(QDate(2026, 3, 15), QTime(18, 30));
    // The rows also fix which warning wins. 30 December 1899 lies before the last document and the
    // year 9999 lies far after it, yet both must give the invalid-clock warning and not the late
    // or distant one. Year 1 gives it with no document to compare with. Eleven months without
    // sales pass and two years do not, so a long closure alone raises no warning.
    const struct {
        const char* nombre;
        QDateTime ahora;
        QDateTime ultimo;
        const QString* aviso;  // nullptr: no warning
    } casos[] = {
        {"AlDiaSiguiente", ultimo.addDays(1), ultimo, nullptr},
        {"SinDocumentos", ultimo, QDateTime(), nullptr},
        {"OnceMesesDespues", ultimo.addMonths(11), ultimo, nullptr},
        {"AntesDelUltimo", ultimo.addSecs(-60), ultimo, &kAvisoRelojAtrasado},
        {"DosAnosDespues", ultimo.addYears(2), ultimo, &kAvisoRelojLejano},
        {"AnoUno", QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(), &kAvisoRelojInvalido},
        {"DiaCeroDelSistema", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), ultimo, &kAvisoRelojInvalido},
        {"Ano9999", QDateTime(QDate(9999, 12, 31), QTime(0, 0)), ultimo, &kAvisoRelojInvalido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString aviso = AvisoReloj(c.ahora, c.ultimo);
        if (!c.aviso) {
            EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
            continue;
        }
        // Only the part of the constant before its first "(" is compared, because the finished
        // text differs from there on. The next check then makes sure that the doubtful date itself
        // is shown to the cashier.
        EXPECT_TRUE(aviso.startsWith(c.aviso->section(u'(', 0, 0))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(c.ahora.toString(QStringLiteral("dd/MM/yyyy")))) << aviso.toStdString();
    }
}

// ---- On a started till -------------------------------------------------------------------

class Ingreso : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // Today, at ten, before the till starts on today's station file.
        plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(10, 0)));
        CajaIniciada::SetUp();
        // Replaces the message boxes for the whole test: each one is kept as "title | text" and
        // answered at once. The answer is the first entry of respuestas_ whose key begins the
        // text, otherwise the box's default button. respuestas_ is read at the moment of the
        // question, so a test can change its answers between two steps.
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
            for (auto i = respuestas_.cbegin(); i != respuestas_.cend(); ++i)
                if (m.texto.startsWith(i.key()))
                    return i.value();
            return m.resultados.value(m.porDefecto);
        });
        hoy_ = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Gives cashier 2 the right to shift 1 at till 1, and the till an invoice number on the
        // next line. A login without either one is refused, so tests of a refusal take one of them
        // away again.
        Tienda(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 1)"));
        Tienda(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '1'"));
        // DatosTurno is a global that outlives a test, so it is built anew here; otherwise the
        // shift left by an earlier login would leak into this one.
        DatosTurno = TTurno();
        DatosTurno.Codigo = 1;
        // Stands in for the capture screen: a login that succeeds only raises capturas_ and leaves
        // the user's code. The tests therefore read "capturas_ is 1" as "the login got through".
        TFrmPsEstInicio::InstalarCaptura([this](TFrmPsEstInicio& inicio) {
            ++capturas_;
            usuarioCaptura_ = inicio.CodigoUsuario;
        });
    }
    void TearDown() override {
        // The order matters. The installed callback holds this fixture, so it goes first; the form
        // is destroyed while the started till under it still exists; the clock is released last,
        // after the till has shut down.
        TFrmPsEstInicio::InstalarCaptura({});
        inicio_.reset();
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }

    static void Hora(const QTime& hora, const QDate& dia = QDate::currentDate()) {
        plataforma::FijarReloj(QDateTime(dia, hora));
    }
    // Today's shift-log rows of cashier 2, in the station file and the store.
    QStringList Bitacora(bool tienda, const QString& fecha = {}) {
        // Rows come back as "state|suspensions|seconds|end|amount", for example "A|1|0|nula|100".
        // The end time is reduced to null or set, and the amount is cast to a whole number so that
        // it compares as plain text.
        const QString sql = QStringLiteral(
                                "SELECT ESTADO, NUMSUSPENSIONES, TIEMPO_SUSPENSIONES, IIF(HORA_FINAL IS NULL, 'nula', "
                                "'fija'), CAST(MONTO_INICIAL AS INTEGER) FROM BITACORA_TURNOS WHERE USUARIO = 2 AND "
                                "FECHA = '%1'")
                                .arg(fecha.isEmpty() ? hoy_ : fecha);
        return tienda ? FilasTienda(sql) : FilasEstacion(sql);
    }
    // The time is put into the statement as it stands, so a caller passes it with its own quotes
    // or leaves NULL. The amount is always 100, while the shift-log test opens with 250: the
    // amount in a result tells whether the old row was kept or opened afresh.
    QString Fila(const QString& estado, const QString& hora = QStringLiteral("NULL"), const QString& fecha = {}) {
        return QStringLiteral(
                   "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, ESTADO, HORA_FINAL, "
                   "MONTO_INICIAL) VALUES (1, '%1', 2, 1, 1, '%2', %3, 100)")
            .arg(fecha.isEmpty() ? hoy_ : fecha, estado, hora);
    }

    TFrmPsEstInicio& Inicio() {
        // The new form is built before the old one is destroyed, and any reference from an earlier
        // call is dead afterwards. A second call in one test acts as a restart of the program,
        // because whatever the form counted is lost and only the databases remember.
        inicio_ = std::make_unique<TFrmPsEstInicio>();
        return *inicio_;
    }
    template <typename T>
    T* Control(const char* nombre) {
        // Works on the form of the last Inicio() call, which must come first. A wrong name or
        // widget type gives a null pointer, and the callers use the result without a check.
        return inicio_->findChild<T*>(QString::fromLatin1(nombre));
    }
    void Ingresar(const QString& nombre, const QString& clave) { prueba::TeclearIngreso(*inicio_, nombre, clave); }

    QString hoy_;
    // The key is the beginning of a question's text and the value is the button's result, such as
    // mrYes.
    QMap<QString, int> respuestas_;
    std::unique_ptr<TFrmPsEstInicio> inicio_;
    int capturas_ = 0;
    qint32 usuarioCaptura_ = 0;
};

TEST_F(Ingreso, BitacoraDeTurnos) {
    const QString ayer = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Each row gives both logs before, the clock, the answers, and both logs after. A suspended
    // shift ended at 10:00:00 and resumed at 10:05:30 adds 330 seconds; one found open counts a
    // suspension instead. Station and store are handled apart: a store that has the row keeps its
    // 100 while the station opens with 250. A shift suspended at 23:50 yesterday is not resumed at
    // 00:10, since the row belongs to another date. An unknown letter changes nothing, yet the
    // login goes on.
    const struct {
        const char* caso;
        QString estacion;  // the rows before
        QString tienda;
        QTime ahora;
        // It also drives the expected counts below: any value other than 0 means exactly one
        // question, and only mrYes leads on to the administrator's authorisation.
        int reabrir;  // the answer to the question, 0 when none is asked
        bool autoriza;
        bool respuesta;
        // An empty list means that today has no row, as for the store after a reopening was
        // refused: a refusal must not create one.
        QStringList enEstacion;
        QStringList enTienda;
    } casos[] = {
        {"sin fila se abre en ambas", {}, {}, QTime(10, 0), 0, false, true, {"A|0|0|nula|250"}, {"A|0|0|nula|250"}},
        {"abierta cuenta una suspension",
         Fila("A"),
         Fila("A"),
         QTime(10, 0),
         0,
         false,
         true,
         {"A|1|0|nula|100"},
         {"A|1|0|nula|100"}},
        {"suspendida suma los segundos",
         Fila("S", "'1899-12-30 10:00:00'"),
         Fila("S", "'1899-12-30 10:00:00'"),
         QTime(10, 5, 30),
         0,
         false,
         true,
         {"A|0|330|nula|100"},
         {"A|0|330|nula|100"}},
        {"la tienda ya tiene la fila",
         {},
         Fila("A"),
         QTime(10, 0),
         0,
         false,
         true,
         {"A|0|0|nula|250"},
         {"A|0|0|nula|100"}},
        {"suspendida antes de medianoche abre otra",
         Fila("S", "'1899-12-30 23:50:00'", ayer),
         {},
         QTime(0, 10),
         0,
         false,
         true,
         {"A|0|0|nula|250"},
         {"A|0|0|nula|250"}},
        {"cerrada sin reabrir",
         Fila("C", "'1899-12-30 09:00:00'"),
         Fila("C", "'1899-12-30 09:00:00'"),
         QTime(10, 0),
         mrNo,
         false,
         false,
         {"C|0|0|fija|100"},
         {"C|0|0|fija|100"}},
        {"cerrada sin autorizacion",
         Fila("P", "'1899-12-30 09:00:00'"),
         {},
         QTime(10, 0),
         mrYes,
         false,
         false,
         {"P|0|0|fija|100"},
         {}},
        {"pendiente reabierta",
         Fila("P", "'1899-12-30 09:00:00'"),
         Fila("P", "'1899-12-30 09:00:00'"),
         QTime(10, 0),
         mrYes,
         true,
         true,
         {"A|0|0|nula|250"},
         {"A|0|0|nula|250"}},
        {"otra letra no cambia", Fila("X"), {}, QTime(10, 0), 0, false, true, {"X|0|0|nula|100"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases share one started till, so both logs are emptied first; a row left by the case
        // before would be taken for today's shift.
        Estacion(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        Tienda(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        if (!c.estacion.isEmpty())
            Estacion(c.estacion);
        if (!c.tienda.isEmpty())
            Tienda(c.tienda);
        // Must come before RegistrarTurno, which takes the day of the row and the length of a
        // suspension from this clock.
        Hora(c.ahora);
        mensajes_.clear();
        respuestas_.clear();
        if (c.reabrir)
            respuestas_[kPreguntaReabrir] = c.reabrir;
        int preguntas = 0;
        // The callback stands for the administrator's dialog. Counting its calls shows that it is
        // asked for only after a yes to the question, never when the cashier says no or when there
        // is nothing to reopen.
        const bool r = RegistrarTurno(2, false, 250, [&] {
            ++preguntas;
            return c.autoriza;
        });
        EXPECT_EQ(r, c.respuesta);
        EXPECT_EQ(Bitacora(false), c.enEstacion);
        EXPECT_EQ(Bitacora(true), c.enTienda);
        EXPECT_EQ(preguntas, c.reabrir == mrYes ? 1 : 0);
        EXPECT_EQ(mensajes_.size(), c.reabrir ? 1 : 0) << mensajes_.join(u'\n').toStdString();
        if (c.reabrir) {
            EXPECT_EQ(mensajes_.value(0), QStringLiteral("Confirmación | ") + kPreguntaReabrir);
        }
    }
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT ESTADO FROM BITACORA_TURNOS WHERE FECHA = '%1'").arg(ayer)),
              QStringList());
    // An administrator keeps no shift log.
    Estacion(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
    Tienda(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
    // The second argument marks an administrator. The authorisation callback is empty, so this
    // path has to finish without calling it.
    EXPECT_TRUE(RegistrarTurno(1, true, 0, {}));
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOS")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOS")), QStringList{QStringLiteral("0")});
}

TEST_F(Ingreso, ElCajeroIngresaYLlegaALaCaptura) {
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    EXPECT_EQ(inicio.windowTitle(), QStringLiteral("QUORVI CAJA POS (Punto de Venta) - Versión 6.14.1.0"));
    EXPECT_EQ(Control<QLineEdit>("EdtNombre")->text(), QStringLiteral("Nombre de usuario"));
    EXPECT_EQ(Control<QLineEdit>("EdtClave")->text(), QStringLiteral("Contraseña"));
    // The prompts are ordinary text inside the fields, so the password field must show its
    // characters until real typing starts. After the first tries it is checked to be in password
    // mode.
    EXPECT_EQ(Control<QLineEdit>("EdtClave")->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(Control<QLineEdit>("EdtMonto")->isEnabled());
    EXPECT_EQ(inicio.Empresa, QStringLiteral("TIENDA CENTRO"));

    // Refused: empty, the wrong case, an unknown user with an empty
    // password, and a right password after a name that does not exist.
    const struct {
        const char* nombre;
        QString clave;
    } rechazos[] = {{"CAJERO", QString()},
                    {"CAJERO", prueba::kClaveCajero.toUpper()},
                    {"NADIE", QString()},
                    {"NADIE", prueba::kClaveCajero}};
    for (const auto& r : rechazos) {
        SCOPED_TRACE(r.nombre + (u' ' + r.clave).toStdString());
        Ingresar(QString::fromLatin1(r.nombre), r.clave);
        // isVisibleTo asks whether the mark would show with its form, so the answer does not
        // depend on the state of the window itself. The checks after it make sure that a refused
        // try leaves no user, no post and no capture behind.
        EXPECT_TRUE(Control<QLabel>("ImgErrorUsr")->isVisibleTo(&inicio));
        EXPECT_EQ(inicio.CodigoUsuario, 0);
        EXPECT_TRUE(inicio.CargoUsuario.isEmpty());
        EXPECT_EQ(capturas_, 0);
        EXPECT_FALSE(inicio.Terminado());
    }
    EXPECT_EQ(Control<QLineEdit>("EdtClave")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Bitacora(false).isEmpty());

    // Added only after the form is on screen, and only in the store. The station can have this
    // customer later only if the login itself copied the catalog.
    Tienda(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'NUEVO')"));
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(capturas_, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(usuarioCaptura_, 2);
    EXPECT_FALSE(inicio.isVisible());
    EXPECT_EQ(DatosTurno.Codigo, 1);
    // 'C' says that the number comes from the till's own row, which SetUp filled. With only the
    // store's number present it would be 'A', as the numbering test shows.
    EXPECT_EQ(TipoNumeracion, u'C');
    EXPECT_EQ(Bitacora(false), QStringList{QStringLiteral("A|0|0|nula|0")});
    EXPECT_EQ(Bitacora(true), QStringList{QStringLiteral("A|0|0|nula|0")});
    // The catalogs came over (the station's copy was emptied first).
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NOMBRES FROM CLIENTE WHERE IDENTIFICACION = '100'")),
              QStringList{QStringLiteral("NUEVO")});
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The login read the store's keys at every keystroke: it reads them once a
// showing, so a key the back office rebinds takes effect at the next one.
TEST_F(Ingreso, LasTeclasDeLaTiendaSeLeenEnCadaIngreso) {
    TFrmPsEstInicio& inicio = Inicio();
    QLineEdit* nombre = Control<QLineEdit>("EdtNombre");
    // Whether the key in the name goes on to the password (code 12).
    const auto avanza = [&](Qt::Key tecla) {
        // Focus and text are set again at every call, because a key that worked before has left
        // the focus on the password. The form's own focusWidget is asked, which answers even when
        // the window is not the active one.
        nombre->setFocus(Qt::OtherFocusReason);
        nombre->setText(QStringLiteral("CAJERO"));
        QTest::keyClick(nombre, tecla);
        return inicio.focusWidget() == Control<QLineEdit>("EdtClave");
    };
    inicio.show();
    EXPECT_TRUE(avanza(Qt::Key_Return));
    EXPECT_FALSE(avanza(Qt::Key_F13));
    // 124 is the code under which F13 arrives, and function 12 is the step to the next field. The
    // rebinding replaces Enter instead of adding to it. The form on screen keeps the keys it has
    // read, so nothing changes until it is hidden and shown again; no new form is needed.
    prueba::EjecutarEn(dm_->ConexionAdmin(),
                       QStringLiteral("UPDATE FUNCIONXTECLA SET TECLA_PRINCIPAL = 124 WHERE CODIGO = 12"));
    EXPECT_TRUE(avanza(Qt::Key_Return));
    EXPECT_FALSE(avanza(Qt::Key_F13));
    inicio.hide();
    inicio.show();
    EXPECT_FALSE(avanza(Qt::Key_Return));
    EXPECT_TRUE(avanza(Qt::Key_F13));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Ingreso, LaCapturaCierraElIngresoAlCerrarse) {
    // The frame the capture screen will fill: shown modally over the hidden
    // login, it closes the login when it ends.
    TFrmPsEstInicio::InstalarCaptura(&MostrarCapturaDesdeInicio);
    prueba::ImpresionCaja impresion;
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    // Puts the login in the state it has after a good password, so that MostrarCaptura can be
    // called without going through one.
    inicio.hide();
    bool abierta = false;
    // Queued beforehand because MostrarCaptura does not return while the modal screen is open. The
    // timer fires inside that screen's event loop, notes that it is visible and rejects it;
    // without this the test would hang.
    QTimer::singleShot(0, [&abierta] {
        abierta = FrmPsEstCaptura && FrmPsEstCaptura->isVisible();
        if (FrmPsEstCaptura)
            FrmPsEstCaptura->reject();
    });
    inicio.MostrarCaptura();
    EXPECT_TRUE(abierta);
    QCoreApplication::processEvents();
    EXPECT_FALSE(inicio.isVisible());
    // The global pointer must be null again once the screen ends, since other code uses it to ask
    // whether a capture is open.
    EXPECT_EQ(FrmPsEstCaptura, nullptr);
}

TEST_F(Ingreso, LaQuintaClaveErradaTermina) {
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(inicio.Terminado()) << i;
        // The count is not tied to one name.
        Ingresar(i % 2 ? QStringLiteral("CAJERO") : QStringLiteral("ADMINISTRADOR"), QStringLiteral("mala"));
    }
    EXPECT_TRUE(inicio.Terminado());
    EXPECT_FALSE(inicio.isVisible());
    EXPECT_EQ(capturas_, 0);
}

// The login opened without a word on a clock before the store's last sale.
TEST_F(Ingreso, UnRelojAnteriorAlUltimoDocumentoSeAvisaAlAbrir) {
    // A document dated tomorrow makes the clock, held at ten today, run behind the store's last
    // sale.
    const QString manana = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    Tienda(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
                          "TIPO_FACTURA) VALUES (1, 'F1', '%1', 1, 1, 2, '', 1)")
               .arg(manana));
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    const QString aviso = QStringLiteral("Advertencia | ") + kAvisoRelojAtrasado.section(u'(', 0, 0);
    // The warning need not be there when show() returns, so the event loop is run in short steps
    // until it comes or the time is up. It must appear once, and it only warns: the login stays
    // usable.
    QDeadlineTimer limite(prueba::kEsperaMaxima);
    while (mensajes_.filter(aviso).isEmpty() && !limite.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(mensajes_.filter(aviso).size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(inicio.Terminado());
}

// Five wrong passwords ended the program, but starting it again gave five
// more tries without end: the count is now the store's, per user.
TEST_F(Ingreso, CincoClavesErradasBloqueanAlUsuarioAunTrasReiniciar) {
    // Two runs of the program: three wrong passwords, then two.
    for (const int errores : {3, 2}) {
        // A new form for each run starts its own count at zero, so neither run ends by itself. The
        // store adds them up, 3 + 2 = 5, and locks the user.
        TFrmPsEstInicio& inicio = Inicio();
        inicio.show();
        for (int i = 0; i < errores; ++i)
            Ingresar(QStringLiteral("CAJERO"), QStringLiteral("mala"));
        EXPECT_FALSE(inicio.Terminado());
    }
    const QString bloqueado = QStringLiteral("Error | ") + kUsuarioBloqueado.arg(kMinutosBloqueoIngreso);
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    // The right password is refused while the lock lasts, and let in after it.
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(capturas_, 0);
    // The messages are not cleared in this test, so a single match also shows that the wrong tries
    // did not announce the lock themselves.
    EXPECT_EQ(mensajes_.filter(bloqueado).size(), 1) << mensajes_.join(u'\n').toStdString();
    // One second past the lock, counted from ten o'clock, where the clock stood during all the
    // tries. The login that follows also has to delete the user's count from the store; otherwise
    // old errors would add to new ones.
    Hora(QTime(10, 0).addSecs(kMinutosBloqueoIngreso * 60 + 1));
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(capturas_, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM INTENTOS_INGRESO")), QStringList{QStringLiteral("0")});
}

TEST_F(Ingreso, SinTurnoSeQuedaEnLaClaveYElAdministradorEsAdvertido) {
    Tienda(QStringLiteral("DELETE FROM CAJAXUSUARIOXTURNO"));
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kTurnoSinDerecho});
    EXPECT_EQ(capturas_, 0);

    // The administrator works the shift running by the clock, or the next.
    mensajes_.clear();
    // Moves the clock to the evening and clears DatosTurno, so the shift 1 found afterwards was
    // chosen by the login and is not left over from SetUp.
    Hora(QTime(20, 0));
    DatosTurno = TTurno();
    Ingresar(QStringLiteral("ADMINISTRADOR"), prueba::kClaveAdministrador);
    EXPECT_EQ(capturas_, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(DatosTurno.Codigo, 1);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(
        mensajes_[0].startsWith(QStringLiteral("Caja Punto de Venta | Esta ingresando a la caja con un "
                                               "usuario ADMINISTRADOR.")));
    EXPECT_TRUE(inicio.EsAdministrador());
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOS")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOS")), QStringList{QStringLiteral("0")});

    // Cancel on the warning: back to an empty name.
    respuestas_[QStringLiteral("Esta ingresando")] = mrCancel;
    inicio.show();
    Ingresar(QStringLiteral("ADMINISTRADOR"), prueba::kClaveAdministrador);
    EXPECT_EQ(capturas_, 1);
    EXPECT_TRUE(Control<QLineEdit>("EdtNombre")->text().isEmpty());

    // Ctrl+A in the name.
    QTest::keyClick(Control<QLineEdit>("EdtNombre"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Control<QLineEdit>("EdtNombre")->text(), QStringLiteral("ADMINISTRADOR"));
}

// Regression: a failed catalog copy was only shown and the login went on.
TEST_F(Ingreso, UnaCopiaFallidaDetieneElIngresoYSePuedeReintentar) {
    // The trigger makes the station refuse every row of TURNO, so the copy breaks inside a real
    // transaction with the engine's own error text.
    Estacion(QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'turno rechazado'"));
    Estacion(
        QStringLiteral("CREATE TRIGGER QV_PRUEBA_TURNO FOR TURNO BEFORE INSERT AS BEGIN EXCEPTION QV_PRUEBA; END"));
    Tienda(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'NUEVO')"));
    // Taken before the login to prove the rollback: after the failure the customers and the one
    // shift must be as before, although the copy empties the tables first. The customer added to
    // the store makes the count differ as soon as a copy succeeds.
    const QStringList clientes = FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM CLIENTE"));
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(capturas_, 0);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | Error transfiriendo datos a la caja:")));
    EXPECT_TRUE(mensajes_[0].contains(QLatin1String("turno rechazado")));
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), clientes);
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM TURNO")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(inicio.isVisible());
    EXPECT_TRUE(Control<QWidget>("PnlIngreso")->isEnabled());

    Estacion(QStringLiteral("DROP TRIGGER QV_PRUEBA_TURNO"));
    mensajes_.clear();
    // Enter alone is enough, because the failed login left name and password in place. The shift
    // was already logged at the first try; logging it again would find it open and turn the
    // suspension count from 0 to 1.
    QTest::keyClick(Control<QLineEdit>("EdtClave"), Qt::Key_Return);
    EXPECT_EQ(capturas_, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_NE(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), clientes);
    // The retry did not log the shift a second time.
    EXPECT_EQ(Bitacora(false), QStringList{QStringLiteral("A|0|0|nula|0")});
}

// Regression: an engine error at login (a station file without the rights of
// the account the till connects with, as the demo's template made by the
// engine's administrator was) showed the engine's English text alone.
TEST(ErrorIngreso, ElMotorSeExplicaYSuTextoQuedaComoDetalle) {
    constexpr long kSinPrivilegio = 335544352;     // isc_no_priv
    constexpr long kTablaDesconocida = 335544569;  // isc_dsql_error
    const QString noPriv = QStringLiteral("no permission for SELECT access to TABLE BITACORA_TURNOS");
    // A refusal of rights has its own explanation, chosen by the engine's code and not by the
    // text. Any other engine code gets the general one. In both the engine's words follow after
    // "Detalle:", so support can still read them.
    EXPECT_EQ(MensajeErrorIngreso(fb::Error(noPriv, -551, {kSinPrivilegio}, 0)),
              kSinPermisosIngreso + QStringLiteral("\r\nDetalle: ") + noPriv);
    EXPECT_EQ(MensajeErrorIngreso(fb::Error(QStringLiteral("Table unknown"), -204, {kTablaDesconocida}, 0)),
              kErrorBaseIngreso + QStringLiteral("\r\nDetalle: Table unknown"));
    // The suite's own messages, Spanish already, stay as they are.
    EXPECT_EQ(MensajeErrorIngreso(plataforma::Error(QStringLiteral("Propio"))), QStringLiteral("Propio"));
    // This is the same class as the engine's errors but carries no engine code. The code decides,
    // not the type, so the text passes unchanged.
    EXPECT_EQ(MensajeErrorIngreso(fb::Error(QStringLiteral("De la capa"))), QStringLiteral("De la capa"));
}

TEST_F(Ingreso, SinPermisosEnElArchivoDelDiaLoDiceEnEspanolYSeQuedaEnLaClave) {
    {
        fb::Database sys;
        // Takes the administrator role from the till's account in today's station file. This needs
        // the engine's administrator and a connection of its own, closed before the till
        // reconnects.
        sys.Open(basedatos::ConexionCuenta({}, dm_->ConexionEstacion().ruta, QStringLiteral("SYSDBA"), {}));
        sys.ExecuteImmediate(QStringLiteral("REVOKE RDB$ADMIN FROM QUORVIADMON"));
        sys.Close();
    }
    // The till's connection was opened with the old rights, so it is closed and opened again. An
    // open transaction has to be ended before that.
    if (dm_->IBTranEstacion.InTransaction())
        dm_->IBTranEstacion.Rollback();
    dm_->IBDtbEstacion.Close();
    dm_->IBDtbEstacion.Open(dm_->ConexionEstacion());
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(capturas_, 0);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(
        mensajes_[0].startsWith(QStringLiteral("Error | ") + kSinPermisosIngreso + QStringLiteral("\r\nDetalle: ")))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QLatin1String("BITACORA_TURNOS"))) << mensajes_[0].toStdString();
    EXPECT_TRUE(inicio.isVisible());
}

TEST_F(Ingreso, SinConsecutivoDeFacturaTermina) {
    Tienda(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = ''"));
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = ''"));
    TFrmPsEstInicio& inicio = Inicio();
    inicio.show();
    Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSinConsecutivoRed});
    EXPECT_TRUE(inicio.Terminado());
    EXPECT_EQ(capturas_, 0);
    // The store's own number is enough.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '7'"));
    // Called directly, since the form above has already ended. The till's own number is still
    // empty here, so the 'A' below comes from the store's row.
    QString mensaje;
    EXPECT_TRUE(VerificarConsecutivo(mensaje));
    EXPECT_EQ(TipoNumeracion, u'A');
}

TEST_F(Ingreso, ElPanelDeResolucionYElAcercaDe) {
    // The same limits as in the table at the top, now through the form: 950 of 1000 and five days
    // left turn both halves of the panel red, each number together with its caption.
    Tienda(QStringLiteral("UPDATE CAJA SET CONSECUTIVOXPARTES = 'S', CONSECUTIVO_FACTURA = '950', "
                          "CONSECUTIVO_FACTURAF = '1000', RESOLUCION_FACTURA = '18760000001', "
                          "FECHA_VENCE_FACTURA = '%1'")
               .arg(QDate::currentDate().addDays(5).toString(QStringLiteral("yyyy-MM-dd"))));
    TFrmPsEstInicio& inicio = Inicio();
    inicio.resize(800, 600);
    inicio.show();
    EXPECT_TRUE(Control<QWidget>("PnlResolusion")->isVisible());
    EXPECT_EQ(Control<QLabel>("lblResolucion")->text(), QStringLiteral("18760000001"));
    EXPECT_EQ(Control<QLabel>("LblConsecutivo3")->text(), QStringLiteral("50"));
    EXPECT_EQ(Control<QLabel>("LblDias")->text(), QStringLiteral("5"));
    for (const char* rojo : {"LblConsecutivo1", "LblQuedan", "LblDias", "LblFaltan"})
        EXPECT_TRUE(Control<QLabel>(rojo)->styleSheet().contains(QLatin1String("#ff0000"))) << rojo;
    inicio.grab().save(carpeta_ + QStringLiteral("/Inicio.png"));

    TFrmPsEstAcercaDe acerca(&inicio);
    EXPECT_EQ(acerca.windowTitle(), QStringLiteral("Acerca de..."));
    EXPECT_EQ(acerca.findChild<QLabel*>(QStringLiteral("LbVersionExe"))->text(),
              QStringLiteral("Versión Programa: 6.14.1.0"));
    // A connection of the test's own reads the expected value. The till's template connection is
    // therefore touched only by the about box, and the check further down shows that the box does
    // not leave it open.
    fb::Database plantilla;
    plantilla.Open(dm_->ConexionPlantilla());
    const QString cambio = prueba::Valor(plantilla, QStringLiteral("SELECT CAST(CAMBIO AS INTEGER) FROM VERSION"));
    plantilla.Close();
    EXPECT_FALSE(cambio.isEmpty());
    EXPECT_EQ(acerca.findChild<QLabel*>(QStringLiteral("LbCambio"))->text(), QStringLiteral("Cambio: ") + cambio);
    EXPECT_FALSE(dm_->IBDtbPlantilla.Connected());
    acerca.grab().save(carpeta_ + QStringLiteral("/AcercaDe.png"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Ingreso, LasHerramientas) {
    // The stand-in stays running: the till must not wait for it.
    const prueba::CalculadoraPrueba calculadora(instalacion_.caja, carpeta_);
    TFrmPsEstInicio& inicio = Inicio();
    inicio.resize(800, 600);
    inicio.show();
    QWidget* panel = Control<QWidget>("PnlMenuHerramientas");
    EXPECT_FALSE(panel->isVisible());
    Control<QToolButton>("BtnHerramientas")->click();
    ASSERT_TRUE(panel->isVisible());
    // QRect::right() is the last pixel inside the panel, hence the + 1: in a form 800 wide the
    // panel has to end at 790, ten pixels from the edge.
    EXPECT_EQ(panel->geometry().right() + 1, inicio.width() - 10);
    inicio.grab().save(carpeta_ + QStringLiteral("/Herramientas.png"));

    Control<QPushButton>("BtnCalculadora")->click();
    EXPECT_FALSE(calculadora.Terminada());
    EXPECT_EQ(calculadora.Argumentos(), QByteArray("-estandar"));

    prueba::Direcciones direcciones;
    // Takes over file addresses so that the help page is recorded and no browser opens. It is
    // removed right after the click, because the receiver is a local object and later openings
    // belong to the system again.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &direcciones, "Abrir");
    Control<QPushButton>("BtnAyuda")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(direcciones.abiertas,
              QStringList{QUrl::fromLocalFile(instalacion_.caja + QStringLiteral("/Ayuda/index.html")).toString()});

    Control<QToolButton>("BtnHerramientas")->click();
    EXPECT_FALSE(panel->isVisible());
    Control<QToolButton>("BtnAtras")->click();
    EXPECT_FALSE(inicio.isVisible());
}

// ---- The reopening dialog ---------------------------------------------------------------

TEST_F(Ingreso, LaReaperturaPideUnAdministrador) {
    TFrmPsEstReabreTurno reabre;
    reabre.show();
    EXPECT_EQ(reabre.windowTitle(), QStringLiteral("  Reapertura de turno"));
    auto* nombre = reabre.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = reabre.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    reabre.grab().save(carpeta_ + QStringLiteral("/ReabreTurno.png"));

    nombre->setText(QStringLiteral("CAJERO"));
    // The cashier exists, but only an administrator's name is accepted here, so the message is the
    // one for a missing administrator. The method is called directly in place of leaving the
    // field.
    EXPECT_FALSE(reabre.EdtNombreExit());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Usuario Administrador no existe")});
    mensajes_.clear();
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nombre->text(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_TRUE(reabre.EdtNombreExit());
    clave->setText(QStringLiteral("mala"));
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | Contraseña incorrecta")});
    // Tag is the dialog's answer: 0 until an administrator has authorised, 1 after that. A wrong
    // password leaves it at 0 and the dialog open for another try.
    EXPECT_EQ(reabre.Tag(), 0);
    EXPECT_TRUE(reabre.isVisible());
    clave->setText(prueba::kClaveAdministrador);
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_EQ(reabre.Tag(), 1);
    EXPECT_EQ(reabre.result(), QDialog::Accepted);

    // Code 14 refuses; so does the fifth wrong password.
    reabre.show();
    // The same dialog object ended with 1 just before. Showing it has to clear that, or an old
    // authorisation would count for the next shift.
    EXPECT_EQ(reabre.Tag(), 0);
    nombre->setText(QStringLiteral("ADMINISTRADOR"));
    QTest::keyClick(nombre, Qt::Key_Escape);
    EXPECT_EQ(reabre.Tag(), 0);
    EXPECT_FALSE(reabre.isVisible());
    reabre.show();
    nombre->setText(QStringLiteral("ADMINISTRADOR"));
    // The check at the top of each turn shows that four wrong passwords leave the dialog open and
    // the fifth closes it. The wrong one typed in the first showing no longer counts; if it did,
    // the dialog would already be closed at the last turn.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(reabre.isVisible()) << i;
        clave->setText(QStringLiteral("mala"));
        reabre.AutorizarReapertura();
    }
    EXPECT_FALSE(reabre.isVisible());
    EXPECT_EQ(reabre.Tag(), 0);
    EXPECT_EQ(reabre.result(), QDialog::Rejected);
}

}  // namespace
