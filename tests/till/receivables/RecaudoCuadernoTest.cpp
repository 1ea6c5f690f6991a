// Notebook payments and instalment collections on copies of the shared
// store (embedded engine): the receipts' numbering shared through the "RC"
// counter, the rows each save writes, the refusals that write nothing, the
// instalment rows and their editing rules; then, on the loopback server, a
// till's save over the store and station databases that fails half way.
#include "till/core/ClientesCaja.h"
#include "till/receivables/CuadernoAbono.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/tender/ReciboCaja.h"

#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Fixed working day for the fixture's tests. Due dates are written as offsets from it, so whether
// an instalment is in arrears never depends on the day the suite runs.
const QDate kHoy(2026, 5, 20);

// Each test works on its own copy of the store database, so counters and rows written by one test
// never reach another. The helpers seed rows with plain SQL, build the two objects under test
// already loaded, and edit their datasets in the order the grid does. Tests then read the tables
// back as joined text.
class Recibos : public prueba::PruebaConMensajes {
protected:
    // The clock is pinned before the database is opened or any object is built, so everything a
    // test creates sees the same day.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        plataforma::FijarReloj(QDateTime(kHoy, QTime(10, 0)));
        ruta_ = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
        // Client 800 carries the two figures the arrears test relies on: 10 percent of arrears
        // interest and 5 days of tolerance. Supplier 900 serves the payment voucher test.
        prueba::Ejecutar(
            db_, {
                     QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, SUGERIDO_INTMORA, TOLERANCIA_MORA) "
                                    "VALUES ('800', 'ANA', 10, 5)"),
                     QStringLiteral("INSERT INTO PROVEEDOR (IDENTIFICACION, NOMBRE) VALUES ('900', 'PROVEEDOR UNO')"),
                 });
    }
    // Undoes SetUp: the clock is released so that later tests outside this fixture do not inherit
    // the pinned day, and the database is closed before the base class tears down.
    void TearDown() override {
        plataforma::LiberarReloj();
        db_.Close();
        PruebaConMensajes::TearDown();
    }
    QString Valor(const QString& sql) { return prueba::Valor(db_, sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(db_, sql); }
    // An instalment of 100 capital and 10 interest of invoice F-<n>.
    void Cuota(const QString& factura, int cuota, const QDate& vence, double capital = 100, double interes = 10) {
        // Type 1, client 800 and state 'P' are fixed, so each instalment belongs to the client
        // Recaudo() loads. The instalment total is derived here as capital plus interest, 110 with
        // the defaults. Each arg() call fills the lowest marker left, so the order of the calls
        // must follow the order of the markers.
        prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, "
                                              "CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, "
                                              "CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, '%1', "
                                              "'800', %2, '%3', %4, %5, %6, 'P')")
                                   .arg(factura)
                                   .arg(cuota)
                                   .arg(vence.toString(Qt::ISODate))
                                   .arg(capital)
                                   .arg(interes)
                                   .arg(capital + interes)});
    }
    // Seeds an earlier payment split into capital, interest and arrears, which the loading of
    // instalments subtracts. It leaves CAP_VR_TOTAL_PAGADO unset, so the balance test, which works
    // from that total, inserts its own rows instead.
    void Pago(const QString& recibo, const QString& factura, int cuota, double capital, double interes, double mora) {
        prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_TIPO_FACTURA, "
                                              "CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, "
                                              "CAP_VR_PAGADO_INTCTE, CAP_VR_PAGADO_MORA, CAP_ESTADO) VALUES "
                                              "('%1', 1, '%2', '800', %3, %4, %5, %6, 'P')")
                                   .arg(recibo, factura)
                                   .arg(cuota)
                                   .arg(capital)
                                   .arg(interes)
                                   .arg(mora)});
    }
    // Loads the client's instalments in a transaction of its own and commits it before returning,
    // so a later GrabarTodo does not meet one still open. Instalments and earlier payments must be
    // inserted before this call, since the rows are read here.
    std::unique_ptr<TRecaudoCartera> Recaudo() {
        auto r = std::make_unique<TRecaudoCartera>();
        r->Cliente = QStringLiteral("800");
        r->Almacen = 1;
        r->Usuario = 1;
        fb::Transaction tr(db_);
        tr.StartTransaction();
        r->CargarCuotas(tr);
        tr.Commit();
        return r;
    }
    // Moves to the instalment and sets a column as the grid does.
    static void Escribir(TRecaudoCartera& r, int cuota, const QString& campo, double valor) {
        // The search goes by instalment number alone and stops at the first match. Tests that use
        // this helper therefore keep to a single invoice, and the instalment must exist, because
        // the edit below applies to whatever row the loop stops on.
        for (r.CdsRecaudo.First(); !r.CdsRecaudo.Eof(); r.CdsRecaudo.Next())
            if (r.CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA")).AsInteger() == cuota)
                break;
        // CambioColumna runs after the value is set and before Post, while the row is still being
        // edited, because it corrects that value and its sibling columns. For example, 150 typed
        // as capital on an instalment of 100 is posted as 100, with the interest of 10 filled in.
        r.CdsRecaudo.Edit();
        r.CdsRecaudo.FieldByName(campo).SetAsFloat(valor);
        r.CambioColumna(campo);
        r.CdsRecaudo.Post();
    }
    // Reads a column by instalment number, with the same first match rule as Escribir.
    static double Campo(TRecaudoCartera& r, int cuota, const char* campo) {
        for (r.CdsRecaudo.First(); !r.CdsRecaudo.Eof(); r.CdsRecaudo.Next())
            if (r.CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA")).AsInteger() == cuota)
                return r.CdsRecaudo.FieldByName(QString::fromLatin1(campo)).AsFloat();
        // No expected value in these tests is -1, so a missing instalment makes the comparison
        // fail instead of passing unnoticed.
        return -1;
    }
    // Sets the amount paid by one means in the single row of CdsMayor, whose columns are
    // MODALIDAD1, MODALIDAD2 and so on. Collections and notebook payments both have this dataset,
    // so the helper serves the two.
    static void Medio(datos::TDataSet& mayor, int medio, double valor) {
        mayor.Edit();
        mayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(medio)).SetAsFloat(valor);
        mayor.Post();
    }
    // Builds a notebook payment for a client ('C') or a supplier ('P'). Modo is left at its
    // default, so the number comes from LISTA_DOCUMENTOS and not from a till's CAJA row.
    std::unique_ptr<TCuadernoAbono> Cuaderno(QChar tercero = u'C', const QString& id = QStringLiteral("800")) {
        auto c = std::make_unique<TCuadernoAbono>();
        c->Tercero = tercero;
        c->Almacen = 1;
        c->Usuario = 1;
        c->Identificacion = id;
        c->Nombre = QStringLiteral("ANA");
        c->FechaDocumento = kHoy;
        fb::Transaction tr(db_);
        tr.StartTransaction();
        // Preparar must run before Recibo() or the payment rows are used. It works out the number
        // to show but leaves the counter where it was; only a save that succeeds moves it.
        c->Preparar(tr);
        tr.Commit();
        return c;
    }
    // The counter holds the next number to hand out, as text padded to eight digits: after receipt
    // 1 is saved it reads 00000002.
    QString Consecutivo(const QString& tipo = kTipoReciboCaja) {
        return Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = '%1'").arg(tipo));
    }

    // Kept so that a test can open further connections to the same file, as the one with two
    // concurrent receipts does.
    QString ruta_;
    fb::Database db_;
};

// ---- Instalment rows --------------------------------------------------------------

TEST_F(Recibos, CuotasConMoraSoloTrasLaTolerancia) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(-5));  // within the 5 days of grace
    Cuota(QStringLiteral("F-1"), 2, kHoy.addDays(-6));  // one day past them
    // Leaves 60 of capital and 6 of interest on the second instalment. Its arrears are 10 percent
    // of those 60, less the 1.5 already paid: 4.5.
    Pago(QStringLiteral("RC  00000050"), QStringLiteral("F-1"), 2, 40, 4, 1.5);
    Cuota(QStringLiteral("F-2"), 1, kHoy.addDays(-30));
    // The return is recorded against instalment 0 with zero amounts. Its presence alone must bring
    // F-2 to nothing, although that instalment is 30 days overdue and would otherwise owe arrears.
    Pago(QStringLiteral("DEV-01-00000001"), QStringLiteral("F-2"), 0, 0, 0, 0);
    auto r = Recaudo();
    // The refunded instalment stays in the set with zeros; it is not left out.
    ASSERT_EQ(r->CdsRecaudo.RecordCount(), 3);
    struct {
        const char* factura;
        int cuota;
        double capital, interes, mora;
    } casos[] = {
        {"F-1", 1, 100, 10, 0},
        {"F-1", 2, 60, 6, 60 * 0.10 - 1.5},  // arrears on what remains, less those paid
        {"F-2", 1, 0, 0, 0},                 // refunded by a return
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(QLatin1String(c.factura)).arg(c.cuota).toStdString());
        // Instalment number 1 exists in both invoices, so the row is looked up by invoice and
        // number together, which Campo cannot do. Without this flag a row that never turned up
        // would skip all the checks and the case would pass.
        bool hallada = false;
        for (r->CdsRecaudo.First(); !r->CdsRecaudo.Eof(); r->CdsRecaudo.Next()) {
            if (r->CdsRecaudo.FieldByName(QStringLiteral("CAD_NUMERO_FACTURA")).AsString() !=
                    QLatin1String(c.factura) ||
                r->CdsRecaudo.FieldByName(QStringLiteral("CAD_CUOTA")).AsInteger() != c.cuota)
                continue;
            hallada = true;
            EXPECT_DOUBLE_EQ(r->CdsRecaudo.FieldByName(QStringLiteral("VR_CAPITAL")).AsFloat(), c.capital);
            EXPECT_DOUBLE_EQ(r->CdsRecaudo.FieldByName(QStringLiteral("VR_INTCTE")).AsFloat(), c.interes);
            EXPECT_DOUBLE_EQ(r->CdsRecaudo.FieldByName(QStringLiteral("VR_MORA")).AsFloat(), c.mora);
            // The suggested total is the sum of the three parts, 60 + 6 + 4.5 = 70.5 for the
            // second case.
            EXPECT_DOUBLE_EQ(r->CdsRecaudo.FieldByName(QStringLiteral("VR_PAGO_TOTAL")).AsFloat(),
                             c.capital + c.interes + c.mora);
        }
        EXPECT_TRUE(hallada);
    }
}

// Three instalments of 110 make 330. The collection lowers the debt by 50 - 5 = 45, because
// arrears are not part of the balance, and the return lowers it by 110, leaving 175. The payment
// row with instalment -1 must not count, or its 7 would bring the result down to 168. The overdue
// instalment adds no arrears either.
TEST_F(Recibos, SaldoDeCarteraDelCliente) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(-30));  // 110
    Cuota(QStringLiteral("F-1"), 2, kHoy.addDays(10));   // 110
    Cuota(QStringLiteral("F-2"), 1, kHoy.addDays(10));   // 110
    // A collection of 50 of which 5 were arrears, and a refund of F-2.
    prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_IDENTIDAD, CAP_CUOTA, "
                                          "CAP_VR_TOTAL_PAGADO, CAP_VR_PAGADO_MORA, CAP_ESTADO) VALUES "
                                          "('RC  00000001', '800', 1, 50, 5, 'P')"),
                           QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_IDENTIDAD, CAP_CUOTA, "
                                          "CAP_VR_TOTAL_PAGADO, CAP_ESTADO) VALUES ('DEV-01-00000001', '800', 0, 110, "
                                          "'A')"),
                           QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_IDENTIDAD, CAP_CUOTA, "
                                          "CAP_VR_TOTAL_PAGADO, CAP_ESTADO) VALUES ('DEV-01-00000001', '800', -1, 7, "
                                          "'A')")});
    fb::Transaction tr(db_);
    tr.StartTransaction();
    EXPECT_EQ(SaldoCarteraCliente(QStringLiteral("800"), tr), Moneda::DesdeDouble(330 - 45 - 110));
}

// The steps build on one another: each edit stays in the same object, and the total at the end is
// the sum of what they leave. Adding or reordering an edit changes that last figure. All due dates
// lie ahead, so arrears play no part.
TEST_F(Recibos, ReglasDeEdicion) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(10));
    Cuota(QStringLiteral("F-1"), 2, kHoy.addDays(40));
    // Has no interest, which the rules for the third instalment below need.
    Cuota(QStringLiteral("F-1"), 3, kHoy.addDays(70), 100, 0);
    auto r = Recaudo();
    // A capital payment above what remains pays the whole instalment.
    Escribir(*r, 1, QStringLiteral("PAGO_CAPITAL"), 150);
    EXPECT_DOUBLE_EQ(Campo(*r, 1, "PAGO_CAPITAL"), 100);
    EXPECT_DOUBLE_EQ(Campo(*r, 1, "PAGO_INTCTE"), 10);
    EXPECT_DOUBLE_EQ(Campo(*r, 1, "TOTAL_PAGO"), 110);
    // A waiver above the interest paid is cut to it.
    Escribir(*r, 1, QStringLiteral("COND_INTCTE"), 25);
    EXPECT_DOUBLE_EQ(Campo(*r, 1, "COND_INTCTE"), 10);
    // A waiver without interest paid becomes 0.
    Escribir(*r, 2, QStringLiteral("COND_INTCTE"), 5);
    EXPECT_DOUBLE_EQ(Campo(*r, 2, "COND_INTCTE"), 0);
    // A part capital payment sums into the total.
    Escribir(*r, 2, QStringLiteral("PAGO_CAPITAL"), 30);
    EXPECT_DOUBLE_EQ(Campo(*r, 2, "TOTAL_PAGO"), 30);
    // Interest on an instalment without interest stays 0.
    Escribir(*r, 3, QStringLiteral("PAGO_INTCTE"), 7);
    EXPECT_DOUBLE_EQ(Campo(*r, 3, "PAGO_INTCTE"), 0);
    // A total within the capital goes to the capital.
    Escribir(*r, 3, QStringLiteral("TOTAL_PAGO"), 40);
    EXPECT_DOUBLE_EQ(Campo(*r, 3, "PAGO_CAPITAL"), 40);
    // What is to be collected is the sum of the totals paid less the interest waived: 110, 30 and
    // 40 make 180, less the 10 waived on the first instalment is 170. The waiver lowers this
    // figure but not the row's own TOTAL_PAGO.
    EXPECT_EQ(r->ValorARecaudar(), Moneda::DesdeDouble(110 + 30 + 40 - 10));
    EXPECT_EQ(r->TextoValorARecaudar(), QStringLiteral("$170.00"));
}

// An empty message means the text is accepted. An empty cell is refused as not numeric whether or
// not the column is a payment, and a lone minus sign gets that same message, not the one for
// negatives.
TEST_F(Recibos, ValidacionDeCeldas) {
    struct {
        const char* texto;
        bool pago;
        QString mensaje;
    } casos[] = {
        {"", true, kMensajeRecaudoNoNumerico},
        {"-", true, kMensajeRecaudoNoNumerico},
        {"-5", true, kMensajeRecaudoNegativo},
        {"", false, kMensajeRecaudoNoNumerico},
        {"12.5", true, {}},
        {"0", false, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TRecaudoCartera::ValidarValor(QLatin1String(c.texto), c.pago), c.mensaje) << c.texto;
}

// ---- Saving a collection ------------------------------------------------------------

TEST_F(Recibos, RecaudoGrabaUnaFilaPorCuotaConLosMediosDelRecibo) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(10));
    Cuota(QStringLiteral("F-1"), 2, kHoy.addDays(40));
    auto r = Recaudo();
    // The shift is expected further down in AUTORIZADOPOR of the payment rows.
    r->Turno = 3;
    Escribir(*r, 1, QStringLiteral("TOTAL_PAGO"), 110);
    Escribir(*r, 2, QStringLiteral("PAGO_CAPITAL"), 50);
    // The means must add up to what is collected: 100 in cash and 60 by credit card against 110 +
    // 50 = 160. A difference would have the save refused.
    Medio(r->CdsMayor, 1, 100);
    Medio(r->CdsMayor, 3, 60);
    // The same database is passed for both parameters, so the receivables and the payment rows
    // land in one file.
    const auto res = r->GrabarTodo(db_, db_);
    ASSERT_TRUE(res.Grabado) << res.Mensaje.toStdString();
    EXPECT_EQ(res.Recibo, QStringLiteral("RC  00000001"));
    // Every instalment row repeats the means of the whole receipt, 100 and 60, and not its own
    // share. Adding CAP_VRP_EFECTIVO over the rows of a receipt would therefore count the cash
    // once per instalment; the amount of each instalment is in CAP_VR_TOTAL_PAGADO.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CAP_NUMERO_RECIBO || '|' || CAP_CUOTA || '|' || "
                             "CAST(CAP_VR_TOTAL_PAGADO AS INTEGER) || '|' || CAST(CAP_VRP_EFECTIVO AS INTEGER) "
                             "|| '|' || CAST(CAP_VRP_TCREDITO AS INTEGER) || '|' || CAP_ESTADO FROM CARTERAP "
                             "ORDER BY CAP_CUOTA")),
        (QStringList{QStringLiteral("RC  00000001|1|110|100|60|P"), QStringLiteral("RC  00000001|2|50|100|60|P")}));
    // Here each means used has one row for the whole receipt, however many instalments it pays,
    // and means left at 0 have none.
    EXPECT_EQ(Filas(QStringLiteral("SELECT MODALIDAD_PAGO || '|' || CAST(VALOR AS INTEGER) || '|' || TIPO_FACTURA "
                                   "|| '|' || AUTORIZADOPOR FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = "
                                   "'RC  00000001' ORDER BY MODALIDAD_PAGO")),
              (QStringList{QStringLiteral("1|100|0|3"), QStringLiteral("3|60|0|3")}));
    EXPECT_EQ(Consecutivo(), QStringLiteral("00000002"));
}

// Two refusals with different causes run on the same instalment. The counts at the end cover both,
// so neither may leave a row behind.
TEST_F(Recibos, RecaudoRechazadoNoEscribeNada) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(10), 90, 10);
    {
        // 100 cash against 100 due of which 10 interest is waived: 90 to collect.
        auto r = Recaudo();
        // The total goes first because a waiver is cut to the interest being paid: set before it,
        // the 10 would become 0 and the amounts would match. A total of 100 covers the capital of
        // 90 and the interest of 10.
        Escribir(*r, 1, QStringLiteral("TOTAL_PAGO"), 100);
        Escribir(*r, 1, QStringLiteral("COND_INTCTE"), 10);
        Medio(r->CdsMayor, 1, 100);
        const auto res = r->GrabarTodo(db_, db_);
        EXPECT_FALSE(res.Grabado);
        EXPECT_EQ(res.Mensaje, kMensajeRecaudoDiferente);
    }
    // Removes the counter row itself. The second attempt pays the exact amount with no waiver, so
    // the missing counter is the only reason left to refuse it.
    prueba::Ejecutar(db_, {QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'RC'")});
    {
        auto r = Recaudo();
        Escribir(*r, 1, QStringLiteral("TOTAL_PAGO"), 100);
        Medio(r->CdsMayor, 1, 100);
        const auto res = r->GrabarTodo(db_, db_);
        EXPECT_FALSE(res.Grabado);
        EXPECT_EQ(res.Mensaje, kMensajeRecaudoSinRecibo);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CARTERAP")), QStringLiteral("0"));
    // Limited to receipt numbers, so payment rows of other documents in the copied store do not
    // disturb the count.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA STARTING 'RC'")),
              QStringLiteral("0"));
}

// The receipt's print sets come from the layout's variables: master and
// detail fields, one detail row per instalment paid.
TEST_F(Recibos, ImpresionDelRecaudo) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(10));
    Cuota(QStringLiteral("F-1"), 2, kHoy.addDays(40));
    QStringList filas;
    int indice = 900000;
    // Five of these variables become master fields and three (83, 84 and 100) detail fields.
    // Variable 12 ends up in neither set, which is why the counts below add up to 8 and not 9.
    for (int v : {7, 82, 89, 311, 442, 83, 84, 100, 12})
        filas << QStringLiteral(
                     "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, VALOR11, CODIGO_USUARIO) VALUES "
                     "(%1, 9001, %2, 1)")
                     .arg(++indice)
                     .arg(v);
    prueba::Ejecutar(db_, filas);
    auto r = Recaudo();
    r->Formato = 9001;
    r->NombreAlmacen = QStringLiteral("TIENDA CENTRO");
    r->CiudadCliente = QStringLiteral("CALI");
    fb::Transaction tr(db_);
    tr.StartTransaction();
    // Creates the fields of both print sets from the layout rows, so it has to run before
    // LlenarImpresion, which only fills them and takes no transaction.
    ASSERT_TRUE(r->PrepararImpresion(tr));
    tr.Commit();
    // Only the second instalment is paid, so the detail must hold one row although two instalments
    // are loaded.
    Escribir(*r, 2, QStringLiteral("PAGO_CAPITAL"), 25);
    Medio(r->CdsMayor, 1, 25);
    // The receipt number is simply handed in; nothing is saved in this test, and the number does
    // not have to match the counter.
    r->LlenarImpresion(QStringLiteral("RC  00000009"));
    EXPECT_EQ(r->CdsImpMaestro.FieldCount(), 5);
    EXPECT_EQ(r->CdsImpDetalle.FieldCount(), 3);
    // The fields of the print sets are named after the number of their variable.
    const auto texto = [](datos::TDataSet& ds, int v) { return ds.FieldByName(QString::number(v)).AsString(); };
    EXPECT_EQ(texto(r->CdsImpMaestro, 7), QStringLiteral("TIENDA CENTRO"));
    EXPECT_EQ(texto(r->CdsImpMaestro, 82), QStringLiteral("RC  00000009"));
    EXPECT_EQ(texto(r->CdsImpMaestro, 89), QStringLiteral("25"));
    EXPECT_EQ(texto(r->CdsImpMaestro, 311), QStringLiteral("25"));
    EXPECT_EQ(texto(r->CdsImpMaestro, 442), QStringLiteral("CALI"));
    ASSERT_EQ(r->CdsImpDetalle.RecordCount(), 1);
    r->CdsImpDetalle.First();
    EXPECT_EQ(texto(r->CdsImpDetalle, 83), QStringLiteral("2"));
    EXPECT_EQ(texto(r->CdsImpDetalle, 84), QStringLiteral("25"));
    EXPECT_EQ(texto(r->CdsImpDetalle, 100), QStringLiteral("F-1"));
}

// ---- Notebook payments ----------------------------------------------------------------

TEST_F(Recibos, AbonoDeClienteEnEfectivoYTarjeta) {
    // The identification is given with a check digit; the saved row below holds 123, without the
    // dash and what follows it.
    auto c = Cuaderno(u'C', QStringLiteral("123-4"));
    EXPECT_EQ(c->Recibo(), QStringLiteral("RC  00000001"));
    EXPECT_EQ(c->EtiquetaTipo(), QStringLiteral("Tipo Recibo:"));
    EXPECT_EQ(c->TextoNombre(), QStringLiteral("CLIENTE: ANA"));
    // The payment rows start with one for each of five means, before any amount is entered.
    EXPECT_EQ(c->CdsModalidadPago.RecordCount(), 5);
    Medio(c->CdsMayor, 1, 60);
    Medio(c->CdsMayor, 3, 40);
    // The card's split leaves its row with the amount, as the details dialog does.
    for (c->CdsModalidadPago.First(); !c->CdsModalidadPago.Eof(); c->CdsModalidadPago.Next())
        if (c->CdsModalidadPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == 3) {
            c->CdsModalidadPago.Edit();
            c->CdsModalidadPago.FieldByName(QStringLiteral("VALOR")).SetAsFloat(40);
            c->CdsModalidadPago.Post();
            break;
        }
    // A null second database means there is only one to check and write.
    const auto r = c->GrabarTodo(db_, nullptr);
    ASSERT_EQ(r.Resultado, TCuadernoAbono::Estado::Grabado);
    EXPECT_FALSE(r.Cambiado);
    // The notebook gets a single row for the sum of the means, 60 + 40 = 100, while the split by
    // means is kept in MOVIMIENTO_MODPAGOS.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLIENTE || '|' || DOCUMENTO || '|' || CAST(CREDITO AS INTEGER) FROM "
                                   "CUADERNO_CLIENTES")),
              QStringList{QStringLiteral("123|RC  00000001|100")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT MODALIDAD_PAGO || '|' || CAST(VALOR AS INTEGER) FROM MOVIMIENTO_MODPAGOS "
                                   "WHERE NUMERO_FACTURA = 'RC  00000001' ORDER BY 1")),
              (QStringList{QStringLiteral("1|60"), QStringLiteral("3|40")}));
    EXPECT_EQ(Consecutivo(), QStringLiteral("00000002"));
    EXPECT_TRUE(c->Pregunta(r).startsWith(QStringLiteral("Abono a cliente fue efectuado con exito.")));

    // The same number again is refused and nothing is written.
    auto otro = Cuaderno();
    // Preparar had offered number 2, so the used one is forced here. This payment is for client
    // 800 and receipt 1 belongs to 123: the number must be unique across clients, not within one.
    otro->Numero = 1;
    Medio(otro->CdsMayor, 1, 5);
    EXPECT_EQ(otro->GrabarTodo(db_, &db_).Resultado, TCuadernoAbono::Estado::Duplicado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_CLIENTES")), QStringLiteral("1"));
    // A refused save does not use up a number.
    EXPECT_EQ(Consecutivo(), QStringLiteral("00000002"));
}

// With no amount in any means the save stops before it takes a number, so the counter still reads
// 1. It also shows that preparing a payment leaves the counter alone.
TEST_F(Recibos, AbonoSinValorNoEscribeNada) {
    auto c = Cuaderno();
    EXPECT_EQ(c->GrabarTodo(db_, nullptr).Resultado, TCuadernoAbono::Estado::SinValor);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_CLIENTES")), QStringLiteral("0"));
    EXPECT_EQ(Consecutivo(), QStringLiteral("00000001"));
}

TEST_F(Recibos, PagoAProveedorCreaElComprobante) {
    // Without its counter row, Preparar has to create it, name included. The name is read back
    // before any save, so the row can only come from the preparation.
    prueba::Ejecutar(db_, {QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'CE'")});
    auto c = Cuaderno(u'P', QStringLiteral("900"));
    EXPECT_EQ(c->Recibo(), QStringLiteral("CE  00000001"));
    EXPECT_EQ(c->EtiquetaNumero(), QStringLiteral("Nro. Comprob.:"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'CE'")),
              QStringLiteral("COMPROBANTE DE EGRESO"));
    Medio(c->CdsMayor, 1, 70);
    // A card amount left at 0: one empty row for it, and no row written.
    c->VaciarModalidad(2);
    // Each comparison adds 0 or 1, so this counts the rows of means 2. It must stay at one:
    // clearing the means may neither remove its row nor add a second.
    int tarjeta = 0;
    for (c->CdsModalidadPago.First(); !c->CdsModalidadPago.Eof(); c->CdsModalidadPago.Next())
        tarjeta += c->CdsModalidadPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == 2;
    EXPECT_EQ(tarjeta, 1);
    ASSERT_EQ(c->GrabarTodo(db_, nullptr).Resultado, TCuadernoAbono::Estado::Grabado);
    // Supplier rows keep type and number in separate columns, with the type padded to four
    // characters. Client rows hold the two joined in DOCUMENTO, as in "RC  00000001".
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR || '|' || TIPO_DOCUMENTO || '|' || NUMERO_DOCUMENTO || '|' || "
                                   "CAST(CREDITO AS INTEGER) FROM CUADERNO_PROVEEDORES")),
              QStringList{QStringLiteral("900|CE  |00000001|70")});
    // The means of a supplier payment are kept in this detail table of their own. Means 2 was left
    // at 0, so only the cash row is here.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT MODALIDAD_PAGO || '|' || CAST(VALOR AS INTEGER) FROM CUADERNO_PROVEEDORESD")),
        QStringList{QStringLiteral("1|70")});
    EXPECT_EQ(Consecutivo(kTipoComprobanteEgreso), QStringLiteral("00000002"));
}

// The notebook screen kept "RC" as the last number used and the collection
// as the next one, so a notebook receipt and the next collection collided.
TEST_F(Recibos, AbonoYRecaudoTomanNumerosSeguidos) {
    Cuota(QStringLiteral("F-1"), 1, kHoy.addDays(10));
    auto c = Cuaderno();
    Medio(c->CdsMayor, 1, 20);
    ASSERT_EQ(c->GrabarTodo(db_, nullptr).Resultado, TCuadernoAbono::Estado::Grabado);
    auto r = Recaudo();
    Escribir(*r, 1, QStringLiteral("TOTAL_PAGO"), 110);
    Medio(r->CdsMayor, 1, 110);
    const auto res = r->GrabarTodo(db_, db_);
    ASSERT_TRUE(res.Grabado);
    EXPECT_EQ(res.Recibo, QStringLiteral("RC  00000002"));
    // A freshly prepared notebook payment shows 3, since the notebook took 1 and the collection 2.
    // Showing it takes nothing from the counter.
    EXPECT_EQ(Cuaderno()->Recibo(), QStringLiteral("RC  00000003"));
}

// The collection read the counter without a lock and never checked its
// number: two tills collecting at once wrote one receipt number twice.
TEST_F(Recibos, DosConexionesTomanNumerosDistintos) {
    // Puts receipt 1 in the receivables while the counter still says 1 is next. The taker has to
    // notice that the number is used and move on to 2.
    prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_IDENTIDAD) "
                                          "VALUES ('RC  00000001', 'X')")});
    QString numeros[2];
    // Opens a connection and transaction of its own on each call, because it also runs in a second
    // thread and must act as a separate till.
    auto tomar = [&](int i) {
        fb::Database db;
        db.Open(prueba::ConexionLocal(ruta_));
        fb::Transaction tr(db);
        tr.StartTransaction();
        // The callback is asked whether a candidate receipt is already used; a true answer makes
        // the taker try the next number. It looks through the same transaction that holds the
        // counter.
        numeros[i] = TomarConsecutivoDocumento(
            kTipoReciboCaja, tr, [&](const QString& recibo) { return ReciboClienteUsado(db, tr, recibo); });
        tr.Commit();
    };
    // The first holds the counter row until it commits; the second waits for it.
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta_));
    fb::Transaction primera(db);
    primera.StartTransaction();
    const QString uno = TomarConsecutivoDocumento(
        kTipoReciboCaja, primera, [&](const QString& recibo) { return ReciboClienteUsado(db, primera, recibo); });
    // Starts while the first transaction is still open, so this thread meets a counter row that is
    // already taken.
    std::thread segunda(tomar, 0);
    // Gives the second thread time to reach the counter row. If it arrived after the commit, the
    // numbers would still come out right but the wait would not have been exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The commit must come before the join: the second thread waits for this transaction, so
    // joining first would leave each waiting for the other.
    primera.Commit();
    segunda.join();
    // Runs on this thread once the other has finished, so the third number follows in a known
    // order and numeros is never touched by two threads at once.
    tomar(1);
    EXPECT_EQ(uno, QStringLiteral("RC  00000002"));  // 1 is already a collection's
    EXPECT_EQ(numeros[0], QStringLiteral("RC  00000003"));
    EXPECT_EQ(numeros[1], QStringLiteral("RC  00000004"));
    EXPECT_EQ(Consecutivo(), QStringLiteral("00000005"));
}

// ---- The till's notebook payment ------------------------------------------------------

// The till numbers by its CAJA row (the last number used), checks both
// databases and moves the counter in both.
TEST_F(Recibos, AbonoEnCajaNumeraPorLaCajaEnAmbasBases) {
    // The station is a second copy of the same store, so both start with the same tables and the
    // same till row.
    const QString rutaEstacion = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/ESTACION.PJQ"));
    fb::Database estacion;
    estacion.Open(prueba::ConexionLocal(rutaEstacion));
    // Both CAJA rows start with 7 as the last number used and no document type, so the next
    // receipt is 8 in either database.
    for (fb::Database* db : {&estacion, &db_})
        prueba::Ejecutar(*db, {QStringLiteral("UPDATE CAJA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = '00000007' "
                                              "WHERE CODIGO = 1")});
    // Prepares a till payment of 15 against the station. Modo 'C' makes the number come from the
    // CAJA row, and each call reads that row again, so a second call offers the number after the
    // one last saved.
    const auto abono = [&] {
        auto c = std::make_unique<TCuadernoAbono>();
        c->Modo = u'C';
        c->Almacen = 1;
        c->Caja = 1;
        c->Turno = 1;
        c->Usuario = 2;
        c->Identificacion = QStringLiteral("800");
        c->FechaDocumento = kHoy;
        fb::Transaction tr(estacion);
        tr.StartTransaction();
        c->Preparar(tr);
        tr.Commit();
        Medio(c->CdsMayor, 1, 15);
        return c;
    };
    auto c = abono();
    EXPECT_EQ(c->Recibo(), QStringLiteral("RC0100000008"));
    ASSERT_EQ(c->GrabarTodo(estacion, &db_).Resultado, TCuadernoAbono::Estado::Grabado);
    // The type was NULL at the start, and in SQL joining NULL to a text gives NULL, so this match
    // also proves that the save filled in the type in both databases.
    for (fb::Database* db : {&estacion, &db_})
        EXPECT_EQ(prueba::Valor(*db, QStringLiteral("SELECT TRIM(TIPO_DOCUMENTO) || NUMERO_DOCUMENTO FROM CAJA "
                                                    "WHERE CODIGO = 1")),
                  QStringLiteral("RC0100000008"));
    EXPECT_EQ(prueba::Valor(estacion, QStringLiteral("SELECT COUNT(*) FROM CUADERNO_CLIENTES")), QStringLiteral("1"));
    // A number the store already has is refused before anything is written.
    prueba::Ejecutar(db_, {QStringLiteral("INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, "
                                          "CREDITO) VALUES (1, '801', '2026-05-01', 'RC0100000009', 1)")});
    // The station now offers 9, which only the store has, and for another client. The refusal
    // therefore comes from checking the store by number alone.
    EXPECT_EQ(abono()->GrabarTodo(estacion, &db_).Resultado, TCuadernoAbono::Estado::Duplicado);
    EXPECT_EQ(prueba::Valor(estacion, QStringLiteral("SELECT COUNT(*) FROM CUADERNO_CLIENTES")), QStringLiteral("1"));
}

// Only the first two rows share client, article 7, unit 1 and layaway day, so the total is 30 +
// 12.5 = 42.5. The other three differ in one of those each and carry 100, so letting any of them
// in would show at once.
TEST_F(Recibos, TotalAbonadoDeUnArticuloSeparado) {
    prueba::Ejecutar(
        db_, {
                 QStringLiteral(
                     "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, CREDITO, CODIGO, "
                     "SUBCODIGO, FECHA_SEPARACION) VALUES (1, '800', '2026-05-01', 'A1', 30, 7, 1, '2026-04-30')"),
                 QStringLiteral(
                     "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, CREDITO, CODIGO, "
                     "SUBCODIGO, FECHA_SEPARACION) VALUES (1, '800', '2026-05-02', 'A2', 12.5, 7, 1, '2026-04-30')"),
                 // Another article, another unit, another layaway day.
                 QStringLiteral(
                     "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, CREDITO, CODIGO, "
                     "SUBCODIGO, FECHA_SEPARACION) VALUES (1, '800', '2026-05-03', 'A3', 100, 8, 1, '2026-04-30')"),
                 QStringLiteral(
                     "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, CREDITO, CODIGO, "
                     "SUBCODIGO, FECHA_SEPARACION) VALUES (1, '800', '2026-05-04', 'A4', 100, 7, 2, '2026-04-30')"),
                 QStringLiteral(
                     "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DOCUMENTO, CREDITO, CODIGO, "
                     "SUBCODIGO, FECHA_SEPARACION) VALUES (1, '800', '2026-05-05', 'A5', 100, 7, 1, '2026-04-29')"),
             });
    // Handed over without being started. The call has to leave it inactive again, which the last
    // line checks.
    fb::Transaction tr(db_);
    EXPECT_EQ(TotalAbonadoSeparado(tr, QStringLiteral("800"), 7, 1, QDateTime(QDate(2026, 4, 30), QTime(0, 0)), true),
              Moneda::DesdeDouble(42.5));
    EXPECT_FALSE(tr.InTransaction());
}

// ---- A till's save over two databases (loopback server) -------------------------------

// A failure after the receivables rows kept them (and the store's counter)
// while the station's rows were lost: the save is one transaction now.
TEST(RecaudoServidor, FalloTrasCarteraNoDejaNada) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    const QString rutaTienda = prueba::CopiarBase(prueba::Base::Tienda, carpeta + QStringLiteral("/QVADPS01.PJQ"));
    const QString rutaEstacion =
        prueba::CopiarBase(prueba::Base::PlantillaCompleta, carpeta + QStringLiteral("/ESTACION.PJQ"));
    fb::Database tienda, estacion;
    tienda.Open(prueba::ConexionServidor(rutaTienda));
    estacion.Open(prueba::ConexionServidor(rutaEstacion));
    // The clock is not pinned in this test, as it does not use the fixture. The due date in 2099
    // keeps arrears out of the amounts whatever the real date is.
    prueba::Ejecutar(tienda, {QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('800', 'ANA')"),
                              QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, "
                                             "CAD_IDENTIDAD, CAD_CUOTA, CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, "
                                             "CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO) VALUES (1, 'F-1', "
                                             "'800', 1, '2099-01-01', 100, 0, 100, 'P')")});
    // The station refuses the payment rows, which come after the receivables.
    prueba::Ejecutar(estacion, {QStringLiteral("ALTER TABLE MOVIMIENTO_MODPAGOS ADD CONSTRAINT FALLO_PRUEBA "
                                               "CHECK (VALOR < 0)")});
    // Set up by hand because the loading and editing helpers belong to the fixture. The steps and
    // their order are the same.
    TRecaudoCartera r;
    r.Modo = u'C';
    r.Cliente = QStringLiteral("800");
    r.Almacen = 1;
    r.Caja = 1;
    r.ControlExistencia = true;
    {
        fb::Transaction tr(tienda);
        // The instalments are read from the store, where the receivables were inserted.
        tr.StartTransaction();
        r.CargarCuotas(tr);
        tr.Commit();
    }
    r.CdsRecaudo.First();
    r.CdsRecaudo.Edit();
    r.CdsRecaudo.FieldByName(QStringLiteral("TOTAL_PAGO")).SetAsFloat(100);
    // Spreads the total over the instalment's columns before the row is posted, as in the
    // fixture's Escribir.
    r.CambioColumna(QStringLiteral("TOTAL_PAGO"));
    r.CdsRecaudo.Post();
    r.CdsMayor.Edit();
    // Matches the 100 to be collected. With another amount the save would be refused before
    // writing anything and the failure half way would never happen.
    r.CdsMayor.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(100);
    r.CdsMayor.Post();
    // An engine error leaves GrabarTodo as an exception, unlike the refusals above, which come
    // back as a result with a message.
    const QString error = prueba::MensajeDeError([&] { r.GrabarTodo(tienda, estacion); });
    EXPECT_TRUE(error.contains(QStringLiteral("FALLO_PRUEBA"))) << error.toStdString();
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM CARTERAP")), QStringLiteral("0"));
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA "
                                                   "STARTING 'RC'")),
              QStringLiteral("0"));
    // Needs no filter by receipt, unlike the store's count: this table holds no rows in the
    // template the station is copied from.
    EXPECT_EQ(prueba::Valor(estacion, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS")), QStringLiteral("0"));
    // The counter is back at 1 as well, so the failed receipt leaves no gap in the numbering.
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = "
                                                   "'RC'")),
              QStringLiteral("00000001"));
}

}  // namespace
