#pragma once
// File helpers of the database tests: a folder shared by a program's tests,
// a spoilable copy of the built-in scripts, writing a file, and a file's
// fingerprint.
#include <QByteArray>
#include <QString>

namespace prueba {

// A new empty folder under QUORVI_TEST_TMP shared by the tests of one
// program, with the program's own settings store (QUORVI_REGISTRY) in it.
QString CarpetaCompartida(const QString& nombre);

// Copies the built-in script folder (sql/, cambios/) into carpeta/scripts and
// returns that folder.
QString CopiaScripts(const QString& carpeta);

// Replaces the file's contents; false when it cannot be written.
[[nodiscard]] bool Escribir(const QString& ruta, const QByteArray& texto);

// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray Huella(const QString& ruta);

}  // namespace prueba
