// Line entry of the capture screen on a started networked till (embedded
// engine): composite barcode parts, scale answers and return limits alone;
// the filling of product, kit and service lines from the catalogue; a code
// typed into the capture grid becoming a priced line and the totals.
#include "till/EntradaLinea.h"
#include "till/FrmPsEstArticulos.h"
#include "till/FrmPsEstCaptura.h"
#include "till/FrmPsEstServicios.h"
#include "till/IngresoCaja.h"
#include "till/ListasBusqueda.h"
#include "till/UntPsEstFunciones.h"

#include "common/forms/DBCaptura.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "tests/till/ArticulosPrueba.h"

#include <QTest>

#include <cmath>

namespace {

// Checks line entry at three levels: the conversion functions on plain values, TEntradaLinea
// working on the catalogue lists, and the whole screen driven by keystrokes. In the middle level
// Resolver finds a typed code in the product or service list, a fill method copies the list's
// current row into the current detail line, and RecalcularLinea works out the amounts. The entry
// object, both lists and the fixture's helpers share captura_, so an empty line must exist, and
// the cursor must stand on it, before a fill.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

TEST(PiezasLinea, PartesCompuestasPesosYTopes) {
    struct Parte {
        const char* texto;
        int decimales;
        double valor;
    };
    // The last digits become the decimals: 12345 with 2 is 123.45, and 5 with 2 is 0.05. With
    // negative decimals the result is 0, while a letter among the digits throws.
    for (const Parte& p : {Parte{"12345", 2, 123.45}, Parte{"12345", 0, 12345}, Parte{"00250", 3, 0.25},
                           Parte{"5", 2, 0.05}, Parte{"12345", -1, 0}})
        EXPECT_DOUBLE_EQ(ValorParteCompuesta(QString::fromLatin1(p.texto), p.decimales), p.valor) << p.texto;
    EXPECT_THROW(ValorParteCompuesta(QStringLiteral("12A45"), 2), ErrorConversion);

    // With true the scale sends its digits reversed: 543.21 read backwards is 12.345. With false
    // the number is picked out of the text around it, and an answer without a number gives -1,
    // which cannot be mistaken for a weight.
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("=543.21 "), true), 12.345);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("=500.21 "), true), 12.005);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ST,GS  1.250kg"), false), 1.25);
    EXPECT_DOUBLE_EQ(PesoBascula(QStringLiteral("ERR"), false), -1);

    using T = TTopeDevolucion;
    // The amount compared with the limit is the product of the last two arguments, rounded to
    // cents: 33.3334 × 3 = 100.0002 still fits in 100, while 100.01 needs authorization. A limit
    // of 0 asks, -1 means no limit, and a false first argument refuses even then.
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 100, 1), T::Permitida);
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 100.01, 1), T::Autorizar);
    EXPECT_EQ(EvaluarTopeDevolucion(true, 100, 33.3334, 3), T::Permitida);  // 100.00 once rounded
    EXPECT_EQ(EvaluarTopeDevolucion(true, 0, 1, 1), T::Preguntar);
    EXPECT_EQ(EvaluarTopeDevolucion(true, -1, 1e6, 1), T::Permitida);
    EXPECT_EQ(EvaluarTopeDevolucion(false, -1, 1, 1), T::SinPermiso);
}

class Lineas : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure())
            return;
        // Gives product 10 a second price of 2300 with VAT inside it, while the first price has
        // VAT added on top, so one product covers both tax paths.
        Estacion(
            QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO1 = 2300, IVA_INCLUIDO = 'N', IVA_INCLUIDO1 = 'S' "
                           "WHERE CODIGO = 10"));
        DatosVenta.TipoInstalacion = QStringLiteral("L");
        DatosVenta.ControlExistencia = QStringLiteral("N");
        // The fill methods write into the current line, so one must exist first. The lists are
        // created after the UPDATE above because they keep the rows they have read.
        captura_.AgregarLineaVacia();
        articulos_ = std::make_unique<TFrmPsEstArticulos>(nullptr, captura_);
        servicios_ = std::make_unique<TFrmPsEstServicios>(nullptr, captura_);
        entrada_ = std::make_unique<TEntradaLinea>(captura_, articulos_->Lista(), servicios_->Lista());
    }
    void TearDown() override {
        // The entry object works on lists owned by the two forms, so it goes first, and the base
        // closes the till last.
        entrada_.reset();
        servicios_.reset();
        articulos_.reset();
        CajaConArticulos::TearDown();
    }
    double Valor(const char* campo) { return captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString Texto(const char* campo) { return captura_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Leaves the line in edit state, as if the quantity had just been typed, for the fill that
    // follows.
    void Cantidad(double cantidad) {
        captura_.CdsDetalle.Edit();
        captura_.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
    }

    std::unique_ptr<TFrmPsEstArticulos> articulos_;
    std::unique_ptr<TFrmPsEstServicios> servicios_;
    std::unique_ptr<TEntradaLinea> entrada_;
};

TEST_F(Lineas, ProductoPorListaDePrecioConSusImpuestos) {
    captura_.ColumnaBusquedaActual = captura_.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    // The same line is filled twice, so the second pass also shows that price, VAT flag and tax of
    // the first are overwritten.
    for (int lista : {0, 1}) {
        captura_.ListaPrecio = lista;
        // Set before the fill, which must keep a typed quantity and not reset it.
        Cantidad(2);
        ASSERT_EQ(entrada_->Resolver(QStringLiteral("7701")), TEntradaLinea::TResultado::Producto);
        ASSERT_TRUE(entrada_->LlenarLineaProducto());
        entrada_->RecalcularLinea();
        EXPECT_EQ(Texto("TEXTO"), QStringLiteral("ARROZ"));
        EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 2);
        // VAT on list 0 is 2 × 2500 × 0.19 = 950. On list 1 it is taken out of the total: 4600 -
        // 4600 / 1.19 = 734.45, rounded to 734, with a tolerance of one unit.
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
    EXPECT_EQ(entrada_->Resolver(QStringLiteral("0000")), TEntradaLinea::TResultado::NoEncontrado);
    EXPECT_EQ(MensajeCodigoNoExiste(QStringLiteral("0000")),
              QStringLiteral("Código de barras (0000) no existe en inventario."));
}

TEST_F(Lineas, UnKitDaUnaLineaPorInsumoPorLaCantidadDigitada) {
    // Five kits are charged as five: 2 × 5 of product 10 and 1 × 5 of 13.
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {20}));
    // The kit was placed with Locate instead of Resolver, since the fill takes whatever row the
    // product list stands on. The 5 typed here multiplies each component's quantity.
    Cantidad(5);
    ASSERT_TRUE(entrada_->LlenarLineaProducto());
    // Stores the line still being edited before the walk below moves the cursor.
    captura_.CdsDetalle.Post();
    // Keyed by product code, so the size check counts distinct components and not lines.
    QMap<int, double> cantidades;
    for (captura_.CdsDetalle.First(); !captura_.CdsDetalle.Eof(); captura_.CdsDetalle.Next()) {
        if (Valor("CODIGO_KIT") == 20)
            cantidades[int(Valor("CODIGO_CONCEPTO"))] = Valor("CANTIDAD");
    }
    EXPECT_EQ(cantidades.size(), 2);
    EXPECT_DOUBLE_EQ(cantidades.value(10), 10);
    EXPECT_DOUBLE_EQ(cantidades.value(13), 5);
}

TEST_F(Lineas, ServicioYPrecioElectronicoCancelado) {
    captura_.ColumnaBusquedaActual = captura_.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    // The same call searches products and services; its result tells the caller which fill method
    // to use.
    ASSERT_EQ(entrada_->Resolver(QStringLiteral("9902")), TEntradaLinea::TResultado::Servicio);
    ASSERT_TRUE(entrada_->LlenarLineaServicio());
    EXPECT_EQ(Texto("TEXTO"), QStringLiteral("     ASESORIA"));
    EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), 8000);
    // Class 2 marks a service line, where product lines carry 1.
    EXPECT_EQ(Valor("CLASE"), 2);
    captura_.CdsDetalle.Post();

    // An electronic sale of a product without price: the message, the price
    // prompt cancelled, the line abandoned with its changes undone.
    captura_.AgregarLineaVacia();
    captura_.CdsMaestro.Edit();
    captura_.CdsMaestro.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("10"));
    captura_.CdsMaestro.Post();
    Estacion(QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 0 WHERE CODIGO = 11"));
    // The list still holds the price read before the UPDATE; without this refresh product 11 would
    // not be seen as priceless.
    articulos_->Lista().Refrescar();
    ASSERT_TRUE(articulos_->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {11}));
    // Stands for a quantity decoded from a composite barcode, so that the last check has something
    // to see cleared.
    entrada_->CantidadCompuesta = 3;
    int pedidos = 0;
    // Counts the request and returns false, which means the price was not given.
    entrada_->PedirPrecioFE = [&](double&) { return ++pedidos, false; };
    // Cancelling ends the fill with an exception instead of a false result, so the caller's
    // remaining steps for the line are skipped.
    EXPECT_THROW(entrada_->LlenarLineaProducto(), datos::Abortado);
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(mensajes_.filter(kMensajePrecioFEProducto).size() == 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(Texto("TEXTO").isEmpty());
    // The refused line leaves no decoded quantity for the next product.
    EXPECT_EQ(entrada_->CantidadCompuesta, 0);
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
    }
    void TearDown() override {
        // The screen uses the till's data, so it must be gone before the base shuts the till down.
        pantalla_.reset();
        CajaConArticulos::TearDown();
    }
    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

TEST_F(PantallaLineas, UnCodigoDigitadoDaUnaLineaConPrecioYTotales) {
    pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
    pantalla_->show();
    // Lets Qt deliver the show events before focus is set; keystrokes sent later need a grid that
    // is already visible and focused.
    QCoreApplication::processEvents();
    TCapturaVenta& c = pantalla_->Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    ASSERT_NE(g, nullptr);
    g->setFocus();
    QCoreApplication::processEvents();
    // Codes are typed into the description column, although the search runs on CODIGO_BARRAS.
    ASSERT_EQ(g->SelectedField()->FieldName(), QStringLiteral("TEXTO"));
    // Drops messages from opening the screen, so the counts below concern the typed code alone.
    mensajes_.clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("9999"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(mensajes_.filter(QStringLiteral("Código de barras (9999) no existe en inventario.")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    // The refused code neither adds a line nor leaves its text in the existing one.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
    EXPECT_TRUE(c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());

    mensajes_.clear();
    // Removes any rejected text still in the editor, or the new code would be joined to it.
    g->InplaceEditor()->clear();
    QTest::keyClicks(g->InplaceEditor(), QStringLiteral("7701"));
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Searches for the product's line, since the cursor may have moved on once Enter was accepted.
    ASSERT_TRUE(c.CdsDetalle.Locate(QStringLiteral("CODIGO_CONCEPTO"), {10}));
    EXPECT_EQ(c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("ARROZ"));
    // Here the fixture leaves the catalogue's VAT flag alone, so the tax comes out of the price:
    // 2500 - 2500 / 1.19 = 399.16, stored as 399.
    EXPECT_DOUBLE_EQ(c.CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), 2500);
    // The catalogue's price holds its 19 % VAT.
    EXPECT_NEAR(c.CdsDetalle.FieldByName(QStringLiteral("VR_IVA")).AsFloat(), 399, 0.01);
    // With one line of one unit the totals equal that line, and the net total keeps the VAT
    // inside: 2500, not 2101.
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 2500, 0.01);
    EXPECT_NEAR(c.CdsMaestro.FieldByName(QStringLiteral("TOTAL_IVA")).AsFloat(), 399, 0.01);
}

}  // namespace
