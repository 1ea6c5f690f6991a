#pragma once
// A copy of the shared store with the print data module bound to it (as
// DMImpresion) and the fake printer installed (its PDFs in the test's
// folder), in a test folder of its own whose message boxes are answered
// with their default button and kept (prueba::PruebaConMensajes).
#include "printing/UntPsDMImpresion.h"

#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace prueba {

class TiendaImpresion : public PruebaConMensajes {
protected:
    void SetUp() override;
    void TearDown() override;

    QString ruta_;
    fb::Database db_;
    fb::Transaction tr_{db_};
    TDMImpresion dm_;
    ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<ImpresoraInstalada> instalada_;
};

}  // namespace prueba
