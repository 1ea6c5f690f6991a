// Loopback stand-in for the outside encryption and mail libraries: it
// answers by the same C interface so the tests can see what crosses it.
#include <cstdint>
#include <string>

namespace {

std::string g_ultimoEnvio;

std::string Corta(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Latin-1 code units as bytes; the tests send nothing beyond Latin-1.
std::string Ancha(const char16_t* s) {
    std::string r;
    for (; *s; ++s)
        r += static_cast<char>(*s < 256 ? *s : '?');
    return r;
}

}  // namespace

extern "C" {

// The text backwards, so the tests tell input from output.
void EncriptarCadena(unsigned char* resultado, const unsigned char* entrada) {
    const unsigned n = entrada[0];
    resultado[0] = static_cast<unsigned char>(n);
    for (unsigned i = 0; i < n; ++i)
        resultado[1 + i] = entrada[n - i];
}

void EnvioEmail(const unsigned char* remitente, const unsigned char* destinatario, const unsigned char* mensaje,
                const unsigned char* host, const unsigned char* clave, const unsigned char* usuario,
                std::int32_t puerto, const char16_t* texto1, const char16_t* texto2) {
    g_ultimoEnvio = Corta(remitente) + '|' + Corta(destinatario) + '|' + Corta(mensaje) + '|' + Corta(host) + '|' +
                    Corta(clave) + '|' + Corta(usuario) + '|' + std::to_string(puerto) + '|' + Ancha(texto1) + '|' +
                    Ancha(texto2);
}

const char* UltimoEnvio() { return g_ultimoEnvio.c_str(); }

}  // extern "C"
