// Bad settings and hostile inputs at the entry of Actualiza and qvdb: the
// exact Spanish message each case gets, its exit code, and the databases and
// files left as they were. Some cases run the program as another user
// (nobody), since the tests run as root, who may read and write anything.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Registro.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "setup/Actualizador.h"
#include "tests/setup/ActualizacionPrueba.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <unistd.h>

namespace {

using plataforma::Registro;
using prueba::Base;
using prueba::CorridaPrograma;
using prueba::Instalacion;

constexpr uid_t kNadie = 65534;

// A folder under the system's temporary folder that nobody may enter: the
// build folder is root's.
QString CarpetaAbierta() {
    const QString carpeta = QDir::tempPath() + QStringLiteral("/quorvi-fallos-") +
                            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    QFile(carpeta).setPermissions(QFileDevice::Permissions(0x7777));
    return carpeta;
}

// The run under user nobody, with a runtime folder of its own.
void ComoNadie(QProcess& p, const QString& carpeta) {
    const QString xdg = carpeta + QStringLiteral("/xdg-nadie");
    QDir().mkpath(xdg);
    EXPECT_EQ(chown(QFile::encodeName(xdg).constData(), kNadie, kNadie), 0);
    QProcessEnvironment e = p.processEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), xdg);
    e.insert(QStringLiteral("HOME"), carpeta);
    p.setProcessEnvironment(e);
    p.setArguments(QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), p.program()} +
                   p.arguments());
    p.setProgram(QStringLiteral("setpriv"));
}

struct CasoActualiza {
    const char* nombre;
    // Spoils the install; returns the variables of the run.
    std::function<QProcessEnvironment(const Instalacion&)> preparar;
    // The box's text ({admin}, {actualiza}, {registro}, {clave}, {carpeta}:
    // the install's places; "\n" a line break); a final '*' lets the rest be
    // anything (the engine's own words after ours).
    QString mensaje;
    bool comoNadie = false;
};

QString Lleno(QString texto, const Instalacion& i) {
    return texto.replace(QStringLiteral("{admin}"), i.administrador)
        .replace(QStringLiteral("{actualiza}"), i.actualiza)
        .replace(QStringLiteral("{registro}"), Registro::ArchivoPorDefecto())
        .replace(QStringLiteral("{clave}"), plataforma::ArchivoClaveCifrado());
}

bool Coincide(const QString& real, const QString& esperado) {
    return esperado.endsWith(u'*') ? real.startsWith(esperado.chopped(1)) : real == esperado;
}

void EscribirAlmacen(const QString& cifrado) {
    Registro r;
    ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, false));
    r.EscribirCadena(QStringLiteral("Almacen"), cifrado);
}

std::vector<CasoActualiza> CasosActualiza() {
    return {
        // Regression: an unreadable settings store aborted Actualiza (exit
        // 134, an uncaught ErrorRegistro) without a box.
        {"RegistroQueEsUnaCarpeta",
         [](const Instalacion& i) {
             QProcessEnvironment e;
             QDir().mkpath(i.carpeta + QStringLiteral("/carpeta.ini"));
             e.insert(QStringLiteral("QUORVI_REGISTRY"), i.carpeta + QStringLiteral("/carpeta.ini"));
             return e;
         },
         QStringLiteral("No se pudo leer el registro {carpeta}/carpeta.ini: es una carpeta, no un archivo.")},
        {"RegistroSinPermisoDeLectura",
         [](const Instalacion& i) {
             QFile(Registro::ArchivoPorDefecto()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             Q_UNUSED(i);
             return QProcessEnvironment();
         },
         QStringLiteral("No se pudo leer el registro {registro}: no tiene permiso."), true},
        // Regression: the engine's English text alone, or a misleading one.
        {"BaseDeActualizacionTruncada",
         [](const Instalacion& i) {
             QFile f(i.Actualizacion());
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(8192);
             return QProcessEnvironment();
         },
         QStringLiteral("No se pudo abrir la base de datos de actualización {actualiza}/dbupdate.aqw.\\nI/O error*")},
        {"SinBaseDeLaTienda",
         [](const Instalacion& i) {
             QFile::remove(i.BaseTienda());
             return QProcessEnvironment();
         },
         QStringLiteral(
             "No se pudo abrir la base de datos de la tienda {admin}/BaseDeDatos/QVADPS01.PJQ.\\nI/O error*")},
        // With another key the code read "" and the file looked for was QVADPS.PJQ.
        {"OtraClaveDeCifrado",
         [](const Instalacion&) {
             QFile f(plataforma::ArchivoClaveCifrado());
             EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(64, 'b') + '\n');
             return QProcessEnvironment();
         },
         QStringLiteral("No se pudo descifrar el código del almacén (valor \"Almacen\" del registro): la clave de "
                        "cifrado {clave} no es la de esta instalación o falta.")},
        {"SinServidorLocal",
         [](const Instalacion&) {
             QProcessEnvironment e;
             e.insert(QStringLiteral("QUORVI_SERVIDOR_LOCAL"),
                      QStringLiteral("127.0.0.1/%1").arg(prueba::PuertoLibre()));
             return e;
         },
         QStringLiteral("No se pudo conectar con el servidor de bases de datos 127.0.0.1/*")},
        // Regression: the store code went into the file name unchecked.
        {"AlmacenConRuta",
         [](const Instalacion&) {
             EscribirAlmacen(Encriptar(QStringLiteral("01/../../otra")));
             return QProcessEnvironment();
         },
         QStringLiteral("El código del almacén del registro no es válido (\"01/../../otra\"): solo admite dígitos.")},
        {"AlmacenConLetras",
         [](const Instalacion&) {
             EscribirAlmacen(Encriptar(QStringLiteral("1 OR 1")));
             return QProcessEnvironment();
         },
         QStringLiteral("El código del almacén del registro no es válido (\"1 OR 1\"): solo admite dígitos.")},
    };
}

void PrintTo(const CasoActualiza& c, std::ostream* os) { *os << c.nombre; }

class EntradaActualiza : public ::testing::TestWithParam<CasoActualiza> {};

TEST_P(EntradaActualiza, MensajeEnEspanolCodigoUnoYNadaCambia) {
    const CasoActualiza& c = GetParam();
    const QString carpeta = c.comoNadie ? CarpetaAbierta() : prueba::CarpetaPrueba();
    const Instalacion i = prueba::Instalar(carpeta, true, {});
    prueba::CopiarBase(Base::TiendaCompleta, i.BaseTienda());
    prueba::CopiarBase(Base::Actualizacion, i.Actualizacion());
    prueba::CopiarActualiza(i);
    // Rows, not bytes: an attachment alone moves the file's transaction counter.
    const QStringList antes = prueba::Contenido(i.BaseTienda());
    const QProcessEnvironment entorno = c.preparar(i);

    QProcess p;
    prueba::PrepararActualiza(p, i, {QStringLiteral("A")}, entorno);
    if (c.comoNadie)
        ComoNadie(p, carpeta);
    p.start();
    const CorridaPrograma r = prueba::Recoger(p, i, 60);

    QString esperado = Lleno(c.mensaje, i).replace(QStringLiteral("{carpeta}"), carpeta);
    EXPECT_EQ(r.codigo, 1) << r.errores.toStdString();
    ASSERT_EQ(r.mensajes.size(), 1) << r.mensajes.join(u'\n').toStdString() << r.errores.toStdString();
    const QString caja = r.mensajes[0];
    EXPECT_TRUE(caja.startsWith(QStringLiteral("Error | ")) && caja.endsWith(QStringLiteral(" | &Aceptar")))
        << caja.toStdString();
    const QString texto = caja.mid(8, caja.size() - 8 - 11);
    EXPECT_TRUE(Coincide(texto, esperado)) << texto.toStdString();
    // Standard error has the same text, line breaks as "\n" and no "\r".
    EXPECT_FALSE(r.errores.contains(u'\r'));
    QString linea = esperado;
    linea.replace(QLatin1String("\\n"), QLatin1String("\n"));
    EXPECT_TRUE(linea.endsWith(u'*') ? r.errores.contains(linea.chopped(1)) : r.errores.contains(linea + u'\n'))
        << r.errores.toStdString();
    if (QFileInfo::exists(i.BaseTienda())) {
        EXPECT_EQ(prueba::Contenido(i.BaseTienda()), antes);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, EntradaActualiza, ::testing::ValuesIn(CasosActualiza()),
                         [](const auto& info) { return std::string(info.param.nombre); });

class EntradaCaja : public prueba::PruebaConMensajes {};

// The till's code names today's station file the same way.
TEST_F(EntradaCaja, UnCodigoDeCajaQueNoSonDigitosNoSeUsaComoArchivo) {
    const Instalacion i = prueba::Instalar(carpeta_, false, QStringLiteral("L"));
    prueba::CopiarBase(Base::PlantillaCompleta, i.Plantilla());
    prueba::CopiarBase(Base::ActualizacionPrueba, i.Actualizacion());
    {
        Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, false));
        r.EscribirCadena(QStringLiteral("Caja"), Encriptar(QStringLiteral("../QVESTPS")));
    }
    actualizacion::Actualizador a(i.actualiza);
    ASSERT_TRUE(a.Iniciar({}));
    ASSERT_TRUE(a.Seleccionar(actualizacion::kCajaSinRed));
    EXPECT_FALSE(a.UsarBaseEnUso(true));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | El código de la caja del registro no es válido "
                                                    "(\"../QVESTPS\"): solo admite dígitos.")});
}

struct CasoQvdb {
    const char* nombre;
    QStringList argumentos;  // {c}: the case's folder
    QMap<QString, QString> entorno;
    QString error;  // standard error
    bool comoNadie = false;
    bool clavePrevia = false;  // a readable key and a stale lock in a folder nobody may write
};

void PrintTo(const CasoQvdb& c, std::ostream* os) { *os << c.nombre; }

std::vector<CasoQvdb> CasosQvdb() {
    const QStringList tienda{QStringLiteral("store"), QStringLiteral("--comun"), QStringLiteral("{c}/QUORVIXX.ZVQ"),
                             QStringLiteral("{c}/QVADPS03.PJQ"), QStringLiteral("3")};
    const QString creacion = QStringLiteral("qvdb: Error en la creación de la base de datos: ");
    return {
        // Regression: longer than the cipher takes, it said the cipher
        // library was missing.
        {"ClaveMasLargaQueElCifrado",
         tienda,
         {{QStringLiteral("QUORVI_CLAVE_ADMIN"), QString(200, u'x')},
          {QStringLiteral("QUORVI_CLAVE_CAJERO"), QStringLiteral("c")}},
         creacion +
             QStringLiteral("La clave del usuario ADMINISTRADOR es demasiado larga: admite hasta 47 caracteres.\n")},
        // Regression: stored as "?", so it could never be typed again.
        {"ClaveConEuro",
         tienda,
         {{QStringLiteral("QUORVI_CLAVE_ADMIN"), QStringLiteral("a")},
          {QStringLiteral("QUORVI_CLAVE_CAJERO"), QStringLiteral("caja€")}},
         creacion + QStringLiteral("La clave del usuario CAJERO tiene un carácter no permitido («€»): solo se admiten "
                                   "letras, números y signos del alfabeto latino.\n")},
        // Regression: it waited ten seconds, said the store was locked by
        // another program and then that the cipher library was missing.
        {"RegistroEnCarpetaSinEscritura",
         tienda,
         {{QStringLiteral("QUORVI_CLAVE_ADMIN"), QStringLiteral("a")},
          {QStringLiteral("QUORVI_CLAVE_CAJERO"), QStringLiteral("c")}},
         creacion + QStringLiteral("No se pudo cifrar la clave del usuario ADMINISTRADOR: No se pudo crear la clave de "
                                   "cifrado {c}/conf/registry.key: en la carpeta {c}/conf no tiene permiso.\n"),
         true},
        {"RegistroBloqueadoEnCarpetaSinEscritura",
         {QStringLiteral("register"), QStringLiteral("{c}"), QStringLiteral("01")},
         {},
         QStringLiteral("qvdb: No se pudo escribir el registro {c}/conf/registry.ini: en la carpeta {c}/conf no tiene "
                        "permiso.\n"),
         true,
         true},
    };
}

class EntradaQvdb : public ::testing::TestWithParam<CasoQvdb> {};

TEST_P(EntradaQvdb, MensajeClaroEnSeguidaYNadaGuardado) {
    const CasoQvdb& c = GetParam();
    const QString carpeta = c.comoNadie ? CarpetaAbierta() : prueba::CarpetaPrueba();
    const QString conf = carpeta + QStringLiteral("/conf");
    QDir().mkpath(conf);
    QFile(conf).setPermissions(QFileDevice::Permissions(0x7755));
    if (c.clavePrevia) {
        const QString registro = conf + QStringLiteral("/registry.ini");
        QFile clave(plataforma::ArchivoClaveCifrado(registro));
        ASSERT_TRUE(clave.open(QIODevice::WriteOnly));
        clave.write(QByteArray(64, 'c') + '\n');
        clave.close();
        clave.setPermissions(QFileDevice::Permissions(0x6444));
        QFile bloqueo(registro + QStringLiteral(".lock"));
        ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
        bloqueo.write("99999\nqvdb\notra\n");
    }
    const QStringList antes = QDir(carpeta).entryList(QDir::Files);
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QUORVI_REGISTRY"), conf + QStringLiteral("/registry.ini"));
    for (auto it = c.entorno.cbegin(); it != c.entorno.cend(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.setProgram(QStringLiteral(QVDB_EXE));
    QStringList argumentos;
    for (QString a : c.argumentos)
        argumentos << a.replace(QStringLiteral("{c}"), carpeta);
    p.setArguments(argumentos);
    if (c.comoNadie)
        ComoNadie(p, carpeta);
    p.start();
    ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString(c.error).replace(QStringLiteral("{c}"), carpeta));
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), antes);
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/QVADPS03.PJQ")));
}

INSTANTIATE_TEST_SUITE_P(Casos, EntradaQvdb, ::testing::ValuesIn(CasosQvdb()),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
