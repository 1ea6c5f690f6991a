// The updater's window offscreen: the list of programs, the target's labels
// and CAMBIOS grid, a run with its logs, "Ejecutar Cambio", and the hidden
// run of a command-line argument.
#include "setup/FrmPsPrincipalAct.h"

#include "platform/Mensajes.h"
#include "setup/Actualizador.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

using prueba::Base;
using prueba::Instalacion;

QUORVI_ENTORNO(new prueba::EntornoQt);

// carpeta_ and mensajes_ come from the base fixture. Tests that expect no message compare
// mensajes_ with an empty list, so an unexpected message fails them too.
class Ventana : public prueba::PruebaConMensajes {
protected:
    // Texts come back in row order, so an index in the list is also a grid row. Each cell of the
    // column must hold an item, because item() returns null for an unset cell and is dereferenced
    // here.
    static QStringList Columna(const QTableWidget* grid, int columna) {
        QStringList r;
        for (int f = 0; f < grid->rowCount(); ++f)
            r << grid->item(f, columna)->text();
        return r;
    }
    // Matches the whole text of column 0 and gives the first such row, or -1 when there is none.
    // Check for -1 before passing the result to item() or setCurrentCell().
    static int Fila(const QTableWidget* grid, const QString& cambio) { return int(Columna(grid, 0).indexOf(cambio)); }
};

TEST_F(Ventana, LaSeleccionMuestraLaVersionYLosCambiosDeLaBase) {
    const Instalacion i = prueba::Instalar(carpeta_, true, QStringLiteral("C"));
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    // The shared store was made on the day of its build, which may be
    // before the run's: its date is set, like the template's.
    prueba::Ejecutar(i.BaseTienda(), {QStringLiteral("UPDATE VERSION SET FECHA_ACTUALIZACION = '2025-03-10'")});
    // 80.5 and a date one day before the store's make the two targets tell apart: a label left
    // over from the other program cannot pass below.
    prueba::Ejecutar(i.Plantilla(),
                     {QStringLiteral("UPDATE VERSION SET CAMBIO = 80.5, FECHA_ACTUALIZACION = '2025-03-09'")});

    TFrmPsPrincipalAct v({}, i.actualiza);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Actualizador Quorvi Voviri de Venta - Para versión 6.14.1.0"));
    // An assertion that stops the test, since the next lines dereference items 0 and 1.
    ASSERT_EQ(v.LstProgramas->count(), 2);
    EXPECT_EQ(v.LstProgramas->item(0)->text(), QStringLiteral("Administrador"));
    EXPECT_EQ(v.LstProgramas->item(1)->text(), QStringLiteral("Caja en red"));
    EXPECT_FALSE(v.BtnActualizar->isEnabled());
    // The window is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the box itself was hidden.
    EXPECT_TRUE(v.ChkBaseEnUso->isHidden());

    const auto tienda = prueba::CambiosProyecto(QStringLiteral("tienda"));
    v.LstProgramas->setCurrentRow(0);
    EXPECT_TRUE(v.BtnActualizar->isEnabled());
    EXPECT_TRUE(v.ChkBaseEnUso->isHidden());
    EXPECT_EQ(v.LblVersion->text(), QStringLiteral("0.0.5.0"));
    EXPECT_EQ(v.LblCambio->text(), QStringLiteral("Cambio %1").arg(tienda.back().numero));
    EXPECT_EQ(v.LblFecha->text(), QStringLiteral("10/03/2025"));
    // One row more than the project's list of changes: with N changes there are N + 1 rows, and
    // the selected last row has index N.
    EXPECT_EQ(v.GrdCambios->rowCount(), int(tienda.size()) + 1);
    EXPECT_EQ(v.GrdCambios->currentRow(), v.GrdCambios->rowCount() - 1);
    EXPECT_EQ(v.GrdCambios->horizontalHeaderItem(0)->text(), QStringLiteral("CAMBIO"));
    // Regression: the seed row showed "0,0,4,7" beside the later "0.0.5.0".
    const QStringList versiones = Columna(v.GrdCambios, 2);
    EXPECT_TRUE(versiones.contains(QStringLiteral("0.0.4.7"))) << versiones.join(u' ').toStdString();
    for (const QString& version : versiones)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
            << version.toStdString();

    v.LstProgramas->setCurrentRow(1);
    EXPECT_FALSE(v.ChkBaseEnUso->isHidden());
    EXPECT_EQ(v.LblCambio->text(), QStringLiteral("Cambio 80.5"));
    EXPECT_EQ(v.LblFecha->text(), QStringLiteral("09/03/2025"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Changes 9001 to 9004 run against the template alone. 9002 and 9004 fail, yet 9003 is still done,
// so a failure must not stop the run.
TEST_F(Ventana, ActualizarLlenaLosRegistrosYEjecutarCambioSoloSirveAlFallido) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());

    TFrmPsPrincipalAct v({}, i.actualiza);
    v.show();
    // Waits until the window is exposed before the click; a timeout ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, prueba::kEsperaMaxima));
    v.LstProgramas->setCurrentRow(0);
    // The logs are read right after the click with no further wait, so the run has to finish
    // inside the button's handler.
    QTest::mouseClick(v.BtnActualizar, Qt::LeftButton);
    EXPECT_EQ(v.MemProceso->toPlainText(), QStringLiteral("Cambio 9001 Tabla de prueba PRUEBA_UNO Hecho\n"
                                                          "Cambio 9003 Bloque con variables Hecho\n"
                                                          "Proceso terminado"));
    EXPECT_EQ(v.MemErrores->toPlainText(), QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe\n"
                                                          "Fallo cambio 9004 Fila repetida"));
    EXPECT_EQ(v.LblCambio->text(), QStringLiteral("Cambio 9001"));  // below the failed 9002
    EXPECT_TRUE(v.isVisible());

    const int hecho = Fila(v.GrdCambios, QStringLiteral("9001"));
    const int fallo = Fila(v.GrdCambios, QStringLiteral("9002"));
    ASSERT_GE(hecho, 0);
    ASSERT_GE(fallo, 0);
    v.GrdCambios->setCurrentCell(hecho, 0);
    EXPECT_FALSE(v.MniEjecutarCambio->isEnabled());
    // Called directly, the method gets past the disabled menu action, so it must refuse a done
    // change by itself and return false.
    EXPECT_FALSE(v.MniEjecutarCambioClick());
    v.GrdCambios->setCurrentCell(fallo, 0);
    EXPECT_TRUE(v.MniEjecutarCambio->isEnabled());
    // Emitting the signal by hand stands for a right click. The menu has to open without blocking,
    // or the visibility check after it would not be reached while it is open.
    emit v.GrdCambios->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(v.PopCambios->isVisible());
    EXPECT_EQ(v.PopCambios->actions().value(0)->text(), QStringLiteral("Ejecutar Cambio"));
    v.PopCambios->hide();

    // Supplies the table that 9002 lacked, so the same change can now succeed.
    prueba::Ejecutar(i.Plantilla(), {QStringLiteral("CREATE TABLE PRUEBA_DOS (CODIGO INTEGER)")});
    v.MniEjecutarCambio->trigger();
    // An exact match: the three lines of the first run must be gone, not followed by this one.
    EXPECT_EQ(v.MemProceso->toPlainText(), QStringLiteral("Cambio 9002 Fila en una tabla que aún no existe Hecho"));
    // The row is looked up again instead of reusing fallo, so the check does not depend on the
    // grid keeping its order after the run.
    EXPECT_EQ(v.GrdCambios->item(Fila(v.GrdCambios, QStringLiteral("9002")), 1)->text(), QStringLiteral("Hecho"));
    // Over the re-run 9002 and the 9003 done after it.
    EXPECT_EQ(v.LblCambio->text(), QStringLiteral("Cambio 9003"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Ventana, LaBaseEnUsoCambiaElDestino) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    // The day's database is named by the box code followed by the date: on 10 March 2025 the code
    // is followed by 100325.
    const QString delDia = i.caja + QStringLiteral("/BaseDeDatos/%1%2.PJQ")
                                        .arg(i.codigoCaja, QDate::currentDate().toString(QStringLiteral("ddMMyy")));
    prueba::CopiarBase(Base::PlantillaCompleta, delDia);
    // 77 marks the day's copy, which otherwise starts out equal to the template.
    prueba::Ejecutar(delDia, {QStringLiteral("UPDATE VERSION SET CAMBIO = 77")});

    TFrmPsPrincipalAct v({}, i.actualiza);
    v.LstProgramas->setCurrentRow(0);
    // The template's change is read from the label, not written as a number, so the test survives
    // a new template.
    const QString plantilla = v.LblCambio->text();
    v.ChkBaseEnUso->click();
    EXPECT_EQ(v.LblCambio->text(), QStringLiteral("Cambio 77"));
    EXPECT_TRUE(v.BtnActualizar->isEnabled());
    v.ChkBaseEnUso->click();
    EXPECT_EQ(v.LblCambio->text(), plantilla);
}

TEST_F(Ventana, SinBaseDeActualizacionAvisaYSeCierra) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    TFrmPsPrincipalAct v({}, i.actualiza);
    // The message is already expected once the constructor returns, before the window is shown.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | No se encontro base de datos para la actualización. "
                                                    "Verifique la ubicación del archivo")});
    v.show();
    // Runs the event loop for a moment, so that a close left pending by show() can happen before
    // the check.
    QTest::qWait(50);
    EXPECT_FALSE(v.isVisible());
}

// Expected codes are 0 when the run succeeds and 1 when a change fails or the program asked for is
// not installed. Only the latter gives a message; failed changes leave mensajes_ empty.
TEST_F(Ventana, ConArgumentoCorreSinMostrarseYDiceSiFallo) {
    const struct {
        const char* nombre;
        const char* argumento;
        bool administrador;
        const char* tipoCaja;
        Base actualizacion;
        int codigo;
        QStringList mensajes;
    } casos[] = {
        {"tienda", "A", true, "", Base::Actualizacion, 0, {}},
        {"caja_con_fallos", "C", false, "L", Base::ActualizacionPrueba, 1, {}},
        {"sin_caja",
         "C",
         true,
         "",
         Base::Actualizacion,
         1,
         {QStringLiteral("Error | No esta instalado el modulo cajero. ")}},
        {"sin_administrador",
         "A",
         false,
         "L",
         Base::Actualizacion,
         1,
         {QStringLiteral("Error | No esta instalado el modulo administrador. ")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The list outlives each turn of the loop: without this, the message of "sin_caja" would
        // still be there for "sin_administrador".
        mensajes_.clear();
        // A subfolder per case keeps one installation's programs and databases out of the next.
        const Instalacion i = prueba::Instalar(carpeta_ + u'/' + QLatin1String(c.nombre), c.administrador,
                                               QString::fromLatin1(c.tipoCaja));
        // All the databases are copied in every case, even for a program that is not installed, so
        // the last two cases fail for the missing program and not for a missing database.
        prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
        prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
        prueba::CopiarBase(c.actualizacion, i.Actualizacion());
        TFrmPsPrincipalAct v(QString::fromLatin1(c.argumento), i.actualiza);
        EXPECT_EQ(v.EjecutarConArgumento(), c.codigo);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(mensajes_, c.mensajes);
    }
}

}  // namespace
