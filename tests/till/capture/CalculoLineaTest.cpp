// The line engine: the tax arithmetic of one line with the worked numbers,
// withholdings, the VAT exemption of the days without VAT, the VAT bases,
// the item counters, and, on a started till, kits, the electronic gift, the
// post failure and the withholding rows line entry left out.
#include "till/capture/CalculoLinea.h"

#include "tests/till/core/Lineas.h"

#include "common/FncQuorvi.h"
#include "till/core/TransaccionesCaja.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

namespace {

using prueba::Lineas;

// Half a cent: two amounts within it agree to the cent. The unrounded 8403.3613 passes against
// 8403.36, while 8403 does not.
constexpr double kCentavo = 0.005;

// ---- One line's arithmetic ----------------------------------------------------------

struct CasoLinea {
    // GoogleTest builds the name of the generated test from it, through the lambda that closes the
    // table, so it must be unique and hold only letters, digits or underscores. Spaces would be
    // rejected when the tests are registered.
    const char* nombre;
    // Field values by field name, which Nueva puts into the new line. Whatever a case does not
    // name keeps what Nueva gives it.
    QVariantMap linea;
    bool ivaIncluido;
    bool consumoIncluido;
    qint16 redondeoIva;  // the store's code of class I
    // The gross and the base differ only by discounts. With 1190 off a line of 11900, the base is
    // 9000 and the gross 9000 + 1190 = 10190. A transaction discount of 1000 is instead taken from
    // the divided base, so the gross stays at 10000.
    double base, iva, consumo, bruto;
};

class AritmeticaLinea : public ::testing::TestWithParam<CasoLinea> {
protected:
    // DatosRedondeo is global and outlives each test. Without this reset, the case that rounds to
    // the unit would leave its code in force for whatever test runs next in the same process.
    void TearDown() override { DatosRedondeo = TRedondeo{}; }
};

// Runs once per row of the table below on a fresh set of datasets, so that no case sees the lines
// or exemption counts of another.
TEST_P(AritmeticaLinea, DaLaBaseLosImpuestosYElBruto) {
    const CasoLinea& c = GetParam();
    // Has to be set before the computation, which takes the store's rounding from this global and
    // not from an argument.
    DatosRedondeo.RedondeoIva = c.redondeoIva;
    Lineas l;
    // Nueva returns the detail dataset itself, standing on the new and still unposted row, not a
    // copy of the row. A later Nueva on the same Lineas moves this reference to another line.
    auto& d = l.Nueva(c.linea);
    // The consumption flag goes before the VAT flag, the reverse of their order in CasoLinea. Both
    // are bool, so swapping them compiles and shows only in wrong amounts. The arguments after
    // them turn off the CREE self-withholding and the VAT exemption, with a UVT of 0, document
    // type "C" and no electronic document.
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, c.consumoIncluido, c.ivaIncluido, false, false, 0,
                         QStringLiteral("C"), false);
    EXPECT_NEAR(Lineas::Real(d, "VR_BASE"), c.base, kCentavo);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), c.iva, kCentavo);
    EXPECT_NEAR(Lineas::Real(d, "VR_CONSUMO"), c.consumo, kCentavo);
    EXPECT_NEAR(Lineas::Real(d, "VR_BRUTO"), c.bruto, kCentavo);
}

// These two names are also used by kCasosDocumento further down, which is built during static
// initialisation. Objects of one source file are initialised in the order of their definition, so
// both must stay above that table.
const QString T = QStringLiteral("VR_TOTAL");
const QString I = QStringLiteral("TF_IVA");

// Taxes included as rates are divided out together: 12300 / (1 + 0.19 + 0.04) = 10000, then 1900
// and 400. Consumption by value is subtracted first: 3720 - 3 × 50 = 3570, and 3570 / 1.19 = 3000.
// A line discount comes off before the division: (11900 - 1190) / 1.19 = 9000. When VAT is
// included and nothing is discounted, base and taxes add up to the total even when rounded: 8403 +
// 1597 = 10000.
INSTANTIATE_TEST_SUITE_P(
    Casos, AritmeticaLinea,
    ::testing::Values(
        CasoLinea{"IvaIncluido", {{T, 11900}, {I, 19}}, true, false, 1, 10000, 1900, 0, 10000},
        CasoLinea{"IvaIncluidoConCentavos", {{T, 10000}, {I, 19}}, true, false, 1, 8403.36, 1596.64, 0, 8403.36},
        CasoLinea{"IvaRedondeadoALaUnidad", {{T, 10000}, {I, 19}}, true, false, 2, 8403, 1597, 0, 8403},
        CasoLinea{"IvaSinIncluir", {{T, 10000}, {I, 19}}, false, false, 1, 10000, 1900, 0, 10000},
        CasoLinea{"AmbosIncluidosPorcentaje",
                  {{T, 12300},
                   {I, 19},
                   {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("P")},
                   {QStringLiteral("TF_CONSUMO"), 4}},
                  true,
                  true,
                  1,
                  10000,
                  1900,
                  400,
                  10000},
        // The full VAT rate on a base from which only the consumption was divided out.
        CasoLinea{"SoloConsumoIncluido",
                  {{T, 10800},
                   {I, 19},
                   {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("P")},
                   {QStringLiteral("TF_CONSUMO"), 8}},
                  false,
                  true,
                  1,
                  10000,
                  1900,
                  800,
                  10000},
        CasoLinea{"ConsumoPorValor",
                  {{T, 3720},
                   {I, 19},
                   {QStringLiteral("CANTIDAD"), 3},
                   {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("V")},
                   {QStringLiteral("VR_CONSUMO_UND"), 50}},
                  true,
                  true,
                  1,
                  3000,
                  570,
                  150,
                  3000},
        CasoLinea{"DescuentoDeLinea",
                  {{T, 11900}, {I, 19}, {QStringLiteral("VR_DESCUENTO"), 1190}},
                  true,
                  false,
                  1,
                  9000,
                  1710,
                  0,
                  10190},
        // A transaction discount keeps the divided base: no exact split.
        CasoLinea{"DescuentoDeTransaccion",
                  {{T, 11900}, {I, 19}, {QStringLiteral("DTO_TRAN_ADICIONAL"), 1000}},
                  true,
                  false,
                  1,
                  9000,
                  1710,
                  0,
                  10000},
        CasoLinea{
            "DescuentoTotalDeTransaccion",
            {{T, 11900}, {I, 19}, {QStringLiteral("DTO_TRAN_ADICIONAL"), 500}, {QStringLiteral("DTO_TOTAL_TRAN"), 500}},
            true,
            false,
            1,
            9000,
            1710,
            0,
            10000}),
    [](const ::testing::TestParamInfo<CasoLinea>& i) { return std::string(i.param.nombre); });

// "S" marks a gift whose amounts were already moved to its OFE fields. Computing it again would
// bring back a base of 10000 from the total of 11900. The base is the telling check here, since
// the VAT would come out as 1900 either way.
TEST(CalcularValoresLinea, UnRegaloElectronicoYaMovidoNoSeRecalcula) {
    Lineas l;
    auto& d = l.Nueva({{T, 11900},
                       {I, 19},
                       {QStringLiteral("OBSEQUIO_FE"), QStringLiteral("S")},
                       {QStringLiteral("VR_BASE"), 0},
                       {QStringLiteral("VR_IVA"), 1900}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, true, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_EQ(Lineas::Real(d, "VR_BASE"), 0);
    EXPECT_EQ(Lineas::Real(d, "VR_IVA"), 1900);
}

// PORCREE is a percentage: 0.4 % of 100000 is 400. The second call works on the same line with the
// flag off, so the engine has to write a zero over the 400 and not just skip the field.
TEST(CalcularValoresLinea, LaAutorretencionCreeSoloCuandoLaTiendaLaCalcula) {
    Lineas l;
    auto& d = l.Nueva({{T, 100000}, {QStringLiteral("PORCREE"), 0.4}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, true, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_NEAR(Lineas::Real(d, "VALOR_CREE"), 400, kCentavo);
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_EQ(Lineas::Real(d, "VALOR_CREE"), 0);
}

// ---- Withholdings -----------------------------------------------------------------

TEST(Retenciones, ElIcaPorMilYLaFuenteVanASusFilasYElIvaRetenidoALaLinea) {
    // Three withholdings with three scales and two destinations. The income and ICA amounts go to
    // rows of their own sets, while the withheld VAT stays in the line.
    Lineas l;
    auto& d = l.Nueva({{T, 100000},
                       {I, 19},
                       {QStringLiteral("CODIGO_CONCEPTO"), 101},
                       {QStringLiteral("SUBCODIGO"), 1},
                       {QStringLiteral("TIPO_RETEICA"), 1},
                       {QStringLiteral("TF_RETEICA"), 11.04},
                       {QStringLiteral("TIPO_RETEIVA"), 1},
                       {QStringLiteral("TF_RETEIVA"), 15},
                       {QStringLiteral("TIPO_RETEFUENTE"), 1},
                       {QStringLiteral("TF_RETEFUENTE"), 2.5}});
    // Ties the withholding rows to the line: they are found by code, subcode and this number, so a
    // row with another number would not be the line's.
    const qint32 consecutivo = d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    // The row goes in with its rate but without the withheld amount or the line's total, so the
    // 2500 and 100000 checked below can only come from the computation.
    l.reteFuente.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, 2.5, 0});
    l.reteIca.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, 11.04, 0});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_NEAR(Lineas::Real(d, "VR_RETEIVA"), 2850, kCentavo);  // 15 % of the VAT of 19000
    EXPECT_EQ(Lineas::Real(d, "VR_RETEFUENTE"), 0);              // in its row, not in the line
    // ICA rates are per thousand: 100000 × 11.04 / 1000 = 1104. Taken as a percentage it would be
    // 11040.
    EXPECT_NEAR(Lineas::Real(l.reteIca, "VR_RETEICA"), 1104, kCentavo);
    EXPECT_EQ(Lineas::Real(l.reteIca, "VR_TOTAL"), 100000);
    EXPECT_NEAR(Lineas::Real(l.reteFuente, "VR_RETEFUENTE"), 2500, kCentavo);
    EXPECT_EQ(Lineas::Real(l.reteFuente, "VR_TOTAL"), 100000);
}

// VAT on 10000 is 1900, and 15 % of that is 285. Withholding on the base instead would give 1500.
TEST(Retenciones, ElIvaRetenidoEsSobreElIva) {
    Lineas l;
    auto& d = l.Nueva({{T, 10000}, {I, 19}, {QStringLiteral("TIPO_RETEIVA"), 1}, {QStringLiteral("TF_RETEIVA"), 15}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_NEAR(Lineas::Real(d, "VR_RETEIVA"), 285, kCentavo);
}

// The same line as in the previous test but with type 2. A rate alone is not enough: only type 1
// withholds here. The engine itself writes type 2 on a kit component whose classification has no
// withholding.
TEST(Retenciones, UnTipoDistintoDeUnoNoCalcula) {
    Lineas l;
    auto& d = l.Nueva({{T, 10000}, {I, 19}, {QStringLiteral("TIPO_RETEIVA"), 2}, {QStringLiteral("TF_RETEIVA"), 15}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_EQ(Lineas::Real(d, "VR_RETEIVA"), 0);
}

// ---- VAT exemption ------------------------------------------------------------------

class Exencion : public ::testing::Test {
protected:
    // A line of a VAT-exemption day in an electronic document: UVT 40000,
    // a cap of 3 UVT per unit, classification "0101".
    datos::TClientDataSet& Linea(double cantidad, double total, int codigo) {
        // Enters the line and computes it at once, leaving it unposted. The caller has to post it
        // before editing it again. The total is taken without VAT included, so it is also the
        // base.
        auto& d = l.Nueva({{T, total},
                           {I, 19},
                           {QStringLiteral("CANTIDAD"), cantidad},
                           {QStringLiteral("CODIGO_CONCEPTO"), codigo},
                           {QStringLiteral("SUBCODIGO"), 1},
                           {QStringLiteral("TOPE_UVT"), 3},
                           {QStringLiteral("CLASIFICACION"), QStringLiteral("0101")}});
        Calcular(d);
        return d;
    }
    void Calcular(datos::TClientDataSet& d) {
        // The exemption needs both the flag before the UVT value, for the day, and the last one,
        // for the electronic document. Each is true here;
        // SinDocumentoElectronicoOTipoNNoHayExencion calls the engine directly to vary the
        // conditions.
        CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, true, 40000,
                             QStringLiteral("C"), true);
    }
    Lineas l;
};

TEST_F(Exencion, BajoElTopeLaLineaEsExentaYSuCantidadCuenta) {
    auto& d = Linea(2, 2000, 101);  // base 1000 a unit, cap 3 × 40000 × 2 = 240000
    EXPECT_EQ(Lineas::Real(d, "VR_IVA"), 0);
    // The VAT the line would have carried, 2000 × 19 % = 380, is kept apart together with its
    // rate, while the line's own VAT is zero.
    EXPECT_NEAR(Lineas::Real(d, "VALOR_IVA_EXENCION"), 380, kCentavo);
    EXPECT_EQ(Lineas::Real(d, "TARIFA_IVA_EXENCION"), 19);
    EXPECT_EQ(d.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger(), 1);
    ASSERT_EQ(l.exencion.RecordCount(), 1);
    EXPECT_EQ(Lineas::Real(l.exencion, "CANTIDAD_EXENCION"), 2);
    // A filter left on the shared exemption set would hide rows from the next line's count and
    // from whoever reads the set afterwards.
    EXPECT_FALSE(l.exencion.Filtered());
    d.Post();

    // Recomputed unchanged, it stays exempt.
    d.Edit();
    // The line's two units are already in the exemption set. If this second computation counted
    // them again beside themselves, the classification would reach four units and the line would
    // be taxed.
    Calcular(d);
    EXPECT_EQ(Lineas::Real(d, "VR_IVA"), 0);
    EXPECT_EQ(d.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger(), 1);
    d.Post();

    // Two more units of the classification make four: the new line is taxed.
    auto& otra = Linea(2, 2000, 102);
    // Price is not the reason here: 1000 a unit is far below the cap of 120000. What differs from
    // the first line is the accumulated quantity, where two units pass and four do not. The VAT is
    // then the ordinary 2000 × 19 % = 380.
    EXPECT_NEAR(Lineas::Real(otra, "VR_IVA"), 380, kCentavo);
    EXPECT_EQ(otra.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger(), 0);
    EXPECT_EQ(Lineas::Real(otra, "VALOR_IVA_EXENCION"), 0);
    // The total includes the two units of the line that was taxed, so being refused the exemption
    // does not take a line's quantity out of the set.
    EXPECT_EQ(l.exencion.AggregateByName(QStringLiteral("CANTIDAD_TOTAL")).AsFloat(), 4);
}

// A line recomputed above the cap kept its exemption marks while it was taxed.
TEST_F(Exencion, SobreElTopeSeGravaYPierdeLasMarcas) {
    // Starts exempt on purpose, 1000 being below 120000. The ASSERT guards the point of the test:
    // without marks to begin with, finding none at the end would prove nothing.
    auto& d = Linea(1, 1000, 101);
    ASSERT_EQ(d.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger(), 1);
    d.FieldByName(T).SetAsFloat(200000);  // above 3 × 40000
    // One unit at 200000 exceeds 3 × 40000 = 120000, so the whole amount is taxed, 200000 × 19 % =
    // 38000, and not just the part over the cap.
    Calcular(d);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), 38000, kCentavo);
    EXPECT_EQ(d.FieldByName(QStringLiteral("EXENCION_IVA")).AsInteger(), 0);
    EXPECT_EQ(Lineas::Real(d, "VALOR_IVA_EXENCION"), 0);
}

TEST_F(Exencion, SinDocumentoElectronicoOTipoNNoHayExencion) {
    // A line of 1000 that is well below the cap on an exemption day. Each of the two calls takes
    // away one condition, first the electronic document and then the document type, and either is
    // enough to leave the VAT at 190.
    auto& d = l.Nueva({{T, 1000},
                       {I, 19},
                       {QStringLiteral("TOPE_UVT"), 3},
                       {QStringLiteral("CLASIFICACION"), QStringLiteral("0101")}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, true, 40000, QStringLiteral("C"),
                         false);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), 190, kCentavo);
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, true, 40000, QStringLiteral("N"),
                         true);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), 190, kCentavo);
    // A line that cannot be exempt must not add units to the count either, or it would use up the
    // quantity of lines that can.
    EXPECT_TRUE(l.exencion.IsEmpty());
}

// The return depends on the mark EXENCION_IVA_DEV alone: the call says it is not an exemption day
// and passes a UVT of 0. Without the mark, the VAT would be -190. The base keeps the negative sign
// of the return.
TEST_F(Exencion, UnArticuloExentoDevueltoNoLlevaIva) {
    auto& d = l.Nueva({{T, -1000}, {I, 19}, {QStringLiteral("CANTIDAD"), -1}, {QStringLiteral("EXENCION_IVA_DEV"), 1}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    EXPECT_EQ(Lineas::Real(d, "VR_IVA"), 0);
    EXPECT_NEAR(Lineas::Real(d, "VR_BASE"), -1000, kCentavo);
}

// ---- VAT bases and item counters -----------------------------------------------------

TEST(BasesIva, SeAcumulanPorTarifaYSeQuitanYPonenSinCrearTarifas) {
    Lineas l;
    auto& d = l.Nueva({{T, 10000}, {I, 19}});
    CalcularValoresLinea(d, l.reteFuente, l.reteIca, l.exencion, false, false, false, false, 0, QStringLiteral("C"),
                         false);
    // The first call creates the row of the 19 % rate and the second adds to it, which gives one
    // row of 2 × 10000 and 2 × 1900. Accumulating is what creates rates; the functions used below
    // only change rows that exist.
    AcumularBaseIva(l.bases, d);
    AcumularBaseIva(l.bases, d);
    ASSERT_EQ(l.bases.RecordCount(), 1);
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 20000);
    EXPECT_NEAR(Lineas::Real(l.bases, "VALOR"), 3800, kCentavo);

    // "R" takes the line's current amounts out and "S" puts them back. The pair is only symmetric
    // while the line keeps the same values in between.
    ActualizarBasesLinea(QStringLiteral("R"), d, l.bases, l.kit);
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 10000);
    ActualizarBasesLinea(QStringLiteral("S"), d, l.bases, l.kit);
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 20000);

    // The arguments are the VAT amount, the rate and the base, in that order: 50 is 5 % of 1000.
    SumarBaseTarifa(QStringLiteral("S"), l.bases, 50, 5, 1000);
    EXPECT_EQ(l.bases.RecordCount(), 1);  // no row for 5 %
}

TEST(BasesIva, UnKitSeAplicaPorSusComponentes) {
    Lineas l;
    // Both rates need their row from the start, because taking a line out of the bases does not
    // create any.
    l.bases.AppendRecord({0.0, 5000, 0});
    l.bases.AppendRecord({19.0, 1000, 190});
    // Components of line 7 and of another kit line.
    l.kit.AppendRecord({7, 1, 101, 1, 1, 2, 4000, 0, 4000, 0, 0});
    // This component had VAT included, so its base of 1000 and its total of 1190 differ. The bases
    // must lose 1000 and 190, not the total.
    l.kit.AppendRecord({7, 2, 102, 1, 1, 1, 1000, 0, 1190, 0, 19, 0, 0, 190});
    l.kit.AppendRecord({8, 1, 103, 1, 1, 1, 999, 0, 999, 0, 0});
    // Type "K" is what makes the engine go to the components. The line itself is given no rate or
    // amounts, so nothing could be subtracted from its own fields.
    auto& d = l.Nueva({{QStringLiteral("CONSECUTIVO"), 7}, {QStringLiteral("TIPO"), QStringLiteral("K")}});
    ActualizarBasesLinea(QStringLiteral("R"), d, l.bases, l.kit);
    ASSERT_TRUE(l.bases.Locate(QStringLiteral("TARIFA"), {0.0}));
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 1000);
    ASSERT_TRUE(l.bases.Locate(QStringLiteral("TARIFA"), {19.0}));
    // A rate whose amounts reach zero keeps its row, ready for a later "S" to add to it.
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 0);
    EXPECT_EQ(Lineas::Real(l.bases, "VALOR"), 0);
    EXPECT_FALSE(l.kit.Filtered());
    EXPECT_EQ(l.kit.RecordCount(), 3);
}

TEST(MarcarItemsLinea, MarcaFacturadosYDevueltos) {
    Lineas l;
    auto& d = l.Nueva({});
    MarcarItemsLinea(d);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ITEMS_FAC")).AsInteger(), 1);
    // The other counter stays null rather than 0, so a reader of these fields has to expect nulls.
    EXPECT_TRUE(d.FieldByName(QStringLiteral("ITEMS_DEV")).IsNull());
    d.Post();

    // The sign of the quantity decides: a negative one marks the line as returned.
    auto& devuelta = l.Nueva({{QStringLiteral("CANTIDAD"), -1}});
    MarcarItemsLinea(devuelta);
    EXPECT_EQ(devuelta.FieldByName(QStringLiteral("ITEMS_DEV")).AsInteger(), 1);
    devuelta.Post();

    // A line of CLASE 3 is not counted as an invoiced item, whatever its quantity.
    auto& comentario = l.Nueva({{QStringLiteral("CLASE"), 3}});
    MarcarItemsLinea(comentario);
    EXPECT_TRUE(comentario.FieldByName(QStringLiteral("ITEMS_FAC")).IsNull());
}

// ---- On a started till ------------------------------------------------------------------

class LineaEnCaja : public prueba::CajaConLineas {
protected:
    // Gives every test on the started till the same products, taxes and kit template in the
    // station database, which the engine reads to expand kits and to build withholding rows.
    void SetUp() override {
        CajaConLineas::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check,
        // the inserts would go on against a till that did not start.
        if (HasFatalFailure())
            return;
        // Kit 900/1: two units of product 101 at 1000 and one of 102 at 500;
        // classification 01 withholds 2.5 % at the source from a base of 27000.
        EnEstacion(
            {"INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, IMP_TARIFA, IMP_BASE) "
             "VALUES (71, 'RETEFUENTE COMPRAS', 1, 1, 2.5, 27000)",
             "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL, RETEFUENTE) VALUES ('01', 'VARIOS', 1, 71)",
             "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'OTROS', 1)",
             "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA, IVA_INCLUIDO, "
             "CLASE_CONSUMO, VALOR_CONSUMO) VALUES (101, 1, 'TORNILLO', '01', 0, 'N', 'N', 0)",
             "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA, IVA_INCLUIDO, "
             "CLASE_CONSUMO, VALOR_CONSUMO) VALUES (102, 1, 'TUERCA', '02', 19, 'S', 'N', 0)",
             "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA, IVA_INCLUIDO, "
             "CLASE_CONSUMO, VALOR_CONSUMO) VALUES (900, 1, 'JUEGO', '02', 0, 'N', 'N', 0)",
             "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD, "
             "VALOR) VALUES (900, 1, 101, 1, 1, 2, 1000)",
             "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD, "
             "VALOR) VALUES (900, 1, 102, 1, 1, 1, 500)"});
    }

    // The three flags after the sets are withholdings, consumption included and VAT included, in
    // that order. The last two stay false: for a kit, whether VAT is included comes from each
    // component's product, as with 102, whose IVA_INCLUIDO is 'S'.
    void Calcular(datos::TClientDataSet& d, const QString& modo = QStringLiteral("A"), bool conRetenciones = false) {
        CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, conRetenciones, false, false,
                      modo, true, false, false, false);
    }
    // Two kits of 2 × 1000 + 500 = 2500 each, hence the total of 5000. The values of the caller
    // are set last and so replace these. The line is returned unposted and not yet computed.
    datos::TClientDataSet& Kit(const QVariantMap& valores = {}) {
        auto& d = l.Nueva({{QStringLiteral("TIPO"), QStringLiteral("K")},
                           {QStringLiteral("CODIGO_CONCEPTO"), 900},
                           {QStringLiteral("SUBCODIGO"), 1},
                           {QStringLiteral("CANTIDAD"), 2},
                           {T, 5000},
                           {QStringLiteral("CLASIFICACION"), QStringLiteral("02")}});
        Lineas::Fijar(d, valores);
        return d;
    }
    // Finds the first component with that number in the whole set and moves its cursor there. With
    // more than one kit in the set, filter it by CONSECUTIVO_M first, or the answer may belong to
    // another kit. It uses EXPECT because ASSERT does not compile in a function that returns a
    // value.
    double Componente(int k, const char* campo) {
        EXPECT_TRUE(l.kit.Locate(QStringLiteral("CONSECUTIVO_KIT"), {k}));
        return Lineas::Real(l.kit, campo);
    }

    Lineas l;
};

TEST_F(LineaEnCaja, UnKitSeExpandeEnSusComponentesYSumaEnLaLinea) {
    auto& d = Kit();
    Calcular(d);
    ASSERT_EQ(l.kit.RecordCount(), 2);
    // Two kits by two units each in the template give 4 units, and 4 × 1000 = 4000.
    EXPECT_EQ(Componente(1, "CANTIDAD"), 4);
    EXPECT_EQ(Componente(1, "VR_TOTAL"), 4000);
    EXPECT_EQ(Componente(2, "CANTIDAD"), 2);
    EXPECT_EQ(Componente(2, "VR_TOTAL"), 1000);
    EXPECT_NEAR(Componente(2, "VR_IVA"), 159.66, kCentavo);  // 1000 with 19 % included
    EXPECT_EQ(d.State(), datos::dsInsert);                   // the kit line is left unposted
    EXPECT_EQ(Lineas::Real(d, "VR_TOTAL"), 5000);
    // The line adds up its components: 4000 without VAT plus 1000 / 1.19 = 840.34. Base and VAT
    // together return to the total of 5000.
    EXPECT_NEAR(Lineas::Real(d, "VR_BASE"), 4840.34, kCentavo);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), 159.66, kCentavo);
    EXPECT_EQ(l.bases.RecordCount(), 2);  // rates 0 and 19
    // No caller held a station transaction here, so whatever the engine opened to read the
    // template must be closed when it returns.
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());

    // A second computation reuses the components.
    Calcular(d);
    // Expanding the kit again would leave four components and double the line's amounts.
    EXPECT_EQ(l.kit.RecordCount(), 2);
    EXPECT_EQ(Lineas::Real(d, "VR_TOTAL"), 5000);
    EXPECT_NEAR(Lineas::Real(d, "VR_IVA"), 159.66, kCentavo);
}

// The rate is copied to each component and applied to its own total: 10 % of 4000 and of 1000. The
// amounts add up to 500, which is 10 % of the kit.
TEST_F(LineaEnCaja, ElDescuentoPorcentualDelKitVaACadaComponente) {
    auto& d = Kit({{QStringLiteral("CLASE_DESCUENTO"), QStringLiteral("P")}, {QStringLiteral("TF_DESCUENTO"), 10}});
    Calcular(d);
    EXPECT_EQ(Componente(1, "VR_DESCUENTO"), 400);
    EXPECT_EQ(Componente(2, "VR_DESCUENTO"), 100);
    EXPECT_EQ(Componente(1, "TF_DESCUENTO"), 10);
}

// A new kit shared no transaction discount: its components had no base yet.
TEST_F(LineaEnCaja, UnKitNuevoReparteElDescuentoDeTransaccionDesdeElPrimerCalculo) {
    auto& d = Kit({{QStringLiteral("DTO_TRAN_ADICIONAL"), 500}});
    Calcular(d);
    // Base shares: 4000 and 840.34 of 4840.34.
    EXPECT_NEAR(Componente(1, "DTO_TRAN_ADICIONAL"), 500 * 4000 / 4840.336, 0.01);
    EXPECT_NEAR(Componente(1, "VR_BASE"), 4000 - 500 * 4000 / 4840.336, 0.01);
    const double suma = Componente(1, "DTO_TRAN_ADICIONAL") + Componente(2, "DTO_TRAN_ADICIONAL");
    EXPECT_NEAR(suma, 500, 0.01);
    // The discount lowers the kit's base by its full 500, to 4340.34. The tolerance is wider
    // because the two shares are added after being worked out separately.
    EXPECT_NEAR(Lineas::Real(d, "VR_BASE"), 4840.34 - 500, 0.02);

    // On the total with taxes ("D") with a rate: each component its part.
    auto& conTasa = Kit({{QStringLiteral("TF_DTO_TRAN_ADICIONAL"), 10}});
    // In mode "D" the 10 % applies to each total with its taxes, 4000 and 1000. The second
    // component shows the difference, as 10 % of its base would be only 84.03.
    Calcular(conTasa, QStringLiteral("D"));
    // The set now holds the components of both kits, numbered 1 and 2 in each. Without the filter,
    // Componente could read the first kit's.
    l.kit.SetFilter(
        QStringLiteral("CONSECUTIVO_M = %1").arg(conTasa.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger()));
    l.kit.SetFiltered(true);
    EXPECT_EQ(Componente(1, "DTO_TRAN_ADICIONAL"), 400);
    EXPECT_EQ(Componente(2, "DTO_TRAN_ADICIONAL"), 100);
}

// A kit recomputed added its VAT withholding to the last computation's.
TEST_F(LineaEnCaja, LasRetencionesDelKitNoSeAcumulanAlRecalcular) {
    l.maestro.Edit();
    // The document itself has to ask for the income withholding in its header; the test sets this
    // together with the flag passed to CalcularLinea.
    l.maestro.FieldByName(QStringLiteral("CAL_RETEFUENTE")).SetAsString(QStringLiteral("S"));
    l.maestro.Post();
    auto& d = Kit();
    Calcular(d, QStringLiteral("A"), true);
    EXPECT_EQ(Componente(1, "TIPO_RETEFUENTE"), 1);
    EXPECT_NEAR(Componente(1, "VR_RETEFUENTE"), 100, kCentavo);  // 2.5 % of 4000
    EXPECT_EQ(Componente(2, "TIPO_RETEFUENTE"), 2);              // classification 02 has none
    // The kit's row of the income withholding, which line entry did not make.
    ASSERT_EQ(l.reteFuente.RecordCount(), 1);
    EXPECT_NEAR(Lineas::Real(l.reteFuente, "VR_RETEFUENTE"), 100, kCentavo);
    // BASE carries IMP_BASE of the tax that classification 01 points to. It is not the amount the
    // 100 was worked out on, which is 4000.
    EXPECT_EQ(Lineas::Real(l.reteFuente, "BASE"), 27000);
    EXPECT_EQ(Lineas::Real(l.reteFuente, "VR_TOTAL"), 5000);  // the kit's total
    // The second computation has to start its sums from zero and find the existing row again.
    // Adding to what was stored would give 200, and a second row would count the withholding
    // twice.
    Calcular(d, QStringLiteral("A"), true);
    EXPECT_EQ(l.reteFuente.RecordCount(), 1);
    EXPECT_NEAR(Lineas::Real(l.reteFuente, "VR_RETEFUENTE"), 100, kCentavo);
    EXPECT_NEAR(Lineas::Real(d, "VR_BASE"), 4840.34, kCentavo);
}

// A line loaded with its withholding marked but without its row lost it.
TEST_F(LineaEnCaja, UnaFilaDeRetencionQueFaltaSeCrea) {
    // The line says that it withholds, with type and rate, but nothing is put in reteFuente. It is
    // also computed with the withholdings flag off, so the row depends on the line's own mark.
    auto& d = l.Nueva({{T, 100000},
                       {QStringLiteral("CODIGO_CONCEPTO"), 101},
                       {QStringLiteral("SUBCODIGO"), 1},
                       {QStringLiteral("CLASIFICACION"), QStringLiteral("01")},
                       {QStringLiteral("TIPO_RETEFUENTE"), 1},
                       {QStringLiteral("TF_RETEFUENTE"), 2.5}});
    Calcular(d);
    ASSERT_EQ(l.reteFuente.RecordCount(), 1);
    EXPECT_EQ(l.reteFuente.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 101);
    EXPECT_EQ(l.reteFuente.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(),
              d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
    EXPECT_EQ(Lineas::Real(l.reteFuente, "VR_RETEFUENTE"), 2500);
    EXPECT_EQ(Lineas::Real(l.reteFuente, "TARIFA"), 2.5);
    // The line does not carry this minimum. It can only come from the station tables, through
    // classification 01 and its tax 71. BASE_CADENA holds the same amount as text, without
    // decimals.
    EXPECT_EQ(Lineas::Real(l.reteFuente, "BASE"), 27000);
    EXPECT_EQ(l.reteFuente.FieldByName(QStringLiteral("BASE_CADENA")).AsString(), QStringLiteral("27000"));
    EXPECT_TRUE(l.reteIca.IsEmpty());  // not marked for ICA
    // Recomputed, the row is updated, not repeated.
    Calcular(d);
    EXPECT_EQ(l.reteFuente.RecordCount(), 1);
}

TEST_F(LineaEnCaja, UnaLineaNormalSePublicaYQuedaEnEdicion) {
    auto& d = l.Nueva({{T, 11900}, {I, 19}});
    // Here VAT is included, so 11900 gives a base of 10000.
    CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, true,
                  QStringLiteral("A"), true, false, false, false);
    EXPECT_EQ(d.State(), datos::dsEdit);
    // OldValue is what the row held when the current edit began. Finding 10000 there shows that
    // the computed values were posted before the line was opened again, and are not merely
    // pending.
    EXPECT_EQ(d.FieldByName(QStringLiteral("VR_BASE")).OldValue().toDouble(), 10000);
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 10000);
    d.Post();

    // A line kept out of the VAT bases.
    auto& excluida = l.Nueva({{T, 500}, {I, 5}, {QStringLiteral("IVA_EXCLUIDO"), QStringLiteral("S")}});
    CalcularLinea(excluida, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, false,
                  QStringLiteral("A"), true, false, false, false);
    // The excluded line has a rate of 5 % that no other line uses, so had it been accumulated, a
    // second row would appear.
    EXPECT_EQ(l.bases.RecordCount(), 1);
}

TEST_F(LineaEnCaja, UnRegaloDeFacturaElectronicaPasaASusCamposOfe) {
    // "C" is a gift still to be moved. The engine computes it as an ordinary line, copies gross,
    // base and total to the OFE fields, sets the originals to zero and changes the mark to "S",
    // which keeps a later computation from undoing the move.
    auto& d = l.Nueva({{T, 11900}, {I, 19}, {QStringLiteral("OBSEQUIO_FE"), QStringLiteral("C")}});
    CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, true,
                  QStringLiteral("A"), false, false, true, false);
    EXPECT_EQ(d.FieldByName(QStringLiteral("OBSEQUIO_FE")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(Lineas::Real(d, "VR_BRUTO_OFE"), 10000);
    EXPECT_EQ(Lineas::Real(d, "VR_BASE_OFE"), 10000);
    EXPECT_EQ(Lineas::Real(d, "VR_TOTAL_OFE"), 11900);
    EXPECT_EQ(Lineas::Real(d, "VR_BRUTO"), 0);
    EXPECT_EQ(Lineas::Real(d, "VR_BASE"), 0);
    EXPECT_EQ(Lineas::Real(d, "VR_TOTAL"), 0);
    // The VAT is the exception: it stays in the line even though the gift no longer has a base or
    // a total.
    EXPECT_EQ(Lineas::Real(d, "VR_IVA"), 1900);
}

TEST_F(LineaEnCaja, UnValorQueLaLineaNoAdmiteAvisaYAborta) {
    auto& d = l.Nueva({{T, 10000}, {I, 19}});
    CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, false,
                  QStringLiteral("A"), true, false, false, false);
    // A valid version has to be stored first, because the test checks that the line falls back to
    // it. The handler is installed only after this, since it rejects every post from then on.
    d.Post();
    l.detalle.BeforePost = [](datos::TDataSet&) {
        throw datos::ErrorDatos(datos::ErrorDatos::Tipo::ValorNoValido, QStringLiteral("fuera de rango"));
    };
    d.Edit();
    d.FieldByName(T).SetAsFloat(20000);
    // The data error does not reach the caller as such. The engine shows its message, drops the
    // edit and throws Abortado, which tells the caller to stop because the line was not changed.
    EXPECT_THROW(CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, false,
                               QStringLiteral("A"), false, false, false, false),
                 datos::Abortado);
    // Comparing the whole list also checks that the user is warned exactly once.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Caja Punto de Venta | ") + kValorLineaNoValido});
    // Back in browse state, the line holds no pending edit that a later post could store by
    // accident.
    EXPECT_EQ(d.State(), datos::dsBrowse);
    EXPECT_EQ(Lineas::Real(d, "VR_TOTAL"), 10000);  // its stored values stay
    EXPECT_EQ(Lineas::Real(d, "VR_BASE"), 10000);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

// A line that could not be posted left its new values in the VAT bases.
TEST_F(LineaEnCaja, UnaLineaRechazadaNoQuedaEnLasBases) {
    // Unlike the previous test, the line has never been stored, so its amounts must not be left in
    // the bases.
    auto& d = l.Nueva({{T, 10000}, {I, 19}});
    l.detalle.BeforePost = [](datos::TDataSet&) {
        throw datos::ErrorDatos(datos::ErrorDatos::Tipo::ValorNoValido, QStringLiteral("fuera de rango"));
    };
    EXPECT_THROW(CalcularLinea(d, l.kit, l.bases, l.maestro, l.reteFuente, l.reteIca, l.exencion, false, false, false,
                               QStringLiteral("A"), true, false, false, false),
                 datos::Abortado);
    // The row of the 19 % rate survives with both amounts back at zero: the contribution is
    // reversed but the rate is not deleted.
    ASSERT_EQ(l.bases.RecordCount(), 1);
    EXPECT_EQ(Lineas::Real(l.bases, "BASE"), 0);
    EXPECT_EQ(Lineas::Real(l.bases, "VALOR"), 0);
}

// ---- A document of many lines ------------------------------------------------------

// The values of the lines of one kind; the n-th line of a document adds n to
// its total, so that no two lines are alike.
struct CasoDocumento {
    // Shown only in failure traces, so unlike the names in CasoLinea it may contain spaces.
    const char* nombre;
    QVariantMap linea;
    // The three flags default to false so that a case names only those it needs. They are
    // positional, which is why some cases write out earlier false values to reach a later one.
    bool ivaIncluido = false;
    bool consumoIncluido = false;
    // When false, a line marked for withholding is entered without its rows, and the engine has to
    // create them, as in the case "retencion sin su fila".
    bool filasRetencion = false;  // line entry made its withholding rows
};

// Lines take these nine kinds in turn by number, so the order matters. Changing every fourth line
// reaches all nine, but deleting every sixth from 5 reaches only positions 2, 5 and 8: consumption
// by rate, withholding without its row, and the discounted kit. Adding or moving an entry changes
// which kinds are deleted.
const CasoDocumento kCasosDocumento[] = {
    {"IVA incluido", {{T, 11900}, {I, 19}}, true},
    {"IVA aparte con descuento", {{T, 10000}, {I, 5}, {QStringLiteral("VR_DESCUENTO"), 750}}},
    {"consumo por tarifa",
     {{T, 8000}, {I, 19}, {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("P")}, {QStringLiteral("TF_CONSUMO"), 8}},
     true,
     true},
    {"consumo por valor",
     {{T, 6000},
      {QStringLiteral("CLASE_CONSUMO"), QStringLiteral("V")},
      {QStringLiteral("VR_CONSUMO_UND"), 50},
      {QStringLiteral("CANTIDAD"), 3}},
     false,
     true},
    {"retenciones con sus filas",
     {{T, 120000},
      {I, 19},
      {QStringLiteral("CODIGO_CONCEPTO"), 101},
      {QStringLiteral("SUBCODIGO"), 1},
      {QStringLiteral("CLASIFICACION"), QStringLiteral("01")},
      {QStringLiteral("TIPO_RETEFUENTE"), 1},
      {QStringLiteral("TF_RETEFUENTE"), 2.5},
      {QStringLiteral("TIPO_RETEICA"), 1},
      {QStringLiteral("TF_RETEICA"), 11.04}},
     false,
     false,
     true},
    {"retencion sin su fila",
     {{T, 90000},
      {QStringLiteral("CODIGO_CONCEPTO"), 102},
      {QStringLiteral("SUBCODIGO"), 1},
      {QStringLiteral("CLASIFICACION"), QStringLiteral("01")},
      {QStringLiteral("TIPO_RETEFUENTE"), 1},
      {QStringLiteral("TF_RETEFUENTE"), 2.5}}},
    {"descuento de transaccion", {{T, 20000}, {I, 19}, {QStringLiteral("DTO_TRAN_ADICIONAL"), 300}}, true},
    {"kit",
     {{QStringLiteral("TIPO"), QStringLiteral("K")},
      {QStringLiteral("CODIGO_CONCEPTO"), 900},
      {QStringLiteral("SUBCODIGO"), 1},
      {QStringLiteral("CANTIDAD"), 2},
      {T, 5000},
      {QStringLiteral("CLASIFICACION"), QStringLiteral("02")}}},
    {"kit con descuento de transaccion",
     {{QStringLiteral("TIPO"), QStringLiteral("K")},
      {QStringLiteral("CODIGO_CONCEPTO"), 900},
      {QStringLiteral("SUBCODIGO"), 1},
      {QStringLiteral("CANTIDAD"), 1},
      {T, 2500},
      {QStringLiteral("DTO_TRAN_ADICIONAL"), 100},
      {QStringLiteral("CLASIFICACION"), QStringLiteral("02")}}},
};

// What the engine left of one line: its row, its kit components and its
// withholding rows, each row as its values in field order.
struct LineaCalculada {
    // Holding every field, and not a chosen few, makes the comparison catch any difference, even
    // in a field no other test looks at.
    QVariantList linea;
    QList<QVariantList> kit, reteFuente, reteIca;
};

QVariantList FilaDe(const datos::TDataSet& ds) {
    QVariantList v;
    for (int i = 0; i < ds.FieldCount(); ++i)
        v << ds.Fields(i).Value();
    return v;
}

// The rows of ds whose campo holds valor, in the set's order.
QList<QVariantList> FilasCon(datos::TClientDataSet& ds, const QString& campo, int valor) {
    // Walks the whole set without any search, so the expected rows do not depend on the lookup
    // under test. It leaves the set's cursor at the end.
    QList<QVariantList> filas;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(campo).AsInteger() == valor)
            filas << FilaDe(ds);
    return filas;
}

// Compares each line of a long document with the same line computed alone. The document lives in
// the inherited l, and each reference line in a Lineas of its own.
class DocumentoEnCaja : public LineaEnCaja {
protected:
    void SetUp() override {
        LineaEnCaja::SetUp();
        if (HasFatalFailure())
            return;
        // Sola gives its own header the same settings. If only one side had them, the withholdings
        // would differ for reasons unrelated to the size of the document.
        ConRetenciones(l);
        // The station transaction held over the document, as the capture screen holds it.
        IniciarTransaccionEstacion(iniciada_);
    }
    void TearDown() override {
        // The transaction has to end before the base class takes the till down. TearDown also runs
        // after a failed SetUp, and then iniciada_ is still false.
        TerminarTransaccionEstacion(iniciada_);
        LineaEnCaja::TearDown();
    }

    // The document computes the income and ICA withholdings.
    static void ConRetenciones(Lineas& s) {
        s.maestro.Edit();
        s.maestro.FieldByName(QStringLiteral("CAL_RETEFUENTE")).SetAsString(QStringLiteral("S"));
        s.maestro.FieldByName(QStringLiteral("CAL_RETEICA")).SetAsString(QStringLiteral("S"));
        s.maestro.Post();
    }
    static const CasoDocumento& Caso(int n) { return kCasosDocumento[size_t(n) % std::size(kCasosDocumento)]; }

    // The n-th line entered into s (its CONSECUTIVO n) with quantity extra
    // units more and extra × 1000 more in its total, computed and posted.
    static void Entrar(Lineas& s, int n, int extra = 0) {
        const CasoDocumento& c = Caso(n);
        auto& d = s.Nueva(c.linea);
        // Replaces the number given by Nueva, so that the line carries the same one in the
        // document and alone. It must come before the withholding rows are added, as they are tied
        // to the line by it.
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(n);
        Ajustar(d, n, extra);
        if (c.filasRetencion) {
            AgregarFilaRetencion(s.reteFuente, QStringLiteral("VR_RETEFUENTE"), d, 2.5, 27000, 0);
            AgregarFilaRetencion(s.reteIca, QStringLiteral("VR_RETEICA"), d, 11.04, 0, 0);
        }
        CalcularEn(s, n);
    }
    static void Ajustar(datos::TDataSet& d, int n, int extra) {
        d.FieldByName(T).SetAsFloat(Lineas::Real(d, "VR_TOTAL") + n + 1000.0 * extra);
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(Lineas::Real(d, "CANTIDAD") + extra);
    }
    // Computes whatever row the detail set stands on; n only selects the flags of its kind. The
    // caller has to be on line n already. The Post is needed because the engine leaves the row
    // open.
    static void CalcularEn(Lineas& s, int n) {
        const CasoDocumento& c = Caso(n);
        CalcularLinea(s.detalle, s.kit, s.bases, s.maestro, s.reteFuente, s.reteIca, s.exencion, true,
                      c.consumoIncluido, c.ivaIncluido, QStringLiteral("A"), true, false, false, false);
        s.detalle.Post();
    }
    static LineaCalculada Resultado(Lineas& s, int n) {
        LineaCalculada r;
        // Leaves the detail set on line n, and the other sets wherever their walk ended, so
        // callers must not count on an earlier position. The number in the message tells which
        // line was not found.
        EXPECT_TRUE(s.detalle.Locate(QStringLiteral("CONSECUTIVO"), {n})) << n;
        r.linea = FilaDe(s.detalle);
        // Components refer to their line through CONSECUTIVO_M, unlike withholding rows, which use
        // CONSECUTIVO.
        r.kit = FilasCon(s.kit, QStringLiteral("CONSECUTIVO_M"), n);
        r.reteFuente = FilasCon(s.reteFuente, QStringLiteral("CONSECUTIVO"), n);
        r.reteIca = FilasCon(s.reteIca, QStringLiteral("CONSECUTIVO"), n);
        return r;
    }

    // The line as it comes out alone in sets of its own, where every search
    // passes over a few rows; its VAT bases added to esperadas by rate.
    LineaCalculada Sola(int n, int extra, std::map<double, std::pair<double, double>>& esperadas) {
        Lineas sola;
        ConRetenciones(sola);
        Entrar(sola, n, extra);
        for (sola.bases.First(); !sola.bases.Eof(); sola.bases.Next()) {
            // A rate seen for the first time gets a pair of zeros, and the references add straight
            // into the map. Rates serve as exact keys, which works because both sides take them
            // from the same literal values.
            auto& [base, valor] = esperadas[Lineas::Real(sola.bases, "TARIFA")];
            base += Lineas::Real(sola.bases, "BASE");
            valor += Lineas::Real(sola.bases, "VALOR");
        }
        return Resultado(sola, n);
    }

    // Every line of the document against the same line alone, and the
    // document's VAT bases against the sum of theirs.
    void Comprobar(const char* paso, const std::map<int, int>& extras) {
        // Called after each stage with the lines that should exist at that point. Everything is
        // worked out again from extras, so an error left by an earlier stage shows up in the next
        // one too.
        SCOPED_TRACE(paso);
        std::map<double, std::pair<double, double>> esperadas;
        for (const auto& [n, extra] : extras) {
            SCOPED_TRACE(std::string(Caso(n).nombre) + " " + std::to_string(n));
            const LineaCalculada sola = Sola(n, extra, esperadas);
            const LineaCalculada enDocumento = Resultado(l, n);
            EXPECT_EQ(enDocumento.linea, sola.linea);
            EXPECT_EQ(enDocumento.kit, sola.kit);
            EXPECT_EQ(enDocumento.reteFuente, sola.reteFuente);
            EXPECT_EQ(enDocumento.reteIca, sola.reteIca);
        }
        EXPECT_EQ(l.detalle.RecordCount(), int(extras.size()));
        // Together with finding every expected rate below, equal counts prove that no other rate
        // is left in the document.
        ASSERT_EQ(l.bases.RecordCount(), int(esperadas.size()));
        for (const auto& [tarifa, sumas] : esperadas) {
            ASSERT_TRUE(l.bases.Locate(QStringLiteral("TARIFA"), {tarifa})) << tarifa;
            // The document adds and subtracts the same amounts in another order, which changes the
            // last digits of a double, so the sums are compared with a small margin and the line
            // rows exactly.
            EXPECT_NEAR(Lineas::Real(l.bases, "BASE"), sumas.first, 1e-4) << tarifa;
            EXPECT_NEAR(Lineas::Real(l.bases, "VALOR"), sumas.second, 1e-4) << tarifa;
        }
    }

    bool iniciada_ = false;
};

TEST_F(DocumentoEnCaja, CadaLineaSaleComoSolaTrasCambiosYBorrados) {
    // The withholding, kit and line rows of a document are found through an
    // index of the set kept at every change: over a document of hundreds of
    // lines, after lines changed and deleted, every line must come out as it
    // does alone, where each search passes over the rows.
    constexpr int kLineas = 180;
    // The model of the document: each stage changes it along with the datasets, and Comprobar
    // trusts it for both the number of lines and their values.
    std::map<int, int> extras;  // the document's lines by CONSECUTIVO, with the units added to each
    for (int n = 1; n <= kLineas; ++n) {
        Entrar(l, n);
        extras[n] = 0;
    }
    Comprobar("lineas entradas", extras);

    // Lines changed as the capture changes them: out of the bases, new
    // values, computed again into them.
    for (int n = 3; n <= kLineas; n += 4) {
        ASSERT_TRUE(l.detalle.Locate(QStringLiteral("CONSECUTIVO"), {n}));
        // Must come before the edit, because it subtracts the amounts the line holds now. After
        // Ajustar the old contribution could no longer be worked out, and the bases would keep it
        // alongside the new one.
        ActualizarBasesLinea(QStringLiteral("R"), l.detalle, l.bases, l.kit);
        l.detalle.Edit();
        // The number was already added to the total on entry, so 0 is passed here.
        Ajustar(l.detalle, 0, 1);
        CalcularEn(l, n);
        extras[n] = 1;
    }
    Comprobar("lineas cambiadas", extras);

    // Lines deleted with their withholding and kit rows; the bases built
    // again from the lines left, each computed again; new lines after them.
    for (int n = 5; n <= kLineas; n += 6) {
        for (datos::TClientDataSet* ds : {&l.reteFuente, &l.reteIca})
            while (ds->Locate(QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"),
                              {Caso(n).linea.value(QStringLiteral("CODIGO_CONCEPTO")),
                               Caso(n).linea.value(QStringLiteral("SUBCODIGO")), n}))
                ds->Delete();
        while (l.kit.Locate(QStringLiteral("CONSECUTIVO_M"), {n}))
            l.kit.Delete();
        ASSERT_TRUE(l.detalle.Locate(QStringLiteral("CONSECUTIVO"), {n}));
        l.detalle.Delete();
        extras.erase(n);
    }
    // The deleted lines were never taken out of the bases one by one. Emptying them and
    // accumulating the remaining lines gives the right sums, but only if every remaining line is
    // computed exactly once.
    l.bases.EmptyDataSet();
    for (const auto& [n, extra] : extras) {
        ASSERT_TRUE(l.detalle.Locate(QStringLiteral("CONSECUTIVO"), {n}));
        // These lines already have their components and withholding rows, so this also checks that
        // computing again reuses them once their neighbours are gone.
        CalcularEn(l, n);
    }
    for (int n = kLineas + 1; n <= kLineas + 20; ++n) {
        Entrar(l, n);
        extras[n] = 0;
    }
    Comprobar("lineas borradas y agregadas", extras);
}

TEST_F(LineaEnCaja, ValorKitSumaSusComponentes) {
    // The value of one kit, taken from the template alone: 2 × 1000 + 1 × 500. A code without
    // template rows gives 0 and no error, so callers cannot tell it from a kit worth nothing.
    EXPECT_EQ(ValorKit(900, 1), 2500);
    EXPECT_EQ(ValorKit(901, 1), 0);
}

}  // namespace
