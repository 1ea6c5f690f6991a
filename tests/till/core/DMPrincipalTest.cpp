// The till's data module at start: the four connections on copies of the
// shared till install (embedded engine; the server cases through the test
// command's loopback server), the day's station file, test mode, the
// offline transfer file, the start-up failures, the date watchdog, the
// serial ports and the e-invoicing tables' script.
#include "till/core/UntPsEstDMPrincipal.h"

#include "common/ClavesRegistro.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>
#include <tuple>

namespace {

using plataforma::Registro;
using prueba::Base;
using prueba::Instalacion;

QUORVI_ENTORNO(new prueba::EntornoQt);

// The fixed day gives the station file its name in these tests: till 01 followed by day, month and
// two-digit year, so 15 March 2026 becomes 01150326.PJQ.
const QDateTime kMomento(QDate(2026, 3, 15), QTime(10, 0));

// A failed assertion here leaves this helper, not the test that called it, so the caller still
// runs on.
void Escribir(const QString& clave, const QString& valor, const QString& texto) {
    Registro r;
    ASSERT_TRUE(r.AbrirClave(clave, true));
    r.EscribirCadena(valor, texto);
}

// Runs one statement on a connection of its own and closes it again. Callers use it before the
// start, so that the module finds the changed row when it reads the till's settings.
void Ejecutar(const QString& ruta, const QString& sql) {
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    db.ExecuteImmediate(sql);
    db.Close();
}

// Fixture that owns one install and at most one live data module. A test may damage or change the
// install first, then call Iniciar as often as it needs. A reference Iniciar returned dies with
// the next call, which destroys that module.
class Inicio : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        instalacion_ = prueba::CopiarInstalacion(carpeta_);
    }
    void TearDown() override {
        // The module goes before the base class tears down, so that its connections, timer and
        // ports are gone by then.
        dm_.reset();
        PruebaConMensajes::TearDown();
    }

    TDMPrincipal& Iniciar() {
        // Without this reset, make_unique would build the new module while the old one still
        // lived, and two modules would share the DMPrincipal global. The messages are cleared
        // after it, so those kept belong to the new start.
        dm_.reset();
        mensajes_.clear();
        inicios_ = 0;
        // The callback runs while the constructor is still at work, before dm_ is assigned. It
        // therefore looks at the DMPrincipal global, which must already point to a module with its
        // station file open.
        dm_ = std::make_unique<TDMPrincipal>([this] {
            // The login form finds the module already started.
            EXPECT_TRUE(DMPrincipal && DMPrincipal->IBDtbEstacion.Connected());
            ++inicios_;
        });
        EXPECT_EQ(DMPrincipal, dm_.get());
        return *dm_;
    }
    QString Estacion(const QString& archivo) const {
        return instalacion_.caja + QStringLiteral("/BaseDeDatos/") + archivo;
    }

    Instalacion instalacion_;
    std::unique_ptr<TDMPrincipal> dm_;
    // Counts the calls of the login callback since the last Iniciar: one after a good start, zero
    // after a failed one.
    int inicios_ = 0;
};

// Starts twice on the same fixed day. The first start has to make the station file and reports it
// as not found; the second finds the file the first one left behind.
TEST_F(Inicio, ElPrimerInicioDelDiaCopiaLaPlantillaYElSegundoLaEncuentra) {
    plataforma::RelojFijo reloj(kMomento);
    // Guards the premise: if the copied install already held the day's file, the first start would
    // have nothing to create.
    ASSERT_FALSE(QFileInfo::exists(Estacion(QStringLiteral("01150326.PJQ"))));
    {
        // The block ends the life of this reference before the second Iniciar destroys the module
        // it refers to.
        TDMPrincipal& dm = Iniciar();
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        EXPECT_TRUE(dm.Iniciado());
        EXPECT_EQ(inicios_, 1);
        EXPECT_FALSE(BaseDiariaEncontrada);
        // The constructor leaves this flag raised; ending the start-up state is left to what runs
        // after it.
        EXPECT_TRUE(IniciandoCaja);
        EXPECT_TRUE(QFileInfo::exists(Estacion(QStringLiteral("01150326.PJQ"))));
        EXPECT_EQ(RegRutas.ArchivoDiario, QStringLiteral("01150326.PJQ"));
        EXPECT_EQ(RegRutas.Usuario, QStringLiteral("QUORVIADMON"));
        EXPECT_EQ(RegRutas.Caja, QStringLiteral("01"));
        EXPECT_EQ(RegRutas.Almacen, QStringLiteral("01"));
        EXPECT_TRUE(dm.IBDtbAdmin.Connected());
        EXPECT_TRUE(dm.IBDtbEstacion.Connected());
        EXPECT_TRUE(dm.IBDtbXX.Connected());
        // The template's connection has its path and account set, as checked below, but is not
        // left open after the day's file has been made.
        EXPECT_FALSE(dm.IBDtbPlantilla.Connected());
        EXPECT_EQ(dm.ConexionAdmin().ruta, instalacion_.BaseTienda());
        EXPECT_EQ(dm.ConexionEstacion().ruta, Estacion(QStringLiteral("01150326.PJQ")));
        EXPECT_EQ(dm.ConexionXX().ruta, instalacion_.Comun());
        EXPECT_EQ(dm.ConexionPlantilla().ruta, instalacion_.Plantilla());
        // Every connection is the administrator account's, whole password included.
        for (const fb::Conexion* c :
             {&dm.ConexionAdmin(), &dm.ConexionEstacion(), &dm.ConexionXX(), &dm.ConexionPlantilla()}) {
            EXPECT_EQ(c->usuario, QStringLiteral("QUORVIADMON"));
            EXPECT_EQ(c->clave, basedatos::ClaveAdministrador());
        }
        EXPECT_FALSE(dm.EnModoPruebas());
        EXPECT_TRUE(dm.TmrFechas.isActive());
        // Milliseconds, so the date is looked at every ten seconds.
        EXPECT_EQ(dm.TmrFechas.interval(), 10000);
        // The kit statement is ready on the station file.
        dm.IBQyKit.ParamByName(QStringLiteral("Codigo_Kit")).SetInteger(1);
        dm.IBQyKit.ParamByName(QStringLiteral("Subcodigo_Kit")).SetInteger(1);
        dm.IBQyKit.ExecQuery();
        // No kit has this code, so the result is empty. Reaching the end without an exception
        // shows that the statement is valid against the station's tables and that both parameters
        // exist.
        EXPECT_TRUE(dm.IBQyKit.Eof());
        dm.IBQyKit.Close();
    }
    Iniciar();
    EXPECT_TRUE(BaseDiariaEncontrada);
    EXPECT_EQ(inicios_, 1);
}

// Either of the two columns is enough to put the till in test mode, so the whole sequence runs
// once for each on a fresh install. The second start in a round is a day later and must still open
// the same file.
TEST_F(Inicio, EnModoDePruebasAbreCadaDiaElArchivoDePruebasYNoVigilaLaFecha) {
    for (const char* columna : {"PRUEBAS_FE", "PRUEBAS_FEE"}) {
        SCOPED_TRACE(columna);
        // Lets go of the previous round's module before its install is replaced by the next one.
        dm_.reset();
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + u'/' + QLatin1String(columna));
        Ejecutar(instalacion_.BaseTienda(),
                 QStringLiteral("UPDATE CAJA SET %1 = 'S' WHERE CODIGO = 1").arg(QLatin1String(columna)));
        {
            // This clock lives in the inner block, so it is gone before the next day's clock is
            // set.
            plataforma::RelojFijo reloj(kMomento);
            TDMPrincipal& dm = Iniciar();
            ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
            EXPECT_TRUE(dm.EnModoPruebas());
            // The file that is opened and the day's file name part ways here: the connection goes
            // to PRUEBASFE.PJQ, while RegRutas.ArchivoDiario still holds 01150326.PJQ, a file that
            // is not created.
            EXPECT_EQ(dm.ConexionEstacion().ruta, Estacion(QStringLiteral("PRUEBASFE.PJQ")));
            EXPECT_FALSE(BaseDiariaEncontrada);
            EXPECT_EQ(RegRutas.ArchivoDiario, QStringLiteral("01150326.PJQ"));
            EXPECT_FALSE(QFileInfo::exists(Estacion(QStringLiteral("01150326.PJQ"))));
            EXPECT_FALSE(dm.TmrFechas.isActive());
        }
        // One day on, a normal till would need 01160326.PJQ. In test mode the file made by the
        // first start serves again, which is why it is now reported as found.
        plataforma::RelojFijo otroDia(kMomento.addDays(1));
        TDMPrincipal& dm = Iniciar();
        EXPECT_EQ(dm.ConexionEstacion().ruta, Estacion(QStringLiteral("PRUEBASFE.PJQ")));
        EXPECT_TRUE(BaseDiariaEncontrada);
        EXPECT_FALSE(dm.TmrFechas.isActive());
    }
}

// A start that cannot open a database shows one error box (the store's
// message, or the engine's own text for a local file) and makes no login form.
TEST_F(Inicio, UnInicioQueFallaSoloAvisaYNoHayInicio) {
    plataforma::RelojFijo reloj(kMomento);
    const struct {
        // Called after the install has been copied and before the start, to take away the one
        // thing the case is about. An assertion that fails inside it leaves the lambda alone.
        std::function<void(const Instalacion&)> preparar;
        QString mensaje;  // empty: the engine's text
    } casos[] = {
        {[](const Instalacion& i) { ASSERT_TRUE(QFile::remove(i.BaseTienda())); }, kNoExisteBaseServidor},
        {[](const Instalacion&) {
             Registro r;
             ASSERT_TRUE(r.BorrarClave(kClaveRegistroCajas));
         },
         kNoExisteBaseServidor},
        // No template to copy the day's file from.
        {[](const Instalacion& i) { ASSERT_TRUE(QFile::remove(i.Plantilla())); }, {}},
        {[](const Instalacion& i) { ASSERT_TRUE(QFile::remove(i.Comun())); }, {}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(n);
        dm_.reset();
        // Every case gets a folder of its own, so what one case removed is back for the next.
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/caso%1").arg(n++));
        c.preparar(instalacion_);
        TDMPrincipal& dm = Iniciar();
        // Exactly one message: a failed start must not go on to the next database and complain
        // again. It is an assertion because the next line reads the first entry.
        ASSERT_EQ(mensajes_.size(), 1);
        EXPECT_EQ(mensajes_[0], QStringLiteral("Error | ") + dm.MensajeInicio());
        // The engine's wording is not fixed here, so for local files it is enough that the text is
        // not the store's message.
        if (c.mensaje.isEmpty())
            EXPECT_NE(dm.MensajeInicio(), kNoExisteBaseServidor);
        else
            EXPECT_EQ(dm.MensajeInicio(), c.mensaje);
        EXPECT_FALSE(dm.Iniciado());
        EXPECT_EQ(inicios_, 0);
        EXPECT_FALSE(dm.TmrFechas.isActive());
    }
}

// Checks three things on one started module: the print sets that stay empty until a layout needs
// them, the tax sets that are ready at once, and the city list read from the station file.
TEST_F(Inicio, LosDatosDeImpresionEstanListosYLasCiudadesSeLeenDeLaEstacion) {
    TDMPrincipal& dm = Iniciar();
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    // The header and line sets take their fields when a layout is prepared.
    for (const datos::TClientDataSet* ds :
         {&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpMayorDist, &dm.CdsImpDetalleDist, &dm.CdsImpMayDev,
          &dm.CdsImpDetDev, &dm.CdsImpMayNae, &dm.CdsImpDetNae, &dm.CdsImpMayorCot, &dm.CdsImpDetalleCot,
          &dm.CdsImpMayorSep, &dm.CdsImpDetalleSep, &dm.CdsImpMayorCen, &dm.CdsImpDetalleCen, &dm.CdsImpBono,
          &dm.CdsImpDetalleBono, &dm.CdsImpRetiroMaestro, &dm.CdsImpRetiroDetalle}) {
        EXPECT_FALSE(ds->Active());
        EXPECT_EQ(ds->FieldCount(), 0);
    }
    // The tax sets are open from the start with four float fields whose names are numbers: 45 + 0
    // up to 45 + 3, so 45, 46, 47 and 48. They are indexed on 47, the field that holds the rate.
    for (datos::TClientDataSet* ds : {&dm.CdsImpImpuestos, &dm.CdsImpImpuestosDist, &dm.CdsImpImpDev, &dm.CdsImpImpNae,
                                      &dm.CdsImpImpuestosCot, &dm.CdsImpImpuestosSep, &dm.CdsImpImpuestosCen}) {
        ASSERT_TRUE(ds->Active());
        ASSERT_EQ(ds->FieldCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ds->Fields(i).FieldName(), QString::number(45 + i));
            EXPECT_EQ(ds->Fields(i).DataType(), datos::ftFloat);
        }
        EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("47"));
    }
    // The tax rows come out by rate.
    for (double tarifa : {19.0, 0.0, 5.0}) {
        // The rates go in as 19, 0, 5, an order that is neither ascending nor descending, so
        // reading back 0, 5, 19 can come from the index alone.
        dm.CdsImpImpuestos.Append();
        dm.CdsImpImpuestos.FieldByName(QStringLiteral("47")).SetAsFloat(tarifa);
        dm.CdsImpImpuestos.Post();
    }
    QList<double> tarifas;
    for (dm.CdsImpImpuestos.First(); !dm.CdsImpImpuestos.Eof(); dm.CdsImpImpuestos.Next())
        tarifas << dm.CdsImpImpuestos.FieldByName(QStringLiteral("47")).AsFloat();
    EXPECT_EQ(tarifas, (QList<double>{0.0, 5.0, 19.0}));

    {
        // The rows are written in a separate transaction and committed before the table is opened,
        // since uncommitted rows would be invisible to the transaction that reads them.
        fb::Transaction tr(dm.IBDtbEstacion);
        fb::Query q(dm.IBDtbEstacion, tr,
                    QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, "
                                   "CIU_CODIGO_DEPARTAMENTO, CIU_NOMBRE_DEPARTAMENTO) "
                                   "VALUES (:C, :C, :N, :C, :D, :ND)"));
        for (const auto& [codigo, nombre, departamento] :
             {std::tuple{"05001", "MEDELLÍN", "ANTIOQUIA"}, std::tuple{"11001", "BOGOTÁ, D.C.", "BOGOTÁ"}}) {
            // The statement names this parameter three times, so one call fills CODIGO, CIU_CODIGO
            // and CIU_CODIGO_DANE. The department code is the first two characters: 05001 gives 05
            // and 11001 gives 11.
            q.ParamByName(QStringLiteral("C")).SetString(QString::fromUtf8(codigo));
            q.ParamByName(QStringLiteral("N")).SetString(QString::fromUtf8(nombre));
            q.ParamByName(QStringLiteral("D")).SetString(QString::fromUtf8(codigo).left(2));
            q.ParamByName(QStringLiteral("ND")).SetString(QString::fromUtf8(departamento));
            q.ExecQuery();
        }
        tr.Commit();
    }
    dm.AbrirTblCiudad();
    ASSERT_EQ(dm.TblCiudad.RecordCount(), 2);
    // Bogotá was inserted second and has the higher code, yet it is the current row after opening.
    // The list therefore follows neither insertion nor code; the order by name agrees with it.
    EXPECT_EQ(dm.TblCiudad.FieldByName(QStringLiteral("CIU_NOMBRE")).AsString(), QStringLiteral("BOGOTÁ, D.C."));
    EXPECT_EQ(dm.TblCiudad.FieldByName(QStringLiteral("CIU_CODIGO_DEPARTAMENTO")).AsString(), QStringLiteral("11"));
    // The model that feeds the views must show the same two rows as the table behind it.
    EXPECT_EQ(dm.DscCiudad.rowCount(), 2);
}

// An offline till opens the transfer file of the day, else the newest one
// before it.
class SinRed : public Inicio {
protected:
    // Passes over Inicio::SetUp on purpose, so no networked install is copied. Each case builds
    // its own with Preparar, and a test that starts the module without calling it has no install.
    void SetUp() override { PruebaConMensajes::SetUp(); }

    // Builds an install with a template and a common file, but puts no store database in place.
    // The files in TCaja stand in for it; they are all copies of the same base, so the tests tell
    // them apart by path and not by content.
    void Preparar(const QString& carpeta, const QStringList& archivos) {
        instalacion_ = prueba::Instalar(carpeta, false, QStringLiteral("L"));
        prueba::CopiarBase(Base::PlantillaCompleta, instalacion_.Plantilla());
        prueba::CopiarBase(Base::Comun, instalacion_.Comun());
        // The transfer files hold the back office's store 7.
        for (const QString& a : archivos)
            prueba::CopiarBase(Base::TiendaCompleta, instalacion_.caja + QStringLiteral("/TCaja/") + a);
    }
};

// File names carry the day as HTddmmyy. On 15 March, with files of 10 and 20 March, the start
// takes HT100326 because the other lies in the future. With the later file alone, or with none,
// the start fails.
TEST_F(SinRed, ElArchivoDeTransferenciaEsElDelDiaOElAnteriorMasReciente) {
    const struct {
        QDate dia;
        QStringList archivos;
        const char* abierto;  // empty: the start fails
    } casos[] = {
        {QDate(2026, 3, 15), {QStringLiteral("HT100326.PJQ"), QStringLiteral("HT200326.PJQ")}, "HT100326.PJQ"},
        {QDate(2026, 3, 15), {QStringLiteral("HT200326.PJQ")}, ""},
        {QDate(2026, 3, 15), {QStringLiteral("HT100326.PJQ"), QStringLiteral("HT150326.PJQ")}, "HT150326.PJQ"},
        {QDate(2026, 1, 31), {QStringLiteral("HT010226.PJQ")}, ""},
        {QDate(2026, 1, 31), {QStringLiteral("HT300126.PJQ"), QStringLiteral("HT010226.PJQ")}, "HT300126.PJQ"},
        {QDate(2026, 1, 31), {}, ""},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia.toString(Qt::ISODate).toStdString() + " " + c.archivos.join(u',').toStdString());
        dm_.reset();
        Preparar(carpeta_ + QStringLiteral("/caso%1").arg(n++), c.archivos);
        plataforma::RelojFijo reloj(QDateTime(c.dia, QTime(9, 0)));
        TDMPrincipal& dm = Iniciar();
        // An empty C string begins with its terminator, so this picks the cases where no file may
        // be opened.
        if (!*c.abierto) {
            EXPECT_EQ(
                mensajes_,
                QStringList{QStringLiteral("Error | El archivo de transferencia no existe o tiene fecha incorrecta.")});
            EXPECT_FALSE(dm.Iniciado());
            continue;
        }
        ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(dm.ConexionAdmin().ruta, instalacion_.caja + QStringLiteral("/TCaja/") + QLatin1String(c.abierto));
        // The store is the transfer file's, whatever the registry holds.
        EXPECT_EQ(RegRutas.Almacen, QStringLiteral("7"));
        // For an offline till the server base is the till's own folder.
        EXPECT_EQ(RegRutas.BaseDatosServidor, instalacion_.caja);
        EXPECT_EQ(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Consecutivo"), QStringLiteral("falta")),
                  QString());
    }
}

// Calls the search directly, without starting a module, which makes odd file names cheap to try.
// An empty answer means that no file qualifies.
TEST(BuscarArchivoTransferencia, FechasRealesYNuncaUnaPosterior) {
    const QString carpeta = prueba::CarpetaPrueba();
    const struct {
        QDate dia;
        QStringList archivos;
        const char* elegido;
    } casos[] = {
        {QDate(2026, 3, 15), {"HT100326.PJQ", "HT200326.PJQ"}, "HT100326.PJQ"},
        {QDate(2026, 3, 15), {"HT200326.PJQ"}, ""},
        // Key yy*360+mm*30+dd took 1 February before 31 January.
        {QDate(2026, 1, 31), {"HT300126.PJQ", "HT010226.PJQ"}, "HT300126.PJQ"},
        {QDate(2026, 2, 1), {"HT300126.PJQ", "HT310126.PJQ"}, "HT310126.PJQ"},
        // Not a real date, letters, not a transfer file, another extension.
        {QDate(2026, 3, 15), {"HT310226.PJQ", "HTXX0326.PJQ", "XX140326.PJQ", "HT140326.FDB", "ht130326.PJQ"}, ""},
        {QDate(2026, 3, 15), {"HT120326.pjq", "HT110326.PJQ"}, "HT120326.pjq"},
        {QDate(2026, 1, 5), {"HT311225.PJQ", "HT010126.PJQ"}, "HT010126.PJQ"},
        {QDate(2026, 3, 15), {}, ""},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString d = carpeta + QStringLiteral("/caso%1").arg(n++);
        QDir().mkpath(d);
        for (const QString& a : c.archivos)
            ASSERT_TRUE(prueba::Escribir(d + u'/' + a, {}));
        // The files have no content, so the choice rests on their names. On 5 January 2026
        // HT010126 beats HT311225, although its day and month are smaller, because the year counts
        // first. The extension matches in either case and the name comes back as it is on disk,
        // but the lower-case ht prefix is not accepted.
        EXPECT_EQ(TDMPrincipal::BuscarArchivoTransferencia(d, c.dia), QString::fromLatin1(c.elegido))
            << c.archivos.join(u',').toStdString();
    }
}

// Sets the clock by hand in place of the scoped clock used elsewhere, because it has to move while
// the module is alive: from 23:59:50 to 00:00:05, fifteen seconds that cross midnight.
TEST_F(Inicio, ElVigilanteDeFechaCierraElProgramaCuandoCambiaElDia) {
    plataforma::FijarReloj(QDateTime(kMomento.date(), QTime(23, 59, 50)));
    TDMPrincipal& dm = Iniciar();
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    // The handler is called directly, so the test does not wait ten seconds for the timer. While
    // the date is still the day of the start it must do nothing.
    dm.TmrFechasTimer();
    EXPECT_TRUE(mensajes_.isEmpty());
    EXPECT_TRUE(dm.TmrFechas.isActive());
    EXPECT_FALSE(TDMPrincipal::CierrePorCambioFecha());

    plataforma::FijarReloj(QDateTime(kMomento.date().addDays(1), QTime(0, 0, 5)));
    dm.TmrFechasTimer();
    // The clock is process-wide, so it is released as soon as the handler has run, ahead of the
    // checks.
    plataforma::LiberarReloj();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kFechaCambiada});
    // The timer stops with the warning; if it kept running, the same box would come up again at
    // the next tick.
    EXPECT_FALSE(dm.TmrFechas.isActive());
    // The flag is static, so it can be read without a module, for instance once the program is on
    // its way out.
    EXPECT_TRUE(TDMPrincipal::CierrePorCambioFecha());
}

TEST_F(Inicio, LosPuertosSerieNacenConSuConfiguracionYLaBasculaAcumulaLoRecibido) {
    // Two linked serial devices: what is written to one end can be read from the other. The
    // module's ports use end A and the test plays the scale on end B.
    prueba::ParSerie par(carpeta_);
    ASSERT_TRUE(par.Listo()) << "socat no creó el par";
    const QString& a = par.A();
    const QString& b = par.B();
    // Maps COM1 to the device of end A. It has to be stored before the start, because the ports
    // take their names while the module is built.
    Escribir(QStringLiteral("\\Software\\Quorvi\\Plataforma"), QStringLiteral("COM1"), a);

    TDMPrincipal& dm = Iniciar();
    // All three ports share one device and the same settings, and the start leaves them closed;
    // whoever needs a port opens it.
    for (QSerialPort* p : {&dm.CmPrtBascula, &dm.PuertoBascula, &dm.CmPrtDisplay}) {
        EXPECT_EQ(p->portName(), a);
        EXPECT_EQ(p->baudRate(), 9600);
        EXPECT_EQ(p->dataBits(), QSerialPort::Data8);
        EXPECT_EQ(p->parity(), QSerialPort::NoParity);
        EXPECT_EQ(p->stopBits(), QSerialPort::OneStop);
        EXPECT_EQ(p->flowControl(), QSerialPort::NoFlowControl);
        EXPECT_EQ(p->readBufferSize(), 1024);
        EXPECT_FALSE(p->isOpen());
    }
    EXPECT_EQ(TDMPrincipal::EsperaEscritura(40), 5000);
    EXPECT_EQ(TDMPrincipal::EsperaLecturaBascula(40), 1040);

    ASSERT_TRUE(dm.CmPrtBascula.open(QIODevice::ReadWrite)) << dm.CmPrtBascula.errorString().toStdString();
    QSerialPort otro;
    otro.setPortName(b);
    ASSERT_TRUE(otro.open(QIODevice::ReadWrite));
    // Sends text from the scale's end and runs the event loop until the module has gathered what
    // is expected. The loop is needed because QSerialPort reports arriving data through events,
    // and the bytes may come in several pieces. On a timeout the check after the loop fails and
    // shows what did arrive.
    const auto enviar = [&](const QByteArray& texto, const QString& esperado) {
        otro.write(texto);
        otro.waitForBytesWritten(prueba::kEsperaMaxima);
        const QDeadlineTimer espera(prueba::kEsperaMaxima);
        while (dm.LecturasBascula != esperado && !espera.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(dm.LecturasBascula, esperado);
    };
    enviar("0012.50\r", QStringLiteral("0012.50\r"));
    // New data goes in front of the old: after 0012.50 and then 0000.75, the text starts with
    // 0000.75. A reader that wants the latest weight looks at the beginning.
    enviar("0000.75\r", QStringLiteral("0000.75\r0012.50\r"));
    dm.CmPrtBascula.close();
}

// Runs the script on a copy of a template that lacks the e-invoicing tables, then runs it again on
// the result. Both runs must leave the same six tables and the second must not throw.
TEST(ScptTablasFE, CreaLasTablasEnUnArchivoViejoYNoCambiaNadaEnUnoNuevo) {
    const QString ruta =
        prueba::CopiarBase(Base::PlantillaNueva, prueba::CarpetaPrueba() + QStringLiteral("/viejo.pjq"));
    const QStringList tablas{QStringLiteral("FEL_CONTROL_DOCS"), QStringLiteral("FEL_DATOS_ADICIONALES"),
                             QStringLiteral("FEL_DOCUMENTOS"),   QStringLiteral("FEL_NOTIFICACIONES"),
                             QStringLiteral("FEL_PAR_CONEXION"), QStringLiteral("FEL_PARAMETROS")};
    const QString script = TDMPrincipal::ScptTablasFE();
    EXPECT_EQ(script.count(QStringLiteral("CREATE TABLE")), 6);
    // Starts at -1, the value indexOf gives for no match, so a missing table fails the comparison
    // while one found at position 0 passes. Carrying the last position forward also checks that
    // the tables come in the listed order.
    qsizetype anterior = -1;
    for (const QString& t : tablas) {
        // The space after the name makes the match cover the whole name and not just the start of
        // a longer one.
        const qsizetype i = script.indexOf(QStringLiteral("CREATE TABLE ") + t + u' ');
        EXPECT_GT(i, anterior) << t.toStdString();
        anterior = i;
    }
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    // Opens a new read-only transaction on each call, so it sees tables committed since the last
    // one. It keeps the order of the list above, which lets the result be compared with that list
    // directly.
    const auto existentes = [&] {
        fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
        QStringList r;
        for (const QString& t : tablas)
            if (fb::ExisteTabla(db, tr, t))
                r << t;
        return r;
    };
    // Guards the premise: with the tables already there, the first run would prove nothing.
    ASSERT_TRUE(existentes().isEmpty());
    TDMPrincipal::EjecutarScptTablasFE(db);
    EXPECT_EQ(existentes(), tablas);
    // With the columns of the later changes: the enciphered provider password fits.
    EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                               "WHERE R.RDB$RELATION_NAME = 'FEL_PAR_CONEXION' "
                                               "AND R.RDB$FIELD_NAME = 'FPC_VALOR'")),
              QStringLiteral("256"));
    // Three names and a count of three: each of these columns exists in exactly one table.
    EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME IN "
                                               "('FDO_ESTANDAR_DIAN', 'FDO_CLASE_FACTURA', 'FPA_MODO_EQUIVALENTE')")),
              QStringLiteral("3"));
    // A file that has them: the first statement fails and nothing else runs.
    TDMPrincipal::EjecutarScptTablasFE(db);
    EXPECT_EQ(existentes(), tablas);
}

// The connections of each kind of networked till: through this machine's
// server, through the till's server, or plain paths (embedded engine).
using InicioServidor = Inicio;

TEST_F(InicioServidor, LasConexionesSiguenAlServidorDeLaCaja) {
    // Needs a running Firebird server, whose address the test command hands over in the
    // environment.
    QUORVI_REQUIERE_SERVIDOR();
    const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    plataforma::RelojFijo reloj(kMomento);
    const struct {
        QString registro;  // the till key's "Servidor"
        QString local;     // QUORVI_SERVIDOR_LOCAL
        QString tienda;    // server of the store connection
        QString estacion;  // server of the station connection
    } casos[] = {
        {QStringLiteral("127.0.0.1"), servidor, servidor, servidor},
        {servidor, servidor, servidor, QString()},
        {QString(), servidor, QString(), servidor},
        {QStringLiteral("127.0.0.1"), QString(), QString(), QString()},
        {servidor, QString(), servidor, QString()},
        {QString(), QString(), QString(), QString()},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE((c.registro + QStringLiteral(" / ") + c.local).toStdString());
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/caso%1").arg(n++));
        // The server knows the administrator account with the install's password.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, QStringLiteral("clave-caja-15"));
        {
            fb::Database db;
            // A throwaway database: a statement that creates a user needs a connection to run on.
            // It is dropped right after, but the account stays with the server, which is why the
            // statement also accepts one that already exists.
            db.Create(prueba::ConexionServidor(instalacion_.carpeta + QStringLiteral("/cuentas.fdb")));
            db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD 'clave-caja-15'"));
            db.Drop();
        }
        // The registry value and the environment variable are both set before Iniciar, which works
        // out the four paths from them.
        Escribir(kClaveRegistroCajas, QStringLiteral("Servidor"), c.registro);
        qputenv("QUORVI_SERVIDOR_LOCAL", c.local.toUtf8());
        // Firebird's notation for a remote file is host:path; without a host the path stands alone
        // and the embedded engine opens it.
        const auto conServidor = [](const QString& s, const QString& ruta) {
            return s.isEmpty() ? ruta : s + u':' + ruta;
        };
        TDMPrincipal& dm = Iniciar();
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        EXPECT_TRUE(dm.Iniciado());
        EXPECT_EQ(dm.ConexionAdmin().ruta, conServidor(c.tienda, instalacion_.BaseTienda()));
        EXPECT_EQ(dm.ConexionEstacion().ruta, conServidor(c.estacion, Estacion(QStringLiteral("01150326.PJQ"))));
        EXPECT_EQ(dm.ConexionXX().ruta, conServidor(c.estacion, instalacion_.Comun()));
        EXPECT_EQ(dm.ConexionPlantilla().ruta, conServidor(c.estacion, instalacion_.Plantilla()));
        EXPECT_TRUE(dm.IBDtbAdmin.Connected() && dm.IBDtbEstacion.Connected() && dm.IBDtbXX.Connected());
        // Closes the connections of this case before the next one replaces the install.
        dm_.reset();
    }
    // The environment belongs to the whole process, so the variable is emptied for the tests that
    // follow.
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
}

}  // namespace
