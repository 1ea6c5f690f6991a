// The conversion of a machine's databases from engine 2.5 to 3.0. Engine
// 2.5 is not to be had here: its uninstaller and the engine installer are
// scripts that record their arguments and environment, an old database is a
// 3.0 file whose header says 11.2, and the backups and restores are made by
// the real gbak of engine 3.0 (the old engine's gbak is a wrapper of it).
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "setup/ConversionMotor.h"
#include "setup/FrmActualizacionBds_a_FB302.h"
#include "setup/MotorFirebird.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace actualizacion;
using plataforma::Registro;
using prueba::EscribirArchivo;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// A script that appends its arguments to <nombre>.args and its password
// variable to <nombre>.env beside itself, then runs the rest.
void Grabador(const QString& ruta, const QByteArray& resto = {}) {
    // echo joins the arguments into one line per run, so the number of lines in the .args file is
    // the number of runs, and a missing file means the script was never started. $0 keeps both
    // records beside the script, wherever it was started from.
    EscribirArchivo(ruta,
                    "#!/bin/sh\necho \"$@\" >> \"$0.args\"\necho \"ISC_USER=$ISC_USER ISC_PASSWORD=$ISC_PASSWORD\" >> "
                    "\"$0.env\"\n" +
                        resto,
                    true);
}

// A small database of engine 3.0 with one row.
void CrearBase(const QString& ruta) {
    // The callers use folders such as Admin/BaseDeDatos that do not exist yet, and the engine does
    // not make them.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    fb::Database db;
    db.Create(prueba::ConexionLocal(ruta));
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE DATO (N INTEGER)"));
    db.ExecuteImmediate(QStringLiteral("INSERT INTO DATO VALUES (7)"));
    // Closed here because the callers go on to copy the file, patch its bytes or hand it to gbak.
    db.Close();
}

// The header of the file says on-disk structure 11.2 (engine 2.5).
void EnvejecerBase(const QString& ruta) {
    // The database must be closed first: this writes over the file behind the engine's back. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(18));
    // 0x0b is the 11 of 11.2, and the 0x02 written below is its 2. The length is given because a
    // QByteArray built from a bare literal stops at the first zero byte, which would drop the
    // second byte of the other value.
    f.write(QByteArray("\x0b\x80", 2));
    ASSERT_TRUE(f.seek(64));
    f.write(QByteArray("\x02\x00", 2));
}

// One letter per database in the order they were added, so "SN" reads as first done, second not.
// It moves the table's cursor and leaves it at the end; an empty table gives an empty string.
QString Estados(datos::TClientDataSet& bases) {
    QString e;
    for (bases.First(); !bases.Eof(); bases.Next())
        e += bases.FieldByName(QStringLiteral("ESTADO")).AsString();
    return e;
}

class Conversion : public prueba::PruebaConMensajes {
protected:
    // The base class goes first because every path below is built from carpeta_.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        registro_ = prueba::RegistroDePrueba(carpeta_);
        instancia_ = carpeta_ + QStringLiteral("/Firebird_2_5");
        origen_ = carpeta_ + QStringLiteral("/origen");
        Grabador(instancia_ + QStringLiteral("/unins000"));
        Grabador(origen_ + QStringLiteral("/Firebird302"));
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
        // Nothing here creates this folder. It is only the place where the new engine is said to
        // be, and the full conversion expects CarpetaInstanciaMotor to answer with it afterwards.
        r.EscribirCadena(QStringLiteral("InstanciaMotorNuevo"), carpeta_ + QStringLiteral("/Firebird_3_0"));
    }

    QString registro_, instancia_, origen_;
};

}  // namespace

TEST(ConversionMotorNombres, MotoresYBasesDeEstacionAnteriores) {
    // The last row is the engine being converted to: a version without a name of its own comes out
    // as its plain number, "12.0", and needs no conversion.
    const std::tuple<int, int, const char*, bool> motores[] = {
        {10, 0, "IB 6.0", true}, {10, 1, "FB 1.5", true}, {11, 0, "FB 2.0", true},
        {11, 1, "FB 2.1", true}, {11, 2, "FB 2.5", true}, {12, 0, "12.0", false},
    };
    for (const auto& [mayor, menor, nombre, convertir] : motores) {
        EXPECT_EQ(NombreMotor(mayor, menor), QLatin1String(nombre));
        EXPECT_EQ(NecesitaConversion(QLatin1String(nombre)), convertir) << nombre;
    }
    // Every month counts 31 days: names of dates that do not exist are tried.
    const QStringList nombres = NombresEstacionAnteriores(QStringLiteral("01"), QDate(2024, 3, 1));
    // Counting back from 1 March with months of 31 days: 31 names for February (31 to 1) and 30
    // for January (31 to 2) make 61.
    ASSERT_EQ(nombres.size(), 61);
    // A name is the till's code, then day, month and two-digit year: 01310224 is till 01 on "31
    // February 2024". The nearest day comes first.
    EXPECT_EQ(nombres.mid(0, 3), (QStringList{QStringLiteral("01310224.PJQ"), QStringLiteral("01300224.PJQ"),
                                              QStringLiteral("01290224.PJQ")}));
    EXPECT_EQ(nombres.back(), QStringLiteral("01020124.PJQ"));
    // From 1 January the count steps into December of the year before, so the year in the name
    // changes too.
    EXPECT_EQ(NombresEstacionAnteriores(QStringLiteral("02"), QDate(2024, 1, 1)).front(),
              QStringLiteral("02311223.PJQ"));
}

TEST_F(Conversion, LaSondaDiceElMotorDeCadaArchivo) {
    const QString nueva = carpeta_ + QStringLiteral("/nueva.fdb");
    const QString vieja = carpeta_ + QStringLiteral("/vieja.fdb");
    CrearBase(nueva);
    // Both files have the same contents, so the header written next is the only thing that can
    // make the two answers differ.
    ASSERT_TRUE(QFile::copy(nueva, vieja));
    EnvejecerBase(vieja);
    EXPECT_EQ(MotorDeBase({}, nueva, QStringLiteral("SYSDBA"), {}), QStringLiteral("12.0"));
    EXPECT_EQ(MotorDeBase({}, vieja, QStringLiteral("SYSDBA"), {}), QStringLiteral("FB 2.5"));
    // A file that is not there gives an empty name, which differs from both an old and a new
    // engine.
    EXPECT_EQ(MotorDeBase({}, carpeta_ + QStringLiteral("/no-existe.fdb"), QStringLiteral("SYSDBA"), {}), QString());
}

TEST_F(Conversion, UnBackupFallidoDetieneTodoAntesDeDesinstalar) {
    // The good database is added first on purpose: its backup is finished when the second one
    // fails, which shows that even a finished backup does not let the conversion go on.
    const QString buena = carpeta_ + QStringLiteral("/Admin/BaseDeDatos/QVADPS01.PJQ");
    const QString vieja = carpeta_ + QStringLiteral("/Caja/BaseDeDatos/QVESTPS.PJQ");
    CrearBase(buena);
    CrearBase(vieja);
    // A file 3.0's gbak cannot read stands for a backup that fails.
    EnvejecerBase(vieja);
    TFrmActualizacionBds_a_FB302 ventana(origen_, instancia_);
    TConversionMotor& c = ventana.Conversion();
    c.AgregarBase(QStringLiteral("POS"), QStringLiteral("QVADPS01.PJQ"), {}, QStringLiteral("127.0.0.1"), buena,
                  QStringLiteral("clave-vieja"), QStringLiteral("Base Administrador"));
    c.AgregarBase(QStringLiteral("POS"), QStringLiteral("QVESTPS.PJQ"), {}, QStringLiteral("127.0.0.1"), vieja,
                  QStringLiteral("clave-vieja"), QStringLiteral("Base Caja"));
    ventana.show();
    EXPECT_FALSE(ventana.EjecutarPasos());
    EXPECT_EQ(ventana.result(), QDialog::Rejected);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kFalloBackup});
    // The first database has its backup and the second does not, so step 1 as a whole stays undone
    // below.
    EXPECT_EQ(Estados(c.Bases()), QStringLiteral("SN"));
    EXPECT_FALSE(ventana.PasoHecho(1));
    // The old engine stays and the databases are as they were.
    EXPECT_FALSE(QFileInfo::exists(instancia_ + QStringLiteral("/unins000.args")));
    // A backup takes the database's name with a K added: QVADPS01.PJQK.
    EXPECT_TRUE(QFileInfo::exists(buena + u'K'));
    EXPECT_TRUE(QFileInfo::exists(buena));
    // The .old name is given to the former file once a database is replaced, so none may exist
    // yet.
    EXPECT_FALSE(QFileInfo::exists(carpeta_ + QStringLiteral("/Admin/BaseDeDatos/QVADPS01.old")));
}

TEST_F(Conversion, LosOtrosProductosSeListanOCancelan) {
    {
        // The accounting product's global database cannot be opened.
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveContabilidad, true));
        // The folder is never created, so opening the database in it must fail.
        r.EscribirCadena(QStringLiteral("Base de datos"), carpeta_ + QStringLiteral("/conta"));
        r.EscribirCadena(QStringLiteral("Archivos"), carpeta_ + QStringLiteral("/conta"));
        TFrmActualizacionBds_a_FB302 ventana(origen_, instancia_);
        ventana.show();
        ventana.BtnContinuarClick();
        EXPECT_TRUE(ventana.Terminado());
        EXPECT_EQ(ventana.result(), QDialog::Rejected);
        const QStringList m = mensajes_;
        // ASSERT, because the two messages are indexed below: first the failed connection, then
        // the product it belongs to.
        ASSERT_EQ(m.size(), 2);
        EXPECT_TRUE(m[0].endsWith(QStringLiteral("No es posible la conexión a base de datos."))) << m[0].toStdString();
        EXPECT_TRUE(m[1].contains(QStringLiteral("base de datos global de Quorvi Norma Internacional")));
        // Without this the accounting product would be found again below and stop the list, and
        // the last check of this test would fail.
        ASSERT_TRUE(r.BorrarClave(kClaveContabilidad));
    }
    // The interface product's database is listed as it is: no probe, no file.
    Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveInterface, true));
    r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    r.EscribirCadena(QStringLiteral("RutaBaseDatos"), carpeta_ + QStringLiteral("/interface/"));
    TConversionMotor c(origen_, instancia_);
    EXPECT_TRUE(c.AgregarOtrosProductos());
    ASSERT_EQ(c.Bases().RecordCount(), 1);
    EXPECT_EQ(c.Bases().FieldByName(QStringLiteral("BASE")).AsString(), QStringLiteral("QUORVIBRIVA.CJQ"));
    // The path is kept exactly as the registry has it, final slash included, though the folder
    // does not exist.
    EXPECT_EQ(c.Bases().FieldByName(QStringLiteral("RUTA")).AsString(), carpeta_ + QStringLiteral("/interface/"));
    EXPECT_EQ(c.Bases().FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("Base Interface"));

    // The new engine password goes enciphered into the keys that exist.
    ASSERT_TRUE(r.AbrirClave(kClaveNomina, true));
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Motor, QStringLiteral("nueva-del-motor"));
    TConversionMotor vacia(origen_, instancia_);
    vacia.CrearSeguridad();
    const QString cifrada = Registro::Leer(kClaveNomina, QStringLiteral("SYSDBA"));
    // Two checks are needed: the stored text must differ from the password, and deciphering it
    // must give the password back.
    EXPECT_NE(cifrada, QStringLiteral("nueva-del-motor"));
    EXPECT_EQ(DesEncriptar(cifrada), QStringLiteral("nueva-del-motor"));
    EXPECT_FALSE(Registro().ExisteClave(kClaveContabilidad));
}

TEST_F(Conversion, ConvierteLasBasesDeLaMaquinaPorSuServidor) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    qputenv("QUORVI_SERVIDOR_LOCAL", servidor.toUtf8());
    // The server's engine password is both the old and the new one here.
    const QString clave = qEnvironmentVariable("ISC_PASSWORD");
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Motor, clave);
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, QStringLiteral("conversion-admon-1"));
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Nomina, QStringLiteral("conversion-nomina-1"));
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Publico, QStringLiteral("conv1234"));
    {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Seguridad"), true));
        r.EscribirCadena(QStringLiteral("SYSDBA25"), Encriptar(clave));
    }
    // The old engine's gbak, and the PATH's gbak of 3.0 whose restore ends
    // with a warning.
    Grabador(instancia_ + QStringLiteral("/bin/gbak"), "exec /usr/bin/gbak \"$@\"\n");
    const QString herramientas = carpeta_ + QStringLiteral("/herramientas");
    // A real failure keeps its exit code. The final exit 0 is needed because on a backup the test
    // for -c is false and would otherwise leave the script with a failing status.
    Grabador(herramientas + QStringLiteral("/gbak"),
             "/usr/bin/gbak \"$@\" || exit $?\n[ \"$1\" = -c ] && echo 'gbak: WARNING: prueba de aviso'\nexit 0\n");
    const QByteArray camino = qgetenv("PATH");
    // The folder goes in front so that a bare "gbak" finds the recorder. The recorder calls
    // /usr/bin/gbak by its full path and so never finds itself.
    qputenv("PATH", herramientas.toUtf8() + ':' + camino);

    const QString programa = carpeta_ + QStringLiteral("/Caja");
    const QString bases = programa + QStringLiteral("/BaseDeDatos");
    // Taken once, so the file names made here and the search in AgregarBasesPos use the same day
    // even if midnight passes.
    const QDate hoy = QDate::currentDate();
    CrearBase(bases + QStringLiteral("/QVESTPS.PJQ"));
    CrearBase(basedatos::ArchivoBaseCaja(bases, QStringLiteral("01"), hoy));
    // The fourth name back, with the three nearer ones missing: on 1 March 2024 it is
    // 01280224.PJQ. The search has to go on past days without a file.
    CrearBase(bases + u'/' + NombresEstacionAnteriores(QStringLiteral("01"), hoy).at(3));
    ProgramasInstalados p;
    p.caja = true;
    p.estacion.Programa = programa;
    p.estacion.Caja = QStringLiteral("01");

    TFrmActualizacionBds_a_FB302 ventana(origen_, instancia_);
    TConversionMotor& c = ventana.Conversion();
    c.AgregarBasesPos(p, hoy);
    ASSERT_EQ(c.Bases().RecordCount(), 3);
    // Two old engine processes: the warning repeats until both are gone.
    int vueltas = 0;
    // Each call is one look at the running processes: two, then one, then none. The first two
    // looks each give a warning, which accounts for the two messages expected below.
    c.ProcesosMotor = [&] {
        ++vueltas;
        return vueltas == 1   ? QStringList{QStringLiteral("fbserver (1)"), QStringLiteral("fbserver (2)")}
               : vueltas == 2 ? QStringList{QStringLiteral("fbserver (2)")}
                              : QStringList{};
    };
    ventana.show();
    ventana.BtnContinuarClick();
    // The conversion goes on after the click returns, so this keeps the event loop running, for
    // two minutes at most, until the window says it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(ventana.Terminado(), 120000);
    qputenv("PATH", camino);
    EXPECT_EQ(ventana.result(), QDialog::Accepted) << mensajes_.join(u'\n').toStdString();
    for (int paso = 1; paso <= 4; ++paso)
        EXPECT_TRUE(ventana.PasoHecho(paso)) << paso;
    EXPECT_EQ(Estados(c.Bases()), QStringLiteral("SSS"));
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Advertencia | ") + kMotorActivo,
                                      QStringLiteral("Advertencia | ") + kMotorActivo}));

    // Beside each database its backup and its former file; the new one reads.
    EXPECT_TRUE(QFileInfo::exists(bases + QStringLiteral("/QVESTPS.PJQK")));
    EXPECT_TRUE(QFileInfo::exists(bases + QStringLiteral("/QVESTPS.old")));
    {
        fb::Database db;
        // Opened through the server. The 7 written by CrearBase has to have come through both the
        // backup and the restore.
        db.Open(prueba::ConexionServidor(bases + QStringLiteral("/QVESTPS.PJQ")));
        EXPECT_EQ(prueba::Valor(db, QStringLiteral("SELECT N FROM DATO")), QStringLiteral("7"));
    }
    // The account must exist on the server with the password saved at the start of this test.
    EXPECT_TRUE(basedatos::VerificarUsuarioServidor(plataforma::ServidorDeRegistro(QStringLiteral("127.0.0.1")),
                                                    QStringLiteral("QUORVIADMON"),
                                                    QStringLiteral("conversion-admon-1")));
    // The new engine is the one found next time.
    EXPECT_EQ(CarpetaInstanciaMotor(), carpeta_ + QStringLiteral("/Firebird_3_0"));
    // The tools had every password through their environment only.
    EXPECT_EQ(prueba::LineasArchivo(instancia_ + QStringLiteral("/unins000.args")),
              QStringList{QStringLiteral("/VERYSILENT")});
    EXPECT_EQ(prueba::LineasArchivo(origen_ + QStringLiteral("/Firebird302.args")),
              QStringList{QStringLiteral("/VERYSILENT /SP- /TASK=UseSuperServerTask\\UseGuardianTask")});
    EXPECT_TRUE(prueba::LineasArchivo(origen_ + QStringLiteral("/Firebird302.env"))
                    .contains(QStringLiteral("ISC_USER=SYSDBA ISC_PASSWORD=") + clave));
    const QStringList argumentos = prueba::LineasArchivo(instancia_ + QStringLiteral("/bin/gbak.args")) +
                                   prueba::LineasArchivo(herramientas + QStringLiteral("/gbak.args"));
    // Three databases, each with one backup and one restore, make six runs.
    EXPECT_EQ(argumentos.size(), 6);
    for (const QString& a : argumentos) {
        EXPECT_FALSE(a.contains(clave)) << a.toStdString();
        // The option itself is looked for as well, which would catch a password other than the
        // engine's given on the command line.
        EXPECT_FALSE(a.contains(QStringLiteral("-password"))) << a.toStdString();
    }
}
