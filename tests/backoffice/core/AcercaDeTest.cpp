// The about box on a copy of the shared seeded store: the program's version,
// the change number read afresh from VERSION, the licensed store and NIT.
// With QUORVI_CAPTURA set (under xvfb-run) the shown box is saved there.
#include "backoffice/core/UntPsAcercaDe.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "platform/Firebird.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTimer>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The module lives as long as one test: SetUp creates it once the install has been copied, so it
// opens the copy, and TearDown releases it before the base fixture cleans up.
class AcercaDe : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        CrearDMGlobal();
    }
    void TearDown() override {
        LiberarDMGlobal();
        PruebaConMensajes::TearDown();
    }
    prueba::Instalacion inst_;
};

TEST_F(AcercaDe, MuestraLaVersionElCambioYLaTiendaAutorizada) {
    // A change applied after the module read VERSION shows too.
    {
        TDMGlobal& dm = DMGlobal();
        fb::Transaction tr(dm.IBDtbGlobal());
        // Committed before the box opens, because another transaction can see the new number only
        // then. The block ends the query and its transaction first.
        fb::Query q(dm.IBDtbGlobal(), tr, QStringLiteral("UPDATE VERSION SET CAMBIO = 4321"));
        q.ExecQuery();
        tr.Commit();
    }
    const TDatosVersion& v = DMGlobal().DatosVersion();
    ASSERT_FALSE(v.Empresa.isEmpty());
    ASSERT_FALSE(v.Nit.isEmpty());
    QStringList textos;
    bool libre = false;
    // Mostrar returns only once the box is closed, so the checks on the open box are queued
    // beforehand and run from its event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FrmPsAcercaDe, nullptr);
        TFrmPsAcercaDe* caja = FrmPsAcercaDe;
        // The flag is a local of the test and outlives the box, so the captured reference is still
        // valid when the signal arrives.
        QObject::connect(caja, &QObject::destroyed, [&] { libre = true; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(caja, prueba::kEsperaMaxima));
        EXPECT_EQ(caja->windowTitle(), QStringLiteral("Acerca de..."));
        // The labels are found by object name, and their order here is the order of the list
        // expected below.
        for (const char* n : {"LbVersionExe", "LbCambio", "LblAutoriza", "LbAlmacen"})
            textos << caja->findChild<QLabel*>(QLatin1String(n))->text();
        EXPECT_FALSE(caja->findChild<QLabel*>(QStringLiteral("ImgLogo"))->pixmap().isNull());
        if (const QString captura = qEnvironmentVariable("QUORVI_CAPTURA"); !captura.isEmpty())
            caja->grab().save(captura + QStringLiteral("/acercade.png"));
        // Escape closes the box, which lets Mostrar return. Without it the test would stay in the
        // event loop.
        QTest::keyClick(caja, Qt::Key_Escape);
    });
    TFrmPsAcercaDe::Mostrar(nullptr);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Versión Programa: ") + QStringLiteral(QUORVI_VERSION_BACKROOM),
                                   QStringLiteral("Cambio: 4321"), QStringLiteral("Se autoriza el uso a:"),
                                   v.Empresa + u'\n' + QStringLiteral("Identificación: ") + v.Nit}));
    EXPECT_TRUE(libre) << "la caja no se liberó al cerrarse";
    EXPECT_EQ(FrmPsAcercaDe, nullptr);
}

// An empty version must keep the label, with its trailing space, and add nothing after it.
TEST(TextoVersion, SinVersionQuedaSoloElRotulo) {
    EXPECT_EQ(TextoVersionPrograma(QString()), QStringLiteral("Versión Programa: "));
    EXPECT_EQ(TextoVersionPrograma(QStringLiteral("1.2.3.4")), QStringLiteral("Versión Programa: 1.2.3.4"));
}

}  // namespace
