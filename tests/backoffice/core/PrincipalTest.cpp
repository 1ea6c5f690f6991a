// The back office's main window offscreen on copies of the shared install:
// the user's menu tree under the module buttons, the dispatcher's table of
// screens, the repairs before a screen opens, the layouts' generator, the
// daily copy made at login, and the logout.
#include "backoffice/catalogs/Promociones.h"
#include "backoffice/core/CopiaDiaria.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "backoffice/inventory/SalidaTraslado.h"
#include "backoffice/inventory/TiquetesProductos.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/reports/FrmPsConModalidadPago.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "printing/UntEditorFormas.h"
#include "printing/UntPsDMImpresion.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// Drives the back office's frame and main window through the widgets a user touches, each case on
// its own copy of the install. A case first writes the rows and rights it needs, then logs in
// through the frame's two fields and opens options by the tree or by the dispatcher directly.
// Results are read in four places: the tree's options, the MDI area's windows, the rows of the
// store and the list of messages shown. That order matters, because a login works with what the
// store holds at that moment; a case that changes rights or products drops the frame and logs in
// again.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// The class name hides the base's Principal() inside these cases, so they reach the menu window
// through Ingresar() or Marco().Principal(). Unlike the base's helper, that route puts no
// ready-made daily copy in place just before the login.
class Principal : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        // The base goes first: it fills inst_, which every helper that touches the store reads.
        PruebaBackroom::SetUp();
        ReiniciarAvisoCopiaEnServidor();
    }
    // One product (the shared store has none), with its classification.
    void UnProducto() {
        // Each row leans on the one before: level 1 takes two digits, '01' is a class of level 1,
        // and product 10/1 carries class '01'.
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'GENERAL', 1)"));
        Ejecutar(QStringLiteral(
            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (10, 1, 'ARROZ', '01')"));
    }
    // A SALDOS_INVENTARIO row of that product without opening balance and cost.
    void SaldoSinValores() {
        // It brings the product itself, so a case that calls this must not call UnProducto() too,
        // or the same product is inserted twice.
        UnProducto();
        Ejecutar(
            QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO, SALDO_INICIAL, "
                           "COSTO_INICIAL) VALUES (10, 1, 1999, NULL, NULL)"));
    }
    // The back office's own menu (the login's seed) in place of the
    // installer's.
    void MenuDelPrograma() {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        // Only option 1200 is removed by hand; the assertion below then requires SembrarMenu to
        // report that it did seed.
        db.ExecuteImmediate(QStringLiteral("DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION = 1200"));
        fb::Transaction tr(db);
        tr.StartTransaction();
        ASSERT_TRUE(SembrarMenu(tr));
        // The login reads through another connection, so the seed has to be committed before it. A
        // failed assertion above leaves this helper before the commit.
        tr.Commit();
    }
    // The cashier's rights: exactly these (option, parent) rows.
    void DerechosCajero(const QList<QPair<int, int>>& filas) {
        // The old rows go first so that the list is exact, and an empty list leaves the cashier
        // (user 2) without any right. A pair {231, 201} becomes the row option 231 under parent
        // 201.
        Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
        for (const auto& [opcion, padre] : filas)
            Ejecutar(QStringLiteral("INSERT INTO MENUUSR (NUMERO_OPCION, OPCION_PADRE, USUARIO) VALUES (%1, %2, 2)")
                         .arg(opcion)
                         .arg(padre));
    }

    // Makes the frame on first use and after each marco_.reset(). The data module is made once per
    // case and outlives the frames, so a second login in the same case finds it there; the base's
    // TearDown releases it.
    TFrmPsInicio& Marco() {
        if (!marco_) {
            if (!modulo_)
                CrearDMGlobal();
            modulo_ = true;
            marco_ = prueba::MarcoMostrado();
        }
        return *marco_;
    }
    // Logs in through the frame's two fields; the menu window of the login.
    TFrmPsPrincipal* Ingresar(const QString& nombre = QStringLiteral("ADMINISTRADOR"),
                              const QString& clave = prueba::kClaveAdministrador) {
        // Null comes back when the login left no menu window, which is why the callers assert on
        // the result before using it.
        TFrmPsInicio& m = Marco();
        // The name goes before the password, each ended with Return as at the keyboard. The events
        // are run after each field, since the handlers may leave work for later.
        for (const auto& [campo, texto] : {std::pair{m.EdtNombre(), nombre}, std::pair{m.EdtClave(), clave}}) {
            campo->setFocus();
            Esperar();
            QTest::keyClicks(campo, texto);
            QTest::keyClick(campo, Qt::Key_Return);
            Esperar();
        }
        return m.Principal();
    }
    TFrmPsPrincipal* Cajero() { return Ingresar(QStringLiteral("CAJERO"), prueba::kClaveCajero); }

    // The options a module button shows, and the selected one.
    QList<int> Modulo(TFrmPsPrincipal* p, QToolButton* boton) {
        // A real click, so it has the button's whole effect: it checks the button, fills the tree
        // with its module and moves the selection that OpcionActual() reports afterwards.
        QTest::mouseClick(boton, Qt::LeftButton);
        Esperar();
        return p->OpcionesArbol();
    }

    // Stays true when the frame is dropped, which keeps Marco() from creating the data module
    // twice.
    bool modulo_ = false;
};

// ---- The menu tree -----------------------------------------------------------------------------

TEST_F(Principal, ElArbolMuestraLasOpcionesDelUsuarioPorModulo) {
    // The expected numbers below are those of the program's own menu, so it replaces the
    // installer's before any login.
    MenuDelPrograma();
    // Each case gives the cashier's (option, parent) rows and the options expected under each of
    // the four buttons, in tree order. A parent of -1 in the rows marks a top group. The last case
    // uses the older numbering, whose options appear under no button.
    const struct {
        const char* caso;
        QList<QPair<int, int>> derechos;
        QList<int> ventas, productos, clientes, herramientas;
    } casos[] = {
        {"ventas_y_almacen",
         {{200, -1}, {201, 200}, {231, 201}, {4200, -1}, {4231, 4200}},
         {200, 201, 231},
         {},
         {},
         {4200, 4231}},
        {"solo_proveedores", {{3200, -1}, {3231, 3200}, {3233, 3200}}, {}, {}, {3200, 3231, 3233}, {}},
        {"numeracion_anterior", {{113, 0}, {99, 113}, {143, 0}, {130, 143}}, {}, {}, {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The former frame goes before the rights change, so the login that follows builds its
        // menu from the new rows.
        marco_.reset();
        DerechosCajero(c.derechos);
        TFrmPsPrincipal* p = Cajero();
        ASSERT_NE(p, nullptr);
        // The sales button is down right after the login, without a click, even when its module is
        // empty as in the supplier case.
        EXPECT_TRUE(p->BtnConsultas()->isChecked());
        EXPECT_EQ(p->OpcionesArbol(), c.ventas);
        EXPECT_EQ(Modulo(p, p->BtnProductos()), c.productos);
        EXPECT_EQ(Modulo(p, p->BtnClientes()), c.clientes);
        EXPECT_EQ(Modulo(p, p->BtnHerramientas()), c.herramientas);
        // One button down at a time.
        EXPECT_FALSE(p->BtnConsultas()->isChecked());
        EXPECT_TRUE(p->BtnHerramientas()->isChecked());
        // Only the first case has 231. Going back to the sales button must select it again, and
        // its parents climb 231, 201, 200 and then 0, the tree's mark for a top node although the
        // stored parent is -1.
        if (c.ventas.contains(231)) {
            EXPECT_EQ(Modulo(p, p->BtnConsultas()), c.ventas);
            EXPECT_EQ(p->PadreEnArbol(231), 201);
            EXPECT_EQ(p->PadreEnArbol(201), 200);
            EXPECT_EQ(p->PadreEnArbol(200), 0);
            EXPECT_EQ(p->OpcionActual(), 231);
            // Selected and shown: its group opens.
            EXPECT_FALSE(p->MenuModulo()->visualRect(p->MenuModulo()->currentIndex()).isEmpty());
            Modulo(p, p->BtnHerramientas());
            EXPECT_EQ(p->PadreEnArbol(4231), 4200);
            EXPECT_EQ(p->OpcionActual(), 4231);
        }
    }
    // No notice appears even for the older numbering, where all four modules are empty: that user
    // does have rows. The next case shows the notice for a user with none.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Principal, UnUsuarioSinOpcionesRecibeElAvisoYUnArbolVacio) {
    DerechosCajero({});
    TFrmPsPrincipal* p = Cajero();
    ASSERT_NE(p, nullptr);
    // The messages are recorded as title, bar and text; this one has an empty title, hence the
    // leading bar.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(" | El usuario CAJERO no posee opciones asignadas.\r Hable con su "
                                                    "administrador para que las habilite.")});
    EXPECT_TRUE(p->OpcionesArbol().isEmpty());
    // The login itself succeeds: the menu window exists and the frame's start panel is hidden, but
    // no module button goes down and the calculator stays disabled.
    EXPECT_FALSE(Marco().PnlQuorvi()->isVisible());
    EXPECT_FALSE(Marco().BtnCalculadora()->isEnabled());
    EXPECT_FALSE(p->BtnConsultas()->isChecked());
}

TEST_F(Principal, ConElMenuDelInstaladorLaPrimeraOpcionDeProductosNoExisteYNadaFalla) {
    // MenuDelPrograma() is not called here, so the installer's menu is the one in force.
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->OpcionesArbol().contains(231));
    EXPECT_EQ(p->OpcionActual(), 231);
    EXPECT_TRUE(Modulo(p, p->BtnProductos()).contains(1231));
    // 0 means that nothing is selected. The products module does have options, 1231 among them,
    // but none is chosen on entering it; the tools module afterwards selects 4231 as usual.
    EXPECT_EQ(p->OpcionActual(), 0);
    EXPECT_TRUE(Modulo(p, p->BtnHerramientas()).contains(4231));
    EXPECT_EQ(p->OpcionActual(), 4231);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Principal, LaListaDeUnModuloPoneCadaNodoTrasSusDescendientes) {
    DerechosCajero({{200, -1}, {201, 200}, {231, 201}, {232, 201}, {202, 200}, {351, 202}, {4231, 4200}});
    // TMenuUsuario is loaded straight from the store for user 2, with no frame and no login.
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    fb::Transaction tr(db);
    tr.StartTransaction();
    TMenuUsuario menu;
    menu.Cargar(tr, 2);
    // Children come before their parent and the module's root is last: 231 and 232, then their
    // group 201; 351, then 202; and finally 200.
    EXPECT_EQ(menu.ListaModulo(200), (QList<int>{231, 232, 201, 351, 202, 200}));
    EXPECT_TRUE(menu.ListaModulo(1200).isEmpty());
    EXPECT_TRUE(menu.FiltrarModulo(1200).isEmpty());
    // 4231's parent 4200 has no row of the user: it counts for its module.
    EXPECT_EQ(menu.ListaModulo(5200), QList<int>{4231});
}

TEST_F(Principal, LasTeclasDelArbol) {
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    QTreeView* arbol = p->MenuModulo();
    arbol->setFocus();
    // Tab would normally move the focus to the next widget; the tree has to keep it.
    QTest::keyClick(arbol, Qt::Key_Tab);
    EXPECT_TRUE(arbol->hasFocus());
    // Return opens the current node, which is 231 because the login left it selected.
    QTest::keyClick(arbol, Qt::Key_Return);
    Esperar();
    EXPECT_EQ(OpcionSeleccionada, 231);
    ASSERT_NE(Marco().AreaMdi()->activeSubWindow(), nullptr);
    auto* pantalla = qobject_cast<TFrmPsConModalidadPago*>(Marco().AreaMdi()->activeSubWindow()->widget());
    ASSERT_NE(pantalla, nullptr);
    EXPECT_EQ(pantalla->windowTitle(), u"Resumen de movimiento");
    // The screen is closed first so that Escape on the tree acts on the main window alone.
    pantalla->Cerrar();
    Esperar();
    arbol->setFocus();
    QTest::keyClick(arbol, Qt::Key_Escape);
    Esperar();
    // Escape on the tree is a logout: the menu window is gone and the frame shows its start panel
    // again.
    EXPECT_EQ(Marco().Principal(), nullptr);
    EXPECT_TRUE(Marco().PnlQuorvi()->isVisible());
}

// ---- The dispatcher ----------------------------------------------------------------------------

TEST_F(Principal, LaTablaDelDespachador) {
    const auto& t = TablaOpciones();
    // The table's size is pinned, so adding or removing an option means changing this number and,
    // where its flags are set, the lists below.
    EXPECT_EQ(t.size(), 105u);
    QList<int> modales, conProductos, maximizan;
    QSet<int> numeros;
    for (const TOpcionPantalla& o : t) {
        // An option number may appear once only, since BuscarOpcion() looks a screen up by that
        // number.
        EXPECT_FALSE(numeros.contains(o.Opcion)) << o.Opcion;
        numeros.insert(o.Opcion);
        if (o.Modal)
            modales << o.Opcion;
        if (o.RequiereProductos)
            conProductos << o.Opcion;
        if (o.MaximizarMarco)
            maximizan << o.Opcion;
    }
    // The three lists are compared in the table's own order, so moving a row can break them as
    // well as changing a flag.
    EXPECT_EQ(modales, (QList<int>{1245, 5246}));
    EXPECT_EQ(conProductos, (QList<int>{1239, 1252, 1266, 1267, 1268, 1269, 1271, 1272, 1273, 1274}));
    EXPECT_EQ(maximizan, QList<int>{5241});
    EXPECT_STREQ(BuscarOpcion(1266)->Clase, BuscarOpcion(1267)->Clase);
    EXPECT_STREQ(BuscarOpcion(351)->Clase, "TFrmPsReportes");
    EXPECT_STREQ(BuscarOpcion(6205)->Clase, "TFrmPsEInvoicingCatalog");
    // Groups, the older numbering, zero, negatives and numbers beyond the table all find nothing
    // and give null.
    for (const int grupo : {200, 201, 1206, 113, 99, 0, -1, 100000})
        EXPECT_EQ(BuscarOpcion(grupo), nullptr) << grupo;
}

TEST_F(Principal, CadaOpcionAbreSuPantallaComoDiceLaTabla) {
    UnProducto();
    // The notebook payment pickers close at once over empty notebooks.
    Ejecutar(
        QStringLiteral("INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, DEBITO) VALUES (1, '1', "
                       "'2024-06-01', 10)"));
    Ejecutar(
        QStringLiteral("INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, DEBITO) VALUES (1, '1', "
                       "'2024-06-01', 10)"));
    // The pass with a product has to come first, because the second one deletes it.
    for (const bool conProductos : {true, false}) {
        SCOPED_TRACE(conProductos);
        if (!conProductos)
            Ejecutar(QStringLiteral("DELETE FROM PRODUCTO"));
        // A fresh login is needed after the deletion: the new main window must report through
        // HayProductos() what the store now holds.
        marco_.reset();
        TFrmPsPrincipal* p = Ingresar();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->HayProductos(), conProductos);
        for (const TOpcionPantalla& o : TablaOpciones()) {
            SCOPED_TRACE(o.Opcion);
            mensajes_.clear();
            QString modal;
            // A modal screen keeps AbrirOpcion() from returning until it is closed. The zero timer
            // fires inside the dialog's own event loop, notes its class and closes it; it has to
            // be set before the call.
            if (o.Modal)
                QTimer::singleShot(0, [&modal] {
                    if (QWidget* w = QApplication::activeModalWidget()) {
                        // The stand-in names the class it stands for; a built
                        // screen is its class.
                        auto* pend = qobject_cast<TFrmPantallaPendiente*>(w);
                        modal = pend ? pend->Clase() : QString::fromLatin1(w->metaObject()->className());
                        w->close();
                    }
                });
            // The exports that ask for their parameters as they are made:
            // cancelled, the screen closes itself.
            const bool conParametros = QList<int>{1264, 1265, 5231, 5232, 5233, 5234}.contains(o.Opcion);
            if (conParametros)
                QTimer::singleShot(0, [&modal] {
                    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                        modal = QString::fromLatin1(d->metaObject()->className());
                        d->reject();
                    }
                });
            // The count is taken just before opening, so each check below compares against this
            // option alone and not against the windows of earlier ones.
            const int antes = Marco().AreaMdi()->subWindowList().size();
            // AbrirOpcion() is called here without going through the tree, so the chosen option is
            // set by hand. A class that serves two options, as 1266 and 1267 do, needs it to tell
            // them apart.
            OpcionSeleccionada = o.Opcion;
            // The guarded pointer turns null when the screen deletes itself, even during
            // Esperar(), which runs the deferred deletes. The checks below rely on that instead of
            // touching a dead window.
            QPointer<QWidget> w = p->AbrirOpcion(o.Opcion);
            Esperar();
            if (conParametros) {
                EXPECT_TRUE(modal.startsWith(QStringLiteral("TFrmPsParamTrasferencia"))) << modal.toStdString();
                EXPECT_TRUE(w.isNull());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            // Only the options flagged in the table are refused by the dispatcher. Without
            // products, 1266 never opens, while 1236 and 1250 are not flagged and so are checked
            // apart, with their own messages.
            const bool rechazada = o.RequiereProductos && !conProductos;
            if (rechazada) {
                EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kMensajeSinProductos});
                EXPECT_TRUE(w.isNull());
                EXPECT_TRUE(modal.isEmpty());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            // A catalog that tests its own prerequisites closes itself with its message.
            if (!conProductos && o.Opcion == 1236) {
                EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + promociones::kSinProductos});
                EXPECT_TRUE(w.isNull());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            if (!conProductos && o.Opcion == 1250) {
                EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSinArticulosTiquetes});
                EXPECT_TRUE(w.isNull());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            // The transfers between stores need the store directory, which the
            // shared store leaves empty: they close with their message.
            if (o.Opcion == 1271 || o.Opcion == 1272) {
                EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kMensajeSinDirectorio});
                EXPECT_TRUE(w.isNull());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            // The pending e-documents open with their warning when no provider is in force.
            if (o.Opcion == 6202) {
                EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + fel::kSinProveedorActivo});
                // The expected warning is taken off the list so that the check for no messages
                // below holds for this option too.
                mensajes_.clear();
            }
            EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
            if (o.Modal) {
                EXPECT_EQ(modal, QString::fromLatin1(o.Clase));
                EXPECT_TRUE(w.isNull());
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
                continue;
            }
            if (FabricaPantalla(QString::fromLatin1(o.Clase))) {
                // A screen that is built opens as its own class in the MDI
                // area (freed here without its own closing questions).
                ASSERT_FALSE(w.isNull());
                EXPECT_STREQ(w->metaObject()->className(), o.Clase);
                EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes + 1);
                // The subwindow is the screen's parent, so deleting it deletes the screen as well
                // and w turns null.
                delete qobject_cast<QMdiSubWindow*>(w->parentWidget());
                Esperar();
                EXPECT_TRUE(w.isNull());
                continue;
            }
            auto* pend = qobject_cast<TFrmPantallaPendiente*>(w.data());
            ASSERT_NE(pend, nullptr);
            EXPECT_EQ(pend->Clase(), QString::fromLatin1(o.Clase));
            EXPECT_EQ(pend->Opcion(), o.Opcion);
            EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes + 1);
            // The option in words, as the menu names it; never the form's class.
            EXPECT_FALSE(pend->Texto().contains(QString::fromLatin1(o.Clase))) << pend->Texto().toStdString();
            EXPECT_TRUE(pend->Texto().contains(u'"' + pend->windowTitle() + u'"')) << pend->Texto().toStdString();
            pend->Cerrar();
            Esperar();
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
        }
    }
}

TEST_F(Principal, LasOpcionesDeVariasVentanasYLasQueNoAbrenNada) {
    UnProducto();
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    QMdiArea* area = Marco().AreaMdi();
    // Counted after the login, so windows the frame may already hold do not upset the sums.
    const int base = area->subWindowList().size();
    // A group and the older numbering open nothing.
    for (const int nada : {201, 1206, 113, 99})
        EXPECT_EQ(p->AbrirOpcion(nada), nullptr) << nada;
    EXPECT_EQ(area->subWindowList().size(), base);
    // Each choice a new window.
    QWidget* a = p->AbrirOpcion(231);
    QWidget* b = p->AbrirOpcion(231);
    EXPECT_NE(a, b);
    EXPECT_EQ(area->subWindowList().size(), base + 2);
    // 1266 and 1267: one class, told apart by the option chosen on the tree.
    for (const int opcion : {1266, 1267}) {
        // The tree holds one module at a time, so the products button is pressed before searching
        // it, and again for the second option.
        Modulo(p, p->BtnProductos());
        // An exact, recursive search from the first node, because the two options sit below groups
        // and not at the top level.
        const QModelIndexList i = p->MenuModulo()->model()->match(
            p->MenuModulo()->model()->index(0, 0), Qt::DisplayRole, opcion == 1266 ? "Entradas" : "Salidas", 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(i.isEmpty());
        p->MenuModulo()->setCurrentIndex(i.first());
        // The handler works on the current index, so the line above must come first. Going through
        // the tree is what sets OpcionSeleccionada, checked below.
        p->MenuModuloDblClick();
        Esperar();
        auto* captura = qobject_cast<TFrmPsCapturaDocumentos*>(area->activeSubWindow()->widget());
        ASSERT_NE(captura, nullptr);
        EXPECT_EQ(captura->windowTitle(), opcion == 1266 ? u"Entradas" : u"Salidas");
        EXPECT_EQ(OpcionSeleccionada, opcion);
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Principal, UnaPantallaRegistradaSeCreaYElDisenoMaximizaElMarcoAntes) {
    // The real factories are registered first, so that the one kept in the next line is the real
    // one and can be put back at the end.
    RegistrarPantallasBackroom();
    const TFabricaPantalla real = FabricaPantalla(QStringLiteral("TFrmEditorFormas"));
    bool maximizadoAlCrear = false;
    int creadas = 0;
    // The replacement factory refers to this case's local variables, so it must not stay
    // registered once the case is over.
    RegistrarPantalla(QStringLiteral("TFrmEditorFormas"), [&] {
        // Read at the moment of creation: it shows that the frame is maximized before the screen
        // exists, not after.
        maximizadoAlCrear = FrmPsInicio->isMaximized();
        ++creadas;
        return new QWidget;
    });
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    // The frame starts in its normal size, otherwise the maximizing could not be told from what
    // was there before.
    Marco().showNormal();
    Esperar();
    QWidget* w = p->AbrirOpcion(5241);
    EXPECT_EQ(creadas, 1);
    EXPECT_TRUE(maximizadoAlCrear);
    EXPECT_EQ(qobject_cast<TFrmPantallaPendiente*>(w), nullptr);
    EXPECT_EQ(Marco().AreaMdi()->activeSubWindow()->widget(), w);
    RegistrarPantalla(QStringLiteral("TFrmEditorFormas"), {});
    EXPECT_NE(qobject_cast<TFrmPantallaPendiente*>(p->AbrirOpcion(5241)), nullptr);
    RegistrarPantalla(QStringLiteral("TFrmEditorFormas"), real);
}

TEST_F(Principal, ElDisenoDeFormatosMaximizaElMarcoYLoDevuelveAlCerrar) {
    // This responder answers No, so the designer closes without saving. It records only the text,
    // so the expected message below has no title and bar in front.
    plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
        mensajes_ << m.texto;
        return int(mrNo);
    });
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    Marco().showNormal();
    Esperar();
    const int antes = Marco().AreaMdi()->subWindowList().size();
    QPointer<QWidget> w = p->AbrirOpcion(5241);
    Esperar();
    auto* disenador = qobject_cast<TFrmEditorFormas*>(w.data());
    ASSERT_NE(disenador, nullptr);
    EXPECT_TRUE(Marco().isMaximized());
    auto* ventana = qobject_cast<QMdiSubWindow*>(disenador->parentWidget());
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ventana->isMaximized());
    // Esc closes it after the question to save; the main window goes back to normal.
    mensajes_.clear();
    // The key goes to the designer's editor panel, and Esperar() then lets the window's deletion
    // finish before w is checked.
    QTest::keyClick(disenador->PnlEditor(), Qt::Key_Escape);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("La forma ha sido modificada. ¿Desea grabar los cambios?")});
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(Marco().isMaximized());
    EXPECT_EQ(Marco().AreaMdi()->subWindowList().size(), antes);
}

// ---- The repairs and the generator -------------------------------------------------------------

TEST_F(Principal, LasReparacionesAntesDeCadaOpcion) {
    const struct {
        // The four sign combinations of quantity and value all end negative: a line that is
        // already right, such as -2 and -5000, must not be turned positive.
        int cantidad, valor, cantidadFinal, valorFinal;
    } casos[] = {{2, 5000, -2, -5000}, {-2, 5000, -2, -5000}, {-2, -5000, -2, -5000}, {2, -5000, -2, -5000}};
    int i = 0;
    for (const auto& c : casos)
        Ejecutar(QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, "
                                "SUBCODIGO, CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL) VALUES (1, '2025-03-05', 1, 1, "
                                "1, %1, 0, 'E', %2, %3)")
                     .arg(900 + i++)
                     .arg(c.cantidad)
                     .arg(c.valor));
    // A line of another class keeps its signs.
    Ejecutar(
        QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL) VALUES (1, '2025-03-05', 1, 1, 1, 999, 0, 'V', 2, "
                       "5000)"));
    SaldoSinValores();
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    // The second round finds everything repaired and must leave it so. The result is 3 both times,
    // so it counts the repairs that ran and not the rows they changed.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(RepararDatosOpcion(db), 3);
        QStringList esperadas;
        for (const auto& c : casos)
            esperadas << QStringLiteral("%1|%2").arg(c.cantidadFinal).arg(c.valorFinal);
        esperadas << QStringLiteral("2|5000");
        QStringList filas = prueba::Filas(db, QStringLiteral("SELECT CAST(CANTIDAD AS INTEGER), CAST(VR_TOTAL AS "
                                                             "INTEGER) FROM RESUMEND WHERE CODIGO_CONCEPTO >= 900 "
                                                             "ORDER BY CODIGO_CONCEPTO"));
        EXPECT_EQ(filas, esperadas);
        EXPECT_EQ(
            prueba::Filas(db, QStringLiteral("SELECT CAST(SALDO_INICIAL AS INTEGER), CAST(COSTO_INICIAL AS "
                                             "INTEGER) FROM SALDOS_INVENTARIO WHERE CODIGO = 10 AND PERIODO = 1999")),
            QStringList{QStringLiteral("0|0")});
    }
}

TEST_F(Principal, UnaReparacionQueFallaDetieneLasDemasYLaPantallaAbre) {
    // Both tables are given something to repair; only then does an untouched balance prove that
    // the later repair did not run.
    SaldoSinValores();
    // The first repair is refused by the database: it is undone and the
    // others wait for the next opening.
    Ejecutar(
        QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL) VALUES (1, '2025-03-05', 1, 1, 1, 900, 0, 'E', 2, "
                       "5000)"));
    Ejecutar(QStringLiteral("CREATE EXCEPTION PRUEBA_RECHAZO 'rechazado'"));
    // The trigger refuses every update of the table, so the sign repair fails in the database
    // itself.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER PRUEBA_RESUMEND FOR RESUMEND BEFORE UPDATE AS BEGIN EXCEPTION "
                       "PRUEBA_RECHAZO; END"));
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->AbrirOpcion(231), nullptr);
    // NULL is read as -1 to tell it from 0, the value the repair would have left.
    EXPECT_EQ(Valor(QStringLiteral(
                  "SELECT COALESCE(SALDO_INICIAL, -1) FROM SALDOS_INVENTARIO WHERE CODIGO = 10 AND PERIODO = 1999")),
              u"-1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(VR_TOTAL AS INTEGER) FROM RESUMEND WHERE CODIGO_CONCEPTO = 900")),
              u"5000");
    // The failure is kept from the user: the screen opens and no message is shown.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Principal, ElGeneradorDeFormatosEnElCambio69) {
    fb::Database db;
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    // The expected value is one above the highest format code: with 40 as the highest it would be
    // 41.
    const QString maximo = prueba::Valor(db, QStringLiteral("SELECT MAX(CODIGO) + 1 FROM FORMATOS"));
    ASSERT_FALSE(maximo.isEmpty());
    // A value away from the expected one, so that a change by the adjustment shows.
    db.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_FORMATOS TO 5000"));
    const auto generador = [&] {
        // A step of 0 reads the generator without advancing it.
        return prueba::Valor(db, QStringLiteral("SELECT GEN_ID(GEN_FORMATOS, 0) FROM RDB$DATABASE"));
    };
    // Below change 69 the function reports false and leaves the generator at 5000.
    EXPECT_FALSE(AjustarGeneradorFormatos(db, 68));
    EXPECT_EQ(generador(), u"5000");
    EXPECT_TRUE(AjustarGeneradorFormatos(db, 69));
    EXPECT_EQ(generador(), maximo);
    // At every login while the program started at change 69.
    db.ExecuteImmediate(QStringLiteral("UPDATE VERSION SET CAMBIO = 69"));
    db.ExecuteImmediate(QStringLiteral("SET GENERATOR GEN_FORMATOS TO 5000"));
    // This connection is closed for the login, which uses the program's own, and opened again
    // afterwards to read the result.
    db.Close();
    ASSERT_NE(Ingresar(), nullptr);
    // Confirms that the login did read change 69; without it the last check would say nothing
    // about the cause.
    ASSERT_EQ(DMGlobal().DatosVersion().Cambio, 69);
    db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    EXPECT_EQ(generador(), maximo);
}

// ---- Login and logout --------------------------------------------------------------------------

TEST_F(Principal, ElIngresoHaceLaCopiaYPreparaLaImpresionYLaSalidaLaLibera) {
    // The clock is fixed after SetUp(), which named its ready-made copy by the clock of that
    // earlier moment, and Ingresar() adds none. It stays fixed while this object lives.
    const plataforma::RelojFijo reloj(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    TFrmPsPrincipal* p = Ingresar();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The name joins year, month and day without leading zeros: 2025, 3 and 5 give CP202535.
    EXPECT_EQ(p->ArchivoCopia(), inst_.administrador + QStringLiteral("/cpseg/CP202535.zip"));
    EXPECT_TRUE(QFileInfo::exists(p->ArchivoCopia()));
    EXPECT_FALSE(p->PnlProgreso()->isVisible());
    ASSERT_NE(DMImpresion, nullptr);
    // The global pointer and the main window's module are the same object, so the logout that ends
    // one must also clear the other.
    EXPECT_EQ(DMImpresion, p->ModuloImpresion());
    EXPECT_TRUE(DMImpresion->TblFormas.Enlazada());
    EXPECT_EQ(DMImpresion->CodigoUsuario(), 1);
    EXPECT_TRUE(Marco().LblEmpresa()->isVisible());
    EXPECT_EQ(Marco().LblEmpresa()->text(), u"TIENDA CENTRO");
    EXPECT_EQ(Marco().LblEmpresaNit()->width(), 219);
    QTest::mouseClick(Marco().BtnAtras(), Qt::LeftButton);
    Esperar();
    EXPECT_EQ(DMImpresion, nullptr);
    EXPECT_EQ(Marco().Principal(), nullptr);
    EXPECT_TRUE(Marco().PnlQuorvi()->isVisible());
    // The typed password does not stay in its field after the logout; the field shows its marker
    // again.
    EXPECT_EQ(Marco().EdtClave()->text(), kMarcadorClave);
}

TEST_F(Principal, UnNombreDeAlmacenLargoSeCortaAlAnchoDeLaVentana) {
    // Fifty wide letters, set on every store row, make a name far wider than the room left for it.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET DESCRIPCION = '%1'").arg(QString(50, u'W')));
    ASSERT_NE(Ingresar(), nullptr);
    QLabel* nombre = Marco().LblEmpresa();
    // The text itself stays whole; only the label's width is limited.
    EXPECT_EQ(nombre->text(), QString(50, u'W'));
    // A condition of the case: if the name fitted by itself, the width checked next would prove
    // nothing.
    ASSERT_GT(nombre->sizeHint().width(), Marco().width() - 342);
    // The limit follows the frame's width: a frame 1024 wide leaves the label 676.
    EXPECT_EQ(nombre->width(), Marco().width() - 348);
}

}  // namespace
