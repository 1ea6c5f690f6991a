#pragma once
// A started till for the timed programs: a copy of the test run's shared
// install (tests/support) in a temporary folder, removed at the end, and its
// data module; message boxes are printed to stderr and answered by default.
#include "till/core/UntPsEstDMPrincipal.h"

#include "platform/Mensajes.h"
#include "tests/support/BasesCompartidas.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace bench {

class CajaBench {
public:
    // False, with the reason on stderr, when the till did not start.
    bool Iniciar() {
        plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
            std::fprintf(stderr, "%s | %s\n", qPrintable(m.titulo), qPrintable(m.texto));
            return m.resultados.value(m.porDefecto);
        });
        prueba::CopiarInstalacion(carpeta_.path());
        dm_ = std::make_unique<TDMPrincipal>();
        if (!dm_->Iniciado())
            std::fprintf(stderr, "la caja no inició\n");
        return dm_->Iniciado();
    }
    TDMPrincipal& DM() { return *dm_; }

private:
    QTemporaryDir carpeta_;
    std::unique_ptr<TDMPrincipal> dm_;
};

}  // namespace bench
