#pragma once
// The transaction pairs of the till's routines on the long-lived
// transactions of the station database (IBTranEstacion) and of the store
// database (IBTranAdmin): IniciarTransaccion, TerminarTransaccion and the
// scope TParTransaccion (platform/ParTransaccion.h) on DMPrincipal's two.
#include "platform/ParTransaccion.h"

// The same on DMPrincipal's IBTranEstacion and IBTranAdmin.
void IniciarTransaccionEstacion(bool& iniciada);
void TerminarTransaccionEstacion(bool iniciada);
void IniciarTransaccionAdmin(bool& iniciada);
void TerminarTransaccionAdmin(bool iniciada);
