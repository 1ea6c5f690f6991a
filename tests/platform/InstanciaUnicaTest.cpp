// The single-instance mark inside one process; a second program and a
// holder killed outright are tried with CashDesk itself (tests/till).
#include "platform/InstanciaUnica.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using plataforma::InstanciaUnica;

TEST(InstanciaUnica, LaTieneUnoALaVezYQuedaLibreAlSoltarla) {
    const QString carpeta = prueba::CarpetaPrueba();
    qputenv("TMPDIR", carpeta.toUtf8());
    const QString nombre = QStringLiteral("Punto de venta (Módulo Cajero)");
    EXPECT_EQ(InstanciaUnica::ArchivoMarca(nombre), carpeta + QStringLiteral("/Punto de venta (Módulo Cajero).lock"));
    EXPECT_EQ(InstanciaUnica::ArchivoMarca(QStringLiteral("a/b\\c")), carpeta + QStringLiteral("/a_b_c.lock"));
    {
        InstanciaUnica primera(nombre);
        ASSERT_TRUE(primera.Tomar());
        EXPECT_TRUE(primera.Tomada());
        EXPECT_TRUE(primera.Tomar());
        InstanciaUnica segunda(nombre);
        EXPECT_FALSE(segunda.Tomar());
        EXPECT_FALSE(segunda.Tomada());
        InstanciaUnica otra(QStringLiteral("Punto de venta"));
        EXPECT_TRUE(otra.Tomar());
        primera.Soltar();
        EXPECT_FALSE(QFileInfo::exists(InstanciaUnica::ArchivoMarca(nombre)));
        EXPECT_TRUE(segunda.Tomar());
    }
    // Going out of scope gives the mark back.
    EXPECT_FALSE(QFileInfo::exists(InstanciaUnica::ArchivoMarca(nombre)));
    qunsetenv("TMPDIR");
}

}  // namespace
