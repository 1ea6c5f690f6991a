// What the entry and exit capture adds to a line and to a stored document,
// offscreen through the menu on copies of the shared install: the scale of
// the back-office machine (COM1 pointed at a socat pair whose other end a
// fake scale answers), the sale-price dialog and the products' new prices,
// and the supplier notebook entry with its quick supplier and its check.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "platform/PuertoSerie.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/support/BasculaFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "till/capture/EntradaLinea.h"

#include <QApplication>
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

}  // namespace
