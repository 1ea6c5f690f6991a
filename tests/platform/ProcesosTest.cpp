/*
 * Checks how the programs of the suite are started. DividirLineaComando cuts a command line into
 * arguments; EjecutarYEsperar runs a program and returns its exit code, IniciarPrograma and
 * IniciarLineaComando return the process id without waiting, and EjecutarConSalida collects what a
 * shell command prints. The tests use real child processes that leave files in the test folder,
 * and the checks read those files or /proc. A program that cannot be started has to raise
 * ErrorProceso.
 */
#include "platform/Procesos.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <signal.h>

namespace {

using namespace plataforma;

// A missing file reads as an empty text, so the comparison in the test fails and shows it.
QString Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(DividirLineaComando, ComoLeenSusArgumentosLosProgramasDeLaSuite) {
    struct Caso {
        const char* linea;
        QStringList esperado;
    };
    // Blanks separate arguments only outside quotes, a quote just switches grouping on or off and
    // is dropped, and a backslash is an ordinary character. Thus in p "a""" b the quotes open,
    // close, open and close again around a, which leaves a and b apart. An empty pair of quotes
    // still makes an argument, while a line of blanks makes none.
    const Caso casos[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"  prog   a  b  ", {"prog", "a", "b"}},
        {"p\ta\r\nb", {"p", "a", "b"}},
        {"\"/opt/Quorvi Pos/DocRelay\" -adquiriente \"/srv/carpeta con blancos\" usuario \"\" 31",
         {"/opt/Quorvi Pos/DocRelay", "-adquiriente", "/srv/carpeta con blancos", "usuario", "", "31"}},
        // A backslash before a closing quote used to escape it and swallow the
        // arguments after it.
        {"Actualiza \"C:\\carpeta\\\" \"x\"", {"Actualiza", "C:\\carpeta\\", "x"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        {"C:\\ruta\\prog.exe C:\\datos\\", {"C:\\ruta\\prog.exe", "C:\\datos\\"}},
        {"p \\\"x\\\"", {"p", "\\x\\"}},
        {"p a\\\\b \\\\servidor\\Archivos", {"p", "a\\\\b", "\\\\servidor\\Archivos"}},
        // Quotes group anywhere in an argument and never reach it.
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"dijo \"\"hola\"\"\"", {"p", "dijo hola"}},
        {"p \"a\"\"\" b", {"p", "a", "b"}},
        {"p \"sin cierre", {"p", "sin cierre"}},
        {"p \" \" x", {"p", " ", "x"}},
        {"p Peña €", {"p", "Peña", "€"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DividirLineaComando(QString::fromUtf8(c.linea)), c.esperado) << c.linea;
}

TEST(EjecutarYEsperar, LosArgumentosEntrecomilladosLleganEnteros) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString salida = carpeta + QStringLiteral("/args.txt");
    const QString guion = carpeta + QStringLiteral("/args.sh");
    QFile f(guion);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each argument is closed with a bar, so the empty one at the end is visible as a second bar.
    // The script is handed to /bin/sh as an argument and needs no execute permission.
    f.write(QStringLiteral("printf '%s|' \"$@\" > '%1'\n").arg(salida).toUtf8());
    // Closed before the run, so that the shell finds the whole script on disk.
    f.close();
    const QString linea =
        QStringLiteral("/bin/sh \"%1\" \"carpeta con blancos\" C:\\datos\\ \"C:\\con blancos\\\" Peña \"\"").arg(guion);
    EXPECT_EQ(EjecutarYEsperar(linea), 0);
    EXPECT_EQ(Leer(salida), QStringLiteral("carpeta con blancos|C:\\datos\\|C:\\con blancos\\|Peña||"));
}

TEST(EjecutarYEsperar, DevuelveElCodigoDeSalida) {
    // Exit codes run from 0 to 255, so -1 is free to mean that a signal ended the program. The 255
    // case makes sure that the two are not mixed up.
    const struct {
        const char* linea;
        int codigo;
    } casos[] = {
        {"/bin/true", 0},
        {"/bin/false", 1},
        {"/bin/sh -c \"exit 7\"", 7},
        {"sh -c \"exit 255\"", 255},  // found through PATH
        {"/bin/sh -c \"kill -9 $$\"", -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EjecutarYEsperar(QString::fromUtf8(c.linea)), c.codigo) << c.linea;
}

TEST(EjecutarYEsperar, EsperaSinLimiteHastaQueTermina) {
    const QString marca = prueba::CarpetaPrueba() + QStringLiteral("/hecho");
    // The child creates the file only after its pause, so the file exists on return only if the
    // call waited.
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("/bin/sh -c \"sleep 1; touch '%1'\"").arg(marca)), 0);
    EXPECT_TRUE(QFile::exists(marca));
}

// A program that could not be started used to go unnoticed.
TEST(EjecutarYEsperar, ProgramaQueNoArrancaLevantaErrorProceso) {
    const QString carpeta = prueba::CarpetaPrueba();
    // Created as a plain file, without execute permission: it exists but cannot be run, which
    // needs a different message from a program that is not found.
    QFile noEjecutable(carpeta + QStringLiteral("/datos.txt"));
    ASSERT_TRUE(noEjecutable.open(QIODevice::WriteOnly));
    noEjecutable.close();
    // The message names only the program and leaves out its arguments, as the A of the first case
    // shows. A folder is reported like a file that is not executable.
    const struct {
        QString linea;
        QString mensaje;
    } casos[] = {
        {QStringLiteral("/no/existe/Actualiza A"),
         QStringLiteral("No se pudo ejecutar /no/existe/Actualiza: no se encontró el programa")},
        {QStringLiteral("programa_que_no_existe_qv"),
         QStringLiteral("No se pudo ejecutar programa_que_no_existe_qv: no se encontró el programa")},
        {QStringLiteral("\"%1\"").arg(noEjecutable.fileName()),
         QStringLiteral("No se pudo ejecutar %1: el archivo no es un programa ejecutable")
             .arg(noEjecutable.fileName())},
        {QStringLiteral("\"%1\"").arg(carpeta),
         QStringLiteral("No se pudo ejecutar %1: el archivo no es un programa ejecutable").arg(carpeta)},
        {QStringLiteral("   "), QStringLiteral("No se pudo ejecutar el programa: la línea de comando está vacía")},
    };
    for (const auto& c : casos) {
        try {
            EjecutarYEsperar(c.linea);
            ADD_FAILURE() << "no levantó error: " << c.linea.toStdString();
        } catch (const ErrorProceso& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.mensaje);
        }
    }
}

// Gives the bytes undecoded, because the files under /proc separate their entries with null bytes.
QByteArray LeerBytes(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Signal 0 delivers nothing and only tests whether the process exists. One that has ended but has
// not been waited for still counts as existing.
bool Vive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

// Waits for a file a child writes; false when it did not come in time.
bool Esperar(const QString& archivo, int ms = prueba::kEsperaMaxima) {
    const QDeadlineTimer plazo(ms);
    while (!QFile::exists(archivo) && !plazo.hasExpired())
        QThread::msleep(20);
    // Looked at once more after the loop, since the file may have come during the last pause. It
    // tells only that the file exists, not that its content is complete.
    return QFile::exists(archivo);
}

// Ends in a letter outside ASCII, so the tests also cover the encoding of the environment.
const QString kClave = QStringLiteral("Cl4ve-Secreta-ñ");

TEST(EjecutarYEsperar, LaClavePasaPorElEntornoYNoPorLaLineaDeComando) {
    const QString carpeta = prueba::CarpetaPrueba();
    // The child notes what it received: two variables and its own command line, taken from /proc
    // with the null separators turned into blanks. The script names the variable but never the
    // value, so finding the value in cmdline would mean that it was passed as an argument.
    const QString guion =
        QStringLiteral(
            "printf '%s' \"$ISC_PASSWORD\" > '%1/clave'; tr '\\0' ' ' < /proc/$$/cmdline > '%1/cmdline'; "
            "printf '%s' \"$ISC_USER\" > '%1/usuario'")
            .arg(carpeta);
    // This overload takes the arguments as a list, so nothing is split or unquoted. The last one
    // becomes $0 of the script, which does not use it.
    const int codigo = EjecutarYEsperar(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), guion, QStringLiteral("Peña y Núñez")},
        {{QStringLiteral("ISC_PASSWORD"), kClave}, {QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA")}});
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(QString::fromUtf8(LeerBytes(carpeta + QStringLiteral("/clave"))), kClave);
    EXPECT_EQ(LeerBytes(carpeta + QStringLiteral("/usuario")), QByteArray("SYSDBA"));
    const QString cmdline = QString::fromUtf8(LeerBytes(carpeta + QStringLiteral("/cmdline")));
    EXPECT_TRUE(cmdline.startsWith(QStringLiteral("/bin/sh -c "))) << cmdline.toStdString();
    EXPECT_TRUE(cmdline.contains(QStringLiteral("Peña y Núñez")));  // arguments arrive whole, unsplit
    EXPECT_FALSE(cmdline.contains(kClave));
    // Our own environment is left as it was.
    EXPECT_NE(qEnvironmentVariable("ISC_PASSWORD"), kClave);
}

TEST(IniciarPrograma, VuelveAntesDeQueTermineElHijo) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString marca = carpeta + QStringLiteral("/hecho");
    const QString suelta = carpeta + QStringLiteral("/suelta");
    // The child runs until the test lets it go (three minutes at most).
    const qint64 pid =
        IniciarPrograma(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 1800 ]; do sleep 0.1; i=$((i + 1)); "
                                        "done; touch '%2'")
                             .arg(suelta, marca)});
    // Stops here without a valid id, because kill gives zero and negative numbers a meaning for
    // groups of processes.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Vive(pid));
    // Must be checked before suelta is created: the child cannot write marca until then, so its
    // absence shows that the call returned while the child was still running.
    EXPECT_FALSE(QFile::exists(marca));
    QFile(suelta).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Esperar(marca));  // and it did run to its end
}

TEST(IniciarPrograma, LaClaveNoQuedaEnLaLineaDeComandoDelHijo) {
    const qint64 pid = IniciarPrograma(QStringLiteral("/bin/sleep"), {QStringLiteral("30")},
                                       {{QStringLiteral("ISC_PASSWORD"), kClave}});
    ASSERT_GT(pid, 0);
    // Both files are read while the child still sleeps, since they are of no use once it has
    // ended. They describe the new program only if it has already replaced the starting process by
    // the time IniciarPrograma returns.
    const QByteArray cmdline = LeerBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
    const QByteArray entorno = LeerBytes(QStringLiteral("/proc/%1/environ").arg(pid));
    ::kill(pid_t(pid), SIGTERM);
    // The length is given because the text contains null bytes: 10 for the path, 2 for the number
    // and one null after each make 14. The literal is split because \030 would be read as one
    // octal character.
    EXPECT_EQ(cmdline, QByteArray("/bin/sleep\0"
                                  "30\0",
                                  14));
    EXPECT_FALSE(cmdline.contains(kClave.toUtf8()));
    // The null at the end shows that the value stops there, with nothing added.
    EXPECT_TRUE(entorno.contains("ISC_PASSWORD=" + kClave.toUtf8() + '\0'));
}

TEST(IniciarPrograma, LineaDeComandoYCalculadora) {
    const QString carpeta = prueba::CarpetaPrueba() + QStringLiteral("/Programa con blancos");
    QDir().mkpath(carpeta);
    // A stand-in calculator that notes how it was started.
    const QString calculadora = carpeta + u'/' + kProgramaCalculadora;
    QFile f(calculadora);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1/argumentos'\n").arg(carpeta).toUtf8());
    // Closed before it is started: Linux refuses to run a file that is still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    EXPECT_GT(AbrirCalculadora(carpeta), 0);
    ASSERT_TRUE(Esperar(carpeta + QStringLiteral("/argumentos")));
    // The shell creates the file when it sets up the redirection, before printf writes to it, so
    // the content may come a moment after the file exists.
    QThread::msleep(50);
    EXPECT_EQ(LeerBytes(carpeta + QStringLiteral("/argumentos")), QByteArray("-estandar|"));
    EXPECT_EQ(kArgumentoCalculadora.size(), 9);

    const QString marca = carpeta + QStringLiteral("/linea");
    EXPECT_GT(IniciarLineaComando(QStringLiteral("/bin/sh -c \"touch '%1'\"").arg(marca)), 0);
    EXPECT_TRUE(Esperar(marca));
    // The error is raised by the starting call itself, although it does not wait for the program
    // to end.
    EXPECT_THROW(IniciarPrograma(carpeta + QStringLiteral("/no_existe")), ErrorProceso);
    EXPECT_THROW(IniciarLineaComando(QStringLiteral("  ")), ErrorProceso);
    // The empty list selects the overload that takes a program and its arguments. Without it the
    // text would be a command line and be cut at the blanks in the folder's name.
    EXPECT_THROW(EjecutarYEsperar(carpeta + QStringLiteral("/no_existe"), {}), ErrorProceso);
}

TEST(EjecutarConSalida, ConVariablesDeEntorno) {
    // The empty second argument means that no progress function is given.
    EXPECT_EQ(EjecutarConSalida(QStringLiteral("printf '%s' \"$ISC_USER\""), {},
                                {{QStringLiteral("ISC_USER"), QStringLiteral("QUORVIADMON")}}),
              QStringLiteral("emptyQUORVIADMON"));
}

TEST(EjecutarConSalida, EmptySoloCuandoNoImprimeNada) {
    // The result begins with the word empty whether or not the command printed something, so only
    // a result equal to that word means no output. The exit code leaves no trace in it, as exit 3
    // shows, and standard error is collected together with standard output.
    const struct {
        const char* comando;
        const char* esperado;  // whole output, or nullptr to check contiene
        const char* contiene;
    } casos[] = {
        {"true", "empty", nullptr},
        {":", "empty", nullptr},
        {"exit 3", "empty", nullptr},
        {"printf hola", "emptyhola", nullptr},
        {"echo uno; echo dos 1>&2", "emptyuno\ndos\n", nullptr},
        {"printf 'Peña'", "emptyPeña", nullptr},
        {"comando_que_no_existe_qv", nullptr, "not found"},
        {"read x; echo \"leido:$x\"", "emptyleido:\n", nullptr},  // stdin ends at once
    };
    for (const auto& c : casos) {
        const QString salida = EjecutarConSalida(QString::fromUtf8(c.comando));
        if (c.esperado)
            EXPECT_EQ(salida, QString::fromUtf8(c.esperado)) << c.comando;
        else {
            // The wording of this message belongs to the shell, so only a part of it is checked.
            EXPECT_NE(salida, QStringLiteral("empty")) << c.comando;
            EXPECT_TRUE(salida.contains(QLatin1String(c.contiene))) << salida.toStdString();
        }
    }
}

TEST(EjecutarConSalida, ElProgresoRecibeCadaTrozo) {
    QStringList trozos;
    const QString salida = EjecutarConSalida(QStringLiteral("for i in 1 2 3; do echo linea $i; sleep 0.2; done"),
                                             [&](const QString& t) { trozos << t; });
    EXPECT_EQ(salida, QStringLiteral("emptylinea 1\nlinea 2\nlinea 3\n"));
    // The pieces carry just the output, without the leading word. Where one piece ends is not
    // fixed, so they are joined before comparing.
    EXPECT_EQ(QStringLiteral("empty") + trozos.join(QString()), salida);
    EXPECT_GE(trozos.size(), 2);  // arrives while the command runs, not all at the end
}

TEST(EjecutarConSalida, CorreEnLaCarpetaActual) {
    // The child inherits the working folder of the test, and the line break is the one pwd prints.
    EXPECT_EQ(EjecutarConSalida(QStringLiteral("pwd")), QStringLiteral("empty") + QDir::currentPath() + u'\n');
}

}  // namespace
