// The customer receivables of the back office offscreen through the menu on
// copies of the shared install: the collection picker (2231) with the
// till's collection form, the account statement (2232) and the review after
// returns (7201).
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/reports/FrmPsClienteCartera.h"
#include "backoffice/reports/FrmPsConsultaEstadoCartera.h"
#include "backoffice/reports/FrmPsRevisarAjustarCartera.h"
#include "common/DBLista.h"
#include "platform/FirebirdScript.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/support/EntornoQt.h"
#include "till/receivables/FrmPsEstRecaudoCartera.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>

namespace {

// Drives three receivables screens against a database filled by SQL scripts, with the clock held
// at 20 May 2026 so that overdue days and titles come out the same on every run. Cartera prepares
// the clock, the screens and a way to run scripts; Revision builds on it with six customers whose
// returns are each recorded differently. A test loads its rows before opening a screen, works
// through the screen's own widgets and data sets, and then compares shown texts or stored rows.
// Modal forms and questions need their handler or answer set up before the action that opens them.
QUORVI_ENTORNO(new prueba::EntornoQt);

// Base for the tests of all three screens. It starts with no receivables of its own, which the
// test without customers relies on; the others add their rows through Guion.
class Cartera : public prueba::PruebaBackroom {
protected:
    // The base set-up comes first because inst_, used two lines further down, belongs to it.
    // Screens have to be registered before AbrirPantalla can find them by number.
    void SetUp() override {
        PruebaBackroom::SetUp();
        plataforma::FijarReloj(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        prueba::CopiaDiariaYaHecha(inst_);
        RegistrarPantallasBackroom();
    }
    // The clock is released last, so the base clean-up still runs on the fixed date.
    void TearDown() override {
        PruebaBackroom::TearDown();
        plataforma::LiberarReloj();
    }
    // Runs a whole script over a connection of its own, which lasts only for this call. It handles
    // many statements at once as well as SET TERM, which a trigger body needs.
    void Guion(const QString& texto) {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Script(db).Ejecutar(texto);
    }
    // The literals hold UTF-8 text, so they are decoded here before reaching the other overload.
    void Guion(const char* texto) { Guion(QString::fromUtf8(texto)); }
};

// ---- The collection picker --------------------------------------------------------

// ANA (800) owes an instalment of 100,000 due 10 May 2026, ten days before
// the clock, and has paid 300 of late interest on it.
const char kCuotaVencida[] = R"(
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SUGERIDO_INTMORA) VALUES ('800', 'ANA', 'RUIZ', 2);
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('801', 'BRUNO', NULL);
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO)
  VALUES (1, 'F-1', '800', 1, '2026-05-10', 100000, 0, 100000, 'P');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_VR_TOTAL_PAGADO, CAP_ESTADO)
  VALUES ('RC  00000001', '2026-05-15', 1, 'F-1', '800', 1, 0, 0, 300, 300, 'P');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO)
  VALUES (1, 'F-2', '801', 1, '2026-06-10', 50, 0, 50, 'P');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_VR_TOTAL_PAGADO, CAP_ESTADO)
  VALUES ('RC  00000002', '2026-05-15', 1, 'F-2', '801', 1, 50, 0, 0, 50, 'P');
)";

// The late interest the collection form shows for the instalment ten days
// overdue: 2 % of the unpaid capital once past the days of grace, less what
// was already paid of it.
TEST_F(Cartera, RecaudoConLaMoraDelDia) {
    Guion(kCuotaVencida);
    struct Caso {
        int tolerancia;
        const char* mora;
    };
    // The instalment is 10 days overdue. With 5 days of grace, 2 percent of 100,000 is 2,000, less
    // the 300 already paid gives 1,700. With 15 days of grace nothing is charged, and the 300 paid
    // must not turn the result into -300.
    for (const Caso& c : {Caso{5, "1700"}, Caso{15, "0"}}) {
        SCOPED_TRACE(c.tolerancia);
        // The days of grace are changed before the screen opens, so each round works with its own
        // value.
        Ejecutar(
            QStringLiteral("UPDATE CLIENTE SET TOLERANCIA_MORA = %1 WHERE IDENTIFICACION = '800'").arg(c.tolerancia));
        mensajes_.clear();
        auto* f = AbrirPantalla<TFrmPsClienteCartera>(2231);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), u"Recaudo cartera");
        datos::TClientDataSet& l = f->Clientes();
        // Every customer with instalments is listed, also the one who owes nothing.
        QStringList filas;
        for (l.First(); !l.Eof(); l.Next())
            filas << l.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                         l.FieldByName(QStringLiteral("SALDO")).DisplayText();
        // ANA's 300 went to late interest and leaves her balance whole. BRUNO's instalment of 50
        // was paid in full, which gives 0.00, and his missing surname leaves no trailing space in
        // the name.
        EXPECT_EQ(filas, (QStringList{QStringLiteral("ANA RUIZ|100,000.00"), QStringLiteral("BRUNO|0.00")}));
        ASSERT_TRUE(l.Locate(QStringLiteral("IDENTIDAD"), {QStringLiteral("800")}));
        // The grid's current row is moved to the record just located, so that the collection opens
        // for ANA.
        f->Grid()->setCurrentIndex(f->Grid()->model()->index(l.FilaActual(), 0));
        QString mora, saldo, modo;
        // The handler is set up before Recaudar, since the modal form holds up the caller until it
        // closes. What it reads is copied into the outer strings and checked afterwards; if the
        // form never opened they stay empty and those checks fail.
        prueba::EnModalDe<TFrmPsEstRecaudoCartera>([&](TFrmPsEstRecaudoCartera* r) {
            datos::TClientDataSet& cuotas = r->Recaudo().CdsRecaudo;
            cuotas.First();
            mora = cuotas.FieldByName(QStringLiteral("VR_MORA")).AsCurrency().ATexto();
            saldo = QString::number(r->Recaudo().Saldo);
            modo = QString(r->Recaudo().Modo);
            // The till's form must work on the very connection and transaction of this screen, so
            // the addresses are compared and not just their contents.
            EXPECT_EQ(r->Cartera, &f->Datos()->Base());
            EXPECT_EQ(r->Transaccion, &f->Datos()->Transaccion());
            EXPECT_EQ(r->Recaudo().Formato, 1011);
            if (c.tolerancia == 5)
                prueba::CapturarConsulta(r, "recaudo_cartera");
            // Without closing the form here, Recaudar would not return.
            r->reject();
        });
        if (c.tolerancia == 5)
            prueba::CapturarConsulta(f->window(), "cliente_cartera");
        f->Recaudar();
        prueba::Esperar();
        EXPECT_EQ(mora, QLatin1String(c.mora));
        EXPECT_EQ(saldo, u"100000");
        EXPECT_EQ(modo, u"A");
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        // The screen is closed so that the next round opens a fresh one and reads the new days of
        // grace.
        f->Cerrar();
        prueba::Esperar();
    }
}

TEST_F(Cartera, SinClientesNoAbreNada) {
    auto* f = AbrirPantalla<TFrmPsClienteCartera>(2231);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Clientes().RecordCount(), 0);
    bool abierto = false;
    // Should the form open after all, it is closed at once and noted, so the test fails instead of
    // waiting on a modal window.
    prueba::EnModalDe<TFrmPsEstRecaudoCartera>([&](TFrmPsEstRecaudoCartera* r) {
        abierto = true;
        r->reject();
    });
    // The list is empty and has no row to click, so the signal is emitted by hand.
    emit f->Grid()->doubleClicked(f->Grid()->model()->index(0, 0));
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existen clientes con saldo.")});
    EXPECT_FALSE(abierto);
}

// ---- The account statement ------------------------------------------------------

// LUIS (700): invoice F-10 (kind 1) of two instalments, 60 of capital and 5
// of interest paid on the first; F-11 (kind 2) refunded by a return, F-12
// (kind 3) by an adjustment note; a receipt of no known kind. MAR (701) has
// never paid.
const char kEstadoCuenta[] = R"(
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('700', 'LUIS', 'MORA');
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('701', 'MAR');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-10', '700', 1, '2026-04-10', 100, 10, 110, 'P');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-10', '700', 2, '2026-05-10', 100, 10, 110, 'P');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (2, 'F-11', '700', 1, '2026-05-10', 200, 20, 220, 'P');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (3, 'F-12', '700', 1, '2026-05-10', 50, 0, 50, 'P');
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
  CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-20', '701', 1, '2026-06-10', 75, 5, 80, 'P');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_CONDONAR_INTCTE, CAP_ESTADO)
  VALUES ('RC  00000010', '2026-04-20', 1, 'F-10', '700', 1, 60, 5, 65, 1, 'P');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_ESTADO)
  VALUES ('XX-1', '2026-04-21', 1, 'F-10', '700', 2, 0, 0, 0, 'P');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_ESTADO)
  VALUES ('DEV-11', '2026-05-12', 2, 'F-11', '700', 0, 200, 0, 200, 'A');
INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA,
  CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_ESTADO)
  VALUES ('NAE-12', '2026-05-13', 3, 'F-12', '700', 0, 50, 0, 50, 'A');
)";

// Follows LUIS through the customer list and both detail tabs, then moves to MAR to see the detail
// change with the customer. The expected figures are all worked out from the rows of
// kEstadoCuenta.
TEST_F(Cartera, EstadoDeCuentaConSusPestanas) {
    Guion(kEstadoCuenta);
    auto* f = AbrirPantalla<TFrmPsConsultaEstadoCartera>(2232);
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->windowTitle(), u"Consulta Estado de Cuenta");
    // Checked before any size is changed below, as both this and the folded detail are states of a
    // newly opened screen.
    EXPECT_FALSE(f->PanelVisible());
    // The detail starts folded under the customers.
    EXPECT_EQ(f->SplCartera()->sizes().value(1), 0);
    TModeloConsulta& c = f->ModeloClientes();
    EXPECT_EQ(prueba::TextosColumna(c, "NOMBRE"), (QStringList{QStringLiteral("LUIS MORA"), QStringLiteral("MAR")}));
    // Capital for LUIS is 200 less 60 on F-10, or 140; F-11 (200 less 200) and F-12 (50 less 50)
    // add nothing.
    EXPECT_EQ(prueba::TextosColumna(c, "SALDO_CAPITAL"),
              (QStringList{QStringLiteral("140.00"), QStringLiteral("75.00")}));
    // Interest for LUIS is 15 on F-10 (20 less the 5 paid) plus the 20 of F-11, whose refund
    // covered capital only. The 1 recorded as condoned is not taken off.
    EXPECT_EQ(prueba::TextosColumna(c, "SALDO_INTERESES"),
              (QStringList{QStringLiteral("35.00"), QStringLiteral("5.00")}));
    // Each total is the sum of the two columns above, 140 + 35 and 75 + 5, and the footer adds
    // both customers.
    EXPECT_EQ(prueba::TextosColumna(c, "SALDO_TOTAL"),
              (QStringList{QStringLiteral("175.00"), QStringLiteral("80.00")}));
    EXPECT_EQ(c.TextoPie(QStringLiteral("SALDO_TOTAL")), u"255.00");

    // "ESTADO": what each pending instalment owes; nothing on a refunded invoice.
    TModeloConsulta& e = f->ModeloEstado();
    // Kinds 1, 2 and 3 are shown by name, one row per instalment, so F-10 appears twice.
    EXPECT_EQ(
        prueba::TextosColumna(e, "CAD_TIPO_FACTURA"),
        (QStringList{QStringLiteral("Factura Electrónica POS"), QStringLiteral("Factura Electrónica POS"),
                     QStringLiteral("Factura Electrónica de Venta"), QStringLiteral("Contingencia Factura de Venta")}));
    // Payments are matched to their own instalment: the 60 paid lowers the first from 100 to 40
    // and leaves the second at 100.
    EXPECT_EQ(prueba::TextosColumna(e, "VR_CAPITAL"), (QStringList{QStringLiteral("40.00"), QStringLiteral("100.00"),
                                                                   QStringLiteral("0.00"), QStringLiteral("0.00")}));
    // The refunded F-11 shows no interest here, although its 20 counts in the customer list above.
    EXPECT_EQ(prueba::TextosColumna(e, "VR_INTCTE"), (QStringList{QStringLiteral("5.00"), QStringLiteral("10.00"),
                                                                  QStringLiteral("0.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(e.TextoPie(QStringLiteral("VR_CAPITAL")), u"140.00");

    // "MOVIMIENTO": the instalments, then the receipts by the name of their kind.
    TModeloConsulta& m = f->ModeloMovimiento();
    // The four instalments come first, then the four receipts, each part ordered by name. The kind
    // of a receipt follows from the start of its number: RC, DEV and NAE have names, while XX-1
    // has none and its empty text sorts first.
    EXPECT_EQ(
        prueba::TextosColumna(m, "TIPO_DOCUMENTO"),
        (QStringList{QStringLiteral("Contingencia Factura de Venta"), QStringLiteral("Factura Electrónica de Venta"),
                     QStringLiteral("Factura Electrónica POS"), QStringLiteral("Factura Electrónica POS"), QString(),
                     QStringLiteral("Nota Ajuste"), QStringLiteral("Nota Crédito"), QStringLiteral("Recibo Caja")}));
    // mid(4) skips the instalments, leaving the receipts in the order of their kind names.
    EXPECT_EQ(prueba::TextosColumna(m, "NUMERO_DOCUMENTO").mid(4),
              (QStringList{QStringLiteral("XX-1"), QStringLiteral("NAE-12"), QStringLiteral("DEV-11"),
                           QStringLiteral("RC  00000010")}));
    // Sum of the capital in the four receipts: 60 + 0 + 200 + 50.
    EXPECT_EQ(m.TextoPie(QStringLiteral("VR_PAGADO_CUOTA")), u"310.00");
    EXPECT_EQ(m.TextoPie(QStringLiteral("VR_CONDONACION_INTCTE")), u"1.00");
    // The month comes from the fixed clock. The title also follows the open tab, which is why it
    // is read again after switching.
    EXPECT_EQ(f->TituloDetalle(), QStringLiteral("Estado de Cuenta a MAY-2026\rLUIS MORA\rNit: 700"));
    f->PgcDetalle()->setCurrentIndex(1);
    EXPECT_EQ(f->TituloDetalle(), QStringLiteral("Movimiento de Cuenta a MAY-2026\rLUIS MORA\rNit: 700"));

    // Moving to MAR reads his tabs.
    f->VstClientes()->setCurrentIndex(c.index(1, 0));
    // Events are run so the detail can be read again before the same model, still referenced by e,
    // is looked at.
    prueba::Esperar();
    EXPECT_EQ(prueba::TextosColumna(e, "CAD_NUMERO_FACTURA"), QStringList{QStringLiteral("F-20")});
    EXPECT_EQ(prueba::TextosColumna(e, "VR_CAPITAL"), QStringList{QStringLiteral("75.00")});
    QStringList popup;
    for (QAction* a : f->PumClientes()->actions())
        popup << a->text();
    for (QAction* a : f->PumDetalle()->actions())
        popup << a->text();
    EXPECT_EQ(popup,
              (QStringList{QStringLiteral("Imprimir Consulta Cartera"), QStringLiteral("Exportar Consulta Cartera"),
                           QStringLiteral("Imprimir"), QStringLiteral("Exportar")}));
    // Opens the folded detail so that it appears in the picture.
    f->SplCartera()->setSizes({3, 2});
    prueba::CapturarConsulta(f->window(), "estado_cartera");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- The review after returns ------------------------------------------------------

// Six customers with one credit invoice each (kind 1), ordered by name:
//   ALBA  (R1) F-1 300,000 returned whole by DEV-1, both refund rows written;
//   BETO  (R2) F-2 500,000 with 50,000 down, 100,000 paid, a return of
//              200,000 with only its 0 row;
//   CARLA (R3) F-3 returned with TOTAL_ABONOS 0, a cash receipt after it;
//   DORA  (R4) as ALBA, but the update of her instalments fails;
//   EVA   (R5) returned whole: the return and the invoice differ below the cent;
//   FABIO (R6) left unmarked.
QString Devolucion(const char* cliente, const char* sufijo, double total, double inicial, double abonos) {
    // The suffix ties the rows together: "2" gives the invoice F-2 and its return DEV-2.
    const QString c = QLatin1String(cliente), s = QLatin1String(sufijo);
    // Amounts are written with three decimals, because a customer further down depends on
    // differences smaller than a cent.
    QString g = QStringLiteral(
                    "INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_IDENTIDAD, CAM_VR_TOTAL_FACTURA, "
                    "CAM_VR_CUOTA_INICIAL) VALUES (1, 'F-%1', '%2', %3, %4);\n")
                    .arg(s, c)
                    .arg(total, 0, 'f', 3)
                    .arg(inicial, 0, 'f', 3);
    // Two pending instalments of 100 each, whatever the invoice total. The checks only look at
    // their state, so these amounts need not add up to it.
    for (int cuota = 1; cuota <= 2; ++cuota)
        g += QStringLiteral(
                 "INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                 "CAD_VR_SINT, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-%1', '%2', %3, 100, 100, 'P');\n")
                 .arg(s, c)
                 .arg(cuota);
    // The return is dated 10 June 2024, which decides whether a receipt counts as earlier or later
    // than it. abonos becomes TOTAL_ABONOS, the part of the return applied to the receivable.
    g += QStringLiteral(
             "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, "
             "TIPO_FACTURA, ESTADO, TOTAL_ABONOS) VALUES (1, 'DEV-%1', '2024-06-10', 1, 1, 2, '%2', 2, 1, 1, %3);\n")
             .arg(s, c)
             .arg(abonos, 0, 'f', 3);
    return g;
}

// Writes one CARTERAP row in state P for an invoice of kind 1. Instalment 1 makes it an ordinary
// payment, while 0 and -1 are the two rows a return leaves.
QString PagoCartera(const char* recibo, const char* fecha, const char* cliente, const char* factura, int cuota,
                    double cuotaPagada, double total) {
    // The placeholders take the invoice before the customer, the reverse of the parameter order,
    // so the first arg call swaps them.
    return QStringLiteral(
               "INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
               "CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO, CAP_ESTADO) VALUES ('%1', '%2', "
               "1, '%3', '%4', %5, %6, %7, 'P');\n")
        .arg(QLatin1String(recibo), QLatin1String(fecha), QLatin1String(factura), QLatin1String(cliente))
        .arg(cuota)
        .arg(cuotaPagada, 0, 'f', 3)
        .arg(total, 0, 'f', 3);
}

// Gives each kind of return its own customer, so that one run of the review meets them all and
// each outcome can be checked alone. The helpers read stored rows back as short texts.
class Revision : public Cartera {
protected:
    void SetUp() override {
        Cartera::SetUp();
        QString g;
        // Names and identities sort alike, so the list shows R1 to R6 in order and a row number
        // can stand for a customer.
        const std::pair<const char*, const char*> clientes[] = {{"R1", "ALBA"}, {"R2", "BETO"}, {"R3", "CARLA"},
                                                                {"R4", "DORA"}, {"R5", "EVA"},  {"R6", "FABIO"}};
        for (const auto& [id, nombre] : clientes)
            g += QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('%1', '%2');\n")
                     .arg(QLatin1String(id), QLatin1String(nombre));
        // A whole return of 300,000 with 100,000 paid and both refund rows.
        const auto devolucionTotal = [](const char* id, const char* n) {
            // The texts are kept in named variables because PagoCartera receives bare pointers
            // into them.
            const QByteArray f = "F-" + QByteArray(n), rc = "RC  0000000" + QByteArray(n), dev = "DEV-" + QByteArray(n);
            // The 0 row holds 200,000 and the -1 row 100,000, the amount already collected;
            // together they make up the invoice's 300,000.
            return Devolucion(id, n, 300000, 0, 300000) +
                   PagoCartera(rc.constData(), "2024-06-05", id, f.constData(), 1, 100000, 100000) +
                   PagoCartera(dev.constData(), "2024-06-10", id, f.constData(), 0, 200000, 200000) +
                   PagoCartera(dev.constData(), "2024-06-10", id, f.constData(), -1, 100000, 100000);
        };
        g += devolucionTotal("R1", "1");
        // Only the 0 row exists for BETO; the -1 row with his down payment and earlier receipt is
        // what the review has to add.
        g += Devolucion("R2", "2", 500000, 50000, 200000) +
             PagoCartera("RC  00000002", "2024-06-05", "R2", "F-2", 1, 100000, 100000) +
             PagoCartera("DEV-2", "2024-06-10", "R2", "F-2", 0, 200000, 200000);
        // CARLA's receipt is dated 15 June, five days after her return, unlike the other receipts,
        // which come before theirs.
        g += Devolucion("R3", "3", 100000, 0, 0) +
             PagoCartera("RC  00000003", "2024-06-15", "R3", "F-3", 1, 50000, 50000) +
             PagoCartera("DEV-3", "2024-06-10", "R3", "F-3", 0, 40000, 40000);
        g += devolucionTotal("R4", "4");
        // Invoice, return and refund row end in .001, .004, .003 and .002. Rounded to the cent
        // they are all 300,000.00, but compared as doubles none equals another.
        g += Devolucion("R5", "5", 300000.001, 0, 300000.004) +
             PagoCartera("RC  00000005", "2024-06-05", "R5", "F-5", 1, 100000, 100000) +
             PagoCartera("DEV-5", "2024-06-10", "R5", "F-5", 0, 300000.003, 300000.002);
        // FABIO's refund row of 1 matches nothing on his invoice, so a review that reached him by
        // mistake would have something to correct.
        g += Devolucion("R6", "6", 100000, 0, 100000) + PagoCartera("DEV-6", "2024-06-10", "R6", "F-6", 0, 1, 1);
        // DORA's instalments cannot be closed: her review fails midway.
        g += QStringLiteral(
            "SET TERM ^ ;\nCREATE TRIGGER PRUEBA_FALLA_CARTERAD FOR CARTERAD BEFORE UPDATE AS BEGIN "
            "IF (NEW.CAD_NUMERO_FACTURA = 'F-4') THEN EXCEPTION EXCSTANDAR 'Falla de prueba'; END^\nSET TERM ; ^\n");
        // One script creates everything before a screen is opened.
        Guion(g);
    }
    // CAP_CUOTA|CAP_VR_PAGADO_CUOTA|CAP_VR_TOTAL_PAGADO|CAP_ESTADO of a receipt's rows.
    QStringList Recibo(const char* recibo) {
        // A connection of its own sees only what has been committed, not changes still open in the
        // screen.
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        const QStringList valores = prueba::Filas(
            db,
            QStringLiteral("SELECT CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_TOTAL_PAGADO, CAP_ESTADO FROM "
                           "CARTERAP WHERE CAP_NUMERO_RECIBO = '%1' ORDER BY CAP_CUOTA")
                .arg(QLatin1String(recibo)),
            [](const fb::Field& f) {
                // Amounts keep three decimals, so differences below the cent remain visible in the
                // result.
                return f.Descripcion().tipo == fb::TipoCampo::Double ? f.AsMoneda().ATexto(3) : f.AsString();
            });
        return valores;
    }
    // States of an invoice's instalments in order: "P,P" while both are pending, "A,A" once both
    // are closed.
    QString Cuotas(const char* factura) {
        return Filas(
                   QStringLiteral("SELECT CAD_ESTADO FROM CARTERAD WHERE CAD_NUMERO_FACTURA = '%1' ORDER BY CAD_CUOTA")
                       .arg(QLatin1String(factura)))
            .join(u',');
    }
    TFrmPsRevisarAjustarCartera* Abrir() { return AbrirPantalla<TFrmPsRevisarAjustarCartera>(7201); }
    // Marks by row number, after finding the row by identity. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    static void MarcarClientes(TFrmPsRevisarAjustarCartera* f, const QStringList& ids) {
        datos::TClientDataSet& l = f->Clientes();
        for (const QString& id : ids) {
            ASSERT_TRUE(l.Locate(QStringLiteral("IDENTIDAD"), {id})) << id.toStdString();
            f->Marcar(l.FilaActual());
        }
    }
};

TEST_F(Revision, LaListaYSusMarcas) {
    TFrmPsRevisarAjustarCartera* f = Abrir();
    ASSERT_NE(f, nullptr);
    f->show();
    // The window is made active so that the grid can take the focus and receive the space bar
    // below.
    QApplication::setActiveWindow(f->window());
    prueba::Esperar();
    EXPECT_EQ(f->windowTitle(), u"Revisar y Ajustar Cartera");
    EXPECT_EQ(f->CxLblOk()->text(), u"  Aceptar  ");
    EXPECT_EQ(f->CxLblCancel()->text(), u"  Cancelar  ");
    datos::TClientDataSet& l = f->Clientes();
    QStringList filas;
    for (l.First(); !l.Eof(); l.Next())
        filas << l.FieldByName(QStringLiteral("IDENTIDAD")).AsString() + u'|' +
                     l.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                     l.FieldByName(QStringLiteral("MARCA")).AsString();
    EXPECT_EQ(filas,
              (QStringList{QStringLiteral("R1|ALBA|N"), QStringLiteral("R2|BETO|N"), QStringLiteral("R3|CARLA|N"),
                           QStringLiteral("R4|DORA|N"), QStringLiteral("R5|EVA|N"), QStringLiteral("R6|FABIO|N")}));
    // A click on the mark and the space bar tick it; a second click clears it.
    datos::TDBLista* g = f->VstCliCartera();
    g->setFocus();
    // Row 1 is BETO and column 2 holds the mark. The position is taken from the grid itself, so it
    // does not depend on sizes or fonts.
    const QRect celda = g->visualRect(g->model()->index(1, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celda.center());
    // The click must also move the data set to the clicked row, otherwise the mark would be read
    // from another customer.
    EXPECT_EQ(l.FieldByName(QStringLiteral("IDENTIDAD")).AsString(), u"R2");
    EXPECT_EQ(l.FieldByName(QStringLiteral("MARCA")).AsString(), u"S");
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(l.FieldByName(QStringLiteral("MARCA")).AsString(), u"N");
    // The current cell is in column 0: the space bar marks the row from there as well, not just
    // from the mark's own column.
    g->setCurrentIndex(g->model()->index(2, 0));
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(l.FieldByName(QStringLiteral("IDENTIDAD")).AsString(), u"R3");
    EXPECT_EQ(l.FieldByName(QStringLiteral("MARCA")).AsString(), u"S");
    prueba::CapturarConsulta(f->window(), "revisar_cartera");
    // Anything but Yes to the question changes nothing.
    Responder(QStringLiteral("&No"));
    // The whole table is read in a fixed order before and after, so a change in any column would
    // show.
    const QStringList antes = Filas(QStringLiteral("SELECT * FROM CARTERAP ORDER BY 1, 6"));
    QTest::mouseClick(f->CxLblOk(), Qt::LeftButton);
    prueba::Esperar();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.first().startsWith(QStringLiteral("Advertencia | Antes de iniciar el proceso")))
        << mensajes_.first().toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM CARTERAP ORDER BY 1, 6")), antes);
    // A QPointer turns null when its widget is destroyed, so it shows that Cancelar really gets
    // rid of the window. f must not be used after that.
    QPointer<QWidget> w = f;
    QTest::mouseClick(f->CxLblCancel(), Qt::LeftButton);
    prueba::Esperar();
    EXPECT_TRUE(w.isNull());
}

// Regression: a customer whose review failed midway stayed half repaired, and
// amounts equal to the cent were told apart as doubles.
TEST_F(Revision, AjustaLosMarcadosUnoAUno) {
    TFrmPsRevisarAjustarCartera* f = Abrir();
    ASSERT_NE(f, nullptr);
    // FABIO is left out on purpose, to show that only marked customers are touched.
    MarcarClientes(f, {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4"),
                       QStringLiteral("R5")});
    // DORA's rows are saved before the run so they can be compared column by column afterwards.
    const QStringList dora = Filas(QStringLiteral("SELECT * FROM CARTERAP WHERE CAP_IDENTIDAD = 'R4' ORDER BY 1, 6"));
    Responder(QStringLiteral("&Sí"));
    f->cxLblOkClick();
    prueba::Esperar();
    // One message is the opening question and the other is DORA's error. One customer's failure is
    // reported without stopping the rest: EVA, who comes after her, is still adjusted.
    ASSERT_EQ(mensajes_.size(), 2) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(mensajes_.last(), QStringLiteral("Información | Se presento un error al revisar la cartera del cliente: "
                                               "R4. No fue posible hacer el ajuste."));
    // The bar counts the marked customers, and the failed one advances it too.
    EXPECT_EQ(f->PrbRevision()->maximum(), 5);
    EXPECT_EQ(f->PrbRevision()->value(), 5);

    // ALBA, a total return: one 0 row with the invoice's total, everything closed, the receipt made void.
    EXPECT_EQ(Recibo("DEV-1"), QStringList{QStringLiteral("0|300000.000|300000.000|A")});
    // In a total return both instalments go from P to A.
    EXPECT_EQ(Cuotas("F-1"), u"A,A");
    // The earlier receipt leaves instalment 1 for -2 and takes state A, with its amounts
    // unchanged.
    EXPECT_EQ(Recibo("RC  00000001"), QStringList{QStringLiteral("-2|100000.000|100000.000|A")});
    // BETO, a partial return: the 0 row corrected and a -1 row of the 50,000 down and 100,000 paid.
    EXPECT_EQ(Recibo("DEV-2"),
              (QStringList{QStringLiteral("-1|150000.000|150000.000|A"), QStringLiteral("0|500000.000|350000.000|A")}));
    // A partial return closes the instalments too: the 350,000 of the 0 row and the 150,000 of the
    // -1 row together cover the 500,000 invoice.
    EXPECT_EQ(Cuotas("F-2"), u"A,A");
    // Here the receipt keeps its instalment number and only its state changes, unlike in a total
    // return.
    EXPECT_EQ(Recibo("RC  00000002"), QStringList{QStringLiteral("1|100000.000|100000.000|A")});
    // CARLA, nothing applied to the receivable: no amount changes; the later receipt is void.
    EXPECT_EQ(Recibo("DEV-3"), QStringList{QStringLiteral("0|40000.000|40000.000|A")});
    // With TOTAL_ABONOS at 0 the instalments remain pending, although the refund row itself was
    // closed.
    EXPECT_EQ(Cuotas("F-3"), u"P,P");
    // The receipt moves to -2 like ALBA's but keeps state P.
    EXPECT_EQ(Recibo("RC  00000003"), QStringList{QStringLiteral("-2|50000.000|50000.000|P")});
    // DORA failed midway: every row of hers as it was.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM CARTERAP WHERE CAP_IDENTIDAD = 'R4' ORDER BY 1, 6")), dora);
    // The update that the trigger refuses is the one that would have closed these two.
    EXPECT_EQ(Cuotas("F-4"), u"P,P");
    // EVA: amounts equal to the cent are the same amount, so her return is total.
    EXPECT_EQ(Cuotas("F-5"), u"A,A");
    EXPECT_EQ(Recibo("RC  00000005"), QStringList{QStringLiteral("-2|100000.000|100000.000|A")});
    // The row keeps its own .003 and .002: they equal the invoice to the cent, so there is nothing
    // to correct and only the state changes.
    EXPECT_EQ(Recibo("DEV-5"), QStringList{QStringLiteral("0|300000.003|300000.002|A")});
    // FABIO was not marked.
    EXPECT_EQ(Recibo("DEV-6"), QStringList{QStringLiteral("0|1.000|1.000|P")});
    EXPECT_EQ(Cuotas("F-6"), u"P,P");
    // The marks stay as the user left them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CARTERAP WHERE CAP_IDENTIDAD = 'R4' AND CAP_CUOTA = -1")),
              u"1");
    datos::TClientDataSet& l = f->Clientes();
    ASSERT_TRUE(l.Locate(QStringLiteral("IDENTIDAD"), {QStringLiteral("R1")}));
    EXPECT_EQ(l.FieldByName(QStringLiteral("MARCA")).AsString(), u"S");
}

}  // namespace
