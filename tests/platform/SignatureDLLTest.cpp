// The signing library (libSignatureDLL.so): HMAC-SHA256 under a key written
// in hexadecimal, as the library's export gives it and as the programs load
// it by name (FirmarConClaveHex), and its refusals.
#include "platform/SignatureDLL/SignatureDLL.h"

#include "common/FncQuorvi.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMessageAuthenticationCode>

namespace {

// Passes both lengths explicitly, so an empty datos travels as length 0. QByteArray copies the
// returned text up to its terminating zero, and a null pointer would also become an empty array,
// so a refusal compares equal to QByteArray().
QByteArray Firma(const QByteArray& clave, const QByteArray& datos, const char* algoritmo = "SHA256") {
    return QByteArray(
        getHMACWithHexKey(clave.constData(), datos.constData(), int(clave.size()), int(datos.size()), algoritmo));
}

TEST(SignatureDLL, FirmaConClaveHexadecimal) {
    const QByteArray clave64 = QByteArray(32, '\x5a').toHex();  // a 64-digit key as the stores keep it
    // The computed digests take the 32 raw bytes as key while the library is given their 64
    // digits, so a match proves that the digits are decoded first. The two refusals have different
    // causes: "abc" has an odd number of digits, "zz00" has an even length but characters outside
    // hexadecimal.
    const struct {
        const char* nombre;
        QByteArray clave;
        QByteArray datos;
        QByteArray esperada;
    } casos[] = {
        // RFC 4231, test case 1.
        {"rfc4231", QByteArray(20, '\x0b').toHex(), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"mayusculas", QByteArray(20, '\x0b').toHex().toUpper(), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"tercero", clave64, "2026|900123456|123456",
         QMessageAuthenticationCode::hash("2026|900123456|123456", QByteArray(32, '\x5a'), QCryptographicHash::Sha256)
             .toHex()},
        {"sin datos", clave64, "",
         QMessageAuthenticationCode::hash("", QByteArray(32, '\x5a'), QCryptographicHash::Sha256).toHex()},
        {"impar", "abc", "x", ""},
        {"no hexadecimal", "zz00", "x", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Firma(c.clave, c.datos), c.esperada) << c.nombre;
    EXPECT_EQ(Firma(clave64, "x", "NOEXISTE"), QByteArray());
    // Called directly because Firma takes the lengths from the arrays and cannot pass a negative
    // one.
    EXPECT_EQ(getHMACWithHexKey("00", "x", -1, 1, "SHA256"), QByteArray());
}

TEST(SignatureDLL, LosProgramasLaCarganPorNombre) {
    const QByteArray clave = QByteArray(32, '\x5a').toHex();
    EXPECT_EQ(
        FirmarConClaveHex(clave, "{\"a\":1}"),
        QString::fromLatin1(
            QMessageAuthenticationCode::hash("{\"a\":1}", QByteArray(32, '\x5a'), QCryptographicHash::Sha256).toHex()));
    // ADD_FAILURE is reached only if the call returns without throwing, so a silent empty
    // signature fails the test too.
    try {
        FirmarConClaveHex("xyz", "a");
        ADD_FAILURE() << "una clave que no es hexadecimal no firma";
    } catch (const plataforma::Error& e) {
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("hexadecimal"))) << e.Mensaje().toStdString();
    }
    try {
        // The library name is a parameter here, which lets the test ask for one that does not
        // exist and check that the message names it.
        fncquorvi_detalle::LlamarFirma("libNoHayFirma.so", clave, "a");
        ADD_FAILURE() << "sin biblioteca no hay firma";
    } catch (const ErrorBiblioteca& e) {
        EXPECT_EQ(e.Mensaje(), u"Falta la biblioteca de firma libNoHayFirma.so: no se puede firmar el envío.");
    }
}

}  // namespace
