// The line and search function codes run from a real capture screen on a
// started networked till (embedded engine) whose lines are entered through
// line entry: the refusals of each code, the deletion of a line with its
// gift, the search among the lines, the capture style per cashier, the
// temporary grant of price changes, the product searches by their column,
// the transaction discount on the current line, the return of a line inside
// the document and the scale's weight from a fake scale on a
// pseudo-terminal pair.
#include "till/capture/CodigosLinea.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/FrmPsEstDtoTransaccion.h"
#include "till/capture/VisorBascula.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstBusqueda.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"

#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "tests/support/BasculaFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class CodigosLinea : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // Every code active.
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        if (FilasEstacion(QStringLiteral("SELECT CODIGO FROM FUNCIONXTECLA WHERE CODIGO = 35")).isEmpty())
            Estacion(
                QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, "
                               "DESCRIPCION_FUNCION, CLASE, ESTADO) VALUES (35, 1, 68, 'Descuento', 1, 'A')"));
        DatosCajero.Codigo = 12;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // The screen read the cashier: the permissions of these cases.
        DatosCajero.AfectarPuede0 = true;
        DatosCajero.DescuentoTran = QStringLiteral("S");
        prueba::ResponderConGuion(mensajes_, respuestas_);
        DatosVenta.ControlExistencia = QStringLiteral("N");
        DatosVenta.DescuentosAdIva = QStringLiteral("A");
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
    }
    void TearDown() override {
        pantalla_.reset();
        DatosAlmacen.Columnas.remove(QStringLiteral("ELIMINAR_REGISTRO"));
        CajaConArticulos::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& D() { return C().CdsDetalle; }
    double Valor(const char* campo) { return D().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // A line typed as the grid types it; its number. The empty line follows.
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    void Ir(int consecutivo) { prueba::IrALinea(C(), consecutivo); }
    // The code run; the boxes it showed, emptied.
    QStringList Codigo(int codigo) {
        mensajes_.clear();
        pantalla_->EjecutarFuncion(codigo);
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    static QString Caja(const QString& texto) { return kTituloCaja + QStringLiteral(" | ") + texto; }
    // A MensajeDlg box carries the caption of its kind.
    static QString Dlg(const char* tipo, const QString& texto) {
        return QString::fromUtf8(tipo) + QStringLiteral(" | ") + texto;
    }
    QString Etiqueta(const char* nombre) {
        auto* l = pantalla_->findChild<QLabel*>(QString::fromLatin1(nombre));
        return l ? l->text() : QString();
    }
    // The administrator answers the authorisation that shows next.
    static void Administrador(bool autoriza) {
        prueba::EnModal([autoriza](QWidget* w) {
            ASSERT_EQ(w, FrmPsEstAutorizacionAdmin);
            EXPECT_EQ(FrmPsEstAutorizacionAdmin->Modo, u'M');
            auto* nombre = w->findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
            auto* clave = w->findChild<QLineEdit*>(QStringLiteral("EdtClave"));
            if (!autoriza) {
                QTest::keyClick(nombre, Qt::Key_Escape);
                return;
            }
            nombre->setText(QStringLiteral("ADMINISTRADOR"));
            clave->setText(prueba::kClaveAdministrador);
            QTest::keyClick(clave, Qt::Key_Return);
        });
    }

    // Code 8 returns lines inside the document, which the cashier may
    // return without limit.
    static void DevolucionesEnElDocumento() {
        DatosAlmacen.Columnas.insert(QStringLiteral("ELIMINAR_REGISTRO"), QStringLiteral("N"));
        DatosCajero.Anulacion = u'S';
        DatosCajero.TopeDevolucion = -1;
    }
    // The product list that shows next picks product codigo; orden gets
    // the column it was sorted by.
    static void ElegirProducto(int codigo, QString& orden) {
        prueba::EnModal([codigo, &orden](QWidget* w) {
            auto* f = qobject_cast<TFrmPsEstArticulos*>(w);
            ASSERT_NE(f, nullptr);
            orden = f->Lista().CampoOrden;
            ASSERT_TRUE(f->Lista().CdsArticulos.Locate(QStringLiteral("CODIGO"), {codigo}));
            QTest::keyClick(f->findChild<datos::TDBLista*>(), Qt::Key_Return);
        });
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

TEST_F(CodigosLinea, RechazosPorLinea) {
    const int arroz = Linea("7701");
    // On the empty entry line.
    D().Last();
    EXPECT_EQ(Codigo(35),
              QStringList{Caja(QStringLiteral(
                  "Debe seleccionar un artículo o servicio antes de aplicar un descuento por transacción."))});
    EXPECT_EQ(Codigo(13),
              QStringList{Caja(QStringLiteral("Debe seleccionar un artículo antes de cambiar la cantidad."))});
    EXPECT_EQ(Codigo(28),
              QStringList{Caja(QStringLiteral("Debe seleccionar un artículo antes de cambiar el precio."))});
    struct Caso {
        const char* campo;
        QVariant valor;
        int codigo;
        const char* mensaje;
    } casos[] = {
        {"DEVUELTO", QStringLiteral("S"), 35,
         "No es posible hacer descuento por transacción sobre un artículo que ya fue devuelto."},
        {"CANTIDAD", -1, 35, "No es posible hacer descuento por transacción sobre una devolución."},
        {"CANTIDAD", -1, 13, "No puede cambiar la cantidad de un artículo que ya se devolvio."},
        {"CANTIDAD", 0, 28, "No puede cambiar el precio de un artículo que ya se devolvio."},
        {"VR_UNITARIO", 0, 13,
         "En facturación electrónica No puede cambiar la cantidad del artículo cuando el precio de venta es cero."},
    };
    for (const Caso& k : casos) {
        Ir(arroz);
        const QVariant antes = D().FieldByName(QString::fromLatin1(k.campo)).Value();
        D().FieldByName(QString::fromLatin1(k.campo)).SetValue(k.valor);
        datos::TClientDataSet& m = C().CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("10"));
        m.Post();
        EXPECT_EQ(Codigo(k.codigo), QStringList{Caja(QString::fromUtf8(k.mensaje))}) << k.campo << k.codigo;
        D().FieldByName(QString::fromLatin1(k.campo)).SetValue(antes);
        D().Post();
    }
    Ir(arroz);
    DatosCajero.DescuentoTran = QStringLiteral("N");
    EXPECT_EQ(Codigo(35),
              QStringList{Caja(QStringLiteral("No tiene permiso para realizar descuentos por transacción."))});
    // Comments: not before a first article.
    D().First();
    D().Delete();
    D().Last();
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_EQ(Codigo(17), QStringList{Caja(QStringLiteral(
                              "No puede incluir comentarios antes de seleccionar un artículo y/o servicio."))});
}

TEST_F(CodigosLinea, ComentarioEnLaLineaAbierta) {
    Linea("7701");
    D().Last();
    D().Edit();
    EXPECT_TRUE(LineaAbierta(D()));
    EXPECT_TRUE(Codigo(17).isEmpty());
    EXPECT_EQ(D().FieldByName(QStringLiteral("CLASE")).AsInteger(), 3);
    EXPECT_TRUE(D().FieldByName(QStringLiteral("CANTIDAD")).IsNull());
    EXPECT_EQ(C().ModoCaptura, 5);
    EXPECT_EQ(Etiqueta("LbMensaje2"), QStringLiteral("(Comentarios)"));
    EXPECT_FALSE(LineaAbierta(D()));
}

TEST_F(CodigosLinea, EliminarConSuObsequio) {
    DatosAlmacen.Columnas.insert(QStringLiteral("ELIMINAR_REGISTRO"), QStringLiteral("S"));
    const int arroz = Linea("7701");
    // A single line is not deleted.
    Ir(arroz);
    EXPECT_EQ(Codigo(8), QStringList{Caja(kMensajeUnSoloRegistro)});
    EXPECT_EQ(D().RecordCount(), 2);
    const int dulce = Linea("7703");
    const int obsequio = Linea("7703");
    Ir(obsequio);
    D().FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).SetAsInteger(arroz);
    D().Post();
    // The gift alone is refused, after the question.
    Ir(obsequio);
    respuestas_ = {mrYes};
    EXPECT_EQ(Codigo(8), (QStringList{Dlg("Confirmación", kPreguntaEliminarRegistro),
                                      Dlg("Información", kMensajeEliminarObsequio)}));
    EXPECT_EQ(D().RecordCount(), 4);
    // No keeps the line.
    Ir(arroz);
    respuestas_ = {mrNo};
    Codigo(8);
    EXPECT_EQ(D().RecordCount(), 4);
    // Its product's line goes with the gift; the other line stays, recomputed.
    Ir(arroz);
    respuestas_ = {mrYes};
    EXPECT_EQ(Codigo(8), QStringList{Dlg("Confirmación", kPreguntaEliminarRegistro)});
    ASSERT_EQ(D().RecordCount(), 2);
    D().First();
    EXPECT_EQ(D().FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), dulce);
    EXPECT_GT(Valor("VR_TOTAL"), 0);
    EXPECT_DOUBLE_EQ(C().CdsDetalle.AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble(),
                     Valor("VR_TOTAL"));
}

TEST_F(CodigosLinea, BusquedaDeRegistrosConDiezFilas) {
    for (int i = 0; i < 8; ++i)
        Linea("7701");
    EXPECT_EQ(D().RecordCount(), 9);
    EXPECT_EQ(Codigo(22), QStringList{Caja(kMensajeBusquedaMinima)});
    EXPECT_EQ(C().ModoCaptura, 0);
    Linea("7701");
    int modo = -1;
    prueba::EnModal([this, &modo](QWidget* w) {
        EXPECT_NE(qobject_cast<TFrmPsEstBusqueda*>(w), nullptr);
        modo = C().ModoCaptura;
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(Codigo(22).isEmpty());
    EXPECT_EQ(modo, 2);
    EXPECT_EQ(C().ModoCaptura, 0);
}

TEST_F(CodigosLinea, EstiloDeCapturaPorCajero) {
    GuardarColumnaCaptura(123, u'1');
    ASSERT_FALSE(C().CapturaConValores);
    EXPECT_TRUE(Codigo(29).isEmpty());
    EXPECT_TRUE(C().CapturaConValores);
    EXPECT_TRUE(ColumnaCapturaMarcada(12));
    EXPECT_EQ(Etiqueta("LbMensaje2"), QStringLiteral("(Captura Productos y valores)"));
    EXPECT_TRUE(Codigo(29).isEmpty());
    EXPECT_FALSE(C().CapturaConValores);
    EXPECT_FALSE(ColumnaCapturaMarcada(12));
    EXPECT_EQ(Etiqueta("LbMensaje2"), QStringLiteral("(Captura Productos)"));
    // Cashier 123 keeps its own.
    EXPECT_TRUE(ColumnaCapturaMarcada(123));
}

TEST_F(CodigosLinea, PrecioConPermisoDeUnaSalida) {
    pantalla_->show();
    const int arroz = Linea("7701");
    C().PrecioEditable = false;
    DatosCajero.AfectarPuede0 = false;
    // Refused by the administrator: nothing changes.
    Ir(arroz);
    Administrador(false);
    Codigo(28);
    EXPECT_EQ(C().ModoCaptura, 0);
    EXPECT_FALSE(pantalla_->PermisoTemporal());
    // Authorised: the price cell is entered, and the grant ends with the
    // cell exit that moved there.
    Ir(arroz);
    Administrador(true);
    Codigo(28);
    EXPECT_EQ(C().ModoCaptura, 7);
    EXPECT_FALSE(pantalla_->PermisoTemporal());
    EXPECT_FALSE(C().PrecioEditable);
    EXPECT_FALSE(DatosCajero.AfectarPuede0);
    const datos::TModeloDataSet* modelo =
        pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"))->Modelo();
    const datos::TColumna& precio = modelo->Columna(pantalla_->ColumnaPrecio());
    EXPECT_EQ(precio.FieldName, QStringLiteral("VR_UNITARIO"));
    EXPECT_FALSE(precio.ReadOnly);
}

TEST_F(CodigosLinea, BusquedasPorSuColumna) {
    pantalla_->show();
    const struct {
        int codigo;
        const char* columna;
    } casos[] = {{3, "REFERENCIA"}, {4, "NOMBRE"}, {5, "CODIGO_BARRAS"}};
    for (const auto& k : casos) {
        D().Last();
        D().Edit();
        QString orden;
        ElegirProducto(13, orden);
        EXPECT_TRUE(Codigo(k.codigo).isEmpty()) << k.codigo;
        EXPECT_EQ(orden, QString::fromLatin1(k.columna));
        // The line is built from the product chosen; the search goes back
        // to the default column.
        D().Last();
        D().Prior();
        EXPECT_EQ(D().FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 13) << k.codigo;
        EXPECT_EQ(C().ColumnaBusquedaActual, QStringLiteral("CODIGO_BARRAS")) << k.codigo;
    }
}

TEST_F(CodigosLinea, DescuentoSobreLaLineaActual) {
    pantalla_->show();
    const int arroz = Linea("7701");
    Linea("7703");
    // An earlier additional discount is taken off before the dialog opens.
    Ir(arroz);
    D().FieldByName(QStringLiteral("TF_DTO_TRAN_ADICIONAL")).SetAsFloat(5);
    D().FieldByName(QStringLiteral("DTO_TRAN_ADICIONAL")).SetAsFloat(125);
    D().Post();
    Ir(arroz);
    // The cashier's grid stands on the line.
    pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"))->EntrarCelda();
    int linea = 0;
    double descuento = -1;
    datos::TDataSetState estado = datos::dsBrowse;
    prueba::EnModal([&](QWidget* w) {
        EXPECT_EQ(w, FrmPsEstDtoTransaccion);
        linea = D().FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        descuento = Valor("DTO_TRAN_ADICIONAL");
        estado = D().State();
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(Codigo(35), QStringList{});
    EXPECT_EQ(linea, arroz);
    EXPECT_DOUBLE_EQ(descuento, 0);
    EXPECT_EQ(estado, datos::dsEdit);
    // Without the store's discount parameter.
    Ir(arroz);
    DatosVenta.DescuentosAdIva.clear();
    EXPECT_EQ(Codigo(35), QStringList{Caja(kMensajeSinParametroDescuento)});
}

TEST_F(CodigosLinea, DevolucionDentroDelDocumento) {
    pantalla_->show();
    DevolucionesEnElDocumento();
    const int arroz = Linea("7701");
    const int dulce = Linea("7703");
    Ir(arroz);
    // Three of them at 4 % off, as the quantity cell leaves the line.
    D().FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(3);
    D().FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(3 * Valor("VR_UNITARIO"));
    D().FieldByName(QStringLiteral("TF_DESCUENTO")).SetAsFloat(4);
    D().FieldByName(QStringLiteral("VR_DESCUENTO")).SetAsFloat(300);
    pantalla_->Entrada().RecalcularLinea();
    D().Post();
    Ir(arroz);
    const double unitario = Valor("VR_UNITARIO"), descuento = Valor("VR_DESCUENTO");
    ASSERT_GT(descuento, 0);
    Ir(dulce);
    const double totalDulce = Valor("VR_TOTAL");
    Ir(arroz);
    EXPECT_EQ(Codigo(8), QStringList{});
    // The line returned is marked; its copy, negated, follows the lines.
    Ir(arroz);
    EXPECT_EQ(D().FieldByName(QStringLiteral("DEVUELTO")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(D().FieldByName(QStringLiteral("PUNTUAL")).AsString(), QStringLiteral("S"));
    int copia = 0;
    for (D().First(); !D().Eof(); D().Next())
        if (Valor("CANTIDAD") < 0)
            copia = D().FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    ASSERT_NE(copia, 0);
    Ir(copia);
    EXPECT_EQ(D().FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 10);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), -3);
    EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), unitario);
    EXPECT_DOUBLE_EQ(Valor("TF_DESCUENTO"), 4);
    EXPECT_DOUBLE_EQ(Valor("VR_DESCUENTO"), -descuento);
    EXPECT_EQ(C().ModoCaptura, 0);
    // The return and its line cancel out.
    EXPECT_NEAR(D().AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble(), totalDulce, 0.01);
    // Neither may be returned again.
    Ir(arroz);
    EXPECT_EQ(Codigo(8), QStringList{Caja(kMensajeYaDevuelto)});
    Ir(copia);
    EXPECT_EQ(Codigo(8), QStringList{Caja(kMensajeRegistroDevolucion)});
    // A comment is not returned.
    D().Last();
    D().Edit();
    D().FieldByName(QStringLiteral("CLASE")).SetAsInteger(3);
    EXPECT_EQ(Codigo(8), QStringList{Caja(kMensajeDevolucionComentarios)});
}

TEST_F(CodigosLinea, DevolucionRechazadaDejaLaLineaComoEstaba) {
    // Regression: a return the cashier may not make marked the line returned without its copy.
    pantalla_->show();
    DatosAlmacen.Columnas.insert(QStringLiteral("ELIMINAR_REGISTRO"), QStringLiteral("N"));
    DatosCajero.Anulacion = u'N';
    const int arroz = Linea("7701");
    Linea("7703");
    Ir(arroz);
    const QStringList m = Codigo(8);
    EXPECT_EQ(m.size(), 1) << m.join(u'\n').toStdString();
    Ir(arroz);
    EXPECT_EQ(D().FieldByName(QStringLiteral("DEVUELTO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(C().ModoCaptura, 0);
    int negativas = 0;
    for (D().First(); !D().Eof(); D().Next())
        negativas += Valor("CANTIDAD") < 0;
    EXPECT_EQ(negativas, 0);
}

TEST_F(CodigosLinea, PesoDeLaBasculaEnLaCantidad) {
    if (FilasEstacion(QStringLiteral("SELECT CODIGO FROM FUNCIONXTECLA WHERE CODIGO = 34")).isEmpty())
        Estacion(
            QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, "
                           "DESCRIPCION_FUNCION, CLASE, ESTADO) VALUES (34, 1, 80, 'Peso', 1, 'A')"));
    pantalla_->show();
    prueba::ParSerie par(carpeta_);
    ASSERT_TRUE(par.Listo()) << "socat no creó el par";
    ASSERT_TRUE(par.Conectar(3));
    PuertoLibre = 1;
    DatosCaja.ParametrosBascula = QStringLiteral("2;6;3;2;0;3;.;1;P");
    DatosCaja.PesoInverso = QStringLiteral("N");
    auto* g = pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    auto* leyendo = pantalla_->findChild<QLabel*>(QStringLiteral("LbMensaje3"));
    const int arroz = Linea("7701");
    {
        // The scale reads 0: the reading stays pending, the code column read-only.
        prueba::BasculaFalsa bascula(par.B(), {QStringLiteral("  0.000kg\r")});
        Ir(arroz);
        g->SetSelectedIndex(1);
        EXPECT_EQ(Codigo(34), QStringList{});
        EXPECT_EQ(bascula.Pedidos(), 1);
    }
    EXPECT_TRUE(C().LecturaPesoPendiente);
    EXPECT_TRUE(leyendo->isVisible());
    EXPECT_EQ(leyendo->text(), QStringLiteral("Leyendo el peso..."));
    EXPECT_TRUE(g->Modelo()->Columna(0).ReadOnly);
    // Showing the product list forgets it.
    g->SetSelectedIndex(0);
    D().Last();
    D().Edit();
    prueba::EnModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    Codigo(5);
    EXPECT_FALSE(C().LecturaPesoPendiente);
    {
        // A weight: into the quantity, the code column editable, the port closed.
        prueba::BasculaFalsa bascula(par.B(), {QStringLiteral("ST,GS  1.250kg\r\n")});
        Ir(arroz);
        g->SetSelectedIndex(1);
        EXPECT_EQ(Codigo(34), QStringList{});
    }
    Ir(arroz);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 1.25);
    EXPECT_FALSE(C().LecturaPesoPendiente);
    EXPECT_FALSE(g->Modelo()->Columna(0).ReadOnly);
    EXPECT_FALSE(dm_->PuertoBascula.isOpen());
    EXPECT_EQ(PuertoLibre, 1);
    // Away from the quantity it does nothing.
    g->SetSelectedIndex(0);
    Ir(arroz);
    EXPECT_EQ(Codigo(34), QStringList{});
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), 1.25);
}

TEST_F(CodigosLinea, DevolucionDeUnProductoBuscado) {
    pantalla_->show();
    DevolucionesEnElDocumento();
    Linea("7701");
    // On the empty line the product list finds the item returned.
    D().Last();
    D().Edit();
    QString orden;
    ElegirProducto(13, orden);
    EXPECT_EQ(Codigo(8), QStringList{});
    EXPECT_EQ(orden, QStringLiteral("CODIGO_BARRAS"));
    D().Last();
    D().Prior();
    EXPECT_EQ(D().FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 13);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), -1);
    EXPECT_EQ(D().FieldByName(QStringLiteral("PUNTUAL")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(C().ModoCaptura, 0);
}

TEST_F(CodigosLinea, DevolucionDeUnServicio) {
    pantalla_->show();
    DevolucionesEnElDocumento();
    Linea("7701");
    // A service line, as the grid types it.
    TEntradaLinea& e = pantalla_->Entrada();
    D().Last();
    ASSERT_EQ(e.Resolver(QStringLiteral("9901")), TEntradaLinea::TResultado::Servicio);
    ASSERT_TRUE(e.LlenarLineaServicio());
    e.RecalcularLinea();
    const int montaje = D().FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    D().Post();
    C().AgregarLineaVacia();
    Ir(montaje);
    EXPECT_EQ(Codigo(8), QStringList{});
    Ir(montaje);
    EXPECT_EQ(D().FieldByName(QStringLiteral("DEVUELTO")).AsString(), QStringLiteral("S"));
    D().Last();
    D().Prior();
    EXPECT_EQ(D().FieldByName(QStringLiteral("CLASE")).AsInteger(), 2);
    EXPECT_EQ(D().FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Valor("CANTIDAD"), -1);
    EXPECT_DOUBLE_EQ(Valor("VR_UNITARIO"), 5000);
    EXPECT_EQ(C().ModoCaptura, 0);
}

}  // namespace
