// The notebook payment and the collection screens offscreen on a copy of
// the shared store (embedded engine), driven from the keyboard as the back
// office opens them; message boxes answered by script.
#include "till/receivables/FrmPsEstCuadernoAbono.h"
#include "till/receivables/FrmPsEstRecaudoCartera.h"

#include "common/EdicionNumerica.h"
#include "platform/Reloj.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Twelve days before the instalment of SetUp falls due on 2026-06-01, so no payment here is late.
const QDate kHoyPantalla(2026, 5, 20);

// Fixture for both payment screens. Each test gets a store of its own with client 800 and one
// pending instalment of 110, made of 100 of capital and 10 of interest, and the clock stands at
// kHoyPantalla.
class Pantallas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        plataforma::FijarReloj(QDateTime(kHoyPantalla, QTime(10, 0)));
        // The shared store is copied to the test's folder, so the payments written here do not
        // reach other tests.
        db_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"))));
        prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('800', 'ANA')"),
                               QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, "
                                              "CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, "
                                              "CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-1', "
                                              "'800', 1, '2026-06-01', 100, 10, 110, 'P')")});
    }
    // The database is closed before the base class is torn down, as its file lies in the test's
    // folder.
    void TearDown() override {
        plataforma::LiberarReloj();
        db_.Close();
        PruebaConMensajes::TearDown();
    }
    // Keyboard focus needs an active window, and offscreen no window manager gives one, so it is
    // set by hand. The second round of events handles what the first one posted.
    static void Mostrar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    fb::Database db_;
};

TEST_F(Pantallas, AbonoDeClienteDesdeElTeclado) {
    // Handed over without being started: the screen runs it and must leave it closed.
    fb::Transaction tr(db_);
    TFrmPsEstCuadernoAbono f;
    TCuadernoAbono& a = f.Abono();
    a.Almacen = 1;
    a.Usuario = 1;
    // The part from the dash on is not stored: the payment is found under 123.
    a.Identificacion = QStringLiteral("123-4");
    a.Nombre = QStringLiteral("ANA");
    // The data go in before the window is shown, since the labels are checked right after it.
    a.FechaDocumento = kHoyPantalla;
    f.Transaccion = &tr;
    Mostrar(f);
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LblNombre"))->text(), QStringLiteral("CLIENTE: ANA"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LblSaldo1"))->text(), QStringLiteral("Saldos:  Pendiente 0.00"));
    f.Valor(1)->setFocus();
    QTest::keyClicks(f.Valor(1), QStringLiteral("100"));
    f.Valor(5)->setFocus();
    QApplication::processEvents();
    // Down on this last field accepts the form, so the payment is made without touching a button.
    QTest::keyClick(f.Valor(5), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(tr.InTransaction());
    // The row is read after the transaction has ended. The first receipt is number 1, padded with
    // zeros to eight digits.
    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT CLIENTE || '|' || DOCUMENTO || '|' || CAST(CREDITO AS "
                                                "INTEGER) FROM CUADERNO_CLIENTES")),
              QStringList{QStringLiteral("123|RC  00000001|100")});
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().contains(QStringLiteral("Abono a cliente fue efectuado con exito.")))
        << mensajes_.last().toStdString();
}

// The instalment collection opened 1300 pixels wide, past a 1024x768
// screen: its grid scrolls instead, each column at its width.
TEST_F(Pantallas, RecaudoCabeEnUnaPantallaDe1024x768) {
    TFrmPsEstRecaudoCartera f;
    const QSize pantalla(1024 - 16, 768 - 40);
    EXPECT_LE(f.width(), pantalla.width());
    EXPECT_LE(f.height(), pantalla.height());
    // The minimum size is checked too: a layout that asks for more would push the window past the
    // screen whatever its first size.
    EXPECT_LE(f.minimumSizeHint().width(), pantalla.width());
    EXPECT_LE(f.minimumSizeHint().height(), pantalla.height());
    EXPECT_EQ(f.Grid()->columnWidth(11), 80);  // PAGO TOTAL
}

TEST_F(Pantallas, RecaudoDesdeLaGrilla) {
    TFrmPsEstRecaudoCartera f;
    TRecaudoCartera& r = f.Recaudo();
    r.Cliente = QStringLiteral("800");
    r.NombreCliente = QStringLiteral("ANA");
    r.Almacen = 1;
    {
        // The instalments are loaded in a short transaction that is committed before the screen
        // works on the same database.
        fb::Transaction tr(db_);
        tr.StartTransaction();
        r.CargarCuotas(tr);
        tr.Commit();
    }
    // Instalments and payments may be in different databases; here both are the same copy.
    f.Cartera = &db_;
    f.Pagos = &db_;
    Mostrar(f);
    prueba::Capturar(&f, "recaudo-cartera.png");
    // Without a layout the receipt cannot be printed; the screen says so once.
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.first().contains(QStringLiteral("No es posible imprimir el recibo")))
        << mensajes_.first().toStdString();
    QTableView* grid = f.Grid();
    auto* modelo = grid->model();
    grid->setFocus();
    grid->setCurrentIndex(modelo->index(0, 11));  // PAGO TOTAL
    grid->edit(modelo->index(0, 11));
    QApplication::processEvents();
    // The keys go to the cell's editor, which took the focus when editing began, and not to the
    // grid.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("110"));
    // Leaving an open cell by arrow asks for Enter and keeps it open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(mensajes_.last().contains(kMensajeSalirEdicion)) << mensajes_.last().toStdString();
    // Enter closes the cell and spreads the 110 over the instalment: 10 to interest and the
    // remaining 100 to capital.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(modelo->index(0, 8).data().toString(), QStringLiteral("100.00"));  // the capital
    f.Valor(1)->setFocus();
    // The money received has to match what was assigned in the grid, 110, before the button is
    // pressed.
    QTest::keyClicks(f.Valor(1), QStringLiteral("110"));
    f.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    QApplication::processEvents();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The stored payment keeps the two parts apart: 100 of the instalment and 10 of interest.
    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT CAP_NUMERO_RECIBO || '|' || CAST(CAP_VR_PAGADO_CUOTA AS "
                                                "INTEGER) || '|' || CAST(CAP_VR_PAGADO_INTCTE AS INTEGER) FROM "
                                                "CARTERAP")),
              QStringList{QStringLiteral("RC  00000001|100|10")});
}

}  // namespace
