#include "platform/ParTransaccion.h"

void IniciarTransaccion(fb::Transaction& transaccion, bool& iniciada) {
    iniciada = false;
    if (transaccion.InTransaction())
        return;
    transaccion.StartTransaction();
    iniciada = true;
}

void TerminarTransaccion(fb::Transaction& transaccion, bool iniciada) {
    if (iniciada && transaccion.InTransaction())
        transaccion.Rollback();
}

TParTransaccion::~TParTransaccion() {
    try {
        TerminarTransaccion(transaccion_, iniciada_);
    } catch (const fb::Error&) {
        // A connection lost under the routine has nothing left to roll back.
    }
}

void TParTransaccion::Confirmar() {
    if (iniciada_)
        transaccion_.Commit();
    else if (!transaccion_.EsDistribuida())
        transaccion_.CommitRetaining();
    // A caller's transaction over two databases commits in two phases at
    // its end, all of it or nothing.
}
