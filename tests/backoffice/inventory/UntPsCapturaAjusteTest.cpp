// The count and cost adjustment screens and the re-posting offscreen through
// the menu on copies of the shared install: a count through the picker and
// the count dialog, stored and printed to a PDF, the dialog's and the
// header's checks, a line the database refuses, leaving without a trace
// beside another screen's pending work, a shortage, the barcode count sheet;
// the cost adjustment's codes, values and re-costing, and its failure; the
// re-posting's tree, date, choices, progress and failure.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/Reafectacion.h"
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteCosto.h"
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteFisico.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "backoffice/inventory/UntPsReafectacion.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "platform/Mensajes.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/UntImpresorFormas.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <map>

using namespace datos;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Fixture for the count screen. Modal dialogs hold the caller until they close, so each helper
// queues what to do inside a dialog before it sends the key that opens it. Uncommitted lines are
// read with Propias through the screen's own transaction, while Valor and Filas show what other
// transactions can see.
class Ajuste : public prueba::PruebaCaptura {
protected:
    void SetUp() override {
        PruebaCaptura::SetUp();
        // Five units of PANELA at 100 ten days ago; ARROZ has no stock and no cost.
        Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), Dia(-10), 5));
        Ejecutar(QStringLiteral("UPDATE LISTA_DOCUMENTOS SET FORMATO_IMPRESION = 11 WHERE TIPO = 'IF'"));
    }
    // ISO text can be placed straight between the quotes of an SQL literal, and counting from
    // today keeps the movements the same number of days old whenever the tests run. Negative days
    // lie in the past.
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }
    // The screen of option 1268 with the type chosen and the lines started.
    TFrmPsCapturaDocumentosAjusteFisico* Abrir(const QString& tipo = QStringLiteral("IF")) {
        // An empty tipo leaves the type unchosen, for the tests that go through the header step by
        // step themselves.
        return AbrirCaptura<TFrmPsCapturaDocumentosAjusteFisico>(1268, tipo);
    }
    // The next picker chooses the product and its count dialog gets what
    // dialogo does (the count typed by default); abierto tells whether the
    // dialog was still open after it.
    void ElegirYContar(int codigo, std::function<void(TFrmPsConteoFisico&)> dialogo, bool* abierto = nullptr) {
        // The timer fires in the event loop the picker starts, so this call must come right before
        // whatever opens the picker. If events run earlier, the active modal widget is not the
        // picker and the lambda returns without acting. The captures are copies because this
        // function has returned by then; only abierto points at the caller's variable, which must
        // live until the picker closes.
        QTimer::singleShot(0, [codigo, dialogo, abierto] {
            auto* l = qobject_cast<TFrmPsListaProductos*>(QApplication::activeModalWidget());
            if (!l)
                return;
            // Elegir receives no product, so the wanted one has to be the current row before it is
            // called.
            l->Productos().Locate(QStringLiteral("CODIGO"), {codigo});
            // Queued before Elegir, which opens the count dialog and does not come back until that
            // dialog is closed. Placed after it, this step would find nothing to act on.
            QTimer::singleShot(0, [dialogo, abierto] {
                auto* d = qobject_cast<TFrmPsConteoFisico*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                dialogo(*d);
                // Read before the reject below, which would make it false in every case.
                if (abierto)
                    *abierto = d->isVisible();
                // A dialog left open would keep its event loop running and the test would never go
                // on.
                if (d->isVisible())
                    d->reject();
            });
            l->Elegir();
        });
    }
    // A counted line: the picker opened by the name's first letters.
    void Contar(TFrmPsCapturaDocumentosAjusteFisico* f, int codigo, const QString& conteo, const QString& costo = {}) {
        // The cost is typed only while the dialog is still there. PANELA has a cost, so its dialog
        // closes on the count alone; ARROZ has none and waits for costo.
        ElegirYContar(codigo, [conteo, costo](TFrmPsConteoFisico& d) {
            Escribir(d.EdtConteo(), conteo);
            if (!costo.isEmpty() && d.isVisible())
                Escribir(d.EdtCosto(), costo);
        });
        TDBCaptura* g = f->ViewCaptura();
        QLineEdit* e = g->InplaceEditor();
        // A failed assertion here ends only this helper, not the test that called it. The picker
        // action is already queued by then.
        ASSERT_TRUE(e && e->isVisible());
        QTest::keyClicks(e, Inicio(codigo));
        Tecla(g, Qt::Key_Return);
    }
    // Rows of the screen's own transaction (not yet committed).
    QStringList Propias(TFrmPsCapturaAjuste* f, const QString& sql) {
        // Going through the screen's own transaction is what makes its unposted document visible;
        // the same SELECT through Valor counts 0 rows until the document is finished.
        fb::Query q(f->Datos().Base(), f->Datos().Transaccion(), sql);
        QStringList r;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << q.FieldAt(i).AsString();
            // One string per row with the columns parted by bars, so that whole results compare as
            // a list. A column without a value leaves an empty piece, as in "-41|1500|0|".
            r << v.join(u'|');
        }
        q.Close();
        return r;
    }

    // The barcode sheet's total, copied just before the sheet closes because the test checks it
    // after the window has gone.
    QString total_;
};

// Follows one document from the empty header to the stored rows and the PDF. It reads the lines
// twice, first inside the screen's transaction and then from outside, to show that the commit
// happens only when the user confirms the end.
TEST_F(Ajuste, UnConteoSeCapturaGuardaEImprime) {
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    // The option opens the screen with the count types, closed to lines.
    QPointer<TFrmPsCapturaDocumentosAjusteFisico> f = Abrir(QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), u"Ajuste por inventario");
    ASSERT_EQ(f->CmbTipo()->count(), 1);
    EXPECT_EQ(f->CmbTipo()->itemText(0), u"IF");
    EXPECT_FALSE(f->ViewCaptura()->isEnabled());
    EXPECT_TRUE(f->MnuOrdenarNombre()->isChecked());
    f->CmbTipo()->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, so after changing the index
    // from code the test calls TipoElegido itself.
    f->TipoElegido(0);
    EXPECT_EQ(f->EdtConsecutivo()->text(), u"00000001");
    // The number is proposed from LISTA_DOCUMENTOS and stays locked. It opens for typing only when
    // the proposed one turns out to be taken, which the next test covers.
    EXPECT_FALSE(f->EdtConsecutivo()->isEnabled());
    EXPECT_EQ(f->EdtConcepto()->text(), u"AJUSTE POR INVENTARIO FISICO");
    f->EntrarLineas();
    prueba::Esperar();
    ASSERT_TRUE(f->ViewCaptura()->isEnabled());

    Contar(f, 101, QStringLiteral("3"));
    EXPECT_EQ(f->Documento().LineasGrabadas(), 1);
    // A product without cost keeps the dialog until one is typed.
    bool abierto = false;
    // Written out instead of using Contar because the dialog must be seen to stay open between
    // entries: after the count, since ARROZ has no cost, and again after a cost of 0. The last
    // entry, 250, closes it.
    ElegirYContar(
        100,
        [](TFrmPsConteoFisico& d) {
            Escribir(d.EdtConteo(), QStringLiteral("2"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.EdtCosto()->isEnabled());
            Escribir(d.EdtCosto(), QStringLiteral("0"));
            EXPECT_TRUE(d.isVisible());
            Escribir(d.EdtCosto(), QStringLiteral("-250"));
            Escribir(d.EdtCosto(), QStringLiteral("250"));
        },
        &abierto);
    QTest::keyClicks(f->ViewCaptura()->InplaceEditor(), QStringLiteral("AR"));
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    // abierto also starts as false, so it is the ARROZ row read next that shows the dialog was
    // really filled in.
    EXPECT_FALSE(abierto);
    // CANTIDAD is the count less the stock held: 3 - 5 = -2 for PANELA, an exit (S), and 2 - 0 = 2
    // for ARROZ, an entry (E). VALOR_TOTAL stays positive, with 2 x 100 = 200 and 2 x 250 = 500.
    // CONSECUTIVO gives the order of capture.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CODIGO, CONTEO, CANTIDAD, CLASE, PRECIO_UNITARIO, VALOR_TOTAL FROM "
                                        "TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("101|3|-2|S|100|200"), QStringLiteral("100|2|2|E|250|500")}));
    // Nothing is stored before finishing.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");

    // The answer must be in place before the key is sent, because the question is asked and
    // answered while Return is still being handled.
    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    // Return on a line that holds no product asks whether the document is finished instead of
    // opening the picker.
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    // The screen is destroyed once its document is stored. QPointer turns null at that moment,
    // where a plain pointer would dangle.
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(mensajes_.contains(QStringLiteral("Confirmación | ¿Terminó el documento?")))
        << mensajes_.join(u'\n').toStdString();
    // The document key is the type padded to four characters followed by the eight-digit number,
    // hence the two spaces after IF.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CODIGO, CANTIDAD, CLASE FROM TRANSACCIONES_INVENTARIO WHERE "
                                   "TIPO = 'IF' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("IF  00000001|101|-2|S"), QStringLiteral("IF  00000001|100|2|E")}));
    // The product totals now agree with the counts: PANELA has 5 in and 2 out, leaving 3, and
    // ARROZ has 2 in and none out.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, ENTRADAS, SALIDAS FROM PRODUCTO WHERE CODIGO IN (100, 101) "
                                   "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("100|2|0"), QStringLiteral("101|5|2")}));
    // The type's next number moves on only with a stored document; the tests that fail or leave
    // find it still at 00000001.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000002");
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const char* esperado : {"00000001", "PANELA", "ARROZ"})
        EXPECT_TRUE(texto.contains(QLatin1String(esperado))) << esperado << "\n" << texto.toStdString();
}

// Checks the count in both places where it can be typed, the dialog and the grid, and then the
// header's number and date. The first screen stays open with its uncommitted line while the second
// one meets the number conflict.
TEST_F(Ajuste, ComprobacionesDelConteoYDelNumero) {
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    const struct {
        const char* tecleado;
        const char* mensaje;
    } casos[] = {{"-4", "Error | El conteo no puede ser negativo"},
                 {"abc", "Error | En campo solo permite valores numericos"},
                 {"", "Error | En campo solo permite valores numericos"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        // Emptied for each case so that the comparison below also proves no second message
        // appeared.
        mensajes_.clear();
        bool abierto = false;
        QString valor;
        ElegirYContar(
            101,
            [&c, &valor](TFrmPsConteoFisico& d) {
                // Clearing first makes the empty case send a truly empty field rather than the
                // text the dialog opened with.
                d.EdtConteo()->clear();
                Escribir(d.EdtConteo(), QLatin1String(c.tecleado));
                // Taken inside the lambda, while the dialog is open, to see the value the check
                // left in the field.
                valor = d.EdtConteo()->text();
            },
            &abierto);
        // Opens the picker directly and returns only when it and the count dialog have closed, so
        // valor and abierto are filled in by the next line. The helper rejects the dialog that was
        // left waiting, which is why no line is written.
        f->MostrarLista();
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(c.mensaje)});
        // The count became 0 and the dialog waited for the right one.
        EXPECT_EQ(valor, u"0");
        EXPECT_TRUE(abierto);
    }
    // Given up, the line holds no product and nothing was written.
    EXPECT_FALSE(f->Documento().LineaConProducto());
    EXPECT_EQ(f->Documento().LineasGrabadas(), 0);

    // A count typed into the grid passes the same checks.
    Contar(f, 101, QStringLiteral("4"));
    TClientDataSet& c = f->Documento().CdsCaptura;
    // Once a count is accepted the capture moves on to a new line, so the cursor has to go back to
    // PANELA before its cell can be edited.
    ASSERT_TRUE(c.Locate(QStringLiteral("CODIGO"), {101}));
    TDBCaptura* g = f->ViewCaptura();
    // Column 1 of the grid holds the count.
    g->SetSelectedIndex(1);
    g->EntrarCelda();
    mensajes_.clear();
    Escribir(g, QStringLiteral("-1"));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | El conteo no puede ser negativo")});
    Escribir(g, QStringLiteral("6"));
    // Still a single row: the edit replaced the count of 4 instead of adding a line, and the
    // quantity was worked out again as 6 - 5 = 1. The refused -1 left nothing behind.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CONTEO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")),
              QStringList{QStringLiteral("6|1")});

    // A number in use.
    Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, CANTIDAD, TIPO) VALUES ('IF  00000001', '%1', 1, 1, 100, 1, 0, 'IF')")
                 .arg(Dia(-3)));
    // Opened without a type because the check under test runs on the way through the header,
    // before the lines start.
    auto* h = Abrir(QString());
    ASSERT_NE(h, nullptr);
    h->CmbTipo()->setCurrentIndex(0);
    h->TipoElegido(0);
    mensajes_.clear();
    // Leaving the date, as the user does.
    h->EdtFecha()->setFocus();
    // The focus has to arrive in the date field before it can leave it, so the events are let
    // through between the two moves.
    prueba::Esperar();
    h->EdtConcepto()->setFocus();
    prueba::Esperar();
    EXPECT_EQ(
        mensajes_,
        QStringList{QStringLiteral("Error | El documento 'IF  00000001' ya existe. Debe digitar otro consecutivo.")});
    // The message asks for another number, so the field that was locked must now accept one.
    EXPECT_TRUE(h->EdtConsecutivo()->isEnabled());
    // The date guards of the header.
    mensajes_.clear();
    (void)h->ValidarContraFechaInicial(QDate(2019, 12, 31));
    // The date tried is one day before the initial one, the nearest date that must be refused.
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Advertencia | No puede seleccionar una fecha anterior a la inicial")});
}

// A line whose post failed was dropped without a word.
TEST_F(Ajuste, UnaLineaRechazadaMuestraElErrorYQueda) {
    // The exception is created first because the trigger below names it, and Firebird resolves the
    // name when the trigger is created.
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_LINEA_PRUEBA 'Linea rechazada por la prueba'"));
    // Only product 100 is refused, so the same screen can go on afterwards and store a line of
    // product 101.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TI_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS BEGIN IF "
                       "(NEW.CODIGO = 100) THEN EXCEPTION E_LINEA_PRUEBA; END"));
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    mensajes_.clear();
    Contar(f, 100, QStringLiteral("2"), QStringLiteral("300"));
    // Exactly one message, and front() below needs at least one.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(u"Error | ")) << mensajes_.front().toStdString();
    // Only the exception's own text is looked for, since Firebird surrounds it with lines of its
    // own.
    EXPECT_TRUE(mensajes_.front().contains(u"Linea rechazada por la prueba")) << mensajes_.front().toStdString();
    TClientDataSet& c = f->Documento().CdsCaptura;
    // The refused line stays current with its product and count, so the user can correct or delete
    // it without typing it again.
    EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);
    EXPECT_EQ(c.FieldByName(QStringLiteral("CONTEO")).AsFloat(), 2);
    EXPECT_EQ(f->LblNombre()->text(), u"ARROZ");
    // Read inside the screen's own transaction, so an empty result means the refused insert left
    // no row there, not merely that nothing was committed.
    EXPECT_TRUE(Propias(f, QStringLiteral("SELECT CODIGO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")).isEmpty());
    // Deleted, it leaves a line to go on with.
    Responder(QList<int>{mrOk});
    // Ctrl+D deletes the current line after a confirmation, answered here with mrOk.
    Tecla(f->ViewCaptura(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(f->Documento().LineaConProducto());
    Contar(f, 101, QStringLiteral("5"));
    // A count equal to the stock is still a line, with quantity 5 - 5 = 0. It also shows that the
    // screen's transaction remains usable after the refused insert.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CODIGO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")),
              QStringList{QStringLiteral("101|0")});
}

// Two transactions are open side by side: the screen's own and another one holding an uncommitted
// row in UNIDAD. Leaving must undo only the first, and finishing must commit only the first.
TEST_F(Ajuste, SalirOTerminarDejanIntactaLaObraDeOtraPantalla) {
    Principal();
    // Stands in for another open screen with unsaved work; its row 77 stays invisible to Valor
    // until Confirmar.
    TTransaccionPantalla otra(DMGlobal());
    fb::Query(otra.Base(), otra.Transaccion(),
              QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (77, 'CAJA', 'Unidad')"))
        .ExecQuery();
    QPointer<TFrmPsCapturaDocumentosAjusteFisico> f = Abrir();
    ASSERT_TRUE(f);
    Contar(f, 101, QStringLiteral("1"));
    Contar(f, 101, QStringLiteral("2"));
    // Counting a product twice gives two lines; the grid does not merge them as the barcode sheet
    // does with its scans.
    ASSERT_EQ(f->Documento().LineasGrabadas(), 2);
    // Escape leaves no row behind.
    ResponderSegun({{QStringLiteral("Esta seguro"), mrYes}});
    // Escape asks for confirmation first; the yes prepared above lets the screen close and drop
    // its lines.
    Tecla(f->ViewCaptura(), Qt::Key_Escape);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Confirmación | Esta seguro que desea salir de la captura del documento")));
    // A captured line could leave a trace in three places, checked one after the other: the
    // movements, the document's header row and the product's exit total.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTO_TRANSACCION WHERE DOCUMENTO STARTING 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT SALIDAS FROM PRODUCTO WHERE CODIGO = 101")), u"0");

    // Finishing commits this document only.
    f = Abrir();
    ASSERT_TRUE(f);
    Contar(f, 101, QStringLiteral("4"));
    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"1");
    // Still 0 after the count has been committed, so the other transaction's row was not carried
    // along with it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"0");
    otra.Confirmar();
    // Becoming 1 now proves the pending row survived; had the screen rolled it back, confirming
    // would have nothing to store.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"1");
}

// A back-dated count can break stock that was used later. Ten days ago 5 units came in and two
// days ago 4 went out. Counting 0 as of five days ago takes out the 5 held on that day, so the
// balance would end at 5 - 5 - 4 = -4, and with stock control on the document is refused.
TEST_F(Ajuste, UnFaltanteListaElArticuloYNoGuardaNada) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
    // Dated after the document, so it does not alter the stock the count is compared with but does
    // need those units later on.
    Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES "
                            "('SB  00000090', '%1', 1, 1, 101, 1, 'S', 4, 100, 400, 'SB', 'PANELA')")
                 .arg(Dia(-2)));
    // Not opened through Abrir, because that starts the lines and the date has to be set before
    // them.
    auto* f = AbrirPantalla<TFrmPsCapturaDocumentosAjusteFisico>(1268);
    ASSERT_NE(f, nullptr);
    f->CmbTipo()->setCurrentIndex(0);
    f->TipoElegido(0);
    f->EdtFecha()->setDate(QDate::currentDate().addDays(-5));
    // Leaving the date field runs its checks; a false here would mean the date was refused and the
    // rest of the test has no basis.
    ASSERT_TRUE(f->SalirFecha());
    f->EntrarLineas();
    prueba::Esperar();
    Contar(f, 101, QStringLiteral("0"));
    QStringList lista;
    // Queued ahead of Return, which asks the question and then opens the shortage list before
    // coming back.
    QTimer::singleShot(0, [&lista] {
        auto* d = qobject_cast<TFrmPsSinExistencia*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The rows are copied while the dialog exists; accepting it below ends its event loop and
        // lets Return finish.
        TClientDataSet& filas = d->CdsSinExistencia();
        for (filas.First(); !filas.Eof(); filas.Next())
            lista << filas.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                         filas.FieldByName(QStringLiteral("CANTIDAD")).AsString();
        d->BtnAceptar()->click();
    });
    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    // The quantity listed is the 5 units the adjustment would take out, not the balance of -4. A
    // list that never opened would leave lista empty and fail here.
    EXPECT_EQ(lista, QStringList{QStringLiteral("PANELA|5")});
    EXPECT_TRUE(f->isVisible());
    // The screen keeps its line for correction, while nothing is committed and the number is not
    // used up.
    EXPECT_EQ(f->Documento().LineasGrabadas(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000001");
}

// The sheet turns scans into counted lines: each scan adds one to its product, an unknown code is
// reported and not counted, and closing the sheet replaces the screen's lines with one per
// product.
TEST_F(Ajuste, LaPlanillaCuentaPorCodigoDeBarras) {
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    Contar(f, 100, QStringLiteral("9"), QStringLiteral("10"));
    // The sheet scans its barcodes, then closes from its menu.
    auto escanear = [this](QStringList codigos) {
        // Queued like the picker actions, before Ctrl+A opens the sheet and holds the test until
        // it closes. The codes are copied because the timer runs after escanear has returned.
        QTimer::singleShot(0, [this, codigos] {
            auto* p = qobject_cast<TFrmPsPlanillaInFisico*>(QApplication::activeModalWidget());
            if (!p)
                return;
            EXPECT_EQ(p->windowTitle(), u"   Planilla de captura por código de barras");
            for (const QString& c : codigos) {
                // The editor is asked for again for each code, since every Return ends the entry
                // in the cell before it.
                QLineEdit* e = p->GrdPlanilla()->InplaceEditor();
                ASSERT_TRUE(e && e->isVisible()) << c.toStdString();
                QTest::keyClicks(e, c);
                Tecla(p->GrdPlanilla(), Qt::Key_Return);
            }
            // Has to come before the close, after which the label should no longer be read.
            total_ = p->LblTotal()->text();
            p->MnuCerrar()->trigger();
        });
    };
    ResponderSegun({{QStringLiteral("Al abrir la planilla"), mrYes}});
    // The unknown 999 sits in the middle of the series to show that the scans after its error
    // still count: five good ones out of six.
    escanear({QStringLiteral("7700101"), QStringLiteral("7700101"), QStringLiteral("999"), QStringLiteral("7700101"),
              QStringLiteral("7700101"), QStringLiteral("7700101")});
    // Ctrl+A asks first because the lines already counted will be erased, then opens the sheet.
    Tecla(f->ViewCaptura(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Confirmación | Al abrir la planilla de captura se borrarán los "
                                          "registros existentes.\r¿Desea continuar?")))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Error | El código de barras 999 no existe en la cartilla de productos.")))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(total_, u"5.00");
    // The line counted before is gone; one line for the five scans.
    const QString sql = QStringLiteral(
        "SELECT CODIGO, CONTEO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = "
        "'IF' ORDER BY CODIGO");
    // Five scans give a count of 5 against a stock of 5, so the quantity is 0. The 9 units of
    // ARROZ counted before are gone.
    EXPECT_EQ(Propias(f, sql), QStringList{QStringLiteral("101|5|0")});

    // Opened again it keeps its rows, and closing rebuilds the lines from all of them.
    escanear({QStringLiteral("7700100")});
    Tecla(f->ViewCaptura(), Qt::Key_A, Qt::ControlModifier);
    // The five earlier scans plus this one, which shows the sheet kept its rows between openings.
    EXPECT_EQ(total_, u"6.00");
    EXPECT_EQ(Propias(f, sql), (QStringList{QStringLiteral("100|1|1"), QStringLiteral("101|5|0")}));
    EXPECT_EQ(f->Documento().LineasGrabadas(), 2);
}

// ---- The cost adjustment ----------------------------------------------------------------------

class Costo : public Ajuste {
protected:
    // The screen of option 1269, its document dated five days ago (after
    // the entry of PANELA), its lines open.
    TFrmPsCapturaDocumentosAjusteCosto* AbrirCosto() {
        auto* f = AbrirCaptura<TFrmPsCapturaDocumentosAjusteCosto>(1269);
        if (!f)
            return f;
        // The type is looked up by its text, so the test does not depend on its place in the list.
        // The check below is an expectation because an assertion cannot be used in a function that
        // returns a value.
        const int i = f->CmbTipo()->findText(QStringLiteral("AC"));
        EXPECT_GE(i, 0);
        f->CmbTipo()->setCurrentIndex(i);
        f->TipoElegido(i);
        // Set before the lines open, so that the adjustment works on the cost PANELA had on that
        // date: 5 units at 100, or 500.
        f->EdtFecha()->setDate(QDate::currentDate().addDays(-5));
        f->EntrarLineas();
        prueba::Esperar();
        return f;
    }
    // The next picker chooses PANELA and the calculation dialog gets what
    // dialogo does.
    void ElegirYCalcular(std::function<void(TFrmPsCalculoAjuste&)> dialogo) {
        // The same two queued steps as in ElegirYContar: the outer one acts on the picker and the
        // inner one, queued before Elegir blocks, on the calculation dialog.
        QTimer::singleShot(0, [dialogo] {
            auto* l = qobject_cast<TFrmPsListaProductos*>(QApplication::activeModalWidget());
            if (!l)
                return;
            l->Productos().Locate(QStringLiteral("CODIGO"), {101});
            QTimer::singleShot(0, [dialogo] {
                auto* d = qobject_cast<TFrmPsCalculoAjuste*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                dialogo(*d);
                // Ends the dialog's event loop when dialogo only looked at it or was refused by
                // its checks.
                if (d->isVisible())
                    d->reject();
            });
            l->Elegir();
        });
    }
    // Clicks rather than setChecked, so that the handlers of a user's click run too. The order
    // counts: choosing the percentage disables the new-value option, so the kind of value goes
    // before its direction.
    static void Elegir(std::initializer_list<QRadioButton*> opciones) {
        for (QRadioButton* r : opciones)
            r->click();
    }
};

TEST_F(Costo, LasOpcionesDelCalculoDanSuCodigoYElRecosteoSuAjuste) {
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    // Before finishing, CONTEO holds the value as typed and the quantity is 0, since a cost
    // adjustment moves no units. Finishing re-costs the product and leaves the amount of the
    // adjustment in PRECIO_UNITARIO, so both states are compared for each case.
    const struct {
        const char* caso;
        std::function<void(TFrmPsCalculoAjuste&)> opciones;
        const char* valor;
        const char* linea;   // AJUSTE_COSTO|CONTEO|CANTIDAD|CLASE before finishing
        const char* precio;  // PRECIO_UNITARIO after it: the adjustment amount
    } casos[] = {
        // 1500 x 5 - 500
        {"unitario, precio, nuevo valor",
         [](TFrmPsCalculoAjuste& d) {
             Elegir({d.RdbCostoUnitario(), d.RdbPrecio(), d.RdbNuevoValor()});
         },
         "1500", "-41|1500|0|", "7000"},
        // -(10 x 500 / 100)
        {"total, porcentaje, decremento",
         [](TFrmPsCalculoAjuste& d) {
             Elegir({d.RdbCostoTotal(), d.RdbPorcentaje(), d.RdbDecremento()});
         },
         "10", "53|10|0|", "-50"},
    };
    // Runs with the numbers the screens propose. Deleting a document's rows does not give its
    // number back, so the second case is stored as 00000002.
    int documento = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QPointer<TFrmPsCapturaDocumentosAjusteCosto> f = AbrirCosto();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), u"Ajuste al costo");
        ElegirYCalcular([&c](TFrmPsCalculoAjuste& d) {
            EXPECT_EQ(d.windowTitle(), u"Cálculo del ajuste");
            c.opciones(d);
            d.BtnAceptar()->click();
        });
        TDBCaptura* g = f->ViewCaptura();
        QTest::keyClicks(g->InplaceEditor(), Inicio(101));
        Tecla(g, Qt::Key_Return);
        // The focus waits on the adjustment.
        ASSERT_NE(g->SelectedField(), nullptr);
        // With the options accepted, the cursor already stands on the cell where the value is
        // typed, so the test writes without moving.
        EXPECT_EQ(g->SelectedField()->FieldName(), u"CONTEO");
        Escribir(g, QLatin1String(c.valor));
        EXPECT_EQ(Propias(f, QStringLiteral("SELECT AJUSTE_COSTO, CONTEO, CANTIDAD, CLASE FROM "
                                            "TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'")),
                  QStringList{QLatin1String(c.linea)});
        // This screen asks "¿Termino" without the accent the count screen uses, and the key must
        // match the text for the question to get its yes.
        ResponderSegun({{QStringLiteral("¿Termino"), mrYes}});
        Tecla(g, Qt::Key_Return);
        EXPECT_TRUE(f.isNull());
        ++documento;
        EXPECT_EQ(
            Filas(QStringLiteral("SELECT DOCUMENTO, PRECIO_UNITARIO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = "
                                 "'AC'")),
            QStringList{QStringLiteral("AC  %1|").arg(documento, 8, 10, QLatin1Char('0')) + QLatin1String(c.precio)});
        // The cost back as it was for the next case.
        Ejecutar(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'"));
    }
    // One PDF for each of the two finished documents.
    EXPECT_EQ(falsa.archivosPdf.size(), 2);
}

// Covers what the dialog allows to be combined, what the adjustment cell accepts, and how the
// choices carry over to the next line.
TEST_F(Costo, ElCalculoYElAjusteSeCompruebanYTerminanEnUno) {
    auto* f = AbrirCosto();
    ASSERT_NE(f, nullptr);
    // Kept to be compared at the end: the screen holds a single calculation dialog and shows it
    // again, which is how the last choices are still marked.
    TFrmPsCalculoAjuste* d = f->Calculo();
    mensajes_.clear();
    ElegirYCalcular([this](TFrmPsCalculoAjuste& d) {
        // Without its three choices it stays.
        d.BtnAceptar()->click();
        // Accepting with no option chosen only warns, and the dialog stays open for the steps that
        // follow.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(
            mensajes_,
            QStringList{QStringLiteral("Advertencia | Debe seleccionar las opciones para el cálculo del ajuste")});
        // A percentage leaves no new value chosen.
        Elegir({d.RdbCostoUnitario(), d.RdbPrecio(), d.RdbNuevoValor()});
        EXPECT_EQ(d.Codigo(), -41);
        // A new value makes sense only as a price, so choosing the percentage unmarks and disables
        // it. With one of the three choices missing, Codigo drops from -41 to 0 until the
        // increment is chosen.
        d.RdbPorcentaje()->click();
        EXPECT_FALSE(d.RdbNuevoValor()->isChecked());
        EXPECT_FALSE(d.RdbNuevoValor()->isEnabled());
        EXPECT_EQ(d.Codigo(), 0);
        d.RdbIncremento()->click();
        d.BtnAceptar()->click();
    });
    TDBCaptura* g = f->ViewCaptura();
    QTest::keyClicks(g->InplaceEditor(), Inicio(101));
    Tecla(g, Qt::Key_Return);
    TClientDataSet& c = f->Documento().CdsCaptura;
    EXPECT_EQ(c.FieldByName(QStringLiteral("AJUSTE_COSTO")).AsInteger(), -52);
    // Whatever the adjustment typed, it ends above zero.
    const struct {
        const char* tecleado;
        const char* mensaje;
    } casos[] = {{"0", "Error | El ajuste debe ser mayor a cero (0)."},
                 {"-5", "Información | El valor del ajuste debe ser mayor que cero."},
                 {"abc", "Error | En campo solo permite valores numericos"},
                 {"", "Error | En campo solo permite valores numericos"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tecleado);
        // After each entry the cursor may stand on another line, so the test returns to PANELA
        // before editing again.
        ASSERT_TRUE(c.Locate(QStringLiteral("CODIGO"), {101}));
        g->SetSelectedIndex(1);
        g->EntrarCelda();
        mensajes_.clear();
        // The cell still shows the 1 left by the case before. Without clearing it, the empty case
        // would send that 1 and raise no error.
        g->InplaceEditor()->clear();
        Escribir(g, QLatin1String(k.tecleado));
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(k.mensaje)});
        // Each refused value is replaced by 1, and that 1 is what the screen's transaction holds,
        // so the line never keeps a zero or negative adjustment.
        EXPECT_EQ(Propias(f, QStringLiteral("SELECT CONTEO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'")),
                  QStringList{QStringLiteral("1")});
    }
    // The next line is offered the last choices.
    bool ofrecidas = false;
    ElegirYCalcular([&ofrecidas](TFrmPsCalculoAjuste& d) {
        // Starts as false, so a true also proves the dialog opened. Nothing is accepted here and
        // the helper rejects the dialog.
        ofrecidas =
            d.RdbCostoUnitario()->isChecked() && d.RdbPorcentaje()->isChecked() && d.RdbIncremento()->isChecked();
    });
    f->MostrarLista();
    EXPECT_TRUE(ofrecidas);
    EXPECT_EQ(d, f->Calculo());
}

TEST_F(Costo, UnRecosteoQueFallaMuestraElErrorYNoGuardaNada) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_REAFECTACION_PRUEBA 'Reafectacion rechazada'"));
    // Refuses updates only, so the line goes in normally while it is captured and the failure
    // comes when the re-costing writes to it at the end.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TI_AC_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE UPDATE AS BEGIN IF "
                       "(NEW.TIPO = 'AC') THEN EXCEPTION E_REAFECTACION_PRUEBA; END"));
    auto* f = AbrirCosto();
    ASSERT_NE(f, nullptr);
    ElegirYCalcular([](TFrmPsCalculoAjuste& d) {
        Elegir({d.RdbCostoTotal(), d.RdbPrecio(), d.RdbIncremento()});
        d.BtnAceptar()->click();
    });
    TDBCaptura* g = f->ViewCaptura();
    QTest::keyClicks(g->InplaceEditor(), Inicio(101));
    Tecla(g, Qt::Key_Return);
    Escribir(g, QStringLiteral("300"));
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}});
    Tecla(g, Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    // Searched for among all the messages because the question about finishing is recorded as
    // well.
    EXPECT_TRUE(std::any_of(mensajes_.begin(), mensajes_.end(), [](const QString& m) {
        return m.startsWith(u"Error | ") && m.contains(u"Reafectacion rechazada");
    })) << mensajes_.join(u'\n').toStdString();
    // The progress panel is shown only while the re-costing runs and must be put away after a
    // failure too.
    EXPECT_FALSE(f->PnlProgreso()->isVisible());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'AC'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'AC'")), u"00000001");
    // The line stays in the screen while the database has none of it and the number remains free,
    // so the user can try again.
    EXPECT_EQ(f->Documento().LineasGrabadas(), 1);
}

// ---- The re-posting ---------------------------------------------------------------------------

class Reposteo : public Ajuste {
protected:
    void SetUp() override {
        Ajuste::SetUp();
        // Last year, so the whole set of movements lies in the past whatever day the tests run. It
        // is set before the loop, which builds the statements from it.
        anio_ = QDate::currentDate().year() - 1;
        for (const QString& s : prueba::SentenciasAnioMovimientos(anio_))
            Ejecutar(s);
    }
    // Option 1245 as the menu opens it (modal), what enDialogo does on it.
    void Reafectar(std::function<void(TFrmPsReafectacion&)> enDialogo) {
        TFrmPsPrincipal* p = Principal();
        ASSERT_NE(p, nullptr);
        // The checks passed in enDialogo run only if the dialog appears; without this flag a
        // dialog that never opened would let the test pass.
        bool visto = false;
        prueba::EnModal([&visto, enDialogo](QWidget* w) {
            auto* d = qobject_cast<TFrmPsReafectacion*>(w);
            if (!d)
                return;
            visto = true;
            enDialogo(*d);
            if (d->isVisible())
                d->reject();
        });
        OpcionSeleccionada = 1245;
        // The call holds until the dialog closes, so the action is queued above. A modal option
        // leaves no screen to return, hence the null pointer.
        EXPECT_EQ(p->AbrirOpcion(1245), nullptr);
        prueba::Esperar();
        EXPECT_TRUE(visto);
    }
    // The node of a product, or of "Todos los articulos" (-1), checked as a user does.
    static void Marcar(TFrmPsReafectacion& d, const QString& clave) {
        TQvcxDBTreeList* a = d.TrvArticulos();
        QTreeWidgetItem* n = a->Nodo(clave);
        ASSERT_NE(n, nullptr) << clave.toStdString();
        // The space key acts on the current item of the focused tree, so both are set first. It
        // toggles the mark, and a second call on the same node would take it off.
        a->setFocus();
        a->setCurrentItem(n);
        QTest::keyClick(a, Qt::Key_Space);
    }
    // Hides the inherited Inicio that takes a product code; inside this fixture the name means the
    // first day of the year of the movements.
    QDate Inicio() const { return QDate(anio_, 1, 1); }
    int anio_ = 0;
};

TEST_F(Reposteo, ElDialogoMuestraElArbolYLaFechaYCancelarNoHaceNada) {
    // The costs before anything is opened, compared at the end after all three ways of closing the
    // dialog.
    const QStringList antes = Filas(prueba::ConsultaCostosSalidas());
    Reafectar([this](TFrmPsReafectacion& d) {
        EXPECT_EQ(d.windowTitle(), u"Reafectación de inventario");
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        TQvcxDBTreeList* a = d.TrvArticulos();
        ASSERT_EQ(a->topLevelItemCount(), 1);
        QTreeWidgetItem* todos = a->topLevelItem(0);
        EXPECT_EQ(todos->text(0), u"Todos los articulos");
        ASSERT_EQ(todos->childCount(), 1);
        QTreeWidgetItem* alimentos = todos->child(0);
        EXPECT_EQ(alimentos->text(0), u"ALIMENTOS");
        EXPECT_TRUE(todos->isExpanded() && alimentos->isExpanded());
        QStringList productos;
        for (int i = 0; i < alimentos->childCount(); ++i)
            productos << alimentos->child(i)->text(0) + u'|' + alimentos->child(i)->text(1) + u'|' +
                             alimentos->child(i)->text(2);
        // Name with its unit, reference and barcode, in order of name. ANCHETA has neither of the
        // last two, so its bars stand alone.
        EXPECT_EQ(productos,
                  (QStringList{QStringLiteral("ANCHETA [UNIDAD]||"), QStringLiteral("ARROZ [UNIDAD]|R-100|7700100"),
                               QStringLiteral("PANELA [UNIDAD]|R-101|7700101")}));
        EXPECT_EQ(d.DtpFecha()->date(), QDate::currentDate());
        // A date before the initial period takes the initial one.
        mensajes_.clear();
        d.DtpFecha()->setDate(QDate(2019, 12, 31));
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | En la fecha seleccionada 31/12/2019 no existe "
                                                        "información.\rSe tomará la fecha Inicial de labor de la "
                                                        "empresa")});
        // The date is replaced and not merely complained about, so the dialog never keeps one from
        // before the initial period.
        EXPECT_EQ(d.DtpFecha()->date(), QDate(2020, 1, 1));
        // Everything is marked before leaving, so that a cancel that started the work by mistake
        // would show in the costs.
        Marcar(d, QStringLiteral("-1"));
        d.BtnCancelar()->click();
    });
    // Escape in the tree or in the date closes it the same way.
    for (const bool enArbol : {true, false})
        Reafectar([enArbol](TFrmPsReafectacion& d) {
            Marcar(d, QStringLiteral("-1"));
            // The cast gives both branches a common type, which the conditional operator needs for
            // two different widget classes.
            QWidget* w = enArbol ? static_cast<QWidget*>(d.TrvArticulos()) : d.DtpFecha();
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible()) << enArbol;
        });
    EXPECT_EQ(Filas(prueba::ConsultaCostosSalidas()), antes);
    // A real re-posting turns this movement's class into S, as the next test shows, so an E here
    // confirms that none took place.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLASE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'SB  00000103'")),
              u"E");
}

TEST_F(Reposteo, LosProductosMarcadosSeRecosteanConSuAvance) {
    const QStringList antes = Filas(prueba::ConsultaCostosSalidas());
    QString barra;
    // The bar at its end as the success is told.
    plataforma::InstalarRespondedor([this, &barra](const plataforma::Mensaje& m) {
        // This responder takes the place of the fixture's usual one, so it has to record the
        // messages itself.
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        // The message is answered without a window of its own, so the active modal widget is still
        // the dialog and its bar can be read at that very moment.
        if (auto* d = qobject_cast<TFrmPsReafectacion*>(QApplication::activeModalWidget()))
            barra = QStringLiteral("%1/%2").arg(d->PrgReafectacion()->value()).arg(d->PrgReafectacion()->maximum());
        // Gives the answer of the message's default button.
        return m.resultados.value(m.porDefecto);
    });
    Reafectar([this](TFrmPsReafectacion& d) {
        d.DtpFecha()->setDate(Inicio());
        Marcar(d, QStringLiteral("5-100-1"));
        d.BtnReafectar()->click();
    });
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | El proceso de reafectación termino con exito")});
    EXPECT_EQ(barra, u"5/5");
    // Only the three exits of product 100 take new costs. The fourth row belongs to product 101,
    // which was not marked, and must equal its value from before.
    EXPECT_EQ(Filas(prueba::ConsultaCostosSalidas()),
              (QStringList{QStringLiteral("SB  00000101|100|50"), QStringLiteral("SB  00000102|100|65"),
                           QStringLiteral("SB  00000103|100|65"), antes.value(3)}));
    // The movement that was an entry of a negative quantity is now an exit, valued at -1 x 65 =
    // -65.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, CLASE, VALOR_TOTAL FROM TRANSACCIONES_INVENTARIO WHERE "
                                   "DOCUMENTO = 'SB  00000103'")),
              QStringList{QStringLiteral("-1|S|-65")});

    // "Todos los articulos" re-costs every product.
    mensajes_.clear();
    Reafectar([this](TFrmPsReafectacion& d) {
        d.DtpFecha()->setDate(Inicio());
        Marcar(d, QStringLiteral("-1"));
        d.BtnReafectar()->click();
    });
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | El proceso de reafectación termino con exito")});
    // Product 101, left alone the first time, now gets its cost as well.
    EXPECT_EQ(Filas(prueba::ConsultaCostosSalidas()).value(3), u"SB  00000104|101|10");
}

TEST_F(Reposteo, UnSaldoQueFallaSeMuestraYNoCambiaNada) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_SALDOS_PRUEBA 'Saldos rechazados'"));
    // The balance fails only for product 101 on the first day of a month; product 100 gets
    // through. That makes the comparison at the end a test of the whole run being undone, not only
    // the part that failed.
    Ejecutar(
        QStringLiteral("ALTER PROCEDURE SALDOS (CODIGO INTEGER, SUBCODIGO INTEGER, FECHA DATE) AS BEGIN IF "
                       "(CODIGO = 101 AND EXTRACT(DAY FROM FECHA) = 1) THEN EXCEPTION E_SALDOS_PRUEBA; END"));
    // Takes every movement with its quantity, class, value and cost, since the re-posting can
    // change all of these and not just the cost.
    const QString consulta = QStringLiteral(
        "SELECT DOCUMENTO, CANTIDAD, CLASE, VALOR_TOTAL, COSTO_UNITARIO FROM "
        "TRANSACCIONES_INVENTARIO ORDER BY DOCUMENTO");
    const QStringList antes = Filas(consulta);
    bool abierto = false;
    Reafectar([this, &abierto](TFrmPsReafectacion& d) {
        d.DtpFecha()->setDate(Inicio());
        Marcar(d, QStringLiteral("-1"));
        // Emptied after the date and the mark are set, so that only messages from the re-posting
        // itself are counted.
        mensajes_.clear();
        d.BtnReafectar()->click();
        // Read here because Reafectar rejects a dialog that is still open as soon as this lambda
        // returns.
        abierto = d.isVisible();
        // After the failure the tree must accept marks again, so the user can change the choice
        // and retry.
        EXPECT_TRUE(d.TrvArticulos()->isEnabled());
    });
    EXPECT_TRUE(abierto);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(u"Error | ")) << mensajes_.front().toStdString();
    EXPECT_TRUE(mensajes_.front().contains(u"Saldos rechazados")) << mensajes_.front().toStdString();
    EXPECT_EQ(Filas(consulta), antes);
}

}  // namespace
