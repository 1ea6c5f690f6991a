/*
 * Exercises the two exports that encipher and decipher short strings, and the handling of the key
 * they share. Text goes in and comes out through 256-byte buffers whose first byte is the length,
 * and an empty result is how a failure is reported. The result is Base64 over a nonce, the
 * ciphertext and a tag, so its length can be computed beforehand and altered text is refused. The
 * fixture points QUORVI_REGISTRY at a store inside the test's folder, and the key file follows
 * that store, so changing the variable stands for moving to another machine.
 */
#include "platform/ZvqEncripta/ZvqEncripta.h"

#include "platform/Registro.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using plataforma::Registro;

const QString kSeguridad = QStringLiteral("Software\\Quorvi\\Seguridad");
const QString kValorClave = QStringLiteral("ClaveCifrado");

// Short strings as the programs pass them: length byte, then Latin-1 bytes.
QByteArray Corta(const QByteArray& texto) {
    // One length byte plus at most 255 characters fill the buffer exactly. Callers must keep to
    // that limit: a longer text would not fit its length in one byte, nor its bytes in the copy.
    QByteArray r(256, '\0');
    r[0] = char(texto.size());
    std::memcpy(r.data() + 1, texto.constData(), texto.size());
    return r;
}

// The length must be read as unsigned. With a signed char a length of 200 would turn into -56, and
// mid() takes a negative length as "everything to the end".
QByteArray DeCorta(const QByteArray& corta) { return corta.mid(1, static_cast<unsigned char>(corta[0])); }

using Exportacion = void (*)(unsigned char*, const unsigned char*);

// Calls an export the way the programs do; the result buffer starts dirty.
QByteArray Llamar(Exportacion exportacion, const QByteArray& texto) {
    const QByteArray entrada = Corta(texto);
    // 0x55 is 85, so an export that left the buffer untouched would be read as 85 letters U and
    // not as an empty text, which the failure tests would notice.
    QByteArray salida(256, '\x55');
    exportacion(reinterpret_cast<unsigned char*>(salida.data()),
                reinterpret_cast<const unsigned char*>(entrada.constData()));
    return DeCorta(salida);
}

QByteArray Encriptar(const QByteArray& texto) { return Llamar(&EncriptarCadena, texto); }
QByteArray DesEncriptar(const QByteArray& texto) { return Llamar(&DesEncriptarCadena, texto); }

// The key file beside the test's settings store, and the value where
// earlier versions kept the key in the store itself.
QString ArchivoClave() { return plataforma::ArchivoClaveCifrado(); }

// A missing file and an empty one both give an empty array. Trimming drops the newline that ends
// the file, so the result compares directly with the hexadecimal digits.
QByteArray ClaveGuardada() {
    QFile f(ArchivoClave());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Written the way a key file is laid out, digits and then a newline, and without checking the
// digits, so that tests can also plant malformed keys.
void GuardarClave(const QByteArray& hex) {
    QFile f(ArchivoClave());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(hex + '\n');
}

// A section that cannot be opened gives an empty string, so comparing with QString() tells that no
// key is left in the store.
QString ClaveEnElRegistro() {
    Registro r;
    return r.AbrirClave(kSeguridad, false) ? r.LeerCadena(kValorClave) : QString();
}

void GuardarClaveEnElRegistro(const QString& hex) {
    Registro r;
    ASSERT_TRUE(r.AbrirClave(kSeguridad, true));
    r.EscribirCadena(kValorClave, hex);
}

class ZvqEncripta : public ::testing::Test {
protected:
    // The variable must be set before the first call that needs the key, because the locations of
    // the store and the key file both depend on it. No key exists yet when a test begins.
    void SetUp() override {
        registro = prueba::CarpetaPrueba() + QStringLiteral("/registry.ini");
        qputenv("QUORVI_REGISTRY", registro.toUtf8());
    }
    void TearDown() override { qunsetenv("QUORVI_REGISTRY"); }
    QString registro;
};

TEST_F(ZvqEncripta, IdaYVuelta) {
    // The accented literal is split after some escapes because a hexadecimal escape takes every
    // hexadecimal digit that follows: "\xf1" directly before "a" or "e" would be read as one
    // longer number. The bytes 01 7f ff carry an explicit length and cover control and high
    // values.
    const QByteArray casos[] = {
        QByteArray("a"),
        QByteArray("QUORVIADMON"),
        QByteArray("Pe\xf1"
                   "a N\xfa\xf1"
                   "ez \xd1\xe1\xe9\xed\xf3\xfa \xbf\xa1"),  // Latin-1 ñ, accents, ¿¡
        QByteArray("con blancos  y ; signos \"'\\"),
        QByteArray("\x01\x7f\xff", 3),
        QByteArray(161, 'x'),  // the longest text whose result fits
    };
    for (const QByteArray& texto : casos) {
        const QByteArray cifrado = Encriptar(texto);
        ASSERT_FALSE(cifrado.isEmpty()) << texto.toStdString();
        // The 28 fixed bytes are a 12-byte nonce and a 16-byte tag, and Base64 turns each started
        // group of 3 bytes into 4 characters. For 161 characters that is 28 + 161 = 189 bytes, 63
        // groups and 252 characters, within the 255 a short string holds.
        EXPECT_EQ(cifrado.size(), 4 * ((28 + texto.size() + 2) / 3)) << texto.size();
        EXPECT_LE(cifrado.size(), 255);
        EXPECT_EQ(DesEncriptar(cifrado), texto);
    }
}

// 28 + 15 = 43 bytes need 15 groups of three, hence 60 characters.
TEST_F(ZvqEncripta, QuinceCaracteresDanSesenta) { EXPECT_EQ(Encriptar("123456789012345").size(), 60); }

// An empty text still yields a nonce and a tag: 28 bytes, 10 groups, 40 characters. It deciphers
// to an empty text, so this result alone cannot be told from a refusal.
TEST_F(ZvqEncripta, TextoVacio) {
    const QByteArray cifrado = Encriptar({});
    EXPECT_EQ(cifrado.size(), 40);
    EXPECT_EQ(DesEncriptar(cifrado), QByteArray());
    EXPECT_EQ(DesEncriptar({}), QByteArray());
}

// A result longer than 255 characters would overrun the short string.
TEST_F(ZvqEncripta, TextoDemasiadoLargoDaVacio) {
    // One character past the limit: 28 + 162 = 190 bytes need 64 groups, which is 256 characters.
    EXPECT_EQ(Encriptar(QByteArray(162, 'x')), QByteArray());
    EXPECT_EQ(Encriptar(QByteArray(255, 'x')), QByteArray());
}

// The nonce is new for every call, so enciphered texts cannot be compared to find out whether two
// passwords are equal; they have to be deciphered first.
TEST_F(ZvqEncripta, DosCifradosDelMismoTextoDifieren) {
    const QByteArray a = Encriptar("clave");
    const QByteArray b = Encriptar("clave");
    EXPECT_NE(a, b);
    EXPECT_EQ(DesEncriptar(a), "clave");
    EXPECT_EQ(DesEncriptar(b), "clave");
}

TEST_F(ZvqEncripta, TextoAlteradoDaVacio) {
    const QByteArray cifrado = Encriptar("SYSDBA-secreto");
    const QByteArray crudo = QByteArray::fromBase64(cifrado);
    // The 14 characters of the text lie at bytes 12 to 25. Positions 0 and 11 are therefore the
    // ends of the nonce, 12 and 20 fall in the ciphertext, and the last byte, 41, belongs to the
    // tag.
    ASSERT_EQ(crudo.size(), 28 + 14);
    // One flipped bit in the nonce, the ciphertext and the tag.
    for (qsizetype posicion : {qsizetype(0), qsizetype(11), qsizetype(12), qsizetype(20), crudo.size() - 1}) {
        QByteArray alterado = crudo;
        alterado[posicion] = char(alterado[posicion] ^ 0x01);
        EXPECT_EQ(DesEncriptar(alterado.toBase64()), QByteArray()) << posicion;
    }
    // The first two stay valid Base64: 42 bytes encode without padding, so removing or adding 4
    // characters changes the content by exactly 3 bytes and it is the tag that no longer matches.
    // "QUJD" decodes to 3 bytes, fewer than the 28 of an empty text.
    const QByteArray otros[] = {
        cifrado.left(cifrado.size() - 4),  // cut short
        cifrado + "AAAA",                  // longer
        QByteArray("no es base64 !!"),     // not Base64
        QByteArray("QUJD"),                // Base64 but too short
        QByteArray("SYSDBA-secreto"),      // a plain text
    };
    for (const QByteArray& texto : otros)
        EXPECT_EQ(DesEncriptar(texto), QByteArray()) << texto.toStdString();
}

TEST_F(ZvqEncripta, OtraClaveNoDescifra) {
    const QByteArray cifrado = Encriptar("01");
    ASSERT_EQ(DesEncriptar(cifrado), "01");
    const QByteArray primera = ClaveGuardada();
    // Sixty-four letters a are a well-formed key, so the refusal comes from the mismatch and not
    // from the format. Restoring the first key makes the text readable again, which also shows
    // that a change of the file takes effect between calls.
    GuardarClave(QByteArray(64, 'a'));
    EXPECT_EQ(DesEncriptar(cifrado), QByteArray());
    GuardarClave(primera);
    EXPECT_EQ(DesEncriptar(cifrado), "01");
}

TEST_F(ZvqEncripta, ElPrimerCifradoCreaYGuardaLaClave) {
    EXPECT_EQ(DesEncriptar("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), QByteArray());
    EXPECT_FALSE(QFile::exists(ArchivoClave()));  // deciphering never makes a key
    const QByteArray cifrado = Encriptar("0001");
    const QByteArray clave = ClaveGuardada();
    EXPECT_EQ(clave.size(), 64);
    // Decoding and encoding again gives the same text only if it consists of lowercase hexadecimal
    // digits; 64 of them are a 32-byte key.
    EXPECT_TRUE(QByteArray::fromHex(clave).toHex() == clave);
    Encriptar("otra");
    EXPECT_EQ(ClaveGuardada(), clave);
    // Another machine (another store) has another key.
    qputenv("QUORVI_REGISTRY", (registro + QStringLiteral(".otra")).toUtf8());
    // The variable now names a store without a key, so this call makes a second one. The text
    // enciphered under the first key can then no longer be read.
    Encriptar("x");
    EXPECT_NE(ClaveGuardada(), clave);
    EXPECT_EQ(DesEncriptar(cifrado), QByteArray());
}

// The key lay in the settings file beside the texts it enciphers: anyone
// who could read the file could decipher every account password.
TEST_F(ZvqEncripta, LaClaveViveEnSuArchivoYNoEnElRegistro) {
    Registro r;
    ASSERT_TRUE(r.AbrirClave(kSeguridad, true));
    const QByteArray cifrado = Encriptar("QUORVIADMON-clave");
    r.EscribirCadena(QStringLiteral("QUORVIADMON"), QString::fromLatin1(cifrado));
    EXPECT_EQ(QFileInfo(ArchivoClave()).absolutePath(), QFileInfo(registro).absolutePath());
    // QFile's permission flags are hexadecimal digits, not octal ones: read and write for the user
    // are 0x0600. The mask 0x0777 keeps user, group and others and drops the separate owner flags
    // in 0x7000.
    EXPECT_EQ(QFile(ArchivoClave()).permissions() & 0x0777,
              QFile::ReadUser | QFile::WriteUser);  // 0600
    EXPECT_EQ(QFile(registro).permissions() & 0x0777,
              QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);  // 0640
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenido = f.readAll();
    EXPECT_FALSE(contenido.contains(ClaveGuardada())) << contenido.toStdString();
    EXPECT_FALSE(r.ExisteValor(kValorClave));
    // The settings file alone, on another machine, deciphers nothing.
    const QString otra = QFileInfo(registro).absolutePath() + QStringLiteral("/otra/registry.ini");
    QDir().mkpath(QFileInfo(otra).absolutePath());
    ASSERT_TRUE(QFile::copy(registro, otra));
    qputenv("QUORVI_REGISTRY", otra.toUtf8());
    EXPECT_EQ(DesEncriptar(cifrado), QByteArray());
    // The attempt to decipher must leave no key file behind in the second folder either.
    EXPECT_FALSE(QFile::exists(ArchivoClave()));
}

TEST_F(ZvqEncripta, UnaClaveAntiguaDelRegistroPasaASuArchivo) {
    // 16 digits repeated 4 times give the 64 of a well-formed key. The first use has to take over
    // this key instead of making one, write it to the file and clear it from the store.
    const QByteArray hex = QByteArray("0123456789abcdef").repeated(4);
    GuardarClaveEnElRegistro(QString::fromLatin1(hex));
    const QByteArray cifrado = Encriptar("01");
    ASSERT_FALSE(cifrado.isEmpty());
    EXPECT_EQ(ClaveGuardada(), hex);
    EXPECT_EQ(ClaveEnElRegistro(), QString());
    // The same key: what it enciphered before still deciphers.
    GuardarClaveEnElRegistro(QString::fromLatin1(hex));
    // With the file gone and the value back in the store, only the old place holds the key.
    // Deciphering never makes a key, but it does move an existing one, just as enciphering does.
    QFile::remove(ArchivoClave());
    EXPECT_EQ(DesEncriptar(cifrado), "01");
    EXPECT_EQ(ClaveGuardada(), hex);
    EXPECT_EQ(ClaveEnElRegistro(), QString());
}

// With the settings folder set-group-ID the key goes to the installation's
// group: the programs the shop's users run can read it.
TEST_F(ZvqEncripta, EnUnaCarpetaDeGrupoLaClaveEsDelGrupo) {
    const QByteArray carpeta = QFile::encodeName(QFileInfo(registro).absolutePath());
    // The leading 2 is the set-group-ID bit. It has to be set before the first Encriptar, because
    // that call creates the key file whose permissions are checked; compared with an ordinary
    // folder, the file gains read access for the group.
    ASSERT_EQ(chmod(carpeta.constData(), 02770), 0);
    Encriptar("x");
    EXPECT_EQ(QFile(ArchivoClave()).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

TEST_F(ZvqEncripta, ClaveMalFormadaNoSeUsaNiSeReemplaza) {
    // Three ways to be malformed: too short, the right length with letters that are not
    // hexadecimal, and valid digits for 33 bytes instead of 32. The file must stay as it is,
    // because replacing the key would make everything enciphered under it unreadable.
    const QByteArray casos[] = {QByteArray("corta"), QByteArray(64, 'g'), QByteArray(66, '0')};
    for (const QByteArray& mala : casos) {
        GuardarClave(mala);
        EXPECT_EQ(Encriptar("texto"), QByteArray()) << mala.toStdString();
        EXPECT_EQ(ClaveGuardada(), mala);
    }
    // The file goes first so that the value in the store is consulted. A malformed value there is
    // neither moved nor replaced by a new key.
    QFile::remove(ArchivoClave());
    GuardarClaveEnElRegistro(QStringLiteral("corta"));
    EXPECT_EQ(Encriptar("texto"), QByteArray());
    EXPECT_EQ(ClaveEnElRegistro(), QStringLiteral("corta"));
    EXPECT_FALSE(QFile::exists(ArchivoClave()));
}

// Input and output may be the same buffer, so the exports must take in the whole text before
// writing the result. Here 7 characters grow to 48 in place, well past the end of the input.
TEST_F(ZvqEncripta, ElMismoBufferDeEntradaYSalida) {
    QByteArray buffer = Corta("Caja 07");
    auto* b = reinterpret_cast<unsigned char*>(buffer.data());
    EncriptarCadena(b, b);
    ASSERT_GT(b[0], 0);
    DesEncriptarCadena(b, b);
    EXPECT_EQ(DeCorta(buffer), "Caja 07");
}

TEST_F(ZvqEncripta, SeCargaPorNombreYSoloExportaSusDosFunciones) {
    // RTLD_NOW resolves every symbol during the load, so a missing dependency shows up here
    // through dlerror() and not at the first call.
    void* biblioteca = dlopen("libZvqEncripta.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    EXPECT_NE(dlsym(biblioteca, "EncriptarCadena"), nullptr);
    EXPECT_NE(dlsym(biblioteca, "DesEncriptarCadena"), nullptr);
    EXPECT_EQ(dlsym(biblioteca, "_ZN8RegistroC1Ev"), nullptr);  // the registry store stays inside
    dlclose(biblioteca);
}

}  // namespace
