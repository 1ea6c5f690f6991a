// The refund split of a return or adjustment note over the capture's master
// row (TRepartoDevolucion): which splits each kind of return accepts, what
// goes against the credit, and what code 15 fills in.
#include "till/returns/DevolucionFacturas.h"

#include "till/core/UntPsEstDMPrincipal.h"

#include <gtest/gtest.h>

namespace {

// Drives the refund split against an in-memory sales capture: one negative detail line is
// totalled, the credit state is written on the master row, and TRepartoDevolucion then works on
// that same row. The order is Iniciar, Poner for each part, Aceptar, and Cerrar with the outcome.
// The tests read the DEV_ fields back from the master, so they see what the split left there as
// well as what it returned.
class Reparto : public ::testing::Test {
public:
    void SetUp() override {
        // These two are globals, so they are set again before each document; otherwise a value
        // left by another test could carry over.
        DatosAlmacen = TAlmacen{};
        TipoNumeracion = u'C';
        c_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        c_.Crear();
        c_.NuevoDocumento();
    }
    // A returned invoice of neto (a negative line), with its credit state.
    void Devolucion(double neto, int cartera, int tipoDev, double abonos) {
        datos::TClientDataSet& d = c_.CdsDetalle;
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(-1);
        d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(-neto);
        for (const char* n : {"VR_IVA", "VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
            d.FieldByName(QString::fromLatin1(n)).SetAsFloat(0);
        d.Post();
        c_.TotalizarDocumento();
        datos::TClientDataSet& m = c_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("DEV_CARTERA")).SetAsInteger(cartera);
        m.FieldByName(QStringLiteral("TIPO_DEV")).SetAsInteger(tipoDev);
        m.FieldByName(QStringLiteral("VR_DEV_ABONOS")).SetAsFloat(abonos);
        m.Post();
    }
    double Campo(const char* n) { return c_.CdsMaestro.FieldByName(QString::fromLatin1(n)).AsFloat(); }

    TCapturaVenta c_;
};

TEST_F(Reparto, AceptaSoloLoQueCuadraConSuClase) {
    // On credit with payments only the paid part can be split and the rest goes against the
    // credit: 300000 returned with 100000 paid leaves DEV_CREDITO at 200000, whichever means make
    // up the 100000.
    const struct {
        const char* caso;
        double neto;
        int cartera, tipoDev;
        double abonos;
        std::vector<std::pair<const char*, double>> reparto;
        bool acepta;
        double credito;  // DEV_CREDITO after the acceptance
    } casos[] = {
        {"contado, efectivo y tarjeta", 50000, 0, 1, 0, {{"DEV_EFECTIVO", 30000}, {"DEV_TDEBITO", 20000}}, true, 0},
        {"contado, falta una parte", 50000, 0, 1, 0, {{"DEV_EFECTIVO", 30000}}, false, 0},
        {"contado, de más", 50000, 0, 1, 0, {{"DEV_EFECTIVO", 30000}, {"DEV_VALE", 30000}}, false, 0},
        {"crédito sin abonos", 50000, 1, 3, 0, {}, true, 50000},
        {"crédito con abonos, en efectivo", 300000, 2, 3, 100000, {{"DEV_EFECTIVO", 100000}}, true, 200000},
        // The card part was left out of what stays against the credit, so the
        // note's payments came to more than its total.
        {"crédito con abonos, efectivo y tarjeta",
         300000,
         2,
         3,
         100000,
         {{"DEV_EFECTIVO", 50000}, {"DEV_TCREDITO", 50000}},
         true,
         200000},
        {"crédito con abonos, cheque y vale",
         300000,
         2,
         3,
         100000,
         {{"DEV_CHEQUE", 70000}, {"DEV_VALE", 30000}},
         true,
         200000},
        {"crédito con abonos, menos de lo abonado", 300000, 2, 3, 100000, {{"DEV_EFECTIVO", 60000}}, false, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // Starts a fresh document for each case, as gtest runs SetUp only once for the whole loop.
        SetUp();
        Devolucion(k.neto, k.cartera, k.tipoDev, k.abonos);
        TRepartoDevolucion r(c_);
        // Iniciar returns false when nothing was paid on the credit: there is nothing to split,
        // yet Aceptar still has to be called to put the whole 50000 in DEV_CREDITO.
        EXPECT_EQ(r.Iniciar(), k.cartera != 1);
        for (const auto& [campo, valor] : k.reparto)
            r.Poner(campo, valor);
        EXPECT_EQ(r.Aceptar(), k.acepta);
        EXPECT_DOUBLE_EQ(Campo("DEV_CREDITO"), k.credito);
        // A refused split must leave no partial amounts, so every refund field is back at zero.
        if (!k.acepta) {
            for (const char* c : kCamposDevolucion)
                EXPECT_EQ(Campo(c), 0) << c;
        }
        r.Cerrar(k.acepta);
        EXPECT_FALSE(c_.ReembolsoEnPantalla);
    }
}

TEST_F(Reparto, MostrarPoneCeroYCerrarSinAceptarTambien) {
    Devolucion(50000, 0, 1, 0);
    datos::TClientDataSet& m = c_.CdsMaestro;
    // Leaves 10 in two refund fields, so a start that kept old amounts would show up in
    // DEV_EFECTIVO or in the amount still to refund.
    m.Edit();
    m.FieldByName(QStringLiteral("DEV_EFECTIVO")).SetAsFloat(10);
    m.FieldByName(QStringLiteral("DEV_CREDITO")).SetAsFloat(10);
    m.Post();
    TRepartoDevolucion r(c_);
    r.Iniciar();
    EXPECT_TRUE(c_.ReembolsoEnPantalla);
    EXPECT_EQ(Campo("DEV_EFECTIVO"), 0);
    EXPECT_DOUBLE_EQ(r.FaltaPorDevolver(), 50000);
    r.Poner("DEV_BONO", 5000);
    EXPECT_DOUBLE_EQ(r.FaltaPorDevolver(), 45000);
    r.Cerrar(false);
    EXPECT_EQ(Campo("DEV_BONO"), 0);
    EXPECT_FALSE(c_.ReembolsoEnPantalla);
}

TEST_F(Reparto, Codigo15SoloEnUnaEdicionVacia) {
    Devolucion(50000, 0, 1, 0);
    TRepartoDevolucion r(c_);
    r.Iniciar();
    r.Poner("DEV_EFECTIVO", 20000);
    // The argument is the text of the edit. An empty or zero edit gets the remainder, 50000 -
    // 20000 = 30000, while one that already holds an amount gets an empty string.
    EXPECT_EQ(r.Completar(QString()), QStringLiteral("30000.00"));
    EXPECT_EQ(r.Completar(QStringLiteral("0.00")), QStringLiteral("30000.00"));
    EXPECT_EQ(r.Completar(QStringLiteral("20000.00")), QString());
    r.Poner("DEV_TDEBITO", 30000);
    // Nothing left to refund.
    EXPECT_EQ(r.Completar(QString()), QString());
}

}  // namespace
