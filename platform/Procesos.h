#pragma once
// Starting outside programs: the installer's setup steps, the updater, the
// e-invoice relay and the Firebird tools.
#include "platform/Error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace plataforma {

// A program that could not be started.
class ErrorProceso : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// Splits a command line as the suite's programs read theirs: any character up
// to the blank separates arguments, double quotes group characters (blanks
// included) and are removed, and a backslash is an ordinary character, so
// "C:\carpeta\" "x" gives C:\carpeta\ and x. An argument that is only a
// pair of quotes is an empty argument. The program name follows the same
// rules.
QStringList DividirLineaComando(const QString& lineaComando);

// Starts the command line and waits with no time limit for it to end; the
// program inherits standard output and error and reads nothing. Returns its
// exit code (-1 when it crashed). Raises ErrorProceso when it cannot start.
int EjecutarYEsperar(const QString& lineaComando);

// Runs the command through /bin/sh -c in the current folder with standard
// output and error merged and returns "empty" followed by everything it
// printed, so exactly "empty" means it printed nothing. progreso receives
// each chunk as it arrives. Output is read as UTF-8. Raises ErrorProceso when
// the shell cannot start.
QString EjecutarConSalida(const QString& comando, std::function<void(const QString&)> progreso = {});

}  // namespace plataforma
