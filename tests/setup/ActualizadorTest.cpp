// The updater's run on real databases (embedded engine): numbered changes
// with their bookkeeping, the re-run of a failed change, the start checks and
// the back office's fixed part.
#include "setup/Actualizador.h"

#include "platform/Mensajes.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using prueba::Base;
using prueba::Instalacion;

// Each test builds an install with databases copied from Base, runs the updater on it and compares
// what it reported with what the database holds. Programa makes a fresh Actualizador, and Correr
// takes one through Iniciar, Seleccionar and Actualizar. The three lists below hold the reports
// since the latest Programa call, while mensajes_, the boxes kept by the base class, is not
// emptied here: a test with several cases clears it itself.
class Actualizador : public prueba::PruebaConMensajes {
protected:
    // A new run of the program on the machine.
    std::unique_ptr<actualizacion::Actualizador> Programa(const Instalacion& i, const QString& scripts = {}) {
        // Emptied for each new program, so a test can compare a whole list after its second or
        // third run without the lines of the one before.
        proceso_.clear();
        errores_.clear();
        causas_.clear();
        auto a = std::make_unique<actualizacion::Actualizador>(i.actualiza, scripts);
        // The callbacks hold this and write into the fixture, so the returned object must not
        // outlive the test.
        a->AlProceso([this](const QString& l) { proceso_ << l; });
        a->AlErrores([this](const QString& l, const QString& causa) {
            errores_ << l;
            causas_ << causa;
        });
        return a;
    }

    // Starts, selects and runs once; false when any step failed.
    bool Correr(const Instalacion& i, const QString& programa, const QString& scripts = {}) {
        // The updater lives only inside this call, and the tests read the database after it is
        // gone. Seleccionar is not tried when Iniciar fails, nor Actualizar when Seleccionar does.
        // A false does not tell which step failed; errores_ and mensajes_ help with that.
        auto a = Programa(i, scripts);
        if (!a->Iniciar({}) || !a->Seleccionar(programa))
            return false;
        return a->Actualizar();
    }

    // errores_ and causas_ grow together: causas_[n] is the cause given with errores_[n].
    QStringList proceso_, errores_, causas_;
};

// The expected lines are built from CambiosProyecto, so the test still holds when the project
// gains changes. Each change must give a line in proceso_ and a row in CAMBIOS, and VERSION must
// end at the last one.
TEST_F(Actualizador, TiendaNuevaRecibeCadaCambioYUnaSegundaCorridaNoCambiaNada) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());

    ASSERT_TRUE(Correr(i, actualizacion::kAdministrador)) << errores_.join(u'\n').toStdString();
    QStringList esperado;
    // Row 35 is expected in CAMBIOS but has no line in proceso_, so this run does not apply it. It
    // also has commas in its version, where the rows added below have points.
    QStringList registros{QStringLiteral("35 Hecho 0,0,4,7")};
    const auto cambios = prueba::CambiosProyecto(QStringLiteral("tienda"));
    // back() below needs at least one change, and with none the run would prove nothing.
    ASSERT_FALSE(cambios.empty());
    for (const auto& c : cambios) {
        esperado << QStringLiteral("Cambio %1 %2 Hecho").arg(c.numero).arg(c.descripcion);
        registros << QStringLiteral("%1 Hecho 0.0.5.0").arg(c.numero);
    }
    esperado << QStringLiteral("Proceso terminado");
    EXPECT_EQ(proceso_, esperado);
    EXPECT_TRUE(errores_.isEmpty()) << errores_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(prueba::CambioVersion(i.BaseTienda()), cambios.back().numero);
    EXPECT_EQ(prueba::Cambios(i.BaseTienda()), registros);
    // Only the start is compared, so a time after the date does no harm.
    EXPECT_TRUE(prueba::Valor(i.BaseTienda(), QStringLiteral("SELECT FECHA_ACTUALIZACION FROM VERSION"))
                    .startsWith(QDate::currentDate().toString(Qt::ISODate)));

    // RTRIM was unknown to the store database: the change that declares it
    // and STRLEN from the engine's ib_udf reaches an existing store too.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) {
        // The bar marks where the text ends: a trimmed 'a  ' gives a|, while an untrimmed one
        // would show the blanks before the bar.
        EXPECT_EQ(prueba::Valor(i.BaseTienda(), QStringLiteral("SELECT RTRIM('a  ') || '|' FROM RDB$DATABASE")),
                  QStringLiteral("a|"));
        EXPECT_EQ(prueba::Valor(i.BaseTienda(), QStringLiteral("SELECT STRLEN('abc') FROM RDB$DATABASE")),
                  QStringLiteral("3"));
    }

    // The income statement's concepts and their values reach an existing store.
    EXPECT_EQ(prueba::Filas(i.BaseTienda(),
                            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                           "IN ('MAYOR_CONCEPTOS', 'DETALLE_CONCEPTOS') ORDER BY 1")),
              (QStringList{QStringLiteral("DETALLE_CONCEPTOS"), QStringLiteral("MAYOR_CONCEPTOS")}));

    // The second run starts with VERSION at the last change, so no change line may appear. Equal
    // snapshots show that the fixed part, which runs again, leaves the rows as they were too.
    const QStringList antes = prueba::Contenido(i.BaseTienda());
    ASSERT_TRUE(Correr(i, actualizacion::kAdministrador)) << errores_.join(u'\n').toStdString();
    EXPECT_EQ(proceso_, QStringList{QStringLiteral("Proceso terminado")});
    EXPECT_TRUE(errores_.isEmpty());
    EXPECT_EQ(prueba::Contenido(i.BaseTienda()), antes);
}

// The update database for tests brings four changes. 9001 makes PRUEBA_UNO, 9002 writes to
// PRUEBA_DOS, which does not exist yet, 9003 is a block that leaves row 1 in PRUEBA_UNO, and 9004
// repeats a key of that table. Three runs follow: one where 9002 and 9004 fail, one that finds the
// same obstacles, and one after they are gone.
TEST_F(Actualizador, CambioQueFallaNoMueveLaVersionYElSiguienteCorre) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    const double antes = prueba::CambioVersion(i.Plantilla());

    // A failed change does not stop the walk: 9003 and the closing line still come, and the
    // failures show in the false result and in errores_.
    EXPECT_FALSE(Correr(i, actualizacion::kCajaSinRed));
    EXPECT_EQ(proceso_, (QStringList{QStringLiteral("Cambio 9001 Tabla de prueba PRUEBA_UNO Hecho"),
                                     QStringLiteral("Cambio 9003 Bloque con variables Hecho"),
                                     QStringLiteral("Proceso terminado")}));
    EXPECT_EQ(errores_, (QStringList{QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe"),
                                     QStringLiteral("Fallo cambio 9004 Fila repetida")}));
    ASSERT_EQ(causas_.size(), 2);
    // The cause holds the engine's own text, so only the name it must mention is checked: the
    // missing table first, then the violated key.
    EXPECT_TRUE(causas_[0].contains(QStringLiteral("PRUEBA_DOS"))) << causas_[0].toStdString();
    EXPECT_TRUE(causas_[1].contains(QStringLiteral("PK_PRUEBA_UNO"))) << causas_[1].toStdString();
    // VERSION stops below the first failed change, though 9003 applied.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);
    const QStringList registros = prueba::Cambios(i.Plantilla());
    // Rows of earlier changes may come before these; the order by number puts the four test
    // changes last.
    EXPECT_EQ(registros.mid(registros.size() - 4),
              (QStringList{QStringLiteral("9001 Hecho 0.0.5.0"), QStringLiteral("9002 Fallo 0.0.5.0"),
                           QStringLiteral("9003 Hecho 0.0.5.0"), QStringLiteral("9004 Fallo 0.0.5.0")}));
    // The block ran with its own colons and its Latin-1 text.
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT NOMBRE FROM PRUEBA_UNO WHERE CODIGO = 1")),
              QStringLiteral("Peña: bloque"));
    EXPECT_LT(antes, 9001);

    // Regression: VERSION moved past the failed changes, so no later run
    // tried them again and the run ended well with them missing. Now the next
    // run tries them again and leaves 9003, recorded "Hecho", alone.
    EXPECT_FALSE(Correr(i, actualizacion::kCajaSinRed));
    // With VERSION at 9001 the walk meets 9002, 9003 and 9004 again. 9003 gives no line because
    // its row already says Hecho, so the closing line is all that proceso_ gets.
    EXPECT_EQ(proceso_, QStringList{QStringLiteral("Proceso terminado")});
    EXPECT_EQ(errores_, (QStringList{QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe"),
                                     QStringLiteral("Fallo cambio 9004 Fila repetida")}));
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001);

    // Once they can apply, VERSION goes over 9003 to the last change.
    prueba::Ejecutar(i.Plantilla(), {QStringLiteral("CREATE TABLE PRUEBA_DOS (CODIGO INTEGER)"),
                                     QStringLiteral("UPDATE PRUEBA_UNO SET CODIGO = 2")});
    // PRUEBA_DOS is there now, and the one row of PRUEBA_UNO moved from key 1 to key 2, which
    // frees the key that 9004 inserts. Both failed changes apply, and with 9003 already done
    // nothing holds VERSION below 9004.
    EXPECT_TRUE(Correr(i, actualizacion::kCajaSinRed)) << errores_.join(u'\n').toStdString();
    EXPECT_EQ(proceso_,
              (QStringList{QStringLiteral("Cambio 9002 Fila en una tabla que aún no existe Hecho"),
                           QStringLiteral("Cambio 9004 Fila repetida Hecho"), QStringLiteral("Proceso terminado")}));
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9004);
    // The moved row and the one that 9004 adds.
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA_UNO")), QStringLiteral("2"));
    const QStringList despues = prueba::Cambios(i.Plantilla());
    // Each change has one row for this version: the retry left Hecho where Fallo was, and no
    // second row beside it.
    EXPECT_EQ(despues.mid(despues.size() - 4),
              (QStringList{QStringLiteral("9001 Hecho 0.0.5.0"), QStringLiteral("9002 Hecho 0.0.5.0"),
                           QStringLiteral("9003 Hecho 0.0.5.0"), QStringLiteral("9004 Hecho 0.0.5.0")}));
}

// EjecutarCambio runs a single change by its number, here on the state that a failed run leaves:
// VERSION at 9001, 9003 done, 9002 and 9004 failed. The first call fails and the second succeeds
// once its table exists, both on the same open updater.
TEST_F(Actualizador, EjecutarCambioAplicaElFallidoSinRetrocederLaVersion) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    EXPECT_FALSE(Correr(i, actualizacion::kCajaSinRed));

    // Programa empties the lists, so the counts below are of EjecutarCambio alone and not of the
    // run above.
    auto a = Programa(i);
    ASSERT_TRUE(a->Iniciar({}));
    ASSERT_TRUE(a->Seleccionar(actualizacion::kCajaSinRed));
    // Still failing: logged with its cause.
    EXPECT_FALSE(a->EjecutarCambio(9002));
    ASSERT_EQ(errores_.size(), 1);
    // Here the line itself carries the cause after its description, while a whole run logs the
    // line without it and gives the cause apart, in causas_.
    EXPECT_TRUE(
        errores_[0].startsWith(QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe. Causa: ")))
        << errores_[0].toStdString();

    // Made over a second connection while a stays connected, so the retry also shows that the open
    // updater sees a table created meanwhile.
    prueba::Ejecutar(i.Plantilla(), {QStringLiteral("CREATE TABLE PRUEBA_DOS (CODIGO INTEGER)")});
    proceso_.clear();
    EXPECT_TRUE(a->EjecutarCambio(9002));
    EXPECT_EQ(proceso_, QStringList{QStringLiteral("Cambio 9002 Fila en una tabla que aún no existe Hecho")});
    EXPECT_TRUE(prueba::Cambios(i.Plantilla()).contains(QStringLiteral("9002 Hecho 0.0.5.0")));
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA_DOS")), QStringLiteral("1"));
    // VERSION goes over 9002 and the 9003 done after it, never past the
    // failed 9004 (and never back: re-running an earlier change moved it back).
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9003);
}

TEST_F(Actualizador, UnaFilaRepetidaSoloCuentaComoHechaSiElCambioYaSeHizo) {
    // A duplicate key used to count as "already applied" whatever row caused it.
    const struct {
        // hechoAntes says whether CAMBIOS already has 9004 as Hecho; aplicado is what
        // EjecutarCambio must return, error the start of the logged line, and estado a row that
        // CAMBIOS must have afterwards. The success case logs through errores_ as well, with
        // Actualizado in its line and no Fallo.
        bool hechoAntes;
        bool aplicado;
        QString error;
        QString estado;
    } casos[] = {
        {false, false, QStringLiteral("Fallo cambio 9004 Fila repetida. Causa: "),
         QStringLiteral("9004 Fallo 0.0.5.0")},
        {true, true, QStringLiteral("Cambio 9004 Fila repetida. Actualizado "), QStringLiteral("9004 Hecho 0.0.5.0")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hechoAntes);
        // An install per case, so that the second does not find the rows of the first.
        const QString carpeta = carpeta_ + (c.hechoAntes ? QStringLiteral("/hecho") : QStringLiteral("/nuevo"));
        const Instalacion i = prueba::Instalar(carpeta, false, QStringLiteral("L"));
        prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
        prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
        EXPECT_FALSE(Correr(i, actualizacion::kCajaSinRed));
        // The run above left 9004 as Fallo under 0.0.5.0. This row is a second one for the same
        // change under another version, and it alone makes the duplicate key count as done.
        if (c.hechoAntes)  // applied by an earlier release under its own version
            prueba::Ejecutar(i.Plantilla(), {QStringLiteral("INSERT INTO CAMBIOS VALUES (9004, 'Hecho', '0.0.4.7')")});
        // The run stopped VERSION at 9001 because of 9002. Once set to 9003, its value after the
        // call depends on 9004 alone: 9004 when the change counts as done, 9003 when it does not.
        prueba::Ejecutar(i.Plantilla(), {QStringLiteral("UPDATE VERSION SET CAMBIO = 9003")});

        auto a = Programa(i);
        ASSERT_TRUE(a->Iniciar({}));
        ASSERT_TRUE(a->Seleccionar(actualizacion::kCajaSinRed));
        EXPECT_EQ(a->EjecutarCambio(9004), c.aplicado);
        ASSERT_EQ(errores_.size(), 1);
        EXPECT_TRUE(errores_[0].startsWith(c.error)) << errores_[0].toStdString();
        EXPECT_TRUE(prueba::Cambios(i.Plantilla()).contains(c.estado));
        EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), c.aplicado ? 9004 : 9003);
        // In neither case may the repeated row take the place of the one that 9003 wrote.
        EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT NOMBRE FROM PRUEBA_UNO WHERE CODIGO = 1")),
                  QStringLiteral("Peña: bloque"));
    }
}

TEST_F(Actualizador, ElNumeroDeCambioSeComparaConSusDecimales) {
    // A target at change 9001.5 was compared with 9001, so the walk started at
    // 9001.5 itself and no later change ever ran.
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    // Change 9001.5 sits in the update database between 9001 and 9002, and the target below is
    // marked as having it already. It would create MEDIO, so a walk that starts one step early
    // shows as an extra line in proceso_.
    prueba::Ejecutar(
        i.Actualizacion(),
        {QStringLiteral("INSERT INTO CAMBIOS_CAJA (CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, "
                        "DESCRIPCION) VALUES (9001.5, 0, 0, 5, 0, 'CREATE TABLE MEDIO (A INTEGER)', 'Medio')")});
    // The walk skips 9001, which lies below the target's number, so the table it makes has to be
    // made here: 9003 writes to it and 9004 must fail on its key.
    prueba::Ejecutar(
        i.Plantilla(),
        {QStringLiteral("CREATE TABLE PRUEBA_UNO (CODIGO INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(30))"),
         QStringLiteral("UPDATE VERSION SET CAMBIO = 9001.5")});

    EXPECT_FALSE(Correr(i, actualizacion::kCajaSinRed));
    EXPECT_EQ(proceso_, (QStringList{QStringLiteral("Cambio 9003 Bloque con variables Hecho"),
                                     QStringLiteral("Proceso terminado")}));
    EXPECT_EQ(errores_, (QStringList{QStringLiteral("Fallo cambio 9002 Fila en una tabla que aún no existe"),
                                     QStringLiteral("Fallo cambio 9004 Fila repetida")}));
    // 9002 is the first change after 9001.5 and it fails, so VERSION stays where it was although
    // 9003 applied. 9001.5 has an exact binary form, so comparing the doubles for equality holds.
    EXPECT_EQ(prueba::CambioVersion(i.Plantilla()), 9001.5);
}

TEST_F(Actualizador, ElInicioRevisaLaBaseDeActualizacionYLaInstalacion) {
    const QString sinBase = QStringLiteral(
        "Error | No se encontro base de datos para la actualización. Verifique la "
        "ubicación del archivo");
    // A box is kept as caption, bar and text, with the \r between its two lines, and is compared
    // whole.
    const QString fueraDeLugar = QStringLiteral(
        "Error | Este programa solo corre en el directorio de instalación.\r"
        "Por favor dirijase a este directorio y ejecutese de nuevo");
    // Each row is an install and a start: administrador and tipoCaja go to Instalar, argumento to
    // Iniciar, and the last three fields are what must come out. Type C offers kCajaEnRed, L
    // offers kCajaSinRed and - offers no till. The argument C adds kAdministrador even on an
    // install made without it, as in caja_con_C; in caja_de_otro_tipo it is the one program
    // offered. A missing update database or library leaves the list empty and gives one box.
    const struct {
        const char* nombre;
        bool administrador;
        const char* tipoCaja;
        bool conBase;
        bool conBiblioteca;
        const char* argumento;
        bool inicia;
        QStringList programas;
        QStringList mensajes;
    } casos[] = {
        {"sin_base", true, "", false, true, "", false, {}, {sinBase}},
        {"sin_biblioteca", false, "C", true, false, "", false, {}, {fueraDeLugar}},
        {"administrador", true, "", true, true, "", true, {actualizacion::kAdministrador}, {}},
        {"ambos", true, "C", true, true, "", true, {actualizacion::kAdministrador, actualizacion::kCajaEnRed}, {}},
        {"caja_con_C",
         false,
         "L",
         true,
         true,
         "C",
         true,
         {actualizacion::kAdministrador, actualizacion::kCajaSinRed},
         {}},
        {"caja_sin_argumento", false, "L", true, true, "", true, {actualizacion::kCajaSinRed}, {}},
        {"caja_de_otro_tipo", false, "-", true, true, "C", true, {actualizacion::kAdministrador}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The boxes of one case must not count in the next, and Programa does not clear this list.
        mensajes_.clear();
        const Instalacion i = prueba::Instalar(carpeta_ + u'/' + QLatin1String(c.nombre), c.administrador,
                                               QString::fromLatin1(c.tipoCaja));
        if (c.conBase)
            prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
        // The start knows an install folder by this library in the till's folder. Without it the
        // program says that it is out of place, even with the update database there.
        if (!c.conBiblioteca)
            QFile::remove(i.caja + QStringLiteral("/libZvqEncripta.so"));
        auto a = Programa(i);
        EXPECT_EQ(a->Iniciar(QString::fromLatin1(c.argumento)), c.inicia);
        // A refused start offers nothing, so the list must be empty as well.
        EXPECT_EQ(a->Programas(), c.programas);
        EXPECT_EQ(mensajes_, c.mensajes);
        // This answers for the update database alone: in sin_biblioteca it is true although the
        // start is refused.
        EXPECT_EQ(a->HayBaseActualizacion(), c.conBase);
    }
}

TEST_F(Actualizador, LaSeleccionDelAdministrador) {
    const struct {
        // conTransfiere and conTSer make the folders TransfiereSer and TSer. Selecting
        // kAdministrador renames the first to the second, with one box before and one after:
        // success in renombra, an error in no_renombra, where TSer already exists. A failed rename
        // does not keep the store from opening, so abre follows conTienda in each case.
        const char* nombre;
        bool conTienda;
        bool conTransfiere;
        bool conTSer;
        bool abre;
        QStringList mensajes;  // before any engine error
    } casos[] = {
        {"renombra",
         true,
         true,
         false,
         true,
         {QStringLiteral("Información | Se cambiará el directorio de transferencia"),
          QStringLiteral("Información | Cambio exitoso")}},
        {"sin_transfiere", true, false, false, true, {}},
        {"no_renombra",
         true,
         true,
         true,
         true,
         {QStringLiteral("Información | Se cambiará el directorio de transferencia"),
          QStringLiteral(
              "Error | Error al intentar cambiar el directorio\rRenombre: %1/Admin/TransfiereSer\rPor:%1/Admin/TSer")}},
        {"sin_tienda", false, false, false, false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes_.clear();
        const QString carpeta = carpeta_ + u'/' + QLatin1String(c.nombre);
        const Instalacion i = prueba::Instalar(carpeta, true, {});
        prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
        if (c.conTienda)
            prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
        if (c.conTransfiere)
            QDir().mkpath(i.administrador + QStringLiteral("/TransfiereSer"));
        if (c.conTSer) {
            // The file inside matters: on POSIX systems a rename can take the place of an empty
            // folder, but not of one that holds something.
            QDir().mkpath(i.administrador + QStringLiteral("/TSer"));
            QFile f(i.administrador + QStringLiteral("/TSer/archivo.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        auto a = Programa(i);
        ASSERT_TRUE(a->Iniciar({}));
        EXPECT_EQ(a->Seleccionar(actualizacion::kAdministrador), c.abre);
        EXPECT_EQ(a->Conectado(), c.abre);
        QStringList esperados;
        // Only texts with a %1 go through arg, which prints a warning when it finds no marker.
        // Both %1 of the rename error get the same folder.
        for (const QString& m : c.mensajes)
            esperados << (m.contains(QLatin1String("%1")) ? m.arg(carpeta) : m);
        // The known boxes come first. A store that does not open adds just one more, with the
        // engine's own text, so only the caption of that one is checked below.
        EXPECT_EQ(mensajes_.mid(0, esperados.size()), esperados);
        if (!c.abre) {
            ASSERT_EQ(mensajes_.size(), esperados.size() + 1);
            EXPECT_TRUE(mensajes_.last().startsWith(QStringLiteral("Error | "))) << mensajes_.last().toStdString();
        } else {
            EXPECT_EQ(mensajes_.size(), esperados.size());
        }
        // TSer is there after a rename or when the case made it itself: sin_transfiere and
        // sin_tienda end without it.
        EXPECT_EQ(QFileInfo::exists(i.administrador + QStringLiteral("/TSer")), c.conTransfiere || c.conTSer);
        // The auxiliary database appears whether or not the store opens.
        EXPECT_TRUE(QFileInfo::exists(i.administrador + QStringLiteral("/BaseDeDatos/QVCOPS.PJQ")));
    }
}

TEST_F(Actualizador, CreaVersionYCambiosCuandoLaTiendaNoLosTiene) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    // Both tables go, so the updater finds nothing in the store that tells its version.
    prueba::Ejecutar(i.BaseTienda(), {QStringLiteral("DROP TABLE VERSION"), QStringLiteral("DROP TABLE CAMBIOS")});
    auto a = Programa(i);
    ASSERT_TRUE(a->Iniciar({}));
    // Seleccionar alone has to make the tables: Actualizar is not called in this test.
    ASSERT_TRUE(a->Seleccionar(actualizacion::kAdministrador));
    const basedatos::VersionDestino v = a->LeerVersion();
    EXPECT_EQ(v.version, QStringLiteral("0.0.1.0"));
    EXPECT_EQ(v.cambio, 1);
    EXPECT_EQ(v.fecha, QDate::currentDate());
    EXPECT_EQ(prueba::Cambios(i.BaseTienda()), QStringList{QStringLiteral("1 Hecho 0,0,1,0")});
}

TEST_F(Actualizador, LaParteFijaReparaUnaVezYNoPierdeFotos) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    // Each statement prepares a value checked after the run: a FORMATO_NOTA_CREDITO of 0, a
    // counter with leading zeros and an empty one, a photo, accounts for SB but none for EB, and
    // menu options under parents 100 and 201. Of the customers, 100 and 500 have their city by
    // number, 200 already has the DIVIPOLA code, 300 has the shop's own city and 400 a number
    // found in no list.
    prueba::Ejecutar(
        i.BaseTienda(),
        {
            QStringLiteral("UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = 0, CONSECUTIVO_COTIZACION = '0012', "
                           "CONSECUTIVO_SEPARACION = ''"),
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('01', 'ASEO')"),
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('02', 'LACTEOS')"),
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, FOTO) "
                           "VALUES (1, 1, 'JABON', '01', 'imagen-del-jabon')"),
            // A city of the shop's own without a DIVIPOLA code, beside the
            // published ones the territorial step brings: MEDELLÍN is number
            // 557 there and CALI 152.
            QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) VALUES ('X', '1200', "
                           "'SIN CODIGO', '')"),
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CIUDAD) VALUES ('100', '557')"),
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CIUDAD) VALUES ('200', '05001')"),
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CIUDAD) VALUES ('300', '1200')"),
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CIUDAD) VALUES ('400', '9999')"),
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CIUDAD) VALUES ('500', '152')"),
            QStringLiteral(
                "INSERT INTO LISTA_DOCUMENTOS (TIPO, TIPO_DOCUMENTO, NOMBRE) VALUES ('EB', 'EB', 'ENTRADA')"),
            QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, TIPO_DOCUMENTO, NOMBRE) VALUES ('SB', 'SB', 'SALIDA')"),
            QStringLiteral("INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO) VALUES ('01', 'SB', "
                           "'1435', '6135')"),
            QStringLiteral(
                "INSERT INTO MENUPRINCIPAL (NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION) VALUES (150, 100, 'VIEJA')"),
            QStringLiteral(
                "INSERT INTO MENUPRINCIPAL (NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION) VALUES (231, 201, 'NUEVA')"),
            QStringLiteral("INSERT INTO MENUUSR (NUMERO_OPCION, OPCION_PADRE, USUARIO) VALUES (150, 100, 1)"),
        });

    ASSERT_TRUE(Correr(i, actualizacion::kAdministrador)) << errores_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // What the run must make of that data. Format 0 becomes 1015, '0012' becomes 12 and the empty
    // counter stays empty. Cities 557 and 152 turn into the codes 05001 and 76001, while 05001,
    // 1200 and 9999 stay. The 1123 cities are the 1122 of the list plus the shop's own. EB gets a
    // row with debit 0 for each of the two classifications, and SB keeps the one it had. Option
    // 150 goes together with its MENUUSR row, and 231 stays.
    const struct {
        const char* consulta;
        const char* valor;
    } esperados[] = {
        {"SELECT FORMATO_NOTA_CREDITO FROM ALMACEN", "1015"},
        {"SELECT CONSECUTIVO_COTIZACION FROM ALMACEN", "12"},
        {"SELECT CONSECUTIVO_SEPARACION FROM ALMACEN", ""},
        {"SELECT CAST(FOTO AS VARCHAR(40)) FROM PRODUCTO", "imagen-del-jabon"},
        {"SELECT CIUDAD FROM CLIENTE WHERE IDENTIFICACION = '100'", "05001"},
        {"SELECT CIUDAD FROM CLIENTE WHERE IDENTIFICACION = '200'", "05001"},
        {"SELECT CIUDAD FROM CLIENTE WHERE IDENTIFICACION = '300'", "1200"},
        {"SELECT CIUDAD FROM CLIENTE WHERE IDENTIFICACION = '400'", "9999"},
        {"SELECT CIUDAD FROM CLIENTE WHERE IDENTIFICACION = '500'", "76001"},
        {"SELECT (SELECT COUNT(*) FROM DEPARTAMENTO) || ' ' || (SELECT COUNT(*) FROM CIUDAD) FROM RDB$DATABASE",
         "33 1123"},
        {"SELECT LIST(CLASIFICACION || ':' || DEBITO, ',') FROM (SELECT * FROM CUENTA_DOCUMENTO WHERE TIPO = 'EB' "
         "ORDER BY CLASIFICACION)",
         "01:0,02:0"},
        {"SELECT COUNT(*) FROM CUENTA_DOCUMENTO WHERE TIPO = 'SB'", "1"},
        {"SELECT LIST(CODIGO_ACT_ECONOMICA, ',') FROM (SELECT * FROM RETE_CREE ORDER BY 1)", "10,81,82,90"},
        {"SELECT NOMBRE_ACT_ECONOMICA FROM RETE_CREE WHERE CODIGO_ACT_ECONOMICA = 81",
         "Personas Naturales sin Actividad Económica"},
        {"SELECT LIST(NUMERO_OPCION, ',') FROM MENUPRINCIPAL", "231"},
        {"SELECT COUNT(*) FROM MENUUSR", "0"},
        {"SELECT PAI_NOMBRE FROM PAIS WHERE PAI_CODIGO = '169'", "COLOMBIA"},
    };
    // The expected text is read as UTF-8 because of the accent in Económica; the queries are plain
    // ASCII, so Latin-1 does for them.
    for (const auto& e : esperados)
        EXPECT_EQ(prueba::Valor(i.BaseTienda(), QString::fromLatin1(e.consulta)), QString::fromUtf8(e.valor))
            << e.consulta;

    // Regression: the fixed part emptied PRODUCTO.FOTO and rewrote customers'
    // cities on every run; a photo loaded after the first run must stay too.
    prueba::Ejecutar(i.BaseTienda(), {QStringLiteral("UPDATE PRODUCTO SET FOTO = 'otra-foto'")});
    // Taken after the new photo, so equal snapshots cover it together with the customers, accounts
    // and menus that the first run changed.
    const QStringList antes = prueba::Contenido(i.BaseTienda());
    ASSERT_TRUE(Correr(i, actualizacion::kAdministrador)) << errores_.join(u'\n').toStdString();
    EXPECT_EQ(prueba::Contenido(i.BaseTienda()), antes);
}

// Runs the fixed part with the scripts of datos/mecanica in place of the built-in ones. In this
// set reafectacion.sql fails on a table that does not exist, which shows how a failing script is
// handled among steps that work.
TEST_F(Actualizador, MecanicaDeLaParteFija) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    const QString scripts =
        prueba::ScriptsConCambios(carpeta_ + QStringLiteral("/scripts"), QStringLiteral("mecanica"));
    // Format 1015 is the user's own and must survive with its name. The activity 5000 with a
    // percentage of 0 is there for the last query below, where the percentage has to be 0.8.
    QStringList datos = {
        QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, CODIGO_USUARIO) VALUES (1015, 'PROPIO', 1)"),
        QStringLiteral("UPDATE ALMACEN SET ACTIVIDAD_CREE = 5000, PORCENTAJE_CREE = 0"),
    };
    // Nine options under old parents: the renumbering runs.
    for (int n = 101; n <= 109; ++n)
        datos << QStringLiteral(
                     "INSERT INTO MENUPRINCIPAL (NUMERO_OPCION, OPCION_PADRE, NOMBRE_OPCION) "
                     "VALUES (%1, 100, 'VIEJA')")
                     .arg(n);
    prueba::Ejecutar(i.BaseTienda(), datos);

    // The same checks hold after both runs: the second may not add formats or layouts again, and
    // the script that failed is tried and logged once more.
    for (int corrida = 1; corrida <= 2; ++corrida) {
        SCOPED_TRACE(corrida);
        // The failing script is rolled back and logged; the steps after it run.
        EXPECT_FALSE(Correr(i, actualizacion::kAdministrador, scripts));
        EXPECT_EQ(errores_, QStringList{QStringLiteral("Fallo script reafectacion.sql")});
        ASSERT_EQ(causas_.size(), 1);
        EXPECT_TRUE(causas_[0].contains(QStringLiteral("TABLA_QUE_NO_EXISTE"))) << causas_[0].toStdString();
        // value() gives an empty string for an index out of range, so with an empty proceso_ the
        // comparison fails and the test process goes on.
        EXPECT_EQ(proceso_.value(proceso_.size() - 1), QStringLiteral("Proceso terminado"));
        // Formats 1000 to 1014 are added beside the user's 1015, which keeps its name and
        // therefore has no count in FORMAS. The nine old menu options give way to the single
        // option 4200.
        const struct {
            const char* consulta;
            const char* valor;
        } esperados[] = {
            {"SELECT LIST(CODIGO || ':' || NOMBRE, ',') FROM (SELECT * FROM FORMATOS ORDER BY CODIGO)",
             "1000:SUGERIDO FACTURA MOSTRADOR,1001:SUGERIDO ARQUEO,1002:SUGERIDO BONO,1003:SUGERIDO RECIBO ABONO "
             "CUADERNO,1004:SUGERIDO FACTURA DISTRIBUIDOR,1005:SUGERIDO COTIZACION,1006:SUGERIDO CONTROL ENTREGAS "
             "DIST,1007:SUGERIDO RETIRO PARCIAL,1008:SUGERIDO DEVOLUCION FACTURA,1009:SUGERIDO CONTROL ENTREGAS "
             "MOST,1010:SUGERIDO FACTURA DIS. CREDITO,1011:SUGERIDO RECIBO CARTERA,1012:SUGERIDO RECIBO CAJA "
             "ANTICIPO,1013:SUGERIDO SEPARACION ARTICULOS,1014:SUGERIDO TICKET,1015:PROPIO"},
            // The suggested layouts come once, with their objects, and a second run adds none.
            {"SELECT COUNT(*) FROM FORMAS WHERE CODIGO BETWEEN 1000 AND 1009", "295"},
            // The user's own 1015 keeps the suggested one out.
            {"SELECT LIST(CODIGO || ':' || N, ',') FROM (SELECT CODIGO, COUNT(*) N FROM FORMAS WHERE CODIGO "
             "BETWEEN 1010 AND 1015 GROUP BY CODIGO ORDER BY CODIGO)",
             "1010:55,1011:40,1012:36,1013:46,1014:23"},
            {"SELECT B FROM GENERA_ASIENTO_DETALLADO(21)", "42"},
            {"SELECT LIST(NUMERO_OPCION, ',') FROM MENUPRINCIPAL", "4200"},
            {"SELECT PORCENTAJE_CREE FROM ALMACEN", "0.8"},
        };
        for (const auto& e : esperados)
            EXPECT_EQ(prueba::Valor(i.BaseTienda(), QString::fromLatin1(e.consulta)), QString::fromUtf8(e.valor))
                << e.consulta;
    }
}

TEST_F(Actualizador, UnaSentenciaSinGuardaQueFallaTerminaLaCorridaConSuError) {
    const Instalacion i = prueba::Instalar(carpeta_, true, {});
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    // The fixed part rewrites this counter as a number, as '0012' becomes 12 in
    // LaParteFijaReparaUnaVezYNoPierdeFotos. COT-1 has no numeric value, so that statement fails.
    prueba::Ejecutar(i.BaseTienda(), {QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = 'COT-1'")});
    EXPECT_FALSE(Correr(i, actualizacion::kAdministrador));
    // After a failed change or script the run still goes on to Proceso terminado. This error ends
    // it on the spot, with one box whose text names the value that could not be used.
    EXPECT_FALSE(proceso_.contains(QStringLiteral("Proceso terminado")));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(
        mensajes_[0].startsWith(QStringLiteral("Error | No se pudo terminar la actualización de la base de datos.\r")))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("COT-1"))) << mensajes_[0].toStdString();
    EXPECT_EQ(errores_.size(), 1);
    // The failed statement leaves the shop's value as it was.
    EXPECT_EQ(prueba::Valor(i.BaseTienda(), QStringLiteral("SELECT CONSECUTIVO_COTIZACION FROM ALMACEN")),
              QStringLiteral("COT-1"));
}

TEST_F(Actualizador, SoloLaCajaEnRedRecibeLasTablasTerritoriales) {
    // Both tills start from the same template; only the type given to Instalar and the program
    // selected differ.
    const struct {
        const char* tipo;
        QString programa;
        bool territorial;
    } casos[] = {
        {"C", actualizacion::kCajaEnRed, true},
        {"L", actualizacion::kCajaSinRed, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        const Instalacion i =
            prueba::Instalar(carpeta_ + u'/' + QLatin1String(c.tipo), false, QString::fromLatin1(c.tipo));
        prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
        prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
        ASSERT_TRUE(Correr(i, c.programa)) << errores_.join(u'\n').toStdString();
        // No change line is expected, since this template already stands at the project's last
        // change. What differs between the two tills therefore comes from the fixed part.
        EXPECT_EQ(proceso_, QStringList{QStringLiteral("Proceso terminado")});
        EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                              "WHERE RDB$RELATION_NAME = 'DEPARTAMENTO'")),
                  c.territorial ? QStringLiteral("1") : QStringLiteral("0"));
        // CIUDAD exists in both tills, or the count itself would fail; only its rows depend on the
        // type. 1122 is the list alone, while the store test counts 1123 because it adds a city of
        // its own.
        EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM CIUDAD")),
                  c.territorial ? QStringLiteral("1122") : QStringLiteral("0"));
    }
}

// Regression: a run ended between the territorial script's tables left PAIS
// without DEPARTAMENTO, and every later run failed on "Table PAIS already exists".
TEST_F(Actualizador, LasTablasTerritorialesSeCompletanTrasUnaCorridaInterrumpida) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("C"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    // Stands for the interrupted run: PAIS is there without rows, and DEPARTAMENTO is not.
    prueba::Ejecutar(i.Plantilla(),
                     {QStringLiteral("CREATE TABLE PAIS (PAI_CODIGO VARCHAR(3) NOT NULL, PAI_NOMBRE "
                                     "VARCHAR(60) DEFAULT '', CONSTRAINT PK_PAIS PRIMARY KEY (PAI_CODIGO))")});
    ASSERT_TRUE(Correr(i, actualizacion::kCajaEnRed)) << errores_.join(u'\n').toStdString();
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                          "WHERE RDB$RELATION_NAME = 'DEPARTAMENTO'")),
              QStringLiteral("1"));
    // LIST joins its rows with commas, so this text also proves that PAIS has exactly one.
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT LIST(PAI_CODIGO || ' ' || PAI_NOMBRE) FROM PAIS")),
              QStringLiteral("169 COLOMBIA"));
    // Once complete, a run leaves the tables alone.
    ASSERT_TRUE(Correr(i, actualizacion::kCajaEnRed)) << errores_.join(u'\n').toStdString();
    // A second writing of the list would show here as another row or as a failed run.
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT COUNT(*) FROM PAIS")), QStringLiteral("1"));
}

// A run cut short after the tables were made leaves DEPARTAMENTO without
// rows: the next run writes them all, and a run after that changes nothing.
TEST_F(Actualizador, UnDepartamentoSinFilasEsUnaCorridaInterrumpida) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("C"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    // DEPARTAMENTO is made by hand and left empty. CIUDAD gets one row whose name lacks its
    // accent, to show that a row already present neither stops the writing nor stays as it is.
    prueba::Ejecutar(i.Plantilla(),
                     {QStringLiteral("CREATE TABLE DEPARTAMENTO (DEP_CODIGO VARCHAR(2) NOT NULL, DEP_NOMBRE "
                                     "VARCHAR(60) DEFAULT '', CONSTRAINT PK_DEPARTAMENTO PRIMARY KEY (DEP_CODIGO))"),
                      QStringLiteral("INSERT INTO CIUDAD (CODIGO, NOMBRE, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) "
                                     "VALUES ('05001', 'MEDELLIN', '557', 'MEDELLIN', '05001')")});
    ASSERT_TRUE(Correr(i, actualizacion::kCajaEnRed)) << errores_.join(u'\n').toStdString();
    // One line with the row counts of PAIS, DEPARTAMENTO and CIUDAD. The city put in by hand is
    // 05001, which the list has too, so 1122 also means that it is not there twice.
    const QString conteos = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM PAIS) || ' ' || (SELECT COUNT(*) FROM DEPARTAMENTO) "
        "|| ' ' || (SELECT COUNT(*) FROM CIUDAD) FROM RDB$DATABASE");
    EXPECT_EQ(prueba::Valor(i.Plantilla(), conteos), QStringLiteral("1 33 1122"));
    // The row a cut-short run left is written as the list has it.
    EXPECT_EQ(prueba::Valor(i.Plantilla(), QStringLiteral("SELECT CIU_NOMBRE FROM CIUDAD WHERE CODIGO = '05001'")),
              QStringLiteral("MEDELLÍN"));
    // This time DEPARTAMENTO has its rows, so the next run must take the tables as complete and
    // write nothing.
    const QStringList antes = prueba::Contenido(i.Plantilla());
    ASSERT_TRUE(Correr(i, actualizacion::kCajaEnRed)) << errores_.join(u'\n').toStdString();
    EXPECT_EQ(prueba::Contenido(i.Plantilla()), antes);
}

TEST_F(Actualizador, LaBaseEnUsoEsLaDelDia) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    // The day's file is named by the till's code and the current date as day, month and two-digit
    // year. The updater looks for it by itself, so the name made here must match the one it
    // builds.
    const QString delDia = i.caja + QStringLiteral("/BaseDeDatos/%1%2.PJQ")
                                        .arg(i.codigoCaja, QDate::currentDate().toString(QStringLiteral("ddMMyy")));
    prueba::CopiarBase(Base::PlantillaCompleta, delDia);

    auto a = Programa(i);
    ASSERT_TRUE(a->Iniciar({}));
    ASSERT_TRUE(a->Seleccionar(actualizacion::kCajaSinRed));
    // After Seleccionar the target is the template; the day's file is used once
    // UsarBaseEnUso(true) asks for it.
    EXPECT_EQ(a->RutaDestino(), i.Plantilla());
    ASSERT_TRUE(a->UsarBaseEnUso(true));
    EXPECT_EQ(a->RutaDestino(), delDia);
    // False because the test changes 9002 and 9004 fail, as in
    // CambioQueFallaNoMueveLaVersionYElSiguienteCorre. What counts here is where 9001 landed: in
    // the day's file and not in the template.
    EXPECT_FALSE(a->Actualizar());
    EXPECT_EQ(prueba::CambioVersion(delDia), 9001);
    EXPECT_LT(prueba::CambioVersion(i.Plantilla()), 9001);
    ASSERT_TRUE(a->UsarBaseEnUso(false));
    EXPECT_EQ(a->RutaDestino(), i.Plantilla());

    // A day without its station file: the error box, and nothing is offered.
    QFile::remove(delDia);
    // Cleared so that the count below is of the failed switch alone.
    mensajes_.clear();
    EXPECT_FALSE(a->UsarBaseEnUso(true));
    // A failed switch does not fall back to the template that was open before: no connection is
    // left.
    EXPECT_FALSE(a->Conectado());
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | "))) << mensajes_[0].toStdString();
}

}  // namespace
