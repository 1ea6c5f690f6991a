#include "backoffice/core/TransaccionPantalla.h"

TTransaccionPantalla::TTransaccionPantalla(TDMGlobal& modulo, fb::Transaction::Modo modo, int esperaBloqueo)
    : modulo_(modulo),
      tr_(modulo.NuevaTransaccion(modo, esperaBloqueo)) {}

// The tables go before the transaction their statements run in.
TTransaccionPantalla::~TTransaccionPantalla() {
    for (auto& t : tablas_)
        t.reset();
    otras_.clear();
}

TTablaBD& TTransaccionPantalla::Tabla(TTablaGlobal tabla) {
    std::unique_ptr<TTablaBD>& t = tablas_.at(size_t(tabla));
    if (!t)
        t = modulo_.CrearTabla(tabla, *tr_);
    return *t;
}

TTablaBD& TTransaccionPantalla::Tabla(const QString& tabla, const QStringList& clave) {
    std::unique_ptr<TTablaBD>& t = otras_[tabla.toUpper()];
    if (!t)
        t = std::make_unique<TTablaBD>(*tr_, tabla, clave);
    return *t;
}

void TTransaccionPantalla::Confirmar() { tr_->CommitRetaining(); }

void TTransaccionPantalla::ConfirmarAlCerrar(TTablaBD* tabla) {
    if (tabla && (tabla->State() == datos::dsEdit || tabla->State() == datos::dsInsert))
        tabla->Post();
    Confirmar();
}

void TTransaccionPantalla::Deshacer() {
    const auto cada = [this](auto&& hacer) {
        for (auto& t : tablas_)
            if (t && t->Active())
                hacer(*t);
        for (auto& [nombre, t] : otras_)
            if (t->Active())
                hacer(*t);
    };
    cada([](TTablaBD& t) { t.Cancel(); });
    tr_->RollbackRetaining();
    cada([](TTablaBD& t) { t.Refrescar(); });
}
