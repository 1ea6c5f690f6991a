// The capture screen's keys on a started till (embedded engine): the grid
// laid out from CONFIGURACION, numbers typed into quantities, the function
// codes through the dispatcher and the grid's keys, the option groups, the
// document-type switches and the electronic-document settings of the open
// document.
#include "till/capture/DocumentoCaptura.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"

#include "common/DBCaptura.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class Teclas : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        PrepararCaptura();
    }
    void TearDown() override {
        pantalla_.reset();
        CajaIniciada::TearDown();
    }
    TFrmPsEstCaptura& Abrir() {
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->TerminarPrograma = [this] { ++terminado_; };
        pantalla_->show();
        QCoreApplication::processEvents();
        mensajes_.clear();
        return *pantalla_;
    }
    template <typename T>
    T* Hijo(const char* nombre) const {
        T* w = pantalla_->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }
    datos::TDBCaptura* Grilla() const { return Hijo<datos::TDBCaptura>("GrdCaptura"); }
    // The grid's quantity cell open for typing, emptied; null when its
    // editor did not show.
    QLineEdit* EditorCantidad() const {
        datos::TDBCaptura* g = Grilla();
        g->SetSelectedIndex(1);
        g->MostrarEditor();
        QLineEdit* editor = g->InplaceEditor();
        if (!editor || !editor->isVisible())
            return nullptr;
        editor->clear();
        return editor;
    }
    int Veces(const QString& texto) const { return int(mensajes_.filter(texto).size()); }
    QString Numero() const {
        return pantalla_->Captura().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    }
    int TipoFactura() const {
        return pantalla_->Captura().CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    }
    // Every code's action records that it ran.
    std::set<int>& Registrar(TFrmPsEstCaptura& p) {
        for (int codigo = 0; codigo <= kUltimaFuncion; ++codigo)
            p.InstalarFuncion(codigo, [this, codigo] { corridas_.insert(codigo); });
        return corridas_;
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::set<int> corridas_;
    int terminado_ = 0;
};

const QString kNoDisponible = QStringLiteral("Función no disponible en esta versión.");

TEST_F(Teclas, GrillaPorDefectoYDesdeConfiguracion) {
    TFrmPsEstCaptura& p = Abrir();
    const datos::TModeloDataSet* m = Grilla()->Modelo();
    ASSERT_EQ(m->columnCount(), 4);
    const char* titulos[] = {"DESCRIPCIÓN", "CANTIDAD", "VR. UNIDAD", "VR. TOTAL"};
    const int anchos[] = {330, 80, 90, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(titulos[i])) << i;
        EXPECT_EQ(m->Columna(i).Ancho, anchos[i]) << i;
    }
    EXPECT_EQ(p.width(), 608);
    EXPECT_EQ(p.ColumnaPrecio(), 2);
    // The cashier may change neither quantity nor price: "0" stored.
    EXPECT_FALSE(p.Captura().CapturaConValores);
    EXPECT_FALSE(ColumnaCapturaMarcada(2));
    pantalla_.reset();

    // A hidden row before VR_UNITARIO leaves the price column where the
    // grid shows it.
    for (const char* fila :
         {"(2, 0, 'TEXTO', 300, 'S')", "(2, 1, 'CANTIDAD', 70, 'S')", "(2, 2, 'CODIGO_BARRAS', 120, 'N')",
          "(2, 3, 'REFERENCIA', 100, 'S')", "(2, 4, 'VR_UNITARIO', 90, 'S')", "(2, 5, 'VR_TOTAL', 100, 'S')"})
        Tienda(QStringLiteral("INSERT INTO CONFIGURACION (USUARIO, POSICION, NOMBRE_CAMPO, TAMANO, VISIBLE) VALUES ") +
               QString::fromLatin1(fila));
    TFrmPsEstCaptura& q = Abrir();
    const datos::TModeloDataSet* mq = Grilla()->Modelo();
    ASSERT_EQ(mq->columnCount(), 5);
    EXPECT_EQ(q.ColumnaPrecio(), 3);
    EXPECT_EQ(mq->Columna(q.ColumnaPrecio()).FieldName, QStringLiteral("VR_UNITARIO"));
    EXPECT_EQ(mq->Columna(0).Ancho, 300);
    EXPECT_EQ(q.width(), 8 + 300 + 70 + 100 + 90 + 100);
}

TEST_F(Teclas, NumerosEscritosEnLaCantidad) {
    // A cashier who may change quantities, in products-and-values mode.
    Estacion(QStringLiteral("UPDATE USUARIO SET AFECTAR_PUEDE = '0' WHERE CODIGO = 2"));
    GuardarColumnaCaptura(2, u'1');
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    ASSERT_TRUE(c.CapturaConValores);
    datos::TField& cantidad = c.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD"));
    c.CdsDetalle.Edit();
    cantidad.SetText(QStringLiteral("1,250.5"));
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 1250.5);
    cantidad.SetText(QStringLiteral("2e3"));
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 2000);
    cantidad.SetText(QStringLiteral("1.2.3"));
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 2000);
    cantidad.SetText(QStringLiteral("3E2"));
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 1);
    // The boxes come after the writing, never from inside the data set.
    EXPECT_TRUE(mensajes_.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Veces(QStringLiteral("doble punto")), 1);
    EXPECT_EQ(Veces(QStringLiteral("un valor muy grande. Por favor revise.")), 1);

    // Typed into the grid's quantity cell: a capital E is the digit 1, the
    // minus sign and "+" do not get in.
    QLineEdit* editor = EditorCantidad();
    ASSERT_NE(editor, nullptr);
    for (char t : {'2', 'E', '-', '+', '5'})
        QTest::keyClick(editor, t);
    EXPECT_EQ(editor->text(), QStringLiteral("215"));
}

// Typed quantities changed without a word: "1,5" became 15, "-5" became 5,
// and "1e15" or twenty digits stayed in the line until the save refused it.
TEST_F(Teclas, CantidadesTecleadasSeLeenComoSeEscribieron) {
    Estacion(QStringLiteral("UPDATE USUARIO SET AFECTAR_PUEDE = '0' WHERE CODIGO = 2"));
    GuardarColumnaCaptura(2, u'1');
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    datos::TField& cantidad = c.CdsDetalle.FieldByName(QStringLiteral("CANTIDAD"));
    const struct {
        const char* texto;
        double queda;       // the quantity after the text, from 3
        const char* aviso;  // part of the box, or nullptr
        double precio = 0;  // the line's unit price
    } casos[] = {
        {"1,5", 3, "doble punto"},
        {"1,250", 1250, nullptr},
        {"1e15", 3, "un valor muy grande. Por favor revise."},
        {"12345678901234567890", 3, "un valor muy grande. Por favor revise."},
        {"999999999", 999999999, nullptr},
        // With the line's price of 2500 its total would pass VALOR_TOTAL.
        {"400000", 3, "un valor muy grande. Por favor revise.", 2500},
        {"399999", 399999, nullptr, 2500},
        {"1.1234567", 3, "doble punto"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        c.CdsDetalle.Edit();
        cantidad.SetAsFloat(3);
        c.CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).SetAsFloat(caso.precio);
        mensajes_.clear();
        cantidad.SetText(QString::fromLatin1(caso.texto));
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(cantidad.AsFloat(), caso.queda);
        EXPECT_EQ(mensajes_.size(), caso.aviso ? 1 : 0) << mensajes_.join(u'\n').toStdString();
        if (caso.aviso) {
            EXPECT_EQ(Veces(QString::fromUtf8(caso.aviso)), 1);
        }
    }
    // A minus typed into the cell stays out and says so, except on a
    // returned line, whose quantity is negative: there "-5" was made 5.
    const struct {
        const char* nombre;
        const char* devolucion;  // the line's ES_DEVOLUCION
        const char* queda;       // the cell's text
        int avisos;
    } menos[] = {
        {"LineaVendida", "N", "5", 1},
        {"LineaDevuelta", "S", "-5", 0},
    };
    for (const auto& caso : menos) {
        SCOPED_TRACE(caso.nombre);
        c.CdsDetalle.Edit();
        c.CdsDetalle.FieldByName(QStringLiteral("ES_DEVOLUCION")).SetAsString(QString::fromLatin1(caso.devolucion));
        QLineEdit* editor = EditorCantidad();
        ASSERT_NE(editor, nullptr);
        mensajes_.clear();
        for (char t : {'-', '5'})
            QTest::keyClick(editor, t);
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->text(), QString::fromLatin1(caso.queda));
        EXPECT_EQ(Veces(kMensajeSinNegativos), caso.avisos) << mensajes_.join(u'\n').toStdString();
    }
}

TEST_F(Teclas, ElDespachadorRevisaCursorYEstado) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    datos::TDBCaptura* g = Grilla();

    // A code whose action is not on this screen (here code 17's, taken
    // off) answers the placeholder and leaves the document as it was.
    const QString numero = Numero();
    const int lineas = c.CdsDetalle.RecordCount();
    p.InstalarFuncion(17, {});
    p.EjecutarFuncion(17);
    EXPECT_EQ(Veces(kNoDisponible), 1);
    EXPECT_EQ(Numero(), numero);
    EXPECT_EQ(c.CdsDetalle.RecordCount(), lineas);

    std::set<int>& corridas = Registrar(p);
    // On CANTIDAD or VR_UNITARIO every code but 12, 19 and 34 (the scale's
    // weight into the quantity) gives the cursor message and runs nothing.
    for (int columna : {1, p.ColumnaPrecio()}) {
        g->SetSelectedIndex(columna);
        for (int codigo = 1; codigo <= kUltimaFuncion; ++codigo) {
            mensajes_.clear();
            p.EjecutarFuncion(codigo);
            const bool pasa = codigo == 12 || codigo == 19 || codigo == 34;
            EXPECT_EQ(Veces(kMensajeCursorFuncion), pasa ? 0 : 1) << columna << " " << codigo;
        }
        EXPECT_EQ(corridas, (std::set<int>{12})) << columna;
        corridas.clear();
    }
    g->SetSelectedIndex(0);

    // The active check: an inactive row and a missing row stop a checked
    // code; an unchecked code runs without a row.
    Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'I' WHERE CODIGO = 13"));
    Estacion(QStringLiteral("DELETE FROM FUNCIONXTECLA WHERE CODIGO IN (22, 3)"));
    mensajes_.clear();
    for (int codigo : {13, 22, 3, 16, 28})
        p.EjecutarFuncion(codigo);
    EXPECT_EQ(Veces(kMensajeFuncionInactiva), 2);
    EXPECT_EQ(corridas, (std::set<int>{3, 16, 28}));
    // Codes without an action here do nothing at all.
    corridas.clear();
    mensajes_.clear();
    for (int codigo : {0, 15, 18, 19, 30, 31, 33, 36, 43})
        p.EjecutarFuncion(codigo);
    EXPECT_TRUE(corridas.empty());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Teclas, LasTeclasDeLaGrillaPasanPorElFiltroDelDocumento) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    datos::TDBCaptura* g = Grilla();
    std::set<int>& corridas = Registrar(p);
    g->SetSelectedIndex(0);
    // F5 is code 13.
    QTest::keyClick(g, Qt::Key_F5);
    EXPECT_EQ(corridas, (std::set<int>{13}));

    // The rows of codes 34 to 42, all active, as a store may have them.
    for (int codigo = 34; codigo <= 42; ++codigo)
        Estacion(QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, ESTADO) "
                                "VALUES (%1, 0, 0, 'A')")
                     .arg(codigo));
    // In a debit note only 9, 12, 13, 28 and 40 to 42 act.
    c.EtiquetaDocumento = kEtiquetaNotaDebito;
    corridas.clear();
    for (int codigo = 1; codigo <= kUltimaFuncion; ++codigo)
        p.EjecutarFuncionGrilla(codigo);
    EXPECT_EQ(corridas, (std::set<int>{9, 12, 13, 28, 40, 41, 42}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // With a quote open, Esc (code 14) is ignored without a message.
    c.EtiquetaDocumento = kEtiquetaCotizacion;
    corridas.clear();
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_TRUE(corridas.empty());
    EXPECT_TRUE(mensajes_.isEmpty());

    // A return in course: only 9, 12, 14 and 25; the others refused.
    c.EtiquetaDocumento = kEtiquetaFactura;
    c.DevolucionEnCurso = true;
    corridas.clear();
    for (int codigo = 1; codigo <= kUltimaFuncion; ++codigo)
        p.EjecutarFuncionGrilla(codigo);
    EXPECT_EQ(corridas, (std::set<int>{9, 12, 14, 25}));
    EXPECT_EQ(Veces(kMensajeFuncionDevolucion), kUltimaFuncion - 4);
}

TEST_F(Teclas, GruposDeOpciones) {
    TFrmPsEstCaptura& p = Abrir();
    auto* RgOpciones = Hijo<QListWidget>("RgOpciones");
    auto* RgCliente = Hijo<QListWidget>("RgCliente");
    auto* BtnOpciones = Hijo<QToolButton>("BtnOpciones");
    auto* BtnCliente = Hijo<QToolButton>("BtnCliente");
    auto* BtnPrecio = Hijo<QToolButton>("BtnPrecio");
    auto* EdtCliente = Hijo<QLineEdit>("EdtCliente");
    auto* Label1 = Hijo<QLabel>("Label1");
    ASSERT_EQ(RgOpciones->count(), 18);
    EXPECT_EQ(RgOpciones->item(0)->text(), QStringLiteral("Factura Electrónica POS"));
    EXPECT_EQ(RgOpciones->item(17)->text(), QStringLiteral("Contingencia Factura Electrónica de Venta"));

    // The button opens the menu with nothing chosen.
    BtnOpciones->click();
    EXPECT_TRUE(RgOpciones->isVisible());
    EXPECT_EQ(RgOpciones->currentRow(), -1);
    BtnOpciones->click();
    EXPECT_FALSE(RgOpciones->isVisible());

    // Quote, layaway and deliveries need the network.
    RegRutas.Tipo = u'L';
    const QString numero = Numero();
    for (int item : {6, 7, 8})
        p.ElegirOpcion(item);
    EXPECT_EQ(Veces(QStringLiteral("Caja Punto de Venta | Esta opción no esta disponible Para caja sin red.")), 3);
    EXPECT_EQ(Label1->text(), QStringLiteral("Factura No."));
    EXPECT_EQ(Numero(), numero);
    RegRutas.Tipo = u'C';

    // Contingency without the permission: refused even in test mode.
    mensajes_.clear();
    DatosCajero.Nombre = QStringLiteral("ANA PEREZ");
    DatosCajero.ElaborarContingencia = QStringLiteral("N");
    DatosCaja.PruebasFE = QStringLiteral("S");
    for (int item : {16, 17})
        p.ElegirOpcion(item);
    EXPECT_EQ(
        Veces(QStringLiteral("El usuario ANA PEREZ no tiene permiso para eleborar documentos de tipo contingencia.")),
        2);
    DatosCajero.ElaborarContingencia = QStringLiteral("S");
    p.ElegirOpcion(16);
    EXPECT_EQ(Veces(QStringLiteral("Esta opción no esta disponible Para el proceso de pruebas de facturación "
                                   "electrónica.")),
              1);
    DatosCaja.PruebasFE = QStringLiteral("N");

    // The customer search by name.
    BtnCliente->click();
    EXPECT_TRUE(RgCliente->isVisible());
    p.ElegirBusquedaCliente(1);
    EXPECT_FALSE(RgCliente->isVisible());
    EXPECT_EQ(EdtCliente->placeholderText(), QStringLiteral("Nombre del cliente"));
    EXPECT_EQ(EdtCliente->maxLength(), 28);
    EXPECT_EQ(p.Captura().BusquedaCliente, 1);
    p.ElegirBusquedaCliente(0);
    EXPECT_EQ(EdtCliente->placeholderText(), QStringLiteral("Identidad del cliente"));
    EXPECT_EQ(EdtCliente->maxLength(), 20);

    // The price lists.
    p.ElegirPrecio(2);
    EXPECT_EQ(BtnPrecio->text(), QStringLiteral("Lista 3"));
    EXPECT_EQ(p.Captura().ListaPrecio, 2);

    // Payment on credit.
    p.ElegirOpcion(9);
    EXPECT_EQ(Label1->text(), QStringLiteral("Abono"));
    EXPECT_TRUE(p.Captura().EnAbono);
    EXPECT_TRUE(Numero().isEmpty());
    // The return and the adjustment note run their codes.
    std::set<int>& corridas = Registrar(p);
    for (int item : {2, 3})
        p.ElegirOpcion(item);
    EXPECT_EQ(corridas, (std::set<int>{32, 42}));
}

// The layaway of the options menu on a networked till: numbered from the
// store's counter, refused without one.
TEST_F(Teclas, SeparacionTomaElConsecutivoDelAlmacen) {
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_SEPARACION = '55' WHERE CODIGO = 1"));
    TFrmPsEstCaptura& p = Abrir();
    RegRutas.Tipo = u'C';
    p.ElegirOpcion(7);
    EXPECT_EQ(Hijo<QLabel>("Label1")->text(), QStringLiteral("Separación"));
    EXPECT_TRUE(p.Captura().EnSeparacion);
    EXPECT_EQ(Numero(), QStringLiteral("55"));
    EXPECT_EQ(p.Captura().CdsMaestro.FieldByName(QStringLiteral("NUMERO_SEPARACION")).AsString(), QStringLiteral("55"));
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_SEPARACION = '' WHERE CODIGO = 1"));
    p.ElegirOpcion(7);
    EXPECT_FALSE(p.Captura().EnSeparacion);
    EXPECT_EQ(Veces(QStringLiteral("No se puede elaborar la separación de articulos por que no se ha definido un "
                                   "consecutivo.")),
              1);
    EXPECT_NE(Hijo<QLabel>("Label1")->text(), QStringLiteral("Separación"));
}

TEST_F(Teclas, CambiosDeTipoDeDocumento) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    EXPECT_EQ(TipoFactura(), 1);
    EXPECT_EQ(Numero(), QStringLiteral("41"));

    // The till's default is the sales invoice.
    Tienda(
        QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURAD = '700', CONSECUTIVOXPARTESD = 'S', "
                       "PREFIJO_FACTURAD = 'FV'"));
    DatosAlmacen.Columnas[QStringLiteral("CONSECUTIVOXPARTESD")] = QStringLiteral("S");
    DatosAlmacen.Columnas[QStringLiteral("PREFIJO_FACTURAD")] = QStringLiteral("FV");
    DatosCaja.DefectoFactura = QStringLiteral("D");
    p.ReiniciarDocumento();
    EXPECT_EQ(TipoFactura(), 2);
    EXPECT_EQ(Numero(), QStringLiteral("FV700"));
    EXPECT_EQ(Hijo<QLabel>("LblNumero")->text(), QStringLiteral("FV700"));
    EXPECT_EQ(c.CdsDetalle.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger(), 2);

    // Regression: without the store's counter the refusal and the restart looped for ever.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURAD = NULL"));
    mensajes_.clear();
    p.ReiniciarDocumento();
    EXPECT_EQ(Veces(QStringLiteral("No se puede elaborar la factura electrónica de venta por que no se ha definido")),
              1);
    EXPECT_EQ(TipoFactura(), 1);
    EXPECT_EQ(Numero(), QStringLiteral("41"));
    p.ReiniciarDocumento();
    EXPECT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(TipoFactura(), 1);
    DatosCaja.DefectoFactura = QStringLiteral("M");

    // Test mode with both flags: the PRUEBAS_FE series.
    Estacion(
        QStringLiteral("UPDATE CAJA SET PRUEBAS_PREF_FACT_FE = 'SETP', PRUEBAS_CONS_INI_FACT_FE = 990, "
                       "PRUEBAS_PREF_FACT_FEE = 'SETE', PRUEBAS_CONS_INI_FACT_FEE = 5"));
    DatosCaja.PruebasFE = QStringLiteral("S");
    DatosCaja.PruebasFEE = QStringLiteral("S");
    p.ReiniciarDocumento();
    EXPECT_EQ(TipoFactura(), 2);
    EXPECT_EQ(Numero(), QStringLiteral("SETP990"));
    // No test series: the program ends.
    Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_CONS_INI_FACT_FE = 0"));
    p.ElegirOpcion(0);
    EXPECT_EQ(terminado_, 1);
    DatosCaja.PruebasFE = QStringLiteral("N");
    DatosCaja.PruebasFEE = QStringLiteral("N");

    // The till's POS contingency wins over the store's.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA_FE = '3000'"));
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA_FE = '55'"));
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('CT', 1, 1, 1, 2, 1, '20')"));
    DatosAlmacen.Columnas[QStringLiteral("CONTINGENCIA_FEP")] = QStringLiteral("S");
    DatosCaja.ContingenciaFEP = QStringLiteral("S");
    DatosCaja.PrefijoFacturaFE = QStringLiteral("CT");
    DatosCaja.ResolucionFacturaFE = QStringLiteral("RES-CAJA");
    p.ModoContingenciaPos();
    EXPECT_EQ(c.TipoContingencia, QStringLiteral("C"));
    EXPECT_TRUE(c.EsContingencia);
    EXPECT_EQ(TipoFactura(), 4);
    EXPECT_EQ(Numero(), QStringLiteral("CT55"));
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("RESOLUCION_FACTURA")).AsString(), QStringLiteral("RES-CAJA"));
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("ESTANDARDIAN")).AsString(), QStringLiteral("20"));

    // A quote: numbered from the store on a networked till, none offline.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '88'"));
    p.ModoCotizacion();
    EXPECT_TRUE(c.EnCotizacion);
    EXPECT_EQ(Hijo<QLabel>("Label1")->text(), QStringLiteral("Cotización"));
    EXPECT_EQ(Numero(), QStringLiteral("88"));
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_COTIZACION")).AsString(), QStringLiteral("88"));
    RegRutas.Tipo = u'L';
    p.ModoCotizacion();
    EXPECT_TRUE(c.EnCotizacion);
    EXPECT_TRUE(Numero().isEmpty());
    RegRutas.Tipo = u'C';
    p.ModoFacturaPos();
    EXPECT_FALSE(c.EnCotizacion);
    EXPECT_EQ(Hijo<QLabel>("Label1")->text(), QStringLiteral("Factura No."));
}

TEST_F(Teclas, ConfiguracionDelDocumentoElectronico) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    datos::TClientDataSet& m = c.CdsMaestro;
    // The definition looked up: prefix, module, class.
    auto Definicion = [] {
        return QStringLiteral("%1 %2 %3")
            .arg(DatosVenta.PrefijoDocumento)
            .arg(DatosVenta.ModuloDocumento)
            .arg(DatosVenta.ClaseDocumento);
    };
    auto fijar = [&m](const char* campo, const QVariant& valor) {
        m.Edit();
        m.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        m.Post();
    };
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA) VALUES ('DEV7', 1, 1, 4, 2, 0)"));
    // Till 07, a return.
    const QString caja = RegRutas.Caja;
    RegRutas.Caja = QStringLiteral("07");
    fijar("TIPO_NOTA", 1);
    p.ConfigurarDocumentoElectronico(u'D');
    EXPECT_EQ(Definicion(), QStringLiteral("DEV7 2 0"));
    EXPECT_TRUE(c.EsDocumentoElectronico);
    RegRutas.Caja = caja;

    // Test mode with PRUEBAS_FE: its prefix, module 2, class 2.
    DatosCaja.PruebasFE = QStringLiteral("S");
    DatosCaja.PruebasPrefFactFE = QStringLiteral("SETP");
    fijar("TIPO_FACTURA", 2);
    p.ConfigurarDocumentoElectronico(u'S');
    EXPECT_EQ(Definicion(), QStringLiteral("SETP 2 2"));
    EXPECT_FALSE(c.EsDocumentoElectronico);
    DatosCaja.PruebasFE = QStringLiteral("N");

    // A store-numbered POS invoice in store POS contingency.
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN) VALUES ('FECT', 1, 1, 1, 1, 1, '03')"));
    TipoNumeracion = u'A';
    DatosAlmacen.Columnas[QStringLiteral("CONSECUTIVOXPARTES")] = QStringLiteral("S");
    DatosAlmacen.Columnas[QStringLiteral("PREFIJO_FACTURA")] = QStringLiteral("PV");
    DatosAlmacen.Columnas[QStringLiteral("PREFIJO_FACTURA_FE")] = QStringLiteral("FECT");
    fijar("TIPO_FACTURA", 4);
    c.EsContingencia = true;
    c.TipoContingencia = QStringLiteral("P");
    p.ConfigurarDocumentoElectronico(u'S');
    EXPECT_EQ(Definicion(), QStringLiteral("FECT 1 1"));
    EXPECT_TRUE(c.EsDocumentoElectronico);
    EXPECT_EQ(m.FieldByName(QStringLiteral("ESTANDARDIAN")).AsString(), QStringLiteral("03"));
    EXPECT_EQ(c.InicioResolucion, plataforma::Hoy());
}

}  // namespace
