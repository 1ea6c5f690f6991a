// qvdb: creates the suite's databases for developers, the demo and the tests.
//   qvdb store [OPTIONS] PATH STORE [NAME [NIT [DV]]]
//   qvdb template PATH | qvdb common PATH | qvdb update PATH
//   qvdb register FOLDER STORE
//   qvdb till PROGRAM SERVER_FOLDER STORE TILL [SERVER]
//   qvdb demo FOLDER
//   qvdb accounts SERVER PATH
// (register writes the back office's registry key as the installer does:
// the program folder, the enciphered store code, a server machine; till
// writes a networked till's key and marks the till installed in the store;
// demo makes the demo store of scripts/run-demo in FOLDER with the programs
// beside qvdb; accounts creates on the server the store's database accounts
// with the passwords the registry keeps, or sets them, and grants their rights
// on the store database PATH, as the installer does on a server machine.)
// A plain PATH uses the embedded engine; host:path goes through that server
// as ISC_USER (default SYSDBA) with ISC_PASSWORD, the Firebird tools' own
// variables, so no password is ever on the command line. The store users'
// passwords come from environment variables or standard input for the same
// reason.
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "database/demo/TiendaDemo.h"
#include "platform/Registro.h"
#include "platform/Senales.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

int Uso() {
    std::fputs(
        "Uso: qvdb store [OPCIONES] RUTA ALMACEN [NOMBRE [NIT [DV]]]\n"
        "     qvdb template RUTA\n"
        "     qvdb common RUTA\n"
        "     qvdb update RUTA\n"
        "     qvdb register CARPETA ALMACEN\n"
        "     qvdb till PROGRAMA CARPETA_SERVIDOR ALMACEN CAJA [SERVIDOR]\n"
        "     qvdb demo CARPETA\n"
        "     qvdb accounts SERVIDOR RUTA\n"
        "RUTA sin servidor usa el motor embebido; servidor:ruta usa ese servidor con\n"
        "ISC_USER e ISC_PASSWORD.\n"
        "Opciones de store:\n"
        "  --comun RUTA          base común QUORVIXX.ZVQ (por defecto, junto a la base)\n"
        "  --periodo AAAA-MM-DD  periodo inicial (por defecto, hoy)\n"
        "  --clave-admin ORIGEN  clave del usuario ADMINISTRADOR (env:QUORVI_CLAVE_ADMIN)\n"
        "  --clave-cajero ORIGEN clave inicial del usuario CAJERO (env:QUORVI_CLAVE_CAJERO)\n"
        "ORIGEN es env:VARIABLE o - (una línea de la entrada estándar, primero la del\n"
        "administrador).\n"
        "store y template dejan la base como la entrega la instalación: con la división\n"
        "territorial (PAIS, DEPARTAMENTO y CIUDAD) que pone el actualizador.\n"
        "register escribe en el registro (QUORVI_REGISTRY) la clave del administrador\n"
        "como la deja el instalador: CARPETA del programa (con BaseDeDatos/) y ALMACEN.\n"
        "till escribe la clave del registro de una caja en red como la deja el instalador\n"
        "(SERVIDOR por defecto 127.0.0.1, este equipo) y marca la caja como instalada en\n"
        "la base de la tienda (CARPETA_SERVIDOR/BaseDeDatos).\n"
        "demo hace en CARPETA la tienda demo de scripts/run-demo (motor embebido) con el\n"
        "actualizador que está junto a qvdb, y escribe su resumen.\n"
        "accounts crea en SERVIDOR (como ISC_USER con ISC_PASSWORD) las cuentas de la\n"
        "base de datos con las claves del registro, o les pone esas claves, y les da\n"
        "sus permisos sobre la base de la tienda RUTA.\n",
        stderr);
    return 2;
}

// Messages end in "\n": a box's "\r" line break becomes one too.
void Error(QString texto) {
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    std::fprintf(stderr, "qvdb: %s\n", texto.toLocal8Bit().constData());
}

// The Firebird tools' own account variables; "host:path" keeps its server.
fb::Conexion Conexion(const QString& ruta) {
    const QString usuario = qEnvironmentVariable("ISC_USER");
    return basedatos::ConexionCuenta({}, ruta, usuario.isEmpty() ? QStringLiteral("SYSDBA") : usuario,
                                     qEnvironmentVariable("ISC_PASSWORD"));
}

// A password from "env:NAME" or "-" (the next line of standard input).
bool LeerClave(const QString& origen, QString& clave) {
    if (origen == QLatin1String("-")) {
        static QTextStream entrada(stdin);
        clave = entrada.readLine();
        return true;
    }
    if (!origen.startsWith(QLatin1String("env:")))
        return false;
    clave = qEnvironmentVariable(origen.mid(4).toLocal8Bit().constData());
    return true;
}

int CrearTienda(QStringList args) {
    QString comun, periodo;
    QString origenAdmin = QStringLiteral("env:QUORVI_CLAVE_ADMIN");
    QString origenCajero = QStringLiteral("env:QUORVI_CLAVE_CAJERO");
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opcion = args.takeFirst();
        if (args.isEmpty())
            return Uso();
        const QString valor = args.takeFirst();
        if (opcion == QLatin1String("--comun"))
            comun = valor;
        else if (opcion == QLatin1String("--periodo"))
            periodo = valor;
        else if (opcion == QLatin1String("--clave-admin"))
            origenAdmin = valor;
        else if (opcion == QLatin1String("--clave-cajero"))
            origenCajero = valor;
        else
            return Uso();
    }
    if (args.size() < 2 || args.size() > 5)
        return Uso();
    basedatos::DatosTienda datos;
    bool numero = false;
    datos.almacen.codigo = args[1].toInt(&numero);
    if (!numero) {
        Error(QStringLiteral("el código del almacén debe ser un número entero: %1").arg(args[1]));
        return 2;
    }
    datos.almacen.descripcion = args.value(2);
    datos.almacen.identificacion = args.value(3);
    datos.almacen.verificacion = args.value(4);
    if (!periodo.isEmpty()) {
        datos.periodoInicial = QDate::fromString(periodo, Qt::ISODate);
        if (!datos.periodoInicial.isValid()) {
            Error(QStringLiteral("el periodo inicial debe ser una fecha AAAA-MM-DD: %1").arg(periodo));
            return 2;
        }
    }
    if (!LeerClave(origenAdmin, datos.claveAdministrador) || !LeerClave(origenCajero, datos.claveCajero))
        return Uso();
    // As the updater's first run leaves the store: with its cities.
    datos.divisionTerritorial = true;

    // "host:path" goes through that server, a plain path through the embedded engine.
    const int dosPuntos = args[0].indexOf(u':');
    const QString servidor = dosPuntos > 0 ? args[0].left(dosPuntos) : QString();
    const QString ruta = dosPuntos > 0 ? args[0].mid(dosPuntos + 1) : args[0];
    datos.rutaComun = comun.isEmpty() ? QFileInfo(ruta).absoluteDir().filePath(QStringLiteral("QUORVIXX.ZVQ")) : comun;
    try {
        // The installation's step: the accounts' passwords exist before the
        // accounts are made on the server.
        if (!servidor.isEmpty())
            basedatos::GenerarClavesFaltantes();
        basedatos::CrearBaseDatosTienda(servidor, ruta, datos);
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
        return 1;
    }
    return 0;
}

// A store's or till's code becomes part of a file name: digits only.
bool CodigoValido(const QString& codigo, const QString& de) {
    if (basedatos::SoloDigitos(codigo))
        return true;
    Error(QStringLiteral("el código %1 debe tener solo dígitos: %2").arg(de, codigo));
    return false;
}

// The back office's key as the installer writes it on the server machine.
int Registrar(const QStringList& args) {
    if (args.size() != 2)
        return Uso();
    const QString carpeta = QFileInfo(args[0]).absoluteFilePath();
    const QString almacen = args[1];
    if (!CodigoValido(almacen, QStringLiteral("del almacén")))
        return 2;
    try {
        GrabarClaveAdministrador({.Programa = carpeta,
                                  .BaseDatos = carpeta + QStringLiteral("/BaseDeDatos"),
                                  .Servidor = QString(),
                                  .Tipo = QStringLiteral("S"),
                                  .Almacen = almacen});
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
        return 1;
    }
    return 0;
}

// The till key of a networked till and the store's mark of the till as
// installed, as the installer leaves them; the store database is opened
// from the key just written, as the till opens it.
int InstalarCaja(const QStringList& args) {
    if (args.size() < 4 || args.size() > 5)
        return Uso();
    if (!CodigoValido(args[2], QStringLiteral("del almacén")) || !CodigoValido(args[3], QStringLiteral("de la caja")))
        return 2;
    try {
        GrabarClaveCajas({.Programa = QFileInfo(args[0]).absoluteFilePath(),
                          .Tipo = QStringLiteral("C"),
                          .Caja = args[3],
                          .Almacen = args[2],
                          .BaseDatosServidor = QFileInfo(args[1]).absoluteFilePath(),
                          .Servidor = args.value(4, QStringLiteral("127.0.0.1"))});
        const TRegRutas rutas = LeerRegRutas(QDate::currentDate());
        fb::Database tienda;
        tienda.Open(
            basedatos::ConexionAdministrador(rutas.ServidorAdmin, QDir(rutas.RutaAdmin).filePath(rutas.ArchivoAdmin)));
        basedatos::MarcarCajaInstalada(tienda, args[3].toInt());
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
        return 1;
    }
    return 0;
}

// The store's database accounts on a server, with the registry's passwords.
int CrearCuentas(const QStringList& args) {
    if (args.size() != 2)
        return Uso();
    const QString usuario = qEnvironmentVariable("ISC_USER");
    try {
        // A store made on the embedded engine keeps no passwords yet.
        basedatos::GenerarClavesFaltantes();
        (void)basedatos::CrearUsuariosBaseDatos(args[0], QFileInfo(args[1]).absoluteFilePath(),
                                                usuario.isEmpty() ? QStringLiteral("SYSDBA") : usuario,
                                                qEnvironmentVariable("ISC_PASSWORD"));
    } catch (const plataforma::Error& e) {
        Error(QStringLiteral("no se pudieron crear las cuentas en %1:\n%2").arg(args[0], e.Mensaje()));
        return 1;
    }
    return 0;
}

// The demo store with the programs of qvdb's own folder, and its summary:
// the figures the checks of scripts/run-demo read, one "name value" a line.
int CrearDemo(const QStringList& args) {
    if (args.size() != 1)
        return Uso();
    QTextStream salida(stdout);
    try {
        const demo::ResumenDemo r =
            demo::CrearDemo(args[0], QCoreApplication::applicationDirPath(),
                            [&salida](const QString& paso) { salida << "# " << paso << Qt::endl; });
        salida << "version_datos " << r.versionDatos << '\n'
               << "cambio " << r.cambio << '\n'
               << "ultimo_cambio " << r.ultimoCambio << '\n'
               << "formatos " << r.formatos << '\n'
               << "formatos_faltantes " << r.formatosFaltantes << '\n'
               << "municipios " << r.municipios << '\n'
               << "unidades_fe " << r.unidadesFE << '\n'
               << "clasificaciones " << r.clasificaciones << '\n'
               << "productos " << r.productos << '\n'
               << "servicios " << r.servicios << '\n'
               << "clientes " << r.clientes << '\n'
               << "denominaciones " << r.denominaciones << Qt::endl;
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Asked to end, a creation stops and takes its half-made file away.
    plataforma::InstalarTerminacion();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 2)
        return Uso();
    const QString clase = args.takeFirst();
    if (clase == QLatin1String("store"))
        return CrearTienda(args);
    if (clase == QLatin1String("register"))
        return Registrar(args);
    if (clase == QLatin1String("till"))
        return InstalarCaja(args);
    if (clase == QLatin1String("accounts"))
        return CrearCuentas(args);
    if (clase == QLatin1String("demo")) {
        // Its own folder names the programs the demo copies.
        QCoreApplication aplicacion(argc, argv);
        return CrearDemo(args);
    }
    if (args.size() != 1)
        return Uso();
    const fb::Conexion conexion = Conexion(args[0]);
    try {
        if (clase == QLatin1String("template")) {
            basedatos::CrearPlantillaCaja(conexion, {}, true);
        } else if (clase == QLatin1String("common")) {
            basedatos::CrearBaseComun(conexion);
        } else if (clase == QLatin1String("update")) {
            basedatos::CrearBaseActualizacion(conexion);
        } else {
            return Uso();
        }
    } catch (const basedatos::ArchivoExistente& e) {
        Error(e.Mensaje());
        return 1;
    } catch (const plataforma::Error& e) {
        Error(QStringLiteral("no se pudo crear la base de datos %1:\n%2").arg(conexion.ruta, e.Mensaje()));
        return 1;
    }
    return 0;
}
