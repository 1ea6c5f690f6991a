// The accounting entry exports and the movement exports offscreen through the
// menu on copies of the shared install with a day of work (5 March 2024):
// their dialogs, the golden files of the entries and the movements, a
// procedure's error, an empty period, the stored defaults, the store
// detail's button and the digit count's checks.
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/interchange/UntPsExportacionMovimientos.h"
#include "backoffice/interchange/UntPsParamTrasferencia.h"
#include "common/DBLista.h"
#include "common/cxMaDBComboBox.h"
#include "platform/Reloj.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/interchange/PantallasExportacion.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"

#include "ui_UntPsDetalleCartillaAlmacenes.h"
#include "ui_UntPsParamTrasferenciaCliContaPosJq.h"
#include "ui_UntPsParamTrasferenciaInvPosJq.h"
#include "ui_UntPsParamTrasferenciaPosJq.h"
#include "ui_UntPsParamTrasferenciaVentas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>

namespace {

using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperado;
using prueba::Leer;

// The day the tests measure from: dialogs that open with dates are expected to show it, and the
// tests step a day either side of it when they need a real change of date.
const QDate kDia = prueba::kDiaContable;

// The tests share one path. Abrir takes a menu option and a function that drives its dialog; that
// function must close the dialog, or leave it accepted. The screen that follows comes back in a
// QPointer, null when the dialog was rejected, and Exportar gives the text to compare with a
// golden file.
class ExportacionesMovimientosTest : public prueba::PruebaExportaciones {
protected:
    // Counts what this query can see. Zero while an export screen is open does not say that the
    // screen wrote no rows, just that they are not visible outside it.
    int FilasAsiento() { return Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTO_CONTABLE")).toInt(); }
};

using DlgVentas = TFrmPsParamTrasferenciaPosJq;

TEST_F(ExportacionesMovimientosTest, LasOpcionesAbrenSusPantallasYCancelarLasCierra) {
    struct Caso {
        int opcion;
        const char* titulo;
        const char* dialogo;
        bool aceptar;  // "Aceptar" enabled as the dialog opens
    };
    // The two dialogs with "Aceptar" disabled need input first: 5233 a change of the initial date,
    // 1265 its empty fields filled. The dialog titles are compared exactly, so the blank at the
    // end of the last one counts.
    for (const Caso& c :
         {Caso{5231, "Expotación de asiento contable de ventas a contabilidad",
               "Parámetros movimiento contable de ventas", true},
          Caso{5232, "Exportación Inventario Contabilidad", "Parámetros movimiento contable de inventario", true},
          Caso{5233, "Exportación Pago Clientes a Contabilidad", "Parámetros movimiento contable pago clientes", false},
          Caso{1264, "Exportación de movimiento de inventario", "Parámetros movimiento de inventario", true},
          Caso{1265, "Exportación de movimiento de ventas", "Parámetros movimiento de ventas ", false}}) {
        SCOPED_TRACE(c.opcion);
        QString titulo;
        bool aceptar = false;
        QList<QDate> fechas;
        // The common base of the dialogs lets one function serve the five options. It gathers
        // values and rejects; the checks wait until the dialog has closed.
        QPointer<TFrmExportaciones> f = Abrir<TFrmParamTrasferencia>(c.opcion, [&](TFrmParamTrasferencia* d) {
            titulo = d->windowTitle();
            // The base type gives no access to each form's own controls, so the button is looked
            // up by its text.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == u"Aceptar")
                    aceptar = b->isEnabled();
            for (QDateEdit* e : d->findChildren<QDateEdit*>())
                fechas << FechaDe(e);
            d->reject();
        });
        EXPECT_EQ(titulo, QString::fromUtf8(c.dialogo));
        EXPECT_EQ(aceptar, c.aceptar);
        // An invalid QDate stands for an empty date box: the sales movement opens without dates,
        // while the others propose the day.
        for (const QDate& d : fechas)
            EXPECT_EQ(d, c.opcion == 1265 ? QDate() : kDia);
        // Rejecting the dialog must leave no export screen behind, and no option may end in a
        // TFrmPantallaPendiente.
        EXPECT_TRUE(f.isNull());
        EXPECT_TRUE(marco_->findChildren<TFrmPantallaPendiente*>().isEmpty());
    }
    // A shown screen carries its caption.
    QPointer<TFrmExportaciones> f =
        Abrir<TFrmPsParamTrasferenciaInvPosJq>(1264, [](auto* d) { d->cxBtnAceptarClick(); });
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->windowTitle(), u"Exportación de movimiento de inventario");
}

// The sales entry of the day with the defaults: its golden file; the rows
// were never committed, and go with the screen.
TEST_F(ExportacionesMovimientosTest, AsientoDeVentasDelDia) {
    QPointer<TFrmExportaciones> f = Abrir<DlgVentas>(5231, [](DlgVentas* d) { d->cxBtnAceptarClick(); });
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Exportar(f, "ventas.txt"), Esperado("asiento_ventas.txt"));
    // Checked with the screen still open and its entry already exported: the rows exist for the
    // screen but not for another query.
    EXPECT_EQ(FilasAsiento(), 0);
    f->BtBtnCancelarClick();
    Esperar();
    // Repeated after closing, because a commit made on the way out would show up here and not in
    // the check above.
    EXPECT_EQ(FilasAsiento(), 0);
}

// The inventory entry, its dates year first.
TEST_F(ExportacionesMovimientosTest, AsientoDeInventarioDelDia) {
    // Accepting with nothing changed makes the golden file depend on the dates and accounts that
    // the dialog proposes.
    QPointer<TFrmExportaciones> f = Abrir<TFrmPsParamTrasferenciaInvContaPosJq>(
        5232, [](TFrmPsParamTrasferenciaInvContaPosJq* d) { d->cxBtnAceptarClick(); });
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Exportar(f, "inventario.txt"), Esperado("asiento_inventario.txt"));
}

// The customer payments: "Aceptar" waits for the initial date to change.
TEST_F(ExportacionesMovimientosTest, AsientoDePagosDeClientes) {
    // Both start at the opposite of what is expected, so a dialog function that never ran would
    // fail the test.
    bool antes = true, despues = false;
    QPointer<TFrmExportaciones> f =
        Abrir<TFrmPsParamTrasferenciaCliContaPosJq>(5233, [&](TFrmPsParamTrasferenciaCliContaPosJq* d) {
            auto& u = d->Controles();
            // Changing the final date must not be enough to enable "Aceptar". It stays at 6 March,
            // so the period exported is 5 to 6 March.
            FijarFecha(u.DetFFinal, kDia.addDays(1));
            antes = u.BtnAceptar->isEnabled();
            // The box already holds 5 March, and setting the same date again would be no change.
            // Going to the 4th and back gives a real change and still ends on the day wanted.
            FijarFecha(u.DetFInicial, kDia.addDays(-1));
            FijarFecha(u.DetFInicial, kDia);
            despues = u.BtnAceptar->isEnabled();
            u.EdtCCosto->setText(QStringLiteral("CC09"));
            d->BtnAceptarClick();
        });
    EXPECT_FALSE(antes);
    EXPECT_TRUE(despues);
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Exportar(f, "cartera.txt"), Esperado("asiento_cartera.txt"));
}

// A missing account: the procedure's message, the dialog left open.
TEST_F(ExportacionesMovimientosTest, FaltaUnaCuentaYElDialogoSigueAbierto) {
    // Blanks the account of payment type 1 in each store before the dialog opens, so that the
    // procedure fails when it is accepted.
    Ejecutar(QStringLiteral("UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = '' WHERE MODALIDAD_PAGO = 1"));
    bool abierto = false;
    QPointer<TFrmExportaciones> f = Abrir<DlgVentas>(5231, [&](DlgVentas* d) {
        prueba::Elegir(d->Controles().cxMaDBComboBox1, QStringLiteral("1"));
        // Drops earlier messages, so that the count of one below speaks of the accept alone.
        mensajes_.clear();
        d->cxBtnAceptarClick();
        // Read before the reject, which closes the dialog in any case. The reject is still needed,
        // since the failed accept leaves the dialog waiting.
        abierto = d->isVisible();
        d->reject();
    });
    EXPECT_TRUE(abierto);
    // An assertion and not an expectation: the lines below index the first message.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | ")));
    // Looks for the core phrase anywhere in the message, so text that the database puts around it
    // does not matter.
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("Faltan cuentas de las formas de pago")))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(f.isNull());
    // The choice made in the dialog stays as the next default.
    EXPECT_EQ(Valor(QStringLiteral("SELECT PARAMETROS_TERCERO FROM PARAMETROS_GENERALES")).trimmed(), u"1");
}

// Cancelling after a new type keeps it as the default; a period without
// movements has nothing to export.
TEST_F(ExportacionesMovimientosTest, DefectosGuardadosYPeriodoVacio) {
    // The type is typed as a user would and the field is left before the reject; the value has to
    // survive the cancel.
    QPointer<TFrmExportaciones> f = Abrir<DlgVentas>(5231, [](DlgVentas* d) {
        prueba::TeclearYSalir(d->Controles().cxDBTextEdit1, QStringLiteral("NV"));
        d->reject();
    });
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM PARAMETROS_GENERALES")).trimmed(), u"NV");
    // January 2030 is far from the day with movements. The dialog still accepts and the screen
    // still opens; the lack of data is reported later, by the export button.
    f = Abrir<DlgVentas>(5231, [](DlgVentas* d) {
        FijarFecha(d->Controles().cxDateEdit1, QDate(2030, 1, 1));
        FijarFecha(d->Controles().cxDateEdit2, QDate(2030, 1, 31));
        d->cxBtnAceptarClick();
    });
    ASSERT_FALSE(f.isNull());
    // Cleared after opening, so the exact comparison below covers what the button says and nothing
    // before it.
    mensajes_.clear();
    f->cxButton1Click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existen información que se pueda exportar.")});
}

// The store detail's button: the dialog on the store's own row, kept by its
// "Aceptar", undone by its "Cancelar"; no entry row left behind.
TEST_F(ExportacionesMovimientosTest, DesdeElDetalleDeLaTienda) {
    // Both rounds accept the parameters dialog; what differs is how the store detail is closed. XX
    // is kept in the first round, and YY must be dropped in the second without disturbing XX.
    for (const auto& [tipo, aceptar] : {std::pair{"XX", true}, std::pair{"YY", false}}) {
        TFrmPsDetalleCartillaAlmacenes* d = DetalleAlmacen();
        ASSERT_NE(d, nullptr);
        bool visto = false;
        // Set up before the click, because the click opens a modal dialog and would not return
        // until something closed it. The type is copied under its own name because a structured
        // binding cannot be relied on in a reference capture.
        prueba::EnModalDe<DlgVentas>([&, tipo = tipo](DlgVentas* p) {
            visto = true;
            prueba::TeclearYSalir(p->Controles().cxDBTextEdit1, QLatin1String(tipo));
            p->cxBtnAceptarClick();
        });
        d->Controles().BtnParametrosAsiento->click();
        Esperar();
        // Without this, a button that opened nothing would go unnoticed in the YY round, where no
        // change is the expected result.
        EXPECT_TRUE(visto);
        if (aceptar)
            d->cxBtnAceptarClick();
        else
            d->cxBtnCancelarClick();
        Esperar();
    }
    // Read after both rounds: YY here would mean that the cancel did not undo, and the old type
    // that the accept did not keep.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM PARAMETROS_GENERALES")).trimmed(), u"XX");
    EXPECT_EQ(FilasAsiento(), 0);
}

// 5 March to 5 March takes the 4th too; the warehouse and cost centre typed
// are not saved.
TEST_F(ExportacionesMovimientosTest, MovimientoDeInventario) {
    QPointer<TFrmExportaciones> f =
        Abrir<TFrmPsParamTrasferenciaInvPosJq>(1264, [](TFrmPsParamTrasferenciaInvPosJq* d) {
            auto& u = d->Controles();
            // The stored defaults as the dialog shows them. They are replaced by 12 and CC77 for
            // this export, and the query at the end must still find 3 and CC01.
            EXPECT_EQ(u.cxDBTextEdit1->text(), u"3");
            EXPECT_EQ(u.cxDBTextEdit2->text(), u"CC01");
            u.cxDBTextEdit1->setText(QStringLiteral("12"));
            u.cxDBTextEdit2->setText(QStringLiteral("CC77"));
            d->cxBtnAceptarClick();
        });
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Exportar(f, "inventario.txt"), Esperado("movimiento_inventario.txt"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT BODEGA || ' ' || CENTRO_COSTO FROM PARAMETROS_GENERALES")), u"3 CC01");
}

// The sales movement: the dialog's rules, the line and the article layouts.
TEST_F(ExportacionesMovimientosTest, MovimientoDeVentas) {
    using DlgMov = TFrmPsParamTrasferenciaVentas;
    // Fills what the dialog needs before "Aceptar" is enabled. Both exports of this test use it,
    // so they differ in the grouping and not in the period or the invoice type.
    const auto llenar = [](DlgMov* d) {
        auto& u = d->Controles();
        FijarFecha(u.cxDateEdit1, kDia);
        FijarFecha(u.cxDateEdit2, kDia);
        u.cxTextEdit1->setText(QStringLiteral("3"));
        u.cxTextEdit2->setText(QStringLiteral("1"));
        u.EdtTipoFac->setText(QStringLiteral("FV"));
    };
    QStringList vistos;
    QPointer<TFrmExportaciones> f = Abrir<DlgMov>(1265, [&](DlgMov* d) {
        auto& u = d->Controles();
        EXPECT_EQ(u.CurDigitos->text(), u"8");
        EXPECT_FALSE(u.EdtNumEgr->isEnabled());
        llenar(d);
        EXPECT_TRUE(u.cxBtnAceptar->isEnabled());
        struct Caso {
            const char* texto;
            const char* queda;
            const char* mensaje;
        };
        // The cases run in order on the same box: 50 is cut to 40, while an empty, negative or
        // zero entry becomes 1. The 2 comes last because it is valid and stays as the digit count
        // for the export below; reordering the cases would change that file.
        for (const Caso& c : {Caso{"50", "40", "Error | El maximo valor para el campo es de 40."},
                              Caso{"", "1", "Error | En campo solo permite valores numericos"},
                              Caso{"-3", "1", "Error | El valor no puede ser negativo"},
                              Caso{"0", "1", "Error | El valor no puede ser cero"}, Caso{"2", "2", ""}}) {
            mensajes_.clear();
            prueba::TeclearYSalir(u.CurDigitos, QLatin1String(c.texto));
            EXPECT_EQ(u.CurDigitos->text(), QLatin1String(c.queda)) << c.texto;
            vistos << mensajes_.join(u'|');
            // An empty text in the table means that no message at all may appear.
            EXPECT_EQ(mensajes_, *c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList()) << c.texto;
        }
        // Grouping asks for its three fields; unchecking empties them.
        u.cxCheckBox->click();
        // Ticking the box brings in three more required fields, so a dialog that was ready a
        // moment ago no longer is.
        EXPECT_FALSE(u.cxBtnAceptar->isEnabled());
        u.EdtNumEgr->setText(QStringLiteral("55"));
        u.LcbClientes->setCurrentIndex(0);
        u.LcbVendedores->setCurrentIndex(0);
        EXPECT_TRUE(u.cxBtnAceptar->isEnabled());
        // Back to ungrouped, so that the accept below exports the line layout.
        u.cxCheckBox->click();
        EXPECT_TRUE(u.EdtNumEgr->text().isEmpty());
        EXPECT_EQ(u.LcbClientes->currentIndex(), -1);
        EXPECT_EQ(u.LcbVendedores->currentIndex(), -1);
        EXPECT_FALSE(u.EdtNumEgr->isEnabled());
        d->cxBtnAceptarClick();
    });
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(Exportar(f, "lineas.txt"), Esperado("movimiento_ventas_lineas.txt"));
    // Closes the first screen before the option is opened again for the second layout.
    f->BtBtnCancelarClick();
    Esperar();

    f = Abrir<DlgMov>(1265, [&](DlgMov* d) {
        auto& u = d->Controles();
        llenar(d);
        u.cxCheckBox->click();
        u.EdtNumEgr->setText(QStringLiteral("55"));
        // Customer and seller are chosen by key, not by position, since the golden file depends on
        // who they are. findData gives -1 for a missing key, which would leave the box without a
        // choice.
        u.LcbClientes->setCurrentIndex(u.LcbClientes->findData(QStringLiteral("1001")));
        u.LcbVendedores->setCurrentIndex(u.LcbVendedores->findData(QStringLiteral("80001")));
        EXPECT_EQ(u.LcbVendedores->currentText(), u"PEDRO GIL");
        d->cxBtnAceptarClick();
    });
    ASSERT_FALSE(f.isNull());
    // Grouping switches the screen to another view, so the export must take its columns from that
    // one.
    EXPECT_EQ(f->VistaExportada()->objectName(), u"ViewExportacion1");
    EXPECT_EQ(Exportar(f, "articulos.txt"), Esperado("movimiento_ventas_articulos.txt"));
}

}  // namespace
