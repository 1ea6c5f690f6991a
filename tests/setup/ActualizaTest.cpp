// The Actualiza program run as the installer runs it: its exit code, its
// standard output and error, and the boxes it writes unattended
// (QUORVI_MENSAJES).
#include "setup/Actualizador.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using prueba::Base;
using prueba::Instalacion;

using Salida = prueba::CorridaPrograma;

// Each test calls this before its first Correr, so that the program runs inside the installation
// under test.
void CopiarPrograma(const Instalacion& i) { prueba::CopiarActualiza(i); }

// Runs the program once to its end; the result holds the exit code (codigo), standard output
// (salida), standard error (errores) and the boxes (mensajes).
Salida Correr(const Instalacion& i, const QStringList& argumentos) { return prueba::CorrerActualiza(i, argumentos); }

class Actualiza : public ::testing::Test {
protected:
    void SetUp() override { carpeta_ = prueba::CarpetaPrueba(); }
    QString carpeta_;
};

TEST_F(Actualiza, ConAEnUnaTiendaNuevaAplicaTodoYLaSegundaVezNada) {
    // The flag installs the back office and the empty text leaves the till out, so "A" has only
    // the store database to work on.
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    CopiarPrograma(i);

    const Salida s = Correr(i, {QStringLiteral("A")});
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_EQ(s.errores, QString());
    EXPECT_TRUE(s.mensajes.isEmpty()) << s.mensajes.join(u'\n').toStdString();
    const auto cambios = prueba::CambiosProyecto(QStringLiteral("tienda"));
    // The output ends in a line break, which would leave an empty last piece; skipping it makes
    // the count one line for each change plus the closing line.
    QStringList lineas = s.salida.split(u'\n', Qt::SkipEmptyParts);
    // Stops the test on a wrong count, so that first() and last() below never run on an empty
    // list.
    ASSERT_EQ(lineas.size(), int(cambios.size()) + 1);
    EXPECT_EQ(lineas.first(),
              QStringLiteral("Cambio %1 %2 Hecho").arg(cambios.front().numero).arg(cambios.front().descripcion));
    EXPECT_EQ(lineas.last(), QStringLiteral("Proceso terminado"));
    EXPECT_EQ(prueba::CambioVersion(i.BaseTienda()), cambios.back().numero);

    // The whole content is compared, not only the version, so a second run that rewrote any data
    // captured here would be noticed.
    const QStringList antes = prueba::Contenido(i.BaseTienda());
    const Salida otra = Correr(i, {QStringLiteral("A")});
    EXPECT_EQ(otra.codigo, 0) << otra.errores.toStdString();
    EXPECT_EQ(otra.salida, QStringLiteral("Proceso terminado\n"));
    EXPECT_EQ(prueba::Contenido(i.BaseTienda()), antes);
}

TEST_F(Actualiza, ConCActualizaLaPlantillaDeLaCaja) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaNueva, i.Plantilla());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    CopiarPrograma(i);

    const Salida s = Correr(i, {QStringLiteral("C")});
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.endsWith(QStringLiteral("Proceso terminado\n")));
    // "C" follows the "caja" list and writes to the template, where "A" follows "tienda" and
    // writes to the store database.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), prueba::CambiosProyecto(QStringLiteral("caja")).back().numero);
}

TEST_F(Actualiza, UnCambioFallidoVaALaSalidaDeErroresYAlCodigo) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    CopiarPrograma(i);

    // A failed change does not stop the run: 9003 is still applied after 9002 fails, and the
    // closing line is still printed. One failure is enough to make the exit code 1.
    const Salida s = Correr(i, {QStringLiteral("C")});
    EXPECT_EQ(s.codigo, 1);
    // Only the start is compared, because the text after "Causa: " describes the database error.
    // The failures appear on standard error alone, with 9002 first.
    EXPECT_TRUE(s.errores.startsWith(QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe. Causa: ")))
        << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Fallo cambio 9004 Fila repetida. Causa: ")))
        << s.errores.toStdString();
    EXPECT_EQ(s.salida, QStringLiteral("Cambio 9001 Tabla de prueba PRUEBA_UNO Hecho\n"
                                       "Cambio 9003 Bloque con variables Hecho\n"
                                       "Proceso terminado\n"));
    // The version stays below the first failure, 9002, even though 9003 went through; moving it
    // further would hide 9002 from the next run.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);
}

TEST_F(Actualiza, SinBaseDeActualizacionAvisaYTerminaConError) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
    CopiarPrograma(i);
    const QString texto =
        QStringLiteral("No se encontro base de datos para la actualización. Verifique la ubicación del archivo");
    // The update database was deliberately not copied, and the same text must reach both the box
    // and standard error.
    const Salida s = Correr(i, {QStringLiteral("A")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.mensajes, QStringList{QStringLiteral("Error | %1 | &Aceptar").arg(texto)});
    EXPECT_EQ(s.errores, texto + u'\n');
    // 35 is the version a new store database starts with, so nothing was applied.
    EXPECT_EQ(prueba::CambioVersion(i.BaseTienda()), 35);
}

TEST_F(Actualiza, OtroArgumentoTerminaEnSeguidaSinTocarNada) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    CopiarPrograma(i);
    // "a" shows that case matters and "AC" that the whole argument has to match. Code 2 sets a
    // wrong argument apart from a failed update, which gives 1.
    for (const QString& argumento : {QStringLiteral("X"), QStringLiteral("a"), QStringLiteral("AC")}) {
        SCOPED_TRACE(argumento.toStdString());
        const Salida s = Correr(i, {argumento});
        EXPECT_EQ(s.codigo, 2);
        EXPECT_TRUE(s.mensajes.isEmpty());
        EXPECT_EQ(s.salida, QString());
        EXPECT_EQ(prueba::CambioVersion(i.BaseTienda()), 35);
        // The version alone would not show a file created on the way, so the disk is checked too.
        EXPECT_FALSE(QFileInfo::exists(i.administrador + QStringLiteral("/BaseDeDatos/QVCOPS.PJQ")));
    }
}

}  // namespace
