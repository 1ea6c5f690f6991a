// Promotions on a started till (weekdays, hours, kinds, discount rule,
// customers), the lot discount, loyalty points, the donation and the
// foundation record.
#include "till/capture/Promociones.h"

#include "tests/till/core/Lineas.h"

#include "platform/Reloj.h"

#include <gtest/gtest.h>

namespace {

using prueba::Lineas;

// ---- Promotions --------------------------------------------------------------------

class Promocion : public prueba::CajaConLineas {
protected:
    void SetUp() override {
        // The base must start the till first, since the inserts below need its station file. A
        // fatal assertion in the base ends only the base's own SetUp, so the check after it stops
        // this one from running SQL on a till that did not start.
        CajaConLineas::SetUp();
        if (HasFatalFailure())
            return;
        // December 2026; Mondays, Wednesdays and Fridays from 08:00 to 12:00.
        EnEstacion({
            "INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, FECHA_FINAL, "
            "APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, HORA_FINAL) VALUES (1, 'VALOR', "
            "'V', 500, '0;2;4', '2026-12-01', '2026-12-31', 'N', 'N', 'N', '2026-12-01 08:00:00', "
            "'2026-12-01 12:00:00')",
            "INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, TIPO_CONCEPTO) "
            "VALUES (1, '101', 1, 1)",
            // A gift of product 555 for each unit of products of classification 07.
            "INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, FECHA_FINAL, "
            "APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, HORA_FINAL, CODIGO_CONCEPTO, "
            "SUBCODIGO, TIPO_CONCEPTO) VALUES (2, 'OBSEQUIO', 'O', 0, NULL, '2026-12-01', '2026-12-31', NULL, 'N', "
            "'N', NULL, NULL, 555, 3, 'Producto')",
            "INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, TIPO_CONCEPTO) "
            "VALUES (2, '07', 0, 3)",
            // The second unit at half price.
            "INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, FECHA_FINAL, "
            "APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, HORA_FINAL) VALUES (3, "
            "'SEGUNDO', 'S', 50, '', '2026-12-01', '2026-12-31', 'N', 'N', 'N', NULL, NULL)",
            "INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, TIPO_CONCEPTO) "
            "VALUES (3, '103', 1, 1)",
            // 10 % on every service, for frequent customers only.
            "INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, FECHA_FINAL, "
            "APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, HORA_FINAL) VALUES (4, "
            "'SERVICIOS', 'P', 10, NULL, '2026-12-01', '2026-12-31', 'S', 'N', 'S', NULL, NULL)",
        });
        // The till's rounding data is global and one test below switches the rule to 1, so each
        // test sets 4 again here. Under 4 a promotion by value becomes a discount on the line;
        // under 1 the same promotion gives none.
        DatosRedondeo.ReglaDescuento = 4;
    }

    // Starts a detail line that a promotion can reach: 3 units at 10000 make 30000, with no
    // discount yet and no origin line. A test names only the fields that matter to it.
    datos::TClientDataSet& Linea(int clase, int codigo, const QVariantMap& valores = {}) {
        auto& d = l.Nueva({{QStringLiteral("CLASE"), clase},
                           {QStringLiteral("CODIGO_CONCEPTO"), codigo},
                           {QStringLiteral("SUBCODIGO"), 1},
                           {QStringLiteral("CANTIDAD"), 3},
                           {QStringLiteral("VR_UNITARIO"), 10000},
                           {QStringLiteral("VR_TOTAL"), 30000},
                           {QStringLiteral("VR_DESCUENTO"), 0},
                           {QStringLiteral("CONSECUTIVO_ORIGEN"), 0},
                           {QStringLiteral("CLASIFICACION"), QStringLiteral("01")}});
        // The overrides go in after the defaults, so they win. Nothing here recalculates VR_TOTAL:
        // a test that changes the quantity or the price still has 30000 there unless it sets the
        // total as well.
        Lineas::Fijar(d, valores);
        return d;
    }
    // The promotion of the line at that moment (the till's clock too).
    void Aplicar(datos::TClientDataSet& d, const QDateTime& momento, bool frecuente = false,
                 bool sinObsequios = false) {
        // The guard needs a name so that it lives until the end of the method; an unnamed
        // temporary would be gone before the promotion is looked up.
        plataforma::RelojFijo reloj(momento);
        AplicarPromocion(frecuente, momento, d, obsequio, sinObsequios);
    }

    Lineas l;
    // Filled by AplicarPromocion when the promotion earns another product. It outlives the call,
    // so a test that calls twice sees what the second call made of the first one's result.
    TObsequioPendiente obsequio;
};

// One row of the calendar table. The name becomes the test's suffix, so it must be unique and made
// of letters, digits or underscores.
struct CasoDia {
    const char* nombre;
    QDateTime momento;
    bool aplica;
};

// Takes WithParamInterface rather than TestWithParam because the fixture already derives from
// testing::Test, and a second copy of that base would be ambiguous.
class DiasYHoras : public Promocion, public ::testing::WithParamInterface<CasoDia> {};

TEST_P(DiasYHoras, LaPromocionValeSoloEnSusDiasYHoras) {
    auto& d = Linea(1, 101);
    Aplicar(d, GetParam().momento);
    // Promotion 1 gives 500 a unit, so the 3 units of the default line make 1500.
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), GetParam().aplica ? 1500 : 0);
    EXPECT_EQ(l.reteFuente.IsEmpty(), true);
    // Checked for the rows that match and for those that do not: the look-up must leave no station
    // transaction open on either path.
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

// A moment in December 2026, the month in which the promotions are valid. A case outside that
// month has to build its own QDateTime.
QDateTime Momento(int dia, int hora, int minuto = 0, int segundo = 0) {
    return QDateTime(QDate(2026, 12, dia), QTime(hora, minuto, segundo));
}

// DIA_SEMANA counts from Monday as 0, so '0;2;4' takes the 14th, 16th and 18th and refuses Tuesday
// the 15th and Sunday the 20th. Both ends of the hours are included: 08:00:00 and 12:00:00 apply,
// while one second before or after does not. 4 January 2027 is a Monday at 10:00, so only the date
// range can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Casos, DiasYHoras,
    ::testing::Values(CasoDia{"Lunes", Momento(14, 10), true}, CasoDia{"Martes", Momento(15, 10), false},
                      CasoDia{"Miercoles", Momento(16, 10), true}, CasoDia{"Viernes", Momento(18, 10), true},
                      CasoDia{"Domingo", Momento(20, 10), false}, CasoDia{"ALasOcho", Momento(14, 8), true},
                      CasoDia{"ALasDoce", Momento(14, 12), true},
                      CasoDia{"AntesDeLasOcho", Momento(14, 7, 59, 59), false},
                      CasoDia{"DespuesDeLasDoce", Momento(14, 12, 0, 1), false},
                      CasoDia{"FueraDeFechas", QDateTime(QDate(2027, 1, 4), QTime(10, 0)), false}),
    [](const ::testing::TestParamInfo<CasoDia>& i) { return std::string(i.param.nombre); });

TEST_F(Promocion, UnValorPorUnidadEsElDescuentoDeLaLineaBajoLaReglaCuatro) {
    auto& d = Linea(1, 101);
    Aplicar(d, Momento(14, 10));
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), 1500);
    // The percentage is worked back from the value: 1500 of 30000 is 5.
    EXPECT_EQ(Lineas::Real(d, "TF_DESCUENTO"), 5);
    EXPECT_EQ(d.FieldByName(QStringLiteral("CLASE_DESCUENTO")).AsString(), QStringLiteral("P"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DOBLE_PUNTO")).AsString(), QStringLiteral("N"));
    d.Post();

    DatosRedondeo.ReglaDescuento = 1;
    auto& otra = Linea(1, 101);
    Aplicar(otra, Momento(14, 10));
    EXPECT_EQ(Lineas::Real(otra, "VR_DESCUENTO"), 0);
    // A line that gets no promotion discount is still marked, with N, where the discounted one had
    // P.
    EXPECT_EQ(otra.FieldByName(QStringLiteral("CLASE_DESCUENTO")).AsString(), QStringLiteral("N"));
}

TEST_F(Promocion, UnaLineaConDescuentoNoRecibePromocion) {
    auto& d =
        Linea(1, 101, {{QStringLiteral("VR_DESCUENTO"), 200}, {QStringLiteral("DOBLE_PUNTO"), QStringLiteral("S")}});
    // The moment and the product fit promotion 1, so only the 200 already on the line can keep it
    // out. DOBLE_PUNTO keeps its S too, whereas an applied promotion left N there.
    Aplicar(d, Momento(14, 10));
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), 200);
    EXPECT_EQ(d.FieldByName(QStringLiteral("DOBLE_PUNTO")).AsString(), QStringLiteral("S"));
}

TEST_F(Promocion, UnObsequioQuedaPendienteSalvoSinObsequios) {
    auto& d = Linea(1, 104,
                    {{QStringLiteral("CANTIDAD"), 2},
                     {QStringLiteral("CLASIFICACION"), QStringLiteral("07")},
                     {QStringLiteral("CONSECUTIVO"), 6}});
    // A Tuesday at 18:00 is outside promotion 1, but promotion 2 has neither weekdays nor hours.
    // Product 104 is not listed by code; it qualifies through its classification 07.
    Aplicar(d, Momento(15, 18));
    EXPECT_EQ(obsequio.Codigo, 555);
    EXPECT_EQ(obsequio.Subcodigo, 3);
    EXPECT_EQ(obsequio.Cantidad, 2);  // a VALOR of 0 is one a unit
    EXPECT_EQ(obsequio.Clase, 1);
    // The gift remembers the CONSECUTIVO of the line that earned it.
    EXPECT_EQ(obsequio.ConsecutivoOrigen, 6);
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), 0);

    // The line still has no discount and would earn the gift again. The pending gift of the first
    // call is still in the variable, so a code of 0 shows that the call clears it.
    Aplicar(d, Momento(15, 18), false, true);
    EXPECT_EQ(obsequio.Codigo, 0);
}

TEST_F(Promocion, ElSegundoProductoQuedaAPrecioReducido) {
    auto& d = Linea(1, 103, {{QStringLiteral("VR_UNITARIO"), 8000}, {QStringLiteral("CANTIDAD"), 1}});
    Aplicar(d, Momento(20, 10));  // empty DIA_SEMANA: every day
    EXPECT_EQ(obsequio.Codigo, 103);
    // VALOR is a percentage for this kind: 50 % of 8000 leaves 4000. The extra unit is the same
    // product as the line's, not one named by the promotion.
    EXPECT_EQ(obsequio.PrecioUnitario, 4000);
    EXPECT_EQ(obsequio.Tipo, 4);
    EXPECT_EQ(obsequio.Cantidad, 1);
    d.Post();

    // The promotion's own line earns nothing again.
    obsequio = {};
    // A CONSECUTIVO_ORIGEN other than 0 marks a line that came from another one. Without this
    // stop, the reduced unit would earn a further reduced unit, and so on.
    auto& segunda = Linea(1, 103, {{QStringLiteral("CONSECUTIVO_ORIGEN"), 1}});
    Aplicar(segunda, Momento(20, 10));
    EXPECT_EQ(obsequio.Codigo, 0);
}

TEST_F(Promocion, UnaPromocionDeClientesFrecuentesSoloLosAlcanza) {
    // Service 7 has no row in APLICAR_PROMOCION; promotion 4 reaches it through APLICAR_SERVICIOS
    // = 'S'.
    auto& d = Linea(2, 7);
    Aplicar(d, Momento(16, 10));
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), 0);
    // The same line can be tried again because the refused call left its discount at 0. Now 10 %
    // of 30000 gives 3000.
    Aplicar(d, Momento(16, 10), true);
    EXPECT_EQ(Lineas::Real(d, "TF_DESCUENTO"), 10);
    EXPECT_EQ(Lineas::Real(d, "VR_DESCUENTO"), 3000);
}

TEST_F(Promocion, ElDescuentoPorLoteEsElDelRangoDeLaCantidad) {
    EnEstacion({"INSERT INTO DESCUENTO_LOTE VALUES (101, 1, 1, 10, 5)",
                "INSERT INTO DESCUENTO_LOTE VALUES (101, 1, 11, 100, 10)"});
    EXPECT_EQ(PorcentajeDescuentoLote(101, 1, 10), 5);
    EXPECT_EQ(PorcentajeDescuentoLote(101, 1, 50), 10);
    // Both ends of a range count, so 10 still earns 5 %. A quantity of 10.5 lies between the range
    // that ends at 10 and the one that starts at 11, and gets 0, as does a product without ranges.
    EXPECT_EQ(PorcentajeDescuentoLote(101, 1, 10.5), 0);
    EXPECT_EQ(PorcentajeDescuentoLote(102, 1, 5), 0);
}

// ---- Points -----------------------------------------------------------------------

TEST(CalcularVoviriLinea, PuntosPorValorDobleYRedondeoAlPar) {
    Lineas l;
    auto& d = l.Nueva({{QStringLiteral("VR_TOTAL"), 25000},
                       {QStringLiteral("VOVIRI_REDIMIR"), 0},
                       {QStringLiteral("DOBLE_PUNTO"), QStringLiteral("N")}});
    // One point for each 1000 of the line's total: 25000 gives 25, and DOBLE_PUNTO = 'S' makes it
    // 50.
    CalcularVoviriLinea(true, d, 1000);
    EXPECT_EQ(d.FieldByName(QStringLiteral("VOVIRI")).AsInteger(), 25);
    d.FieldByName(QStringLiteral("DOBLE_PUNTO")).SetAsString(QStringLiteral("S"));
    CalcularVoviriLinea(true, d, 1000);
    EXPECT_EQ(d.FieldByName(QStringLiteral("VOVIRI")).AsInteger(), 50);
    // Back to single points, so that the halves below reach the rounding undoubled.
    d.FieldByName(QStringLiteral("DOBLE_PUNTO")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(2500);
    CalcularVoviriLinea(true, d, 1000);
    // 2.5 goes to the even 2 and, below, 3.5 to the even 4. Both are needed: rounding halves up
    // would also give 4 for the second, but 3 here.
    EXPECT_EQ(d.FieldByName(QStringLiteral("VOVIRI")).AsInteger(), 2);
    d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(3500);
    CalcularVoviriLinea(true, d, 1000);
    EXPECT_EQ(d.FieldByName(QStringLiteral("VOVIRI")).AsInteger(), 4);
}

TEST(CalcularVoviriLinea, SinClienteFrecuenteOSiRedimeNoHayPuntos) {
    Lineas l;
    auto& d = l.Nueva({{QStringLiteral("VR_TOTAL"), 25000}, {QStringLiteral("VOVIRI_REDIMIR"), 0}});
    CalcularVoviriLinea(false, d, 1000);
    // A point value of 0 has to be caught before the division. Both calls leave VOVIRI null rather
    // than writing 0.
    CalcularVoviriLinea(true, d, 0);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("VOVIRI")).IsNull());
    d.FieldByName(QStringLiteral("VOVIRI_REDIMIR")).SetAsInteger(5);
    CalcularVoviriLinea(true, d, 1000);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("VOVIRI")).IsNull());
}

class Puntos : public prueba::CajaConLineas {
protected:
    void SetUp() override {
        CajaConLineas::SetUp();
        if (HasFatalFailure())
            return;
        // The last two numbers are points earned and points redeemed, after the expiry date. C1
        // has 30 - 5 = 25 that still count; the row of C2 shows whether other customers get mixed
        // in.
        EnTienda({"INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2026-12-31', 30, 5)",
                  "INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2026-01-31', 100, 0)",
                  "INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C2', '2026-12-31', 7, 0)"});
        EnEstacion({"INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2026-12-30', 4, 0)"});
    }
    // A fixed day, so that the expiry dates give the same answer whenever the tests run.
    const QDateTime hoy{QDate(2026, 12, 16), QTime(0, 0)};
};

// A station file without the sent mark SINCRONIZADO made the look-up fail.
TEST_F(Puntos, SinMarcaDeEnvioUnaCajaEnRedCuentaLosDeLaTienda) {
    // The station's 4 points stay out because nothing there tells whether they were already sent;
    // counting them would give 29.
    EXPECT_EQ(VoviriCliente(QStringLiteral("C1"), hoy), 25);  // the January row expired
    EXPECT_EQ(VoviriCliente(QStringLiteral("C9"), hoy), 0);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

TEST_F(Puntos, ConMarcaDeEnvioSumaLosNoEnviadosDeLaEstacion) {
    // The column is added in a call of its own, ahead of the statements that name it.
    EnEstacion({"ALTER TABLE MOVIMIENTO_VOVIRI ADD SINCRONIZADO CHAR(1) DEFAULT 'N'"});
    EnEstacion({"UPDATE MOVIMIENTO_VOVIRI SET SINCRONIZADO = 'N'",
                "INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, 'C1', '2026-12-29', 50, 0, 'S')"});
    // The store's 25 plus the station's 4 not yet sent. The 50 marked 'S' are left out, as sent
    // points are the store's to count.
    EXPECT_EQ(VoviriCliente(QStringLiteral("C1"), hoy), 29);
}

// ---- Donation and foundation --------------------------------------------------------

struct CasoDonacion {
    const char* metodo;
    double monto;
    double donacion;
};

class Donacion : public ::testing::TestWithParam<CasoDonacion> {};

TEST_P(Donacion, RedondeaLaVentaHaciaArriba) {
    // A tolerance is needed because 12345.60 has no exact binary form, so the difference is not
    // exactly 4.40.
    EXPECT_NEAR(CalcularDonacion(QString::fromLatin1(GetParam().metodo), GetParam().monto), GetParam().donacion, 1e-6);
}

// The donation is what is missing up to the next step: 12345.60 goes to 12350, 12400 or 13000.
// Multiplo steps by 50, so 12375 needs 25 to reach 12400. An amount already on a step gives 0, not
// a whole step, and so do an unknown method and a negative amount.
INSTANTIATE_TEST_SUITE_P(
    Casos, Donacion,
    ::testing::Values(CasoDonacion{"Decena", 12345.60, 4.40}, CasoDonacion{"Centena", 12345.60, 54.40},
                      CasoDonacion{"Millar", 12345.60, 654.40}, CasoDonacion{"Multiplo", 12345.60, 4.40},
                      CasoDonacion{"Multiplo", 12375, 25}, CasoDonacion{"Multiplo", 12350, 0},
                      CasoDonacion{"Decena", 12300, 0}, CasoDonacion{"Centena", 12300, 0},
                      CasoDonacion{"Multiplo", 12300, 0}, CasoDonacion{"Centena", 12399, 1},
                      CasoDonacion{"Millar", 999999, 1}, CasoDonacion{"Ninguno", 12345.60, 0},
                      CasoDonacion{"Decena", -15, 0}),
    [](const ::testing::TestParamInfo<CasoDonacion>& i) {
        // The amount is part of the name because the methods repeat and each test name must be
        // unique.
        return prueba::NombreDeFila(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(i.param.metodo)).arg(i.param.monto, 0, 'f', 2));
    });

TEST(IncrementarDigito, SumaUnoConAcarreo) {
    const struct {
        const char* digitos;
        // Counted from 1 at the left: position 7 of "0000123" is the 3, and position 5 is the 1,
        // which gives "0000223". A carry moves left and is lost past the first digit, so "999"
        // becomes "000" with its width kept. Positions 0 and 9 lie outside "123" and change
        // nothing.
        qint16 posicion;
        const char* resultado;
    } casos[] = {{"0000999", 7, "0001000"}, {"0000123", 7, "0000124"}, {"0000123", 5, "0000223"},
                 {"999", 3, "000"},         {"123", 0, "123"},         {"123", 9, "123"}};
    for (const auto& c : casos) {
        QString d = QString::fromLatin1(c.digitos);
        IncrementarDigito(c.posicion, d);
        EXPECT_EQ(d, QString::fromLatin1(c.resultado)) << c.digitos << " @" << c.posicion;
    }
}

class Fundacion : public prueba::CajaConLineas {};

// A station file without FUNDACION made the tender's foundation look-up fail.
TEST_F(Fundacion, SinTablaDeFundacionesQuedaVaciaYSinDonacion) {
    // Starts with values that are not empty, so the checks prove that the call clears the record
    // rather than leaving it alone.
    TFundacion f{5, QStringLiteral("X"), 9};
    CargarFundacion(f, 12345.60);
    EXPECT_EQ(f.Codigo, 0);
    EXPECT_TRUE(f.Descripcion.isEmpty());
    EXPECT_EQ(f.Donacion, 0);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

TEST_F(Fundacion, LaPrimeraActivaConSuDonacion) {
    EnEstacion(
        {"CREATE TABLE FUNDACION (CODIGO INTEGER NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(60), "
         "ESTADO CHAR(1) DEFAULT 'S', METODO_DONACION VARCHAR(15) DEFAULT 'Ninguno')"});
    // With only an inactive row the result must be the same as with no table: code 0 and no
    // donation, although Millar would give 654.40.
    EnEstacion({"INSERT INTO FUNDACION VALUES (1, 'INACTIVA', 'I', 'Millar')"});
    TFundacion f{5, QStringLiteral("X"), 9};
    CargarFundacion(f, 12345.60);
    EXPECT_EQ(f.Codigo, 0);
    EXPECT_EQ(f.Donacion, 0);

    EnEstacion({"INSERT INTO FUNDACION VALUES (2, 'FUNDACION NIÑOS', 'A', 'Centena')",
                "INSERT INTO FUNDACION VALUES (3, 'OTRA', 'A', 'Millar')"});
    CargarFundacion(f, 12345.60);
    EXPECT_EQ(f.Codigo, 2);
    EXPECT_EQ(f.Descripcion, QStringLiteral("FUNDACION NIÑOS"));
    // Centena takes 12345.60 to 12400. The method of either other row would give 654.40, so the
    // amount also proves that the method came from the same row as the code.
    EXPECT_NEAR(f.Donacion, 54.40, 1e-6);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

}  // namespace
