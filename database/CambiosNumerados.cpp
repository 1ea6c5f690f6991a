/*
 * Carries the numbered changes from script files to the databases they alter. LeerCambios checks
 * and parses the scripts, InsertarCambios stores them in the update database's lists, and
 * CambiosPendientes or BuscarCambio reads them back as Cambio values for AplicarCambio to run on a
 * target. A target keeps its level in the single row of VERSION and the state of its changes in
 * CAMBIOS, so both tables must be there before AplicarCambio records anything. Most routines work
 * inside the caller's transaction and leave the commit to it; the ones that take only a database
 * open and commit their own.
 */
#include "database/CambiosNumerados.h"

#include "database/BasesDatos.h"
#include "database/BasesDatosDetalle.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/Reloj.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <ibase.h>

namespace basedatos {

namespace {

// The level the table script belongs to: the creation seeds VERSION with it,
// and the numbered changes go on from there.
constexpr VersionCambio kVersionScript{0, 0, 4, 7};
// CambiosPendientes compares strictly, so a database seeded with 35 and asked for what follows
// starts at the first change above 35. Raising this without putting those changes into the table
// script would leave them out of new databases.
constexpr NumeroCambio kCambioScript = 35;
// The first row the updater gives a database that had no VERSION table.
constexpr VersionCambio kVersionInicial{0, 0, 1, 0};
// Recorded as done by CrearVersionYCambios although no statement runs for it; the changes above 1
// are then the pending ones.
constexpr NumeroCambio kCambioInicial = 1;

// The installer and the updater seed CAMBIOS with the version written with
// commas; later rows carry VersionCambio::Texto().
QString TextoSemilla(const VersionCambio& v) {
    return QStringLiteral("%1,%2,%3,%4").arg(v.mayor).arg(v.menor).arg(v.version).arg(v.construccion);
}

// These are the lists of the update database, where VERSION has one row per change with its
// statement. In a target database the table of the same name holds the level reached instead. A
// table name cannot be a bound parameter, so it is put into the statement's text.
QString Tabla(Lista lista) { return lista == Lista::Caja ? QStringLiteral("CAMBIOS_CAJA") : QStringLiteral("VERSION"); }

// Both sides in double precision: a parameter compared with a FLOAT column
// would otherwise be narrowed to the column's type.
const QString kNumeroIgual = QStringLiteral("CAST(CAMBIO AS DOUBLE PRECISION) = CAST(:CAMBIO AS DOUBLE PRECISION)");

// Serves rows of both kinds of VERSION table and of CAMBIOS_CAJA; the query has to select these
// four columns by name and stand on a row.
VersionCambio LeerVersionCambio(const fb::Query& q) {
    VersionCambio v;
    v.mayor = q.FieldByName(QStringLiteral("MAYOR")).AsInteger();
    v.menor = q.FieldByName(QStringLiteral("MENOR")).AsInteger();
    v.version = q.FieldByName(QStringLiteral("VERSION")).AsInteger();
    v.construccion = q.FieldByName(QStringLiteral("CONSTRUCCION")).AsInteger();
    return v;
}

// Expects a query built with Columnas(); a column taken out there would be missed here.
Cambio LeerFila(const fb::Query& q) {
    Cambio c;
    c.numero = q.FieldByName(QStringLiteral("CAMBIO")).AsDouble();
    c.version = LeerVersionCambio(q);
    c.sentencia = q.FieldByName(QStringLiteral("SENTENCIA")).AsString();
    c.descripcion = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
    return c;
}

// The order matters to InsertarCambios, whose VALUES list names its parameters in this same
// sequence. The SELECTs that use it read by name.
QString Columnas() { return QStringLiteral("CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, DESCRIPCION"); }

// Whether CAMBIOS has a row of the number whose column holds the text.
bool HayCambio(fb::Database& destino, fb::Transaction& tr, const QString& columna, const QString& texto,
               NumeroCambio numero) {
    // The column becomes part of the statement's text, so callers pass a fixed name (VERSION or
    // ESTADO), while the text and number are bound. COUNT returns one row even for an empty table,
    // hence no test for Eof.
    fb::Query q(
        destino, tr,
        QStringLiteral("SELECT COUNT(*) AS FILAS FROM CAMBIOS WHERE %1 = :TEXTO AND %2").arg(columna, kNumeroIgual));
    q.ParamByName(QStringLiteral("TEXTO")).SetString(texto);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

// Adds a row without looking for an existing one, so it is called only for a VERSION that is new
// or empty: LeerVersion and CambioActual read just the first row they get. The date is left to the
// column's default, and the commit to the caller.
void InsertarVersion(fb::Database& db, fb::Transaction& tr, const VersionCambio& v, NumeroCambio cambio) {
    fb::Query q(db, tr,
                QStringLiteral("INSERT INTO VERSION (MAYOR, MENOR, VERSION, CONSTRUCCION, CAMBIO) "
                               "VALUES (:MAYOR, :MENOR, :VERSION, :CONSTRUCCION, :CAMBIO)"));
    q.ParamByName(QStringLiteral("MAYOR")).SetInteger(v.mayor);
    q.ParamByName(QStringLiteral("MENOR")).SetInteger(v.menor);
    q.ParamByName(QStringLiteral("VERSION")).SetInteger(v.version);
    q.ParamByName(QStringLiteral("CONSTRUCCION")).SetInteger(v.construccion);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(cambio);
    q.ExecQuery();
}

// Accepts a script only when its name, its two heading lines and its single statement are as
// expected; each departure raises fb::Error naming the file, so a badly written change is stopped
// before it reaches a database.
CambioNumerado LeerCambio(const QString& ruta) {
    static const QRegularExpression nombre(QStringLiteral("^(\\d{4})\\.sql$"));
    const QString archivo = QFileInfo(ruta).fileName();
    const auto m = nombre.match(archivo);
    if (!m.hasMatch())
        throw fb::Error(QStringLiteral("El cambio %1 debe llamarse NNNN.sql, con cuatro dígitos.").arg(ruta));
    CambioNumerado c;
    // Exactly four digits are required and read in base ten: 0036.sql gives 36, while 36.sql is
    // refused. The fixed width also keeps name order equal to number order in LeerCambios.
    c.numero = m.captured(1).toInt();
    // The version is not written in the script; each change read from the folder gets the same
    // delivered version.
    c.version = kVersionEntrega;
    c.archivo = ruta;
    const QString texto = detalle::LeerTexto(ruta);
    const QStringList lineas = texto.split(u'\n');
    // value() gives an empty string for a line that does not exist, so an empty file ends in the
    // error below and not in an access out of range. Trimming also drops the carriage return that
    // splitting at line feeds leaves behind.
    const QString primera = lineas.value(0).trimmed();
    if (!primera.startsWith(QLatin1String("--")) || primera.mid(2).trimmed().isEmpty())
        throw fb::Error(QStringLiteral("El cambio %1 debe empezar con la línea \"-- <descripción>\".").arg(ruta));
    c.descripcion = primera.mid(2).trimmed();
    static const QRegularExpression bases(QStringLiteral("^--\\s*bases:\\s*(.*)$"));
    // "-- bases: tienda, caja" captures "tienda, caja", which splits at blanks and commas into two
    // names. A bare "-- bases:" still matches with an empty capture and is refused by the check
    // for an empty list.
    const auto mb = bases.match(lineas.value(1).trimmed());
    if (!mb.hasMatch())
        throw fb::Error(
            QStringLiteral("La segunda línea del cambio %1 debe ser \"-- bases: tienda [caja] [comun]\".").arg(ruta));
    static const QRegularExpression blancos(QStringLiteral("[\\s,]+"));
    c.bases = mb.captured(1).split(blancos, Qt::SkipEmptyParts);
    if (c.bases.isEmpty())
        throw fb::Error(QStringLiteral("El cambio %1 no dice a qué bases se aplica.").arg(ruta));
    // InsertarCambios looks only for the names it knows, so a misspelt one that got past here
    // would leave the change out of a list without any error.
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

// Finds the shortest decimal text that reads back as the same number. 36.1 from a FLOAT column
// arrives as about 36.0999985; "36" does not match, but "36.1" gives the same float, so that is
// the text. A number that needs full double precision is compared as a double.
QString TextoCambio(NumeroCambio numero) {
    // A number stored in a FLOAT column reads back from fewer digits than a
    // double needs.
    const bool simple = double(float(numero)) == numero;
    // Starting without decimals makes a whole number come out plain, 36 as "36" and not "36.0".
    for (int decimales = 0; decimales <= 17; ++decimales) {
        const QString texto = QString::number(numero, 'f', decimales);
        const double leido = texto.toDouble();
        if (simple ? float(leido) == float(numero) : leido == numero)
            return texto;
    }
    // Reached when 17 decimals cannot tell the number, as with 1e-20, which they write as zero; 17
    // significant digits identify any finite double.
    return QString::number(numero, 'g', 17);
}

QString TextoVersion(const QString& guardado) {
    QString texto = guardado.trimmed();
    return texto.replace(u',', u'.');
}

QString VersionCambio::Texto() const {
    return QStringLiteral("%1.%2.%3.%4").arg(mayor).arg(menor).arg(version).arg(construccion);
}

std::vector<CambioNumerado> LeerCambios(const QString& carpeta) {
    // Each file in the folder is taken for a change: a stray one with another name makes the whole
    // reading fail in LeerCambio. Sorting by name gives ascending numbers, 0009 before 0010.
    const QDir dir(detalle::Carpeta(carpeta) + QStringLiteral("/cambios"));
    if (!dir.exists())
        throw fb::Error(QStringLiteral("No existe la carpeta de cambios %1.").arg(dir.path()));
    std::vector<CambioNumerado> cambios;
    for (const QString& archivo : dir.entryList(QDir::Files, QDir::Name))
        cambios.push_back(LeerCambio(dir.filePath(archivo)));
    return cambios;
}

// ---- The update database ---------------------------------------------------

void InsertarCambios(fb::Database& db, const std::vector<CambioNumerado>& cambios) {
    // One transaction covers the whole list and is committed after the last row, so an error on
    // the way does not leave some of the changes committed.
    fb::Transaction tr(db);
    for (const CambioNumerado& c : cambios) {
        // A change for both store and till gives two rows, one in VERSION and one in CAMBIOS_CAJA.
        // One meant only for the common database gives none.
        for (const auto& [base, lista] : {std::pair{kTienda, Lista::Tienda}, std::pair{kCaja, Lista::Caja}}) {
            if (!c.bases.contains(base))
                continue;
            fb::Query q(db, tr,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (:CAMBIO, :MAYOR, :MENOR, :VERSION, :CONSTRUCCION, "
                                       ":SENTENCIA, :DESCRIPCION)")
                            .arg(Tabla(lista), Columnas()));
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

NumeroCambio UltimoCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista) {
    // MAX over an empty list still returns one row, with a null value, so there is no test for
    // Eof.
    fb::Query q(actualizacion, tr, QStringLiteral("SELECT MAX(CAMBIO) AS ULTIMO FROM %1").arg(Tabla(lista)));
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("ULTIMO")).AsDouble();
}

// Strictly above desde and in ascending order: from 35 the result starts with 36 if it exists, not
// with 35 again. The order counts because a later change may build on an earlier one.
std::vector<Cambio> CambiosPendientes(fb::Database& actualizacion, fb::Transaction& tr, Lista lista,
                                      NumeroCambio desde) {
    fb::Query q(actualizacion, tr,
                QStringLiteral("SELECT %1 FROM %2 WHERE CAST(CAMBIO AS DOUBLE PRECISION) > "
                               "CAST(:DESDE AS DOUBLE PRECISION) ORDER BY CAMBIO")
                    .arg(Columnas(), Tabla(lista)));
    q.ParamByName(QStringLiteral("DESDE")).SetDouble(desde);
    std::vector<Cambio> cambios;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        cambios.push_back(LeerFila(q));
    return cambios;
}

// When the number is not in the list, cambio keeps what the caller had in it; use it only after a
// true result.
bool BuscarCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, NumeroCambio numero, Cambio& cambio) {
    fb::Query q(actualizacion, tr,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(Columnas(), Tabla(lista), kNumeroIgual));
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    if (q.Eof())
        return false;
    cambio = LeerFila(q);
    return true;
}

// ---- A target database's VERSION and CAMBIOS --------------------------------

void AsegurarVersion(fb::Database& db) {
    // VERSION and CAMBIOS must exist already; this only seeds an empty VERSION. Both rows go in
    // one transaction, so the level and its record appear together, and a VERSION that has a row
    // is left as it is.
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) AS FILAS FROM VERSION"));
    q.ExecQuery();
    const bool vacia = q.FieldByName(QStringLiteral("FILAS")).AsInteger() == 0;
    q.Close();
    if (vacia) {
        InsertarVersion(db, tr, kVersionScript, kCambioScript);
        // The comma form is part of the row's key in CAMBIOS, so a later record of change 35 under
        // a dotted version would be a row of its own.
        RegistrarCambio(db, tr, TextoSemilla(kVersionScript), kCambioScript, kHecho);
    }
    tr.Commit();
}

void CrearVersionYCambios(fb::Database& db) {
    bool hayVersion = false;
    bool hayCambios = false;
    {
        // The block ends this read-only transaction before any table is created. The two tables
        // are looked up separately, so a database that has just one of them gets the other.
        fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
        hayVersion = fb::ExisteTabla(db, tr, QStringLiteral("VERSION"));
        hayCambios = fb::ExisteTabla(db, tr, QStringLiteral("CAMBIOS"));
    }
    // A table must be committed before a row can go into it.
    if (!hayVersion) {
        // CAMBIO is a FLOAT, which holds the four-digit numbers of the scripts exactly; a fraction
        // such as 36.1 is rounded to single precision, which is why TextoCambio compares in that
        // precision.
        db.ExecuteImmediate(QStringLiteral(
            "CREATE TABLE VERSION (MAYOR INTEGER DEFAULT 0, MENOR INTEGER DEFAULT 0, VERSION INTEGER DEFAULT 0, "
            "CONSTRUCCION INTEGER DEFAULT 0, FECHA_ACTUALIZACION DATE DEFAULT 'NOW', CAMBIO FLOAT)"));
        fb::Transaction tr(db);
        InsertarVersion(db, tr, kVersionInicial, kCambioInicial);
        tr.Commit();
    }
    if (!hayCambios) {
        db.ExecuteImmediate(
            QStringLiteral("CREATE TABLE CAMBIOS (CAMBIO FLOAT, ESTADO VARCHAR(10), VERSION VARCHAR(11))"));
        fb::Transaction tr(db);
        RegistrarCambio(db, tr, TextoSemilla(kVersionInicial), kCambioInicial, kHecho);
        tr.Commit();
    }
}

// Without a row in VERSION the default-constructed value is returned, not an error. The version
// comes out in the dotted form, whatever form its CAMBIOS record has.
VersionDestino LeerVersion(fb::Database& destino, fb::Transaction& tr) {
    VersionDestino v;
    fb::Query q(destino, tr,
                QStringLiteral("SELECT MAYOR, MENOR, VERSION, CONSTRUCCION, FECHA_ACTUALIZACION, CAMBIO FROM VERSION"));
    q.ExecQuery();
    if (q.Eof())
        return v;
    v.version = LeerVersionCambio(q).Texto();
    v.fecha = q.FieldByName(QStringLiteral("FECHA_ACTUALIZACION")).AsDate();
    v.cambio = q.FieldByName(QStringLiteral("CAMBIO")).AsDouble();
    return v;
}

// A number can have several rows, one for each version text it was recorded under; the second sort
// key keeps these in a stable order.
std::vector<FilaCambios> LeerRegistros(fb::Database& destino, fb::Transaction& tr) {
    std::vector<FilaCambios> filas;
    fb::Query q(destino, tr, QStringLiteral("SELECT CAMBIO, ESTADO, VERSION FROM CAMBIOS ORDER BY CAMBIO, VERSION"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        filas.push_back({q.FieldByName(QStringLiteral("CAMBIO")).AsDouble(),
                         q.FieldByName(QStringLiteral("ESTADO")).AsString(),
                         q.FieldByName(QStringLiteral("VERSION")).AsString()});
    return filas;
}

// An empty VERSION counts as level 0, from which CambiosPendientes gives every change with a
// number above zero.
NumeroCambio CambioActual(fb::Database& destino, fb::Transaction& tr) {
    fb::Query q(destino, tr, QStringLiteral("SELECT CAMBIO FROM VERSION"));
    q.ExecQuery();
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("CAMBIO")).AsDouble();
}

// The state does not matter here: a change recorded as failed is registered too. The version has
// to be in the exact form stored, commas or dots.
bool CambioRegistrado(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero) {
    return HayCambio(destino, tr, QStringLiteral("VERSION"), version, numero);
}

// The version does not matter here: a change done under an earlier one counts as done.
bool CambioHecho(fb::Database& destino, fb::Transaction& tr, NumeroCambio numero) {
    return HayCambio(destino, tr, QStringLiteral("ESTADO"), kHecho, numero);
}

// Version and state must be on the same row. Calling CambioRegistrado and CambioHecho together is
// not equal to this, since each could be satisfied by a different row of the same number.
bool CambioHechoEn(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero) {
    fb::Query q(destino, tr,
                QStringLiteral("SELECT COUNT(*) AS FILAS FROM CAMBIOS WHERE VERSION = :VERSION AND ESTADO = :ESTADO "
                               "AND %1")
                    .arg(kNumeroIgual));
    q.ParamByName(QStringLiteral("VERSION")).SetString(version);
    q.ParamByName(QStringLiteral("ESTADO")).SetString(kHecho);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

void RegistrarCambio(fb::Database& destino, fb::Transaction& tr, const QString& version, NumeroCambio numero,
                     const QString& estado) {
    // Version and number together act as the key: a change run again gets its state updated
    // instead of a second row. Both statements use the same three parameters, so the binding below
    // serves either.
    const bool existe = CambioRegistrado(destino, tr, version, numero);
    fb::Query q(
        destino, tr,
        existe ? QStringLiteral("UPDATE CAMBIOS SET ESTADO = :ESTADO WHERE VERSION = :VERSION AND %1").arg(kNumeroIgual)
               : QStringLiteral("INSERT INTO CAMBIOS (CAMBIO, ESTADO, VERSION) VALUES (:CAMBIO, :ESTADO, :VERSION)"));
    q.ParamByName(QStringLiteral("ESTADO")).SetString(estado);
    q.ParamByName(QStringLiteral("VERSION")).SetString(version);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    // An unrecorded change must not pass for a done one. Raised inside AplicarCambio, this error
    // also rolls back the change's own statement.
    if (q.RowsAffected() == 0)
        throw fb::Error(
            QStringLiteral("No se pudo registrar el cambio %1 en la tabla CAMBIOS.").arg(TextoCambio(numero)));
}

void AvanzarVersion(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio) {
    // Never backwards: a change run again from the grid may be older than
    // the last one handled.
    fb::Query q(destino, tr,
                QStringLiteral("UPDATE VERSION SET CAMBIO = :CAMBIO, VERSION = :VERSION, CONSTRUCCION = :CONSTRUCCION, "
                               "FECHA_ACTUALIZACION = :FECHA WHERE CAMBIO IS NULL OR "
                               "CAST(CAMBIO AS DOUBLE PRECISION) < CAST(:CAMBIO AS DOUBLE PRECISION)"));
    // With VERSION at 40, running 38 again matches no row and leaves number, version and date
    // alone. That is a normal outcome, so unlike RegistrarCambio this does not check the rows
    // affected.
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(cambio.numero);
    q.ParamByName(QStringLiteral("VERSION")).SetInteger(cambio.version.version);
    q.ParamByName(QStringLiteral("CONSTRUCCION")).SetInteger(cambio.version.construccion);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(plataforma::Hoy());
    q.ExecQuery();
}

// Runs in the caller's transaction and commits nothing, which lets AplicarCambio undo the
// statement together with its record.
void EjecutarSentencia(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio) {
    destino.ExecuteImmediate(tr, cambio.sentencia);
}

namespace {

// The object a change's statement makes, as far as its parts can be told
// from the text.
struct ObjetoCambio {
    // Chooses the checks of PartesFaltantes. Ninguno covers any other statement, such as a
    // procedure or a block, for which no half-made object is looked for; tablasNuevas can still be
    // filled then.
    enum class Clase { Ninguno, Tabla, Indice, Restriccion } clase = Clase::Ninguno;
    QString nombre;             // table, index or constraint
    QString tabla;              // the table an index or constraint belongs to
    QStringList columnas;       // a table's columns
    QStringList restricciones;  // named constraints
    bool llavePrimaria = false;
    QStringList tablasNuevas;  // every table the statement creates, a block's too
};

// Gives the name as the system tables store it: ventas becomes VENTAS, while a quoted "Ventas"
// loses its quotes and keeps its case. The lookups compare exactly, so skipping this would make
// existing objects seem absent.
QString Identificador(QString texto) {
    texto = texto.trimmed();
    if (texto.startsWith(u'"') && texto.endsWith(u'"') && texto.size() > 1)
        return texto.mid(1, texto.size() - 2);
    return texto.toUpper();
}

// The parts of a parenthesised list split at its top-level commas.
QStringList Elementos(const QString& lista) {
    // "A INTEGER, B NUMERIC(15,2), C CHAR(1) DEFAULT ','" gives three parts: the comma in 15,2 is
    // at depth 1 and the last one is inside quotes. Quotes and parentheses stay in the parts.
    QStringList partes;
    QString actual;
    int profundidad = 0;
    QChar comilla;
    for (const QChar c : lista) {
        if (!comilla.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at the next character,
            // so the text after it is still treated as quoted.
            if (c == comilla)
                comilla = QChar();
        } else if (c == u'\'' || c == u'"') {
            comilla = c;
        } else if (c == u'(') {
            ++profundidad;
        } else if (c == u')') {
            --profundidad;
        } else if (c == u',' && profundidad == 0) {
            partes << actual.trimmed();
            actual.clear();
            continue;
        }
        actual += c;
    }
    // The last part has no comma after it and is added here; an empty list gives no parts.
    if (!actual.trimmed().isEmpty())
        partes << actual.trimmed();
    return partes;
}

ObjetoCambio ObjetoDe(const QString& sentencia) {
    // The greedy middle group runs to the last parenthesis, so inner pairs like NUMERIC(15,2) stay
    // in the list. The dot has to match line breaks because a table's columns are usually spread
    // over several lines.
    static const QRegularExpression tabla(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|[\\w$]+)\\s*\\((.*)\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression indice(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+"
                       "(\"[^\"]+\"|[\\w$]+)\\s+ON\\s+(\"[^\"]+\"|[\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression restriccion(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\"[^\"]+\"|[\\w$]+)\\s+ADD\\s+CONSTRAINT\\s+(\"[^\"]+\"|[\\w$]+)\\s+"
                       "(PRIMARY\\s+KEY)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nombrada(QStringLiteral("\\bCONSTRAINT\\s+(\"[^\"]+\"|[\\w$]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression primaria(QStringLiteral("\\bPRIMARY\\s+KEY\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Tells table-level constraints from columns. The word boundary keeps a column such as
    // UNIQUE_ID or CHECKED from being taken for a constraint.
    static const QRegularExpression deTabla(QStringLiteral("^(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression creaTabla(QStringLiteral("\\b(?:RE)?CREATE\\s+TABLE\\s+(\"[^\"]+\"|[\\w$]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    ObjetoCambio o;
    // Collected for every kind of statement and from anywhere in the text, because AplicarCambio
    // needs to know whether a refused index could belong to a table made by this change.
    for (auto it = creaTabla.globalMatch(sentencia); it.hasNext();)
        o.tablasNuevas << Identificador(it.next().captured(1));
    if (const auto m = tabla.match(sentencia); m.hasMatch()) {
        o.clase = ObjetoCambio::Clase::Tabla;
        o.nombre = Identificador(m.captured(1));
        for (const QString& e : Elementos(m.captured(2))) {
            // The first word is the column's name: "CODIGO INTEGER NOT NULL" gives CODIGO. A
            // constraint named inside the column's definition is picked up by the loop below as
            // well.
            if (!deTabla.match(e).hasMatch())
                o.columnas << Identificador(e.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0));
            bool conNombre = false;
            for (auto it = nombrada.globalMatch(e); it.hasNext(); conNombre = true)
                o.restricciones << Identificador(it.next().captured(1));
            // A named key is looked for by its name.
            o.llavePrimaria = o.llavePrimaria || (!conNombre && primaria.match(e).hasMatch());
        }
    } else if (const auto m2 = indice.match(sentencia); m2.hasMatch()) {
        o.clase = ObjetoCambio::Clase::Indice;
        o.nombre = Identificador(m2.captured(1));
        o.tabla = Identificador(m2.captured(2));
    } else if (const auto m3 = restriccion.match(sentencia); m3.hasMatch()) {
        o.clase = ObjetoCambio::Clase::Restriccion;
        o.tabla = Identificador(m3.captured(1));
        o.nombre = Identificador(m3.captured(2));
        o.llavePrimaria = !m3.captured(3).isEmpty();
    }
    return o;
}

// The constraint's part of the missing list: absent, or its index absent or
// inactive; empty when it is whole.
QString FaltaRestriccion(fb::Database& db, fb::Transaction& tr, const QString& nombre) {
    // The left join keeps the constraint's row when its index is gone; the null third field then
    // shows the loss. An inner join would report the whole constraint as absent.
    fb::Query q(db, tr,
                QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$INDEX_NAME), I.RDB$INDEX_NAME, "
                               "COALESCE(I.RDB$INDEX_INACTIVE, 0) FROM RDB$RELATION_CONSTRAINTS C "
                               "LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                               "WHERE C.RDB$CONSTRAINT_NAME = :NOMBRE"));
    q.ParamByName(QStringLiteral("NOMBRE")).SetString(nombre);
    q.ExecQuery();
    if (q.Eof())
        return QStringLiteral("restricción %1").arg(nombre);
    const QString tipo = q.FieldAt(0).AsString();
    // Only these three kinds rest on an index. A CHECK or NOT NULL constraint has none, and its
    // null index name is no defect.
    const bool conIndice =
        tipo == QLatin1String("PRIMARY KEY") || tipo == QLatin1String("UNIQUE") || tipo == QLatin1String("FOREIGN KEY");
    if (conIndice && q.FieldAt(2).IsNull())
        return QStringLiteral("índice %1 de la restricción %2").arg(q.FieldAt(1).AsString(), nombre);
    if (conIndice && q.FieldAt(3).AsInteger() != 0)
        return QStringLiteral("índice %1 activo de la restricción %2").arg(q.FieldAt(1).AsString(), nombre);
    return {};
}

// Uses up one table number: a table without any index takes it and goes.
void GastarNumeroDeTabla(fb::Database& db) {
    // RECREATE replaces a table of this name left by an interrupted run, where CREATE would fail.
    // Having no key, the table needs no index that could clash with the one left behind.
    db.ExecuteImmediate(QStringLiteral("RECREATE TABLE QV$NUMERO_LIBRE (A INTEGER)"));
    db.ExecuteImmediate(QStringLiteral("DROP TABLE QV$NUMERO_LIBRE"));
}

// A crash can leave more than one number behind (a block that made several
// tables); past this many the change is left failed.
constexpr int kNumerosPerdidosMaximos = 10;

}  // namespace

QStringList PartesFaltantes(fb::Database& destino, fb::Transaction& tr, const QString& sentencia) {
    // An empty result means either that the object is whole or that it is not there yet. In both
    // cases the statement may be tried, and the engine itself refuses to create an object that
    // exists.
    const ObjetoCambio o = ObjetoDe(sentencia);
    QStringList faltan;
    switch (o.clase) {
    case ObjetoCambio::Clase::Ninguno: break;
    case ObjetoCambio::Clase::Tabla: {
        // A table that does not exist is not half-made: the change is about to create it, so
        // nothing is listed.
        if (!fb::ExisteTabla(destino, tr, o.nombre))
            break;
        for (const QString& columna : o.columnas)
            if (fb::Contar(destino, tr,
                           QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :UNO AND "
                                          "RDB$FIELD_NAME = :DOS"),
                           {{QStringLiteral("UNO"), o.nombre}, {QStringLiteral("DOS"), columna}}) == 0)
                faltan << QStringLiteral("columna %1").arg(columna);
        // An unnamed key gets a name from the engine that the script cannot know, so it is looked
        // for by type within the table.
        if (o.llavePrimaria &&
            fb::Contar(
                destino, tr,
                QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :UNO AND "
                               "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                {{QStringLiteral("UNO"), o.nombre}}) == 0)
            faltan << QStringLiteral("llave primaria");
        for (const QString& r : o.restricciones)
            if (const QString falta = FaltaRestriccion(destino, tr, r); !falta.isEmpty() && !faltan.contains(falta))
                faltan << falta;
        break;
    }
    case ObjetoCambio::Clase::Indice: {
        fb::Query q(
            destino, tr,
            QStringLiteral("SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NOMBRE"));
        q.ParamByName(QStringLiteral("NOMBRE")).SetString(o.nombre);
        q.ExecQuery();
        // An absent index is no fault, as the change will create it; only one that exists but is
        // inactive is reported.
        if (!q.Eof() && q.FieldAt(0).AsInteger() != 0)
            faltan << QStringLiteral("índice %1 activo").arg(o.nombre);
        break;
    }
    case ObjetoCambio::Clase::Restriccion:
        // FaltaRestriccion reports an absent constraint as missing, but here absence just means
        // that the change has not run. The count lets only an existing one through to it.
        if (fb::Contar(destino, tr,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :UNO"),
                       {{QStringLiteral("UNO"), o.nombre}}) > 0)
            if (const QString falta = FaltaRestriccion(destino, tr, o.nombre); !falta.isEmpty())
                faltan << falta;
        break;
    }
    return faltan;
}

int AplicarCambio(fb::Database& destino, const Cambio& c, bool avanzarVersion) {
    // Returns how many table numbers were used up before the change went in, 0 in the normal case;
    // each failure leaves as fb::Error. The text is analysed once, for the messages and for the
    // retry decision.
    const ObjetoCambio objeto = ObjetoDe(c.sentencia);
    {
        fb::Transaction tr(destino, fb::Transaction::Modo::SoloLectura);
        const QStringList faltan = PartesFaltantes(destino, tr, c.sentencia);
        if (!faltan.isEmpty()) {
            // The Spanish message needs the gender: índice takes "lo" and "Complételo", tabla and
            // restricción take "la" and "Complétela".
            const bool indice = objeto.clase == ObjetoCambio::Clase::Indice;
            const QString clase = objeto.clase == ObjetoCambio::Clase::Tabla ? QStringLiteral("La tabla")
                                  : indice                                   ? QStringLiteral("El índice")
                                                                             : QStringLiteral("La restricción");
            throw fb::Error(
                QStringLiteral("%1 %2 existe a medias, como %3 dejó una actualización interrumpida; le "
                               "falta: %4. %5 y ejecute el cambio de nuevo.")
                    .arg(clase, objeto.nombre, indice ? QStringLiteral("lo") : QStringLiteral("la"),
                         faltan.join(QStringLiteral(", ")),
                         indice ? QStringLiteral("Complételo o bórrelo") : QStringLiteral("Complétela o bórrela")));
        }
    }
    // Ends only by return or throw. Since a retry needs gastados below 10, there are at most
    // eleven attempts, with ten numbers used up between them.
    for (int gastados = 0;; ++gastados) {
        {
            // Statement, level and record share this transaction, so a failure in one undoes the
            // others. Commit is inside the try because the engine may build a new table's index
            // only then, and that refusal must reach the same handler.
            fb::Transaction tr(destino);
            try {
                EjecutarSentencia(destino, tr, c);
                if (avanzarVersion)
                    AvanzarVersion(destino, tr, c);
                RegistrarCambio(destino, tr, c.version.Texto(), c.numero, kHecho);
                tr.Commit();
                return gastados;
            } catch (const fb::Error& e) {
                // The engine refuses a new table's key index when a crash left
                // the table number behind with an index of its own; a new
                // table has no row that could break its index, so a refusal
                // for duplicate rows is another matter.
                const bool numeroPerdido = !fb::Cancelado() && !objeto.tablasNuevas.isEmpty() &&
                                           e.TieneCodigo(isc_idx_create_err) && !fb::EsDuplicado(e) &&
                                           gastados < kNumerosPerdidosMaximos;
                try {
                    tr.Rollback();
                } catch (const fb::Error&) {
                    // Throws the change's own error, which tells why it failed; a bare throw here
                    // would pass on the failed rollback's error instead.
                    throw e;
                }
                if (!numeroPerdido)
                    throw;
                // Looked up after the rollback, when tables of this attempt are gone. One that
                // still exists was there before, so a lost number does not explain the refusal,
                // and the bare throw passes on the original error.
                fb::Transaction lectura(destino, fb::Transaction::Modo::SoloLectura);
                for (const QString& nueva : objeto.tablasNuevas)
                    if (fb::ExisteTabla(destino, lectura, nueva))
                        throw;
            }
        }
        // Stands outside the block so that the failed attempt's transaction and the lookup's have
        // both ended before these table statements run.
        GastarNumeroDeTabla(destino);
    }
}

}  // namespace basedatos
