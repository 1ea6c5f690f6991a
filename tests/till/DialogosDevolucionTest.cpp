// The return dialogs offscreen with the clock set: the CUFE box refuses an
// empty text and takes any other as typed; the invoice date goes back at
// most 1460 days and never past today.
#include "till/FrmPsEstCufeFactura.h"
#include "till/FrmPsEstFechaFacturaDevolucion.h"

#include "common/FncQuorvi.h"
#include "common/forms/QvLabel.h"
#include "common/forms/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Shows each dialog with show() instead of running it modally, so a test can click its labels
// through Pulsar and still read the result and the value from the same object afterwards. Neither
// dialog needs a till or a database here.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

using DialogosDevolucion = prueba::PruebaConMensajes;

// The dialogs' buttons are clickable labels, found by object name. The ASSERT leaves just this
// helper, so a wrong name marks the test as failed but the test carries on.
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
    // This must be an ASSERT, as front() below needs a non-empty list.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().endsWith(QStringLiteral(" | ") + kCufeRequerido)) << mensajes_.front().toStdString();
    EXPECT_TRUE(f.isVisible());
    // 304 characters with a space and a hyphen show that neither length nor format is checked.
    const QString largo = QString(300, u'a') + QStringLiteral(" x-1");
    f.findChild<QLineEdit*>(QStringLiteral("cxEdtCufe"))->setText(largo);
    Pulsar(f, "LblAceptar");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Cufe(), largo);

    TFrmPsEstCufeFactura g;
    g.show();
    Pulsar(g, "LblCancelar");
    EXPECT_EQ(g.result(), QDialog::Rejected);
}

TEST_F(DialogosDevolucion, FechaEnLosUltimos1460Dias) {
    // Fixed before the dialog is built, so its default date, its limits and hoy share one day.
    plataforma::RelojFijo reloj(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    TFrmPsEstFechaFacturaDevolucion f(QStringLiteral("FE-12"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("cxLblMode"))->text(),
              QStringLiteral("Es necesario obtener el CUFE de la factura: FE-12"));
    f.show();
    // Dates are handled as day numbers, so the limits are plain subtraction.
    const qint32 hoy = FechaAPeriodo(QDate(2026, 12, 16));
    EXPECT_EQ(f.Fecha(), hoy);
    EXPECT_EQ(f.QvFecha().ElementoActivo(), 1);
    EXPECT_EQ(f.QvFecha().FechaMinima(), hoy - 1460);
    EXPECT_EQ(f.QvFecha().FechaMaxima(), hoy);
    f.QvFecha().SetFecha(hoy - 1460);
    EXPECT_EQ(f.Fecha(), hoy - 1460);
    // One day below the minimum leaves the date at the limit.
    f.QvFecha().SetFecha(hoy - 1461);
    EXPECT_EQ(f.Fecha(), hoy - 1460);
    f.QvFecha().SetFecha(hoy + 1);
    // Accepts any outcome that is not later than today.
    EXPECT_LE(f.Fecha(), hoy);
    Pulsar(f, "LblAceptar");
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

}  // namespace
