#pragma once
// The transaction pair of the routines that share a long-lived transaction:
// a routine starts the transaction only when nobody has it active, and ends
// it only when it started it itself, so routines call each other freely:
// one called inside a save (which holds the transaction for the whole
// document) neither starts nor ends anything. Work that must last is
// committed (Confirmar, or commit-retaining by the caller) before the end;
// the end rolls back whatever was not committed.
#include "platform/Firebird.h"

// iniciada tells whether this call started the transaction.
void IniciarTransaccion(fb::Transaction& transaccion, bool& iniciada);
// Rolls back and ends the transaction when iniciada; else nothing.
void TerminarTransaccion(fb::Transaction& transaccion, bool iniciada);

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
    // What a writing routine does at its end: commits the transaction when
    // it started it here, else commits retaining it for its caller; a
    // caller's transaction over two databases is left for its own commit.
    void Confirmar();

private:
    fb::Transaction& transaccion_;
    bool iniciada_ = false;
};

// A unit of work inside a transaction that others may share: a savepoint
// set at construction; Liberar keeps what was written since, and leaving
// the scope without it (an exception) takes back only that work, leaving
// the transaction's earlier work as it was. nombre is a fixed identifier.
class TPuntoGuardado {
public:
    TPuntoGuardado(fb::Database& db, fb::Transaction& transaccion, const char* nombre);
    ~TPuntoGuardado();
    TPuntoGuardado(const TPuntoGuardado&) = delete;
    TPuntoGuardado& operator=(const TPuntoGuardado&) = delete;
    void Liberar();

private:
    fb::Database& db_;
    fb::Transaction& transaccion_;
    QString nombre_;
    bool liberado_ = false;
};
