#pragma once
// The fixture of the print tests on a store: a copy of the shared store
// (Base::Tienda) as QVADPS01.PJQ in the test's folder, the print data module
// bound to it and installed as DMImpresion, and the fake printer installed,
// writing each job as a PDF in the test's folder.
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
