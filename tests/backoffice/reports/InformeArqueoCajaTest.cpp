// The cash audit report (option 351) on a copy of the shared store (embedded
// engine) with one shift of 9 March 2026 (cashier 2, till 1, shift 1, a base
// of 10,000 and a cash sale of 50,000): the data, the colours of its
// differences, the denomination block, and the report printed to PDF through
// the fake printer against its golden text.
#include "backoffice/reports/LanzadorReportes.h"
#include "backoffice/reports/UntPsInfoArqueoCaja.h"

#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "printing/UntSendMail.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The same day is written as a literal in the SQL of SetUp and Conteo, so the three must change
// together: the report is asked for this date and looks up the shift by it.
const QDate kDiaArqueo(2026, 3, 9);

// Each test starts from its own copy of the store with the shift already in it. A test adds its
// counts with Conteo first and calls Informe after, because the report fills its fields while it
// is being built: the tests read Turno, CdsArqueo and Billetes straight after construction.
// Colocados then lays the report out and flattens the pages; Textos and Linea are views of that
// flat list, so they rely on the order in which the report places its texts.
class InformeArqueoCaja : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        // The base goes first: carpeta_, the folder that receives the copy of the store, is
        // inherited from it.
        PruebaConMensajes::SetUp();
        db_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"))));
        // The stored working time is not the gap between the two hours on purpose of the checks
        // below: 08:05:10 to 16:30:00 is 30,290 seconds, while the row says 30,300. The sale
        // carries no totals in MOVIMIENTOM; its 50,000 exist only as the payment row, so the cash
        // figure of the report has to come from there.
        prueba::Ejecutar(
            db_, QStringList{QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA PRINCIPAL' WHERE CODIGO = 1"),
                             QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, "
                                            "HORA_INICIO, HORA_FINAL, TIEMPO_TRABAJO, TIEMPO_SUSPENSIONES, ESTADO, "
                                            "NUMSUSPENSIONES, MONTO_INICIAL) VALUES (1, '2026-03-09', 2, 1, 1, "
                                            "'2026-03-09 08:05:10', '2026-03-09 16:30:00', 30300, 930, 'P', 2, "
                                            "10000)"),
                             QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, TURNO, CAJA, "
                                            "USUARIO) VALUES (1, 'F-1', '2026-03-09 10:00:00', 1, 1, 2)"),
                             QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, "
                                            "MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, 'F-1', 1, 1, 50000)")});
    }
    // A count of the shift: CLASE B or M by denomination code, P the audited
    // amount of a payment means.
    static QString Conteo(const char* clase, int denominacion, double cantidad, double arqueo = 0) {
        // The fixed keys (store, date, user, till, shift) repeat those of the shift in SetUp,
        // which is what ties the count to it. For CLASE P the code in DENOMINACION is that of the
        // payment means and the amount goes in arqueo, with a count of 0. A double passed to arg
        // is written with up to six significant digits: 59000 stays 59000, but 1234567 would reach
        // the SQL as 1.23457e+06.
        return QStringLiteral(
                   "INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, "
                   "CANTIDAD, ARQUEO) VALUES (1, '2026-03-09', 2, 1, 1, '%1', %2, %3, %4)")
            .arg(QLatin1String(clase))
            .arg(denominacion)
            .arg(cantidad)
            .arg(arqueo);
    }
    // The report works on *tr_, which the fixture owns, so it must not outlive the fixture. A
    // second call replaces tr_ and ends the transaction of the earlier report; the loop over cases
    // can call it repeatedly because its report dies at the end of each turn.
    std::unique_ptr<TFrmPsInfoArqueoCaja> Informe() {
        TParametrosInformeArqueo p;
        p.almacen = 1;
        p.fecha = kDiaArqueo;
        p.caja = 1;
        p.turno = 1;
        p.cajero = 2;
        p.empresa = QStringLiteral("TIENDA CENTRO");
        p.nit = QStringLiteral("900123456-7");
        tr_ = std::make_unique<fb::Transaction>(db_);
        return std::make_unique<TFrmPsInfoArqueoCaja>(db_, *tr_, p);
    }
    // The placed texts with their colours, all pages.
    static std::vector<std::pair<QString, QColor>> Colocados(TFrmPsInfoArqueoCaja& r) {
        // The layout has to run before the texts and colours are read, and it runs again on each
        // call, so iterators from two calls must not be mixed.
        r.QckRpInforme().Preparar(QSizeF(740, 980));
        std::vector<std::pair<QString, QColor>> t;
        const auto& textos = r.QckRpInforme().TextosPaginas();
        const auto& colores = r.QckRpInforme().ColoresPaginas();
        // Texts and colours are parallel lists: the colour of text i of page p is at the same two
        // indexes.
        for (size_t p = 0; p < textos.size(); ++p)
            for (int i = 0; i < textos[p].size(); ++i)
                t.emplace_back(textos[p][i], colores[p][size_t(i)]);
        return t;
    }
    static QStringList Textos(TFrmPsInfoArqueoCaja& r) {
        QStringList s;
        for (const auto& [texto, color] : Colocados(r))
            s << texto;
        return s;
    }
    // The texts of the line that starts with nombre (the detail's nine),
    // with the names of their colours.
    static QStringList Linea(TFrmPsInfoArqueoCaja& r, const QString& nombre) {
        const auto t = Colocados(r);
        // The first text equal to nombre wins, and it needs eight more after it, the amounts of
        // its line. A name that is not found gives an empty list. Red adds "rojo" after the slash
        // and any other colour adds nothing, so "0.00/" means not red rather than black.
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].first == nombre && i + 8 < t.size()) {
                QStringList s;
                for (size_t j = i; j <= i + 8; ++j)
                    s << t[j].first + u'/' + (t[j].second == QColor(Qt::red) ? QStringLiteral("rojo") : QString());
                return s;
            }
        return {};
    }

    // The database is declared before the transaction, so the transaction is destroyed first,
    // while its connection still exists.
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
    // The clock stands on the day after the shift. A date taken from the clock therefore differs
    // from the date of the audit, and the printed time of preparation is the same on each run.
    plataforma::RelojFijo reloj_{QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30))};
};

TEST_F(InformeArqueoCaja, DatosDelTurnoYSusMedios) {
    // Payment means 1 is cash. Expected is 10,000 of base plus 50,000 of sales, 60,000; the audit
    // of 59,000 leaves 59,000 - 60,000 = -1,000.
    prueba::Ejecutar(db_, QStringList{Conteo("P", 1, 0, 59000)});
    auto r = Informe();
    // The title takes the date of the shift, 9 March, not the clock's 10 March.
    EXPECT_EQ(r->NombreInforme, QStringLiteral("Arqueo de caja (09-MAR-2026)"));
    EXPECT_EQ(r->Empresa, QStringLiteral("TIENDA CENTRO\nNit: 900123456-7"));
    EXPECT_EQ(r->Turno.cajero, QStringLiteral("CAJERO"));
    EXPECT_EQ(r->Turno.caja, QStringLiteral("CAJA PRINCIPAL"));
    EXPECT_EQ(r->Turno.horaInicial, QStringLiteral("08:05:10 AM"));
    EXPECT_EQ(r->Turno.horaFinal, QStringLiteral("04:30:00 PM"));
    // The stored seconds over 60: 30,300 / 60 = 505.00 and 930 / 60 = 15.50. Computed from the two
    // hours the first would be 504.83, so this also pins the source of the figure.
    EXPECT_EQ(r->Turno.tiempoTrabajo, QStringLiteral("505.00 min"));
    EXPECT_EQ(r->Turno.tiempoSuspendido, QStringLiteral("15.50 min"));
    EXPECT_EQ(r->Turno.suspensiones, QStringLiteral("2"));
    // ESTADO "P" (closed by the till, audit pending) prints as closed.
    EXPECT_EQ(r->Turno.estado, QStringLiteral("Cerrado"));
    // A and S have texts of their own; an unknown code such as X falls back to the closed text.
    for (auto [estado, texto] :
         {std::pair{"A", "Activo"}, std::pair{"S", "Suspendido"}, std::pair{"C", "Cerrado"}, std::pair{"X", "Cerrado"}})
        EXPECT_EQ(TFrmPsInfoArqueoCaja::TextoEstado(QLatin1String(estado)), QLatin1String(texto)) << estado;
    // Every payment means but credit; the cash line 1,000 short.
    QStringList filas;
    datos::TClientDataSet& c = r->CdsArqueo;
    // A means with neither payments nor an audit still has its row, with zeros and no difference.
    // The rows are compared in the order of the data set.
    for (c.First(); !c.Eof(); c.Next())
        filas << c.FieldByName(QStringLiteral("Nombre")).AsString() + u'|' +
                     c.FieldByName(QStringLiteral("Totales")).AsCurrency().ATexto() + u'|' +
                     c.FieldByName(QStringLiteral("Arqueo")).AsCurrency().ATexto() + u'|' +
                     c.FieldByName(QStringLiteral("Diferencia")).AsCurrency().ATexto();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("Efectivo|60000|59000|-1000"), QStringLiteral("Tarjeta Débito|0|0|0"),
                                  QStringLiteral("Tarjeta Crédito|0|0|0"), QStringLiteral("Cheque|0|0|0"),
                                  QStringLiteral("Bonos|0|0|0")}));
}

TEST_F(InformeArqueoCaja, LasDiferenciasSalenEnRojo) {
    prueba::Ejecutar(db_, QStringList{Conteo("P", 1, 0, 59000)});
    auto r = Informe();
    // The nine texts are the name, the base, the sales, three columns at zero, and then total,
    // audit and difference. The last three turn red together when total and audit differ; the
    // others of the line do not.
    EXPECT_EQ(Linea(*r, QStringLiteral("Efectivo")),
              (QStringList{QStringLiteral("Efectivo/"), QStringLiteral("10,000.00/"), QStringLiteral("50,000.00/"),
                           QStringLiteral("0.00/"), QStringLiteral("0.00/"), QStringLiteral("0.00/"),
                           QStringLiteral("60,000.00/rojo"), QStringLiteral("59,000.00/rojo"),
                           QStringLiteral("-1,000.00/rojo")}));
    EXPECT_EQ(Linea(*r, QStringLiteral("Cheque")).filter(QStringLiteral("rojo")), QStringList{});
    // The summary: the eight sums after the rule, the last three red.
    const auto t = Colocados(*r);
    // The same amount is placed twice, first in the cash line and then in the summary, since cash
    // is the one means with a difference and the sum equals it. The second search starts after the
    // first hit to reach the summary, which is why the first hit has to exist before moving past
    // it.
    const auto suma = std::find_if(t.begin(), t.end(), [](const auto& x) { return x.first == u"-1,000.00"; });
    ASSERT_NE(suma, t.end());
    const auto resumen = std::find_if(suma + 1, t.end(), [](const auto& x) { return x.first == u"-1,000.00"; });
    ASSERT_NE(resumen, t.end());
    EXPECT_EQ((resumen - 2)->first, QStringLiteral("60,000.00"));
    for (auto i = resumen - 2; i <= resumen; ++i)
        EXPECT_EQ(i->second, QColor(Qt::red)) << i->first.toStdString();
    // The column just before the total is the last of those at zero, and it marks where the red
    // ends.
    EXPECT_EQ((resumen - 3)->second, QColor(Qt::black));
}

// The red lines compared doubles: an audit of 0.30 against 0.10 + 0.20
// printed red. Amounts now compare in cents.
TEST_F(InformeArqueoCaja, UnArqueoExactoSaleEnNegro) {
    // As doubles 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.30. The updates have
    // no WHERE, which is fine on a private copy.
    prueba::Ejecutar(
        db_, QStringList{QStringLiteral("UPDATE BITACORA_TURNOS SET MONTO_INICIAL = 0.10"),
                         QStringLiteral("UPDATE MOVIMIENTO_MODPAGOS SET VALOR = 0.20"), Conteo("P", 1, 0, 0.30)});
    auto r = Informe();
    const QStringList efectivo = Linea(*r, QStringLiteral("Efectivo"));
    // Skips the name and the five amounts before the total, leaving total, audit and difference.
    EXPECT_EQ(efectivo.mid(6),
              (QStringList{QStringLiteral("0.30/"), QStringLiteral("0.30/"), QStringLiteral("0.00/")}));
    // Covers the whole report, so the summary must stay black as well as the cash line.
    for (const auto& [texto, color] : Colocados(*r))
        EXPECT_EQ(color, QColor(Qt::black)) << texto.toStdString();
    // One cent apart differs; a hundredth of a cent, 0.3001 against 0.30, does not.
    EXPECT_FALSE(TFrmPsInfoArqueoCaja::Difieren(Moneda::DesdeDouble(0.1 + 0.2), Moneda(QStringLiteral("0.30"))));
    EXPECT_TRUE(TFrmPsInfoArqueoCaja::Difieren(Moneda(QStringLiteral("0.30")), Moneda(QStringLiteral("0.31"))));
    EXPECT_FALSE(TFrmPsInfoArqueoCaja::Difieren(Moneda(QStringLiteral("0.3001")), Moneda(QStringLiteral("0.30"))));
}

TEST_F(InformeArqueoCaja, BloqueDeDenominaciones) {
    struct Caso {
        const char* nombre;
        QStringList conteos;
        std::vector<const char*> billetes;  // count|amount per note
        const char* totalBilletes;
        const char* totalMonedas;
    };
    // The store has six notes and five coins. In the second case one note of 50,000 and two of
    // 10,000 make 70,000, and 9,000 coins of 1 plus 4 of 500 make 11,000. Code 2 has no count and
    // keeps its place with zeros, so the position in Billetes does not depend on what was counted.
    const std::vector<Caso> casos = {
        {"sin conteos", {}, {"0|0", "0|0", "0|0", "0|0", "0|0", "0|0"}, "0", "0"},
        {"un billete y otras denominaciones",
         {Conteo("B", 1, 1), Conteo("B", 3, 2), Conteo("M", 11, 9000), Conteo("M", 7, 4)},
         {"1|50,000", "0|0", "2|20,000", "0|0", "0|0", "0|0"},
         "70,000",
         "11,000"},
        // A coin row counted as a note belongs to no denomination's class.
        {"clase cambiada", {Conteo("M", 1, 3)}, {"0|0", "0|0", "0|0", "0|0", "0|0", "0|0"}, "0", "0"},
    };
    for (const Caso& c : casos) {
        // The cases share one store, so the counts of the previous case go first; the shift itself
        // stays.
        prueba::Ejecutar(db_, QStringList{QStringLiteral("DELETE FROM BITACORA_TURNOSD")});
        if (!c.conteos.isEmpty())
            prueba::Ejecutar(db_, c.conteos);
        auto r = Informe();
        // Stops here on a wrong size, because the loop below indexes Billetes by the expected
        // list.
        ASSERT_EQ(r->Billetes.size(), c.billetes.size()) << c.nombre;
        EXPECT_EQ(r->Monedas.size(), 5u) << c.nombre;
        for (size_t i = 0; i < c.billetes.size(); ++i)
            EXPECT_EQ(FormatFloat(QStringLiteral("0,."), r->Billetes[i].cantidad.ADouble()) + u'|' +
                          FormatFloat(QStringLiteral("0,."), r->Billetes[i].monto.ADouble()),
                      QLatin1String(c.billetes[i]))
                << c.nombre << " " << i;
        EXPECT_EQ(FormatFloat(QStringLiteral("0,."), r->TotalBilletes().ADouble()), QLatin1String(c.totalBilletes))
            << c.nombre;
        EXPECT_EQ(FormatFloat(QStringLiteral("0,."), r->TotalMonedas().ADouble()), QLatin1String(c.totalMonedas))
            << c.nombre;
        const QStringList t = Textos(*r);
        // The block and its labels print even in the case with no counts at all.
        for (const char* s :
             {"Resumen de Denominaciones", "Billetes", "Monedas", "$50,000", "$1", "Total:", "Total Efectivo:"})
            EXPECT_TRUE(t.contains(QLatin1String(s))) << c.nombre << ": " << s;
    }
}

// The block held nine notes and eight coins: now every denomination prints.
TEST_F(InformeArqueoCaja, DiezBilletesSalenTodos) {
    QStringList sql;
    // Four notes, codes 20 to 23 worth 100,000 to 400,000, join the six of the store, and five
    // coins worth 10 to 14 join its five: ten of each class.
    for (int i = 0; i < 4; ++i)
        sql << QStringLiteral("INSERT INTO DENOMINACION (CODIGO, VALOR, CLASE) VALUES (%1, %2, 'B')")
                   .arg(20 + i)
                   .arg(100000 * (i + 1));
    for (int i = 0; i < 5; ++i)
        sql << QStringLiteral("INSERT INTO DENOMINACION (CODIGO, VALOR, CLASE) VALUES (%1, %2, 'M')")
                   .arg(30 + i)
                   .arg(10 + i);
    sql << Conteo("B", 23, 1);
    prueba::Ejecutar(db_, sql);
    auto r = Informe();
    EXPECT_EQ(r->Billetes.size(), 10u);
    EXPECT_EQ(r->Monedas.size(), 10u);
    const QStringList t = Textos(*r);
    for (const char* s : {"$100,000", "$200,000", "$300,000", "$400,000", "$50,000", "$1,000", "$10", "$14"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
    // Without the dollar sign this is the counted amount, one note of code 23, not the label of
    // the denomination.
    EXPECT_TRUE(t.contains(QStringLiteral("400,000")));
}

// Printed through the fake printer as a PDF: its text against the golden
// file, and red ink where the differences are.
TEST_F(InformeArqueoCaja, ImpresoComoSuEsperado) {
    prueba::Ejecutar(db_, QStringList{Conteo("P", 1, 0, 59000), Conteo("B", 1, 1), Conteo("M", 11, 9000)});
    auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
    // The printer is handed over to instalada below, so this plain pointer is kept to read the
    // files it wrote; it is good while instalada lives.
    prueba::ImpresoraFalsa* impresora = falsa.get();
    impresora->carpetaPdf = carpeta_ + QStringLiteral("/pdf");
    QDir().mkpath(impresora->carpetaPdf);
    prueba::ImpresoraInstalada instalada(std::move(falsa));
    auto r = Informe();
    reportes::TConfiguracion c;
    c.textoMenu = QStringLiteral("Arqueo de caja");
    reportes::ConfigurarInforme(r->QckRpInforme(), c);
    reportes::TSalida s;
    s.destino = reportes::Destino::Impresora;
    s.impresora = 0;
    impresion::TDocumentoPaginas documento;
    TFrmSendMail envio;
    ASSERT_EQ(reportes::EnviarSalida(r->QckRpInforme(), documento, s, *tr_, envio), reportes::Resultado::Hecho);
    ASSERT_EQ(impresora->archivosPdf.size(), 1);
    const QString pdf = impresora->archivosPdf.first();
    // Keeps a copy of the PDF to look at when the variable names a folder. QFile::copy does not
    // overwrite, so an earlier capture has to be removed to get a new one.
    if (const QString capturas = qEnvironmentVariable("QUORVI_CAPTURAS"); !capturas.isEmpty())
        QFile::copy(pdf, capturas + QStringLiteral("/arqueo_351.pdf"));
    QStringList lineas;
    // Blank lines go and a run of two or more spaces becomes exactly two: columns stay apart in
    // the golden text, but small shifts in their width do not matter.
    for (const QString& l : prueba::TextoPaginaPdf(pdf, 1).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed().replace(QRegularExpression(QStringLiteral("\\s{2,}")), QStringLiteral("  "));
    const QString obtenido = lineas.join(u'\n') + u'\n';
    const QString golden = QStringLiteral(ESPERADO_DIR "/arqueo_351_pdf.txt");
    // With this variable set the test records its own output as the golden text and then compares
    // against it, so such a run proves nothing about the text. The inner QFile closes at the end
    // of the block, before the file is opened again to be read.
    if (qEnvironmentVariableIsSet("QUORVI_GRABAR_ESPERADO")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(obtenido.toUtf8());
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(obtenido.toStdString(), QString::fromUtf8(f.readAll()).toStdString());
    // Comes from the fixed clock, and is checked apart from the golden text so that it holds in a
    // recording run too.
    EXPECT_TRUE(obtenido.contains(QStringLiteral("Fecha de elaboración : 10/03/2026 09:15:30 AM")));

    // Red ink on the page: the differences' amounts.
    QProcess p;
    const QString base = carpeta_ + QStringLiteral("/color");
    // With -singlefile the image is named base plus .png, without a page number, and that is the
    // name read below. The test needs pdftoppm on the machine: if it cannot start, the wait
    // returns false and the test fails.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage pagina(base + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    int rojos = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            // At 50 dpi the strokes blend with the paper. Pure red over white at half coverage
            // gives 255, 128, 128 and is not counted; a pixel needs about 57 per cent of ink to
            // pass.
            const QColor px = pagina.pixelColor(x, y);
            rojos += px.red() > 160 && px.green() < 110 && px.blue() < 110;
        }
    EXPECT_GT(rojos, 20);
}

}  // namespace
