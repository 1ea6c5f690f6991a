// Two back-office clients printing count lists at the same time through the
// loopback server: each list holds its own articles only, neither client's
// other screens see them, and the work table is empty once both are closed.
#include "backoffice/reports/UntPsInfoListaConteo.h"

#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/reports/ArticulosConteo.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DosClientesConteo : public prueba::DosClientesBackroom {
protected:
    void Preparar() override {
        for (const QString& s : prueba::SentenciasArticulosConteo())
            prueba::Ejecutar(inst_.BaseTienda(), s);
    }
    static int Filas(TTransaccionPantalla& t) {
        fb::Query q(t.Base(), t.Transaccion(), QStringLiteral("SELECT COUNT(*) N FROM INVENTARIO_FISICO"));
        q.ExecQuery();
        const int n = q.FieldByName(QStringLiteral("N")).AsInteger();
        q.Close();
        return n;
    }
};

// The work table was one for every user, emptied and committed by each list:
// two users' lists took each other's articles.
TEST_F(DosClientesConteo, CadaClienteListaSoloSusArticulos) {
    QUORVI_REQUIERE_SERVIDOR();
    TParametrosListaConteo p;
    p.fechaExistencias = QDate(2026, 3, 5);
    p.referencia = true;
    auto hoja = std::make_unique<TFrmPsInfoListaConteo>(*a_, std::vector<TArticuloConteo>{{1, 91}, {2, 91}}, p);
    auto tirilla = std::make_unique<TFrmPsInfoListaConteoTirilla>(*b_, std::vector<TArticuloConteo>{{3, 91}}, p);
    // A second list of the first client while both are open.
    auto otra = std::make_unique<TFrmPsInfoListaConteo>(*a_, std::vector<TArticuloConteo>{{3, 91}}, p);
    const QStringList campos{QStringLiteral("NOMBRE"), QStringLiteral("EXISTENCIAS")};
    EXPECT_EQ(prueba::FilasDe(hoja->QryConteo, campos),
              (QStringList{QStringLiteral("Tornillo|-2"), QStringLiteral("Tuerca|0")}));
    EXPECT_EQ(prueba::FilasDe(tirilla->QryConteo, campos), QStringList{QStringLiteral("Jabon|5")});
    EXPECT_EQ(prueba::FilasDe(otra->QryConteo, campos), QStringList{QStringLiteral("Jabon|5")});
    // Nothing was committed: the clients' other screens see no row.
    EXPECT_EQ(Filas(*pa_), 0);
    EXPECT_EQ(Filas(*pb_), 0);
    // Each list prints its own.
    hoja->QuickRep1().Preparar(QSizeF(740, 980));
    tirilla->QuickRep1().Preparar(QSizeF(740, 980));
    const QStringList th = hoja->QuickRep1().TextosPaginas().front(), tt = tirilla->QuickRep1().TextosPaginas().front();
    EXPECT_TRUE(th.contains(QStringLiteral("Tornillo")) && !th.contains(QStringLiteral("Jabon")));
    EXPECT_EQ(tt.filter(QStringLiteral("REF-")), QStringList{QStringLiteral("REF-3 Jabon")});
    hoja.reset();
    tirilla.reset();
    otra.reset();
    pa_.reset();
    pb_.reset();
    EXPECT_EQ(prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT COUNT(*) FROM INVENTARIO_FISICO")), u"0");
}

}  // namespace
