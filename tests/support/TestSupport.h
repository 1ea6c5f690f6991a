#pragma once
// What every test program shares: a fresh folder per test and the way to the
// loopback Firebird server that the test command starts.
#include "platform/Firebird.h"

#include <QString>
#include <functional>
#include <ostream>

// GoogleTest prints QString values as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba {

// A new empty folder for the running test, under QUORVI_TEST_TMP.
QString CarpetaPrueba();

// True when the test command started a loopback server (QUORVI_TEST_SERVIDOR).
bool HayServidor();

// Connection data to reach the file at ruta through the loopback server as
// SYSDBA, with the password the test command generated.
fb::Conexion ConexionServidor(const QString& ruta);

// Runs accion and returns the engine's message of the error it raised (for a
// script, the engine's own text without file and line), or "" when it ran.
QString MensajeDeError(const std::function<void()>& accion);

// Connection data for the embedded engine.
fb::Conexion ConexionLocal(const QString& ruta);

}  // namespace prueba
