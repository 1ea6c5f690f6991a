/*
 * Builds the test databases and a sample install once, keeps them in a folder named after a hash
 * of what they are made from, and hands out copies. CarpetaBases is the way in: it reuses a
 * finished folder or, under a lock, has ConstruirBases make one. CopiarBase, Instalar and
 * CopiarInstalacion go through it, so the first of them to run may trigger the whole build.
 * Installs are selected through the process environment (QUORVI_REGISTRY), so the one made last in
 * a process is the one in force.
 */
#include "tests/support/BasesCompartidas.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "platform/Error.h"
#include "platform/Registro.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <exception>
#include <functional>
#include <future>
#include <vector>

namespace prueba {

using plataforma::Registro;

namespace {

// Name of the marker file that ConstruirBases writes last; CarpetaBases takes a folder as usable
// only when it is there.
const QString kLista = QStringLiteral("listo");

struct Archivo {
    Base base;
    const char* nombre;
};

// One entry for each Base, giving its file name in the shared folder. ConstruirBases also walks
// this table to finish the files, so a new entry needs a build step that creates its database, and
// a Base without an entry makes NombreArchivo raise.
constexpr Archivo kArchivos[] = {
    {Base::Tienda, "QVADPS01.PJQ"},
    {Base::Comun, "QUORVIXX.ZVQ"},
    {Base::PlantillaCompleta, "QVESTPS.PJQ"},
    {Base::Actualizacion, "dbupdate.aqw"},
    {Base::ActualizacionPrueba, "dbupdate_prueba.aqw"},
    {Base::TiendaNueva, "tienda_nueva.fdb"},
    {Base::TiendaCompleta, "tienda_completa.fdb"},
    {Base::PlantillaNueva, "plantilla_nueva.fdb"},
};

QString NombreArchivo(Base base) {
    for (const Archivo& a : kArchivos)
        if (a.base == base)
            return QString::fromLatin1(a.nombre);
    throw plataforma::Error(QStringLiteral("Base de prueba desconocida"));
}

// What the shared databases are made of: the database library, its scripts
// (compiled into the programs as resources beside the library, so a changed
// script alone leaves the library as it was), this unit (the seed data and
// the install) and the test changes.
QByteArray Clave() {
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList archivos{QStringLiteral(QUORVI_BIBLIOTECA_DATABASE), QStringLiteral(QUORVI_FUENTE_BASES)};
    for (const QString& carpeta :
         {QStringLiteral(QUORVI_SCRIPTS_BASES "/sql"), QStringLiteral(QUORVI_SCRIPTS_BASES "/cambios"),
          QStringLiteral(QUORVI_CAMBIOS_PRUEBA)}) {
        QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories);
        QStringList cambios;
        while (it.hasNext())
            cambios << it.next();
        // The iterator promises no order; without sorting, the same files could give different
        // keys and cause needless builds.
        cambios.sort();
        archivos << cambios;
    }
    for (const QString& ruta : archivos) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            throw plataforma::Error(
                QStringLiteral("No se pudo leer %1 para la clave de las bases de prueba").arg(ruta));
        // The path is hashed beside the contents, so renaming or moving a script also changes the
        // key.
        h.addData(ruta.toUtf8());
        h.addData(f.readAll());
    }
    // 16 hexadecimal digits, 64 bits of the hash, keep the folder name short.
    return h.result().toHex().left(16);
}

QString CarpetaRaiz() {
    const QString raiz = qEnvironmentVariable("QUORVI_TEST_BASES");
    return raiz.isEmpty() ? CarpetaTemporal() + QStringLiteral("/bases") : raiz;
}

// A folder of the database library's layout with the table scripts and no
// numbered change: the databases it makes stop at the table script's level.
QString ScriptsSinCambios(const QString& carpeta) {
    const QString destino = carpeta + QStringLiteral("/sin_cambios");
    CopiarCarpeta(basedatos::CarpetaScripts() + QStringLiteral("/sql"), destino + QStringLiteral("/sql"));
    QDir().mkpath(destino + QStringLiteral("/cambios"));
    return destino;
}

// A script folder holding just the update database's table script and the test changes;
// ConstruirBases uses it for Base::ActualizacionPrueba alone.
QString ScriptsPrueba(const QString& carpeta) {
    const QString destino = carpeta + QStringLiteral("/cambios_prueba");
    CopiarArchivo(basedatos::CarpetaScripts() + QStringLiteral("/sql/actualizacion.sql"),
                  destino + QStringLiteral("/sql/actualizacion.sql"));
    CopiarCarpeta(QStringLiteral(QUORVI_CAMBIOS_PRUEBA), destino + QStringLiteral("/cambios"));
    return destino;
}

// The shared files are copied for every test: nothing needs them to survive
// a crash, and a commit without forced writes is much faster.
void SinEscrituraForzada(const QString& ruta) {
    fb::Conexion c = ConexionLocal(ruta);
    // Firebird keeps this setting in the database file, so opening and closing once is enough and
    // every later copy inherits it.
    c.escrituraForzada = 0;
    fb::Database db;
    db.Open(c);
    db.Close();
}

void EscribirClave(Registro& registro, const QString& clave, const QList<std::pair<QString, QString>>& valores) {
    if (!registro.AbrirClave(clave, true))
        throw plataforma::Error(QStringLiteral("No se pudo crear la clave %1 del registro").arg(clave));
    for (const auto& [nombre, valor] : valores)
        registro.EscribirCadena(nombre, valor);
}

// The registry values the installer writes for this install, in the store
// named by QUORVI_REGISTRY.
void EscribirRegistro(const Instalacion& i, bool conAdministrador, const QString& tipoCaja) {
    // QUORVI_REGISTRY must already name the install's store, with its key file in place, because
    // the codes are enciphered here. A key that is not asked for is left untouched, not removed.
    Registro r;
    if (conAdministrador)
        EscribirClave(r, kClaveRegistroAdministrador,
                      {{QStringLiteral("Almacen"), Encriptar(i.almacen)},
                       {QStringLiteral("Base de datos"), i.administrador + QStringLiteral("/BaseDeDatos")},
                       {QStringLiteral("Programa"), i.administrador},
                       {QStringLiteral("Servidor"), QString()},
                       {QStringLiteral("Tipo"), QStringLiteral("S")}});
    if (tipoCaja.isEmpty())
        return;
    // A till of type "L" gets these three values; type "C" gets six.
    QList<std::pair<QString, QString>> caja{{QStringLiteral("Programa"), i.caja},
                                            {QStringLiteral("Tipo"), tipoCaja},
                                            {QStringLiteral("Caja"), Encriptar(i.codigoCaja)}};
    // Only a networked till names its server and store.
    if (tipoCaja == QLatin1String("C"))
        caja << std::pair{QStringLiteral("BaseDatosServidor"), i.administrador}
             << std::pair{QStringLiteral("Servidor"), QString()}
             << std::pair{QStringLiteral("Almacen"), Encriptar(i.almacen)};
    EscribirClave(r, kClaveRegistroCajas, caja);
}

// Only works out the paths and creates nothing. InstalarCon and CopiarInstalacion share it so that
// a fresh install and a copied one have the same layout; the store and till codes keep their
// default "01".
Instalacion Carpetas(const QString& carpeta) {
    Instalacion i;
    i.carpeta = carpeta;
    i.actualiza = carpeta + QStringLiteral("/Actualiza");
    i.administrador = carpeta + QStringLiteral("/Admin");
    i.caja = carpeta + QStringLiteral("/Caja");
    return i;
}

// The source store is a parameter because ConstruirInstalacion calls this while the shared folder
// is still being built. Asking RegistroBases() there would enter CarpetaBases again during the
// initialisation of its static, which C++ does not allow.
Instalacion InstalarCon(const QString& carpeta, bool conAdministrador, const QString& tipoCaja,
                        const QString& registroOrigen) {
    Instalacion i = Carpetas(carpeta);
    for (const QString& d :
         {i.actualiza, i.administrador + QStringLiteral("/BaseDeDatos"), i.caja + QStringLiteral("/BaseDeDatos")})
        QDir().mkpath(d);
    const QString registro = carpeta + QStringLiteral("/registro.ini");
    // The store and its cipher key are copied before EscribirRegistro runs, so the codes are
    // enciphered with the same key as the shared databases.
    CopiarRegistro(registroOrigen, registro);
    qputenv("QUORVI_REGISTRY", registro.toUtf8());
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    EscribirRegistro(i, conAdministrador, tipoCaja);
    if (!tipoCaja.isEmpty()) {
        // The till's install is recognised by the cipher library in its folder.
        const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
        // The library is taken from the running program's folder: dropping the last part of
        // "/b/tests/prueba" leaves "/b/tests". If it is not there, the copy raises.
        CopiarArchivo(programa + QStringLiteral("/libZvqEncripta.so"), i.caja + QStringLiteral("/libZvqEncripta.so"));
    }
    return i;
}

// The complete till install beside its back office, from the shared files.
void ConstruirInstalacion(const QString& carpeta) {
    // Reads the databases and the store from carpeta itself, so it must run after they are
    // finished, and writes to its subfolder "instalacion", the source of CopiarInstalacion.
    const Instalacion i = InstalarCon(carpeta + QStringLiteral("/instalacion"), true, QStringLiteral("C"),
                                      carpeta + QStringLiteral("/registro.ini"));
    const auto base = [&](Base b) { return carpeta + u'/' + NombreArchivo(b); };
    CopiarArchivo(base(Base::Tienda), i.BaseTienda());
    CopiarArchivo(base(Base::Comun), i.administrador + QStringLiteral("/BaseDeDatos/QUORVIXX.ZVQ"));
    CopiarArchivo(base(Base::PlantillaCompleta), i.Plantilla());
    CopiarArchivo(base(Base::Comun), i.Comun());
    // This file carries the date of the build; CopiarInstalacion renames its copy to the current
    // day.
    CopiarArchivo(base(Base::PlantillaCompleta), i.ArchivoDiario());
    for (const QString& programa : {i.actualiza, i.administrador, i.caja})
        CopiarArchivo(base(Base::Actualizacion), programa + QStringLiteral("/dbupdate.aqw"));
    // These folders start empty and still reach each test's install, because CopiarCarpeta copies
    // empty folders too.
    for (const char* d : {"TSer", "Archivos", "tmp", "Configuraciones"})
        QDir().mkpath(i.administrador + u'/' + QLatin1String(d));
    for (const char* d : {"TCaja", "tmp", "Configuraciones"})
        QDir().mkpath(i.caja + u'/' + QLatin1String(d));
}

// Runs the steps side by side and raises the first failure.
void EnParalelo(const std::vector<std::function<void()>>& pasos) {
    std::vector<std::future<void>> tareas;
    for (const auto& paso : pasos)
        tareas.push_back(std::async(std::launch::async, paso));
    // Every task is waited for even after one fails, since the steps use the caller's local
    // variables by reference. The failure kept is the first in the order of the steps, not in
    // time.
    std::exception_ptr fallo;
    for (auto& t : tareas) {
        try {
            t.get();
        } catch (...) {
            if (!fallo)
                fallo = std::current_exception();
        }
    }
    if (fallo)
        std::rethrow_exception(fallo);
}

}  // namespace

QString Instalacion::ArchivoDiario(const QDate& dia) const {
    // Till "01" on 5 March 2024 gives "01050324.PJQ".
    return caja + QStringLiteral("/BaseDeDatos/") + codigoCaja + dia.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".PJQ");
}

// Wipes carpeta, then makes the databases, finishes them, assembles the install from them and
// writes the marker, in that order. On return QUORVI_REGISTRY names the sample install's store, so
// a caller that needs its earlier value has to save it.
void ConstruirBases(const QString& carpeta) {
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    const QString registro = carpeta + QStringLiteral("/registro.ini");
    qputenv("QUORVI_REGISTRY", registro.toUtf8());
    const auto ruta = [&](Base b) { return carpeta + u'/' + NombreArchivo(b); };
    // The cipher key exists before the steps run side by side.
    if (Encriptar(QStringLiteral("x")).isEmpty())
        throw plataforma::Error(QStringLiteral("Falta la biblioteca de cifrado libZvqEncripta.so junto al programa"));
    // Both script folders are complete before the steps start, as the steps only read them and two
    // steps share sinCambios.
    const QString sinCambios = ScriptsSinCambios(carpeta);
    const QString cambiosPrueba = ScriptsPrueba(carpeta);
    basedatos::DatosAlmacen almacen7{7, QStringLiteral("Almacén de prueba"), QStringLiteral("900123456"),
                                     QStringLiteral("7")};
    // Steps run at the same time, so each works on database files no other step touches. Work that
    // depends on an earlier file stays inside one step: the store database is given the path of
    // the common one, which is created just before it.
    EnParalelo({
        [&] {
            basedatos::CrearBaseComun(ConexionLocal(ruta(Base::Comun)));
            basedatos::DatosTienda datos;
            datos.almacen = {1, QStringLiteral("TIENDA CENTRO"), QStringLiteral("900123456"), QStringLiteral("1")};
            datos.periodoInicial = QDate(2023, 1, 1);
            datos.claveAdministrador = kClaveAdministrador;
            datos.claveCajero = kClaveCajero;
            datos.rutaComun = ruta(Base::Comun);
            basedatos::CrearBaseDatosTienda({}, ruta(Base::Tienda), datos);
        },
        [&] { basedatos::CrearPlantillaCaja(ConexionLocal(ruta(Base::PlantillaCompleta))); },
        [&] {
            basedatos::CrearBaseActualizacion(ConexionLocal(ruta(Base::Actualizacion)));
            basedatos::CrearBaseActualizacion(ConexionLocal(ruta(Base::ActualizacionPrueba)), cambiosPrueba);
            basedatos::CrearPlantillaCaja(ConexionLocal(ruta(Base::PlantillaNueva)), sinCambios);
        },
        [&] { basedatos::CrearBaseTienda(ConexionLocal(ruta(Base::TiendaNueva)), almacen7, sinCambios); },
        [&] { basedatos::CrearBaseTienda(ConexionLocal(ruta(Base::TiendaCompleta)), almacen7); },
    });
    // Runs once all the steps have ended and before ConstruirInstalacion, so the files copied into
    // the install already have forced writes off.
    for (const Archivo& a : kArchivos) {
        const QString archivo = ruta(a.base);
        // The store layouts alone are made as the engine's administrator and
        // get the rights an installation's updater would give the suite's
        // account (its administrator role); the store of an installation and
        // the templates come as the programs make them.
        if (a.base == Base::TiendaNueva || a.base == Base::TiendaCompleta)
            Ejecutar(archivo, QStringLiteral("GRANT RDB$ADMIN TO QUORVIADMON"));
        SinEscrituraForzada(archivo);
    }
    ConstruirInstalacion(carpeta);
    QDir(sinCambios).removeRecursively();
    QDir(cambiosPrueba).removeRecursively();
    // Written last: if anything above raises, the folder has no marker and is not taken for a
    // finished one.
    QFile listo(carpeta + u'/' + kLista);
    if (!listo.open(QIODevice::WriteOnly))
        throw plataforma::Error(QStringLiteral("No se pudo escribir %1").arg(listo.fileName()));
}

// The static makes the search or build happen once per process; if it raises, the next call tries
// again. A build deletes every other folder under the root, so nothing else may be kept there.
QString CarpetaBases() {
    static const QString carpeta = [] {
        const QString raiz = CarpetaRaiz();
        const QString clave = QString::fromLatin1(Clave());
        const QString destino = raiz + u'/' + clave;
        if (QFileInfo::exists(destino + u'/' + kLista))
            return destino;
        QDir().mkpath(raiz);
        // Programs started side by side build once: the others wait.
        QLockFile bloqueo(raiz + QStringLiteral("/construccion.lock"));
        // Zero turns off expiry by age; otherwise a build longer than Qt's default of 30 seconds
        // could lose its lock to a waiting program.
        bloqueo.setStaleLockTime(0);
        if (!bloqueo.lock())
            throw plataforma::Error(QStringLiteral("No se pudo tomar el bloqueo de %1").arg(raiz));
        // Looks again under the lock, since another program may have finished the build while this
        // one waited.
        if (QFileInfo::exists(destino + u'/' + kLista))
            return destino;
        // The databases of other scripts are not needed any more.
        for (const QString& vieja : QDir(raiz).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(raiz + u'/' + vieja).removeRecursively();
        // ConstruirBases points QUORVI_REGISTRY at its own stores; the caller's value is put back
        // after the build.
        const QByteArray registro = qgetenv("QUORVI_REGISTRY");
        // Building under another name and renaming at the end means that the check made without
        // the lock never sees a half-built folder. Both names share a parent, so the rename moves
        // no data.
        const QString temporal = raiz + u'/' + clave + QStringLiteral(".nueva");
        ConstruirBases(temporal);
        qputenv("QUORVI_REGISTRY", registro);
        if (!QDir().rename(temporal, destino))
            throw plataforma::Error(QStringLiteral("No se pudo dejar las bases de prueba en %1").arg(destino));
        return destino;
    }();
    return carpeta;
}

QString RegistroBases() { return CarpetaBases() + QStringLiteral("/registro.ini"); }

// The old files at destino go even when origen has none to offer, so a store is never left beside
// a key from another one. The two paths must differ, or the source itself would be deleted.
void CopiarRegistro(const QString& origen, const QString& destino) {
    QFile::remove(destino);
    if (QFileInfo::exists(origen))
        CopiarArchivo(origen, destino);
    QFile::remove(plataforma::ArchivoClaveCifrado(destino));
    if (QFileInfo::exists(plataforma::ArchivoClaveCifrado(origen)))
        CopiarArchivo(plataforma::ArchivoClaveCifrado(origen), plataforma::ArchivoClaveCifrado(destino));
}

QString CopiarBase(Base base, const QString& destino) {
    CopiarArchivo(CarpetaBases() + u'/' + NombreArchivo(base), destino);
    return destino;
}

Instalacion Instalar(const QString& carpeta, bool conAdministrador, const QString& tipoCaja) {
    return InstalarCon(carpeta, conAdministrador, tipoCaja, RegistroBases());
}

Instalacion CopiarInstalacion(const QString& carpeta) {
    const QString origen = CarpetaBases() + QStringLiteral("/instalacion");
    // Brings along the registry store and its key file too, as they lie inside the shared
    // install's folder.
    CopiarCarpeta(origen, carpeta);
    const Instalacion i = Carpetas(carpeta);
    qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registro.ini")).toUtf8());
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    // The paths of the copy, with the key and the enciphered codes as they were.
    EscribirRegistro(i, true, QStringLiteral("C"));
    // The station database is the template copied under today's name.
    const QDir baseCaja(i.caja + QStringLiteral("/BaseDeDatos"));
    const QString hoy = QFileInfo(i.ArchivoDiario()).fileName();
    // The pattern takes the till code and six characters, so the template QVESTPS.PJQ does not
    // match. With an install built on 5 March 2024 and used the next day, "01050324.PJQ" becomes
    // "01060324.PJQ"; on the day of the build nothing is renamed.
    for (const QString& diario : baseCaja.entryList({i.codigoCaja + QStringLiteral("??????.PJQ")}, QDir::Files))
        if (diario != hoy)
            QFile::rename(baseCaja.filePath(diario), i.ArchivoDiario());
    return i;
}

// Keeps the order in which LeerCambios returns the changes. One that applies to several kinds of
// database appears under each of them, and a kind with no changes gives an empty list.
std::vector<CambioProyecto> CambiosProyecto(const QString& base) {
    std::vector<CambioProyecto> r;
    for (const basedatos::CambioNumerado& c : basedatos::LeerCambios())
        if (c.bases.contains(base))
            r.push_back({c.numero, c.descripcion});
    return r;
}

}  // namespace prueba
