// The promotions catalog (1236) offscreen through the menu on copies of the
// shared install: the gift, the kind's editors, the items dragged in from
// the picker, the item kinds stored on "Aceptar", "Cancelar" and the
// weekdays as the till reads them.
#include "backoffice/catalogs/Promociones.h"
#include "backoffice/catalogs/UntPsCartillaPromociones.h"
#include "common/DBLista.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/Lineas.h"
#include "till/capture/Promociones.h"
#include "ui_UntPsDetalleCartillaPromociones.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Elegir;
using prueba::Esperar;
using prueba::TeclearYSalir;
using namespace promociones;

// Tests drive the real forms by calling their click handlers and then read the tables back. Lista
// opens the list, Crear or Modificar gives the detail form, Adicionar opens the picker from it,
// Arrastrar drops rows on the items grid, Aceptar stores, and Promocion and Items show what was
// stored. Most steps end in Esperar, so the forms settle before the next step looks at them.
class Promociones : public prueba::PruebaBackroom {
protected:
    // The base's SetUp has to be called by hand because this override replaces it. Product 13 is
    // seeded twice under the same name, as units 1 and 3, so a test can tell whether the unit
    // travels with the code or gets lost.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Responder(QStringLiteral("&Sí"));
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'ASEO', 1)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'GRANOS', 1)"));
        // Code, unit, name, classification, reference, barcode.
        for (const char* fila : {"10, 1, 'ARROZ', '02', 'R10', '7701'", "11, 1, 'FRIJOL', '02', 'R11', '7702'",
                                 "12, 1, 'JABON', '01', 'R12', '7703'", "13, 1, 'LENTEJA', '02', 'R13', '7704'",
                                 "13, 3, 'LENTEJA', '02', 'R13K', '7705'"})
            Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, REFERENCIA, "
                                    "CODIGO_BARRAS) VALUES (%1)")
                         .arg(QLatin1String(fila)));
    }
    // Kept out of SetUp because one test needs the services table empty. A test that drops a
    // service calls this before opening the picker.
    void ConServicio() {
        Ejecutar(QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, CODIGO_BARRAS) VALUES (1, 'DOMICILIO', '900')"));
    }

    TFrmPsCartillaPromociones* Lista() { return AbrirPantalla<TFrmPsCartillaPromociones>(1236); }
    // Looks at direct children and takes the first one in create or modify mode; a detail in
    // another mode is passed over. Returns nullptr when no editor is open, so callers check the
    // result before using it.
    static TFrmPsDetalleCartillaPromociones* Detalle(TFrmPsCartilla* l) {
        for (auto* d : l->findChildren<TFrmPsDetalleCartillaPromociones*>(Qt::FindDirectChildrenOnly))
            if (d->Tag() == kModoCrear || d->Tag() == kModoModificar)
                return d;
        return nullptr;
    }
    // A new promotion with its description typed.
    TFrmPsDetalleCartillaPromociones* Crear(TFrmPsCartillaPromociones* l, const QString& descripcion) {
        l->MnuInsertarClick();
        Esperar();
        auto* d = Detalle(l);
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function returning void.
        // The caller gets nullptr here and has to stop by itself.
        EXPECT_NE(d, nullptr);
        if (d)
            TeclearYSalir(d->Controles().EdtDescripcion, descripcion);
        return d;
    }
    // Finds the row by the trimmed text of column 0 and puts the cursor there, since the modify
    // action takes no code. With a code that is not listed the cursor stays where it was, so the
    // code passed must exist. The first wait lets the cursor change take effect before the click.
    TFrmPsDetalleCartillaPromociones* Modificar(TFrmPsCartillaPromociones* l, int codigo) {
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, 0).data().toString().trimmed() == QString::number(codigo))
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, 0));
        Esperar();
        l->MnuModificarClick();
        Esperar();
        return Detalle(l);
    }
    // The items' sheet, then one of the popup's items (0 products, 1
    // services, 2 classifications).
    static TFrmPsAplicarPromocion* Adicionar(TFrmPsDetalleCartillaPromociones* d, int item) {
        // The move to sheet 1 needs a description already typed; without one the form goes back to
        // sheet 0. The popup's action is chosen by position, so reordering the menu changes what
        // each test opens. The result is nullptr when the picker did not open, as happens with
        // services when there are none.
        d->Controles().PagPromocion->setCurrentIndex(1);
        Esperar();
        d->PumItems()->actions().at(item)->trigger();
        Esperar();
        return d->Selector();
    }
    // The names the picker's page lists.
    static QStringList Nombres(TFrmPsAplicarPromocion* s) {
        // Reads column 0 of whichever grid belongs to the picker's current page, in the order
        // shown. On the classifications page that column holds the codes, so the result there is
        // "01", "02" and not the descriptions.
        QStringList n;
        datos::TDBLista* g = s->Grilla(s->Fuente());
        for (int f = 0; f < g->model()->rowCount(); ++f)
            n << g->model()->index(f, 0).data().toString().trimmed();
        return n;
    }
    // Selects the picker's rows and drops what their drag carries on the items grid.
    static void Arrastrar(TFrmPsDetalleCartillaPromociones* d, TFrmPsAplicarPromocion* s, const QList<int>& filas) {
        // Plays the drag without a QDrag: the rows are selected, the picker is asked for its data,
        // and the enter and drop events are sent straight to the grid. The selection is cleared
        // first because each select call below adds to it. The row numbers are positions in the
        // list as it stands now, which shrinks after each drop.
        datos::TDBLista* g = s->Grilla(s->Fuente());
        g->clearSelection();
        for (int f : filas)
            g->selectionModel()->select(g->model()->index(f, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // This pointer owns the data and both events merely borrow it, so it must outlive the two
        // sendEvent calls.
        std::unique_ptr<QMimeData> datos(s->DatosArrastre());
        // An item view gets its drag and drop events through the viewport, so that is the target
        // and not the grid itself.
        QWidget* destino = d->Controles().GrdItems->viewport();
        QDragEnterEvent entrada(QPoint(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &entrada);
        EXPECT_TRUE(entrada.isAccepted());
        QDropEvent soltar(QPointF(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(destino, &soltar);
        Esperar();
    }
    static void Aceptar(TFrmPsDetalleCartillaPromociones* d) {
        // The handler is called directly and would run even with the button disabled, so the
        // enabled state is checked first. A failure here leaves this helper but not the calling
        // test, whose later checks then fail too.
        ASSERT_TRUE(d->CxBtnAceptar()->isEnabled());
        d->cxBtnAceptarClick();
        Esperar();
    }
    // The text goes into the SELECT as an expression, so several columns can be joined with || and
    // compared in one go. In SQL one NULL makes the whole joined text NULL, which is why columns
    // that may be empty are wrapped in COALESCE by the callers.
    QString Promocion(const char* campos, int codigo = 1) {
        return Valor(
            QStringLiteral("SELECT %1 FROM PROMOCION WHERE CODIGO = %2").arg(QLatin1String(campos)).arg(codigo));
    }
    // One string per item, as kind|code|unit|description. Unit 3 of product 13 reads
    // "1|13|3|LENTEJA" and classification 01 reads "3|01|0|ASEO", with unit 0. The ordering makes
    // the result independent of the order of the drops.
    QStringList Items(int codigo = 1) {
        return Filas(QStringLiteral("SELECT TIPO_CONCEPTO, CODIGO_CONCEPTO, SUBCODIGO, DESCRIPCION FROM "
                                    "APLICAR_PROMOCION WHERE CODIGO_PROMOCION = %1 ORDER BY 1, 2, 3")
                         .arg(codigo));
    }
};

TEST_F(Promociones, UnObsequioGuardaElProductoSuUnidadYLaCantidad) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("LLEVE LENTEJA"));
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    // isVisibleTo asks whether the editor would show once the form is shown, so the answer does
    // not depend on the form being on screen.
    EXPECT_FALSE(u.CmbTipoConcepto->isVisibleTo(d));
    Elegir(u.CmbTipo, QStringLiteral("O"));
    EXPECT_EQ(u.LblEdtValor->text(), QStringLiteral("Cantidad"));
    EXPECT_TRUE(u.CmbTipoConcepto->isVisibleTo(d));
    EXPECT_TRUE(u.EdtValor->isEnabled());
    TeclearYSalir(u.EdtValor, QStringLiteral("2"));
    Elegir(u.CmbTipoConcepto, QStringLiteral("Producto"));
    EXPECT_EQ(u.LblCmbObsequio->text(), QStringLiteral("Producto"));
    // The second LENTEJA is unit 3.
    const int x = u.CmbObsequio->findData(QVariantList{13LL, 3LL});
    ASSERT_GE(x, 0);
    u.CmbObsequio->setCurrentIndex(x);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to reach whatever the form does on a choice.
    emit u.CmbObsequio->activated(x);
    Esperar();
    Aceptar(d);
    // The cast drops the decimals of VALOR, so the comparison does not depend on how the column is
    // scaled.
    EXPECT_EQ(Promocion("TIPO || '/' || CAST(VALOR AS INTEGER) || '/' || TIPO_CONCEPTO || '/' || CODIGO_CONCEPTO || "
                        "'/' || SUBCODIGO"),
              QStringLiteral("O/2/Producto/13/3"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // Shown again on a modification.
    d = Modificar(l, 1);
    ASSERT_NE(d, nullptr);
    Esperar();
    EXPECT_EQ(d->Controles().LblEdtValor->text(), QStringLiteral("Cantidad"));
    EXPECT_EQ(d->Controles().CmbObsequio->currentData(), QVariant(QVariantList{13LL, 3LL}));
    // Ctrl+A takes the gift away.
    QTest::keyClick(d->Controles().CmbObsequio, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d->Controles().CmbObsequio->currentIndex(), -1);
    Aceptar(d);
    // Taking the gift away empties its code and unit, shown as -1, while the kind "Producto"
    // stays, as the nature is still a gift.
    EXPECT_EQ(Promocion("TIPO_CONCEPTO || '/' || COALESCE(CODIGO_CONCEPTO, -1) || '/' || COALESCE(SUBCODIGO, -1)"),
              QStringLiteral("Producto/-1/-1"));
}

// Goes further than clearing the gift by hand: once the nature is no longer "O", the kind is
// stored as NULL along with the code and the unit.
TEST_F(Promociones, CambiarLaNaturalezaBorraElObsequio) {
    Ejecutar(
        QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, TIPO_CONCEPTO, CODIGO_CONCEPTO, "
                       "SUBCODIGO) VALUES (1, 'REGALO', 'O', 2, 'Producto', 12, 1)"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, 1);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    EXPECT_EQ(u.CmbObsequio->currentText(), QStringLiteral("JABON"));
    Elegir(u.CmbTipo, QStringLiteral("V"));
    EXPECT_EQ(u.LblEdtValor->text(), QStringLiteral("Vr. Descuento"));
    EXPECT_FALSE(u.CmbObsequio->isVisibleTo(d));
    EXPECT_EQ(u.CmbObsequio->currentIndex(), -1);
    Aceptar(d);
    EXPECT_EQ(Promocion("TIPO || '/' || COALESCE(TIPO_CONCEPTO, '-') || '/' || COALESCE(CODIGO_CONCEPTO, -1) || '/' "
                        "|| COALESCE(SUBCODIGO, -1)"),
              QStringLiteral("V/-/-1/-1"));
}

TEST_F(Promociones, TresProductosArrastradosSonItemsYSalenDelSelector) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("GRANOS"));
    ASSERT_NE(d, nullptr);
    auto* s = Adicionar(d, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Aplicar a... producto/servicio/clasificación"));
    EXPECT_EQ(Nombres(s), (QStringList{"ARROZ", "FRIJOL", "JABON", "LENTEJA", "LENTEJA"}));
    // Row 4 is the second LENTEJA, unit 3. The LENTEJA left in the picker is therefore unit 1,
    // which shows that items are matched by code and unit together.
    Arrastrar(d, s, {0, 1, 4});
    EXPECT_EQ(d->Controles().GrdItems->model()->rowCount(), 3);
    EXPECT_EQ(Nombres(s), (QStringList{"JABON", "LENTEJA"}));
    // The grid's reference and barcode come from the product.
    EXPECT_EQ(d->Controles().GrdItems->model()->index(0, 0).data().toString(), QStringLiteral("Producto"));
    EXPECT_EQ(d->Controles().GrdItems->model()->index(0, 2).data().toString(), QStringLiteral("7701"));
    EXPECT_EQ(d->Controles().GrdItems->model()->index(0, 3).data().toString(), QStringLiteral("R10"));

    // Regression: the picker reads in a transaction of its own, which does not
    // see the items posted and not yet committed, and offered them again.
    s = Adicionar(d, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Nombres(s), (QStringList{"JABON", "LENTEJA"}));
    Aceptar(d);
    EXPECT_EQ(Items(), (QStringList{"1|10|1|ARROZ", "1|11|1|FRIJOL", "1|13|3|LENTEJA"}));
    // The letters are products S, services N, classifications N and customers S. The first three
    // follow from the kinds of the items dropped; the last is the value a new promotion gets here,
    // and the till test below depends on it.
    EXPECT_EQ(Promocion("APLICAR_PRODUCTO || APLICAR_SERVICIO || APLICAR_CLASIFICACION || APLICA_CLIENTES"),
              QStringLiteral("SNNS"));
}

TEST_F(Promociones, SoloClasificacionesMarcaSoloLaClasificacion) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("ASEO"));
    ASSERT_NE(d, nullptr);
    auto* s = Adicionar(d, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Nombres(s), (QStringList{"01", "02"}));
    Arrastrar(d, s, {0});
    EXPECT_EQ(Nombres(s), QStringList{"02"});
    // Back on the first sheet the picker goes.
    d->Controles().PagPromocion->setCurrentIndex(0);
    Esperar();
    // Aceptar follows with the picker already closed, so the dropped classification must be held
    // by the form and not by the picker.
    EXPECT_EQ(d->Selector(), nullptr);
    Aceptar(d);
    EXPECT_EQ(Items(), QStringList{"3|01|0|ASEO"});
    EXPECT_EQ(Promocion("APLICAR_PRODUCTO || APLICAR_SERVICIO || APLICAR_CLASIFICACION"), QStringLiteral("NNS"));
}

TEST_F(Promociones, CancelarQuitaLosItemsSoltadosDesdeLaUltimaConfirmacion) {
    ConServicio();
    Ejecutar(QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR) VALUES (1, 'DIEZ', 'P', 10)"));
    // The code is text because the same column also holds classification codes such as 01, whose
    // leading zero counts.
    Ejecutar(
        QStringLiteral("INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, "
                       "TIPO_CONCEPTO, DESCRIPCION) VALUES (1, '12', 1, 1, 'JABON')"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, 1);
    ASSERT_NE(d, nullptr);
    auto* s = Adicionar(d, 0);
    ASSERT_NE(s, nullptr);
    // JABON is missing because it is already an item of the stored promotion, not because of a
    // drop in this session.
    EXPECT_EQ(Nombres(s), (QStringList{"ARROZ", "FRIJOL", "LENTEJA", "LENTEJA"}));
    Arrastrar(d, s, {0, 1});
    s = Adicionar(d, 1);
    ASSERT_NE(s, nullptr);
    Arrastrar(d, s, {0});
    // One item stored before, two products and one service dropped now. Cancelling must remove the
    // last three and keep the first.
    EXPECT_EQ(d->Controles().GrdItems->model()->rowCount(), 4);
    // A QPointer turns null when its object is destroyed, so it can be tested after the cancel,
    // when the plain pointer would dangle.
    const QPointer<TFrmPsAplicarPromocion> selector = s;
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Items(), QStringList{"1|12|1|JABON"});
    EXPECT_TRUE(selector.isNull());
}

TEST_F(Promociones, SinDescripcionNoSePasaALosItems) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Crear is not used here because it types a description, and this test is about the form
    // without one.
    l->MnuInsertarClick();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    d->Controles().PagPromocion->setCurrentIndex(1);
    Esperar();
    EXPECT_EQ(d->Controles().PagPromocion->currentIndex(), 0);
    EXPECT_EQ(d->Selector(), nullptr);
}

TEST_F(Promociones, SuprimirQuitaUnItemYEscCierraElSelector) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("DOS"));
    ASSERT_NE(d, nullptr);
    auto* s = Adicionar(d, 0);
    ASSERT_NE(s, nullptr);
    Arrastrar(d, s, {0, 1});
    QTableView* g = d->Controles().GrdItems;
    // Row 0 is ARROZ, so FRIJOL is the item that must be left at the end. The column does not
    // matter to the result, as the whole item goes.
    g->setCurrentIndex(g->model()->index(0, 1));
    QTest::keyClick(g, Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(g->model()->rowCount(), 1);
    const QPointer<TFrmPsAplicarPromocion> selector = s;
    // Escape goes to the picker's own grid. It closes the picker alone: the detail form stays open
    // with its remaining item and can still be accepted.
    QTest::keyClick(s->Grilla(kProducto), Qt::Key_Escape);
    Esperar();
    EXPECT_TRUE(selector.isNull());
    Aceptar(d);
    EXPECT_EQ(Items(), QStringList{"1|11|1|FRIJOL"});
}

TEST_F(Promociones, ElDetalleAcopladoMuestraLaPromocionDelCursor) {
    Ejecutar(
        QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR, DIA_SEMANA) VALUES "
                       "(1, 'VALOR', 'V', 500, '4')"));
    Ejecutar(QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR) VALUES (2, 'REGALO', 'O', 1)"));
    Ejecutar(
        QStringLiteral("INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, "
                       "TIPO_CONCEPTO, DESCRIPCION) VALUES (2, '01', 0, 3, 'ASEO')"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    l->Grilla()->setCurrentIndex(l->Modelo().index(0, 0));
    l->MnuDetalleClick();
    Esperar();
    // The docked detail is asked for by its own accessor, as Detalle accepts just the create and
    // modify modes.
    auto* d = qobject_cast<TFrmPsDetalleCartillaPromociones*>(l->DetalleAcoplado());
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    EXPECT_EQ(u.LblEdtValor->text(), QStringLiteral("Vr. Descuento"));
    // Days are numbered from Monday as 0, so the stored '4' is Friday.
    EXPECT_EQ(u.CmbDias->Text(), QStringLiteral("Viernes"));
    l->Grilla()->setCurrentIndex(l->Modelo().index(1, 0));
    Esperar();
    EXPECT_EQ(u.LblEdtValor->text(), QStringLiteral("Cantidad"));
    // Promotion 2 has no weekdays, so an empty text shows that the previous row's day was cleared
    // and not carried over.
    EXPECT_EQ(u.CmbDias->Text(), QString());
    EXPECT_EQ(u.GrdItems->model()->rowCount(), 1);
}

TEST_F(Promociones, PresionarUnaFilaSeleccionadaConservaLaSeleccionParaArrastrar) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("VARIOS"));
    ASSERT_NE(d, nullptr);
    auto* s = Adicionar(d, 0);
    ASSERT_NE(s, nullptr);
    datos::TDBLista* g = s->Grilla(kProducto);
    for (int f : {0, 2})
        g->selectionModel()->select(g->model()->index(f, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QWidget* v = g->viewport();
    const QPoint fila2 = g->visualRect(g->model()->index(2, 0)).center();
    QTest::mousePress(v, Qt::LeftButton, {}, fila2);
    // Pressing on row 2 must not reduce the selection to that row, or a drag of several rows would
    // carry one.
    EXPECT_EQ(g->selectionModel()->selectedRows().size(), 2);
    // A move has no button of its own, hence NoButton; the left button is given as held, which is
    // how a view tells a drag from a hover. The 30 pixels are more than Qt's default start
    // distance of 10.
    QMouseEvent mover(QEvent::MouseMove, QPointF(fila2 + QPoint(0, 30)), QPointF(v->mapToGlobal(fila2 + QPoint(0, 30))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v, &mover);
    QTest::mouseRelease(v, Qt::LeftButton, {}, fila2 + QPoint(0, 30));
    EXPECT_EQ(g->selectionModel()->selectedRows().size(), 2);
    // A press and release without a move chooses that row alone.
    QTest::mousePress(v, Qt::LeftButton, {}, fila2);
    QTest::mouseRelease(v, Qt::LeftButton, {}, fila2);
    // ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(g->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(g->selectionModel()->selectedRows().front().row(), 2);
}

TEST_F(Promociones, BorrarQuitaLaPromocionConSusItems) {
    Ejecutar(QStringLiteral("INSERT INTO PROMOCION (CODIGO, DESCRIPCION, TIPO, VALOR) VALUES (1, 'DIEZ', 'P', 10)"));
    Ejecutar(
        QStringLiteral("INSERT INTO APLICAR_PROMOCION (CODIGO_PROMOCION, CODIGO_CONCEPTO, SUBCODIGO, "
                       "TIPO_CONCEPTO, DESCRIPCION) VALUES (1, '12', 1, 1, 'JABON')"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    l->Grilla()->setCurrentIndex(l->Modelo().index(0, 0));
    l->MnuBorrarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PROMOCION")), QStringLiteral("0"));
    EXPECT_TRUE(Items().isEmpty());
    // The list drops the row by itself, without being reopened.
    EXPECT_EQ(l->Modelo().rowCount(), 0);
}

TEST_F(Promociones, SinServiciosNoAbreElSelectorDeServicios) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("SERVICIOS"));
    ASSERT_NE(d, nullptr);
    // Cleared so that the comparison below covers the whole list: exactly one message, written as
    // title, " | " and text.
    mensajes_.clear();
    EXPECT_EQ(Adicionar(d, 1), nullptr);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSinServicios});
}

// One case of an empty catalog. The name becomes part of the gtest name, so it must be unique and
// made of letters and digits.
struct CasoPrerrequisito {
    const char* nombre;
    // Split at each semicolon and run one by one, so no statement may contain a semicolon in its
    // own text.
    const char* borrar;  // statements run before the list opens
    QString mensaje;
};

// Inherits the fixture, so the deletes run on top of the rows that SetUp has seeded.
class Prerrequisitos : public Promociones, public ::testing::WithParamInterface<CasoPrerrequisito> {};

TEST_P(Prerrequisitos, LaListaSeCierraConSuMensaje) {
    for (const QString& s : QString::fromLatin1(GetParam().borrar).split(u';'))
        Ejecutar(s);
    mensajes_.clear();
    OpcionSeleccionada = 1236;
    // Opened through the main window and not through Lista, since here the list is expected to
    // close itself and there is no form to return.
    Principal()->AbrirOpcion(1236);
    Esperar();
    // value(0) gives an empty string when no message came, so the check fails instead of reading
    // past the end. section drops the title and keeps the text after the first separator.
    EXPECT_EQ(mensajes_.value(0).section(QStringLiteral(" | "), 1), GetParam().mensaje);
    EXPECT_TRUE(Principal()->findChildren<TFrmPsCartillaPromociones*>().isEmpty());
}

// No case adds a service, so the second one leaves products, services and classifications all
// empty, while the first still has classifications. That difference is what selects the message.
INSTANTIATE_TEST_SUITE_P(
    Casos, Prerrequisitos,
    ::testing::Values(CasoPrerrequisito{"SinProductos", "DELETE FROM PRODUCTO", kSinProductos},
                      CasoPrerrequisito{"SinNada", "DELETE FROM PRODUCTO;DELETE FROM CLASIFICACION", kSinCatalogos}),
    [](const ::testing::TestParamInfo<CasoPrerrequisito>& i) { return std::string(i.param.nombre); });

// ---- The weekdays at the till ---------------------------------------------------------------------

TEST_F(Promociones, LunesYMiercolesSeGuardanCeroYDosYLaCajaSoloLosAplicaEsosDias) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Crear(l, QStringLiteral("DIEZ LUNES Y MIERCOLES"));
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    u.DtpFechaInicial->setDate(QDate(2026, 12, 1));
    u.DtpFechaFinal->setDate(QDate(2026, 12, 31));
    // Wednesday is clicked before Monday on purpose: the text keeps the order of the clicks,
    // "Miercoles;Lunes", while the stored value is sorted, "0,2".
    u.CmbDias->ClickFila(2);
    u.CmbDias->ClickFila(0);
    EXPECT_EQ(u.CmbDias->Text(), QStringLiteral("Miercoles;Lunes"));
    Elegir(u.CmbTipo, QStringLiteral("P"));
    TeclearYSalir(u.EdtValor, QStringLiteral("10"));
    // With all products ticked no item has to be dropped, and the sale line below qualifies
    // without one.
    u.ChkTodosProductos->click();
    Aceptar(d);
    EXPECT_EQ(Promocion("DIA_SEMANA || '/' || APLICAR_PRODUCTOS"), QStringLiteral("0,2/S"));
    // Regression: the hours left alone were stored 00:00 to 00:00, a window
    // no sale falls in.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PROMOCION WHERE HORA_INICIAL IS NULL AND HORA_FINAL IS NULL")),
              QStringLiteral("1"));
    // The back office window and its global data module go before the till's own module is created
    // below; nothing after this point may use l, d or u.
    marco_.reset();
    LiberarDMGlobal();

    // The till that takes the store's catalog.
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    // Ends a transaction that the start may have left open before the catalog is copied.
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    prueba::CopiarCatalogo(dm);
    // DatosRedondeo is global, so it starts from defaults here and is put back at the end;
    // otherwise this discount rule would reach later tests in the same process.
    DatosRedondeo = TRedondeo{};
    DatosRedondeo.ReglaDescuento = 4;
    // In December 2026 the 14th is a Monday and the 16th a Wednesday. The 15th, 17th and 20th are
    // Tuesday, Thursday and Sunday; Sunday is included because it sits at the edge of the week,
    // where a different first day would show up.
    for (const auto& [dia, aplica] : {std::pair{14, true}, {15, false}, {16, true}, {17, false}, {20, false}}) {
        // A new set of lines for each day, so a discount given on one day cannot be read on the
        // next.
        prueba::Lineas lineas;
        auto& linea = lineas.Nueva({{QStringLiteral("CODIGO_CONCEPTO"), 12},
                                    {QStringLiteral("SUBCODIGO"), 1},
                                    {QStringLiteral("CLASIFICACION"), QStringLiteral("01")},
                                    {QStringLiteral("CANTIDAD"), 1},
                                    {QStringLiteral("VR_UNITARIO"), 10000},
                                    {QStringLiteral("VR_TOTAL"), 10000},
                                    {QStringLiteral("VR_DESCUENTO"), 0},
                                    {QStringLiteral("CONSECUTIVO_ORIGEN"), 0}});
        const QDateTime momento(QDate(2026, 12, dia), QTime(10, 0));
        // Holds the clock at the same moment that is passed to AplicarPromocion, so both agree on
        // the day, whatever the real date.
        plataforma::RelojFijo reloj(momento);
        TObsequioPendiente obsequio;
        // New promotions are for the frequent customers.
        AplicarPromocion(true, momento, linea, obsequio, false);
        // 10 percent of 10000 is 1000 on the chosen days and 0 on the others; the day is printed
        // when the check fails.
        EXPECT_EQ(prueba::Lineas::Real(linea, "VR_DESCUENTO"), aplica ? 1000 : 0) << dia;
    }
    DatosRedondeo = TRedondeo{};
}

}  // namespace
