// Line entry of the capture screen on a started networked till (embedded
// engine): composite barcode parts, scale answers and return limits alone;
// the filling of product, kit and service lines from the catalogue; a code
// typed into the capture grid becoming a priced line and the totals.
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"

#include "common/ClavesRegistro.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Registro.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QSerialPort>
#include <QTest>

#include <cmath>
#include <deque>

namespace {

// Drives line entry at three levels: pure helpers, TEntradaLinea working on the fixture's capture,
// and the whole screen through key presses. At the middle level Resolver puts the catalogue list
// on the product, LlenarLineaProducto fills the current detail line from that list row, and
// RecalcularLinea works out the amounts, so the list's position and the order of calls matter. The
// fixtures build on one another, from a filled catalogue through cell changes to gifts. The
// globals DatosVenta and DatosCajero steer the rules, and tests clear mensajes_ before a step
// whose messages they count.
QUORVI_ENTORNO(new prueba::EntornoQt);

TEST(PiezasLinea, PartesCompuestasPesosYTopes) {
    struct Parte {
        const char* texto;
        int decimales;
        double valor;
    };
    // The second value says how many digits, counted from the right, are decimals: 12345 with 2 is
    // 123.45, and a lone 5 with 2 is 0.05. A negative count gives 0.
    for (const Parte& p : {Parte{"12345", 2, 123.45}, Parte{"12345", 0, 12345}, Parte{"00250", 3, 0.25},
                           Parte{"5", 2, 0.05}, Parte{"12345", -1, 0}})
        EXPECT_DOUBLE_EQ(ValorParteCompuesta(QString::fromLatin1(p.texto), p.decimales), p.valor) << p.texto;
    // A letter among the digits raises an error instead of giving the value of the digits around
    // it.
    EXPECT_THROW(ValorParteCompuesta(QStringLiteral("12A45"), 2), ErrorConversion);

    // With true the number arrives back to front: 543.21 is read from its end as 12.345, and
    // 500.21 as 12.005.
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("=543.21 "), true), 12.345);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("=500.21 "), true), 12.005);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ST,GS  1.250kg"), false), 1.25);
    // -1 means that no weight could be read, here for lack of digits and below for two decimal
    // points. It stays distinct from 0, the answer for a negative weight.
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ERR"), false), -1);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ST,GS,+0001.250kg"), false), 1.25);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("1.2.5"), false), -1);
    // A sign before the first digit is kept (a negative weight is 0); a
    // dash elsewhere is no sign.
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ST,GS,-0.500kg"), false), 0);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("-.5"), false), 0);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ST-GS 0.500kg"), false), 0.5);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("1.5-"), false), 1.5);

    using T = TTopeDevolucion;
    // After the right to return and the limit come two factors whose product is measured. A
    // product equal to the limit still passes, and one hundredth more needs authorisation.
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 100, 1), T::Permitida);
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 100.01, 1), T::Autorizar);
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 33.3334, 3), T::Permitida);  // 100.00 once rounded
    // A limit of 0 leads to a question, and -1 lifts the limit, so even a million passes. Without
    // the right the limit no longer counts: the same -1 gives SinPermiso.
    EXPECT_EQ(EvaluarTopeDevolucion(true, 0, 1, 1), T::Preguntar);
    EXPECT_EQ(EvaluarTopeDevolucion(true, -1, 1e6, 1), T::Permitida);
    EXPECT_EQ(EvaluarTopeDevolucion(false, -1, 1, 1), T::SinPermiso);
}

class LineasEntrada : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that method, so this one
        // has to stop by itself rather than work on a till that did not start.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Gives product 10 a second price with VAT inside, beside its main price without, so price
        // lists 0 and 1 take different tax paths. It runs before the article list is built; later
        // changes to the table are followed by Refrescar.
        Estacion(
            QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO1 = 2300, IVA_INCLUIDO = 'N', IVA_INCLUIDO1 = 'S' "
                           "WHERE CODIGO = 10"));
        DatosVenta.TipoInstalacion = QStringLiteral("L");
        // Keeps stock out of the tests that are not about it. CambiosLinea::ControlarExistencias
        // turns the control on.
        DatosVenta.ControlExistencia = QStringLiteral("N");
        // The helpers below edit the current detail record, so there has to be an entry line
        // first.
        captura_.AgregarLineaVacia();
        articulos_ = std::make_unique<TFrmPsEstArticulos>(nullptr, captura_);
        servicios_ = std::make_unique<TFrmPsEstServicios>(nullptr, captura_);
        entrada_ = std::make_unique<TEntradaLinea>(captura_, articulos_->Lista(), servicios_->Lista());
    }
    void TearDown() override {
        // Reverse order of creation: entrada_ was built on the lists of the two forms, and all
        // three on captura_, so they go before the base closes the till.
        entrada_.reset();
        servicios_.reset();
        articulos_.reset();
        CajaConArticulos::TearDown();
    }
    // Reads the current line, whatever it is, and reads integer fields too. That is why codes are
    // compared through it as numbers.
    double Valor(const char* campo) { return captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString Texto(const char* campo) { return captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Leaves the line in edit without posting: the fill that follows starts from this quantity.
    void Cantidad(double cantidad) {
        captura_.CdsDetalle.Edit();
        captura_.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
    }

    std::unique_ptr<TFrmPsEstArticulos> articulos_;
    std::unique_ptr<TFrmPsEstServicios> servicios_;
    std::unique_ptr<TEntradaLinea> entrada_;
};

TEST_F(LineasEntrada, ProductoPorListaDePrecioConSusImpuestos) {
    // Typed codes are looked up in the column named here, so with the barcode column 7701 leads to
    // product 10.
    captura_.ColumnaBusquedaActual = captura_.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    for (int lista : {0, 1}) {
        // Both passes fill the same line, so the second has to replace the price and the VAT flag
        // of the first.
        captura_.ListaPrecio = lista;
        Cantidad(2);
        ASSERT_EQ(entrada_->Resolver(QStringLiteral("7701")), TEntradaLinea::TResultado::Producto);
        ASSERT_TRUE(entrada_->LlenarLineaProducto());
        entrada_->RecalcularLinea();
        EXPECT_EQ(Texto("TEXTO"), QStringLiteral("ARROZ"));
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 2);
        // List 0: 2 × 2500 = 5000 without VAT, so 19 % is 950. List 1: 2 × 2300 = 4600 with VAT
        // inside, so the tax is 4600 − 4600 / 1.19, about 734.
        const double precio = lista == 0 ? 2500 : 2300;
        EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), precio) << lista;
        EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO_ORIGEN"), precio);
        EXPECT_EQ(Texto("IVA_INCLUIDO"), lista == 0 ? QStringLiteral("N") : QStringLiteral("S"));
        EXPECT_EQ(Texto("FIRME"), QStringLiteral("S"));
        // 19 % on top of the price, or inside it.
        if (lista == 0)
            EXPECT_NEAR(Valor("VR_IVA"), 950, 0.01);
        else
            EXPECT_NEAR(Valor("VR_IVA"), std::round(4600 - 4600 / 1.19), 1);
    }
    // A barcode was looked for in the list sorted by name: only the first
    // product by name was ever found.
    for (const auto& [barras, codigo] : {std::pair{"7703", 13}, std::pair{"77045", 14}, std::pair{"7701", 10}}) {
        ASSERT_EQ(entrada_->Resolver(QString::fromLatin1(barras)), TEntradaLinea::TResultado::Producto) << barras;
        EXPECT_EQ(articulos_->Lista().CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), codigo);
    }
    EXPECT_EQ(entrada_->Resolver(QStringLiteral("0000")), TEntradaLinea::TResultado::NoEncontrado);
    EXPECT_EQ(MensajeCodigoNoExiste(QStringLiteral("0000")),
              QStringLiteral("Código de barras (0000) no existe en inventario."));
}

TEST_F(LineasEntrada, UnKitDaUnaLineaPorInsumoPorLaCantidadDigitada) {
    // Five kits are charged as five: 2 × 5 of product 10 and 1 × 5 of 13.
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {20}));
    Cantidad(5);
    // No Resolver here: the fill works from the list's current row, which Locate has put on kit
    // 20.
    ASSERT_TRUE(entrada_->LlenarLineaProducto());
    captura_.CdsDetalle.Post();
    QMap<int, double> cantidades;
    for (captura_.CdsDetalle.First(); !captura_.CdsDetalle.Eof(); captura_.CdsDetalle.Next()) {
        // Only lines marked with kit 20 are taken. The map is keyed by component, so its size
        // tells how many different components came out.
        if (Valor("CODIGO_KIT") == 20)
            cantidades[int(Valor("CODIGO_CONCEPTO"))] = Valor("CANTIDAD");
    }
    EXPECT_EQ(cantidades.size(), 2);
    EXPECT_DOUBLE_EQ(cantidades.value(10), 10);
    EXPECT_DOUBLE_EQ(cantidades.value(13), 5);
}

TEST_F(LineasEntrada, ServicioYPrecioElectronicoCancelado) {
    captura_.ColumnaBusquedaActual = captura_.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    // One search serves products and services, and the result tells which fill has to follow.
    // Calling the product fill after Servicio would read the wrong list.
    ASSERT_EQ(entrada_->Resolver(QStringLiteral("9902")), TEntradaLinea::TResultado::Servicio);
    ASSERT_TRUE(entrada_->LlenarLineaServicio());
    EXPECT_EQ(Texto("TEXTO"), QStringLiteral("     ASESORIA"));
    EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), 8000);
    // CLASE 2 marks a service line; the comment line near the end of the file uses 3.
    EXPECT_EQ(Valor("CLASE"), 2);
    captura_.CdsDetalle.Post();

    // An electronic sale of a product without price: the message, the price
    // prompt cancelled, the line abandoned with its changes undone.
    captura_.AgregarLineaVacia();
    captura_.CdsMaestro.Edit();
    captura_.CdsMaestro.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("10"));
    captura_.CdsMaestro.Post();
    Estacion(QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 0 WHERE CODIGO = 11"));
    // The price was changed in the table only. The list has to be read again before its row shows
    // the 0.
    articulos_->Lista().Refrescar();
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {11}));
    // Set as if a composite barcode had carried a quantity of 3, to see below that the abandoned
    // line does not keep it.
    entrada_->CantidadCompuesta = 3;
    int pedidos = 0;
    // Counts the request, then answers false for a cancelled prompt. The fill ends by throwing
    // datos::Abortado rather than by returning false, so its callers have to expect both.
    entrada_->PedirPrecioFE = [&](double&) { return ++pedidos, false; };
    EXPECT_THROW(entrada_->LlenarLineaProducto(), datos::Abortado);
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(mensajes_.filter(kMensajePrecioFEProducto).size() == 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(Texto("TEXTO").isEmpty());
    // The refused line leaves no decoded quantity for the next product.
    EXPECT_EQ(entrada_->CantidadCompuesta, 0);
}

// A filled line of product 10 (ARROZ, 2500) with that quantity, posted and
// back in edit state, as the grid leaves it.
class CambiosLinea : public LineasEntrada {
protected:
    void SetUp() override {
        LineasEntrada::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        captura_.ColumnaBusquedaActual = captura_.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        // DatosCajero is global. A default TCajero clears the rights and margins of an earlier
        // test, and each test then sets the ones it needs.
        DatosCajero = TCajero{};
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    void Llenar(const char* barras, double cantidad) {
        // The quantity goes in first because the fill and the recalculation use it. An ASSERT in
        // this helper ends only the helper, though the failure is still recorded.
        Cantidad(cantidad);
        ASSERT_EQ(entrada_->Resolver(QString::fromLatin1(barras)), TEntradaLinea::TResultado::Producto);
        ASSERT_TRUE(entrada_->LlenarLineaProducto());
        entrada_->RecalcularLinea();
        captura_.CdsDetalle.Post();
        captura_.CdsDetalle.Edit();
    }
    void CampoNulo(const char* campo) {
        captura_.CdsDetalle.Edit();
        // A cleared field is null, which the quantity exit tells apart from 0: null brings a
        // warning, 0 does not.
        captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).Clear();
    }
    void Poner(const char* campo, const QVariant& valor) {
        // Edit comes first each time, since an earlier step may have posted the line.
        captura_.CdsDetalle.Edit();
        captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }
    void ControlarExistencias() {
        DatosVenta.TipoInstalacion = QStringLiteral("C");
        DatosVenta.ControlExistencia = QStringLiteral("S");
    }
    std::deque<int> respuestas_;
};

TEST_F(CambiosLinea, LaCantidadDigitadaSeCorrigeYLaLineaSeRecalcula) {
    struct Caso {
        const char* nombre;
        QVariant digitada;  // invalid: the cell left empty
        bool devolucion;
        double cantidad;
        bool aviso;
    };
    const Caso casos[] = {
        {"tres", 3.0, false, 3, false},
        {"cero es uno sin aviso", 0.0, false, 1, false},
        {"vacia es uno con aviso", QVariant(), false, 1, true},
        {"una devolucion vuelve a ser negativa", 2.0, true, -2, false},
        // An emptied returned line became a sale of one inside the return.
        {"una devolucion vacia sigue siendo devolucion", QVariant(), true, -1, true},
    };
    Llenar("7701", 1);
    for (const Caso& c : casos) {
        mensajes_.clear();
        // The cases run in turn on one line, so the flag is written both ways; otherwise a case
        // would inherit it from the one before.
        Poner("ES_DEVOLUCION", c.devolucion ? QStringLiteral("S") : QStringLiteral("N"));
        if (c.digitada.isValid())
            Poner("CANTIDAD", c.digitada);
        else
            CampoNulo("CANTIDAD");
        // The exit corrects what was typed: 0 or empty becomes 1, and a returned line gets its
        // minus sign back. A typed 2 on a return is stored as -2, with a total of -2 × 2500 =
        // -5000.
        ASSERT_TRUE(entrada_->SalidaCantidad()) << c.nombre;
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), c.cantidad) << c.nombre;
        EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), c.cantidad * 2500) << c.nombre;
        EXPECT_EQ(mensajes_.filter(kMensajeCantidadNoValida).size(), c.aviso ? 1 : 0)
            << c.nombre << ": " << mensajes_.join(u'\n').toStdString();
    }
    // An empty line only remembers itself as the line being edited.
    captura_.CdsDetalle.Post();
    captura_.AgregarLineaVacia();
    const int consecutivo = int(Valor("CONSECUTIVO"));
    EXPECT_TRUE(entrada_->SalidaCantidad());
    EXPECT_EQ(entrada_->LineaEditada, consecutivo);
}

// The administrator asked with the margin's text; answers as told.
struct AutorizacionPrueba : TAutorizacionAdmin {
    // Refuses unless a test says otherwise, so a request nobody expected does not pass as a grant.
    bool respuesta = false;
    QStringList textos;
    bool Autorizar(const QString& texto) override {
        // Recorded before answering, so the size of textos is the number of requests.
        textos << texto;
        return respuesta;
    }
};

TEST_F(CambiosLinea, ElPrecioDigitadoRespetaElMargenDeNegociacion) {
    // Percentages of the product's price: up to 2500 × 1.10 = 2750 and down to 2500 × 0.95 = 2375.
    // Both ends pass without asking, and 0.25 beyond either end asks.
    DatosCajero.IncrementarPrecio = 10;
    DatosCajero.DisminuirPrecio = 5;
    AutorizacionPrueba admin;
    // A pointer, not a copy: admin has to outlive the last price exit of this test.
    entrada_->Autorizacion = &admin;
    struct Caso {
        double precio;
        bool pregunta, autoriza;
        double queda;
    };
    // 2500 ± the margin: 2375 to 2750.
    const Caso casos[] = {{2750, false, false, 2750}, {2750.25, true, false, 2500}, {2750.25, true, true, 2750.25},
                          {2375, false, false, 2375}, {2374.75, true, false, 2500}, {0.5, true, false, 2500}};
    Llenar("7701", 2);
    for (const Caso& c : casos) {
        admin.textos.clear();
        admin.respuesta = c.autoriza;
        Poner("VR_UNITARIO", c.precio);
        const bool aceptada = entrada_->SalidaPrecio();
        EXPECT_EQ(aceptada, !c.pregunta || c.autoriza) << c.precio;
        EXPECT_EQ(admin.textos.size(), c.pregunta ? 1 : 0) << c.precio;
        // The margin is measured from the original price, not from the last one accepted: after
        // 2750.25 was authorised, 2375 still passes unasked. A refusal also goes back to 2500,
        // even when the line held 2375 just before.
        EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), c.queda) << c.precio;
        if (aceptada) {
            EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), RedondearA(-2, 2 * c.queda)) << c.precio;
        }
    }
    EXPECT_TRUE(admin.textos.isEmpty() || admin.textos.front().contains(QStringLiteral("margen de negociación")));
    // A zero price on an electronic sale makes the line a gift for the engine.
    captura_.CdsMaestro.Edit();
    captura_.CdsMaestro.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("10"));
    captura_.CdsMaestro.Post();
    // With a decrease of 100 % allowed, the price 0 is inside the margin. At 5 % the request for
    // authorisation would come before the gift rule.
    DatosCajero.DisminuirPrecio = 100;
    Poner("VR_UNITARIO", 0.0);
    EXPECT_TRUE(entrada_->SalidaPrecio());
    EXPECT_EQ(Texto("OBSEQUIO_FE"), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), 0);
}

TEST_F(CambiosLinea, LasExistenciasSeMidenParaLaCantidad) {
    ControlarExistencias();
    // 15 March: 5 + 1 + 2 + 3 − 0.5 − 1 − 1.5 = 8 (April left out).
    Saldo(10, 5, {1, 2, 3}, {0.5, 1, 1.5});
    Saldo(13, 0, {0, 0, 0}, {0, 0, 0});
    struct Caso {
        QChar tipo;
        // porKit is the amount of the product in one kit, and comprometida the amount already
        // taken by other needs; for a plain product both are 0 here.
        double porKit, comprometida, cantidad;
        bool hay;
        double cantidadLinea;  // the line's CANTIDAD afterwards
        const char* mensaje;
    };
    // A kit component needs the committed amount plus its amount per kit times the kits, against 8
    // in stock: 2 × 4 = 8 fits, 2 × 5 = 10 does not. Quantity 0 is measured as one kit: 7 + 2 = 9
    // fails and 6 + 2 = 8 passes.
    const Caso casos[] = {
        {u'N', 0, 0, 8, true, 7, nullptr},
        {u'N', 0, 0, 0, true, 7, nullptr},
        {u'N', 0, 0, 8.5, false, 1,
         "El articulo no tiene suficientes existencias para facturar esta cantidad. "
         "Existencias: 8"},
        {u'K', 2, 0, 4, true, 7, nullptr},
        {u'K', 2, 0, 5, false, 1, nullptr},
        {u'K', 2, 7, 0, false, 1, nullptr},
        {u'K', 2, 6, 0, true, 7, nullptr},
        {u'K', 2, 0, -1, false, 7, nullptr},
    };
    Llenar("7701", 7);
    for (const Caso& c : casos) {
        mensajes_.clear();
        // Back to 7 before each case, so the value afterwards tells what the check did: 7
        // untouched, 1 after a shortage. The quantity -1 is refused with the line left at 7.
        Poner("CANTIDAD", 7.0);
        EXPECT_EQ(entrada_->ValidarExistencias(10, 1, c.comprometida, c.porKit, c.tipo, c.cantidad, true), c.hay)
            << c.tipo.toLatin1() << c.cantidad;
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), c.cantidadLinea) << c.tipo.toLatin1() << c.cantidad;
        // Cases without a message look for a character that no message contains. An empty text
        // would not do, because it matches every entry of the list.
        EXPECT_EQ(mensajes_.filter(QString::fromUtf8(c.mensaje ? c.mensaje : "\x01")).size(), c.mensaje ? 1 : 0)
            << mensajes_.join(u'\n').toStdString();
    }
    // Nothing in stock: its message.
    mensajes_.clear();
    EXPECT_FALSE(entrada_->ValidarExistencias(13, 1, 0, 0, u'N', 0, true));
    EXPECT_EQ(mensajes_.filter(kMensajeSinExistencias).size(), 1);
    DatosVenta.ControlExistencia = QStringLiteral("N");
    // With stock control off the answer is false even for 1 unit out of 8, so false alone does not
    // mean a shortage.
    EXPECT_FALSE(entrada_->ValidarExistencias(10, 1, 0, 0, u'N', 1, true));
}

TEST_F(CambiosLinea, ElCambioDeCantidadMideLaLineaEditada) {
    // The change checked the product last looked up instead of the edited line.
    ControlarExistencias();
    Saldo(10, 8, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 0, {0, 0, 0}, {0, 0, 0});
    Llenar("7701", 1);
    // The list now stands on product 13, which has no stock.
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {13}));
    Poner("CANTIDAD", 6.0);
    // 6 fits the 8 of product 10 and would fail against the 0 of product 13, so success proves
    // which product was measured. The total is 6 × 2500 = 15000.
    EXPECT_TRUE(entrada_->SalidaCantidad()) << mensajes_.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), 15000);
    // Beyond the line's own stock: its message, quantity 1, the exit abandoned.
    Poner("CANTIDAD", 9.0);
    EXPECT_THROW(entrada_->SalidaCantidad(), datos::Abortado);
    EXPECT_EQ(mensajes_.filter(kMensajeExistenciasInsuficientes + QStringLiteral("8")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 1);
    // A returned line brings stock back: no check.
    mensajes_.clear();
    Poner("ES_DEVOLUCION", QStringLiteral("S"));
    // More than the 8 in stock, which would be refused on a sale. On a return it is accepted and
    // stored as -20.
    Poner("CANTIDAD", 20.0);
    EXPECT_TRUE(entrada_->SalidaCantidad());
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), -20);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(CambiosLinea, UnKitDigitadoConCantidadMideSusInsumosPorEsaCantidad) {
    // Five kits were charged as five but checked as one.
    ControlarExistencias();
    Saldo(10, 8, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 5, {0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {20}));
    // Four kits need 8 of product 10 and 4 of product 13, with 8 and 5 in stock. Five need 10 of
    // product 10, which falls short, although product 13 would just be enough.
    Cantidad(4);
    EXPECT_TRUE(entrada_->ValidarExistenciasProducto()) << mensajes_.join(u'\n').toStdString();
    Cantidad(5);
    EXPECT_FALSE(entrada_->ValidarExistenciasProducto());
    EXPECT_EQ(mensajes_.filter(kMensajeKitSinExistencias).size(), 1) << mensajes_.join(u'\n').toStdString();
    // A product needs some stock, whatever the quantity typed.
    mensajes_.clear();
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {10}));
    // 50 passes with only 8 in stock: at this point the check asks for some stock, and the
    // quantity is measured by SalidaCantidad.
    Cantidad(50);
    EXPECT_TRUE(entrada_->ValidarExistenciasProducto());
    Saldo(10, 0, {0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(entrada_->ValidarExistenciasProducto());
    EXPECT_EQ(mensajes_.filter(kMensajeSinExistencias).size(), 1);
}

// A networked till whose store is on the loopback server (the stock rows are
// read there, as in a shop).
class ExistenciasServidor : public CambiosLinea {
protected:
    void AntesDeIniciar() override {
        // Comes first, so that nothing below is tried without a server to talk to.
        QUORVI_REQUIERE_SERVIDOR();
        // The till's stored password and the one given to the database user below have to be the
        // same text, or the till cannot log in to the server.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, QStringLiteral("clave-caja-38"));
        fb::Database db;
        // Creating a user takes a connection, so a short-lived database is made for that statement
        // and dropped at once. The user survives it, because Firebird keeps users per server and
        // not in the database.
        db.Create(prueba::ConexionServidor(carpeta_ + QStringLiteral("/cuentas.fdb")));
        db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD 'clave-caja-38'"));
        db.Drop();
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        // The server's name in the registry makes the till open its store there instead of as a
        // local file, so it has to be written before the till starts.
        r.EscribirCadena(QStringLiteral("Servidor"), qEnvironmentVariable("QUORVI_TEST_SERVIDOR"));
    }
};

TEST_F(ExistenciasServidor, LaCantidadCambiadaSeMideEnLaTienda) {
    // Makes sure that the store really is reached through the server. Over a local file the rest
    // could pass and prove nothing about it.
    ASSERT_TRUE(dm_->ConexionAdmin().ruta.startsWith(qEnvironmentVariable("QUORVI_TEST_SERVIDOR")));
    ControlarExistencias();
    Saldo(10, 8, {0, 0, 0}, {0, 0, 0});
    Llenar("7701", 1);
    Poner("CANTIDAD", 8.0);
    EXPECT_TRUE(entrada_->SalidaCantidad()) << mensajes_.join(u'\n').toStdString();
    // Another till sells two meanwhile: the next change sees it.
    Tienda(QStringLiteral("UPDATE SALDOS_INVENTARIO SET SALIDAS3 = 2 WHERE CODIGO = 10"));
    // 7 would have fitted the 8 read before. The message with 6, which is 8 − 2, shows that stock
    // is read again at each exit and not remembered.
    Poner("CANTIDAD", 7.0);
    EXPECT_THROW(entrada_->SalidaCantidad(), datos::Abortado);
    EXPECT_EQ(mensajes_.filter(kMensajeExistenciasInsuficientes + QStringLiteral("6")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    // The exit ended with an exception, and the transaction of the stock query still has to be
    // closed. One left open could go on seeing the old stock.
    EXPECT_FALSE(dm_->IBTranAdminEsp.InTransaction());
}

TEST_F(CambiosLinea, EntrarEnLaCantidadYEnElPrecio) {
    using E = TEntradaLinea::TEntradaCelda;
    struct Caso {
        const char* nombre;
        // conValores goes to CapturaConValores. abierta makes the line not yet firm, FIRME = N, in
        // which case both cells send the cursor back.
        bool conValores, abierta;
        const char *devuelto, *obsequio, *devolucion, *puntual;
        double cantidad;
        // The answers expected from EntrarCantidad and EntrarPrecio. They can differ on the same
        // line: an electronic gift ends the quantity cell with a message but lets the price be
        // edited.
        E cantidadEntrada, precioEntrada;
        double cantidadQueda;
        // The mode after entering the price cell, 7 or 0. It does not follow from the answer
        // alone: an invoice return has its price cell skipped and still ends in 7.
        int modoPrecio;
    };
    const Caso casos[] = {
        {"sin valores", false, false, "N", "N", "N", "S", 2, E::Nada, E::Nada, 2, 0},
        {"sin valores, devolucion", false, false, "N", "N", "S", "S", -2, E::Nada, E::Nada, 2, 0},
        {"abierta", true, true, "N", "N", "N", "S", 2, E::Retroceder, E::Retroceder, 2, 0},
        {"llena", true, false, "N", "N", "N", "S", 2, E::Editar, E::Editar, 2, 7},
        {"devuelta", true, false, "S", "N", "N", "S", 2, E::Saltar, E::Saltar, 2, 0},
        {"obsequio electronico", true, false, "N", "S", "N", "S", 2, E::Terminar, E::Editar, 2, 7},
        // A returned line is edited positive: the price cell then sees it so.
        {"devolucion de la factura", true, false, "N", "N", "S", "S", -2, E::Saltar, E::Saltar, 2, 7},
        {"devolucion digitada", true, false, "N", "N", "S", "N", -2, E::Saltar, E::Editar, 2, 7},
    };
    Llenar("7701", 2);
    // Both rights are granted for the whole table, so the differences between cases come from the
    // line's flags and CapturaConValores. The end of the test takes PrecioEditable away again.
    DatosCajero.AfectarPuede0 = true;
    captura_.PrecioEditable = true;
    for (const Caso& c : casos) {
        captura_.CapturaConValores = c.conValores;
        Poner("FIRME", c.abierta ? QStringLiteral("N") : QStringLiteral("S"));
        Poner("DEVUELTO", QString::fromLatin1(c.devuelto));
        Poner("OBSEQUIO_FE", QString::fromLatin1(c.obsequio));
        Poner("ES_DEVOLUCION", QString::fromLatin1(c.devolucion));
        Poner("PUNTUAL", QString::fromLatin1(c.puntual));
        Poner("CANTIDAD", c.cantidad);
        captura_.FijarModoCaptura(0);
        mensajes_.clear();
        EXPECT_EQ(entrada_->EntrarCantidad(), c.cantidadEntrada) << c.nombre;
        // Mode 6 is set only when the quantity may be edited; the other answers leave the 0 set
        // before the call.
        EXPECT_EQ(captura_.ModoCaptura, c.cantidadEntrada == E::Editar ? 6 : 0) << c.nombre;
        // Entering the cell turns the -2 of a returned line into 2, even with values off, where
        // nothing else happens. SalidaCantidad puts the sign back.
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), c.cantidadQueda) << c.nombre;
        EXPECT_EQ(mensajes_.filter(kMensajeCantidadObsequioFE).size(), c.cantidadEntrada == E::Terminar ? 1 : 0)
            << c.nombre;
        // Zeroed again so that a 6 left by the quantity cell cannot be mistaken for the work of
        // the price cell.
        captura_.FijarModoCaptura(0);
        EXPECT_EQ(entrada_->EntrarPrecio(), c.precioEntrada) << c.nombre;
        EXPECT_EQ(captura_.ModoCaptura, c.modoPrecio) << c.nombre;
        // Moving to the description has to drop whatever mode the price cell left, or the next
        // code typed would be handled under it.
        entrada_->EntrarDescripcion();
        EXPECT_EQ(captura_.ModoCaptura, 0) << c.nombre;
    }
    // Without the price right the price cell is passed over.
    captura_.CapturaConValores = true;
    captura_.PrecioEditable = false;
    Poner("FIRME", QStringLiteral("S"));
    EXPECT_EQ(entrada_->EntrarPrecio(), E::Saltar);
}

TEST_F(CambiosLinea, ElPermisoTemporalDuraHastaLaSiguienteSalida) {
    DatosCajero.AfectarPuede0 = false;
    captura_.PrecioEditable = false;
    bool concede = false;
    // Captures concede by reference, so the test changes the answer later without assigning the
    // callback again.
    entrada_->AutorizarCambios = [&] { return concede; };
    // A refusal must leave the cashier's rights as they were.
    EXPECT_FALSE(entrada_->AutorizarCambiosValores());
    EXPECT_FALSE(DatosCajero.AfectarPuede0);
    concede = true;
    EXPECT_TRUE(entrada_->AutorizarCambiosValores());
    EXPECT_TRUE(DatosCajero.AfectarPuede0);
    EXPECT_TRUE(captura_.PrecioEditable);
    // A second grant keeps the cashier's own rights, not the first grant's.
    EXPECT_TRUE(entrada_->AutorizarCambiosValores());
    // One call undoes both grants and brings back the rights saved before the first, false in both
    // flags. It answers true when there was something to restore, and false the second time.
    EXPECT_TRUE(entrada_->RestablecerPermisoTemporal());
    EXPECT_FALSE(DatosCajero.AfectarPuede0);
    EXPECT_FALSE(captura_.PrecioEditable);
    EXPECT_FALSE(entrada_->RestablecerPermisoTemporal());
}

TEST_F(CambiosLinea, LaLineaLlenadaSeVeEnElVisor) {
    // A linked pair of serial ports: the till writes the customer display to one end and the test
    // reads the other.
    prueba::ParSerie par(carpeta_);
    ASSERT_TRUE(par.Listo());
    ASSERT_TRUE(par.Conectar(3));
    QSerialPort otro;
    otro.setPortName(par.B());
    ASSERT_TRUE(otro.open(QIODevice::ReadWrite));
    Estacion(QStringLiteral("UPDATE CAJA SET PARAMETROS_VISOR = '2;6;3;2;0;3;'"));
    // The same text goes into the table and into the global already loaded, since the till was
    // started before the table changed.
    DatosCaja.ParametrosVisor = QStringLiteral("2;6;3;2;0;3;");
    DatosAlmacen.ComandoPole = 0;
    captura_.VisorActivo = true;
    Llenar("7701", 2);
    QByteArray recibido;
    const QDeadlineTimer plazo(prueba::kEsperaMaxima);
    // Serial data may arrive in pieces, so it is collected until 40 bytes are there or the time
    // runs out. A single read could return half of the text.
    while (recibido.size() < 40 && !plazo.hasExpired())
        if (otro.waitForReadyRead(50))
            recibido += otro.readAll();
    // The name at the left and the line's total, 2 × 2500, at the right, with blanks filling the
    // 40 characters between them.
    EXPECT_EQ(recibido, QByteArray("ARROZ                          $5,000.00"));
    EXPECT_TRUE(captura_.VisorActivo);
    // The port pair goes away with this test body, so the display is switched off while it still
    // exists.
    captura_.VisorActivo = false;
}

// Gifts: product 10 earns product 13 ("O") or a second unit ("S").
class Obsequios : public CambiosLinea {
protected:
    void Promocion(const char* tipo, double valor) {
        // The promotion runs from the first to the last day of the current year, so the result
        // does not depend on the day the test is run.
        const int anio = plataforma::Hoy().year();
        // The linked rows go before the promotion they refer to. Clearing both lets a test call
        // this more than once with the same code 1.
        Estacion(QStringLiteral("DELETE FROM APLICAR_PROMOCION"));
        Estacion(QStringLiteral("DELETE FROM PROMOCION"));
        Estacion(QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, "
                                "FECHA_FINAL, APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, "
                                "HORA_FINAL, CODIGO_CONCEPTO, SUBCODIGO, TIPO_CONCEPTO) VALUES (1, 'PROMO', '%1', %2, "
                                "NULL, '%3-01-01', '%3-12-31', 'N', 'N', 'N', NULL, NULL, 13, 1, 'Producto')")
                     .arg(QString::fromLatin1(tipo))
                     .arg(valor)
                     .arg(anio));
        // Product 10 is the one whose sale earns the gift; the 13 in the promotion row above is
        // the gift itself.
        Estacion(
            QStringLiteral("INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, "
                           "TIPO_CONCEPTO) VALUES (1, '10', 1, 1)"));
    }
    // The next line, as the grid appends it, and its description entered.
    bool Siguiente(int respuesta) {
        captura_.CdsDetalle.Post();
        captura_.AgregarLineaVacia();
        // Queued before the call, because OfrecerObsequio asks its question while it runs.
        respuestas_.push_back(respuesta);
        return entrada_->OfrecerObsequio();
    }
    int Regalos(int origen) {
        int n = 0;
        datos::TClientDataSet& d = captura_.CdsDetalle;
        // The record number is kept and restored around the count, so the caller's next Valor
        // still reads the line it stood on.
        const int fila = d.RecNo();
        for (d.First(); !d.Eof(); d.Next())
            n += d.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).AsInteger() == origen;
        d.SetRecNo(fila);
        return n;
    }
};

TEST_F(Obsequios, UnObsequioAceptadoEsUnaLineaDelRegalo) {
    struct Caso {
        // valor is the number of gift units for each unit sold, with 0 counting as 1: 3 sold give
        // 3 gifts, and with a valor of 2 they give 3 × 2 = 6.
        double valor, cantidad, regalo;
    };
    for (const Caso& c : {Caso{0, 3, 3}, Caso{2, 3, 6}}) {
        Promocion("O", c.valor);
        if (c.valor > 0) {
            // The second pass starts on the gift line left by the first. Without a new line,
            // Llenar would overwrite that gift.
            captura_.CdsDetalle.Post();
            captura_.AgregarLineaVacia();
        }
        Llenar("7701", c.cantidad);
        const int origen = int(Valor("CONSECUTIVO"));
        // The gift is only noted while the earning line is filled. It is offered from the next
        // line, and its code goes back to 0 once it has been taken.
        ASSERT_EQ(entrada_->ObsequioPendiente.Codigo, 13);
        mensajes_.clear();
        ASSERT_TRUE(Siguiente(mrYes));
        EXPECT_EQ(mensajes_.filter(kPreguntaObsequio).size(), 1);
        EXPECT_EQ(Valor("CODIGO_CONCEPTO"), 13);
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), c.regalo) << c.valor;
        EXPECT_EQ(Texto("TEXTO"), QStringLiteral("DULCE (OBSEQUIO)"));
        // The link to the earning line. It lets a later acceptance find this gift again instead of
        // adding another.
        EXPECT_EQ(Valor("CONSECUTIVO_ORIGEN"), origen);
        EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), 0);
        EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), 0);
        EXPECT_EQ(Texto("FIRME"), QStringLiteral("S"));
        EXPECT_EQ(entrada_->ObsequioPendiente.Codigo, 0);
        // The grid's automatic advance that follows is not processed.
        EXPECT_FALSE(entrada_->SalidaCeldaActiva);
        // Switched on again for the next pass, which would otherwise start with the exits still
        // ignored.
        entrada_->SalidaCeldaActiva = true;
    }
}

TEST_F(Obsequios, AceptarOtraVezReescribeLaMismaLinea) {
    Promocion("O", 0);
    Llenar("7701", 2);
    const int origen = int(Valor("CONSECUTIVO"));
    ASSERT_TRUE(Siguiente(mrYes));
    entrada_->SalidaCeldaActiva = true;
    // Back on the earning line, its quantity changed: the gift again.
    captura_.CdsDetalle.Post();
    ASSERT_TRUE(captura_.CdsDetalle.Locate(QStringLiteral("CONSECUTIVO"), {origen}));
    // Changing the quantity makes the gift pending again, now for 5 units, although the first one
    // was already accepted.
    Poner("CANTIDAD", 5.0);
    ASSERT_TRUE(entrada_->SalidaCantidad());
    ASSERT_EQ(entrada_->ObsequioPendiente.Cantidad, 5);
    captura_.CdsDetalle.Post();
    captura_.CdsDetalle.Last();
    respuestas_.push_back(mrYes);
    ASSERT_TRUE(entrada_->OfrecerObsequio());
    // The existing gift is found by its origin and goes from 2 to 5. Adding a line instead would
    // give 2 here, and the customer would get 7 units.
    EXPECT_EQ(Regalos(origen), 1);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 5);
    EXPECT_EQ(Valor("CONSECUTIVO_ORIGEN"), origen);
}

TEST_F(Obsequios, ElSegundoProductoConDescuentoYLosRechazos) {
    Estacion(QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 10000 WHERE CODIGO = 10"));
    // The list was loaded before the price changed, so without this the line would still be filled
    // at the old price.
    articulos_->Lista().Refrescar();
    // In an "S" promotion the value is a percentage off one more unit of the same product: 10000
    // less 50 % is 5000. Three sold still earn a single unit, unlike "O", which multiplies.
    Promocion("S", 50);
    Llenar("7701", 3);
    ASSERT_EQ(entrada_->ObsequioPendiente.Tipo, 4);
    ASSERT_TRUE(Siguiente(mrYes));
    EXPECT_EQ(Valor("CODIGO_CONCEPTO"), 10);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 1);
    EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), 5000);
    EXPECT_DOUBLE_EQ(Valor("VR_TOTAL"), 5000);
    entrada_->SalidaCeldaActiva = true;

    // Declined: lost, and the next line asks nothing.
    Promocion("O", 0);
    Llenar("7701", 1);
    ASSERT_NE(entrada_->ObsequioPendiente.Codigo, 0);
    EXPECT_FALSE(Siguiente(mrNo));
    mensajes_.clear();
    // Called again with no answer queued: the refusal must already have used up the pending gift,
    // so no question may appear.
    EXPECT_FALSE(entrada_->OfrecerObsequio());
    EXPECT_TRUE(mensajes_.isEmpty());

    // An electronic document at identification gets no "O" gift.
    captura_.ElectronicoAlIdentificar = true;
    Llenar("7701", 1);
    EXPECT_EQ(entrada_->ObsequioPendiente.Codigo, 0);
    EXPECT_FALSE(entrada_->OfrecerObsequio());
    EXPECT_TRUE(mensajes_.isEmpty());
}

// The screen: a barcode typed into the grid and Enter give a priced line and
// the document's totals; an unknown code is refused with its message.
class PantallaLineas : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // Sales without a customer: leaving the customer box for the grid
        // asks for none.
        Estacion(QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N'"));
    }
    void TearDown() override {
        // The screen works on the till's data, so it is destroyed before the base closes the till.
        pantalla_.reset();
        CajaConArticulos::TearDown();
    }
    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

TEST_F(PantallaLineas, UnCodigoDigitadoDaUnaLineaConPrecioYTotales) {
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    pantalla_->show();
    QCoreApplication::processEvents();
    // The screen has a capture of its own, apart from the fixture's captura_, so the search column
    // has to be set on this one.
    TCapturaVenta& c = pantalla_->Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    ASSERT_NE(g, nullptr);
    g->setFocus();
    QCoreApplication::processEvents();
    // An ASSERT because the keys go to the editor of the selected cell: in another column 9999
    // would not be taken as a code.
    ASSERT_EQ(g->SelectedField()->FieldName(), QStringLiteral("TEXTO"));
    mensajes_.clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("9999"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(mensajes_.filter(QStringLiteral("Código de barras (9999) no existe en inventario.")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    // A refused code adds no line: there is still only the entry line, with its text empty.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
    EXPECT_TRUE(c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());

    mensajes_.clear();
    // Cleared so that 7701 is not typed after whatever the refusal left in the editor.
    g->InplaceEditor()->clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    ASSERT_TRUE(c.CdsDetalle.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
    EXPECT_EQ(c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("ARROZ"));
    EXPECT_DOUBLE_EQ(c.CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), 2500);
    // The catalogue's price holds its 19 % VAT.
    EXPECT_NEAR(c.CdsDetalle.FieldByName(QStringLiteral("VR_IVA")).AsFloat(), 399, 0.01);
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 2500, 0.01);
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_IVA")).AsFloat(), 399, 0.01);
}

// With values in the grid: the code, Enter, the quantity, Enter.
TEST_F(PantallaLineas, LaCantidadDigitadaEnLaGrillaYElObsequio) {
    std::deque<int> respuestas;
    prueba::ResponderConGuion(mensajes_, respuestas);
    // Cashier 2 may change quantities and captures products and values.
    Estacion(QStringLiteral("UPDATE USUARIO SET AFECTAR_PUEDE = '0' WHERE CODIGO = 2"));
    // Saved before the screen is created, which takes it up when it is built; the ASSERT on
    // CapturaConValores below depends on that.
    GuardarColumnaCaptura(2, u'1');
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    TCapturaVenta& c = pantalla_->Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    ASSERT_TRUE(c.CapturaConValores);
    pantalla_->show();
    QCoreApplication::processEvents();
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    ASSERT_NE(g, nullptr);
    g->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(g->SelectedField()->FieldName(), QStringLiteral("TEXTO"));
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    ASSERT_EQ(g->SelectedField()->FieldName(), QStringLiteral("CANTIDAD")) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(c.ModoCaptura, 6);
    // Selected first so that the 3 replaces the quantity shown; typed beside a 1 it would become
    // 13 or 31.
    g->InplaceEditor()->selectAll();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("3"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Enter leaves the quantity for the text cell of the next line, and the mode drops from 6 to
    // 0, so the next thing typed is a code again.
    EXPECT_EQ(g->SelectedField()->FieldName(), QStringLiteral("TEXTO"));
    EXPECT_EQ(c.ModoCaptura, 0);
    datos::TClientDataSet& d = c.CdsDetalle;
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 3);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), 7500);
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 7500, 0.01);
    // Taken out of the VAT bases when the cell was entered, back once.
    EXPECT_EQ(c.CdsBases.RecordCount(), 1);
    c.CdsBases.First();
    // 7500 − 7500 / 1.19 is about 1197, within 1 for rounding. A line left in the bases on entry
    // and added again on exit would show twice that.
    EXPECT_NEAR(c.CdsBases.FieldByName(QStringLiteral("VALOR")).AsFloat(), 7500 - 7500 / 1.19, 1);

    // A gift promotion on product 10: the next line offers it.
    const int anio = plataforma::Hoy().year();
    // Added while the screen is open, so the gift below also proves that promotions are not read
    // only when the screen is created.
    Estacion(QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA, FECHA_INICIAL, "
                            "FECHA_FINAL, APLICA_CLIENTES, APLICAR_PRODUCTOS, APLICAR_SERVICIOS, HORA_INICIAL, "
                            "HORA_FINAL, CODIGO_CONCEPTO, SUBCODIGO, TIPO_CONCEPTO) VALUES (1, 'PROMO', 'O', 0, NULL, "
                            "'%1-01-01', '%1-12-31', 'N', 'N', 'N', NULL, NULL, 13, 1, 'Producto')")
                 .arg(anio));
    Estacion(
        QStringLiteral("INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, "
                       "TIPO_CONCEPTO) VALUES (1, '10', 1, 1)"));
    // Locate and the checks above left the cursor on the sold line. Without the return to the last
    // line and its text column, the next code would land on that sale.
    d.Last();
    g->SetSelectedIndex(0);
    respuestas.push_back(mrYes);
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    // The quantity cell of the new line, then on to the next line.
    ASSERT_EQ(g->SelectedField()->FieldName(), QStringLiteral("CANTIDAD"));
    // Enter with the quantity left as it is. The offer comes only now, on moving to the next line,
    // which is why the answer was queued beforehand.
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(mensajes_.filter(kPreguntaObsequio).size(), 1) << mensajes_.join(u'\n').toStdString();
    int regalos = 0;
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).AsInteger() > 0) {
            ++regalos;
            EXPECT_EQ(d.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("DULCE (OBSEQUIO)"));
            EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), 0);
        }
    EXPECT_EQ(regalos, 1);
    // The line of three, the line of one, its gift, and the empty line waiting for the next code.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 4);
    // 3 × 2500 + 1 × 2500 = 10000; the gift adds nothing.
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 10000, 0.01);

    // A gift left pending by a document was offered in the next one.
    d.Last();
    g->SetSelectedIndex(0);
    g->InplaceEditor()->clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    // Makes sure there is a gift pending; otherwise the check after LimpiarCaptura would pass
    // without proving anything.
    ASSERT_NE(pantalla_->Entrada().ObsequioPendiente.Codigo, 0);
    pantalla_->LimpiarCaptura();
    EXPECT_EQ(pantalla_->Entrada().ObsequioPendiente.Codigo, 0);
}

// A weighable product takes the scale's weight; without one the code waits.
TEST_F(PantallaLineas, UnProductoPesableTomaElPesoDeLaBascula) {
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    TCapturaVenta& c = pantalla_->Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    double peso = 0;
    // Replaces the reading of the scale with a variable held by reference, so changing peso later
    // acts like putting goods on the scale.
    pantalla_->Entrada().Pesar = [&peso] { return peso; };
    pantalla_->show();
    QCoreApplication::processEvents();
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    auto* leyendo = pantalla_->findChild<QLabel*>(QStringLiteral("LbMensaje3"));
    ASSERT_NE(leyendo, nullptr);
    g->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7702"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    datos::TClientDataSet& d = c.CdsDetalle;
    EXPECT_TRUE(d.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());
    // With no weight the product is not put on the line at all: the code stays null, the cursor
    // stays in the text cell and the label tells the cashier that the scale is being read.
    EXPECT_TRUE(d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull());
    EXPECT_TRUE(leyendo->isVisible());
    EXPECT_EQ(g->SelectedField()->FieldName(), QStringLiteral("TEXTO"));

    // Typed again once the scale has a weight.
    peso = 1.5;
    g->InplaceEditor()->clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7702"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(d.Locate(QStringLiteral("CODIGO_CONCEPTO"), {12}));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1.5);
    // 1.5 at a price of 18000 makes 27000, so the weight is used as the quantity. The label is
    // hidden again once the line is filled.
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), 27000);
    EXPECT_FALSE(leyendo->isVisible());
}

// A comment line typed in sub-mode 5 goes to the print lines as it is.
TEST_F(PantallaLineas, UnComentarioVaALaImpresion) {
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    TCapturaVenta& c = pantalla_->Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    pantalla_->show();
    QCoreApplication::processEvents();
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    g->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(DMPrincipal->CdsImpDetalle.Active());
    // Counted after the first product has gone to the print lines, so the increase of 1 below is
    // the comment's alone.
    const int impresas = DMPrincipal->CdsImpDetalle.RecordCount();
    // What function code 17 leaves: a comment line in sub-mode 5.
    datos::TClientDataSet& d = c.CdsDetalle;
    d.Edit();
    d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(3);
    d.FieldByName(QStringLiteral("CANTIDAD")).Clear();
    pantalla_->FijarModoCaptura(5);
    // These digits are the barcode of product 10, so only the sub-mode and the class keep them
    // from being looked up.
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    // The sub-mode lasts for one comment; back at 0, the next text typed is treated as a code
    // again.
    EXPECT_EQ(c.ModoCaptura, 0);
    EXPECT_EQ(DMPrincipal->CdsImpDetalle.RecordCount(), impresas + 1);
    // A comment whose text is a barcode stays a comment.
    ASSERT_TRUE(d.Locate(QStringLiteral("CLASE"), {3}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("7701"));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
