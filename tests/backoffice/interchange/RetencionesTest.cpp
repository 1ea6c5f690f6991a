// The withholdings and the cash-withdrawal concepts catalogs offscreen
// through the main menu on copies of the shared install: the withholding's
// form arranged by kind, its entry rules, delete, print, the screen's own
// "Cancelar"; the concepts' empty delete and the till's withdrawal reading
// a new concept; two clients creating at once on the loopback server.
#include "backoffice/interchange/UntPsCartillaConceptos.h"
#include "backoffice/interchange/UntPsCartillaImpuestos.h"

#include "backoffice/core/DespachoPantallas.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/shift/RetiroParcial.h"
#include "ui_UntPsDetalleCartillaConceptos.h"
#include "ui_UntPsDetalleCartillaImpuestos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Elegir;
using prueba::Esperar;

// Messages are recorded as "title | text", and the tests compare the whole mensajes_ list, so a
// second dialog or another title fails them as much as a changed text does.
const QString kConfirmacion = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");

// The tests open a catalog with Lista, find its form with Detalle or Crear, fill it through
// Teclear and Elegir, and check the outcome with SQL through Valor and Filas. Messages gather in
// mensajes_ across the steps of a test, so one that checks a second message clears the list first.
class Retenciones : public prueba::PruebaBackroom {
protected:
    // Emptying both catalogs makes codes and counts predictable: the first row created gets code
    // 1. PORCENTAJE_CREE is set to 0.8 because the self-withholding test expects that figure in
    // the rate without typing it.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Ejecutar(QStringLiteral("DELETE FROM IMPUESTOS"));
        Ejecutar(QStringLiteral("DELETE FROM CONCEPTOS_RETIRO"));
        Ejecutar(QStringLiteral("UPDATE ALMACEN SET PORCENTAJE_CREE = 0.8"));
    }
    // One row for each arrangement of the form: kind 1 has a base and shows two "Rubro" accounts,
    // kind 4 has no base and shows eight accounts. Moving the cursor from the first to the second
    // must therefore rearrange the detail.
    void DosRetenciones() {
        Ejecutar(
            QStringLiteral("INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, "
                           "IMP_TARIFA, IMP_BASE, IMP_CUENTA_DEBITO) VALUES (1, 'RETEFUENTE COMPRAS', 1, 1, "
                           "2.5, 1000000, '2365')"));
        Ejecutar(
            QStringLiteral("INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, "
                           "IMP_TARIFA, IMP_CUENTA_DEBITO, IMP_CUENTA_CREDITO) VALUES (2, 'AUTORRETENCION', 4, 1, "
                           "0.8, '1355', '2365')"));
    }
    // Returns null if the screen did not open, so callers assert on it before use. Focusing the
    // grid and running the events leaves the list ready for the keys the tests send to it.
    template <class T>
    T* Lista(int opcion) {
        auto* l = AbrirPantalla<T>(opcion);
        if (l) {
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    // Only direct children count, and only when there is exactly one: null means either no form or
    // several. A test that opens forms in turn has to close each one before asking for the next.
    template <class D>
    static D* Detalle(TFrmPsCartilla* l) {
        const auto d = l->findChildren<D*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // The form is looked up only after the pending events have run; the result is null if the key
    // opened none, or if an earlier form is still there.
    TFrmPsDetalleCartillaImpuestos* Crear(TFrmPsCartillaImpuestos* l) {
        QTest::keyClick(l->Grilla(), Qt::Key_Insert);
        Esperar();
        return Detalle<TFrmPsDetalleCartillaImpuestos>(l);
    }
    // Types texto as a user does (into the editor, replacing it).
    static void Teclear(QLineEdit* e, const QString& texto) {
        // The form's entry rules may move the focus elsewhere while the events run, but the keys
        // below are still sent to e itself. A test of such a rule must therefore check hasFocus,
        // since the typing alone does not show it.
        e->setFocus();
        Esperar();
        // Cleared with a key press because QLineEdit emits textEdited for a user's edit but not
        // for setText. With an empty texto this just empties the field, which is how a missing
        // description is produced.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        Esperar();
    }
    // The shown account fields of the form, by their labels.
    static QStringList Cuentas(TFrmPsDetalleCartillaImpuestos* d) {
        QStringList r;
        // isVisibleTo(d) asks whether the widget would show if the form did, so the answer does
        // not depend on the form being on screen. A label and its editor must show or hide
        // together. Repeated labels are kept: two groups with one account each give two equal
        // entries.
        for (const auto& [etiqueta, editor] : d->Cuentas()) {
            EXPECT_EQ(etiqueta->isVisibleTo(d), editor->isVisibleTo(d));
            if (editor->isVisibleTo(d))
                r << etiqueta->text();
        }
        return r;
    }
};

// ---- Withholdings -----------------------------------------------------------------------------------

TEST_F(Retenciones, UnaAutoretencionTomaElCreeFijaLaClaseYMuestraLasOchoCuentas) {
    auto* l = Lista<TFrmPsCartillaImpuestos>(5243);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Lista de retenciones para facturación");
    auto* d = Crear(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    EXPECT_EQ(d->Tag(), kModoCrear);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    EXPECT_TRUE(u.cxDBTextEdit1->hasFocus());
    // The designed layout until a kind is chosen.
    EXPECT_EQ(Cuentas(d), (QStringList{QStringLiteral("Débito"), QStringLiteral("Débito")}));
    EXPECT_FALSE(u.cxDBCurrencyEdit2->isVisibleTo(d));

    Teclear(u.cxDBTextEdit1, QStringLiteral("AUTORRETENCION RENTA"));
    // Choosing kind 4 is the only action here: it must fix the class to "Porcentaje", lock that
    // box and bring in the rate. The 0.8 is read from the list's own table, so the form has
    // already written it to the record before "Aceptar".
    Elegir(u.cxMaDBComboBox1, QStringLiteral("4"));
    EXPECT_EQ(u.cxMaDBComboBox1->currentText(), u"Autoretención a título de renta");
    EXPECT_EQ(u.cxMaDBComboBox2->currentText(), u"Porcentaje");
    EXPECT_FALSE(u.cxMaDBComboBox2->isEnabled());
    EXPECT_TRUE(u.cxDBCurrencyEdit1->isEnabled());
    EXPECT_DOUBLE_EQ(l->Tabla().FieldByName(QStringLiteral("IMP_TARIFA")).AsFloat(), 0.8);
    EXPECT_TRUE(u.LblPorcentaje->isVisibleTo(d));
    EXPECT_FALSE(u.cxDBCurrencyEdit2->isVisibleTo(d));
    // Holds the four labels of one group of accounts. The form shows the same four for each of its
    // two groups, so the list is expected twice: 4 + 4 = 8 fields.
    const QStringList ocho = {QStringLiteral("Débito"), QStringLiteral("Crédito"), QStringLiteral("Débito devolución"),
                              QStringLiteral("Crédito devolución")};
    EXPECT_EQ(Cuentas(d), ocho + ocho);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());  // no debit account yet
    Teclear(u.cxDBTextEdit2, QStringLiteral("13551501"));
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    QTest::mouseClick(d->CxBtnAceptar(), Qt::LeftButton);
    Esperar();
    EXPECT_EQ(Detalle<TFrmPsDetalleCartillaImpuestos>(l), nullptr);
    // The cast gives the rate two fixed decimals, so 0.8 reads as 0.80. In the expected row, 1 is
    // the first code in the emptied table, 4 the kind chosen and the next 1 the class the form
    // fixed by itself.
    EXPECT_EQ(Filas(QStringLiteral("SELECT IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, "
                                   "CAST(IMP_TARIFA AS NUMERIC(9,2)), IMP_CUENTA_DEBITO FROM IMPUESTOS")),
              QStringList{QStringLiteral("1|AUTORRETENCION RENTA|4|1|0.80|13551501")});

    // Modified: the rate of a self-withholding stays as stored.
    QTest::keyClick(l->Grilla(), Qt::Key_Return);
    Esperar();
    d = Detalle<TFrmPsDetalleCartillaImpuestos>(l);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_FALSE(d->Controles().cxDBCurrencyEdit1->isEnabled());
    EXPECT_FALSE(d->Controles().cxMaDBComboBox2->isEnabled());
    EXPECT_EQ(Cuentas(d), ocho + ocho);
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Retenciones, LasOtrasClasesMuestranUnRubroPorGrupoYLaBaseSegunElTipo) {
    // Each row gives the text the kind box must show, the key chosen in it, and whether the base
    // and its label appear; only kind 2 hides them.
    const struct {
        const char* nombre;
        const char* tipo;
        bool base;
    } casos[] = {
        {"Retención en la fuente", "1", true},
        {"Retención de I.V.A", "2", false},
        {"Retención de I.C.A", "3", true},
    };
    auto* l = Lista<TFrmPsCartillaImpuestos>(5243);
    ASSERT_NE(l, nullptr);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto* d = Crear(l);
        ASSERT_NE(d, nullptr);
        auto& u = d->Controles();
        Teclear(u.cxDBTextEdit1, QStringLiteral("RETENCION"));
        Elegir(u.cxMaDBComboBox1, QLatin1String(c.tipo));
        EXPECT_EQ(u.cxMaDBComboBox1->currentText(), QString::fromUtf8(c.nombre));
        EXPECT_EQ(u.cxDBCurrencyEdit2->isVisibleTo(d), c.base);
        EXPECT_EQ(u.LblBase->isVisibleTo(d), c.base);
        EXPECT_TRUE(u.cxMaDBComboBox2->isEnabled());
        EXPECT_TRUE(u.cxDBCurrencyEdit1->isEnabled());
        EXPECT_EQ(Cuentas(d), (QStringList{QStringLiteral("Rubro"), QStringLiteral("Rubro")}));
        // "Valor": no "%" after the rate.
        Elegir(u.cxMaDBComboBox2, QStringLiteral("2"));
        EXPECT_FALSE(u.LblPorcentaje->isVisibleTo(d));
        Elegir(u.cxMaDBComboBox2, QStringLiteral("1"));
        EXPECT_TRUE(u.LblPorcentaje->isVisibleTo(d));
        // Each pass cancels its form before the next one opens, or Detalle would find two and
        // return null. It also leaves nothing stored, which the count of 0 after the loop
        // confirms.
        d->cxBtnCancelarClick();
        Esperar();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS")), u"0");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Two rules are checked apart: the order of entry, which sends the focus back to the first value
// still missing, and the enabling of "Aceptar", which also needs a rate other than 0.
TEST_F(Retenciones, LaTarifaCeroOLetrasNoHabilitanAceptarYSinDescripcionAvisa) {
    auto* l = Lista<TFrmPsCartillaImpuestos>(5243);
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    // The order of entry: the rate asks for description, kind and class first.
    u.cxDBCurrencyEdit1->setFocus();
    Esperar();
    EXPECT_TRUE(u.cxDBTextEdit1->hasFocus());
    Teclear(u.cxDBTextEdit1, QStringLiteral("RETEIVA"));
    u.cxDBCurrencyEdit1->setFocus();
    Esperar();
    EXPECT_TRUE(u.cxMaDBComboBox1->hasFocus());
    // With the kind and class chosen, the rate is the next value missing, so going to the account
    // must land on the rate. The account is typed again once the rate has a value.
    Elegir(u.cxMaDBComboBox1, QStringLiteral("2"));
    Elegir(u.cxMaDBComboBox2, QStringLiteral("1"));
    Teclear(u.cxDBTextEdit2, QStringLiteral("236701"));
    EXPECT_TRUE(u.cxDBCurrencyEdit1->hasFocus()) << "la cuenta pide antes la tarifa";
    // A 0 is enough for the account to be entered, but not for "Aceptar", which stays disabled
    // until the rate becomes 15.
    Teclear(u.cxDBCurrencyEdit1, QStringLiteral("0"));
    Teclear(u.cxDBTextEdit2, QStringLiteral("236701"));
    EXPECT_EQ(u.cxDBTextEdit2->text(), u"236701");
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled()) << "tarifa 0";
    Teclear(u.cxDBCurrencyEdit1, QStringLiteral("15"));
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());

    // Letters: typed, they never reach the field; pasted, the catalogs'
    // numeric message and the fallback 0.
    Teclear(u.cxDBCurrencyEdit1, QStringLiteral("abc"));
    EXPECT_EQ(u.cxDBCurrencyEdit1->text(), u"");
    // setText stands for the paste: it puts the letters in without key presses. It does not emit
    // editingFinished either, so the signal that triggers the numeric check is emitted by hand.
    u.cxDBCurrencyEdit1->setText(QStringLiteral("abc"));
    emit u.cxDBCurrencyEdit1->editingFinished();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + TReglaNumerica().vacio});
    EXPECT_EQ(u.cxDBCurrencyEdit1->text(), u"0");
    EXPECT_DOUBLE_EQ(l->Tabla().FieldByName(QStringLiteral("IMP_TARIFA")).AsFloat(), 0.0);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());

    // "Aceptar" without a description: the message, the focus on it.
    mensajes_.clear();
    Teclear(u.cxDBCurrencyEdit1, QStringLiteral("15"));
    Teclear(u.cxDBTextEdit1, QString());
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    // The focus is first put on the account, so finding it on the description afterwards shows
    // that the handler moved it. The handler is called directly because the button is disabled and
    // would ignore a click.
    u.cxDBTextEdit2->setFocus();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kImpuestosObligatorios});
    EXPECT_TRUE(u.cxDBTextEdit1->hasFocus());
    EXPECT_EQ(Detalle<TFrmPsDetalleCartillaImpuestos>(l), d);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS")), u"0");
}

TEST_F(Retenciones, DetalleSigueElCursorBorrarPreguntaEImprimirLlevaElEncabezado) {
    DosRetenciones();
    auto* l = Lista<TFrmPsCartillaImpuestos>(5243);
    ASSERT_NE(l, nullptr);
    // The order matters below: row 0 is the kind 1 withholding and row 1 the self-withholding.
    // Column 1 is the rate, shown with two decimals although 2.5 was stored.
    ASSERT_EQ(l->Modelo().rowCount(), 2);
    EXPECT_EQ(l->Modelo().index(0, 1).data().toString(), u"2.50");
    // The read-only detail arranges itself for each row it shows.
    QTest::keyClick(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    Esperar();
    auto* d = qobject_cast<TFrmPsDetalleCartillaImpuestos*>(l->DetalleAcoplado());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Cuentas(d), (QStringList{QStringLiteral("Rubro"), QStringLiteral("Rubro")}));
    EXPECT_TRUE(d->Controles().cxDBCurrencyEdit2->isVisibleTo(d));
    EXPECT_FALSE(d->Controles().cxDBTextEdit1->isEnabled());
    // Only the grid's current row changes here; the docked detail must follow by itself, in its
    // values and in its arrangement, going from two accounts to eight while its fields stay
    // disabled.
    l->Grilla()->setCurrentIndex(l->Modelo().index(1, 0));
    Esperar();
    EXPECT_EQ(d->Controles().cxDBTextEdit1->text(), u"AUTORRETENCION");
    EXPECT_EQ(Cuentas(d).size(), 8);
    EXPECT_FALSE(d->Controles().cxDBTextEdit3->isEnabled());
    QTest::keyClick(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    Esperar();

    // "Borrar" asks; "No" keeps the row, "Sí" deletes it for good.
    Responder(QStringLiteral("&No"));
    QTest::keyClick(l->Grilla(), Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{kConfirmacion});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS")), u"2");

    // "Imprimir" to a PDF: the store heading above "Lista de impuestos".
    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // The reference is taken before the pointer is moved into instalada, since impresora is empty
    // afterwards and the test still needs to read archivosPdf. The settings callback returns true
    // so that printing goes on.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    l->MnuImprimir()->trigger();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    const QString empresa = DMGlobal().DatosVersion().Empresa.trimmed();
    for (const QString& esperado : {empresa, QStringLiteral("Nit:"), QStringLiteral("Lista de impuestos"),
                                    QStringLiteral("RETEFUENTE COMPRAS"), QStringLiteral("AUTORRETENCION")})
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString() << "\n" << pagina.toStdString();
    // indexOf gives -1 for a text that is absent, which would pass as "before"; the loop above has
    // already checked that both texts are on the page.
    EXPECT_LT(pagina.indexOf(empresa), pagina.indexOf(QStringLiteral("Lista de impuestos")));

    mensajes_.clear();
    Responder(QStringLiteral("&Sí"));
    QTest::keyClick(l->Grilla(), Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{kConfirmacion});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS")), u"1");
}

TEST_F(Retenciones, CancelarDeshaceSoloLoDeSuPantalla) {
    auto* conceptos = Lista<TFrmPsCartillaConceptos>(4238);
    ASSERT_NE(conceptos, nullptr);
    // A concept posted in the other screen, not committed.
    TTablaBD& tc = conceptos->Tabla();
    // Post without Confirmar leaves the row pending in the concepts screen's own transaction. If
    // the two screens shared one, the cancel further down would take this row with it.
    tc.Append();
    tc.FieldByName(QStringLiteral("CRE_DESCRIPCION")).SetAsString(QStringLiteral("PENDIENTE"));
    tc.Post();
    auto* l = Lista<TFrmPsCartillaImpuestos>(5243);
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l);
    ASSERT_NE(d, nullptr);
    Teclear(d->Controles().cxDBTextEdit1, QStringLiteral("RETEICA"));
    Elegir(d->Controles().cxMaDBComboBox1, QStringLiteral("3"));
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Detalle<TFrmPsDetalleCartillaImpuestos>(l), nullptr);
    EXPECT_EQ(l->Modelo().rowCount(), 0);
    // The other screen's row is still there, and its own commit stores it.
    EXPECT_EQ(tc.RecordCount(), 1);
    // Counted through the concepts screen's transaction because Firebird shows uncommitted rows to
    // no other. Only after Confirmar can the separate query below find the row.
    EXPECT_EQ(fb::Contar(conceptos->Datos().Transaccion(), QStringLiteral("SELECT COUNT(*) FROM CONCEPTOS_RETIRO")), 1);
    conceptos->Datos().Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CRE_DESCRIPCION FROM CONCEPTOS_RETIRO")), u"PENDIENTE");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS")), u"0");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Cash-withdrawal concepts -------------------------------------------------------------------------

TEST_F(Retenciones, ConceptosBorrarVacioAvisaYLaCajaOfreceElConceptoCreado) {
    auto* l = Lista<TFrmPsCartillaConceptos>(4238);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Cartilla de conceptos para retiro de efectivo");
    EXPECT_EQ(l->Modelo().columnCount(), 1);
    // With no rows there is nothing to confirm, so the warning comes in place of the question. The
    // same key is tried again once a concept exists, and then it must ask.
    QTest::keyClick(l->Grilla(), Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kConceptosSinRegistros});

    mensajes_.clear();
    QTest::keyClick(l->Grilla(), Qt::Key_Insert);
    Esperar();
    auto* d = Detalle<TFrmPsDetalleCartillaConceptos>(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    EXPECT_FALSE(u.cxDBTextEdit6->isVisibleTo(d));
    EXPECT_TRUE(u.cxDBTextEdit1->hasFocus());
    Teclear(u.cxDBTextEdit1, QStringLiteral("PAGO A PROVEEDORES"));
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    Teclear(u.cxDBTextEdit2, QStringLiteral("5105-A"));  // any characters
    QTest::mouseClick(d->CxBtnAceptar(), Qt::LeftButton);
    Esperar();
    // An account left untouched must be stored as null, not as an empty text; COALESCE turns the
    // null into a visible word so that the row tells the two apart.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CRE_CODIGO, CRE_DESCRIPCION, CRE_CUENTAD, "
                                   "COALESCE(CRE_CUENTAC_NIIF, 'nulo') FROM CONCEPTOS_RETIRO")),
              QStringList{QStringLiteral("1|PAGO A PROVEEDORES|5105-A|nulo")});
    EXPECT_EQ(l->Modelo().index(0, 0).data().toString(), u"PAGO A PROVEEDORES");
    // With a row "Borrar" asks.
    Responder(QStringLiteral("&No"));
    QTest::keyClick(l->Grilla(), Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{kConfirmacion});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONCEPTOS_RETIRO")), u"1");

    // The till takes the catalog and offers the concept to its withdrawal.
    marco_.reset();
    LiberarDMGlobal();
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    // A transaction still open after the start is closed first, so that the copy of the catalog
    // does not begin inside it.
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    prueba::CopiarCatalogo(dm);
    // The store, till, shift, cashier and date are filled in before Crear, after which Conceptos
    // must hold the one concept created in the back office.
    TRetiroParcial retiro;
    retiro.Almacen = 1;
    retiro.Caja = 1;
    retiro.Turno = 1;
    retiro.Cajero = 2;
    retiro.FechaVenta = QDate::currentDate();
    retiro.TipoInstalacion = u'L';
    retiro.Crear();
    EXPECT_EQ(retiro.Conceptos, QStringList{QStringLiteral("PAGO A PROVEEDORES")});
}

// ---- Two clients at once on the loopback server ---------------------------------------------------

class RetencionesServidor : public prueba::DosClientesBackroom {};

// The withholdings' code is the table's key: the second post is refused
// and its row stays to be corrected.
TEST_F(RetencionesServidor, DosCreacionesALaVezLaSegundaChocaConLaClave) {
    QUORVI_REQUIERE_SERVIDOR();
    TTablaBD& x = pa_->Tabla(TTablaGlobal::Impuestos);
    TTablaBD& y = pb_->Tabla(TTablaGlobal::Impuestos);
    // Both clients append before either one saves, so neither sees the other's row and both are
    // given the same code; the comparison below confirms it.
    for (TTablaBD* t : {&x, &y}) {
        t->Open();
        t->Append();
        t->FieldByName(QStringLiteral("IMP_TIPOIMP")).SetAsInteger(1);
        t->FieldByName(QStringLiteral("IMP_CLASE")).SetAsInteger(1);
        t->FieldByName(QStringLiteral("IMP_TARIFA")).SetAsFloat(2.5);
    }
    x.FieldByName(QStringLiteral("IMP_DESCRIPCION")).SetAsString(QStringLiteral("DEL UNO"));
    y.FieldByName(QStringLiteral("IMP_DESCRIPCION")).SetAsString(QStringLiteral("DEL DOS"));
    EXPECT_EQ(x.FieldByName(QStringLiteral("IMP_CODIGO")).AsInteger(),
              y.FieldByName(QStringLiteral("IMP_CODIGO")).AsInteger());
    ASSERT_TRUE(x.Grabar());
    // Committed before the second post, so y meets a row already stored under its code and not one
    // still pending.
    pa_->Confirmar();
    try {
        // Post is called directly so that the database error reaches the test; getting past it is
        // a failure. Afterwards y must still be inserting, with its description intact, and the
        // stored row must still be the first client's.
        y.Post();
        ADD_FAILURE() << "sin error";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(fb::EsDuplicado(e)) << e.Mensaje().toStdString();
    }
    EXPECT_EQ(y.State(), datos::dsInsert);
    EXPECT_EQ(y.FieldByName(QStringLiteral("IMP_DESCRIPCION")).AsString(), u"DEL DOS");
    EXPECT_EQ(prueba::Valor(pa_->Base(), QStringLiteral("SELECT IMP_DESCRIPCION FROM IMPUESTOS WHERE IMP_CODIGO = ") +
                                             x.FieldByName(QStringLiteral("IMP_CODIGO")).AsString()),
              u"DEL UNO");
}

// Regression: CONCEPTOS_RETIRO has no key, so two concepts made at once were
// both stored under one code, and modifying one rewrote the other.
TEST_F(RetencionesServidor, DosConceptosALaVezGuardanCodigosDistintos) {
    QUORVI_REQUIERE_SERVIDOR();
    TTablaBD& x = pa_->Tabla(TTablaGlobal::Conceptos);
    TTablaBD& y = pb_->Tabla(TTablaGlobal::Conceptos);
    for (TTablaBD* t : {&x, &y}) {
        t->Open();
        t->Append();
    }
    // Kept in a variable because y's own code changes when it is saved. If both start with 7, x is
    // stored as 7 and y must move to 8 without any error.
    const int codigo = x.FieldByName(QStringLiteral("CRE_CODIGO")).AsInteger();
    EXPECT_EQ(y.FieldByName(QStringLiteral("CRE_CODIGO")).AsInteger(), codigo);
    x.FieldByName(QStringLiteral("CRE_DESCRIPCION")).SetAsString(QStringLiteral("DEL UNO"));
    y.FieldByName(QStringLiteral("CRE_DESCRIPCION")).SetAsString(QStringLiteral("DEL DOS"));
    ASSERT_TRUE(x.Grabar());
    pa_->Confirmar();
    ASSERT_TRUE(y.Grabar()) << mensajes_.join(u'\n').toStdString();
    pb_->Confirmar();
    EXPECT_EQ(y.FieldByName(QStringLiteral("CRE_CODIGO")).AsInteger(), codigo + 1);
    // Each concept is modified alone.
    y.Edit();
    y.FieldByName(QStringLiteral("CRE_DESCRIPCION")).SetAsString(QStringLiteral("DEL DOS, CAMBIADO"));
    ASSERT_TRUE(y.Grabar());
    pb_->Confirmar();
    // This fixture does not empty the catalog as Retenciones does, so the query starts at codigo
    // to leave out lower codes already in the table. With 7 as the shared code it must return 7
    // with the first text and 8 with the changed one.
    EXPECT_EQ(
        prueba::Filas(pa_->Base(), QStringLiteral("SELECT CRE_CODIGO || ':' || CRE_DESCRIPCION FROM CONCEPTOS_RETIRO "
                                                  "WHERE CRE_CODIGO >= %1 ORDER BY CRE_CODIGO")
                                       .arg(codigo)),
        (QStringList{QStringLiteral("%1:DEL UNO").arg(codigo),
                     QStringLiteral("%1:DEL DOS, CAMBIADO").arg(codigo + 1)}));
}

}  // namespace
