#pragma once
// Starting outside programs: the installer's setup steps, the updater, the
// e-invoice relay and the Firebird tools.
#include "platform/Error.h"

#include <QMap>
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

// Variables added to a child's environment (or replacing ours of the same
// name). Passwords reach gbak, isql-fb or DocRelay this way (ISC_PASSWORD),
// never on a command line, which any user of the machine can read.
using VariablesEntorno = QMap<QString, QString>;

// Runs programa with exactly these arguments (no shell, no splitting) and
// waits with no time limit, as the line form does. Returns the exit code (-1
// when it crashed). Raises ErrorProceso when it cannot start.
int EjecutarYEsperar(const QString& programa, const QStringList& argumentos, const VariablesEntorno& entorno = {});

// Runs the command through /bin/sh -c in the current folder with standard
// output and error merged and returns "empty" followed by everything it
// printed, so exactly "empty" means it printed nothing. progreso receives
// each chunk as it arrives. Output is read as UTF-8. Raises ErrorProceso when
// the shell cannot start.
QString EjecutarConSalida(const QString& comando, std::function<void(const QString&)> progreso = {},
                          const VariablesEntorno& entorno = {});
// The same for programa with exactly these arguments (no shell, so no path
// or name in them is ever read as a command).
QString EjecutarConSalida(const QString& programa, const QStringList& argumentos,
                          std::function<void(const QString&)> progreso = {}, const VariablesEntorno& entorno = {});

// Starts a program and goes on without waiting for it ("start and
// continue"): it runs on its own, in its own session, also after we end.
// Returns its process id. Raises ErrorProceso when it cannot start.
qint64 IniciarPrograma(const QString& programa, const QStringList& argumentos = {},
                       const VariablesEntorno& entorno = {});
// The same from a command line read as DividirLineaComando reads it.
qint64 IniciarLineaComando(const QString& lineaComando);

// The calculator program beside the suite's programs, its name and the fixed
// argument it is started with.
inline const QString kProgramaCalculadora = QStringLiteral("quorvicalc");
inline const QString kArgumentoCalculadora = QStringLiteral("-estandar");
// Starts <carpetaPrograma>/quorvicalc -estandar without waiting for it;
// returns its process id. Raises ErrorProceso when it cannot start.
qint64 AbrirCalculadora(const QString& carpetaPrograma);

}  // namespace plataforma
