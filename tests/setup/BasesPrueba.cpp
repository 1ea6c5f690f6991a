/*
 * Builds each kind of test database at most once per process, then gives tests private file
 * copies, so the slow creation is shared and a test's changes are not. The originals and the
 * trimmed script folders they are made from live in one temporary folder that is wiped on first
 * use. Other helpers lay out a fake install, with folders, environment variables and registry
 * keys, into which the caller copies the databases it needs. The readers open their own connection
 * for each call and return plain values or text that tests can compare.
 */
#include "tests/setup/BasesPrueba.h"

#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "setup/Actualizador.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <memory>

namespace prueba {

using plataforma::Registro;

namespace {

// Dropping the last path section leaves the folder: /a/b/prog gives /a/b.
QString CarpetaPrograma() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2); }

// One folder per test program, so programs running side by side never share
// a database file.
QString CarpetaCompartida() {
    // A static initialiser runs once per process, so the wipe below happens before the first
    // database is made and never again. Running it on each call would delete files whose paths
    // Hacer still holds.
    static const QString carpeta = [] {
        QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
        if (base.isEmpty())
            base = QDir::tempPath() + QStringLiteral("/quorvi-tests");
        // With the executable /a/b/prog this gives prog, and the folder becomes <base>/prog.bases.
        const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
        QDir d(base + u'/' + programa + QStringLiteral(".bases"));
        // Clears what an earlier run left, so the exists() checks further down only find folders
        // made by this run.
        d.removeRecursively();
        QDir().mkpath(d.path());
        return d.absolutePath();
    }();
    return carpeta;
}

void CopiarArchivo(const QString& origen, const QString& destino) {
    QDir().mkpath(QFileInfo(destino).absolutePath());
    // QFile::copy refuses to overwrite, so an existing destination has to go first.
    // ScriptsConCambios relies on this to replace files.
    QFile::remove(destino);
    if (!QFile::copy(origen, destino))
        throw std::runtime_error(("no se pudo copiar " + origen + " a " + destino).toStdString());
    // The copy takes over the source's permissions, and files from Qt resources are read-only.
    // Without this a copied file could not be modified.
    QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// Copies every file under a folder (the built-in resources too).
void CopiarCarpeta(const QString& origen, const QString& destino) {
    QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString archivo = it.next();
        // The rest of the path keeps its leading slash: origen ":/sql" and file ":/sql/x/a.sql"
        // give destino + "/x/a.sql". So origen must not end in a slash.
        CopiarArchivo(archivo, destino + archivo.mid(origen.size()));
    }
}

// A folder of the database library's layout with the table scripts and no
// numbered change: the databases it makes stop at the table script's level.
QString ScriptsSinCambios() {
    const QString carpeta = CarpetaCompartida() + QStringLiteral("/sin_cambios");
    if (!QFileInfo::exists(carpeta)) {
        CopiarCarpeta(basedatos::CarpetaScripts() + QStringLiteral("/sql"), carpeta + QStringLiteral("/sql"));
        // CopiarCarpeta only creates folders that receive a file, so the empty one has to be made
        // explicitly.
        QDir().mkpath(carpeta + QStringLiteral("/cambios"));
    }
    return carpeta;
}

QString ScriptsPrueba() {
    const QString carpeta = CarpetaCompartida() + QStringLiteral("/cambios_prueba");
    if (!QFileInfo::exists(carpeta)) {
        // Only the table script comes from the library; the numbered changes come from the test
        // data, so this base does not move when the project gains a change.
        CopiarArchivo(basedatos::CarpetaScripts() + QStringLiteral("/sql/actualizacion.sql"),
                      carpeta + QStringLiteral("/sql/actualizacion.sql"));
        CopiarCarpeta(QStringLiteral(DATOS_DIR "/cambios"), carpeta + QStringLiteral("/cambios"));
    }
    return carpeta;
}

QString Hacer(Base base) {
    // Maps each kind to its finished file. An entry is added only after creation and grant have
    // both succeeded, so a call that throws is not remembered as done.
    static QMap<int, QString> hechas;
    if (hechas.contains(int(base)))
        return hechas.value(int(base));
    const QString carpeta = CarpetaCompartida();
    basedatos::DatosAlmacen almacen;
    // Matches the default almacen "07" of Instalacion, which also forms the file name in
    // BaseTienda().
    almacen.codigo = 7;
    almacen.descripcion = QStringLiteral("Almacén de prueba");
    almacen.identificacion = QStringLiteral("900123456");
    almacen.verificacion = QStringLiteral("7");
    QString ruta;
    switch (base) {
    case Base::TiendaNueva:
        ruta = carpeta + QStringLiteral("/tienda_nueva.fdb");
        basedatos::CrearBaseTienda(ConexionLocal(ruta), almacen, ScriptsSinCambios());
        break;
    case Base::TiendaCompleta:
        ruta = carpeta + QStringLiteral("/tienda.fdb");
        basedatos::CrearBaseTienda(ConexionLocal(ruta), almacen);
        break;
    case Base::PlantillaNueva:
        ruta = carpeta + QStringLiteral("/plantilla_nueva.fdb");
        basedatos::CrearPlantillaCaja(ConexionLocal(ruta), ScriptsSinCambios());
        break;
    case Base::PlantillaCompleta:
        ruta = carpeta + QStringLiteral("/plantilla.fdb");
        basedatos::CrearPlantillaCaja(ConexionLocal(ruta));
        break;
    case Base::Actualizacion:
        ruta = carpeta + QStringLiteral("/dbupdate.aqw");
        basedatos::CrearBaseActualizacion(ConexionLocal(ruta));
        break;
    case Base::ActualizacionPrueba:
        ruta = carpeta + QStringLiteral("/dbupdate_prueba.aqw");
        basedatos::CrearBaseActualizacion(ConexionLocal(ruta), ScriptsPrueba());
        break;
    }
    // What the installer's grants give the suite's administrator account:
    // every right on the database through its administrator role.
    if (base != Base::Actualizacion && base != Base::ActualizacionPrueba)
        Ejecutar(ruta, {QStringLiteral("GRANT RDB$ADMIN TO QUORVIADMON")});
    hechas.insert(int(base), ruta);
    return ruta;
}



// Writes to the store that QUORVI_REGISTRY names, so Instalar sets that variable before calling
// this.
void Escribir(const QString& clave, const QList<std::pair<QString, QString>>& valores) {
    Registro r;
    if (!r.AbrirClave(clave, true))
        throw std::runtime_error("no se pudo crear la clave del registro");
    for (const auto& [nombre, valor] : valores)
        r.EscribirCadena(nombre, valor);
}

}  // namespace

QString CopiarBase(Base base, const QString& destino) {
    CopiarArchivo(Hacer(base), destino);
    return destino;
}

std::vector<CambioProyecto> CambiosProyecto(const QString& base) {
    std::vector<CambioProyecto> r;
    // A change that applies to both "tienda" and "caja" appears in the result for each. The order
    // is the one LeerCambios returns.
    for (const basedatos::CambioNumerado& c : basedatos::LeerCambios())
        if (c.bases.contains(base))
            r.push_back({c.numero, c.descripcion});
    return r;
}

QString ScriptsConCambios(const QString& destino, const QString& carpeta) {
    // The built-in scripts go first and the test files second, so a test file replaces the script
    // of the same name and the others stay. Swapping the two copies would bring the built-in
    // versions back.
    CopiarCarpeta(actualizacion::CarpetaScripts(), destino);
    CopiarCarpeta(QStringLiteral(DATOS_DIR) + u'/' + carpeta, destino);
    return destino;
}

Instalacion Instalar(const QString& carpeta, bool conAdministrador, const QString& tipoCaja) {
    Instalacion i;
    i.carpeta = carpeta;
    i.actualiza = carpeta + QStringLiteral("/Actualiza");
    i.administrador = carpeta + QStringLiteral("/Admin");
    i.caja = carpeta + QStringLiteral("/Caja");
    for (const QString& d : {i.actualiza, i.administrador + QStringLiteral("/BaseDeDatos"),
                             i.caja + QStringLiteral("/BaseDeDatos")})
        QDir().mkpath(d);
    // Both variables belong to the whole process and are not restored afterwards, so the latest
    // Instalar call decides which install is in force.
    qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registro.ini")).toUtf8());
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    if (conAdministrador)
        Escribir(actualizacion::kClaveAdministrador, {{QStringLiteral("Programa"), i.administrador},
                                                  {QStringLiteral("Almacen"), Encriptar(i.almacen)},
                                                  {QStringLiteral("Base de datos"), i.administrador + QStringLiteral("/BaseDeDatos")},
                                                  {QStringLiteral("Servidor"), QString()},
                                                  {QStringLiteral("Tipo"), QStringLiteral("S")}});
    // The till's folders exist even when tipoCaja is empty; what is left out is its key and the
    // library. With a till, the library must sit beside the test executable, otherwise
    // CopiarArchivo throws.
    if (!tipoCaja.isEmpty()) {
        Escribir(actualizacion::kClaveCajas, {{QStringLiteral("Programa"), i.caja},
                                          {QStringLiteral("Tipo"), tipoCaja},
                                          {QStringLiteral("Almacen"), Encriptar(i.almacen)},
                                          {QStringLiteral("Caja"), Encriptar(i.codigoCaja)},
                                          {QStringLiteral("Servidor"), QString()},
                                          {QStringLiteral("BaseDatosServidor"), QString()}});
        // The till's install is recognised by the cipher library in its folder.
        CopiarArchivo(CarpetaPrograma() + QStringLiteral("/libZvqEncripta.so"), i.caja + QStringLiteral("/libZvqEncripta.so"));
    }
    return i;
}

double CambioVersion(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, QStringLiteral("SELECT CAMBIO FROM VERSION"));
    q.ExecQuery();
    // -1 stands for a VERSION table without rows.
    return q.Eof() ? -1 : q.FieldAt(0).AsDouble();
}

QStringList Cambios(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    // Sorting by VERSION as well fixes the order of rows that share a change number, so tests can
    // compare whole lists.
    fb::Query q(db, tr, QStringLiteral("SELECT CAMBIO, ESTADO, VERSION FROM CAMBIOS ORDER BY CAMBIO, VERSION"));
    QStringList filas;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        filas << QStringLiteral("%1 %2 %3")
                     .arg(q.FieldAt(0).AsString(), q.FieldAt(1).AsString(), q.FieldAt(2).AsString());
    return filas;
}

void Ejecutar(const QString& ruta, const QStringList& sentencias) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    // When a statement throws, the later ones do not run and the earlier ones stay committed.
    for (const QString& s : sentencias)
        db.ExecuteImmediate(s);
}

QString Valor(const QString& ruta, const QString& sql) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    // The caller cannot tell a missing row from an empty text in the first column.
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

QStringList Contenido(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    QStringList tablas;
    {
        // Leaves out system tables and views. TRIM removes the padding of the fixed-width name
        // column, and the sort keeps the tables in the same order in each snapshot.
        fb::Query q(db, tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                           "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            tablas << q.FieldAt(0).AsString();
    }
    QStringList lineas;
    for (const QString& tabla : tablas) {
        fb::Query q(db, tr, QStringLiteral("SELECT * FROM %1").arg(tabla));
        QStringList filas;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList campos;
            // Nulls get their own mark so that they differ from empty text: a row 7, NULL, '' of
            // table T becomes "T|7|<null>|".
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << (q.FieldAt(i).IsNull() ? QStringLiteral("<null>") : q.FieldAt(i).AsString());
            filas << tabla + u'|' + campos.join(u'|');
        }
        // SELECT * without ORDER BY promises no row order, so the lines are sorted to keep equal
        // contents equal. Duplicate rows stay as separate lines.
        std::sort(filas.begin(), filas.end());
        // The count line is written for empty tables too, as "T: 0 filas", so a table that appears
        // or vanishes also changes the snapshot.
        lineas << tabla + QStringLiteral(": %1 filas").arg(filas.size()) << filas;
    }
    return lineas;
}

::testing::Environment* NuevoEntornoQt() { return new EntornoQt; }

void PruebaConMensajes::SetUp() {
    carpeta_ = CarpetaPrueba();
    // The responder captures this, so it must not outlive the fixture. A derived class that
    // overrides SetUp or TearDown has to call these versions.
    plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        // porDefecto selects an entry of resultados; if it matches none, value() returns a
        // default-constructed result instead of failing.
        return m.resultados.value(m.porDefecto);
    });
}

// Replaces the responder with an empty one before the fixture is destroyed.
void PruebaConMensajes::TearDown() { plataforma::InstalarRespondedor({}); }

}  // namespace prueba
