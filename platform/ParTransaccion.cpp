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

TPuntoGuardado::TPuntoGuardado(fb::Database& db, fb::Transaction& transaccion, const char* nombre)
    : db_(db),
      transaccion_(transaccion),
      nombre_(QString::fromLatin1(nombre)) {
    db_.ExecuteImmediate(transaccion_, QStringLiteral("SAVEPOINT ") + nombre_);
}

TPuntoGuardado::~TPuntoGuardado() {
    if (liberado_ || !transaccion_.InTransaction())
        return;
    try {
        db_.ExecuteImmediate(transaccion_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + nombre_);
    } catch (const fb::Error&) {
        // A connection lost under the work has nothing left to take back.
    }
}

void TPuntoGuardado::Liberar() {
    db_.ExecuteImmediate(transaccion_, QStringLiteral("RELEASE SAVEPOINT ") + nombre_);
    liberado_ = true;
}
