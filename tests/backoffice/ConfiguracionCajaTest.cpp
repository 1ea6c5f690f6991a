// The till settings the back office keeps, offscreen through the menu on
// copies of the shared install: the function keys (5239) and the discount
// rule (5248).
#include "backoffice/ConfiguracionCaja.h"
#include "backoffice/forms/UntPsConfiguraTeclas.h"
#include "backoffice/forms/UntPsReglasDescuento.h"
#include "tests/backoffice/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// Drives two back-office screens, the function keys (5239) and the discount rule (5248), and one
// plain function that orders the stepped discount types. The window tests open a screen by its
// menu number, act on its widgets or call its handlers, let Esperar run the events left over, and
// then compare the grid, the open dataset and the stored rows. Message boxes collect in mensajes_
// as "title | text", so an empty list at the end means that no step since the last clear raised
// one.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

using prueba::Esperar;

class ConfiguracionCaja : public prueba::PruebaBackroom {
protected:
    // The grid row of a function by its description; -1 when absent.
    static int Fila(TFrmPsConfiguraTeclas* t, const QString& funcion) {
        for (int f = 0; f < t->Modelo().rowCount(); ++f)
            if (t->Modelo().index(f, 0).data().toString().trimmed() == funcion)
                return f;
        return -1;
    }
    // ASSERT_GE returns from IrA alone: with an unknown function the failure is recorded, but the
    // calling test goes on with the old current cell. Column 1 holds the key and column 2 the
    // state.
    static void IrA(TFrmPsConfiguraTeclas* t, const QString& funcion, int columna = 1) {
        const int f = Fila(t, funcion);
        ASSERT_GE(f, 0) << funcion.toStdString();
        t->Grilla()->setCurrentIndex(t->Modelo().index(f, columna));
        Esperar();
    }
    // Gives the stored row as "combination,key,state", for example "1,67,A" for Ctrl + C and
    // "3,81,A" for Alt + Q, so one comparison shows whether any of the three columns moved.
    QString Tecla(int codigo) {
        return Valor(QStringLiteral("SELECT TECLA_COMBINACION || ',' || TECLA_PRINCIPAL || ',' || ESTADO "
                                    "FROM FUNCIONXTECLA WHERE CODIGO = %1")
                         .arg(codigo));
    }
};

TEST_F(ConfiguracionCaja, LasTeclasSeNombranYUnaTeclaOcupadaSeRechaza) {
    auto* t = AbrirPantalla<TFrmPsConfiguraTeclas>(5239);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), u"Configuración de teclas");
    EXPECT_EQ(t->Modelo().headerData(0, Qt::Horizontal).toString(), u"FUNCIÓN");
    EXPECT_EQ(t->Modelo().headerData(1, Qt::Horizontal).toString(), u"TECLAS");
    EXPECT_EQ(t->Modelo().rowCount(), Valor(QStringLiteral("SELECT COUNT(*) FROM FUNCIONXTECLA")).toInt());
    // Sorted by the function's description.
    QStringList funciones;
    for (int f = 0; f < t->Modelo().rowCount(); ++f)
        funciones << t->Modelo().index(f, 0).data().toString();
    QStringList ordenadas = Filas(QStringLiteral("SELECT DESCRIPCION_FUNCION FROM FUNCIONXTECLA ORDER BY 1"));
    EXPECT_EQ(funciones, ordenadas);
    const struct {
        const char* funcion;
        const char* tecla;
    } nombres[] = {{"Abonar a Crédito", "Ctrl + C"}, {"Totalizar/Avanzar", "Enter"}, {"Limpiar Captura", "Alt + H"},
                   {"Asignar Valor Completo para Pago", "T"}, {"Eliminar Factura en Espera", "Supr"}};
    for (const auto& n : nombres)
        EXPECT_EQ(t->Modelo().index(Fila(t, QString::fromUtf8(n.funcion)), 1).data().toString(),
                  QString::fromUtf8(n.tecla))
            << n.funcion;

    // Another function's key: refused with its name, the old key stays.
    IrA(t, QStringLiteral("Buscar por Nombre"));
    EXPECT_FALSE(t->AsignarTecla(QStringLiteral("Ctrl + C")));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") +
                                     kTeclaOcupada.arg(QStringLiteral("Abonar a Crédito"))});
    EXPECT_EQ(Tecla(4), u"1,78,A");
    // Its own key again is accepted.
    mensajes_.clear();
    // The row being edited has to be left out of the search for an occupied key, or confirming an
    // unchanged key would be refused with the function's own name.
    IrA(t, QStringLiteral("Abonar a Crédito"));
    EXPECT_TRUE(t->AsignarTecla(QStringLiteral("Ctrl + C")));
    EXPECT_EQ(Tecla(1), u"1,67,A");
    // A free key chosen in the drop-down is stored and committed at once.
    IrA(t, QStringLiteral("Buscar por Nombre"));
    const QModelIndex celda = t->Grilla()->currentIndex();
    // The drop-down exists only while the cell is being edited, and the view makes it a child of
    // its viewport; hence the edit, the wait and only then the search.
    t->Grilla()->edit(celda);
    Esperar();
    auto* lista = t->Grilla()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->currentText(), u"Ctrl + N");
    // The two blanks belong to the drop-down's entry: setCurrentText on a list that is not
    // editable needs the exact text and otherwise changes nothing. The grid shows the same key
    // with one blank.
    lista->setCurrentText(QStringLiteral("Alt  + Q"));
    QTest::keyClick(lista, Qt::Key_Return);
    Esperar();
    EXPECT_EQ(Tecla(4), u"3,81,A");
    EXPECT_EQ(t->Modelo().index(Fila(t, QStringLiteral("Buscar por Nombre")), 1).data().toString(), u"Alt + Q");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConfiguracionCaja, DesmarcarElEstadoGuardaIYConservaLaTecla) {
    auto* t = AbrirPantalla<TFrmPsConfiguraTeclas>(5239);
    ASSERT_NE(t, nullptr);
    IrA(t, QStringLiteral("Comentarios"), 2);
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // grid itself.
    const QRect celda = t->Grilla()->visualRect(t->Grilla()->currentIndex());
    QTest::mouseClick(t->Grilla()->viewport(), Qt::LeftButton, {}, celda.center());
    Esperar();
    EXPECT_EQ(t->Tabla().FieldByName(QStringLiteral("ESTADO")).AsString(), u"I");
    // Committed when the screen closes.
    t->Cerrar();
    Esperar();
    EXPECT_EQ(Tecla(17), u"0,114,I");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The first three characters of the stored value are skipped and a type counts only when a colon
// ends it. "0;1Cliente:Promocion:" gives Cliente, Promocion, and the missing Cantidad is appended;
// "abcCliente" has no colon, so the default order comes back. Unknown text such as "resto" is
// dropped.
TEST(OrdenEscalonado, LosTresTiposDesdeElValorGuardado) {
    const struct {
        const char* guardado;
        QStringList items;
    } casos[] = {
        {"", {"Promocion", "Cantidad", "Cliente"}},
        {"    ", {"Promocion", "Cantidad", "Cliente"}},
        {"0;1Cliente:Promocion:  ", {"Cliente", "Promocion", "Cantidad"}},
        {"abcCantidad:", {"Cantidad", "Promocion", "Cliente"}},
        {"abcCliente", {"Promocion", "Cantidad", "Cliente"}},
        {"abcCliente:Cantidad:Promocion:resto", {"Cliente", "Cantidad", "Promocion"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(configuracioncaja::OrdenEscalonado(QLatin1String(c.guardado)), c.items) << c.guardado;
}

TEST_F(ConfiguracionCaja, LaReglaDeDescuentoSoloOfrecePorPromocion) {
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET REGLA_DESCUENTO = 1, ESCALONADO = NULL"));
    // Cancelling goes first because it leaves rule 1 stored. After an accepted pass the rule is 4,
    // and the check below that the option starts unchecked would no longer hold.
    for (const bool aceptar : {false, true}) {
        auto* r = AbrirPantalla<TFrmPsReglasDescuento>(5248);
        ASSERT_NE(r, nullptr);
        using prueba::H;
        auto* grupo = H<QGroupBox>(r, "RgAplicarDescuento");
        auto* escalonado = H<QGroupBox>(r, "GbEscalonado");
        auto* lista = H<TListaEscalonado>(r, "ChkEscalonado");
        ASSERT_TRUE(grupo && escalonado && lista);
        EXPECT_EQ(r->windowTitle(), u"Reglas para descuento");
        EXPECT_EQ(grupo->title(), u"Aplicar descuento");
        const auto opciones = grupo->findChildren<QRadioButton*>();
        ASSERT_EQ(opciones.size(), 1);
        EXPECT_EQ(opciones.front()->text(), u"Por promoción");
        EXPECT_FALSE(opciones.front()->isChecked());
        EXPECT_FALSE(escalonado->isVisible());
        EXPECT_FALSE(escalonado->isEnabled());
        QStringList items;
        for (int i = 0; i < lista->count(); ++i)
            items << lista->item(i)->text();
        EXPECT_EQ(items, configuracioncaja::TiposEscalonado());
        // The list is hidden and disabled here but still filled, so the exchange can be tested:
        // Promocion, Cantidad, Cliente becomes Cliente, Cantidad, Promocion.
        lista->IntercambiarItems(0, 2);
        EXPECT_EQ(lista->item(0)->text(), u"Cliente");
        EXPECT_EQ(lista->item(2)->text(), u"Promocion");
        opciones.front()->click();
        EXPECT_TRUE(opciones.front()->isChecked());
        // The click writes 4 into the open dataset at once; whether it reaches the stored table
        // depends on the button called next.
        EXPECT_EQ(r->Tabla().FieldByName(QStringLiteral("REGLA_DESCUENTO")).AsInteger(), 4);
        if (aceptar)
            r->cxBtnAceptarClick();
        else
            r->cxBtnCancelarClick();
        Esperar();
        EXPECT_EQ(Valor(QStringLiteral("SELECT REGLA_DESCUENTO FROM PARAMETROS_GENERALES")), aceptar ? u"4" : u"1");
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
