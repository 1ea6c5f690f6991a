#include "database/BasesDatos.h"

#include "database/BasesDatosDetalle.h"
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

// The level the table script belongs to: the creation seeds VERSION with it,
// and the numbered changes go on from there.
constexpr int kCambioInicial = 35;

QString LeerTexto(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("No se pudo leer el archivo %1: %2").arg(ruta, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Creates the database file and runs the steps on it; an existing file is
// left as it is, and a failing step takes the new file away again.
template <typename Pasos>
void CrearBase(const fb::Conexion& conexion, Pasos pasos) {
    const QString archivo = ArchivoLocal(conexion.ruta);
    if (!archivo.isEmpty() && QFileInfo::exists(archivo))
        throw ArchivoExistente(conexion.ruta);
    fb::Database db;
    try {
        db.Create(conexion);
    } catch (const fb::Error& e) {
        // A file on a remote server is only seen by the engine, which refuses it.
        if (e.Mensaje().contains(QLatin1String("File exists"), Qt::CaseInsensitive))
            throw ArchivoExistente(conexion.ruta);
        throw;
    }
    try {
        // The attachment that made the file writes its pages far more slowly
        // than a fresh one; the scripts run on a new attachment.
        db.Close();
        db.Open(conexion);
        pasos(db);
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
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+\\w+\\s+ON\\s+(\\w+)"),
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

// Records an applied change the way the updater does: VERSION follows the
// change, CAMBIOS logs it as done.
void RegistrarCambio(fb::Database& db, fb::Transaction& tr, const CambioNumerado& c) {
    fb::Query version(db, tr, QStringLiteral("UPDATE VERSION SET CAMBIO = :CAMBIO, VERSION = :VERSION, "
                                             "CONSTRUCCION = :CONSTRUCCION, FECHA_ACTUALIZACION = 'NOW'"));
    version.ParamByName(QStringLiteral("CAMBIO")).SetDouble(c.numero);
    version.ParamByName(QStringLiteral("VERSION")).SetInteger(c.version.version);
    version.ParamByName(QStringLiteral("CONSTRUCCION")).SetInteger(c.version.construccion);
    version.ExecQuery();
    fb::Query cambios(db, tr, QStringLiteral("UPDATE OR INSERT INTO CAMBIOS (CAMBIO, ESTADO, VERSION) "
                                             "VALUES (:CAMBIO, 'Hecho', :TEXTO) MATCHING (CAMBIO, VERSION)"));
    cambios.ParamByName(QStringLiteral("CAMBIO")).SetDouble(c.numero);
    cambios.ParamByName(QStringLiteral("TEXTO")).SetString(c.version.Texto());
    cambios.ExecQuery();
}

void InsertarCambios(fb::Database& db, const std::vector<CambioNumerado>& cambios) {
    fb::Transaction tr(db);
    for (const CambioNumerado& c : cambios) {
        for (const auto& [base, tabla] : {std::pair{kTienda, QStringLiteral("VERSION")},
                                          std::pair{kCaja, QStringLiteral("CAMBIOS_CAJA")}}) {
            if (!c.bases.contains(base))
                continue;
            fb::Query q(db, tr,
                        QStringLiteral("INSERT INTO %1 (CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, "
                                       "DESCRIPCION) VALUES (:CAMBIO, :MAYOR, :MENOR, :VERSION, :CONSTRUCCION, "
                                       ":SENTENCIA, :DESCRIPCION)")
                            .arg(tabla));
            q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(c.numero);
            q.ParamByName(QStringLiteral("MAYOR")).SetInteger(c.version.mayor);
            q.ParamByName(QStringLiteral("MENOR")).SetInteger(c.version.menor);
            q.ParamByName(QStringLiteral("VERSION")).SetInteger(c.version.version);
            q.ParamByName(QStringLiteral("CONSTRUCCION")).SetInteger(c.version.construccion);
            q.ParamByName(QStringLiteral("SENTENCIA")).SetString(c.sentencia);
            q.ParamByName(QStringLiteral("DESCRIPCION")).SetString(c.descripcion);
            q.ExecQuery();
        }
    }
    tr.Commit();
}

// Every right on every table to the account: the programs, and the store's
// creation copying the standard catalogs, read the common database as
// QUORVIADMON, which owns none of its tables.
void OtorgarTablas(fb::Database& db, const QString& cuenta) {
    fb::Transaction tr(db);
    QStringList tablas;
    {
        fb::Query q(db, tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                           "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            tablas << q.FieldAt(0).AsString();
    }
    for (const QString& tabla : tablas)
        db.ExecuteImmediate(tr, QStringLiteral("GRANT ALL ON %1 TO USER %2").arg(tabla, cuenta));
    tr.Commit();
}

CambioNumerado LeerCambio(const QString& ruta) {
    static const QRegularExpression nombre(QStringLiteral("^(\\d{4})\\.sql$"));
    const QString archivo = QFileInfo(ruta).fileName();
    const auto m = nombre.match(archivo);
    if (!m.hasMatch())
        throw fb::Error(QStringLiteral("El cambio %1 debe llamarse NNNN.sql, con cuatro dígitos.").arg(ruta));
    CambioNumerado c;
    c.numero = m.captured(1).toInt();
    c.archivo = ruta;
    const QString texto = LeerTexto(ruta);
    const QStringList lineas = texto.split(u'\n');
    const QString primera = lineas.value(0).trimmed();
    if (!primera.startsWith(QLatin1String("--")) || primera.mid(2).trimmed().isEmpty())
        throw fb::Error(QStringLiteral("El cambio %1 debe empezar con la línea \"-- <descripción>\".").arg(ruta));
    c.descripcion = primera.mid(2).trimmed();
    static const QRegularExpression bases(QStringLiteral("^--\\s*bases:\\s*(.*)$"));
    const auto mb = bases.match(lineas.value(1).trimmed());
    if (!mb.hasMatch())
        throw fb::Error(QStringLiteral("La segunda línea del cambio %1 debe ser \"-- bases: tienda [caja] [comun]\".")
                            .arg(ruta));
    static const QRegularExpression blancos(QStringLiteral("[\\s,]+"));
    c.bases = mb.captured(1).split(blancos, Qt::SkipEmptyParts);
    if (c.bases.isEmpty())
        throw fb::Error(QStringLiteral("El cambio %1 no dice a qué bases se aplica.").arg(ruta));
    for (const QString& b : c.bases)
        if (b != kTienda && b != kCaja && b != kComun)
            throw fb::Error(QStringLiteral("El cambio %1 nombra una base desconocida: %2.").arg(ruta, b));
    const std::vector<fb::Sentencia> sentencias = fb::DividirScript(texto);
    // The updater runs a change as one statement, so that it is undone whole.
    if (sentencias.size() != 1)
        throw fb::Error(QStringLiteral("El cambio %1 debe tener exactamente una sentencia; tiene %2.")
                            .arg(ruta)
                            .arg(sentencias.size()));
    c.sentencia = sentencias.front().texto;
    c.linea = sentencias.front().linea;
    return c;
}

}  // namespace

namespace detalle {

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

void AsegurarVersion(fb::Database& db) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) AS FILAS FROM VERSION"));
    q.ExecQuery();
    const bool vacia = q.FieldByName(QStringLiteral("FILAS")).AsInteger() == 0;
    q.Close();
    if (vacia) {
        db.ExecuteImmediate(tr, QStringLiteral("INSERT INTO VERSION (MAYOR, MENOR, VERSION, CONSTRUCCION, CAMBIO) "
                                               "VALUES (0, 0, 4, 7, %1)").arg(kCambioInicial));
        db.ExecuteImmediate(tr, QStringLiteral("INSERT INTO CAMBIOS (CAMBIO, ESTADO, VERSION) "
                                               "VALUES (%1, 'Hecho', '0,0,4,7')").arg(kCambioInicial));
    }
    tr.Commit();
}

// Runs the changes of one kind of database in order, each with its record in
// one transaction, so a failing change leaves the database as it was before it.
void AplicarCambios(fb::Database& db, const std::vector<CambioNumerado>& cambios, const QString& base,
                    bool registrar) {
    if (registrar)
        AsegurarVersion(db);
    for (const CambioNumerado& c : cambios) {
        if (!c.bases.contains(base))
            continue;
        fb::Transaction tr(db);
        try {
            db.ExecuteImmediate(tr, c.sentencia);
            if (registrar)
                RegistrarCambio(db, tr, c);
            tr.Commit();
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
    fb::Query q(db, tr, QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION, VERIFICACION) "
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

QString VersionCambio::Texto() const {
    return QStringLiteral("%1.%2.%3.%4").arg(mayor).arg(menor).arg(version).arg(construccion);
}

QString CarpetaScripts() { return QStringLiteral(":/basedatos"); }

std::vector<CambioNumerado> LeerCambios(const QString& carpeta) {
    const QDir dir(Carpeta(carpeta) + QStringLiteral("/cambios"));
    if (!dir.exists())
        throw fb::Error(QStringLiteral("No existe la carpeta de cambios %1.").arg(dir.path()));
    std::vector<CambioNumerado> cambios;
    for (const QString& archivo : dir.entryList(QDir::Files, QDir::Name))
        cambios.push_back(LeerCambio(dir.filePath(archivo)));
    return cambios;
}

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

void CrearPlantillaCaja(const fb::Conexion& conexion, const QString& carpeta) {
    const QString base = Carpeta(carpeta);
    const QString archivo = base + QStringLiteral("/sql/tablas.sql");
    const QString script =
        FiltrarTablas(LeerTexto(archivo), archivo, LeerListaTablas(base + QStringLiteral("/sql/plantilla.txt")));
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).Ejecutar(script, archivo);
        AplicarCambios(db, cambios, kCaja, true);
    });
}

void CrearBaseComun(const fb::Conexion& conexion, const QString& carpeta) {
    const QString base = Carpeta(carpeta);
    const std::vector<CambioNumerado> cambios = LeerCambios(base);
    CrearBase(conexion, [&](fb::Database& db) {
        fb::Script(db).EjecutarArchivo(base + QStringLiteral("/sql/comun.sql"));
        AplicarCambios(db, cambios, kComun, false);
        OtorgarTablas(db, QStringLiteral("QUORVIADMON"));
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
