// Quotes brought back to the till and the delivery control, on a started
// networked till (embedded engine) whose store controls deliveries, with the
// clock set per case: the quotes still to invoice and their import, the
// reprint's search and load, what an invoice still owes and the stored
// deliveries, then function codes 10 and 38, options item 8 and the first
// delivery after a sale from a real capture screen (its print recorded).
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/ControlEntregas.h"
#include "till/documents/Cotizaciones.h"
#include "till/documents/FrmFiltroConsulta.h"
#include "till/documents/FrmPsEstControlEntregas.h"
#include "till/documents/FrmPsEstCotizaciones.h"
#include "till/documents/FrmPsEstReImpresionDocumentos.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <QTimer>

#include <gtest/gtest.h>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Rules without a database -------------------------------------------------------------------

TEST(ReglasCotizacionesEntregas, CantidadesYFechas) {
    // Each row gives the quantity asked, the quantity open and what is kept. An excess is cut to
    // what is open (12 of 10 keeps 10), a negative one becomes 0, and fractions pass unrounded.
    const struct {
        double valor, disponible, queda;
    } facturar[] = {{12, 10, 10}, {-3, 10, 0}, {0, 10, 0}, {0.5, 0.5, 0.5}, {4, 10, 4}};
    for (const auto& c : facturar)
        EXPECT_EQ(AjustarCantidadFacturar(c.valor, c.disponible), c.queda) << c.valor;

    // A delivered quantity is refused rather than cut: 5 against 4 gives 0 and a message, where
    // the invoice rule above would have kept 4. The limit itself passes (4 of 4), 0 is a valid
    // entry with no message, and an empty text counts as not numeric.
    const struct {
        const char* texto;
        double cantidad, valor;
        QString mensaje;
    } entregas[] = {{"5", 4, 0, kEntregadaExcede},
                    {"-1", 4, 0, kEntregadaNegativa},
                    {"", 4, 0, QStringLiteral("En campo solo permite valores numericos")},
                    {"4", 4, 4, {}},
                    {"0", 4, 0, {}},
                    {"2.5", 4, 2.5, {}}};
    for (const auto& c : entregas) {
        const TEntregaValidada r = ValidarCantidadEntregada(QString::fromLatin1(c.texto), c.cantidad);
        EXPECT_EQ(r.Valor, c.valor) << c.texto;
        EXPECT_EQ(r.Mensaje, c.mensaje) << c.texto;
    }

    // With today at 2024-05-20 the lowest date allowed is 2024-03-21, 60 days back. The last
    // argument tells whether the date is the start or the end of the range, which decides the date
    // used as replacement.
    const QDate hoy(2024, 5, 20);
    EXPECT_EQ(LimitarFechaFiltro(hoy.addDays(-61), hoy, true), hoy.addDays(-60));
    EXPECT_EQ(LimitarFechaFiltro(hoy.addDays(1), hoy, false), hoy);
    // Out of range on the other side: the start takes the lowest date, the
    // end the highest.
    EXPECT_EQ(LimitarFechaFiltro(hoy.addDays(3), hoy, true), hoy.addDays(-60));
    // An end 90 days back becomes today, not the lowest date, so a bad end opens the range up to
    // today instead of shrinking it to one day.
    EXPECT_EQ(LimitarFechaFiltro(hoy.addDays(-90), hoy, false), hoy);
    EXPECT_EQ(LimitarFechaFiltro(hoy.addDays(-10), hoy, true), hoy.addDays(-10));
}

TEST(ReglasCotizacionesEntregas, SaldoPorProducto) {
    // Regression: products without classification were never offered again
    // and repeated lines of one product were split by what they delivered.
    const std::vector<TFilaEntrega> filas = {
        {1, 900, 1, 1, QStringLiteral("TORNILLO"), QStringLiteral("01"), 10, 4},
        {2, 5, 0, 2, QStringLiteral("MONTAJE"), QString(), 3, 1},
        {3, 900, 1, 1, QStringLiteral("TORNILLO"), QStringLiteral("01"), 5, 5},
        // Later deliveries: what was owed then, with an empty classification.
        {4, 900, 1, 1, QStringLiteral("TORNILLO"), QString(), 6, 2},
        {5, 5, 0, 2, QStringLiteral("MONTAJE"), QString(), 2, 2},
    };
    // Product 900 was sold as 10 + 5 and delivered as 4 + 5 + 2, so 15 - 11 = 4 is owed. The 6 in
    // row 4 is a balance carried over and must not be added as if it were sold. Service 5 is
    // settled (3 - 1 - 2 = 0) and drops out of the list.
    const std::vector<TSaldoEntrega> saldos = SaldosEntrega(filas);
    ASSERT_EQ(saldos.size(), 1u);
    EXPECT_EQ(saldos[0].Codigo, 900);
    EXPECT_EQ(saldos[0].Saldo, 4);
    // Before the later deliveries: 6 of the product, 2 of the service.
    const std::vector<TSaldoEntrega> antes = SaldosEntrega({filas[0], filas[1], filas[2]});
    // The two rows of product 900 merge into one balance, (10 - 4) + (5 - 5) = 6, and the service
    // keeps its own even without a classification. The size is asserted first because the lines
    // below index the vector.
    ASSERT_EQ(antes.size(), 2u);
    EXPECT_EQ(antes[0].Saldo, 6);
    EXPECT_EQ(antes[1].Codigo, 5);
    EXPECT_EQ(antes[1].Saldo, 2);
}

// Tells whether the window it watches was shown, and closes it then.
class TVigiaMostrar : public QObject {
public:
    // Stays true once set, so each check uses a new watcher instead of resetting this one.
    bool Mostrado = false;

protected:
    // Must be installed on a QDialog: the cast yields null for any other kind of object, and the
    // queued lambda calls through that pointer.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show) {
            Mostrado = true;
            // The zero timer puts the reject off until the event loop runs again, after the show
            // event has been handled. A modal dialog opened by mistake then closes by itself, and
            // the test fails on Mostrado instead of waiting forever.
            QTimer::singleShot(0, [d = qobject_cast<QDialog*>(objeto)] { d->reject(); });
        }
        // Returning false lets the event go on to the window, so watching it does not change how
        // it behaves.
        return false;
    }
};

// ---- A started till -------------------------------------------------------------------------------

const QDate kHoy(2024, 5, 20);

// Fixture around a real capture screen. Tests change the sale through the datasets of C(), run the
// delivery and quote classes or the screen's functions on it, and then compare stored rows, shown
// messages and recorded prints as plain text lines.
class CotizacionesEntregas : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        IniciarVentaEl(kHoy);
        // A fatal assertion inside IniciarVentaEl only leaves that function, so SetUp has to check
        // for it and stop before working on a till that did not start.
        if (HasFatalFailure())
            return;
        // The delivery receipt through the shipped sale layout.
        Estacion(QStringLiteral("UPDATE ALMACEN SET CONTROL_ENTREGAS = 'S', FORMATO_CONTROL = FORMATO_IMPRESION"));
        // Complete product: it has a unit code, so its lines can enter an electronic sale.
        Estacion(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                           "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, CODE_UNIT, "
                           "PRODUCT_TYPE, CODE_UNSPSC) VALUES (900, 1, 'TORNILLO', '01', '7790', 'REF-900', "
                           "'N', 'N', 100, 19, 'S', '94', '001', '5090')"));
        // Differs from product 900 in what matters here: CODE_UNIT is NULL, which is what stops
        // the electronic import in CotizacionesPorFacturar.
        Estacion(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                           "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, CODE_UNIT, "
                           "PRODUCT_TYPE, CODE_UNSPSC) VALUES (901, 1, 'TUERCA', '01', '7791', 'REF-901', "
                           "'N', 'N', 100, 19, 'S', NULL, '001', '5091')"));
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // The hook is replaced by an empty function, so whatever path of the screen calls it has
        // no effect on the test process.
        pantalla_->TerminarPrograma = [] {};
        // A new POS invoice, as the screen starts one when shown.
        pantalla_->LimpiarCaptura();
        // Both containers stay shared with the responder: tests clear mensajes_ before a step and
        // read it afterwards as "Title | text", and fill respuestas_ before a step that asks
        // something.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // Stands in for the printer. Each print leaves one line with class, electronic flag, PDF
        // flag, quote number and customer, for example "Z|0|0|702|C100".
        pantalla_->ImprimirRecargado = [this](QChar clase, int electronico, bool soloPdf) {
            // The header is read at the moment of printing. After a reprint the screen starts a
            // new document, so the quote number could no longer be read once the function returns.
            const datos::TClientDataSet& m = C().CdsMaestro;
            impresos_ << QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(clase)
                             .arg(electronico)
                             .arg(soloPdf ? 1 : 0)
                             .arg(m.FieldByName(QStringLiteral("NUMERO_COTIZACION")).AsString(),
                                  m.FieldByName(QStringLiteral("CLIENTE")).AsString());
            return true;
        };
        // The three customers cover three cases: a full name, a NULL surname, and an
        // identification that contains a quote character.
        Cliente(QStringLiteral("C100"), QStringLiteral("ANA"), QStringLiteral("'PEREZ'"));
        Cliente(QStringLiteral("C200"), QStringLiteral("LUIS"), QStringLiteral("NULL"));
        Cliente(QStringLiteral("O'NEIL"), QStringLiteral("JUAN"), QStringLiteral("'ONEIL'"));
    }
    // The screen goes first, while the till started by the base class is still up. The till type
    // and the clock are global and some tests change them, so both are put back before the next
    // test.
    void TearDown() override {
        pantalla_.reset();
        RegRutas.Tipo = u'C';
        plataforma::LiberarReloj();
        CajaIniciada::TearDown();
    }
    // Returns the screen's own sale by reference, so what a test writes here is what the screen's
    // functions work on.
    TCapturaVenta& C() { return pantalla_->Captura(); }
    QString M(const char* campo) { return C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsString(); }

    // The surname is placed in the statement as it comes, so the caller passes either a quoted
    // literal or the word NULL. The identification is copied first because replace changes the
    // string in place while doubling its quotes.
    void Cliente(const QString& id, const QString& nombres, const QString& apellidos) {
        QString i = id;
        Tienda(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('%1', '%2', %3)")
                   .arg(i.replace(u'\'', QLatin1String("''")), nombres, apellidos));
    }
    // A saved quote of the customer on a date.
    struct Linea {
        int codigo;
        // The amounts belong to the whole line and do not follow the quantity: {900, 10, 9.5}
        // still totals 119. A test that needs consistent figures gives them all, as {901, 2, 0,
        // 100, 38, 238, 238} does with 2 x 100 plus 38 of tax.
        double cantidad, facturada, unitario = 100, iva = 19, total = 119, captura = 119;
    };
    // The header totals are fixed and unrelated to the lines, so tests should check amounts on the
    // lines only. The customer must already exist if its name is to be found.
    void Cotizacion(const QString& numero, const QString& cliente, const QDate& fecha,
                    const std::vector<Linea>& lineas) {
        QString c = cliente;
        Tienda(QStringLiteral("INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION, FECHA, CAJA, TURNO, USUARIO, "
                              "CLIENTE, VENDEDOR, TOTAL_BRUTO, TOTAL_NETO, OBSERVACIONES_COTIZACION) VALUES (1, '%1', "
                              "'%2', 1, 1, 2, '%3', 0, 1000, 1190, 'OBRA')")
                   .arg(numero, fecha.toString(Qt::ISODate), c.replace(u'\'', QLatin1String("''"))));
        // Numbers the lines from 1 in the order given. The same number goes into the text ("LINEA
        // 1"), which lets a test recognise a line after it has been loaded into the sale.
        int consecutivo = 1;
        for (const Linea& l : lineas)
            Tienda(QStringLiteral("INSERT INTO COTIZACIOND (ALMACEN, NUMERO_COTIZACION, CONSECUTIVO, CODIGO_CONCEPTO, "
                                  "SUBCODIGO, CLASE_CONCEPTO, TEXTO, VALOR_UNITARIO, CANTIDAD, CANTIDAD_FACTURADA, "
                                  "VALOR_TOTAL, TARIFA_IVA, TARIFA_CONSUMO, TARIFA_DESCUENTO, VALOR_IVA, "
                                  "VALOR_CONSUMO, VALOR_DESCUENTO, VALOR_BASE, CLASIFICACION, VALOR_TOTAL_CAPTURA, "
                                  "CODIGO_EMPAQUE, CANTIDAD_EMPAQUE, UTILIZA_EMPAQUE) VALUES (1, '%1', %2, %3, 1, 1, "
                                  "'LINEA %2', %4, %5, %6, %7, 19, 0, 0, %8, 0, 0, %9, '01', %10, 0, 0, 'N')")
                       .arg(numero)
                       .arg(consecutivo++)
                       .arg(l.codigo)
                       .arg(l.unitario)
                       .arg(l.cantidad)
                       .arg(l.facturada)
                       .arg(l.total)
                       .arg(l.iva)
                       .arg(l.total - l.iva)
                       .arg(l.captura));
    }
    // The widest range LimitarFechaFiltro allows, 2024-03-21 to 2024-05-20, so a quote 61 days old
    // falls just outside it.
    TFiltroCotizaciones Rango() const {
        TFiltroCotizaciones f;
        f.Inicial = kHoy.addDays(-60);
        f.Final = kHoy;
        return f;
    }
    void ConCliente(const QString& cliente) {
        C().CdsMaestro.Edit();
        C().CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).SetAsString(cliente);
        C().CdsMaestro.Post();
    }
    // A sale line as the capture holds it.
    void LineaVenta(int codigo, double cantidad, const QString& clasificacion, const QString& devuelto = {}) {
        datos::TClientDataSet& d = C().CdsDetalle;
        // The last row is the empty entry row that the capture keeps at the end; the new line is
        // written there, not appended.
        d.Last();
        // The entry row may already be in edit state, as it is after an import, so Edit is called
        // only from browse state.
        if (d.State() == datos::dsBrowse)
            d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(codigo);
        d.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(codigo == 900 ? 1 : 0);
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ART %1").arg(codigo));
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.FieldByName(QStringLiteral("CLASIFICACION")).SetAsString(clasificacion);
        d.FieldByName(QStringLiteral("DEVUELTO")).SetAsString(devuelto);
        d.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
        d.Post();
        // Restores the rule that the details end in an empty entry row. Without it the next call
        // would overwrite the line just posted, and record counts, which are lines plus one, would
        // not hold.
        C().AgregarLineaVacia();
    }
    // Takes one quantity per pending row, in dataset order. With too few quantities at() throws
    // instead of leaving rows unset; surplus ones go unnoticed.
    void Entregar(TControlEntregas& e, const std::vector<double>& cantidades) {
        size_t i = 0;
        for (e.CdsControlDetalle.First(); !e.CdsControlDetalle.Eof(); e.CdsControlDetalle.Next()) {
            e.CdsControlDetalle.Edit();
            e.CdsControlDetalle.FieldByName(QStringLiteral("ENTREGADA")).SetAsFloat(cantidades.at(i++));
            e.CdsControlDetalle.Post();
        }
    }
    // Gives each stored row as "consecutive|code|quantity|delivered|balance|classification". The
    // casts fix two decimals so the texts compare exactly, and COALESCE is needed because joining
    // a NULL classification would turn the whole row into NULL.
    QStringList Entregas(const QString& factura) {
        return FilasTienda(QStringLiteral("SELECT CONSECUTIVO || '|' || CODIGO_CONCEPTO || '|' || "
                                          "CAST(CANTIDAD AS NUMERIC(9,2)) || '|' || CAST(CANTIDAD_ENTREGADA AS "
                                          "NUMERIC(9,2)) || '|' || CAST(SALDO AS NUMERIC(9,2)) || '|' || "
                                          "COALESCE(CLASIFICACION, '') FROM ENTREGASD WHERE NUMERO_FACTURA = '%1' "
                                          "ORDER BY CONSECUTIVO")
                               .arg(factura));
    }
    // Lists the rows offered for delivery as "code|quantity". The walk leaves the dataset past its
    // last row, so callers must position it again before editing.
    QStringList Pendientes(TControlEntregas& e) {
        QStringList r;
        for (e.CdsControlDetalle.First(); !e.CdsControlDetalle.Eof(); e.CdsControlDetalle.Next())
            r << QStringLiteral("%1|%2")
                     .arg(e.CdsControlDetalle.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger())
                     .arg(e.CdsControlDetalle.FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        return r;
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    // Released explicitly in TearDown: the print hook it holds captures this fixture and writes to
    // impresos_, which is declared later and so would be destroyed before the screen.
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    QStringList impresos_;
};

TEST_F(CotizacionesEntregas, CotizacionesPorFacturar) {
    Cotizacion(QStringLiteral("501"), QStringLiteral("C100"), kHoy.addDays(-5),
               {{900, 10, 9.5}, {900, 10, 10}, {901, 2, 0, 100, 38, 238, 238}});
    // Outside the range.
    Cotizacion(QStringLiteral("400"), QStringLiteral("C100"), kHoy.addDays(-61), {{900, 1, 0}});
    EXPECT_EQ(ContarCotizaciones(QStringLiteral("C100"), Rango()), 1);
    EXPECT_EQ(ContarCotizaciones(QStringLiteral("C200"), Rango()), 0);
    // A search by number ignores the dates: quote 400 is 61 days old and missing from the range,
    // yet it is counted here. The blanks around the number must not prevent the match.
    TFiltroCotizaciones puntual;
    puntual.Tipo = 1;
    puntual.Numero = QStringLiteral(" 400 ");
    EXPECT_EQ(ContarCotizaciones(QStringLiteral("C100"), puntual), 1);

    TCotizacionesFacturar q;
    ASSERT_TRUE(q.CargarCotizaciones(QStringLiteral("C100"), 0, Rango()));
    // Only 501 is loaded, since 400 lies one day before the start of the range.
    EXPECT_EQ(q.CdsFacturarMaestro.RecordCount(), 1);
    EXPECT_EQ(q.CdsFacturarMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString(),
              QStringLiteral("ANA PEREZ"));
    // 9.5 of 10 invoiced offers 0.5; the fully invoiced line is left out.
    QStringList disponibles;
    for (q.CdsFacturarDetalle.First(); !q.CdsFacturarDetalle.Eof(); q.CdsFacturarDetalle.Next())
        disponibles << QStringLiteral("%1|%2")
                           .arg(q.CdsFacturarDetalle.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger())
                           .arg(q.CdsFacturarDetalle.FieldByName(QStringLiteral("CANTIDAD_SALDO")).AsFloat());
    EXPECT_EQ(disponibles, (QStringList{QStringLiteral("1|0.5"), QStringLiteral("3|2")}));

    // The 2-unit line imported with 1 and with 2, as filled before its
    // recomputation.
    for (const double facturar : {1.0, 2.0}) {
        // Loading again in each round starts from quantities not yet chosen, so the second round
        // does not depend on what the first one typed or imported.
        ASSERT_TRUE(q.CargarCotizaciones(QStringLiteral("C100"), 0, Rango()));
        ASSERT_TRUE(q.CdsFacturarDetalle.Locate(QStringLiteral("CONSECUTIVO"), {3}));
        q.CdsFacturarDetalle.Edit();
        q.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).SetAsFloat(facturar);
        q.CdsFacturarDetalle.Post();
        QStringList llenadas;
        // The callback sees each line after it is filled and before its amounts are worked out
        // again, which is the only point where the values taken from the quote can be checked.
        ASSERT_TRUE(q.Importar(
            C(),
            [&llenadas](const TRecalculoLinea& a) {
                const datos::TDataSet& l = *a.Lineas;
                llenadas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(l.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat())
                                .arg(l.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat())
                                .arg(l.FieldByName(QStringLiteral("IVA_INCLUIDO")).AsString(),
                                     l.FieldByName(QStringLiteral("COTIZACION_ORIGEN")).AsString())
                                .arg(l.FieldByName(QStringLiteral("COTIZACION_CONSEC")).AsInteger())
                                .arg(a.ClienteFrecuente ? 1 : 0);
            },
            false));
        EXPECT_EQ(llenadas, QStringList{facturar == 1 ? QStringLiteral("119|119|S|501|3|1")
                                                      : QStringLiteral("119|238|N|501|3|1")});
        // The line, then the empty entry row in edit state; the quote's customer.
        EXPECT_EQ(C().CdsDetalle.RecordCount(), 2);
        // The count is still 2 in the second round, so an import replaces the lines of the
        // previous one instead of adding to them.
        EXPECT_EQ(C().CdsDetalle.State(), datos::dsEdit);
        EXPECT_EQ(M("CLIENTE"), QStringLiteral("C100"));
        EXPECT_EQ(M("TIPO_CLIENTE"), QStringLiteral("F"));
    }

    // An electronic sale: a product without its unit stops the import at
    // its line, and another customer's quote is refused.
    ASSERT_TRUE(q.CargarCotizaciones(QStringLiteral("C100"), 0, Rango()));
    for (q.CdsFacturarDetalle.First(); !q.CdsFacturarDetalle.Eof(); q.CdsFacturarDetalle.Next()) {
        q.CdsFacturarDetalle.Edit();
        q.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).SetAsFloat(0.5);
        q.CdsFacturarDetalle.Post();
    }
    ASSERT_TRUE(q.Importar(C(), {}, true));
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 2);
    EXPECT_EQ(mensajes_.filter(QStringLiteral("no tiene todos los datos necesarios")).size(), 1);
    ConCliente(QStringLiteral("C200"));
    // The sale now belongs to C200 while the loaded quote is from C100. This mismatch returns
    // false, unlike the incomplete product above.
    EXPECT_FALSE(q.Importar(C(), {}, true));
    EXPECT_EQ(mensajes_.filter(QStringLiteral("no corresponde al seleccionado")).size(), 1);

    // Unknown customer, a customer without quotes, an offline till.
    mensajes_.clear();
    // The two failures differ in severity: an identification that does not exist is a warning,
    // while a known customer with nothing to invoice is only information.
    EXPECT_FALSE(q.CargarCotizaciones(QStringLiteral("C999"), 0, Rango()));
    EXPECT_FALSE(q.CargarCotizaciones(QStringLiteral("C200"), 0, Rango()));
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Advertencia | ") + kIdentificacionNoExiste,
                                      QStringLiteral("Información | ") + kSinCotizacionesRango}));
    // Offline the load gives up silently: it returns false, shows no message and leaves the
    // dataset closed, so callers must not read it. TearDown puts the type back.
    RegRutas.Tipo = u'L';
    mensajes_.clear();
    EXPECT_FALSE(q.CargarCotizaciones(QStringLiteral("C100"), 0, Rango()));
    EXPECT_FALSE(q.CdsFacturarMaestro.Active());
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(CotizacionesEntregas, ReimpresionDeCotizaciones) {
    // The second line lacks 0.004 of 4 units. Rounded to two decimals, 3.996 is 4.00, so the quote
    // counts as fully invoiced and must not be listed.
    Cotizacion(QStringLiteral("601"), QStringLiteral("C100"), kHoy, {{900, 10, 10}, {900, 4, 3.996}});
    // Two of its lines are open, 1 of 2 and 0 of 3, which would list the quote twice if the search
    // returned one row per line. The line of quantity 0 is there for the unit price division
    // further down.
    Cotizacion(QStringLiteral("602"), QStringLiteral("C100"), kHoy,
               {{900, 2, 1}, {901, 0, 0, 0, 0, 0, 0}, {900, 3, 0}});
    Cotizacion(QStringLiteral("603"), QStringLiteral("C200"), kHoy, {{900, 1, 0}});
    Cotizacion(QStringLiteral("604"), QStringLiteral("O'NEIL"), kHoy, {{900, 1, 0}});
    auto documentos = [](const std::vector<TCotizacionAbierta>& v) {
        QStringList r;
        for (const TCotizacionAbierta& c : v)
            r << c.Documento + u'|' + c.Fecha.toString(Qt::ISODate);
        return r;
    };
    // 601 is invoiced in full to two decimals; 602 is listed once.
    EXPECT_EQ(documentos(BuscarCotizacionesAbiertas(kHoy, {})),
              (QStringList{QStringLiteral("602|2024-05-20"), QStringLiteral("603|2024-05-20"),
                           QStringLiteral("604|2024-05-20")}));
    EXPECT_EQ(documentos(BuscarCotizacionesAbiertas(kHoy, QStringLiteral("C200 "))),
              QStringList{QStringLiteral("603|2024-05-20")});
    // A quote character in the customer is a value, not part of the text.
    EXPECT_EQ(documentos(BuscarCotizacionesAbiertas(kHoy, QStringLiteral("O'NEIL"))),
              QStringList{QStringLiteral("604|2024-05-20")});
    // The whole text is compared as one identification. No customer has it, so the result is empty
    // instead of every quote.
    EXPECT_TRUE(BuscarCotizacionesAbiertas(kHoy, QStringLiteral("x' OR ''='")).empty());
    EXPECT_TRUE(BuscarCotizacionesAbiertas(kHoy.addDays(-1), {}).empty());

    // Regression: a customer typed with a trailing blank listed its quotes
    // and loaded an empty header.
    CargarCotizacion(C(), QStringLiteral("602"), QStringLiteral("C100 "), {});
    EXPECT_EQ(M("NUMERO_COTIZACION"), QStringLiteral("602"));
    EXPECT_EQ(M("CLIENTE"), QStringLiteral("C100"));
    EXPECT_EQ(M("NOMBRECOMPLETO"), QStringLiteral("ANA PEREZ"));
    // The remarks saved with the quote move into the remarks of the invoice.
    EXPECT_EQ(M("OBSERVACIONES_FACTURA"), QStringLiteral("OBRA"));
    QStringList lineas;
    for (C().CdsDetalle.First(); !C().CdsDetalle.Eof(); C().CdsDetalle.Next())
        lineas << QStringLiteral("%1|%2|%3")
                      .arg(C().CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString())
                      .arg(C().CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat())
                      .arg(C().CdsDetalle.FieldByName(QStringLiteral("CANTIDAD_COTIZADA")).AsFloat());
    // A line of quantity 0 has no unit price; the entry row ends the lines.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("LINEA 1|59.5|1"), QStringLiteral("LINEA 2|0|0"),
                                   QStringLiteral("LINEA 3|39.6667|0"), QStringLiteral("|0|0")}));
    // A customer without APELLIDOS: the name alone.
    CargarCotizacion(C(), QStringLiteral("603"), {}, {});
    // The missing surname must neither blank the full name nor leave a trailing space after it.
    EXPECT_EQ(M("NOMBRECOMPLETO"), QStringLiteral("LUIS"));

    // The screen: no kind chosen, an empty date, an unknown customer.
    TFrmPsEstReImpresionDocumentos dlg(pantalla_->Captura(), *pantalla_, pantalla_.get());
    // Shown without a modal loop, so the test can call its methods directly one after another.
    dlg.show();
    mensajes_.clear();
    dlg.BuscarDocumentos();
    dlg.findChild<QComboBox*>(QStringLiteral("CmbDocumento"))->setCurrentIndex(0);
    dlg.findChild<QDateEdit*>(QStringLiteral("QvFecha"))->setDate(kHoy.addDays(-3));
    dlg.BuscarDocumentos();
    // The date set above still has no quotes, yet the message is about the customer, so the
    // identification is checked before the result for the date is reported.
    dlg.findChild<QLineEdit*>(QStringLiteral("EdtBuscar"))->setText(QStringLiteral("C999"));
    dlg.BuscarDocumentos();
    dlg.ElegirDocumento();
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Error | Debe seleccionar el tipo de documento."),
                                      QStringLiteral("Advertencia | En la fecha seleccionada no existen cotizaciones."),
                                      QStringLiteral("Advertencia | ") + kIdentificacionNoExiste,
                                      QStringLiteral("Error | No hay documentos disponibles para reimprimir")}));
    // None of the attempts chose a document, so Tag must still be 0.
    EXPECT_EQ(dlg.Tag, 0);
}

TEST_F(CotizacionesEntregas, EntregasDeUnaFactura) {
    ConCliente(QStringLiteral("C100"));
    C().CdsMaestro.Edit();
    C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(QStringLiteral("F-77"));
    C().CdsMaestro.FieldByName(QStringLiteral("FECHA")).SetValue(kHoy);
    C().CdsMaestro.Post();
    // Only the first two of these six lines can be delivered. The others are each left out for a
    // different reason: negative quantity, returned, zero quantity and no product code.
    LineaVenta(900, 10, QStringLiteral("01"));
    LineaVenta(5, 3, QString());  // a service without classification
    LineaVenta(900, -1, QStringLiteral("01"));
    LineaVenta(901, 2, QStringLiteral("01"), QStringLiteral("S"));
    LineaVenta(900, 0, QStringLiteral("01"));
    LineaVenta(0, 1, QString());  // a comment line

    // Mode 0: only the product and the service take part.
    TControlEntregas e;
    e.PrepararVenta(C());
    // The line of -1 is skipped rather than netted, so 900 shows 10 and not 9.
    EXPECT_EQ(Pendientes(e), (QStringList{QStringLiteral("900|10"), QStringLiteral("5|3")}));
    Entregar(e, {4, 1});
    e.Grabar(kHoy);
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA || '|' || TIPO_FACTURA || '|' || CLIENTE FROM ENTREGASM")),
        QStringList{QStringLiteral("F-77|1|C100")});
    // The balance stored is quantity less delivered: 10 - 4 = 6 and 3 - 1 = 2. Later deliveries
    // start from these figures.
    EXPECT_EQ(Entregas(QStringLiteral("F-77")),
              (QStringList{QStringLiteral("1|900|10.00|4.00|6.00|01"), QStringLiteral("2|5|3.00|1.00|2.00|")}));

    // Mode 1: the customer's invoices, what it owes (the service too).
    plataforma::FijarReloj(QDateTime(kHoy.addDays(2), QTime(9, 0)));
    // A new control holds nothing from the sale, so what it offers must come from the stored
    // deliveries.
    TControlEntregas m;
    mensajes_.clear();
    EXPECT_FALSE(m.BuscarEntregas(QStringLiteral("C200"), 0));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kSinEntregasPendientes});
    ASSERT_TRUE(m.BuscarEntregas(QStringLiteral("C100"), 0));
    EXPECT_EQ(m.CdsFacturas.RecordCount(), 1);
    ASSERT_TRUE(m.CargarFactura(QStringLiteral("F-77"), 1, C()));
    EXPECT_EQ(m.CdsControlMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString(),
              QStringLiteral("ANA PEREZ"));
    EXPECT_EQ(Pendientes(m), (QStringList{QStringLiteral("900|6"), QStringLiteral("5|2")}));
    // Delivering nothing of the service is allowed. It still gets a row, with 2 owed before and
    // after, so each delivery records every pending item.
    Entregar(m, {2, 0});
    m.Grabar(kHoy.addDays(2));
    // mid(2) skips the rows of the first delivery. The new rows continue the numbering of the
    // invoice and carry no classification, which is why SaldosEntrega cannot use it to match
    // products.
    EXPECT_EQ(Entregas(QStringLiteral("F-77")).mid(2),
              (QStringList{QStringLiteral("3|900|6.00|2.00|4.00|"), QStringLiteral("4|5|2.00|0.00|2.00|")}));
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT DISTINCT FECHA_ENTREGA FROM ENTREGASD WHERE CONSECUTIVO > 2")),
              QStringList{QStringLiteral("2024-05-22 00:00:00")});
    // The invoice is loaded again to get the new balances: 6 - 2 = 4 for the product, and still 2
    // for the service.
    ASSERT_TRUE(m.CargarFactura(QStringLiteral("F-77"), 1, C()));
    EXPECT_EQ(Pendientes(m), (QStringList{QStringLiteral("900|4"), QStringLiteral("5|2")}));
    Entregar(m, {4, 2});
    m.Grabar(kHoy.addDays(2));
    mensajes_.clear();
    // With 4 and 2 delivered nothing is owed, and the load reports that with false instead of
    // opening an empty list.
    EXPECT_FALSE(m.CargarFactura(QStringLiteral("F-77"), 1, C()));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kFacturaSinPendientes});
}

TEST_F(CotizacionesEntregas, EntregaFallidaNoGuardaNada) {
    // Regression: a delivery was committed row by row, so a failure left the
    // header and its first rows.
    Tienda(QStringLiteral("CREATE EXCEPTION E_PRUEBA_ENTREGA 'fila rechazada'"));
    // Rejects only the second detail row. By then the header and the first row have been sent, so
    // the test passes only if all of them share one transaction that is rolled back.
    Tienda(
        QStringLiteral("CREATE TRIGGER T_PRUEBA_ENTREGA FOR ENTREGASD BEFORE INSERT AS BEGIN "
                       "IF (NEW.CONSECUTIVO = 2) THEN EXCEPTION E_PRUEBA_ENTREGA; END"));
    ConCliente(QStringLiteral("C100"));
    C().CdsMaestro.Edit();
    C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(QStringLiteral("F-78"));
    C().CdsMaestro.Post();
    // Two lines are needed: with a single one the trigger would never fire.
    LineaVenta(900, 10, QStringLiteral("01"));
    LineaVenta(901, 3, QStringLiteral("01"));
    TControlEntregas e;
    e.PrepararVenta(C());
    // The database error has to reach the caller, since a swallowed failure would look like a
    // stored delivery.
    EXPECT_THROW(e.Grabar(kHoy), plataforma::Error);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM ENTREGASM")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM ENTREGASD")), QStringList{QStringLiteral("0")});
}

TEST_F(CotizacionesEntregas, DesdeLaCaptura) {
    ActivarFunciones({10, 38});
    Cotizacion(QStringLiteral("701"), QStringLiteral("C100"), kHoy.addDays(-2), {{900, 5, 1}, {900, 2, 0}});
    Cotizacion(QStringLiteral("702"), QStringLiteral("C100"), kHoy, {{900, 3, 0}});
    ConCliente(QStringLiteral("C100"));

    // Code 10: the filter from 60 days back, then the quote screen; 2 of
    // the 4 open units of the first line come into the sale.
    bool pantallaCotizaciones = false;
    // The handler is registered before the function runs, because EjecutarFuncion stays inside the
    // modal dialog until it closes. For the same reason the handler of the quote screen is
    // registered before the filter is accepted.
    prueba::EnModal([this, &pantallaCotizaciones](QWidget* w) {
        auto* filtro = qobject_cast<TFrmFiltroConsulta*>(w);
        ASSERT_TRUE(filtro);
        EXPECT_EQ(filtro->TipoDocumento, 1);
        EXPECT_EQ(filtro->findChild<QDateEdit*>(QStringLiteral("cxDateIni"))->date(), kHoy.addDays(-60));
        EXPECT_EQ(filtro->findChild<QDateEdit*>(QStringLiteral("cxDateFin"))->date(), kHoy);
        prueba::EnModal([this, &pantallaCotizaciones](QWidget* v) {
            auto* q = qobject_cast<TFrmPsEstCotizaciones*>(v);
            ASSERT_TRUE(q);
            // Expectations inside a handler that never runs would pass unnoticed, so this flag is
            // checked after the function returns.
            pantallaCotizaciones = true;
            TCotizacionesFacturar& d = q->Datos();
            EXPECT_EQ(d.CdsFacturarMaestro.RecordCount(), 2);
            // The filter is lifted so the search below can look through the lines of both quotes.
            // Line numbers start at 1 in every quote, so the quote number has to be part of the
            // key.
            d.QuitarFiltro();
            ASSERT_TRUE(d.CdsFacturarDetalle.Locate(QStringLiteral("NUMERO_COTIZACION;CONSECUTIVO"),
                                                    {QStringLiteral("701"), 1}));
            d.CdsFacturarDetalle.Edit();
            // SetText enters the value as a user would type it. 9 is cut to the 5 - 1 = 4 units
            // still open, and the 2 typed next is within them and stays.
            d.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).SetText(QStringLiteral("9"));
            d.CdsFacturarDetalle.Post();
            EXPECT_EQ(d.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).AsFloat(), 4);
            d.CdsFacturarDetalle.Edit();
            d.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).SetText(QStringLiteral("2"));
            d.CdsFacturarDetalle.Post();
            q->Aceptar();
        });
        filtro->Aceptar();
    });
    pantalla_->EjecutarFuncion(10);
    EXPECT_TRUE(pantallaCotizaciones);
    ASSERT_EQ(C().CdsDetalle.RecordCount(), 2) << mensajes_.join(u'\n').toStdString();
    C().CdsDetalle.First();
    EXPECT_EQ(C().CdsDetalle.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 2);
    EXPECT_EQ(C().CdsDetalle.FieldByName(QStringLiteral("COTIZACION_ORIGEN")).AsString(), QStringLiteral("701"));
    // The quote line was saved without a barcode, so this one comes from the product.
    EXPECT_EQ(C().CdsDetalle.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString(), QStringLiteral("7790"));

    // Code 10 for a customer without quotes: said by the filter, the quote
    // screen never opens.
    pantalla_->LimpiarCaptura();
    ConCliente(QStringLiteral("C200"));
    mensajes_.clear();
    TVigiaMostrar vigia;
    // The window exists before it is shown, so it can be watched from the start. The message alone
    // would not prove that the screen stayed closed.
    pantalla_->Cotizaciones()->installEventFilter(&vigia);
    prueba::EnModal([](QWidget* w) {
        auto* filtro = qobject_cast<TFrmFiltroConsulta*>(w);
        ASSERT_TRUE(filtro);
        filtro->Aceptar();
    });
    pantalla_->EjecutarFuncion(10);
    pantalla_->Cotizaciones()->removeEventFilter(&vigia);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSinCotizacionesRango});
    EXPECT_FALSE(vigia.Mostrado);

    // Code 38: quote 702 reprinted as 'Z', then a new document with the
    // number that was on screen.
    pantalla_->LimpiarCaptura();
    // Kept to check that a reprint does not use up an invoice number.
    const QString numero = M("NUMERO_FACTURA");
    prueba::EnModal([](QWidget* w) {
        auto* r = qobject_cast<TFrmPsEstReImpresionDocumentos*>(w);
        ASSERT_TRUE(r);
        r->findChild<QComboBox*>(QStringLiteral("CmbDocumento"))->setCurrentIndex(0);
        r->BuscarDocumentos();
        // The screen starts on today's date, so only 702 appears; 701 also has open lines but is
        // two days older.
        ASSERT_EQ(r->QryDocumento.RecordCount(), 1);
        ASSERT_TRUE(r->QryDocumento.Locate(QStringLiteral("DOCUMENTO"), {QStringLiteral("702")}));
        r->ElegirDocumento();
    });
    pantalla_->EjecutarFuncion(38);
    // The customer and number are those of the quote, so it was loaded into the sale before
    // printing. The checks below make sure that nothing of it remains afterwards.
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("Z|0|0|702|C100")});
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 1);
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    EXPECT_TRUE(M("NUMERO_COTIZACION").isEmpty());

    // Options item 8: the control in mode 1, the customer search shown.
    ASSERT_TRUE(pantalla_->ControlEntregas());
    bool modo1 = false;
    prueba::EnModal([&modo1](QWidget* w) {
        auto* e = qobject_cast<TFrmPsEstControlEntregas*>(w);
        ASSERT_TRUE(e);
        // Visibility is read while the dialog is open, since after reject both frames would report
        // being hidden.
        modo1 = e->ModoEntrega() == 1 && e->findChild<QFrame*>(QStringLiteral("PnlCabecera"))->isVisible() &&
                !e->findChild<QFrame*>(QStringLiteral("PnlControl"))->isVisible();
        e->reject();
    });
    pantalla_->ElegirOpcion(8);
    EXPECT_TRUE(modo1);
    // A store without delivery control: said, and the control never shows.
    DatosAlmacen.Columnas.insert(QStringLiteral("CONTROL_ENTREGAS"), QStringLiteral("N"));
    mensajes_.clear();
    TVigiaMostrar sinControl;
    // The setting is changed in the store data held in memory, not in the table, and is put back
    // to 'S' below because the delivery after a sale depends on it.
    pantalla_->ControlEntregas()->installEventFilter(&sinControl);
    pantalla_->ElegirOpcion(8);
    pantalla_->ControlEntregas()->removeEventFilter(&sinControl);
    DatosAlmacen.Columnas.insert(QStringLiteral("CONTROL_ENTREGAS"), QStringLiteral("S"));
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Error | No se puede realizar el control de entregas.\rVerifique el "
                                         "parámetro y lige un formato en la cartilla de almacenes del "
                                         "Administrador POS.")});
    EXPECT_FALSE(sinControl.Mostrado);

    // After a sale with a customer: the question, then mode 0 with the
    // sale's lines; the delivery stored and its receipt printed as 'E'.
    ConCliente(QStringLiteral("C100"));
    C().CdsMaestro.Edit();
    C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(QStringLiteral("F-90"));
    C().CdsMaestro.Post();
    LineaVenta(900, 3, QStringLiteral("01"));
    mensajes_.clear();
    impresos_.clear();
    respuestas_ = {mrOk, mrOk};
    prueba::EnModal([](QWidget* w) {
        auto* e = qobject_cast<TFrmPsEstControlEntregas*>(w);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ModoEntrega(), 0);
        EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("F-90"));
        ASSERT_EQ(e->Datos().CdsControlDetalle.RecordCount(), 1);
        e->Datos().CdsControlDetalle.Edit();
        // 5 exceeds the 3 sold, so the field goes back to 0 with one message; it is not lowered to
        // 3 as the quote screen does. The 1 typed next is what gets stored.
        e->Datos().CdsControlDetalle.FieldByName(QStringLiteral("ENTREGADA")).SetText(QStringLiteral("5"));
        e->Datos().CdsControlDetalle.Post();
        EXPECT_EQ(e->Datos().CdsControlDetalle.FieldByName(QStringLiteral("ENTREGADA")).AsFloat(), 0);
        e->Datos().CdsControlDetalle.Edit();
        e->Datos().CdsControlDetalle.FieldByName(QStringLiteral("ENTREGADA")).SetText(QStringLiteral("1"));
        e->Datos().CdsControlDetalle.Post();
        e->Aceptar();
    });
    EXPECT_TRUE(pantalla_->EntregaDespuesDeVenta());
    // Runs whatever the screen left queued before messages, prints and rows are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(mensajes_.value(0), QStringLiteral("Confirmación | ") + kPreguntaEntregaParcial);
    EXPECT_EQ(mensajes_.filter(kEntregadaExcede).size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(impresos_.size(), 1) << mensajes_.join(u'\n').toStdString();
    // Only the start of the line is compared: class 'E', not electronic and not PDF.
    EXPECT_TRUE(impresos_.value(0).startsWith(QStringLiteral("E|0|0|"))) << impresos_.join(u'\n').toStdString();
    // The numbering starts again at 1 for a new invoice, and 3 - 1 = 2 units remain owed.
    EXPECT_EQ(Entregas(QStringLiteral("F-90")), QStringList{QStringLiteral("1|900|3.00|1.00|2.00|01")});

    // Without a customer nothing is asked.
    ConCliente(QString());
    mensajes_.clear();
    // The store still controls deliveries and the sale still has its line, so the missing customer
    // is the only reason for the false result.
    EXPECT_FALSE(pantalla_->EntregaDespuesDeVenta());
    EXPECT_TRUE(mensajes_.isEmpty());
}

}  // namespace
