#pragma once
// How a caller hands a password to a program it starts without putting it
// on the command line, which any user of the machine can read: the
// argument keeps its place with a fixed placeholder and the password
// travels in the child's environment. DocRelay reads its provider password
// this way (DOCRELAY_CLAVE).
#include <QString>

namespace plataforma {

// Stands where the password argument stood. Not empty: the relay drops
// empty arguments and would count one less.
inline const QString kMarcadorClave = QStringLiteral("-");
// The variable that carries DocRelay's provider password.
inline const QString kVariableClaveRelay = QStringLiteral("DOCRELAY_CLAVE");

}  // namespace plataforma
