// The return form's load of an invoice into a real capture screen on a
// started till (embedded engine): the labels it copies and the disabled
// customer box; the partial dialog it opens (the note's twin for
// adjustment notes), its quantities and its cancelling.
#include "till/FrmPsEstCaptura.h"
#include "till/FrmPsEstDevFacturas.h"
#include "till/FrmPsEstDevolucionParcial.h"

#include "common/FncQuorvi.h"
#include "common/forms/DBCaptura.h"
#include "common/forms/DBLista.h"
#include "common/forms/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/CajaPrueba.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Seeds one sold invoice, F-8, in the station file and runs the return form against a live capture
// screen, then reads the capture's master and detail sets to see what arrived. SetUp builds the
// chain in order: clock, till, rows, screen, and then the form, which gets its own station
// connection and the invoice to load. The tests call CargarFacturaEnCaptura and check Tag, the
// labels and the line quantities. Partial returns need EnParcial called before the load, because
// the dialog opens and closes inside that call.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

class DevFacturas : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // The clock is fixed before the base SetUp so that the till starts on the day used by
        // FacturaEnfocada.Fecha and by the dates the tests expect.
        plataforma::FijarReloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        CajaIniciada::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so this check keeps the
        // seeding from running on a till that did not start.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // Both detail lines sell product 9001 but at different unit values, 300 / 3 = 100 and 40 /
        // 2 = 20, so the amount of a returned line tells which one it came from.
        for (const char* sql : {
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE, TIPO, REFERENCIA) "
                 "VALUES (9001, 1, 1, 'JABON', 'N', 'REF-J')",
                 "INSERT INTO USUARIO (CODIGO, NOMBRES, APELLIDOS) VALUES (901, 'LUIS', 'PAZ')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('7001', 'ANA', 'RIOS')",
                 "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, VENDEDOR, CLIENTE, "
                 "TIPO_FACTURA) VALUES (1, 'F-8', 1, 1, 1, 901, '7001', 1)",
                 // 3 soaps worth 300, and 2 more worth 40.
                 "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                 "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, VALOR_IVA) "
                 "VALUES (1, 'F-8', 1, 1, 9001, 1, 1, 'JABON', 3, 300, 300, 57)",
                 "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                 "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA) "
                 "VALUES (1, 'F-8', 1, 2, 9001, 1, 1, 'JABON', 2, 40, 40)",
                 "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, ITEM, MODALIDAD_PAGO) "
                 "VALUES (1, 'F-8', 1, 1, 1)"})
            Estacion(QString::fromLatin1(sql));
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        prueba::ResponderConGuion(mensajes_, respuestas_);
        forma_ = std::make_unique<TFrmPsEstDevFacturas>(*pantalla_, pantalla_.get());
        forma_->IBDatabase.Open(dm_->ConexionEstacion());
        forma_->FacturaEnfocada.Numero = QStringLiteral("F-8");
        forma_->FacturaEnfocada.Tipo = 1;
        forma_->FacturaEnfocada.Fecha = QDate(2026, 12, 16);
    }
    void TearDown() override {
        // The form goes before the screen it was built on: the screen is also its Qt parent and
        // would delete it, leaving forma_ to free it a second time. GoogleTest runs TearDown after
        // a failed SetUp too, when both pointers may still be null, and reset() accepts that.
        forma_.reset();
        pantalla_.reset();
        CajaIniciada::TearDown();
        // The fixed clock outlives the fixture unless released, and later tests in the process
        // would then still see December 2026.
        plataforma::LiberarReloj();
    }
    template <class T>
    T* Control(const char* nombre) {
        // ASSERT cannot be used in a function that returns a value, so a missing control is
        // recorded with EXPECT and comes back as null. Texto dereferences the result at once, so
        // the name must exist on the screen.
        T* c = pantalla_->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    QString Texto(const char* etiqueta) { return Control<QLabel>(etiqueta)->text(); }
    QLineEdit* Cliente() { return Control<QLineEdit>("EdtCliente"); }
    // Gives the capture's live detail set, not a copy, so its cursor is shared by Cantidades, the
    // tests and the screen.
    datos::TClientDataSet& D() { return pantalla_->Captura().CdsDetalle; }
    // The quantities of the capture lines, in order.
    std::vector<double> Cantidades() {
        // The walk leaves the shared cursor at the end of the set. The partial test reads VR_TOTAL
        // straight after it, which works because the set then holds a single line.
        std::vector<double> r;
        for (D().First(); !D().Eof(); D().Next())
            r.push_back(D().FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        return r;
    }
    // On the partial dialog when it shows: its class name, and what hacer does.
    void EnParcial(std::function<void(TFrmPsEstDevolucionParcial&)> hacer) {
        // hacer is captured by value because the callback runs after EnParcial has returned. It
        // must close the dialog, or the load waiting on it would not finish. The class name comes
        // from the meta-object, so it shows the derived dialog even though the cast accepts the
        // base class.
        prueba::EnModal([this, hacer](QWidget* w) {
            clase_ = w->metaObject()->className();
            auto* d = qobject_cast<TFrmPsEstDevolucionParcial*>(w);
            ASSERT_NE(d, nullptr);
            hacer(*d);
        });
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    // Declared after pantalla_, so plain member destruction also removes the form before the
    // screen.
    std::unique_ptr<TFrmPsEstDevFacturas> forma_;
    // Keeps the dialog's class name for the check made after the load, when the dialog has already
    // closed.
    QString clase_;
};

TEST_F(DevFacturas, CompletaCopiaEtiquetasYBloqueaCliente) {
    EXPECT_EQ(forma_->windowTitle(), QStringLiteral(" Devolución de factura Nota Crédito"));
    EXPECT_EQ(forma_->CmbMotivo().count(), 5);
    EXPECT_EQ(forma_->FechaElegida(), QDate(2026, 12, 16));
    // Index 1, the second reason of the list, is expected in the master as DEVOLUCION_TAG 2
    // together with its description.
    forma_->CmbMotivo().setCurrentIndex(1);
    forma_->CargarFacturaEnCaptura();
    EXPECT_EQ(forma_->Tag, 1);
    EXPECT_EQ(Texto("Label1"), QStringLiteral("Devolución"));
    EXPECT_EQ(Texto("LbVendedor"), QStringLiteral("Vendedor: LUIS PAZ"));
    EXPECT_EQ(Cliente()->text(), QStringLiteral("ANA RIOS"));
    EXPECT_FALSE(Cliente()->isEnabled());
    datos::TClientDataSet& m = pantalla_->Captura().CdsMaestro;
    EXPECT_EQ(m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).AsInteger(), 2);
    EXPECT_EQ(m.FieldByName(QStringLiteral("DEVOLUCION_DESC")).AsString(),
              QStringLiteral("Anulación de factura electrónica"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("CADENA_FPAGO_DEV")).AsString(), QStringLiteral("- Efectivo"));
    // Sold quantities come back negated and in line order: 3 and 2 become -3 and -2.
    EXPECT_EQ(Cantidades(), (std::vector<double>{-3, -2}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(DevFacturas, ParcialPorElDialogoDeLaForma) {
    // The return's dialog, and the note's twin for an adjustment note.
    for (const bool nota : {false, true}) {
        SCOPED_TRACE(nota);
        // The invoice is copied by value because assigning forma_ destroys the form that holds it.
        // The new form starts with its own closed connection, so that must be opened again as in
        // SetUp.
        if (nota) {
            // The note's screen: the same form with the note's differences.
            const TFacturaElegida factura = forma_->FacturaEnfocada;
            forma_ = std::make_unique<TFrmPsEstNotaEquivalente>(*pantalla_, pantalla_.get());
            forma_->IBDatabase.Open(dm_->ConexionEstacion());
            forma_->FacturaEnfocada = factura;
        }
        // Mode 2 sends the load through the partial dialog; the full return test leaves the mode
        // at its default.
        forma_->ModoDevolucion = 2;
        EnParcial([](TFrmPsEstDevolucionParcial& d) {
            // The grid hands out the base dataset type; the unchecked cast relies on a client
            // dataset feeding it.
            datos::TClientDataSet& ds = *static_cast<datos::TClientDataSet*>(d.Grid()->DataSet());
            ds.First();
            ds.Edit();
            ds.FieldByName(QStringLiteral("ADEVOLVER")).SetAsFloat(1);
            ds.Post();
            d.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
        });
        forma_->CargarFacturaEnCaptura();
        EXPECT_EQ(clase_, nota ? QStringLiteral("TFrmPsEstNotaParcial") : QStringLiteral("TFrmPsEstDevolucionParcial"));
        EXPECT_EQ(forma_->Tag, 1);
        // One unit of the first line was entered and the second line was left untouched, so a
        // single -1 means untouched lines load nothing. On the second pass it also shows that the
        // line from the first pass is gone, since the screen is the same.
        EXPECT_EQ(Cantidades(), (std::vector<double>{-1}));
        // One of three units worth 300 is 100, negated for the return.
        EXPECT_DOUBLE_EQ(D().FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), -100);
        // The invoice's day written as day, month and two-digit year.
        EXPECT_EQ(pantalla_->Captura().DiaOrigen, QStringLiteral("161226"));
        EXPECT_TRUE(pantalla_->Captura().MarcaDevolucionParcial);
        EXPECT_EQ(Texto("Label1"), nota ? QStringLiteral("Nota Ajuste") : QStringLiteral("Devolución"));
    }
}

TEST_F(DevFacturas, ParcialCanceladoNoCargaNada) {
    forma_->ModoDevolucion = 2;
    forma_->TieneDevParcial = true;
    QString vacio;
    // vacio may be captured by reference because the callback runs during the load below, while
    // this local is still alive.
    EnParcial([&vacio](TFrmPsEstDevolucionParcial& d) {
        // Every balance proposed when the invoice has partial returns.
        datos::TDataSet& ds = *d.Grid()->DataSet();
        ds.First();
        // The first line sold 3 units, so its whole quantity is proposed.
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("ADEVOLVER")).AsFloat(), 3);
        vacio = d.Grid()->TextoVacio();
        d.findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
    const QString etiqueta = Texto("Label1");
    forma_->CargarFacturaEnCaptura();
    // Tag tells the outcomes apart: 1 after a loaded return, 2 after a cancelled one.
    EXPECT_EQ(forma_->Tag, 2);
    EXPECT_EQ(D().RecordCount(), 0);
    EXPECT_FALSE(pantalla_->Captura().MarcaDevolucionParcial);
    EXPECT_EQ(vacio, datos::TDBLista::kSinInformacion);
    // The screen is left as it was: the capture drops the return.
    EXPECT_EQ(Texto("Label1"), etiqueta);
    EXPECT_TRUE(Cliente()->isEnabled());
}

}  // namespace
