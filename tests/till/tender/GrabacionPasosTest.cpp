// The save's document steps on a started networked till (embedded engine):
// receivables, serials, quotes and layaways, a returned credit invoice, the
// refund row; the e-document sets built from a stored document; and the
// stamping after the commit against the loopback fake provider over TLS.
#include "tests/till/tender/GrabacionPrueba.h"

#include "tests/till/core/TimbradoPrueba.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"
#include "till/einvoice/ServicioFE.h"
#include "till/einvoice/TimbradoFE.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"

#include <QFile>
#include <QThread>

namespace prueba {
namespace {

// ---- Rules without a database ------------------------------------------------------------

struct CasoCondicion {
    // The sale's payment mode as the document carries it: "1" in the cash cases below and "2"
    // where half the sale is on credit.
    const char* modalidad;
    // Means of payment of the first payment row, counted from 1; 0 stands for a document without
    // payment rows.
    qint32 formaPago;
    const char* codigo6;  // the store's code of means 6 (empty: none)
    // The code CondicionPago must return for the three inputs above.
    const char* esperado;
};

// Mode "2" ignores the payment row and takes the store's code of means 6, or ZZZ when that is
// empty. Mode "1" goes by the row's means, and both 0 and 6 fall back to means 1. Thus {"1", 6}
// gives "10" and not the credit code, because a cash sale must not be declared as financed.
TEST(ConjuntosFE, CondicionDePago) {
    const CasoCondicion casos[] = {
        {"2", 1, "", "ZZZ"},   // half cash, half credit: the credit's default
        {"2", 1, "CR", "CR"},  // the store's code of credit
        {"1", 3, "", "48"},    // the first payment row on means 3
        {"1", 0, "", "10"},    // no payment rows: the code of means 1
        {"1", 6, "", "10"},    // means 6 on a cash sale: means 1
        {"1", 8, "", "72"},
    };
    // A fresh store record per case, so that a code set for one case cannot reach the next.
    for (const CasoCondicion& c : casos) {
        TAlmacen a;
        // The array counts from 0 and the means from 1, so means 6 sits at index 5.
        a.CodigoFormaPago[5] = QString::fromLatin1(c.codigo6);
        EXPECT_EQ(CondicionPago(QLatin1String(c.modalidad), c.formaPago, a), QLatin1String(c.esperado))
            << c.modalidad << " " << c.formaPago;
    }
}

// Two mappings are checked: the stored standard to the one sent, and the standard to its document
// group.
TEST(ConjuntosFE, EstandaresYGrupos) {
    // An empty standard becomes "01" and "03" becomes "06"; the other codes pass through
    // unchanged. The first pair is spelled out because it gives the braced list its element type,
    // which the remaining entries convert to.
    for (auto [dado, esperado] : {std::pair{"", "01"}, {"03", "06"}, {"20", "20"}, {"01", "01"}})
        EXPECT_EQ(EstandarDianFactura(QLatin1String(dado)), QLatin1String(esperado)) << dado;
    // The second argument is the group returned when the standard is not a known one: "99" yields
    // the 7 passed in, while "94" yields 2 whatever that argument is.
    for (auto [estandar, grupo] : {std::pair{"01", 1}, {"06", 1}, {"02", 1}, {"20", 2}, {"94", 2}, {"99", 7}})
        EXPECT_EQ(GrupoDocumentoDian(QLatin1String(estandar), 7), grupo) << estandar;
}

// Checks the two forms of a note's identifier, the cleaning of a PDF's identifier and the layout
// of a log line.
TEST(ConjuntosFE, IdentificadoresDeNotaYDeRadicacion) {
    // With the third argument true the note keeps the till's own number, and the prefix is left
    // unused.
    EXPECT_EQ(IdentificadorNota(QStringLiteral("DEV-03-00000015"), QStringLiteral("NCP"), true),
              QStringLiteral("DEV-03-00000015"));
    // With it false the identifier is the prefix plus the number's last part without leading
    // zeros: 00000015 becomes 15, hence NCP15.
    EXPECT_EQ(IdentificadorNota(QStringLiteral("DEV-03-00000015"), QStringLiteral("NCP"), false),
              QStringLiteral("NCP15"));
    // The two blanks that pad the prefix to four characters go, and the digits after them stay as
    // they are.
    EXPECT_EQ(IdentificadorRadicacion(QStringLiteral("AB  1234567")), QStringLiteral("AB1234567"));
    // A prefix that already fills its four characters leaves nothing to remove.
    EXPECT_EQ(IdentificadorRadicacion(QStringLiteral("SETP990001")), QStringLiteral("SETP990001"));
    // The log line keeps the identifier with its blanks, unlike the one sent to the provider, so a
    // search in the log must use the padded form. Month, day and hour are padded to two digits.
    EXPECT_EQ(LineaRegistroRadicacion(QStringLiteral("AB  12"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)),
                                      QStringLiteral("URL: x")),
              QStringLiteral("AB  12 2024/03/05 07:08:09 Respuesta: URL: x"));
}

// Tests of the filing log, which need a folder to write in but no database.
class RegistroRadicacion : public PruebaConMensajes {
protected:
    // A file that is missing or cannot be opened reads as empty, so the comparison in the test
    // fails with a readable difference.
    static QByteArray Leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The first call has to create the log and the second must add to it without truncating. Each
// entry ends in CR LF, which the comparison shows because the file is opened without text
// translation.
TEST_F(RegistroRadicacion, ElPrimeroCreaElArchivoYLosDemasAgregan) {
    const QString log = carpeta_ + QStringLiteral("/tmp/QvSendDocs.log");
    AgregarRegistroRadicacion(carpeta_, QStringLiteral("uno"));
    EXPECT_EQ(QString::fromLatin1(Leer(log)), QStringLiteral("uno\r\n"));
    AgregarRegistroRadicacion(carpeta_, QStringLiteral("dos"));
    EXPECT_EQ(QString::fromLatin1(Leer(log)), QStringLiteral("uno\r\ndos\r\n"));
}

// ---- The steps in the save's transaction ---------------------------------------------------

class Pasos : public Grabacion {
protected:
    void SetUp() override {
        Grabacion::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the lines below would use a save that may not have been built.
        if (HasFatalFailure())
            return;
        // The document works on the same capture and the same context as the save, so what a test
        // puts in captura_ is what both see.
        documento_ = std::make_unique<TDocumentoElectronico>(captura_, grabacion_->Contexto());
        // Hooks the document's steps into the save. A save built later needs this call again, as
        // the steps belong to the object they were installed in.
        InstalarPasosDocumento(*grabacion_, *documento_);
        // Takes the place of the printer: it records the document class and the electronic flag
        // and reports success, so tests can tell how a document would have been printed.
        grabacion_->Avisos.Imprimir = [this](QChar clase, int electronico, bool) {
            impresos_ << clase;
            electronico_ = electronico;
            return true;
        };
    }
    void TearDown() override {
        // Released before the base takes down the capture and the save, since the document was
        // built on both.
        documento_.reset();
        Grabacion::TearDown();
    }
    // A plan of n instalments of 10000 (capital 9000, interest 1000), the
    // sale's net half in cash, half financed.
    void Credito(int n) {
        // Needs a sale already captured, because the header is edited at the end; the tests call
        // VentaSencilla first. The plan's amounts are fixed and not worked out from the sale, so n
        // changes the totals of the receivable but not the financed half.
        datos::TClientDataSet& p = captura_.CdsCredito;
        for (int i = 1; i <= n; ++i) {
            p.Append();
            p.FieldByName(QStringLiteral("NCUOTA")).SetAsInteger(i);
            // Instalment i falls due i calendar months from today, so the gap between two of them
            // varies with the month's length.
            p.FieldByName(QStringLiteral("FECHA_VENCE")).SetAsDate(plataforma::Hoy().addMonths(i));
            p.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(9000);
            p.FieldByName(QStringLiteral("VR_INTCTE")).SetAsFloat(1000);
            p.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).SetAsFloat(10000);
            p.FieldByName(QStringLiteral("PR_INTCTE")).SetAsFloat(2);
            p.Post();
        }
        // Tells the save to store the receivable. The save clears it whether it succeeds or fails,
        // so it has to be raised before each attempt.
        grabacion_->VentaACredito = true;
        datos::TClientDataSet& m = captura_.CdsMaestro;
        // Splits the 43200 of the simple sale in two: 21600 on means 1 and 21600 on means 6, the
        // credit.
        m.Edit();
        m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(21600);
        m.FieldByName(QStringLiteral("MODALIDAD6")).SetAsFloat(21600);
        m.Post();
    }
    // Sets header fields by name on the current document and leaves the rest of the header as it
    // was.
    void Maestro(std::initializer_list<std::pair<const char*, QVariant>> valores) {
        datos::TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        for (const auto& [campo, valor] : valores)
            m.FieldByName(QLatin1String(campo)).SetValue(valor);
        m.Post();
    }
    // A credit invoice F1 of 50000 in the store's receivables: 3 instalments,
    // initial payment inicial, receipts (number, instalment, capital paid).
    void CarteraFactura(double inicial, std::initializer_list<std::tuple<const char*, int, double>> recibos) {
        // The header's figures hold together: 40000 financed plus 3000 of interest gives the 43000
        // to pay. Only the initial payment varies, and YESTERDAY is a date literal resolved by the
        // database engine.
        Tienda(QStringLiteral("INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_FECHA_FACTURA, "
                              "CAM_IDENTIDAD, CAM_VR_TOTAL_FACTURA, CAM_VR_CUOTA_INICIAL, CAM_VR_FINACIACION_SINT, "
                              "CAM_VR_TOTAL_INT, CAM_VR_PAGAR, CAM_ALMACEN, CAM_CAJA, CAM_TURNO, CAM_USUARIO) VALUES "
                              "(1, 'F1', 'YESTERDAY', '123-4', 50000, %1, 40000, 3000, 43000, 1, 1, 1, 2)")
                   .arg(inicial));
        // Three pending instalments of 13333 plus 1000 of interest. Their interest adds up to the
        // header's 3000, which is what a return has to undo.
        for (int c = 1; c <= 3; ++c)
            Tienda(
                QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                               "CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, CAD_POR_INTCTE, CAD_VR_INTCTE, "
                               "CAD_VR_TOTAL_CUOTA, CAD_ESTADO, CAD_ALMACEN, CAD_CAJA, CAD_TURNO, CAD_USUARIO) "
                               "VALUES (1, 'F1', '123-4', %1, 'TOMORROW', 13333, 2, 1000, 14333, 'P', 1, 1, 1, 2)")
                    .arg(c));
        // A receipt pays the given capital, 100 of interest, and has 50 of interest forgiven. The
        // capital is also written as the total paid, so the placeholder %3 is used twice.
        for (const auto& [recibo, cuota, capital] : recibos)
            Tienda(QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, "
                                  "CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, "
                                  "CAP_VR_PAGADO_INTCTE, CAP_CONDONAR_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_ESTADO) VALUES "
                                  "('%1', 'YESTERDAY', 1, 'F1', '123-4', %2, %3, 100, 50, %3, 'P')")
                       .arg(QLatin1String(recibo))
                       .arg(cuota)
                       .arg(capital));
    }
    // The return of F1 of 50000 undoing its receivable.
    void DevolucionCredito(int devCartera, const QString& numero = QStringLiteral("DEV-01-00000003")) {
        // The header comes first and its origin fields are then added to it. One line of -50000 is
        // matched by a payment of the same negative amount; devCartera selects how the receivable
        // is undone.
        Encabezado(numero, 1);
        Maestro({{"DOC_ORIGEN", QStringLiteral("F1")}, {"DEV_CARTERA", devCartera}});
        Linea(10, -1, -50000, QStringLiteral("ARROZ"));
        Pago(-50000, -50000);
    }

    // Lives from SetUp to TearDown; tests also call it directly to fill the sets or to send a
    // document again.
    std::unique_ptr<TDocumentoElectronico> documento_;
    // Stays at -1 until the print hook runs, so a 0 or a 1 also proves that the document got as
    // far as printing.
    int electronico_ = -1;
};

// Follows a credit sale from the captured plan to its header and instalments, which have to be
// equal in the store's database and in the station's.
TEST_F(Pasos, VentaACreditoDeTresCuotasGuardaSuCarteraEnLasDosBases) {
    VentaSencilla();
    Credito(3);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
    // The sale takes number 41, the one the test till assigns next.
    const QString cabecera = QStringLiteral(
        "SELECT CAM_IDENTIDAD, CAM_VR_TOTAL_FACTURA, CAM_VR_CUOTA_INICIAL, CAM_VR_FINACIACION_SINT, CAM_VR_TOTAL_INT, "
        "CAM_VR_PAGAR, CAM_CAJA FROM CARTERAM WHERE CAM_NUMERO_FACTURA = '41'");
    const QString cuotas = QStringLiteral(
        "SELECT CAD_CUOTA, CAD_VR_SINT, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, CAD_ESTADO FROM CARTERAD WHERE "
        "CAD_NUMERO_FACTURA = '41' ORDER BY CAD_CUOTA");
    for (bool tienda : {true, false}) {
        SCOPED_TRACE(tienda ? "tienda" : "estacion");
        // For three instalments the interest is 3 x 1000 = 3000 and the amount to pay 3 x 10000 =
        // 30000. The total, 43200, is the sale's net, with 21600 paid at once and 21600 financed.
        EXPECT_EQ(Uno(cabecera, tienda), QStringLiteral("123-4|43200|21600|21600|3000|30000|1"));
        EXPECT_EQ(Uno(cuotas, tienda), QStringLiteral("1|9000|1000|10000|P\n2|9000|1000|10000|P\n3|9000|1000|10000|P"));
    }
    // If the flag outlived the save, the next cash sale would be stored as a credit one.
    EXPECT_FALSE(grabacion_->VentaACredito);
}

// A failed save clears the credit flag too, and stores no receivable.
TEST_F(Pasos, VentaACreditoFallidaOEnPruebasNoDejaCartera) {
    // Two parts on one captured sale: first a save that breaks halfway through the instalments,
    // then the same sale saved in test mode.
    VentaSencilla();
    Credito(2);
    // Instalment 1 passes the check and instalment 2 is refused, so the failure comes when part of
    // the receivable has already been written and must be rolled back.
    Estacion(QStringLiteral("ALTER TABLE CARTERAD ADD CONSTRAINT CHK_PRUEBA_CUOTA CHECK (CAD_CUOTA < 2)"));
    EXPECT_FALSE(Grabar(u'S'));
    EXPECT_FALSE(grabacion_->VentaACredito);
    // The header must be gone from both databases, although the constraint exists in the station's
    // alone.
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM CARTERAM"), true), QStringLiteral("0"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM CARTERAM")), QStringLiteral("0"));
    // Removed so that the second part depends on the test mode and not on the constraint.
    Estacion(QStringLiteral("ALTER TABLE CARTERAD DROP CONSTRAINT CHK_PRUEBA_CUOTA"));
    // In test mode: stored, without receivable.
    Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'S', PRUEBAS_CONS_INI_FACT_FE = 5"));
    // The till's settings are loaded in memory, so the record is changed along with the row.
    registros_.Caja.PruebasFE = QStringLiteral("S");
    // The failed save cleared the flag; without raising it again the absence of a receivable would
    // prove nothing about test mode.
    grabacion_->VentaACredito = true;
    // The capture survives the failed save, so the sale can be saved again without entering it a
    // second time.
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM CARTERAM")), QStringLiteral("0"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM CARTERAD")), QStringLiteral("0"));
}

// One state of the returned invoice's receivable and the rows its return must leave in the
// payments table.
struct CasoDevolucionCredito {
    const char* nombre;
    // Initial payment of the invoice; when it is 0 and there are no receipts, no row with
    // instalment -1 is expected.
    double inicial;
    // Adds receipt RC00000001, which pays 10000 of capital on instalment 1.
    bool conRecibo;
    const char* filas;  // CAP_CUOTA, capital, interest, total of the return's rows
};

// Row 0 undoes the debt and row -1 what had been paid. In the second case 5000 initial plus 10000
// from the receipt gives 15000 in row -1. Row 0 has the 50000 of the invoice, interest of 3000 -
// 100 paid - 50 forgiven = 2850, and a total of 50000 - 15000 = 35000. With nothing paid the
// interest and the total stay whole.
TEST_F(Pasos, DevolucionDeFacturaACreditoDeshaceSuCartera) {
    const CasoDevolucionCredito casos[] = {
        {"solo cuotas, nada pagado", 0, false, "0|50000|3000|50000"},
        {"con cuota inicial y un abono", 5000, true, "-1|15000|0|15000\n0|50000|2850|35000"},
    };
    for (const CasoDevolucionCredito& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The invoice is always F1, so the previous case's receivable has to go before it is
        // created again; details are deleted first and the header last.
        for (const char* t : {"CARTERAP", "CARTERAD", "CARTERAM"})
            Tienda(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        captura_.NuevoDocumento(registros_.Venta);
        // Two calls because a braced list cannot be an operand of the conditional operator.
        if (c.conRecibo)
            CarteraFactura(c.inicial, {{"RC00000001", 1, 10000}});
        else
            CarteraFactura(c.inicial, {});
        // The position of the case in the array gives the number: the first is DEV-01-00000003 and
        // the second DEV-01-00000004, so each query finds the rows of its own return.
        const QString numero = QStringLiteral("DEV-01-0000000%1").arg(&c - casos + 3);
        DevolucionCredito(1, numero);
        ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
        EXPECT_EQ(Uno(QStringLiteral("SELECT CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO "
                                     "FROM CARTERAP WHERE CAP_NUMERO_RECIBO = '%1' ORDER BY CAP_CUOTA")
                          .arg(numero),
                      true),
                  QLatin1String(c.filas));
        // DISTINCT leaves a single A, which means that none of the three instalments is still
        // pending.
        EXPECT_EQ(Uno(QStringLiteral("SELECT DISTINCT CAD_ESTADO FROM CARTERAD"), true), QStringLiteral("A"));
    }
}

// With DEV_CARTERA at 2 the customer's receipts are annulled along with the debt, whereas rows
// made by earlier returns and notes keep their state.
TEST_F(Pasos, DevCarteraDosAnulaLosRecibosMenosLosDeDevolucionesYNotas) {
    // Two ordinary receipts that must change, and one row each with the DEV and NAE prefixes that
    // must not.
    CarteraFactura(
        0, {{"RC00000001", 1, 10000}, {"RC00000002", 2, 5000}, {"DEV-01-00000001", 0, 1}, {"NAE-01-00000001", 0, 1}});
    DevolucionCredito(2);
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    // The return under test may write rows under its own number; they are left out, so the result
    // shows just the four that existed before.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CAP_NUMERO_RECIBO, CAP_ESTADO FROM CARTERAP WHERE CAP_NUMERO_RECIBO <> "
                                 "'DEV-01-00000003' ORDER BY 1"),
                  true),
              QStringLiteral("DEV-01-00000001|P\nNAE-01-00000001|P\nRC00000001|A\nRC00000002|A"));
}

// The refund row must reach the store even when the store keeps no stock control, a setting that
// could otherwise leave the store without it.
TEST_F(Pasos, SinControlDeExistenciasElReembolsoDeAbonosVaALaTienda) {
    registros_.Venta.ControlExistencia = QStringLiteral("N");
    CarteraFactura(0, {});
    DevolucionCredito(1);
    // The 3000 of refunded payments goes out entirely through DEV_BONO, which is why the row is
    // expected under means 5.
    Maestro({{"VR_DEV_ABONOS", 3000.0}, {"DEV_BONO", 3000.0}});
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    // The holder's text tells the refund apart from the return's ordinary payment row, which has
    // the same document number.
    EXPECT_EQ(Uno(QStringLiteral("SELECT MODALIDAD_PAGO, ITEM, TITULAR FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = "
                                 "'DEV-01-00000003' AND TITULAR = 'Devolucion Abonos Cartera'"),
                  true),
              QStringLiteral("5|1|Devolucion Abonos Cartera"));
    // Puts the setting back to stock control once the refund has been checked.
    registros_.Venta.ControlExistencia = QStringLiteral("S");
}

// New serials are numbered after the largest number in the store's table. With 7 taken by an older
// product, the two sold here get 8 and 9 in the order they were captured.
TEST_F(Pasos, DosSerialesDelMismoProductoTomanNumerosSeguidos) {
    Tienda(
        QStringLiteral("INSERT INTO SERIALES (SER_CONSECUTIVO, SER_CODIGO, SER_SUBCODIGO, SER_SERIAL, SER_ESTADO) "
                       "VALUES (7, 10, 1, 'VIEJO', 'F')"));
    VentaSencilla();
    // Same product, subcode and line for both, so the number is the one thing that keeps their
    // rows apart in the key.
    for (const char* serial : {"SN-1", "SN-2"})
        captura_.CdsSeriales.AppendRecord({10, 1, 1, QLatin1String(serial)});
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT SER_CONSECUTIVO, SER_CODIGO, SER_SERIAL, SER_ESTADO FROM SERIALES ORDER BY 1"),
                  true),
              QStringLiteral("7|10|VIEJO|F\n8|10|SN-1|F\n9|10|SN-2|F"));
}

// Two tills read the same largest number: the second one to insert it got
// the key's refusal and the sale was lost.
TEST_F(Pasos, SerialQueOtraCajaGuardoPrimeroTomaElSiguiente) {
    // Holds the key's first number from a second connection so that the save runs into it and has
    // to retry with the next one.
    VentaSencilla();
    captura_.CdsSeriales.AppendRecord({10, 1, 1, QStringLiteral("SN-MIO")});
    // The other till holds number 1 uncommitted while this save inserts it,
    // then commits: this one waits for it and takes 2.
    fb::Database otra;
    // A connection of its own to the store's database; a conflict between transactions needs one
    // that the save does not control.
    otra.Open(dm_->ConexionAdmin());
    fb::Transaction trOtra(otra);
    trOtra.StartTransaction();
    otra.ExecuteImmediate(trOtra, QStringLiteral("INSERT INTO SERIALES (SER_CONSECUTIVO, SER_CODIGO, SER_SUBCODIGO, "
                                                 "SER_SERIAL, SER_ESTADO) VALUES (1, 13, 1, 'SN-OTRA', 'F')"));
    // The commit has to come from another thread because this one is blocked inside the save,
    // waiting for the row. The half second gives the save time to reach its insert while number 1
    // is still uncommitted.
    std::unique_ptr<QThread> confirmar(QThread::create([&trOtra] {
        QThread::msleep(500);
        trOtra.Commit();
    }));
    confirmar->start();
    // The result is kept and asserted after the wait. An ASSERT here would leave the function with
    // the thread still running, destroying it and the transaction its lambda refers to.
    const bool guardado = Grabar(u'S').Guardado;
    confirmar->wait();
    ASSERT_TRUE(guardado) << grabacion_->Error().toStdString();
    // The other till keeps number 1 and this sale takes 2: the collision costs a number, not the
    // sale.
    EXPECT_EQ(Uno(QStringLiteral("SELECT SER_CONSECUTIVO, SER_SERIAL FROM SERIALES ORDER BY 1"), true),
              QStringLiteral("1|SN-OTRA\n2|SN-MIO"));
}

// A sale with one line from a quote and one from a layaway must mark both origins in the store as
// invoiced.
TEST_F(Pasos, CotizacionYSeparacionQuedanFacturadas) {
    Tienda(
        QStringLiteral("INSERT INTO COTIZACIOND (ALMACEN, NUMERO_COTIZACION, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CANTIDAD, CANTIDAD_FACTURADA) VALUES (1, 'C1', 3, 10, 1, 5, 1)"));
    Tienda(
        QStringLiteral("INSERT INTO SEPARACIOND (SED_ALMACEN, SED_NUMERO_SEPARACION, SED_CONSECUTIVO, "
                       "SED_CODIGO_CONCEPTO, SED_SUBCODIGO) VALUES (1, 'S1', 2, 13, 1)"));
    Linea(10, 2, 5000, QStringLiteral("ARROZ"));
    Linea(13, 1, 500, QStringLiteral("DULCE"));
    datos::TClientDataSet& d = captura_.CdsDetalle;
    // Adding lines leaves the cursor on the last one, so the quoted product is looked up first; an
    // unsuccessful search stops the test before another line is edited.
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
    d.Edit();
    // The quote's number and its line number together identify the row to update, and
    // CANTIDAD_COTIZADA is the amount to add to it.
    d.FieldByName(QStringLiteral("COTIZACION_ORIGEN")).SetAsString(QStringLiteral("C1"));
    d.FieldByName(QStringLiteral("COTIZACION_CONSEC")).SetAsInteger(3);
    d.FieldByName(QStringLiteral("CANTIDAD_COTIZADA")).SetAsFloat(2);
    d.Post();
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {13}));
    d.Edit();
    // A layaway line is likewise found by number and line, but carries no quantity: it is marked
    // as invoiced in full.
    d.FieldByName(QStringLiteral("SEPARACION_ORIGEN")).SetAsString(QStringLiteral("S1"));
    d.FieldByName(QStringLiteral("SEPARACION_CONSEC")).SetAsInteger(2);
    d.Post();
    // The sum of both lines, 5000 + 500.
    Pago(5500, 5500);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // 1 invoiced earlier plus the 2 of this sale.
    EXPECT_EQ(Uno(QStringLiteral("SELECT CANTIDAD_FACTURADA FROM COTIZACIOND"), true), QStringLiteral("3"));
    // The layaway line stores the number of the sale that invoiced it.
    EXPECT_EQ(Uno(QStringLiteral("SELECT SED_FACTURADO_CON FROM SEPARACIOND"), true), QStringLiteral("41"));
}

// ---- The sets of a stored document ---------------------------------------------------------

struct CasoPago {
    const char* nombre;
    // Amounts for MODALIDAD1 to MODALIDAD8; position i - 1 belongs to means i.
    std::array<double, 8> medios;
    // Deletes the payment rows after the save, to reach the branch where the condition cannot be
    // read from them.
    bool sinFilas;
    // Expected payment mode and, below it, the expected condition code in the header set.
    const char* modalidad;
    const char* condicion;
};

// Saves a sale, alters its stored rows and fills the sets from them, so the checks depend on what
// the database holds and not on the capture. The cases differ in how the sale was paid; the gift
// and the line excluded from VAT are the same in all three.
TEST_F(Pasos, ConjuntosDeLaFacturaGuardada) {
    const CasoPago casos[] = {
        {"mitad efectivo, mitad crédito", {21600, 0, 0, 0, 0, 21600, 0, 0}, false, "2", "ZZZ"},
        {"tarjeta de crédito", {0, 0, 43200, 0, 0, 0, 0, 0}, false, "1", "48"},
        {"sin filas de pago", {43200, 0, 0, 0, 0, 0, 0, 0}, true, "1", "10"},
    };
    // Each case has its own number, 41 to 43, because the earlier sales stay in the databases.
    int n = 41;
    for (const CasoPago& c : casos) {
        SCOPED_TRACE(c.nombre);
        captura_.NuevoDocumento(registros_.Venta);
        const QString numero = QString::number(n++);
        Encabezado(numero, 1);
        VentaSencilla();
        datos::TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        // Overwrites the payment of the simple sale with the case's amounts, which in each case
        // add up to the same 43200.
        for (int i = 1; i <= 8; ++i)
            m.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).SetAsFloat(c.medios[size_t(i - 1)]);
        m.Post();
        ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
        // The header still shows 43200 in cash, yet with no rows the condition falls back to the
        // code of means 1, "10".
        if (c.sinFilas)
            Estacion(QStringLiteral("DELETE FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = '%1'").arg(numero));
        // The second line a gift, the first excluded from VAT.
        Estacion(QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_TOTAL_CAPTURA = 0, VALOR_TOTAL_OFE = 38200, "
                                "VALOR_UNITARIO_OFE = 38200 WHERE NUMERO_FACTURA = '%1' AND CODIGO_CONCEPTO = 11")
                     .arg(numero));
        // The first line keeps a captured total of 5000 but is marked as excluded, which is a
        // different case from a rate of zero.
        Estacion(QStringLiteral("UPDATE MOVIMIENTOD SET IVA_EXCLUIDO = 'S', VALOR_TOTAL_CAPTURA = 5000 WHERE "
                                "NUMERO_FACTURA = '%1' AND CODIGO_CONCEPTO = 10")
                     .arg(numero));
        // One transaction per database, as filling the sets takes both; they are committed after
        // the fill, so the changes made above are visible to it.
        fb::Transaction estacion(dm_->IBDtbEstacion);
        fb::Transaction tienda(dm_->IBDtbAdmin);
        estacion.StartTransaction();
        tienda.StartTransaction();
        documento_->LlenarFactura(estacion, tienda);
        estacion.Commit();
        tienda.Commit();
        datos::TClientDataSet& fama = documento_->CdsFAMA;
        ASSERT_EQ(fama.RecordCount(), 1);
        EXPECT_EQ(fama.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsString(), QLatin1String(c.modalidad));
        // Trimmed because the comparison is about the code and not about the padding of the field.
        EXPECT_EQ(fama.FieldByName(QStringLiteral("CONDICION_PAGO")).AsString().trimmed(), QLatin1String(c.condicion));
        EXPECT_EQ(fama.FieldByName(QStringLiteral("TIPO_FACT_ELECT")).AsString(), QStringLiteral("01"));
        EXPECT_EQ(fama.FieldByName(QStringLiteral("DOCUMENTO")).AsString(), numero);
        // The date travels as an integer period, so it is compared through the same conversion.
        EXPECT_EQ(fama.FieldByName(QStringLiteral("FECHA")).AsInteger(), FechaAPeriodo(plataforma::Hoy()));
        datos::TClientDataSet& fatr = documento_->CdsFATR;
        // Product 11 is the gift: its captured total is 0, so the line takes its value from the
        // offer columns and is sent with a reference price of 38200 instead of a zero one.
        ASSERT_TRUE(fatr.Locate(QStringLiteral("CODIGO_CONCEPTO"), {11}));
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("IGRATUITO")).AsString(), QStringLiteral("TRUE "));  // fixed 5
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("TPRECIO_REFERENCIA")).AsString(), QStringLiteral("01"));
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("PRECIO_REFERENCIA")).AsFloat(), 38200);
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 38200);
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("SKU")).AsString(), QStringLiteral("REF-11"));
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("REFERENCIA")).AsString(), QStringLiteral("5011"));
        ASSERT_TRUE(fatr.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
        // Excluded from VAT is told by -1, a value that no real rate can have, so it is not
        // confused with a line taxed at 0.
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("TARIFA_IVA")).AsFloat(), -1);
        // A sold line leaves the gift flag blank; it does not say false.
        EXPECT_TRUE(fatr.FieldByName(QStringLiteral("IGRATUITO")).AsString().trimmed().isEmpty());
        EXPECT_EQ(fatr.FieldByName(QStringLiteral("UNIDAD_MEDIDA")).AsString(), QStringLiteral("94"));
        // Closes the sets before the next case fills them again.
        documento_->CerrarConjuntos();
    }
}

// The same stored credit sale is read twice, with and without days between instalments. Everything
// except the days of the instalments must come out equal.
TEST_F(Pasos, DescuentosReferenciaYCuotasDeLaFacturaGuardada) {
    VentaSencilla();
    Credito(2);
    ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString();
    // The first line with its three discounts, the second with one.
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_DESCUENTO = 100, TARIFA_DESCUENTO = 2, DTO_TRAN_ADICIONAL = "
                       "50.555, TF_DTO_TRAN_ADICIONAL = 0, DTO_TOTAL_TRAN = 25, TF_DTO_TOTAL_TRAN = 0.5, "
                       "VALOR_TOTAL_CAPTURA = 5000 WHERE NUMERO_FACTURA = '41' AND CODIGO_CONCEPTO = 10"));
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_DESCUENTO = 10, TARIFA_DESCUENTO = 0, VALOR_TOTAL_CAPTURA = "
                       "38200 WHERE NUMERO_FACTURA = '41' AND CODIGO_CONCEPTO = 11"));
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOM SET REFERENCE_DOCUMENT = 'OC-9', REFERENCE_DATE = '2024-03-01' WHERE "
                       "NUMERO_FACTURA = '41'"));
    // The second round also shows that filling again replaces the contents: the four discounts and
    // two instalments must not double.
    for (int dias : {0, 30}) {
        SCOPED_TRACE(dias);
        captura_.DiasEntreCuotas = dias;
        fb::Transaction estacion(dm_->IBDtbEstacion);
        fb::Transaction tienda(dm_->IBDtbAdmin);
        estacion.StartTransaction();
        tienda.StartTransaction();
        documento_->LlenarFactura(estacion, tienda);
        estacion.Commit();
        tienda.Commit();
        QStringList descuentos;
        datos::TClientDataSet& d = documento_->CdsDiscount;
        // Joins the discounts in the set's own order, so numbering and order are checked together
        // with the amounts.
        for (d.First(); !d.Eof(); d.Next())
            descuentos << QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger())
                              .arg(d.FieldByName(QStringLiteral("PORCENTAJECD")).AsFloat())
                              .arg(d.FieldByName(QStringLiteral("IMPORTECD")).AsFloat())
                              .arg(d.FieldByName(QStringLiteral("TIPOFACTOR")).AsString())
                              .arg(d.FieldByName(QStringLiteral("MONTOBASE")).AsFloat());
        // Numbers run on through the document, 1 to 3 for the first line and 4 for the second. A
        // discount with a rate is of type T and one without a rate of type C. The amount is
        // rounded to cents, 50.555 to 50.56, and the base is the line's captured total: 5000 for
        // the first three and 38200 for the last.
        EXPECT_EQ(descuentos.join(u' '),
                  QStringLiteral("1|2|100|T|5000 2|0|50.56|C|5000 3|0.5|25|T|5000 4|0|10|C|38200"));
        datos::TClientDataSet& f = documento_->CdsFAMA;
        // One reference, taken from the REFERENCE_DOCUMENT and REFERENCE_DATE stored in the
        // header.
        EXPECT_EQ(f.FieldByName(QStringLiteral("CONSREFER")).AsInteger(), 1);
        EXPECT_EQ(f.FieldByName(QStringLiteral("IDREFER")).AsString(), QStringLiteral("AdditionalDocumentReference"));
        EXPECT_EQ(f.FieldByName(QStringLiteral("FECHADOCREFER")).AsInteger(), FechaAPeriodo(QDate(2024, 3, 1)));
        EXPECT_EQ(f.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsString(), QStringLiteral("2"));
        datos::TClientDataSet& c = documento_->CdsFees;
        ASSERT_EQ(c.RecordCount(), 2);
        c.First();
        // The first instalment is due in one calendar month, so the expected days are counted from
        // today's date, 28 to 31, and are not the 30 of the setting. With the setting at 0 the
        // days are 0.
        const qint64 esperado = dias > 0 ? plataforma::Hoy().daysTo(plataforma::Hoy().addMonths(1)) : 0;
        EXPECT_EQ(c.FieldByName(QStringLiteral("DIAS")).AsInteger(), esperado);
        // The whole instalment, 9000 of capital plus 1000 of interest.
        EXPECT_EQ(c.FieldByName(QStringLiteral("VALOR")).AsFloat(), 10000);
        documento_->CerrarConjuntos();
    }
}

// ---- Stamping after the commit -------------------------------------------------------------

class Timbrado : public Pasos {
protected:
    // Adds electronic numbering to the till of the base class. No provider is set up here: a test
    // has to call Falso before it saves something that will be sent.
    void SetUp() override {
        Pasos::SetUp();
        if (HasFatalFailure())
            return;
        // The till numbers its POS invoices by parts under prefix PF, whose
        // definition is electronic (module 2), and its returns DEV1.
        registros_.Caja.ConsecutivoXPartes = QStringLiteral("S");
        registros_.Caja.PrefijoFactura = QStringLiteral("PF");
        // The next invoice number; with the prefix it makes PF7, the number the tests look for.
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '7'"));
        PrepararTimbrado(dm_->ConexionEstacion(), dm_->ConexionXX(),
                         {QStringLiteral("('PF', 1, 1, 1, 1, 'SETP', 2, '01', 0)"),
                          QStringLiteral("('DEV1', 1, 1, 4, 1, 'NCP', 2, '02', 0)")});
    }
    void TearDown() override {
        // Stops the provider first; the variable is then removed so that its value does not reach
        // later tests in the same process.
        fake_.reset();
        qunsetenv("QUORVI_CA_FILE");
        Pasos::TearDown();
    }
    // Scripts the fake's answers by operation and points the till at it. Filing a PDF is left out
    // of the script unless a test gives answers for it.
    void Falso(const std::vector<RespuestaSoap>& genera, const std::vector<RespuestaSoap>& radica = {}) {
        QMap<QString, std::vector<RespuestaSoap>> guion{{kEspacioNombresFE + QStringLiteral("GeneraCFD"), genera}};
        if (!radica.empty())
            guion.insert(kEspacioNombresFE + QStringLiteral("RadicaPDF"), radica);
        // The counter gives each fake its own folder. That matters when a test replaces one,
        // because the new fake is built before the assignment destroys the old.
        fake_ = std::make_unique<ProveedorFalso>(carpeta_ + QStringLiteral("/falso%1").arg(++falsos_), guion);
        ApuntarProveedor(dm_->ConexionEstacion(), fake_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
    }
    // Reads the control row as approved, class and document number: "1|0|PF7" is approved,
    // "0|2|PF7" sent or pending without approval, and an empty result means no row.
    QString Control(const QString& documento) {
        return Uno(QStringLiteral("SELECT FCD_APROBADO, FCD_CLASE, NUMERO_FACTURA FROM FEL_CONTROL_DOCS WHERE "
                                  "FCD_DOCUMENTO = '%1'")
                       .arg(documento));
    }
    // An invoice PF7 stamped by the fake.
    void FacturaTimbrada() {
        // Relies on a fake set up beforehand. An ASSERT that fails here ends this helper and not
        // the test that called it.
        VentaSencilla();
        ASSERT_TRUE(Grabar(u'S')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
        ASSERT_EQ(grabacion_->NumeroFinal(), QStringLiteral("PF7"));
    }

    // The return DEV-01-00000017 of invoice F9 of a day whose file cannot be
    // read.
    void NotaDeOtroDiaIlegible() {
        // Prepares the return without saving it, so that each test can choose its hooks and how it
        // saves.
        Falso({AprobacionSoap()});
        Encabezado(QStringLiteral("DEV-01-00000017"), 1);
        Maestro({{"DOC_ORIGEN", QStringLiteral("F9")}, {"TIPO_NOTA", 1}});
        // Has the form of a real day file, the till followed by ddMMyy, here 31 December 99, but
        // no such file is created.
        captura_.ArchivoDiaOrigen = QStringLiteral("01311299.PJQ");
        Linea(10, -1, -2500, QStringLiteral("ARROZ"));
        Pago(-2500, -2500);
    }

    std::unique_ptr<ProveedorFalso> fake_;
    int falsos_ = 0;
};

// A stamped sale ends with its code, QR and time in the header and an approved control row;
// sending it again must make no request.
TEST_F(Timbrado, VentaTimbradaGuardaCufeQrYFechaUnaVez) {
    Falso({AprobacionSoap()});
    FacturaTimbrada();
    EXPECT_EQ(electronico_, 1) << mensajes_.join(u'\n').toStdString();
    const QStringList fila =
        Uno(QStringLiteral("SELECT CUFE_ORIGEN, FECHA_TIMBRADO, PREFIJO_FE, MODULO_FE, "
                           "OPERATION_TYPE, QR_ORIGEN FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'PF7'"))
            .split(u'|');
    // The QR text is selected last, so a separator inside it would only add pieces after the
    // sixth; hence a minimum and not an exact count.
    ASSERT_GE(fila.size(), 6);
    // The CUFE is a SHA-384 digest in hexadecimal: 384 bits / 4 = 96 characters.
    EXPECT_EQ(fila[0].size(), 96) << fila[0].toStdString();
    // A fixed moment of 2024, so it comes from the provider's answer and not from the till's
    // clock.
    EXPECT_EQ(fila[1], QStringLiteral("2024-03-15 10:31:02"));
    EXPECT_EQ(fila[2] + u'|' + fila[3] + u'|' + fila[4], QStringLiteral("PF|2|10"));
    EXPECT_TRUE(fila[5].contains(fila[0])) << fila[5].toStdString();
    // The capture in memory gets the code as well as the stored row.
    EXPECT_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("VALOR_CUFE")).AsString(), fila[0]);
    EXPECT_EQ(Control(QStringLiteral("PF7")), QStringLiteral("1|0|PF7"));
    EXPECT_EQ(fake_->Aprobaciones(QStringLiteral("PF7")), 1);
    // Sent again (the unsent-documents screen), nothing goes to the provider.
    const size_t peticiones = fake_->Peticiones().size();
    // Succeeds because the document is already approved; the number of requests and of control
    // rows must stay as they were.
    EXPECT_TRUE(documento_->ProcesarFactura());
    EXPECT_EQ(fake_->Peticiones().size(), peticiones);
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS")), QStringLiteral("1"));
}

TEST_F(Timbrado, SinCufeLaVentaQuedaConElAviso) {
    // Approved without a stamp: no code to read.
    Falso({ResultadoSoap("<CFD><INVOICE status=\"00\" error_message=\"\"/></CFD>")});
    FacturaTimbrada();
    EXPECT_TRUE(mensajes_.join(u'\n').contains(kMensajeFacturaSinCufe)) << mensajes_.join(u'\n').toStdString();
    // COALESCE would turn a null into a dash, so a bare separator shows that both columns were
    // stored as empty strings and not left null.
    EXPECT_EQ(Uno(QStringLiteral("SELECT COALESCE(CUFE_ORIGEN, '-'), COALESCE(FECHA_TIMBRADO, '-') FROM MOVIMIENTOM "
                                 "WHERE NUMERO_FACTURA = 'PF7'")),
              QStringLiteral("|"));
    // Even without a code the document is printed as electronic, because the till's numbering says
    // that it is.
    EXPECT_EQ(electronico_, 1) << mensajes_.join(u'\n').toStdString();
}

// A provider that never answers in time: the sale is stored, printed plain
// and listed as sent and not approved.
TEST_F(Timbrado, ProveedorDetenidoDejaLaVentaGuardadaYPendiente) {
    Falso({CrudoSoap(200, QByteArray(), 4)});
    FacturaTimbrada();
    // Printed as electronic without code, with the notice.
    EXPECT_EQ(electronico_, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.join(u'\n').contains(kMensajeFacturaSinCufe));
    EXPECT_EQ(Cuenta(QStringLiteral("MOVIMIENTOM"), QStringLiteral("PF7"), true), 1);
    // Approval 0 with class 2 keeps the sale on the list of documents still to be resolved.
    EXPECT_EQ(Control(QStringLiteral("PF7")), QStringLiteral("0|2|PF7"));
    // The notice is compared from its second character on.
    EXPECT_TRUE(mensajes_.join(u'\n').contains(MensajeTimbradoSinTerminar(false).mid(1)))
        << mensajes_.join(u'\n').toStdString();
}

// The invoice is stamped first, since a note is sent only if its invoice has a control row; the
// note is then saved against it.
TEST_F(Timbrado, NotaCreditoDeFacturaEnviadaLlevaCudeYFechaFija) {
    // A single scripted approval has to serve both the invoice and the note.
    Falso({AprobacionSoap()});
    FacturaTimbrada();
    captura_.NuevoDocumento(registros_.Venta);
    Encabezado(QStringLiteral("DEV-01-00000015"), 1);
    // DOC_ORIGEN leads to the control row of PF7, and the remaining fields are what the note must
    // carry about the invoice and the reason for the return.
    Maestro({{"DOC_ORIGEN", QStringLiteral("PF7")},
             {"TIPO_NOTA", 1},
             {"FECHA_ORIGEN", QDate(2024, 3, 5)},
             {"DEVOLUCION_TAG", 2},
             {"DEVOLUCION_DESC", QStringLiteral("Anulación")},
             {"VALOR_CUFE", QStringLiteral("CUFE-ORIGEN")}});
    // The control row of the invoice names the returned invoice's number.
    Linea(10, -1, -2500, QStringLiteral("ARROZ"));
    Pago(-2500, -2500);
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
    // The provider knows the note by the prefix of its definition and its short number:
    // DEV-01-00000015 is sent as NCP15.
    EXPECT_EQ(registros_.Venta.DocumentoElectronico, QStringLiteral("NCP15"));
    EXPECT_EQ(fake_->Aprobaciones(QStringLiteral("NCP15")), 1);
    const QStringList fila =
        Uno(QStringLiteral("SELECT CUDE, CODE_REASON_CN, REASON_CN, REASON_DN, CUFE_ORIGEN, OPERATION_TYPE FROM "
                           "MOVIMIENTOM WHERE NUMERO_FACTURA = 'DEV-01-00000015'"))
            .split(u'|');
    ASSERT_GE(fila.size(), 6);
    EXPECT_EQ(fila[0].size(), 96);
    // The reason is kept by code and text, the invoice's date as day/month/year, 5 March being
    // 05/03/2024, and the operation type is 20, where an invoice has 10.
    EXPECT_EQ(QStringList(fila.mid(1)).join(u'|'), QStringLiteral("2|Anulación|05/03/2024|CUFE-ORIGEN|20"));
    EXPECT_EQ(electronico_, 1) << mensajes_.join(u'\n').toStdString();
}

// Two documents that must not reach the provider, a return whose invoice has no control row and a
// debit note, even though the fake stands ready to approve them.
TEST_F(Timbrado, NotaDeFacturaNoEnviadaNiNotaDebitoLlamanAlProveedor) {
    Falso({AprobacionSoap()});
    Encabezado(QStringLiteral("DEV-01-00000016"), 1);
    Maestro({{"DOC_ORIGEN", QStringLiteral("SINENVIO")}, {"TIPO_NOTA", 1}});
    Linea(10, -1, -2500, QStringLiteral("ARROZ"));
    Pago(-2500, -2500);
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    // Printed, but as a plain document: 0 and not the initial -1.
    EXPECT_EQ(electronico_, 0) << mensajes_.join(u'\n').toStdString();
    captura_.NuevoDocumento(registros_.Venta);
    Encabezado(QStringLiteral("ND7"), 3);
    VentaSencilla();
    ASSERT_TRUE(Grabar(u'N')) << grabacion_->Error().toStdString();
    EXPECT_EQ(impresos_.last(), u'N');
    EXPECT_EQ(electronico_, 0) << mensajes_.join(u'\n').toStdString();
    // Checked at the provider's end, so an attempt that failed on the till without a trace would
    // still show.
    EXPECT_TRUE(fake_->Peticiones().empty());
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS")), QStringLiteral("0"));
}

// The earlier day's file of the returned invoice could not be read: the
// count failed silently and the note was never stamped nor listed.
TEST_F(Timbrado, NotaDeOtroDiaIlegibleSeAvisaYQuedaPendiente) {
    NotaDeOtroDiaIlegible();
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString();
    // The notice is expected twice in one save, so a change that merges or silences either of them
    // is noticed here.
    EXPECT_EQ(mensajes_
                  .filter(QStringLiteral("No fue posible consultar el archivo del día de la factura devuelta "
                                         "(01311299.PJQ)"))
                  .size(),
              2)
        << mensajes_.join(u'\n').toStdString();
    // Listed under its electronic identifier NCP17 together with the till's own number, so that it
    // can be found and sent later.
    EXPECT_EQ(Control(QStringLiteral("NCP17")), QStringLiteral("0|2|DEV-01-00000017"));
    // Whether the invoice was sent could not be established, so the note waits and nothing is
    // requested.
    EXPECT_TRUE(fake_->Peticiones().empty());
    EXPECT_EQ(electronico_, 0);
}

// A return of an earlier day's invoice links it in that day's file.
TEST_F(Timbrado, DevolucionDeOtroDiaQuedaEnlazadaEnSuArchivo) {
    Falso({AprobacionSoap()});
    // A day file is named after the till and the date as ddMMyy; building the name from yesterday
    // keeps the test valid on any day.
    const QString archivo = registros_.Rutas.Caja + plataforma::Hoy().addDays(-1).toString(QStringLiteral("ddMMyy")) +
                            QStringLiteral(".PJQ");
    // Yesterday's file made from the till's template, with its invoice.
    ASSERT_TRUE(QFile::copy(dm_->ConexionPlantilla().ruta, QDir(registros_.Rutas.BaseDatos).filePath(archivo)));
    // Puts F9 in yesterday's file alone, so the link can be made only by opening that file.
    EjecutarEn(dm_->ConexionArchivoLocal(archivo),
               QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, "
                              "TIPO_FACTURA) VALUES (1, 'F9', 'YESTERDAY', 1, 1, 2, '', 1)"));
    Encabezado(QStringLiteral("DEV-01-00000018"), 1);
    Maestro({{"DOC_ORIGEN", QStringLiteral("F9")}, {"TIPO_NOTA", 1}});
    // Tells the save which file holds the returned invoice.
    captura_.ArchivoDiaOrigen = archivo;
    Linea(10, -1, -2500, QStringLiteral("ARROZ"));
    Pago(-2500, -2500);
    ASSERT_TRUE(Grabar(u'D')) << grabacion_->Error().toStdString() << mensajes_.join(u'\n').toStdString();
    // The earlier invoice now names its return, read back through a separate connection to that
    // file.
    EXPECT_EQ(FilasDe(dm_->ConexionArchivoLocal(archivo),
                      QStringLiteral("SELECT DOC_RELACION FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'F9'"))
                  .join(u';'),
              QStringLiteral("DEV-01-00000018"));
    // The invoice was never sent: the note is not stamped.
    EXPECT_TRUE(fake_->Peticiones().empty());
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS")), QStringLiteral("0"));
}

// The save shows no box itself: what the cashier is to be told reaches the
// window's hook in the order the boxes come, the stamping's steps its
// progress; the window's MostrarAviso shows each in the box it belongs in.
TEST_F(Timbrado, LosAvisosVanAlGanchoDeLaVentanaEnOrden) {
    struct Caso {
        const char* nombre;
        // Runs inside the loop, after the document has been reset, and works on the fixture by
        // reference.
        std::function<void()> preparar;
        QChar clase;
        bool guardado;
        bool conProgreso;
        QStringList avisos;  // "<kind> <box> <text's start>" in order
        QStringList cajas;   // the boxes MostrarAviso shows for them: "<caption> | <text's start>"
    };
    const QString diaIlegible =
        QStringLiteral("No fue posible consultar el archivo del día de la factura devuelta (01311299.PJQ)");
    // The case of the refused copy has to come last: its trigger stays in the store's database and
    // would refuse the payment rows of a later save.
    const Caso casos[] = {
        {"venta timbrada sin codigo",
         [&] {
             Falso({ResultadoSoap("<CFD><INVOICE status=\"00\" error_message=\"\"/></CFD>")});
             VentaSencilla();
         },
         u'S',
         true,
         true,
         {QStringLiteral("2 0 ") + kMensajeFacturaSinCufe},
         {QStringLiteral("Caja Punto de Venta | ") + kMensajeFacturaSinCufe}},
        {"nota de otro dia ilegible",
         [&] { NotaDeOtroDiaIlegible(); },
         u'D',
         true,
         false,
         {QStringLiteral("1 0 ") + diaIlegible, QStringLiteral("1 0 ") + diaIlegible},
         {QStringLiteral("Caja Punto de Venta | ") + diaIlegible,
          QStringLiteral("Caja Punto de Venta | ") + diaIlegible}},
        {"copia rechazada por la tienda",
         [&] {
             // The exception is created first because the trigger's body names it.
             Tienda(QStringLiteral("CREATE EXCEPTION EX_PRUEBA 'copia rechazada'"));
             Tienda(
                 QStringLiteral("CREATE TRIGGER PRUEBA_MODPAGOS FOR MOVIMIENTO_MODPAGOS BEFORE INSERT AS BEGIN "
                                "EXCEPTION EX_PRUEBA; END"));
             // A save prepares its statements afresh to meet the trigger.
             NuevaGrabacion();
             // The new save starts without the document's steps, so they are installed again.
             InstalarPasosDocumento(*grabacion_, *documento_);
             VentaSencilla();
         },
         u'S',
         false,
         false,
         {QStringLiteral("1 2 Error transfiriendo datos desde la caja:")},
         {QStringLiteral("Error | Error transfiriendo datos desde la caja:")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        captura_.NuevoDocumento(registros_.Venta);
        captura_.ArchivoDiaOrigen.clear();
        Encabezado(QStringLiteral("41"), 1);
        caso.preparar();
        std::vector<TAvisoCaja> avisos;
        QStringList progreso;
        // Set after preparar, which in the third case replaces the save; hooks set earlier would
        // have gone with the old one.
        grabacion_->Avisos.Avisar = [&avisos](const TAvisoCaja& a) { avisos.push_back(a); };
        grabacion_->Avisos.Progreso = [&progreso](const QString& t) { progreso << t; };
        // Emptied so that the check after the save proves that it opened no box of its own.
        mensajes_.clear();
        EXPECT_EQ(grabacion_->Grabar(caso.clase).Guardado, caso.guardado) << grabacion_->Error().toStdString();
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(!progreso.isEmpty(), caso.conProgreso) << progreso.join(u'\n').toStdString();
        // Stops here on a different count, because the loop below indexes both lists together.
        ASSERT_EQ(avisos.size(), size_t(caso.avisos.size()));
        for (size_t i = 0; i < avisos.size(); ++i) {
            // Builds kind, box and text in the form used by the table; only the start of the text
            // is compared, since the rest may carry details of the error.
            const QString visto =
                QStringLiteral("%1 %2 ").arg(avisos[i].Tipo).arg(int(avisos[i].En)) + avisos[i].Mensaje;
            EXPECT_TRUE(visto.startsWith(caso.avisos[qsizetype(i)])) << visto.toStdString();
            // Shows the collected notice as the window would, which fills mensajes_ for the
            // comparison that follows.
            MostrarAviso(avisos[i]);
        }
        ASSERT_EQ(mensajes_.size(), caso.cajas.size());
        for (qsizetype i = 0; i < mensajes_.size(); ++i)
            EXPECT_TRUE(mensajes_[i].startsWith(caso.cajas[i])) << mensajes_[i].toStdString();
    }
    // The document's own progress is its again after the save.
    EXPECT_FALSE(documento_->Progreso);
}

// The identifier of a PDF is filed without the blanks of its first four
// characters; the PDF goes, the answer is logged.
TEST_F(Timbrado, PdfRadicadoSinBlancosYRegistrado) {
    Falso({AprobacionSoap()}, {ResultadoSoap("Radicado")});
    // Defines the filing method for provider 1, with its path and the template of its parameters;
    // MATCHING replaces the row if it is already there.
    EjecutarEn(
        dm_->ConexionXX(),
        QStringLiteral("UPDATE OR INSERT INTO FEL_METODOS (FEM_COD_PROVEEDOR, FEM_CODIGO, FEM_RUTA, FEM_PARAMETROS) "
                       "VALUES (1, 6, '/cofidi4_ws_co', '<#Prm:1#>;<#Prm:2#>;<#Prm:3#>;<#Docu#>;<#Type#>;"
                       "<#Year#>;<#PDF#>') MATCHING (FEM_COD_PROVEEDOR, FEM_CODIGO)"));
    // The two blanks are part of the name, as in an identifier whose two-letter prefix is padded
    // to four characters.
    const QString pdf = carpeta_ + QStringLiteral("/AB  1234.pdf");
    EscribirBytes(pdf, QByteArrayLiteral("%PDF-1.4 prueba"));
    fb::Transaction tr(dm_->IBDtbEstacion);
    tr.StartTransaction();
    RadicarYRegistrar(QStringLiteral("AB  1234"), FechaAPeriodo(plataforma::Hoy()), QStringLiteral("01"), pdf, tr,
                      dm_->IBTranXX, 1, carpeta_);
    tr.Commit();
    // Once filed, the PDF is deleted from the till.
    EXPECT_FALSE(QFile::exists(pdf));
    // Without this flag the loop would pass when no filing request had arrived at all.
    bool radicado = false;
    for (const PeticionRecibida& p : fake_->Peticiones())
        if (p.operacion == u"RadicaPDF") {
            radicado = true;
            // The identifier is looked for among all the values, so the check does not depend on
            // the position the template gives it.
            const QStringList valores = p.parametros.values();
            EXPECT_TRUE(valores.contains(QStringLiteral("AB1234"))) << valores.join(u';').toStdString();
        }
    EXPECT_TRUE(radicado);
    const QString log = QString::fromLatin1(LeerBytes(carpeta_ + QStringLiteral("/tmp/QvSendDocs.log")));
    // The log has the padded identifier, AB with two blanks, although the provider received
    // AB1234.
    EXPECT_TRUE(log.startsWith(QStringLiteral("AB  1234 "))) << log.toStdString();
    // The provider's answer closes the line, followed by CR LF.
    EXPECT_TRUE(log.endsWith(QStringLiteral(" Respuesta: Radicado\r\n"))) << log.toStdString();
}

}  // namespace
}  // namespace prueba
