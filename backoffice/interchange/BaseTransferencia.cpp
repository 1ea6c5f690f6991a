/*
 * Builds a Firebird file from a live store database: it creates the file under a temporary name,
 * makes its tables, widens its text columns and copies the rows table by table before the file
 * takes its final name. Each copy block takes its columns from the new file's own catalog, so the
 * order matters: script first, then the widening, then the copies. One catalog query serves both
 * the widening and the copies, and TipoDeclarado turns its rows into declarations. The file's
 * engine reads the store as an external source, except for FORMAS, which is copied through the two
 * connections.
 */
#include "backoffice/interchange/BaseTransferencia.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "platform/Rutas.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The account that receives the grants and whose name goes into the copy blocks. Taking it from
// one place keeps the rights in the file and the login of the copy in step.
QString Cuenta() { return basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador); }

// The catalog query; soloPropios keeps the columns whose type is declared
// inline (the copy's), otherwise every column (the widths' comparison).
QString TextoCatalogo(bool soloPropios) {
    // A column declared inline gets a generated domain whose name starts with RDB$, which is what
    // the optional filter tests. The length is in characters when the catalog has it and in bytes
    // otherwise, so a VARCHAR(20) in a multi-byte character set still reads 20. The scale comes as
    // the engine stores it, zero or negative: -2 for two decimals.
    return QStringLiteral(
               "SELECT TRIM(RF.RDB$FIELD_NAME) AS CAMPO,\n"
               "  CASE F.RDB$FIELD_TYPE WHEN 7 THEN 'smallint' WHEN 8 THEN 'integer' WHEN 16 THEN 'int64'\n"
               "    WHEN 10 THEN 'float' WHEN 27 THEN 'double' WHEN 12 THEN 'date' WHEN 13 THEN 'time'\n"
               "    WHEN 35 THEN 'timestamp' WHEN 261 THEN 'blob' WHEN 37 THEN 'varchar' WHEN 14 THEN 'char'\n"
               "    WHEN 40 THEN 'cstring' WHEN 23 THEN 'boolean' ELSE 'quad' END AS TIPO,\n"
               "  COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) AS LARGO,\n"
               "  COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA\n"
               "FROM RDB$RELATION_FIELDS RF\n"
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
               "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 %1AND RF.RDB$RELATION_NAME = :TABLA\n"
               "ORDER BY RF.RDB$FIELD_POSITION")
        .arg(soloPropios ? QStringLiteral("AND RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$' ") : QString());
}

// The columns of one table in a catalog: name, base type, length, scale.
struct TCampoCatalogo {
    QString nombre;
    QString tipo;
    int largo = 0;
    int escala = 0;
};

// Reads the whole result into memory, so the query is over before a caller alters the same table.
// The table name must be written as the catalog stores it; a table that is not there gives an
// empty list, not an error.
std::vector<TCampoCatalogo> LeerCatalogo(fb::Database& db, fb::Transaction& tr, const QString& tabla,
                                         bool soloPropios) {
    fb::Query q(db, tr, TextoCatalogo(soloPropios));
    q.ParamByName(QStringLiteral("TABLA")) = tabla;
    q.ExecQuery();
    std::vector<TCampoCatalogo> campos;
    for (; !q.Eof(); q.Next())
        campos.push_back({q.FieldByName(QStringLiteral("CAMPO")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("TIPO")).AsString().trimmed(),
                          q.FieldByName(QStringLiteral("LARGO")).AsInteger(),
                          q.FieldByName(QStringLiteral("ESCALA")).AsInteger()});
    return campos;
}

bool EsTexto(const QString& tipo) { return tipo == QLatin1String("varchar") || tipo == QLatin1String("char"); }

// The script's text columns that the store keeps wider take the store's
// width: its enciphered passwords (USUARIO.CLAVE, MAIL_PARAMETROS.CLAVE,
// FEL_PAR_CONEXION.FPC_VALOR) and whatever a later change widens.
void AnchosDeLaTienda(fb::Database& tienda, fb::Database& archivo, const QStringList& tablas) {
    // The store is only read, in a transaction of its own; the changes go to the file through tr.
    fb::Transaction lectura(tienda, fb::Transaction::Modo::SoloLectura);
    fb::Transaction tr(archivo);
    for (const QString& tabla : tablas) {
        const std::vector<TCampoCatalogo> deTienda = LeerCatalogo(tienda, lectura, tabla, false);
        for (const TCampoCatalogo& c : LeerCatalogo(archivo, tr, tabla, false)) {
            if (!EsTexto(c.tipo))
                continue;
            // Columns are matched by name, since their positions may differ. A column keeps the
            // file's kind of text and can only grow: VARCHAR(20) against 60 in the store becomes
            // VARCHAR(60), while 60 against 20 stays, as does a column the store lacks. Without
            // this, a longer store value would not fit and the copy would fail.
            for (const TCampoCatalogo& t : deTienda)
                if (t.nombre == c.nombre && EsTexto(t.tipo) && t.largo > c.largo)
                    archivo.ExecuteImmediate(tr, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                                                     .arg(tabla, c.nombre, TipoDeclarado(c.tipo, t.largo, 0)));
        }
    }
    // Committed before the copies start, so the widths that CamposTipos later reads from the
    // catalog are the widened ones.
    tr.Commit();
}

// Every table the script creates, from its CREATE TABLE statements.
QStringList TablasDelScript(const QString& script) {
    // Multiline mode lets ^ match after a line break, so a CREATE TABLE preceded by comment lines
    // in the same statement is still found. The match is case-sensitive and expects a name without
    // quotes.
    static const QRegularExpression crear(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)"),
                                          QRegularExpression::MultilineOption);
    QStringList tablas;
    for (const fb::Sentencia& s : fb::DividirScript(script)) {
        const QRegularExpressionMatch m = crear.match(s.texto);
        if (m.hasMatch())
            tablas << m.captured(1);
    }
    return tablas;
}

}  // namespace

QString ScriptBaseTransferencia() {
    QFile f(QStringLiteral(":/backoffice/BaseTransferencia.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw plataforma::Error(QStringLiteral("No se encontró el script de la base de transferencia."));
    return QString::fromUtf8(f.readAll());
}

const QStringList& TablasBaseTransferencia() {
    // A table added here needs its CREATE TABLE in the script under the same name in capitals:
    // CamposTipos looks the columns up in the file's catalog, and an unknown name gives it none.
    static const QStringList tablas = {
        QStringLiteral("ALMACEN"),
        QStringLiteral("CAJA"),
        QStringLiteral("CLIENTE"),
        QStringLiteral("FUNDACION"),
        QStringLiteral("FORMAS"),
        QStringLiteral("FORMATOS"),
        QStringLiteral("SERVICIO"),
        QStringLiteral("FUNCIONXTECLA"),
        QStringLiteral("TURNO"),
        QStringLiteral("UNIDAD"),
        QStringLiteral("USUARIO"),
        QStringLiteral("PRODUCTO"),
        QStringLiteral("KIT_PLANTILLA"),
        QStringLiteral("PARAMETROS_GENERALES"),
        QStringLiteral("ENTIDAD"),
        QStringLiteral("DESCUENTO_LOTE"),
        QStringLiteral("PRODUCTOS_VARIABLES"),
        QStringLiteral("VARIABLES"),
        QStringLiteral("PROMOCION"),
        QStringLiteral("APLICAR_PROMOCION"),
        QStringLiteral("USUARIOXMODALIDAD_PAGO"),
        QStringLiteral("MODALIDAD_PAGO"),
        QStringLiteral("CAJAXUSUARIOXTURNO"),
        QStringLiteral("CONFIGURACION"),
        QStringLiteral("MOVIMIENTO_VOVIRI"),
        QStringLiteral("DENOMINACION"),
        QStringLiteral("MAIL_PARAMETROS"),
        QStringLiteral("CLASIFICACION"),
        QStringLiteral("IMPUESTOS"),
        QStringLiteral("FINANCIACION"),
        QStringLiteral("MONEDA"),
        QStringLiteral("CIUDAD"),
        QStringLiteral("FECHA_EXENCION_IVA"),
    };
    return tablas;
}

int AvanceTablaTransferencia(const QString& tabla) {
    if (tabla == QLatin1String("CLIENTE"))
        return 11;
    if (tabla == QLatin1String("PRODUCTO"))
        return 25;
    return 4;
}

// largo counts only for the text types and escala only for double. DATE serves a timestamp because
// in dialect 1 that name means a date with its time of day. A double of scale -2 gives
// NUMERIC(15,2), and a varchar of 40 gives VARCHAR(40).
QString TipoDeclarado(const QString& tipo, int largo, int escala) {
    if (tipo == QLatin1String("varchar"))
        return QStringLiteral("VARCHAR(%1)").arg(largo);
    if (tipo == QLatin1String("char"))
        return QStringLiteral("CHAR(%1)").arg(largo);
    if (tipo == QLatin1String("timestamp"))
        return QStringLiteral("DATE");
    // Dialect 1 keeps NUMERIC(15,s) as a double of scale -s; every scale is
    // declared as its own.
    if (tipo == QLatin1String("double"))
        return escala == 0 ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("NUMERIC(15,%1)").arg(-escala);
    return tipo.toUpper();
}

QString TextoCamposTipos() { return TextoCatalogo(true); }

// A column of the file that is based on a named domain is left out by the query, so it is not in
// the list the copy works from.
std::vector<TColumnaTransferencia> CamposTipos(fb::Database& db, fb::Transaction& tr, const QString& tabla) {
    std::vector<TColumnaTransferencia> columnas;
    for (const TCampoCatalogo& c : LeerCatalogo(db, tr, tabla, true))
        columnas.push_back({c.nombre, TipoDeclarado(c.tipo, c.largo, c.escala)});
    return columnas;
}

QString TextoCopiaTransferencia(const QString& tabla, const std::vector<TColumnaTransferencia>& columnas) {
    return TextoCopiaExterna(tabla, columnas, Cuenta());
}

bool BorrarArchivoLibre(const QString& ruta) {
    if (!QFileInfo::exists(ruta))
        return true;
    // An engine holds each database file it has open under a lock of its
    // own: such a file is in use, even though the system would let it go.
    const QByteArray nombre = QFile::encodeName(ruta);
    const int fd = ::open(nombre.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // LOCK_NB makes the test answer at once instead of waiting for the holder. The lock taken
        // here is only a probe and goes with the close. A file that cannot be opened skips the
        // test and goes straight to the removal.
        const bool libre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (!libre)
            return false;
    }
    QFile::remove(ruta);
    // The result rests on whether the file is still there, not on what the removal reported.
    return !QFileInfo::exists(ruta);
}

void ConstruirConNombreTemporal(const QString& ruta, const std::function<void(const QString& temporal)>& construir) {
    // The temporary file lies in the same directory as the final one, because rename cannot move a
    // file from one file system to another. construir must have closed the file when it returns,
    // since the rename follows directly.
    const QString temporal = ruta + QStringLiteral(".tmp");
    if (!BorrarArchivoLibre(temporal))
        throw plataforma::Error(
            QStringLiteral("No se puede borrar el archivo %1. Verifique que no se en encuentre en uso")
                .arg(QFileInfo(temporal).fileName()));
    try {
        construir(temporal);
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
    // Over an earlier file of the name at once, as the system renames.
    if (::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) != 0) {
        QFile::remove(temporal);
        throw plataforma::Error(QStringLiteral("No se pudo dar el nombre %1 al archivo creado.").arg(ruta));
    }
}

void CrearBaseTransferencia(fb::Database& tienda, const QString& ruta, const std::function<void(int)>& avance) {
    // Read before anything touches the disk, so a missing script fails with no file created.
    const QString script = ScriptBaseTransferencia();
    // archivo is the temporary name; the steps below work on it and never on ruta.
    ConstruirConNombreTemporal(ruta, [&](const QString& archivo) {
        const QString servidor = plataforma::ServidorLocal();
        const QString motor = basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Motor);
        const QString claveMotor = basedatos::ClaveMotor();
        {
            fb::Database nueva;
            nueva.Create(basedatos::ConexionMotor(servidor, archivo), 4096, 1, QStringLiteral("ISO8859_1"));
            nueva.Close();
        }
        // The account has to exist on the server before it can be granted rights in the file,
        // hence this step before the grant.
        if (!basedatos::VerificarUsuarioServidor(servidor, Cuenta(), basedatos::ClaveAdministrador()))
            basedatos::CrearUsuariosBaseDatos(servidor, archivo, motor, claveMotor);
        if (!basedatos::OtorgarPermisosUsuario(servidor, archivo, motor, Cuenta(), claveMotor))
            throw plataforma::Error(
                QStringLiteral("El servidor no otorgó los permisos de %1 en el archivo.").arg(Cuenta()));

        // From here on the work runs under the administrator account, which therefore owns the
        // tables the script creates.
        fb::Database db;
        db.Open(basedatos::ConexionAdministrador(servidor, archivo));
        try {
            fb::Script(db).Ejecutar(script, QStringLiteral("BaseTransferencia.sql"));
        } catch (const fb::ErrorScript& e) {
            throw plataforma::Error(e.MensajeFirebird());
        }
        AnchosDeLaTienda(tienda, db, TablasDelScript(script));
        TDMGlobal::CrearExcepcionPermiso(servidor, archivo, motor, claveMotor);

        fb::Transaction tr(db);
        for (const QString& tabla : TablasBaseTransferencia()) {
            if (tabla == QLatin1String("FORMAS")) {
                CopiarTablaRaw(tienda, db, QStringLiteral("Formas"));
            } else {
                // The columns are read from the file, already widened. The block's text is built
                // with the account name alone; the store's path and the password are handed to the
                // query by the next call.
                fb::Query q(db, tr, TextoCopiaTransferencia(tabla, CamposTipos(db, tr, tabla)));
                EnlazarFuenteCopia(q, tienda.DatosConexion().ruta, basedatos::ClaveAdministrador());
                q.ExecQuery();
                q.Close();
                // Makes this table's rows permanent and leaves tr usable for the next one.
                tr.CommitRetaining();
            }
            // avance is empty by default, and calling an empty function would throw.
            if (avance)
                avance(AvanceTablaTransferencia(tabla));
        }
        tr.Commit();
        // Closed before the lambda returns, because ConstruirConNombreTemporal then renames the
        // file.
        db.Close();
    });
}
