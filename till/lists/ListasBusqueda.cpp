/*
 * Holds the data behind the till's pick lists: products, services, sellers, cashiers and the lines
 * of the sale. Each list loads its rows into memory, from the station file or from the sale's
 * detail rows, and sorts them by one field; a search by typing looks at the start of that same
 * field, so order and search have to change together. Accepting a row runs the checks the list has
 * (stock and e-invoicing data for products, e-invoicing data for services) and leaves the outcome
 * in members for the caller to read. Stock figures come from IBDtbAdmin, not from the station
 * file.
 */
#include "till/lists/ListasBusqueda.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/RutasRegistro.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/capture/CalculoLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/lists/ArticulosGuardados.h"

#include <QScopeGuard>

#include <cmath>

using namespace datos;

namespace {

using columnas::kBarras;
using columnas::kCodigo;
using columnas::kNombre;
using columnas::kReferencia;
using columnas::kSubcodigo;

// The catalogue query: sellable products with their unit name, a missing
// barcode read as "@" so that such products sort together.
const QString kConsultaCatalogo = QStringLiteral(
    "SELECT P.CODIGO, P.SUBCODIGO, COALESCE(P.CODIGO_BARRAS, '@') AS CODIGO_BARRAS, P.NOMBRE, P.REFERENCIA, "
    "P.CLASIFICACION, U.NOMBRE AS UNIDAD, P.PRECIO_UNITARIO, P.PRECIO_UNITARIO1, P.PRECIO_UNITARIO2, "
    "P.IVA_INCLUIDO, P.IVA_INCLUIDO1, P.IVA_INCLUIDO2, P.TARIFA_IVA, "
    "CASE WHEN P.TARIFA_IVA IS NULL THEN 'S' ELSE 'N' END AS IVA_EXCLUIDO, P.CLASE_CONSUMO, P.VALOR_CONSUMO, "
    "P.CONSUMO_INCLUIDO, P.TIPO, P.PESABLE, P.PESO AS PESO_PRODUCTO, P.UBICACION, P.VOVIRI_COMPRA, "
    "P.MANEJA_SERIAL, P.UTILIZA_EMPAQUE, P.DTOTRAN_SUGERIDO, P.SUPERAR_DTOTRAN, P.TOPE_UVT, "
    "1.00 AS PORCENTAJE, P.PRECIO_UNITARIO AS PRECIO, CASE WHEN P.PESABLE STARTING WITH 'S' THEN 'Si' ELSE 'No' "
    "END AS PESO FROM PRODUCTO P JOIN UNIDAD U ON P.SUBCODIGO = U.CODIGO WHERE P.FACTURABLE = 'S'");
// Equal names in the order of their keys: the list read again by its changed
// rows puts them where a whole read does.
const QString kOrdenCatalogo = QStringLiteral(" ORDER BY P.NOMBRE, P.CODIGO, P.SUBCODIGO");
// No ORDER BY is needed: Ordenar sorts the rows once they are loaded.
const QString kConsultaLista = QStringLiteral("SELECT * FROM LISTA_PRODUCTOS");

// Sorted ascending by campo without regard to case (the search by typing
// then halves its way to the row).
void OrdenarPor(TClientDataSet& ds, const QString& campo, bool descendente = false) {
    // One fixed index name per data set, so a new sort redefines the index instead of adding one
    // for each field.
    const QString orden = QStringLiteral("ORDEN");
    // Redefining the index in use sorts the rows by it already: once is
    // enough (a million products take seconds).
    const bool enUso = ds.Active() && ds.IndexName().compare(orden, Qt::CaseInsensitive) == 0;
    ds.AddIndex(orden, campo, ixCaseInsensitive | (descendente ? ixDescending : 0));
    if (!enUso)
        ds.SetIndexName(orden);
}

// Exact comparison, case included: "nombre" does not pass for "NOMBRE". The sort methods use it to
// refuse field names they do not know.
bool Una(const QString& campo, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres)
        if (campo == QLatin1String(n))
            return true;
    return false;
}

}  // namespace

// Each element holds a part of the kit and the quantity that one kit takes of it. A product
// without rows in KIT_PLANTILLA gives an empty vector, not an error.
std::vector<TComponenteKit> ComponentesKit(qint32 codigo, qint32 subcodigo) {
    // Declared before the query so that it is destroyed after it.
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT CODIGO_CONCEPTO, SUBCODIGO, CANTIDAD FROM KIT_PLANTILLA WHERE CODIGO_KIT = "
                               ":CODIGO AND SUBCODIGO_KIT = :SUBCODIGO"));
    q.ParamByName(kCodigo).SetInteger(codigo);
    q.ParamByName(kSubcodigo).SetInteger(subcodigo);
    std::vector<TComponenteKit> componentes;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        componentes.push_back({q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger(), q.FieldAt(2).AsDouble()});
    return componentes;
}

namespace {

// The rows of a statement of the station file, into ds afresh (a client
// or a compact data set).
template <class Conjunto>
void LeerEstacion(Conjunto& ds, const QString& sql) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, sql);
    // The old rows go before the statement runs: if it raises, the list does not keep its former
    // content.
    ds.Close();
    ds.CreateDataSet();
    q.ExecQuery();
    ds.CargarConsulta(q);
}

// Four decimals, halves away from zero: 2.34567 becomes 23456.7, rounds to 23457 and returns
// 2.3457. This removes the binary residue of sums and divisions of quantities.
double Redondear4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

const QString& ConsultaCatalogoArticulos() {
    static const QString consulta = kConsultaCatalogo + kOrdenCatalogo;
    return consulta;
}

// condicion goes in as SQL text and may use the aliases P and U. The parentheses keep an OR inside
// it from reaching past FACTURABLE = 'S'; without them "A OR B" would also bring products that are
// not billable.
QString ConsultaCatalogoArticulos(const QString& condicion) {
    return kConsultaCatalogo + QStringLiteral(" AND (") + condicion + u')' + kOrdenCatalogo;
}

bool EsCampoArticulo(const QString& campo) { return Una(campo, {"CODIGO_BARRAS", "REFERENCIA", "NOMBRE"}); }

// ---- Stock and e-invoicing data --------------------------------------------------------------

double ExistenciasPeriodo(qint32 codigo, qint32 subcodigo, const QDate& fecha, bool esperarBloqueos) {
    // Stock is the year's opening balance plus entries and minus exits from January to the month
    // of fecha. For a day in March with SALDO_INICIAL 10, entries 5, 0 and 2 and exits 3, 1 and 0
    // the statement gives 10 + 7 - 4 = 13. The whole month counts, whatever the day. An invalid
    // date has month 0, which the bound lifts to 1.
    const int mes = qBound(1, fecha.month(), 12);
    QString entradas, salidas;
    for (int m = 1; m <= mes; ++m) {
        // COALESCE on each column, since a single NULL month would turn the whole sum into NULL.
        entradas += QStringLiteral(" + COALESCE(ENTRADAS%1, 0)").arg(m);
        salidas += QStringLiteral(" - COALESCE(SALIDAS%1, 0)").arg(m);
    }
    fb::Transaction& tr = esperarBloqueos ? DMPrincipal->IBTranAdminEsp : DMPrincipal->IBTranAdmin;
    // The display reads on a transaction of its own, started afresh; the
    // acceptance check inside the till's ordinary store transaction.
    bool iniciada = false;
    if (esperarBloqueos) {
        if (tr.InTransaction())
            tr.Commit();
        tr.StartTransaction();
        iniciada = true;
    } else {
        IniciarTransaccion(tr, iniciada);
    }
    // Commits only what was begun here; a transaction iniciada does not mark stays open for
    // whoever began it. The guard also runs when the query raises, and q, declared after it, is
    // destroyed before the commit.
    auto fin = qScopeGuard([&] {
        if (iniciada && tr.InTransaction())
            tr.Commit();
    });
    fb::Query q(DMPrincipal->IBDtbAdmin, tr,
                QStringLiteral("SELECT COALESCE(SALDO_INICIAL, 0)") + entradas + salidas +
                    QStringLiteral(" AS EXISTENCIAS FROM SALDOS_INVENTARIO WHERE PERIODO = :PERIODO AND CODIGO = "
                                   ":CODIGO AND SUBCODIGO = :SUBCODIGO"));
    q.ParamByName(QStringLiteral("PERIODO")).SetInteger(fecha.year());
    q.ParamByName(kCodigo).SetInteger(codigo);
    q.ParamByName(kSubcodigo).SetInteger(subcodigo);
    q.ExecQuery();
    // A product without a balance row for that year counts as having no stock.
    return q.Eof() ? 0.0 : Redondear4(q.FieldAt(0).AsDouble());
}

// Reads the unit, the product type and the one code that belongs to that type, and asks that none
// of the three be blank. Type '010', for instance, needs CODE_GTIN filled, while '999' takes the
// item's own CODIGO. A type outside the four matches no branch, so its code comes back NULL.
bool DatosFECompletos(TItemFE item, qint32 codigo, qint32 subcodigo) {
    const bool producto = item == TItemFE::Producto;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT CODE_UNIT, PRODUCT_TYPE, CASE PRODUCT_TYPE WHEN '001' THEN CODE_UNSPSC WHEN "
                               "'010' THEN CODE_GTIN WHEN '020' THEN CODE_TARIFF_HEADING WHEN '999' THEN CAST(CODIGO "
                               "AS VARCHAR(20)) END AS STANDARD_CODE FROM ") +
                    (producto ? QStringLiteral("PRODUCTO WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO")
                              : QStringLiteral("SERVICIO WHERE CODIGO = :CODIGO")));
    q.ParamByName(kCodigo).SetInteger(codigo);
    // The SERVICIO statement has no :SUBCODIGO parameter, so subcodigo is ignored for a service.
    if (producto)
        q.ParamByName(kSubcodigo).SetInteger(subcodigo);
    q.ExecQuery();
    // An item without a row passes: only a row that exists can be incomplete.
    if (q.Eof())
        return true;
    for (int i = 0; i < 3; ++i)
        if (q.FieldAt(i).AsString().trimmed().isEmpty())
            return false;
    return true;
}

// ---- Products -----------------------------------------------------------------------------------

TListaArticulos::TListaArticulos(TCapturaVenta& captura) : captura_(captura) {
    TDataSetCompacto& d = CdsArticulos;
    d.Name = QStringLiteral("CdsArticulos");
    DefinirCamposArticulos(d);
    // A barcode beginning with "@" (none) shows empty.
    d.FieldByName(kBarras).OnGetText = [](TField& f, QString& texto, bool) {
        texto = f.AsString();
        if (texto.startsWith(u'@'))
            texto.clear();
    };
    // Looked up once, because Calcular uses these fields on every row of the list. They exist only
    // after DefinirCamposArticulos, and the pointers rely on the fields not being defined again.
    pesable_ = &d.FieldByName(QStringLiteral("PESABLE"));
    precioUnitario_ = &d.FieldByName(QStringLiteral("PRECIO_UNITARIO"));
    precio_ = &d.FieldByName(QStringLiteral("Precio"));
    peso_ = &d.FieldByName(QStringLiteral("Peso"));
    d.SetReadOnly(true);

    TClientDataSet& k = CdsExistenciaKit;
    k.Name = QStringLiteral("CdsExistenciaKit");
    k.AddField(kCodigo, ftInteger);
    k.AddField(kSubcodigo, ftInteger);
    k.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    // Ascending by CANTIDAD, so the first row is the part that allows the fewest kits;
    // TextoExistencias depends on this order.
    k.SetIndexFieldNames(QStringLiteral("CANTIDAD"));
}

// Precio and Peso of every row of LISTA_PRODUCTOS (the catalogue's kits are
// LeerArticulos's).
void TListaArticulos::Calcular() {
    TDataSetCompacto& d = CdsArticulos;
    static const QString si = QStringLiteral("Si"), no = QStringLiteral("No");
    // The list is read-only outside this method. Both guards also run if a row raises, in reverse
    // order: controls enabled first, then the rows locked again.
    d.SetReadOnly(false);
    auto soloLectura = qScopeGuard([&d] { d.SetReadOnly(true); });
    d.DisableControls();
    auto controles = qScopeGuard([&d] { d.EnableControls(); });
    for (d.First(); !d.Eof(); d.Next()) {
        d.Edit();
        precio_->SetAsFloat(precioUnitario_->AsFloat());
        peso_->SetAsString(pesable_->AsString().startsWith(u'S') ? si : no);
        d.Post();
    }
}

void TListaArticulos::Cargar() {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // Decided here and kept in the member, so a later Refrescar reads from the same source. The ::
    // picks the free function over the member of the same name.
    UsaListaProductos = ::UsaListaProductos(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion);
    // The list the login made after its copy, when the station still stands
    // as that copy left it.
    if (!UsaListaProductos && ArticulosGuardados().Tomar(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                                                         CdsArticulos, ErroresCarga)) {
        Ordenar();
        return;
    }
    // Reached with LISTA_PRODUCTOS in use, or when Tomar did not deliver the saved list. Refrescar
    // empties ErroresCarga first, so nothing from that attempt remains in it.
    Refrescar();
}

void TListaArticulos::Refrescar() {
    TDataSetCompacto& d = CdsArticulos;
    ErroresCarga.clear();
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    if (UsaListaProductos) {
        // An earlier catalogue read may have set LlegadaArticulos(), which belongs to the other
        // branch only; here Calcular fills Precio and Peso after the load.
        d.SetLlegada({});
        LeerEstacion(d, kConsultaLista);
        Calcular();
    } else {
        d.SetLlegada(LlegadaArticulos());
        LeerArticulos(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, d, ErroresCarga);
    }
    Ordenar();
}

void TListaArticulos::Ordenar() {
    TDataSetCompacto& d = CdsArticulos;
    // The barcode order made now and kept: the first scanned code finds it ready.
    d.SetOrden(kBarras);
    // Has to come last: the final SetOrden is the order the list stays in, and BuscarTexto
    // searches by CampoOrden.
    d.SetOrden(CampoOrden);
    d.First();
}

bool TListaArticulos::OrdenarArticulos(const QString& campo) {
    if (!EsCampoArticulo(campo))
        return false;
    // Sorted before CampoOrden changes, so that if sorting raises the member does not name an
    // order that was never made.
    CdsArticulos.SetOrden(campo);
    CampoOrden = campo;
    return true;
}

bool TListaArticulos::BuscarTexto(const QString& texto) { return CdsArticulos.LocalizarInicio(CampoOrden, texto); }

bool TListaArticulos::BuscarArticulo(const QString& campoBusqueda, const QString& campoLista, const QString& valor) {
    // Only the three fields reach the statement below; anything else finds nothing.
    if (!EsCampoArticulo(campoBusqueda) || !EsCampoArticulo(campoLista))
        return false;
    // A name or reference searched in its own column is first looked for, whole, in Producto; when
    // absent the answer is false and the list's cursor has not moved. Barcodes, and searches that
    // cross from one field to another, go straight to the loaded list.
    if (campoLista == campoBusqueda && campoBusqueda != kBarras) {
        fb::Query& q = DMPrincipal->IBSqlArticulo;
        fb::Transaction& tr = DMPrincipal->IBTranBusqueda;
        if (!tr.InTransaction())
            tr.StartTransaction();
        // Closes the query on every way out, the early return included. The transaction is left
        // running, and the next search finds it already started.
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("Select Codigo From Producto Where ") + campoBusqueda + QStringLiteral(" = :Valor"));
        q.ParamByName(QStringLiteral("Valor")).SetString(valor);
        q.ExecQuery();
        if (q.Eof())
            return false;
    }
    // Searches in CampoOrden, not in campoLista: the caller needs the list sorted by campoLista
    // for the comparison below to make sense.
    BuscarTexto(valor);
    if (CdsArticulos.IsEmpty())
        return false;
    // The search accepts a beginning, so "770" may stop at "7701234"; comparing the whole value
    // turns that into false. The cursor has moved by then even when the answer is false.
    return CdsArticulos.FieldByName(campoLista).AsString() == valor;
}

void TListaArticulos::Preparar() {
    // Clears the last choice, and the pending mark in the capture screen with it, so neither
    // carries over into a new selection.
    ArticuloSeleccionado = false;
    captura_.LecturaPesoPendiente = false;
    if (CdsArticulos.Active())
        CdsArticulos.First();
}

void TListaArticulos::AlCerrar() {
    // An empty CampoOrdenAnterior means there is no order to return to; an equal one saves sorting
    // the whole list again.
    if (!CampoOrdenAnterior.isEmpty() && CampoOrdenAnterior != CampoOrden)
        OrdenarArticulos(CampoOrdenAnterior);
}

bool TListaArticulos::StockControlado() const {
    // Both conditions are needed: where Tipo is not 'C', stock is neither checked on acceptance
    // nor shown, whatever ControlExistencia says.
    return DatosVenta.ControlExistencia == QLatin1String("S") && RegRutas.Tipo == u'C';
}

bool TListaArticulos::MuestraExistencias() const { return StockControlado(); }

QDate TListaArticulos::FechaDocumento() const {
    // The open document's date decides the year and months that count as stock. A closed data set,
    // a missing field, a null or an invalid date all fall back to today.
    const TField* f = captura_.CdsMaestro.Active() ? captura_.CdsMaestro.FindField(QStringLiteral("FECHA")) : nullptr;
    const QDate fecha = f && !f->IsNull() ? f->AsDate() : QDate();
    return fecha.isValid() ? fecha : plataforma::Hoy();
}

double TListaArticulos::ExistenciasArticulo(qint32 codigo, qint32 subcodigo) {
    return ExistenciasPeriodo(codigo, subcodigo, FechaDocumento(), true);
}

bool TListaArticulos::TieneExistencias(qint32 codigo, qint32 subcodigo, double cantidadPorKit) {
    const double existencias = ExistenciasPeriodo(codigo, subcodigo, FechaDocumento(), false);
    // The first test matters when cantidadPorKit is 0, as for a plain product: a stock of 0 would
    // satisfy 0 >= 0. With 0 asked, a stock of 0.5 is enough; for a part that takes 2 per kit, 1.5
    // is not.
    return existencias > 0 && existencias >= cantidadPorKit;
}

bool TListaArticulos::KitConExistencias(qint32 codigo, qint32 subcodigo) {
    // Tests whether one kit can be put together and stops at the first part that falls short; the
    // quantity being sold plays no role.
    for (const TComponenteKit& c : ComponentesKit(codigo, subcodigo))
        if (!TieneExistencias(c.codigo, c.subcodigo, c.cantidad))
            return false;
    return true;
}

bool TListaArticulos::Aceptar(QStringList& mensajes) {
    // Cleared before anything can return or raise, so only a complete pass through the checks
    // leaves it true.
    ArticuloSeleccionado = false;
    if (CdsArticulos.IsEmpty())
        return false;
    const TDataSet& d = CdsArticulos;
    // A product that is not weighable hands over the fixed word "Existe". A weighable one hands
    // over its own text from the field of the earlier order: name, reference or, in any other
    // case, barcode.
    if (!d.FieldByName(QStringLiteral("PESABLE")).AsString().startsWith(u'S')) {
        TextoSeleccion = QStringLiteral("Existe");
    } else {
        // The earlier order comes back before the text is read, so order and text belong to the
        // same field. The reads below count on the chosen row still being the current one after
        // the sort.
        if (!CampoOrdenAnterior.isEmpty() && CampoOrdenAnterior != CampoOrden)
            OrdenarArticulos(CampoOrdenAnterior);
        TextoSeleccion = d.FieldByName(CampoOrdenAnterior == kNombre       ? kNombre
                                       : CampoOrdenAnterior == kReferencia ? kReferencia
                                                                           : kBarras)
                             .AsString();
    }
    const qint32 codigo = d.FieldByName(kCodigo).AsInteger();
    const qint32 subcodigo = d.FieldByName(kSubcodigo).AsInteger();
    bool aceptado = true;
    // Stock is not asked for while EnCotizacion or EnSeparacion is set. Otherwise a kit is judged
    // by its parts and any other product by its own balance.
    if (StockControlado() && !captura_.EnCotizacion && !captura_.EnSeparacion) {
        if (d.FieldByName(QStringLiteral("TIPO")).AsString().startsWith(u'K')) {
            aceptado = KitConExistencias(codigo, subcodigo);
            if (!aceptado)
                mensajes << kMensajeKitSinExistencias;
        } else if (!TieneExistencias(codigo, subcodigo, 0)) {
            aceptado = false;
            mensajes << kMensajeSinExistencias;
        }
    }
    // Checked even when stock has already refused the product, so the caller can receive both
    // messages at once.
    if (captura_.EsDocumentoElectronico && !DatosFECompletos(TItemFE::Producto, codigo, subcodigo)) {
        aceptado = false;
        mensajes << kMensajeProductoSinDatosFE;
    }
    ArticuloSeleccionado = aceptado;
    return aceptado;
}

QString TListaArticulos::TextoExistencias() {
    const TDataSet& d = CdsArticulos;
    if (d.IsEmpty())
        return {};
    const QString nombre = d.FieldByName(kNombre).AsString();
    const qint32 codigo = d.FieldByName(kCodigo).AsInteger();
    const qint32 subcodigo = d.FieldByName(kSubcodigo).AsInteger();
    if (!d.FieldByName(QStringLiteral("TIPO")).AsString().startsWith(u'K')) {
        const double e = ExistenciasArticulo(codigo, subcodigo);
        // A negative balance is shown as 0.
        return QStringLiteral("Las existencias del artículo ") + nombre + QStringLiteral(" en este instante son: ") +
               FloatToStr(e > 0 ? e : 0) + u'.';
    }
    TClientDataSet& k = CdsExistenciaKit;
    k.CreateDataSet();
    // The rows are scratch data for this one text; the guard also closes them if a stock read
    // raises.
    auto cerrar = qScopeGuard([&k] { k.Close(); });
    for (const TComponenteKit& c : ComponentesKit(codigo, subcodigo)) {
        const double e = ExistenciasArticulo(c.codigo, c.subcodigo);
        double kits = 0;
        // How many kits this part allows: 7 in stock at 2 per kit gives 3.5, with the fraction
        // kept, while 1 at 2 per kit stays below one kit and counts as 0. Testing cantidad first
        // avoids a division by zero.
        if (e > 0 && c.cantidad > 0 && e / c.cantidad >= 1)
            kits = Redondear4(e / c.cantidad);
        k.AppendRecord({c.codigo, c.subcodigo, kits});
    }
    k.First();
    // The scarcest part limits the kit: with parts that allow 3.5 and 2 kits the text says 2.
    // Without any parts it says 0.
    const double menor = k.IsEmpty() ? 0 : k.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
    return QStringLiteral("Las existencias del artículo ") + nombre +
           QStringLiteral(" tipo KIT en este instante son aproximadamente: ") + FloatToStr(menor) + u'.';
}

TListaArticulos::TCaracteristicas TListaArticulos::QryCaract() {
    TCaracteristicas r;
    if (CdsArticulos.IsEmpty())
        return r;
    QString columnas;
    // Builds ten pairs, "P.CAR1, C.NOM_CAR1, P.CAR2, C.NOM_CAR2" and so on. The reading loop
    // relies on this alternation: field 2*i is a value and 2*i+1 its name.
    for (int i = 1; i <= 10; ++i)
        columnas += QStringLiteral("%1P.CAR%2, C.NOM_CAR%2").arg(i == 1 ? QString() : QStringLiteral(", ")).arg(i);
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // The LEFT JOIN keeps a product whose classification is missing: its values still arrive, only
    // the names are NULL.
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT ") + columnas +
                    QStringLiteral(" FROM PRODUCTO P LEFT JOIN CLASIFICACION C ON P.CLASIFICACION = C.CODIGO WHERE "
                                   "P.CODIGO = :codigo AND P.SUBCODIGO = :subcodigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(CdsArticulos.FieldByName(kCodigo).AsInteger());
    q.ParamByName(QStringLiteral("subcodigo")).SetInteger(CdsArticulos.FieldByName(kSubcodigo).AsInteger());
    q.ExecQuery();
    if (!q.Eof())
        for (int i = 0; i < 10; ++i) {
            r.Valores[size_t(i)] = q.FieldAt(2 * i).AsString();
            r.Nombres[size_t(i)] = q.FieldAt(2 * i + 1).AsString();
        }
    return r;
}

// ---- Services -------------------------------------------------------------------------------------

TListaServicios::TListaServicios() {
    TClientDataSet& d = IBQyServicios;
    d.Name = QStringLiteral("IBQyServicios");
    d.AddField(kCodigo, ftInteger, 0, fkData, true);
    d.AddField(kNombre, ftString, 256).SetDisplayLabel(QStringLiteral("DESCRIPCIÓN"));
    d.AddField(kBarras, ftString, 128).SetDisplayLabel(QStringLiteral("CODIGO BARRAS"));
    d.AddField(QStringLiteral("PRECIO_UNITARIO"), ftFloat).SetDisplayFormat(kMascaraImporte);
    d.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetDisplayLabel(QStringLiteral("PRECIO"));
    d.AddField(QStringLiteral("TARIFA_IVA"), ftFloat).SetDisplayLabel(QStringLiteral("TARIFA IVA"));
    for (const char* n : {"IVA_INCLUIDO", "CALCULA_CREE", "CAMBIAR_PRECIO", "IVA_EXCLUIDO"})
        d.AddField(QString::fromLatin1(n), ftString, 1);
    d.SetReadOnly(true);
}

void TListaServicios::Abrir() {
    // A NULL rate marks the service as excluded from VAT ('S'), whereas a rate of 0 gives 'N'; the
    // two must not be merged.
    LeerEstacion(IBQyServicios,
                 QStringLiteral("SELECT CODIGO, NOMBRE, CODIGO_BARRAS, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO, "
                                "CALCULA_CREE, CAMBIAR_PRECIO, CASE WHEN TARIFA_IVA IS NULL THEN 'S' ELSE 'N' END AS "
                                "IVA_EXCLUIDO FROM SERVICIO"));
    // CampoOrden outlives a reload, so the rows come back in the order last asked for.
    OrdenarServicios(CampoOrden);
    IBQyServicios.First();
}

void TListaServicios::OrdenarServicios(const QString& campo) {
    // Services have no reference: that search sorts by description.
    OrdenarPor(IBQyServicios, campo == kBarras ? kBarras : kNombre);
    // Keeps the field that was asked for, even one for which the rows were sorted by name.
    CampoOrden = campo;
}

bool TListaServicios::BuscarTexto(const QString& texto) {
    // Same mapping as in OrdenarServicios; searching a field the rows are not sorted by would miss
    // them.
    return IBQyServicios.LocalizarInicio(CampoOrden == kBarras ? kBarras : kNombre, texto);
}

void TListaServicios::Preparar() {
    ServicioSeleccionado = false;
    if (IBQyServicios.Active())
        IBQyServicios.First();
}

bool TListaServicios::Aceptar(bool documentoElectronico, QString& mensaje) {
    mensaje.clear();
    // Any current row counts as chosen until the e-invoicing check takes it back. If that check
    // raises, the flag stays true and the caller has to clear it.
    ServicioSeleccionado = !IBQyServicios.IsEmpty();
    if (ServicioSeleccionado && documentoElectronico &&
        !DatosFECompletos(TItemFE::Servicio, IBQyServicios.FieldByName(kCodigo).AsInteger())) {
        mensaje = kMensajeServicioSinDatosFE;
        ServicioSeleccionado = false;
    }
    return ServicioSeleccionado;
}

// ---- Sellers ------------------------------------------------------------------------------------------

TListaVendedores::TListaVendedores() {
    TClientDataSet& d = IBQyVendedores;
    d.Name = QStringLiteral("IBQyVendedores");
    d.AddField(kCodigo, ftInteger);
    d.AddField(kBarras, ftString, 128).SetDisplayLabel(QStringLiteral("CODIGO BARRAS"));
    d.AddField(QStringLiteral("IDENTIFICACION"), ftString, 20);
    d.AddField(QStringLiteral("NOMBRES"), ftString, 30);
    d.AddField(QStringLiteral("APELLIDOS"), ftString, 30);
    // 61 characters: 30 for NOMBRES, a space and 30 for APELLIDOS.
    d.AddField(QStringLiteral("NOMBRECOMPLETO"), ftString, 61).SetDisplayLabel(QStringLiteral("NOMBRE COMPLETO"));
    d.SetReadOnly(true);
}

void TListaVendedores::Abrir() {
    // Without COALESCE a seller with only one of the two names filled would get a NULL full name,
    // since || with NULL yields NULL.
    LeerEstacion(IBQyVendedores,
                 QStringLiteral("SELECT CODIGO, CODIGO_BARRAS, IDENTIFICACION, NOMBRES, APELLIDOS, "
                                "COALESCE(NOMBRES, '') || ' ' || COALESCE(APELLIDOS, '') AS NOMBRECOMPLETO FROM "
                                "USUARIO WHERE CARGO = 'Vendedor'"));
    // The names, last first, until the cashier's saved layout says otherwise.
    OrdenarPor(IBQyVendedores, QStringLiteral("NOMBRECOMPLETO"), true);
    // Both members must describe the index just made: BuscarTexto searches by CampoIndice, and the
    // dialog saves the pair in the layout file.
    CampoIndice = QStringLiteral("NOMBRECOMPLETO");
    OrdenDescendente = true;
    IBQyVendedores.First();
}

bool TListaVendedores::OrdenarVendedores(const QString& campo, bool descendente) {
    // The field may come from a saved layout file, not only from a function key; a refusal leaves
    // the index and all three members unchanged.
    if (!Una(campo, {"CODIGO", "NOMBRECOMPLETO", "CODIGO_BARRAS"}))
        return false;
    OrdenarPor(IBQyVendedores, campo, descendente);
    CampoOrden = campo;
    CampoIndice = campo;
    OrdenDescendente = descendente;
    return true;
}

bool TListaVendedores::BuscarTexto(const QString& texto) { return IBQyVendedores.LocalizarInicio(CampoIndice, texto); }

bool TListaVendedores::Aceptar() {
    // On an empty list the code and name of an earlier acceptance stay as they were, so the caller
    // must go by the result.
    if (IBQyVendedores.IsEmpty())
        return false;
    CodigoVendedor = IBQyVendedores.FieldByName(kCodigo).AsInteger();
    NombreVendedor = IBQyVendedores.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
    return true;
}

QString TListaVendedores::ArchivoDisposicion() const {
    // Till "01" and cashier "7" give "01_7.INI". CodigoCajero has to be set before this is called,
    // or the name lacks the cashier's part.
    const QString archivo = RegRutas.Caja + u'_' + CodigoCajero + QStringLiteral(".INI");
    return plataforma::Ruta({RegRutas.Programa, archivo});
}

// ---- Cashiers -------------------------------------------------------------------------------------------

TListaCajeros::TListaCajeros() {
    TClientDataSet& d = IBQyUsuarios;
    d.Name = QStringLiteral("IBQyUsuarios");
    d.AddField(kCodigo, ftInteger);
    d.AddField(QStringLiteral("USUARIO"), ftString, 20);
    d.AddField(QStringLiteral("NOMBRECOMPLETO"), ftString, 61).SetDisplayLabel(QStringLiteral("NOMBRE COMPLETO"));
    d.AddField(QStringLiteral("CARGO"), ftString, 15);
    d.AddField(QStringLiteral("EXTRA_TURNO"), ftString, 1);
}

void TListaCajeros::Abrir() {
    LeerEstacion(IBQyUsuarios,
                 QStringLiteral("SELECT CODIGO, U.USUARIO, U.NOMBRES || ' ' || U.APELLIDOS AS NOMBRECOMPLETO, CARGO, "
                                "EXTRA_TURNO FROM USUARIO U WHERE U.CARGO = 'Cajero'"));
    // Ascending by login name, whereas the sellers start with their full names descending.
    OrdenarPor(IBQyUsuarios, QStringLiteral("USUARIO"));
    IBQyUsuarios.First();
}

bool TListaCajeros::Aceptar() {
    if (IBQyUsuarios.IsEmpty())
        return false;
    Codigo = IBQyUsuarios.FieldByName(kCodigo).AsInteger();
    Cargo = IBQyUsuarios.FieldByName(QStringLiteral("CARGO")).AsString();
    // Only an exact "S" turns it on; NULL or any other letter reads as false.
    ExtraTurno = IBQyUsuarios.FieldByName(QStringLiteral("EXTRA_TURNO")).AsString() == QLatin1String("S");
    return true;
}

// ---- Lines of the sale ---------------------------------------------------------------------------------

TListaRegistros::TListaRegistros() {
    TClientDataSet& d = CdsRegistros;
    d.Name = QStringLiteral("CdsRegistros");
    d.AddField(kNombre, ftString, 80).SetDisplayLabel(QStringLiteral("DESCRIPCIÓN"));
    d.AddField(kReferencia, ftString, 40);
    d.AddField(kBarras, ftString, 140).SetDisplayLabel(QStringLiteral("CODIGO BARRAS"));
    // The key back to the sale's detail row: IrALinea finds the line by it.
    d.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
}

void TListaRegistros::CargarRegistros(TClientDataSet& detalle) {
    TClientDataSet& r = CdsRegistros;
    r.Close();
    r.CreateDataSet();
    const QString consecutivo = QStringLiteral("CONSECUTIVO");
    // Settles an edit in progress in the detail before the walk moves the cursor away from that
    // row.
    detalle.CheckBrowseMode();
    // The line the cashier stands on, to return to after the walk; an empty detail leaves the
    // variant invalid and the guard then skips the Locate.
    const QVariant actual = detalle.IsEmpty() ? QVariant() : detalle.FieldByName(consecutivo).Value();
    detalle.DisableControls();
    // Runs even if a row raises. The cursor goes back before the controls are enabled, so the
    // capture grid does not show the walk.
    auto volver = qScopeGuard([&] {
        if (actual.isValid())
            detalle.Locate(consecutivo, {actual});
        detalle.EnableControls();
    });
    for (detalle.First(); !detalle.Eof(); detalle.Next()) {
        const QString texto = detalle.FieldByName(QStringLiteral("TEXTO")).AsString();
        // Lines without TEXTO are left out, so this list can be shorter than the detail.
        if (texto.isEmpty())
            continue;
        r.AppendRecord({texto, detalle.FieldByName(kReferencia).AsString(), detalle.FieldByName(kBarras).AsString(),
                        detalle.FieldByName(consecutivo).Value()});
    }
    // Sorts in the order last chosen. The new index has to exist before First, which then stands
    // on the first row in that order.
    OrdenarRegistros(CampoOrden);
    r.First();
}

bool TListaRegistros::OrdenarRegistros(const QString& campo) {
    if (!Una(campo, {"REFERENCIA", "NOMBRE", "CODIGO_BARRAS"}))
        return false;
    OrdenarPor(CdsRegistros, campo);
    CampoOrden = campo;
    return true;
}

bool TListaRegistros::BuscarTexto(const QString& texto) { return CdsRegistros.LocalizarInicio(CampoOrden, texto); }

bool TListaRegistros::IrALinea(TClientDataSet& detalle) {
    if (CdsRegistros.IsEmpty())
        return false;
    // Goes by CONSECUTIVO and not by row position, because this list is sorted its own way and
    // skips lines. False when the detail no longer has that line.
    return detalle.Locate(QStringLiteral("CONSECUTIVO"),
                          {CdsRegistros.FieldByName(QStringLiteral("CONSECUTIVO")).Value()});
}
