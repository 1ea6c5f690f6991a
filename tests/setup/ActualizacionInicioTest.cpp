// The start-up update of the back office and the till (ActualizarBaseDatos)
// on real databases, its progress window offscreen.
#include "setup/ActualizacionInicio.h"
#include "setup/Actualizador.h"
#include "setup/FrmPsActualizacion.h"

#include "common/ClavesRegistro.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <memory>

namespace {

using plataforma::Registro;
using prueba::Base;
using prueba::Instalacion;

// The tests below need a QApplication: Ventanas installs its filter on qApp, and
// ActualizarBaseDatos opens a real window.
QUORVI_ENTORNO(new prueba::EntornoQt);

// Counts the progress windows that show and what they held at first.
class Ventanas : public QObject {
public:
    // A filter on the application object sees the events of every widget in the main thread, so
    // the window that ActualizarBaseDatos creates internally is caught without a pointer to it.
    Ventanas() { qApp->installEventFilter(this); }
    ~Ventanas() override { qApp->removeEventFilter(this); }
    int mostradas = 0;
    QString titulo;
    QString mensaje;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The texts are read as the window shows, before later progress can replace them. Each
        // Show event counts, so a window hidden and shown again would count twice.
        if (evento->type() == QEvent::Show)
            if (auto* v = qobject_cast<TFrmPsActualizacion*>(objeto)) {
                ++mostradas;
                titulo = v->windowTitle();
                mensaje = v->LblMensaje->text();
            }
        // Returning false lets the event go on to its object; true would swallow it.
        return false;
    }
};

class Inicio : public prueba::PruebaConMensajes {
protected:
    // Runs the update of the kind on the database; the progress as
    // "<per cent> <text>".
    QStringList Correr(const QString& ruta, QChar tipo) {
        // Locals are destroyed in reverse order, so the updater goes away before the database it
        // was given.
        fb::Database db;
        db.Open(prueba::ConexionLocal(ruta));
        actualizacion::ActualizacionInicio a(db, tipo);
        QStringList avance;
        // Ejecutar runs only when Preparar returns true. An empty list therefore means that
        // nothing was pending or that a box explained why the update could not start; tests tell
        // the two apart through mensajes_. The number is filled in first, so a percent sign in the
        // text is never taken for a marker.
        if (a.Preparar())
            a.Ejecutar([&](int p, const QString& t) { avance << QStringLiteral("%1 %2").arg(p).arg(t); });
        return avance;
    }
};

TEST_F(Inicio, CadaCambioQuedaRegistradoYLaVersionSeDetieneAntesDelFallido) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.caja + QStringLiteral("/dbupdate.aqw"));

    // Four changes are pending, so each one moves the progress by a quarter, whether it succeeds
    // or fails. The closing line repeats 100.
    EXPECT_EQ(
        Correr(i.Plantilla(), u'C'),
        (QStringList{
            QStringLiteral("0 Actualizando base de datos..."), QStringLiteral("25 Ejecutando cambio 9001 (0.0.5.0)"),
            QStringLiteral("50 Falló cambio 9002 (0.0.5.0)"), QStringLiteral("75 Ejecutando cambio 9003 (0.0.5.0)"),
            QStringLiteral("100 Falló cambio 9004 (0.0.5.0)"), QStringLiteral("100 Proceso terminado")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    const QStringList registros = prueba::Cambios(i.Plantilla());
    // Each attempt leaves a row in CAMBIOS with its outcome. Only the last four are compared,
    // since the template already has rows of its own.
    EXPECT_EQ(registros.mid(registros.size() - 4),
              (QStringList{QStringLiteral("9001 Hecho 0.0.5.0"), QStringLiteral("9002 Fallo 0.0.5.0"),
                           QStringLiteral("9003 Hecho 0.0.5.0"), QStringLiteral("9004 Fallo 0.0.5.0")}));
    // Regression: VERSION moved past the failed changes, so they were never
    // tried again. It stops below the first one, and the next start tries
    // both again (9003 is skipped).
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);
    // Three changes lie above version 9001, so the total is 3, but the skipped 9003 neither
    // reports nor advances the count. The two retries therefore show 1/3 as 33 and 2/3 as 66, cut
    // down to whole numbers, and only the closing line reaches 100.
    EXPECT_EQ(Correr(i.Plantilla(), u'C'),
              (QStringList{QStringLiteral("0 Actualizando base de datos..."),
                           QStringLiteral("33 Falló cambio 9002 (0.0.5.0)"),
                           QStringLiteral("66 Falló cambio 9004 (0.0.5.0)"), QStringLiteral("100 Proceso terminado")}));
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);

    // Removes both causes of failure: 9002 writes to a table that did not exist, and 9004 repeats
    // a row of PRUEBA_UNO, whose code is now changed to 2.
    prueba::Ejecutar(i.Plantilla(), {QStringLiteral("CREATE TABLE PRUEBA_DOS (CODIGO INTEGER)"),
                                     QStringLiteral("UPDATE PRUEBA_UNO SET CODIGO = 2")});
    EXPECT_EQ(Correr(i.Plantilla(), u'C'), (QStringList{QStringLiteral("0 Actualizando base de datos..."),
                                                        QStringLiteral("33 Ejecutando cambio 9002 (0.0.5.0)"),
                                                        QStringLiteral("66 Ejecutando cambio 9004 (0.0.5.0)"),
                                                        QStringLiteral("100 Proceso terminado")}));
    // With no failure left, the version passes the already applied 9003 and reaches the last
    // change.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9004);
    EXPECT_TRUE(Correr(i.Plantilla(), u'C').isEmpty());
}

TEST_F(Inicio, UnCambioYaRegistradoSeSaltaPeroLaVersionLoPasa) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.caja + QStringLiteral("/dbupdate.aqw"));
    // The new table lets 9002 succeed, so no failure holds the version back. The planted row marks
    // 9004 as done although it never ran here; without that row it would be tried and would fail
    // as a repeated row.
    prueba::Ejecutar(i.Plantilla(), {QStringLiteral("CREATE TABLE PRUEBA_DOS (CODIGO INTEGER)"),
                                     QStringLiteral("INSERT INTO CAMBIOS VALUES (9004, 'Hecho', '0.0.5.0')")});

    const QStringList avance = Correr(i.Plantilla(), u'C');
    // A skipped change gives no progress line at all.
    EXPECT_EQ(avance.filter(QStringLiteral("9004")), QStringList{});
    EXPECT_EQ(avance.last(), QStringLiteral("100 Proceso terminado"));
    // A change recorded as "Hecho" counts as passed, so the version reaches 9004 without running
    // it.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9004);
    EXPECT_TRUE(prueba::Cambios(i.Plantilla()).contains(QStringLiteral("9004 Hecho 0.0.5.0")));
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA_UNO")), QStringLiteral("1"));
}

// "A" and "S" both update a store database, but "S" finds its update file in the till's folder.
// "C" updates a till database and is the one kind that also receives the territorial tables.
TEST_F(Inicio, CadaClaseTomaSuListaYSoloLaCajaRecibeLasTablasTerritoriales) {
    const struct {
        char tipo;
        Base base;
        bool territorial;
    } casos[] = {
        {'A', Base::TiendaCompleta, false},
        {'S', Base::TiendaCompleta, false},
        {'C', Base::PlantillaCompleta, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Each case has its own folder, named after its kind, so the databases of one never reach
        // another.
        const Instalacion i = prueba::Instalar(carpeta_ + u'/' + QLatin1Char(c.tipo), true, QStringLiteral("C"));
        const QString programa = c.tipo == 'A' ? i.administrador : i.caja;
        const QString ruta = prueba::CopiarBase(c.base, programa + QStringLiteral("/BaseDeDatos/destino.fdb"));
        // The list that the kind must not use is emptied in this copy: CAMBIOS_CAJA for "A" and
        // "S", VERSION for "C". A run that read the wrong list would find no change and never
        // report 9001.
        prueba::CopiarBase(Base::ActualizacionPrueba, programa + QStringLiteral("/dbupdate.aqw"));
        // Only the till list would have a change for this store number.
        if (c.tipo != 'C')
            prueba::Ejecutar(programa + QStringLiteral("/dbupdate.aqw"), {QStringLiteral("DELETE FROM CAMBIOS_CAJA")});
        else
            prueba::Ejecutar(programa + QStringLiteral("/dbupdate.aqw"), {QStringLiteral("DELETE FROM VERSION")});
        const QStringList avance = Correr(ruta, QChar::fromLatin1(c.tipo));
        // 9001 is the first of four pending changes, hence 25.
        EXPECT_TRUE(avance.contains(QStringLiteral("25 Ejecutando cambio 9001 (0.0.5.0)")))
            << avance.join(u'\n').toStdString();
        EXPECT_EQ(prueba::CambioVersion(ruta), 9001);  // 9002 fails
        // RDB$RELATIONS is Firebird's own catalogue of tables. Asking it gives 0 when PAIS is
        // missing, where a query on PAIS itself would fail.
        EXPECT_EQ(
            prueba::Valor(ruta, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PAIS'")),
            c.territorial ? QStringLiteral("1") : QStringLiteral("0"));
        // CIUDAD exists in all three cases, so here the number of rows, not the presence of the
        // table, tells whether the territorial data was loaded.
        EXPECT_EQ(prueba::Valor(ruta, QStringLiteral("SELECT COUNT(*) FROM CIUDAD")),
                  c.territorial ? QStringLiteral("1122") : QStringLiteral("0"));
        if (c.territorial) {
            // The code is text with a leading zero, and the accented Í shows that the names keep
            // their characters through the load.
            EXPECT_EQ(
                prueba::Valor(ruta, QStringLiteral("SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO_DANE = '05001'")),
                QStringLiteral("MEDELLÍN"));
        }
    }
}

TEST_F(Inicio, SinModuloOSinBaseDeActualizacionAvisaYNoToca) {
    const struct {
        const char* nombre;
        char tipo;
        bool administrador;
        const char* tipoCaja;
        // False in the last case alone, so that the first two can fail only for the missing module
        // and the last only for the missing file.
        bool conBase;
        QString mensaje;
    } casos[] = {
        {"sin_caja", 'C', true, "", true, QStringLiteral("Error | No esta instalado el modulo cajero. ")},
        {"sin_administrador", 'A', false, "C", true,
         QStringLiteral("Error | No esta instalado el modulo administrador. ")},
        {"sin_base", 'C', false, "C", false,
         QStringLiteral(
             "Error | No existe la base de datos de actualización (dbupdate.aqw). No se puede hacer los cambios. ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The recorded boxes pile up across the loop; clearing them lets each case be compared
        // with its single message.
        mensajes_.clear();
        const Instalacion i = prueba::Instalar(carpeta_ + u'/' + QLatin1String(c.nombre), c.administrador,
                                               QString::fromLatin1(c.tipoCaja));
        // The target lies outside the program folders, so there is a database to hand over even
        // when the module is not installed.
        const QString ruta = prueba::CopiarBase(
            Base::PlantillaCompleta, carpeta_ + u'/' + QLatin1String(c.nombre) + QStringLiteral("/destino.fdb"));
        if (c.conBase) {
            // Both folders get the update file, whichever module is installed, so its absence
            // cannot be what stops the first two cases.
            prueba::CopiarBase(Base::ActualizacionPrueba, i.caja + QStringLiteral("/dbupdate.aqw"));
            prueba::CopiarBase(Base::ActualizacionPrueba, i.administrador + QStringLiteral("/dbupdate.aqw"));
        }
        // Read from the file beforehand, so the check holds whatever version the template comes
        // with.
        const double antes = prueba::CambioVersion(ruta);
        EXPECT_TRUE(Correr(ruta, QChar::fromLatin1(c.tipo)).isEmpty());
        EXPECT_EQ(mensajes_, QStringList{c.mensaje});
        EXPECT_EQ(prueba::CambioVersion(ruta), antes);
    }
}

TEST_F(Inicio, LaVentanaSoloSeMuestraConCambiosPendientes) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.caja + QStringLiteral("/dbupdate.aqw"));
    // Without the failing changes, which would be pending again.
    prueba::Ejecutar(i.caja + QStringLiteral("/dbupdate.aqw"),
                     {QStringLiteral("DELETE FROM CAMBIOS_CAJA WHERE CAMBIO IN (9002, 9004)")});
    // The first pass applies what is pending and the second finds nothing, so the same call must
    // then open no window.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // A new counter for each pass, so the window of the first is not counted in the second.
        Ventanas ventanas;
        {
            // The inner block ends the life of db before the version is read back from the same
            // file.
            fb::Database db;
            db.Open(prueba::ConexionLocal(i.Plantilla()));
            ActualizarBaseDatos(nullptr, db, u'C', QStringLiteral("R"));
        }
        EXPECT_EQ(ventanas.mostradas, vez == 1 ? 1 : 0);
        if (vez == 1) {
            EXPECT_EQ(ventanas.titulo, QStringLiteral("Actualizando Base de Datos"));
            EXPECT_EQ(ventanas.mensaje, QStringLiteral("Actualizando base de datos..."));
        }
        // The version takes the number of the last change applied, 9003, so the gap left by the
        // deleted 9002 does not hold it at 9001.
        EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9003);
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Inicio, ConServidorLaCajaLeeLosCambiosDelServidor) {
    QUORVI_REQUIERE_SERVIDOR();
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("C"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    // The local copy must be there, yet the changes come from the server's.
    prueba::CopiarBase(Base::Actualizacion, i.caja + QStringLiteral("/dbupdate.aqw"));
    // The registry value holds the folder and not the file, so dbupdate.aqw has to lie directly
    // inside it.
    const QString servidor = carpeta_ + QStringLiteral("/Servidor");
    prueba::CopiarBase(Base::ActualizacionPrueba, servidor + QStringLiteral("/dbupdate.aqw"));
    {
        // The values must be in place before Correr, and the block destroys the Registro object
        // first. A key that cannot be opened ends the test here, since the run would then not know
        // about the server.
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        r.EscribirCadena(QStringLiteral("Servidor"), qEnvironmentVariable("QUORVI_TEST_SERVIDOR"));
        r.EscribirCadena(QStringLiteral("BaseDatosServidor"), servidor);
    }
    const QStringList avance = Correr(i.Plantilla(), u'C');
    // 9003 belongs to the test list, which was copied only to the server's folder, so this line
    // shows which file was read. It is the third of four pending changes, hence 75.
    EXPECT_TRUE(avance.contains(QStringLiteral("75 Ejecutando cambio 9003 (0.0.5.0)")))
        << avance.join(u'\n').toStdString();
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);  // 9002 fails
}

}  // namespace
