// The tender over a real capture screen on a started networked till
// (embedded engine) whose lines are entered through line entry, driven from
// the keyboard offscreen with the message boxes answered by script: the
// opening by customer and sale, the payment keys, the split of a card amount,
// the cancel, the blink, and the acceptance with its caps, stock check,
// clean-up, payment text and save.
#include "till/FrmPsEstResumenFinal.h"

#include "till/EntradaLinea.h"
#include "till/FrmPsEstAutorizacionAdmin.h"
#include "till/FrmPsEstCaptura.h"
#include "till/FrmPsEstDatosAdicionalesPrincipal.h"
#include "till/FrmPsEstSinExistencia.h"
#include "till/IngresoCaja.h"
#include "till/ResumenFinal.h"
#include "till/UntPsEstFunciones.h"

#include "common/FncQuorvi.h"
#include "common/forms/EdicionNumerica.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/ArticulosPrueba.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

namespace {

// Registered while statics initialise, so the Qt environment is in place before the first test
// runs. GoogleTest owns the object; the variable exists only to make the call happen.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

using datos::TEdicionNumerica;

// Fixture that holds one capture screen and reaches the tender through the global
// FrmPsEstResumenFinal. A test calls Abrir, enters lines with Linea, adjusts the header with Poner
// and then calls Mostrar; the payment helpers need the tender already shown.
class ResumenFinal : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before more is built on a half-made till.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        DatosTurno.Codigo = 1;
        // Products of 90 and of 38,000 without VAT, and one customer of each kind.
        for (const char* valores : {"(40, 1, 'LAPIZ', '01', '7740', 'REF-40', 'N', 'N', 90, 0, 'S', '94', '001', '5040')",
                                    "(41, 1, 'MALETA', '01', '7741', 'REF-41', 'N', 'N', 38000, 0, 'S', '94', '001', "
                                    "'5041')"}) {
            const QString sql = QStringLiteral(
                                    "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                                    "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, CODE_UNIT, "
                                    "PRODUCT_TYPE, CODE_UNSPSC) VALUES ") +
                                QString::fromLatin1(valores);
            // The same row goes to both databases, so an article reads alike from the station and
            // from the store.
            Estacion(sql);
            Tienda(sql);
        }
        Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = 7 WHERE CODIGO = 1"));
        Estacion(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = 7"));
        // Tests fill respuestas_ after this point, and the boxes shown are collected in mensajes_
        // as "title | text".
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    void TearDown() override {
        // Line entry leaves the last detail line in edit, so that edit is closed before the screen
        // goes. The screen is destroyed explicitly because a member would otherwise outlive the
        // base TearDown.
        if (pantalla_)
            pantalla_->Captura().CdsDetalle.CheckBrowseMode();
        pantalla_.reset();
        CajaConArticulos::TearDown();
    }

    // The capture screen on the till as it stands (detalles: the store
    // captures payment details), without stock control unless asked.
    void Abrir(bool detalles = false) {
        // Written before the screen is constructed. Mostrar later passes the flag to the tender
        // from DatosAlmacen, not from this table.
        Estacion(QStringLiteral("UPDATE ALMACEN SET DATOS_MODALIDAD_PAGO = '%1'").arg(detalles ? QStringLiteral("S") : QStringLiteral("N")));
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // Set after construction, so nothing the constructor loads can replace these values.
        DatosVenta.ControlExistencia = QStringLiteral("N");
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
        ASSERT_TRUE(FrmPsEstResumenFinal);
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& M() { return C().CdsMaestro; }
    TFrmPsEstResumenFinal& T() { return *FrmPsEstResumenFinal; }
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    // Leaves the header posted, so each call is a complete edit and calls can follow one another
    // in any order.
    void Poner(const char* campo, const QVariant& valor) {
        M().Edit();
        M().FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        M().Post();
    }
    double Valor(const char* campo) { return M().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // The tender shown over the totalled sale, its window active.
    void Mostrar() {
        // The sale is totalled first, because the tender opens on the amounts in the header. Its
        // store data is filled in before show, and the window must be active for focus checks such
        // as hasFocus to hold. Any box left over from line entry fails the test here instead of
        // confusing a later check.
        C().TotalizarDocumento();
        TResumenFinal& r = T().Resumen();
        r.Almacen = 1;
        r.NombreAlmacen = QStringLiteral("ALMACEN PRUEBA");
        r.DatosModalidadPago = DatosAlmacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO"));
        T().show();
        T().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&T()));
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        mensajes_.clear();
    }
    TEdicionNumerica* E(int tag) { return T().EdicionPago(tag); }
    // An amount typed into a payment edit (focused first).
    void Escribir(int tag, const char* texto) {
        E(tag)->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(E(tag), QString::fromLatin1(texto));
    }
    // The key goes straight to the edit with that tag, whether or not it has the focus.
    void Tecla(int tag, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(E(tag), tecla, mods);
    }
    QString Etiqueta(const char* nombre) { return T().findChild<QLabel*>(QString::fromLatin1(nombre))->text(); }
    QColor Color(const char* nombre) {
        return T().findChild<QLabel*>(QString::fromLatin1(nombre))->palette().color(QPalette::WindowText);
    }
    static QString Error(const QString& texto) { return QStringLiteral("Error | ") + texto; }
    static QString Info(const QString& texto) { return QStringLiteral("Información | ") + texto; }
    QString Numero() { return M().FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(); }
    // An empty result gives "<ninguna>", which keeps "no row" apart from a row with an empty
    // value.
    QString Uno(const QString& sql) {
        const QStringList f = FilasEstacion(sql);
        return f.isEmpty() ? QStringLiteral("<ninguna>") : f.join(u'\n');
    }
    int Guardadas() { return Uno(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM")).toInt(); }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

// ---- Opening -------------------------------------------------------------------------------

TEST_F(ResumenFinal, AperturaSegunCliente) {
    // Credit, mode 6, needs both a customer and type F: either one alone leaves it out of the
    // list. UltimaModalidad is not the last entry of the list: it is 5 without credit and 6 with
    // it, although 7 and 8 are listed in both cases.
    const struct {
        const char* cliente;
        const char* tipo;
        const char* lista;
        int ultima;
        bool credito;
    } casos[] = {
        {"", "", "1,2,3,4,5,7,8,", 5, false},
        {"800-1", "O", "1,2,3,4,5,7,8,", 5, false},
        {"", "F", "1,2,3,4,5,7,8,", 5, false},
        {"800-1", "F", "1,2,3,4,5,6,7,8,", 6, true},
    };
    Abrir();
    Linea("7740");
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tipo);
        Poner("CLIENTE", QString::fromLatin1(k.cliente));
        Poner("TIPO_CLIENTE", QString::fromLatin1(k.tipo));
        Mostrar();
        EXPECT_EQ(T().Resumen().ListaModalidades, QString::fromLatin1(k.lista));
        EXPECT_EQ(T().Resumen().UltimaModalidad, k.ultima);
        EXPECT_EQ(E(6)->isEnabled(), k.credito);
        EXPECT_EQ(T().findChild<QLabel*>(QStringLiteral("LbSaldoCuaderno"))->isVisible(), k.credito);
        EXPECT_TRUE(C().PagoEnPantalla);
        // Esc leaves the sale unpaid, so the same line serves all four cases. Tag stays 0, where
        // an accepted tender sets it to 1.
        Tecla(1, Qt::Key_Escape);
        EXPECT_FALSE(T().isVisible());
        EXPECT_FALSE(C().PagoEnPantalla);
        EXPECT_EQ(T().Tag, 0);
    }
}

TEST_F(ResumenFinal, LineasSeparadasVanACredito) {
    Abrir();
    Linea("7741");
    C().CdsDetalle.First();
    C().CdsDetalle.Edit();
    C().CdsDetalle.FieldByName(QStringLiteral("ART_SEPARADO")).SetAsFloat(15000);
    C().CdsDetalle.Post();
    Poner("CLIENTE", QStringLiteral("800-1"));
    Poner("TIPO_CLIENTE", QStringLiteral("F"));
    Mostrar();
    EXPECT_EQ(Valor("MODALIDAD6"), 15000);
    EXPECT_EQ(Valor("VALOR_CREDITO"), 15000);
    EXPECT_EQ(E(6)->Valor(), Moneda::DesdeDouble(15000));
    EXPECT_FALSE(E(6)->isEnabled());
    EXPECT_EQ(Valor("FaltaPorCancelar"), 23000);
    Tecla(1, Qt::Key_Escape);
}

// The customer is the one that opens credit in AperturaSegunCliente, so the edit of mode 6 is
// closed here by the exemption alone.
TEST_F(ResumenFinal, VentaExentaSinChequeValesNiCredito) {
    Abrir();
    Linea("7740");
    Poner("CLIENTE", QStringLiteral("800-1"));
    Poner("TIPO_CLIENTE", QStringLiteral("F"));
    Poner("EXENCION_IVA", 1);
    Mostrar();
    for (int tag : {4, 7, 6})
        EXPECT_FALSE(E(tag)->isEnabled()) << tag;
    EXPECT_TRUE(E(1)->isEnabled());
    // Enter moves on while something is due, then accepts.
    Escribir(2, "40");
    // 40 of the 90 leaves 50 due, so Enter only moves to the next edit. The 50 typed there covers
    // the rest, and the second Enter accepts and saves.
    Tecla(2, Qt::Key_Return);
    EXPECT_TRUE(E(3)->hasFocus());
    EXPECT_FALSE(T().Resumen().VentaGrabada);
    Escribir(3, "50");
    Tecla(3, Qt::Key_Return);
    EXPECT_TRUE(T().Resumen().VentaGrabada) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(T().Tag, 1);
    // After the save the tender stays on screen until one more key closes it.
    QTest::keyClick(&T(), Qt::Key_Space);
    EXPECT_FALSE(T().isVisible());
    // The same tender object serves every sale, so closing must undo the locks of the exempt one.
    for (int tag : {4, 7, 6})
        EXPECT_TRUE(E(tag)->isEnabled()) << tag;
}

}  // namespace
