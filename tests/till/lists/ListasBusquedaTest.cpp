// The till's pick lists on a started networked till (embedded engine): the
// product catalogue in memory (barcodes, sorting, code lookups, the stock
// rule, the e-invoicing check, kit stock), the service list, the sellers'
// layout files and the list of the sale's lines; keys through the station
// file's bindings (Ctrl+R 3, Ctrl+N 4, Ctrl+B 5, Enter 12, Esc 14).
#include "till/core/CapturaVenta.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstBusqueda.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/lists/FrmPsEstVendedores.h"
#include "till/lists/ListasBusqueda.h"

#include "common/DBLista.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using columnas::kBarras;
using columnas::kNombre;
using columnas::kReferencia;

class Listas : public prueba::CajaConArticulos {
protected:
    void Ir(TListaArticulos& l, int codigo) { ASSERT_TRUE(l.CdsArticulos.Locate(QStringLiteral("CODIGO"), {codigo})); }
    // The boxes shown, without their title.
    QStringList Textos() const {
        QStringList r;
        for (const QString& m : mensajes_)
            r << m.section(QStringLiteral(" | "), 1);
        return r;
    }
    static void Teclas(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w, tecla, mods);
    }
};

TEST_F(Listas, CargaElCatalogoConBarrasVaciasYPreciosDeKit) {
    TFrmPsEstArticulos f(nullptr, captura_);
    TListaArticulos& l = f.Lista();
    EXPECT_FALSE(l.UsaListaProductos);
    EXPECT_EQ(l.CdsArticulos.RecordCount(), 6);  // the product that is not sellable stays out
    EXPECT_FALSE(l.CdsArticulos.Locate(QStringLiteral("CODIGO"), {30}));
    // Without barcode: "@" kept, an empty cell shown, sorted with the "@" values.
    Ir(l, 11);
    EXPECT_EQ(l.CdsArticulos.FieldByName(kBarras).AsString(), QStringLiteral("@"));
    datos::TDBLista* g = f.findChild<datos::TDBLista*>(QStringLiteral("GrdArticulos"));
    EXPECT_EQ(g->CampoPrimeraColumna(), kNombre);  // sorted by name: typing searches names
    EXPECT_EQ(g->Modelo()->data(g->Modelo()->index(l.CdsArticulos.FilaActual(), 0)).toString(), QString());
    l.OrdenarArticulos(kBarras);
    l.CdsArticulos.Last();
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 11);
    // The kit's price is its components' value: 2 × 2400 + 450.5.
    Ir(l, 20);
    EXPECT_DOUBLE_EQ(l.CdsArticulos.FieldByName(QStringLiteral("Precio")).AsFloat(), 5250.5);
    Ir(l, 12);
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("Peso")).AsString(), QStringLiteral("Si"));
    EXPECT_DOUBLE_EQ(l.CdsArticulos.FieldByName(QStringLiteral("Precio")).AsFloat(), 18000);
}

TEST_F(Listas, BuscarArticuloPorReferenciaYPorBarras) {
    TListaArticulos l(captura_);
    l.Cargar();
    // Reference: only an exact reference moves the list.
    l.OrdenarArticulos(kReferencia);
    Ir(l, 13);
    EXPECT_FALSE(l.BuscarArticulo(kReferencia, kReferencia, QStringLiteral("REF-1")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 13);
    EXPECT_TRUE(l.BuscarArticulo(kReferencia, kReferencia, QStringLiteral("REF-12")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 12);
    // Barcode: the first barcode that begins with the value; true only for an equal one.
    l.OrdenarArticulos(kBarras);
    EXPECT_FALSE(l.BuscarArticulo(kBarras, kBarras, QStringLiteral("7704")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(kBarras).AsString(), QStringLiteral("77045"));
    EXPECT_TRUE(l.BuscarArticulo(kBarras, kBarras, QStringLiteral("7702")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 12);
    EXPECT_FALSE(l.BuscarArticulo(kBarras, kBarras, QStringLiteral("8")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 12);
    // Search by name while the list is sorted by barcode: typed on the first column.
    EXPECT_TRUE(l.BuscarArticulo(kNombre, kBarras, QStringLiteral("7703")));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 13);
}

// Regression: the search field went into the statement as given, so any text
// the settings held became SQL.
TEST_F(Listas, UnCampoDeBusquedaAjenoNoEncuentraNada) {
    TListaArticulos l(captura_);
    l.Cargar();
    Ir(l, 10);
    for (const QString& campo : {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE = NOMBRE OR 1"),
                                 QStringLiteral("REFERENCIA;"), QStringLiteral("nombre")}) {
        EXPECT_FALSE(l.BuscarArticulo(campo, campo, QStringLiteral("ARROZ"))) << campo.toStdString();
        EXPECT_FALSE(l.BuscarArticulo(campo, kNombre, QStringLiteral("ARROZ"))) << campo.toStdString();
    }
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 10);
    EXPECT_TRUE(l.BuscarArticulo(kNombre, kNombre, QStringLiteral("ARROZ")));
}

TEST_F(Listas, ExistenciasDelPeriodoYDeUnKit) {
    TListaArticulos l(captura_);
    l.Cargar();
    // 15 March: SALDO_INICIAL + ENTRADAS1..3 − SALIDAS1..3 (April's 1000 left out).
    Saldo(10, 5, {1, 2, 3}, {0.5, 1, 1.5});
    EXPECT_DOUBLE_EQ(l.ExistenciasArticulo(10, 1), 8);
    // A kit of two of product 10 and one of 13: 14 in stock allow 7 kits, 3.5 allow 3.5.
    Saldo(10, 14, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 3.5, {0, 0, 0}, {0, 0, 0});
    Ir(l, 20);
    EXPECT_EQ(
        l.TextoExistencias(),
        QStringLiteral("Las existencias del artículo CANASTA tipo KIT en este instante son aproximadamente: 3.5."));
    EXPECT_FALSE(l.CdsExistenciaKit.Active());
    // A component short of one kit makes it 0.
    Saldo(13, 0.5, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(l.TextoExistencias(),
              QStringLiteral("Las existencias del artículo CANASTA tipo KIT en este instante son aproximadamente: 0."));
    Ir(l, 10);
    EXPECT_EQ(l.TextoExistencias(), QStringLiteral("Las existencias del artículo ARROZ en este instante son: 14."));
}

TEST_F(Listas, AceptarAplicaLaReglaDeExistenciasYLosDatosElectronicos) {
    Saldo(10, 4, {0, 0, 0}, {0, 0, 0});
    Saldo(13, 0, {0, 0, 0}, {0, 0, 0});
    Saldo(14, 2, {0, 0, 0}, {0, 0, 0});
    TListaArticulos l(captura_);
    l.Cargar();
    QStringList m;
    // Stock 0 under stock control is refused, also on an electronic sale with complete data.
    captura_.EsDocumentoElectronico = true;
    Ir(l, 13);
    EXPECT_FALSE(l.Aceptar(m));
    EXPECT_EQ(m, QStringList{kMensajeSinExistencias});
    // An electronic sale needs the product's e-invoicing data.
    m.clear();
    Ir(l, 14);
    EXPECT_FALSE(l.Aceptar(m));
    EXPECT_EQ(m, QStringList{kMensajeProductoSinDatosFE});
    EXPECT_FALSE(l.ArticuloSeleccionado);
    // With stock and data it goes; "Existe" for a product that is not weighed.
    m.clear();
    Ir(l, 10);
    EXPECT_TRUE(l.Aceptar(m));
    EXPECT_TRUE(m.isEmpty());
    EXPECT_TRUE(l.ArticuloSeleccionado);
    EXPECT_EQ(l.TextoSeleccion, QStringLiteral("Existe"));
    // A kit with a component without stock.
    Ir(l, 20);
    EXPECT_FALSE(l.Aceptar(m));
    EXPECT_EQ(m, QStringList{kMensajeKitSinExistencias});
    // No stock check for a quote, without stock control, or offline.
    m.clear();
    Ir(l, 13);
    captura_.EsDocumentoElectronico = false;
    captura_.EnCotizacion = true;
    EXPECT_TRUE(l.Aceptar(m));
    captura_.EnCotizacion = false;
    DatosVenta.ControlExistencia = QStringLiteral("N");
    EXPECT_TRUE(l.Aceptar(m));
    DatosVenta.ControlExistencia = QStringLiteral("S");
    const QChar tipo = RegRutas.Tipo;
    RegRutas.Tipo = u'L';
    EXPECT_TRUE(l.Aceptar(m));
    EXPECT_FALSE(l.MuestraExistencias());
    RegRutas.Tipo = tipo;
    EXPECT_TRUE(m.isEmpty());
}

TEST_F(Listas, UnPesableAceptadoDevuelveLaColumnaDeLaCaptura) {
    Saldo(12, 3, {0, 0, 0}, {0, 0, 0});
    TFrmPsEstArticulos f(nullptr, captura_);
    TListaArticulos& l = f.Lista();
    // The capture searches by barcode; the cashier sorted by name with Ctrl+N
    // and picks the weighable product with Enter.
    l.CampoOrdenAnterior = kBarras;
    f.show();
    datos::TDBLista* g = f.findChild<datos::TDBLista*>(QStringLiteral("GrdArticulos"));
    Teclas(g, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(l.CampoOrden, kNombre);
    EXPECT_EQ(g->CampoPrimeraColumna(), kNombre);
    QTest::keyClicks(g, QStringLiteral("car"));
    EXPECT_EQ(l.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 12);
    Teclas(g, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(l.ArticuloSeleccionado);
    EXPECT_EQ(l.TextoSeleccion, QStringLiteral("7702"));
    EXPECT_EQ(l.CampoOrden, kBarras);
    EXPECT_EQ(g->CampoPrimeraColumna(), kBarras);
    // Esc closes without a product.
    f.show();
    EXPECT_FALSE(l.ArticuloSeleccionado);
    Teclas(g, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(l.ArticuloSeleccionado);
    EXPECT_TRUE(Textos().isEmpty()) << Textos().join(u'\n').toStdString();
}

TEST_F(Listas, LaListaDeProductosDeLaBaseSoloCuandoExiste) {
    Estacion(
        QStringLiteral("INSERT INTO PRODUCTOS_VARIABLES (CODIGO_ARTICULO, SUBCODIGO, CODIGO_VARIABLE, TIPO, "
                       "VALOR) VALUES (10, 1, 1, 'P', 5)"));
    {
        // No LISTA_PRODUCTOS in the station file: the catalogue query serves.
        TListaArticulos l(captura_);
        l.Cargar();
        EXPECT_FALSE(l.UsaListaProductos);
        EXPECT_EQ(l.CdsArticulos.RecordCount(), 6);
    }
    Estacion(QStringLiteral(
        "CREATE VIEW LISTA_PRODUCTOS AS SELECT P.CODIGO, P.SUBCODIGO, P.CODIGO_BARRAS, P.NOMBRE, P.REFERENCIA, "
        "P.CLASIFICACION, 'UNIDAD' AS UNIDAD, P.PRECIO_UNITARIO * 2 AS PRECIO_UNITARIO, P.TIPO, P.PESABLE FROM "
        "PRODUCTO P WHERE P.CODIGO < 20"));
    TListaArticulos l(captura_);
    l.Cargar();
    EXPECT_TRUE(l.UsaListaProductos);
    EXPECT_EQ(l.CdsArticulos.RecordCount(), 5);
    Ir(l, 11);
    EXPECT_TRUE(l.CdsArticulos.FieldByName(kBarras).IsNull());
    EXPECT_DOUBLE_EQ(l.CdsArticulos.FieldByName(QStringLiteral("Precio")).AsFloat(), 200);
}

TEST_F(Listas, Servicios) {
    TFrmPsEstServicios f(nullptr, captura_);
    TListaServicios& l = f.Lista();
    EXPECT_EQ(l.IBQyServicios.RecordCount(), 2);
    l.IBQyServicios.First();
    EXPECT_EQ(l.IBQyServicios.FieldByName(kNombre).AsString(), QStringLiteral("ASESORIA"));
    // "REFERENCIA" sorts by description and is remembered as asked.
    f.OrdenarServicios(kBarras);
    l.IBQyServicios.First();
    EXPECT_EQ(l.IBQyServicios.FieldByName(kNombre).AsString(), QStringLiteral("MONTAJE"));
    f.OrdenarServicios(kReferencia);
    EXPECT_EQ(l.CampoOrden, kReferencia);
    l.IBQyServicios.First();
    EXPECT_EQ(l.IBQyServicios.FieldByName(kNombre).AsString(), QStringLiteral("ASESORIA"));
    // Function 3 does nothing; the service without data is refused only on
    // an electronic sale.
    f.show();
    auto* g = f.findChild<datos::TDBLista*>(QStringLiteral("GrdServicios"));
    const QString primera = g->CampoPrimeraColumna();
    Teclas(g, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(g->CampoPrimeraColumna(), primera);
    EXPECT_EQ(l.CampoOrden, kReferencia);
    captura_.EsDocumentoElectronico = true;
    QTest::keyClicks(g, QStringLiteral("ase"));
    Teclas(g, Qt::Key_Return);
    EXPECT_FALSE(l.ServicioSeleccionado);
    EXPECT_EQ(Textos(), QStringList{kMensajeServicioSinDatosFE});
    captura_.EsDocumentoElectronico = false;
    f.show();
    QTest::keyClicks(g, QStringLiteral("ase"));
    Teclas(g, Qt::Key_Return);
    EXPECT_TRUE(l.ServicioSeleccionado);
    EXPECT_EQ(l.IBQyServicios.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 2);
    EXPECT_EQ(Textos().size(), 1);
}

datos::TDBLista* Grilla(QWidget& f) { return f.findChild<datos::TDBLista*>(QStringLiteral("GrdVendedores")); }

TEST_F(Listas, CadaCajeroGuardaSuDisposicionDeVendedores) {
    Estacion(QStringLiteral("UPDATE USUARIO SET CARGO = 'Vendedor', CODIGO_BARRAS = 'V' || CODIGO WHERE CODIGO <> 1"));
    RegRutas.Programa = carpeta_;
    auto mostrar = [](const QString& cajero, const std::function<void(TFrmPsEstVendedores&)>& hacer) {
        TFrmPsEstVendedores f(nullptr, cajero);
        QTimer::singleShot(0, &f, [&] { hacer(f); });
        f.exec();
    };
    const int ancho = 311;
    mostrar(QStringLiteral("7"), [&](TFrmPsEstVendedores& f) {
        EXPECT_GT(f.Lista().IBQyVendedores.RecordCount(), 0);
        f.OrdenarVendedores(QStringLiteral("CODIGO"));
        Grilla(f)->setColumnWidth(0, ancho);
        f.done(0);
    });
    mostrar(QStringLiteral("8"), [&](TFrmPsEstVendedores& f) {
        EXPECT_EQ(Grilla(f)->CampoPrimeraColumna(), QStringLiteral("NOMBRECOMPLETO"));
        EXPECT_NE(Grilla(f)->columnWidth(0), ancho);
        Teclas(Grilla(f), Qt::Key_B, Qt::ControlModifier);
        Teclas(Grilla(f), Qt::Key_Return);
    });
    EXPECT_TRUE(QFileInfo::exists(carpeta_ + u'/' + RegRutas.Caja + QStringLiteral("_7.INI")));
    EXPECT_TRUE(QFileInfo::exists(carpeta_ + u'/' + RegRutas.Caja + QStringLiteral("_8.INI")));
    mostrar(QStringLiteral("7"), [&](TFrmPsEstVendedores& f) {
        EXPECT_EQ(Grilla(f)->CampoPrimeraColumna(), QStringLiteral("CODIGO"));
        EXPECT_EQ(f.Lista().CampoIndice, QStringLiteral("CODIGO"));
        EXPECT_EQ(Grilla(f)->columnWidth(0), ancho);
        f.done(0);
    });
    mostrar(QStringLiteral("8"), [&](TFrmPsEstVendedores& f) {
        EXPECT_EQ(Grilla(f)->CampoPrimeraColumna(), kBarras);
        // Enter takes the current seller.
        const qint32 codigo = f.Lista().IBQyVendedores.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        Teclas(Grilla(f), Qt::Key_Return);
        EXPECT_EQ(f.Tag, 1);
        EXPECT_EQ(f.Lista().CodigoVendedor, codigo);
        EXPECT_FALSE(f.Lista().NombreVendedor.isEmpty());
    });
}

TEST_F(Listas, BusquedaDeLineasDeLaVenta) {
    datos::TClientDataSet& d = captura_.CdsDetalle;
    for (const auto& [texto, referencia] : std::vector<std::pair<const char*, const char*>>{
             {"ARROZ", "R1"}, {"", "R2"}, {"ARROZ", "R3"}, {"DULCE", "R4"}}) {
        d.Append();
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QString::fromLatin1(texto));
        d.FieldByName(kReferencia).SetAsString(QString::fromLatin1(referencia));
        d.Post();
    }
    d.Last();
    const int ultima = d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    TFrmPsEstBusqueda f(nullptr, d);
    f.show();
    TListaRegistros& l = f.Lista();
    // The line without text is left out; both "ARROZ" lines are there.
    EXPECT_EQ(l.CdsRegistros.RecordCount(), 3);
    EXPECT_FALSE(l.CdsRegistros.Locate(kReferencia, {QStringLiteral("R2")}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), ultima);
    // Enter on the second "ARROZ" goes to its own line.
    ASSERT_TRUE(l.CdsRegistros.Locate(kReferencia, {QStringLiteral("R3")}));
    const int consecutivo = l.CdsRegistros.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    auto* g = f.findChild<datos::TDBLista*>(QStringLiteral("GrdRegistros"));
    Teclas(g, Qt::Key_Return);
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), consecutivo);
    EXPECT_EQ(d.FieldByName(kReferencia).AsString(), QStringLiteral("R3"));
    // A line deleted meanwhile.
    f.show();
    ASSERT_TRUE(l.CdsRegistros.Locate(kReferencia, {QStringLiteral("R4")}));
    ASSERT_TRUE(d.Locate(kReferencia, {QStringLiteral("R4")}));
    d.Delete();
    Teclas(g, Qt::Key_Return);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Textos(), QStringList{kMensajeLineaNoEncontrada});
}

}  // namespace
