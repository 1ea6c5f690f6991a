#pragma once
// What every test program shares: a fresh folder per test, the way to the
// loopback Firebird server that the test command starts, the rule for tests
// that need it, and a test whose message boxes are answered and kept.
#include "platform/Firebird.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>

// GoogleTest prints QString values as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba {

// How long, in milliseconds, a test waits for what must happen (a program
// ends, a helper answers, a child reaches its point, a window shows): long
// enough that a loaded machine never runs out of it, so running out means a
// hang. No test bounds how fast something happens; bench/ measures speed.
inline constexpr int kEsperaMaxima = 60000;

// The folder the tests write under: QUORVI_TEST_TMP, or quorvi-tests in the
// system's temporary folder.
QString CarpetaTemporal();

// A new empty folder for the running test, under CarpetaTemporal().
QString CarpetaPrueba();

// True when the test command started a loopback server (QUORVI_TEST_SERVIDOR).
bool HayServidor();

// True under the test command (scripts/run-tests sets QUORVI_COMANDO_PRUEBAS):
// there a test whose requirement is missing fails instead of being skipped.
bool BajoComandoDePruebas();

// Connection data to reach the file at ruta through the loopback server as
// SYSDBA, with the password the test command generated.
fb::Conexion ConexionServidor(const QString& ruta);

// Connection data for the embedded engine as SYSDBA; it switches the file's
// forced writes off.
fb::Conexion ConexionLocal(const QString& ruta);

// Runs accion and returns the message of the plataforma::Error it raised (for a
// script, the engine's own text without file and line), or "" when it ran.
QString MensajeDeError(const std::function<void()>& accion);

// Every row of a select as "value|value|...", each value as texto gives it
// (by default as Field::AsString: CHAR keeps its blanks, null gives ""), in a
// transaction that is committed (a selectable procedure may write).
QStringList Filas(fb::Database& db, const QString& sql, const std::function<QString(const fb::Field&)>& texto = {});
// The first column of the first row, "" when there is none.
QString Valor(fb::Database& db, const QString& sql);

// The same on the file at ruta through a connection of their own (the
// embedded engine, ConexionLocal), and one statement run there.
QStringList Filas(const QString& ruta, const QString& sql);
QString Valor(const QString& ruta, const QString& sql);
void Ejecutar(const QString& ruta, const QString& sql);
// The statements of a fixture's script, separated by ";" at a line's end,
// one by one there.
void EjecutarGuion(const QString& ruta, const QString& guion);

// A row name of a parameterised suite made from a text of its case (a
// statement, an expression, a list): letters and digits kept, accents
// dropped, the signs < > = * + and a minus before a number spelt out,
// anything else one '_'; "vacio" for an empty text.
std::string NombreDeFila(const QString& texto);
std::string NombreDeFila(const char* texto);
// The same for a statement, from what follows its first FROM.
std::string NombreDeConsulta(const char* sql);

// A test with a folder of its own whose message boxes are answered with
// their default button and kept as "<caption> | <text>".
class PruebaConMensajes : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every box from now on is kept as "<caption> | <text>" and answered:
    // with the button captioned boton (else its default);
    void Responder(const QString& boton);
    // with the buttons captioned so in turn, the last one for the rest;
    void Responder(const QStringList& botones);
    // with the first of resultados it offers (else its default).
    void Responder(QList<int> resultados);

    QString carpeta_;
    QStringList mensajes_;
};

}  // namespace prueba

// Ends the test when the condition does not hold: under the test command it
// fails, outside it (a developer running one program) it is skipped.
#define QUORVI_REQUIERE(condicion, motivo)                                                   \
    do {                                                                                     \
        if (!(condicion)) {                                                                  \
            if (::prueba::BajoComandoDePruebas())                                            \
                GTEST_FAIL() << "falta un requisito bajo el comando de pruebas: " << motivo; \
            else                                                                             \
                GTEST_SKIP() << motivo;                                                      \
        }                                                                                    \
    } while (0)

// The loopback server the test command starts.
#define QUORVI_REQUIERE_SERVIDOR() \
    QUORVI_REQUIERE(::prueba::HayServidor(), "sin servidor de pruebas (QUORVI_TEST_SERVIDOR)")

// The private Firebird root of the test command (its UDF folder).
#define QUORVI_REQUIERE_RAIZ_FIREBIRD()                       \
    QUORVI_REQUIERE(!qEnvironmentVariableIsEmpty("FIREBIRD"), \
                    "sin raíz privada de Firebird (FIREBIRD): la carpeta de UDF no está permitida")
