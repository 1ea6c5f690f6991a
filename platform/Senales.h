#pragma once
// How every program of the suite ends when the system asks it to (SIGTERM,
// SIGINT): the database work under way is cancelled and rolls back
// (fb::CancelarTodo), no message box speaks of the engine's shutdown, the
// Qt event loops end, and the program leaves with kSalidaTerminacion. The
// signal is handled on a thread of its own; the handler itself only writes
// one byte. A second request ends the process at once.
namespace plataforma {

inline constexpr int kSalidaTerminacion = 1;

// Installs the handlers; call once at start, after the QCoreApplication
// exists (a console program has none and only the flag and the cancel
// apply). Also keeps the database client from closing the connections on
// the signal by itself (fb::RehusarApagadoPorSenal).
void InstalarTerminacion();

// True once SIGTERM or SIGINT arrived: the program stops its run, shows no
// box and returns kSalidaTerminacion.
bool TerminacionPedida();

// The signal that asked for the end; 0 while none has.
int SenalDeTerminacion();

}  // namespace plataforma
