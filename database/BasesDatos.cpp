#include "database/BasesDatos.h"

#include "database/BasesDatosDetalle.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/Rutas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace basedatos {

using namespace detalle;

namespace {

// The account every program of the suite connects with.
const QString kCuentaProgramas = QStringLiteral("QUORVIADMON");

// Creates the database file and runs the steps on it; an existing file is
// left as it is, and a failing step takes the new file away again. As the
// store's creation does, the file is filled with forced writes off (every
// statement of a script is committed, and each commit would wait for the
// disk) and then gets forced writes on, unless the caller asked for off.
template <typename Pasos>
void CrearBase(const fb::Conexion& conexion, Pasos pasos) {
    const QString archivo = ArchivoLocal(conexion.ruta);
    if (!archivo.isEmpty() && QFileInfo::exists(archivo))
        throw ArchivoExistente(conexion.ruta);
    fb::Conexion rapida = conexion;
    rapida.escrituraForzada = 0;
    fb::Database db;
    try {
        db.Create(rapida);
    } catch (const fb::Error& e) {
        // A file on a remote server is only seen by the engine, which refuses it.
        if (fb::EsArchivoExistente(e, conexion))
            throw ArchivoExistente(conexion.ruta);
        throw;
    }
    try {
        // The attachment that made the file writes its pages far more slowly
        // than a fresh one; the scripts run on a new attachment.
        db.Close();
        db.Open(rapida);
        pasos(db);
        db.Close();
        fb::Conexion final = conexion;
        final.escrituraForzada = conexion.escrituraForzada == 0 ? 0 : 1;
        db.Open(final);
        db.Close();
    } catch (...) {
        Descartar(db, archivo);
        throw;
    }
}

QSet<QString> LeerListaTablas(const QString& ruta) {
    QSet<QString> tablas;
    for (const QString& linea : LeerTexto(ruta).split(u'\n')) {
        const QString t = linea.trimmed();
        if (!t.isEmpty() && !t.startsWith(u'#'))
            tablas.insert(t.toUpper());
    }
    return tablas;
}

// The statements of the table script that belong to the given tables, at the
// lines they have in the file (so errors name the right line). Foreign keys
// are left out: the tills empty and refill their catalog copies while the
// day's movements still point at them.
QString FiltrarTablas(const QString& texto, const QString& archivo, const QSet<QString>& tablas) {
    static const QRegularExpression crear(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression restriccion(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+CONSTRAINT\\s+\\w+\\s+(PRIMARY|FOREIGN)\\s+KEY"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indice(
        QStringLiteral(
            "^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+\\w+\\s+ON\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString resultado;
    int linea = 1;
    for (const fb::Sentencia& s : fb::DividirScript(texto)) {
        QString tabla;
        bool foranea = false;
        if (const auto m = crear.match(s.texto); m.hasMatch()) {
            tabla = m.captured(1);
        } else if (const auto m2 = restriccion.match(s.texto); m2.hasMatch()) {
            tabla = m2.captured(1);
            foranea = m2.captured(2).compare(QLatin1String("FOREIGN"), Qt::CaseInsensitive) == 0;
        } else if (const auto m3 = indice.match(s.texto); m3.hasMatch()) {
            tabla = m3.captured(1);
        } else {
            throw fb::Error(QStringLiteral("%1, línea %2: no se sabe a qué tabla pertenece la sentencia")
                                .arg(archivo)
                                .arg(s.linea));
        }
        if (foranea || !tablas.contains(tabla.toUpper()))
            continue;
        for (; linea < s.linea; ++linea)
            resultado += u'\n';
        resultado += s.texto + QStringLiteral(";");
        linea += s.texto.count(u'\n');
    }
    return resultado;
}

// The store's routines the template carries too, from the scripts that make
// them in the store (each is created empty, then altered with its body), in
// the order of the files and at their lines: a till asks its own station
// file for a customer's notebook balance and a payment means' cash, as it
// asks the store. Every name of the list must be found.
QString FiltrarRutinas(const QStringList& archivos, const QSet<QString>& rutinas) {
    static const QRegularExpression rutina(
        QStringLiteral("^(?:CREATE(?:\\s+OR\\s+ALTER)?|ALTER)\\s+(?:PROCEDURE|FUNCTION)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString resultado = QStringLiteral("SET TERM ^ ;");
    int linea = 1;
    QSet<QString> halladas;
    for (const QString& archivo : archivos) {
        for (const fb::Sentencia& s : fb::DividirScript(LeerTexto(archivo))) {
            const auto m = rutina.match(s.texto);
            if (!m.hasMatch() || !rutinas.contains(m.captured(1).toUpper()))
                continue;
            halladas.insert(m.captured(1).toUpper());
            for (; linea < s.linea; ++linea)
                resultado += u'\n';
            resultado += s.texto + QStringLiteral("^");
            linea += s.texto.count(u'\n');
        }
    }
    for (const QString& r : rutinas)
        if (!halladas.contains(r))
            throw fb::Error(QStringLiteral("La rutina %1 de la plantilla no está en los scripts de la tienda").arg(r));
    return resultado + QStringLiteral("\nSET TERM ; ^");
}

// Every right on every table to the account: the programs, and the store's
// creation copying the standard catalogs, read the common database as
// QUORVIADMON, which owns none of its tables.
void OtorgarTablas(fb::Database& db, const QString& cuenta) {
    fb::Transaction tr(db);
    QStringList tablas;
    {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            tablas << q.FieldAt(0).AsString();
    }
    for (const QString& tabla : tablas)
        db.ExecuteImmediate(tr, QStringLiteral("GRANT ALL ON %1 TO USER %2").arg(tabla, cuenta));
    tr.Commit();
}

}  // namespace

namespace detalle {

QString LeerTexto(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("No se pudo leer el archivo %1: %2").arg(ruta, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

QString Carpeta(const QString& carpeta) { return carpeta.isEmpty() ? CarpetaScripts() : carpeta; }

QString ArchivoLocal(const QString& ruta) {
    const plataforma::DireccionBase d = plataforma::LeerDireccion(ruta);
    return d.EnEstaMaquina() ? d.archivo : QString();
}

void Descartar(fb::Database& db, const QString& archivo) {
    try {
        db.Drop();
        return;
    } catch (...) {
    }
    try {
        db.Close();
    } catch (...) {
    }
    if (!archivo.isEmpty())
        QFile::remove(archivo);
}

// Runs the changes of one kind of database in order, each with its record in
// one transaction, so a failing change leaves the database as it was before it.
void AplicarCambios(fb::Database& db, const std::vector<CambioNumerado>& cambios, const QString& base, bool registrar) {
    if (registrar)
        AsegurarVersion(db);
    for (const CambioNumerado& c : cambios) {
        if (!c.bases.contains(base))
            continue;
        try {
            if (registrar) {
                (void)AplicarCambio(db, c, true);
            } else {
                fb::Transaction tr(db);
                EjecutarSentencia(db, tr, c);
                tr.Commit();
            }
        } catch (const fb::Error& e) {
            throw fb::ErrorScript(e, c.linea, c.sentencia, c.archivo);
        }
    }
}

void ValidarAlmacen(const DatosAlmacen& a) {
    static const QRegularExpression digitos(QStringLiteral("^[0-9]*$"));
    if (a.codigo <= 0)
        throw fb::Error(QStringLiteral("El código del almacén debe ser un número entero mayor que cero."));
    if (a.descripcion.size() > 60)
        throw fb::Error(QStringLiteral("El nombre del almacén admite hasta 60 caracteres."));
    if (a.identificacion.size() > 20 || !digitos.match(a.identificacion).hasMatch())
        throw fb::Error(QStringLiteral("La identificación (NIT) del almacén admite hasta 20 dígitos."));
    if (a.verificacion.size() > 2 || !digitos.match(a.verificacion).hasMatch())
        throw fb::Error(QStringLiteral("El dígito de verificación del almacén admite hasta 2 dígitos."));
}

void InsertarAlmacen(fb::Database& db, const DatosAlmacen& a) {
    fb::Transaction tr(db);
    fb::Query q(db, tr,
                QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION, VERIFICACION) "
                               "VALUES (:CODIGO, :DESCRIPCION, :IDENTIFICACION, :VERIFICACION)"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(a.codigo);
    q.ParamByName(QStringLiteral("DESCRIPCION")).SetString(a.descripcion);
    q.ParamByName(QStringLiteral("IDENTIFICACION")).SetString(a.identificacion);
    q.ParamByName(QStringLiteral("VERIFICACION")).SetString(a.verificacion);
    q.ExecQuery();
    tr.Commit();
}

}  // namespace detalle

ArchivoExistente::ArchivoExistente(const QString& ruta, const QString& mensaje)
    : fb::Error(mensaje.isEmpty()
                    ? QStringLiteral("El archivo %1 ya existe; no se creó la base de datos ni se cambió el archivo.")
                          .arg(ruta)
                    : mensaje),
      ruta_(ruta) {}

QString CarpetaScripts() { return QStringLiteral(":/basedatos"); }

void CrearBaseTienda(const fb::Conexion& conexion, const DatosAlmacen& almacen, const QString& carpeta) {
    ValidarAlmacen(almacen);
    const QString base = Carpeta(carpeta);
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).EjecutarArchivo(base + QStringLiteral("/sql/tablas.sql"));
        AplicarCambios(db, cambios, kTienda, true);
        InsertarAlmacen(db, almacen);
    });
}

bool FaltaDivisionTerritorial(fb::Database& db) {
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    if (!fb::ExisteTabla(db, tr, QStringLiteral("DEPARTAMENTO")))
        return true;
    fb::Query q(db, tr, QStringLiteral("SELECT FIRST 1 1 FROM DEPARTAMENTO"));
    q.ExecQuery();
    return q.Eof();
}

void CrearDivisionTerritorial(fb::Database& db, const QString& carpeta) {
    fb::Script(db).EjecutarArchivo(Carpeta(carpeta) + QStringLiteral("/sql/territorial.sql"));
}

void CrearPlantillaCaja(const fb::Conexion& conexion, const QString& carpeta, bool divisionTerritorial) {
    const QString base = Carpeta(carpeta);
    const QString archivo = base + QStringLiteral("/sql/tablas.sql");
    const QString script =
        FiltrarTablas(LeerTexto(archivo), archivo, LeerListaTablas(base + QStringLiteral("/sql/plantilla.txt")));
    const QString rutinas =
        FiltrarRutinas({base + QStringLiteral("/sql/procedimientos.sql"), base + QStringLiteral("/sql/consultas.sql")},
                       LeerListaTablas(base + QStringLiteral("/sql/plantilla_rutinas.txt")));
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).Ejecutar(script, archivo);
        AplicarCambios(db, cambios, kCaja, true);
        // After the changes, which give the tables the columns the routines read.
        fb::Script(db).Ejecutar(rutinas, QStringLiteral("plantilla_rutinas.txt"));
        if (divisionTerritorial)
            CrearDivisionTerritorial(db, base);
        // The tills open the template and every day's copy of it as
        // QUORVIADMON with role RDB$ADMIN: a template made by another account
        // (the engine's administrator, as the build makes it) gives that
        // account the role, or no till could read its own station file.
        if (conexion.usuario.compare(kCuentaProgramas, Qt::CaseInsensitive) != 0) {
            fb::Transaction tr(db);
            db.ExecuteImmediate(tr, QStringLiteral("GRANT RDB$ADMIN TO %1").arg(kCuentaProgramas));
            tr.Commit();
        }
    });
}

void CrearBaseComun(const fb::Conexion& conexion, const QString& carpeta) {
    const QString base = Carpeta(carpeta);
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).EjecutarArchivo(base + QStringLiteral("/sql/comun.sql"));
        AplicarCambios(db, cambios, kComun, false);
        // After the changes, which make the catalog tables.
        fb::Script(db).EjecutarArchivo(base + QStringLiteral("/sql/comun_datos.sql"));
        OtorgarTablas(db, kCuentaProgramas);
    });
}

void CrearBaseActualizacion(const fb::Conexion& conexion, const QString& carpeta) {
    const QString base = Carpeta(carpeta);
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).EjecutarArchivo(base + QStringLiteral("/sql/actualizacion.sql"));
        InsertarCambios(db, cambios);
    });
}

}  // namespace basedatos
