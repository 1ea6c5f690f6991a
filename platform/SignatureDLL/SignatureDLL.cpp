/*
 * Computes an HMAC through OpenSSL for callers using a plain C interface. The hexadecimal key is
 * decoded into a temporary buffer, the digest is looked up by name, and the result is written as
 * text into a buffer owned by the calling thread, so the caller must not free it.
 */
#include "platform/SignatureDLL/SignatureDLL.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

namespace {

// A plain buffer: a thread-local with a destructor would pin the library in
// memory after the caller unloads it.
thread_local char tResultado[2 * EVP_MAX_MD_SIZE + 1];

}  // namespace

extern "C" const char* getHMACWithHexKey(const char* clave, const char* datos, int claveLargo, int datosLargo,
                                         const char* algoritmo) {
    // Emptied first so that each early return yields "". This also overwrites the previous result,
    // so that pointer cannot be passed back in as clave or datos.
    tResultado[0] = 0;
    if (!clave || !algoritmo || claveLargo < 0 || datosLargo < 0 || claveLargo % 2 != 0 || (!datos && datosLargo > 0))
        return tResultado;
    const EVP_MD* resumen = EVP_get_digestbyname(algoritmo);
    if (!resumen)
        return tResultado;
    std::vector<unsigned char> llave(size_t(claveLargo / 2));
    for (size_t i = 0; i < llave.size(); ++i) {
        const int alta = OPENSSL_hexchar2int(static_cast<unsigned char>(clave[2 * i]));
        const int baja = OPENSSL_hexchar2int(static_cast<unsigned char>(clave[2 * i + 1]));
        if (alta < 0 || baja < 0) {
            OPENSSL_cleanse(llave.data(), llave.size());
            return tResultado;
        }
        // Two digits make one byte: "3f" gives 3 * 16 + 15 = 63.
        llave[i] = static_cast<unsigned char>(alta * 16 + baja);
    }
    unsigned char salida[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    // An empty vector's data() may be null, and so may datos when its length is 0; this byte gives
    // HMAC a valid pointer while the length stays 0.
    static const unsigned char kVacio = 0;
    const unsigned char* mensaje = datosLargo > 0 ? reinterpret_cast<const unsigned char*>(datos) : &kVacio;
    const bool hecho = HMAC(resumen, llave.empty() ? &kVacio : llave.data(), int(llave.size()), mensaje,
                            size_t(datosLargo), salida, &largo) != nullptr;
    OPENSSL_cleanse(llave.data(), llave.size());
    if (!hecho)
        return tResultado;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < largo; ++i) {
        tResultado[2 * i] = kHex[salida[i] >> 4];
        tResultado[2 * i + 1] = kHex[salida[i] & 0xF];
    }
    tResultado[2 * largo] = 0;
    OPENSSL_cleanse(salida, sizeof salida);
    return tResultado;
}
