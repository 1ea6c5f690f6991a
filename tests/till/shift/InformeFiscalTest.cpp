// The till's fiscal day report on a copy of the shared store (embedded
// engine) with a fixture day of till 1: the report rows, the payments on
// account, the payment means and rates, the laid-out lines, and the PDF
// printed through the printer interface against its golden text.
#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"

#include "platform/Reloj.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The SQL helpers below write this day as the literal text 2024-03-15 and the title is expected as
// 15-MAR-2024, so a change here has to be made in those places too.
const QDate kDiaInforme(2024, 3, 15);

// Builds an expected amount as Moneda, so the checks compare currency with currency and not with a
// double.
Moneda M(double v) { return Moneda::DesdeVariant(QVariant(v)); }

// Each test gets its own copy of the store database, fills it with the row builders below, and
// only then builds the report with Informe(). The datasets are read straight after construction,
// so rows added later would not be in them.
class InformeFiscal : public prueba::PruebaConMensajes {
protected:
    // The base SetUp goes first because the database is copied into carpeta_, which the base
    // fixture supplies.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        db_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"))));
        // Store 1 gives the heading: the number 900123456 and check digit 7 come out as "Nit:
        // 900123456-7".
        Ejecutar({QStringLiteral("UPDATE ALMACEN SET DESCRIPCION = 'TIENDA CENTRO', IDENTIFICACION = '900123456', "
                                 "VERIFICACION = '7' WHERE CODIGO = 1"),
                  QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA PRINCIPAL' WHERE CODIGO = 1")});
    }
    void Ejecutar(const QStringList& sentencias) { prueba::Ejecutar(db_, sentencias); }
    // The caller passes totales as one ready-made list of ten values, in the column order from
    // TOTAL_BRUTO to TOTAL_DONACION. It is spliced in as it stands, so a value too few or too many
    // makes the INSERT fail.
    static QString Venta(const QString& numero, const QString& totales,
                         const QString& dia = QStringLiteral("2024-03-15")) {
        return QStringLiteral(
                   "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, "
                   "TIPO_FACTURA, TOTAL_BRUTO, TOTAL_DESCUENTO, DTO_TOTAL, DTO_TOTAL_ADICIONAL, TOTAL_IVA, "
                   "TOTAL_CONSUMO, TOTAL_RETEICA, TOTAL_RETEIVA, TOTAL_RETEFUENTE, TOTAL_DONACION) VALUES "
                   "(1, '%1', 1, 1, 2, '%3', 0, %2)")
            .arg(numero, totales, dia);
    }
    // A payment is tied to its sale, notebook row or receipt only by carrying the same number in
    // NUMERO_FACTURA. In this data modalidad 1 is cash, 2 debit card and 4 cheque.
    static QString Pago(const QString& numero, int modalidad, double valor, int item = 1) {
        return QStringLiteral(
                   "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                   "TIPO_FACTURA, AUTORIZADOPOR) VALUES (1, '%1', %2, %3, %4, 0, 1)")
            .arg(numero)
            .arg(modalidad)
            .arg(item)
            .arg(valor);
    }
    // The first arg() call fills %1 and %2 together, then each later call fills the lowest marker
    // left, so credito lands in %3 and segundo in %4. The second is padded to two digits: 1 gives
    // 09:00:01, which keeps the notebook rows apart in time.
    static QString Cuaderno(const QString& documento, const QString& concepto, double credito, int segundo) {
        return QStringLiteral(
                   "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, CAJA, TURNO, "
                   "USUARIO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO) VALUES (1, '222', '2024-03-15 09:00:%4', "
                   "'2024-03-15', 1, 1, 2, '%1', 0, %3, '%2')")
            .arg(documento, concepto)
            .arg(credito)
            .arg(segundo, 2, 10, QChar(u'0'));
    }
    // Writes only the receipt, against instalment 1 of invoice F-0. The means it was paid with
    // needs a Pago row of the same number.
    static QString Recibo(const QString& numero, double pagado) {
        return QStringLiteral(
                   "INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, "
                   "CAP_NUMERO_FACTURA, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_ALMACEN, CAP_CAJA, CAP_TURNO) "
                   "VALUES ('%1', '2024-03-15', 0, 'F-0', 1, %2, 1, 1, 1)")
            .arg(numero)
            .arg(pagado);
    }
    // The fixture day: two sales (cash and debit card), a notebook payment
    // in cash, a notebook row of a payment inside a sale (not a payment), a
    // receivables payment in cash, one by cheque (no sales by cheque that
    // day), a return receipt, a sale of another day and of another till.
    void DiaConVentas() {
        // Cash adds up to 8000 + 2000 + 700 + 250 = 10950 and debit card to 3300. The rows that
        // must stay out have amounts that would show: counting N-2 would add 999 to the payments
        // on account, and DEV-1 would add 300. G-1 is inserted through a SELECT on the one-row
        // table RDB$DATABASE, so it is written only if the base has a till 2 and the statement
        // does nothing otherwise.
        Ejecutar({
            Venta(QStringLiteral("F-1"), QStringLiteral("10000, 500, 100, 50, 1900, 80, 10, 20, 30, 40")),
            Venta(QStringLiteral("F-2"), QStringLiteral("2000, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
            Venta(QStringLiteral("F-0"), QStringLiteral("7000, 0, 0, 0, 0, 0, 0, 0, 0, 0"),
                  QStringLiteral("2024-03-14")),
            QStringLiteral(
                "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, TIPO_FACTURA, "
                "TOTAL_BRUTO) SELECT 1, 'G-1', 2, 1, 2, '2024-03-15', 0, 900 FROM RDB$DATABASE WHERE "
                "EXISTS (SELECT 1 FROM CAJA WHERE CODIGO = 2)"),
            Pago(QStringLiteral("F-1"), 1, 8000),
            Pago(QStringLiteral("F-1"), 2, 3300),
            Pago(QStringLiteral("F-2"), 1, 2000),
            Cuaderno(QStringLiteral("N-1"), QStringLiteral("Abono cuenta"), 700, 1),
            Pago(QStringLiteral("N-1"), 1, 700),
            Cuaderno(QStringLiteral("N-2"), QStringLiteral("Abono en factura de venta F-1"), 999, 2),
            Pago(QStringLiteral("N-2"), 1, 999),
            Recibo(QStringLiteral("R-1"), 250),
            Pago(QStringLiteral("R-1"), 1, 250),
            Recibo(QStringLiteral("R-2"), 400),
            Pago(QStringLiteral("R-2"), 4, 400),
            Recibo(QStringLiteral("DEV-1"), 300),
            Pago(QStringLiteral("DEV-1"), 1, 300),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) VALUES "
                           "(1, 'F-1', 19, 10000, 1900)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) VALUES "
                           "(1, 'F-2', 0, 2000, 0)"),
            QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                           "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CLASIFICACION, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, "
                           "VR_BASE, VR_DESCUENTO, VR_CONSUMO) VALUES (1, '2024-03-15', 1, 2, 1, 5, 0, 1, 'S', 'ASEO', "
                           "1, 10000, 10000, 1900, 10000, 650, 80)"),
            QStringLiteral(
                "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CLASIFICACION, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, "
                "VR_BASE, VR_DESCUENTO, VR_CONSUMO) VALUES (1, '2024-03-15', 1, 2, 1, 6, 0, 1, 'S', 'FRUTAS', "
                "1, 2000, 2000, 0, 2000, 0, 0)"),
        });
    }
    // The fixture keeps the transaction, so it outlives the report that a test holds in a local
    // variable. A second call would replace the transaction under a report still in use; build one
    // report per test.
    std::unique_ptr<TFrmPsInfoFiscalDeVentas_Caja> Informe() {
        tr_ = std::make_unique<fb::Transaction>(db_);
        return std::make_unique<TFrmPsInfoFiscalDeVentas_Caja>(db_, *tr_, 1, 1, kDiaInforme);
    }
    // Turns each row into its fields joined by a bar, such as "Efectivo|10950", so one comparison
    // covers values, row count and row order. The dataset is left at its end.
    static QStringList Filas(datos::TClientDataSet& ds, const QStringList& campos) {
        QStringList filas;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList f;
            for (const QString& c : campos)
                f << ds.FieldByName(c).AsString();
            filas << f.join(u'|');
        }
        return filas;
    }
    // Joins the texts of the pages into one list. It has something to return only after Preparar
    // or Imprimir has laid the report out.
    static QStringList Todos(const TFrmPsInfoFiscalDeVentas_Caja& r) {
        QStringList t;
        for (const QStringList& p : r.QuickRep().TextosPaginas())
            t << p;
        return t;
    }

    // Declared before tr_, so the transaction is destroyed first, while its database still exists.
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
    // With the clock held at 18:00 of the report day, nothing the report takes from it can vary
    // between runs.
    plataforma::RelojFijo reloj_{QDateTime(kDiaInforme, QTime(18, 0))};
};

// Checks the same day at two levels: first the datasets the report computes, then the texts it
// lays out from them.
TEST_F(InformeFiscal, TotalesAbonosYMediosDePago) {
    DiaConVentas();
    auto r = Informe();
    EXPECT_EQ(r->Empresa, QStringLiteral("TIENDA CENTRO"));
    EXPECT_EQ(r->Nit, QStringLiteral("Nit: 900123456-7"));
    // The carriage return splits the title into two printed lines, which the test of the empty day
    // finds as separate texts.
    EXPECT_EQ(r->NombreInforme, QStringLiteral("Comprobante de Informe Diario\rDía: 15-MAR-2024"));
    ASSERT_EQ(r->ClnPantallas.RecordCount(), 1);
    datos::TClientDataSet& p = r->ClnPantallas;
    p.First();
    // Only F-1 and F-2 count: F-0 belongs to the day before and G-1 to till 2.
    EXPECT_EQ(p.FieldByName(QStringLiteral("OPERACIONES")).AsInteger(), 2);
    EXPECT_EQ(p.FieldByName(QStringLiteral("Primer_Documento")).AsString(), QStringLiteral("F-1"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("Ultimo_Documento")).AsString(), QStringLiteral("F-2"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("BRUTO")).AsCurrency(), M(12000));
    // The three discount columns of F-1 are added together: 500 + 100 + 50.
    EXPECT_EQ(p.FieldByName(QStringLiteral("DESCUENTO")).AsCurrency(), M(650));
    // NETO = BRUTO - DESCUENTO + IVA + CONSUMO - RETEICA - RETEIVA - RETEFUENTE
    EXPECT_EQ(p.FieldByName(QStringLiteral("NETO")).AsCurrency(), M(12000 - 650 + 1900 + 80 - 10 - 20 - 30));
    // The donation is reported on its own and is not part of NETO, which comes to 13,270 without
    // it.
    EXPECT_EQ(p.FieldByName(QStringLiteral("DONACION")).AsCurrency(), M(40));
    // The notebook payment and both receivables payments; neither the
    // payment inside a sale nor the return receipt.
    EXPECT_EQ(p.FieldByName(QStringLiteral("ABONOS")).AsCurrency(), M(700 + 250 + 400));
    // The cheque had no sales that day: its payment is in ABONOS only.
    EXPECT_EQ(Filas(r->ClnMediosPago, {QStringLiteral("MODALIDAD_PAGO"), QStringLiteral("TOTAL")}),
              (QStringList{QStringLiteral("Efectivo|10950"), QStringLiteral("Tarjeta Débito|3300")}));
    // One row per rate in ascending order; the sale without VAT still gives a row, at rate 0.
    EXPECT_EQ(Filas(r->ClnTarifas, {QStringLiteral("TARIFA"), QStringLiteral("BASE"), QStringLiteral("VALOR")}),
              (QStringList{QStringLiteral("0|2000|0"), QStringLiteral("19|10000|1900")}));
    // The VAT decides the column: ASEO carries 1900 and its 10000 goes to Gravado, while FRUTAS
    // carries none and its 2000 goes to Exento.
    EXPECT_EQ(Filas(r->ClnConceptos, {QStringLiteral("Concepto"), QStringLiteral("Exento"), QStringLiteral("Gravado"),
                                      QStringLiteral("Iva")}),
              (QStringList{QStringLiteral("ASEO|0|10000|1900"), QStringLiteral("FRUTAS|2000|0|0")}));

    // Lays the report out for the given page size and returns the number of pages. It has to run
    // before the texts are read.
    EXPECT_EQ(r->QuickRep().Preparar(QSizeF(740, 980)), 1);
    const QStringList t = Todos(*r);
    // contains() on a list looks for a whole text, not a part of one. The total received is 10,950
    // + 3,300 = 14,250, without the cheque, and the shares follow from it: 10,950 / 14,250 is
    // 76.84 per cent and 3,300 / 14,250 is 23.16.
    for (const char* esperado : {"Página Única",
                                 "Usuario (Pantalla):",
                                 "CAJA PRINCIPAL",
                                 "Primera factura:",
                                 "Última factura:",
                                 "No de Operaciones:",
                                 "CLASIFICACIÓN / SERVICIOS",
                                 "RESUMEN DE TOTALES",
                                 "RESUMEN GENERAL DE VALORES",
                                 "Abonos a credito",
                                 "1,350.00",
                                 "Neto+Abono+Donac.",
                                 "14,660.00",
                                 "RESUMEN DE MEDIOS DE PAGO",
                                 "Total recibido",
                                 "14,250.00",
                                 "76.84",
                                 "23.16",
                                 "RESUMEN DE IVA POR TARIFAS",
                                 "TOTAL",
                                 "1,900.00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    // Neto 13,270 + abonos 1,350 + donations 40.
    EXPECT_TRUE(t.contains(QStringLiteral("13,270.00")));
}

// The whole list of texts is compared, so a summary heading or a line of zeros printed for an
// empty day would fail here.
TEST_F(InformeFiscal, UnDiaSinVentasSoloImprimeElTitulo) {
    auto r = Informe();
    EXPECT_TRUE(r->ClnPantallas.IsEmpty());
    EXPECT_EQ(r->QuickRep().Preparar(QSizeF(740, 980)), 1);
    EXPECT_EQ(Todos(*r), (QStringList{QStringLiteral("TIENDA CENTRO"), QStringLiteral("Nit: 900123456-7"),
                                      QStringLiteral("Comprobante de Informe Diario"),
                                      QStringLiteral("Día: 15-MAR-2024"), QStringLiteral("Página Única")}));
}

// Twelve payment means and twelve rates, to show that the summaries grow with the data and do not
// stop at a fixed number of lines.
TEST_F(InformeFiscal, DoceMediosYDoceTarifasImprimenCadaLinea) {
    QStringList sql;
    // Codes 1 to 6 are already in the copied base under the names checked further down; these six
    // add the rest. Both %1 markers take the same number, as in (7, 'Medio 7').
    for (int m = 7; m <= 12; ++m)
        sql << QStringLiteral("INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (%1, 'Medio %1')").arg(m);
    sql << Venta(QStringLiteral("F-1"), QStringLiteral("12000, 0, 0, 0, 1200, 0, 0, 0, 0, 0"));
    // The loop number serves as payment means and as rate. The numbers 1 to 12 add up to 78, so
    // the payments total 78,000 and the VAT rows 780. The sale header says 1200 of VAT, so a
    // printed 780.00 comes from the rate rows.
    for (int i = 1; i <= 12; ++i) {
        sql << Pago(QStringLiteral("F-1"), i, 1000 * i)
            << QStringLiteral(
                   "INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) VALUES "
                   "(1, 'F-1', %1, 1000, %2)")
                   .arg(i)
                   .arg(10 * i);
    }
    Ejecutar(sql);
    auto r = Informe();
    EXPECT_EQ(r->ClnMediosPago.RecordCount(), 12);
    EXPECT_EQ(r->ClnTarifas.RecordCount(), 12);
    // The page count is not fixed here, because the label expected on each page depends on it.
    const int paginas = r->QuickRep().Preparar(QSizeF(740, 980));
    const QStringList t = Todos(*r);
    for (int i = 7; i <= 12; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("Medio %1").arg(i))) << i;
    for (const char* m : {"Efectivo", "Tarjeta Débito", "Tarjeta Crédito", "Cheque", "Bonos", "Credito"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(m))) << m;
    // Rates are printed with two decimals, so rate 7 is looked for as "7.00".
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("%1.00").arg(i))) << "tarifa " << i;
    EXPECT_TRUE(t.contains(QStringLiteral("78,000.00")));  // total received
    EXPECT_TRUE(t.contains(QStringLiteral("780.00")));     // VAT total
    // A page label on each page, of the right count.
    for (int n = 1; n <= paginas; ++n)
        EXPECT_TRUE(r->QuickRep().TextosPaginas()[n - 1].contains(
            paginas == 1 ? QStringLiteral("Página Única") : QStringLiteral("Página  %1 de %2").arg(n).arg(paginas)))
            << n;
    // Smaller pages: the lines run on and the labels count the pages.
    const int largas = r->QuickRep().Preparar(QSizeF(740, 400));
    EXPECT_GT(largas, 1);
    EXPECT_TRUE(Todos(*r).contains(QStringLiteral("Página  %1 de %1").arg(largas)));
    // Each of the six added means must appear exactly once over all the pages, so a page break
    // neither drops nor repeats a line. The filter is case sensitive and does not pick up the
    // heading in capitals.
    EXPECT_EQ(Todos(*r).filter(QStringLiteral("Medio ")).size(), 6);
}

// Goes through the printer interface and reads the text back from the PDF file, where the other
// tests look only at the laid-out report.
TEST_F(InformeFiscal, ImprimeAlPdfSuTextoEsperado) {
    DiaConVentas();
    auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
    // Ownership moves to instalada two lines below, so this plain pointer is the way to reach the
    // printer afterwards. It is valid while instalada lives.
    prueba::ImpresoraFalsa* impresora = falsa.get();
    impresora->carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(falsa));
    auto r = Informe();
    ASSERT_TRUE(r->Imprimir());
    ASSERT_EQ(impresora->archivosPdf.size(), 1);
    const QString pdf = impresora->archivosPdf.first();
    ASSERT_EQ(prueba::LeerInfoPdf(pdf).paginas, 1);
    QString texto = prueba::TextoPaginaPdf(pdf, 1);
    // Runs of blanks are reduced to one and empty lines dropped, so the golden text fixes the
    // words and the order of the lines but not the spacing.
    texto.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    QStringList lineas;
    for (const QString& l : texto.split(u'\n'))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed();
    const QString golden = QStringLiteral(ESPERADO_DIR "/informe_fiscal.txt");
    // With the variable set, the golden file is rewritten from this run and the comparison below
    // then passes by construction, so look at the changes in the file before keeping them. The
    // inner QFile closes at the end of the block, which puts the text on disk before it is read
    // again.
    if (qEnvironmentVariableIsSet("QUORVI_GRABAR_ESPERADO")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lineas.join(u'\n') + u'\n').toUtf8());
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(lineas.join(u'\n') + u'\n', QString::fromUtf8(f.readAll()));
    // Optional and without checks: paints the same report to the file named in the variable, for
    // looking at it.
    if (qEnvironmentVariableIsSet("QUORVI_CAPTURA_FISCAL")) {
        QPdfWriter escritor(qEnvironmentVariable("QUORVI_CAPTURA_FISCAL"));
        r->QuickRep().Pintar(escritor);
    }
}

}  // namespace
