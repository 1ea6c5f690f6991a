// Actualiza interrupted: killed (SIGKILL) at random moments on the embedded
// engine, the engine of a server of this test's own killed in the middle of
// a change, asked to end (SIGTERM, SIGINT) during "Actualiza A" and with its
// window open; and the leftovers an engine crash leaves behind. After each
// interruption a complete run ends with the schema and VERSION of an
// uninterrupted one, and no run reports success while a change is missing.
#include "database/CambiosNumerados.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/ServidorPropio.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <ibase.h>
#include <tuple>

namespace {

using prueba::Base;
using prueba::CorridaPrograma;
using prueba::Instalacion;
using prueba::ServidorPropio;

// The till changes of the fault runs: a table with its key, many rows, an
// index built over them, a block that makes a table and a unique key over
// the rows (a long commit, and a table number a crash can leave behind), a
// column, its values, and a last table.
struct CambioFallo {
    double numero;
    const char* descripcion;
    const char* sentencia;
};
const CambioFallo kCambios[] = {
    {9101, "Tabla F_DATOS",
     "CREATE TABLE F_DATOS (ID INTEGER NOT NULL, TEXTO VARCHAR(40), CONSTRAINT PK_F_DATOS PRIMARY KEY (ID))"},
    {9102, "Filas de F_DATOS",
     "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 40000) DO BEGIN "
     "INSERT INTO F_DATOS (ID, TEXTO) VALUES (:I, 'fila ' || :I); I = I + 1; END END"},
    {9103, "Índice de F_DATOS", "CREATE DESCENDING INDEX IX_F_DATOS_TEXTO ON F_DATOS (TEXTO)"},
    {9104, "Tabla F_HIJA y llave única de F_DATOS",
     "EXECUTE BLOCK AS BEGIN "
     "EXECUTE STATEMENT 'CREATE TABLE F_HIJA (ID INTEGER NOT NULL, DATO INTEGER, CONSTRAINT PK_F_HIJA PRIMARY KEY "
     "(ID))'; "
     "EXECUTE STATEMENT 'ALTER TABLE F_DATOS ADD CONSTRAINT UQ_F_DATOS UNIQUE (TEXTO)'; END"},
    {9105, "Columna CUENTA", "ALTER TABLE F_DATOS ADD CUENTA INTEGER DEFAULT 0"},
    {9106, "Valores de CUENTA", "UPDATE F_DATOS SET CUENTA = ID * 2"},
    {9107, "Tabla F_FINAL", "CREATE TABLE F_FINAL (ID INTEGER NOT NULL, CONSTRAINT PK_F_FINAL PRIMARY KEY (ID))"},
};
constexpr int kCorridas = 10;

// What a database holds, as lines: tables, columns, indices, keys,
// procedures, triggers, the rows of each table, VERSION and CAMBIOS. Names
// the engine makes up (INTEG_n, RDB$PRIMARYn) are left out: a creation rolled
// back still uses up their numbers.
QStringList Esquema(const fb::Conexion& conexion) {
    fb::Database db;
    db.Open(conexion);
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    const auto nombre = [](const char* columna) {
        return QStringLiteral("IIF(%1 STARTING WITH 'INTEG_' OR %1 STARTING WITH 'RDB$', '*', TRIM(%1))")
            .arg(QLatin1String(columna));
    };
    const QStringList consultas = {
        QStringLiteral("SELECT 'tabla ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"),
        QStringLiteral(
            "SELECT 'columna ' || TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME) || ' ' || "
            "F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$FIELD_LENGTH, 0) || ' ' || "
            "COALESCE(F.RDB$FIELD_SCALE, 0) || ' ' || COALESCE(R.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS R "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$SYSTEM_FLAG = 0"),
        QStringLiteral(
            "SELECT 'restriccion ' || %1 || ' ' || TRIM(C.RDB$CONSTRAINT_TYPE) || ' ' || "
            "TRIM(C.RDB$RELATION_NAME) || ' ' || %2 FROM RDB$RELATION_CONSTRAINTS C "
            "WHERE C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND C.RDB$RELATION_NAME NOT STARTING WITH 'MON$'")
            .arg(nombre("C.RDB$CONSTRAINT_NAME"), nombre("COALESCE(C.RDB$INDEX_NAME, '')")),
        QStringLiteral("SELECT 'procedimiento ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        QStringLiteral("SELECT 'disparador ' || TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0) "
                       "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        QStringLiteral("SELECT 'version ' || CAMBIO FROM VERSION"),
        QStringLiteral("SELECT 'cambio ' || CAMBIO || ' ' || ESTADO || ' ' || VERSION FROM CAMBIOS"),
    };
    QStringList lineas;
    for (const QString& sql : consultas) {
        fb::Query q(db, tr, sql);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            lineas << q.FieldAt(0).AsString();
    }
    {
        // An index's columns in their order (LIST keeps none).
        fb::Query q(
            db, tr,
            QStringLiteral("SELECT 'indice ' || %1 || ' ' || TRIM(I.RDB$RELATION_NAME) || ' ' || "
                           "COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' || COALESCE(I.RDB$INDEX_INACTIVE, 0) || ' ' || "
                           "COALESCE(I.RDB$INDEX_TYPE, 0), TRIM(S.RDB$FIELD_NAME), I.RDB$INDEX_NAME FROM RDB$INDICES I "
                           "LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
                           "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")
                .arg(nombre("I.RDB$INDEX_NAME")));
        QString indice, linea;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            if (q.FieldAt(2).AsString() != indice) {
                if (!linea.isEmpty())
                    lineas << linea;
                indice = q.FieldAt(2).AsString();
                linea = q.FieldAt(0).AsString() + u' ' + q.FieldAt(1).AsString();
            } else {
                linea += u',' + q.FieldAt(1).AsString();
            }
        }
        if (!linea.isEmpty())
            lineas << linea;
    }
    QStringList tablas;
    {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            tablas << q.FieldAt(0).AsString();
    }
    for (const QString& tabla : tablas) {
        fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla));
        q.ExecQuery();
        lineas << QStringLiteral("filas %1 %2").arg(tabla, q.FieldAt(0).AsString());
    }
    if (tablas.contains(QStringLiteral("F_DATOS")) && fb::ExisteTabla(db, tr, QStringLiteral("F_DATOS"))) {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                   "'F_DATOS' AND RDB$FIELD_NAME = 'CUENTA'"));
        q.ExecQuery();
        if (q.FieldAt(0).AsInteger() > 0) {
            fb::Query suma(db, tr, QStringLiteral("SELECT SUM(CUENTA) FROM F_DATOS"));
            suma.ExecQuery();
            lineas << QStringLiteral("suma CUENTA %1").arg(suma.FieldAt(0).AsString());
        }
    }
    lineas.sort();
    return lineas;
}

// Lines one schema has and the other lacks, for a failure's message.
::testing::AssertionResult MismoEsquema(const QStringList& real, const QStringList& esperado) {
    if (real == esperado)
        return ::testing::AssertionSuccess();
    auto fallo = ::testing::AssertionFailure();
    for (const QString& l : esperado)
        if (!real.contains(l))
            fallo << "falta: " << l.toStdString() << "\n";
    for (const QString& l : real)
        if (!esperado.contains(l))
            fallo << "sobra: " << l.toStdString() << "\n";
    return fallo;
}

// A till ("Caja sin red") with its template and the fault runs' changes.
Instalacion InstalacionCaja(const QString& carpeta) {
    const Instalacion i = prueba::Instalar(carpeta, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    prueba::CopiarActualiza(i);
    fb::Database db;
    db.Open(prueba::ConexionLocal(i.Actualizacion()));
    fb::Transaction tr(db);
    db.ExecuteImmediate(tr, QStringLiteral("DELETE FROM CAMBIOS_CAJA"));
    fb::Query q(db, tr,
                QStringLiteral("INSERT INTO CAMBIOS_CAJA (CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, "
                               "DESCRIPCION) VALUES (:CAMBIO, 0, 0, 5, 0, :SENTENCIA, :DESCRIPCION)"));
    for (const CambioFallo& c : kCambios) {
        q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(c.numero);
        q.ParamByName(QStringLiteral("SENTENCIA")).SetString(QString::fromUtf8(c.sentencia));
        q.ParamByName(QStringLiteral("DESCRIPCION")).SetString(QString::fromUtf8(c.descripcion));
        q.ExecQuery();
    }
    tr.Commit();
    return i;
}

// A program this test may kill gets lock files and an engine root of its
// own (see prueba::EntornoAislado): two of them may run at once.
QProcessEnvironment Aislado(const QString& carpeta, QProcessEnvironment entorno = {}) {
    static int n = 0;
    ++n;
    return prueba::EntornoAislado(carpeta + QStringLiteral("/raiz-%1").arg(n),
                                  carpeta + QStringLiteral("/bloqueo-%1").arg(n), std::move(entorno));
}
QProcessEnvironment Aislado(const Instalacion& i, QProcessEnvironment entorno = {}) {
    return Aislado(i.carpeta, std::move(entorno));
}

struct Referencia {
    QStringList esquema;
    qint64 milisegundos = 0;
};

// The schema and the time of one uninterrupted run.
Referencia Ininterrumpida(const Instalacion& i, const QStringList& argumentos, const fb::Conexion& conexion,
                          const QProcessEnvironment& entorno = {}) {
    QElapsedTimer reloj;
    reloj.start();
    const CorridaPrograma r = prueba::CorrerActualiza(i, argumentos, entorno);
    Referencia ref{{}, reloj.elapsed()};
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    ref.esquema = Esquema(conexion);
    return ref;
}

const Referencia& ReferenciaCaja(const QString& carpeta) {
    static const Referencia ref = [&] {
        const Instalacion i = InstalacionCaja(carpeta + QStringLiteral("/referencia"));
        return Ininterrumpida(i, {QStringLiteral("C")}, prueba::ConexionLocal(i.Plantilla()));
    }();
    return ref;
}

// A fixed sequence of moments per table, so that a failure can be run again.
QRandomGenerator Azar(quint32 semilla) { return QRandomGenerator(semilla); }

class Interrupcion : public ::testing::Test {
protected:
    void SetUp() override { carpeta_ = prueba::CarpetaPrueba(); }
    QString carpeta_;
};

TEST_F(Interrupcion, ActualizaMuertoEnCualquierMomentoYLuegoCompleto) {
    const Referencia& ref = ReferenciaCaja(carpeta_);
    ASSERT_FALSE(ref.esquema.filter(QRegularExpression(QStringLiteral("^version 9107(\\.0*)?$"))).isEmpty())
        << ref.esquema.join(u'\n').toStdString();
    QRandomGenerator azar = Azar(13);
    for (int n = 0; n < kCorridas; ++n) {
        const int espera = azar.bounded(int(ref.milisegundos) + 1);
        SCOPED_TRACE(QStringLiteral("corrida %1, muerte a los %2 ms").arg(n).arg(espera).toStdString());
        const Instalacion i = InstalacionCaja(carpeta_ + QStringLiteral("/%1").arg(n));
        QProcess p;
        prueba::PrepararActualiza(p, i, {QStringLiteral("C")}, Aislado(i));
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        if (!p.waitForFinished(espera)) {
            p.kill();  // SIGKILL: the embedded engine dies with the program
            p.waitForFinished();
        }
        const CorridaPrograma muerta = prueba::Recoger(p, i);
        // A run that reported success left every change.
        if (muerta.codigo == 0) {
            EXPECT_TRUE(MismoEsquema(Esquema(prueba::ConexionLocal(i.Plantilla())), ref.esquema));
        }
        const CorridaPrograma otra = prueba::CorrerActualiza(i, {QStringLiteral("C")}, Aislado(i));
        EXPECT_EQ(otra.codigo, 0) << otra.errores.toStdString() << otra.salida.toStdString();
        EXPECT_TRUE(otra.mensajes.isEmpty()) << otra.mensajes.join(u'\n').toStdString();
        EXPECT_TRUE(MismoEsquema(Esquema(prueba::ConexionLocal(i.Plantilla())), ref.esquema));
    }
}

// The stop of the loopback server tells an engine that ran until it and
// ended cleanly on its SIGTERM from one that had died before (a crash during
// the run) or ended on a signal.
TEST_F(Interrupcion, LaParadaDelServidorDiceSiElMotorMurio) {
    const struct {
        const char* nombre;
        int senal;  // sent before the stop; 0: none
        int codigo;
        QString dicho;
    } casos[] = {
        {"detenido", 0, 0, {}},
        {"muerto antes", SIGSEGV, 1, QStringLiteral("había terminado antes de detenerlo: señal SIGSEGV")},
    };
    // Debian's 3.0 engine now and then never ends on its SIGTERM after a
    // database was attached (about one stop in 40, seen with nothing else
    // running); the stop kills it and says so. That stop is taken again,
    // on a new server: what is checked is the stop of an engine that ends.
    const QString kMotorColgado = QStringLiteral("tras SIGTERM: se terminó con KILL");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        int codigo = -1;
        QString dicho;
        for (int intento = 0; intento < 3 && (intento == 0 || dicho.contains(kMotorColgado)); ++intento) {
            ServidorPropio servidor(QStringLiteral("fbroot-parada"));
            ASSERT_GT(servidor.Pid(), 0);
            {
                const QString base = carpeta_ + QStringLiteral("/%1-%2.fdb").arg(c.senal).arg(intento);
                fb::Database db;
                db.Create(servidor.Conexion(base));
            }
            if (c.senal) {
                kill(pid_t(servidor.Pid()), c.senal);
                // The engine takes a moment to die of the signal: the stop must
                // come after it, as after a crash during a run.
                const QDeadlineTimer plazo(prueba::kEsperaMaxima);
                while (servidor.Vivo() && !plazo.hasExpired())
                    QThread::msleep(20);
                ASSERT_FALSE(servidor.Vivo());
            }
            std::tie(codigo, dicho) = servidor.Detener();
        }
        EXPECT_EQ(codigo, c.codigo) << dicho.toStdString();
        if (c.dicho.isEmpty()) {
            EXPECT_EQ(dicho, QString());
        } else {
            EXPECT_TRUE(dicho.contains(c.dicho)) << dicho.toStdString();
        }
    }
}

TEST_F(Interrupcion, MotorDelServidorMuertoEnMedioDeUnCambio) {
    ServidorPropio servidor(QStringLiteral("fbroot-fallos-") +
                            qEnvironmentVariable("QUORVI_TEST_PARTE", QStringLiteral("motor")));
    ASSERT_FALSE(servidor.Clave().isEmpty());
    const auto preparar = [&](const QString& carpeta) {
        const Instalacion i = InstalacionCaja(carpeta);
        // The accounts the updater makes on the server the first time.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, QStringLiteral("admin-fallos-1"));
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Nomina, QStringLiteral("nomina-fallos-1"));
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Publico, QStringLiteral("publico1"));
        return i;
    };
    const auto entorno = [&] {
        QProcessEnvironment e;
        e.insert(QStringLiteral("QUORVI_SERVIDOR_LOCAL"), servidor.Servidor());
        e.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        e.insert(QStringLiteral("ISC_PASSWORD"), servidor.Clave());
        return e;
    };
    const Instalacion base = preparar(carpeta_ + QStringLiteral("/referencia"));
    const Referencia ref = Ininterrumpida(base, {QStringLiteral("C")}, servidor.Conexion(base.Plantilla()), entorno());
    EXPECT_EQ(ref.esquema, ReferenciaCaja(carpeta_ + QStringLiteral("/embebida")).esquema);

    QRandomGenerator azar = Azar(29);
    for (int n = 0; n < kCorridas; ++n) {
        const int espera = azar.bounded(int(ref.milisegundos) + 1);
        SCOPED_TRACE(QStringLiteral("corrida %1, motor muerto a los %2 ms").arg(n).arg(espera).toStdString());
        const Instalacion i = preparar(carpeta_ + QStringLiteral("/%1").arg(n));
        QProcess p;
        prueba::PrepararActualiza(p, i, {QStringLiteral("C")}, Aislado(i, entorno()));
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        p.waitForFinished(espera);
        servidor.Matar();
        const CorridaPrograma cortada = prueba::Recoger(p, i, 60);
        // The program saw the engine go and said so: no crash, no success.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        servidor.Arrancar();
        if (cortada.codigo == 0) {
            EXPECT_TRUE(MismoEsquema(Esquema(servidor.Conexion(i.Plantilla())), ref.esquema));
        } else {
            EXPECT_EQ(cortada.codigo, 1) << cortada.errores.toStdString();
        }
        const CorridaPrograma otra = prueba::CorrerActualiza(i, {QStringLiteral("C")}, Aislado(i, entorno()));
        EXPECT_EQ(otra.codigo, 0) << otra.errores.toStdString() << otra.salida.toStdString();
        EXPECT_TRUE(MismoEsquema(Esquema(servidor.Conexion(i.Plantilla())), ref.esquema));
    }
}

// ---- Asked to end -----------------------------------------------------------

// VERSION names the last change below which every change is "Hecho", and no
// change is recorded "Fallo": a cancelled change is no failure.
void VersionCoherente(const QString& ruta) {
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    const double version = prueba::Valor(db, QStringLiteral("SELECT CAMBIO FROM VERSION")).toDouble();
    EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT COUNT(*) FROM CAMBIOS WHERE ESTADO <> 'Hecho'")),
              QStringLiteral("0"));
    double ultimo = 35;
    for (const prueba::CambioProyecto& c : prueba::CambiosProyecto(QStringLiteral("tienda"))) {
        if (prueba::Valor(
                db,
                QStringLiteral("SELECT COUNT(*) FROM CAMBIOS WHERE CAMBIO = %1 AND ESTADO = 'Hecho'").arg(c.numero)) ==
            QLatin1String("0"))
            break;
        ultimo = c.numero;
    }
    EXPECT_EQ(version, ultimo);
}

const Referencia& ReferenciaTienda(const QString& carpeta) {
    static const Referencia ref = [&] {
        const Instalacion i = prueba::Instalar(carpeta + QStringLiteral("/referencia"), true, {});
        prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
        prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
        prueba::CopiarActualiza(i);
        return Ininterrumpida(i, {QStringLiteral("A")}, prueba::ConexionLocal(i.BaseTienda()));
    }();
    return ref;
}

// SIGTERM after a random number of applied changes (some in the fixed part).
void TerminarDuranteActualizaA(const QString& carpeta, quint32 semilla) {
    const Referencia& ref = ReferenciaTienda(carpeta);
    const int cambios = int(prueba::CambiosProyecto(QStringLiteral("tienda")).size());
    QRandomGenerator azar = Azar(semilla);
    for (int n = 0; n < kCorridas; ++n) {
        const int lineas = azar.bounded(cambios + 2);
        const int espera = azar.bounded(200);
        SCOPED_TRACE(QStringLiteral("corrida %1: SIGTERM %2 ms después de %3 cambios")
                         .arg(n)
                         .arg(espera)
                         .arg(lineas)
                         .toStdString());
        const Instalacion i = prueba::Instalar(carpeta + QStringLiteral("/%1").arg(n), true, {});
        prueba::CopiarBase(Base::TiendaNueva, i.BaseTienda());
        prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
        prueba::CopiarActualiza(i);
        QProcess p;
        prueba::PrepararActualiza(p, i, {QStringLiteral("A")}, Aislado(i));
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        QByteArray salida;
        while (salida.count('\n') < lineas && p.state() == QProcess::Running)
            if (p.waitForReadyRead(100))
                salida += p.readAllStandardOutput();
        p.waitForFinished(espera);
        // Before it takes the signal over, SIGTERM would end it the default way.
        if (p.state() == QProcess::Running && prueba::EsperarTerminacionInstalada(p.processId()))
            kill(pid_t(p.processId()), SIGTERM);
        const CorridaPrograma r = prueba::Recoger(p, i, 60);
        // Regression: the signal was ignored, the engine's shutdown showed
        // "connection shutdown" boxes and the exit crashed now and then.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(u'\n').toStdString();
        EXPECT_FALSE(r.errores.contains(QLatin1String("shutdown"))) << r.errores.toStdString();
        // Success only when the run had ended before the signal was taken.
        if (r.codigo == 0) {
            EXPECT_TRUE(MismoEsquema(Esquema(prueba::ConexionLocal(i.BaseTienda())), ref.esquema));
        } else {
            EXPECT_EQ(r.codigo, 1) << r.errores.toStdString();
        }
        VersionCoherente(i.BaseTienda());
        const CorridaPrograma otra = prueba::CorrerActualiza(i, {QStringLiteral("A")}, Aislado(i));
        EXPECT_EQ(otra.codigo, 0) << otra.errores.toStdString();
        EXPECT_TRUE(MismoEsquema(Esquema(prueba::ConexionLocal(i.BaseTienda())), ref.esquema));
    }
}

TEST_F(Interrupcion, SigtermDuranteActualizaA) { TerminarDuranteActualizaA(carpeta_, 41); }
TEST_F(Interrupcion, SigtermDuranteActualizaAOtrasDiez) { TerminarDuranteActualizaA(carpeta_, 43); }

TEST_F(Interrupcion, ConLaVentanaAbiertaSigtermYSigintTerminan) {
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        const Instalacion i = prueba::Instalar(carpeta_ + QStringLiteral("/%1").arg(senal), true, {});
        prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
        prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
        prueba::CopiarActualiza(i);
        QProcess p;
        prueba::PrepararActualiza(p, i, {}, Aislado(i));
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(prueba::EsperarTerminacionInstalada(p.processId()));
        EXPECT_FALSE(p.waitForFinished(1000));
        kill(pid_t(p.processId()), senal);
        const CorridaPrograma r = prueba::Recoger(p, i, prueba::kEsperaMaxima / 1000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(u'\n').toStdString();
    }
}

// ---- What an engine crash leaves -------------------------------------------

basedatos::Cambio CambioDe(double numero, const QString& sentencia) {
    basedatos::Cambio c;
    c.numero = numero;
    c.version = basedatos::kVersionEntrega;
    c.sentencia = sentencia;
    c.descripcion = QStringLiteral("prueba");
    return c;
}

// Regression: after an engine crash during a creation, every later CREATE
// TABLE with a key failed ("cannot create index PK_..."), so the change was
// recorded "Fallo" run after run.
TEST_F(Interrupcion, UnNumeroDeTablaPerdidoEnUnChoqueSeGastaYElCambioSeAplica) {
    const QString ruta = carpeta_ + QStringLiteral("/QVESTPS.PJQ");
    // The engine dies while the commit builds the big key, after the new
    // table got its number. A machine whose commit ends before the kill
    // (the child then exits, or dies with the work done) tries again with a
    // fresh copy and a shorter wait.
    bool choqueEnElCommit = false;
    for (const char* espera : {"150", "60", "25", "10", "4"}) {
        QFile::remove(ruta);
        prueba::CopiarBase(Base::PlantillaCompleta, ruta);
        prueba::Ejecutar(ruta,
                         {QStringLiteral("CREATE TABLE F_GRANDE (ID INTEGER NOT NULL, TEXTO VARCHAR(40))"),
                          QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 300000) DO BEGIN "
                                         "INSERT INTO F_GRANDE VALUES (:I, 'fila ' || :I); I = I + 1; END END")});
        QProcess hijo;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment aislado = Aislado(carpeta_);
        for (const char* v : {"FIREBIRD_LOCK", "FIREBIRD"})
            if (aislado.contains(QLatin1String(v)))
                e.insert(QLatin1String(v), aislado.value(QLatin1String(v)));
        hijo.setProcessEnvironment(e);
        hijo.start(QStringLiteral(CHOQUE_DDL),
                   {ruta, QLatin1String(espera),
                    QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'CREATE TABLE F_NUEVA (A INTEGER NOT "
                                   "NULL, CONSTRAINT PK_F_NUEVA PRIMARY KEY (A))'; EXECUTE STATEMENT 'ALTER TABLE "
                                   "F_GRANDE ADD CONSTRAINT PK_F_GRANDE PRIMARY KEY (ID)'; END")});
        ASSERT_TRUE(hijo.waitForFinished(60000));
        if (hijo.exitStatus() != QProcess::CrashExit)
            continue;
        fb::Database db;
        db.Open(prueba::ConexionLocal(ruta));
        fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
        if (!fb::ExisteTabla(db, tr, QStringLiteral("F_NUEVA"))) {
            choqueEnElCommit = true;
            break;
        }
    }
    ASSERT_TRUE(choqueEnElCommit) << "el commit terminó antes del choque";

    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    basedatos::AsegurarVersion(db);
    const basedatos::Cambio cambio = CambioDe(
        9201, QStringLiteral("CREATE TABLE F_OTRA (A INTEGER NOT NULL, CONSTRAINT PK_F_OTRA PRIMARY KEY (A))"));
    EXPECT_GE(basedatos::AplicarCambio(db, cambio, true), 1);
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    EXPECT_TRUE(fb::ExisteTabla(db, tr, QStringLiteral("F_OTRA")));
    EXPECT_TRUE(basedatos::PartesFaltantes(db, tr, cambio.sentencia).isEmpty());
    EXPECT_TRUE(basedatos::CambioHechoEn(db, tr, basedatos::kVersionEntrega.Texto(), 9201));
    EXPECT_FALSE(fb::ExisteTabla(db, tr, QStringLiteral("QV$NUMERO_LIBRE")));
}

TEST_F(Interrupcion, UnObjetoAMediasSeNombraConLoQueLeFalta) {
    const QString ruta = prueba::CopiarBase(Base::PlantillaCompleta, carpeta_ + QStringLiteral("/QVESTPS.PJQ"));
    prueba::Ejecutar(ruta, {QStringLiteral("CREATE TABLE F_MEDIA (ID INTEGER NOT NULL)"),
                            QStringLiteral("CREATE TABLE F_INDICE (ID INTEGER)"),
                            QStringLiteral("CREATE INDEX IX_F_INDICE ON F_INDICE (ID)"),
                            QStringLiteral("ALTER INDEX IX_F_INDICE INACTIVE")});
    const struct {
        const char* sentencia;
        const char* error;
    } casos[] = {
        {"CREATE TABLE F_MEDIA (ID INTEGER NOT NULL, NOMBRE VARCHAR(20), CONSTRAINT PK_F_MEDIA PRIMARY KEY (ID))",
         "La tabla F_MEDIA existe a medias, como la dejó una actualización interrumpida; le falta: columna NOMBRE, "
         "restricción PK_F_MEDIA. Complétela o bórrela y ejecute el cambio de nuevo."},
        {"CREATE TABLE F_MEDIA (ID INTEGER NOT NULL PRIMARY KEY)",
         "La tabla F_MEDIA existe a medias, como la dejó una actualización interrumpida; le falta: llave primaria. "
         "Complétela o bórrela y ejecute el cambio de nuevo."},
        {"CREATE INDEX IX_F_INDICE ON F_INDICE (ID)",
         "El índice IX_F_INDICE existe a medias, como lo dejó una actualización interrumpida; le falta: índice "
         "IX_F_INDICE activo. Complételo o bórrelo y ejecute el cambio de nuevo."},
    };
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    basedatos::AsegurarVersion(db);
    const QStringList antes = prueba::Contenido(ruta);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sentencia);
        EXPECT_EQ(prueba::MensajeDeError(
                      [&] { basedatos::AplicarCambio(db, CambioDe(9301, QString::fromUtf8(c.sentencia)), true); }),
                  QString::fromUtf8(c.error));
    }
    EXPECT_EQ(prueba::Contenido(ruta), antes);
    // A whole object is no leftover: the engine's own refusal stands.
    EXPECT_TRUE(prueba::MensajeDeError([&] {
                    basedatos::AplicarCambio(
                        db, CambioDe(9302, QStringLiteral("CREATE TABLE F_MEDIA (ID INTEGER NOT NULL)")), true);
                }).contains(QStringLiteral("F_MEDIA")));
}

}  // namespace
