// The products list's bulk change of the e-invoicing data, offscreen through
// the menu on copies of the shared install.
#include "backoffice/catalogs/FacturacionProductos.h"
#include "backoffice/catalogs/UntPsCartillaProductos.h"
#include "backoffice/catalogs/UntPsEInvoicingProductModifyData.h"
#include "common/UntQvcxDBTreeList.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

namespace {

// Checks which products and which columns a bulk e-invoicing change writes. The fixture seeds a
// small tree of classifications and products, ConForma opens the modal form from a menu item and
// runs a test's steps inside its event loop, and Marcar flips ticks by node key. The tests then
// compare the product rows with those read beforehand, along with the texts gathered in mensajes_.
// A change has to reach the ticked products alone, and a failure halfway has to leave the rows as
// they were.
QUORVI_ENTORNO(new prueba::EntornoQt);

using facturacion::TCambioFel;
using prueba::Esperar;

class FacturacionProductos : public prueba::PruebaBackroom {
protected:
    // The base fixture comes first, since the inserts go into the database it sets up. Product 1
    // exists in two units, so a product's node key carries the unit too, as in 01-1-902. U1, G1
    // and T1 differ so that a write to the wrong column shows up in Datos.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (901, 'UND')"));
        Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE) VALUES (902, 'CAJA')"));
        for (const char* c : {"'01', 'ASEO'", "'02', 'GRANOS'", "'03', 'VACIA'"})
            Ejecutar(
                QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES (%1)").arg(QLatin1String(c)));
        for (const char* p :
             {"1, 901, 'JABON', '01'", "1, 902, 'JABON', '01'", "2, 901, 'DETERGENTE', '01'", "3, 901, 'ARROZ', '02'"})
            Ejecutar(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, PRODUCT_TYPE, "
                                    "CODE_UNSPSC, CODE_GTIN, CODE_TARIFF_HEADING) VALUES (%1, '001', 'U1', 'G1', 'T1')")
                         .arg(QLatin1String(p)));
        // Codes already in the copy go. UNSPSC is left with none, for the message about an empty
        // standard, and GTIN gets one active and one inactive code.
        Ejecutar(QStringLiteral("DELETE FROM FEL_STANDARD_UNSPSC"));
        Ejecutar(QStringLiteral("DELETE FROM FEL_STANDARD_GTIN"));
        Ejecutar(
            QStringLiteral("INSERT INTO FEL_STANDARD_GTIN (FSG_CODE, FSG_CODE_GTIN, FSG_DESCRIPCION, FSG_ACTIVE) "
                           "VALUES (1, '7701234', 'Caja', 'S')"));
        Ejecutar(
            QStringLiteral("INSERT INTO FEL_STANDARD_GTIN (FSG_CODE, FSG_CODE_GTIN, FSG_DESCRIPCION, FSG_ACTIVE) "
                           "VALUES (2, '7709999', 'Inactivo', 'N')"));
    }

    TFrmPsCartillaProductos* Lista() {
        auto* l = AbrirPantalla<TFrmPsCartillaProductos>(1231);
        if (l)
            l->PumDetallePopup();
        return l;
    }

    // Opens the item's form (the next modal loop), runs accion on it; a form
    // still open afterwards is cancelled.
    void ConForma(TFrmPsCartillaProductos* l, TCambioFel cambio,
                  const std::function<void(TFrmPsEInvoicingProductModifyData*)>& accion) {
        // The menu's trigger blocks while the form is open, so the steps are queued before it. The
        // lambda holds references to this function's locals and to accion, so the timer has to
        // fire before they go out of scope, even when no form opened.
        bool abierta = false;
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFrmPsEInvoicingProductModifyData*>(QApplication::activeModalWidget());
            abierta = f != nullptr;
            if (!f)
                return;
            accion(f);
            if (f->isVisible())
                f->cxLblCancelClick();
        });
        l->MnuFel(cambio)->trigger();
        Esperar();
        formaAbierta_ = abierta;
    }

    // InvertirMarca works on the current item and flips its tick, so the node is made current
    // first, and a node already ticked is cleared. A failed ASSERT leaves this helper alone; the
    // calling test carries on.
    static void Marcar(TFrmPsEInvoicingProductModifyData* f, const QString& clave) {
        TQvcxDBTreeList* t = f->Arbol();
        QTreeWidgetItem* n = t->Nodo(clave);
        ASSERT_NE(n, nullptr) << clave.toStdString();
        t->setCurrentItem(n);
        t->InvertirMarca();
    }

    // The order by code and unit fixes the indexes the tests use: 0 to 3 are 1/901, 1/902, 2/901
    // and 3/901. A null CODE_UNIT reads as an empty last field, hence the trailing bar in the
    // expected rows.
    QStringList Datos() {
        return Filas(
            QStringLiteral("SELECT CODIGO, SUBCODIGO, PRODUCT_TYPE, CODE_UNSPSC, CODE_GTIN, "
                           "CODE_TARIFF_HEADING, COALESCE(CODE_UNIT, '') FROM PRODUCTO ORDER BY 1, 2"));
    }

    bool formaAbierta_ = false;
};

TEST_F(FacturacionProductos, ItemsDelMenuYListaVacia) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->MnuFel(TCambioFel::Unidad)->text(), QStringLiteral("Modificar Unidad de Medida Estándar"));
    EXPECT_EQ(l->MnuFel(TCambioFel::PartidaArancelaria)->text(), QStringLiteral("Partidas Arancelarias"));
    ConForma(l, TCambioFel::Unspsc, [](auto*) {});
    EXPECT_FALSE(formaAbierta_);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existen códigos para el estándar UNSPSC.")});
}

TEST_F(FacturacionProductos, ClasificacionMarcadaMenosUnProducto) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    const QStringList antes = Datos();
    ConForma(l, TCambioFel::Gtin, [&](TFrmPsEInvoicingProductModifyData* f) {
        EXPECT_EQ(f->LblTitulo()->text(), QStringLiteral("Estándar para Facturación GTIN"));
        EXPECT_EQ(f->LblCodigo()->text(), QStringLiteral("Código GTIN"));
        EXPECT_EQ(f->CbCodigo()->count(), 1);  // only the active code
        EXPECT_EQ(f->Arbol()->Nodo(QStringLiteral("01-1-902"))->text(0), QStringLiteral("JABON [CAJA]"));
        Marcar(f, QStringLiteral("01"));
        // Ticking 01 took in products 1 and 2; flipping this node takes product 2 out again.
        Marcar(f, QStringLiteral("01-2-901"));
        // No code chosen: the form stays.
        f->cxLblOkClick();
        EXPECT_TRUE(f->isVisible());
        f->CbCodigo()->setCurrentIndex(0);
        f->cxLblOkClick();
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Información | ") + facturacion::kCodigoRequeridoFel,
                                      QStringLiteral("Información | ") + facturacion::kExitoFel}));
    // Both units of product 1 get the chosen code, and their PRODUCT_TYPE goes from 001 to 010.
    // The UNSPSC code and the tariff heading stay.
    EXPECT_EQ(Datos(), (QStringList{"1|901|010|U1|7701234|T1|", "1|902|010|U1|7701234|T1|", antes[2], antes[3]}));
}

TEST_F(FacturacionProductos, AdopcionNadaMarcadoYFallo) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    const QStringList antes = Datos();
    // Nothing ticked writes nothing.
    ConForma(l, TCambioFel::Adopcion, [](TFrmPsEInvoicingProductModifyData* f) {
        EXPECT_FALSE(f->CbCodigo()->isVisibleTo(f));
        f->cxLblOkClick();
    });
    EXPECT_EQ(Datos(), antes);
    ConForma(l, TCambioFel::Adopcion, [](TFrmPsEInvoicingProductModifyData* f) {
        Marcar(f, QStringLiteral("02"));
        f->cxLblOkClick();
    });
    // Adoption has no code to choose: it writes 999 as PRODUCT_TYPE and leaves the three codes
    // alone.
    EXPECT_EQ(Datos().value(3), QStringLiteral("3|901|999|U1|G1|T1|"));
    // Regression: an error ended the loop silently, kept the products already
    // written and still said the process ended well.
    Ejecutar(QStringLiteral("CREATE EXCEPTION EX_PRUEBA_FEL 'producto bloqueado'"));
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TR_PRUEBA_FEL FOR PRODUCTO BEFORE UPDATE AS BEGIN "
                       "IF (NEW.CODIGO = 2) THEN EXCEPTION EX_PRUEBA_FEL; END"));
    // Drops what the runs above reported, so that the size check below proves the error came
    // without a success text.
    mensajes_.clear();
    ConForma(l, TCambioFel::Adopcion, [](TFrmPsEInvoicingProductModifyData* f) {
        Marcar(f, QStringLiteral("-1"));
        f->cxLblOkClick();
        EXPECT_TRUE(f->isVisible());
    });
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | "))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("producto bloqueado"))) << mensajes_[0].toStdString();
    // Product 1 was ticked in the same run and keeps its old row: one product that fails undoes
    // the whole change.
    EXPECT_EQ(Datos().value(0), antes[0]);
}

}  // namespace
