// What the entry and exit capture adds to a line and to a stored document,
// offscreen through the menu on copies of the shared install: the scale of
// the back-office machine (COM1 pointed at a socat pair whose other end a
// fake scale answers), the sale-price dialog and the products' new prices,
// and the supplier notebook entry with its quick supplier and its check.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaPrecio.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace datos;

namespace {

[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

class Extras : public prueba::PruebaCaptura {
protected:
    TFrmPsCapturaDocumentos* Abrir(int opcion = 1266) {
        return AbrirCaptura<TFrmPsCapturaDocumentos>(opcion,
                                                     opcion == 1266 ? QStringLiteral("EN") : QStringLiteral("SB"));
    }
    // The next picker shown chooses the product.
    static void ElegirAlMostrar(int codigo) {
        QTimer::singleShot(0, [codigo] {
            auto* l = qobject_cast<TFrmPsListaProductos*>(QApplication::activeModalWidget());
            if (!l)
                return;
            l->Productos().Locate(QStringLiteral("CODIGO"), {codigo});
            l->Elegir();
        });
    }
    // The product chosen into the current line through the picker that its
    // name's first letters open.
    void Producto(TFrmPsCapturaDocumentos* f, int codigo) {
        TDBCaptura* g = f->ViewCaptura();
        ElegirAlMostrar(codigo);
        QLineEdit* e = g->InplaceEditor();
        ASSERT_TRUE(e && e->isVisible());
        QTest::keyClicks(e, Inicio(codigo));
        Tecla(g, Qt::Key_Return);
    }
    void Linea(TFrmPsCapturaDocumentos* f, int codigo, const QString& cantidad, const QString& precio) {
        Producto(f, codigo);
        Escribir(f->ViewCaptura(), cantidad);
        Escribir(f->ViewCaptura(), precio);
    }
    static QString Campo(TFrmPsCapturaDocumentos* f, const char* campo) {
        return f->Documento().CdsCaptura.FieldByName(QLatin1String(campo)).AsString();
    }
    static QString CampoGrilla(TFrmPsCapturaDocumentos* f) {
        const TField* c = f->ViewCaptura()->SelectedField();
        return c ? c->FieldName() : QString();
    }
};

// ---- Scale ------------------------------------------------------------------------------------

class Bascula : public Extras {
protected:
    void SetUp() override {
        Extras::SetUp();
        par_ = std::make_unique<prueba::ParSerie>(carpeta_);
        ASSERT_TRUE(par_->Listo()) << "socat no creó el par";
        ASSERT_TRUE(par_->Conectar(1));
    }
    void TearDown() override {
        par_.reset();
        Extras::TearDown();
    }
    void Parametros(const QString& cadena) {
        Ejecutar(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '%1' WHERE CODIGO = 1").arg(cadena));
    }
    std::unique_ptr<prueba::ParSerie> par_;
};

TEST_F(Bascula, ElPuertoSeConfiguraDesdeLaCajaUno) {
    ASSERT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAJA WHERE CODIGO = 1")), u"1");
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    Parametros(QStringLiteral("0;6;3;2;0;3;,;1;"));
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
    EXPECT_FALSE(p.isOpen());

    // Without a row for till 1 the default string.
    Ejecutar(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '2;10;3;2;0;1;' WHERE CODIGO = 1"));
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
    const QStringList sinDigitos(6, QStringLiteral("ST,GS"));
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
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Parametros(QLatin1String(c.parametros));
        prueba::BasculaFalsa bascula(par_->B(), c.respuestas);
        ASSERT_TRUE(bascula.Abierta());
        mensajes_.clear();
        EXPECT_DOUBLE_EQ(f->CapturarPeso(), c.peso);
        EXPECT_EQ(mensajes_, c.mensajes);
        EXPECT_EQ(bascula.Pedidos(), c.pedidos);
        if (c.pedidos > 0) {
            EXPECT_EQ(bascula.Recibido(), QByteArray(c.recibido));
        }
        EXPECT_FALSE(f->PuertoBascula.isOpen());
    }
}

TEST_F(Bascula, ElProductoPesadoTomaSuCantidadDeLaBascula) {
    Ejecutar(QStringLiteral("UPDATE PRODUCTO SET PESABLE = 'S' WHERE CODIGO = 101"));
    Parametros(QStringLiteral("0;6;3;2;0;3;.;1;P"));
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    {
        // No answer: both messages, quantity 0 and the quantity cell.
        prueba::BasculaFalsa bascula(par_->B(), {});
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
        EXPECT_DOUBLE_EQ(f->Documento().CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1.2346);
        EXPECT_EQ(CampoGrilla(f), u"PRECIO_UNITARIO");
    }
    {
        // A product that is not weighed asks nothing of the scale.
        Escribir(f->ViewCaptura(), QStringLiteral("100"));
        prueba::BasculaFalsa bascula(par_->B(), {QStringLiteral("9.000")});
        Producto(f, 100);
        EXPECT_EQ(bascula.Pedidos(), 0);
        EXPECT_EQ(CampoGrilla(f), u"CANTIDAD");
    }
}

// ---- Sale price --------------------------------------------------------------------------------

TEST(PrecioVenta, MargenIncrementoYRedondeo) {
    const struct {
        double porcentaje;
        int tipo, redondeo;
        double precio;
    } casos[] = {// 1125 to the ten is a tie: to the even one.
                 {30, 0, 0, 1300},    {30, 1, 0, 1429},   {30, 1, 2, 1400}, {30, 1, -2, 1428.57},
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
        emit d->EdtPorcentaje()->editingFinished();
        prueba::Esperar();
    }
};

TEST_F(Precio, LaPropuestaDelDialogoEsElPrecioDelProductoAlTerminar) {
    const QDate ayer = plataforma::Hoy().addDays(-1);
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000099"), ayer, 101, "E", "EB", 1, 1000, 1));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000099"), ayer, 100, "E", "EB", 1, 200, 2));
    QPointer<TFrmPsCapturaDocumentos> f = Abrir();
    ASSERT_TRUE(f);
    TDBCaptura* g = f->ViewCaptura();
    TFrmPsCapturaPrecio* d = f->FrmPsCapturaPrecio();
    ASSERT_NE(d, nullptr);
    Producto(f, 101);
    Escribir(g, QStringLiteral("2"));
    f->MnuPrecioVenta()->trigger();
    prueba::Esperar();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), u"  Captura de precio de venta");
    EXPECT_EQ(d->LblValorBase()->text(), u"1,000.00");
    EXPECT_EQ(d->LblValorActual()->text(), u"2,000.00");
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,000.00");
    // Enter in the price cell keeps the line and goes to the dialog.
    Tecla(g, Qt::Key_Return);
    EXPECT_EQ(f->Documento().CdsCaptura.State(), dsBrowse);
    EXPECT_TRUE(d->isVisible());

    Porcentaje(d, QStringLiteral("30"));
    d->CmbRedondear()->setCurrentIndex(2);  // "A la unidad"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,300.00");
    d->CmbTipoIncremento()->setCurrentIndex(1);  // "Rentabilidad"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,429.00");
    d->CmbRedondear()->setCurrentIndex(4);  // "A la centena"
    EXPECT_EQ(d->EdtPrecioVenta()->text(), u"1,400.00");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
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
    d->EdtPrecioVenta()->setText(QStringLiteral("0"));
    QTest::keyClick(d->EdtPrecioVenta(), Qt::Key_Return);
    prueba::Esperar();

    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("¿Desea ingresar"), mrNo}});
    Tecla(g, Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO IN (100, 101) ORDER BY "
                                   "CODIGO")),
              (QStringList{QStringLiteral("100|3000"), QStringLiteral("101|1400")}));
}

}  // namespace
