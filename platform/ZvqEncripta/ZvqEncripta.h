#pragma once
// The encryption library the programs load by name (libZvqEncripta.so).
// Both arguments are short strings: byte 0 holds the length (0-255), then
// the Latin-1 bytes; the result buffer must hold 256 bytes.
//
// The cipher is AES-256-GCM with a random 12-byte nonce; the enciphered text
// is Base64(nonce || ciphertext || 16-byte tag), 28 + n bytes before Base64,
// so 15 characters give 60. Texts longer than 161 bytes would not fit in 255
// characters and give an empty result. The key is the installation's key
// file beside the settings store (ClaveCifrado.h), never the store itself;
// the first encipherment on a machine without one makes it.
#ifdef __cplusplus
extern "C" {
#endif

#define ZVQ_EXPORTA __attribute__((visibility("default")))

// Empty result when the text is too long or no key can be had.
ZVQ_EXPORTA void EncriptarCadena(unsigned char* resultado, const unsigned char* entrada);
// Empty result for a text that is not one of ours, was altered, or was
// enciphered under another key, and when there is no key.
ZVQ_EXPORTA void DesEncriptarCadena(unsigned char* resultado, const unsigned char* entrada);

#ifdef __cplusplus
}
#endif
