#include "platform/Procesos.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace plataforma;

QString Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(DividirLineaComando, ComoLeenSusArgumentosLosProgramasDeLaSuite) {
    struct Caso {
        const char* linea;
        QStringList esperado;
    };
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
    f.write(QStringLiteral("printf '%s|' \"$@\" > '%1'\n").arg(salida).toUtf8());
    f.close();
    const QString linea =
        QStringLiteral("/bin/sh \"%1\" \"carpeta con blancos\" C:\\datos\\ \"C:\\con blancos\\\" Peña \"\"").arg(guion);
    EXPECT_EQ(EjecutarYEsperar(linea), 0);
    EXPECT_EQ(Leer(salida), QStringLiteral("carpeta con blancos|C:\\datos\\|C:\\con blancos\\|Peña||"));
}

TEST(EjecutarYEsperar, DevuelveElCodigoDeSalida) {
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
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("/bin/sh -c \"sleep 1; touch '%1'\"").arg(marca)), 0);
    EXPECT_TRUE(QFile::exists(marca));
}

// A program that could not be started used to go unnoticed.
TEST(EjecutarYEsperar, ProgramaQueNoArrancaLevantaErrorProceso) {
    const QString carpeta = prueba::CarpetaPrueba();
    QFile noEjecutable(carpeta + QStringLiteral("/datos.txt"));
    ASSERT_TRUE(noEjecutable.open(QIODevice::WriteOnly));
    noEjecutable.close();
    const struct {
        QString linea;
        QString mensaje;
    } casos[] = {
        {QStringLiteral("/no/existe/Actualiza A"), QStringLiteral("No se pudo ejecutar /no/existe/Actualiza: no se encontró el programa")},
        {QStringLiteral("programa_que_no_existe_qv"),
         QStringLiteral("No se pudo ejecutar programa_que_no_existe_qv: no se encontró el programa")},
        {QStringLiteral("\"%1\"").arg(noEjecutable.fileName()),
         QStringLiteral("No se pudo ejecutar %1: el archivo no es un programa ejecutable").arg(noEjecutable.fileName())},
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

TEST(EjecutarConSalida, EmptySoloCuandoNoImprimeNada) {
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
    EXPECT_EQ(QStringLiteral("empty") + trozos.join(QString()), salida);
    EXPECT_GE(trozos.size(), 2);  // arrives while the command runs, not all at the end
}

TEST(EjecutarConSalida, CorreEnLaCarpetaActual) {
    EXPECT_EQ(EjecutarConSalida(QStringLiteral("pwd")), QStringLiteral("empty") + QDir::currentPath() + u'\n');
}

}  // namespace
