#pragma once
// TTransaccionPantalla: what a back-office screen works in. Each screen owns
// one: a transaction of its own on the store connection and the module's
// table objects bound to it, so its commit and rollback touch only its own
// rows, never what another open screen has posted. Read-only screens ask for
// fb::Transaction::Modo::SoloLectura (their tables refuse edits).
//
// The transaction does not wait for a row that another screen or another
// client holds: the write fails at once with kMensajeBloqueo (TTablaBD), and
// the screen stays usable, since every screen shares the one UI thread.
//
// Leaving scope rolls back what was not committed.
#include "backoffice/core/TablaBD.h"
#include "backoffice/core/UntPsDmglobal.h"

#include <array>
#include <map>
#include <memory>

class TTransaccionPantalla {
public:
    // Opens the store connection when it is closed: raises fb::Error with
    // the engine's message when it cannot.
    explicit TTransaccionPantalla(TDMGlobal& modulo,
                                  fb::Transaction::Modo modo = fb::Transaction::Modo::LecturaConfirmada,
                                  int esperaBloqueo = fb::Transaction::kSinEspera);
    ~TTransaccionPantalla();
    TTransaccionPantalla(const TTransaccionPantalla&) = delete;
    TTransaccionPantalla& operator=(const TTransaccionPantalla&) = delete;

    // This screen's instance of a table, made on first use (closed).
    TTablaBD& Tabla(TTablaGlobal tabla);
    // A table the data module does not define (a plain name, the columns
    // its writes go by: see TTablaBD), bound to this transaction and made on
    // first use (closed); rolled back and read again with the others.
    TTablaBD& Tabla(const QString& tabla, const QStringList& clave = {});
    fb::Transaction& Transaccion() { return *tr_; }
    fb::Database& Base() { return tr_->DB(); }

    // Commit-retaining: what the screen posted becomes everyone's; its
    // tables stay open where they are.
    void Confirmar();
    // As a screen closes: the row a table of its own holds in edit or insert
    // is posted, then Confirmar(). Raises what the post or the commit raised.
    void ConfirmarAlCerrar(TTablaBD* tabla);
    // Pending edits are cancelled, what the screen posted since its last
    // commit is rolled back (the transaction stays), and its open tables read
    // their rows again.
    void Deshacer();

private:
    TDMGlobal& modulo_;
    std::unique_ptr<fb::Transaction> tr_;
    std::array<std::unique_ptr<TTablaBD>, kTablasGlobales> tablas_;
    std::map<QString, std::unique_ptr<TTablaBD>> otras_;
};
