#pragma once
// How every program of the suite ends when the system asks it to (SIGTERM,
// SIGINT): the database work under way is cancelled and rolls back
// (fb::CancelarTodo), no message box speaks of the engine's shutdown, the
// Qt event loops end, and the program leaves with kSalidaTerminacion. The
// signals are blocked in every thread and taken on a thread of their own, so
// none interrupts the engine's threads. A second request ends the process at
// once.
namespace plataforma {

inline constexpr int kSalidaTerminacion = 1;

// Blocks the signals and starts their thread; call first thing in main,
// before any other thread exists (the QApplication's and the engine's
// inherit the blocked signals). The Qt event loops end when a
// QCoreApplication exists by then; a console program gets the flag and the
// cancel. Also keeps the database client from closing the connections on
// the signal by itself (fb::RehusarApagadoPorSenal).
void InstalarTerminacion();

// For a child process between fork and exec (the process runner's child
// modifier): the programs it starts get SIGTERM and SIGINT as usual.
// Async-signal-safe.
void DesbloquearTerminacion();

// True once SIGTERM or SIGINT arrived: the program stops its run, shows no
// box and returns kSalidaTerminacion.
bool TerminacionPedida();

// The signal that asked for the end; 0 while none has.
int SenalDeTerminacion();

}  // namespace plataforma
