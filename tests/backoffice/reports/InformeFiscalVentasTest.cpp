// The back office's daily fiscal sales report on a copy of the shared store
// (embedded engine) with a day of sales at two tills, stored with times of
// day: the data sets, the printed texts by case, and the PDF, CSV and XLSX
// the launcher writes against their golden files.
#include "backoffice/reports/LanzadorReportes.h"
#include "backoffice/reports/UntPsInfoFiscalDeVentas.h"

#include "printing/UntSendMail.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The helpers below write this day as a literal in their SQL, so it cannot be changed here alone.
const QDate kDia(2024, 3, 15);

Moneda M(double v) { return Moneda::DesdeDouble(v); }

// The moment is written to both FECHA and HORA. The totals are pasted into the SQL as they come
// and must be ten values in the order of the columns, from TOTAL_BRUTO to TOTAL_DONACION; one more
// or less makes the INSERT fail.
QString Venta(const QString& numero, int caja, const QString& momento, const QString& totales) {
    return QStringLiteral(
               "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, HORA, "
               "TIPO_FACTURA, CLIENTE, TOTAL_BRUTO, TOTAL_DESCUENTO, DTO_TOTAL, DTO_TOTAL_ADICIONAL, "
               "TOTAL_IVA, TOTAL_CONSUMO, TOTAL_RETEICA, TOTAL_RETEIVA, TOTAL_RETEFUENTE, TOTAL_DONACION) "
               "VALUES (1, '%1', %2, 1, 2, '%3', '%3', 0, '222', %4)")
        .arg(numero)
        .arg(caja)
        .arg(momento, totales);
}
// Callers number the payments of one document with item: F-1 pays cash as item 1 and card as item
// 2. A notebook payment uses the same table, under the number of its notebook row.
QString Pago(const QString& numero, int modalidad, double valor, int item = 1) {
    return QStringLiteral(
               "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
               "TIPO_FACTURA, AUTORIZADOPOR) VALUES (1, '%1', %2, %3, %4, 0, 1)")
        .arg(numero)
        .arg(modalidad)
        .arg(item)
        .arg(valor);
}
// The line number doubles as the concept code. With excluido at S the line stays out of the VAT by
// rate, even at rate 0.
QString Linea(const QString& numero, int consecutivo, double tarifa, double base, double iva,
              const QString& excluido = QStringLiteral("N")) {
    return QStringLiteral(
               "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
               "TIPO_FACTURA, TARIFA_IVA, VALOR_BASE, VALOR_IVA, IVA_EXCLUIDO) VALUES (1, '%1', %2, %2, 1, "
               "0, %3, %4, %5, '%6')")
        .arg(numero)
        .arg(consecutivo)
        .arg(tarifa)
        .arg(base)
        .arg(iva)
        .arg(excluido);
}
// The arguments fill the markers by number, not by their place in the text, so the second, which
// is marker 5 but appears early, is passed last. It is padded to two digits: 1 gives 09:00:01. The
// concept matters: it is what tells a payment on account from the record of a payment made inside
// a sale.
QString Cuaderno(const QString& documento, int caja, const QString& concepto, double credito, int segundo) {
    return QStringLiteral(
               "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, CAJA, TURNO, "
               "USUARIO, DOCUMENTO, DEBITO, CREDITO, CONCEPTO) VALUES (1, '222', '2024-03-15 09:00:%5', "
               "'2024-03-15 16:45', %2, 1, 2, '%1', 0, %4, '%3')")
        .arg(documento)
        .arg(caja)
        .arg(concepto)
        .arg(credito)
        .arg(segundo, 2, 10, QChar(u'0'));
}
// The quantity is fixed at 1, so the same total serves as unit price and as line total.
QString Resumen(int caja, int codigo, const QString& clase, double total, double iva, double base, double descuento) {
    return QStringLiteral(
               "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
               "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CLASIFICACION, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, "
               "VR_BASE, VR_DESCUENTO, VR_CONSUMO) VALUES (1, '2024-03-15 12:00', %1, 2, 1, %2, 0, 1, 'S', "
               "'%3', 1, %4, %4, %5, %6, %7, 0)")
        .arg(caja)
        .arg(codigo)
        .arg(clase)
        .arg(total)
        .arg(iva)
        .arg(base)
        .arg(descuento);
}

class InformeFiscalVentas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        db_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"))));
        // The company name and tax number of this report come from the ALMACEN row, not from its
        // parameters. The customer is inserted only if the store lacks it, selecting from the
        // one-row table RDB$DATABASE, and the UPDATE after it sets the name in both cases.
        Ejecutar(
            {QStringLiteral("UPDATE ALMACEN SET DESCRIPCION = 'TIENDA CENTRO', IDENTIFICACION = '900123456', "
                            "VERIFICACION = '7' WHERE CODIGO = 1"),
             QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA PRINCIPAL' WHERE CODIGO = 1"),
             QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA DOS')"),
             QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) SELECT '222', 'ANA', "
                            "'GOMEZ' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CLIENTE WHERE "
                            "IDENTIFICACION = '222')"),
             QStringLiteral("UPDATE CLIENTE SET NOMBRES = 'ANA', APELLIDOS = 'GOMEZ' WHERE IDENTIFICACION = '222'")});
    }
    void Ejecutar(const QStringList& sentencias) { prueba::Ejecutar(db_, sentencias); }

    // The fixture day. Till 1: F-1 at 09:10 (cash and debit card, discounts,
    // taxes, withholdings), F-2 at 18:30 (cash); a notebook payment in cash,
    // one by cheque (a means none of its sales used), a notebook row of a
    // payment inside a sale (not a payment), an instalment payment and a
    // return receipt. Till 2: G-2 at 08:00 and G-1 at 11:00 (credit card),
    // one line excluded from VAT. Sales of the days before and after.
    void DiaConVentas() {
        // F-0 at 23:59 of the day before and F-9 at 00:00 of the day after sit right on both edges
        // of the day. For till 1 the cash is 8,000 + 2,000 + 700 = 10,700, without the 999 of N-2,
        // and the payments on account are 700 + 150 + 250 = 1,100, without the 300 of DEV-1.
        Ejecutar({
            Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 09:10"),
                  QStringLiteral("10000, 500, 100, 50, 1900, 80, 10, 20, 30, 40")),
            Venta(QStringLiteral("F-2"), 1, QStringLiteral("2024-03-15 18:30"),
                  QStringLiteral("2000, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
            Venta(QStringLiteral("G-1"), 2, QStringLiteral("2024-03-15 11:00"),
                  QStringLiteral("800, 0, 0, 0, 40, 0, 0, 0, 0, 0")),
            Venta(QStringLiteral("G-2"), 2, QStringLiteral("2024-03-15 08:00"),
                  QStringLiteral("300, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
            Venta(QStringLiteral("F-0"), 1, QStringLiteral("2024-03-14 23:59"),
                  QStringLiteral("7000, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
            Venta(QStringLiteral("F-9"), 1, QStringLiteral("2024-03-16 00:00"),
                  QStringLiteral("5000, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
            Pago(QStringLiteral("F-1"), 1, 8000),
            Pago(QStringLiteral("F-1"), 2, 3300, 2),
            Pago(QStringLiteral("F-2"), 1, 2000),
            Pago(QStringLiteral("G-1"), 3, 840),
            Pago(QStringLiteral("G-2"), 3, 300),
            Cuaderno(QStringLiteral("N-1"), 1, QStringLiteral("Abono cuenta"), 700, 1),
            Pago(QStringLiteral("N-1"), 1, 700),
            Cuaderno(QStringLiteral("N-3"), 1, QStringLiteral("Abono cuenta"), 150, 3),
            Pago(QStringLiteral("N-3"), 4, 150),
            Cuaderno(QStringLiteral("N-2"), 1, QStringLiteral("Abono en factura de venta F-1"), 999, 2),
            Pago(QStringLiteral("N-2"), 1, 999),
            QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                           "CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_ALMACEN, CAP_CAJA, CAP_TURNO) VALUES ('R-1', "
                           "'2024-03-15 10:00', 0, 'F-0', 1, 250, 1, 1, 1)"),
            QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, CAP_NUMERO_FACTURA, "
                           "CAP_CUOTA, CAP_VR_PAGADO_CUOTA, CAP_ALMACEN, CAP_CAJA, CAP_TURNO) VALUES ('DEV-1', "
                           "'2024-03-15 10:00', 0, 'F-0', 1, 300, 1, 1, 1)"),
            Linea(QStringLiteral("F-1"), 1, 19, 10000, 1900),
            Linea(QStringLiteral("F-2"), 1, 0, 2000, 0),
            Linea(QStringLiteral("G-1"), 1, 5, 800, 40),
            Linea(QStringLiteral("G-2"), 1, 0, 300, 0, QStringLiteral("S")),
            Resumen(1, 5, QStringLiteral("ASEO"), 10000, 1900, 10000, 650),
            Resumen(1, 6, QStringLiteral("FRUTAS"), 2000, 0, 2000, 0),
            Resumen(2, 5, QStringLiteral("ASEO"), 1100, 40, 800, 0),
        });
    }
    std::unique_ptr<TFrmPsInfoFiscalDeVentas> Informe(TParametrosInformeFiscal p = {}) {
        // Parameters without a first date get the fixture day at both ends; a test that sets its
        // own period keeps it.
        if (!p.primera.isValid())
            p.primera = p.ultima = kDia;
        p.almacen = 1;
        // The report uses this transaction by reference, so a new call must wait until the
        // previous report is no longer in use.
        tr_ = std::make_unique<fb::Transaction>(db_);
        return std::make_unique<TFrmPsInfoFiscalDeVentas>(db_, *tr_, p);
    }
    // The dates stay unset here, and Informe fills them in.
    static TParametrosInformeFiscal Con(bool resumen, bool detalle) {
        TParametrosInformeFiscal p;
        p.resumenFinal = resumen;
        p.detalleFacturas = detalle;
        return p;
    }
    // For data sets whose row order is not under test. The order is that of text, not of numbers:
    // 19 comes before 5, as the expected lists show.
    static QStringList Ordenadas(QStringList l) {
        l.sort();
        return l;
    }
    static QStringList Todos(TFrmPsInfoFiscalDeVentas& r) {
        // The layout has to run before the pages have texts to read.
        r.QckRpInforme().Preparar(QSizeF(740, 980));
        QStringList t;
        for (const QStringList& p : r.QckRpInforme().TextosPaginas())
            t << p;
        return t;
    }
    // The texts between the first occurrence of desde and the next hasta.
    static QStringList Tramo(const QStringList& t, const QString& desde, const QString& hasta, int inicio = 0) {
        // Whole texts are compared, not parts of them. The stretch includes desde and leaves hasta
        // out; without desde it is empty, and without hasta it runs to the end of the report.
        const int a = int(t.indexOf(desde, inicio));
        if (a < 0)
            return {};
        const int b = int(t.indexOf(hasta, a + 1));
        return t.mid(a, b < 0 ? -1 : b - a);
    }
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
};

TEST_F(InformeFiscalVentas, ConjuntosDeDosCajasYElResumen) {
    DiaConVentas();
    auto r = Informe(Con(true, true));
    EXPECT_EQ(r->Empresa, QStringLiteral("TIENDA CENTRO"));
    EXPECT_EQ(r->Nit, QStringLiteral("Nit: 900123456-7"));
    EXPECT_EQ(r->NombreInforme, QStringLiteral("Comprobante de Informe Diario del dia 15-MAR-2024"));
    // Till order, then the store; F-2 at 18:30 counts in its day, first and
    // last by HORA (G-2 sold before G-1).
    EXPECT_EQ(prueba::FilasDe(r->ClnPantallas,
                              {QStringLiteral("Indicativo"), QStringLiteral("CAJA"), QStringLiteral("OPERACIONES"),
                               QStringLiteral("Primer_Documento"), QStringLiteral("Ultimo_Documento")}),
              (QStringList{QStringLiteral("1|1|2|F-1|F-2"), QStringLiteral("1|2|2|G-2|G-1"),
                           QStringLiteral("2|0|4|G-2|F-2")}));
    // NETO = BRUTO - three discounts + IVA + CONSUMO - three withholdings;
    // ABONOS: the notebook payments and the instalment, not the payment inside
    // a sale nor the return receipt.
    EXPECT_EQ(prueba::FilasDe(r->ClnPantallas, {QStringLiteral("BRUTO"), QStringLiteral("DESCUENTO"),
                                                QStringLiteral("NETO"), QStringLiteral("ABONOS")}),
              (QStringList{QStringLiteral("12000|650|13270|1100"), QStringLiteral("1100|0|1140|0"),
                           QStringLiteral("13100|650|14410|1100")}));
    EXPECT_EQ(r->ClnPantallas.FieldByName(QStringLiteral("NETO")).AsCurrency(),
              M(13100 - 650 + 1940 + 80 - 10 - 20 - 30));
    // The cheque only paid a notebook row: no row of its own.
    EXPECT_EQ(Ordenadas(prueba::FilasDe(r->ClnMediosPago, {QStringLiteral("CAJA"), QStringLiteral("MODALIDAD_PAGO"),
                                                           QStringLiteral("TOTAL")})),
              (QStringList{QStringLiteral("0|Efectivo|10700"), QStringLiteral("0|Tarjeta Crédito|1140"),
                           QStringLiteral("0|Tarjeta Débito|3300"), QStringLiteral("1|Efectivo|10700"),
                           QStringLiteral("1|Tarjeta Débito|3300"), QStringLiteral("2|Tarjeta Crédito|1140")}));
    // VAT by rate from the lines not excluded.
    EXPECT_EQ(
        Ordenadas(prueba::FilasDe(r->ClnTarifas, {QStringLiteral("CAJA"), QStringLiteral("TARIFA"),
                                                  QStringLiteral("BASE"), QStringLiteral("VALOR")})),
        (QStringList{QStringLiteral("0|0|2000|0"), QStringLiteral("0|19|10000|1900"), QStringLiteral("0|5|800|40"),
                     QStringLiteral("1|0|2000|0"), QStringLiteral("1|19|10000|1900"), QStringLiteral("2|5|800|40")}));
    // Within a till the documents go by time, so G-2 comes before G-1. The net of F-1 is 10,000 -
    // 650 + 1,980 - 60 = 11,270.
    EXPECT_EQ(prueba::FilasDe(r->ClnDocumentos,
                              {QStringLiteral("Caja"), QStringLiteral("Numero_factura"), QStringLiteral("Neto")}),
              (QStringList{QStringLiteral("1|F-1|11270"), QStringLiteral("1|F-2|2000"), QStringLiteral("2|G-2|300"),
                           QStringLiteral("2|G-1|840")}));
}

// The printed sections by case: what each till's part must and must not hold.
TEST_F(InformeFiscalVentas, TextosPorCaso) {
    DiaConVentas();
    struct Caso {
        const char* nombre;
        bool resumen, detalle;
        const char* desde;  // the section: from this text
        const char* hasta;  // to this one
        std::vector<const char*> con;
        std::vector<const char*> sin;
    };
    // The figures follow from the fixture day. Till 1 received 10,700 + 3,300 = 14,000, so cash is
    // 10,700 / 14,000 = 76.43 per cent and the card 23.57; net plus payments on account is 13,270
    // + 1,100 = 14,370. The final summary adds till 2: 14,000 + 1,140 = 15,140 received, and
    // 14,410 + 1,100 = 15,510.
    const std::vector<Caso> casos = {
        {"caja 1: valores y medios",
         false,
         false,
         "CAJA PRINCIPAL",
         "CAJA DOS",
         {"Valor neto", "13,270.00", "Abonos a credito", "1,100.00", "Neto+Abonos.", "14,370.00", "Medios de pago", "%",
          "Total recibido", "14,000.00", "76.43", "23.57", "100", "Resumen de IVA por tarifas", "19", "1,900.00"},
         {"Cheque", "Resumen Final", "Detalle de los documentos del día"}},
        {"caja 2 sin abonos: neto+abonos es el neto",
         false,
         false,
         "CAJA DOS",
         "",
         {"Valor neto", "1,140.00", "Neto+Abonos.", "Tarjeta Crédito", "100.00", "5", "40.00"},
         {"Efectivo", "Resumen Final"}},
        {"detalle de facturas",
         false,
         true,
         "CAJA PRINCIPAL",
         "CAJA DOS",
         {"Detalle de los documentos del día", "NUMERO FACTURA", "F-1", "F-2", "ANA GOMEZ", "TOTAL", "13,270.00"},
         {"G-1"}},
        {"resumen final",
         true,
         false,
         "Resumen Final",
         "",
         {"G-2", "F-2", "4", "Total recibido", "15,140.00", "Neto+Abonos.", "15,510.00"},
         {"Detalle de los documentos del día"}},
    };
    for (const Caso& c : casos) {
        auto r = Informe(Con(c.resumen, c.detalle));
        const QStringList t = Todos(*r);
        const QStringList tramo = Tramo(t, QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta));
        // Needed before the checks of absent texts, which would all pass on an empty stretch.
        ASSERT_FALSE(tramo.isEmpty()) << c.nombre;
        for (const char* s : c.con)
            EXPECT_TRUE(tramo.contains(QString::fromUtf8(s))) << c.nombre << ": " << s;
        for (const char* s : c.sin)
            EXPECT_FALSE(tramo.contains(QString::fromUtf8(s))) << c.nombre << ": " << s;
        // Two till sections fit one page; the documents or the summary make two.
        EXPECT_EQ(t.contains(QStringLiteral("Página Unica")), !c.resumen && !c.detalle) << c.nombre;
        // Two till sections in till-code order, the summary last.
        const int uno = int(t.indexOf(QStringLiteral("CAJA PRINCIPAL")));
        const int dos = int(t.indexOf(QStringLiteral("CAJA DOS")));
        EXPECT_TRUE(uno >= 0 && dos > uno) << c.nombre;
        if (c.resumen) {
            EXPECT_GT(t.indexOf(QStringLiteral("Resumen Final")), dos) << c.nombre;
        }
    }
}

// A till whose payments total 0 divided by zero; now every share is 0.00.
TEST_F(InformeFiscalVentas, PagosEnCeroDanCeroPorCiento) {
    // Two payments that cancel out, 500 and -500, leave the till with a sale and with payment
    // rows, but with a total of 0 to divide by.
    Ejecutar({Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 10:00"),
                    QStringLiteral("500, 0, 0, 0, 0, 0, 0, 0, 0, 0")),
              Pago(QStringLiteral("F-1"), 1, 500), Pago(QStringLiteral("F-1"), 2, -500, 2)});
    auto r = Informe();
    const QStringList t = Tramo(Todos(*r), QStringLiteral("Medios de pago"), QStringLiteral("Total recibido"));
    ASSERT_FALSE(t.isEmpty());
    // Keeps the texts with two decimals, which drops names and headings: for each means its amount
    // and then its share. The stretch ends before the total received, so its own 0.00 is not in
    // the list.
    EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("^-?[0-9,]+\\.[0-9]{2}$"))),
              (QStringList{QStringLiteral("500.00"), QStringLiteral("0.00"), QStringLiteral("-500.00"),
                           QStringLiteral("0.00")}));
}

TEST_F(InformeFiscalVentas, DiezMediosYDiezTarifasImprimenTodos) {
    QStringList sql;
    // The store already has means 1 to 6; these four make ten.
    for (int m = 7; m <= 10; ++m)
        sql << QStringLiteral("INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (%1, 'Medio %1')").arg(m);
    sql << Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 12:00"),
                 QStringLiteral("10000, 0, 0, 0, 550, 0, 0, 0, 0, 0"));
    // Payment i is 100 * i, adding up to 5,500. Line i has rate i over a base of 1,000, so its VAT
    // is 10 * i: 70 at rate 7, and 550 in all, the VAT given in the header of the sale.
    for (int i = 1; i <= 10; ++i)
        sql << Pago(QStringLiteral("F-1"), i, 100 * i, i) << Linea(QStringLiteral("F-1"), i, i, 1000, 10 * i);
    Ejecutar(sql);
    auto r = Informe();
    // Ten rows for the one till: the whole-store rows with CAJA 0 are not added when the final
    // summary is not asked for, or the count would be twenty.
    EXPECT_EQ(r->ClnMediosPago.RecordCount(), 10);
    EXPECT_EQ(r->ClnTarifas.RecordCount(), 10);
    const QStringList t = Todos(*r);
    for (int i = 7; i <= 10; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("Medio %1").arg(i))) << i;
    // Starts at the VAT heading that follows the first "Tarifa" and stops at the next total,
    // because numbers as short as 1 or 10 could appear elsewhere in the report.
    const QStringList tarifas =
        Tramo(t, QStringLiteral("Vr. IVA"), QStringLiteral("TOTAL"), int(t.indexOf(QStringLiteral("Tarifa"))));
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(tarifas.contains(QString::number(i))) << "tarifa " << i;
    EXPECT_TRUE(t.contains(QStringLiteral("5,500.00")));  // total received
    EXPECT_TRUE(t.contains(QStringLiteral("550.00")));    // VAT total
}

// The period took FECHA between the two dates, which misses a sale stored
// at 18:30 of the last day.
TEST_F(InformeFiscalVentas, UnaVentaDeLaTardeCuentaEnSuDia) {
    // The sale has neither payments nor lines, so the report must also stand on the header row
    // alone.
    Ejecutar({Venta(QStringLiteral("F-1"), 1, QStringLiteral("2024-03-15 18:30"),
                    QStringLiteral("900, 0, 0, 0, 0, 0, 0, 0, 0, 0"))});
    fb::Transaction tr(db_);
    // Both dates are inclusive and the last one covers its whole day; the days on either side find
    // nothing.
    EXPECT_TRUE(reportes::HayVentas(tr, 1, kDia, kDia));
    EXPECT_FALSE(reportes::HayVentas(tr, 1, kDia.addDays(1), kDia.addDays(1)));
    EXPECT_FALSE(reportes::HayVentas(tr, 1, kDia.addDays(-1), kDia.addDays(-1)));
    TParametrosInformeFiscal p;
    // Option 354 takes a period and names both dates in the title, where the daily report names
    // one.
    p.opcion = 354;
    p.primera = kDia.addDays(-3);
    p.ultima = kDia;
    auto r = Informe(p);
    EXPECT_EQ(r->NombreInforme, QStringLiteral("Comprobante de Informe Diario entre fechas 12-MAR-2024 y 15-MAR-2024"));
    // One row for the till over the four days, with no whole-store row, and the field below is
    // read from that current row.
    ASSERT_EQ(r->ClnPantallas.RecordCount(), 1);
    EXPECT_EQ(r->ClnPantallas.FieldByName(QStringLiteral("BRUTO")).AsCurrency(), M(900));
}

// Option 353 written by the launcher as PDF, CSV and XLSX, against their
// golden files.
TEST_F(InformeFiscalVentas, ArchivosDelLanzadorComoSusEsperados) {
    DiaConVentas();
    struct Tipo {
        int tipo;
        const char* nombre;
    };
    // The type decides the format and the extension: 1 is PDF, 4 is CSV and 3 is XLSX. The three
    // share a base name, and RutaConExtension keeps their paths apart.
    for (const Tipo& tipo : {Tipo{1, "informe"}, Tipo{4, "informe"}, Tipo{3, "informe"}}) {
        // A new report for each type, so no output depends on a layout left by the one before.
        auto r = Informe(Con(true, false));
        reportes::TConfiguracion c;
        c.textoMenu = QStringLiteral("Fiscal de ventas diario");
        reportes::ConfigurarInforme(r->QckRpInforme(), c);
        reportes::TSalida s;
        s.destino = reportes::Destino::Archivo;
        s.tipoArchivo = tipo.tipo;
        s.ruta = reportes::RutaConExtension(carpeta_ + u'/' + QLatin1String(tipo.nombre), tipo.tipo);
        impresion::TDocumentoPaginas documento;
        TFrmSendMail envio;
        ASSERT_EQ(reportes::EnviarSalida(r->QckRpInforme(), documento, s, *tr_, envio), reportes::Resultado::Hecho);
        // The launcher tells the user when it has finished; the inherited mensajes_ records it,
        // and the last message must be that one.
        EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada.")));
        ASSERT_TRUE(QFile::exists(s.ruta)) << s.ruta.toStdString();
        if (tipo.tipo == 1) {
            // The two till sections fill the first page and the final summary goes on the second.
            ASSERT_EQ(prueba::LeerInfoPdf(s.ruta).paginas, 2);
            const QStringList lineas = prueba::LineasPdf(s.ruta);
            prueba::CompararConEsperado(lineas.join(u'\n') + u'\n', QStringLiteral("fiscal_353_pdf.txt"));
            EXPECT_TRUE(lineas.join(u'\n').contains(QStringLiteral("Resumen Final")));
        } else if (tipo.tipo == 4) {
            QFile f(s.ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The export writes Latin-1.
            prueba::CompararConEsperado(QString::fromLatin1(f.readAll()), QStringLiteral("fiscal_353.csv"));
        } else {
            EXPECT_TRUE(s.ruta.endsWith(QStringLiteral(".xlsx")));
            QStringList filas;
            // The row number goes in front of the cells, so a row that moves shows up even if its
            // contents stay the same.
            for (const prueba::FilaXlsx& f : prueba::LeerHojaXlsx(s.ruta))
                filas << QString::number(f.numero) + u':' + f.celdas.join(u'|');
            prueba::CompararConEsperado(filas.join(u'\n') + u'\n', QStringLiteral("fiscal_353_xlsx.txt"));
        }
    }
}

}  // namespace
