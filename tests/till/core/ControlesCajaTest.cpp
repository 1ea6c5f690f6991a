// The switch of a till panel's entry controls: which children it touches,
// the header set's calculated fields, and the grid taking the focus.
#include "till/core/ControlesCaja.h"

#include "common/ClientDataSet.h"
#include "common/DBCaptura.h"
#include "common/ModeloDataSet.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Runs the switch off, then on with the focus asked for, then on without it. Disabling comes first
// because new widgets start enabled, so the checks after enabling would otherwise prove nothing.
TEST(HabilitarControles, HijosDirectosYLaGrilla) {
    datos::TClientDataSet lineas, maestro;
    lineas.AddField(QStringLiteral("TEXTO"), datos::ftString, 20);
    lineas.CreateDataSet();
    maestro.AddField(QStringLiteral("CLIENTE"), datos::ftString, 20);
    maestro.CreateDataSet();
    datos::TModeloDataSet modelo;
    modelo.SetDataSet(&lineas);

    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* cliente = new QLineEdit(&ventana);
    auto* nota = new QPlainTextEdit(&ventana);
    auto* boton = new QPushButton(QStringLiteral("Total"), &ventana);
    auto* casilla = new QCheckBox(QStringLiteral("Domicilio"), &ventana);
    auto* grilla = new datos::TDBCaptura(&ventana);
    auto* panel = new QWidget(&ventana);
    // Its parent is the inner panel, not the window, so it is a grandchild that a walk over direct
    // children does not reach.
    auto* interior = new QLineEdit(panel);
    for (QWidget* w : std::initializer_list<QWidget*>{cliente, nota, boton, casilla, grilla, panel})
        capa->addWidget(w);
    grilla->SetModelo(&modelo);
    ventana.show();
    // Keyboard focus needs a window that is on screen and active, so the test waits for exposure
    // before activating it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, prueba::kEsperaMaxima));
    ventana.activateWindow();

    HabilitarControles(&ventana, false, true, &maestro);
    for (QWidget* w : std::initializer_list<QWidget*>{cliente, nota, boton, grilla})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Neither other kinds of control nor the children of a child panel.
    EXPECT_TRUE(casilla->isEnabled());
    // A widget counts as disabled when an ancestor is, so this also shows that the panel itself
    // was left alone.
    EXPECT_TRUE(interior->isEnabled());
    // The header set goes the opposite way to the controls: calculation is on while they are
    // disabled and off once they are enabled.
    EXPECT_TRUE(maestro.AutoCalcFields());

    HabilitarControles(&ventana, true, true, &maestro);
    QApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{cliente, nota, boton, grilla})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(maestro.AutoCalcFields());
    // The grid may pass the focus on to a widget inside it, so either holder counts.
    EXPECT_TRUE(grilla->hasFocus() || grilla->isAncestorOf(QApplication::focusWidget()));

    // Without a header set or the focus asked for.
    cliente->setFocus();
    QApplication::processEvents();
    // The line edit holds the focus beforehand, so a grid that took it unasked would show.
    HabilitarControles(&ventana, true, false, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(cliente->hasFocus());
}

}  // namespace
