// What the entry and exit capture adds to a line and to a stored document,
// offscreen through the menu on copies of the shared install: the scale of
// the back-office machine (COM1 pointed at a socat pair whose other end a
// fake scale answers), the sale-price dialog and the products' new prices,
// and the supplier notebook entry with its quick supplier and its check.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/TablaBD.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaPrecio.h"
#include "backoffice/inventory/UntPsCuadernoProveedores.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "platform/PuertoSerie.h"
#include "platform/Reloj.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/support/BasculaFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "till/capture/EntradaLinea.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace datos;

namespace {

// The tests drive real widgets, so a Qt environment is registered for the whole program. Extras
// opens the capture form and reads its grid and dataset; Bascula adds a serial pair on top of it,
// Precio the typing of a percentage, and Cuaderno two suppliers and a stopped clock. Messages
// gather in mensajes_ as "kind | text", so a test that compares the exact list clears it first.
// Modal dialogs are handled from a zero timer queued before the call that opens them, because that
// call does not return until the dialog closes.
QUORVI_ENTORNO(new prueba::EntornoQt);

class Extras : public prueba::PruebaCaptura {
protected:
    // Option 1266 expects a document of type "EN" and any other option one of "SB". The result can
    // be null, so callers assert it before use. Tests that finish the document hold it in a
    // QPointer, since the form destroys itself then.
    TFrmPsCapturaDocumentos* Abrir(int opcion = 1266) {
        return AbrirCaptura<TFrmPsCapturaDocumentos>(opcion,
                                                     opcion == 1266 ? QStringLiteral("EN") : QStringLiteral("SB"));
    }
    void Producto(TFrmPsCapturaDocumentos* f, int codigo) { ProductoGrilla(f->ViewCaptura(), codigo); }
    void Linea(TFrmPsCapturaDocumentos* f, int codigo, const QString& cantidad, const QString& precio) {
        LineaGrilla(f->ViewCaptura(), codigo, cantidad, precio);
    }
    // Reads the current row of the capture dataset as text. Where the decimals matter the tests
    // read the field with AsFloat instead.
    static QString Campo(TFrmPsCapturaDocumentos* f, const char* campo) {
        return f->Documento().CdsCaptura.FieldByName(QLatin1String(campo)).AsString();
    }
    // With no field selected the result is an empty string, so a comparison with a column name
    // fails cleanly instead of reading through a null pointer.
    static QString CampoGrilla(TFrmPsCapturaDocumentos* f) {
        const TField* c = f->ViewCaptura()->SelectedField();
        return c ? c->FieldName() : QString();
    }
};

// ---- Scale ------------------------------------------------------------------------------------

class Bascula : public Extras {
protected:
    // The base goes first because the pair is created inside carpeta_. A failed assertion here
    // keeps googletest from running the test body, so no test reads a scale over a pair that is
    // not ready.
    void SetUp() override {
        Extras::SetUp();
        par_ = std::make_unique<prueba::ParSerie>(carpeta_);
        ASSERT_TRUE(par_->Listo()) << "socat no creó el par";
        ASSERT_TRUE(par_->Conectar(1));
    }
    // The pair is released before the base clean-up, as it was built on carpeta_. Resetting an
    // empty pointer does nothing, so this also holds when SetUp stopped early.
    void TearDown() override {
        par_.reset();
        Extras::TearDown();
    }
    // The text is pasted into the statement, so it must not hold a single quote. If till 1 has no
    // row the update changes nothing and gives no error.
    void Parametros(const QString& cadena) {
        Ejecutar(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '%1' WHERE CODIGO = 1").arg(cadena));
    }
    // The program opens the A end through COM1, and the fake scale answers on the B end.
    std::unique_ptr<prueba::ParSerie> par_;
};

TEST_F(Bascula, ElPuertoSeConfiguraDesdeLaCajaUno) {
    // Without this row the updates below would touch nothing and the checks would be reading the
    // default string.
    ASSERT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAJA WHERE CODIGO = 1")), u"1");
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    Parametros(QStringLiteral("0;6;3;2;0;3;,;1;"));
    // Starts with a value so that the empty string expected below proves InicializarPuerto wrote
    // to it. The string set above ends in a semicolon, which leaves its last field, the command,
    // empty.
    QString comando = QStringLiteral("x");
    f->InicializarPuerto(comando);
    QSerialPort& p = f->PuertoBascula;
    EXPECT_EQ(p.portName(), par_->A());
    EXPECT_EQ(p.baudRate(), 9600);
    EXPECT_EQ(p.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(p.parity(), QSerialPort::NoParity);
    EXPECT_EQ(p.stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(p.flowControl(), QSerialPort::NoFlowControl);
    EXPECT_EQ(comando, QString());
    // InicializarPuerto configures the port and leaves it closed; opening it belongs to the
    // reading.
    EXPECT_FALSE(p.isOpen());

    // Without a row for till 1 the default string.
    Ejecutar(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '2;10;3;2;0;1;' WHERE CODIGO = 1"));
    // The same transaction asks before and after the row is deleted, so the function has to look
    // at the table again on the second call and not repeat the string it found first.
    fb::Transaction& tr = f->Datos().Transaccion();
    EXPECT_EQ(ParametrosBasculaInventario(tr), u"2;10;3;2;0;1;");
    Ejecutar(QStringLiteral("DELETE FROM CAJA WHERE CODIGO = 1"));
    EXPECT_EQ(ParametrosBasculaInventario(tr), plataforma::kParametrosBascula);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Bascula, LecturasDeLaBascula) {
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    const QString sinPeso = QStringLiteral("Información | ") + kMensajeSinPeso;
    // Answers that carry text but no digit. The case using them expects the reader to give up
    // after kIntentosPesoInventario requests, with a single message.
    const QStringList sinDigitos(6, QStringLiteral("ST,GS"));
    // The last field of parametros is what the scale must receive, and the one before it divides
    // the reading: "1250" with 1000 gives 1.25. An unusable number such as "1.2.5" or "-0.500"
    // gives 0 in silence after one request, while silence or digitless answers give 0 with a
    // message. The 'x' in the bad string stops the reading before anything is requested, hence 0
    // requests.
    const struct {
        const char* nombre;
        const char* parametros;
        QStringList respuestas;
        double peso;
        QStringList mensajes;
        int pedidos;
        const char* recibido;
    } casos[] = {
        {"con signo y unidad", "0;6;3;2;0;3;.;1;P", {QStringLiteral("ST,GS,+0001.250kg")}, 1.25, {}, 1, "P"},
        {"con factor", "0;6;3;2;0;3;.;1000;W", {QStringLiteral("1250\r")}, 1.25, {}, 1, "W"},
        {"dos puntos", "0;6;3;2;0;3;.;1;P", {QStringLiteral("1.2.5")}, 0, {}, 1, "P"},
        // The sign was dropped: a negative reading weighed half a kilo.
        {"negativa", "0;6;3;2;0;3;.;1;P", {QStringLiteral("-0.500")}, 0, {}, 1, "P"},
        {"muda", "0;6;3;2;0;3;.;1;P", {}, 0, {sinPeso}, 1, "P"},
        // Answers without a weight were read for ever, holding the screen.
        {"siempre sin digitos", "0;6;3;2;0;3;.;1;P", sinDigitos, 0, {sinPeso}, kIntentosPesoInventario, "P"},
        {"cadena errada",
         "0;x;3;2;0;3;.;1;P",
         {QStringLiteral("1.000")},
         0,
         {QStringLiteral("Error | 'x' no es un valor entero válido")},
         0,
         "P"},
    };
    // One form serves all the cases, and each changes the string while it is open, so CapturarPeso
    // has to take its parameters from the table at every reading.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Parametros(QLatin1String(c.parametros));
        // The scale must be listening before CapturarPeso sends its request. It is destroyed at
        // the end of the iteration, which frees the B end for the next case.
        prueba::BasculaFalsa bascula(par_->B(), c.respuestas);
        ASSERT_TRUE(bascula.Abierta());
        mensajes_.clear();
        EXPECT_DOUBLE_EQ(f->CapturarPeso(), c.peso);
        EXPECT_EQ(mensajes_, c.mensajes);
        EXPECT_EQ(bascula.Pedidos(), c.pedidos);
        // With no request expected there is nothing to compare, so the "P" in the bad-string row
        // goes unused.
        if (c.pedidos > 0) {
            EXPECT_EQ(bascula.Recibido(), QByteArray(c.recibido));
        }
        // Checked after failed readings too: a port left open by one case would still be held when
        // the next one starts.
        EXPECT_FALSE(f->PuertoBascula.isOpen());
    }
}

TEST_F(Bascula, ElProductoPesadoTomaSuCantidadDeLaBascula) {
    // Marked before the form opens, so product 101 counts as weighed from the first time it is
    // entered.
    Ejecutar(QStringLiteral("UPDATE PRODUCTO SET PESABLE = 'S' WHERE CODIGO = 101"));
    Parametros(QStringLiteral("0;6;3;2;0;3;.;1;P"));
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    {
        // No answer: both messages, quantity 0 and the quantity cell.
        prueba::BasculaFalsa bascula(par_->B(), {});
        // Entering a weighed product starts the reading by itself. The list is compared in order:
        // first the message of the reading, the same one CapturarPeso gives for a mute scale, then
        // the one saying the weight was not read.
        Producto(f, 101);
        EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Información | ") + kMensajeSinPeso,
                                          QStringLiteral("Información | ") + kMensajePesoNoLeido}));
        EXPECT_EQ(Campo(f, "CANTIDAD"), u"0");
        EXPECT_EQ(CampoGrilla(f), u"CANTIDAD");
    }
    {
        // F11 in the quantity cell reads again; the weight goes on to the price.
        mensajes_.clear();
        prueba::BasculaFalsa bascula(par_->B(), {QStringLiteral("ST,GS  1.23456kg")});
        Tecla(f->ViewCaptura(), Qt::Key_F11);
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        // The reading 1.23456 is kept with four decimals, so it becomes 1.2346. The letters and
        // blanks before the number and the unit after it are skipped.
        EXPECT_DOUBLE_EQ(f->Documento().CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1.2346);
        // A weight that was read fills the quantity, so the cursor moves past it; after the failed
        // reading above it stayed in the quantity cell for typing or another F11.
        EXPECT_EQ(CampoGrilla(f), u"PRECIO_UNITARIO");
    }
    {
        // A product that is not weighed asks nothing of the scale.
        Escribir(f->ViewCaptura(), QStringLiteral("100"));
        // This scale has a weight ready, so zero requests means that it was not asked, not that it
        // failed to answer.
        prueba::BasculaFalsa bascula(par_->B(), {QStringLiteral("9.000")});
        Producto(f, 100);
        EXPECT_EQ(bascula.Pedidos(), 0);
        EXPECT_EQ(CampoGrilla(f), u"CANTIDAD");
    }
}

// ---- Sale price --------------------------------------------------------------------------------

// 12.5 % of 1000 gives 1125, a tie at the ten: it goes to the even one.
TEST(PrecioVenta, MargenIncrementoYRedondeo) {
    // Type 0 adds the percentage to the cost: 1000 x 1.30 = 1300. Type 1 takes it as a share of
    // the sale price: 1000 / (1 - 0.30) = 1428.57... The rounding is a power of ten: 0 gives 1429,
    // 2 gives 1400, -1 gives 1428.6 and -2 gives 1428.57. With 99.99 the divisor is 0.0001, so
    // 1000 becomes 10,000,000.
    const struct {
        double porcentaje;
        int tipo, redondeo;
        double precio;
    } casos[] = {{30, 0, 0, 1300},    {30, 1, 0, 1429},   {30, 1, 2, 1400}, {30, 1, -2, 1428.57},
                 {30, 1, -1, 1428.6}, {12.5, 0, 1, 1120}, {0, 0, 3, 1000},  {99.99, 1, 3, 10000000}};
    for (const auto& c : casos)
        EXPECT_EQ(PrecioVentaCalculado(Moneda::DesdeDouble(1000), c.porcentaje, c.tipo, c.redondeo),
                  Moneda::DesdeDouble(c.precio))
            << c.porcentaje << " " << c.tipo << " " << c.redondeo;
}

class Precio : public Extras {
protected:
    // The percentage typed and left.
    static void Porcentaje(TFrmPsCapturaPrecio* d, const QString& texto) {
        d->EdtPorcentaje()->setText(texto);
        // In Qt, setText does not emit editingFinished, so the signal is sent by hand to make the
        // dialog recalculate as if the user had left the field.
        emit d->EdtPorcentaje()->editingFinished();
        prueba::Esperar();
    }
};

TEST_F(Precio, LaPropuestaDelDialogoEsElPrecioDelProductoAlTerminar) {
    // The entries are dated yesterday so that both products already have a cost when the capture
    // opens. No price is typed for product 101 below, so the base value of 1,000.00 comes from its
    // entry here.
    const QDate ayer = plataforma::Hoy().addDays(-1);
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000099"), ayer, 101, "E", "EB", 1, 1000, 1));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000099"), ayer, 100, "E", "EB", 1, 200, 2));
    // A QPointer turns null when the form is destroyed, which is what the end of the test checks;
    // a plain pointer would be left dangling.
    QPointer<TFrmPsCapturaDocumentos> f = Abrir();
    ASSERT_TRUE(f);
    TDBCaptura* g = f->ViewCaptura();
    // The form keeps one dialog for both lines: this same pointer is used again for product 100.
    // It is not touched once the form is gone.
    TFrmPsCapturaPrecio* d = f->FrmPsCapturaPrecio();
    ASSERT_NE(d, nullptr);
    Producto(f, 101);
    Escribir(g, QStringLiteral("2"));
    // The dialog is not modal: trigger returns with it visible and the grid still takes keys,
    // which lets the Enter below post the line behind it.
    f->MnuPrecioVenta()->trigger();
    prueba::Esperar();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), u"  Captura de precio de venta");
    EXPECT_EQ(d->LblValorBase()->text(), u"1,000.00");
    EXPECT_EQ(d->LblValorActual()->text(), u"2,000.00");
    // With no percentage given yet the proposal is the base value, not the product's current price
    // of 2,000.00.
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,000.00");
    // Enter in the price cell keeps the line and goes to the dialog.
    Tecla(g, Qt::Key_Return);
    EXPECT_EQ(f->Documento().CdsCaptura.State(), dsBrowse);
    EXPECT_TRUE(d->isVisible());

    Porcentaje(d, QStringLiteral("30"));
    // The position in this list is the rounding plus two: index 2 is rounding 0 and index 4 is
    // rounding 2. The three prices are the ones in the table of the calculation test: 1300, then
    // 1429 once the type changes, then 1400 at the hundred.
    d->CmbRedondear()->setCurrentIndex(2);  // "A la unidad"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,300.00");
    d->CmbTipoIncremento()->setCurrentIndex(1);  // "Rentabilidad"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,429.00");
    d->CmbRedondear()->setCurrentIndex(4);  // "A la centena"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,400.00");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // As a share of the sale price, 100 would divide by 1 - 1 = 0. The dialog warns once and puts
    // 99.99 in the field, which still leaves a divisor above zero.
    Porcentaje(d, QStringLiteral("100"));
    EXPECT_EQ(mensajes_.filter(kMensajeRentabilidad).size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(d->EdtPorcentaje()->text(), u"99.99");
    Porcentaje(d, QStringLiteral("30"));
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,400.00");
    // Enter in the sale price: back to the name cell of a new row.
    QTest::keyClick(d->EdtPrecioVenta(), Qt::Key_Return);
    prueba::Esperar();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(CampoGrilla(f), u"NOMBRE");
    // The new row is still being inserted and is not counted until it is posted, so the count
    // stays at 1 while the state is dsInsert.
    EXPECT_EQ(f->Documento().CdsCaptura.RecordCount(), 1);
    EXPECT_EQ(f->Documento().CdsCaptura.State(), dsInsert);

    // The next line's dialog starts from the last values; its price typed 0.
    Producto(f, 100);
    Escribir(g, QStringLiteral("1"));
    f->MnuPrecioVenta()->trigger();
    prueba::Esperar();
    EXPECT_EQ(d->EdtPorcentaje()->text(), u"30");
    EXPECT_EQ(d->CmbTipoIncremento()->currentIndex(), 1);
    EXPECT_EQ(d->CmbRedondear()->currentIndex(), 4);
    EXPECT_EQ(d->LblValorActual()->text(), u"3,000.00");
    Tecla(g, Qt::Key_Return);
    // A negative price was made 0 without a word, and one past the column
    // reached the engine: refused, the proposal back, the dialog still open.
    const QString propuesta = d->EdtPrecioVenta()->text();
    // Each refused text must leave exactly one error and put the proposal back, so the second text
    // starts from the same state as the first.
    for (const auto& [texto, mensaje] : {std::pair{"-5", kPrecioNegativo}, std::pair{"1e15", kPrecioMayor}}) {
        mensajes_.clear();
        d->EdtPrecioVenta()->setText(QLatin1String(texto));
        QTest::keyClick(d->EdtPrecioVenta(), Qt::Key_Return);
        prueba::Esperar();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + mensaje}) << texto;
        EXPECT_TRUE(d->isVisible()) << texto;
        EXPECT_EQ(d->EdtPrecioVenta()->text(), propuesta) << texto;
    }
    mensajes_.clear();
    // Zero is accepted and means no new price: product 100 still has its 3000 in the final query,
    // while product 101 has the 1400 accepted for it.
    d->EdtPrecioVenta()->setText(QStringLiteral("0"));
    QTest::keyClick(d->EdtPrecioVenta(), Qt::Key_Return);
    prueba::Esperar();

    // The replies are matched by the start of each question and must be in place before the Enter
    // that ends the capture, as both questions come up during that key. Answering no to the second
    // keeps the supplier notebook closed.
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("¿Desea ingresar"), mrNo}});
    Tecla(g, Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    // Prices are read once the document is finished and the form gone, the point by which the
    // dialog's proposals must be in the product table.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO IN (100, 101) ORDER BY "
                                   "CODIGO")),
              (QStringList{QStringLiteral("100|3000"), QStringLiteral("101|1400")}));
}

// ---- Supplier notebook -------------------------------------------------------------------------

class Cuaderno : public Extras {
protected:
    void SetUp() override {
        Extras::SetUp();
        Ejecutar(
            QStringLiteral("INSERT INTO PROVEEDOR (IDENTIFICACION, VERIFICACION, CLASE, NOMBRE) VALUES "
                           "('900123', '4', 'N', 'DISTRIBUIDORA ANDINA')"));
        Ejecutar(
            QStringLiteral("INSERT INTO PROVEEDOR (IDENTIFICACION, CLASE, NOMBRE) VALUES ('800555', 'N', "
                           "'LACTEOS DEL VALLE')"));
        // Several tests build the notebook dialog directly, without opening a capture form first,
        // so the main window is requested here and the test stops if there is none.
        ASSERT_NE(Principal(), nullptr);
    }
    // Totals of 1000 before tax and 190 of tax give the net of 1,190.00 checked later. Entrada
    // decides whether that net goes to the debit or the credit, and Modificacion whether an
    // existing link is looked for. The date is one day before the fixed clock, so the document's
    // date and the time of entry can be told apart.
    static TDocumentoCuaderno Documento(const char* numero, bool entrada, bool modificacion = false) {
        TDocumentoCuaderno d;
        d.Documento = QLatin1String(numero);
        d.ValorAntesIva = Moneda::DesdeDouble(1000);
        d.Iva = Moneda::DesdeDouble(190);
        d.Entrada = entrada;
        d.Modificacion = modificacion;
        d.Almacen = 1;
        d.Fecha = QDate(2026, 5, 9);
        d.Usuario = 1;
        return d;
    }
    // The entry panel filled and accepted.
    static void Llenar(TFrmPsCuadernoProveedores& c, const QString& proveedor, const QString& tipo,
                       const QString& numero) {
        // findText gives -1 for a name that is not listed, and that index leaves the combo without
        // a selection, so the name must match exactly. Accepting or cancelling is left to the
        // caller.
        c.CmbProveedor()->setCurrentIndex(c.CmbProveedor()->findText(proveedor));
        c.EdtTipoDocumento()->setText(tipo);
        c.EdtNumeroDocumento()->setText(numero);
    }
    // Columns are joined by bars and rows by a space, oldest first, so a single row in the result
    // also proves that there is no second one. The document must keep the two blanks between its
    // type and number.
    QString Notas(const QString& documento) {
        return Filas(QStringLiteral("SELECT PROVEEDOR, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, VALOR_ANTES_IVA, IVA, "
                                    "DEBITO, CREDITO FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN = '%1' ORDER BY "
                                    "FECHA")
                         .arg(documento))
            .join(u' ');
    }
    // As a member it is built before SetUp runs, so the set-up sees the same stopped time as the
    // tests. Its date is the due date the dialog proposes.
    plataforma::RelojFijo reloj_{QDateTime(QDate(2026, 5, 10), QTime(10, 0, 0, 250))};
};

TEST_F(Cuaderno, EntradaYSalidaEnElCuaderno) {
    // The expected row ends with debit and credit: an entry puts the net of 1190 in the debit, an
    // exit puts it in the credit.
    const struct {
        const char* documento;
        bool entrada;
        const char* fila;
    } casos[] = {{"EN  00000001", true, "900123|FAC|1234|1000|190|1190|0"},
                 {"SB  00000001", false, "900123|FAC|1234|1000|190|0|1190"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        TFrmPsCuadernoProveedores cuaderno(Documento(c.documento, c.entrada));
        EXPECT_EQ(cuaderno.windowTitle(), u"Cuaderno proveedores");
        EXPECT_FALSE(cuaderno.BtnAceptar()->isEnabled());
        EXPECT_EQ(cuaderno.EdtFechaVence()->date(), QDate(2026, 5, 10));
        EXPECT_EQ(cuaderno.EdtValorAntesIva()->text(), u"1,000.00");
        EXPECT_EQ(cuaderno.EdtIva()->text(), u"190.00");
        EXPECT_EQ(cuaderno.EdtNeto()->text(), u"1,190.00");
        // The due date before the supplier goes back to the supplier.
        cuaderno.show();
        cuaderno.activateWindow();
        // A widget has the focus only in an active window, hence show and activateWindow first.
        // The wait lets the dialog move the focus back before it is checked.
        cuaderno.EdtFechaVence()->setFocus();
        prueba::Esperar();
        EXPECT_TRUE(cuaderno.CmbProveedor()->hasFocus());
        Llenar(cuaderno, QStringLiteral("DISTRIBUIDORA ANDINA"), QStringLiteral("FAC"), QStringLiteral("1234"));
        cuaderno.EdtFechaVence()->setFocus();
        prueba::Esperar();
        EXPECT_TRUE(cuaderno.EdtFechaVence()->hasFocus());
        EXPECT_TRUE(cuaderno.BtnAceptar()->isEnabled());
        cuaderno.Aceptar();
        EXPECT_EQ(cuaderno.result(), QDialog::Accepted);
        EXPECT_EQ(Notas(QLatin1String(c.documento)), QLatin1String(c.fila));
    }
    // A second entry of the same document and date within the same second
    // (the clock stands still): both rows stored, one link.
    TFrmPsCuadernoProveedores otra(Documento("EN  00000001", true));
    Llenar(otra, QStringLiteral("DISTRIBUIDORA ANDINA"), QStringLiteral("REM"), QStringLiteral("77"));
    otra.Aceptar();
    EXPECT_EQ(mensajes_, QStringList());
    // With the clock stopped, two different FECHA values mean that the second entry was given
    // another time instead of clashing with the first.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(DISTINCT FECHA) FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN = "
                                   "'EN  00000001'")),
              u"2");
    // The link joins a document and a supplier, so the second note, with another type and number
    // but the same supplier, adds no link.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOP_DOCUMENTO, DOP_PROVEEDOR FROM DOCUMENTO_PROVEEDOR ORDER BY "
                                   "DOP_DOCUMENTO")),
              (QStringList{QStringLiteral("EN  00000001|900123"), QStringLiteral("SB  00000001|900123")}));
    // The document's own date is stored, not the clock's 10 May. The three rows are the two
    // entries and the exit.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_PROVEEDORES WHERE FECHA_MOVIMIENTO = '2026-05-09'")),
              u"3");
}

TEST_F(Cuaderno, UnDocumentoModificadoActualizaSuVinculoOMuestraLosVarios) {
    {
        TFrmPsCuadernoProveedores primera(Documento("EN  00000002", true));
        Llenar(primera, QStringLiteral("LACTEOS DEL VALLE"), QStringLiteral("FAC"), QStringLiteral("55"));
        primera.Aceptar();
    }
    // Linked once: that row takes the new totals.
    TDocumentoCuaderno modificado = Documento("EN  00000002", true, true);
    // The new totals give 2000 + 380 = 2380, which tells the updated row apart from the original
    // one of 1190.
    modificado.ValorAntesIva = Moneda::DesdeDouble(2000);
    modificado.Iva = Moneda::DesdeDouble(380);
    {
        // With a single link the constructor loads that note's supplier and number and shows the
        // changed totals, with nothing typed by the test.
        TFrmPsCuadernoProveedores una(modificado);
        EXPECT_FALSE(una.MostrandoVinculos());
        EXPECT_EQ(una.CmbProveedor()->currentText(), u"LACTEOS DEL VALLE");
        EXPECT_EQ(una.EdtNumeroDocumento()->text(), u"55");
        EXPECT_EQ(una.EdtNeto()->text(), u"2,380.00");
        // Cancelling the update asks; Cancel keeps the dialog.
        ResponderSegun({{QStringLiteral("El valor del documento"), mrCancel}});
        // The dialog is shown because isVisible would be false otherwise, whatever the answer. The
        // Cancel reply keeps it open, so Aceptar can then write the update.
        una.show();
        una.Cancelar();
        EXPECT_EQ(mensajes_.filter(QStringLiteral("¿Esta seguro que desea cancelar")).size(), 1);
        EXPECT_TRUE(una.isVisible());
        una.Aceptar();
    }
    EXPECT_EQ(Notas(QStringLiteral("EN  00000002")), u"800555|FAC|55|2000|380|2380|0");

    // Linked twice: the list instead, nothing entered, the checked link deleted.
    {
        // Built without the modification flag, so it adds a second note to the same document
        // instead of updating the first.
        TFrmPsCuadernoProveedores otra(Documento("EN  00000002", true));
        Llenar(otra, QStringLiteral("DISTRIBUIDORA ANDINA"), QStringLiteral("REM"), QStringLiteral("9"));
        otra.Aceptar();
    }
    // The message about several links comes from the constructor, so the list is cleared just
    // before it.
    mensajes_.clear();
    TFrmPsCuadernoProveedores varias(modificado);
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Información | ") + MensajeVinculosVarios(QStringLiteral("EN  00000002"))});
    ASSERT_TRUE(varias.MostrandoVinculos());
    QTableWidget* g = varias.GrdVinculos();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->horizontalHeaderItem(7)->text(), u"ELIMINAR");
    EXPECT_EQ(g->item(0, 5)->text(), u"LACTEOS DEL VALLE");
    EXPECT_EQ(g->item(0, 6)->text(), u"2,380.00");
    EXPECT_EQ(g->item(1, 7)->checkState(), Qt::Unchecked);
    // In list mode accepting neither adds nor changes a note, although the dialog was given new
    // totals: two rows remain.
    varias.Aceptar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_PROVEEDORES")), u"2");
    // Row 1 is the second note. Deleting acts on checked rows, so the first note stays with its
    // 2380.
    g->item(1, 7)->setCheckState(Qt::Checked);
    varias.Eliminar();
    EXPECT_EQ(Notas(QStringLiteral("EN  00000002")), u"800555|FAC|55|2000|380|2380|0");
}

TEST_F(Cuaderno, ProveedorRapidoDesdeElCuaderno) {
    TFrmPsCuadernoProveedores cuaderno(Documento("EN  00000003", true));
    const int antes = cuaderno.CmbProveedor()->count();
    // Holds a failure until the timer proves that it found the dialog. Later steps overwrite
    // earlier ones, so the text left is that of the last step that failed.
    QString problema = QStringLiteral("sin diálogo");
    // Crear blocks while its dialog is open, so the steps run inside the dialog's own event loop.
    // The local variable can be captured by reference because Crear returns before it goes out of
    // scope.
    QTimer::singleShot(0, [this, &problema] {
        auto* crear = qobject_cast<TFrmPsCrearProveedor*>(QApplication::activeModalWidget());
        if (!crear)
            return;
        problema.clear();
        if (crear->windowTitle() != u"Crear proveedor" || crear->CmbClase()->count() != 12 ||
            crear->CmbClase()->itemText(11) != u"PPT (Permiso Protección Temporal)")
            problema = QStringLiteral("clases");
        // An identification that exists is refused as the class is entered.
        crear->EdtIdentificacion()->setFocus();
        // The letter is dropped while typing, which leaves 900123, the supplier inserted in SetUp.
        // That makes the duplicate check fire on the next change of focus.
        QTest::keyClicks(crear->EdtIdentificacion(), QStringLiteral("90a0123"));
        if (crear->EdtIdentificacion()->text() != u"900123")
            problema = QStringLiteral("solo digitos");
        crear->CmbClase()->setFocus();
        prueba::Esperar();
        if (mensajes_ != QStringList{QStringLiteral("Advertencia | ") + kMensajeProveedorExiste} ||
            !crear->EdtIdentificacion()->text().isEmpty())
            problema = QStringLiteral("repetido: ") + mensajes_.join(u'\n');
        // A new one is posted and listed.
        crear->EdtIdentificacion()->setText(QStringLiteral("700111"));
        crear->EdtVerificacion()->setText(QStringLiteral("2"));
        // The class is chosen by its stored code, not by its label, and "C" is what the inserted
        // row must hold.
        crear->CmbClase()->setCurrentIndex(crear->CmbClase()->findData(QStringLiteral("C")));
        if (crear->BtnAceptar()->isEnabled())
            problema = QStringLiteral("aceptar sin nombre");
        crear->EdtNombres()->setText(QStringLiteral("PEDRO PEREZ"));
        if (!crear->Aceptar())
            problema = QStringLiteral("no aceptado");
    });
    cuaderno.Crear();
    EXPECT_EQ(problema, QString());
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDENTIFICACION, VERIFICACION, CLASE, NOMBRE FROM PROVEEDOR WHERE "
                                   "IDENTIFICACION = '700111'")),
              QStringList{QStringLiteral("700111|2|C|PEDRO PEREZ")});
    // Compared with the earlier count because the shared install may bring suppliers of its own.
    EXPECT_EQ(cuaderno.CmbProveedor()->count(), antes + 1);
    EXPECT_GE(cuaderno.CmbProveedor()->findText(QStringLiteral("PEDRO PEREZ")), 0);
}

TEST_F(Cuaderno, VerificacionDelDocumentoYCancelacion) {
    Ejecutar(
        QStringLiteral("INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, TIPO_DOCUMENTO, "
                       "NUMERO_DOCUMENTO, USUARIO) VALUES (1, '900123', '2026-05-01 08:00:00', 'FAC', '1234', 1)"));
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    // Type and number must both match the stored note: 1235 differs in the number and REM in the
    // type, and both are reported as not existing.
    const struct {
        const char* tipo;
        const char* numero;
        QString mensaje;
    } casos[] = {{"FAC", "1234", QStringLiteral("Advertencia | ") + kMensajeDocumentoDigitado},
                 {"FAC", "1235", QStringLiteral("Información | ") + kMensajeDocumentoNoExiste},
                 {"REM", "1234", QStringLiteral("Información | ") + kMensajeDocumentoNoExiste}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        mensajes_.clear();
        // Runs inside the modal dialog that trigger opens. Closing it at the end is what lets
        // trigger return.
        QTimer::singleShot(0, [&c] {
            auto* v = qobject_cast<TFrmPsVerificaPro*>(QApplication::activeModalWidget());
            if (!v)
                return;
            v->EdtTipoDocumento()->setText(QLatin1String(c.tipo));
            v->EdtNumeroDocumento()->setText(QLatin1String(c.numero));
            v->Verificar();
            v->close();
        });
        f->MnuVerificarProveedor()->trigger();
        prueba::Esperar();
        EXPECT_EQ(mensajes_, QStringList{c.mensaje});
    }

    // "Cancelar" rolls back the notebook's own work, never another screen's.
    TTransaccionPantalla otra(DMGlobal());
    TTablaBD& t = otra.Tabla(TTablaGlobal::Proveedor);
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("IDENTIFICACION")).SetAsString(QStringLiteral("600222"));
    t.FieldByName(QStringLiteral("CLASE")).SetAsString(QStringLiteral("C"));
    t.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("PENDIENTE"));
    // Post leaves the supplier pending in this transaction until Confirmar. If the notebook's
    // Cancelar rolled back this work too, the name would be missing from the query after the
    // commit.
    t.Post();
    {
        TFrmPsCuadernoProveedores cuaderno(Documento("EN  00000004", true));
        Llenar(cuaderno, QStringLiteral("DISTRIBUIDORA ANDINA"), QStringLiteral("FAC"), QStringLiteral("1"));
        cuaderno.Cancelar();
        EXPECT_EQ(cuaderno.result(), QDialog::Rejected);
    }
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM PROVEEDOR WHERE IDENTIFICACION = '600222'")), u"PENDIENTE");
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN = 'EN  00000004'")),
        u"0");
}

TEST_F(Cuaderno, ElCuadernoSeOfreceAlTerminarLaEntrada) {
    QPointer<TFrmPsCapturaDocumentos> f = Abrir();
    ASSERT_TRUE(f);
    // 2 x 500 gives the 1000 before tax, and the line's 19 % the 190, that the note must show at
    // the end.
    Linea(f, 101, QStringLiteral("2"), QStringLiteral("500"));
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("¿Desea ingresar"), mrYes}});
    bool abierto = false;
    // Queued before the Enter because that key call does not return while the notebook is open. If
    // another window or none is active, the flag stays false and the test fails.
    QTimer::singleShot(0, [&abierto] {
        auto* c = qobject_cast<TFrmPsCuadernoProveedores*>(QApplication::activeModalWidget());
        if (!c)
            return;
        abierto = true;
        Llenar(*c, QStringLiteral("LACTEOS DEL VALLE"), QStringLiteral("FAC"), QStringLiteral("321"));
        c->Aceptar();
    });
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_TRUE(abierto);
    EXPECT_TRUE(f.isNull());
    // The document is already numbered when the notebook opens, so both the note and the link
    // carry its final number.
    EXPECT_EQ(Notas(QStringLiteral("EN  00000001")), u"800555|FAC|321|1000|190|1190|0");
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOP_DOCUMENTO, DOP_PROVEEDOR FROM DOCUMENTO_PROVEEDOR")),
              QStringList{QStringLiteral("EN  00000001|800555")});
}

}  // namespace
