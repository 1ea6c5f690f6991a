// The tender over a real capture screen on a started networked till
// (embedded engine) whose lines are entered through line entry, driven from
// the keyboard offscreen with the message boxes answered by script: the
// opening by customer and sale, the payment keys, the split of a card amount,
// the cancel, the blink, and the acceptance with its caps, stock check,
// clean-up, payment text and save.
#include "till/tender/FrmPsEstResumenFinal.h"

#include "till/capture/Descuentos.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/FrmPsEstConfiguracionTeclas.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/shift/FrmPsEstAbonoParcial.h"
#include "till/shift/FrmPsEstRetiroParcial.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"
#include "till/tender/FrmPsEstSinExistencia.h"
#include "till/tender/ResumenFinal.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using datos::TEdicionNumerica;

// Runs the tender as a cashier would. A test calls Abrir, types lines with Linea, adjusts the
// header with Poner, and then Mostrar totals the sale and shows the tender. Escribir and Tecla
// then drive the payment edits by their tag. That order matters: Mostrar totals the lines that
// exist at that moment, and T() dereferences a global that Abrir checks. The text of the message
// boxes gathers in mensajes_, so a test compares it and clears it before the next stage.
class ResumenFinal : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so it is checked
        // here before the statements below use the databases.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        DatosTurno.Codigo = 1;
        // Products of 90 and of 38,000 without VAT, and one customer of each kind.
        for (const char* valores :
             {"(40, 1, 'LAPIZ', '01', '7740', 'REF-40', 'N', 'N', 90, 0, 'S', '94', '001', '5040')",
              "(41, 1, 'MALETA', '01', '7741', 'REF-41', 'N', 'N', 38000, 0, 'S', '94', '001', "
              "'5041')"}) {
            const QString sql = QStringLiteral(
                                    "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                                    "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, CODE_UNIT, "
                                    "PRODUCT_TYPE, CODE_UNSPSC) VALUES ") +
                                QString::fromLatin1(valores);
            // The same product goes into both the station and the store database, so the two
            // catalogs agree on it whichever one is read.
            Estacion(sql);
            Tienda(sql);
        }
        // The debit note counter starts at 7 in both databases. NotaDebitoSeGrabaSinTimbrar relies
        // on it: it stores ND7 and expects the station's counter at 8.
        Tienda(QStringLiteral(
            "UPDATE ALMACEN SET PREFIJO_NOTADEBITO_FE = 'ND', CONSECUTIVO_NOTADEBITO_FE = 7 WHERE CODIGO = 1"));
        Estacion(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = 7"));
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // A sale stored here is printed straight to a printer that keeps it.
        Estacion(QStringLiteral("UPDATE ALMACEN SET IMPRESION_LINEA = 'S'"));
        impresora_ = std::make_unique<prueba::ImpresoraInstalada>(std::make_unique<prueba::ImpresoraFalsa>());
    }
    void TearDown() override {
        // The screen may be null here, when SetUp stopped early or the test never opened it. An
        // edit still pending on the lines is settled first, and the screen goes before the printer
        // and before the base fixture takes down the till under it.
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        impresora_.reset();
        CajaConArticulos::TearDown();
    }

    // The capture screen on the till as it stands (detalles: the store
    // captures payment details), without stock control unless asked.
    void Abrir(bool detalles = false) {
        // Written before the screen is constructed, so the screen starts with the setting in
        // place. A test that changes other columns of the store's row, such as the names of the
        // payment means, also does it before calling Abrir.
        Estacion(QStringLiteral("UPDATE ALMACEN SET DATOS_MODALIDAD_PAGO = '%1'")
                     .arg(detalles ? QStringLiteral("S") : QStringLiteral("N")));
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // Set after construction so that lines can be typed without a stock check. Faltantes turns
        // it back on once its lines are in, which leaves the check to the tender.
        DatosVenta.ControlExistencia = QStringLiteral("N");
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
        // T() uses this global unchecked. A failed ASSERT in a helper ends the helper and not the
        // test that called it.
        ASSERT_TRUE(FrmPsEstResumenFinal);
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& M() { return C().CdsMaestro; }
    TFrmPsEstResumenFinal& T() { return *FrmPsEstResumenFinal; }
    // Goes through the real line entry, as a typed barcode. 7740 (90) and 7741 (38,000) are the
    // products added in SetUp; 7701 is ARROZ, from the base fixture's catalog.
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    // Posts the single change at once, so the header is not left in edit state for the screen code
    // that runs next. It can be used before the tender opens or while it is showing.
    void Poner(const char* campo, const QVariant& valor) {
        M().Edit();
        M().FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        M().Post();
    }
    double Valor(const char* campo) { return M().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // The tender shown over the totalled sale, its window active.
    void Mostrar() {
        // The totals must be in the header before the tender is shown, because what is due on
        // opening comes from them.
        C().TotalizarDocumento();
        TResumenFinal& r = T().Resumen();
        // Filled before show() so the values are in place when the opening runs. The payment
        // detail rows that DistribucionQueNoSumaVuelveACero counts depend on the last of them.
        r.Almacen = 1;
        r.NombreAlmacen = QStringLiteral("ALMACEN PRUEBA");
        r.DatosModalidadPago = DatosAlmacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO"));
        T().show();
        T().activateWindow();
        // The tests check which edit holds the focus, and Qt gives a widget keyboard focus only in
        // an active window, so nothing is typed until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&T(), prueba::kEsperaMaxima));
        // Opening the tender must not raise a box. The list is cleared even when this expectation
        // fails, so later comparisons see just the messages of their own step.
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        mensajes_.clear();
    }
    TEdicionNumerica* E(int tag) { return T().EdicionPago(tag); }
    // An amount typed into a payment edit (focused first).
    void Escribir(int tag, const char* texto) {
        E(tag)->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(E(tag), QString::fromLatin1(texto));
    }
    // The key goes to the edit with this tag, whichever widget has the focus at the time.
    void Tecla(int tag, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(E(tag), tecla, mods);
    }
    QString Etiqueta(const char* nombre) { return T().findChild<QLabel*>(QString::fromLatin1(nombre))->text(); }
    // Reads the colour from the label's own palette, which is where the blink has to change it for
    // these tests to see it.
    QColor Color(const char* nombre) {
        return T().findChild<QLabel*>(QString::fromLatin1(nombre))->palette().color(QPalette::WindowText);
    }
    static QString Error(const QString& texto) { return QStringLiteral("Error | ") + texto; }
    static QString Info(const QString& texto) { return QStringLiteral("Información | ") + texto; }
    QString Numero() { return M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(); }
    // Rows are joined with line breaks, and "<ninguna>" stands for no row at all, so a missing row
    // can't be mistaken for an empty value.
    QString Uno(const QString& sql) {
        const QStringList f = FilasEstacion(sql);
        return f.isEmpty() ? QStringLiteral("<ninguna>") : f.join(u'\n');
    }
    // Counts the document headers of the station database, so 0 after a refused save means the
    // header did not stay there either.
    int Guardadas() { return Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")).toInt(); }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::unique_ptr<prueba::ImpresoraInstalada> impresora_;
};

// ---- Opening -------------------------------------------------------------------------------

TEST_F(ResumenFinal, AperturaSegunCliente) {
    // Credit needs both a customer and type F. "800-1" with type O, or type F without a customer,
    // leaves means 6 out of the list and 5 as the last means; both together put 6 in the list and
    // make it the last.
    const struct {
        const char* cliente;
        const char* tipo;
        const char* lista;
        int ultima;
        bool credito;
    } casos[] = {
        {"", "", "1,2,3,4,5,7,8,", 5, false},
        {"800-1", "O", "1,2,3,4,5,7,8,", 5, false},
        {"", "F", "1,2,3,4,5,7,8,", 5, false},
        {"800-1", "F", "1,2,3,4,5,6,7,8,", 6, true},
    };
    Abrir();
    Linea("7740");
    // The same form and the same sale are opened four times. The credit case comes last, and each
    // pass ends with Esc, which must hide the tender, clear PagoEnPantalla and leave Tag at 0, the
    // value for a sale that was not stored.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tipo);
        Poner("CLIENTE", QString::fromLatin1(k.cliente));
        Poner("TIPO_CLIENTE", QString::fromLatin1(k.tipo));
        Mostrar();
        EXPECT_EQ(T().Resumen().ListaModalidades, QString::fromLatin1(k.lista));
        EXPECT_EQ(T().Resumen().UltimaModalidad, k.ultima);
        EXPECT_EQ(E(6)->isEnabled(), k.credito);
        EXPECT_EQ(T().findChild<QLabel*>(QStringLiteral("LbSaldoCuaderno"))->isVisible(), k.credito);
        EXPECT_TRUE(C().PagoEnPantalla);
        Tecla(1, Qt::Key_Escape);
        EXPECT_FALSE(T().isVisible());
        EXPECT_FALSE(C().PagoEnPantalla);
        EXPECT_EQ(T().Tag, 0);
    }
}

TEST_F(ResumenFinal, LineasSeparadasVanACredito) {
    Abrir();
    Linea("7741");
    C().CdsDetalle.First();
    C().CdsDetalle.Edit();
    // 15,000 of the 38,000 line is set apart. On opening that part becomes credit in MODALIDAD6
    // and VALOR_CREDITO, and 38,000 - 15,000 = 23,000 remains due.
    C().CdsDetalle.FieldByName(QStringLiteral("ART_SEPARADO")).SetAsFloat(15000);
    C().CdsDetalle.Post();
    Poner("CLIENTE", QStringLiteral("800-1"));
    Poner("TIPO_CLIENTE", QStringLiteral("F"));
    Mostrar();
    EXPECT_EQ(Valor("MODALIDAD6"), 15000);
    EXPECT_EQ(Valor("VALOR_CREDITO"), 15000);
    EXPECT_EQ(E(6)->Valor(), Moneda::DesdeDouble(15000));
    // The credit edit is locked although this customer could use it, since its amount comes from
    // the lines and not from the cashier.
    EXPECT_FALSE(E(6)->isEnabled());
    EXPECT_EQ(Valor("FaltaPorCancelar"), 23000);
    Tecla(1, Qt::Key_Escape);
}

TEST_F(ResumenFinal, VentaExentaSinChequeValesNiCredito) {
    Abrir();
    Linea("7740");
    Poner("CLIENTE", QStringLiteral("800-1"));
    Poner("TIPO_CLIENTE", QStringLiteral("F"));
    // The customer is the one who gets credit in AperturaSegunCliente, so the disabled edit 6 is
    // due to the exemption and not to the customer.
    Poner("EXENCION_IVA", 1);
    Mostrar();
    for (int tag : {4, 7, 6})
        EXPECT_FALSE(E(tag)->isEnabled()) << tag;
    EXPECT_TRUE(E(1)->isEnabled());
    // Enter moves on while something is due, then accepts.
    Escribir(2, "40");
    Tecla(2, Qt::Key_Return);
    EXPECT_TRUE(E(3)->hasFocus());
    EXPECT_FALSE(T().Resumen().VentaGrabada);
    Escribir(3, "50");
    Tecla(3, Qt::Key_Return);
    EXPECT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(T().Tag, 1);
    // A stored sale stays on screen with its result until one more key. Space closes it here and
    // Return does in other tests.
    QTest::keyClick(&T(), Qt::Key_Space);
    EXPECT_FALSE(T().isVisible());
    // The form is reused for the next sale, so the edits that the exemption disabled must be
    // enabled again once it closes.
    for (int tag : {4, 7, 6})
        EXPECT_TRUE(E(tag)->isEnabled()) << tag;
}

}  // namespace

namespace {

// ---- Payments ---------------------------------------------------------------------------------

TEST_F(ResumenFinal, ValorCompletoSoloEnEdicionVacia) {
    Abrir();
    Linea("7740");
    Mostrar();
    // Function 15 ("T") on an edit holding a value leaves it as it is.
    Escribir(2, "30");
    Tecla(2, Qt::Key_Return);
    ASSERT_EQ(Valor("MODALIDAD2"), 30);
    E(2)->setFocus(Qt::TabFocusReason);
    // The value was committed by the Enter above, so a second full-value key on the same edit must
    // neither add the 60 still due nor accept the sale.
    Tecla(2, Qt::Key_T);
    EXPECT_EQ(Valor("MODALIDAD2"), 30);
    EXPECT_FALSE(T().Resumen().VentaGrabada);
    // On an empty edit it takes what is due and, nothing left, accepts.
    E(1)->setFocus(Qt::TabFocusReason);
    Tecla(1, Qt::Key_T);
    EXPECT_EQ(Valor("MODALIDAD1"), 60);
    EXPECT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    // Debit was entered before cash, yet cash comes first: the text follows the number of the
    // means and not the order of entry. Each name is followed by a space, including the last.
    EXPECT_EQ(Uno(QStringLiteral("SELECT FORMA_MEDIO_PAGO FROM MOVIMIENTOM")),
              QStringLiteral("Contado: Efectivo Tarjeta débito "));
    QTest::keyClick(&T(), Qt::Key_Return);
    EXPECT_FALSE(T().isVisible());
}

TEST_F(ResumenFinal, DistribucionQueNoSumaVuelveACero) {
    // Opens with payment details on, so the Enter on a card amount below leads to the dialog that
    // splits it.
    Abrir(true);
    ASSERT_TRUE(pantalla_->DatosAdicionalesPrincipal());
    Linea("7741");
    Poner("VR_TOTAL_SEPARACION", 0);
    Mostrar();
    // One detail row a means (six without credit); cash goes into its row
    // when its edit is left.
    EXPECT_EQ(C().CdsModalidadPago.RecordCount(), 6);
    Escribir(1, "50");
    Tecla(1, Qt::Key_Tab);
    ASSERT_TRUE(C().CdsModalidadPago.Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {1, 1}));
    EXPECT_EQ(C().CdsModalidadPago.FieldByName(QStringLiteral("VALOR")).AsFloat(), 50);
    int abierta = 0;
    // Registered before the key that opens the dialog, because that key press does not return
    // until the modal dialog closes. The same order holds for the other EnModal calls in this
    // file.
    prueba::EnModal([this, &abierta](QWidget* w) {
        auto* f = qobject_cast<TFrmPsEstDatosAdicionalesPrincipal*>(w);
        ASSERT_TRUE(f);
        ++abierta;
        EXPECT_EQ(f->Modalidad, 2);
        EXPECT_EQ(f->ValorModalidad, Moneda::DesdeDouble(100));
        // 60 and 30 over two items, as the details dialog leaves them.
        datos::TClientDataSet& p = f->Distribucion().CdsPrincipal;
        p.First();
        p.Edit();
        p.FieldByName(QStringLiteral("VALOR")).SetAsFloat(60);
        p.Post();
        p.Append();
        p.FieldByName(QStringLiteral("VALOR")).SetAsFloat(30);
        const int item = p.FieldByName(QStringLiteral("ITEM")).AsInteger();
        p.Post();
        // The second item also needs its own row in the payment details, under means 2 and the
        // item number that the new row of the split received.
        C().CdsModalidadPago.AppendRecord({});
        C().CdsModalidadPago.Edit();
        C().CdsModalidadPago.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(2);
        C().CdsModalidadPago.FieldByName(QStringLiteral("ITEM")).SetAsInteger(item);
        C().CdsModalidadPago.Post();
        // Tag 1 with accept() is how the dialog reports a confirmed split, so the mismatch of 60 +
        // 30 = 90 against 100 is found by the tender afterwards.
        f->Tag = 1;
        f->accept();
    });
    Escribir(2, "100");
    Tecla(2, Qt::Key_Return);
    EXPECT_EQ(abierta, 1);
    EXPECT_EQ(mensajes_, QStringList{Error(QStringLiteral(
                             "El valor de la modalidad de pago Tarjeta Débito no concuerda con la distribución "
                             "realizada. Por favor verifique."))});
    // The rejected amount is cleared in the header field and in the edit alike, and the tender
    // stays open so that it can be typed again.
    EXPECT_EQ(Valor("MODALIDAD2"), 0);
    EXPECT_EQ(E(2)->Valor(), Moneda());
    EXPECT_TRUE(T().isVisible());
    Tecla(3, Qt::Key_Escape);
}

TEST_F(ResumenFinal, CancelarDejaPagosEnCeroYQuitaDescuentoTotal) {
    Abrir();
    DatosVenta.DescuentosAdIva = QStringLiteral("A");
    Linea("7701");
    Linea("7741");
    // Collects the net value of the article lines, skipping the entry line, whose code is 0. It
    // leaves the line cursor at the end.
    auto neto = [this] {
        QList<double> r;
        datos::TClientDataSet& d = C().CdsDetalle;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() > 0)
                r << d.FieldByName(QStringLiteral("Vr_Neto")).AsFloat();
        return r;
    };
    const QList<double> antes = neto();
    AplicarDescuentoTotal(C(), Moneda::DesdeDouble(1000), 2.5, QStringLiteral("A"),
                          [this](const TRecalculoLinea& a) { pantalla_->RecalcularLinea(a); });
    // Proves that the discount did change the net values; otherwise the comparison with antes
    // after the cancel would pass without showing anything.
    ASSERT_NE(neto(), antes);
    Mostrar();
    // 5,000 and 7,000 stay well below the total, so each Enter just moves on and the tender is
    // still open for the cancel.
    Escribir(1, "5000");
    Tecla(1, Qt::Key_Return);
    Escribir(2, "7000");
    Tecla(2, Qt::Key_Return);
    // Payments on account are written straight into the header, so that the cancel has ABONO1 and
    // TOTAL_ABONOS to clear besides the two payments.
    M().Edit();
    M().FieldByName(QStringLiteral("TOTAL_ABONOS")).SetAsFloat(300);
    M().FieldByName(QStringLiteral("NUM_ABONOS")).SetAsInteger(1);
    M().FieldByName(QStringLiteral("ABONO1")).SetAsFloat(300);
    M().Post();
    Tecla(3, Qt::Key_Escape);
    EXPECT_FALSE(T().isVisible());
    EXPECT_EQ(T().Tag, 0);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(M().FieldByName(QStringLiteral("MODALIDAD%1").arg(n)).AsFloat(), 0) << n;
        EXPECT_EQ(M().FieldByName(QStringLiteral("ABONO%1").arg(n)).AsFloat(), 0) << n;
    }
    EXPECT_EQ(Valor("TOTAL_ABONOS"), 0);
    // Taking the discount away must bring back the exact net values of the lines and not just zero
    // the discount column.
    EXPECT_EQ(neto(), antes);
    datos::TClientDataSet& d = C().CdsDetalle;
    for (d.First(); !d.Eof(); d.Next())
        EXPECT_EQ(d.FieldByName(QStringLiteral("DTO_TOTAL_TRAN")).AsFloat(), 0);
    // One entry line at the end for the capture that goes on.
    d.Last();
    EXPECT_EQ(d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 0);
    d.Prior();
    EXPECT_GT(d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 0);
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(ResumenFinal, DonacionAbonoSinClienteYCalculadora) {
    Abrir();
    Linea("7740");
    Mostrar();
    // Function 18 opens the donation, Enter takes it; function 30 drops it.
    Tecla(1, Qt::Key_V, Qt::ControlModifier);
    TEdicionNumerica* donacion = T().EdicionDonacion();
    ASSERT_TRUE(donacion->isVisible());
    ASSERT_TRUE(donacion->hasFocus());
    QTest::keyClicks(donacion, QStringLiteral("10"));
    QTest::keyClick(donacion, Qt::Key_Return);
    EXPECT_FALSE(donacion->isVisible());
    EXPECT_EQ(Valor("TOTAL_DONACION"), 10);
    // The donation is added to what is due: 90 for the sale and 10 donated make 100.
    EXPECT_EQ(Valor("FaltaPorCancelar"), 100);
    Tecla(1, Qt::Key_F12);
    EXPECT_EQ(Valor("TOTAL_DONACION"), 0);
    // Dropping the donation also empties the foundation, as null and not 0, so no foundation is
    // left on a sale without a donation.
    EXPECT_TRUE(M().FieldByName(QStringLiteral("FUNDACION")).IsNull());
    // Function 1 needs a customer.
    Tecla(1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(mensajes_,
              QStringList{Info(QStringLiteral("Para abonar valores a crédito hay que seleccionar un cliente."))});
    mensajes_.clear();
    // Function 26 starts the calculator and does not wait for it.
    const prueba::CalculadoraPrueba calculadora(RegRutas.CarpetaPrograma, carpeta_);
    Tecla(1, Qt::Key_S, Qt::ControlModifier);
    // Still running when the key press has returned, which shows that the tender did not wait for
    // it.
    EXPECT_FALSE(calculadora.Terminada());
    EXPECT_EQ(calculadora.Argumentos(), QByteArray("-estandar"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    Tecla(1, Qt::Key_Escape);
}

TEST_F(ResumenFinal, ParpadeoMientrasFalta) {
    Abrir();
    Linea("7740");
    Mostrar();
    EXPECT_TRUE(T().TmParpadeo()->isActive());
    EXPECT_EQ(T().TmParpadeo()->interval(), 500);
    EXPECT_EQ(Etiqueta("LbDevolver"), QStringLiteral("FALTA POR PAGAR:"));
    const QColor alterno(81, 162, 127);
    // The timer's slot is called directly, so the test doesn't wait out the 500 ms interval and no
    // real tick can fall between the two readings.
    T().TmParpadeoTimer();
    const QColor primero = Color("DBTxtTitulo");
    T().TmParpadeoTimer();
    const QColor segundo = Color("DBTxtTitulo");
    EXPECT_NE(primero, segundo);
    // Either phase may come first, since real ticks can have passed while the window was becoming
    // active. The test asks for one of each colour and not for an order.
    EXPECT_TRUE((primero == alterno && segundo == Qt::black) || (primero == Qt::black && segundo == alterno));
    // Paid with change: the title turns black and the blink stops.
    Escribir(2, "100");
    Tecla(2, Qt::Key_Tab);
    EXPECT_EQ(Etiqueta("LbDevolver"), QStringLiteral("VALOR A DEVOLVER:"));
    EXPECT_EQ(Valor("TOTAL_VUELTAS"), 10);
    // The blink is ended by a tick and not by the payment itself: this call finds nothing due,
    // leaves the title black and stops the timer.
    T().TmParpadeoTimer();
    EXPECT_EQ(Color("DBTxtTitulo"), QColor(Qt::black));
    EXPECT_FALSE(T().TmParpadeo()->isActive());
    Tecla(3, Qt::Key_Escape);
}

}  // namespace

namespace {

// ---- Acceptance ---------------------------------------------------------------------------------

TEST_F(ResumenFinal, VueltasSobreTopeSinAutorizacionNoGraba) {
    Abrir();
    // The sale of 38,000 paid with 50,000 gives 12,000 in change, 2,000 over this limit, so the
    // acceptance has to ask for the administrator.
    DatosCajero.MontoDevolucion1 = 10000;
    Linea("7741");
    Mostrar();
    QString texto;
    QChar modo;
    prueba::EnModal([&](QWidget* w) {
        ASSERT_EQ(w, FrmPsEstAutorizacionAdmin);
        texto = FrmPsEstAutorizacionAdmin->Mensaje;
        modo = FrmPsEstAutorizacionAdmin->Modo;
        // Esc in the name edit leaves the authorization without giving it. The tender must stay
        // open with nothing stored, so that the cashier can correct the amount.
        QTest::keyClick(w->findChild<QLineEdit*>(QStringLiteral("EdtNombre")), Qt::Key_Escape);
    });
    Escribir(1, "50000");
    Tecla(1, Qt::Key_Return);
    EXPECT_EQ(modo, u'R');
    EXPECT_EQ(texto, QStringLiteral("Entre con clave del administrador para autorizar valores de vueltas "
                                    "(12,000.00)superior a tope permitido (10,000.00)"));
    EXPECT_TRUE(T().isVisible());
    EXPECT_FALSE(T().Resumen().VentaGrabada);
    EXPECT_EQ(Guardadas(), 0);
    Tecla(1, Qt::Key_Escape);
}

TEST_F(ResumenFinal, FormaMedioPagoYVueltasGrabadas) {
    const struct {
        std::vector<std::pair<int, const char*>> pagos;  // edit Tag, amount
        const char* forma;
        const char* vueltas;
    } casos[] = {
        {{{1, "50"}, {2, "60"}}, "Contado: Efectivo Tarjeta débito ", "20"},
        {{{1, "50"}, {7, "40"}}, "Contado: Efectivo Vales ", "0"},
        {{{3, "90"}}, "Contado: Tarjeta crédito ", "0"},
    };
    Abrir();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.forma);
        Linea("7740");
        Mostrar();
        for (const auto& [tag, valor] : k.pagos) {
            Escribir(tag, valor);
            Tecla(tag, Qt::Key_Return);
        }
        ASSERT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
        EXPECT_TRUE(T().findChild<QLabel*>(QStringLiteral("LbResultado"))->isVisible());
        // Filtered by the current number, because the sales of the earlier passes are in the table
        // too. The cast drops the decimals so the change can be compared as text.
        EXPECT_EQ(Uno(QStringLiteral("SELECT FORMA_MEDIO_PAGO || '|' || CAST(TOTAL_VUELTAS AS INTEGER) FROM "
                                     "MOVIMIENTOM WHERE NUMERO_FACTURA = '%1'")
                          .arg(Numero())),
                  QString::fromUtf8(k.forma) + u'|' + QString::fromLatin1(k.vueltas));
        // 5 for the cash sales, however many means were combined and whichever they were; the
        // credit sale in CreditoGuardaSusDias gets 6.
        EXPECT_EQ(Valor("MODALIDAD_PAGO"), 5);
        EXPECT_EQ(M().FieldByName(QStringLiteral("ListaDeCodigos")).AsString(), QStringLiteral("1,2,3,4,5,7,8,"));
        // Nothing due: the title is black; the change, when there is some,
        // blinks until the next key.
        EXPECT_EQ(Color("DBTxtTitulo"), QColor(Qt::black));
        // One tick brings the label to a known phase and the next one should flip it. It does so
        // with the 20 of change in the first case and keeps its colour with the 0 of the others.
        T().TmParpadeoTimer();
        const QColor antes = Color("LbDevolver");
        T().TmParpadeoTimer();
        EXPECT_EQ(antes != Color("LbDevolver"), Valor("TOTAL_VUELTAS") > 0);
        QTest::keyClick(&T(), Qt::Key_Return);
        EXPECT_FALSE(T().isVisible());
        EXPECT_EQ(T().Tag, 1);
        // The capture's after-sale step: a new document.
        pantalla_->LimpiarCaptura();
    }
    EXPECT_EQ(Guardadas(), 3);
}

TEST_F(ResumenFinal, CreditoGuardaSusDias) {
    Abrir();
    Linea("7740");
    Poner("CLIENTE", QStringLiteral("800-1"));
    Poner("TIPO_CLIENTE", QStringLiteral("F"));
    Poner("NOMBRECOMPLETO", QStringLiteral("CLIENTE FRECUENTE"));
    Mostrar();
    // Stands in for the financing step and must be set before Enter on the credit edit. It
    // receives the 90 to finance, leaves one installment in CdsCredito and returns true to confirm
    // the credit.
    T().PasosCredito.Financiar = [this](const TEntradaFinanciacion& e) {
        EXPECT_EQ(e.ValorFinanciar, Moneda::DesdeDouble(90));
        datos::TClientDataSet& cuotas = C().CdsCredito;
        cuotas.Append();
        cuotas.FieldByName(QStringLiteral("NCUOTA")).SetAsInteger(1);
        cuotas.FieldByName(QStringLiteral("FECHA_VENCE")).SetAsDate(plataforma::Hoy().addDays(30));
        cuotas.FieldByName(QStringLiteral("VR_CUOTA")).SetAsFloat(90);
        cuotas.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).SetAsFloat(90);
        cuotas.Post();
        return true;
    };
    Escribir(6, "90");
    Tecla(6, Qt::Key_Return);
    ASSERT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(T().Resumen().CreditoConfirmado);
    EXPECT_EQ(Valor("MODALIDAD_PAGO"), 6);
    // The days come from the installment: it is due 30 days from today, so the text reads 30 días.
    EXPECT_EQ(Uno(QStringLiteral("SELECT FORMA_MEDIO_PAGO FROM MOVIMIENTOM")), QStringLiteral("Crédito: 30 días"));
    QTest::keyClick(&T(), Qt::Key_Return);
}

TEST_F(ResumenFinal, LineasVaciasFueraYNumeracionSeguida) {
    Abrir();
    Linea("7740");
    Linea("7741");
    // A third line numbered 5: the entry line 4 stands between.
    Linea("7701");
    datos::TClientDataSet& d = C().CdsDetalle;
    // Moves the third article from 3 to 5, past the entry line, so that dropping the empty line
    // leaves a gap the save has to close.
    ASSERT_TRUE(d.Locate(QStringLiteral("CONSECUTIVO"), {3}));
    d.Edit();
    d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(5);
    d.Post();
    Mostrar();
    E(1)->setFocus(Qt::TabFocusReason);
    Tecla(1, Qt::Key_T);
    ASSERT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO || ' ' || TEXTO FROM MOVIMIENTOD ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("1 LAPIZ"), QStringLiteral("2 MALETA"), QStringLiteral("3 ARROZ")}));
    EXPECT_EQ(Valor("TOTAL_CANTIDAD"), 3);
    QTest::keyClick(&T(), Qt::Key_Return);
}

TEST_F(ResumenFinal, FaltaPorPagarNoAcepta) {
    Abrir();
    Linea("7740");
    Mostrar();
    Escribir(1, "10");
    Tecla(1, Qt::Key_Return);
    EXPECT_TRUE(E(2)->hasFocus());
    // Without credit, edit 5 is the last means. Enter there tries to accept instead of moving on,
    // and with 80 of the 90 still due it raises the error and sends the focus back to the first
    // edit.
    E(5)->setFocus(Qt::TabFocusReason);
    Tecla(5, Qt::Key_Return);
    EXPECT_EQ(mensajes_,
              QStringList{Error(QStringLiteral("El total de la factura no concuerda con los valores aplicados."))});
    EXPECT_TRUE(E(1)->hasFocus());
    EXPECT_TRUE(T().isVisible());
    EXPECT_EQ(Guardadas(), 0);
    Tecla(1, Qt::Key_Escape);
}

TEST_F(ResumenFinal, GrabacionFallidaDejaLaVentaAbierta) {
    Abrir();
    Linea("7740");
    Linea("7741");
    // Runs once the document's rows have been written, so the count of 0 below shows that a
    // failure this late undoes them.
    pantalla_->Grabacion().DespuesDeEscribir = [](const TBasesDocumento&) {
        throw plataforma::Error(QStringLiteral("disco lleno"));
    };
    Mostrar();
    E(1)->setFocus(Qt::TabFocusReason);
    Tecla(1, Qt::Key_T);
    // Unlike an amount that falls short, a failed save closes the tender with Tag 0 and the
    // payments at zero. The sale goes on in the capture and must be paid again from the start.
    EXPECT_FALSE(T().isVisible());
    EXPECT_EQ(T().Tag, 0);
    EXPECT_EQ(pantalla_->Grabacion().Error(), QStringLiteral("disco lleno"));
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_EQ(Valor("MODALIDAD1"), 0);
    // The two lines and an entry line for the capture that goes on.
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 3);
    // Its reason told (GrabacionRechazadaDiceElMotivo).
    EXPECT_EQ(mensajes_, QStringList{Error(QStringLiteral("disco lleno"))});
    mensajes_.clear();
    pantalla_->Grabacion().DespuesDeEscribir = nullptr;
    // Paid again, it is stored once.
    Mostrar();
    E(1)->setFocus(Qt::TabFocusReason);
    Tecla(1, Qt::Key_T);
    ASSERT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    // Another Enter before the key that closes: nothing is stored twice.
    T().FinalizarVenta(1, QStringLiteral("MODALIDAD1"));
    Tecla(1, Qt::Key_Return);
    EXPECT_FALSE(T().isVisible());
    EXPECT_EQ(T().Tag, 1);
    EXPECT_EQ(Guardadas(), 1);
}

// The tender went back to the capture without a word when the save was
// refused (its reason stayed in Error()).
TEST_F(ResumenFinal, GrabacionRechazadaDiceElMotivo) {
    const struct {
        const char* nombre;
        std::function<void(const TBasesDocumento&)> rechazo;
        QString cuadro;
    } casos[] = {
        {"UnPasoDelDocumento", [](const TBasesDocumento&) { throw plataforma::Error(QStringLiteral("disco lleno")); },
         Error(QStringLiteral("disco lleno"))},
        {"LaBaseDeDatos",
         [](const TBasesDocumento& b) {
             // A value past its column, as an engine refusal of the rows.
             fb::Query q(b.Estacion, b.TrEstacion, QStringLiteral("UPDATE MOVIMIENTOM SET TIEMPO_REGISTRO = 99999"));
             q.ExecQuery();
         },
         Error(kMensajeBaseRechazo.section(u'%', 0, 0))},
    };
    Abrir();
    Linea("7740");
    // Both cases use the same sale. A refused save has to leave it as it was, one article and the
    // entry line, or the second pass would start from something else.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        mensajes_.clear();
        pantalla_->Grabacion().DespuesDeEscribir = caso.rechazo;
        Mostrar();
        E(1)->setFocus(Qt::TabFocusReason);
        Tecla(1, Qt::Key_T);
        ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
        EXPECT_TRUE(mensajes_.first().startsWith(caso.cuadro)) << mensajes_.first().toStdString();
        // Back on the capture with the sale, nothing stored.
        EXPECT_FALSE(T().isVisible());
        EXPECT_EQ(Guardadas(), 0);
        EXPECT_EQ(C().CdsDetalle.RecordCount(), 2);
    }
    pantalla_->Grabacion().DespuesDeEscribir = nullptr;
}

TEST_F(ResumenFinal, NotaDebitoSeGrabaSinTimbrar) {
    Abrir();
    Linea("7740");
    // The label, the number and type 3 together make this sale a debit note. They are set after
    // the line is typed and before Mostrar opens the tender.
    C().EtiquetaDocumento = kEtiquetaNotaDebito;
    Poner("NUMERO_FACTURA", QStringLiteral("ND7"));
    Poner("TIPO_FACTURA", 3);
    Mostrar();
    E(1)->setFocus(Qt::TabFocusReason);
    Tecla(1, Qt::Key_T);
    ASSERT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    // In SQL a null makes the whole concatenation null, so COALESCE keeps the number visible when
    // there is no payment text, which is what a debit note is expected to have.
    EXPECT_EQ(Uno(QStringLiteral("SELECT NUMERO_FACTURA || '|' || COALESCE(FORMA_MEDIO_PAGO, '') FROM MOVIMIENTOM")),
              QStringLiteral("ND7|"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN")), QStringLiteral("8"));
    // No control row for the electronic document may appear: the note is stored and numbered, but
    // not queued there.
    EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS")), QStringLiteral("0"));
    QTest::keyClick(&T(), Qt::Key_Return);
}

// ---- Stock ----------------------------------------------------------------------------------------

class ResumenExistencias : public ResumenFinal {
protected:
    // A kit line of CANASTA (20: ARROZ x2, DULCE x1) as the line engine of a
    // store that sells kits whole leaves it, before the entry line.
    void LineaKit(double cantidad) {
        datos::TClientDataSet& d = C().CdsDetalle;
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(20);
        d.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
        d.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("K"));
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("CANASTA"));
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.Post();
        C().AgregarLineaVacia();
    }
    // The lines typed without stock control ("K<n>": a kit line of n), then
    // checked at the tender.
    QStringList Faltantes(std::initializer_list<const char*> lineas) {
        Abrir();
        // "K2" becomes a kit line with quantity 2, while "7701" goes through line entry as a
        // barcode.
        for (const char* barras : lineas)
            if (barras[0] == 'K')
                LineaKit(QByteArray(barras + 1).toDouble());
            else
                Linea(barras);
        DatosVenta.ControlExistencia = QStringLiteral("S");
        Mostrar();
        QStringList lista;
        bool mostrada = false;
        // The list is read while the dialog is open, and the dialog must be closed from here,
        // since the full-value key below waits for it.
        prueba::EnModal([&](QWidget* w) {
            mostrada = w == FrmPsEstSinExistencia;
            datos::TClientDataSet& f = C().CdsNoExistencias;
            for (f.First(); !f.Eof(); f.Next())
                lista << f.FieldByName(QStringLiteral("TEXTO")).AsString() + u' ' +
                             f.FieldByName(QStringLiteral("CANTIDAD")).AsString();
            w->close();
        });
        E(1)->setFocus(Qt::TabFocusReason);
        Tecla(1, Qt::Key_T);
        // Either outcome is complete in itself. With a shortage the dialog was shown and the
        // tender closed with nothing stored; without one the sale is stored and a last key closes
        // the tender.
        if (!T().Resumen().VentaGrabada) {
            EXPECT_TRUE(mostrada);
            EXPECT_FALSE(T().isVisible());
            EXPECT_EQ(T().Tag, 0);
            EXPECT_EQ(Guardadas(), 0);
        } else {
            QApplication::processEvents();
            QTest::keyClick(&T(), Qt::Key_Return);
        }
        return lista;
    }
};

// A kit whose components all had stock stayed in the list of articles
// without stock when another line was short.
TEST_F(ResumenExistencias, ArticuloCortoDejaLaVentaAbierta) {
    Saldo(10, 100, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 10, {0, 0, 0}, {0, 0, 0});
    // The kit's components have stock: only the short article is listed.
    EXPECT_EQ(Faltantes({"K1", "7740", "7701"}), QStringList{QStringLiteral("LAPIZ 1")});
    // The three lines typed and the entry line, so the shortage removed nothing from the sale.
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 4);
}

TEST_F(ResumenExistencias, ComponenteVendidoAparteCuentaConElKit) {
    Saldo(10, 5, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 10, {0, 0, 0}, {0, 0, 0});
    // Two kits take 4 of ARROZ; with 2 more sold apart 6 pass the 5 there are.
    EXPECT_EQ(Faltantes({"K1", "K1", "7701", "7701"}), QStringList{QStringLiteral("CANASTA 2")});
}

TEST_F(ResumenExistencias, ConExistenciasSeGraba) {
    Saldo(10, 5, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 10, {0, 0, 0}, {0, 0, 0});
    // Two kits take 4 of ARROZ and one sold apart makes 5, exactly the stock there is. Using up
    // the last unit is not a shortage.
    EXPECT_EQ(Faltantes({"K2", "7701"}), QStringList());
    EXPECT_EQ(Guardadas(), 1);
}

}  // namespace

namespace {

// ---- Dialogs of the function codes and the store's captions --------------------------------------

TEST_F(ResumenFinal, CodigosQueAbrenDialogos) {
    Abrir();
    Linea("7740");
    Mostrar();
    // 25: the hot-key list of the tender; the chosen code runs on the same edit.
    Poner("TOTAL_DONACION", 10);
    qint16 clase = 0;
    prueba::EnModal([&clase](QWidget* w) {
        auto* teclas = qobject_cast<TFrmPsEstConfiguracionTeclas*>(w);
        ASSERT_TRUE(teclas);
        clase = teclas->ClaseFunciones;
        teclas->FuncionElegida = 30;
        teclas->Tag = 1;
        teclas->accept();
    });
    Tecla(1, Qt::Key_F1);
    // The list is opened for function class 2, the tender's own keys.
    EXPECT_EQ(clase, 2);
    EXPECT_EQ(Valor("TOTAL_DONACION"), 0);
    // 2: the partial withdrawal.
    bool retiro = false;
    prueba::EnModal([&retiro](QWidget* w) {
        retiro = qobject_cast<TFrmPsEstRetiroParcial*>(w) != nullptr;
        w->close();
    });
    Tecla(1, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(retiro);
    // 23: the cash income, over the tender.
    bool ingreso = false;
    prueba::EnModal([&ingreso, this](QWidget* w) {
        // The income dialog must have the tender as its parent, so that it opens over it and the
        // tender is still there afterwards.
        ingreso = qobject_cast<TFrmPsEstAbonoParcial*>(w) && w->parentWidget() == &T();
        w->close();
    });
    Tecla(1, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(ingreso);
    EXPECT_TRUE(T().isVisible());
    Tecla(1, Qt::Key_Escape);
}

TEST_F(ResumenFinal, NombresDeLasModalidadesDelAlmacen) {
    Estacion(QStringLiteral(
        "UPDATE ALMACEN SET NOMBRE_FORMA_PAGO_2 = 'Débito Bancario', NOMBRE_FORMA_PAGO_8 = 'Bonos papel'"));
    Abrir();
    // A name set by the store replaces the caption as it is written, with no colon added; means 1,
    // which has none set here, keeps its default with the colon.
    EXPECT_EQ(Etiqueta("LbMedioDePago2"), QStringLiteral("Débito Bancario"));
    EXPECT_EQ(Etiqueta("LbMedioDePago8"), QStringLiteral("Bonos papel"));
    EXPECT_EQ(Etiqueta("LbMedioDePago1"), QStringLiteral("Efectivo:"));
}

}  // namespace

namespace {

TEST_F(ResumenFinal, DonacionSugeridaAlAbrirYSuEsc) {
    // Created before the tender opens, since the suggestion is made on opening. In
    // DonacionAbonoSinClienteYCalculadora, which has no such table, the sale opens without a
    // donation.
    Estacion(
        QStringLiteral("CREATE TABLE FUNDACION (CODIGO INTEGER NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(60), "
                       "ESTADO CHAR(1) DEFAULT 'S', METODO_DONACION VARCHAR(15) DEFAULT 'Ninguno')"));
    Estacion(QStringLiteral("INSERT INTO FUNDACION VALUES (4, 'FUNDACION NIÑOS', 'A', 'Centena')"));
    Abrir();
    Linea("7740");
    Mostrar();
    // The sale of 90 rounds up to 100.
    EXPECT_EQ(Valor("TOTAL_DONACION"), 10);
    EXPECT_EQ(M().FieldByName(QStringLiteral("FUNDACION")).AsInteger(), 4);
    EXPECT_EQ(Valor("FaltaPorCancelar"), 100);
    // Changed in its edit, then Esc there: the donation it had.
    Tecla(1, Qt::Key_V, Qt::ControlModifier);
    TEdicionNumerica* donacion = T().EdicionDonacion();
    QTest::keyClicks(donacion, QStringLiteral("25"));
    // Esc here belongs to the donation edit: it discards the 25, keeps the 10 and leaves the
    // tender open, whereas Esc on a payment edit cancels the tender.
    QTest::keyClick(donacion, Qt::Key_Escape);
    EXPECT_FALSE(donacion->isVisible());
    EXPECT_TRUE(T().isVisible());
    EXPECT_EQ(Valor("TOTAL_DONACION"), 10);
    // A donation of 0 taken with Enter leaves no foundation.
    Tecla(1, Qt::Key_V, Qt::ControlModifier);
    // What is typed replaces the 10 the edit shows, so this is a donation of 0 and not 100.
    QTest::keyClicks(donacion, QStringLiteral("0"));
    QTest::keyClick(donacion, Qt::Key_Return);
    EXPECT_EQ(Valor("TOTAL_DONACION"), 0);
    EXPECT_TRUE(M().FieldByName(QStringLiteral("FUNDACION")).IsNull());
    Tecla(1, Qt::Key_Escape);
}

}  // namespace
