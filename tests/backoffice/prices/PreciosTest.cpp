// Price maintenance: the statements of the mass changes as a table, and the
// grids and their dialogs offscreen through the menu on copies of the shared
// install.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/prices/Precios.h"
#include "backoffice/prices/UntPsMantenimientoPrecios.h"
#include "common/UntQvcxDBTreeList.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>

namespace {

// Checks the mass price and VAT rate changes at two levels: first the SQL text that the statement
// builders return, then the product and service screens working on a small set of rows. The screen
// tests share one path: open the screen by its menu number, build a dialog on the data object that
// screen owns, fill in its fields, call the accept handler directly and read the tables back. The
// dialog borrows that data object, so the screen has to stay open while the dialog is in use.
// Messages shown on the way collect in mensajes_, and the failure cases are told apart by its
// first entry.
QUORVI_ENTORNO(new prueba::EntornoQt);

using precios::TAjustarPor;
using precios::TAjustePrecio;
using precios::TTipoAjuste;
using prueba::Esperar;
using prueba::H;

// ---- The statements ------------------------------------------------------------------------------

struct CasoSentencia {
    // Index 0 stands for PRECIO_UNITARIO, 1 for PRECIO_UNITARIO1 and 2 for PRECIO_UNITARIO2, the
    // order in which the builder takes its adjustments. An entry left as {} is an empty group and
    // adds nothing to the SET list.
    TAjustePrecio niveles[3];
    // True leaves TIPO as the only condition; false adds CLASIFICACION =:CLASIFICACION, so one run
    // of the statement reaches a single classification.
    bool todos;
    // Compared character by character, so even the double space after SET belongs to the expected
    // text.
    const char* sql;
};

// Short names let a group read as by, kind, value: {P, Inc, 10} is a rise of 10 percent and {V,
// Dec, 250.5} a cut of 250.5.
constexpr auto V = TAjustarPor::Valor;
constexpr auto P = TAjustarPor::Porcentaje;
constexpr auto Inc = TTipoAjuste::Incremento;
constexpr auto Dec = TTipoAjuste::Decremento;
constexpr auto Nuevo = TTipoAjuste::NuevoValor;

// Parameter names carry the suffix of their level (:V, :V1, :V2), so several groups fit in one
// statement without clashing. The last case fixes what comes out when no group yields an
// expression: a SET with no assignment, which is not valid SQL and so changes no row when it is
// run.
const CasoSentencia kSentencias[] = {
    {{{P, Inc, 10}, {}, {}},
     true,
     "UPDATE PRODUCTO SET  PRECIO_UNITARIO = precio_unitario + redondear(((precio_unitario * :V)/100),-2) "
     "WHERE TIPO =:TIPO"},
    {{{V, Dec, 250.5}, {}, {P, Dec, 3}},
     false,
     "UPDATE PRODUCTO SET  PRECIO_UNITARIO = precio_unitario - :V, PRECIO_UNITARIO2 = precio_unitario2 - "
     "redondear(((precio_unitario2 * :V2)/100),-2) WHERE CLASIFICACION =:CLASIFICACION AND TIPO =:TIPO"},
    {{{}, {V, Nuevo, 5000}, {}}, true, "UPDATE PRODUCTO SET  PRECIO_UNITARIO1 = :V1 WHERE TIPO =:TIPO"},
    // A value of 0 leaves its group out; "Nuevo valor" by "Porcentaje" has no expression.
    {{{V, Inc, 0}, {P, Nuevo, 8}, {V, Inc, 7}},
     true,
     "UPDATE PRODUCTO SET  PRECIO_UNITARIO2 = precio_unitario2 + :V2 WHERE TIPO =:TIPO"},
    {{{P, Nuevo, 8}, {}, {}}, true, "UPDATE PRODUCTO SET  WHERE TIPO =:TIPO"},
};

class Sentencias : public ::testing::TestWithParam<CasoSentencia> {};

// Runs once per entry of kSentencias and checks both halves of the result: the text, and the
// values bound beside it.
TEST_P(Sentencias, TextoConParametros) {
    const CasoSentencia& c = GetParam();
    const precios::TSentencia s =
        precios::SentenciaPreciosProductos({c.niveles[0], c.niveles[1], c.niveles[2]}, c.todos);
    EXPECT_EQ(s.sql, QLatin1String(c.sql));
    // The typed values never reach the text: past the column and parameter
    // names and the fixed "/100),-2", no digit is left.
    QString resto = s.sql;
    // Digits that belong to the text are removed first. In the second case PRECIO_UNITARIO2, :V2
    // and "/100),-2" disappear, so a 250.5 or a 3 written into the SQL instead of bound would
    // remain and be caught below.
    resto.remove(QRegularExpression(QStringLiteral("(precio_unitario|PRECIO_UNITARIO|:V)[12]?|/100\\),-2")));
    EXPECT_FALSE(resto.contains(QRegularExpression(QStringLiteral("[0-9]")))) << resto.toStdString();
    // Incomplete groups and a new value by percentage are skipped because they add no assignment,
    // so their value need not be bound.
    for (const TAjustePrecio& a : c.niveles)
        if (a.Completo() && !(a.por == P && a.tipo == Nuevo)) {
            // The list is searched instead of indexed, since the position of a value depends on
            // which groups are filled in. A parameter that is not a number converts to 0, which
            // cannot pass for one of the non-zero values looked for.
            EXPECT_TRUE(std::any_of(s.parametros.cbegin(), s.parametros.cend(), [&](const QVariant& v) {
                return v.toDouble() == a.valor;
            })) << a.valor;
        }
}

INSTANTIATE_TEST_SUITE_P(Productos, Sentencias, ::testing::ValuesIn(kSentencias));

// The service statement has no WHERE, so it reaches every service. After the adjustment come the
// rate, the VAT account, the discount account and the sales account, and each enters the SET list
// only when it is given.
TEST(SentenciaServicios, TarifaYCuentasSoloConTexto) {
    // A rate of 0 and empty accounts drop out, so only the price and CUENTA_DESCUENTO are set.
    precios::TSentencia s = precios::SentenciaPreciosServicios({P, Inc, 10}, 0, {}, QStringLiteral("4175"), {});
    EXPECT_EQ(s.sql, QStringLiteral("UPDATE SERVICIO SET PRECIO_UNITARIO = precio_unitario + "
                                    "redondear(((precio_unitario * :V)/100),-2), CUENTA_DESCUENTO =:CDTO"));
    s = precios::SentenciaPreciosServicios({V, Nuevo, 900}, 19, QStringLiteral("2408"), {}, QStringLiteral("4135"));
    EXPECT_EQ(s.sql, QStringLiteral("UPDATE SERVICIO SET PRECIO_UNITARIO = :V, TARIFA_IVA =:TIVA, CUENTA_IVA =:CIVA, "
                                    "CUENTA_VENTA =:CVTA"));
    // The table name goes into the text, while the rates are bound: the first number is the
    // current rate (:VTIVA) and the second the new one (:NTIVA).
    EXPECT_EQ(precios::SentenciaTarifaIva(QStringLiteral("PRODUCTO"), 16, 19).sql,
              QStringLiteral("UPDATE PRODUCTO SET TARIFA_IVA =:NTIVA WHERE TARIFA_IVA =:VTIVA"));
}

// ---- The screens ---------------------------------------------------------------------------------

class PantallasPrecios : public prueba::PruebaBackroom {
protected:
    // Builds the rows that the expected values below are worked out from. Products 10 to 12 are of
    // type N in three different classifications, 13 is a kit (K) sharing classification 01 with
    // product 10, and 14 has no VAT rate at all. A change to a price or rate here shifts the
    // results of several tests.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'ASEO', 1)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('02', 'GRANOS', 1)"));
        Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('03', 'LACTEOS', 1)"));
        // Code, unit, class, type, the three prices, rate.
        for (const char* fila : {"10, 1, '01', 'N', 12345, 1000, 2000, 19", "11, 1, '02', 'N', 500, 600, 700, 16",
                                 "12, 1, '03', 'N', 800, 800, 800, 16", "13, 1, '01', 'K', 12345, 0, 0, 16",
                                 "14, 1, '02', 'N', 100, 100, 100, NULL"})
            Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, TIPO, PRECIO_UNITARIO, "
                                    "PRECIO_UNITARIO1, PRECIO_UNITARIO2, TARIFA_IVA, NOMBRE) VALUES (%1, 'P' || %2)")
                         .arg(QLatin1String(fila))
                         .arg(QString::fromLatin1(fila).section(QLatin1Char(','), 0, 0)));
        // One service at each rate, 16 and 19, so a rate change on 16 must move the first and
        // leave the second.
        Ejecutar(
            QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, PRECIO_UNITARIO, TARIFA_IVA) VALUES "
                           "(1, 'DOMICILIO', 3000, 16)"));
        Ejecutar(
            QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, PRECIO_UNITARIO, TARIFA_IVA) VALUES "
                           "(2, 'EMPAQUE', 1000, 19)"));
    }

    // Gives the three prices of a product as one text, "12345/1000/2000" for product 10. The casts
    // drop the decimals, so a check that depends on cents has to read the column itself. A NULL
    // price would make the whole text NULL, as SQL concatenation does.
    QString Precios(int codigo) {
        return Valor(
            QStringLiteral("SELECT CAST(PRECIO_UNITARIO AS INTEGER) || '/' || CAST(PRECIO_UNITARIO1 AS "
                           "INTEGER) || '/' || CAST(PRECIO_UNITARIO2 AS INTEGER) FROM PRODUCTO WHERE CODIGO = %1")
                .arg(codigo));
    }

    // Each group as "por, tipo, value" (por/tipo -1: left empty).
    static void Elegir(QDialog& d, int grupo, int por, int tipo, const QString& valor) {
        // The indexes follow the order of the combo entries: for por, 0 is value and 1 percentage;
        // for tipo, 0 is increment, 1 decrement and 2 new value. So (0, 1, 0, "10") raises the
        // first price by 10 percent.
        H<QComboBox>(&d, qPrintable(QStringLiteral("CbAjustarPor%1").arg(grupo)))->setCurrentIndex(por);
        H<QComboBox>(&d, qPrintable(QStringLiteral("CbTipoAjuste%1").arg(grupo)))->setCurrentIndex(tipo);
        H<QLineEdit>(&d, qPrintable(QStringLiteral("EdtValor%1").arg(grupo)))->setText(valor);
    }

    // Ticks the nodes of the classification tree by key ("-1": all).
    static void Marcar(QDialog& d, const QStringList& claves) {
        auto* t = H<TQvcxDBTreeList>(&d, "TlClasificaciones");
        for (const QString& clave : claves) {
            // The whole-tree node is looked up by the integer -1 and the others by their text key,
            // which are two different overloads of Nodo.
            QTreeWidgetItem* n = clave == QLatin1String("-1") ? t->Nodo(-1) : t->Nodo(clave);
            // An ASSERT leaves only this helper, not the test that called it; the test goes on
            // with fewer ticks after the failure is recorded.
            ASSERT_NE(n, nullptr) << clave.toStdString();
            t->setCurrentItem(n);
            // The tick is inverted on the current node, hence the selection just before. Naming
            // the same key twice would clear it again.
            t->InvertirMarca();
        }
    }
};

TEST_F(PantallasPrecios, PorcentajeATodosRedondeaYDejaLosKits) {
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioArticulos>(1241);
    ASSERT_NE(p, nullptr);
    // 10 percent of 12345 is 1234.5. The database's own REDONDEAR works out the expected price, so
    // the test holds the statement to that function and does not repeat its rounding rule.
    const QString esperado =
        Valor(QStringLiteral("SELECT CAST(12345 + REDONDEAR(1234.5, -2) AS NUMERIC(15,2)) FROM RDB$DATABASE"));
    TFrmPsManPreciosArticulos d(p->Precios(), p);
    // Accept stays disabled until some group is complete, which the Elegir call below brings
    // about.
    EXPECT_FALSE(d.CxBtnAceptar()->isEnabled());
    Elegir(d, 0, 1, 0, QStringLiteral("10"));
    EXPECT_TRUE(d.CxBtnAceptar()->isEnabled());
    Marcar(d, {QStringLiteral("-1")});
    d.cxBtnAceptarClick();
    EXPECT_EQ(d.result(), QDialog::Accepted) << mensajes_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO = 10")), esperado);
    // Only the first level was filled in, so the other two prices must keep their values.
    EXPECT_EQ(Precios(10).section(QLatin1Char('/'), 1), QStringLiteral("1000/2000"));
    // The kit is in a ticked classification too, but its type keeps it out of the update.
    EXPECT_EQ(Precios(13), QStringLiteral("12345/0/0"));
}

TEST_F(PantallasPrecios, DosClasificacionesYNuevoValorDeUnNivel) {
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioArticulos>(1241);
    ASSERT_NE(p, nullptr);
    TFrmPsManPreciosArticulos d(p->Precios(), p);
    // Group 1 is the second price: a new value of 5000 replaces whatever each product had, 1000
    // for product 10 and 600 for product 11.
    Elegir(d, 1, 0, 2, QStringLiteral("5000"));
    Elegir(d, 0, 0, 0, QStringLiteral("0"));  // a 0 value leaves its group out
    Marcar(d, {QStringLiteral("01"), QStringLiteral("02")});
    d.cxBtnAceptarClick();
    EXPECT_EQ(Precios(10), QStringLiteral("12345/5000/2000"));
    EXPECT_EQ(Precios(11), QStringLiteral("500/5000/700"));
    // Product 12 belongs to classification 03, which was not ticked.
    EXPECT_EQ(Precios(12), QStringLiteral("800/800/800"));
    EXPECT_EQ(Precios(13), QStringLiteral("12345/0/0"));  // a kit of a ticked classification
}

TEST_F(PantallasPrecios, SinMarcasNiValorNoCambiaNada) {
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioArticulos>(1241);
    ASSERT_NE(p, nullptr);
    TFrmPsManPreciosArticulos d(p->Precios(), p);
    Elegir(d, 0, 0, 0, QStringLiteral("0"));
    // A complete group whose value is 0 does not count as something to change, so there is nothing
    // to accept.
    EXPECT_FALSE(d.CxBtnAceptar()->isEnabled());
    Elegir(d, 0, 0, 0, QStringLiteral("100"));
    // With a usable value but no tick, the handler itself must refuse. Calling it directly tests
    // that check apart from the button's state.
    d.cxBtnAceptarClick();
    // value(0) gives an empty string when no message was shown, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(mensajes_.value(0), QStringLiteral("Error | ") + precios::kSinClasificaciones);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Precios(10), QStringLiteral("12345/1000/2000"));
}

// Regression: the change committed one classification at a time, so a failure
// in the second left the first changed and a retry applied it twice.
TEST_F(PantallasPrecios, FalloEnLaSegundaClasificacionNoDejaNada) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION EX_PRUEBA_PRECIO 'precio bloqueado'"));
    // The trigger lets classification 01 through and raises only when a price in 02 really
    // changes, which puts the failure after the first classification has been updated when the two
    // are handled in tick order.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TR_PRUEBA_PRECIO FOR PRODUCTO BEFORE UPDATE AS BEGIN "
                       "IF (NEW.CLASIFICACION = '02' AND NEW.PRECIO_UNITARIO <> OLD.PRECIO_UNITARIO) THEN "
                       "EXCEPTION EX_PRUEBA_PRECIO; END"));
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioArticulos>(1241);
    ASSERT_NE(p, nullptr);
    {
        // The inner block destroys the dialog before the screen that owns its data is closed.
        TFrmPsManPreciosArticulos d(p->Precios(), p);
        Elegir(d, 0, 0, 0, QStringLiteral("100"));
        Marcar(d, {QStringLiteral("01"), QStringLiteral("02")});
        d.cxBtnAceptarClick();
        EXPECT_EQ(mensajes_.value(0), QStringLiteral("Error | ") + precios::kErrorPreciosProductos);
    }
    // The prices are read after the screen has closed, so a half change still open in it and kept
    // on closing would show up too.
    p->Cerrar();
    Esperar();
    EXPECT_EQ(Precios(10), QStringLiteral("12345/1000/2000"));
    EXPECT_EQ(Precios(11), QStringLiteral("500/600/700"));
}

// The grid's edits: a negative price (stored as 0 on the first level, as
// typed on the others) or one past its column's NUMERIC(15,2) is refused
// with its message and not kept, and a VAT change applies on top of what is
// pending.
TEST_F(PantallasPrecios, EdicionesPendientesAntesDelCambioDeTarifa) {
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioArticulos>(1241);
    ASSERT_NE(p, nullptr);
    datos::TClientDataSet& cds = p->Precios().Cds();
    // The row is fixed once and used for all the edits, so they all land on product 10.
    ASSERT_TRUE(cds.Locate(QStringLiteral("CODIGO"), {10}));
    QTableView* g = p->Grilla();
    const int fila = cds.FilaActual();
    const struct {
        // Grid columns 3, 4 and 5 are the three prices in order and 6 is the VAT rate.
        int columna;
        const char* texto;
        QString mensaje;
        bool escrito;  // the cell took a value (the text's, or 0 for no number)
    } ediciones[] = {
        {3, "-500", kPrecioNegativo, false},
        {4, "-7", kPrecioNegativo, false},
        {5, "10000000000000", kPrecioMayor, false},
        // A decimal comma was read as thousands: 15.
        {4, "1,5", QStringLiteral("En campo solo permite valores numericos"), true},
        {4, "1,500", {}, true},
        {6, "16", {}, true},
    };
    for (const auto& e : ediciones) {
        SCOPED_TRACE(e.texto);
        // Cleared for every edit, because the comparison below expects exactly the messages of
        // this one.
        mensajes_.clear();
        // The return value of setData tells whether the cell took a value. "10000000000000" has 14
        // whole digits, one more than the 13 that NUMERIC(15,2) declares, and is refused, while
        // "1,500" is accepted as 1500.
        EXPECT_EQ(g->model()->setData(g->model()->index(fila, e.columna), QString::fromLatin1(e.texto)), e.escrito);
        Esperar();
        EXPECT_EQ(mensajes_, e.mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error | ") + e.mensaje});
    }
    mensajes_.clear();
    TFrmPsCambiarTarifaIva d(p->Precios(), p);
    H<QLineEdit>(&d, "EdtTarifaActual")->setText(QStringLiteral("16"));
    H<QLineEdit>(&d, "EdtTarifaNueva")->setText(QStringLiteral("19"));
    ASSERT_TRUE(d.CxBtnAceptar()->isEnabled());
    d.cxBtnAceptarClick();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(QLatin1Char('\n')).toStdString();
    // The refused edits left 12345 and 2000 alone, and the accepted "1,500" was saved along with
    // the rate change.
    EXPECT_EQ(Precios(10), QStringLiteral("12345/1500/2000"));
    // Product 10 shows the order of the work: its rate was edited from 19 to 16, and only if that
    // is saved first does the change from 16 to 19 bring it back to 19. The kit changes as well,
    // since the rate statement has no type condition. The NULL rate of 14 matches no current rate
    // and is shown as -1.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CODIGO, COALESCE(CAST(TARIFA_IVA AS INTEGER), -1) FROM PRODUCTO ORDER BY 1")),
        (QStringList{"10|19", "11|19", "12|19", "13|19", "14|-1"}));
    // From the product screen the change touches PRODUCTO only; the service at 16 keeps its rate.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CAST(TARIFA_IVA AS INTEGER) FROM SERVICIO ORDER BY CODIGO")),
              (QStringList{"16", "19"}));
}

TEST_F(PantallasPrecios, ServiciosTarifaYPrecios) {
    auto* p = AbrirPantalla<TFrmPsMantenimientoPrecioServicios>(1242);
    ASSERT_NE(p, nullptr);
    {
        TFrmPsCambiarTarifaIva d(p->Precios(), p);
        H<QLineEdit>(&d, "EdtTarifaActual")->setText(QStringLiteral("16"));
        H<QLineEdit>(&d, "EdtTarifaNueva")->setText(QStringLiteral("19"));
        d.cxBtnAceptarClick();
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT CAST(TARIFA_IVA AS INTEGER) FROM SERVICIO ORDER BY CODIGO")),
              (QStringList{"19", "19"}));
    // The mirror case: from the service screen no product changes, so product 10 is still the only
    // one at 19.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE TARIFA_IVA = 19")), QStringLiteral("1"));
    {
        TFrmPsManPreciosServicios d(p->Precios(), p);
        // A decrement of 500 by value takes 3000 to 2500 and 1000 to 500. There is no selection of
        // services, so both also receive the sales account.
        Elegir(d, 0, 0, 1, QStringLiteral("500"));
        H<QLineEdit>(&d, "EdtCuentaVentas")->setText(QStringLiteral("4135"));
        d.cxBtnAceptarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CAST(PRECIO_UNITARIO AS INTEGER), CUENTA_VENTA FROM SERVICIO ORDER BY CODIGO")),
        (QStringList{"2500|4135", "500|4135"}));
    {
        // "Nuevo valor" by "Porcentaje" has no expression: the statement fails.
        TFrmPsManPreciosServicios d(p->Precios(), p);
        Elegir(d, 0, 1, 2, QStringLiteral("5"));
        d.cxBtnAceptarClick();
        // mensajes_ is not cleared in this test, so finding the error in first place also shows
        // that the earlier dialogs raised no message.
        EXPECT_EQ(mensajes_.value(0), QStringLiteral("Error | ") + precios::kErrorPreciosServicios);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(PRECIO_UNITARIO AS INTEGER) FROM SERVICIO WHERE CODIGO = 1")),
              QStringLiteral("2500"));
}

}  // namespace
