/*
 * Starts and ends transactions in pairs, with iniciada carrying from one call to the other whether
 * the start was ours; the station, store and scope forms all go through the same two functions.
 */
#include "till/TransaccionesCaja.h"

#include "till/UntPsEstDMPrincipal.h"

void IniciarTransaccion(fb::Transaction& transaccion, bool& iniciada) {
    // Cleared first, so a failed start leaves nothing to end.
    iniciada = false;
    if (transaccion.InTransaction())
        return;
    transaccion.StartTransaction();
    iniciada = true;
}

void TerminarTransaccion(fb::Transaction& transaccion, bool iniciada) {
    // The transaction may already have been ended in between, which leaves nothing to roll back.
    if (iniciada && transaccion.InTransaction())
        transaccion.Rollback();
}

void IniciarTransaccionEstacion(bool& iniciada) { IniciarTransaccion(DMPrincipal->IBTranEstacion, iniciada); }
void TerminarTransaccionEstacion(bool iniciada) { TerminarTransaccion(DMPrincipal->IBTranEstacion, iniciada); }
void IniciarTransaccionAdmin(bool& iniciada) { IniciarTransaccion(DMPrincipal->IBTranAdmin, iniciada); }
void TerminarTransaccionAdmin(bool iniciada) { TerminarTransaccion(DMPrincipal->IBTranAdmin, iniciada); }

TParTransaccion::~TParTransaccion() {
    // An exception leaving a destructor would terminate the program.
    try {
        TerminarTransaccion(transaccion_, iniciada_);
    } catch (const fb::Error&) {
        // A connection lost under the routine has nothing left to roll back.
    }
}
