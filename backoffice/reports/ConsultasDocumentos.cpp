/*
 * Reads the sale lines, the quotation lines, the deliveries and the invoices on hold into client
 * data sets, and marks and deletes held invoices. The two period queries share one path: they put
 * the common joins and column lists into their own SELECT, bind the dates with Periodo, set
 * CalcularNombres as the calculation handler, let LeerConsulta fill Qry, and then adjust how
 * single fields show. The deliveries follow the same path without a period and with a handler of
 * their own. For held invoices Leer comes first: MarcarTodas changes marks only in the copy in
 * Lista, and EliminarMarcadas turns those marks into deletions in the caller's transaction.
 */
#include "backoffice/reports/ConsultasDocumentos.h"

#include "backoffice/reports/ConsultaModalidadPago.h"
#include "common/Formatos.h"
#include "till/core/ClientesCaja.h"
#include "till/receivables/RecaudoCartera.h"

namespace {

// The joins the sale and quotation lines share: the product of an article
// line, the line's classification and unit, the customer, the cashier and
// the seller, the till and the shift.
QString Uniones(const char* lineas) {
    // The alias given in lineas replaces every %1, while the header row has to be called M. The
    // test CLASE_CONCEPTO = 1 sits in the ON clause, so a service or comment line stays in the
    // result with empty product columns; in a WHERE clause it would remove those lines. Customer,
    // seller, product, classification and unit may be missing, but cashier, till and shift are
    // inner joins: a document whose code for one of these finds no row yields no lines.
    return QStringLiteral(
               "LEFT JOIN PRODUCTO P ON (%1.CLASE_CONCEPTO = 1 AND P.CODIGO = %1.CODIGO_CONCEPTO AND P.SUBCODIGO = "
               "%1.SUBCODIGO) "
               "LEFT JOIN CLASIFICACION CL ON (CL.CODIGO = %1.CLASIFICACION) "
               "LEFT JOIN UNIDAD UN ON (UN.CODIGO = %1.SUBCODIGO) "
               "LEFT JOIN CLIENTE C ON (C.IDENTIFICACION = M.CLIENTE) "
               "INNER JOIN USUARIO U ON (U.CODIGO = M.USUARIO) "
               "LEFT JOIN USUARIO V ON (V.CODIGO = M.VENDEDOR) "
               "INNER JOIN CAJA CJ ON (CJ.CODIGO = M.CAJA) "
               "INNER JOIN TURNO T ON (T.CODIGO = M.TURNO) ")
        .arg(QLatin1String(lineas));
}

// The names the joins give, as both queries read them.
const QString kNombres = QStringLiteral(
    "CAST(IIF(C.APELLIDOS IS NULL, C.NOMBRES, C.NOMBRES || ' ' || C.APELLIDOS) AS VARCHAR(61)) NOMBRES_CLIENTE, "
    "U.USUARIO NOMBRE_USUARIO, V.USUARIO NOMBRE_VENDEDOR, CJ.DESCRIPCION NOMBRE_CAJA, T.NOMBRE NOMBRE_TURNO, "
    "CL.DESCRIPCION NOMBRE_CLASIFICACION, UN.NOMBRE NOMBRE_UND, ");

// The line columns from CONSECUTIVO to CLASE_MOVIMIENTO.
const char* const kLinea =
    "D.CONSECUTIVO, D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.TEXTO, D.VALOR_UNITARIO, D.CANTIDAD, "
    "D.VALOR_TOTAL, D.TARIFA_IVA, D.TARIFA_CONSUMO, D.TARIFA_DESCUENTO, D.VALOR_IVA, D.VALOR_CONSUMO, "
    "D.VALOR_DESCUENTO, D.VALOR_BASE, D.CLASIFICACION, D.VALOR_TOTAL_CAPTURA, D.CLASE_MOVIMIENTO";

// Serves any query that names its parameters FECHAI and FECHAF. FECHAF is the first moment outside
// the period, so the SQL has to compare it with < and not <=. For 1 to 3 March the rows run from 1
// March 00:00 up to, but not including, 4 March 00:00.
void Periodo(fb::Query& q, const QDate& desde, const QDate& hasta) {
    q.ParamByName(QStringLiteral("FECHAI")).SetDateTime(InicioDia(desde));
    q.ParamByName(QStringLiteral("FECHAF")).SetDateTime(FinDia(hasta));
}

// Runs for both the sale and the quotation lines. Only the sale lines declare NOMBRE_TIPOFAC, so
// it is looked up with FindField, and TIPO_FACTURA, which the quotation query doesn't select, is
// read only when that field is found. CLASE_CONCEPTO comes with kLinea and is there in both.
void CalcularNombres(datos::TDataSet& ds) {
    if (datos::TField* f = ds.FindField(QStringLiteral("NOMBRE_TIPOFAC")))
        f->SetAsString(NombreTipoFacturaConsulta(ds.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger()));
    ds.FieldByName(QStringLiteral("NOMBRE_CLASE"))
        .SetAsString(NombreClaseConcepto(ds.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger()));
}

}  // namespace

// The range is tested before NombreTipoFactura is called, so a kind such as 0 or 5 never reaches
// it and shows as empty text.
QString NombreTipoFacturaConsulta(int tipo) { return tipo >= 1 && tipo <= 4 ? NombreTipoFactura(tipo) : QString(); }

// A text added here has to fit the 12 characters both queries declare for NOMBRE_CLASE; the
// longest now, COMENTARIO, takes 10.
QString NombreClaseConcepto(int clase) {
    switch (clase) {
    case 1: return QStringLiteral("ARTICULO");
    case 2: return QStringLiteral("SERVICIO");
    case 3: return QStringLiteral("COMENTARIO");
    default: return {};
    }
}

// ---- Sale lines -------------------------------------------------------------------

const QStringList TConsultaTransacciones::kSumas = {QStringLiteral("CANTIDAD"),
                                                    QStringLiteral("VALOR_UNITARIO"),
                                                    QStringLiteral("VALOR_TOTAL"),
                                                    QStringLiteral("TARIFA_IVA"),
                                                    QStringLiteral("TARIFA_CONSUMO"),
                                                    QStringLiteral("TARIFA_DESCUENTO"),
                                                    QStringLiteral("VALOR_IVA"),
                                                    QStringLiteral("VALOR_CONSUMO"),
                                                    QStringLiteral("VALOR_DESCUENTO"),
                                                    QStringLiteral("VALOR_BASE"),
                                                    QStringLiteral("VALOR_TOTAL_CAPTURA"),
                                                    QStringLiteral("TARIFA_RETEICA"),
                                                    QStringLiteral("TARIFA_RETEIVA"),
                                                    QStringLiteral("TARIFA_RETEFUENTE"),
                                                    QStringLiteral("VALOR_RETEICA"),
                                                    QStringLiteral("VALOR_RETEIVA"),
                                                    QStringLiteral("VALOR_RETEFUENTE"),
                                                    QStringLiteral("TF_DTO_TRAN_ADICIONAL"),
                                                    QStringLiteral("DTO_TRAN_ADICIONAL"),
                                                    QStringLiteral("DTO_TOTAL_TRAN"),
                                                    QStringLiteral("NETO"),
                                                    QStringLiteral("VALOR_AUTORETECREE"),
                                                    QStringLiteral("CANTIDAD_EMPAQUE")};

// NETO wraps each amount in COALESCE because a single null would make the whole sum null. With a
// base of 100, VAT of 19, no consumption tax recorded, and withholdings of 1 and 2.50 with the
// third null, it gives 119 - 3.50 = 115.50.
void TConsultaTransacciones::Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta) {
    QString caracteristicas;
    // Gives P.CAR1 to P.CAR10, each with its own trailing comma, since C.CAMPOLIBRE1 follows
    // directly in the SELECT.
    for (int i = 1; i <= 10; ++i)
        caracteristicas += QStringLiteral("P.CAR%1, ").arg(i);
    // A line of an invoice whose kind is not recorded still belongs to it.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT M.ALMACEN, M.NUMERO_FACTURA, M.FECHA, M.CAJA, M.TURNO, M.USUARIO, M.CLIENTE, "
                       "M.VENDEDOR, M.HORA, M.OBSERVACIONES_FACTURA, M.TIPO_FACTURA, M.DOC_RELACION, ") +
            kNombres + QStringLiteral("A.DESCRIPCION NOMBRE_ALMACEN, P.CODIGO_BARRAS, P.REFERENCIA, P.UBICACION, ") +
            caracteristicas + QStringLiteral("C.CAMPOLIBRE1, C.CAMPOLIBRE2, ") + QLatin1String(kLinea) +
            QStringLiteral(", D.TARIFA_RETEICA, D.TARIFA_RETEIVA, D.TARIFA_RETEFUENTE, D.VALOR_RETEICA, "
                           "D.VALOR_RETEIVA, D.VALOR_RETEFUENTE, D.TF_DTO_TRAN_ADICIONAL, D.DTO_TRAN_ADICIONAL, "
                           "D.DTO_TOTAL_TRAN, D.CANTIDAD_EMPAQUE, D.SERIAL, D.EXENCION_IVA, D.TOPE_UVT, "
                           "D.VALOR_IVA_EXENCION, D.TARIFA_IVA_EXENCION, "
                           "(COALESCE(D.VALOR_BASE, 0) + COALESCE(D.VALOR_IVA, 0) + COALESCE(D.VALOR_CONSUMO, 0)) - "
                           "(COALESCE(D.VALOR_RETEICA, 0) + COALESCE(D.VALOR_RETEIVA, 0) + "
                           "COALESCE(D.VALOR_RETEFUENTE, 0)) NETO, "
                           "COALESCE(D.VALOR_AUTORETECREE, 0) VALOR_AUTORETECREE "
                           "FROM MOVIMIENTOM M INNER JOIN MOVIMIENTOD D ON (D.ALMACEN = M.ALMACEN AND "
                           "D.NUMERO_FACTURA = M.NUMERO_FACTURA AND D.TIPO_FACTURA IS NOT DISTINCT FROM "
                           "M.TIPO_FACTURA) ") +
            Uniones("D") +
            QStringLiteral("INNER JOIN ALMACEN A ON (A.CODIGO = M.ALMACEN) "
                           "WHERE M.FECHA >= :FECHAI AND M.FECHA < :FECHAF "
                           "ORDER BY M.ALMACEN, M.NUMERO_FACTURA, D.CONSECUTIVO"));
    Periodo(q, desde, hasta);
    Qry.OnCalcFields = CalcularNombres;
    // The two names declared here are not columns of the SELECT; CalcularNombres fills them by
    // these same names, so a rename has to be made in both places.
    LeerConsulta(q, Qry,
                 {{QStringLiteral("NOMBRE_TIPOFAC"), datos::ftString, 40},
                  {QStringLiteral("NOMBRE_CLASE"), datos::ftString, 12}},
                 kMascaraDocumentos);
    Qry.FieldByName(QStringLiteral("FECHA")).SetDisplayFormat(QString::fromUtf16(kFormatoFechaCorta));
    Qry.FieldByName(QStringLiteral("HORA")).SetDisplayFormat(QString::fromUtf16(kFormatoHoraLarga));
    // Changes only the text shown; the field keeps the stored value. A null is answered here with
    // empty text and doesn't reach TextoExencionIva.
    Qry.FieldByName(QStringLiteral("EXENCION_IVA")).OnGetText = [](datos::TField& f, QString& texto, bool) {
        texto = f.IsNull() ? QString() : TextoExencionIva(f.AsString());
    };
}

// ---- Quotation lines ------------------------------------------------------------

const QStringList TConsultaCotizaciones::kSumas = {QStringLiteral("CANTIDAD"), QStringLiteral("VALOR_UNITARIO"),
                                                   QStringLiteral("VALOR_TOTAL"), QStringLiteral("VALOR_IVA"),
                                                   QStringLiteral("NETO")};

// NETO here has neither consumption tax nor withholdings: a base of 200 with VAT of 38 gives 238,
// and a null counts as 0. Ordering by number, then store, then CONSECUTIVO keeps the lines of two
// stores' quotation 15 in two separate runs instead of mixing them.
void TConsultaCotizaciones::Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta) {
    // A quotation's lines are those of its own store: two stores may use one number.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT M.NUMERO_COTIZACION, M.FECHA, M.CAJA, M.TURNO, M.USUARIO, M.CLIENTE, "
                               "M.VENDEDOR, ") +
                    kNombres + QStringLiteral("P.CODIGO_BARRAS, P.REFERENCIA, ") + QLatin1String(kLinea) +
                    QStringLiteral(", COALESCE(D.VALOR_BASE, 0) + COALESCE(D.VALOR_IVA, 0) NETO "
                                   "FROM COTIZACIONM M INNER JOIN COTIZACIOND D ON (D.ALMACEN = M.ALMACEN AND "
                                   "D.NUMERO_COTIZACION = M.NUMERO_COTIZACION) ") +
                    Uniones("D") +
                    QStringLiteral("WHERE M.FECHA >= :FECHAI AND M.FECHA < :FECHAF "
                                   "ORDER BY M.NUMERO_COTIZACION, M.ALMACEN, D.CONSECUTIVO"));
    Periodo(q, desde, hasta);
    Qry.OnCalcFields = CalcularNombres;
    LeerConsulta(q, Qry, {{QStringLiteral("NOMBRE_CLASE"), datos::ftString, 12}}, kMascaraDocumentos);
    Qry.FieldByName(QStringLiteral("FECHA")).SetDisplayFormat(QString::fromUtf16(kFormatoFechaCorta));
}

// ---- Deliveries -------------------------------------------------------------------

void TConsultaControlEntregas::Consultar(fb::Transaction& tr) {
    // Takes no parameters and sets no order, so the rows come as consulta_controle gives them.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("select  NUMERO_FACTURA, CODIGO_CONCEPTO, SUBCODIGO, TEXTO,  CANTIDAD, "
                               "CANTIDAD_ENTREGADA, SALDO,ID_CLIENTE, NOMBRE_CLIENTE from consulta_controle"));
    // The key is the product code times 1,000,000,000 plus the unit code: product 25 in unit 3
    // gives 25000000003. It stays unique while SUBCODIGO lies between 0 and 999,999,999. The sum
    // is worked out in 64 bits, and the field is ftLargeint, because a product code of 3 already
    // goes past a 32-bit integer.
    Qry.OnCalcFields = [](datos::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("PRODUCTO_UNIDAD"))
            .SetAsInteger(qint64(ds.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger()) * 1000000000LL +
                          ds.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
    };
    LeerConsulta(q, Qry, {{QStringLiteral("PRODUCTO_UNIDAD"), datos::ftLargeint, 0}}, kMascaraDocumentos);
    datos::TField& producto = Qry.FieldByName(QStringLiteral("PRODUCTO_UNIDAD"));
    producto.SetDisplayLabel(QStringLiteral("CODIGO ARTICULO / CODIGO UNIDAD"));
    // Reads both codes from the current row of Qry instead of splitting the key, so 25000000003
    // shows as "25 / 3". The handler holds this, so the object has to stay at its address while
    // the handler is in use.
    producto.OnGetText = [this](datos::TField&, QString& texto, bool) {
        texto = Qry.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsString() + QStringLiteral(" / ") +
                Qry.FieldByName(QStringLiteral("SUBCODIGO")).AsString();
    };
}

// ---- Invoices on hold -------------------------------------------------------------

void TFacturasEspera::Leer(fb::Transaction& tr) {
    // A row whose NUMERO_ESPERA is null fails the comparison and stays out. The surname is tested
    // before joining the names because || with a null gives null, which would lose the first name
    // too. MARCA is a constant of the query, so each new read starts again with nothing marked.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT MOM.ALMACEN, MOM.NUMERO_FACTURA, MOM.FECHA, MOM.CAJA, MOM.TURNO, MOM.USUARIO, "
                               "MOM.CLIENTE, C.DESCRIPCION, T.NOMBRE, U.USUARIO USUARIO1, "
                               "CAST(IIF(CL.APELLIDOS IS NULL, CL.NOMBRES, CL.NOMBRES || ' ' || CL.APELLIDOS) AS "
                               "VARCHAR(61)) NOMBRE_CLIENTE, CAST('N' AS CHAR(1)) MARCA "
                               "FROM MOVIMIENTOM MOM INNER JOIN CAJA C ON (C.CODIGO = MOM.CAJA) "
                               "INNER JOIN TURNO T ON (T.CODIGO = MOM.TURNO) "
                               "INNER JOIN USUARIO U ON (U.CODIGO = MOM.USUARIO) "
                               "LEFT JOIN CLIENTE CL ON (CL.IDENTIFICACION = MOM.CLIENTE) "
                               "WHERE MOM.NUMERO_ESPERA <> '' ORDER BY MOM.ALMACEN, MOM.NUMERO_FACTURA"));
    LeerConsulta(q, Lista);
}

// Does nothing before Leer has opened the list. Afterwards the cursor stands on the first row,
// wherever it was before.
void TFacturasEspera::MarcarTodas(bool marcar) {
    if (!Lista.Active())
        return;
    // Lives until the method returns, so it spans the whole loop and the final move to the first
    // row.
    datos::TActualizacion lote(Lista);
    for (Lista.First(); !Lista.Eof(); Lista.Next()) {
        Lista.Edit();
        Lista.FieldByName(QStringLiteral("MARCA")).SetAsString(marcar ? QStringLiteral("S") : QStringLiteral("N"));
        Lista.Post();
    }
    Lista.First();
}

// Returns 0 without touching tr when the list isn't open. Deleted invoices stay in Lista with
// their mark, so Leer has to run again before the list is shown or used for another deletion.
int TFacturasEspera::EliminarMarcadas(fb::Transaction& tr) {
    if (!Lista.Active())
        return 0;
    int eliminadas = 0;
    for (Lista.First(); !Lista.Eof(); Lista.Next()) {
        if (Lista.FieldByName(QStringLiteral("MARCA")).AsString().trimmed() != u"S")
            continue;
        // The number alone doesn't identify an invoice, so the store of the same row goes with it.
        // An error raised here leaves the loop at once, with the cursor still on the refused
        // invoice and the count lost.
        eliminadas += BorrarFilasEnEspera(tr.DB(), tr, Lista.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                                          Lista.FieldByName(QStringLiteral("ALMACEN")).AsInteger());
    }
    return eliminadas;
}
