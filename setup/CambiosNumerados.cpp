/*
 * Reads the numbered changes from the update database and keeps their bookkeeping in the target,
 * its VERSION row and its CAMBIOS log. The functions that touch a database work in the transaction
 * the caller hands them and none commits, so a change's statement, its log row and the move of
 * VERSION can succeed or roll back together. CambioActual gives the starting point,
 * CambiosPendientes the work above it, and EjecutarSentencia, RegistrarCambio and AvanzarVersion
 * handle one change at a time. Numbers stay doubles throughout, and the SQL comparisons cast both
 * sides.
 */
#include "setup/CambiosNumerados.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"

#include <QDate>

namespace actualizacion {

namespace {

// The name goes into the SQL text because a table name cannot be a parameter. VERSION here is a
// list of changes in the update database; the target's table of the same name holds its current
// state.
QString Tabla(Lista lista) { return lista == Lista::Caja ? QStringLiteral("CAMBIOS_CAJA") : QStringLiteral("VERSION"); }

// Both sides in double precision: a parameter compared with a FLOAT column
// would otherwise be narrowed to the column's type.
const QString kNumeroIgual = QStringLiteral("CAST(CAMBIO AS DOUBLE PRECISION) = CAST(:CAMBIO AS DOUBLE PRECISION)");

// The query must stand on a row and select the fields of Columnas(); they are read by name, so
// their order is free.
Cambio LeerFila(const fb::Query& q) {
    Cambio c;
    c.numero = q.FieldByName(QStringLiteral("CAMBIO")).AsDouble();
    c.mayor = q.FieldByName(QStringLiteral("MAYOR")).AsInteger();
    c.menor = q.FieldByName(QStringLiteral("MENOR")).AsInteger();
    c.version = q.FieldByName(QStringLiteral("VERSION")).AsInteger();
    c.construccion = q.FieldByName(QStringLiteral("CONSTRUCCION")).AsInteger();
    c.sentencia = q.FieldByName(QStringLiteral("SENTENCIA")).AsString();
    c.descripcion = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
    return c;
}

QString Columnas() { return QStringLiteral("CAMBIO, MAYOR, MENOR, VERSION, CONSTRUCCION, SENTENCIA, DESCRIPCION"); }

// Whether CAMBIOS has a row of the number whose column holds the text.
bool HayCambio(fb::Database& destino, fb::Transaction& tr, const QString& columna, const QString& texto,
               double numero) {
    // COUNT returns one row even when nothing matches, so the result is read without testing Eof.
    fb::Query q(destino, tr,
                QStringLiteral("SELECT COUNT(*) AS FILAS FROM CAMBIOS WHERE %1 = :TEXTO AND %2").arg(columna, kNumeroIgual));
    q.ParamByName(QStringLiteral("TEXTO")).SetString(texto);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

}  // namespace

QString Cambio::TextoVersion() const {
    return QStringLiteral("%1.%2.%3.%4").arg(mayor).arg(menor).arg(version).arg(construccion);
}

QString TextoCambio(double numero) {
    // A number stored in a FLOAT column reads back from fewer digits than a
    // double needs.
    const bool simple = double(float(numero)) == numero;
    // Tries ever more decimals until the text reads back as the number. 36.5 fails with none,
    // since a whole number comes back, and passes with one. 36.1 from a FLOAT column arrives as
    // about 36.0999985; compared as float, "36.1" already matches.
    for (int decimales = 0; decimales <= 17; ++decimales) {
        const QString texto = QString::number(numero, 'f', decimales);
        const double leido = texto.toDouble();
        if (simple ? float(leido) == float(numero) : leido == numero)
            return texto;
    }
    // Reached by values that 17 decimals cannot reproduce, such as 1e-20; 17 significant digits
    // are enough for any finite double.
    return QString::number(numero, 'g', 17);
}

fb::Conexion ConexionMotor(const QString& servidor, const QString& ruta) {
    fb::Conexion c;
    c.ruta = RutaConexion(servidor, ruta);
    c.usuario = QStringLiteral("SYSDBA");
    c.clave = ClaveMotor();
    return c;
}

double CambioActual(fb::Database& destino, fb::Transaction& tr) {
    // There is no filter or order: the first row fetched decides.
    fb::Query q(destino, tr, QStringLiteral("SELECT CAMBIO FROM VERSION"));
    q.ExecQuery();
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("CAMBIO")).AsDouble();
}

double UltimoCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista) {
    // MAX over an empty table still gives one row, holding null, so Eof would not reveal an empty
    // list.
    fb::Query q(actualizacion, tr, QStringLiteral("SELECT MAX(CAMBIO) AS ULTIMO FROM %1").arg(Tabla(lista)));
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("ULTIMO")).AsDouble();
}

std::vector<Cambio> CambiosPendientes(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, double desde) {
    // The comparison is strict: with desde 36.5 and a list of 36, 36.5 and 37, only 37 comes back.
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

bool BuscarCambio(fb::Database& actualizacion, fb::Transaction& tr, Lista lista, double numero, Cambio& cambio) {
    fb::Query q(actualizacion, tr,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(Columnas(), Tabla(lista), kNumeroIgual));
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    // When nothing is found, cambio keeps what the caller had in it.
    if (q.Eof())
        return false;
    cambio = LeerFila(q);
    return true;
}

bool CambioRegistrado(fb::Database& destino, fb::Transaction& tr, const QString& version, double numero) {
    return HayCambio(destino, tr, QStringLiteral("VERSION"), version, numero);
}

bool CambioHecho(fb::Database& destino, fb::Transaction& tr, double numero) {
    return HayCambio(destino, tr, QStringLiteral("ESTADO"), kHecho, numero);
}

void RegistrarCambio(fb::Database& destino, fb::Transaction& tr, const QString& version, double numero,
                     const QString& estado) {
    // The lookup uses the same key as the UPDATE, so a change logged "Fallo" and later applied has
    // its row rewritten instead of gaining a second one.
    const bool existe = CambioRegistrado(destino, tr, version, numero);
    fb::Query q(destino, tr,
                existe ? QStringLiteral("UPDATE CAMBIOS SET ESTADO = :ESTADO WHERE VERSION = :VERSION AND %1")
                             .arg(kNumeroIgual)
                       : QStringLiteral("INSERT INTO CAMBIOS (CAMBIO, ESTADO, VERSION) VALUES (:CAMBIO, :ESTADO, :VERSION)"));
    // Both statements name the same three parameters, so one set of bindings serves either.
    q.ParamByName(QStringLiteral("ESTADO")).SetString(estado);
    q.ParamByName(QStringLiteral("VERSION")).SetString(version);
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(numero);
    q.ExecQuery();
    if (q.RowsAffected() == 0)
        throw fb::Error(QStringLiteral("No se pudo registrar el cambio %1 en la tabla CAMBIOS.").arg(TextoCambio(numero)));
}

// The IS NULL branch is needed because a comparison with null is never true and such a row would
// stay behind. With VERSION at 37, running 36.5 again matches no row; that is a normal outcome, so
// the count of affected rows is not checked.
void AvanzarVersion(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio) {
    // Never backwards: a change run again from the grid may be older than
    // the last one handled.
    fb::Query q(destino, tr,
                QStringLiteral("UPDATE VERSION SET CAMBIO = :CAMBIO, VERSION = :VERSION, CONSTRUCCION = :CONSTRUCCION, "
                               "FECHA_ACTUALIZACION = :FECHA WHERE CAMBIO IS NULL OR "
                               "CAST(CAMBIO AS DOUBLE PRECISION) < CAST(:CAMBIO AS DOUBLE PRECISION)"));
    q.ParamByName(QStringLiteral("CAMBIO")).SetDouble(cambio.numero);
    q.ParamByName(QStringLiteral("VERSION")).SetInteger(cambio.version);
    q.ParamByName(QStringLiteral("CONSTRUCCION")).SetInteger(cambio.construccion);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(Hoy());
    q.ExecQuery();
}

void EjecutarSentencia(fb::Database& destino, fb::Transaction& tr, const Cambio& cambio) {
    destino.ExecuteImmediate(tr, cambio.sentencia);
}

bool EsDuplicado(const fb::Error& error) {
    // A unique index says "attempt to store duplicate value"; a primary or
    // unique key constraint says "violation of PRIMARY or UNIQUE KEY".
    constexpr long kSinDuplicados = 335544349L;
    constexpr long kClaveUnica = 335544665L;
    // The text test catches a duplicate reported under some other leading code.
    return error.GDSCode() == kSinDuplicados || error.GDSCode() == kClaveUnica ||
           error.Mensaje().contains(QLatin1String("attempt to store duplicate value"), Qt::CaseInsensitive);
}

bool ExisteTabla(fb::Database& db, fb::Transaction& tr, const QString& nombre) {
    fb::Query q(db, tr,
                QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOMBRE"));
    // Firebird stores unquoted names in upper case, hence toUpper; a table created with a quoted
    // lower-case name is not found.
    q.ParamByName(QStringLiteral("NOMBRE")).SetString(nombre.toUpper());
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0;
}

}  // namespace actualizacion
