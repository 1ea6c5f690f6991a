/*
 * Checks the desk calculator at two levels: first its engine, fed character by character with no
 * window, then the form, driven by simulated keys and mouse clicks. Most engine checks go through
 * Teclear, which turns a string of keys into a calculator in the state those keys leave, so a case
 * is keys in and two texts out: the display and the operation line. The form test reads the same
 * two texts from child widgets found by object name, so renaming a widget breaks it.
 */
#include "tools/quorvicalc/Calculadora.h"
#include "tools/quorvicalc/FrmCalculadora.h"

#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using plataforma::Calculadora;

QUORVI_ENTORNO(new prueba::EntornoQt);

// Keys typed as characters; B backspace, E clear entry, C clear all, S sign.
Calculadora Teclear(const QString& teclas) {
    Calculadora c;
    for (const QChar t : teclas) {
        // The letters B, E, C and S are consumed here and never reach Tecla, so a key string
        // cannot show how Tecla itself treats them.
        if (t == u'B')
            c.Retroceso();
        else if (t == u'E')
            c.BorrarEntrada();
        else if (t == u'C')
            c.BorrarTodo();
        else if (t == u'S')
            c.CambiarSigno();
        else
            EXPECT_TRUE(c.Tecla(t)) << int(t.unicode());
    }
    return c;
}

TEST(Calculadora, Operaciones) {
    // The percent rows differ by operator: after 200+ the 10% becomes 20, a share of the left
    // operand, while after 50* it becomes the plain factor 0.1.
    const struct {
        const char* teclas;
        const char* pantalla;
        const char* operacion;
    } casos[] = {
        {"", "0", ""},
        {"1234567", "1,234,567", ""},
        {"0007", "7", ""},
        {"1234.5", "1,234.5", ""},
        {".5", "0.5", ""},
        {"1.2.3", "1.23", ""},
        {"12+7", "7", "12 +"},
        {"12+7=", "19", "12 + 7 ="},
        {"12+7==", "26", "19 + 7 ="},  // '=' again repeats the last operation
        {"2+3*4=", "20", "5 × 4 ="},   // immediate execution, as a desk calculator
        {"10-4-3=", "3", "6 − 3 ="},
        {"7/2=", "3.5", "7 ÷ 2 ="},
        {"0.1+0.2=", "0.3", "0.1 + 0.2 ="},
        {"5+*3=", "15", "5 × 3 ="},  // a second operator replaces the first
        {"200+10%", "20", "200 +"},
        {"200+10%=", "220", "200 + 20 ="},
        {"50*10%=", "5", "50 × 0.1 ="},
        {"1250B", "125", ""},
        {"12+34E5=", "17", "12 + 5 ="},
        {"12+34C", "0", ""},
        {"25S", "-25", ""},
        {"25=S", "-25", ""},
        {"9999999999999999", "999,999,999,999,999", ""},  // fifteen digits at most
        {"1/3=", "0.3333333333", "1 ÷ 3 ="},
    };
    for (const auto& c : casos) {
        const Calculadora calc = Teclear(QString::fromUtf8(c.teclas));
        // The failed case is named by its keys, because EXPECT lets the loop run on through the
        // remaining rows.
        EXPECT_EQ(calc.Pantalla(), QString::fromUtf8(c.pantalla)) << c.teclas;
        EXPECT_EQ(calc.TextoOperacion(), QString::fromUtf8(c.operacion)) << c.teclas;
    }
}

TEST(Calculadora, DivisionEntreCeroHastaBorrar) {
    Calculadora c = Teclear(QStringLiteral("8/0="));
    EXPECT_TRUE(c.HayError());
    EXPECT_EQ(c.Pantalla(), QStringLiteral("No se puede dividir entre cero"));
    // An operator does not clear the error; the digit below does.
    c.Tecla(u'+');
    EXPECT_TRUE(c.HayError());
    c.Tecla(u'4');  // a digit starts afresh
    EXPECT_FALSE(c.HayError());
    EXPECT_EQ(c.Pantalla(), QStringLiteral("4"));
    EXPECT_FALSE(c.Tecla(u'a'));
}

TEST(Calculadora, Pegar) {
    Calculadora c;
    // The comma groups thousands here but marks the decimals in 12,5 below.
    EXPECT_TRUE(c.Pegar(QStringLiteral(" 1,234.50 ")));
    EXPECT_EQ(c.Pantalla(), QStringLiteral("1,234.5"));
    EXPECT_TRUE(c.Pegar(QStringLiteral("12,5")));
    EXPECT_DOUBLE_EQ(c.Valor(), 12.5);
    // A refused text must leave the earlier value, 12.5, in place.
    EXPECT_FALSE(c.Pegar(QStringLiteral("doce")));
    EXPECT_DOUBLE_EQ(c.Valor(), 12.5);
}

TEST(FrmCalculadora, SeManejaDesdeElTeclado) {
    TFrmCalculadora f;
    f.show();
    auto* pantalla = f.findChild<QLineEdit*>(QStringLiteral("EdtPantalla"));
    auto* operacion = f.findChild<QLabel*>(QStringLiteral("LblOperacion"));
    // Stops the test here if a widget is missing, before the pointers are used.
    ASSERT_TRUE(pantalla && operacion);
    QTest::keyClicks(&f, QStringLiteral("1250*3"));
    EXPECT_EQ(pantalla->text(), QStringLiteral("3"));
    EXPECT_EQ(operacion->text(), QStringLiteral("1,250 ×"));
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(pantalla->text(), QStringLiteral("3,750"));
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_EQ(pantalla->text(), QStringLiteral("-3,750"));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(pantalla->text(), QStringLiteral("0"));
    // Erasing the only digit must leave 0, not an empty display.
    QTest::keyClick(&f, Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(&f, Qt::Key_Backspace);
    EXPECT_EQ(pantalla->text(), QStringLiteral("0"));
    // The buttons do what the keys do.
    for (const char* boton : {"Btn9", "BtnSuma", "Btn1", "BtnIgual"})
        QTest::mouseClick(f.findChild<QPushButton*>(QString::fromLatin1(boton)), Qt::LeftButton);
    EXPECT_EQ(pantalla->text(), QStringLiteral("10"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Calculadora"));
    // With the variable set, a picture of the form is saved to the path it holds.
    if (!qEnvironmentVariableIsEmpty("QUORVI_CAPTURA"))
        f.grab().save(qEnvironmentVariable("QUORVI_CAPTURA"));
}

}  // namespace
