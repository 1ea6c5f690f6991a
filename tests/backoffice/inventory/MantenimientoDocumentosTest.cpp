// The drafts library, the maintenance of unposted inventory documents, the
// audits and the reprint, offscreen through the menu on copies of the shared
// install: drafts sent from a capture and from a stored exit and brought
// back, a store that fails; documents annulled and deleted with their audit
// rows and the products' counters, the stock check of an entry, the notebook
// rows of the day, a number on two dates, the rights, a held document, a
// failure midway; the audits' lists, preview and print; the reprint to a PDF.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/AuditoriasInventario.h"
#include "backoffice/inventory/LibreriaDocumentos.h"
#include "backoffice/inventory/MantenimientoDocumentos.h"
#include "backoffice/inventory/UntLibreria.h"
#include "backoffice/inventory/UntPsAuditoriaInventario.h"
#include "backoffice/inventory/UntPsBorradoAnulado.h"
#include "backoffice/inventory/UntPsBorrarAnular.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "backoffice/inventory/UntPsReimprimir.h"
#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntPsPreviewInformes.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace datos;

namespace {

// Opens the inventory screens by option number, works them through their menu actions and dialogs,
// and compares the result with rows read straight from the tables. Documents are planted by SQL
// before a screen is opened, so its list already contains them. Dialogs are handled by actions
// queued with AlMostrar before the trigger that shows them, since a modal dialog does not hand
// control back until it closes. Questions are answered by ResponderSegun, and their texts gather
// in mensajes_, where a confirmation comes before the error that may follow it.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ISO text, the same form in which Listados() writes dates and Elegir() reads them back.
const QString kHoy = QDate::currentDate().toString(Qt::ISODate);

// With QUORVI_CAPTURAS naming a folder, a picture of a dialog as it shows.
void Foto(QWidget* w, const char* nombre) {
    // Without the variable nothing is written, so ordinary runs leave no pictures behind.
    const QString carpeta = qEnvironmentVariable("QUORVI_CAPTURAS");
    if (!carpeta.isEmpty())
        w->grab().save(carpeta + u'/' + QLatin1String(nombre) + QStringLiteral(".png"));
}

// The helpers that handle a dialog only queue work: call them first and trigger the menu action
// afterwards. What their actions capture by reference or pointer must live until that trigger
// returns.
class Mantenimiento : public prueba::PruebaCaptura {
protected:
    // The next modal dialog of class D shown gets accion; any other modal
    // window is closed (a test never waits on a dialog it did not expect).
    template <class D>
    static void AlMostrar(std::function<void(D*)> accion) {
        // The function is copied into the timer because AlMostrar returns before it runs. Only one
        // dialog is handled for each call, so a test that opens the dialog twice has to queue
        // twice.
        QTimer::singleShot(0, [accion] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d) {
                // Recorded without leaving the test, so the unexpected window can still be closed
                // below and the blocked trigger can return.
                ADD_FAILURE() << "no se mostró " << D::staticMetaObject.className();
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
                return;
            }
            accion(d);
        });
    }
    // The library's name typed and Enter pressed, in send mode; the dialog
    // is closed when it stayed open.
    static void EnviarComo(const QString& nombre, bool* quedoAbierto = nullptr) {
        // nombre is captured by value because the caller's temporary is gone by the time the
        // dialog shows.
        AlMostrar<TFrmLibreria>([nombre, quedoAbierto](TFrmLibreria* d) {
            Foto(d, "libreria_enviar");
            prueba::PruebaCaptura::Escribir(d->EdtNombre(), nombre);
            // Read right after Enter: still visible means that the name or the store was refused.
            if (quedoAbierto)
                *quedoAbierto = d->isVisible();
            // Without this a refused dialog would stay open, and the trigger that opened it would
            // never return.
            if (d->isVisible())
                d->reject();
        });
    }
    // In bring mode: the drafts offered kept, the one named brought with Enter.
    static void TraerDe(const QString& nombre, QStringList* ofrecidas = nullptr) {
        AlMostrar<TFrmLibreria>([nombre, ofrecidas](TFrmLibreria* d) {
            TClientDataSet& l = d->CdsLibrerias();
            // The null check sits in the loop condition, so callers that do not ask for the
            // offered names skip the loop altogether.
            for (int i = 0; ofrecidas && i < l.RecordCount(); ++i)
                *ofrecidas << l.ValorRegistro(i, l.IndiceCampo(QStringLiteral("NOMBRE"))).toString();
            Foto(d, "libreria_traer");
            // Locate also makes the draft the current row, and that is the row Enter acts on. A
            // missing draft only closes the dialog; the caller finds out from the lines that were
            // not brought.
            if (!l.Locate(QStringLiteral("NOMBRE"), {nombre})) {
                d->reject();
                return;
            }
            QTest::keyClick(d->GrdLibrerias(), Qt::Key_Return);
            if (d->isVisible())
                d->reject();
        });
    }
    // Product lines typed straight into a capture (code, quantity, price).
    static void Lineas(TFrmPsCapturaDocumentos* f, std::initializer_list<std::tuple<int, double, int>> lineas) {
        TClientDataSet& c = f->Documento().CdsCaptura;
        for (const auto& [codigo, cantidad, precio] : lineas) {
            // The capture may already have a new line open; appending again is needed only when it
            // does not.
            if (c.State() != dsInsert)
                c.Append();
            c.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(codigo);
            c.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
            // Only the two test products are catered for: any code other than 100 gets the name of
            // 101.
            c.FieldByName(QStringLiteral("NOMBRE"))
                .SetAsString(codigo == 100 ? QStringLiteral("ARROZ") : QStringLiteral("PANELA"));
            c.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
            // The price is a whole number taken with no decimals, so 50 means 50. Totals are not
            // set here; the stored drafts show them worked out, such as 100 for 2 × 50.
            c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda::DesdeEscalado(precio, 0));
            c.Post();
        }
    }
    // "codigo|cantidad" of a capture's product lines, in order.
    static QStringList LineasConProducto(TFrmPsCapturaDocumentos* f) {
        QStringList s;
        const TClientDataSet& c = f->Documento().CdsCaptura;
        for (int i = 0; i < c.RecordCount(); ++i) {
            const int codigo = c.ValorRegistro(i, c.IndiceCampo(QStringLiteral("CODIGO"))).toInt();
            // A line with code 0 has no product yet, such as the empty one left open for typing,
            // and is not part of the result.
            if (codigo != 0)
                s << QStringLiteral("%1|%2").arg(codigo).arg(
                    c.ValorRegistro(i, c.IndiceCampo(QStringLiteral("CANTIDAD"))).toDouble());
        }
        return s;
    }

    TFrmPsBorrarAnular* AbrirMantenimiento() { return AbrirPantalla<TFrmPsBorrarAnular>(1243); }
    // "document|date|value" of the maintenance list.
    static QStringList Listados(TFrmPsBorrarAnular* f) {
        // Columns are read by position (0, 1 and 3), so a change in the column order of the
        // maintenance list would have to be followed here.
        QStringList s;
        TClientDataSet& d = f->CdsDocumentos();
        for (int i = 0; i < d.RecordCount(); ++i)
            s << d.ValorRegistro(i, 0).toString() + u'|' + d.ValorRegistro(i, 1).toDate().toString(Qt::ISODate) + u'|' +
                     Moneda::DesdeVariant(d.ValorRegistro(i, 3)).ATexto();
        return s;
    }
    // Selects by number and date together, because the same number can be listed on two dates. A
    // failed ASSERT leaves only this helper, so the calling test goes on with whatever row was
    // current.
    static void Elegir(TFrmPsBorrarAnular* f, const QString& documento, const QString& fecha = kHoy) {
        ASSERT_TRUE(f->CdsDocumentos().Locate(QStringLiteral("DOCUMENTO;FECHA"),
                                              {documento, QDate::fromString(fecha, Qt::ISODate)}))
            << documento.toStdString();
        // Refreshes the menu items for the row just located, so that what a test reads or triggers
        // next belongs to this document.
        f->HabilitarItems();
    }
    // Annuls or deletes the listed document through the dialog, the reason
    // typed; the question answered with respuesta.
    void Operar(TFrmPsBorrarAnular* f, const QString& documento, TOperacionMantenimiento op,
                const QString& fecha = kHoy, int respuesta = mrYes) {
        // The order matters: the row is chosen, then the answer and the dialog action are
        // prepared, and the menu item is triggered last because it blocks until the dialog closes.
        Elegir(f, documento, fecha);
        ResponderSegun({{QStringLiteral("Esta seguro"), respuesta}});
        AlMostrar<TFrmPsBorradoAnulado>([](TFrmPsBorradoAnulado* d) {
            d->MemMotivo()->setPlainText(QStringLiteral("Error de digitación"));
            Foto(d, "borrado_anulado");
            // Accepting raises the question answered above. When the operation fails the dialog
            // stays open, and it is rejected so that the trigger can return.
            d->BtnAceptar()->click();
            if (d->isVisible())
                d->reject();
        });
        (op == TOperacionMantenimiento::Anular ? f->MnuAnular() : f->MnuBorrar())->trigger();
        // Pending events are processed so that the list is up to date before the test reads it.
        prueba::Esperar();
    }
    // "ENTRADAS|SALIDAS" of a product.
    QString Contadores(int codigo) {
        // COALESCE turns a counter never written into 0, so an untouched product reads "0|0". Only
        // subcode 1 is looked at.
        return Filas(QStringLiteral("SELECT COALESCE(ENTRADAS, 0), COALESCE(SALIDAS, 0) FROM PRODUCTO WHERE "
                                    "CODIGO = %1 AND SUBCODIGO = 1")
                         .arg(codigo))
            .value(0);
    }
};

// ---- The drafts library -------------------------------------------------------------------------

TEST_F(Mantenimiento, LibreriaDosBorradoresNumeranSusFilasYLosNombresSeComprueban) {
    // This old draft serves two checks: its name must be refused for a new draft, and its number
    // 40 makes the new rows start at 41.
    Ejecutar(
        QStringLiteral("INSERT INTO LIB_CAPTURA (CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, SUBCODIGO, "
                       "CANTIDAD) VALUES (40, 'S', 'VIEJA', 101, 1, -2)"));
    auto* f = AbrirCaptura<TFrmPsCapturaDocumentos>(1266, QStringLiteral("EN"));
    ASSERT_NE(f, nullptr);
    Lineas(f, {{100, 2, 50}, {101, 3, 20}, {100, 1.5, 10}});
    // An empty name and a name already taken. Both must leave the dialog open with one message
    // each.
    const struct {
        const char* nombre;
        const char* mensaje;
    } refusals[] = {{"", "Error | El nombre de la librería no puede estar vacio. Revise."},
                    {"VIEJA", "Error | El nombre asignado a la librería ya existe. Revise."}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.nombre);
        mensajes_.clear();
        // Starts as false, the opposite of what is expected, so a dialog that never appeared
        // cannot pass as one that stayed open.
        bool abierto = false;
        EnviarComo(QString::fromUtf8(r.nombre), &abierto);
        f->MnuEnviarLibreria()->trigger();
        EXPECT_TRUE(abierto);
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(r.mensaje)});
    }
    for (const char* nombre : {"UNO", "DOS"}) {
        // Starts as true for the same reason: only an action that really ran can set it to false.
        bool abierto = true;
        EnviarComo(QLatin1String(nombre), &abierto);
        f->MnuEnviarLibreria()->trigger();
        EXPECT_FALSE(abierto) << nombre;
    }
    // CODIGO_LIB numbers rows, not drafts: three lines each give 41 to 43 for UNO and 44 to 46 for
    // DOS. CONSECUTIVO starts again at 1 in each draft, and the totals are quantity by price, as
    // in 1.5 × 10 = 15.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, CANTIDAD, PRECIO_UNITARIO, "
                                   "VALOR_TOTAL, CONSECUTIVO FROM LIB_CAPTURA WHERE CODIGO_LIB > 40 ORDER BY "
                                   "CODIGO_LIB")),
              (QStringList{QStringLiteral("41|E|UNO|100|2|50|100|1"), QStringLiteral("42|E|UNO|101|3|20|60|2"),
                           QStringLiteral("43|E|UNO|100|1.5|10|15|3"), QStringLiteral("44|E|DOS|100|2|50|100|1"),
                           QStringLiteral("45|E|DOS|101|3|20|60|2"), QStringLiteral("46|E|DOS|100|1.5|10|15|3")}));
}

TEST_F(Mantenimiento, LibreriaSeTraeSoloEnSuClaseYDosVecesSeAgregaDosVeces) {
    // The first row carries a total of 999 that does not match 2 × 50, and the second has none, so
    // values copied from the draft would show. The third belongs to class S and must not be
    // offered to an entry.
    for (const QString& s :
         {QStringLiteral("INSERT INTO LIB_CAPTURA (CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, SUBCODIGO, NOMBRE, "
                         "CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, TARIFA_IVA) VALUES (1, 'E', 'SEMANAL', "
                         "100, 1, 'ARROZ', 'E', 2, 50, 999, 'EB', 19)"),
          QStringLiteral("INSERT INTO LIB_CAPTURA (CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, SUBCODIGO, NOMBRE, "
                         "CLASE, CANTIDAD, PRECIO_UNITARIO, TIPO, TARIFA_IVA) VALUES (2, 'E', 'SEMANAL', 101, 1, "
                         "'PANELA', 'E', 3, 20, 'EB', 19)"),
          QStringLiteral("INSERT INTO LIB_CAPTURA (CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, SUBCODIGO, NOMBRE, "
                         "CLASE, CANTIDAD) VALUES (3, 'S', 'DEVOLUCION', 101, 1, 'PANELA', 'S', -1)")})
        Ejecutar(s);
    auto* f = AbrirCaptura<TFrmPsCapturaDocumentos>(1266, QStringLiteral("EN"));
    ASSERT_NE(f, nullptr);
    QStringList ofrecidas;
    TraerDe(QStringLiteral("SEMANAL"), &ofrecidas);
    f->MnuLlamarLibreria()->trigger();
    // Two rows share the name and the draft is offered once; DEVOLUCION is absent because of its
    // class.
    EXPECT_EQ(ofrecidas, QStringList{QStringLiteral("SEMANAL")});
    TraerDe(QStringLiteral("SEMANAL"));
    f->MnuLlamarLibreria()->trigger();
    // Bringing the same draft twice adds its lines again; it neither replaces them nor merges
    // equal products.
    EXPECT_EQ(LineasConProducto(f), (QStringList{QStringLiteral("100|2"), QStringLiteral("101|3"),
                                                 QStringLiteral("100|2"), QStringLiteral("101|3")}));
    TClientDataSet& c = f->Documento().CdsCaptura;
    // Each brought line is the document's, numbered on, its values worked out again.
    QStringList lineas;
    for (int i = 0; i < c.RecordCount(); ++i) {
        auto v = [&](const char* campo) { return c.ValorRegistro(i, c.IndiceCampo(QLatin1String(campo))); };
        lineas << v("DOCUMENTO").toString() + u'|' + v("CONSECUTIVO").toString() + u'|' +
                      Moneda::DesdeVariant(v("VALOR_TOTAL")).ATexto() + u'|' +
                      Moneda::DesdeVariant(v("VALOR_IVA")).ATexto();
    }
    // Worked out from quantity, price and rate: 2 × 50 = 100 with 19 of tax at 19 percent, and 3 ×
    // 20 = 60 with 11.4. The numbering runs on from 1 to 4 across both calls.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("EN  00000001|1|100|19"), QStringLiteral("EN  00000001|2|60|11.4"),
                                   QStringLiteral("EN  00000001|3|100|19"), QStringLiteral("EN  00000001|4|60|11.4")}));
    // A line to go on with; the drafts stay.
    EXPECT_EQ(c.State(), dsInsert);
    // Bringing a draft copies it, so the three planted rows are still there after two calls.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LIB_CAPTURA")), u"3");

    // "Borrar librería" (Delete) takes the chosen draft away, and only it.
    QStringList quedan;
    AlMostrar<TFrmLibreria>([&quedan](TFrmLibreria* d) {
        ASSERT_TRUE(d->CdsLibrerias().Locate(QStringLiteral("NOMBRE"), {QStringLiteral("SEMANAL")}));
        QTest::keyClick(d->GrdLibrerias(), Qt::Key_Delete);
        // Counted while the dialog is open. SEMANAL was the only draft offered to an entry, so
        // deleting it leaves the list empty, although DEVOLUCION remains in the table.
        quedan << QString::number(d->CdsLibrerias().RecordCount());
        d->reject();
    });
    f->MnuLlamarLibreria()->trigger();
    EXPECT_EQ(quedan, QStringList{QStringLiteral("0")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMBRE_LIB FROM LIB_CAPTURA")), QStringList{QStringLiteral("DEVOLUCION")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Follows the sign of an exit through the library: the draft sent from the maintenance list holds
// -4, and the exit capture that brings it back shows 4.
TEST_F(Mantenimiento, LibreriaUnaSalidaGuardadaVuelvePositiva) {
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("SB  00000007"), QDate::currentDate(), 101, "S", "SB", 4, 100));
    auto* m = AbrirMantenimiento();
    ASSERT_NE(m, nullptr);
    Elegir(m, QStringLiteral("SB  00000007"));
    EXPECT_TRUE(m->MnuEnviarLibreria()->isEnabled());
    EnviarComo(QStringLiteral("DEL ALMACEN"));
    m->MnuEnviarLibreria()->trigger();
    // The draft takes its class from the document, so it is offered in the exit capture opened
    // next.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLASE_LIB, CODIGO, CANTIDAD FROM LIB_CAPTURA")),
              QStringList{QStringLiteral("S|101|-4")});
    auto* f = AbrirCaptura<TFrmPsCapturaDocumentos>(1267, QStringLiteral("SB"));
    ASSERT_NE(f, nullptr);
    TraerDe(QStringLiteral("DEL ALMACEN"));
    f->MnuLlamarLibreria()->trigger();
    EXPECT_EQ(LineasConProducto(f), QStringList{QStringLiteral("101|4")});
}

// Storing a draft that failed rolled back in silence and closed the dialog as if it had worked.
TEST_F(Mantenimiento, LibreriaUnGuardadoQueFallaLoDiceYElDialogoQueda) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_LIBRERIA_PRUEBA 'La libreria es de solo lectura'"));
    // The trigger refuses only the second line. The first has already been written by then, so
    // finding no rows at the end shows that the whole draft was rolled back and not just the line
    // that failed.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER LIB_CAPTURA_PRUEBA FOR LIB_CAPTURA BEFORE INSERT AS BEGIN IF "
                       "(NEW.CONSECUTIVO = 2) THEN EXCEPTION E_LIBRERIA_PRUEBA; END"));
    auto* f = AbrirCaptura<TFrmPsCapturaDocumentos>(1266, QStringLiteral("EN"));
    ASSERT_NE(f, nullptr);
    Lineas(f, {{100, 2, 50}, {101, 3, 20}});
    QString nombre;
    bool abierto = false;
    // EnviarComo is not used because the name box has to be read after the refusal, before the
    // dialog is closed.
    AlMostrar<TFrmLibreria>([&](TFrmLibreria* d) {
        prueba::PruebaCaptura::Escribir(d->EdtNombre(), QStringLiteral("FALLA"));
        abierto = d->isVisible();
        nombre = d->EdtNombre()->text();
        d->reject();
    });
    f->MnuEnviarLibreria()->trigger();
    EXPECT_TRUE(abierto);
    EXPECT_EQ(nombre, u"FALLA");
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(u"Error | ")) << mensajes_.front().toStdString();
    EXPECT_TRUE(mensajes_.front().contains(u"La libreria es de solo lectura")) << mensajes_.front().toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LIB_CAPTURA")), u"0");
    // The failed store leaves the capture as it was, with both lines ready to be sent again.
    EXPECT_EQ(f->Documento().CdsCaptura.RecordCount(), 2);
}

// ---- Annulment and deletion ----------------------------------------------------------------------

TEST_F(Mantenimiento, AnularUnaEntradaLaDejaEnCeroYBajaSusEntradas) {
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EN  00000005"), kHoy, 10));
    // Read before the annulment to show that planting the entry raised ENTRADAS to 10. Without
    // that, the final 0 would prove nothing.
    const QString antes = Contadores(101);
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listados(f), QStringList{QStringLiteral("EN  00000005|") + kHoy + QStringLiteral("|1000")});
    prueba::CapturarConsulta(f, "mantenimiento");
    Operar(f, QStringLiteral("EN  00000005"), TOperacionMantenimiento::Anular);
    // The confirmation is the only message; a failure would have added an error after it.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | Esta seguro que desea anular el documento")});
    // Annulling keeps the line but sets its quantity, price, cost and total to zero, and writes
    // ANULADO in both CONTABILIZADO and CONCEPTO.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, CONTABILIZADO, "
                                   "CONCEPTO FROM TRANSACCIONES_INVENTARIO")),
              QStringList{QStringLiteral("0|0|0|0|ANULADO|ANULADO")});
    EXPECT_EQ(antes, u"10|0");
    EXPECT_EQ(Contadores(101), u"0|0");
    // The audit row keeps 1000, the value the document had before its lines were set to zero,
    // together with the reason typed, the user and the letter A.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT DOCUMENTO, FECHA, VALOR, MOTIVO, USUARIO, OPERACION FROM BORRADO_ANULADO")),
        QStringList{QStringLiteral("EN  00000005|") + kHoy + QStringLiteral(" 00:00:00|1000|Error de digitación|1|A")});
    // An annulled document is no longer listed, and with the list empty its menu item is off.
    EXPECT_TRUE(Listados(f).isEmpty());
    EXPECT_FALSE(f->MnuAnular()->isEnabled());
}

// Reversing the counters added every non-entry document's summed quantity to SALIDAS.
TEST_F(Mantenimiento, CadaLineaDevuelveElContadorQueSuInsercionSubio) {
    const QDate hoy = QDate::currentDate();
    // Planted totals: product 100 enters 20 + 3 = 23. Product 101 enters 20 and leaves 4 + 2 = 6,
    // because the exit line of the IF document, written as -2, counts as 2 in SALIDAS. That
    // document mixes an entry line and an exit line, so each line must be reversed by its own
    // class.
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000001"), hoy, 100, "E", "EB", 20, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EB  00000001"), hoy, 101, "E", "EB", 20, 10, 2));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("SB  00000001"), hoy, 101, "S", "SB", 4, 0));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("IF  00000001"), hoy, 100, "E", "IF", 3, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("IF  00000001"), hoy, 101, "S", "IF", -2, 10, 2));
    // The cases build on each other, so their order matters. Deleting SB takes 4 off SALIDAS, from
    // 6 to 2. Annulling IF then takes 3 off the entries of product 100, from 23 to 20, and the
    // last 2 off the exits of product 101.
    const struct {
        const char* documento;
        TOperacionMantenimiento op;
        const char* arroz;
        const char* panela;
        const char* fila;
    } casos[] = {
        {"SB  00000001", TOperacionMantenimiento::Borrar, "23|0", "20|2", "SB  00000001|B"},
        {"IF  00000001", TOperacionMantenimiento::Anular, "20|0", "20|0", "IF  00000001|A"},
    };
    EXPECT_EQ(Contadores(100), u"23|0");
    EXPECT_EQ(Contadores(101), u"20|6");
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        Operar(f, QLatin1String(c.documento), c.op);
        EXPECT_EQ(Contadores(100), QLatin1String(c.arroz));
        EXPECT_EQ(Contadores(101), QLatin1String(c.panela));
        EXPECT_TRUE(Filas(QStringLiteral("SELECT DOCUMENTO || '|' || OPERACION FROM BORRADO_ANULADO"))
                        .contains(QLatin1String(c.fila)));
    }
    // Deletion removes the lines themselves, unlike an annulment, which leaves them at zero.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'SB  00000001'")),
              u"0");
    // The untouched document is the only one left, with 20 × 10 on each of two lines, 400 in all.
    EXPECT_EQ(Listados(f), QStringList{QStringLiteral("EB  00000001|") + kHoy + QStringLiteral("|400")});
}

TEST_F(Mantenimiento, BorrarUnaEntradaYaVendidaListaLoQueFaltaYNoCambiaNada) {
    // The stock check applies only when the store has this switch on.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
    const QDate hoy = QDate::currentDate();
    // Product 100 enters 5 and never leaves, so removing it is possible. Product 101 enters 10 and
    // 8 have left, so only 2 remain of the 10 the deletion would take out.
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy, 100, "E", "EB", 5, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy, 101, "E", "EB", 10, 10, 2));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("SB  00000001"), hoy, 101, "S", "SB", 8, 0));
    const QString antes = Contadores(101);
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    QStringList faltantes;
    Elegir(f, QStringLiteral("EN  00000001"));
    AlMostrar<TFrmPsBorradoAnulado>([&faltantes](TFrmPsBorradoAnulado* d) {
        // Queued from inside the first dialog and before its Accept, because the shortage list
        // opens on top of it. Queued any earlier, the action would find the first dialog active
        // and fail.
        AlMostrar<TFrmPsSinExistencia>([&faltantes](TFrmPsSinExistencia* s) {
            TClientDataSet& filas = s->CdsSinExistencia();
            for (int i = 0; i < filas.RecordCount(); ++i)
                faltantes << filas.ValorRegistro(i, filas.IndiceCampo(QStringLiteral("CODIGO"))).toString() + u'|' +
                                 filas.ValorRegistro(i, filas.IndiceCampo(QStringLiteral("CANTIDAD"))).toString();
            s->BtnAceptar()->click();
        });
        d->BtnAceptar()->click();
        // The refused deletion leaves the first dialog open, so it is closed by hand to let the
        // trigger return.
        d->reject();
    });
    f->MnuBorrar()->trigger();
    prueba::Esperar();
    // Product 101 alone is listed. The quantity shown is the 10 that the entry would take back,
    // not the 8 that are missing.
    EXPECT_EQ(faltantes, QStringList{QStringLiteral("101|10")});
    // Not even the confirmation was asked: the stock check comes before it and ends the operation.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'EN  00000001'")),
              u"2");
    EXPECT_EQ(Contadores(101), antes);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BORRADO_ANULADO")), u"0");
}

TEST_F(Mantenimiento, SoloSeQuitanLasFilasDelCuadernoDelDiaDelDocumento) {
    const QDate dia(2024, 3, 7);
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000003"), dia, 101, "E", "EB", 2, 10));
    // Supplier 900 has the same document on the same day with a time of 10:30, 901 the same
    // document a day later, and 902 another document on the same day.
    for (const auto& [proveedor, documento, movimiento] :
         {std::tuple{"900", "EN  00000003", "2024-03-07 10:30:00"}, std::tuple{"901", "EN  00000003", "2024-03-08"},
          std::tuple{"902", "EN  00000004", "2024-03-07"}})
        Ejecutar(QStringLiteral("INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, DOCUMENTO_ORIGEN, "
                                "FECHA_MOVIMIENTO) VALUES (1, '%1', CURRENT_TIMESTAMP, '%2', '%3')")
                     .arg(QLatin1String(proveedor), QLatin1String(documento), QLatin1String(movimiento)));
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    Operar(f, QStringLiteral("EN  00000003"), TOperacionMantenimiento::Anular, QStringLiteral("2024-03-07"));
    // Only 900 is gone, so the match needs both the number and the day, and the time of the
    // movement does not count.
    EXPECT_EQ(Filas(QStringLiteral("SELECT PROVEEDOR FROM CUADERNO_PROVEEDORES ORDER BY PROVEEDOR")),
              (QStringList{QStringLiteral("901"), QStringLiteral("902")}));
}

// The list grouped by number alone: one number on two dates showed once, its values summed.
TEST_F(Mantenimiento, UnNumeroEnDosFechasSeListaDosVecesYCadaUnaSeAnulaSola) {
    // Quantities of 2 and 3 at a price of 100 give 200 and 300, so a list that joined the two
    // dates would show 500.
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EN  00000009"), QStringLiteral("2024-03-07"), 2));
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EN  00000009"), QStringLiteral("2024-03-09"), 3));
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Listados(f), (QStringList{QStringLiteral("EN  00000009|2024-03-07|200"),
                                        QStringLiteral("EN  00000009|2024-03-09|300")}));
    Operar(f, QStringLiteral("EN  00000009"), TOperacionMantenimiento::Anular, QStringLiteral("2024-03-09"));
    EXPECT_EQ(Listados(f), QStringList{QStringLiteral("EN  00000009|2024-03-07|200")});
    // The annulment is bound to number and date: the line of the 7th keeps its 2, while the line
    // of the 9th goes to 0.
    EXPECT_EQ(Filas(QStringLiteral("SELECT FECHA, CANTIDAD FROM TRANSACCIONES_INVENTARIO ORDER BY FECHA")),
              (QStringList{QStringLiteral("2024-03-07 00:00:00|2"), QStringLiteral("2024-03-09 00:00:00|0")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT FECHA, VALOR FROM BORRADO_ANULADO")),
              QStringList{QStringLiteral("2024-03-09 00:00:00|300")});
    // Entries of 2 + 3 = 5, less the 3 that were annulled.
    EXPECT_EQ(Contadores(101), u"2|0");
}

TEST_F(Mantenimiento, LosItemsSiguenLaClaseYLosPermisos) {
    const QDate hoy = QDate::currentDate();
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy, 101, "E", "EB", 2, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000002"), hoy, 101, "E", "EB", 2, 10));
    // This value of TIPO_ENTRADA takes away only the modify item, as the "1110" of this document
    // shows.
    Ejecutar(QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET TIPO_ENTRADA = 3 WHERE DOCUMENTO = 'EN  00000002'"));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("SB  00000001"), hoy, 101, "S", "SB", 1, 0));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("IF  00000001"), hoy, 101, "E", "IF", 1, 10));
    // User 2 may annul but not delete, so one right can be seen to act without the other.
    Ejecutar(QStringLiteral("UPDATE USUARIO SET PUEDE_ANULAR = 'S', PUEDE_BORRAR = 'N' WHERE CODIGO = 2"));
    const struct {
        const char* documento;
        const char* items;  // enviar, borrar, anular, modificar
    } casos[] = {
        {"EN  00000001", "1111"}, {"EN  00000002", "1110"}, {"SB  00000001", "1110"}, {"IF  00000001", "0110"}};
    auto items = [](TFrmPsBorrarAnular* f) {
        QString s;
        for (QAction* a : {f->MnuEnviarLibreria(), f->MnuBorrar(), f->MnuAnular(), f->MnuModificar()})
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    };
    for (int usuario : {1, 2}) {
        SCOPED_TRACE(usuario);
        Principal();
        // The user is switched directly in the global session, after Principal() has made sure
        // there is a login. It has to happen before the screen is opened, which then works with
        // these rights.
        UsuarioSystema.Codigo = usuario;
        auto* f = AbrirMantenimiento();
        ASSERT_NE(f, nullptr);
        for (const auto& c : casos) {
            SCOPED_TRACE(c.documento);
            Elegir(f, QLatin1String(c.documento));
            // The missing right only turns off the second digit, so "1111" becomes "1011" and
            // "0110" becomes "0010".
            QString esperado = QLatin1String(c.items);
            if (usuario == 2)
                esperado[1] = u'0';
            EXPECT_EQ(items(f), esperado);
        }
        // Closed so that the next user gets a new screen and not the one already open.
        f->Cerrar();
        prueba::Esperar();
    }
    // An empty list offers nothing.
    Ejecutar(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO"));
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    f->HabilitarItems();
    EXPECT_EQ(items(f), u"0000");
}

TEST_F(Mantenimiento, UnDocumentoRetenidoNoEsperaYNoCambiaNada) {
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EN  00000005"), kHoy, 10));
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    // A second transaction stands in for another screen. Its update is never committed, so it
    // holds the row until Deshacer.
    TTransaccionPantalla otra(DMGlobal());
    fb::Query(otra.Base(), otra.Transaccion(),
              QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET CONCEPTO = 'OTRA PANTALLA'"))
        .ExecQuery();
    for (TOperacionMantenimiento op : {TOperacionMantenimiento::Anular, TOperacionMantenimiento::Borrar}) {
        mensajes_.clear();
        Operar(f, QStringLiteral("EN  00000005"), op);
        // Position 0 is the confirmation, so the lock message is the second one. It arrives while
        // the other transaction still holds the row, which means the operation gives up at once
        // and does not wait.
        EXPECT_EQ(mensajes_.value(1), QStringLiteral("Error | ") + kMensajeBloqueo);
    }
    // Released before the checks, so what they read is what the two refused operations left
    // behind.
    otra.Deshacer();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, CONTABILIZADO FROM TRANSACCIONES_INVENTARIO")),
              QStringList{QStringLiteral("10|")});
    EXPECT_EQ(Contadores(101), u"10|0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BORRADO_ANULADO")), u"0");
    EXPECT_EQ(Listados(f).size(), 1);
}

TEST_F(Mantenimiento, UnaAnulacionQueFallaAMitadDejaTodoComoEstaba) {
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EN  00000005"), kHoy, 10));
    // 'TODAY' is Firebird's literal for the current date, so this notebook row belongs to the
    // document's day and a completed annulment would remove it.
    Ejecutar(
        QStringLiteral("INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, DOCUMENTO_ORIGEN, "
                       "FECHA_MOVIMIENTO) VALUES (1, '900', CURRENT_TIMESTAMP, 'EN  00000005', 'TODAY')"));
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_PRODUCTO_PRUEBA 'Contadores bloqueados'"));
    // Refuses any decrease of ENTRADAS, so the annulment fails when it comes to reverse the
    // counters of the product.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER PRODUCTO_PRUEBA FOR PRODUCTO BEFORE UPDATE AS BEGIN IF (NEW.ENTRADAS < "
                       "OLD.ENTRADAS) THEN EXCEPTION E_PRODUCTO_PRUEBA; END"));
    auto* f = AbrirMantenimiento();
    ASSERT_NE(f, nullptr);
    Operar(f, QStringLiteral("EN  00000005"), TOperacionMantenimiento::Anular);
    // The confirmation and then the database error; asserted because the next line reads the
    // second message.
    ASSERT_EQ(mensajes_.size(), 2);
    EXPECT_TRUE(mensajes_[1].contains(u"Contadores bloqueados")) << mensajes_[1].toStdString();
    // Four tables take part in an annulment: the lines, the product counters, the audit and the
    // supplier notebook. All four must be as they were, which holds only if the steps share one
    // transaction.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, VALOR_TOTAL, CONTABILIZADO, CONCEPTO FROM "
                                   "TRANSACCIONES_INVENTARIO")),
              QStringList{QStringLiteral("10|1000||")});
    EXPECT_EQ(Contadores(101), u"10|0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BORRADO_ANULADO")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUADERNO_PROVEEDORES")), u"1");
    EXPECT_EQ(Listados(f).size(), 1);
}

// ---- Audits and reprint ------------------------------------------------------------------------

// The audit joined USUARIO with an inner join: a deleted user's rows vanished.
TEST_F(Mantenimiento, AuditoriaMuestraLasTresAccionesConUnUsuarioBorrado) {
    // A document planted with its own date and price, 2 × 1000, so the modification below has a
    // line to change.
    Ejecutar(QStringLiteral(
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, "
        "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE, CONCEPTO) VALUES ('EN  00000001', '2024-03-07', 1, 1, "
        "101, 1, 'E', 2, 1000, 2000, 'EB', 'PANELA', 'COMPRA')"));
    // An empty audit offers neither item.
    auto* vacia = AbrirPantalla<TFrmPsAuditoriaDocInventario>(1247);
    ASSERT_NE(vacia, nullptr);
    EXPECT_FALSE(vacia->MnuVistaPrevia()->isEnabled());
    EXPECT_FALSE(vacia->MnuImprimir()->isEnabled());
    vacia->Cerrar();
    prueba::Esperar();
    Ejecutar(
        QStringLiteral("INSERT INTO BORRADO_ANULADO (DOCUMENTO, FECHA, VALOR, MOTIVO, USUARIO, OPERACION) VALUES "
                       "('EN  00000002', '2024-03-01', 10, 'Duplicado', 1, 'A')"));
    // No user 77 exists, which stands for one deleted after the operation was recorded.
    Ejecutar(
        QStringLiteral("INSERT INTO BORRADO_ANULADO (DOCUMENTO, FECHA, VALOR, MOTIVO, USUARIO, OPERACION) VALUES "
                       "('SB  00000002', '2024-03-01', 10, 'Sin motivo', 77, 'B')"));

    // A modification made through the maintenance screen leaves its 'M' rows.
    auto* m = AbrirMantenimiento();
    ASSERT_NE(m, nullptr);
    Elegir(m, QStringLiteral("EN  00000001"), QStringLiteral("2024-03-07"));
    ASSERT_TRUE(m->MnuModificar()->isEnabled());
    // QPointer turns null when the screen is destroyed, so the later checks can tell a closed
    // capture without touching freed memory.
    QPointer<TFrmPsCapturaDocumentos> c = m->ModificarEntrada();
    prueba::Esperar();
    ASSERT_TRUE(c);
    c->EntrarLineas();
    prueba::Esperar();
    TClientDataSet& lineas = c->Documento().CdsCaptura;
    // Moves to the stored line by its product, because the capture may be standing on a new empty
    // line.
    ASSERT_TRUE(lineas.Locate(QStringLiteral("CODIGO"), {101}));
    lineas.Edit();
    lineas.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(5);
    lineas.Post();
    // Yes to finishing the document and No to entering another, so the capture closes itself.
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("¿Desea ingresar"), mrNo}});
    c->TerminarDocumento();
    prueba::Esperar();
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CANTIDAD FROM TRANSACCIONES_INVENTARIO")), u"5");
    // A modification left open closes with the list, storing nothing.
    Elegir(m, QStringLiteral("EN  00000001"), QStringLiteral("2024-03-07"));
    QPointer<TFrmPsCapturaDocumentos> abierta = m->ModificarEntrada();
    prueba::Esperar();
    ASSERT_TRUE(abierta);
    // The list owns the fate of the modification opened from it: closing the list must destroy the
    // capture too, and without asking, since a question would add to the message count at the end.
    m->Cerrar();
    prueba::Esperar();
    EXPECT_TRUE(abierta.isNull());

    auto* f = AbrirPantalla<TFrmPsAuditoriaDocInventario>(1247);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Auditoria de documentos de inventario");
    TModeloConsulta& modelo = f->Modelo();
    // The stored letters A, B and M are shown as words, one row for each kind of action.
    EXPECT_EQ(prueba::TextosColumna(modelo, "OPERACION"),
              (QStringList{QStringLiteral("Anulado"), QStringLiteral("Borrado"), QStringLiteral("Modificado")}));
    // The row of the deleted user stays, with an empty name.
    EXPECT_EQ(prueba::TextosColumna(modelo, "NOMBRE"),
              (QStringList{QStringLiteral("ADMINISTRADOR"), QString(), QStringLiteral("ADMINISTRADOR")}));
    EXPECT_EQ(prueba::TextosColumna(modelo, "DOCUMENTO").value(2), u"EN  00000001");
    // The reason for a modification is written by the program and names the article that changed;
    // nobody typed it in this test.
    EXPECT_TRUE(prueba::TextosColumna(modelo, "MOTIVO").value(2).startsWith(u"En el artículo:PANELA"));
    for (const char* oculta : {"FECHA", "VALOR", "USUARIO"})
        EXPECT_TRUE(modelo.ColumnaBloqueada(modelo.ColumnaDeCampo(QLatin1String(oculta)))) << oculta;
    EXPECT_EQ(modelo.headerData(modelo.ColumnaDeCampo(QStringLiteral("OPERACION")), Qt::Horizontal).toString(),
              u"ACCIÓN");
    ASSERT_TRUE(f->MnuVistaPrevia()->isEnabled());

    // The preview: the store's heading, then the list.
    f->MnuVistaPrevia()->trigger();
    prueba::Esperar();
    ASSERT_NE(f->UltimaVistaPrevia(), nullptr);
    const impresion::TDocumentoPaginas& doc = f->UltimaVistaPrevia()->Informe();
    ASSERT_GE(doc.NumeroPaginas(), 1);
    QStringList textos;
    // Pages are numbered from 1. The texts are taken in the order of the page, so the first two
    // must be the store's name and its Nit line.
    for (const impresion::TTextoPagina& t : doc.Pagina(1).textos)
        textos << t.texto;
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos[0], DMGlobal().DatosVersion().Empresa.trimmed());
    EXPECT_TRUE(textos[1].startsWith(u"Nit: ")) << textos[1].toStdString();
    for (const char* t : {"ACCIÓN", "Anulado", "Borrado", "Modificado", "Duplicado"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << "\n" << textos.join(u'|').toStdString();
    f->UltimaVistaPrevia()->close();
    prueba::CapturarConsulta(f, "auditoria_documentos");
    // The two messages are the questions answered while finishing the modification; the audits and
    // the preview added none.
    EXPECT_TRUE(mensajes_.size() == 2) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Mantenimiento, AuditoriaDeExistenciasSeImprimeBajoElEncabezado) {
    // The three log rows use both operation letters, A and S, and three users: the administrator,
    // the cashier and one that no longer exists.
    Ejecutar(
        QStringLiteral("INSERT INTO BITACORA_EXISTENCIAS (BIE_CODIGO, BIE_FECHA, BIE_MOTIVO, BIE_USUARIO, "
                       "BIE_OPERACION) VALUES (1, '2024-03-07 09:00', 'Activa control de existencias', 1, 'A')"));
    Ejecutar(
        QStringLiteral("INSERT INTO BITACORA_EXISTENCIAS (BIE_CODIGO, BIE_FECHA, BIE_MOTIVO, BIE_USUARIO, "
                       "BIE_OPERACION) VALUES (2, '2024-03-08 09:00', 'Sincronizacion de cajas', 2, 'S')"));
    // A user deleted since keeps the rows of the log.
    Ejecutar(
        QStringLiteral("INSERT INTO BITACORA_EXISTENCIAS (BIE_CODIGO, BIE_FECHA, BIE_MOTIVO, BIE_USUARIO, "
                       "BIE_OPERACION) VALUES (3, '2024-03-09 09:00', 'Sincronizacion de cajas', 55, 'S')"));
    auto* f = AbrirPantalla<TFrmPsAuditoriaExistencias>(1248);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Auditoria control de existencias");
    EXPECT_EQ(
        prueba::TextosColumna(f->Modelo(), "BIE_OPERACION"),
        (QStringList{QStringLiteral("Activado"), QStringLiteral("Sincronizado"), QStringLiteral("Sincronizado")}));
    // Dates are shown as day/month/year without the time, so 2024-03-07 09:00 reads 07/03/2024.
    EXPECT_EQ(prueba::TextosColumna(f->Modelo(), "BIE_FECHA"),
              (QStringList{QStringLiteral("07/03/2024"), QStringLiteral("08/03/2024"), QStringLiteral("09/03/2024")}));
    EXPECT_EQ(prueba::TextosColumna(f->Modelo(), "NOMBRE"),
              (QStringList{QStringLiteral("ADMINISTRADOR"), QStringLiteral("CAJERO"), QString()}));
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    // Returning true accepts the print settings and leaves the page range untouched.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    f->MnuImprimir()->trigger();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    // The text is read back from the PDF that was produced, so the check covers the printed page
    // and not just the screen's model.
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const QString& esperado :
         {DMGlobal().DatosVersion().Empresa.trimmed(), QStringLiteral("Nit:"), QStringLiteral("ACCION"),
          QStringLiteral("Activado"), QStringLiteral("Sincronizado"), QStringLiteral("Sincronizacion de cajas")})
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString() << "\n" << pagina.toStdString();
    prueba::CapturarConsulta(f, "auditoria_existencias");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Mantenimiento, ReimpresionPreguntaEImprimeElDocumento) {
    // The printer is replaced before the screen is opened, so no print can reach a real one.
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    const QDate hoy = QDate::currentDate();
    // Today's EN document has two lines, 2 × 10 + 3 × 10 = 50. The same number also exists
    // yesterday for 10, and the EM document is a type with no print layout.
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy, 100, "E", "EB", 2, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy, 101, "E", "EB", 3, 10, 2));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EN  00000001"), hoy.addDays(-1), 101, "E", "EB", 1, 10));
    Ejecutar(prueba::MovimientoDirecto(QStringLiteral("EM  00000001"), hoy, 101, "E", "EB", 1, 10));
    auto* f = AbrirPantalla<TFrmPsReimprimir>(1244);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Re-impresión de documentos inventario");
    // The parent is the window that holds the screen in the main area, and that is where the
    // stay-on-top flag is set.
    auto* ventana = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
    // Reads the model again at each call, so the same helper serves before and after a query.
    auto documentos = [f] { return prueba::TextosColumna(f->Modelo(), "DOCUMENTO"); };

    // "Desde" after "Hasta" lists nothing, and says nothing.
    f->CxFechaInicio()->setDate(hoy);
    f->CxFechaFinal()->setDate(hoy.addDays(-1));
    f->CxBtnConsultar()->click();
    EXPECT_TRUE(documentos().isEmpty());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // Enter from "Desde" to "Hasta" and on to "Consultar".
    f->CxFechaInicio()->setDate(hoy.addDays(-1));
    // The range now covers both days, so the repeated number is listed once for each date.
    f->CxFechaFinal()->setDate(hoy);
    f->CxFechaInicio()->setFocus();
    QTest::keyClick(f->CxFechaInicio(), Qt::Key_Return);
    EXPECT_TRUE(f->CxFechaFinal()->hasFocus());
    QTest::keyClick(f->CxFechaFinal(), Qt::Key_Return);
    EXPECT_TRUE(f->CxBtnConsultar()->hasFocus());
    f->CxBtnConsultar()->click();
    EXPECT_EQ(documentos(), (QStringList{QStringLiteral("EM  00000001"), QStringLiteral("EN  00000001"),
                                         QStringLiteral("EN  00000001")}));
    EXPECT_TRUE(f->PanelVisible());
    // The focus goes to the grid after the query, so the Enter pressed below reaches the list
    // without a click.
    EXPECT_TRUE(f->GrdDocumentos()->hasFocus());
    // Rows go by number and then by date: EM with 10, yesterday's EN with 10, and today's EN with
    // 50 in row 2.
    EXPECT_EQ(prueba::TextosColumna(f->Modelo(), "VALOR_TOTAL"),
              (QStringList{QStringLiteral("10.00"), QStringLiteral("10.00"), QStringLiteral("50.00")}));

    // No answers No: nothing printed; Yes prints the day's document.
    TGrillaConsulta* g = f->GrdDocumentos();
    // Row 2 is today's EN document; row 1 has the same number on yesterday's date.
    g->setCurrentIndex(f->Modelo().index(2, 0));
    ResponderSegun({{QStringLiteral("¿Desea realmente"), mrNo}});
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(
        mensajes_,
        QStringList{QStringLiteral("Confirmación | ¿Desea realmente imprimir el documento de número EN  00000001?")});
    EXPECT_TRUE(falsa.archivosPdf.empty());
    ResponderSegun({{QStringLiteral("¿Desea realmente"), mrYes}});
    QTest::keyClick(g, Qt::Key_Return);
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    // ARROZ is a line of today's document only, so finding it shows that the date chosen was
    // printed and not just the number.
    for (const char* esperado : {"00000001", "ARROZ", "PANELA", "50"})
        EXPECT_TRUE(texto.contains(QLatin1String(esperado))) << esperado << "\n" << texto.toStdString();

    // A type without a layout says so and prints nothing.
    mensajes_.clear();
    // Row 0 is the EM document. The Yes prepared above still answers its question, so the message
    // about the layout comes second.
    g->setCurrentIndex(f->Modelo().index(0, 0));
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(mensajes_.value(1),
              u"Información | No existe el formato de impresion. Verifique en la lista de documentos.");
    // Still the one PDF from before.
    EXPECT_EQ(falsa.archivosPdf.size(), 1);
    Foto(f, "reimpresion");
}

// Ties each option number to the class and the title of its screen. The class is compared by name,
// so one table can cover screens of different types.
TEST_F(Mantenimiento, LasOpcionesAbrenSusPantallas) {
    const struct {
        int opcion;
        const char* clase;
        const char* titulo;
    } casos[] = {{1243, "TFrmPsBorrarAnular", "Mantenimiento de documentos"},
                 {1244, "TFrmPsReimprimir", "Re-impresión de documentos inventario"},
                 {1247, "TFrmPsAuditoriaDocInventario", "Auditoria de documentos de inventario"},
                 {1248, "TFrmPsAuditoriaExistencias", "Auditoria control de existencias"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcion);
        // Opened as a plain QWidget so that a wrong screen is reported by its class name and not
        // as a failed cast.
        QWidget* w = AbrirPantalla<QWidget>(c.opcion);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), c.clase);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
