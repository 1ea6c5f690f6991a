#pragma once
// The signing library the back office loads by name (libSignatureDLL.so)
// to sign its posts to the online accounting service.
#ifdef __cplusplus
extern "C" {
#endif

#define SIGNATUREDLL_EXPORTA __attribute__((visibility("default")))

// The HMAC of the datosLargo bytes of datos under the key written in
// hexadecimal in the claveLargo characters of clave (upper or lower case),
// with the digest named by algoritmo ("SHA256"; any digest OpenSSL knows),
// as lower-case hexadecimal, zero-terminated. An empty text when the key is
// not hexadecimal (an odd count of digits included), the digest is unknown
// or a length is negative. The text stays valid until the next call on the
// same thread.
SIGNATUREDLL_EXPORTA const char* getHMACWithHexKey(const char* clave, const char* datos, int claveLargo, int datosLargo,
                                                   const char* algoritmo);

#ifdef __cplusplus
}
#endif
