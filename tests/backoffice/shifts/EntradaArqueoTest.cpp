// The back office's picker of shifts waiting for their cash audit (option
// 5237) on a copy of the shared install (embedded engine), the clock at 10:00
// of 12 March 2026: the old open shifts made pending (today's left open), the
// list of this store's shifts, a saved audit closing its shift and printing
// its voucher, a cancelled audit, a suspended shift's question.
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/shifts/ArqueoTurnos.h"
#include "backoffice/shifts/UntPsEntradaArqueoCaja.h"
#include "common/FncQuorvi.h"
#include "common/caja/UntPsEstArqueoCaja.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "printing/UntPsDMImpresion.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test seeds shifts in a private copy of the store's database, opens the picker and compares
// the messages, the list and the state letters left in the table. The letters are A for open, P
// for pending, S for suspended and C for closed. Questions never wait for a person: a responder
// records the text and gives back the answer held in respuesta_, which a test must set before the
// step that asks. The audit form is modal, so a timer drives it from inside its own event loop.
QUORVI_ENTORNO(new prueba::EntornoQt);

// The members are shared by the responder, the helpers and the tests. A test that opens the picker
// sets respuesta_ first and often clears mensajes_ afterwards, because opening already asks about
// the old open shift.
class EntradaArqueo : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        // Seen from 12 March there is one pending shift (the 9th), one left open (the 1st) and one
        // closed (the 5th). The invoice belongs to the shift of the 9th, with the same user 2,
        // register 1 and shift 1 that Turno writes, and its payment of 50000 is what that audit
        // has to account for.
        for (const QString& sql : {
                 Turno(QStringLiteral("2026-03-09"), 1, QStringLiteral("P")),
                 Turno(QStringLiteral("2026-03-01"), 1, QStringLiteral("A")),
                 Turno(QStringLiteral("2026-03-05"), 1, QStringLiteral("C")),
                 QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, TURNO, CAJA, USUARIO) VALUES "
                                "(1, 'F-1', '2026-03-09 10:00:00', 1, 1, 2)"),
                 QStringLiteral(
                     "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) "
                     "VALUES (1, 'F-1', 1, 1, 50000)"),
             })
            prueba::Ejecutar(inst_.BaseTienda(), sql);
        // The answer is read when the question comes, not when the responder is installed, so a
        // test can say No to one question and Yes to the next.
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            mensajes_ << m.texto;
            return respuesta_;
        });
        CrearDMGlobal();
    }
    void TearDown() override {
        // The screen is destroyed before the global data module it was opened on, the reverse of
        // the order in which they were made.
        pantalla_.reset();
        LiberarDMGlobal();
        PruebaConMensajes::TearDown();
    }
    static QString Turno(const QString& dia, int turno, const QString& estado, int almacen = 1) {
        // The day goes into the date, which is stored at midnight, and into the hours, 08:00 to
        // 16:00. The opening money is 10000, the amount ArquearConTeclas declares as other money.
        return QStringLiteral(
                   "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                   "HORA_FINAL, ESTADO, MONTO_INICIAL) VALUES (%4, '%1', 2, 1, %2, '%1 08:00:00', "
                   "'%1 16:00:00', '%3', 10000)")
            .arg(dia)
            .arg(turno)
            .arg(estado)
            .arg(almacen);
    }
    QString Estados() {
        // Gives one text such as "2026-03-01|A,2026-03-05|C". Store 1 alone is read, ordered by
        // date, and the midnight that comes with each date is removed to keep the expected texts
        // short.
        return prueba::Filas(inst_.BaseTienda(), QStringLiteral("SELECT CAST(FECHA AS DATE), ESTADO FROM "
                                                                "BITACORA_TURNOS WHERE ALMACEN = 1 ORDER BY FECHA"))
            .join(u',')
            .remove(QStringLiteral(" 00:00:00"));
    }
    TFrmPsEntradaArqueoCaja& Abrir() {
        // The question about old shifts comes up during this call, so its answer must be set
        // beforehand. The window is activated by hand so that the keys sent later find a focus.
        pantalla_ = std::make_unique<TFrmPsEntradaArqueoCaja>();
        pantalla_->show();
        QApplication::setActiveWindow(pantalla_.get());
        return *pantalla_;
    }

    // The audit form on the timer: one note of 50000 and the base of 10000
    // in other money, Enter down to the grid and over its rows, Enter on the
    // last; or Escape (cancelar). Whether it was shown.
    bool ArquearConTeclas(TFrmPsEntradaArqueoCaja& p, bool cancelar = false) {
        bool visto = false;
        QTimer reloj;
        reloj.setInterval(20);
        // The key press at the end of the method does not return while the modal form is open, so
        // this handler runs inside it. Ticks before the form appears do nothing, and visto keeps
        // the work from being done twice. The captured references are to locals that outlive the
        // timer's use of them.
        QObject::connect(&reloj, &QTimer::timeout, [&visto, &reloj, cancelar] {
            auto* f = qobject_cast<TFrmPsEstArqueoCaja*>(QApplication::activeModalWidget());
            if (!f || visto)
                return;
            visto = true;
            reloj.stop();
            QApplication::setActiveWindow(f);
            // The audit has to carry the day of the shift, 9 March, and not the 12th of the clock.
            EXPECT_TRUE(f->Arqueo().UsarFecha);
            EXPECT_EQ(f->Arqueo().FechaTurno.date(), QDate(2026, 3, 9));
            if (cancelar) {
                QTest::keyClick(f->EditDenominacion(1), Qt::Key_Escape);
                // If the key did not close the form, it is rejected here; otherwise the modal loop
                // would never end and the test would hang.
                if (f->isVisible())
                    f->reject();
                return;
            }
            // Return is pressed in every box, also in the empty ones, as a cashier would. The
            // first box gets one note of 50000 and the last gets 10000, together the 60000 of the
            // payment plus the opening money.
            for (int posicion = 1; posicion <= kDenominaciones; ++posicion) {
                QLineEdit* e = f->EditDenominacion(posicion);
                e->setFocus();
                e->selectAll();
                if (posicion == 1)
                    QTest::keyClicks(e, QStringLiteral("1"));
                if (posicion == kDenominaciones)
                    QTest::keyClicks(e, QStringLiteral("10000"));
                QTest::keyClick(e, Qt::Key_Return);
            }
            // The presses are limited to ten and stop as soon as the form hides or nothing has the
            // focus, so a form that does not save fails the test instead of looping for ever.
            for (int i = 0; i < 10 && f->isVisible() && QApplication::focusWidget(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (f->isVisible())
                f->reject();
        });
        reloj.start();
        QTest::keyClick(p.Grid(), Qt::Key_Return);
        return visto;
    }

    prueba::Instalacion inst_;
    std::unique_ptr<TFrmPsEntradaArqueoCaja> pantalla_;
    int respuesta_ = mrYes;
    // As a member it is built before SetUp runs, so the seeding and the opening of the screen
    // already see the fixed time.
    plataforma::RelojFijo reloj_{QDateTime(QDate(2026, 3, 12), QTime(10, 0))};
};

TEST_F(EntradaArqueo, LosTurnosAntiguosAbiertosPasanAPendientesSiSeAcepta) {
    respuesta_ = mrNo;
    {
        TFrmPsEntradaArqueoCaja& p = Abrir();
        EXPECT_EQ(mensajes_, QStringList{kPreguntaTurnosAntiguos});
        // Answered No, the list holds the pending shift alone; the open and the closed one are not
        // offered for audit.
        EXPECT_EQ(p.Turnos().RecordCount(), 1);
        // The first screen is destroyed before the second opens. Left to the assignment in Abrir,
        // it would still exist while the new one was being built.
        pantalla_.reset();
    }
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|A,2026-03-05|C,2026-03-09|P"));
    mensajes_.clear();
    respuesta_ = mrYes;
    TFrmPsEntradaArqueoCaja& p = Abrir();
    EXPECT_EQ(mensajes_, QStringList{kPreguntaTurnosAntiguos});
    // Just the open shift of the 1st changes; the closed one stays closed, and the question came
    // again because the No had left the shift as it was.
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|P,2026-03-05|C,2026-03-09|P"));
    // Newest first, the state as text.
    QStringList filas;
    for (p.Turnos().First(); !p.Turnos().Eof(); p.Turnos().Next())
        filas << p.Turnos().FieldByName(QStringLiteral("FECHA")).AsDate().toString(Qt::ISODate) + u'|' +
                     p.Turnos().FieldByName(QStringLiteral("CAJERO")).AsString().trimmed() + u'|' +
                     p.Turnos().FieldByName(QStringLiteral("ESTADO_TEXTO")).AsString();
    EXPECT_EQ(filas.size(), 2);
    // value(0) gives an empty text when the list is empty, so a missing row fails the check
    // without a crash.
    EXPECT_TRUE(filas.value(0).startsWith(QStringLiteral("2026-03-09|"))) << filas.join(u',').toStdString();
    EXPECT_TRUE(filas.value(0).endsWith(QStringLiteral("|Pendiente")));
    EXPECT_EQ(p.Grid()->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("ESTADO"));
    EXPECT_EQ(TextoEstadoTurno(QStringLiteral("S")), QStringLiteral("Suspendido"));
    // A letter with no known state gives an empty text and not an error.
    EXPECT_EQ(TextoEstadoTurno(QStringLiteral("X")), QString());
    if (qEnvironmentVariableIsSet("QUORVI_CAPTURA_TURNOS"))
        p.grab().save(qEnvironmentVariable("QUORVI_CAPTURA_TURNOS"));
}

TEST_F(EntradaArqueo, UnArqueoGrabadoCierraElTurnoYLaPantalla) {
    // FORMATO_ARQUEO 0: the voucher is layout 1001.
    prueba::Ejecutar(inst_.BaseTienda(), QStringLiteral("UPDATE ALMACEN SET FORMATO_ARQUEO = 0"));
    auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
    // The plain pointer is kept because ownership goes to the installed printer, which lives to
    // the end of the test; the printed files are read through it.
    prueba::ImpresoraFalsa* impresora = falsa.get();
    impresora->carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(falsa));
    TDMImpresion impresion;
    // The global pointer refers to a local object, so it has to be set back to null before the
    // test ends. The screen goes first and the tables are closed next, while the module is still
    // there.
    DMImpresion = &impresion;
    respuesta_ = mrNo;  // the old open shift stays as it is
    TFrmPsEntradaArqueoCaja& p = Abrir();
    // The opening was answered No; from here Yes accepts printing the voucher. Clearing the
    // messages leaves that question as the one expected.
    respuesta_ = mrYes;
    mensajes_.clear();
    EXPECT_TRUE(ArquearConTeclas(p));
    EXPECT_EQ(mensajes_, QStringList{kPreguntaImprimirArqueo});
    EXPECT_FALSE(p.isVisible());
    pantalla_.reset();
    impresion.CerrarTablas();
    DMImpresion = nullptr;
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|A,2026-03-05|C,2026-03-09|C"));
    // Two rows are left, for the two boxes that were filled; the empty ones store nothing. They
    // bear the date of the shift, and rows of class P are kept out of the comparison.
    EXPECT_EQ(prueba::Filas(inst_.BaseTienda(), QStringLiteral("SELECT CLASE, DENOMINACION, CAST(FECHA AS DATE) FROM "
                                                               "BITACORA_TURNOSD WHERE CLASE <> 'P' ORDER BY 1, 2")),
              (QStringList{QStringLiteral("B|1|2026-03-09 00:00:00"), QStringLiteral("M|11|2026-03-09 00:00:00")}));
    ASSERT_EQ(impresora->archivosPdf.size(), 1);
    EXPECT_TRUE(prueba::TextoPaginaPdf(impresora->archivosPdf.first(), 1).contains(QStringLiteral("ARQUEO DE CAJA")));
}

TEST_F(EntradaArqueo, UnArqueoCanceladoDejaElTurnoComoEstaba) {
    respuesta_ = mrNo;
    TFrmPsEntradaArqueoCaja& p = Abrir();
    mensajes_.clear();
    EXPECT_TRUE(ArquearConTeclas(p, true));
    // Cancelling asks nothing, leaves the picker open with its shift and writes no detail rows.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.Turnos().RecordCount(), 1);
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|A,2026-03-05|C,2026-03-09|P"));
    EXPECT_EQ(prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT COUNT(*) FROM BITACORA_TURNOSD")), u"0");
}

// The old shifts were those before 'Now', a moment: today's open shift,
// dated at midnight, became pending while the till still worked it.
TEST_F(EntradaArqueo, ElTurnoAbiertoDeHoySigueAbierto) {
    for (const QString& sql : {Turno(QStringLiteral("2026-03-11"), 1, QStringLiteral("A")),
                               Turno(QStringLiteral("2026-03-12"), 1, QStringLiteral("A"))})
        prueba::Ejecutar(inst_.BaseTienda(), sql);
    respuesta_ = mrYes;
    TFrmPsEntradaArqueoCaja& p = Abrir();
    EXPECT_EQ(mensajes_, QStringList{kPreguntaTurnosAntiguos});
    // Yesterday's shift becomes pending but today's keeps its A, although its midnight date is
    // earlier than the 10:00 of the clock: days are compared, not moments. The list then holds the
    // 1st, the 9th and the 11th.
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|P,2026-03-05|C,2026-03-09|P,2026-03-11|P,2026-03-12|A"));
    EXPECT_EQ(p.Turnos().RecordCount(), 3);
}

// The list took every store's shifts, which were then audited and closed
// under this store's code: another store's shift is not listed.
TEST_F(EntradaArqueo, UnTurnoDeOtroAlmacenNoSeLista) {
    prueba::Ejecutar(inst_.BaseTienda(), Turno(QStringLiteral("2026-03-10"), 1, QStringLiteral("P"), 2));
    respuesta_ = mrNo;
    TFrmPsEntradaArqueoCaja& p = Abrir();
    // Had it been listed, the shift of store 2 on the 10th would come first, being newer; the
    // single row has to be that of the 9th.
    ASSERT_EQ(p.Turnos().RecordCount(), 1);
    p.Turnos().First();
    EXPECT_EQ(p.Turnos().FieldByName(QStringLiteral("FECHA")).AsDate(), QDate(2026, 3, 9));
}

TEST_F(EntradaArqueo, UnTurnoSuspendidoPreguntaAntesDelArqueo) {
    prueba::Ejecutar(inst_.BaseTienda(), QStringLiteral("UPDATE BITACORA_TURNOS SET ESTADO = 'S' WHERE ESTADO = 'P'"));
    // The same No answers two questions, the one about old shifts on opening and the one about the
    // suspended shift.
    respuesta_ = mrNo;
    TFrmPsEntradaArqueoCaja& p = Abrir();
    mensajes_.clear();
    // Called directly and without the timer, since a No must stop before the audit form opens. The
    // shift has to keep its S.
    p.Arquear();
    EXPECT_EQ(mensajes_, QStringList{kPreguntaTurnoSuspendido});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(Estados(), QStringLiteral("2026-03-01|A,2026-03-05|C,2026-03-09|S"));
}

}  // namespace
