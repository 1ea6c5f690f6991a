// The payment details of the tender: the key bindings, the split of a means'
// amount, the details of one item and the payment on account, on a started
// till whose station file holds the store's catalog plus fixture entities
// (embedded engine), driven from the keyboard offscreen.
#include "till/core/CapturaVenta.h"
#include "till/core/ConjuntosVenta.h"
#include "till/core/TeclasFuncion.h"
#include "till/receivables/AbonoCuaderno.h"
#include "till/receivables/FrmPsEstCuadernoAbonoF.h"
#include "till/tender/DatosAdicionalesPago.h"
#include "till/tender/FrmPsEstDatosAdicionales.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"

#include "common/DBCaptura.h"
#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/core/ClientesCaja.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Gives the tests a Moneda from a plain literal, so amounts are compared as money against money
// and not against a floating-point value.
Moneda M(double v) { return Moneda::DesdeDouble(v); }

// Enter accepts, Esc cancels, F7 the whole amount.
TTeclasDialogo TeclasPrueba() {
    TTeclasDialogo t;
    t.Aceptar = {0, plataforma::kVkEnter};
    t.Cancelar = {0, plataforma::kVkEsc};
    // The virtual codes of the function keys are consecutive, so kVkF1 + 6 is F7. The 0 in front
    // means that no modifier goes with the key.
    t.ValorCompleto = {0, plataforma::kVkF1 + 6};
    return t;
}

// Puts a row straight into the dataset, without going through a dialog, as if the tender had
// already recorded it. Entity, number and holder stay unset. On the dialogs' fixture, Append also
// fires OnNewRecord, which fills in the deposit date and BONO_INTERNO.
void Detalle(datos::TClientDataSet& ds, int modalidad, int item, double valor) {
    ds.Append();
    ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(modalidad);
    ds.FieldByName(QStringLiteral("ITEM")).SetAsInteger(item);
    ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(M(valor));
    ds.Post();
}

// "MODALIDAD_PAGO/ITEM/VALOR" of every row.
QStringList Valores(datos::TClientDataSet& ds) {
    // Walks the dataset to its end and leaves the cursor there, so a test that needs a particular
    // row afterwards has to locate it again. A row with means 3, item 1 and 60 reads "3/1/60".
    QStringList filas;
    for (ds.First(); !ds.Eof(); ds.Next())
        filas << QStringLiteral("%1/%2/%3")
                     .arg(ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger())
                     .arg(ds.FieldByName(QStringLiteral("ITEM")).AsInteger())
                     .arg(ds.FieldByName(QStringLiteral("VALOR")).AsCurrency().ATexto());
    return filas;
}

// Sends the key to whichever widget holds the focus, as the keyboard would, so a test also notices
// when a dialog leaves the focus in the wrong place. The ASSERT returns from this helper alone:
// the calling test goes on with the failure recorded.
void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, tecla, mods);
}

// A shown widget is not necessarily the active window offscreen, and without an active window
// focusWidget() is null and hasFocus() is false, so the window is activated explicitly. Events are
// then processed so that the focus has settled before the test sends keys.
void Activar(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    QApplication::processEvents();
}

// ---- Key bindings ---------------------------------------------------------------------

struct CasoTecla {
    const char* nombre;
    Qt::KeyboardModifiers mods;
    quint16 tecla;
    bool respuesta;
    // Expected content of the output argument after the call. The test sets it to -1 beforehand,
    // so -1 here means it still holds that starting value, while 0 means the key was examined and
    // no binding matched.
    qint16 codigo;
};

// The modifiers count as one combination, not as a set. Ctrl+Shift+C does not match the Ctrl+C
// binding because Shift takes precedence over Ctrl, and Alt+Ctrl+F5 does match Alt+F5 because Alt
// takes precedence over Ctrl. A modifier key pressed with its own flag returns false; the other
// cases return true, with code 0 when nothing is bound.
TEST(TeclaFuncion, TablaDeCasos) {
    TTeclasDialogo t;
    t.Aceptar = {0, plataforma::kVkEnter};
    t.Cancelar = {1, plataforma::kVkA + 2};        // Ctrl+C
    t.ValorCompleto = {3, plataforma::kVkF1 + 4};  // Alt+F5
    const CasoTecla casos[] = {
        {"ShiftSolo", Qt::ShiftModifier, plataforma::kVkShift, false, -1},
        {"CtrlSolo", Qt::ControlModifier, plataforma::kVkControl, false, -1},
        {"AltSolo", Qt::AltModifier, plataforma::kVkAlt, false, -1},
        {"ShiftSinModificador", Qt::NoModifier, plataforma::kVkShift, true, 0},
        {"Enter", Qt::NoModifier, plataforma::kVkEnter, true, 12},
        {"CtrlEnter", Qt::ControlModifier, plataforma::kVkEnter, true, 0},
        {"CtrlC", Qt::ControlModifier, plataforma::kVkA + 2, true, 14},
        {"CtrlShiftCEsShift", Qt::ControlModifier | Qt::ShiftModifier, plataforma::kVkA + 2, true, 0},
        {"AltF5", Qt::AltModifier, plataforma::kVkF1 + 4, true, 15},
        {"AltCtrlF5EsAlt", Qt::AltModifier | Qt::ControlModifier, plataforma::kVkF1 + 4, true, 15},
        {"OtraTecla", Qt::NoModifier, plataforma::kVkA, true, 0},
    };
    for (const CasoTecla& c : casos) {
        qint16 codigo = -1;
        EXPECT_EQ(TeclaFuncion(c.mods, c.tecla, codigo, t), c.respuesta) << c.nombre;
        EXPECT_EQ(codigo, c.codigo) << c.nombre;
    }
    // Two equal bindings: the later one wins.
    t.ValorCompleto = t.Aceptar;
    qint16 codigo = 0;
    EXPECT_TRUE(TeclaFuncion(Qt::NoModifier, plataforma::kVkEnter, codigo, t));
    EXPECT_EQ(codigo, 15);
}

// ---- The split without a screen ---------------------------------------------------------

class Distribucion : public ::testing::Test {
protected:
    // Exercises the split with no window. The row definition must be in place before
    // CreateDataSet, and d needs its means, amount and detail rows before a test calls Abrir.
    void SetUp() override {
        DefinirCdsModalidadPago(detalles);
        detalles.CreateDataSet();
        d.Modalidad = kTarjetaCredito;
        d.ValorModalidad = M(100);
        d.DetallesPago = &detalles;
    }
    // Declared before d, which holds a pointer to it: members are destroyed in reverse order, so
    // the dataset outlives the split that uses it.
    datos::TClientDataSet detalles;
    TDistribucionPago d;
};

// One split of 100 from start to end. Opening takes the credit card's row, leaves the cheque's out
// and turns the stored 0 into the full 100, so Saldo is 0.
TEST_F(Distribucion, AbreConElValorCompletoYLlenaLoQueFalta) {
    Detalle(detalles, kTarjetaCredito, 1, 0);
    Detalle(detalles, kCheque, 1, 500);
    d.Abrir();
    EXPECT_EQ(d.CdsPrincipal.RecordCount(), 1);
    EXPECT_EQ(d.ValorActual(), M(100));
    EXPECT_EQ(d.Saldo, Moneda());
    EXPECT_EQ(d.Titulo(), QStringLiteral(" Tarjetas Crédito"));
    EXPECT_EQ(d.Alto(), 160);
    // 60 on the first item: the next row takes the 40 left.
    d.CdsPrincipal.Edit();
    d.CdsPrincipal.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(M(60));
    d.CdsPrincipal.Post();
    // Saldo is the part of the amount not yet handed out, here 100 - 60 = 40. With that remainder
    // PermiteAgregar lets another row in.
    d.CalcularSaldo();
    EXPECT_EQ(d.Saldo, M(40));
    EXPECT_TRUE(d.PermiteAgregar());
    d.CdsPrincipal.Append();
    d.CdsPrincipal.Post();
    EXPECT_EQ(d.ItemActual(), 2);
    // Entering the cell of a row without an amount gives it the remainder: Saldo goes from 40 to 0
    // and the row from nothing to 40.
    d.EntrarCelda();
    EXPECT_EQ(d.ValorActual(), M(40));
    EXPECT_EQ(d.Saldo, Moneda());
    // Moving back onto a typed amount keeps it.
    d.CdsPrincipal.First();
    d.EntrarCelda();
    EXPECT_EQ(d.ValorActual(), M(60));
    EXPECT_TRUE(d.EscribirDetalles());
    // Item 2 has no detail row (its details were never taken): only item 1 changes.
    EXPECT_EQ(Valores(detalles), (QStringList{QStringLiteral("3/1/60"), QStringLiteral("4/1/500")}));
}

// Fault: a deleted line kept its detail row and old amount, and items were
// renumbered on opening so amounts went back to the wrong detail rows.
TEST_F(Distribucion, LineaEliminadaYHuecosDeItems) {
    Detalle(detalles, kTarjetaCredito, 1, 30);
    Detalle(detalles, kTarjetaCredito, 3, 70);
    d.Abrir();
    EXPECT_EQ(d.ItemActual(), 1);
    d.CdsPrincipal.Next();
    EXPECT_EQ(d.ItemActual(), 3);
    d.CdsPrincipal.Append();
    // The new item is one above the last, 3 + 1 = 4. Numbering by row count would give 3 for the
    // third row and clash with the item 3 already there.
    EXPECT_EQ(d.CdsPrincipal.FieldByName(QStringLiteral("ITEM")).AsInteger(), 4);
    // Drops the appended row before it is posted, so the deletion below works on the two rows that
    // came from the details.
    d.CdsPrincipal.Cancel();
    d.CdsPrincipal.First();
    // Deleting item 1 hands its 30 back to Saldo and leaves the cursor on item 3, which keeps its
    // number. Writing back then removes the detail row of item 1 and leaves item 3 with its own
    // 70. A positive remainder does not stop the write; a negative one does, as the next test
    // shows.
    d.EliminarLinea();
    EXPECT_EQ(d.Saldo, M(30));
    EXPECT_EQ(d.ItemActual(), 3);
    EXPECT_TRUE(d.EscribirDetalles());
    EXPECT_EQ(Valores(detalles), QStringList{QStringLiteral("3/3/70")});
}

// Handing out more than there is makes Saldo negative: 100 - 120 = -20. In that state both
// PuedeAceptar and EscribirDetalles answer false, and the detail row keeps its earlier 100.
TEST_F(Distribucion, MasDeLoQueHayNoSeEscribe) {
    Detalle(detalles, kTarjetaCredito, 1, 100);
    d.Abrir();
    d.CdsPrincipal.Edit();
    d.CdsPrincipal.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(M(120));
    d.CdsPrincipal.Post();
    d.CalcularSaldo();
    EXPECT_EQ(d.Saldo, M(-20));
    EXPECT_FALSE(d.PuedeAceptar());
    EXPECT_FALSE(d.EscribirDetalles());
    EXPECT_EQ(Valores(detalles), QStringList{QStringLiteral("3/1/100")});
    // A detail above the amount opens as the whole amount; function 15 fills an empty row.
    d.ValorModalidad = M(50);
    // Abrir can be called again on the same object. It rebuilds the rows from the details, so the
    // refused 120 does not survive.
    d.Abrir();
    EXPECT_EQ(d.ValorActual(), M(50));
    d.CdsPrincipal.Edit();
    d.CdsPrincipal.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(M(20));
    d.CdsPrincipal.Post();
    d.CalcularSaldo();
    d.CdsPrincipal.Append();
    d.CdsPrincipal.Post();
    // The first row holds 20 of the 50, so the whole amount for the current row means the 30 that
    // is left, not 50.
    d.ValorCompleto();
    EXPECT_EQ(d.ValorActual(), M(30));
    // The rows now add up to 20 + 30 = 50, the amount itself, and PuedeAceptar still answers
    // false, so a matching sum is not enough by itself.
    EXPECT_TRUE(d.PuedeAceptar() == false);
}

// ---- The dialogs on a started till ---------------------------------------------------------

class DatosPago : public prueba::CajaIniciada {
protected:
    // The till has to be started before the station can be queried. A fatal failure in the base
    // SetUp returns from that function alone, so it is checked here before any statement runs.
    void SetUp() override {
        prueba::CajaIniciada::SetUp();
        if (HasFatalFailure())
            return;
        // The store's name matters to the voucher tests: an entity with this same name is what
        // marks a voucher as internal. With no row, value(0) gives an empty string instead of
        // reading out of range.
        almacen_ = FilasEstacion(QStringLiteral("SELECT DESCRIPCION FROM ALMACEN WHERE CODIGO = 1")).value(0);
        // The catalog's own entities are removed so that the lists, and the first entry that gets
        // preselected, depend on the rows inserted here.
        Estacion(QStringLiteral("DELETE FROM ENTIDAD"));
        // TIPO decides which means offers the entity: B for cheques, T for cards and E for
        // vouchers. CLASE_TARJETA then separates credit cards (C) from debit cards (D).
        for (const char* fila : {"1, 'BANCO SUR', 'B', NULL", "2, 'BANCO ANDINO', 'B', NULL", "3, 'VISA', 'T', 'C'",
                                 "4, 'AMEX', 'T', 'C'", "5, 'MAESTRO', 'T', 'D'", "6, 'BONOS ZETA', 'E', NULL"})
            Estacion(QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, TIPO, CLASE_TARJETA) VALUES (%1)")
                         .arg(QString::fromLatin1(fila)));
        // The name is copied from the store's row inside the database, so entity 7 matches
        // almacen_ whatever the catalog calls the store.
        Estacion(
            QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, TIPO) "
                           "SELECT 7, DESCRIPCION, 'E' FROM ALMACEN WHERE CODIGO = 1"));
        DefinirCdsModalidadPago(detalles_);
        // Defaults for new detail rows, whether they come from Detalle or from a dialog that adds
        // its own. The tests count on them: a cheque ends with BONO_INTERNO "N" although nobody
        // sets it.
        detalles_.OnNewRecord = [](datos::TDataSet& ds) {
            ds.FieldByName(QStringLiteral("FECHA_CONSIGNACION")).SetAsDate(plataforma::Hoy());
            ds.FieldByName(QStringLiteral("BONO_INTERNO")).SetAsString(QStringLiteral("N"));
        };
        detalles_.CreateDataSet();
    }
    void TearDown() override {
        detalles_.Close();
        prueba::CajaIniciada::TearDown();
    }

    // The inputs both dialogs share.
    template <typename Dialogo>
    void Preparar(Dialogo& f, int modalidad) {
        // What the opener must supply before showing either dialog. The detail rows and the
        // transaction are passed as pointers and belong to the fixture and the data module, so
        // they must outlive the dialog. Titular becomes the default holder, and NombreAlmacen is
        // the store's name that makes a voucher internal.
        f.Modalidad = modalidad;
        f.DetallesPago = &detalles_;
        f.Transaccion = &dm_->IBTranEstacion;
        f.Titular = QStringLiteral("ANA PEREZ");
        f.NombreAlmacen = almacen_;
        f.Teclas = TeclasPrueba();
    }
    void Preparar(TFrmPsEstDatosAdicionales& f, int modalidad, int item) {
        Preparar<TFrmPsEstDatosAdicionales>(f, modalidad);
        f.Item = qint16(item);
    }
    void Preparar(TFrmPsEstDatosAdicionalesPrincipal& f, int modalidad, double valor) {
        Preparar<TFrmPsEstDatosAdicionalesPrincipal>(f, modalidad);
        f.ValorModalidad = M(valor);
    }
    // Once the split opens the details dialog: Enter through its rows.
    void AceptarDetallesAlAbrir(TFrmPsEstDatosAdicionalesPrincipal& f, int* veces) {
        // The timer has to be armed before the key press that opens the details, since it acts
        // from the event loop while they are on screen. Using &f as its context cancels it if the
        // split is destroyed first.
        QTimer::singleShot(0, &f, [this, &f, veces] {
            TFrmPsEstDatosAdicionales& d = f.Detalles();
            // If the details never opened, nothing is typed and the count stays as it was, which
            // is how the calling test finds out.
            if (!d.isVisible())
                return;
            ++*veces;
            QApplication::setActiveWindow(&d);
            // Enter on the last row closes the dialog, and visibility is tested on each turn so
            // that no key goes to a window that closed sooner.
            for (int fila = 1; fila <= d.Detalle().UltimaFila() && d.isVisible(); ++fila)
                QTest::keyClick(d.ControlFila(fila), Qt::Key_Return);
        });
    }
    // Enter on the split's cell with the details accepted by Enter through
    // their rows; the split's window is active again afterwards.
    void EnterConDetalles(TFrmPsEstDatosAdicionalesPrincipal& f, int* veces) {
        AceptarDetallesAlAbrir(f, veces);
        Tecla(Qt::Key_Return);
        Volver(f);
    }
    void Abrir(TFrmPsEstDatosAdicionalesPrincipal& f, int modalidad, double valor) {
        Preparar(f, modalidad, valor);
        Activar(&f);
    }
    // The split's window is active again once the details closed.
    static void Volver(TFrmPsEstDatosAdicionalesPrincipal& f) {
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
    }
    QString Campo(int modalidad, int item, const char* campo) {
        // Locate moves the dataset, and some tests rely on it by reading another field of the same
        // row right after a call. A missing row gives "<sin fila>", which cannot be confused with
        // an empty field.
        if (!detalles_.Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {modalidad, item}))
            return QStringLiteral("<sin fila>");
        return detalles_.FieldByName(QString::fromLatin1(campo)).AsString();
    }

    QString almacen_;
    datos::TClientDataSet detalles_;
};

// The station's stored bindings of 12, 14 and 15, pressed as Qt keys.
TEST_F(DatosPago, TeclasDeLaEstacion) {
    // Makes the round trip of a real key press: the stored combination and key become a Qt key, a
    // QKeyEvent carries it, and TeclaVirtualDe turns it back for the lookup. If the two
    // conversions disagreed, the station's key would no longer reach its function.
    const TTeclasDialogo t = TTeclasDialogo::DeEstacion();
    const std::pair<TEnlaceTecla, qint16> casos[] = {{t.Aceptar, 12}, {t.Cancelar, 14}, {t.ValorCompleto, 15}};
    for (const auto& [enlace, esperado] : casos) {
        ASSERT_NE(enlace.Tecla, 0) << esperado;
        const QKeyCombination qt = plataforma::TeclaQt(enlace.Combinacion, quint16(enlace.Tecla));
        QKeyEvent e(QEvent::KeyPress, qt.key(), qt.keyboardModifiers());
        qint16 codigo = 0;
        EXPECT_TRUE(TeclaFuncion(e.modifiers(), plataforma::TeclaVirtualDe(e), codigo, t)) << esperado;
        EXPECT_EQ(codigo, esperado);
    }
}

TEST_F(DatosPago, ListasPorTipoYClase) {
    struct Caso {
        int modalidad;
        QStringList nombres;
    };
    const Caso casos[] = {
        {kCheque, {QStringLiteral("BANCO ANDINO"), QStringLiteral("BANCO SUR")}},
        {kTarjetaCredito, {QStringLiteral("AMEX"), QStringLiteral("VISA")}},
        {kTarjetaDebito, {QStringLiteral("MAESTRO")}},
        {kBono, QStringList{QStringLiteral("BONOS ZETA"), almacen_}},
    };
    for (const Caso& c : casos) {
        TDetallePago d;
        d.Modalidad = c.modalidad;
        d.Item = 1;
        d.DetallesPago = &detalles_;
        d.Transaccion = &dm_->IBTranEstacion;
        d.Abrir();
        QStringList nombres;
        for (d.CdsEntidades.First(); !d.CdsEntidades.Eof(); d.CdsEntidades.Next())
            nombres << d.CdsEntidades.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
        QStringList esperados = c.nombres;
        // The store's name comes from the catalog, so its place next to "BONOS ZETA" is not known
        // beforehand. Sorting the expected names gives the order by description that the list has.
        esperados.sort();
        EXPECT_EQ(nombres, esperados) << c.modalidad;
        // The first entity is preselected; the transaction started here ends here.
        EXPECT_EQ(d.NombreEntidad(d.EntidadActual()), esperados.first()) << c.modalidad;
        EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
        d.Cerrar(true);
        EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    }
    // With an empty store name the voucher list would be compared against a blank entry, so this
    // confirms that a real name was read.
    EXPECT_FALSE(QStringList(almacen_).first().isEmpty());
}

// Uses one dialog object for two means: a cheque, with seven rows and a height of 210, then a
// debit card, with five rows and 160. Enter moves through the rows, and on the last one it accepts
// the dialog, closes it and sets Tag to 1.
TEST_F(DatosPago, ChequeYTarjetaPorFilas) {
    TFrmPsEstDatosAdicionales f;
    Preparar(f, kCheque, 1);
    Activar(&f);
    EXPECT_EQ(f.height(), 210);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("  Cheque Número: 1"));
    const int etiquetas[] = {13, 37, 60, 84, 107, 131, 154};
    const int controles[] = {10, 34, 58, 82, 105, 129, 153};
    for (int fila = 1; fila <= 7; ++fila) {
        // isVisibleTo(&f) reports whether the row itself is hidden inside the dialog, which is how
        // the dialog adapts its rows to the means.
        EXPECT_TRUE(f.ControlFila(fila)->isVisibleTo(&f)) << fila;
        EXPECT_EQ(f.EtiquetaFila(fila)->y(), etiquetas[fila - 1]) << fila;
        EXPECT_EQ(f.ControlFila(fila)->y(), controles[fila - 1]) << fila;
    }
    EXPECT_EQ(f.EtiquetaFila(1)->text(), QStringLiteral("&Banco:"));
    EXPECT_EQ(f.EtiquetaFila(3)->text(), QStringLiteral("&Girado por:"));
    EXPECT_TRUE(f.EtiquetaFila(1)->font().bold());
    EXPECT_TRUE(f.ControlFila(1)->hasFocus());
    // The holder defaults to the sale's customer; the picked date is stored.
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.ControlFila(3))->text(), QStringLiteral("ANA PEREZ"));
    const QDate fecha = plataforma::Hoy().addDays(3);
    qobject_cast<QDateEdit*>(f.ControlFila(6))->setDate(fecha);
    QTest::keyClicks(f.ControlFila(2), QStringLiteral("778"));
    // The authorisation takes digits and drops the letter as it is typed, so "12a3" becomes "123",
    // and that is what is stored.
    QTest::keyClicks(f.ControlFila(5), QStringLiteral("12a3"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.ControlFila(5))->text(), QStringLiteral("123"));
    // Up goes back a row, and stays on row 1.
    f.ControlFila(2)->setFocus();
    QTest::keyClick(f.ControlFila(2), Qt::Key_Up);
    EXPECT_TRUE(f.ControlFila(1)->hasFocus());
    QTest::keyClick(f.ControlFila(1), Qt::Key_Up);
    EXPECT_TRUE(f.ControlFila(1)->hasFocus());
    // The dialog must still be open before each Enter, which shows that no row ahead of the
    // seventh accepts it.
    for (int fila = 1; fila <= 7; ++fila) {
        EXPECT_TRUE(f.isVisible()) << fila;
        QTest::keyClick(f.ControlFila(fila), Qt::Key_Return);
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Tag, 1);
    // The first entity by name is preselected, not the one with the lowest code: BANCO ANDINO is
    // number 2 and comes before BANCO SUR, number 1.
    EXPECT_EQ(f.NombreEntidadElegida, QStringLiteral("BANCO ANDINO"));
    EXPECT_EQ(f.NumeroElegido, QStringLiteral("778"));
    EXPECT_EQ(Campo(kCheque, 1, "ENTIDAD"), QStringLiteral("2"));
    EXPECT_EQ(Campo(kCheque, 1, "NOMBRE_ENTIDAD"), QStringLiteral("BANCO ANDINO"));
    EXPECT_EQ(Campo(kCheque, 1, "NUMERO_AUTORIZACION"), QStringLiteral("123"));
    EXPECT_EQ(detalles_.FieldByName(QStringLiteral("FECHA_CONSIGNACION")).AsDate(), fecha);
    EXPECT_EQ(Campo(kCheque, 1, "BONO_INTERNO"), QStringLiteral("N"));

    // A card: 160 high, five rows; opened again the dialog starts afresh.
    Preparar(f, kTarjetaDebito, 2);
    Activar(&f);
    EXPECT_EQ(f.height(), 160);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("  Tarjeta Débito Número: 2"));
    EXPECT_EQ(f.EtiquetaFila(2)->text(), QStringLiteral("&Número Tarjeta:"));
    for (int fila = 1; fila <= 7; ++fila)
        EXPECT_EQ(f.ControlFila(fila)->isVisibleTo(&f), fila <= 5) << fila;
    for (int fila = 1; fila <= 5; ++fila)
        QTest::keyClick(f.ControlFila(fila), Qt::Key_Return);
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(Campo(kTarjetaDebito, 2, "NOMBRE_ENTIDAD"), QStringLiteral("MAESTRO"));
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

// Choosing the entity that bears the store's name makes the voucher internal: the title says so
// and the row is stored with BONO_INTERNO "S". The second half cancels a credit card to see what
// remains of it.
TEST_F(DatosPago, BonoInternoYCancelacion) {
    TFrmPsEstDatosAdicionales f;
    Preparar(f, kBono, 1);
    Activar(&f);
    EXPECT_EQ(f.height(), 160);
    EXPECT_EQ(f.EtiquetaFila(2)->text(), QStringLiteral("&Número Bono:"));
    auto* entidad = qobject_cast<QComboBox*>(f.ControlFila(1));
    entidad->setCurrentIndex(entidad->findText(almacen_));
    EXPECT_TRUE(f.EsBonoInterno());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("  Bono Número: 1 (BONO INTERNO) "));
    for (int fila = 1; fila <= 5; ++fila)
        QTest::keyClick(f.ControlFila(fila), Qt::Key_Return);
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(Campo(kBono, 1, "BONO_INTERNO"), QStringLiteral("S"));
    EXPECT_EQ(Campo(kBono, 1, "NOMBRE_ENTIDAD"), almacen_);

    // Cancelled: entity, number, holder, phone and authorisation are cleared.
    Preparar(f, kTarjetaCredito, 1);
    Activar(&f);
    QTest::keyClicks(f.ControlFila(2), QStringLiteral("4111"));
    QTest::keyClicks(f.ControlFila(4), QStringLiteral("3001234"));
    QTest::keyClicks(f.ControlFila(5), QStringLiteral("99"));
    // The row already holds the typed number while the dialog is open. Cancelling therefore has to
    // clear the stored fields, as there is no separate copy to throw away.
    EXPECT_EQ(Campo(kTarjetaCredito, 1, "NUMERO"), QStringLiteral("4111"));
    EXPECT_EQ(Campo(kTarjetaCredito, 1, "ENTIDAD"), QStringLiteral("4"));
    // After Esc the detail row is still there with its fields emptied: Campo returns an empty
    // string below and not "<sin fila>".
    QTest::keyClick(f.ControlFila(5), Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Tag, 0);
    EXPECT_TRUE(f.NombreEntidadElegida.isEmpty());
    for (const char* n : {"ENTIDAD", "NUMERO", "TITULAR", "TELEFONO", "NUMERO_AUTORIZACION", "NOMBRE_ENTIDAD"})
        EXPECT_EQ(Campo(kTarjetaCredito, 1, n), QString()) << n;
    // The deposit date is not among the cleared fields and still has the default of the new row.
    // Campo left the dataset on the card's row, so it can be read directly.
    EXPECT_EQ(detalles_.FieldByName(QStringLiteral("FECHA_CONSIGNACION")).AsDate(), plataforma::Hoy());
    EXPECT_EQ(Campo(kBono, 1, "BONO_INTERNO"), QStringLiteral("S"));
}

// The full 100 goes to one card. The first Enter opens the details and, once they are accepted, a
// second row without an amount follows. Enter on that empty row accepts the split, and the empty
// row is not written.
TEST_F(DatosPago, DistribucionDeUnaSolaFila) {
    Detalle(detalles_, kTarjetaCredito, 1, 0);
    TFrmPsEstDatosAdicionalesPrincipal f;
    Abrir(f, kTarjetaCredito, 100);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Tarjetas Crédito"));
    EXPECT_EQ(f.height(), 160);
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LblADistribuir"))->text(), QStringLiteral("$100.00"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LblSaldo"))->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.Distribucion().CdsPrincipal.RecordCount(), 1);
    EXPECT_EQ(f.Saldo(), Moneda());
    // The amount cell is already being edited on opening, so the keys sent to the focused widget
    // land in the in-place editor.
    ASSERT_TRUE(f.Grid()->EditorVisible());
    EXPECT_EQ(f.Grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Número Tarjeta"));
    int veces = 0;
    EnterConDetalles(f, &veces);
    EXPECT_EQ(veces, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Distribucion().CdsPrincipal.RecordCount(), 2);
    EXPECT_EQ(f.Distribucion().ItemActual(), 2);
    EXPECT_EQ(f.Distribucion().ValorActual(), Moneda());
    Tecla(Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(Valores(detalles_), QStringList{QStringLiteral("3/1/100")});
    EXPECT_EQ(Campo(kTarjetaCredito, 1, "NOMBRE_ENTIDAD"), QStringLiteral("AMEX"));
    EXPECT_EQ(Campo(kTarjetaCredito, 1, "TITULAR"), QStringLiteral("ANA PEREZ"));
}

// Typing 60 over the opening 100 leaves 40, which fills row 2 when the cursor arrives there. Enter
// on it opens the details again, so the count reaches 2. Item 2 had no detail row beforehand:
// taking its details creates one, and that is why its 40 is written back.
TEST_F(DatosPago, DosItemsDe60Y40) {
    Detalle(detalles_, kCheque, 1, 0);
    TFrmPsEstDatosAdicionalesPrincipal f;
    Abrir(f, kCheque, 100);
    EXPECT_EQ(f.height(), 210);
    EXPECT_EQ(f.Grid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Banco"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60"));
    int veces = 0;
    EnterConDetalles(f, &veces);
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(f.Distribucion().ItemActual(), 2);
    EXPECT_EQ(f.Distribucion().ValorActual(), M(40));
    EXPECT_EQ(f.Saldo(), Moneda());
    EXPECT_EQ(f.Grid()->InplaceEditor()->text(), QStringLiteral("40"));
    EnterConDetalles(f, &veces);
    EXPECT_EQ(veces, 2);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(Valores(detalles_), (QStringList{QStringLiteral("4/1/60"), QStringLiteral("4/2/40")}));
    EXPECT_EQ(Campo(kCheque, 2, "NOMBRE_ENTIDAD"), QStringLiteral("BANCO ANDINO"));
}

TEST_F(DatosPago, SobreDistribucionYEliminacion) {
    Detalle(detalles_, kTarjetaCredito, 1, 0);
    TFrmPsEstDatosAdicionalesPrincipal f;
    Abrir(f, kTarjetaCredito, 100);
    // "-" is discarded; 120 for 100 and Esc: the message, the dialog stays.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-120"));
    EXPECT_EQ(f.Grid()->InplaceEditor()->text(), QStringLiteral("120"));
    // Esc does not skip the check on the amounts. With 100 - 120 = -20 left over, the dialog warns
    // and stays open.
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Saldo(), M(-20));
    const QString aviso = QStringLiteral("Información | ") + kMensajeSobreDistribucion;
    EXPECT_EQ(mensajes_, QStringList{aviso});
    EXPECT_EQ(Valores(detalles_), QStringList{QStringLiteral("3/1/0")});
    // Closed anyway: the message again, nothing written back.
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(mensajes_, (QStringList{aviso, aviso}));
    EXPECT_EQ(Valores(detalles_), QStringList{QStringLiteral("3/1/0")});

    // Delete asks; No keeps the row, Yes removes it and computes Saldo.
    detalles_.EmptyDataSet();
    // The same dialog is used again: its amount is still 100, and these two rows of 60 and 40 add
    // up to it.
    Detalle(detalles_, kTarjetaCredito, 1, 60);
    Detalle(detalles_, kTarjetaCredito, 2, 40);
    // Captured by reference in the responder, so assigning mrYes further down changes the answer
    // to the next question without installing another responder.
    int respuesta = mrNo;
    QStringList preguntas;
    plataforma::InstalarRespondedor([&](const plataforma::Mensaje& m) {
        preguntas << m.texto;
        return respuesta;
    });
    Activar(&f);
    EXPECT_EQ(f.Distribucion().CdsPrincipal.RecordCount(), 2);
    Tecla(Qt::Key_Delete);
    EXPECT_EQ(f.Distribucion().CdsPrincipal.RecordCount(), 2);
    respuesta = mrYes;
    Tecla(Qt::Key_Delete);
    EXPECT_EQ(preguntas, (QStringList{kPreguntaEliminarLinea, kPreguntaEliminarLinea}));
    EXPECT_EQ(f.Distribucion().CdsPrincipal.RecordCount(), 1);
    EXPECT_EQ(f.Distribucion().ItemActual(), 2);
    EXPECT_EQ(f.Saldo(), M(60));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("LblSaldo"))->text(), QStringLiteral("60.00"));
    // Esc with 60 still to hand out closes the split with Tag 0, yet the deletion is carried to
    // the details: item 1 is gone and item 2 keeps its number and its 40.
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(Valores(detalles_), QStringList{QStringLiteral("3/2/40")});
}

// ---- Payment on account ----------------------------------------------------------------------

class Abono : public DatosPago {
protected:
    void SetUp() override {
        DatosPago::SetUp();
        if (HasFatalFailure())
            return;
        // A constant takes the place of the counter, so the number of the header does not depend
        // on the station. It is set before the calls that create the document.
        captura_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        captura_.Crear();
        captura_.AgregarEncabezado();
        datos::TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("800"));
        m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).SetAsString(QStringLiteral("ANA PEREZ"));
        m.FieldByName(QStringLiteral("FECHA")).SetAsDate(kVenta);
        // The amount still to pay starts from this figure. A payment on account is added to it:
        // 80000 + 20000 = 100000 in the test below.
        m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(80000);
        m.Post();
        // Notebook rows of the store and the station: the day after the sale
        // counts, two days after does not.
        auto fila = [](const QDate& fecha, int debito, int diasVence = -20) {
            // The due date is counted from the movement's own date. The default of -20 gives a row
            // that was already overdue when entered, and 30 gives one that is not yet due.
            return QStringLiteral(
                       "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, "
                       "FECHA_VENCE, DEBITO, CREDITO, DOCUMENTO) VALUES (1, '800', '%1', '%1', '%2', %3, "
                       "0, 'F-%3')")
                .arg(fecha.toString(Qt::ISODate), fecha.addDays(diasVence).toString(Qt::ISODate))
                .arg(debito);
        };
        // The three rows up to the day after the sale make 50000 + 30000 + 5000 = 85000 pending.
        // The 30000 is not due yet, so 55000 is overdue. The 99999 shows at once if the cutoff
        // lets in a day too many.
        Tienda(fila(kVenta.addDays(-40), 50000));
        Tienda(fila(kVenta.addDays(1), 30000, 30));
        Tienda(fila(kVenta.addDays(2), 99999));
        Estacion(fila(kVenta, 5000));
    }
    // Builds a new window over the same captured sale, so what a later opening shows comes from
    // CdsMaestro and not from the earlier window.
    std::unique_ptr<TFrmPsEstCuadernoAbonoF> Abrir() {
        auto f = std::make_unique<TFrmPsEstCuadernoAbonoF>();
        EXPECT_TRUE(TAbonoCuaderno::HayCliente(captura_.CdsMaestro));
        f->Abono().PrepararDesdeVenta(captura_.CdsMaestro, 1);
        Activar(f.get());
        return f;
    }
    // The key the station binds to a function code.
    static QKeyCombination TeclaDe(qint16 funcion) {
        qint32 combinacion = 0, tecla = 0;
        // This dialog gets no key bindings from the test, so the keys to press are looked up in
        // the station's own table and not in TeclasPrueba.
        BuscarTeclaFuncion(funcion, combinacion, tecla);
        return plataforma::TeclaQt(combinacion, quint16(tecla));
    }
    static void Pulsar(QWidget* w, QKeyCombination k) { QTest::keyClick(w, k.key(), k.keyboardModifiers()); }

    // A fixed date keeps the due dates, and with them the overdue amount, independent of the day
    // the test runs.
    static inline const QDate kVenta = QDate(2026, 3, 9);
    TCapturaVenta captura_;
};

TEST_F(Abono, SaldosAlDiaSiguienteYValorDelAbono) {
    auto f = Abrir();
    EXPECT_EQ(f->Abono().FechaCorte, kVenta.addDays(1));
    // The balance is also asked for directly, and it is first checked against literal figures.
    // Comparing the dialog with this call alone would pass if both were wrong in the same way.
    const TSaldoCuaderno esperado = SaldoCliente(1, QStringLiteral("800"), kVenta.addDays(1));
    EXPECT_DOUBLE_EQ(esperado.Pendiente, 85000);
    EXPECT_DOUBLE_EQ(esperado.EnMora, 55000);
    EXPECT_DOUBLE_EQ(f->Abono().Saldos.Pendiente, esperado.Pendiente);
    EXPECT_DOUBLE_EQ(f->Abono().Saldos.EnMora, esperado.EnMora);
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("LblCliente"))->text(), QStringLiteral("CLIENTE : ANA PEREZ"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("LblPendiente"))->text(), QStringLiteral("85,000.00"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("LblMora"))->text(), QStringLiteral("55,000.00"));
    EXPECT_FALSE(f->mask().isEmpty());
    EXPECT_EQ(f->size(), QSize(521, 255));
    datos::TEdicionNumerica* e = f->EdicionAbono();
    EXPECT_TRUE(e->hasFocus());
    EXPECT_TRUE(e->text().isEmpty());
    // The sign and the letter are dropped while typing, so a negative payment on account cannot be
    // entered from the keyboard.
    QTest::keyClicks(e, QStringLiteral("-20000x"));
    EXPECT_EQ(e->text(), QStringLiteral("20000"));
    Pulsar(e, TeclaDe(12));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->Tag, 1);
    EXPECT_DOUBLE_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("TOTAL_ABONOS")).AsFloat(), 20000);
    EXPECT_DOUBLE_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("FaltaPorCancelar")).AsFloat(), 100000);

    // Opened again while the tender stays open: the first amount; Esc changes nothing.
    f = Abrir();
    EXPECT_EQ(f->EdicionAbono()->Valor(), M(20000));
    Pulsar(f->EdicionAbono(), TeclaDe(14));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->Tag, 0);
    EXPECT_DOUBLE_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("TOTAL_ABONOS")).AsFloat(), 20000);

    // Emptied, the edit shows 0; accepted empty, TOTAL_ABONOS is 0.
    f = Abrir();
    e = f->EdicionAbono();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("0"));
    // clear() leaves the edit truly empty, which Backspace does not, as it ends in "0". Accepting
    // in that state stores 0 and brings the amount to pay back to 80000.
    e->clear();
    Pulsar(e, TeclaDe(12));
    EXPECT_EQ(f->Tag, 1);
    EXPECT_DOUBLE_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("TOTAL_ABONOS")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(captura_.CdsMaestro.FieldByName(QStringLiteral("FaltaPorCancelar")).AsFloat(), 80000);
}

}  // namespace
