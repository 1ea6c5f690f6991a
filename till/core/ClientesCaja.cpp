/*
 * Moves customer data between the sale's header dataset, the customer list and the station and
 * store databases, and answers small questions the sale screens ask of those databases.
 * CopiarDatosCliente fills the header from the list, LimpiarDatosCliente empties it, and
 * GrabarCliente goes the other way and inserts the customer into CLIENTE from one shared column
 * list. Several routines borrow the query objects of DMPrincipal, so they must not overlap on one
 * of them: each closes the query on every way out, through a guard declared after the
 * transaction's so that it runs first. RegRutas.Tipo, or a tipo argument, decides whether the
 * store database takes part.
 */
#include "till/core/ClientesCaja.h"

#include "common/FncQuorvi.h"
#include "common/caja/ArqueoCaja.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/capture/Promociones.h"
#include "till/core/CapturaVenta.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QScopeGuard>

namespace {

// The columns of a customer created at the till, in their order.
const char* const kColumnasCliente[] = {"IDENTIFICACION",
                                        "VERIFICACION",
                                        "CLASE",
                                        "NOMBRES",
                                        "APELLIDOS",
                                        "DIRECCION",
                                        "CIUDAD",
                                        "TELEFONOS",
                                        "TIPO_CLIENTE",
                                        "EMAIL",
                                        "CAMPOLIBRE1",
                                        "CAMPOLIBRE2",
                                        "CLASE_DESCUENTO",
                                        "VALOR_DESCUENTO",
                                        "CODIGO_BARRAS",
                                        "FOTO",
                                        "SEXO",
                                        "CELULAR",
                                        "OBSERVACIONES",
                                        "OTRA_PROFESION",
                                        "HIJOS_MAYORES",
                                        "HIJOS_MENORES",
                                        "MASCOTA",
                                        "PROFESION",
                                        "FECHA_NACIMIENTO",
                                        "RETEICA",
                                        "RETEIVA",
                                        "RETEFUENTE",
                                        "NOMBRE_CONTACTO",
                                        "TELEFONOS_CONTACTO",
                                        "CORREO_CONTACTO",
                                        "NATURALEZA",
                                        "REGIMEN",
                                        "CODE_RESPONSIBILITY",
                                        "BUSINESS_NAME",
                                        "TAX_REGIME",
                                        "ZIP_CODE",
                                        "SUBMIT_PDF",
                                        "NUMBER_IDENTIFICATION",
                                        "CHECK_DIGIT",
                                        "TYPE_IDENTIFICATION",
                                        "TAX_REGIME_CONTACT",
                                        "DISTRICT",
                                        "LOCALITY",
                                        "CITY_CODE",
                                        "CITY",
                                        "STATE_CODE",
                                        "STATE",
                                        "ECONOMIC_ACTIVITY"};

// Builds the insert from kColumnasCliente, naming each parameter after its column: the list
// IDENTIFICACION, CLASE would give "(IDENTIFICACION, CLASE) VALUES (:IDENTIFICACION, :CLASE)".
// ParametrosCliente walks the same list, so a column added there reaches the statement and its
// values together.
QString InsercionCliente() {
    QStringList columnas, parametros;
    for (const char* c : kColumnasCliente) {
        columnas << QString::fromLatin1(c);
        parametros << u':' + QString::fromLatin1(c);
    }
    return QStringLiteral("INSERT INTO CLIENTE (") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral(")\nVALUES (") + parametros.join(QStringLiteral(", ")) + u')';
}

// Fills every parameter of InsercionCliente's statement from the current row of origen. A column
// without a branch of its own is read from a field of the same name, so a new column needs either
// that field in each dataset passed here or a branch that maps it.
void ParametrosCliente(fb::Query& q, const datos::TDataSet& origen) {
    const auto campo = [&origen](const char* nombre) -> const datos::TField& {
        return origen.FieldByName(QString::fromLatin1(nombre));
    };
    // The customer list holds the withholding flags under the column's own name and the sale
    // header under a CAL_ prefix, the one CopiarDatosCliente writes. The dataset's Name is what
    // tells them apart, so renaming either component changes what is stored.
    const bool lista = origen.Name == QLatin1String("CdsClientes");
    const bool maestro = origen.Name == QLatin1String("CdsMaestro");
    for (const char* c : kColumnasCliente) {
        const QString columna = QString::fromLatin1(c);
        fb::Param p = q.ParamByName(columna);
        if (columna == QLatin1String("IDENTIFICACION")) {
            p.SetString(campo("CLIENTE").AsString());
        } else if (columna == QLatin1String("CLASE")) {
            p.SetString(campo("TIPO_DOC").AsString());
        } else if (columna == QLatin1String("VALOR_DESCUENTO")) {
            // Goes as a money value rather than through text or a double, which keeps the decimals
            // exact.
            p.SetMoneda(campo(c).AsCurrency());
        } else if (columna == QLatin1String("HIJOS_MAYORES") || columna == QLatin1String("HIJOS_MENORES") ||
                   columna == QLatin1String("PROFESION") || columna == QLatin1String("ECONOMIC_ACTIVITY")) {
            p.SetInteger(campo(c).AsInteger());
        } else if (columna == QLatin1String("FECHA_NACIMIENTO")) {
            // An unknown birth date must stay null, hence the test before AsDateTime. The
            // assignment goes to the statement's parameter, for which p stands.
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
            // The null test covers a source that never had a choice made, and -1 the header, where
            // CopiarDatosCliente writes that number for a null. Both end as null in the table, so
            // a customer copied to the header and stored again keeps "none chosen".
            if (campo(c).IsNull() || naturaleza == -1)
                p.SetNull();
            else
                p.SetInteger(naturaleza);
        } else {
            // Everything else travels as text and the database converts it to the column's type. A
            // new column that must arrive as a number or a date needs its own branch above.
            p.SetString(campo(c).AsString());
        }
    }
}

}  // namespace

// Runs the same statement and the same parameter mapping on one or two databases. These are two
// separate transactions with the station first: an error there leaves the store untouched, while
// an error in the store reaches the caller after the station's row is already committed.
void GrabarCliente(const datos::TDataSet& origen) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    const QString sql = InsercionCliente();
    {
        // The inner block ends before the commit, so the shared IBSql is closed by then and free
        // for the next routine.
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(sql);
        ParametrosCliente(q, origen);
        q.ExecQuery();
    }
    DMPrincipal->IBTranEstacion.CommitRetaining();
    // Only a networked till writes to the store as well. The parameters are read from origen a
    // second time, so its current row must not move between the two inserts.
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

// A customer without a row returns the TSaldoCuaderno as it was constructed, since the fields are
// filled only when the query finds one.
TSaldoCuaderno SaldoClienteEstacion(const QString& cliente) {
    TSaldoCuaderno saldo;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // CLIENTE keeps no days overdue of its own (the notebook's procedure
    // counts them): without the column they are 0 rather than an error.
    const bool conDias = fb::ExisteColumna(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                                           QStringLiteral("CLIENTE"), QStringLiteral("DIAS_EN_MORA"));
    // The constant takes the missing column's name as its alias, so the statement always returns
    // three columns and the read of DIAS_EN_MORA below works with either layout.
    q.SetSQL(QStringLiteral("SELECT SALDO_PENDIENTE,SALDO_EN_MORA,") +
             (conDias ? QStringLiteral("DIAS_EN_MORA") : QStringLiteral("0 DIAS_EN_MORA")) +
             QStringLiteral("  FROM CLIENTE WHERE IDENTIFICACION = :IDENT"));
    // The customer's code is compared whole with IDENTIFICACION, so it must be passed exactly as
    // it was stored, check digit included if there is one.
    q.ParamByName(QStringLiteral("IDENT")).SetString(cliente);
    q.ExecQuery();
    if (!q.Eof()) {
        saldo.Pendiente = q.FieldByName(QStringLiteral("SALDO_PENDIENTE")).AsDouble();
        saldo.EnMora = q.FieldByName(QStringLiteral("SALDO_EN_MORA")).AsDouble();
        saldo.DiasMora = q.FieldByName(QStringLiteral("DIAS_EN_MORA")).AsInteger();
    }
    return saldo;
}

// Adds two parts: the base balance, from the store's notebook or from CLIENTE, and the station
// notebook's movements of that single day. The same fecha is passed for all three dates of
// SaldoCuaderno, and the transaction passed last picks the database it reads.
TSaldoCuaderno SaldoCliente(qint32 almacen, const QString& cliente, const QDate& fecha) {
    const TSaldoCuaderno primera = RegRutas.Tipo == u'C' ? SaldoCuaderno(almacen, u'C', cliente, fecha, fecha, fecha,
                                                                         u'T', DMPrincipal->IBTranAdmin)
                                                         : SaldoClienteEstacion(cliente);
    // The day's notebook movements the store has not received yet.
    const TSaldoCuaderno estacion =
        SaldoCuaderno(almacen, u'C', cliente, fecha, fecha, fecha, u'T', DMPrincipal->IBTranEstacion);
    TSaldoCuaderno saldo;
    saldo.Pendiente = primera.Pendiente + estacion.Pendiente;
    // A payment taken at the station today can exceed what the base shows as overdue: 100 overdue
    // and -130 from the station give 0, not -30. Pendiente has no such floor and may go negative,
    // which is a balance in the customer's favour.
    saldo.EnMora = qMax(0.0, primera.EnMora + estacion.EnMora);
    // Days are not amounts, so the station's figure is not added: 12 days in the base stay 12
    // whatever was moved today.
    saldo.DiasMora = primera.DiasMora;
    return saldo;
}

// Works on the one database tr belongs to and never consults RegRutas, so the caller chooses where
// to look and whether the layaway row counts. The transaction is held across the column check and
// both sums, which therefore share it.
Moneda TotalAbonadoSeparado(fb::Transaction& tr, const QString& cliente, qint32 codigo, qint32 subcodigo,
                            const QDateTime& fecha, bool conArticulo) {
    TParTransaccion par(tr);
    // Both statements must use the same four parameter names, because this helper sets them all. A
    // SUM without grouping returns one row even when nothing matches, so the first field is read
    // without an Eof check.
    const auto suma = [&](const QString& sql) {
        fb::Query q(tr.DB(), tr, sql);
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente);
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
        q.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
        q.ExecQuery();
        return q.FieldAt(0).AsMoneda();
    };
    Moneda total;
    // The paid total of the layaway row exists only in some stores' layout.
    if (conArticulo &&
        fb::ExisteColumna(tr.DB(), tr, QStringLiteral("ARTICULOS_SEPARADOS"), QStringLiteral("TOTAL_ABONADO")))
        total +=
            suma(QStringLiteral("SELECT SUM(TOTAL_ABONADO) FROM ARTICULOS_SEPARADOS WHERE CLIENTE = :CLIENTE AND "
                                "CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO AND FECHA = :FECHA"));
    // The notebook keeps the moment of the layaway in FECHA_SEPARACION, not in its own date, so
    // this is the column matched with fecha. It is an exact match on date and time, so fecha must
    // carry the time the article was laid away with.
    total +=
        suma(QStringLiteral("SELECT SUM(CREDITO) FROM CUADERNO_CLIENTES WHERE CLIENTE = :CLIENTE AND "
                            "CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO AND FECHA_SEPARACION = :FECHA"));
    return total;
}

// The layaway row is counted in the station only, which is why the store is asked with conArticulo
// false. With 50 in the station's row, 20 in its notebook and 30 in the store's notebook, a
// networked till gets 100, and 70 when tipo is 'L'.
Moneda TotalAbonadoSeparado(const QString& cliente, qint32 codigo, qint32 subcodigo, const QDateTime& fecha,
                            QChar tipo) {
    Moneda total = TotalAbonadoSeparado(DMPrincipal->IBTranEstacion, cliente, codigo, subcodigo, fecha, true);
    if (tipo != u'L' && RegRutas.Tipo == u'C')
        total += TotalAbonadoSeparado(DMPrincipal->IBTranAdmin, cliente, codigo, subcodigo, fecha, false);
    return total;
}

// Uses a query of its own, not the shared IBSql, so it can be called in the middle of other work,
// as CopiarDatosCliente does while the header is being edited.
QString NombreCiudadDane(const QString& codigo) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO_DANE = :COD"));
    // The code is compared as text, so leading zeros matter: "05001" and "5001" are different keys
    // here.
    q.ParamByName(QStringLiteral("COD")).SetString(codigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// Adds nothing to the sum itself: it ties the general routine to the station's database and holds
// the transaction open while that one reads.
Moneda TotalArqueoModalidad(qint32 almacen, qint32 turno, qint32 caja, qint32 cajero, qint32 modalidad,
                            const QDate& fecha) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    return TotalArqueoModalidad(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, almacen, turno, caja, cajero,
                                modalidad, fecha);
}

// Here the tipo argument picks the database, not RegRutas.Tipo as in the routines around it, so a
// caller can ask about either one.
bool HayFacturasEnEsperaCaja(QChar tipo, const QString& caja) {
    fb::Query& q = tipo == u'C' ? DMPrincipal->IBSqlAdm : DMPrincipal->IBSql;
    // Taken from the chosen query, so the transaction started is always the one that query runs
    // in.
    TParTransaccion par(q.TR());
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral(" SELECT COUNT(NUMERO_FACTURA) FROM MOVIMIENTOM WHERE (NUMERO_ESPERA <> '') AND (CAJA = "
                       ":CAJA) "));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(CadenaAEntero(caja));
    q.ExecQuery();
    // COUNT returns a row even when nothing matches, so no Eof check is needed before reading it.
    return q.FieldAt(0).AsInteger() > 0;
}

// Deletes and commits as one step, so an error in any of the deletes reaches the caller before the
// commit and before the message.
void EliminarFacturaEnEspera(const QString& numero, qint32 almacen) {
    // The test is for 'L', where other routines here test for 'C': any other Tipo value goes to
    // the store database.
    const bool estacion = RegRutas.Tipo == u'L';
    fb::Database& db = estacion ? DMPrincipal->IBDtbEstacion : DMPrincipal->IBDtbAdmin;
    fb::Transaction& tr = estacion ? DMPrincipal->IBTranEstacion : DMPrincipal->IBTranAdmin;
    {
        // The block ends the transaction's guard before the message is shown, so no transaction
        // started here stays open while the cashier leaves the box on the screen.
        TParTransaccion par(tr);
        BorrarFilasEnEspera(db, tr, numero, almacen);
        tr.CommitRetaining();
    }
    MensajeOpciones(QStringLiteral("Factura en espera eliminada."), QString(), mtInformation, mbOK);
}

// Leaves the commit to the caller, so the deletes can form part of a larger transaction. It does
// not check that the invoice is on hold: whatever matches the number and the store is deleted, so
// the caller must pass the right one.
int BorrarFilasEnEspera(fb::Database& db, fb::Transaction& tr, const QString& numero, qint32 almacen) {
    fb::Query q(db, tr);
    // Detail rows go before the header they belong to. The order also fixes the result, since the
    // count returned is that of the last statement: an invoice with 2 kit rows, 5 lines and 1
    // header returns 1, and MovimientoM must stay last.
    for (const char* tabla : {"Movimiento_Kit", "MovimientoD", "MovimientoM"}) {
        q.SetSQL(QStringLiteral("Delete From ") + QString::fromLatin1(tabla) +
                 QStringLiteral(" WHERE Numero_Factura = :Numero_Factura And Almacen = :Almacen"));
        q.ParamByName(QStringLiteral("Numero_Factura")).SetString(numero);
        q.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
        q.ExecQuery();
    }
    return q.RowsAffected();
}

// The clase value chooses both the table and the key. Class 1 reads Producto by code and subcode,
// class 2 reads Servicio by code, and any other value reads Producto by code alone and returns the
// first row found.
QString LeerCampoConcepto(qint32 codigo, qint32 subcodigo, qint16 clase, const QString& columna) {
    // Pasted into the statement, where the engine takes no parameter.
    if (!fb::EsIdentificador(columna))
        throw plataforma::Error(QStringLiteral("El nombre de columna '%1' no es válido").arg(columna));
    const bool producto = clase != 2;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select ") + columna + QStringLiteral(" From ") +
             (producto ? QStringLiteral("Producto") : QStringLiteral("Servicio")) +
             QStringLiteral(" Where Codigo = :Codigo") +
             (clase == 1 ? QStringLiteral(" and Subcodigo = :Subcodigo") : QString()));
    q.ParamByName(QStringLiteral("Codigo")).SetInteger(codigo);
    // The parameter exists in the statement only for class 1, so it is set under the same
    // condition that added it.
    if (clase == 1)
        q.ParamByName(QStringLiteral("Subcodigo")).SetInteger(subcodigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// Matches the two tables by their description text, so renaming the store or the entity on one
// side only changes the answer. One matching row is enough, hence the Eof test in place of a
// count.
bool ExisteEntidadAlmacen() {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select e.codigo from entidad e, almacen a  where e.descripcion = a.descripcion "));
    q.ExecQuery();
    return !q.Eof();
}

// ---- The customer box of the capture screen -------------------------------------------

bool CaracterClientePermitido(QChar c, bool porIdentidad) {
    // Names can hold blanks, accents and punctuation, so nothing is filtered in that mode.
    if (!porIdentidad)
        return true;
    // Compares with plain ranges instead of Qt's letter test, which would also let through letters
    // such as "ñ" or "á". The hyphen is refused too.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString TextoBusquedaCliente(const QString& texto, bool porIdentidad) {
    // Both hints are checked whatever the search kind, so a hint left from the other kind is not
    // searched as if it were a customer.
    if (texto == kIndicacionIdentidadCliente || texto == kIndicacionNombreCliente)
        return {};
    if (!porIdentidad)
        return texto.left(28);
    // Blanks and hyphens are dropped before the cut, so they do not use up the 20 characters: "900
    // 123 456-7" becomes "9001234567". Other signs, such as dots, stay in the text.
    QString r;
    for (const QChar c : texto)
        if (c != u'-' && !c.isSpace())
            r += c;
    return r.left(20);
}

namespace {

using datos::Campo;
using datos::TDataSet;
using datos::TField;

// Lets the routines below write to the header whether or not the screen is already editing it. A
// dataset in edit or insert is left as it is, so the Post that follows also stores changes that
// were pending before the call.
void EditarSiHaceFalta(TDataSet& ds) {
    if (ds.State() != datos::dsEdit && ds.State() != datos::dsInsert)
        ds.Edit();
}

// Header fields of the customer that an emptied customer leaves empty.
const char* const kCamposClienteVaciados[] = {"CLIENTE",
                                              "VERIFICACION",
                                              "TIPO_DOC",
                                              "NOMBRECOMPLETO",
                                              "NOMBRES",
                                              "APELLIDOS",
                                              "DIRECCION_CLIENTE",
                                              "TELEFONOS_CLIENTE",
                                              "DIRECCION",
                                              "TELEFONOS",
                                              "TIPO_CLIENTE",
                                              "CODIGO_BARRAS",
                                              "SEXO",
                                              "EMAIL",
                                              "VOVIRI_ACTUAL",
                                              "CLASE_DESC_CLIENTE",
                                              "CUPO_CREDITO",
                                              "TOLERANCIA_MORA",
                                              "CAMPOLIBRE1",
                                              "CAMPOLIBRE2",
                                              "CLASE_DESCUENTO",
                                              "VALOR_DESCUENTO",
                                              "DESCUENTO_BONO",
                                              "DESCUENTO_BONO_APARTIR",
                                              "DESCUENTO_BONO_DIVA",
                                              "SALDO_BONO",
                                              "CIUDAD",
                                              "CIUDAD_CLIENTE",
                                              "FOTO",
                                              "CAL_RETEICA",
                                              "CAL_RETEIVA",
                                              "CAL_RETEFUENTE",
                                              "CELULAR",
                                              "OBSERVACIONES",
                                              "OTRA_PROFESION",
                                              "HIJOS_MAYORES",
                                              "HIJOS_MENORES",
                                              "MASCOTA",
                                              "PROFESION"};

// Fields the list and the header name alike, copied as they are.
const char* const kCamposClienteIguales[] = {"VERIFICACION",
                                             "NOMBRES",
                                             "APELLIDOS",
                                             "TIPO_CLIENTE",
                                             "CODIGO_BARRAS",
                                             "SEXO",
                                             "EMAIL",
                                             "CUPO_CREDITO",
                                             "CAMPOLIBRE1",
                                             "CAMPOLIBRE2",
                                             "CLASE_DESCUENTO",
                                             "FOTO",
                                             "CELULAR",
                                             "OBSERVACIONES",
                                             "OTRA_PROFESION",
                                             "HIJOS_MAYORES",
                                             "HIJOS_MENORES",
                                             "MASCOTA",
                                             "PROFESION",
                                             "FECHA_NACIMIENTO",
                                             "NOMBRE_CONTACTO",
                                             "TELEFONOS_CONTACTO",
                                             "CORREO_CONTACTO",
                                             "REGIMEN",
                                             "CODE_RESPONSIBILITY",
                                             "BUSINESS_NAME",
                                             "TAX_REGIME",
                                             "ZIP_CODE",
                                             "SUBMIT_PDF",
                                             "NUMBER_IDENTIFICATION",
                                             "CHECK_DIGIT",
                                             "TYPE_IDENTIFICATION",
                                             "TAX_REGIME_CONTACT",
                                             "DISTRICT",
                                             "LOCALITY",
                                             "CITY_CODE",
                                             "CITY",
                                             "STATE_CODE",
                                             "STATE",
                                             "ECONOMIC_ACTIVITY"};

}  // namespace

// Writes empty values rather than nulls, chosen by each field's type, so the list of names needs
// no types of its own.
void LimpiarDatosCliente(TDataSet& maestro) {
    EditarSiHaceFalta(maestro);
    for (const char* n : kCamposClienteVaciados) {
        TField& f = Campo(maestro, n);
        // Any type not named here gets 0, so a text field of another type added to the list would
        // need a case of its own.
        switch (f.DataType()) {
        case datos::ftString:
        case datos::ftFixedChar:
        case datos::ftMemo: f.SetAsString(QString()); break;
        default: f.SetValue(0); break;
        }
    }
    // Cleared to null, unlike the fields of the list, so a header without a customer differs from
    // one whose customer has a discount of 0.
    Campo(maestro, "DESCUENTO_CLIENTE").Clear();
    maestro.Post();
}

// Takes the row the list stands on and leaves the header posted. Fields with different names on
// each side are copied first, then those with equal names, then the ones that need a conversion or
// a lookup. The header's FECHA must already be set, because the points are worked out for that
// date.
void CopiarDatosCliente(const TDataSet& clientes, TDataSet& maestro) {
    const auto texto = [&clientes](const char* n) { return Campo(clientes, n).AsString(); };
    EditarSiHaceFalta(maestro);
    Campo(maestro, "CLIENTE").SetAsString(texto("ID"));
    Campo(maestro, "TIPO_DOC").SetAsString(texto("CLASE"));
    Campo(maestro, "NOMBRECOMPLETO").SetAsString(texto("NOMBRE"));
    for (const char* n : {"DIRECCION_CLIENTE", "DIRECCION"})
        Campo(maestro, n).SetAsString(texto("DIRECCION"));
    for (const char* n : {"TELEFONOS_CLIENTE", "TELEFONOS"})
        Campo(maestro, n).SetAsString(texto("TELEFONOS"));
    // Copies the raw value instead of text, so dates and numbers keep their type.
    for (const char* n : kCamposClienteIguales)
        Campo(maestro, n).SetValue(Campo(clientes, n).Value());
    // Without a discount class the customer counts as having no discount: the class becomes "N"
    // and the percentage or amount 0, even if the list holds a value. VALOR_DESCUENTO itself is
    // still copied as it is below.
    const bool conDescuento = !texto("CLASE_DESCUENTO").isEmpty();
    Campo(maestro, "CLASE_DESC_CLIENTE").SetAsString(conDescuento ? texto("CLASE_DESCUENTO") : QStringLiteral("N"));
    Campo(maestro, "DESCUENTO_CLIENTE").SetAsFloat(conDescuento ? Campo(clientes, "VALOR_DESCUENTO").AsFloat() : 0);
    Campo(maestro, "TOLERANCIA_MORA").SetAsInteger(Campo(clientes, "TOLERANCIA_MORA").AsInteger());
    // Amounts to four decimals.
    for (const char* n : {"VALOR_DESCUENTO", "DESCUENTO_BONO", "DESCUENTO_BONO_APARTIR", "SALDO_BONO"})
        Campo(maestro, n).SetValue(Campo(clientes, n).AsCurrency().AVariant());
    // The list has no field of its own for this one, so it takes the same amount as
    // DESCUENTO_BONO.
    Campo(maestro, "DESCUENTO_BONO_DIVA").SetValue(Campo(clientes, "DESCUENTO_BONO").AsCurrency().AVariant());
    // The header wants the city as a number and the lookup wants it as text. For "05001" CIUDAD
    // becomes 5001, while NombreCiudadDane receives "05001" with its zero. A code that is not a
    // number leaves CIUDAD as it was.
    const QString ciudad = texto("CIUDAD").trimmed();
    bool numero = false;
    const int codigoCiudad = ciudad.toInt(&numero);
    if (numero)
        Campo(maestro, "CIUDAD").SetAsInteger(codigoCiudad);
    Campo(maestro, "CIUDAD_CLIENTE").SetAsString(NombreCiudadDane(ciudad));
    for (const char* n : {"RETEICA", "RETEIVA", "RETEFUENTE"})
        Campo(maestro, (std::string("CAL_") + n).c_str()).SetAsString(texto(n));
    const TField& naturaleza = Campo(clientes, "NATURALEZA");
    // AsInteger alone could not tell a null from a real 0, so the null is tested first and becomes
    // -1, which ParametrosCliente turns back into null.
    Campo(maestro, "NATURALEZA").SetAsInteger(naturaleza.IsNull() ? -1 : naturaleza.AsInteger());
    // The points go by the identity without its check digit.
    const QString cliente = Campo(maestro, "CLIENTE").AsString();
    // The hyphen is searched in the list's IDENTIFICACION and the cut is applied to the header's
    // CLIENTE. With "900123456-7" the position is 9 and the first nine characters, "900123456",
    // are used; with no hyphen the position is -1 and the whole identity goes.
    const int guion = texto("IDENTIFICACION").indexOf(u'-');
    Campo(maestro, "VOVIRI_ACTUAL")
        .SetAsInteger(VoviriCliente(guion >= 0 ? cliente.left(guion) : cliente, Campo(maestro, "FECHA").AsDateTime()));
    maestro.Post();
}

// Each cap is decided on its own. On an electronic document a cashier's cap of 15 or exactly 100
// is taken, while one of 150 leaves the sale's current cap in place; on any other document 150 is
// taken as it is.
void TomarTopesDescuento(const TCajero& cajero, bool electronico, TDatosVenta& venta) {
    const auto tope = [electronico](double delCajero, double actual) {
        return !electronico || delCajero <= 100 ? delCajero : actual;
    };
    venta.TopeDescuentoTransaccion = tope(cajero.TopeMaxDtoTran, venta.TopeDescuentoTransaccion);
    venta.TopeDescuentoTotal = tope(cajero.TopeMaxDtoTotal, venta.TopeDescuentoTotal);
}

// Writes into the header that belongs to the capture, so its pending edits are posted along with
// these fields.
void MarcarVentaElectronica(TCapturaVenta& c) {
    TDataSet& m = c.CdsMaestro;
    EditarSiHaceFalta(m);
    Campo(m, "OPERATION_TYPE").SetAsString(QStringLiteral("10"));
    // A resolution date that was never set is an invalid date, and it is stored as null instead of
    // being passed on as a value.
    Campo(m, "FECHA_EXPEDICION_RES").SetValue(c.InicioResolucion.isValid() ? QVariant(c.InicioResolucion) : QVariant());
    Campo(m, "FECHA_VENCIMIENTO_RES").SetValue(c.FinResolucion.isValid() ? QVariant(c.FinResolucion) : QVariant());
    m.Post();
}
