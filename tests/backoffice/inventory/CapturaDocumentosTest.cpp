// The inventory entry and exit document without its window, on copies of the
// shared store: the numbers and the type's consecutive, the lines' values,
// the stock checks of an exit, the audit of a modified entry, the sale
// prices after finishing, and two clients finishing documents of one type
// through the loopback server.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <future>

using namespace datos;

namespace {

// Builds expected amounts and quantities from whole numbers with a scale of zero, so M(2550)
// compares equal to 2550 and no binary fraction enters a comparison.
Moneda M(qint64 entero) { return Moneda::DesdeEscalado(entero, 0); }

// A document number is the type padded with blanks to four characters followed by the consecutive
// in eight digits, twelve characters in all: "EN" and "1" give "EN", two blanks and "00000001". An
// empty consecutive counts as zero, so its successor is "00000001", and the successor of the
// highest eight-digit value wraps to zeros instead of growing to nine digits.
TEST(NumeracionInventario, NumerosYConsecutivos) {
    const struct {
        const char* tipo;
        const char* consecutivo;
        const char* numero;
        const char* siguiente;
    } casos[] = {{"EN", "1", "EN  00000001", "00000002"},
                 {"ABCD", "00000050", "ABCD00000050", "00000051"},
                 {"SB", "99999999", "SB  99999999", "00000000"},
                 {"EB", "", "EB  00000000", "00000001"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(NumeroDocumentoInventario(QLatin1String(c.tipo), QLatin1String(c.consecutivo)),
                  QLatin1String(c.numero));
        EXPECT_EQ(SiguienteConsecutivo(QLatin1String(c.consecutivo)), QLatin1String(c.siguiente));
    }
    // The mask repeats the decimals in the positive and in the bracketed negative section. Zero
    // and six decimals still give a mask, while 7 and -1 fall outside the accepted range and give
    // an empty string, not an error.
    const struct {
        int decimales;
        const char* mascara;
    } mascaras[] = {{0, ",0;(,0)"}, {2, ",0.00;(,0.00)"}, {6, ",0.000000;(,0.000000)"}, {7, ""}, {-1, ""}};
    for (const auto& m : mascaras)
        EXPECT_EQ(FormatoDecimales(m.decimales), QLatin1String(m.mascara)) << m.decimales;
}

// Runs the document against a private copy of the store. The code under test works inside tr_,
// while the tests seed and read the tables through db_; tr_ is read committed so that it sees what
// a test changes through db_ after the transaction has started.
class Documento : public prueba::PruebaConMensajes {
protected:
    // The order matters: the file is copied before it is opened, the seed statements run before
    // tr_ starts, and the product list is loaded last because it is read through tr_.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = carpeta_ + QStringLiteral("/tienda.pjq");
        prueba::CopiarBase(prueba::Base::Tienda, ruta_);
        db_.Open(prueba::ConexionLocal(ruta_));
        Ejecutar(prueba::SentenciasTiendaInventario());
        // A transaction that does not wait reports a lock conflict at once, so a test on this
        // fixture fails instead of hanging on a locked row.
        tr_ = std::make_unique<fb::Transaction>(db_, fb::Transaction::Modo::LecturaConfirmada,
                                                fb::Transaction::kSinEspera);
        tr_->StartTransaction();
        almacen_ = prueba::Valor(db_, QStringLiteral("SELECT FIRST 1 CODIGO FROM ALMACEN")).toInt();
        CargarProductosInventario(*tr_, productos_);
    }
    // The transaction was built on db_, so it is destroyed before the connection closes, and the
    // base class cleans up after both.
    void TearDown() override {
        tr_.reset();
        db_.Close();
        PruebaConMensajes::TearDown();
    }
    void Ejecutar(const QStringList& sentencias) {
        for (const QString& s : sentencias)
            db_.ExecuteImmediate(s);
    }
    QString Valor(const QString& sql) { return prueba::Valor(db_, sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(db_, sql); }

    // A document of the type on that date with its header as the screen leaves it.
    std::unique_ptr<TCapturaDocumentos> Nuevo(bool entrada, const QString& tipo, const QDate& fecha) {
        // The consecutive is a snapshot of the type's row at this moment. Nothing is reserved, so
        // a document finished in between can take the same number, which Guardar then reports as
        // ConsecutivoEnUso.
        auto d = std::make_unique<TCapturaDocumentos>(entrada);
        const TTipoDocumentoInventario t = LeerTipoDocumento(*tr_, tipo);
        d->Almacen = almacen_;
        d->Usuario = 1;
        d->Tipo = t.Tipo;
        d->Consecutivo = t.Consecutivo;
        d->Clase = t.Clase;
        d->Fecha = fecha;
        d->Concepto = t.Nombre;
        // Leaves an empty current line ready, which CopiarProducto needs when Linea is called for
        // the first time.
        d->IniciarLineas();
        return d;
    }
    // The product into the current line with its quantity and price, posted,
    // and a new line after it.
    void Linea(TCapturaDocumentos& d, int codigo, double cantidad, const char* precio = nullptr) {
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // with the line missing and fails again on its later checks.
        ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {codigo}));
        d.CopiarProducto(*tr_, productos_);
        d.CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        // Without a price the line keeps whatever CopiarProducto put there. The price goes in as
        // text and not as a double, so its decimals are exact.
        if (precio)
            d.CdsCaptura.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda(QLatin1String(precio)));
        d.CdsCaptura.Post();
        // After the last call an empty line is always left at the end. Guardar has to pass over
        // it: two calls of Linea store two rows, not three.
        d.CdsCaptura.Append();
    }
    // Guardar and its commit, as the screen finishes.
    TCapturaDocumentos::TGuardado Terminar(TCapturaDocumentos& d, const QDate& hoy = QDate::currentDate()) {
        // Guardar leaves the transaction open, so whoever calls it decides its end. Both endings
        // here are the retaining kind, which keep tr_ active; a refused document can therefore be
        // corrected and finished again with the same object and transaction.
        const auto r = d.Guardar(*tr_, true, hoy);
        if (r == TCapturaDocumentos::TGuardado::Guardado)
            tr_->CommitRetaining();
        else
            tr_->RollbackRetaining();
        return r;
    }

    QString ruta_;
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
    int almacen_ = 0;
    // The product catalogue loaded by SetUp. Linea moves its cursor, and CopiarProducto takes the
    // product the cursor stands on.
    TClientDataSet productos_;
};

// Follows one entry from its lines to the stored rows, the type's consecutive and the product's
// stock, with one plain quantity and one that has more decimals than the store keeps.
TEST_F(Documento, EntradaGuardaLineasValoresConsecutivoYSaldos) {
    const QDate hoy = QDate::currentDate();
    auto d = Nuevo(true, QStringLiteral("EN"), hoy);
    EXPECT_EQ(d->NumeroDocumento(), u"EN  00000001");
    Linea(*d, 101, 2.5, "1000");
    Linea(*d, 100, 1.123456, "10");
    // A quantity with six decimals takes part in the value (and is stored) with four.
    d->CdsCaptura.Prior();
    // The cursor stood on the empty line that Linea appended, and Prior moved it back to product
    // 100. Its quantity 1.123456 counts as 1.1235, times 10 gives 11.235; with the unrounded
    // quantity the value would be 11.23456.
    EXPECT_EQ(d->CdsCaptura.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency(), Moneda(QStringLiteral("11.235")));
    // 2.5 times 1000 is 2500, plus 11.235 for the second line. The total is without tax, which the
    // stored rows carry apart.
    EXPECT_EQ(d->TotalDocumento(), Moneda(QStringLiteral("2511.235")));
    ASSERT_EQ(Terminar(*d), TCapturaDocumentos::TGuardado::Guardado);

    // TIPO holds the document's class, EB, and not its type EN, which shows only in the number.
    // The tax is 19 percent of the line value: 475 on 2500, and 2.13465 on 11.235, stored with
    // four decimals as 2.1346.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CONSECUTIVO, CODIGO, CLASE, TIPO, CANTIDAD, VALOR_TOTAL, "
                                   "VALOR_IVA, CONCEPTO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO STARTING 'EN' "
                                   "ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("EN  00000001|1|101|E|EB|2.5|2500|475|ENTRADA NORMAL"),
                           QStringLiteral("EN  00000001|2|100|E|EB|1.1235|11.235|2.1346|ENTRADA NORMAL")}));
    // The type's row moves on with the document in the same commit, so the next document filled
    // from it starts at 2.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EN'")), u"00000002");
    EXPECT_EQ(Valor(QStringLiteral("SELECT ENTRADAS FROM PRODUCTO WHERE CODIGO = 101")).toDouble(), 2.5);
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(101, 1, 'TODAY')")).toDouble(), 2.5);
    // The store's own code is what the number check counts with.
    EXPECT_TRUE(DocumentoRegistrado(*tr_, almacen_, QStringLiteral("EN  00000001")).Registrado);
}

// Covers the ways a document gets its number: typed by hand, wrapped after the highest one, and
// taken again from the type after a refusal. The parts build on each other, because the last one
// needs the rows the first one stored.
TEST_F(Documento, NumeracionDeLosTipos) {
    const QDate hoy = QDate::currentDate();
    // A typed consecutive: the next one follows it.
    auto d = Nuevo(true, QStringLiteral("EM"), hoy);
    // Replaces the value Nuevo read from the type, as a user typing over it would. The stored type
    // then continues from 50, not from its own earlier value.
    d->Consecutivo = QStringLiteral("00000050");
    Linea(*d, 101, 1, "10");
    ASSERT_EQ(Terminar(*d), TCapturaDocumentos::TGuardado::Guardado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EM'")), u"00000051");

    // The check returns both a flag and the complete text for the user, with the number that is in
    // use and a free one to take instead. The full text is compared, line break included.
    const TNumeroRegistrado usado = DocumentoRegistrado(*tr_, almacen_, QStringLiteral("EM  00000050"));
    EXPECT_TRUE(usado.Registrado);
    EXPECT_EQ(usado.Mensaje,
              QStringLiteral("El documento 'EM  00000050' ya aparece registrado en la base de datos, debe digitar otro "
                             "consecutivo.\r\nBasado en el ultimo consecutivo registrado se sugiere el siguiente "
                             "consecutivo: 'EM  00000051'"));
    EXPECT_FALSE(DocumentoRegistrado(*tr_, almacen_, QStringLiteral("EM  00000051")).Registrado);
    // Lines of another store code are not this store's.
    EXPECT_FALSE(DocumentoRegistrado(*tr_, almacen_ + 7, QStringLiteral("EM  00000050")).Registrado);

    // After 99999999 comes 00000000.
    Ejecutar({QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO = '99999999' WHERE TIPO = 'EN'")});
    // Nuevo comes after the UPDATE on purpose, since it copies the consecutive when it is called;
    // made earlier, the document would still carry the old number.
    auto e = Nuevo(true, QStringLiteral("EN"), hoy);
    Linea(*e, 101, 1, "10");
    ASSERT_EQ(Terminar(*e), TCapturaDocumentos::TGuardado::Guardado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EN'")), u"00000000");

    // A number taken since the header was filled: refused, then renumbered
    // from the type's consecutive.
    auto f = Nuevo(true, QStringLiteral("EM"), hoy);
    // Puts back the number that the first document of this test already stored, which has the same
    // effect as another user finishing first.
    f->Consecutivo = QStringLiteral("00000050");
    Linea(*f, 100, 1, "10");
    // The refusal leaves the captured line in the document. Terminar rolls back,
    // RenumerarDesdeTipo reads 00000051 from the type, and the second Terminar stores the same
    // line without capturing it again.
    ASSERT_EQ(Terminar(*f), TCapturaDocumentos::TGuardado::ConsecutivoEnUso);
    f->RenumerarDesdeTipo(*tr_);
    EXPECT_EQ(f->NumeroDocumento(), u"EM  00000051");
    ASSERT_EQ(Terminar(*f), TCapturaDocumentos::TGuardado::Guardado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'EM  00000051'")),
              u"1");
}

// Exits are checked against the stock on their own date and against the movements after it. Each
// part starts from what the previous ones left, so the quantities have to be followed from the
// top: 5, then 4.
TEST_F(Documento, SalidasYExistencias) {
    const QDate hoy = QDate::currentDate();
    // Gives product 101 a stock of 5 by a row written straight into the table, without passing
    // through the class under test.
    Ejecutar({prueba::EntradaDirecta(QStringLiteral("EB  00000090"), hoy.toString(Qt::ISODate), 5)});
    // Two lines of one product over its stock: listed once, summed; nothing stored.
    auto d = Nuevo(false, QStringLiteral("SB"), hoy);
    // Each line alone fits in the stock of 5, but together they ask for 7. A check made line by
    // line would let both through.
    Linea(*d, 101, 3, "100");
    Linea(*d, 101, 4, "100");
    ASSERT_EQ(Terminar(*d, hoy), TCapturaDocumentos::TGuardado::SinExistencia);
    ASSERT_EQ(d->Faltantes().size(), 1);
    EXPECT_EQ(d->Faltantes().front().Nombre, u"PANELA");
    // Cantidad is the sum asked for, 3 plus 4, and not the 2 units that are short.
    EXPECT_EQ(d->Faltantes().front().Cantidad, M(7));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'SB'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'SB'")), u"00000001");

    // An exit of -3 passed the stock check and was stored as an exit of negative value: it is an exit of 1.
    auto e = Nuevo(false, QStringLiteral("SB"), hoy);
    // The quantity is turned into 1 in the line itself, so the stock check and the stored row both
    // work with the same figure.
    Linea(*e, 101, -3, "100");
    ASSERT_EQ(Terminar(*e, hoy), TCapturaDocumentos::TGuardado::Guardado);
    // An exit is read back with a negative quantity and class S. One unit leaves, and the stock
    // goes from 5 to 4.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, CLASE FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'SB'")),
              QStringList{QStringLiteral("-1|S")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(101, 1, 'TODAY')")).toDouble(), 4);

    // An earlier exit that a later day's movements would leave negative (the
    // later days were summed in the order the engine gave them, not by date).
    Ejecutar({prueba::EntradaDirecta(QStringLiteral("EB  00000091"), QStringLiteral("2024-01-10"), 2),
              QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                             "SUBCODIGO, CLASE, CANTIDAD, TIPO) VALUES ('SB  00000092', '2024-01-20', 1, 1, 101, 1, "
                             "'S', 2, 'SB')")});
    // On January 15 there are 2 units, from the entry of the 10th. Taking 1 leaves 1, enough for
    // that day, but the exit of 2 on the 20th would then end at -1.
    auto f = Nuevo(false, QStringLiteral("SB"), QDate(2024, 1, 15));
    EXPECT_EQ(f->ValidarExistencia(*tr_, 101, 1, M(1), hoy), TExistencia::NegativaPosterior);
    EXPECT_EQ(MensajeExistencia(TExistencia::NegativaPosterior),
              u"El articulo presenta existencias negativas en fechas posteriores a la elaboración de la salida.");
    // With nothing taken, the 2 units cover the later exit exactly and the balance reaches zero,
    // which is not negative.
    EXPECT_EQ(f->ValidarExistencia(*tr_, 101, 1, M(0), hoy), TExistencia::Suficiente);
    // Today's stock is 5 - 1 + 2 - 2 = 4, so 5 is refused and 4, the whole stock, is accepted.
    // None of these calls stores anything, so they do not affect one another.
    auto g = Nuevo(false, QStringLiteral("SB"), hoy);
    EXPECT_EQ(g->ValidarExistencia(*tr_, 101, 1, M(5), hoy), TExistencia::Insuficiente);
    EXPECT_EQ(g->ValidarExistencia(*tr_, 101, 1, M(4), hoy), TExistencia::Suficiente);
}

// Stores an entry, loads it into a second object as a modification, then changes, deletes and adds
// lines. The audit has to tell each change in words, and the stored rows have to match the edited
// lines.
TEST_F(Documento, ModificacionDejaAuditoriaYReemplazaLasLineas) {
    // A fixed date in the past shows that the audit keeps the document's own date and not the day
    // of the modification.
    const QDate fecha(2024, 3, 7);
    auto d = Nuevo(true, QStringLiteral("EN"), fecha);
    Linea(*d, 101, 2.5, "1000");
    Linea(*d, 100, 1, "50");
    ASSERT_EQ(Terminar(*d), TCapturaDocumentos::TGuardado::Guardado);

    // Built without Nuevo, because a modification takes its number from the stored document and
    // not from the type.
    TCapturaDocumentos m(true);
    m.Almacen = almacen_;
    m.Usuario = 1;
    m.Clase = QStringLiteral("EB");
    // The 2550 is the value before the change, 2.5 times 1000 plus 50. It is passed in by the
    // caller and reappears in each audit row, although the modified document adds up to 3660.
    m.CargarModificacion(*tr_, M(2550), fecha, QStringLiteral("COMPRA"), QStringLiteral("EN  00000001"));
    ASSERT_EQ(m.CdsCaptura.RecordCount(), 2);
    // The counter continues from the stored lines, so that a line added now cannot receive a
    // number already used in the document.
    EXPECT_EQ(m.ContadorLineas(), 2);
    m.Concepto = QStringLiteral("COMPRA CORREGIDA");
    ASSERT_TRUE(m.CdsCaptura.Locate(QStringLiteral("CODIGO"), {101}));
    // Quantity and price are changed in two separate posts, and each post leaves its own audit
    // entry. Changing both before a single Post would not give the two texts expected below.
    m.CdsCaptura.Edit();
    m.CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(3);
    m.CdsCaptura.Post();
    m.CdsCaptura.Edit();
    m.CdsCaptura.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(M(1200));
    m.CdsCaptura.Post();
    ASSERT_TRUE(m.CdsCaptura.Locate(QStringLiteral("CODIGO"), {100}));
    // Product 100 is removed and then captured again as a new line. This is one deletion and one
    // addition for the audit, even though the product is the same.
    m.EliminarLinea();
    m.IniciarLineas();
    ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {100}));
    m.CopiarProducto(*tr_, productos_);
    // The quantity is not entered here: the new line already comes with 1, which is what the audit
    // and the stored row show.
    m.CdsCaptura.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(M(60));
    m.CdsCaptura.Post();
    // The deleted line had number 2, and the number is not given out again; the new line gets 3.
    EXPECT_EQ(m.CdsCaptura.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 3);
    // Nothing is written before the document is finished.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BORRADO_ANULADO")), u"0");
    ASSERT_EQ(m.Guardar(*tr_, true, QDate::currentDate()), TCapturaDocumentos::TGuardado::Guardado);
    tr_->CommitRetaining();

    // Two changes, one deletion and one addition make four rows with identical header data: the
    // old date and value, user 1 and operation M.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, FECHA, VALOR, USUARIO, OPERACION FROM BORRADO_ANULADO")),
              QStringList(4, QStringLiteral("EN  00000001|2024-03-07 00:00:00|2550|1|M")));
    const QStringList motivos = Filas(QStringLiteral("SELECT MOTIVO FROM BORRADO_ANULADO"));
    // The text of a change has a place for the quantity and one for the price, joined by dashes.
    // When only the price changes the quantity's place stays empty, which explains the two dashes
    // in a row in the second text.
    EXPECT_EQ(motivos,
              (QStringList{QStringLiteral("En el artículo:PANELA - Se cambio la cantidad de 2.5 a 3 - "),
                           QStringLiteral("En el artículo:PANELA -  - Se cambio el precio unitario de 1000 a "
                                          "1200"),
                           QStringLiteral("Se elimino el registro: Articulo: ARROZ Cantidad: 1 Precio "
                                          "unitario: 50"),
                           QStringLiteral("Nuevo registro: Articulo: ARROZ Cantidad: 1 Precio unitario: 60")}));
    // The value is worked out again from the edited line, 3 times 1200, and the new concept
    // reaches the unchanged header of both rows. Line numbers 1 and 3 stay as they are, with a
    // gap.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CONSECUTIVO, CODIGO, CANTIDAD, VALOR_TOTAL, CONCEPTO FROM "
                             "TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'EN  00000001' ORDER BY CONSECUTIVO")),
        (QStringList{QStringLiteral("1|101|3|3600|COMPRA CORREGIDA"), QStringLiteral("3|100|1|60|COMPRA CORREGIDA")}));
    // A modification takes no new number.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EN'")), u"00000002");
}

// The prices were updated line by line after the document was committed: a
// failing proposal left the earlier lines' prices changed.
TEST_F(Documento, UnPrecioQueFallaNoCambiaNingunPrecio) {
    // Both products go through a stored document first, because the price proposals in
    // CdsPrecioVenta are read after it has been finished.
    auto d = Nuevo(true, QStringLiteral("EN"), QDate::currentDate());
    Linea(*d, 101, 1, "1000");
    Linea(*d, 100, 1, "1000");
    ASSERT_EQ(Terminar(*d), TCapturaDocumentos::TGuardado::Guardado);
    TClientDataSet& p = d->CdsPrecioVenta;
    ASSERT_EQ(p.RecordCount(), 2);
    // The fixture: the store refuses a price of 13.
    Ejecutar({QStringLiteral("CREATE EXCEPTION E_PRECIO_PRUEBA 'precio rechazado'"),
              QStringLiteral("CREATE TRIGGER PRODUCTO_PRECIO_PRUEBA FOR PRODUCTO BEFORE UPDATE AS BEGIN "
                             "IF (NEW.PRECIO_UNITARIO = 13) THEN EXCEPTION E_PRECIO_PRUEBA; END")});
    // Product 101 gets a price the store accepts and product 100 the one the trigger refuses, so
    // the failure comes while a good price is pending in the same transaction.
    for (p.First(); !p.Eof(); p.Next()) {
        p.Edit();
        p.FieldByName(QStringLiteral("PRECIO_VENTA"))
            .SetAsCurrency(p.FieldByName(QStringLiteral("CODIGO")).AsInteger() == 101 ? M(2500) : M(13));
        p.Post();
    }
    // The exception passes through to the caller, who must roll back. The method does not commit
    // between lines; if it did, 101 would already show 2500 in the check that follows.
    EXPECT_THROW(d->ActualizarSaldosYPrecios(*tr_), fb::Error);
    tr_->RollbackRetaining();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO IN (100, 101) ORDER BY "
                                   "CODIGO")),
              (QStringList{QStringLiteral("100|3000"), QStringLiteral("101|2000")}));
    // The document itself stays stored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'EN  00000001'")),
              u"2");

    // The proposals survive the failure, so the same document can be tried again. The first row is
    // product 101, the first one captured, and the second loses its refused 13 for a zero amount,
    // which the trigger lets pass.
    p.First();
    p.Edit();
    p.FieldByName(QStringLiteral("PRECIO_VENTA")).SetAsCurrency(M(2500));
    p.Post();
    p.Next();
    p.Edit();
    p.FieldByName(QStringLiteral("PRECIO_VENTA")).SetAsCurrency(Moneda());
    p.Post();
    d->ActualizarSaldosYPrecios(*tr_);
    tr_->CommitRetaining();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO = 101")), u"2500");
}

// The list offers ARROZ and PANELA but leaves out the kit ANCHETA. The same test covers the
// features of a product and the user's permission to see costs.
TEST_F(Documento, ListaDeProductosSinKitsYCaracteristicas) {
    QStringList nombres;
    for (productos_.First(); !productos_.Eof(); productos_.Next())
        nombres << productos_.FieldByName(QStringLiteral("NOMBRE")).AsString();
    EXPECT_TRUE(nombres.contains(u"ARROZ"_qs));
    EXPECT_TRUE(nombres.contains(u"PANELA"_qs));
    EXPECT_FALSE(nombres.contains(u"ANCHETA"_qs));
    // Sorted by the search column.
    EXPECT_LT(nombres.indexOf(u"ARROZ"_qs), nombres.indexOf(u"PANELA"_qs));
    const TCaracteristicasProducto c = LeerCaracteristicas(*tr_, 100, 1);
    // The slots are indexed below, so a wrong size has to stop the test here instead of reading
    // past the end.
    ASSERT_EQ(c.Valores.size(), 10);
    EXPECT_EQ(c.Valores[0], u"DIANA");
    EXPECT_EQ(c.Nombres[0], u"MARCA");
    EXPECT_TRUE(c.Visible[0]);

    // The UPDATE has no WHERE and reaches all the users. User 1 still sees the costs in spite of
    // the N, while user 2 does not; a NULL counts as permission.
    Ejecutar({QStringLiteral("UPDATE USUARIO SET MOSTRAR_COSTOS_INVENTARIO = 'N'")});
    EXPECT_TRUE(MostrarCostosInventario(*tr_, 1));
    EXPECT_FALSE(MostrarCostosInventario(*tr_, 2));
    Ejecutar({QStringLiteral("UPDATE USUARIO SET MOSTRAR_COSTOS_INVENTARIO = NULL")});
    EXPECT_TRUE(MostrarCostosInventario(*tr_, 2));
}

// Two back-office clients on one store through the loopback server finish
// an entry of the same automatic type at once.
class DosClientes : public prueba::DosClientesBackroom {
protected:
    // Puts the same seed as the Documento fixture into the store that both clients will share.
    void Preparar() override {
        for (const QString& s : prueba::SentenciasTiendaInventario())
            prueba::Ejecutar(inst_.BaseTienda(), s);
    }
    // Does for one client what Nuevo and Linea do in the other fixture, through the transaction it
    // is given. Called for both clients before either saves, it hands both the same consecutive.
    std::unique_ptr<TCapturaDocumentos> Entrada(TTransaccionPantalla& p) {
        auto d = std::make_unique<TCapturaDocumentos>(true);
        const TTipoDocumentoInventario t = LeerTipoDocumento(p.Transaccion(), QStringLiteral("EN"));
        d->Almacen = 1;
        d->Tipo = t.Tipo;
        d->Consecutivo = t.Consecutivo;
        d->Clase = t.Clase;
        d->Fecha = QDate::currentDate();
        d->IniciarLineas();
        TClientDataSet productos;
        CargarProductosInventario(p.Transaccion(), productos);
        // An EXPECT and not an ASSERT, because a function that returns a value cannot use the
        // fatal form.
        EXPECT_TRUE(productos.Locate(QStringLiteral("CODIGO"), {101}));
        d->CopiarProducto(p.Transaccion(), productos);
        d->CdsCaptura.Post();
        return d;
    }
};

// Nothing locked between the number check and the insert: both clients
// stored "EN  00000001".
TEST_F(DosClientes, DosEntradasDelMismoTipoTomanNumerosDistintos) {
    QUORVI_REQUIERE_SERVIDOR();
    auto x = Entrada(*pa_);
    auto y = Entrada(*pb_);
    // The precondition of the whole test: without equal numbers there is nothing to fight over,
    // and the rest would prove nothing.
    ASSERT_EQ(x->NumeroDocumento(), y->NumeroDocumento());
    // Saved but not confirmed, so the first client's transaction keeps its hold on the type's row
    // until Confirmar.
    ASSERT_EQ(x->Guardar(pa_->Transaccion(), false, QDate::currentDate()), TCapturaDocumentos::TGuardado::Guardado);
    // The second finishes while the first still holds the type.
    auto segundo =
        std::async(std::launch::async, [&] { return y->Guardar(pb_->Transaccion(), false, QDate::currentDate()); });
    // Still running after 300 milliseconds means the second Guardar is blocked. A result by then
    // would mean that it had gone ahead without waiting for the first.
    EXPECT_EQ(segundo.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    pa_->Confirmar();
    // Once released, the second client must look at the number again and find it taken. Calling
    // get also ends the other thread's work, so pb_ is used from this thread alone from here on.
    EXPECT_EQ(segundo.get(), TCapturaDocumentos::TGuardado::ConsecutivoEnUso);
    // The refused attempt is undone before the type is read again, and then the document is saved
    // with number 2. Its captured line is still in the object.
    pb_->Deshacer();
    y->RenumerarDesdeTipo(pb_->Transaccion());
    ASSERT_EQ(y->Guardar(pb_->Transaccion(), false, QDate::currentDate()), TCapturaDocumentos::TGuardado::Guardado);
    pb_->Confirmar();
    EXPECT_EQ(prueba::Filas(inst_.BaseTienda(),
                            QStringLiteral("SELECT DISTINCT DOCUMENTO FROM TRANSACCIONES_INVENTARIO ORDER BY 1")),
              (QStringList{QStringLiteral("EN  00000001"), QStringLiteral("EN  00000002")}));
    // Two documents move the type from 1 to 3; the refused attempt used up no number.
    EXPECT_EQ(prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE "
                                                               "TIPO = 'EN'")),
              u"00000003");
}

}  // namespace
