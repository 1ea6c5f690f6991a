// The transaction pairs on the started data module's station transaction.
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include "platform/Reloj.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the functions that open and close a transaction as a pair. The opening call sets a flag
// that tells whether it started the transaction, and the closing call given that flag ends only
// what its own pair started, undoing whatever was not committed. The tests insert through the data
// module's station transaction and then look through a second connection, which sees committed
// rows only. A scope object that follows the same rule is checked next to the functions.
class Pares : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        prueba::CopiarInstalacion(carpeta_);
        dm_ = std::make_unique<TDMPrincipal>();
        ASSERT_TRUE(dm_->Iniciado()) << mensajes_.join(u'\n').toStdString();
        // The start may leave the store's transaction active; the station's is free.
        ASSERT_FALSE(dm_->IBTranEstacion.InTransaction());
    }
    void TearDown() override {
        // The data module is destroyed before the base fixture is torn down, the reverse of the
        // order in SetUp.
        dm_.reset();
        PruebaConMensajes::TearDown();
    }

    void Insertar(int codigo) {
        fb::Query q(dm_->IBDtbEstacion, dm_->IBTranEstacion,
                    QStringLiteral("INSERT INTO DENOMINACION (CODIGO, VALOR, CLASE) VALUES (:CODIGO, 1000, 'B')"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ExecQuery();
    }
    // The codes another connection sees committed.
    QStringList Guardadas() {
        fb::Database db;
        db.Open(dm_->ConexionEstacion());
        // The tests insert codes from 901 up, so the limit of 900 keeps lower codes out of the
        // result.
        return prueba::Filas(db, QStringLiteral("SELECT CODIGO FROM DENOMINACION WHERE CODIGO >= 900 ORDER BY CODIGO"));
    }

    std::unique_ptr<TDMPrincipal> dm_;
};

TEST_F(Pares, LoConfirmadoQuedaYElFinalDejaLaTransaccionInactiva) {
    bool iniciada = false;
    IniciarTransaccionEstacion(iniciada);
    EXPECT_TRUE(iniciada);
    Insertar(901);
    // CommitRetaining makes the row permanent but keeps the transaction active, so the closing
    // call still has one to end.
    dm_->IBTranEstacion.CommitRetaining();
    TerminarTransaccionEstacion(iniciada);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("901")});
}

TEST_F(Pares, SinConfirmarElFinalNoGuardaNada) {
    bool iniciada = false;
    IniciarTransaccionEstacion(iniciada);
    Insertar(902);
    TerminarTransaccionEstacion(iniciada);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_TRUE(Guardadas().isEmpty());
}

TEST_F(Pares, DentroDeOtraNoIniciaNiTermina) {
    bool deLaVenta = false;
    IniciarTransaccionEstacion(deLaVenta);
    Insertar(903);
    {
        // The flag starts as true so that the check below fails unless the opening call itself
        // clears it.
        bool iniciada = true;
        IniciarTransaccionEstacion(iniciada);
        EXPECT_FALSE(iniciada);
        Insertar(904);
        // With the flag false this call does nothing: 903 and 904 both stay pending in the outer
        // transaction.
        TerminarTransaccionEstacion(iniciada);
    }
    EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
    EXPECT_TRUE(Guardadas().isEmpty());
    {
        // The scope form does the same.
        TParTransaccion par(dm_->IBTranEstacion);
        EXPECT_FALSE(par.Iniciada());
    }
    EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
    dm_->IBTranEstacion.CommitRetaining();
    TerminarTransaccionEstacion(deLaVenta);
    EXPECT_EQ(Guardadas(), (QStringList{QStringLiteral("903"), QStringLiteral("904")}));
}

TEST_F(Pares, ElParDeLaTiendaYElDeAlcanceDesHacenLoNoConfirmado) {
    // The pair reports that it started a transaction only when none is active, so one left over
    // from the start is closed first.
    if (dm_->IBTranAdmin.InTransaction())
        dm_->IBTranAdmin.Commit();
    bool iniciada = false;
    IniciarTransaccionAdmin(iniciada);
    EXPECT_TRUE(iniciada);
    EXPECT_TRUE(dm_->IBTranAdmin.InTransaction());
    TerminarTransaccionAdmin(iniciada);
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());

    try {
        TParTransaccion par(dm_->IBTranEstacion);
        EXPECT_TRUE(par.Iniciada());
        Insertar(905);
        // Unwinding destroys par before the handler is entered, and its destructor ends the
        // transaction without committing, so 905 is lost.
        throw plataforma::Error(QStringLiteral("falla la rutina"));
    } catch (const plataforma::Error&) {
    }
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_TRUE(Guardadas().isEmpty());
}

}  // namespace
