/*
 * Sets up a working print module for each test: the store copy is opened before the tables are
 * bound and DMImpresion is pointed at them, and teardown removes the printer and that pointer
 * before the base class cleans up.
 */
#include "tests/printing/TiendaImpresion.h"

#include "tests/support/BasesCompartidas.h"

namespace prueba {

void TiendaImpresion::SetUp() {
    PruebaConMensajes::SetUp();
    ruta_ = CopiarBase(Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
    db_.Open(ConexionLocal(ruta_));
    dm_.EnlazarTablas(db_, tr_);
    DMImpresion = &dm_;
    auto falsa = std::make_unique<ImpresoraFalsa>();
    impresora_ = falsa.get();
    impresora_->carpetaPdf = carpeta_;
    instalada_ = std::make_unique<ImpresoraInstalada>(std::move(falsa));
}

void TiendaImpresion::TearDown() {
    instalada_.reset();
    DMImpresion = nullptr;
    PruebaConMensajes::TearDown();
}

}  // namespace prueba
