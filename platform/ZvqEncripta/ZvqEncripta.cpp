/*
 * Enciphers and deciphers length-prefixed strings with AES-256-GCM behind two C functions. Each
 * takes what it needs from the input, empties the result, fetches the key for that one call
 * through ObtenerClave, runs Cifrar or Descifrar, and stores the outcome with Devolver. A failure
 * of the key or the cipher leaves an empty result, and no key is kept between calls.
 */
#include "platform/ZvqEncripta/ZvqEncripta.h"

#include "platform/ZvqEncripta/ClaveCifrado.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kNonce = 12;
constexpr int kEtiqueta = 16;
constexpr int kLongitudClave = plataforma::kLongitudClaveCifrado;
// 28 + 161 bytes are 189, whose Base64 is 252 characters; one more byte
// would need 256.
constexpr int kTextoMaximo = plataforma::kTextoMaximoCifrado;
static_assert(plataforma::LargoCifrado(kTextoMaximo) <= 255 && plataforma::LargoCifrado(kTextoMaximo + 1) > 255);

// The key bytes, wiped when they go out of use.
struct Clave {
    std::array<unsigned char, kLongitudClave> bytes{};
    ~Clave() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void Avisar(const char* texto) { std::fprintf(stderr, "ZvqEncripta: %s\n", texto); }

// The installation's key (ClaveCifrado.h); with crear a machine without one
// gets a new random key. Any failure is told on standard error and gives no
// key, so the result stays empty.
bool ObtenerClave(bool crear, Clave& clave) {
    // Exceptions stop here because the exported functions have C linkage and their callers may be
    // unable to handle them.
    try {
        QByteArray bytes = plataforma::LeerClaveCifrado(crear);
        // A missing key comes back empty, not as an exception, so it gives false without a
        // message.
        const bool hay = bytes.size() == kLongitudClave;
        if (hay)
            std::memcpy(clave.bytes.data(), bytes.constData(), kLongitudClave);
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
        return hay;
    } catch (const std::exception& e) {
        Avisar(e.what());
        return false;
    }
}

// The size must fit in one byte. Enciphered texts reach 252 characters at most, and 255 Base64
// characters decode to 191 bytes, which leave 163 of text.
void Devolver(unsigned char* resultado, const QByteArray& texto) {
    resultado[0] = static_cast<unsigned char>(texto.size());
    std::memcpy(resultado + 1, texto.constData(), texto.size());
}

QByteArray Cifrar(const Clave& clave, const unsigned char* texto, int longitud) {
    // Holds the nonce, then the ciphertext, then the tag: 12 + 161 + 16 = 189 bytes. The caller
    // must keep longitud within kTextoMaximo.
    unsigned char datos[kNonce + kTextoMaximo + kEtiqueta];
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one;
    // equal texts therefore encipher differently.
    if (RAND_bytes(datos, kNonce) != 1)
        return {};
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int escritos = 0;
    int final = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave.bytes.data(), datos) != 1 ||
        EVP_EncryptUpdate(ctx.get(), datos + kNonce, &escritos, texto, longitud) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), datos + kNonce + escritos, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kEtiqueta, datos + kNonce + escritos + final) != 1)
        return {};
    // An empty text still gives 28 bytes, 40 characters in Base64, so it differs from the empty
    // result of a failure.
    const int total = kNonce + escritos + final + kEtiqueta;
    return QByteArray(reinterpret_cast<const char*>(datos), total).toBase64();
}

QByteArray Descifrar(const Clave& clave, const QByteArray& texto) {
    const auto decodificado = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return {};
    QByteArray datos = decodificado.decoded;
    const int longitud = int(datos.size()) - kNonce - kEtiqueta;
    if (longitud < 0)
        return {};
    auto* bytes = reinterpret_cast<unsigned char*>(datos.data());
    QByteArray claro(longitud, '\0');
    auto* salida = reinterpret_cast<unsigned char*>(claro.data());
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int escritos = 0;
    int final = 0;
    // The tag is compared only in the final step, so the output of the update step is unverified
    // until that succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, clave.bytes.data(), bytes) != 1 ||
        EVP_DecryptUpdate(ctx.get(), salida, &escritos, bytes + kNonce, longitud) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kEtiqueta, bytes + kNonce + longitud) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), salida + escritos, &final) != 1) {
        // Text that failed the tag check must not reach the caller.
        OPENSSL_cleanse(claro.data(), claro.size());
        return {};
    }
    return claro;
}

}  // namespace

extern "C" void EncriptarCadena(unsigned char* resultado, const unsigned char* entrada) {
    if (!resultado)
        return;
    // Read before the result is touched: callers may pass one buffer for both.
    const int longitud = entrada ? entrada[0] : 0;
    // From here on an early return leaves the caller an empty string.
    resultado[0] = 0;
    if (longitud > kTextoMaximo)
        return;
    Clave clave;
    if (!ObtenerClave(true, clave))
        return;
    // A null entrada is enciphered as the empty text; this byte gives the cipher a valid address
    // to go with length 0.
    static const unsigned char kVacio = 0;
    Devolver(resultado, Cifrar(clave, entrada ? entrada + 1 : &kVacio, longitud));
}

extern "C" void DesEncriptarCadena(unsigned char* resultado, const unsigned char* entrada) {
    if (!resultado)
        return;
    // Copied before the length byte is cleared, since both arguments may be the same buffer.
    const QByteArray texto =
        entrada ? QByteArray(reinterpret_cast<const char*>(entrada + 1), entrada[0]) : QByteArray();
    resultado[0] = 0;
    Clave clave;
    // Deciphering never makes a key: a new one could open no existing text.
    if (texto.isEmpty() || !ObtenerClave(false, clave))
        return;
    QByteArray claro = Descifrar(clave, texto);
    Devolver(resultado, claro);
    OPENSSL_cleanse(claro.data(), claro.size());
}
