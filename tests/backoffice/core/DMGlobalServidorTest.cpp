// Two back-office clients on one store through the loopback server, each
// with its own global data module: the codes they take at once, and a row one
// of them holds.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/core/UntPsDmglobal.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace datos;

namespace {

class DosClientes : public prueba::DosClientesBackroom {
protected:
    // Both clients make a new row of the table in memory.
    std::pair<TTablaBD*, TTablaBD*> Nuevas(TTablaGlobal tabla) {
        TTablaBD* x = &pa_->Tabla(tabla);
        TTablaBD* y = &pb_->Tabla(tabla);
        for (TTablaBD* t : {x, y}) {
            t->Open();
            t->Append();
        }
        return {x, y};
    }
};

// The product's code is checked again before it is posted.
TEST_F(DosClientes, DosProductosALaVezSeGuardanConCodigosDistintos) {
    QUORVI_REQUIERE_SERVIDOR();
    fb::Query(pa_->Base(), pa_->Transaccion(),
              QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"))
        .ExecQuery();
    fb::Query(pa_->Base(), pa_->Transaccion(),
              QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('10', 'Granos')"))
        .ExecQuery();
    pa_->Confirmar();
    auto [x, y] = Nuevas(TTablaGlobal::Producto);
    const int codigo = x->FieldByName(QStringLiteral("CODIGO")).AsInteger();
    EXPECT_EQ(y->FieldByName(QStringLiteral("CODIGO")).AsInteger(), codigo);
    for (TTablaBD* t : {x, y}) {
        t->FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
        t->FieldByName(QStringLiteral("CLASIFICACION")).SetAsString(QStringLiteral("10"));
    }
    ASSERT_TRUE(x->Grabar());
    pa_->Confirmar();
    ASSERT_TRUE(y->Grabar()) << mensajes_.join(u'\n').toStdString();
    pb_->Confirmar();
    EXPECT_EQ(y->FieldByName(QStringLiteral("CODIGO")).AsInteger(), codigo + 1);
}

// The other tables leave a repeated code to their primary key: the second
// post is refused and its row stays to be corrected.
TEST_F(DosClientes, DosUnidadesALaVezLaSegundaSeRechaza) {
    QUORVI_REQUIERE_SERVIDOR();
    auto [x, y] = Nuevas(TTablaGlobal::Unidad);
    EXPECT_EQ(x->FieldByName(QStringLiteral("CODIGO")).AsInteger(),
              y->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    x->FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Del uno"));
    y->FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Del dos"));
    ASSERT_TRUE(x->Grabar());
    pa_->Confirmar();
    try {
        y->Post();
        ADD_FAILURE() << "sin error";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(fb::EsDuplicado(e)) << e.Mensaje().toStdString();
    }
    EXPECT_EQ(y->State(), dsInsert);
    EXPECT_EQ(y->FieldByName(QStringLiteral("NOMBRE")).AsString(), u"Del dos");
}

TEST_F(DosClientes, UnaFilaQueOtroClienteRetieneNoHaceEsperar) {
    QUORVI_REQUIERE_SERVIDOR();
    TTablaBD& x = pa_->Tabla(TTablaGlobal::Turno);
    TTablaBD& y = pb_->Tabla(TTablaGlobal::Turno);
    x.Open();
    y.Open();
    x.Edit();
    x.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Uno"));
    x.Post();
    y.Edit();
    y.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("Dos"));
    // At once: the screen's transaction does not wait for the row.
    EXPECT_EQ(pb_->Transaccion().EsperaBloqueo(), fb::Transaction::kSinEspera);
    EXPECT_FALSE(y.Grabar());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeBloqueo});
    EXPECT_EQ(y.State(), dsEdit);
    pa_->Confirmar();
    EXPECT_TRUE(y.Grabar());
}

}  // namespace
