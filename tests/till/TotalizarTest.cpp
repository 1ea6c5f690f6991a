// Function code 12 (total and tender) on a real capture screen of a started
// networked till (embedded engine) whose lines are entered through line
// entry, the message boxes answered by script and the stored sales printed
// to a fake printer: the entry conditions and refusals, the dialogs before
// the tender, the withholding groups, the tender accepted and left, the
// partial delivery, the quote and layaway questions with their saves, and
// the refund path.
#include "till/FrmPsEstCaptura.h"

#include "till/EntradaLinea.h"
#include "till/FrmPsEstControlEntregas.h"
#include "till/FrmPsEstDevolucion.h"
#include "till/FrmPsEstDtoTotal.h"
#include "till/FrmPsEstInfoDomicilio.h"
#include "till/FrmPsEstObservaciones.h"
#include "till/FrmPsEstResumenFinal.h"
#include "till/GrabacionDocumento.h"
#include "till/IngresoCaja.h"
#include "till/RegistroCaja.h"
#include "till/TotalDocumento.h"
#include "till/UntPsEstFunciones.h"
#include "till/VisorBascula.h"

#include "common/FncQuorvi.h"
#include "common/forms/DBCaptura.h"
#include "common/forms/EdicionNumerica.h"
#include "platform/Error.h"
#include "printing/ImpresionDocumentos.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/ArticulosPrueba.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

// Runs the registration during static initialisation; GoogleTest takes ownership of the
// environment.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

using datos::TClientDataSet;

// Both texts are compared whole, with the title put in front by Caja, so a change of wording in
// the till must be made here too.
const QString kSinLineas = QStringLiteral("No se puede terminar la factura sin tener artículos o servicios");
const QString kPrecioCero = QStringLiteral("No es posible facturar artículos con precio cero. Revise.");

using prueba::EnModalDe;

// Fixture for running function code 12. The call blocks while a modal window is open, so whatever
// has to answer it is set up beforehand: respuestas_ for message boxes, Tender or another
// EnModalDe handler for windows. The counters tell afterwards what was shown.
class Totalizar : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // An ASSERT in the base SetUp ends only that function, so the failure is checked before
        // going on.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        DatosTurno.Codigo = 1;
        // Sales without a customer.
        Estacion(QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N', DATOS_MODALIDAD_PAGO = 'N'"));
        // Works on the two members themselves, so answers assigned later in a test are the ones
        // used.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // With 0 here code 12 opens no tender, as CondicionesDeEntradaYRechazos shows.
        PuertoLibre = 1;
        // A sale stored here is printed straight to a printer that keeps it.
        Estacion(QStringLiteral("UPDATE ALMACEN SET IMPRESION_LINEA = 'S'"));
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        // Plain pointer taken before the ownership moves into impresora_; it is valid only as long
        // as impresora_ holds the printer.
        falsa_ = falsa.get();
        impresora_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
    }
    void TearDown() override {
        // The order matters: close the edit on the detail, destroy the screen, then take the fake
        // printer away, and only then let the base tear down the till they work on.
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        impresora_.reset();
        CajaConArticulos::TearDown();
    }

    void Abrir() {
        // Destroys an earlier screen first. Assigning the new one directly would build it while
        // the old one was still alive, and both would share the till's globals.
        pantalla_.reset();
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // Counts requests to end the program, so a test can check them and still go on.
        pantalla_->TerminarPrograma = [this] { ++terminado_; };
        // Set after construction, so the constructor cannot overwrite it.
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
        // The line is recomputed while still in edit, so the new amounts are posted together with
        // the quantity. Then the cursor returns to the last line in edit, the state in which line
        // entry goes on.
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
        // Cleared before and after the run, so the list returned holds the boxes of this run alone
        // and none of them leaks into the next check.
        mensajes_.clear();
        pantalla_->EjecutarFuncion(12);
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // The tender that shows next: left with Esc, or paid in full in cash
    // ("T" on the cash edit) and closed with the next key. Counts showings.
    void Tender(bool pagar) {
        // Only arms the handler; the tender appears later, inside Codigo12. The handler keeps
        // waiting if a run shows no tender, so arm it only when one is expected in this run or a
        // later one of the test.
        EnModalDe<TFrmPsEstResumenFinal>([this, pagar](TFrmPsEstResumenFinal* t) {
            ++tender_;
            // Read before any key is pressed, so it is the amount due at opening.
            alAbrir_ = M().FieldByName(QStringLiteral("FaltaPorCancelar")).AsFloat();
            almacenTender_ = t->Resumen().NombreAlmacen;
            if (!pagar) {
                QTest::keyClick(t->EdicionPago(1), Qt::Key_Escape);
                return;
            }
            // T puts the whole amount due on cash and the sale is saved at once, which is why
            // VentaGrabada is checked before the closing key.
            QTest::keyClick(t->EdicionPago(1), Qt::Key_T);
            EXPECT_TRUE(t->Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
            QTest::keyClick(t, Qt::Key_Return);
        });
    }
    static QString Caja(const QString& texto) { return kTituloCaja + QStringLiteral(" | ") + texto; }
    static QString Si(bool si) { return si ? QStringLiteral("S") : QStringLiteral("N"); }
    // Read as UTF-8 because titles such as "Información" carry accents; fromLatin1 would break
    // them.
    static QString Dlg(const char* tipo, const QString& texto) {
        return QString::fromUtf8(tipo) + QStringLiteral(" | ") + texto;
    }
    // "<ninguna>" stands for no row at all, so it cannot be mistaken for an empty value.
    QString Uno(const QString& sql) {
        const QStringList f = FilasEstacion(sql);
        return f.isEmpty() ? QStringLiteral("<ninguna>") : f.join(u'\n');
    }
    int Guardadas() { return Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")).toInt(); }
    // Counts only lines with an article, so the empty entry line is left out: a new document has
    // RecordCount 1 but Lineas 0. The walk moves the cursor, so it is put back on the last line in
    // edit for further entry.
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
    // Not owned; see SetUp.
    prueba::ImpresoraFalsa* falsa_ = nullptr;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    int terminado_ = 0;
    int tender_ = 0;
    // -1 means that no tender has opened yet, since an amount due of 0 would be a real value.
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
    // Cleared by hand, so the next check proves that the refusal sets it again.
    e.RetenerCelda = false;
    // Only a comment: no line with values.
    D().Edit();
    // Class 3 with a text and no quantity. With the empty line added after it the document is no
    // longer empty, so code 12 gets past the silent exit and answers with the refusal.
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
    // Armed once for the three runs that follow. The first two must not use it up: a tender opened
    // there would be counted and fail the check for 0, and the third run would find no handler.
    Tender(false);
    PuertoLibre = 0;
    EXPECT_TRUE(Codigo12().isEmpty());
    PuertoLibre = 1;
    // Set back to 0 before the last run, which then has nothing left to stop it.
    C().FijarModoCaptura(5);
    EXPECT_TRUE(Codigo12().isEmpty());
    C().FijarModoCaptura(0);
    EXPECT_EQ(tender_, 0);
    // Now it opens.
    EXPECT_TRUE(Codigo12().isEmpty());
    EXPECT_EQ(tender_, 1);
    // Leaving with Esc stores nothing.
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Totalizar, PrecioCeroSoloConPermiso) {
    // Only the cashier's permission differs. The refused case comes first and must leave the
    // document whole, because the second case totals the same two lines.
    const struct {
        bool puede;
        bool rechazo;
    } casos[] = {{false, true}, {true, false}};
    Abrir();
    Linea("7701");
    const int regalo = Linea("7703");
    prueba::IrALinea(C(), regalo);
    // The price is written straight into the posted line without recomputing it, so only the unit
    // price is 0.
    D().FieldByName(QStringLiteral("VR_UNITARIO")).SetAsFloat(0);
    D().Post();
    D().Last();
    D().Edit();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.puede);
        DatosCajero.AfectarPuede2 = k.puede;
        tender_ = 0;
        // Any code other than 0 would do; it is there to see it cleared.
        pantalla_->Entrada().ObsequioPendiente.Codigo = 13;
        // Armed only when a tender is due, since an unused handler would stay waiting.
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
        // Changed in memory rather than in the table, because the screen is already open and the
        // same one serves all cases.
        DatosAlmacen.Columnas.insert(QStringLiteral("OBSERVACIONES_FACTURA"), Si(k.observaciones));
        DatosAlmacen.Columnas.insert(QStringLiteral("INFO_DOMICILIO"), Si(k.domicilio));
        DatosCajero.DescuentoTotal = QString::fromLatin1(k.descuento);
        DatosVenta.DescuentosAdIva = QString::fromLatin1(k.parametro);
        // Every modal window closes as it comes, the tender with Esc.
        QStringList vistos;
        // A std::function, so that the lambda can schedule itself again. It captures locals by
        // reference, so the chain must end within this round; the tender ends it by returning
        // without a new call.
        std::function<void()> cerrar;
        cerrar = [&] {
            QTimer::singleShot(0, [&] {
                QWidget* w = QApplication::activeModalWidget();
                // No window yet, or one not shown so far: try again on the next turn of the event
                // loop.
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
        // Started before code 12, which blocks; the timers then fire inside the event loop of each
        // modal window.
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
        // The parameter valor is the name of the amount field, so one helper fills both the source
        // and the ICA rows. The text columns are derived from the numbers: a rate of 1.0 becomes
        // "1" and a base of 2000 becomes "2000.00".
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
    // Hides the fixture's Linea, which types a line; tests here call that one as Totalizar::Linea.
    // This one moves the detail cursor to the line it reads.
    double Linea(int consecutivo, const char* campo) {
        EXPECT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {consecutivo}));
        return D().FieldByName(QString::fromLatin1(campo)).AsFloat();
    }
    // The gross total as the detail's own aggregate gives it, so the test can set a base exactly
    // at the limit.
    double Bruto() { return D().AggregateByName(QStringLiteral("TOTAL_BRUTO")).Value().toDouble(); }
};

TEST_F(RetencionesDocumento, FuenteContraElBrutoDelDocumento) {
    // The limit is inclusive: a base equal to the gross total withholds 12.5 + 12.5 = 25, and a
    // base one cent above it withholds nothing.
    const struct {
        double exceso;
        double esperado;
    } casos[] = {{0, 25}, {0.01, 0}};
    Abrir();
    const int a = Totalizar::Linea("7701");
    const int b = Totalizar::Linea("7701");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.exceso);
        // Rows and groups are emptied together, so the second round does not add to the first.
        C().CdsReteFuente.EmptyDataSet();
        C().CdsReteFactura.EmptyDataSet();
        const double base = Bruto() + k.exceso;
        Fila(C().CdsReteFuente, "VR_RETEFUENTE", a, 12.5, 2500, 2.5, base);
        Fila(C().CdsReteFuente, "VR_RETEFUENTE", b, 12.5, 2500, 2.5, base);
        for (int n : {a, b}) {
            prueba::IrALinea(C(), n);
            // Zeroed so that what is read at the end can only come from the call below; otherwise
            // the 25 of the first round would still be there in the second.
            D().FieldByName(QStringLiteral("VR_RETEFUENTE")).SetAsFloat(0);
            D().Post();
        }
        AplicarRetencionesDocumento(C(), TRetencionDocumento::Fuente);
        // Both rows share rate and base, so they make a single group: 12.5 + 12.5 = 25 withheld on
        // 2,500 + 2,500 = 5,000. The group is there in both rounds; only the amounts on the lines
        // depend on the limit.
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
        // Only the rows are renewed. CdsReteFacturaIca is deliberately left as the previous run
        // had it, so groups added twice would show in the second round.
        C().CdsReteIca.EmptyDataSet();
        Fila(C().CdsReteIca, "VR_RETEICA", a, 25, 2500, 1.0, 2000);
        Fila(C().CdsReteIca, "VR_RETEICA", b, 5, 500, 1.5, 2000);
        QStringList grupos;
        double lineaA = -1, lineaB = -1;
        // The groups are read while the tender is open, which is when their amounts are in use,
        // and then it is left with Esc so that the next round finds the document unpaid.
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
        // Each group is measured by its own total: 2,500 reaches 2,000 and keeps its 25, while 500
        // does not and gets 0, although the document as a whole comes to 3,000.
        EXPECT_DOUBLE_EQ(lineaA, 25);
        EXPECT_DOUBLE_EQ(lineaB, 0);
        EXPECT_EQ(C().CdsReteFacturaIca.RecordCount(), 2);
    }
    // Left without paying: the document and its groups stay.
    EXPECT_EQ(tender_, 2);
    EXPECT_EQ(Lineas(), 2);
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_TRUE(Grilla()->isEnabled());
    // Calculated fields are switched off again once code 12 is over; DevolucionDejada checks that
    // they are on while the refund screen shows.
    EXPECT_FALSE(M().AutoCalcFields());
}

// ---- The tender ---------------------------------------------------------------------------------

TEST_F(Totalizar, TenderAceptadoReiniciaYVisorConLoQueFalta) {
    Abrir();
    std::vector<double> visor;
    pantalla_->TituloPago = [] { return QString(); };
    C().VisorActivo = true;
    // Installed before the lines are typed. As the first value must be 3,000 and not 2,500, the
    // test also shows that entering lines sends nothing to the display.
    C().OnTotalVisor = [&visor](double v) { visor.push_back(v); };
    Linea("7701");
    Linea("7703");
    // Kept now, because after the sale the header belongs to the next document.
    const QString numero = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    Tender(true);
    EXPECT_TRUE(Codigo12().isEmpty());
    EXPECT_EQ(tender_, 1);
    ASSERT_FALSE(visor.empty());
    EXPECT_DOUBLE_EQ(visor.front(), 3000);
    EXPECT_DOUBLE_EQ(alAbrir_, 3000);
    EXPECT_EQ(almacenTender_, DatosAlmacen.Descripcion);
    // The cast drops the decimals, so the stored total compares as plain text: 2,500 + 500 =
    // 3,000.
    EXPECT_EQ(Uno(QStringLiteral("SELECT NUMERO_FACTURA || '|' || CAST(TOTAL_NETO AS INTEGER) FROM MOVIMIENTOM")),
              numero + QStringLiteral("|3000"));
    // A new document, ready for the next sale.
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_TRUE(Grilla()->isEnabled());
    EXPECT_FALSE(M().AutoCalcFields());
    EXPECT_FALSE(pantalla_->Entrada().OmitirPreguntaObsequio);
}

TEST_F(Totalizar, EntregaParcialConClienteEnCajaConRed) {
    // The question is asked only when the sale has a customer, and only an accepted question opens
    // the delivery window. Neither a cancel nor a missing customer stops the sale itself.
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
    // Changed in memory as well as in the table, and both before Abrir.
    DatosAlmacen.Columnas.insert(QStringLiteral("CONTROL_ENTREGAS"), QStringLiteral("S"));
    Abrir();
    ASSERT_TRUE(pantalla_->ControlEntregas());
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        int controles = 0;
        Linea("7701");
        Poner("CLIENTE", QString::fromLatin1(k.cliente));
        Tender(true);
        // Only the accepted case shows this window. It is left with reject, and the sale is still
        // expected among the three stored.
        if (k.control_)
            EnModalDe<TFrmPsEstControlEntregas>([&controles](TFrmPsEstControlEntregas* e) {
                ++controles;
                e->reject();
            });
        // Assigned, not added, and cleared after the run, so an answer that was not asked for
        // cannot slip into the next case.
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

// ---- Quotes and layaways --------------------------------------------------------------------------

TEST_F(Totalizar, CotizacionSegunRespuestaYGuardado) {
    const QString sinFormato = Dlg("Información", QStringLiteral("No es posible imprimir la cotización.\rLige un "
                                                                 "formato en la cartilla de almacenes del "
                                                                 "Administrador POS."));
    // The counts of saved and printed quotes are running totals, because the store is not emptied
    // between cases: the third and fourth rows repeat 2 and 1 since nothing new is added. "No"
    // drops the quote and its lines, while "cancelar" keeps both on screen.
    const struct {
        const char* nombre;
        int respuesta;
        bool formato;  // the store's layout, or none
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
    // The first quote takes 7 and the second 8, which the last query of the test checks.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '7'"));
    int impresas = 0;
    // Takes the place of the choice of output: it counts each request and accepts it with a fixed
    // one.
    impresion::InstalarElegirSalida([&impresas](impresion::TSalidaImpresion& salida) {
        ++impresas;
        salida = impresion::TSalidaImpresion{true, false, 0};
        return true;
    });
    // The hook refers to the local counter, so it must be gone before that counter is. The guard
    // also covers an ASSERT that leaves the test early.
    auto quitar = qScopeGuard([] { impresion::InstalarElegirSalida({}); });
    Abrir();
    // Kept aside because the loop blanks the layout for the cases that run without one.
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
        // Taking the question off the list leaves only the boxes that came after the answer, to be
        // compared with the row.
        EXPECT_EQ(mensajes.takeFirst(), Dlg("Confirmación", QStringLiteral("¿Desea guardar la cotización?")));
        EXPECT_EQ(mensajes, k.mensajes);
        EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM COTIZACIONM")),
                  QStringList{QString::number(k.guardadas)});
        EXPECT_EQ(impresas, k.impresas);
        EXPECT_EQ(C().EnCotizacion, k.sigue);
        EXPECT_EQ(Lineas(), k.sigue ? 1 : 0);
        EXPECT_EQ(terminado_, 0);
        EXPECT_EQ(tender_, 0);
        // Needed after "cancelar", which leaves the quote open; otherwise its line would be
        // counted in a following case.
        pantalla_->ReiniciarDocumento();
    }
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_COTIZACION FROM COTIZACIONM ORDER BY 1")),
              (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Totalizar, SeparacionSegunRespuesta) {
    // Only the first answer stores anything, so the count stays at 1 in the second row. Unlike a
    // cancelled quote, a cancelled layaway is left behind as well: the mode goes off and the lines
    // are cleared.
    const struct {
        int respuesta;
        int guardadas;
        QStringList mensajes;
    } casos[] = {
        {mrOk, 1, {Dlg("Información", QStringLiteral("No es posible imprimir la separación de articulos.\rLige un "
                                                     "formato en la cartilla de almacenes del Administrador POS."))}},
        {mrCancel, 1, {}},
    };
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_SEPARACION = '7'"));
    Abrir();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.respuesta);
        // Without a layout the accepted layaway is still saved, and the message about printing
        // follows.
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
        // The screen is made first, so that the cashier's permissions set below are the ones in
        // force during the test.
        Abrir();
        DatosCajero.Anulacion = u'S';
        DatosCajero.TopeDevolucion = -1;
    }
    // The refund screen that shows next, left without accepting.
    void DevolucionDejada() {
        // While the refund screen shows, the capture grid is locked and the calculated fields are
        // on. The caller checks afterwards that leaving it unlocks the grid.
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
            // The net total of a return is negative, but the DEV_ columns take positive amounts,
            // so the sign is dropped here; PagosReembolso turns it back for the payments.
            reembolsado_ = std::abs(D().AggregateByName(QStringLiteral("TOTAL_NETO")).Value().toDouble());
            Poner("DEV_EFECTIVO", reembolsado_);
            d->Aceptar();
            EXPECT_EQ(d->Tag, 1) << reembolsado_;
            // A failed acceptance may leave the window open. Closing it ends its event loop, so
            // the test fails instead of hanging.
            if (d->isVisible())
                d->reject();
        });
    }
    // A note on screen (TIPO_NOTA 1): a rice sold, six sweets returned.
    void NotaDeQuinientos() {
        // One rice at 2,500 less six sweets at 500 gives 2,500 - 3,000 = -500, the amount to pay
        // back.
        Linea("7701");
        Cantidad(Linea("7703"), -6);
        Poner("TIPO_NOTA", 1);
    }
    int devoluciones_ = 0;
    double reembolsado_ = 0;
};

TEST_F(Reembolso, NetoOCantidadNegativosVanAlReembolso) {
    // With -3 sweets the net is 2,500 - 1,500 = 1,000, so only the negative quantity can send it
    // to the refund; with -6 the net itself is -500.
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
        // Just the window that is due gets a handler, so the wrong one opening would not be
        // answered as if it were right.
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
        // Leaving either window keeps the document, so it has to be dropped before the next case
        // enters its own lines.
        pantalla_->ReiniciarDocumento();
    }
    EXPECT_EQ(Guardadas(), 0);
}

TEST_F(Reembolso, PagosDeLasColumnasDeDevolucion) {
    // Works on the base fixture's capture data with no screen open, since PagosReembolso needs
    // only the header.
    TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    const std::pair<const char*, double> devuelto[] = {{"DEV_EFECTIVO", 10}, {"DEV_CREDITO", 20}, {"DEV_BONO", 30},
                                                        {"DEV_TDEBITO", 40},  {"DEV_TCREDITO", 50}, {"DEV_CHEQUE", 60},
                                                        {"DEV_VALE", 70}};
    for (const auto& [campo, valor] : devuelto)
        m.FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    m.Post();
    PagosReembolso(m);
    // Every amount changes sign and goes to its own payment mode, and the order is not that of the
    // columns: DEV_CREDITO goes to 6 and DEV_BONO to 5. The values are all different, so two modes
    // swapped by mistake would show.
    const std::pair<int, double> pagos[] = {{1, -10}, {6, -20}, {5, -30}, {2, -40}, {3, -50}, {4, -60}, {8, -70}};
    for (const auto& [medio, valor] : pagos)
        EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("MODALIDAD%1").arg(medio)).AsFloat(), valor) << medio;
    // The list names modes 1 to 6, although mode 8 carries an amount too.
    EXPECT_EQ(m.FieldByName(QStringLiteral("ListaDeCodigos")).AsString(), QStringLiteral("1,2,3,4,5,6,"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger(), 6);
    // The credit part alone, and with a positive sign, unlike its MODALIDAD6 of -20.
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("TOTAL_ABONOS")).AsFloat(), 20);
}

// A failed note save left the note's number in the header, and the next try
// kept it as the number of the document after the note.
TEST_F(Reembolso, GrabacionFallidaDiceSuErrorYNoGuardaElNumeroDeLaNota) {
    Abrir();
    // The invoice number before the note: it has to be back after the failed save and again after
    // the good one.
    const QString factura = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    NotaDeQuinientos();
    // The exception comes out of the save itself, so the check for 0 stored documents shows that a
    // failure at this point leaves nothing behind.
    pantalla_->Grabacion().DespuesDeEscribir = [](const TBasesDocumento&) {
        throw plataforma::Error(QStringLiteral("disco lleno"));
    };
    DevolucionEnEfectivo();
    // Gives an empty text when no box was shown, so the comparison fails instead of reading past
    // the end of the list.
    EXPECT_EQ(Codigo12().value(0), Dlg("Error", QStringLiteral("disco lleno")));
    EXPECT_EQ(Guardadas(), 0);
    EXPECT_EQ(M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), factura);
    EXPECT_TRUE(Grilla()->isEnabled());
    // Again, stored once; the next document shows the invoice number again.
    pantalla_->Grabacion().DespuesDeEscribir = nullptr;
    // Armed again because the refund screen is shown a second time, which makes devoluciones_ 2.
    DevolucionEnEfectivo();
    Codigo12();
    EXPECT_EQ(devoluciones_, 2);
    // Only the first seven characters of the number are compared, which leaves its counter out.
    // The single row expected shows one note stored once, paid in cash (mode 1) with a negative
    // amount: "DEV-01-|1|-500".
    EXPECT_EQ(Uno(QStringLiteral("SELECT LEFT(M.NUMERO_FACTURA, 7) || '|' || P.MODALIDAD_PAGO || '|' || "
                                 "CAST(P.VALOR AS INTEGER) FROM MOVIMIENTOM M JOIN MOVIMIENTO_MODPAGOS P ON "
                                 "P.NUMERO_FACTURA = M.NUMERO_FACTURA WHERE P.VALOR <> 0")),
              QStringLiteral("DEV-01-|1|-%1").arg(qint64(reembolsado_)));
    EXPECT_EQ(M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), factura);
    EXPECT_EQ(M().FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 0);
}

TEST_F(Reembolso, PruebasFENumeraConLaSerieDeLaCaja) {
    // The number is the prefix followed by the series: NCP and 5 give "NCP5". With series 0 the
    // save does not run, so the number seen stays empty, and the program is asked to end.
    const struct {
        int serie;
        const char* numero;  // as the save saw it; "" when it never ran
        int terminado;
    } casos[] = {{5, "NCP5", 0}, {0, "", 1}};
    Abrir();
    // DatosCaja is global and outlives this test, so the guard sets it back even when an ASSERT
    // leaves early.
    auto normal = qScopeGuard([] { DatosCaja.PruebasFE = QStringLiteral("N"); });
    for (const auto& k : casos) {
        SCOPED_TRACE(k.serie);
        terminado_ = 0;
        Estacion(QStringLiteral("UPDATE CAJA SET PRUEBAS_PREF_NC_FE = 'NCP', PRUEBAS_CONS_INI_NC_FE = %1").arg(k.serie));
        // New in every round, so a number seen in the first case cannot pass for one of the
        // second.
        QString visto;
        // The save sees the note's number and fails, so nothing is stamped.
        pantalla_->Grabacion().DespuesDeEscribir = [this, &visto](const TBasesDocumento&) {
            visto = M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
            throw plataforma::Error(QStringLiteral("sin timbrar"));
        };
        NotaDeQuinientos();
        // Switched on only after the note is typed, so the lines are entered under normal
        // conditions, and off again before the document is restarted.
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
    // Neither the failed save nor the refused one leaves a document.
    EXPECT_EQ(Guardadas(), 0);
}

}  // namespace
