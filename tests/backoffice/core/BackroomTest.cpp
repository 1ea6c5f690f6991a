// Backroom run as a program on a copy of the shared install, on an X server
// of the test's own: one copy per machine, the running copy brought to the
// front by a second start, and the end when the install is missing. Boxes
// are answered unattended (QUORVI_MENSAJES).
#include "backoffice/core/UntPsDmglobal.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kTitulo = QStringLiteral("QUORVI ADMINISTRADOR POS (Punto de Venta) - Versión 6.14.1.0");

class Backroom : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/instalacion"));
        ASSERT_TRUE(temporal_.isValid());
        entorno_ = QProcessEnvironment::systemEnvironment();
        entorno_.insert(QStringLiteral("QUORVI_MENSAJES"), carpeta_ + QStringLiteral("/mensajes.txt"));
        // The mark and its socket live in a short folder of the test's own.
        entorno_.insert(QStringLiteral("TMPDIR"), temporal_.path());
        entorno_.insert(QStringLiteral("XDG_RUNTIME_DIR"), temporal_.path());
    }

    QStringList LineasMensajes() const { return prueba::LineasArchivo(carpeta_ + QStringLiteral("/mensajes.txt")); }

    QProcess& Iniciar(const QString& programa = QStringLiteral(BACKROOM_EXE), const QStringList& argumentos = {}) {
        return procesos_.Iniciar(programa, argumentos, entorno_);
    }

    bool IniciarX() {
        if (!x_.Iniciar(QStringLiteral("1280x1024x24")))
            return false;
        x_.Preparar(entorno_);
        return true;
    }
    // The top-level windows, from the top down, by program.
    QStringList Ventanas() const {
        QStringList r;
        for (const QString& linea : x_.Ventanas(QStringLiteral("-children")))
            if (linea.contains(kTitulo))
                r << QStringLiteral("Backroom");
            else if (linea.contains(u"\"xmessage\""))
                r << QStringLiteral("xmessage");
        return r;
    }
    QStringList EsperarVentanas(const QStringList& esperadas) const {
        QStringList r;
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        while ((r = Ventanas()) != esperadas && !plazo.hasExpired())
            QThread::msleep(100);
        return r;
    }

    QString carpeta_;
    QTemporaryDir temporal_{QStringLiteral("/tmp/qvXXXXXX")};
    prueba::Instalacion instalacion_;
    QProcessEnvironment entorno_;
    // The programs end before their X server.
    prueba::ServidorX x_;
    prueba::ProcesosPrueba procesos_;
};

TEST_F(Backroom, UnaSegundaCopiaTraeLaPrimeraAlFrenteYTermina) {
    QUORVI_REQUIERE(IniciarX(), "sin servidor X (Xvfb)");
    QProcess& primera = Iniciar();
    ASSERT_EQ(EsperarVentanas({QStringLiteral("Backroom")}), QStringList{QStringLiteral("Backroom")})
        << LineasMensajes().join(u'\n').toStdString();
    // Another program's window covers it.
    Iniciar(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("tapa")});
    ASSERT_EQ(EsperarVentanas({QStringLiteral("xmessage"), QStringLiteral("Backroom")}),
              (QStringList{QStringLiteral("xmessage"), QStringLiteral("Backroom")}));

    QProcess& segunda = Iniciar();
    ASSERT_TRUE(segunda.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.exitCode(), 0);
    // The first copy is on top again, and still the only one.
    EXPECT_EQ(EsperarVentanas({QStringLiteral("Backroom"), QStringLiteral("xmessage")}),
              (QStringList{QStringLiteral("Backroom"), QStringLiteral("xmessage")}));
    EXPECT_EQ(primera.state(), QProcess::Running);
    EXPECT_TRUE(LineasMensajes().isEmpty()) << LineasMensajes().join(u'\n').toStdString();

    // Once the first has ended, a new start runs.
    primera.kill();
    ASSERT_TRUE(primera.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(EsperarVentanas({QStringLiteral("xmessage")}), QStringList{QStringLiteral("xmessage")});
    QProcess& tercera = Iniciar();
    EXPECT_EQ(EsperarVentanas({QStringLiteral("Backroom"), QStringLiteral("xmessage")}),
              (QStringList{QStringLiteral("Backroom"), QStringLiteral("xmessage")}));
    EXPECT_EQ(tercera.state(), QProcess::Running);
}

TEST_F(Backroom, SinLaInstalacionAvisaYTerminaSinVentana) {
    {
        plataforma::Registro r;
        ASSERT_TRUE(r.BorrarClave(kClaveRegistroAdministrador));
    }
    entorno_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess& p = Iniciar();
    ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(LineasMensajes(), QStringList{kTituloBackroom + QStringLiteral(" | ") + kMensajeNoInstalado +
                                            QStringLiteral(" | &Aceptar")});
}

}  // namespace
