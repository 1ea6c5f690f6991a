#pragma once
// The relay's one run: the mode named by the first argument, its checks, and
// the request object that does the work.
#include <QStringList>

class TFormaProceso;

// Runs the request the arguments (those after the program name) name. Returns
// quietly when the first argument names no mode or a check fails (the check's
// message has been shown); raises ErrorRelay or another std::exception when
// the request fails, for the standard error box.
void EjecutarSolicitud(const QStringList& argumentos, TFormaProceso& forma);
