// The count and cost adjustment documents and the re-posting without their
// windows, on copies of the shared store: the count lines' values and what
// the database's triggers make of them, a recount, a refused line, the
// numbering, the shortage check, the count sheet, the cost adjustment
// re-costed before its commit, the re-posting over a year of movements with
// its failures, and two clients finishing counts of one type through the
// loopback server.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/DocumentoAjuste.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "backoffice/inventory/Reafectacion.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <future>

using namespace datos;

namespace {

// Drives adjustment documents and the re-posting on a store file private to each test. Lines are
// posted, and documents finished, inside tr_, which stands for the screen's transaction, while
// lectura_ serves the side reads. Valor and Filas go through db_ and see committed data only, so
// comparing them with a query run on tr_ tells pending work from stored work. A test normally
// calls Nuevo, then Contar for each product, then Terminar, and checks rows, counters and
// consecutives afterwards.
class AjusteDocumento : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = carpeta_ + QStringLiteral("/tienda.pjq");
        // The tests create triggers and exceptions and even alter a procedure, so each one needs
        // its own file; on a shared file those changes would reach the other tests.
        prueba::CopiarBase(prueba::Base::Tienda, ruta_);
        db_.Open(prueba::ConexionLocal(ruta_));
        for (const QString& s : prueba::SentenciasTiendaInventario())
            db_.ExecuteImmediate(s);
        // IM is the type with AUTOMATICO 'N'. It starts at 7, so a test can tell a consecutive
        // that stayed put from one that moved on.
        db_.ExecuteImmediate(
            QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, "
                           "AUTOMATICO) VALUES ('IM', 'CONTEO MANUAL', '00000007', 'IF', 'N')"));
        // Five units of PANELA at 100 each, ten days ago.
        db_.ExecuteImmediate(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), Dia(-10), 5));
        // With no wait, a lock conflict between these transactions raises an error at once instead
        // of hanging the test.
        tr_ = std::make_unique<fb::Transaction>(db_, fb::Transaction::Modo::LecturaConfirmada,
                                                fb::Transaction::kSinEspera);
        lectura_ = std::make_unique<fb::Transaction>(db_, fb::Transaction::Modo::LecturaConfirmada,
                                                     fb::Transaction::kSinEspera);
        tr_->StartTransaction();
        lectura_->StartTransaction();
        // The product list is a copy in memory taken here, after the five units went in. Movements
        // a test adds later do not reach it.
        CargarProductosInventario(*lectura_, productos_);
    }
    void TearDown() override {
        // The transactions work on db_, so they go before the connection is closed. The documents
        // that use them are locals of the test body and are already gone by now.
        tr_.reset();
        lectura_.reset();
        db_.Close();
        PruebaConMensajes::TearDown();
    }
    // Counts from today, negative for the past, and gives yyyy-mm-dd so the result can be put
    // straight into a SQL literal.
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }
    QString Valor(const QString& sql) { return prueba::Valor(db_, sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(db_, sql); }

    // Fills the header from the type's row as tr_ sees it, then opens the first line, so
    // CopiarProducto can follow at once. The consecutive is only read here, not reserved: two
    // documents created before either finishes carry the same number.
    std::unique_ptr<TDocumentoAjuste> Nuevo(
        const QString& tipo, const QDate& fecha = QDate::currentDate(),
        TDocumentoAjuste::TTipoAjuste clase = TDocumentoAjuste::TTipoAjuste::Fisico) {
        auto d = std::make_unique<TDocumentoAjuste>(clase, *tr_, *lectura_);
        const TTipoDocumentoInventario t = LeerTipoDocumento(*tr_, tipo);
        d->Almacen = 1;
        d->Tipo = t.Tipo;
        d->Consecutivo = t.Consecutivo;
        d->Clase = t.Clase;
        d->Fecha = fecha;
        d->Concepto = t.Nombre;
        d->IniciarLineas();
        return d;
    }
    // The product counted into the current line, posted, and a new line after it.
    void Contar(TDocumentoAjuste& d, int codigo, double conteo) {
        // A failed ASSERT here leaves only this helper, not the test that called it. The helper
        // expects a line already open for entry and leaves a fresh empty one open, so a test that
        // wants to move to an earlier line must Cancel first.
        ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {codigo}));
        d.CopiarProducto(productos_);
        d.FijarConteo(conteo);
        d.CdsCaptura.Post();
        d.CdsCaptura.Append();
    }
    // TDocumentoAjuste::Terminar does not commit; its caller does. Only Guardado is committed
    // here, and any other result leaves the lines pending in tr_. The retaining commit keeps tr_
    // active, so the next document can use it without starting it again.
    TDocumentoAjuste::TGuardado Terminar(TDocumentoAjuste& d, bool control = false) {
        const auto r = d.Terminar(control, QDate::currentDate());
        if (r == TDocumentoAjuste::TGuardado::Guardado)
            tr_->CommitRetaining();
        return r;
    }
    QString Contadores() {
        // value(0) gives an empty string when the product has no row, so the comparison fails
        // instead of reading past the list. The text has the form ENTRADAS|SALIDAS, such as 5|0.
        return Filas(QStringLiteral("SELECT ENTRADAS, SALIDAS FROM PRODUCTO WHERE CODIGO = 101")).value(0);
    }

    QString ruta_;
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<fb::Transaction> lectura_;
    TClientDataSet productos_;
};

TEST(ValoresAjuste, ValoresTecleadosYCodigosDeAjuste) {
    // Surrounding blanks and the thousands comma are accepted, so " 1,500.50 " reads as 1500.5. An
    // empty text and a lone minus are not numbers, but "0" is, because counting zero units is a
    // valid count.
    const struct {
        const char* texto;
        bool numero;
        double valor;
    } valores[] = {{"3", true, 3},   {" 1,500.50 ", true, 1500.5},
                   {"-2", true, -2}, {"", false, 0},
                   {"-", false, 0},  {"abc", false, 0},
                   {"0", true, 0}};
    for (const auto& v : valores) {
        double leido = 0;
        EXPECT_EQ(LeerValorTecleado(QLatin1String(v.texto), leido) == TValorTecleado::Numero, v.numero) << v.texto;
        // The value is compared only where a number is expected; for the rejected texts the
        // table's 0 is just a filler.
        if (v.numero) {
            EXPECT_EQ(leido, v.valor) << v.texto;
        }
    }
    // The two digits form the number and the first character gives its sign: '-', '4', '1' makes
    // -41. The pair '5' with '1' has no code in either sign, and a blank in any position gives 0
    // too, so 0 stands for an incomplete or invalid choice.
    const struct {
        char sobre, por, modalidad;
        int codigo;
    } codigos[] = {{'-', '4', '1', -41}, {'-', '4', '2', -42}, {'-', '4', '3', -43}, {'-', '5', '2', -52},
                   {'-', '5', '3', -53}, {'+', '4', '1', 41},  {'+', '4', '2', 42},  {'+', '4', '3', 43},
                   {'+', '5', '2', 52},  {'+', '5', '3', 53},  {'+', '5', '1', 0},   {'-', '5', '1', 0},
                   {' ', '4', '1', 0},   {'+', ' ', '1', 0},   {'+', '4', ' ', 0}};
    for (const auto& c : codigos)
        EXPECT_EQ(CodigoAjusteCosto(QChar(c.sobre), QChar(c.por), QChar(c.modalidad)), c.codigo)
            << c.sobre << c.por << c.modalidad;
}

// The lines were inserted at 0 and then updated, and the triggers act on
// insert only: neither the cost nor the product's counters were ever right.
TEST_F(AjusteDocumento, LaDiferenciaSeGuardaConSuClaseValorCostoYContadores) {
    // The stock is 5 at a cost of 100. Counting 3 gives -2, class S and a value of 200, with the
    // sign kept in CANTIDAD only; counting 8 gives 3, class E and 300. An equal count is still
    // stored, with no class and no value. In the recount the line ends at 4 - 5 = -1 and SALIDAS
    // at 1, so the first count's -2 must leave nothing behind in the counters.
    const struct {
        const char* caso;
        double conteo;
        double reconteo;         // a second count of the same line before finishing (< 0: none)
        const char* linea;       // CONTEO|CANTIDAD|CLASE|VALOR_TOTAL|COSTO_UNITARIO
        const char* contadores;  // ENTRADAS|SALIDAS after (5|0 before)
    } casos[] = {
        {"faltante", 3, -1, "3|-2|S|200|100", "5|2"},
        {"sobrante", 8, -1, "8|3|E|300|100", "8|0"},
        {"igual", 5, -1, "5|0||0|100", "5|0"},
        {"reconteo", 3, 4, "4|-1|S|100|100", "5|1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Stops the test if the previous case did not bring the stock back to 5, since every
        // expected difference is worked out from that figure.
        ASSERT_EQ(Contadores(), u"5|0");
        auto d = Nuevo(QStringLiteral("IF"));
        const QString numero = d->NumeroDocumento();
        Contar(*d, 101, c.conteo);
        if (c.reconteo >= 0) {
            // Contar left an empty line open; it is dropped so that Locate can go to the line
            // already posted.
            d->CdsCaptura.Cancel();
            ASSERT_TRUE(d->CdsCaptura.Locate(QStringLiteral("CODIGO"), {101}));
            d->FijarConteo(c.reconteo);
            d->CdsCaptura.Post();
        }
        ASSERT_EQ(Terminar(*d), TDocumentoAjuste::TGuardado::Guardado);
        EXPECT_EQ(Filas(QStringLiteral("SELECT CONTEO, CANTIDAD, CLASE, VALOR_TOTAL, COSTO_UNITARIO FROM "
                                       "TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = '%1'")
                            .arg(numero)),
                  QStringList{QLatin1String(c.linea)});
        EXPECT_EQ(Valor(QStringLiteral("SELECT TIPO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = '%1'").arg(numero)),
                  u"IF");
        EXPECT_EQ(Contadores(), QLatin1String(c.contadores));
        // The stock back to 5 for the next case.
        db_.ExecuteImmediate(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = '%1'").arg(numero));
    }
    // Four documents were finished from consecutive 1, which leaves the type at 5. Deleting their
    // rows after each case does not give the numbers back.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000005");
}

TEST_F(AjusteDocumento, LineasNumeradasEliminadasYRechazadas) {
    auto d = Nuevo(QStringLiteral("IM"));
    EXPECT_EQ(d->NumeroDocumento(), u"IM  00000007");
    Contar(*d, 101, 2);
    Contar(*d, 100, 1);
    Contar(*d, 101, 4);
    // Reads through db_, so it shows what another connection would see. The propias lambda further
    // down runs the same query on tr_ and shows the pending lines as well.
    auto lineas = [this] {
        return prueba::Filas(db_,
                             QStringLiteral("SELECT CONSECUTIVO, CODIGO FROM TRANSACCIONES_INVENTARIO WHERE "
                                            "DOCUMENTO = 'IM  00000007' ORDER BY CONSECUTIVO"),
                             {});
    };
    // Nothing is visible outside the screen's transaction before finishing.
    EXPECT_TRUE(lineas().isEmpty());
    fb::Query q(db_, *tr_,
                QStringLiteral("SELECT CONSECUTIVO, CODIGO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = "
                               "'IM  00000007' ORDER BY CONSECUTIVO"));
    auto propias = [&q] {
        QStringList r;
        // Each call runs the query again and closes it afterwards, so the result follows the lines
        // posted or deleted since the previous call.
        for (q.ExecQuery(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString() + u'|' +
                     q.FieldByName(QStringLiteral("CODIGO")).AsString();
        q.Close();
        return r;
    };
    EXPECT_EQ(propias(), (QStringList{QStringLiteral("1|101"), QStringLiteral("2|100"), QStringLiteral("3|101")}));
    // The second line deleted; the next one numbered after the highest.
    d->CdsCaptura.Cancel();
    ASSERT_TRUE(d->CdsCaptura.Locate(QStringLiteral("CODIGO"), {100}));
    d->EliminarLinea();
    d->CdsCaptura.Append();
    EXPECT_EQ(d->CdsCaptura.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 4);
    EXPECT_EQ(propias(), (QStringList{QStringLiteral("1|101"), QStringLiteral("3|101")}));

    // A line the database refuses stays as typed, in edit, and nothing of it is stored.
    db_.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_LINEA_PRUEBA 'Linea rechazada por la prueba'"));
    db_.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER TI_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS "
                       "BEGIN IF (NEW.CODIGO = 100) THEN EXCEPTION E_LINEA_PRUEBA; END"));
    ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {100}));
    d->CopiarProducto(productos_);
    d->FijarConteo(6);
    const QString error = prueba::MensajeDeError([&] { d->CdsCaptura.Post(); });
    EXPECT_TRUE(error.contains(QLatin1String("Linea rechazada por la prueba"))) << error.toStdString();
    EXPECT_EQ(d->CdsCaptura.State(), dsInsert);
    EXPECT_EQ(d->CdsCaptura.FieldByName(QStringLiteral("CONTEO")).AsFloat(), 6);
    EXPECT_EQ(propias(), (QStringList{QStringLiteral("1|101"), QStringLiteral("3|101")}));
    // A stored line whose rewrite is refused keeps its stored form.
    d->CdsCaptura.Cancel();
    ASSERT_TRUE(d->CdsCaptura.Locate(QStringLiteral("CONSECUTIVO"), {3}));
    d->CdsCaptura.Edit();
    d->CopiarProducto(productos_);
    EXPECT_FALSE(prueba::MensajeDeError([&] { d->CdsCaptura.Post(); }).isEmpty());
    EXPECT_EQ(propias(), (QStringList{QStringLiteral("1|101"), QStringLiteral("3|101")}));
    d->CdsCaptura.Cancel();

    // A typed type's stored consecutive does not move.
    ASSERT_EQ(Terminar(*d), TDocumentoAjuste::TGuardado::Guardado);
    EXPECT_EQ(lineas(), (QStringList{QStringLiteral("1|101"), QStringLiteral("3|101")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IM'")), u"00000007");
}

TEST_F(AjusteDocumento, UnFaltanteEnAlmacenConControlNoGuardaNada) {
    // Four units leave two days ago: counting none five days ago would
    // leave the later stock below zero.
    db_.ExecuteImmediate(
        QStringLiteral(
            "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, "
            "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES ('SB  00000090', '%1', 1, 1, 101, 1, 'S', 4, "
            "100, 400, 'SB', 'PANELA')")
            .arg(Dia(-2)));
    // Ends the work lectura_ had under way, so that its next reads come after the exit just
    // stored.
    lectura_->CommitRetaining();
    // Five days ago the stock was 5, so counting 0 takes out 5; with the 4 units of two days ago
    // the balance would fall to 5 - 5 - 4 = -4. Product 100 is counted upwards from nothing, so
    // only PANELA is reported as short, with the 5 units its line takes out.
    auto d = Nuevo(QStringLiteral("IF"), QDate::currentDate().addDays(-5));
    Contar(*d, 101, 0);
    Contar(*d, 100, 2);
    // The shortage comes back as a result, not as an exception, and leaves both lines pending.
    // That is why the same document can be finished again below without being typed anew.
    EXPECT_EQ(d->Terminar(true, QDate::currentDate()), TDocumentoAjuste::TGuardado::SinExistencia);
    ASSERT_EQ(d->Faltantes().size(), 1);
    EXPECT_EQ(d->Faltantes().front().Nombre, u"PANELA");
    EXPECT_EQ(d->Faltantes().front().Cantidad, Moneda::DesdeEscalado(5, 0));
    // Without stock control the same document is stored.
    EXPECT_EQ(d->Terminar(false, QDate::currentDate()), TDocumentoAjuste::TGuardado::Guardado);
    tr_->CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"2");
}

TEST_F(AjusteDocumento, LaPlanillaSumaPorProductoYReemplazaLasLineas) {
    TPlanillaConteo planilla;
    TClientDataSet& p = planilla.CdsPlanilla;
    QStringList buscados;
    // Notes each barcode that is looked up, so the test can tell which rows reached the database.
    auto buscar = [&](const QString& barras) {
        buscados << barras;
        return BuscarProductoBarras(*lectura_, barras);
    };
    // Six rows are kept: five of 7700101, one of them typed with blanks around it, and one of
    // 7700100. The blank row and the unknown 999 are both refused, but only 999 raises the unknown
    // flag.
    const struct {
        const char* barras;
        bool guardada;
        bool desconocido;
    } filas[] = {{"7700101", true, false}, {"  ", false, false},      {"7700100", true, false},
                 {"7700101", true, false}, {"999", false, true},      {"7700101", true, false},
                 {"7700101", true, false}, {" 7700101 ", true, false}};
    for (const auto& f : filas) {
        p.Append();
        p.FieldByName(QStringLiteral("CODIGO_BARRAS")).SetAsString(QLatin1String(f.barras));
        // The 7 is there to be replaced: the six kept rows add up to 6, so completing a row sets
        // its quantity to one unit per scan.
        p.FieldByName(QStringLiteral("CANTIDAD")).SetAsCurrency(Moneda::DesdeEscalado(7, 0));
        bool desconocido = false;
        EXPECT_EQ(planilla.CompletarFila(buscar, desconocido), f.guardada) << f.barras;
        EXPECT_EQ(desconocido, f.desconocido) << f.barras;
        if (f.guardada)
            p.Post();
        else
            p.Cancel();
    }
    // Eight rows give seven lookups, because the blank one is refused before any search.
    EXPECT_EQ(buscados.size(), 7);
    EXPECT_EQ(p.AggregateByName(QStringLiteral("TOTAL_CANTIDAD")).AsFloat(), 6);
    const QList<TConteoProducto> conteos = planilla.Conteos();
    // The rows are added up by product and come out in code order, so 100 precedes 101 although
    // 101 was scanned first.
    ASSERT_EQ(conteos.size(), 2);
    EXPECT_EQ(conteos[0].Codigo, 100);
    EXPECT_EQ(conteos[0].Conteo, 1);
    EXPECT_EQ(conteos[1].Codigo, 101);
    EXPECT_EQ(conteos[1].Conteo, 5);
    EXPECT_EQ(conteos[1].CodigoBarras, u"7700101");
    // The sheet goes back to entry order.
    p.First();
    EXPECT_EQ(p.FieldByName(QStringLiteral("INDICE")).AsInteger(), 1);

    auto d = Nuevo(QStringLiteral("IF"));
    // The second pass replaces the lines written by the first and must end with the same two, not
    // four. Against a stock of 5, the count of 5 for product 101 gives a difference of 0; product
    // 100 has no stock, so its count of 1 gives 1.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        d->EliminarLineas();
        d->AgregarConteos(planilla.Conteos());
        fb::Query q(db_, *tr_,
                    QStringLiteral("SELECT CODIGO, CONTEO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' "
                                   "ORDER BY CODIGO"));
        QStringList r;
        for (q.ExecQuery(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("CODIGO")).AsString() + u'|' +
                     q.FieldByName(QStringLiteral("CONTEO")).AsString() + u'|' +
                     q.FieldByName(QStringLiteral("CANTIDAD")).AsString();
        q.Close();
        EXPECT_EQ(r, (QStringList{QStringLiteral("100|1|1"), QStringLiteral("101|5|0")}));
        // A started line waits after them.
        EXPECT_EQ(d->CdsCaptura.State(), dsInsert);
        // The line still being entered is not part of the record count until it is posted.
        EXPECT_EQ(d->CdsCaptura.RecordCount(), 2);
    }
}

TEST_F(AjusteDocumento, UnAjusteAlCostoSeRecosteaAntesDeGuardarse) {
    // The adjustment is dated five days back, after the entry of ten days ago, so there is stock
    // to re-cost and the new cost has to carry forward to today.
    auto d = Nuevo(QStringLiteral("AC"), QDate::currentDate().addDays(-5), TDocumentoAjuste::TTipoAjuste::Costo);
    EXPECT_EQ(d->NumeroDocumento(), u"AC  00000001");
    ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {101}));
    d->CopiarProducto(productos_);
    TClientDataSet& c = d->CdsCaptura;
    EXPECT_EQ(c.FieldByName(QStringLiteral("COSTO_UNITARIO")).AsCurrency(), Moneda::DesdeEscalado(100, 0));
    // The value proposed is the stock at its cost, 5 x 100 = 500. CONTEO stays null because in
    // this kind of document it holds the amount typed by the user, not a count of units.
    EXPECT_EQ(c.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency(), Moneda::DesdeEscalado(500, 0));
    EXPECT_TRUE(c.FieldByName(QStringLiteral("CONTEO")).IsNull());
    c.FieldByName(QStringLiteral("AJUSTE_COSTO")).SetAsInteger(-41);
    c.FieldByName(QStringLiteral("CONTEO")).SetAsFloat(150);
    c.Post();

    QList<std::pair<int, int>> avance;
    ASSERT_EQ(d->Terminar(false, QDate::currentDate(),
                          [&avance](int n, int t) {
                              avance << std::pair{n, t};
                          }),
              TDocumentoAjuste::TGuardado::Guardado);
    tr_->CommitRetaining();
    // Taking the last element of an empty list is undefined, so this has to stop the test first.
    // The number of progress calls is left open; only the last one must show the work done equal
    // to the total.
    ASSERT_FALSE(avance.isEmpty());
    EXPECT_EQ(avance.back().first, avance.back().second);
    // The 250 comes from the re-costing: before it, the same line holds a PRECIO_UNITARIO of 100,
    // as the next test reads. CONTEO keeps the 150 as typed, and the line moves no units.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CONTEO, AJUSTE_COSTO, CANTIDAD, CLASE, PRECIO_UNITARIO FROM "
                                   "TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'")),
              QStringList{QStringLiteral("150|-41|0||250")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COSTO_UNITARIO FROM SALDOSALDIA(101, 1, '%1')").arg(Dia(0))), u"150");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'AC'")), u"00000002");
}

// The cost adjustment committed its document before re-costing: a failed
// re-costing left it stored and never re-costed.
TEST_F(AjusteDocumento, UnRecosteoQueFallaNoGuardaElAjusteNiSuNumero) {
    db_.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_REAFECTACION_PRUEBA 'Reafectacion rechazada'"));
    // The trigger acts on update only, so posting the line, which inserts it, goes through and the
    // error appears later, when the re-costing inside Terminar rewrites the line.
    db_.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER TI_AC_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE UPDATE AS "
                       "BEGIN IF (NEW.TIPO = 'AC') THEN EXCEPTION E_REAFECTACION_PRUEBA; END"));
    auto d = Nuevo(QStringLiteral("AC"), QDate::currentDate().addDays(-5), TDocumentoAjuste::TTipoAjuste::Costo);
    ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {101}));
    d->CopiarProducto(productos_);
    d->CdsCaptura.FieldByName(QStringLiteral("AJUSTE_COSTO")).SetAsInteger(-41);
    d->CdsCaptura.FieldByName(QStringLiteral("CONTEO")).SetAsFloat(150);
    d->CdsCaptura.Post();
    const QString error = prueba::MensajeDeError([&] { d->Terminar(false, QDate::currentDate()); });
    EXPECT_TRUE(error.contains(QLatin1String("Reafectacion rechazada"))) << error.toStdString();
    // These two reads go through db_ and show that nothing of the failed attempt was committed,
    // neither the document nor the type's next number.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'AC'")), u"00000001");
    // The line stays written in the screen's transaction, as it was, for another try.
    EXPECT_EQ(d->LineasGrabadas(), 1);
    // Reads both rows inside tr_, before any rollback by the test. A price still at 100 and a
    // consecutive still at 1 mean that Terminar undid its own changes while keeping the line
    // posted before it.
    fb::Query q(
        db_, *tr_,
        QStringLiteral("SELECT T.PRECIO_UNITARIO, L.CONSECUTIVO FROM TRANSACCIONES_INVENTARIO T, LISTA_DOCUMENTOS L "
                       "WHERE T.TIPO = 'AC' AND L.TIPO = 'AC'"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsString(), u"100");
    EXPECT_EQ(q.FieldAt(1).AsString().trimmed(), u"00000001");
    q.Close();
}

// The re-posting over a year of movements.
class ReposteoDocumento : public AjusteDocumento {
protected:
    void SetUp() override {
        // The base fixture goes first because it copies and opens the store that the movements are
        // written to.
        AjusteDocumento::SetUp();
        // The previous calendar year is complete whatever day the test runs, so none of its dates
        // can fall in the future.
        anio_ = QDate::currentDate().year() - 1;
        for (const QString& s : prueba::SentenciasAnioMovimientos(anio_))
            db_.ExecuteImmediate(s);
        lectura_->CommitRetaining();
    }
    QDate Inicio() const { return QDate(anio_, 1, 1); }
    int anio_ = 0;
};

// The re-posting re-costed nothing unless every product was checked.
TEST_F(ReposteoDocumento, ReparaLasSalidasYRecosteaLosProductosElegidos) {
    // Taken before the run, so that the untouched row of product 101, the fourth, can be compared
    // with itself afterwards.
    const QStringList salidas = Filas(prueba::ConsultaCostosSalidas());
    QList<std::pair<int, int>> avance;
    // Each pair is a product's code and subcode, and the false says that not every product is
    // checked. Reafectar works inside tr_ and leaves the commit to its caller. Progress calls with
    // a total of zero are left out of the list.
    Reafectar(*tr_, {{100, 1}}, false, Inicio(), [&avance](int n, int t) {
        if (t > 0)
            avance << std::pair{n, t};
    });
    tr_->CommitRetaining();
    // One unit leaves at a cost of 65, so both the quantity and the total end up negative, -1 and
    // -65, under class S.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, CLASE, VALOR_TOTAL FROM TRANSACCIONES_INVENTARIO WHERE "
                                   "DOCUMENTO = 'SB  00000103'")),
              QStringList{QStringLiteral("-1|S|-65")});
    EXPECT_EQ(Filas(prueba::ConsultaCostosSalidas()),
              (QStringList{QStringLiteral("SB  00000101|100|50"), QStringLiteral("SB  00000102|100|65"),
                           QStringLiteral("SB  00000103|100|65"), salidas.value(3)}));
    EXPECT_EQ(salidas.value(3), u"SB  00000104|101|999");
    // One row per movement of the product from the date, the last one at the total.
    ASSERT_EQ(avance.size(), 5);
    EXPECT_EQ(avance.back(), (std::pair{5, 5}));

    // With every product checked, every one is re-costed.
    Reafectar(*tr_, {{100, 1}, {101, 1}}, true, Inicio());
    tr_->CommitRetaining();
    // Product 101 was not chosen in the first run and kept its cost of 999; now that it is
    // included, its exit is re-costed to 10.
    EXPECT_EQ(Filas(prueba::ConsultaCostosSalidas()).value(3), u"SB  00000104|101|10");
}

// The re-posting swallowed the errors of SALDOS and saldos_anual and told of success.
TEST_F(ReposteoDocumento, UnSaldoQueFallaSeDiceYNoCambiaNada) {
    db_.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_SALDOS_PRUEBA 'Saldos rechazados'"));
    // The new body does nothing except fail for product 101 on dates that are the first day of a
    // month. Calls for product 100 succeed, so any work done for it must be undone too.
    db_.ExecuteImmediate(QStringLiteral(
        "ALTER PROCEDURE SALDOS (CODIGO INTEGER, SUBCODIGO INTEGER, FECHA DATE) AS BEGIN IF (CODIGO = 101 AND "
        "EXTRACT(DAY FROM FECHA) = 1) THEN EXCEPTION E_SALDOS_PRUEBA; END"));
    const QStringList antes =
        Filas(QStringLiteral("SELECT DOCUMENTO, CANTIDAD, CLASE, VALOR_TOTAL, COSTO_UNITARIO "
                             "FROM TRANSACCIONES_INVENTARIO ORDER BY DOCUMENTO"));
    const QString error = prueba::MensajeDeError([&] { Reafectar(*tr_, {{100, 1}, {101, 1}}, true, Inicio()); });
    EXPECT_TRUE(error.contains(QLatin1String("Saldos rechazados"))) << error.toStdString();
    // Reafectar lets the error out and the caller rolls back. The rows read next through db_ would
    // differ from the earlier ones if part of the work had been committed along the way.
    tr_->RollbackRetaining();
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CANTIDAD, CLASE, VALOR_TOTAL, COSTO_UNITARIO FROM "
                                   "TRANSACCIONES_INVENTARIO ORDER BY DOCUMENTO")),
              antes);
}

TEST_F(ReposteoDocumento, ElArbolTieneTodoLasClasificacionesYLasUnidadesSinClavesRepetidas) {
    // 5-10-11 and 5-101-1 would both read 51011 run together.
    db_.ExecuteImmediate(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (11, 'BULTO', 'Unidad')"));
    db_.ExecuteImmediate(
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES "
                       "(10, 11, 'SAL', '5', 'N')"));
    // No product belongs to classification 6, yet it must still get its node under the root.
    db_.ExecuteImmediate(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('6', 'ASEO')"));
    TClientDataSet arbol;
    CargarArbolReafectacion(*lectura_, arbol);
    QStringList filas;
    for (arbol.First(); !arbol.Eof(); arbol.Next()) {
        QStringList v;
        for (const char* c : {"CODIGO", "CODIGO_ARTICULO", "SUBCODIGO", "DESCRIPCION", "PADRE"})
            v << arbol.FieldByName(QLatin1String(c)).AsString();
        filas << v.join(u'|');
    }
    // A product's key joins classification, code and subcode with dashes, and PADRE holds the key
    // of the node above. Classifications hang from the root -1, whose own parent is empty. Product
    // 10 comes before 100, and each classification comes right before its products.
    const QStringList esperadas{QStringLiteral("-1|0|0|Todos los articulos|"),
                                QStringLiteral("5|0|0|ALIMENTOS|-1"),
                                QStringLiteral("5-10-11|10|11|SAL [BULTO]|5"),
                                QStringLiteral("5-100-1|100|1|ARROZ [UNIDAD]|5"),
                                QStringLiteral("5-101-1|101|1|PANELA [UNIDAD]|5"),
                                QStringLiteral("5-900-1|900|1|ANCHETA [UNIDAD]|5"),
                                QStringLiteral("6|0|0|ASEO|-1")};
    EXPECT_EQ(filas, esperadas);
}

// Two back-office clients on one store through the loopback server finish
// counts of the same automatic type, on two days, at once.
class DosClientesAjuste : public prueba::DosClientesBackroom {
protected:
    void Preparar() override {
        for (const QString& s : prueba::SentenciasTiendaInventario())
            prueba::Ejecutar(inst_.BaseTienda(), s);
    }
    // Leaves a document with one posted line in the client's screen transaction, neither finished
    // nor committed. The document works on the transactions of p and m, so both have to outlive
    // it.
    std::unique_ptr<TDocumentoAjuste> Conteo(TDMGlobal& m, TTransaccionPantalla& p, int codigo, int dias) {
        auto d =
            std::make_unique<TDocumentoAjuste>(TDocumentoAjuste::TTipoAjuste::Fisico, p.Transaccion(), m.IBTraGlobal());
        const TTipoDocumentoInventario t = LeerTipoDocumento(p.Transaccion(), QStringLiteral("IF"));
        d->Almacen = 1;
        d->Tipo = t.Tipo;
        d->Consecutivo = t.Consecutivo;
        d->Clase = t.Clase;
        d->Fecha = QDate::currentDate().addDays(dias);
        d->IniciarLineas();
        TClientDataSet productos;
        CargarProductosInventario(p.Transaccion(), productos);
        // ASSERT cannot be used here, because it returns without a value and this method returns a
        // document.
        EXPECT_TRUE(productos.Locate(QStringLiteral("CODIGO"), {codigo}));
        d->CopiarProducto(productos);
        d->FijarConteo(2);
        d->CdsCaptura.Post();
        return d;
    }
};

// Nothing re-checked the number at finishing: both clients stored "IF  00000001".
TEST_F(DosClientesAjuste, DosConteosDelMismoTipoTomanNumerosDistintos) {
    QUORVI_REQUIERE_SERVIDOR();
    auto x = Conteo(*a_, *pa_, 100, 0);
    auto y = Conteo(*b_, *pb_, 101, -1);
    // Both read the consecutive before either finished, so the clash is set up from the start;
    // without it the rest of the test would prove nothing.
    ASSERT_EQ(x->NumeroDocumento(), y->NumeroDocumento());
    const QDate hoy = QDate::currentDate();
    // Finishing takes hold of the type's numbering until the transaction ends, and the commit is
    // held back on purpose.
    ASSERT_EQ(x->Terminar(false, hoy), TDocumentoAjuste::TGuardado::Guardado);
    // The second finishes while the first still holds the type.
    auto segundo = std::async(std::launch::async, [&] { return y->Terminar(false, hoy); });
    // Still waiting after 300 ms means the second client is held by the first, not refused at
    // once.
    EXPECT_EQ(segundo.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Must come before get(): the second client waits for this commit, and get() waits for the
    // second client.
    pa_->Confirmar();
    EXPECT_EQ(segundo.get(), TDocumentoAjuste::TGuardado::ConsecutivoEnUso);
    // While its user reads the question, the type is held by no one.
    EXPECT_TRUE(
        prueba::MensajeDeError([&] { BloquearNumeracion(pa_->Transaccion(), QStringLiteral("IF"), 0); }).isEmpty());
    // Ends the transaction that has just taken the type's numbering; otherwise the next Terminar
    // of y would wait for it.
    pa_->Confirmar();
    // Its lines stay written, and move to the next number.
    y->RenumerarDesdeTipo();
    // The first client's finish moved the type from 1 to 2, so 2 is the number taken now.
    EXPECT_EQ(y->NumeroDocumento(), u"IF  00000002");
    ASSERT_EQ(y->Terminar(false, hoy), TDocumentoAjuste::TGuardado::Guardado);
    pb_->Confirmar();
    // Each document keeps its own product under its own number, and after two documents the type
    // is ready to give 3, with no number skipped by the failed attempt.
    EXPECT_EQ(
        prueba::Filas(inst_.BaseTienda(), QStringLiteral("SELECT DOCUMENTO, CODIGO FROM "
                                                         "TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' ORDER BY 1")),
        (QStringList{QStringLiteral("IF  00000001|100"), QStringLiteral("IF  00000002|101")}));
    EXPECT_EQ(
        prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")),
        u"00000003");
}

}  // namespace
