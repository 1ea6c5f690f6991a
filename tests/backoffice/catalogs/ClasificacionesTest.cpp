// The classification tree: the code structure worked out as a table of
// codes, the inventory accounts per document type on a copy of the shared
// store, and the code-structure and classifications screens offscreen on
// copies of the shared install.
#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/catalogs/UntPsCartillaClasificacion.h"
#include "backoffice/catalogs/UntPsEstructuraClasificacion.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// The screen tests below need a running Qt application, which this environment provides. Tests go
// from bare rules to the store and then to the screens: the first group uses
// TEstructuraClasificacion alone, the second calls the account functions in one transaction and
// reads the result back after committing, and the third drives the screens by typing, menu actions
// and message answers. The store and screen tests work on their own copy of the install, so they
// may insert, delete and commit freely.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// ---- The structure as a table of codes -------------------------------------------------------------

struct CasoCodigo {
    // Used both as the input and, through NombreDeFila, as the name of the generated test.
    const char* codigo;
    // Counted from 1; 0 means that the length of the code ends at no level.
    int nivel;
    // Empty for a level 1 code and also for a code that has no level, so it must be read together
    // with nivel.
    const char* padre;
    bool ultimo;
};

class CodigosEstructura : public ::testing::TestWithParam<CasoCodigo> {};

// The digits per level add up to code lengths of 2, 4 and 7. "0105001" has 7 characters, so it is
// level 3, its parent is its first 4, "0105", and no level follows. "010" has 3 characters, which
// falls between two levels, so it gets level 0 and no parent.
TEST_P(CodigosEstructura, NivelYPadreEnDosDosTres) {
    const TEstructuraClasificacion e({2, 2, 3});
    const CasoCodigo& c = GetParam();
    const QString codigo = QLatin1String(c.codigo);
    EXPECT_EQ(e.NivelDeCodigo(codigo), c.nivel);
    EXPECT_EQ(e.CodigoPadre(codigo), QLatin1String(c.padre));
    EXPECT_EQ(e.EsUltimoNivel(codigo), c.ultimo);
}

// Covers each valid length and the ways to miss one: too short ("0"), between levels ("010"), one
// digit past the last level ("01050011") and empty. GoogleTest accepts only non-empty, unique
// names of letters, digits and underscores, so the empty code needs NombreDeFila too.
INSTANTIATE_TEST_SUITE_P(Tabla, CodigosEstructura,
                         ::testing::Values(CasoCodigo{"01", 1, "", false}, CasoCodigo{"0105", 2, "01", false},
                                           CasoCodigo{"0105001", 3, "0105", true}, CasoCodigo{"010", 0, "", false},
                                           CasoCodigo{"0", 0, "", false}, CasoCodigo{"01050011", 0, "", false},
                                           CasoCodigo{"", 0, "", false}),
                         [](const auto& info) { return prueba::NombreDeFila(info.param.codigo); });

// With no levels defined even a well-formed "01" has level 0. The total length is the sum of the
// digits per level: 2 + 2 + 3 = 7.
TEST(EstructuraClasificacion, VaciaNoDaNiveles) {
    const TEstructuraClasificacion e;
    EXPECT_TRUE(e.Vacia());
    EXPECT_EQ(e.NivelDeCodigo(QStringLiteral("01")), 0);
    EXPECT_EQ(e.Longitud(), 0);
    EXPECT_EQ(TEstructuraClasificacion({2, 2, 3}).Longitud(), 7);
}

// ---- Store fixture ---------------------------------------------------------------------------------

class Clasificaciones : public prueba::PruebaConMensajes {
protected:
    // The base goes first because carpeta_, where the copy of the install is placed, belongs to
    // it.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
    }
    // Runs after a failed ASSERT too, when a transaction may still be open. The transaction goes
    // before its connection is closed, and the base class, set up first, is torn down last. The
    // empty responder takes away the one a test may have left.
    void TearDown() override {
        tr_.reset();
        if (db_.Connected())
            db_.Close();
        LiberarDMGlobal();
        plataforma::InstalarRespondedor({});
        PruebaConMensajes::TearDown();
    }
    // These three helpers take the path of the store and not tr_, so what a test does inside Tr()
    // must be committed with Confirmar() before they can see it.
    void Ejecutar(const QString& sql) { prueba::Ejecutar(inst_.BaseTienda(), sql); }
    QString Valor(const QString& sql) { return prueba::Valor(inst_.BaseTienda(), sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(inst_.BaseTienda(), sql); }
    // Structure 2-2-3 and the tree 01 (two characteristics), 0105, 0105001, 02.
    void Arbol() {
        // Pairs of level and number of digits, inserted from level 1 upwards.
        for (const auto& [nivel, digitos] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 3}})
            Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (%1, %2)")
                         .arg(nivel)
                         .arg(digitos));
        // The names of the two characteristics are what a classification created below 01 is later
        // expected to inherit.
        Ejecutar(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NOM_CAR1, NOM_CAR2) "
                           "VALUES ('01', 'ROPA', 'COLOR', 'TALLA')"));
        // Parents come before their children, since the store refuses a code whose previous level
        // is missing. "%1" stands twice in the statement and both places get the code, so 0105 is
        // described as "C0105", a text the screen test looks for.
        for (const char* codigo : {"0105", "0105001", "02"})
            Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('%1', 'C%1')")
                         .arg(QLatin1String(codigo)));
    }
    // The store's own types: E1 an entry, X1 listed as entry and as exit.
    void TiposPropios() {
        // Three rows for two types: X1 has one row per class, which is the duplicate that the
        // account functions and the grid must reduce to one.
        for (const auto& [tipo, clase] : {std::pair{"E1", "EB"}, std::pair{"X1", "EB"}, std::pair{"X1", "SB"}})
            Ejecutar(QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, TIPO_DOCUMENTO) VALUES "
                                    "('%1', 'PROPIO %1', '%2')")
                         .arg(QLatin1String(tipo), QLatin1String(clase)));
    }
    // Opens the connection on the first call and hands out the same transaction until Confirmar()
    // ends it. A later call then opens both again.
    fb::Transaction& Tr() {
        if (!tr_) {
            db_.Open(prueba::ConexionLocal(inst_.BaseTienda()));
            tr_ = std::make_unique<fb::Transaction>(db_);
        }
        return *tr_;
    }
    // Needs an earlier call to Tr(), because tr_ is used without a check. The transaction is
    // destroyed before its connection closes.
    void Confirmar() {
        tr_->Commit();
        tr_.reset();
        db_.Close();
    }
    // One "classification|debit" item per row, separated by spaces and ordered by code. An empty
    // debit leaves the bar at the end, as in "02|".
    QString Cuentas(const QString& tipo) {
        return Filas(QStringLiteral("SELECT CLASIFICACION, DEBITO FROM CUENTA_DOCUMENTO WHERE TIPO = '%1' "
                                    "ORDER BY CLASIFICACION")
                         .arg(tipo))
            .join(u' ');
    }

    prueba::Instalacion inst_;
    fb::Database db_;
    // Declared after db_ so that it is destroyed before it: the transaction works on that
    // connection.
    std::unique_ptr<fb::Transaction> tr_;
};

// Sets the debit of 01 to 1435 and follows it down the tree. "0" counts as no account and is
// replaced, a real account such as 1405 stops the change for that row, and a classification
// without a row gets one.
TEST_F(Clasificaciones, LaCuentaBajaALasClasificacionesSinCuenta) {
    Arbol();
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('0106', 'SIN FILA')"));
    // The debits cover the cases: "0" on the starting row and on a child, an account of its own on
    // a grandchild, and an empty one outside the branch.
    for (const auto& [codigo, debito] :
         {std::pair{"01", "0"}, std::pair{"0105", "0"}, std::pair{"0105001", "1405"}, std::pair{"02", ""}})
        Ejecutar(QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO) VALUES "
                                "('%1', 'EB', '%2', '0')")
                     .arg(QLatin1String(codigo), QLatin1String(debito)));
    // The count takes in the starting classification: 01 and 0105 updated and 0106 inserted make
    // 3.
    EXPECT_EQ(PropagarCuenta(Tr(), QStringLiteral("01"), QStringLiteral("EB"), TColumnaCuenta::Debito,
                             QStringLiteral("1435")),
              3);
    Confirmar();
    // 0105001 keeps its own account, 02 is not below 01, 0106 gets a row.
    EXPECT_EQ(Cuentas(QStringLiteral("EB")), u"01|1435 0105|1435 0105001|1405 0106|1435 02|");
    // Only the debit column was asked for, so the credit beside it still holds its "0".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CREDITO FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '0105'")), u"0");
}

// Regression: a type listed both as entry and exit, or a row already there, refused the whole save.
TEST_F(Clasificaciones, LasFilasDeCuentasSeAgreganUnaVezYLasVaciasSeBorran) {
    Arbol();
    TiposPropios();
    fb::Transaction& tr = Tr();
    // 03 is not in the tree: the rows can be added before the classification itself is stored, as
    // happens while a new one is being typed. The second call finds the ten rows there and adds
    // none.
    EXPECT_EQ(AgregarCuentasBase(tr, QStringLiteral("03")), 10);
    EXPECT_EQ(AgregarCuentasBase(tr, QStringLiteral("03")), 0);
    // LISTA_DOCUMENTOS holds three rows here, E1 once and X1 twice, but an account row is kept per
    // type, so two are added.
    EXPECT_EQ(AgregarCuentasPropias(tr, QStringLiteral("03")), 2);  // X1 once
    EXPECT_EQ(AgregarCuentasPropias(tr, QStringLiteral("03")), 0);
    // Uses the same transaction because the rows it changes are not committed yet. One base type
    // and one of the store's own types are emptied, to show that the deletion treats both alike.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE CUENTA_DOCUMENTO SET DEBITO = '', CREDITO = '', DEBITO_NIIF = '', "
                               "CREDITO_NIIF = '' WHERE CLASIFICACION = '03' AND TIPO IN ('EB', 'E1')"));
    q.ExecQuery();
    EXPECT_EQ(BorrarCuentasVacias(tr, QStringLiteral("03")), 2);
    Confirmar();
    // 10 base rows and 2 own rows less the 2 emptied ones leave 10.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '03'")), u"10");
    // The same count with "0" in both debit columns shows that new rows start with "0", and that
    // "0" is not taken as empty when the empty rows are deleted.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '03' AND "
                                   "DEBITO = '0' AND DEBITO_NIIF = '0'")),
              u"10");
}

// Regression: a type listed both as entry and exit showed twice in the grid.
TEST_F(Clasificaciones, LaGrillaDeCuentasEscribeYPropagaCadaEdicion) {
    Arbol();
    TiposPropios();
    fb::Transaction& tr = Tr();
    // 0105001 is left without rows on purpose: the edit further down has to create its row.
    for (const char* codigo : {"01", "0105"}) {
        AgregarCuentasBase(tr, QLatin1String(codigo));
        AgregarCuentasPropias(tr, QLatin1String(codigo));
    }
    // Works in the test's transaction, so it sees the rows just added and its own writes are
    // committed by Confirmar().
    TCuentasInventario cuentas(tr);
    cuentas.Abrir(QStringLiteral("01"));
    datos::TClientDataSet& ds = cuentas.Datos();
    ASSERT_EQ(ds.RecordCount(), 12);  // ten base types, then E1 and X1
    // Records count from 0, so record 10 is the first one after the ten base types.
    EXPECT_EQ(ds.ValorRegistro(10, ds.IndiceCampo(QStringLiteral("TIPO"))).toString(), u"E1");
    ASSERT_TRUE(ds.Locate(QStringLiteral("TIPO"), {QStringLiteral("SB")}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("CREDITO_NIIF")).SetAsString(QStringLiteral("2205"));
    // Posting does two things here: it writes the row of 01 and carries the new credit down to the
    // classifications below it.
    ds.Post();
    // No rows of its own.
    EXPECT_THROW(ds.Append(), datos::Abortado);
    // The refused Append must not leave a half-made record behind; the data set is back to
    // browsing.
    EXPECT_EQ(ds.State(), datos::dsBrowse);
    Confirmar();
    // 0105 had "0" and takes 2205. 0105001 had no row, so one is created with that single account
    // and its debit stays blank. 02 is absent because it is not below 01.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CLASIFICACION, DEBITO, CREDITO_NIIF FROM CUENTA_DOCUMENTO WHERE TIPO = "
                             "'SB' ORDER BY CLASIFICACION")),
        (QStringList{QStringLiteral("01|0|2205"), QStringLiteral("0105|0|2205"), QStringLiteral("0105001||2205")}));
}

// ---- The screens -----------------------------------------------------------------------------------

class PantallasClasificacion : public Clasificaciones {
protected:
    // DMGlobal is created once the copied install is in place; the inherited TearDown releases it.
    void SetUp() override {
        Clasificaciones::SetUp();
        CrearDMGlobal();
    }
    // The screens go before DMGlobal is released by the inherited TearDown. A QPointer becomes
    // null when its screen has already been destroyed, and deleting null does nothing.
    void TearDown() override {
        delete lista_.data();
        delete estructura_.data();
        Clasificaciones::TearDown();
    }
    // A new screen in place of the last one, shown and active.
    template <class T>
    static T* Nueva(QPointer<T>& pantalla) {
        // The previous screen is destroyed first, so two screens of the same class don't hold the
        // store at once.
        delete pantalla.data();
        pantalla = new T;
        pantalla->show();
        pantalla->activateWindow();
        // Focus moves only in an active window, and the screens act when an editor gains or loses
        // focus. Typing before this point could miss those steps.
        EXPECT_TRUE(QTest::qWaitForWindowActive(pantalla.data(), prueba::kEsperaMaxima));
        Esperar();
        return pantalla;
    }
    TFrmPsEstructuraClasificacion* Estructura() { return Nueva(estructura_); }
    TFrmPsCartillaClasificacion* Lista() { return Nueva(lista_); }
    // The open detail is found as a direct child of the list. With none, or with more than one,
    // the result is null, so a detail that failed to close makes the next ASSERT fail.
    TFrmPsDetalleCartillaClasificacion* Detalle() {
        const auto d = lista_->findChildren<TFrmPsDetalleCartillaClasificacion*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // Needs Lista() first. It goes through the menu action, as a user does, and lets pending
    // events run before looking for the detail.
    TFrmPsDetalleCartillaClasificacion* Crear() {
        lista_->MnuInsertar()->trigger();
        Esperar();
        return Detalle();
    }
    // The action works on the current record, so the cursor is moved to the code before it is
    // triggered.
    TFrmPsDetalleCartillaClasificacion* Modificar(const QString& codigo) {
        EXPECT_TRUE(lista_->Tabla().Locate(QStringLiteral("CODIGO"), {codigo}));
        Esperar();
        lista_->MnuModificar()->trigger();
        Esperar();
        return Detalle();
    }
    static QLineEdit* E(QWidget* forma, const char* nombre) {
        auto* e = forma->findChild<QLineEdit*>(QLatin1String(nombre));
        EXPECT_NE(e, nullptr) << nombre;
        return e;
    }
    // Taking the focus first makes the previous editor run its leaving step. The text is then
    // replaced key by key, so the editor's own filter sees each character.
    static void Teclear(QLineEdit* e, const QString& texto) {
        e->setFocus();
        Esperar();
        e->selectAll();
        QTest::keyClicks(e, texto);
        Esperar();
    }
    // Types into the structure grid's editor and presses Enter.
    static void Celda(datos::TDBCaptura* g, const QString& texto) {
        // Doesn't clear the cell: a caller changing a cell that already has digits must select
        // them first. The editor is asked for again before Enter instead of being kept from the
        // first call.
        QTest::keyClicks(g->InplaceEditor(), texto);
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        Esperar();
    }

    QPointer<TFrmPsEstructuraClasificacion> estructura_;
    QPointer<TFrmPsCartillaClasificacion> lista_;
};

// Only checks that a factory is registered under each class name; no screen is opened.
TEST_F(PantallasClasificacion, LasPantallasEstanEnElDespacho) {
    RegistrarPantallasBackroom();
    EXPECT_TRUE(bool(FabricaPantalla(QStringLiteral("TFrmPsCartillaClasificacion"))));
    EXPECT_TRUE(bool(FabricaPantalla(QStringLiteral("TFrmPsEstructuraClasificacion"))));
}

// Regression: a level the grid added and left without digits was committed.
TEST_F(PantallasClasificacion, LaEstructuraSeCapturaEnLaGrillaYLaBaseLaVigila) {
    TFrmPsEstructuraClasificacion* f = Estructura();
    EXPECT_EQ(f->windowTitle(), u"Estructutra clasificación");
    datos::TDBCaptura* g = f->Grilla();
    ASSERT_TRUE(g->isEnabled());
    // The empty structure starts with level 1; Enter past the last cell adds one.
    EXPECT_EQ(f->Tabla().RecordCount(), 1);
    EXPECT_TRUE(g->EditorVisible());
    // The letter is dropped, so level 1 gets 2 digits. The three Enters fill levels 1 to 3 and
    // each one adds the next level, which gives 4 records.
    Celda(g, QStringLiteral("2x"));
    Celda(g, QStringLiteral("2"));
    Celda(g, QStringLiteral("3"));
    EXPECT_EQ(f->Tabla().RecordCount(), 4);
    // The fourth level was left without digits. It is discarded on saving without a message, and
    // three rows reach the store.
    f->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(estructura_->isVisible());
    EXPECT_EQ(Filas(QStringLiteral("SELECT NIVEL, NUMERO_DIGITOS FROM ESTRUCTURA_CLASIFICACION ORDER BY NIVEL")),
              (QStringList{QStringLiteral("1|2"), QStringLiteral("2|2"), QStringLiteral("3|3")}));

    // Over 40 digits, and a changed level that has classifications: refused,
    // the row stays in edit.
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('01', 'ROPA')"));
    // fila counts from 0. Setting the third level to 40 gives 2 + 2 + 40 = 44 digits, over the
    // limit of 40. Changing the first level from 2 to 3 would leave the stored code 01 without a
    // valid length.
    const struct {
        int fila;
        QString digitos;
        QString mensaje;
    } rechazos[] = {
        {2, QStringLiteral("40"),
         QStringLiteral("La longitud de la estructura no puede superar los 40 caracteres. Por favor verifique.")},
        {0, QStringLiteral("3"),
         QStringLiteral("No es posible cambiar el número de digitos para el nivel ya que existen clasificaciones "
                        "creadas. Por favor verifique.")},
    };
    // Each case opens a new screen, because the row refused in the previous one was still being
    // edited when it was cancelled.
    for (const auto& r : rechazos) {
        mensajes_.clear();
        f = Estructura();
        g = f->Grilla();
        f->Tabla().IrAFila(r.fila);
        Esperar();
        // Without the selection the new digits would be added to those already in the cell.
        g->InplaceEditor()->selectAll();
        Celda(g, r.digitos);
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + r.mensaje});
        EXPECT_NE(f->Tabla().State(), datos::dsBrowse);
        f->cxBtnCancelarClick();
        Esperar();
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT NUMERO_DIGITOS FROM ESTRUCTURA_CLASIFICACION ORDER BY NIVEL")),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")}));

    // After the first product it opens read-only.
    Ejecutar(
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (1, 1, 'A', '01')"));
    // The same screen that could be edited above now has its grid and "Aceptar" disabled, because
    // a product exists.
    f = Estructura();
    EXPECT_FALSE(f->Grilla()->isEnabled());
    EXPECT_FALSE(f->CxBtnAceptar()->isEnabled());
}

TEST_F(PantallasClasificacion, SinEstructuraLaListaAvisaYSeCierra) {
    // Built directly and not through Lista(), which shows the screen and waits for it to become
    // active. Here the constructor itself refuses, with a notice.
    lista_ = new TFrmPsCartillaClasificacion;
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSinEstructura});
    EXPECT_TRUE(lista_->Rechazada());
    EXPECT_FALSE(lista_->isVisible());
}

TEST_F(PantallasClasificacion, CrearHeredaCaracteristicasYRecibeSusCuentas) {
    Arbol();
    TiposPropios();
    TFrmPsCartillaClasificacion* l = Lista();
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(l->windowTitle(), u"Clasificaciones");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de clasificación");
    EXPECT_EQ(l->Modelo().headerData(1, Qt::Horizontal).toString(), u"DESCRIPCIÓN");
    EXPECT_EQ(l->Modelo().index(0, 0).data().toString(), u"01");

    TFrmPsDetalleCartillaClasificacion* d = Crear();
    ASSERT_NE(d, nullptr);
    auto* pags = d->findChild<QTabWidget*>(QStringLiteral("PagDetalle"));
    QStringList titulos;
    for (int i = 0; i < pags->count(); ++i)
        titulos << pags->tabText(i);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Generalidades"), QStringLiteral("Características"),
                                    QStringLiteral("Cuentas contables ventas"),
                                    QStringLiteral("Cuentas contables inventario"), QStringLiteral("Retenciones")}));
    // Nothing has been typed yet; "Aceptar" is enabled once the code and the description are
    // filled in.
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    // No code: the tab guard keeps "Generalidades".
    pags->setCurrentIndex(3);
    Esperar();
    EXPECT_EQ(pags->currentIndex(), 0);
    // The letter is dropped as it is typed. 0106 has 4 digits, so it is level 2 and its parent is
    // 01, where the characteristics come from.
    Teclear(E(d, "EdtCodigo"), QStringLiteral("01a06"));
    EXPECT_EQ(E(d, "EdtCodigo")->text(), u"0106");
    Teclear(E(d, "EdtDescripcion"), QStringLiteral("CAMISAS"));  // leaves the code
    EXPECT_EQ(E(d, "EdtNomCar1")->text(), u"COLOR");
    EXPECT_EQ(E(d, "EdtNomCar2")->text(), u"TALLA");
    // 01 names two characteristics, so the third stays empty.
    EXPECT_EQ(E(d, "EdtNomCar3")->text(), u"");
    EXPECT_EQ(d->Tag(), kModoCrear);
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    // Saved without opening the inventory sheet: the store's own types anyway.
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The level was not typed: 4 digits reach the end of the second level, 2 + 2.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, NIVEL, NOM_CAR1, NOM_CAR2 FROM CLASIFICACION WHERE CODIGO = "
                                   "'0106'")),
              QStringList{QStringLiteral("0106|2|COLOR|TALLA")});
    // The ten base types are missing because the inventory sheet was not opened; saving by itself
    // adds the store's own types.
    EXPECT_EQ(Filas(QStringLiteral("SELECT TIPO FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '0106' ORDER BY TIPO")),
              (QStringList{QStringLiteral("E1"), QStringLiteral("X1")}));

    // A stored code typed, then the description: that classification is modified.
    d = Crear();
    ASSERT_NE(d, nullptr);
    // 0105 is already in the tree. When the focus leaves the code, the insertion is dropped and
    // the stored record is opened for editing.
    Teclear(E(d, "EdtCodigo"), QStringLiteral("0105"));
    E(d, "EdtDescripcion")->setFocus();
    Esperar();
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(lista_->Tabla().State(), datos::dsEdit);
    EXPECT_EQ(E(d, "EdtDescripcion")->text(), u"C0105");
    d->cxBtnCancelarClick();
    Esperar();

    // Opening the inventory sheet twice adds its rows once; "Cancelar" takes them away.
    d = Crear();
    ASSERT_NE(d, nullptr);
    Teclear(E(d, "EdtCodigo"), QStringLiteral("0107"));
    // Looked up again because the earlier pointer belongs to a detail that is already closed.
    pags = d->findChild<QTabWidget*>(QStringLiteral("PagDetalle"));
    for (int vez = 0; vez < 2; ++vez) {
        pags->setCurrentIndex(3);
        Esperar();
        pags->setCurrentIndex(0);
        Esperar();
    }
    EXPECT_TRUE(d->CuentasPreparadas());
    // Ten base types plus E1 and X1. Adding them on both visits would have given 24.
    EXPECT_EQ(d->CuentasInventario().Datos().RecordCount(), 12);
    d->cxBtnCancelarClick();
    Esperar();
    // The rows were written while the detail was open, before the classification was saved, so
    // cancelling has to undo them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '0107'")), u"0");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(PantallasClasificacion, LaBaseRechazaCodigosFueraDeLaEstructura) {
    Arbol();
    Lista();
    // "010" has 3 digits, a length at which no level ends. "0305" has a valid length but its
    // parent 03 does not exist. Each rule has its own message.
    const struct {
        const char* codigo;
        QString mensaje;
    } casos[] = {
        {"010", QStringLiteral("El código de la clasificación no es valido debido a que no cumple con lo definido en "
                               "la estructura. Por favor verifique.")},
        {"0305", QStringLiteral("El código no es valido debido a que no existe la clasificación de nivel anterior. "
                                "Por favor verifique.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensajes_.clear();
        TFrmPsDetalleCartillaClasificacion* d = Crear();
        ASSERT_NE(d, nullptr);
        Teclear(E(d, "EdtCodigo"), QLatin1String(c.codigo));
        Teclear(E(d, "EdtDescripcion"), QStringLiteral("NUEVA"));
        d->cxBtnAceptarClick();
        Esperar();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + c.mensaje});
        // After a refusal the same detail is still open and the record is still being inserted, so
        // what was typed can be corrected.
        EXPECT_EQ(Detalle(), d);
        EXPECT_EQ(lista_->Tabla().State(), datos::dsInsert);
        d->cxBtnCancelarClick();
        Esperar();
    }
    // A code with sub-classifications cannot change.
    mensajes_.clear();
    TFrmPsDetalleCartillaClasificacion* d = Modificar(QStringLiteral("01"));
    ASSERT_NE(d, nullptr);
    // The editor is enabled although 01 has classifications below it: that rule is applied when
    // saving, unlike the lock for codes used by a product.
    EXPECT_TRUE(E(d, "EdtCodigo")->isEnabled());
    Teclear(E(d, "EdtCodigo"), QStringLiteral("03"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | El código no se puede modificar debido a tiene "
                                                    "subclasificaciones creadas. Por favor verifique.")});
    EXPECT_EQ(lista_->Tabla().State(), datos::dsEdit);
    d->cxBtnCancelarClick();
    Esperar();
    // The four classifications of Arbol(); neither the refused insertions nor the refused change
    // left anything.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION")), u"4");
}

TEST_F(PantallasClasificacion, ElDebitoDelPadreBajaYLosUsadosGuardanSuCodigo) {
    Arbol();
    Ejecutar(QStringLiteral(
        "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (1, 1, 'A', '0105001')"));
    // Gives 0105001 its own debit, which the change made on 01 further down must not overwrite.
    Ejecutar(
        QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, "
                       "CREDITO_NIIF) VALUES ('0105001', 'EB', '1405', '0', '0', '0')"));
    // Rows left with four empty accounts go on "Aceptar" (only the saved
    // classification's); "0" stays.
    for (const char* fila : {"'02', 'EB'", "'01', 'RC'"})
        Ejecutar(QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, "
                                "CREDITO_NIIF) VALUES (%1, '', '', '', '')")
                     .arg(QLatin1String(fila)));
    Lista();
    TFrmPsDetalleCartillaClasificacion* d = Modificar(QStringLiteral("01"));
    ASSERT_NE(d, nullptr);
    auto* pags = d->findChild<QTabWidget*>(QStringLiteral("PagDetalle"));
    pags->setCurrentIndex(3);
    Esperar();
    auto* grilla = d->findChild<QTableView*>(QStringLiteral("GrdCuentasInventario"));
    ASSERT_NE(grilla, nullptr);
    QAbstractItemModel* m = grilla->model();
    // Opening the sheet completes the base types. The RC row inserted above is one of the ten, so
    // it is not added again.
    ASSERT_EQ(m->rowCount(), 10);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), u"Débito");
    // The type column is fixed; the accounts are what can be edited.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    int fila = -1;
    // Finds the row by its type and not by a fixed position; fila stays at -1 if it is missing and
    // the ASSERT stops the test.
    for (int f = 0; f < m->rowCount(); ++f)
        if (m->index(f, 0).data().toString() == u"EB")
            fila = f;
    ASSERT_GE(fila, 0);
    EXPECT_TRUE(m->setData(m->index(fila, 2), QStringLiteral("1435")));
    Esperar();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // 0105 had no row and gets one, 0105001 keeps 1405, and the empty row of 02 survives because
    // another classification was saved.
    EXPECT_EQ(Cuentas(QStringLiteral("EB")), u"01|1435 0105|1435 0105001|1405 02|");
    // The ten rows of the sheet less the RC row, whose four accounts were empty.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE CLASIFICACION = '01'")), u"9");

    // Used by a product: the code stays locked.
    d = Modificar(QStringLiteral("0105001"));
    ASSERT_NE(d, nullptr);
    // Product 1 uses 0105001. With the code locked, the focus starts on the description.
    EXPECT_FALSE(E(d, "EdtCodigo")->isEnabled());
    EXPECT_TRUE(E(d, "EdtDescripcion")->hasFocus());
    d->cxBtnCancelarClick();
    Esperar();

    // Regression: a refused delete showed the post's "cannot modify" message
    // instead of the engine's reason. Now it shows why, and the row stays.
    Responder(QStringLiteral("&Sí"));
    ASSERT_TRUE(lista_->Tabla().Locate(QStringLiteral("CODIGO"), {QStringLiteral("0105001")}));
    Esperar();
    lista_->MnuBorrar()->trigger();
    Esperar();
    // The confirmation comes first and the error second. The error must name the constraint that
    // blocked the deletion.
    ASSERT_EQ(mensajes_.size(), 2);
    EXPECT_TRUE(mensajes_[1].startsWith(u"Error | ")) << mensajes_[1].toStdString();
    EXPECT_TRUE(mensajes_[1].contains(QStringLiteral("FK_PRODUCTO"))) << mensajes_[1].toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION WHERE CODIGO = '0105001'")), u"1");
    // The list must still show its four rows, not only the store.
    EXPECT_EQ(lista_->Modelo().rowCount(), 4);
}

}  // namespace
