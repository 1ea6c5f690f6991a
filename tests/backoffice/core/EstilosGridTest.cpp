// The shared grid styles: every sheet names styles that exist, and a sheet
// put on a Qt grid gives it its colours and title font.
#include "backoffice/core/EstilosGrid.h"
#include "backoffice/core/EstilosGridQt.h"

#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

// Checks the table of named grid styles, then puts one sheet on a table view and another on a tree
// view. A sheet holds the names of its styles, EstiloGrid turns a name into its colours and
// ColorEstilo converts such a colour for Qt, so the expected palette values come from the same
// table the sheet was built on.
QUORVI_ENTORNO(new prueba::EntornoQt);

TEST(EstilosGrid, LasHojasNombranEstilosQueExisten) {
    const QStringList hojas = NombresHojasEstilos();
    EXPECT_EQ(hojas.size(), 6);
    EXPECT_EQ(NombresEstilosGrid().size(), 11);
    for (const QString& nombre : hojas) {
        const THojaEstilos& h = HojaEstilos(nombre);
        // A name that EstiloGrid does not know makes it throw, so a misspelt style in one of these
        // five parts fails here with its sheet and style printed.
        for (const QString& estilo : {h.Contenido, h.Titulo, h.Seleccion, h.Pie, h.BuscarTexto})
            EXPECT_NO_THROW(EstiloGrid(estilo)) << nombre.toStdString() << " " << estilo.toStdString();
    }
    EXPECT_THROW(HojaEstilos(QStringLiteral("cxEstiloNoExiste")), plataforma::Error);
}

TEST(EstilosGrid, UnaHojaDaSuAspectoAUnGrid) {
    datos::TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), datos::ftString, 30);
    ds.CreateDataSet();
    ds.AppendRecord({1, QStringLiteral("Unidad")});
    ds.AppendRecord({2, QStringLiteral("Caja por doce")});
    ds.AppendRecord({3, QStringLiteral("Bulto de cincuenta kilos")});
    datos::TModeloDataSet modelo;
    // The model works on ds through a pointer, so ds is declared before the model and the grid and
    // is destroyed after them.
    modelo.SetDataSet(&ds);
    QTableView grid;
    grid.setModel(&modelo);
    AplicarHojaEstilos(&grid, QStringLiteral("cxEstiloTablaMaestro"));
    const TEstiloGrid& contenido = EstiloGrid(QStringLiteral("cxStlContenidoMaestro"));
    const TEstiloGrid& seleccion = EstiloGrid(QStringLiteral("cxStlSeleccionMaestro"));
    EXPECT_EQ(grid.palette().color(QPalette::Base), ColorEstilo(contenido.Fondo));
    EXPECT_EQ(grid.palette().color(QPalette::Highlight), ColorEstilo(seleccion.Fondo));
    // Qt keeps separate colours for a window without focus; this holds the selected row's text to
    // the sheet's colour there too.
    EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::HighlightedText), ColorEstilo(seleccion.Texto));
    EXPECT_TRUE(grid.horizontalHeader()->font().bold());
    EXPECT_TRUE(grid.horizontalHeader()->styleSheet().contains(u"#1f4e79"));
    EXPECT_EQ(grid.property("hojaEstilos").toString(), u"cxEstiloTablaMaestro");

    grid.resize(360, 140);
    grid.horizontalHeader()->setStretchLastSection(true);
    // Rows count from 0: this selects "Caja por doce", so the saved picture shows a selected row
    // between two plain ones.
    grid.selectRow(1);
    grid.show();
    const QString imagen = prueba::CarpetaPrueba() + QStringLiteral("/grid.png");
    EXPECT_TRUE(grid.grab().save(imagen));

    QTreeView arbol;
    AplicarHojaEstilos(&arbol, QStringLiteral("cxEstiloArbolDetalle"));
    EXPECT_EQ(arbol.palette().color(QPalette::Base),
              ColorEstilo(EstiloGrid(QStringLiteral("cxStlContenidoDetalle")).Fondo));
    EXPECT_TRUE(arbol.header()->font().bold());
}

}  // namespace
