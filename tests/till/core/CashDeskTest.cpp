// CashDesk run as a program on a copy of the shared till install: one copy
// per machine (seen on an X server of the test's own), the start-up
// failures, and the date watchdog at midnight. Boxes are answered
// unattended (QUORVI_MENSAJES).
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/InstanciaUnica.h"
#include "platform/Registro.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

namespace {

using prueba::Instalacion;

const QString kTitulo = QStringLiteral("QUORVI CAJA POS (Punto de Venta)");
const QString kAplicacion = QStringLiteral("QUORVI Caja Voviri de Venta");
const QString kMarca = QStringLiteral("Punto de venta (Módulo Cajero)");

class CashDesk : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/instalacion"));
        temporal_ = carpeta_ + QStringLiteral("/tmp");
        QDir().mkpath(temporal_);
        const QString tiempoReal = carpeta_ + QStringLiteral("/xdg");
        QDir().mkpath(tiempoReal);
        QFile(tiempoReal).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        entorno_ = QProcessEnvironment::systemEnvironment();
        entorno_.insert(QStringLiteral("QUORVI_MENSAJES"), Mensajes());
        // The single-instance mark lives in the test's own temporary folder.
        entorno_.insert(QStringLiteral("TMPDIR"), temporal_);
        entorno_.insert(QStringLiteral("XDG_RUNTIME_DIR"), tiempoReal);
    }

    QString Mensajes() const { return carpeta_ + QStringLiteral("/mensajes.txt"); }
    QStringList LineasMensajes() const { return prueba::LineasArchivo(Mensajes()); }
    QString ArchivoMarca() const { return temporal_ + u'/' + kMarca + QStringLiteral(".lock"); }

    QProcess& Iniciar() { return procesos_.Iniciar(QStringLiteral(CASHDESK_EXE), {}, entorno_); }

    // An X server of this test's own.
    bool IniciarX() {
        if (!x_.Iniciar())
            return false;
        x_.Preparar(entorno_);
        return true;
    }
    // The names of the X server's windows that show the till's title.
    QStringList VentanasCaja() const {
        QStringList r;
        for (const QString& linea : x_.Ventanas(QStringLiteral("-tree")))
            if (linea.contains(kTitulo))
                r << linea.trimmed();
        return r;
    }
    QStringList EsperarVentanas(int cuantas) const {
        QStringList r;
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        while ((r = VentanasCaja()).size() != cuantas && !plazo.hasExpired())
            QThread::msleep(100);
        return r;
    }

    QString carpeta_;
    QString temporal_;
    Instalacion instalacion_;
    QProcessEnvironment entorno_;
    // The programs end before their X server.
    prueba::ServidorX x_;
    prueba::ProcesosPrueba procesos_;
};

TEST_F(CashDesk, UnaSolaCopiaPorEquipoYUnaMarcaHuerfanaNoEstorba) {
    QUORVI_REQUIERE(IniciarX(), "sin servidor X (Xvfb)");
    QProcess& primera = Iniciar();
    const QStringList ventanas = EsperarVentanas(1);
    ASSERT_EQ(ventanas.size(), 1) << LineasMensajes().join(u'\n').toStdString();
    EXPECT_TRUE(ventanas[0].contains(kAplicacion)) << ventanas[0].toStdString();

    // A second start ends at once, silently, and the first keeps running.
    QProcess& segunda = Iniciar();
    ASSERT_TRUE(segunda.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.exitCode(), 0);
    EXPECT_EQ(VentanasCaja().size(), 1);
    EXPECT_EQ(primera.state(), QProcess::Running);
    EXPECT_TRUE(LineasMensajes().isEmpty()) << LineasMensajes().join(u'\n').toStdString();

    // A till killed outright leaves its mark behind; the next start takes it.
    primera.kill();
    ASSERT_TRUE(primera.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_TRUE(QFileInfo::exists(ArchivoMarca()));
    EXPECT_EQ(EsperarVentanas(0).size(), 0);
    QProcess& tercera = Iniciar();
    EXPECT_EQ(EsperarVentanas(1).size(), 1);
    EXPECT_EQ(tercera.state(), QProcess::Running);
    EXPECT_TRUE(LineasMensajes().isEmpty()) << LineasMensajes().join(u'\n').toStdString();
}

// A store database another program held was reported as a missing one.
TEST_F(CashDesk, LaBaseDeLaTiendaAbiertaPorOtroProgramaSeDiceEnUsoNoFaltante) {
    // This test's embedded engine holds the file, as the back office would.
    fb::Database otro;
    otro.Open(basedatos::ConexionAdministrador({}, instalacion_.BaseTienda()));
    QProcess& p = Iniciar();
    ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(LineasMensajes(),
              QStringList{QStringLiteral("Error | ") + kBaseServidorEnUso + QStringLiteral(" | &Aceptar")});
}

TEST_F(CashDesk, SinBaseDeLaTiendaOSinClaveSoloMuestraElAvisoYTermina) {
    const std::function<void()> casos[] = {
        [&] { ASSERT_TRUE(QFile::remove(instalacion_.BaseTienda())); },
        [&] {
            plataforma::Registro r;
            ASSERT_TRUE(r.BorrarClave(kClaveRegistroCajas));
        },
    };
    for (const auto& preparar : casos) {
        preparar();
        QFile::remove(Mensajes());
        QProcess& p = Iniciar();
        ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(LineasMensajes(),
                  QStringList{QStringLiteral("Error | No existe base de datos servidor. | &Aceptar")});
        // The mark went with the program: the next start is free to run.
        EXPECT_FALSE(QFileInfo::exists(ArchivoMarca()));
        plataforma::InstanciaUnica otra(kMarca);
        qputenv("TMPDIR", temporal_.toUtf8());
        EXPECT_TRUE(otra.Tomar());
        qunsetenv("TMPDIR");
    }
}

// Regression: the till ignored SIGTERM and SIGINT (only SIGKILL ended it).
TEST_F(CashDesk, SigtermYSigintTerminanConCodigoUnoSinAvisos) {
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        QFile::remove(Mensajes());
        QProcess& p = Iniciar();
        // Still running: it opened its databases and waits at the login form.
        ASSERT_TRUE(prueba::EsperarTerminacionInstalada(p.processId()));
        ASSERT_FALSE(p.waitForFinished(3000)) << LineasMensajes().join(u'\n').toStdString();
        kill(pid_t(p.processId()), senal);
        ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(LineasMensajes().isEmpty()) << LineasMensajes().join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(ArchivoMarca()));
    }
}

// Regression: an unreadable settings store ended the till with an uncaught
// exception, and the till's and store's codes went into file names unchecked.
TEST_F(CashDesk, RegistroIlegibleOCodigosQueNoSonDigitosSoloMuestranElAviso) {
    const QString registro = qEnvironmentVariable("QUORVI_REGISTRY");
    const auto escribir = [](const QString& valor, const QString& codigo) {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        r.EscribirCadena(valor, Encriptar(codigo));
    };
    const struct {
        const char* nombre;
        std::function<void()> preparar;
        QString mensaje;
    } casos[] = {
        {"registro que es una carpeta",
         [&] {
             entorno_.insert(QStringLiteral("QUORVI_REGISTRY"), carpeta_ + QStringLiteral("/carpeta.ini"));
             QDir().mkpath(carpeta_ + QStringLiteral("/carpeta.ini"));
         },
         QStringLiteral("No se pudo leer el registro %1/carpeta.ini: es una carpeta, no un archivo.").arg(carpeta_)},
        {"caja con ruta", [&] { escribir(QStringLiteral("Caja"), QStringLiteral("a/")); },
         QStringLiteral("El código de la caja del registro no es válido (\"a/\"): solo admite dígitos.")},
        {"almacén con letras", [&] { escribir(QStringLiteral("Almacen"), QStringLiteral("x1")); },
         QStringLiteral("El código del almacén del registro no es válido (\"x1\"): solo admite dígitos.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        entorno_.insert(QStringLiteral("QUORVI_REGISTRY"), registro);
        escribir(QStringLiteral("Caja"), instalacion_.codigoCaja);
        escribir(QStringLiteral("Almacen"), instalacion_.almacen);
        c.preparar();
        QFile::remove(Mensajes());
        QProcess& p = Iniciar();
        ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(LineasMensajes(),
                  QStringList{QStringLiteral("Error | ") + c.mensaje + QStringLiteral(" | &Aceptar")});
    }
}

TEST_F(CashDesk, UnaFechaAnteriorAlUltimoMovimientoDeSalidaTermina) {
    {
        fb::Database tienda;
        tienda.Open(prueba::ConexionLocal(instalacion_.BaseTienda()));
        tienda.ExecuteImmediate(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
        tienda.ExecuteImmediate(QStringLiteral(
            "INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) VALUES ('SAL 1', '2026-03-20', 1)"));
        tienda.ExecuteImmediate(QStringLiteral(
            "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CLASE, CONTABILIZADO, CONSECUTIVO) "
            "VALUES ('SAL 1', '2026-03-20', 1, 'S', '', 1)"));
    }
    entorno_.insert(QStringLiteral("QUORVI_RELOJ"), QStringLiteral("2026-03-15T10:00:00"));
    QProcess& p = Iniciar();
    ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(LineasMensajes(),
              QStringList{QStringLiteral("Error | ") + kFechaInferiorInventario + QStringLiteral(" | &Aceptar")});
}

TEST_F(CashDesk, ALaMedianocheAvisaYTerminaSinBorrarLaCopiaDeLaVenta) {
    // The crash-safe copy of an open sale of cashier 2.
    const QStringList copias{QStringLiteral("PsM00002.tmp"), QStringLiteral("PsD00002.tmp"),
                             QStringLiteral("PsK00002.tmp"), QStringLiteral("PsB00002.tmp")};
    for (const QString& c : copias)
        ASSERT_TRUE(prueba::Escribir(instalacion_.caja + u'/' + c, "venta en curso"));
    // Twenty seconds before midnight: the start names its station file
    // for the 15th even on a slow machine, and the watchdog's second or
    // third tick finds the 16th.
    entorno_.insert(QStringLiteral("QUORVI_RELOJ"), QStringLiteral("2026-03-15T23:59:40"));
    QProcess& p = Iniciar();
    ASSERT_TRUE(p.waitForFinished(2 * prueba::kEsperaMaxima));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    QString aviso = kFechaCambiada;
    aviso.replace(u'\r', QStringLiteral("\\n"));
    EXPECT_EQ(LineasMensajes(), QStringList{QStringLiteral("Advertencia | ") + aviso + QStringLiteral(" | &Aceptar")});
    EXPECT_TRUE(QFileInfo::exists(instalacion_.caja + QStringLiteral("/BaseDeDatos/01150326.PJQ")));
    for (const QString& c : copias)
        EXPECT_TRUE(QFileInfo::exists(instalacion_.caja + u'/' + c)) << c.toStdString();
}

}  // namespace
