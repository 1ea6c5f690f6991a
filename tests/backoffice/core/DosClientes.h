#pragma once
// Two back-office clients on one copy of the shared install through the
// loopback server, each with its own global data module and a screen
// transaction (pa_, pb_). Without the server SetUp does nothing (the test
// asks QUORVI_REQUIERE_SERVIDOR()). Preparar runs on the store database
// before the clients connect.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace prueba {

class DosClientesBackroom : public PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        if (!HayServidor())
            return;
        inst_ = CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        Preparar();
        // The install's "127.0.0.1" is this machine's server: the test's.
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
        basedatos::GenerarClavesFaltantes();
        basedatos::CrearUsuariosBaseDatos(servidor, inst_.BaseTienda(), QStringLiteral("SYSDBA"),
                                          basedatos::ClaveMotor());
        for (auto* m : {&a_, &b_}) {
            *m = std::make_unique<TDMGlobal>();
            ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        }
        pa_ = std::make_unique<TTransaccionPantalla>(*a_);
        pb_ = std::make_unique<TTransaccionPantalla>(*b_);
        ASSERT_TRUE(pa_->Base().DatosConexion().ruta.startsWith(servidor + u':'))
            << pa_->Base().DatosConexion().ruta.toStdString();
    }
    void TearDown() override {
        pa_.reset();
        pb_.reset();
        a_.reset();
        b_.reset();
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
        PruebaConMensajes::TearDown();
    }
    virtual void Preparar() {}

    Instalacion inst_;
    std::unique_ptr<TDMGlobal> a_, b_;
    std::unique_ptr<TTransaccionPantalla> pa_, pb_;
};

}  // namespace prueba
