#pragma once
// The suite's clock. Every unit that names a day file, stamps a shift, warns
// near midnight or counts days asks Ahora() or Hoy(), never the system clock
// directly, so a test can set the moment per case. A program started with
// QUORVI_RELOJ ("2024-03-07T23:57:00", ISO local time) runs on from that
// moment; without it the clock is the machine's.
#include <QDate>
#include <QDateTime>

namespace plataforma {

// This machine's local date and time (or the set moment).
QDateTime Ahora();
QDate Hoy();

// From now on Ahora() answers momento; with corre it runs on from there at
// the real pace. Thread-safe.
void FijarReloj(const QDateTime& momento, bool corre = false);
// Back to the machine's clock (or QUORVI_RELOJ's moment, if the program was
// started with it).
void LiberarReloj();

// Sets the clock for a scope (a test case) and gives it back at its end.
class RelojFijo {
public:
    explicit RelojFijo(const QDateTime& momento, bool corre = false) { FijarReloj(momento, corre); }
    ~RelojFijo() { LiberarReloj(); }
    RelojFijo(const RelojFijo&) = delete;
    RelojFijo& operator=(const RelojFijo&) = delete;
};

}  // namespace plataforma
