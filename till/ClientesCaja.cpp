/*
 * Reads and writes customers, their balances and layaway payments, invoices on hold and a few
 * lookups, across the till's own database and the store's. RegRutas.Tipo often decides which one
 * is used: with 'C' a new customer is also written to the store and balances start from the
 * store's notebook. Several functions borrow the data module's shared queries IBSql and IBSqlAdm,
 * and close them through a scope guard on every way out, exceptions included. A function that
 * borrows one must therefore not call another that borrows the same one while still reading its
 * rows.
 */
#include "till/ClientesCaja.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/TransaccionesCaja.h"
#include "till/UntPsEstDMPrincipal.h"
#include "till/UntPsEstFunciones.h"

#include <QScopeGuard>

namespace {

// The columns of a customer created at the till, in their order.
const char* const kColumnasCliente[] = {
    "IDENTIFICACION", "VERIFICACION", "CLASE", "NOMBRES", "APELLIDOS", "DIRECCION", "CIUDAD", "TELEFONOS",
    "TIPO_CLIENTE", "EMAIL", "CAMPOLIBRE1", "CAMPOLIBRE2", "CLASE_DESCUENTO", "VALOR_DESCUENTO", "CODIGO_BARRAS",
    "FOTO", "SEXO", "CELULAR", "OBSERVACIONES", "OTRA_PROFESION", "HIJOS_MAYORES", "HIJOS_MENORES", "MASCOTA",
    "PROFESION", "FECHA_NACIMIENTO", "RETEICA", "RETEIVA", "RETEFUENTE", "NOMBRE_CONTACTO", "TELEFONOS_CONTACTO",
    "CORREO_CONTACTO", "NATURALEZA", "REGIMEN", "CODE_RESPONSIBILITY", "BUSINESS_NAME", "TAX_REGIME", "ZIP_CODE",
    "SUBMIT_PDF", "NUMBER_IDENTIFICATION", "CHECK_DIGIT", "TYPE_IDENTIFICATION", "TAX_REGIME_CONTACT", "DISTRICT",
    "LOCALITY", "CITY_CODE", "CITY", "STATE_CODE", "STATE", "ECONOMIC_ACTIVITY"};

// Builds columns and parameters from the same array, so each parameter bears its column's name, as
// in IDENTIFICACION and :IDENTIFICACION. ParametrosCliente relies on this to find them, and a
// column added to the array enters both lists at once.
QString InsercionCliente() {
    QStringList columnas, parametros;
    for (const char* c : kColumnasCliente) {
        columnas << QString::fromLatin1(c);
        parametros << u':' + QString::fromLatin1(c);
    }
    return QStringLiteral("INSERT INTO CLIENTE (") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral(")\nVALUES (") + parametros.join(QStringLiteral(", ")) + u')';
}

// Walks the same array as InsercionCliente, so the query must already hold that statement. A
// column with no branch of its own is copied as text from the field of the same name; the branches
// cover fields with another name, another type or a null to keep.
void ParametrosCliente(fb::Query& q, const datos::TDataSet& origen) {
    const auto campo = [&origen](const char* nombre) -> const datos::TField& {
        return origen.FieldByName(QString::fromLatin1(nombre));
    };
    // The dataset's name decides where the three RETE columns come from: CdsClientes has them
    // under their own names, CdsMaestro under a CAL_ prefix, and any other dataset leaves them
    // null. Renaming either dataset would therefore store nulls without an error.
    const bool lista = origen.Name == QLatin1String("CdsClientes");
    const bool maestro = origen.Name == QLatin1String("CdsMaestro");
    for (const char* c : kColumnasCliente) {
        const QString columna = QString::fromLatin1(c);
        fb::Param p = q.ParamByName(columna);
        if (columna == QLatin1String("IDENTIFICACION")) {
            // The source calls the identification CLIENTE and the document class TIPO_DOC, so
            // these two cannot be looked up by column name.
            p.SetString(campo("CLIENTE").AsString());
        } else if (columna == QLatin1String("CLASE")) {
            p.SetString(campo("TIPO_DOC").AsString());
        } else if (columna == QLatin1String("VALOR_DESCUENTO")) {
            p.SetMoneda(campo(c).AsCurrency());
        } else if (columna == QLatin1String("HIJOS_MAYORES") || columna == QLatin1String("HIJOS_MENORES") ||
                   columna == QLatin1String("PROFESION") || columna == QLatin1String("ECONOMIC_ACTIVITY")) {
            p.SetInteger(campo(c).AsInteger());
        } else if (columna == QLatin1String("FECHA_NACIMIENTO")) {
            // The empty QVariant keeps a missing birth date null instead of storing whatever date
            // a null field converts to.
            p = campo(c).IsNull() ? QVariant() : QVariant(campo(c).AsDateTime());
        } else if (columna == QLatin1String("RETEICA") || columna == QLatin1String("RETEIVA") ||
                   columna == QLatin1String("RETEFUENTE")) {
            if (lista)
                p.SetString(campo(c).AsString());
            else if (maestro)
                p.SetString(origen.FieldByName(QStringLiteral("CAL_") + columna).AsString());
            else
                p.SetNull();
        } else if (columna == QLatin1String("NATURALEZA")) {
            // The nature list's "nothing chosen".
            const qint32 naturaleza = campo(c).AsInteger();
            // Only null and -1 count as no choice; 0 is stored as a real value.
            if (campo(c).IsNull() || naturaleza == -1)
                p.SetNull();
            else
                p.SetInteger(naturaleza);
        } else {
            p.SetString(campo(c).AsString());
        }
    }
}

}  // namespace

// Inserts the customer at the till and commits before the store is tried. An error at the till
// thus keeps the store untouched, while an error at the store reaches the caller with the till's
// row already saved.
void GrabarCliente(const datos::TDataSet& origen) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    const QString sql = InsercionCliente();
    {
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(sql);
        ParametrosCliente(q, origen);
        q.ExecQuery();
    }
    // The inner block has closed the shared query by now. The retaining commit makes the insert
    // permanent but keeps the transaction active for whoever else is using it.
    DMPrincipal->IBTranEstacion.CommitRetaining();
    if (RegRutas.Tipo == u'C') {
        TParTransaccion tienda(DMPrincipal->IBTranAdmin);
        fb::Query& a = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&a] { a.Close(); });
        a.SetSQL(sql);
        ParametrosCliente(a, origen);
        a.ExecQuery();
        DMPrincipal->IBTranAdmin.CommitRetaining();
    }
}

// Reads the balance kept in the till's CLIENTE row. An unknown customer gives the structure as it
// was constructed, not an error.
TSaldoCuaderno SaldoClienteEstacion(const QString& cliente) {
    TSaldoCuaderno saldo;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // CLIENTE keeps no days overdue of its own (the notebook's procedure
    // counts them): without the column they are 0 rather than an error.
    const bool conDias = fb::ExisteColumna(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                                           QStringLiteral("CLIENTE"), QStringLiteral("DIAS_EN_MORA"));
    // The constant 0 carries the column's name as alias, so the read by name below works with
    // either layout.
    q.SetSQL(QStringLiteral("SELECT SALDO_PENDIENTE,SALDO_EN_MORA,") +
             (conDias ? QStringLiteral("DIAS_EN_MORA") : QStringLiteral("0 DIAS_EN_MORA")) +
             QStringLiteral("  FROM CLIENTE WHERE IDENTIFICACION = :IDENT"));
    q.ParamByName(QStringLiteral("IDENT")).SetString(cliente);
    q.ExecQuery();
    if (!q.Eof()) {
        saldo.Pendiente = q.FieldByName(QStringLiteral("SALDO_PENDIENTE")).AsDouble();
        saldo.EnMora = q.FieldByName(QStringLiteral("SALDO_EN_MORA")).AsDouble();
        saldo.DiasMora = q.FieldByName(QStringLiteral("DIAS_EN_MORA")).AsInteger();
    }
    return saldo;
}

// Adds two sources: a base balance, from the store's notebook with 'C' and from the till's CLIENTE
// row otherwise, and the till's own notebook for the date. A base of 50,000 pending with -20,000
// at the till gives 30,000.
TSaldoCuaderno SaldoCliente(qint32 almacen, const QString& cliente, const QDate& fecha) {
    const TSaldoCuaderno primera = RegRutas.Tipo == u'C'
                                       ? SaldoCuaderno(almacen, u'C', cliente, fecha, fecha, fecha, u'T',
                                                       DMPrincipal->IBTranAdmin)
                                       : SaldoClienteEstacion(cliente);
    // The day's notebook movements the store has not received yet.
    const TSaldoCuaderno estacion =
        SaldoCuaderno(almacen, u'C', cliente, fecha, fecha, fecha, u'T', DMPrincipal->IBTranEstacion);
    TSaldoCuaderno saldo;
    saldo.Pendiente = primera.Pendiente + estacion.Pendiente;
    // Overdue debt is held at zero: 10,000 in the base and -15,000 at the till give 0, not -5,000.
    // The pending balance has no such floor and may go negative.
    saldo.EnMora = qMax(0.0, primera.EnMora + estacion.EnMora);
    // Days are not amounts to add up, so they come from the base source alone.
    saldo.DiasMora = primera.DiasMora;
    return saldo;
}

// Sums what has been paid on one layaway within a single database. The customer, both codes and
// the date together identify the layaway, and conArticulo says whether the total held in its own
// row counts besides the notebook credits.
Moneda TotalAbonadoSeparado(fb::Transaction& tr, const QString& cliente, qint32 codigo, qint32 subcodigo,
                            const QDateTime& fecha, bool conArticulo) {
    TParTransaccion par(tr);
    const auto suma = [&](const QString& sql) {
        fb::Query q(tr.DB(), tr, sql);
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente);
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
        q.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
        q.ExecQuery();
        // A SUM without GROUP BY yields one row even when nothing matches, so there is no
        // end-of-data check.
        return q.FieldAt(0).AsMoneda();
    };
    Moneda total;
    // The paid total of the layaway row exists only in some stores' layout.
    if (conArticulo &&
        fb::ExisteColumna(tr.DB(), tr, QStringLiteral("ARTICULOS_SEPARADOS"), QStringLiteral("TOTAL_ABONADO")))
        total += suma(QStringLiteral("SELECT SUM(TOTAL_ABONADO) FROM ARTICULOS_SEPARADOS WHERE CLIENTE = :CLIENTE AND "
                                     "CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO AND FECHA = :FECHA"));
    // Matched by FECHA_SEPARACION, the layaway's date, so the date of the credit itself plays no
    // part.
    total += suma(QStringLiteral("SELECT SUM(CREDITO) FROM CUADERNO_CLIENTES WHERE CLIENTE = :CLIENTE AND "
                                 "CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO AND FECHA_SEPARACION = :FECHA"));
    return total;
}

// Joins the till's total with the store's, which is added only with 'C' and a tipo other than 'L'.
// The store is asked without the layaway row, so only its notebook credits are added: 30,000 in
// the till's row, 10,000 in its credits and 5,000 in the store's credits make 45,000.
Moneda TotalAbonadoSeparado(const QString& cliente, qint32 codigo, qint32 subcodigo, const QDateTime& fecha,
                            QChar tipo) {
    Moneda total = TotalAbonadoSeparado(DMPrincipal->IBTranEstacion, cliente, codigo, subcodigo, fecha, true);
    if (tipo != u'L' && RegRutas.Tipo == u'C')
        total += TotalAbonadoSeparado(DMPrincipal->IBTranAdmin, cliente, codigo, subcodigo, fecha, false);
    return total;
}

// A code that is not in CIUDAD gives an empty string.
QString NombreCiudadDane(const QString& codigo) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO_DANE = :COD"));
    q.ParamByName(QStringLiteral("COD")).SetString(codigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// Runs the overload below on the till's own database and transaction.
Moneda TotalArqueoModalidad(qint32 almacen, qint32 turno, qint32 caja, qint32 cajero, qint32 modalidad,
                            const QDate& fecha) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    return TotalArqueoModalidad(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, almacen, turno, caja, cajero,
                                modalidad, fecha);
}

// Arqueo_Caja_Esp is a stored procedure read like a table; only its first row is used, and no row
// gives a default Moneda. The caller supplies the transaction.
Moneda TotalArqueoModalidad(fb::Database& db, fb::Transaction& tr, qint32 almacen, qint32 turno, qint32 caja,
                            qint32 cajero, qint32 modalidad, const QDate& fecha) {
    fb::Query q(db, tr,
                QStringLiteral("Select Total From Arqueo_Caja_Esp(:Almacen,:Fecha,:Turno,:Caja,:Cajero,:Codigo_Mod) "));
    q.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("Fecha")).SetDate(fecha);
    q.ParamByName(QStringLiteral("Turno")).SetInteger(turno);
    q.ParamByName(QStringLiteral("Caja")).SetInteger(caja);
    q.ParamByName(QStringLiteral("Cajero")).SetInteger(cajero);
    q.ParamByName(QStringLiteral("Codigo_Mod")).SetInteger(modalidad);
    q.ExecQuery();
    return q.Eof() ? Moneda() : q.FieldAt(0).AsMoneda();
}

bool HayFacturasEnEsperaCaja(QChar tipo, const QString& caja) {
    fb::Query& q = tipo == u'C' ? DMPrincipal->IBSqlAdm : DMPrincipal->IBSql;
    // Taken from the chosen query itself, so the transaction matches the database whichever query
    // tipo selects.
    TParTransaccion par(q.TR());
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // In SQL a null compared with '' is not true, so invoices whose NUMERO_ESPERA is null are left
    // out as well as those where it is empty.
    q.SetSQL(QStringLiteral(" SELECT COUNT(NUMERO_FACTURA) FROM MOVIMIENTOM WHERE (NUMERO_ESPERA <> '') AND (CAJA = "
                            ":CAJA) "));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(CadenaAEntero(caja));
    q.ExecQuery();
    return q.FieldAt(0).AsInteger() > 0;
}

// Deletes in the till's database with 'L' and in the store's with any other type. The three
// deletions are committed together, so an error partway skips both the commit and the message.
void EliminarFacturaEnEspera(const QString& numero, qint32 almacen) {
    const bool estacion = RegRutas.Tipo == u'L';
    fb::Database& db = estacion ? DMPrincipal->IBDtbEstacion : DMPrincipal->IBDtbAdmin;
    fb::Transaction& tr = estacion ? DMPrincipal->IBTranEstacion : DMPrincipal->IBTranAdmin;
    {
        TParTransaccion par(tr);
        BorrarFilasEnEspera(db, tr, numero, almacen);
        tr.CommitRetaining();
    }
    // Shown after the inner block, so the transaction guard is gone before the box waits for the
    // user.
    MensajeOpciones(QStringLiteral("Factura en espera eliminada."), QString(), mtInformation, mbOK);
}

// Deletes without committing, which is left to the caller. The result counts only the last
// statement, on MovimientoM: removing 2 kit rows, 5 from MovimientoD and 1 from MovimientoM
// returns 1, not 8. Changing the table order would change what the result means.
int BorrarFilasEnEspera(fb::Database& db, fb::Transaction& tr, const QString& numero, qint32 almacen) {
    fb::Query q(db, tr);
    for (const char* tabla : {"Movimiento_Kit", "MovimientoD", "MovimientoM"}) {
        q.SetSQL(QStringLiteral("Delete From ") + QString::fromLatin1(tabla) +
                 QStringLiteral(" WHERE Numero_Factura = :Numero_Factura And Almacen = :Almacen"));
        q.ParamByName(QStringLiteral("Numero_Factura")).SetString(numero);
        q.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
        q.ExecQuery();
    }
    return q.RowsAffected();
}

QString LeerCampoConcepto(qint32 codigo, qint32 subcodigo, qint16 clase, const QString& columna) {
    // Pasted into the statement, where the engine takes no parameter.
    if (!fb::EsIdentificador(columna))
        throw plataforma::Error(QStringLiteral("El nombre de columna '%1' no es válido").arg(columna));
    // Class 2 reads Servicio and every other class Producto, but only class 1 also filters by
    // Subcodigo. For the rest the first row with that code answers.
    const bool producto = clase != 2;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select ") + columna + QStringLiteral(" From ") +
             (producto ? QStringLiteral("Producto") : QStringLiteral("Servicio")) +
             QStringLiteral(" Where Codigo = :Codigo") +
             (clase == 1 ? QStringLiteral(" and Subcodigo = :Subcodigo") : QString()));
    q.ParamByName(QStringLiteral("Codigo")).SetInteger(codigo);
    // Set only when the statement contains it, under the same condition as above.
    if (clase == 1)
        q.ParamByName(QStringLiteral("Subcodigo")).SetInteger(subcodigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// Tells whether some entity has the same description as a row of ALMACEN. The match is on the
// text, not on a code, and finding one row is enough.
bool ExisteEntidadAlmacen() {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select e.codigo from entidad e, almacen a  where e.descripcion = a.descripcion "));
    q.ExecQuery();
    return !q.Eof();
}
