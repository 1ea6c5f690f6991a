#include "backoffice/core/TransaccionPantalla.h"

TTransaccionPantalla::TTransaccionPantalla(TDMGlobal& modulo, fb::Transaction::Modo modo, int esperaBloqueo)
    : modulo_(modulo),
      tr_(modulo.NuevaTransaccion(modo, esperaBloqueo)) {}

// The tables go before the transaction their statements run in.
TTransaccionPantalla::~TTransaccionPantalla() {
    for (auto& t : tablas_)
        t.reset();
}

TTablaBD& TTransaccionPantalla::Tabla(TTablaGlobal tabla) {
    std::unique_ptr<TTablaBD>& t = tablas_.at(size_t(tabla));
    if (!t)
        t = modulo_.CrearTabla(tabla, *tr_);
    return *t;
}

void TTransaccionPantalla::Confirmar() { tr_->CommitRetaining(); }

void TTransaccionPantalla::ConfirmarAlCerrar(TTablaBD* tabla) {
    if (tabla && (tabla->State() == datos::dsEdit || tabla->State() == datos::dsInsert))
        tabla->Post();
    Confirmar();
}

void TTransaccionPantalla::Deshacer() {
    for (auto& t : tablas_)
        if (t && t->Active())
            t->Cancel();
    tr_->RollbackRetaining();
    for (auto& t : tablas_)
        if (t && t->Active())
            t->Refrescar();
}
