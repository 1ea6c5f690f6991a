/*
 * Calls LlamarCifrado and LlamarEmail against a small shared library loaded by name, then against
 * a missing one and against libc, which lacks the wanted exports. The three outcomes must stay
 * distinct: a real result, an empty or false answer when the library cannot be loaded, and
 * std::runtime_error when it loads but the symbol is absent.
 */
#include "common/FncQuorvi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

constexpr const char* kPrueba = "libquorvi_prueba_externas.so";

// Keeps the stand-in loaded between the calls, which load and free it
// themselves, so that what it recorded survives them.
class ExternasTest : public ::testing::Test {
protected:
    void SetUp() override {
        manejador_ = dlopen(kPrueba, RTLD_NOW);
        ASSERT_NE(manejador_, nullptr) << dlerror();
    }
    void TearDown() override { dlclose(manejador_); }
    QString UltimoEnvio() {
        // The recorded bytes are read as Latin-1, so each accented letter must have been handed
        // over as a single byte.
        auto* f = reinterpret_cast<const char* (*)()>(dlsym(manejador_, "UltimoEnvio"));
        return QString::fromLatin1(f());
    }

private:
    void* manejador_ = nullptr;
};

}  // namespace

// The library answers with the text reversed. The last case sends 254 + 3 = 257 characters; the
// cut to 255 keeps only the b of "bcd", which comes back first.
TEST_F(ExternasTest, CifradoPasaTextosCortosLatin1) {
    using fncquorvi_detalle::LlamarCifrado;
    EXPECT_EQ(LlamarCifrado(kPrueba, "EncriptarCadena", QStringLiteral("Añoñú")), u"úñoñA");
    EXPECT_EQ(LlamarCifrado(kPrueba, "EncriptarCadena", QString()), u"");
    // A short text holds 255 characters at most.
    EXPECT_EQ(LlamarCifrado(kPrueba, "EncriptarCadena", QString(254, u'a') + QStringLiteral("bcd")),
              u'b' + QString(254, u'a'));
}

TEST_F(ExternasTest, EmailPasaLosNueveArgumentosEnOrden) {
    EXPECT_TRUE(fncquorvi_detalle::LlamarEmail(kPrueba, "de@x.co", "para@x.co", "Asunto ñ", "smtp.x.co", "clave",
                                               "usuario", 587, "Línea 1", "/tmp/adjunto.pdf"));
    EXPECT_EQ(UltimoEnvio(), u"de@x.co|para@x.co|Asunto ñ|smtp.x.co|clave|usuario|587|Línea 1|/tmp/adjunto.pdf");
}

TEST(Externas, SinBibliotecaNoPasaNada) {
    EXPECT_EQ(fncquorvi_detalle::LlamarCifrado("libNoExisteQuorvi.so", "EncriptarCadena", "abc"), u"");
    // The caller learns that nothing was handed over.
    bool llamada = true;
    // Starting from true means the false checked below can only come from the call.
    EXPECT_NO_THROW(
        llamada = fncquorvi_detalle::LlamarEmail("libNoExisteQuorvi.so", "a", "b", "c", "d", "e", "f", 25, "g", "h"));
    EXPECT_FALSE(llamada);
}

TEST(Externas, BibliotecaSinExportacionLanzaElErrorDelSistema) {
    try {
        fncquorvi_detalle::LlamarCifrado("libc.so.6", "DesEncriptarCadena", "abc");
        FAIL() << "sin error";
    } catch (const std::runtime_error& e) {
        // The message has to name the missing symbol.
        EXPECT_NE(std::string(e.what()).find("DesEncriptarCadena"), std::string::npos) << e.what();
    }
    EXPECT_THROW(fncquorvi_detalle::LlamarEmail("libc.so.6", "a", "b", "c", "d", "e", "f", 25, "g", "h"),
                 std::runtime_error);
}
