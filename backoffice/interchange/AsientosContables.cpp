/*
 * Builds what the accounting and inventory exports need: statements that run the journal
 * procedures, queries paired with their bound parameters, and the column lists that go with those
 * queries. The two Generar functions execute at once in the caller's transaction, while the
 * Consulta functions only return the SQL and its parameters for someone else to run. Each column
 * list names fields by the aliases of its query, so an alias and its column entry must change
 * together. The document number helpers give both the procedures and the grouped sales query their
 * fixed-width numbers. Apart from column lists built once on first use, the functions keep no
 * state between calls.
 */
#include "backoffice/interchange/AsientosContables.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"

namespace {

using V = TVisibilidadColumna;

using Col = TColumnaLiteral;

// Taking an initializer list of Col lets the tables below write each column as a bare brace entry,
// with the title, visibility and format left out where they are not needed.
std::vector<TColumnaExportacion> Columnas(std::initializer_list<Col> columnas) { return ColumnasExportacion(columnas); }

// The five parameters GENERA_ASIENTO and GENERA_ASIENTO_INV have in common. The keys must match
// the placeholders in both statements. Type and number do not travel separately: they go joined as
// one 12-character DOCUMENTO.
QVariantMap ParametrosProcedimiento(const TParametrosAsiento& p) {
    return {{QStringLiteral("FECHA_INICIAL"), p.Inicial},
            {QStringLiteral("FECHA_FINAL"), p.Final},
            {QStringLiteral("NIT_OCASIONAL"), p.Nit},
            {QStringLiteral("DESCRIPCION_OCA"), p.Descripcion},
            {QStringLiteral("DOCUMENTO"), CodigoDocumentoContable(p.Tipo, p.Numero)}};
}

// The sale's date range: both days included.
QVariantMap RangoVentas(const TParametrosVentas& p) {
    // HASTA is the day after the final date because the queries compare with a strict "less than".
    // With a final date of 31 January, HASTA is 1 February, so a sale at 23:59 on the 31st is
    // still included. Changing the comparison to "less or equal" without changing this line would
    // let in sales stamped at midnight of the next day.
    return {{QStringLiteral("DESDE"), p.Inicial},
            {QStringLiteral("HASTA"), p.Final.addDays(1)},
            {QStringLiteral("BODEGA"), p.Bodega},
            {QStringLiteral("LISTA"), p.Lista},
            {QStringLiteral("TIPO_DOCUMENTO"), p.TipoDocumento}};
}

// Shared by both sales queries, so the text relies on MOVIMIENTOD having the alias D in each. A
// class other than 1, 2 or 3 gives NULL. TRIM removes the blanks that a CASE over literals of
// different lengths can leave. The grouped query may use it outside an aggregate only because
// CLASE_CONCEPTO is in its GROUP BY.
const char* const kDescripcionConcepto =
    "TRIM(CASE D.CLASE_CONCEPTO WHEN 1 THEN 'ARTICULO' WHEN 2 THEN 'SERVICIO' WHEN 3 THEN 'COMENTARIO' END)";

}  // namespace

// Makes a 12-character code: 4 for the type, padded with blanks on the right, and 8 for the
// number, padded with zeros on the left. Type "FV" and number "123" give "FV", two blanks and
// "00000123". Longer input is cut, the type keeping its first 4 characters and the number its last
// 8, so "1234567890" ends as "34567890". ConsultaMovimientoInventario splits stored documents at
// these same positions.
QString CodigoDocumentoContable(const QString& tipo, const QString& numero) {
    // Passing the text through a number drops any leading zeros it was typed with, so "0123" and
    // "123" end in the same code.
    const QString cifras = FloatToStr(CadenaANumero(numero));
    return tipo.left(4).leftJustified(4, u' ') + cifras.rightJustified(8, u'0').right(8);
}

// Prefixes as many zeros as the width asked for and keeps the rightmost characters, which pads and
// cuts in one step. "123" with 6 digits gives "000123", and "123456" with 4 gives "3456". Unlike
// CodigoDocumentoContable, the text is not converted to a number, so letters in it survive.
QString NumeroDocumentoFactura(const QString& numero, int digitos) {
    // A negative width becomes zero and the result is empty. Without this, QString::right would
    // treat a negative count as a request for the whole text.
    digitos = std::max(0, digitos);
    return (QString(digitos, u'0') + numero).right(digitos);
}

// Returns a usable digit count together with a message; an empty message means the text was
// accepted as typed. On rejection the count is a replacement value within the limits, so the
// caller has something valid to put back in the field.
TDigitosFactura RevisarDigitosFactura(const QString& texto) {
    bool ok = false;
    // Commas are dropped before converting, so "1,0" reads as 10. Blank text, a decimal such as
    // "3.5" or a number too large for an int all leave ok false and get the numeric message.
    const int valor = texto.trimmed().remove(u',').toInt(&ok);
    if (!ok)
        return {1, QStringLiteral("En campo solo permite valores numericos")};
    // Too large a value falls back to the maximum itself, whereas the other rejections fall back
    // to 1.
    if (valor > kMaximoDigitosFactura)
        return {kMaximoDigitosFactura, QStringLiteral("El maximo valor para el campo es de 40.")};
    if (valor < 0)
        return {1, QStringLiteral("El valor no puede ser negativo")};
    // Zero is refused because NumeroDocumentoFactura would return an empty number for a width of
    // zero.
    if (valor == 0)
        return {1, QStringLiteral("El valor no puede ser cero")};
    // Only values from 1 to kMaximoDigitosFactura reach this point.
    return {valor, {}};
}

// Runs the sales procedure in the transaction received and issues no commit of its own, so the
// caller decides whether its effects stay. The arguments are positional in the SQL: the order of
// the placeholders has to follow the procedure's own parameter list, whatever the order of the
// map.
void GenerarAsientoVentas(fb::Transaction& tr, const TParametrosAsiento& p) {
    QVariantMap parametros = ParametrosProcedimiento(p);
    // Added here and not in the shared map because the inventory procedure's statement has no
    // CON_CLIENTE placeholder.
    parametros.insert(QStringLiteral("CON_CLIENTE"), p.ConCliente);
    fb::Ejecutar(tr,
                 QStringLiteral("EXECUTE PROCEDURE GENERA_ASIENTO(CAST(:FECHA_INICIAL AS DATE), CAST(:FECHA_FINAL AS "
                                "DATE), :CON_CLIENTE, :NIT_OCASIONAL, :DESCRIPCION_OCA, :DOCUMENTO)"),
                 parametros);
}

// Same course as the sales version, with the shared parameters alone: there is no customer choice
// to pass.
void GenerarAsientoInventario(fb::Transaction& tr, const TParametrosAsiento& p) {
    fb::Ejecutar(tr,
                 QStringLiteral("EXECUTE PROCEDURE GENERA_ASIENTO_INV(CAST(:FECHA_INICIAL AS DATE), CAST(:FECHA_FINAL "
                                "AS DATE), :NIT_OCASIONAL, :DESCRIPCION_OCA, :DOCUMENTO)"),
                 ParametrosProcedimiento(p));
}

// Reads every row ASIENTO_CONTABLE holds, since the statement has no WHERE and the parameters only
// fill columns. Date, type, number and cost centre are therefore identical on all the rows, and
// come as the user gave them, without the padding of CodigoDocumentoContable.
TConsultaExportacion ConsultaAsiento(const TParametrosAsiento& p) {
    // The casts are required: a bare parameter in a select list has no type from which Firebird
    // could describe the column.
    return {QStringLiteral("SELECT CAST(:FECHA_ASIENTO AS DATE) AS FECHA_ASIENTO, CAST(:TIPO AS VARCHAR(40)) AS TIPO, "
                           "CAST(:NUMERO AS VARCHAR(40)) AS NUMERO, CAST(:CENTRO_COSTO AS VARCHAR(40)) AS "
                           "CENTRO_COSTO, CUENTA, NATURALEZA, DETALLE, NIT, BENEFICIARIO, VALOR FROM ASIENTO_CONTABLE"),
            {{QStringLiteral("FECHA_ASIENTO"), p.Asiento},
             {QStringLiteral("TIPO"), p.Tipo},
             {QStringLiteral("NUMERO"), p.Numero},
             {QStringLiteral("CENTRO_COSTO"), p.Centro}}};
}

// Selects straight from the procedure, which returns its rows as a table, so no separate
// generating step comes before it. The period and cost centre go to the procedure as arguments,
// and how it treats the final day is decided there.
TConsultaExportacion ConsultaAsientoCartera(const QDate& inicial, const QDate& final, const QString& centro) {
    return {
        QStringLiteral("SELECT FECHA, DOCUMENTO, CUENTA, NATURALEZA, VALOR, CENTRO_COSTO, NIT, BENEFICIARIO, "
                       "DETALLE FROM GENERA_ASIENTO_CARTERA(:FINICIAL, :FFINAL, :CENTRO)"),
        {{QStringLiteral("FINICIAL"), inicial}, {QStringLiteral("FFINAL"), final}, {QStringLiteral("CENTRO"), centro}}};
}

// One row per inventory movement, completed with its product and the supplier from
// CUADERNO_PROVEEDORES. Both joins are outer, so a movement without either still appears, with
// those columns NULL; a movement that matches several supplier entries appears once for each. The
// warehouse and cost centre are the caller's values repeated on every row, not data of the
// movement.
TConsultaExportacion ConsultaMovimientoInventario(const QDate& inicial, const QDate& final, qint64 bodega,
                                                  const QString& centro) {
    // DOCUMENTO is cut by position: characters 1 to 4 become TIPO_DOC and 5 to 12 the number, so
    // "FV", two blanks and "00000123" separate into the type and "00000123". CANTIDAD keeps its
    // sign and CANT_POSITIVA gives the same quantity without it. The supplier join repeats the
    // date range, so an entry dated outside it leaves PROVEEDOR NULL.
    return {QStringLiteral(
                "SELECT PRO.NOMBRE, PRO.REFERENCIA, T.TIPO, SUBSTRING(T.DOCUMENTO FROM 5 FOR 8) AS DOCUMENTO, T.FECHA, "
                "T.CODIGO, T.SUBCODIGO, T.CONCEPTO, T.CANTIDAD, T.PRECIO_UNITARIO, T.COSTO_UNITARIO, "
                "CAST(:BODEGA AS INTEGER) AS BODEGA, CAST(:CENTRO_COSTO AS VARCHAR(20)) AS CENTRO_COSTO, "
                "T.ALMACEN_ORIGEN, T.ALMACEN_DESTINO, CP.PROVEEDOR, SUBSTRING(T.DOCUMENTO FROM 1 FOR 4) AS TIPO_DOC, "
                "ABS(T.CANTIDAD) AS CANT_POSITIVA "
                "FROM TRANSACCIONES_INVENTARIO T "
                "LEFT JOIN PRODUCTO PRO ON (PRO.CODIGO = T.CODIGO AND PRO.SUBCODIGO = T.SUBCODIGO) "
                "LEFT JOIN CUADERNO_PROVEEDORES CP ON (CP.DOCUMENTO_ORIGEN = T.DOCUMENTO AND CP.FECHA >= :DESDE AND "
                "CP.FECHA < :HASTA) "
                "WHERE T.FECHA >= :DESDE AND T.FECHA < :HASTA "
                "ORDER BY T.FECHA, T.DOCUMENTO, T.CONSECUTIVO"),
            {{QStringLiteral("DESDE"), inicial.addDays(-1)},
             {QStringLiteral("HASTA"), final.addDays(1)},
             {QStringLiteral("BODEGA"), bodega},
             {QStringLiteral("CENTRO_COSTO"), centro}}};
}

// One row per sale line, header data repeated on each. Cashier, till, store and shift are inner
// joins, so a sale whose code is missing from one of those tables drops out entirely; customer,
// seller, product, classification and unit are outer joins and only leave blanks.
TConsultaExportacion ConsultaVentasLineas(const TParametrosVentas& p) {
    // VALOR_NETO turns NULL amounts into zero, because one NULL would void the sum: base 100, IVA
    // 19 and no consumption tax give 119. PRECIO_VENTA divides the captured total by the quantity,
    // 30 for 3 units giving 10, and uses the unit value when the quantity is not above zero, which
    // also avoids dividing by zero. PRODUCTO is joined only for class 1, so a service whose code
    // equals an article's does not pick up its barcode.
    return {QStringLiteral(
                "SELECT M.NUMERO_FACTURA, M.FECHA, VEN.IDENTIFICACION AS ID_VENDEDOR, VEN.USUARIO AS NOMBRE_VENDEDOR, "
                "M.CLIENTE AS ID_CLIENTE, CASE WHEN CLI.APELLIDOS IS NULL THEN CLI.NOMBRES ELSE CLI.NOMBRES || ' ' || "
                "CLI.APELLIDOS END AS NOMBRE_CLIENTE, D.CONSECUTIVO, D.CLASE_CONCEPTO, ") +
                QLatin1String(kDescripcionConcepto) +
                QStringLiteral(
                    " AS DESCRIPCION_CONCEPTO, D.CODIGO_CONCEPTO, D.SUBCODIGO, UNI.NOMBRE AS NOMBRE_UNIDAD, D.TEXTO, "
                    "PRO.CODIGO_BARRAS, PRO.REFERENCIA, D.CLASIFICACION, CLA.DESCRIPCION AS NOMBRE_CLASIFICACION, "
                    "D.CANTIDAD, D.VALOR_UNITARIO, D.VALOR_TOTAL, D.TARIFA_IVA, D.VALOR_IVA, D.TARIFA_DESCUENTO, "
                    "D.VALOR_DESCUENTO, D.TF_DTO_TRAN_ADICIONAL, D.DTO_TRAN_ADICIONAL, D.DTO_TOTAL_TRAN, D.VALOR_BASE, "
                    "COALESCE(D.VALOR_BASE, 0) + COALESCE(D.VALOR_IVA, 0) + COALESCE(D.VALOR_CONSUMO, 0) AS "
                    "VALOR_NETO, CAST(:TIPO_DOCUMENTO AS VARCHAR(4)) "
                    "AS TIPO_DOCUMENTO, CAST('' AS VARCHAR(80)) AS NUMERO_DOCUMENTO, CAST(:BODEGA AS INTEGER) AS "
                    "BODEGA, CAST(:LISTA AS INTEGER) AS LISTA_PRECIOS, IIF(D.CANTIDAD > 0, D.VALOR_TOTAL_CAPTURA / "
                    "D.CANTIDAD, D.VALOR_UNITARIO) AS PRECIO_VENTA, D.VALOR_TOTAL_CAPTURA AS VALOR_TOTAL_VENTA, "
                    "M.ALMACEN, ALM.DESCRIPCION AS NOMBRE_ALMACEN, M.HORA, M.CAJA, CAJ.DESCRIPCION AS NOMBRE_CAJA, "
                    "M.TURNO, TUR.NOMBRE AS NOMBRE_TURNO, M.USUARIO, CAJERO.USUARIO AS NOMBRE_USUARIO, M.VENDEDOR, "
                    "M.OBSERVACIONES_FACTURA, D.CLASE_MOVIMIENTO, D.TARIFA_CONSUMO, D.VALOR_CONSUMO, D.TARIFA_RETEICA, "
                    "D.VALOR_RETEICA, D.TARIFA_RETEIVA, D.VALOR_RETEIVA, D.TARIFA_RETEFUENTE, D.VALOR_RETEFUENTE, "
                    "D.VALOR_AUTORETECREE, M.DOC_RELACION, M.TIPO_FACTURA, TRIM(CASE M.TIPO_FACTURA WHEN 1 THEN "
                    "'MOSTRADOR' WHEN 2 THEN 'DISTRIBUIDOR' END) AS DESCRIPCION_TIPO_FACTURA, CLI.CAMPOLIBRE1, "
                    "CLI.CAMPOLIBRE2, D.CANTIDAD_EMPAQUE "
                    "FROM MOVIMIENTOM M "
                    "JOIN MOVIMIENTOD D ON (D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA AND "
                    "D.TIPO_FACTURA = M.TIPO_FACTURA) "
                    "LEFT JOIN PRODUCTO PRO ON (D.CLASE_CONCEPTO = 1 AND PRO.CODIGO = D.CODIGO_CONCEPTO AND "
                    "PRO.SUBCODIGO = D.SUBCODIGO) "
                    "LEFT JOIN CLASIFICACION CLA ON (CLA.CODIGO = D.CLASIFICACION) "
                    "LEFT JOIN UNIDAD UNI ON (UNI.CODIGO = D.SUBCODIGO) "
                    "LEFT JOIN CLIENTE CLI ON (CLI.IDENTIFICACION = M.CLIENTE) "
                    "LEFT JOIN USUARIO VEN ON (VEN.CODIGO = M.VENDEDOR) "
                    "JOIN USUARIO CAJERO ON (CAJERO.CODIGO = M.USUARIO) "
                    "JOIN CAJA CAJ ON (CAJ.CODIGO = M.CAJA) "
                    "JOIN ALMACEN ALM ON (ALM.CODIGO = M.ALMACEN) "
                    "JOIN TURNO TUR ON (TUR.CODIGO = M.TURNO) "
                    "WHERE M.FECHA >= :DESDE AND M.FECHA < :HASTA "
                    "ORDER BY M.ALMACEN, M.NUMERO_FACTURA, D.CONSECUTIVO"),
            RangoVentas(p)};
}

// Condenses the period into a single document with one row per concept, subcode and class.
// Customer, seller, document number and date are therefore the caller's fixed values on all the
// rows, not those of the original sales.
TConsultaExportacion ConsultaVentasArticulos(const TParametrosVentas& p) {
    QVariantMap parametros = RangoVentas(p);
    // The grouped number is fitted to the configured width here, so "15" with 8 digits is sent as
    // "00000015".
    parametros.insert(QStringLiteral("NUMERO_DOCUMENTO"), NumeroDocumentoFactura(p.NumeroAgrupado, p.Digitos));
    // The rows carry the final date itself, not HASTA, which is already the following day.
    parametros.insert(QStringLiteral("FECHA"), p.Final);
    parametros.insert(QStringLiteral("CLIENTE"), p.Cliente);
    parametros.insert(QStringLiteral("VENDEDOR"), p.Vendedor);
    // Amounts and quantities are summed, while texts, rates and VALOR_UNITARIO take the group's
    // maximum: lines at 5 and 19 percent show 19 beside the total of both. PRECIO_VENTA is an
    // average weighted by quantity, so 2 units for 20 and 1 for 13 give 33 / 3 = 11. COALESCE
    // wraps each SUM because SUM skips NULLs but returns NULL when the group has nothing else.
    return {QStringLiteral(
                "SELECT D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, MAX(D.TEXTO) AS DESCRIPCION, "
                "MAX(PRO.CODIGO_BARRAS) AS CODIGO_BARRAS, MAX(PRO.REFERENCIA) AS REFERENCIA, MAX(D.CLASIFICACION) AS "
                "CLASIFICACION, MAX(CLA.DESCRIPCION) AS NOMBRE_CLASIFICACION, MAX(UNI.NOMBRE) AS NOMBRE_UNIDAD, "
                "CAST(:FECHA AS DATE) AS FECHA, MAX(D.VALOR_UNITARIO) AS VALOR_UNITARIO, SUM(D.CANTIDAD) AS CANTIDAD, "
                "SUM(D.VALOR_TOTAL) AS VALOR_TOTAL, MAX(D.TARIFA_IVA) AS TARIFA_IVA, SUM(D.VALOR_IVA) AS VALOR_IVA, "
                "MAX(D.TARIFA_CONSUMO) AS TARIFA_CONSUMO, SUM(D.VALOR_CONSUMO) AS VALOR_CONSUMO, "
                "MAX(D.TARIFA_DESCUENTO) AS TARIFA_DESCUENTO, SUM(D.VALOR_DESCUENTO) AS VALOR_DESCUENTO, "
                "MAX(D.TF_DTO_TRAN_ADICIONAL) AS TF_DTO_TRAN_ADICIONAL, SUM(D.DTO_TRAN_ADICIONAL) AS "
                "DTO_TRAN_ADICIONAL, SUM(D.DTO_TOTAL_TRAN) AS DTO_TOTAL_TRAN, SUM(D.VALOR_BASE) AS VALOR_BASE, "
                "COALESCE(SUM(D.VALOR_BASE), 0) + COALESCE(SUM(D.VALOR_IVA), 0) + COALESCE(SUM(D.VALOR_CONSUMO), 0) AS "
                "VALOR_NETO, MAX(D.TARIFA_RETEICA) AS "
                "TARIFA_RETEICA, SUM(D.VALOR_RETEICA) AS VALOR_RETEICA, MAX(D.TARIFA_RETEIVA) AS TARIFA_RETEIVA, "
                "SUM(D.VALOR_RETEIVA) AS VALOR_RETEIVA, MAX(D.TARIFA_RETEFUENTE) AS TARIFA_RETEFUENTE, "
                "SUM(D.VALOR_RETEFUENTE) AS VALOR_RETEFUENTE, COALESCE(SUM(D.VALOR_AUTORETECREE), 0) AS "
                "VALOR_AUTORETECREE, CAST(:CLIENTE AS VARCHAR(20)) AS CLIENTE, CAST(:VENDEDOR AS VARCHAR(20)) AS "
                "VENDEDOR, CAST(:TIPO_DOCUMENTO AS VARCHAR(4)) AS TIPO_DOCUMENTO, CAST(:NUMERO_DOCUMENTO AS "
                "VARCHAR(80)) AS NUMERO_DOCUMENTO, CAST(:BODEGA AS INTEGER) AS BODEGA, CAST(:LISTA AS INTEGER) AS "
                "LISTA_PRECIOS, ") +
                QLatin1String(kDescripcionConcepto) +
                QStringLiteral(
                    " AS DESCRIPCION_CONCEPTO, MAX(D.CLASE_MOVIMIENTO) AS CLASE_MOVIMIENTO, IIF(SUM(D.CANTIDAD) > 0, "
                    "SUM(D.VALOR_TOTAL_CAPTURA) / SUM(D.CANTIDAD), SUM(D.VALOR_UNITARIO)) AS PRECIO_VENTA, "
                    "SUM(D.VALOR_TOTAL_CAPTURA) AS VALOR_TOTAL_VENTA, SUM(D.CANTIDAD_EMPAQUE) AS CANTIDAD_EMPAQUE "
                    "FROM MOVIMIENTOM M "
                    "JOIN MOVIMIENTOD D ON (D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA AND "
                    "D.TIPO_FACTURA = M.TIPO_FACTURA) "
                    "LEFT JOIN PRODUCTO PRO ON (D.CLASE_CONCEPTO = 1 AND PRO.CODIGO = D.CODIGO_CONCEPTO AND "
                    "PRO.SUBCODIGO = D.SUBCODIGO) "
                    "LEFT JOIN CLASIFICACION CLA ON (CLA.CODIGO = D.CLASIFICACION) "
                    "LEFT JOIN UNIDAD UNI ON (UNI.CODIGO = D.SUBCODIGO) "
                    "WHERE M.FECHA >= :DESDE AND M.FECHA < :HASTA "
                    "GROUP BY D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO "
                    "ORDER BY D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO"),
            parametros};
}

// Both journals come from ConsultaAsiento and so share fields and order; only two titles differ
// for inventory. The lists are function statics, built on the first call, and the references
// returned stay valid for callers to keep while the program runs.
const std::vector<TColumnaExportacion>& ColumnasAsiento(bool inventario) {
    static const std::vector<TColumnaExportacion> ventas = Columnas({
        {"FECHA_ASIENTO", "FECHA ASIENTO"},
        {"TIPO"},
        {"NUMERO", "NÚMERO"},
        {"CENTRO_COSTO", "CENTRO COSTO"},
        {"CUENTA"},
        {"NATURALEZA"},
        {"DETALLE"},
        {"NIT"},
        {"BENEFICIARIO"},
        {"VALOR"},
    });
    // Copied from the sales list, which must be declared first so that it is already built when
    // this lambda reads it.
    static const std::vector<TColumnaExportacion> inventarios = [] {
        std::vector<TColumnaExportacion> c = ventas;
        // Positions 7 and 8, counted from zero, are NIT and BENEFICIARIO. Only the titles change,
        // the field names still being those of the query. Inserting or moving a column ahead of
        // them in the sales list means adjusting these two indexes, or the titles land on other
        // columns.
        c[7].Titulo = QStringLiteral("IDENTIFICACIÓN");
        c[8].Titulo = QStringLiteral("DESCRIPCIÓN");
        return c;
    }();
    return inventario ? inventarios : ventas;
}

// Same fields and order as the select list of ConsultaAsientoCartera.
const std::vector<TColumnaExportacion>& ColumnasAsientoCartera() {
    static const std::vector<TColumnaExportacion> c = Columnas({
        {"FECHA"},
        {"DOCUMENTO"},
        {"CUENTA"},
        {"NATURALEZA"},
        {"VALOR"},
        {"CENTRO_COSTO", "CENTRO COSTO"},
        {"NIT"},
        {"BENEFICIARIO"},
        {"DETALLE"},
    });
    return c;
}

// Follows the select list of ConsultaMovimientoInventario. The last five columns, from the origin
// store to the unsigned quantity, are marked Oculta but remain in the list, so their fields must
// stay in the query.
const std::vector<TColumnaExportacion>& ColumnasMovimientoInventario() {
    static const std::vector<TColumnaExportacion> c = Columnas({
        {"NOMBRE"},
        {"REFERENCIA"},
        {"TIPO"},
        {"DOCUMENTO"},
        {"FECHA"},
        {"CODIGO"},
        {"SUBCODIGO"},
        {"CONCEPTO"},
        {"CANTIDAD"},
        {"PRECIO_UNITARIO", "PRECIO UNITARIO"},
        {"COSTO_UNITARIO", "COSTO UNITARIO"},
        {"BODEGA"},
        {"CENTRO_COSTO", "CENTRO COSTO"},
        {"ALMACEN_ORIGEN", "ALMACEN ORIGEN", V::Oculta},
        {"ALMACEN_DESTINO", "ALMACEN DESTINO", V::Oculta},
        {"PROVEEDOR", "ID. PROVEEDOR", V::Oculta},
        {"TIPO_DOC", "TIPO DOC.", V::Oculta},
        {"CANT_POSITIVA", "CANTIDAD POSITIVA", V::Oculta},
    });
    return c;
}

// Follows the select list of ConsultaVentasLineas. The columns up to VALOR_TOTAL_VENTA keep the
// default visibility and everything from ALMACEN on is Oculta. HORA is the one entry with a
// display format; in that pattern "nn" stands for minutes, as in Delphi, since "mm" there can mean
// the month.
const std::vector<TColumnaExportacion>& ColumnasVentasLineas() {
    static const std::vector<TColumnaExportacion> c = Columnas({
        {"NUMERO_FACTURA", "NÚMERO FACTURA"},
        {"FECHA"},
        {"ID_VENDEDOR", "ID. VENDEDOR"},
        {"NOMBRE_VENDEDOR", "NOMBRE VENDEDOR"},
        {"ID_CLIENTE", "ID. CLIENTE"},
        {"NOMBRE_CLIENTE", "CLIENTE"},
        {"CONSECUTIVO"},
        {"CLASE_CONCEPTO", "CLASE CONCEPTO"},
        {"DESCRIPCION_CONCEPTO", "DESCRIPCIÓN CONCEPTO"},
        {"CODIGO_CONCEPTO", "CODIGO CONCEPTO"},
        {"SUBCODIGO"},
        {"NOMBRE_UNIDAD", "NOMBRE UNIDAD"},
        {"TEXTO", "DESCRIPCIÓN ARTICULO/SERVICIO"},
        {"CODIGO_BARRAS", "CODIGO BARRAS"},
        {"REFERENCIA"},
        {"CLASIFICACION", "CLASIFICACIÓN"},
        {"NOMBRE_CLASIFICACION", "NOMBRE CLASIFICACIÓN"},
        {"CANTIDAD"},
        {"VALOR_UNITARIO", "VR. UNITARIO"},
        {"VALOR_TOTAL", "VR. TOTAL"},
        {"TARIFA_IVA", "TARIFA IVA"},
        {"VALOR_IVA", "VR. IVA"},
        {"TARIFA_DESCUENTO", "TARIFA DESCUENTO"},
        {"VALOR_DESCUENTO", "VALOR DTO."},
        {"TF_DTO_TRAN_ADICIONAL", "% DTO. ADICIONAL"},
        {"DTO_TRAN_ADICIONAL", "VR. DTO. ADICIONAL"},
        {"DTO_TOTAL_TRAN", "VR. DTO. TOTAL TRANSACCIÓN"},
        {"VALOR_BASE", "VR. BASE"},
        {"VALOR_NETO", "VR. NETO"},
        {"TIPO_DOCUMENTO", "TIPO DOCUMENTO"},
        {"NUMERO_DOCUMENTO", "NÚMERO DOCUMENTO"},
        {"BODEGA"},
        {"LISTA_PRECIOS", "LISTA PRECIOS"},
        {"PRECIO_VENTA", "PRECIO DE VENTA"},
        {"VALOR_TOTAL_VENTA", "VR. TOTAL VENTA"},
        {"ALMACEN", "ALMACEN", V::Oculta},
        {"NOMBRE_ALMACEN", "NOMBRE ALMACEN", V::Oculta},
        {"HORA", "HORA", V::Oculta, "hh:nn:ss am/pm"},
        {"CAJA", "CAJA", V::Oculta},
        {"NOMBRE_CAJA", "NOMBRE CAJA", V::Oculta},
        {"TURNO", "TURNO", V::Oculta},
        {"NOMBRE_TURNO", "NOMBRE TURNO", V::Oculta},
        {"USUARIO", "USUARIO", V::Oculta},
        {"NOMBRE_USUARIO", "NOMBRE USUARIO", V::Oculta},
        {"VENDEDOR", "VENDEDOR", V::Oculta},
        {"OBSERVACIONES_FACTURA", "OBSERVACIONES FACTURA", V::Oculta},
        {"CLASE_MOVIMIENTO", "CLASE MOVIMIENTO", V::Oculta},
        {"TARIFA_CONSUMO", "TARIFA CONSUMO", V::Oculta},
        {"VALOR_CONSUMO", "VR. CONSUMO", V::Oculta},
        {"TARIFA_RETEICA", "TARIFA RETEICA", V::Oculta},
        {"VALOR_RETEICA", "VR. RETEICA", V::Oculta},
        {"TARIFA_RETEIVA", "TARIFA RETEIVA", V::Oculta},
        {"VALOR_RETEIVA", "VR. RETEIVA", V::Oculta},
        {"TARIFA_RETEFUENTE", "TARIFA RETEFUENTE", V::Oculta},
        {"VALOR_RETEFUENTE", "VR. RETEFUENTE", V::Oculta},
        {"VALOR_AUTORETECREE", "VR. AUTORETECREE", V::Oculta},
        {"DOC_RELACION", "DOCUMENTO RELACIÓN", V::Oculta},
        {"TIPO_FACTURA", "TIPO FACTURA", V::Oculta},
        {"DESCRIPCION_TIPO_FACTURA", "DESCRIPCIÓN TIPO FAC.", V::Oculta},
        {"CAMPOLIBRE1", "CAMPOLIBRE 1", V::Oculta},
        {"CAMPOLIBRE2", "CAMPOLIBRE 2", V::Oculta},
        {"CANTIDAD_EMPAQUE", "CANTIDAD EMPAQUE", V::Oculta},
    });
    return c;
}

// Matches the aliases of ConsultaVentasArticulos. The tax and withholding columns hidden in the
// line listing have the default visibility here, and CANTIDAD_EMPAQUE is the only one marked
// Oculta.
const std::vector<TColumnaExportacion>& ColumnasVentasArticulos() {
    static const std::vector<TColumnaExportacion> c = Columnas({
        {"CODIGO_CONCEPTO", "CODIGO CONCEPTO"},
        {"SUBCODIGO"},
        {"CLASE_CONCEPTO", "CLASE CONCEPTO"},
        {"DESCRIPCION", "DESCRIPCIÓN"},
        {"CODIGO_BARRAS", "CODIGO BARRAS"},
        {"REFERENCIA"},
        {"CLASIFICACION", "CLASIFICACIÓN"},
        {"NOMBRE_CLASIFICACION", "NOMBRE CLASIFICACIÓN"},
        {"NOMBRE_UNIDAD", "NOMBRE UNIDAD"},
        {"FECHA"},
        {"VALOR_UNITARIO", "VR. UNITARIO"},
        {"CANTIDAD"},
        {"VALOR_TOTAL", "VR. TOTAL"},
        {"TARIFA_IVA", "TARIFA IVA"},
        {"VALOR_IVA", "VR. IVA"},
        {"TARIFA_CONSUMO", "TARIFA CONSUMO"},
        {"VALOR_CONSUMO", "VR. CONSUMO"},
        {"TARIFA_DESCUENTO", "TARIFA DESCUENTO"},
        {"VALOR_DESCUENTO", "VALOR DTO."},
        {"TF_DTO_TRAN_ADICIONAL", "% DTO. ADICIONAL"},
        {"DTO_TRAN_ADICIONAL", "VR. DTO. ADICIONAL"},
        {"DTO_TOTAL_TRAN", "VR. DTO. TOTAL TRANSACCIÓN"},
        {"VALOR_BASE", "VR. BASE"},
        {"VALOR_NETO", "VR. NETO"},
        {"TARIFA_RETEICA", "TARIFA RETEICA"},
        {"VALOR_RETEICA", "VR. RETEICA"},
        {"TARIFA_RETEIVA", "TARIFA RETEIVA"},
        {"VALOR_RETEIVA", "VR. RETEIVA"},
        {"TARIFA_RETEFUENTE", "TARIFA RETEFUENTE"},
        {"VALOR_RETEFUENTE", "VR. RETEFUENTE"},
        {"VALOR_AUTORETECREE", "VR. AUTORETECREE"},
        {"CLIENTE"},
        {"VENDEDOR"},
        {"TIPO_DOCUMENTO", "TIPO DOCUMENTO"},
        {"NUMERO_DOCUMENTO", "NÚMERO DOCUMENTO"},
        {"BODEGA"},
        {"LISTA_PRECIOS", "LISTA PRECIOS"},
        {"DESCRIPCION_CONCEPTO", "DESCRIPCIÓN CONCEPTO"},
        {"CLASE_MOVIMIENTO", "CLASE MOVIMIENTO"},
        {"PRECIO_VENTA", "PRECIO DE VENTA"},
        {"VALOR_TOTAL_VENTA", "VR. TOTAL VENTA"},
        {"CANTIDAD_EMPAQUE", "CANTIDAD EMPAQUE", V::Oculta},
    });
    return c;
}
