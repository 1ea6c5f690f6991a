/*
 * Copies tables between two Firebird databases and reads or writes the account, layaway and
 * connection rows of one of them. A table copy either stages the source rows in a temporary file
 * and replays them into an insert, or, for the two tables named below, goes row by row so that
 * counters already in the target can survive. The posting functions wrap the caller's transaction
 * in a TParTransaccion and confirm it only when asked, so several postings can share one unit of
 * work. The parameter functions use the caller's transaction directly, and a parameter saved by
 * one is read back by the other with the same key and the same treatment of the password.
 */
#include "common/UtilidadesBaseDatos.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <optional>

namespace {

// The names are compared exactly, letter case included, to choose the row by row route in
// CopiarTablaRaw and the counter handling in CopiarTablaRegistros.
const QString kCaja = QStringLiteral("Caja");
const QString kFormas = QStringLiteral("Formas");

// The staging file: a header, the column count, then each row as one mark
// and its values, each a type tag and its payload; a 0 mark ends it.
const QByteArray kMarcaRaw = QByteArrayLiteral("QUORVI-RAW 1");

// The position of each name is the byte stored in the staging file. EscribirValor and LeerValor
// must know the same tags; since a copy reads only the file it has just written, the order matters
// within one run and not between runs.
enum class Etiqueta : quint8 { Nulo, Entero, Doble, Texto, Bytes, FechaHora, Fecha, Hora, Booleano, Moneda };

// Writes the tag first and then the payload in the exact type LeerValor reads back. No length is
// stored around a value, so a payload of another width would shift everything after it in the
// file.
void EscribirValor(QDataStream& s, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        s << quint8(Etiqueta::Nulo);
        return;
    }
    // Moneda is tested before the switch because its type id is registered at run time and cannot
    // be a case label. Left to the switch it would fall into the default and travel as text; its
    // scaled integer keeps the amount exact.
    if (v.userType() == qMetaTypeId<Moneda>()) {
        s << quint8(Etiqueta::Moneda) << v.value<Moneda>().Escalado();
        return;
    }
    // Integers of different widths share one tag, so a Short 5 comes back as a 64-bit 5, and a
    // Float comes back as a Double. A type without a case is stored as its text and stays text
    // when read.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short: s << quint8(Etiqueta::Entero) << v.toLongLong(); break;
    case QMetaType::Double:
    case QMetaType::Float: s << quint8(Etiqueta::Doble) << v.toDouble(); break;
    case QMetaType::QByteArray: s << quint8(Etiqueta::Bytes) << v.toByteArray(); break;
    case QMetaType::QDateTime: s << quint8(Etiqueta::FechaHora) << v.toDateTime(); break;
    case QMetaType::QDate: s << quint8(Etiqueta::Fecha) << v.toDate(); break;
    case QMetaType::QTime: s << quint8(Etiqueta::Hora) << v.toTime(); break;
    case QMetaType::Bool: s << quint8(Etiqueta::Booleano) << v.toBool(); break;
    default: s << quint8(Etiqueta::Texto) << v.toString(); break;
    }
}

// Reads the tag, then the one payload that belongs to it. At the end of a cut file the tag reads
// as 0, which is Nulo, so the value looks null and no exception comes from here; the stream's
// status keeps the failure, and CopiarTablaRaw tests it at the next row mark.
QVariant LeerValor(QDataStream& s) {
    quint8 etiqueta = 0;
    s >> etiqueta;
    switch (Etiqueta(etiqueta)) {
    case Etiqueta::Nulo: return {};
    case Etiqueta::Entero: {
        qint64 x = 0;
        s >> x;
        return x;
    }
    case Etiqueta::Doble: {
        double x = 0;
        s >> x;
        return x;
    }
    case Etiqueta::Texto: {
        QString x;
        s >> x;
        return x;
    }
    case Etiqueta::Bytes: {
        QByteArray x;
        s >> x;
        return x;
    }
    case Etiqueta::FechaHora: {
        QDateTime x;
        s >> x;
        return x;
    }
    case Etiqueta::Fecha: {
        QDate x;
        s >> x;
        return x;
    }
    case Etiqueta::Hora: {
        QTime x;
        s >> x;
        return x;
    }
    case Etiqueta::Booleano: {
        bool x = false;
        s >> x;
        return x;
    }
    case Etiqueta::Moneda: {
        qint64 x = 0;
        s >> x;
        return Moneda::DesdeEscalado(x).AVariant();
    }
    }
    // Reached when the byte matches no tag: the enum has a fixed underlying type, so the cast
    // accepts any byte and the switch simply falls through.
    throw plataforma::Error(QStringLiteral("El archivo de copia tiene un valor que no se reconoce"));
}

// Takes the alias and not the underlying field name, so a select written by the caller can rename
// a column to match a parameter of its insert. Both copies ask for the names before running the
// query.
QStringList NombresColumnas(fb::Query& q) {
    QStringList nombres;
    for (const fb::DescripcionCampo& c : q.Columnas())
        nombres << c.alias;
    return nombres;
}

// Each parameter bears its column's name, which is what lets the copies bind by name. Table T with
// columns A and B and an empty separator gives "INSERT INTO T(A,B) VALUES (:A,:B)". The names go
// in unquoted.
QString Insercion(const QString& tabla, const QStringList& columnas, const QString& separador) {
    QStringList parametros;
    for (const QString& c : columnas)
        parametros << u':' + c;
    return QStringLiteral("INSERT INTO ") + tabla + separador + u'(' + columnas.join(u',') + u')' +
           QStringLiteral(" VALUES (") + parametros.join(u',') + u')';
}

// A field of the payment lines or the capture line as a parameter's value,
// found by name: null when the set does not have it or it is null.
QVariant ParametroValor(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// Like ParametroValor, but converted to a 64-bit integer, so a number held in another field type
// is bound as an integer while a null stays null and does not become 0.
QVariant ParametroEntero(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f && !f->IsNull() ? QVariant(qint64(f->AsInteger())) : QVariant();
}

// The same rule for text: a null field is bound as null, not as an empty string.
QVariant ParametroTexto(const datos::TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f && !f->IsNull() ? QVariant(f->AsString()) : QVariant();
}

}  // namespace

// Reads the whole source into a staging file, closes it, then replays it into the target, so no
// insert runs until every source row has been read. With a transaccionDestino the rows are left
// uncommitted for the caller; without one the copy opens its own and commits it at the end.
void CopiarTablaRaw(fb::Database& origen, fb::Database& destino, const QString& tabla, const QString& condicion,
                    const QString& select, const QString& insert, bool conservarMayores, const QString& carpeta,
                    fb::Transaction* transaccionDestino) {
    // These tables leave by the other route, which opens and commits its own target transaction.
    // conservarMayores has an effect only there; select, insert, carpeta and transaccionDestino
    // are used only by the staged copy.
    if (tabla == kFormas || tabla == kCaja) {
        CopiarTablaRegistros(origen, destino, tabla, condicion, conservarMayores);
        return;
    }
    fb::Transaction trOrigen(origen, fb::Transaction::Modo::SoloLectura);
    // propia is filled only when the caller gave no transaction, and whether it is filled decides
    // the commit at the end. It must live as long as the function, since trDestino refers to it.
    std::optional<fb::Transaction> propia;
    if (!transaccionDestino)
        transaccionDestino = &propia.emplace(destino);
    fb::Transaction& trDestino = *transaccionDestino;
    trOrigen.StartTransaction();
    // A transaction the caller has already started is joined as it is; one not yet started is
    // started here and still left for the caller to commit.
    if (!trDestino.InTransaction())
        trDestino.StartTransaction();
    fb::Query consulta(origen, trOrigen);
    fb::Query sentencia(destino, trDestino);
    // The caller's statements count only as a pair: with just one of them, both are built from the
    // table name. When the pair is used, condicion is not added, so the given select must carry
    // its own filter.
    const bool dados = !select.isEmpty() && !insert.isEmpty();
    consulta.SetSQL(dados ? select
                          : QStringLiteral("SELECT * FROM ") + tabla +
                                (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion));
    // This list fixes the order of the values in each staged row, the count in the header, and the
    // columns of the built insert.
    const QStringList columnas = NombresColumnas(consulta);
    sentencia.SetSQL(dados ? insert : Insercion(tabla, columnas, QString()));

    // Without a folder of the caller's, one of this copy's own: two programs
    // copying the same table at once never share a staging file.
    std::optional<QTemporaryDir> temporal;
    // temporal is declared before the guard and the reading file, so on the way out the file
    // closes first, then it is removed, and the folder goes last.
    if (carpeta.isEmpty()) {
        temporal.emplace(QDir::tempPath() + QStringLiteral("/quorvi-copia-XXXXXX"));
        if (!temporal->isValid())
            throw plataforma::Error(
                QStringLiteral("No se pudo crear la carpeta temporal de la copia: %1").arg(temporal->errorString()));
    }
    const QString archivo = QDir(temporal ? temporal->path() : carpeta).filePath(tabla + QStringLiteral(".RAW"));
    // Only a caller's folder can already hold this file, left by an earlier copy. A failed removal
    // just warns, because opening with Truncate below either overwrites the old content or throws.
    if (QFile::exists(archivo)) {
        QFile::remove(archivo);
        if (QFile::exists(archivo))
            QFile::remove(archivo);
        if (QFile::exists(archivo))
            MensajeDlg(QStringLiteral("No se pudo borrar el archivo"), {}, mtWarning, mbOK);
    }
    // The file holds the table's rows: it never stays behind.
    auto borrar = qScopeGuard([&archivo] { QFile::remove(archivo); });

    {
        // The inner block closes the file before it is opened again for reading.
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw plataforma::Error(
                QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, f.errorString()));
        QDataStream s(&f);
        // The count is cast to qint32 because the stream writes as many bytes as the type has, and
        // the reader takes a qint32.
        s << kMarcaRaw << qint32(columnas.size());
        for (consulta.ExecQuery(); !consulta.Eof(); consulta.Next()) {
            s << quint8(1);
            for (const QVariant& v : consulta.Fila())
                EscribirValor(s, v);
        }
        // The closing 0 is what tells a complete file from one that was cut between two rows.
        s << quint8(0);
        consulta.Close();
        // QFile buffers its writes, so a full disk may show only when the buffer goes out; the
        // flush brings that error up here, before any row is inserted.
        if (s.status() != QDataStream::Ok || !f.flush())
            throw plataforma::Error(
                QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, f.errorString()));
    }

    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw plataforma::Error(QStringLiteral("No se pudo leer el archivo %1: %2").arg(archivo, f.errorString()));
    QDataStream s(&f);
    QByteArray marca;
    qint32 cuantas = 0;
    s >> marca >> cuantas;
    // A header that cannot be read leaves an empty mark and a count of 0, so it fails this test
    // too.
    if (marca != kMarcaRaw || cuantas != columnas.size())
        throw plataforma::Error(QStringLiteral("El archivo %1 no es la copia de %2").arg(archivo, tabla));
    // Each parameter of the insert takes the selected column of its name.
    std::vector<int> origenDe;
    // origenDe holds, for each parameter, the position of its column, or -1 when the select has
    // none. With columns A, B, C and parameters C, A, X it becomes 2, 0, -1, and X is bound as
    // null in every row. The match is by exact letter case.
    const QStringList parametros = sentencia.ParamNames();
    for (const QString& p : parametros)
        origenDe.push_back(int(columnas.indexOf(p, 0)));
    for (;;) {
        quint8 fila = 0;
        s >> fila;
        // The status is tested before the mark because a failed read leaves fila at 0, which would
        // otherwise pass for the end of the table and commit a partial copy.
        if (s.status() != QDataStream::Ok)
            throw plataforma::Error(QStringLiteral("El archivo %1 está incompleto").arg(archivo));
        if (fila == 0)
            break;
        // All the row's values are read even if the insert uses only some of them: the stream has
        // no row length to skip by, and the next mark comes right after the last value.
        QVariantList valores;
        for (qint32 i = 0; i < cuantas; ++i)
            valores << LeerValor(s);
        // The statement is reused for all rows, so every parameter is set each time, null
        // included; otherwise a value of the row before would be carried along.
        for (qsizetype i = 0; i < parametros.size(); ++i) {
            fb::Param p = sentencia.ParamByName(parametros[i]);
            if (origenDe[size_t(i)] >= 0)
                p = valores[origenDe[size_t(i)]];
            else
                p.SetNull();
        }
        sentencia.ExecQuery();
    }
    // Only the copy's own transaction is committed, and only after the end mark has been seen. An
    // exception on the way leaves without reaching this line.
    if (propia)
        propia->Commit();
}

// Copies row by row with no file, in transactions of its own. For Caja it first looks in the
// target with the same condicion: if a row is there it is updated and its counters weighed against
// the source's, otherwise the source rows are inserted as they come.
void CopiarTablaRegistros(fb::Database& origen, fb::Database& destino, const QString& tabla, const QString& condicion,
                          bool conservarMayores) {
    fb::Transaction trOrigen(origen, fb::Transaction::Modo::SoloLectura);
    fb::Transaction trDestino(destino);
    trOrigen.StartTransaction();
    trDestino.StartTransaction();
    const QString donde = condicion.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + condicion;
    fb::Query consulta(origen, trOrigen, QStringLiteral("SELECT * FROM ") + tabla + donde);
    fb::Query sentencia(destino, trDestino);
    const QStringList columnas = NombresColumnas(consulta);

    bool actualizar = false;
    QVariant devolucion, factura, documento;
    if (tabla == kCaja) {
        fb::Query contadores(
            destino, trDestino,
            QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION,CONSECUTIVO_FACTURA,NUMERO_DOCUMENTO FROM CAJA ") + donde);
        contadores.ExecQuery();
        // Only the first matching row is read, so when Caja is updated condicion must pick a
        // single row for these counters to belong to the row being written. Finding none leaves
        // actualizar false and turns the copy into a plain insert.
        if (!contadores.Eof()) {
            actualizar = true;
            devolucion = contadores.FieldByName(QStringLiteral("CONSECUTIVO_DEVOLUCION")).AsVariant();
            factura = contadores.FieldByName(QStringLiteral("CONSECUTIVO_FACTURA")).AsVariant();
            documento = contadores.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsVariant();
        }
    }
    if (actualizar) {
        QStringList asignaciones;
        // Starts at 1 because the first column is not assigned: the target row keeps its own. The
        // loop that binds the values starts at the same index, and the two must change together,
        // or a value would be bound to a parameter the statement lacks.
        for (qsizetype i = 1; i < columnas.size(); ++i)
            asignaciones << columnas[i] + QStringLiteral("= :") + columnas[i];
        sentencia.SetSQL(QStringLiteral("UPDATE CAJA SET ") + asignaciones.join(u',') +
                         (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion));
    } else {
        sentencia.SetSQL(Insercion(tabla, columnas, QStringLiteral(" ")));
    }

    for (consulta.ExecQuery(); !consulta.Eof(); consulta.Next()) {
        const QVariantList fila = consulta.Fila();
        for (qsizetype i = actualizar ? 1 : 0; i < columnas.size(); ++i) {
            const QString& c = columnas[i];
            QVariant v = fila[i];
            // Applies to every update, whatever conservarMayores says. With 120 in the target, a
            // source value of 95 or null leaves 120, and 130 goes in; when the target's is null
            // the source's value is taken.
            if (actualizar && c.compare(QLatin1String("CONSECUTIVO_DEVOLUCION"), Qt::CaseInsensitive) == 0) {
                // The return counter never goes back: numbers handed out stay used.
                if (!devolucion.isNull() && (v.isNull() || devolucion.toLongLong() > v.toLongLong()))
                    v = devolucion;
            } else if (actualizar && conservarMayores &&
                       (c.compare(QLatin1String("CONSECUTIVO_FACTURA"), Qt::CaseInsensitive) == 0 ||
                        c.compare(QLatin1String("NUMERO_DOCUMENTO"), Qt::CaseInsensitive) == 0)) {
                // By the number, not the text: "10" follows "9".
                const QVariant& actual =
                    c.compare(QLatin1String("CONSECUTIVO_FACTURA"), Qt::CaseInsensitive) == 0 ? factura : documento;
                // With "120" in the target, a source "95" is replaced by "120", while a source
                // "130" goes in unchanged. Without conservarMayores the source's number is written
                // even when it is lower.
                if (CompararCodigos(v.toString(), actual.toString()) <= 0)
                    v = actual;
            }
            sentencia.ParamByName(c) = v;
        }
        sentencia.ExecQuery();
    }
    // One commit after the last row: a failure in any row leaves before it, so nothing is kept
    // halfway.
    trDestino.Commit();
}

// Asks the database's own procedure for the balance, one for customers (tipo 'C') and another for
// any other tipo, and returns its first row. It only reads, so propia is never confirmed.
TSaldoCuaderno SaldoCuaderno(qint32 almacen, QChar tipo, const QString& tercero, const QDate& desde, const QDate& hasta,
                             const QDate& corte, QChar modo, fb::Transaction& tr) {
    TParTransaccion propia(tr);
    const bool cliente = tipo == u'C';
    // The supplier branch selects a constant 0 as DIAS_EN_MORA, so the same three fields can be
    // read below for both. The parameter named Cliente carries the supplier too.
    fb::Query q(tr.DB(), tr,
                (cliente ? QStringLiteral(" SELECT SALDOS_EN_MORA,SALDOS_PENDIENTES,DIAS_EN_MORA ")
                         : QStringLiteral(" SELECT SALDOS_EN_MORA,SALDOS_PENDIENTES,0 DIAS_EN_MORA ")) +
                    QStringLiteral(" from ") +
                    (cliente ? QStringLiteral("saldo_cuaderno_cliente") : QStringLiteral("saldo_cuaderno_proveedor")) +
                    QStringLiteral("(:Almacen,:Cliente,:Fechainicial,:Fechafinal,:Modo,:Fecha_corte) "));
    // An invalid QDate, the way a caller leaves a date open, is bound as null.
    const auto fecha = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    q.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("Cliente")).SetString(tercero);
    q.ParamByName(QStringLiteral("Fechainicial")) = fecha(desde);
    q.ParamByName(QStringLiteral("Fechafinal")) = fecha(hasta);
    // The procedure takes the mode as a number: 'R' is sent as 0 and any other letter as 1.
    q.ParamByName(QStringLiteral("Modo")).SetInteger(modo == u'R' ? 0 : 1);
    q.ParamByName(QStringLiteral("Fecha_corte")) = fecha(corte);
    // If the procedure gives no row, the balance goes back as it was constructed.
    TSaldoCuaderno saldo;
    q.ExecQuery();
    if (!q.Eof()) {
        saldo.Pendiente = q.FieldByName(QStringLiteral("SALDOS_PENDIENTES")).AsDouble();
        saldo.EnMora = q.FieldByName(QStringLiteral("SALDOS_EN_MORA")).AsDouble();
        saldo.DiasMora = q.FieldByName(QStringLiteral("DIAS_EN_MORA")).AsInteger();
    }
    return saldo;
}

// Records a payment in three steps: it finds a free document number, writes the payment lines,
// then the account entry. documento goes in as the first number to try and comes back as the one
// used, so the caller must read it again afterwards. No path returns false; a failure leaves as an
// exception.
bool GrabarAbonoCuaderno(QChar modo, qint32 almacen, QChar tipo, const QString& tercero,
                         const QDateTime& fechaMovimiento, const QString& concepto, qint32 caja, qint32 turno,
                         qint32 usuario, const QDateTime& fecha, Moneda credito, QString& documento,
                         datos::TDataSet* pagos, const TArticuloSeparado& articulo, bool separado, fb::Transaction& tr,
                         bool confirmar) {
    TParTransaccion propia(tr);
    fb::Database& db = tr.DB();
    const bool cliente = tipo == u'C';

    // The document's number: the first from the given one that is free.
    for (;;) {
        fb::Query existe(db, tr);
        // A customer's document is looked up whole. A supplier's is split into a type of 4
        // characters and a number of up to 8: "ABCD00000012" is sought as "ABCD" and "00000012".
        // Neither search is limited to the store or to the third party.
        if (cliente) {
            existe.SetSQL(QStringLiteral("SELECT DOCUMENTO FROM CUADERNO_CLIENTES WHERE DOCUMENTO = :DOCUMENTO "));
            existe.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
        } else {
            existe.SetSQL(
                QStringLiteral("SELECT TIPO_DOCUMENTO,NUMERO_DOCUMENTO FROM CUADERNO_PROVEEDORES  WHERE "
                               "TIPO_DOCUMENTO = :TIPO AND NUMERO_DOCUMENTO = :NUMERO"));
            existe.ParamByName(QStringLiteral("TIPO")).SetString(documento.left(4));
            existe.ParamByName(QStringLiteral("NUMERO")).SetString(documento.mid(4, 8));
        }
        existe.ExecQuery();
        if (existe.Eof())
            break;
        documento = IncrementarCodigo(documento);
    }

    // A customer payment in mode 'F' writes no lines here, and neither does a null, closed or
    // empty pagos. The account entry below is written in all these cases.
    if (!(cliente && modo == u'F') && pagos && pagos->Active() && !pagos->IsEmpty()) {
        fb::Query linea(db, tr);
        // A customer's line is tied to its payment by the document number in NUMERO_FACTURA. A
        // supplier's line carries no number: store, supplier and FECHA are its link, so it must
        // get the same fecha as the account entry below.
        linea.SetSQL(
            cliente
                ? QStringLiteral(
                      "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
                      "ENTIDAD, NUMERO, TITULAR, TELEFONO, AUTORIZADOPOR, FECHA_CONSIGNACION, "
                      "NUMERO_AUTORIZACION, TIPO_TARJETA) VALUES (:ALMACEN, :NUMERO_FACTURA, "
                      ":MODALIDAD_PAGO, :ITEM, :VALOR, :ENTIDAD, :NUMERO, :TITULAR, :TELEFONO, "
                      ":AUTORIZADOPOR, :FECHA_CONSIGNACION, :NUMERO_AUTORIZACION, NULL)")
                : QStringLiteral("INSERT INTO CUADERNO_PROVEEDORESD (ALMACEN, PROVEEDOR, FECHA, MODALIDAD_PAGO, ITEM, "
                                 "VALOR, ENTIDAD, NUMERO, TITULAR, TELEFONO, AUTORIZADOPOR, FECHA_CONSIGNACION, "
                                 "NUMERO_AUTORIZACION) VALUES (:ALMACEN, :PROVEEDOR, :FECHA, :MODALIDAD_PAGO, :ITEM, "
                                 ":VALOR, :ENTIDAD, :NUMERO, :TITULAR, :TELEFONO, :AUTORIZADOPOR, "
                                 ":FECHA_CONSIGNACION, :NUMERO_AUTORIZACION)"));
        // The walk moves the caller's own cursor and leaves it after the last line.
        for (pagos->First(); !pagos->Eof(); pagos->Next()) {
            const datos::TField* valor = pagos->FindField(QStringLiteral("VALOR"));
            // Payment methods left at zero are not stored, so the grid may offer lines that were
            // not used.
            if (!valor || valor->AsCurrency() == Moneda())
                continue;
            linea.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
            if (cliente) {
                linea.ParamByName(QStringLiteral("NUMERO_FACTURA")).SetString(documento);
            } else {
                linea.ParamByName(QStringLiteral("PROVEEDOR")).SetString(tercero);
                linea.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
            }
            // Kept in a variable because the deposit date below depends on it. A null method
            // converts to 0, so it is not taken for method 4 and its date is bound as null.
            const QVariant medio = ParametroEntero(*pagos, QStringLiteral("MODALIDAD_PAGO"));
            linea.ParamByName(QStringLiteral("MODALIDAD_PAGO")) = medio;
            linea.ParamByName(QStringLiteral("ITEM")) = ParametroEntero(*pagos, QStringLiteral("ITEM"));
            linea.ParamByName(QStringLiteral("VALOR")).SetMoneda(valor->AsCurrency());
            linea.ParamByName(QStringLiteral("ENTIDAD")) = ParametroEntero(*pagos, QStringLiteral("Entidad"));
            linea.ParamByName(QStringLiteral("NUMERO")) = ParametroTexto(*pagos, QStringLiteral("Numero"));
            linea.ParamByName(QStringLiteral("TITULAR")) = ParametroTexto(*pagos, QStringLiteral("Titular"));
            linea.ParamByName(QStringLiteral("TELEFONO")) = ParametroTexto(*pagos, QStringLiteral("Telefono"));
            linea.ParamByName(QStringLiteral("AUTORIZADOPOR")) =
                ParametroEntero(*pagos, QStringLiteral("AutorizadoPor"));
            // Only a cheque carries the day it may be cashed.
            linea.ParamByName(QStringLiteral("FECHA_CONSIGNACION")) =
                medio.toInt() == 4 ? ParametroValor(*pagos, QStringLiteral("Fecha_Consignacion")) : QVariant();
            linea.ParamByName(QStringLiteral("NUMERO_AUTORIZACION"))
                .SetDouble(datos::RealSiExiste(*pagos, QStringLiteral("Numero_Autorizacion")));
            linea.ExecQuery();
        }
    }

    fb::Query cuaderno(db, tr);
    if (cliente) {
        // The two fragments are added under the same condition and list their names in the same
        // order; the three parameters may be set only in that case, since the statement lacks them
        // otherwise. Without separado, articulo is not read.
        const QString extra = separado ? QStringLiteral(",CODIGO,SUBCODIGO,FECHA_SEPARACION") : QString();
        const QString extraValores = separado ? QStringLiteral(",:CODIGO,:SUBCODIGO,:FECHA_SEPARACION") : QString();
        cuaderno.SetSQL(QStringLiteral("INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE,FECHA,FECHA_MOVIMIENTO,CAJA, "
                                       "TURNO,USUARIO,DOCUMENTO, FECHA_VENCE,DEBITO,CREDITO,CONCEPTO") +
                        extra + QStringLiteral(") ") +
                        QStringLiteral(" VALUES (:ALMACEN,:TERCERO,:FECHA,:FECHA_MOVIMIENTO,:CAJA,:TURNO,") +
                        QStringLiteral(" :USUARIO,:DOCUMENTO,null,:DEBITO,:CREDITO,:CONCEPTO") + extraValores +
                        QStringLiteral(")"));
        cuaderno.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
        cuaderno.ParamByName(QStringLiteral("TURNO")).SetInteger(turno);
        cuaderno.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
        if (separado) {
            cuaderno.ParamByName(QStringLiteral("CODIGO")).SetInteger(articulo.Codigo);
            cuaderno.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(articulo.Subcodigo);
            cuaderno.ParamByName(QStringLiteral("FECHA_SEPARACION")).SetDateTime(articulo.Fecha);
        }
    } else {
        cuaderno.SetSQL(QStringLiteral(
            "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, "
            "PROVEEDOR,FECHA,FECHA_MOVIMIENTO,TIPO_DOCUMENTO,NUMERO_DOCUMENTO,"
            "USUARIO,  FECHA_VENCE,DEBITO,CREDITO,CONCEPTO) VALUES (:ALMACEN, :TERCERO,:FECHA,:FECHA_MOVIMIENTO,"
            ":TIPO_DOCUMENTO,:NUMERO_DOCUMENTO,:USUARIO,:FECHA_VENCE,:DEBITO,:CREDITO,:CONCEPTO)"));
        // The same split as in the search for a free number; if one changed alone, the number
        // checked would not be the number stored.
        cuaderno.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(documento.left(4));
        cuaderno.ParamByName(QStringLiteral("NUMERO_DOCUMENTO")).SetString(documento.mid(4, 8));
        cuaderno.ParamByName(QStringLiteral("FECHA_VENCE")).SetNull();
    }
    // Both inserts name these parameters alike, :TERCERO standing for the customer or the
    // supplier, so one block serves the two tables.
    cuaderno.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    cuaderno.ParamByName(QStringLiteral("TERCERO")).SetString(tercero);
    cuaderno.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
    cuaderno.ParamByName(QStringLiteral("FECHA_MOVIMIENTO")).SetDateTime(fechaMovimiento);
    cuaderno.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    // A payment moves only the credit side: the debit is 0 and the whole amount goes in CREDITO.
    cuaderno.ParamByName(QStringLiteral("DEBITO")).SetInteger(0);
    cuaderno.ParamByName(QStringLiteral("CREDITO")).SetMoneda(credito);
    cuaderno.ParamByName(QStringLiteral("CONCEPTO")).SetString(concepto);
    cuaderno.ExecQuery();
    // With confirmar false the lines and the entry are written but not confirmed here, which lets
    // a caller add more work to the same transaction.
    if (confirmar)
        propia.Confirmar();
    return true;
}

// Stores one captured line as a set-aside article. fecha is an output: whatever comes in is
// replaced by the present time, and the caller gets back the very value stored in the row. Like
// GrabarAbonoCuaderno, it returns true or leaves by an exception.
bool GrabarArticuloSeparado(qint32 almacen, const QString& cliente, QDateTime& fecha, const datos::TDataSet& linea,
                            qint32 caja, qint32 turno, qint32 usuario, fb::Transaction& tr, bool confirmar) {
    TParTransaccion propia(tr);
    fecha = plataforma::Ahora();
    // The release mark exists only in some stores' layout; a row without it
    // is not released either.
    const bool liberado =
        fb::ExisteColumna(tr.DB(), tr, QStringLiteral("ARTICULOS_SEPARADOS"), QStringLiteral("LIBERADO"));
    // The column and its 'N' hang on the same flag; with only one of them the insert would have
    // more columns than values, or the reverse.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("INSERT INTO ARTICULOS_SEPARADOS (almacen, cliente, codigo, subcodigo, fecha, caja, turno, "
                       "usuario, valor_unitario, cantidad, valor_total, tarifa_iva, tarifa_consumo, "
                       "tarifa_descuento, valor_iva, valor_consumo, valor_descuento, valor_base, "
                       "valor_total_captura") +
            (liberado ? QStringLiteral(", Liberado") : QString()) +
            QStringLiteral(") VALUES (:almacen, :cliente, :codigo, :subcodigo, :fecha, "
                           ":caja, :turno, :usuario, :valor_unitario, :cantidad, :valor_total, :tarifa_iva, "
                           ":tarifa_consumo, :tarifa_descuento, :valor_iva, :valor_consumo, :valor_descuento, "
                           ":valor_base, :valor_total_captura") +
            (liberado ? QStringLiteral(", 'N')") : QStringLiteral(")")));
    const double cantidad = datos::RealSiExiste(linea, QStringLiteral("Cantidad"));
    const double bruto = datos::RealSiExiste(linea, QStringLiteral("Vr_Bruto"));
    q.ParamByName(QStringLiteral("almacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("cliente")).SetString(cliente);
    q.ParamByName(QStringLiteral("codigo")) = ParametroEntero(linea, QStringLiteral("Codigo_Concepto"));
    q.ParamByName(QStringLiteral("subcodigo")) = ParametroEntero(linea, QStringLiteral("Subcodigo"));
    q.ParamByName(QStringLiteral("fecha")).SetDateTime(fecha);
    q.ParamByName(QStringLiteral("caja")).SetInteger(caja);
    q.ParamByName(QStringLiteral("turno")).SetInteger(turno);
    q.ParamByName(QStringLiteral("usuario")).SetInteger(usuario);
    // The unit price is worked out from the line's gross value and not read from it: 30000 for 3
    // units gives 10000. valor_total keeps that gross value, while the line's vr_total goes to
    // valor_total_captura.
    q.ParamByName(QStringLiteral("valor_unitario")).SetDouble(RedondearA(-2, Dividir(bruto, cantidad)));
    q.ParamByName(QStringLiteral("cantidad")).SetDouble(cantidad);
    q.ParamByName(QStringLiteral("valor_total")).SetDouble(bruto);
    // Pairs each parameter of the insert with the field of the captured line that feeds it. A new
    // amount needs a pair here and its name in both lists of the insert.
    const struct {
        const char* columna;
        const char* campo;
    } valores[] = {{"tarifa_iva", "tf_iva"},  {"tarifa_consumo", "tf_consumo"},   {"tarifa_descuento", "tf_descuento"},
                   {"valor_iva", "vr_iva"},   {"valor_consumo", "vr_consumo"},    {"valor_descuento", "vr_descuento"},
                   {"valor_base", "vr_base"}, {"valor_total_captura", "vr_total"}};
    for (const auto& v : valores)
        q.ParamByName(QString::fromLatin1(v.columna))
            .SetDouble(datos::RealSiExiste(linea, QString::fromLatin1(v.campo)));
    q.ExecQuery();
    if (confirmar)
        propia.Confirmar();
    return true;
}

// Returns an empty string both when the row does not exist and when its value is empty, so a
// caller cannot tell the two apart. The transaction is used as given, neither started nor
// committed here.
QString LeerParametroConexion(qint32 proveedor, qint16 parametro, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PROVEEDOR = :PROVEEDOR "
                               "AND FPC_COD_PARAMETRO = :PARAMETRO"));
    q.ParamByName(QStringLiteral("PROVEEDOR")).SetInteger(proveedor);
    q.ParamByName(QStringLiteral("PARAMETRO")).SetInteger(parametro);
    q.ExecQuery();
    const QString valor = q.Eof() ? QString() : q.FieldAt(0).AsString();
    // Only the parameter kParametroClave is stored encrypted, and an empty value is returned
    // without trying to decrypt it. The test must match the one in GrabarParametroConexion.
    return parametro == kParametroClave && !valor.isEmpty() ? DesEncriptar(valor) : valor;
}

void GrabarParametroConexion(qint32 proveedor, qint16 parametro, const QString& valor, fb::Transaction& tr) {
    // Encrypted before the statement is prepared, so an exception here leaves the stored row as it
    // was.
    const QString guardado = parametro == kParametroClave ? CifrarClave(valor, QStringLiteral("del proveedor")) : valor;
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("UPDATE OR INSERT INTO FEL_PAR_CONEXION (FPC_COD_PROVEEDOR, FPC_COD_PARAMETRO, FPC_VALOR) "
                       "VALUES (:PROVEEDOR, :PARAMETRO, :VALOR) MATCHING (FPC_COD_PROVEEDOR, FPC_COD_PARAMETRO)"));
    q.ParamByName(QStringLiteral("PROVEEDOR")).SetInteger(proveedor);
    q.ParamByName(QStringLiteral("PARAMETRO")).SetInteger(parametro);
    q.ParamByName(QStringLiteral("VALOR")).SetString(guardado);
    q.ExecQuery();
}

// Builds the code of a note from its register and kind. A register outside 1 to 99, or a kind
// other than the two known ones, gives an empty string, which the caller must be ready for.
QString TipoNotaCaja(int caja, int tipoNota) {
    if (caja < 1 || caja > 99 || (tipoNota != kNotaDevolucion && tipoNota != kNotaAjuste))
        return {};
    const bool devolucion = tipoNota == kNotaDevolucion;
    // A one-digit register takes a three-letter prefix and a two-digit one drops the last letter,
    // so the code always has four characters: register 7 gives DEV7 or NAE7, register 12 gives
    // DE12 or NA12.
    if (caja < 10)
        return (devolucion ? QStringLiteral("DEV") : QStringLiteral("NAE")) + QString::number(caja);
    return (devolucion ? QStringLiteral("DE") : QStringLiteral("NA")) + QString::number(caja);
}
