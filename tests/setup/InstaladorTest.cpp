// SetupKit: the field rules of its data page, the installs into a temporary
// prefix with a registry store of their own (the server install creates a
// real store database on the embedded engine and runs the built Actualiza;
// the till installs run from a setup folder whose Actualiza is a script),
// and the till and store check against a copy of the shared store.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "setup/ActualizacionPrograma.h"
#include "setup/FrmInstalacionPOS.h"
#include "setup/Instalador.h"
#include "setup/MotorFirebird.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace actualizacion;
using plataforma::Registro;
using prueba::EscribirArchivo;

namespace {

// Reads through a fresh Registro call each time, so a test sees what is in the store at that
// moment and not a value kept from before the install.
QString LeerValor(const QString& clave, const QString& valor) { return Registro::Leer(clave, valor); }

// A setup folder of stand-ins: every package file, the engine files, and an
// Actualiza that records its arguments and ends with the given code.
QString OrigenFalso(const QString& carpeta, int codigoActualiza) {
    const QString origen = carpeta + QStringLiteral("/origen");
    for (const char* f : {"CashDesk", "Backroom", "libZvqEncripta.so", "libDllEmail.so", "libSignatureDLL.so",
                          "quorvicalc", "dbupdate.aqw", "QVESTPS.PJQ", "QUORVIXX.ZVQ", "firebird.conf"})
        EscribirArchivo(origen + u'/' + QLatin1String(f), QByteArray(f));
    EscribirArchivo(origen + QStringLiteral("/zvqudfs.so"), "udf QUORVI-VERSION:6.14.1.0");
    EscribirArchivo(origen + QStringLiteral("/Ayuda/index.html"), "<html></html>");
    // The log path comes from the script's own folder, so each installed copy writes its
    // actualiza.txt beside itself and shows where it ran. Lines are appended, so a log of exactly
    // one line also proves a single run. The %1 becomes the exit code: with 3 the script ends in
    // "exit 3".
    EscribirArchivo(origen + QStringLiteral("/Actualiza"),
                    QStringLiteral("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/actualiza.txt\"\nexit %1\n")
                        .arg(codigoActualiza)
                        .toUtf8(),
                    true);
    return origen;
}

QUORVI_ENTORNO(new prueba::EntornoQt);

// Fixture for the tests that touch the registry or the disk. Everything hangs from the temporary
// carpeta_ of the base class, which also collects the messages in mensajes_. A test that checks
// several windows in a row has to clear that list itself before counting again.
class Instalador : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        // The base runs first, since the lines below build on carpeta_. The test registry comes
        // next, before the first Registro is opened, so that the writes that follow go to the
        // store of this test.
        PruebaConMensajes::SetUp();
        registro_ = prueba::RegistroDePrueba(carpeta_);
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
        // Sends the shortcuts to a folder of the test, where the .desktop files are looked for
        // afterwards.
        r.EscribirCadena(QStringLiteral("Escritorio"), carpeta_ + QStringLiteral("/escritorio"));
        // An engine 3.0 of the test's own, so the engine files land here.
        instancia_ = carpeta_ + QStringLiteral("/Firebird_3_0");
        // This registers the engine folder in the registry without making it on disk. A test that
        // needs another engine version calls FijarInstancia again with a different folder name.
        FijarInstancia(instancia_);
    }

    // Replaces the registered engine folder. The assertion returns from this helper alone, so the
    // calling test runs on after a failure here.
    static void FijarInstancia(const QString& carpeta) {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveInstanciasMotor, true));
        r.EscribirCadena(kValorInstanciaMotor, carpeta);
    }

    // Returns a copy, so a list taken by a test does not grow when later messages arrive.
    QStringList Mensajes() const { return mensajes_; }

    // A back office on this machine's server with a new store.
    DatosInstalacion Servidor(const QString& carpeta, const QString& almacen) const {
        // The class is left at its default, which installs a server. The store code is passed on
        // as given: callers hand over "7" or "3" and expect the install to pad it to "07" or "03".
        DatosInstalacion d;
        d.carpeta = carpeta;
        d.nit = QStringLiteral("900123456");
        d.digitoVerificacion = QStringLiteral("8");
        d.codigoAlmacen = almacen;
        d.nombreAlmacen = QStringLiteral("Tienda de prueba");
        d.periodoInicial = QDate(2024, 3, 1);
        d.claveAdministrador = QStringLiteral("admin-nueva");
        d.claveCajero = QStringLiteral("cajero-nueva");
        return d;
    }

    // The trailing slash and the one-digit code are deliberate. The install has to store the
    // folder without the slash and the code as "03", and the tests check both.
    DatosInstalacion CajaArchivos() const {
        DatosInstalacion d;
        d.clase = ClaseInstalacion::CajaArchivos;
        d.carpeta = carpeta_ + QStringLiteral("/Caja/");
        d.codigoCaja = QStringLiteral("3");
        return d;
    }

    QString registro_;
    QString instancia_;
};

// Finds a child widget by its object name and type. A wrong name or type is reported with the name
// that was asked for, which the bare null pointer would not tell.
template <typename T>
T* Control(QWidget& w, const char* nombre) {
    T* c = w.findChild<T*>(QLatin1String(nombre));
    EXPECT_NE(c, nullptr) << nombre;
    return c;
}

}  // namespace

// The pure rules, without registry or disk. An empty code stays empty instead of becoming "00",
// which is reserved, and a lone "/" keeps its slash because stripping it would leave no path.
TEST(ReglasInstalador, CodigosCarpetasVersionesYCamposRequeridos) {
    EXPECT_EQ(RellenarCodigo(QStringLiteral("7")), QStringLiteral("07"));
    EXPECT_EQ(RellenarCodigo(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(RellenarCodigo(QString()), QString());
    EXPECT_TRUE(EsCodigoReservado(QStringLiteral("0")));
    EXPECT_TRUE(EsCodigoReservado(QStringLiteral("00")));
    EXPECT_FALSE(EsCodigoReservado(QStringLiteral("01")));
    EXPECT_EQ(SinSeparadorFinal(QStringLiteral("/opt/quorvi//")), QStringLiteral("/opt/quorvi"));
    EXPECT_EQ(SinSeparadorFinal(QStringLiteral("C:\\Velmora\\")), QStringLiteral("C:\\Velmora"));
    EXPECT_EQ(SinSeparadorFinal(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ValorVersion(u'V', QStringLiteral("6.14.1.0")), 6141000 - 1000 + 100);
    EXPECT_EQ(ValorVersion(u'V', QStringLiteral("1.2.3.4")), 1020304);
    // Dates count 360 days a year and 30 a month: 15 + 728640 + 90 = 728745. The result serves for
    // comparing dates, not for measuring days between them.
    EXPECT_EQ(ValorVersion(u'F', QStringLiteral("15/03/2024")), 15 + 2024 * 360 + 3 * 30);
    // A part that is not a number spoils the whole version and gives -1, which lies below every
    // valid value.
    EXPECT_EQ(ValorVersion(u'V', QStringLiteral("1.2.x.4")), -1);

    // A complete server entry from which the checks below take one field at a time. No initial
    // period is set, and the entry still counts as complete.
    const DatosInstalacion servidor{.carpeta = QStringLiteral("/opt/q"),
                                    .nit = QStringLiteral("900123"),
                                    .digitoVerificacion = QStringLiteral("4"),
                                    .codigoAlmacen = QStringLiteral("07"),
                                    .nombreAlmacen = QStringLiteral("Tienda"),
                                    .claveAdministrador = QStringLiteral("a"),
                                    .claveCajero = QStringLiteral("c")};
    EXPECT_TRUE(CamposCompletos(servidor));
    // Walks the required text fields through member pointers. Each round starts from a full copy,
    // so a failure points to the one field that was blanked and not to a mix of gaps.
    for (QString DatosInstalacion::*campo :
         {&DatosInstalacion::nit, &DatosInstalacion::digitoVerificacion, &DatosInstalacion::codigoAlmacen,
          &DatosInstalacion::nombreAlmacen, &DatosInstalacion::carpeta, &DatosInstalacion::claveAdministrador,
          &DatosInstalacion::claveCajero}) {
        DatosInstalacion d = servidor;
        d.*campo = QString();
        EXPECT_FALSE(CamposCompletos(d));
    }
    // A reserved store code is filled in but still counts as missing, so "00" keeps the entry
    // incomplete.
    DatosInstalacion reservado = servidor;
    reservado.codigoAlmacen = QStringLiteral("00");
    EXPECT_FALSE(CamposCompletos(reservado));

    // A till on the network needs the server and its folder, but neither the NIT nor the passwords
    // that the back office asks for.
    DatosInstalacion red{.clase = ClaseInstalacion::Caja,
                         .enRed = true,
                         .carpeta = QStringLiteral("/opt/c"),
                         .servidor = QStringLiteral("tienda"),
                         .carpetaServidor = QStringLiteral("/srv/q"),
                         .codigoAlmacenCaja = QStringLiteral("01"),
                         .codigoCaja = QStringLiteral("02")};
    EXPECT_TRUE(CamposCompletos(red));
    red.servidor.clear();
    EXPECT_FALSE(CamposCompletos(red));
    // A till via files needs least: the folder and the till code are enough, with no server and no
    // store code.
    DatosInstalacion archivos;
    archivos.clase = ClaseInstalacion::CajaArchivos;
    archivos.carpeta = QStringLiteral("/opt/c");
    archivos.codigoCaja = QStringLiteral("02");
    EXPECT_TRUE(CamposCompletos(archivos));
}

// Calls Instalar directly, without the window, and follows one till from its data to the registry,
// the files, the Actualiza call and the shortcut.
TEST_F(Instalador, CajaViaArchivosEscribeLaClaveCifradaYDejaLasBasesEnviadas) {
    const QString origen = OrigenFalso(carpeta_, 0);
    // Collects the percentages reported during the install. The last one has to be 100, so the
    // progress does not stop short of the end.
    std::vector<int> avance;
    Instalar(CajaArchivos(), origen, [&](int porcentaje, const QString&) { avance.push_back(porcentaje); });

    const QString programa = carpeta_ + QStringLiteral("/Caja");
    EXPECT_EQ(LeerValor(kClaveRegistroCajas, QStringLiteral("Programa")), programa);
    EXPECT_EQ(LeerValor(kClaveRegistroCajas, QStringLiteral("Tipo")), QStringLiteral("L"));
    const QString caja = LeerValor(kClaveRegistroCajas, QStringLiteral("Caja"));
    // Two checks belong together here: the stored text must differ from the plain code, and
    // decrypting it must give "03". The second alone would also pass if DesEncriptar handed plain
    // text back unchanged.
    EXPECT_NE(caja, QStringLiteral("03"));
    EXPECT_EQ(DesEncriptar(caja), QStringLiteral("03"));
    // A till install must not create the back office key, because the window takes the installed
    // programs from what it finds on the machine.
    EXPECT_FALSE(Registro().ExisteClave(kClaveRegistroAdministrador));
    for (const char* f : {"BaseDeDatos/QVESTPS.PJQ", "BaseDeDatos/QUORVIXX.ZVQ", "Ayuda/index.html", "CashDesk",
                          "dbupdate.aqw", "libZvqEncripta.so"})
        EXPECT_TRUE(QFileInfo::exists(programa + u'/' + QLatin1String(f))) << f;
    // One line "C" means that Actualiza ran once, from the installed folder, for the till. The
    // server install uses "A" instead.
    EXPECT_EQ(prueba::LineasArchivo(programa + QStringLiteral("/actualiza.txt")), QStringList{QStringLiteral("C")});
    const QString acceso = carpeta_ + QStringLiteral("/escritorio/Caja POS.desktop");
    ASSERT_TRUE(QFileInfo::exists(acceso));
    // The path stands in quotes in the Exec line, so that a folder with spaces still starts the
    // program.
    EXPECT_TRUE(prueba::LineasArchivo(acceso).contains(QStringLiteral("Exec=\"%1/CashDesk\"").arg(programa)));
    ASSERT_FALSE(avance.empty());
    EXPECT_EQ(avance.back(), 100);
}

TEST_F(Instalador, UnActualizaFallidoDetieneLaInstalacionSinMensajeDeExito) {
    // A non-zero exit code of Actualiza must stop the install with a message.
    const QString origen = OrigenFalso(carpeta_, 3);
    TFrmInstalacionPOS ventana(origen);
    // The kind of install is chosen before BtnContinuarClick moves on to the data page, where the
    // fields filled below belong.
    Control<QRadioButton>(ventana, "RbtCajaArchivos")->setChecked(true);
    ventana.BtnContinuarClick();
    Control<QLineEdit>(ventana, "EdtDirectorio")->setText(carpeta_ + QStringLiteral("/Caja"));
    Control<QLineEdit>(ventana, "EdtCodigoCaja")->setText(QStringLiteral("04"));
    // The handler turns the failure into a message and returns false. Instalar itself throws,
    // which is why other tests wrap it in MensajeDeError.
    EXPECT_FALSE(ventana.BtnInstalarClick());
    const QStringList m = Mensajes();
    // Exactly one message: the failure is told once and nothing follows it.
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("Actualiza C devolvió 3"))) << m[0].toStdString();
    EXPECT_FALSE(m.join(u'\n').contains(kMensajeExito));
    // What was laid before Actualiza stays.
    EXPECT_TRUE(QFileInfo::exists(carpeta_ + QStringLiteral("/Caja/BaseDeDatos/QVESTPS.PJQ")));
}

TEST_F(Instalador, UnProgramaEnUsoDetieneLaInstalacion) {
    const QString origen = OrigenFalso(carpeta_, 0);
    const QString programa = carpeta_ + QStringLiteral("/Caja");
    EscribirArchivo(programa + QStringLiteral("/CashDesk"), "viejo");
    // The rename to .bak cannot be made: the program counts as in use.
    EscribirArchivo(programa + QStringLiteral("/CashDesk.bak/bloqueo"), "otro");
    const QString error = prueba::MensajeDeError([&] { Instalar(CajaArchivos(), origen); });
    EXPECT_EQ(error, kProgramaEnUso);
    // The stop leaves no till key behind, so the machine does not look as if it had a till
    // installed.
    EXPECT_FALSE(Registro().ExisteClave(kClaveRegistroCajas));
}

TEST_F(Instalador, LaVentanaAplicaLasReglasDeLosCampos) {
    {
        // The value has to be in the registry before the window is built, since it is read back
        // changed straight after the constructor. The braces close this handle first.
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
        r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("LocalHost"));
    }
    TFrmInstalacionPOS ventana;
    // At start a "LocalHost" becomes this machine's address.
    EXPECT_EQ(LeerValor(kClaveRegistroAdministrador, QStringLiteral("Servidor")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Instalación Quorvi POS Estándar 6.14.1.0"));
    // isVisible is true only when the parents are shown too, so the visibility checks below need
    // the window on screen.
    ventana.show();

    // "Tipo instalación": no "En red" for the back office, none at all via files.
    EXPECT_TRUE(Control<QRadioButton>(ventana, "RbtLocal")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(ventana, "RbtEnRed")->isVisible());
    // Each radio button is checked in turn to see the "Tipo" group follow it: "En red" appears for
    // the till, and the whole group goes for the till via files.
    Control<QRadioButton>(ventana, "RbtCaja")->setChecked(true);
    EXPECT_TRUE(Control<QRadioButton>(ventana, "RbtEnRed")->isVisible());
    Control<QRadioButton>(ventana, "RbtCajaArchivos")->setChecked(true);
    EXPECT_FALSE(Control<QWidget>(ventana, "GrbTipo")->isVisible());
    // Back to the back office, because the rest of the test works on its data page.
    Control<QRadioButton>(ventana, "RbtAdministrador")->setChecked(true);

    ventana.BtnContinuarClick();
    auto* instalar = Control<QPushButton>(ventana, "BtnInstalar");
    auto* nit = Control<QLineEdit>(ventana, "EdtNit");
    auto* codigo = Control<QLineEdit>(ventana, "EdtCodigoAlmacen");
    EXPECT_FALSE(instalar->isEnabled());

    // Digit fields: a letter types "0"; Enter moves on.
    nit->setFocus();
    // Keys are sent one by one because the rule acts on typing. The letter is replaced, not
    // dropped: "90a1" gives "9001" and not "901".
    QTest::keyClicks(nit, QStringLiteral("90a1"));
    EXPECT_EQ(nit->text(), QStringLiteral("9001"));
    QTest::keyClick(nit, Qt::Key_Return);
    EXPECT_FALSE(nit->hasFocus());

    // "7" becomes "07" when the field is left; "00" is refused.
    codigo->setFocus();
    QTest::keyClicks(codigo, QStringLiteral("7"));
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_EQ(codigo->text(), QStringLiteral("07"));
    codigo->setFocus();
    // setText puts the reserved code in without the key handling, so the refusal comes from
    // leaving the field with Return. The field ends up empty and one message is shown.
    codigo->setText(QStringLiteral("00"));
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_EQ(codigo->text(), QString());
    const QStringList m = Mensajes();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(kCodigoReservadoAlmacen)) << m[0].toStdString();

    // "Continuar" waits for every required field, the passwords included.
    codigo->setText(QStringLiteral("07"));
    Control<QLineEdit>(ventana, "EdtDigito")->setText(QStringLiteral("3"));
    Control<QLineEdit>(ventana, "EdtNombreAlmacen")->setText(QStringLiteral("Tienda"));
    Control<QLineEdit>(ventana, "EdtClaveAdministrador")->setText(QStringLiteral("clave-1"));
    // With the cashier password still missing the button stays off, and the next field turns it
    // on. This also shows that the button is updated on text changes, without the field being
    // left.
    EXPECT_FALSE(instalar->isEnabled());
    Control<QLineEdit>(ventana, "EdtClaveCajero")->setText(QStringLiteral("clave-2"));
    EXPECT_TRUE(instalar->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(ventana, "EdtClaveCajero")->echoMode(), QLineEdit::Password);
}

// Three windows against one copy of the store: a free till is taken, a wrong store code is
// refused, and a store without free tills closes the window.
TEST_F(Instalador, CajaEnRedEligeUnaCajaLibreOCierraSinCajas) {
    const QString servidor = carpeta_ + QStringLiteral("/Servidor");
    // The file name carries the two-digit store code, so the "1" typed later has to become "01"
    // for this file to be found.
    const QString base = servidor + QStringLiteral("/BaseDeDatos/QVADPS01.PJQ");
    prueba::CopiarBase(prueba::Base::Tienda, base);
    // Frees every till, so the number offered can be compared with a plain count of the table.
    prueba::Ejecutar(base, {QStringLiteral("UPDATE CAJA SET INSTALADA = 'N'")});
    const int libres = prueba::Valor(base, QStringLiteral("SELECT COUNT(*) FROM CAJA")).toInt();
    // Without a till in the copy, the front() calls below would read an empty list, so the test
    // stops here instead.
    ASSERT_GT(libres, 0);

    // Brings a window to the point where the till is chosen. The last Return is the trigger:
    // leaving the store code field connects to the server and looks for free tills. The window
    // must already know the server and folder by then, hence the order.
    const auto preparar = [&](TFrmInstalacionPOS& v) {
        v.show();
        Control<QRadioButton>(v, "RbtCaja")->setChecked(true);
        Control<QRadioButton>(v, "RbtEnRed")->setChecked(true);
        v.BtnContinuarClick();
        Control<QLineEdit>(v, "EdtServidor")->setText(QStringLiteral("127.0.0.1"));
        Control<QLineEdit>(v, "EdtDirectorioServidor")->setText(servidor + u'/');
        auto* almacen = Control<QLineEdit>(v, "EdtAlmacenCaja");
        almacen->setFocus();
        QTest::keyClicks(almacen, QStringLiteral("1"));
        QTest::keyClick(almacen, Qt::Key_Return);
    };
    {
        TFrmInstalacionPOS ventana;
        std::vector<CajaDisponible> ofrecidas;
        // Stands in for the selection dialog: it keeps what was offered and takes the first till,
        // so no dialog waits for a user.
        ventana.FijarElegirCaja([&](const std::vector<CajaDisponible>& cajas) {
            ofrecidas = cajas;
            return cajas.front().codigo;
        });
        preparar(ventana);
        ASSERT_EQ(int(ofrecidas.size()), libres);
        auto* caja = Control<QLineEdit>(ventana, "EdtCodigoCaja");
        EXPECT_EQ(caja->text(), RellenarCodigo(QString::number(ofrecidas.front().codigo)));
        EXPECT_TRUE(caja->isReadOnly());
        // The choice is already marked in the store at this point, before anything is installed,
        // so another till that connects now is not offered the same code.
        EXPECT_EQ(
            prueba::Valor(base,
                          QStringLiteral("SELECT INSTALADA FROM CAJA WHERE CODIGO = %1").arg(ofrecidas.front().codigo)),
            QStringLiteral("S"));
        EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'\n').toStdString();
    }
    {
        // A wrong store code: the connection fails, the field is emptied.
        TFrmInstalacionPOS ventana;
        ventana.show();
        Control<QRadioButton>(ventana, "RbtCaja")->setChecked(true);
        Control<QRadioButton>(ventana, "RbtEnRed")->setChecked(true);
        ventana.BtnContinuarClick();
        Control<QLineEdit>(ventana, "EdtServidor")->setText(QStringLiteral("127.0.0.1"));
        Control<QLineEdit>(ventana, "EdtDirectorioServidor")->setText(servidor);
        auto* almacen = Control<QLineEdit>(ventana, "EdtAlmacenCaja");
        almacen->setFocus();
        // "9" stands for store 09, and the server folder holds just the file of store 01, so there
        // is nothing to connect to.
        QTest::keyClicks(almacen, QStringLiteral("9"));
        QTest::keyClick(almacen, Qt::Key_Return);
        EXPECT_EQ(almacen->text(), QString());
        // The first window left no message, so this count covers the wrong code alone.
        ASSERT_EQ(Mensajes().size(), 1);
        EXPECT_TRUE(Mensajes()[0].contains(QStringLiteral("No se puede conectar a la base de datos del servidor")));
    }
    // Starts the count again for the third window, which expects exactly one message of its own.
    mensajes_.clear();
    prueba::Ejecutar(base, {QStringLiteral("UPDATE CAJA SET INSTALADA = 'S'")});
    {
        TFrmInstalacionPOS ventana;
        bool elegida = false;
        // The selection must not be reached when no till is free. The flag proves that, and the -1
        // is there because the callback has to return a code.
        ventana.FijarElegirCaja([&](const std::vector<CajaDisponible>&) {
            elegida = true;
            return -1;
        });
        preparar(ventana);
        EXPECT_FALSE(elegida);
        EXPECT_FALSE(ventana.isVisible());
        ASSERT_EQ(Mensajes().size(), 1);
        EXPECT_TRUE(Mensajes()[0].contains(kSinCajas)) << Mensajes()[0].toStdString();
    }
}

// The full server install with the built programs: it creates a database, runs the real Actualiza
// on it and then reads the results back with SQL.
TEST_F(Instalador, ServidorCreaLaTiendaCorreActualizaYEscribeElRegistro) {
    const DatosInstalacion d = Servidor(carpeta_ + QStringLiteral("/Admin/"), QStringLiteral("7"));
    Instalar(d, QStringLiteral(CARPETA_PROGRAMAS));

    const QString programa = carpeta_ + QStringLiteral("/Admin");
    const QString& k = kClaveRegistroAdministrador;
    // "S" marks a server install, where the till via files stores "L".
    EXPECT_EQ(LeerValor(k, QStringLiteral("Tipo")), QStringLiteral("S"));
    EXPECT_EQ(LeerValor(k, QStringLiteral("Servidor")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LeerValor(k, QStringLiteral("Programa")), programa);
    EXPECT_EQ(LeerValor(k, QStringLiteral("Base de datos")), programa + QStringLiteral("/BaseDeDatos"));
    EXPECT_NE(LeerValor(k, QStringLiteral("Almacen")), QStringLiteral("07"));
    EXPECT_EQ(DesEncriptar(LeerValor(k, QStringLiteral("Almacen"))), QStringLiteral("07"));

    // The "7" of the data has become "07" both in the registry and in the database name, so the
    // two lead to the same store.
    const QString base = programa + QStringLiteral("/BaseDeDatos/QVADPS07.PJQ");
    ASSERT_TRUE(QFileInfo::exists(base));
    // Shift 1 of a new store runs from 7 to 19 hours. The query joins both hours into one text so
    // that a single value can be compared.
    EXPECT_EQ(prueba::Valor(base, QStringLiteral("SELECT EXTRACT(HOUR FROM HORA_INICIAL) || '-' || "
                                                 "EXTRACT(HOUR FROM HORA_FINAL) FROM TURNO WHERE CODIGO = 1")),
              QStringLiteral("7-19"));
    EXPECT_EQ(prueba::Valor(base, QStringLiteral("SELECT USUARIO FROM USUARIO WHERE CODIGO = 2")),
              QStringLiteral("CAJERO"));
    // The password typed for the cashier is stored encrypted. It must differ from the plain text
    // and decrypt back to it.
    const QString clave = prueba::Valor(base, QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2"));
    EXPECT_NE(clave, d.claveCajero);
    EXPECT_EQ(DesEncriptar(clave), d.claveCajero);
    // Actualiza A ran on it: the last change of the project is recorded.
    EXPECT_EQ(prueba::CambioVersion(base), prueba::CambiosProyecto(QStringLiteral("tienda")).back().numero);
    for (const char* f : {"Backroom", "Actualiza", "dbupdate.aqw", "Ayuda/index.html", "BaseDeDatos/QUORVIXX.ZVQ"})
        EXPECT_TRUE(QFileInfo::exists(programa + u'/' + QLatin1String(f))) << f;
    EXPECT_TRUE(QFileInfo::exists(carpeta_ + QStringLiteral("/escritorio/Administrador POS.desktop")));

    // A second install over the same store: the creation fails and the
    // install stops with its message, never the success message.
    TFrmInstalacionPOS ventana(QStringLiteral(CARPETA_PROGRAMAS));
    ventana.BtnContinuarClick();
    // The second attempt repeats the first entry by way of the window, because the messages are
    // shown by BtnInstalarClick and not by Instalar. Folder and code are the same, so the database
    // file is already there.
    const std::pair<const char*, QString> campos[] = {
        {"EdtDirectorio", d.carpeta},          {"EdtNit", d.nit},
        {"EdtDigito", d.digitoVerificacion},   {"EdtCodigoAlmacen", QStringLiteral("07")},
        {"EdtNombreAlmacen", d.nombreAlmacen}, {"EdtClaveAdministrador", d.claveAdministrador},
        {"EdtClaveCajero", d.claveCajero}};
    for (const auto& [nombre, valor] : campos)
        Control<QLineEdit>(ventana, nombre)->setText(valor);
    EXPECT_FALSE(ventana.BtnInstalarClick());
    const QStringList m = Mensajes();
    ASSERT_EQ(m.size(), 1);
    // The message names the database file, so the user can see which store stands in the way.
    EXPECT_TRUE(m[0].contains(QStringLiteral("QVADPS07.PJQ"))) << m[0].toStdString();
    EXPECT_FALSE(m[0].contains(kMensajeExito));
}

namespace {

// A file that cannot be opened gives an empty array. The callers compare with text that is not
// empty, so a missing file fails their check as well.
QByteArray Contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names inside a zip archive, as Python's zipfile reads them.
QStringList NombresZip(const QString& zip) {
    // The archive path travels as an argument of the script and not inside its text, so spaces or
    // quotes in it do no harm. If Python fails, the list stays empty and the callers' contains
    // checks fail.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"), zip});
    p.waitForFinished(prueba::kEsperaMaxima);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The window on the data page of a till via files into carpeta.
void PrepararCajaArchivos(TFrmInstalacionPOS& v, const QString& carpeta) {
    // Same order as a user: the kind of install first, then the data page, then its fields. The
    // install itself is left to the caller.
    Control<QRadioButton>(v, "RbtCajaArchivos")->setChecked(true);
    v.BtnContinuarClick();
    Control<QLineEdit>(v, "EdtDirectorio")->setText(carpeta);
    Control<QLineEdit>(v, "EdtCodigoCaja")->setText(QStringLiteral("04"));
}

}  // namespace

TEST_F(Instalador, ElMotorSeReconocePorSuCarpetaYSusArchivosSeColocan) {
    // The engine class is read from the folder name. The cases cover underscore and dot versions,
    // a trailing slash, an empty path and a version outside the known ones, which gives Otro and
    // not Ninguno.
    const std::pair<const char*, ClaseMotor> clases[] = {
        {"", ClaseMotor::Ninguno},
        {"C:\\Program Files\\Firebird\\Firebird_1_5", ClaseMotor::Firebird15},
        {"/opt/Firebird_2_5/", ClaseMotor::Firebird25},
        {"/etc/firebird/3.0", ClaseMotor::Firebird30},
        {"/opt/firebird4", ClaseMotor::Otro},
    };
    for (const auto& [carpeta, clase] : clases)
        EXPECT_EQ(ClaseDeMotor(QLatin1String(carpeta)), clase) << carpeta;

    // A machine without the Debian packages is told which ones to install.
    const QString vacia = carpeta_ + QStringLiteral("/raiz");
    QDir().mkpath(vacia);
    // The list is compared in its order as well as its contents. The first argument asks for a
    // server; without it the server package drops out, as the next check shows.
    EXPECT_EQ(PaquetesMotorFaltantes(true, vacia),
              (QStringList{QStringLiteral("libfbclient2"), QStringLiteral("firebird3.0-server-core"),
                           QStringLiteral("firebird3.0-utils"), QStringLiteral("firebird3.0-server")}));
    EXPECT_FALSE(PaquetesMotorFaltantes(false, vacia).contains(QStringLiteral("firebird3.0-server")));
    // Without a root folder the real machine is examined, so this check needs the engine packages
    // installed where the tests run.
    EXPECT_EQ(PaquetesMotorFaltantes(true), QStringList());

    // Version information: the first mark followed by a version counts.
    const QString marcado = carpeta_ + QStringLiteral("/marcado");
    // The length is given because the text holds NUL bytes, and without it the array would end at
    // the first one. The 43 bytes run up to the second NUL and leave out the final "z". The first
    // mark has no version behind it and must be skipped.
    EscribirArchivo(marcado, QByteArray("x QUORVI-VERSION:\0y QUORVI-VERSION:1.2.3.4\0z", 43));
    EXPECT_EQ(ValorVersionArchivo(marcado, true), 1020304);
    EXPECT_EQ(ValorVersionArchivo(marcado, false), 1020300);
    // The UDF scale gives three digits to each part and leaves out the fourth: 1000000000 +
    // 2000000 + 3000 = 1002003000. Values of the two scales must not be compared with each other.
    EXPECT_EQ(ValorVersionUdf(marcado), 1002003000);
    // A missing file counts as version 0, below any real version.
    EXPECT_EQ(ValorVersionArchivo(carpeta_ + QStringLiteral("/no-existe"), true), 0);
    // The built programs carry the versions their Version.txt lists.
    const QString programas = QStringLiteral(CARPETA_PROGRAMAS);
    const QMap<QString, qint64> enviadas = LeerVersionesEnviadas(programas + QStringLiteral("/Version.txt"));
    for (const char* p : {"CashDesk", "Backroom", "Actualiza", "zvqudfs.so"}) {
        EXPECT_GT(ValorVersionArchivo(programas + u'/' + QLatin1String(p), true), 0) << p;
        EXPECT_FALSE(EsMasAntiguo(programas, QLatin1String(p), enviadas)) << p;
    }

    // The UDF library goes when it is the same or newer; the settings always.
    const QString origen = OrigenFalso(carpeta_, 0);
    const QString udf = instancia_ + QStringLiteral("/UDF/zvqudfs.so");
    // The folder is given here with a trailing slash and further down without one; both have to
    // lead to the same place.
    InstalarArchivosMotor(origen, instancia_ + u'/');
    EXPECT_EQ(Contenido(udf), Contenido(origen + QStringLiteral("/zvqudfs.so")));
    EXPECT_EQ(Contenido(instancia_ + QStringLiteral("/firebird.conf")), QByteArray("firebird.conf"));
    // The library in place is now newer than the one shipped: on the UDF scale 7000000000 against
    // 6014001000. It must stay, while the old firebird.conf is replaced in the same call.
    EscribirArchivo(udf, "nueva QUORVI-VERSION:7.0.0.0");
    EscribirArchivo(instancia_ + QStringLiteral("/firebird.conf"), "vieja");
    InstalarArchivosMotor(origen, instancia_);
    EXPECT_EQ(Contenido(udf), QByteArray("nueva QUORVI-VERSION:7.0.0.0"));
    EXPECT_EQ(Contenido(instancia_ + QStringLiteral("/firebird.conf")), QByteArray("firebird.conf"));

    // Copies that cannot be made stop with their messages.
    const QString otra = carpeta_ + QStringLiteral("/Firebird_3_0_b");
    // A directory with a file in it sits where the library should go, so the copy cannot replace
    // it.
    EscribirArchivo(otra + QStringLiteral("/UDF/zvqudfs.so/ocupado"), "x");
    EXPECT_EQ(prueba::MensajeDeError([&] { InstalarArchivosMotor(origen, otra); }), kErrorCopiaUdf);
    const QString tercera = carpeta_ + QStringLiteral("/Firebird_3_0_c");
    // Here just the settings file is blocked. The UDF step gets through and the error has to be
    // that of the settings.
    EscribirArchivo(tercera + QStringLiteral("/firebird.conf/ocupado"), "x");
    EXPECT_EQ(prueba::MensajeDeError([&] { InstalarArchivosMotor(origen, tercera); }), kErrorCopiaConfiguracion);
}

// Four states of the engine, one window each. The engine is registered before the window is built,
// and the refusals come first, so the shared till folder is still untouched when they are checked.
TEST_F(Instalador, LaVentanaMiraElMotorAntesDeInstalar) {
    const QString origen = OrigenFalso(carpeta_, 0);
    const QString programa = carpeta_ + QStringLiteral("/Caja");
    {
        // Engine 1.5: the warning panel, and nothing is installed.
        FijarInstancia(carpeta_ + QStringLiteral("/Firebird_1_5"));
        TFrmInstalacionPOS ventana(origen);
        ventana.show();
        PrepararCajaArchivos(ventana, programa);
        // This refusal shows on a panel of the window and not in a message box, which is why the
        // message list must stay empty.
        EXPECT_FALSE(ventana.BtnInstalarClick());
        EXPECT_TRUE(Control<QWidget>(ventana, "PnlAdvertencia")->isVisible());
        EXPECT_FALSE(Control<QPushButton>(ventana, "BtnContinuar")->isEnabled());
        EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'\n').toStdString();
    }
    {
        // Engine 2.5: the conversion comes first; declined, the installer ends.
        const QString antigua = carpeta_ + QStringLiteral("/Firebird_2_5");
        FijarInstancia(antigua);
        TFrmInstalacionPOS ventana(origen);
        QString convertida;
        // Takes the place of the engine conversion and keeps the folder it was given. Returning
        // false means that the user declined, and the window then closes.
        ventana.FijarConvertirMotor([&](const QString& instancia) {
            convertida = instancia;
            return false;
        });
        ventana.show();
        PrepararCajaArchivos(ventana, programa);
        EXPECT_FALSE(ventana.BtnInstalarClick());
        EXPECT_EQ(convertida, antigua);
        EXPECT_FALSE(ventana.isVisible());
    }
    // Checked after both refusals: neither the registry key nor a program file may have been
    // written.
    EXPECT_FALSE(Registro().ExisteClave(kClaveRegistroCajas));
    EXPECT_FALSE(QFileInfo::exists(programa + QStringLiteral("/CashDesk")));
    {
        // A firebird.conf that cannot be placed stops the install.
        FijarInstancia(instancia_);
        EscribirArchivo(instancia_ + QStringLiteral("/firebird.conf/ocupado"), "x");
        TFrmInstalacionPOS ventana(origen);
        ventana.show();
        PrepararCajaArchivos(ventana, programa);
        EXPECT_FALSE(ventana.BtnInstalarClick());
        ASSERT_EQ(Mensajes().size(), 1);
        EXPECT_TRUE(Mensajes()[0].contains(kErrorCopiaConfiguracion)) << Mensajes()[0].toStdString();
        // The engine files are placed before the till key is written, so a failure there leaves
        // the till unregistered.
        EXPECT_FALSE(Registro().ExisteClave(kClaveRegistroCajas));
    }
    // Removes the settings error, so that front() below is the first message of the last window.
    mensajes_.clear();
    {
        // No engine registered: said, and the install goes on with Debian's.
        ASSERT_TRUE(Registro().BorrarClave(kClaveInstanciasMotor));
        TFrmInstalacionPOS ventana(origen);
        ventana.show();
        PrepararCajaArchivos(ventana, programa);
        EXPECT_TRUE(ventana.BtnInstalarClick());
        const QStringList m = Mensajes();
        ASSERT_FALSE(m.isEmpty());
        // Order matters: the notice about the engine comes first and the success message closes
        // the list.
        EXPECT_TRUE(m.front().contains(kSinRegistroMotor)) << m.front().toStdString();
        EXPECT_TRUE(m.back().contains(kMensajeExito)) << m.back().toStdString();
    }
}

// Both programs are already on the machine, so the window updates them by itself, with no button
// pressed, and closes when it is done.
TEST_F(Instalador, AlAbrirseActualizaLosProgramasInstalados) {
    const prueba::Instalacion maquina = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
    // Registered again after the installation was copied, so the engine files of the update land
    // in the folder of this test.
    FijarInstancia(instancia_);
    const QString origen = OrigenFalso(carpeta_, 0);
    prueba::CopiarBase(prueba::Base::Comun, origen + QStringLiteral("/QUORVIXX.ZVQ"));
    prueba::Ejecutar(
        origen + QStringLiteral("/QUORVIXX.ZVQ"),
        {QStringLiteral("DELETE FROM FEL_PAYMENTMEANS"),
         QStringLiteral("INSERT INTO FEL_PAYMENTMEANS (FPM_CODE, FPM_DESCRIPCION) VALUES ('ZZ', 'Prueba')")});
    EscribirArchivo(origen + QStringLiteral("/Version.txt"),
                    "VBackroom-9.0.0.0\nVCashDesk-6.14.1.0\nVActualiza-6.14.1.0\n");
    // The back office is older than its entry, the till is not.
    EscribirArchivo(maquina.administrador + QStringLiteral("/Backroom"), "QUORVI-VERSION:1.0.0.0", true);
    EscribirArchivo(maquina.caja + QStringLiteral("/CashDesk"), "QUORVI-VERSION:6.14.1.0", true);
    // A manual left in the back office folder, which the update has to remove.
    EscribirArchivo(maquina.administrador + QStringLiteral("/Manual Caja Pos.pdf"), "manual");
    // The row "XX" exists in the store alone. If it survived, the payment means would have been
    // merged and not replaced.
    prueba::Ejecutar(
        maquina.BaseTienda(),
        {QStringLiteral("INSERT INTO FEL_PAYMENTMEANS (FPM_CODE, FPM_DESCRIPCION) VALUES ('XX', 'Vieja')")});

    TFrmInstalacionPOS ventana(origen);
    // The constructor already knows what is installed. Without both programs there would be
    // nothing to update and the wait below would run out, so the test stops here.
    ASSERT_TRUE(ventana.Instalados().administrador);
    ASSERT_TRUE(ventana.Instalados().caja);
    ventana.show();
    // The update runs while events are processed, so the test keeps the event loop going until the
    // window closes itself, for up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!ventana.isVisible(), 60000);
    const QStringList m = Mensajes();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_TRUE(m.back().contains(kMensajeActualizacionExito)) << m.join(u'\n').toStdString();

    // The databases were packed before anything changed.
    const QStringList copiaAdmin = NombresZip(ArchivoCopiaAdministrador(maquina.administrador));
    EXPECT_TRUE(copiaAdmin.contains(QStringLiteral("QVADPS01.PJQ"))) << copiaAdmin.join(u' ').toStdString();
    const QStringList copiaCaja = NombresZip(ArchivoCopiaCaja(maquina.caja, QStringLiteral("01")));
    EXPECT_TRUE(copiaCaja.contains(QStringLiteral("QVESTPS.PJQ"))) << copiaCaja.join(u' ').toStdString();

    EXPECT_EQ(Contenido(maquina.administrador + QStringLiteral("/Backroom")), QByteArray("Backroom"));
    EXPECT_EQ(Contenido(maquina.caja + QStringLiteral("/CashDesk")), QByteArray("QUORVI-VERSION:6.14.1.0"));
    EXPECT_FALSE(QFileInfo::exists(maquina.administrador + QStringLiteral("/Manual Caja Pos.pdf")));
    // Actualiza ran once in each folder, with "A" for the back office and "C" for the till. The
    // till got it even though its CashDesk was not replaced.
    EXPECT_EQ(prueba::LineasArchivo(maquina.administrador + QStringLiteral("/actualiza.txt")),
              QStringList{QStringLiteral("A")});
    EXPECT_EQ(prueba::LineasArchivo(maquina.caja + QStringLiteral("/actualiza.txt")), QStringList{QStringLiteral("C")});
    EXPECT_EQ(Contenido(maquina.Plantilla()), QByteArray("QVESTPS.PJQ"));
    // The payment means are loaded again from the shipped common database.
    EXPECT_EQ(prueba::Filas(maquina.BaseTienda(), QStringLiteral("SELECT FPM_CODE FROM FEL_PAYMENTMEANS")),
              QStringList{QStringLiteral("ZZ")});
    EXPECT_TRUE(QFileInfo::exists(instancia_ + QStringLiteral("/UDF/zvqudfs.so")));
}

TEST_F(Instalador, UnaActualizacionSinDbupdateSeDetieneConSuMensaje) {
    const prueba::Instalacion maquina = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
    FijarInstancia(instancia_);
    const QString origen = OrigenFalso(carpeta_, 0);
    // The update deletes the old file before it lays the new one. A file that is already gone
    // makes that step fail, which breaks the update in the back office part without locking
    // anything.
    ASSERT_TRUE(QFile::remove(maquina.administrador + QStringLiteral("/dbupdate.aqw")));

    TFrmInstalacionPOS ventana(origen);
    ventana.show();
    // The window closes after a failed update too, so the outcome has to be read from the
    // messages.
    QTRY_VERIFY_WITH_TIMEOUT(!ventana.isVisible(), 60000);
    const QString m = Mensajes().join(u'\n');
    EXPECT_TRUE(
        m.contains(QStringLiteral("No fue posible eliminar el archivo (DBUPDATE.aqw). Posiblemente se encuentre "
                                  "en uso.")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(kFalloActualizacionAdministrador)) << m.toStdString();
    EXPECT_FALSE(m.contains(kMensajeActualizacionExito));
    // The till is left alone; the backup stays.
    EXPECT_FALSE(QFileInfo::exists(maquina.caja + QStringLiteral("/actualiza.txt")));
    EXPECT_TRUE(QFileInfo::exists(ArchivoCopiaAdministrador(maquina.administrador)));
}

// Regression: a fresh till ran Actualiza C before its template was laid, so
// Actualiza failed (and waited on its box) and no till install could end.
TEST_F(Instalador, TrasServidorYCajaEnRedCashDeskLlegaAlIngreso) {
    // Actualiza's boxes, if any, are answered unattended.
    const QString mensajesActualiza = carpeta_ + QStringLiteral("/mensajes-actualiza.txt");
    // Set in this process because the Actualiza started by Instalar inherits its environment. It
    // has to be in place before the first install.
    qputenv("QUORVI_MENSAJES", mensajesActualiza.toUtf8());
    const DatosInstalacion servidor = Servidor(carpeta_ + QStringLiteral("/Admin"), QStringLiteral("3"));
    // Creates store 03 for real; the till below connects to it, so this install must come first.
    Instalar(servidor, QStringLiteral(CARPETA_PROGRAMAS));

    // The till installs from the built programs with the shared template:
    // the embedded engine beside the test command's server cannot grant
    // QUORVIADMON its rights on the build's own template (Actualizador.cpp).
    const QString origen = carpeta_ + QStringLiteral("/origen");
    QDir().mkpath(origen);
    // Links spare copying the built files. The list leaves out QVESTPS.PJQ, since a link of that
    // name would take the place where the shared template is copied next.
    for (const QString& f :
         QDir(QStringLiteral(CARPETA_PROGRAMAS))
             .entryList({QStringLiteral("CashDesk"), QStringLiteral("Actualiza"), QStringLiteral("quorvicalc"),
                         QStringLiteral("lib*.so"), QStringLiteral("dbupdate.aqw"), QStringLiteral("QUORVIXX.ZVQ"),
                         QStringLiteral("Ayuda")}))
        ASSERT_TRUE(QFile::link(QStringLiteral(CARPETA_PROGRAMAS) + u'/' + f, origen + u'/' + f)) << f.toStdString();
    prueba::CopiarBase(prueba::Base::PlantillaCompleta, origen + QStringLiteral("/QVESTPS.PJQ"));

    DatosInstalacion caja;
    caja.clase = ClaseInstalacion::Caja;
    caja.enRed = true;
    caja.carpeta = carpeta_ + QStringLiteral("/Caja");
    caja.servidor = QStringLiteral("127.0.0.1");
    // Server folder and store code have to match the server install above. The till code is again
    // given with one digit and comes back as "01".
    caja.carpetaServidor = servidor.carpeta;
    caja.codigoAlmacenCaja = QStringLiteral("03");
    caja.codigoCaja = QStringLiteral("1");
    Instalar(caja, origen);
    // The variable is removed before the environment for CashDesk is taken, which gets a message
    // file of its own.
    qunsetenv("QUORVI_MENSAJES");
    EXPECT_TRUE(prueba::LineasArchivo(mensajesActualiza).isEmpty())
        << prueba::LineasArchivo(mensajesActualiza).join(u'\n').toStdString();
    EXPECT_EQ(DesEncriptar(LeerValor(kClaveRegistroCajas, QStringLiteral("Caja"))), QStringLiteral("01"));
    EXPECT_EQ(DesEncriptar(LeerValor(kClaveRegistroCajas, QStringLiteral("Almacen"))), QStringLiteral("03"));
    for (const char* f : {"BaseDeDatos/QVESTPS.PJQ", "BaseDeDatos/QUORVIXX.ZVQ", "CashDesk", "Ayuda/index.html"})
        EXPECT_TRUE(QFileInfo::exists(caja.carpeta + u'/' + QLatin1String(f))) << f;

    // The installed till starts against the new store and waits at its login.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    const QString mensajes = carpeta_ + QStringLiteral("/mensajes.txt");
    entorno.insert(QStringLiteral("QUORVI_MENSAJES"), mensajes);
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString temporal = carpeta_ + QStringLiteral("/tmp");
    QDir().mkpath(temporal);
    entorno.insert(QStringLiteral("TMPDIR"), temporal);
    // Declared before the reference to the process, which is used as long as this object lives.
    prueba::ProcesosPrueba procesos;
    QProcess& cashdesk = procesos.Iniciar(caja.carpeta + QStringLiteral("/CashDesk"), {}, entorno);
    // Here false is the good result: the till is still running after four seconds. A start that
    // failed would have ended the process within that time.
    EXPECT_FALSE(cashdesk.waitForFinished(4000)) << prueba::LineasArchivo(mensajes).join(u'\n').toStdString();
    // Needed besides the check above, because a till waiting on an error message would also still
    // be running.
    EXPECT_TRUE(prueba::LineasArchivo(mensajes).isEmpty()) << prueba::LineasArchivo(mensajes).join(u'\n').toStdString();
    // Nobody logs in, so the process is ended by force. The wait lets it finish before the test
    // leaves its temporary folder.
    cashdesk.kill();
    cashdesk.waitForFinished(5000);
}
