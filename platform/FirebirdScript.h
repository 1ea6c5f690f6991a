#pragma once
// Runs files of DDL and PSQL the way isql reads them: statements end with the
// current terminator (changed by SET TERM), comments and literals are skipped
// over, and a failing statement is reported with the line it starts on.
#include "platform/Firebird.h"

#include <QString>
#include <functional>

namespace fb {

class ErrorScript : public Error {
public:
    ErrorScript(const Error& causa, int linea, const QString& sentencia, const QString& archivo);
    int Linea() const { return linea_; }
    const QString& Sentencia() const { return sentencia_; }
    const QString& Archivo() const { return archivo_; }
    const QString& MensajeFirebird() const { return causa_; }

private:
    int linea_;
    QString sentencia_;
    QString archivo_;
    QString causa_;
};

struct Sentencia {
    QString texto;
    int linea = 0;  // line the statement starts on, from 1
};

// Splits a script into its statements; SET TERM lines are consumed here.
std::vector<Sentencia> DividirScript(const QString& texto);

class Script {
public:
    explicit Script(Database& db);
    // Every statement runs in one transaction; DDL is committed as it goes
    // (isql's AUTODDL), and COMMIT/ROLLBACK in the text are obeyed. The
    // transaction is committed at the end; on an error it is rolled back and
    // ErrorScript is raised.
    void Ejecutar(const QString& texto, const QString& archivo = {});
    // Reads the file (UTF-8 in the source tree).
    void EjecutarArchivo(const QString& ruta);
    // Called before each statement (progress display).
    void AlEjecutar(std::function<void(const Sentencia&)> f) { alEjecutar_ = std::move(f); }

private:
    Database& db_;
    std::function<void(const Sentencia&)> alEjecutar_;
};

}  // namespace fb
