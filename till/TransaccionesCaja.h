#pragma once
// The transaction pairs of the till's routines. A routine starts the long-
// lived transaction of the station database (IBTranEstacion) or of the store
// database (IBTranAdmin) only when nobody has it active, and ends it only
// when it started it itself, so routines call each other freely: one called
// inside a save (which holds the transaction for the whole document) neither
// starts nor ends anything. Work that must last is committed by the caller
// (commit-retaining keeps the transaction active) before the end; the end
// rolls back whatever was not committed.
#include "platform/Firebird.h"

// On any transaction: iniciada tells whether this call started it.
void IniciarTransaccion(fb::Transaction& transaccion, bool& iniciada);
// Rolls back and ends the transaction when iniciada; else nothing.
void TerminarTransaccion(fb::Transaction& transaccion, bool iniciada);

// The same on DMPrincipal's IBTranEstacion and IBTranAdmin.
void IniciarTransaccionEstacion(bool& iniciada);
void TerminarTransaccionEstacion(bool iniciada);
void IniciarTransaccionAdmin(bool& iniciada);
void TerminarTransaccionAdmin(bool iniciada);

// A pair as a scope: starts the transaction when it is not active and, on
// leaving the scope (also by an exception), ends it when it started it.
class TParTransaccion {
public:
    explicit TParTransaccion(fb::Transaction& transaccion) : transaccion_(transaccion) {
        IniciarTransaccion(transaccion_, iniciada_);
    }
    ~TParTransaccion();
    TParTransaccion(const TParTransaccion&) = delete;
    TParTransaccion& operator=(const TParTransaccion&) = delete;
    bool Iniciada() const { return iniciada_; }

private:
    fb::Transaction& transaccion_;
    bool iniciada_ = false;
};
