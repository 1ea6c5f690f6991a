// The credit sale (limits, the credit step, the financing plan), the partial
// cash withdrawal, the hot-key list and the sale notes, on a started
// networked till (embedded engine) whose station file holds the store's
// catalog, with fixture customers, FINANCIACION rates, notebook receipts and
// withdrawal concepts; the dialogs offscreen, their boxes answered by script.
#include "platform/TeclasVirtuales.h"
#include "till/capture/FrmPsEstConfiguracionTeclas.h"
#include "till/core/CapturaVenta.h"
#include "till/core/TeclasFuncion.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/shift/FrmPsEstRetiroParcial.h"
#include "till/shift/RetiroParcial.h"
#include "till/tender/CreditoVenta.h"
#include "till/tender/FrmPsEstCredito.h"
#include "till/tender/FrmPsEstInfoDomicilio.h"
#include "till/tender/FrmPsEstObservaciones.h"

#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

Moneda Pesos(double v) { return Moneda::DesdeDouble(v); }

// The one date every fixture is written against. SetUp pins the clock to 10:00 of this day, and
// the due dates, the receipt dates in CARTERAP and the "10/03/2026" texts below are literals of
// it, so moving it means changing those too.
const QDate kHoy(2026, 3, 10);

// The administrator's answers of a test: each prompt's text kept, answered
// from the list (true when it runs out).
class AutorizacionGuion : public TAutorizacionAdmin {
public:
    // Taken from the front, one per prompt. An empty list authorises, so a prompt nobody expected
    // would pass unnoticed by its result alone; the tests that care also compare Textos with the
    // exact list of prompts.
    std::deque<bool> Respuestas;
    QStringList Textos;
    bool Autorizar(const QString& texto) override {
        // Recorded before the answer is chosen, so a refused prompt is kept as well as an
        // authorised one.
        Textos << texto;
        if (Respuestas.empty())
            return true;
        const bool r = Respuestas.front();
        Respuestas.pop_front();
        return r;
    }
};

// Base of the credit, withdrawal, hot-key and notes tests. It starts a till on a fixed date, opens
// one empty sale in c_ and loads two customers with different ways of charging interest. Message
// boxes do not wait for a person: their text collects in mensajes_ as "title | text" and their
// buttons come from respuestas_.
class Credito : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // Pinned before the base SetUp, so whatever the starting till reads from this clock is
        // already kHoy.
        plataforma::FijarReloj(QDateTime(kHoy, QTime(10, 0)));
        CajaIniciada::SetUp();
        // The tests refill respuestas_ and clear mensajes_ long after this call, so the script
        // works on these two members themselves. Both must outlive every box a test opens.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // A fixed number stands in for the counter. It is set before Crear and NuevoDocumento so
        // that it is in place by the time the first document is opened.
        c_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        c_.Crear();
        c_.NuevoDocumento();
        // Customer 700 pays a fixed rate: type M with INTCORRIENTE 2, that is 2% on the capital of
        // an instalment (2,000 on 100,000). Its TASA_FINANCIACION of 0 also serves to show how a
        // missing table column is read.
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, TASA_FINANCIACION, "
                           "INTCORRIENTE, TIPO_FINANCIACION) VALUES ('700', 'ANA', 'ROJAS', 0, 2, 'M')"));
        // Customer 701 takes its rate from the FINANCIACION table: type T, with TASA_FINANCIACION
        // 2 choosing the column FIN_FORMA_2. INTCORRIENTE is 9 so that a plan reading the wrong
        // field would show at once in the amounts.
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, TASA_FINANCIACION, "
                           "INTCORRIENTE, TIPO_FINANCIACION) VALUES ('701', 'LUIS', 'PAZ', 2, 9, 'T')"));
        // The four rates of the two rows all differ (1, 1.5, 3, 2.5), so a wrong row or a wrong
        // column gives a wrong interest. These rows go to the store database, while the customers
        // go to the station file.
        Tienda(QStringLiteral("INSERT INTO FINANCIACION (FIN_MES_CUOTA, FIN_FORMA_1, FIN_FORMA_2) VALUES (1, 1, 1.5)"));
        Tienda(QStringLiteral("INSERT INTO FINANCIACION (FIN_MES_CUOTA, FIN_FORMA_1, FIN_FORMA_2) VALUES (3, 3, 2.5)"));
    }
    void TearDown() override {
        // RegRutas is global and some tests switch it to an offline till ('L'). It is put back
        // here so that the next test starts networked, whatever this one did or wherever it
        // stopped.
        RegRutas.Tipo = u'C';
        CajaIniciada::TearDown();
        // Released last, so the base class still closes the till under the pinned date.
        plataforma::LiberarReloj();
    }
    // The header of a sale to customer cliente of total, with these payments.
    void Venta(const QString& cliente, double total, const QVariantMap& pagos) {
        // Edits the open header or continues an edit already under way, and leaves it posted. The
        // keys of pagos are field names; a field not named keeps the value of an earlier call on
        // the same document, so a test that calls this repeatedly must restate the payments and
        // limits it relies on. The name is ANA ROJAS whichever customer is given.
        datos::TDataSet& m = c_.CdsMaestro;
        if (m.State() == datos::dsBrowse)
            m.Edit();
        m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(cliente);
        m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).SetAsString(QStringLiteral("ANA ROJAS"));
        m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(total);
        for (auto i = pagos.begin(); i != pagos.end(); ++i)
            m.FieldByName(i.key()).SetValue(i.value());
        m.Post();
    }
    double Maestro(const char* campo) { return c_.CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // "NCUOTA|FECHA_VENCE|VR_CUOTA|VR_INTCTE|VR_CUOTA_TOTAL" of every instalment.
    QStringList Cuotas() {
        // Moves the cursor of CdsCredito itself and leaves it at the end. A test that edits an
        // instalment afterwards has to position the data set first.
        QStringList filas;
        datos::TClientDataSet& ds = c_.CdsCredito;
        for (ds.First(); !ds.Eof(); ds.Next())
            filas << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(ds.FieldByName(QStringLiteral("NCUOTA")).AsInteger())
                         .arg(ds.FieldByName(QStringLiteral("FECHA_VENCE")).AsDate().toString(Qt::ISODate))
                         .arg(ds.FieldByName(QStringLiteral("VR_CUOTA")).AsCurrency().ATexto(2))
                         .arg(ds.FieldByName(QStringLiteral("VR_INTCTE")).AsCurrency().ATexto(2))
                         .arg(ds.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).AsCurrency().ATexto(2));
        return filas;
    }
    void Captura(QWidget& w, const char* archivo) {
        // Goes to the folder named by QUORVI_CAPTURAS, or to the test's own folder when that is
        // not set. The picture is for people to look at; no assertion depends on it.
        w.grab().save(qEnvironmentVariable("QUORVI_CAPTURAS", carpeta_) + u'/' + QString::fromLatin1(archivo));
    }

    TCapturaVenta c_;
    // Button codes such as mrYes, for the boxes that ask something. Tests assign the list just
    // before the action that opens the box.
    std::deque<int> respuestas_;
};

// ---- The financing plan --------------------------------------------------------------

TEST_F(Credito, ElPlanReparteElCapitalYLaUltimaCuotaTomaElResto) {
    struct Caso {
        const char* cliente;
        double valor;
        int cuotas, dias;
        QStringList filas;
    };
    // The first instalment falls due on the invoice date and the others follow at the given
    // interval: 10 March, 9 April, 9 May for 30 days. With 100,000 in three, the first two take
    // 33,333.33 and the last takes what remains, 33,333.34. Interest is worked out per instalment
    // and rounded, 2% of 33,333.33 being 666.67, so the last total is one cent higher, 34,000.01.
    const Caso casos[] = {
        {"700",
         300000,
         3,
         30,
         {"1|2026-03-10|100000.00|2000.00|102000.00", "2|2026-04-09|100000.00|2000.00|102000.00",
          "3|2026-05-09|100000.00|2000.00|102000.00"}},
        {"700",
         100000,
         3,
         15,
         {"1|2026-03-10|33333.33|666.67|34000.00", "2|2026-03-25|33333.33|666.67|34000.00",
          "3|2026-04-09|33333.34|666.67|34000.01"}},
        {"700", 1000, 1, 30, {"1|2026-03-10|1000.00|20.00|1020.00"}},
        // The table's rate for three instalments (FIN_FORMA_2 of FIN_MES_CUOTA 3).
        {"701",
         300000,
         3,
         30,
         {"1|2026-03-10|100000.00|2500.00|102500.00", "2|2026-04-09|100000.00|2500.00|102500.00",
          "3|2026-05-09|100000.00|2500.00|102500.00"}},
    };
    for (const Caso& caso : casos) {
        TPlanFinanciacion plan(c_);
        // The input goes in before Abrir, because opening the plan is what picks up the customer's
        // kind of financing and rate. Calcular then fills c_.CdsCredito, which Cuotas reads back.
        plan.Entrada.Cliente = QString::fromLatin1(caso.cliente);
        plan.Entrada.ValorFinanciar = Pesos(caso.valor);
        plan.Abrir();
        plan.Calcular(caso.cuotas, caso.dias, kHoy);
        EXPECT_EQ(Cuotas(), caso.filas) << caso.cliente << " " << caso.valor;
        // An empty text means accepted; otherwise the text is the message to show. Once accepted,
        // the sale carries the plan through PlanFinanciacion and DiasEntreCuotas.
        EXPECT_EQ(plan.Aceptar(), QString());
        EXPECT_TRUE(c_.PlanFinanciacion);
        EXPECT_EQ(c_.DiasEntreCuotas, caso.dias);
        // A new document drops the accepted plan, so the next case starts from a sale without one
        // and the flag checked above cannot be left over from this case.
        c_.NuevoDocumento();
        EXPECT_FALSE(c_.PlanFinanciacion);
    }
    // The table customer starts on the one-instalment rate; a column of 0 is read as the first.
    TPlanFinanciacion plan(c_);
    plan.Entrada.Cliente = QStringLiteral("701");
    plan.Abrir();
    // The rate of 1.5 is FIN_FORMA_2 in the row for one instalment. The case of three instalments
    // above charged 2.5 to the same customer, so the rate is looked up again when the number of
    // instalments is given to Calcular.
    EXPECT_TRUE(plan.EsTabla());
    EXPECT_EQ(plan.FormaTabla, 2);
    EXPECT_EQ(plan.PorcentajeInteres, Pesos(1.5));
    // The same plan object is reopened for the other customer, and must take on that customer's
    // form and rate instead of keeping the column and the 1.5 of the previous one.
    plan.Entrada.Cliente = QStringLiteral("700");
    plan.Abrir();
    EXPECT_EQ(plan.FormaTabla, 1);
    EXPECT_EQ(plan.PorcentajeInteres, Pesos(2));
}

TEST_F(Credito, LosCamposDelPlanSeCorrigen) {
    struct Caso {
        const char* texto;
        int cuotas;
        const char* mensaje;
    };
    for (const Caso& c :
         {Caso{"37", 36, "El número máximo de cuotas es 36"}, Caso{"36", 36, ""},
          Caso{"0", 1, "El número mínimo de cuotas es 1"}, Caso{"", 1, "En campo solo permite valores numericos"},
          Caso{"x", 1, "En campo solo permite valores numericos"}, Caso{"12", 12, ""}}) {
        // Starts at a value no case expects, so an output left unwritten fails. The number is
        // written even when there is a message: above the maximum it becomes 36, while zero, empty
        // and non-numeric text become 1, so the field always has something valid to show.
        int n = -1;
        EXPECT_EQ(ValidarNumeroCuotas(QString::fromLatin1(c.texto), n), QString::fromUtf8(c.mensaje)) << c.texto;
        EXPECT_EQ(n, c.cuotas) << c.texto;
    }
    // The argument is both input and output: the first value over the limit comes back as 360
    // along with the message, and 360 itself passes without one.
    int dias = 361;
    EXPECT_EQ(ValidarDiasCuota(dias), QStringLiteral("El número máximo de dias es 360"));
    EXPECT_EQ(dias, 360);
    dias = 360;
    EXPECT_EQ(ValidarDiasCuota(dias), QString());
    // The function is given no invoice date, so the limit is the pinned day. Yesterday is moved up
    // to it, and a date after it is accepted as it stands.
    QDate fecha = kHoy.addDays(-1);
    EXPECT_EQ(ValidarPrimerVencimiento(fecha), QStringLiteral("La fecha no puede ser menor a la fecha de la factura"));
    EXPECT_EQ(fecha, kHoy);
    fecha = kHoy.addDays(5);
    EXPECT_EQ(ValidarPrimerVencimiento(fecha), QString());
}

TEST_F(Credito, UnPlanVariableQueNoSumaNoSeAcepta) {
    TPlanFinanciacion plan(c_);
    plan.Entrada.Cliente = QStringLiteral("700");
    plan.Entrada.ValorFinanciar = Pesos(300000);
    plan.Abrir();
    plan.Calcular(3, 30, kHoy);
    datos::TClientDataSet& ds = c_.CdsCredito;
    ds.First();
    ds.Edit();
    // Only the capital is changed. The row total becomes 92,000, which is 90,000 plus the 2,000 of
    // interest already calculated; interest is not recomputed on the new capital, as 2% of 90,000
    // would have given 91,800.
    ds.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(90000);
    ds.Post();
    // The row's total follows its capital.
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).AsFloat(), 92000);
    // The capital now adds up to 90,000 + 100,000 + 100,000 = 290,000 against 300,000 financed.
    // The plan is refused and the sale stays without one, but the rows remain and can still be
    // corrected.
    EXPECT_EQ(plan.Aceptar(), kMensajeCuotasNoSuman);
    EXPECT_FALSE(c_.PlanFinanciacion);
    ds.Last();
    ds.Edit();
    // Puts back in the last instalment the 10,000 taken from the first. What counts is the sum of
    // the capital, so uneven instalments are accepted once it is 300,000 again.
    ds.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(110000);
    ds.Post();
    EXPECT_EQ(plan.Aceptar(), QString());
    EXPECT_TRUE(c_.PlanFinanciacion);
}

// ---- Limits and the credit step ------------------------------------------------------------

TEST_F(Credito, ElCupoYLaMoraPidenAlAdministrador) {
    struct Caso {
        double cupo, tolerancia, pendiente;
        int dias;
        std::deque<bool> respuestas;
        bool resultado;
        QStringList textos;
    };
    const QString cupo = MensajeCupoCredito(500000), mora = MensajeToleranciaMora(30);
    EXPECT_TRUE(cupo.contains(QStringLiteral("(500,000.00)"))) << cupo.toStdString();
    EXPECT_TRUE(mora.contains(QStringLiteral("(30 días)"))) << mora.toStdString();
    // The limit is compared with the pending debt plus the new credit: 450,000 + 100,000 passes
    // 500,000 and asks, while 400,000 + 100,000 just reaches it and does not. Overdue days work
    // the same way, 45 asking against a tolerance of 30 and 30 passing. A limit or a tolerance of
    // 0 switches that check off, which is why 400 days overdue raise nothing in the last case.
    const Caso casos[] = {
        {500000, 0, 450000, 0, {false}, false, {cupo}},
        {500000, 0, 400000, 0, {}, true, {}},
        // An authorised limit skips the overdue check.
        {500000, 30, 450000, 45, {true}, true, {cupo}},
        {0, 30, 450000, 45, {false}, false, {mora}},
        {0, 30, 0, 30, {}, true, {}},
        {0, 0, 0, 400, {}, true, {}},
    };
    for (const Caso& c : casos) {
        // Both fields are written for each case, including the zeros, because the header is shared
        // by the whole loop and would otherwise keep the limits of the case before.
        Venta(QStringLiteral("700"), 100000,
              {{QStringLiteral("CUPO_CREDITO"), c.cupo}, {QStringLiteral("TOLERANCIA_MORA"), c.tolerancia}});
        // New for each case, since Textos accumulates and is compared whole. An empty expected
        // list proves that the administrator was not asked at all.
        AutorizacionGuion a;
        a.Respuestas = c.respuestas;
        TSaldoCuaderno s;
        s.Pendiente = c.pendiente;
        s.DiasMora = c.dias;
        EXPECT_EQ(VerificarCupoCredito(c_.CdsMaestro, s, 100000, a), c.resultado) << c.cupo << " " << c.dias;
        EXPECT_EQ(a.Textos, c.textos) << c.cupo << " " << c.dias;
    }
}

// Goes through the outcomes of the credit step on one sale, in order, each stage starting from the
// state the last one left. Detenido comes with a message box; NoAceptado comes from a refusal and
// shows none, as the message list compared after the refused plan holds just the next stage's
// text.
TEST_F(Credito, ElPasoDelCreditoDecideSiLaVentaSeAcepta) {
    datos::TClientDataSet& detalles = c_.CdsModalidadPago;
    const auto detalleCredito = [&] {
        QStringList filas;
        for (detalles.First(); !detalles.Eof(); detalles.Next())
            if (detalles.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == kModalidadCredito)
                filas << detalles.FieldByName(QStringLiteral("ITEM")).AsString() + u'/' +
                             detalles.FieldByName(QStringLiteral("VALOR")).AsString();
        return filas;
    };
    // Two credit rows with the same small value, so it can be seen which of them the step writes
    // to and which it leaves or removes.
    for (int item : {1, 2}) {
        detalles.Append();
        detalles.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(kModalidadCredito);
        detalles.FieldByName(QStringLiteral("ITEM")).SetAsInteger(item);
        detalles.FieldByName(QStringLiteral("VALOR")).SetAsFloat(5);
        detalles.Post();
    }
    AutorizacionGuion a;
    // Filled only when the step asks for a plan. It is reset between stages, so an empty value
    // afterwards proves that Financiar was not called.
    std::optional<TEntradaFinanciacion> pedido;
    bool aceptarPlan = true;
    int limpiezas = 0;
    TPasosCredito pasos;
    pasos.Autorizacion = &a;
    pasos.Financiar = [&](const TEntradaFinanciacion& e) {
        pedido = e;
        return aceptarPlan;
    };
    // Stands in for the till's clearing of payments and just counts, so the header amounts stay as
    // each stage wrote them.
    pasos.LimpiarPagos = [&](bool) { ++limpiezas; };
    bool confirmado = false;
    const TSaldoCuaderno saldos;

    // An offline till refuses any credit.
    Venta(QStringLiteral("700"), 100000,
          {{QStringLiteral("MODALIDAD1"), 40000}, {QStringLiteral("MODALIDAD6"), 60000}});
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, &detalles, saldos, u'L', false, confirmado, pasos),
              TResultadoCredito::Detenido);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Caja Punto de Venta | ") + kMensajeCreditoSinRed});
    EXPECT_FALSE(pedido);
    mensajes_.clear();

    // The plan gets the credit, the rest as first payment and the customer; accepted once, kept.
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, &detalles, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::Aceptado);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->ValorFinanciar, Pesos(60000));
    EXPECT_EQ(pedido->CuotaInicial, Pesos(40000));
    EXPECT_EQ(pedido->Cliente, QStringLiteral("700"));
    EXPECT_TRUE(confirmado);
    // The credit amount goes to the first credit row, and the second keeps its 5.
    EXPECT_EQ(detalleCredito(), (QStringList{QStringLiteral("1/60000"), QStringLiteral("2/5")}));
    // The second call runs with confirmado already true. The same sale is accepted again without
    // opening the plan, so going back to the payment screen does not make the customer choose
    // instalments twice.
    pedido.reset();
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, &detalles, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::Aceptado);
    EXPECT_FALSE(pedido);

    // A refused plan takes the credit away and leaves one empty detail row.
    confirmado = false;
    aceptarPlan = false;
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, &detalles, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::NoAceptado);
    EXPECT_FALSE(confirmado);
    EXPECT_EQ(Maestro("MODALIDAD6"), 0);
    // The second credit row is gone and the first one stays with no value, ready for another
    // amount.
    EXPECT_EQ(detalleCredito(), QStringList{QStringLiteral("1/")});
    pedido.reset();

    // A credit above what is due clears every payment.
    Venta(QStringLiteral("700"), 100000,
          {{QStringLiteral("MODALIDAD1"), 40000}, {QStringLiteral("MODALIDAD6"), 90000}});
    // With 40,000 paid in cash only 60,000 is left to finance, so a credit of 90,000 is too much.
    // It also shows that the step works without a detail data set, given here as nullptr.
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::Detenido);
    EXPECT_EQ(limpiezas, 1);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Caja Punto de Venta | ") + kMensajeCreditoSuperaFactura});
    mensajes_.clear();
    // Nothing on credit and something still due: no plan.
    Venta(QStringLiteral("700"), 100000, {{QStringLiteral("MODALIDAD1"), 40000}, {QStringLiteral("MODALIDAD6"), 0}});
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::Aceptado);
    EXPECT_FALSE(pedido);

    // A refused authorisation leaves the sale without credit: no plan is offered.
    Venta(QStringLiteral("700"), 100000,
          {{QStringLiteral("MODALIDAD1"), 40000},
           {QStringLiteral("MODALIDAD6"), 60000},
           {QStringLiteral("CUPO_CREDITO"), 50000}});
    // The credit of 60,000 is above the limit of 50,000, which asks the administrator, who
    // refuses. The plan would have been accepted, so an empty pedido shows that the limit is
    // checked before the plan is offered.
    a.Respuestas = {false};
    aceptarPlan = true;
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, saldos, u'C', false, confirmado, pasos),
              TResultadoCredito::NoAceptado);
    EXPECT_FALSE(pedido);
    EXPECT_FALSE(confirmado);
    // Unlike a refused plan, a refused authorisation leaves the credit amount in the header. Code
    // that calls the step must go by its result and not by MODALIDAD6 having been cleared.
    EXPECT_EQ(Maestro("MODALIDAD6"), 60000);
}

TEST_F(Credito, ElCodeudorSeTomaDeLaBusquedaDeClientes) {
    // The city's own code is X1 and differs from its CIU_CODIGO_DANE. The co-signer below brings
    // 05001 and the header ends up with MEDELLIN, which can only match through the second of them.
    Estacion(
        QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) "
                       "VALUES ('X1', 'X1', 'MEDELLIN', '05001')"));
    AutorizacionGuion a;
    int planes = 0;
    std::optional<TCodeudor> elegido;
    TPasosCredito pasos;
    pasos.Autorizacion = &a;
    // Accepts any plan and counts it, so the test can tell how often one was requested.
    pasos.Financiar = [&](const TEntradaFinanciacion&) { return ++planes > 0; };
    pasos.BuscarCodeudor = [&](TCodeudor& c) {
        if (!elegido)
            return false;
        c = *elegido;
        return true;
    };
    bool confirmado = false;
    Venta(QStringLiteral("700"), 100000, {{QStringLiteral("MODALIDAD6"), 100000}});
    // Nobody picked: no credit.
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, {}, u'C', true, confirmado, pasos),
              TResultadoCredito::NoAceptado);
    // The co-signer is settled first: without one the step ends before any plan is offered.
    EXPECT_EQ(planes, 0);
    // The credit is written again so that the second attempt does not depend on what the refusal
    // left in the header.
    Venta(QStringLiteral("700"), 100000, {{QStringLiteral("MODALIDAD6"), 100000}});
    elegido = TCodeudor{QStringLiteral("PEDRO"), QStringLiteral("900"), QStringLiteral("CRA 1"), QStringLiteral("555"),
                        QStringLiteral("05001")};
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, {}, u'C', true, confirmado, pasos),
              TResultadoCredito::Aceptado);
    EXPECT_EQ(planes, 1);
    const auto campo = [&](const char* n) { return c_.CdsMaestro.FieldByName(QString::fromLatin1(n)).AsString(); };
    EXPECT_EQ(campo("NOMBRE_CODEUDOR"), QStringLiteral("PEDRO"));
    EXPECT_EQ(campo("IDENTIDAD_CODEUDOR"), QStringLiteral("900"));
    EXPECT_EQ(campo("DIRECCION_CODEUDOR"), QStringLiteral("CRA 1"));
    EXPECT_EQ(campo("TELEFONO_CODEUDOR"), QStringLiteral("555"));
    EXPECT_EQ(campo("CIUDAD_CODEUDOR"), QStringLiteral("MEDELLIN"));
    // With the co-signer and the plan already there, nothing is asked again.
    elegido.reset();
    EXPECT_EQ(ProcedimientoCredito(c_.CdsMaestro, nullptr, {}, u'C', true, confirmado, pasos),
              TResultadoCredito::Aceptado);
    EXPECT_EQ(planes, 1);
}

TEST_F(Credito, LaVentanaDelCreditoCalculaYAcepta) {
    TFrmPsEstCredito f(c_);
    // Given before show, because the title and the amount labels are filled from it. The fields
    // are, in order, the amount to finance, the first payment, the customer's name and the
    // identification.
    f.Plan().Entrada = {Pesos(300000), Pesos(50000), QStringLiteral("ANA ROJAS"), QStringLiteral("700")};
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Financiación cliente: ANA ROJAS"));
    auto* cuotas = f.findChild<QLineEdit*>(QStringLiteral("EdtCuotas"));
    auto* aceptar = f.findChild<QPushButton*>(QStringLiteral("BtnAceptar"));
    auto* valorCredito = f.findChild<QLabel*>(QStringLiteral("LblValorCreditoValor"));
    ASSERT_TRUE(cuotas && aceptar && valorCredito);
    EXPECT_EQ(valorCredito->text(), QStringLiteral("$300,000.00"));
    EXPECT_FALSE(aceptar->isEnabled());
    cuotas->setText(QStringLiteral("37"));
    // Called directly, so the correction does not depend on focus changes. The text typed is
    // replaced by the corrected 36 and the message appears in an "Error" box.
    f.EdtCuotasExit();
    EXPECT_EQ(cuotas->text(), QStringLiteral("36"));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | El número máximo de cuotas es 36")});
    mensajes_.clear();
    cuotas->setText(QStringLiteral("3"));
    f.BtnCalcularClick();
    EXPECT_TRUE(aceptar->isEnabled());
    EXPECT_EQ(c_.CdsCredito.RecordCount(), 3);
    Captura(f, "Credito.png");
    // "Variable": an instalment changed so the capital no longer adds up blocks "Aceptar".
    f.findChild<QComboBox*>(QStringLiteral("CmbTipoCuota"))->setCurrentIndex(1);
    datos::TClientDataSet& ds = c_.CdsCredito;
    ds.First();
    ds.Edit();
    // The capital becomes 1 + 100,000 + 100,000, far from 300,000. The window must stay open with
    // Tag 0, since the caller would take a closed window with Tag 1 as an accepted plan.
    ds.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(1);
    ds.Post();
    f.BtnAceptarClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeCuotasNoSuman});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Tag, 0);
    // Calculating again rebuilds the instalments and discards the manual change, after which the
    // same button accepts.
    f.BtnCalcularClick();
    f.BtnAceptarClick();
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // No interval was typed in this test, so 30 days is what the window starts with.
    EXPECT_EQ(c_.DiasEntreCuotas, 30);
}

TEST_F(Credito, LosPasosDeLaCajaAbrenElPlan) {
    TPasosCredito pasos = PasosCreditoCaja(c_, nullptr);
    ASSERT_TRUE(pasos.Financiar);
    const TEntradaFinanciacion entrada{Pesos(90000), Pesos(10000), QStringLiteral("ANA ROJAS"), QStringLiteral("700")};
    // Cancelled: no plan.
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<TFrmPsEstCredito*>(QApplication::activeModalWidget()))
            f->findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
    EXPECT_FALSE(pasos.Financiar(entrada));
    EXPECT_FALSE(c_.PlanFinanciacion);
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<TFrmPsEstCredito*>(QApplication::activeModalWidget())) {
            f->BtnCalcularClick();
            f->BtnAceptarClick();
        }
    });
    EXPECT_TRUE(pasos.Financiar(entrada));
    EXPECT_TRUE(c_.PlanFinanciacion);
    // Nothing was typed, so the window offers a single instalment: 90,000 plus 2% interest, 1,800,
    // due on the invoice date.
    EXPECT_EQ(Cuotas(), QStringList{QStringLiteral("1|2026-03-10|90000.00|1800.00|91800.00")});
    // Without the capture screen's customer dialog there is no co-signer to pick.
    TCodeudor codeudor;
    EXPECT_FALSE(pasos.BuscarCodeudor(codeudor));

    // The customer dialog as "Codeudor": the customer found is the co-signer.
    Estacion(
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, DIRECCION, TELEFONOS, CIUDAD) "
                       "VALUES ('900', 'PEDRO', 'ZETA', 'CRA 1', '555', '05001')"));
    TFrmPsEstLstClientes lista(c_);
    // The step finds the customer dialog through this global pointer. With it unset, the call
    // above simply returned false.
    FrmPsEstLstClientes = &lista;
    QString entidad;
    QTimer::singleShot(0, [&lista, &entidad] {
        // Read while the dialog is open, because the name is changed to "Codeudor" just for this
        // search and is back to "Cliente" once it ends.
        entidad = lista.NombreEntidad;
        lista.PrepararBusqueda(QStringLiteral("900"), 0);
        lista.EdtBuscarIdentidadKeyDown(Qt::Key_Return);
        // Enter on the identification may already have closed the dialog with the customer found;
        // it is accepted here only if it is still showing.
        if (lista.isVisible())
            lista.done(QDialog::Accepted);
    });
    const bool elegido = pasos.BuscarCodeudor(codeudor);
    // Cleared before the assertions. ASSERT_TRUE leaves the test at once, which would destroy
    // lista while the global still pointed to it.
    FrmPsEstLstClientes = nullptr;
    EXPECT_EQ(entidad, QStringLiteral("Codeudor"));
    EXPECT_EQ(lista.NombreEntidad, QStringLiteral("Cliente"));
    ASSERT_TRUE(elegido);
    EXPECT_EQ(QStringList(
                  {codeudor.Nombre, codeudor.Identificacion, codeudor.Direccion, codeudor.Telefonos, codeudor.Ciudad}),
              QStringList({"PEDRO ZETA", "900", "CRA 1", "555", "05001"}));
}

// ---- The partial withdrawal ------------------------------------------------------------------

class Retiro : public Credito {
protected:
    void SetUp() override {
        Credito::SetUp();
        // The drawer should hold 150,000 in cash.
        Estacion(QStringLiteral(
            "ALTER PROCEDURE ARQUEO_CAJA_ESP (ALMACEN INTEGER, FECHA DATE, TURNO INTEGER, CAJA INTEGER, CAJERO "
            "INTEGER, CODIGO_MOD INTEGER) RETURNS (TOTAL NUMERIC(15,2)) AS BEGIN TOTAL = IIF(CODIGO_MOD = 1, 150000, "
            "0); SUSPEND; END"));
        // The concepts the station came with are removed so that the list can be compared whole.
        // The two below are inserted in the opposite order to the one expected, so the order seen
        // must come from the query.
        Estacion(QStringLiteral("DELETE FROM CONCEPTOS_RETIRO"));
        Estacion(
            QStringLiteral("INSERT INTO CONCEPTOS_RETIRO (CRE_CODIGO, CRE_DESCRIPCION) VALUES (7, 'PAGO "
                           "PROVEEDOR')"));
        Estacion(QStringLiteral("INSERT INTO CONCEPTOS_RETIRO (CRE_CODIGO, CRE_DESCRIPCION) VALUES (3, 'ARRIENDO')"));
        // Today's cash receipts of the cashier, and others that do not count.
        const QString recibo = QStringLiteral(
            "INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_CAJA, CAP_TURNO, CAP_USUARIO, CAP_VRP_EFECTIVO) "
            "VALUES ('%1', '%2', %3, 1, %4, %5)");
        // Only RC-1 and RC-2 count for cashier 2 today, 25,000 together. The other three each fail
        // in one thing: the DEV prefix, yesterday's date, and another cashier. Their amounts all
        // differ, so a wrong total tells which one slipped in.
        Tienda(recibo.arg(QStringLiteral("RC-1"), QStringLiteral("2026-03-10")).arg(1).arg(2).arg(20000));
        Tienda(recibo.arg(QStringLiteral("RC-2"), QStringLiteral("2026-03-10")).arg(1).arg(2).arg(5000));
        Tienda(recibo.arg(QStringLiteral("DEV-3"), QStringLiteral("2026-03-10")).arg(1).arg(2).arg(7000));
        Tienda(recibo.arg(QStringLiteral("RC-4"), QStringLiteral("2026-03-09")).arg(1).arg(2).arg(9000));
        Tienda(recibo.arg(QStringLiteral("RC-5"), QStringLiteral("2026-03-10")).arg(1).arg(3).arg(11000));
    }
    // Must run before Crear, which works out the drawer from these values. Register, shift,
    // cashier and date match the receipts of SetUp. The kind of till is copied from RegRutas at
    // this moment, so a test that changes the global has to do it first.
    void Preparar(TRetiroParcial& r) {
        r.Almacen = 1;
        r.Caja = 1;
        r.Turno = 1;
        r.Cajero = 2;
        r.FechaVenta = kHoy;
        r.TipoInstalacion = RegRutas.Tipo;
    }
    void Valor(TRetiroParcial& r, double valor) {
        // Writes to the first row, which is the only one here: cash.
        r.CdsRetiroParcial.First();
        r.CdsRetiroParcial.Edit();
        r.CdsRetiroParcial.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        r.CdsRetiroParcial.Post();
    }
    QStringList Grabados() {
        // Header rows come first, marked M, then the detail rows, marked D, so one comparison
        // covers both tables and an empty list means that neither has anything.
        return FilasEstacion(QStringLiteral("SELECT 'M', ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, "
                                            "VALOR, CONCEPTO FROM RETIRO_PARCIALM")) +
               FilasEstacion(QStringLiteral("SELECT 'D', ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR, "
                                            "CONCEPTO_RETIRO, NIT, BENEFICIARIO FROM RETIRO_PARCIALD"));
    }
};

TEST_F(Retiro, LaCajaSumaLosRecibosDeHoyEnUnaCajaEnRed) {
    // The receipts are in the store database, so they are added only on a networked till: 150,000
    // + 25,000 = 175,000 for 'C', and the drawer's 150,000 alone for 'L'.
    for (QChar tipo : {u'C', u'L'}) {
        RegRutas.Tipo = tipo;
        TRetiroParcial r;
        Preparar(r);
        r.Crear();
        ASSERT_EQ(r.CdsRetiroParcial.RecordCount(), 1) << tipo.toLatin1();
        EXPECT_EQ(r.CdsRetiroParcial.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Efectivo"));
        EXPECT_EQ(r.CdsRetiroParcial.FieldByName(QStringLiteral("CAJA")).AsCurrency(),
                  Pesos(tipo == u'C' ? 175000 : 150000));
        EXPECT_EQ(r.UltimaModalidadRetiro, 1);
        EXPECT_EQ(r.Conceptos, (QStringList{QStringLiteral("ARRIENDO"), QStringLiteral("PAGO PROVEEDOR")}));
    }
    // The inputs of the sale header.
    datos::TDataSet& m = c_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("CAJA")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("TURNO")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(2);
    m.FieldByName(QStringLiteral("FECHA")).SetAsDate(kHoy);
    m.Post();
    TRetiroParcial venta;
    venta.PrepararDesdeVenta(m);
    // The store number comes from the installation, the rest from the sale header.
    EXPECT_EQ(venta.Almacen, CadenaAEntero(RegRutas.Almacen));
    EXPECT_EQ(QStringList({QString::number(venta.Caja), QString::number(venta.Turno), QString::number(venta.Cajero),
                           venta.FechaVenta.toString(Qt::ISODate)}),
              QStringList({"1", "1", "2", "2026-03-10"}));
    // More than the drawer holds becomes what it holds.
    RegRutas.Tipo = u'L';
    TRetiroParcial r;
    Preparar(r);
    r.Crear();
    Valor(r, 200000);
    // False means that the amount was lowered, here from 200,000 to the 150,000 in the drawer. The
    // second call finds it within the limit, leaves it alone and returns true.
    EXPECT_FALSE(r.LimitarValor());
    EXPECT_EQ(r.Total(), Pesos(150000));
    EXPECT_TRUE(r.LimitarValor());
}

TEST_F(Retiro, ElConceptoYSuRevision) {
    // "Banco" stands for a standard text with today's date and is recognised after trimming
    // spaces; any other concept is kept as typed. The text proposed for typing, checked further
    // down, is a different one ("Retiro Parcial de efectivo").
    EXPECT_EQ(TextoConceptoRetiro(QStringLiteral("Banco")), QStringLiteral("Retiro parcial de dinero 10/03/2026"));
    EXPECT_EQ(TextoConceptoRetiro(QStringLiteral("  Banco  ")), QStringLiteral("Retiro parcial de dinero 10/03/2026"));
    EXPECT_EQ(TextoConceptoRetiro(QStringLiteral("Consignar")), QStringLiteral("Consignar"));
    EXPECT_EQ(ConceptoRetiroDigitado(), QStringLiteral("Retiro Parcial de efectivo 10/03/2026"));
    EXPECT_EQ(ConfirmacionRetiro(Pesos(1234567.5)),
              QStringLiteral("¿Confirma el retiro parcial de $1,234,567.50 pesos?"));
    struct Caso {
        const char *concepto, *nit, *beneficiario;
        TRevisionConcepto revision;
    };
    // A concept from the list needs both the Nit and the beneficiary. With no concept, filling
    // either of those two is enough to ask for it, and leaving all three empty is correct.
    for (const Caso& c :
         {Caso{"ARRIENDO", "", "", TRevisionConcepto::FaltanNitBeneficiario},
          Caso{"ARRIENDO", "800", "", TRevisionConcepto::FaltanNitBeneficiario},
          Caso{"ARRIENDO", "800", "JUAN", TRevisionConcepto::Correcta},
          Caso{"", "800", "", TRevisionConcepto::FaltaConcepto}, Caso{"", "", "JUAN", TRevisionConcepto::FaltaConcepto},
          Caso{"", "", "", TRevisionConcepto::Correcta}})
        EXPECT_EQ(RevisarConceptoRetiro(QString::fromLatin1(c.concepto), QString::fromLatin1(c.nit),
                                        QString::fromLatin1(c.beneficiario)),
                  c.revision)
            << c.concepto << "/" << c.nit << "/" << c.beneficiario;
}

TEST_F(Retiro, ElRetiroSeGrabaEntero) {
    TRetiroParcial r;
    Preparar(r);
    r.UsuarioRetiro = 1;
    r.NombreAdministrador = QStringLiteral("(ADMINISTRADOR) ");
    r.Crear();
    Valor(r, 120000);
    // The clock moves on after Crear, so the 10:30:15 expected in both tables proves that the time
    // is taken when the withdrawal is saved. Header and rows share the same instant.
    plataforma::FijarReloj(QDateTime(kHoy, QTime(10, 30, 15)));
    // The first text goes to the header, as the standard concept. The second is a description from
    // the list, and the row stores its code, 7, together with the Nit and the beneficiary.
    r.GrabarRetiro(QStringLiteral("Banco"), QStringLiteral("PAGO PROVEEDOR"), QStringLiteral("800"),
                   QStringLiteral("JUAN"));
    EXPECT_EQ(Grabados(),
              (QStringList{QStringLiteral("M|1|1|1|2026-03-10 10:30:15|2|1|120000|Retiro parcial de dinero 10/03/2026"),
                           QStringLiteral("D|1|1|1|2026-03-10 10:30:15|1|120000|7|800|JUAN")}));
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_EQ(r.NombreConcepto, QStringLiteral("PAGO PROVEEDOR"));
    EXPECT_EQ(r.TotalRetirado, Pesos(120000));
    // The receipt texts are left in the global DatosVenta, and the withdrawal object keeps the
    // total and the concept name.
    EXPECT_EQ(DatosVenta.TextoRetiro, QStringLiteral("Retiro parcial de dinero 10/03/2026"));
    EXPECT_EQ(DatosVenta.AdministradorRetiro, QStringLiteral("(ADMINISTRADOR) "));
}

// Fault: the header was committed before its rows, so a failing row left half a withdrawal.
TEST_F(Retiro, UnaFallaEnLasFilasNoDejaNada) {
    Estacion(QStringLiteral("CREATE EXCEPTION EXC_RETIRO 'fila rechazada'"));
    // Rejects the detail row just before it is inserted, while the header's table is untouched.
    // The failure therefore comes halfway through the withdrawal.
    Estacion(
        QStringLiteral("CREATE TRIGGER TRG_RETIRO FOR RETIRO_PARCIALD BEFORE INSERT AS BEGIN EXCEPTION "
                       "EXC_RETIRO; END"));
    TRetiroParcial r;
    Preparar(r);
    r.UsuarioRetiro = 1;
    r.Crear();
    Valor(r, 120000);
    // Other pending work of the station transaction stays as it was.
    dm_->IBTranEstacion.StartTransaction();
    // An unrelated change is left uncommitted in the same transaction the withdrawal uses. A full
    // rollback would lose it and a commit would save half a withdrawal, so only the withdrawal's
    // own work may be undone.
    dm_->IBDtbEstacion.ExecuteImmediate(dm_->IBTranEstacion,
                                        QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '77'"));
    EXPECT_THROW(r.GrabarRetiro(QString(), QString(), QString(), QString()), fb::Error);
    ASSERT_TRUE(dm_->IBTranEstacion.InTransaction());
    // Committing first makes the check meaningful: a header still pending in the transaction would
    // become permanent here and show up in Grabados.
    dm_->IBTranEstacion.Commit();
    EXPECT_TRUE(Grabados().isEmpty());
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA")), QStringList{QStringLiteral("77")});
    // The results of the withdrawal are filled in only after it has been saved, so a failed one
    // leaves no text behind to print.
    EXPECT_TRUE(r.TextoConcepto.isEmpty());
}

TEST_F(Retiro, UnAdministradorRetiraSinDigitarClave) {
    TFrmPsEstRetiroParcial f;
    Preparar(f.Retiro());
    f.UsuarioActual = 1;
    f.CargoUsuario = QStringLiteral("Administrador");
    f.NombreUsuario = QStringLiteral("ADMINISTRADOR");
    f.show();
    // An administrator is recognised when the window is shown, from UsuarioActual and
    // CargoUsuario, so both are set before show. The name field is then closed and the grid open
    // from the start.
    EXPECT_TRUE(f.Retiro().NombreAdministrador.startsWith(QStringLiteral("(ADMINISTRADOR) ")))
        << f.Retiro().NombreAdministrador.toStdString();
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* grilla = f.findChild<datos::TDBCaptura*>(QStringLiteral("GrdRetiro"));
    ASSERT_TRUE(nombre && grilla);
    EXPECT_FALSE(nombre->isEnabled());
    EXPECT_TRUE(grilla->isEnabled());
    // Nothing to withdraw: "No" goes back to the grid, "Yes" leaves.
    respuestas_ = {mrNo};
    f.Confirmar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kRetiroSinValor});
    EXPECT_TRUE(f.isVisible());
    mensajes_.clear();
    Valor(f.Retiro(), 120000);
    Captura(f, "RetiroParcial.png");
    respuestas_ = {mrYes};
    f.Confirmar();
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Confirmación | ¿Confirma el retiro parcial de $120,000.00 pesos?")});
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QStringList filas = FilasEstacion(QStringLiteral("SELECT USUARIO_RETIRO, VALOR FROM RETIRO_PARCIALM"));
    EXPECT_EQ(filas, QStringList{QStringLiteral("1|120000")});
}

TEST_F(Retiro, ElCajeroNecesitaLaClaveYElConceptoCompleto) {
    TFrmPsEstRetiroParcial f;
    Preparar(f.Retiro());
    f.UsuarioActual = 2;
    f.CargoUsuario = QStringLiteral("Cajero");
    f.show();
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = f.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    auto* concepto = f.findChild<QLineEdit*>(QStringLiteral("EdtConcepto"));
    auto* nit = f.findChild<QLineEdit*>(QStringLiteral("EdtNit"));
    auto* lista = f.findChild<QComboBox*>(QStringLiteral("CmbConceptos"));
    auto* grilla = f.findChild<datos::TDBCaptura*>(QStringLiteral("GrdRetiro"));
    ASSERT_TRUE(nombre && clave && concepto && nit && lista && grilla);
    EXPECT_FALSE(grilla->isEnabled());
    nombre->setText(QStringLiteral("NADIE"));
    // False tells the caller that the name was not accepted. The user must exist before the
    // password is considered.
    EXPECT_FALSE(f.EdtNombreExit());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Usuario invalido")});
    mensajes_.clear();
    // Ctrl+A: the administrator and today's concept.
    nombre->clear();
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nombre->text(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(concepto->text(), QStringLiteral("Retiro Parcial de efectivo 10/03/2026"));
    clave->setText(prueba::kClaveAdministrador);
    f.ValidarClave();
    EXPECT_TRUE(f.Autorizado());
    EXPECT_TRUE(grilla->isEnabled());
    // The withdrawal is signed by the administrator whose password was given, user 1, and not by
    // cashier 2 who is at the till.
    EXPECT_EQ(f.Retiro().UsuarioRetiro, 1);
    Valor(f.Retiro(), 50000);
    // A list concept without Nit; Nit without a list concept.
    lista->setCurrentText(QStringLiteral("ARRIENDO"));
    respuestas_ = {mrYes};
    f.Confirmar();
    // The first box is the confirmation of the amount, answered yes; the concept is reviewed after
    // it, so its message is the second. value gives an empty text when there is no second box,
    // which fails the comparison instead of stopping the program.
    EXPECT_EQ(mensajes_.value(1), QStringLiteral("Información | ") + kRetiroNitVacio);
    mensajes_.clear();
    lista->setCurrentIndex(0);
    nit->setText(QStringLiteral("800"));
    respuestas_ = {mrYes};
    f.Confirmar();
    EXPECT_EQ(mensajes_.value(1), QStringLiteral("Información | ") + kRetiroSinConcepto);
    EXPECT_TRUE(f.isVisible());
    // Both refusals came after the amount had been confirmed, and still nothing was written.
    EXPECT_TRUE(FilasEstacion(QStringLiteral("SELECT VALOR FROM RETIRO_PARCIALM")).isEmpty());
}

TEST_F(Retiro, LasTeclasRecorrenElRetiro) {
    TFrmPsEstRetiroParcial f;
    Preparar(f.Retiro());
    f.UsuarioActual = 2;
    f.show();
    f.activateWindow();
    // A field has the focus only in an active window, so the checks below would mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, prueba::kEsperaMaxima));
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = f.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    auto* concepto = f.findChild<QLineEdit*>(QStringLiteral("EdtConcepto"));
    auto* nit = f.findChild<QLineEdit*>(QStringLiteral("EdtNit"));
    auto* beneficiario = f.findChild<QLineEdit*>(QStringLiteral("EdtBeneficiario"));
    ASSERT_TRUE(nombre && clave && concepto && nit && beneficiario);
    // With no user typed, the concepts send the focus back to the name.
    nit->setFocus(Qt::TabFocusReason);
    // Gives the event loop time to carry the focus back to the name before it is checked.
    QTest::qWait(20);
    EXPECT_TRUE(nombre->hasFocus());
    // Function 12 (Enter) on the name writes today's concept and moves to the password.
    QTest::keyClicks(nombre, QStringLiteral("ADMINISTRADOR"));
    QTest::keyClick(nombre, Qt::Key_Return);
    EXPECT_EQ(concepto->text(), QStringLiteral("Retiro Parcial de efectivo 10/03/2026"));
    EXPECT_TRUE(clave->hasFocus());
    // The password is still empty and Enter moves on all the same. Moving forward is not an
    // authorisation; the check comes when the grid is reached, as seen below.
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_TRUE(concepto->hasFocus());
    // Without a valid password the grid stays closed.
    beneficiario->setFocus(Qt::OtherFocusReason);
    // Cleared so that only the box raised by the next Enter is compared.
    mensajes_.clear();
    QTest::keyClick(beneficiario, Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kRetiroClaveNoValida});
    EXPECT_TRUE(clave->hasFocus());
    // Function 14 (Esc) closes it from anywhere.
    QTest::keyClick(clave, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(Retiro, LaGrillaNoDejaRetirarMasDeLoQueHay) {
    TFrmPsEstRetiroParcial f;
    Preparar(f.Retiro());
    f.UsuarioActual = 1;
    f.CargoUsuario = QStringLiteral("Administrador");
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, prueba::kEsperaMaxima));
    auto* grilla = f.findChild<datos::TDBCaptura*>(QStringLiteral("GrdRetiro"));
    ASSERT_TRUE(grilla);
    QTest::qWait(20);
    QLineEdit* editor = grilla->InplaceEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-200000"));
    // The minus sign is not taken, so a withdrawal cannot be typed as a negative amount.
    EXPECT_EQ(editor->text(), QStringLiteral("200000"));
    // Enter on the last row confirms: the amount becomes the drawer's and nothing is asked.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20);
    // The till is networked and the receipts belong to the cashier set by Preparar, so the ceiling
    // is 150,000 + 25,000. Because the amount was lowered, the confirmation is left out and the
    // window stays open for the user to see the new figure.
    EXPECT_EQ(f.Retiro().Total(), Pesos(175000));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(f.isVisible());
}

TEST_F(Retiro, LaQuintaClaveErradaCierraElRetiro) {
    TFrmPsEstRetiroParcial f;
    Preparar(f.Retiro());
    f.UsuarioActual = 2;
    f.show();
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = f.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    nombre->setText(QStringLiteral("ADMINISTRADOR"));
    for (int i = 0; i < 5; ++i) {
        // Checked at the start of each attempt, so the window has to survive four wrong passwords
        // and close on the fifth, not sooner.
        EXPECT_TRUE(f.isVisible()) << i;
        clave->setText(QStringLiteral("mala"));
        f.ValidarClave();
        EXPECT_FALSE(f.Autorizado());
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(mensajes_.count(QStringLiteral("Error | Contraseña incorrecta")), 5);
}

// ---- The hot-key list and the notes -------------------------------------------------------------

TEST(NombreTecla, PorCombinacionYTecla) {
    struct Caso {
        int combinacion, tecla;
        const char* nombre;
    };
    // The modifier is written before a letter or Enter, as in "Ctrl + A" and "Alt + Enter", but
    // left out for Esc, Supr and F1 even when one is given. Names of function keys end at 123,
    // F12; 124 with Ctrl leaves just "Ctrl", and a digit such as 50 has no name.
    for (const Caso& c : {Caso{1, 65, "Ctrl + A"}, Caso{0, 116, "F5"}, Caso{0, 13, "Enter"}, Caso{3, 13, "Alt + Enter"},
                          Caso{2, 27, "Esc"}, Caso{1, 46, "Supr"}, Caso{0, 45, "Insert"}, Caso{0, 90, "Z"},
                          Caso{2, 112, "F1"}, Caso{0, 123, "F12"}, Caso{1, 124, "Ctrl"}, Caso{0, 50, ""}})
        EXPECT_EQ(plataforma::NombreTecla(c.combinacion, c.tecla), QString::fromLatin1(c.nombre))
            << c.combinacion << "/" << c.tecla;
}

class Teclas : public Credito {
protected:
    void SetUp() override {
        Credito::SetUp();
        // Keeps Enter (12) and Esc (14), which the windows need to be driven by keyboard, and
        // removes the rest so that the lists below can be counted.
        Estacion(QStringLiteral("DELETE FROM FUNCIONXTECLA WHERE CODIGO NOT IN (12, 14)"));
        // The description is the one text placed without quotes, so each call brings its own and
        // one of them can pass NULL.
        const QString fila = QStringLiteral(
            "INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, DESCRIPCION_FUNCION, CLASE, "
            "ESTADO) VALUES (%1, %2, %3, %4, %5, '%6')");
        Estacion(fila.arg(2)
                     .arg(1)
                     .arg(65)
                     .arg(QStringLiteral("'Retirar Parcialmente Efectivo'"))
                     .arg(1)
                     .arg(QStringLiteral("A")));
        Estacion(fila.arg(25)
                     .arg(0)
                     .arg(116)
                     .arg(QStringLiteral("'Mostrar Lista de Teclas'"))
                     .arg(3)
                     .arg(QStringLiteral("A")));
        Estacion(fila.arg(23).arg(0).arg(117).arg(QStringLiteral("'Ingreso de caja'")).arg(2).arg(QStringLiteral("A")));
        Estacion(fila.arg(24).arg(0).arg(118).arg(QStringLiteral("'Inactiva'")).arg(3).arg(QStringLiteral("I")));
        Estacion(fila.arg(26).arg(0).arg(119).arg(QStringLiteral("NULL")).arg(3).arg(QStringLiteral("A")));
        for (int i = 0; i < 4; ++i)
            Estacion(fila.arg(30 + i)
                         .arg(0)
                         .arg(112 + i)
                         .arg(QStringLiteral("'Otra %1'").arg(i))
                         .arg(1)
                         .arg(QStringLiteral("A")));
    }
    static QStringList Lista(qint16 clase) {
        // A data set of its own for each call, so the two classes cannot mix.
        datos::TClientDataSet ds;
        LeerListaFunciones(ds, clase);
        QStringList filas;
        for (ds.First(); !ds.Eof(); ds.Next())
            filas << ds.FieldByName(QStringLiteral("Codigo")).AsString() + u'|' +
                         ds.FieldByName(QStringLiteral("DescripcionCompleta")).AsString();
        return filas;
    }
};

TEST_F(Teclas, LaListaMuestraLasTeclasDeCadaPantalla) {
    const QStringList captura = Lista(1);
    // The eight are functions 12 and 14, function 2, function 25, whose class 3 belongs to both
    // screens, and the four "Otra" rows. Function 23 is of class 2, 24 is inactive and 26 has no
    // description.
    EXPECT_EQ(captura.size(), 8) << captura.join(u' ').toStdString();
    EXPECT_TRUE(captura.contains(QStringLiteral("2|Ctrl + A")));
    EXPECT_TRUE(captura.contains(QStringLiteral("25|F5")));
    EXPECT_FALSE(captura.contains(QStringLiteral("23|F6")));
    const QStringList pago = Lista(2);
    EXPECT_TRUE(pago.contains(QStringLiteral("23|F6")));
    EXPECT_TRUE(pago.contains(QStringLiteral("25|F5")));
    EXPECT_FALSE(pago.contains(QStringLiteral("2|Ctrl + A")));
    for (const QStringList& l : {captura, pago}) {
        EXPECT_FALSE(l.contains(QStringLiteral("24|F7")));
        EXPECT_FALSE(l.contains(QStringLiteral("26|F8")));
    }

    TFrmPsEstConfiguracionTeclas f;
    // Chooses which screen's functions are listed, and is set before show, which reads them.
    f.ClaseFunciones = 1;
    f.show();
    EXPECT_EQ(f.height(), 200);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Teclas rápidas"));
    auto* grilla = f.findChild<datos::TDBLista*>(QStringLiteral("GrdFunciones"));
    ASSERT_TRUE(grilla);
    Captura(f, "Teclas.png");
    // Sorted by description: "Cerrar pantalla/Cancelar" first, then "Mostrar...".
    EXPECT_EQ(f.IBQyFunciones.FieldByName(QStringLiteral("Codigo")).AsInteger(), 14);
    f.IBQyFunciones.Next();
    QTest::keyClick(grilla, Qt::Key_Return);
    // Tag 1 says that a function was chosen, and FuncionElegida holds its code for the caller to
    // run. The window itself just closes.
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(f.FuncionElegida, 25);
    EXPECT_FALSE(f.isVisible());
    f.show();
    // Tag was left at 1 by the previous choice, so 0 here shows that leaving with Esc does not
    // repeat it.
    QTest::keyClick(grilla, Qt::Key_Escape);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Credito, LasObservacionesCanceladasQuedanEnElEncabezado) {
    datos::TDataSet& m = c_.CdsMaestro;
    TFrmPsEstObservaciones o(m);
    o.show();
    EXPECT_EQ(o.windowTitle(), QStringLiteral("Observaciones al documento"));
    auto* memo = o.findChild<QPlainTextEdit*>(QStringLiteral("MemObservaciones"));
    ASSERT_TRUE(memo);
    QTest::keyClicks(memo, QStringLiteral("Entregar"));
    // Enter does not start a new line in the notes: the text goes on as one line, as the next
    // comparison shows.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral(" hoy"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Entregar hoy"));
    Captura(o, "Observaciones.png");
    o.BtnCancelarClick();
    EXPECT_FALSE(o.isVisible());
    // Cancelling closes the window but leaves the header in edit with the text already in it. The
    // change is not stored until someone posts the header, as the test does next.
    EXPECT_EQ(m.State(), datos::dsEdit);
    m.Post();
    EXPECT_EQ(m.FieldByName(QStringLiteral("OBSERVACIONES_FACTURA")).AsString(), QStringLiteral("Entregar hoy"));
    // "Aceptar" posts at once; the next showing shows what the header holds.
    o.show();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Entregar hoy"));
    // Typed without moving the cursor, and it lands after "hoy", so the window places the cursor
    // at the end of the existing text when shown.
    QTest::keyClicks(memo, QStringLiteral("!"));
    o.BtnAceptarClick();
    EXPECT_EQ(m.State(), datos::dsBrowse);
    EXPECT_EQ(m.FieldByName(QStringLiteral("OBSERVACIONES_FACTURA")).AsString(), QStringLiteral("Entregar hoy!"));

    TFrmPsEstInfoDomicilio d(m);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, prueba::kEsperaMaxima));
    auto* mensajero = d.findChild<QLineEdit*>(QStringLiteral("EdtMensajero"));
    auto* direccion = d.findChild<QLineEdit*>(QStringLiteral("EdtDireccion"));
    ASSERT_TRUE(mensajero && direccion);
    EXPECT_TRUE(mensajero->hasFocus());
    QTest::keyClicks(mensajero, QStringLiteral("PEDRO"));
    QTest::keyClick(mensajero, Qt::Key_Return);
    // Enter goes from the messenger to the address and from there back to the messenger. It never
    // accepts the window, which takes its button.
    EXPECT_TRUE(direccion->hasFocus());
    QTest::keyClicks(direccion, QStringLiteral("CRA 1"));
    QTest::keyClick(direccion, Qt::Key_Return);
    EXPECT_TRUE(mensajero->hasFocus());
    Captura(d, "Domicilio.png");
    d.BtnAceptarClick();
    EXPECT_EQ(m.FieldByName(QStringLiteral("MENSAJERO")).AsString(), QStringLiteral("PEDRO"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("DIR_ENTREGA")).AsString(), QStringLiteral("CRA 1"));
}

}  // namespace
