/*
 * Copies a shop's sales, and for the wider kind its customers, users, documents and stock as well,
 * into a newly created Firebird database of flat tables. Each table is described once by a column
 * list and a query; the CREATE TABLE script, the reading of the store's fields and the INSERT are
 * all derived from that description, so the three agree on names and types. CrearBaseMovimiento
 * runs the script first, then takes the tables in turn, loading the rows of one into memory before
 * writing them. The store is read in its own read-only transaction, and the new file is written in
 * another.
 */
#include "backoffice/interchange/BaseMovimiento.h"

#include "backoffice/interchange/BaseTransferencia.h"
#include "common/Moneda.h"
#include "common/RutasRegistro.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "platform/Rutas.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace {

// "NAME TYPE, NAME TYPE, ..."; "A, B NUMERIC(15,6)" gives both that type,
// and CAR1..CAR10 stands for the ten characteristics.
std::vector<TColumnaTransferencia> ColumnasTransferencia(const char* lista) {
    // The order of the list is kept, and it becomes the order of the columns in the CREATE TABLE
    // and in the INSERT.
    std::vector<TColumnaTransferencia> columnas;
    // Names met without a type wait here until an entry brings one. The last entry of a list must
    // therefore carry a type, since names still waiting at the end are not returned.
    std::vector<QString> pendientes;
    // The separator is a comma followed by a blank, which keeps "NUMERIC(15,6)" whole: its inner
    // comma has no blank after it. Writing "NUMERIC(15, 6)" in a list would cut the type in two.
    for (QString entrada : QString::fromLatin1(lista).split(QStringLiteral(", "))) {
        entrada = entrada.trimmed();
        const int blanco = int(entrada.indexOf(u' '));
        if (blanco < 0) {
            pendientes.push_back(entrada);
            continue;
        }
        // Only the first blank divides name from type. With "NUM_ITEMS_FAC, NUM_ITEMS_DEV
        // SMALLINT" the first entry has waited, the second gives the name NUM_ITEMS_DEV and the
        // type SMALLINT, and both columns are added with that type.
        const QString nombre = entrada.left(blanco);
        const QString tipo = entrada.mid(blanco + 1);
        pendientes.push_back(nombre);
        for (const QString& n : pendientes) {
            // The shorthand is compared as a whole name, so it must be written exactly like this;
            // "CAR1..CAR10 VARCHAR(30)" becomes ten columns, CAR1 VARCHAR(30) to CAR10
            // VARCHAR(30), at this place in the order.
            if (n == QLatin1String("CAR1..CAR10")) {
                for (int i = 1; i <= 10; ++i)
                    columnas.push_back({QStringLiteral("CAR%1").arg(i), tipo});
            } else {
                columnas.push_back({n, tipo});
            }
        }
        // Without this the names already added would be added again under the next type, and the
        // table would have duplicate columns.
        pendientes.clear();
    }
    return columnas;
}

// Builds an SQL expression for the table alias given, which must be one the surrounding query
// declares: "C" reads C.NOMBRES and C.APELLIDOS. The surnames are tested for null as well as blank
// because joining text with a null gives null in SQL, which would lose the given names too.
QString Nombres(const char* persona) {
    // Given names, a blank and surnames; the given names alone without surnames.
    return QStringLiteral(
               "CASE WHEN COALESCE(TRIM(%1.APELLIDOS), '') = '' THEN %1.NOMBRES "
               "ELSE %1.NOMBRES || ' ' || %1.APELLIDOS END")
        .arg(QLatin1String(persona));
}

// Starts with a blank because it is appended straight after a column name, as in "WHERE M.FECHA".
// BETWEEN includes both ends. CrearBaseMovimiento looks for these two parameter names, so they
// have to change together.
const QString kPeriodo = QStringLiteral(" BETWEEN :FECHAI AND :FECHAF");

// One row per sale line, used by both kinds of file; each takes from it the fields its column list
// names. The join to PRODUCTO asks for CLASE_CONCEPTO = 1 and is an inner one, so only article
// lines come out. Customer and seller are left joins: a sale without them keeps its rows, with
// nulls in those names. The other joins are inner, so a line whose classification, unit, user,
// till, store or shift is not found does not appear. NETO is the base plus the IVA, so a base of
// 100 and an IVA of 19 give 119.
QString ConsultaDetalle() {
    return QStringLiteral(
               "SELECT M.ALMACEN, M.NUMERO_FACTURA, M.FECHA, M.CAJA, M.TURNO, M.USUARIO, M.CLIENTE, M.VENDEDOR, "
               "M.HORA, M.OBSERVACIONES_FACTURA, M.TIPO_FACTURA, M.DOC_RELACION, "
               "CASE M.TIPO_FACTURA WHEN 1 THEN 'MOSTRADOR' WHEN 2 THEN 'DISTRIBUIDOR' END AS NOMBRE_TIPOFAC, "
               "P.CODIGO_BARRAS, P.REFERENCIA, P.UBICACION, P.CAR1, P.CAR2, P.CAR3, P.CAR4, P.CAR5, P.CAR6, P.CAR7, "
               "P.CAR8, P.CAR9, P.CAR10, CL.DESCRIPCION AS NOMBRE_CLASIFICACION, U.NOMBRE AS NOMBRE_UND, "
               "%1 AS NOMBRES_CLIENTE, C.CAMPOLIBRE1, C.CAMPOLIBRE2, US.USUARIO AS NOMBRE_USUARIO, "
               "V.USUARIO AS NOMBRE_VENDEDOR, CA.DESCRIPCION AS NOMBRE_CAJA, A.DESCRIPCION AS NOMBRE_ALMACEN, "
               "T.NOMBRE AS NOMBRE_TURNO, D.CONSECUTIVO, D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.TEXTO, "
               "D.VALOR_UNITARIO, D.CANTIDAD, D.VALOR_TOTAL, D.TARIFA_IVA, D.TARIFA_CONSUMO, D.TARIFA_DESCUENTO, "
               "D.VALOR_IVA, D.VALOR_CONSUMO, D.VALOR_DESCUENTO, D.VALOR_BASE, D.CLASIFICACION, "
               "D.VALOR_TOTAL_CAPTURA, D.CLASE_MOVIMIENTO, D.TARIFA_RETEICA, D.TARIFA_RETEIVA, D.TARIFA_RETEFUENTE, "
               "D.VALOR_RETEICA, D.VALOR_RETEIVA, D.VALOR_RETEFUENTE, "
               "CASE D.CLASE_CONCEPTO WHEN 1 THEN 'ARTICULO' WHEN 2 THEN 'SERVICIO' WHEN 3 THEN 'COMENTARIO' END "
               "AS NOMBRE_CLASE, D.TF_DTO_TRAN_ADICIONAL, D.DTO_TRAN_ADICIONAL, D.DTO_TOTAL_TRAN, "
               "D.VALOR_BASE + D.VALOR_IVA AS NETO "
               "FROM MOVIMIENTOM M "
               "JOIN MOVIMIENTOD D ON D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA "
               "AND D.TIPO_FACTURA = M.TIPO_FACTURA "
               "JOIN PRODUCTO P ON P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = D.SUBCODIGO AND D.CLASE_CONCEPTO = 1 "
               "JOIN CLASIFICACION CL ON CL.CODIGO = D.CLASIFICACION "
               "JOIN UNIDAD U ON U.CODIGO = D.SUBCODIGO "
               "LEFT JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE "
               "JOIN USUARIO US ON US.CODIGO = M.USUARIO "
               "LEFT JOIN USUARIO V ON V.CODIGO = M.VENDEDOR "
               "JOIN CAJA CA ON CA.CODIGO = M.CAJA "
               "JOIN ALMACEN A ON A.CODIGO = M.ALMACEN "
               "JOIN TURNO T ON T.CODIGO = M.TURNO "
               "WHERE M.FECHA%2 ORDER BY M.ALMACEN, M.NUMERO_FACTURA")
        .arg(Nombres("C"), kPeriodo);
}

// Shared because MOVIMIENTO_DETALLE is written in both kinds of file, though with different
// columns.
const QString kEtiquetaDetalle = QStringLiteral("Grabando transacciones de ventas en la base de datos");

// Every name here must be a field or alias of ConsultaDetalle, as the values are fetched by name.
// A run of bare names takes the type that closes it: VALOR_UNITARIO to VALOR_BASE are all
// NUMERIC(15,6). NOMBRES_CLIENTE has 61 characters for 30 of given names, a blank and 30 of
// surnames.
std::vector<TTablaMovimiento> TablasDetallada() {
    return {{QStringLiteral("MOVIMIENTO_DETALLE"), kEtiquetaDetalle,
             ColumnasTransferencia(
                 "ALMACEN INTEGER, NUMERO_FACTURA VARCHAR(40), FECHA DATE, CAJA INTEGER, TURNO INTEGER, "
                 "USUARIO INTEGER, CLIENTE VARCHAR(20), VENDEDOR INTEGER, HORA DATE, "
                 "OBSERVACIONES_FACTURA VARCHAR(256), TIPO_FACTURA SMALLINT, DOC_RELACION VARCHAR(40), "
                 "NOMBRE_TIPOFAC CHAR(12), CODIGO_BARRAS VARCHAR(128), REFERENCIA VARCHAR(40), "
                 "UBICACION VARCHAR(30), CAR1..CAR10 VARCHAR(30), NOMBRE_CLASIFICACION VARCHAR(60), "
                 "NOMBRE_UND VARCHAR(20), NOMBRES_CLIENTE VARCHAR(61), CAMPOLIBRE1 VARCHAR(60), "
                 "CAMPOLIBRE2 VARCHAR(60), NOMBRE_USUARIO VARCHAR(20), NOMBRE_VENDEDOR VARCHAR(20), "
                 "NOMBRE_CAJA VARCHAR(60), NOMBRE_ALMACEN VARCHAR(60), NOMBRE_TURNO VARCHAR(40), "
                 "CONSECUTIVO INTEGER, CODIGO_CONCEPTO INTEGER, SUBCODIGO INTEGER, CLASE_CONCEPTO SMALLINT, "
                 "TEXTO VARCHAR(256), VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, TARIFA_IVA, TARIFA_CONSUMO, "
                 "TARIFA_DESCUENTO, VALOR_IVA, VALOR_CONSUMO, VALOR_DESCUENTO, VALOR_BASE NUMERIC(15,6), "
                 "CLASIFICACION VARCHAR(40), VALOR_TOTAL_CAPTURA NUMERIC(15,6), CLASE_MOVIMIENTO CHAR(1), "
                 "TARIFA_RETEICA, TARIFA_RETEIVA, TARIFA_RETEFUENTE, VALOR_RETEICA, VALOR_RETEIVA, "
                 "VALOR_RETEFUENTE NUMERIC(15,6), NOMBRE_CLASE CHAR(10), TF_DTO_TRAN_ADICIONAL, "
                 "DTO_TRAN_ADICIONAL, DTO_TOTAL_TRAN, NETO NUMERIC(15,6)"),
             ConsultaDetalle()}};
}

// Customers, users and document types are copied whole; sales and inventory movements follow the
// period, and the stock query takes just the final date. The queries may return more than is
// written: of SELECT * FROM USUARIO only the listed columns reach the new file, so adding a name
// to that list is what exposes a field. FIRST 1 keeps the subqueries to a single row, as several
// would be an error. The left join to PAGOS_FACTURA on 1 = 1 keeps an invoice for which the
// procedure returns no row, its payment columns being null.
std::vector<TTablaMovimiento> TablasCartillas() {
    return {
        {QStringLiteral("CLIENTE"), QStringLiteral("Grabando clientes en la base de datos"),
         ColumnasTransferencia(
             "IDENTIFICACION VARCHAR(20), VERIFICACION CHAR(1), CLASE CHAR(1), NOMBRES VARCHAR(30), "
             "APELLIDOS VARCHAR(30), DIRECCION VARCHAR(60), CIUDAD VARCHAR(5), TELEFONOS VARCHAR(20), "
             "FECHA_NACIMIENTO DATE, EMAIL VARCHAR(60), SEXO CHAR(1), ESTADO_CIVIL CHAR(1), "
             "TIPO_CLIENTE CHAR(1), CAMPOLIBRE1 VARCHAR(60), CAMPOLIBRE2 VARCHAR(60), CELULAR VARCHAR(20), "
             "NOMBRE_COMPLETO VARCHAR(61), NOMBRE_CIUDAD VARCHAR(60)"),
         // The customers hold the city's DANE code, as the customer export reads it.
         QStringLiteral("SELECT C.*, %1 AS NOMBRE_COMPLETO, (SELECT FIRST 1 CIU.CIU_NOMBRE FROM CIUDAD CIU "
                        "WHERE CIU.CIU_CODIGO_DANE = C.CIUDAD) AS NOMBRE_CIUDAD FROM CLIENTE C")
             .arg(Nombres("C"))},
        {QStringLiteral("USUARIO"), QStringLiteral("Grabando usuarios en la base de datos"),
         ColumnasTransferencia(
             "CODIGO INTEGER, IDENTIFICACION VARCHAR(20), CLASE CHAR(1), USUARIO VARCHAR(20), "
             "NOMBRES VARCHAR(30), APELLIDOS VARCHAR(30), DIRECCION VARCHAR(60), CIUDAD VARCHAR(5), "
             "TELEFONOS VARCHAR(20), EMAIL VARCHAR(60), SEXO CHAR(1), ESTADO_CIVIL CHAR(1), CARGO VARCHAR(15), "
             "TOPE_DEVOLUCION NUMERIC(15,6), ANULACION CHAR(1), MONTO_INICIAL_TURNO NUMERIC(15,6), "
             "ABRIR_TURNO, CAMBIAR_MONTO, EXTRA_TURNO, MODALIDAD_ARQUEO CHAR(1), AFECTAR_PUEDE VARCHAR(60), "
             "INCREMENTAR_PRECIO, DISMINUIR_PRECIO SMALLINT, PUEDE_ANULAR, PUEDE_BORRAR, "
             "DESCUENTO_TRAN CHAR(1), TOPEMAX_DTOTRAN NUMERIC(15,6), DESCUENTO_TOTAL CHAR(1), "
             "TOPEMAX_DTOTOTAL NUMERIC(15,6), MODIFICAR_INTCTE, MODIFICAR_INTMORA, CREAR_CLIENTES, "
             "HACER_RECAUDO, MOSTRAR_COSTOS_INVENTARIO, ANULAR_FACTURA, DEVOLVER_FACTURA, "
             "DESCUENTO_TABLA CHAR(1)"),
         QStringLiteral("SELECT * FROM USUARIO")},
        {QStringLiteral("LISTA_DOCUMENTOS"), QStringLiteral("Grabando documentos en la base de datos"),
         ColumnasTransferencia("TIPO VARCHAR(4), NOMBRE VARCHAR(30), CONSECUTIVO VARCHAR(8), CLASE VARCHAR(30), "
                               "AUTOMATICO CHAR(1)"),
         QStringLiteral("SELECT L.TIPO, L.NOMBRE, L.CONSECUTIVO, (SELECT FIRST 1 D.NOMBRE FROM DOCUMENTO D "
                        "WHERE D.TIPO = L.TIPO_DOCUMENTO) AS CLASE, L.AUTOMATICO FROM LISTA_DOCUMENTOS L")},
        {QStringLiteral("MOVIMIENTO_INVENTARIO"),
         QStringLiteral("Grabando movimiento de inventario en la base de datos"),
         ColumnasTransferencia(
             "DOCUMENTO VARCHAR(12), FECHA DATE, NOMBRE VARCHAR(256), CONCEPTO VARCHAR(80), "
             "CONSECUTIVO INTEGER, TIPO VARCHAR(4), REFERENCIA VARCHAR(40), NOMBRE_CLASE VARCHAR(15), "
             "DOCUMENTO_ORIGEN VARCHAR(12), CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, "
             "VALOR_TOTAL NUMERIC(15,6)"),
         QStringLiteral("SELECT T.DOCUMENTO, T.FECHA, P.NOMBRE, T.CONCEPTO, T.CONSECUTIVO, T.TIPO, P.REFERENCIA, "
                        "TRIM(CASE WHEN T.CLASE = 'E' THEN 'Entradas' ELSE 'Salidas' END) AS NOMBRE_CLASE, "
                        "T.DOCUMENTO_ORIGEN, T.CANTIDAD, T.PRECIO_UNITARIO, T.COSTO_UNITARIO, T.VALOR_TOTAL "
                        "FROM TRANSACCIONES_INVENTARIO T "
                        "JOIN PRODUCTO P ON P.CODIGO = T.CODIGO AND P.SUBCODIGO = T.SUBCODIGO "
                        "WHERE T.FECHA") +
             kPeriodo},
        {QStringLiteral("STOCK_INVENTARIO"), QStringLiteral("Grabando stock de inventario en la base de datos"),
         ColumnasTransferencia(
             "NOMBRE VARCHAR(256), REFERENCIA VARCHAR(40), CLASIFICACION VARCHAR(40), CAR1..CAR10 VARCHAR(30), "
             "EXISTENCIAS NUMERIC(15,6)"),
         QStringLiteral("SELECT PR_NOMBRE AS NOMBRE, PR_REFERENCIA AS REFERENCIA, PR_CLASIFICACION AS CLASIFICACION, "
                        "PR_CAR1 AS CAR1, PR_CAR2 AS CAR2, PR_CAR3 AS CAR3, PR_CAR4 AS CAR4, PR_CAR5 AS CAR5, "
                        "PR_CAR6 AS CAR6, PR_CAR7 AS CAR7, PR_CAR8 AS CAR8, PR_CAR9 AS CAR9, PR_CAR10 AS CAR10, "
                        "PR_EXISTENCIAS AS EXISTENCIAS FROM CONSULTA_TOPES(:FECHAF)")},
        {QStringLiteral("MOVIMIENTO_RESUMEN"), QStringLiteral("Grabando resumen de ventas en la base de datos"),
         ColumnasTransferencia(
             "ALMACEN INTEGER, NUMERO_FACTURA VARCHAR(40), FECHA DATE, HORA DATE, USUARIO INTEGER, "
             "NOMBRE_USUARIO VARCHAR(20), VENDEDOR INTEGER, NOMBRE_VENDEDOR VARCHAR(61), CLIENTE VARCHAR(20), "
             "NOMBRE_CLIENTE VARCHAR(61), NUM_ITEMS_FAC, NUM_ITEMS_DEV SMALLINT, TOTAL_BRUTO, "
             "TOTAL_DESCUENTO, TOTAL_IVA, TOTAL_CONSUMO, TOTAL_NETO, TOTAL_PAGO, TOTAL_DONACION, "
             "TOTAL_VUELTAS, EFECTIVO, TDEBITO, TCREDITO, CHEQUE, BONOS, CREDITO, ANTICIPOS, "
             "DTO_TOTAL_ADICIONAL, DTO_TOTAL, VR_FINANCIACION_TOTAL, VR_PAGO_TOTAL NUMERIC(15,6)"),
         QStringLiteral(
             "SELECT M.ALMACEN, M.NUMERO_FACTURA, M.FECHA, M.HORA, M.USUARIO, US.USUARIO AS NOMBRE_USUARIO, "
             "M.VENDEDOR, V.NOMBRES || ' ' || V.APELLIDOS AS NOMBRE_VENDEDOR, M.CLIENTE, "
             "C.NOMBRES || ' ' || C.APELLIDOS AS NOMBRE_CLIENTE, M.NUM_ITEMS_FAC, M.NUM_ITEMS_DEV, M.TOTAL_BRUTO, "
             "M.TOTAL_DESCUENTO, M.TOTAL_IVA, M.TOTAL_CONSUMO, M.TOTAL_NETO, M.TOTAL_PAGO, M.TOTAL_DONACION, "
             "M.TOTAL_VUELTAS, PF.EFECTIVO, PF.TDEBITO, PF.TCREDITO, PF.CHEQUE, PF.BONOS, PF.CREDITO, PF.ANTICIPOS, "
             "M.DTO_TOTAL_ADICIONAL, M.DTO_TOTAL, M.VR_FINANCIACION_TOTAL, M.VR_PAGO_TOTAL "
             "FROM MOVIMIENTOM M "
             "LEFT JOIN USUARIO US ON US.CODIGO = M.USUARIO "
             "LEFT JOIN USUARIO V ON V.CODIGO = M.VENDEDOR "
             "LEFT JOIN CLIENTE C ON C.IDENTIFICACION = M.CLIENTE "
             "LEFT JOIN PAGOS_FACTURA(M.ALMACEN, M.NUMERO_FACTURA, M.TIPO_FACTURA) PF ON 1 = 1 "
             "WHERE M.FECHA") +
             kPeriodo + QStringLiteral(" ORDER BY M.ALMACEN, M.NUMERO_FACTURA")},
        {QStringLiteral("MOVIMIENTO_DETALLE"), kEtiquetaDetalle,
         ColumnasTransferencia(
             "ALMACEN INTEGER, NUMERO_FACTURA VARCHAR(40), FECHA DATE, HORA DATE, USUARIO INTEGER, "
             "NOMBRE_USUARIO VARCHAR(20), VENDEDOR INTEGER, NOMBRE_VENDEDOR VARCHAR(61), "
             "DOC_RELACION VARCHAR(40), CLIENTE VARCHAR(20), NOMBRES_CLIENTE VARCHAR(61), "
             "CLASIFICACION VARCHAR(40), REFERENCIA VARCHAR(40), TEXTO VARCHAR(256), CANTIDAD, "
             "VALOR_UNITARIO, VALOR_TOTAL, TARIFA_IVA, VALOR_IVA, TARIFA_DESCUENTO, VALOR_DESCUENTO, "
             "TF_DTO_TRAN_ADICIONAL, DTO_TRAN_ADICIONAL, DTO_TOTAL_TRAN, VALOR_BASE, NETO NUMERIC(15,6), "
             "CAR1..CAR10 VARCHAR(30)"),
         ConsultaDetalle()},
    };
}

// The source field's value as the new file's column takes it: amounts as
// four-decimal values; null stays null.
QVariant Valor(const fb::Field& origen, const QString& tipo) {
    // The invalid QVariant returned here is the mark for null that CrearBaseMovimiento turns into
    // SetNull; an empty text is a valid value and stays an empty text.
    if (origen.IsNull())
        return {};
    // Compared by its beginning because the type carries its precision, as in "NUMERIC(15,6)"; the
    // integer and date types below are compared whole.
    if (tipo.startsWith(QLatin1String("NUMERIC")))
        return origen.AsMoneda().AVariant();
    if (tipo == QLatin1String("INTEGER") || tipo == QLatin1String("SMALLINT"))
        return origen.AsInt64();
    // Read with the time of day, not as a bare day: HORA is also declared DATE and would otherwise
    // lose its hour.
    if (tipo == QLatin1String("DATE"))
        return origen.AsDateTime();
    // What remains in the lists is CHAR and VARCHAR. A new kind of type added to a list would also
    // land here and be passed as text.
    return origen.AsString();
}

}  // namespace

const std::vector<TTablaMovimiento>& TablasMovimiento(TBaseMovimiento base) {
    // Both lists are built on the first call and live until the program ends, so callers may keep
    // the reference.
    static const std::vector<TTablaMovimiento> detallada = TablasDetallada();
    static const std::vector<TTablaMovimiento> cartillas = TablasCartillas();
    return base == TBaseMovimiento::Detallada ? detallada : cartillas;
}

QString ScriptMovimiento(TBaseMovimiento base) {
    QString script;
    // The type text of each column goes into the script unchanged, and Valor tests the same text
    // to choose the conversion, so it must be both valid SQL and one of the forms known there.
    for (const TTablaMovimiento& t : TablasMovimiento(base)) {
        QStringList columnas;
        for (const TColumnaTransferencia& c : t.columnas)
            columnas << c.nombre + u' ' + c.tipo;
        script +=
            QStringLiteral("CREATE TABLE %1 (\n    %2\n);\n").arg(t.tabla, columnas.join(QStringLiteral(",\n    ")));
    }
    return script;
}

QString NombreBaseMovimiento(TBaseMovimiento base, const QString& almacen, const QDate& hoy, const QDate& fechaFinal) {
    // The detailed file is named after today, so the store's code and the final date are not
    // looked at and no error is raised for them.
    if (base == TBaseMovimiento::Detallada)
        return QStringLiteral("MOVVENTAS_") + TextoDiaArchivo(hoy) + QStringLiteral(".PJQ");
    // Checked before the name is put together, so a code with a path separator or a dot never
    // becomes part of it. Store "1" with a final date of 31 January 2024 gives
    // "1_MOVVENTAS_310124.PJQ".
    if (!basedatos::SoloDigitos(almacen))
        throw plataforma::Error(QStringLiteral("El código del almacén \"%1\" no es válido.").arg(almacen));
    return almacen + QStringLiteral("_MOVVENTAS_") + TextoDiaArchivo(fechaFinal) + QStringLiteral(".PJQ");
}

void CrearBaseMovimiento(TBaseMovimiento base, fb::Database& tienda, const QString& ruta, const QDate& inicial,
                         const QDate& final,
                         const std::function<void(const QString& etiqueta, int escritas, int total)>& avance) {
    // Everything happens inside the function handed over, on the path it receives in `archivo` and
    // not on `ruta`; an exception leaves it through the helper, which is what keeps a half-written
    // file from staying.
    ConstruirConNombreTemporal(ruta, [&](const QString& archivo) {
        const QString servidor = plataforma::ServidorLocal();
        fb::Database db;
        db.Create(basedatos::ConexionMotor(servidor, archivo), 4096, 1, QStringLiteral("ISO8859_1"));
        try {
            // The tables must exist before the INSERT statements below are prepared against them,
            // so the script runs before the data transaction is opened.
            fb::Script(db).Ejecutar(ScriptMovimiento(base), QStringLiteral("movimiento.sql"));
        } catch (const fb::ErrorScript& e) {
            // The script's own exception type is turned into plataforma::Error, the type callers
            // are told to expect, keeping the engine's text.
            throw plataforma::Error(e.MensajeFirebird());
        }
        // Two databases, so two transactions: this one covers the reading of every table from the
        // store and cannot write to it, while `tr` belongs to the new file.
        fb::Transaction lectura(tienda, fb::Transaction::Modo::SoloLectura);
        fb::Transaction tr(db);
        for (const TTablaMovimiento& t : TablasMovimiento(base)) {
            // The parameters are set only where the query has them: CLIENTE has neither,
            // STOCK_INVENTARIO only FECHAF, the sales queries both. For a period ending on 31
            // January, FECHAF is that day at 23:59:59.999, so a sale at 18:30 is included.
            fb::Query origen(tienda, lectura, t.consulta);
            // The dates hold the time of day: the final day is taken whole.
            for (const auto& [nombre, momento] :
                 {std::pair{QStringLiteral("FECHAI"), QDateTime(inicial, QTime(0, 0))},
                  std::pair{QStringLiteral("FECHAF"), QDateTime(final, QTime(23, 59, 59, 999))}})
                if (origen.HasParam(nombre))
                    origen.ParamByName(nombre).SetDateTime(momento);
            // Every row first, so that the bar knows the total.
            std::vector<std::vector<QVariant>> filas;
            // The whole result of a table is held in memory, so a long period costs memory in
            // proportion to its sale lines; the rows are released before the next table is read.
            for (origen.ExecQuery(); !origen.Eof(); origen.Next()) {
                std::vector<QVariant> fila;
                // Fields are fetched by name, so the order in the SELECT does not matter, but a
                // listed column has to exist in the query. The values follow the order of
                // t.columnas, which the writing loop relies on when it uses the same index for
                // both.
                for (const TColumnaTransferencia& c : t.columnas)
                    fila.push_back(Valor(origen.FieldByName(c.nombre), c.tipo));
                filas.push_back(std::move(fila));
            }
            origen.Close();
            const QString nombres = UnirColumnas(t.columnas, QStringLiteral(", "));
            // The parameters bear the names of the columns, for example "INSERT INTO
            // LISTA_DOCUMENTOS (TIPO, NOMBRE, ...) VALUES (:TIPO, :NOMBRE, ...)", which lets the
            // loop below find each one by its column name.
            fb::Query insercion(
                db, tr,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(t.tabla, nombres, UnirColumnas(t.columnas, QStringLiteral(", "), QStringLiteral(":"))));
            const int total = int(filas.size());
            // The callback is optional, and calling an empty std::function would throw. This first
            // call with 0 also announces a table that has no rows, for which the loop never runs.
            if (avance)
                avance(t.etiqueta, 0, total);
            for (int i = 0; i < total; ++i) {
                for (size_t j = 0; j < t.columnas.size(); ++j) {
                    fb::Param p = insercion.ParamByName(t.columnas[j].nombre);
                    // One statement serves all rows, so every parameter is set each time, nulls
                    // included; skipping a null could leave the previous row's value in place.
                    if (filas[i][j].isValid())
                        p = filas[i][j];
                    else
                        p.SetNull();
                }
                insercion.ExecQuery();
                if (avance)
                    avance(t.etiqueta, i + 1, total);
            }
            // The file with several tables is committed after each one; the retaining form keeps
            // `tr` open for the next. The detailed file has a single table, which the commit after
            // the loop covers.
            if (base == TBaseMovimiento::Cartillas)
                tr.CommitRetaining();
        }
        tr.Commit();
        // Closed while still inside the function, after the commit, so that this connection no
        // longer holds the file when the helper goes on to give it its final name.
        db.Close();
    });
}
