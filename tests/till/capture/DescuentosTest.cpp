// The sale's transaction discounts: the caps of a line's discount alone;
// then both dialogs as the capture screen creates them, on a started
// networked till (embedded engine) whose lines are entered through line
// entry: the line discount's caps, messages, bases and rounding, and the
// total discount's shares, table and caps.
#include "till/capture/CalculoLinea.h"
#include "till/capture/Descuentos.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/FrmPsEstDtoTotal.h"
#include "till/capture/FrmPsEstDtoTransaccion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <deque>
#include <map>

namespace {

// Checks the discount rules first as plain function calls and then through the two dialogs, driven
// by simulated keys and clicks. The dialog tests share one path: enter lines, set the global sale,
// cashier and rounding data, show the dialog, type, accept or press Esc, then read the line's
// fields and the VAT bases. Reads and writes go to the current record of the detail dataset, so a
// test moves to a line before looking at it. The globals outlive a test, so the fixture sets them
// anew each time. Error messages are collected in a list and compared as text.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Alone --------------------------------------------------------------------------

TEST(TopeDescuento, PorArticuloYCajero) {
    // A suggested percentage of 0 leaves the cashier's cap in force. With "N" the article's
    // percentage is the cap, even below the cashier's: 5 against 10 gives 5. With "S" the larger
    // of the two wins: 15 against 10 gives 15, 5 against 10 gives 10. A blank flag on an article
    // with a suggestion gives no percentage cap at all. On a tie of 10 and 10 the message is the
    // cashier's.
    const struct {
        double sugerido, cajero;
        const char* superar;
        bool porcentual;
        double tope;
        // A reference member: the braces initialise an aggregate, so the temporary QString() in
        // the last row lives as long as the array.
        const QString& cola;
    } casos[] = {
        {0, 10, "N", true, 10, kColaTopeUsuario},   {10, 10, "N", true, 10, kColaTopeUsuario},
        {15, 10, "S", true, 15, kColaTopeArticulo}, {5, 10, "S", true, 10, kColaTopeUsuario},
        {5, 10, "N", true, 5, kColaTopeArticulo},   {5, 10, " ", false, 0, QString()},
    };
    for (const auto& c : casos) {
        const TTopeDescuento t = TopeDescuentoLinea(c.sugerido, c.cajero, QString::fromLatin1(c.superar));
        EXPECT_EQ(t.Porcentual, c.porcentual) << c.sugerido << c.superar;
        EXPECT_DOUBLE_EQ(t.Porcentaje, c.tope) << c.sugerido << c.superar;
        EXPECT_EQ(t.Cola, c.cola) << c.sugerido << c.superar;
    }
    // Without a suggestion the empty flag does not matter and the cashier's 12.25 applies. The
    // decimals of the cap must reach the message unrounded.
    EXPECT_EQ(
        ValidarPorcentajeDescuento(12.5, TopeDescuentoLinea(0, 12.25, {})),
        QStringLiteral("No se puede superar el 12.25% de decuento que es el maximo permitido para esté usuario."));
    // Same empty flag, but now the article suggests 5, so there is no percentage cap and even 99
    // passes; an empty text means accepted.
    EXPECT_TRUE(ValidarPorcentajeDescuento(99, TopeDescuentoLinea(5, 10, {})).isEmpty());
    // Percentages are clamped to the range 0 to 100, not rejected.
    EXPECT_DOUBLE_EQ(LimitarPorcentaje(150), 100);
    EXPECT_DOUBLE_EQ(LimitarPorcentaje(-3), 0);
    // The amount is held to what is left of the total: 200 less 30 already taken leaves 170, so
    // 250 becomes 170.
    EXPECT_DOUBLE_EQ(LimitarValorTotal(250, 200, 30), 170);
}

// ---- The dialogs on the capture screen ------------------------------------------------------

// Products priced for round shares: 10 ARROZ 10,000 + 19 % VAT, 13 DULCE
// 150,000 and 14 ESPONJA 50,000 without VAT.
class Descuentos : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the fixture would go on with a till that did not start.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        Estacion(
            QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 10000, IVA_INCLUIDO = 'N', CONSUMO_INCLUIDO = 'N' "
                           "WHERE CODIGO = 10"));
        Estacion(QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 150000, TARIFA_IVA = 0 WHERE CODIGO = 13"));
        Estacion(QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 50000, TARIFA_IVA = 0 WHERE CODIGO = 14"));
        // Created, not shown: its dialogs are, each the active window.
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // From here on the messages land in mensajes_, where the tests compare them, instead of
        // waiting for someone to close them.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        DatosVenta.ControlExistencia = QStringLiteral("N");
        // "A" computes discounts on the amount before VAT, "D" on the amount with it; tests that
        // need "D" set it themselves.
        DatosVenta.DescuentosAdIva = QStringLiteral("A");
        DatosRedondeo = TRedondeo{};
        DatosCajero.TopeMaxDtoTran = 10;
        DatosCajero.TopeMaxDtoTotal = 10;
        DatosCajero.DescuentoTabla = QStringLiteral("N");
        // Barcodes are looked up in the list sorted by them.
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        // The current column is emptied after the default is set and before the entry resets its
        // search, so that no earlier column stays in use for the barcodes typed below.
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
        // The tests dereference both global dialog pointers without a check, so a missing one has
        // to stop the test here.
        ASSERT_NE(FrmPsEstDtoTransaccion, nullptr);
        ASSERT_NE(FrmPsEstDtoTotal, nullptr);
    }
    void TearDown() override {
        // The screen goes before the base class takes down the till it was created on.
        pantalla_.reset();
        DatosRedondeo = TRedondeo{};
        CajaConArticulos::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& D() { return C().CdsDetalle; }
    // Reads the current line only; call Ir first unless the position is already known.
    double Valor(const char* campo) { return D().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // Opens an edit only from browse state, so several calls in a row write into the same pending
    // edit, and one already begun is kept. Nothing is posted here: the caller posts when the test
    // needs it.
    void Fijar(const char* campo, const QVariant& valor) {
        if (D().State() == datos::dsBrowse)
            D().Edit();
        D().FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }

    // A line typed as the grid types it: the barcode resolved, the product
    // filled in and computed; then the next empty line. Its number.
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    void Ir(int consecutivo) { prueba::IrALinea(C(), consecutivo); }
    // The VAT bases by rate.
    std::map<double, std::pair<double, double>> Bases() {
        std::map<double, std::pair<double, double>> r;
        datos::TClientDataSet& b = C().CdsBases;
        // Leaves the cursor of the bases past the last row, so a caller that edits a row must
        // position it again. The result is keyed by rate, with base and VAT amount as the pair.
        for (b.First(); !b.Eof(); b.Next())
            r[b.FieldByName(QStringLiteral("TARIFA")).AsFloat()] = {b.FieldByName(QStringLiteral("BASE")).AsFloat(),
                                                                    b.FieldByName(QStringLiteral("VALOR")).AsFloat()};
        return r;
    }
    static void Mostrar(QDialog& d) {
        // show() returns at once, unlike exec(), which leaves the test in control to type and
        // click. The wait matters because focus checks and the focus changes made by the keys need
        // an active window.
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, prueba::kEsperaMaxima));
    }
    template <class T>
    static T* Control(QWidget& w, const char* nombre) {
        T* c = w.findChild<T*>(QString::fromLatin1(nombre));
        // A fatal assertion cannot be used in a function that returns a value, so a wrong control
        // name is reported by name and the null is handed back.
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    static void Teclear(datos::TEdicionNumerica* campo, const QString& texto) {
        campo->setFocus();
        // Selecting everything makes the typed text replace the old value. For an empty text there
        // are no keys to send, so Backspace deletes the selection; otherwise the old value would
        // be confirmed.
        campo->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Backspace);
        else
            QTest::keyClicks(campo, texto);
        // Return is what confirms the entry: the tests look at caps, messages and recomputed
        // amounts right after it.
        QTest::keyClick(campo, Qt::Key_Return);
    }

    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    prueba::ImpresionCaja impresion_;
    // No test here queues an answer.
    std::deque<int> respuestas_;
};

TEST_F(Descuentos, LineaTopesMensajesYValores) {
    const int arroz = Linea("7701");
    TFrmPsEstDtoTransaccion& d = *FrmPsEstDtoTransaccion;
    auto* porcentaje = Control<datos::TEdicionNumerica>(d, "EdtPorcentaje");
    auto* valor = Control<datos::TEdicionNumerica>(d, "EdtValor");
    const QString usuario = QStringLiteral("Error | No se puede superar el %1") + kColaTopeUsuario;
    const QString articulo = QStringLiteral("Error | No se puede superar el %1") + kColaTopeArticulo;
    const QString vacio = QStringLiteral("Error | En campo solo permite valores numericos");
    // The line is 10,000 plus 1,900 VAT. On "A" 10 % gives 1,000, on "D" 10 % of 11,900 gives
    // 1,190. A percentage above the cap returns to 0 with a message, while the value keeps what
    // the article's suggestion computed on opening: 16 against 15 leaves 1,500. Typing an amount
    // leaves the percentage at 0.
    const struct {
        double sugerido;
        const char* superar;
        // The caps of 20 and 150 let the entry past the cashier's check, so that rounding and the
        // limits of 100 % and of the line's 10,000 can be seen without a message.
        double cajero;
        const char* base;
        // With 3 the amount goes to tens: 12.34 % of 10,000 is 1,234 and becomes 1,230, while the
        // percentage stays 12.34.
        qint16 redondeo;
        bool enValor;  // typed into the value, else into the percentage
        const char* tecleado;
        double abrePorcentaje, porcentajeFinal, valorFinal;
        QString mensaje;
    } casos[] = {
        {0, "N", 10, "A", 1, false, "12", 0, 0, 0, usuario.arg(10)},
        {15, "N", 10, "A", 1, false, "16", 15, 0, 1500, articulo.arg(15)},
        {5, "S", 10, "A", 1, false, "8", 5, 8, 800, {}},
        {5, "N", 10, "A", 1, false, "8", 5, 0, 500, articulo.arg(5)},
        {0, "N", 10, "A", 1, false, "10", 0, 10, 1000, {}},
        // VAT on top of the price: on the total with it.
        {0, "N", 10, "D", 1, false, "10", 0, 10, 1190, {}},
        {0, "N", 20, "A", 3, false, "12.34", 0, 12.34, 1230, {}},
        {0, "N", 150, "A", 1, false, "150", 0, 100, 10000, {}},
        {0, "N", 150, "A", 1, true, "12000", 0, 0, 10000, {}},
        {0, "N", 10, "A", 1, true, "1500", 0, 0, 0,
         QStringLiteral("Error | ") + kMensajeTopeValorDescuento + QStringLiteral("1000")},
        {0, "N", 10, "A", 1, false, "", 0, 0, 0, vacio},
        {0, "N", 10, "A", 1, true, "", 0, 0, 0, vacio},
    };
    for (const auto& c : casos) {
        const std::string caso = std::string(c.tecleado) + (c.enValor ? " $ " : " % ") + c.base;
        Ir(arroz);
        // The article's terms are read from the line, so they are set on it before the dialog
        // opens; the dialog computes its opening values from them.
        Fijar("DTOTRAN_SUGERIDO", c.sugerido);
        Fijar("SUPERAR_DTOTRAN", QString::fromLatin1(c.superar));
        DatosCajero.TopeMaxDtoTran = c.cajero;
        DatosVenta.DescuentosAdIva = QString::fromLatin1(c.base);
        DatosRedondeo.RedondeoDtos = c.redondeo;
        // Each case compares the whole list, so messages of the previous one must not remain.
        mensajes_.clear();
        Mostrar(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Descuento por transacción"));
        EXPECT_EQ(Control<QLabel>(d, "LblTexto")->text(), QStringLiteral("ARROZ"));
        EXPECT_DOUBLE_EQ(porcentaje->Valor().ADouble(), c.abrePorcentaje) << caso;
        // An article's percentage opens computed, in the value.
        EXPECT_EQ(valor->hasFocus(), c.sugerido != 0) << caso;
        Teclear(c.enValor ? valor : porcentaje, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje}) << caso;
        // The line already carries the discount after Return, before "Aceptar"; the dialog's
        // fields must agree with it.
        EXPECT_DOUBLE_EQ(Valor("TF_DTO_TRAN_ADICIONAL"), c.porcentajeFinal) << caso;
        EXPECT_NEAR(Valor("DTO_TRAN_ADICIONAL"), c.valorFinal, 1e-9) << caso;
        EXPECT_DOUBLE_EQ(porcentaje->Valor().ADouble(), c.porcentajeFinal) << caso;
        // Compared with a tolerance because the amounts may pass through floating-point products.
        EXPECT_NEAR(valor->Valor().ADouble(), c.valorFinal, 1e-9) << caso;
        // Esc: both 0, the line as it was computed.
        QTest::keyClick(porcentaje, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible()) << caso;
        EXPECT_EQ(Valor("TF_DTO_TRAN_ADICIONAL"), 0);
        EXPECT_EQ(Valor("DTO_TRAN_ADICIONAL"), 0);
        EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 10000) << caso;
    }
}

TEST_F(Descuentos, LineaAceptadaRecalculaYCuentaUnaVezEnBases) {
    Linea("7703");
    const int arroz = Linea("7701");
    Linea("7701");
    using B = std::map<double, std::pair<double, double>>;
    // One line of 150,000 at rate 0 and two of 10,000 at 19 %: 20,000 with 3,800 VAT.
    EXPECT_EQ(Bases(), (B{{0, {150000, 0}}, {19, {20000, 3800}}}));
    Ir(arroz);
    TFrmPsEstDtoTransaccion& d = *FrmPsEstDtoTransaccion;
    Mostrar(d);
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtPorcentaje"), QStringLiteral("10"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The last (empty) line is current.
    EXPECT_EQ(Valor("CODIGO_CONCEPTO"), 0);
    Ir(arroz);
    EXPECT_DOUBLE_EQ(Valor("DTO_TRAN_ADICIONAL"), 1000);
    EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 9000);
    EXPECT_DOUBLE_EQ(Valor("VR_IVA"), 1710);
    // The discounted line's old 10,000 leaves the row and its new 9,000 enters: 19,000, and 19 %
    // of it is 3,610. Adding without taking out would give 29,000.
    EXPECT_EQ(Bases(), (B{{0, {150000, 0}}, {19, {19000, 3610}}}));

    // Function 35 again: the discount the line has is taken off first.
    EXPECT_TRUE(QuitarDescuentoLinea(C(), [this](const TRecalculoLinea& a) { pantalla_->RecalcularLinea(a); }));
    EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 10000);
    EXPECT_EQ(Bases(), (B{{0, {150000, 0}}, {19, {20000, 3800}}}));
}

// Taking a line whose VAT is excluded out of the bases lowered its rate's
// row by a base it never added.
TEST_F(Descuentos, LineaExcluidaNoSaleDeLasBases) {
    Linea("7701");
    const int excluida = Linea("7701");
    Ir(excluida);
    // Marking the field alone recomputes nothing, which is why the bases still show both lines in
    // the assertion below.
    Fijar("IVA_EXCLUIDO", QStringLiteral("S"));
    D().Post();
    using B = std::map<double, std::pair<double, double>>;
    ASSERT_EQ(Bases(), (B{{19, {20000, 3800}}}));
    // The row is set by hand to what it holds when only the first line counts. If accepting the
    // discount took out the excluded line's 10,000, the row would end at 0 instead of staying at
    // 10,000.
    C().CdsBases.First();
    C().CdsBases.Edit();
    C().CdsBases.FieldByName(QStringLiteral("BASE")).SetAsFloat(10000);
    C().CdsBases.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1900);
    C().CdsBases.Post();
    Ir(excluida);
    TFrmPsEstDtoTransaccion& d = *FrmPsEstDtoTransaccion;
    Mostrar(d);
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtPorcentaje"), QStringLiteral("10"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_EQ(Bases(), (B{{19, {10000, 1900}}}));
}

TEST_F(Descuentos, TotalPorNetoSeReparteProporcional) {
    DatosVenta.DescuentosAdIva = QStringLiteral("D");
    const int dulce = Linea("7703");
    const int esponja = Linea("77045");
    TFrmPsEstDtoTotal& d = *FrmPsEstDtoTotal;
    Mostrar(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Descuento sobre el valor total de la factura"));
    EXPECT_EQ(Control<QLabel>(d, "LblValorTotal")->text(), QStringLiteral("200,000.00"));
    EXPECT_TRUE(Control<QLabel>(d, "LblAclaracion")->text().startsWith(QStringLiteral("Aclaración:")));
    auto* porcentaje = Control<datos::TEdicionNumerica>(d, "EdtPorcentaje");
    EXPECT_TRUE(porcentaje->hasFocus());
    // 20,000 is exactly the cashier's 10 % of 200,000, so it is accepted. DULCE has 150,000 of the
    // 200,000 and takes 15,000; ESPONJA takes the other 5,000.
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtValor"), QStringLiteral("20000"));
    // An accepted entry moves the focus on to the button.
    EXPECT_TRUE(Control<QPushButton>(d, "BtnAceptar")->hasFocus());
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    Ir(dulce);
    EXPECT_DOUBLE_EQ(Valor("DTO_TOTAL_TRAN"), 15000);
    EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 135000);
    Ir(esponja);
    EXPECT_DOUBLE_EQ(Valor("DTO_TOTAL_TRAN"), 5000);
    using B = std::map<double, std::pair<double, double>>;
    EXPECT_EQ(Bases(), (B{{0, {180000, 0}}}));

    // The tender's Esc takes the shares off again.
    QuitarDescuentoTotal(C(), [this](const TRecalculoLinea& a) { pantalla_->RecalcularLinea(a); });
    Ir(dulce);
    EXPECT_EQ(Valor("DTO_TOTAL_TRAN"), 0);
    EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 150000);
    EXPECT_EQ(Bases(), (B{{0, {200000, 0}}}));
}

// The shares of a rounded discount were never reconciled: three equal lines
// and 10,000 off gave 3,330 each, 9,990 in all.
TEST_F(Descuentos, TotalRedondeadoSumaExactoElDescuento) {
    // Discounts are rounded to tens, in the shares too.
    DatosRedondeo.RedondeoDtos = 3;
    const int lineas[] = {Linea("7701"), Linea("7701"), Linea("7701")};
    TFrmPsEstDtoTotal& d = *FrmPsEstDtoTotal;
    Mostrar(d);
    EXPECT_EQ(Control<QLabel>(d, "LblValorTotal")->text(), QStringLiteral("30,000.00"));
    // Here the division is exact, 1,000 for each line, so no remainder has to be placed.
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtValor"), QStringLiteral("3000"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    double suma = 0;
    for (int l : lineas) {
        Ir(l);
        suma += Valor("DTO_TOTAL_TRAN");
        EXPECT_EQ(std::fmod(Valor("DTO_TOTAL_TRAN"), 10), 0) << l;
    }
    EXPECT_DOUBLE_EQ(suma, 3000);
    Ir(lineas[2]);
    EXPECT_DOUBLE_EQ(Valor("DTO_TOTAL_TRAN"), 1000);

    // After the tender's Esc, a larger one.
    QuitarDescuentoTotal(C(), [this](const TRecalculoLinea& a) { pantalla_->RecalcularLinea(a); });
    // 10,000 of 30,000 is a third, above the fixture's cap of 10 %.
    DatosCajero.TopeMaxDtoTotal = 40;
    Mostrar(d);
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtValor"), QStringLiteral("10000"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    suma = 0;
    for (int l : lineas) {
        Ir(l);
        suma += Valor("DTO_TOTAL_TRAN");
    }
    EXPECT_DOUBLE_EQ(suma, 10000);
    Ir(lineas[2]);
    // A third of 10,000 rounds to 3,330; the first two lines keep that and the last takes the
    // remaining 3,340, so the sum is exact.
    EXPECT_DOUBLE_EQ(Valor("DTO_TOTAL_TRAN"), 3340);
    using B = std::map<double, std::pair<double, double>>;
    EXPECT_EQ(Bases(), (B{{19, {20000, 3800}}}));
}

TEST_F(Descuentos, TotalPorTablaDeLaCaja) {
    Estacion(QStringLiteral("INSERT INTO DESCUENTO_TOTAL_FACTURA (DTF_CAJA, DTF_VR_INICIAL, DTF_VR_FINAL, "
                            "DTF_PORCENTAJE) VALUES (%1, 100000, 500000, 5)")
                 .arg(CadenaAEntero(RegRutas.Caja)));
    // The next till's range also covers both totals used below, at 9 %. If the lookup ignored the
    // till, the first dialog would open with a percentage instead of empty.
    Estacion(QStringLiteral("INSERT INTO DESCUENTO_TOTAL_FACTURA (DTF_CAJA, DTF_VR_INICIAL, DTF_VR_FINAL, "
                            "DTF_PORCENTAJE) VALUES (%1, 0, 1000000, 9)")
                 .arg(CadenaAEntero(RegRutas.Caja) + 1));
    DatosCajero.DescuentoTabla = QStringLiteral("S");
    TFrmPsEstDtoTotal& d = *FrmPsEstDtoTotal;
    auto* porcentaje = Control<datos::TEdicionNumerica>(d, "EdtPorcentaje");
    auto* valor = Control<datos::TEdicionNumerica>(d, "EdtValor");
    auto* cancelar = Control<QPushButton>(d, "BtnCancelar");

    // 50,000: outside every range of this till, typed by hand.
    Linea("77045");
    Mostrar(d);
    EXPECT_TRUE(porcentaje->isEnabled() && valor->isEnabled() && cancelar->isEnabled());
    EXPECT_TRUE(porcentaje->hasFocus());
    EXPECT_EQ(porcentaje->Valor(), Moneda());
    QTest::keyClick(porcentaje, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());

    // 300,000: 5 % of it, nothing to change, no way out but "Aceptar".
    Linea("7703");
    Linea("77045");
    Linea("77045");
    Mostrar(d);
    EXPECT_EQ(Control<QLabel>(d, "LblValorTotal")->text(), QStringLiteral("300,000.00"));
    EXPECT_DOUBLE_EQ(porcentaje->Valor().ADouble(), 5);
    EXPECT_DOUBLE_EQ(valor->Valor().ADouble(), 15000);
    EXPECT_FALSE(porcentaje->isEnabled() || valor->isEnabled() || cancelar->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(d, "BtnAceptar")->hasFocus());
    // QDialog's Esc ends in reject(), so calling it directly shows that the dialog refuses to
    // close while the table's discount is imposed.
    d.reject();
    EXPECT_TRUE(d.isVisible());
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    double suma = 0;
    for (D().First(); !D().Eof(); D().Next()) {
        suma += Valor("DTO_TOTAL_TRAN");
        // The trailing empty line has code 0 and no percentage; the sum may include it.
        if (Valor("CODIGO_CONCEPTO") != 0) {
            EXPECT_DOUBLE_EQ(Valor("TF_DTO_TOTAL_TRAN"), 5);
        }
    }
    EXPECT_DOUBLE_EQ(suma, 15000);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Descuentos, TotalPorcentajesTopesYLineasSinParte) {
    DatosVenta.DescuentosAdIva = QStringLiteral("D");
    const int dulce = Linea("7703");
    // A line without value and a comment line take no share.
    const int cero = Linea("77045");
    Ir(cero);
    // The line stays in the sale with its product, but has nothing to discount.
    Fijar("VR_UNITARIO", 0);
    Fijar("VR_TOTAL", 0);
    pantalla_->Entrada().RecalcularLinea();
    D().Post();
    // The last line is the empty one left by the entry; it becomes the comment line, so another
    // empty one is appended afterwards.
    D().Last();
    D().Edit();
    Fijar("CLASE", 3);
    Fijar("TEXTO", QStringLiteral("NOTA"));
    D().Post();
    // Read before appending, while the comment line is still the current one.
    const int nota = int(Valor("CONSECUTIVO"));
    C().AgregarLineaVacia();

    TFrmPsEstDtoTotal& d = *FrmPsEstDtoTotal;
    auto* porcentaje = Control<datos::TEdicionNumerica>(d, "EdtPorcentaje");
    auto* valor = Control<datos::TEdicionNumerica>(d, "EdtValor");
    // Only DULCE's 150,000 counts. With a cap of 150, 120 passes the check and is clamped to 100
    // %; with a cap of 10, 12 is refused and both fields go to 0, and 7.5 gives 11,250.
    const struct {
        double tope;
        const char* tecleado;
        double porcentajeFinal, valorFinal;
        QString mensaje;
    } casos[] = {
        {150, "120", 100, 150000, {}},
        {10, "12", 0, 0,
         QStringLiteral("Error | No se puede superar el 10% de decuento que es el maximo permitido para esté "
                        "usuario.")},
        {10, "", 0, 0, QStringLiteral("Error | En campo solo permite valores numericos")},
        {10, "7.5", 7.5, 11250, {}},
    };
    for (const auto& c : casos) {
        DatosCajero.TopeMaxDtoTotal = c.tope;
        mensajes_.clear();
        Mostrar(d);
        Teclear(porcentaje, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje}) << c.tecleado;
        EXPECT_DOUBLE_EQ(porcentaje->Valor().ADouble(), c.porcentajeFinal) << c.tecleado;
        EXPECT_DOUBLE_EQ(valor->Valor().ADouble(), c.valorFinal) << c.tecleado;
        QTest::keyClick(valor, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    }
    // A value above the cashier's cap, then one within it.
    mensajes_.clear();
    Mostrar(d);
    // The cap is 10 % of 150,000, so 15,001 is refused by one peso and the field is emptied. The
    // dialog stays open, and the exact 15,000 typed next is accepted.
    Teclear(valor, QStringLiteral("15001"));
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Error | ") + kMensajeTopeValorDescuento + QStringLiteral("15000")});
    EXPECT_EQ(valor->Valor(), Moneda());
    Teclear(valor, QStringLiteral("15000"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    Ir(dulce);
    EXPECT_DOUBLE_EQ(Valor("DTO_TOTAL_TRAN"), 15000);
    // DULCE carries the whole discount, and neither of the other two gets an amount or a
    // percentage.
    for (int l : {cero, nota}) {
        Ir(l);
        EXPECT_EQ(Valor("DTO_TOTAL_TRAN"), 0) << l;
        EXPECT_EQ(Valor("TF_DTO_TOTAL_TRAN"), 0) << l;
    }
}

// Basis "A" divided by the lines' gross less their discounts unguarded: a
// sale whose lines are discounted to nothing, or a sale and its return,
// gave infinite shares.
TEST_F(Descuentos, TotalSinValorQueRepartirNoDaParte) {
    const int a = Linea("7701");
    Ir(a);
    // A line discount of the full 10,000 leaves a net of 0, which is what the shares would be
    // divided by.
    Fijar("TF_DTO_TRAN_ADICIONAL", 100);
    Fijar("DTO_TRAN_ADICIONAL", 10000);
    pantalla_->Entrada().RecalcularLinea();
    D().Post();
    EXPECT_DOUBLE_EQ(Valor("VR_BASE"), 0);
    TFrmPsEstDtoTotal& d = *FrmPsEstDtoTotal;
    DatosCajero.TopeMaxDtoTotal = 100;
    Mostrar(d);
    Teclear(Control<datos::TEdicionNumerica>(d, "EdtPorcentaje"), QStringLiteral("10"));
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    Ir(a);
    EXPECT_EQ(Valor("DTO_TOTAL_TRAN"), 0);

    // A sale and the return of an article without VAT at the same price:
    // both lines have a base, their total is 0.
    const int venta = Linea("7701");
    const int devolucion = Linea("7701");
    Ir(devolucion);
    // The line leaves the bases while it still has its 19 % rate. Changing quantity and rate first
    // would leave its old 10,000 in that row; afterwards it enters at rate 0 with -10,000.
    ActualizarBasesLinea(QStringLiteral("R"), D(), C().CdsBases, C().CdsKit);
    Fijar("CANTIDAD", -1);
    Fijar("VR_TOTAL", -10000);
    Fijar("TF_IVA", 0);
    pantalla_->Entrada().RecalcularLinea();
    D().Post();
    // The fully discounted line still adds its gross to the total; without it, 10,000 and -10,000
    // cancel out.
    Ir(a);
    D().Delete();
    ASSERT_DOUBLE_EQ(D().AggregateByName(QStringLiteral("TOTAL_BRUTO")).AsFloat(), 0);
    // With a total of 0 the result is an empty list of shares, even when an amount of 1,000 is
    // asked for.
    EXPECT_TRUE(RepartirDescuentoTotal(D(), Moneda::DesdeDouble(1000), QStringLiteral("A")).empty());
    using B = std::map<double, std::pair<double, double>>;
    // The total is 0 but the two rates are not, so a line dropped from the bases during the
    // acceptance would show.
    const B antes = Bases();
    ASSERT_EQ(antes.at(19), (std::pair<double, double>{10000, 1900}));
    ASSERT_EQ(antes.at(0), (std::pair<double, double>{-10000, 0}));
    mensajes_.clear();
    Mostrar(d);
    // Accepted with nothing typed: no discount is a valid outcome and gives no message.
    Control<QPushButton>(d, "BtnAceptar")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    for (int l : {venta, devolucion}) {
        Ir(l);
        EXPECT_EQ(Valor("DTO_TOTAL_TRAN"), 0);
    }
    // Lines that take no share keep their place in the rebuilt bases.
    EXPECT_EQ(Bases(), antes);
}

}  // namespace
