// The composite barcode layouts: the places of the fields and the field
// checks alone; the screen (option 5244) offscreen through the menu on
// copies of the shared install: a layout made, modified, cancelled and
// deleted with its fields and products, the field dialog's checks, the
// products already bound, and the till splitting a code with a layout saved
// here.
#include "backoffice/inventory/CodigoBarrasCompuesto.h"
#include "backoffice/inventory/UntPsCodigoBarrasCompuesto.h"

#include "common/DBLista.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/lists/ListasBusqueda.h"
#include "ui_UntPsConfiguracionBarras.h"
#include "ui_UntPsDetalleCodigoBarrasCompuesto.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// Places count from 1 and include both ends, each field starting right after the previous one. The
// widths alone decide them, so removing or changing a field means working out all the places
// again.
TEST(CodigoCompuesto, PosicionesYRevisionDeCampos) {
    struct Caso {
        const char* nombre;
        std::vector<int> anchos;
        std::vector<TPosicionCompuesta> posiciones;
    };
    // With 13 and 5 the second field runs from 14 to 13 + 5 = 18. Without the 13 that came first,
    // the fields of 5 and 6 move to 1-5 and 6-11. No widths give an empty result.
    for (const Caso& c : {Caso{"barras y cantidad", {13, 5}, {{1, 13}, {14, 18}}},
                          Caso{"sin el primero de 13, 5, 6", {5, 6}, {{1, 5}, {6, 11}}},
                          Caso{"uno solo", {7}, {{1, 7}}}, Caso{"ninguno", {}, {}}})
        EXPECT_EQ(PosicionesCompuestas(c.anchos), c.posiciones) << c.nombre;
    using R = TRevisionCampo;
    // The width is looked at first: 0 and 0 report a zero width although the decimals are not
    // below the width either. After that the decimals must be strictly fewer than the width, so 5
    // with 4 passes and 5 with 5 does not.
    for (auto [ancho, decimales, esperado] :
         {std::tuple{0, 0, R::AnchoCero}, std::tuple{5, 5, R::DecimalesMayores}, std::tuple{5, 7, R::DecimalesMayores},
          std::tuple{5, 4, R::Valido}, std::tuple{13, 0, R::Valido}})
        EXPECT_EQ(RevisarCampoCompuesto(ancho, decimales), esperado) << ancho << " " << decimales;
    // Concept 4 has a name and 5 has none; an unknown concept gives an empty string.
    EXPECT_EQ(NombreConceptoCompuesto(4), u"Precio Total");
    EXPECT_TRUE(NombreConceptoCompuesto(5).isEmpty());
}

// Drives the list, its detail dialog and the two modal dialogs with keys and clicks, then reads
// the tables to see what was stored. The helpers return what the screen shows, so that a test can
// compare it with plain texts.
class Compuestos : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // The level comes first, then the classification on that level, and then the products that
        // carry its code '01'.
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'CARNES', 1)"));
        // Two of the products share code 100 under different subcodes, which the checks on
        // products already bound depend on. Each text ends in a quote and a bracket, and the
        // replace below puts the columns common to the three products in that place.
        for (const char* p : {"(100, 1, 'RES MOLIDA', '7701234567890', 'REF-100')",
                              "(100, 2, 'RES MOLIDA KILO', '7701234567906', 'REF-100K')",
                              "(101, 1, 'CERDO', '7709876543210', 'REF-101')"})
            Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CODIGO_BARRAS, REFERENCIA, "
                                    "CLASIFICACION, TIPO, FACTURABLE, PRECIO_UNITARIO) VALUES ") +
                     QString::fromLatin1(p).replace(QStringLiteral("')"), QStringLiteral("', '01', 'N', 'S', 100)")));
    }

    // Returns null when the screen does not open, so callers assert on it before they use it.
    TFrmPsCodigoBarrasCompuesto* Lista() {
        auto* l = AbrirPantalla<TFrmPsCodigoBarrasCompuesto>(5244);
        if (l) {
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    // Gives the dialog only when there is exactly one. Null after a click therefore serves as the
    // sign that the dialog has closed.
    static TFrmPsDetalleCodigoBarrasCompuesto* Detalle(TFrmPsCartilla* l) {
        const auto d = l->findChildren<TFrmPsDetalleCodigoBarrasCompuesto*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // A key on the list's grid. The offscreen platform gives no window its
    // activation back after a modal dialog: the frame is activated first, as
    // a window manager would.
    static void Pulsar(TFrmPsCartilla* l, Qt::Key tecla) {
        l->window()->activateWindow();
        l->Grilla()->setFocus();
        Esperar();
        QTest::keyClick(l->Grilla(), tecla);
        Esperar();
    }
    // Insert starts a new layout and Return opens the current one for modification.
    static TFrmPsDetalleCodigoBarrasCompuesto* Abrir(TFrmPsCartilla* l, Qt::Key tecla) {
        Pulsar(l, tecla);
        return Detalle(l);
    }
    // Typed into the dialog's editor as a user types, ended with Enter.
    static void Teclear(QLineEdit* e, const QString& texto) {
        // The editor is emptied first, so an empty text is typed as a real empty entry ended with
        // Enter, which the check of the width needs.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // The field dialog, run by pasos while it shows, then "Salir".
    static void Configurar(TFrmPsDetalleCodigoBarrasCompuesto* d,
                           const std::function<void(TFrmPsConfiguracionBarras*)>& pasos) {
        // The steps are set up before the click, because ConfigurarClick shows a modal dialog and
        // does not return until it closes. The final click on BtnSalir is what lets it return.
        prueba::EnModalDe<TFrmPsConfiguracionBarras>([pasos](TFrmPsConfiguracionBarras* c) {
            pasos(c);
            c->Controles().BtnSalir->click();
        });
        d->ConfigurarClick();
    }
    // Finding the concept first makes it the current record, to which the editors and the insert
    // button then apply. Decimals are left out for a concept whose decimals editor is hidden.
    static void Campo(TFrmPsConfiguracionBarras* c, int concepto, const char* ancho, const char* decimales = nullptr) {
        ASSERT_TRUE(c->CdsConceptos.Locate(QStringLiteral("CONCEPTO"), {concepto}));
        Teclear(c->Controles().EdtAncho, QString::fromLatin1(ancho));
        if (decimales)
            Teclear(c->Controles().EdtDecimales, QString::fromLatin1(decimales));
        c->Controles().BtnInsertar->click();
    }
    // "Agregar producto(s)": the names offered, the ones named ticked.
    static QStringList Agregar(TFrmPsDetalleCodigoBarrasCompuesto* d, const QStringList& marcar) {
        // Filled from inside the modal dialog through a reference. This works because
        // AgregarProductosClick returns after the dialog has closed, while the variable still
        // exists.
        QStringList ofrecidos;
        prueba::EnModalDe<TFrmPsListaArticulosBarras>([&ofrecidos, marcar](TFrmPsListaArticulosBarras* l) {
            datos::TClientDataSet& p = l->CdsProductos;
            for (p.First(); !p.Eof(); p.Next())
                ofrecidos << p.FieldByName(QStringLiteral("NOMBRE")).AsString();
            // Locate moves the current record and InvertirMarca flips its tick, so a name given
            // twice would end up unticked. A name that is not offered is passed over without an
            // error and shows up in the returned list as missing.
            for (const QString& nombre : marcar)
                if (p.Locate(QStringLiteral("NOMBRE"), {nombre}))
                    l->Grilla()->InvertirMarca();
            l->accept();
        });
        d->AgregarProductosClick();
        return ofrecidos;
    }
    // Writes each field as concept:start-end/decimals, so "2:14-18/3" is the quantity in places 14
    // to 18 with three decimals. The loop leaves the cursor past the last field, and whoever needs
    // a current field afterwards has to move it.
    static QStringList Posiciones(TFrmPsCodigoBarrasCompuesto* l) {
        QStringList r;
        TTablaBD& c = l->Campos();
        for (c.First(); !c.Eof(); c.Next())
            r << c.FieldByName(QStringLiteral("CCD_CONCEPTO")).AsString() + u':' +
                     c.FieldByName(QStringLiteral("CCD_POSICIONI")).AsString() + u'-' +
                     c.FieldByName(QStringLiteral("CCD_POSICIONF")).AsString() + u'/' +
                     c.FieldByName(QStringLiteral("CCD_FORMATO")).AsString();
        return r;
    }
    // The layout 13 barcode + 5 quantity with 3 decimals, RES MOLIDA bound,
    // made through the screen and accepted.
    void CrearBasculaCarnes(TFrmPsCodigoBarrasCompuesto* l) {
        // Goes through the dialog as a user would and not through SQL, so the tests that start
        // from this layout also depend on creation working.
        auto* d = Abrir(l, Qt::Key_Insert);
        ASSERT_NE(d, nullptr);
        prueba::TeclearYSalir(d->Controles().cxDBTextEdit1, QStringLiteral("BASCULA CARNES"));
        Configurar(d, [](TFrmPsConfiguracionBarras* c) {
            Campo(c, kConceptoBarras, "13");
            Campo(c, kConceptoCantidad, "5", "3");
        });
        EXPECT_EQ(Posiciones(l), (QStringList{QStringLiteral("1:1-13/0"), QStringLiteral("2:14-18/3")}));
        Agregar(d, {QStringLiteral("RES MOLIDA")});
        d->CxBtnAceptar()->click();
        Esperar();
        // The dialog stays open when "Aceptar" is refused, so its absence shows that the layout
        // was accepted.
        EXPECT_EQ(Detalle(l), nullptr);
    }
};

// Takes one new layout from the empty dialog to its rows in the three tables, trying each refusal
// on the way, and then opens a second one to see which products are left.
TEST_F(Compuestos, UnaDefinicionNuevaConSusCamposYProductosSeGuardaEntera) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Definición de captura por código de barras compuesto");
    // Hidden actions remain in the menu, so only the visible ones are collected before comparing.
    QStringList visibles;
    for (QAction* a : l->PumDetalle()->actions())
        if (a->isVisible())
            visibles << a->text();
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("Crear"), QStringLiteral("Modificar"), QStringLiteral("Borrar")}));
    auto* d = Abrir(l, Qt::Key_Insert);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Tag(), kModoCrear);
    // No field yet: the products' tab is not reached.
    d->Controles().cxPageControl1->setCurrentWidget(d->Controles().cxTabArticulos);
    // The change of tab is undone at once, and the configuration page is still the current one.
    EXPECT_EQ(d->Controles().cxPageControl1->currentWidget(), d->Controles().cxTabConfiguracion);
    // "Aceptar" without a description.
    mensajes_.clear();
    d->CxBtnAceptar()->click();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeDescripcionCompuesto});
    // The refusal keeps the same dialog open, so the work can go on in d.
    ASSERT_EQ(Detalle(l), d);

    // The field dialog's checks, then the two fields.
    prueba::TeclearYSalir(d->Controles().cxDBTextEdit1, QStringLiteral("BASCULA CARNES"));
    QStringList anchosDecimales;
    mensajes_.clear();
    // An empty width brings the first message and turns into 0, and inserting that 0 brings the
    // second. The barcode's 13 is accepted, the quantity with 5 and 5 brings the third and sets
    // both editors back to 0, and 5 with 3 goes in.
    Configurar(d, [&anchosDecimales](TFrmPsConfiguracionBarras* c) {
        auto& u = c->Controles();
        EXPECT_FALSE(u.EdtDecimales->isVisibleTo(c));  // a barcode has none
        Teclear(u.EdtAncho, QString());
        anchosDecimales << u.EdtAncho->text();
        u.BtnInsertar->click();
        Campo(c, kConceptoBarras, "13");
        Campo(c, kConceptoCantidad, "5", "5");
        EXPECT_TRUE(u.EdtDecimales->isVisibleTo(c));
        anchosDecimales << u.EdtAncho->text() + u'/' + u.EdtDecimales->text();
        Campo(c, kConceptoCantidad, "5", "3");
    });
    // Exactly three messages in this order: the two accepted inserts are silent, and the refused
    // ones leave no field behind in the positions checked next.
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Información | ") + kMensajeSoloNumerosCompuesto,
                                      QStringLiteral("Información | ") + kMensajeAnchoCero,
                                      QStringLiteral("Información | ") + kMensajeDecimalesMayores}));
    EXPECT_EQ(anchosDecimales, (QStringList{QStringLiteral("0"), QStringLiteral("0/0")}));
    EXPECT_EQ(Posiciones(l), (QStringList{QStringLiteral("1:1-13/0"), QStringLiteral("2:14-18/3")}));
    // Nothing is anyone else's before "Aceptar".
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CODIGO_COMPUESTO_DET")), u"0");
    // All three products are offered, since none is bound yet, and the two subcodes of 100 appear
    // as separate entries. Ticking one binds that one alone.
    EXPECT_EQ(Agregar(d, {QStringLiteral("RES MOLIDA")}),
              (QStringList{QStringLiteral("RES MOLIDA"), QStringLiteral("RES MOLIDA KILO"), QStringLiteral("CERDO")}));
    // The same change of tab that was refused at the start now succeeds, because the layout has
    // fields.
    d->Controles().cxPageControl1->setCurrentWidget(d->Controles().cxTabArticulos);
    EXPECT_EQ(d->Controles().cxPageControl1->currentWidget(), d->Controles().cxTabArticulos);
    d->CxBtnAceptar()->click();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Filas(QStringLiteral("SELECT COC_CODIGO, COC_DESCRIPCION FROM CODIGO_COMPUESTO")),
              QStringList{QStringLiteral("1|BASCULA CARNES")});
    // The end place is stored along with the start and the width: 14 + 5 - 1 = 18. CCD_FORMATO
    // keeps the number of decimals.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCD_CODIGO, CCD_CONCEPTO, CCD_POSICIONI, CCD_ANCHO, CCD_POSICIONF, "
                                   "CCD_FORMATO FROM CODIGO_COMPUESTO_DET ORDER BY CCD_CONCEPTO")),
              (QStringList{QStringLiteral("1|1|1|13|13|0"), QStringLiteral("1|2|14|5|18|3")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCA_CODIGO, CCA_CODIGO_ARTICULO, CCA_SUBCODIGO, CCA_DESCRIPCION FROM "
                                   "CODIGO_COMPUESTO_ART")),
              QStringList{QStringLiteral("1|100|1|RES MOLIDA")});

    // A product code bound to a layout is not offered again, whatever its
    // subcode; the second layout takes the next code.
    d = Abrir(l, Qt::Key_Insert);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Codigo(), 2);
    // RES MOLIDA KILO is gone from the offer although only subcode 1 of code 100 was bound, which
    // leaves CERDO.
    EXPECT_EQ(Agregar(d, {}), QStringList{QStringLiteral("CERDO")});
    d->CxBtnCancelar()->click();
    Esperar();
}

// The changes are visible in the dialog's fields before they are final, and "Cancelar" has to
// bring back both the deleted field and the old places of the others.
TEST_F(Compuestos, BorrarElPrimerCampoRecorreLosDemasYCancelarDeshaceLaModificacion) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    CrearBasculaCarnes(l);
    auto* d = Abrir(l, Qt::Key_Return);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Tag(), kModoModificar);
    Configurar(d, [](TFrmPsConfiguracionBarras* c) {
        // The stored values show.
        ASSERT_TRUE(c->CdsConceptos.Locate(QStringLiteral("CONCEPTO"), {kConceptoCantidad}));
        EXPECT_EQ(c->Controles().EdtAncho->text(), u"5");
        EXPECT_EQ(c->Controles().EdtDecimales->text(), u"3");
        // The new field of width 6 starts after place 18 and takes 19 to 24.
        Campo(c, kConceptoPrecioTotal, "6", "0");
    });
    EXPECT_EQ(Posiciones(l),
              (QStringList{QStringLiteral("1:1-13/0"), QStringLiteral("2:14-18/3"), QStringLiteral("4:19-24/0")}));
    // The answer is set before the click, because the confirmation appears and is answered while
    // EliminarElementoClick runs.
    Responder(QStringLiteral("&Aceptar"));
    mensajes_.clear();
    // Posiciones left the cursor at the end, and the deletion applies to the current field, here
    // the barcode.
    l->Campos().First();
    d->EliminarElementoClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kConfirmarBorrarElemento});
    // The remaining widths 5 and 6 are laid out again from place 1, while their decimals stay with
    // them.
    EXPECT_EQ(Posiciones(l), (QStringList{QStringLiteral("2:1-5/3"), QStringLiteral("4:6-11/0")}));
    // "Cancelar" gives the stored layout back.
    d->CxBtnCancelar()->click();
    Esperar();
    // The barcode is back, the quantity is at 14 to 18 again, and the total price added in this
    // session has left no row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCD_CONCEPTO, CCD_POSICIONI, CCD_POSICIONF FROM CODIGO_COMPUESTO_DET "
                                   "ORDER BY CCD_CONCEPTO")),
              (QStringList{QStringLiteral("1|1|13"), QStringLiteral("2|14|18")}));
}

// Cancelling must undo the work of this dialog and no more, and deleting must clear the layout
// together with its fields and products.
TEST_F(Compuestos, CancelarUnaNuevaNoDejaFilasNiTocaOtraPantallaYBorrarQuitaLasTres) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Another screen's pending work.
    TTransaccionPantalla otra(DMGlobal());
    // A row is left pending here in a transaction of its own, so that a rollback or commit
    // reaching beyond the dialog's work can be noticed.
    if (!otra.Transaccion().InTransaction())
        otra.Transaccion().StartTransaction();
    fb::Ejecutar(otra.Transaccion(),
                 QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (90, 'ARROBA', 'ARR')"));
    auto* d = Abrir(l, Qt::Key_Insert);
    ASSERT_NE(d, nullptr);
    prueba::TeclearYSalir(d->Controles().cxDBTextEdit1, QStringLiteral("DESCARTADA"));
    Configurar(d, [](TFrmPsConfiguracionBarras* c) { Campo(c, kConceptoBarras, "13"); });
    Agregar(d, {QStringLiteral("CERDO")});
    d->CxBtnCancelar()->click();
    Esperar();
    // Counted on the screen's own base, where rows left by the cancelled layout would show. Each
    // of the three tables must be empty, not just the main one.
    for (const char* t : {"CODIGO_COMPUESTO", "CODIGO_COMPUESTO_DET", "CODIGO_COMPUESTO_ART"})
        EXPECT_EQ(prueba::Valor(l->Datos().Base(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), u"0")
            << t;
    // Confirmed after the dialog was cancelled. If the cancel had rolled this transaction back,
    // the unit would be missing in the next check.
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM UNIDAD WHERE CODIGO = 90")), u"ARROBA");

    CrearBasculaCarnes(l);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CODIGO_COMPUESTO_ART")), u"1");
    // First the confirmation is declined and the layout must stay; then the same key with
    // "&Aceptar" removes it.
    Responder(QStringLiteral("&Cancelar"));
    mensajes_.clear();
    Pulsar(l, Qt::Key_Delete);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kConfirmarBorrarCompuesto});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CODIGO_COMPUESTO")), u"1");
    Responder(QStringLiteral("&Aceptar"));
    Pulsar(l, Qt::Key_Delete);
    // Fields or products left behind would belong to code 1, which the next layout receives, and
    // would appear in it.
    for (const char* t : {"CODIGO_COMPUESTO", "CODIGO_COMPUESTO_DET", "CODIGO_COMPUESTO_ART"})
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), u"0") << t;
    // A layout made after it takes the freed code without the old rows.
    auto* n = Abrir(l, Qt::Key_Insert);
    ASSERT_NE(n, nullptr);
    Esperar();
    // With the table empty the numbering starts again at 1, and the new dialog shows no fields.
    EXPECT_EQ(n->Codigo(), 1);
    EXPECT_EQ(l->Campos().RecordCount(), 0);
    n->CxBtnCancelar()->click();
    Esperar();
}

// The till reads the layout saved here from its station file.
TEST_F(Compuestos, LaCajaDivideUnCodigoConLaDefinicionGuardada) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    CrearBasculaCarnes(l);
    // The back-office frame goes first and its global data module after it, both before the till's
    // own data module starts on the same installation.
    marco_.reset();
    LiberarDMGlobal();
    TDMPrincipal dm;
    ASSERT_TRUE(prueba::IniciarCajaConCatalogo(dm)) << mensajes_.join(u'\n').toStdString();
    TCapturaVenta captura;
    TListaArticulos articulos(captura);
    articulos.Cargar();
    TListaServicios servicios;
    servicios.Abrir();
    TEntradaLinea entrada(captura, articulos, servicios);
    // The 18 digits are cut as the layout says: places 1 to 13 give 7701234567890, the barcode of
    // RES MOLIDA, and places 14 to 18 give 01234.
    ASSERT_TRUE(entrada.DecodificarCompuesto(QStringLiteral("770123456789001234")));
    // Decoding leaves the till's article list on the product found. The subcode is checked too,
    // because code 100 has another product under subcode 2.
    EXPECT_EQ(articulos.CdsArticulos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);
    EXPECT_EQ(articulos.CdsArticulos.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger(), 1);
    // The digits 01234 with three decimals are 1.234.
    EXPECT_DOUBLE_EQ(entrada.CantidadCompuesta, 1.234);
    // A product's own barcode is never split.
    EXPECT_FALSE(entrada.DecodificarCompuesto(QStringLiteral("7701234567890")));
}

}  // namespace
