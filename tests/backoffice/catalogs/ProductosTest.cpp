// The products and kits catalog: its rules as a table of entries, and the
// list, the six-sheet detail, the kit inputs and their picker offscreen
// through the menu on copies of the shared install; two creations at once
// through the loopback server.
#include "backoffice/catalogs/Productos.h"
#include "backoffice/catalogs/UntPsCartillaProductos.h"
#include "backoffice/catalogs/UntPsCartillaServicios.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/cxMaDBComboBox.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Exercises the product catalog from its pure rules up to two clients saving at once. The first
// tests call the rule functions directly on tables of inputs. The screen tests share a fixture
// that seeds classifications, opens the list through its menu option and reaches the detail form
// as a child of the list; derived fixtures add kits with their inputs and a server connection.
// Answers to message boxes are queued with Responder before the action that asks, and the texts
// shown are compared through mensajes_. Database reads during an edit see committed data, which is
// how the tests tell a posted change from a saved one.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Elegir;
using prueba::Esperar;
using prueba::H;

// ---- The entries' rules as tables ---------------------------------------------------------------

struct CasoInsumo {
    // One typed text goes through both readers, for quantity and for price. The expected texts are
    // what each reader leaves in place of the input, and an empty message means that nothing is
    // reported.
    const char* texto;
    const char* cantidad;
    const char* mensajeCantidad;
    const char* precio;
    const char* mensajePrecio;
};

class EntradasInsumo : public ::testing::TestWithParam<CasoInsumo> {};

// The typed text and the messages may hold accents and are read as UTF-8; the resulting numbers
// are plain ASCII, so Latin-1 is enough for them.
TEST_P(EntradasInsumo, CantidadYPrecio) {
    const CasoInsumo& c = GetParam();
    const TLecturaNumerica cantidad = LeerCantidadInsumo(QString::fromUtf8(c.texto));
    const TLecturaNumerica precio = LeerPrecioInsumo(QString::fromUtf8(c.texto));
    EXPECT_EQ(cantidad.texto, QLatin1String(c.cantidad));
    EXPECT_EQ(cantidad.mensaje, QString::fromUtf8(c.mensajeCantidad));
    EXPECT_EQ(precio.texto, QLatin1String(c.precio));
    EXPECT_EQ(precio.mensaje, QString::fromUtf8(c.mensajePrecio));
}

// The two readers part ways on a negative: -3 becomes quantity 1 but price 0, both without a
// message, while 0 becomes 1 in both with a message. A decimal comma is taken and comes back as a
// point. The row's text also forms the test's name, and gtest needs distinct names, so a text
// can't appear twice.
INSTANTIATE_TEST_SUITE_P(Tabla, EntradasInsumo,
                         ::testing::Values(CasoInsumo{"", "1", "En campo solo permite valores numericos", "1",
                                                      "En campo solo permite valores numericos"},
                                           CasoInsumo{"abc", "1", "En campo solo permite valores numericos", "1",
                                                      "En campo solo permite valores numericos"},
                                           CasoInsumo{"0", "1", "La cantidad debe ser mayor a cero (0).", "1",
                                                      "El precio unitario debe ser mayor a cero (0)."},
                                           CasoInsumo{"-3", "1", "", "0", ""}, CasoInsumo{"2", "2", "", "2", ""},
                                           CasoInsumo{"1500,5", "1500.5", "", "1500.5", ""}),
                         [](const auto& info) { return prueba::NombreDeFila(info.param.texto); });

// A product's rate and account before the classification's defaults are applied, and the values
// they must have afterwards.
struct CasoDefectos {
    const char* caso;
    QVariant tarifa;       // the product's
    QVariant cuenta;       // the product's CUENTA_IVA
    QVariant tarifaFinal;  // after a classification of 19 and account "2408"
    QVariant cuentaFinal;
};

TEST(DefectosClasificacion, TarifaSalvoCeroYCuentasVacias) {
    // The rate and the accounts follow opposite rules. The classification's rate replaces the
    // product's, 5 becoming 19, unless the product's is exactly 0, which is kept; a null rate is
    // not a 0 and becomes 19. An account is filled when it is null or empty, and 1111 stays as it
    // was.
    const CasoDefectos casos[] = {
        {"tarifa_vacia", QVariant(), QVariant(), 19.0, QStringLiteral("2408")},
        {"tarifa_cero", 0.0, QStringLiteral(""), 0.0, QStringLiteral("2408")},
        {"tarifa_cinco", 5.0, QStringLiteral("1111"), 19.0, QStringLiteral("1111")},
    };
    TDefectosClasificacion d;
    d.existe = true;
    d.tarifa = 19.0;
    // One value for all the accounts is enough, since the test asks whether an account was filled
    // and not which one it came from.
    for (QVariant& c : d.cuentas)
        c = QStringLiteral("2408");
    for (const CasoDefectos& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh in-memory dataset for each case, so that no value carries over. It needs the
        // rate and all the fields in kCuentasProducto, because the defaults are applied to them by
        // name.
        datos::TClientDataSet p;
        p.AddField(QStringLiteral("TARIFA_IVA"), datos::ftFloat);
        for (const char* cuenta : kCuentasProducto)
            p.AddField(QLatin1String(cuenta), datos::ftString, 16);
        p.CreateDataSet();
        p.Append();
        p.FieldByName(QStringLiteral("TARIFA_IVA")).SetValue(c.tarifa);
        p.FieldByName(QStringLiteral("CUENTA_IVA")).SetValue(c.cuenta);
        AplicarDefectosClasificacion(p, d);
        EXPECT_EQ(p.FieldByName(QStringLiteral("TARIFA_IVA")).Value().toDouble(), c.tarifaFinal.toDouble());
        EXPECT_EQ(p.FieldByName(QStringLiteral("CUENTA_IVA")).Value(), c.cuentaFinal);
        // No case sets this account, so it starts empty and has to be filled in all three.
        EXPECT_EQ(p.FieldByName(QStringLiteral("CUENTA_CONSUMO_NIIF")).AsString(), u"2408");
    }
    // A classification not found changes nothing.
    datos::TClientDataSet p;
    p.AddField(QStringLiteral("TARIFA_IVA"), datos::ftFloat);
    p.CreateDataSet();
    p.Append();
    // A default-constructed value, without the existe flag set above, stands for the
    // classification that was not found.
    AplicarDefectosClasificacion(p, TDefectosClasificacion{});
    EXPECT_TRUE(p.FieldByName(QStringLiteral("TARIFA_IVA")).IsNull());
}

// The first and last texts are checked as well as the count, so a reordered list fails too. The
// caption of the consumption tax depends on its class: P reads as a percentage and V as an amount.
TEST(Simbologias, VeintitresSinBc) {
    EXPECT_EQ(SimbologiasCodigoBarras().size(), 23);
    const QStringList textos = TextosSimbologias();
    EXPECT_EQ(textos.front(), u"Code_2_5_interleaved");
    EXPECT_EQ(textos.back(), u"CodeEAN128C");
    EXPECT_EQ(TituloImpuestoConsumo(QStringLiteral("P")), u"Porcentaje impuesto consumo");
    EXPECT_EQ(TituloImpuestoConsumo(QStringLiteral("V")), u"Valor impuesto consumo");
}

// ---- The screens ----------------------------------------------------------------------------------

class Productos : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Structure 2-2: 01 (characteristics 1 and 3) with the leaves 0101
        // (rate 19, accounts) and 0102 (rate 5).
        for (const auto& [nivel, digitos] : {std::pair{1, 2}, std::pair{2, 2}})
            Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (%1, %2)")
                         .arg(nivel)
                         .arg(digitos));
        // 01 has children, so it can't be given to a product; a test relies on its refusal.
        Ejecutar(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, TARIFA_IVA) VALUES ('01', 'VIVERES', 19)"));
        // 0101 is the only one with accounts and with names for characteristics, and just for 1
        // and 3, so the characteristics sheet has to show two of its ten pairs.
        Ejecutar(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, TARIFA_IVA, CUENTA_IVA, CUENTA_CONSUMO, "
                           "CUENTA_IVA_NIIF, CUENTA_CONSUMO_NIIF, NOM_CAR1, NOM_CAR3) VALUES ('0101', 'GRANOS', "
                           "19, '2408', '2436', '240801', '243601', 'COLOR', 'TALLA')"));
        // 0102 has a rate but no accounts, so moving a product from here to 0101 shows both being
        // filled.
        Ejecutar(
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, TARIFA_IVA) VALUES ('0102', 'ASEO', 5)"));
    }
    // Adds a product straight to the database. The extra columns in mas and their values in
    // valores must match in number, and both start with a comma because they are appended to the
    // lists. Producto(10, 1, "ARROZ") stores 10, 1, ARROZ, the reference R10 and classification
    // 0101. Quotes in the values are not doubled, so a caller writes string values with their own
    // quotes and keeps apostrophes out of the name.
    void Producto(int codigo, int unidad, const char* nombre, const QString& mas = {}, const QString& valores = {},
                  const char* clasificacion = "0101") {
        Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION%1) "
                                "VALUES (%2, %3, '%4', 'R%2', '%6'%5)")
                     .arg(mas)
                     .arg(codigo)
                     .arg(unidad)
                     .arg(QLatin1String(nombre), valores, QLatin1String(clasificacion)));
    }
    // One inventory entry of 4 units is enough to make a product count as used, which blocks its
    // deletion and locks its code and unit. The document number is built from the code, E20 for
    // product 20.
    void Movimiento(int codigo, int unidad) {
        Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CODIGO, SUBCODIGO, "
                                "CLASE, CANTIDAD) VALUES ('E%1', '2025-03-05', 1, %1, %2, 'E', 4)")
                     .arg(codigo)
                     .arg(unidad));
    }

    TFrmPsCartillaProductos* Lista() {
        TFrmPsPrincipal* p = Principal();
        // A gtest ASSERT can't be used in a function that returns a value, so the failure is
        // recorded here and null goes back to the caller, which does the asserting.
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        OpcionSeleccionada = 1231;
        // A list whose prerequisites fail closes and frees itself.
        QPointer<QWidget> w = p->AbrirOpcion(1231);
        Esperar();
        // The QPointer reads as null once the list has freed itself, and the cast then gives null
        // too. That is the result the test of missing prerequisites waits for.
        auto* l = qobject_cast<TFrmPsCartillaProductos*>(w.data());
        if (l && !l->Rechazada()) {
            // The grid takes the focus as it would for a user, so that later focus changes start
            // from a known place.
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    // Gives the form when the list has exactly one as a direct child, and null otherwise. Tests
    // use the null to check that a save closed the form, so a second form left open would also
    // read as null.
    static TFrmPsDetalleCartillaProductos* Detalle(TFrmPsCartilla* l) {
        const auto d = l->findChildren<TFrmPsDetalleCartillaProductos*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // Finds the row by the name in column 1 and makes it current. A name that is not there records
    // a failure without stopping, so the caller goes on with the row that was current before.
    static void IrA(TFrmPsCartilla* l, const QString& nombre) {
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, 1).data().toString() == nombre) {
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, 1));
                Esperar();
                return;
            }
        ADD_FAILURE() << "sin fila " << nombre.toStdString();
    }
    // Goes through the menu item on the current row, so the row has to be chosen first. The result
    // is null when no form came up.
    TFrmPsDetalleCartillaProductos* Modificar(TFrmPsCartillaProductos* l, const QString& nombre) {
        IrA(l, nombre);
        l->MnuModificar()->trigger();
        Esperar();
        return Detalle(l);
    }
    // Sends real key presses over the selected text, because setText would not emit textEdited as
    // typing does. The focus stays in e, so its editingFinished waits until another widget takes
    // the focus.
    static void Teclear(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        Esperar();
    }
    // Picks the tree item by the code in its user data, as its text also holds the description.
    // The wildcard with the recursive flag lists the nested items too. ClasificacionExit is then
    // called directly in place of leaving the tree; it is the step that brings in the rate and the
    // accounts.
    static void Clasificar(TFrmPsDetalleCartillaProductos* d, const QString& codigo) {
        QTreeWidget* t = H<QTreeWidget>(d, "TrvClasificacion");
        for (QTreeWidgetItem* i : t->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (i->data(0, Qt::UserRole).toString() == codigo)
                t->setCurrentItem(i);
        d->ClasificacionExit();
        Esperar();
    }
};

TEST_F(Productos, SinClasificacionesOUnidadesLaListaSeCierra) {
    // When both are missing there is one message of its own, not the other two in a row.
    const struct {
        const char* caso;
        bool clasificaciones, unidades;
        QString mensaje;
    } casos[] = {{"ninguna", false, false, kSinClasificacionesNiUnidades},
                 {"sin_clasificaciones", false, true, kSinClasificaciones},
                 {"sin_unidades", true, false, kSinUnidades}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The fixture has already seeded classifications, so each case starts from a new copy of
        // the install. The frame and the global data module of the round before go first, since
        // the copy is laid over the same folder.
        marco_.reset();
        LiberarDMGlobal();
        inst_ = prueba::CopiarInstalacion(prueba::CarpetaPrueba() + QStringLiteral("/maquina"));
        if (c.clasificaciones) {
            Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
            Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('01', 'VIVERES')"));
        }
        // Units come with the install, unlike classifications, so this case has to remove them.
        if (!c.unidades)
            Ejecutar(QStringLiteral("DELETE FROM UNIDAD"));
        mensajes_.clear();
        Responder(QStringList{QStringLiteral("OK")});
        // The list closes itself after the message, so Lista gives back null.
        EXPECT_EQ(Lista(), nullptr);
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + c.mensaje});
    }
}

TEST_F(Productos, LaListaReparaNulosYOrdenaPorNombreConColumnasOcultas) {
    // The nulls are written out because a column left out of the insert would take its default,
    // and there would be nothing to repair.
    Producto(10, 1, "ZANAHORIA",
             QStringLiteral(", IVA_INCLUIDO, CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO, "
                            "FACTURABLE, PESABLE"),
             QStringLiteral(", NULL, NULL, NULL, NULL, NULL, NULL"));
    Producto(11, 3, "ARROZ");
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Opening the list is what wrote these values; no form was opened and nothing was saved by
    // hand.
    EXPECT_EQ(Filas(QStringLiteral("SELECT IVA_INCLUIDO, CONSUMO_INCLUIDO, CLASE_CONSUMO, VALOR_CONSUMO, FACTURABLE, "
                                   "PESABLE FROM PRODUCTO WHERE CODIGO = 10")),
              QStringList{QStringLiteral("N|S|V|0|S|N")});
    EXPECT_EQ(l->windowTitle(), u"Productos");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de productos");
    EXPECT_EQ(l->Grilla()->TextoVacio, u"No existen articulos creados");
    // ARROZ was inserted second and has the higher code, so being first proves the order by name.
    EXPECT_EQ(l->Modelo().index(0, 1).data().toString(), u"ARROZ");
    EXPECT_EQ(l->Modelo().index(0, 2).data().toString(), u"KILOGRAMOS");
    QStringList visibles;
    for (int c = 0; c < l->Modelo().columnCount(); ++c)
        if (!l->Grilla()->isColumnHidden(c))
            visibles << l->Modelo().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("NOMBRE"), QStringLiteral("UNIDAD")}));
    // Typing searches by name, letter case ignored.
    l->Grilla()->keyboardSearch(QStringLiteral("zan"));
    // ZANAHORIA is row 1, found from three letters typed in lower case.
    EXPECT_EQ(l->Grilla()->currentIndex().row(), 1);
    // A search without a match gives -1, as no name here starts with X.
    EXPECT_EQ(BuscarInicio(l->Tabla(), QStringLiteral("NOMBRE"), QStringLiteral("X")), -1);
    l->MostrarColumna(QStringLiteral("TIPO"), true);
    EXPECT_FALSE(l->Grilla()->isColumnHidden(l->Modelo().ColumnaDeCampo(QStringLiteral("TIPO"))));
    EXPECT_EQ(l->Modelo().index(0, l->Modelo().ColumnaDeCampo(QStringLiteral("TIPO"))).data().toString(), u"Normal");
    // The stored S and N are shown as words. ARROZ is row 0, and ZANAHORIA in row 1 shows the N
    // that replaced its null.
    EXPECT_EQ(l->Modelo().index(0, l->Modelo().ColumnaDeCampo(QStringLiteral("IVA_INCLUIDO"))).data().toString(),
              u"Si");
    EXPECT_EQ(l->Modelo().index(1, l->Modelo().ColumnaDeCampo(QStringLiteral("IVA_INCLUIDO"))).data().toString(),
              u"No");
    // "Ajustar columnas" after "Imprimir", only while "Detalle" is not ticked;
    // then the bulk e-invoicing items.
    QStringList textos;
    for (QAction* a : l->PumDetalle()->actions())
        textos << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The first seven entries are skipped, so the check starts at Imprimir. Separators count as
    // entries and were turned into dashes above.
    EXPECT_EQ(textos.mid(7),
              (QStringList{QStringLiteral("Imprimir"), QStringLiteral("-"), QStringLiteral("Ajustar columnas"),
                           QStringLiteral("-"), QStringLiteral("Modificar Unidad de Medida Estándar"),
                           QStringLiteral("Modificar Estándar para Facturación")}));
    // The signal is emitted by hand to refresh the items' state without opening the menu, which
    // would block on its own event loop.
    emit l->PumDetalle()->aboutToShow();
    EXPECT_TRUE(l->MnuAjustarColumnas()->isEnabled());
    l->MnuDetalle()->trigger();
    Esperar();
    emit l->PumDetalle()->aboutToShow();
    EXPECT_FALSE(l->MnuAjustarColumnas()->isEnabled());
    l->MnuDetalle()->trigger();
    Esperar();
    // Closing the list commits what the screen posted.
    IrA(l, QStringLiteral("ARROZ"));
    l->Tabla().Edit();
    l->Tabla().FieldByName(QStringLiteral("UBICACION")).SetAsString(QStringLiteral("PASILLO 3"));
    l->Tabla().Post();
    // The post is still inside the screen's transaction, so a read from outside finds the old
    // empty value.
    EXPECT_EQ(Valor(QStringLiteral("SELECT UBICACION FROM PRODUCTO WHERE CODIGO = 11")), u"");
    // The watch shows that closing the list also frees it, which a plain pointer couldn't tell.
    QPointer<TFrmPsCartillaProductos> vigilada = l;
    l->Cerrar();
    Esperar();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT UBICACION FROM PRODUCTO WHERE CODIGO = 11")), u"PASILLO 3");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Productos, BorrarRespetaElMovimientoYLlevaSusSaldos) {
    Producto(10, 1, "ARROZ");
    Producto(11, 1, "FRIJOL");
    Movimiento(10, 1);
    // Clears the balances so that the row inserted next, for product 11, is the one the final
    // count depends on.
    Ejecutar(QStringLiteral("DELETE FROM SALDOS_INVENTARIO"));
    Ejecutar(QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO) VALUES (11, 1, 2025)"));
    Responder(QStringList{QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    IrA(l, QStringLiteral("ARROZ"));
    l->MnuBorrar()->trigger();
    Esperar();
    // The first message is the question, answered with Sí, and the second is the refusal. value()
    // gives an empty string when there is no second message, so the test fails here instead of
    // stopping on a bad index.
    EXPECT_EQ(mensajes_.value(1), QStringLiteral("Error | ") + kProductoConMovimiento);
    IrA(l, QStringLiteral("FRIJOL"));
    l->MnuBorrar()->trigger();
    Esperar();
    // LIST joins the codes that are left: 10 was refused and 11 is gone, and its balance went with
    // it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(CODIGO) FROM PRODUCTO")), u"10");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SALDOS_INVENTARIO WHERE CODIGO = 11")), u"0");
}

TEST_F(Productos, ElDetalleAcopladoSigueElCursor) {
    Producto(10, 1, "ARROZ");
    Producto(11, 1, "JABON", {}, {}, "0102");
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    IrA(l, QStringLiteral("ARROZ"));
    l->MnuDetalle()->trigger();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    // The docked form only shows the product, so it has its own mode and no Aceptar button.
    EXPECT_EQ(d->Tag(), kModoDetalle);
    EXPECT_FALSE(d->CxBtnAceptar()->isVisible());
    // Reads the tree's current item at the time of the call, so the same lambda serves before and
    // after the cursor moves. Without a current item it gives an empty text.
    const auto clasificacion = [d] {
        QTreeWidgetItem* i = H<QTreeWidget>(d, "TrvClasificacion")->currentItem();
        return i ? i->text(0) : QString();
    };
    EXPECT_EQ(clasificacion(), u"0101 GRANOS");
    IrA(l, QStringLiteral("JABON"));
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"JABON");
    EXPECT_EQ(clasificacion(), u"0102 ASEO");
    // The product was stored without a barcode type, and the combo shows CodeEAN13 for it.
    EXPECT_EQ(H<datos::TcxMaDBComboBox>(d, "CmbTipoCodigoBarras")->currentText(), u"CodeEAN13");
    EXPECT_EQ(H<datos::TcxMaDBComboBox>(d, "CmbUnidad")->currentText(), u"UNIDAD");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Productos, CodigoDeBarrasRepetidoSeBorra) {
    Producto(10, 1, "ARROZ", QStringLiteral(", CODIGO_BARRAS"), QStringLiteral(", '7701'"));
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    QLineEdit* barras = H<QLineEdit>(d, "EdtCodigoBarras");
    // The trailing blank must not hide the clash with 7701.
    barras->setText(QStringLiteral("7701 "));
    // setText does not count as typing, so the value is written to its field by hand before the
    // check that runs on leaving the editor.
    d->Enlace().Escribir(barras);
    d->CodigoBarrasExit();
    Esperar();
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Error | Este código de barras ya esta asignado al artículo ARROZ.")});
    EXPECT_TRUE(barras->text().isEmpty());
    // The refused code goes from the record too, not just from the editor, or it would still be
    // saved.
    EXPECT_TRUE(l->Tabla().FieldByName(QStringLiteral("CODIGO_BARRAS")).IsNull());
    // Its own barcode is no clash.
    d->cxBtnCancelarClick();
    Esperar();
    mensajes_.clear();
    d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    // The check has to leave out the product being edited, which would otherwise clash with itself
    // at every exit from the editor.
    d->CodigoBarrasExit();
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigoBarras")->text(), u"7701");
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Productos, LaClasificacionDaTarifaYCuentasYLaQueNoEsHojaSeRechaza) {
    // Both start in 0102 with IVA_INCLUIDO at N, which keeps the question about a zero rate with
    // the tax included out of SAL's save.
    Producto(10, 1, "ARROZ", QStringLiteral(", TARIFA_IVA, IVA_INCLUIDO"), QStringLiteral(", NULL, 'N'"), "0102");
    Producto(11, 1, "SAL", QStringLiteral(", TARIFA_IVA, IVA_INCLUIDO"), QStringLiteral(", 0, 'N'"), "0102");
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // The same change of classification gives two results: ARROZ had no rate and takes 19 from
    // 0101, while SAL had a 0 and keeps it. The accounts are filled in both.
    for (const auto& [nombre, tarifa] : {std::pair{"ARROZ", "19"}, std::pair{"SAL", "0"}}) {
        SCOPED_TRACE(nombre);
        auto* d = Modificar(l, QLatin1String(nombre));
        ASSERT_NE(d, nullptr);
        Clasificar(d, QStringLiteral("0101"));
        EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("CLASIFICACION")).AsString(), u"0101");
        EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("TARIFA_IVA")).AsString(), QLatin1String(tarifa));
        EXPECT_EQ(H<QLineEdit>(d, "EdtCuentaIvaNiif")->text(), u"240801");
        d->cxBtnAceptarClick();
        Esperar();
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, TARIFA_IVA, CUENTA_CONSUMO FROM PRODUCTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("10|19|2436"), QStringLiteral("11|0|2436")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // A classification with children.
    auto* d = Modificar(l, QStringLiteral("SAL"));
    ASSERT_NE(d, nullptr);
    // 01 can be picked in the tree; the refusal comes when the form is accepted.
    Clasificar(d, QStringLiteral("01"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | La clasificación que selecciono para el producto no es "
                                                    "de nivel afectable. Por favor verifique.")});
    // The same form is still open and the record still in edit, so the user can choose another
    // classification without typing everything again.
    EXPECT_EQ(Detalle(l), d);
    EXPECT_EQ(l->Tabla().State(), datos::dsEdit);
    d->cxBtnCancelarClick();
    Esperar();
    // The refused 01 was not stored: SAL keeps the 0101 saved in the first part.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLASIFICACION FROM PRODUCTO WHERE CODIGO = 11")), u"0101");
}

TEST_F(Productos, CodigoYUnidadTecleados) {
    Producto(10, 1, "ARROZ");
    Producto(20, 1, "PANELA");
    Movimiento(20, 1);
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // A product with a movement keeps code and unit.
    auto* d = Modificar(l, QStringLiteral("PANELA"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    EXPECT_FALSE(H<datos::TcxMaDBComboBox>(d, "CmbUnidad")->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();

    // Code 10 in unit 1 exists: the screen modifies it.
    l->MnuInsertar()->trigger();
    Esperar();
    d = Detalle(l);
    ASSERT_NE(d, nullptr);
    // The suggestion is the highest code plus one: 20 gives 21.
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"21");
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    Teclear(H<QLineEdit>(d, "EdtCodigo"), QStringLiteral("10"));
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUnidad"), QStringLiteral("1"));
    EXPECT_EQ(H<datos::TcxMaDBComboBox>(d, "CmbUnidad")->currentText(), u"UNIDAD");
    // The check for an existing product needs both halves of the key, so it runs on leaving the
    // unit. Finding 10 in unit 1 turns the creation into an edit: the mode, the name and the
    // dataset's state all change.
    d->UnidadExit();
    Esperar();
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"ARROZ");
    EXPECT_EQ(l->Tabla().State(), datos::dsEdit);
    d->cxBtnCancelarClick();
    Esperar();

    // Code 10 in unit 2 does not: saved under MAX(CODIGO) + 1.
    l->MnuInsertar()->trigger();
    Esperar();
    d = Detalle(l);
    ASSERT_NE(d, nullptr);
    // The typed 10 serves to look for the pair. As 10 is not found in unit 2, the product is
    // stored as a new one under 21 and does not become a second unit of 10.
    Teclear(H<QLineEdit>(d, "EdtCodigo"), QStringLiteral("10"));
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUnidad"), QStringLiteral("2"));
    d->UnidadExit();
    EXPECT_EQ(d->Tag(), kModoCrear);
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("ARROZ GRAMOS"));
    Teclear(H<QLineEdit>(d, "EdtReferencia"), QStringLiteral("AG"));
    Clasificar(d, QStringLiteral("0101"));
    // Works out again whether Aceptar can be enabled, now that code, unit, name, reference and
    // classification are filled.
    d->ComprobarRequeridos();
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, SUBCODIGO, TARIFA_IVA FROM PRODUCTO WHERE NOMBRE = 'ARROZ GRAMOS'")),
              QStringList{QStringLiteral("21|2|19")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Productos, IvaIncluidoConTarifaCeroPregunta) {
    Producto(10, 1, "ARROZ", QStringLiteral(", IVA_INCLUIDO, TARIFA_IVA"), QStringLiteral(", 'S', 19"));
    // The answers are used in order: No for the first accept and Sí for the second.
    Responder(QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    // A widget on a hidden sheet can't take the focus, so the sheet has to be current before
    // typing in its editor.
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabValores"));
    Teclear(H<QLineEdit>(d, "EdtTarifaIva"), QStringLiteral("0"));
    // Moving the focus away makes the rate editor finish, so the 0 is in place before the form is
    // accepted.
    H<QLineEdit>(d, "EdtNombre")->setFocus();
    Esperar();
    d->cxBtnAceptarClick();
    Esperar();
    const QString pregunta = QStringLiteral(
        "Advertencia | El IVA esta incluido en el precio unitario pero la tarifa es cero. \r ¿Está seguro de permitir "
        "el valor cero? ");
    EXPECT_EQ(mensajes_, QStringList{pregunta});
    // No takes the user back to the value in question: its sheet is current, its editor has the
    // focus, and the database still holds 19.
    EXPECT_EQ(H<QTabWidget>(d, "PagDetalle")->currentWidget(), H<QWidget>(d, "TabValores"));
    EXPECT_TRUE(H<QLineEdit>(d, "EdtTarifaIva")->hasFocus());
    EXPECT_EQ(Valor(QStringLiteral("SELECT TARIFA_IVA FROM PRODUCTO")), u"19");
    d->cxBtnAceptarClick();
    Esperar();
    // The first No is not remembered; the second accept asks again and Sí lets the 0 through.
    EXPECT_EQ(mensajes_, (QStringList{pregunta, pregunta}));
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TARIFA_IVA FROM PRODUCTO")), u"0");
}

TEST_F(Productos, CaracteristicasYUnidadDeEmpaque) {
    // IVA_INCLUIDO at N avoids the question about a zero rate, which would use up the answers
    // meant for the package.
    Producto(10, 1, "ARROZ", QStringLiteral(", UTILIZA_EMPAQUE, IVA_INCLUIDO"), QStringLiteral(", 'S', 'N'"));
    Ejecutar(
        QStringLiteral("INSERT INTO CANTIDADXUNIDAD_EMPAQUE (CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, "
                       "CUE_CODIGO_EMPAQUE, CUE_CANTIDAD_EMPAQUE) VALUES (10, 1, 3, 12)"));
    Responder(QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabCaracteristicas"));
    Esperar();
    QStringList etiquetas;
    for (int n = 1; n <= 10; ++n) {
        auto* e = d->findChild<QLabel*>(QStringLiteral("LblCar%1").arg(n));
        // isVisibleTo(d) asks whether the label would show if the form did. The matching editor
        // must agree with it for all ten numbers, so a label can't appear without its field.
        if (e->isVisibleTo(d))
            etiquetas << QString::number(n) + u'=' + e->text();
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("EdtCar%1").arg(n))->isVisibleTo(d), e->isVisibleTo(d));
    }
    EXPECT_EQ(etiquetas, (QStringList{QStringLiteral("1=COLOR"), QStringLiteral("3=TALLA")}));
    EXPECT_TRUE(H<datos::TcxMaDBComboBox>(d, "CmbUnidadEmpaque")->isEnabled());
    // The package row holds unit 3 and 12 pieces, and the form shows the unit by name.
    EXPECT_EQ(H<datos::TcxMaDBComboBox>(d, "CmbUnidadEmpaque")->currentText(), u"KILOGRAMOS");
    EXPECT_EQ(H<QLineEdit>(d, "EdtCantidadEmpaque")->text(), u"12");
    // No keeps the package; Sí removes it.
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUtilizaEmpaque"), QStringLiteral("N"));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kEliminarEmpaque});
    // Answering No puts the field back to S, so the combo's change has no effect and the quantity
    // stays editable.
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("UTILIZA_EMPAQUE")).AsString(), u"S");
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCantidadEmpaque")->isEnabled());
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUtilizaEmpaque"), QStringLiteral("N"));
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCantidadEmpaque")->isEnabled());
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT UTILIZA_EMPAQUE FROM PRODUCTO")), u"N");
    // The package row is gone after Aceptar; a product at N that kept it would contradict itself.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CANTIDADXUNIDAD_EMPAQUE")), u"0");
}

TEST_F(Productos, LosEditoresNumericosRechazanYPonenSuRespaldo) {
    Producto(10, 1, "ARROZ", QStringLiteral(", IVA_INCLUIDO, PRECIO_UNITARIO, CONSUMO_INCLUIDO, UTILIZA_EMPAQUE"),
             QStringLiteral(", 'N', 1000, 'S', 'S'"));
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabCaracteristicas"));
    Esperar();
    // The rows run in order on one form and lean on the ones before. The first leaves price 1 at
    // 0, and the later 1000 sets it again because the consumption tax of class V is bounded by the
    // price: 1500 is refused and 800 passes. With class P the bound is 100. An empty tax rate is
    // accepted and stays empty, while the other editors turn an empty text into 0.
    const struct {
        const char* editor;
        const char* clase;  // CLASE_CONSUMO first, for the consumption tax
        const char* texto;
        QString mensaje;
        const char* queda;
    } casos[] = {
        {"EdtPrecio1", "", "", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtPrecio3", "", "x", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtCantidadEmpaque", "", "", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtTarifaIva", "", "", {}, ""},
        {"EdtTarifaIva", "", "150", kTarifaSuperior, "100"},
        {"EdtTarifaIva", "", "-1", kTarifaNegativa, "0"},
        {"EdtTarifaIva", "", "19", {}, "19"},
        {"EdtDtotranSugerido", "", "", QStringLiteral("En campo solo permite valores numericos"), "0"},
        {"EdtDtotranSugerido", "", "120", kDescuentoMayor, "100"},
        {"EdtDtotranSugerido", "", "-5", kDescuentoNegativo, "0"},
        {"EdtPrecio1", "", "1000", {}, "1000"},
        {"EdtValorConsumo", "V", "", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtValorConsumo", "V", "1500", kConsumoMayorPrecio, "0"},
        {"EdtValorConsumo", "V", "800", {}, "800"},
        {"EdtValorConsumo", "P", "150", kConsumoMayor100, "0"},
        {"EdtValorConsumo", "P", "8", {}, "8"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.editor) + " " + c.texto);
        mensajes_.clear();
        // The class goes in before the text, since it decides which bound applies. An empty string
        // means the row leaves it as it is.
        if (*c.clase)
            l->Tabla().FieldByName(QStringLiteral("CLASE_CONSUMO")).SetAsString(QLatin1String(c.clase));
        auto* e = H<QLineEdit>(d, c.editor);
        e->setText(QLatin1String(c.texto));
        // setText does not emit editingFinished, so it is emitted here to run the editor's check.
        emit e->editingFinished();
        Esperar();
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error | ") + c.mensaje});
        EXPECT_EQ(e->text(), QLatin1String(c.queda));
    }
    EXPECT_TRUE(l->Tabla().FieldByName(QStringLiteral("DTOTRAN_SUGERIDO")).AsString() == u"0");
    // The tax's class changes the caption and drops a value above its bound.
    l->Tabla().FieldByName(QStringLiteral("VALOR_CONSUMO")).SetAsFloat(800);
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbClaseConsumo"), QStringLiteral("P"));
    EXPECT_EQ(H<QLabel>(d, "LblEdtValorConsumo")->text(), u"Porcentaje impuesto consumo");
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("VALOR_CONSUMO")).AsFloat(), 0.0);
    // 900 is set while the class is P and survives the change to V, because it is below the price
    // of 1000.
    l->Tabla().FieldByName(QStringLiteral("VALOR_CONSUMO")).SetAsFloat(900);
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbClaseConsumo"), QStringLiteral("V"));
    EXPECT_EQ(H<QLabel>(d, "LblEdtValorConsumo")->text(), u"Valor impuesto consumo");
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("VALOR_CONSUMO")).AsFloat(), 900.0);
}

// A price of -5 or 1e15 was taken as typed (the second refused only by
// the engine when saved).
TEST_F(Productos, LosPreciosRechazanNegativosYValoresFueraDeSuColumna) {
    Producto(10, 1, "ARROZ", QStringLiteral(", PRECIO_UNITARIO"), QStringLiteral(", 1000"));
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    const struct {
        const char* editor;
        const char* texto;
        QString mensaje;
        const char* queda;
    } casos[] = {
        {"EdtPrecio1", "-5", kPrecioNegativo, "0"},
        {"EdtPrecio2", "1e15", kPrecioMayor, "0"},
        {"EdtPrecio3", "nan", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtPrecio1", "1,5", QStringLiteral("El campo solo acepta valores numericos"), "0"},
        {"EdtPrecio1", "9999999999999.99", {}, "9999999999999.99"},
        {"EdtPrecio2", "1500.5", {}, "1500.5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.editor) + " " + c.texto);
        mensajes_.clear();
        auto* e = H<QLineEdit>(d, c.editor);
        e->setText(QLatin1String(c.texto));
        emit e->editingFinished();
        Esperar();
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error | ") + c.mensaje});
        EXPECT_EQ(e->text(), QLatin1String(c.queda));
    }
}

TEST_F(Productos, LaCadenaDeEntradaYLaGuardaDePestanas) {
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    // With no products stored, the suggested code is 1.
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"1");
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigo")->hasFocus());
    // The code takes no 0.
    QLineEdit* codigo = H<QLineEdit>(d, "EdtCodigo");
    // The whole text is selected, so an accepted key would leave a lone 0 in the editor.
    codigo->selectAll();
    QTest::keyClick(codigo, Qt::Key_0);
    EXPECT_NE(codigo->text(), u"0");
    // Entering an editor goes back to the first empty one of the chain code,
    // unit, name, reference, classification.
    const auto entrar = [&](const char* entra, const char* va) {
        SCOPED_TRACE(entra);
        H<QWidget>(d, entra)->setFocus();
        Esperar();
        EXPECT_TRUE(H<QWidget>(d, va)->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    };
    entrar("EdtNombre", "CmbUnidad");
    entrar("EdtCodigoBarras", "CmbUnidad");
    auto* pestanas = H<QTabWidget>(d, "PagDetalle");
    pestanas->setCurrentIndex(2);
    Esperar();
    // The sheet change is undone while the chain is incomplete; here the unit is still missing.
    EXPECT_EQ(pestanas->currentIndex(), 0);
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUnidad"), QStringLiteral("1"));
    entrar("EdtReferencia", "EdtNombre");
    entrar("TrvClasificacion", "EdtNombre");
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("AZUCAR"));
    entrar("EdtPeso", "EdtReferencia");
    Teclear(H<QLineEdit>(d, "EdtReferencia"), QStringLiteral("AZ"));
    entrar("EdtPeso", "TrvClasificacion");
    // The classification is the last link, so Aceptar stays disabled with the other four filled.
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    Clasificar(d, QStringLiteral("0102"));
    d->ComprobarRequeridos();
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    // Classification defaults on a new product: rate and accounts.
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("TARIFA_IVA")).AsString(), u"5");
    // "Tipo de producto" drops down only once it has the focus.
    auto* tipo = H<datos::TcxMaDBComboBox>(d, "CmbTipo");
    // The first click gives the focus and leaves the list closed; the second one opens it. This
    // keeps a click that the entry chain may send elsewhere from leaving a list open.
    QTest::mouseClick(tipo, Qt::LeftButton);
    Esperar();
    EXPECT_TRUE(tipo->hasFocus());
    EXPECT_FALSE(tipo->view()->isVisible());
    QTest::mouseClick(tipo, Qt::LeftButton);
    Esperar();
    EXPECT_TRUE(tipo->view()->isVisible());
    tipo->hidePopup();
    pestanas->setCurrentIndex(2);
    Esperar();
    // The same change of sheet that was undone above now holds, because the chain is complete.
    EXPECT_EQ(pestanas->currentIndex(), 2);
    // Blanking the name disables "Aceptar" again.
    pestanas->setCurrentIndex(0);
    // A name made of one blank counts as empty.
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral(" "));
    emit H<QLineEdit>(d, "EdtNombre")->editingFinished();
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    // Cancelling a creation leaves nothing behind, although the form had filled the rate and the
    // accounts.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO")), u"0");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Every save from this screen stored a null photo, losing the one the till took.
TEST_F(Productos, UnaFotoSeConservaAlModificar) {
    Producto(10, 1, "ARROZ", QStringLiteral(", IVA_INCLUIDO"), QStringLiteral(", 'N'"));
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // The till takes the photo after the list has read the row.
    Ejecutar(QStringLiteral("UPDATE PRODUCTO SET FOTO = 'JPEGDATA' WHERE CODIGO = 10"));
    auto* d = Modificar(l, QStringLiteral("ARROZ"));
    ASSERT_NE(d, nullptr);
    // An unrelated field is changed so that the save does write the row. The list's copy of it has
    // no photo, and writing that back would lose the new one.
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("ARROZ BLANCO"));
    d->cxBtnAceptarClick();
    Esperar();
    // The photo is cast to text so that it can be compared with the name in one row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMBRE, CAST(FOTO AS VARCHAR(20)) FROM PRODUCTO")),
              QStringList{QStringLiteral("ARROZ BLANCO|JPEGDATA")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

class Kits : public Productos {
protected:
    // Products 10 and 30 exist in units 1 and 3, so a kit and its inputs have to be matched by
    // code and unit. MERCADO starts with one input, 2 of ACEITE at 1500, a price that differs from
    // the product's own 9000, so the tests can tell the stored price from the product's.
    void SetUp() override {
        Productos::SetUp();
        Producto(10, 1, "ARROZ", QStringLiteral(", PRECIO_UNITARIO"), QStringLiteral(", 1500"));
        Producto(10, 3, "ARROZ KILO", QStringLiteral(", PRECIO_UNITARIO"), QStringLiteral(", 4000"));
        Producto(11, 1, "ACEITE", QStringLiteral(", PRECIO_UNITARIO"), QStringLiteral(", 9000"));
        Producto(12, 1, "PANELA", QStringLiteral(", PRECIO_UNITARIO"), QStringLiteral(", 2500"));
        Producto(30, 1, "MERCADO", QStringLiteral(", TIPO"), QStringLiteral(", 'K'"));
        Producto(30, 3, "MERCADO GRANDE", QStringLiteral(", TIPO"), QStringLiteral(", 'K'"));
        Ejecutar(
            QStringLiteral("INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, "
                           "CLASE, CANTIDAD, VALOR) VALUES (30, 1, 11, 1, 1, 2, 1500)"));
    }
    // Opens the kit and moves to the inputs sheet, so that the grid is visible and can take the
    // focus and an editor. Gives null when the form did not open, for the caller to assert.
    TFrmPsDetalleCartillaProductos* Insumos(TFrmPsCartillaProductos* l, const QString& kit) {
        auto* d = Modificar(l, kit);
        if (d) {
            H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabInsumos"));
            Esperar();
        }
        return d;
    }
    // "Agregar Insumos" on the kit, the picker handed to enElSelector while
    // it shows (false when it never showed).
    static bool ConSelector(TFrmPsDetalleCartillaProductos* d,
                            const std::function<void(TFrmPsLstProductosKit&)>& enElSelector) {
        // The picker runs its own event loop and blocks the click that opens it, so the steps are
        // queued first. They hold references to visto and enElSelector, so the timer has to fire
        // before this function returns. A picker still open afterwards is rejected, or the click
        // would not come back.
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto* p = d->findChild<TFrmPsLstProductosKit*>();
            if (!p)
                return;
            visto = true;
            enElSelector(*p);
            if (p->isVisible())
                p->reject();
        });
        d->MnuAgregarInsumosClick();
        Esperar();
        return visto;
    }
    // Marcar works on the current candidate, so the cursor is moved to each name before its tick.
    static void MarcarNombres(TFrmPsLstProductosKit& p, std::initializer_list<const char*> nombres) {
        for (const char* n : nombres) {
            p.Candidatos().Datos().Locate(QStringLiteral("NOMBRE"), {QLatin1String(n)});
            p.Marcar();
        }
    }
    // Reads the text as shown, with its formatting. The columns used by the tests are 0 for the
    // name, 2 for the quantity, 3 for the price and 4 for the total.
    static QString Celda(TFrmPsDetalleCartillaProductos* d, int fila, int columna) {
        return H<QTableView>(d, "GrdInsumos")->model()->index(fila, columna).data().toString();
    }
};

TEST_F(Kits, ValorTotalCantidadYPreciosEnCero) {
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    QTableView* g = H<QTableView>(d, "GrdInsumos");
    ASSERT_EQ(g->model()->rowCount(), 1);
    EXPECT_EQ(Celda(d, 0, 0), u"ACEITE");
    // 2 pieces at 1500 make 3,000.00, and as the single input it is also the kit's total.
    EXPECT_EQ(Celda(d, 0, 4), u"3,000.00");
    EXPECT_EQ(H<QLabel>(d, "LblTotalInsumos")->text(), u"Total: 3,000.00");
    EXPECT_TRUE(d->MnuAgregarInsumos()->isEnabled());
    // Quantity 0: its message and 1.
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, 2), QStringLiteral("0")));
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kCantidadInsumoCero});
    // The refused 0 was replaced by 1, so the total follows as 1 at 1500.
    EXPECT_EQ(Celda(d, 0, 4), u"1,500.00");
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, 3), QStringLiteral("-5")));
    Esperar();
    // A negative price becomes 0 rather than 1, which takes the total to 0.00.
    EXPECT_EQ(Celda(d, 0, 4), u"0.00");
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, 3), QStringLiteral("2000")));
    Esperar();
    // Prices typed on a kit are stored 0.
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabValores"));
    Esperar();
    // A kit's prices are not offered in modify mode; any it holds go to 0.
    EXPECT_FALSE(H<QLineEdit>(d, "EdtPrecio1")->isEnabled());
    EXPECT_FALSE(H<QLineEdit>(d, "EdtPrecio3")->isEnabled());
    // The editors are disabled, so the prices are put in the record directly, to prove that the
    // save itself clears them.
    l->Tabla().FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsFloat(8000);
    l->Tabla().FieldByName(QStringLiteral("PRECIO_UNITARIO1")).SetAsFloat(7000);
    H<QLineEdit>(d, "EdtNombre")->setFocus();
    Esperar();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Filas(QStringLiteral("SELECT PRECIO_UNITARIO, PRECIO_UNITARIO1, PRECIO_UNITARIO2 FROM PRODUCTO "
                                   "WHERE CODIGO = 30 AND SUBCODIGO = 1")),
              QStringList{QStringLiteral("0|0|0")});
    // The inputs are saved with the product: the corrected quantity 1 and the last price typed.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD, VALOR FROM KIT_PLANTILLA")),
              QStringList{QStringLiteral("1|2000")});
    // Cancelar undoes the inputs' edits.
    d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    H<QTableView>(d, "GrdInsumos")
        ->model()
        ->setData(H<QTableView>(d, "GrdInsumos")->model()->index(0, 2), QStringLiteral("7"));
    Esperar();
    // The 7 was already in the grid, yet the table still holds the 1 of the earlier save.
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD FROM KIT_PLANTILLA")), QStringList{QStringLiteral("1")});
}

TEST_F(Kits, UnaCeldaEnEdicionSoloSaleConEnter) {
    Responder(QStringList{QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    QTableView* g = H<QTableView>(d, "GrdInsumos");
    const QModelIndex cantidad = g->model()->index(0, 2);
    g->setCurrentIndex(cantidad);
    // Opens the cell's editor, which takes the focus; that is how it is found below.
    g->edit(cantidad);
    Esperar();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // None of these keys may close the editor. Each one brings its message and leaves the focus
    // where it was, so the user has to end the edit with Enter.
    for (int tecla : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab}) {
        QTest::keyClick(editor, Qt::Key(tecla));
        Esperar();
    }
    EXPECT_EQ(mensajes_, QStringList(3, QStringLiteral("Información | ") + kSalirEdicion));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3"));
    // Enter stores the 3, giving 3 at 1500 as 4,500.00, and moves on to the price column.
    QTest::keyClick(editor, Qt::Key_Return);
    Esperar();
    EXPECT_EQ(Celda(d, 0, 4), u"4,500.00");
    EXPECT_EQ(g->currentIndex().column(), 3);
    // Written in the screen's transaction, committed by "Aceptar".
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD FROM KIT_PLANTILLA")), QStringList{QStringLiteral("2")});
    d->cxBtnAceptarClick();
    Esperar();
    // The same read from outside gave 2 before Aceptar and gives 3 after it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CANTIDAD FROM KIT_PLANTILLA")), QStringList{QStringLiteral("3")});
}

TEST_F(Kits, UnKitNuevoSeGuardaAntesDelSelector) {
    Responder(QStringList{QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUnidad"), QStringLiteral("1"));
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("CANASTA"));
    Teclear(H<QLineEdit>(d, "EdtReferencia"), QStringLiteral("CA"));
    Clasificar(d, QStringLiteral("0101"));
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabValores"));
    Esperar();
    // The prices are typed while the product is not yet a kit, so the editors still take them.
    // Turning it into a kit later must still lead to zeros.
    Teclear(H<QLineEdit>(d, "EdtPrecio1"), QStringLiteral("8000"));
    Teclear(H<QLineEdit>(d, "EdtPrecio2"), QStringLiteral("7000"));
    H<QTabWidget>(d, "PagDetalle")->setCurrentWidget(H<QWidget>(d, "TabInsumos"));
    Esperar();
    // Choosing type K is what allows inputs to be added.
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbTipo"), QStringLiteral("K"));
    EXPECT_TRUE(d->MnuAgregarInsumos()->isEnabled());
    QString guardado;
    EXPECT_TRUE(ConSelector(d, [&](TFrmPsLstProductosKit& p) {
        // Stored for everyone before the picker shows.
        guardado = Valor(QStringLiteral("SELECT NOMBRE || TIPO FROM PRODUCTO WHERE CODIGO = 31"));
        MarcarNombres(p, {"ACEITE"});
        p.BtnAceptarClick();
    }));
    EXPECT_EQ(guardado, u"CANASTAK");
    // The creation has become an edit of the stored row, so the next Aceptar updates it and does
    // not insert it twice.
    EXPECT_EQ(l->Tabla().State(), datos::dsEdit);
    EXPECT_EQ(H<QTableView>(d, "GrdInsumos")->model()->rowCount(), 1);
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    // The new input takes ACEITE's own unit price, 9000.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO_CONCEPTO, VALOR FROM KIT_PLANTILLA WHERE CODIGO_KIT = 31")),
              QStringList{QStringLiteral("11|9000")});
    // The 8000 and 7000 typed earlier are stored as 0, because the product ended up as a kit.
    EXPECT_EQ(Filas(QStringLiteral("SELECT PRECIO_UNITARIO, PRECIO_UNITARIO1, PRECIO_UNITARIO2 FROM PRODUCTO "
                                   "WHERE CODIGO = 31")),
              QStringList{QStringLiteral("0|0|0")});
}

TEST_F(Kits, ElSelectorNoOfreceElKitNiSusInsumosEInsertaLosMarcados) {
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(ConSelector(d, [](TFrmPsLstProductosKit& p) {
        EXPECT_EQ(p.windowTitle(), u"Lista de insumos para el KIT");
        datos::TClientDataSet& c = p.Candidatos().Datos();
        QStringList nombres;
        for (int f = 0; f < c.RecordCount(); ++f)
            nombres << c.ValorRegistro(f, c.IndiceCampo(QStringLiteral("NOMBRE"))).toString();
        // Six products exist. The list leaves out ACEITE, already an input, and both rows of code
        // 30, MERCADO and MERCADO GRANDE.
        EXPECT_EQ(nombres,
                  (QStringList{QStringLiteral("ARROZ"), QStringLiteral("ARROZ KILO"), QStringLiteral("PANELA")}));
        MarcarNombres(p, {"ARROZ KILO", "PANELA"});
        p.BtnAceptarClick();
    }));
    // The picked inputs come in with class 1, quantity 1 and the price of the product in that
    // unit, 4000 for 10 in unit 3. ACEITE keeps its 2 at 1500.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD, VALOR FROM KIT_PLANTILLA "
                                   "ORDER BY CODIGO_CONCEPTO, SUBCODIGO")),
              (QStringList{QStringLiteral("10|3|1|1|4000"), QStringLiteral("11|1|1|2|1500"),
                           QStringLiteral("12|1|1|1|2500")}));
    EXPECT_EQ(H<QTableView>(d, "GrdInsumos")->model()->rowCount(), 3);
    // 4,000 and 3,000 and 2,500 add up to 9,500.00.
    EXPECT_EQ(H<QLabel>(d, "LblTotalInsumos")->text(), u"Total: 9,500.00");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// An error while inserting the picked inputs stopped silently and the picker
// closed as if they were all stored.
TEST_F(Kits, UnaInsercionFallidaNoDejaNingunInsumoYElSelectorSigue) {
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    bool abierto = false;
    EXPECT_TRUE(ConSelector(d, [&](TFrmPsLstProductosKit& p) {
        // ARROZ is ticked as well, so that there is an input whose own insert could succeed before
        // PANELA's fails.
        MarcarNombres(p, {"ARROZ", "PANELA"});
        // Another user adds PANELA meanwhile: the second insert fails.
        Ejecutar(
            QStringLiteral("INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, "
                           "CLASE, CANTIDAD, VALOR) VALUES (30, 1, 12, 1, 1, 5, 1)"));
        p.BtnAceptarClick();
        // Taken inside the steps, because ConSelector rejects a picker that is still open and it
        // would read as closed afterwards.
        abierto = p.isVisible();
    }));
    EXPECT_TRUE(abierto);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(QStringLiteral("Error | "))) << mensajes_.front().toStdString();
    // PANELA's quantity of 5 is the other user's row. ARROZ is missing, so the inputs go in
    // together or not at all.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO_CONCEPTO, CANTIDAD FROM KIT_PLANTILLA ORDER BY CODIGO_CONCEPTO")),
              (QStringList{QStringLiteral("11|2"), QStringLiteral("12|5")}));
}

TEST_F(Kits, SuprimirRetiraUnInsumoTrasPreguntar) {
    Responder(QStringList{QStringLiteral("&No"), QStringLiteral("&Sí")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Insumos(l, QStringLiteral("MERCADO"));
    ASSERT_NE(d, nullptr);
    QTableView* g = H<QTableView>(d, "GrdInsumos");
    g->setFocus();
    // The first Delete is answered No and the row stays; the second is answered Sí and the row
    // goes.
    QTest::keyClick(g, Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(g->model()->rowCount(), 1);
    QTest::keyClick(g, Qt::Key_Delete);
    Esperar();
    EXPECT_EQ(g->model()->rowCount(), 0);
    EXPECT_EQ(mensajes_.size(), 2);
    d->cxBtnAceptarClick();
    Esperar();
    // The removal is in the database once the form is accepted, and the kit is left without
    // inputs.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM KIT_PLANTILLA")), u"0");
}

// ---- Two clients at once -------------------------------------------------------------------------

class ProductosServidor : public Productos {
protected:
    // Without a server it stops after the common part and leaves the rest to the check at the
    // start of the test. The missing keys are generated before the users are created, since
    // creating them uses the engine's key, and all of it happens before a test opens the list.
    void SetUp() override {
        Productos::SetUp();
        if (!prueba::HayServidor())
            return;
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        basedatos::GenerarClavesFaltantes();
        basedatos::CrearUsuariosBaseDatos(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), inst_.BaseTienda(),
                                          QStringLiteral("SYSDBA"), basedatos::ClaveMotor());
    }
    // The variable belongs to the whole process, so it is emptied for the tests that run
    // afterwards.
    void TearDown() override {
        Productos::TearDown();
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    }
};

TEST_F(ProductosServidor, DosCreacionesALaVezGuardanConCodigosDistintos) {
    QUORVI_REQUIERE_SERVIDOR();
    Producto(10, 1, "ARROZ");
    Responder(QStringList{QStringLiteral("OK")});
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Makes sure that the screen's connection goes through the server. On another kind of
    // connection the test would not show two clients at work.
    ASSERT_TRUE(DMGlobal().IBDtbGlobal().DatosConexion().ruta.startsWith(qEnvironmentVariable("QUORVI_TEST_SERVIDOR")));
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = Detalle(l);
    ASSERT_NE(d, nullptr);
    // The form suggests 11 from what is stored now; nothing reserves it, so another client can
    // take it before the save.
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"11");
    // Another client takes code 11 through the server meanwhile.
    {
        // A separate connection plays the other client, and its block closes it before the screen
        // saves. RETURNING makes the insert give back a row, as the helper used here reads rows.
        fb::Database otra;
        otra.Open(prueba::ConexionServidor(inst_.BaseTienda()));
        prueba::Filas(otra, QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, "
                                           "CLASIFICACION) VALUES (11, 1, 'OTRO', 'O', '0101') RETURNING CODIGO"));
        otra.Close();
    }
    Elegir(H<datos::TcxMaDBComboBox>(d, "CmbUnidad"), QStringLiteral("1"));
    Teclear(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("NUEVO"));
    Teclear(H<QLineEdit>(d, "EdtReferencia"), QStringLiteral("N"));
    Clasificar(d, QStringLiteral("0101"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Detalle(l), nullptr);
    // The suggested 11 was gone, so the product was saved under 12. The form closed without a
    // message, so the user is not asked to choose another code.
    EXPECT_EQ(
        prueba::Filas(DMGlobal().IBDtbGlobal(), QStringLiteral("SELECT CODIGO, NOMBRE FROM PRODUCTO ORDER BY CODIGO")),
        (QStringList{QStringLiteral("10|ARROZ"), QStringLiteral("11|OTRO"), QStringLiteral("12|NUEVO")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
