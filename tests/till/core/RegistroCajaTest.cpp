// The values a till keeps in its registry key.
#include "till/core/RegistroCaja.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using plataforma::Registro;

// Checks the functions that create, read and rewrite a till's values under one registry key. Tests
// put raw text in place with Poner, call the functions, and read the raw text back with Valor, so
// the stored format is checked as well as the value returned. The capture style is one string of
// ;code,mark pairs shared by the cashiers, and reading it can add a pair, so the order of the
// calls in a test decides the text expected later.
class RegistroCaja : public ::testing::Test {
protected:
    void SetUp() override { prueba::Instalar(prueba::CarpetaPrueba(), false, QStringLiteral("C")); }

    static QString Valor(const QString& nombre) {
        // The default <falta> marks a value that does not exist, which lets a test tell it from
        // one created empty.
        return Registro::Leer(kClaveRegistroCajas, nombre, QStringLiteral("<falta>"));
    }
    static void Poner(const QString& nombre, const QString& texto) {
        Registro r;
        // A failed assertion returns from Poner only; the test that called it goes on.
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        r.EscribirCadena(nombre, texto);
    }
};

TEST_F(RegistroCaja, EstiloDeCapturaPorCajero) {
    CrearRegistroCaptura();
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QString());
    // Asking about a cashier without a pair answers unmarked and also stores that answer, with the
    // code padded to two digits: 5 becomes ;05,0.
    EXPECT_FALSE(ColumnaCapturaMarcada(5));
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";05,0"));
    GuardarColumnaCaptura(5, u'1');
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";05,1"));
    EXPECT_TRUE(ColumnaCapturaMarcada(5));

    GuardarColumnaCaptura(7, u'0');
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";05,1;07,0"));
    // Cashier 7's pair is taken out again, so the next save has to append a pair instead of
    // changing one.
    Poner(QStringLiteral("Captura"), QStringLiteral(";05,1"));
    GuardarColumnaCaptura(7, u'1');
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";05,1;07,1"));
    EXPECT_TRUE(ColumnaCapturaMarcada(7));
}

// Cashiers 12 and 123 shared one pair (the code cut to two digits).
TEST_F(RegistroCaja, LosCajeros12Y123GuardanCadaUnoSuEstilo) {
    Poner(QStringLiteral("Captura"), QStringLiteral(";12,1"));
    // A longer code without a pair of its own starts from the old shared one.
    EXPECT_TRUE(ColumnaCapturaMarcada(123));
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";12,1;123,1"));
    // Cashier 123 took the mark 1 from the pair of 12; from here on, a change to either pair must
    // leave the other alone.
    GuardarColumnaCaptura(123, u'0');
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";12,1;123,0"));
    EXPECT_TRUE(ColumnaCapturaMarcada(12));
    EXPECT_FALSE(ColumnaCapturaMarcada(123));
    GuardarColumnaCaptura(12, u'0');
    // Saving for a code that was not read before appends its pair with the given mark, without
    // starting from 12's.
    GuardarColumnaCaptura(1234, u'1');
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";12,0;123,0;1234,1"));
    EXPECT_FALSE(ColumnaCapturaMarcada(12));
    EXPECT_TRUE(ColumnaCapturaMarcada(1234));
    // Without any pair a new code starts unmarked.
    EXPECT_FALSE(ColumnaCapturaMarcada(450));
    EXPECT_EQ(Valor(QStringLiteral("Captura")), QStringLiteral(";12,0;123,0;1234,1;450,0"));
}

TEST_F(RegistroCaja, NumeroDeDevolucion) {
    const struct {
        const char* texto;  // nullptr: missing
        // Text that is not a whole number reads as 0, and so does 99999999999, which exceeds the
        // qint32 maximum of 2147483647; a negative number is kept.
        qint32 numero;
    } casos[] = {{"41", 41}, {"abc", 0}, {"", 0}, {nullptr, 0}, {"99999999999", 0}, {"-3", -3}, {"4 1", 0}};
    for (const auto& c : casos) {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        // The nullptr case deletes the value, because the text of the case before it would
        // otherwise still be there.
        if (c.texto)
            r.EscribirCadena(QStringLiteral("Devolucion"), QString::fromLatin1(c.texto));
        else
            (void)r.BorrarValor(QStringLiteral("Devolucion"));
        EXPECT_EQ(LeerRegistroDevolucion(), c.numero) << (c.texto ? c.texto : "(falta)");
    }
    GrabarRegistroDevolucion(QStringLiteral("42"));
    EXPECT_EQ(LeerRegistroDevolucion(), 42);
}

TEST_F(RegistroCaja, CrearDejaLoQueYaHayYLeerDevuelveLoGuardado) {
    Poner(QStringLiteral("Recibo"), QStringLiteral("17"));
    CrearRegistroRecibo();
    EXPECT_EQ(LeerRegistroRecibo(), QStringLiteral("17"));
    EXPECT_EQ(Valor(QStringLiteral("Devolucion")), QStringLiteral("<falta>"));
    CrearRegistroDevolucion();
    EXPECT_EQ(Valor(QStringLiteral("Devolucion")), QString());
    EXPECT_EQ(LeerRegistroConsecutivo(), QString());
    GrabarRegistroConsecutivo(QStringLiteral("FAC-0099"));
    EXPECT_EQ(LeerRegistroConsecutivo(), QStringLiteral("FAC-0099"));
}

TEST_F(RegistroCaja, SinClaveDeCajaTodoLeeVacioYNadaSeEscribe) {
    Registro r;
    ASSERT_TRUE(r.BorrarClave(kClaveRegistroCajas));
    // The fingerprint is taken after the key is deleted, so any later difference comes from the
    // calls below.
    const QByteArray antes = prueba::Huella(r.Archivo());
    CrearRegistroRecibo();
    CrearRegistroDevolucion();
    CrearRegistroCaptura();
    GrabarRegistroConsecutivo(QStringLiteral("1"));
    GrabarRegistroDevolucion(QStringLiteral("1"));
    GuardarColumnaCaptura(5, u'1');
    EXPECT_FALSE(ColumnaCapturaMarcada(5));
    EXPECT_EQ(LeerRegistroRecibo(), QString());
    EXPECT_EQ(LeerRegistroConsecutivo(), QString());
    EXPECT_EQ(LeerRegistroDevolucion(), 0);
    EXPECT_EQ(prueba::Huella(r.Archivo()), antes);
    EXPECT_FALSE(r.ExisteClave(kClaveRegistroCajas));
}

}  // namespace
