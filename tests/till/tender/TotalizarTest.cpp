// Function code 12 (total and tender) on a real capture screen of a started
// networked till (embedded engine) whose lines are entered through line
// entry, the message boxes answered by script and the stored sales printed
// to a fake printer: the entry conditions and refusals, the dialogs before
// the tender, the withholding groups, the tender accepted and left, the
// partial delivery, the quote and layaway questions with their saves, and
// the refund path.
#include "till/capture/FrmPsEstCaptura.h"

#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstDtoTotal.h"
#include "till/capture/VisorBascula.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FrmPsEstControlEntregas.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "till/returns/FrmPsEstDevolucion.h"
#include "till/tender/FrmPsEstInfoDomicilio.h"
#include "till/tender/FrmPsEstObservaciones.h"
#include "till/tender/FrmPsEstResumenFinal.h"
#include "till/tender/GrabacionDocumento.h"
#include "till/tender/TotalDocumento.h"

#include "common/DBCaptura.h"
#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/PaginasImpresas.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/ArticulosPrueba.h"
#include "tests/till/core/IngresoPrueba.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using datos::TClientDataSet;
using prueba::EnModalDe;

const QString kSinLineas = QStringLiteral("No se puede terminar la factura sin tener artículos o servicios");
const QString kPrecioCero = QStringLiteral("No es posible facturar artículos con precio cero. Revise.");

class Totalizar : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        DatosTurno.Codigo = 1;
        // Sales without a customer.
        Estacion(QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N', DATOS_MODALIDAD_PAGO = 'N'"));
        prueba::ResponderConGuion(mensajes_, respuestas_);
        PuertoLibre = 1;
        // A sale stored here is printed straight to a printer that keeps it.
        Estacion(QStringLiteral("UPDATE ALMACEN SET IMPRESION_LINEA = 'S'"));
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        falsa_ = falsa.get();
        impresora_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
    }
    void TearDown() override {
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        impresora_.reset();
        impresion::InstalarElegirSalida({});
        CajaConArticulos::TearDown();
    }
    // Documents that ask where they go are sent to the printer, counted.
    void SalidaAImpresora() {
        impresion::InstalarElegirSalida([this](impresion::TSalidaImpresion& salida) {
            ++salidas_;
            salida = impresion::TSalidaImpresion{true, false, 0};
            return true;
        });
    }

    // The capture screen, owned by the login form when one handed over to it.
    void Abrir(TFrmPsEstInicio* inicio = nullptr) {
        pantalla_.reset();
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(inicio);
        pantalla_->TerminarPrograma = [this] { ++terminado_; };
        DatosVenta.ControlExistencia = QStringLiteral("N");
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
        ASSERT_TRUE(FrmPsEstResumenFinal);
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    TClientDataSet& M() { return C().CdsMaestro; }
    TClientDataSet& D() { return C().CdsDetalle; }
    datos::TDBCaptura* Grilla() { return pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura")); }
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    // A typed line's quantity changed and the line recomputed.
    void Cantidad(int consecutivo, double cantidad) {
        prueba::IrALinea(C(), consecutivo);
        D().FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        pantalla_->Entrada().RecalcularLinea();
        D().Post();
        D().Last();
        D().Edit();
    }
    void Poner(const char* campo, const QVariant& valor) {
        M().Edit();
        M().FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        M().Post();
    }
    // Code 12 run; the boxes it showed.
    QStringList Codigo12() {
        mensajes_.clear();
        pantalla_->EjecutarFuncion(12);
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // The tender that shows next: left with Esc, or paid in full in cash
    // ("T" on the cash edit) and closed with the next key. Counts showings.
    void Tender(bool pagar) {
        EnModalDe<TFrmPsEstResumenFinal>([this, pagar](TFrmPsEstResumenFinal* t) {
            ++tender_;
            alAbrir_ = M().FieldByName(QStringLiteral("FaltaPorCancelar")).AsFloat();
            almacenTender_ = t->Resumen().NombreAlmacen;
            if (!pagar) {
                QTest::keyClick(t->EdicionPago(1), Qt::Key_Escape);
                return;
            }
            QTest::keyClick(t->EdicionPago(1), Qt::Key_T);
            EXPECT_TRUE(t->Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
            QTest::keyClick(t, Qt::Key_Return);
        });
    }
    static QString Caja(const QString& texto) { return kTituloCaja + QStringLiteral(" | ") + texto; }
    static QString Si(bool si) { return si ? QStringLiteral("S") : QStringLiteral("N"); }
    static QString Dlg(const char* tipo, const QString& texto) {
        return QString::fromUtf8(tipo) + QStringLiteral(" | ") + texto;
    }
    QString Uno(const QString& sql) {
        const QStringList f = FilasEstacion(sql);
        return f.isEmpty() ? QStringLiteral("<ninguna>") : f.join(u'\n');
    }
    int Guardadas() { return Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")).toInt(); }
    int Lineas() {
        int n = 0;
        for (D().First(); !D().Eof(); D().Next())
            if (D().FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() > 0)
                ++n;
        D().Last();
        D().Edit();
        return n;
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<prueba::ImpresoraInstalada> impresora_;
    prueba::ImpresoraFalsa* falsa_ = nullptr;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    int terminado_ = 0;
    int tender_ = 0;
    int salidas_ = 0;
    double alAbrir_ = -1;
    QString almacenTender_;
};

// ---- Entry conditions and refusals ---------------------------------------------------------

TEST_F(Totalizar, CondicionesDeEntradaYRechazos) {
    Abrir();
    TEntradaLinea& e = pantalla_->Entrada();
    // The first, empty line of an empty document: nothing, the cursor held.
    EXPECT_TRUE(Codigo12().isEmpty());
    EXPECT_TRUE(e.RetenerCelda);
    e.RetenerCelda = false;
    // Only a comment: no line with values.
    D().Edit();
    D().FieldByName(QStringLiteral("CLASE")).SetAsInteger(3);
    D().FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ENTREGAR EN LA TARDE"));
    D().FieldByName(QStringLiteral("CANTIDAD")).Clear();
    D().Post();
    C().AgregarLineaVacia();
    EXPECT_EQ(Codigo12(), QStringList{Caja(kSinLineas)});
    EXPECT_TRUE(e.RetenerCelda);
    EXPECT_EQ(tender_, 0);

    // A port held for a scale reading, or a sub-mode other than 0, 9 and
    // 10: no tender.
    Linea("7701");
    Tender(false);
    PuertoLibre = 0;
    EXPECT_TRUE(Codigo12().isEmpty());
    PuertoLibre = 1;
    C().FijarModoCaptura(5);
    EXPECT_TRUE(Codigo12().isEmpty());
    C().FijarModoCaptura(0);
    EXPECT_EQ(tender_, 0);
    // Now it opens.
    EXPECT_TRUE(Codigo12().isEmpty());
    EXPECT_EQ(tender_, 1);
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Totalizar, PrecioCeroSoloConPermiso) {
    const struct {
        bool puede;
        bool rechazo;
    } casos[] = {{false, true}, {true, false}};
    Abrir();
    Linea("7701");
    const int regalo = Linea("7703");
    prueba::IrALinea(C(), regalo);
    D().FieldByName(QStringLiteral("VR_UNITARIO")).SetAsFloat(0);
    D().Post();
    D().Last();
    D().Edit();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.puede);
        DatosCajero.AfectarPuede2 = k.puede;
        tender_ = 0;
        pantalla_->Entrada().ObsequioPendiente.Codigo = 13;
        if (!k.rechazo)
            Tender(false);
        const QStringList mensajes = Codigo12();
        EXPECT_EQ(mensajes, k.rechazo ? QStringList{Caja(kPrecioCero)} : QStringList{});
        EXPECT_EQ(tender_, k.rechazo ? 0 : 1);
        // The pending gift is forgotten either way.
        EXPECT_EQ(pantalla_->Entrada().ObsequioPendiente.Codigo, 0);
        EXPECT_EQ(Lineas(), 2);
        EXPECT_TRUE(Grilla()->isEnabled());
    }
}

// ---- Before the tender -------------------------------------------------------------------------

TEST_F(Totalizar, DialogosAntesDelTenderSegunAlmacenYCajero) {
    const struct {
        const char* nombre;
        bool observaciones, domicilio;
        const char* descuento;  // the cashier's DESCUENTO_TOTAL
        const char* parametro;  // the store's discount basis
        QStringList dialogos;
        QStringList mensajes;
    } casos[] = {
        {"nada", false, false, "N", "A", {}, {}},
        {"observaciones", true, false, "N", "A", {QStringLiteral("TFrmPsEstObservaciones")}, {}},
        {"domicilio", false, true, "N", "A", {QStringLiteral("TFrmPsEstInfoDomicilio")}, {}},
        {"descuento", false, false, "S", "A", {QStringLiteral("TFrmPsEstDtoTotal")}, {}},
        {"sin parametro",
         false,
         false,
         "S",
         "",
         {},
         {Caja(QStringLiteral("No se definió el parámetro para el cálculo de descuentos.\rPor favor verifique en la "
                              "cartilla de almacén en la pestaña Impuestos/Descuentos."))}},
        {"todos",
         true,
         true,
         "S",
         "A",
         {QStringLiteral("TFrmPsEstObservaciones"), QStringLiteral("TFrmPsEstInfoDomicilio"),
          QStringLiteral("TFrmPsEstDtoTotal")},
         {}},
    };
    Abrir();
    Linea("7701");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        DatosAlmacen.Columnas.insert(QStringLiteral("OBSERVACIONES_FACTURA"), Si(k.observaciones));
        DatosAlmacen.Columnas.insert(QStringLiteral("INFO_DOMICILIO"), Si(k.domicilio));
        DatosCajero.DescuentoTotal = QString::fromLatin1(k.descuento);
        DatosVenta.DescuentosAdIva = QString::fromLatin1(k.parametro);
        // Every modal window closes as it comes, the tender with Esc.
        QStringList vistos;
        std::function<void()> cerrar;
        cerrar = [&] {
            QTimer::singleShot(0, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w || !w->isVisible()) {
                    cerrar();
                    return;
                }
                if (auto* t = qobject_cast<TFrmPsEstResumenFinal*>(w)) {
                    QTest::keyClick(t->EdicionPago(1), Qt::Key_Escape);
                    return;
                }
                vistos << QString::fromLatin1(w->metaObject()->className());
                qobject_cast<QDialog*>(w)->reject();
                cerrar();
            });
        };
        cerrar();
        EXPECT_EQ(Codigo12(), k.mensajes);
        EXPECT_EQ(vistos, k.dialogos);
        EXPECT_FALSE(FrmPsEstResumenFinal->isVisible());
    }
    EXPECT_EQ(Guardadas(), 0);
}

// ---- Withholding groups ---------------------------------------------------------------------

class RetencionesDocumento : public Totalizar {
protected:
    // A withholding row of line consecutivo at rate tarifa and base base.
    static void Fila(TClientDataSet& filas, const char* valor, int consecutivo, double monto, double total,
                     double tarifa, double base) {
        filas.Append();
        filas.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(10);
        filas.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
        filas.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(consecutivo);
        filas.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
        filas.FieldByName(QString::fromLatin1(valor)).SetAsFloat(monto);
        filas.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(total);
        filas.FieldByName(QStringLiteral("TARIFA")).SetAsFloat(tarifa);
        filas.FieldByName(QStringLiteral("BASE")).SetAsFloat(base);
        filas.FieldByName(QStringLiteral("TARIFA_CADENA")).SetAsString(QString::number(tarifa));
        filas.FieldByName(QStringLiteral("BASE_CADENA")).SetAsString(QString::number(base, 'f', 2));
        filas.Post();
    }
    double Linea(int consecutivo, const char* campo) {
        EXPECT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {consecutivo}));
        return D().FieldByName(QString::fromLatin1(campo)).AsFloat();
    }
    double Bruto() { return D().AggregateByName(QStringLiteral("TOTAL_BRUTO")).Value().toDouble(); }
};

TEST_F(RetencionesDocumento, FuenteContraElBrutoDelDocumento) {
    const struct {
        double exceso;
        double esperado;
    } casos[] = {{0, 25}, {0.01, 0}};
    Abrir();
    const int a = Totalizar::Linea("7701");
    const int b = Totalizar::Linea("7701");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.exceso);
        C().CdsReteFuente.EmptyDataSet();
        C().CdsReteFactura.EmptyDataSet();
        const double base = Bruto() + k.exceso;
        Fila(C().CdsReteFuente, "VR_RETEFUENTE", a, 12.5, 2500, 2.5, base);
        Fila(C().CdsReteFuente, "VR_RETEFUENTE", b, 12.5, 2500, 2.5, base);
        for (int n : {a, b}) {
            prueba::IrALinea(C(), n);
            D().FieldByName(QStringLiteral("VR_RETEFUENTE")).SetAsFloat(0);
            D().Post();
        }
        AplicarRetencionesDocumento(C(), TRetencionDocumento::Fuente);
        ASSERT_EQ(C().CdsReteFactura.RecordCount(), 1);
        C().CdsReteFactura.First();
        EXPECT_DOUBLE_EQ(C().CdsReteFactura.FieldByName(QStringLiteral("VRT_RETEFUENTE")).AsFloat(), 25);
        EXPECT_DOUBLE_EQ(C().CdsReteFactura.FieldByName(QStringLiteral("VRT_TOTAL")).AsFloat(), 5000);
        EXPECT_DOUBLE_EQ(Linea(a, "VR_RETEFUENTE") + Linea(b, "VR_RETEFUENTE"), k.esperado);
    }
}

// The ICA groups were summed again by every run of code 12 on the same
// document (a tender left and entered again doubled them).
TEST_F(RetencionesDocumento, IcaContraSuPropioTotalYSinDuplicarAlRepetir) {
    Abrir();
    const int a = Totalizar::Linea("7701");
    const int b = Totalizar::Linea("7703");
    // Rate 1.0 at base 2,000: the line of 2,500 reaches it, the one of 500
    // alone does not; each group its own pair of rate and base. As the
    // tender's recomputation left them, the rows are there at each total.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        C().CdsReteIca.EmptyDataSet();
        Fila(C().CdsReteIca, "VR_RETEICA", a, 25, 2500, 1.0, 2000);
        Fila(C().CdsReteIca, "VR_RETEICA", b, 5, 500, 1.5, 2000);
        QStringList grupos;
        double lineaA = -1, lineaB = -1;
        EnModalDe<TFrmPsEstResumenFinal>([&](TFrmPsEstResumenFinal* t) {
            ++tender_;
            TClientDataSet& g = C().CdsReteFacturaIca;
            for (g.First(); !g.Eof(); g.Next())
                grupos << g.FieldByName(QStringLiteral("TARIFA_CADENA")).AsString() + u' ' +
                              g.FieldByName(QStringLiteral("VRT_RETEICA")).AsString() + u' ' +
                              g.FieldByName(QStringLiteral("VRT_TOTAL")).AsString();
            lineaA = Linea(a, "VR_RETEICA");
            lineaB = Linea(b, "VR_RETEICA");
            QTest::keyClick(t->EdicionPago(1), Qt::Key_Escape);
        });
        EXPECT_TRUE(Codigo12().isEmpty());
        EXPECT_EQ(grupos, (QStringList{QStringLiteral("1 25 2500"), QStringLiteral("1.5 5 500")}));
        EXPECT_DOUBLE_EQ(lineaA, 25);
        EXPECT_DOUBLE_EQ(lineaB, 0);
        EXPECT_EQ(C().CdsReteFacturaIca.RecordCount(), 2);
    }
    // Left without paying: the document and its groups stay.
    EXPECT_EQ(tender_, 2);
    EXPECT_EQ(Lineas(), 2);
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_TRUE(Grilla()->isEnabled());
    EXPECT_FALSE(M().AutoCalcFields());
}

// ---- The tender ---------------------------------------------------------------------------------

TEST_F(Totalizar, TenderAceptadoReiniciaYVisorConLoQueFalta) {
    Abrir();
    std::vector<double> visor;
    pantalla_->TituloPago = [] { return QString(); };
    C().VisorActivo = true;
    C().OnTotalVisor = [&visor](double v) { visor.push_back(v); };
    Linea("7701");
    Linea("7703");
    const QString numero = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    Tender(true);
    EXPECT_TRUE(Codigo12().isEmpty());
    EXPECT_EQ(tender_, 1);
    ASSERT_FALSE(visor.empty());
    EXPECT_DOUBLE_EQ(visor.front(), 3000);
    EXPECT_DOUBLE_EQ(alAbrir_, 3000);
    EXPECT_EQ(almacenTender_, DatosAlmacen.Descripcion);
    EXPECT_EQ(Uno(QStringLiteral("SELECT NUMERO_FACTURA || '|' || CAST(TOTAL_NETO AS INTEGER) FROM MOVIMIENTOM")),
              numero + QStringLiteral("|3000"));
    // A new document, ready for the next sale.
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_TRUE(Grilla()->isEnabled());
    EXPECT_FALSE(M().AutoCalcFields());
    EXPECT_FALSE(pantalla_->Entrada().OmitirPreguntaObsequio);
}

TEST_F(Totalizar, EntregaParcialConClienteEnCajaConRed) {
    const struct {
        const char* nombre;
        const char* cliente;
        int respuesta;
        bool pregunta;
        bool control_;
    } casos[] = {
        {"aceptada", "800-1", mrOk, true, true},
        {"cancelada", "800-1", mrCancel, true, false},
        {"sin cliente", "", mrOk, false, false},
    };
    // The store's delivery control is decided when the screen is made.
    Estacion(QStringLiteral("UPDATE ALMACEN SET CONTROL_ENTREGAS = 'S'"));
    DatosAlmacen.Columnas.insert(QStringLiteral("CONTROL_ENTREGAS"), QStringLiteral("S"));
    Abrir();
    ASSERT_TRUE(pantalla_->ControlEntregas());
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        int controles = 0;
        Linea("7701");
        Poner("CLIENTE", QString::fromLatin1(k.cliente));
        Tender(true);
        if (k.control_)
            EnModalDe<TFrmPsEstControlEntregas>([&controles](TFrmPsEstControlEntregas* e) {
                ++controles;
                e->reject();
            });
        respuestas_ = {k.respuesta};
        const QStringList mensajes = Codigo12();
        respuestas_.clear();
        EXPECT_EQ(mensajes.filter(QStringLiteral("La entrega de mercancias se realiza de manera parcial.")).size(),
                  k.pregunta ? 1 : 0)
            << mensajes.join(u'\n').toStdString();
        EXPECT_EQ(controles, k.control_ ? 1 : 0);
        EXPECT_EQ(D().RecordCount(), 1);
    }
    EXPECT_EQ(Guardadas(), 3);
}

// The whole road of a partial delivery: a cash sale with a customer through
// code 12 and the real tender, the first delivery typed into the control and
// its receipt printed, the next sale ready; then a later delivery of that
// sale from options item 8.
TEST_F(Totalizar, EntregaParcialDeLaVentaYEntregaPosterior) {
    // Control and receipt layout are read when the screen is made.
    Estacion(QStringLiteral("UPDATE ALMACEN SET CONTROL_ENTREGAS = 'S', FORMATO_CONTROL = FORMATO_IMPRESION"));
    DatosAlmacen.Columnas.insert(QStringLiteral("CONTROL_ENTREGAS"), QStringLiteral("S"));
    Tienda(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('4455', 'ANA', 'PEREZ')"));
    SalidaAImpresora();
    Abrir();
    // A new POS invoice, as the screen starts one when shown.
    pantalla_->ReiniciarDocumento();
    ASSERT_FALSE(DatosAlmacen.FormatoControl.trimmed().isEmpty());
    TFrmPsEstControlEntregas* control = pantalla_->ControlEntregas();
    ASSERT_TRUE(control);
    auto* lineas = control->findChild<QTableView*>(QStringLiteral("VstControl"));
    ASSERT_TRUE(lineas);
    // The grid's rows as TEXTO|CANTIDAD.
    auto filas = [lineas] {
        QStringList r;
        const QAbstractItemModel* m = lineas->model();
        for (int i = 0; m && i < m->rowCount(); ++i)
            r << m->index(i, 0).data().toString().trimmed() + u'|' + m->index(i, 1).data().toString();
        return r;
    };
    // A quantity typed into the current cell, closed with Enter; the row the
    // cursor is on then.
    auto teclear = [lineas](const QString& texto) -> int {
        // The first key opens the cell's editor with it.
        QTest::keyClick(lineas, texto.at(0).toLatin1());
        // Editors closed before are hidden until they are deleted.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : lineas->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor) {
            ADD_FAILURE() << "no editor for " << texto.toStdString();
            return -1;
        }
        QTest::keyClicks(editor, texto.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The cell is written once the key has been handled.
        QApplication::processEvents();
        return lineas->currentIndex().row();
    };
    // The texts of the pages printed since the count given.
    auto impreso = [this](size_t desde) {
        QStringList r;
        for (size_t i = desde; i < falsa_->paginas.size(); ++i)
            for (const impresion::TTextoPagina& t : impresion::TextosDePagina(falsa_->paginas[i]))
                r << t.texto;
        return r;
    };

    Cantidad(Linea("7701"), 10);
    D().Last();
    ASSERT_EQ(pantalla_->Entrada().Resolver(QStringLiteral("9901")), TEntradaLinea::TResultado::Servicio);
    ASSERT_TRUE(pantalla_->Entrada().LlenarLineaServicio());
    pantalla_->Entrada().RecalcularLinea();
    D().Post();
    C().AgregarLineaVacia();
    Poner("CLIENTE", QStringLiteral("4455"));
    Poner("NOMBRECOMPLETO", QStringLiteral("ANA PEREZ"));

    QStringList vistas;
    QString factura, cliente;
    size_t paginasVenta = 0;
    Tender(true);
    EnModalDe<TFrmPsEstControlEntregas>([&](TFrmPsEstControlEntregas* e) {
        EXPECT_EQ(e->ModoEntrega(), 0);
        paginasVenta = falsa_->paginas.size();
        factura = e->findChild<QLabel*>(QStringLiteral("Label3"))->text();
        cliente = e->findChild<QLabel*>(QStringLiteral("Label4"))->text();
        // Regression: on the first showing both labels kept the widths of
        // their empty texts (the customer cut to one letter).
        QApplication::processEvents();
        for (const char* nombre : {"Label3", "Label4"}) {
            auto* etiqueta = e->findChild<QLabel*>(QString::fromLatin1(nombre));
            EXPECT_GE(etiqueta->width(), etiqueta->sizeHint().width()) << nombre;
        }
        vistas = filas();
        // The cursor starts on the first line's delivered cell and Enter
        // goes down. More than sold is refused and leaves 0; then 4 of the 10.
        EXPECT_EQ(lineas->currentIndex(), lineas->model()->index(0, 2));
        EXPECT_EQ(teclear(QStringLiteral("12")), 1);
        EXPECT_EQ(lineas->model()->index(0, 2).data().toString(), QStringLiteral("0.000000"));
        QTest::keyClick(lineas, Qt::Key_Up);
        EXPECT_EQ(teclear(QStringLiteral("4")), 1);
        EXPECT_EQ(lineas->model()->index(0, 2).data().toString(), QStringLiteral("4.000000"));
        // Regression: Enter on a line not being edited pressed "Aceptar" and
        // stored the delivery half typed. It goes down, and stays on the last.
        QTest::keyClick(lineas, Qt::Key_Up);
        for (int vez = 0; vez < 2; ++vez) {
            QTest::keyClick(lineas, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(e->isVisible());
            EXPECT_EQ(lineas->currentIndex(), lineas->model()->index(1, 2)) << vez;
        }
        e->findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    });
    const QStringList mensajes = Codigo12();
    EXPECT_EQ(tender_, 1);
    EXPECT_EQ(mensajes.value(0),
              Dlg("Confirmación", QStringLiteral("La entrega de mercancias se realiza de manera parcial.")))
        << mensajes.join(u'\n').toStdString();
    EXPECT_EQ(mensajes.filter(QStringLiteral("La cantidad entregada no puede exceder la cantidad.")).size(), 1)
        << mensajes.join(u'\n').toStdString();
    EXPECT_EQ(mensajes.filter(QStringLiteral("¿Desea imprimir el control de entregas?.")).size(), 1)
        << mensajes.join(u'\n').toStdString();
    // The stored sale's number, its customer and lines.
    const QString numero = Uno(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM"));
    EXPECT_EQ(factura, numero);
    EXPECT_EQ(cliente, QStringLiteral("ANA PEREZ"));
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("ARROZ|10.000000"), QStringLiteral("MONTAJE|1.000000")}));
    auto entregas = [this, &numero] {
        return FilasTienda(QStringLiteral("SELECT CONSECUTIVO || '|' || CODIGO_CONCEPTO || '|' || CLASE_CONCEPTO || "
                                          "'|' || CAST(CANTIDAD AS NUMERIC(9,2)) || '|' || CAST(CANTIDAD_ENTREGADA AS "
                                          "NUMERIC(9,2)) || '|' || CAST(SALDO AS NUMERIC(9,2)) || '|' || "
                                          "COALESCE(CLASIFICACION, '') || '|' || FECHA_ENTREGA FROM ENTREGASD WHERE "
                                          "NUMERO_FACTURA = '%1' ORDER BY CONSECUTIVO")
                               .arg(numero));
    };
    auto fecha = [] { return plataforma::Hoy().toString(QStringLiteral("dd-MMM-yyyy")).toUpper(); };
    const QString hoy = fecha();
    EXPECT_EQ(entregas(), (QStringList{QStringLiteral("1|10|1|10.00|4.00|6.00|01|") + hoy,
                                       QStringLiteral("2|1|2|1.00|0.00|1.00|0|") + hoy}));
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT ALMACEN || '|' || TIPO_FACTURA || '|' || CLIENTE || '|' || CAJA || "
                                         "'|' || TURNO || '|' || USUARIO FROM ENTREGASM WHERE NUMERO_FACTURA = '%1'")
                              .arg(numero)),
              FilasEstacion(QStringLiteral("SELECT ALMACEN || '|' || TIPO_FACTURA || '|' || CLIENTE || '|' || CAJA || "
                                           "'|' || TURNO || '|' || USUARIO FROM MOVIMIENTOM")));
    // The receipt went to the printer with the delivery's lines.
    EXPECT_EQ(salidas_, 1);
    const QStringList recibo = impreso(paginasVenta);
    EXPECT_FALSE(recibo.filter(QStringLiteral("ARROZ")).isEmpty()) << recibo.join(u'\n').toStdString();
    EXPECT_FALSE(recibo.filter(QStringLiteral("MONTAJE")).isEmpty()) << recibo.join(u'\n').toStdString();
    // The next sale.
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_TRUE(M().FieldByName(QStringLiteral("CLIENTE")).AsString().isEmpty());
    EXPECT_TRUE(Grilla()->isEnabled());

    // Two days later the same sale owes 6 of the product and the service.
    plataforma::FijarReloj(QDateTime(plataforma::Hoy().addDays(2), QTime(9, 0)));
    vistas.clear();
    const size_t antes = falsa_->paginas.size();
    EnModalDe<TFrmPsEstControlEntregas>([&](TFrmPsEstControlEntregas* e) {
        EXPECT_EQ(e->ModoEntrega(), 1);
        auto* buscar = e->findChild<QLineEdit*>(QStringLiteral("EdtBuscar"));
        QTest::keyClicks(buscar, QStringLiteral("4455"));
        QTest::keyClick(buscar, Qt::Key_Return);
        QTest::keyClick(e->findChild<QTableView*>(QStringLiteral("VstFacturas")), Qt::Key_Return);
        factura = e->findChild<QLabel*>(QStringLiteral("Label3"))->text();
        cliente = e->findChild<QLabel*>(QStringLiteral("Label4"))->text();
        vistas = filas();
        EXPECT_EQ(teclear(QStringLiteral("2")), 1);
        e->findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    });
    mensajes_.clear();
    pantalla_->ElegirOpcion(8);
    EXPECT_EQ(mensajes_.filter(QStringLiteral("¿Desea imprimir el control de entregas?.")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(factura, numero);
    EXPECT_EQ(cliente, QStringLiteral("ANA PEREZ"));
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("ARROZ|6.000000"), QStringLiteral("MONTAJE|1.000000")}));
    const QString despues = fecha();
    EXPECT_EQ(entregas().mid(2), (QStringList{QStringLiteral("3|10|1|6.00|2.00|4.00||") + despues,
                                              QStringLiteral("4|1|2|1.00|0.00|1.00||") + despues}));
    EXPECT_EQ(salidas_, 2);
    EXPECT_EQ(D().RecordCount(), 1);
    // Regression: a later delivery's receipt kept only its last line, and
    // took the customer from the new document on screen (none).
    const QStringList posterior = impreso(antes);
    EXPECT_EQ(posterior.filter(QStringLiteral("4455")).size(), 1) << posterior.join(u'\n').toStdString();
    EXPECT_FALSE(posterior.filter(QStringLiteral("ARROZ")).isEmpty()) << posterior.join(u'\n').toStdString();
    EXPECT_FALSE(posterior.filter(QStringLiteral("MONTAJE")).isEmpty()) << posterior.join(u'\n').toStdString();
    EXPECT_EQ(Guardadas(), 1);
}

// ---- Quotes and layaways --------------------------------------------------------------------------

TEST_F(Totalizar, CotizacionSegunRespuestaYGuardado) {
    const QString sinFormato = Dlg("Información", QStringLiteral("No es posible imprimir la cotización.\rLige un "
                                                                 "formato en la cartilla de almacenes del "
                                                                 "Administrador POS."));
    const struct {
        const char* nombre;
        int respuesta;
        bool formato;   // the store's layout, or none
        int guardadas;  // quotes in the store afterwards
        int impresas;
        bool sigue;  // the quote stays on screen
        QStringList mensajes;
    } casos[] = {
        {"si sin formato", mrYes, false, 1, 0, false, {sinFormato}},
        {"si con formato", mrYes, true, 2, 1, false, {}},
        {"no", mrNo, false, 2, 1, false, {}},
        {"cancelar", mrCancel, false, 2, 1, true, {}},
    };
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '7'"));
    SalidaAImpresora();
    Abrir();
    const QString formato = DatosAlmacen.FormatoCotizacion;
    ASSERT_FALSE(formato.isEmpty());
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        DatosAlmacen.FormatoCotizacion = k.formato ? formato : QString();
        pantalla_->ModoCotizacion();
        ASSERT_TRUE(C().EnCotizacion);
        Linea("7701");
        respuestas_ = {k.respuesta};
        QStringList mensajes = Codigo12();
        respuestas_.clear();
        ASSERT_FALSE(mensajes.isEmpty());
        EXPECT_EQ(mensajes.takeFirst(), Dlg("Confirmación", QStringLiteral("¿Desea guardar la cotización?")));
        EXPECT_EQ(mensajes, k.mensajes);
        EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")),
                  QStringList{QString::number(k.guardadas)});
        EXPECT_EQ(salidas_, k.impresas);
        EXPECT_EQ(C().EnCotizacion, k.sigue);
        EXPECT_EQ(Lineas(), k.sigue ? 1 : 0);
        EXPECT_EQ(terminado_, 0);
        EXPECT_EQ(tender_, 0);
        pantalla_->ReiniciarDocumento();
    }
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_COTIZACION FROM COTIZACIONM ORDER BY 1")),
              (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Totalizar, SeparacionSegunRespuesta) {
    const struct {
        int respuesta;
        int guardadas;
        QStringList mensajes;
    } casos[] = {
        {mrOk,
         1,
         {Dlg("Información", QStringLiteral("No es posible imprimir la separación de articulos.\rLige un "
                                            "formato en la cartilla de almacenes del Administrador POS."))}},
        {mrCancel, 1, {}},
    };
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_SEPARACION = '7'"));
    Abrir();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.respuesta);
        DatosAlmacen.FormatoSeparacion.clear();
        C().EnSeparacion = true;
        Linea("7701");
        respuestas_ = {k.respuesta};
        QStringList mensajes = Codigo12();
        respuestas_.clear();
        ASSERT_FALSE(mensajes.isEmpty());
        EXPECT_EQ(mensajes.takeFirst(),
                  Dlg("Confirmación", QStringLiteral("¿Desea guardar la separación de articulos?")));
        EXPECT_EQ(mensajes, k.mensajes);
        EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM SEPARACIONM")),
                  QStringList{QString::number(k.guardadas)});
        EXPECT_FALSE(C().EnSeparacion);
        EXPECT_EQ(Lineas(), 0);
        EXPECT_EQ(tender_, 0);
    }
}

// ---- Refund ----------------------------------------------------------------------------------------

class Reembolso : public Totalizar {
protected:
    // The screen opened; its cashier returns items without the administrator.
    void AbrirReembolso() {
        Abrir();
        DatosCajero.Anulacion = u'S';
        DatosCajero.TopeDevolucion = -1;
    }
    // The refund screen that shows next, left without accepting.
    void DevolucionDejada() {
        EnModalDe<TFrmPsEstDevolucion>([this](TFrmPsEstDevolucion* d) {
            ++devoluciones_;
            EXPECT_TRUE(M().AutoCalcFields());
            EXPECT_FALSE(Grilla()->isEnabled());
            d->reject();
        });
    }
    // The refund screen that shows next, accepted with the whole amount in
    // cash.
    void DevolucionEnEfectivo() {
        EnModalDe<TFrmPsEstDevolucion>([this](TFrmPsEstDevolucion* d) {
            ++devoluciones_;
            reembolsado_ = std::abs(D().AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble());
            Poner("DEV_EFECTIVO", reembolsado_);
            d->Aceptar();
            EXPECT_EQ(d->Tag, 1) << reembolsado_;
            if (d->isVisible())
                d->reject();
        });
    }
    // A note on screen (TIPO_NOTA 1): a rice sold, six sweets returned.
    void NotaDeQuinientos() {
        Linea("7701");
        Cantidad(Linea("7703"), -6);
        Poner("TIPO_NOTA", 1);
    }
    int devoluciones_ = 0;
    double reembolsado_ = 0;
};

TEST_F(Reembolso, NetoOCantidadNegativosVanAlReembolso) {
    const struct {
        const char* nombre;
        double cantidadDulce;
        bool reembolso;
    } casos[] = {
        {"neto negativo", -6, true},
        // The entry line counts one: 1 - 3 + 1 is below 0.
        {"cantidad negativa con neto positivo", -3, true},
        {"venta", 1, false},
    };
    Abrir();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        devoluciones_ = tender_ = 0;
        Linea("7701");
        Cantidad(Linea("7703"), k.cantidadDulce);
        if (k.reembolso)
            DevolucionDejada();
        else
            Tender(false);
        EXPECT_TRUE(Codigo12().isEmpty());
        EXPECT_EQ(devoluciones_, k.reembolso ? 1 : 0);
        EXPECT_EQ(tender_, k.reembolso ? 0 : 1);
        // Left: the capture back, the document as it was.
        EXPECT_TRUE(Grilla()->isEnabled());
        EXPECT_EQ(Lineas(), 2);
        pantalla_->ReiniciarDocumento();
    }
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Reembolso, PagosDeLasColumnasDeDevolucion) {
    TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    const std::pair<const char*, double> devuelto[] = {{"DEV_EFECTIVO", 10}, {"DEV_CREDITO", 20},  {"DEV_BONO", 30},
                                                       {"DEV_TDEBITO", 40},  {"DEV_TCREDITO", 50}, {"DEV_CHEQUE", 60},
                                                       {"DEV_VALE", 70}};
    for (const auto& [campo, valor] : devuelto)
        m.FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    m.Post();
    PagosReembolso(m);
    const std::pair<int, double> pagos[] = {{1, -10}, {6, -20}, {5, -30}, {2, -40}, {3, -50}, {4, -60}, {8, -70}};
    for (const auto& [medio, valor] : pagos)
        EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("MODALIDAD%1").arg(medio)).AsFloat(), valor) << medio;
    EXPECT_EQ(m.FieldByName(QStringLiteral("ListaDeCodigos")).AsString(), QStringLiteral("1,2,3,4,5,6,"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger(), 6);
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("TOTAL_ABONOS")).AsFloat(), 20);
}

// ---- From the keyboard ---------------------------------------------------------------------------

// The screen shown with the grid focused, as the cashier finds it; keys go
// to the widget that has the focus, as the keyboard's would.
class TotalizarTeclado : public Totalizar {
protected:
    void Mostrar(TFrmPsEstInicio* inicio = nullptr) {
        Abrir(inicio);
        pantalla_->show();
        QCoreApplication::processEvents();
        pantalla_->activateWindow();
        Grilla()->setFocus();
        Activa(pantalla_.get());
        ASSERT_EQ(Grilla()->SelectedField()->FieldName(), QStringLiteral("TEXTO"));
        mensajes_.clear();
    }
    // Windows become active when the window system says so, after they show
    // or after the one over them closes.
    static void Activa(QWidget* ventana) {
        EXPECT_TRUE(
            QTest::qWaitFor([ventana] { return QApplication::activeWindow() == ventana; }, prueba::kEsperaMaxima));
    }
    // A scanner: the code and Enter into the grid's cell.
    void Escanear(const char* barras) {
        QTest::keyClicks(Grilla()->InplaceEditor(), QString::fromLatin1(barras));
        QTest::keyClick(Grilla()->InplaceEditor(), Qt::Key_Return);
    }
    // One keystroke, counted.
    void Tecla(Qt::Key tecla) {
        ++teclas_;
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, tecla);
    }
    // The tender that shows next, once the window system has made it the
    // active window (it puts the keyboard on the cash edit): the keys given.
    void EnTender(std::vector<Qt::Key> teclas) {
        EnModalDe<TFrmPsEstResumenFinal>([this, teclas](TFrmPsEstResumenFinal* t) {
            ++tender_;
            Activa(t);
            EXPECT_EQ(QApplication::focusWidget(), t->EdicionPago(1));
            for (Qt::Key k : teclas)
                Tecla(k);
        });
    }
    // Enter on the grid; once the tender it opened is gone, its screen is
    // active again (the window manager's part, which the offscreen platform
    // leaves out).
    void Totalizar() {
        Tecla(Qt::Key_Return);
        pantalla_->activateWindow();
        Activa(pantalla_.get());
    }
    QString Numero() { return M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(); }
    QString Etiqueta() { return pantalla_->findChild<QLabel*>(QStringLiteral("LblNumero"))->text(); }
    QString Venta(const QString& numero) {
        return Uno(QStringLiteral("SELECT CAST(M.TOTAL_NETO AS INTEGER) || '|' || (SELECT CAST(SUM(P.VALOR) AS "
                                  "INTEGER) FROM MOVIMIENTO_MODPAGOS P WHERE P.NUMERO_FACTURA = M.NUMERO_FACTURA AND "
                                  "P.MODALIDAD_PAGO = 1) || '|' || (SELECT COUNT(*) FROM MOVIMIENTOD D WHERE "
                                  "D.NUMERO_FACTURA = M.NUMERO_FACTURA) FROM MOVIMIENTOM M WHERE M.NUMERO_FACTURA = "
                                  "'%1'")
                       .arg(numero));
    }
    // The login form goes after the capture screen it owns and before the
    // till's data module.
    void TearDown() override {
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        inicio_.reset();
        Totalizar::TearDown();
    }
    int teclas_ = 0;
    std::unique_ptr<TFrmPsEstInicio> inicio_;
};

TEST_F(TotalizarTeclado, DiezArticulosEnEfectivoConTresTeclas) {
    Mostrar();
    const char* codigos[] = {"7701", "7703", "7701", "7701", "7703", "7701", "7703", "7703", "7701", "7701"};
    for (const char* c : codigos)
        Escanear(c);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    ASSERT_EQ(Lineas(), 10);
    const QString numero = Numero();
    EXPECT_EQ(Etiqueta(), numero);
    // Enter totals and opens the tender; there "T" (function 15) pays what
    // is due in cash, which stores the sale, and the next key closes it.
    EnTender({Qt::Key_T, Qt::Key_Return});
    Totalizar();
    EXPECT_EQ(tender_, 1);
    EXPECT_LE(teclas_, 13);
    EXPECT_EQ(teclas_, 3);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Venta(numero), QStringLiteral("17000|17000|10"));
    EXPECT_FALSE(FrmPsEstResumenFinal->isVisible());
    // The next document: its own number, on screen too, one empty line.
    EXPECT_EQ(Numero(), SiguienteNumero(numero));
    EXPECT_EQ(Etiqueta(), Numero());
    EXPECT_EQ(D().RecordCount(), 1);
}

// Regression: the Enter that opened the tender moved the grid's cursor once
// the tender closed (a fresh document got a second, empty line; a document
// whose tender was left got a new line after its last).
TEST_F(TotalizarTeclado, ElEnterQueTotalizaNoMueveLaGrilla) {
    Mostrar();
    Escanear("7701");
    Escanear("7703");
    ASSERT_EQ(D().RecordCount(), 3);
    EnTender({Qt::Key_Escape});
    Totalizar();
    EXPECT_EQ(tender_, 1);
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_EQ(D().RecordCount(), 3);
    EXPECT_TRUE(D().FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco == Grilla() || Grilla()->isAncestorOf(foco));
    // Paid this time; the next scan is the first line of the next document.
    EnTender({Qt::Key_T, Qt::Key_Return});
    Totalizar();
    EXPECT_EQ(Guardadas(), 1);
    EXPECT_EQ(D().RecordCount(), 1);
    Escanear("7701");
    EXPECT_EQ(D().RecordCount(), 2);
    D().First();
    EXPECT_EQ(D().FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("ARROZ"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: the Enter that opened the refund screen moved the grid's
// cursor once the screen was left (a new line after the last).
TEST_F(TotalizarTeclado, ElEnterDelReembolsoNoMueveLaGrilla) {
    Mostrar();
    DatosCajero.Anulacion = u'S';
    DatosCajero.TopeDevolucion = -1;
    Escanear("7701");
    Escanear("7703");
    Cantidad(2, -6);
    const int filas = D().RecordCount();
    int devoluciones = 0;
    EnModalDe<TFrmPsEstDevolucion>([&devoluciones](TFrmPsEstDevolucion* d) {
        ++devoluciones;
        d->reject();
    });
    Totalizar();
    EXPECT_EQ(devoluciones, 1);
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_EQ(D().RecordCount(), filas);
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco == Grilla() || Grilla()->isAncestorOf(foco));
}

// Regression: code 12 on a key other than Enter left its hold on the grid,
// so the next scanned code filled its line without moving on.
TEST_F(TotalizarTeclado, EnOtraTeclaQueEnterLaSiguienteLecturaAvanza) {
    Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET TECLA_PRINCIPAL = 123 WHERE CODIGO = 12"));
    Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET TECLA_PRINCIPAL = 124 WHERE CODIGO = 30"));
    Mostrar();
    Escanear("7701");
    EnTender({Qt::Key_T, Qt::Key_Return});
    ++teclas_;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    pantalla_->activateWindow();
    Activa(pantalla_.get());
    EXPECT_EQ(Guardadas(), 1);
    Escanear("7703");
    EXPECT_EQ(D().RecordCount(), 2);
    D().First();
    EXPECT_EQ(D().FieldByName(QStringLiteral("TEXTO")).AsString(), QStringLiteral("DULCE"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A second capture screen in one process (the till's after a new login)
// sells as the first did, each sale with its own number.
TEST_F(TotalizarTeclado, UnaSegundaPantallaVendeConElNumeroSiguiente) {
    QStringList numeros;
    for (int pantalla = 0; pantalla < 2; ++pantalla) {
        SCOPED_TRACE(pantalla);
        Mostrar();
        Escanear("7701");
        numeros << Numero();
        EnTender({Qt::Key_T, Qt::Key_Return});
        Totalizar();
        EXPECT_EQ(Venta(numeros.last()), QStringLiteral("2500|2500|1"));
        EXPECT_EQ(Etiqueta(), Numero());
        EXPECT_EQ(Numero(), SiguienteNumero(numeros.last()));
        pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
    }
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("41"), QStringLiteral("42")}));
    EXPECT_EQ(Guardadas(), 2);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The main road from the login: the till started on a new station file
// (the template's, no catalog), the cashier's name and password typed into
// the login form, whose catalog copy brings the store's products and
// settings; three products scanned, Enter totals, cash paid from the tender;
// the stored invoice comes out of the printer through the store's layout as
// the golden page shows it. (The pole display's amount, "$1,234.50" and "0",
// is tested with the display in ImpresionCapturaTest.)
TEST_F(TotalizarTeclado, DeLosCodigosALaFacturaImpresa) {
    plataforma::FijarReloj(QDateTime(QDate(2026, 3, 7), QTime(10, 30)));
    // What the fixture put into the station file, the store holds: the
    // login copies it over.
    Tienda(
        QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N', DATOS_MODALIDAD_PAGO = 'N', "
                       "IMPRESION_LINEA = 'S'"));
    Tienda(QStringLiteral("UPDATE CAJA SET FORMATO_IMPRESION = NULL, CONSECUTIVO_FACTURA = '41'"));
    Tienda(QStringLiteral("INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 1)"));
    for (const char* valores : {"(40, 1, 'CAFE MOLIDO 250G', '7740', 500)", "(41, 1, 'AZUCAR 1KG', '7741', 434)",
                                "(42, 1, 'SAL 500G', '7742', 300)"})
        Tienda(
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CODIGO_BARRAS, PRECIO_UNITARIO, "
                           "CLASIFICACION, TIPO, PESABLE, TARIFA_IVA, FACTURABLE, CODE_UNIT, PRODUCT_TYPE) VALUES ") +
            QString::fromLatin1(valores).replace(QStringLiteral(")"),
                                                 QStringLiteral(", '01', 'N', 'N', 19, 'S', '94', '001')")));
    // The station file as this start made it from the template: the
    // fixture's catalog copy stood for a login, the real one runs now.
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 1);
    ASSERT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM ALMACEN")), QStringList{QStringLiteral("0")});
    int capturas = 0;
    TFrmPsEstInicio::InstalarCaptura([&capturas](TFrmPsEstInicio&) { ++capturas; });
    auto sinCaptura = qScopeGuard([] { TFrmPsEstInicio::InstalarCaptura({}); });
    inicio_ = std::make_unique<TFrmPsEstInicio>();
    inicio_->show();
    prueba::TeclearIngreso(*inicio_, QStringLiteral("CAJERO"), prueba::kClaveCajero);
    ASSERT_EQ(capturas, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(inicio_->CodigoUsuario, 2);
    EXPECT_FALSE(inicio_->isVisible());
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NOMBRE FROM PRODUCTO WHERE CODIGO_BARRAS = '7741'")),
              QStringList{QStringLiteral("AZUCAR 1KG")});
    falsa_->carpetaPdf = carpeta_;
    Mostrar(inicio_.get());

    for (const char* c : {"7740", "7741", "7742"})
        Escanear(c);
    ASSERT_EQ(Lineas(), 3) << mensajes_.join(u'\n').toStdString();
    const QString numero = Numero();
    EXPECT_EQ(numero, QStringLiteral("41"));
    EnTender({Qt::Key_T, Qt::Key_Return});
    Totalizar();
    EXPECT_EQ(tender_, 1);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Uno(QStringLiteral("SELECT CAST(TOTAL_NETO AS INTEGER) FROM MOVIMIENTOM WHERE NUMERO_FACTURA = '41'")),
              QStringLiteral("1234"));
    ASSERT_EQ(falsa_->archivosPdf.size(), 1);
    const QString pdf = falsa_->archivosPdf[0];
    const QString texto = prueba::TextoPaginaPdf(pdf, 1);
    for (const char* t : {"CAFE MOLIDO 250G", "AZUCAR 1KG", "SAL 500G", "1,234", "No.             41", "07/03/2026"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t))) << t << "\n" << texto.toStdString();
    EXPECT_EQ(prueba::LeerInfoPdf(pdf).paginas, 1);
    EXPECT_LT(prueba::DiferenciaConDorada(pdf, 50, QStringLiteral(ESPERADO_DIR "/camino_principal.png")), 0.005);
    EXPECT_EQ(Numero(), QStringLiteral("42"));
    pantalla_->Captura().CdsDetalle.CheckBrowseMode();
    pantalla_.reset();
}

// A failed note save left the note's number in the header, and the next try
// kept it as the number of the document after the note.
TEST_F(Reembolso, GrabacionFallidaDiceSuErrorYNoGuardaElNumeroDeLaNota) {
    Abrir();
    const QString factura = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    NotaDeQuinientos();
    pantalla_->Grabacion().DespuesDeEscribir = [](const TBasesDocumento&) {
        throw plataforma::Error(QStringLiteral("disco lleno"));
    };
    DevolucionEnEfectivo();
    EXPECT_EQ(Codigo12().value(0), Dlg("Error", QStringLiteral("disco lleno")));
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_EQ(M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), factura);
    EXPECT_TRUE(Grilla()->isEnabled());
    // Again, stored once; the next document shows the invoice number again.
    pantalla_->Grabacion().DespuesDeEscribir = nullptr;
    DevolucionEnEfectivo();
    Codigo12();
    EXPECT_EQ(devoluciones_, 2);
    EXPECT_EQ(Uno(QStringLiteral("SELECT LEFT(M.NUMERO_FACTURA, 7) || '|' || P.MODALIDAD_PAGO || '|' || "
                                 "CAST(P.VALOR AS INTEGER) FROM MOVIMIENTOM M JOIN MOVIMIENTO_MODPAGOS P ON "
                                 "P.NUMERO_FACTURA = M.NUMERO_FACTURA WHERE P.VALOR <> 0")),
              QStringLiteral("DEV-01-|1|-%1").arg(qint64(reembolsado_)));
    EXPECT_EQ(M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), factura);
    EXPECT_EQ(M().FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 0);
}

TEST_F(Reembolso, PruebasFENumeraConLaSerieDeLaCaja) {
    const struct {
        int serie;
        const char* numero;  // as the save saw it; "" when it never ran
        int terminado;
    } casos[] = {{5, "NCP5", 0}, {0, "", 1}};
    Abrir();
    auto normal = qScopeGuard([] { DatosCaja.PruebasFE = QStringLiteral("N"); });
    for (const auto& k : casos) {
        SCOPED_TRACE(k.serie);
        terminado_ = 0;
        Estacion(
            QStringLiteral("UPDATE CAJA SET PRUEBAS_PREF_NC_FE = 'NCP', PRUEBAS_CONS_INI_NC_FE = %1").arg(k.serie));
        QString visto;
        // The save sees the note's number and fails, so nothing is stamped.
        pantalla_->Grabacion().DespuesDeEscribir = [this, &visto](const TBasesDocumento&) {
            visto = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
            throw plataforma::Error(QStringLiteral("sin timbrar"));
        };
        NotaDeQuinientos();
        DatosCaja.PruebasFE = QStringLiteral("S");
        DevolucionEnEfectivo();
        const QStringList mensajes = Codigo12();
        EXPECT_EQ(visto, QString::fromLatin1(k.numero));
        EXPECT_EQ(terminado_, k.terminado);
        if (k.serie == 0)
            EXPECT_EQ(mensajes.filter(QStringLiteral("No se pueden elaborar devoluciones de prueba")).size(), 1);
        else
            // A failed save: the capture back with the note.
            EXPECT_TRUE(Grilla()->isEnabled());
        DatosCaja.PruebasFE = QStringLiteral("N");
        pantalla_->Grabacion().DespuesDeEscribir = nullptr;
        pantalla_->ReiniciarDocumento();
    }
    EXPECT_EQ(Guardadas(), 0);
}

}  // namespace
