// The cash audit on a copy of the shared store (embedded engine) with a
// fixture shift: counting, the grid's rules, saving and reloading, an
// interrupted save, the voucher's print sets and its PDF, and the back
// office's inputs (a past shift, the store's other tills and days).
#include "common/Formatos.h"
#include "common/caja/ArqueoCaja.h"
#include "common/caja/UntPsEstArqueoCaja.h"

#include "common/DBCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "printing/UntPsDMImpresion.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/shift/CierreTurno.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

// Exercises the cash audit at three levels: TArqueoCaja alone, its form driven by key events, and
// the form over the station database. The first two share a fixture that copies the store
// database, adds one known shift and reads back the rows saved in BITACORA_TURNOSD. The expected
// amounts follow from that shift's base, sales and withdrawals, so changing a fixture figure
// changes many expectations. Who owns the transaction matters throughout: with TransaccionPropia
// the opener starts and commits it, otherwise the form does both.
QUORVI_ENTORNO(new prueba::EntornoQt);

const QDate kDia(2026, 3, 9);
const QString kDiaSql = QStringLiteral("'2026-03-09'");

// A shift of cashier 2 at store 1, till 1, shift 1 on kDia with a base of
// 20000, a cash sale of 131500 and a card sale of 40000, and withdrawals of
// 5000 (that day, that till) and 7000 (another day) and 9000 (another till).
class Arqueo : public prueba::PruebaConMensajes {
protected:
    // Works on a copy in the test's folder, so the inserts never reach the shared database. Till 2
    // is added only if it is absent, because one withdrawal and one test use it; RDB$DATABASE has
    // a single row, so the SELECT yields one row or none.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
        Ejecutar({
            QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) SELECT 2, 'CAJA DOS' FROM RDB$DATABASE "
                           "WHERE NOT EXISTS (SELECT 1 FROM CAJA WHERE CODIGO = 2)"),
            QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                           "HORA_FINAL, ESTADO, MONTO_INICIAL) VALUES (1, %1, 2, 1, 1, '2026-03-09 08:15:30', "
                           "'2026-03-09 16:45:10', 'A', 20000)")
                .arg(kDiaSql),
            QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, TURNO, CAJA, USUARIO) VALUES "
                           "(1, 'F-1', '2026-03-09 10:00:00', 1, 1, 2)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) "
                           "VALUES (1, 'F-1', 1, 1, 131500)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) "
                           "VALUES (1, 'F-1', 2, 2, 40000)"),
            QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, "
                           "VALOR) VALUES (1, 1, 1, '2026-03-09 12:00:00', 2, 1, 5000)"),
            QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, "
                           "VALOR) VALUES (1, 1, 1, '2026-03-08 12:00:00', 2, 1, 7000)"),
            QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, "
                           "VALOR) VALUES (1, 2, 1, '2026-03-09 12:00:00', 2, 1, 9000)"),
        });
        // The stock voucher prints the totals too (one field each, lower down).
        QStringList campos;
        // Adds one field per total to format 1001. Each arg call replaces every copy of the lowest
        // marker left, so for 230 the key is 9230, %2 becomes 230 in the name, VALOR11 and the
        // text, and VALOR02 is 400; for 237 VALOR02 is 470.
        for (int v = 230; v <= 237; ++v)
            campos << QStringLiteral(
                          "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, CLASE, CADENA01, CADENA02, CADENA04, "
                          "VALOR01, VALOR02, VALOR03, VALOR04, VALOR05, VALOR06, VALOR07, VALOR11, VALOR12, "
                          "ESTADO01, ESTADO07, ESTADO08, CODIGO_USUARIO, TEXTO) VALUES (%1, 1001, 2, "
                          "'Total%2', 'Arial', 'Derecha', 5, %3, 290, 14, 9, 0, 4, %2, 16777215, 'N', 'N', "
                          "'N', 1, '%2')")
                          .arg(9000 + v)
                          .arg(v)
                          .arg(400 + (v - 230) * 10);
        Ejecutar(campos);
        DMImpresion = &dm_;
    }
    void TearDown() override {
        // The tables are closed and the global pointer is cleared before the base class cleans up,
        // since dm_ is a member and the pointer must not outlive it.
        dm_.CerrarTablas();
        DMImpresion = nullptr;
        PruebaConMensajes::TearDown();
    }

    void Ejecutar(const QStringList& sentencias) { prueba::Ejecutar(db_, sentencias); }
    // Reads the saved audit rows, each as one string with its columns joined by a bar. For class
    // P, CANTIDAD carries the expected amount and ARQUEO the counted one; for B and M, CANTIDAD is
    // the count and ARQUEO is 0. The order by class and denomination makes the lists comparable.
    QStringList Filas(const QString& donde = QStringLiteral("CAJA = 1")) {
        return prueba::Filas(db_, QStringLiteral("SELECT CLASE, DENOMINACION, CAST(CANTIDAD AS NUMERIC(15,2)), "
                                                 "CAST(ARQUEO AS NUMERIC(15,2)), FECHA FROM BITACORA_TURNOSD WHERE ") +
                                      donde + QStringLiteral(" ORDER BY CLASE, DENOMINACION"));
    }

    // The back office's inputs for the fixture shift.
    std::unique_ptr<TArqueoCaja> Abrir(qint32 caja = 1) {
        auto a = std::make_unique<TArqueoCaja>(db_, tr_);
        a->TransaccionPropia = true;
        a->Almacen = 1;
        a->Cajero = 2;
        a->Caja = caja;
        a->Turno = 1;
        a->FechaTurno = QDateTime(kDia, QTime(0, 0));
        a->UsarFecha = true;
        a->FormatoArqueo = QString::number(kFormatoArqueoPredeterminado);
        if (!tr_.InTransaction())
            tr_.StartTransaction();
        a->Abrir();
        return a;
    }
    static Moneda M(qint64 unidades) { return Moneda::DesdeEscalado(unidades * Moneda::Escala); }
    // Moves the cursor of CdsArqueo to the means it reads. Calls that act on the current row, such
    // as CopiarEnCaja, will therefore use that row afterwards.
    static Moneda Campo(TArqueoCaja& a, qint32 modalidad, const char* campo) {
        EXPECT_TRUE(a.CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {modalidad}));
        return a.CdsArqueo.FieldByName(QString::fromLatin1(campo)).AsCurrency();
    }

    QString ruta_;
    fb::Database db_;
    // Declared after db_, so it is built on an existing database object and destroyed before it.
    fb::Transaction tr_{db_};
    TDMImpresion dm_;
    // The clock stands three days after the shift, so the audit has to go by FechaTurno and not by
    // today.
    plataforma::RelojFijo reloj_{QDateTime(QDate(2026, 3, 12), QTime(9, 30, 0))};
};

TEST_F(Arqueo, AbreElTurnoConSusMontos) {
    auto a = Abrir();
    EXPECT_EQ(a->NombreCajero, QStringLiteral("CAJERO"));
    EXPECT_EQ(a->TextoFecha(), QStringLiteral("09-MAR-2026"));
    EXPECT_EQ(a->TextoHoraInicio(), QStringLiteral("08:15:30"));
    EXPECT_EQ(a->TextoHoraFinal(), QStringLiteral("16:45:10"));
    EXPECT_EQ(a->TextoBase(), QStringLiteral("$ 20,000.00"));
    EXPECT_EQ(a->Base, M(20000));
    // Credit (6) is not counted; cash holds base + sale - that day's withdrawal.
    QList<int> codigos;
    for (a->CdsArqueo.First(); !a->CdsArqueo.Eof(); a->CdsArqueo.Next())
        codigos << a->CdsArqueo.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger();
    EXPECT_FALSE(codigos.contains(6));
    EXPECT_EQ(a->UltimaModalidad(), codigos.last());
    EXPECT_EQ(Campo(*a, 2, "ENCAJA"), M(40000));
    EXPECT_EQ(Campo(*a, 2, "CAJASINBASE"), M(40000));
    // The two cash columns are compared with each other: the one without the base must be exactly
    // 20000 lower. The card row has no base, so both of its columns are 40000.
    const Moneda efectivo = Campo(*a, 1, "ENCAJA");
    EXPECT_EQ(Campo(*a, 1, "CAJASINBASE"), efectivo - M(20000));
    EXPECT_EQ(Campo(*a, 1, "ARQUEO"), Moneda());
}

TEST_F(Arqueo, CuentaPorDenominacion) {
    auto a = Abrir();
    // Position 1 is a count of 50000 notes, so 3 makes 150000. Position 11 takes an amount and not
    // a count, so 1500 adds 1500. Each call also refreshes ARQUEO in the cash row, here to 151500.
    a->FijarCantidad(1, M(3));
    a->FijarCantidad(11, M(1500));
    EXPECT_EQ(a->TotalBilletes(), M(150000));
    EXPECT_EQ(a->TotalMonedas(), M(1500));
    EXPECT_EQ(a->TotalEfectivo(), M(151500));
    EXPECT_EQ(a->Valor(1), M(150000));
    EXPECT_EQ(Campo(*a, 1, "ARQUEO"), M(151500));
    EXPECT_EQ(FormatearImporte(a->TotalBilletes()), QStringLiteral("150,000.00"));
    EXPECT_TRUE(a->TextoTotalEfectivo().startsWith(QStringLiteral("TOTAL EFECTIVO: $")));
    EXPECT_EQ(a->Total(QStringLiteral("TOTAL_ARQUEO")), M(151500));
}

TEST_F(Arqueo, CopiaLoEsperadoYSoloAceptaNegativoConEsperadoNegativo) {
    auto a = Abrir();
    ASSERT_TRUE(a->CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {2}));
    EXPECT_FALSE(a->AceptaNegativo());
    a->CopiarEnCaja();
    EXPECT_EQ(Campo(*a, 2, "ARQUEO"), M(40000));
    EXPECT_EQ(Campo(*a, 2, "DIFERENCIA"), Moneda());
    ASSERT_TRUE(a->CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {3}));
    // Makes the expected amount negative by hand, as the fixture shift has no means in that state.
    // AceptaNegativo looks at the current row, which is still means 3 after the Post.
    a->CdsArqueo.Edit();
    a->CdsArqueo.FieldByName(QStringLiteral("ENCAJA")).SetAsCurrency(M(-10));
    a->CdsArqueo.Post();
    EXPECT_TRUE(a->AceptaNegativo());
}

TEST_F(Arqueo, GrabaSoloFilasConValorYLasRecarga) {
    auto a = Abrir();
    a->FijarCantidad(1, M(3));
    a->FijarCantidad(11, M(1500));
    ASSERT_TRUE(a->CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {2}));
    a->CopiarEnCaja();
    a->GrabarArqueo();
    tr_.Commit();
    // Reads the expected cash from a second audit, which must be gone before the commit that
    // follows; the inner scope sees to that.
    const Moneda efectivo = [&] {
        auto b = Abrir();
        return Campo(*b, 1, "ENCAJA");
    }();
    tr_.Commit();
    // Means with ENCAJA and ARQUEO 0 and counts of 0 write nothing.
    EXPECT_EQ(Filas(), (QStringList{
                           QStringLiteral("B|1|3|0|2026-03-09 00:00:00"),
                           QStringLiteral("M|11|1500|0|2026-03-09 00:00:00"),
                           QStringLiteral("P|1|%1|151500|2026-03-09 00:00:00").arg(efectivo.ATexto()),
                           QStringLiteral("P|2|40000|40000|2026-03-09 00:00:00"),
                       }));
    // A new audit has to take its counts from the saved rows: the denominations from B and M, and
    // the card's counted amount from P.
    auto b = Abrir();
    EXPECT_EQ(b->Cantidad(1), M(3));
    EXPECT_EQ(b->Cantidad(11), M(1500));
    EXPECT_EQ(Campo(*b, 1, "ARQUEO"), M(151500));
    EXPECT_EQ(Campo(*b, 2, "ARQUEO"), M(40000));
}

TEST_F(Arqueo, ConfirmarPreguntaPorLasDiferencias) {
    int respuesta = mrNo;
    QStringList preguntas;
    plataforma::InstalarRespondedor([&](const plataforma::Mensaje& m) {
        preguntas << m.texto;
        return respuesta;
    });
    auto a = Abrir();
    // One note of position 2 with nothing else counted is sure to differ from what is expected, so
    // the question must come up; the answer No makes Confirmar return false.
    a->FijarCantidad(2, M(1));
    EXPECT_FALSE(a->Confirmar());
    EXPECT_EQ(preguntas, QStringList{kPreguntaDiferenciasArqueo});
    // Commits while keeping the transaction usable for the same audit. Without it, an empty result
    // could merely mean that the rows were written but not yet committed.
    tr_.CommitRetaining();
    EXPECT_TRUE(Filas().isEmpty());
    // Every means counted as expected: no question.
    preguntas.clear();
    // Cash is skipped because its counted amount comes from the denominations. It is matched below
    // by clearing position 2 and entering the whole expected amount as other money.
    for (a->CdsArqueo.First(); !a->CdsArqueo.Eof(); a->CdsArqueo.Next())
        if (a->CdsArqueo.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() != 1)
            a->CopiarEnCaja();
    a->FijarCantidad(2, Moneda());
    a->FijarCantidad(11, Campo(*a, 1, "ENCAJA"));
    // The prepared answer is still No, so a question asked here by mistake would also make
    // Confirmar fail.
    EXPECT_TRUE(a->Confirmar());
    EXPECT_TRUE(preguntas.isEmpty());
    tr_.Commit();
    EXPECT_FALSE(Filas().isEmpty());
}

// Fault: each insert was committed on its own, so a save interrupted
// half-way left a partial audit in place of the saved one.
TEST_F(Arqueo, UnaGrabacionInterrumpidaDejaElArqueoAnterior) {
    auto a = Abrir();
    a->FijarCantidad(1, M(2));
    a->FijarCantidad(7, M(4));
    a->GrabarArqueo();
    tr_.Commit();
    const QStringList antes = Filas();
    ASSERT_EQ(antes.size(), 4);  // B 1, M 7, P 1 (the counted cash), P 2 (the card sale)

    auto b = Abrir();
    b->FijarCantidad(3, M(5));
    // DespuesDeInsertar is called with the number of rows inserted so far. Throwing at 2 stops the
    // save when some new rows are in and others are still to come.
    b->DespuesDeInsertar = [](int filas) {
        if (filas == 2)
            throw plataforma::Error(QStringLiteral("interrumpida"));
    };
    EXPECT_THROW(b->GrabarArqueo(), plataforma::Error);
    // Commits on purpose after the failure: if GrabarArqueo had left its own half-done work in the
    // transaction, this would make it permanent and the comparison would fail.
    tr_.Commit();
    EXPECT_EQ(Filas(), antes);

    // A process that dies half-way: its transaction never commits.
    auto c = Abrir();
    c->FijarCantidad(4, M(1));
    // Here the transaction itself goes away in the middle of the save, so the work that follows
    // fails. The type of exception is not fixed, only that one is thrown and that the earlier
    // audit survives.
    c->DespuesDeInsertar = [this](int filas) {
        if (filas == 2)
            tr_.Rollback();
    };
    EXPECT_ANY_THROW(c->GrabarArqueo());
    EXPECT_EQ(Filas(), antes);
}

// Fault: the store database's reload and withdrawals took the cashier's
// other tills and days.
TEST_F(Arqueo, OtrasCajasYDiasNoEntran) {
    {
        auto otra = Abrir(2);
        otra->FijarCantidad(1, M(9));
        otra->GrabarArqueo();
        tr_.Commit();
    }
    auto a = Abrir();
    EXPECT_EQ(a->Cantidad(1), Moneda());
    ASSERT_TRUE(a->PrepararImpresion());
    a->LlenarImpresion();
    // Of the three withdrawals only the 5000 counts; taking in the other day and the other till
    // would give 21000.
    EXPECT_EQ(a->CdsImpArqueo.FieldByName(QStringLiteral("236")).AsString(), QStringLiteral("5000"));
}

TEST_F(Arqueo, ConjuntosDeImpresion) {
    auto a = Abrir();
    a->FijarCantidad(1, M(3));
    a->FijarCantidad(7, M(2));
    a->FijarCantidad(11, M(1500));
    ASSERT_TRUE(a->CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {2}));
    a->CopiarEnCaja();
    ASSERT_TRUE(a->PrepararImpresion());
    a->LlenarImpresion();
    const Moneda encaja = a->Total(QStringLiteral("TOTAL_ENCAJA"));
    const Moneda sinBase = a->Total(QStringLiteral("TOTAL_SINBASE"));
    QStringList filas;
    // The fields are named by number. One that is absent is skipped, so it shows up as a missing
    // entry in the comparison and not as an error in the loop.
    for (int v : {203, 209, 215, 221, 225, 226, 230, 231, 233, 234, 235, 236, 237})
        if (datos::TField* f = a->CdsImpArqueo.FindField(QString::number(v)))
            filas << QStringLiteral("%1=%2").arg(v).arg(f->AsString());
    // Position 1 gives 3 x 50000 = 150000 and position 7 gives 2 x 500 = 1000; with 1500 of other
    // money the coins come to 2500. Field 231 is everything counted: 152500 in cash plus 40000 by
    // card. Field 235 adds the 5000 withdrawal to the total without base, and 237 adds the base of
    // 20000.
    EXPECT_EQ(filas, (QStringList{
                         QStringLiteral("203=3"),
                         QStringLiteral("209=150000"),
                         QStringLiteral("215=150000"),
                         QStringLiteral("221=1000"),
                         QStringLiteral("225=1500"),
                         QStringLiteral("226=2500"),
                         QStringLiteral("230=") + encaja.ATexto(),
                         QStringLiteral("231=192500"),
                         QStringLiteral("233=") + sinBase.ATexto(),
                         QStringLiteral("234=20000"),
                         QStringLiteral("235=") + (sinBase + M(5000)).ATexto(),
                         QStringLiteral("236=5000"),
                         QStringLiteral("237=") + (sinBase + M(20000)).ATexto(),
                     }));
    EXPECT_EQ(a->CdsImpModalidades.RecordCount(), a->CdsArqueo.RecordCount());

    auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
    // The plain pointer is taken before ownership moves to the installed printer, and it is good
    // only while that object lives.
    prueba::ImpresoraFalsa* impresora = falsa.get();
    impresora->carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(falsa));
    EXPECT_EQ(a->ImprimirArqueo(), 1);
    ASSERT_EQ(impresora->archivosPdf.size(), 1);
    EXPECT_TRUE(QFile::exists(impresora->archivosPdf.first()));
    // Printing empties the print set, so a later print has to prepare and fill it again.
    EXPECT_TRUE(a->CdsImpArqueo.IsEmpty());
}

TEST_F(Arqueo, SinFormatoNoSePreparaNada) {
    auto a = Abrir();
    a->FormatoArqueo.clear();
    EXPECT_FALSE(a->PrepararImpresion());
    // ImprimirArqueo returns 1 even with no format, so the result does not show that anything was
    // printed; the empty PDF list further down does.
    EXPECT_EQ(a->ImprimirArqueo(), 1);
    a->FormatoArqueo = QStringLiteral("9999");
    EXPECT_FALSE(a->PrepararImpresion());
    auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
    prueba::ImpresoraFalsa* impresora = falsa.get();
    impresora->carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(falsa));
    EXPECT_EQ(a->ImprimirArqueo(), 1);
    EXPECT_TRUE(impresora->archivosPdf.isEmpty());
}

TEST_F(Arqueo, FormatoDelAlmacen) {
    // Zero in the store's row stands for no choice and gives 1001, while any other value, such as
    // 1005, is returned as it is.
    Ejecutar({QStringLiteral("UPDATE ALMACEN SET FORMATO_ARQUEO = 0 WHERE CODIGO = 1")});
    EXPECT_EQ(FormatoArqueoAlmacen(db_, tr_, 1), QStringLiteral("1001"));
    Ejecutar({QStringLiteral("UPDATE ALMACEN SET FORMATO_ARQUEO = 1005 WHERE CODIGO = 1")});
    EXPECT_EQ(FormatoArqueoAlmacen(db_, tr_, 1), QStringLiteral("1005"));
    // The function must not leave its reading transaction open, because callers such as Form start
    // their own right after it.
    EXPECT_FALSE(tr_.InTransaction());
}

// ---- The form, driven from the keyboard --------------------------------------------

class FormArqueo : public Arqueo {
protected:
    // The back office's inputs: keys Enter, Ctrl+Enter and Esc.
    std::unique_ptr<TFrmPsEstArqueoCaja> Form(bool transaccionPropia = true) {
        auto f = std::make_unique<TFrmPsEstArqueoCaja>(db_, tr_);
        EntradasArqueoBackoffice(f->Arqueo(), 1, 2, 1, 1, QDateTime(kDia, QTime(0, 0)),
                                 FormatoArqueoAlmacen(db_, tr_, 1));
        f->Arqueo().TransaccionPropia = transaccionPropia;
        if (transaccionPropia)
            tr_.StartTransaction();
        f->show();
        return f;
    }
    static QString Texto(TFrmPsEstArqueoCaja& f, const char* nombre) {
        return f.findChild<QLabel*>(QString::fromLatin1(nombre))->text();
    }
    // Types the counts of positions 1 to 11 (empty: leaves it) and goes to the grid.
    static void Contar(TFrmPsEstArqueoCaja& f, const QStringList& cuentas) {
        for (int p = 1; p <= kDenominaciones; ++p) {
            QLineEdit* e = f.EditDenominacion(p);
            EXPECT_TRUE(e->hasFocus()) << p;
            if (!cuentas.value(p - 1).isEmpty()) {
                e->selectAll();
                QTest::keyClicks(e, cuentas.value(p - 1));
            }
            QTest::keyClick(e, Qt::Key_Return);
        }
    }
};

TEST_F(FormArqueo, CuentaYConfirmaDesdeElTeclado) {
    auto f = Form();
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), kTituloArqueo);
    EXPECT_EQ(Texto(*f, "LblFecha"), QStringLiteral("09-MAR-2026"));
    EXPECT_EQ(Texto(*f, "LblHoraInicio"), QStringLiteral("08:15:30"));
    // Focus and key handling depend on an active window, so it is activated before any key is
    // sent.
    QApplication::setActiveWindow(f.get());
    // Letters are refused; an emptied edit shows 0; Up stops at the first edit.
    QLineEdit* e1 = f->EditDenominacion(1);
    e1->setFocus();
    QTest::keyClicks(e1, QStringLiteral("x"));
    EXPECT_EQ(e1->text(), QStringLiteral("0"));
    QTest::keyClick(e1, Qt::Key_Up);
    EXPECT_TRUE(e1->hasFocus());
    // Position 10 is worth 50 each, so 2 make 100, and with 1500 of other money the coins are
    // 1600. The cash total is 150000 + 1600 = 151600.
    Contar(*f, {QStringLiteral("3"), {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("2"), QStringLiteral("1500")});
    EXPECT_EQ(Texto(*f, "LblTotalBilletes"), QStringLiteral("150,000.00"));
    EXPECT_EQ(Texto(*f, "LblTotalMonedas"), QStringLiteral("1,600.00"));
    EXPECT_EQ(Texto(*f, "LblTotalEfectivo"), QStringLiteral("TOTAL EFECTIVO: $151,600.00"));
    EXPECT_EQ(Texto(*f, "LblValor1"), QStringLiteral("$150,000.00"));

    datos::TDBCaptura* grid = f->Grid();
    // The grid, or its cell editor, has the focus; keys go where the focus is.
    auto enGrid = [grid] { return grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()); };
    // Asked again for every key, because the focus can pass between the grid and its cell editor
    // from one key to the next.
    auto foco = [] { return QApplication::focusWidget(); };
    EXPECT_TRUE(enGrid());
    TArqueoCaja& a = f->Arqueo();
    EXPECT_EQ(a.CdsArqueo.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger(), 1);
    EXPECT_EQ(a.CdsArqueo.FieldByName(QStringLiteral("ARQUEO")).AsCurrency(), M(151600));
    // Up on cash goes back to the other money.
    QTest::keyClick(foco(), Qt::Key_Up);
    EXPECT_TRUE(f->EditDenominacion(11)->hasFocus());
    QTest::keyClick(f->EditDenominacion(11), Qt::Key_Down);
    ASSERT_TRUE(enGrid());

    // Every other means: Ctrl+Enter copies what is expected, Enter goes on.
    const int filas = a.CdsArqueo.RecordCount();
    // Leaves the cash row, whose amount is already set by the denominations, so the loop starts on
    // the next means. It stops on the last one without copying it, which the lines after the loop
    // do.
    QTest::keyClick(foco(), Qt::Key_Return);
    while (a.CdsArqueo.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() != a.UltimaModalidad()) {
        QTest::keyClick(foco(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(foco(), Qt::Key_Return);
    }
    QTest::keyClick(foco(), Qt::Key_Return, Qt::ControlModifier);
    // Down on the last row must neither add an empty row nor move away, as a data grid might
    // otherwise append one.
    QTest::keyClick(foco(), Qt::Key_Down);
    EXPECT_EQ(a.CdsArqueo.RecordCount(), filas);
    EXPECT_EQ(a.CdsArqueo.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger(), a.UltimaModalidad());
    // 100 more cash than expected: No keeps the screen.
    int respuesta = mrNo;
    // The handler holds respuesta by reference, so changing the variable later changes the answer
    // without installing another handler.
    plataforma::InstalarRespondedor([&](const plataforma::Mensaje& m) {
        mensajes_ << m.texto;
        return respuesta;
    });
    // Enter on the last means confirms the audit. Tag tells the opener how it ended: it stays 0
    // while the audit is not accepted and becomes 1 once it is saved.
    QTest::keyClick(foco(), Qt::Key_Return);
    EXPECT_TRUE(mensajes_.contains(kPreguntaDiferenciasArqueo));
    EXPECT_EQ(f->Tag, 0);
    EXPECT_TRUE(f->isVisible());
    respuesta = mrYes;
    QTest::keyClick(foco(), Qt::Key_Return);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_FALSE(f->isVisible());
    // The opener's transaction stays open; the audit is there once it commits.
    ASSERT_TRUE(tr_.InTransaction());
    tr_.Commit();
    const QStringList filasGrabadas = Filas();
    EXPECT_TRUE(filasGrabadas.contains(QStringLiteral("B|1|3|0|2026-03-09 00:00:00")));
    EXPECT_TRUE(filasGrabadas.contains(QStringLiteral("M|10|2|0|2026-03-09 00:00:00")));
    EXPECT_TRUE(filasGrabadas.contains(QStringLiteral("M|11|1500|0|2026-03-09 00:00:00")));
    // The expected cash is the base plus the sale, 20000 + 131500 = 151500, and 151600 was
    // counted, which is the difference of 100 that raised the question.
    EXPECT_TRUE(filasGrabadas.contains(QStringLiteral("P|1|151500|151600|2026-03-09 00:00:00")));
    EXPECT_TRUE(filasGrabadas.contains(QStringLiteral("P|2|40000|40000|2026-03-09 00:00:00")));

    // Reopened, it shows the saved counts.
    auto g = Form();
    EXPECT_EQ(g->EditDenominacion(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(g->EditDenominacion(11)->text(), QStringLiteral("1500"));
    EXPECT_EQ(Texto(*g, "LblTotalEfectivo"), QStringLiteral("TOTAL EFECTIVO: $151,600.00"));
    // Saves a picture of the form to the path held in this variable; with the variable unset
    // nothing is written and the checks are the same.
    if (qEnvironmentVariableIsSet("QUORVI_CAPTURA_ARQUEO"))
        g->grab().save(qEnvironmentVariable("QUORVI_CAPTURA_ARQUEO"));
}

// Regression: a difference of 0.00 was drawn in red, as an error.
// The audit opened 1060 pixels wide: on a 1024x768 screen its right side,
// with the counted and difference columns, was cut off.
TEST_F(FormArqueo, CabeEnUnaPantallaDe1024x768ConSusColumnasALaVista) {
    auto f = Form();
    // Room left for the window manager's frame.
    const QSize pantalla(1024 - 16, 768 - 40);
    EXPECT_LE(f->width(), pantalla.width());
    EXPECT_LE(f->height(), pantalla.height());
    // The minimum width is checked as well as the current one, since a layout that needs more room
    // would force the window wider.
    EXPECT_LE(f->minimumSizeHint().width(), pantalla.width());
    datos::TDBCaptura* grid = f->Grid();
    // Lets the pending layout and resize events run, so that the column widths measured next are
    // the final ones.
    QApplication::processEvents();
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
    // A floor of 90 pixels per column keeps the grid from passing the width check by squeezing its
    // columns until they cannot be read.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        EXPECT_GE(grid->columnWidth(c), 90) << c;
}

TEST_F(FormArqueo, LaDiferenciaSeVeEnRojoSoloCuandoNoEsCero) {
    auto f = Form();
    TArqueoCaja& a = f->Arqueo();
    datos::TDBCaptura* grid = f->Grid();
    // Whether the difference cell of the means is drawn with red pixels (as
    // an unselected row: the selection has its own colours).
    const auto enRojo = [&](int modalidad) {
        EXPECT_TRUE(a.CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {modalidad}));
        const QModelIndex celda = grid->model()->index(a.CdsArqueo.FilaActual(), 4);
        QImage imagen(120, 24, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        QStyleOptionViewItem opcion;
        opcion.initFrom(grid);
        opcion.rect = imagen.rect();
        // Only the enabled state is set, which leaves out the selection that the current row would
        // otherwise have.
        opcion.state = QStyle::State_Enabled;
        grid->itemDelegateForColumn(4)->paint(&pintor, opcion, celda);
        pintor.end();
        for (int x = 0; x < imagen.width(); ++x)
            for (int y = 0; y < imagen.height(); ++y) {
                const QColor c = imagen.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                    return true;
            }
        return false;
    };
    // The ASSERT leaves only this lambda, not the test, so the checks on the displayed text also
    // show whether the edit took effect.
    const auto arqueo = [&](int modalidad, Moneda valor) {
        ASSERT_TRUE(a.CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {modalidad}));
        a.CdsArqueo.Edit();
        a.CdsArqueo.FieldByName(QStringLiteral("ARQUEO")).SetAsCurrency(valor);
        a.CdsArqueo.Post();
    };
    ASSERT_EQ(Campo(a, 2, "ENCAJA"), M(40000));
    EXPECT_TRUE(enRojo(2));  // 40,000 expected, none counted
    arqueo(2, M(40000));
    EXPECT_EQ(grid->model()->index(a.CdsArqueo.FilaActual(), 4).data().toString(), QStringLiteral("0.00"));
    EXPECT_FALSE(enRojo(2));
    // The difference is expected less counted: 40000 - 40001 = -1.00, so an excess is drawn in red
    // just like a shortage.
    arqueo(2, M(40001));
    EXPECT_EQ(grid->model()->index(a.CdsArqueo.FilaActual(), 4).data().toString(), QStringLiteral("-1.00"));
    EXPECT_TRUE(enRojo(2));
}

TEST_F(FormArqueo, MenosSoloConEsperadoNegativo) {
    auto f = Form();
    QApplication::setActiveWindow(f.get());
    datos::TDBCaptura* grid = f->Grid();
    grid->setFocus();
    TArqueoCaja& a = f->Arqueo();
    ASSERT_TRUE(a.CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {2}));
    grid->MostrarEditor();
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    // Means 2 expects 40000, so the minus sign has to be dropped as it is typed.
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("-5"));
    EXPECT_FALSE(grid->InplaceEditor()->text().contains(u'-'));
    a.CdsArqueo.Edit();
    a.CdsArqueo.FieldByName(QStringLiteral("ENCAJA")).SetAsCurrency(M(-3));
    a.CdsArqueo.Post();
    // The editor is shown and fetched again after the row changes, and cleared so that what was
    // typed earlier does not mix with the new text. With -3 expected the sign is now accepted.
    grid->MostrarEditor();
    grid->InplaceEditor()->clear();
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("-3"));
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("-3"));
}

TEST_F(FormArqueo, EscCierraSinGrabarYLaTransaccionDelFormularioTermina) {
    {
        auto f = Form();
        QApplication::setActiveWindow(f.get());
        QTest::keyClicks(f->EditDenominacion(1), QStringLiteral("4"));
        QTest::keyClick(f->EditDenominacion(1), Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->Tag, 0);
        EXPECT_TRUE(tr_.InTransaction());  // the opener's
        // Commits what the opener's transaction holds, so the empty list below proves that Esc
        // wrote nothing and not just that nothing was committed.
        tr_.Commit();
    }
    EXPECT_TRUE(Filas().isEmpty());
    // The till's inputs: the form starts the transaction and ends it.
    auto f = Form(false);
    f->Arqueo().UsarFecha = false;
    EXPECT_TRUE(tr_.InTransaction());
    // Closing without accepting must end the transaction too, as nobody else would end one that
    // the form started.
    f->reject();
    EXPECT_FALSE(tr_.InTransaction());
}

// ---- The till's side: the station file of the day ------------------------------------

class ArqueoEstacion : public prueba::CajaIniciada {};

// The station file had no MODALIDAD_PAGO: the till's audit could not open.
TEST_F(ArqueoEstacion, LaCajaAbreYGrabaElArqueoDeHoy) {
    const QString hoy = plataforma::Hoy().toString(Qt::ISODate);
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MODALIDAD_PAGO ORDER BY 1")),
              (QStringList{QStringLiteral("1|Efectivo"), QStringLiteral("2|Tarjeta Débito"),
                           QStringLiteral("3|Tarjeta Crédito"), QStringLiteral("4|Cheque"), QStringLiteral("5|Bonos"),
                           QStringLiteral("6|Credito")}));
    Estacion(QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, ESTADO, "
                            "MONTO_INICIAL) VALUES (1, '%1', 2, 1, 1, '%1 08:00:00', 'A', 10000)")
                 .arg(hoy));
    Estacion(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, TURNO, CAJA, USUARIO) VALUES "
                            "(1, 'F-1', '%1 10:00:00', 1, 1, 2)")
                 .arg(hoy));
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) "
                       "VALUES (1, 'F-1', 1, 1, 50000)"));
    TFrmPsEstArqueoCaja f(dm_->IBDtbEstacion, dm_->IBTranEstacion);
    EntradasArqueoCaja(f.Arqueo(), 1, 2, 1, 1, QDateTime(plataforma::Hoy(), QTime(0, 0)), QString());
    // The form has to start its own transaction here, so one left active by the earlier steps is
    // closed first.
    if (dm_->IBTranEstacion.InTransaction())
        dm_->IBTranEstacion.Commit();
    f.show();
    ASSERT_TRUE(f.isVisible()) << mensajes_.join(u'\n').toStdString();
    TArqueoCaja& a = f.Arqueo();
    EXPECT_EQ(a.CdsArqueo.RecordCount(), 5);  // credit is not counted
    ASSERT_TRUE(a.CdsArqueo.Locate(QStringLiteral("MODALIDAD_PAGO"), {1}));
    // The base of 10000 plus the cash sale of 50000 gives 60000.
    EXPECT_EQ(a.CdsArqueo.FieldByName(QStringLiteral("ENCAJA")).AsCurrency(),
              Moneda::DesdeEscalado(60000 * Moneda::Escala));
    // One note of 50000 and 10000 of other money match the expected 60000, and the other means
    // have neither expected nor counted amounts, so Confirmar has no difference to ask about.
    a.FijarCantidad(1, Moneda::DesdeEscalado(1 * Moneda::Escala));
    a.FijarCantidad(11, Moneda::DesdeEscalado(10000 * Moneda::Escala));
    EXPECT_TRUE(a.Confirmar()) << mensajes_.join(u'\n').toStdString();
    f.accept();
    // This transaction was the form's, so accepting ends it and the saved rows can be read back.
    // Means with zero on both sides leave no row, hence a single P line.
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_EQ(
        FilasEstacion(QStringLiteral("SELECT CLASE, DENOMINACION, CAST(CANTIDAD AS NUMERIC(15,2)), "
                                     "CAST(ARQUEO AS NUMERIC(15,2)) FROM BITACORA_TURNOSD ORDER BY 1, 2")),
        (QStringList{QStringLiteral("B|1|1|0"), QStringLiteral("M|11|10000|0"), QStringLiteral("P|1|60000|60000")}));
}

}  // namespace
