// The shift, cash and cashier function codes run from a real capture screen
// on a started networked till (embedded engine): leaving the sub-modes,
// suspending or closing the shift (through the cash audit when the
// cashier's audit mode asks for it), the collection's refusals and arrears,
// the change of cashier, the key list, the seller, the calculator; and the
// cash income with its save. The dialogs they open are answered from
// outside, their boxes by script.
#include "common/caja/UntPsEstArqueoCaja.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/FrmPsEstConfiguracionTeclas.h"
#include "till/capture/TeclasCaptura.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/lists/FrmPsEstVendedores.h"
#include "till/login/FrmPsEstCambiaUsuario.h"
#include "till/login/IngresoCaja.h"
#include "till/receivables/FrmPsEstRecaudoCartera.h"
#include "till/shift/AbonoParcial.h"
#include "till/shift/FrmPsEstAbonoParcial.h"
#include "till/shift/FrmPsEstCierraTurno.h"

#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/CierresPrueba.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <deque>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Compared whole, with its carriage returns and the blanks before them, so any change to the
// wording on the screen has to be repeated here.
const QString kPregunta = QStringLiteral(
    "¿Desea SUSPENDER o CERRAR el turno? \r\rAl SUSPENDER podrá regresar en el mismo turno. \rAl CERRAR no podrá "
    "regresar en este turno.");

// Tests open the screen with Abrir, queue the answers to its message boxes in respuestas_, run a
// function code, and then look at mensajes_, the screen and the shift row in the station database.
class TurnoCaja : public prueba::CajaIniciada {
protected:
    // The clock is fixed before the base SetUp, so the till already starts at 10:00 of the current
    // day.
    void SetUp() override {
        plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(10, 0)));
        CajaIniciada::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before using a till that may not have started.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // The shift ends at 19:00, nine hours after the fixed clock, so it is not over unless a
        // test says so through FinTurnoAlcanzado.
        DatosTurno.Codigo = 1;
        DatosTurno.Nombre = QStringLiteral("TURNO");
        DatosTurno.HoraFinal = QDateTime(QDate::currentDate(), QTime(19, 0));
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        // Today's open shift of cashier 2 at till 1, in both databases.
        const QString turno = QStringLiteral(
                                  "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                                  "TIEMPO_SUSPENSIONES, ESTADO) VALUES (1, '%1', 2, 1, 1, '1899-12-30 08:00:00', 0, "
                                  "'A')")
                                  .arg(plataforma::Hoy().toString(Qt::ISODate));
        // HORA_INICIO holds only a time of day; 1899-12-30 is the zero date of Delphi date values.
        // State 'A' is the starting point from which the tests see a suspension change it to 'S'.
        Estacion(turno);
        Tienda(turno);
        // Set up once per test: the answers are put in respuestas_ later, just before the action
        // that opens the boxes, and the texts shown are collected in mensajes_.
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    // The screen is destroyed first, while the till, its databases and the fixed clock are still
    // there. Tipo goes back to 'C' in case a test stopped with 'L' in place, and the clock is
    // released last.
    void TearDown() override {
        pantalla_.reset();
        RegRutas.Tipo = u'C';
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    // Only the cashier's code is set; opening the screen fills in the rest, such as Cargo.
    // DatosCajero is reset here, so a test that needs a permission must set it after this call.
    // The messages of the opening are discarded, and references taken from an earlier screen are
    // no longer valid.
    TFrmPsEstCaptura& Abrir(qint32 usuario = 2) {
        pantalla_.reset();
        DatosCajero = TCajero();
        DatosCajero.Codigo = usuario;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->show();
        QCoreApplication::processEvents();
        mensajes_.clear();
        return *pantalla_;
    }
    // Needs an open screen. The reference belongs to the current one and must be taken again after
    // another Abrir.
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TDBCaptura* Grilla() { return pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura")); }
    // A label that is not found gives an empty text, so the comparison fails instead of the test
    // crashing.
    QString Etiqueta(const char* nombre) {
        auto* l = pantalla_->findChild<QLabel*>(QString::fromLatin1(nombre));
        return l ? l->text() : QString();
    }
    // Puts a text in the form in which mensajes_ records a box of the till: title, bar, text.
    static QString Caja(const QString& texto) { return kTituloCaja + QStringLiteral(" | ") + texto; }
    // A picture of a dialog, into QUORVI_CAPTURAS when set (to look at it).
    void Captura(QWidget& w, const char* archivo) {
        // Without the variable the picture goes to the test's own folder.
        w.grab().save(qEnvironmentVariable("QUORVI_CAPTURAS", carpeta_) + u'/' + QString::fromLatin1(archivo));
    }
    // A line on screen, confirmed, before the empty entry line.
    void Linea() {
        // Works on the last row, the entry line, and calls Edit only when the dataset is not
        // already being edited. Once the line is confirmed with FIRME 'S' a new empty line is
        // added, so a fresh document ends up with two rows.
        datos::TClientDataSet& d = C().CdsDetalle;
        d.Last();
        if (d.State() == datos::dsBrowse)
            d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        d.FieldByName(QStringLiteral("FIRME")).SetAsString(QStringLiteral("S"));
        d.Post();
        C().AgregarLineaVacia();
    }
    // Reads the station database only. The states of all the cashier's rows are joined by commas,
    // so an unexpected second shift would show up as "A,S" instead of passing unnoticed.
    QString EstadoTurno(qint32 usuario = 2) {
        return FilasEstacion(QStringLiteral("SELECT ESTADO FROM BITACORA_TURNOS WHERE USUARIO = %1").arg(usuario))
            .join(u',');
    }

    prueba::ImpresionCaja impresion_;
    // Answers are used from the front, one for each box; with the queue empty a box takes its
    // default.
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

// What shows modally while it lives: its class (and, for the closing, its
// final state), each left unconfirmed.
class Modal {
public:
    // Texts are appended, so two dialogs in a row would read "ArqueoCierre C". Comparing with a
    // single name therefore also shows that no other dialog appeared.
    QString visto;

private:
    // Declared after visto because the function writes to it: the text is built before the watcher
    // and destroyed after it. Rejecting the dialog ends its modal loop and lets the function code
    // under test return.
    prueba::VigiaModal vigia_{[this](QDialog* w) {
        if (auto* cierre = qobject_cast<TFrmPsEstCierraTurno*>(w))
            visto += QStringLiteral("Cierre ") + cierre->EstadoFinal;
        else if (qobject_cast<TFrmPsEstArqueoCaja*>(w))
            visto += QStringLiteral("Arqueo");
        else
            visto += QString::fromLatin1(w->metaObject()->className());
        w->done(QDialog::Rejected);
    }};
};

// ---- 14 --------------------------------------------------------------------------------

TEST_F(TurnoCaja, ElCodigo14SuspendeCierraOCancela) {
    // mrYes suspends, mrNo closes and mrCancel does neither. On closing, cashier 2 goes to the
    // audit with mode 'C' and straight to the closing dialog with mode 'A'. When the end of the
    // shift has been reached no question is asked, so the mrYes of the last case stays unused.
    // Modal rejects whatever opens, which is why every closing case leaves the screen open and the
    // shift at 'A'.
    struct Caso {
        const char* nombre;
        qint32 usuario;
        const char* modalidad;
        bool finTurno;
        int respuesta;
        bool pregunta;
        const char* modal;  // "" none
        bool abierta;
        const char* estado;
    } casos[] = {
        {"cancelar", 2, "C", false, mrCancel, true, "", true, "A"},
        {"suspender", 2, "C", false, mrYes, true, "", false, "S"},
        {"cerrar con arqueo", 2, "C", false, mrNo, true, "Arqueo", true, "A"},
        {"cerrar sin arqueo", 2, "A", false, mrNo, true, "Cierre P", true, "A"},
        // Fault: only user code 1 was spared the audit; any administrator is.
        {"administrador", 1, "C", false, mrNo, true, "Cierre P", true, "A"},
        {"fin del turno", 2, "A", true, mrYes, false, "Cierre P", true, "A"},
    };
    for (const Caso& k : casos) {
        // The suspending case leaves the shift at 'S', so each case starts by opening it again.
        Estacion(QStringLiteral("UPDATE BITACORA_TURNOS SET ESTADO = 'A'"));
        Estacion(QStringLiteral("UPDATE USUARIO SET MODALIDAD_ARQUEO = '%1' WHERE CODIGO = %2")
                     .arg(QString::fromLatin1(k.modalidad))
                     .arg(k.usuario));
        if (k.usuario == 1)
            Estacion(QStringLiteral("UPDATE USUARIO SET CARGO = 'Administrador' WHERE CODIGO = 1"));
        TFrmPsEstCaptura& p = Abrir(k.usuario);
        // Gives the document a confirmed line, so that a new document afterwards can be told from
        // the old one.
        Linea();
        C().FinTurnoAlcanzado = k.finTurno;
        respuestas_ = {k.respuesta};
        // Has to exist before the function code runs, because the dialog opens and closes inside
        // that call.
        Modal modal;
        p.EjecutarFuncion(14);
        EXPECT_EQ(mensajes_.contains(Caja(kPregunta)), k.pregunta) << k.nombre << mensajes_.join(u'\n').toStdString();
        if (!k.pregunta) {
            EXPECT_TRUE(mensajes_.isEmpty()) << k.nombre;
        }
        EXPECT_EQ(modal.visto, QString::fromLatin1(k.modal)) << k.nombre;
        EXPECT_EQ(p.isVisible(), k.abierta) << k.nombre;
        // Always the shift of cashier 2, also in the administrator's case, where it must stay
        // untouched.
        EXPECT_EQ(EstadoTurno(), QString::fromLatin1(k.estado)) << k.nombre;
        // Linea had left two rows; a single one means that only the empty entry line remains.
        if (k.abierta) {
            // A new document: the line is gone.
            EXPECT_EQ(C().CdsDetalle.RecordCount(), 1) << k.nombre;
            EXPECT_FALSE(C().TurnoTerminado) << k.nombre;
        }
        // Cancelled by hand after the modal answer was used: unanswered boxes
        // take their default.
        QCoreApplication::processEvents();
        mensajes_.clear();
        respuestas_.clear();
    }
}

// Dismissing the window asks the same question as code 14 and obeys the same answers, so the
// screen cannot be left without deciding what happens to the shift.
TEST_F(TurnoCaja, CerrarLaPantallaPreguntaYCancelarLaDejaAbierta) {
    TFrmPsEstCaptura& p = Abrir();
    respuestas_ = {mrCancel};
    p.reject();
    EXPECT_EQ(mensajes_, QStringList{Caja(kPregunta)});
    EXPECT_TRUE(p.isVisible());
    respuestas_ = {mrYes};
    p.reject();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(EstadoTurno(), QStringLiteral("S"));
}

// An audit already saved must not outlive a closing that is then cancelled: its rows are counted
// while the audit is open and again once everything has returned.
TEST_F(TurnoCaja, CancelarElCierreTrasElArqueoBorraElArqueo) {
    Estacion(QStringLiteral("UPDATE USUARIO SET MODALIDAD_ARQUEO = 'C' WHERE CODIGO = 2"));
    TFrmPsEstCaptura& p = Abrir();
    respuestas_ = {mrNo};
    QStringList vistos;
    // The value -1 would remain if the audit never opened, and the check for more than zero would
    // then fail.
    int filasArqueo = -1;
    prueba::EnModal([&](QWidget* w) {
        auto* arqueo = qobject_cast<TFrmPsEstArqueoCaja*>(w);
        ASSERT_NE(arqueo, nullptr);
        vistos << QStringLiteral("Arqueo");
        arqueo->Arqueo().FijarCantidad(1, Moneda::DesdeDouble(20000));
        arqueo->Arqueo().GrabarArqueo();
        filasArqueo = int(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOSD")).value(0).toInt());
        // The test confirms the audit itself, with Tag at 1 and accept(), instead of going through
        // the dialog's own keys.
        arqueo->Tag = 1;
        // The handler for the closing dialog is set from inside the audit's, before accepting it,
        // because the closing opens only after the audit has returned and still within the same
        // EjecutarFuncion.
        prueba::EnModal([&](QWidget* c) {
            auto* cierre = qobject_cast<TFrmPsEstCierraTurno*>(c);
            ASSERT_NE(cierre, nullptr);
            vistos << QStringLiteral("Cierre ") + cierre->EstadoFinal;
            cierre->done(QDialog::Rejected);
        });
        arqueo->accept();
    });
    p.EjecutarFuncion(14);
    // After an audit the closing is asked for with final state C; without one, in the table of
    // cases above, it is P.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Arqueo"), QStringLiteral("Cierre C")}));
    EXPECT_GT(filasArqueo, 0);
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOSD")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(EstadoTurno(), QStringLiteral("A"));
}

// While a sub-mode is active, code 14 only leaves it; the question about the shift belongs to mode
// 0.
TEST_F(TurnoCaja, El14SaleDeLosSubmodos) {
    TFrmPsEstCaptura& p = Abrir();
    datos::TClientDataSet& d = C().CdsDetalle;
    // A comment line back to a product line of quantity 1.
    d.Edit();
    d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(3);
    d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(0);
    d.Post();
    // The mode is set by hand, so the test does not depend on the function that normally enters
    // it.
    p.FijarModoCaptura(5);
    p.EjecutarFuncion(14);
    EXPECT_EQ(d.FieldByName(QStringLiteral("CLASE")).AsInteger(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1.0);
    EXPECT_EQ(C().ModoCaptura, 0);
    // The quantity of an unconfirmed line: back to the code cell, from the
    // quantity cell itself.
    if (d.State() == datos::dsBrowse)
        d.Edit();
    // The line has to be unconfirmed, and the grid standing on column 1, for the move back to
    // column 0 to be visible.
    d.FieldByName(QStringLiteral("FIRME")).SetAsString(QStringLiteral("N"));
    p.FijarColumnaEditable(1, true);
    Grilla()->SetSelectedIndex(1);
    p.FijarModoCaptura(6);
    p.EjecutarFuncion(14);
    EXPECT_EQ(Grilla()->SelectedIndex(), 0);
    EXPECT_EQ(C().ModoCaptura, 0);
    // No box at all: neither of the two uses of code 14 reached the question to suspend or close.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(p.isVisible());
}

// ---- Cash and cashier codes -----------------------------------------------------------------

TEST_F(TurnoCaja, ElRecaudoSeRechazaSinPermisoOFueraDeRed) {
    // Each row gets one step further: no permission, then permission with a file connection, then
    // both in order but a client who owes nothing.
    struct Caso {
        bool permiso;
        QChar tipo;
        const char* mensaje;
    } casos[] = {
        {false, u'C', "No tiene permiso para realizar recaudo de cartera. Por favor contacte al Administrador"},
        {true, u'L', "No se pueden realizar abonos a cartera cuando la caja tiene conexión por archivos."},
        {true, u'C', "El cliente no tiene saldo en cartera."},
    };
    for (const Caso& k : casos) {
        TFrmPsEstCaptura& p = Abrir();
        // Set after Abrir, which resets the cashier's data.
        DatosCajero.HacerRecaudo = k.permiso;
        RegRutas.Tipo = k.tipo;
        // Switched on beforehand, so that finding it off afterwards shows that the refusal itself
        // clears it.
        C().EnAbono = true;
        p.EjecutarFuncion(1);
        // Restored before the ASSERT, which would leave the test at once and skip anything after
        // it.
        RegRutas.Tipo = u'C';
        ASSERT_EQ(mensajes_.size(), 1) << k.mensaje;
        EXPECT_TRUE(mensajes_.first().endsWith(QString::fromUtf8(k.mensaje))) << mensajes_.first().toStdString();
        EXPECT_FALSE(C().EnAbono);
        mensajes_.clear();
    }
}

// One instalment of 1000 fell due yesterday and the client's rate is 2. With no days of tolerance
// the arrears are 2 per cent of 1000, or 20.00; with one day of tolerance, a single day late is
// still within it and the arrears are 0.00.
TEST_F(TurnoCaja, LaMoraCorreDespuesDeLaTolerancia) {
    const QString ayer = plataforma::Hoy().addDays(-1).toString(Qt::ISODate);
    Tienda(QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                          "CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES "
                          "(1, 'F-1', '800', 1, '%1', 1000, 0, 1000, 'P')")
               .arg(ayer));
    for (int tolerancia : {0, 1}) {
        // The client is written again for each tolerance, while the instalment stays the same for
        // both rounds.
        Tienda(QStringLiteral("DELETE FROM CLIENTE WHERE IDENTIFICACION = '800'"));
        Tienda(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SUGERIDO_INTMORA, "
                              "TOLERANCIA_MORA) VALUES ('800', 'ANA', 'ROJAS', 2, %1)")
                   .arg(tolerancia));
        TFrmPsEstCaptura& p = Abrir();
        DatosCajero.HacerRecaudo = true;
        ASSERT_NE(FrmPsEstLstClientes, nullptr);
        datos::TClientDataSet& clientes = FrmPsEstLstClientes->CdsClientes;
        // Leaves client 800 as the only row of the client list, as if it had been chosen there, so
        // code 1 goes directly to the collection. The list must be empty again when the code
        // returns.
        clientes.EmptyDataSet();
        clientes.Append();
        clientes.FieldByName(QStringLiteral("ID")).SetAsString(QStringLiteral("800"));
        clientes.Post();
        // Stays as it is if the collection never opens, and the failed comparison then says so.
        QString mora = QStringLiteral("<sin pantalla>");
        QString nombre;
        prueba::EnModal([&](QWidget* w) {
            auto* r = qobject_cast<TFrmPsEstRecaudoCartera*>(w);
            ASSERT_NE(r, nullptr);
            nombre = r->Recaudo().NombreCliente;
            datos::TClientDataSet& cuotas = r->Recaudo().CdsRecaudo;
            cuotas.First();
            mora = cuotas.FieldByName(QStringLiteral("VR_MORA")).AsCurrency().ATexto(2);
            r->reject();
        });
        p.EjecutarFuncion(1);
        EXPECT_EQ(nombre, QStringLiteral("ANA ROJAS"));
        EXPECT_EQ(mora, tolerancia == 0 ? QStringLiteral("20.00") : QStringLiteral("0.00")) << tolerancia;
        EXPECT_TRUE(clientes.IsEmpty());
        EXPECT_FALSE(C().EnAbono);
    }
}

// Code 24 is tried first as a cashier, where nothing may appear, and then as an administrator,
// where the chosen cashier takes over the screen.
TEST_F(TurnoCaja, ElCambioDeCajeroEsDelAdministradorYSoloListaCajeros) {
    // The three new users test the filter on CARGO. AAVENDE would sort first if sellers were
    // listed, and the one whose CARGO is 'Cajeros' would get in if the match were on the beginning
    // of the text. Only BETA and the base's own CAJERO may remain.
    Estacion(
        QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO, EXTRA_TURNO) VALUES "
                       "(3, 'BETA', 'BEATRIZ', 'LOPEZ', 'Cajero', 'S')"));
    Estacion(
        QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO) VALUES "
                       "(4, 'AAVENDE', 'VICTOR', 'PAZ', 'Vendedor')"));
    Estacion(
        QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO) VALUES "
                       "(5, 'CAJEROS', 'OTRO', 'MAS', 'Cajeros')"));
    // A cashier: nothing at all.
    {
        TFrmPsEstCaptura& p = Abrir();
        Modal modal;
        p.EjecutarFuncion(24);
        QCoreApplication::processEvents();
        EXPECT_TRUE(mensajes_.isEmpty());
        EXPECT_TRUE(modal.visto.isEmpty());
    }

    Estacion(QStringLiteral("UPDATE USUARIO SET CARGO = 'Administrador' WHERE CODIGO = 1"));
    TFrmPsEstCaptura& a = Abrir(1);
    // Abrir was given just the code 1, so this confirms that the role was read from the database
    // before the test relies on it.
    ASSERT_EQ(DatosCajero.Cargo, QStringLiteral("Administrador"));
    QStringList usuarios;
    QString titulo;
    prueba::EnModal([&](QWidget* w) {
        auto* cambio = qobject_cast<TFrmPsEstCambiaUsuario*>(w);
        ASSERT_NE(cambio, nullptr);
        titulo = cambio->windowTitle();
        Captura(*cambio, "CambioUsuario.png");
        datos::TClientDataSet& ds = cambio->Lista().IBQyUsuarios;
        for (ds.First(); !ds.Eof(); ds.Next())
            usuarios << ds.FieldByName(QStringLiteral("USUARIO")).AsString();
        // Moves to the second row, CAJERO, whose code is 2; that is the user expected after the
        // change.
        ds.First();
        ds.Next();
        // Enter is code 12.
        auto* grilla = cambio->findChild<datos::TDBLista*>();
        QTest::keyClick(grilla, Qt::Key_Return);
    });
    a.EjecutarFuncion(24);
    EXPECT_EQ(titulo, QStringLiteral("  Cambio de Usuario"));
    EXPECT_EQ(usuarios, (QStringList{QStringLiteral("BETA"), QStringLiteral("CAJERO")}));
    // The change must reach three places: the cashier's data, the label on the screen and the
    // header of the current document.
    EXPECT_EQ(DatosCajero.Codigo, 2);
    EXPECT_EQ(Etiqueta("LbCajero"), QStringLiteral("Cajero: CAJERO CAJERO"));
    EXPECT_EQ(C().CdsMaestro.FieldByName(QStringLiteral("USUARIO")).AsInteger(), 2);
    // The cashier is now the one logged: a second change does nothing.
    a.EjecutarFuncion(24);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Choosing a key runs its function as if it had been typed, including code 25 itself and including
// the refusals that apply during a return.
TEST_F(TurnoCaja, LaListaDeTeclasCorreLaElegidaYVuelveASiMisma) {
    TFrmPsEstCaptura& p = Abrir();
    int vistas = 0;
    // A named std::function, because the handler has to pass itself on again for the second list.
    std::function<void(QWidget*)> elegir = [&](QWidget* w) {
        auto* teclas = qobject_cast<TFrmPsEstConfiguracionTeclas*>(w);
        ASSERT_NE(teclas, nullptr);
        ++vistas;
        if (vistas == 1) {
            // 25 again: the list opens once more.
            teclas->Tag = 1;
            teclas->FuncionElegida = 25;
            // Set before accept(), since the second list opens inside the same call to
            // EjecutarFuncion. The second time the handler rejects, which ends the chain.
            prueba::EnModal(elegir);
            teclas->accept();
        } else {
            teclas->Tag = 0;
            teclas->reject();
        }
    };
    prueba::EnModal(elegir);
    p.EjecutarFuncion(25);
    EXPECT_EQ(vistas, 2);
    // During a return a code the returns do not allow is refused.
    C().DevolucionEnCurso = true;
    prueba::EnModal([](QWidget* w) {
        auto* teclas = qobject_cast<TFrmPsEstConfiguracionTeclas*>(w);
        ASSERT_NE(teclas, nullptr);
        teclas->Tag = 1;
        teclas->FuncionElegida = 3;
        teclas->accept();
    });
    p.EjecutarFuncion(25);
    // The list is compared whole, so the first half of the test must not have left any message
    // either.
    EXPECT_EQ(mensajes_, QStringList{Caja(kMensajeFuncionDevolucion)});
}

// Enter takes the row on which the list opens, without moving, so PEDRO has to be that row. The
// choice must appear in the document header and in the label.
TEST_F(TurnoCaja, ElVendedorSeTomaDeLaLista) {
    Estacion(
        QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO) VALUES "
                       "(7, 'PEDRO', 'PEDRO', 'PEREZ', 'Vendedor')"));
    TFrmPsEstCaptura& p = Abrir();
    prueba::EnModal([](QWidget* w) {
        auto* lista = qobject_cast<TFrmPsEstVendedores*>(w);
        ASSERT_NE(lista, nullptr);
        QTest::keyClick(lista->findChild<datos::TDBLista*>(), Qt::Key_Return);
    });
    p.EjecutarFuncion(20);
    EXPECT_EQ(C().CdsMaestro.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), 7);
    EXPECT_EQ(C().CdsMaestro.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).AsString(), QStringLiteral("PEDRO PEREZ"));
    EXPECT_EQ(Etiqueta("LbVendedor"), QStringLiteral("Vendedor: PEDRO PEREZ"));
}

TEST_F(TurnoCaja, LaCalculadoraArrancaSinEsperarla) {
    const prueba::CalculadoraPrueba calculadora(RegRutas.Programa, carpeta_);
    TFrmPsEstCaptura& p = Abrir();
    p.EjecutarFuncion(26);
    // Back here while the calculator still runs.
    EXPECT_FALSE(calculadora.Terminada());
    EXPECT_EQ(calculadora.Argumentos(), QByteArray("-estandar"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Cash income ------------------------------------------------------------------------------

class Ingreso : public TurnoCaja {
protected:
    // The audit procedure is replaced by one with fixed amounts: 150000 for means 1, 10000 for
    // means 5 and zero for the others. Then a sale is prepared without a screen, with its
    // numbering function set before the document is created.
    void SetUp() override {
        TurnoCaja::SetUp();
        if (HasFatalFailure())
            return;
        // The drawer holds 150,000 in cash and 10,000 in vouchers.
        Estacion(QStringLiteral(
            "ALTER PROCEDURE ARQUEO_CAJA_ESP (ALMACEN INTEGER, FECHA DATE, TURNO INTEGER, CAJA INTEGER, CAJERO "
            "INTEGER, CODIGO_MOD INTEGER) RETURNS (TOTAL NUMERIC(15,2)) AS BEGIN TOTAL = IIF(CODIGO_MOD = 1, 150000, "
            "IIF(CODIGO_MOD = 5, 10000, 0)); SUSPEND; END"));
        maestro_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        maestro_.Crear();
        maestro_.NuevoDocumento();
    }
    // Rows count from 1, in the order of the grid: row 1 is cash. The value is posted, as the form
    // would find it after typing.
    void Valor(TAbonoParcial& a, int fila, double valor) {
        datos::TClientDataSet& ds = a.CdsAbonoParcial;
        ds.First();
        for (int i = 1; i < fila; ++i)
            ds.Next();
        ds.Edit();
        ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        ds.Post();
    }
    // Header rows are marked M and come first, detail rows are marked D and follow by payment
    // means. An empty list means that neither table received anything.
    QStringList Grabados() {
        return FilasEstacion(QStringLiteral("SELECT 'M', ALMACEN, CAJA, TURNO, USUARIO, USUARIO_ABONO, VALOR FROM "
                                            "ABONO_PARCIALM")) +
               FilasEstacion(QStringLiteral("SELECT 'D', ALMACEN, CAJA, TURNO, MODALIDAD_PAGO, VALOR FROM "
                                            "ABONO_PARCIALD ORDER BY MODALIDAD_PAGO"));
    }
    // Supplies the sale header from which the income takes its store, till, shift and cashier.
    TCapturaVenta maestro_;
};

// The user and role are set before show(), which uses them to decide whether the name and password
// are needed. For an administrator the grid is open from the start.
TEST_F(Ingreso, UnAdministradorIngresaSinClaveYSeGrabaUnaFilaPorModalidad) {
    TFrmPsEstAbonoParcial f(maestro_.CdsMaestro);
    f.UsuarioActual = 1;
    f.CargoUsuario = QStringLiteral("Administrador");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("  Ingreso de Valores"));
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    ASSERT_NE(nombre, nullptr);
    EXPECT_FALSE(nombre->isEnabled());
    EXPECT_TRUE(f.Grid()->isEnabled());
    datos::TClientDataSet& ds = f.Abono().CdsAbonoParcial;
    QStringList filas;
    for (ds.First(); !ds.Eof(); ds.Next())
        filas << ds.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                     ds.FieldByName(QStringLiteral("CAJA")).AsCurrency().ATexto(2);
    // Only the means with money in the drawer are listed; those for which the procedure gives zero
    // do not appear.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Efectivo|150000.00"), QStringLiteral("Bonos|10000.00")}));
    // Nothing typed: "No" stays, on the grid.
    respuestas_ = {mrNo};
    // Confirming with nothing typed asks whether to leave, and answering No must keep the form
    // open.
    f.Confirmar();
    EXPECT_EQ(mensajes_, QStringList{Caja(kIngresoSinValor)});
    EXPECT_TRUE(f.isVisible());
    mensajes_.clear();
    Valor(f.Abono(), 1, 50000);
    Captura(f, "IngresoValores.png");
    respuestas_ = {mrYes};
    f.Confirmar();
    EXPECT_EQ(mensajes_, QStringList{Caja(QStringLiteral("¿Confirma el ingreso de $50,000.00 pesos?"))});
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The header keeps both people: cashier 2 from the sale and user 1, who made the income.
    // Vouchers were listed but got no value, so they have no detail row.
    EXPECT_EQ(Grabados(), (QStringList{QStringLiteral("M|1|1|1|2|1|50000"), QStringLiteral("D|1|1|1|1|50000")}));
}

// The same box as above, now answered Yes: the form closes as rejected and saves nothing.
TEST_F(Ingreso, SinValorSePuedeSalir) {
    TFrmPsEstAbonoParcial f(maestro_.CdsMaestro);
    f.UsuarioActual = 1;
    f.CargoUsuario = QStringLiteral("Administrador");
    f.show();
    respuestas_ = {mrYes};
    f.Confirmar();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(Grabados().isEmpty());
}

TEST_F(Ingreso, ElIngresoNoAceptaSignoNiTercerDecimal) {
    TFrmPsEstAbonoParcial f(maestro_.CdsMaestro);
    f.UsuarioActual = 1;
    f.CargoUsuario = QStringLiteral("Administrador");
    f.show();
    datos::TDBCaptura* g = f.Grid();
    g->setFocus();
    g->SetSelectedIndex(2);
    // Lets the grid react to the focus and the selected column before its editor is asked for.
    QCoreApplication::processEvents();
    QLineEdit* editor = g->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // Sent key by key, because setText would skip the checks made while typing. The minus sign and
    // the third decimal are dropped and the other keys are kept, which leaves 12.34.
    QTest::keyClicks(editor, QStringLiteral("-12.345"));
    EXPECT_EQ(editor->text(), QStringLiteral("12.34"));
}

// A cashier finds the grid closed until an administrator's password is given. The test first opens
// it with the right one, then locks it and uses up the attempts.
TEST_F(Ingreso, ElCajeroNecesitaLaClaveYLaQuintaErradaCierra) {
    TFrmPsEstAbonoParcial f(maestro_.CdsMaestro);
    f.UsuarioActual = 2;
    f.CargoUsuario = QStringLiteral("Cajero");
    f.show();
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = f.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    EXPECT_FALSE(f.Grid()->isEnabled());
    // Ctrl+A in the name box fills in the administrator's name.
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nombre->text(), QStringLiteral("ADMINISTRADOR"));
    clave->setText(prueba::kClaveAdministrador);
    f.AutorizarIngreso();
    EXPECT_TRUE(f.Grid()->isEnabled());
    // The income is put down to the administrator who authorised it, not to the cashier at the
    // till.
    EXPECT_EQ(f.Abono().UsuarioAbono, 1);
    f.HabilitarIngreso(false);
    // The form must still be visible before each of the five attempts, so it closes on the fifth
    // and not earlier. The correct password given before does not use up any of them.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(f.isVisible()) << i;
        clave->setText(QStringLiteral("mala"));
        f.AutorizarIngreso();
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(mensajes_.count(QStringLiteral("Error | Contraseña incorrecta")), 5);
    EXPECT_TRUE(Grabados().isEmpty());
}

// Fault: the header was committed before its rows, so a failing row left an income without its means.
TEST_F(Ingreso, UnaFallaEnLasFilasNoDejaNada) {
    // The trigger rejects every detail row, so the header can be written but its first row cannot.
    Estacion(QStringLiteral("CREATE EXCEPTION EXC_INGRESO 'fila rechazada'"));
    Estacion(
        QStringLiteral("CREATE TRIGGER TRG_INGRESO FOR ABONO_PARCIALD BEFORE INSERT AS BEGIN EXCEPTION "
                       "EXC_INGRESO; END"));
    // Runs the saving without the form: the data is taken from the sale, the user set and the
    // dataset created before a value can be typed in.
    TAbonoParcial a;
    a.PrepararDesdeVenta(maestro_.CdsMaestro);
    a.UsuarioAbono = 1;
    a.Crear();
    Valor(a, 1, 50000);
    // The save is called inside a transaction that already holds another change. A failed income
    // must undo only its own work: the number 77 has to survive the commit while header and rows
    // do not.
    dm_->IBTranEstacion.StartTransaction();
    dm_->IBDtbEstacion.ExecuteImmediate(dm_->IBTranEstacion,
                                        QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '77'"));
    EXPECT_THROW(a.GrabarIngreso(), fb::Error);
    // Shows that the failure left the caller's transaction open, which the commit below requires.
    ASSERT_TRUE(dm_->IBTranEstacion.InTransaction());
    dm_->IBTranEstacion.Commit();
    EXPECT_TRUE(Grabados().isEmpty());
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringList{QStringLiteral("77")});
}

// The dialog must belong to the capture screen that ran the code, so that it opens over it.
TEST_F(Ingreso, ElCodigo23AbreElIngresoSobreLaPantalla) {
    TFrmPsEstCaptura& p = Abrir();
    // Remains null if the dialog never appears, and the comparison with the screen then fails.
    QWidget* dueno = nullptr;
    prueba::EnModal([&](QWidget* w) {
        auto* f = qobject_cast<TFrmPsEstAbonoParcial*>(w);
        ASSERT_NE(f, nullptr);
        dueno = f->parentWidget();
        f->reject();
    });
    p.EjecutarFuncion(23);
    EXPECT_EQ(dueno, &p);
}

}  // namespace
