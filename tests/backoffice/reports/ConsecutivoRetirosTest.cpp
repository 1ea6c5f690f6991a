// The invoice consecutive report (352): the warnings and the elaboration
// line alone; the report over fixture documents on a copy of the shared
// store (where each warning stands, a second preparation, the totals); and
// through the launcher: a PDF against its golden text, the empty period.
// The cash withdrawals report (355): a withdrawal over two payment means,
// a concept with a line break, one at the midnight after the period, and
// through the launcher a PDF against its golden text.
#include "backoffice/reports/UntPsInfoConsecutivoFactura.h"
#include "backoffice/reports/UntPsInfoRetirosCaja.h"
#include "backoffice/reports/UntPsReportes.h"

#include "backoffice/core/DespachoPantallas.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/backoffice/reports/LanzadorPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Checks AvisoConsecutivo pair by pair without a database. The two flags choose which checks
// count, and the answer is empty, one of the two single warnings or the combined one. So 0002 on
// day 2 followed by 0009 on day 1 gives kAvisoFacturaYFecha, while 0001 to 0009 with the invoice
// check off gives nothing.
TEST(ConsecutivoFactura, AvisosYLineaDeElaboracion) {
    const qint32 d1 = FechaAPeriodo(QDate(2026, 3, 1)), d2 = FechaAPeriodo(QDate(2026, 3, 2));
    // Each case holds the previous document and the current one, in that order; swapping them
    // would turn a step forward into a step back. Equal values on either side are accepted: the
    // same number twice is no gap, and the same day twice is not going back.
    struct Caso {
        const char* nombre;
        bool fecha, factura;
        qint32 fechaAnterior;
        const char* anterior;
        qint32 fechaActual;
        const char* actual;
        QString aviso;
    };
    for (const Caso& c : {
             Caso{"siguiente", true, true, d1, "FAC-0001", d2, "FAC-0002", {}},
             Caso{"salto", false, true, d1, "FAC-0002", d2, "FAC-0004", kAvisoFactura},
             Caso{"mismo numero", true, true, d1, "FAC-0005", d1, "FAC-0005", {}},
             Caso{"fecha atras", true, true, d2, "FAC-0001", d1, "FAC-0002", kAvisoFecha},
             Caso{"fecha atras y salto", true, true, d2, "FAC-0002", d1, "FAC-0009", kAvisoFacturaYFecha},
             Caso{"fecha sin validar", false, true, d2, "FAC-0001", d1, "FAC-0002", {}},
             Caso{"factura sin validar", true, false, d1, "FAC-0001", d2, "FAC-0009", {}},
             Caso{"mismo dia", true, false, d1, "FAC-0001", d1, "FAC-0002", {}},
             // Digits past what a number holds: only the same one follows.
             Caso{"numero enorme", false, true, d1, "FAC-99999999999", d1, "FAC-99999999999", {}},
         })
        EXPECT_EQ(AvisoConsecutivo(c.fecha, c.factura, c.fechaAnterior, QString::fromLatin1(c.anterior), c.fechaActual,
                                   QString::fromLatin1(c.actual)),
                  c.aviso)
            << c.nombre;
    // The time is added only when the elaboration date is the day of the clock: 5 March with a
    // clock at 15:07 gives "3:07 PM", while 20 January against the same clock ends at the year.
    // The year also changes the wording, "del año 2026" but "de 1999".
    const QDateTime ahora(QDate(2026, 3, 5), QTime(15, 7));
    EXPECT_EQ(LineaElaboracion(QDate(2026, 3, 5), ahora),
              u"Este informe se elaboró el 5 de Marzo del año 2026, 3:07 PM");
    EXPECT_EQ(LineaElaboracion(QDate(2026, 1, 20), ahora), u"Este informe se elaboró el 20 de Enero del año 2026");
    EXPECT_EQ(LineaElaboracion(QDate(1999, 12, 31), ahora), u"Este informe se elaboró el 31 de Diciembre de 1999");
}

class Consecutivo : public prueba::PruebaBackroom {
protected:
    // The six gross totals add up to 1000 + 2000 + 3000 + 1200 + 100 + 50 = 7350, the figure
    // looked for in the totals. Changing a row here also moves that sum, the expected warnings and
    // the golden text of the PDF.
    void SetUp() override {
        PruebaBackroom::SetUp();
        RegistrarPantallasBackroom();
        // By number: a gap before 0004, 0006 dated back, 0009 dated back
        // after a gap. Each nets 100 - 10 - 5 with 1 + 2 + 3 of discounts.
        for (const char* d :
             {"'FAC-0001', '2026-03-01', 1000", "'FAC-0002', '2026-03-02', 2000", "'FAC-0004', '2026-03-03', 3000",
              "'FAC-0005', '2026-03-04', 1200", "'FAC-0006', '2026-03-02', 100", "'FAC-0009', '2026-03-01', 50"})
            Ejecutar(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, TOTAL_BRUTO, CAJA, "
                                    "USUARIO, TURNO, TIPO_FACTURA, TOTAL_PAGO, TOTAL_IVA, TOTAL_DESCUENTO, DTO_TOTAL, "
                                    "DTO_TOTAL_ADICIONAL, TOTAL_VUELTAS, TOTAL_DONACION) VALUES (1, ") +
                     QLatin1String(d) + QStringLiteral(", 1, 1, 1, 1, 100, 19, 1, 2, 3, 10, 5)"));
    }
    // The month of March holds all six fixture documents, and both checks start switched on. A
    // test that wants fewer warnings changes its own copy, since the structure is returned by
    // value.
    TParametrosConsecutivo Parametros() {
        TParametrosConsecutivo p;
        p.desde = QDate(2026, 3, 1);
        p.hasta = QDate(2026, 3, 31);
        p.elaboracion = QDate(2026, 3, 5);
        p.validarFecha = p.validarFactura = true;
        p.encabezadoDosLineas = QStringLiteral("TIENDA\rNit: 1\r");
        return p;
    }
    // The texts of the pages after a preparation.
    static QStringList Textos(TFrmPsInfoConsecutivoFactura& r) {
        r.QuickRep1().Preparar(QSizeF(740, 980));
        QStringList t;
        for (const QStringList& p : r.QuickRep1().TextosPaginas())
            t << p;
        return t;
    }
    // Each warning with the document printed right after it.
    static QStringList Avisos(const QStringList& t) {
        // Warnings are recognised by their leading asterisks, so this relies on the warning
        // constants starting with five of them. For a warning that is the last text, value(i + 1)
        // gives an empty string instead of reading past the end, and the comparison then fails
        // with a readable list.
        QStringList r;
        for (int i = 0; i < t.size(); ++i)
            if (t[i].startsWith(QStringLiteral("*****")))
                r << t[i] + QStringLiteral(" > ") + t.value(i + 1);
        return r;
    }
};

TEST_F(Consecutivo, CadaAvisoQuedaSobreSuDocumentoYUnaSegundaPasadaIgual) {
    // The order of declaration matters: locals are destroyed in reverse, so the report goes before
    // the transaction it was given, and the transaction before its database.
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    TFrmPsInfoConsecutivoFactura r(tr, Parametros());
    // Traced from the fixture: 0002 to 0004 skips a number; 0005 on 4 March to 0006 on 2 March
    // only goes back; 0006 to 0009 skips two numbers and also goes back, from 2 to 1 March. The
    // list is compared whole, so an extra warning fails too.
    const QStringList esperados{kAvisoFactura + QStringLiteral(" > FAC-0004"),
                                kAvisoFecha + QStringLiteral(" > FAC-0006"),
                                kAvisoFacturaYFecha + QStringLiteral(" > FAC-0009")};
    // The same report object is prepared twice. If the previous number or date were kept from the
    // first pass, FAC-0001 would be compared with FAC-0009 and get a warning, and totals not reset
    // would double.
    const QStringList primera = Textos(r);
    EXPECT_EQ(Avisos(primera), esperados);
    // The second pass starts afresh: nothing above the first document.
    const QStringList segunda = Textos(r);
    EXPECT_EQ(segunda, primera);
    EXPECT_TRUE(primera.contains(QStringLiteral("TOTALES")));
    EXPECT_TRUE(primera.contains(QStringLiteral("7,350.00"))) << primera.join(u'\n').toStdString();

    // Only "Factura": the date going back says nothing.
    TParametrosConsecutivo p = Parametros();
    p.validarFecha = false;
    TFrmPsInfoConsecutivoFactura s(tr, p);
    // With the date check off, 0006 loses its only reason for a warning, and 0009 falls from the
    // combined text to the invoice one because its gap remains.
    EXPECT_EQ(Avisos(Textos(s)), (QStringList{kAvisoFactura + QStringLiteral(" > FAC-0004"),
                                              kAvisoFactura + QStringLiteral(" > FAC-0009")}));
}

TEST_F(Consecutivo, ElLanzadorLoEscribeEnPdfYAvisaElPeriodoVacio) {
    // The clock stands on the same day as the elaboration date chosen below, so the line carries a
    // time, 9:30 AM. With the real clock the text would change from run to run and could not match
    // the golden file.
    const plataforma::RelojFijo reloj(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    TFrmPsReportes* k = AbrirPantalla<TFrmPsReportes>(352);
    ASSERT_NE(k, nullptr);
    prueba::H<datos::TQvFecha>(k, "cxFechaInicial")->SetFecha(FechaAPeriodo(QDate(2026, 3, 1)));
    prueba::H<datos::TQvFecha>(k, "cxFechaFinal")->SetFecha(FechaAPeriodo(QDate(2026, 3, 31)));
    prueba::H<datos::TQvFecha>(k, "cxFecha")->SetFecha(FechaAPeriodo(QDate(2026, 3, 5)));
    auto* validar = prueba::H<TQVChComboBox>(k, "cxComboCheckUno");
    validar->MarcarItem(0, true);
    validar->MarcarItem(1, true);
    const QString ruta = carpeta_ + QStringLiteral("/352.pdf");
    prueba::AceptarEnPdf(k, ruta);
    // This one stops the test, because last() on an empty list is not allowed. The next check
    // looks only at the end of the message, leaving the title before the bar free.
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada."))) << mensajes_.last().toStdString();
    const QStringList lineas = prueba::LineasPdf(ruta);
    EXPECT_TRUE(lineas.contains(QStringLiteral("Este informe se elaboró el 5 de Marzo del año 2026, 9:30 AM")))
        << lineas.join(u'\n').toStdString();
    // The joined lines have no final line break, so one is added to match a text file that ends
    // with one.
    prueba::CompararConEsperado(lineas.join(u'\n') + u'\n', QStringLiteral("consecutivo_factura.txt"));

    // On screen, an empty period says so.
    mensajes_.clear();
    // The launcher is the same window that has just written the PDF, so the output has to be
    // chosen again along with the dates. January 2025 lies before all the fixture documents.
    prueba::H<QComboBox>(k, "cxCbImpresoras")->setCurrentIndex(0);
    prueba::H<datos::TQvFecha>(k, "cxFechaInicial")->SetFecha(FechaAPeriodo(QDate(2025, 1, 1)));
    prueba::H<datos::TQvFecha>(k, "cxFechaFinal")->SetFecha(FechaAPeriodo(QDate(2025, 1, 31)));
    prueba::H<QPushButton>(k, "BtnAceptar")->click();
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No hay datos disponibles para este informe")});
}

// ---- Cash withdrawals ---------------------------------------------------------------------------------

class Retiros : public prueba::PruebaBackroom {
protected:
    // The payment means and the user are read from the store instead of being fixed, so the rows
    // refer to codes that exist there. The base SetUp must come first, since the queries need its
    // store.
    void SetUp() override {
        PruebaBackroom::SetUp();
        RegistrarPantallasBackroom();
        const QStringList modalidades =
            Filas(QStringLiteral("SELECT FIRST 2 CODIGO, DESCRIPCION FROM MODALIDAD_PAGO ORDER BY CODIGO"));
        // Guards the two accesses by index that follow. Each row comes as one text with its fields
        // parted by a bar, so section 0 is the code and the rest from section 1 is the
        // description.
        ASSERT_EQ(modalidades.size(), 2);
        efectivo_ = modalidades[0].section(u'|', 0, 0);
        tarjeta_ = modalidades[1].section(u'|', 0, 0);
        nombreEfectivo_ = modalidades[0].section(u'|', 1).trimmed();
        usuario_ = Valor(QStringLiteral("SELECT FIRST 1 CODIGO FROM USUARIO ORDER BY CODIGO"));
        // 30,000 in cash and 20,000 by card in one withdrawal; 5,000 at the
        // midnight after 5 March; one of another till.
        Retiro(1, QStringLiteral("2026-03-05 10:15:00"),
               QStringLiteral("PAGO' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'PROVEEDOR"),
               {{efectivo_, 30000}, {tarjeta_, 20000}});
        Retiro(1, QStringLiteral("2026-03-06 00:00:00"), QStringLiteral("CAMBIO"), {{efectivo_, 5000}});
        Retiro(2, QStringLiteral("2026-03-05 11:00:00"), QStringLiteral("OTRA CAJA"), {{efectivo_, 999}});
        Ejecutar(QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO) VALUES (1, "
                                "'2026-03-05', ") +
                 usuario_ + QStringLiteral(", 1, 1)"));
    }
    // Writes one withdrawal: the till if it isn't there, the header, then a detail row for each
    // payment mean. The concept is pasted inside an SQL literal, so it must be a valid piece of
    // one. The first call uses that: its text closes the quote, joins ASCII_CHAR(13) and
    // ASCII_CHAR(10), and opens it again.
    void Retiro(int caja, const QString& momento, const QString& concepto,
                const std::vector<std::pair<QString, int>>& lineas) {
        // Till 1 is used by two withdrawals, so a plain INSERT would add it twice; matching on
        // CODIGO turns the second into an update.
        Ejecutar(QStringLiteral("UPDATE OR INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (%1, 'CAJA %1') MATCHING "
                                "(CODIGO)")
                     .arg(caja));
        // VALOR is 0 in the header and the amounts are only in the detail, so the expected total
        // of 55,000 can't come from the header. The last arg fills %2, %3 and %4 in one pass, so a
        // percent sign in the concept is not taken for a marker.
        Ejecutar(QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, "
                                "USUARIO_RETIRO, VALOR, CONCEPTO) VALUES (1, %1, 1, '%2', %3, %3, 0, '%4')")
                     .arg(caja)
                     .arg(momento, usuario_, concepto));
        // The detail repeats the store, till, shift and moment of the header, and these shared
        // values are what ties them together. The same moment text must therefore be used for
        // both.
        for (const auto& [modalidad, valor] : lineas)
            Ejecutar(QStringLiteral("INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, "
                                    "VALOR) VALUES (1, %1, 1, '%2', %3, %4)")
                         .arg(caja)
                         .arg(momento, modalidad)
                         .arg(valor));
    }
    // The codes of the two lowest payment means and of the first user, kept as text because they
    // are pasted unquoted into the statements.
    QString efectivo_, tarjeta_, nombreEfectivo_, usuario_;
};

TEST_F(Retiros, CadaLineaCuentaSuValorYElConceptoVaEnUnaLinea) {
    // A carriage return followed by a line feed disappears without leaving a space, whereas either
    // one alone becomes a space. That is why the report is expected to show PAGOPROVEEDOR as one
    // word.
    EXPECT_EQ(ConceptoEnUnaLinea(QStringLiteral("PAGO\r\nPROVEEDOR")), u"PAGOPROVEEDOR");
    EXPECT_EQ(ConceptoEnUnaLinea(QStringLiteral("A\nB\rC")), u"A B C");
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    TParametrosRetiros p;
    p.almacen = p.caja = 1;
    // A single day as both ends still takes in the withdrawal stamped 2026-03-06 00:00:00, so the
    // upper end includes the next midnight.
    p.desde = p.hasta = QDate(2026, 3, 5);
    TFrmPsInfoRetirosCaja r(tr, p);
    // Three lines: the two payment means and the midnight one.
    EXPECT_EQ(r.CdsRetiros.RecordCount(), 3);
    // 30,000 + 20,000 + 5,000. Taking in the withdrawal of till 2 would give 55,999, so the figure
    // also shows that the till is respected.
    EXPECT_EQ(r.Total(), Moneda::DesdeDouble(55000));
    r.QckRpInforme().Preparar(QSizeF(740, 980));
    // The number of pages must be right before front() is read, and the text "Página Única"
    // expected below goes with a report of just one page.
    ASSERT_EQ(r.QckRpInforme().NumeroPaginas(), 1);
    const QStringList t = r.QckRpInforme().TextosPaginas().front();
    for (const QString& esperado :
         {QStringLiteral("Página Única"), QStringLiteral("PAGOPROVEEDOR"), QStringLiteral("TOTAL RETIRADO:"),
          QStringLiteral("55,000.00"), QStringLiteral("30,000.00"), QStringLiteral("20,000.00"),
          QStringLiteral("Almacen:")})
        EXPECT_TRUE(t.contains(esperado)) << esperado.toStdString() << "\n" << t.join(u'\n').toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("OTRA CAJA")));
    // One group: its header prints once.
    EXPECT_EQ(t.count(QStringLiteral("Almacen:")), 1);
}

// The clock is set two days after the period, so a date taken from today by mistake would not
// match the withdrawals of 5 March. Both dates are set before LeerSeleccion, which has to find
// them in place.
TEST_F(Retiros, ElLanzadorLoEscribeEnPdf) {
    const plataforma::RelojFijo reloj(QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
    TFrmPsReportes* k = AbrirPantalla<TFrmPsReportes>(355);
    ASSERT_NE(k, nullptr);
    prueba::H<datos::TQvFecha>(k, "cxFechaInicial")->SetFecha(FechaAPeriodo(QDate(2026, 3, 5)));
    prueba::H<datos::TQvFecha>(k, "cxFechaFinal")->SetFecha(FechaAPeriodo(QDate(2026, 3, 5)));
    k->LeerSeleccion();
    const QString ruta = carpeta_ + QStringLiteral("/355.pdf");
    prueba::AceptarEnPdf(k, ruta);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.last().endsWith(QStringLiteral("| Impresión finalizada.")))
        << mensajes_.join(u'\n').toStdString();
    prueba::CompararConEsperado(prueba::LineasPdf(ruta).join(u'\n') + u'\n', QStringLiteral("retiros_caja.txt"));
}

}  // namespace
