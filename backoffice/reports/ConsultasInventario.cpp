/*
 * Fills the in-memory data sets behind the inventory queries. Each Consultar runs one statement in
 * the caller's transaction, copies the rows into its data set and then puts display masks on the
 * numeric columns. The general inventory is a master and detail pair: Consultar keeps the period
 * and the formats, and AbrirDetalle uses them each time another product becomes current. The stock
 * limits are judged here, not in the database: EstadoTope gives each loaded row its status, and
 * ColorEstadoTope turns that same text into a colour.
 */
#include "backoffice/reports/ConsultasInventario.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/CapturaDocumentos.h"

#include <cmath>

namespace {

// Stocks and limits compared on six decimals, the most a store shows.
qint64 Micras(double v) { return qint64(std::llround(v * 1e6)); }

// Runs a statement of dates (and the product's code) into ds.
void Leer(fb::Transaction& tr, datos::TClientDataSet& ds, const QString& sql, const QVariantMap& parametros) {
    // The keys of parametros must be the statement's parameter names, written without the colon.
    fb::Query q(tr.DB(), tr, sql);
    q.Enlazar(parametros);
    LeerConsulta(q, ds);
}

// Holds CAR1 to CAR10, the product columns that TConsultaMovimiento adds to its select list.
const QStringList kCaracteristicas = [] {
    QStringList s;
    for (int i = 1; i <= 10; ++i)
        s << QStringLiteral("CAR%1").arg(i);
    return s;
}();

}  // namespace

// Works on whole millionths so that equality can be tested: 0.1 + 0.2 and 0.3 differ as doubles,
// but both become 300000 here.
QString EstadoTope(double existencia, double minimo, double maximo, double reorden) {
    const qint64 e = Micras(existencia), mn = Micras(minimo), mx = Micras(maximo), r = Micras(reorden);
    // Must come before the comparisons. With all limits at 0, a stock of 0 would otherwise count
    // as at the minimum and a stock of 5 as above the maximum.
    if (mn == 0 && mx == 0 && r == 0)
        return {};
    if (e < mn)
        return kDebajoTopeMinimo;
    // Tested ahead of the reorder point, so when both limits are 10 a stock of 10 is reported as
    // at the minimum.
    if (e == mn)
        return kEnTopeMinimo;
    // Both ends belong to the range. With minimum 10, reorder point 20 and maximum 50, a stock of
    // 20 is at the reorder point, while 35 and 50 are above it.
    if (e >= r && e <= mx)
        return e == r ? kEnPuntoReorden : kEncimaPuntoReorden;
    if (e == mx)
        return kEnTopeMaximo;
    if (e > mx)
        return kEncimaTopeMaximo;
    // What is left lies over the minimum but under the reorder point, such as 15 with limits 10,
    // 20 and 50.
    return {};
}

// Compares the whole text, so it must be given one of the status constants unchanged, as
// EstadoTope returns them.
TColorEstadoTope ColorEstadoTope(const QString& estado) {
    if (estado.isEmpty())
        return TColorEstadoTope::Blanco;
    if (estado == kDebajoTopeMinimo || estado == kEnTopeMinimo)
        return TColorEstadoTope::Rojo;
    if (estado == kEncimaTopeMaximo || estado == kEnTopeMaximo)
        return TColorEstadoTope::Celeste;
    if (estado == kEncimaPuntoReorden)
        return TColorEstadoTope::Amarillo;
    // Reached by kEnPuntoReorden and by any text that is not a status.
    return TColorEstadoTope::SinCambio;
}

// The initialiser follows the field order of the struct: quantities first, values second.
TFormatosInventario LeerFormatosInventario(fb::Transaction& tr) {
    const TAlmacenInventario a = LeerAlmacenInventario(tr);
    return {FormatoDecimales(a.DecimalesCantidad), FormatoDecimales(a.DecimalesValores)};
}

// ---- General inventory ----------------------------------------------------------

const QStringList TConsultaInventarioGlobal::kCantidadesMaestro = {
    QStringLiteral("SALDO_INICIALC"), QStringLiteral("ENTRADASC"), QStringLiteral("SALIDASC"),
    QStringLiteral("EXISTENCIAS"), QStringLiteral("SP_EXISTENCIAS")};
const QStringList TConsultaInventarioGlobal::kValoresMaestro = {
    QStringLiteral("COSTO_INICIALC"), QStringLiteral("COSTO_ENTRADASC"), QStringLiteral("COSTO_SALIDASC"),
    QStringLiteral("COSTO_UNITARIO"), QStringLiteral("COSTO_TOTAL")};
const QStringList TConsultaInventarioGlobal::kCantidadesDetalle = {
    QStringLiteral("CANTIDAD"), QStringLiteral("SP_EXISTENCIA"), QStringLiteral("SP_EXISTENCIA_ACUMULADA")};
const QStringList TConsultaInventarioGlobal::kValoresDetalle = {
    QStringLiteral("COSTO_UNITARIO"), QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("VALOR_TOTAL"),
    QStringLiteral("SP_COSTO_UNITARIO"), QStringLiteral("SP_COSTO_TOTAL")};

// The period and formats are stored before anything is read, because AbrirDetalle takes them from
// the members, both in the call below and in later ones.
void TConsultaInventarioGlobal::Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta,
                                          const TFormatosInventario& f) {
    desde_ = desde;
    hasta_ = hasta;
    formatos_ = f;
    // Emptied before the master is read, so the movements of a product from the previous period do
    // not stay when the new period has no products.
    VaciarConsulta(QryDetalle);
    Leer(tr, CdsMaestro, QStringLiteral("SELECT * FROM CONSULTA_INVENTARIO(:FECHA_INICIAL,:FECHA_FINAL)"),
         {{QStringLiteral("FECHA_INICIAL"), desde}, {QStringLiteral("FECHA_FINAL"), hasta}});
    AplicarMascara(CdsMaestro, kCantidadesMaestro, f.cantidades);
    AplicarMascara(CdsMaestro, kValoresMaestro, f.valores);
    if (!CdsMaestro.IsEmpty())
        AbrirDetalle(tr);
}

// Has to be called again whenever the master moves to another row; nothing here follows the cursor
// by itself.
void TConsultaInventarioGlobal::AbrirDetalle(fb::Transaction& tr) {
    if (!CdsMaestro.Active() || CdsMaestro.IsEmpty()) {
        VaciarConsulta(QryDetalle);
        return;
    }
    // A product is identified by CODIGO and SUBCODIGO together, both taken from the master's
    // current row.
    Leer(tr, QryDetalle,
         QStringLiteral("SELECT * FROM MOVIMIENTO(:CODIGO, :SUBCODIGO, :FECHA_INICIAL, :FECHA_FINAL, 1) "
                        "ORDER BY FECHA, DOCUMENTO, CONSECUTIVO"),
         {{QStringLiteral("CODIGO"), CdsMaestro.FieldByName(QStringLiteral("CODIGO")).AsInteger()},
          {QStringLiteral("SUBCODIGO"), CdsMaestro.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger()},
          {QStringLiteral("FECHA_INICIAL"), desde_},
          {QStringLiteral("FECHA_FINAL"), hasta_}});
    AplicarMascara(QryDetalle, kCantidadesDetalle, formatos_.cantidades);
    AplicarMascara(QryDetalle, kValoresDetalle, formatos_.valores);
}

// The period and formats are kept, but AbrirDetalle finds no master row afterwards and only
// empties the detail.
void TConsultaInventarioGlobal::Cerrar() {
    VaciarConsulta(QryDetalle);
    VaciarConsulta(CdsMaestro);
}

// ---- Stock limits ---------------------------------------------------------------

const QStringList TConsultaTopes::kCantidades = {QStringLiteral("PR_TOPE_MINIMO"), QStringLiteral("PR_TOPE_MAXIMO"),
                                                 QStringLiteral("PR_PUNTO_REORDEN"), QStringLiteral("SP_EXISTENCIAS")};

void TConsultaTopes::Consultar(fb::Transaction& tr, const QDate& fecha, const TFormatosInventario& f) {
    // Drops the order left by an earlier call. With an index on PR_ESTADO active, posting a status
    // would move the row and the loop below could skip rows or meet them twice.
    Cds.SetIndexFieldNames({});
    // PR_ESTADO is a column of the copy, so the rows can be ordered by it.
    Leer(tr, Cds,
         QStringLiteral("SELECT T.*, CAST(NULL AS VARCHAR(30)) AS PR_ESTADO "
                        "FROM CONSULTA_TOPES(:FECHA_CONSULTA) T"),
         {{QStringLiteral("FECHA_CONSULTA"), fecha}});
    {
        // Lives only for the loop; its block ends before the index is set again.
        datos::TActualizacion lote(Cds);
        for (Cds.First(); !Cds.Eof(); Cds.Next()) {
            const QString estado = EstadoTope(Cds.FieldByName(QStringLiteral("SP_EXISTENCIAS")).AsFloat(),
                                              Cds.FieldByName(QStringLiteral("PR_TOPE_MINIMO")).AsFloat(),
                                              Cds.FieldByName(QStringLiteral("PR_TOPE_MAXIMO")).AsFloat(),
                                              Cds.FieldByName(QStringLiteral("PR_PUNTO_REORDEN")).AsFloat());
            Cds.Edit();
            // A product without status keeps a null instead of an empty text. The longest status,
            // "Encima del punto de reorden", has 27 characters and fits the 30 of the column.
            if (estado.isEmpty())
                Cds.FieldByName(QStringLiteral("PR_ESTADO")).Clear();
            else
                Cds.FieldByName(QStringLiteral("PR_ESTADO")).SetAsString(estado);
            Cds.Post();
        }
    }
    // The order is that of the status text, so equal statuses stand together but the groups are
    // not ranked by urgency.
    Cds.SetIndexFieldNames(QStringLiteral("PR_ESTADO"));
    // The loop left the cursor past the last row.
    Cds.First();
    AplicarMascara(Cds, kCantidades, f.cantidades);
}

// ---- Movements ------------------------------------------------------------------

const QStringList TConsultaMovimiento::kCantidades = {QStringLiteral("CANTIDAD")};
const QStringList TConsultaMovimiento::kValores = {QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("COSTO_UNITARIO"),
                                                   QStringLiteral("VALOR_TOTAL")};

void TConsultaMovimiento::Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta,
                                    const TFormatosInventario& f) {
    // Becomes ", P.CAR1, P.CAR2" and so on up to ", P.CAR10"; the leading comma joins it to the
    // last fixed column.
    QString caracteristicas;
    for (const QString& c : kCaracteristicas)
        caracteristicas += QStringLiteral(", P.") + c;
    // Assigned before the rows are loaded so that NombreClase can be computed for them. It
    // captures nothing, so it can outlive this call.
    Qry.OnCalcFields = [](datos::TDataSet& ds) {
        // Only E means an entry; any other class is labelled "Salidas".
        const bool entrada = ds.FieldByName(QStringLiteral("CLASE")).AsString().trimmed() == u"E";
        ds.FieldByName(QStringLiteral("NombreClase"))
            .SetAsString(entrada ? QStringLiteral("Entradas") : QStringLiteral("Salidas"));
    };
    // Lines dated with a time of day still belong to their day.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT T.AJUSTE_COSTO, T.ALMACEN, T.ALMACEN_DESTINO, T.CANTIDAD, T.CLASE, T.CODIGO, "
                               "T.CONCEPTO, T.CONSECUTIVO, T.CONTABILIZADO, T.CONTEO, T.COSTO_UNITARIO, T.DOCUMENTO, "
                               "T.FECHA, T.PRECIO_UNITARIO, T.SUBCODIGO, T.TARIFA_IVA, T.TIPO, T.VALOR_IVA, "
                               "T.VALOR_TOTAL, T.DOCUMENTO_ORIGEN, P.NOMBRE, P.REFERENCIA, P.CODIGO_BARRAS") +
                    caracteristicas +
                    QStringLiteral(" FROM TRANSACCIONES_INVENTARIO T "
                                   "INNER JOIN PRODUCTO P ON P.CODIGO = T.CODIGO AND P.SUBCODIGO = T.SUBCODIGO "
                                   "WHERE T.FECHA >= :FECHA_INICIAL AND T.FECHA < :FECHA_FINAL "
                                   "ORDER BY T.FECHA, T.DOCUMENTO, T.CONSECUTIVO"));
    // The lower bound is included and the upper one excluded, so FinDia must give an instant after
    // the last moment of hasta. A line of 31 March at 18:30 then belongs to a period ending that
    // day.
    q.ParamByName(QStringLiteral("FECHA_INICIAL")).SetDateTime(InicioDia(desde));
    q.ParamByName(QStringLiteral("FECHA_FINAL")).SetDateTime(FinDia(hasta));
    // The size 8 is the length of "Entradas", the longer of the two labels.
    LeerConsulta(q, Qry, {{QStringLiteral("NombreClase"), datos::ftString, 8}});
    AplicarMascara(Qry, kCantidades, f.cantidades);
    AplicarMascara(Qry, kValores, f.valores);
}

// ---- Prices and stock ------------------------------------------------------------

void TConsultaPreciosExistencias::Consultar(fb::Transaction& tr, const QDate& fecha) {
    Leer(tr, Qry, QStringLiteral("SELECT * FROM CONSULTA_TOPES_RESUMEN(:F)"), {{QStringLiteral("F"), fecha}});
    // Uses a fixed mask of two decimals, not the store's. Negative amounts go in parentheses:
    // -1234.5 is shown as (1,234.50), with the separators in force.
    AplicarMascara(Qry,
                   {QStringLiteral("PR_EXISTENCIAS"), QStringLiteral("PR_PRECIO_VENTA_ARTERIOR"),
                    QStringLiteral("PR_PRECIO_UNITARIO_IMP"), QStringLiteral("PR_PRECIO_UNITARIO"),
                    QStringLiteral("PR_COSTO_UNITARIO"), QStringLiteral("PR_COSTO_TOTAL")},
                   QStringLiteral(",0.00;(,0.00)"));
}

// ---- Committed quantities ---------------------------------------------------------

const QStringList TConsultaComprometida::kCantidades = {
    QStringLiteral("EXISTENCIAS"), QStringLiteral("CANTIDAD_COMPRADA"), QStringLiteral("CANTIDAD_ENTREGADA"),
    QStringLiteral("SALDO_X_ENTREGAR"), QStringLiteral("EXITENCIA_MAS_COMPROMETIDO")};

// The select list names the procedure's output columns, so their spelling,
// EXITENCIA_MAS_COMPROMETIDO included, must stay equal to the procedure's and to kCantidades.
void TConsultaComprometida::Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta,
                                      const TFormatosInventario& f) {
    Leer(tr, Qry,
         QStringLiteral("select  CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, CLASIFICACION, EXISTENCIAS, "
                        "CANTIDAD_COMPRADA, CANTIDAD_ENTREGADA, SALDO_X_ENTREGAR, EXITENCIA_MAS_COMPROMETIDO "
                        "from EXISTENCIAS_CONTROL_ENTREGAS(:FI, :FF)"),
         {{QStringLiteral("FI"), desde}, {QStringLiteral("FF"), hasta}});
    AplicarMascara(Qry, kCantidades, f.cantidades);
}
