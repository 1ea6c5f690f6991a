// The limits in UVT per classification and the VAT-exemption days on copies
// of the shared install: the saving of the limits (a table of cases), and the
// two screens offscreen through the main menu.
#include "backoffice/interchange/TopesUVT.h"
#include "backoffice/interchange/UntPsClasificacionTopeUVT.h"
#include "backoffice/interchange/UntPsFechaValorUVT.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/DelegadoEdicion.h"
#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntPsFechaValorUVT.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

// Starts the Qt environment, then checks the UVT limits and the exemption dates by writing them
// and reading the tables back with plain SQL. The fixture seeds a two-level classification tree
// with products under it; Limites and Productos turn what is stored into "a|b" rows. One test
// calls GuardarTopesUVT directly with rows it builds, while the others type and click on the real
// screens. Messages shown by a screen pile up in mensajes_, so a test clears it before expecting
// silence after an earlier message.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

class TopesUVT : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        // The base comes first because the inserts below already run through its Ejecutar.
        PruebaBackroom::SetUp();
        // A classification hangs from another by prefix: '101' and '102' under '1', '201' under
        // '2'. Products 10 and 11 are in '101', 20 in '102' and 30 in '201', and the expected
        // lists below rest on this. The unit goes in with UPDATE OR INSERT, so it works whether or
        // not the install already has number 1.
        for (const char* sql : {
                 "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)",
                 "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('1', 'ALIMENTOS', 1)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('101', 'GRANOS', 2)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('102', 'LACTEOS', 2)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('2', 'ASEO', 1)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('201', 'JABONES', 2)",
                 "UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (1, 'UNIDAD', 'Unidad') MATCHING (CODIGO)",
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION) VALUES (10, 1, 'ARROZ', "
                 "'R10', '101')",
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION) VALUES (11, 1, "
                 "'LENTEJA', 'R11', '101')",
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION) VALUES (20, 1, 'LECHE', "
                 "'R20', '102')",
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION) VALUES (30, 1, 'JABON', "
                 "'R30', '201')",
             })
            Ejecutar(QLatin1String(sql));
    }
    QStringList Limites() {
        return Filas(QStringLiteral("SELECT CTU_CLASIFICACION, CTU_TOPE_UVT FROM CLASIFICACION_TOPE_UVT ORDER BY 1"));
    }
    // An unset limit reads as 'nulo', which keeps it apart from a stored 0. The filter on the four
    // seeded codes keeps other products out of the comparison.
    QStringList Productos() {
        return Filas(
            QStringLiteral("SELECT CODIGO, COALESCE(CAST(TOPE_UVT AS VARCHAR(6)), 'nulo') FROM PRODUCTO "
                           "WHERE CODIGO IN (10, 11, 20, 30) ORDER BY CODIGO"));
    }
    // Looks the code up in the dataset, not in the grid, and callers use the result as a grid row,
    // so both must keep the same order. An unknown code marks the test as failed and gives -1
    // without stopping it.
    static int Fila(TFrmPsClasificacionTopeUVT* f, const QString& codigo) {
        datos::TClientDataSet& cds = f->CdsClasifiTopes();
        for (int i = 0; i < cds.RecordCount(); ++i)
            if (cds.ValorRegistro(i, 0).toString().trimmed() == codigo)
                return i;
        ADD_FAILURE() << "sin clasificación " << codigo.toStdString();
        return -1;
    }
    // Opens the limit's cell of the classification for typing: its editor.
    static QLineEdit* AbrirTope(TFrmPsClasificacionTopeUVT* f, const QString& codigo) {
        // Column 2 is the limit. The editor is not handed out by the grid, so it is picked up as
        // the widget that has the focus once the events have run; if none opened, the failure is
        // recorded here and callers must still check for null.
        TGrillaCartilla* g = f->VstClasifiTopes();
        const QModelIndex i = g->model()->index(Fila(f, codigo), 2);
        g->setCurrentIndex(i);
        g->edit(i);
        Esperar();
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(e, nullptr);
        return e;
    }
    // Goes through real key presses so the editor's own filters and limits apply. Backspace on the
    // selected text empties the cell, and Return passes the value to the dataset, not yet to the
    // database. A null editor was already reported by AbrirTope, hence the silent return.
    static void TeclearTope(TFrmPsClasificacionTopeUVT* f, const QString& codigo, const QString& texto) {
        QLineEdit* e = AbrirTope(f, codigo);
        if (!e)
            return;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        Esperar();
    }
    // The screens use labels as buttons. The click may close the screen, so the label and its form
    // may be gone on return.
    static void Click(QLabel* etiqueta) {
        QTest::mouseClick(etiqueta, Qt::LeftButton);
        Esperar();
    }
};

// ---- Saving the limits --------------------------------------------------------------------------------

struct CasoTopes {
    const char* nombre;
    QStringList previo;
    // An empty optional stands for a cell left blank, a different case from a typed 0.
    std::vector<std::pair<QString, std::optional<int>>> filas;  // in the order read
    QStringList limites;
    QStringList productos;
};

// The cases share one database, so each starts by clearing the limits and the products' copies,
// then runs its own previo statements.
TEST_F(TopesUVT, GuardarLosTopesSegunElCaso) {
    const QString tres = QStringLiteral("INSERT INTO CLASIFICACION_TOPE_UVT VALUES ('1', 3)");
    const QString productosTres = QStringLiteral("UPDATE PRODUCTO SET TOPE_UVT = 3 WHERE CLASIFICACION STARTING '1'");
    // A limit on '1' reaches 10, 11 and 20 through '101' and '102'; 30 hangs from '2' and stays
    // unset.
    const QStringList todosTres = {QStringLiteral("10|3"), QStringLiteral("11|3"), QStringLiteral("20|3"),
                                   QStringLiteral("30|nulo")};
    // The nearest classification wins whatever the reading order: with 3 on '1' and 5 on '101',
    // products 10 and 11 get 5, while 20, in '102', gets 3. A 0 or a blank does not erase: the 3
    // stored earlier stays in both tables.
    const CasoTopes casos[] = {
        {"TresEnUnoLlegaATodosSusSubniveles",
         {},
         {{QStringLiteral("1"), 3}, {QStringLiteral("101"), {}}, {QStringLiteral("2"), {}}},
         {QStringLiteral("1|3")},
         todosTres},
        {"ElSubnivelLeidoAntesGana",
         {},
         {{QStringLiteral("101"), 5}, {QStringLiteral("1"), 3}},
         {QStringLiteral("1|3"), QStringLiteral("101|5")},
         {QStringLiteral("10|5"), QStringLiteral("11|5"), QStringLiteral("20|3"), QStringLiteral("30|nulo")}},
        {"ElSubnivelLeidoDespuesGana",
         {},
         {{QStringLiteral("1"), 3}, {QStringLiteral("101"), 5}},
         {QStringLiteral("1|3"), QStringLiteral("101|5")},
         {QStringLiteral("10|5"), QStringLiteral("11|5"), QStringLiteral("20|3"), QStringLiteral("30|nulo")}},
        {"CeroDejaElTopeGuardado",
         {tres, productosTres},
         {{QStringLiteral("1"), 0}},
         {QStringLiteral("1|3")},
         todosTres},
        {"VacioDejaElTopeGuardado",
         {tres, productosTres},
         {{QStringLiteral("1"), {}}},
         {QStringLiteral("1|3")},
         todosTres},
    };
    // Must come before the loop, where TTransaccionPantalla takes DMGlobal().
    CrearDMGlobal();
    for (const CasoTopes& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ejecutar(QStringLiteral("DELETE FROM CLASIFICACION_TOPE_UVT"));
        Ejecutar(QStringLiteral("UPDATE PRODUCTO SET TOPE_UVT = NULL"));
        for (const QString& sql : c.previo)
            Ejecutar(sql);
        // AppendRecord below fills by position, so the fields are added in the order code,
        // description, limit.
        datos::TClientDataSet cds;
        cds.AddField(QStringLiteral("CODIGO"), datos::ftString, 40);
        cds.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 60);
        cds.AddField(QStringLiteral("TOPE"), datos::ftSmallint);
        cds.CreateDataSet();
        // A blank limit goes in as an invalid QVariant, which leaves the field null instead of 0.
        for (const auto& [codigo, tope] : c.filas)
            cds.AppendRecord({codigo, QString(), tope ? QVariant(*tope) : QVariant()});
        {
            // GuardarTopesUVT works inside the caller's transaction, so the commit is made here.
            // The block ends the transaction before the tables are read back.
            TTransaccionPantalla datos(DMGlobal());
            GuardarTopesUVT(datos.Transaccion(), cds);
            datos.Confirmar();
        }
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
        EXPECT_EQ(Limites(), c.limites);
        EXPECT_EQ(Productos(), c.productos);
    }
}

// ---- The limits screen --------------------------------------------------------------------------------

TEST_F(TopesUVT, UnTopeNegativoQuedaEnUnoYAceptarLoGuardaConSusProductos) {
    auto* f = AbrirPantalla<TFrmPsClasificacionTopeUVT>(1273);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Clasificaciones y topes ");
    EXPECT_EQ(f->VstClasifiTopes()->TextoVacio, u"No existen clasificaciones creadas");
    QAbstractItemModel* m = f->VstClasifiTopes()->model();
    // Exactly the five seeded classifications: the install must bring none of its own.
    ASSERT_EQ(m->rowCount(), 5);
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c)
        titulos << m->headerData(c, Qt::Horizontal).toString();
    // This column order is what Fila (0) and AbrirTope (2) count on.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("CODIGO CLASIFICACIÓN"), QStringLiteral("DESCRIPCIÓN"),
                                    QStringLiteral("TOPE UVT")}));
    EXPECT_EQ(m->index(0, 0).data().toString(), u"1");  // in code order
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);

    // While a limit is being typed the arrows ask for Enter.
    QLineEdit* e = AbrirTope(f, QStringLiteral("2"));
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Down);
    Esperar();
    // Comparing the whole list also proves that the message came out once.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kMensajeSalirEdicion});
    EXPECT_TRUE(e->hasFocus());
    QTest::keyClicks(e, QStringLiteral("1234"));
    EXPECT_EQ(e->text(), u"123");  // three characters at most
    // Escape drops the 123, so '2' must not appear among the limits saved further down.
    QTest::keyClick(e, Qt::Key_Escape);
    Esperar();

    mensajes_.clear();
    // A negative limit is not refused with a message; it becomes 1 as soon as Enter is pressed.
    TeclearTope(f, QStringLiteral("1"), QStringLiteral("-5"));
    EXPECT_EQ(m->index(Fila(f, QStringLiteral("1")), 2).data().toString(), u"1");
    EXPECT_EQ(Limites(), QStringList{}) << "nada se escribe antes de Aceptar";
    TeclearTope(f, QStringLiteral("101"), QStringLiteral("5"));
    // Accepting may destroy the form, so it is watched through a QPointer, and neither f nor m is
    // used after the click.
    QPointer<TFrmPsClasificacionTopeUVT> vigilada(f);
    Click(f->findChild<QLabel*>(QStringLiteral("cxLblOk")));
    EXPECT_TRUE(vigilada.isNull() || !vigilada->isVisible());
    EXPECT_EQ(Limites(), (QStringList{QStringLiteral("1|1"), QStringLiteral("101|5")}));
    // The corrected 1 of '1' reaches product 20, while 10 and 11 take the 5 of '101'.
    EXPECT_EQ(Productos(), (QStringList{QStringLiteral("10|5"), QStringLiteral("11|5"), QStringLiteral("20|1"),
                                        QStringLiteral("30|nulo")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(TopesUVT, CancelarNoGuardaLosTopes) {
    auto* f = AbrirPantalla<TFrmPsClasificacionTopeUVT>(1273);
    ASSERT_NE(f, nullptr);
    // The 7 is already in the grid's dataset when Cancelar is clicked, so this proves that the
    // dataset is discarded. Product 30, the last row, is the one under '2'.
    TeclearTope(f, QStringLiteral("2"), QStringLiteral("7"));
    Click(f->findChild<QLabel*>(QStringLiteral("cxLblCancel")));
    EXPECT_EQ(Limites(), QStringList{});
    EXPECT_EQ(Productos().last(), u"30|nulo");
}

// ---- The dates and the UVT value ------------------------------------------------------------------

TEST_F(TopesUVT, LasFechasSeCreanUnaVezYSeEliminan) {
    // Starts from no dates, since the empty text, the disabled menu entry and the counts below
    // depend on it.
    Ejecutar(QStringLiteral("DELETE FROM FECHA_EXENCION_IVA"));
    auto* f = AbrirPantalla<TFrmPsFechaValorUVT>(1274);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(f->windowTitle(), u"Fechas y valor UVT");
    EXPECT_EQ(u.VstFechas->TextoVacio, u"No hay fechas creadas");
    // Called by hand in place of opening the popup menu: it refreshes which entries are enabled,
    // so it is repeated after a date is added.
    f->PumFehcasPopup();
    EXPECT_FALSE(f->MnuEliminar()->isEnabled()) << "sin fechas";
    EXPECT_TRUE(f->MnuCrear()->isEnabled());
    EXPECT_FALSE(u.PnlCrearFecha->isVisible());

    const QDate hoy = plataforma::Hoy();
    f->MnuCrear()->trigger();
    Esperar();
    EXPECT_TRUE(u.PnlCrearFecha->isVisible());
    EXPECT_EQ(PeriodoAFecha(u.cxFecha->Fecha()), hoy);
    Click(u.cxLblCrear);
    EXPECT_FALSE(u.PnlCrearFecha->isVisible());
    // The day is stored as a timestamp at midnight.
    EXPECT_EQ(Filas(QStringLiteral("SELECT FEI_FECHA FROM FECHA_EXENCION_IVA")),
              QStringList{hoy.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
    f->PumFehcasPopup();
    EXPECT_TRUE(f->MnuEliminar()->isEnabled());

    // The same day again: the message, the panel stays, nothing added.
    f->MnuCrear()->trigger();
    Esperar();
    Click(u.cxLblCrear);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kFechaExencionExiste});
    EXPECT_TRUE(u.PnlCrearFecha->isVisible());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FECHA_EXENCION_IVA")), u"1");
    // The spin button's forward part: the next day.
    u.cxFecha->SpinArribaClick();
    // The panel stayed open after the refusal, so the step starts from today's date and no new
    // Crear is needed.
    EXPECT_EQ(PeriodoAFecha(u.cxFecha->Fecha()), hoy.addDays(1));
    Click(u.cxLblCrear);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FECHA_EXENCION_IVA")), u"2");
    // ASSERT because row 1 is read next; tomorrow sits there, after today.
    ASSERT_EQ(u.VstFechas->model()->rowCount(), 2);
    EXPECT_EQ(u.VstFechas->model()->index(1, 0).data().toString(),
              hoy.addDays(1).toString(QStringLiteral("dd/MM/yyyy")));

    // "Eliminar Fecha": the chosen day, at once.
    u.VstFechas->setCurrentIndex(u.VstFechas->model()->index(0, 0));
    Esperar();
    // The message about the repeated day is still in the list and would spoil the check that
    // deleting shows none.
    mensajes_.clear();
    f->MnuEliminar()->trigger();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT FEI_FECHA FROM FECHA_EXENCION_IVA")),
              QStringList{hoy.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"))});
    // "  Cancelar  " of the panel hides it.
    f->MnuCrear()->trigger();
    Esperar();
    Click(u.cxLblCancelar);
    EXPECT_FALSE(u.PnlCrearFecha->isVisible());
}

TEST_F(TopesUVT, ElValorDeLaUvtSeGuardaConAceptarYNoConCancelar) {
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET VALOR_UVT = 42412"));
    auto* f = AbrirPantalla<TFrmPsFechaValorUVT>(1274);
    ASSERT_NE(f, nullptr);
    datos::TEdicionNumerica* valor = f->Controles().cxDBCurrencyEdit1;
    // Focus goes to the grid so that the value is read as shown when not being edited, with its
    // thousands separator.
    f->Controles().VstFechas->setFocus();
    Esperar();
    EXPECT_EQ(valor->text(), u"42,412");
    // Captures valor by reference on purpose: when the screen is opened again, valor is reassigned
    // and the same lambda types into the new field.
    const auto teclear = [&valor](const char* texto) {
        valor->setFocus();
        Esperar();
        valor->selectAll();
        QTest::keyClick(valor, Qt::Key_Backspace);
        QTest::keyClicks(valor, QLatin1String(texto));
    };
    teclear("47065");
    Click(f->Controles().cxLblCancel);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR_UVT FROM PARAMETROS_GENERALES")), u"42412");

    // Both f and valor are taken again from the newly opened screen; the pointers from the
    // cancelled one must not be used.
    f = AbrirPantalla<TFrmPsFechaValorUVT>(1274);
    ASSERT_NE(f, nullptr);
    valor = f->Controles().cxDBCurrencyEdit1;
    teclear("47065");
    // No Enter follows the typing, so the click alone has to take the pending text.
    Click(f->Controles().cxLblOk);
    EXPECT_EQ(Valor(QStringLiteral("SELECT VALOR_UVT FROM PARAMETROS_GENERALES")), u"47065");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
