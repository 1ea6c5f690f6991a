// The return dialogs offscreen with the clock set: the CUFE box refuses an
// empty text and takes any other as typed; the invoice date goes back at
// most 1460 days and never past today.
#include "till/einvoice/FrmPsEstCufeFactura.h"
#include "till/returns/CargaDevolucion.h"
#include "till/returns/FrmPsEstDevolucionParcial.h"
#include "till/returns/FrmPsEstFechaFacturaDevolucion.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/QvLabel.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using DialogosDevolucion = prueba::PruebaConMensajes;

// The assertion is fatal only for this helper: when no label has that object name it returns
// without clicking and the calling test runs on. The object name is added to the failure so that
// the missing label can be told apart.
void Pulsar(QWidget& forma, const char* etiqueta) {
    auto* l = forma.findChild<datos::TQvLabel*>(QString::fromLatin1(etiqueta));
    ASSERT_NE(l, nullptr) << etiqueta;
    QTest::mouseClick(l, Qt::LeftButton);
}

TEST_F(DialogosDevolucion, CufeVacioRechazadoCualquierTextoAceptado) {
    TFrmPsEstCufeFactura f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("CUFE Factura"));
    f.show();
    Pulsar(f, "LblAceptar");
    ASSERT_EQ(mensajes_.size(), 1);
    // Only the end of the recorded entry is compared, so the title in front of " | " is left open.
    EXPECT_TRUE(mensajes_.front().endsWith(QStringLiteral(" | ") + kCufeRequerido)) << mensajes_.front().toStdString();
    EXPECT_TRUE(f.isVisible());
    // 304 characters with a space and a dash inside: a length limit, a format check or a clean-up
    // of the text would make the final comparison with Cufe() fail.
    const QString largo = QString(300, u'a') + QStringLiteral(" x-1");
    f.findChild<QLineEdit*>(QStringLiteral("cxEdtCufe"))->setText(largo);
    Pulsar(f, "LblAceptar");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Cufe(), largo);

    // A second dialog, because the first has already been closed with Accepted.
    TFrmPsEstCufeFactura g;
    g.show();
    Pulsar(g, "LblCancelar");
    EXPECT_EQ(g.result(), QDialog::Rejected);
}

TEST_F(DialogosDevolucion, FechaEnLosUltimos1460Dias) {
    // Declared before the dialog so that the fixed date is in force while the dialog is built, and
    // still is when it is destroyed.
    plataforma::RelojFijo reloj(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    TFrmPsEstFechaFacturaDevolucion f(QStringLiteral("FE-12"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("cxLblMode"))->text(),
              QStringLiteral("Es necesario obtener el CUFE de la factura: FE-12"));
    f.show();
    // Dates are compared as day numbers, so subtracting 1460 counts days, not calendar years: from
    // 16 December 2026 it gives 17 December 2022, since 29 February 2024 lies between.
    const qint32 hoy = FechaAPeriodo(QDate(2026, 12, 16));
    EXPECT_EQ(f.Fecha(), hoy);
    EXPECT_EQ(f.QvFecha().ElementoActivo(), 1);
    EXPECT_EQ(f.QvFecha().FechaMinima(), hoy - 1460);
    EXPECT_EQ(f.QvFecha().FechaMaxima(), hoy);
    f.QvFecha().SetFecha(hoy - 1460);
    EXPECT_EQ(f.Fecha(), hoy - 1460);
    f.QvFecha().SetFecha(hoy - 1461);
    EXPECT_EQ(f.Fecha(), hoy - 1460);
    // Only the upper bound is checked here: the control may keep the earlier date or move to
    // today.
    f.QvFecha().SetFecha(hoy + 1);
    EXPECT_LE(f.Fecha(), hoy);
    Pulsar(f, "LblAceptar");
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(DialogosDevolucion, ParcialTopesKitYTeclaEnter) {
    datos::TClientDataSet ds;
    DefinirCdsDevolucion(ds);
    // Each row serves one case, and its position is the index later given to valor(): 0 is typed
    // above its balance, 1 is a kit returned in part, 2 gets a negative and then an emptied value,
    // 3 is never edited.
    struct Fila {
        const char* texto;
        const char* tipo;
        double saldo;
    } filas[] = {{"JABON", "N", 3}, {"KIT", "K", 2}, {"CREMA", "N", 4}, {"KIT 2", "K", 1}};
    // CANTIDAD and SALDO are equal, as if nothing had been returned before. ADEVOLVER is left
    // unset, which the last check on row 3 relies on.
    for (const Fila& f : filas) {
        ds.Append();
        ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QString::fromLatin1(f.texto));
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(QString::fromLatin1(f.tipo));
        ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(f.saldo);
        ds.FieldByName(QStringLiteral("SALDO")).SetAsFloat(f.saldo);
        ds.Post();
    }
    // Appending left the cursor on the last row; the first keys typed below are meant for row 0.
    ds.First();
    TFrmPsEstNotaParcial f(ds);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Devolución Parcial"));
    f.show();
    datos::TDBCaptura* grid = f.Grid();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, prueba::kEsperaMaxima));
    ASSERT_TRUE(f.focusWidget() == grid || f.focusWidget() == grid->InplaceEditor());
    // Reads by row number, not through the current record, so a row can be checked after Enter has
    // moved the cursor on.
    auto valor = [&ds](int fila) { return ds.ValorRegistro(fila, ds.IndiceCampo(QStringLiteral("ADEVOLVER"))); };
    // Selecting everything first makes the typed text replace the value in the cell instead of
    // being added to it.
    auto teclear = [&](const char* texto) {
        QLineEdit* e = grid->InplaceEditor();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    };
    // The key goes to the cell editor while there is one and to the grid itself otherwise.
    auto tecla = [&](Qt::Key k) {
        QTest::keyClick(grid->InplaceEditor() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid, k);
    };
    // 5 on SALDO 3 leaves 3, and Enter moves to the next row.
    teclear("5");
    tecla(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Moneda::DesdeVariant(valor(0)).ADouble(), 3);
    // Down while editing is refused; Enter confirms: a kit is returned whole.
    teclear("1");
    tecla(Qt::Key_Down);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.back().endsWith(kMensajeSalirEdicion)) << mensajes_.back().toStdString();
    // Nothing may have been stored by the refused key: the value is either still unset or zero.
    EXPECT_FALSE(valor(1).isValid() && Moneda::DesdeVariant(valor(1)) != Moneda());
    // The 1 typed above is still in the editor; confirming it on a kit with a balance of 2 gives
    // the message and stores 2.
    tecla(Qt::Key_Return);
    ASSERT_EQ(mensajes_.size(), 2);
    EXPECT_TRUE(mensajes_.back().endsWith(kMensajeKitParcial)) << mensajes_.back().toStdString();
    EXPECT_DOUBLE_EQ(Moneda::DesdeVariant(valor(1)).ADouble(), 2);
    // -2 leaves 0; an emptied value is refused and taken as 0.
    teclear("-2");
    tecla(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Moneda::DesdeVariant(valor(2)).ADouble(), 0);
    // An emptied value is refused and taken as 0.
    tecla(Qt::Key_Up);
    mensajes_.clear();
    // Fetched again after the move, since the editor may differ from the one used on the previous
    // row.
    QLineEdit* e = grid->InplaceEditor();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    tecla(Qt::Key_Return);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_.front().endsWith(kMensajeSoloNumeros)) << mensajes_.front().toStdString();
    EXPECT_DOUBLE_EQ(Moneda::DesdeVariant(valor(2)).ADouble(), 0);
    // The kit never edited keeps its proposed (empty) value.
    EXPECT_FALSE(valor(3).isValid() && !valor(3).isNull());
    f.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

}  // namespace

namespace {

// An empty partial dialog added a blank row when its grid took the focus.
TEST_F(DialogosDevolucion, ParcialVacioSinFilasConSuTexto) {
    datos::TClientDataSet ds;
    DefinirCdsDevolucion(ds);
    TFrmPsEstDevolucionParcial f(ds);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, prueba::kEsperaMaxima));
    // Covers a second way to get a blank row: after taking the focus, the grid is also asked to
    // move down with no record below.
    QTest::keyClick(f.Grid(), Qt::Key_Down);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(f.Grid()->TextoVacio(), QStringLiteral("No hay información disponible"));
}

}  // namespace
