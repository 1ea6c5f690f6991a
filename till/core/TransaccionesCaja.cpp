/*
 * Ties the general start and end routines to the station and admin transactions; the flag passed
 * to a start goes to its matching end.
 */
#include "till/core/TransaccionesCaja.h"

#include "till/core/UntPsEstDMPrincipal.h"

void IniciarTransaccionEstacion(bool& iniciada) { IniciarTransaccion(DMPrincipal->IBTranEstacion, iniciada); }
void TerminarTransaccionEstacion(bool iniciada) { TerminarTransaccion(DMPrincipal->IBTranEstacion, iniciada); }
void IniciarTransaccionAdmin(bool& iniciada) { IniciarTransaccion(DMPrincipal->IBTranAdmin, iniciada); }
void TerminarTransaccionAdmin(bool iniciada) { TerminarTransaccion(DMPrincipal->IBTranAdmin, iniciada); }
