#pragma once
// File helpers of the tests: a folder shared by a test program's tests, a
// spoilable copy of the built-in scripts, file and folder copies, writing a
// file, a file's fingerprint, and a folder nobody may write to.
#include <QByteArray>
#include <QString>

namespace prueba {

// A new empty folder under QUORVI_TEST_TMP shared by the tests of one
// program (of one part of it, when the test command runs the program in
// parts: QUORVI_TEST_PARTE), with the program's own settings store
// (QUORVI_REGISTRY) in it.
QString CarpetaCompartida(const QString& nombre);

// Copies the built-in script folder (sql/, cambios/) into carpeta/scripts and
// returns that folder.
QString CopiaScripts(const QString& carpeta);

// Copies the file to destino, replacing it, making its folder and leaving it
// writable by its owner. Raises plataforma::Error when it cannot.
void CopiarArchivo(const QString& origen, const QString& destino);
// Copies every file and folder under origen (the built-in resources too) to
// the same place under destino.
void CopiarCarpeta(const QString& origen, const QString& destino);

// Replaces the file's contents; false when it cannot be written.
[[nodiscard]] bool Escribir(const QString& ruta, const QByteArray& texto);

// The file's bytes; empty when it cannot be read.
QByteArray LeerArchivo(const QString& ruta);

// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray Huella(const QString& ruta);

// While it lives, nothing can be made, replaced or removed in the folder:
// read-only by its mode and, for a test run as root (whom modes do not
// stop), immutable. Valida() is false when the folder could not be locked
// (a file system without the flag): the test is then skipped.
class CarpetaSoloLectura {
public:
    explicit CarpetaSoloLectura(const QString& carpeta);
    ~CarpetaSoloLectura();
    CarpetaSoloLectura(const CarpetaSoloLectura&) = delete;
    CarpetaSoloLectura& operator=(const CarpetaSoloLectura&) = delete;
    bool Valida() const { return valida_; }

private:
    QString carpeta_;
    bool inmutable_ = false;
    bool valida_ = false;
};

}  // namespace prueba
