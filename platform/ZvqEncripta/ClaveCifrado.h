#pragma once
// The installation's cipher key, which the encryption library
// (libZvqEncripta.so) enciphers the stored codes and passwords with. It lives
// in a file of its own beside the settings store, never in the store: with
// QUORVI_REGISTRY at /etc/quorvi/registry.ini the key is
// /etc/quorvi/registry.key, 64 hexadecimal digits and a line feed. The file
// is made with mode 0600, or 0640 when the settings folder is set-group-ID
// (the installation's group, so the shop's users in that group can read it
// and the programs they run can decipher). Earlier versions kept the key in
// the store (value ClaveCifrado of Software\Quorvi\Seguridad); the first use
// moves it to the key file.
#include <QByteArray>
#include <QString>

namespace plataforma {

inline constexpr int kLongitudClaveCifrado = 32;

// The longest text the library enciphers (Latin-1 bytes), and the length of
// the enciphered text of a text of n bytes: Base64 of the 12-byte nonce, the
// n bytes and the 16-byte tag.
inline constexpr int kTextoMaximoCifrado = 161;
constexpr int LargoCifrado(int bytes) { return 4 * ((28 + bytes + 2) / 3); }

// The key file of the settings store archivoRegistro: its folder, its base
// name and ".key".
QString ArchivoClaveCifrado(const QString& archivoRegistro);
// The key file of the store the programs use (Registro::ArchivoPorDefecto()).
QString ArchivoClaveCifrado();

// The key's 32 bytes (the caller wipes them after use). With crear a machine
// without a key gets a new random one (when two programs start at once the
// first writer wins); without it the result is empty when there is none.
// Raises ErrorRegistro, with the reason in Spanish, when the key file exists
// but cannot be read or holds no key, when a new one cannot be written, or
// when the store cannot be read.
QByteArray LeerClaveCifrado(bool crear);

}  // namespace plataforma
